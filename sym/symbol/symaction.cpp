#include "sym/symbol/symaction.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "kvrep/srepobject.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symupdatebatch.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;

// Links attached to a symbol, as repository objects; a link met through a
// face in `seen` is collected already (each is met from both its ends).
void CollectLinks(SRepObjectBag& objects, ISSymbol* symbol, SPtrSet<ISSymLink>& seen) {
  if (!symbol || symbol->IsSubObject()) return;
  SComWrap<ISSymLinkable> l(symbol);
  if (l.IsNull()) return;
  const SUnsortedComBag<ISSymLink>& links = l->GetLinks();
  for (int i = 0; i < links.GetCount(); ++i) {
    if (!seen.Insert(links.GetAt(i))) continue;
    RepObjWrap o(links.GetAt(i));
    if (!o.IsNull()) objects.Add(o.Get());
  }
}

bool SameList(const SSymListPt& a, const SSymListPt& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i)
    if (!(a.GetAt(i) == b.GetAt(i))) return false;
  return true;
}

}  // namespace

// Matches the composite symbol's class, whose single selected symbol
// recomputes its rectangle after a move.
static bool IsCompositeClass(ISSymbol* symbol) {
  RepObjWrap o(symbol);
  CLSID c{};
  return !o.IsNull() && o->GetCLSID(&c) == S_OK && c == CLSID_SSymComposite;
}

bool SSymActionIsGone(IUnknown* target) {
  if (!target) return true;
  SComOut<ISSymbol> s;
  ISRepObject* o = nullptr;
  if (target->QueryInterface(IID_ISSymbol, s.Void()) == S_OK && s) {
    o = SSymGetRepObject(s);
  } else {
    RepObjWrap w(target);
    o = w.Get();
  }
  return o && o->IsDeleted();
}

void SSymActionCollect(SRepObjectBag& objects, ISSymbol* symbol) {
  if (ISRepObject* o = SSymGetRepObject(symbol)) objects.Add(o);
}

SFixedAlloc SSymActionMove::s_alloc(sizeof(SSymActionMove), 0, "SSymActionMove");
SFixedAlloc SSymActionHide::s_alloc(sizeof(SSymActionHide), 0, "SSymActionHide");
SFixedAlloc SSymActionProtect::s_alloc(sizeof(SSymActionProtect), 0, "SSymActionProtect");
SFixedAlloc SSymActionInvLink::s_alloc(sizeof(SSymActionInvLink), 0, "SSymActionInvLink");
SFixedAlloc SSymActionFormat::s_alloc(sizeof(SSymActionFormat), 0, "SSymActionFormat");
SFixedAlloc SSymActionFontStyle::s_alloc(sizeof(SSymActionFontStyle), 0, "SSymActionFontStyle");
SFixedAlloc SSymActionTextStyle::s_alloc(sizeof(SSymActionTextStyle), 0, "SSymActionTextStyle");
SFixedAlloc SSymActionLineStyle::s_alloc(sizeof(SSymActionLineStyle), 0, "SSymActionLineStyle");
SFixedAlloc SSymActionSize::s_alloc(sizeof(SSymActionSize), 0, "SSymActionSize");
SFixedAlloc SSymActionPoly::s_alloc(sizeof(SSymActionPoly), 0, "SSymActionPoly");
SFixedAlloc SSymActionLinks::s_alloc(sizeof(SSymActionLinks), 0, "SSymActionLinks");
SFixedAlloc SSymActionText::s_alloc(sizeof(SSymActionText), 0, "SSymActionText");
SFixedAlloc SSymActionGroup::s_alloc(sizeof(SSymActionGroup), 0, "SSymActionGroup");
SFixedAlloc SSymActionShadow::s_alloc(sizeof(SSymActionShadow), 0, "SSymActionShadow");
SFixedAlloc SSymActionAttach::s_alloc(sizeof(SSymActionAttach), 0, "SSymActionAttach");

// ---- SSymActionBase ---------------------------------------------------------------------------
SSymActionBase::SSymActionBase() { m_type = SSymAction_Set; }

void SSymActionBase::AddSymbol(ISSymbol* symbol) {
  if (!symbol) return;
  m_symbols.Add(symbol);
  if (const std::optional<SRepFacet> f = SymbolFacet()) FacetAdded(symbol, *f);
}

void SSymActionBase::CollectObjects(SRepObjectBag& objects) {
  for (int i = 0; i < m_symbols.GetCount(); ++i) SSymActionCollect(objects, m_symbols.GetOrderAt(i));
}

void SSymActionBase::CollectFacets(SRepFacetSink& facets) {
  const std::optional<SRepFacet> f = SymbolFacet();
  if (!f) return;
  for (int i = 0; i < m_symbols.GetCount(); ++i) facets.Add(m_symbols.GetOrderAt(i), *f);
}

// ---- SSymKeptLinks -----------------------------------------------------------------------------
std::vector<SSymKeptLinks::State> SSymKeptLinks::Of(ISSymbol* symbol) {
  // The links attached to the symbol, then those attached to them in turn
  // (a link that follows takes them along), each once.
  std::vector<State> out;
  SPtrSet<SSymBase> seen;
  seen.Insert(SSymBase::FromInterface(symbol));
  for (std::size_t next = 0;; ++next) {
    ISSymbol* end = next == 0 ? symbol : out.size() >= next ? out[next - 1].link.Get() : nullptr;
    if (!end) break;
    SComWrap<ISSymLinkable> l(end);
    if (l.IsNull()) continue;
    const SUnsortedComBag<ISSymLink>& links = l->GetLinks();
    for (int i = 0; i < links.GetCount(); ++i) {
      SComWrap<ISSymbol> link(links.GetAt(i));
      SSymBase* base = SSymBase::FromInterface(link);
      SComWrap<ISSymPolyline> poly(link);
      if (!base || poly.IsNull() || !seen.Insert(base)) continue;
      out.push_back(StateOf(link, base, poly.Get(), base->KeptArrowsFace()));
    }
  }
  return out;
}

SSymKeptLinks::State SSymKeptLinks::OfLink(ISSymbol* link) {
  SSymBase* base = SSymBase::FromInterface(link);
  SComWrap<ISSymPolyline> poly(link);
  return StateOf(link, base, poly.Get(), base ? base->KeptArrowsFace() : nullptr);
}

SSymKeptLinks::State SSymKeptLinks::StateOf(ISSymbol* link, SSymBase* base, ISSymPolyline* poly,
                                            SSymKeptArrows* face) {
  State s{SComWrap<ISSymbol>(link), poly ? SSymPointsAccess::Get(poly) : SSymListPt(),
          base ? base->m_rect : SSymRect(), nullptr, {}, {}};
  if (face && poly && face->KeepArrows(s.arrows, s.labels)) s.face = face;
  return s;
}

void SSymKeptLinks::Set(std::vector<State> states) {
  m_states.clear();
  m_kept = {};
  m_keptNull = false;
  m_keptFaces = {};
  for (State& s : states) Keep(std::move(s));
}

bool SSymKeptLinks::IsKept(const SSymBase* base) const { return base ? m_kept.Find(base) != nullptr : m_keptNull; }

void SSymKeptLinks::Keep(State state) {
  const SSymBase* base = SSymBase::FromInterface(state.link);
  if (IsKept(base)) return;
  if (base) m_kept.Set(base, m_states.size());
  else m_keptNull = true;
  m_states.push_back(std::move(state));
}

bool SSymKeptLinks::KeepLink(ISSymbol* link) {
  // Asked first: a link is met once from each of its ends, and its points
  // are copied only the first time.
  SSymBase* base = SSymBase::FromInterface(link);
  if (!base) return false;
  if (m_kept.Find(base)) return true;
  SComWrap<ISSymPolyline> poly(link);
  if (poly.IsNull()) return false;
  m_kept.Set(base, m_states.size());
  m_states.push_back(StateOf(link, base, poly.Get(), base->KeptArrowsFace()));
  return true;
}

void SSymKeptLinks::Add(ISSymbol* symbol) {
  if (!symbol) return;
  if (!SComWrap<ISSymLink>(symbol).IsNull()) KeepLink(symbol);
  SComWrap<ISSymLinkable> l(symbol);
  if (l.IsNull()) return;
  const SUnsortedComBag<ISSymLink>& links = l->GetLinks();
  for (int i = 0; i < links.GetCount(); ++i) {
    // A link is met from each of its ends through the same face: the
    // second time it is known without asking for its object. (A kept link
    // is held by its state, so its face stands for it alone.)
    ISSymLink* face = links.GetAt(i);
    if (m_keptFaces.Contains(face)) continue;
    if (KeepLink(SComWrap<ISSymbol>(face).Get())) m_keptFaces.Insert(face);
  }
}

std::vector<SSymKeptLinks::State> SSymKeptLinks::Now() const {
  std::vector<State> now;
  now.reserve(m_states.size());
  for (const State& k : m_states) {
    SSymBase* base = SSymBase::FromInterface(k.link);
    SComWrap<ISSymPolyline> poly(k.link);
    // The face was found when the link was first kept: the same object.
    SSymKeptArrows* face = k.face ? k.face : base ? base->KeptArrowsFace() : nullptr;
    now.push_back(StateOf(k.link.Get(), base, poly.Get(), face));
  }
  return now;
}

void SSymKeptLinks::Give(std::vector<State> now) {
  m_giving.clear();
  for (std::size_t i = 0; i < m_states.size() && i < now.size(); ++i) {
    State& k = m_states[i];
    SSymBase* base = SSymBase::FromInterface(k.link);
    SComWrap<ISSymPolyline> poly(k.link);
    if (!base || poly.IsNull() || SSymActionIsGone(k.link) || k.points.GetCount() == 0) continue;
    // A link that kept its arrowheads and labels takes them back as they
    // were placed; any other is given its points (which places them again).
    if (!k.face || !k.face->GiveKept(k.points, k.rect, k.arrows, k.labels)) {
      SSymPointsAccess::Set(poly.Get(), k.points);
      base->PutRect(k.rect);
      // The rectangle kept went with the arrowheads kept: with others or
      // none (a format record taken back before this one) it is the one
      // the link's points and present arrowheads give.
      if (k.face) base->FitRect();
    }
    k = std::move(now[i]);
  }
}

void SSymKeptLinks::PrepareGives() {
  m_giving.clear();
  m_giving.reserve(m_states.size());
  for (const State& k : m_states)
    if (k.points.GetCount() != 0 && !SSymActionIsGone(k.link)) m_giving.push_back(k.link.Get());
  std::sort(m_giving.begin(), m_giving.end());
}

bool SSymKeptLinks::Gives(ISSymbol* link) const {
  // A face met when prepared; any other is looked up by its object.
  if (std::binary_search(m_giving.begin(), m_giving.end(), link)) return true;
  const SSymBase* base = SSymBase::FromInterface(link);
  const std::size_t* at = base ? m_kept.Find(base) : nullptr;
  return at && m_states[*at].points.GetCount() != 0 && !SSymActionIsGone(link);
}

void SSymKeptLinks::Collect(SRepObjectBag& objects) {
  for (State& k : m_states) SSymActionCollect(objects, k.link);
}

// ---- SSymActionMove ----------------------------------------------------------------------------
namespace {
// The links of the move record running on this thread, while its symbols
// move and before it gives the links back.
thread_local const SSymKeptLinks* t_givingBack = nullptr;

class GivingBack {
 public:
  explicit GivingBack(const SSymKeptLinks* links) : m_saved(t_givingBack) { t_givingBack = links; }
  ~GivingBack() { t_givingBack = m_saved; }
  GivingBack(const GivingBack&) = delete;
  GivingBack& operator=(const GivingBack&) = delete;

 private:
  const SSymKeptLinks* m_saved;
};
}  // namespace

SSymActionMove::SSymActionMove(ISSymSelection* selection) : m_pSelection(selection) { m_type = SSymAction_Move; }

bool SSymActionMove::GivesBackLink(ISSymbol* link) { return t_givingBack && link && t_givingBack->Gives(link); }

HRESULT SSymActionMove::Execute() {
  SSymUpdateBatch batch;  // one redraw and one key per symbol for the whole record
  std::vector<SSymKeptLinks::State> now = m_links.Now();
  if (!m_group.IsNull() && m_group->GetCount() == 0) m_group = nullptr;
  if (!m_group.IsNull()) {
    SComWrap<ISSymbol> g(m_group);
    if (!g.IsNull() && !SSymActionIsGone(g)) {
      HRESULT hr = g->MoveBy(m_offset, 1);
      if (hr != S_OK) return hr;
    }
  } else {
    std::vector<SComWrap<ISSymbol>> links, others, moved;
    for (int i = 0; i < m_symbols.GetCount(); ++i) {
      ISSymbol* s = m_symbols.GetOrderAt(i);
      if (SSymActionIsGone(s)) continue;
      (SComWrap<ISSymLink>(s).IsNull() ? others : links).emplace_back(s);
    }
    bool refits = false;
    if (ISSymSelection* sel = GetSelection()) refits = sel->GetCount() == 1 && IsCompositeClass(sel->GetAt(0));
    {
      // The kept links get their states at the end: while the symbols move,
      // their ends need not follow. A group fitted to its members in
      // between reads its links as they moved, so it lets them follow.
      if (!refits) m_links.PrepareGives();
      GivingBack giving(refits ? nullptr : &m_links);
      for (auto* list : {&links, &others})
        for (auto& s : *list) {
          HRESULT hr = s->MoveBy(m_offset, 1);
          if (hr != S_OK) {
            // Whole or nothing: what moved goes back, the offset stays.
            for (auto it = moved.rbegin(); it != moved.rend(); ++it)
              (*it)->MoveBy(SSymSize(-m_offset.cx, -m_offset.cy), 1);
            return hr;
          }
          moved.push_back(s);
        }
    }
    if (ISSymSelection* sel = GetSelection())
      if (sel->GetCount() == 1 && IsCompositeClass(sel->GetAt(0))) {
        SComWrap<ISSymGroup> g(sel->GetAt(0));
        if (!g.IsNull()) g->RecomputeClipRect(1);
      }
    for (auto& s : links) {
      SComWrap<ISSymPolyline> poly(s);
      SComWrap<ISSymLink> link(s);
      if (poly.IsNull() || link.IsNull()) continue;
      const LONG style = poly->GetLineStyle();
      if (style != 1 && style != 2) continue;
      SComOut<ISSymbol> a0, a1;
      link->GetAttachSym(0, &a0);
      const bool in0 = a0 && Contains(a0);
      bool reroute = !in0;
      if (in0) {
        link->GetAttachSym(1, &a1);
        reroute = !(a1 && Contains(a1));
      }
      if (reroute) {
        SSymPoint pt;
        link->GetAttachPoint(pt, 0);
        link->SetAttachPoint(0, pt, 1);
      }
    }
  }
  m_links.Give(std::move(now));
  m_offset = SSymSize(-m_offset.cx, -m_offset.cy);
  return S_OK;
}

bool SSymActionMove::MakeChange(HRESULT& hr) {
  // (A record that moves a group as a whole is made only by a step.)
  if (!m_group.IsNull()) return false;
  hr = S_OK;
  for (int i = 0; i < m_symbols.GetCount() && SUCCEEDED(hr); ++i) {
    ISSymbol* s = m_symbols.GetOrderAt(i);
    if (!SSymActionIsGone(s)) hr = s->MoveBy(m_offset, 1);
  }
  return true;
}

void SSymActionMove::Overlay(const SRepObject*, const SRepFacet&, SRepVariant& value) const {
  SRep_Rect r = value.GetRECT();
  r.x1 += m_offset.cx;
  r.x2 += m_offset.cx;
  r.y1 += m_offset.cy;
  r.y2 += m_offset.cy;
  value.SetRECT(r);
}

void SSymActionMove::CollectObjects(SRepObjectBag& objects) {
  if (!m_group.IsNull()) {
    RepObjWrap g(m_group);
    if (!g.IsNull()) objects.Add(g.Get());
  }
  // The selection and the moved symbols are mostly the same symbols: each
  // is collected with its links once.
  SPtrSet<ISSymbol> done;
  SPtrSet<ISSymLink> links;
  auto collect = [&objects, &done, &links](ISSymbol* s) {
    if (s && !done.Insert(s)) return;
    SSymActionCollect(objects, s);
    CollectLinks(objects, s, links);
  };
  if (ISSymSelection* sel = GetSelection())
    for (int i = 0; i < sel->GetCount(); ++i) collect(sel->GetAt(i));
  for (int i = 0; i < m_symbols.GetCount(); ++i) collect(m_symbols.GetOrderAt(i));
  m_links.Collect(objects);
}

// ---- set records ---------------------------------------------------------------------------------
HRESULT SSymActionHide::Execute() {
  for (int i = 0; i < m_symbols.GetCount(); ++i) {
    ISSymbol* s = m_symbols.GetOrderAt(i);
    if (!SSymActionIsGone(s)) s->Show(m_bShow);
  }
  m_bShow = !m_bShow;
  return S_OK;
}

SSymActionProtect::SSymActionProtect(const SUnsortedComBag<ISSymbol>& symbols, int protect, ISSymSelection* selection)
    : m_bProtect(protect), m_pSelection(selection) {
  for (int i = 0; i < symbols.GetCount(); ++i) AddSymbol(symbols.GetOrderAt(i));
}

HRESULT SSymActionProtect::Execute() {
  ISSymSelection* sel = ISSymSelection::IsAlive(m_pSelection) ? m_pSelection : nullptr;
  if (!m_bProtect && sel) sel->Clear(1);
  for (int i = 0; i < m_symbols.GetCount(); ++i) {
    ISSymbol* s = m_symbols.GetOrderAt(i);
    if (SSymActionIsGone(s)) continue;
    s->ProtectSymbol(m_bProtect);
    if (!m_bProtect && sel) sel->Add(s, 1);
  }
  if (!m_bProtect) {
    m_bProtect = 1;
  } else {
    if (sel) sel->Clear(1);
    m_bProtect = 0;
  }
  return S_OK;
}

SSymActionInvLink::SSymActionInvLink(const SUnsortedComBag<ISSymbol>& links) {
  for (int i = 0; i < links.GetCount(); ++i) AddSymbol(links.GetOrderAt(i));
}

HRESULT SSymActionInvLink::Execute() {
  for (int i = 0; i < m_symbols.GetCount(); ++i) {
    SComWrap<ISSymLink> link(m_symbols.GetOrderAt(i));
    if (!link.IsNull() && !SSymActionIsGone(link)) link->InverseLink();
  }
  return S_OK;
}

HRESULT SSymActionAdjust::Execute() {
  for (int i = 0; i < m_symbols.GetCount(); ++i) {
    SComWrap<ISSymAdjust> a(m_symbols.GetOrderAt(i));
    if (!a.IsNull() && !SSymActionIsGone(a)) a->SetAdjust(m_bAdjusted, 1);
  }
  m_bAdjusted = !m_bAdjusted;
  return S_OK;
}

// ---- SSymActionFormat -------------------------------------------------------------------------------
SSymActionFormat::SSymActionFormat(ISRepContext* context) {
  m_type = SSymAction_Format;
  m_context.Assign(context);
}

SSymActionFormat::~SSymActionFormat() = default;

void SSymActionFormat::AddSymbol(ISSymbol* symbol, SSymFormatEx format) {
  if (!symbol) return;
  if (const std::size_t* at = m_at.Find(symbol)) {
    m_entries[*at].format = std::move(format);
    return;
  }
  m_entries.push_back(Entry{SComWrap<ISSymbol>(symbol), std::move(format)});
  m_at.Set(m_entries.back().symbol.Get(), m_entries.size() - 1);
}

void SSymActionFormat::Reserve(std::size_t count) {
  m_entries.reserve(count);
  m_at.Reserve(count);
}

const SSymFormatEx* SSymActionFormat::Find(ISSymbol* symbol) const {
  const std::size_t* at = m_at.Find(symbol);
  return at ? &m_entries[*at].format : nullptr;
}

HRESULT SSymActionFormat::ApplyEntry(Entry& e, bool repeat) {
  ISSymbol* s = e.symbol;
  SSymBase* base = SSymBase::FromInterface(s);
  s->Redraw(nullptr);
  SSymFormatEx current;
  s->GetFormat(current);
  current.m_flags = e.format.m_flags;
  const DWORD oldState = base ? base->m_state : 0;
  if (repeat && base) base->m_state &= ~0x3F8u;
  s->SetFormat(e.format);
  if (repeat && base) base->m_state |= (e.format.m_flags >> 15) & 0x3F8u;
  const DWORD flags = e.format.m_flags;
  if (!((flags & 0x80) && e.format.m_textFlag == 1)) {
    const SSymRect now = s->GetClipRect(0, 0);
    const LONG w = now.Width(), h = now.Height();
    if (!RepObjWrap(s).IsNull() && (w != e.format.m_size.cx || h != e.format.m_size.cy) && (flags & 0x800) &&
        SComWrap<ISSymPolyline>(s).IsNull()) {
      SSymRect target = now;
      target.SetSize(e.format.m_size.cx, e.format.m_size.cy);
      HRESULT hr;
      if (base) {
        hr = base->TransformOnto(target, 1);
      } else {
        SSymMatrix m;
        m.SetTransform(now, target);
        hr = s->Transform(m, 1);
      }
      if (hr != S_OK) {
        s->SetFormat(current);
        if (base) base->m_state = oldState;
        return hr;
      }
      current.m_size = SSymSize(w, h);
    }
  }
  // The entry now holds what was overwritten, of the parts it gives: the
  // flag word stays, and so does an empty font list. (A symbol takes the
  // fonts a format holds whatever its flags, and a group gives the font
  // it reads from one member to every member: an entry kept before a
  // group's brush, with no fonts, took the group's font on its undo, and
  // its redo gave that font to a member whose own was another.)
  const DWORD keep = e.format.m_flags;
  const bool fonts = e.format.m_fonts.GetCount() > 0;
  e.format = current;
  e.format.m_flags = keep;
  if (!fonts) e.format.m_fonts = SSymLstFonts();
  s->Redraw(nullptr);
  return S_OK;
}

HRESULT SSymActionFormat::Execute() {
  struct CustomScope {
    explicit CustomScope(bool on) {
      if (on) g_SymApplyCustomSymbol = 1;
    }
    ~CustomScope() { g_SymApplyCustomSymbol = 0; }
  } scope(m_bApplyCustomSymbol != 0);
  // One redraw of the windows for all the entries (a group's members each
  // ask for one).
  SSymUpdateBatch batch;
  const bool repeat = m_bExecuted || (m_context && m_context->IsRecording());
  // Entries may overlap (a group and one of its members, each kept before
  // its own change): a run that takes the changes back goes from the last
  // entry to the first, a run that makes them from the first to the last.
  // The first run takes them back when the record holds values from before
  // changes already made; the runs then alternate.
  if (m_runs == 0) m_firstTakesBack = repeat;
  const bool backwards = m_firstTakesBack == (m_runs % 2 == 0);
  std::vector<Entry*> order;
  order.reserve(m_entries.size());
  for (Entry& e : m_entries) order.push_back(&e);
  if (backwards) std::reverse(order.begin(), order.end());
  std::vector<Entry*> done;
  for (Entry* e : order) {
    if (SSymActionIsGone(e->symbol)) continue;
    HRESULT hr = ApplyEntry(*e, repeat);
    if (hr != S_OK) {
      // Whole or nothing: the entries applied so far are applied again,
      // which puts their symbols back and their entries as they were.
      for (auto it = done.rbegin(); it != done.rend(); ++it) ApplyEntry(**it, repeat);
      return hr;
    }
    done.push_back(e);
  }
  m_bExecuted = 1;
  ++m_runs;
  return S_OK;
}

void SSymActionFormat::CollectFacets(SRepFacetSink& facets) {
  for (Entry& e : m_entries) facets.Add(e.symbol, SRepFacet::Other());
}

void SSymActionFormat::CollectObjects(SRepObjectBag& objects) {
  for (Entry& e : m_entries) SSymActionCollect(objects, e.symbol);
}

// ---- one-value records --------------------------------------------------------------------------------
SSymTextAccess::Value SSymTextAccess::Get(Face* f) {
  SString now;
  f->GetText(now);
  return now;
}
HRESULT SSymTextAccess::Set(Face* f, const Value& v) {
  f->SetText(v, 1);
  return S_OK;
}

SSymPointsAccess::Value SSymPointsAccess::Get(Face* f) {
  SSymListPt now;
  f->GetListPt(now);
  return now;
}
HRESULT SSymPointsAccess::Set(Face* f, const Value& v) {
  f->SetListPt(v, 1, 0);
  return S_OK;
}
bool SSymPointsAccess::Same(const Value& a, const Value& b) { return SameList(a, b); }

SSymRectAccess::Value SSymRectAccess::Get(Face* f) {
  RepObjWrap o(f);
  SRepVariant v;
  if (!o.IsNull() && o->GetAttribute(SymAttr::ClipRect, &v) == S_OK && v.GetType() == SRepVT_RECT)
    return SSymBase::RectOf(v);
  return f->GetClipRect(0, 0);
}
HRESULT SSymRectAccess::Set(Face* f, const Value& v) {
  if (SSymBase* base = SSymBase::FromInterface(f)) return base->TransformOnto(v, 1);
  SSymMatrix m;
  m.SetTransform(Get(f), v);
  return f->Transform(m, 1);
}

SSymActionSize::SSymActionSize(ISSymbol* symbol, const SSymRect& rect)
    : SSymActionValue(symbol, rect, SSymAction_Size, 1332, "SSymActionSize") {}

HRESULT SSymActionSize::Execute() {
  std::vector<LinkState> now = m_links.Now();
  const HRESULT hr = SSymActionValue::Execute();
  if (hr != S_OK) return hr;
  m_links.Give(std::move(now));
  return S_OK;
}

HRESULT SSymActionLinks::Execute() {
  m_links.Give(m_links.Now());
  return S_OK;
}

void SSymActionSize::CollectObjects(SRepObjectBag& objects) {
  SSymActionValue::CollectObjects(objects);
  m_links.Collect(objects);
}

void SSymActionSize::Overlay(const SRepObject*, const SRepFacet&, SRepVariant& value) const {
  value = SSymBase::RectValue(m_value);
}

void SSymActionPoly::KeepPlacement() {
  SComWrap<ISSymbol> link(m_face);
  if (link.IsNull()) return;
  std::vector<SSymKeptLinks::State> state;
  state.push_back(SSymKeptLinks::OfLink(link.Get()));
  // The points the record was made with are the ones the link had.
  state.back().points = m_value;
  m_placement.emplace();
  m_placement->Set(std::move(state));
}

HRESULT SSymActionPoly::Execute() {
  if (!m_placement || m_face.IsNull() || SSymActionIsGone(m_face)) return SSymActionValue::Execute();
  const SSymListPt now = SSymPointsAccess::Get(m_face.Get());
  m_placement->Give(m_placement->Now());
  m_value = now;
  return S_OK;
}

void SSymActionPoly::Overlay(const SRepObject*, const SRepFacet&, SRepVariant& value) const {
  SRep_PtList pts;
  for (int i = 0; i < m_value.GetCount(); ++i) pts.pts.push_back(SRep_Point{m_value.GetAt(i).x, m_value.GetAt(i).y});
  value.SetPLst(pts);
}

void SSymActionText::CollectObjects(SRepObjectBag& objects) {
  SComWrap<ISSymbol> s(m_face);
  if (!s.IsNull() && !s->IsSubObject()) SSymActionCollect(objects, s);
}

// ---- SSymActionShadow -----------------------------------------------------------------------------------------
int SSymActionShadow::Add(ISSymbol* symbol, SHORT style) {
  if (const std::size_t* at = symbol ? m_at.Find(symbol) : nullptr) {
    m_entries[*at].style = style;
    return static_cast<int>(*at);
  }
  m_entries.push_back(Entry{SComWrap<ISSymbol>(symbol), style});
  if (ISSymbol* held = m_entries.back().symbol.Get()) m_at.Set(held, m_entries.size() - 1);
  return static_cast<int>(m_entries.size() - 1);
}

HRESULT SSymActionShadow::Execute() {
  // Each member's new extent leaves its group to the step's end (or to the
  // step's records), and redraws the windows once, after the run.
  SSymUpdateBatch batch;
  SSymGroupFitsHeld fits;
  for (Entry& e : m_entries) {
    SComWrap<ISSymShadow> sh(e.symbol);
    if (sh.IsNull() || SSymActionIsGone(e.symbol)) continue;
    SSymSwapValue<SSymShadowAccess>(sh.Get(), e.style);
  }
  return S_OK;
}

void SSymActionShadow::CollectObjects(SRepObjectBag& objects) {
  for (Entry& e : m_entries) SSymActionCollect(objects, e.symbol);
}

// ---- SSymActionAttach -------------------------------------------------------------------------------------------
SSymActionAttach::SSymActionAttach(ISSymLink* link, int end, ISSymLinkable* a, SSymPoint ptA, ISSymLinkable* b,
                                   SSymPoint ptB)
    : m_link(link), m_end(end), m_a(a), m_ptA(ptA), m_b(b), m_ptB(ptB) {
  m_type = SSymAction_Attach;
}

HRESULT SSymActionAttach::Execute() {
  if (m_link.IsNull() || SSymActionIsGone(m_link)) return S_OK;
  SComWrap<ISSymLinkable> keptB = m_b;
  const SSymPoint keptPtB = m_ptB;
  m_b = m_a;
  m_ptB = m_ptA;
  if (m_b.IsNull()) m_link->DetachEnd(m_end);
  else m_link->AttachSym(m_end, m_b, m_ptB);
  m_a = keptB;
  m_ptA = keptPtB;
  return S_OK;
}

void SSymActionAttach::CollectObjects(SRepObjectBag& objects) {
  SComWrap<ISSymbol> s(m_link);
  SSymActionCollect(objects, s);
}

void SSymActionAttach::CollectFacets(SRepFacetSink& facets) {
  if (!m_link.IsNull()) facets.Add(m_link, SRepFacet::LinkEnd(m_end));
}

void SSymActionAttach::Overlay(const SRepObject*, const SRepFacet&, SRepVariant& value) const {
  value.SetIOBJECT(m_a.IsNull() ? nullptr : RepObjWrap(m_a).Get());
}

// ---- SSymGroupFitsHeld ----------------------------------------------------------------------------------------------
namespace {
thread_local int t_fitsHeld = 0;
}  // namespace

SSymGroupFitsHeld::SSymGroupFitsHeld() { ++t_fitsHeld; }

SSymGroupFitsHeld::~SSymGroupFitsHeld() { --t_fitsHeld; }

bool SSymGroupFitsHeld::IsHeld() { return t_fitsHeld > 0; }

// ---- SSymActionGroup ------------------------------------------------------------------------------------------------
SSymActionGroup::SSymActionGroup(ActionType kind, ISSymDiagram* diagram, ISSymSelection& selection)
    : m_kind(kind), m_made(kind), m_diagram(diagram), m_pSelection(selection.GetView() ? &selection : nullptr) {
  m_type = SSymAction_Group;
}

void SSymActionGroup::CollectObjects(SRepObjectBag& objects) {
  for (Record& r : m_records) {
    RepObjWrap g(r.group);
    if (!g.IsNull()) objects.Add(g.Get());
    for (Member& m : r.members) SSymActionCollect(objects, m.symbol);
  }
}

HRESULT SSymActionGroup::Execute() {
  if (m_diagram.IsNull()) return S_OK;
  SComOut<ISRepClassCol> symbols;
  if (m_diagram->GetSymbols(&symbols) != S_OK || !symbols) return S_OK;
  if (ISSymSelection* sel = ISSymSelection::IsAlive(m_pSelection) ? m_pSelection : nullptr) sel->Clear(1);
  m_made = m_kind;
  if (m_kind == Group) {
    RunGroup(symbols);
    m_kind = Ungroup;
  } else {
    RunUngroup(symbols);
    m_kind = Group;
  }
  return S_OK;
}

void SSymActionGroup::RunGroup(ISRepClassCol* symbols) {
  ISSymSelection* sel = ISSymSelection::IsAlive(m_pSelection) ? m_pSelection : nullptr;
  for (int ri = 0; ri < m_records.GetCount(); ++ri) {
    Record& r = m_records.GetAt(ri);
    RepObjWrap g(r.group);
    SComOut<ISRepClassCol> members;
    if (g.IsNull() || SSymActionIsGone(g) || g->GetCollection(SymAttr::Symbols, &members) != S_OK || !members)
      continue;
    if (r.pos < 0) r.pos = symbols->GetCount();
    if (symbols->GetPos(g) < 0) symbols->Insert(g, r.pos < symbols->GetCount() ? r.pos : -1);
    std::optional<SSymGroupFitsHeld> batch(std::in_place);
    for (Member& m : r.members) {
      RepObjWrap mo(m.symbol);
      if (mo.IsNull() || mo->IsDeleted()) continue;
      const LONG at = symbols->GetPos(mo);
      if (m.pos < 0) m.pos = at;
      if (at >= 0) {
        m_diagram->Remove(m.symbol);
        if (at < r.pos) --r.pos;
      }
      if (members->GetPos(mo) < 0) members->Insert(mo, -1);
    }
    batch.reset();
    r.group->RecomputeClipRect(0);
    const std::size_t at = static_cast<std::size_t>(ri);
    if (at < m_groupRects.size() && m_groupRects[at])
      if (SSymBase* base = SSymBase::FromInterface(SComWrap<ISSymbol>(r.group).Get())) base->PutRect(*m_groupRects[at]);
    if (sel) sel->Add(SComWrap<ISSymbol>(r.group), 1);
  }
}

void SSymActionGroup::RunUngroup(ISRepClassCol* symbols) {
  ISSymSelection* sel = ISSymSelection::IsAlive(m_pSelection) ? m_pSelection : nullptr;
  for (int ri = m_records.GetCount() - 1; ri >= 0; --ri) {
    Record& r = m_records.GetAt(ri);
    RepObjWrap g(r.group);
    SComOut<ISRepClassCol> members;
    if (g.IsNull() || SSymActionIsGone(g) || g->GetCollection(SymAttr::Symbols, &members) != S_OK || !members)
      continue;
    if (r.pos < 0) r.pos = symbols->GetPos(g);
    if (SSymBase* base = SSymBase::FromInterface(SComWrap<ISSymbol>(r.group).Get())) {
      m_groupRects.resize(static_cast<std::size_t>(m_records.GetCount()));
      m_groupRects[static_cast<std::size_t>(ri)] = base->m_rect;
    }
    LONG running = symbols->GetCount();
    std::optional<SSymGroupFitsHeld> batch(std::in_place);
    for (int mi = r.members.GetCount() - 1; mi >= 0; --mi) {
      Member& m = r.members.GetAt(mi);
      RepObjWrap mo(m.symbol);
      if (mo.IsNull() || mo->IsDeleted()) continue;
      const LONG at = members->GetPos(mo);
      if (at >= 0) members->Remove(at);
      LONG pos = m.pos;
      if (pos < 0) {
        if (!SComWrap<ISSymLink>(m.symbol).IsNull()) {
          pos = 0;
          ++running;
        } else {
          pos = running++;
        }
      }
      if (pos > symbols->GetCount()) pos = symbols->GetCount();
      if (symbols->GetPos(mo) < 0) symbols->Insert(mo, pos);
      if (pos <= r.pos) ++r.pos;
      if (sel) sel->Add(m.symbol, 1);
    }
    batch.reset();
    const LONG gat = symbols->GetPos(g);
    if (gat >= 0) symbols->Remove(gat);
  }
}
