// The point-list tools: vertices fixed by releases, the line ended by a
// double click or a right press (whose release then does not flip tools),
// the first release at the press point ignored, too few points making
// nothing, and the polyline tool's link between two symbols with Control.
#include <gtest/gtest.h>

#include <vector>

#include "support/toolcreate_fixture.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintflink.h"
#include "sym/tools/symtoolpoly.h"

namespace {

const SMouseFlags kNone(0);
const SMouseFlags kCtrl(MK_CONTROL);

class ToolPoly : public CreateToolFixture {
 protected:
  // The tool of the record, current in the window.
  SSymToolPoly* Choose(const SClassInfo* record) {
    m_view->SetTool(record, 0);
    return dynamic_cast<SSymToolPoly*>(m_view->GetCurrentTool());
  }
};

TEST_F(ToolPoly, APolylineKeepsEveryVertexAndEndsOnADoubleClickOrARightPress) {
  SSymToolPoly* tool = Choose(&SSymToolPolyline::__clsinf);
  ASSERT_NE(tool, nullptr);
  const std::vector<SSymPoint> v = {SSymPoint(0, 0), SSymPoint(4000, 0), SSymPoint(4000, 3000)};
  for (UINT end : {UINT(WM_LBUTTONDBLCLK), UINT(WM_RBUTTONDOWN)}) {
    SCOPED_TRACE(end);
    const int steps = Steps();
    EXPECT_EQ(Draw(*tool, v, end), ISSymViewCapture::Drop);
    ISSymbol* made = Last();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetSymbolType(), 1);
    EXPECT_EQ(PointsOf(made), v);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(tool->GetTracker(), nullptr);
  }
  // The release of the right press that ended the line does not flip; the
  // next right release does.
  EXPECT_EQ(tool->IsRightEnd(), 1);
  tool->MouseRBtnUp(SSymPoint(), kNone);
  EXPECT_EQ(m_view->GetCurrentTool(), tool);
  tool->MouseRBtnUp(SSymPoint(), kNone);
  EXPECT_EQ(m_view->GetCurrentTool(), m_view->GetDefaultTool());
}

TEST_F(ToolPoly, TheFirstReleaseAtThePressPointAddsNoVertex) {
  SSymToolPoly* tool = Choose(&SSymToolPolyline::__clsinf);
  ASSERT_NE(tool, nullptr);
  Press(*tool, SSymPoint(0, 0));
  ASSERT_EQ(tool->CaptureStart(kNone, SSymPoint(0, 0)), 1);
  EXPECT_EQ(tool->CaptureQueryContinue(WM_LBUTTONUP, kNone, SSymPoint(0, 0)), ISSymViewCapture::Continue);
  tool->CaptureOver(kNone, SSymPoint(5000, 0));
  EXPECT_EQ(tool->CaptureQueryContinue(WM_LBUTTONDOWN, kNone, SSymPoint(5000, 0)), ISSymViewCapture::Continue);
  EXPECT_EQ(tool->CaptureQueryContinue(WM_LBUTTONUP, kNone, SSymPoint(5000, 0)), ISSymViewCapture::Continue);
  EXPECT_EQ(tool->CaptureQueryContinue(WM_LBUTTONDBLCLK, kNone, SSymPoint(5000, 0)), ISSymViewCapture::Drop);
  tool->CaptureDrop(kNone, SSymPoint(5000, 0));
  EXPECT_EQ(PointsOf(Last()), (std::vector<SSymPoint>{SSymPoint(0, 0), SSymPoint(5000, 0)}));
}

TEST_F(ToolPoly, TooFewPointsMakeNothing) {
  struct Case {
    const char* name;
    const SClassInfo* record;
    std::vector<SSymPoint> vertices;
    int type;  // 0: nothing made
  } const cases[] = {
      {"polygon of two points", &SSymToolPolygon::__clsinf, {SSymPoint(0, 0), SSymPoint(4000, 0)}, 0},
      {"polygon of three points", &SSymToolPolygon::__clsinf,
       {SSymPoint(0, 0), SSymPoint(4000, 0), SSymPoint(4000, 3000)}, 2},
      {"polyline of one point", &SSymToolPolyline::__clsinf, {SSymPoint(0, 0)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SSymToolPoly* tool = Choose(c.record);
    ASSERT_NE(tool, nullptr);
    const std::size_t before = Symbols().size();
    const int steps = Steps();
    Draw(*tool, c.vertices, WM_LBUTTONDBLCLK);
    if (!c.type) {
      EXPECT_EQ(Symbols().size(), before);
      EXPECT_EQ(Steps(), steps);
      continue;
    }
    ASSERT_EQ(Symbols().size(), before + 1);
    EXPECT_EQ(Last()->GetSymbolType(), c.type);
    EXPECT_EQ(PointsOf(Last()), c.vertices);
    EXPECT_EQ(Steps(), steps + 1);
  }
}

TEST_F(ToolPoly, ControlFromOneSymbolToAnotherMakesALink) {
  SSymRectangle* a = PutBox(SSymRect(0, 4000, 4000, 0));
  SSymRectangle* b = PutBox(SSymRect(10000, 4000, 14000, 0));
  SSymToolPoly* tool = Choose(&SSymToolPolyline::__clsinf);
  ASSERT_NE(tool, nullptr);
  // The release on the second symbol ends the line there.
  EXPECT_EQ(Draw(*tool, {SSymPoint(2000, 2000), SSymPoint(7000, 6000), SSymPoint(12000, 2000)}, WM_LBUTTONDBLCLK,
                 kCtrl),
            ISSymViewCapture::Drop);
  ASSERT_EQ(Symbols().size(), 3u);
  ISSymbol* made = OfType(8);
  ASSERT_NE(made, nullptr);
  SComWrap<ISSymLink> link(made);
  ASSERT_FALSE(link.IsNull());
  SComOut<ISSymbol> source, target;
  link->GetAttachSym(0, &source);
  link->GetAttachSym(1, &target);
  EXPECT_TRUE(SRepAreSameObjects(source.Get(), a->Sym()));
  EXPECT_TRUE(SRepAreSameObjects(target.Get(), b->Sym()));
  {
    // Links and their ends hold each other: let go of the ends.
    SCurrentContextChange outside(Session(), nullptr);
    auto* madeLink = dynamic_cast<SSymLinkBase*>(SSymBase::FromInterface(made));
    ASSERT_NE(madeLink, nullptr);
    madeLink->DetachEnd(0);
    madeLink->DetachEnd(1);
  }

  // Begun with Control on empty space: nothing at the drop.
  const std::size_t before = Symbols().size();
  Draw(*tool, {SSymPoint(30000, 30000), SSymPoint(12000, 2000)}, WM_LBUTTONDBLCLK, kCtrl);
  EXPECT_EQ(Symbols().size(), before);
}

}  // namespace
