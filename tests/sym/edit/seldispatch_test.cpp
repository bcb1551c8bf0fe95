// The selection's command target: its message map in order, commands given
// through the editing window's routing reaching the selection's operations,
// the shadow command, the ids it only takes, the question of the selected
// or all symbols, the lane test of the align commands, and the availability
// of every command it serves, with the bad input each meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kvcore/sdlg.h"
#include "kvcore/smodulestate.h"
#include "support/inswim_fixture.h"
#include "support/link_fixture.h"
#include "support/session_state.h"
#include "support/swimgroup_fixture.h"
#include "support/verb_sym.h"
#include "sym/composite/symgroup.h"
#include "sym/dialogs/symtextdlg.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/layout/symautolayoutdlg.h"
#include "sym/subobjects/symselsubsym.h"
#include "win/winmsgbox.h"

namespace {

using D = SSymSelectionDispatch;

// ---- the message map ------------------------------------------------------------------------------

TEST(SelDispatchMap, HoldsItsEntriesInOrderAndEndsWithAZeroEntry) {
  constexpr UINT C = CN_COMMAND, U = UINT(CN_UPDATE_COMMAND_UI);
  struct Entry {
    UINT code, id, last;
  };
  const std::vector<Entry> want = {
      {C, 109, 109}, {C, 110, 110}, {C, 115, 115}, {C, 2162, 2162}, {C, 2163, 2163}, {C, 2105, 2105},  // 0-5
      {C, 2151, 2159}, {C, 2160, 2160}, {C, 2104, 2104}, {C, 129, 228}, {C, 118, 118},               // 6-10
      {U, 109, 109}, {U, 110, 110}, {U, 115, 115}, {U, 2162, 2162}, {U, 2163, 2163}, {U, 2105, 2105},  // 11-16
      {U, 2150, 2159}, {U, 2160, 2160}, {U, 2104, 2104}, {U, 129, 228}, {U, 118, 118}, {U, 2513, 2513},  // 17-22
      {C, 2400, 2400}, {U, 2400, 2400}, {C, 2301, 2301}, {U, 2301, 2301}, {C, 2302, 2302}, {U, 2302, 2302},  // 23-28
      {C, 2304, 2304}, {U, 2304, 2304}, {C, 2322, 2322}, {C, 2323, 2323}, {U, 2322, 2322}, {U, 2323, 2323},  // 29-34
      {C, 2310, 2310}, {C, 2311, 2311}, {C, 2312, 2312}, {C, 2313, 2313}, {U, 2310, 2313},               // 35-39
      {C, 2320, 2320}, {C, 2321, 2321}, {U, 2320, 2320}, {U, 2321, 2321},                                // 40-43
      {C, 2344, 2344}, {C, 2345, 2345}, {C, 2314, 2314}, {C, 2315, 2315},                                // 44-47
      {C, 2327, 2327}, {C, 2328, 2328}, {C, 2329, 2329}, {C, 2330, 2330},                                // 48-51
      {U, 2344, 2344}, {U, 2345, 2345}, {U, 2314, 2314}, {U, 2315, 2315}, {U, 2327, 2327}, {U, 2328, 2330},  // 52-57
      {C, 2324, 2324}, {U, 2324, 2324},                                                                  // 58-59
      {C, 2332, 2332}, {C, 2333, 2333}, {C, 2334, 2334}, {C, 2335, 2335}, {C, 2336, 2336},               // 60-64
      {C, 2337, 2337}, {C, 2338, 2338}, {C, 2339, 2339}, {C, 2340, 2340}, {C, 2341, 2341},               // 65-69
      {U, 2332, 2341}, {U, 2340, 2340}, {U, 2341, 2341}, {C, 2300, 2300}, {U, 2300, 2300},               // 70-74
      {C, 2348, 2348}, {C, 60000, 60000}, {U, 60000, 60000},                                             // 75-77
      {C, 2402, 2402}, {C, 2403, 2403}, {C, 2404, 2404}, {C, 2405, 2405}, {C, 2408, 2408}, {C, 2409, 2409},  // 78-83
      {U, 2402, 2409}, {C, 2451, 2451}, {C, 2452, 2452}, {C, 2453, 2453}, {U, 2451, 2453},               // 84-88
      {C, 2441, 2441}, {C, 2442, 2442}, {C, 2443, 2443}, {U, 2441, 2443},                                // 89-92
      {C, 2414, 2414}, {C, 2415, 2415}, {C, 2410, 2410}, {C, 2411, 2411},                                // 93-96
      {U, 2414, 2414}, {U, 2415, 2415}, {U, 2410, 2410}, {U, 2411, 2411},                                // 97-100
      {C, 2101, 2101}, {C, 2100, 2100}, {U, 2101, 2101}, {U, 2100, 2100},                                // 101-104
  };
  ASSERT_EQ(want.size(), 105u);
  D dispatch(nullptr);
  const SMsgMap* map = static_cast<SCmdTarget&>(dispatch).GetMessageMap();
  ASSERT_NE(map, nullptr);
  SCmdTarget root;
  ASSERT_NE(map->base, nullptr);
  EXPECT_EQ(map->base(), root.GetMessageMap()) << "chained to the command target's map";
  for (std::size_t i = 0; i < want.size(); ++i) {
    const SMsgMapEntry& e = map->entries[i];
    SCOPED_TRACE(i);
    ASSERT_EQ(e.message, UINT(WM_COMMAND));
    EXPECT_EQ(e.code, want[i].code);
    EXPECT_EQ(e.id, want[i].id);
    EXPECT_EQ(e.lastId, want[i].last);
    EXPECT_NE(e.thunk, nullptr);
  }
  const SMsgMapEntry& end = map->entries[want.size()];
  EXPECT_EQ(end.message, 0u);
  EXPECT_EQ(end.thunk, nullptr);
  // Where entries overlap, the range stands first: spacing is asked of the
  // align entry.
  EXPECT_EQ(dispatch.FindEntry(WM_COMMAND, U, 2340), &map->entries[70]);
  EXPECT_EQ(dispatch.FindEntry(WM_COMMAND, U, 2341), &map->entries[70]);
  // The object item (2150) is an update entry only; the verbs are commands.
  EXPECT_EQ(dispatch.FindEntry(WM_COMMAND, C, 2150), nullptr);
  EXPECT_EQ(dispatch.FindEntry(WM_COMMAND, C, 2151), &map->entries[6]);
  EXPECT_EQ(dispatch.FindEntry(WM_COMMAND, C, 2159), &map->entries[6]);
  EXPECT_EQ(dispatch.FindEntry(WM_COMMAND, U, 2150), &map->entries[17]);
  // Zoom to the selection: only its update request is served here.
  EXPECT_EQ(dispatch.FindEntry(WM_COMMAND, C, 2513), nullptr);
}

// ---- commands through the window ------------------------------------------------------------------

class SelDispatch : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    m_view = new SSymViewEdit();
    m_view->AddRef();
    m_view->SetDiagram(Diagram());
    m_view->OnActivate(1);
    m_plain.SetDiagram(Diagram());
  }
  void TearDown() override {
    m_plain.Clear(0);
    m_view->GetSelection()->Clear(0);
    m_view->SetDiagram(nullptr);
    m_view->Release();
    LinkFixture::TearDown();
  }
  SSymSelection& Selection() { return *m_view->GetSelection(); }
  void Select(std::initializer_list<ISSymbol*> symbols) {
    Selection().Clear(0);
    for (ISSymbol* s : symbols) Selection().Add(s, 0);
  }
  void SelectPlain(std::initializer_list<ISSymbol*> symbols) {
    m_plain.Clear(0);
    for (ISSymbol* s : symbols) m_plain.Add(s, 0);
  }
  BOOL Command(UINT id) { return m_view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
  // The dispatcher's own answer to an update request (the window's map
  // takes some ids first).
  static SCmdUI Ask(SCmdTarget* target, UINT id) {
    SCmdUI ui;
    ui.m_nID = id;
    EXPECT_TRUE(ui.DoUpdate(target, FALSE)) << id;
    return ui;
  }
  SCmdUI Ask(UINT id) { return Ask(m_view->GetSelectionCmdTarget(), id); }
  ISSymbol* Box(LONG x1, LONG y1, LONG x2, LONG y2) { return PutBox(SSymRect(x1, y1, x2, y2))->Sym(); }
  std::vector<ISSymbol*> Order() {
    std::vector<ISSymbol*> out;
    const SComTable<ISSymbol> all = SSymViewEdit::DiagramSymbols(Diagram());
    for (int i = 0; i < all.GetCount(); ++i) out.push_back(all.GetAt(i));
    return out;
  }
  static LONG Left(ISSymbol* s) {
    const SSymRect r = s->GetClipRect(0, 0);
    return std::min(r.x1, r.x2);
  }
  static SHORT Shadow(ISSymbol* s) { return SComWrap<ISSymShadow>(s)->GetShadowStyle(); }
  void SetShadow(ISSymbol* s, SHORT style) {
    SCurrentContextChange outside(Session(), nullptr);
    SComWrap<ISSymShadow>(s)->SetShadowStyle(style, 0);
  }
  int Steps() { return m_session->GetUndoCount(); }

  SSymViewEdit* m_view = nullptr;  // counted
  // A selection without a window, with a target of its own.
  SSymSelection m_plain;
  D m_plainTarget{&m_plain};
  std::set<SRepObject*> m_seen;
};

// A part of another symbol without a repository object of its own.
class TLoosePart : public TSym {
 public:
  TLoosePart(ISRepSession* s, ISSymbol* main) : TSym(s), m_main(main) {}
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (iid == IID_ISRepObject) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    return TSym::QueryInterface(iid, ppv);
  }
  BOOL IsSubObject() override { return 1; }
  HRESULT GetMainSymbol(ISSymbol** out) override {
    *out = m_main;
    m_main->AddRef();
    return S_OK;
  }
  ISSymbol* m_main;  // not counted
};

// Only members with objects of their own count: a row's mark counts for its
// row's object, an empty row's mark not at all; a part without an object
// counts only as the part of a point-list symbol (a link's label).
TEST_F(SelDispatch, CountsAndCutCopyDeleteFollowTheMembersOwnObjects) {
  SSymRectangle* a = PutBox(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = PutBox(SSymRect(5000, 1000, 6000, 0));
  ISSymbol* box = a->Sym();
  ISSymbol* link = PutLink(a, b, SSymListPt{{1000, 500}, {5000, 500}})->Sym();
  std::vector<SComWrap<ISSymbol>> kept;
  auto mark = [&](ISRepObject* object) {
    SSymSelSubSymData data;
    data.m_rect = SSymRect(0, 1000, 1000, 0);
    auto* m = new SSymSelSubSym(object, box, data);
    kept.emplace_back(m->Sym());
    return m->Sym();
  };
  auto part = [&](ISSymbol* main) { return Make<TLoosePart>(main)->Sym(); };
  ISRepObject* row = Make<TSym>()->Obj();

  // Marks, through the window: the persistent count (delete) and the
  // window's count (cut, copy).
  const struct {
    bool firstHasRow;
    int window, persistent;
  } marks[] = {{true, 1, 1}, {false, 0, 0}};
  for (const auto& c : marks) {
    SCOPED_TRACE(c.firstHasRow);
    Select({mark(c.firstHasRow ? row : nullptr), mark(nullptr)});
    ASSERT_EQ(Selection().GetCount(), 2);
    EXPECT_EQ(m_view->UpdateSelectionCount(Selection()), c.window);
    EXPECT_EQ(Selection().CountRepSymbols(), c.persistent);
    for (UINT id : {D::CmdCut, D::CmdCopy, D::CmdDelete}) EXPECT_EQ(Ask(id).m_bEnabled != FALSE, c.window > 0) << id;
  }
  Selection().Clear(0);

  // Parts without objects, in a selection without a window.
  const struct {
    std::vector<ISSymbol*> members;
    int persistent, withObjects;
  } parts[] = {{{box, part(box)}, 1, 1},
               {{box, part(box), part(link)}, 2, 1},
               {{part(link)}, 1, 0},
               {{part(box)}, 0, 0}};
  for (const auto& c : parts) {
    SCOPED_TRACE(c.members.size());
    m_plain.Clear(0);
    for (ISSymbol* s : c.members) m_plain.Add(s, 0);
    EXPECT_EQ(m_plain.CountRepSymbols(), c.persistent);
    EXPECT_EQ(m_plain.CountRepObjects(), c.withObjects);
    EXPECT_EQ(Ask(&m_plainTarget, D::CmdDelete).m_bEnabled != FALSE, c.persistent > 0);
  }
}

// The group command refused past the nesting limit says why, and changes
// nothing.
TEST_F(SelDispatch, GroupingPastTheNestingLimitSaysWhy) {
  ISSymbol* inner = Box(0, 500, 999, 0);
  for (int level = 0; level < SSymMaxNesting; ++level) {
    auto* g = New<SSymGroup>(CLSID_SSymGroup);
    ASSERT_EQ(g->Add(inner), S_OK) << level;
    inner = g->Sym();
  }
  ASSERT_EQ(Diagram()->Add(inner), S_OK);
  ISSymbol* other = Box(2000, 500, 2999, 0);
  Select({inner, other});
  const int steps = Steps();
  const std::vector<ISSymbol*> before = Order();
  KvClearMessageBoxLog();
  EXPECT_TRUE(Command(D::CmdGroup));
  EXPECT_EQ(Order(), before);
  EXPECT_EQ(Steps(), steps);
  ASSERT_EQ(KvMessageBoxLog().size(), 1u);
  EXPECT_EQ(KvMessageBoxLog()[0].text,
            u"The symbols cannot be grouped: groups can be nested at most 128 levels deep.");
}

TEST_F(SelDispatch, CommandsThroughTheWindowReachTheSelectionsOperations) {
  // Align left: every box at the leftmost edge, one undo step.
  ISSymbol* a = Box(100, 500, 1099, 0);
  ISSymbol* b = Box(300, 900, 499, 700);
  ISSymbol* c = Box(-50, 2000, 949, 1500);
  Select({a, b, c});
  int steps = Steps();
  EXPECT_TRUE(Command(D::CmdAlignLeft));
  EXPECT_EQ(Steps(), steps + 1);
  for (ISSymbol* s : {a, b, c}) EXPECT_EQ(Left(s), -50);

  // Flip: 2314 mirrors top to bottom, 2315 left to right, in the common
  // rectangle of the selection.
  ISSymbol* p = Box(10000, 100, 10100, 0);
  ISSymbol* q = Box(10300, 500, 10400, 400);
  Select({p, q});
  steps = Steps();
  EXPECT_TRUE(Command(D::CmdFlipHorz));
  EXPECT_EQ(p->GetClipRect(0, 0).Normalize(), SSymRect(10000, 500, 10100, 400).Normalize());
  EXPECT_EQ(q->GetClipRect(0, 0).Normalize(), SSymRect(10300, 100, 10400, 0).Normalize());
  EXPECT_TRUE(Command(D::CmdFlipVert));
  EXPECT_EQ(p->GetClipRect(0, 0).Normalize(), SSymRect(10300, 500, 10400, 400).Normalize());
  EXPECT_EQ(q->GetClipRect(0, 0).Normalize(), SSymRect(10000, 100, 10100, 0).Normalize());
  EXPECT_EQ(Steps(), steps + 2);

  // Z-order: with B and D of A B C D selected (after a, b, c, p, q above).
  Select({b, q});
  EXPECT_TRUE(Command(D::CmdToBack));
  EXPECT_EQ(Order(), (std::vector<ISSymbol*>{b, q, a, c, p}));
  EXPECT_TRUE(Command(D::CmdToFront));
  EXPECT_EQ(Order(), (std::vector<ISSymbol*>{a, c, p, b, q}));
  EXPECT_TRUE(Command(D::CmdBackward));
  EXPECT_EQ(Order(), (std::vector<ISSymbol*>{a, c, b, q, p}));
  EXPECT_TRUE(Command(D::CmdForward));
  EXPECT_EQ(Order(), (std::vector<ISSymbol*>{a, c, p, b, q}));

  // Group, then ungroup: one group symbol in the diagram between.
  Select({a, c});
  steps = Steps();
  EXPECT_TRUE(Command(D::CmdGroup));
  ASSERT_EQ(Order().size(), 4u);
  ASSERT_EQ(Selection().GetCount(), 1);
  EXPECT_EQ(Selection().GetAt(0)->GetSymbolType(), D::GroupType);
  EXPECT_TRUE(Command(D::CmdUngroup));
  EXPECT_EQ(Order().size(), 5u);
  EXPECT_EQ(Steps(), steps + 2);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Order().size(), 4u) << "ungrouping undone";
}

TEST_F(SelDispatch, VerbCommandsThroughTheWindowRunOnTheFirstSelectedSymbol) {
  // 2151 .. 2159 are the verbs 0 .. 8 of the first selected symbol only.
  TVerbSym* first = Place<TVerbSym>(DiagramOwner());
  TVerbSym* second = Place<TVerbSym>(DiagramOwner());
  Select({first->Sym(), second->Sym()});
  EXPECT_TRUE(Command(D::CmdOleVerbFirst));
  EXPECT_TRUE(Command(D::CmdOleVerbLast));
  std::vector<LONG> verbs;
  for (const TVerbCall& c : first->calls) verbs.push_back(c.verb);
  EXPECT_EQ(verbs, (std::vector<LONG>{0, 8}));
  EXPECT_TRUE(second->calls.empty());
}

TEST_F(SelDispatch, ShadowSwitchesOnFromZeroAndOffFromAnyOtherStyle) {
  ISSymbol* a = Box(0, 100, 100, 0);
  ISSymbol* b = Box(300, 100, 400, 0);
  struct Case {
    SHORT a, b, want;
  } cases[] = {{0, 0, 1}, {2, 2, 0}, {1, 1, 0}, {0, 2, 0}, {3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
    SetShadow(a, c.a);
    SetShadow(b, c.b);
    Select({a, b});
    const SCmdUI before = Ask(D::CmdShadow);
    EXPECT_TRUE(before.m_bEnabled);
    EXPECT_EQ(before.m_nCheck, c.a == c.b && c.a > 0 ? 1 : 0);
    const int steps = Steps();
    EXPECT_TRUE(Command(D::CmdShadow));
    EXPECT_EQ(Shadow(a), c.want);
    EXPECT_EQ(Shadow(b), c.want);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Ask(D::CmdShadow).m_nCheck, c.want > 0 ? 1 : 0);
  }
  // Nothing selected: disabled and unchecked.
  Select({});
  const SCmdUI none = Ask(D::CmdShadow);
  EXPECT_FALSE(none.m_bEnabled);
  EXPECT_EQ(none.m_nCheck, 0);
}

TEST_F(SelDispatch, TakenIdsAndTheOnesLeftToOthers) {
  ISSymbol* a = Box(0, 100, 100, 0);
  SelectPlain({a});
  const int steps = Steps();
  // 60000 is taken and nothing happens; so is every verb id.
  for (UINT id : {UINT(D::CmdNoOperation), UINT(D::CmdOleVerbFirst), UINT(D::CmdOleVerbLast)})
    EXPECT_TRUE(m_plainTarget.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(m_plain.GetCount(), 1);
  // The text's first verb opened its text sheet, a dialog that lives until
  // it is closed: closed here, so that it does not outlive the test (left
  // open, it is freed only where a later test destroys every window, and
  // the leak check at the end of the program finds it otherwise).
  SSymTextDlg* sheet = SSymTextDlg::Find(SComWrap<ISRepObject, &IID_ISRepObject>(a).Get());
  ASSERT_NE(sheet, nullptr);
  sheet->Close();
  EXPECT_EQ(SSymTextDlg::Find(SComWrap<ISRepObject, &IID_ISRepObject>(a).Get()), nullptr);
  // The object item has no command; ids outside the map are not taken.
  for (UINT id : {UINT(D::CmdOleVerbMenu), 2161u, 2342u, 2513u, 59999u})
    EXPECT_FALSE(m_plainTarget.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
  // Through the window: its own map takes 60000 and the zoom to the
  // selection; the dispatcher answers the zoom's update.
  Select({a});
  EXPECT_TRUE(Command(D::CmdNoOperation));
  EXPECT_TRUE(Ask(D::CmdZoomSelection).m_bEnabled);
}

TEST_F(SelDispatch, TheQuestionOfSelectedOrAllSymbolsIsScripted) {
  struct Case {
    const char* name;
    KvDialogAnswer answer;
    int want;
  };
  const std::vector<Case> cases = {
      {"OK untouched", {{}, true, {}}, 1},
      {"all symbols", {{}, true, {KvClick(SSymAutoLayoutDlg::AllSymbolsId)}}, 0},
      {"selected symbols", {{}, true, {KvClick(SSymAutoLayoutDlg::SelectedSymbolsId)}}, 1},
      {"cancel", {{}, false, {KvClick(SSymAutoLayoutDlg::AllSymbolsId)}}, -1},
  };
  SModuleState* before = SGetCurrentModuleState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KvDialogReset();
    KvQueueDialogAnswer(c.answer);
    EXPECT_EQ(D::SelectSymbol(), c.want);
    ASSERT_EQ(KvDialogCalls().size(), 1u);
    EXPECT_EQ(KvDialogCalls().back().templateId, SSymLayoutSel::LinkTemplateId);
    EXPECT_EQ(KvDialogCalls().back().caption, SString(u" Complete Link Selection"));
    EXPECT_EQ(SGetCurrentModuleState(), before);
  }
  KvDialogReset();
}

// Bad input: nothing selected, a deleted or protected member, a read-only
// session, one symbol where two are needed. Each command is refused before
// it changes anything: no undo step, the session as it was.
TEST_F(SelDispatch, BadInputLeavesTheSessionAlone) {
  ISSymbol* a = Box(0, 100, 100, 0);
  ISSymbol* b = Box(300, 500, 700, 200);
  ISSymbol* c = Box(900, 50, 950, 0);
  SSymRectangle* gone = PutBox(SSymRect(2000, 100, 2100, 0));
  {
    SRepCreateContext step(Session());
    ASSERT_EQ(gone->Delete(), S_OK);
  }
  auto* protectable = SSymRectangle::FromInterface(c);
  ASSERT_NE(protectable, nullptr);
  struct Bad {
    const char* name;
    std::function<void()> arrange, restore;
    bool twoNeeded;
  };
  const std::vector<Bad> bads = {
      {"nothing selected", [&] { m_plain.Clear(0); }, [] {}, false},
      {"a deleted member", [&] { m_plain.Add(gone->Sym(), 0); }, [] {}, false},
      {"a protected member", [&] { protectable->ProtectSymbol(1); }, [&] { protectable->ProtectSymbol(0); }, false},
      {"a read-only session", [&] { m_session->SetReadOnly(TRUE); }, [&] { m_session->SetReadOnly(FALSE); }, false},
      {"one symbol", [&] { SelectPlain({a}); }, [] {}, true},
  };
  const std::vector<UINT> all = {D::CmdAlignLeft, D::CmdAlignHSpace, D::CmdAlignWidth, D::CmdToBack,
                                 D::CmdForward,   D::CmdGroup,       D::CmdUngroup,    D::CmdFlipHorz,
                                 D::CmdHorizontal, D::CmdShadow,     D::CmdFontBold,   D::CmdFontRight};
  const std::vector<UINT> pairs = {D::CmdAlignLeft, D::CmdAlignVCenter, D::CmdAlignHSpace, D::CmdGroup};
  for (const Bad& bad : bads)
    for (UINT id : bad.twoNeeded ? pairs : all) {
      SCOPED_TRACE(std::string(bad.name) + ", " + std::to_string(id));
      SelectPlain({a, b, c});
      {
        SCurrentContextChange outside(Session(), nullptr);
        bad.arrange();
      }
      const SessionState before = SessionState::Take(m_diagram, m_seen);
      const int steps = Steps();
      EXPECT_TRUE(m_plainTarget.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr));
      EXPECT_EQ(Steps(), steps);
      EXPECT_EQ(SessionState::Diff(before, SessionState::Take(m_diagram, m_seen)), "");
      SCurrentContextChange outside(Session(), nullptr);
      bad.restore();
    }
}

// ---- the lane test and command availability -------------------------------------------------------

// A diagram whose first symbol is a pool (a stand-in of the pool face),
// with two lanes and symbols placed in them.
class SelDispatchLanes : public SelDispatch {
 protected:
  void SetUp() override {
    SelDispatch::SetUp();
    m_pool = Make<TPoolSym>();
    m_diagram->Add(m_pool->Sym());
    m_lanes[0] = SSymGetRepObject(Make<TSym>()->Sym());
    m_lanes[1] = SSymGetRepObject(Make<TSym>()->Sym());
  }
  // A symbol placed in lane 0 or 1 (-1: in none).
  ISSymbol* InLane(int lane, const SSymRect& r) {
    TInSwimSym* s = Make<TInSwimSym>(r);
    s->m_lane = lane >= 0 ? m_lanes[lane] : nullptr;
    m_diagram->Add(s->Sym());
    return s->Sym();
  }
  // Runs the command on fresh symbols of the lanes given (two or three) and
  // tells whether it changed the diagram (as one undo step).
  bool Moves(UINT id, std::vector<int> lanes) {
    std::vector<ISSymbol*> symbols;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
      const LONG x = 100000 + LONG(i) * 7000 + m_next, y = LONG(i) * 5000 + m_next;
      symbols.push_back(InLane(lanes[i], SSymRect(x, y + 1000 + LONG(i) * 300, x + 2000 + LONG(i) * 400, y)));
    }
    m_next += 50000;
    m_plain.Clear(0);
    for (ISSymbol* s : symbols) m_plain.Add(s, 0);
    const int steps = Steps();
    EXPECT_TRUE(m_plainTarget.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr));
    EXPECT_LE(Steps(), steps + 1);
    return Steps() == steps + 1;
  }
  ISSymbol* Link(ISSymbol* from, ISSymbol* to) {
    TLink* l = Make<TLink>();
    m_diagram->Add(l->Sym());
    l->AttachSym(0, SSymBase::FromInterface(from)->Linkable(), SSymPoint());
    l->AttachSym(1, SSymBase::FromInterface(to)->Linkable(), SSymPoint());
    return l->Sym();
  }
  TPoolSym* m_pool = nullptr;
  ISRepObject* m_lanes[2] = {nullptr, nullptr};
  LONG m_next = 0;
};

TEST_F(SelDispatchLanes, AlignCommandsAcrossTheLanesOfTheFirstPoolDoNothing) {
  struct Case {
    UINT id;
    bool acrossSideBySide;  // refused across the lanes of a pool whose word is non-zero
    bool acrossStacked;     // ... whose word is zero
  };
  const std::vector<Case> cases = {
      {D::CmdAlignLeft, true, false},    {D::CmdAlignHCenter, true, false}, {D::CmdAlignRight, true, false},
      {D::CmdAlignHSpace, true, false},  {D::CmdAlignTop, false, true},     {D::CmdAlignVCenter, false, true},
      {D::CmdAlignBottom, false, true},  {D::CmdAlignVSpace, false, true},  {D::CmdAlignWidth, false, false},
      {D::CmdAlignHeight, false, false},
  };
  for (int orientation : {1, 0}) {
    m_pool->m_orientation = orientation;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(orientation) + ": " + std::to_string(c.id));
      const bool refused = orientation ? c.acrossSideBySide : c.acrossStacked;
      // Spacing needs three symbols.
      const bool spacing = c.id == D::CmdAlignHSpace || c.id == D::CmdAlignVSpace;
      const std::vector<int> across = spacing ? std::vector<int>{0, 1, 0} : std::vector<int>{0, 1};
      const std::vector<int> one = spacing ? std::vector<int>{1, 1, -1} : std::vector<int>{1, -1};
      EXPECT_EQ(Moves(c.id, across), !refused);
      // One lane, or symbols in none, let every command run.
      EXPECT_TRUE(Moves(c.id, one));
    }
  }
}

TEST_F(SelDispatchLanes, OnlyAPoolStandingFirstIsAsked) {
  m_pool->m_orientation = 1;
  // Put a box in front of the pool: the diagram's first symbol is no pool.
  m_diagram->Remove(m_pool->Sym());
  Box(0, 100, 100, 0);
  m_diagram->Add(m_pool->Sym());
  EXPECT_TRUE(Moves(D::CmdAlignLeft, {0, 1}));
}

TEST_F(SelDispatchLanes, AvailabilityFollowsTheSelection) {
  D& target = m_plainTarget;
  auto enabled = [&](UINT id) { return Ask(&target, id).m_bEnabled != FALSE; };
  // Every counted state is disabled for an empty selection; the default
  // entries stay enabled.
  m_plain.Clear(0);
  const std::vector<UINT> always = {2162, 2163, 2160, 129, 228, 2323, 2402, 2405, 2409, 2100};
  const std::vector<UINT> counted = {109,  110,  115,  2105, 2104, 118,  2513, 2400, 2301, 2302, 2322, 2310, 2313,
                                     2321, 2344, 2345, 2314, 2315, 2328, 2330, 2324, 2332, 2333, 2335, 2337,
                                     2340, 2341, 2300, 60000, 2451, 2441, 2414, 2415, 2410, 2411, 2101};
  for (UINT id : always) EXPECT_TRUE(enabled(id)) << id;
  for (UINT id : counted) EXPECT_FALSE(enabled(id)) << id;
  // Grouping asks the window, and is always offered without one.
  EXPECT_TRUE(enabled(D::CmdGroup));
  Selection().Clear(0);
  EXPECT_FALSE(Ask(D::CmdGroup).m_bEnabled);
  Select({Box(-9000, 100, -8000, 0), Box(-7000, 100, -6000, 0)});
  EXPECT_TRUE(Ask(D::CmdGroup).m_bEnabled);

  // Two symbols in two lanes of a turned pool (its word non-zero): the
  // horizontal moves are refused, the vertical ones and flipping left to
  // right... (2315) too, as a symbol lies in a lane.
  m_pool->m_orientation = 1;
  ISSymbol* x = InLane(0, SSymRect(0, 1000, 1000, 0));
  ISSymbol* y = InLane(1, SSymRect(5000, 3000, 6000, 2000));
  SelectPlain({x, y});
  for (UINT id : {2332u, 2333u, 2334u, 2340u}) EXPECT_FALSE(enabled(id)) << id;
  for (UINT id : {2335u, 2336u, 2337u, 2338u, 2339u, 2341u}) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_FALSE(enabled(D::CmdFlipVert));
  EXPECT_TRUE(enabled(D::CmdFlipHorz));
  m_pool->m_orientation = 0;
  for (UINT id : {2332u, 2333u, 2334u, 2340u}) EXPECT_TRUE(enabled(id)) << id;
  for (UINT id : {2336u, 2337u, 2338u, 2341u}) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_FALSE(enabled(D::CmdFlipHorz));
  EXPECT_TRUE(enabled(D::CmdFlipVert));

  // One link between two different symbols: the centres may be aligned (the
  // link straightened), not an edge (a count of 1).
  ISSymbol* from = Box(20000, 1000, 21000, 0);
  ISSymbol* to = Box(30000, 5000, 31000, 4000);
  SelectPlain({Link(from, to)});
  EXPECT_TRUE(enabled(D::CmdAlignHCenter));
  EXPECT_TRUE(enabled(D::CmdAlignVCenter));
  EXPECT_FALSE(enabled(D::CmdAlignLeft));
  EXPECT_FALSE(enabled(D::CmdAlignHSpace));
  // A link from a symbol to itself does not make a centre line.
  SelectPlain({Link(from, from)});
  EXPECT_FALSE(enabled(D::CmdAlignHCenter));

  // Counts: exactly one, three or more; a font; the format painter's copy
  // wants one symbol that is no pool.
  SelectPlain({from});
  EXPECT_TRUE(enabled(D::CmdChangeShape));
  EXPECT_TRUE(enabled(D::CmdGetFormat));
  SelectPlain({m_pool->Sym()});
  EXPECT_FALSE(enabled(D::CmdGetFormat));
  SelectPlain({from, to});
  EXPECT_FALSE(enabled(D::CmdChangeShape));
  EXPECT_FALSE(enabled(D::CmdGetFormat));
  EXPECT_EQ(enabled(D::CmdFontBold), SSymSelection::Answers(from, IID_ISSymFont));
  // The counts no map entry reaches first (spacing is asked of the align
  // entry), asked directly.
  for (int n : {2, 3}) {
    SelectPlain({from, to});
    if (n == 3) m_plain.Add(x, 0);
    SCmdUI two, three;
    target.OnUpdateTwoOrMore(&two);
    target.OnUpdateThreeOrMore(&three);
    EXPECT_TRUE(two.m_bEnabled);
    EXPECT_EQ(three.m_bEnabled, n == 3);
  }
}

// Ungrouping one selected lane group asks its pool whether the user groups
// the lanes (GroupType 0) or the pool groups them by their parents (1).
class SelDispatchSwimGroups : public SwimGroupFixture {};

TEST_F(SelDispatchSwimGroups, ALaneGroupUngroupsOnlyInAPoolOfUserGroups) {
  SSymSwimLane* pool = NewPool(SSymRect(0, 40000, 40000, 0), 1);
  SSymSwimGroup* group = NewGroup(pool->Obj(), SSymRect(0, 40000, 20000, 0), u"Sales");
  ASSERT_EQ(group->GetSwimSym(), pool->Sym());
  SSymSelection selection;
  selection.SetDiagram(m_d->Diagram());
  D target(&selection);
  selection.Add(group->Sym(), 0);
  for (SHORT type : {0, 1}) {
    pool->m_nGroupType = type;
    SCmdUI ui;
    ui.m_nID = D::CmdUngroup;
    EXPECT_TRUE(ui.DoUpdate(&target, FALSE));
    EXPECT_EQ(ui.m_bEnabled, type == 0) << type;
  }
  // Among several selected symbols only a group (type 9) is ungrouped.
  selection.Add(pool->Sym(), 0);
  SCmdUI several;
  several.m_nID = D::CmdUngroup;
  several.DoUpdate(&target, FALSE);
  EXPECT_FALSE(several.m_bEnabled);
  selection.Clear(0);
}

}  // namespace
