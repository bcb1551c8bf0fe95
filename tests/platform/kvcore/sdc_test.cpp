/*
 * Checks the device context layer and what draws through it against pixels, handles and sizes
 * rather than against calls. The drawing tests paint on Canvas, a memory bitmap that starts white,
 * so an untouched pixel reads 0xFFFFFF. They then read pixels back, while the object tests compare
 * handles or a global object count before and after a scope. Document sizes are taken in device
 * pixels from GetExtent, and page rectangles for FormatRange are converted to twips. Nothing here
 * needs a window or a screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvcore/sdc.h"
#include "kvcore/sdrawbackground.h"
#include "kvcore/srtfdocument.h"
#include "kvcore/spicture.h"
#include "kvcore/sstream.h"
#include "support/temp_files.h"

namespace {

// A memory DC on a white 64 x 48 bitmap.
struct Canvas {
  // Members are destroyed in reverse order, the bitmap before the DC, so the bitmap must already
  // be deselected by then.
  SDC dc;
  SBitmap bitmap;
  HGDIOBJ oldBitmap = nullptr;
  // The order is fixed: the bitmap is made to match an existing DC, and it must be selected before
  // the fill or the white would not land in it.
  Canvas(int w = 64, int h = 48) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, w, h);
    oldBitmap = dc.SelectObject(bitmap);
    RECT rc = {0, 0, w, h};
    dc.FillSolidRect(&rc, 0xFFFFFF);
  }
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back before
  // the members are destroyed.
  ~Canvas() { dc.SelectObject(oldBitmap); }
};

TEST(SDC, ScopesPutTheStateBack) {
  Canvas c;
  SPen pen(PS_SOLID, 3, RGB(255, 0, 0));
  SBrush brush(RGB(0, 255, 0));
  const HGDIOBJ pen0 = c.dc.GetCurrentObject(OBJ_PEN), brush0 = c.dc.GetCurrentObject(OBJ_BRUSH);
  {
    // The scopes unwind in reverse: the saved DC state first, then the brush, then the pen.
    // NULL_PEN is therefore undone to the red pen before that pen gives way to pen0.
    SSelectScope p(c.dc, pen), b(c.dc, brush);
    EXPECT_EQ(c.dc.GetCurrentObject(OBJ_PEN), pen.GetSafeHandle());
    EXPECT_EQ(c.dc.GetCurrentObject(OBJ_BRUSH), brush.GetSafeHandle());
    SSaveDCScope save(c.dc);
    ASSERT_GT(save.GetLevel(), 0);
    c.dc.SetROP2(R2_XORPEN);
    c.dc.SetBkColor(RGB(1, 2, 3));
    c.dc.SetViewportOrg(10, 20);
    // The origin has already moved to (10, 20), so this clip covers device pixels 10..15 by
    // 20..25. Both changes must be gone for the clip box below to end at 64 again.
    c.dc.IntersectClipRect(0, 0, 5, 5);
    c.dc.SelectStockObject(NULL_PEN);
  }
  EXPECT_EQ(c.dc.GetCurrentObject(OBJ_PEN), pen0);
  EXPECT_EQ(c.dc.GetCurrentObject(OBJ_BRUSH), brush0);
  EXPECT_EQ(c.dc.GetROP2(), R2_COPYPEN);
  EXPECT_EQ(c.dc.GetBkColor(), 0xFFFFFFu);
  EXPECT_EQ(c.dc.GetViewportOrg().x, 0);
  RECT clip;
  c.dc.GetClipBox(&clip);
  EXPECT_EQ(clip.right, 64);
  // A context-less SDC answers failure, never crashes.
  SDC none;
  // The failure value equals the default white background, so a caller cannot tell a missing
  // context from the colour alone.
  EXPECT_EQ(none.GetBkColor(), 0xFFFFFFu);
  EXPECT_EQ(none.SelectObject(pen), nullptr);
  EXPECT_FALSE(none.DrawBitmap({0, 0, 1, 1}, &c.bitmap));
  SSaveDCScope noop(none);
  EXPECT_EQ(noop.GetLevel(), 0);
}

TEST(SGdiObject, OwnershipAndStockObjects) {
  // The count is compared after the inner block closes, when the destructors have run. A handle
  // that is leaked there would leave it higher.
  const std::size_t before = KvGdiObjectCount();
  {
    SPen a(PS_DASH, 1, 0);
    // The move hands the handle over and leaves a empty, so just one of the two destructors
    // deletes the pen.
    SPen b(std::move(a));
    EXPECT_FALSE(a.IsValid());
    EXPECT_TRUE(b.IsValid());
    SBrush stock;
    stock.CreateStockObject(NULL_BRUSH);
    stock.DeleteObject();  // a stock object stays usable
    EXPECT_NE(GetObjectType(GetStockObject(NULL_BRUSH)), 0u);
    SRgn r1, r2, r3;
    r1.CreateRectRgn(0, 0, 10, 10);
    r2.CreateRectRgn(5, 5, 20, 20);
    // The squares 0..10 and 5..20 overlap in 5..10, a single rectangle, hence SIMPLEREGION. (7, 7)
    // lies in it, while (2, 2) lies in r1 alone.
    EXPECT_EQ(r3.CombineRgn(&r1, &r2, RGN_AND), SIMPLEREGION);
    EXPECT_TRUE(r3.PtInRegion(7, 7));
    EXPECT_FALSE(r3.PtInRegion(2, 2));
    EXPECT_EQ(r3.CombineRgn(&r1, nullptr, RGN_OR), ERROR);  // missing operand
  }
  EXPECT_EQ(KvGdiObjectCount(), before);
}

TEST(SGdiPen, FollowsTheGdiPen) {
  SPen cosmetic(PS_DOT, 0, RGB(10, 20, 30));
  EXTLOGPEN elp;
  ASSERT_TRUE(cosmetic.GetExtLogPen(&elp));
  EXPECT_EQ(elp.elpPenStyle & PS_STYLE_MASK, PS_DOT);
  EXPECT_EQ(elp.elpColor, RGB(10, 20, 30));
  SGdiPen gp(elp);
  EXPECT_EQ(gp.GetDashStyle(), Gdiplus::DashStyleDot);
  // GDI draws a cosmetic pen of width 0 one pixel wide, so the GDI+ pen has to get 1 and not 0.
  EXPECT_EQ(gp.GetWidth(), 1.0f);

  LOGBRUSH lb = {BS_SOLID, RGB(0, 0, 255), 0};
  SPen geometric;
  ASSERT_TRUE(geometric.ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 6, &lb));
  ASSERT_TRUE(geometric.GetExtLogPen(&elp));
  SGdiPen wide(elp);
  EXPECT_EQ(wide.GetWidth(), 6.0f);
  EXPECT_EQ(wide.GetStartCap(), Gdiplus::LineCapFlat);
  EXPECT_EQ(wide.GetLineJoin(), Gdiplus::LineJoinMiter);
  EXPECT_TRUE(wide.IsSame(elp));
  // Only the colour differs now, blue against black, which is enough for the cached pen to count
  // as a different one.
  elp.elpColor = 0;
  EXPECT_FALSE(wide.IsSame(elp));
}

TEST(SBitmap, StreamAndFileForms) {
  Canvas c(8, 6);
  // The position and colour are lopsided on purpose of the check: in a 6-row bitmap read upside
  // down, row 2 would turn up as row 3, and swapped red and blue would give (20, 10, 200).
  c.dc.SetPixel(3, 2, RGB(200, 10, 20));
  SOutputGlobal out;
  ASSERT_TRUE(c.bitmap.GetStreamBitmap(out));
  SInputGlobal in(out.GetData(), out.GetSize());
  SBitmap back;
  ASSERT_TRUE(back.CreateBitmap(in));
  EXPECT_EQ(back.GetSize().cx, 8);
  EXPECT_EQ(back.GetSize().cy, 6);
  SDC mem;
  mem.CreateCompatibleDC(nullptr);
  HGDIOBJ old = mem.SelectObject(back);
  EXPECT_EQ(mem.GetPixel(3, 2), RGB(200, 10, 20));
  EXPECT_EQ(mem.GetPixel(0, 0), 0xFFFFFFu);
  mem.SelectObject(old);

  // Truncated or foreign bytes are refused.
  SInputGlobal cut(out.GetData(), out.GetSize() / 2);
  // This bitmap stays empty through both refused streams, and the last check relies on that:
  // saving it must fail too.
  SBitmap none;
  EXPECT_FALSE(none.CreateBitmap(cut));
  const char junk[] = "not a bitmap at all";
  SInputGlobal bad(junk, sizeof junk);
  EXPECT_FALSE(none.CreateBitmap(bad));

  kvtest::TempDir dir("sdc");
  EXPECT_TRUE(c.bitmap.SaveBitmap(dir.Name("sdc_test.png")));
  EXPECT_TRUE(c.bitmap.SaveBitmap(dir.Name("sdc_test.bmp")));
  EXPECT_FALSE(c.bitmap.SaveBitmap(SString("/nonexistent-dir/x.png")));
  EXPECT_FALSE(none.SaveBitmap(dir.Name("none.png")));
}

TEST(SDrawGradient, MediumColorTable) {
  // Each channel is a + (b - a) * num / den, rounded down here: 200 + 55 * 70 / 100 is 238.5 and
  // gives 238. A zero denominator gives the first colour. With 3 / 1 the channels reach 400 and
  // -200 and are held at 255 and 0.
  struct {
    COLORREF a, b;
    int num, den;
    COLORREF want;
  } cases[] = {{RGB(0, 0, 0), RGB(255, 255, 255), 1, 2, RGB(127, 127, 127)},
               {RGB(200, 100, 0), 0xFFFFFF, 70, 100, RGB(238, 208, 178)},
               {RGB(10, 20, 30), RGB(40, 50, 60), 0, 5, RGB(10, 20, 30)},
               {RGB(10, 20, 30), RGB(40, 50, 60), 5, 5, RGB(40, 50, 60)},
               {RGB(10, 20, 30), RGB(40, 50, 60), 3, 0, RGB(10, 20, 30)},
               {RGB(100, 100, 100), RGB(200, 0, 0), 3, 1, RGB(255, 0, 0)}};  // clamped
  for (auto& c : cases) EXPECT_EQ(SDrawGradient::GetMediumColor(c.a, c.b, c.num, c.den), c.want) << c.num;
}

TEST(SDrawBackground, GradientInsideTheShapeOnly) {
  Canvas c;
  // Mode 12 shows no picture, which leaves the gradient as the thing to paint.
  SDrawBackground bg(nullptr, 12, 0);
  bg.SetGradientMode(0x20);  // left to right
  bg.SetGradientColors(RGB(255, 0, 0), RGB(0, 0, 255));
  ASSERT_TRUE(bg.UseGradient());
  EXPECT_FALSE(bg.UsePicture());
  bg.SetShape(SDrawBackground::shapeEllipse);
  const RECT r = {0, 0, 64, 48};
  ASSERT_TRUE(bg.DrawBackground(&c.dc, r, r, 1, 1));
  EXPECT_EQ(c.dc.GetPixel(0, 0), 0xFFFFFFu);  // outside the ellipse
  // Row 24 is the ellipse's widest, so x = 3 and x = 60 are both inside it and close to the two
  // ends. A linear blend leaves about 243 red at the left and 239 blue at the right, well over
  // 200.
  const COLORREF left = c.dc.GetPixel(3, 24), right = c.dc.GetPixel(60, 24);
  EXPECT_GT(GetRValue(left), 200);
  EXPECT_GT(GetBValue(right), 200);
  EXPECT_EQ(c.dc.GetROP2(), R2_COPYPEN);
  EXPECT_TRUE(SDrawBackground::IsRectTooSmall({0, 0, 1, 10}));
  EXPECT_FALSE(SDrawBackground::IsRectTooSmall(r));
  // Equal colours make no gradient unless forced.
  bg.SetGradientColors(0, 0);
  EXPECT_FALSE(bg.UseGradient());
  bg.SetGradientMode(0x401);
  EXPECT_TRUE(bg.UseGradient());
  EXPECT_FALSE(bg.DrawBackground(nullptr, r, r));
}

TEST(SDrawBackground, PicturesFollowTheirMode) {
  KvImage img;
  img.width = img.height = 4;
  img.px.assign(16, 0xFF0000FFu);  // blue
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(KvWritePng(img, png));
  kvtest::TempDir dir("sdc");
  const std::string path = (dir.path / "sdc_test_picture.png").string();
  ASSERT_TRUE(SBlob(png).WriteToFile(SString(path)));
  {
    // The inner block ends the background's life before RemoveAll empties the picture manager.
    SDrawBackground bg(nullptr, pfmStretched, 0);
    bg.SetBackColor(RGB(255, 0, 0));
    ASSERT_TRUE(bg.LoadPicture(SString(path)));
    ASSERT_TRUE(bg.UsePicture());
    Canvas c;
    const RECT r = {8, 8, 40, 40};
    ASSERT_TRUE(bg.DrawBackground(&c.dc, r));
    // An unstretched 4 x 4 picture centred in this rectangle would cover only 22..26, so blue at
    // (20, 20) shows that it was stretched.
    EXPECT_EQ(c.dc.GetPixel(20, 20), RGB(0, 0, 255));
    EXPECT_EQ(c.dc.GetPixel(4, 4), 0xFFFFFFu);  // outside the shape
    // Centred at its own size: the back colour shows around it.
    bg.SetDrawMode(pfmCentre);
    ASSERT_TRUE(bg.DrawBackground(&c.dc, r));
    // The margin is (32 - 4) / 2 = 14, so the picture spans 22..26 in both directions. (24, 24)
    // hits it and (10, 10) falls in the margin.
    EXPECT_EQ(c.dc.GetPixel(24, 24), RGB(0, 0, 255));
    EXPECT_EQ(c.dc.GetPixel(10, 10), RGB(255, 0, 0));
    // Mode 12 shows no picture.
    bg.SetDrawMode(pfmNone);
    EXPECT_FALSE(bg.UsePicture());
  }
  // The manager is reached through static calls and outlives this test, so it is emptied for the
  // tests that follow.
  SPictureManager::RemoveAll();
}

TEST(SRtfDocument, MeasuredAndLaidOutOnADC) {
  Canvas c(400, 300);
  SRtfDocument doc(SString(u"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 one two three four five six\\par seven}"));
  // A width of 0 means no wrapping: only the \par breaks the text, which makes two lines.
  const SIZE wide = doc.GetExtent(c.dc, 0);
  const SIZE narrow = doc.GetExtent(c.dc, 60);
  EXPECT_GT(wide.cx, narrow.cx);
  EXPECT_GT(narrow.cy, wide.cy);  // wrapping adds lines
  EXPECT_LT(doc.GetExtent(c.dc, 0, 0, 3).cx, wide.cx);  // "one" only
  EXPECT_EQ(doc.GetExtent(c.dc, 0, 5, 2).cx, 0);         // an empty range
  const int dpi = c.dc.GetDeviceCaps(LOGPIXELSX);
  // FormatRange takes twips, 1440 to the inch. At 96 dpi, 300 pixels become 4500 twips.
  const RECT all = {0, 0, 300 * 1440 / dpi, 290 * 1440 / dpi};
  // The result is the index of the first character that did not fit, so the text length means that
  // everything was placed. An end of -1 stands for the end of the text.
  EXPECT_EQ(doc.FormatRange(c.dc, c.dc, all, all, 0, -1, TRUE), doc.GetTextLength());
  // A page one line high holds only the first words.
  const RECT low = {0, 0, 60 * 1440 / dpi, (wide.cy / 2 + 2) * 1440 / dpi};
  // Half the height of the two unwrapped lines is one line, and 2 pixels are added as slack. FALSE
  // measures without drawing.
  const int end = doc.FormatRange(c.dc, c.dc, low, low, 0, -1, FALSE);
  EXPECT_GT(end, 0);
  EXPECT_LT(end, doc.GetTextLength());
  EXPECT_EQ(doc.FormatRange(nullptr, nullptr, low, low, 0, 0, FALSE), 0);  // frees the cache
}

TEST(SRtfDocument, RunsKeepTheirFormatsOnOneBaseline) {
  Canvas c(400, 120);
  // Small black text, a big red run, small black text again.
  SRtfDocument doc(SString(u"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                           u"\\f0\\fs20 small {\\fs48\\cf1 BIG} small}"));
  ASSERT_EQ(doc.GetRuns().size(), 3u);
  SRtfDocument plain(SString(u"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 small BIG small}"));
  // \fs counts half-points, so BIG is 24 points against 10 for the rest. The line should grow
  // about 2.4 times, and the check asks for more than 1.5.
  const SIZE mixed = doc.GetExtent(c.dc, 0), one = plain.GetExtent(c.dc, 0);
  EXPECT_GT(mixed.cy, one.cy + one.cy / 2);  // the big run sets the line's height
  EXPECT_GT(mixed.cx, one.cx);
  const int dpi = c.dc.GetDeviceCaps(LOGPIXELSX);
  const RECT all = {0, 0, 390 * 1440 / dpi, 110 * 1440 / dpi};
  ASSERT_EQ(doc.FormatRange(c.dc, c.dc, all, all, 0, -1, TRUE), doc.GetTextLength());
  // Each run in its colour, and the lowest ink of both (letters without
  // descenders) on one row.
  int redBottom = -1, blackBottom = -1, red = 0, black = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 400; ++x) {
      // Rows are scanned downwards, so the last row stored for a colour is its lowest. The tight
      // colour limits skip the blended pixels at glyph edges.
      const COLORREF p = c.dc.GetPixel(x, y);
      const int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
      if (r > 200 && g < 60 && b < 60) {
        ++red;
        redBottom = y;
      } else if (r < 60 && g < 60 && b < 60) {
        ++black;
        blackBottom = y;
      }
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(black, 50);
  EXPECT_NEAR(redBottom, blackBottom, 1);
  // A line too narrow for a word breaks it between characters; no text is lost.
  SRtfDocument word(SString(u"{\\rtf1\\f0\\fs20 abcdefghijklmnopqrstuvwxyz}"));
  const SIZE narrow = word.GetExtent(c.dc, 20), wide = word.GetExtent(c.dc, 0);
  // The word has no space to break at, so staying within 20 pixels is possible only by splitting
  // it between letters.
  EXPECT_LE(narrow.cx, 20);
  EXPECT_GE(narrow.cy, 4 * wide.cy);
}

}  // namespace
