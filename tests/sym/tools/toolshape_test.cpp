// The shape tools: each makes the symbol of its class and type from the
// dragged rectangle (the ellipse squared under Shift, the line of two
// points); the text tool's click and small drags make the default text,
// prepared and fitted, and only a plain click makes one when no drag began;
// the text tool checks the session and guards its creation as the others do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "support/toolcreate_fixture.h"
#include "sym/foundation/symstrings.h"
#include "sym/symbol/symintfformat.h"
#include "sym/tools/symtoolshape.h"

namespace {

const SMouseFlags kNone(0);
// Handed to Run as the flags of the drag, so Shift reaches the tool with the mouse input.
const SMouseFlags kShift(MK_SHIFT);

// Asks the symbol for its text interface; a symbol without one gives an empty string, so a
// comparison with the expected text fails instead of calling through a null interface.
SString TextOf(ISSymbol* symbol) {
  SString text;
  SComWrap<ISSymText> words(symbol);
  if (!words.IsNull()) words->GetText(text);
  return text;
}

class ToolShape : public CreateToolFixture {};

// One drag is repeated with four tools. Each tool is active only for its own drag, and the type is
// checked twice, on the symbol made and on the tool itself.
TEST_F(ToolShape, EachShapeToolMakesItsClassFromTheDraggedRectangle) {
  TCreator<SSymToolRectangle> rectangle;
  TCreator<SSymToolRoundRect> round;
  TCreator<SSymToolEllipse> ellipse;
  TCreator<SSymToolArc> arc;
  struct Case {
    const char* name;
    SSymToolSymbol* tool;
    int type;
  } const cases[] = {
      {"rectangle", &rectangle, 3}, {"rounded rectangle", &round, 4}, {"ellipse", &ellipse, 5}, {"arc", &arc, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.tool->Activate(m_view);
    // Symbols of earlier cases stay in the diagram, so the undo steps are compared with a reading
    // taken just before the drag.
    const int steps = Steps();
    // Logical y grows upwards: the press at (1000, 5000) is the upper-left corner and the release
    // at (4000, 2000) the lower-right one, which gives x from 1000 to 4000 and y from 2000 to
    // 5000.
    ASSERT_TRUE(Run(*c.tool, SSymPoint(1000, 5000), {SSymPoint(4000, 2000)}, SSymPoint(4000, 2000)));
    c.tool->Disactivate();
    ISSymbol* made = Last();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetSymbolType(), c.type);
    EXPECT_EQ(c.tool->GetSymbolType(), c.type);
    EXPECT_EQ(SSymBase::FromInterface(made)->m_rect, SSymRect(1000, 2000, 4000, 5000));
    EXPECT_EQ(Steps(), steps + 1);
    // The plain shapes do not resize themselves to their text.
    if (SComWrap<ISSymAdjust> adjust(made); !adjust.IsNull() && c.type != 6) {
      // A shape without the adjust interface passes as it is, and type 6, the arc, is left out of
      // this check.
      EXPECT_FALSE(adjust->IsAdjusted());
    }
  }
}

TEST_F(ToolShape, ShiftSquaresTheEllipseButNotTheRectangle) {
  TCreator<SSymToolEllipse> ellipse;
  TCreator<SSymToolRectangle> rectangle;
  ellipse.Activate(m_view);
  // The drag is 4000 wide and 2000 high, so equal sides can come only from the squaring. Which of
  // the two lengths is kept is left open here.
  ASSERT_TRUE(Run(ellipse, SSymPoint(0, 0), {SSymPoint(4000, -2000)}, SSymPoint(4000, -2000), kShift));
  ellipse.Disactivate();
  SSymRect r = Last()->GetClipRect(0, 0);
  EXPECT_EQ(r.Width(), r.Height());
  rectangle.Activate(m_view);
  // The same drag with the same flag is the counter-check: the rectangle has to keep its unequal
  // sides.
  ASSERT_TRUE(Run(rectangle, SSymPoint(0, 0), {SSymPoint(4000, -2000)}, SSymPoint(4000, -2000), kShift));
  rectangle.Disactivate();
  r = Last()->GetClipRect(0, 0);
  EXPECT_NE(r.Width(), r.Height());
}

TEST_F(ToolShape, TheLineToolMakesALineOfTwoPoints) {
  TCreator<SSymToolLine> line;
  line.Activate(m_view);
  // The middle point lies off the straight line between the ends (at x 3000 the line passes y
  // 2500, not 2000), so a tool that collected its moves would show a third point.
  ASSERT_TRUE(Run(line, SSymPoint(1000, 1000), {SSymPoint(3000, 2000), SSymPoint(5000, 4000)}, SSymPoint(5000, 4000)));
  line.Disactivate();
  ISSymbol* made = Last();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetSymbolType(), 1);
  SComWrap<ISSymPolyline> points(made);
  ASSERT_FALSE(points.IsNull());
  SSymListPt list;
  ASSERT_EQ(points->GetListPt(list), S_OK);
  // The count must hold before the two points are read by index.
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list[0], SSymPoint(1000, 1000));
  EXPECT_EQ(list[1], SSymPoint(5000, 4000));
}

// ---- the text tool -----------------------------------------------------------------------------

class ToolText : public ActiveToolFixture<SSymToolText> {};

TEST_F(ToolText, AClickMakesTheDefaultTextCentredOnThePointAndFitted) {
  const POINT at{200, 150};
  const int steps = Steps();
  // The script holds a release at the press point and no move, so the capture ends without a drag
  // having begun.
  PressPlaying(m_tool, at, {KvMouseItem(10, WM_LBUTTONUP, at.x, at.y)});
  ASSERT_EQ(Symbols().size(), 1u);
  ISSymbol* text = Last();
  EXPECT_EQ(text->GetSymbolType(), 7);
  EXPECT_EQ(TextOf(text), SString(u"<Default text>"));
  // The literal is held against string 1076 as well, so a changed resource shows up here and not
  // only as a wrong text in the symbol.
  EXPECT_EQ(SSymLoadString(1076), SString(u"<Default text>"));
  EXPECT_EQ(Steps(), steps + 1);
  // Drawn without a border, in the colour of its font.
  SComWrap<ISSymPen> pen(text);
  SComWrap<ISSymFont> font(text);
  ASSERT_FALSE(pen.IsNull());
  ASSERT_FALSE(font.IsNull());
  EXPECT_EQ(pen->GetPen().GetStyle(), SSymPen::NoLine);
  EXPECT_EQ(pen->GetPen().GetColor(), font->GetFontColor());
  // Centred on the press point, fitted to the text from 4800 x 3600.
  const SSymPoint p = Logical(m_view, at);
  const SSymRect r = text->GetClipRect(0, 0);
  EXPECT_TRUE(r.PtInRect(p));
  // One unit of tolerance allows for the rounding when a whole-number size is halved about the
  // point.
  EXPECT_LE(std::abs(r.GetCenter().x - p.x), 1);
  EXPECT_LE(std::abs(r.GetCenter().y - p.y), 1);
  // The fitted size depends on the font, so only a difference from 4800 x 3600 is asked for; a
  // change of either side is enough.
  EXPECT_NE(std::pair(r.Width(), r.Height()), std::pair(LONG(4800), LONG(3600)));
}

TEST_F(ToolText, ASmallDragMakesTheDefaultSizeOnTheReleasePointAndALargerOneItsRectangle) {
  struct Case {
    const char* name;
    SSymPoint drop;
    // One short side is enough for the default size: 2 units across count as a click even with
    // 1000 down, and 3 units on both sides already make a drag.
    bool dragged;
  } const cases[] = {
      {"2 units across", SSymPoint(10002, 9000), false},
      {"2 units down", SSymPoint(14000, 9998), false},
      {"3 units both", SSymPoint(10003, 9997), true},
      {"a real drag", SSymPoint(20000, 4000), true},
  };
  const SSymPoint press(10000, 10000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int steps = Steps();
    ASSERT_TRUE(Run(m_tool, press, {c.drop}, c.drop));
    EXPECT_EQ(Steps(), steps + 1);
    ISSymbol* text = Last();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(TextOf(text), SString(u"<Default text>"));
    EXPECT_EQ(m_tool.GetTracker(), nullptr);
    // Fitting keeps the centre of what the text was given.
    const SSymRect r = text->GetClipRect(0, 0);
    if (c.dragged) {
      // The halving is in whole numbers: for the drop at 10003 it gives 20003 / 2 = 10001, and the
      // tolerance takes up the lost half.
      EXPECT_LE(std::abs(r.GetCenter().x - (press.x + c.drop.x) / 2), 1);
    } else {
      EXPECT_LE(std::abs(r.GetCenter().x - c.drop.x), 1);
      EXPECT_LE(std::abs(r.GetCenter().y - c.drop.y), 1);
    }
  }
}

TEST_F(ToolText, OnlyAPlainClickMakesATextWhenNoDragBegan) {
  const POINT at{200, 150};
  struct Case {
    const char* name;
    std::vector<KvInputItem> script;
    size_t made;
  } const cases[] = {
      {"Esc", {KvKeyItem(10, WM_KEYDOWN, VK_ESCAPE)}, 0},
      {"right button", {KvMouseItem(10, WM_RBUTTONDOWN, at.x, at.y)}, 0},
      {"capture lost", {}, 0},
      {"plain click", {KvMouseItem(10, WM_LBUTTONUP, at.x, at.y)}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted anew for each case, since the plain click in the last one leaves its text in the
    // diagram.
    const size_t before = Symbols().size();
    PressPlaying(m_tool, at, c.script);
    EXPECT_EQ(Symbols().size(), before + c.made);
    EXPECT_EQ(m_tool.GetTracker(), nullptr);
  }
  // A drag cancelled by Esc makes nothing either.
  const size_t before = Symbols().size();
  // The move goes 60 by 50 pixels from the press, so a drag has begun when Esc arrives, unlike the
  // Esc case of the table.
  PressPlaying(m_tool, at, {KvMouseItem(10, WM_MOUSEMOVE, 260, 200), KvKeyItem(20, WM_KEYDOWN, VK_ESCAPE)});
  EXPECT_EQ(Symbols().size(), before);
}

TEST_F(ToolText, TheTextToolChecksTheSessionAndGuardsItsCreation) {
  const POINT at{200, 150};
  SymFixture::m_session->SetReadOnly(TRUE);
  PressPlaying(m_tool, at, {KvMouseItem(10, WM_LBUTTONUP, at.x, at.y)});
  // Run must still return true: the refusal shows in the missing symbol and not in the result of
  // the drag.
  ASSERT_TRUE(Run(m_tool, SSymPoint(0, 0), {SSymPoint(9000, -9000)}, SSymPoint(9000, -9000)));
  SymFixture::m_session->SetReadOnly(FALSE);
  SymFixture::m_session->SetBusy(TRUE);
  ASSERT_TRUE(Run(m_tool, SSymPoint(0, 0), {SSymPoint(9000, -9000)}, SSymPoint(9000, -9000)));
  SymFixture::m_session->SetBusy(FALSE);
  EXPECT_EQ(Symbols().size(), 0u);

  // A text class that makes an object which is no symbol: shown, nothing kept.
  const int steps = Steps();
  {
    // The replacement is bound to this block, so both the click and the drag run under it and what
    // follows does not.
    TClassOverride broken(CLSID_SSymText, &TClassOverride::MakeNode);
    PressPlaying(m_tool, at, {KvMouseItem(10, WM_LBUTTONUP, at.x, at.y)});
    ASSERT_TRUE(Run(m_tool, SSymPoint(0, 0), {SSymPoint(9000, -9000)}, SSymPoint(9000, -9000)));
  }
  EXPECT_EQ(Symbols().size(), 0u);
  EXPECT_EQ(Steps(), steps);
  // The click and the drag each log one entry; entry 1 is the drag's, and its text must begin with
  // the given words.
  ASSERT_EQ(SExceptionDialog::Log().size(), 2u);
  EXPECT_EQ(SExceptionDialog::Log()[1].text.Find(SString(u"Creation of link symbol by tool")), 0);
}

TEST_F(ToolText, ATextJoinsTheCompositeUnderItsCentreEvenStickingOut) {
  TCompSym* comp = PutComposite(SSymRect(0, 20000, 20000, 0));
  // The drag runs from x 15000 to 25000, so its centre (20000, 3000) lies just on the right edge
  // of the rectangle given to the composite, with 5000 units sticking out. The rectangle tool
  // would leave such a shape outside.
  ASSERT_TRUE(Run(m_tool, SSymPoint(15000, 5000), {SSymPoint(25000, 1000)}, SSymPoint(25000, 1000)));
  SComTable<ISSymbol> children;
  comp->CompSym()->GetAllChildren(children, 0);
  ASSERT_EQ(children.GetCount(), 1);
  EXPECT_EQ(children.GetAt(0)->GetSymbolType(), 7);
}

}  // namespace
