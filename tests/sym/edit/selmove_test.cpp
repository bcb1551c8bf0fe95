// Moving the selection: the arrow keys of the editing window (a grid step
// or a scroll), the records one move makes, the re-routing of orthogonal
// links, a pool dropped on another pool, the selection rebuilt after the
// trim, undo and redo of a move, and the requests that must move nothing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

#include "kvcore/snotify.h"
#include "support/swim_fixture.h"
#include "support/view_fixture.h"
#include "sym/diagram/symdisppref.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/links/symlinkutil.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symintfview.h"
#include "sym/tools/symtracker.h"
#include "win/winuser.h"

namespace {

// A symbol that refuses to be dropped, or that fails its move by throwing.
class TPickySym : public TSym {
 public:
  using TSym::TSym;
  // Any value of refuse other than zero makes the symbol answer that it cannot be dropped.
  BOOL IsDropPossible() override { return refuse ? 0 : 1; }
  // The throw comes before the base class is called, so a failing symbol has not moved itself. The
  // hook also runs before the base call, at a time when the move is under way but this symbol is
  // still in its old place.
  HRESULT MoveBy(const SSymSize& o, int redraw) override {
    if (throwOnMove) throw std::runtime_error("the symbol cannot move");
    if (onMove) onMove();
    return TSym::MoveBy(o, redraw);
  }
  int refuse = 0;
  int throwOnMove = 0;
  std::function<void()> onMove;
};

// What the move records of each closed step held: for every record, its
// group flag, whether it names a group, and how many symbols it keeps.
struct TMoveRecord {
  int group = 0;
  bool hasGroup = false;
  int symbols = 0;
  // Plain pointers without a reference of their own, kept to compare identities while the diagram
  // holds the symbols.
  std::vector<ISSymbol*> kept;  // the symbols, in the record's order
};

// Listens from its construction to its destruction, so it must be declared before the move it is
// to watch. Each closed context adds one entry to steps, which holds the move records found in it.
class TStepWatch : public ISNotificationSink {
 public:
  TStepWatch() { SNotificationManager::Advise(this); }
  ~TStepWatch() { SNotificationManager::Unadvise(this); }
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed because the object lives on a test's stack: a Release must not lead to
  // its deletion.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT OnNotify(int code, void*, unsigned long num) override {
    // The code is tested before the cast, since num is read as a pointer to a context only for
    // this notification.
    if (code != SRepNotifyContextEnded) return S_OK;
    auto* ctx = reinterpret_cast<ISRepContext*>(num);
    // The entry is added before the actions are looked at, so a step without a move record still
    // counts as a step.
    steps.emplace_back();
    for (int i = 0; i < ctx->GetActionCount(); ++i)
      if (auto* move = dynamic_cast<SSymActionMove*>(ctx->GetAction(i))) {
        // Members are given in the order of their declaration. The list of symbols starts empty
        // and is filled by the loop below.
        TMoveRecord r{move->m_bGroup, !move->m_group.IsNull(), move->GetCount(), {}};
        for (int k = 0; k < move->GetCount(); ++k) r.kept.push_back(move->GetAt(k));
        steps.back().push_back(r);
      }
    return S_OK;
  }
  std::vector<std::vector<TMoveRecord>> steps;
};

// ---- the keyboard ----------------------------------------------------------------------------------

class KeyMove : public ViewFixture {
 protected:
  // The window is created first, then given its diagram, activated and focused, so that the keys
  // sent by the tests find a view ready to edit.
  void SetUp() override {
    ViewFixture::SetUp();
    m_model = NewDiagram<TPrefDiagram>();
    m_view = new SSymViewEdit();
    ASSERT_TRUE(m_view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300},
                                 SWnd::FromHandle(m_frame), 7));
    m_view->SetDiagram(m_model->Diagram());
    m_view->OnActivate(1);
    m_view->SetFocus();
  }
  // The key state is set through a free function, so a test that stops early with Shift down would
  // otherwise hand it on to the next one.
  void TearDown() override {
    KvSetKeyState(VK_SHIFT, false);
    ViewFixture::TearDown();
  }
  void Grid(LONG size) { m_model->GetDispPrefPtr()->m_nGridSize = size; }
  TPickySym* Box(SSymRect r = SSymRect(0, 3600, 4800, 0)) { return AddTo<TPickySym>(m_model, r); }
  // SendMessageW returns only after the window has handled the key, so a test can look at the
  // result on its next line.
  void Key(UINT key) { SendMessageW(m_view->GetSafeHwnd(), WM_KEYDOWN, key, 1); }
  // The scroll messages posted to the window since the last look, as
  // (message, code) pairs.
  std::vector<std::pair<UINT, WPARAM>> Scrolls() {
    std::vector<std::pair<UINT, WPARAM>> out;
    MSG m{};
    // The two scroll messages have neighbouring numbers, so the range lets through just these.
    // They are removed and not dispatched: each look starts with an empty queue, and the view does
    // not scroll by them.
    while (PeekMessageW(&m, m_view->GetSafeHwnd(), WM_HSCROLL, WM_VSCROLL, PM_REMOVE))
      out.emplace_back(m.message, m.wParam);
    return out;
  }
  // The x1, y1 corner of the clip rectangle stands for the symbol's position in comparisons before
  // and after a move.
  static SSymPoint Corner(TSym* s) { return SSymPoint(s->Sym()->GetClipRect(0, 0).x1, s->Sym()->GetClipRect(0, 0).y1); }
  TPrefDiagram* m_model = nullptr;
  SSymViewEdit* m_view = nullptr;
};

struct ArrowCase {
  const char* name;
  LONG grid;
  UINT key;
  SSymSize moved;
};

// A positive grid is the step itself, while zero and a negative grid fall back to 400 units. As y
// grows upward, the up arrow adds to y.
TEST_F(KeyMove, ArrowsMoveTheSelectionByTheGridOrFourHundredUnits) {
  const ArrowCase cases[] = {
      {"left on grid 250", 250, VK_LEFT, SSymSize(-250, 0)},  {"up on grid 250", 250, VK_UP, SSymSize(0, 250)},
      {"right without grid", 0, VK_RIGHT, SSymSize(400, 0)},  {"down without grid", 0, VK_DOWN, SSymSize(0, -400)},
      {"left on a negative grid", -100, VK_LEFT, SSymSize(-400, 0)},
  };
  TPickySym* a = Box();
  TPickySym* b = Box(SSymRect(9000, 3600, 13800, 0));
  m_view->GetSelection()->Add(a->Sym(), 0);
  m_view->GetSelection()->Add(b->Sym(), 0);
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Grid(c.grid);
    // Read on each pass, because the boxes are not put back between cases. Over all five, x
    // changes by -250 + 400 - 400 = -250 and y by 250 - 400 = -150.
    const SSymPoint was = Corner(a), wasB = Corner(b);
    const int steps = m_session->GetUndoCount();
    Key(c.key);
    EXPECT_EQ(Corner(a), SSymPoint(was.x + c.moved.cx, was.y + c.moved.cy));
    EXPECT_EQ(Corner(b), SSymPoint(wasB.x + c.moved.cx, wasB.y + c.moved.cy));
    EXPECT_EQ(m_session->GetUndoCount(), steps + 1) << "one undo step per press";
    EXPECT_TRUE(Scrolls().empty());
    EXPECT_EQ(m_view->GetSelection()->GetCount(), 2);
    // The flag that marks a move under way has to be down again once the key is handled.
    EXPECT_EQ(m_view->IsMovingSelection(), 0);
  }
}

// Each look at the scroll messages empties the queue, so every expected list holds only the keys
// pressed since the last one.
TEST_F(KeyMove, ShiftOrAnEmptySelectionScrollsAndThePagingKeysAlwaysScroll) {
  TPickySym* a = Box();
  const SSymPoint was = Corner(a);
  using Scroll = std::pair<UINT, WPARAM>;
  // An empty selection: the arrows scroll by a line.
  for (int key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) Key(UINT(key));
  // SB_LINEUP and SB_LINELEFT share one value, as do SB_LINEDOWN and SB_LINERIGHT, so the vertical
  // names serve the horizontal bar too.
  EXPECT_EQ(Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, SB_LINEUP},
                                            {WM_VSCROLL, SB_LINEUP},
                                            {WM_HSCROLL, SB_LINEDOWN},
                                            {WM_VSCROLL, SB_LINEDOWN}}));
  // Shift held with a symbol selected: the same.
  m_view->GetSelection()->Add(a->Sym(), 0);
  // The state is set apart from the key message, since Key sends the arrow's own WM_KEYDOWN and
  // nothing for Shift.
  KvSetKeyState(VK_SHIFT, true);
  Key(VK_LEFT);
  EXPECT_EQ(Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, SB_LINEUP}}));
  KvSetKeyState(VK_SHIFT, false);
  // The paging keys scroll by a page, a symbol selected or not; other keys
  // do nothing.
  for (int key : {VK_PRIOR, VK_NEXT, VK_HOME, VK_END, int('A'), VK_RETURN}) Key(UINT(key));
  // Six keys give four messages: Home and End page sideways, while the letter and Return post
  // none.
  EXPECT_EQ(Scrolls(), (std::vector<Scroll>{{WM_VSCROLL, SB_PAGEUP},
                                            {WM_VSCROLL, SB_PAGEDOWN},
                                            {WM_HSCROLL, SB_PAGEUP},
                                            {WM_HSCROLL, SB_PAGEDOWN}}));
  EXPECT_EQ(Corner(a), was);
}

// The refusing box is second in the selection. The first one stays in its place only if every
// symbol's answer counts for the whole move.
TEST_F(KeyMove, OneRefusingSymbolMovesNothing) {
  TPickySym* a = Box();
  TPickySym* b = Box(SSymRect(9000, 3600, 13800, 0));
  b->refuse = 1;
  m_view->GetSelection()->Add(a->Sym(), 0);
  m_view->GetSelection()->Add(b->Sym(), 0);
  const SSymPoint wasA = Corner(a), wasB = Corner(b);
  const int steps = m_session->GetUndoCount();
  Key(VK_RIGHT);
  EXPECT_EQ(Corner(a), wasA);
  EXPECT_EQ(Corner(b), wasB);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
}

// Two presses make two steps, one up and one to the right by the grid of 300, so both undo and
// redo are called twice. A link joins the boxes so that the steps are also tried with an attached
// link.
TEST_F(KeyMove, UndoAndRedoOfAKeyboardMoveAreExact) {
  Grid(300);
  TPickySym* a = Box();
  TPickySym* b = Box(SSymRect(9000, 3600, 13800, 0));
  TLink* link = AddTo<TLink>(m_model);
  link->AttachSym(0, a->Linkable(), SSymPoint(4800, 1800));
  link->AttachSym(1, b->Linkable(), SSymPoint(9000, 1800));
  m_view->GetSelection()->Add(a->Sym(), 0);
  m_view->GetSelection()->Add(b->Sym(), 0);
  const SSymPoint wasA = Corner(a), wasB = Corner(b);
  Key(VK_UP);
  Key(VK_RIGHT);
  const SSymPoint movedA = Corner(a), movedB = Corner(b);
  EXPECT_EQ(movedA, SSymPoint(wasA.x + 300, wasA.y + 300));
  ASSERT_EQ(m_session->Undo(), S_OK);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Corner(a), wasA);
  EXPECT_EQ(Corner(b), wasB);
  ASSERT_EQ(m_session->Redo(), S_OK);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(Corner(a), movedA);
  EXPECT_EQ(Corner(b), movedB);
}

// The links ask whether they and their ends move together with the
// selection (then the move places them and they keep their points): the
// editing window answers for the selected symbols during the key's move only.
TEST_F(KeyMove, DuringTheKeyMoveTheSelectedSymbolsCountAsMovingWithTheSelection) {
  TPickySym* a = Box();
  TPickySym* b = Box(SSymRect(9000, 3600, 13800, 0));
  TPickySym* other = Box(SSymRect(20000, 3600, 24800, 0));
  m_view->GetSelection()->Add(a->Sym(), 0);
  m_view->GetSelection()->Add(b->Sym(), 0);
  EXPECT_TRUE(SSymIsEditView(m_view));
  EXPECT_EQ(a->GetView(), m_view);
  // Asks for all three symbols at once, so that the same question can be put before, during and
  // after the key.
  auto moving = [&] {
    return std::array<int, 3>{IsSymInMovingSelection(a->Sym()), IsSymInMovingSelection(b->Sym()),
                              IsSymInMovingSelection(other->Sym())};
  };
  // The value -1 is no answer of the query here, so the test fails if the hook did not run.
  std::array<int, 3> during{-1, -1, -1};
  // Runs inside the first box's MoveBy, the one point at which the test can look while the key's
  // move is still going on.
  a->onMove = [&] { during = moving(); };
  EXPECT_EQ(moving(), (std::array<int, 3>{0, 0, 0})) << "before the key";
  Key(VK_RIGHT);
  EXPECT_EQ(during, (std::array<int, 3>{1, 1, 0})) << "the selected symbols, not the other";
  EXPECT_EQ(moving(), (std::array<int, 3>{0, 0, 0})) << "after the key";
}

// Each hindrance is set alone and lifted before the next, so that none hides the failure of
// another.
TEST_F(KeyMove, KeysMoveNothingWithoutADiagramOrInAReadOnlyOrBusySession) {
  TPickySym* a = Box();
  m_view->GetSelection()->Add(a->Sym(), 0);
  const SSymPoint was = Corner(a);
  const int steps = m_session->GetUndoCount();
  m_session->SetReadOnly(TRUE);
  Key(VK_RIGHT);
  m_session->SetReadOnly(FALSE);
  m_session->SetBusy(TRUE);
  Key(VK_RIGHT);
  m_session->SetBusy(FALSE);
  EXPECT_EQ(Corner(a), was);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  m_view->SetDiagram(nullptr);
  // Added again after the diagram is taken away, so that an empty selection is not the reason why
  // the key moves nothing.
  m_view->GetSelection()->Add(a->Sym(), 0);
  Key(VK_RIGHT);
  Key(VK_F1);
  EXPECT_EQ(Corner(a), was);
  // A timer that comes once the window is gone reaches nothing.
  const HWND hwnd = m_view->GetSafeHwnd();
  m_view->SetDiagram(m_model->Diagram());
  SetTimer(hwnd, SSymViewEdit::TimerEditInPlace, 1, nullptr);
  m_view->DestroyWindow();
  // The timer was due after 1, so its time has come by now, and the loop below delivers whatever
  // is waiting for any window.
  KvAdvanceClock(50);
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_EQ(Corner(a), was);
}

// The second box throws after the move has begun. The first must be back in its place, with no
// undo or redo step left and the selection unchanged.
TEST_F(KeyMove, AMoveThatFailsHalfWayLeavesNoStepAndNothingMoved) {
  TPickySym* a = Box();
  TPickySym* b = Box(SSymRect(9000, 3600, 13800, 0));
  b->throwOnMove = 1;
  m_view->GetSelection()->Add(a->Sym(), 0);
  m_view->GetSelection()->Add(b->Sym(), 0);
  const SSymPoint wasA = Corner(a);
  const int steps = m_session->GetUndoCount(), redos = m_session->GetRedoCount();
  // Called directly and not by a key, so the exception reaches the test without passing through
  // the window's message handling.
  EXPECT_THROW(m_view->MoveSymbols(1, 0), std::runtime_error);
  EXPECT_EQ(Corner(a), wasA);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_EQ(m_session->GetRedoCount(), redos);
  EXPECT_EQ(m_view->GetSelection()->GetCount(), 2);
  EXPECT_EQ(m_view->IsMovingSelection(), 0);
  // Selection notifications must be on again after the exception, or later changes of the
  // selection would go unannounced.
  EXPECT_TRUE(SSymGetSelChangeNotify());
  // The session takes the next step as usual.
  b->throwOnMove = 0;
  // A step left open by the failure would show here, where one ordinary move must add exactly one
  // step.
  m_view->MoveSymbols(1, 0);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
}

// ---- the records of a move -------------------------------------------------------------------------

class SelMove : public SwimFixture {
 protected:
  // The view gets no window, as these tests call the selection directly. Its extra reference is
  // given back in TearDown. The log is cleared last, to leave out the notifications of the setup
  // itself.
  void SetUp() override {
    SwimFixture::SetUp();
    m_view = new SSymViewEdit();
    m_view->AddRef();
    m_view->SetDiagram(m_d->Diagram());
    m_view->OnActivate(1);
    SNotificationManager::ClearLog();
  }
  void TearDown() override {
    // The trackers are locals of the tests and are gone by now, so the view's pointer is cleared
    // before anything else is done with it.
    m_view->SetMoveTracker(nullptr);
    m_view->SetDiagram(nullptr);
    m_view->Release();
    SwimFixture::TearDown();
  }
  SSymSelection& Sel() { return *m_view->GetSelection(); }
  // Both ends are attached at default points. The tests use styles 1 and 2 for orthogonal links
  // and 0 for a straight one.
  TLink* LinkOf(TSym* from, TSym* to, LONG style) {
    TLink* l = AddTo<TLink>(m_d);
    l->AttachSym(0, from->Linkable(), SSymPoint());
    l->AttachSym(1, to->Linkable(), SSymPoint());
    l->m_lineStyle = style;
    return l;
  }
  static SSymRect R(ISSymbol* s) { return s->GetClipRect(0, 0); }
  SSymViewEdit* m_view = nullptr;
};

TEST_F(SelMove, OneMoveRecordsAsItsSelectionAsks) {
  // One rectangle records its own move only; one composite one record of
  // its members as a group; a plain group no group record.
  TSym* box = AddTo<TSym>(m_d, SSymRect(0, 3600, 4800, 0));
  TComp* comp = AddTo<TComp>(m_d, SSymRect(20000, 20000, 40000, 0));
  // This type sets the composite apart from the plain group below, which keeps its default and is
  // expected to make no group record.
  comp->m_symType = 79;
  std::vector<ISSymbol*> members;
  // The members stand side by side inside the composite, from 21000 to 25000 and from 27000 to
  // 31000.
  for (int i = 0; i < 2; ++i) {
    members.push_back(Make<TSym>(SSymRect(21000 + 6000 * i, 9000, 25000 + 6000 * i, 5000))->Sym());
    comp->Add(members.back());
  }
  TComp* group = AddTo<TComp>(m_d, SSymRect(50000, 20000, 70000, 0));
  group->Add(Make<TSym>(SSymRect(51000, 9000, 55000, 5000))->Sym());
  struct Case {
    const char* name;
    ISSymbol* symbol;
    bool groupRecord;
  };
  for (const Case& c : {Case{"rectangle", box->Sym(), false}, Case{"composite", comp->Sym(), true},
                        Case{"plain group", group->Sym(), false}}) {
    SCOPED_TRACE(c.name);
    Sel().Clear(0);
    Sel().Add(c.symbol, 0);
    // A new watch for each case, so that its steps hold this one move and nothing from the case
    // before.
    TStepWatch watch;
    Sel().MoveBy(SSymSize(600, 0), 1, 1);
    ASSERT_EQ(watch.steps.size(), 1u);
    ASSERT_FALSE(watch.steps[0].empty());
    int groups = 0;
    for (const TMoveRecord& r : watch.steps[0]) {
      if (!r.hasGroup) continue;
      ++groups;
      EXPECT_EQ(r.group, 1);
      // The comparison covers the order too: the record must keep the members as they were added.
      EXPECT_EQ(r.kept, members) << "the composite's members, without the composite";
    }
    EXPECT_EQ(groups, c.groupRecord ? 1 : 0);
    EXPECT_EQ(Sel().GetCount(), 1);
  }
  // The composite's undo and redo take it back and forth once each.
  const SSymRect moved = R(comp->Sym());
  Sel().Clear(0);
  Sel().Add(comp->Sym(), 0);
  Sel().MoveBy(SSymSize(0, 900), 1, 1);
  // Only the second move is undone, so the composite returns to where the loop left it.
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(R(comp->Sym()), moved);
  ASSERT_EQ(m_session->Redo(), S_OK);
  // If the members were moved once by the group and once by themselves, the shift could come to
  // 1800 instead of 900.
  EXPECT_EQ(R(comp->Sym()).y1, moved.y1 + 900);
}

// A link with one selected end is re-routed as well as one with two, and just once even when it is
// selected itself. A straight link and a link between two unselected symbols are left alone.
TEST_F(SelMove, SeveralSymbolsRerouteEachOrthogonalLinkWithASelectedEndOnce) {
  TSym* a = AddTo<TSym>(m_d, SSymRect(0, 3600, 4800, 0));
  TSym* b = AddTo<TSym>(m_d, SSymRect(9000, 3600, 13800, 0));
  TSym* far = AddTo<TSym>(m_d, SSymRect(30000, 3600, 34800, 0));
  TSym* far2 = AddTo<TSym>(m_d, SSymRect(40000, 3600, 44800, 0));
  TLink* right1 = LinkOf(a, b, 1);
  TLink* right2 = LinkOf(a, b, 2);
  TLink* straight = LinkOf(a, b, 0);
  TLink* oneEnd = LinkOf(b, far, 1);
  TLink* outside = LinkOf(far, far2, 1);
  Sel().Add(a->Sym(), 0);
  Sel().Add(b->Sym(), 0);
  Sel().Add(oneEnd->Sym(), 0);
  // Reset after the links are attached, so that only the re-routing done by the move is counted.
  for (TLink* l : {right1, right2, straight, oneEnd, outside}) l->m_rerouted = 0;
  TStepWatch watch;
  Sel().MoveBy(SSymSize(1200, 0), 1, 1);
  EXPECT_EQ(right1->m_rerouted, 1);
  EXPECT_EQ(right2->m_rerouted, 1);
  EXPECT_EQ(straight->m_rerouted, 0);
  EXPECT_EQ(oneEnd->m_rerouted, 1);
  EXPECT_EQ(outside->m_rerouted, 0);
  ASSERT_EQ(watch.steps.size(), 1u);
  for (const TMoveRecord& r : watch.steps[0]) EXPECT_FALSE(r.hasGroup);
  // The links the trim took in leave again: the selection is what it was.
  EXPECT_EQ(Sel().GetCount(), 3);
  // Both ends of this link are selected but the link was not, so finding it here would mean that
  // the move had widened the selection.
  EXPECT_FALSE(Sel().Contains(right1->Sym()));
  EXPECT_EQ(R(a->Sym()).x1, 1200);
}

TEST_F(SelMove, AZeroOffsetChangesAndNotifiesNothing) {
  TSym* a = AddTo<TSym>(m_d, SSymRect(0, 3600, 4800, 0));
  Sel().Add(a->Sym(), 0);
  // Cleared after the symbol is added, as that change of the selection may send a notification of
  // its own.
  SNotificationManager::ClearLog();
  const int steps = m_session->GetUndoCount();
  Sel().MoveBy(SSymSize(0, 0), 1, 1);
  for (const SNotificationRecord& r : SNotificationManager::Log()) EXPECT_NE(r.code, SSymNotifySelChanged);
  EXPECT_EQ(R(a->Sym()), SSymRect(0, 3600, 4800, 0));
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  // A real move sends no selection notification either.
  SNotificationManager::ClearLog();
  Sel().MoveBy(SSymSize(500, 0), 1, 1);
  for (const SNotificationRecord& r : SNotificationManager::Log()) EXPECT_NE(r.code, SSymNotifySelChanged);
}

// The dragged pool would land at 70000 to 40000, which is the tracker's rectangle, and the
// tracker's point 20000, 55000 lies within the target's 80000 to 50000. The drop is therefore
// found, and the pool is not moved by the offset.
TEST_F(SelMove, APoolDraggedOntoAPoolOfItsOrientationStaysAndLeavesTheSelection) {
  SSymSwimLane* dragged = NewPool(SSymRect(0, 30000, 40000, 0), 0);
  SSymSwimLane* target = NewPool(SSymRect(0, 80000, 40000, 50000), 0);
  const SSymRect was = R(dragged->Sym());
  Sel().Add(dragged->Sym(), 0);
  SSymTrackerMover tracker(SSymRect(0, 70000, 40000, 40000), SSymPoint(20000, 55000));
  m_view->SetMoveTracker(&tracker);
  EXPECT_EQ(SSymSelection::FindDropSwimlane(Sel(), dragged->Sym()), target->Sym());
  Sel().MoveBy(SSymSize(0, 40000), 1, 1);
  EXPECT_EQ(R(dragged->Sym()), was);
  EXPECT_FALSE(Sel().Contains(dragged->Sym()));
  // Without the tracker no pool is met; a symbol that is no pool meets none.
  m_view->SetMoveTracker(nullptr);
  // The position of the drag is known only through the tracker, so the same selection finds no
  // target without it.
  EXPECT_EQ(SSymSelection::FindDropSwimlane(Sel(), dragged->Sym()), nullptr);
  m_view->SetMoveTracker(&tracker);
  TSym* box = AddTo<TSym>(m_d, SSymRect(0, 3600, 4800, 0));
  EXPECT_EQ(SSymSelection::FindDropSwimlane(Sel(), box->Sym()), nullptr);
  // Every pool selected: none to drop onto.
  Sel().Add(dragged->Sym(), 0);
  // A selected pool cannot be the target of its own move, so with both selected none is left.
  Sel().Add(target->Sym(), 0);
  EXPECT_EQ(SSymSelection::FindDropSwimlane(Sel(), dragged->Sym()), nullptr);
}

// The rectangles and the tracker are those of the test before, and only the other pool's
// orientation differs, so that alone must rule it out as a target.
TEST_F(SelMove, APoolOfTheOtherOrientationIsNoDropTarget) {
  SSymSwimLane* dragged = NewPool(SSymRect(0, 30000, 40000, 0), 0);
  SSymSwimLane* other = NewPool(SSymRect(0, 80000, 40000, 50000), 1);
  // Were the two orientations equal, the checks below would say nothing about the rule, so the
  // test stops here.
  ASSERT_NE(dragged->IsVertical(), other->IsVertical());
  Sel().Add(dragged->Sym(), 0);
  SSymTrackerMover tracker(SSymRect(0, 70000, 40000, 40000), SSymPoint(20000, 55000));
  m_view->SetMoveTracker(&tracker);
  EXPECT_EQ(SSymSelection::FindDropSwimlane(Sel(), dragged->Sym()), nullptr);
  const SSymRect was = R(dragged->Sym());
  Sel().MoveBy(SSymSize(0, 4000), 1, 1);
  // With no pool to drop onto, this is an ordinary move: the top goes from 30000 to 34000 and the
  // pool stays selected.
  EXPECT_EQ(R(dragged->Sym()).y1, was.y1 + 4000);
  EXPECT_TRUE(Sel().Contains(dragged->Sym()));
}

}  // namespace
