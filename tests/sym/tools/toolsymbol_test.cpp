// The standard creation tool, seen through the rectangle tool: the drag's
// rectangle as built, one undo step per creation, the plain click and the
// press released where it began, placement into composites (wholly inside
// only, links never), the right button's flip, activation with and without
// Shift or a toolbar double-click, the command's enabling, and the bad
// input that must leave nothing half made.
#include <gtest/gtest.h>

#include "kvcore/stoolbar.h"
#include "support/toolcreate_fixture.h"
#include "sym/tools/symtoolshape.h"

namespace {

const SMouseFlags kNone(0);

// The fixture hands over m_tool already serving m_view; tests that need the window to choose its
// tool itself call Disactivate first.
class ToolSymbol : public ActiveToolFixture<SSymToolRectangle> {};

TEST_F(ToolSymbol, ADragHandsTheRectangleAsBuiltAndIsOneUndoStep) {
  const int steps = Steps();
  // The release lies beyond the last move, (4000, 2000) after (2500, 3000), so the rectangle has
  // to follow the release point.
  ASSERT_TRUE(Run(m_tool, SSymPoint(1000, 5000), {SSymPoint(2500, 3000)}, SSymPoint(4000, 2000)));
  ISSymbol* made = Last();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetSymbolType(), 3);
  EXPECT_EQ(SSymBase::FromInterface(made)->m_rect, SSymRect(1000, 2000, 4000, 5000));
  EXPECT_EQ(m_tool.GetTracker(), nullptr);
  EXPECT_EQ(Steps(), steps + 1);
  // The tool stays current and selects nothing.
  EXPECT_EQ(m_view->GetSelection()->GetCount(), 0);
  ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
  EXPECT_EQ(Symbols().size(), 0u);
  ASSERT_EQ(SymFixture::m_session->Redo(), S_OK);
  ASSERT_EQ(Symbols().size(), 1u);
  // The symbol is fetched again after the redo, so the check is on what the diagram holds now,
  // with the same rectangle as before the undo.
  EXPECT_EQ(SSymBase::FromInterface(Last())->m_rect, SSymRect(1000, 2000, 4000, 5000));
}

TEST_F(ToolSymbol, APressHeldAndReleasedWhereItBeganSelectsAndFlips) {
  SSymRectangle* box = PutBox(SSymRect(0, 4000, 6000, 0));
  m_tool.Disactivate();
  // The flip works on the window's current and previous tool, so the tool is set through the
  // window by its class and then read back from it, instead of using m_tool.
  m_view->SetTool(&SSymToolRectangle::__clsinf, 0);
  auto* tool = dynamic_cast<SSymToolSymbol*>(m_view->GetCurrentTool());
  ASSERT_NE(tool, nullptr);
  const int steps = Steps();
  // No move, and a release on the press point in the middle of the box (0 to 6000 by 0 to 4000):
  // the box must get selected, without a new symbol or an undo step.
  ASSERT_TRUE(Run(*tool, SSymPoint(3000, 2000), {}, SSymPoint(3000, 2000)));
  EXPECT_EQ(Symbols().size(), 1u);
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(m_view->GetCurrentTool(), m_view->GetDefaultTool());
  // The rectangle tool is kept as the previous one, which is what a later flip goes back to.
  EXPECT_EQ(m_view->GetPreviousTool(), tool);
  EXPECT_TRUE(m_view->SelectionContains(box->Sym()));
}

TEST_F(ToolSymbol, APlainClickOrACancelledWaitCreatesNothing) {
  const POINT at{200, 150};
  struct Case {
    const char* name;
    std::vector<KvInputItem> script;
  } const cases[] = {
      {"release", {KvMouseItem(10, WM_LBUTTONUP, at.x, at.y)}},
      {"Esc", {KvKeyItem(10, WM_KEYDOWN, VK_ESCAPE)}},
      {"right button", {KvMouseItem(10, WM_RBUTTONDOWN, at.x, at.y)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int steps = Steps();
    PressPlaying(m_tool, at, c.script);
    EXPECT_EQ(Symbols().size(), 0u);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(m_tool.GetTracker(), nullptr);
    // Whichever event ends the wait, the mouse capture must be given back, or later input would
    // still go to this window.
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(ToolSymbol, ADragThroughTheWindowsCaptureCreates) {
  PressPlaying(m_tool, POINT{100, 100},
               {KvMouseItem(10, WM_MOUSEMOVE, 160, 140), KvMouseItem(20, WM_MOUSEMOVE, 200, 180),
                KvMouseItem(30, WM_LBUTTONUP, 200, 180)});
  ASSERT_EQ(Symbols().size(), 1u);
  SSymRect r = SSymBase::FromInterface(Last())->m_rect;
  // Client y grows downwards and logical y upwards, so the release point b gives the lower edge
  // and the press point a the upper one. The moves on the way must leave no trace in the
  // rectangle.
  const SSymPoint a = Logical(m_view, POINT{100, 100}), b = Logical(m_view, POINT{200, 180});
  EXPECT_EQ(r, SSymRect(a.x, b.y, b.x, a.y));
  EXPECT_EQ(m_tool.GetTracker(), nullptr);
}

// ---- composites ---------------------------------------------------------------------------------

TEST_F(ToolSymbol, ARectangleJoinsACompositeOnlyWhollyInside) {
  struct Case {
    const char* name;
    // Offsets with negative y going down into the composite; a press at x -1 therefore starts one
    // unit left of its frame.
    SSymPoint press, drop;  // from the composite's upper-left corner
    bool child;
  } const cases[] = {
      {"inside", SSymPoint(2000, -2000), SSymPoint(6000, -6000), true},
      {"on the edge", SSymPoint(0, 0), SSymPoint(5000, -5000), true},
      {"one unit out", SSymPoint(-1, -2000), SSymPoint(6000, -6000), false},
  };
  // Each case puts its own composite 100000 units further right; at 20000 wide none of them
  // reaches the next case's drag.
  LONG x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCompSym* comp = PutComposite(SSymRect(x, 20000, x + 20000, 0));
    // The corner is taken from the composite's clip rectangle and not from the numbers passed in,
    // so that the edge cases are exact to the unit.
    const SSymRect frame = comp->Sym()->GetClipRect(0, 0);
    const SSymPoint corner(frame.GetMinX(), frame.GetMaxY());
    x += 100000;
    const int steps = Steps();
    // Read after the composite is in place, so it is included in the count and only the new
    // rectangle can change it.
    const std::size_t top = Symbols().size();
    ASSERT_TRUE(Run(m_tool, SSymPoint(corner.x + c.press.x, corner.y + c.press.y), {},
                    SSymPoint(corner.x + c.drop.x, corner.y + c.drop.y)));
    EXPECT_EQ(Steps(), steps + 1);
    SComTable<ISSymbol> children;
    comp->CompSym()->GetAllChildren(children, 0);
    if (c.child) {
      // A child is not counted among the top symbols: the number stays the same and the
      // composite's list grows instead.
      EXPECT_EQ(Symbols().size(), top);
      ASSERT_EQ(children.GetCount(), 1);
      EXPECT_EQ(children.GetAt(0)->GetSymbolType(), 3);
      // Undone as one: the child goes with its creation.
      ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
      SComTable<ISSymbol> after;
      comp->CompSym()->GetAllChildren(after, 0);
      EXPECT_EQ(after.GetCount(), 0);
      EXPECT_EQ(Symbols().size(), top);
      // The creation is redone before the loop goes on; the next case takes its own counts and so
      // is not disturbed by the child.
      ASSERT_EQ(SymFixture::m_session->Redo(), S_OK);
    } else {
      ASSERT_EQ(Symbols().size(), top + 1);
      EXPECT_EQ(children.GetCount(), 0);
    }
  }
}

TEST_F(ToolSymbol, ALinkNeverJoinsAComposite) {
  TCompSym* comp = PutComposite(SSymRect(0, 20000, 20000, 0));
  SSymRectangle* a = PutBox(SSymRect(1000, 5000, 3000, 3000));
  SSymRectangle* b = PutBox(SSymRect(8000, 5000, 10000, 3000));
  // The link runs from (3000, 4000) to (8000, 4000), well inside the composite, so its position
  // cannot be the reason for the refusal.
  SSymLinkBase* link = PutLink(a, b, SSymListPt{{3000, 4000}, {8000, 4000}});
  EXPECT_EQ(m_tool.AddSymInComp(link->Sym(), comp->Sym()), 0);
  EXPECT_FALSE(Holds(comp, link->Sym()));
  // With no composite given the answer is 0 too, here for a box that is no link.
  EXPECT_EQ(m_tool.AddSymInComp(a->Sym(), nullptr), 0);
}

TEST_F(ToolSymbol, TheSymbolDrawnIntoIsTheOwnerOfATextOutsideIt) {
  TCompSym* comp = PutComposite(SSymRect(0, 20000, 20000, 0));
  SSymRectangle* box = PutBox(SSymRect(2000, 8000, 6000, 4000));
  // The box and the composite both cover (3000, 6000), and the box has to be the one returned.
  // (10000, 10000) lies outside the box but still in the composite, and the last point in neither.
  EXPECT_EQ(m_tool.GetSymbolInDiag(SSymPoint(3000, 6000)), box->Sym());
  EXPECT_EQ(m_tool.GetSymbolInDiag(SSymPoint(10000, 10000)), comp->Sym());
  EXPECT_EQ(m_tool.GetSymbolInDiag(SSymPoint(90000, 90000)), nullptr);
}

// ---- the right button, activation, enabling ------------------------------------------------------

TEST_F(ToolSymbol, TheRightReleaseFlipsToThePointerAndBack) {
  m_tool.Disactivate();
  m_view->SetTool(&SSymToolRectangle::__clsinf, 0);
  SSymToolBase* rect = m_view->GetCurrentTool();
  // The release is sent straight to the tool without a press before it; the flip must not depend
  // on a drag.
  rect->MouseRBtnUp(SSymPoint(), kNone);
  EXPECT_EQ(m_view->GetCurrentTool(), m_view->GetDefaultTool());
  EXPECT_EQ(m_view->GetPreviousTool(), rect);
  m_view->OnToolFlip();
  EXPECT_EQ(m_view->GetCurrentTool(), rect);
}

TEST_F(ToolSymbol, ChoosingTheToolClearsTheSelectionUnlessShiftIsHeld) {
  SSymRectangle* box = PutBox(SSymRect(0, 4000, 6000, 0));
  // The selection is cleared while a tool is being activated, so this needs a tool of its own that
  // is not yet active.
  TCreator<SSymToolRectangle> tool;
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift" : "no Shift");
    m_view->GetSelection()->Add(box->Sym(), 0);
    // The key must be down during Activate, and it is let go directly afterwards so that it cannot
    // reach the next activation.
    if (shift) KvSetKeyState(VK_SHIFT, true);
    tool.Activate(m_view);
    KvSetKeyState(VK_SHIFT, false);
    EXPECT_EQ(m_view->SelectionContains(box->Sym()), shift ? 1 : 0);
    EXPECT_TRUE(tool.IsActive());
    tool.Disactivate();
    m_view->GetSelection()->Clear(0);
  }
  // A tool brought back keeps the selection.
  m_view->GetSelection()->Add(box->Sym(), 0);
  // The switch is static and so shared by the tools; it is put back right after the one activation
  // it is meant for.
  SSymToolBase::SetRestoreTool(1);
  tool.Activate(m_view);
  SSymToolBase::SetRestoreTool(0);
  EXPECT_TRUE(m_view->SelectionContains(box->Sym()));
  tool.Disactivate();
}

TEST_F(ToolSymbol, AToolbarDoubleClickSelectsTheTypeWithoutActivating) {
  SSymRectangle* box = PutBox(SSymRect(0, 4000, 6000, 0));
  SSymRectangle* other = PutBox(SSymRect(8000, 4000, 12000, 0));
  TCreator<SSymToolRectangle> tool;
  // The double-click mark belongs to the toolbar class and is read during Activate. It has to be
  // cleared afterwards, or the next activation would be taken for a double-click too.
  SToolBar::SetButtonDblClicked(1);
  tool.Activate(m_view);
  SToolBar::ClearButtonDblClick();
  EXPECT_FALSE(tool.IsActive());
  EXPECT_TRUE(m_view->SelectionContains(box->Sym()));
  EXPECT_TRUE(m_view->SelectionContains(other->Sym()));
}

TEST_F(ToolSymbol, TheCommandIsDisabledWhileTheSessionRefusesChanges) {
  // Never activated, so it has no window of its own and must judge by the one passed to
  // CanBeEnabled.
  TCreator<SSymToolRectangle> idle;
  struct Case {
    const char* name;
    BOOL readOnly, busy;
    int enabled;
  } const cases[] = {{"open", FALSE, FALSE, 1}, {"read-only", TRUE, FALSE, 0}, {"busy", FALSE, TRUE, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SymFixture::m_session->SetReadOnly(c.readOnly);
    SymFixture::m_session->SetBusy(c.busy);
    EXPECT_EQ(m_tool.CanBeEnabled(m_view), c.enabled);
    // A tool serving no window asks the window given.
    EXPECT_EQ(idle.CanBeEnabled(m_view), c.enabled);
  }
  SymFixture::m_session->SetReadOnly(FALSE);
  SymFixture::m_session->SetBusy(FALSE);
  // With neither a window of its own nor one passed in there is no session to refuse, and the
  // answer is 1.
  EXPECT_EQ(idle.CanBeEnabled(nullptr), 1);
}

// ---- bad input ---------------------------------------------------------------------------------

TEST_F(ToolSymbol, NothingIsMadeWithoutADiagramOrWhileTheSessionRefuses) {
  WhileRefusing([&] {
    // Read inside the lambda, so that a run of it compares with its own start.
    const int steps = Steps();
    EXPECT_TRUE(Run(m_tool, SSymPoint(1000, 5000), {}, SSymPoint(4000, 2000)));
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(m_tool.GetTracker(), nullptr);
  });
  EXPECT_EQ(Symbols().size(), 0u);

  // A window without a diagram: the tool has no session.
  m_view->SetDiagram(nullptr);
  // Activated only after the diagram has been taken from the window, which leaves the tool without
  // a session from its start. The drag still runs to its end but has nowhere to put a symbol.
  TCreator<SSymToolRectangle> lone;
  lone.Activate(m_view);
  EXPECT_EQ(lone.GetSession(), nullptr);
  ASSERT_TRUE(Run(lone, SSymPoint(1000, 5000), {}, SSymPoint(4000, 2000)));
  EXPECT_EQ(lone.GetSymbolInDiag(SSymPoint(1000, 5000)), nullptr);
  lone.Disactivate();
  // A tool serving no window does not start a drag.
  TCreator<SSymToolRectangle> none;
  // The callbacks come without Activate and without CaptureStart, so each has to cope with a
  // missing window and a missing tracker by itself.
  none.MouseLBtnDown(SSymPoint(), kNone);
  none.CaptureDrop(kNone, SSymPoint(5, 5));
  none.MouseRBtnUp(SSymPoint(), kNone);
  EXPECT_EQ(Symbols().size(), 0u);
}

TEST_F(ToolSymbol, AClassTheHostRefusesOrThatFailsHalfWayLeavesNothing) {
  struct Case {
    const char* name;
    SRegClassFunctions::CreateFn create;
    // A class with no creation function is given up silently, while an object of the wrong kind
    // raises an error that is logged.
    bool shown;
  } const cases[] = {
      {"no creation", nullptr, false},
      {"an object that is no symbol", &TClassOverride::MakeNode, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TClassOverride refuse(CLSID_SSymRectangle, c.create);
    // The number of entries is checked exactly, so those of the case before must go first.
    SExceptionDialog::ClearLog();
    const int steps = Steps();
    ASSERT_TRUE(Run(m_tool, SSymPoint(1000, 5000), {}, SSymPoint(4000, 2000)));
    EXPECT_EQ(Symbols().size(), 0u);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(m_tool.GetTracker(), nullptr);
    ASSERT_EQ(SExceptionDialog::Log().size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(SExceptionDialog::Log()[0].text.Find(SString(u"Creation of link symbol by tool")), 0);
    }
  }
  // The class is the library's again.
  ASSERT_TRUE(Run(m_tool, SSymPoint(1000, 5000), {}, SSymPoint(4000, 2000)));
  EXPECT_EQ(Symbols().size(), 1u);
}

}  // namespace
