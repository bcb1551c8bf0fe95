// Hiding the selected symbols, handing selected links back to automatic
// routing, and the automatic layout of the selection through its dialog.
#include <vector>

#include "kvcore/sdlg.h"
#include "kvrep/srepvariant.h"
#include "support/diagram_fixture.h"
#include "support/selection_fixture.h"
#include "support/view_fixture.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/layout/symautolayout.h"
#include "sym/layout/symautolayoutdlg.h"
#include "sym/layout/symedgerouter.h"
#include "win/winmsgbox.h"

namespace {

// A symbol that belongs to another (shown and hidden with it).
class TPart : public TSym {
 public:
  explicit TPart(ISRepSession* s) : TSym(s) {}
  // This answer is what makes hiding pass the symbol over.
  BOOL IsSubObject() override { return 1; }
};

class SelHide : public SelectionFixture {
 protected:
  // Keeps a pointer to the selection of the base fixture, which is constructed before this member
  // and destroyed after it.
  SSymSelectionDispatch m_dispatch{&m_selection};
};

TEST_F(SelHide, HidesTheSelectionInOneStepAndEmptiesIt) {
  SSymRectangle* a = PutBox(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = PutBox(SSymRect(3000, 1000, 4000, 0));
  SSymLinkBase* ab = PutLink(a, b, SSymListPt{{1000, 500}, {3000, 500}});
  TPart* part = Place<TPart>(DiagramOwner());
  Select({a, ab, part});
  StepOf(
      [&] {
        // The command handler gives no result to pass on, so the lambda returns S_OK itself and
        // the outcome is read from the symbols below.
        m_dispatch.OnHideSymbol();
        return S_OK;
      },
      "Show a list of symbols");
  EXPECT_TRUE(a->IsHidden());
  EXPECT_TRUE(ab->IsHidden());
  EXPECT_FALSE(b->IsHidden());
  EXPECT_FALSE(part->IsHidden()) << "a part of another stays";
  // The selection is emptied completely, including the part that was not hidden.
  EXPECT_EQ(m_selection.GetCount(), 0);
  // One undo shows them all again.
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_FALSE(a->IsHidden());
  EXPECT_FALSE(ab->IsHidden());
}

TEST_F(SelHide, ASelectionOfSymbolsWithoutObjectsIsLeftAsItIs) {
  TLoose* loose = Place<TLoose>(DiagramOwner());
  Select({loose});
  const int steps = m_session->GetUndoCount();
  // With nothing to hide the call stops before it clears the selection or opens a step; S_FALSE
  // tells this apart from a hide that was done.
  EXPECT_EQ(m_selection.Hide(), S_FALSE);
  EXPECT_FALSE(loose->IsHidden());
  EXPECT_EQ(m_selection.GetCount(), 1) << "not even cleared";
  EXPECT_EQ(m_session->GetUndoCount(), steps);
}

TEST_F(SelHide, ASelectedPoolIsHiddenWithTheOthers) {
  TSym* pool = Place<TSym>(DiagramOwner());
  // This type alone makes a plain symbol count as a pool. It is set before the symbol is selected,
  // because the selection gives a pool a special place.
  pool->m_symType = SSymSelection::PoolType;
  SSymRectangle* a = PutBox(SSymRect(0, 1000, 1000, 0));
  Select({a, pool});
  // The pool was named second but stands first in the selection, so hiding meets it before the
  // other symbols.
  ASSERT_EQ(m_selection.GetAt(0), pool->Sym());
  EXPECT_EQ(StepOf([&] { return m_selection.Hide(); }, ""), S_OK);
  EXPECT_TRUE(pool->IsHidden());
  EXPECT_TRUE(a->IsHidden());
  EXPECT_EQ(m_selection.GetCount(), 0);
}

// A window that notes what the selection asks it to trim, and whether the
// pool was among the selected symbols then.
class THideView : public SSymViewEdit {
 public:
  void UpdateSelection(SSymSelection& selection, int operation) override {
    // Noted before the base class runs, since that call may itself take symbols out of the
    // selection.
    ops.push_back(operation);
    poolSeen = pool && selection.Contains(pool);
    SSymViewEdit::UpdateSelection(selection, operation);
  }
  std::vector<int> ops;
  ISSymbol* pool = nullptr;
  // Starts as true so that the test's check for false also fails if the window is never asked.
  bool poolSeen = true;
};

class SelHideView : public ViewFixture {};

TEST_F(SelHideView, APoolIsHiddenWithTheOthersThoughTheWindowDoesNotSeeIt) {
  TPrefDiagram* d = NewDiagram();
  auto* view = OpenOn<THideView>(d->Diagram());
  TSym* pool = AddTo(d, SSymRect(0, 20000, 30000, 0));
  pool->m_symType = SSymSelection::PoolType;
  TSym* a = AddTo(d, SSymRect(1000, 3000, 3000, 1000));
  view->pool = pool->Sym();
  SSymSelection& selection = *view->GetSelection();
  selection.Add(a->Sym(), 1);
  selection.Add(pool->Sym(), 1);
  ASSERT_EQ(selection.GetCount(), 2);
  const int steps = m_session->GetUndoCount();
  // The cast is unchecked: it relies on the view's command target being the selection's dispatch
  // object.
  static_cast<SSymSelectionDispatch*>(view->GetSelectionCmdTarget())->OnHideSymbol();
  // The window is asked exactly once, and by then the pool is out of the selection. It must still
  // end up hidden, so the hide has to remember it apart from what the window trims.
  EXPECT_EQ(view->ops, std::vector<int>{SSymViewEdit::OpHide});
  EXPECT_FALSE(view->poolSeen);
  EXPECT_TRUE(pool->IsHidden());
  EXPECT_TRUE(a->IsHidden());
  EXPECT_EQ(selection.GetCount(), 0);
  // Pool and other symbols share one step even though they are handled separately; otherwise the
  // single undo below would bring back only some of them.
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_FALSE(pool->IsHidden());
  EXPECT_FALSE(a->IsHidden());
}

// ---- re-routing --------------------------------------------------------------------------------------

LONG RoutingState(SSymLinkBase* l) {
  SRepVariant v;
  EXPECT_EQ(l->GetAttribute(SymAttr::ARState, &v), S_OK);
  return v.GetLONG();
}

TEST_F(SelHide, ReroutingHandsTheSelectedLinksBackToTheRouter) {
  SSymRectangle* a = PutBox(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = PutBox(SSymRect(9000, 1000, 10000, 0));
  SSymLinkBase* kept = PutLink(a, b, SSymListPt{{1000, 500}, {5000, 500}, {5000, 600}, {9000, 600}});
  SSymLinkBase* other = PutLink(a, b, SSymListPt{{1000, 200}, {9000, 200}});
  {
    SCurrentContextChange outside(Session(), nullptr);
    // Both links start at 4, so a later 0 shows a link that was handed back and a 4 one that was
    // left alone.
    for (SSymLinkBase* l : {kept, other}) ASSERT_EQ(l->SetAttribute(SymAttr::ARState, SRepVariant::Long(4)), S_OK);
  }
  SSymEdgeRouter& router = SSymEdgeRouter::Instance();
  Select({a, kept});
  m_dispatch.OnRerouteLink();
  EXPECT_EQ(RoutingState(kept), 0);
  EXPECT_EQ(RoutingState(other), 4) << "not selected";
  // The router was asked: a diagram that does not route drops what it got.
  EXPECT_EQ(router.GetCount(), 0);
  // With no link selected the router is asked all the same.
  router.AddSymbol(SComWrap<ISSymbol>(other->Sym()));
  Select({a});
  m_dispatch.OnRerouteLink();
  EXPECT_EQ(router.GetCount(), 0);
  m_selection.Clear(0);
  // The same once more with an empty selection, where the command has no symbol at all to go by.
  router.AddSymbol(SComWrap<ISSymbol>(other->Sym()));
  m_dispatch.OnRerouteLink();
  EXPECT_EQ(router.GetCount(), 0);
  // A read-only session is left as it is.
  m_session->SetReadOnly(TRUE);
  Select({other});
  EXPECT_EQ(m_selection.RerouteLinks(), SREP_E_READONLY);
  m_session->SetReadOnly(FALSE);
  EXPECT_EQ(RoutingState(other), 4);
  // The router is one shared instance that outlives this test, so it is left empty for the next
  // one.
  router.Clear();
}

// A diagram that routes its links through the layout engine.
class SelReroute : public LinkFixtureOf<DiagramFixture> {
 protected:
  void SetUp() override {
    LinkFixtureOf<DiagramFixture>::SetUp();
    // The router is shared between tests, so its engine is reset before this diagram is made.
    SSymEdgeRouter::Instance().ResetEngine(SString());
    m_d = NewDiagram();
    // Without automatic routing the router would drop the links, as in the test above, and their
    // routes would never change.
    ASSERT_EQ(m_d->GetDispPrefPtr()->GetAutoRouting(), 1);
    m_selection.SetDiagram(m_d->Diagram());
  }
  void TearDown() override {
    // The selection is a member and lives longer than TearDown, so it lets go of its symbols
    // before the base fixture takes the session down.
    m_selection.Clear(0);
    SSymEdgeRouter::Instance().Clear();
    LinkFixtureOf<DiagramFixture>::TearDown();
  }
  // A link from a to b along a detour far above them, its route kept.
  SSymLinkBase* Detour(SSymBase* a, SSymBase* b, LONG height) {
    // The points fit only boxes placed as in the test below: they leave a's right side at (1000,
    // 500) and enter b from above at (9500, 1000).
    SSymLinkBase* l = Link(a, b, SSymListPt{{1000, 500}, {5000, 500}, {5000, height}, {9500, height}, {9500, 1000}});
    m_d->Add(l->Sym());
    SCurrentContextChange outside(Session(), nullptr);
    EXPECT_EQ(l->SetAttribute(SymAttr::ARState, SRepVariant::Long(4)), S_OK);
    return l;
  }
  TPrefDiagram* m_d = nullptr;
  SSymSelection m_selection;
  // Declared after m_selection, whose address it takes.
  SSymSelectionDispatch m_dispatch{&m_selection};
};

TEST_F(SelReroute, TheEngineRoutesTheSelectedLinksAgain) {
  SSymRectangle* a = Box(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Box(SSymRect(9000, 1000, 10000, 0));
  m_d->Add(a->Sym());
  m_d->Add(b->Sym());
  // The two heights differ, so the routes do not coincide and a change to the wrong link would
  // show.
  SSymLinkBase* chosen = Detour(a, b, 30000);
  SSymLinkBase* other = Detour(a, b, 40000);
  const SSymListPt was = chosen->ListPt, kept = other->ListPt;
  m_selection.Add(chosen->Sym(), 0);
  m_dispatch.OnRerouteLink();
  EXPECT_EQ(RoutingState(chosen), 0);
  // Only the change is checked, not the new points, so the test does not depend on the path the
  // engine picks.
  EXPECT_NE(PointsText(chosen->ListPt), PointsText(was)) << "routed again";
  EXPECT_EQ(RoutingState(other), 4);
  EXPECT_EQ(PointsText(other->ListPt), PointsText(kept));
}

// ---- the automatic layout -------------------------------------------------------------------------------

// A diagram that notes what it is asked to lay out and moves the first
// symbol it lays out (or the first of its own) by 1000 to the right.
class TLayingDiagram : public TPrefDiagram {
 public:
  explicit TLayingDiagram(ISRepSession* s) : TPrefDiagram(s) {}
  // Stands in for the layout: it notes the request and makes one real change, so there is
  // something to undo. subset is the number of symbols handed over, or -1 when none were given and
  // the whole diagram is meant. With no subset, or an empty one, the symbol in moved is shifted
  // instead.
  bool AutoLayout(SSymAutoLayoutParam& param) override {
    ++runs;
    subset = param.m_pSubset ? param.m_pSubset->GetCount() : -1;
    whole = param.m_options.m_bWholeDiagram;
    ISSymbol* first = param.m_pSubset && param.m_pSubset->GetCount() ? param.m_pSubset->GetAt(0) : moved;
    if (first) first->MoveBy(SSymSize(1000, 0), 1);
    return true;
  }
  bool CanAutoLayout(const SComTable<ISSymbol>*) override { return can; }
  // -2 is a value that AutoLayout never stores, so it means the layout was not asked.
  int runs = 0, subset = -2;
  LONG whole = -1;
  bool can = true;
  ISSymbol* moved = nullptr;
};

class SelLayout : public DiagramFixture {
 protected:
  void SetUp() override {
    DiagramFixture::SetUp();
    KvDialogReset();
    KvSetMessageBoxQuiet(true);
    // The probe is static and would reach into other tests, so the old one is kept and put back in
    // TearDown.
    m_old = SSymAutoLayoutOptionMgr::SetLayoutLibraryProbe(&NoEngine);
    m_d = NewDiagram<TLayingDiagram>();
    // The symbols are 4800 wide and start every 9000, so a shift of 1000 does not bring one onto
    // its neighbour.
    for (int i = 0; i < 3; ++i) m_symbols.push_back(AddTo(m_d, SSymRect(i * 9000, 3600, i * 9000 + 4800, 0)));
    // The third symbol is never among those the cases select, which are the first two. Which
    // symbol has moved therefore tells a layout of the selection from one of the whole diagram.
    m_d->moved = m_symbols[2]->Sym();
    m_selection.SetDiagram(m_d->Diagram());
  }
  void TearDown() override {
    m_selection.Clear(0);
    SSymAutoLayoutOptionMgr::SetLayoutLibraryProbe(m_old);
    KvDialogReset();
    KvSetMessageBoxQuiet(false);
    DiagramFixture::TearDown();
  }
  static bool NoEngine() { return false; }
  std::vector<SSymRect> Rects() const {
    std::vector<SSymRect> out;
    for (TSym* s : m_symbols) out.push_back(s->GetClipRect(0, 0));
    return out;
  }

  SSymAutoLayoutOptionMgr::LibraryProbe m_old = nullptr;
  TLayingDiagram* m_d = nullptr;
  std::vector<TSym*> m_symbols;
  SSymSelection m_selection;
  SSymSelectionDispatch m_dispatch{&m_selection};
};

TEST_F(SelLayout, LaysOutTheSelectionOrTheWholeDiagramAfterTheDialog) {
  struct Case {
    const char* name;
    int selected;
    std::vector<KvControlAction> actions;
    bool ok;
    int runs, subset;
    int movedIndex;  // the symbol the layout moved (-1: none)
  };
  // The cancelled case keeps subset at -2, the selection passes 2, and choosing all symbols or
  // selecting none passes -1. Without a selection the dialog still appears, and the whole diagram
  // is laid out.
  const std::vector<Case> cases = {
      {"cancel", 2, {}, false, 0, -2, -1},
      {"the selection", 2, {}, true, 1, 2, 0},
      {"all symbols chosen", 2, {KvClick(SSymAutoLayoutDlg::AllSymbolsId)}, true, 1, -1, 2},
      {"nothing selected", 0, {}, true, 1, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set back for each case, so that values left by the one before cannot satisfy the checks.
    m_d->runs = 0;
    m_d->subset = -2;
    m_selection.Clear(0);
    for (int i = 0; i < c.selected; ++i) m_selection.Add(m_symbols[std::size_t(i)]->Sym(), 0);
    // Read anew each time: a case ends with a redo, so its shift of 1000 is still there when the
    // next one starts.
    const std::vector<SSymRect> before = Rects();
    const int steps = m_session->GetUndoCount();
    KvDialogReset();
    // The answer has to be queued before the command runs, since the dialog is shown and answered
    // inside that call. The reset before it drops earlier calls, so the count of one below belongs
    // to this case.
    KvQueueDialogAnswer({{}, c.ok, c.actions});
    m_dispatch.OnLayoutAutolayout();
    ASSERT_EQ(KvDialogCalls().size(), 1u);
    EXPECT_EQ(KvDialogCalls().back().templateId, SSymAutoLayoutDlg::TemplateId);
    EXPECT_EQ(m_d->runs, c.runs);
    EXPECT_EQ(m_d->subset, c.subset);
    if (c.movedIndex < 0) {
      EXPECT_EQ(Rects(), before);
      EXPECT_EQ(m_session->GetUndoCount(), steps);
      // A cancelled dialog leaves no step, so the undo below would take back that of something
      // else.
      continue;
    }
    std::vector<SSymRect> after = before;
    after[std::size_t(c.movedIndex)].x1 += 1000;
    after[std::size_t(c.movedIndex)].x2 += 1000;
    EXPECT_EQ(Rects(), after);
    // One undo step, undone and redone.
    EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(Rects(), before);
    ASSERT_EQ(m_session->Redo(), S_OK);
    EXPECT_EQ(Rects(), after);
  }
}

TEST_F(SelLayout, ARefusedLayoutIsDisabledAndBadInputShowsNoDialog) {
  m_selection.Add(m_symbols[0]->Sym(), 0);
  SCmdUI allowed;
  m_dispatch.OnUpdateAutoLayout(&allowed);
  // When the layout is possible the handler does not touch the enabled state at all; it only steps
  // in to disable the command.
  EXPECT_FALSE(allowed.m_bEnableChanged) << "the framework's state stays";
  m_d->can = false;
  SCmdUI refused;
  m_dispatch.OnUpdateAutoLayout(&refused);
  EXPECT_FALSE(refused.m_bEnabled);
  m_d->can = true;
  // A read-only session and a deleted symbol: no dialog, nothing laid out.
  m_session->SetReadOnly(TRUE);
  EXPECT_EQ(m_selection.AutoLayout(), SREP_E_READONLY);
  m_session->SetReadOnly(FALSE);
  {
    // The deletion gets a context of its own, closed by the end of the block before the layout is
    // tried.
    SRepCreateContext step(Session());
    ASSERT_EQ(m_symbols[1]->Delete(), S_OK);
  }
  // The first selected symbol is still alive: one deleted symbol among them is enough to refuse
  // the whole layout, before the dialog.
  m_selection.Add(m_symbols[1]->Sym(), 0);
  EXPECT_EQ(m_selection.AutoLayout(), CO_E_OBJNOTCONNECTED);
  EXPECT_TRUE(KvDialogCalls().empty());
  EXPECT_EQ(m_d->runs, 0);
}

}  // namespace
