// The predefined-symbol tool's rubber band, its ends of the capture and the
// symbol it makes.
#include "sym/tools/symtoolpredef.h"

#include <cstdlib>
#include <new>

#include "sym/foundation/symclassid.h"
#include "sym/shapes/sympredefined.h"
#include "sym/shapes/symshapemap.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/tools/symtracker.h"

// Makes a symbol of a library shape from a drag or a plain click. The tool's symbol type picks the
// shape through FindShape, and that shape steers the band's proportions, the default size and the
// new symbol's flags. CaptureDrop handles a finished drag and CaptureCancel a click without one.
// Both work out a rectangle and pass it to Create, and OnCreateSymbol builds the object for it.
KV_IMPLEMENT_DYNCREATE(SSymToolPredefinedSym, SSymToolSymbol);

SSymShape* SSymToolPredefinedSym::FindShape() const {
  SSymPictureManager::GetSymbolTypeShapeMap();
  return SSymPictureManager::FindSymbolShape(GetSymbolType());
}

void SSymToolPredefinedSym::ApplyDefaultSize(SSymRect& rect, const SSymShape* shape) {
  // Both sizes must be positive. A shape 2000 wide with height 0 leaves the rectangle wholly
  // unchanged, not just its height.
  if (!shape || shape->GetDefaultWidth() <= 0 || shape->GetDefaultHeight() <= 0) return;
  rect.SetWidth(shape->GetDefaultWidth());
  rect.SetHeight(shape->GetDefaultHeight());
}

SSymTrackerBase* SSymToolPredefinedSym::OnCreateTracker(SMouseFlags, const SSymPoint& point) {
  auto* focus = static_cast<SSymTrackerFocus*>(
      Checked(new (std::nothrow) SSymTrackerFocus(GetCanvas(), point),
              "SSymTrackerBase* SSymToolPredefinedSym::OnCreateTracker(SMouseFlags, const SSymPoint&)"));
  if (const SSymShape* shape = FindShape(); shape && shape->GetKeepRatio()) {
    focus->SetKeepProportions(1);
    focus->SetInitialExtents(shape->GetDefaultWidth(), shape->GetDefaultHeight());
  }
  return focus;
}

void SSymToolPredefinedSym::CaptureCancel() {
  // A tracker here means a drag was under way, so the cancel only ends it. Without one the press
  // may still have been a plain click.
  if (m_pTracker) {
    EndTracker();
    return;
  }
  // Esc, the other button or a lost capture during the wait make nothing.
  if (!IsPlainClick()) return;
  SSymRect rect = DefaultRect(m_pressPoint);
  ApplyDefaultSize(rect, FindShape());
  Create(SMouseFlags(), rect, nullptr);
}

void SSymToolPredefinedSym::CaptureDrop(SMouseFlags flags, const SSymPoint& point) {
  SSymPoint end = point;
  if (auto* focus = dynamic_cast<SSymTrackerSizer*>(m_pTracker.get())) {
    focus->Hide();
    // The last point it took, held to the shape's proportions.
    end = focus->GetCurrentPoint();
  }
  SSymRect rect = DefaultRect(point);
  // Widening to long long keeps the subtraction from overflowing for far-apart coordinates. A
  // press at (100,100) ending at (102,500) moves only 2 across, so the shape gets its default size
  // despite the long way down.
  if (std::abs(static_cast<long long>(end.x) - m_pressPoint.x) < LeastDrag ||
      std::abs(static_cast<long long>(end.y) - m_pressPoint.y) < LeastDrag) {
    ApplyDefaultSize(rect, FindShape());
  } else {
    const SSymPoint a = Snap(m_pressPoint), b = Snap(end);
    // The first y comes from the end point and the second from the press: (0,1000) dragged to
    // (400,200) gives (0,200,400,1000) before snapping.
    rect = SSymRect(a.x, b.y, b.x, a.y);
  }
  Create(flags, rect, nullptr);
  m_pTracker.reset();
}

ISSymbol* SSymToolPredefinedSym::OnCreateSymbol(SMouseFlags, const SSymRect& rect) {
  SComWrap<ISRepObject, &IID_ISRepObject> object = NewObject(CLSID_SSymPredefined);
  SComWrap<ISSymbol> symbol(object);
  // Also catches a failed NewObject, since an empty object yields no symbol.
  if (symbol.IsNull()) return nullptr;
  if (auto* predefined = dynamic_cast<SSymPredefined*>(SSymBase::FromInterface(symbol.Get())))
    predefined->SetSymbolType(GetSymbolType());
  // The symbol type is set before this, so the diagram receives a symbol that already knows its
  // shape.
  if (!AttachSymbol(object, rect)) return nullptr;
  if (SComWrap<ISSymAdjust> adjust(object); !adjust.IsNull()) adjust->SetAdjust(false, 0);
  // The shape's flags: keep the proportions, keep the size.
  if (const SSymShape* shape = FindShape()) {
    SComWrap<ISSymCustomShape> keep(object);
    if (!keep.IsNull()) {
      keep->SetKeepAspect(shape->GetKeepRatio() != 0);
      // The keep-size flag travels in the shape's spare value.
      keep->SetKeepSize(shape->GetSpareValue() != 0);
    }
  }
  return symbol.Get();
}
