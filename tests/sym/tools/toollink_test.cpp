// The link tool: a link from one symbol to another along the line drawn,
// one undo step; bend points on empty space and inside the composite that
// holds the source until the line leaves it; a double click or a right
// press cancels; a link never joins a composite; and the bad input that
// must leave no link, no end hanging and no undo step.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/toolcreate_fixture.h"
#include "sym/symbol/symintflink.h"
#include "sym/tools/symtoollink.h"
#include "sym/tools/symtrackerpoly.h"
#include "win/winuser.h"

namespace {

const SMouseFlags kNone(0);

// A link tool whose hooks refuse what a test names.
class TPickyLinkTool : public TCreator<SSymToolLinkSym> {
 public:
  int AcceptLinkSource(ISSymLinkable* source) override { return !SRepAreSameObjects(source, refusedSource); }
  int AcceptLinkDest(ISSymLinkable*, ISSymLinkable* dest) override { return !SRepAreSameObjects(dest, refusedDest); }
  ISSymbol* refusedSource = nullptr;  // not counted
  ISSymbol* refusedDest = nullptr;
};

// A composite whose children under a point are hit, as the library's
// composites answer them.
class THitCompSym : public TCompSym {
 public:
  using TCompSymOf<TSym>::TCompSymOf;
  BOOL IsPtInSym(SSymCanvas& canvas, const SSymPoint& pt, int* part, ISSymbol** sub) override {
    SComTable<ISSymbol> children;
    if (sub) CompSym()->GetAllChildren(children, 0);
    for (int i = 0; i < children.GetCount(); ++i)
      if (ISSymbol* child = children.GetAt(i); child->IsPtInSym(canvas, pt, nullptr, nullptr)) {
        child->AddRef();
        *sub = child;
        return 1;
      }
    return TCompSym::IsPtInSym(canvas, pt, part, sub);
  }
};

class ToolLink : public ActiveToolFixture<SSymToolLinkSym> {
 protected:
  void SetUp() override {
    ActiveToolFixture<SSymToolLinkSym>::SetUp();
    m_a = PutBox(SSymRect(0, 4000, 4000, 0));
    m_b = PutBox(SSymRect(10000, 4000, 14000, 0));
  }
  void TearDown() override {
    // Links and their ends hold each other: let go of the ends of every
    // link the tool made.
    {
      SCurrentContextChange outside(Session(), nullptr);
      for (ISSymbol* s : Symbols())
        if (SComWrap<ISSymLink> link(s); !link.IsNull()) {
          link->DetachEnd(0);
          link->DetachEnd(1);
        }
    }
    ActiveToolFixture<SSymToolLinkSym>::TearDown();
  }
  // The links in the diagram.
  std::vector<ISSymbol*> Links() {
    std::vector<ISSymbol*> out;
    for (ISSymbol* s : Symbols())
      if (!SComWrap<ISSymLink>(s).IsNull()) out.push_back(s);
    return out;
  }
  static ISSymbol* EndOf(ISSymbol* link, int end) {
    SComOut<ISSymbol> at;
    SComWrap<ISSymLink>(link)->GetAttachSym(end, &at);
    return at.Get();
  }
  // Nothing was made and nothing hangs: no link, no link on either box,
  // no undo step since `steps`, the tool idle.
  void ExpectNothingMade(int steps, SSymToolLinkSym& tool) {
    EXPECT_TRUE(Links().empty());
    EXPECT_EQ(m_a->m_links.GetCount(), 0);
    EXPECT_EQ(m_b->m_links.GetCount(), 0);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(tool.GetTracker(), nullptr);
    EXPECT_EQ(tool.GetLinkSource(), nullptr);
    EXPECT_EQ(tool.GetLinkDest(), nullptr);
  }
  // From the middle of a, through a bend on empty space, to the middle of b.
  const std::vector<SSymPoint> m_path = {SSymPoint(2000, 2000), SSymPoint(7000, 6000), SSymPoint(12000, 2000)};
  SSymRectangle* m_a = nullptr;
  SSymRectangle* m_b = nullptr;
};

TEST_F(ToolLink, ALinkBetweenTwoSymbolsIsOneUndoStepUndoneAndRedone) {
  const int steps = Steps();
  EXPECT_EQ(Draw(m_tool, m_path, WM_LBUTTONDBLCLK), ISSymViewCapture::Drop);
  ASSERT_EQ(Links().size(), 1u);
  ISSymbol* link = Links()[0];
  EXPECT_EQ(link->GetSymbolType(), 8);
  EXPECT_EQ(EndOf(link, 0), m_a->Sym());
  EXPECT_EQ(EndOf(link, 1), m_b->Sym());
  EXPECT_EQ(PointsOf(link).size(), 3u);
  EXPECT_EQ(PointsOf(link)[1], m_path[1]);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(m_tool.GetTracker(), nullptr);
  EXPECT_EQ(m_tool.GetLinkSource(), nullptr);
  EXPECT_EQ(m_tool.GetLinkDest(), nullptr);
  // The tool stays current for the next link.
  EXPECT_EQ(m_view->GetSelection()->GetCount(), 0);

  ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
  EXPECT_TRUE(Links().empty());
  EXPECT_EQ(m_a->m_links.GetCount(), 0);
  EXPECT_EQ(m_b->m_links.GetCount(), 0);
  ASSERT_EQ(SymFixture::m_session->Redo(), S_OK);
  ASSERT_EQ(Links().size(), 1u);
  link = Links()[0];
  EXPECT_EQ(EndOf(link, 0), m_a->Sym());
  EXPECT_EQ(EndOf(link, 1), m_b->Sym());
  EXPECT_EQ(m_a->m_links.GetCount(), 1);
  EXPECT_EQ(m_b->m_links.GetCount(), 1);
  EXPECT_EQ(PointsOf(link)[1], m_path[1]);
}

TEST_F(ToolLink, ADoubleClickOrARightPressCancelsTheLink) {
  m_tool.Disactivate();
  m_view->SetTool(&SSymToolLinkSym::__clsinf, 0);
  auto* tool = dynamic_cast<SSymToolLinkSym*>(m_view->GetCurrentTool());
  ASSERT_NE(tool, nullptr);
  for (UINT end : {UINT(WM_LBUTTONDBLCLK), UINT(WM_RBUTTONDOWN)}) {
    SCOPED_TRACE(end);
    const int steps = Steps();
    EXPECT_EQ(Draw(*tool, {SSymPoint(2000, 2000), SSymPoint(7000, 6000)}, end), ISSymViewCapture::Cancel);
    ExpectNothingMade(steps, *tool);
    // Not even over a destination does either end a link.
    Press(*tool, SSymPoint(2000, 2000));
    ASSERT_EQ(tool->CaptureStart(kNone, SSymPoint(2000, 2000)), 1);
    tool->CaptureOver(kNone, SSymPoint(12000, 2000));
    EXPECT_EQ(tool->CaptureQueryContinue(end, kNone, SSymPoint(12000, 2000)), ISSymViewCapture::Cancel);
    tool->CaptureCancel();
    ExpectNothingMade(steps, *tool);
  }
  // The release of the right press that cancelled does not flip; the next does.
  tool->MouseRBtnUp(SSymPoint(), kNone);
  EXPECT_EQ(m_view->GetCurrentTool(), tool);
  tool->MouseRBtnUp(SSymPoint(), kNone);
  EXPECT_EQ(m_view->GetCurrentTool(), m_view->GetDefaultTool());
}

TEST_F(ToolLink, AReleaseOnTheSourceLinksItToItselfUnlessAtThePressPoint) {
  const int steps = Steps();
  EXPECT_EQ(Draw(m_tool, {SSymPoint(1000, 1000), SSymPoint(7000, 6000), SSymPoint(3000, 3000)}, WM_LBUTTONDBLCLK),
            ISSymViewCapture::Drop);
  ASSERT_EQ(Links().size(), 1u);
  EXPECT_EQ(EndOf(Links()[0], 0), m_a->Sym());
  EXPECT_EQ(EndOf(Links()[0], 1), m_a->Sym());
  EXPECT_EQ(Steps(), steps + 1);

  // Back where it began: no link; the pointer tool comes, the symbol selected.
  m_tool.Disactivate();
  m_view->SetTool(&SSymToolLinkSym::__clsinf, 0);
  auto* tool = dynamic_cast<SSymToolLinkSym*>(m_view->GetCurrentTool());
  ASSERT_NE(tool, nullptr);
  Press(*tool, SSymPoint(11000, 1000));
  ASSERT_EQ(tool->CaptureStart(kNone, SSymPoint(11000, 1000)), 1);
  tool->CaptureOver(kNone, SSymPoint(11000, 1000));
  ASSERT_EQ(tool->CaptureQueryContinue(WM_LBUTTONUP, kNone, SSymPoint(11000, 1000)), ISSymViewCapture::Drop);
  tool->CaptureDrop(kNone, SSymPoint(11000, 1000));
  EXPECT_EQ(Links().size(), 1u);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(m_view->GetCurrentTool(), m_view->GetDefaultTool());
  EXPECT_TRUE(m_view->SelectionContains(m_b->Sym()));
  EXPECT_EQ(tool->GetLinkSource(), nullptr);
  EXPECT_EQ(tool->GetLinkDest(), nullptr);
}

// ---- composites --------------------------------------------------------------------------------

TEST_F(ToolLink, AReleaseInsideTheCompositeHoldingTheSourceIsABendPoint) {
  TCompSym* comp = PutComposite<THitCompSym>(SSymRect(30000, 20000, 50000, 0));
  SSymRectangle* inner = PutBox(SSymRect(32000, 8000, 36000, 4000));
  ASSERT_EQ(m_tool.AddSymInComp(inner->Sym(), comp->Sym()), 1);
  ASSERT_TRUE(Holds(comp, inner->Sym()));
  const SSymPoint onInner(34000, 6000), onComp(45000, 15000), outside(60000, 15000);
  ASSERT_EQ(m_view->HitTest(onInner, 0, nullptr), inner->Sym());
  ASSERT_EQ(m_view->HitTest(onComp, 0, nullptr), comp->Sym());

  // Still inside the composite: the release on it fixes a bend point, and
  // the line goes on to b.
  Press(m_tool, onInner);
  ASSERT_EQ(m_tool.CaptureStart(kNone, onInner), 1);
  m_tool.CaptureOver(kNone, onComp);
  EXPECT_EQ(m_tool.CaptureQueryContinue(WM_LBUTTONUP, kNone, onComp), ISSymViewCapture::Continue);
  auto* band = dynamic_cast<SSymTrackerPolyline*>(m_tool.GetTracker());
  ASSERT_NE(band, nullptr);
  ASSERT_EQ(band->GetPoints().GetCount(), 3);
  EXPECT_EQ(band->GetPoints()[1], onComp);
  m_tool.CaptureOver(kNone, m_path[2]);
  EXPECT_EQ(m_tool.CaptureQueryContinue(WM_LBUTTONDOWN, kNone, m_path[2]), ISSymViewCapture::Continue);
  EXPECT_EQ(m_tool.CaptureQueryContinue(WM_LBUTTONUP, kNone, m_path[2]), ISSymViewCapture::Drop);
  m_tool.CaptureDrop(kNone, m_path[2]);
  // Once the line was out of it, the composite is the destination.
  EXPECT_EQ(Draw(m_tool, {onInner, outside, onComp}, WM_LBUTTONDBLCLK), ISSymViewCapture::Drop);
  const std::vector<ISSymbol*> links = Links();
  ASSERT_EQ(links.size(), 2u);
  const ISSymbol* const dests[] = {m_b->Sym(), comp->Sym()};
  for (std::size_t i = 0; i < links.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(EndOf(links[i], 0), inner->Sym());
    EXPECT_EQ(EndOf(links[i], 1), dests[i]);
    // A link never joins a composite: it stays at the diagram's level.
    EXPECT_FALSE(Holds(comp, links[i]));
  }
  // Drawn wholly inside the composite, from its child to the composite.
  const int steps = Steps();
  EXPECT_EQ(Draw(m_tool, {onInner, SSymPoint(40000, 10000), onComp}, WM_LBUTTONDBLCLK), ISSymViewCapture::Cancel);
  EXPECT_EQ(Links().size(), 2u);
  EXPECT_EQ(Steps(), steps);
}

// ---- bad input ---------------------------------------------------------------------------------

TEST_F(ToolLink, NoLinkToASymbolThatRefusesLinks) {
  // A symbol that is not linkable: no line starts on it, and a release on
  // it is only a bend point.
  SSymRectangle* closed = PutBox(SSymRect(20000, 4000, 24000, 0));
  closed->m_display &= ~SSymBase::DispLinkable;
  int steps = Steps();
  EXPECT_EQ(Draw(m_tool, {SSymPoint(22000, 2000), SSymPoint(12000, 2000)}, WM_LBUTTONDBLCLK),
            ISSymViewCapture::Cancel);
  ExpectNothingMade(steps, m_tool);
  EXPECT_EQ(Draw(m_tool, {SSymPoint(2000, 2000), SSymPoint(22000, 2000)}, WM_LBUTTONDBLCLK),
            ISSymViewCapture::Cancel);
  ExpectNothingMade(steps, m_tool);
  EXPECT_EQ(closed->m_links.GetCount(), 0);

  // A tool of the host that refuses the source or the destination.
  TPickyLinkTool picky;
  picky.Activate(m_view);
  picky.refusedSource = m_a->Sym();
  EXPECT_EQ(Draw(picky, m_path, WM_LBUTTONDBLCLK), ISSymViewCapture::Cancel);
  ExpectNothingMade(steps, picky);
  picky.refusedSource = nullptr;
  picky.refusedDest = m_b->Sym();
  // A refused destination cancels the whole line at once.
  EXPECT_EQ(Draw(picky, {m_path[0], m_path[2], SSymPoint(7000, 6000)}, WM_LBUTTONDBLCLK), ISSymViewCapture::Cancel);
  ExpectNothingMade(steps, picky);
  picky.refusedDest = nullptr;
  EXPECT_EQ(Draw(picky, m_path, WM_LBUTTONDBLCLK), ISSymViewCapture::Drop);
  EXPECT_EQ(Links().size(), 1u);
  picky.Disactivate();

  // An end that refuses the link when it is made (it was deleted while the
  // line was drawn): no link, no end left hanging, no undo step.
  steps = Steps();
  SSymRectangle* gone = PutBox(SSymRect(20000, 14000, 24000, 10000));
  Press(m_tool, m_path[0]);
  ASSERT_EQ(m_tool.CaptureStart(kNone, m_path[0]), 1);
  m_tool.CaptureOver(kNone, SSymPoint(22000, 12000));
  ASSERT_EQ(m_tool.CaptureQueryContinue(WM_LBUTTONUP, kNone, SSymPoint(22000, 12000)), ISSymViewCapture::Drop);
  {
    SCurrentContextChange outside(Session(), nullptr);
    ASSERT_EQ(gone->Delete(), S_OK);
  }
  const std::size_t links = m_a->m_links.GetCount();
  SExceptionDialog::ClearLog();
  m_tool.CaptureDrop(kNone, SSymPoint(22000, 12000));
  EXPECT_EQ(Links().size(), 1u);
  EXPECT_EQ(std::size_t(m_a->m_links.GetCount()), links);
  EXPECT_EQ(Steps(), steps);
  ASSERT_EQ(SExceptionDialog::Log().size(), 1u);
  EXPECT_EQ(SExceptionDialog::Log()[0].text.Find(SString(u"Creation of link symbol by tool")), 0);
  EXPECT_EQ(m_tool.GetLinkSource(), nullptr);
}

TEST_F(ToolLink, NothingIsMadeWithoutADiagramOrWhileTheSessionRefuses) {
  WhileRefusing([&] {
    const int steps = Steps();
    EXPECT_EQ(Draw(m_tool, m_path, WM_LBUTTONDBLCLK), ISSymViewCapture::Drop);
    ExpectNothingMade(steps, m_tool);
  });
  // A window without a diagram: no line starts.
  m_view->SetDiagram(nullptr);
  TCreator<SSymToolLinkSym> lone;
  lone.Activate(m_view);
  EXPECT_EQ(Draw(lone, m_path, WM_LBUTTONDBLCLK), ISSymViewCapture::Cancel);
  lone.Disactivate();
  // A tool serving no window starts none either.
  TCreator<SSymToolLinkSym> none;
  EXPECT_EQ(Draw(none, m_path, WM_LBUTTONDBLCLK), ISSymViewCapture::Cancel);
  none.CaptureDrop(kNone, m_path[2]);
  EXPECT_EQ(none.CaptureQueryContinue(WM_LBUTTONUP, kNone, m_path[2]), ISSymViewCapture::Continue);
  EXPECT_TRUE(Links().empty());
}

TEST_F(ToolLink, AClassTheHostRefusesOrALinkTheDiagramRefusesLeavesNothing) {
  struct Case {
    const char* name;
    bool override;
    SRegClassFunctions::CreateFn create;
    bool refuseAttach, failAttach;
  } const cases[] = {
      {"no creation", true, nullptr, false, false},
      {"an object that is no link", true, &TClassOverride::MakeNode, false, false},
      {"the diagram refuses it", false, nullptr, true, false},
      {"the diagram fails half way", false, nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<TClassOverride> refuse;
    if (c.override) refuse.emplace(CLSID_SSymLinkSym, c.create);
    m_view->refuseAttach = c.refuseAttach;
    m_view->failAttach = c.failAttach;
    SExceptionDialog::ClearLog();
    const int steps = Steps();
    EXPECT_EQ(Draw(m_tool, m_path, WM_LBUTTONDBLCLK), ISSymViewCapture::Drop);
    m_view->refuseAttach = m_view->failAttach = false;
    ExpectNothingMade(steps, m_tool);
    // Each is shown once, with the tool's text.
    ASSERT_EQ(SExceptionDialog::Log().size(), 1u);
    EXPECT_EQ(SExceptionDialog::Log()[0].text.Find(SString(u"Creation of link symbol by tool")), 0);
  }
  // The class is the library's again.
  EXPECT_EQ(Draw(m_tool, m_path, WM_LBUTTONDBLCLK), ISSymViewCapture::Drop);
  EXPECT_EQ(Links().size(), 1u);
}

// ---- through the window ------------------------------------------------------------------------

TEST_F(ToolLink, ADragThroughTheWindowsCaptureLinksTwoSymbols) {
  const POINT a = m_view->GetCanvas().VPtoDP(SSymPoint(2000, 2000));
  const POINT b = m_view->GetCanvas().VPtoDP(SSymPoint(12000, 2000));
  PressPlaying(m_tool, a,
               {KvMouseItem(10, WM_MOUSEMOVE, (a.x + b.x) / 2, a.y), KvMouseItem(20, WM_MOUSEMOVE, b.x, b.y),
                KvMouseItem(30, WM_LBUTTONUP, b.x, b.y)});
  ASSERT_EQ(Links().size(), 1u);
  EXPECT_EQ(EndOf(Links()[0], 0), m_a->Sym());
  EXPECT_EQ(EndOf(Links()[0], 1), m_b->Sym());
  EXPECT_EQ(m_tool.GetTracker(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
