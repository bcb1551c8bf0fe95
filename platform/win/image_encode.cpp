// JPEG, GIF and TIFF files of a picture's pixels. The encoders live in a
// run-time module of their own (libkvraster.so, beside the platform
// libraries) with the codec libraries they need, loaded on the first such
// file: a process that writes none of them (a PDF or PNG export) does not
// map, relocate and bind libjpeg, giflib, libtiff and what libtiff loads.
#include <string>

#include "win/gdisink.h"
#include "win/image_encode.h"
#include "win/winloader.h"

namespace {

// The screen's resolution, which the files carry as theirs.
int ScreenDpi() {
  const KvDeviceInfo screen;
  return screen.dpiX > 0 ? screen.dpiX : 96;
}

bool Usable(const KvImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.px.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

using KvRasterWriter = decltype(&KvRasterWrite);

// The module's writer, loaded once and kept for the process; null when the
// module cannot be loaded (every such file then fails to be written).
KvRasterWriter Writer() {
  static const KvRasterWriter writer = [] {
    HMODULE module = LoadLibraryA("kvraster.dll");
    return module ? reinterpret_cast<KvRasterWriter>(GetProcAddress(module, "KvRasterWrite")) : nullptr;
  }();
  return writer;
}

bool Write(KvRasterFormat format, const KvImage& image, const std::string& path) {
  if (!Usable(image) || !KvRasterFits(format, image.width, image.height)) return false;
  const KvRasterWriter writer = Writer();
  return writer && writer(static_cast<int>(format), &image, path.c_str(), ScreenDpi());
}

}  // namespace

bool KvRasterFits(KvRasterFormat format, long long width, long long height) {
  if (width <= 0 || height <= 0) return false;
  switch (format) {
    case KvRasterFormat::Jpeg: return width <= kKvJpegMaxSide && height <= kKvJpegMaxSide;
    case KvRasterFormat::Gif: return width <= 0xFFFF && height <= 0xFFFF;
    // A classic TIFF file addresses four gigabytes: the uncompressed pixels
    // stay well inside, whatever the compression makes of them.
    case KvRasterFormat::Tiff: return width * height * 3 <= (1LL << 31);
  }
  return false;
}

bool KvWriteJpegFile(const KvImage& image, const std::string& path) { return Write(KvRasterFormat::Jpeg, image, path); }
bool KvWriteGifFile(const KvImage& image, const std::string& path) { return Write(KvRasterFormat::Gif, image, path); }
bool KvWriteTiffFile(const KvImage& image, const std::string& path) { return Write(KvRasterFormat::Tiff, image, path); }
