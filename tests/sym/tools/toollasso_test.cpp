// The lasso and the grabber: the outline they wrap the selection (lasso) or
// the diagram (grabber) in, selected alone and never part of the diagram; a
// press on its handle resizes the wrapped symbols as one rectangle in one
// undo step, a press inside it drags the selection (in its own window the
// wrapped symbols move as one step), a press elsewhere (lasso) starts a new
// rubber band; leaving the tool deletes the outline
// and leaves the symbols and the document's modified flag as they are.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "kvcore/stoolbar.h"
#include "support/link_fixture.h"
#include "support/tools_fixture.h"
#include "sym/composite/symcomposite.h"
#include "sym/edit/symselection.h"
#include "sym/symbol/symbase.h"
#include "sym/tools/symtoollasso.h"
#include "win/wininput.h"

namespace {

const SMouseFlags kNone(0);

// The selection's drags out of the window: noted, not run.
std::vector<SSymPoint> g_drags;

// An editing window whose mouse capture plays one drag straight through the
// tool's callbacks: the start at the first point, a move to the second and
// the drop there. Without a drag it ends the capture with a cancel.
class TDragView : public SSymViewEdit {
 public:
  DWORD CaptureMouse(ISSymViewCapture* tool, int waitForDrag) override {
    ++captures;
    waits.push_back(waitForDrag);
    if (!drag) return ISSymViewCapture::Cancel;
    const auto [from, to] = *drag;
    if (!tool->CaptureStart(kNone, from)) {
      tool->CaptureCancel();
      return ISSymViewCapture::Cancel;
    }
    tool->CaptureOver(kNone, to);
    if (during) during();
    tool->CaptureDrop(kNone, to);
    return ISSymViewCapture::Drop;
  }
  std::optional<std::pair<SSymPoint, SSymPoint>> drag;
  int DragSelection(const SSymPoint& point) override {
    g_drags.push_back(point);
    return 0;
  }
  int CanGroupSelection(const SSymCollection& symbols) override {
    return refuseGroup ? 0 : SSymViewEdit::CanGroupSelection(symbols);
  }
  std::function<void()> during;  // run between the move and the drop
  int captures = 0;
  std::vector<int> waits;
  bool refuseGroup = false;  // the window refuses to handle symbols as one group
};

// Selects a and b and makes the lasso the window's tool, which wraps them
// at once; the lasso, or null.
SSymToolLasso* LassoAround(SSymViewEdit* view, SSymBase* a, SSymBase* b) {
  view->GetSelection()->Add(a->Sym(), 1);
  view->GetSelection()->Add(b->Sym(), 1);
  view->SetTool(&SSymToolLasso::__clsinf, 0);
  return dynamic_cast<SSymToolLasso*>(view->GetCurrentTool());
}

class LassoFixture : public LinkFixtureOf<ToolsFixture> {
 protected:
  void SetUp() override {
    LinkFixtureOf<ToolsFixture>::SetUp();
    SToolBar::ClearButtonDblClick();
    g_drags.clear();
    m_view = OpenEdit<TDragView>();
    m_a = PutBox(SSymRect(0, 3000, 3000, 0));
    m_b = PutBox(SSymRect(6000, 3000, 9000, 0));
    m_c = PutBox(SSymRect(0, 9000, 3000, 6000));
  }
  void TearDown() override {
    SToolBar::ClearButtonDblClick();
    SymFixture::m_session->SetReadOnly(FALSE);
    LinkFixtureOf<ToolsFixture>::TearDown();
  }
  std::vector<ISSymbol*> Selected() {
    std::vector<ISSymbol*> out;
    SSymSelection* selection = m_view->GetSelection();
    for (int i = 0; i < selection->GetCount(); ++i) out.push_back(selection->GetAt(i));
    return out;
  }
  // The symbols an outline wraps, in its order.
  static std::vector<ISSymbol*> Members(ISSymbol* outline) {
    std::vector<ISSymbol*> out;
    auto* composite = dynamic_cast<SSymComposite*>(SSymBase::FromInterface(outline));
    if (!composite) return out;
    for (int i = 0; i < composite->m_children.GetCount(); ++i) out.push_back(composite->m_children.GetAt(i));
    return out;
  }
  LONG DiagramCount() { return m_diagram->GetCount(); }
  int Steps() const { return SymFixture::m_session->GetUndoCount(); }
  // A press whose capture drags from `from` to `to`.
  void PressDragging(SSymToolPointer& tool, const SSymPoint& from, const SSymPoint& to) {
    m_view->drag = std::make_pair(from, to);
    tool.MouseLBtnDown(from, kNone);
    m_view->drag.reset();
  }
  // The lower-right handle of an outline.
  static SSymPoint LowerRight(ISSymbol* outline) {
    SSymRect r = outline->GetClipRect(0, 0);
    r.Normalize();
    return SSymPoint(r.GetMaxX(), r.GetMinY());
  }

  TDragView* m_view = nullptr;
  SSymRectangle *m_a = nullptr, *m_b = nullptr, *m_c = nullptr;
};

// ---- the lasso -----------------------------------------------------------------------------------

class ToolLasso : public LassoFixture {};

TEST_F(ToolLasso, ChoosingItWrapsWhatIsSelectedAtOnce) {
  m_view->GetSelection()->Add(m_b->Sym(), 1);
  m_view->GetSelection()->Add(m_a->Sym(), 1);
  const int state = m_view->GetState();
  SymFixture::m_session->SetModified(FALSE);
  SSymToolLasso lasso;
  lasso.Activate(m_view);
  ISSymbol* outline = lasso.GetOutline();
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(Selected(), std::vector<ISSymbol*>{outline});
  EXPECT_EQ(Members(outline), (std::vector<ISSymbol*>{m_a->Sym(), m_b->Sym()})) << "in the diagram's order";
  SSymRect around = outline->GetClipRect(0, 0);
  around.Normalize();
  EXPECT_EQ(around, SSymRect(0, 3000, 9000, 0));
  EXPECT_EQ(DiagramCount(), 3) << "the outline is no part of the diagram";
  EXPECT_EQ(m_view->GetState(), state);
  // Leaving the tool deletes the outline; the symbols stay, and the
  // document is not changed by it.
  lasso.Disactivate();
  EXPECT_EQ(lasso.GetOutline(), nullptr);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(DiagramCount(), 3);
  EXPECT_FALSE(m_a->IsDeleted());
  EXPECT_FALSE(m_b->IsDeleted());
  EXPECT_FALSE(SymFixture::m_session->IsModified());
  EXPECT_EQ(m_view->GetState(), state);
  EXPECT_FALSE(lasso.IsActive());
}

// Taking the wrapped symbols out of the selection one by one: the outline
// shrinks to the rest, and goes with the last one.
TEST_F(ToolLasso, UnselectingTheLastWrappedSymbolDeletesTheOutline) {
  SSymToolLasso* lasso = LassoAround(m_view, m_a, m_b);
  ASSERT_NE(lasso, nullptr);
  ISSymbol* outline = lasso->GetOutline();
  ASSERT_NE(outline, nullptr);
  m_view->UnselectSymbol(m_a->Sym());
  EXPECT_EQ(lasso->GetOutline(), outline);
  EXPECT_EQ(Members(outline), std::vector<ISSymbol*>{m_b->Sym()});
  SSymRect around = outline->GetClipRect(0, 0);
  around.Normalize();
  EXPECT_EQ(around, SSymRect(6000, 3000, 9000, 0));
  m_view->UnselectSymbol(m_b->Sym());
  EXPECT_EQ(lasso->GetOutline(), nullptr);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(DiagramCount(), 3);
  EXPECT_FALSE(m_a->IsDeleted());
  EXPECT_FALSE(m_b->IsDeleted());
  m_view->SetTool(nullptr, 0);
}

TEST_F(ToolLasso, ARubberBandThatSelectsSomethingBecomesAnOutline) {
  struct Case {
    const char* name;
    SSymPoint from, to;
    std::vector<SSymRectangle*> wrapped;
  };
  const std::vector<Case> cases = {
      {"nothing", SSymPoint(20000, 20000), SSymPoint(25000, 25000), {}},
      {"one symbol", SSymPoint(-500, -500), SSymPoint(3500, 3500), {m_a}},
      {"two symbols", SSymPoint(-500, -500), SSymPoint(9500, 3500), {m_a, m_b}},
  };
  SSymToolLasso lasso;
  lasso.Activate(m_view);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressDragging(lasso, c.from, c.to);
    EXPECT_EQ(m_view->waits.back(), 1) << "the rubber band waits for a drag";
    std::vector<ISSymbol*> want;
    for (SSymRectangle* r : c.wrapped) want.push_back(r->Sym());
    if (want.empty()) {
      EXPECT_EQ(lasso.GetOutline(), nullptr);
      EXPECT_TRUE(Selected().empty());
    } else {
      ASSERT_NE(lasso.GetOutline(), nullptr);
      EXPECT_EQ(Members(lasso.GetOutline()), want);
      EXPECT_EQ(Selected(), std::vector<ISSymbol*>{lasso.GetOutline()});
    }
    EXPECT_EQ(lasso.GetPressPoint(), c.from);
  }
  lasso.Disactivate();
}

TEST_F(ToolLasso, TheOutlinesHandleResizesTheWrappedSymbolsAsOneInOneStep) {
  SSymToolLasso lasso;
  lasso.Activate(m_view);
  PressDragging(lasso, SSymPoint(-500, -500), SSymPoint(9500, 3500));
  ISSymbol* outline = lasso.GetOutline();
  ASSERT_NE(outline, nullptr);
  const SSymRect a = m_a->GetClipRect(0, 0), b = m_b->GetClipRect(0, 0), c = m_c->GetClipRect(0, 0);
  const int steps = Steps();
  // The lower-right handle pulled to twice the width.
  PressDragging(lasso, LowerRight(outline), SSymPoint(18000, 0));
  EXPECT_EQ(lasso.GetOutline(), outline) << "the same outline, still selected";
  EXPECT_EQ(Selected(), std::vector<ISSymbol*>{outline});
  EXPECT_NEAR(m_a->GetClipRect(0, 0).GetMaxX(), 2 * a.GetMaxX(), 2);
  EXPECT_NEAR(m_b->GetClipRect(0, 0).GetMinX(), 2 * b.GetMinX(), 2);
  EXPECT_EQ(m_c->GetClipRect(0, 0), c) << "not wrapped";
  EXPECT_EQ(Steps(), steps + 1);
  ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
  EXPECT_EQ(m_a->GetClipRect(0, 0), a);
  EXPECT_EQ(m_b->GetClipRect(0, 0), b);
  lasso.Disactivate();
}

TEST_F(ToolLasso, APressInsideTheOutlineDragsItAndElsewhereDropsIt) {
  m_view->GetSelection()->Add(m_a->Sym(), 1);
  SSymToolLasso lasso;
  lasso.Activate(m_view);
  ISSymbol* outline = lasso.GetOutline();
  ASSERT_NE(outline, nullptr);
  const int captures = m_view->captures;
  lasso.MouseLBtnDown(SSymPoint(1500, 1500), kNone);
  EXPECT_EQ(g_drags, std::vector<SSymPoint>{SSymPoint(1500, 1500)});
  EXPECT_EQ(m_view->captures, captures) << "a drag of the selection, no capture";
  EXPECT_EQ(lasso.GetOutline(), outline);
  // A press elsewhere: the outline goes and a rubber band starts there.
  lasso.MouseLBtnDown(SSymPoint(20000, 20000), kNone);
  EXPECT_EQ(lasso.GetOutline(), nullptr);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(m_view->captures, captures + 1);
  EXPECT_EQ(lasso.GetPressPoint(), SSymPoint(20000, 20000));
  EXPECT_FALSE(m_a->IsDeleted());
  lasso.Disactivate();
}

TEST_F(ToolLasso, ChoosingItWithOnlyRowsOrNothingSelectedWrapsNothing) {
  SSymToolLasso lasso;
  lasso.Activate(m_view);
  EXPECT_EQ(lasso.GetOutline(), nullptr);
  EXPECT_TRUE(lasso.IsActive());
  lasso.Disactivate();
  // A toolbar double-click does nothing at all.
  m_view->GetSelection()->Add(m_a->Sym(), 1);
  SToolBar::SetButtonDblClicked(1);
  lasso.Activate(m_view);
  SToolBar::ClearButtonDblClick();
  EXPECT_FALSE(lasso.IsActive());
  EXPECT_EQ(lasso.GetOutline(), nullptr);
  EXPECT_EQ(Selected(), std::vector<ISSymbol*>{m_a->Sym()});
}

// ---- the grabber ---------------------------------------------------------------------------------

class ToolGrabber : public LassoFixture {};

TEST_F(ToolGrabber, ChoosingItWrapsEverySymbolTheUserCouldSelect) {
  m_c->ProtectSymbol(1);
  m_view->GetSelection()->Add(m_a->Sym(), 1);
  SymFixture::m_session->SetModified(FALSE);
  SSymToolGrabber grabber;
  grabber.Activate(m_view);
  m_c->ProtectSymbol(0);
  ISSymbol* outline = grabber.GetOutline();
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(Members(outline), (std::vector<ISSymbol*>{m_a->Sym(), m_b->Sym()}));
  EXPECT_EQ(Selected(), std::vector<ISSymbol*>{outline});
  EXPECT_EQ(DiagramCount(), 3);
  // Resized by its handle as one.
  const SSymRect a = m_a->GetClipRect(0, 0);
  PressDragging(grabber, LowerRight(outline), SSymPoint(18000, 0));
  EXPECT_NEAR(m_a->GetClipRect(0, 0).GetMaxX(), 2 * a.GetMaxX(), 2);
  // Dragged from inside; nothing on empty space.
  const int captures = m_view->captures;
  grabber.MouseLBtnDown(SSymPoint(1500, 1500), kNone);
  grabber.MouseLBtnDown(SSymPoint(40000, 40000), kNone);
  EXPECT_EQ(g_drags, std::vector<SSymPoint>{SSymPoint(1500, 1500)});
  EXPECT_EQ(m_view->captures, captures);
  // Leaving it: the outline goes, the symbols stay where the drag left them.
  const SSymRect resized = m_a->GetClipRect(0, 0);
  grabber.Disactivate();
  EXPECT_EQ(grabber.GetOutline(), nullptr);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(DiagramCount(), 3);
  EXPECT_EQ(m_a->GetClipRect(0, 0), resized);
}

TEST_F(ToolGrabber, AnEmptyDiagramGivesNoOutlineAndADoubleClickShowsAll) {
  for (SSymRectangle* r : {m_a, m_b, m_c}) m_diagram->Remove(r->Sym());
  ASSERT_EQ(DiagramCount(), 0);
  SSymToolGrabber grabber;
  grabber.Activate(m_view);
  EXPECT_EQ(grabber.GetOutline(), nullptr);
  EXPECT_TRUE(Selected().empty());
  grabber.MouseLBtnDown(SSymPoint(1500, 1500), kNone);
  EXPECT_TRUE(g_drags.empty());
  grabber.Disactivate();
  // The toolbar double-click: the window zooms to all symbols instead.
  m_view->SetScale(300.0);
  SToolBar::SetButtonDblClicked(1);
  grabber.Activate(m_view);
  SToolBar::ClearButtonDblClick();
  EXPECT_FALSE(grabber.IsActive());
  EXPECT_DOUBLE_EQ(m_view->GetScale(), 100.0) << "an empty diagram is shown at actual size";
}

TEST_F(ToolGrabber, DeletingTheSelectedOutlineDeletesTheWrappedSymbolsInOneStep) {
  SSymToolGrabber grabber;
  grabber.Activate(m_view);
  ASSERT_NE(grabber.GetOutline(), nullptr);
  const int steps = Steps();
  m_view->GetSelection()->Delete(1);
  EXPECT_TRUE(m_a->IsDeleted());
  EXPECT_TRUE(m_c->IsDeleted());
  EXPECT_EQ(DiagramCount(), 0);
  EXPECT_EQ(Steps(), steps + 1);
  ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
  EXPECT_FALSE(m_a->IsDeleted());
  EXPECT_FALSE(m_c->IsDeleted());
  EXPECT_EQ(DiagramCount(), 3);
  // The tool, left afterwards, touches none of them.
  grabber.MouseLBtnDown(SSymPoint(1500, 1500), kNone);
  grabber.Disactivate();
  EXPECT_EQ(grabber.GetOutline(), nullptr);
  EXPECT_EQ(DiagramCount(), 3);
  EXPECT_FALSE(m_a->IsDeleted());
}

// ---- both ------------------------------------------------------------------------------------------

TEST_F(LassoFixture, AResizeIsRefusedWhenTheGroupOrTheSessionIsRefusedOrTheSymbolsAreGone) {
  struct Case {
    const char* name;
    bool refuseGroup, readOnly, deletedMeanwhile;
  } const cases[] = {{"the window refuses the group", true, false, false},
                     {"a read-only session", false, true, false},
                     {"the wrapped symbols deleted during the drag", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->refuseGroup = c.refuseGroup;
    SSymToolGrabber grabber;
    grabber.Activate(m_view);
    ASSERT_NE(grabber.GetOutline(), nullptr);
    const SSymRect a = m_a->GetClipRect(0, 0);
    const int steps = Steps();
    SymFixture::m_session->SetReadOnly(c.readOnly ? TRUE : FALSE);
    if (c.deletedMeanwhile) m_view->during = [this] { m_view->GetSelection()->Delete(1); };
    PressDragging(grabber, LowerRight(grabber.GetOutline()), SSymPoint(18000, -3000));
    m_view->during = nullptr;
    SymFixture::m_session->SetReadOnly(FALSE);
    EXPECT_EQ(m_a->GetClipRect(0, 0), a);
    EXPECT_EQ(Steps(), steps + (c.deletedMeanwhile ? 1 : 0)) << "only the deletion's step";
    grabber.Disactivate();
    if (c.deletedMeanwhile) {
      ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
      EXPECT_FALSE(m_a->IsDeleted());
    }
    m_view->refuseGroup = false;
  }
}

TEST_F(LassoFixture, TheRightButtonFlipsOnReleaseOnlyAndTheCursorIsTheTools) {
  struct Case {
    const char* name;
    const SClassInfo* record;
  } const cases[] = {{"lasso", &SSymToolLasso::__clsinf}, {"grabber", &SSymToolGrabber::__clsinf}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->SetTool(c.record, 0);
    auto* tool = dynamic_cast<SSymToolPointer*>(m_view->GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->GetClassInfo(), c.record);
    HCURSOR cursor = nullptr;
    EXPECT_EQ(tool->SetCursor(SSymPoint(1500, 1500), kNone, &cursor), 1);
    EXPECT_NE(cursor, nullptr);
    EXPECT_EQ(cursor, tool->GetCursor());
    const std::vector<ISSymbol*> selected = Selected();
    const SSymPoint pressed = tool->GetPressPoint();
    tool->MouseRBtnDown(SSymPoint(1500, 1500), kNone);
    EXPECT_EQ(tool->GetPressPoint(), pressed);
    EXPECT_EQ(Selected(), selected);
    tool->MouseRBtnUp(SSymPoint(1500, 1500), kNone);
    EXPECT_EQ(m_view->GetCurrentTool(), m_view->GetDefaultTool());
    EXPECT_FALSE(tool->IsActive());
    EXPECT_EQ(tool->SetCursor(SSymPoint(1500, 1500), kNone, &cursor), 0) << "serving no window";
    EXPECT_TRUE(Selected().empty()) << "the outline went with the tool";
  }
}

// ---- the outline dragged in its own window -------------------------------------------------------

class LassoDrag : public LinkFixtureOf<ToolsFixture> {
 protected:
  void SetUp() override {
    LinkFixtureOf<ToolsFixture>::SetUp();
    m_view = OpenEdit();
    m_a = PutBox(Area({60, 60}, {120, 110}));
    m_b = PutBox(Area({160, 60}, {220, 110}));
    m_c = PutBox(Area({60, 180}, {120, 230}));
  }
  void TearDown() override {
    KvSetKeyState(VK_LBUTTON, false);
    LinkFixtureOf<ToolsFixture>::TearDown();
  }
  SSymRect Area(POINT from, POINT to) {
    const SSymPoint p = Logical(m_view, from), q = Logical(m_view, to);
    return SSymRect(p.x, p.y, q.x, q.y);
  }
  SSymViewEdit* m_view = nullptr;
  SSymRectangle *m_a = nullptr, *m_b = nullptr, *m_c = nullptr;
};

TEST_F(LassoDrag, TheOutlineDraggedInItsWindowMovesTheWrappedSymbolsInOneStep) {
  SSymToolLasso* lasso = LassoAround(m_view, m_a, m_b);
  ASSERT_NE(lasso, nullptr);
  ISSymbol* outline = lasso->GetOutline();
  ASSERT_NE(outline, nullptr);
  const SSymRect a = m_a->GetClipRect(0, 0), b = m_b->GetClipRect(0, 0), c = m_c->GetClipRect(0, 0);
  const int steps = SymFixture::m_session->GetUndoCount();
  const POINT from = m_view->GetCanvas().VPtoDP(a.GetCenter()), to{from.x + 40, from.y + 60};
  PlayDispatched(
      m_view, {KvMouseItem(1, WM_LBUTTONDOWN, from.x, from.y), KvMouseItem(10, WM_MOUSEMOVE, from.x + 10, from.y + 10),
               KvMouseItem(20, WM_MOUSEMOVE, to.x - 2, to.y), KvMouseItem(30, WM_MOUSEMOVE, to.x, to.y),
               KvMouseItem(40, WM_LBUTTONUP, to.x, to.y)});
  const SSymRect a2 = m_a->GetClipRect(0, 0), b2 = m_b->GetClipRect(0, 0);
  const LONG dx = a2.x1 - a.x1, dy = a2.y1 - a.y1;
  EXPECT_NE(dx, 0);
  EXPECT_NE(dy, 0);
  EXPECT_EQ(b2, SSymRect(b.x1 + dx, b.y1 + dy, b.x2 + dx, b.y2 + dy)) << "moved as one";
  EXPECT_EQ(m_c->GetClipRect(0, 0), c);
  EXPECT_EQ(SymFixture::m_session->GetUndoCount(), steps + 1);
  // The outline follows its members and stays selected.
  EXPECT_EQ(lasso->GetOutline(), outline);
  EXPECT_EQ(m_view->GetSelection()->GetCount(), 1);
  EXPECT_TRUE(m_view->GetSelection()->Contains(outline));
  SSymRect around = outline->GetClipRect(0, 0);
  EXPECT_EQ(around.Normalize(), Union(a2, b2).Normalize());
  m_view->SetTool(nullptr, 0);
  EXPECT_FALSE(m_a->IsDeleted());
  EXPECT_EQ(m_a->GetClipRect(0, 0), a2);
}

}  // namespace
