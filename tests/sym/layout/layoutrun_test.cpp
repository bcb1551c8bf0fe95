// The library's own layout run on a diagram: its placement of one symbol and
// of a partial run, the moves written back (grid rounding, links straightened
// past the threshold, self-links keeping their loops), one undo step per run
// that undo takes back exactly, synonyms as the options say, the trace file,
// and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kvlib/suserregistry.h"
#include "kvrep/srepextras.h"
#include "support/link_fixture.h"
#include "support/temp_files.h"
#include "sym/layout/symautolayout.h"
#include "sym/layout/symlayoutdump.h"
#include "sym/layout/symlayoutengine.h"
#include "sym/layout/symlayoutgraph.h"
#include "sym/layout/symlayoutrun.h"
#include "sym/symbol/symintfdisppref.h"
#include "sym/symbol/symintfhost.h"
#include "win/winreg.h"

namespace {

// A symbol the layout may show twice.
class TCloneSym : public SRepFaces<TCloneSym, TSym, ISSymClone> {
 public:
  // The default rectangle is given as left, top, right, bottom with y growing upward: 999 wide and
  // 999 high, its lower left corner on the origin.
  explicit TCloneSym(ISRepSession* s, SSymRect r = SSymRect(0, 999, 999, 0)) : SRepFaces(s, r) {}
  BOOL IsCloneNumbering() override { return 0; }
  void CloneText(SString&) override {}
};

// Whether two rectangles leave room between them.
bool Apart(const SSymRect& a, const SSymRect& b) {
  // The comparisons are strict, so rectangles that share an edge coordinate do not count as apart:
  // one ending at x 999 is apart from one starting at 1000, but not from one starting at 999.
  return a.GetMaxX() < b.GetMinX() || b.GetMaxX() < a.GetMinX() || a.GetMaxY() < b.GetMinY() ||
         b.GetMaxY() < a.GetMinY();
}

// Fixture for tests that start runs over m_diagram. The registry, the settings a run keeps and the
// trace folder outlive a single test, so they are put back around each one.
class LayoutRun : public LinkFixture {
 protected:
  void SetUp() override {
    KvRegReset();
    // An emptied registry is not enough: the synonym setting stays as first read, so a value read
    // in an earlier test would still rule this one.
    SSymAutoLayoutRun::ForgetSettings();
    LinkFixture::SetUp();
  }
  void TearDown() override {
    // The path is static. Left set, it would lead runs in later tests to the folder of the trace
    // test.
    SRepOption::m_sOutputLogPath = SString();
    LinkFixture::TearDown();
    KvRegReset();
  }
  static void SetGeneral(const char* name, long value) {
    // Has to be called before the run that should see the value. For the synonym setting it must
    // also come before the first reading, or after ForgetSettings.
    SUserRegistry(SUserRegistry::sApplicationGeneral).WriteProfile(SString(name), value);
  }
  template <class T = TSym>
  T* Put(SSymRect r) {
    // Uses whichever diagram m_diagram holds at the moment, so a test that replaces m_diagram
    // fills the new one from then on.
    T* t = Make<T>(r);
    m_diagram->Add(t->Sym());
    return t;
  }
  // Links a to b, each end attached at its symbol's centre before the link joins the diagram. End
  // 0 is a and end 1 is b; both may be the same symbol, which gives a self-link.
  TLink* Tie(TSym* a, TSym* b) {
    TLink* l = Make<TLink>();
    l->AttachSym(0, a->Linkable(), a->GetClipRect(0, 0).GetCenter());
    l->AttachSym(1, b->Linkable(), b->GetClipRect(0, 0).GetCenter());
    m_diagram->Add(l->Sym());
    return l;
  }
  // A run over the diagram (all of it, or a subset), as a program starts it.
  int Run(SComTable<ISSymbol>* subset = nullptr, BYTE automatic = 0, BYTE partial = 1) {
    // A null subset means the whole diagram, which differs from a table that is there but empty.
    // The options are set before the layout object is built from param. The result is 1 for a run
    // that took place, even over an empty diagram, and 0 for one that did not start.
    SSymAutoLayoutParam param(Diagram(), subset);
    param.m_options.m_bAutomatic = automatic;
    param.m_options.m_bSynonymsPartial = partial;
    SSymAutoLayout layout(param);
    return layout.Invoke();
  }
  // The symbol at one end of a link, 0 or 1. The tests use the pointer for comparison with a
  // symbol's own interface and do not call through it.
  static ISSymbol* EndOf(TLink* l, int end) {
    SComOut<ISSymbol> s;
    l->GetAttachSym(end, &s);
    return s.Get();
  }
};

// ---- placement through the run ----------------------------------------------------------------------

TEST_F(LayoutRun, OneSymbolIsCentredOnTheOrigin) {
  TSym* s = Put(SSymRect(40000, 70999, 40999, 70000));
  EXPECT_EQ(Run(), 1);
  // Size is kept at 999 by 999. The box went by (-40501, -70498), which is no multiple of 1000, so
  // a plain run like this one does not round to such a grid.
  EXPECT_EQ(s->GetClipRect(0, 0), SSymRect(-501, 501, 498, -498));
}

// Two symbols stay, with bottoms at 6400 and -5600, and the lower one counts although it stands
// off to the side. With a spacing of 5000 the moved symbol's top belongs at -10600; measured from
// the higher one it would be 1400.
TEST_F(LayoutRun, APartialRunGoesOneSpacingBelowTheSymbolsThatStay) {
  TSym* stays = Put(SSymRect(0, 10000, 4800, 6400));
  TSym* low = Put(SSymRect(30000, -2000, 34800, -5600));
  TSym* moved = Put(SSymRect(90000, 90000, 94800, 86400));
  SComTable<ISSymbol> subset;
  subset.Add(moved->Sym());
  EXPECT_EQ(Run(&subset), 1);
  EXPECT_EQ(stays->GetClipRect(0, 0), SSymRect(0, 10000, 4800, 6400)) << "outside the subset: not moved";
  EXPECT_EQ(low->GetClipRect(0, 0), SSymRect(30000, -2000, 34800, -5600));
  EXPECT_NEAR(moved->GetClipRect(0, 0).GetMaxY(), -5600 - 5000, 1) << "below the lowest that stays";
}

// A layout object with spacings of its own, as a subclass sets them.
class TSpacedLayout : public SSymAutoLayout {
 public:
  // The spacings are set once the base constructor is done, so they replace whatever it put there,
  // and before a run is built from the object.
  TSpacedLayout(SSymAutoLayoutParam& param, LONG first, LONG second, LONG third) : SSymAutoLayout(param) {
    m_nFirstSpacing = first;
    m_nSecondSpacing = second;
    m_nThirdSpacing = third;
  }
};

TEST_F(LayoutRun, TheRunPublishesTheLayoutObjectsOwnSpacings) {
  TSym* stays = Put(SSymRect(0, 10000, 4800, 6400));
  TSym* moved = Put(SSymRect(90000, 90000, 94800, 86400));
  SComTable<ISSymbol> subset;
  subset.Add(moved->Sym());
  SSymAutoLayoutParam param(Diagram(), &subset);
  TSpacedLayout layout(param, 9000, 3000, 4000);
  // Built directly, not through Invoke, so that the run's state can still be read after Execute.
  SSymAutoLayoutRun run(layout);
  EXPECT_EQ(run.Execute(), 1);
  // The first spacing becomes the vertical one, the second the link spacing and the third the
  // horizontal one. Three different values make a mix-up show.
  EXPECT_EQ(run.GetState().m_nVert, 9000);
  EXPECT_EQ(run.GetState().m_nLink, 3000);
  EXPECT_EQ(run.GetState().m_nHorz, 4000);
  EXPECT_EQ(stays->GetClipRect(0, 0), SSymRect(0, 10000, 4800, 6400));
  // The symbol that stays ends at 6400, so with 9000 below it the moved top is expected at -2600.
  EXPECT_NEAR(moved->GetClipRect(0, 0).GetMaxY(), 6400 - 9000, 1) << "the layout object's first spacing below";
}

// Nine overlapping boxes: 0-1, 2-3 and 4-5 are pairs, 8 is linked to itself, 6 and 7 have no link.
// That gives five structures, with the self-linked symbol at index 3 and the two loose ones at
// index 4.
TEST_F(LayoutRun, LinkedGroupsAreStructuresPackedApart) {
  std::vector<TSym*> s;
  for (int i = 0; i < 9; ++i) s.push_back(Put(SSymRect(i * 100, 999, i * 100 + 999, 0)));  // all on each other
  Tie(s[0], s[1]);
  Tie(s[2], s[3]);
  Tie(s[4], s[5]);
  Tie(s[8], s[8]);
  SComTable<ISSymbol> all;
  for (TSym* t : s) all.Add(t->Sym());
  SSymAutoLayoutParam param(Diagram(), &all);
  SSymAutoLayout layout(param);
  SSymAutoLayoutRun run(layout);
  // Structures are made from the nodes, so the nodes come first. These two steps group the
  // symbols; the placement checked further down comes from the full Invoke.
  run.CreateNodes();
  run.CreateStructures();
  ASSERT_EQ(run.GetStructures().size(), 5u)
      << "three pairs, the symbol linked to itself alone, then the unlinked symbols together";
  ASSERT_EQ(run.GetStructures()[3]->m_pending.GetCount(), 1);
  EXPECT_EQ(run.GetStructures()[3]->m_pending.GetAt(0)->GetSymbol(), s[8]->Sym());
  EXPECT_EQ(run.GetStructures()[4]->m_pending.GetCount(), 2);
  EXPECT_EQ(layout.Invoke(), 1);
  for (std::size_t i = 0; i < s.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_TRUE(Apart(s[i]->GetClipRect(0, 0), s[j]->GetClipRect(0, 0))) << i << " over " << j;
    }
}

// ---- applying -----------------------------------------------------------------------------------------------

TEST_F(LayoutRun, OffsetsRoundToTheGridHalvesUpward) {
  // The results match the offset plus 500, rounded down to a multiple of 1000: 1500 gives 2000,
  // -1500 gives -1000, and -1501 gives -2000. Integer division that cuts toward zero would turn
  // that last one into -1000.
  struct Case {
    LONG offset, moved;
  } cases[] = {{1499, 1000}, {1500, 2000}, {-1500, -1000}, {-1501, -2000}, {499, 0}, {500, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    TSym* t = Make<TSym>(SSymRect(0, 999, 999, 0));
    SSymAutoLayoutNode node(t->Sym());
    SSymAutoLayoutStruct s(nullptr);
    // The table takes the node's address. The node is declared before s and so outlives it; keep
    // that order.
    s.m_placed.Add(&node);
    node.m_dx = c.offset;
    node.m_dy = c.offset;
    // The second argument is the grid step. Other tests here pass 0, which applies the offsets
    // unrounded.
    EXPECT_EQ(s.MoveSymbols(nullptr, 1000), 1);
    // The symbol starts with its left and bottom edges at 0, so these coordinates are the offset
    // that was really applied.
    EXPECT_EQ(t->GetClipRect(0, 0).x1, c.moved);
    EXPECT_EQ(t->GetClipRect(0, 0).y2, c.moved);
  }
}

// The limit of 900000 holds for the centre, not the edges. In x, 898999 + 5000 would pass it, so
// the move is cut to 1001 and the right edge ends at 900500. In y, the centre goes from 500 to
// -900000 instead of about -2000000.
TEST_F(LayoutRun, MovesKeepTheCentreInsideTheDrawingArea) {
  TSym* t = Make<TSym>(SSymRect(898500, 1000, 899499, 0));  // centre x 898999
  SSymAutoLayoutNode node(t->Sym());
  SSymAutoLayoutStruct s(nullptr);
  s.m_placed.Add(&node);
  node.m_dx = 5000;
  node.m_dy = -2000000;
  s.MoveSymbols(nullptr, 0);
  const SSymRect r = t->GetClipRect(0, 0);
  EXPECT_EQ((r.x1 + r.x2) / 2, 900000);
  EXPECT_EQ((r.y1 + r.y2) / 2, -900000);
}

// The limit is on the squared length of the move. (600, 200) gives 360000 + 40000 = 400000 and the
// bend goes, leaving two points; (600, 100) gives 370000 and the bend stays; (0, -700) gives
// 490000, so the sign does not matter.
TEST_F(LayoutRun, LinksAreStraightenedOnlyPastTheThreshold) {
  struct Case {
    LONG dx, dy;
    int points;
  } cases[] = {{600, 200, 2}, {600, 100, 3}, {0, -700, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dy);
    SSymRectangle* a = Box(SSymRect(0, 1000, 1000, 0));
    SSymRectangle* b = Box(SSymRect(20000, 1000, 21000, 0));
    SSymLinkBase* l = Link(a, b, SSymListPt{{1000, 500}, {10000, 8000}, {20000, 500}});
    SSymAutoLayoutNode na(a->Sym()), nb(b->Sym());
    SSymAutoLayoutLink link(l->Sym());
    // The link is tied to its nodes here and never handed to s itself.
    link.SetSourceNode(&na);
    link.SetDestNode(&nb);
    SSymAutoLayoutStruct s(nullptr);
    // Just the source node is placed, so b stays where it is and the link has one moving end.
    s.m_placed.Add(&na);
    na.m_dx = c.dx;
    na.m_dy = c.dy;
    s.MoveSymbols(nullptr, 0);
    EXPECT_EQ(l->ListPt.GetCount(), c.points);
    EXPECT_EQ(l->ListPt[0], SSymPoint(1000 + c.dx, 500 + c.dy)) << "the end follows its symbol";
  }
}

// The move is far past the threshold, yet nothing is straightened: a loop cut down to its two ends
// would lie on its own box. Each point shifts by the same offset, so (2000, 2000) becomes (52000,
// -1000).
TEST_F(LayoutRun, ASelfLinkKeepsItsLoop) {
  SSymRectangle* a = Box(SSymRect(0, 1000, 1000, 0));
  const SSymListPt loop{{1000, 500}, {2000, 500}, {2000, 2000}, {500, 2000}, {500, 1000}};
  SSymLinkBase* l = Link(a, a, loop);
  SSymAutoLayoutNode na(a->Sym());
  SSymAutoLayoutLink link(l->Sym());
  link.SetSourceNode(&na);
  link.SetDestNode(&na);
  // A link from a node to itself adds nothing to the node's degree.
  EXPECT_EQ(na.GetDegree(), 0);
  SSymAutoLayoutStruct s(nullptr);
  s.m_placed.Add(&na);
  na.m_dx = 50000;
  na.m_dy = -3000;
  s.MoveSymbols(nullptr, 0);
  ASSERT_EQ(l->ListPt.GetCount(), loop.GetCount());
  for (int i = 0; i < loop.GetCount(); ++i)
    EXPECT_EQ(l->ListPt[i], SSymPoint(loop[i].x + 50000, loop[i].y - 3000)) << i;
}


// A whole run over a box with a loop of bend points: a far move carries the
// loop along (every point by the box's offset), a small one leaves its bends
// where they were and moves only its ends with the box. So also where the
// diagram routes its links and the loop still waits for its routing when the
// run starts (the router would draw a loop of its own). The undo gives the
// loop back.
TEST_F(LayoutRun, ARunCarriesASelfLinksLoopOrKeepsItsBends) {
  // The boxes are chosen to fall on either side of the limit. The small one, centred as in
  // OneSymbolIsCentredOnTheOrigin, would go by (-300, 200), which is 130000 squared; the large one
  // has its centre 25000 from the origin on both axes.
  struct Case {
    const char* name;
    SSymRect box;
    bool far, routing;
  } cases[] = {
      {"far", SSymRect(0, 50000, 50000, 0), true, false},
      {"far, links routed", SSymRect(0, 50000, 50000, 0), true, true},
      {"small", SSymRect(-201, 301, 798, -698), false, false},
      {"small, links routed", SSymRect(-201, 301, 798, -698), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_diagram = Make<TDiagram>();
    SSymLayoutEngine::Reset(SString());
    // Installs the routing preference before the box and link are made, and puts the former finder
    // back in its destructor, so also when a failing ASSERT leaves the test early. The member on
    // must stay declared before former, whose initialiser reads it.
    struct Routing {
      bool on;
      SSymDispPrefFinder former = on ? SSymSetDispPrefFinder(&FindRoutingPref) : nullptr;
      ~Routing() {
        if (on) SSymSetDispPrefFinder(former);
      }
    } routing{c.routing};
    const SSymRect& b = c.box;
    SSymRectangle* a = PutBox(b);
    // The y axis points up, so the height is y1 - y2. For the 50000 box the loop runs (50000,
    // 40000), (60000, 40000), (60000, 60000), (40000, 60000), (40000, 50000).
    const LONG w = b.x2 - b.x1, h = b.y1 - b.y2;
    // Out of the right side, round above the box, back into its top.
    const SSymListPt loop{{b.x2, b.y2 + h * 4 / 5},
                          {b.x2 + w / 5, b.y2 + h * 4 / 5},
                          {b.x2 + w / 5, b.y1 + h / 5},
                          {b.x1 + w * 4 / 5, b.y1 + h / 5},
                          {b.x1 + w * 4 / 5, b.y1}};
    SSymLinkBase* l = PutLink(a, a, loop);
    EXPECT_EQ(Run(), 1);
    const SSymRect moved = a->GetClipRect(0, 0);
    const SSymSize by(moved.x1 - b.x1, moved.y1 - b.y1);
    // Widened first, since the square of 46341 or more no longer fits a 32-bit LONG.
    const long long square = static_cast<long long>(by.cx) * by.cx + static_cast<long long>(by.cy) * by.cy;
    // Checks the case itself: had the box moved to the other side of the limit, the points below
    // would be held to the wrong rule.
    ASSERT_EQ(square >= 400000, c.far) << by.cx << ", " << by.cy;
    ASSERT_EQ(l->ListPt.GetCount(), loop.GetCount());
    const int last = loop.GetCount() - 1;
    for (int i = 0; i <= last; ++i) {
      // The two ends sit on the box and go with it in either case; the bends between them follow
      // on a far move alone.
      const bool follows = c.far || i == 0 || i == last;
      EXPECT_EQ(l->ListPt[i], follows ? SSymPoint(loop[i].x + by.cx, loop[i].y + by.cy) : loop[i]) << i;
    }
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(a->GetClipRect(0, 0), b);
    ASSERT_EQ(l->ListPt.GetCount(), loop.GetCount());
    for (int i = 0; i <= last; ++i) EXPECT_EQ(l->ListPt[i], loop[i]) << "undone " << i;
  }
}

// ---- one undo step -----------------------------------------------------------------------------------------

TEST_F(LayoutRun, EveryRunIsOneUndoStepThatRestoresEverything) {
  // Three groups: boxes 0, 1 and 2 linked in a triangle, 3 and 4 as a pair, and 5 alone. Two of
  // the links have bend points, so the undo has to restore whole point lists and not just the
  // ends.
  std::vector<SSymRectangle*> boxes;
  for (int i = 0; i < 6; ++i) boxes.push_back(PutBox(SSymRect(i * 7000, 3000 + i * 900, i * 7000 + 4000, i * 900)));
  std::vector<SSymLinkBase*> links;
  auto centre = [&](int i) { return boxes[i]->m_rect.GetCenter(); };
  links.push_back(PutLink(boxes[0], boxes[1], SSymListPt{centre(0), {3000, 9000}, centre(1)}));
  links.push_back(PutLink(boxes[1], boxes[2], SSymListPt{centre(1), centre(2)}));
  links.push_back(PutLink(boxes[0], boxes[2], SSymListPt{centre(0), {8000, -9000}, {9000, -9000}, centre(2)}));
  links.push_back(PutLink(boxes[3], boxes[4], SSymListPt{centre(3), centre(4)}));
  std::vector<SSymRect> rects;
  std::vector<std::vector<SSymPoint>> lists;
  // Overwrites rects and lists on each call, which is why the state before the run is copied out
  // of them.
  auto snapshot = [&] {
    rects.clear();
    lists.clear();
    for (SSymRectangle* b : boxes) rects.push_back(b->m_rect);
    for (SSymLinkBase* l : links) {
      lists.emplace_back();
      for (int i = 0; i < l->ListPt.GetCount(); ++i) lists.back().push_back(l->ListPt[i]);
    }
  };
  snapshot();
  const auto rectsBefore = rects;
  const auto listsBefore = lists;
  // Counted after the boxes and links are in, so steps from setting up the diagram do not blur the
  // comparison.
  const int steps = m_session->GetUndoCount();
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1) << "one step";
  snapshot();
  EXPECT_NE(rects, rectsBefore) << "the run moved something";
  ASSERT_EQ(m_session->Undo(), S_OK);
  snapshot();
  EXPECT_EQ(rects, rectsBefore);
  EXPECT_EQ(lists, listsBefore);
}

// ---- synonyms --------------------------------------------------------------------------------------------------

TEST_F(LayoutRun, APartialRunShowsASymbolAgainWhereItsLinkLeavesThePart) {
  // A run chosen by the user goes by m_bSynonymsPartial, an automatic one by the registry setting,
  // which counts as on when not set. The last two rows give the partial option the opposite value
  // to show that an automatic run ignores it.
  struct Case {
    const char* name;
    BYTE automatic, partial;
    long inAutoLayout;  // -1: not set
    bool synonym;
  } cases[] = {
      {"chosen by the user, synonyms for parts", 0, 1, -1, true},
      {"chosen by the user, no synonyms", 0, 0, -1, false},
      {"automatic, default setting", 1, 0, -1, true},
      {"automatic, setting off", 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs its own first reading. Clearing the registry at the end of the pass removes
    // the written value but not the one already kept.
    SSymAutoLayoutRun::ForgetSettings();
    if (c.inAutoLayout >= 0) SetGeneral("SynonymsInAutoLayout", c.inAutoLayout);
    TCloneSym* inside = Put<TCloneSym>(SSymRect(0, 999, 999, 0));
    TSym* outside = Put(SSymRect(50000, 999, 50999, 0));
    TLink* leaving = Tie(inside, outside);
    // Taken anew on each pass, because the diagram is not replaced and still holds the symbols of
    // earlier rows.
    const int before = m_diagram->GetCount();
    SComTable<ISSymbol> subset;
    subset.Add(inside->Sym());
    EXPECT_EQ(Run(&subset, c.automatic, c.partial), 1);
    EXPECT_EQ(m_diagram->GetCount(), before + (c.synonym ? 1 : 0));
    EXPECT_EQ(EndOf(leaving, 0) != inside->Sym(), c.synonym) << "the link goes to the synonym";
    EXPECT_EQ(EndOf(leaving, 1), outside->Sym());
    KvRegReset();
  }
}

// The setting is read once, on the first automatic run, and kept.
TEST_F(LayoutRun, TheSynonymSettingIsReadOncePerProcess) {
  SetGeneral("SynonymsInAutoLayout", 0);
  EXPECT_FALSE(SSymAutoLayoutRun::IsSynonymsInAutoLayout());
  SetGeneral("SynonymsInAutoLayout", 1);
  EXPECT_FALSE(SSymAutoLayoutRun::IsSynonymsInAutoLayout()) << "kept from the first reading";
  TCloneSym* inside = Put<TCloneSym>(SSymRect(0, 999, 999, 0));
  TSym* outside = Put(SSymRect(50000, 999, 50999, 0));
  TLink* leaving = Tie(inside, outside);
  SComTable<ISSymbol> subset;
  subset.Add(inside->Sym());
  // Automatic, with the registry now at 1 and the partial option on by default: what stops the
  // synonym is the 0 kept from the first reading.
  EXPECT_EQ(Run(&subset, 1), 1);
  EXPECT_EQ(EndOf(leaving, 0), inside->Sym()) << "no synonym, as first read";
}

// A run lays out what was pending: the diagram's automatic-layout flag
// (2) goes, its other flags stay.
TEST_F(LayoutRun, TheRunClearsTheDiagramsPendingLayoutFlag) {
  SComWrap<ISRepObject, &IID_ISRepObject> diagram(Diagram());
  ASSERT_FALSE(diagram.IsNull());
  // Bit 2 alone is cleared: 3 becomes 1, 2 becomes 0, while 1 and 0 stay as they are.
  for (const LONG flags : {3, 2, 1, 0}) {
    SCOPED_TRACE(flags);
    ASSERT_EQ(diagram->SetAttribute(0x02010038, SRepVariant::Long(flags)), S_OK);
    Put(SSymRect(0, 999, 999, 0));
    EXPECT_EQ(Run(), 1);
    SRepVariant now;
    ASSERT_EQ(diagram->GetAttribute(0x02010038, &now), S_OK);
    EXPECT_EQ(now.GetLONG(), flags & ~2);
  }
}

// Fills the synonym record by hand, as if a run had made the clone and moved the link's end 0 onto
// it, and then takes it back.
TEST_F(LayoutRun, LinksGoBackBeforeTheSynonymsAreDeleted) {
  TSym* original = Put(SSymRect(0, 999, 999, 0));
  TSym* other = Put(SSymRect(9000, 999, 9999, 0));
  TSym* clone = Put(SSymRect(0, 999, 999, 0));
  TLink* l = Tie(original, other);
  SSymAutoLayoutSynonyms synonyms;
  synonyms.m_created.Add(clone->Sym());
  SSymPoint was;
  // Read before the end is attached to the clone; afterwards the old point could no longer be
  // asked from the link.
  l->GetAttachPoint(was, 0);
  l->AttachSym(0, clone->Linkable(), SSymPoint(500, 500));
  synonyms.m_movedEnds.push_back({SComWrap<ISSymLink>(l->Sym()), 0, SComWrap<ISSymLinkable>(original->Sym()), was});
  // The ends must be back on the original before the clone goes, since a link still attached to a
  // deleted symbol could be lost with it.
  synonyms.Undo();
  EXPECT_EQ(EndOf(l, 0), original->Sym());
  SSymPoint now;
  l->GetAttachPoint(now, 0);
  EXPECT_EQ(now, was);
  EXPECT_TRUE(clone->IsDeleted());
  EXPECT_FALSE(l->IsDeleted()) << "the link survives its synonym";
  // The list is emptied, so a further Undo finds no clone to delete again.
  EXPECT_EQ(synonyms.m_created.GetCount(), 0);
}

// ---- the trace file --------------------------------------------------------------------------------------------

TEST_F(LayoutRun, TheTraceIsWrittenOnlyWhenAskedAndStartsAfreshEachRun) {
  kvtest::TempDir dir("kvlayoutlog");
  SRepOption::m_sOutputLogPath = SString(dir.path.string());
  const std::string file = (dir.path / SSymAutoLayoutDumpFile::kDefaultName).string();
  std::vector<TSym*> s;
  // Four symbols and one link make the 5 that the trace counts. The linked pair is one structure
  // and the two loose symbols together are the second.
  for (int i = 0; i < 4; ++i) s.push_back(Put(SSymRect(i * 5000, 999, i * 5000 + 999, 0)));
  Tie(s[0], s[1]);

  SetGeneral("LogAutoLayout", 0);
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(dir.Files().empty()) << "no trace with 0";

  // Takes effect on the very next run without ForgetSettings, so unlike the synonym setting this
  // one is not kept from its first reading.
  SetGeneral("LogAutoLayout", 1);
  EXPECT_EQ(Run(), 1);
  const std::string first = kvtest::ReadFile(file);
  EXPECT_NE(first.find("AutoLayout: 5 symbols"), std::string::npos) << first;
  EXPECT_NE(first.find("structure 2"), std::string::npos) << first;
  // A shorter trace leaves nothing of the longer one behind.
  SComTable<ISSymbol> one;
  one.Add(s[3]->Sym());
  EXPECT_EQ(Run(&one), 1);
  const std::string second = kvtest::ReadFile(file);
  EXPECT_LT(second.size(), first.size());
  EXPECT_EQ(second.find("structure 2"), std::string::npos) << second;
  // The search runs from the end, so a result of 0 says that the last header is also at the start:
  // the second run's trace replaced the first and was not appended.
  EXPECT_EQ(second.rfind("AutoLayout:"), 0u) << second;
  // With or without a separator at the folder's end: the same file.
  SRepOption::m_sOutputLogPath = SString(dir.path.string() + "/");
  EXPECT_EQ(SSymAutoLayoutDumpFile::PathOf(SString("x.log")).ToUtf8(), (dir.path / "x.log").string());
  SRepOption::m_sOutputLogPath = SString((dir.path / "missing").string());
  SSymAutoLayoutDumpFile nowhere;
  EXPECT_FALSE(nowhere.IsEnabled()) << "a folder that does not exist leaves the trace off";
}

// ---- bad input -------------------------------------------------------------------------------------------------

TEST_F(LayoutRun, BadInputGivesACleanResultInsideTheDrawingArea) {
  enum Kind { Empty, EmptySubset, ZeroSize, MissingEnd, AtTheEdge, OnlyLinks, Huge };
  struct Case {
    const char* name;
    Kind kind;
  } cases[] = {
      {"an empty diagram", Empty},          {"an empty subset", EmptySubset},
      {"symbols of size 0", ZeroSize},      {"a link with a missing end", MissingEnd},
      {"symbols at the edge", AtTheEdge},   {"a subset of links only", OnlyLinks},
      {"a symbol as large as coordinates go", Huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_diagram = Make<TDiagram>();  // a fresh diagram per case
    SComTable<ISSymbol> subset;
    SComTable<ISSymbol>* use = nullptr;
    switch (c.kind) {
      case Empty: break;
      case EmptySubset:
        Put(SSymRect(0, 999, 999, 0));
        // The table is passed although it is empty, which asks for a run over no symbols, not over
        // the whole diagram.
        use = &subset;
        break;
      case ZeroSize:
        Put(SSymRect(0, 0, 0, 0));
        Put(SSymRect(100, 100, 100, 100));
        Tie(Put(SSymRect(7, 7, 7, 7)), Put(SSymRect(9, 9, 9, 9)));
        break;
      case MissingEnd: {
        TSym* a = Put(SSymRect(0, 999, 999, 0));
        TLink* l = Make<TLink>();
        // End 1 is never attached, so the run meets a link with a single node.
        l->AttachSym(0, a->Linkable(), SSymPoint(500, 500));
        m_diagram->Add(l->Sym());
        Put(SSymRect(5000, 999, 5999, 0));
        break;
      }
      case AtTheEdge:
        // Centres lie at 899500, just inside the limit, in opposite corners. The 30 boxes nearly
        // on top of each other need room that would lead past the edge.
        Tie(Put(SSymRect(899000, 900000, 900000, 899000)), Put(SSymRect(-900000, -899000, -899000, -900000)));
        for (int i = 0; i < 30; ++i) Put(SSymRect(899000 - i, -899000, 900000 - i, -900000));
        break;
      case Huge:
        // The width is 4294966000, more than a 32-bit LONG holds, so any size taken in LONG would
        // overflow.
        Tie(Put(SSymRect(-2147483000, 2147483000, 2147483000, -2147483000)), Put(SSymRect(0, 999, 999, 0)));
        Put(SSymRect(-2147483000, 5, 2147483000, 0));
        Put(SSymRect(0, 999, 999, 0));
        break;
      case OnlyLinks: {
        TLink* l = Tie(Put(SSymRect(0, 999, 999, 0)), Put(SSymRect(5000, 999, 5999, 0)));
        subset.Add(l->Sym());
        use = &subset;
        break;
      }
    }
    const int steps = m_session->GetUndoCount();
    EXPECT_EQ(Run(use), 1);
    // A run that has nothing to move may leave no step at all, hence at most one.
    EXPECT_LE(m_session->GetUndoCount(), steps + 1) << "one undo step or none";
    for (SRepObject* o : m_made) {
      auto* sym = dynamic_cast<TSym*>(o);
      // Skips made objects that are not symbols, such as the diagrams, and links, whose extent
      // follows from their ends. m_made is not cleared between cases, so symbols of earlier ones
      // are checked again.
      if (!sym || dynamic_cast<TLink*>(o)) continue;
      const SSymRect r = sym->GetClipRect(0, 0);
      // The sum is formed in 64 bits because two large coordinates of the same sign could overflow
      // a LONG.
      EXPECT_LE(std::abs((static_cast<long long>(r.x1) + r.x2) / 2), 900000);
      EXPECT_LE(std::abs((static_cast<long long>(r.y1) + r.y2) / 2), 900000);
    }
  }
}

TEST_F(LayoutRun, ALayoutObjectWithoutDiagramOrNotReadyDoesNotRun) {
  SSymAutoLayoutParam none(nullptr);
  SSymAutoLayout layout(none);
  EXPECT_EQ(layout.Invoke(), 0);
  // This object gets a diagram but no parameter object, and that is not enough for a run either.
  SSymAutoLayout bare(Diagram());
  EXPECT_EQ(bare.Invoke(), 0);
}

// Grids of boxes, each linked to its right and lower neighbour: graph nodes
// laid out on the grid of graph places, no box on another.
TEST_F(LayoutRun, GraphsAreLaidOutWithoutOverlaps) {
  for (int side : {3, 5, 8, 12}) {
    SCOPED_TRACE(side);
    m_diagram = Make<TDiagram>();
    std::vector<TSym*> s;
    // The boxes all start on the same spot, so whatever distance they have afterwards comes from
    // the run.
    for (int i = 0; i < side * side; ++i) s.push_back(Put(SSymRect(0, 999, 999, 0)));
    for (int i = 0; i < side * side; ++i) {
      // The last column has no right neighbour and the last row no lower one: with side 3, box 2
      // is not linked to 3, and boxes 6 to 8 get no link downward. Side 12 gives 144 boxes and 264
      // links.
      if (i % side != side - 1) Tie(s[i], s[i + 1]);
      if (i + side < side * side) Tie(s[i], s[i + side]);
    }
    EXPECT_EQ(Run(), 1);
    for (std::size_t i = 0; i < s.size(); ++i)
      for (std::size_t j = 0; j < i; ++j) {
        EXPECT_TRUE(Apart(s[i]->GetClipRect(0, 0), s[j]->GetClipRect(0, 0))) << i << " over " << j;
      }
  }
}

}  // namespace
