// Faces that a host's symbol classes give their symbols so that the pointer
// tool lets them handle the user's gestures themselves, and the face of a
// symbol that repeats another; no symbol class of the library answers them.
#pragma once

#include "kvcore/scomwrap.h"
#include "sym/foundation/symclassid.h"
#include "sym/foundation/symgeom.h"

class SOleDataObject;

// A symbol that reacts to clicks on it (a button, a check box drawn in a
// symbol...). Each operation answers 1 when it leaves the gesture to the
// editing window's own rules, anything else when it took it.
struct ISSymAction : IUnknown {
  static constexpr IID iid = IID_ISSymAction;
  virtual int DoClickAction(const SSymPoint& point) = 0;
  virtual int DoDblClickAction(const SSymPoint& point) = 0;
  // Data dropped on the symbol in an editing window with the effect chosen
  // there (copy or move), which the symbol may change. A symbol that takes
  // no drops keeps this body.
  virtual int DoDropAction(SOleDataObject& data, DWORD& effect) {
    (void)data, (void)effect;
    return 1;
  }
};

// A point-list symbol that is resized as a whole rather than bent: only the
// vertices it names may be dragged one by one.
struct ISSymComplex : IUnknown {
  static constexpr IID iid = IID_ISSymComplex;
  // Non-zero when the point lies on a vertex that may be dragged.
  virtual int IsPtOnVertex(const SSymPoint& point) = 0;
};

struct ISSymbol;
// A slave symbol: drawn for a master symbol elsewhere (a port or a label of
// it); what is copied with the slave must bring the master's object along.
struct ISSymSlave : IUnknown {
  static constexpr IID iid = IID_ISSymSlave;
  // The master (not counted), or null.
  virtual ISSymbol* GetMaster() = 0;
};
