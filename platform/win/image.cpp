// Image readers and writers.
#include "win/image.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "win/winfile.h"

namespace {

// Builds the value from single bytes, so p needs no alignment and the host's byte order does not
// matter. The caller must have checked that four bytes are there.
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& o, std::uint16_t v) {
  o.push_back(static_cast<std::uint8_t>(v));
  o.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The sign tests come before the casts, since a negative size would turn into a huge unsigned one.
// The readers call this before they allocate pixels, so a header cannot ask for more than the
// limit.
bool SizeOk(std::int64_t w, std::int64_t h) {
  return w > 0 && h > 0 && static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) <= kKvMaxImagePixels;
}

// Value of a channel under a bit mask, scaled to 0..255.
struct Mask {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Skips to the lowest set bit, then counts the run of ones above it: 0x7C00 gives shift 10 and
  // bits 5. A zero mask must return early, as the first loop would find no bit to stop at. The 32
  // - shift bound keeps the shift count below 32.
  explicit Mask(std::uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
  }
  std::uint32_t Get(std::uint32_t v) const {
    if (!mask || !bits) return 0;
    const std::uint32_t x = (v & mask) >> shift;
    // Shifting a 32-bit one by 32 is undefined, so a full-width mask gets its maximum spelled out.
    const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    // Adding max / 2 rounds to nearest: a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132. The min
    // matters for a mask with gaps, where bits covers only the lowest run and x can exceed max.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(std::min(x, max)) * 255 + max / 2) / max);
  }
};

// Second half of a PNG read: img must already have its header read. The failure paths release
// libpng's state here; on success png_image_finish_read has released it itself.
bool FromPngImage(png_image& img, KvImage& out) {
  if (!SizeOk(img.width, img.height)) {
    png_image_free(&img);
    return false;
  }
  img.format = PNG_FORMAT_BGRA;  // little-endian words of 0xAARRGGBB
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.px.assign(static_cast<std::size_t>(img.width) * img.height, 0);
  if (!png_image_finish_read(&img, nullptr, out.px.data(), static_cast<png_int_32>(img.width * 4), nullptr)) {
    png_image_free(&img);
    out = KvImage{};
    return false;
  }
  // Decided by the pixels and not by the file's colour type, so an RGBA file that is opaque
  // throughout counts as having no alpha.
  out.hasAlpha = std::any_of(out.px.begin(), out.px.end(), [](std::uint32_t v) { return (v >> 24) != 0xFF; });
  return true;
}

}  // namespace

// Each length test stands before the reads it protects. Icons and cursors have no real signature,
// only a zero word, a type of 1 or 2 and a non-zero count, so this is the loosest match.
KvImageFormat KvSniffImage(const std::uint8_t* d, std::size_t n) {
  if (!d) return KvImageFormat::Unknown;
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return KvImageFormat::Png;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return KvImageFormat::Bmp;
  if (n >= 44 && Get32(d) == 1 && Get32(d + 40) == 0x464D4520) return KvImageFormat::Emf;
  if (n >= 6 && Get16(d) == 0 && (Get16(d + 2) == 1 || Get16(d + 2) == 2) && Get16(d + 4) > 0)
    return Get16(d + 2) == 1 ? KvImageFormat::Ico : KvImageFormat::Cur;
  return KvImageFormat::Unknown;
}

bool KvReadPng(const std::uint8_t* data, std::size_t size, KvImage& out) {
  out = KvImage{};
  if (!data || size < 8) return false;
  png_image img;
  // libpng requires a zeroed structure with the version set before the first call.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) return false;
  return FromPngImage(img, out);
}

// Decodes a DIB whose header, masks and colour table (bmi) lie apart from its rows (bits) into
// top-down 0xAARRGGBB words. alpha32 matters only for uncompressed 32-bit images, where it makes
// the high byte count as alpha. The size and pixels of out are set only after the last check, so a
// failure leaves it empty.
bool KvReadDib(const std::uint8_t* bmi, std::size_t bmiSize, const std::uint8_t* bits, std::size_t bitsSize,
               bool alpha32, KvImage& out) {
  out = KvImage{};
  if (!bmi || bmiSize < 12) return false;
  const std::uint32_t hdr = Get32(bmi);
  std::int64_t w = 0, h = 0;
  int bpp = 0;
  std::uint32_t compression = 0, clrUsed = 0;
  std::size_t palEntry = 4;
  // This old header has 16-bit sizes, three-byte colour entries and no compression or colour
  // count, so those two stay 0.
  if (hdr == 12) {  // BITMAPCOREHEADER
    w = Get16(bmi + 4);
    h = static_cast<std::int16_t>(Get16(bmi + 6));
    bpp = Get16(bmi + 10);
    palEntry = 3;
  } else if (hdr >= 40 && hdr <= bmiSize) {
    w = static_cast<std::int32_t>(Get32(bmi + 4));
    h = static_cast<std::int32_t>(Get32(bmi + 8));
    bpp = Get16(bmi + 14);
    compression = Get32(bmi + 16);
    clrUsed = Get32(bmi + 32);
  } else {
    return false;
  }
  if (hdr > bmiSize) return false;
  const bool topDown = h < 0;
  // h is 64 bits wide, so even the lowest 32-bit height can be negated.
  if (topDown) h = -h;
  if (!SizeOk(w, h)) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // Offset in bmi of what follows the header: first masks stored outside it, if there are some,
  // then the colour table.
  std::size_t at = hdr;
  // Channel masks.
  Mask r, g, b, a;
  if (compression == 3 || compression == 6) {  // BI_BITFIELDS, BI_ALPHABITFIELDS
    if (bpp != 16 && bpp != 32) return false;
    const std::size_t n = compression == 6 ? 4 : 3;
    const std::uint8_t* m = nullptr;
    // A header of at least 52 bytes (three masks) or 56 (four) holds the masks itself, at offset
    // 40. With a shorter one they come after the header, and the offset moves past them.
    if (hdr >= 40 + 4 * n) {
      m = bmi + 40;
    } else {
      if (at + 4 * n > bmiSize) return false;
      m = bmi + at;
      at += 4 * n;
    }
    r = Mask(Get32(m));
    g = Mask(Get32(m + 4));
    b = Mask(Get32(m + 8));
    // A fourth mask is the alpha mask. With only three, a header of 56 bytes or more still has an
    // alpha mask at offset 52, and it is honoured whatever alpha32 says.
    if (n == 4) a = Mask(Get32(m + 12));
    else if (hdr >= 56) a = Mask(Get32(bmi + 52));
  } else if (compression != 0) {
    return false;  // run-length and embedded formats are not read
  } else if (bpp == 16) {
    // Uncompressed 16-bit pixels are 5-5-5, with the top bit unused.
    r = Mask(0x7C00);
    g = Mask(0x03E0);
    b = Mask(0x001F);
  } else if (bpp >= 24) {
    r = Mask(0xFF0000);
    g = Mask(0x00FF00);
    b = Mask(0x0000FF);
    if (bpp == 32 && alpha32) a = Mask(0xFF000000);
  }
  // Colour table.
  std::vector<std::uint32_t> pal;
  if (bpp <= 8) {
    // A count of 0 means the full table for the depth, such as 16 entries at 4 bits. The cap of
    // 256 bounds the loop below even when the file gives a huge count.
    std::uint64_t n = clrUsed ? clrUsed : (1u << bpp);
    n = std::min<std::uint64_t>(n, 256);
    if (at + n * palEntry > bmiSize) {
      // A count the file states must be there in full; only the implied default may be cut short.
      if (clrUsed) return false;
      n = (bmiSize - at) / palEntry;  // a short default table: the rest is black
    }
    for (std::uint64_t i = 0; i < n; ++i) {
      const std::uint8_t* p = bmi + at + i * palEntry;
      // Entries are stored blue, green, red. A fourth byte is ignored and the colour made opaque.
      pal.push_back(0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0]);
    }
  }
  // Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 *
  // 4 = 16 bytes.
  const std::uint64_t stride = ((static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(bpp) + 31) / 32) * 4;
  if (!bits || stride * static_cast<std::uint64_t>(h) > bitsSize) return false;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  bool anyAlpha = false;
  for (std::int64_t y = 0; y < h; ++y) {
    // Rows are stored bottom first unless the height was negative; the output is always top-down.
    const std::uint8_t* row = bits + static_cast<std::size_t>(stride) * static_cast<std::size_t>(topDown ? y : h - 1 - y);
    std::uint32_t* dst = &out.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
    for (std::int64_t x = 0; x < w; ++x) {
      std::uint32_t v = 0;
      if (bpp <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp);
        // The leftmost pixel sits in the high bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
        // At 1 bit, x = 0 shifts by 7.
        const std::uint32_t idx = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // An index beyond the table gives opaque black instead of reading past its end.
        v = idx < pal.size() ? pal[idx] : 0xFF000000u;
      } else {
        std::uint32_t raw = 0;
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp / 8);
        if (bpp == 16) raw = Get16(p);
        else if (bpp == 24) raw = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
        else raw = Get32(p);
        const std::uint32_t al = a.mask ? a.Get(raw) : 255;
        // Tracks whether at least one pixel has non-zero alpha, which decides after the loop
        // whether the channel is believed.
        if (a.mask && al) anyAlpha = true;
        v = (al << 24) | (r.Get(raw) << 16) | (g.Get(raw) << 8) | b.Get(raw);
      }
      dst[x] = v;
    }
  }
  // A 32-bit image whose alpha is zero everywhere carries no alpha at all.
  if (a.mask && !anyAlpha)
    for (auto& v : out.px) v |= 0xFF000000u;
  // Alpha that is 255 everywhere also counts as none.
  out.hasAlpha = a.mask && anyAlpha &&
                 std::any_of(out.px.begin(), out.px.end(), [](std::uint32_t v) { return (v >> 24) != 0xFF; });
  return true;
}

// For a DIB held in one block, with the pixels straight after the tables. Works out where the
// tables end and hands the two parts to KvReadDib, which does the remaining checks.
bool KvReadPackedDib(const std::uint8_t* data, std::size_t size, bool alpha32, KvImage& out) {
  out = KvImage{};
  if (!data || size < 12) return false;
  const std::uint32_t hdr = Get32(data);
  if (hdr != 12 && (hdr < 40 || hdr > size)) return false;
  std::size_t tableEnd = hdr;
  int bpp = 0;
  std::uint32_t clrUsed = 0, compression = 0;
  std::size_t entry = 4;
  if (hdr == 12) {
    bpp = Get16(data + 10);
    entry = 3;
  } else {
    bpp = Get16(data + 14);
    compression = Get32(data + 16);
    clrUsed = Get32(data + 32);
  }
  // With a 40-byte header the three or four masks follow it and push the pixels back by 12 or 16
  // bytes.
  if (compression == 3 && hdr == 40) tableEnd += 12;
  if (compression == 6 && hdr == 40) tableEnd += 16;
  // A 4-bit image with no stated count has 16 entries of 4 bytes, so its pixels start at 40 + 64 =
  // 104.
  if (bpp <= 8 && bpp > 0) tableEnd += entry * std::min<std::uint32_t>(clrUsed ? clrUsed : (1u << bpp), 256);
  if (tableEnd > size) return false;
  return KvReadDib(data, tableEnd, data + tableEnd, size - tableEnd, alpha32, out);
}

// Here the file header says where the pixels start, so a gap between the tables and the pixels is
// allowed; it is passed on as part of the header block.
bool KvReadBmp(const std::uint8_t* data, std::size_t size, KvImage& out) {
  out = KvImage{};
  if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  const std::uint32_t offBits = Get32(data + 10);
  const std::uint32_t hdr = Get32(data + 14);
  if (offBits < 14 + 12 || offBits > size) return false;
  // The sum is made in 64 bits so that a header size near the 32-bit limit cannot wrap round and
  // pass.
  if (hdr != 12 && (hdr < 40 || 14 + static_cast<std::uint64_t>(hdr) > offBits)) return false;
  // With alpha only when the header has an alpha mask (V3 and later).
  return KvReadDib(data + 14, offBits - 14, data + offBits, size - offBits, false, out);
}

// Reads the 16-byte directory entries and decodes the image each points to. An entry that cannot
// be decoded is skipped, so positions in out may differ from those in the directory. The result is
// false for a bad directory or when no entry could be decoded.
bool KvReadIco(const std::uint8_t* data, std::size_t size, std::vector<KvIconEntry>& out, bool* isCursor) {
  out.clear();
  if (!data || size < 6 || Get16(data) != 0) return false;
  const std::uint16_t type = Get16(data + 2);
  const std::uint16_t count = Get16(data + 4);
  if ((type != 1 && type != 2) || count == 0 || 6 + 16 * static_cast<std::size_t>(count) > size) return false;
  if (isCursor) *isCursor = type == 2;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* e = data + 6 + 16 * static_cast<std::size_t>(i);
    const std::uint32_t len = Get32(e + 8);
    const std::uint32_t off = Get32(e + 12);
    // Written as a subtraction because off + len could overflow 32 bits; the first test keeps size
    // - off from wrapping.
    if (off > size || len > size - off || len < 12) continue;
    const std::uint8_t* p = data + off;
    KvIconEntry entry;
    // In a cursor these two words are the hot spot. In an icon they describe the colour format,
    // and the depth is taken from the image itself instead.
    if (type == 2) {
      entry.hotX = Get16(e + 4);
      entry.hotY = Get16(e + 6);
    }
    if (len >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0) {
      if (!KvReadPng(p, len, entry.image)) continue;
      // PNG entries rank as 32-bit in KvPickIconEntry, whatever their colour type.
      entry.bitCount = 32;
      out.push_back(std::move(entry));
      continue;
    }
    // A DIB whose height counts the colour image and the AND mask.
    const std::uint32_t hdr = Get32(p);
    if (hdr < 40 || hdr > len) continue;
    // A copy, because the height is patched below and the caller's data is const.
    std::vector<std::uint8_t> head(p, p + len);
    const std::int32_t fullH = static_cast<std::int32_t>(Get32(p + 8));
    const std::int32_t w = static_cast<std::int32_t>(Get32(p + 4));
    // The two halves are equally tall, so the height must be positive and even: a 32-pixel icon
    // says 64.
    if (fullH <= 0 || fullH % 2 || w <= 0) continue;
    const std::int32_t h = fullH / 2;
    // Writes the halved height back low byte first, so that KvReadPackedDib sees only the colour
    // image.
    for (int k = 0; k < 4; ++k) head[8 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h) >> (8 * k));
    const int bpp = Get16(p + 14);
    KvImage img;
    if (!KvReadPackedDib(head.data(), head.size(), true, img)) continue;
    // The AND mask follows the colour bits.
    const std::uint64_t colorStride = ((static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(bpp) + 31) / 32) * 4;
    std::size_t table = hdr;
    const std::uint32_t clrUsed = Get32(p + 32);
    if (bpp <= 8) table += 4 * std::min<std::uint32_t>(clrUsed ? clrUsed : (1u << bpp), 256);
    // For 32 x 32 at 4 bits: a 40-byte header and 64 bytes of colours give 104, and 32 rows of 16
    // bytes put the mask at 616.
    const std::uint64_t maskOff = table + colorStride * static_cast<std::uint64_t>(h);
    const std::uint64_t maskStride = ((static_cast<std::uint64_t>(w) + 31) / 32) * 4;
    // An image whose mask is cut off is still used, just without the mask.
    const bool hasMask = maskOff + maskStride * static_cast<std::uint64_t>(h) <= len;
    // The mask is a fallback: real alpha in the colour image wins over it. A set bit makes the
    // pixel fully transparent and clears its colour too.
    if (!img.hasAlpha && hasMask) {
      for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = p + maskOff + maskStride * static_cast<std::uint64_t>(h - 1 - y);
        for (std::int32_t x = 0; x < w; ++x)
          if ((row[x / 8] >> (7 - x % 8)) & 1) {
            img.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = 0;
            img.hasAlpha = true;
          }
      }
    }
    entry.image = std::move(img);
    entry.bitCount = bpp;
    out.push_back(std::move(entry));
  }
  return !out.empty();
}

// Tries three passes: the deepest entry of the exact size within bitCount, then the smallest by
// area that covers both sides, then the largest of all. With 16, 32 and 48 pixel squares, asking
// for 24 gives 32 and asking for 64 gives 48. Ties keep the earlier entry. The result is -1 only
// for an empty list.
int KvPickIconEntry(const std::vector<KvIconEntry>& entries, int width, int height, int bitCount) {
  if (entries.empty()) return -1;
  int best = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const KvIconEntry& e = entries[i];
    if (e.image.width != width || e.image.height != height || e.bitCount > bitCount) continue;
    if (best < 0 || e.bitCount > entries[static_cast<std::size_t>(best)].bitCount) best = static_cast<int>(i);
  }
  if (best >= 0) return best;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const KvImage& im = entries[i].image;
    // Depth is no longer looked at, so an entry of the exact size that was too deep for the first
    // pass can be taken here.
    if (im.width < width || im.height < height) continue;
    if (best < 0 || static_cast<std::int64_t>(im.width) * im.height <
                        static_cast<std::int64_t>(entries[static_cast<std::size_t>(best)].image.width) *
                            entries[static_cast<std::size_t>(best)].image.height)
      best = static_cast<int>(i);
  }
  if (best >= 0) return best;
  best = 0;
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (static_cast<std::int64_t>(entries[i].image.width) * entries[i].image.height >
        static_cast<std::int64_t>(entries[static_cast<std::size_t>(best)].image.width) *
            entries[static_cast<std::size_t>(best)].image.height)
      best = static_cast<int>(i);
  return best;
}

bool KvReadImage(const std::uint8_t* data, std::size_t size, KvImage& out) {
  switch (KvSniffImage(data, size)) {
    case KvImageFormat::Png: return KvReadPng(data, size, out);
    case KvImageFormat::Bmp: return KvReadBmp(data, size, out);
    case KvImageFormat::Ico:
    case KvImageFormat::Cur: {
      std::vector<KvIconEntry> entries;
      if (!KvReadIco(data, size, entries)) return false;
      // Takes the first entry that decoded, not the best one; callers who care about size use
      // KvReadIco with KvPickIconEntry.
      out = std::move(entries.front().image);
      return true;
    }
    // Recognised metafiles end up here too, since they hold no pixels to decode.
    default:
      out = KvImage{};
      return false;
  }
}

bool KvReadImageFile(const std::string& path, KvImage& out) {
  out = KvImage{};
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // An empty file has size 0, fails each length test in KvSniffImage and so returns false.
  return KvReadImage(bytes.data(), bytes.size(), out);
}

bool KvWritePng(const KvImage& image, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!SizeOk(image.width, image.height) ||
      image.px.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    return false;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(image.width);
  img.height = static_cast<png_uint_32>(image.height);
  // The alpha channel is written only when hasAlpha is set; otherwise alpha bytes in the pixels
  // are dropped.
  img.format = image.hasAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  // Declared outside the branch because buffer may point into it during both write calls.
  std::vector<std::uint8_t> rows;
  const void* buffer = image.px.data();
  // libpng counts the stride in components, which are single bytes in these formats.
  png_int_32 stride = image.width * 4;
  if (!image.hasAlpha) {  // packed BGR rows
    rows.reserve(image.px.size() * 3);
    for (std::uint32_t v : image.px) {
      rows.push_back(static_cast<std::uint8_t>(v));
      rows.push_back(static_cast<std::uint8_t>(v >> 8));
      rows.push_back(static_cast<std::uint8_t>(v >> 16));
    }
    buffer = rows.data();
    stride = image.width * 3;
  }
  png_alloc_size_t size = 0;
  // With no output memory, this first call only reports the size needed; the second one writes.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, buffer, stride, nullptr) || size == 0) {
    png_image_free(&img);
    return false;
  }
  out.resize(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, buffer, stride, nullptr)) {
    png_image_free(&img);
    out.clear();
    return false;
  }
  // size now holds the bytes really written, so the buffer is trimmed to that.
  out.resize(size);
  return true;
}

bool KvWritePngFile(const KvImage& image, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  // Encoding comes first, so an image that cannot be encoded leaves an existing file untouched.
  if (!KvWritePng(image, bytes)) return false;
  return KvReplaceFile(path, bytes.data(), bytes.size());
}

// Writes 24-bit rows, or 32-bit rows with masks when there is alpha. KvReadBmp gets the alpha back
// through the mask in the header, since it does not ask for alpha32.
bool KvWriteBmp(const KvImage& image, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!SizeOk(image.width, image.height) ||
      image.px.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    return false;
  const int bpp = image.hasAlpha ? 32 : 24;
  const std::uint32_t stride = ((static_cast<std::uint32_t>(image.width) * bpp + 31) / 32) * 4;
  const std::uint32_t bitsSize = stride * static_cast<std::uint32_t>(image.height);
  // 56 bytes are the 40 basic ones plus four masks, which puts the alpha mask at offset 52, where
  // KvReadDib looks for it. The pixels then start at 70, or at 54 without alpha.
  const std::uint32_t hdr = image.hasAlpha ? 56 : 40;  // with channel masks when there is alpha
  const std::uint32_t off = 14 + hdr;
  out.push_back('B');
  out.push_back('M');
  Put32(out, off + bitsSize);
  Put32(out, 0);
  Put32(out, off);
  Put32(out, hdr);
  Put32(out, static_cast<std::uint32_t>(image.width));
  // A positive height announces bottom-up rows, so the loop below must start from the last one.
  Put32(out, static_cast<std::uint32_t>(image.height));
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(bpp));
  Put32(out, image.hasAlpha ? 3 : 0);
  Put32(out, bitsSize);
  Put32(out, 3780);
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
  if (image.hasAlpha) {
    // The order red, green, blue, alpha is the one KvReadDib expects.
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
  }
  for (int y = image.height - 1; y >= 0; --y) {
    // Padding is counted from the start of the row, because the headers do not end on a multiple
    // of 4. Five 24-bit pixels are 15 bytes and get one zero; 32-bit rows need none.
    const std::size_t start = out.size();
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t v = image.At(x, y);
      out.push_back(static_cast<std::uint8_t>(v));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
      out.push_back(static_cast<std::uint8_t>(v >> 16));
      if (bpp == 32) out.push_back(static_cast<std::uint8_t>(v >> 24));
    }
    while ((out.size() - start) % 4) out.push_back(0);
  }
  return true;
}
