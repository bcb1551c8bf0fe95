// Links after the library's own layout. That layout places symbols and
// leaves each link a straight line between its ends; where another symbol
// now stands in the way, the line would run through it. Such a link takes
// the shortest path of one or two right-angle bends that passes clear of
// every symbol the layout considered (a channel beside the symbols in the
// way), within the layout's undo step. A link with no clear path of that
// shape keeps its line.
#pragma once

#include "kvcore/scomds.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfsymbol.h"

// Bends the links among `scope` that have an end (or are) among `moved` and
// run through a symbol of `scope` other than their ends, or symbols around
// those. Symbols that hold others (a lane, a frame) are no obstacles.
// Answers the number of links bent.
int SymLayoutDetourLinks(ISSymDiagram* diagram, const SComTable<ISSymbol>& scope, const SComTable<ISSymbol>& moved);
