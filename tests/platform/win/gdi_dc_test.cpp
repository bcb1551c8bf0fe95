// Device contexts on raster bitmaps: pixel coverage, mix modes, clipping,
// saved states, paths, regions and bad handles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "win/gdisink.h"
#include "win/imageicon.h"
#include "win/wingdi.h"

namespace {

// A memory DC holding a white w x h bitmap.
struct Canvas {
  HDC dc;
  HBITMAP bm;
  // The bitmap the DC was created with. It has to go back in before bm can be deleted, because
  // DeleteObject refuses a bitmap that is still selected. BitBltCopiesAndInverts also swaps it in
  // by hand to free src.bm for GetDIBits, then stores the new return value here so that the
  // destructor still works.
  HGDIOBJ old;
  Canvas(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    bm = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bm);
    // Tests compare untouched pixels with kWhite, so the whole bitmap needs a known colour before
    // anything is drawn.
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(static_cast<void*>(GetStockObject(WHITE_BRUSH))));
  }
  // The order matters: deselect the bitmap, delete it, then delete the DC. Pens and brushes are
  // not covered here, so a test that selects its own puts stock objects back before deleting them.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  // Reads through GetPixel, so the coordinates are logical and the clip applies: a point outside
  // the clip gives CLR_INVALID, not the colour stored there. Use Pixels() to see the bitmap
  // whatever the DC's state.
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  std::vector<std::uint32_t> Pixels() const {
    cairo_surface_t* s = KvGetBitmapSurface(bm);
    // Cairo may hold back drawing; without the flush the bytes read below could be out of date.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // The stride is in bytes and may exceed four times the width, so rows are found by adding to
    // the byte pointer before the cast to 32-bit pixels. The top byte is masked off because it
    // holds no colour, and it would upset comparisons.
    int stride = cairo_image_surface_get_stride(s);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        out.push_back(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * stride)[x] & 0xFFFFFF);
    return out;
  }
};

// Stock objects are shared and need no DeleteObject, so the result can be used straight in a call.
HBRUSH Brush(int stock) { return reinterpret_cast<HBRUSH>(GetStockObject(stock)); }

constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(GdiRaster, RectangleWithOnePixelPenCoversLeftToRightMinusOne) {
  Canvas c(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(c.dc, pen);
  SelectObject(c.dc, brush);
  ASSERT_TRUE(Rectangle(c.dc, 2, 3, 10, 8));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // The right and bottom coordinates are left out: Rectangle(2, 3, 10, 8) covers columns 2 to
      // 9 and rows 3 to 7. The pen takes the outermost of these pixels, and the brush gets columns
      // 3 to 8 and rows 4 to 6.
      bool inside = x >= 2 && x <= 9 && y >= 3 && y <= 7;
      bool border = inside && (x == 2 || x == 9 || y == 3 || y == 7);
      COLORREF want = border ? RGB(255, 0, 0) : inside ? RGB(0, 0, 255) : kWhite;
      ASSERT_EQ(c.At(x, y), want) << x << "," << y;
    }
  // Stock objects replace the test's own first, so that both deletions take effect at once instead
  // of waiting until the objects are deselected.
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
}

TEST(GdiRaster, NullPenRectangleAndFillRectEdges) {
  Canvas c(12, 12);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  Rectangle(c.dc, 1, 1, 6, 6);  // interior only: 1..4
  EXPECT_EQ(c.At(1, 1), 0u);
  EXPECT_EQ(c.At(4, 4), 0u);
  EXPECT_EQ(c.At(5, 5), kWhite);
  // FillRect has no border to lose, so only the right and bottom coordinates are left out: this
  // covers columns 7 to 9 and rows 7 to 8. The rectangle above, without its pen, also lost the row
  // and column at 5.
  RECT r{7, 7, 10, 9};
  FillRect(c.dc, &r, Brush(BLACK_BRUSH));
  EXPECT_EQ(c.At(7, 7), 0u);
  EXPECT_EQ(c.At(9, 8), 0u);
  EXPECT_EQ(c.At(10, 8), kWhite);
  EXPECT_EQ(c.At(9, 9), kWhite);
}

TEST(GdiRaster, LineLeavesOutItsLastPixel) {
  Canvas c(10, 10);
  MoveToEx(c.dc, 1, 2, nullptr);
  LineTo(c.dc, 6, 2);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(c.At(x, 2), x >= 1 && x <= 5 ? 0u : kWhite) << x;
  // The current position moves to the end point even though that pixel stays unpainted. The next
  // LineTo starts there and paints it, so joined lines touch each joint once, which matters in
  // inverting mix modes.
  POINT p;
  GetCurrentPositionEx(c.dc, &p);
  EXPECT_EQ(p.x, 6);
}

// Mix modes that invert: drawing the same figures twice restores every pixel.
TEST(GdiRaster, XorAndNotDrawnTwiceRestorePixels) {
  Canvas c(64, 48);
  // A hatched ellipse gives the background several colours, so restoring it proves more than
  // getting plain white back.
  HBRUSH grad = CreateHatchBrush(HS_DIAGCROSS, RGB(10, 120, 200));
  SelectObject(c.dc, grad);
  Ellipse(c.dc, 3, 3, 40, 30);
  const auto before = c.Pixels();
  HPEN pen = CreatePen(PS_DOT, 1, RGB(200, 30, 90));
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(40, 220, 10));
  // XORPEN combines the pixel with the pen or brush colour, and NOT flips the pixel whatever the
  // colour. Each undoes itself only if both passes touch the same pixels with full coverage; a
  // blended edge pixel would not come back.
  for (int rop : {R2_XORPEN, R2_NOT}) {
    SetROP2(c.dc, rop);
    for (int pass = 0; pass < 2; ++pass) {
      SelectObject(c.dc, pen);
      SelectObject(c.dc, GetStockObject(NULL_BRUSH));
      Rectangle(c.dc, 5, 5, 50, 40);
      POINT pts[] = {{1, 1}, {60, 20}, {10, 44}};
      Polyline(c.dc, pts, 3);
      SelectObject(c.dc, wide);
      SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
      Pie(c.dc, 20, 10, 60, 45, 60, 10, 20, 45);
      RECT fr{12, 12, 30, 25};
      // These two calls invert by themselves and do not depend on the mix mode, so they too cancel
      // out on the second pass.
      DrawFocusRect(c.dc, &fr);
      InvertRect(c.dc, &fr);
      // Without this check a mode that painted nothing at all would pass the comparison after the
      // loop.
      if (pass == 0) {
        EXPECT_NE(c.Pixels(), before) << rop;
      }
    }
    EXPECT_EQ(c.Pixels(), before) << "mix mode " << rop;
  }
  SetROP2(c.dc, R2_COPYPEN);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(wide);
  DeleteObject(grad);
}

TEST(GdiRaster, MaskNotPenClearsPenBits) {
  Canvas c(8, 8);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SelectObject(c.dc, pen);
  // The result is the destination AND NOT the pen: white with red's bits cleared is (0, 255, 255).
  // The line runs to x = 8, one past the bitmap, because its last pixel is left out.
  SetROP2(c.dc, R2_MASKNOTPEN);
  MoveToEx(c.dc, 0, 1, nullptr);
  LineTo(c.dc, 8, 1);
  EXPECT_EQ(c.At(3, 1), RGB(0, 255, 255));
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(GdiRaster, ClipAndSaveRestore) {
  Canvas c(30, 30);
  // SaveDC returns the depth of the saved stack, so the first save on a new DC gives 1.
  int level = SaveDC(c.dc);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(IntersectClipRect(c.dc, 5, 5, 15, 15), SIMPLEREGION);
  // Cutting a hole turns the single rectangle into several, hence COMPLEXREGION. The hole lies
  // inside, so the clip box read next still spans 5 to 15.
  EXPECT_EQ(ExcludeClipRect(c.dc, 8, 8, 10, 10), COMPLEXREGION);
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 15);
  RECT all{0, 0, 30, 30};
  FillRect(c.dc, &all, Brush(BLACK_BRUSH));
  EXPECT_EQ(c.At(5, 5), 0u);
  EXPECT_EQ(c.At(14, 14), 0u);
  EXPECT_EQ(c.At(4, 4), CLR_INVALID);  // GetPixel sees only the clip
  // Changed after the save, so that RestoreDC is seen to bring back attributes as well as the
  // clip. The text colour of a new DC is black, 0.
  SetTextColor(c.dc, RGB(1, 2, 3));
  // A negative level counts back from the newest saved state, so -1 undoes the latest SaveDC. The
  // pixels checked next lay outside the clip or in its hole, and must have escaped the black fill.
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(c.At(4, 4), kWhite);
  EXPECT_EQ(c.At(15, 15), kWhite);
  EXPECT_EQ(c.At(9, 9), kWhite);
  EXPECT_EQ(GetTextColor(c.dc), 0u);
  EXPECT_FALSE(RestoreDC(c.dc, -1));  // nothing saved any more
  FillRect(c.dc, &all, Brush(GRAY_BRUSH));
  EXPECT_EQ(c.At(0, 0), RGB(128, 128, 128));
  // Region clip in device units, moved by the viewport origin for drawing only.
  HRGN rgn = CreateEllipticRgn(0, 0, 20, 20);
  // The DC takes a copy of the region, so rgn still belongs to the test and is deleted at the end.
  EXPECT_EQ(SelectClipRgn(c.dc, rgn), COMPLEXREGION);
  SetViewportOrgEx(c.dc, 5, 0, nullptr);
  FillRect(c.dc, &all, Brush(BLACK_BRUSH));
  // At takes logical coordinates. With the viewport origin at 5, logical x = 5 is device x = 10,
  // inside the ellipse, while logical x = -5 is device 0, the corner that the ellipse leaves out.
  EXPECT_EQ(c.At(-5 + 10, 10), 0u);  // device (10, 10)
  EXPECT_EQ(c.At(-5 + 0, 0), CLR_INVALID);  // outside the clip
  DeleteObject(rgn);
}

// A clip takes effect for what is drawn under it, whatever clips were set,
// narrowed and restored in between with nothing drawn.
TEST(GdiRaster, ClipsChangedWithNothingDrawnLeaveNoTrace) {
  Canvas c(30, 30);
  RECT all{0, 0, 30, 30};
  HRGN ellipse = CreateEllipticRgn(0, 0, 20, 20);
  // Set, narrowed and given back before any drawing.
  SaveDC(c.dc);
  // With no clip set yet, RGN_AND starts from the whole surface, so the clip becomes the ellipse
  // itself.
  ExtSelectClipRgn(c.dc, ellipse, RGN_AND);
  IntersectClipRect(c.dc, 2, 2, 10, 10);
  RestoreDC(c.dc, -1);
  FillRect(c.dc, &all, Brush(BLACK_BRUSH));
  // This pixel lies outside both the ellipse and the small rectangle, so it turns black only if
  // neither of them is still in force.
  EXPECT_EQ(c.At(29, 29), 0u);
  EXPECT_EQ(c.At(0, 0), 0u);
  // Replaced before any drawing: the drawing follows the last clip.
  FillRect(c.dc, &all, Brush(WHITE_BRUSH));
  SelectClipRgn(c.dc, ellipse);
  // The clip is now the part of the ellipse in rows 0 to 4, so (10, 2) is painted and (10, 10) is
  // not.
  IntersectClipRect(c.dc, 0, 0, 30, 5);
  FillRect(c.dc, &all, Brush(BLACK_BRUSH));
  SelectClipRgn(c.dc, nullptr);  // pixels are read outside the clip too
  EXPECT_EQ(c.At(10, 2), 0u);
  EXPECT_EQ(c.At(10, 10), kWhite);  // in the ellipse, below the rectangle
  // Drawn under, saved, changed, restored: the first clip is in force again.
  FillRect(c.dc, &all, Brush(WHITE_BRUSH));
  SelectClipRgn(c.dc, ellipse);
  // Painting here makes the ellipse clip take effect before the save. The later restore must then
  // bring back a clip that was already in use, not one still waiting to be applied.
  FillRect(c.dc, &all, Brush(GRAY_BRUSH));
  SaveDC(c.dc);
  IntersectClipRect(c.dc, 0, 0, 5, 5);
  RestoreDC(c.dc, -1);
  FillRect(c.dc, &all, Brush(BLACK_BRUSH));
  // Both pixels lie outside the 5 x 5 rectangle, so they would still be grey if the narrowed clip
  // had survived the restore. The white corner checked afterwards shows that the ellipse still
  // clips and the clip was not simply dropped.
  EXPECT_EQ(c.At(10, 10), 0u);
  EXPECT_EQ(c.At(10, 2), 0u);
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(c.At(0, 0), kWhite);
  DeleteObject(ellipse);
}

// Curved regions of one size made at many places (each the same pixels
// moved), and shapes alike but for their kind or corners never taken for
// one another.
TEST(GdiRegions, CurvedRegionsOfOneSizeAtManyPlaces) {
  struct Case {
    bool round;
    // cw and ch are the width and height of the corner ellipse, used only when round is set. One
    // case has corners 40 wide on a region 24 wide, so oversized corners are tried too.
    int w, h, cw, ch;
  } cases[] = {{false, 24, 18, 0, 0}, {false, 25, 19, 0, 0}, {true, 24, 18, 8, 8},
               {true, 24, 18, 12, 6}, {true, 24, 18, 40, 10}, {false, 3, 2, 0, 0}};
  auto make = [](const Case& k, int x, int y) {
    return k.round ? CreateRoundRectRgn(x, y, x + k.w, y + k.h, k.cw, k.ch) : CreateEllipticRgn(x, y, x + k.w, y + k.h);
  };
  std::vector<HRGN> first;
  for (const Case& k : cases) {
    // a and c are made at the same place, b far away and then moved onto them: -300 + 305 = 5 and
    // 1001 - 994 = 7. Equality shows that the place where a region was made leaves no mark on its
    // shape.
    HRGN a = make(k, 5, 7), b = make(k, -300, 1001), c = make(k, 5, 7);
    OffsetRgn(b, 305, -994);
    EXPECT_TRUE(EqualRgn(a, b)) << k.w << "x" << k.h << " " << k.cw;
    EXPECT_TRUE(EqualRgn(a, c)) << k.w << "x" << k.h << " " << k.cw;
    RECT box;
    GetRgnBox(a, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, 7);
    // Left and top must be exact, but a curved shape may stop short of its right and bottom
    // limits, so those are only bounded.
    EXPECT_LE(box.right, 5 + k.w);
    EXPECT_LE(box.bottom, 7 + k.h);
    // The middle is in, the corners are out.
    EXPECT_TRUE(PtInRegion(a, 5 + k.w / 2, 7 + k.h / 2));
    // The 3 x 2 ellipse is too small for its corner pixel to be surely outside.
    if (k.w > 4) {
      EXPECT_FALSE(PtInRegion(a, 5, 7)) << k.w << "x" << k.h << " " << k.cw;
    }
    first.push_back(a);
    DeleteObject(b);
    DeleteObject(c);
  }
  // The kept regions all start at (5, 7), so any two can differ only in size, kind or corners.
  // Each pair must compare unequal.
  for (std::size_t i = 0; i < first.size(); ++i)
    for (std::size_t j = i + 1; j < first.size(); ++j) EXPECT_FALSE(EqualRgn(first[i], first[j])) << i << " " << j;
  for (HRGN r : first) DeleteObject(r);
}

TEST(GdiRegions, CombineAndHitTest) {
  // CombineRgn writes into an existing region, so d is created empty first and then reused as the
  // destination for every mode.
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode, kind;
    POINT in, out;
    RECT box;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}, {5, 5, 10, 10}},
      {RGN_OR, COMPLEXREGION, {2, 2}, {12, 2}, {0, 0, 15, 15}},
      {RGN_XOR, COMPLEXREGION, {12, 12}, {7, 7}, {0, 0, 15, 15}},
      {RGN_DIFF, COMPLEXREGION, {2, 7}, {7, 7}, {0, 0, 10, 10}},
  };
  // a and b overlap in 5 to 10 on both axes. The points are chosen to tell the modes apart: (7, 7)
  // is in both squares, (2, 2) and (2, 7) only in a, (12, 12) only in b, and (12, 2) in neither.
  // DIFF leaves an L shape, whose box is still all of a.
  for (const Case& k : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, k.mode), k.kind) << k.mode;
    EXPECT_TRUE(PtInRegion(d, k.in.x, k.in.y)) << k.mode;
    EXPECT_FALSE(PtInRegion(d, k.out.x, k.out.y)) << k.mode;
    RECT box;
    GetRgnBox(d, &box);
    EXPECT_TRUE(EqualRect(&box, &k.box)) << k.mode;
  }
  EXPECT_FALSE(PtInRegion(a, 10, 5));  // right edge is outside
  HRGN tri;
  // The slanted side runs along x + y = 20, so (2, 2) is inside and (15, 15), although within the
  // bounding box, is outside.
  POINT pts[] = {{0, 0}, {20, 0}, {0, 20}};
  tri = CreatePolygonRgn(pts, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(tri, 2, 2));
  EXPECT_FALSE(PtInRegion(tri, 15, 15));
  // With a null buffer the call returns the byte count needed, which depends on how many
  // rectangles the region holds. The null transform passed to ExtCreateRegion below means no
  // change, so the copy must equal the original.
  DWORD need = GetRegionData(tri, 0, nullptr);
  std::vector<char> buf(need);
  EXPECT_EQ(GetRegionData(tri, need, reinterpret_cast<RGNDATA*>(buf.data())), need);
  HRGN copy = ExtCreateRegion(nullptr, need, reinterpret_cast<RGNDATA*>(buf.data()));
  EXPECT_TRUE(EqualRgn(copy, tri));
  for (HRGN r : {a, b, d, tri, copy}) EXPECT_TRUE(DeleteObject(r));
}

// An intersection is the pixels in both regions, whichever order they come in
// and whether one of them is a rectangle holding the other, overlapping it,
// touching it or apart from it.
TEST(GdiRegions, IntersectionWithRectangles) {
  HRGN ellipse = CreateEllipticRgn(4, 3, 30, 21), d = CreateRectRgn(0, 0, 0, 0);
  HRGN rest = CreateRectRgn(0, 0, 0, 0), swept = CreateRectRgn(0, 0, 0, 0);
  // In order: a rectangle around the ellipse, its exact box, an overlap, one touching its right
  // side, one touching only a corner of its box, another overlap, and a strip one row high. Right
  // and bottom are exclusive, so the two touching ones share no pixel with the ellipse.
  const RECT rects[] = {{0, 0, 40, 40}, {4, 3, 30, 21}, {10, 8, 50, 50}, {30, 0, 40, 40},
                        {-5, -5, 4, 3},  {12, 5, 20, 30}, {2, 10, 31, 11}};
  for (const RECT& rc : rects) {
    HRGN box = CreateRectRgnIndirect(&rc);
    // Both argument orders are tried, and the box with itself, which takes the two-rectangle case.
    for (auto [x, y] : {std::pair{ellipse, box}, std::pair{box, ellipse}, std::pair{box, box}}) {
      const int kind = CombineRgn(d, x, y, RGN_AND);
      bool any = false;
      // The scan covers the whole ellipse with a margin. The largest box reaches beyond it, to 49,
      // so for that box with itself the EqualRgn check below covers the rest.
      for (int py = -6; py < 42; ++py)
        for (int px = -6; px < 42; ++px) {
          const bool in = PtInRegion(x, px, py) && PtInRegion(y, px, py);
          any = any || in;
          ASSERT_EQ(bool(PtInRegion(d, px, py)), in) << rc.left << "," << rc.top << " at " << px << "," << py;
        }
      // NULLREGION must be returned exactly when the scan found no shared pixel.
      EXPECT_EQ(kind == NULLREGION, !any) << rc.left << "," << rc.top;
      // The same bands as the general sweep gives: x minus (x minus y).
      CombineRgn(rest, x, y, RGN_DIFF);
      // rest holds the part of x outside y, so taking it away from x leaves the intersection,
      // reached without RGN_AND.
      CombineRgn(swept, x, rest, RGN_DIFF);
      EXPECT_TRUE(EqualRgn(d, swept)) << rc.left << "," << rc.top;
    }
    DeleteObject(box);
  }
  // A rectangle holding the ellipse gives the ellipse back, band for band.
  HRGN big = CreateRectRgn(0, 0, 40, 40);
  CombineRgn(d, big, ellipse, RGN_AND);
  EXPECT_TRUE(EqualRgn(d, ellipse));
  EXPECT_EQ(CombineRgn(d, ellipse, big, RGN_AND), COMPLEXREGION);
  EXPECT_TRUE(EqualRgn(d, ellipse));
  for (HRGN r : {ellipse, d, big, rest, swept}) EXPECT_TRUE(DeleteObject(r));
}

TEST(GdiPaths, FillPathAndPathToRegion) {
  Canvas c(40, 40);
  // Between BeginPath and EndPath the drawing calls are recorded and paint nothing, so the canvas
  // stays white until FillPath.
  BeginPath(c.dc);
  MoveToEx(c.dc, 5, 5, nullptr);
  LineTo(c.dc, 30, 5);
  LineTo(c.dc, 30, 30);
  CloseFigure(c.dc);
  Rectangle(c.dc, 2, 32, 10, 38);
  EndPath(c.dc);
  std::vector<POINT> pts(16);
  std::vector<BYTE> types(16);
  int n = GetPath(c.dc, pts.data(), types.data(), 16);
  // The triangle gives three points and the rectangle at least four. CloseFigure adds no point: it
  // sets a flag on the last line's point, which is why types[2] carries PT_CLOSEFIGURE.
  ASSERT_GE(n, 7);
  EXPECT_EQ(types[0], PT_MOVETO);
  EXPECT_EQ(types[2], PT_LINETO | PT_CLOSEFIGURE);
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(FillPath(c.dc));
  // The triangle's long side runs along y = x, with the inside to the upper right: (25, 10) is in
  // and (10, 25) is out.
  EXPECT_EQ(c.At(25, 10), 0u);
  EXPECT_EQ(c.At(10, 25), kWhite);
  EXPECT_FALSE(FillPath(c.dc));  // the path was used up
  BeginPath(c.dc);
  Ellipse(c.dc, 0, 0, 20, 20);
  EndPath(c.dc);
  HRGN r = PathToRegion(c.dc);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(PtInRegion(r, 10, 10));
  EXPECT_FALSE(PtInRegion(r, 1, 1));
  DeleteObject(r);
  // A widened line fills the band the pen would paint.
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
  // WidenPath uses the pen selected when it is called, so the wide pen must be in the DC by then.
  HGDIOBJ oldPen = SelectObject(c.dc, wide);
  BeginPath(c.dc);
  MoveToEx(c.dc, 5, 35, nullptr);
  LineTo(c.dc, 35, 35);
  EndPath(c.dc);
  EXPECT_TRUE(WidenPath(c.dc));
  // FillPath paints with the brush alone. The widened path is now the outline of the stroke, 5
  // rows centred on row 35, so rows 33 to 37 turn black even with no pen.
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  EXPECT_TRUE(FillPath(c.dc));
  EXPECT_EQ(c.At(20, 33), 0u);
  EXPECT_EQ(c.At(20, 37), 0u);
  EXPECT_EQ(c.At(20, 39), kWhite);
  SelectObject(c.dc, oldPen);
  DeleteObject(wide);
}

TEST(GdiObjects, PensReadBackAndSelectionRules) {
  LOGBRUSH lb{BS_SOLID, RGB(1, 2, 3), 0};
  // A dash and gap pattern of 4 and 2, stored at the end of EXTLOGPEN. The structure's size
  // therefore varies, and GetObject is asked for it before the buffer is made.
  DWORD user[] = {4, 2};
  HPEN ext = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER, 6, &lb, 2, user);
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(GetObjectType(ext), OBJ_EXTPEN);
  int size = GetObject(ext, 0, nullptr);
  std::vector<char> buf(size);
  ASSERT_EQ(GetObject(ext, size, buf.data()), size);
  auto* elp = reinterpret_cast<EXTLOGPEN*>(buf.data());
  EXPECT_EQ(elp->elpPenStyle, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER);
  EXPECT_EQ(elp->elpWidth, 6u);
  EXPECT_EQ(elp->elpColor, RGB(1, 2, 3));
  EXPECT_EQ(elp->elpNumEntries, 2u);
  EXPECT_EQ(elp->elpStyleEntry[1], 2u);
  // Cosmetic pens are one pixel wide with a solid brush.
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &lb, 0, nullptr), nullptr);
  // Pattern brushes keep their own pixels: the bitmap may go.
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, nullptr);
  HBRUSH pattern = CreatePatternBrush(bits);
  DeleteObject(bits);
  // Starts false, so that the later check proves the call set it.
  bool mono = false;
  cairo_surface_t* px = KvGetBrushPattern(pattern, &mono);
  ASSERT_NE(px, nullptr);
  EXPECT_TRUE(mono);
  EXPECT_EQ(cairo_image_surface_get_width(px), 8);
  EXPECT_EQ(KvGetBrushPattern(reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), &mono), nullptr);
  DeleteObject(pattern);
  LOGPEN lp{PS_DASH, {1, 0}, RGB(9, 8, 7)};
  HPEN old = CreatePenIndirect(&lp);
  LOGPEN back{};
  EXPECT_EQ(GetObject(old, sizeof back, &back), int(sizeof back));
  EXPECT_EQ(back.lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(back.lopnColor, RGB(9, 8, 7));
  HPEN wideDash = CreatePen(PS_DASH, 3, 0);  // drawn solid, read back as made
  GetObject(wideDash, sizeof back, &back);
  EXPECT_EQ(back.lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(back.lopnWidth.x, 3);
  // Pens from CreatePen and CreatePenIndirect report OBJ_PEN; only those from ExtCreatePen report
  // OBJ_EXTPEN.
  EXPECT_EQ(GetObjectType(wideDash), OBJ_PEN);
  DeleteObject(wideDash);
  Canvas c(4, 4);
  HGDIOBJ prev = SelectObject(c.dc, ext);
  EXPECT_TRUE(DeleteObject(ext));  // still selected: goes when deselected
  EXPECT_EQ(GetObjectType(ext), OBJ_EXTPEN);
  // Deleting a selected pen only marks it: the handle stays valid and still draws until another
  // pen replaces it in the DC.
  EXPECT_TRUE(LineTo(c.dc, 3, 3));
  SelectObject(c.dc, prev);
  EXPECT_EQ(GetObjectType(ext), 0u);
  EXPECT_TRUE(DeleteObject(old));
  // A bitmap is in one DC at a time; the default bitmap goes back into many.
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  HBITMAP ba = CreateCompatibleBitmap(a, 4, 4), bb = CreateCompatibleBitmap(b, 4, 4);
  HGDIOBJ defA = SelectObject(a, ba), defB = SelectObject(b, bb);
  // The refused selection must leave bb in b. Deleting a selected bitmap fails outright, unlike
  // the pen above, so both DCs get their default bitmaps back before ba and bb can go.
  EXPECT_EQ(SelectObject(b, ba), nullptr);
  EXPECT_FALSE(DeleteObject(ba));
  EXPECT_NE(SelectObject(a, defA), nullptr);
  EXPECT_NE(SelectObject(b, defB), nullptr);
  EXPECT_TRUE(DeleteObject(ba));
  EXPECT_TRUE(DeleteObject(bb));
  DeleteDC(a);
  DeleteDC(b);
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
  EXPECT_NE(GetObjectType(GetStockObject(BLACK_PEN)), 0u);
}

// Bad and stale handles fail the way GDI fails, never crash.
// A handle looked up before many other objects were deleted, and then
// deleted itself, is gone however many deletions came between; the objects
// still there are found.
TEST(GdiObjects, DeletedHandleIsGoneAfterOtherDeletions) {
  // Zero tests a deletion straight after the lookup; the other counts put more and more deletions
  // in between.
  for (int between : {0, 1, 63, 64, 65, 200}) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH kept = CreateSolidBrush(RGB(4, 5, 6));
    LOGPEN lp{};
    // This lookup is part of the test: the pen must have been found once before the others are
    // deleted, so that a remembered result could wrongly outlive it.
    ASSERT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
    for (int i = 0; i < between; ++i) DeleteObject(CreateSolidBrush(RGB(i, 0, 0)));
    EXPECT_EQ(GetObjectType(kept), DWORD(OBJ_BRUSH)) << between;
    EXPECT_TRUE(DeleteObject(pen)) << between;
    EXPECT_EQ(GetObjectType(pen), 0u) << between;
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), 0) << between;
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(kept, sizeof lb, &lb), int(sizeof lb)) << between;
    EXPECT_EQ(lb.lbColor, RGB(4, 5, 6)) << between;
    EXPECT_TRUE(DeleteObject(kept));
  }
}

TEST(GdiObjects, NullAndStaleHandles) {
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  DeleteObject(pen);
  HDC dc = CreateCompatibleDC(nullptr);
  DeleteDC(dc);
  // Three kinds of bad handle: null, a deleted DC, and a deleted object that was never a DC. Each
  // call must give its own failure value: null, FALSE, 0, CLR_INVALID or ERROR.
  HDC bad[] = {nullptr, dc, reinterpret_cast<HDC>(pen)};
  for (HDC h : bad) {
    EXPECT_EQ(SelectObject(h, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_FALSE(Rectangle(h, 0, 0, 5, 5));
    EXPECT_FALSE(LineTo(h, 1, 1));
    EXPECT_EQ(GetPixel(h, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetBkColor(h, 0), CLR_INVALID);
    EXPECT_EQ(SaveDC(h), 0);
    EXPECT_EQ(GetDeviceCaps(h, LOGPIXELSX), 0);
    SIZE sz;
    EXPECT_FALSE(GetTextExtentPoint32W(h, u"x", 1, &sz));
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(DrawTextW(h, u"x", 1, &r, 0), 0);
    EXPECT_EQ(GetClipBox(h, &r), ERROR);
    EXPECT_FALSE(BitBlt(h, 0, 0, 1, 1, h, 0, 0, SRCCOPY));
    EXPECT_FALSE(DeleteDC(h));
  }
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(GetObject(pen, 0, nullptr), 0);
  EXPECT_EQ(SelectObject(nullptr, nullptr), nullptr);
  EXPECT_EQ(CombineRgn(nullptr, nullptr, nullptr, RGN_OR), ERROR);
  EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 10, 10), nullptr);
  EXPECT_FALSE(KvSaveBitmapPng(nullptr, "/tmp/x.png"));
  // Zero-sized bitmaps are 1 x 1 monochrome, as GDI makes them.
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP z = CreateCompatibleBitmap(mem, 0, 0);
  BITMAP info{};
  ASSERT_EQ(GetObject(z, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  DeleteObject(z);
  DeleteDC(mem);
}

TEST(GdiBlt, BitBltCopiesAndInverts) {
  Canvas src(10, 10), dst(10, 10);
  // Source pixel (2, 3) lands at (1 + 2, 1 + 3) = (3, 4) in the copy below.
  SetPixel(src.dc, 2, 3, RGB(10, 20, 30));
  EXPECT_TRUE(BitBlt(dst.dc, 1, 1, 5, 5, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(3, 4), RGB(10, 20, 30));
  // DSTINVERT reads no source, so a null source DC is accepted. Each channel becomes 255 minus
  // itself: (10, 20, 30) turns into (245, 235, 225).
  EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 10, 10, nullptr, 0, 0, DSTINVERT));
  EXPECT_EQ(dst.At(3, 4), RGB(245, 235, 225));
  EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 2, 2, BLACKNESS));
  EXPECT_EQ(dst.At(1, 1), 0u);
  // Pattern operations take the brush pixel under each destination pixel.
  HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, RGB(0, 0, 255));
  HGDIOBJ oldBrush = SelectObject(dst.dc, hatch);
  // The gaps of a hatch take the background colour, because a new DC's background mode is opaque.
  // Column 7 of the pattern is the blue line and column 6 a green gap.
  SetBkColor(dst.dc, RGB(0, 255, 0));
  EXPECT_TRUE(PatBlt(dst.dc, 0, 8, 10, 2, PATCOPY));
  EXPECT_EQ(dst.At(7, 8), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(6, 8), RGB(0, 255, 0));
  EXPECT_TRUE(PatBlt(dst.dc, 0, 8, 10, 2, PATINVERT));  // xor with itself: black
  EXPECT_EQ(dst.At(7, 9), 0u);
  EXPECT_EQ(dst.At(2, 9), 0u);
  SelectObject(dst.dc, oldBrush);
  DeleteObject(hatch);
  // GetDIBits reads bottom-up rows.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 10;
  // A positive height means that rows are stored bottom-up.
  bi.bmiHeader.biHeight = 10;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  std::vector<std::uint32_t> px(100);
  // GetDIBits needs a bitmap that is not selected in a DC, so the default one goes in for the
  // length of the call.
  SelectObject(src.dc, src.old);
  EXPECT_EQ(GetDIBits(src.dc, src.bm, 0, 10, px.data(), &bi, DIB_RGB_COLORS), 10);
  EXPECT_EQ(px[(9 - 3) * 10 + 2] & 0xFFFFFF, 0x0A141Eu);
  src.old = SelectObject(src.dc, src.bm);
  // A bottom-up 32-bit section: its first row in memory is the bottom line.
  bi.bmiHeader.biHeight = 4;
  bi.bmiHeader.biWidth = 3;
  void* bits = nullptr;
  HBITMAP sec = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(sec, nullptr);
  // Index 1 is the second pixel of the first row in memory, which is the bottom line: (1, 3) in a
  // bitmap 4 high. The reverse check below writes (2, 0), found in memory row 3 at index 3 * 3 + 2
  // = 11.
  static_cast<std::uint32_t*>(bits)[1] = 0x00112233;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, sec);
  EXPECT_EQ(GetPixel(mem, 1, 3), RGB(0x11, 0x22, 0x33));
  SetPixel(mem, 2, 0, RGB(1, 2, 3));
  EXPECT_EQ(static_cast<std::uint32_t*>(bits)[3 * 3 + 2] & 0xFFFFFF, 0x010203u);
  SelectObject(mem, old);
  DeleteObject(sec);
  DeleteDC(mem);
  // A 24-bit section is refused, and the output pointer is cleared so that the caller does not
  // keep the earlier section's address.
  bi.bmiHeader.biBitCount = 24;
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
}

// A plain copy takes a shortcut between raster contexts; it must leave every
// pixel as the general combination does (StretchBlt at the same size):
// clipped, offset, mapped, reaching outside the source or the destination.
TEST(GdiBlt, PlainCopyMatchesTheGeneralCombination) {
  struct Case {
    const char* what;
    int x, y, w, h, xs, ys;
    bool clip;
    bool mapped;  // destination origin moved by a viewport offset
  } cases[] = {
      {"whole", 0, 0, 16, 12, 0, 0, false, false},
      {"offset", 3, 2, 7, 5, 4, 1, false, false},
      {"clipped", 0, 0, 16, 12, 0, 0, true, false},
      {"past the destination", 10, 8, 12, 9, 0, 0, true, false},
      {"past the source", 0, 0, 10, 10, 9, 5, false, false},
      {"mapped", 1, 1, 8, 6, 2, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas src(16, 12), fast(16, 12), general(16, 12);
    // Red follows x and green follows y, so no two source pixels share a colour and a copy shifted
    // by even one pixel shows up.
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) SetPixel(src.dc, x, y, RGB(x * 15, y * 20, (x * y) & 0xFF));
    for (Canvas* d : {&fast, &general}) {
      if (c.clip) {
        // Two rectangles with column 11 free between them, so the clip is not a single box and the
        // copy has to respect the gap.
        HRGN r = CreateRectRgn(2, 1, 11, 9);
        HRGN r2 = CreateRectRgn(12, 3, 15, 11);
        CombineRgn(r, r, r2, RGN_OR);
        SelectClipRgn(d->dc, r);
        DeleteObject(r);
        DeleteObject(r2);
      }
      // The clip was set in device units and stays where it is; only the destination moves, so
      // logical (1, 1) is drawn at device (3, 2).
      if (c.mapped) SetViewportOrgEx(d->dc, 2, 1, nullptr);
    }
    EXPECT_TRUE(BitBlt(fast.dc, c.x, c.y, c.w, c.h, src.dc, c.xs, c.ys, SRCCOPY));
    EXPECT_TRUE(StretchBlt(general.dc, c.x, c.y, c.w, c.h, src.dc, c.xs, c.ys, c.w, c.h, SRCCOPY));
    // Pixels() ignores clip and origin, so it also catches paint that strayed outside the clip.
    EXPECT_EQ(fast.Pixels(), general.Pixels());
  }
}

TEST(GdiBlt, IconsKeepTheirAlpha) {
  KvImage img;
  img.width = 2;
  img.height = 1;
  img.hasAlpha = true;
  img.px = {0xFFFF0000u, 0x00000000u};  // opaque red, then fully transparent
  HICON icon = KvCreateIconFromImage(img);
  Canvas c(8, 8);
  // Stretched from 2 x 1 to 4 x 2, each source pixel becomes a 2 x 2 block: columns 2 and 3 are
  // red, while columns 4 and 5 are transparent and keep the white background.
  EXPECT_TRUE(DrawIconEx(c.dc, 2, 2, icon, 4, 2, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(c.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(c.At(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(c.At(5, 2), kWhite);
  // With zero sizes and no default-size flag, the icon is drawn at its own 2 x 1. The mask is
  // black where the image is opaque and white where it is transparent.
  EXPECT_TRUE(DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_MASK));
  EXPECT_EQ(c.At(0, 0), 0u);
  EXPECT_EQ(c.At(1, 0), kWhite);
  KvDestroyIcon(icon);
  EXPECT_FALSE(DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_FALSE(DrawIcon(nullptr, 0, 0, icon));
}

TEST(GdiRaster, ContextInErrorIsMadeAgain) {
  Canvas c(8, 8);
  cairo_t* cr = KvGetDCCairo(c.dc);
  ASSERT_NE(cr, nullptr);
  // A cairo context stays in its error state and ignores further drawing, so SetPixel can succeed
  // below only if the DC replaces the context.
  cairo_scale(cr, 0, 0);  // puts the context into an error state
  EXPECT_NE(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(SetPixel(c.dc, 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(c.At(1, 1), RGB(1, 2, 3));
}

TEST(GdiMisc, MulDivLineDdaAndCaps) {
  // The result is rounded to nearest, with halves going away from zero: 768 / 72 = 10.67 gives 11,
  // and -5 / 2 = -2.5 gives -3. A zero divisor gives -1.
  EXPECT_EQ(MulDiv(8, 96, 72), 11);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  std::vector<POINT> pts;
  // The callback has no captures, so it can be a plain function pointer; the vector reaches it
  // through the LPARAM. The end point is left out, which gives four points with x from 0 to 3.
  LineDDA(0, 0, 4, 2, [](int x, int y, LPARAM p) { reinterpret_cast<std::vector<POINT>*>(p)->push_back({x, y}); },
          reinterpret_cast<LPARAM>(&pts));
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_EQ(pts.back().x, 3);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
  ReleaseDC(nullptr, screen);
}

TEST(GdiCoordinates, MapModesAndTransforms) {
  Canvas c(400, 400);
  struct Case {
    int mode;
    POINT logical, device;
  } cases[] = {
      {MM_TEXT, {7, 9}, {7, 9}},
      {MM_LOMETRIC, {254, -254}, {96, 96}},
      {MM_HIENGLISH, {1000, -500}, {96, 48}},
      {MM_TWIPS, {1440, -720}, {96, 48}},
  };
  for (const Case& k : cases) {
    SetMapMode(c.dc, k.mode);
    POINT p = k.logical;
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(p.x, k.device.x) << k.mode;
    EXPECT_EQ(p.y, k.device.y) << k.mode;
    DPtoLP(c.dc, &p, 1);
    EXPECT_EQ(p.x, k.logical.x) << k.mode;
  }
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExtEx(c.dc, 100, 100, nullptr);
  SetViewportExtEx(c.dc, 200, -200, nullptr);
  SetViewportOrgEx(c.dc, 10, 300, nullptr);
  // Each unit is two pixels and y is flipped: x = 50 * 2 + 10 = 110 and y = 50 * -2 + 300 = 200.
  POINT p{50, 50};
  LPtoDP(c.dc, &p, 1);
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.y, 200);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  Rectangle(c.dc, 0, 0, 20, 20);  // device 10..50 x 260..300
  EXPECT_EQ(c.At(0, 10), 0u);  // logical (0, 10) is device (10, 280)
  RECT box;
  // The box comes back in logical units. Device x = 0 is (0 - 10) / 2 = -5, and the bottom of the
  // bitmap, y = 400, is (400 - 300) / -2 = -50, the smaller value and so the top.
  GetClipBox(c.dc, &box);
  EXPECT_EQ(box.left, -5);
  EXPECT_EQ(box.top, -50);
  // Isotropic mode keeps the aspect: the smaller scale wins.
  SetMapMode(c.dc, MM_ISOTROPIC);
  // The window extent goes first, because setting the viewport extent is what triggers the
  // adjustment. The scales would be 4 and 2; taking 2 for both reduces the viewport to 200 x 200.
  SetWindowExtEx(c.dc, 100, 100, nullptr);
  SetViewportExtEx(c.dc, 400, 200, nullptr);
  SIZE v;
  GetViewportExtEx(c.dc, &v);
  EXPECT_EQ(v.cx, 200);
  EXPECT_EQ(v.cy, 200);
  // Arcs run counter-clockwise on the device whatever the mapping: from the
  // right (3 o'clock) to the top, through the upper right quarter.
  SetMapMode(c.dc, MM_TEXT);
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  RECT white{0, 0, 400, 400};
  FillRect(c.dc, &white, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExtEx(c.dc, 1, 1, nullptr);
  SetViewportExtEx(c.dc, 1, -1, nullptr);
  SetViewportOrgEx(c.dc, 0, 400, nullptr);  // y up
  Arc(c.dc, 100, 300, 300, 100, 300, 200, 200, 300);  // logical y up: (200, 300) is the top
  // Looks for black in a logical rectangle, since GetPixel maps its coordinates. Logical 240 to
  // 300 on both axes is device rows 100 to 160, the upper right part of the circle around (200,
  // 200).
  auto inked = [&](int l, int t, int r, int b) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        if (GetPixel(c.dc, x, y) == 0) return true;
    return false;
  };
  EXPECT_TRUE(inked(240, 240, 300, 300));  // upper right
  EXPECT_FALSE(inked(100, 100, 160, 160));  // lower left
  SetMapMode(c.dc, MM_TEXT);
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  // World transforms need the advanced mode.
  XFORM twice{2, 0, 0, 2, 5, 0};
  EXPECT_FALSE(SetWorldTransform(c.dc, &twice));
  SetGraphicsMode(c.dc, GM_ADVANCED);
  EXPECT_TRUE(SetWorldTransform(c.dc, &twice));
  // flat has determinant 1 * 4 - 2 * 2 = 0 and cannot be inverted, and bad holds a NaN. Both are
  // refused and the earlier transform stays in force, so (10, 10) still maps to (2 * 10 + 5, 2 *
  // 10) = (25, 20).
  XFORM flat{1, 2, 2, 4, 0, 0}, bad{std::nanf(""), 0, 0, 1, 0, 0};
  EXPECT_FALSE(SetWorldTransform(c.dc, &flat));
  EXPECT_FALSE(SetWorldTransform(c.dc, &bad));
  p = {10, 10};
  LPtoDP(c.dc, &p, 1);
  EXPECT_EQ(p.x, 25);
  EXPECT_EQ(p.y, 20);
}

TEST(GdiSinks, RecordingSinkLogsCalls) {
  auto sink = std::make_unique<KvRecordingSink>();
  // The pointer is taken before the sink is moved into the DC, and is used only while the DC
  // exists.
  KvRecordingSink* log = sink.get();
  HDC dc = KvCreateDCOnSink(std::move(sink));
  HPEN pen = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
  SelectObject(dc, pen);
  Rectangle(dc, 10, 10, 50, 40);
  TextOutW(dc, 1, 2, u"ab", 2);
  // Checked before the stock pen is selected below, as selections are logged too. TextOutW reaches
  // the sink as ExtTextOut.
  ASSERT_EQ(log->Log().size(), 3u);
  EXPECT_EQ(log->Log()[0], "SelectObject(pen 0x1 1 #ff0000)");
  EXPECT_EQ(log->Log()[1], "Rectangle(10,10,50,40)");
  EXPECT_EQ(log->Log()[2], "ExtTextOut(1,2,\"ab\")");
  // A recording sink has no pixels to read back.
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  DeleteDC(dc);
}

}  // namespace
