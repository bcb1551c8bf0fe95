/*
 * Checks a standard symbol's pen and shadow through its setters, attributes, painting, undo,
 * formats and older blob form. The painting tests draw a symbol into a recording device and
 * compare the logged calls with pixel positions at 75 units to a pixel. Attribute setters answer
 * S_OK for a change, 1 when the value already holds, and a failure code for a refused value or
 * blob. Tests also write fields such as m_pen and m_shadowPen directly, which sets up states
 * without passing through the setters' rules. The property cases run each setter twice, once in a
 * recording context and once in a lockout context.
 */
#include <cstring>

#include "kvcore/sdrawbackground.h"
#include "kvcore/sexceptiondlg.h"
#include "sym/foundation/symstream.h"
#include "support/symbol_state.h"
#include "support/symsolid_fixture.h"

class StdTest : public SolidFixture {};

TEST_F(StdTest, NewSymbolsHaveTheirShadowDefaults) {
  TStd* withRect = Make<TStd>();
  // Built without an argument, the symbol starts with shadow style 1 in grey. Built with 0 it
  // starts with none, a white shadow brush and a black outline, so later tests must pick the form
  // whose defaults they need.
  EXPECT_EQ(withRect->GetShadowStyle(), 1);
  EXPECT_EQ(withRect->GetShadow().m_color.GetColor(), 0x808080u);
  EXPECT_EQ(withRect->m_shadowPen, SSymPen(1, 0, SSymColor(0x808080)));
  EXPECT_EQ(withRect->m_pen, SSymPen(1, 0, SSymColor(0)));
  TStd* bare = Make<TStd>(0);
  EXPECT_EQ(bare->GetShadowStyle(), 0);
  EXPECT_EQ(bare->GetShadow().m_color.GetColor(), 0xFFFFFFu);
  EXPECT_EQ(bare->m_shadowPen.m_color.GetColor(), 0u);
  // Both faces are answered; the pen face reads the pen.
  SComWrap<ISSymPen> pen(withRect->Sym());
  SComWrap<ISSymShadow> shadow(withRect->Sym());
  ASSERT_FALSE(pen.IsNull());
  ASSERT_FALSE(shadow.IsNull());
  EXPECT_EQ(shadow->GetShadowStyle(), 1);
  EXPECT_EQ(pen->CanChangePenStyle(), 1);
}

TEST_F(StdTest, LineWidthList) {
  // Entries above 100 stand for a width one unit below a list entry: 103 gives 224 (entry 2 is
  // 225), 104 gives 299 (entry 3 is 300) and 106 gives 449 (entry 5 is 450). They read back as
  // themselves, not as the plain entry below.
  struct Case {
    SHORT index;
    LONG width;
    SHORT readBack;
  } cases[] = {{0, 0, 0},     {1, 150, 1},   {2, 225, 2},   {5, 450, 5},
               {103, 224, 103}, {104, 299, 104}, {106, 449, 106}};
  for (const Case& c : cases) {
    TStd* s = Make<TStd>();
    s->m_pen.m_width = 75;  // reads as 0 ("Single")
    ASSERT_EQ(s->GetLineWidth(), 0);
    const HRESULT hr = SetAttr(s, SymAttr::LineWidth, c.index, SRepVT_SHORT);
    // Index 0 is what width 75 already reads as, so the setter answers 1 and stores nothing. The
    // width is therefore compared only for the other indexes, since here it is still 75 and not 0.
    EXPECT_EQ(hr, c.index == 0 ? 1 : S_OK) << c.index;
    if (c.index != 0) {
      EXPECT_EQ(s->m_pen.m_width, c.width) << c.index;
    }
    EXPECT_EQ(Attr(s, SymAttr::LineWidth), c.readBack) << c.index;
  }
  // Widths that are not list entries read as the entry below them.
  EXPECT_EQ(SSymPenToLineWidth(300), 3);
  // Both ends are clamped: a width past the list reads as its last entry, 9, and a negative index
  // gives width 0.
  EXPECT_EQ(SSymPenToLineWidth(100000), 9);
  EXPECT_EQ(SSymLineWidthToPen(-3), 0);
}

TEST_F(StdTest, PenStyleRules) {
  // The new pen starts with style 1, so setting 1 answers 1 for no change. The value counts as a
  // whole: 8 is refused while 0x108 is taken, and 0x1001 is a change although its low byte is 1.
  // An accepted value is stored with its high bits.
  struct Case {
    SHORT style;
    HRESULT result;
  } cases[] = {{0x108, S_OK},  {0x1001, S_OK}, {7, S_OK},    {8, E_FAIL}, {15, E_FAIL},
               {0x10, E_FAIL}, {0x20, E_FAIL}, {-1, E_FAIL}, {1, 1}};
  for (const Case& c : cases) {
    TStd* s = Make<TStd>();
    EXPECT_EQ(SetAttr(s, SymAttr::DashStyle, c.style, SRepVT_SHORT), c.result) << std::hex << c.style;
    EXPECT_EQ(s->m_pen.m_style, c.result == S_OK ? static_cast<LONG>(c.style) : 1) << std::hex << c.style;
  }
  // SetPen with style 0 keeps the style; the shadow outline follows style and width only.
  TStd* s = Make<TStd>();
  s->SetPen(SSymPen(0, 150, SSymColor(0xFF)), 0);
  EXPECT_EQ(s->m_pen, SSymPen(1, 150, SSymColor(0xFF)));
  EXPECT_EQ(s->m_shadowPen, SSymPen(1, 150, SSymColor(0x808080)));
}

TEST_F(StdTest, ShadowSetters) {
  TStd* s = Make<TStd>();
  EXPECT_EQ(SetAttr(s, SymAttr::HasAShadow, 0, SRepVT_BOOL), S_OK);
  EXPECT_EQ(s->GetShadowStyle(), 0);
  EXPECT_EQ(SetAttr(s, SymAttr::HasAShadow, 1, SRepVT_BOOL), S_OK);
  EXPECT_EQ(s->GetShadowStyle(), 1);
  // Switching the shadow on only picks style 1 when there is none. A symbol that already has style
  // 2 keeps it, and the answer is 1.
  s->SetShadowStyle(2, 0);
  EXPECT_EQ(SetAttr(s, SymAttr::HasAShadow, 1, SRepVT_BOOL), 1);
  EXPECT_EQ(s->GetShadowStyle(), 2);
  // An invalid style leaves the current one in place.
  s->SetShadowStyle(-1, 1);
  EXPECT_EQ(s->GetShadowStyle(), 2);
  // With bit 0x40 set in Flags the style setter does nothing, so the style stays 2. The bit is
  // cleared again before the colour setters are tried.
  s->Flags |= 0x40;
  s->SetShadowStyle(0, 1);
  EXPECT_EQ(s->GetShadowStyle(), 2);
  s->Flags &= ~0x40u;
  // The shadow colour goes to the brush and the outline.
  EXPECT_EQ(SetAttr(s, SymAttr::ShadowColor, 0x123456), S_OK);
  EXPECT_EQ(s->m_shadowBrush.m_color.GetColor(), 0x123456u);
  EXPECT_EQ(s->m_shadowPen.m_color.GetColor(), 0x123456u);
  SSymBrush b(1, 0, SSymColor(0xABCDEF));
  s->SetShadow(b, 0);
  EXPECT_EQ(s->m_shadowPen.m_color.GetColor(), 0xABCDEFu);
}

TEST_F(StdTest, ClipRectGrowsByTheShadow) {
  // Rectangles are left, top, right, bottom with y growing upwards, so a shadow falling down
  // lowers the last value below 0. Style 1 adds 300 right and down, style 2 adds 150 on every
  // side, and style 3 adds 450 right and down. The first argument of GetClipRect chooses whether
  // the shadow counts.
  struct Case {
    SHORT style;
    SSymRect grown;
  } cases[] = {{0, SSymRect(0, 3600, 4800, 0)},
               {1, SSymRect(0, 3600, 5100, -300)},
               {2, SSymRect(-150, 3750, 4950, -150)},
               {3, SSymRect(0, 3600, 5250, -450)}};
  for (const Case& c : cases) {
    TStd* s = Make<TStd>();
    s->SetShadowStyle(c.style, 0);
    EXPECT_EQ(s->GetClipRect(1, 0), c.grown) << c.style;
    EXPECT_EQ(s->GetClipRect(0, 0), SSymRect(0, 3600, 4800, 0)) << c.style;
  }
}

TEST_F(StdTest, ShadowIsDrawnFirstOnAnOffsetViewport) {
  TStd* s = Place<TStd>(DiagramOwner());
  RecordingDC rec;
  TestCanvas canvas;
  canvas.LockOn(rec.dc, {800, 600});
  // The mapping is noted before drawing because the shadow pass shifts the viewport, and a shift
  // left behind would move whatever is drawn next.
  const POINT before = canvas.VPtoDP(SSymPoint(0, 0));
  EXPECT_EQ(s->Draw(canvas), S_OK);
  EXPECT_EQ(canvas.VPtoDP(SSymPoint(0, 0)).x, before.x);  // scaler put back
  EXPECT_EQ(canvas.m_bDrawShadow, 0);
  EXPECT_EQ(s->m_state & SSymBase::StateNoRedraw, 0u);
  EXPECT_TRUE(s->IsSymInitialized());
  canvas.Unlock();
  const auto rects = Only(rec.Log(), "Rectangle(");
  ASSERT_EQ(rects.size(), 2u);
  // 300 units are 4 pixels: right and down.
  EXPECT_EQ(rects[0], "Rectangle(404,256,469,305)");
  // 4800 by 3600 units are 64 by 48 pixels, and the logged right and bottom edges lie one further:
  // 400 + 64 + 1 = 465 and 252 + 48 + 1 = 301.
  EXPECT_EQ(rects[1], "Rectangle(400,252,465,301)");
  const auto brushes = Only(rec.Log(), "SelectObject(brush");
  ASSERT_FALSE(brushes.empty());
  EXPECT_EQ(brushes[0], "SelectObject(brush 0 0 #808080)");
}

TEST_F(StdTest, ThreeDimensionalEffect) {
  TStd* s = Place<TStd>(DiagramOwner());
  s->SetShadowStyle(2, 0);
  const auto calls = Record(s->Sym());
  const COLORREF c = 0x808080;
  // A COLORREF keeps red in its low byte, so the parts are printed red, green, blue to match the
  // log: 0x0000FF becomes #ff0000.
  auto hex = [](COLORREF v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(v), GetGValue(v), GetBValue(v));
    return std::string(buf);
  };
  // The expected shades come from the shadow colour, mixed 40 and 20 parts in a hundred towards
  // black and 60 and 30 towards white. The passes alternate dark and light.
  const std::string d40 = hex(SDrawGradient::GetMediumColor(c, 0, 40, 100));
  const std::string l60 = hex(SDrawGradient::GetMediumColor(c, 0xFFFFFF, 60, 100));
  const std::string d20 = hex(SDrawGradient::GetMediumColor(c, 0, 20, 100));
  const std::string l30 = hex(SDrawGradient::GetMediumColor(c, 0xFFFFFF, 30, 100));
  const auto brushes = Only(calls, "SelectObject(brush");
  // Four brushes against five rectangles: one for each effect pass, none for the shape itself.
  ASSERT_EQ(brushes.size(), 4u);
  EXPECT_EQ(brushes[0], "SelectObject(brush 0 0 " + d40 + ")");
  EXPECT_EQ(brushes[1], "SelectObject(brush 0 0 " + l60 + ")");
  EXPECT_EQ(brushes[2], "SelectObject(brush 0 0 " + d20 + ")");
  EXPECT_EQ(brushes[3], "SelectObject(brush 0 0 " + l30 + ")");
  // 150 units are 2 pixels, 75 one: inflated 2; inflated 1 and moved up-left 1;
  // inflated 1; moved up-left 1; then the shape.
  const std::vector<std::string> rects = {"Rectangle(398,250,467,303)", "Rectangle(398,250,465,301)",
                                          "Rectangle(399,251,466,302)", "Rectangle(399,251,464,300)",
                                          "Rectangle(400,252,465,301)"};
  EXPECT_EQ(Only(calls, "Rectangle("), rects);
  // The passes inflate and move the box and recolour the shadow, so the rectangle and both colours
  // must be back afterwards.
  EXPECT_EQ(s->m_rect, SSymRect(0, 3600, 4800, 0));
  EXPECT_EQ(s->m_shadowBrush.m_color.GetColor(), c);
  EXPECT_EQ(s->m_shadowPen.m_color.GetColor(), c);
}

TEST_F(StdTest, ThreeDimensionalEffectOfALine) {
  TPolyStd* s = Place<TPolyStd>(DiagramOwner());
  // A red pen differs from the grey shadow, so a pass that left its colour in the pen would show
  // in the checks at the end.
  s->m_pen = SSymPen(1, 0, SSymColor(0x0000FF));
  s->SetShadowStyle(2, 0);
  const auto lines = Only(Record(s->Sym()), "Polyline(");
  // Four passes at (1,1), (-1,-1), none and (-1,-1) pixels, the line in D20,
  // then the line itself.
  const std::vector<std::string> expected = {"Polyline(401,253 465,301)", "Polyline(399,251 463,299)",
                                             "Polyline(400,252 464,300)", "Polyline(399,251 463,299)",
                                             "Polyline(400,252 464,300)", "Polyline(400,252 464,300)"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(s->m_pen, SSymPen(1, 0, SSymColor(0x0000FF)));
  EXPECT_EQ(s->m_shadowPen, SSymPen(1, 0, SSymColor(0x808080)));
  EXPECT_EQ(s->m_shadowBrush.m_color.GetColor(), 0x808080u);
}

TEST_F(StdTest, SoftShadowRampsOnePixelAPass) {
  TStd* s = Place<TStd>(DiagramOwner());
  s->SetShadowStyle(3, 0);
  const auto calls = Record(s->Sym());
  const auto rects = Only(calls, "Rectangle(");
  // 450 units span 6 pixels: six passes from (6,6) back to (1,1), then the shape.
  ASSERT_EQ(rects.size(), 7u);
  EXPECT_EQ(rects[0], "Rectangle(406,258,471,307)");
  EXPECT_EQ(rects[5], "Rectangle(401,253,466,302)");
  EXPECT_EQ(rects[6], "Rectangle(400,252,465,301)");
  const auto brushes = Only(calls, "SelectObject(brush");
  ASSERT_EQ(brushes.size(), 6u);
  // The ramp starts at the white background on the outermost pass and changes towards the shadow
  // colour as the passes close in on the shape.
  EXPECT_EQ(brushes[0], "SelectObject(brush 0 0 #ffffff)");  // the background first
  EXPECT_NE(brushes[3], brushes[5]);
  EXPECT_EQ(s->m_shadowBrush.m_color.GetColor(), 0x808080u);
  EXPECT_EQ(s->m_shadowPen.m_color.GetColor(), 0x808080u);
}

// A shadow's paint borrows the shadow colours (and a box's rectangle) for
// its passes and puts each back as it was, also where the outline and the
// fill colour of the shadow differ, as a symbol made by its session or read
// from a file keeps them: the paint changes nothing of the symbol.
TEST_F(StdTest, APaintOfAShadowLeavesBothShadowColoursAsTheyWere) {
  const struct {
    const char* name;
    SHORT style;
    bool line;
  } cases[] = {
      {"shadow", 1, false}, {"3D effect", 2, false}, {"3D effect of a line", 2, true}, {"soft shadow", 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStd* s = c.line ? static_cast<TStd*>(Make<TPolyStd>()) : Make<TStd>(0);
    s->m_rect = SSymRect(0, 3600, 4800, 0);
    DiagramOwner()->Add(s->Sym());
    // The two colours are written straight to the fields and differ on purpose. SetShadowColor
    // would make them equal, and then a paint that restored both from one saved colour would go
    // unnoticed.
    s->m_shadowPen.m_color = SSymColor(0x000080);
    s->m_shadowBrush.m_color = SSymColor(0x00C000);
    s->SetShadowStyle(c.style, 0);
    // The state is taken after the style is set, so the comparison covers the paint alone.
    const std::string before = SymbolStateText(m_diagram, s);
    Record(s->Sym());
    EXPECT_EQ(DumpDifference(before, SymbolStateText(m_diagram, s)), "");
    EXPECT_EQ(s->m_shadowPen, SSymPen(1, 0, SSymColor(0x000080)));
    EXPECT_EQ(s->m_shadowBrush.m_color.GetColor(), 0x00C000u);
  }
}

TEST_F(StdTest, HiddenOrBusySymbolDrawsNothing) {
  TStd* s = Place<TStd>(DiagramOwner());
  s->Flags |= SSymBase::FlagHidden;
  HRESULT hr = S_OK;
  EXPECT_TRUE(Record(s->Sym(), &hr).empty() || Count(Record(s->Sym()), "Rectangle(") == 0);
  EXPECT_EQ(hr, 1);
  // The hidden flag goes first, so that the next refusal can come only from StateNoRedraw, the bit
  // a finished Draw leaves clear.
  s->Flags &= ~SSymBase::FlagHidden;
  s->m_state |= SSymBase::StateNoRedraw;
  EXPECT_EQ(Count(Record(s->Sym(), &hr), "Rectangle("), 0);
  EXPECT_EQ(hr, 1);
}

// The four shadow styles side by side (on filled symbols), written as a PNG
// beside the test program for a person to look at.
TEST_F(StdTest, ShadowStylesPicture) {
  RasterDC ras(480, 160);
  TestCanvas canvas;
  canvas.LockOn(ras.dc, {480, 160});
  canvas.SetZoomLevel(100.0, SSymPoint(0, 0));
  std::vector<TSolid*> symbols;
  for (int style = 0; style < 4; ++style) {
    // The left edges are -16000, -7600, 800 and 9200. Each shape is 6000 wide, which leaves gaps
    // of 2400, well beyond the widest shadow of 450, so no shadow reaches its neighbour.
    const LONG x = -16000 + style * 8400;
    TSolid* s = Place<TSolid>(DiagramOwner(), SSymRect(x, 2400, x + 6000, -2400));
    s->m_pen = SSymPen(1, 0, SSymColor(0x804000));
    s->SetShadowStyle(static_cast<SHORT>(style), 0);
    s->SetFillColor(0xE0FFFF);
    s->Draw(canvas);
    symbols.push_back(s);
  }
  canvas.Unlock();
  kvtest::TempDir dir("symstd");
  EXPECT_TRUE(ras.bitmap.SaveBitmap(dir.Name("symstd_shadow_styles.png")));
  // Right below each shape's bottom edge, inside the shadow band: white
  // without a shadow, grey with one.
  auto below = [&](TSolid* s) {
    // This runs after Unlock and relies on the canvas still holding the mapping it drew with.
    const POINT p = canvas.VPtoDP(SSymPoint((s->m_rect.x1 + s->m_rect.x2) / 2, s->m_rect.y2));
    return ras.dc.GetPixel(p.x, p.y + 3);
  };
  EXPECT_EQ(below(symbols[0]), 0xFFFFFFu);
  EXPECT_EQ(below(symbols[1]), 0x808080u);
  // The soft shadow changes shade from pass to pass, so it is only checked for not being white,
  // whereas style 1 is one flat grey.
  EXPECT_NE(below(symbols[3]), 0xFFFFFFu);
  // The 3D effect frames the shape on every side.
  const POINT top = canvas.VPtoDP(SSymPoint((symbols[2]->m_rect.x1 + symbols[2]->m_rect.x2) / 2, 2400));
  // Styles 1 and 3 fall only right and down, so colour above the top edge can come only from the
  // 3D effect.
  EXPECT_NE(ras.dc.GetPixel(top.x, top.y - 1), 0xFFFFFFu);
}

// ---- undo of property setters ----------------------------------------------------------------
struct PropCase {
  LONG id;
  LONG value;
  WORD type;
  const char* name;
};
// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of its raw bytes.
void PrintTo(const PropCase& c, std::ostream* os) { *os << c.name; }

class StdUndoTest : public SolidFixture, public ::testing::WithParamInterface<PropCase> {};

TEST_P(StdUndoTest, RecordingContextRecordsAFormatAndUndoRestores) {
  const PropCase c = GetParam();
  TStd* s = Place<TStd>(DiagramOwner());
  const LONG before = Attr(s, c.id);
  {
    // The inner block closes this step before Undo is called, so the setter's records are complete
    // as one undo step.
    SRepCreateContext step(Session());
    EXPECT_EQ(SetAttr(s, c.id, c.value, c.type), S_OK);
    SRepContext* ctx = m_session->Current();
    ASSERT_NE(ctx, nullptr);
    ASSERT_GE(ctx->GetActionCount(), 1);
    EXPECT_EQ(ctx->GetAction(0)->m_type, SSymAction_Format);
  }
  EXPECT_EQ(Attr(s, c.id), c.value);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Attr(s, c.id), before);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(Attr(s, c.id), c.value);
}

TEST_P(StdUndoTest, LockoutContextKeepsAPendingRecord) {
  const PropCase c = GetParam();
  TStd* s = Place<TStd>(DiagramOwner());
  const LONG before = Attr(s, c.id);
  // In a lockout the setter still answers S_OK, but the value waits in the record, so reading it
  // back gives the old one until Apply.
  SRepLockoutContext lockout(Session());
  EXPECT_EQ(SetAttr(s, c.id, c.value, c.type), S_OK);
  EXPECT_EQ(Attr(s, c.id), before);  // not stored yet
  SRepContext* ctx = m_session->Current();
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(ctx->GetActionCount(), 1);
  EXPECT_EQ(ctx->GetAction(0)->m_type, SSymAction_Format);
  // Applying runs the record (the width's record carries the new width too).
  EXPECT_EQ(lockout.Apply(), S_OK);
  EXPECT_EQ(Attr(s, c.id), c.value);
}

INSTANTIATE_TEST_SUITE_P(Props, StdUndoTest,
                         ::testing::Values(PropCase{SymAttr::LineColor, 0x00FF00, SRepVT_LONG, "LineColor"},
                                           PropCase{SymAttr::DashStyle, 3, SRepVT_SHORT, "DashStyle"},
                                           PropCase{SymAttr::LineWidth, 2, SRepVT_SHORT, "LineWidth"},
                                           PropCase{SymAttr::ShadowColor, 0x0000FF, SRepVT_LONG, "ShadowColor"},
                                           PropCase{SymAttr::HasAShadow, 0, SRepVT_BOOL, "HasAShadow"}),
                         CaseName());

// ---- formats ------------------------------------------------------------------------------------------
TEST_F(StdTest, FormatsCarryPenAndShadow) {
  TStd* a = Place<TStd>(DiagramOwner());
  a->m_pen = SSymPen(2, 150, SSymColor(0xFF));
  a->SetShadowColor(0x00FF00);
  a->SetShadowStyle(3, 0);
  SSymFormatEx f;
  a->GetFormat(f);
  EXPECT_EQ(f.m_flags & 0x31u, 0x31u);
  TStd* b = Place<TStd>(DiagramOwner());
  // Only a's pen and shadow values travel. The outline expected in b joins the pen's style 2 and
  // width 150 with the green shadow colour.
  b->SetFormat(f);
  EXPECT_EQ(b->m_pen, a->m_pen);
  EXPECT_EQ(b->m_shadowPen, SSymPen(2, 150, SSymColor(0x00FF00)));
  EXPECT_EQ(b->m_shadowBrush.m_color.GetColor(), 0x00FF00u);
  EXPECT_EQ(b->GetShadowStyle(), 3);
}

TEST_F(StdTest, BlobKeepFlagsAndFormats) {
  TBlob* b = Place<TBlob>(DiagramOwner());
  // Keeping the centre is held in two display bits, 0x30, and reads true only while both are set.
  b->SetKeepCenter(true);
  EXPECT_TRUE(b->GetKeepCenter());
  EXPECT_EQ(b->m_display & 0x30u, 0x30u);
  b->m_display &= ~0x10u;  // half a group reads false
  EXPECT_FALSE(b->GetKeepCenter());
  SSymFormatEx f;
  // With these flags the margins carry the three switches: entry 0 the aspect, entry 1 the centre,
  // entry 2 the size. Here 1, 0, 1 gives on, off, on, and GetFormat writes them back the same way.
  f.m_flags = 0x700;
  f.m_margins[0] = 1;
  f.m_margins[2] = 1;
  b->SetFormat(f);
  EXPECT_TRUE(b->GetKeepAspect());
  EXPECT_FALSE(b->GetKeepCenter());
  EXPECT_TRUE(b->GetKeepSize());
  SSymFormatEx g;
  b->GetFormat(g);
  EXPECT_EQ(g.m_flags & 0x700u, 0x700u);
  EXPECT_EQ(g.m_margins[0], 1);
  EXPECT_EQ(g.m_margins[1], 0);
  EXPECT_EQ(g.m_margins[2], 1);
}

// ---- blobs --------------------------------------------------------------------------------------------
namespace {
// Writes the fields in the order the reader takes them: the pen, the outline colour, then the
// shadow fill colour. Both colours are plain LONG values.
std::vector<std::uint8_t> OldStdBlob(const SSymPen& pen, LONG outline, LONG shadow) {
  SOutputGlobal out;
  SSymOutputStream s(out);
  s << pen;
  s << outline;
  s << shadow;
  return out.GetBytes();
}
}  // namespace

TEST_F(StdTest, OlderBlobFormOfAStandardSymbol) {
  TStd* s = Place<TStd>(DiagramOwner());
  SRepVariant v;
  v.SetBINARY(OldStdBlob(SSymPen(2, 300, SSymColor(0x0000FF)), 0x111111, 0x222222));
  EXPECT_EQ(s->SetAttribute(SymAttr::BlobData, v), S_OK);
  EXPECT_EQ(s->m_pen, SSymPen(2, 0, SSymColor(0x0000FF)));  // widths above 225 reset
  EXPECT_EQ(s->m_shadowPen.m_color.GetColor(), 0x111111u);
  EXPECT_EQ(s->m_shadowBrush.m_color.GetColor(), 0x222222u);
  // The standard symbol writes no blob.
  EXPECT_TRUE(s->GetBlobData().IsEmpty());
  // A negative width resets too: it would be written as the width list's entry 100.
  v.SetBINARY(OldStdBlob(SSymPen(2, -1, SSymColor(0x0000FF)), 0x111111, 0x222222));
  EXPECT_EQ(s->SetAttribute(SymAttr::BlobData, v), S_OK);
  EXPECT_EQ(s->m_pen, SSymPen(2, 0, SSymColor(0x0000FF)));
}

TEST_F(StdTest, TruncatedBlobIsShownAndChangesNothing) {
  // The log and the quiet switch are static and shared between tests, so the log is emptied first
  // and quiet mode is turned off again at the end.
  SExceptionDialog::ClearLog();
  SExceptionDialog::SetQuiet(true);
  TStd* s = Place<TStd>(DiagramOwner());
  auto bytes = OldStdBlob(SSymPen(2, 150, SSymColor(0x0000FF)), 0x111111, 0x222222);
  // Two bytes less leave only the last colour incomplete, while the pen and the outline colour are
  // still whole. The pen must keep its default all the same, so nothing may be stored until the
  // whole blob has been read.
  bytes.resize(bytes.size() - 2);
  const HRESULT hr = s->SetBlobData(SBlob(bytes.data(), bytes.size()));
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(s->m_pen, SSymPen(1, 0, SSymColor(0)));
  EXPECT_EQ(s->m_shadowBrush.m_color.GetColor(), 0x808080u);
  ASSERT_FALSE(SExceptionDialog::Log().empty());
  // rfind with position 0 tests for a prefix, because the rest of the message may vary.
  EXPECT_EQ(SExceptionDialog::Log().back().text.ToUtf8().rfind("Set Blob Data of ", 0), 0u);
  SExceptionDialog::SetQuiet(false);
}

// The reader's answer is passed on: a blob it refuses is not reported as success.
TEST_F(StdTest, BlobReaderErrorIsPassedOn) {
  TBlob* b = Place<TBlob>(DiagramOwner());
  b->m_word = 0x01020304;
  const SBlob data = b->GetBlobData();
  ASSERT_EQ(data.GetSize(), 4u);
  TBlob* c = Place<TBlob>(DiagramOwner());
  EXPECT_EQ(c->SetBlobData(data), S_OK);
  EXPECT_EQ(c->m_word, 0x01020304);
  // Two bytes cannot fill the four-byte value, so the reader refuses them. The same code must come
  // back from SetBlobData and from the BlobData attribute, and the value read earlier must survive
  // both.
  const BYTE shortBlob[2] = {1, 2};
  EXPECT_EQ(c->SetBlobData(SBlob(shortBlob, 2)), E_INVALIDARG);
  SRepVariant v;
  v.SetBINARY(std::vector<std::uint8_t>(shortBlob, shortBlob + 2));
  EXPECT_EQ(c->SetAttribute(SymAttr::BlobData, v), E_INVALIDARG);
  EXPECT_EQ(c->m_word, 0x01020304);
}
