// Link labels after a layout. A layout moves symbols and gives links new
// routes, and each label then stands where its line puts it: in the middle
// of its bends, or beside an end. In a tight drawing that place can lie on
// a symbol, an arrowhead, another label or a crossing of two links (where
// the bridge is drawn). Such a label is moved to the nearest clear place
// along its line, or beside it, as a person would move it (its offset from
// its anchor is kept), within the layout's undo step. A label that is
// clear stays where it is; one that finds no clear place near its line
// stays too.
//
// What a label must keep clear of: the symbols the layout considered that
// are not lines, except those that hold other symbols (a lane, a pool, a
// frame drawn around others: a label on their inside is on their
// background), the arrowheads and labels of every link considered, and the
// crossings of their lines. A place that covers another link's line is
// taken only when no place leaves every line free.
#pragma once

#include "kvcore/scomds.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfsymbol.h"

// Clears the labels of the links among `scope` that have an end among
// `moved` (both tables may hold any symbols; links, symbols that are not
// top-level in the diagram and hidden symbols are sorted out here).
// Answers the number of labels moved.
int SymLayoutClearLabels(ISSymDiagram* diagram, const SComTable<ISSymbol>& scope, const SComTable<ISSymbol>& moved);

// The largest width and height the labels of the links among `scope` take
// when drawn (0 by 0 without labels): what a layout leaves between two
// symbols for a label to stand clear of both.
SSymSize SymLayoutLabelExtent(ISSymDiagram* diagram, const SComTable<ISSymbol>& scope);

// The room a label keeps from a crossing of two links (diagram units): the
// bridge drawn there and a little more.
inline constexpr LONG kSymLabelCrossingRoom = 180;
