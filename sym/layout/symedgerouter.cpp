#include "sym/layout/symedgerouter.h"

#include <algorithm>
#include <vector>

#include <set>

#include "kvlib/suserregistry.h"
#include "kvrep/srepsession.h"
#include "sym/symbol/symintfdisppref.h"
#include "sym/layout/symlayoutengine.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;

// The repository collections under which a model object keeps its
// diagrams and sub-folders.
constexpr LONG kFolderMembers[] = {0x2000024, 0x200002e};
// Folders nest shallowly; the bound keeps a corrupt cyclic tree finite.
constexpr int kMaxFolderDepth = 64;
}  // namespace

SSymEdgeRouter& SSymEdgeRouter::Instance() {
  static SSymEdgeRouter router;
  return router;
}

const char16_t* SSymEdgeRouter::EngineName() { return SSymLayoutEngine::FileName(); }

bool SSymEdgeRouter::IsEngineLocked() const { return SSymLayoutEngine::IsLocked(); }

const SString& SSymEdgeRouter::GetEngineMessage() const { return SSymLayoutEngine::GetMessage(); }

void SSymEdgeRouter::AddSymbol(const SComWrap<ISSymbol>& symbol) {
  if (!symbol.IsNull()) m_symbols.Add(symbol.Get());
}

void SSymEdgeRouter::AddDiagram(const SComWrap<ISSymDiagram>& diagram) {
  if (diagram.IsNull()) return;
  SComOut<ISRepClassCol> col;
  if (FAILED(diagram->GetSymbols(&col)) || !col) return;
  for (LONG i = 0, n = col->GetCount(); i < n; ++i) {
    SComOut<ISRepObject> item;
    if (FAILED(col->Item(i, &item)) || !item) continue;
    AddSymbol(SComWrap<ISSymbol>(item.Get()));
  }
}

bool SSymEdgeRouter::Contains(ISSymbol* symbol) const { return m_symbols.Contains(symbol); }

void SSymEdgeRouter::Clear() {
  m_symbols.RemoveAll();
  for (auto& [link, table] : m_crossings) link->Release();
  m_crossings.clear();
  ClearBridgesIndex();
}

void SSymEdgeRouter::ResetEngine(const SString& fileName) { SSymLayoutEngine::Reset(fileName); }

namespace {
// The diagram a symbol lies in, or empty.
SComWrap<ISSymDiagram> DiagramOf(ISSymbol* symbol) {
  SComOut<ISSymDiagram> diagram;
  if (!symbol || FAILED(symbol->GetDiagram(&diagram)) || !diagram) return SComWrap<ISSymDiagram>();
  return SComWrap<ISSymDiagram>(diagram.Get());
}

bool RoutesLinks(ISSymDiagram* diagram) {
  const ISSymDispPref* pref = SSymGetDispPrefPtr(diagram);
  return pref && pref->ActivatesLinkRouting();
}

bool ShowsCrossings(ISSymDiagram* diagram) {
  const ISSymDispPref* pref = SSymGetDispPrefPtr(diagram);
  return pref && pref->ShowsLinkIntersections();
}
}  // namespace

void SSymEdgeRouter::KeepOnly(bool (*wanted)(ISSymDiagram*)) {
  std::vector<ISSymbol*> unwanted;
  for (ISSymbol* symbol : m_symbols) {
    const SComWrap<ISSymDiagram> diagram = DiagramOf(symbol);
    if (diagram.IsNull() || !wanted(diagram.Get())) unwanted.push_back(symbol);
  }
  for (ISSymbol* symbol : unwanted) m_symbols.Remove(symbol);
}

std::vector<SComWrap<ISSymDiagram>> SSymEdgeRouter::Diagrams() const {
  std::vector<SComWrap<ISSymDiagram>> diagrams;
  for (ISSymbol* symbol : m_symbols) {
    SComWrap<ISSymDiagram> diagram = DiagramOf(symbol);
    if (diagram.IsNull()) continue;
    if (std::none_of(diagrams.begin(), diagrams.end(), [&](const auto& d) { return d.Get() == diagram.Get(); }))
      diagrams.push_back(diagram);
  }
  return diagrams;
}

void SSymEdgeRouter::SetAt(ISSymbol* link, const SSymCrossings& crossings) {
  if (!link) return;
  auto it = m_crossings.find(link);
  if (it == m_crossings.end()) {
    link->AddRef();
    m_crossings.emplace(link, crossings);
  } else {
    it->second = crossings;
  }
}

SSymEdgeRouter::CrossingMap SSymEdgeRouter::ComputeIntersections(SComBag<ISSymbol>& links) {
  ClearBridgesIndex();
  if (SSymLayoutEngine::IsLocked()) return m_crossings;
  SSymLoadedEngine engine("SDoRetrieveIntersections");
  if (engine.Forbidden()) return m_crossings;  // loading forbidden: links draw without bridges
  if (engine.Resolve()) {
    for (auto& [link, table] : m_crossings) link->Release();
    m_crossings.clear();
    engine.Call<SDoRetrieveIntersectionsFn>("SSymEdgeRouter::ComputeIntersections",
                                            [&](SDoRetrieveIntersectionsFn retrieve) { retrieve(links, this); });
  }
  engine.Release();
  return m_crossings;
}

namespace {
// Empties the symbols to route at the end of a scope, whatever the engine
// did: otherwise they would be routed again and again.
class EmptyAtEnd {
 public:
  explicit EmptyAtEnd(SComBag<ISSymbol>& bag) : m_bag(bag) {}
  ~EmptyAtEnd() { m_bag.RemoveAll(); }
  EmptyAtEnd(const EmptyAtEnd&) = delete;
  EmptyAtEnd& operator=(const EmptyAtEnd&) = delete;

 private:
  SComBag<ISSymbol>& m_bag;
};
}  // namespace

bool SSymEdgeRouter::CallEdgeRoutingMethod() {
  // Each symbol counts for its own diagram: those of diagrams that route
  // their links go to the engine, the others are dropped.
  KeepOnly(&RoutesLinks);
  if (m_symbols.GetCount() == 0) return false;
  // A call made while the engine works (its own writes end a context): the
  // running call routes these symbols and empties them.
  if (SSymLayoutEngine::IsWorking()) return false;
  EmptyAtEnd empty(m_symbols);
  if (SSymLayoutEngine::IsLockedOut()) return false;
  SSymLoadedEngine engine("SDoEdgeRouting");
  if (engine.Forbidden()) return false;
  int result = 1;
  if (engine.Resolve())
    engine.Call<SDoEdgeRoutingFn>("SSymEdgeRouter::CallEdgeRoutingMethod",
                                  [&](SDoEdgeRoutingFn route) { result = route(m_symbols); });
  engine.Release();
  return result == 0;
}

void SSymEdgeRouter::UnsyncDiagram(ISSymDiagram* diagram) {
  if (SSymLayoutEngine::IsUnsyncLocked() || !diagram) return;
  // The engine is not loaded only to forget a diagram it never saw.
  SSymLoadedEngine engine("SDoUnsyncDiagram", true);
  if (engine.Forbidden()) return;
  if (engine.Resolve()) {
    engine.Call<SDoUnsyncDiagramFn>("SSymEdgeRouter::UnsyncDiagram", [&](SDoUnsyncDiagramFn unsync) { unsync(diagram); });
    ++m_unsyncCount;
  }
  engine.Release();
}

void SSymEdgeRouter::ForgetDiagram(ISSymDiagram* diagram) {
  if (SSymLayoutEngine::IsUnsyncLocked()) return;
  SSymLoadedEngine engine("SDoForgetDiagram", true);
  if (engine.Forbidden() || !engine.HasEntry()) return;
  if (engine.Resolve()) {
    engine.Call<SDoForgetDiagramFn>("SSymEdgeRouter::ForgetDiagram", [&](SDoForgetDiagramFn forget) { forget(diagram); });
    ++m_forgetCount;
  }
  engine.Release();
}

// ---- notifications ---------------------------------------------------------------------------------------------
HRESULT SSymEdgeRouter::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid != IID_IUnknown && iid != IID_ISNotificationSink) return E_NOINTERFACE;
  *ppv = static_cast<ISNotificationSink*>(this);
  return S_OK;
}

HRESULT SSymEdgeRouter::OnNotify(int code, void* ptr, unsigned long num) {
  auto* session = static_cast<ISRepSession*>(ptr);
  if (code == SRepNotifyContextEnded) return OnNotify(session, reinterpret_cast<ISRepContext*>(num));
  if (code == SRepNotifyForgetObject) return OnNotify(session, reinterpret_cast<ISRepObject*>(num));
  if (code == SRepNotifyStoring && num)
    return OnStoring(session, *reinterpret_cast<const std::vector<ISRepObject*>*>(num));
  return S_OK;
}

HRESULT SSymEdgeRouter::OnNotify(ISRepSession* session, ISRepContext* context) {
  // A symbol that lies in no diagram, or in one that neither routes its
  // links nor shows their crossings, is let go: nothing would ever route
  // it, and kept it would ride along into later changes, of this session or
  // of another one.
  KeepOnly([](ISSymDiagram* d) { return RoutesLinks(d) || ShowsCrossings(d); });
  if (m_symbols.GetCount() == 0) return S_OK;
  for (const SComWrap<ISSymDiagram>& diagram : Diagrams()) UnsyncDiagram(diagram.Get());
  // Lockouts and the replay of steps never reroute: what they change was
  // routed when it was first done. A read-only session is not changed: its
  // links wait for a step of a session that may change them.
  const int kind = SRepGetContextKind(context);
  if (context && kind != 1 && kind != 2 && !SRepIsSessionReadOnly(session)) {
    SCurrentContextChange current(session, context);
    CallEdgeRoutingMethod();
  }
  return S_OK;
}

namespace {
// Puts the symbols taken out of the symbols to route back at the end of a
// scope, whatever happened meanwhile.
class PutBackAtEnd {
 public:
  PutBackAtEnd(SComBag<ISSymbol>& bag, std::vector<SComWrap<ISSymbol>>& taken) : m_bag(bag), m_taken(taken) {}
  ~PutBackAtEnd() {
    for (const SComWrap<ISSymbol>& s : m_taken) m_bag.Add(s.Get());
  }
  PutBackAtEnd(const PutBackAtEnd&) = delete;
  PutBackAtEnd& operator=(const PutBackAtEnd&) = delete;

 private:
  SComBag<ISSymbol>& m_bag;
  std::vector<SComWrap<ISSymbol>>& m_taken;
};
}  // namespace

HRESULT SSymEdgeRouter::OnStoring(ISRepSession* session, const std::vector<ISRepObject*>& objects) {
  if (!session || SRepIsSessionReadOnly(session) || m_symbols.GetCount() == 0) return S_OK;
  // The objects stored, and the diagrams of the symbols among them, each
  // as the object behind its interfaces (only asked whether they hold an
  // object: no order comes of these sets).
  std::set<const SRepObject*> stored, holding;
  for (ISRepObject* o : objects) {
    const SRepObject* self = SRepObject::FromInterface(o);
    if (!self) continue;
    stored.insert(self);
    if (const SComWrap<ISSymbol> symbol(o); !symbol.IsNull())
      if (const SComWrap<ISSymDiagram> diagram = DiagramOf(symbol.Get()); !diagram.IsNull())
        holding.insert(SRepObject::FromInterface(diagram.Get()));
  }
  // Whether a diagram is stored, lies under an object stored, or holds a
  // symbol stored.
  const auto concerned = [&](ISSymDiagram* diagram) {
    RepObjWrap at(diagram);
    if (holding.count(SRepObject::FromInterface(diagram))) return true;
    for (int depth = 0; !at.IsNull() && depth <= kMaxFolderDepth; ++depth) {
      if (stored.count(SRepObject::FromInterface(at.Get()))) return true;
      SComOut<ISRepObject> parent;
      if (FAILED(at->GetParent(&parent)) || !parent) break;
      at = RepObjWrap(parent.Get());
    }
    return false;
  };
  std::vector<SComWrap<ISSymbol>> others;
  bool routed = false;
  for (ISSymbol* symbol : m_symbols) {
    const SComWrap<ISSymDiagram> diagram = DiagramOf(symbol);
    if (!diagram.IsNull() && concerned(diagram.Get())) routed = routed || RoutesLinks(diagram.Get());
    else others.emplace_back(symbol);
  }
  if (!routed) return S_OK;
  // The step's end routes what is left, as the next step's end would have;
  // the others wait on.
  for (const SComWrap<ISSymbol>& s : others) m_symbols.Remove(s.Get());
  const PutBackAtEnd putBack(m_symbols, others);
  { const SRepCreateContext step(session); }
  return S_OK;
}

HRESULT SSymEdgeRouter::OnNotify(ISRepSession* session, ISRepObject* object) {
  // A whole session: the diagrams among its objects, whose addresses a
  // diagram made later may take. The diagrams of the other sessions keep
  // what the engine knows of them (their next follow-up layout keeps the
  // drawing it made). A session whose objects are not known here takes
  // every diagram along.
  if (!object) {
    if (const SRepSession* closing = SRepSession::FromInterface(session)) {
      for (SRepObject* o : closing->GetObjects())
        if (SComWrap<ISSymDiagram> diagram(static_cast<ISRepObject*>(o)); !diagram.IsNull())
          ForgetDiagram(diagram.Get());
    } else {
      ForgetDiagram(nullptr);
    }
  }
  if (object) {
    std::set<ISRepObject*> seen;
    std::vector<std::pair<RepObjWrap, int>> todo{{RepObjWrap(object), 0}};
    while (!todo.empty()) {
      auto [at, depth] = todo.back();
      todo.pop_back();
      if (at.IsNull() || !seen.insert(at.Get()).second) continue;
      if (SComWrap<ISSymDiagram> diagram(at.Get()); !diagram.IsNull()) {
        UnsyncDiagram(diagram.Get());
        ForgetDiagram(diagram.Get());
      }
      if (depth >= kMaxFolderDepth) continue;
      for (LONG id : kFolderMembers) {
        SComOut<ISRepClassCol> col;
        if (FAILED(at->GetCollection(id, &col)) || !col) continue;
        for (LONG i = 0, n = col->GetCount(); i < n; ++i) {
          SComOut<ISRepObject> item;
          if (SUCCEEDED(col->Item(i, &item)) && item) todo.emplace_back(RepObjWrap(item.Get()), depth + 1);
        }
      }
    }
  }
  Clear();
  return S_OK;
}

SSymCrossings SSymEdgeRouter::GetIntersections(ISSymbol* link) {
  auto it = m_crossings.find(link);
  if (it == m_crossings.end()) return SSymCrossings();
  std::vector<SWeighted<SSymPoint, double>> v;
  for (int i = 0; i < it->second.GetCount(); ++i) v.push_back(it->second[i]);
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.m_weight < b.m_weight; });
  SSymCrossings out;
  for (const auto& w : v) out.Add(w);
  return out;
}

SSymListPt SSymEdgeRouter::GetBridges(ISSymbol* link) {
  auto it = m_bridges.find(link);
  return it == m_bridges.end() ? SSymListPt() : it->second;
}

void SSymEdgeRouter::UpdateBridgesIndex(ISSymbol* link, const SSymListPt& points) {
  if (!link) return;
  auto it = m_bridges.find(link);
  if (it == m_bridges.end()) {
    link->AddRef();
    m_bridges.emplace(link, points);
  } else {
    it->second = points;
  }
}

void SSymEdgeRouter::ClearBridgesIndex() {
  for (auto& [link, pts] : m_bridges) link->Release();
  m_bridges.clear();
}

LONG SSymEdgeRouter::GetBridgeRadius() {
  if (m_radius < 0) {
    long radius = 400;
    SUserRegistry reg(SUserRegistry::sApplicationGeneral);
    reg.GetProfile(SString("BridgesRadius"), &radius, 400);
    m_radius = radius > 0 ? static_cast<LONG>(radius) : 400;
  }
  return m_radius;
}

namespace {
// Installs the router for the symbol core and advises it for the
// repository's notifications at load; at unload takes both back before the
// router itself is destroyed (it was made first, so it dies last) and lets
// go of what it holds (the engine is not asked then: the loader may be gone).
struct RouterInstaller {
  RouterInstaller() {
    SSymSetEdgeRouter(&SSymEdgeRouter::Instance());
    SNotificationManager::Advise(&SSymEdgeRouter::Instance());
  }
  ~RouterInstaller() {
    SNotificationManager::UnadviseAll(&SSymEdgeRouter::Instance());
    SSymSetEdgeRouter(nullptr);
    SSymEdgeRouter::Instance().Clear();
  }
} g_routerInstaller;
}  // namespace
