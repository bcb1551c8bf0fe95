// Aligning the selected symbols on a common edge or centre, giving them a
// common width or height, and spacing them evenly.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kvrep/srepsession.h"
#include "kvrep/srepvariant.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/foundation/symclassid.h"
#include "sym/foundation/symlistpt.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symcoll.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symsolid.h"

namespace {
// Diagram rectangles grow upward: the top edge is the larger y.
LONG Left(const SSymRect& r) { return std::min(r.x1, r.x2); }
LONG Right(const SSymRect& r) { return std::max(r.x1, r.x2); }
LONG Top(const SSymRect& r) { return std::max(r.y1, r.y2); }
LONG Bottom(const SSymRect& r) { return std::min(r.y1, r.y2); }

using i64 = long long;

// Half of a coordinate sum, truncated toward zero as the alignment rounds.
LONG Half(LONG a, LONG b) { return static_cast<LONG>((static_cast<i64>(a) + b) / 2); }

// A position beyond the coordinate range stops at its end.
LONG Saturated(i64 v) { return static_cast<LONG>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// The extent of a point list: left, top, right, bottom.
SSymRect PointsExtent(const SSymListPt& pts) {
  if (pts.GetCount() == 0) return SSymRect(0, 0, 0, 0);
  LONG minX = pts.GetAt(0).x, maxX = minX, minY = pts.GetAt(0).y, maxY = minY;
  for (int i = 1; i < pts.GetCount(); ++i) {
    const SSymPoint& p = pts.GetAt(i);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return SSymRect(minX, maxY, maxX, minY);
}

// Gives one axis the extent `size` around its middle, keeping the axis's
// direction: `first` is x1 (horizontal) or y2 (vertical), the coordinate
// that stays put before the half difference is taken off.
void SetExtent(LONG& first, LONG& second, LONG size) {
  const LONG now = std::abs(second - first) + 1;
  const LONG d = size - now;
  if (d == 0) return;
  const LONG h = d / 2;
  if (second >= first) {
    first -= h;
    second = first + size - 1;
  } else {
    second -= h;
    first = second + size - 1;
  }
}

// A link whose source symbol is a complex or slave symbol: its route
// belongs to that symbol, and the alignment leaves the whole selection.
bool LinkFromComposite(ISSymbol* s) {
  SComWrap<ISSymLink> link(s);
  if (link.IsNull()) return false;
  SComWrap<ISSymbol> source;
  link->GetAttachSym(0, &source);
  return source.Get() && (SSymSelection::Answers(source.Get(), IID_ISSymSlave) ||
                          SSymSelection::Answers(source.Get(), IID_ISSymComplex));
}

// Resizes one symbol onto exactly `to` (a matrix alone rounds).
void ResizeOnto(ISSymbol* s, const SSymRect& from, const SSymRect& to) {
  if (SSymBase* base = SSymBase::FromInterface(s)) {
    base->TransformOnto(to, 1);
    return;
  }
  SSymMatrix matrix;
  matrix.SetTransform(from, to);
  s->Transform(matrix, 1);
}

void SetBool(ISRepObject* o, LONG id, bool value) {
  if (o && o->HasAttribute(id) == S_OK) o->SetAttribute(id, SRepVariant::Bool(value));
}
}  // namespace

bool SSymSelection::Answers(IUnknown* object, REFIID iid) {
  void* face = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, &face)) || !face) return false;
  static_cast<IUnknown*>(face)->Release();
  return true;
}

// A move record takes in later moves whose offsets lie close to its own and
// gives them all its one offset back on undo; symbols aligned or spaced by
// different offsets must each be undone by their own.
void SSymSelection::MoveAlone(SRepCreateContext& step, ISSymbol* s, const SSymSize& offset) {
  ISRepContext* ctx = step.GetContext();
  auto closeLast = [ctx] {
    if (auto* last = ctx ? dynamic_cast<SSymActionMove*>(ctx->GetLastAction()) : nullptr) last->m_bStopMerge = 1;
  };
  closeLast();
  s->MoveBy(offset, 1);
  closeLast();
}

bool SSymSelection::StartsWithMark() const {
  return !m_order.empty() && m_order.front() && m_order.front()->GetSymbolType() == MarkType;
}

HRESULT SSymSelection::CheckChangeable() const {
  if (m_diagram.IsNull()) return E_POINTER;
  if (m_order.empty()) return S_FALSE;
  if (m_diagram->IsDeleted()) return CO_E_OBJNOTCONNECTED;
  SComOut<ISRepSession> session;
  m_diagram->GetSession(&session);
  if (SRepIsSessionReadOnly(session.Get())) return SREP_E_READONLY;
  for (ISSymbol* s : m_order) {
    if (s->GetSymbolType() == MarkType) continue;  // a mark lives only while selected
    ISRepObject* o = SSymGetRepObject(s);
    if (o && o->IsDeleted()) return CO_E_OBJNOTCONNECTED;
    if (s->IsProtected()) return E_ACCESSDENIED;
  }
  return S_OK;
}

HRESULT SSymSelection::Align(int mode) {
  const int horizontal = mode & 0xFF, vertical = mode & 0xFF00;
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  const bool sizing = horizontal == 4 || vertical == 0x400;
  // A copy: moving a symbol may change the selection (a symbol taken into a lane).
  const std::vector<ISSymbol*> members(m_order.begin(), m_order.end());
  SSymRect reference(0, 0, 0, 0);
  for (ISSymbol* s : members) {
    if (s->GetSymbolType() == MarkType || Answers(s, IID_ISSymComplex) || Answers(s, IID_ISSymSlave) ||
        LinkFromComposite(s))
      return S_FALSE;
    const bool link = !SComWrap<ISSymLink>(s).IsNull();
    if (sizing) {
      if (link) continue;
      const SSymRect r = s->GetClipRect(0, 0);
      // Strictly larger: among equals the first in selection order stays.
      if (horizontal == 4 && r.Width() > reference.Width()) reference = r;
      else if (vertical == 0x400 && r.Height() > reference.Height()) reference = r;
      continue;
    }
    SComWrap<ISSymPolyline> poly(s);
    SSymRect r;
    if (!poly.IsNull()) {
      SSymListPt pts;
      poly->GetListPt(pts);
      r = PointsExtent(pts);
    } else {
      r = s->GetClipRect(0, 0);
    }
    reference = Union(reference, r);
  }

  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 1, 1, 0);
  GroupRectsKept groups(step, members);
  for (ISSymbol* s : members) {
    if (!SComWrap<ISSymLink>(s).IsNull()) continue;
    const SSymRect r = s->GetClipRect(0, 0);
    LONG dx = 0, dy = 0;
    switch (horizontal) {
      case 1: dx = Left(reference) - Left(r); break;
      case 2: dx = Half(reference.x1, reference.x2) - Half(r.x1, r.x2); break;
      case 3: dx = Right(reference) - Right(r); break;
      default: break;
    }
    switch (vertical) {
      case 0x100: dy = Top(reference) - Top(r); break;
      case 0x200: dy = Half(reference.y1, reference.y2) - Half(r.y1, r.y2); break;
      case 0x300: dy = Bottom(reference) - Bottom(r); break;
      default: break;
    }
    if (!sizing) {
      if (dx != 0 || dy != 0) {
        groups.Before();
        MoveAlone(step, s, SSymSize(dx, dy));
      }
      continue;
    }
    SSymRect n = r;
    n.OffsetRect(dx, dy);
    SComWrap<ISSymCustomShape> shape(s);
    const bool keepCenter = !shape.IsNull() && shape->GetKeepCenter();
    if (horizontal == 4) {
      const LONG w = reference.Width();
      SetExtent(n.x1, n.x2, w);
      if (keepCenter) SetExtent(n.y2, n.y1, w);
    }
    if (vertical == 0x400) {
      const LONG h = reference.Height();
      SetExtent(n.y2, n.y1, h);
      if (keepCenter) SetExtent(n.x1, n.x2, h);
    }
    if (n == r) continue;
    groups.Before();
    // The record keeps the rectangle as the symbol holds it (its clip
    // rectangle may have its corners the other way round).
    auto record = std::make_unique<SSymActionSize>(s, SSymRectAccess::Get(s));
    record->KeepLinks(SSymActionSize::LinksOf(s));
    step.AddRepAction(std::move(record));
    // A line scaled back by the undo would round its points: they are kept
    // as they are, given back once the rectangle is back (and on a redo the
    // scaling is made again as it was made first).
    if (SComWrap<ISSymPolyline> line(s); !line.IsNull())
      step.AddRepAction(std::make_unique<SSymActionPoly>(s, SSymPointsAccess::Get(line.Get())));
    ResizeOnto(s, r, n);
    ISRepObject* o = SSymGetRepObject(s);
    SetBool(o, SymAttr::IsManuallyResized, true);
    if (!ShouldManageTempResize()) SetBool(o, SymAttr::IsAutoAdjusted, false);
  }
  if (horizontal == 2 || vertical == 0x200) {
    SSymCollection selected;
    for (ISSymbol* s : members) selected.Add(s);
    selected.AlignLink();
  }
  // (After the links: the groups' rectangles as the step leaves them.)
  groups.Close();
  return S_OK;
}

HRESULT SSymSelection::AlignHSpace() { return AlignSpace(true); }
HRESULT SSymSelection::AlignVSpace() { return AlignSpace(false); }

HRESULT SSymSelection::AlignSpace(bool horizontal) {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  struct Entry {
    SComWrap<ISSymbol> symbol;
    SSymRect rect;
  };
  std::vector<Entry> table;
  SSymRect extent;
  i64 sum = 0;
  for (ISSymbol* s : m_order) {
    if (s->GetSymbolType() == MarkType) return S_FALSE;
    if (!SComWrap<ISSymLink>(s).IsNull()) continue;
    const SSymRect r = s->GetClipRect(0, 0);
    extent = table.empty() ? r : Union(extent, r);
    sum += horizontal ? r.Width() : r.Height();
    table.push_back({SComWrap<ISSymbol>(s), r});
  }
  if (table.size() <= 2) return S_FALSE;
  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 0, 1, 0);
  std::vector<ISSymbol*> spaced;
  for (const Entry& e : table) spaced.push_back(e.symbol.Get());
  GroupRectsKept groups(step, spaced);
  const i64 span = horizontal ? extent.Width() : extent.Height();
  const i64 gap = (span - sum) / static_cast<i64>(table.size() - 1);
  // Equal edges keep their selection order (any order is acceptable there).
  std::stable_sort(table.begin(), table.end(), [horizontal](const Entry& a, const Entry& b) {
    return horizontal ? Left(a.rect) < Left(b.rect) : Bottom(a.rect) < Bottom(b.rect);
  });
  // The next position runs unsnapped; only each symbol's own place snaps.
  i64 pos = horizontal ? Left(extent) : Bottom(extent);
  for (const Entry& e : table) {
    const SSymRect& r = e.rect;
    SSymPoint p = horizontal ? SSymPoint(Saturated(pos), Top(r)) : SSymPoint(Left(r), Saturated(pos));
    m_diagram->SnapToGrid(p);
    const LONG d = horizontal ? p.x - Left(r) : p.y - Bottom(r);
    if (d != 0) {
      groups.Before();
      MoveAlone(step, e.symbol.Get(), horizontal ? SSymSize(d, 0) : SSymSize(0, d));
    }
    pos += (horizontal ? r.Width() : r.Height()) + gap;
  }
  groups.Close();
  return S_OK;
}
