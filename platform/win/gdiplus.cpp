// GDI+ over cairo.
#include "win/gdiplus.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>

#include "win/emfstore_p.h"
#include "win/gdisink.h"
#include "win/image.h"
#include "win/imageicon.h"

namespace Gdiplus {
namespace {

// Casts a typed GDI handle to the generic one that SelectObject, DeleteObject and GetObjectType
// take. No ownership changes hands.
template <class T>
HGDIOBJ Obj(T h) {
  return reinterpret_cast<HGDIOBJ>(h);
}

// Returns an ARGB32 surface that the caller must destroy, or null for an empty or too large size.
// cairo hands it out zeroed, so it starts fully transparent; RenderEmf relies on that for the rows
// it skips.
cairo_surface_t* NewSurface(int w, int h) {
  // The product is taken in 64 bits because in 32 bits 65536 x 65536 would wrap to 0 and pass the
  // limit.
  if (w <= 0 || h <= 0 || static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kKvMaxImagePixels) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // cairo reports failure through an error surface and not through null, so the status has to be
  // asked, and the error surface still has to be released.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// Premultiplied surface pixels from plain ARGB.
cairo_surface_t* SurfaceOf(const KvImage& im, bool opaque) {
  // With opaque set, the source's alpha byte is ignored and each pixel gets alpha 255, which
  // leaves its colour unchanged by the multiplication.
  cairo_surface_t* s = NewSurface(im.width, im.height);
  if (!s) return nullptr;
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < im.height; ++y) {
    // Rows are found through the stride, since cairo may pad them beyond width * 4 bytes.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
    for (int x = 0; x < im.width; ++x) {
      const std::uint32_t v = im.At(x, y);
      const std::uint32_t a = opaque ? 255 : v >> 24;
      // Adding 127 before dividing by 255 rounds to the nearest value. With alpha 128 a channel of
      // 255 gives (32640 + 127) / 255 = 128.
      auto pm = [&](int sh) { return (((v >> sh) & 0xFF) * a + 127) / 255; };
      row[x] = (a << 24) | (pm(16) << 16) | (pm(8) << 8) | pm(0);
    }
  }
  // cairo has to be told that the pixels were changed behind its back, or it may go on using what
  // it cached from the surface.
  cairo_surface_mark_dirty(s);
  return s;
}

// Turns a premultiplied pixel back into plain ARGB by dividing each channel by the alpha, rounded.
// 0x80800000 gives red (128 * 255 + 64) / 128 = 255, so 0x80FF0000. Small alphas lose detail: at
// alpha 1 a stored channel can only be 0 or 1, which comes back as 0 or 255.
std::uint32_t Unpremultiply(std::uint32_t v) {
  const std::uint32_t a = v >> 24;
  // Without coverage no colour is left to recover, and the division below would be by zero.
  if (a == 0) return 0;
  if (a == 255) return v;
  // The cap at 255 matters for pixels whose channel is larger than their alpha; without it the
  // result would spill into the next channel.
  auto ch = [&](int sh) { return std::min<std::uint32_t>(255, (((v >> sh) & 0xFF) * 255 + a / 2) / a); };
  return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// Copies a surface into a plain ARGB image and leaves the surface with its owner. A null surface
// gives an empty image. With alpha false the stored colour bytes are kept as they are and only the
// alpha byte is forced to 255, so a half transparent pixel looks as if it lay on black.
KvImage ImageOf(cairo_surface_t* s, bool alpha) {
  KvImage im;
  if (!s) return im;
  // Pending drawing has to reach memory before the pixels are read directly.
  cairo_surface_flush(s);
  im.width = cairo_image_surface_get_width(s);
  im.height = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // In RGB24 the top byte has no defined content, so it must not be read as alpha.
  const bool rgb = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
  im.px.reserve(static_cast<std::size_t>(im.width) * static_cast<std::size_t>(im.height));
  for (int y = 0; y < im.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
    for (int x = 0; x < im.width; ++x) im.px.push_back(rgb || !alpha ? (row[x] | 0xFF000000u) : Unpremultiply(row[x]));
  }
  // This tells whether the alpha bytes carry meaning, not whether some pixel is in fact
  // transparent.
  im.hasAlpha = alpha && !rgb;
  return im;
}

// One pixel of a metafile drawn on black (b) and on white (v), both 0x00RRGGBB:
// the most any channel gained on white is what the background showed through,
// which gives the coverage; the colour is the one seen on black.
std::uint32_t FromBlackAndWhite(std::uint32_t b, std::uint32_t v) {
  if (v == b) return 0xFF000000u | b;  // opaque: the background did not show
  std::uint32_t diff = 0;
  // The min keeps the unsigned subtraction from wrapping when a channel is darker on white than on
  // black. Half covering red is 0x800000 on black and 0xFF7F7F on white: each channel gains 0x7F,
  // so the coverage is 255 - 127 = 128 and the result is 0x80800000.
  for (int k = 0; k < 24; k += 8) diff = std::max(diff, ((v >> k) & 0xFF) - std::min((v >> k) & 0xFF, (b >> k) & 0xFF));
  const std::uint32_t a = 255 - diff;
  // What is seen on black is already colour times coverage, so the result is premultiplied, as the
  // surface wants it. The cap at the alpha keeps the rule that no channel exceeds it.
  auto ch = [&](int k) { return std::min<std::uint32_t>((b >> k) & 0xFF, a) << k; };
  return (a << 24) | ch(16) | ch(8) | ch(0);
}

// The metafile drawn at w x h: drawn once on black and once on white, which
// gives both the colour and the coverage of every pixel. Each drawing has a
// bitmap of its own, so the output is written only where the metafile drew:
// a row it left as it found it on both (black on black, white on white) stays
// as the new surface starts, transparent, without a look at its pixels. A
// metafile whose frame is far larger than what it draws thus costs little
// more than the two fills.
cairo_surface_t* RenderEmf(HENHMETAFILE emf, int w, int h) {
  // The caller owns the surface returned. Null means that the size was refused, that a GDI object
  // could not be made or that a bitmap had no surface.
  cairo_surface_t* out = NewSurface(w, h);
  if (!out) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  // Both bitmaps are made from the screen context, because a new memory context holds a monochrome
  // bitmap and would yield bitmaps of that kind.
  HBITMAP drawn[2] = {CreateCompatibleBitmap(screen, w, h), CreateCompatibleBitmap(screen, w, h)};
  ReleaseDC(nullptr, screen);
  cairo_surface_t* surfaces[2] = {};
  bool ok = mem && drawn[0] && drawn[1];
  if (ok) {
    HGDIOBJ old = SelectObject(mem, Obj(drawn[0]));
    const RECT rc{0, 0, w, h};
    for (int pass = 0; pass < 2 && ok; ++pass) {
      // The first pass draws on the bitmap selected before the loop; this puts the second one in
      // its place.
      if (pass > 0) SelectObject(mem, Obj(drawn[pass]));
      PatBlt(mem, 0, 0, w, h, pass == 0 ? BLACKNESS : WHITENESS);
      PlayEnhMetaFile(mem, emf, &rc);
      // The surface belongs to the bitmap: it is not destroyed here and must not be used after the
      // bitmaps are deleted below.
      surfaces[pass] = KvGetBitmapSurface(drawn[pass]);
      ok = surfaces[pass] != nullptr;
      if (ok) cairo_surface_flush(surfaces[pass]);
    }
    // The original bitmap goes back first, because GDI does not delete a bitmap that is still
    // selected into a context.
    SelectObject(mem, old);
  }
  if (ok) {
    int sw = w, sh = h;
    for (cairo_surface_t* s : surfaces) {
      // Reading is limited to the area that the output and both drawings share, so a smaller
      // bitmap surface is not read past its end.
      sw = std::min(sw, cairo_image_surface_get_width(s));
      sh = std::min(sh, cairo_image_surface_get_height(s));
    }
    const std::size_t rowBytes = static_cast<std::size_t>(sw) * sizeof(std::uint32_t);
    // The rows of the two fills as they are where nothing is drawn on them.
    const std::vector<std::uint32_t> blackRow(static_cast<std::size_t>(sw), 0xFF000000u),
        whiteRow(static_cast<std::size_t>(sw), 0xFFFFFFFFu);
    auto rowOf = [](cairo_surface_t* s, int y) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(cairo_image_surface_get_stride(s));
      return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + at);
    };
    cairo_surface_flush(out);
    for (int y = 0; y < sh; ++y) {
      const std::uint32_t* onBlack = rowOf(surfaces[0], y);
      const std::uint32_t* onWhite = rowOf(surfaces[1], y);
      // This is just a shortcut: an undrawn pixel taken the long way gains 255 from black to
      // white, which gives coverage 0 and the value 0 that the new surface already holds. The
      // comparison includes the top byte, so a row with other top bytes simply takes the long way.
      if (std::memcmp(onBlack, blackRow.data(), rowBytes) == 0 && std::memcmp(onWhite, whiteRow.data(), rowBytes) == 0)
        continue;
      std::uint32_t* orow = rowOf(out, y);
      for (int x = 0; x < sw; ++x) orow[x] = FromBlackAndWhite(onBlack[x] & 0xFFFFFFu, onWhite[x] & 0xFFFFFFu);
    }
    cairo_surface_mark_dirty(out);
  }
  // Clean-up runs on success and on failure alike, hence the null tests.
  for (HBITMAP bm : drawn)
    if (bm) DeleteObject(Obj(bm));
  if (mem) DeleteDC(mem);
  if (!ok) {
    cairo_surface_destroy(out);
    return nullptr;
  }
  return out;
}

// False stands for a null name as well as for a file that could not be read; the Bitmap
// constructor tells the two apart by looking at the name again.
bool ReadAll(const WCHAR* file, std::vector<std::uint8_t>& bytes) {
  return file && emf::ReadFileBytes(emf::PathFromWide(file), bytes);
}

// The encoders offered to callers. The count 2 is written out in GetImageEncodersSize and
// GetImageEncoders and has to change with this table, as does the choice of writer in
// Image::SaveToMemory.
const ImageCodecInfo kEncoders[] = {
    {CLSID_BmpEncoder, ImageFormatBMP, u"Built-in BMP Codec", nullptr, u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp",
     0x10007, 1, 0, 0, nullptr, nullptr},
    {CLSID_PngEncoder, ImageFormatPNG, u"Built-in PNG Codec", nullptr, u"PNG", u"*.PNG", u"image/png", 0x10007, 1, 0, 0,
     nullptr, nullptr},
};

// Compares two texts without regard to the case of the letters A to Z; other characters must match
// exactly. A null text equals nothing, not even another null.
bool SameText(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b) {
    auto low = [](WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; };
    if (low(*a) != low(*b)) return false;
  }
  // The loop stops at the first end it meets, so the texts are equal only if both ended there;
  // "image/pn" does not match "image/png".
  return *a == *b;
}

}  // namespace

// ---- start-up and encoders -------------------------------------------------------
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  *token = 1;
  return Ok;
}
void GdiplusShutdown(ULONG_PTR) {}

// The size is given in bytes for the whole array; a caller allocates that much and passes both
// numbers on to GetImageEncoders.
Status GetImageEncodersSize(UINT* num, UINT* size) {
  if (!num || !size) return InvalidParameter;
  *num = 2;
  *size = static_cast<UINT>(sizeof kEncoders);
  return Ok;
}

// The count must be exactly the one reported by GetImageEncodersSize, while the buffer may be
// larger than needed. The text pointers in the copied entries lead to string literals, so they
// stay valid and must not be freed.
Status GetImageEncoders(UINT num, UINT size, ImageCodecInfo* encoders) {
  if (!encoders || num != 2 || size < sizeof kEncoders) return InvalidParameter;
  std::memcpy(encoders, kEncoders, sizeof kEncoders);
  return Ok;
}

// Finds an encoder by its MIME type, ignoring case. The clsid may be null when the caller just
// wants to know whether the encoder exists, and it is left unchanged when there is no match.
bool GetEncoderClsid(const WCHAR* mime, CLSID* clsid) {
  for (const ImageCodecInfo& e : kEncoders)
    if (SameText(mime, e.MimeType)) {
      if (clsid) *clsid = e.Clsid;
      return true;
    }
  return false;
}

// ---- pens and brushes ------------------------------------------------------------
Pen::Pen(const Color& color, REAL width) : color_(color), width_(width) {}
Status Pen::SetWidth(REAL w) {
  // Written as a negated comparison so that NaN, for which each comparison is false, is refused
  // too. Zero is allowed: Stroke and GdiPenOf raise it to a width of 1.
  if (!(w >= 0) || !std::isfinite(w)) return last_ = InvalidParameter;
  width_ = w;
  return last_ = Ok;
}
Status Pen::SetColor(const Color& c) {
  color_ = c;
  return last_ = Ok;
}
Status Pen::GetColor(Color* c) const {
  if (!c) return last_ = InvalidParameter;
  *c = color_;
  return last_ = Ok;
}
// Choosing the custom style here leaves the pattern as it was. If none was set, Stroke passes
// cairo an empty dash list, which means a solid line.
Status Pen::SetDashStyle(DashStyle s) {
  if (s < DashStyleSolid || s > DashStyleCustom) return last_ = InvalidParameter;
  dash_ = s;
  return last_ = Ok;
}
// The lengths are multiples of the pen width. They are checked before the old pattern is replaced,
// so a refused call leaves the pen as it was.
Status Pen::SetDashPattern(const REAL* p, INT n) {
  if (!p || n <= 0 || n > 64) return last_ = InvalidParameter;
  // cairo puts its context into an error state on a negative length or on a pattern of zeros, so
  // positive finite values are demanded here.
  for (INT i = 0; i < n; ++i)
    if (!(p[i] > 0) || !std::isfinite(p[i])) return last_ = InvalidParameter;
  pattern_.assign(p, p + n);
  dash_ = DashStyleCustom;
  return last_ = Ok;
}
// The dash cap is not kept; Stroke uses the start cap for dashes too.
Status Pen::SetLineCap(LineCap s, LineCap e, DashCap) {
  startCap_ = s;
  endCap_ = e;
  return last_ = Ok;
}
Status Pen::SetStartCap(LineCap c) {
  startCap_ = c;
  return last_ = Ok;
}
Status Pen::SetEndCap(LineCap c) {
  endCap_ = c;
  return last_ = Ok;
}
Status Pen::SetLineJoin(LineJoin j) {
  join_ = j;
  return last_ = Ok;
}
Status Pen::SetMiterLimit(REAL l) {
  if (!(l >= 1)) return last_ = InvalidParameter;
  miter_ = l;
  return last_ = Ok;
}
// Reading the status resets it to Ok, so a caller gets an error once and has to keep it if it is
// needed again. The other GetLastStatus methods here work the same way.
Status Pen::GetLastStatus() const { return std::exchange(last_, Ok); }
Status Brush::GetLastStatus() const { return std::exchange(last_, Ok); }
Status SolidBrush::GetColor(Color* c) const {
  if (!c) return last_ = InvalidParameter;
  *c = color_;
  return last_ = Ok;
}
Status SolidBrush::SetColor(const Color& c) {
  color_ = c;
  return last_ = Ok;
}

// ---- images --------------------------------------------------------------------------
Image::~Image() {
  if (surface_) cairo_surface_destroy(surface_);
  if (emf_) DeleteEnhMetaFile(emf_);
}

// Returns a new object that the caller deletes, or null on failure. A metafile stays a Metafile
// here, whereas Bitmap::LoadBytes turns the same bytes into pixels.
Image* Image::FromFile(const WCHAR* file, BOOL) {
  std::vector<std::uint8_t> bytes;
  if (!ReadAll(file, bytes)) return nullptr;
  if (KvSniffImage(bytes.data(), bytes.size()) == KvImageFormat::Emf) {
    HENHMETAFILE h = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    if (!h) return nullptr;
    // TRUE lets the Metafile delete this handle after it has made its own copy.
    return new Metafile(h, TRUE);
  }
  auto* b = Bitmap::FromMemory(bytes.data(), bytes.size());
  // Bitmap::FromMemory returns an object even when decoding failed, so the status decides. In the
  // good case the read leaves Ok behind, so nothing is lost by it.
  if (b && b->GetLastStatus() != Ok) {
    delete b;
    return nullptr;
  }
  return b;
}

Image* Image::Clone() const { return nullptr; }

// For a metafile the size comes from its handle, so asking for it does not cause the drawing that
// Surface does. An image without a surface reports 0.
UINT Image::GetWidth() const {
  if (type_ == ImageTypeMetafile) return static_cast<UINT>(KvEnhMetaFileSizePx(emf_).cx);
  return surface_ ? static_cast<UINT>(cairo_image_surface_get_width(surface_)) : 0;
}
UINT Image::GetHeight() const {
  if (type_ == ImageTypeMetafile) return static_cast<UINT>(KvEnhMetaFileSizePx(emf_).cy);
  return surface_ ? static_cast<UINT>(cairo_image_surface_get_height(surface_)) : 0;
}

Status Image::GetRawFormat(GUID* format) const {
  if (!format) return Set(InvalidParameter);
  *format = raw_;
  return Set(Ok);
}

// The surface stays owned by the image and must not be destroyed by the caller. A metafile is
// drawn at its own size on the first call and kept for later ones; a failed drawing leaves null,
// so the next call tries again.
cairo_surface_t* Image::Surface() const {
  if (type_ == ImageTypeMetafile && !surface_ && emf_) {
    const SIZE sz = KvEnhMetaFileSizePx(emf_);
    surface_ = RenderEmf(emf_, sz.cx, sz.cy);
  }
  return surface_;
}

// Encodes the image with the encoder named by clsid. The output is emptied first, so it holds no
// old bytes when the call fails early.
Status Image::SaveToMemory(const CLSID* clsid, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!clsid) return Set(InvalidParameter);
  cairo_surface_t* s = Surface();
  if (!s) return Set(InvalidParameter);
  // The format set at creation decides whether alpha is written, not the pixels themselves. For
  // the other formats ImageOf forces alpha 255.
  const bool alpha = format_ == PixelFormat32bppARGB || format_ == PixelFormat32bppPARGB;
  const KvImage im = ImageOf(s, alpha);
  bool ok = false;
  if (*clsid == CLSID_PngEncoder) ok = KvWritePng(im, out);
  else if (*clsid == CLSID_BmpEncoder) ok = KvWriteBmp(im, out);
  else return Set(UnknownImageFormat);
  return Set(ok ? Ok : GenericError);
}

// The image is encoded in memory before the file is touched, so a failed encoding does not harm an
// existing file. The encoder parameters are ignored.
Status Image::Save(const WCHAR* file, const CLSID* clsid, const EncoderParameters*) {
  if (!file) return Set(InvalidParameter);
  std::vector<std::uint8_t> bytes;
  const Status s = SaveToMemory(clsid, bytes);
  if (s != Ok) return s;
  return Set(emf::WriteFileBytes(emf::PathFromWide(file), bytes) ? Ok : Win32Error);
}

Status Image::GetLastStatus() const { return std::exchange(last_, Ok); }

// ---- bitmaps ---------------------------------------------------------------------------
void Bitmap::Adopt(cairo_surface_t* s, PixelFormat format, const GUID& raw) {
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = s;
  type_ = ImageTypeBitmap;
  format_ = format;
  raw_ = raw;
}

// The new bitmap starts transparent. A size that NewSurface refuses leaves an object without
// surface, which the status reports and which methods such as GetPixel then reject.
Bitmap::Bitmap(INT w, INT h, PixelFormat format) {
  type_ = ImageTypeBitmap;
  cairo_surface_t* s = NewSurface(w, h);
  if (!s) {
    Set(InvalidParameter);
    return;
  }
  Adopt(s, format, ImageFormatMemoryBMP);
}

// Decodes a file image into a surface of its own and reports false on failure without setting a
// status; the constructors choose the status. The bytes are copied, so the caller may free them
// afterwards.
bool Bitmap::LoadBytes(const std::uint8_t* data, std::size_t size) {
  type_ = ImageTypeBitmap;
  const KvImageFormat kind = KvSniffImage(data, size);
  if (kind == KvImageFormat::Emf) {
    HENHMETAFILE h = SetEnhMetaFileBits(static_cast<UINT>(std::min<std::size_t>(size, 0xFFFFFFFFu)), data);
    if (!h) return false;
    SIZE sz = KvEnhMetaFileSizePx(h);
    // A metafile is drawn at its own size up to 8 million pixels; a larger
    // frame is drawn smaller with its proportions (a damaged header can claim
    // any size, and nobody needs a bitmap of a metafile larger than that).
    constexpr double kMaxEmfPixels = 8.0 * 1024 * 1024;
    // The product is taken in double because it could overflow the integer type of the two sides.
    const double px = static_cast<double>(sz.cx) * static_cast<double>(sz.cy);
    if (px > kMaxEmfPixels) {
      // The root is needed because the factor applies to both sides. A frame of 16384 x 8192 has
      // 16 times the allowed pixels, so f is 0.25 and the result is 4096 x 2048.
      const double f = std::sqrt(kMaxEmfPixels / px);
      // For a very flat or narrow frame the short side could be cut to 0, which NewSurface
      // refuses, so it is held at 1.
      sz.cx = std::max<LONG>(1, static_cast<LONG>(sz.cx * f));
      sz.cy = std::max<LONG>(1, static_cast<LONG>(sz.cy * f));
    }
    cairo_surface_t* s = RenderEmf(h, sz.cx, sz.cy);
    // The handle is released before the result is tested, so a failed drawing does not leak it.
    DeleteEnhMetaFile(h);
    if (!s) return false;
    Adopt(s, PixelFormat32bppARGB, ImageFormatEMF);
    return true;
  }
  KvImage im;
  if (!KvReadImage(data, size, im)) return false;
  cairo_surface_t* s = SurfaceOf(im, false);
  if (!s) return false;
  // Whatever KvReadImage accepts besides PNG and BMP is recorded as an icon.
  const GUID raw = kind == KvImageFormat::Png ? ImageFormatPNG : kind == KvImageFormat::Bmp ? ImageFormatBMP : ImageFormatIcon;
  // A BMP without alpha is the one case that gets the format without alpha, which makes
  // SaveToMemory write it as opaque.
  Adopt(s, im.hasAlpha || kind != KvImageFormat::Bmp ? PixelFormat32bppARGB : PixelFormat32bppRGB, raw);
  return true;
}

Bitmap::Bitmap(const WCHAR* file, BOOL) {
  type_ = ImageTypeBitmap;
  std::vector<std::uint8_t> bytes;
  if (!ReadAll(file, bytes)) {
    Set(file ? FileNotFound : InvalidParameter);
    return;
  }
  if (!LoadBytes(bytes.data(), bytes.size())) Set(UnknownImageFormat);
}

Bitmap::Bitmap(const void* data, std::size_t size) {
  type_ = ImageTypeBitmap;
  if (!data || !LoadBytes(static_cast<const std::uint8_t*>(data), size)) Set(data ? UnknownImageFormat : InvalidParameter);
}

// Copies the pixels, so the bitmap handle stays with the caller and later drawing on it does not
// show here. The palette is ignored.
Bitmap::Bitmap(HBITMAP hbm, HPALETTE) {
  type_ = ImageTypeBitmap;
  cairo_surface_t* src = KvGetBitmapSurface(hbm);
  if (!src || cairo_image_surface_get_width(src) <= 0 || cairo_image_surface_get_height(src) <= 0) {
    Set(InvalidParameter);
    return;
  }
  KvImage im = ImageOf(src, false);  // DC bitmaps give opaque pixels
  cairo_surface_t* s = SurfaceOf(im, true);
  if (!s) {
    Set(OutOfMemory);
    return;
  }
  Adopt(s, PixelFormat32bppRGB, ImageFormatMemoryBMP);
}

// The icon's pixels are copied with their alpha, and the icon handle remains the caller's.
Bitmap::Bitmap(HICON icon) {
  type_ = ImageTypeBitmap;
  const KvImage* im = KvIconImage(icon);
  cairo_surface_t* s = im ? SurfaceOf(*im, false) : nullptr;
  if (!s) {
    Set(InvalidParameter);
    return;
  }
  Adopt(s, PixelFormat32bppARGB, ImageFormatMemoryBMP);
}

// Like the three functions after it, this returns an object even when loading failed. The caller
// has to check GetLastStatus and delete the object in either case.
Bitmap* Bitmap::FromFile(const WCHAR* file, BOOL b) { return new Bitmap(file, b); }
Bitmap* Bitmap::FromHBITMAP(HBITMAP hbm, HPALETTE pal) { return new Bitmap(hbm, pal); }
Bitmap* Bitmap::FromHICON(HICON icon) { return new Bitmap(icon); }
Bitmap* Bitmap::FromMemory(const void* data, std::size_t size) { return new Bitmap(data, size); }

Image* Bitmap::Clone() const {
  auto* b = new Bitmap();
  b->type_ = ImageTypeBitmap;
  if (surface_) {
    // The copy goes through plain ARGB and back, so the clone shares no pixels with this bitmap.
    const KvImage im = ImageOf(surface_, true);
    b->Adopt(SurfaceOf(im, false), format_, raw_);
  }
  return b;
}

// The result is plain ARGB, converted back from the premultiplied store. A colour written by
// SetPixel with a low alpha may therefore come back slightly different.
Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
  if (!color || !surface_) return Set(InvalidParameter);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface_) || y >= cairo_image_surface_get_height(surface_))
    return Set(InvalidParameter);
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(
      data + static_cast<std::size_t>(y) * static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)))[x];
  color->SetValue(Unpremultiply(v));
  return Set(Ok);
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
  if (!surface_ || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface_) || y >= cairo_image_surface_get_height(surface_))
    return Set(InvalidParameter);
  // cairo must finish its pending drawing before the direct write, and must be told of the write
  // by mark_dirty after it.
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const ARGB v = color.GetValue();
  const std::uint32_t a = v >> 24;
  // Same rounding as in SurfaceOf: 0x80FF0000 is stored as 0x80800000.
  auto pm = [&](int sh) { return (((v >> sh) & 0xFF) * a + 127) / 255; };
  reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)))[x] =
      (a << 24) | (pm(16) << 16) | (pm(8) << 8) | pm(0);
  cairo_surface_mark_dirty(surface_);
  return Set(Ok);
}

// Lays the image over the background colour in a new bitmap that the caller must delete. The
// background's alpha is ignored, so the result is opaque. The output is null if the bitmap cannot
// be made.
Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) const {
  if (!out || !surface_) return Set(InvalidParameter);
  *out = nullptr;
  const int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
  HDC screen = GetDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  cairo_surface_t* dst = bm ? KvGetBitmapSurface(bm) : nullptr;
  if (!dst) {
    if (bm) DeleteObject(Obj(bm));
    return Set(OutOfMemory);
  }
  cairo_t* cr = cairo_create(dst);
  // SOURCE replaces whatever the new bitmap holds; OVER then blends the image with the colour
  // beneath it.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, background.GetR() / 255.0, background.GetG() / 255.0, background.GetB() / 255.0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(dst);
  *out = bm;
  return Set(Ok);
}

Status Bitmap::GetHICON(HICON* out) const {
  if (!out || !surface_) return Set(InvalidParameter);
  *out = KvCreateIconFromImage(ImageOf(surface_, true));
  return Set(*out ? Ok : OutOfMemory);
}

// ---- metafiles -------------------------------------------------------------------------
void Metafile::Init(HENHMETAFILE own) {
  type_ = ImageTypeMetafile;
  format_ = PixelFormat32bppARGB;
  raw_ = ImageFormatEMF;
  emf_ = own;
  if (!own) Set(InvalidParameter);
}

Metafile::Metafile(HENHMETAFILE hemf, BOOL deleteEmf) {
  // Works on a copy of its own, so the caller's handle may be deleted, either below or later by
  // the caller. The copy has to come first, as the deletion ends the source. The source is deleted
  // on request even if the copy failed.
  Init(hemf ? CopyEnhMetaFileW(hemf, nullptr) : nullptr);
  if (deleteEmf && hemf) DeleteEnhMetaFile(hemf);
}

Metafile::Metafile(const WCHAR* file) { Init(file ? GetEnhMetaFileW(file) : nullptr); }

Image* Metafile::Clone() const {
  auto* m = new Metafile();
  m->Init(emf_ ? CopyEnhMetaFileW(emf_, nullptr) : nullptr);
  return m;
}

// Hands out a copy that the caller must delete; this object keeps its own handle.
HENHMETAFILE Metafile::GetHENHMETAFILE() const { return emf_ ? CopyEnhMetaFileW(emf_, nullptr) : nullptr; }

// ---- graphics --------------------------------------------------------------------------
Graphics::Graphics(HDC hdc) : hdc_(hdc) {
  if (!hdc || GetObjectType(Obj(hdc)) == 0) {
    hdc_ = nullptr;
    last_ = InvalidParameter;
    return;
  }
  // The context's logical-to-device mapping, from three mapped points.
  POINT p[3] = {{0, 0}, {1 << 16, 0}, {0, 1 << 16}};
  // The points lie 65536 units apart because LPtoDP answers in whole pixels, and the long distance
  // keeps fractions of the scale. A mapping of 1.5 pixels per unit moves the second point by
  // 98304, and 98304 / 65536 = 1.5. The mapping is read once, so later changes to the context's
  // mapping are not followed.
  if (LPtoDP(hdc, p, 3)) {
    m_[4] = p[0].x;
    m_[5] = p[0].y;
    m_[0] = (p[1].x - p[0].x) / 65536.0;
    m_[1] = (p[1].y - p[0].y) / 65536.0;
    m_[2] = (p[2].x - p[0].x) / 65536.0;
    m_[3] = (p[2].y - p[0].y) / 65536.0;
  }
}

// Draws on a bitmap that remains the caller's and must outlive this object, since End goes back to
// the image. Metafiles are refused, as they have no pixels to draw on.
Graphics::Graphics(Image* image) : image_(image) {
  if (!image || image->GetType() != ImageTypeBitmap || !image->surface_) {
    image_ = nullptr;
    last_ = InvalidParameter;
    return;
  }
  own_ = cairo_create(image->surface_);
}

Graphics::~Graphics() {
  if (own_) cairo_destroy(own_);
}

Status Graphics::GetLastStatus() const { return std::exchange(last_, Ok); }

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias) return last_ = InvalidParameter;
  smoothing_ = mode;
  return last_ = Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic) return last_ = InvalidParameter;
  interpolation_ = mode;
  return last_ = Ok;
}

// Starts a drawing step and returns the cairo context in logical units, or null when there is
// none, as for a recording context. A non-null result must be closed with End, because the state
// saved here may belong to a context that others draw on too.
cairo_t* Graphics::Begin() {
  cairo_t* cr = own_ ? own_ : (hdc_ ? KvGetDCCairo(hdc_) : nullptr);
  if (!cr) return nullptr;
  cairo_save(cr);
  // The path is not part of what cairo_save keeps, so one left over from earlier drawing has to be
  // dropped by hand.
  cairo_new_path(cr);
  cairo_set_antialias(cr, smoothing_ == SmoothingModeAntiAlias || smoothing_ == SmoothingModeHighQuality ? CAIRO_ANTIALIAS_GRAY
                                                                                                          : CAIRO_ANTIALIAS_NONE);
  cairo_matrix_t device;
  cairo_get_matrix(cr, &device);  // device pixels, as the context gives them
  const double kept[6] = {device.xx, device.yx, device.xy, device.yy, device.x0, device.y0};
  // Stroke needs this matrix after the mapping below has been added, so it is kept until the next
  // Begin.
  std::copy(kept, kept + 6, device_);
  if (hdc_) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, m_[0], m_[1], m_[2], m_[3], m_[4], m_[5]);
    // The logical mapping is applied to a point first and the context's own matrix after it. For a
    // bitmap there is no such mapping.
    cairo_transform(cr, &m);
  }
  return cr;
}

void Graphics::End(cairo_t* cr) {
  cairo_restore(cr);
  // Brings the drawing into the bitmap's memory, where its pixels are read directly.
  if (own_) cairo_surface_flush(image_->surface_);
}

// Must run between Begin and End, with the path already built. It uses up the path and leaves the
// matrix and the pen settings changed, which End undoes.
void Graphics::Stroke(cairo_t* cr, const Pen* pen) {
  // The path was built in logical units; the pen is applied in device pixels.
  cairo_matrix_t device;
  cairo_matrix_init(&device, device_[0], device_[1], device_[2], device_[3], device_[4], device_[5]);
  // cairo stores a path already transformed, so changing the matrix now does not move it and
  // affects just the pen. With the logical matrix still set, unequal axis scales would make the
  // line thicker in one direction.
  cairo_set_matrix(cr, &device);
  // The root of the determinant is the mean scale of the two axes, and fabs handles mirrored
  // mappings. With 2 pixels per unit on both axes it is sqrt(4) = 2, so a pen of width 3 is drawn
  // 6 pixels wide.
  const double scale = hdc_ ? std::sqrt(std::fabs(m_[0] * m_[3] - m_[1] * m_[2])) : 1.0;
  const double width = std::max(1.0, pen->width_ * scale);
  const Color c = pen->color_;
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
  cairo_set_line_width(cr, width);
  // cairo has one cap for both ends of a line, so the start cap decides.
  cairo_set_line_cap(cr, pen->startCap_ == LineCapRound ? CAIRO_LINE_CAP_ROUND
                         : pen->startCap_ == LineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                            : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, pen->join_ == LineJoinRound ? CAIRO_LINE_JOIN_ROUND
                          : pen->join_ == LineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, pen->miter_);
  std::vector<double> dashes;
  switch (pen->dash_) {
    case DashStyleDash: dashes = {3, 1}; break;
    case DashStyleDot: dashes = {1, 1}; break;
    case DashStyleDashDot: dashes = {3, 1, 1, 1}; break;
    case DashStyleDashDotDot: dashes = {3, 1, 1, 1, 1, 1}; break;
    case DashStyleCustom: dashes.assign(pen->pattern_.begin(), pen->pattern_.end()); break;
    default: break;
  }
  // Dash lengths are given in pen widths, cairo wants them in its own units. A dashed pen 2 pixels
  // wide is drawn 6 on and 2 off.
  for (double& d : dashes) d *= width;
  cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
  cairo_stroke(cr);
}

namespace {
// The GDI pen closest to a GDI+ pen, for contexts that only record.
HPEN GdiPenOf(const Pen* pen) {
  DWORD style = PS_GEOMETRIC;
  switch (pen->GetDashStyle()) {
    case DashStyleDash: style |= PS_DASH; break;
    case DashStyleDot: style |= PS_DOT; break;
    case DashStyleDashDot: style |= PS_DASHDOT; break;
    case DashStyleDashDotDot: style |= PS_DASHDOTDOT; break;
    default: style |= PS_SOLID; break;
  }
  style |= pen->GetStartCap() == LineCapRound ? PS_ENDCAP_ROUND : pen->GetStartCap() == LineCapSquare ? PS_ENDCAP_SQUARE : PS_ENDCAP_FLAT;
  style |= pen->GetLineJoin() == LineJoinRound ? PS_JOIN_ROUND : pen->GetLineJoin() == LineJoinBevel ? PS_JOIN_BEVEL : PS_JOIN_MITER;
  Color c;
  pen->GetColor(&c);
  LOGBRUSH lb{BS_SOLID, c.ToCOLORREF(), 0};
  const DWORD width = static_cast<DWORD>(std::max(1L, std::lround(pen->GetWidth())));
  return ExtCreatePen(style, width, &lb, 0, nullptr);
}

// Rounds to the nearest integer and limits the value first, so that huge coordinates still fit
// into a LONG.
LONG Round(double v) { return static_cast<LONG>(std::lround(std::clamp(v, -1e8, 1e8))); }

// Parametric angle (radians) of the point of an ellipse seen at `deg` degrees.
double Parametric(double deg, double rx, double ry) {
  const double t = deg * M_PI / 180.0;
  return std::atan2(std::sin(t) * rx, std::cos(t) * ry);
}
}  // namespace

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  const PointF pts[2] = {{x1, y1}, {x2, y2}};
  return DrawLines(pen, pts, 2);
}

// Draws through cairo where the context has it, and otherwise as a GDI polyline so that a
// recording context receives the line itself. The other draw methods for lines and curves follow
// the same two ways.
Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count) {
  if (!pen || !points || count < 2) return last_ = InvalidParameter;
  if (cairo_t* cr = Begin()) {
    cairo_move_to(cr, points[0].X, points[0].Y);
    for (INT i = 1; i < count; ++i) cairo_line_to(cr, points[i].X, points[i].Y);
    Stroke(cr, pen);
    End(cr);
    return last_ = Ok;
  }
  // Keeps an error that is already noted, such as the one from the constructor, instead of
  // covering it with WrongState.
  if (!hdc_) return last_ = last_ == Ok ? WrongState : last_;
  std::vector<POINT> p;
  // The points go in logical units, since the device context applies its own mapping; only the
  // cairo way needs the matrix from Begin.
  for (INT i = 0; i < count; ++i) p.push_back(POINT{Round(points[i].X), Round(points[i].Y)});
  HPEN gp = GdiPenOf(pen);
  HGDIOBJ old = SelectObject(hdc_, Obj(gp));
  const BOOL ok = Polyline(hdc_, p.data(), count);
  // The old pen must be selected again before the new one can be deleted.
  SelectObject(hdc_, old);
  DeleteObject(Obj(gp));
  return last_ = ok ? Ok : GenericError;
}

Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count) {
  if (!points || count < 2) return last_ = InvalidParameter;
  std::vector<PointF> f;
  for (INT i = 0; i < count; ++i) f.emplace_back(static_cast<REAL>(points[i].X), static_cast<REAL>(points[i].Y));
  return DrawLines(pen, f.data(), count);
}

Status Graphics::DrawBezier(const Pen* pen, const PointF& a, const PointF& b, const PointF& c, const PointF& d) {
  const PointF pts[4] = {a, b, c, d};
  return DrawBeziers(pen, pts, 4);
}

Status Graphics::DrawBeziers(const Pen* pen, const PointF* points, INT count) {
  // A chain of curves takes one start point and three more for each curve, so 4, 7 or 10 points
  // are valid and 5 or 6 are not.
  if (!pen || !points || count < 4 || (count - 1) % 3) return last_ = InvalidParameter;
  if (cairo_t* cr = Begin()) {
    cairo_move_to(cr, points[0].X, points[0].Y);
    for (INT i = 1; i + 2 < count; i += 3)
      cairo_curve_to(cr, points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
    Stroke(cr, pen);
    End(cr);
    return last_ = Ok;
  }
  if (!hdc_) return last_ = WrongState;
  std::vector<POINT> p;
  for (INT i = 0; i < count; ++i) p.push_back(POINT{Round(points[i].X), Round(points[i].Y)});
  HPEN gp = GdiPenOf(pen);
  HGDIOBJ old = SelectObject(hdc_, Obj(gp));
  const BOOL ok = PolyBezier(hdc_, p.data(), static_cast<DWORD>(count));
  SelectObject(hdc_, old);
  DeleteObject(Obj(gp));
  return last_ = ok ? Ok : GenericError;
}

// This checks just enough to convert the points; the rule for their count is enforced by the
// overload it calls.
Status Graphics::DrawBeziers(const Pen* pen, const Point* points, INT count) {
  if (!points || count < 1) return last_ = InvalidParameter;
  std::vector<PointF> f;
  for (INT i = 0; i < count; ++i) f.emplace_back(static_cast<REAL>(points[i].X), static_cast<REAL>(points[i].Y));
  return DrawBeziers(pen, f.data(), count);
}

// Angles are in degrees and, as y grows downwards, a positive sweep runs clockwise on screen. They
// are first turned into angles on the unit circle, which both ways of drawing share.
Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  if (!pen || !(w > 0) || !(h > 0) || !std::isfinite(start) || !std::isfinite(sweep)) return last_ = InvalidParameter;
  const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
  const bool full = std::fabs(sweep) >= 360;
  const double t0 = Parametric(start, rx, ry);
  double delta = Parametric(static_cast<double>(start) + sweep, rx, ry) - t0;
  // After a full turn the end angle equals the start angle and the difference would be about 0, so
  // the turn is set directly. Larger sweeps are cut to one turn.
  if (full) delta = sweep > 0 ? 2 * M_PI : -2 * M_PI;
  else if (sweep >= 0) { while (delta < 0) delta += 2 * M_PI; }
  else { while (delta > 0) delta -= 2 * M_PI; }
  if (cairo_t* cr = Begin()) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    if (delta >= 0) cairo_arc(cr, 0, 0, 1, t0, t0 + delta);
    else cairo_arc_negative(cr, 0, 0, 1, t0, t0 + delta);
    // The stretching applies to building the path, and the path keeps it after the restore.
    cairo_restore(cr);
    Stroke(cr, pen);
    End(cr);
    return last_ = Ok;
  }
  if (!hdc_) return last_ = WrongState;
  // GDI arcs run counter-clockwise on screen: from the end to the start of a clockwise sweep.
  const double a = delta >= 0 ? t0 + delta : t0, b = delta >= 0 ? t0 : t0 + delta;
  HPEN gp = GdiPenOf(pen);
  HGDIOBJ old = SelectObject(hdc_, Obj(gp));
  // GDI takes the directions from the centre through two points, which need not lie on the
  // ellipse. Twice the radius puts them further out, where rounding to whole units turns the
  // direction less. A full turn gives the same direction twice, which GDI takes as the whole
  // ellipse.
  const BOOL ok = Arc(hdc_, Round(x), Round(y), Round(x + w), Round(y + h), Round(cx + rx * 2 * std::cos(a)),
                      Round(cy + ry * 2 * std::sin(a)), Round(cx + rx * 2 * std::cos(b)), Round(cy + ry * 2 * std::sin(b)));
  SelectObject(hdc_, old);
  DeleteObject(Obj(gp));
  return last_ = ok ? Ok : GenericError;
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
  // The first corner is repeated to close the outline. Going through DrawLines makes this work on
  // recording contexts too.
  const PointF pts[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
  return DrawLines(pen, pts, 5);
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h) { return DrawArc(pen, x, y, w, h, 0, 360); }

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
  // The cast also yields null for a null brush, so one test covers a missing brush and one that is
  // not solid.
  const auto* solid = dynamic_cast<const SolidBrush*>(brush);
  if (!solid) return last_ = InvalidParameter;
  cairo_t* cr = Begin();
  // Filling goes through cairo alone, so a context without it gets WrongState.
  if (!cr) return last_ = WrongState;
  const Color c = solid->color_;
  cairo_rectangle(cr, x, y, w, h);
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
  cairo_fill(cr);
  End(cr);
  return last_ = Ok;
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
  const auto* solid = dynamic_cast<const SolidBrush*>(brush);
  if (!solid || !(w > 0) || !(h > 0)) return last_ = InvalidParameter;
  cairo_t* cr = Begin();
  if (!cr) return last_ = WrongState;
  const Color c = solid->color_;
  cairo_save(cr);
  cairo_translate(cr, x + w / 2.0, y + h / 2.0);
  cairo_scale(cr, w / 2.0, h / 2.0);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // The stretching is undone before the fill; the circle in the path stays an ellipse.
  cairo_restore(cr);
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
  cairo_fill(cr);
  End(cr);
  return last_ = Ok;
}

// Opens a drawing step and leaves it open: on a non-null result the caller fills or strokes the
// path and then calls End. The callers must have checked the points, as the first one is read
// without a test.
cairo_t* Graphics::BeginClosedFigure(const PointF* points, INT count) {
  cairo_t* cr = Begin();
  if (!cr) return nullptr;
  cairo_move_to(cr, points[0].X, points[0].Y);
  for (INT i = 1; i < count; ++i) cairo_line_to(cr, points[i].X, points[i].Y);
  cairo_close_path(cr);
  return cr;
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count) {
  const auto* solid = dynamic_cast<const SolidBrush*>(brush);
  if (!solid || !points || count < 3) return last_ = InvalidParameter;
  cairo_t* cr = BeginClosedFigure(points, count);
  if (!cr) return last_ = WrongState;
  const Color c = solid->color_;
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
  cairo_fill(cr);
  End(cr);
  return last_ = Ok;
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count) {
  if (!pen || !points || count < 2) return last_ = InvalidParameter;
  cairo_t* cr = BeginClosedFigure(points, count);
  if (!cr) return last_ = WrongState;
  Stroke(cr, pen);
  End(cr);
  return last_ = Ok;
}

// Draws at the image's own size, one image pixel per logical unit. The null test is needed because
// the size is asked from the image.
Status Graphics::DrawImage(Image* image, INT x, INT y) {
  if (!image) return last_ = InvalidParameter;
  return DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL w, REAL h) {
  if (!image || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return last_ = InvalidParameter;
  if (image->GetType() == ImageTypeMetafile && hdc_) {  // vectors stay vectors
    const RECT rc{Round(x), Round(y), Round(x + w), Round(y + h)};
    // The device context maps the rectangle itself, so it is passed in logical units.
    return last_ = PlayEnhMetaFile(hdc_, image->emf_, &rc) ? Ok : GenericError;
  }
  cairo_surface_t* src = nullptr;
  bool own = false;
  if (image->GetType() == ImageTypeMetafile) {
    // Drawn at the target size instead of being stretched from its own size, which keeps the lines
    // sharp. The sign of w and h is dropped here and applied by the scale below, where a negative
    // value mirrors the image.
    src = RenderEmf(image->emf_, std::max<LONG>(1, Round(std::fabs(w))), std::max<LONG>(1, Round(std::fabs(h))));
    own = true;
  } else {
    // This surface is borrowed from the image, so own stays false and it is not destroyed at the
    // end.
    src = image->Surface();
  }
  if (!src) return last_ = InvalidParameter;
  const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
  Status st = Ok;
  if (cairo_t* cr = Begin()) {
    cairo_translate(cr, x, y);
    // One unit now covers one source pixel, so the rectangle below is given in the image's own
    // size.
    cairo_scale(cr, w / sw, h / sh);
    cairo_set_source_surface(cr, src, 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr),
                             interpolation_ == InterpolationModeNearestNeighbor ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, sw, sh);
    cairo_fill(cr);
    End(cr);
  } else if (hdc_) {  // a recording context: the pixels over white
    KvImage im = ImageOf(src, true);
    // The first 40 bytes become a BITMAPINFOHEADER, written byte by byte in little-endian order,
    // and the pixels follow directly after it.
    std::vector<std::uint8_t> packed(40, 0);
    auto put = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) packed[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, 40);
    put(4, static_cast<std::uint32_t>(sw));
    // A negative height marks the rows as stored from top to bottom, the order in which ImageOf
    // delivers them.
    put(8, static_cast<std::uint32_t>(-sh));
    packed[12] = 1;
    packed[14] = 32;
    for (std::uint32_t v : im.px) {
      const std::uint32_t a = v >> 24;
      // Blends each channel with white and stores blue, green, red in that order. A red pixel with
      // alpha 128 gives red 255 and (255 * 127 + 127) / 255 = 127 for the other two, a light red.
      // Pixels of 4 bytes need no padding at the row end.
      for (int k = 0; k < 24; k += 8) packed.push_back(static_cast<std::uint8_t>((((v >> k) & 0xFF) * a + 255 * (255 - a) + 127) / 255));
      packed.push_back(0);
    }
    st = StretchDIBits(hdc_, Round(x), Round(y), Round(w), Round(h), 0, 0, sw, sh, packed.data() + 40,
                       reinterpret_cast<const BITMAPINFO*>(packed.data()), DIB_RGB_COLORS, SRCCOPY)
             ? Ok
             : GenericError;
  } else {
    st = WrongState;
  }
  if (own) cairo_surface_destroy(src);
  return last_ = st;
}

Status Graphics::Clear(const Color& c) {
  cairo_t* cr = Begin();
  if (!cr) return last_ = WrongState;
  // SOURCE replaces the alpha as well. With the default blending, clearing to a transparent colour
  // would change nothing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
  cairo_paint(cr);
  End(cr);
  return last_ = Ok;
}

// Builds a new pen that the caller must delete. Cosmetic pens get a width of 1, geometric ones at
// least 1, and styles not listed in the switch are drawn solid.
Pen* PenFromExtLogPen(const EXTLOGPEN& lp) {
  const bool geometric = (lp.elpPenStyle & PS_TYPE_MASK) == PS_GEOMETRIC;
  Color c;
  c.SetFromCOLORREF(lp.elpColor);
  auto* pen = new Pen(c, geometric ? static_cast<REAL>(std::max<DWORD>(lp.elpWidth, 1)) : 1.0f);
  switch (lp.elpPenStyle & PS_STYLE_MASK) {
    case PS_DASH: pen->SetDashStyle(DashStyleDash); break;
    case PS_DOT:
    case PS_ALTERNATE: pen->SetDashStyle(DashStyleDot); break;
    case PS_DASHDOT: pen->SetDashStyle(DashStyleDashDot); break;
    case PS_DASHDOTDOT: pen->SetDashStyle(DashStyleDashDotDot); break;
    // There is no pen style for drawing nothing, so a fully transparent colour stands in for it.
    case PS_NULL: pen->SetColor(Color(0, 0, 0, 0)); break;
    default: break;
  }
  if (geometric) {
    const DWORD cap = lp.elpPenStyle & PS_ENDCAP_MASK, join = lp.elpPenStyle & PS_JOIN_MASK;
    // The round cap and the round join are the zero values of their masks, so they are what
    // remains when no other flag is set.
    const LineCap lc = cap == PS_ENDCAP_FLAT ? LineCapFlat : cap == PS_ENDCAP_SQUARE ? LineCapSquare : LineCapRound;
    pen->SetLineCap(lc, lc, DashCapFlat);
    pen->SetLineJoin(join == PS_JOIN_MITER ? LineJoinMiter : join == PS_JOIN_BEVEL ? LineJoinBevel : LineJoinRound);
  }
  return pen;
}

// Returns FALSE for a bad icon, an empty size or an invalid context. The temporary bitmap is a
// copy, so the icon stays the caller's.
BOOL DrawIconImage(HDC hdc, int x, int y, int w, int h, HICON icon) {
  Bitmap b(icon);
  if (b.GetLastStatus() != Ok || w <= 0 || h <= 0) return FALSE;
  Graphics g(hdc);
  if (g.GetLastStatus() != Ok) return FALSE;
  g.SetInterpolationMode(InterpolationModeNearestNeighbor);  // icons stretch pixel by pixel
  return g.DrawImage(&b, x, y, w, h) == Ok ? TRUE : FALSE;
}

}  // namespace Gdiplus

// ---- flat interface ----------------------------------------------------------------------
using namespace Gdiplus;

// The output is set to null first, so a caller does not find an old pointer there after a failure.
// Reading the status resets it, and for a good object it was Ok anyway.
GpStatus GdipCreateFromHDC(HDC hdc, GpGraphics** g) {
  if (!g) return InvalidParameter;
  *g = nullptr;
  auto* x = new Graphics(hdc);
  if (x->GetLastStatus() != Ok) {
    delete x;
    return OutOfMemory;  // what GDI+ answers for a bad context
  }
  *g = x;
  return Ok;
}
// The graphics object draws directly on the image's surface, so it must be deleted before the
// image is disposed of.
GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** g) {
  if (!g || !image) return InvalidParameter;
  auto* x = new Graphics(image);
  if (x->GetLastStatus() != Ok) {
    delete x;
    *g = nullptr;
    return InvalidParameter;
  }
  *g = x;
  return Ok;
}
GpStatus GdipDeleteGraphics(GpGraphics* g) {
  if (!g) return InvalidParameter;
  delete g;
  return Ok;
}
GpStatus GdipSetSmoothingMode(GpGraphics* g, SmoothingMode m) { return g ? g->SetSmoothingMode(m) : InvalidParameter; }
// The unit is ignored; Stroke treats the width as logical units. The width is not checked here as
// it is in Pen::SetWidth.
GpStatus GdipCreatePen1(ARGB color, REAL width, Unit, GpPen** pen) {
  if (!pen) return InvalidParameter;
  *pen = new Pen(Color(color), width);
  return Ok;
}
GpStatus GdipDeletePen(GpPen* pen) {
  if (!pen) return InvalidParameter;
  delete pen;
  return Ok;
}
GpStatus GdipSetPenDashStyle(GpPen* pen, DashStyle s) { return pen ? pen->SetDashStyle(s) : InvalidParameter; }
GpStatus GdipDrawLine(GpGraphics* g, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  return g ? g->DrawLine(pen, x1, y1, x2, y2) : InvalidParameter;
}
GpStatus GdipDrawLines(GpGraphics* g, GpPen* pen, const PointF* pts, INT n) { return g ? g->DrawLines(pen, pts, n) : InvalidParameter; }
GpStatus GdipDrawBeziers(GpGraphics* g, GpPen* pen, const PointF* pts, INT n) {
  return g ? g->DrawBeziers(pen, pts, n) : InvalidParameter;
}
GpStatus GdipDrawArc(GpGraphics* g, GpPen* pen, REAL x, REAL y, REAL w, REAL h, REAL a, REAL s) {
  return g ? g->DrawArc(pen, x, y, w, h, a, s) : InvalidParameter;
}
GpStatus GdipDrawImageRectI(GpGraphics* g, GpImage* image, INT x, INT y, INT w, INT h) {
  return g ? g->DrawImage(image, x, y, w, h) : InvalidParameter;
}
// Creates a bitmap and, if scan0 is given, copies pixels of 4 bytes each from it, so the buffer
// may be freed afterwards. Without scan0 the bitmap stays transparent.
GpStatus GdipCreateBitmapFromScan0(INT w, INT h, INT stride, PixelFormat format, BYTE* scan0, GpBitmap** out) {
  if (!out) return InvalidParameter;
  *out = nullptr;
  auto* b = new Bitmap(w, h, format);
  if (b->GetLastStatus() != Ok) {
    delete b;
    return InvalidParameter;
  }
  if (scan0) {
    // A row must span at least w * 4 bytes in either direction. For a width of 100 both 400 and
    // -400 pass, and 300 is refused.
    if (stride < w * 4 && stride > -w * 4) {
      delete b;
      return InvalidParameter;
    }
    for (INT y = 0; y < h; ++y)
      for (INT x = 0; x < w; ++x) {
        // With a negative stride scan0 points to the top row, and each following row lies at a
        // lower address; the signed offset type makes that work.
        const BYTE* p = scan0 + static_cast<std::ptrdiff_t>(y) * stride + x * 4;
        // The bytes come as blue, green, red, alpha: 10 20 30 80 in hex gives 0x80302010.
        ARGB v = static_cast<ARGB>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<ARGB>(p[3]) << 24));
        if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB) v |= 0xFF000000u;
        b->SetPixel(x, y, Color(v));
      }
  }
  *out = b;
  return Ok;
}
namespace {
// Takes ownership of the bitmap and either hands it to the caller or deletes it. The status is
// read once into s, since reading it resets it.
GpStatus Wrap(Bitmap* b, GpBitmap** out) {
  const Status s = b->GetLastStatus();
  if (s != Ok) {
    delete b;
    *out = nullptr;
    return s;
  }
  *out = b;
  return Ok;
}
}  // namespace
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE pal, GpBitmap** out) {
  return out ? Wrap(new Bitmap(hbm, pal), out) : InvalidParameter;
}
GpStatus GdipCreateBitmapFromHICON(HICON icon, GpBitmap** out) { return out ? Wrap(new Bitmap(icon), out) : InvalidParameter; }
GpStatus GdipCreateBitmapFromFile(const WCHAR* file, GpBitmap** out) { return out ? Wrap(new Bitmap(file), out) : InvalidParameter; }
GpStatus GdipLoadImageFromFile(const WCHAR* file, GpImage** out) {
  if (!out) return InvalidParameter;
  *out = Image::FromFile(file);
  // FromFile gives no reason for a failure, so a file that is missing is reported as an unknown
  // format too, unlike in GdipCreateBitmapFromFile.
  return *out ? Ok : (file ? UnknownImageFormat : InvalidParameter);
}
GpStatus GdipCreateMetafileFromEmf(HENHMETAFILE hemf, BOOL deleteEmf, GpMetafile** out) {
  if (!out) return InvalidParameter;
  *out = nullptr;
  // The handle is checked before the Metafile is made, so on this error it is not deleted, even
  // with deleteEmf set, and remains the caller's.
  if (!KvIsEnhMetaFile(hemf)) return InvalidParameter;
  *out = new Metafile(hemf, deleteEmf);
  return Ok;
}
GpStatus GdipBitmapGetPixel(GpBitmap* b, INT x, INT y, ARGB* color) {
  if (!b || !color) return InvalidParameter;
  Color c;
  const Status s = b->GetPixel(x, y, &c);
  // On failure the caller's colour is left as it was.
  if (s == Ok) *color = c.GetValue();
  return s;
}
GpStatus GdipGetImageWidth(GpImage* image, UINT* w) {
  if (!image || !w) return InvalidParameter;
  *w = image->GetWidth();
  return Ok;
}
GpStatus GdipGetImageHeight(GpImage* image, UINT* h) {
  if (!image || !h) return InvalidParameter;
  *h = image->GetHeight();
  return Ok;
}
GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* file, const CLSID* encoder, const EncoderParameters* params) {
  return image ? image->Save(file, encoder, params) : InvalidParameter;
}
GpStatus GdipDisposeImage(GpImage* image) {
  if (!image) return InvalidParameter;
  delete image;
  return Ok;
}
