/*
 * Drives SSymView::CaptureMouse with scripted, timestamped input and checks which calls a
 * recording tool receives, in which order, and what the capture returns. A test opens a view, sets
 * the tool's answers and usually goes through Drag, which presses the button, queues the script
 * relative to that press and runs the capture until it ends. The recorded calls are then compared
 * by name, point, flags, message or time. The auto-scroll pace and the capture flag are static
 * members of the view class, so they outlive a single view; the pace is reset before tests, and
 * the flag is checked after captures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kvcore/sexceptiondlg.h"
#include "kvcore/sexceptionhook.h"
#include "kvlib/sliboleconst.h"
#include "support/view_fixture.h"

namespace {

using Names = std::vector<std::string>;

// One step of a scripted drag, `dt` milliseconds after the press: a mouse
// message at a client point of the view, or a key.
struct Input {
  DWORD dt;
  UINT message;
  POINT at;
  // Zero marks a mouse step. Drag picks the kind of item by this field, so for a key step `at` is
  // ignored.
  UINT key = 0;
};
Input Mouse(DWORD dt, UINT message, POINT at) { return Input{dt, message, at}; }
Input Key(DWORD dt, UINT message, UINT key) { return Input{dt, message, {0, 0}, key}; }

class ViewCaptureTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    // The pace is static and would otherwise carry over from the test that ran before.
    SSymView::m_nAutoScrollPace = 0;
    SExceptionDialog::SetQuiet(true);
    // The exception test expects exactly one entry, so entries of earlier tests must be gone.
    SExceptionDialog::ClearLog();
  }
  void TearDown() override {
    SExceptionDialog::SetQuiet(false);
    ViewFixture::TearDown();
  }
  // Presses at `from`, plays the rest and runs the tool's capture.
  DWORD Drag(SSymView* v, TCaptureTool& tool, POINT from, const std::vector<Input>& script, int waitForDrag = 0) {
    PressAt(v, from);
    // Read after the press, so no scripted step can be stamped earlier than the press itself.
    m_pressed = GetTickCount();
    std::vector<KvInputItem> items;
    for (const Input& i : script) {
      if (i.key) {
        items.push_back(KvKeyItem(m_pressed + i.dt, i.message, i.key));
      } else {
        // Scripts give client points of the view, but the played mouse items take screen
        // coordinates.
        const POINT s = Screen(v, i.at);
        items.push_back(KvMouseItem(m_pressed + i.dt, i.message, s.x, s.y));
      }
    }
    // An ASSERT cannot be used in a function that returns a value, so after a failure here the
    // capture still runs.
    EXPECT_TRUE(KvPlayInput(items));
    const DWORD result = v->CaptureMouse(&tool, waitForDrag);
    // A capture may end before its script does, as with the release that follows Esc; the rest
    // must not reach the next capture. An exception leaving CaptureMouse skips this line, and the
    // caller then has to clear the input.
    KvClearInput();
    return result;
  }
  // After every capture: nothing held, no timer left, the flag down.
  void ExpectAllGivenBack(SSymView* v, HWND holder = nullptr) {
    EXPECT_EQ(GetCapture(), holder);
    EXPECT_EQ(SSymView::m_bCaptureInProgress, 0);
    // KillTimer succeeds only for a timer that exists, so false shows that the capture had already
    // stopped it.
    EXPECT_FALSE(KillTimer(v->GetSafeHwnd(), SSymView::TimerScrollStart));
    EXPECT_FALSE(KillTimer(v->GetSafeHwnd(), SSymView::TimerScrollRepeat));
  }
  SSymPoint Logical(SSymView* v, POINT client) { return v->GetCanvas().DPtoVP(client); }
  // Tick count at the press. Tests subtract it from call times to get back to the script's
  // milliseconds; the unsigned difference stays right even if the tick count wraps.
  DWORD m_pressed = 0;
};

// Both points lie inside the inner rectangle of the view, so a drag between them does not
// auto-scroll.
constexpr POINT kFrom{200, 150};
constexpr POINT kTo{240, 170};

TEST_F(ViewCaptureTest, ADragEndsInADropAtTheReleasePoint) {
  SSymView* v = OpenView();
  TCaptureTool tool;
  const DWORD result = Drag(v, tool, kFrom, {Mouse(10, WM_MOUSEMOVE, kTo), Mouse(20, WM_LBUTTONUP, kTo)});
  EXPECT_EQ(result, 1u);
  // Each mouse message gives one over and one query, here for the move and for the release. The
  // indexes below follow from this: 2 is the move's query, 4 the release's and 5 the drop.
  EXPECT_EQ(tool.Names(), (Names{"start", "over", "query", "over", "query", "drop"}));
  EXPECT_EQ(tool.calls[0].point, Logical(v, kFrom));
  EXPECT_EQ(tool.calls[2].message, WM_MOUSEMOVE);
  EXPECT_EQ(tool.calls[2].flags, SMouseFlags::Left);
  EXPECT_EQ(tool.calls[4].message, WM_LBUTTONUP);
  EXPECT_EQ(tool.calls[5].point, Logical(v, kTo));
  // The button is already up at the drop, so Left is no longer set.
  EXPECT_EQ(tool.calls[5].flags, 0u);
  ExpectAllGivenBack(v);
  v->DestroyWindow();
}

TEST_F(ViewCaptureTest, EveryOtherEndIsACancel) {
  // Being constexpr, it can be returned from the lambdas below without a capture.
  constexpr DWORD seven = 7;
  struct Case {
    const char* name;
    std::vector<Input> script;
    // Changes the tool's answers before the drag; null keeps the defaults.
    std::function<void(TCaptureTool&, SSymView*)> setup;
    DWORD result;
    Names names;
  };
  // Esc ends the drag without another over or query, while the right button's point is still put
  // to the tool first. A point refused by over with 0 is not queried. A query answer of 7 becomes
  // the result, yet the tool is told cancel, not drop. Even a tool that refuses to start gets its
  // cancel.
  const Case cases[] = {
      {"Esc", {Mouse(10, WM_MOUSEMOVE, kTo), Key(20, WM_KEYDOWN, VK_ESCAPE), Mouse(30, WM_LBUTTONUP, kTo)},
       nullptr, ISSymViewCapture::Cancel, {"start", "over", "query", "cancel"}},
      {"right button", {Mouse(10, WM_MOUSEMOVE, kTo), Mouse(20, WM_RBUTTONDOWN, kTo)},
       nullptr, ISSymViewCapture::Cancel, {"start", "over", "query", "over", "query", "cancel"}},
      {"input runs out: cancel mode", {Mouse(10, WM_MOUSEMOVE, kTo)},
       nullptr, ISSymViewCapture::Cancel, {"start", "over", "query", "cancel"}},
      {"cancel mode sent while the loop runs", {Mouse(10, WM_MOUSEMOVE, kTo), Mouse(20, WM_LBUTTONUP, kTo)},
       [](TCaptureTool& t, SSymView* v) {
         t.over = [v](const SSymPoint&) {
           v->SendMessage(WM_CANCELMODE);
           return 1;
         };
       },
       ISSymViewCapture::Cancel, {"start", "over", "query", "cancel"}},
      {"the tool refuses a point", {Mouse(10, WM_MOUSEMOVE, kTo), Mouse(20, WM_LBUTTONUP, kTo)},
       [](TCaptureTool& t, SSymView*) { t.over = [](const SSymPoint&) { return 0; }; },
       ISSymViewCapture::Cancel, {"start", "over", "cancel"}},
      {"the tool answers another value", {Mouse(10, WM_MOUSEMOVE, kTo)},
       [](TCaptureTool& t, SSymView*) { t.query = [](UINT) { return seven; }; },
       seven, {"start", "over", "query", "cancel"}},
      {"the tool refuses to start", {Mouse(10, WM_MOUSEMOVE, kTo), Mouse(20, WM_LBUTTONUP, kTo)},
       [](TCaptureTool& t, SSymView*) { t.start = 0; },
       ISSymViewCapture::Cancel, {"start", "cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SSymView* v = OpenView();
    TCaptureTool tool;
    // Calling an empty std::function would throw, so cases without a setup are skipped.
    if (c.setup) c.setup(tool, v);
    EXPECT_EQ(Drag(v, tool, kFrom, c.script), c.result);
    EXPECT_EQ(tool.Names(), c.names);
    ExpectAllGivenBack(v);
    v->DestroyWindow();
  }
}

TEST_F(ViewCaptureTest, CancelModeWhileTheToolAsksTheUserReachesTheWindowItself) {
  SSymView* v = OpenView();
  TCaptureTool tool;
  // Neither this value nor the handle below is one the checks accept, so they fail if the query
  // never runs.
  int flagDuringQuery = -1;
  HWND heldAfter = reinterpret_cast<HWND>(1);
  tool.query = [&](UINT) -> DWORD {
    // A dialog of the tool: the window handles cancel mode as it always
    // does, giving up the mouse, and the drag ends with the capture lost.
    flagDuringQuery = SSymView::m_bCaptureInProgress;
    v->SendMessage(WM_CANCELMODE);
    heldAfter = GetCapture();
    // 0 lets a drag go on, so the cancel expected below comes from the lost capture and not from
    // the tool's answer.
    return 0;
  };
  EXPECT_EQ(Drag(v, tool, kFrom, {Mouse(10, WM_MOUSEMOVE, kTo), Mouse(20, WM_LBUTTONUP, kTo)}),
            ISSymViewCapture::Cancel);
  EXPECT_EQ(flagDuringQuery, 0);
  EXPECT_EQ(heldAfter, nullptr);
  EXPECT_EQ(tool.Names(), (Names{"start", "over", "query", "cancel"}));
  ExpectAllGivenBack(v);
  v->DestroyWindow();
}

TEST_F(ViewCaptureTest, TheMouseHeldOrTakenByAnotherWindowCancels) {
  SSymView* v = OpenView();
  // Held before the drag: refused at once, the holder keeps it.
  SetCapture(m_frame);
  TCaptureTool refused;
  // Called without a press or any input: the refusal must come before the loop waits for a
  // message, and the tool sees a cancel with no start.
  EXPECT_EQ(v->CaptureMouse(&refused, 0), ISSymViewCapture::Cancel);
  EXPECT_EQ(refused.Names(), (Names{"cancel"}));
  ExpectAllGivenBack(v, m_frame);
  // Without this the next drag would be refused at once as well.
  ReleaseCapture();

  // Taken during the drag: the loop ends and leaves the mouse where it went.
  TCaptureTool tool;
  tool.query = [&](UINT) -> DWORD {
    SetCapture(m_frame);
    return 0;
  };
  EXPECT_EQ(Drag(v, tool, kFrom, {Mouse(10, WM_MOUSEMOVE, kTo), Mouse(20, WM_LBUTTONUP, kTo)}),
            ISSymViewCapture::Cancel);
  EXPECT_EQ(tool.Names(), (Names{"start", "over", "query", "cancel"}));
  ExpectAllGivenBack(v, m_frame);
  v->DestroyWindow();
}

TEST_F(ViewCaptureTest, AToolClosingTheWindowEndsTheDragSafely) {
  SSymView* v = OpenView();
  // Kept because the view may be gone after the drag. For the same reason the checks at the end
  // use only the handle and statics, not ExpectAllGivenBack, which needs the view.
  const HWND hwnd = v->GetSafeHwnd();
  TCaptureTool tool;
  tool.query = [hwnd](UINT) -> DWORD {
    DestroyWindow(hwnd);  // the view's own reference goes with its window
    return 0;
  };
  EXPECT_EQ(Drag(v, tool, kFrom, {Mouse(10, WM_MOUSEMOVE, kTo), Mouse(20, WM_LBUTTONUP, kTo)}),
            ISSymViewCapture::Cancel);
  EXPECT_EQ(tool.Names(), (Names{"start", "over", "query", "cancel"}));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SSymView::m_bCaptureInProgress, 0);
}

// With waitForDrag set, the tool is not started by the press. A release or Esc first gives a lone
// cancel. The move that starts the drag is not passed on as a point of its own, so only the
// release brings over and query.
TEST_F(ViewCaptureTest, WaitingForTheDragEndsOnAClickAndStartsOnAMoveOrTheDelay) {
  struct Case {
    const char* name;
    std::vector<Input> script;
    DWORD result;
    Names names;
  } const cases[] = {
      {"release before moving", {Mouse(10, WM_LBUTTONUP, kFrom), Mouse(20, WM_MOUSEMOVE, kTo)},
       ISSymViewCapture::Cancel, {"cancel"}},
      {"Esc before moving", {Key(10, WM_KEYDOWN, VK_ESCAPE), Mouse(20, WM_MOUSEMOVE, kTo)},
       ISSymViewCapture::Cancel, {"cancel"}},
      {"a move starts it", {Mouse(10, WM_MOUSEMOVE, kTo), Mouse(20, WM_LBUTTONUP, kTo)},
       1, {"start", "over", "query", "drop"}},
      {"the delay starts it", {Mouse(500, WM_LBUTTONUP, kFrom)}, 1, {"start", "over", "query", "drop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SSymView* v = OpenView();
    TCaptureTool tool;
    EXPECT_EQ(Drag(v, tool, kFrom, c.script, 1), c.result);
    EXPECT_EQ(tool.Names(), c.names);
    // Picks out the delay case, the only one with result 1 and a single input. Its release comes
    // at 500 ms, so the delay must be shorter than that.
    if (c.result == 1 && c.script.size() == 1) {
      EXPECT_GT(tool.calls[0].time - m_pressed, g_oleConst.m_nDragDelay) << "started once the delay passed";
    }
    ExpectAllGivenBack(v);
    v->DestroyWindow();
  }
}

TEST_F(ViewCaptureTest, AModifierKeyAsksTheToolAgainAtTheSamePoint) {
  SSymView* v = OpenView();
  TCaptureTool tool;
  Drag(v, tool, kFrom,
       {Mouse(10, WM_MOUSEMOVE, kTo), Key(20, WM_KEYDOWN, VK_SHIFT), Key(30, WM_KEYUP, VK_SHIFT),
        Key(40, WM_KEYDOWN, 'A'), Mouse(50, WM_LBUTTONUP, kTo)});
  std::vector<TCaptureCall> queries;
  for (const TCaptureCall& c : tool.calls)
    if (c.what == "query") queries.push_back(c);
  // The four are the move, Shift down, Shift up and the release; 'A' adds none. The assertion also
  // guards the indexing below.
  ASSERT_EQ(queries.size(), 4u) << "a key other than a modifier is no point";
  EXPECT_EQ(queries[1].message, WM_KEYDOWN);
  // Key steps carry no position, so the point is that of the last mouse move.
  EXPECT_EQ(queries[1].point, Logical(v, kTo));
  EXPECT_EQ(queries[1].flags, SMouseFlags::Left | SMouseFlags::Shift);
  EXPECT_EQ(queries[2].message, WM_KEYUP);
  EXPECT_EQ(queries[2].flags, SMouseFlags::Left);
  EXPECT_EQ(tool.Count("drop"), 1);
  v->DestroyWindow();
}

TEST_F(ViewCaptureTest, AnExceptionOfTheToolIsShownAndTheDragGoesOn) {
  SSymView* v = OpenView();
  TCaptureTool tool;
  // Throws for the move only; the answer 1 to the release then lets the same drag end in a drop.
  tool.query = [](UINT m) -> DWORD {
    if (m == WM_MOUSEMOVE) throw SException(SString(u" the tool broke"), SString());
    return m == WM_LBUTTONUP ? 1 : 0;
  };
  EXPECT_EQ(Drag(v, tool, kFrom, {Mouse(10, WM_MOUSEMOVE, kTo), Mouse(20, WM_LBUTTONUP, kTo)}), 1u);
  ASSERT_EQ(SExceptionDialog::Log().size(), 1u);
  // Compares just the first 27 characters, the length of the expected text, whatever follows it.
  EXPECT_EQ(SExceptionDialog::Log()[0].text.Left(27), SString(u"Tool mouse capture continue"));

  // One addressed further out passes on, with everything given back.
  int target = 0;
  TCaptureTool passing;
  passing.query = [&](UINT) -> DWORD { throw STargetedException(&target); };
  EXPECT_THROW(Drag(v, passing, kFrom, {Mouse(10, WM_MOUSEMOVE, kTo)}), STargetedException);
  EXPECT_EQ(passing.Names(), (Names{"start", "over", "query", "cancel"}));
  ExpectAllGivenBack(v);
  // The exception left Drag before its own clearing of the input.
  KvClearInput();
  v->DestroyWindow();
}

// ---- auto-scroll --------------------------------------------------------------------------------

// The inner rectangle of a 400 x 300 view: (11, 11) to (389, 289).
TEST_F(ViewCaptureTest, AutoScrollIsPacedByTheDistanceBeyondTheEdge) {
  struct Case {
    const char* name;
    POINT at;
    int skipped;  // ticks skipped between two scrolls
    int dx, dy;   // the direction the view moves
  } const cases[] = {
      {"right at the right edge", {389, 150}, 20, 1, 0},
      {"1 pixel beyond it", {390, 150}, 19, 1, 0},
      {"65 pixels beyond it", {454, 150}, 0, 1, 0},
      {"100 pixels left of the left edge", {-89, 150}, 0, -1, 0},
      {"20 pixels below the lower edge", {200, 309}, 12, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SSymView* v = OpenView();
    // SetUp runs once per test, not once per case of the table.
    SSymView::m_nAutoScrollPace = 0;
    const SSymPoint before = v->GetCanvas().GetViewCenter();
    TCaptureTool tool;
    EXPECT_EQ(Drag(v, tool, kFrom, {Mouse(10, WM_MOUSEMOVE, c.at), Mouse(2010, WM_LBUTTONUP, c.at)}), 1u);
    const int ticks = tool.Count("query", WM_TIMER);
    const int scrolls = tool.Count("pre");
    // The slowest case scrolls on every 21st tick, so more than 30 ticks guarantee at least one
    // scroll.
    ASSERT_GT(ticks, 30);
    // One scroll takes skipped + 1 ticks and the division drops an unfinished round: with 12
    // skipped, 40 ticks give 40 / 13 = 3 scrolls.
    EXPECT_EQ(scrolls, ticks / (c.skipped + 1));
    EXPECT_EQ(tool.Count("post"), scrolls);
    // The first tick comes after the inset's milliseconds, the next after the repeat period.
    std::vector<DWORD> at;
    for (const TCaptureCall& k : tool.calls)
      if (k.what == "query" && k.message == WM_TIMER) at.push_back(k.time - m_pressed);
    EXPECT_EQ(at[0], 10 + g_oleConst.m_nDragScrollInset);
    EXPECT_EQ(at[1] - at[0], g_oleConst.m_nDragScrollInterval);
    const SSymPoint after = v->GetCanvas().GetViewCenter();
    // Gives the sign of the movement as -1, 0 or 1, so the test fixes the direction and the still
    // axis but not the distance.
    EXPECT_EQ((after.x > before.x) - (after.x < before.x), c.dx);
    EXPECT_EQ((after.y > before.y) - (after.y < before.y), c.dy);
    ExpectAllGivenBack(v);
    v->DestroyWindow();
  }
}

// Each capture paces its auto-scroll from its start: the ticks an earlier
// capture skipped (of this window or another, of this session or an earlier
// one) do not move the scrolls of the next.
TEST_F(ViewCaptureTest, EachCapturePacesItsAutoScrollFromItsStart) {
  // The ticks of a capture to the right edge, with the scrolls among them:
  // '.' a tick, '+' a tick that scrolled.
  auto ticks = [&](SSymView* v) {
    TCaptureTool tool;
    Drag(v, tool, kFrom, {Mouse(10, WM_MOUSEMOVE, POINT{390, 150}), Mouse(1260, WM_LBUTTONUP, POINT{390, 150})});
    std::string out;
    for (const TCaptureCall& c : tool.calls) {
      if (c.what == "query" && c.message == WM_TIMER) out += '.';
      // The scroll follows the query of its tick, so it turns the dot just written into '+'. A
      // scroll before any tick would find the string empty, which back() does not allow.
      if (c.what == "pre") out.back() = '+';
    }
    return out;
  };
  SSymView* v = OpenView();
  const std::string first = ticks(v);
  ASSERT_NE(first.find('+'), std::string::npos);
  // Ticks must be left over for the comparison to mean anything. With a scroll every 20 ticks, 25
  // ticks leave 5; if these were kept, the next capture's scrolls would shift. Ending right on a
  // scroll would leave none and hide that.
  ASSERT_NE(first.back(), '+') << "the capture ends between two scrolls: " << first;
  EXPECT_EQ(ticks(v), first);
  v->DestroyWindow();
}

TEST_F(ViewCaptureTest, InsideTheInnerRectangleNothingScrollsAndTheTimersStop) {
  SSymView* v = OpenView();
  TCaptureTool tool;
  const SSymPoint before = v->GetCanvas().GetViewCenter();
  // (12, 288) is just inside the corner of the inner rectangle, x = 395 is 6 pixels beyond its
  // right edge at 389, and 388 is inside again. The late release leaves 1700 ms in which a timer
  // still running would show up.
  Drag(v, tool, kFrom,
       {Mouse(10, WM_MOUSEMOVE, POINT{12, 288}), Mouse(1000, WM_MOUSEMOVE, POINT{395, 150}),
        Mouse(1300, WM_MOUSEMOVE, POINT{388, 150}), Mouse(3000, WM_LBUTTONUP, POINT{388, 150})});
  for (const TCaptureCall& c : tool.calls)
    if (c.message == WM_TIMER) {
      EXPECT_GT(c.time - m_pressed, 1000u) << "no tick before the cursor left the inner rectangle";
      EXPECT_LE(c.time - m_pressed, 1300u) << "no tick after it came back";
    }
  // Without any tick the loop above would pass having checked nothing.
  EXPECT_GT(tool.Count("query", WM_TIMER), 0);
  // Only y is compared, since the stay beyond the right edge may have scrolled x.
  EXPECT_EQ(v->GetCanvas().GetViewCenter().y, before.y);
  EXPECT_EQ(tool.Count("drop"), 1);
  ExpectAllGivenBack(v);
  v->DestroyWindow();
}

}  // namespace
