// The editing window's input: the mouse passed on to the current tool, the
// tooltip following the selected symbol under the pointer, in-place editing
// from the timer and the command, the tool commands and their slots, the
// synonym offset, and the tooltip and status-bar texts.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kvcore/sexceptiondlg.h"
#include "kvcore/sexceptionhook.h"
#include "kvcore/stoolbar.h"
#include "kvlib/suserregistry.h"
#include "support/shell_frame.h"
#include "support/tools_fixture.h"
#include "sym/edit/symviewedit.h"
#include "sym/shapes/symshapemap.h"
#include "sym/tools/symtool.h"
#include "sym/tools/symtoolpredef.h"
#include "sym/tools/symtoolshape.h"
#include "sym/tools/symtoolstd.h"
#include "win/winreg.h"
#include "win/wintooltip.h"

namespace {

// What the recording tool was handed, in order.
std::vector<std::string> g_calls;
// Run by the tool inside its left release and its right release.
std::function<void()> g_onLeftUp;
std::function<void()> g_onRightUp;

// Each override only appends a word to g_calls, so a test can compare the exact sequence of
// operations. The list is global because the tests hand the view nothing but the class info and
// never build a tool instance themselves.
class TRecTool : public SSymToolBase {
  KV_DECLARE_CLASSINFO()

 public:
  void SetToolData(unsigned long data) override { g_calls.push_back("data " + std::to_string(data)); }
  void MouseMove(const SSymPoint&, SMouseFlags) override { g_calls.push_back("move"); }
  void MouseLBtnDown(const SSymPoint&, SMouseFlags) override { g_calls.push_back("ldown"); }
  void MouseLBtnUp(const SSymPoint&, SMouseFlags) override {
    g_calls.push_back("lup");
    // The word is recorded before the hook runs, so a hook that throws still leaves "lup" in the
    // list.
    if (g_onLeftUp) g_onLeftUp();
  }
  void MouseLBtnDblClk(const SSymPoint&, SMouseFlags) override { g_calls.push_back("ldbl"); }
  void MouseRBtnDown(const SSymPoint&, SMouseFlags) override { g_calls.push_back("rdown"); }
  void MouseRBtnUp(const SSymPoint&, SMouseFlags) override {
    g_calls.push_back("rup");
    if (g_onRightUp) g_onRightUp();
  }
  void MouseRBtnDblClk(const SSymPoint&, SMouseFlags) override { g_calls.push_back("rdbl"); }
};
KV_IMPLEMENT_DYNCREATE(TRecTool, SSymToolBase);

// A symbol with a tooltip of its own and an in-place editor that counts.
class TTipSym : public TSym {
 public:
  using TSym::EditInPlace;
  using TSym::TSym;
  // Both results are success codes, so SUCCEEDED cannot tell them apart: 1 means that text was
  // supplied, 0 that there is none and `text` was left as it came.
  HRESULT GetTooltip(SString& text) override {
    if (!hasTip) return 0;
    text = tip;
    return 1;
  }
  // Opens no editor. It keeps the count and the last point, which is enough to tell whether
  // editing was started, how often and from where.
  HRESULT EditInPlace(SSymView*, const SSymPoint& p) override {
    ++edits;
    editPoint = p;
    return S_OK;
  }
  SString tip;
  int hasTip = 1;
  int edits = 0;
  SSymPoint editPoint;
};

// Gives each test a fresh diagram shown in a visible, activated editing window, with the
// process-wide state that the input code shares put back to its start values.
class ViewInput : public ToolsFixture {
 protected:
  // The hooks, the two double-click marks, the exception log and the remembered in-place setting
  // are not members of the fixture and would carry over from one test to the next, so they are
  // cleared before the window exists.
  void SetUp() override {
    ToolsFixture::SetUp();
    g_calls.clear();
    g_onLeftUp = nullptr;
    g_onRightUp = nullptr;
    g_bRBtnDblClk = 0;
    SToolBar::ClearButtonDblClick();
    SExceptionDialog::ClearLog();
    SSymViewEdit::ForgetEditInPlaceSetting();
    m_edit = NewDiagram<TPrefDiagram>();
    m_view = new SSymViewEdit();
    // The client area is 400 by 300 pixels. Tests rely on this size: x = 400 and y = 300 are the
    // first positions outside it.
    EXPECT_TRUE(m_view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300},
                                 SWnd::FromHandle(m_frame), 7));
    m_view->SetDiagram(m_edit->Diagram());
    m_view->OnActivate(1);
    m_hwnd = m_view->GetSafeHwnd();
  }
  // The hooks may capture the test object, so they are dropped before the base class takes its
  // part down.
  void TearDown() override {
    g_onLeftUp = nullptr;
    g_onRightUp = nullptr;
    g_bRBtnDblClk = 0;
    SToolBar::ClearButtonDblClick();
    SSymViewEdit::ForgetEditInPlaceSetting();
    ToolsFixture::TearDown();
  }
  // Switching tools may itself call SetToolData, which the tool records. Clearing afterwards
  // leaves the list empty for the messages the test sends.
  void UseRecTool() {
    m_view->SetTool(&TRecTool::__clsinf, 0);
    g_calls.clear();
  }
  // Takes client pixels, packed into lParam the way Windows delivers mouse messages. SendMessageW
  // returns only after the window has handled the message, so expectations can follow at once.
  LRESULT Send(UINT message, POINT client, WPARAM keys = 0) {
    return ::SendMessageW(m_hwnd, message, keys, MAKELPARAM(client.x, client.y));
  }
  // A symbol of 1000 units square about the diagram point under `client`.
  template <class T = TTipSym>
  T* SymbolAt(POINT client) {
    const SSymPoint c = Logical(m_view, client);
    // The larger y is passed first, as the top edge, because y grows upwards in diagram units. A
    // centre of (2000, 3000) gives the rectangle (1500, 3500, 2500, 2500).
    return AddTo<T>(m_edit, SSymRect(c.x - 500, c.y + 500, c.x + 500, c.y - 500));
  }
  // Makes `client` the pointer position of the last message.
  void PointerAt(POINT client) {
    const POINT s = Screen(m_view, client);
    ASSERT_TRUE(KvPlayInput({KvMouseItem(GetTickCount(), WM_MOUSEMOVE, s.x, s.y)}));
    MSG m{};
    // Taking the move off the queue is what makes it the last message. It is not dispatched, so
    // the window's own move handler does not run and neither the tool nor the tooltip symbol
    // changes.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
  }
  // The tooltip's request answered: the text the control would show, and
  // whether it came through the pointer.
  struct TipAnswer {
    int result = 0;
    bool byPointer = false;
    std::u16string text;
  };
  TipAnswer AskTip() {
    TOOLTIPTEXTW info{};
    info.hdr = NMHDR{nullptr, 0, TTN_NEEDTEXTW};
    // The inline buffer is filled with 'x' to tell an untouched buffer from an emptied one: a
    // handler that writes nothing is read back as 80 x's, one that answers with no text as an
    // empty string.
    for (WCHAR& c : info.szText) c = u'x';
    TipAnswer a;
    // The handler is called directly, so its return value can be checked along with the text.
    a.result = m_view->OnToolTipNeedText(0, &info.hdr, nullptr);
    a.byPointer = info.lpszText != nullptr;
    if (a.byPointer) {
      a.text = info.lpszText;
    } else {
      // A buffer the handler left alone holds no terminator, so the scan must also stop at its 80
      // characters.
      const WCHAR* end = info.szText;
      while (end < info.szText + 80 && *end) ++end;
      a.text.assign(static_cast<const WCHAR*>(info.szText), end);
    }
    return a;
  }

  TPrefDiagram* m_edit = nullptr;
  SSymViewEdit* m_view = nullptr;
  HWND m_hwnd = nullptr;
};

// ---- the mouse -------------------------------------------------------------------------------------

TEST(MouseFlags, KeyStateWordKeptWithAltAddedAndSnapshotOfTheKeys) {
  KvWindowsReset();
  // MK_LBUTTON is 1 and MK_SHIFT is 4, which makes 5.
  EXPECT_EQ(SMouseFlags(MK_LBUTTON | MK_SHIFT).GetFlags(), 5u);
  KvSetKeyState(VK_MENU, true);
  // The key word of a mouse message has no bit for Alt, so the constructor adds 32 from the key
  // state: 2 + 8 + 32.
  EXPECT_EQ(SMouseFlags(MK_RBUTTON | MK_CONTROL).GetFlags(), 2u | 8u | 32u);
  KvSetKeyState(VK_CONTROL, true);
  KvSetKeyState(VK_MBUTTON, true);
  // Without a key word the flags come from the keys held now: Control 8, the middle button 16, and
  // Alt 32, still down from the step above.
  EXPECT_EQ(SMouseFlags().GetFlags(), 8u | 16u | 32u);
  KvWindowsReset();
  EXPECT_EQ(SMouseFlags().GetFlags(), 0u);
}

TEST_F(ViewInput, EachMouseMessageReachesItsToolOperation) {
  UseRecTool();
  // The order of the rows matters. The left press must precede the left release, which would
  // otherwise reach no tool, and the right double click comes last because it leaves the flip
  // waiting for a release.
  const struct {
    UINT message;
    const char* call;
  } cases[] = {
      {WM_MOUSEMOVE, "move"},    {WM_LBUTTONDOWN, "ldown"}, {WM_LBUTTONUP, "lup"},   {WM_LBUTTONDBLCLK, "ldbl"},
      {WM_RBUTTONDOWN, "rdown"}, {WM_RBUTTONUP, "rup"},     {WM_RBUTTONDBLCLK, "rdbl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    g_calls.clear();
    Send(c.message, {50, 60});
    EXPECT_EQ(g_calls, std::vector<std::string>{c.call});
  }
  // The release cleared the state, and the left double click that followed did not leave it set
  // again.
  EXPECT_EQ(m_view->IsLButtonDown(), 0);
}

TEST_F(ViewInput, ALeftReleaseWithoutAPressInTheWindowReachesNoTool) {
  UseRecTool();
  Send(WM_LBUTTONUP, {50, 60});
  EXPECT_TRUE(g_calls.empty());
  Send(WM_LBUTTONDOWN, {50, 60});
  EXPECT_EQ(m_view->IsLButtonDown(), 1);
  Send(WM_LBUTTONUP, {50, 60});
  Send(WM_LBUTTONUP, {50, 60});  // the second release has no press
  EXPECT_EQ(g_calls, (std::vector<std::string>{"ldown", "lup"}));
  EXPECT_EQ(m_view->IsLButtonDown(), 0);
}

TEST_F(ViewInput, AToolThatThrowsOnReleaseIsReportedAndTheWindowGoesOn) {
  UseRecTool();
  // The text starts with a colon because the report puts its own words in front of it, giving
  // "View invoking active tool: the tool failed".
  g_onLeftUp = [] { throw std::runtime_error(": the tool failed"); };
  Send(WM_LBUTTONDOWN, {50, 60});
  Send(WM_LBUTTONUP, {50, 60});
  // The button state is cleared even though the tool threw. Otherwise a later stray release would
  // pass for the end of a press.
  EXPECT_EQ(m_view->IsLButtonDown(), 0);
  ASSERT_EQ(SExceptionDialog::Log().size(), 1u);
  const SExceptionDialogEntry& shown = SExceptionDialog::Log().back();
  EXPECT_EQ(shown.text.ToUtf8(), "View invoking active tool: the tool failed");
  EXPECT_EQ(shown.file.ToUtf8(), "sym/src/symedit");
  // Only the method's name is looked for, since the exact form of a function's full name differs
  // between compilers.
  EXPECT_NE(shown.function.ToUtf8().find("OnLButtonUp"), std::string::npos);

  // The window goes on: the next click reaches the tool.
  g_onLeftUp = nullptr;
  g_calls.clear();
  Send(WM_LBUTTONDOWN, {50, 60});
  Send(WM_LBUTTONUP, {50, 60});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"ldown", "lup"}));

  // An exception addressed to a handler further up is thrown on, unshown.
  static int target = 0;
  g_onLeftUp = [] { throw STargetedException(&target); };
  // From here the handlers are called directly instead of through SendMessageW, so that an
  // exception leaving the handler reaches EXPECT_THROW without having to cross the window
  // procedure.
  m_view->OnLButtonDown(0, POINT{50, 60});
  EXPECT_THROW(m_view->OnLButtonUp(0, POINT{50, 60}), STargetedException);
  EXPECT_EQ(m_view->IsLButtonDown(), 0);
  // Still the one entry from the first failure: the targeted exception added none.
  EXPECT_EQ(SExceptionDialog::Log().size(), 1u);
  // One without a target is shown like any other.
  g_onLeftUp = [] { throw STargetedException(nullptr); };
  m_view->OnLButtonDown(0, POINT{50, 60});
  EXPECT_NO_THROW(m_view->OnLButtonUp(0, POINT{50, 60}));
  EXPECT_EQ(SExceptionDialog::Log().size(), 2u);
}

TEST_F(ViewInput, TheFlipWaitsFromARightDoubleClickUntilItsRelease) {
  UseRecTool();
  SSymToolBase* rec = m_view->GetCurrentTool();
  // The tool asks for the flip inside the release that follows the double
  // click: nothing happens; the release then ends the wait.
  g_onRightUp = [this] { m_view->OnToolFlip(); };
  Send(WM_RBUTTONDBLCLK, {50, 60});
  EXPECT_EQ(g_bRBtnDblClk, 1);
  // The flip is also held back when it is requested from outside the tool, between the double
  // click and the release.
  m_view->OnToolFlip();
  EXPECT_EQ(m_view->GetCurrentTool(), rec);
  // The hook requests the flip while the mark is still 1, so the tool stays. The mark drops to 0
  // only after the tool has returned; cleared earlier, this same release would flip.
  Send(WM_RBUTTONUP, {50, 60});
  EXPECT_EQ(g_bRBtnDblClk, 0);
  EXPECT_EQ(m_view->GetCurrentTool(), rec);
  // A plain right release flips back to the pointer.
  Send(WM_RBUTTONUP, {50, 60});
  // The same hook ran, but with the mark at 0 the request took effect.
  EXPECT_EQ(m_view->GetCurrentTool(), m_view->GetDefaultTool());
}

TEST_F(ViewInput, MovesWithoutADiagramOrWithABusySessionReachNoTool) {
  UseRecTool();
  TTipSym* s = SymbolAt({100, 100});
  // The symbol is selected and lies under the pointer, so a move that was handled would set the
  // tooltip symbol. Without that, the null check below would prove nothing.
  m_view->SelectSymbol(s->Sym(), 1);
  m_session->SetBusy(TRUE);
  Send(WM_MOUSEMOVE, {100, 100});
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(m_view->GetToolTipSymbol(), nullptr);
  m_session->SetBusy(FALSE);
  // Read-only does not hold moves back as a busy session does: the tool still gets them.
  m_session->SetReadOnly(TRUE);
  Send(WM_MOUSEMOVE, {100, 100});
  EXPECT_EQ(g_calls, std::vector<std::string>{"move"});
  m_session->SetReadOnly(FALSE);

  m_view->SetDiagram(nullptr);
  g_calls.clear();
  Send(WM_MOUSEMOVE, {100, 100});
  EXPECT_TRUE(g_calls.empty());
  // The other messages still reach the tool, which has no diagram to act on.
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK})
    Send(m, {100, 100});
  // All six arrive, the left release included, because the left press comes before it in the list.
  EXPECT_EQ(g_calls.size(), 6u);
  // And the pointer tool takes them without a diagram too.
  m_view->SetTool(nullptr, 0);
  for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                 WM_RBUTTONDBLCLK, WM_SETCURSOR})
    Send(m, {100, 100});
  // What counts here is that the pointer tool got through the messages with no diagram and the
  // window still exists.
  EXPECT_NE(m_view->GetSafeHwnd(), nullptr);
}

TEST_F(ViewInput, TheTooltipFollowsTheSelectedSymbolUnderThePointer) {
  TTipSym* selected = SymbolAt({100, 100});
  TTipSym* other = SymbolAt({250, 100});
  m_view->SelectSymbol(selected->Sym(), 1);
  const HWND tip = m_view->GetToolTip()->GetSafeHwnd();

  Send(WM_MOUSEMOVE, {100, 100});
  EXPECT_EQ(m_view->GetToolTipSymbol(), selected->Sym());
  EXPECT_TRUE(KvGetToolTipInfo(tip).active);
  // Over an unselected symbol, or nothing, the tooltip goes off.
  for (POINT p : {POINT{250, 100}, POINT{380, 280}}) {
    Send(WM_MOUSEMOVE, p);
    EXPECT_EQ(m_view->GetToolTipSymbol(), nullptr);
    EXPECT_FALSE(KvGetToolTipInfo(tip).active);
  }
  // Two moves within the same symbol: the second must keep the tooltip on, not switch it off
  // because the symbol has not changed.
  Send(WM_MOUSEMOVE, {100, 100});
  Send(WM_MOUSEMOVE, {101, 101});
  EXPECT_EQ(m_view->GetToolTipSymbol(), selected->Sym());
  EXPECT_TRUE(KvGetToolTipInfo(tip).active);
  // A symbol that leaves the diagram leaves the tooltip.
  m_view->NotifyRemove(selected->Sym());
  EXPECT_EQ(m_view->GetToolTipSymbol(), nullptr);
  (void)other;
}

// ---- in-place editing ------------------------------------------------------------------------------

TEST_F(ViewInput, TheSettingNoTurnsInPlaceEditingOff) {
  TTipSym* s = SymbolAt({100, 100});
  m_view->SelectSymbol(s->Sym(), 1);
  const struct {
    const char* value;  // null: none written
    int edits;
  } cases[] = {{nullptr, 1}, {"NO", 0}, {"no", 0}, {"yes", 1}, {"", 1}};
  // Each row starts editing twice, once directly and once through the command, hence the expected
  // 2 * edits: 2 for "yes", 0 for "NO". The case of the value does not matter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(none)");
    // Empties the registry so that a value written for the previous row does not reach this one.
    KvRegReset();
    if (c.value) {
      SRegistry user(HKEY_CURRENT_USER, SUserRegistry::sApplicationGeneral, 1);
      user.WriteProfile(SString("EditInPlace"), SString(c.value));
    }
    // The view remembers the setting once it has read it. Without this call every row after the
    // first would be judged by the first row's answer.
    SSymViewEdit::ForgetEditInPlaceSetting();
    s->edits = 0;
    // The direct call passes (10, 20), so the (0, 0) found after the loop can only come from the
    // command that runs second.
    EXPECT_EQ(m_view->EnableEditInPlace(s->Sym(), SSymPoint(10, 20)), c.edits);
    // The command counts as handled even when the setting keeps it from editing.
    EXPECT_TRUE(m_view->OnCmdMsg(SSymViewEdit::CmdEditInPlace, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(s->edits, 2 * c.edits);
  }
  // The command edits at the origin; nothing without exactly one selected.
  EXPECT_EQ(s->editPoint, SSymPoint(0, 0));
  m_view->ClearSelection();
  s->edits = 0;
  m_view->OnEditInPlace();
  EXPECT_EQ(s->edits, 0);
  // A null symbol is answered with 0 and starts nothing.
  EXPECT_EQ(m_view->EnableEditInPlace(nullptr, SSymPoint()), 0);
}

TEST_F(ViewInput, TheEditTimerStartsEditingAtTheCurrentPointAndLateTimersAreHarmless) {
  TTipSym* s = SymbolAt({100, 100});
  m_view->SelectSymbol(s->Sym(), 1);
  // Set beforehand so that the check below shows the timer clearing it.
  m_view->SetLongClick(1);
  m_view->SetCurrentPoint(SSymPoint(30, 40));
  ::SetTimer(m_hwnd, SSymViewEdit::TimerEditInPlace, 10, nullptr);
  // The clock is moved by the test, with no real waiting: 20 ms is past the timer's 10 ms, so
  // WM_TIMER is ready for the loop below.
  KvAdvanceClock(20);
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_EQ(m_view->IsLongClick(), 0);
  EXPECT_EQ(s->edits, 1);
  EXPECT_EQ(s->editPoint, SSymPoint(30, 40));
  // The timer was stopped: no second start.
  KvAdvanceClock(50);
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_EQ(s->edits, 1);

  // A timer still running when the window goes.
  ::SetTimer(m_hwnd, SSymViewEdit::TimerEditInPlace, 10, nullptr);
  ::DestroyWindow(m_hwnd);
  // After DestroyWindow only the symbol is looked at. It belongs to the diagram, so its count can
  // still be read, while m_view is left alone.
  KvAdvanceClock(50);
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_EQ(s->edits, 1);
}

// ---- tools -----------------------------------------------------------------------------------------

TEST_F(ViewInput, ToolCommandsSwitchSlots) {
  auto command = [this](UINT id) { return m_view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); };
  constexpr UINT rectangle = 2707, ellipse = 2708;
  SSymToolBase* pointer = m_view->GetDefaultTool();
  ASSERT_TRUE(command(rectangle));
  SSymToolBase* rect = m_view->GetCurrentTool();
  ASSERT_TRUE(rect->IsKindOf(&SSymToolRectangle::__clsinf));
  // The same command again keeps the tool and the slots.
  ASSERT_TRUE(command(rectangle));
  EXPECT_EQ(m_view->GetCurrentTool(), rect);
  // The previous slot still holds the pointer. Had the repeated command moved the slots, the
  // rectangle tool would be in both and the way back to the pointer lost.
  EXPECT_EQ(m_view->GetPreviousTool(), pointer);
  // A, B, A: the first A comes back from the previous slot.
  ASSERT_TRUE(command(ellipse));
  SSymToolBase* ell = m_view->GetCurrentTool();
  EXPECT_EQ(m_view->GetPreviousTool(), rect);
  ASSERT_TRUE(command(rectangle));
  // The very same object as before, not a new tool of the same class.
  EXPECT_EQ(m_view->GetCurrentTool(), rect);
  EXPECT_EQ(m_view->GetPreviousTool(), ell);
  // A double click on the current tool's button brings the previous one back.
  SToolBar::SetButtonDblClicked(1);
  ASSERT_TRUE(command(rectangle));
  // With the double-click mark set, the command for the current tool exchanges the two slots:
  // rectangle and ellipse become ellipse and rectangle.
  EXPECT_EQ(m_view->GetCurrentTool(), ell);
  EXPECT_EQ(m_view->GetPreviousTool(), rect);
  // The command uses up the mark. Left set, it would turn the next ordinary tool command into a
  // switch back.
  EXPECT_EQ(SToolBar::IsButtonDblClicked(), 0);
  EXPECT_EQ(SSymToolBase::IsRestoreTool(), 0);
  // The pointer's command, and its double click on the pointer itself.
  ASSERT_TRUE(command(SSymViewEdit::CmdToolPointer));
  EXPECT_EQ(m_view->GetCurrentTool(), pointer);
  EXPECT_EQ(m_view->GetPreviousTool(), ell);
  SToolBar::SetButtonDblClicked(1);
  ASSERT_TRUE(command(SSymViewEdit::CmdToolPointer));
  EXPECT_EQ(m_view->GetCurrentTool(), ell);
  EXPECT_EQ(m_view->GetPreviousTool(), pointer);

  // The tool data reaches the tool: once on creation, alone the second time.
  m_view->SetTool(&TRecTool::__clsinf, 3);
  m_view->SetTool(&TRecTool::__clsinf, 4);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"data 3", "data 4"}));
}

TEST_F(ViewInput, PredefinedShapeCommandsGiveTheToolItsShapeAndCursor) {
  SSymPictureManager::GetSymbolTypeShapeMap();
  const UINT id = SSymViewEdit::CmdToolPredefFirst;
  const int type = SSymPictureManager::FindSymbolType(static_cast<int>(id));
  ASSERT_NE(type, 0);
  ASSERT_TRUE(m_view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr));
  SSymToolBase* tool = m_view->GetCurrentTool();
  // The class is compared exactly, where IsKindOf would also accept a derived tool.
  ASSERT_EQ(tool->GetClassInfo(), &SSymToolPredefinedSym::__clsinf);
  EXPECT_EQ(tool->GetSymbolType(), type);
  // Asks for the command's state the way a menu or toolbar does, and returns its check mark. The
  // command must be enabled in every case.
  auto checked = [this](UINT command) {
    SCmdUI ui;
    ui.m_nID = command;
    EXPECT_TRUE(m_view->OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    EXPECT_TRUE(ui.m_bEnabled);
    return ui.m_nCheck;
  };
  EXPECT_EQ(checked(id), 1);
  // Another shape's command is not checked, until it is chosen; the tool
  // stays the same object.
  UINT otherId = id + 1;
  // Neighbouring command ids may stand for the same symbol type, which would be checked together
  // with the first. The search moves on to an id with another type and must stay within the
  // predefined range.
  while (otherId <= SSymViewEdit::CmdToolPredefLast &&
         SSymPictureManager::FindSymbolType(static_cast<int>(otherId)) == type)
    ++otherId;
  ASSERT_LE(otherId, SSymViewEdit::CmdToolPredefLast);
  EXPECT_EQ(checked(otherId), 0);
  ASSERT_TRUE(m_view->OnCmdMsg(otherId, CN_COMMAND, nullptr, nullptr));
  // One tool object serves the predefined shapes, so the check mark has to follow its symbol type
  // and not its class.
  EXPECT_EQ(m_view->GetCurrentTool(), tool);
  EXPECT_EQ(checked(otherId), 1);
  EXPECT_EQ(checked(id), 0);
}

TEST_F(ViewInput, CommandsThatDoNotApplyToTreesNeedASelectionWithoutTrees) {
  TTipSym* plain = SymbolAt({100, 100});
  TTipSym* tree = SymbolAt({250, 100});
  // This type value is what makes the symbol a tree for the commands below; the symbol is
  // otherwise like the plain one.
  tree->m_symType = 15;
  auto enabled = [this](UINT id) {
    SCmdUI ui;
    ui.m_nID = id;
    m_view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui.m_bEnabled;
  };
  for (UINT id : {2314u, 2315u, 2327u, 2328u, 2329u, 2330u, 2344u, 2345u}) {
    SCOPED_TRACE(id);
    m_view->ClearSelection();
    // An empty selection contains no tree either, yet the command stays off: something has to be
    // selected.
    EXPECT_FALSE(enabled(id));
    m_view->SelectSymbol(plain->Sym(), 1);
    EXPECT_TRUE(enabled(id));
    m_view->SelectSymbol(tree->Sym(), 0);
    EXPECT_FALSE(enabled(id));
  }
}

TEST_F(ViewInput, TheSynonymOffsetIsSnappedToTheGrid) {
  SSymDispPref* prefs = m_view->GetDispPrefPtr();
  ASSERT_NE(prefs, nullptr);
  // The unsnapped offset is (1400, -1400). A grid of 100 leaves it, since 1400 is a multiple; a
  // grid of 1000 makes it (1000, -1000); with snapping off the grid of 1000 has no effect.
  const struct {
    int snap;
    LONG grid;
    SSymSize offset;
  } cases[] = {{1, 100, SSymSize(1400, -1400)}, {1, 1000, SSymSize(1000, -1000)}, {0, 1000, SSymSize(1400, -1400)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    prefs->m_bSnapGrid = c.snap;
    prefs->m_nGridSize = c.grid;
    EXPECT_EQ(m_view->GetSynonymDefDist(), c.offset);
  }
}

TEST_F(ViewInput, TheWindowsOwnMoveTrackerStartsSnappedAndGoesWithDeleteMoveTracker) {
  SSymDispPref* prefs = m_view->GetDispPrefPtr();
  prefs->m_bSnapGrid = 1;
  prefs->m_nGridSize = 100;
  EXPECT_EQ(m_view->GetDropPoint(), SSymPoint(0, 0));
  m_view->CreateMyMoveTracker(SSymPoint(1040, 960), SSymRect(0, 500, 500, 0));
  ASSERT_NE(m_view->GetMoveTracker(), nullptr);
  // Both coordinates go to the nearest grid line: 1040 goes down to 1000 and 960 up to 1000. Mere
  // cutting off would have given 900 for the second.
  EXPECT_EQ(m_view->GetDropPoint(), SSymPoint(1000, 1000));
  m_view->DeleteMoveTracker();
  EXPECT_EQ(m_view->GetMoveTracker(), nullptr);
  // Deleting again when there is no tracker must do nothing.
  m_view->DeleteMoveTracker();
  // A tracker a tool lends stays the tool's.
  SSymTrackerMover lent(&m_view->GetCanvas(), SSymPoint(5, 5), SSymRect(0, 10, 10, 0));
  m_view->SetMoveTracker(&lent);
  m_view->DeleteMoveTracker();
  EXPECT_EQ(m_view->GetMoveTracker(), &lent);
  // `lent` lives on this test's stack, so the view has to give it up before the function ends, or
  // it would keep a pointer to a dead object.
  m_view->SetMoveTracker(nullptr);
}

// ---- tooltip and status-bar text -------------------------------------------------------------------

TEST_F(ViewInput, TooltipTextsFitTheInlineBufferOrThePointerCutAfter500) {
  TTipSym* s = SymbolAt({100, 100});
  PointerAt({100, 100});
  // The inline buffer holds 80 characters with the terminator, so 79 still fit and 80 go through
  // the pointer. Up to 500 are shown whole; 501 become the first 500 and "...", 503 in all.
  const struct {
    int length;
    bool byPointer;
    int shown;      // characters of the text shown
    bool dots;      // "..." after them
  } cases[] = {
      {0, false, 0, false},    {79, false, 79, false},  {80, true, 80, false},
      {499, true, 499, false}, {500, true, 500, false}, {501, true, 500, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::u16string text;
    // The running alphabet makes a cut or shift at the wrong place visible, which a single
    // repeated letter would hide.
    for (int i = 0; i < c.length; ++i) text += static_cast<char16_t>(u'a' + i % 26);
    s->tip = SString(text.c_str());
    const TipAnswer a = AskTip();
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.byPointer, c.byPointer);
    EXPECT_EQ(a.text, text.substr(0, static_cast<std::size_t>(c.shown)) + (c.dots ? u"..." : u""));
  }
  // No tooltip, or nothing under the pointer: empty.
  s->hasTip = 0;
  EXPECT_EQ(AskTip().text, u"");
  PointerAt({300, 250});
  s->hasTip = 1;
  const TipAnswer none = AskTip();
  // The request still counts as answered, with empty text. That differs from a pointer outside the
  // client area, where the result is 0 and the buffer is not written.
  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.text, u"");
}

TEST_F(ViewInput, AGraphicalSynonymIsMarkedInTheTooltipOnly) {
  TTipSym* s = SymbolAt({100, 100});
  // Placed far from the first symbol so that it cannot be the one found under the pointer.
  TTipSym* original = AddTo<TTipSym>(m_edit, SSymRect(-90000, -80000, -89000, -81000));
  s->tip = SString(u"Order");
  ISRepClassCol* col = nullptr;
  ASSERT_EQ(s->Obj()->GetCollection(0x201000d, &col), S_OK);
  // Having the other symbol's object in this collection is what makes the first one a graphical
  // synonym.
  ASSERT_EQ(col->Insert(original->Obj(), -1), S_OK);
  // GetCollection handed out a reference that the caller has to release.
  col->Release();
  FakeFrame frame;
  SShellView shell(static_cast<ISShellHostFrame*>(&frame));
  m_view->SetShellView(&shell);

  PointerAt({100, 100});
  EXPECT_EQ(AskTip().text, u"Order (Graphical Synonym)");
  // With null the view takes the symbol under the pointer, so this depends on the PointerAt above;
  // the next call names the symbol itself. Both give the plain text.
  m_view->ShowStatusBarText(nullptr);
  m_view->ShowStatusBarText(s->Sym());
  ASSERT_EQ(frame.calls.size(), 2u);
  EXPECT_EQ(frame.calls[0].text, "Order");
  EXPECT_EQ(frame.calls[1].text, "Order");
  // An empty tooltip gets no mark.
  s->tip = SString();
  EXPECT_EQ(AskTip().text, u"");
  // The shell and the frame are locals, so the view must let go of them before they are destroyed.
  m_view->SetShellView(nullptr);
}

TEST_F(ViewInput, APointerOutsideTheClientAreaChangesNothing) {
  TTipSym* s = SymbolAt({100, 100});
  s->tip = SString(u"Order");
  FakeFrame frame;
  SShellView shell(static_cast<ISShellHostFrame*>(&frame));
  m_view->SetShellView(&shell);
  // One point left of the client area, and one each on its right and bottom limits, which already
  // lie outside: valid x runs from 0 to 399 and y from 0 to 299.
  for (POINT outside : {POINT{-5, 100}, POINT{400, 100}, POINT{100, 300}}) {
    SCOPED_TRACE(outside.x);
    PointerAt(outside);
    const TipAnswer a = AskTip();
    EXPECT_EQ(a.result, 0);
    EXPECT_FALSE(a.byPointer);
    EXPECT_EQ(a.text, std::u16string(80, u'x'));
    m_view->ShowStatusBarText(nullptr);
    // Naming the symbol does not help: the position of the pointer decides first.
    m_view->ShowStatusBarText(s->Sym());
    EXPECT_TRUE(frame.calls.empty());
  }
  // A request without a header is refused with 0.
  EXPECT_EQ(m_view->OnToolTipNeedText(0, nullptr, nullptr), 0);
  m_view->SetShellView(nullptr);
  // Without a shell view no status bar is touched.
  PointerAt({100, 100});
  // The pointer is over the symbol again, so only the lack of a shell view keeps the text from
  // being sent.
  m_view->ShowStatusBarText(nullptr);
  EXPECT_TRUE(frame.calls.empty());
}

TEST_F(ViewInput, TheTooltipControlAsksTheWindowForItsText) {
  TTipSym* s = SymbolAt({100, 100});
  s->tip = SString(u"Order");
  // The tooltip is active only over a selected symbol, so without this the control would never
  // ask.
  m_view->SelectSymbol(s->Sym(), 1);
  // Played input takes screen positions, so the client point is converted first.
  const POINT at = Screen(m_view, {100, 100});
  // Moves with rests past the tooltip's delay: the window relays them.
  ASSERT_TRUE(KvPlayInput({KvMouseItem(GetTickCount() + 10, WM_MOUSEMOVE, at.x, at.y),
                           KvMouseItem(GetTickCount() + 600, WM_MOUSEMOVE, at.x + 1, at.y),
                           KvMouseItem(GetTickCount() + 1200, WM_MOUSEMOVE, at.x + 2, at.y)}));
  MSG m{};
  // WM_CANCELMODE ends the loop here, as does WM_QUIT, for which GetMessageW returns 0.
  while (GetMessageW(&m, nullptr, 0, 0) && m.message != WM_CANCELMODE) {
    // The window sees each message before it is dispatched, as in an ordinary message loop. This
    // is its chance to pass the moves on to the tooltip control.
    if (!m_view->PreTranslateMessage(&m)) DispatchMessageW(&m);
  }
  const KvToolTipInfo info = KvGetToolTipInfo(m_view->GetToolTip()->GetSafeHwnd());
  // Only a lower limit, because the control may ask again after a later rest.
  EXPECT_GE(info.textRequests, 1);
  EXPECT_EQ(info.text, u"Order");
}

}  // namespace
