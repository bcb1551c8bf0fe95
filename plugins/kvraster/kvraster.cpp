// The raster files module: JPEG (libjpeg), GIF (giflib) and TIFF (libtiff)
// files of a picture's pixels, each written with fixed settings so that the
// same pixels give the same bytes. The platform layer loads it by name on
// the first such file (platform/win/image_encode.cpp), so that a process
// that never writes one never loads these libraries.
#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include "win/image.h"
#include "win/image_encode.h"

namespace {

// A pixel laid on white (the files keep no transparency).
void OnWhite(std::uint32_t v, unsigned char rgb[3]) {
  // Colour is not premultiplied: each channel is mixed with 255 by alpha, and the 127 rounds to
  // the nearest value instead of down. For r = 200 and a = 128, (25600 + 32385 + 127) / 255 gives
  // 227; alpha 0 gives pure white.
  const unsigned a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
  rgb[0] = static_cast<unsigned char>((r * a + 255 * (255 - a) + 127) / 255);
  rgb[1] = static_cast<unsigned char>((g * a + 255 * (255 - a) + 127) / 255);
  rgb[2] = static_cast<unsigned char>((b * a + 255 * (255 - a) + 127) / 255);
}

// Fills the caller's row with packed R, G, B bytes. The row must already hold 3 * width bytes and
// y must lie within the picture, as neither is checked; JPEG and TIFF reuse one row for the whole
// picture.
void RowOnWhite(const KvImage& image, int y, bool alpha, std::vector<unsigned char>& row) {
  const std::uint32_t* px = image.px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
  for (int x = 0; x < image.width; ++x) {
    unsigned char* out = row.data() + 3 * static_cast<std::size_t>(x);
    if (alpha) {
      OnWhite(px[x], out);
    } else {
      // The top byte is not read here: in a picture without alpha it may hold anything, and a 0
      // taken as alpha would turn the pixel white.
      out[0] = static_cast<unsigned char>((px[x] >> 16) & 0xFF);
      out[1] = static_cast<unsigned char>((px[x] >> 8) & 0xFF);
      out[2] = static_cast<unsigned char>(px[x] & 0xFF);
    }
  }
}

// ---- JPEG ----

struct JpegError {
  // Must stay the first member: libjpeg hands back only a pointer to it, which JpegFail casts to
  // the whole JpegError to reach the jump buffer.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit never returns, and its default one ends the process. The jump
// lands at the setjmp in EncodeJpeg, so it is valid only while that call runs.
[[noreturn]] void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr, int) {}

// Kept apart from the caller's objects: a failure jumps back here.
bool EncodeJpeg(const KvImage& image, int dpi, std::FILE* f, std::vector<unsigned char>& row) {
  jpeg_compress_struct info;
  JpegError error;
  // The error manager goes in before jpeg_create_compress, which can itself report an error.
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = JpegFail;
  error.mgr.emit_message = JpegQuiet;
  // The jump runs no destructors, so nothing that owns memory may be created below this point;
  // that is why the row buffer comes from the caller.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and resets quality, sampling and density, so those are
  // set after it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 92, TRUE);
  // Lines and texts keep their colours: no chroma subsampling.
  for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  info.density_unit = 1;  // dots per inch
  info.X_density = info.Y_density = static_cast<UINT16>(dpi);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what moves the loop on.
  while (info.next_scanline < info.image_height) {
    RowOnWhite(image, static_cast<int>(info.next_scanline), image.hasAlpha, row);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// ---- GIF ----

// The picture's colours as indexes into a palette of at most 256: its own
// colours when it has no more, else a median-cut palette.
bool IndexColours(const KvImage& image, std::vector<GifByteType>& indexes, std::vector<GifColorType>& palette) {
  const std::size_t n = image.px.size();
  indexes.assign(n, 0);
  palette.clear();
  std::unordered_map<std::uint32_t, GifByteType> seen;
  std::vector<unsigned char> rgb(3 * n);
  bool few = true;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char* c = rgb.data() + 3 * i;
    if (image.hasAlpha) {
      OnWhite(image.px[i], c);
    } else {
      c[0] = static_cast<unsigned char>((image.px[i] >> 16) & 0xFF);
      c[1] = static_cast<unsigned char>((image.px[i] >> 8) & 0xFF);
      c[2] = static_cast<unsigned char>(image.px[i] & 0xFF);
    }
    if (!few) continue;
    // The key is the colour after blending, so pixels that differ only in alpha share an entry
    // when they look alike on white.
    const std::uint32_t key = (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
    const auto at = seen.find(key);
    if (at != seen.end()) {
      indexes[i] = at->second;
    } else if (seen.size() < 256) {
      const auto index = static_cast<GifByteType>(seen.size());
      seen.emplace(key, index);
      palette.push_back(GifColorType{c[0], c[1], c[2]});
      indexes[i] = index;
    } else {
      // The 257th colour ends the exact palette. The loop still runs on, only to fill rgb for the
      // quantizer, which overwrites the indexes given so far.
      few = false;
    }
  }
  // Padding goes at the end, so the indexes already given stay right: 5 colours grow to 8 entries,
  // 1 grows to 2.
  if (few) {
    // GIF palettes come in powers of two.
    while (palette.size() < 2 || (palette.size() & (palette.size() - 1)) != 0) palette.push_back(GifColorType{0, 0, 0});
    return true;
  }
  // giflib's quantizer takes the three channels as separate planes.
  std::vector<GifByteType> r(n), g(n), b(n);
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = rgb[3 * i];
    g[i] = rgb[3 * i + 1];
    b[i] = rgb[3 * i + 2];
  }
  // The quantizer changes size to the number of colours it made; the palette keeps its 256
  // entries, still a power of two.
  int size = 256;
  palette.assign(256, GifColorType{0, 0, 0});
  if (GifQuantizeBuffer(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), &size, r.data(),
                        g.data(), b.data(), indexes.data(), palette.data()) != GIF_OK)
    return false;
  return true;
}

// ---- TIFF ----

int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// ---- the files ----

bool WriteJpeg(const KvImage& image, const char* path, int dpi) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  std::vector<unsigned char> row(3 * static_cast<std::size_t>(image.width));
  const bool ok = EncodeJpeg(image, dpi, f, row);
  // Read before fclose, after which f may not be touched.
  const bool flushed = std::ferror(f) == 0;
  // fclose stands first so that the file is closed even when encoding failed, and its own result
  // counts because it writes out what is still buffered.
  return (std::fclose(f) == 0) && ok && flushed;
}

bool WriteGif(const KvImage& image, const char* path) {
  std::vector<GifByteType> indexes;
  std::vector<GifColorType> colours;
  // Done before the file is opened, so a failure here leaves the path untouched.
  if (!IndexColours(image, indexes, colours)) return false;
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path, false, &error);
  if (!gif) return false;
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  // The null local map makes the image use the screen's palette.
  bool ok = map && EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < image.height; ++y)
    ok = EGifPutLine(gif, indexes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
                     image.width) == GIF_OK;
  // giflib keeps its own copy of the map, so this one is freed here.
  if (map) GifFreeMapObject(map);
  // The close comes first in the expression, since it must run even after a failure.
  return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

bool WriteTiff(const KvImage& image, const char* path, int dpi) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return false;
  // These handlers belong to this one file and leave the process-wide ones alone; the nonzero
  // answer of TiffQuiet keeps libtiff from calling those as well.
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
  TIFF* tif = TIFFOpenExt(path, "w", options);
  TIFFOpenOptionsFree(options);
  if (!tif) return false;
  // Order matters: the predictor tag exists only once LZW is chosen, and the default strip size is
  // worked out from the width, bits and samples set before it.
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width)) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height)) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0)) &&
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(dpi)) &&
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(dpi)) &&
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  std::vector<unsigned char> row(3 * static_cast<std::size_t>(image.width));
  for (int y = 0; ok && y < image.height; ++y) {
    RowOnWhite(image, y, image.hasAlpha, row);
    ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
  }
  // TIFFClose returns nothing, so flushing first is the way to learn of a failed write.
  ok = ok && TIFFFlush(tif) == 1;
  TIFFClose(tif);
  return ok;
}

}  // namespace

static_assert(JPEG_MAX_DIMENSION == kKvJpegMaxSide, "the platform layer's JPEG size limit is libjpeg's");

// Answers false for a null argument or an unknown format. The dpi is not passed on for GIF, which
// has no field for it.
KV_RASTER_EXPORT bool KvRasterWrite(int format, const KvImage* image, const char* path, int dpi) {
  if (!image || !path) return false;
  if (format == static_cast<int>(KvRasterFormat::Jpeg)) return WriteJpeg(*image, path, dpi);
  if (format == static_cast<int>(KvRasterFormat::Gif)) return WriteGif(*image, path);
  if (format == static_cast<int>(KvRasterFormat::Tiff)) return WriteTiff(*image, path, dpi);
  return false;
}
