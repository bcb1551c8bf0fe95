// The rows of the table of setters and methods beside what a lockout holds
// back, by family of faces, each family's in its own heldback_<family>_test.cpp
// (HeldBackRows, in heldback_test.cpp, answers them all, after the setters of
// the format and symbol faces). A row applies to the symbols of the classes
// that answer it; the class test runs it on each of them through the test
// kit's runner of rows.
#pragma once

#include <vector>

#include "support/heldback_scene.h"

namespace heldback {

// The methods of the symbol's own faces beyond its setters: links and what
// they attach to, text fitting, initialisation, verbs.
std::vector<Setter> SymbolRows(const SString& png);
// Owners: groups, composites, trees, swimlane pools and lanes, ports.
std::vector<Setter> OwnerRows(const SString& png);
// The diagram, its picture files and its display preferences.
std::vector<Setter> DiagramRows(const SString& png);

}  // namespace heldback
