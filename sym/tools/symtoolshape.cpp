// The shape tools' rubber bands and symbols, and the text tool's own ends
// of the capture.
#include "sym/tools/symtoolshape.h"

#include <cstdlib>
#include <new>

#include "kvcore/sexception.h"
#include "kvcore/smodulestate.h"
#include "sym/diagram/symview.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/symclassid.h"
#include "sym/foundation/symstrings.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/tools/symtracker.h"
#include "sym/tools/symtrackerpoly.h"

// Gives each basic shape its rubber band and its repository class. SSymToolShape holds the common
// path: OnCreateTracker supplies a focus rectangle, and OnCreateSymbol has MakeAttached create an
// object of m_clsid and hand it to the diagram. The line tool departs from this, as it reads its
// points from the tracker, which must therefore outlive the creation. The text tool decides itself
// what a click or a drag yields, then sets up the wording, pen, brush and size of the attached
// text.
KV_IMPLEMENT_DYNCREATE(SSymToolRectangle, SSymToolSymbol);
KV_IMPLEMENT_DYNCREATE(SSymToolRoundRect, SSymToolSymbol);
KV_IMPLEMENT_DYNCREATE(SSymToolEllipse, SSymToolSymbol);
KV_IMPLEMENT_DYNCREATE(SSymToolText, SSymToolSymbol);
KV_IMPLEMENT_DYNCREATE(SSymToolLine, SSymToolSymbol);
KV_IMPLEMENT_DYNCREATE(SSymToolArc, SSymToolSymbol);

namespace {
// The string of the default text.
constexpr UINT StringDefaultText = 1076;
const char* const ShapeFile = "sym/tools/symtoolshape";

// The symbol of an object (borrowed: the diagram holds it), or null.
ISSymbol* SymbolOf(ISRepObject* object) {
  // The wrapper's own reference ends on return. Call this only once the diagram has taken the
  // object, or nothing may be left to keep the symbol alive.
  SComWrap<ISSymbol> symbol(object);
  return symbol.Get();
}
}  // namespace

// ---- the shared shape -------------------------------------------------------------------------

SSymToolShape::SSymToolShape(unsigned int cursor, int type, REFCLSID clsid)
    : SSymToolSymbol(cursor, SSymGetModuleState()), m_clsid(clsid) {
  SetSymbolType(type);
}

SSymTrackerBase* SSymToolShape::OnCreateTracker(SMouseFlags, const SSymPoint& point) {
  return Checked(new (std::nothrow) SSymTrackerFocus(GetCanvas(), point),
                 "SSymTrackerBase* SSymToolShape::OnCreateTracker(SMouseFlags, const SSymPoint&)");
}

SComWrap<ISRepObject, &IID_ISRepObject> SSymToolShape::MakeAttached(const SSymRect& rect) {
  SComWrap<ISRepObject, &IID_ISRepObject> object = NewObject(m_clsid);
  // On a refusal the local wrapper gives up its reference and the caller gets an empty one.
  if (!AttachSymbol(object, rect)) return SComWrap<ISRepObject, &IID_ISRepObject>();
  return object;
}

ISSymbol* SSymToolShape::OnCreateSymbol(SMouseFlags, const SSymRect& rect) {
  SComWrap<ISRepObject, &IID_ISRepObject> object = MakeAttached(rect);
  if (object.IsNull()) return nullptr;
  // The interface is optional: an object without it is still a valid result.
  if (SComWrap<ISSymAdjust> adjust(object); !adjust.IsNull()) adjust->SetAdjust(false, 0);
  return SymbolOf(object);
}

// ---- rectangle, rounded rectangle, ellipse, arc ---------------------------------------------

SSymToolRectangle::SSymToolRectangle() : SSymToolShape(124, 3, CLSID_SSymRectangle) {}

SSymToolRoundRect::SSymToolRoundRect() : SSymToolShape(126, 4, CLSID_SSymRoundRect) {}

SSymToolEllipse::SSymToolEllipse() : SSymToolShape(125, 5, CLSID_SSymEllipse) {}

// Only the band differs from the other shapes; the symbol comes from the shared OnCreateSymbol.
SSymTrackerBase* SSymToolEllipse::OnCreateTracker(SMouseFlags, const SSymPoint& point) {
  return Checked(new (std::nothrow) SSymTrackerEllipse(GetCanvas(), point),
                 "SSymTrackerBase* SSymToolEllipse::OnCreateTracker(SMouseFlags, const SSymPoint&)");
}

SSymToolArc::SSymToolArc() : SSymToolShape(123, 6, CLSID_SSymArc) {}

ISSymbol* SSymToolArc::OnCreateSymbol(SMouseFlags, const SSymRect& rect) {
  // Unlike the shared version this leaves the adjust setting as the object came with it.
  SComWrap<ISRepObject, &IID_ISRepObject> object = MakeAttached(rect);
  return object.IsNull() ? nullptr : SymbolOf(object);
}

// ---- line -------------------------------------------------------------------------------------

SSymToolLine::SSymToolLine() : SSymToolShape(122, 1, CLSID_SSymPolyline) {}

SSymTrackerBase* SSymToolLine::OnCreateTracker(SMouseFlags, const SSymPoint& point) {
  // The band is the one the polyline tool uses, but this class adds no vertices on a release, so
  // it stays at the press point and the point that follows the mouse.
  return Checked(new (std::nothrow) SSymTrackerPolyline(GetCanvas(), point),
                 "SSymTrackerBase* SSymToolLine::OnCreateTracker(SMouseFlags, const SSymPoint&)");
}

ISSymbol* SSymToolLine::OnCreateSymbol(SMouseFlags, const SSymRect& rect) {
  auto* band = dynamic_cast<SSymTrackerPolyline*>(m_pTracker.get());
  // The rectangle alone cannot tell which diagonal was drawn, so without the band's points no line
  // is made.
  if (!band) return nullptr;
  SComWrap<ISRepObject, &IID_ISRepObject> object = NewObject(m_clsid);
  if (object.IsNull()) return nullptr;
  SComWrap<ISSymPolyline> line(object);
  if (line.IsNull())
    throw SECOMException("ISSymbol* SSymToolLine::OnCreateSymbol(SMouseFlags, const SSymRect&)", ShapeFile, __LINE__,
                         E_NOINTERFACE);
  // Set before AttachSymbol, so the line already has its points when the diagram takes it.
  line->SetListPt(band->GetPoints(), 0, 0);
  // A line covers the extent of its points, top corner first, whichever way
  // it was drawn (as it does once its points are placed again).
  SSymRect extent = rect;
  // A drag that gives x1 = 500 and x2 = 100 is attached as 100 to 500. The points keep the
  // direction of the drag.
  extent.Normalize();
  return AttachSymbol(object, extent) ? SymbolOf(object) : nullptr;
}

// ---- text -------------------------------------------------------------------------------------

SSymToolText::SSymToolText() : SSymToolShape(127, 7, CLSID_SSymText) {}

void SSymToolText::CaptureCancel() {
  // Once a tracker exists the drag has begun, and a cancel then only clears it away.
  if (m_pTracker) {
    EndTracker();
    return;
  }
  // Esc, the other button or a lost capture during the wait make nothing.
  if (!IsPlainClick()) return;
  // Empty flags are passed, so keys held during the click have no effect on the text.
  Create(SMouseFlags(), DefaultRect(m_pressPoint), nullptr);
}

void SSymToolText::CaptureDrop(SMouseFlags flags, const SSymPoint& point) {
  // The band is hidden before the text is made but destroyed only after Create.
  if (m_pTracker) m_pTracker->Hide();
  SSymRect rect = DefaultRect(point);
  // Both axes must reach LeastDrag. From (100,100) to (103,97) is 3 on each and keeps the
  // rectangle, while (150,102) is only 2 down and gives the default size. The test uses the raw
  // points, before snapping.
  if (std::abs(static_cast<long long>(point.x) - m_pressPoint.x) >= LeastDrag &&
      std::abs(static_cast<long long>(point.y) - m_pressPoint.y) >= LeastDrag) {
    const SSymPoint a = Snap(m_pressPoint), b = Snap(point);
    rect = SSymRect(a.x, b.y, b.x, a.y);
  }
  Create(flags, rect, nullptr);
  m_pTracker.reset();
}

ISSymbol* SSymToolText::OnCreateSymbol(SMouseFlags, const SSymRect& rect) {
  // The composite is looked for before the text lies there itself.
  const SSymPoint centre((rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2);
  ISSymbol* target = GetSymbolInDiag(centre);
  SComWrap<ISRepObject, &IID_ISRepObject> object = MakeAttached(rect);
  if (object.IsNull()) return nullptr;
  ISSymbol* text = SymbolOf(object);
  if (!text) return nullptr;
  // A text joins the composite under its centre even when it sticks out.
  AddSymInComp(text, target);
  if (SComWrap<ISSymText> words(object); !words.IsNull()) {
    // The library's module state is in force while the string is loaded, so that it comes from the
    // library's resources. The guard ends with this block.
    SSetModuleState library(SSymGetModuleState());
    words->SetText(SSymLoadString(StringDefaultText), 1);
  }
  // Shared by the pen and brush steps below, which take their colour from it. Without a font the
  // pen still loses its line but keeps its colour, and the brush is left alone.
  SComWrap<ISSymFont> font(object);
  if (SComWrap<ISSymPen> pen(object); !pen.IsNull()) {
    // This is a local copy, so the changes reach the symbol only through SetPen. The brush below
    // is handled the same way.
    SSymPen drawn = pen->GetPen();
    drawn.SetStyle(SSymPen::NoLine);
    if (!font.IsNull()) drawn.SetColor(font->GetFontColor());
    pen->SetPen(drawn, 1);
  }
  if (SComWrap<ISSymBrush> fill(object); !fill.IsNull() && !font.IsNull()) {
    SSymBrush brush = fill->GetBrush();
    // Only a brush with exactly these two modes is recoloured; with any other the text keeps the
    // fill it came with.
    if (brush.GetGradientMode() == 0 && brush.GetBitmapMode() == 12) {
      brush.SetColor(font->GetFontColor());
      fill->SetBrush(brush, 1);
    }
  }
  // The fitting comes last because the size depends on the wording set above. Without a window or
  // diagram it is skipped and the text keeps its rectangle.
  if (SSymView* window = GetDiagramView())
    if (ISSymDiagram* diagram = window->GetDiagramPtr()) diagram->AdjustSymbolToText(text, 1, 0);
  return text;
}
