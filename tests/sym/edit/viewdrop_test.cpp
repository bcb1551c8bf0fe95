// The editing window as a drop target and the selection dragged out of it:
// the effect the window answers by the keys held and where the data comes
// from, always within what the window and the source allow; the outline;
// the move of symbols dropped in their own window (one undo step, answer
// none); the drop menu of a right-button drag; a drop that pastes nothing
// answers none; the selection's drag deletes its symbols (links first) only
// when the target answers move; and the bad drags (no symbols, a target
// window destroyed on the way).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kvcore/sdataobject.h"
#include "kvcore/smodulestate.h"
#include "kvrep/sreptypelib.h"
#include "support/attrmodel_fixture.h"
#include "support/boundtext_fixture.h"
#include "support/compartments_fixture.h"
#include "support/grid_rows.h"
#include "support/link_fixture.h"
#include "support/session_state.h"
#include "support/tools_fixture.h"
#include "support/tree_fixture.h"
#include "sym/composite/symcomposite.h"
#include "sym/edit/symdatasource.h"
#include "sym/edit/symdropsource.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/subobjects/symsubgrid.h"
#include "sym/symbol/symintfaction.h"
#include "sym/symbol/symbase.h"
#include "win/wininput.h"
#include "win/winmenu.h"
#include "win/winoledata.h"

namespace {

constexpr DWORD kSelectionEffects = 0xEF;

// An editing window that allows the effects a test gives for data the
// library's window takes, and may take every paste itself.
class TWideView : public SSymViewEdit {
 public:
  DWORD allowed = DROPEFFECT_MOVE;
  bool pasteTakes = false;
  int pasted = 0;
  // Run when the host's paste takes the drop.
  std::function<void()> onPaste;
  // Whether the library's own paste runs; without it nothing is pasted.
  bool windowPastes = false;
  // Whether model objects of other windows are taken too.
  bool takeObjects = false;
  // What the hooks were told.
  struct Into {
    ISRepObject* target;
    LONG collection;
    LONG position;
  };
  std::vector<Into> into;
  std::vector<ISRepObject*> special;
  int droppedSymbols = 0;
  // What the library's window takes.
  DWORD BaseEffects(SOleDataObject& data) { return SSymViewEdit::GetDropEffects(data); }
  using SSymViewEdit::UpdateDataSource;

 protected:
  DWORD GetDropEffects(SOleDataObject& data) override {
    return SSymViewEdit::GetDropEffects(data) || takeObjects ? allowed : 0;
  }
  void OnDroppedSymbols(SOleDataObject&, SComTable<ISSymbol>&) override { ++droppedSymbols; }
  void OnDropIntoCollection(ISRepObject* target, SOleDataObject&, SRepClassColPtr& collection,
                            LONG position) override {
    into.push_back({target, collection->GetCollectionId(), position});
  }
  int OnDropSpecialEffect(ISRepObject* target, SOleDataObject&) override {
    special.push_back(target);
    return 1;
  }
  int Paste(SOleDataObject& data, int link, SSymRect* rect) override {
    return windowPastes ? SSymViewEdit::Paste(data, link, rect) : 0;
  }
  int PasteSymbols(SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> source, SSymRect& rect, int link) override {
    return windowPastes ? SSymViewEdit::PasteSymbols(source, rect, link) : 0;
  }
  int PasteAdvanced(SOleDataObject&, SSymRect&, SSymPoint&, DWORD&) override {
    if (!pasteTakes) return 0;
    ++pasted;
    if (onPaste) onPaste();
    return 1;
  }
};

// The usual source that notes each effect it is shown and can act at a
// given feedback (the first is the entry's answer).
class TSource final : public SDropSource {
 public:
  static TSource* Make() { return new TSource(); }
  std::vector<DWORD> effects;
  std::vector<bool> outlined;  // whether the window showed an outline then
  SSymViewEdit* watched = nullptr;
  std::function<void(std::size_t)> at;
  HRESULT GiveFeedback(DWORD effect) override {
    effects.push_back(effect);
    if (watched) outlined.push_back(watched->IsDropActive());
    if (at) at(effects.size());
    return SDropSource::GiveFeedback(effect);
  }
};

// A drop target on a plain window that answers a fixed effect and notes
// what the drag offered and the pointer at each move.
class TTarget final : public IDropTarget {
 public:
  DWORD answer = DROPEFFECT_MOVE;
  DWORD offered = 0;
  std::vector<HCURSOR> cursors;
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    offered = *effect;
    *effect &= answer;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
    cursors.push_back(GetCursor());
    *effect &= answer;
    return S_OK;
  }
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect &= answer;
    return S_OK;
  }
};

struct DragResult {
  DWORD effect = 99;
  std::vector<DWORD> feedback;
  std::vector<bool> outlined;
};

class ViewDrop : public LinkFixtureOf<ToolsFixture> {
 protected:
  void SetUp() override {
    LinkFixtureOf<ToolsFixture>::SetUp();
    m_view = OpenWide(RECT{0, 0, 400, 300});
    m_hwnd = m_view->GetSafeHwnd();
    m_a = PutBox(Area({60, 60}, {140, 120}));
    m_b = PutBox(Area({220, 60}, {300, 120}));
    const SSymRect a = m_a->GetClipRect(0, 0), b = m_b->GetClipRect(0, 0);
    const LONG y = (a.y1 + a.y2) / 2;
    m_link = PutLink(m_a, m_b, SSymListPt({SSymPoint(a.GetMaxX(), y), SSymPoint(b.GetMinX(), y)}));
    m_view->InvalidateAll(1);
    ::UpdateWindow(m_hwnd);
  }
  void TearDown() override {
    for (int vk : {VK_LBUTTON, VK_RBUTTON, VK_SHIFT, VK_CONTROL, VK_MENU}) KvSetKeyState(vk, false);
    KvMenusReset();
    LinkFixtureOf<ToolsFixture>::TearDown();
  }
  TWideView* OpenWide(RECT r) {
    auto* v = new TWideView();
    EXPECT_TRUE(v->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, r, SWnd::FromHandle(m_frame), 7));
    v->SetDiagram(m_diagram->Diagram());
    return v;
  }
  SSymRect Area(POINT from, POINT to) {
    const SSymPoint p = Logical(m_view, from), q = Logical(m_view, to);
    return SSymRect(p.x, p.y, q.x, q.y);
  }
  POINT Centre(SSymBase* s) { return m_view->GetCanvas().VPtoDP(s->GetClipRect(0, 0).GetCenter()); }
  SessionState State() { return SessionState::Take(m_diagram, m_seen); }
  int Steps() const { return SymFixture::m_session->GetUndoCount(); }

  // Symbols dragged from `from` (a window handle) at the client point `start`
  // of the view.
  SSymDataSource* Data(HWND from, std::vector<SSymBase*> symbols, POINT start) {
    SComTable<ISSymbol> table;
    for (SSymBase* s : symbols) table.Add(s->Sym());
    return new SSymDataSource(from, Session(), table, Logical(m_view, start), m_view->GetSelection());
  }

  // Drags `data` over `over` along the client points (the first is where
  // the pointer starts) with the keys held, then releases the button
  // (right with `right`), or presses Esc with `cancel`.
  DragResult Drag(IDataObject* data, HWND over, std::vector<POINT> path, DWORD ok, std::vector<int> keys = {},
                  bool right = false, bool cancel = false, std::function<void(std::size_t)> at = nullptr) {
    for (int vk : keys) KvSetKeyState(vk, true);
    const int button = right ? VK_RBUTTON : VK_LBUTTON;
    KvSetKeyState(button, true);
    std::vector<KvInputItem> s;
    DWORD t = GetTickCount() + 1;
    for (POINT& p : path) ClientToScreen(over, &p);
    SetCursorPos(path.front().x, path.front().y);
    for (std::size_t i = 1; i < path.size(); ++i) s.push_back(KvMouseItem(t += 10, WM_MOUSEMOVE, path[i].x, path[i].y));
    if (cancel)
      s.push_back(KvKeyItem(t += 10, WM_KEYDOWN, VK_ESCAPE));
    else
      s.push_back(KvMouseItem(t += 10, right ? WM_RBUTTONUP : WM_LBUTTONUP, path.back().x, path.back().y));
    EXPECT_TRUE(KvPlayInput(s));
    TSource* source = TSource::Make();
    source->watched = m_view;
    source->at = std::move(at);
    DragResult r;
    ::DoDragDrop(data, source, ok, &r.effect);
    r.feedback = source->effects;
    r.outlined = source->outlined;
    source->Release();
    KvClearInput();
    for (int vk : keys) KvSetKeyState(vk, false);
    KvSetKeyState(button, false);
    KvAdvanceClock(1000);
    return r;
  }

  TWideView* m_view = nullptr;
  HWND m_hwnd = nullptr;
  SSymRectangle* m_a = nullptr;
  SSymRectangle* m_b = nullptr;
  SSymLinkBase* m_link = nullptr;
  std::set<SRepObject*> m_seen;
};

// ---- what the window takes ---------------------------------------------------------------------------

TEST_F(ViewDrop, TheWindowTakesSymbolsPicturesAndTextButNoOtherData) {
  struct Case {
    const char* name;
    std::function<IDataObject*()> make;
    DWORD effects;
  };
  const CLIPFORMAT privateFormat = CLIPFORMAT(RegisterClipboardFormatW(u"Test Private"));
  auto global = [](CLIPFORMAT f) {
    return [f]() -> IDataObject* {
      SDataObject* d = SDataObject::Create();
      d->SetGlobal(f, "abc", 4);
      return d;
    };
  };
  const std::vector<Case> cases = {
      {"symbols", [&]() -> IDataObject* { return Data(m_hwnd, {m_a}, {100, 90}); }, DROPEFFECT_MOVE},
      {"text", global(CF_TEXT), DROPEFFECT_MOVE},
      {"unicode text", global(CF_UNICODETEXT), DROPEFFECT_MOVE},
      {"OEM text", global(CF_OEMTEXT), DROPEFFECT_MOVE},
      {"a bitmap", global(CF_DIB), DROPEFFECT_MOVE},
      {"a private format", global(privateFormat), DROPEFFECT_NONE},
  };
  m_view->allowed = DROPEFFECT_MOVE;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    IDataObject* data = k.make();
    SOleDataObject wrapped(data);
    EXPECT_EQ(m_view->BaseEffects(wrapped), k.effects);
    // Only repository data gets an outline and an effect over the window.
    const DragResult r = Drag(data, m_hwnd, {{100, 90}, {150, 150}}, kSelectionEffects, {}, false, true);
    const bool symbols = std::string(k.name) == "symbols";
    EXPECT_EQ(r.feedback.front(), symbols ? DROPEFFECT_MOVE : DROPEFFECT_NONE);
    EXPECT_EQ(r.outlined.front(), symbols);
    EXPECT_FALSE(m_view->IsDropActive());
    data->Release();
  }
  // A session that may not change takes nothing.
  SymFixture::m_session->SetReadOnly(TRUE);
  SSymDataSource* data = Data(m_hwnd, {m_a}, {100, 90});
  SOleDataObject wrapped(static_cast<IDataObject*>(data));
  EXPECT_EQ(m_view->BaseEffects(wrapped), DROPEFFECT_NONE);
  SymFixture::m_session->SetReadOnly(FALSE);
  data->Release();
}

TEST_F(ViewDrop, TheEffectFollowsTheKeysAndTheSourceWithinWhatIsAllowed) {
  struct Case {
    const char* name;
    DWORD allowed;  // by the window
    DWORD ok;       // by the drag's source
    bool own;       // dragged from this window
    std::vector<int> keys;
    DWORD effect;
  };
  const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK | 8;
  const std::vector<Case> cases = {
      {"own, no key", DROPEFFECT_MOVE, kSelectionEffects, true, {}, DROPEFFECT_MOVE},
      {"own, Shift", DROPEFFECT_MOVE, kSelectionEffects, true, {VK_SHIFT}, DROPEFFECT_MOVE},
      {"own, Control, copy not allowed", DROPEFFECT_MOVE, kSelectionEffects, true, {VK_CONTROL}, DROPEFFECT_NONE},
      {"own, Control", all, kSelectionEffects, true, {VK_CONTROL}, DROPEFFECT_COPY},
      {"own, Control and Alt", all, kSelectionEffects, true, {VK_CONTROL, VK_MENU}, DROPEFFECT_COPY},
      {"own, Shift and Control", all, kSelectionEffects, true, {VK_SHIFT, VK_CONTROL}, DROPEFFECT_LINK},
      {"own, Shift and Alt", all, kSelectionEffects, true, {VK_SHIFT, VK_MENU}, 8},
      {"own, Shift, Alt and Control", all, kSelectionEffects, true, {VK_SHIFT, VK_MENU, VK_CONTROL}, 8},
      {"other, no key", all, kSelectionEffects, false, {}, DROPEFFECT_LINK},
      {"other, Shift", DROPEFFECT_MOVE, kSelectionEffects, false, {VK_SHIFT}, DROPEFFECT_MOVE},
      // Never an effect that the window or the source did not offer.
      {"other, no key, link not allowed", DROPEFFECT_MOVE, kSelectionEffects, false, {}, DROPEFFECT_NONE},
      {"other, no key, the source allows no link", all, DROPEFFECT_COPY | DROPEFFECT_MOVE, false, {}, DROPEFFECT_NONE},
      {"own, no key, the source allows copy only", all, DROPEFFECT_COPY, true, {}, DROPEFFECT_NONE},
      {"own, nothing allowed", 0, kSelectionEffects, true, {}, DROPEFFECT_NONE},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m_view->allowed = k.allowed;
    SSymDataSource* data = Data(k.own ? m_hwnd : m_frame, {m_a}, {100, 90});
    const DragResult r = Drag(data, m_hwnd, {{100, 90}, {130, 120}, {150, 150}}, k.ok, k.keys, false, true);
    ASSERT_EQ(r.feedback.size(), 3u);
    EXPECT_EQ(r.feedback[0], k.effect) << "entry";
    EXPECT_EQ(r.feedback[2], k.effect) << "over";
    // The outline shows whenever the window takes the data at all.
    EXPECT_EQ(r.outlined[1], (k.allowed & k.ok) != 0);
    EXPECT_FALSE(m_view->IsDropActive());
    data->Release();
  }
}

TEST_F(ViewDrop, NoSymbolsIsNothingToDrop) {
  SSymDataSource* data = Data(m_hwnd, {}, {100, 90});
  const SessionState before = State();
  const DragResult r = Drag(data, m_hwnd, {{100, 90}, {150, 150}, {160, 160}}, kSelectionEffects);
  for (DWORD e : r.feedback) EXPECT_EQ(e, DROPEFFECT_NONE);
  for (bool shown : r.outlined) EXPECT_FALSE(shown);
  EXPECT_EQ(r.effect, DROPEFFECT_NONE);
  EXPECT_EQ(data->GetDropResult(), 0);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  data->Release();
}

// ---- the drop ----------------------------------------------------------------------------------------

TEST_F(ViewDrop, SymbolsDroppedInTheirOwnWindowMoveByTheSnappedOffsetInOneStep) {
  if (!m_view->GetDispPrefPtr()) m_diagram->SetDispPrefPtr(new TDispPref(nullptr, SString(u"TST"), 0));
  m_view->GetDispPrefPtr()->m_bSnapGrid = 1;
  m_view->GetDispPrefPtr()->m_nGridSize = 500;
  m_view->SelectSymbol(m_a->Sym(), 1);
  const SSymRect a0 = m_a->GetClipRect(0, 0);
  const SessionState before = State();
  const int steps = Steps();
  const POINT from = Centre(m_a), to{from.x + 33, from.y + 47};
  SSymDataSource* data = Data(m_hwnd, {m_a}, from);
  const DragResult r = Drag(data, m_hwnd, {from, {from.x + 10, from.y + 10}, to}, kSelectionEffects);
  // The window made the move: the source is told to do nothing.
  EXPECT_EQ(r.effect, DROPEFFECT_NONE);
  EXPECT_EQ(r.feedback.back(), DROPEFFECT_MOVE);
  const SSymPoint p = m_view->SnapToGrid(Logical(m_view, from)), q = m_view->SnapToGrid(Logical(m_view, to));
  const LONG dx = q.x - p.x, dy = q.y - p.y;
  EXPECT_EQ(dx % 500, 0);
  EXPECT_EQ(dy % 500, 0);
  EXPECT_EQ(m_a->GetClipRect(0, 0), SSymRect(a0.x1 + dx, a0.y1 + dy, a0.x2 + dx, a0.y2 + dy));
  EXPECT_FALSE(m_view->IsDropActive());
  ASSERT_EQ(Steps(), steps + 1);
  ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  data->Release();
}

TEST_F(ViewDrop, ADropThatPastesNothingAnswersNoEffect) {
  struct Case {
    const char* name;
    bool own;
    std::vector<int> keys;
    bool pasteTakes;
    DWORD effect;
  };
  const std::vector<Case> cases = {
      {"copy in the own window, nothing pasted", true, {VK_CONTROL}, false, DROPEFFECT_NONE},
      {"move from another window, nothing pasted", false, {VK_SHIFT}, false, DROPEFFECT_NONE},
      {"link from another window, nothing pasted", false, {}, false, DROPEFFECT_NONE},
      {"copy taken by the host's paste", true, {VK_CONTROL}, true, DROPEFFECT_COPY},
      {"move taken by the host's paste", false, {VK_SHIFT}, true, DROPEFFECT_MOVE},
  };
  m_view->allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m_view->pasteTakes = k.pasteTakes;
    m_view->pasted = 0;
    const SessionState before = State();
    SSymDataSource* data = Data(k.own ? m_hwnd : m_frame, {m_a}, {100, 90});
    const DragResult r = Drag(data, m_hwnd, {{100, 90}, {150, 150}, {160, 160}}, kSelectionEffects, k.keys);
    EXPECT_NE(r.feedback.back(), DROPEFFECT_NONE);
    EXPECT_EQ(r.effect, k.effect);
    EXPECT_EQ(m_view->pasted, k.pasteTakes ? 1 : 0);
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    EXPECT_FALSE(m_view->IsDropActive());
    data->Release();
  }
}

TEST_F(ViewDrop, SymbolsOfTheSessionDroppedFromAnotherWindowArePastedByTheWindowAsOneStep) {
  m_view->allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  m_view->windowPastes = true;
  const SessionState before = State();
  const int steps = Steps();
  const std::size_t count = State().objects.size();
  SSymDataSource* data = Data(m_frame, {m_a}, {100, 90});
  const DragResult r = Drag(data, m_hwnd, {{100, 90}, {150, 150}, {160, 160}}, kSelectionEffects, {VK_CONTROL});
  EXPECT_EQ(r.effect, DROPEFFECT_COPY);
  EXPECT_GT(State().objects.size(), count) << "a copy of the dragged box joins the diagram";
  EXPECT_EQ(Steps(), steps + 1);
  ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  data->Release();
}

TEST_F(ViewDrop, ARightButtonDragAsksTheDropMenuOfTheAllowedEffects) {
  const std::u16string tail = u"-\n&Attach Here #10017\nCancel #10015\n";
  struct Case {
    const char* name;
    DWORD allowed;
    DWORD ok;
    UINT answer;
    std::u16string menu;  // the diagram entries shown
    bool moves;
  };
  const std::u16string all = u"&Copy Here #10012\n&Move Here #10013\nCreate &Link Here #10014\n"
                             u"Create &Shortcut Here #10016\nCreate &Replica Here #10018\n";
  const std::vector<Case> cases = {
      {"move chosen", DROPEFFECT_MOVE, kSelectionEffects, SSymViewEdit::CmdDropMove, u"&Move Here #10013\n", true},
      {"dismissed", DROPEFFECT_MOVE, kSelectionEffects, 0, u"&Move Here #10013\n", false},
      {"attach", DROPEFFECT_MOVE, kSelectionEffects, 10017, u"&Move Here #10013\n", false},
      {"cancel", DROPEFFECT_MOVE, kSelectionEffects, 10015, u"&Move Here #10013\n", false},
      {"copy, not offered", DROPEFFECT_MOVE, kSelectionEffects, SSymViewEdit::CmdDropCopy, u"&Move Here #10013\n",
       false},
      {"every effect, copy chosen", 0x10F, 0x1EF, SSymViewEdit::CmdDropCopy, all, false},
      {"256 only where the source offers it", 0x10F, kSelectionEffects, SSymViewEdit::CmdDropFifth,
       u"&Copy Here #10012\n&Move Here #10013\nCreate &Link Here #10014\nCreate &Shortcut Here #10016\n",
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m_view->allowed = k.allowed;
    m_view->SelectSymbol(m_a->Sym(), 1);
    const SSymRect a0 = m_a->GetClipRect(0, 0);
    const SessionState before = State();
    const int steps = Steps();
    KvClearMenuLog();
    KvScriptMenuAnswers({k.answer});
    SSymDataSource* data = Data(m_hwnd, {m_a}, {100, 90});
    const DragResult r = Drag(data, m_hwnd, {{100, 90}, {150, 150}, {160, 160}}, k.ok, {}, true);
    EXPECT_EQ(r.effect, DROPEFFECT_NONE);
    ASSERT_EQ(KvMenuLog().size(), 1u);
    EXPECT_EQ(KvMenuLog()[0].owner, m_hwnd);
    EXPECT_EQ(KvMenuLog()[0].text, k.menu + tail);
    EXPECT_FALSE(m_view->IsDropActive());
    if (k.moves) {
      EXPECT_NE(m_a->GetClipRect(0, 0), a0);
      EXPECT_EQ(Steps(), steps + 1);
      ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
    }
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    data->Release();
  }
  EXPECT_EQ(KvMenuCount(), 0u);
}

TEST_F(ViewDrop, ATargetWindowDestroyedOnTheWayTakesNothing) {
  TWideView* other = OpenWide(RECT{400, 0, 780, 300});
  const HWND otherWnd = other->GetSafeHwnd();
  const std::size_t targets = KvDropTargetCount();
  const SessionState before = State();
  SSymDataSource* data = Data(m_hwnd, {m_a}, {100, 90});
  const DragResult r = Drag(data, otherWnd, {{100, 90}, {120, 120}, {140, 140}, {150, 150}}, kSelectionEffects,
                            {VK_SHIFT}, false, false, [&](std::size_t n) {
                              if (n == 2) ::DestroyWindow(otherWnd);
                            });
  EXPECT_FALSE(::IsWindow(otherWnd));
  EXPECT_EQ(r.feedback.front(), DROPEFFECT_MOVE);
  EXPECT_EQ(r.feedback.back(), DROPEFFECT_NONE);
  EXPECT_EQ(r.effect, DROPEFFECT_NONE);
  EXPECT_EQ(KvDropTargetCount(), targets - 1);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  data->Release();
}

// ---- the other roads of a drop: a symbol takes it, two sessions in step --------------------------------

// A symbol that reacts to drops on it: it notes the effect it is offered
// and answers as told (1 leaves the drop to the window).
class TActionSym : public SRepFaces<TActionSym, TSym, ISSymAction> {
 public:
  TActionSym(ISRepSession* s, SSymRect r) : SRepFaces(s, r) {}
  int DoClickAction(const SSymPoint&) override { return 1; }
  int DoDblClickAction(const SSymPoint&) override { return 1; }
  int DoDropAction(SOleDataObject&, DWORD& effect) override {
    offered.push_back(effect);
    return answer;
  }
  int answer = 1;
  std::vector<DWORD> offered;
};

TEST_F(ViewDrop, TheSymbolUnderTheDropMayTakeACopyOrAMoveItself) {
  TActionSym* button = AddTo<TActionSym>(m_diagram, Area({60, 160}, {140, 220}));
  TTreeSym* tree = AddTo<TTreeSym>(m_diagram, Area({220, 160}, {300, 220}));
  m_view->InvalidateAll(1);
  ::UpdateWindow(m_hwnd);
  struct Case {
    const char* name;
    SSymBase* target;
    int answer;  // the button's
    std::vector<int> keys;
    DWORD effect;      // the drop's answer
    int pasted;        // by the host's paste
    int dropped;       // symbols told to the window
    DWORD offered;     // to the button, 0 for none
  };
  const std::vector<Case> cases = {
      {"the button takes a move", button, 0, {VK_SHIFT}, DROPEFFECT_NONE, 0, 0, DROPEFFECT_MOVE},
      {"the button takes a copy", button, 2, {VK_CONTROL}, DROPEFFECT_NONE, 0, 0, DROPEFFECT_COPY},
      {"the button leaves a move to the window", button, 1, {VK_SHIFT}, DROPEFFECT_MOVE, 1, 1, DROPEFFECT_MOVE},
      {"the button is not asked about a link", button, 0, {}, DROPEFFECT_LINK, 1, 0, 0},
      {"a tree takes a move of its session's symbols", tree, 1, {VK_SHIFT}, DROPEFFECT_NONE, 0, 1, 0},
      {"a tree takes no copy", tree, 1, {VK_CONTROL}, DROPEFFECT_COPY, 1, 0, 0},
  };
  m_view->allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  m_view->pasteTakes = true;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    button->answer = k.answer;
    button->offered.clear();
    m_view->pasted = m_view->droppedSymbols = 0;
    const SessionState before = State();
    SSymDataSource* data = Data(m_frame, {m_a}, {100, 90});
    const POINT at = Centre(k.target);
    const DragResult r = Drag(data, m_hwnd, {{100, 90}, {at.x - 5, at.y}, at}, kSelectionEffects, k.keys);
    EXPECT_EQ(r.effect, k.effect);
    EXPECT_EQ(m_view->pasted, k.pasted);
    EXPECT_EQ(m_view->droppedSymbols, k.dropped);
    EXPECT_EQ(button->offered, k.offered ? std::vector<DWORD>{k.offered} : std::vector<DWORD>{});
    EXPECT_FALSE(m_view->IsDropActive());
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    data->Release();
  }
  tree->ReleaseAll();
}

TEST_F(ViewDrop, AMoveOutOfAnotherSessionIsOneStepOfBothSessions) {
  auto* other = new SRepSession();
  other->AddRef();
  TItemRegistry();
  TItem* far = NewItem(other, "Far");
  TItem* near = NewItem(Session(), "Near");
  m_view->allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  m_view->pasteTakes = true;
  // The host's paste changes both sessions.
  m_view->onPaste = [&] {
    TSetText(far, titem::kName, u"moved out");
    TSetText(near, titem::kName, u"moved in");
  };
  auto name = [](TItem* o) {
    SRepVariant v;
    o->GetAttribute(titem::kName, &v);
    return v.GetAsText().ToUtf8();
  };
  const int steps = Steps();
  SComTable<ISSymbol> table;
  table.Add(m_a->Sym());
  auto* data = new SSymDataSource(m_frame, other, table, Logical(m_view, {100, 90}), nullptr);
  const DragResult r = Drag(data, m_hwnd, {{100, 90}, {150, 150}, {160, 160}}, kSelectionEffects, {VK_SHIFT});
  EXPECT_EQ(r.effect, DROPEFFECT_MOVE);
  ASSERT_EQ(Steps(), steps + 1);
  ASSERT_EQ(other->GetUndoCount(), 1);
  // Undone from either session, both changes go.
  ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
  EXPECT_EQ(name(far), "Far");
  EXPECT_EQ(name(near), "Near");
  ASSERT_EQ(other->Redo(), S_OK);
  EXPECT_EQ(name(far), "moved out");
  EXPECT_EQ(name(near), "moved in");
  ASSERT_EQ(other->Undo(), S_OK);
  EXPECT_EQ(name(near), "Near");
  EXPECT_EQ(Steps(), steps);
  // A copy out of the other session changes this one alone.
  m_view->onPaste = [&] { TSetText(near, titem::kName, u"copied in"); };
  const DragResult copy = Drag(data, m_hwnd, {{100, 90}, {150, 150}, {160, 160}}, kSelectionEffects, {VK_CONTROL});
  EXPECT_EQ(copy.effect, DROPEFFECT_COPY);
  EXPECT_EQ(other->GetUndoCount(), 0);
  EXPECT_EQ(Steps(), steps + 1);
  data->Release();
  near->Release();
  far->Release();
  other->Release();
}

// ---- compartments and model objects dropped on a symbol ---------------------------------------------

// A compartment holder that shows a model object.
class TModelHost : public SRepFaces<TModelHost, THost, ISSymObject> {
 public:
  TModelHost(ISRepSession* s, SSymRect r) : SRepFaces(s, r) {}
  HRESULT GetModelObject(ISRepObject** out) override {
    *out = model;
    if (model) model->AddRef();
    return model ? S_OK : S_FALSE;
  }
  std::uintptr_t GetIdent() override { return reinterpret_cast<std::uintptr_t>(model); }
  void OnAttachedToComposite() override {}
  void CompleteLink(int) override {}
  // Draws the grid, which lays its rows out.
  HRESULT Draw(SSymCanvas& canvas) override { return grid ? grid->Draw(canvas) : S_OK; }
  ISRepObject* model = nullptr;
  SSymSubGrid* grid = nullptr;  // held by the holder's group
};

// Model objects dragged from another window: repository data without symbols.
class TObjectData final : public SRepDataSource {
 public:
  TObjectData(HWND from, ISRepSession* s, const std::vector<ISRepObject*>& objects) : SRepDataSource(from, s) {
    AddRef();
    InitRootObj(objects);
  }
  HRESULT GetDescriptor(_SREPDATADESCRIPTOR* d) override {
    d->x = d->y = d->x1 = d->y1 = d->x2 = d->y2 = 0;
    return S_OK;
  }
};

class CompartmentDrop : public ViewDrop {
 protected:
  void SetUp() override {
    ViewDrop::SetUp();
    TItemRegistry();
    m_pkg = Item(u"Pkg");
    for (const char16_t* n : {u"A", u"B", u"C", u"D"}) m_rows.push_back(Item(n, m_pkg));
    m_other = Item(u"Other");
    m_otherRow = Item(u"X", m_other);
    m_readOnly = new SRepSession();
    m_readOnly->AddRef();
    m_locked = Item(u"Locked", nullptr, m_readOnly);
    m_lockedRow = Item(u"L", m_locked, m_readOnly);
    m_readOnly->SetReadOnly(TRUE);
    m_host = Host(m_pkg, Area({40, 140}, {180, 290}));
    m_otherHost = Host(m_other, Area({200, 140}, {280, 290}));
    m_lockedHost = Host(m_locked, Area({300, 140}, {380, 290}));
    m_view->InvalidateAll(1);
    ::UpdateWindow(m_hwnd);
    SSymView::LockCanvas lock(m_view);
    for (TModelHost* h : {m_host, m_otherHost, m_lockedHost}) h->Draw(m_view->GetCanvas());
  }
  void TearDown() override {
    m_marks.clear();
    for (SRepObject* o : m_items) o->Release();
    m_readOnly->Release();
    ViewDrop::TearDown();
  }
  TItem* Item(const char16_t* name, ISRepObject* parent = nullptr, ISRepSession* s = nullptr) {
    TItem* o = NewItem(s ? s : Session(), SString(name), parent);
    m_items.push_back(o);
    return o;
  }
  // A holder of one grid listing the children of `model`.
  TModelHost* Host(ISRepObject* model, SSymRect r) {
    TModelHost* h = AddTo<TModelHost>(m_diagram, r);
    h->model = model;
    auto* grid = new SSymSubGrid(r);
    auto* rows = new SSymSubGridRowFactory(grid, model, titem::kChildren, &CLSID_TItem);
    STableDumb<long> columns;
    columns.Add(titem::kName);
    auto* cols = new SSymSubGridColFactory(grid, model, titem::kChildren, CLSID_TItem, columns);
    grid->SetColFactory(cols);
    grid->SetRowFactory(rows);
    cols->Initialize();
    rows->Initialize();
    h->grid = h->Add(grid);
    return h;
  }
  // The row of `object` in the holder as the window finds it; empty when
  // it shows no such row.
  SSymSelSubSymData Row(TModelHost* host, ISRepObject* object) { return SGridRowOf(m_view, host->Sym(), object); }
  // A client point in the upper or the lower half of the row of `object`.
  POINT InRow(TModelHost* host, ISRepObject* object, bool lower) {
    return SGridRowPoint(m_view, host->Sym(), object, lower);
  }
  // The marks of the rows of `objects` in the holder, dragged from this
  // window at their first row.
  SSymDataSource* Rows(TModelHost* host, std::vector<ISRepObject*> objects, POINT& start) {
    std::vector<SSymBase*> marks;
    for (ISRepObject* o : objects) {
      auto* mark = new SSymSelSubSym(o, host->Sym(), Row(host, o));
      m_marks.emplace_back(mark->Sym());
      marks.push_back(mark);
    }
    start = InRow(host, objects.front(), false);
    return Data(m_hwnd, marks, start);
  }
  std::vector<ISRepObject*> Children(SRepObject* model) {
    std::vector<ISRepObject*> out;
    for (SRepObject* o : model->Collection(titem::kChildren)->Items()) out.push_back(o);
    return out;
  }

  TItem* m_pkg = nullptr;
  std::vector<ISRepObject*> m_rows;
  TItem* m_other = nullptr;
  TItem* m_otherRow = nullptr;
  SRepSession* m_readOnly = nullptr;
  TItem* m_locked = nullptr;
  TItem* m_lockedRow = nullptr;
  TModelHost* m_host = nullptr;
  TModelHost* m_otherHost = nullptr;
  TModelHost* m_lockedHost = nullptr;
  std::vector<SRepObject*> m_items;
  std::vector<SComWrap<ISSymbol>> m_marks;
};

TEST_F(CompartmentDrop, RowsMovedWithinTheirSymbolChangePlacesInOneStep) {
  ISRepObject *a = m_rows[0], *b = m_rows[1], *c = m_rows[2], *d = m_rows[3];
  struct Case {
    const char* name;
    std::vector<ISRepObject*> dragged;
    ISRepObject* onto;
    bool lower;
    std::vector<ISRepObject*> after;
  };
  const std::vector<Case> cases = {
      {"A after C", {a}, c, true, {b, c, a, d}},
      {"D before A", {d}, a, false, {d, a, b, c}},
      {"B and D before C keep their order", {b, d}, c, false, {a, b, d, c}},
      {"A and B after D keep their order", {a, b}, d, true, {c, d, a, b}},
      {"C and A before B", {c, a}, b, false, {c, a, b, d}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const SessionState before = State();
    const int steps = Steps();
    POINT start{};
    SSymDataSource* data = Rows(m_host, k.dragged, start);
    const POINT to = InRow(m_host, k.onto, k.lower);
    const DragResult r = Drag(data, m_hwnd, {start, {to.x + 3, to.y}, to}, kSelectionEffects);
    EXPECT_EQ(r.feedback.back(), DROPEFFECT_MOVE);
    // The window made the change: the source deletes nothing.
    EXPECT_EQ(r.effect, DROPEFFECT_NONE);
    EXPECT_EQ(data->GetDropResult(), 1);
    EXPECT_EQ(Children(m_pkg), k.after);
    EXPECT_TRUE(m_view->into.empty());
    EXPECT_FALSE(m_view->IsDropActive());
    ASSERT_EQ(Steps(), steps + 1);
    ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
    EXPECT_EQ(Children(m_pkg), m_rows);
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    data->Release();
    m_marks.clear();
  }
}

TEST_F(CompartmentDrop, RowsGoToTheHooksWhereTheWindowDoesNotReorderThem) {
  ISRepObject *a = m_rows[0], *c = m_rows[2];
  m_view->allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK | 8;
  struct Case {
    const char* name;
    TModelHost* onto;
    ISRepObject* row;
    bool lower;
    std::vector<int> keys;
    bool right;   // the drop menu, answered with effect 8
    ISRepObject* target;
    LONG position;  // -1: no collection hook
    bool special;
  };
  const std::vector<Case> cases = {
      {"a move to another symbol", m_otherHost, m_otherRow, true, {}, false, m_other, 1, false},
      {"a copy within the symbol", m_host, c, false, {VK_CONTROL}, false, m_pkg, 2, false},
      {"Shift and Control move", m_otherHost, m_otherRow, false, {VK_SHIFT, VK_CONTROL}, false, m_other, 0, false},
      {"the effect of Shift and Alt, from the menu", m_otherHost, m_otherRow, false, {}, true, m_other, -1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m_view->into.clear();
    m_view->special.clear();
    const SessionState before = State();
    const int steps = Steps();
    KvScriptMenuAnswers({SSymViewEdit::CmdDropShiftAlt});
    POINT start{};
    SSymDataSource* data = Rows(m_host, {a}, start);
    const POINT to = InRow(k.onto, k.row, k.lower);
    const DragResult r = Drag(data, m_hwnd, {start, {to.x + 3, to.y}, to}, kSelectionEffects, k.keys, k.right);
    EXPECT_EQ(r.effect, DROPEFFECT_NONE);
    EXPECT_EQ(Children(m_pkg), m_rows);
    if (k.position >= 0) {
      ASSERT_EQ(m_view->into.size(), 1u);
      EXPECT_EQ(m_view->into[0].target, k.target);
      EXPECT_EQ(m_view->into[0].collection, titem::kChildren);
      EXPECT_EQ(m_view->into[0].position, k.position);
      EXPECT_EQ(data->GetDropResult(), 1);
    } else {
      EXPECT_TRUE(m_view->into.empty());
    }
    EXPECT_EQ(m_view->special, k.special ? std::vector<ISRepObject*>{k.target} : std::vector<ISRepObject*>{});
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    EXPECT_FALSE(m_view->IsDropActive());
    data->Release();
    m_marks.clear();
    KvMenusReset();
  }
}

TEST_F(CompartmentDrop, RowsDroppedWhereNoCollectionTakesThemAreRefused) {
  ISRepObject* a = m_rows[0];
  SSymRect below = m_host->GetClipRect(0, 0);
  below.Normalize();
  struct Case {
    const char* name;
    POINT to;
    bool over;  // the window shows it takes the rows there
  };
  const std::vector<Case> cases = {
      {"a box without compartments", Centre(m_b), false},
      {"empty space", {390, 20}, false},
      {"a symbol whose model object may not change", InRow(m_lockedHost, m_lockedRow, false), false},
      {"the holder below its rows", m_view->GetCanvas().VPtoDP(SSymPoint(below.GetCenter().x, below.GetMinY() + 1000)),
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const SessionState before = State();
    const int steps = Steps();
    POINT start{};
    SSymDataSource* data = Rows(m_host, {a}, start);
    const DragResult r = Drag(data, m_hwnd, {start, {k.to.x + 3, k.to.y}, k.to}, kSelectionEffects);
    EXPECT_EQ(r.feedback.back(), k.over ? DROPEFFECT_MOVE : DROPEFFECT_NONE);
    EXPECT_EQ(r.effect, DROPEFFECT_NONE);
    EXPECT_EQ(data->GetDropResult(), 0);
    EXPECT_EQ(Children(m_pkg), m_rows);
    EXPECT_TRUE(m_view->into.empty());
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    EXPECT_FALSE(m_view->IsDropActive());
    data->Release();
    m_marks.clear();
  }
}

TEST_F(CompartmentDrop, ModelObjectsMovedOntoARowGoIntoItsCollectionUnlessTheTargetRefuses) {
  m_view->takeObjects = true;
  m_view->pasteTakes = true;
  m_view->allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  struct Case {
    const char* name;
    POINT to;
    std::vector<int> keys;
    DWORD effect;
    LONG position;  // -1: no hook
    int pasted;
  };
  const std::vector<Case> cases = {
      {"onto B's upper half", InRow(m_host, m_rows[1], false), {VK_SHIFT}, DROPEFFECT_NONE, 1, 0},
      {"onto D's lower half", InRow(m_host, m_rows[3], true), {VK_SHIFT}, DROPEFFECT_NONE, 4, 0},
      {"a copy is pasted", InRow(m_host, m_rows[1], false), {VK_CONTROL}, DROPEFFECT_COPY, -1, 1},
      {"onto empty space it is pasted", {390, 20}, {VK_SHIFT}, DROPEFFECT_MOVE, -1, 1},
      {"a target that may not change refuses", InRow(m_lockedHost, m_lockedRow, false), {VK_SHIFT}, DROPEFFECT_NONE,
       -1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m_view->into.clear();
    m_view->pasted = 0;
    const SessionState before = State();
    auto* data = new TObjectData(m_frame, Session(), {m_otherRow});
    const DragResult r = Drag(data, m_hwnd, {{390, 280}, {k.to.x + 3, k.to.y}, k.to}, kSelectionEffects, k.keys);
    EXPECT_EQ(r.effect, k.effect);
    EXPECT_EQ(m_view->pasted, k.pasted);
    if (k.position >= 0) {
      ASSERT_EQ(m_view->into.size(), 1u);
      EXPECT_EQ(m_view->into[0].target, static_cast<ISRepObject*>(m_pkg));
      EXPECT_EQ(m_view->into[0].position, k.position);
    } else {
      EXPECT_TRUE(m_view->into.empty());
    }
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    EXPECT_FALSE(m_view->IsDropActive());
    data->Release();
  }
}

// ---- the carried data readied for a paste -----------------------------------------------------------

// The objects the data carries, in order.
std::vector<ISRepObject*> Carried(SRepDataSource* data) {
  std::vector<ISRepObject*> out;
  SComOut<ISRepObject> root;
  data->GetRoot(&root);
  SComWrap<ISRepRootObject, &IID_ISRepRootObject> r(root.Get());
  SComOut<ISRepClassCol> col;
  r->GetCarried(&col);
  for (LONG i = 0, n = col->GetCount(); i < n; ++i) {
    SComOut<ISRepObject> o;
    col->Item(i, &o);
    out.push_back(o.Get());
  }
  return out;
}

TEST_F(ViewDrop, CarriedSymbolsGoInStackingOrderAndTreeLinesAndOwnedTreesGoOut) {
  TTreeSym* tree = AddTo<TTreeSym>(m_diagram, SSymRect(0, -8000, 4800, -11600));
  TTreeSym* child = Make<TTreeSym>(SSymRect(0, -14000, 4800, -17600));
  ASSERT_EQ(tree->Tree().Add(child->Sym()), S_OK);
  ISSymbol* line = tree->Tree().GetBranchLine();
  ASSERT_NE(line, nullptr);
  auto obj = [](ISSymbol* s) { return SSymGetRepObject(s); };
  struct Case {
    const char* name;
    std::vector<ISSymbol*> carried;
    std::vector<ISSymbol*> after;
  };
  const std::vector<Case> cases = {
      {"stacking order", {m_b->Sym(), tree->Sym(), m_a->Sym()}, {m_a->Sym(), m_b->Sym(), tree->Sym()}},
      {"a child and the line go with their tree",
       {tree->Sym(), child->Sym(), line, m_a->Sym()},
       {m_a->Sym(), tree->Sym()}},
      {"a child without its tree stays, before the diagram's symbols; the line goes",
       {m_b->Sym(), line, child->Sym(), m_a->Sym()},
       {child->Sym(), m_a->Sym(), m_b->Sym()}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SComTable<ISSymbol> table;
    for (ISSymbol* s : k.carried) table.Add(s);
    auto* data = new SSymDataSource(m_hwnd, Session(), table, SSymPoint(0, 0), nullptr);
    const int steps = Steps();
    EXPECT_EQ(m_view->UpdateDataSource(data), 1);
    std::vector<ISRepObject*> expected;
    for (ISSymbol* s : k.after) expected.push_back(obj(s));
    EXPECT_EQ(Carried(data), expected);
    EXPECT_EQ(Steps(), steps);
    data->Release();
  }
  // Nothing carried, or no data: nothing to paste.
  auto* empty = new SSymDataSource(m_hwnd, Session(), SComTable<ISSymbol>(), SSymPoint(0, 0), nullptr);
  EXPECT_EQ(m_view->UpdateDataSource(empty), 0);
  EXPECT_EQ(m_view->UpdateDataSource(nullptr), 0);
  empty->Release();
  tree->ReleaseAll();
  child->ReleaseAll();
}

// ---- the selection dragged out -----------------------------------------------------------------------

class SelectionDrag : public ViewDrop {
 protected:
  void SetUp() override {
    ViewDrop::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"TestDropWindow";
    RegisterClassW(&wc);
    m_target = CreateWindowExW(0, u"TestDropWindow", u"", WS_CHILD | WS_VISIBLE, 420, 0, 300, 300, m_frame, nullptr,
                               nullptr, nullptr);
    ASSERT_EQ(RegisterDragDrop(m_target, &m_answer), S_OK);
  }
  // Selects a, the link and b, and drags them by a onto the client point of
  // `over` with the keys held.
  void DragSelection(HWND over, POINT at, std::vector<int> keys = {}) {
    m_view->SelectSymbol(m_a->Sym(), 1);
    m_view->SelectSymbol(m_link->Sym(), 0);
    m_view->SelectSymbol(m_b->Sym(), 0);
    POINT screen = at;
    ClientToScreen(over, &screen);
    POINT target = screen;
    ScreenToClient(m_hwnd, &target);
    const POINT from = Centre(m_a);
    std::vector<KvInputItem> s;
    for (int vk : keys) s.push_back(KvKeyItem(0, WM_KEYDOWN, UINT(vk)));
    s.push_back(KvMouseItem(1, WM_LBUTTONDOWN, from.x, from.y));
    s.push_back(KvMouseItem(10, WM_MOUSEMOVE, from.x + 30, from.y + 30));
    s.push_back(KvMouseItem(20, WM_MOUSEMOVE, target.x - 5, target.y));
    s.push_back(KvMouseItem(30, WM_MOUSEMOVE, target.x, target.y));
    s.push_back(KvMouseItem(40, WM_MOUSEMOVE, target.x + 2, target.y));
    s.push_back(KvMouseItem(50, WM_LBUTTONUP, target.x + 2, target.y));
    for (int vk : keys) s.push_back(KvKeyItem(60, WM_KEYUP, UINT(vk)));
    PlayDispatched(m_view, s);
  }
  bool Gone(SSymBase* s) { return s->IsDeleted() != FALSE; }

  TTarget m_answer;
  HWND m_target = nullptr;
};

TEST_F(SelectionDrag, AMoveAnsweredElsewhereDeletesTheOriginalsLinksFirstInOneStep) {
  const SessionState before = State();
  const int steps = Steps();
  m_answer.answer = DROPEFFECT_MOVE;
  DragSelection(m_target, {50, 50});
  EXPECT_EQ(m_answer.offered, kSelectionEffects);
  EXPECT_TRUE(Gone(m_a));
  EXPECT_TRUE(Gone(m_b));
  EXPECT_TRUE(Gone(m_link));
  EXPECT_EQ(m_view->GetSelection()->GetCount(), 0);
  ASSERT_EQ(Steps(), steps + 1);
  ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  EXPECT_EQ(End(m_link, 0), m_a->Sym());
  EXPECT_EQ(End(m_link, 1), m_b->Sym());
}

TEST_F(SelectionDrag, NothingIsDeletedUnlessTheDropAnsweredMove) {
  struct Case {
    const char* name;
    DWORD answer;
    bool toView;  // onto a second editing window (which pastes nothing)
    std::vector<int> keys;
  };
  const std::vector<Case> cases = {
      {"copy answered", DROPEFFECT_COPY, false, {VK_CONTROL}},
      {"link answered", DROPEFFECT_LINK, false, {}},
      {"nothing answered", DROPEFFECT_NONE, false, {}},
      {"a move onto another editing window that pastes nothing", 0, true, {VK_SHIFT}},
  };
  TWideView* other = OpenWide(RECT{400, 320, 780, 580});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m_answer.answer = k.answer;
    const SessionState before = State();
    const int steps = Steps();
    DragSelection(k.toView ? other->GetSafeHwnd() : m_target, {50, 50}, k.keys);
    EXPECT_FALSE(Gone(m_a));
    EXPECT_FALSE(Gone(m_b));
    EXPECT_FALSE(Gone(m_link));
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    EXPECT_FALSE(other->IsDropActive());
  }
}

TEST_F(SelectionDrag, ASingleCompositeGoesAsItsMembersWithCopyMoveAndLinkOnly) {
  SSymRectangle* x = Box(Area({60, 160}, {100, 200}));
  SSymRectangle* y = Box(Area({120, 160}, {160, 200}));
  SSymCollection members;
  members.Add(x->Sym());
  members.Add(y->Sym());
  auto* composite = new SSymComposite(members, Session());
  composite->AddRef();
  composite->SetSession(Session());
  m_diagram->Add(composite->Sym());
  m_view->SelectSymbol(composite->Sym(), 1);
  ASSERT_EQ(m_view->GetSelection()->GetCount(), 1);
  const SessionState before = State();
  const int steps = Steps();
  m_answer.answer = DROPEFFECT_MOVE;
  // The press is on the composite; the drag goes to the target window.
  const POINT press = m_view->GetCanvas().VPtoDP(composite->GetClipRect(0, 0).GetCenter());
  POINT from = press, to{50, 50};
  ClientToScreen(m_hwnd, &from);
  ClientToScreen(m_target, &to);
  SetCursorPos(from.x, from.y);
  KvSetKeyState(VK_LBUTTON, true);
  const DWORD t = GetTickCount() + 1;
  ASSERT_TRUE(KvPlayInput({KvMouseItem(t, WM_MOUSEMOVE, from.x + 30, from.y + 30),
                           KvMouseItem(t + 10, WM_MOUSEMOVE, to.x, to.y),
                           KvMouseItem(t + 20, WM_MOUSEMOVE, to.x + 2, to.y),
                           KvMouseItem(t + 30, WM_LBUTTONUP, to.x + 2, to.y)}));
  m_view->DragSelection(Logical(m_view, press));
  KvClearInput();
  KvSetKeyState(VK_LBUTTON, false);
  EXPECT_EQ(m_answer.offered, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
  EXPECT_TRUE(Gone(x));
  EXPECT_TRUE(Gone(y));
  EXPECT_TRUE(Gone(composite));
  EXPECT_FALSE(Gone(m_a));
  ASSERT_EQ(Steps(), steps + 1);
  ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  composite->Release();
}

TEST_F(SelectionDrag, TheExtendedEffectsShowTheRepositoryPointers) {
  HCURSOR expected = nullptr;
  {
    SSetModuleState repository(SRepGetModuleState());
    expected = LoadCursorW(SGetCurrentModuleState()->GetResourceHandle(), MAKEINTRESOURCEW(1012));
  }
  ASSERT_NE(expected, nullptr);
  m_answer.answer = 32;
  DragSelection(m_target, {50, 50});
  ASSERT_GE(m_answer.cursors.size(), 2u);
  EXPECT_EQ(m_answer.cursors.back(), expected);
  EXPECT_FALSE(Gone(m_a));
}

}  // namespace
