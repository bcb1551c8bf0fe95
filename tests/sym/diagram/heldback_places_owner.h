// The places of the owner faces' methods that have no row (see heldback_places.h).
#pragma once

#include "heldback_places.h"

namespace heldback {

// Gives the reason why methods of the owner, group, composite, tree, lane and port faces need no
// row. What counts is what the repository stores, not whether the object changes: SetMoving and
// CopyDirection do write fields, and stand here because those fields are not stored. Were such a
// field to become an attribute, its entry would no longer hold. Other reasons rest on the classes
// at hand, such as the empty body of MoveAllAttachedSym, so a class that does more there calls for
// a fresh look at the entry.
inline constexpr FacePlace kChangeNothingOwner[] = {
    {"ISSymOwner::Contains", "A question: whether the owner holds the symbol, at any depth when asked."},
    {"ISSymOwner::SymRedraw",
     "Asks for a redraw of the symbol: the top owner's diagram refreshes its spatial index and marks its "
     "windows (a pool marks its window itself)."},
    {"ISSymGroup::Contains", "A question: whether the symbol is a member, at any depth when asked."},
    {"ISSymCompSym::DrawChildren", "Draws the children on the canvas it is given."},
    {"ISSymCompSym::FindChildSymbol", "A question: the child symbol that shows a model object."},
    {"ISSymCompSym::RecomputeMatrix",
     "Answers in its argument the matrix that keeps the children inside the composite once it is moved."},
    {"ISSymTree::DrawChildren", "Draws the expand box, the branch line with its connectors and the visible children."},
    {"ISSymTree::InExpendZone", "A question: whether a point lies in the expand box."},
    {"ISSymTree::RecomputeMoveSize",
     "Narrows the offset it is given so that a move keeps the symbol off its parent's branch line."},
    {"ISSwimlane::MoveAllAttachedSym",
     "The library's lane and the test kit's carry no attached symbols (an empty body), and nothing calls it."},
    {"ISSwimlane::RefusesChildObject", "A question: whether the lane refuses a model object as a child."},
    {"ISSwimlane::SetMoving",
     "Sets the lane's own flag, which the repository does not store, that makes it ignore a move while its "
     "pool moves it (SSymMoveSwimlane)."},
    {"ISSymInSwim::AfterMove",
     "A host's notice after a move given through the position; the test kit's symbol, the only one here that "
     "answers the face, does nothing in it."},
    {"ISSymPort::ComputeNewCenter",
     "Answers the point where the port sits on its owner's side; the side it keeps is a field of the port "
     "object that the repository does not store."},
    {"ISSymPort::CopyDirection",
     "Takes another port's side into a field of the port object that the repository does not store."},
    {"ISSymPort::OnDirectionChanged",
     "A host's notice that the port's side changed; the test kit's ports, the only ones here, note it in a "
     "field of their own or ignore it."},
    {"ISSymPort::PlaceCenter", "A host's question: the port class answers the centre point for a side."},
};

// At least one entry has to stay, since the length comes from the braces and cannot be zero. A
// port method that came to store its side with no record, following a change that keeps the undo,
// would move here from the list above.
inline constexpr FacePlace kFollowersOwner[] = {
    {"", ""},
};

}  // namespace heldback
