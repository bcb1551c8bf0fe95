// The automatic layout and the engine's routing give one result for the
// same calls on the same diagram, whatever the heap: where its symbols and
// links lie in memory (their relative order, the blocks of objects gone
// before them), and whatever the engine kept of objects that stood at those
// addresses before.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/address_reuse.h"
#include "support/alloc_history.h"
#include "support/canonical_dump.h"
#include "support/link_fixture.h"
#include "support/symbol_pools.h"
#include "sym/layout/symautolayout.h"
#include "sym/layout/symedgerouter.h"
#include "sym/layout/symlayoutengine.h"
#include "sym/layout/symlayoutmove.h"
#include "win/winloader.h"
#include "win/winreg.h"

namespace {

using P = SSymAutoLayoutPlacement;
using S = SSymAutoLayoutStyle;

// Boxes, links and diagrams whose blocks are handed out again in the order
// they were first made (address_reuse.h).
class TReusedBox final : public SSymRectangle {
 public:
  explicit TReusedBox(ISRepSession* s) : SSymRectangle(s) {}
  KV_TEST_REUSED_BLOCKS()
};
class TReusedLink final : public SSymLinkBase {
 public:
  explicit TReusedLink(ISRepSession* s) : SSymLinkBase(s) {}
  KV_TEST_REUSED_BLOCKS()
};
class TReusedDiagram final : public TDiagram {
 public:
  explicit TReusedDiagram(ISRepSession* s) : TDiagram(s) {}
  KV_TEST_REUSED_BLOCKS()
};

// A diagram of its own session: boxes and the links between them.
struct Scene {
  SRepSession* session = nullptr;
  TDiagram* diagram = nullptr;
  std::vector<SSymRectangle*> boxes;  // held by the session
  std::vector<SSymLinkBase*> links;
};

template <class T>
T* Made(SRepSession* session) {
  T* t = new T(static_cast<ISRepSession*>(session));
  t->AddRef();
  t->SetSession(session);
  return t;
}

struct Edge {
  int from, to;
};

// Joins a to b by the link, along pts (outside any context).
void Join(SSymLinkBase* l, SSymRectangle* a, SSymRectangle* b, const SSymListPt& pts) {
  l->DelSymArrow(3);
  l->ListPt = pts;
  EXPECT_EQ(l->AttachSym(0, a->Linkable(), pts[0]), S_OK);
  EXPECT_EQ(l->AttachSym(1, b->Linkable(), pts[pts.GetCount() - 1]), S_OK);
  l->ListPt = pts;
}

// The scene in a new session; `reused`: of the classes whose blocks are
// handed out again in order.
Scene Build(const std::vector<SSymRect>& rects, const std::vector<Edge>& edges, bool reused) {
  Scene s;
  s.session = new SRepSession();
  s.session->AddRef();
  s.diagram = reused ? Made<TReusedDiagram>(s.session) : Made<TDiagram>(s.session);
  for (const SSymRect& r : rects) {
    SSymRectangle* box = nullptr;
    if (reused) {
      box = Made<TReusedBox>(s.session);
    } else {
      void* made = nullptr;
      EXPECT_EQ(s.session->CreateObject(CLSID_SSymRectangle, IID_ISRepObject, &made), S_OK);
      box = dynamic_cast<SSymRectangle*>(SRepObject::FromInterface(static_cast<ISRepObject*>(made)));
    }
    box->m_rect = r;
    s.diagram->Add(box->Sym());
    box->Release();
    s.boxes.push_back(box);
  }
  SCurrentContextChange outside(s.session, nullptr);
  for (const Edge& e : edges) {
    SSymLinkBase* l = nullptr;
    if (reused) {
      l = Made<TReusedLink>(s.session);
    } else {
      ISRepObject* made = nullptr;
      EXPECT_EQ(SSymCreateStd<TLinkOf<SSymLinkBase>>(&made, s.session, nullptr), S_OK);
      l = dynamic_cast<SSymLinkBase*>(SRepObject::FromInterface(made));
    }
    SSymRectangle* a = s.boxes[size_t(e.from)];
    SSymRectangle* b = s.boxes[size_t(e.to)];
    Join(l, a, b, SSymListPt{a->m_rect.GetCenter(), b->m_rect.GetCenter()});
    s.diagram->Add(l->Sym());
    l->Release();
    s.links.push_back(l);
  }
  return s;
}

// Closes the scene's session: every object it made is freed.
void Close(Scene& s) {
  {
    SCurrentContextChange outside(s.session, nullptr);
    SymForEachDiagramSymbol(s.diagram, [](ISSymbol* sym) {
      if (auto* l = dynamic_cast<SSymLinkBase*>(SRepObject::FromInterface(sym)); l && !l->IsDeleted()) {
        l->DetachEnd(0);
        l->DetachEnd(1);
      }
    });
  }
  s.diagram->Release();
  s.session->Release();
  s = Scene();
}

// What the calls made of the diagram: every symbol in the diagram's order,
// its rectangle and (a line) its points.
std::string Dump(ISSymDiagram* diagram) {
  std::string out;
  SymForEachDiagramSymbol(diagram, [&out](ISSymbol* s) {
    const SSymRect r = s->GetClipRect(0, 0);
    out += std::to_string(s->GetSymbolType()) + " (" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," +
           std::to_string(r.x2) + "," + std::to_string(r.y2) + ")";
    SComWrap<ISSymPolyline> poly(s);
    SSymListPt points;
    if (!poly.IsNull() && SUCCEEDED(poly->GetListPt(points)))
      for (int i = 0; i < points.GetCount(); ++i)
        out += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    out += "\n";
  });
  return out;
}

// Twenty-seven boxes of several sizes: a tree under box 0, a knot of boxes
// each linked to three others (which the library's own layout puts in a
// grid), a chain between the two, a tree of its own under box 14, and six
// boxes each linked to every other.
std::vector<SSymRect> SceneBoxes() {
  std::vector<SSymRect> rects;
  for (int i = 0; i < 27; ++i) {
    const LONG x = (i % 5) * 11000, y = -(i / 5) * 9000;
    const LONG w = 3000 + (i * 1700) % 4200, h = 2000 + (i * 900) % 2700;
    rects.push_back(SSymRect(x, y + h, x + w, y));
  }
  return rects;
}
std::vector<Edge> SceneEdges() {
  std::vector<Edge> edges = {{0, 1},   {0, 2},   {0, 3},   {1, 4},   {1, 5},   {2, 6},   {3, 7},  {7, 8},
                             {8, 9},   {8, 10},  {8, 11},  {9, 10},  {10, 11}, {11, 12}, {12, 9}, {9, 13},
                             {13, 12}, {5, 13},  {14, 15}, {14, 16}, {14, 17}, {15, 18}, {16, 19}, {17, 20}};
  for (int a = 21; a < 27; ++a)
    for (int b = a + 1; b < 27; ++b) edges.push_back({a, b});
  return edges;
}

class LayoutWhateverTheHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    KvRegReset();
    g_nLinkAttachPointMode = 0;
    m_oldProbe = SSymAutoLayoutOptionMgr::SetLayoutLibraryProbe(nullptr);
    SSymLayoutEngine::Reset(SString());
    m_engine = LoadLibraryW(SSymLayoutEngine::File().c_str());
    ASSERT_NE(m_engine, nullptr);
    m_route = reinterpret_cast<SDoEdgeRoutingFn>(GetProcAddress(m_engine, "SDoEdgeRouting"));
    m_drop = reinterpret_cast<void (*)()>(GetProcAddress(m_engine, "KvLayoutDropCaches"));
    ASSERT_NE(m_route, nullptr);
    ASSERT_NE(m_drop, nullptr);
  }
  void TearDown() override {
    SSymEdgeRouter::Instance().Clear();
    if (m_engine) FreeLibrary(m_engine);
    SSymAutoLayoutOptionMgr::SetLayoutLibraryProbe(m_oldProbe);
    g_nLinkAttachPointMode = -1;
    KvRegReset();
  }

  // A run as the user starts one: of the whole diagram, or of the boxes
  // `part` names, handed over as a set sorted by address hands them.
  static bool Run(Scene& s, LONG style, LONG placement, const std::vector<int>& part = {}) {
    SComBag<ISSymbol> picked;
    for (int i : part) picked.Add(s.boxes[size_t(i)]->Sym());
    SComTable<ISSymbol> subset;
    for (int i = 0; i < picked.GetCount(); ++i) subset.Add(picked.GetAt(i));
    SSymAutoLayoutParam param(s.diagram, part.empty() ? nullptr : &subset);
    param.m_options.m_nStyle = style;
    param.m_options.m_nPlacement = placement;
    param.m_options.m_bAutomatic = 0;
    param.m_options.m_bWholeDiagram = part.empty() ? 1 : 0;
    return static_cast<ISSymDiagram*>(s.diagram)->AutoLayout(param);
  }
  // The engine's routing after an edit of the symbols given (in a set, as
  // the router hands them).
  int Route(const std::vector<ISSymbol*>& touched) {
    SComBag<ISSymbol> bag;
    for (ISSymbol* t : touched) bag.Add(t);
    return m_route(bag);
  }

  // The same calls on one scene: the library's own layout of the whole
  // diagram and of a part, each engine style twice (the second run follows
  // the drawing of the first) and on a part, then a box moved and the
  // engine's routing of its links. The dump of each step, and the bridges
  // of the crossings at the end.
  std::string Play(Scene& s) {
    std::string out;
    const std::vector<int> part = {0, 1, 4, 5, 8, 9, 13};
    auto step = [&](const char* what, bool done) {
      out += std::string("-- ") + what + (done ? "" : " (did not run)") + "\n" + Dump(s.diagram);
    };
    step("own layout", Run(s, S::Basic, P::None));
    step("own layout of a part", Run(s, S::Basic, P::None, part));
    const struct {
      LONG style, placement;
    } styles[] = {{S::Hierarchic, P::TopToBottom}, {S::Organic, P::None},   {S::Tree, P::TopToBottom},
                  {S::Snowflake, P::None},         {S::Circular, P::Radiation}, {S::Orthogonal, P::TopToBottom}};
    for (const auto& st : styles) {
      step(("style " + std::to_string(st.style)).c_str(), Run(s, st.style, st.placement));
      step(("style again " + std::to_string(st.style)).c_str(), Run(s, st.style, st.placement));
    }
    step("hierarchic part", Run(s, S::Hierarchic, P::TopToBottom, part));
    {
      SCurrentContextChange outside(s.session, nullptr);
      s.boxes[3]->MoveBy(SSymSize(-7000, 5000), 0);
    }
    step("routed", Route({s.boxes[3]->Sym(), s.boxes[8]->Sym()}) == 0);
    // The bridges of the links' crossings, link by link.
    SComBag<ISSymbol> links;
    for (SSymLinkBase* l : s.links) links.Add(l->Sym());
    SSymEdgeRouter::Instance().ComputeIntersections(links);
    out += "-- crossings\n";
    for (SSymLinkBase* l : s.links) {
      const SSymCrossings crossings = SSymEdgeRouter::Instance().GetIntersections(l->Sym());
      for (int i = 0; i < crossings.GetCount(); ++i)
        out += std::to_string(crossings[i].m_value.x) + "," + std::to_string(crossings[i].m_value.y) + " ";
      out += "\n";
    }
    SSymEdgeRouter::Instance().Clear();
    return out;
  }

  SSymAutoLayoutOptionMgr::LibraryProbe m_oldProbe = nullptr;
  HMODULE m_engine = nullptr;
  SDoEdgeRoutingFn m_route = nullptr;
  void (*m_drop)() = nullptr;
};

TEST_F(LayoutWhateverTheHeap, EveryStyleAndTheRoutingGiveOneResult) {
  std::string first;
  // Each other history catches an order that follows addresses on its own
  // about four times in five: five of them leave little to chance.
  for (unsigned seed = 0; seed < 6; ++seed) {
    SCOPED_TRACE(seed);
    // The heap and the symbols' pools laid out otherwise but the first time.
    std::optional<TAllocHistory> heap;
    if (seed > 0) ChurnSymbolPools(heap.emplace(seed));
    Scene s = Build(SceneBoxes(), SceneEdges(), false);
    const std::string dump = Play(s);
    Close(s);
    EXPECT_EQ(dump.find("did not run"), std::string::npos) << dump;
    if (seed == 0)
      first = dump;
    else
      EXPECT_TRUE(dump == first) << DumpDifference(first, dump);
  }
}

// A diagram laid out by the engine goes, with its symbols, while the engine
// is not told (its forgetting locked out); the next diagram and symbols
// made take their addresses, the symbols standing where the engine put the
// old ones. A run then gives what the same run gives with nothing kept.
TEST_F(LayoutWhateverTheHeap, WhatTheEngineKeptOfObjectsGoneMeetsNoNewObjectAtTheirAddresses) {
  const std::vector<SSymRect> grid = {SSymRect(0, 3000, 4000, 0),         SSymRect(9000, 3000, 13000, 0),
                                      SSymRect(18000, 3000, 22000, 0),    SSymRect(0, -6000, 4000, -9000),
                                      SSymRect(9000, -6000, 13000, -9000), SSymRect(18000, -6000, 22000, -9000)};
  const std::vector<Edge> before = {{0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}};
  const std::vector<Edge> after = {{5, 0}, {4, 0}, {3, 2}, {2, 1}, {1, 4}};
  for (const LONG style : {S::Hierarchic, S::Organic, S::Orthogonal}) {
    SCOPED_TRACE(style);
    const LONG placement = style == S::Organic ? P::None : P::TopToBottom;
    Scene old = Build(grid, before, true);
    ASSERT_TRUE(Run(old, style, placement));
    std::vector<SSymRect> laid;
    std::vector<const void*> at{old.diagram};
    for (SSymRectangle* b : old.boxes) {
      laid.push_back(b->m_rect);
      at.push_back(b);
    }
    {
      SSymLayoutEngine::WorkScope notTold(true);
      Close(old);
    }
    // Other links between the same symbols, made where the old ones were.
    Scene reused = Build(laid, after, true);
    std::vector<const void*> now{reused.diagram};
    for (SSymRectangle* b : reused.boxes) now.push_back(b);
    ASSERT_EQ(now, at) << "the new objects take the old ones' addresses";
    ASSERT_TRUE(Run(reused, style, placement));
    const std::string kept = Dump(reused.diagram);
    Close(reused);

    m_drop();
    Scene fresh = Build(laid, after, true);
    ASSERT_TRUE(Run(fresh, style, placement));
    const std::string expected = Dump(fresh.diagram);
    Close(fresh);
    EXPECT_TRUE(kept == expected) << DumpDifference(expected, kept);
  }
}

// Two links that lie in no drawing cross: the one made later carries the
// bridges, though it lies before the other in memory.
TEST_F(LayoutWhateverTheHeap, OfTwoLinksInNoDrawingTheOneMadeLaterCarriesTheBridges) {
  // The blocks the two links will take, known beforehand.
  const void* blocks[2];
  {
    auto* scratch = new SRepSession();
    scratch->AddRef();
    for (const void*& block : blocks) {
      TReusedLink* l = Made<TReusedLink>(scratch);
      block = l;
      l->Release();
    }
    scratch->Release();
  }
  Scene s = Build({SSymRect(0, 6000, 1000, 5000), SSymRect(19000, 6000, 20000, 5000),
                   SSymRect(9500, 20000, 10500, 19000), SSymRect(9500, 1000, 10500, 0)},
                  {}, true);
  // The first link takes the higher block: the lower one is held meanwhile
  // when it would come first.
  SRepSession* holder = nullptr;
  if (blocks[0] < blocks[1]) {
    holder = new SRepSession();
    holder->AddRef();
    Made<TReusedLink>(holder)->Release();
  }
  TReusedLink* across = Made<TReusedLink>(s.session);
  if (holder) holder->Release();
  TReusedLink* zigzag = Made<TReusedLink>(s.session);
  ASSERT_LT(static_cast<const void*>(zigzag), static_cast<const void*>(across));
  {
    SCurrentContextChange outside(s.session, nullptr);
    Join(across, s.boxes[0], s.boxes[1], SSymListPt{{1000, 5500}, {19000, 5500}});
    // Down, right, up and down again: three crossings with the first link.
    Join(zigzag, s.boxes[2], s.boxes[3],
         SSymListPt{{10000, 19000}, {10000, 10000}, {3000, 10000}, {3000, 2000}, {12000, 2000}, {12000, 8000},
                    {15000, 8000}, {15000, 1000}});
  }
  SComBag<ISSymbol> links;
  links.Add(across->Sym());
  links.Add(zigzag->Sym());
  SSymEdgeRouter& router = SSymEdgeRouter::Instance();
  router.ComputeIntersections(links);
  EXPECT_EQ(router.GetIntersections(across->Sym()).GetCount(), 0);
  EXPECT_EQ(router.GetIntersections(zigzag->Sym()).GetCount(), 3);
  router.Clear();
  {
    SCurrentContextChange outside(s.session, nullptr);
    for (TReusedLink* l : {across, zigzag}) {
      l->DetachEnd(0);
      l->DetachEnd(1);
      l->Release();
    }
  }
  Close(s);
}

}  // namespace
