// Undo and redo while an editing window edits the diagram, driven through
// the window's own dispatch (the headless mouse and keys, and commands):
// what an undo or a redo takes away leaves the selection, and every step
// is given back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kvcore/sdlg.h"
#include "kvrep/srepiter.h"
#include "kvrep/srepsession.h"
#include "support/canonical_dump.h"
#include "support/edit_input.h"
#include "support/link_fixture.h"
#include "support/mouse_script.h"
#include "support/session_state.h"
#include "support/tools_fixture.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/symformat.h"
#include "sym/layout/symlayoutmove.h"
#include "sym/links/symlinkbase.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symsolid.h"
#include "sym/tools/symtoollink.h"
#include "win/winclip.h"

namespace {

constexpr UINT kRectangleTool = SSymViewEdit::CmdToolFirst + 6;
constexpr UINT kEllipseTool = SSymViewEdit::CmdToolFirst + 7;

class ViewUndo : public LinkFixtureOf<ToolsFixture> {
 protected:
  void SetUp() override {
    LinkFixtureOf<ToolsFixture>::SetUp();
    KvClipboardReset();
    KvDialogReset();
    m_view = OpenEdit();
  }
  void TearDown() override {
    KvClipboardReset();
    KvDialogReset();
    LinkFixtureOf<ToolsFixture>::TearDown();
  }
  SSymRect Area(POINT from, POINT to) {
    const SSymPoint p = Logical(m_view, from), q = Logical(m_view, to);
    return SSymRect(p.x, p.y, q.x, q.y);
  }
  POINT Client(const SSymPoint& p) { return m_view->GetCanvas().VPtoDP(p); }
  POINT Centre(ISSymbol* s) { return Client(s->GetClipRect(0, 0).GetCenter()); }
  POINT Centre(SSymBase* s) { return Centre(s->Sym()); }
  void Play(std::vector<KvInputItem> items) { PlayDispatched(m_view, std::move(items)); }
  BOOL Command(UINT id) { return m_view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
  // The diagram's top-level symbols, in order.
  std::vector<ISSymbol*> Symbols() {
    std::vector<ISSymbol*> out;
    SymForEachDiagramSymbol(m_diagram->Diagram(), [&out](ISSymbol* s) { out.push_back(s); });
    return out;
  }
  // A box drawn with the rectangle tool (or another shape's tool) from one
  // client point to another.
  ISSymbol* DrawBox(POINT from, POINT to, UINT tool = kRectangleTool) {
    const std::size_t before = Symbols().size();
    EXPECT_TRUE(Command(tool));
    Play(DragScript(from, to));
    EXPECT_TRUE(Command(SSymViewEdit::CmdToolPointer));
    const std::vector<ISSymbol*> now = Symbols();
    EXPECT_EQ(now.size(), before + 1) << "the tool drew no box";
    return now.size() > before ? now.back() : nullptr;
  }
  SSymSelection& Selection() { return *m_view->GetSelection(); }
  // The members of the selection that do not lie in the diagram (none).
  std::string StrayMembers() {
    const std::vector<ISSymbol*> top = Symbols();
    auto inDiagram = [&](ISSymbol* s) {
      SComWrap<ISSymbol> at(s);
      for (int depth = 0; depth < 64 && !at.IsNull(); ++depth) {
        for (ISSymbol* t : top)
          if (SRepAreSameObjects(t, at)) return true;
        SComOut<ISSymOwner> owner;
        if (FAILED(at->GetOwner(&owner)) || !owner) return false;
        at = SComWrap<ISSymbol>(owner.Get());
      }
      return false;
    };
    std::string out;
    for (int i = 0; i < Selection().GetCount(); ++i)
      if (!inDiagram(Selection().GetAt(i))) out += " #" + std::to_string(i);
    return out;
  }
  // Two boxes and a link between them, put in the diagram.
  void PutPair() {
    m_a = PutBox(Area({60, 60}, {140, 120}));
    m_b = PutBox(Area({220, 60}, {300, 120}));
    const SSymRect a = m_a->GetClipRect(0, 0), b = m_b->GetClipRect(0, 0);
    const LONG y = (a.y1 + a.y2) / 2;
    m_link = PutLink(m_a, m_b, SSymListPt({SSymPoint(a.GetMaxX(), y), SSymPoint(b.GetMinX(), y)}));
  }
  // Selects everything and groups it; the group made.
  ISSymbol* GroupAll() {
    EXPECT_TRUE(Command(SSymViewEdit::CmdSelectAll));
    EXPECT_TRUE(Command(SSymSelectionDispatch::CmdGroup));
    const std::vector<ISSymbol*> top = Symbols();
    for (ISSymbol* s : top)
      if (!SComWrap<ISSymGroup>(s).IsNull()) return s;
    ADD_FAILURE() << "no group was made";
    return nullptr;
  }
  // The members of a group in its drawing order (the in-memory table),
  // then, after a bar, in the order of its repository collection.
  static std::string MemberOrder(ISSymbol* group, const std::vector<std::pair<ISSymbol*, const char*>>& names) {
    auto name = [&](IUnknown* s) -> std::string {
      for (const auto& [sym, n] : names)
        if (SRepAreSameObjects(sym, s)) return n;
      return "?";
    };
    std::string out;
    SComTable<ISSymbol> inside;
    SComWrap<ISSymGroup>(group)->GetListSym(inside);
    for (ISSymbol* m : inside) out += name(m) + " ";
    out += "|";
    SComWrap<ISRepObject, &IID_ISRepObject> obj(group);
    for (SRepIter<ISSymbol> it(obj, SymAttr::Symbols); !it.IsDone(); ++it) out += " " + name(it.Get());
    return out;
  }
  SessionState State() { return SessionState::Take(m_diagram, m_seen); }
  int Steps() const { return SymFixture::m_session->GetUndoCount(); }
  HRESULT Undo() { return SymFixture::m_session->Undo(); }
  HRESULT Redo() { return SymFixture::m_session->Redo(); }

  SSymViewEdit* m_view = nullptr;
  SSymRectangle* m_a = nullptr;
  SSymRectangle* m_b = nullptr;
  SSymLinkBase* m_link = nullptr;
  std::set<SRepObject*> m_seen;
};

// ---- what undo and redo take away leaves the selection ---------------------------------------------

TEST_F(ViewUndo, ASymbolThatAnUndoOrARedoTakesAwayLeavesTheSelection) {
  // A box drawn with the tool, clicked and undone: nothing is left selected
  // and a command has nothing to run on.
  ISSymbol* drawn = DrawBox({60, 60}, {140, 120});
  ASSERT_NE(drawn, nullptr);
  SComWrap<ISSymbol> keep(drawn);
  Play(Click(Centre(drawn)));
  ASSERT_TRUE(Selection().Contains(drawn));
  ASSERT_EQ(Undo(), S_OK);
  EXPECT_FALSE(Selection().Contains(drawn));
  EXPECT_EQ(StrayMembers(), "");
  const int steps = Steps();
  Command(SSymSelectionDispatch::CmdDelete);
  EXPECT_EQ(Steps(), steps) << "a command ran on the undone box";

  // Cut, undo, select all and redo: the cut box leaves the selection again,
  // and a drag of the other box moves that box alone, undone exactly.
  ASSERT_EQ(Redo(), S_OK);
  ISSymbol* other = DrawBox({220, 60}, {300, 120});
  ASSERT_NE(other, nullptr);
  Play(Click(Centre(drawn)));
  ASSERT_TRUE(Command(SSymSelectionDispatch::CmdCut));
  ASSERT_EQ(Undo(), S_OK);
  ASSERT_TRUE(Command(SSymViewEdit::CmdSelectAll));
  ASSERT_EQ(Selection().GetCount(), 2);
  ASSERT_EQ(Redo(), S_OK);
  EXPECT_FALSE(Selection().Contains(drawn));
  EXPECT_TRUE(Selection().Contains(other));
  EXPECT_EQ(StrayMembers(), "");
  const SSymRect was = other->GetClipRect(0, 0);
  const SessionState before = State();
  const POINT from = Centre(other);
  Play(DragScript(from, {from.x + 40, from.y + 40}));
  EXPECT_NE(other->GetClipRect(0, 0), was);
  ASSERT_EQ(Undo(), S_OK);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  EXPECT_EQ(other->GetClipRect(0, 0), was);
}

// ---- undo gives every rectangle back exactly ------------------------------------------------------

TEST_F(ViewUndo, TheUndoAndRedoOfADragOfAGroupHoldingALinkGiveItsRectangleBack) {
  // The group holds a link between its members, or a link to a box outside
  // it; at the undo the group is still selected, or nothing is, or the
  // other box.
  struct Case {
    const char* name;
    bool linkLeavesTheGroup;
    int selectedAtUndo;  // 0 the group, 1 nothing, 2 the other box
  };
  const Case cases[] = {{"inner link, group selected", false, 0},    {"inner link, nothing selected", false, 1},
                        {"inner link, other selected", false, 2},    {"outgoing link, group selected", true, 0},
                        {"outgoing link, nothing selected", true, 1}, {"outgoing link, other selected", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SSymRectangle* a = PutBox(Area({60, 60}, {140, 120}));
    SSymRectangle* b = PutBox(Area({220, 60}, {300, 120}));
    SSymRectangle* other = PutBox(Area({220, 190}, {300, 250}));
    // The link drawn with the link tool from a to b.
    const std::size_t count = Symbols().size();
    m_view->SetTool(&SSymToolLinkSym::__clsinf, 0);
    Play(DragScript(Centre(a), Centre(b)));
    EXPECT_TRUE(Command(SSymViewEdit::CmdToolPointer));
    ASSERT_EQ(Symbols().size(), count + 1) << "the tool drew no link";
    ISSymbol* link = Symbols().front();
    ASSERT_FALSE(SComWrap<ISSymLink>(link).IsNull());
    m_view->SelectSymbol(a->Sym(), 1);
    m_view->SelectSymbol(link, 0);
    if (!c.linkLeavesTheGroup) m_view->SelectSymbol(b->Sym(), 0);
    ASSERT_TRUE(Command(SSymSelectionDispatch::CmdGroup));
    ASSERT_EQ(Selection().GetCount(), 1);
    ISSymbol* group = Selection().GetAt(0);
    ASSERT_FALSE(SComWrap<ISSymGroup>(group).IsNull());
    const SSymRect was = group->GetClipRect(0, 0);
    const SessionState before = State();
    const POINT from = Centre(a);
    Play(DragScript(from, {from.x + 40, from.y + 30}));
    const SSymRect moved = group->GetClipRect(0, 0);
    ASSERT_NE(moved, was);
    const SessionState after = State();
    if (c.selectedAtUndo == 1) Selection().Clear(1);
    if (c.selectedAtUndo == 2) m_view->SelectSymbol(other->Sym(), 1);
    ASSERT_EQ(Undo(), S_OK);
    EXPECT_EQ(group->GetClipRect(0, 0), was);
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    ASSERT_EQ(Redo(), S_OK);
    EXPECT_EQ(group->GetClipRect(0, 0), moved);
    EXPECT_EQ(SessionState::Diff(after, State()), "");
    // The next case starts on an empty diagram.
    ASSERT_TRUE(Command(SSymViewEdit::CmdSelectAll));
    ASSERT_TRUE(Command(SSymSelectionDispatch::CmdDelete));
  }
}

TEST_F(ViewUndo, TheUndoAndRedoOfAnAutoLayoutGiveEveryRectangleBack) {
  // Boxes in a row, linked one to the next, two of them in a group.
  std::vector<SSymRectangle*> boxes;
  for (int i = 0; i < 8; ++i) {
    const int x = 20 + (i % 4) * 95, y = 30 + (i / 4) * 130 + (i % 3) * 7;
    boxes.push_back(PutBox(Area({x, y}, {x + 50 + i * 3, y + 40 + i})));
  }
  for (int i = 0; i + 1 < 8; ++i) {
    const SSymRect r = boxes[i]->GetClipRect(0, 0), q = boxes[i + 1]->GetClipRect(0, 0);
    PutLink(boxes[i], boxes[i + 1], SSymListPt({r.GetCenter(), q.GetCenter()}));
  }
  m_view->SelectSymbol(boxes[1]->Sym(), 1);
  m_view->SelectSymbol(boxes[2]->Sym(), 0);
  ASSERT_TRUE(Command(SSymSelectionDispatch::CmdGroup));
  ASSERT_TRUE(Command(SSymViewEdit::CmdSelectAll));
  // Laid out again, a laid-out diagram mostly shifts as a whole: offsets
  // that differ by a unit or two from one symbol to the next.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const SessionState before = State();
    const int steps = Steps();
    KvQueueDialogAnswer({{}, true, {}});  // the layout dialog's own choice
    ASSERT_TRUE(Command(SSymSelectionDispatch::CmdAutoLayout));
    const SessionState after = State();
    if (run > 0 && SessionState::Diff(before, after).empty()) break;  // nothing left to move
    ASSERT_EQ(Steps(), steps + 1);
    ASSERT_NE(SessionState::Diff(before, after), "") << "the layout moved nothing";
    ASSERT_EQ(Undo(), S_OK);
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    ASSERT_EQ(Redo(), S_OK);
    EXPECT_EQ(SessionState::Diff(after, State()), "");
  }
}

// ---- a group comes back from an undo as it was ---------------------------------------------------

TEST_F(ViewUndo, AGroupKeepsItsFormatAndMemberOrderAcrossTheUndoOfItsDeleteOrCut) {
  PutPair();
  {
    SCurrentContextChange outside(Session(), nullptr);
    SComWrap<ISSymBrush>(m_a->Sym())->SetBrush(SSymBrush(SSymColor(0x000000)), 0);
  }
  ISSymbol* group = GroupAll();
  ASSERT_NE(group, nullptr);
  const std::vector<std::pair<ISSymbol*, const char*>> names = {{m_a->Sym(), "a"}, {m_b->Sym(), "b"}, {m_link->Sym(), "link"}};
  const std::string order = MemberOrder(group, names);
  SSymFormatEx format;
  ASSERT_EQ(group->GetFormat(format), S_OK);
  const DWORD brush = format.m_brush.GetColor().GetColor();
  for (const UINT command : {UINT(SSymSelectionDispatch::CmdCut), UINT(SSymSelectionDispatch::CmdDelete)}) {
    SCOPED_TRACE(command);
    Play(Click(Centre(m_a)));
    ASSERT_TRUE(Selection().Contains(group));
    SessionState before = State();
    ASSERT_TRUE(Command(command));
    ASSERT_EQ(Undo(), S_OK);
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    EXPECT_EQ(MemberOrder(group, names), order);
    SSymFormatEx again;
    ASSERT_EQ(group->GetFormat(again), S_OK);
    EXPECT_EQ(again.m_brush.GetColor().GetColor(), brush);
    // The undo of an ungroup after that gives the members back in their order.
    Play(Click(Centre(m_a)));
    ASSERT_TRUE(Selection().Contains(group));
    before = State();
    ASSERT_TRUE(Command(SSymSelectionDispatch::CmdUngroup));
    ASSERT_EQ(Undo(), S_OK);
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    EXPECT_EQ(MemberOrder(group, names), order);
  }
}

// ---- a link on a group that is taken apart ------------------------------------------------------------

TEST_F(ViewUndo, ALinkOnAnUngroupedGroupFollowsTheMemberUnderItsEnd) {
  m_a = PutBox(Area({60, 60}, {140, 120}));
  m_b = PutBox(Area({220, 60}, {300, 120}));
  ISSymbol* group = GroupAll();
  ASSERT_NE(group, nullptr);
  SSymRectangle* c = PutBox(Area({220, 190}, {300, 250}));
  // From a point on the group's edge that lies on the first box.
  const SSymRect a = m_a->GetClipRect(0, 0), rc = c->GetClipRect(0, 0);
  const SSymPoint from((a.x1 + a.x2) / 2, std::min(a.y1, a.y2)), to((rc.x1 + rc.x2) / 2, std::max(rc.y1, rc.y2));
  SSymLinkBase* link = PutLink(SSymBase::FromInterface(group), c, SSymListPt({from, to}));
  ASSERT_EQ(End(link, 0), group);
  {
    // The ends settle on the outlines as a drawn link's do.
    SCurrentContextChange outside(Session(), nullptr);
    link->SetAttachPoint(0, from, 0);
    link->SetAttachPoint(1, to, 0);
  }

  Play(Click(Centre(m_a)));
  ASSERT_TRUE(Selection().Contains(group));
  const SessionState before = State();
  const int steps = Steps();
  ASSERT_TRUE(Command(SSymSelectionDispatch::CmdUngroup));
  EXPECT_EQ(Steps(), steps + 1) << "the ungroup and the link's new end are one step";
  EXPECT_EQ(End(link, 0), m_a->Sym());
  EXPECT_EQ(End(link, 1), c->Sym());
  EXPECT_TRUE(SComWrap<ISSymLinkable>(group)->GetLinks().GetCount() == 0);
  const SessionState after = State();
  ASSERT_EQ(Undo(), S_OK);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  EXPECT_EQ(End(link, 0), group);
  ASSERT_EQ(Redo(), S_OK);
  EXPECT_EQ(SessionState::Diff(after, State()), "");
  EXPECT_EQ(End(link, 0), m_a->Sym());
}

// ---- a move into another window of the session ------------------------------------------------------

TEST_F(ViewUndo, AShiftDragIntoAnotherWindowOfTheSessionIsOneStep) {
  m_a = PutBox(Area({60, 60}, {140, 120}));
  SSymDiagram* second = NewDiagram<SSymDiagram>();
  auto* other = new SSymViewEdit();
  ASSERT_TRUE(other->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{400, 0, 780, 300}, SWnd::FromHandle(m_frame), 8));
  other->SetDiagram(second->Diagram());
  std::set<SRepObject*> seen;
  auto there = [&] { return SessionState::Take(second, seen); };
  auto count = [&] {
    SComOut<ISRepClassCol> col;
    second->GetSymbols(&col);
    return col ? col->GetCount() : -1;
  };
  Play(Click(Centre(m_a)));
  ASSERT_TRUE(Selection().Contains(m_a->Sym()));
  const SessionState here0 = State(), there0 = there();
  const int steps = Steps();

  POINT target{100, 100};
  ClientToScreen(other->GetSafeHwnd(), &target);
  ScreenToClient(m_view->GetSafeHwnd(), &target);
  const POINT from = Centre(m_a);
  Play({Key(0, WM_KEYDOWN, VK_SHIFT), Mouse(1, WM_LBUTTONDOWN, from), Mouse(10, WM_MOUSEMOVE, {from.x + 30, from.y + 30}),
        Mouse(20, WM_MOUSEMOVE, {target.x - 5, target.y}), Mouse(30, WM_MOUSEMOVE, target),
        Mouse(40, WM_MOUSEMOVE, {target.x + 2, target.y}), Mouse(50, WM_LBUTTONUP, {target.x + 2, target.y}),
        Key(60, WM_KEYUP, VK_SHIFT)});
  EXPECT_TRUE(m_a->IsDeleted());
  EXPECT_EQ(count(), 1) << "the box was moved into the other diagram";
  EXPECT_EQ(Steps(), steps + 1);
  const SessionState here1 = State(), there1 = there();
  ASSERT_EQ(Undo(), S_OK);
  EXPECT_FALSE(m_a->IsDeleted());
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(SessionState::Diff(here0, State()), "");
  EXPECT_EQ(SessionState::Diff(there0, there()), "");
  ASSERT_EQ(Redo(), S_OK);
  EXPECT_TRUE(m_a->IsDeleted());
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(SessionState::Diff(here1, State()), "");
  EXPECT_EQ(SessionState::Diff(there1, there()), "");
  other->DestroyWindow();
}

// ---- commands in a lockout that is applied ----------------------------------------------------------

// Several changes in one lockout (presses and commands at the window,
// setters a host calls), in any order: each works on what the changes
// before it give, and applying leaves the diagram and the selection as the
// same changes given directly leave them (each command as it is, the
// setters between two commands in a step of their own). The lockout is one
// step, undone and redone exactly; no link end lies off its symbol, no
// link has a rectangle its points do not give, and painting changes
// nothing. Each case runs on one scene, directly and then (after the undo)
// in the lockout, each time after the same preparation.
TEST_F(ViewUndo, SeveralChangesInAnAppliedLockoutAreTheChangesGivenDirectly) {
  ISSymbol* first = nullptr;
  ISSymbol* second = nullptr;
  ISSymbol* linkSym = nullptr;
  ISSymbol* group = nullptr;
  auto link = [&](ISSymbol* from, ISSymbol* to) {
    m_view->SetTool(&SSymToolLinkSym::__clsinf, 0);
    Play(DragScript(Centre(from), Centre(to)));
    EXPECT_TRUE(Command(SSymViewEdit::CmdToolPointer));
    for (ISSymbol* s : Symbols())
      if (!SComWrap<ISSymLink>(s).IsNull()) linkSym = s;
  };
  auto linkedPair = [&](UINT tool) {
    return [&, tool] {
      first = DrawBox({40, 40}, {120, 100}, tool);
      second = DrawBox({220, 60}, {300, 130}, tool);
      link(first, second);
    };
  };
  auto select = [&](std::vector<ISSymbol**> symbols) {
    return [&, symbols] {
      Selection().Clear(1);
      for (ISSymbol** s : symbols) Selection().Add(*s, 1);
    };
  };
  struct Change {
    bool setter;
    std::function<void()> run;
  };
  // An arrow key's move of the selection (this window's diagram keeps no
  // grid: four hundred units).
  auto press = [&](UINT key) {
    const SSymSize by = key == VK_LEFT ? SSymSize(-400, 0)
                        : key == VK_RIGHT ? SSymSize(400, 0)
                        : key == VK_UP ? SSymSize(0, 400)
                                       : SSymSize(0, -400);
    return Change{false, [&, by] { Selection().MoveBy(by, 1, 1); }};
  };
  auto command = [](std::function<void()> f) { return Change{false, std::move(f)}; };
  auto setter = [](std::function<void()> f) { return Change{true, std::move(f)}; };
  auto base = [](ISSymbol* s) { return SSymBase::FromInterface(s); };
  // A linked pair copied, and its paste.
  auto copiedPair = [&] {
    linkedPair(kRectangleTool)();
    EXPECT_TRUE(Command(SSymViewEdit::CmdSelectAll));
    EXPECT_TRUE(Command(SSymSelectionDispatch::CmdCopy));
  };
  const Change paste = command([&] { EXPECT_TRUE(Command(SSymViewEdit::CmdPaste)); });
  // The lower right corner of a symbol, in client points.
  auto corner = [&](ISSymbol* s) {
    SSymRect r = s->GetClipRect(0, 0);
    const POINT a = Client(SSymPoint(r.x1, r.y1)), b = Client(SSymPoint(r.x2, r.y2));
    return POINT{std::max(a.x, b.x), std::max(a.y, b.y)};
  };
  auto moved = [&](ISSymbol* s, LONG dx, LONG dy, LONG grow) {
    SSymRect r = s->GetClipRect(0, 0);
    r.OffsetRect(dx, dy);
    r.x2 += grow;
    return r;
  };
  struct Case {
    const char* name;
    std::function<void()> scene, prepare;
    std::vector<Change> changes;
  };
  const Case cases[] = {
      {"a corner resize of a linked box",
       linkedPair(kRectangleTool),
       [&] { Play(Click(Centre(first))); },
       {command([&] {
         const POINT from = corner(first);
         Play(DragScript(from, {from.x + 37, from.y + 23}));
       })}},
      {"a move of a group holding a link by the selection, as an arrow key moves it",
       [&] {
         linkedPair(kRectangleTool)();
         DrawBox({60, 180}, {140, 230});
         group = GroupAll();
       },
       select({&group}),
       {press(VK_DOWN)}},
      {"an ungroup beside a link",
       [&] {
         first = DrawBox({40, 40}, {120, 100});
         second = DrawBox({60, 180}, {140, 230});
         group = GroupAll();
         ISSymbol* third = DrawBox({240, 60}, {320, 130});
         link(third, first);
       },
       [&] { Play(Click(Centre(second))); },
       {command([&] { EXPECT_TRUE(Command(SSymSelectionDispatch::CmdUngroup)); })}},
      {"three arrow presses on a linked ellipse selected with its link",
       linkedPair(kEllipseTool),
       select({&linkSym, &second}),
       {press(VK_LEFT), press(VK_LEFT), press(VK_LEFT)}},
      {"a linked box moved by its setter, then the selection moved",
       linkedPair(kRectangleTool),
       select({&first}),
       {setter([&] { base(first)->MoveBy(SSymSize(600, 0), 1); }),
        command([&] { Selection().MoveBy(SSymSize(0, -400), 1, 1); })}},
      {"the selection moved, then the linked box moved by its setter",
       linkedPair(kRectangleTool),
       select({&first}),
       {command([&] { Selection().MoveBy(SSymSize(0, -400), 1, 1); }),
        setter([&] { base(first)->MoveBy(SSymSize(600, 0), 1); })}},
      {"the selection moved up, then another box moved down by its setter",
       [&] {
         first = DrawBox({40, 40}, {120, 100});
         second = DrawBox({220, 60}, {300, 130});
       },
       select({&first}),
       {press(VK_UP), setter([&] { base(second)->MoveBy(SSymSize(0, -400), 1); })}},
      {"an arrow press, then a linked box given a rectangle by its setter",
       [&] {
         first = DrawBox({40, 40}, {120, 100});
         second = DrawBox({220, 60}, {300, 130}, kEllipseTool);
         link(first, second);
       },
       select({&second}),
       {press(VK_LEFT), setter([&] { base(first)->SetAttrRect(moved(first, -1200, 300, 0)); })}},
      {"a group dragged, then given a rectangle by its setter",
       [&] {
         DrawBox({40, 40}, {120, 100}, kEllipseTool);
         DrawBox({60, 140}, {180, 200});
         group = GroupAll();
       },
       select({&group}),
       {command([&] {
          const POINT from = Centre(group);
          Play(DragScript(from, {from.x + 40, from.y + 30}));
        }),
        setter([&] { base(group)->SetAttrRect(moved(group, 600, -300, 900)); })}},
      {"two moves of one linked box by its setter",
       linkedPair(kRectangleTool),
       select({&first}),
       {setter([&] { base(first)->MoveBy(SSymSize(0, 400), 1); }),
        setter([&] { base(first)->MoveBy(SSymSize(0, 400), 1); })}},
      {"two arrow presses on a linked box",
       linkedPair(kRectangleTool),
       select({&first}),
       {press(VK_DOWN), press(VK_DOWN)}},
      {"a pen, a press, a fill and a press",
       linkedPair(kRectangleTool),
       select({&first}),
       {setter([&] { dynamic_cast<SSymBasePen*>(base(first))->SetLineWidth(3); }), press(VK_UP),
        setter([&] { dynamic_cast<SSymSolid*>(base(second))->SetFillColor(0x00C000); }), press(VK_UP)}},
      {"a fill and a pen given and taken back by setters, then a press",
       linkedPair(kRectangleTool),
       select({&first}),
       {setter([&] { dynamic_cast<SSymSolid*>(base(first))->SetFillColor(0x00C000); }),
        setter([&] { dynamic_cast<SSymBasePen*>(base(first))->SetLineWidth(3); }),
        setter([&] { dynamic_cast<SSymSolid*>(base(first))->SetFillColor(0xFFFFFF); }),
        setter([&] { dynamic_cast<SSymBasePen*>(base(first))->SetLineWidth(0); }), press(VK_UP)}},
      {"a paste of a linked pair, then a press",
       copiedPair, [&] {}, {paste, press(VK_RIGHT)}},
      {"a paste of a linked pair, which stays selected",
       copiedPair, [&] {}, {paste}},
      {"a paste, then a copied box given a rectangle by its setter, the paste staying selected",
       copiedPair, [&] {},
       {paste, setter([&] { base(first)->SetAttrRect(moved(first, 0, -600, 300)); })}},
      {"a fill given by a setter, a paste, and a pen given by a setter",
       copiedPair, [&] {},
       {setter([&] { dynamic_cast<SSymSolid*>(base(second))->SetFillColor(0x00C000); }), paste,
        setter([&] { dynamic_cast<SSymBasePen*>(base(first))->SetLineColor(0x800080); })}},
      {"a text copied, pasted, then given a rectangle by its setter",
       [&] {
         first = DrawBox({60, 60}, {160, 100}, SSymViewEdit::CmdToolFirst + 13);
         Play(Click(Centre(first)));
         EXPECT_TRUE(Command(SSymSelectionDispatch::CmdCopy));
       },
       [&] {},
       {paste, setter([&] { base(first)->SetAttrRect(moved(first, 300, -300, 200)); })}},
      {"a text placed by a click, copied, pasted, then given a rectangle by its setter",
       [&] {
         const std::size_t before = Symbols().size();
         EXPECT_TRUE(Command(SSymViewEdit::CmdToolFirst + 13));
         Play(Click({80, 70}));
         EXPECT_TRUE(Command(SSymViewEdit::CmdToolPointer));
         ASSERT_EQ(Symbols().size(), before + 1);
         first = Symbols().back();
         Play(Click(Centre(first)));
         EXPECT_TRUE(Command(SSymSelectionDispatch::CmdCopy));
       },
       [&] {},
       {paste, setter([&] { base(first)->SetAttrRect(moved(first, 0, 0, 300)); })}},
      {"a line colour and a line width given by setters, one after the other",
       linkedPair(kRectangleTool), select({&first}),
       {setter([&] { dynamic_cast<SSymBasePen*>(base(first))->SetLineColor(0x800080); }),
        setter([&] { dynamic_cast<SSymBasePen*>(base(first))->SetLineWidth(2); })}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case on a diagram emptied by the one before.
    EXPECT_TRUE(Command(SSymViewEdit::CmdSelectAll));
    EXPECT_TRUE(Command(SSymSelectionDispatch::CmdDelete));
    // The diagram and the selection, named afresh each time (a pasted
    // symbol is another object in each run).
    auto state = [&] {
      TObjectNames names;
      std::string out = CanonicalDump(m_diagram, names) + "selection:";
      for (int i = 0; i < Selection().GetCount(); ++i) {
        SSymBase* s = SSymBase::FromInterface(Selection().GetAt(i));
        out += " " + (s ? names(s) : std::string("mark"));
      }
      return out + "\n";
    };
    auto diagram = [&] {
      TObjectNames names;
      return CanonicalDump(m_diagram, names);
    };
    auto check = [&](const char* when) {
      std::string off;
      SymForEachDiagramSymbol(m_diagram->Diagram(), [&](ISSymbol* s) {
        if (auto* l = dynamic_cast<SSymLinkBase*>(SSymBase::FromInterface(s))) {
          for (int end = 0; end < 2; ++end)
            if (l->EndOffItsSymbol(end)) off += " an end off its symbol";
          SSymRect has = l->SSymBase::GetClipRect(0, 0), fits = l->FittedClipRect();
          if (has.Normalize() != fits.Normalize()) off += " a rectangle its points do not give";
        }
      });
      EXPECT_EQ(off, "") << when;
      const std::string now = diagram();
      ::InvalidateRect(m_view->GetSafeHwnd(), nullptr, TRUE);
      ::UpdateWindow(m_view->GetSafeHwnd());
      EXPECT_EQ(DumpDifference(now, diagram()), "") << "painting " << when;
    };
    c.scene();
    const std::string start = diagram();
    const int steps = Steps();
    c.prepare();
    for (std::size_t i = 0; i < c.changes.size();) {
      if (!c.changes[i].setter) {
        c.changes[i++].run();
        continue;
      }
      SRepCreateContext step(SymFixture::m_session);
      while (i < c.changes.size() && c.changes[i].setter) c.changes[i++].run();
    }
    const std::string direct = state();
    ASSERT_NE(diagram(), start) << "the changes changed nothing";
    while (Steps() > steps) ASSERT_EQ(Undo(), S_OK);
    ASSERT_EQ(DumpDifference(start, diagram()), "");
    c.prepare();
    {
      SRepLockoutContext lock(SymFixture::m_session);
      for (const Change& change : c.changes) change.run();
      ASSERT_EQ(lock.Apply(), S_OK);
    }
    EXPECT_EQ(DumpDifference(direct, state()), "");
    check("after the lockout");
    ASSERT_EQ(Steps(), steps + 1);
    ASSERT_EQ(Undo(), S_OK);
    EXPECT_EQ(DumpDifference(start, diagram()), "");
    check("after the undo");
    ASSERT_EQ(Redo(), S_OK);
    EXPECT_EQ(DumpDifference(direct.substr(0, direct.rfind("selection:")), diagram()), "");
    check("after the redo");
  }
}

}  // namespace
