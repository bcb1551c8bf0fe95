/*
 * Measures, places, draws and edits the compartments of a symbol, which are stacked or set side by
 * side and may nest through SSymSubLayout, a member that is itself a group. ComputeGroupRect finds
 * the size the members need; DrawSubSymbol walks them again inside the final frame, placing and
 * drawing each one and the separator lines between them. Both walks hand results on through the
 * members themselves, in their clip rectangles and the SUBS_TITLE flag, and through the static
 * s_nMinWidth. IsContent decides in both what counts as a compartment. The y axis points up: y1 is
 * the top edge, and moving down subtracts.
 */
#include "sym/subobjects/symsubgroup.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "kvrep/srepextras.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/render/symcanv.h"
#include "sym/subobjects/symsubtext.h"
#include "sym/symbol/symintfeditor.h"
#include "sym/symbol/symintfhost.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symintfview.h"

// One value for all groups, not one per object. A nested layout that goes through ComputeGroupRect
// leaves 0 here, so the outer walk puts each measurement in a MinWidthScope.
LONG SSymSubGroup::s_nMinWidth = 0;

namespace {
constexpr LONG M = SSymSubGroup::Margin;
// A measured edge closer than this to the proposed one keeps the proposed one.
constexpr LONG kEdgeTolerance = 20;
// Separator ends are pulled in to a linkable owner from at most this far out.
constexpr LONG kPullReach = 3000;

constexpr LONG kStereotype = 0x02000005;
constexpr LONG kExtendedFamily = 0x040E0000;

bool IsAttrText(int type) { return type == 0 || type == 2 || type == 4 || type == 7; }

// Resizes r about its centre to inclusive sizes; the odd unit goes to the
// trailing side.
void ResizeAbout(SSymRect& r, LONG w, LONG h) {
  // Growing a width of 10 to 15 moves x1 by 2 and x2 by 3. Shrinking works with the same lines, as
  // dw is then negative.
  const LONG dw = w - r.Width();
  r.x1 -= dw / 2;
  r.x2 += dw - dw / 2;
  const LONG dh = h - r.Height();
  r.y1 += dh / 2;
  r.y2 -= dh - dh / 2;
}

SSymSubLayout* AsLayout(SSymSubsFonts* m) {
  // The static_cast rests on the type number alone: a class that answers LayoutType must derive
  // from SSymSubLayout.
  return m && m->GetSymbolType() == SSymSubGroup::LayoutType ? static_cast<SSymSubLayout*>(m) : nullptr;
}

// Restores the static minimum width at the end of a measurement.
struct MinWidthScope {
  LONG saved = SSymSubGroup::s_nMinWidth;
  ~MinWidthScope() { SSymSubGroup::s_nMinWidth = saved; }
};

// The object and attribute an attribute text edits, when it has them.
bool AttrOf(SSymSubsFonts* m, ISRepObject*& object, LONG& id) {
  // Leaves object and id untouched when it returns false. The id is the one to edit, which
  // GetDispidToEdit may choose differently from the one displayed.
  auto* text = dynamic_cast<SSymSubText*>(m);
  if (!text || !text->GetBoundObject()) return false;
  object = text->GetBoundObject();
  id = text->GetDispidToEdit(object, text->GetAttrId());
  return true;
}

bool IsReadOnly(ISRepObject* object, LONG id) {
  // The repository answers S_FALSE for a writable attribute.
  if (object->IsAttrReadOnly(id, nullptr) != S_FALSE) return true;
  // An extended attribute must also be known to the extended-attribute
  // interface for the object's class.
  if ((id & kExtendedFamily) == kExtendedFamily && id != kExtendedFamily) {
    SRepExaIntf* exa = SRepExaIntf::GetExaIntf();
    CLSID clsid{};
    if (!exa || object->GetCLSID(&clsid) != S_OK) return true;
    const SRepExaRecord* record = exa->Find(clsid, id);
    // An id without a record is treated as read-only.
    if (!record || record->IsReadOnly(object) != 0) return true;
  }
  return false;
}
}  // namespace

SSymSubGroup::SSymSubGroup(ISSymbol* owner) : m_pOwner(owner) {}

SSymSubGroup::~SSymSubGroup() {
  // The group owns a reference to each member. An entry leaves the table before Delete runs, so a
  // look-up made during Delete no longer finds it. Whoever fills a group with borrowed members
  // must empty it before it is destroyed.
  while (m_members.GetCount() > 0) {
    SSymSubsFonts* m = m_members[0];
    m_members.Remove(0);
    if (m) {
      m->Delete();
      m->Release();
    }
  }
}

SSymRect SSymSubGroup::GetClipRect(int a, int b) { return m_pOwner ? m_pOwner->GetClipRect(a, b) : SSymRect(); }

// ---- look-ups -------------------------------------------------------------------------------------
SSymSubsFonts* SSymSubGroup::GetSubSymbolById(LONG id) const {
  STable<SSymSubsFonts*> list;
  GetSubSymList(list, 1);
  for (SSymSubsFonts* m : list) {
    const int type = m->GetSymbolType();
    if (type != 0 && type != 2 && type != 4) continue;
    auto* text = dynamic_cast<SSymSubText*>(m);
    if (text && text->GetAttrId() == id) return m;
  }
  return nullptr;
}

ISRepObject* SSymSubGroup::GetSubObjOnPt(const SSymCanvas& canvas, SSymPoint& pt, SSymSelSubSymData& data) const {
  STable<SSymSubsFonts*> list;
  GetSubSymList(list, 1);
  for (SSymSubsFonts* m : list) {
    if (m->GetSymbolType() != 6) continue;
    auto* grid = dynamic_cast<ISSymSubGridHit*>(m);
    if (!grid) continue;
    SSymSelSubSymData hit;
    ISRepObject* object = grid->GetSubObjWithPt(canvas, pt, hit);
    // The hit is judged by m_pSubGrid, not by the returned object: a point on a grid but on no
    // object fills data and returns null. Without a hit, data keeps the caller's values.
    if (hit.m_pSubGrid) {
      data = hit;
      return object;
    }
  }
  return nullptr;
}

// ---- members -------------------------------------------------------------------------------------
void SSymSubGroup::Add(SSymSubsFonts* member) { m_members.Add(member); }

void SSymSubGroup::Insert(int pos, SSymSubsFonts* member) {
  // A position out of range appends, so -1 can be passed for the end.
  if (pos < 0 || pos > m_members.GetCount()) pos = m_members.GetCount();
  m_members.Insert(pos, member);
}

void SSymSubGroup::Remove(int pos) {
  if (pos >= 0 && pos < m_members.GetCount()) m_members.Remove(pos);
}

int SSymSubGroup::GetPos(SSymSubsFonts* member) const { return member ? m_members.Find(member) : -1; }

int SSymSubGroup::GetCount(int nested) const {
  int n = 0;
  for (SSymSubsFonts* m : m_members) {
    if (!m) continue;
    SSymSubLayout* layout = nested ? AsLayout(m) : nullptr;
    // With nested set, a layout is counted as its members and not as itself: a text and a layout
    // of two texts give 2 without nested and 3 with it.
    n += layout ? layout->GetCount(1) : 1;
  }
  return n;
}

void SSymSubGroup::GetSubSymList(STable<SSymSubsFonts*>& list, int nested) const {
  for (SSymSubsFonts* m : m_members) {
    if (!m) continue;
    // Nested members take the place of their layout, so the flat list keeps the order in which the
    // compartments are laid out.
    if (SSymSubLayout* layout = nested ? AsLayout(m) : nullptr) layout->GetSubSymList(list, 1);
    else list.Add(m);
  }
}

SSymSubsFonts* SSymSubGroup::GetSubSymbol(int index, int nested) const {
  STable<SSymSubsFonts*> list;
  GetSubSymList(list, nested);
  // In an empty list this gives -1 again, which the range test below turns into null.
  if (index == -1) index = list.GetCount() - 1;
  return index >= 0 && index < list.GetCount() ? list[index] : nullptr;
}

bool SSymSubGroup::IsContent(SSymSubsFonts* m) {
  // The rule behind separators, gaps and titles: a compartment counts if it is visible and either
  // has something to show or is flagged to keep its place when empty.
  return m && !m->IsHidden() && ((m->GetFlags() & SUBS_KEEPEMPTY) || !m->IsEmpty());
}

SSymSubsFonts* SSymSubGroup::IsTitleOnly() const {
  for (SSymSubsFonts* m : m_members) {
    if (!IsContent(m)) continue;
    const DWORD f = m->GetFlags();
    // Looking at the first content member is enough, because the layout walks set SUBS_TITLE only
    // on a compartment they take to be the sole content. The answer is therefore as recent as the
    // last measurement or drawing.
    return (f & SUBS_TITLE) && !(f & SUBS_NOTITLETEST) ? m : nullptr;
  }
  return nullptr;
}

int SSymSubGroup::IsEmptyLastSubSym() const {
  for (int i = m_members.GetCount() - 1; i >= 0; --i) {
    SSymSubsFonts* m = m_members[i];
    if (!m || m->IsHidden()) continue;
    if (!m->IsEmpty()) return 0;
    // An empty member without height is passed over, and the one before it is examined instead.
    if (m->GetClipRect(0, 0).Height() > 2) return 1;  // more than 1 unit high
  }
  return 0;
}

// ---- fonts ---------------------------------------------------------------------------------------
int SSymSubGroup::GetFontCount() const {
  STable<SSymSubsFonts*> list;
  GetSubSymList(list, 1);
  int n = 0;
  for (SSymSubsFonts* m : list) n += m->GetFontCount();
  return n;
}

void SSymSubGroup::GetFonts(SSymLstFonts* list) const {
  STable<SSymSubsFonts*> members;
  GetSubSymList(members, 1);
  for (SSymSubsFonts* m : members) m->GetFonts(list);
}

int SSymSubGroup::GetFont(const SString& name, SSymFonts* out) const {
  STable<SSymSubsFonts*> list;
  GetSubSymList(list, 1);
  for (SSymSubsFonts* m : list)
    if (m->GetFont(name, out)) return 1;
  return 0;
}

int SSymSubGroup::SetFont(const SString& name, const SSymFonts& fonts, int redraw) {
  STable<SSymSubsFonts*> list;
  GetSubSymList(list, 1);
  int any = 0;
  // The font goes to each member even after one has accepted it, whereas CopyFont stops at the
  // first that does.
  for (SSymSubsFonts* m : list) any |= m->SetFont(name, fonts, redraw) ? 1 : 0;
  return any;
}

int SSymSubGroup::CopyFont(const SString& name, const SSymFonts& fonts, int redraw) {
  STable<SSymSubsFonts*> list;
  GetSubSymList(list, 1);
  for (SSymSubsFonts* m : list)
    if (m->CopyFont(name, fonts, redraw)) return 1;
  return 0;
}

int SSymSubGroup::SetFontsColor(SSymColor color) {
  STable<SSymSubsFonts*> list;
  GetSubSymList(list, 1);
  for (SSymSubsFonts* m : list) m->SetFontsColor(color);
  return 1;
}

// ---- positions -----------------------------------------------------------------------------------
int SSymSubGroup::GetRelatedPos(SSymSubsFonts* member) const {
  if (!member) return -1;
  STable<SSymSubsFonts*> list;
  GetSubSymList(list, 1);
  int number = -1, first = -1, last = -1;
  bool lastEmpty = false;
  int count = 0;
  for (SSymSubsFonts* m : list) {
    if (m->IsHidden()) continue;
    // Empty texts of kind 0 take no place at all.
    if (m->IsEmpty() && m->GetKind() == 0) continue;
    if (m == member) number = count;
    if (first < 0) first = count;
    last = count;
    lastEmpty = m->IsEmpty() && !(m->GetFlags() & SUBS_KEEPEMPTY);
    ++count;
  }
  // A trailing empty text does not count as the last compartment.
  if (lastEmpty) --last;
  if (number < 0) return -1;
  SComWrap<ISSymCompView> view(m_pOwner);
  // When the view says that the last compartment does not close the symbol, last moves one
  // further, so that compartment loses its bit 2.
  if (!view.IsNull() && view->IsLastCompLast() == 0) last = last + 1;
  return (number == first ? 1 : 0) | (number == last ? 2 : 0);
}

// Tells on which sides the target has neighbours. Only the layout that directly holds it writes,
// and only the pair for its own direction: the middle of three stacked compartments gets top and
// bottom 1. The other outputs keep their values, so the caller must preset them. Null outputs are
// allowed.
int SSymSubGroup::LocateNested(SSymSubsFonts* target, int* left, int* right, int* top, int* bottom) const {
  if (!target) return 0;
  if (target == NestedOwner()) return 1;
  STable<SSymSubsFonts*> content;
  // Absent compartments are left out first, since they do not count as neighbours.
  for (SSymSubsFonts* m : m_members)
    if (IsContent(m)) content.Add(m);
  const int n = content.GetCount();
  for (int i = 0; i < n; ++i) {
    if (content[i] != target) continue;
    int* before = IsVertical() ? top : left;
    int* after = IsVertical() ? bottom : right;
    if (before) *before = i > 0;
    if (after) *after = i < n - 1;
    return 1;
  }
  for (SSymSubsFonts* m : content)
    if (SSymSubLayout* layout = AsLayout(m); layout && layout->LocateNested(target, left, right, top, bottom)) return 1;
  return 0;
}

// ---- layout --------------------------------------------------------------------------------------
void SSymSubGroup::LayoutMembers(STable<SSymSubsFonts*>& list) const {
  // The outermost group takes its members from the host, which may list others than m_members; a
  // nested layout, or a group without such a host, uses its own.
  if (!NestedOwner()) {
    SComWrap<ISSymSubSym> host(m_pOwner);
    if (!host.IsNull()) {
      const int n = host->GetSubSymCount(0);
      for (int i = 0; i < n; ++i)
        if (SSymSubsFonts* m = host->GetSubSymbol(i, 0)) list.Add(m);
      return;
    }
  }
  GetSubSymList(list, 0);
}

bool SSymSubGroup::Measure(SSymSubsFonts* m, SSymCanvas& canvas, bool vertical, SSymRect& measured) {
  measured = m->ComputeTextRect(canvas);
  measured.Normalize();
  if (!(m->GetFlags() & SUBS_HOSTADJUST)) return true;
  SComWrap<ISSymSubSym> host(m_pOwner);
  if (host.IsNull()) return true;
  // The host gets a rectangle without extent across the layout direction and may change only the
  // extent along it. Stacked, a member from y1 100 to y2 60 becomes 20 high if the host answers y2
  // 80, and is dropped if it answers y2 100.
  SSymRect offered = measured;
  if (vertical) offered.x2 = offered.x1;
  else offered.y2 = offered.y1;
  host->AdjustSubSymbol(m, &offered, canvas);
  // Nothing left along: the host takes the compartment away.
  if (vertical ? offered.y2 == measured.y1 : offered.x2 == measured.x1) return false;
  if (vertical) {
    measured.y1 = offered.y1;
    measured.y2 = offered.y2;
  } else {
    measured.x1 = offered.x1;
    measured.x2 = offered.x2;
  }
  return true;
}

// Returns the rectangle the compartments need, centred on the present one and without the host's
// margins. It is not a pure query: it initializes the members and changes their title flags and
// clip rectangles. A width of 0 means that none is prescribed.
SSymRect SSymSubGroup::ComputeGroupRect(SSymCanvas& canvas, int keepWrap, int width) {
  STable<SSymSubsFonts*> members;
  GetSubSymList(members, 0);
  if (!m_pOwner || members.GetCount() == 0) return SSymRect(0, 0, 0, 0);
  SSymRect R = GetClipRect(0, 0);
  R.Normalize();
  SComWrap<ISSymSubSym> host(m_pOwner);
  if (!host.IsNull() && !NestedOwner()) {
    LONG l = 0, r = 0, t = 0, b = 0;
    if (host->GetSubSymMargins(&l, &r, &t, &b)) {
      R.x1 += l;
      R.x2 -= r;
      R.y1 -= t;
      R.y2 += b;
      if (width) width -= l + r;
    }
  }
  const LONG roomW = R.x2 - R.x1 - 2 * M, roomH = R.y1 - R.y2 - 2 * M;
  int n = 0;
  for (SSymSubsFonts* m : members) {
    if (m->IsHidden()) continue;
    m->InitializeSubSym();
    if (IsContent(m)) ++n;
  }
  width = width == 0 ? 2 * M : width - 2 * M;
  const bool vertical = IsVertical() != 0;
  LONG W = 0, H = 0;
  if (host.IsNull() || !host->GetSubSymMinSize(&W, &H)) W = H = 0;
  else H += M;
  // Along is the direction in which the compartments follow one another, across the other one. All
  // later sums use these two, so the host's minimum width and height swap roles between the two
  // layouts.
  const LONG alongMin = vertical ? H : W, acrossMin = vertical ? W : H;
  const LONG acrossRoom = vertical ? roomW : roomH;

  LONG L = 0, C = 0, passZeroC = 0;
  // The first pass finds the largest extent across with no minimum set; the second measures again
  // with that extent as the minimum, so that narrow compartments are measured against the widest.
  // L and C start afresh, and the result comes from the second pass.
  for (int pass = 0; pass < 2; ++pass) {
    L = M;
    C = vertical ? width : 0;
    s_nMinWidth = pass == 0 ? 0 : passZeroC;
    int r = n;
    bool seenContent = false, pending = false;
    for (int i = 0; i < members.GetCount(); ++i) {
      SSymSubsFonts* m = members[i];
      if (m->IsHidden()) continue;
      const bool content = IsContent(m);
      if (content) --r;
      // r holds the content members still to come. It is 0 at the last one, so this is true only
      // for content that has none before or after it. The flag is set before measuring, so the
      // member is measured as a title.
      const bool title = !seenContent && content && r == 0 && !(m->GetFlags() & SUBS_NEVERTITLE);
      m->SetFlag(SUBS_TITLE, title);
      SSymRect proposed = m->GetClipRect(0, 0);
      proposed.Normalize();
      // A member smaller across than the room is first widened to all of it, so that it is
      // measured against the full room and not against its previous size.
      if ((vertical ? proposed.Width() : proposed.Height()) < acrossRoom) {
        if (vertical) {
          proposed.x1 = R.x1 + M;
          proposed.x2 = R.x2 - M;
        } else {
          proposed.y1 = R.y1 - M;
          proposed.y2 = R.y2 + M;
        }
        m->SetClipRect(proposed);
      }
      SSymRect measured;
      bool keep;
      {
        MinWidthScope minScope;
        const bool noWrap = (m->GetFlags() & SUBS_NOWRAPPREF) != 0;
        // The preference is forced for this one measurement; its earlier value is put back below.
        if (keepWrap) m->SetFlag(SUBS_NOWRAPPREF, true);
        // As long as the compartments run beside the host's minimum area, its extent is taken off:
        // a first-pass extent of 500 and a minimum of 120 leave 380. Zero is the floor.
        if (pass == 1 && L < alongMin) s_nMinWidth = std::max<LONG>(0, s_nMinWidth - acrossMin);
        keep = Measure(m, canvas, vertical, measured);
        if (keepWrap) m->SetFlag(SUBS_NOWRAPPREF, noWrap);
      }
      if (!keep) {
        if (content) ++r;
        continue;
      }
      SSymRect placed = proposed;
      if (vertical) {
        placed.x1 = measured.x1;
        placed.x2 = measured.x2;
        // Along the layout an edge measured 15 units off keeps its proposed place and one 25 off
        // takes the measured one; across, the measured edges are taken as they are.
        if (std::abs(measured.y1 - proposed.y1) > kEdgeTolerance) placed.y1 = measured.y1;
        if (std::abs(measured.y2 - proposed.y2) > kEdgeTolerance) placed.y2 = measured.y2;
      } else {
        placed.y1 = measured.y1;
        placed.y2 = measured.y2;
        if (std::abs(measured.x1 - proposed.x1) > kEdgeTolerance) placed.x1 = measured.x1;
        if (std::abs(measured.x2 - proposed.x2) > kEdgeTolerance) placed.x2 = measured.x2;
      }
      const LONG kind = m->GetKind();
      // Only content is parted by separators: an absent compartment neither
      // takes the pending separator's space nor leaves one of its own (it
      // would reserve room for a line that is never drawn).
      if (pending && content) {
        const LONG s = ((kind - 1) / 2 + 1) * M;
        if (vertical) placed.OffsetRect(0, -s);
        else placed.OffsetRect(s, 0);
        L += s;
      }
      m->SetClipRect(placed);
      if (!content) continue;
      pending = r > 0 && kind != 0;
      seenContent = true;
      if (r > 0) L += M;
      const LONG c = vertical ? placed.x2 - placed.x1 : placed.y1 - placed.y2;
      C = std::max(C, c);
      // Beside the host's minimum area a compartment needs its own width plus that of the area:
      // 300 with a W of 100 makes C at least 400.
      if (vertical && L < H) C = std::max<LONG>(C, c + W);
      L += vertical ? placed.y1 - placed.y2 : placed.x2 - placed.x1;
      LONG gap = M;
      // The first compartment with a nonzero kind that ends short of the host's minimum pushes the
      // following ones past it. With L at 200 and a minimum of 350 the gap becomes 150, provided M
      // is smaller. L then equals the minimum, so this happens at most once in a pass.
      if (kind != 0 && alongMin > 0 && r > 0 && L < alongMin) {
        if (alongMin - L > M) gap = alongMin - L;
        L = alongMin;
      }
      // The next member is moved to follow this one and keeps its size; its turn in the loop reads
      // this rectangle back as the proposed one.
      if (i + 1 < members.GetCount() && !members[i + 1]->IsHidden()) {
        SSymSubsFonts* next = members[i + 1];
        SSymRect nr = next->GetClipRect(0, 0);
        nr.Normalize();
        if (vertical) {
          const LONG h = nr.y1 - nr.y2;
          nr.y1 = placed.y2 - gap;
          nr.y2 = nr.y1 - h;
        } else {
          const LONG w = nr.x2 - nr.x1;
          nr.x1 = placed.x2 + gap;
          nr.x2 = nr.x1 + w;
        }
        next->SetClipRect(nr);
      }
    }
    if (pass == 0) passZeroC = C;
  }
  s_nMinWidth = 0;
  // L already began with the leading margin, so only the closing one is added.
  const LONG along = std::max(L, alongMin) + M;
  if (vertical) ResizeAbout(R, C, along);
  else ResizeAbout(R, along, C);
  return R;
}

void SSymSubGroup::DrawSeparator(SSymCanvas& canvas, LONG along, const SSymRect& frame, const SSymRect& group,
                                 const SSymRect& owner, const int adjoin[4]) {
  const bool vertical = IsVertical() != 0;
  // No line at or beyond the frame's far edge.
  if (vertical ? along <= frame.y2 : along >= frame.x2) return;
  SSymPoint a, b;
  bool outerA, outerB;
  if (vertical) {
    // An outer end reaches M past the frame but not past the owner; an end on an adjoining side
    // goes to the group's edge instead, where the neighbour begins.
    outerA = !adjoin[0];
    outerB = !adjoin[1];
    a = SSymPoint(outerA ? std::max(frame.x1 - M, owner.x1) : group.x1 - M, along);
    b = SSymPoint(outerB ? std::min(frame.x2 + M, owner.x2) : group.x2, along);
  } else {
    outerA = !adjoin[2];
    outerB = !adjoin[3];
    a = SSymPoint(along, outerA ? std::min(frame.y1 + M, owner.y1) : group.y1 + M);
    b = SSymPoint(along, outerB ? std::max(frame.y2 - M, owner.y2) : group.y2);
  }
  // A linkable owner's outline is not a rectangle: its ends are pulled in
  // to where the outline crosses the line.
  SComWrap<ISSymLinkable> linkable(m_pOwner);
  if (!linkable.IsNull()) {
    const SSymPoint centre((a.x + b.x) / 2, (a.y + b.y) / 2);
    // Tries from the end outwards in steps of M and takes the first crossing with the outline. It
    // starts a segment farther out because one that lies wholly inside would cross nothing. Both
    // ends share one coordinate with the centre, so the search moves along the line only. Without
    // a crossing the end stays put.
    auto pull = [&](SSymPoint& end) {
      const LONG dx = end.x == centre.x ? 0 : (end.x < centre.x ? -1 : 1);
      const LONG dy = end.y == centre.y ? 0 : (end.y < centre.y ? -1 : 1);
      for (LONG d = 0; d < kPullReach; d += M) {
        const SSymPoint from(end.x + dx * d, end.y + dy * d);
        SSymPoint at = from;
        if (linkable->GetIntersection(SSymSegment(from.x, from.y, centre.x, centre.y), &at)) {
          end = at;
          return;
        }
      }
    };
    if (outerA) pull(a);
    if (outerB) pull(b);
  }
  // One end outside the owner drops the whole line; it is not shortened.
  if (!owner.PtInRect(a) || !owner.PtInRect(b)) return;
  canvas.Line(a, b);
}

void SSymSubGroup::DrawSubSymbol(SSymCanvas& canvas) {
  if (!m_pOwner || GetCount(0) == 0) return;
  SComWrap<ISSymSubSym> host(m_pOwner);
  if (host.IsNull()) return;
  SSymRect group = GetClipRect(0, 0);
  group.Normalize();
  SSymRect owner = m_pOwner->GetClipRect(0, 0);
  owner.Normalize();

  STable<SSymSubsFonts*> members;
  LayoutMembers(members);
  int adjoin[4] = {0, 0, 0, 0};  // left, right, top, bottom
  if (SSymSubsFonts* self = NestedOwner()) {
    // Sides that adjoin neighbouring compartments of the enclosing layouts.
    STable<SSymSubsFonts*> top;
    const int n = host->GetSubSymCount(0);
    for (int i = 0; i < n; ++i)
      if (SSymSubsFonts* m = host->GetSubSymbol(i, 0)) top.Add(m);
    // A temporary group over the host's top-level members, made only to have LocateNested search
    // them for this layout.
    SSymSubGroup outer(m_pOwner);
    for (SSymSubsFonts* m : top) outer.m_members.Add(m);
    outer.LocateNested(self, &adjoin[0], &adjoin[1], &adjoin[2], &adjoin[3]);
    // Without this the destructor of outer would Delete and Release the host's members.
    outer.m_members.RemoveAll();  // the members are only borrowed
  }
  SSymRect frame = group;
  if (!adjoin[0]) frame.x1 += M;
  if (!adjoin[1]) frame.x2 -= M;
  if (!adjoin[2]) frame.y1 -= M;
  if (!adjoin[3]) frame.y2 += M;
  // A nested layout skips the margins, since the outermost walk has already taken them off the
  // frame it was placed in.
  if (!NestedOwner()) {
    LONG l = 0, r = 0, t = 0, b = 0;
    if (host->GetSubSymMargins(&l, &r, &t, &b)) {
      frame.x1 += l;
      frame.x2 -= r;
      frame.y1 -= t;
      frame.y2 += b;
    }
  }
  const bool vertical = IsVertical() != 0;
  int contentCount = 0;
  for (SSymSubsFonts* m : members) {
    if (m->IsHidden()) continue;
    m->InitializeSubSym();
    if (IsContent(m)) ++contentCount;
  }

  // Where the block of compartments starts.
  if (m_bCenterBlock && contentCount >= 2) {
    // An owner 400 high with a need of 300 starts the block 50 lower. The call also moves the
    // members' clip rectangles, which does no lasting harm because the loop below places each
    // visible member again.
    const SSymRect need = ComputeGroupRect(canvas, 1, 0);
    if (owner.Height() > need.Height()) frame.y1 -= (owner.Height() - need.Height()) / 2;
  } else if (!vertical) {
    const LONG align = GetTextStyle() & 0xF;
    // The computed width includes a margin at each end, which the frame has already lost, hence
    // the 2 * M. With a frame of 500 and a block of 300, alignment 2 shifts the start by 100 and 4
    // by 200.
    if (align == 2 || align == 4) {
      const LONG block = ComputeGroupRect(canvas, 1, 0).Width() - 2 * M;
      const LONG free = frame.Width() - block;
      if (free > 0) frame.x1 += align == 2 ? free / 2 : free;
    }
  }

  LONG position = vertical ? frame.y1 : frame.x1;
  int r = contentCount;
  bool seenContent = false;
  int lines = 0;  // separator lines owed to the previous content compartment
  for (SSymSubsFonts* m : members) {
    if (m->IsHidden()) continue;
    const bool content = IsContent(m);
    if (content) --r;
    m->SetFlag(SUBS_TITLE, !seenContent && content && r == 0 && !(m->GetFlags() & SUBS_NEVERTITLE));
    if (!content) {
      // An absent compartment keeps a point at the running position.
      SSymRect p = vertical ? SSymRect(frame.x1, position, frame.x1, position)
                            : SSymRect(position, frame.y1, position, frame.y1);
      m->SetClipRect(p);
      continue;
    }
    if (seenContent) {
      // The previous compartment's separator lines, then the gap.
      for (int k = 0; k < lines; ++k) {
        position += vertical ? -M : M;
        DrawSeparator(canvas, position, frame, group, owner, adjoin);
      }
      position += vertical ? -M : M;
    }
    // Has no extent along the layout yet; the measurement supplies it.
    SSymRect proposed = vertical ? SSymRect(frame.x1, position, frame.x2, position)
                                 : SSymRect(position, frame.y1, position, frame.y2);
    m->SetClipRect(proposed);
    SSymRect measured;
    bool keep;
    {
      MinWidthScope minScope;
      s_nMinWidth = vertical ? frame.Width() : 0;
      m->SetFlag(SUBS_DRAWING, true);
      keep = Measure(m, canvas, vertical, measured);
      // Must be cleared before Draw: a nested layout that still carries SUBS_DRAWING returns at
      // once and paints nothing.
      m->SetFlag(SUBS_DRAWING, false);
    }
    s_nMinWidth = 0;
    if (!keep) {
      if (content) ++r;
      continue;
    }
    // A compartment is as wide (or, side by side, as high) as it measured,
    // where it measured: hit bands and handles cover its content, not the
    // whole frame.
    SSymRect placed = proposed;
    if (vertical) {
      placed.x1 = measured.x1;
      placed.x2 = measured.x2;
      // Only the measured height is used, counted from the running position, so the compartments
      // follow on even if the measurement came back at another height.
      placed.y2 = position - (measured.y1 - measured.y2);
    } else {
      placed.y1 = measured.y1;
      placed.y2 = measured.y2;
      placed.x2 = position + (measured.x2 - measured.x1);
    }
    m->SetClipRect(placed);
    m->Draw(canvas);
    SSymRect drawn = m->GetClipRect(0, 0);
    drawn.Normalize();
    // Drawing can change a member's rectangle, so the next one starts from whichever edge lies
    // farther: stacked, with placed.y2 at 100 and drawn.y2 at 90, from 90.
    position = vertical ? std::min(drawn.y2, placed.y2) : std::max(drawn.x2, placed.x2);
    seenContent = true;
    const LONG kind = m->GetKind();
    // Kinds 1 and 2 give one line, 3 and 4 two, and 0 none. The lines are drawn only when another
    // content member arrives, so none follows the last.
    lines = kind > 0 ? static_cast<int>((kind + 1) / 2) : 0;
  }
}

// ---- in-place editing ----------------------------------------------------------------------------
HRESULT SSymSubGroup::EditInPlace(SSymView* view, const SSymPoint& pt, int atPoint) {
  if (!view) return E_POINTER;
  STable<SSymSubsFonts*> list;
  GetSubSymList(list, 1);
  STable<LONG> ids;
  int namePos = -1, single = -1;
  bool editable = false, cancelled = false;
  for (int i = 0; i < list.GetCount(); ++i) {
    SSymSubsFonts* m = list[i];
    LONG id = 0;
    ISRepObject* object = nullptr;
    if (!IsAttrText(m->GetSymbolType()) || !AttrOf(m, object, id)) continue;
    // Added before the read-only test, so the editor also receives the ids of texts that cannot be
    // changed.
    ids.Add(id);
    if (id == SymAttr::Name || id == SymAttr::DispName) namePos = i;
    if (IsReadOnly(object, id)) continue;
    editable = true;
    if (namePos >= 0 || id == kStereotype) continue;
    // Keeps the position of the one writable text besides name and stereotype. A second one clears
    // it, and cancelled stops a third from being taken for the only one.
    if (single < 0 && !cancelled) single = i;
    else if (single >= 0 && single != i) {
      single = -1;
      cancelled = true;
    }
  }
  if (!editable) return 1;

  // The compartment under the point.
  int hit = -1;
  // Lives until the function returns, because the canvas is used again for the custom shape below.
  SSymLockViewCanvas lock(view);
  if (SSymCanvas* canvas = lock.GetCanvas()) {
    for (int i = 0; i < list.GetCount(); ++i) {
      SSymSubsFonts* m = list[i];
      if (m->IsEmpty()) continue;
      if (!m->IsPtInSym(*canvas, pt, nullptr, nullptr)) continue;
      // A member under the point that may not be edited ends the search, while a read-only
      // attribute text is passed over and the members after it are still tried.
      if (!(m->GetFlags() & SUBS_EDITABLE)) break;
      const int type = m->GetSymbolType();
      if (IsAttrText(type)) {
        LONG id = 0;
        ISRepObject* object = nullptr;
        if (AttrOf(m, object, id) && !IsReadOnly(object, id)) hit = i;
        if (hit >= 0) break;
        continue;
      }
      if (type == 5 || type == 6) {
        hit = i;
        break;
      }
    }
  }
  if (atPoint && hit < 0) return 1;
  int start;
  // With atPoint only the member under the point will do. Otherwise the name comes first, then the
  // only other writable text, then the member under the point, and last the first in the list.
  if (atPoint) start = hit;
  else if (namePos >= 0) start = namePos;
  else if (single >= 0) start = single;
  else if (hit >= 0) start = hit;
  else start = 0;

  SSymRect rect = GetClipRect(1, 1);
  SComWrap<ISSymCustomShape> custom(m_pOwner);
  if (!custom.IsNull() && lock.GetCanvas()) {
    SSymRect adjusted;
    if (custom->GetAdjustRect(*lock.GetCanvas(), rect, adjusted)) {
      adjusted.Normalize();
      const SSymPoint c = rect.GetCenter();
      rect = adjusted;
      // Takes the shape's adjusted size but keeps the centre of the original rectangle.
      rect.SetCenter(c);
    }
  }
  // The editor runs the whole editing before it returns.
  std::unique_ptr<ISSymInPlaceEditor> editor(SSymCreateInPlaceEditor());
  if (!editor) return E_FAIL;
  editor->InitGroup(view, rect, list, start, ids);
  return editor->ExecuteGroup() < 0 ? E_FAIL : S_OK;
}

// ---- nested layout -------------------------------------------------------------------------------
SSymSubLayout::SSymSubLayout(ISSymbol* owner, int vertical) : SSymSubGroup(owner), m_bVertical(vertical ? 1 : 0) {}

void SSymSubLayout::SetClipRect(const SSymRect& rect) {
  m_layoutRect = rect;
  SSymSubs::SetClipRect(rect);
  STable<SSymSubsFonts*> list;
  GetSubSymList(list, 0);
  // Each direct member gets the whole rectangle, which overwrites the places of an earlier layout;
  // the next measurement or drawing divides it up again.
  for (SSymSubsFonts* m : list) m->SetClipRect(rect);
}

HRESULT SSymSubLayout::Draw(SSymCanvas& canvas) {
  // The drawing flag also stops re-entry: a second Draw on this layout while the first is running
  // returns 1 without painting.
  if (m_flags & (SUBS_HIDDEN | SUBS_DRAWING)) return 1;
  m_flags |= SUBS_DRAWING;
  const HRESULT hr = DrawOrAdjust(canvas, 0);
  m_flags &= ~SUBS_DRAWING;
  return hr;
}

HRESULT SSymSubLayout::DrawOrAdjust(SSymCanvas& canvas, int adjust) {
  SSymRect r;
  if (adjust) {
    // Measuring only: nothing is painted, and the computed size becomes the layout's rectangle
    // below.
    r = ComputeGroupRect(canvas, 0, 0);
  } else {
    DrawSubSymbol(canvas);
    STable<SSymSubsFonts*> list;
    GetSubSymList(list, 0);
    bool any = false;
    for (SSymSubsFonts* m : list) {
      // Absent compartments hold only a point, which must not stretch the union of the drawn ones.
      if (!IsContent(m)) continue;
      SSymRect c = m->GetClipRect(0, 0);
      c.Normalize();
      if (!any) r = c;
      else r |= c;
      any = true;
    }
    // With no content the previous rectangle stays.
    if (!any) return S_OK;
  }
  r.Normalize();
  if (r.x1 <= r.x2 && r.y2 <= r.y1) {
    // Assigned directly because SetClipRect would give this rectangle to each member and undo the
    // places just computed.
    m_layoutRect = r;
    m_rect = r;
  }
  return S_OK;
}
