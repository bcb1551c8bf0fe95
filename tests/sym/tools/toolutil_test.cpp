// The zoom, properties and delete tools: a zoom click doubles or halves the
// zoom about the point, a drag beyond the threshold zooms to the rectangle
// (the zoom-out tool fitting the current view into it), a cancelled drag
// changes nothing, a toolbar double-click zooms by one step; the properties
// tool opens the symbol clicked; the delete tool deletes the symbol clicked
// alone, as one undo step, and keeps the rest selected; none of them does
// anything without a window, a diagram, a symbol or a session that takes
// changes (nor do the lasso and grabber without a window or a diagram).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kvcore/stoolbar.h"
#include "kvlib/sliboleconst.h"
#include "support/toolcreate_fixture.h"
#include "support/verb_sym.h"
#include "sym/edit/symselection.h"
#include "sym/tools/symtoollasso.h"
#include "sym/tools/symtoolutil.h"

namespace {

const SMouseFlags kNone(0);

// Base of the tests below. It keeps the state they change outside their own objects from passing
// to the next test: the drag distance in g_oleConst, the toolbar's double-click mark and the
// session's read-only and busy flags.
class UtilToolFixture : public CreateToolFixture {
 protected:
  void SetUp() override {
    CreateToolFixture::SetUp();
    m_saved = g_oleConst;
    // A mark left standing would turn the first Activate of a test into a double-click.
    SToolBar::ClearButtonDblClick();
  }
  void TearDown() override {
    SToolBar::ClearButtonDblClick();
    g_oleConst = m_saved;
    // The session flags are put back before the base class takes its fixture down, while the
    // session is still in use and must accept changes again.
    SymFixture::m_session->SetReadOnly(FALSE);
    SymFixture::m_session->SetBusy(FALSE);
    CreateToolFixture::TearDown();
  }
  // In percent, on the same scale as SetScale: 100.0 is the zoom the tests start from.
  double Zoom() const { return m_view->GetCanvas().GetZoom(); }
  SSymPoint At(POINT client) const { return Logical(m_view, client); }
  // A press at one client point and a release at another through the tool's
  // capture callbacks.
  void DragPixels(SSymToolZoomBase& tool, POINT from, POINT to) {
    // Both points are converted before the first callback, because the drop changes the zoom and
    // with it the mapping from pixels to logical points.
    const SSymPoint a = At(from), b = At(to);
    Press(tool, a);
    // The order is the one a captured drag has: press, start, move, drop. If the start is refused,
    // the helper stops before the other callbacks.
    ASSERT_TRUE(tool.CaptureStart(kNone, a));
    tool.CaptureOver(kNone, b);
    tool.CaptureDrop(kNone, b);
    EXPECT_EQ(tool.GetTracker(), nullptr);
  }
  // Copies the selection in its own order, so comparing two results checks the order as well as
  // the members.
  std::vector<ISSymbol*> Selected() {
    std::vector<ISSymbol*> out;
    SSymSelection* selection = m_view->GetSelection();
    for (int i = 0; i < selection->GetCount(); ++i) out.push_back(selection->GetAt(i));
    return out;
  }
  SOleConstant m_saved;
};

// ---- zoom ----------------------------------------------------------------------------------------

class ToolZoom : public UtilToolFixture {};

TEST_F(ToolZoom, AClickZoomsInOrOutAboutThePoint) {
  struct Case {
    const char* name;
    SSymToolZoomBase* tool;
    double factor;
  };
  SSymToolZoomIn in;
  SSymToolZoomOut out;
  for (const Case& c : {Case{"in", &in, 2.0}, Case{"out", &out, 0.5}}) {
    SCOPED_TRACE(c.name);
    // The tool before has changed the zoom, so each case sets it back to 100, which makes the
    // expected values 200 and 50.
    m_view->SetScale(100.0);
    c.tool->Activate(m_view);
    const POINT at{150, 120};
    // Taken before the click: afterwards the same pixel stands for another logical point.
    const SSymPoint p = At(at);
    const int captures = m_view->captures;
    // Through the window's own capture: a click without any move.
    PressPlaying(*c.tool, at, {KvMouseItem(10, WM_LBUTTONUP, at.x, at.y)});
    // The click must take the capture just once, even though no move follows.
    EXPECT_EQ(m_view->captures, captures + 1);
    EXPECT_DOUBLE_EQ(Zoom(), 100.0 * c.factor);
    // The clicked point is not merely kept in view: it becomes the centre of the window.
    EXPECT_EQ(m_view->GetCanvas().GetViewCenter(), p) << "about the point";
    EXPECT_EQ(c.tool->GetTracker(), nullptr);
    EXPECT_TRUE(c.tool->IsActive()) << "the tool stays current";
    c.tool->Disactivate();
  }
}

TEST_F(ToolZoom, TheRectangleThresholdIsTenPixelsOrTheSystemDragDistance) {
  struct Case {
    UINT system;
    int threshold;
  } const cases[] = {{0, 10}, {4, 10}, {10, 10}, {11, 11}, {20, 20}};
  for (const Case& c : cases) {
    g_oleConst.m_nDragMinDist = c.system;
    // The result is the larger of 10 and the system's distance: 4 still gives 10, while 11 gives
    // 11.
    EXPECT_EQ(SSymToolZoomBase::GetRectDragThreshold(), c.threshold) << c.system;
  }
}

TEST_F(ToolZoom, ADragBeyondTheThresholdZoomsToTheRectangle) {
  // "click": the click's zoom; "in" / "out": a zoom to the rectangle.
  struct Case {
    const char* name;
    bool zoomIn;
    UINT system;
    // Pixels from the press at (200, 150), negative for a drag to the left or up. To zoom in, one
    // side beyond the threshold is enough; to zoom out, both must be, so 11 x 0 counts as a drag
    // for the one and as a click for the other.
    int dx, dy;
    const char* expect;
  } const cases[] = {
      {"in: 11 x 0 pixels", true, 4, 11, 0, "in"},
      {"out: 11 x 0 pixels needs both sides", false, 4, 11, 0, "click"},
      {"in: 10 x 10 is not beyond 10", true, 4, 10, 10, "click"},
      {"in: backwards", true, 4, -40, -30, "in"},
      {"out: 11 x 11", false, 4, 11, 11, "out"},
      {"out: backwards", false, 4, -40, -30, "out"},
      {"in: a drag distance of 20", true, 20, 15, 15, "click"},
      {"in: beyond a drag distance of 20", true, 20, 21, 0, "in"},
      {"out: beyond a drag distance of 20", false, 20, 21, 21, "out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_oleConst.m_nDragMinDist = c.system;
    m_view->SetScale(100.0);
    SSymToolZoomIn in;
    SSymToolZoomOut out;
    // The cast gives both branches the same base type, so the reference binds to the tool itself;
    // without it the two classes would have no common type here.
    SSymToolZoomBase& tool = c.zoomIn ? static_cast<SSymToolZoomBase&>(in) : out;
    tool.Activate(m_view);
    DragPixels(tool, POINT{200, 150}, POINT{200 + c.dx, 150 + c.dy});
    tool.Disactivate();
    const std::string expect = c.expect;
    if (expect == "click") {
      EXPECT_DOUBLE_EQ(Zoom(), c.zoomIn ? 200.0 : 50.0);
    } else if (expect == "in") {
      // A click ends at exactly 200, so a larger value shows that the zoom was worked out from the
      // rectangle. On the zoom-out side the limit of 50 serves the same way.
      EXPECT_GT(Zoom(), 200.0);
    } else {
      EXPECT_LT(Zoom(), 50.0) << "the zoom-out drag zooms out";
    }
  }
}

TEST_F(ToolZoom, TheZoomOutDragUndoesTheZoomInDragOfTheSameRectangle) {
  // Zooming in fits the rectangle into the window; zooming out fits the
  // window into the rectangle: the same drag on the screen takes the zoom
  // back, but for the margins the two keep (0.95 and 1.05).
  SSymToolZoomIn in;
  SSymToolZoomOut out;
  m_view->SetScale(100.0);
  in.Activate(m_view);
  DragPixels(in, POINT{100, 100}, POINT{200, 175});
  in.Disactivate();
  const double zoomed = Zoom();
  // The rectangle takes up a quarter of the window, so the zoom comes to about 4 x 0.95 x 100 =
  // 380; the limit of 300 leaves room for rounding.
  EXPECT_GT(zoomed, 300.0) << "a quarter of the window, less the margin";
  out.Activate(m_view);
  // The pixels are the same but now cover a smaller logical area, as the window is still zoomed
  // in. The scale must not be reset between the two drags.
  DragPixels(out, POINT{100, 100}, POINT{200, 175});
  out.Disactivate();
  // The margins multiply to 0.9975, so the zoom returns to 99.75 and not to exactly 100.
  EXPECT_NEAR(Zoom(), 100.0 * 0.95 * 1.05, 1.0);
}

TEST_F(ToolZoom, ACancelledDragOnlyTakesTheRubberBandAway) {
  struct Case {
    const char* name;
    KvInputItem end;
  };
  SSymToolZoomIn tool;
  tool.Activate(m_view);
  const POINT at{100, 100};
  for (const Case& c : {Case{"right press", KvMouseItem(30, WM_RBUTTONDOWN, 180, 160)},
                        Case{"Esc", KvKeyItem(30, WM_KEYDOWN, VK_ESCAPE)}}) {
    SCOPED_TRACE(c.name);
    m_view->SetScale(100.0);
    // The pixels of the window are kept from before the press, so that any remains of the band
    // show up in the comparison.
    const std::vector<unsigned char> before = SurfaceBytes(m_view->GetSafeHwnd());
    // Two moves come before the end, so the band is drawn, moved once and must then be taken away
    // at its last position.
    PressPlaying(tool, at, {KvMouseItem(10, WM_MOUSEMOVE, 140, 130), KvMouseItem(20, WM_MOUSEMOVE, 180, 160), c.end});
    EXPECT_DOUBLE_EQ(Zoom(), 100.0);
    EXPECT_EQ(tool.GetTracker(), nullptr);
    EXPECT_EQ(SurfaceBytes(m_view->GetSafeHwnd()), before) << "no band left on the window";
  }
  tool.Disactivate();
}

TEST_F(ToolZoom, AToolbarDoubleClickZoomsOneStepWithoutActivating) {
  struct Case {
    const char* name;
    SSymToolZoomBase* tool;
    double zoom;
  };
  SSymToolZoomIn in;
  SSymToolZoomOut out;
  // One step is a factor of 1.4, against 2 for a click: 100 becomes 140, or about 71.43 when
  // zooming out.
  for (const Case& c : {Case{"in", &in, 140.0}, Case{"out", &out, 100.0 / 1.4}}) {
    SCOPED_TRACE(c.name);
    m_view->SetScale(100.0);
    SToolBar::SetButtonDblClicked(1);
    c.tool->Activate(m_view);
    SToolBar::ClearButtonDblClick();
    EXPECT_NEAR(Zoom(), c.zoom, 1e-9);
    EXPECT_FALSE(c.tool->IsActive());
    // Without a window nothing happens.
    SToolBar::SetButtonDblClicked(1);
    // The mark is set again for this call, so only the missing window holds the step back; a
    // second step in would have given 196.
    c.tool->Activate(nullptr);
    SToolBar::ClearButtonDblClick();
    EXPECT_NEAR(Zoom(), c.zoom, 1e-9);
  }
}

// ---- properties ------------------------------------------------------------------------------------

class ToolProperties : public UtilToolFixture {
 protected:
  // One symbol that records the verbs it is asked to do lies at x 0 to 4800 and y 0 to 3600, and
  // the tool is already active when a test begins.
  void SetUp() override {
    UtilToolFixture::SetUp();
    m_symbol = Make<TVerbSym>();
    m_symbol->m_rect = SSymRect(0, 3600, 4800, 0);
    m_diagram->Add(m_symbol->Sym());
    m_tool.Activate(m_view);
  }
  void TearDown() override {
    m_tool.Disactivate();
    UtilToolFixture::TearDown();
  }
  TVerbSym* m_symbol = nullptr;
  SSymToolProperties m_tool;
};

TEST_F(ToolProperties, AClickOpensTheSymbolsPropertiesInTheWindow) {
  // The point is the middle of the symbol. The press alone must do the work, with no release to
  // follow.
  m_tool.MouseLBtnDown(SSymPoint(2400, 1800), kNone);
  ASSERT_EQ(m_symbol->calls.size(), 1u);
  EXPECT_EQ(m_symbol->calls[0].verb, -2);
  // The call has to carry the handle of the window the tool serves, and no rectangle with it.
  EXPECT_EQ(m_symbol->calls[0].window, m_view->GetSafeHwnd());
  EXPECT_FALSE(m_symbol->calls[0].withRect);
  EXPECT_EQ(m_tool.GetPressPoint(), SSymPoint(2400, 1800));
  EXPECT_TRUE(m_tool.IsActive());
}

TEST_F(ToolProperties, NothingOpensWhereItShouldNot) {
  struct Case {
    const char* name;
    SSymPoint at;
    // Read-only and protection refuse only together: either one alone still lets the properties
    // open, whereas a busy session refuses by itself.
    bool readOnly, busy, protect;
    size_t calls;
  } const cases[] = {
      {"empty space", SSymPoint(20000, 20000), false, false, false, 0},
      {"a busy session", SSymPoint(2400, 1800), false, true, false, 0},
      {"a protected symbol in a read-only session", SSymPoint(2400, 1800), true, false, true, 0},
      {"a protected symbol in a session that takes changes", SSymPoint(2400, 1800), false, false, true, 1},
      {"a plain symbol in a read-only session", SSymPoint(2400, 1800), true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one symbol, so its record of calls is emptied before each click.
    m_symbol->calls.clear();
    m_symbol->ProtectSymbol(c.protect ? 1 : 0);
    SymFixture::m_session->SetReadOnly(c.readOnly ? TRUE : FALSE);
    SymFixture::m_session->SetBusy(c.busy ? TRUE : FALSE);
    m_tool.MouseLBtnDown(c.at, kNone);
    SymFixture::m_session->SetReadOnly(FALSE);
    SymFixture::m_session->SetBusy(FALSE);
    m_symbol->ProtectSymbol(0);
    EXPECT_EQ(m_symbol->calls.size(), c.calls);
  }
}

// ---- delete --------------------------------------------------------------------------------------

class ToolDelete : public UtilToolFixture {
 protected:
  // Three boxes stand in a row with gaps of 3000 units. The link goes from the right edge of m_a
  // to the left edge of m_b at half their height, and m_c has no link, so the tests can tell a
  // linked neighbour from a free one.
  void SetUp() override {
    UtilToolFixture::SetUp();
    m_a = PutBox(SSymRect(0, 3000, 3000, 0));
    m_b = PutBox(SSymRect(6000, 3000, 9000, 0));
    m_c = PutBox(SSymRect(12000, 3000, 15000, 0));
    SSymListPt along;
    along.Add(SSymPoint(3000, 1500));
    along.Add(SSymPoint(6000, 1500));
    m_link = PutLink(m_a, m_b, along);
    m_tool.Activate(m_view);
  }
  void TearDown() override {
    m_tool.Disactivate();
    UtilToolFixture::TearDown();
  }
  // Replaces the selection; the order of the list becomes the order in which Selected returns the
  // symbols.
  void Select(std::initializer_list<SSymBase*> symbols) {
    m_view->ClearSelection();
    for (SSymBase* s : symbols) m_view->GetSelection()->Add(s->Sym(), 1);
  }
  // Reads the mark on the object itself, which the tests go on using after a deletion because an
  // undo can bring the symbol back.
  static bool Gone(SSymBase* s) { return s->IsDeleted() != FALSE; }
  SSymRectangle *m_a = nullptr, *m_b = nullptr, *m_c = nullptr;
  SSymLinkBase* m_link = nullptr;
  SSymToolDelete m_tool;
};

TEST_F(ToolDelete, OnlyTheClickedSymbolGoesAndTheRestStaysSelected) {
  struct Case {
    const char* name;
    bool clickedSelected;
  };
  for (const Case& c :
       {Case{"the clicked symbol not selected", false}, Case{"the clicked symbol selected too", true}}) {
    SCOPED_TRACE(c.name);
    if (c.clickedSelected)
      Select({m_b, m_a, m_c});
    else
      Select({m_b, m_c});
    const int steps = Steps();
    // The middle of m_a, clear of the link that starts at its right edge.
    m_tool.MouseLBtnDown(SSymPoint(1500, 1500), kNone);
    EXPECT_TRUE(Gone(m_a));
    EXPECT_TRUE(Gone(m_link)) << "its link goes along";
    EXPECT_FALSE(Gone(m_b));
    EXPECT_FALSE(Gone(m_c));
    // The others must stay in their order, also when m_a stood between them in the selection.
    EXPECT_EQ(Selected(), (std::vector<ISSymbol*>{m_b->Sym(), m_c->Sym()}));
    EXPECT_EQ(Steps(), steps + 1) << "one undo step";
    ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
    EXPECT_FALSE(Gone(m_a));
    EXPECT_FALSE(Gone(m_link));
    // It is not enough that the link exists again after the undo: its two ends must be joined to
    // the same boxes as before. The undo also prepares the next case, which deletes m_a once more.
    ISSymbol* ends[2] = {End(m_link, 0), End(m_link, 1)};
    EXPECT_EQ(ends[0], m_a->Sym());
    EXPECT_EQ(ends[1], m_b->Sym());
    EXPECT_TRUE(m_tool.IsActive()) << "the tool stays current";
  }
}

TEST_F(ToolDelete, NothingIsDeletedWhereItShouldNotBe) {
  struct Case {
    const char* name;
    SSymPoint at;
    // Here each condition refuses by itself, unlike the properties tool, where protection matters
    // only in a read-only session.
    bool readOnly, busy, protect;
  } const cases[] = {
      {"empty space", SSymPoint(4500, 20000), false, false, false},
      {"a protected symbol", SSymPoint(1500, 1500), false, false, true},
      {"a read-only session", SSymPoint(1500, 1500), true, false, false},
      {"a busy session", SSymPoint(1500, 1500), false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select({m_b, m_c});
    m_a->ProtectSymbol(c.protect ? 1 : 0);
    SymFixture::m_session->SetReadOnly(c.readOnly ? TRUE : FALSE);
    SymFixture::m_session->SetBusy(c.busy ? TRUE : FALSE);
    const int steps = Steps();
    m_tool.MouseLBtnDown(c.at, kNone);
    // The flags are put back before the checks, so a failing case does not hand its state to the
    // next one.
    SymFixture::m_session->SetReadOnly(FALSE);
    SymFixture::m_session->SetBusy(FALSE);
    m_a->ProtectSymbol(0);
    EXPECT_FALSE(Gone(m_a));
    EXPECT_FALSE(Gone(m_link));
    EXPECT_EQ(Selected(), (std::vector<ISSymbol*>{m_b->Sym(), m_c->Sym()}));
    EXPECT_EQ(Steps(), steps);
  }
}

TEST_F(ToolDelete, AToolbarDoubleClickDeletesTheWholeSelectionAsOneStep) {
  Select({m_b, m_c});
  const int steps = Steps();
  SToolBar::SetButtonDblClicked(1);
  // The tool is active already from SetUp. With the double-click mark set, this second call
  // deletes the selection instead, both boxes in a single undo step.
  m_tool.Activate(m_view);
  SToolBar::ClearButtonDblClick();
  EXPECT_TRUE(Gone(m_b));
  EXPECT_TRUE(Gone(m_c));
  // m_a is linked to the deleted m_b but was not selected, so it has to stay.
  EXPECT_FALSE(Gone(m_a));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Steps(), steps + 1);
  // A tool that serves no window deletes nothing.
  SSymToolDelete idle;
  Select({m_a});
  SToolBar::SetButtonDblClicked(1);
  // The window passed in is not enough: the tool has to serve one from before, so m_a survives
  // although it is selected and the mark is set.
  idle.Activate(m_view);
  SToolBar::ClearButtonDblClick();
  EXPECT_FALSE(Gone(m_a));
  EXPECT_FALSE(idle.IsActive());
}

// A symbol whose deletion fails half way.
class TUndeletableSym : public TSym {
 public:
  using TSym::TSym;
  // Throws before anything is marked as deleted, which makes the tool's own step fail after it has
  // begun.
  HRESULT Delete() override { throw SEOutOfMemory("HRESULT TUndeletableSym::Delete()", "tests", __LINE__); }
};

TEST_F(ToolDelete, AFailedDeletionIsShownAndChangesNothing) {
  // Placed at y 6000 to 9000, above the row of boxes, so that the click at (1500, 7500) hits this
  // symbol alone.
  TUndeletableSym* stuck = Make<TUndeletableSym>(SSymRect(0, 9000, 3000, 6000));
  m_diagram->Add(stuck->Sym());
  Select({m_b, m_c});
  const int steps = Steps();
  // Emptied so that the single entry expected below can come only from this click.
  SExceptionDialog::ClearLog();
  m_tool.MouseLBtnDown(SSymPoint(1500, 7500), kNone);
  EXPECT_EQ(SExceptionDialog::Log().size(), 1u);
  EXPECT_FALSE(stuck->IsDeleted());
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Selected(), (std::vector<ISSymbol*>{m_b->Sym(), m_c->Sym()})) << "the selection as it was";
  // Taken out with Remove, because Delete on this symbol only throws.
  m_diagram->Remove(stuck->Sym());
}

// ---- every tool without a window or a diagram -----------------------------------------------------

TEST_F(UtilToolFixture, WithoutAWindowOrADiagramAClickDoesNothing) {
  SSymRectangle* box = PutBox(SSymRect(0, 3000, 3000, 0));
  SSymToolZoomIn in;
  SSymToolZoomOut out;
  SSymToolProperties properties;
  SSymToolDelete erase;
  SSymToolLasso lasso;
  SSymToolGrabber grabber;
  // None of these has been activated, so in the first loop they have no window at all. The loop
  // that follows the removal of the diagram activates them one after another.
  SSymToolBase* tools[] = {&in, &out, &properties, &erase, &lasso, &grabber};
  const SSymPoint at(1500, 1500);
  m_view->SetScale(100.0);
  for (SSymToolBase* tool : tools) {
    SCOPED_TRACE(tool->GetClassInfo()->GetName());
    const int captures = m_view->captures;
    tool->MouseLBtnDown(at, kNone);
    EXPECT_EQ(m_view->captures, captures) << "no window: no capture";
    // The press point stays at its default, so the tool has turned back before noting where the
    // button went down.
    EXPECT_EQ(tool->GetPressPoint(), SSymPoint());
  }
  // A window that shows no diagram.
  m_view->SetDiagram(nullptr);
  for (SSymToolBase* tool : tools) {
    SCOPED_TRACE(tool->GetClassInfo()->GetName());
    tool->Activate(m_view);
    // The view's capture is switched off for the click alone and on again before the tool is put
    // away, so the next tool finds the view as this one did.
    m_view->capture = false;
    tool->MouseLBtnDown(at, kNone);
    m_view->capture = true;
    tool->Disactivate();
  }
  // Checked once after both loops: neither the delete tool nor the zoom tools may have had an
  // effect, with or without a window.
  EXPECT_FALSE(box->IsDeleted());
  EXPECT_DOUBLE_EQ(Zoom(), 100.0);
}

}  // namespace
