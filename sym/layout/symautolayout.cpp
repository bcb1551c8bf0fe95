#include "sym/layout/symautolayout.h"

#include <memory>
#include <vector>

#include "kvcore/sregistry.h"
#include "kvlib/sprofilerhelper.h"
#include "kvlib/suserregistry.h"
#include "kvrep/srepsession.h"
#include "kvrep/sreptypelib.h"
#include "sym/layout/symedgerouter.h"
#include "sym/layout/symlayoutengine.h"
#include "sym/layout/symlayoutlabels.h"
#include "sym/layout/symlayoutmove.h"
#include "sym/layout/symlayoutrun.h"
#include "sym/symbol/symactionrects.h"
#include "sym/symbol/symintfdisppref.h"
#include "sym/symbol/symintflink.h"
#include "win/wininput.h"
#include "win/winuser.h"

KV_IMPLEMENT_CLASSINFO(SSymAutoLayout, SObject);
KV_IMPLEMENT_CLASSINFO(SSymAutoLayoutEx, SSymAutoLayout);

bool SSymAutoLayoutSession::m_bInSession = false;
int SSymAutoLayoutIdDistributor::m_nCurId = 1;

namespace {
using Style = SSymAutoLayoutStyle::Style;
using Placement = SSymAutoLayoutPlacement::Placement;


// Appends every symbol of the diagram's symbol collection, in order.
void AddDiagramSymbols(ISSymDiagram* diagram, SComTable<ISSymbol>& out) {
  SymForEachDiagramSymbol(diagram, [&out](ISSymbol* s) { out.Add(s); });
}

std::vector<SComWrap<ISSymbol>> DiagramSymbols(ISSymDiagram* diagram) {
  std::vector<SComWrap<ISSymbol>> out;
  SymForEachDiagramSymbol(diagram, [&out](ISSymbol* s) { out.emplace_back(s); });
  return out;
}

void CopyTable(const SComTable<ISSymbol>& from, SComTable<ISSymbol>& out) {
  for (int i = 0; i < from.GetCount(); ++i)
    if (ISSymbol* s = from.GetAt(i)) out.Add(s);
}

// A run's symbols in the diagram's drawing order, those the diagram does not
// hold at its top after them as they came: every step of a run (the graph's
// nodes and links, the engine's arrays, the labels cleared one after the
// other) then takes them in the model's order, whatever order the caller
// kept them in (a selection, a set sorted by address).
void PutInDiagramOrder(const SymLayoutPlaces& places, SComTable<ISSymbol>& table) {
  std::vector<ISSymbol*> items;
  for (int i = 0; i < table.GetCount(); ++i) items.push_back(table.GetAt(i));
  SymLayoutPlaces::Sort(items, [&places](ISSymbol* s) { return places.Of(s); });
  SComTable<ISSymbol> sorted(table.GetCount() > 0 ? table.GetCount() : 1, 50);
  for (ISSymbol* s : items) sorted.Add(s);
  table = sorted;
}

// The registry values of the user's defaults.
const SString kStyleValue(u"Style");
const SString kPlacementValue(u"Placement");
const SString kSynonymsAllValue(u"SynonymsAll");
const SString kSynonymsPartialValue(u"SynonymsPartial");

// Reads a number of the layout's key (the user's, else the machine-wide
// copy); false when there is none.
bool ReadNumber(const SSymAutoLayout& layout, const SString& name, long& value) {
  SUserRegistry key(layout.GetRegistryKey());
  return key.GetProfile(name, &value, 0) == ERROR_SUCCESS;
}
}  // namespace

// ---- parameters ---------------------------------------------------------------------------------

void SSymAutoLayoutParam::LoadDefaultOptions() {
  if (m_diagram.IsNull()) return;
  // The layout object serves only to read its kind's defaults.
  std::unique_ptr<SSymAutoLayout> layout(m_diagram->CreateAutoLayoutMgr(nullptr));
  if (!layout) return;
  const SSymAutoLayoutOptionTable& table = layout->GetOptionTable();
  const Style style = layout->GetDefaultStyle(true);
  m_options.m_nStyle = style;
  m_options.m_nPlacement = layout->GetDefaultPlacement(style, true);
  m_options.m_bWholeDiagram = 0;
  // The user's choice for each scope, else the table's rule.
  auto allowed = [&layout, &table, style](BYTE whole) -> BYTE {
    const SSymAllowSynonymsKey key{style, whole};
    bool allow = false;
    if (layout->GetDefaultAllowSynonymsFromRegistry(key, allow)) return allow ? 1 : 0;
    return table.IsAllowSynonymsByDefault(key) ? 1 : 0;
  };
  m_options.m_bSynonymsPartial = allowed(0);
  m_options.m_bSynonymsAll = allowed(1);
}

bool SSymAutoLayoutParam::GetCreateSynonyms() const {
  return (m_options.m_bWholeDiagram ? m_options.m_bSynonymsAll : m_options.m_bSynonymsPartial) != 0;
}

void SSymAutoLayoutParam::SetCreateSynonyms(bool create) {
  (m_options.m_bWholeDiagram ? m_options.m_bSynonymsAll : m_options.m_bSynonymsPartial) = create ? 1 : 0;
}

// ---- the layout object ---------------------------------------------------------------------------

SSymAutoLayout::SSymAutoLayout(SSymAutoLayoutParam& param)
    : m_diagram(param.GetDiagram()), m_options(param.m_options), m_bReady(true) {
  if (param.m_pScope)
    CopyTable(*param.m_pScope, m_scope);
  else
    AddDiagramSymbols(m_diagram.Get(), m_scope);
  CopyTable(param.m_pSubset ? *param.m_pSubset : m_scope, m_subset);
  const SymLayoutPlaces places(m_diagram.Get());
  PutInDiagramOrder(places, m_scope);
  PutInDiagramOrder(places, m_subset);
}

SSymAutoLayout::SSymAutoLayout(ISSymDiagram* diagram) : m_diagram(diagram) {}

const SSymAutoLayoutOptionTable& SSymAutoLayout::GetOptionTable() const {
  return SSymAutoLayoutOptionMgr::GetBasicTable();
}

SString SSymAutoLayout::GetRegistrySubKey() const { return SString(u"Basic\\"); }

SString SSymAutoLayout::GetRegistryKey() const {
  SString key = SSymAutoLayoutOptionMgr::GetOptionsKey();
  CLSID clsid{};
  if (!m_diagram.IsNull() && SUCCEEDED(m_diagram->GetCLSID(&clsid))) {
    const SString name = SRepGetPublicName(clsid);
    if (!name.IsEmpty()) key += name + SString(u"\\");
  }
  return key + GetRegistrySubKey();
}

// ---- the user's defaults ------------------------------------------------------------------------

bool SSymAutoLayout::GetDefaultStyleFromRegistry(Style& style) const {
  long value = 0;
  if (!ReadNumber(*this, kStyleValue, value)) return false;
  if (value < SSymAutoLayoutStyle::Hierarchic || value > SSymAutoLayoutStyle::Basic) {
    style = SSymAutoLayoutStyle::Hierarchic;
    return false;
  }
  style = static_cast<Style>(value);
  return true;
}

bool SSymAutoLayout::GetDefaultPlacementFromRegistry(Placement& placement, Placement fallback) const {
  long value = 0;
  if (ReadNumber(*this, kPlacementValue, value) && value >= SSymAutoLayoutPlacement::TopToBottom &&
      value <= SSymAutoLayoutPlacement::Basic) {
    placement = static_cast<Placement>(value);
    return true;
  }
  placement = fallback;
  return false;
}

bool SSymAutoLayout::GetDefaultAllowSynonymsFromRegistry(const SSymAllowSynonymsKey& key, bool& allow) const {
  long value = 0;
  if (!ReadNumber(*this, key.m_bWholeDiagram ? kSynonymsAllValue : kSynonymsPartialValue, value)) return false;
  allow = value == 1;
  return true;
}

LONG SSymAutoLayout::SetOptionsToRegistry(const SSymAutoLayoutParam::SOptions& options) {
  SUserRegistry key(GetRegistryKey());
  const std::pair<const SString*, long> writes[] = {
      {&kStyleValue, options.m_nStyle},
      {&kPlacementValue, options.m_nPlacement},
      {&kSynonymsAllValue, options.m_bSynonymsAll ? 1 : 0},
      {&kSynonymsPartialValue, options.m_bSynonymsPartial ? 1 : 0},
  };
  LONG status = ERROR_SUCCESS;
  for (const auto& [name, value] : writes) {
    status = key.WriteProfile(*name, value);
    if (status != ERROR_SUCCESS) return -status;
  }
  return status;
}

// ---- the option queries -------------------------------------------------------------------------

void SSymAutoLayout::GetAvailableStyles(SList<Style>& out) const {
  out.RemoveAll();
  for (Style s : GetOptionTable().m_styles) out.AddTail(s);
}

Style SSymAutoLayout::GetDefaultStyle(bool fromRegistry) const {
  Style style = SSymAutoLayoutStyle::Basic;
  if (fromRegistry && GetDefaultStyleFromRegistry(style)) return style;
  return GetOptionTable().m_nDefaultStyle;
}

void SSymAutoLayout::GetAvailablePlacements(LONG style, SList<Placement>& out) const {
  out.RemoveAll();
  const SSymAutoLayoutPlacementDefaultList* entry = GetOptionTable().FindPlacements(style);
  if (!entry) {
    out.AddTail(SSymAutoLayoutPlacement::Basic);
    return;
  }
  for (Placement p : entry->m_list) out.AddTail(p);
}

Placement SSymAutoLayout::GetDefaultPlacement(LONG style, bool fromRegistry) const {
  Placement placement = SSymAutoLayoutPlacement::Basic;
  if (fromRegistry && GetDefaultPlacementFromRegistry(placement, SSymAutoLayoutPlacement::Basic)) return placement;
  const SSymAutoLayoutPlacementDefaultList* entry = GetOptionTable().FindPlacements(style);
  return entry ? entry->m_nDefault : SSymAutoLayoutPlacement::Basic;
}

bool SSymAutoLayout::GetAllowSynonymsAvailable(const SSymAllowSynonymsKey& key) const {
  return GetOptionTable().IsAllowSynonymsAvailable(key);
}

bool SSymAutoLayout::GetDefaultAllowSynonyms(const SSymAllowSynonymsKey& key, bool fromRegistry) const {
  bool allow = false;
  if (fromRegistry && GetDefaultAllowSynonymsFromRegistry(key, allow)) return allow;
  return GetOptionTable().IsAllowSynonymsByDefault(key);
}

int SSymAutoLayout::ShouldIgnoreLink(ISSymLink* link) {
  (void)link;
  return 0;
}

// ---- the external engine's run ------------------------------------------------------------------

// The engine is handed the object's own tables, never the caller's.
SSymAutoLayoutEx::SSymAutoLayoutEx(SSymAutoLayoutParam& param) : SSymAutoLayout(param), m_param(param) {
  m_param.m_pSubset = &m_subset;
  m_param.m_pScope = &m_scope;
}

SSymAutoLayoutEx::SSymAutoLayoutEx(ISSymDiagram* diagram) : SSymAutoLayout(diagram), m_param(diagram) {}

const SSymAutoLayoutOptionTable& SSymAutoLayoutEx::GetOptionTable() const {
  return SSymAutoLayoutOptionMgr::GetExternalTable();
}

SString SSymAutoLayoutEx::GetRegistrySubKey() const { return SString(u"External\\"); }

int SSymAutoLayoutEx::Invoke() {
  if (!m_bReady) return 0;
  SProfilerHelper profile("AutoLayoutEx");
  PreLayout();
  const int done = PerformLayout();
  PostLayout();
  return done;
}

int SSymAutoLayoutEx::PerformLayout() {
  // All the engine's changes form one undoable step.
  SComWrap<ISRepObject, &IID_ISRepObject> diagram(m_diagram.Get());
  SRepCreateContext step(diagram.Get(), 1, 1, 0);
  SSymLayoutKeptShapes kept(step, m_diagram.Get());
  // Links still waiting for the routing of earlier edits get it now rather
  // than when this step ends, where it would replace the routes the layout
  // writes and strand the labels placed by them.
  SSymEdgeRouter::Instance().CallEdgeRoutingMethod();
  LeaveRoomForLabels();
  const int done = CallAutoLayoutMethod(m_param);
  // The labels the new routes put on symbols or on each other move aside,
  // in the same step.
  if (done) SymLayoutClearLabels(m_diagram.Get(), m_scope, m_subset);
  kept.Done();
  return done;
}

SSymLayoutKeptShapes::SSymLayoutKeptShapes(SRepCreateContext& step, ISSymDiagram* diagram)
    : m_step(step), m_diagram(diagram) {
  if (m_step.GetContext()) m_step.AddRepAction(std::make_unique<SSymActionShapes>(DiagramSymbols(diagram), true));
}

void SSymLayoutKeptShapes::Done() {
  if (m_step.GetContext())
    m_step.AddRepAction(std::make_unique<SSymActionShapes>(DiagramSymbols(m_diagram.Get()), false));
}

void SSymAutoLayoutEx::LeaveRoomForLabels() {
  const SSymSize label = SymLayoutLabelExtent(m_diagram.Get(), m_scope);
  if (label.cx <= 0 || label.cy <= 0) return;
  using P = SSymAutoLayoutPlacement;
  using S = SSymAutoLayoutStyle;
  const LONG style = m_param.m_options.m_nStyle, placement = m_param.m_options.m_nPlacement;
  const bool across = placement == P::LeftToRight || placement == P::RightToLeft;
  // An arrowhead and a little air on either side of the label.
  constexpr LONG kAround = 900;
  SSymAutoLayoutParam::EngineNumbers& n = m_param.m_engineNumbers;
  auto atLeast = [](LONG& v, LONG fallback, LONG need) { v = std::max(v < 0 ? fallback : v, need); };
  const SSymAutoLayoutParam::EngineNumbers& d = SSymAutoLayoutParam::DefaultEngineNumbers;
  if (style == S::Hierarchic || style == S::Tree || style == S::Orthogonal) {
    // Between two layers a label stands on the links that join them; in
    // the hierarchic style those links cross one another there in bundles,
    // and a label's height more leaves it a strip clear of their crossings.
    const LONG crowd = style == S::Hierarchic ? label.cy : 0;
    atLeast(n[4], d[4], (across ? label.cx : label.cy) + crowd + kAround);
  } else {
    // Between two symbols a label stands on the link that joins them.
    atLeast(n[3], d[3], std::max(label.cx, label.cy) + kAround);
  }
}

namespace {
// The library's own layout of the run the engine was to make, inside the
// engine run's undo step.
int OwnLayout(SSymAutoLayoutParam& param) {
  SSymAutoLayout own(param);
  SSymAutoLayoutSession::Scope session;
  SSymAutoLayoutRun run(own);
  return run.Execute();
}

// The wait cursor for the length of an engine call.
class WaitCursor {
 public:
  WaitCursor() : m_old(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { Restore(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void Restore() {
    if (m_restored) return;
    m_restored = true;
    SetCursor(m_old);
  }

 private:
  HCURSOR m_old;
  bool m_restored = false;
};
}  // namespace

int SSymAutoLayoutEx::CallAutoLayoutMethod(SSymAutoLayoutParam& param) {
  // Called from inside an engine call: the engine is not asked, and
  // nothing moved.
  if (SSymLayoutEngine::IsWorking()) return 0;
  // An engine that could not be asked before is not tried again: the run
  // is the library's own layout.
  if (SSymLayoutEngine::IsLockedOut()) return OwnLayout(param);
  WaitCursor wait;
  SSymLoadedEngine engine("SDoAutoLayout");
  int done = 0;
  bool ownLayout = false;
  if (engine.Forbidden()) {
    // Loading is forbidden in this process: nothing is said, nothing moved.
  } else if (engine.Resolve()) {
    int code = -1;
    const bool returned = engine.Call<SDoAutoLayoutFn>("SSymAutoLayoutEx::CallAutoLayoutMethod",
                                                       [&](SDoAutoLayoutFn layout) { code = layout(param); });
    done = returned && code == 0 ? 1 : 0;
  } else {
    ownLayout = true;
  }
  wait.Restore();
  engine.Release();
  // An engine that cannot be asked is said once; this run, as every later
  // one, is then the library's own layout rather than no layout at all.
  return ownLayout ? OwnLayout(param) : done;
}

// ---- the style classes --------------------------------------------------------------------------

#define KV_SYM_AUTOLAYOUT_STYLE(cls, table, subKey)                                                       \
  KV_IMPLEMENT_CLASSINFO(cls, SSymAutoLayoutEx);                                                          \
  const SSymAutoLayoutOptionTable& cls::GetOptionTable() const { return SSymAutoLayoutOptionMgr::table(); } \
  SString cls::GetRegistrySubKey() const { return SString(subKey); }

KV_SYM_AUTOLAYOUT_STYLE(SSymAutoLayoutGeneral, GetGeneralTable, u"General\\")
KV_SYM_AUTOLAYOUT_STYLE(SSymAutoLayoutProcFlow, GetProcFlowTable, u"ProcessFlow\\")
KV_SYM_AUTOLAYOUT_STYLE(SSymAutoLayoutHorzFlow, GetHorzFlowTable, u"HorizontalFlow\\")
KV_SYM_AUTOLAYOUT_STYLE(SSymAutoLayoutTreeHier, GetTreeHierTable, u"TreeHier\\")
KV_SYM_AUTOLAYOUT_STYLE(SSymAutoLayoutBlock, GetBlockTable, u"Block\\")
KV_SYM_AUTOLAYOUT_STYLE(SSymAutoLayoutComposite, GetCompositeTable, u"Composite\\")
KV_SYM_AUTOLAYOUT_STYLE(SSymAutoLayoutConstrActivity, GetConstrActivityTable, u"ConstrainedActivity\\")
KV_SYM_AUTOLAYOUT_STYLE(SSymAutoLayoutConstrSequence, GetConstrSequenceTable, u"ConstrainedSequence\\")
#undef KV_SYM_AUTOLAYOUT_STYLE

void SSymAutoLayoutTreeHier::PreLayout() {
  ISSymDispPref* prefs = SSymGetDispPrefPtr(m_diagram.Get());
  if (!prefs) return;
  using P = SSymAutoLayoutPlacement;
  LONG& placement = m_param.m_options.m_nPlacement;
  if (!m_param.m_options.m_bAutomatic) {
    if (placement == P::TopToBottom || placement == P::BottomToTop)
      prefs->SetTreeOrientation(1);
    else if (placement == P::LeftToRight || placement == P::RightToLeft)
      prefs->SetTreeOrientation(0);
    return;
  }
  placement = prefs->GetTreeOrientation() ? P::TopToBottom : P::LeftToRight;
  m_options.m_nPlacement = placement;
}

void SSymAutoLayoutComposite::PreLayout() {
  const LONG style = m_param.m_options.m_nStyle;
  if (style != SSymAutoLayoutStyle::Circular && style != SSymAutoLayoutStyle::Tree) return;
  SComTable<ISSymbol> symbols;
  AddDiagramSymbols(m_diagram.Get(), symbols);
  for (int i = 0; i < symbols.GetCount(); ++i) {
    ISSymbol* s = symbols.GetAt(i);
    if (!SComWrap<ISSymLink>(s).IsNull() || SComWrap<ISSymCompSym>(s).IsNull()) continue;
    m_param.GetValueMap(SSymAutoLayoutValueMapKey::CompositeGroup)
        .SetAt(s, SRepVariant::Long(SSymAutoLayoutIdDistributor::CreateID()));
  }
}
