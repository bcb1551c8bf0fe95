// The zoom, properties and delete tools.
#include "sym/tools/symtoolutil.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "kvcore/scomds.h"
#include "kvcore/sexception.h"
#include "kvcore/sexceptionhook.h"
#include "kvcore/stoolbar.h"
#include "kvcore/swnd.h"
#include "kvlib/sliboleconst.h"
#include "kvrep/srepobject.h"
#include "kvrep/srepsession.h"
#include "sym/diagram/symview.h"
#include "sym/foundation/sdsym.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfselection.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/tools/symtoolhost.h"
#include "sym/tools/symtracker.h"

// An abstract class: its record has no creation function.
KV_IMPLEMENT_CLASSINFO(SSymToolZoomBase, SSymToolStd);
KV_IMPLEMENT_DYNCREATE(SSymToolZoomIn, SSymToolZoomBase);
KV_IMPLEMENT_DYNCREATE(SSymToolZoomOut, SSymToolZoomBase);
KV_IMPLEMENT_DYNCREATE(SSymToolProperties, SSymToolStd);
KV_IMPLEMENT_DYNCREATE(SSymToolDelete, SSymToolStd);

namespace {

// The cursor resources of the library module.
constexpr unsigned int kCursorZoomOut = 112;
constexpr unsigned int kCursorZoomIn = 113;
constexpr unsigned int kCursorProperties = 118;
constexpr unsigned int kCursorDelete = 119;

// The distance between two coordinates, held to the range of a coordinate.
LONG Distance(LONG from, LONG to) {
  const long long d = static_cast<long long>(to) - from;
  return static_cast<LONG>(std::clamp<long long>(d, LONG_MIN + 1, LONG_MAX));
}

}  // namespace

// ---- the zoom tools ----------------------------------------------------------------------------

SSymToolZoomBase::SSymToolZoomBase(unsigned int id, SModuleState* module) : SSymToolStd(id, module) {}

SSymToolZoomBase::SSymToolZoomBase(const char16_t* name, SModuleState* module) : SSymToolStd(name, module) {}

SSymToolZoomBase::~SSymToolZoomBase() = default;

int SSymToolZoomBase::GetRectDragThreshold() {
  const UINT system = g_oleConst.m_nDragMinDist;
  return system > static_cast<UINT>(MinRectDrag) ? static_cast<int>(std::min<UINT>(system, INT_MAX)) : MinRectDrag;
}

void SSymToolZoomBase::MouseLBtnDown(const SSymPoint& point, SMouseFlags) {
  SSymView* window = GetDiagramView();
  if (!window) return;
  m_pressPoint = point;
  // No wait for a drag: a plain click reaches the drop as well.
  window->CaptureMouse(this, 0);
}

int SSymToolZoomBase::CaptureStart(SMouseFlags, const SSymPoint& point) {
  m_pTracker.reset();
  SSymView* window = GetDiagramView();
  if (!window) return 0;
  auto* band = new (std::nothrow) SSymTrackerFocus(&window->GetCanvas(), point);
  if (!band)
    throw SEOutOfMemory("int SSymToolZoomBase::CaptureStart(SMouseFlags, const SSymPoint&)", "sym/tools/symtoolutil",
                        __LINE__);
  m_pTracker.reset(band);
  return 1;
}

int SSymToolZoomBase::CaptureOver(SMouseFlags flags, const SSymPoint& point) {
  if (m_pTracker) m_pTracker->TrackTo(point, flags);
  return 1;
}

void SSymToolZoomBase::CapturePreScroll() {
  if (m_pTracker) m_pTracker->Hide();
}

void SSymToolZoomBase::CapturePostScroll() {
  if (m_pTracker) m_pTracker->Show();
}

void SSymToolZoomBase::CaptureCancel() {
  if (m_pTracker) m_pTracker->Hide();
  m_pTracker.reset();
}

void SSymToolZoomBase::DropZoom(const SSymPoint& point, const Zoom& zoom) {
  struct Finally {
    std::unique_ptr<SSymTrackerBase>& tracker;
    ~Finally() { tracker.reset(); }
  } finally{m_pTracker};
  if (m_pTracker) m_pTracker->Hide();
  SSymView* window = GetDiagramView();
  if (!window) return;
  const SIZE d =
      window->GetCanvas().VPtoDP(SSymSize(Distance(m_pressPoint.x, point.x), Distance(m_pressPoint.y, point.y)));
  const long long t = GetRectDragThreshold();
  const bool beyondX = std::llabs(d.cx) > t, beyondY = std::llabs(d.cy) > t;
  if (zoom.bothAxes ? beyondX && beyondY : beyondX || beyondY) {
    zoom.toRect(window, SSymRect(m_pressPoint.x, point.y, point.x, m_pressPoint.y));
    return;
  }
  window->ScaleTo(window->GetCanvas().GetZoom() * zoom.clickFactor, point);
}

void SSymToolZoomBase::ActivateOrStep(ISSymToolHost* view, double factor) {
  if (!view) return;
  if (SToolBar::IsButtonDblClicked()) {
    view->SetScale(view->GetScale() * factor);
    return;
  }
  SSymToolStd::Activate(view);
}

SSymToolZoomIn::SSymToolZoomIn() : SSymToolZoomBase(kCursorZoomIn, SSymGetModuleState()) {}

void SSymToolZoomIn::Activate(ISSymToolHost* view) { ActivateOrStep(view, ButtonStep); }

void SSymToolZoomIn::CaptureDrop(SMouseFlags, const SSymPoint& point) {
  DropZoom(point, Zoom{ClickZoomIn, false, [](SSymView* window, const SSymRect& r) { window->ScaleToRect(r, 1); }});
}

SSymToolZoomOut::SSymToolZoomOut() : SSymToolZoomBase(kCursorZoomOut, SSymGetModuleState()) {}

void SSymToolZoomOut::Activate(ISSymToolHost* view) { ActivateOrStep(view, 1.0 / ButtonStep); }

void SSymToolZoomOut::CaptureDrop(SMouseFlags, const SSymPoint& point) {
  // What the window shows now goes into the dragged rectangle: the zoom
  // goes down by as much as a zoom in to the rectangle would raise it.
  DropZoom(point, Zoom{ClickZoomOut, true, [](SSymView* window, const SSymRect& r) { window->ScaleOutToRect(r); }});
}

// ---- the properties tool -----------------------------------------------------------------------

SSymToolProperties::SSymToolProperties() : SSymToolStd(kCursorProperties, SSymGetModuleState()) {}

void SSymToolProperties::MouseLBtnDown(const SSymPoint& point, SMouseFlags) {
  SSymView* window = GetDiagramView();
  if (!window) return;
  m_pressPoint = point;
  ISRepSession* session = GetSession();
  // A busy session takes no dialog that may change it.
  if (session && session->IsBusy()) return;
  SComWrap<ISSymbol> hit(window->HitTest(point, 0, nullptr));
  if (hit.IsNull()) return;
  // As the pointer's double click: a read-only session opens no protected
  // symbol.
  if (hit->IsProtected() && (!session || session->IsReadOnly())) return;
  SComWrap<ISVerbSource> verbs(hit.Get());
  if (!verbs.IsNull()) verbs->DoVerb(OpenVerb, SWnd::GetCurrentMessage(), window->GetSafeHwnd(), nullptr);
}

// ---- the delete tool ---------------------------------------------------------------------------

SSymToolDelete::SSymToolDelete() : SSymToolStd(kCursorDelete, SSymGetModuleState()) {}

void SSymToolDelete::DeleteSelection(const char* where) {
  ISSymToolHost* view = GetView();
  if (!view || RefusesChanges(GetSession())) return;
  try {
    view->DeleteSelection();
  } catch (...) {
    VectoredExceptionReporter::Report(where, "sym/tools/symtoolutil", __LINE__,
                                      [](const SString& text) { return text; });
  }
}

void SSymToolDelete::Activate(ISSymToolHost* view) {
  if (!view) return;
  if (SToolBar::IsButtonDblClicked()) {
    // The selection of the window the tool serves; a tool that serves none
    // deletes nothing.
    DeleteSelection("void SSymToolDelete::Activate(SSymViewEdit*)");
    return;
  }
  SSymToolStd::Activate(view);
}

void SSymToolDelete::MouseLBtnDown(const SSymPoint& point, SMouseFlags) {
  ISSymToolHost* view = GetView();
  SSymView* window = GetDiagramView();
  if (!view || !window) return;
  m_pressPoint = point;
  ISSymSelection* selection = view->GetHostSelection();
  if (!selection || RefusesChanges(GetSession())) return;
  SComWrap<ISSymbol> hit(window->HitTest(point, 0, nullptr));
  if (hit.IsNull() || hit->IsProtected() || hit->IsHidden()) return;
  // Only the clicked symbol goes: the selection is that symbol alone for the
  // deletion, and what else was selected and is still there afterwards (the
  // deletion takes the links of the symbol along) is selected again.
  SComTable<ISSymbol> before;
  for (int i = 0; i < selection->GetCount(); ++i) before.Add(selection->GetAt(i));
  selection->Clear(1);
  selection->Add(hit.Get(), 1);
  if (selection->Contains(hit.Get()))
    DeleteSelection("void SSymToolDelete::MouseLBtnDown(const SSymPoint&, SMouseFlags)");
  // A symbol the deletion left (refused or failed) leaves the selection
  // unless it was selected before.
  selection->Clear(1);
  for (int i = 0; i < before.GetCount(); ++i) {
    ISSymbol* s = before.GetAt(i);
    ISRepObject* object = SSymGetRepObject(s);
    if (object && !object->IsDeleted()) selection->Add(s, 1);
  }
}
