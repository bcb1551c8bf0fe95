// The predefined-symbol tool: a click or a small drag makes the shape at its
// registered default size (4800 by 3600 without one), a drag its rectangle,
// held to the proportions of a shape that keeps them; the symbol carries
// the tool's type and the shape's flags; only a plain click makes a symbol
// when no drag began, and the session's refusal and the creation guard
// apply as to the other creation tools.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/toolcreate_fixture.h"
#include "sym/shapes/symshapemap.h"
#include "sym/symbol/symintfformat.h"
#include "sym/tools/symtoolpredef.h"

namespace {

constexpr int kOval = 20;   // 6000 x 4000
constexpr int kActor = 35;  // 1920 x 4800, keeps its proportions
constexpr int kNoShape = 9999;

bool KeepsAspect(ISSymbol* symbol) {
  SComWrap<ISSymCustomShape> keep(symbol);
  return !keep.IsNull() && keep->GetKeepAspect();
}

class ToolPredef : public CreateToolFixture {
 protected:
  void SetUp() override {
    CreateToolFixture::SetUp();
    SSymPictureManager::GetSymbolTypeShapeMap();
    m_tool.Activate(m_view);
  }
  void TearDown() override {
    m_tool.Disactivate();
    CreateToolFixture::TearDown();
  }
  // Clicks at the client point through the window's capture.
  void Click(POINT at) { PressPlaying(m_tool, at, {KvMouseItem(10, WM_LBUTTONUP, at.x, at.y)}); }
  static void ExpectCentredSize(ISSymbol* s, const SSymPoint& centre, LONG cx, LONG cy) {
    ASSERT_NE(s, nullptr);
    const SSymRect r = s->GetClipRect(0, 0);
    EXPECT_LE(std::abs(r.Width() - cx), 1);
    EXPECT_LE(std::abs(r.Height() - cy), 1);
    EXPECT_LE(std::abs(r.GetCenter().x - centre.x), 1);
    EXPECT_LE(std::abs(r.GetCenter().y - centre.y), 1);
  }
  TCreator<SSymToolPredefinedSym> m_tool;
};

TEST_F(ToolPredef, AClickMakesTheShapeAtItsDefaultSizeCentredOnThePoint) {
  const POINT at{200, 150};
  const SSymPoint p = Logical(m_view, at);
  SSymShape* oval = SSymPictureManager::FindSymbolShape(kOval);
  ASSERT_NE(oval, nullptr);
  struct Case {
    const char* name;
    int type;
    int zeroWidth;
    LONG cx, cy;
  } const cases[] = {
      {"registered size", kOval, 0, 6000, 4000},
      {"a zero side", kOval, 1, 4800, 3600},
      {"no shape", kNoShape, 0, 4800, 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_tool.SetSymbolType(c.type);
    const int width = oval->GetDefaultWidth();
    if (c.zeroWidth) oval->SetDefaultWidth(0);
    const int steps = Steps();
    Click(at);
    oval->SetDefaultWidth(width);
    EXPECT_EQ(Steps(), steps + 1);
    ISSymbol* made = Last();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetSymbolType(), c.type);
    ExpectCentredSize(made, p, c.cx, c.cy);
  }
}

TEST_F(ToolPredef, ASmallDragMakesTheDefaultSizeOnTheReleasePoint) {
  m_tool.SetSymbolType(kOval);
  const SSymPoint press(10000, 10000);
  struct Case {
    const char* name;
    SSymPoint drop;
    bool dragged;
  } const cases[] = {
      {"2 across, 100 down", SSymPoint(10002, 9900), false},
      {"100 across, 2 down", SSymPoint(10100, 9998), false},
      {"3 both", SSymPoint(10003, 9997), true},
      {"a real drag", SSymPoint(30000, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Run(m_tool, press, {c.drop}, c.drop));
    ISSymbol* made = Last();
    ASSERT_NE(made, nullptr);
    if (c.dragged)
      EXPECT_EQ(SSymBase::FromInterface(made)->m_rect, SSymRect(press.x, c.drop.y, c.drop.x, press.y));
    else
      ExpectCentredSize(made, c.drop, 6000, 4000);
    EXPECT_EQ(m_tool.GetTracker(), nullptr);
  }
}

TEST_F(ToolPredef, AProportionalShapeKeepsItsProportionsAndItsFlags) {
  m_tool.SetSymbolType(kActor);
  ASSERT_TRUE(Run(m_tool, SSymPoint(0, 0), {SSymPoint(20000, -3000)}, SSymPoint(20000, -3000)));
  ISSymbol* actor = Last();
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->GetSymbolType(), kActor);
  const SSymRect r = actor->GetClipRect(0, 0);
  EXPECT_NEAR(static_cast<double>(r.Width()) / r.Height(), 1920.0 / 4800.0, 0.01);
  EXPECT_TRUE(KeepsAspect(actor));

  m_tool.SetSymbolType(kOval);
  ASSERT_TRUE(Run(m_tool, SSymPoint(0, 0), {SSymPoint(20000, -3000)}, SSymPoint(20000, -3000)));
  EXPECT_EQ(SSymBase::FromInterface(Last())->m_rect, SSymRect(0, -3000, 20000, 0));
  EXPECT_FALSE(KeepsAspect(Last()));
}

TEST_F(ToolPredef, OnlyAPlainClickMakesASymbolWhenNoDragBegan) {
  m_tool.SetSymbolType(kOval);
  const POINT at{200, 150};
  struct Case {
    const char* name;
    std::vector<KvInputItem> script;
  } const cases[] = {
      {"Esc", {KvKeyItem(10, WM_KEYDOWN, VK_ESCAPE)}},
      {"right button", {KvMouseItem(10, WM_RBUTTONDOWN, at.x, at.y)}},
      {"capture lost", {}},
      {"a drag cancelled", {KvMouseItem(10, WM_MOUSEMOVE, 260, 200), KvKeyItem(20, WM_KEYDOWN, VK_ESCAPE)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressPlaying(m_tool, at, c.script);
    EXPECT_EQ(Symbols().size(), 0u);
    EXPECT_EQ(m_tool.GetTracker(), nullptr);
  }
}

TEST_F(ToolPredef, TheSessionsRefusalAndTheCreationGuardApply) {
  m_tool.SetSymbolType(kOval);
  const POINT at{200, 150};
  SymFixture::m_session->SetBusy(TRUE);
  Click(at);
  ASSERT_TRUE(Run(m_tool, SSymPoint(0, 0), {SSymPoint(9000, -9000)}, SSymPoint(9000, -9000)));
  SymFixture::m_session->SetBusy(FALSE);
  EXPECT_EQ(Symbols().size(), 0u);
  // A class that makes an object which is no symbol, or none: nothing.
  const int steps = Steps();
  {
    TClassOverride broken(CLSID_SSymPredefined, &TClassOverride::MakeNode);
    Click(at);
    TClassOverride refused(CLSID_SSymPredefined, nullptr);
    ASSERT_TRUE(Run(m_tool, SSymPoint(0, 0), {SSymPoint(9000, -9000)}, SSymPoint(9000, -9000)));
  }
  EXPECT_EQ(Symbols().size(), 0u);
  EXPECT_EQ(Steps(), steps);
  // A creation failing half way, after a click or a drag: shown, nothing kept.
  m_view->failAttach = true;
  Click(at);
  ASSERT_TRUE(Run(m_tool, SSymPoint(0, 0), {SSymPoint(9000, -9000)}, SSymPoint(9000, -9000)));
  m_view->failAttach = false;
  EXPECT_EQ(Symbols().size(), 0u);
  EXPECT_EQ(Steps(), steps);
  ASSERT_EQ(SExceptionDialog::Log().size(), 2u);
  for (const SExceptionDialogEntry& e : SExceptionDialog::Log())
    EXPECT_EQ(e.text.Find(SString(u"Creation of link symbol by tool")), 0);
}

}  // namespace
