// The link tool's ends, its releases and the link it makes.
#include "sym/tools/symtoollink.h"

#include "kvcore/scomds.h"
#include "kvcore/sexception.h"
#include "sym/composite/symswimpool.h"
#include "sym/diagram/symview.h"
#include "sym/foundation/symclassid.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/tools/symtoolhost.h"
#include "sym/tools/symtrackerpoly.h"
#include "win/winuser.h"

// Draws a line from one linkable symbol to another and turns it into a link object attached at
// both ends. OnCreateTracker fixes m_source at the press; CaptureQueryContinue then decides
// whether a release bends, drops or cancels the line, and sets m_dest just before a drop.
// OnCreateSymbol needs both ends and the tracked points to build the link through OnCreateLink.
// Forget clears the two ends before each new line and after a cancel or a drop, so that no end is
// carried into the next one.
KV_IMPLEMENT_DYNCREATE(SSymToolLinkSym, SSymToolPoly);

namespace {
const char* const LinkFile = "sym/tools/symtoollink";

// A swimlane pool stands for its first visible lane whose rectangle holds
// the point; any other symbol, or a pool with no such lane, for itself.
ISSymbol* LaneOrSelf(ISSymbol* symbol, const SSymPoint& point) {
  SSymSwimLane* pool = symbol ? SSymSwimLane::FromInterface(symbol) : nullptr;
  if (!pool) return symbol;
  SUnsortedComBag<ISSymbol> lanes;
  pool->GetAllLane(lanes, 0);
  for (int i = 0; i < lanes.GetOrderCount(); ++i)
    if (ISSymbol* lane = lanes.GetOrderAt(i); lane && lane->GetClipRect(0, 0).PtInRect(point)) return lane;
  return symbol;
}

// The face of the object a link needs; throws when it has none.
template <class I>
SComWrap<I> Face(ISRepObject* object, const char* function) {
  SComWrap<I> face(object);
  if (face.IsNull()) throw SECOMException(function, LinkFile, __LINE__, E_NOINTERFACE);
  return face;
}
}  // namespace

SSymToolLinkSym::SSymToolLinkSym() : SSymToolPoly(130, LinkType) {}

SSymToolLinkSym::SSymToolLinkSym(unsigned int cursor, SModuleState* module) : SSymToolPoly(cursor, LinkType, module) {}

SSymToolLinkSym::~SSymToolLinkSym() = default;

// ---- the line ---------------------------------------------------------------------------------

SSymTrackerBase* SSymToolLinkSym::OnCreateTracker(SMouseFlags flags, const SSymPoint& point) {
  // Comes before every early return, so a press that starts no line leaves no former ends behind.
  Forget();
  SSymView* window = GetDiagramView();
  int part = 0;
  ISSymbol* hit = window ? LaneOrSelf(window->HitTest(point, 1, &part), point) : nullptr;
  SComWrap<ISSymLinkable> source(hit);
  // A null tracker means no line: the press missed, hit a symbol that is not linkable, or hit a
  // source the tool refuses.
  if (source.IsNull() || !CanSelectLinkSource(source.Get())) return nullptr;
  m_source = source;
  return SSymToolPoly::OnCreateTracker(flags, point);
}

DWORD SSymToolLinkSym::CaptureQueryContinue(UINT message, SMouseFlags flags, const SSymPoint& point) {
  switch (message) {
    case WM_RBUTTONDOWN:
      // Its release is the end of this line, not a flip of tools.
      m_bRightEnd = 1;
      return Cancel;
    case WM_LBUTTONDBLCLK:
      return Cancel;
    case WM_LBUTTONUP:
      break;
    default:
      return SSymToolPoly::CaptureQueryContinue(message, flags, point);
  }
  SSymView* window = GetDiagramView();
  ISSymbol* hit = window ? window->HitTest(point, 0, nullptr) : nullptr;
  if (!hit || StillLeaving(hit)) return Bend(flags, point);
  SComWrap<ISSymLinkable> dest(LaneOrSelf(hit, point));
  // A symbol that cannot be linked is treated like empty space and gets a bend point; only a
  // linkable one that is refused ends the line.
  if (dest.IsNull()) return Bend(flags, point);
  // The source is not ruled out here: a line led out of a plain symbol A and back onto it asks for
  // A as both source and destination.
  if (!CanSelectLinkDest(m_source.Get(), dest.Get())) {
    Forget();
    return Cancel;
  }
  // A non-null m_dest is what tells OnCreateSymbol that the line ended on an accepted destination.
  m_dest = dest;
  // This release does not go through Bend, so the band's current handle is committed here before
  // the drop.
  if (auto* band = dynamic_cast<SSymTrackerPolyline*>(m_pTracker.get())) band->CommitHandle();
  return Drop;
}

DWORD SSymToolLinkSym::Bend(SMouseFlags flags, const SSymPoint& point) {
  return SSymToolPoly::CaptureQueryContinue(WM_LBUTTONUP, flags, point);
}

// Lets a line start inside a pool or composite without its first release linking to that
// container. Take a container spanning x 0 to 1000 and a source in it from 100 to 300: points at x
// 200 and 600 give true, so the release bends. One more point at 1500 gives false, and the
// container can be the destination.
bool SSymToolLinkSym::StillLeaving(ISSymbol* hit) {
  if (!SSymSwimLane::FromInterface(hit) && SComWrap<ISSymCompSym>(hit).IsNull()) return false;
  SComWrap<ISSymOwner> container(hit);
  SComWrap<ISSymbol> source(m_source);
  if (container.IsNull() || source.IsNull() || !container->Contains(source.Get(), 1)) return false;
  const SSymRect inside = hit->GetClipRect(0, 0), own = source->GetClipRect(0, 0);
  // The source's own rectangle counts too, since it may stick out of the container; a point there
  // has not left yet.
  for (const SSymPoint& p : GetTrackedPoints())
    if (!inside.PtInRect(p) && !own.PtInRect(p)) return false;
  return true;
}

void SSymToolLinkSym::CaptureCancel() {
  SSymToolPoly::CaptureCancel();
  Forget();
}

// The ends must last through the base's drop, because OnCreateSymbol reads them.
void SSymToolLinkSym::CaptureDrop(SMouseFlags flags, const SSymPoint& point) {
  // A drop at the press point only selects: the ends go all the same.
  SSymToolPoly::CaptureDrop(flags, point);
  Forget();
}

void SSymToolLinkSym::Forget() {
  m_source.Reset();
  m_dest.Reset();
}

// ---- the link ---------------------------------------------------------------------------------

ISSymbol* SSymToolLinkSym::OnCreateSymbol(SMouseFlags, const SSymRect&) {
  const SSymListPt points = GetTrackedPoints();
  // Only a line ended on an accepted destination makes a link.
  if (m_source.IsNull() || m_dest.IsNull() || points.GetCount() < 2) return nullptr;
  SComWrap<ISRepObject, &IID_ISRepObject> object;
  // Attach takes over the count OnCreateLink returns, without adding another.
  object.Attach(OnCreateLink(m_source.Get(), m_dest.Get(), points));
  // Any null from OnCreateLink ends here, so a diagram that did not take the link is also reported
  // as SEOutOfMemory.
  if (object.IsNull())
    throw SEOutOfMemory("ISSymbol* SSymToolLinkSym::OnCreateSymbol(SMouseFlags, const SSymRect&)", LinkFile, __LINE__);
  Forget();
  // Borrowed: the diagram holds the link.
  SComWrap<ISSymbol> symbol(object);
  return symbol.Get();
}

ISRepObject* SSymToolLinkSym::OnCreateLink(ISSymLinkable* source, ISSymLinkable* dest, const SSymListPt& points) {
  const char* const function =
      "ISRepObject* SSymToolLinkSym::OnCreateLink(ISSymLinkable*, ISSymLinkable*, const SSymListPt&)";
  if (!source || !dest || points.GetCount() < 2) return nullptr;
  SComWrap<ISRepObject, &IID_ISRepObject> object = NewObject(CLSID_SSymLinkSym);
  if (object.IsNull()) return nullptr;
  Face<ISSymPolyline>(object, function)->SetListPt(points, 0, 0);
  AttachLinkEnds(object, source, dest, points, function);
  SComWrap<ISSymbol> symbol = Face<ISSymbol>(object, function);
  ISSymToolHost* view = GetView();
  // The link goes to the diagram only once it has its points and both ends. Detach then passes the
  // count to the caller instead of releasing it.
  if (view && view->AttachSymbol(symbol, 1)) return object.Detach();
  // Reached without a window or when the diagram did not take the link. Its ends are attached by
  // now, so it is deleted, not merely released.
  object->Delete();
  return nullptr;
}
