// Enhanced metafiles recorded through a device context, written, read back,
// replayed and checked by an outside reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/emf.h"
#include "win/emfrecord.h"
#include "win/gdisink.h"

#include "support/raster_fixture.h"
#include "support/temp_files.h"

namespace {

// Pixels that differ between two contexts of w x h, counted in [x0, x1) x [y0, y1).
int Differences(HDC a, HDC b, int x0, int y0, int x1, int y1) {
  // Exact colour comparison with no tolerance; callers allow for rounding through the count they
  // accept. GetPixel takes logical coordinates, so both contexts must map one unit to one pixel.
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (GetPixel(a, x, y) != GetPixel(b, x, y)) ++n;
  return n;
}

// Pixels of a w x h context that are not white.
int Ink(HDC dc, int w, int h) {
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (GetPixel(dc, x, y) != RGB(255, 255, 255)) ++n;
  return n;
}

// One size for the rasters, the recorded frame and the replay rectangle, so a replay into (0, 0,
// kW, kH) is one to one.
constexpr int kW = 240, kH = 160;

// A scene of shapes, pens, hatches, paths, clipping and gradients (no text).
void DrawShapes(HDC dc) {
  const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  for (int i = 0; i < 5; ++i) {
    // GDI draws the dashed styles of CreatePen only at width 1, hence the thin pens. Blue runs
    // from 0 to 160, so each style also has its own colour.
    HPEN p = CreatePen(styles[i], 1, RGB(200, 0, 40 * i));
    HGDIOBJ old = SelectObject(dc, Obj(p));
    MoveToEx(dc, 5, 5 + 4 * i, nullptr);
    LineTo(dc, 115, 5 + 4 * i);
    // GDI does not delete an object that is still selected, so the old pen goes back first. The
    // same order is kept for the other pens, brushes and fonts.
    SelectObject(dc, old);
    DeleteObject(Obj(p));
  }
  LOGBRUSH lb{BS_SOLID, RGB(0, 90, 0), 0};
  HPEN thick = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, &lb, 0, nullptr);
  HGDIOBJ oldPen = SelectObject(dc, Obj(thick));
  // The six hatch styles are consecutive values from 0 to 5 and also place the boxes: style 0
  // spans x 5 to 22, style 5 spans 100 to 117, with a gap of 2 between neighbours.
  for (int h = HS_HORIZONTAL; h <= HS_DIAGCROSS; ++h) {
    HBRUSH b = CreateHatchBrush(h, RGB(0, 0, 160));
    HGDIOBJ old = SelectObject(dc, Obj(b));
    Rectangle(dc, 5 + 19 * h, 30, 22 + 19 * h, 50);
    SelectObject(dc, old);
    DeleteObject(Obj(b));
  }
  SelectObject(dc, oldPen);
  DeleteObject(Obj(thick));
  HBRUSH solid = CreateSolidBrush(RGB(250, 200, 0));
  HGDIOBJ oldBrush = SelectObject(dc, Obj(solid));
  Ellipse(dc, 120, 5, 170, 40);
  RoundRect(dc, 175, 5, 235, 40, 12, 12);
  // Arcs run counterclockwise by default. From the centre (140, 65) the first radial points right
  // and the second up, which leaves the upper right quarter. The chord and the arc below go from
  // right to left, so they show upper halves.
  Pie(dc, 120, 45, 160, 85, 160, 65, 140, 45);
  Chord(dc, 165, 45, 205, 85, 205, 65, 165, 65);
  Arc(dc, 205, 45, 235, 75, 235, 60, 205, 60);
  const POINT tri[] = {{10, 60}, {60, 90}, {10, 95}};
  // The mode stays set for the path further down. Neither triangle crosses itself, so the mode
  // must be recorded but changes no pixel here.
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, tri, 3);
  // One start point, two control points and one end point; each further curve would take three
  // more points.
  const POINT bez[] = {{65, 60}, {80, 100}, {100, 40}, {115, 90}};
  PolyBezier(dc, bez, 4);
  const POINT zig[] = {{5, 100}, {20, 110}, {35, 100}, {50, 110}};
  Polyline(dc, zig, 4);
  // A path, filled and stroked.
  BeginPath(dc);
  // Between BeginPath and EndPath these calls only collect the outline. CloseFigure adds the edge
  // from (85, 150) back to (60, 100), and nothing is drawn until StrokeAndFillPath.
  MoveToEx(dc, 60, 100, nullptr);
  LineTo(dc, 110, 100);
  LineTo(dc, 85, 150);
  CloseFigure(dc);
  EndPath(dc);
  StrokeAndFillPath(dc);
  // Clipping inside a saved state.
  SaveDC(dc);
  // The clip corners lie at most about 28 from the ellipse centre (150, 120), inside its radius of
  // 30. The result is a plain red box; a replay that lost the clip would show a round shape
  // instead.
  IntersectClipRect(dc, 130, 100, 170, 130);
  HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
  SelectObject(dc, Obj(red));
  Ellipse(dc, 120, 90, 180, 150);
  // Pops the latest saved state, which drops the clip and puts the yellow brush back in place of
  // the red one. Only then can red be deleted.
  RestoreDC(dc, -1);
  SelectObject(dc, oldBrush);
  DeleteObject(Obj(red));
  DeleteObject(Obj(solid));
  // TRIVERTEX channels have 16 bits with the 8-bit value in the high byte, so 0xFF00 is full
  // intensity. The fill runs from red at x = 180 to blue at x = 235.
  TRIVERTEX v[2] = {{180, 95, 0xFF00, 0, 0, 0}, {235, 150, 0, 0, 0xFF00, 0}};
  GRADIENT_RECT gr{0, 1};
  GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
  SetPixel(dc, 2, 155, RGB(1, 2, 3));
  RECT fill{5, 120, 50, 150};
  // A stock brush belongs to the system, so it is not deleted after use.
  FillRect(dc, &fill, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

void DrawText(HDC dc) {
  LOGFONTW lf{};
  // A negative height asks for a character height of 16 units; a positive one would ask for the
  // cell height, which includes internal leading.
  lf.lfHeight = -16;
  lf.lfWeight = 400;
  std::u16string face = u"Arial";
  // Copies no terminator; the zeroed LOGFONTW already supplies it.
  for (std::size_t i = 0; i < face.size(); ++i) lf.lfFaceName[i] = face[i];
  HFONT f = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, Obj(f));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 120));
  const std::u16string text = u"Hello World";
  ExtTextOutW(dc, 10, 10, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  // On its baseline: the text stands above the reference point.
  const UINT align = SetTextAlign(dc, TA_BASELINE);
  ExtTextOutW(dc, 10, 90, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  SetTextAlign(dc, align);
  // Escapement is in tenths of a degree, counterclockwise, so 900 makes the string climb from
  // (200, 150). The rest of the font description is reused unchanged.
  lf.lfEscapement = 900;
  HFONT up = CreateFontIndirectW(&lf);
  SelectObject(dc, Obj(up));
  ExtTextOutW(dc, 200, 150, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  // The first font left the context when the second was selected, and this takes the second out
  // too, so both can be deleted.
  SelectObject(dc, old);
  DeleteObject(Obj(f));
  DeleteObject(Obj(up));
}

// The frame, in 0.01 mm, of w x h pixels of the screen.
RECT FrameOf(int w, int h) {
  HDC screen = GetDC(nullptr);
  const double mmx = GetDeviceCaps(screen, HORZSIZE), pxx = GetDeviceCaps(screen, HORZRES);
  const double mmy = GetDeviceCaps(screen, VERTSIZE), pxy = GetDeviceCaps(screen, VERTRES);
  ReleaseDC(nullptr, screen);
  // Millimetres times 100 gives the frame's unit, and adding 0.5 makes the truncating cast round
  // to nearest. On a screen of 1920 pixels and 508 mm, 240 pixels become 240 * 508 * 100 / 1920 =
  // 6350.
  return RECT{0, 0, static_cast<LONG>(w * mmx * 100 / pxx + 0.5), static_cast<LONG>(h * mmy * 100 / pxy + 0.5)};
}

// Records one call of draw and returns a handle the caller must delete. With a null file the
// metafile stays in memory.
HENHMETAFILE Recorded(void (*draw)(HDC), const char16_t* file = nullptr) {
  const RECT frame = FrameOf(kW, kH);
  // The null reference context means the screen, the same device FrameOf measures. The description
  // is two strings, each ended by a NUL, and the literal's own terminator closes the list.
  HDC dc = CreateEnhMetaFileW(nullptr, file, &frame, u"test\0scene\0");
  // ASSERT_NE returns without a value and would not compile in a function that returns a handle.
  // Callers that need a valid result assert on it themselves.
  EXPECT_NE(dc, nullptr);
  draw(dc);
  return CloseEnhMetaFile(dc);
}

}  // namespace

// The same function draws directly and through a recording. As nothing is scaled, rounding gives
// no excuse and not one pixel may differ.
TEST(EmfPlayback, ShapesReplayToTheSamePixels) {
  Raster direct(kW, kH), played(kW, kH);
  DrawShapes(direct.dc);
  HENHMETAFILE mf = Recorded(DrawShapes);
  ASSERT_NE(mf, nullptr);
  const RECT rc{0, 0, kW, kH};
  EXPECT_TRUE(PlayEnhMetaFile(played.dc, mf, &rc));
  EXPECT_EQ(Differences(direct.dc, played.dc, 0, 0, kW, kH), 0);
  EXPECT_TRUE(DeleteEnhMetaFile(mf));
}

// Shapes given by a box, drawn under a turning world transform.
void DrawTurnedShapes(HDC dc) {
  // SetWorldTransform fails in the compatible mode, so the advanced mode has to come first. The
  // old mode is kept for the end.
  const int mode = SetGraphicsMode(dc, GM_ADVANCED);
  const double a = 0.5235987755982988;  // 30 degrees
  const FLOAT c = static_cast<FLOAT>(std::cos(a)), s = static_cast<FLOAT>(std::sin(a));
  // The offsets keep the centre (120, 80) fixed: for x, 120c - 80s + (120 - 120c + 80s) = 120. The
  // turned shapes therefore stay around the middle of the raster.
  const XFORM turn{c, s, -s, c, static_cast<FLOAT>(120 - 120 * c + 80 * s), static_cast<FLOAT>(80 - 120 * s - 80 * c)};
  SetWorldTransform(dc, &turn);
  HBRUSH b = CreateSolidBrush(RGB(0, 160, 0));
  HPEN p = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, Obj(b)), oldPen = SelectObject(dc, Obj(p));
  Rectangle(dc, 60, 65, 180, 95);  // a wide, low frame: turned, never a thin bar
  Ellipse(dc, 20, 20, 80, 40);
  RoundRect(dc, 150, 110, 220, 140, 16, 16);
  Pie(dc, 150, 10, 210, 60, 210, 35, 180, 10);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(Obj(b));
  DeleteObject(Obj(p));
  const XFORM identity{1, 0, 0, 1, 0, 0};
  // GDI refuses to return to the compatible mode while the world transform is anything but
  // identity, so the reset comes before the mode change.
  SetWorldTransform(dc, &identity);
  SetGraphicsMode(dc, mode);
}

TEST(EmfPlayback, TurnedShapesReplayTurned) {
  Raster direct(kW, kH), played(kW, kH);
  DrawTurnedShapes(direct.dc);
  HENHMETAFILE mf = Recorded(DrawTurnedShapes);
  ASSERT_NE(mf, nullptr);
  const RECT rc{0, 0, kW, kH};
  EXPECT_TRUE(PlayEnhMetaFile(played.dc, mf, &rc));
  const int ink = Ink(direct.dc, kW, kH);
  // Guards the next check: a blank direct drawing would match a blank replay.
  EXPECT_GT(ink, 4000);
  // One percent of the drawn pixels may differ, since turned edges can round differently. With
  // 8000 drawn pixels that allows 80.
  EXPECT_LE(Differences(direct.dc, played.dc, 0, 0, kW, kH), ink / 100);
  // The frame's turned corner (its top-left, about (81, 38)) is drawn.
  EXPECT_EQ(GetPixel(played.dc, 82, 42), GetPixel(direct.dc, 82, 42));
  // Turned back about (120, 80), this pixel is roughly (68, 66), on the 3 wide top edge at y = 65.
  // A frame replayed without the turn would leave it white.
  EXPECT_NE(GetPixel(played.dc, 82, 42), RGB(255, 255, 255));
  // The target's own mode and transform are as they were.
  EXPECT_EQ(GetGraphicsMode(played.dc), GM_COMPATIBLE);

  // Played twice as large: the shapes and their pens as drawn at scale 2.
  Raster direct2(2 * kW, 2 * kH), played2(2 * kW, 2 * kH);
  // The extents are ignored in MM_TEXT, so the mode is set first. One logical unit then covers two
  // pixels, and because the page mapping follows the world transform, the same drawing function
  // serves unchanged.
  SetMapMode(direct2.dc, MM_ANISOTROPIC);
  SetWindowExtEx(direct2.dc, 1, 1, nullptr);
  SetViewportExtEx(direct2.dc, 2, 2, nullptr);
  DrawTurnedShapes(direct2.dc);
  // Ink and Differences read through GetPixel in logical units, so at scale 2 they would step over
  // pixels. MM_TEXT makes one unit one pixel again.
  SetMapMode(direct2.dc, MM_TEXT);
  const RECT rc2{0, 0, 2 * kW, 2 * kH};
  EXPECT_TRUE(PlayEnhMetaFile(played2.dc, mf, &rc2));
  const int ink2 = Ink(direct2.dc, 2 * kW, 2 * kH);
  // Doubling both sides gives about four times the area; a factor of 3 leaves room for rounding
  // but still fails if the drawing or its pens were not enlarged.
  EXPECT_GT(ink2, 3 * ink);
  EXPECT_LE(Differences(direct2.dc, played2.dc, 0, 0, 2 * kW, 2 * kH), ink2 / 50);
  DeleteEnhMetaFile(mf);
}

TEST(EmfPlayback, TextReplaysCloseToDirectDrawing) {
  Raster direct(kW, kH), played(kW, kH);
  DrawText(direct.dc);
  HENHMETAFILE mf = Recorded(DrawText);
  const RECT rc{0, 0, kW, kH};
  EXPECT_TRUE(PlayEnhMetaFile(played.dc, mf, &rc));
  const int ink = Ink(direct.dc, kW, kH);
  EXPECT_GT(ink, 100);
  // Text gets a looser limit than shapes, five percent of the drawn pixels: with 400 of them, 20
  // may differ.
  EXPECT_LE(Differences(direct.dc, played.dc, 0, 0, kW, kH), ink / 20);
  DeleteEnhMetaFile(mf);
}

TEST(EmfPlayback, FrameIsScaledToTheTargetRectangle) {
  HENHMETAFILE mf = Recorded([](HDC dc) {
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dc, Obj(b));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 40, 40, 81, 81);  // the null pen fills 40..79
    SelectObject(dc, old);
    DeleteObject(Obj(b));
  });
  Raster target(2 * kW, 2 * kH);
  // A source point (x, y) lands at (10 + 2x, 20 + 2y), so the square 40..79 covers 90..169 across
  // and 100..179 down.
  const RECT rc{10, 20, 10 + 2 * kW, 20 + 2 * kH};
  EXPECT_TRUE(PlayEnhMetaFile(target.dc, mf, &rc));
  // Two samples lie just inside opposite corners, and the next two lie two pixels outside the left
  // and right edges. A wrong offset or scale moves an edge past one of them.
  EXPECT_EQ(GetPixel(target.dc, 10 + 80 + 2, 20 + 80 + 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(target.dc, 10 + 158, 20 + 158), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(target.dc, 10 + 78, 20 + 100), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(target.dc, 10 + 162, 20 + 100), RGB(255, 255, 255));
  DeleteEnhMetaFile(mf);
}

TEST(EmfFiles, SameDrawingSameBytesAndOutsideReaderAccepts) {
  kvtest::TempDir dir("emf");
  const std::string path = (dir.path / "scene.emf").string();
  const std::u16string wpath(path.begin(), path.end());
  // One recording goes to a file and one stays in memory; the drawing is the same, so the
  // destination must not influence the bytes.
  HENHMETAFILE a = Recorded([](HDC dc) {
    DrawShapes(dc);
    DrawText(dc);
  }, wpath.c_str());
  HENHMETAFILE b = Recorded([](HDC dc) {
    DrawShapes(dc);
    DrawText(dc);
  });
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // A zero size with a null buffer only asks for the length; the data is fetched by a second call.
  const UINT n = GetEnhMetaFileBits(a, 0, nullptr);
  ASSERT_GT(n, 108u);
  std::vector<BYTE> ba(n), bb(GetEnhMetaFileBits(b, 0, nullptr));
  EXPECT_EQ(GetEnhMetaFileBits(a, n - 1, ba.data()), 0u);  // too small a buffer
  ASSERT_EQ(GetEnhMetaFileBits(a, n, ba.data()), n);
  GetEnhMetaFileBits(b, static_cast<UINT>(bb.size()), bb.data());
  // Equality holds only if nothing that varies between recordings, such as a time, a handle value
  // or uninitialised padding, reaches the bytes.
  EXPECT_EQ(ba, bb);

  // The file holds the same bytes and reads back.
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<BYTE> onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(onDisk, ba);
  EXPECT_TRUE(KvLooksLikeEmf(onDisk.data(), onDisk.size()));
  EXPECT_FALSE(KvLooksLikeWmf(onDisk.data(), onDisk.size()));
  HENHMETAFILE back = GetEnhMetaFileW(wpath.c_str());
  ASSERT_NE(back, nullptr);
  ENHMETAHEADER h{};
  ASSERT_EQ(GetEnhMetaFileHeader(back, sizeof h, &h), sizeof h);
  EXPECT_EQ(h.dSignature, ENHMETA_SIGNATURE);
  EXPECT_EQ(h.nVersion, 0x10000u);
  EXPECT_EQ(h.nBytes, n);
  EXPECT_EQ(h.rclFrame.right, FrameOf(kW, kH).right);
  // Slot 0 of the handle table is reserved, so a count above 1 means that at least one created
  // object was recorded.
  EXPECT_GT(h.nHandles, 1);
  EXPECT_LE(h.rclBounds.left, 5);  // the bounds hold the drawing
  // The rounded box and the gradient end at 235, which is exclusive, so 234 is the last column
  // drawn.
  EXPECT_GE(h.rclBounds.right, 234);
  EXPECT_EQ(GetEnhMetaFileDescriptionW(back, 0, nullptr), 12u);  // "test\0scene\0\0"

  // emf2svg reads it without error.
  const std::string svg = path + ".svg";
  const std::string cmd = "emf2svg-conv -i '" + path + "' -o '" + svg + "' > /dev/null 2>&1";
  // The converter must be on the path: if it cannot be started, the shell returns a nonzero status
  // and the test fails.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream s(svg);
  const std::string text((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<svg"), std::string::npos);
  // Finding the words whole shows that the text was recorded as characters, not as outlines.
  EXPECT_NE(text.find("Hello World"), std::string::npos);
  for (HENHMETAFILE m : {a, b, back}) DeleteEnhMetaFile(m);
}

TEST(EmfFiles, BadHandlesAndBadBytesFailCleanly) {
  HENHMETAFILE mf = Recorded(DrawShapes);
  // The bytes are copied out before the handle is deleted, since the truncation loop below needs
  // them afterwards.
  std::vector<BYTE> bytes(GetEnhMetaFileBits(mf, 0, nullptr));
  GetEnhMetaFileBits(mf, static_cast<UINT>(bytes.size()), bytes.data());
  // Other metafiles may be alive in the process, so only the change in this count is checked, not
  // its value.
  const std::size_t live = KvEnhMetaFileCount();
  EXPECT_TRUE(DeleteEnhMetaFile(mf));
  EXPECT_EQ(KvEnhMetaFileCount(), live - 1);
  // A deleted handle.
  Raster r(10, 10);
  const RECT rc{0, 0, 10, 10};
  // From here mf is a stale value, and each call must recognise it and answer with its failure
  // result.
  EXPECT_FALSE(DeleteEnhMetaFile(mf));
  EXPECT_FALSE(PlayEnhMetaFile(r.dc, mf, &rc));
  EXPECT_EQ(GetEnhMetaFileBits(mf, 0, nullptr), 0u);
  EXPECT_EQ(GetEnhMetaFileHeader(mf, 0, nullptr), 0u);
  EXPECT_EQ(CopyEnhMetaFileW(mf, nullptr), nullptr);
  EXPECT_EQ(CloseEnhMetaFile(r.dc), nullptr);  // not a recording
  EXPECT_EQ(GetEnhMetaFileW(u"/nonexistent/x.emf"), nullptr);
  // Truncated bytes never make a metafile.
  for (std::size_t n = 0; n < bytes.size(); n += 13) EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(n), bytes.data()), nullptr);
  EXPECT_EQ(SetEnhMetaFileBits(0, nullptr), nullptr);
  // The complete bytes are accepted, so it was the missing tail that made the shorter ones fail.
  HENHMETAFILE whole = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_NE(whole, nullptr);
  DeleteEnhMetaFile(whole);
}

TEST(EmfPlayback, BadObjectIndexesFailTheRecordOnly) {
  using namespace emf;
  Header h;
  h.frame = RECTL{0, 0, 264, 264};  // ~10 px
  h.device = SIZE{1920, 1080};
  h.millimeters = SIZE{508, 286};
  // Two handles are the reserved slot 0 and one usable slot, so index 1 is the only one a record
  // may create.
  h.handles = 2;
  auto rec = [](std::uint32_t type, std::vector<std::int32_t> w) {
    emf::Record r;
    r.type = type;
    r.words = std::move(w);
    return r;
  };
  // The broken records come first, so the later ones show that playback went on. Slot 1 gets a
  // blue brush, as 0xFF0000 holds blue in the high byte, and with the null pen the box 0..11 fills
  // pixels 0 to 9.
  std::vector<emf::Record> recs = {
      rec(EMR_SELECTOBJECT, {7}),                       // never created
      rec(EMR_DELETEOBJECT, {1}),                       // empty slot
      rec(EMR_CREATEBRUSHINDIRECT, {9, 0, 0xFF, 0}),    // beyond the table
      rec(EMR_SELECTOBJECT, {static_cast<std::int32_t>(kStockObject + 99)}),
      rec(EMR_RESTOREDC, {-3}),                         // nothing saved
      rec(EMR_CREATEBRUSHINDIRECT, {1, 0, 0xFF0000, 0}),
      rec(EMR_SELECTOBJECT, {1}),
      rec(EMR_SELECTOBJECT, {static_cast<std::int32_t>(kStockObject + NULL_PEN)}),
      rec(EMR_RECTANGLE, {0, 0, 11, 11}),
      rec(EMR_EOF, {0, 16, 0}),
  };
  std::vector<std::uint8_t> bytes;
  // Indexes are not checked while encoding or loading; they only fail during playback, which is
  // what this test needs.
  ASSERT_TRUE(EncodeFile(h, recs, bytes));
  HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_NE(mf, nullptr);
  Raster r(10, 10);
  const RECT rc{0, 0, 10, 10};
  // The result reports that some record failed, not that playback stopped there.
  EXPECT_FALSE(PlayEnhMetaFile(r.dc, mf, &rc));
  EXPECT_EQ(GetPixel(r.dc, 5, 5), RGB(0, 0, 255));  // the good records still drew
  DeleteEnhMetaFile(mf);
}

TEST(EmfPlayback, PlaysIntoAnotherRecordingAndRestoresTheTargetState) {
  HENHMETAFILE inner = Recorded(DrawShapes);
  const RECT frame = FrameOf(kW, kH);
  HDC outer = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  // Set before playing, so the check afterwards shows that the colours DrawShapes leaves behind or
  // the player sets do not leak into the target.
  SetTextColor(outer, RGB(1, 2, 3));
  const RECT rc{0, 0, kW, kH};
  EXPECT_TRUE(PlayEnhMetaFile(outer, inner, &rc));
  EXPECT_EQ(GetTextColor(outer), RGB(1, 2, 3));
  HENHMETAFILE copy = CloseEnhMetaFile(outer);
  ASSERT_NE(copy, nullptr);
  Raster a(kW, kH), b(kW, kH);
  PlayEnhMetaFile(a.dc, inner, &rc);
  PlayEnhMetaFile(b.dc, copy, &rc);
  // The second recording has the same frame and was filled one to one, so it must replay exactly
  // like the first.
  EXPECT_EQ(Differences(a.dc, b.dc, 0, 0, kW, kH), 0);
  DeleteEnhMetaFile(inner);
  DeleteEnhMetaFile(copy);
}

TEST(EmfPlayback, PlaysIntoAPdfDocument) {
  HENHMETAFILE mf = Recorded([](HDC dc) {
    DrawShapes(dc);
    DrawText(dc);
  });
  kvtest::TempDir dir("emf");
  const std::string path = (dir.path / "scene.pdf").string();
  HDC pdf = KvCreatePdfDC(path.c_str(), 300, 200, 96);
  ASSERT_NE(pdf, nullptr);
  DOCINFOW di{static_cast<int>(sizeof(DOCINFOW)), u"scene", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(pdf, &di), 0);
  StartPage(pdf);
  // The scene ends at (250, 170), inside the 300 by 200 page.
  const RECT rc{10, 10, 10 + kW, 10 + kH};
  EXPECT_TRUE(PlayEnhMetaFile(pdf, mf, &rc));
  EndPage(pdf);
  EndDoc(pdf);
  // The page, the document and the context are closed in this order before pdfinfo reads the file.
  DeleteDC(pdf);
  EXPECT_EQ(std::system(("pdfinfo '" + path + "' > /dev/null 2>&1").c_str()), 0);
  DeleteEnhMetaFile(mf);
}
