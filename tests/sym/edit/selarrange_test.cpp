// Arranging the selected symbols and links through the selection's
// commands: symbols to the middle of their neighbours, links straight or
// looped, route ends onto the centres, labels back in place; each one undo
// step with its message, undone and redone exactly, and bad input left
// without a change.
#include <functional>
#include <string>
#include <vector>

#include "kvrep/srepvariant.h"
#include "support/selection_fixture.h"
#include "sym/edit/symseldispatch.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/links/symlinkstd.h"
#include "sym/symbol/symintfplace.h"

namespace {

std::string Text(const SSymListPt& pts) { return PointsText(pts); }

// A symbol placed in a swimlane.
class TInLane : public SRepFaces<TInLane, TSym, ISSymInSwim> {
 public:
  explicit TInLane(ISRepSession* s) : SRepFaces(s) {}
  void AfterMove() override {}
};

// A link that has no point list.
class TNoPoints : public TLink {
 public:
  explicit TNoPoints(ISRepSession* s) : TLink(s) {}
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (iid == IID_ISSymPolyline) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    return TLink::QueryInterface(iid, ppv);
  }
};

class SelArrange : public SelectionFixture {
 protected:
  // A box of 1001 x 1001 units centred on (x, y).
  SSymRectangle* BoxAt(LONG x, LONG y) { return PutBox(SSymRect(x - 500, y + 500, x + 500, y - 500)); }
  static SSymPoint Centre(SSymBase* s) {
    const SSymRect r = s->GetClipRect(0, 0);
    return SSymPoint((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  }
  // Runs a command through the dispatcher as a user step: one undo step
  // with the message, undone and redone exactly.
  void Command(void (SSymSelectionDispatch::*handler)(), const std::string& message) {
    StepOf(
        [&] {
          (m_dispatch.*handler)();
          return S_OK;
        },
        message);
  }
  // Runs a command that must change nothing: no undo step, the same state.
  void NoChange(void (SSymSelectionDispatch::*handler)(), const std::string& name) {
    const SessionState before = State();
    const int steps = m_session->GetUndoCount();
    (m_dispatch.*handler)();
    EXPECT_EQ(m_session->GetUndoCount(), steps) << name;
    EXPECT_EQ(SessionState::Diff(before, State()), "") << name;
  }

  SSymSelectionDispatch m_dispatch{&m_selection};
};

constexpr char kMoved[] = "Changing position of symbols";
constexpr char kPoints[] = "Changing list of points of a polyline symbol";

// ---- arranging symbols ------------------------------------------------------------------------------

TEST_F(SelArrange, ASymbolMovesToTheMeanCentreOfItsNeighbours) {
  struct Case {
    const char* name;
    // Centres of the neighbours, and which of them a second link reaches.
    std::vector<SSymPoint> neighbours;
    bool twice;
    bool selfLink;
    SSymPoint want;  // the centre of the arranged symbol (0, 0 before)
  };
  const std::vector<Case> cases = {
      {"two neighbours", {{10000, 4000}, {20000, 9000}}, false, false, {15000, 6500}},
      // The mean truncates toward zero.
      {"a truncated mean", {{-10001, 3000}, {-20000, 3001}}, false, false, {-15000, 3000}},
      {"a neighbour reached twice counts once", {{10000, 4000}, {20000, 9000}}, true, false, {15000, 6500}},
      // The symbol is its own neighbour: (0 + 12000) / 2, (0 + 8000) / 2.
      {"a link to itself", {{12000, 8000}}, false, true, {6000, 4000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SSymRectangle* s = BoxAt(0, 0);
    std::vector<SSymRectangle*> others;
    for (const SSymPoint& p : c.neighbours) {
      others.push_back(BoxAt(p.x, p.y));
      PutLink(s, others.back(), SSymListPt{SSymPoint(0, 0), p});
    }
    if (c.twice) PutLink(others[0], s, SSymListPt{c.neighbours[0], SSymPoint(0, 0)});
    if (c.selfLink) PutLink(s, s, SSymListPt{SSymPoint(0, 0), SSymPoint(400, 400)});
    Select({s});
    Command(&SSymSelectionDispatch::OnArrangeSymbol, kMoved);
    EXPECT_EQ(Centre(s), c.want);
    for (std::size_t i = 0; i < others.size(); ++i) EXPECT_EQ(Centre(others[i]), c.neighbours[i]) << i;
    // Arranged once, the symbol stays (unless it is its own neighbour).
    if (!c.selfLink) NoChange(&SSymSelectionDispatch::OnArrangeSymbol, "again");
  }
}

TEST_F(SelArrange, ASymbolStaysWithOneNeighbourOrInLineWithItsNeighbours) {
  struct Case {
    const char* name;
    std::vector<SSymPoint> neighbours;
  };
  const std::vector<Case> cases = {
      {"one neighbour", {{10000, 4000}}},
      {"in line across", {{10000, 0}, {-10000, 5000}}},   // mean (0, 2500): x already there
      {"in line upward", {{3000, 6000}, {5000, -6000}}},  // mean (4000, 0): y already there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SSymRectangle* s = BoxAt(0, 0);
    for (const SSymPoint& p : c.neighbours) PutLink(s, BoxAt(p.x, p.y), SSymListPt{SSymPoint(0, 0), p});
    Select({s});
    NoChange(&SSymSelectionDispatch::OnArrangeSymbol, c.name);
    EXPECT_EQ(Centre(s), SSymPoint(0, 0));
  }
}

TEST_F(SelArrange, SymbolsArrangedTogetherAreUndoneEachByItsOwnOffset) {
  // Two symbols between the same neighbours move by different offsets.
  SSymRectangle* a = BoxAt(0, 0);
  SSymRectangle* b = BoxAt(1000, 3000);
  SSymRectangle* n1 = BoxAt(10000, 4000);
  SSymRectangle* n2 = BoxAt(20000, 9000);
  for (SSymRectangle* s : {a, b}) {
    PutLink(s, n1, SSymListPt{Centre(s), Centre(n1)});
    PutLink(s, n2, SSymListPt{Centre(s), Centre(n2)});
  }
  Select({a, b});
  Command(&SSymSelectionDispatch::OnArrangeSymbol, kMoved);
  EXPECT_EQ(Centre(a), SSymPoint(15000, 6500));
  EXPECT_EQ(Centre(b), SSymPoint(15000, 6500));
}

TEST_F(SelArrange, NothingIsArrangedWhileASelectedSymbolLiesInASwimlane) {
  SSymRectangle* s = BoxAt(0, 0);
  PutLink(s, BoxAt(10000, 4000), SSymListPt{SSymPoint(0, 0), SSymPoint(10000, 4000)});
  PutLink(s, BoxAt(20000, 9000), SSymListPt{SSymPoint(0, 0), SSymPoint(20000, 9000)});
  TInLane* inLane = Place<TInLane>(DiagramOwner());
  Select({s, inLane});
  NoChange(&SSymSelectionDispatch::OnArrangeSymbol, "in a lane");
  // Nor is the command offered.
  SCmdUI ui;
  m_dispatch.OnUpdateArrangeSymbol(&ui);
  EXPECT_FALSE(ui.m_bEnabled);
  Select({s});
  SCmdUI enabled;
  m_dispatch.OnUpdateArrangeSymbol(&enabled);
  EXPECT_TRUE(enabled.m_bEnabled);
  m_selection.Clear(0);
  SCmdUI empty;
  m_dispatch.OnUpdateArrangeSymbol(&empty);
  EXPECT_FALSE(empty.m_bEnabled);
}

// ---- arranging links and their points ----------------------------------------------------------------

TEST_F(SelArrange, ALinkRunsStraightBetweenTheCentresOrLoopsOnItsSymbol) {
  SSymRectangle* a = BoxAt(0, 0);
  SSymRectangle* b = BoxAt(20000, 9000);
  SSymLinkBase* across = PutLink(a, b, SSymListPt{{500, 0}, {500, 9000}, {19500, 9000}});
  // A 1001 x 2001 box centred on (40000, 0).
  SSymRectangle* c = PutBox(SSymRect(39500, 1000, 40500, -1000));
  SSymLinkBase* loop = PutLink(c, c, SSymListPt{{40500, 0}, {42000, 0}, {42000, 2000}, {40000, 1000}});
  Select({across, loop});
  Command(&SSymSelectionDispatch::OnArrangeLink, kPoints);
  EXPECT_EQ(Text(across->ListPt), Text(SSymListPt{{0, 0}, {20000, 9000}}));
  EXPECT_EQ(Text(loop->ListPt),
            Text(SSymListPt{{40300, 0}, {41001, 0}, {41001, 2001}, {40000, 2001}, {40000, 300}}));
  // Straight already: nothing is recorded.
  NoChange(&SSymSelectionDispatch::OnArrangeLink, "straight already");
}

TEST_F(SelArrange, ARoutedLinkKeepsItsInnerPointsAndTakesTheCentresAtItsEnds) {
  SSymRectangle* a = BoxAt(0, 0);
  SSymRectangle* b = BoxAt(20000, 9000);
  SSymLinkBase* routed = PutLink(a, b, SSymListPt{{500, 0}, {8000, 0}, {8000, 9000}, {19500, 9000}});
  SSymLinkBase* loop = PutLink(a, a, SSymListPt{{500, 0}, {2000, 0}, {2000, 2000}, {0, 500}});
  Select({routed, loop});
  Command(&SSymSelectionDispatch::OnArrangePoint, kPoints);
  EXPECT_EQ(Text(routed->ListPt), Text(SSymListPt{{0, 0}, {8000, 0}, {8000, 9000}, {20000, 9000}}));
  // A link from a symbol to itself keeps its path.
  EXPECT_EQ(Text(loop->ListPt), Text(SSymListPt{{500, 0}, {2000, 0}, {2000, 2000}, {0, 500}}));
  NoChange(&SSymSelectionDispatch::OnArrangePoint, "on the centres already");
}

TEST_F(SelArrange, LabelsGoBackToTheirPlaces) {
  SSymRectangle* a = BoxAt(0, 0);
  SSymRectangle* b = BoxAt(20000, 0);
  SSymLinkBase* link = Link(a, b, SSymListPt{{500, 0}, {19500, 0}}, 0, CLSID_SSymLinkStd);
  m_diagram->Add(link->Sym());
  const LONG offsets[] = {SymAttr::CtrTxtOffset, SymAttr::SrcTxtOffset, SymAttr::DstTxtOffset};
  auto offset = [&](LONG id) {
    SRepVariant v;
    EXPECT_EQ(link->GetAttribute(id, &v), S_OK);
    const SRep_Point p = v.GetPOINT();
    return SSymPoint(p.x, p.y);
  };
  {
    SCurrentContextChange outside(Session(), nullptr);
    LONG k = 1;
    for (LONG id : offsets) {
      SRepVariant v;
      v.SetPOINT(SRep_Point{300 * k, -200 * k});
      ASSERT_EQ(link->SetAttribute(id, v), S_OK);
      ++k;
    }
  }
  Select({a, link});
  Command(&SSymSelectionDispatch::OnArrangeText, "");
  for (LONG id : offsets) EXPECT_EQ(offset(id), SSymPoint(0, 0)) << id;
  // Offsets at (0, 0) already: the path is set again all the same.
  Command(&SSymSelectionDispatch::OnArrangeText, kPoints);
}

// ---- bad input -----------------------------------------------------------------------------------------

TEST_F(SelArrange, BadInputChangesNothing) {
  const std::vector<Op> ops = {
      {"arrange symbols", [](SSymSelection& s) { return s.ArrangeSymbols(); }},
      {"arrange links", [](SSymSelection& s) { return s.ArrangeLinks(); }},
      {"arrange points", [](SSymSelection& s) { return s.ArrangePoints(); }},
      {"arrange texts", [](SSymSelection& s) { return s.ArrangeTexts(); }},
      {"hide", [](SSymSelection& s) { return s.Hide(); }},
      {"normal size", [](SSymSelection& s) { return s.NormalSize(); }},
      {"fit to text", [](SSymSelection& s) { return s.AdjustText(); }},
  };
  SSymRectangle* a = BoxAt(0, 0);
  SSymRectangle* b = BoxAt(20000, 9000);
  SSymRectangle* c = BoxAt(-9000, 7000);
  SSymLinkBase* ab = PutLink(a, b, SSymListPt{{500, 0}, {8000, 0}, {19500, 9000}});
  PutLink(a, c, SSymListPt{{0, 0}, {-9000, 7000}});
  ExpectRefused(ops, {a, ab, c}, c);
}

TEST_F(SelArrange, LinksWithoutEndsOrAPointListAreLeftAlone) {
  SSymRectangle* a = BoxAt(0, 0);
  SSymRectangle* b = BoxAt(20000, 9000);
  SSymLinkBase* loose = PutLink(a, b, SSymListPt{{500, 0}, {8000, 0}, {19500, 9000}});
  {
    SCurrentContextChange outside(Session(), nullptr);
    loose->DetachEnd(1);
  }
  Select({loose});
  NoChange(&SSymSelectionDispatch::OnArrangeLink, "a free end: links");
  NoChange(&SSymSelectionDispatch::OnArrangePoint, "a free end: points");
  // A link without a point list: refused before the other link's labels
  // are touched.
  SSymLinkBase* other = Link(a, b, SSymListPt{{500, 0}, {19500, 9000}}, 0, CLSID_SSymLinkStd);
  m_diagram->Add(other->Sym());
  TNoPoints* bare = Make<TNoPoints>();
  DiagramOwner()->Add(bare->Sym());
  Select({other, bare});
  const SessionState before = State();
  const int steps = m_session->GetUndoCount();
  EXPECT_EQ(m_selection.ArrangeTexts(), E_POINTER);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
}

}  // namespace
