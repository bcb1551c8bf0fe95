// The shape tools: rectangle, rounded rectangle, ellipse, arc, straight line
// and free text. Each supplies the rubber band of its drag and makes the
// repository symbol of its class; the creation sequence is SSymToolSymbol's.
// The text tool alone also makes a text on a plain click, of the default
// size centred on the press point, and prepares the new text: the default
// wording, no border, colours taken from its font, its size fitted to the
// text.
#pragma once

#include "sym/tools/symtoolsymbol.h"

// A shape tool: its cursor resource, symbol type and the class it makes.
class SSymToolShape : public SSymToolSymbol {
 protected:
  SSymToolShape(unsigned int cursor, int type, REFCLSID clsid);
  // The focus rectangle from the press point.
  SSymTrackerBase* OnCreateTracker(SMouseFlags flags, const SSymPoint& point) override;
  // A new object of the tool's class given the rectangle and handed to the
  // diagram; null when the session or the diagram refused it.
  SComWrap<ISRepObject, &IID_ISRepObject> MakeAttached(const SSymRect& rect);
  // The plain shapes: made, and kept from resizing to their text.
  ISSymbol* OnCreateSymbol(SMouseFlags flags, const SSymRect& rect) override;

  const CLSID m_clsid;
};

class SSymToolRectangle : public SSymToolShape {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolRectangle();
};

class SSymToolRoundRect : public SSymToolShape {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolRoundRect();
};

// Shift keeps a circle's bounding square.
class SSymToolEllipse : public SSymToolShape {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolEllipse();

 protected:
  SSymTrackerBase* OnCreateTracker(SMouseFlags flags, const SSymPoint& point) override;
};

class SSymToolArc : public SSymToolShape {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolArc();

 protected:
  ISSymbol* OnCreateSymbol(SMouseFlags flags, const SSymRect& rect) override;
};

// A straight line of two points: the drag's first release ends it.
class SSymToolLine : public SSymToolShape {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolLine();

 protected:
  SSymTrackerBase* OnCreateTracker(SMouseFlags flags, const SSymPoint& point) override;
  ISSymbol* OnCreateSymbol(SMouseFlags flags, const SSymRect& rect) override;
};

class SSymToolText : public SSymToolShape {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolText();

  // A drag cancelled makes nothing; a plain click (the wait for a drag
  // ended by the left button's release) makes the default-size text.
  void CaptureCancel() override;
  // A drag of less than 3 units on either axis makes the default-size text
  // on the release point; a larger one the dragged rectangle.
  void CaptureDrop(SMouseFlags flags, const SSymPoint& point) override;

  // A drag at least this long on both axes keeps its rectangle.
  static constexpr LONG LeastDrag = 3;

 protected:
  ISSymbol* OnCreateSymbol(SMouseFlags flags, const SSymRect& rect) override;
};
