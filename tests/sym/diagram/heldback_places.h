// The places of the face methods that have no row in the tables of setters
// and methods beside what a lockout holds back (heldback*_test.cpp), each
// with its reason. scripts/check-face-methods.py reads every face of the
// library, and every face of the platform a class of the library
// implements, and fails on a method with no place; a name beginning with
// Get, Is, Has or Can and a capital needs none (a reader, by that rule),
// unless it stores something, when it has its row.
//
// Two lists a family of faces, in heldback_places*.h:
// - kChangeNothing...: methods that change nothing stored (a drawing, a
//   window's or a selection's state, a question that takes an argument to
//   fill, a reference count, a listener), whatever a lockout holds;
// - kFollowers...: methods that follow another change and store at once
//   with no record, given directly too (the change they follow keeps what
//   an undo needs), or, as the repository's sinks, store what follows from
//   the change as the repository makes it, in its step.
// A face declaring a name more than once names each with its parameter
// types: "ISSymDiagram::SnapToGrid(SSymRect&)".
#pragma once

namespace heldback {

struct FacePlace {
  const char* method;
  const char* reason;
};

}  // namespace heldback
