// GDI+ calls: lines, curves and arcs on contexts and bitmaps; bitmaps from DC
// bitmaps, icons, files and metafiles; pixel reads; PNG encoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "win/gdiplus.h"
#include "win/gdisink.h"
#include "win/imageicon.h"

#include "support/raster_fixture.h"
#include "support/temp_files.h"

using namespace Gdiplus;

namespace {

// Draws small known pictures through GDI+ objects and checks what comes out: single pixels,
// returned statuses, a log of recorded calls, or files read back. Drawing and pixel reads share
// one context or bitmap, so the order matters: a bitmap leaves its context before it is wrapped,
// and a Graphics on a recording or PDF context ends before that context is read or closed. The
// metafile tests record on a frame computed from the screen's size and resolution, so a picture
// drawn in pixels comes back with that pixel size. Destroyed icon and metafile handles are passed
// in again on purpose, to see that they are refused.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Pixels of a row that are neither white nor the pure pen colour.
int Blended(HDC dc, int y, int x0, int x1, COLORREF pen) {
  int n = 0;
  for (int x = x0; x < x1; ++x) {
    const COLORREF c = GetPixel(dc, x, y);
    // The comparison is exact, so a pixel one step away from the pen colour in a single channel
    // already counts as blended.
    if (c != RGB(255, 255, 255) && c != pen) ++n;
  }
  return n;
}

}  // namespace

TEST(GdiplusGraphics, AntiAliasedLinesBlendAndPlainLinesDoNot) {
  // The line falls one row for every two columns, so it keeps crossing pixel boundaries. Smoothing
  // has to show there as in-between tones, and its absence as pure black steps.
  for (SmoothingMode mode : {SmoothingModeHighQuality, SmoothingModeNone}) {
    Raster r(60, 60);
    Graphics g(r.dc);
    ASSERT_EQ(g.SetSmoothingMode(mode), Ok);
    Pen pen(Color(255, 0, 0, 0), 1.0f);
    ASSERT_EQ(g.DrawLine(&pen, 5.0f, 5.0f, 55.0f, 30.0f), Ok);
    int ink = 0;
    for (int x = 0; x < 60; ++x)
      for (int y = 0; y < 60; ++y)
        if (GetPixel(r.dc, x, y) != RGB(255, 255, 255)) ++ink;
    // The line spans 50 columns with at least about one pixel in each; 40 leaves room for how the
    // ends are treated. Without this check, an empty picture would pass the plain mode's test for
    // no blended pixels.
    EXPECT_GT(ink, 40);
    int blended = 0;
    for (int y = 0; y < 60; ++y) blended += Blended(r.dc, y, 0, 60, RGB(0, 0, 0));
    if (mode == SmoothingModeHighQuality) {
      EXPECT_GT(blended, 10);
    } else {
      EXPECT_EQ(blended, 0);
    }
  }
}

TEST(GdiplusGraphics, ArcsBeziersAndDashesLandWhereExpected) {
  Raster r(100, 100);
  Graphics g(r.dc);
  g.SetSmoothingMode(SmoothingModeNone);
  Pen pen(Color(255, 0, 0, 255), 3.0f);
  // A quarter from 0 degrees clockwise to 90: the right and bottom of the circle.
  ASSERT_EQ(g.DrawArc(&pen, 10.0f, 10.0f, 80.0f, 80.0f, 0.0f, 90.0f), Ok);
  // The box has its centre at (50, 50) and a radius of 40, so the 3-pixel pen covers distances
  // from 38.5 to 41.5. Pixel 89 spans 39 to 40 from the centre and lies inside that ring; pixel 10
  // is its mirror image on the side the sweep leaves out.
  EXPECT_EQ(GetPixel(r.dc, 50, 89), RGB(0, 0, 255));  // bottom
  EXPECT_EQ(GetPixel(r.dc, 89, 50), RGB(0, 0, 255));  // right
  EXPECT_EQ(GetPixel(r.dc, 50, 10), RGB(255, 255, 255));  // top: not in the sweep
  EXPECT_EQ(GetPixel(r.dc, 10, 50), RGB(255, 255, 255));  // left
  // All four control points share y = 95, so the curve is a straight stroke. Halfway along, x is
  // (10 + 3*30 + 3*70 + 90) / 8 = 50, the pixel read below.
  const PointF bez[4] = {{10, 95}, {30, 95}, {70, 95}, {90, 95}};
  ASSERT_EQ(g.DrawBeziers(&pen, bez, 4), Ok);
  EXPECT_EQ(GetPixel(r.dc, 50, 95), RGB(0, 0, 255));
  // Bad counts are refused.
  EXPECT_EQ(g.DrawBeziers(&pen, bez, 3), InvalidParameter);
  // A polyline needs at least two points, as a Bézier chain needs four and then three more for
  // each further curve.
  EXPECT_EQ(g.DrawLines(&pen, bez, 1), InvalidParameter);
  EXPECT_EQ(g.DrawLine(nullptr, 0.0f, 0.0f, 1.0f, 1.0f), InvalidParameter);
  // A dashed line has gaps.
  Raster d(100, 10);
  Graphics gd(d.dc);
  Pen dash(Color(255, 0, 0, 0), 2.0f);
  dash.SetDashStyle(DashStyleDash);
  gd.DrawLine(&dash, 0.0f, 5.0f, 100.0f, 5.0f);
  int on = 0;
  for (int x = 0; x < 100; ++x)
    if (GetPixel(d.dc, x, 5) == RGB(0, 0, 0)) ++on;
  // GDI+ dashes are three pen widths long with gaps of one: 6 pixels on and 2 off here, or about
  // 75 of the 100. A solid line would give 100 and fail the upper bound.
  EXPECT_GT(on, 60);
  EXPECT_LT(on, 90);
}

TEST(GdiplusGraphics, RecordingContextsGetEquivalentGdiCalls) {
  auto sink = std::make_unique<KvRecordingSink>();
  // The raw pointer is taken before the move empties the unique_ptr. The sink then belongs to the
  // context, so the log is read before DeleteDC.
  KvRecordingSink* log = sink.get();
  HDC dc = KvCreateDCOnSink(std::move(sink));
  ASSERT_NE(dc, nullptr);
  {
    Graphics g(dc);
    Pen pen(Color(255, 255, 0, 0), 2.0f);
    EXPECT_EQ(g.DrawLine(&pen, 1.0f, 2.0f, 30.0f, 40.0f), Ok);
    const PointF bez[4] = {{0, 0}, {10, 0}, {20, 10}, {30, 10}};
    EXPECT_EQ(g.DrawBeziers(&pen, bez, 4), Ok);
    EXPECT_EQ(g.DrawArc(&pen, 0.0f, 0.0f, 20.0f, 20.0f, 0.0f, 90.0f), Ok);
  }
  std::string all;
  // Joining the log lets each search match a call name anywhere, whatever its position, count or
  // arguments, and prints the whole log when one is absent.
  for (const std::string& line : log->Log()) all += line + "\n";
  EXPECT_NE(all.find("Polyline"), std::string::npos) << all;
  EXPECT_NE(all.find("PolyBezier"), std::string::npos) << all;
  EXPECT_NE(all.find("Arc"), std::string::npos) << all;
  DeleteDC(dc);
}

TEST(GdiplusBitmap, FromDcBitmapsIconsAndPixelReads) {
  Raster r(20, 10);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The right and bottom edges are not filled: red covers x 5 to 9 and y 2 to 5, so (6, 3) is
  // inside.
  RECT rc{5, 2, 10, 6};
  FillRect(r.dc, &rc, red);
  DeleteObject(Obj(red));
  SelectObject(r.dc, r.old);  // a bitmap is read while not selected
  Bitmap b(r.bm, nullptr);
  ASSERT_EQ(b.GetLastStatus(), Ok);
  EXPECT_EQ(b.GetWidth(), 20u);
  EXPECT_EQ(b.GetHeight(), 10u);
  EXPECT_EQ(b.GetPixelFormat(), PixelFormat32bppRGB);
  Color c;
  ASSERT_EQ(b.GetPixel(6, 3, &c), Ok);
  EXPECT_EQ(c.GetValue(), 0xFFFF0000u);
  ASSERT_EQ(b.GetPixel(0, 0, &c), Ok);
  EXPECT_EQ(c.GetValue(), 0xFFFFFFFFu);
  // Valid columns are 0 to 19, so 20 is the first one outside.
  EXPECT_EQ(b.GetPixel(20, 0, &c), InvalidParameter);
  EXPECT_EQ(b.GetPixel(0, -1, &c), InvalidParameter);
  // Selects the bitmap again and keeps the displaced object in r.old, the state the Raster was in
  // before the read.
  r.old = SelectObject(r.dc, Obj(r.bm));

  KvImage im;
  im.width = 2;
  im.height = 1;
  // Pixels are ARGB with plain, not premultiplied, colour: a half-transparent red, then a fully
  // transparent one. Alpha must survive exactly, while red may lose one step to rounding.
  im.px = {0x80FF0000u, 0x00000000u};
  im.hasAlpha = true;
  HICON icon = KvCreateIconFromImage(im);
  Bitmap fromIcon(icon);
  ASSERT_EQ(fromIcon.GetLastStatus(), Ok);
  ASSERT_EQ(fromIcon.GetPixel(0, 0, &c), Ok);
  EXPECT_EQ(c.GetA(), 0x80);
  EXPECT_GE(c.GetR(), 0xFE);
  fromIcon.GetPixel(1, 0, &c);
  EXPECT_EQ(c.GetA(), 0);
  EXPECT_TRUE(KvDestroyIcon(icon));
  EXPECT_FALSE(KvDestroyIcon(icon));

  // Bad sources leave a bitmap whose status says so.
  Bitmap none(static_cast<HBITMAP>(nullptr), nullptr);
  EXPECT_EQ(none.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(none.GetWidth(), 0u);
  // The icon was destroyed above, so its handle value is stale. The class reports that through its
  // status, the flat call through its result, with the output pointer still null.
  Bitmap stale(icon);
  EXPECT_EQ(stale.GetLastStatus(), InvalidParameter);
  GpBitmap* out = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromHICON(icon, &out), InvalidParameter);
  EXPECT_EQ(out, nullptr);
}

TEST(GdiplusBitmap, PngFilesAreDeterministicAndReadBack) {
  Bitmap b(16, 8);
  Graphics g(&b);
  g.Clear(Color(255, 255, 255, 255));
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  // A translucent, smoothed pen leaves many mixed tones, so the comparison after reading back
  // covers more than pure colours.
  Pen pen(Color(200, 0, 128, 0), 2.0f);
  g.DrawLine(&pen, 0.0f, 0.0f, 16.0f, 8.0f);
  CLSID png{};
  ASSERT_TRUE(GetEncoderClsid(u"image/png", &png));
  EXPECT_EQ(png, CLSID_PngEncoder);
  EXPECT_FALSE(GetEncoderClsid(u"image/x-none", nullptr));
  UINT n = 0, size = 0;
  ASSERT_EQ(GetImageEncodersSize(&n, &size), Ok);
  // The size is a byte count for the whole list, not a number of entries, so the buffer is
  // allocated in bytes and viewed as ImageCodecInfo. It has to outlive every use of codecs.
  std::vector<std::uint8_t> buf(size);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(buf.data());
  ASSERT_EQ(GetImageEncoders(n, size, codecs), Ok);
  // The fixed index makes the order of the encoder list part of what is tested.
  EXPECT_EQ(std::u16string(codecs[1].MimeType), u"image/png");

  kvtest::TempDir dir("gdip");
  const std::string p1 = (dir.path / "a.png").string(), p2 = (dir.path / "b.png").string();
  ASSERT_EQ(b.Save(Wide(p1).c_str(), &png), Ok);
  ASSERT_EQ(b.Save(Wide(p2).c_str(), &png), Ok);
  auto read = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  // Equal bytes from two saves mean that nothing varying between them, such as a time, enters the
  // file.
  EXPECT_EQ(read(p1), read(p2));
  Bitmap back(Wide(p1).c_str());
  ASSERT_EQ(back.GetLastStatus(), Ok);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      Color a, c;
      b.GetPixel(x, y, &a);
      back.GetPixel(x, y, &c);
      EXPECT_EQ(a.GetValue(), c.GetValue()) << x << "," << y;
    }
  // Saving into a directory that does not exist gives the general Win32Error; only opening a file
  // that is not there, as below, gives FileNotFound.
  EXPECT_EQ(b.Save(u"/nonexistent/dir/x.png", &png), Win32Error);

  Bitmap missing(u"/nonexistent/x.png");
  EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
  // The eight bytes of the PNG signature are right and the rest is text, so recognising the
  // signature must not be enough to accept the data.
  const char junk[] = "\x89PNG\r\n\x1a\nnot really";
  Bitmap bad(junk, sizeof junk);
  EXPECT_EQ(bad.GetLastStatus(), UnknownImageFormat);
  EXPECT_EQ(bad.GetLastStatus(), Ok);  // read and reset
}

TEST(GdiplusMetafile, RendersIntoABitmapWithTransparentBackground) {
  HDC screen = GetDC(nullptr);
  // Frames are in hundredths of a millimetre. On a screen 320 mm and 1280 pixels wide, 40 pixels
  // become 40 * 32000 / 1280 = 1000, or 10 mm.
  const RECT frame{0, 0, MulDiv(40, GetDeviceCaps(screen, HORZSIZE) * 100, GetDeviceCaps(screen, HORZRES)),
                   MulDiv(20, GetDeviceCaps(screen, VERTSIZE) * 100, GetDeviceCaps(screen, VERTRES))};
  ReleaseDC(nullptr, screen);
  HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(rec, Obj(blue));
  Rectangle(rec, 0, 0, 40, 20);
  SelectObject(rec, old);
  DeleteObject(Obj(blue));
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  ASSERT_NE(emf, nullptr);
  GpMetafile* mf = nullptr;
  ASSERT_EQ(GdipCreateMetafileFromEmf(emf, FALSE, &mf), Ok);
  EXPECT_EQ(mf->GetWidth(), 40u);
  EXPECT_EQ(mf->GetHeight(), 20u);
  // Twice the picture's size, so drawing stretches it by two: (40, 20) here is the recorded point
  // (20, 10), well inside the blue.
  Bitmap bmp(80, 40);
  Graphics g(&bmp);
  ASSERT_EQ(g.DrawImage(mf, 0, 0, 80, 40), Ok);
  Color c;
  bmp.GetPixel(40, 20, &c);
  EXPECT_EQ(c.GetValue(), 0xFF0000FFu);
  bmp.GetPixel(0, 10, &c);  // the outline: a cosmetic pen stays one pixel wide
  EXPECT_EQ(c.GetValue(), 0xFF000000u);
  GdipDisposeImage(mf);
  EXPECT_TRUE(KvIsEnhMetaFile(emf));  // not deleted without deleteEmf
  // TRUE hands the metafile over: the caller's handle stops being valid at once, and the bytes are
  // then reached through the handle mf gives.
  EXPECT_EQ(GdipCreateMetafileFromEmf(emf, TRUE, &mf), Ok);
  EXPECT_FALSE(KvIsEnhMetaFile(emf));
  // A bitmap straight from the metafile bytes: transparent around the picture.
  const std::vector<std::uint8_t> bytes = KvEnhMetaFileBytes(reinterpret_cast<Metafile*>(mf)->GetHENHMETAFILE());
  Bitmap fromBytes(bytes.data(), bytes.size());
  ASSERT_EQ(fromBytes.GetLastStatus(), Ok);
  EXPECT_EQ(fromBytes.GetWidth(), 40u);
  GdipDisposeImage(mf);
  EXPECT_EQ(GdipCreateMetafileFromEmf(emf, FALSE, &mf), InvalidParameter);  // deleted handle
}

// A metafile whose frame claims a huge size (as a damaged file may) is drawn
// into a bitmap of at most 8 million pixels with its proportions.
TEST(GdiplusMetafile, AHugeFrameIsDrawnSmallerWithItsProportions) {
  HDC screen = GetDC(nullptr);
  const int w = 20000, h = 10000;  // device pixels
  const RECT frame{0, 0, MulDiv(w, GetDeviceCaps(screen, HORZSIZE) * 100, GetDeviceCaps(screen, HORZRES)),
                   MulDiv(h, GetDeviceCaps(screen, VERTSIZE) * 100, GetDeviceCaps(screen, VERTRES))};
  ReleaseDC(nullptr, screen);
  HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  Rectangle(rec, 0, 0, w, h);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  ASSERT_NE(emf, nullptr);
  const std::vector<std::uint8_t> bytes = KvEnhMetaFileBytes(emf);
  DeleteEnhMetaFile(emf);
  Bitmap bmp(bytes.data(), bytes.size());
  ASSERT_EQ(bmp.GetLastStatus(), Ok);
  // Widening the first factor makes the multiplication 64-bit, so a huge size cannot wrap round
  // and slip under the limit.
  const std::uint64_t px = std::uint64_t{bmp.GetWidth()} * bmp.GetHeight();
  EXPECT_LE(px, 8u * 1024 * 1024);
  // At two to one, the limit of 8388608 pixels is met by 4096 x 2048. The lower bound makes sure
  // the picture is not shrunk much further than it must be.
  EXPECT_GT(px, 7u * 1024 * 1024);
  EXPECT_NEAR(static_cast<double>(bmp.GetWidth()) / bmp.GetHeight(), 2.0, 0.01);
}

namespace {
// The bytes of a metafile recorded on a frame of w x h screen pixels.
template <class Draw>
std::vector<std::uint8_t> MetafileBytes(int w, int h, Draw draw) {
  HDC screen = GetDC(nullptr);
  const RECT frame{0, 0, MulDiv(w, GetDeviceCaps(screen, HORZSIZE) * 100, GetDeviceCaps(screen, HORZRES)),
                   MulDiv(h, GetDeviceCaps(screen, VERTSIZE) * 100, GetDeviceCaps(screen, VERTRES))};
  ReleaseDC(nullptr, screen);
  HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  draw(rec);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  // The bytes can be taken only after recording is closed. They are copied out before the handle
  // is deleted, and a failed recording gives an empty vector, which callers have to check.
  std::vector<std::uint8_t> bytes = emf ? KvEnhMetaFileBytes(emf) : std::vector<std::uint8_t>{};
  if (emf) DeleteEnhMetaFile(emf);
  return bytes;
}
}  // namespace

// A bitmap from metafile bytes is transparent wherever the metafile draws
// nothing, also beside a figure on the same rows, and keeps a black figure
// (black on black) and a white one (white on white), each on rows of its own,
// opaque; at its own size and with a frame drawn smaller than it claims alike.
TEST(GdiplusMetafile, TransparentOnlyWhereNothingIsDrawn) {
  const struct { int w, h; } frames[] = {{200, 100}, {20000, 10000}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.w);
    const std::vector<std::uint8_t> bytes = MetafileBytes(f.w, f.h, [&](HDC rec) {
      // The edges are fractions of the frame, so one set of sample points fits both sizes. For 200
      // x 100, black covers x 20 to 39 and y 10 to 29.
      const RECT black{f.w / 10, f.h / 10, f.w / 5, f.h * 3 / 10},
          white{f.w * 3 / 10, f.h * 4 / 10, f.w * 2 / 5, f.h * 6 / 10};
      FillRect(rec, &black, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      FillRect(rec, &white, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    });
    ASSERT_FALSE(bytes.empty());
    Bitmap bmp(bytes.data(), bytes.size());
    ASSERT_EQ(bmp.GetLastStatus(), Ok);
    // The bitmap's own size is used rather than the frame's, since the huge frame comes back
    // smaller. In the 200 x 100 case, (0.15, 0.2) falls at about (30, 20), the middle of the black
    // figure.
    const double bw = bmp.GetWidth(), bh = bmp.GetHeight();
    const struct {
      double x, y;
      ARGB want;
    } points[] = {
        {0.15, 0.2, 0xFF000000u},  // the black figure
        {0.35, 0.5, 0xFFFFFFFFu},  // the white figure
        {0.75, 0.2, 0x00000000u},  // beside them on their rows
        {0.75, 0.5, 0x00000000u},
        {0.5, 0.8, 0x00000000u},  // a row without a figure
    };
    for (const auto& p : points) {
      Color c;
      ASSERT_EQ(bmp.GetPixel(static_cast<INT>(p.x * bw), static_cast<INT>(p.y * bh), &c), Ok);
      EXPECT_EQ(c.GetValue(), p.want) << p.x << "," << p.y;
    }
  }
}

TEST(GdiplusHelpers, PensFollowTheirGdiPenAndIconsDrawBlended) {
  EXTLOGPEN geo{PS_GEOMETRIC | PS_DASH | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 4, BS_SOLID, RGB(10, 20, 30), 0, 0, {0}};
  std::unique_ptr<Pen> p(PenFromExtLogPen(geo));
  EXPECT_EQ(p->GetWidth(), 4.0f);
  EXPECT_EQ(p->GetDashStyle(), DashStyleDash);
  EXPECT_EQ(p->GetStartCap(), LineCapSquare);
  EXPECT_EQ(p->GetLineJoin(), LineJoinBevel);
  Color c;
  p->GetColor(&c);
  // A COLORREF keeps red in its lowest byte and ARGB keeps it above green and blue, so the
  // channels change places: 10, 20, 30 become 0A, 14, 1E, with full alpha added.
  EXPECT_EQ(c.GetValue(), 0xFF0A141Eu);
  // A cosmetic pen is one pixel wide whatever width it states, so the 7 must be ignored.
  EXTLOGPEN cosmetic{PS_COSMETIC | PS_SOLID, 7, BS_SOLID, 0, 0, 0, {0}};
  std::unique_ptr<Pen> q(PenFromExtLogPen(cosmetic));
  EXPECT_EQ(q->GetWidth(), 1.0f);

  KvImage im;
  im.width = im.height = 2;
  // Row by row: red, transparent, half-transparent blue, green. Drawn at 4 x 4, each becomes a 2 x
  // 2 block, so the four corners read below show one source pixel each.
  im.px = {0xFFFF0000u, 0x00000000u, 0x800000FFu, 0xFF00FF00u};
  im.hasAlpha = true;
  HICON icon = KvCreateIconFromImage(im);
  Raster r(4, 4);
  ASSERT_TRUE(DrawIconImage(r.dc, 0, 0, 4, 4, icon));
  EXPECT_EQ(GetPixel(r.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(r.dc, 3, 0), RGB(255, 255, 255));  // transparent: the background stays
  EXPECT_EQ(GetPixel(r.dc, 3, 3), RGB(0, 255, 0));
  const COLORREF half = GetPixel(r.dc, 0, 3);
  // Blue with alpha 128 over white leaves 255 - 128 = 127 of red, while blue is 255 in both and
  // stays there.
  EXPECT_NEAR(GetRValue(half), 127, 2);
  EXPECT_EQ(GetBValue(half), 255);
  KvDestroyIcon(icon);
  EXPECT_FALSE(DrawIconImage(r.dc, 0, 0, 4, 4, icon));
}

TEST(GdiplusGraphics, PenWidthsAreDevicePixelsOnPdfPages) {
  // 600 pixels per inch: a 12-pixel line is 1.44 points thick.
  kvtest::TempDir dir("gdip");
  // The picture's name has no extension because pdftoppm appends .png itself.
  const std::string pdf = (dir.path / "line.pdf").string(), png = (dir.path / "line").string();
  HDC dc = KvCreatePdfDC(pdf.c_str(), 200, 100, 600);
  ASSERT_NE(dc, nullptr);
  DOCINFOW di{static_cast<int>(sizeof(DOCINFOW)), u"line", nullptr, nullptr, 0};
  StartDocW(dc, &di);
  StartPage(dc);
  {
    Graphics g(dc);
    Pen pen(Color(255, 0, 0, 0), 12.0f);
    EXPECT_EQ(g.DrawLine(&pen, 100.0f, 400.0f, 1500.0f, 400.0f), Ok);
  }
  EndPage(dc);
  EndDoc(dc);
  // The page, the document and the context are closed in this order before pdftoppm opens the
  // file, which has to be complete by then.
  DeleteDC(dc);
  // Rendered at 720 pixels per inch the line is about 14 pixels thick.
  ASSERT_EQ(std::system(("pdftoppm -r 720 -gray -png -singlefile '" + pdf + "' '" + png + "' > /dev/null 2>&1").c_str()), 0);
  KvImage im;
  ASSERT_TRUE(KvReadImageFile(png + ".png", im));
  // Counts down the middle column, which the line crosses. The picture is grey, so the lowest byte
  // stands for the tone, and edge pixels count once they are more than about half covered.
  int dark = 0;
  for (int y = 0; y < im.height; ++y)
    if ((im.At(im.width / 2, y) & 0xFF) < 128) ++dark;
  // 12 / 600 inch at 720 pixels per inch is 14.4 pixels; the bounds allow about two either way for
  // the edges.
  EXPECT_GE(dark, 12);
  EXPECT_LE(dark, 16);
}
