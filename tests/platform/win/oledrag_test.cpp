// Drag and drop played from the mouse script: a drag from one window to
// another with the targets' answers and the source's cursors, cancels by Esc,
// by the right button and by the end of the script, and the drags that go
// wrong: a target window destroyed on the way, a source or target that throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kvcore/sdataobject.h"
#include "support/com_helpers.h"
#include "win/winoledata.h"

namespace {

// Targets and source write to this one list, so the order of calls across the objects can be
// checked. SetUp empties it, and tests that play several drags clear it again before each one.
std::vector<std::string> g_log;

// Turns the key state into letters in the fixed order L, R, C, S: MK_LBUTTON | MK_CONTROL gives
// "LC", and a state with none of the four gives "-". Other bits are ignored.
std::string Keys(DWORD k) {
  std::string s;
  if (k & MK_LBUTTON) s += "L";
  if (k & MK_RBUTTON) s += "R";
  if (k & MK_CONTROL) s += "C";
  if (k & MK_SHIFT) s += "S";
  return s.empty() ? "-" : s;
}

// Logs "name:call(x,y,keys)=effect"; answers `answer` for the keys.
class Target final : public IDropTarget {
 public:
  explicit Target(std::string name) : m_name(std::move(name)) {}
  // This is the target's wish alone, not yet limited to what the source allows; Answer does that.
  std::function<DWORD(DWORD keys)> answer = [](DWORD keys) {
    return keys & MK_CONTROL ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  };
  // Runs after the call has been logged, so a hook that throws or destroys the window still leaves
  // its line in g_log.
  std::function<void(const char* call)> hook;  // runs inside each call
  // Starts at one for the object itself. A registration adds one, so a registered target stands at
  // 2 between calls.
  ULONG refs = 1;

  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    *ppv = iid == IID_IUnknown || iid == IID_IDropTarget ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }  // lives on the test's stack
  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a method
    // that returns HRESULT.
    EXPECT_NE(data, nullptr);
    return Answer("enter", keys, pt, effect);
  }
  HRESULT DragOver(DWORD keys, POINTL pt, DWORD* effect) override { return Answer("over", keys, pt, effect); }
  HRESULT DragLeave() override {
    g_log.push_back(m_name + ":leave");
    if (hook) hook("leave");
    return S_OK;
  }
  HRESULT Drop(IDataObject*, DWORD keys, POINTL pt, DWORD* effect) override {
    return Answer("drop", keys, pt, effect);
  }

 private:
  // On entry *effect holds the allowed effects; only those the target also wants are kept. With
  // copy and move allowed (3) and move wanted (2), 3 & 2 leaves 2; with only move allowed (2) and
  // copy wanted (1), nothing is left. The log line shows the result of this step.
  HRESULT Answer(const char* call, DWORD keys, POINTL pt, DWORD* effect) {
    *effect &= answer(keys);
    g_log.push_back(m_name + ":" + call + "(" + std::to_string(pt.x) + "," + std::to_string(pt.y) + "," + Keys(keys) +
                    ")=" + std::to_string(*effect));
    if (hook) hook(call);
    return S_OK;
  }
  std::string m_name;
};

// The usual source, which also shows its own cursor for a move and records
// the cursor in place at each question.
class Source final : public SDropSource {
 public:
  static Source* Make() { return new Source(); }
  std::function<void()> hook;
  std::vector<HCURSOR> cursors;
  HRESULT QueryContinueDrag(BOOL esc, DWORD keys) override {
    // Taken before the base class answers, so each entry shows what the feedback after the
    // previous question left in place.
    cursors.push_back(GetCursor());
    const HRESULT hr = SDropSource::QueryContinueDrag(esc, keys);
    // Any result other than S_OK and DRAGDROP_S_DROP is logged as a cancel, error codes included.
    g_log.push_back(std::string("source:") + (hr == S_OK ? "go" : hr == DRAGDROP_S_DROP ? "drop" : "cancel"));
    return hr;
  }
  HRESULT GiveFeedback(DWORD effect) override {
    // Comes before the effect is looked at, so a test can throw from here whatever the target
    // answered.
    if (hook) hook();
    // Effects other than a plain move are left to the base class, and the default cursors are then
    // expected. For a move, S_OK tells the drag that the source has set the cursor itself.
    if (effect != DROPEFFECT_MOVE) return SDropSource::GiveFeedback(effect);
    SetCursor(kMoveCursor);
    return S_OK;
  }
  static inline const HCURSOR kMoveCursor = reinterpret_cast<HCURSOR>(std::uintptr_t(0x4D0E));
};

class OleDrag : public ::testing::Test {
 protected:
  // A covers x from 0 to 199 and B from 300 to 499, so (250,50) lies between them over no target.
  // The child starts at (100,100) inside B, which puts (420,120) over it.
  void SetUp() override {
    KvWindowsReset();
    g_log.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"DragWindow";
    ASSERT_TRUE(RegisterClassW(&wc));
    a = CreateWindowExW(0, u"DragWindow", nullptr, WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    b = CreateWindowExW(0, u"DragWindow", nullptr, WS_VISIBLE, 300, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    // A child of B without a target of its own: drops on it reach B.
    child = CreateWindowExW(0, u"DragWindow", nullptr, WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, b, nullptr, nullptr,
                            nullptr);
    ASSERT_EQ(RegisterDragDrop(a, &ta), S_OK);
    ASSERT_EQ(RegisterDragDrop(b, &tb), S_OK);
    data = SDataObject::Create();
    source = Source::Make();
    // Every drag has to bring this cursor back when it ends, however it ends.
    SetCursor(kStartCursor);
    // The button went down on A before the drag began.
    SetCursorPos(50, 50);
    // The drag picks this state up at its start: the first target call of a drag is logged with
    // the key L.
    KvSetKeyState(VK_LBUTTON, true);
  }
  void TearDown() override {
    // Has to come before the checks: it ends the registrations still in place, and only then can
    // the targets' counts fall back to 1.
    KvWindowsReset();
    EXPECT_EQ(KvDropTargetCount(), 0u);
    EXPECT_EQ(ta.refs, 1u);
    EXPECT_EQ(tb.refs, 1u);
    // Release answers the count that is left, so 0 shows that no drag kept a reference to the data
    // object or the source.
    EXPECT_EQ(data->Release(), 0u);
    EXPECT_EQ(source->Release(), 0u);
  }
  // Queues the whole script first, because DoDragDrop runs its own loop and returns only when the
  // drag is over.
  HRESULT Play(const std::vector<KvInputItem>& script, DWORD ok = DROPEFFECT_COPY | DROPEFFECT_MOVE) {
    EXPECT_TRUE(KvPlayInput(script));
    const HRESULT hr = DoDragDrop(data, source, ok, &effect);
    // A cancelled drag may end with input still queued, such as the button release after Esc;
    // dropping it keeps it out of the next drag.
    KvClearInput();
    return hr;
  }
  // From A over to B: the moves every drag of these tests starts with.
  static std::vector<KvInputItem> ToB(DWORD t = 2000) {
    // The first point is still over A, the other two are over B. The items stand 10 ms apart, and
    // callers that add to the script count on there being exactly three.
    return {KvMouseItem(t, WM_MOUSEMOVE, 60, 50), KvMouseItem(t + 10, WM_MOUSEMOVE, 350, 50),
            KvMouseItem(t + 20, WM_MOUSEMOVE, 360, 60)};
  }
  static inline const HCURSOR kStartCursor = reinterpret_cast<HCURSOR>(std::uintptr_t(0x5747));
  HWND a = nullptr, b = nullptr, child = nullptr;
  Target ta{"A"}, tb{"B"};
  SDataObject* data = nullptr;
  Source* source = nullptr;
  // Starts at a value no drag is expected to answer, so the tests can tell that DoDragDrop has
  // written its result.
  DWORD effect = 12345;
};

TEST_F(OleDrag, DragFromOneWindowToAnother) {
  ta.answer = [](DWORD) { return DROPEFFECT_NONE; };  // A takes nothing of its own
  auto script = ToB();
  // The mouse stays where it is: the key change alone has to bring another DragOver at (360,60),
  // now with C.
  script.push_back(KvKeyItem(2030, WM_KEYDOWN, VK_CONTROL));
  script.push_back(KvMouseItem(2040, WM_MOUSEMOVE, 420, 120));  // over B's child
  script.push_back(KvMouseItem(2050, WM_LBUTTONUP, 420, 120));
  EXPECT_EQ(Play(script), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  // The source is asked before each step, and a target is called only after "go" or "drop".
  // Entering a window gives DragEnter without a DragOver for the same move, and the old target is
  // left before the new one is entered. The drop shows C without L, as the button is already up.
  EXPECT_EQ(g_log, (std::vector<std::string>{
                       "source:go", "A:enter(50,50,L)=0",       // the drag starts where the button went down
                       "source:go", "A:over(60,50,L)=0",        //
                       "source:go", "A:leave", "B:enter(350,50,L)=2",  //
                       "source:go", "B:over(360,60,L)=2",       //
                       "source:go", "B:over(360,60,LC)=1",      // Control: copy
                       "source:go", "B:over(420,120,LC)=1",     // the child has no target: B's
                       "source:drop", "B:drop(420,120,C)=1",
                   }));
  // The cursor in place at each question: the default no-drop cursor over A,
  // the source's own for a move, the default copy cursor with Control.
  const HCURSOR none = KvOleDragCursor(DROPEFFECT_NONE), copy = KvOleDragCursor(DROPEFFECT_COPY);
  // Seven questions give seven entries. The first still sees the cursor from SetUp, as no feedback
  // has been given yet.
  EXPECT_EQ(source->cursors, (std::vector<HCURSOR>{kStartCursor, none, none, Source::kMoveCursor,
                                                   Source::kMoveCursor, copy, copy}));
  EXPECT_EQ(GetCursor(), kStartCursor) << "the cursor is given back";
  EXPECT_EQ(GetCapture(), nullptr);
  // Only the fixture's own reference is left.
  EXPECT_EQ(Refs(data), 1u);
}

// Control makes B ask for copy (1) while only move (2) is allowed, and 2 & 1 is 0. The result is
// still DRAGDROP_S_DROP, since that is the source's answer to the release, but B gets DragLeave in
// place of Drop.
TEST_F(OleDrag, EffectsAreLimitedToWhatTheSourceAllows) {
  auto script = ToB();
  script.push_back(KvKeyItem(2030, WM_KEYDOWN, VK_CONTROL));
  script.push_back(KvMouseItem(2050, WM_LBUTTONUP, 360, 60));
  EXPECT_EQ(Play(script, DROPEFFECT_MOVE), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_NONE) << "copy asked, only move allowed: nothing dropped";
  EXPECT_EQ(g_log.back(), "B:leave");
}

// The release at (250,50) finds no window under it. A was left on the move before, so no target is
// called after the source's "drop".
TEST_F(OleDrag, DropOutsideAnyTargetDropsNothing) {
  const std::vector<KvInputItem> script = {KvMouseItem(2000, WM_MOUSEMOVE, 250, 50),
                                           KvMouseItem(2010, WM_LBUTTONUP, 250, 50)};
  EXPECT_EQ(Play(script), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(g_log, (std::vector<std::string>{"source:go", "A:enter(50,50,L)=2", "source:go", "A:leave",
                                             "source:drop"}));
}

TEST_F(OleDrag, CancelledByEscTheRightButtonOrTheEndOfTheScript) {
  struct Case {
    const char* name;
    std::vector<KvInputItem> end;
  };
  const Case cases[] = {
      {"Esc", {KvKeyItem(2030, WM_KEYDOWN, VK_ESCAPE), KvMouseItem(2040, WM_LBUTTONUP, 360, 60)}},
      {"right button", {KvMouseItem(2030, WM_RBUTTONDOWN, 360, 60), KvMouseItem(2040, WM_LBUTTONUP, 360, 60)}},
      {"script ends", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_log.clear();
    SetCursorPos(50, 50);
    KvSetKeyState(VK_LBUTTON, true);
    // The right-button case presses the button without releasing it, so it has to be up again for
    // the case that follows.
    KvSetKeyState(VK_RBUTTON, false);
    auto script = ToB(KvPendingInput() ? 0 : GetTickCount() + 100);
    script.insert(script.end(), c.end.begin(), c.end.end());
    // Gives the ending new times that follow the three moves: item 3 comes 10 ms after item 2,
    // item 4 20 ms after it. The times written in the table above are replaced.
    for (std::size_t i = 3; i < script.size(); ++i) script[i].time = script[2].time + DWORD(10 * (i - 2));
    EXPECT_EQ(Play(script), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log.back(), "B:leave");
    // Together with the check before it: B is left exactly once, and nothing is logged after that.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "B:leave"), 1);
    EXPECT_EQ(GetCursor(), kStartCursor);
  }
}

TEST_F(OleDrag, TargetWindowDestroyedOnTheWay) {
  // Destroys the window from inside B's own DragOver, while the drag is still waiting for the
  // answer.
  tb.hook = [this](const char* call) {
    if (std::string(call) == "over") DestroyWindow(b);
  };
  auto script = ToB();
  script.push_back(KvMouseItem(2030, WM_MOUSEMOVE, 370, 70));
  script.push_back(KvMouseItem(2040, WM_LBUTTONUP, 370, 70));
  // The source decides on the drop by the button alone, so the result is DRAGDROP_S_DROP even
  // though no target is left to take it.
  EXPECT_EQ(Play(script), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(KvDropTargetCount(), 1u) << "B's registration went with its window";
  EXPECT_EQ(tb.refs, 1u);
  // B was left as its window went (while B still lived), and never asked
  // again; its last answer counts for nothing.
  const std::vector<std::string> tail(g_log.end() - 5, g_log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"source:go", "B:over(360,60,L)=2", "B:leave", "source:go",
                                            "source:drop"}));
}

// The source throws from the feedback that follows B's answer at (360,60), the target from inside
// its DragOver. Neither exception may leave DoDragDrop: it becomes E_UNEXPECTED, and B is still
// left, the capture released and the cursor restored.
TEST_F(OleDrag, ThrowingSourceOrTargetEndsTheDragAsUnexpected) {
  struct Case {
    const char* name;
    std::function<void()> arm;
  };
  const Case cases[] = {
      {"source", [this] { source->hook = [] { if (g_log.back() == "B:over(360,60,L)=2") throw std::runtime_error("source"); }; }},
      {"target", [this] { tb.hook = [](const char* call) { if (std::string(call) == "over") throw 7; }; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_log.clear();
    // Disarms the hook of the case before, so that only one side throws in each pass.
    source->hook = nullptr;
    tb.hook = nullptr;
    c.arm();
    SetCursorPos(50, 50);
    KvSetKeyState(VK_LBUTTON, true);
    auto script = ToB(GetTickCount() + 100);
    script.push_back(KvMouseItem(script.back().time + 10, WM_LBUTTONUP, 360, 60));
    EXPECT_EQ(Play(script), E_UNEXPECTED);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(g_log.back(), "B:leave");
    EXPECT_EQ(tb.refs, 2u) << "only the registration holds B";
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetCursor(), kStartCursor);
  }
  tb.hook = nullptr;
  source->hook = nullptr;
}

// A refused registration must not keep a reference. ta stands at 2 from SetUp, so the count of 1
// after the revoke also shows that the second RegisterDragDrop added none.
TEST_F(OleDrag, RegistrationFailures) {
  EXPECT_EQ(RegisterDragDrop(a, &ta), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RegisterDragDrop(child, nullptr), E_INVALIDARG);
  EXPECT_EQ(RevokeDragDrop(child), DRAGDROP_E_NOTREGISTERED);
  EXPECT_EQ(RevokeDragDrop(nullptr), DRAGDROP_E_INVALIDHWND);
  EXPECT_EQ(RevokeDragDrop(a), S_OK);
  EXPECT_EQ(ta.refs, 1u);
  // The handle is now stale, and registering on it fails as for a window that never was.
  DestroyWindow(child);
  EXPECT_EQ(RegisterDragDrop(child, &ta), DRAGDROP_E_INVALIDHWND);
  EXPECT_EQ(ta.refs, 1u);
  EXPECT_EQ(DoDragDrop(nullptr, source, DROPEFFECT_MOVE, &effect), E_INVALIDARG);
  // The 12345 from the fixture is overwritten even though the call is refused before any drag
  // begins.
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(DoDragDrop(data, nullptr, DROPEFFECT_MOVE, &effect), E_INVALIDARG);
  EXPECT_EQ(DoDragDrop(data, source, DROPEFFECT_MOVE, nullptr), E_INVALIDARG);
}

// Four effects, each with and without the scroll flag, have to give eight different cursors; each
// one is looked up among those seen before it is added.
TEST(OleDragCursor, DefaultCursorsAreDistinctTokens) {
  std::vector<HCURSOR> seen;
  for (DWORD e : {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK}) {
    for (DWORD scroll : {0u, DROPEFFECT_SCROLL}) {
      HCURSOR c = KvOleDragCursor(e | scroll);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), c), 0);
      seen.push_back(c);
    }
  }
}

}  // namespace
