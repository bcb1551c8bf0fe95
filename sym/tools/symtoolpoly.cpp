// The point-list tools' vertex entry and symbols.
#include "sym/tools/symtoolpoly.h"

#include <new>

#include "kvcore/sexception.h"
#include "sym/diagram/symview.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/symclassid.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/tools/symtoolhost.h"
#include "sym/tools/symtrackerpoly.h"
#include "win/winuser.h"

// Collects mouse clicks into a list of vertices and makes a polyline, a polygon or a link from
// them. A press starts the band through OnCreateTracker, which also resets the click state.
// CaptureQueryContinue then answers each message with Continue or Drop, while the vertices gather
// in the tracker and not in the tool. The OnCreateSymbol methods read them back through
// GetTrackedPoints, so the tracker must still be alive when a symbol is made.
KV_IMPLEMENT_CLASSINFO(SSymToolPoly, SSymToolSymbol);
KV_IMPLEMENT_DYNCREATE(SSymToolPolyline, SSymToolPoly);
KV_IMPLEMENT_DYNCREATE(SSymToolPolygon, SSymToolPoly);

namespace {
const char* const PolyFile = "sym/tools/symtoolpoly";

// The linkable symbol at the point of the window, or null; not counted.
ISSymLinkable* LinkableAt(SSymView* window, const SSymPoint& point) {
  // Without a window nothing is hit. A symbol that lacks the linkable interface gives null too, so
  // callers see one answer for empty space and for a symbol no link can join.
  ISSymbol* hit = window ? window->HitTest(point, 0, nullptr) : nullptr;
  if (!hit) return nullptr;
  SComWrap<ISSymLinkable> linkable(hit);
  // Borrowed: the diagram holds the symbol.
  return linkable.Get();
}

// The point-list face of an object; throws when it has none.
SComWrap<ISSymPolyline> LineOf(ISRepObject* object, const char* function) {
  // A missing interface becomes an exception here, which lets callers use the result at once
  // without a null test.
  SComWrap<ISSymPolyline> line(object);
  if (line.IsNull()) throw SECOMException(function, PolyFile, __LINE__, E_NOINTERFACE);
  return line;
}
}  // namespace

// ---- vertex entry -----------------------------------------------------------------------------

SSymToolPoly::SSymToolPoly(unsigned int cursor, int type, SModuleState* module)
    : SSymToolSymbol(cursor, module ? module : SSymGetModuleState()) {
  SetSymbolType(type);
}

SSymTrackerBase* SSymToolPoly::OnCreateTracker(SMouseFlags, const SSymPoint& point) {
  // The release of this same press still has to pass CaptureQueryContinue. Press and release at
  // (100,100) then add no vertex, while a release at (300,200) fixes one there.
  m_bFirstRelease = 1;
  m_lastPress = point;
  return Checked(new (std::nothrow) SSymTrackerPolyline(GetCanvas(), point),
                 "SSymTrackerBase* SSymToolPoly::OnCreateTracker(SMouseFlags, const SSymPoint&)");
}

DWORD SSymToolPoly::CaptureQueryContinue(UINT message, SMouseFlags, const SSymPoint& point) {
  // The cast gives null when there is no tracker or one of another kind. The messages are then
  // still answered, but no vertex is touched.
  auto* band = dynamic_cast<SSymTrackerPolyline*>(m_pTracker.get());
  switch (message) {
    case WM_LBUTTONDOWN:
      m_lastPress = point;
      // From the second press on, a release counts even if the mouse has not moved since its
      // press.
      m_bFirstRelease = 0;
      return Continue;
    case WM_LBUTTONUP:
      if (band && !(m_bFirstRelease && point == m_lastPress)) {
        // The vertex that followed the mouse is fixed where it is, and a new one is added to
        // follow from there.
        band->CommitHandle();
        band->AddLastHandle();
      }
      return Continue;
    case WM_LBUTTONDBLCLK:
      // The first click of the pair has already fixed its vertex and added a new follower. The
      // follower is taken back, or the line would end in a vertex nobody placed.
      if (band) band->RollbackHandle();
      return Drop;
    case WM_RBUTTONDOWN:
      // The capture ends on the press, so the matching release arrives later as an ordinary
      // message. This flag lets MouseRBtnUp recognise it.
      m_bRightEnd = 1;
      if (band) band->RollbackHandle();
      return Drop;
    default:
      return Continue;
  }
}

void SSymToolPoly::MouseRBtnUp(const SSymPoint& point, SMouseFlags flags) {
  if (m_bRightEnd) {
    // The flag works once. Left set, it would swallow the next ordinary right click as well.
    m_bRightEnd = 0;
    return;
  }
  SSymToolSymbol::MouseRBtnUp(point, flags);
}

SSymListPt SSymToolPoly::GetTrackedPoints() const {
  auto* band = dynamic_cast<SSymTrackerPolyline*>(m_pTracker.get());
  // An empty list fails the LeastPoints tests of the callers, so a lost tracker makes no symbol.
  return band ? band->GetPoints() : SSymListPt();
}

void SSymToolPoly::AttachLinkEnds(ISRepObject* object, ISSymLinkable* source, ISSymLinkable* dest,
                                  const SSymListPt& points, const char* function) {
  SComWrap<ISSymLink> link(object);
  if (link.IsNull()) throw SECOMException(function, PolyFile, __LINE__, E_NOINTERFACE);
  // Tested before any indexing: an empty list has no first point, and its last index would be -1.
  if (points.GetCount() < 2) throw SECOMException(function, PolyFile, __LINE__, E_INVALIDARG);
  HRESULT hr = link->AttachSym(0, source, points[0]);
  // End 1 is tried only when end 0 was accepted, and the first failing result is the one thrown.
  if (SUCCEEDED(hr)) hr = link->AttachSym(1, dest, points[points.GetCount() - 1]);
  if (FAILED(hr)) throw SECOMException(function, PolyFile, __LINE__, hr);
}

// ---- polyline ---------------------------------------------------------------------------------

SSymToolPolyline::SSymToolPolyline() : SSymToolPoly(128, 1) {}

SSymTrackerBase* SSymToolPolyline::OnCreateTracker(SMouseFlags flags, const SSymPoint& point) {
  // Cleared for each new line, so that one begun without Control cannot pick up the start symbol
  // of an earlier one.
  m_bStart = 0;
  m_pStart = nullptr;
  if (flags.Has(SMouseFlags::Control)) {
    m_pStart = LinkableAt(GetDiagramView(), point);
    m_bStart = m_pStart ? 1 : 0;
  }
  return SSymToolPoly::OnCreateTracker(flags, point);
}

DWORD SSymToolPolyline::CaptureQueryContinue(UINT message, SMouseFlags flags, const SSymPoint& point) {
  if (message == WM_LBUTTONUP && m_bStart && flags.Has(SMouseFlags::Control) &&
      LinkableAt(GetDiagramView(), point)) {
    // The vertex is fixed but no follower is added, so the last point is the one OnCreateSymbol
    // looks under for the destination.
    if (auto* band = dynamic_cast<SSymTrackerPolyline*>(m_pTracker.get())) band->CommitHandle();
    return Drop;
  }
  // A Control release over empty space lands here too and becomes an ordinary bend of the link.
  return SSymToolPoly::CaptureQueryContinue(message, flags, point);
}

ISSymbol* SSymToolPolyline::OnCreateSymbol(SMouseFlags flags, const SSymRect& rect) {
  const char* const function = "ISSymbol* SSymToolPolyline::OnCreateSymbol(SMouseFlags, const SSymRect&)";
  const SSymListPt points = GetTrackedPoints();
  if (points.GetCount() < LeastPoints) return nullptr;
  // The flags at the end of the line decide. A line begun with Control and finished without it
  // becomes a plain polyline; one begun without and finished with it makes nothing, as m_bStart is
  // 0.
  if (!flags.Has(SMouseFlags::Control)) {
    SComWrap<ISRepObject, &IID_ISRepObject> object = NewObject(CLSID_SSymPolyline);
    if (object.IsNull()) return nullptr;
    // The points go in before the view gets the object, so an object without a point list throws
    // before it reaches the diagram.
    LineOf(object, function)->SetListPt(points, 1, 0);
    SComWrap<ISSymbol> symbol(object);
    ISSymToolHost* view = GetView();
    if (symbol.IsNull() || !view || !view->AttachSymbol(symbol, 1)) return nullptr;
    return symbol.Get();
  }
  // With Control: a link between the linkable symbols at both ends.
  if (!m_bStart || !m_pStart) return nullptr;
  // Looked up afresh from the last vertex, so a double click or right press over a linkable symbol
  // can finish a link as well.
  ISSymLinkable* end = LinkableAt(GetDiagramView(), points[points.GetCount() - 1]);
  if (!end) return nullptr;
  SComWrap<ISRepObject, &IID_ISRepObject> object = NewObject(CLSID_SSymLinkSym);
  if (object.IsNull() || !AttachSymbol(object, rect)) return nullptr;
  LineOf(object, function)->SetListPt(points, 1, 0);
  // The ends take the first and last points of the same list just given to the line, so the joints
  // and the drawn line agree.
  AttachLinkEnds(object, m_pStart, end, points, function);
  SComWrap<ISSymbol> symbol(object);
  return symbol.Get();
}

// ---- polygon ----------------------------------------------------------------------------------

SSymToolPolygon::SSymToolPolygon() : SSymToolPoly(129, 2) {}

// Control plays no part here. Vertices at A, B and C reach LeastPoints and make a polygon;
// stopping after B leaves two and makes nothing.
ISSymbol* SSymToolPolygon::OnCreateSymbol(SMouseFlags, const SSymRect& rect) {
  const SSymListPt points = GetTrackedPoints();
  if (points.GetCount() < LeastPoints) return nullptr;
  SComWrap<ISRepObject, &IID_ISRepObject> object = NewObject(CLSID_SSymPolygon);
  if (object.IsNull() || !AttachSymbol(object, rect)) return nullptr;
  LineOf(object, "ISSymbol* SSymToolPolygon::OnCreateSymbol(SMouseFlags, const SSymRect&)")->SetListPt(points, 1, 0);
  SComWrap<ISSymbol> symbol(object);
  return symbol.Get();
}
