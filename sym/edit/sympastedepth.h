// How deep a nest of groups pasted data may bring. Owners nest at most
// SSymMaxNesting levels; data past that is refused whole, with a message,
// before anything of it is made: measuring costs one pass over the data,
// where making and discarding a deep nest would cost a walk up the nest
// for every level.
#pragma once

#include <vector>

#include "win/windef.h"

// Whether the repository's data (as the clipboard carries it) holds a chain
// of owners longer than any nest of symbols can be: the levels allowed, and
// a few more for what a symbol owns below itself (its texts and
// compartments). Damaged data answers false: its load reports it.
bool SSymPastedNestTooDeep(const std::vector<BYTE>& bytes);

// The message of a refused nest, through the library's message box.
void SSymTellPastedNestTooDeep(HWND owner);
