// Links among copied symbols. A link never exists without its two ends: a
// copied link joins the copies of its ends, and a link whose end was not
// copied is not kept. Used wherever symbols are copied as a block (a group
// copied with its members, symbols pasted into a window).
#pragma once

#include <unordered_map>
#include <vector>

#include "sym/symbol/syminterfaces.h"

// Each copied symbol (as its ISSymbol face) and its copy, members of copied
// groups included.
using SSymCopyMap = std::unordered_map<ISSymbol*, ISSymbol*>;

// Adds to `copies` the members of a copied composite paired with the
// members of its copy, at any depth. Members are paired in order, and only
// while kind and count agree: a member left unpaired counts as not copied.
void SSymPairCopiedMembers(ISSymbol* original, ISSymbol* copy, SSymCopyMap& copies);

// Attaches every copied link of `copies` whose two ends were copied to the
// copies of its ends, at the points where the original meets them (a copy
// that already holds two copied ends is left as it is; one that arrives
// holding its original's ends moves to their copies). Answers the copies of
// the links with an end that was not copied, and of the links ending on
// those, at any depth: the caller must not keep them.
std::vector<ISSymbol*> SSymJoinCopiedLinks(const SSymCopyMap& copies);

// Whether `link` holds a symbol at both its ends.
bool SSymHoldsBothEnds(ISSymLink* link);
