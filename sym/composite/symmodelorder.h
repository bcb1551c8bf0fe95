// The model order of symbols and repository objects: where each stands
// among the objects around it, read from the collections that hold it,
// never from where it lies in memory. A walk over a set of them (a bag,
// which keeps its members by address) that changes the model takes its
// members in this order, so that the same calls give the same result
// whatever the allocation history.
#pragma once

#include <vector>

#include "sym/symbol/symintfsymbol.h"

// The symbols in model order: each symbol's place is the position, in the
// collection that holds it, of every object on its owner chain, from the
// top down; an owner comes before what it holds, siblings in the order of
// their collection. Symbols that no collection holds come last, in the
// order given. Duplicates are kept; nulls are dropped.
std::vector<ISSymbol*> SSymInModelOrder(const std::vector<ISSymbol*>& symbols);
// The same for repository objects.
std::vector<ISRepObject*> SSymInModelOrder(const std::vector<ISRepObject*>& objects);
