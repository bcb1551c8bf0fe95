// The tool base and the tool protocol: the class tree and its records, how
// the editing window switches and flips tools, the restore-tool flag of a
// toolbar double-click, the view state guard, and what the base does with
// the window's mouse and cursor requests.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "kvcore/stoolbar.h"
#include "support/tools_fixture.h"
#include "sym/edit/symviewedit.h"
#include "sym/tools/symtool.h"
#include "sym/tools/symtoolhost.h"
#include "sym/tools/symtoollasso.h"
#include "sym/tools/symtoollink.h"
#include "sym/tools/symtoolpoly.h"
#include "sym/tools/symtoolpredef.h"
#include "sym/tools/symtoolshape.h"
#include "sym/tools/symtoolstd.h"
#include "sym/tools/symtoolutil.h"
#include "win/wininput.h"

namespace {

// Holds the addresses of destroyed TTool objects, for comparison alone and not for access. A later
// tool may be allocated at an address already noted, so SetUp empties the set before each test.
std::set<const void*> g_deleted;

// A tool that notes what the window asks of it.
class TTool : public SSymToolBase {
 public:
  ~TTool() override { g_deleted.insert(this); }
  // Keeps the parameters in the order they arrive, so a test can tell a repeated choice of the
  // same tool from a new activation.
  void SetToolData(unsigned long p) override { params.push_back(p); }
  void Activate(ISSymToolHost* v) override {
    ++activations;
    // The flag has to be read here, during activation: by the time SetTool returns it is back to
    // 0, as the double-click test checks. The value -1 means the tool was not activated yet.
    restoreSeen = IsRestoreTool();
    SSymToolBase::Activate(v);
  }
  std::vector<unsigned long> params;
  int activations = 0;
  int restoreSeen = -1;
};

// SetTool is given a class record, so each test tool needs its own record and dynamic creation.
// TTool declares no record, which is why SSymToolBase is named as the base even though the C++
// base is TTool.
#define T_TOOL(name)                \
  class name : public TTool {       \
    KV_DECLARE_CLASSINFO()          \
  };                                \
  KV_IMPLEMENT_DYNCREATE(name, SSymToolBase)
T_TOOL(TToolA);
T_TOOL(TToolB);
T_TOOL(TToolC);
#undef T_TOOL

// Gives null when the current tool is not one of the test tools, for example the window's own
// pointer.
TTool* Current(SSymViewEdit* v) { return dynamic_cast<TTool*>(v->GetCurrentTool()); }

class ToolSwitch : public ToolsFixture {
 protected:
  // The double-click mark and the restore flag are static and outlive a window, so both are reset
  // before the editing window opens. Otherwise a value left by an earlier test could change what
  // the first SetTool does.
  void SetUp() override {
    ToolsFixture::SetUp();
    g_deleted.clear();
    SToolBar::ClearButtonDblClick();
    SSymToolBase::SetRestoreTool(0);
    m_view = OpenEdit();
  }
  void TearDown() override {
    SToolBar::ClearButtonDblClick();
    ToolsFixture::TearDown();
  }
  SSymViewEdit* m_view = nullptr;
};

// The window keeps two tools, the current and the previous one. The sequence A, B, A, C, B shows
// when a tool is reused and when it is deleted.
TEST_F(ToolSwitch, BackToTheFormerToolReusesItAndAThirdDeletesTheFirst) {
  m_view->SetTool(&TToolA::__clsinf, 0);
  TTool* a = Current(m_view);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->IsActive());
  m_view->SetTool(&TToolB::__clsinf, 0);
  TTool* b = Current(m_view);
  EXPECT_EQ(m_view->GetPreviousTool(), a);
  EXPECT_FALSE(a->IsActive());
  // A is still held as the previous tool, so the two swap places: the same object becomes current
  // with a second activation, and nothing is deleted.
  m_view->SetTool(&TToolA::__clsinf, 0);
  EXPECT_EQ(Current(m_view), a);
  EXPECT_EQ(m_view->GetPreviousTool(), b);
  EXPECT_EQ(a->activations, 2);
  EXPECT_TRUE(g_deleted.empty());

  // A moves from current to previous and pushes out B, the former previous tool. From here on b is
  // just an address to compare.
  m_view->SetTool(&TToolC::__clsinf, 0);
  EXPECT_EQ(g_deleted, std::set<const void*>{b});
  EXPECT_EQ(m_view->GetPreviousTool(), a);
  // B was deleted, so this choice needs a new object. C becomes the previous tool and A is
  // deleted. The set already holds the old B, hence the count for A instead of a comparison of the
  // whole set.
  m_view->SetTool(&TToolB::__clsinf, 0);
  EXPECT_EQ(g_deleted.count(a), 1u);
}

TEST_F(ToolSwitch, ChoosingTheCurrentToolOnlyPassesTheParameter) {
  m_view->SetTool(&TToolA::__clsinf, 0);
  TTool* a = Current(m_view);
  m_view->SetTool(&TToolA::__clsinf, 7);
  EXPECT_EQ(Current(m_view), a);
  // The first choice passed 0 and the second 7, both to the same object. The single activation and
  // the unchanged previous tool show that the second call switched nothing.
  EXPECT_EQ(a->params, (std::vector<unsigned long>{0, 7}));
  EXPECT_EQ(a->activations, 1);
  EXPECT_EQ(m_view->GetPreviousTool(), m_view->GetDefaultTool());
}

TEST_F(ToolSwitch, NoRecordReturnsToThePointerAndARecordWithoutToolChangesNothing) {
  SSymToolBase* pointer = m_view->GetDefaultTool();
  m_view->SetTool(nullptr, 0);  // already the pointer: nothing
  EXPECT_EQ(m_view->GetCurrentTool(), pointer);
  EXPECT_EQ(m_view->GetPreviousTool(), nullptr);
  m_view->SetTool(&TToolA::__clsinf, 0);
  TTool* a = Current(m_view);
  m_view->SetTool(nullptr, 0);
  EXPECT_EQ(m_view->GetCurrentTool(), pointer);
  EXPECT_EQ(m_view->GetPreviousTool(), a);
  EXPECT_FALSE(a->IsActive());
  EXPECT_TRUE(pointer->IsActive());
  // Abstract classes and classes that are no tools make nothing.
  for (const SClassInfo* record : {&SSymToolBase::__clsinf, &SSymToolStd::__clsinf, &SObject::__clsinf}) {
    // The pointer and A must both keep their places, so a record that yields no tool has to be
    // turned down before the current and previous tools are exchanged.
    m_view->SetTool(record, 0);
    EXPECT_EQ(m_view->GetCurrentTool(), pointer);
    EXPECT_EQ(m_view->GetPreviousTool(), a);
  }
}

TEST_F(ToolSwitch, ADoubleClickBringsThePreviousToolBackWithTheRestoreFlag) {
  m_view->SetTool(&TToolA::__clsinf, 0);
  TTool* a = Current(m_view);
  m_view->SetTool(nullptr, 0);
  SToolBar::SetButtonDblClicked(1);
  // The same call with the pointer current does nothing without the double-click mark. With the
  // mark set, it exchanges the pointer and A.
  m_view->SetTool(nullptr, 0);
  EXPECT_EQ(Current(m_view), a);
  EXPECT_EQ(m_view->GetPreviousTool(), m_view->GetDefaultTool());
  EXPECT_EQ(a->restoreSeen, 1);
  // Both marks are used up by this one switch, so a following SetTool is an ordinary choice again.
  EXPECT_EQ(SSymToolBase::IsRestoreTool(), 0);
  EXPECT_EQ(SToolBar::IsButtonDblClicked(), 0);
  EXPECT_TRUE(a->IsActive());
}

TEST_F(ToolSwitch, FlipTogglesWithThePointerExceptAfterARightDoubleClick) {
  SSymToolBase* pointer = m_view->GetDefaultTool();
  m_view->OnToolFlip();  // no previous tool
  EXPECT_EQ(m_view->GetCurrentTool(), pointer);
  m_view->SetTool(&TToolA::__clsinf, 0);
  TTool* a = Current(m_view);
  m_view->OnToolFlip();
  EXPECT_EQ(m_view->GetCurrentTool(), pointer);
  EXPECT_EQ(m_view->GetPreviousTool(), a);
  m_view->OnToolFlip();
  EXPECT_EQ(Current(m_view), a);
  // Unlike SetTool, a flip back from the pointer does not make the pointer the previous tool: A is
  // now both current and previous. The next flip still finds the pointer, and no tool is deleted
  // on the way.
  EXPECT_EQ(m_view->GetPreviousTool(), a);
  m_view->OnToolFlip();
  EXPECT_EQ(m_view->GetCurrentTool(), pointer);
  EXPECT_TRUE(g_deleted.empty());

  const HWND hwnd = m_view->GetSafeHwnd();
  ::SendMessageW(hwnd, WM_RBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
  // Between the right double-click and the release of the button a flip is ignored. After the
  // release the same call brings A back.
  m_view->OnToolFlip();
  EXPECT_EQ(m_view->GetCurrentTool(), pointer);
  ::SendMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
  m_view->OnToolFlip();
  EXPECT_EQ(Current(m_view), a);
}

// The window is handed to its tools as their host; a window that leaves out
// one of the host's functions does not build.
static_assert(std::is_abstract_v<ISSymToolHost>);
static_assert(std::is_convertible_v<SSymViewEdit*, ISSymToolHost*>);

TEST_F(ToolSwitch, TheBaseToolServesTheWindowAndNotesTheRightPress) {
  m_view->SetTool(&TToolA::__clsinf, 0);
  TTool* a = Current(m_view);
  EXPECT_EQ(a->GetView(), m_view);
  EXPECT_NE(a->GetSession(), nullptr);
  EXPECT_EQ(a->GetSymbolType(), SSymToolBase::DefaultSymbolType);
  ::SendMessageW(m_view->GetSafeHwnd(), WM_RBUTTONDOWN, 0, MAKELPARAM(120, 80));
  // The press point is kept in the diagram's logical coordinates, so the client point (120, 80) is
  // converted before the comparison.
  EXPECT_EQ(a->GetPressPoint(), Logical(m_view, {120, 80}));
  // No cursor of its own: answered, and null hides the mouse cursor.
  HCURSOR cursor = LoadCursorW(nullptr, IDC_ARROW);
  EXPECT_EQ(a->SetCursor(SSymPoint(), SMouseFlags(0), &cursor), 1);
  EXPECT_EQ(cursor, nullptr);
  a->SetCursor(9999u, nullptr);  // no such resource
  EXPECT_EQ(a->GetCursor(), nullptr);
  a->Disactivate();
  // A second call in a row must do no harm, and the tool stays inactive without a session.
  a->Disactivate();
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(a->GetSession(), nullptr);
  // Activation without a host leaves the tool inactive instead of half set up.
  a->Activate(nullptr);
  EXPECT_FALSE(a->IsActive());
}

TEST_F(ToolSwitch, TheViewStateGuardSuspendsFlag0x10AndPutsItBack) {
  SSymViewEdit* other = OpenEdit();
  m_view->SetState(m_view->GetState() | SSymToolViewState::Flag);
  other->SetState(other->GetState() & ~SSymToolViewState::Flag);
  {
    SSymToolViewState guard;
    // The result tells whether the flag was clear before binding: 0 here, where it was set, and 1
    // for the other window, where it was not.
    EXPECT_EQ(guard.Bind(m_view), 0);
    EXPECT_EQ(m_view->GetState() & SSymToolViewState::Flag, 0);
    // Binding to another window first gives the former one its flag back, so one guard holds at
    // most one window suspended.
    EXPECT_EQ(guard.Bind(other), 1);
    EXPECT_NE(m_view->GetState() & SSymToolViewState::Flag, 0);
    EXPECT_EQ(guard.Bind(nullptr), 0);
    EXPECT_EQ(guard.GetView(), nullptr);
    // Bound once more so that the end of the scope has something to restore; the check after the
    // block therefore tests the destructor.
    EXPECT_EQ(guard.Bind(m_view), 0);
  }
  EXPECT_NE(m_view->GetState() & SSymToolViewState::Flag, 0);
  // Putting back means the earlier value, not setting the flag: this window had it clear and must
  // keep it clear.
  EXPECT_EQ(other->GetState() & SSymToolViewState::Flag, 0);
}

TEST_F(ToolSwitch, TheToolCommandsChooseAndCheckTheirTools) {
  auto command = [this](UINT id) { return m_view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); };
  // Asks for the command's state through the window's own update routing and returns the check
  // mark. Each query also expects the command to be enabled.
  auto checked = [this](UINT id) {
    SCmdUI ui;
    ui.m_nID = id;
    m_view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_TRUE(ui.m_bEnabled);
    return ui.m_nCheck;
  };
  EXPECT_EQ(checked(SSymViewEdit::CmdToolPointer), 1);
  for (UINT id = SSymViewEdit::CmdToolFirst; id <= SSymViewEdit::CmdToolLast; ++id) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(command(id));
    ASSERT_NE(m_view->GetCurrentTool(), nullptr);
    // Compares the exact class record, so a tool of a derived class would not pass for the one the
    // command stands for.
    EXPECT_EQ(m_view->GetCurrentTool()->GetClassInfo(), SSymViewEdit::GetToolRecord(id));
    EXPECT_EQ(checked(id), 1);
    // Looks at a neighbouring command to see that the check mark moved. The first command has no
    // tool command before it in the range, so it takes the one after; the others take the one
    // before.
    EXPECT_EQ(checked(id == SSymViewEdit::CmdToolFirst ? id + 1 : id - 1), 0);
    EXPECT_EQ(checked(SSymViewEdit::CmdToolPointer), 0);
  }
  // The lasso and grabber derive from the pointer but are not it.
  EXPECT_TRUE(command(SSymViewEdit::CmdToolFirst));
  EXPECT_EQ(checked(SSymViewEdit::CmdToolPointer), 0);
  EXPECT_TRUE(command(SSymViewEdit::CmdToolPointer));
  EXPECT_EQ(m_view->GetCurrentTool(), m_view->GetDefaultTool());
  EXPECT_EQ(checked(SSymViewEdit::CmdToolPointer), 1);
  EXPECT_EQ(SSymViewEdit::GetToolRecord(SSymViewEdit::CmdToolLast + 1), nullptr);
}

// ---- the class tree --------------------------------------------------------------------------------

struct ClassCase {
  const SClassInfo* record;
  const char* name;
  const SClassInfo* base;
  // States whether the record's CreateObject returns an object. For rows with false the loop stops
  // after that check, so their captures and symbolType values are not compared.
  bool creatable;
  // States whether the tool also implements ISSymViewCapture, found by a cast from the created
  // object.
  bool captures;
  int symbolType;
};

TEST(ToolClasses, RecordsNameTheTreeAndMakeTheConcreteTools) {
  const ClassCase cases[] = {
      {&SSymToolBase::__clsinf, "SSymToolBase", &SObject::__clsinf, false, false, 0},
      {&SSymToolPointer::__clsinf, "SSymToolPointer", &SSymToolBase::__clsinf, true, true, 79},
      {&SSymToolLasso::__clsinf, "SSymToolLasso", &SSymToolPointer::__clsinf, true, true, 79},
      {&SSymToolGrabber::__clsinf, "SSymToolGrabber", &SSymToolPointer::__clsinf, true, true, 79},
      {&SSymToolStd::__clsinf, "SSymToolStd", &SSymToolBase::__clsinf, false, false, 0},
      {&SSymToolProperties::__clsinf, "SSymToolProperties", &SSymToolStd::__clsinf, true, false, 79},
      {&SSymToolDelete::__clsinf, "SSymToolDelete", &SSymToolStd::__clsinf, true, false, 79},
      {&SSymToolZoomBase::__clsinf, "SSymToolZoomBase", &SSymToolStd::__clsinf, false, false, 0},
      {&SSymToolZoomIn::__clsinf, "SSymToolZoomIn", &SSymToolZoomBase::__clsinf, true, true, 79},
      {&SSymToolZoomOut::__clsinf, "SSymToolZoomOut", &SSymToolZoomBase::__clsinf, true, true, 79},
      {&SSymToolSymbol::__clsinf, "SSymToolSymbol", &SSymToolStd::__clsinf, false, false, 0},
      {&SSymToolRectangle::__clsinf, "SSymToolRectangle", &SSymToolSymbol::__clsinf, true, true, 3},
      {&SSymToolRoundRect::__clsinf, "SSymToolRoundRect", &SSymToolSymbol::__clsinf, true, true, 4},
      {&SSymToolEllipse::__clsinf, "SSymToolEllipse", &SSymToolSymbol::__clsinf, true, true, 5},
      {&SSymToolText::__clsinf, "SSymToolText", &SSymToolSymbol::__clsinf, true, true, 7},
      {&SSymToolLine::__clsinf, "SSymToolLine", &SSymToolSymbol::__clsinf, true, true, 1},
      {&SSymToolArc::__clsinf, "SSymToolArc", &SSymToolSymbol::__clsinf, true, true, 6},
      {&SSymToolPredefinedSym::__clsinf, "SSymToolPredefinedSym", &SSymToolSymbol::__clsinf, true, true, 79},
      {&SSymToolPoly::__clsinf, "SSymToolPoly", &SSymToolSymbol::__clsinf, false, false, 0},
      {&SSymToolPolyline::__clsinf, "SSymToolPolyline", &SSymToolPoly::__clsinf, true, true, 1},
      {&SSymToolPolygon::__clsinf, "SSymToolPolygon", &SSymToolPoly::__clsinf, true, true, 2},
      {&SSymToolLinkSym::__clsinf, "SSymToolLinkSym", &SSymToolPoly::__clsinf, true, true, 8},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(c.record->GetName()), c.name);
    // Records are compared by address, so a class that named its grandparent as base would fail
    // here even though the C++ inheritance was right.
    EXPECT_EQ(c.record->GetBase(), c.base);
    std::unique_ptr<SObject> made(c.record->CreateObject());
    ASSERT_EQ(made != nullptr, c.creatable);
    if (!made) continue;
    EXPECT_EQ(made->GetClassInfo(), c.record);
    auto* tool = dynamic_cast<SSymToolBase*>(made.get());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(dynamic_cast<ISSymViewCapture*>(tool) != nullptr, c.captures);
    EXPECT_EQ(tool->GetSymbolType(), c.symbolType);
    // Creation alone does not activate a tool; that takes a call of Activate with a host.
    EXPECT_FALSE(tool->IsActive());
  }
}

// The answers are asked of a pointer tool that has no window and was not activated, so they follow
// from the message alone. The press of the right button cancels, while its release lets the
// capture go on.
TEST(ToolClasses, ThePointerReleasesDropAndTheRightButtonCancels) {
  SSymToolPointer pointer;
  ISSymViewCapture& capture = pointer;
  EXPECT_EQ(capture.CaptureQueryContinue(WM_LBUTTONUP, SMouseFlags(0), SSymPoint()), ISSymViewCapture::Drop);
  EXPECT_EQ(capture.CaptureQueryContinue(WM_RBUTTONDOWN, SMouseFlags(0), SSymPoint()), ISSymViewCapture::Cancel);
  EXPECT_EQ(capture.CaptureQueryContinue(WM_MOUSEMOVE, SMouseFlags(0), SSymPoint()), ISSymViewCapture::Continue);
  EXPECT_EQ(capture.CaptureQueryContinue(WM_RBUTTONUP, SMouseFlags(0), SSymPoint()), ISSymViewCapture::Continue);
}

}  // namespace
