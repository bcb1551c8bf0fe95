// The layout engine bridge: a run goes to the engine loaded for the call
// (the test engine records what it is handed), its answer decides the run's,
// and an engine that cannot be asked (out of date, throwing) is said once,
// and that run and every later one is the library's own layout; forbidden
// loading and a call from inside the engine do nothing. The real engine
// packs a run that keeps its nodes, stays loaded once loaded, lays out
// afresh what it did not lay out itself and keeps its own drawing through
// a small edit.
#include <gtest/gtest.h>

#include <vector>

#include "kvcore/sexceptiondlg.h"
#include "kvcore/sloadlib.h"
#include "kvlayout/engine/dispatch.h"
#include "support/layout_graphs.h"
#include "support/link_fixture.h"
#include "sym/layout/symautolayout.h"
#include "sym/layout/symedgerouter.h"
#include "sym/layout/symlayoutengine.h"
#include "sym/symbol/symintfdisppref.h"
#include "sym/symbol/symintfrouter.h"
#include "sym/layout/testengine/testengine_load.h"
#include "win/wininput.h"
#include "win/winloader.h"
#include "win/winmsgbox.h"
#include "win/winreg.h"

namespace {

class LayoutBridge : public LinkFixture {
 protected:
  void SetUp() override {
    KvRegReset();
    LinkFixture::SetUp();
    // The engine's presence is the bridge's own answer here.
    m_oldProbe = SSymAutoLayoutOptionMgr::SetLayoutLibraryProbe(nullptr);
    KvSetMessageBoxQuiet(true);
    KvClearMessageBoxLog();
    SExceptionDialog::SetQuiet(true);
    SExceptionDialog::ClearLog();
    // The test holds the recording engine, so its record lasts between calls.
    m_state = LoadTestEngine(m_probe);
    ASSERT_NE(m_state, nullptr) << KvLastLoadError();
    SSymLayoutEngine::Reset(TestEngineFile("kvlayoutprobe"));
    for (int i = 0; i < 3; ++i) m_boxes.push_back(PutBox(SSymRect(i * 30000, 1000 + i * 7000, i * 30000 + 2000, i * 7000)));
    m_links.push_back(PutLink(m_boxes[0], m_boxes[1], SSymListPt{Centre(0), Centre(1)}));
    m_links.push_back(PutLink(m_boxes[1], m_boxes[2], SSymListPt{Centre(1), {40000, 20000}, Centre(2)}));
  }
  void TearDown() override {
    SSymLayoutEngine::Reset(SString());
    KvSetMixedCallerDisabled(false);
    if (m_probe) FreeLibrary(m_probe);
    KvSetMessageBoxQuiet(false);
    SExceptionDialog::SetQuiet(false);
    SSymAutoLayoutOptionMgr::SetLayoutLibraryProbe(m_oldProbe);
    LinkFixture::TearDown();
    KvRegReset();
  }
  SSymPoint Centre(int i) const { return m_boxes[size_t(i)]->m_rect.GetCenter(); }
  std::vector<SSymRect> Rects() const {
    std::vector<SSymRect> out;
    for (SSymRectangle* b : m_boxes) out.push_back(b->m_rect);
    return out;
  }
  // The points of every link, in m_links' order.
  std::vector<std::vector<SSymPoint>> Routes() const {
    std::vector<std::vector<SSymPoint>> out;
    for (SSymLinkBase* l : m_links) {
      out.emplace_back();
      for (int i = 0; i < l->ListPt.GetCount(); ++i) out.back().push_back(l->ListPt[i]);
    }
    return out;
  }
  // How many links of `was` (ending on the boxes `ends` names, in m_links'
  // order) between two boxes that kept their rectangles `rects` no longer
  // have the route they had.
  int Rerouted(const std::vector<std::vector<SSymPoint>>& was, const std::vector<SSymRect>& rects,
               const std::vector<std::pair<int, int>>& ends) const {
    int count = 0;
    const std::vector<std::vector<SSymPoint>> now = Routes();
    for (size_t k = 0; k < was.size(); ++k) {
      const auto [a, b] = ends[k];
      const bool stayed = m_boxes[size_t(a)]->m_rect == rects[size_t(a)] && m_boxes[size_t(b)]->m_rect == rects[size_t(b)];
      count += stayed && now[k] != was[k];
    }
    return count;
  }
  // A run of the diagram as the user starts it (automatic flag clear).
  bool Run(LONG style = SSymAutoLayoutStyle::Hierarchic, LONG mode = 0) {
    SSymAutoLayoutParam param(Diagram());
    param.m_options.m_nStyle = style;
    param.m_options.m_nMode = mode;
    param.m_options.m_bAutomatic = 0;
    return Diagram()->AutoLayout(param);
  }
  // The engine call itself, on a layout object of the external kind.
  int Call() {
    SSymAutoLayoutParam param(Diagram());
    SSymAutoLayoutGeneral layout(param);
    SSymAutoLayoutParam own(layout.GetParam());
    return layout.CallAutoLayoutMethod(own);
  }
  static std::vector<std::u16string> Messages() {
    std::vector<std::u16string> out;
    for (const auto& m : KvMessageBoxLog()) out.push_back(m.text);
    return out;
  }

  SSymAutoLayoutOptionMgr::LibraryProbe m_oldProbe = nullptr;
  HMODULE m_probe = nullptr;
  TestEngineState* m_state = nullptr;
  std::vector<SSymRectangle*> m_boxes;
  std::vector<SSymLinkBase*> m_links;
};

TEST_F(LayoutBridge, TheRunAnswersWhatTheEngineAnswered) {
  struct {
    const char* name;
    int answer;
    bool throws;
    bool done;
  } cases[] = {
      {"success", 0, false, true},
      {"the engine answers 3", 3, false, false},
      {"the engine answers garbage", -123456, false, false},
      {"the engine throws", 0, true, false},
  };
  for (const auto& c : cases) {
    m_state->Reset();
    m_state->answer = c.answer;
    m_state->throwInCall = c.throws;
    SExceptionDialog::ClearLog();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(Run(SSymAutoLayoutStyle::Circular), c.done) << c.name;
    EXPECT_EQ(m_state->layouts, 1) << c.name;
    EXPECT_EQ(m_state->style, SSymAutoLayoutStyle::Circular) << c.name;
    EXPECT_EQ(m_state->subset, 5) << c.name;
    EXPECT_EQ(m_state->scope, 5) << c.name;
    // Resolved before each call and released after it: the availability
    // check and the run each load the engine once.
    EXPECT_EQ(m_state->resolved, 2) << c.name;
    EXPECT_EQ(m_state->released, 2) << c.name;
    EXPECT_EQ(m_state->cursor, u"IDC_WAIT") << c.name;
    EXPECT_EQ(KvCurrentCursorName(), u"IDC_ARROW") << c.name;
    EXPECT_FALSE(SSymLayoutEngine::IsLocked()) << c.name;
    // An exception is reported, once, with the engine's words.
    ASSERT_EQ(SExceptionDialog::Log().size(), c.throws ? 1u : 0u) << c.name;
    if (c.throws) {
      EXPECT_EQ(SExceptionDialog::Log()[0].text, SString("the test engine failed")) << c.name;
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LayoutBridge, TheEngineMovesSymbolsInsideTheRunsOneUndoStep) {
  m_state->move = SSymSize(5000, -3000);
  const std::vector<SSymRect> before = Rects();
  const int steps = m_session->GetUndoCount();
  ASSERT_TRUE(Run());
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  EXPECT_EQ(m_boxes[0]->m_rect, SSymRect(5000, -2000, 7000, -3000));
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Rects(), before);
}

TEST_F(LayoutBridge, AnOutdatedEngineIsSaidOnceThenTheOwnLayoutRuns) {
  SSymLayoutEngine::Reset(TestEngineFile("kvlayoutold"));
  const std::vector<SSymRect> before = Rects();
  const int steps = m_session->GetUndoCount();
  // The first run says so, and the library's own layout does its work, in
  // the run's one undo step.
  EXPECT_TRUE(Run());
  const std::vector<SSymRect> first = Rects();
  EXPECT_NE(first, before);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  const std::vector<std::u16string> once{u"The auto layout library (libkvlayoutold.so) is not up to date."};
  EXPECT_EQ(Messages(), once);
  EXPECT_EQ(KvMessageBoxLog()[0].type, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(SSymLayoutEngine::IsLockedOut());
  // Silent afterwards; the library's own layout does the work, the same.
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Rects(), before);
  EXPECT_FALSE(SSymAutoLayoutOptionMgr::IsLayoutLibraryAvailable());
  EXPECT_TRUE(Run());
  EXPECT_EQ(Rects(), first);
  EXPECT_EQ(Messages(), once);
  EXPECT_EQ(Call(), 1) << "the engine's call too is the own layout";
  EXPECT_EQ(Messages(), once);
}

TEST_F(LayoutBridge, NoEngineRunsTheOwnLayoutWithoutAMessage) {
  SSymLayoutEngine::Reset(SString("kvlayout16-absent.dll"));
  const std::vector<SSymRect> before = Rects();
  EXPECT_TRUE(Run(SSymAutoLayoutStyle::Hierarchic));
  EXPECT_NE(Rects(), before);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(SSymLayoutEngine::IsLocked());
}

TEST_F(LayoutBridge, AnEngineThatCannotBeAskedIsNeverEnteredAndTheOwnLayoutRuns) {
  struct {
    const char* name;
    bool forbidden, throwInResolve, nested;
    size_t messages;
  } cases[] = {
      {"loading forbidden", true, false, false, 0},
      {"resolution throws", false, true, false, 1},
      {"called from inside the engine", false, false, true, 0},
  };
  for (const auto& c : cases) {
    SSymLayoutEngine::Reset(TestEngineFile("kvlayoutprobe"));
    KvSetMixedCallerDisabled(c.forbidden);
    KvClearMessageBoxLog();
    m_state->Reset();
    m_state->throwInResolve = c.throwInResolve;
    int inner = -1;
    if (c.nested) m_state->during = [&] { inner = Call(); };
    // Not where the library's own layout puts it (the last case's run did).
    m_boxes[0]->MoveBy(SSymSize(20000, 0), 0);
    const std::vector<SSymRect> before = Rects();
    // Forbidden loading does nothing; an engine that fails to resolve is
    // said, and the call is the library's own layout.
    EXPECT_EQ(Call(), c.forbidden ? 0 : 1) << c.name;
    EXPECT_EQ(Rects() != before, c.throwInResolve) << c.name;
    EXPECT_EQ(Messages().size(), c.messages) << c.name;
    EXPECT_EQ(m_state->layouts, c.nested ? 1 : 0) << c.name << ": the engine is never entered twice";
    if (c.nested) {
      EXPECT_EQ(inner, 0) << c.name;
      EXPECT_EQ(m_state->resolved, 1) << c.name << ": not loaded again";
    }
    // The layout the user asked for still happens: the library's own.
    if (!c.nested) {
      EXPECT_TRUE(Run()) << c.name;
      EXPECT_EQ(m_state->layouts, 0) << c.name;
      EXPECT_EQ(Messages().size(), c.messages) << c.name;
    }
  }
}

// ---- the real engine ------------------------------------------------------------------------------------------

TEST_F(LayoutBridge, TheEngineStaysLoadedOnceLoaded) {
  SSymLayoutEngine::Reset(SString());
  const SString engine(SSymLayoutEngine::FileName());
  // Where the program runs as one process, this case runs in one of its own
  // (tests/CMakeLists.txt), and a skip there fails.
  if (GetModuleHandleW(engine.c_str())) GTEST_SKIP() << "loaded before the test";
  EXPECT_TRUE(SSymAutoLayoutOptionMgr::IsLayoutLibraryAvailable());
  // Loaded and freed by the bridge, yet still there: what it keeps between
  // calls survives, and "only when loaded" calls reach it.
  const HMODULE first = GetModuleHandleW(engine.c_str());
  ASSERT_NE(first, nullptr);
  const HMODULE again = LoadLibraryW(engine.c_str());
  EXPECT_EQ(again, first);
  FreeLibrary(again);
  EXPECT_EQ(GetModuleHandleW(engine.c_str()), first);
}

TEST_F(LayoutBridge, TheRealEnginePacksARunThatKeepsItsNodes) {
  SSymLayoutEngine::Reset(SString());
  // A lone box far away, and the linked three: two components.
  m_boxes.push_back(PutBox(SSymRect(-400000, 5000, -396000, 0)));
  const std::vector<SSymRect> before = Rects();
  const int steps = m_session->GetUndoCount();
  ASSERT_TRUE(Run(SSymAutoLayoutStyle::Organic, 1));
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  const std::vector<SSymRect> after = Rects();
  // Each component kept its shape; no two boxes overlap; all inside the area.
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(after[i].GetCenter().x - after[0].GetCenter().x, before[i].GetCenter().x - before[0].GetCenter().x);
    EXPECT_EQ(after[i].GetCenter().y - after[0].GetCenter().y, before[i].GetCenter().y - before[0].GetCenter().y);
  }
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_LE(std::abs(after[i].GetMinX()), 900000);
    EXPECT_LE(std::abs(after[i].GetMaxY()), 900000);
    for (size_t j = i + 1; j < after.size(); ++j) {
      const SSymRect& a = after[i];
      const SSymRect& b = after[j];
      EXPECT_TRUE(a.GetMaxX() < b.GetMinX() || b.GetMaxX() < a.GetMinX() || a.GetMaxY() < b.GetMinY() ||
                  b.GetMaxY() < a.GetMinY())
          << i << " " << j;
    }
  }
  // The links came with their ends.
  EXPECT_EQ(m_links[0]->ListPt[0], after[0].GetCenter());
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Rects(), before);
  // A style this engine does not have yet: a failure that writes nothing.
  for (LONG style = 0; style <= SSymAutoLayoutStyle::Snowflake; ++style) {
    if (kvl::HasStyle(static_cast<kvl::LStyle>(style))) continue;
    EXPECT_FALSE(Run(style)) << style;
    EXPECT_EQ(Rects(), before) << style;
  }
  EXPECT_TRUE(Messages().empty());
}

// Symbols in tidy rows (as after an import) are no drawing of the engine's:
// a run lays them out afresh in the style asked for. A run again with
// nothing changed keeps the drawing; one link added moves few symbols; a
// run in another style, or after the person rearranged the symbols, lays
// them out afresh again. The hierarchic style keeps the routes too: every
// one when nothing changed, and after the added link those between symbols
// that stayed.
TEST_F(LayoutBridge, TheRealEngineLaysOutAfreshWhatItDidNotLayOut) {
  SSymLayoutEngine::Reset(SString());
  // The fixture's three boxes take part too; these are the ones counted.
  m_links.clear();
  m_boxes.clear();
  constexpr int kNodes = 100;
  auto grid = [](int i) {
    const LONG x = (i % 10) * 12000, y = -(i / 10) * 6000;
    return SSymRect(x, y + 3600, x + 7200, y);
  };
  for (int i = 0; i < kNodes; ++i) m_boxes.push_back(PutBox(grid(i)));
  unsigned seed = 7;
  auto below = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % unsigned(n));
  };
  std::vector<std::pair<int, int>> ends;
  auto tie = [&](int a, int b) {
    m_links.push_back(PutLink(m_boxes[size_t(a)], m_boxes[size_t(b)], SSymListPt{Centre(a), Centre(b)}));
    ends.push_back({a, b});
  };
  for (int i = 1; i < kNodes; ++i) tie(below(i), i);
  for (int k = 0; k < kNodes / 2; ++k) {
    const int a = below(kNodes), b = below(kNodes);
    if (a != b) tie(std::min(a, b), std::max(a, b));
  }
  auto moved = [&](const std::vector<SSymRect>& was) {
    int count = 0;
    const std::vector<SSymRect> now = Rects();
    for (size_t i = 0; i < now.size(); ++i) count += !(now[i] == was[i]);
    return count;
  };
  auto rerouted = [&](const std::vector<std::vector<SSymPoint>>& was, const std::vector<SSymRect>& rects) {
    return Rerouted(was, rects, ends);
  };
  for (const LONG style : {SSymAutoLayoutStyle::Organic, SSymAutoLayoutStyle::Orthogonal, SSymAutoLayoutStyle::Hierarchic}) {
    SCOPED_TRACE(style);
    // From the grid: laid out.
    for (int i = 0; i < kNodes; ++i) {
      const SSymRect now = m_boxes[size_t(i)]->m_rect;
      m_boxes[size_t(i)]->MoveBy(SSymSize(grid(i).x1 - now.x1, grid(i).y1 - now.y1), 0);
    }
    std::vector<SSymRect> was = Rects();
    ASSERT_TRUE(Run(style));
    EXPECT_GT(moved(was), kNodes / 2) << "the grid is laid out";
    // Again, nothing changed: the engine's own drawing stays.
    was = Rects();
    std::vector<std::vector<SSymPoint>> drawn = Routes();
    ASSERT_TRUE(Run(style));
    EXPECT_EQ(moved(was), 0);
    const bool hierarchic = style == SSymAutoLayoutStyle::Hierarchic;
    if (hierarchic) {
      EXPECT_EQ(rerouted(drawn, was), 0);
    }
    // One link more: few symbols move.
    tie(3, 97);
    was = Rects();
    drawn = Routes();
    drawn.pop_back();
    ASSERT_TRUE(Run(style));
    EXPECT_LE(moved(was), kNodes / 10);
    if (hierarchic) {
      EXPECT_EQ(rerouted(drawn, was), 0);
    }
  }
  // The hierarchic drawing stands; the organic style did not make it.
  const std::vector<SSymRect> was = Rects();
  ASSERT_TRUE(Run(SSymAutoLayoutStyle::Organic));
  EXPECT_GT(moved(was), kNodes / 2);
  EXPECT_TRUE(Messages().empty());
}

// A session that closes takes along what the engine keeps of its own
// diagrams, and only of those: a diagram of a session still open keeps the
// engine's drawing through its next follow-up, as it does when no other
// session closed in between (when every diagram was forgotten, the
// follow-up laid it out afresh).
TEST_F(LayoutBridge, ASessionThatClosesLeavesTheEnginesDrawingOfAnotherSession) {
  SSymLayoutEngine::Reset(SString());
  m_links.clear();
  m_boxes.clear();
  constexpr int kNodes = 60;
  for (int i = 0; i < kNodes; ++i) {
    const LONG x = (i % 10) * 12000, y = -(i / 10) * 6000;
    m_boxes.push_back(PutBox(SSymRect(x, y + 3600, x + 7200, y)));
  }
  unsigned seed = 11;
  auto below = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % unsigned(n));
  };
  auto tie = [&](int a, int b) {
    m_links.push_back(PutLink(m_boxes[size_t(a)], m_boxes[size_t(b)], SSymListPt{Centre(a), Centre(b)}));
  };
  for (int i = 1; i < kNodes; ++i) tie(below(i), i);
  ASSERT_TRUE(Run());
  HMODULE engine = LoadLibraryW(SSymLayoutEngine::File().c_str());
  ASSERT_NE(engine, nullptr);
  const auto cached = reinterpret_cast<int (*)()>(GetProcAddress(engine, "KvLayoutCachedDiagrams"));
  ASSERT_NE(cached, nullptr);
  const int kept = cached();
  {
    // Another session, whose diagram of three boxes the engine lays out.
    auto* other = new SRepSession();
    other->AddRef();
    auto* diagram = new TDiagram(other);
    diagram->AddRef();
    diagram->SetSession(other);
    for (int i = 0; i < 3; ++i) {
      void* made = nullptr;
      ASSERT_EQ(other->CreateObject(CLSID_SSymRectangle, IID_ISRepObject, &made), S_OK);
      auto* box = dynamic_cast<SSymRectangle*>(SRepObject::FromInterface(static_cast<ISRepObject*>(made)));
      ASSERT_NE(box, nullptr);
      box->m_rect = SSymRect(i * 9000, 3600, i * 9000 + 7200, 0);
      diagram->Add(box->Sym());
      box->Release();
    }
    SSymAutoLayoutParam param(diagram);
    param.m_options.m_nStyle = SSymAutoLayoutStyle::Hierarchic;
    param.m_options.m_bAutomatic = 0;
    ASSERT_TRUE(static_cast<ISSymDiagram*>(diagram)->AutoLayout(param));
    EXPECT_EQ(cached(), kept + 1);
    diagram->Release();
    other->Release();
  }
  EXPECT_EQ(cached(), kept) << "the closed session's diagram is forgotten, the open one's kept";
  FreeLibrary(engine);
  // One link more: the follow-up keeps the drawing, few boxes move.
  tie(3, 57);
  const std::vector<SSymRect> was = Rects();
  ASSERT_TRUE(Run());
  int moved = 0;
  const std::vector<SSymRect> now = Rects();
  for (std::size_t i = 0; i < now.size(); ++i) moved += !(now[i] == was[i]);
  EXPECT_LE(moved, kNodes / 10);
  EXPECT_TRUE(Messages().empty());
}

// A hierarchic run again keeps every route, and after one added link every
// route between symbols that stayed, point for point, whatever the links'
// line style: a link with right-angled or rounded corners puts the route it
// is given into right angles, and while it holds what it made of the route
// a run wrote, the next run reads that route.
TEST_F(LayoutBridge, TheRealEnginesHierarchicFollowUpKeepsTheRoutesOfEveryLineStyle) {
  const kvl::LGraph g = kvtest::MakeLayoutGraph(kvtest::LayoutFamily::DataModel, 200, 3);
  for (const LONG lineStyle :
       {LONG(SSymLineStyle::Normal), LONG(SSymLineStyle::Corner), LONG(SSymLineStyle::RoundCorner)}) {
    SCOPED_TRACE(lineStyle);
    m_diagram = Make<TDiagram>();  // a drawing of its own for each style
    SSymLayoutEngine::Reset(SString());
    m_boxes.clear();
    m_links.clear();
    for (int i = 0; i < int(g.nodes.size()); ++i) {
      const LONG x = (i % 15) * 12000, y = -(i / 15) * 6000;
      m_boxes.push_back(PutBox(SSymRect(x, y + 3600, x + 7200, y)));
    }
    auto tie = [&](int a, int b) {
      m_links.push_back(Link(m_boxes[size_t(a)], m_boxes[size_t(b)], SSymListPt{Centre(a), Centre(b)}, lineStyle,
                             CLSID_SSymLinkStd));
      m_diagram->Add(m_links.back()->Sym());
    };
    for (const kvl::LEdge& e : g.edges) tie(e.from, e.to);
    std::vector<std::pair<int, int>> ends;
    for (const kvl::LEdge& e : g.edges) ends.emplace_back(e.from, e.to);
    auto rerouted = [&](const std::vector<std::vector<SSymPoint>>& was, const std::vector<SSymRect>& rects) {
      return Rerouted(was, rects, ends);
    };
    ASSERT_TRUE(Run());
    std::vector<SSymRect> was = Rects();
    std::vector<std::vector<SSymPoint>> drawn = Routes();
    ASSERT_TRUE(Run());
    EXPECT_EQ(Rects(), was);
    EXPECT_EQ(rerouted(drawn, was), 0);
    tie(3, 150);
    ASSERT_TRUE(Run());
    // The follow-up keeps the drawing: few boxes move, so that the routes
    // compared are most of them.
    int stayed = 0;
    const std::vector<SSymRect> now = Rects();
    for (std::size_t i = 0; i < now.size(); ++i) stayed += now[i] == was[i];
    EXPECT_GE(stayed, int(now.size()) * 9 / 10);
    EXPECT_EQ(rerouted(drawn, was), 0);
  }
  EXPECT_TRUE(Messages().empty());
}

// The orthogonal style through the diagram's run: one undo step that gives
// back every rectangle and every route exactly; in between the boxes stand
// apart and the links run horizontally and vertically.
TEST_F(LayoutBridge, TheRealEnginesOrthogonalRunIsUndoneExactly) {
  SSymLayoutEngine::Reset(SString());
  m_links.push_back(PutLink(m_boxes[0], m_boxes[2], SSymListPt{Centre(0), {-9000, 30000}, Centre(2)}));
  const std::vector<SSymRect> rectsBefore = Rects();
  const auto listsBefore = Routes();
  const int steps = m_session->GetUndoCount();
  ASSERT_TRUE(Run(SSymAutoLayoutStyle::Orthogonal));
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  const std::vector<SSymRect> after = Rects();
  EXPECT_NE(after, rectsBefore);
  for (std::size_t i = 0; i < after.size(); ++i)
    for (std::size_t j = i + 1; j < after.size(); ++j) {
      const SSymRect& a = after[i];
      const SSymRect& b = after[j];
      EXPECT_TRUE(a.GetMaxX() < b.GetMinX() || b.GetMaxX() < a.GetMinX() || a.GetMaxY() < b.GetMinY() ||
                  b.GetMaxY() < a.GetMinY())
          << i << " " << j;
    }
  for (const auto& route : Routes())
    for (std::size_t k = 1; k < route.size(); ++k)
      EXPECT_TRUE(route[k - 1].x == route[k].x || route[k - 1].y == route[k].y) << k;
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Rects(), rectsBefore);
  EXPECT_EQ(Routes(), listsBefore);
  EXPECT_TRUE(Messages().empty());
}


// Symbols changed outside any step (as a program builds a diagram) wait
// for the routing of their links until some step ends. A run routes them
// before it lays out, so that the routes it writes (straight ones in the
// circular style) are what stands after its step, not the router's.
TEST_F(LayoutBridge, ARunsRoutesStandAfterItsStepWhateverWaitedForRouting) {
  SSymLayoutEngine::Reset(SString());
  struct Routing {
    SSymDispPrefFinder former = SSymSetDispPrefFinder(&FindRoutingPref);
    ~Routing() { SSymSetDispPrefFinder(former); }
  } routing;
  m_links.push_back(PutLink(m_boxes[0], m_boxes[2], SSymListPt{Centre(0), Centre(2)}));
  for (SSymRectangle* b : m_boxes) SSymAddToEdgeRouter(SComWrap<ISSymbol>(b->Sym()));
  for (SSymLinkBase* l : m_links) SSymAddToEdgeRouter(SComWrap<ISSymbol>(l->Sym()));
  ASSERT_TRUE(Run(SSymAutoLayoutStyle::Circular));
  for (std::size_t i = 0; i < m_links.size(); ++i) EXPECT_EQ(m_links[i]->ListPt.GetCount(), 2) << "link " << i;
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
