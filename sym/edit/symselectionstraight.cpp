// Straightening the selected lines: each polyline, polygon or link becomes
// a horizontal or vertical line of two points.
#include <algorithm>

#include "kvrep/srepsession.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/symclassid.h"
#include "sym/foundation/symlistpt.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintflink.h"

namespace {
using i64 = long long;

// The end symbol of a link, or null when the end is free.
SComWrap<ISSymbol> EndOf(ISSymLink* link, int end) {
  SComWrap<ISSymbol> s;
  link->GetAttachSym(end, &s);
  return s;
}

// Where two symbols face each other across one axis: the band between the
// larger of their low edges and the smaller of their high edges (bottom
// and top for a horizontal line, left and right for a vertical one). Empty
// (low >= high) when they do not overlap on that axis.
struct Band {
  LONG low, high;
  bool Faces() const { return low < high; }
  bool Inside(LONG v) const { return low < v && v < high; }
  // The middle, rounded toward minus infinity.
  LONG Middle() const { return static_cast<LONG>((static_cast<i64>(low) + high) >> 1); }
};
Band FacingBand(ISSymbol* a, ISSymbol* b, bool horizontal) {
  const SSymRect ra = a->GetClipRect(0, 0), rb = b->GetClipRect(0, 0);
  if (horizontal)
    return {std::max(ra.GetMinY(), rb.GetMinY()), std::min(ra.GetMaxY(), rb.GetMaxY())};
  return {std::max(ra.GetMinX(), rb.GetMinX()), std::min(ra.GetMaxX(), rb.GetMaxX())};
}
}  // namespace

HRESULT SSymSelection::Horizontal() { return Straighten(true); }
HRESULT SSymSelection::Vertical() { return Straighten(false); }

HRESULT SSymSelection::Straighten(bool horizontal) {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  if (StartsWithMark()) return S_FALSE;
  SComOut<ISRepSession> session;
  m_diagram->GetSession(&session);
  if (session.IsNull()) return S_FALSE;
  SRepCreateContext step(session.Get(), 1, 1, 0);
  // A copy: a changed route may change what is selected (a link re-attached).
  SComTable<ISSymbol> members;
  for (ISSymbol* s : m_order) members.Add(s);
  bool changed = false;
  for (ISSymbol* s : members) {
    SComWrap<ISSymPolyline> poly(s);
    if (poly.IsNull()) continue;
    SSymListPt pts;
    poly->GetListPt(pts);
    if (pts.GetCount() < 2) continue;
    const bool reduced = pts.GetCount() > 2;
    SSymPoint a = pts.GetAt(0), b = pts.GetAt(pts.GetCount() - 1);
    LONG& va = horizontal ? a.y : a.x;
    LONG& vb = horizontal ? b.y : b.x;
    // A line straightens on the middle of its ends: y truncated toward
    // zero, x rounded toward minus infinity.
    LONG v = horizontal ? static_cast<LONG>((static_cast<i64>(va) + vb) / 2)
                        : static_cast<LONG>((static_cast<i64>(va) + vb) >> 1);
    SComWrap<ISSymLink> link(s);
    if (!link.IsNull()) {
      SComWrap<ISSymbol> source = EndOf(link.Get(), 0), target = EndOf(link.Get(), 1);
      // A vertical route from a complex symbol is that symbol's to make.
      if (!horizontal && Answers(source.Get(), IID_ISSymComplex)) continue;
      if (source.IsNull() || target.IsNull() || SRepAreSameObjects(source.Get(), target.Get())) continue;
      const Band band = FacingBand(source.Get(), target.Get(), horizontal);
      if (!band.Faces()) continue;
      if (!band.Inside(va) || !band.Inside(vb)) v = band.Middle();
      // A horizontal route leaves a complex symbol where its first point is.
      if (horizontal && Answers(source.Get(), IID_ISSymComplex)) v = va;
    }
    if (!reduced && va == v && vb == v) continue;
    va = v;
    vb = v;
    poly->SetListPt(SSymListPt{a, b}, 1, 0);
    changed = true;
  }
  return changed ? S_OK : S_FALSE;
}
