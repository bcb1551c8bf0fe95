// The predefined-symbol tool: draws every shape of the predefined shape
// library. The window gives it the cursor and symbol type registered for
// the command that chose it. The focus rectangle keeps the shape's
// proportions when the shape asks for it; a plain click, or a drag of less
// than 3 units on either axis, makes the shape at its registered default
// size (4800 by 3600 without one). The new symbol carries the tool's
// symbol type and the shape's keep-aspect and keep-size flags.
#pragma once

#include "sym/tools/symtoolsymbol.h"

class SSymShape;

class SSymToolPredefinedSym : public SSymToolSymbol {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolPredefinedSym() = default;

  // A drag cancelled makes nothing; a plain click the default-size shape
  // centred on the press point.
  void CaptureCancel() override;
  void CaptureDrop(SMouseFlags flags, const SSymPoint& point) override;

  // A drag at least this long on both axes keeps its rectangle.
  static constexpr LONG LeastDrag = 3;

 protected:
  SSymTrackerBase* OnCreateTracker(SMouseFlags flags, const SSymPoint& point) override;
  ISSymbol* OnCreateSymbol(SMouseFlags flags, const SSymRect& rect) override;

 private:
  // The shape of the tool's symbol type, or null.
  SSymShape* FindShape() const;
  // The rectangle given the shape's default size about its centre, when
  // the shape has a positive one.
  static void ApplyDefaultSize(SSymRect& rect, const SSymShape* shape);
};
