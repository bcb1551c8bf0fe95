// JPEG, GIF and TIFF files written from a picture's pixels (the bitmap
// writer's formats besides PNG and BMP, platform/win/image.h).
#pragma once

#include <string>

#include "win/image.h"

// The formats, and whether a picture of that size fits one: JPEG takes at
// most 65,500 pixels a side, GIF 65,535, and a TIFF file at most 2 GB of
// pixels.
enum class KvRasterFormat { Jpeg, Gif, Tiff };
constexpr long long kKvJpegMaxSide = 65500;
bool KvRasterFits(KvRasterFormat format, long long width, long long height);
// The picture laid on white (none of these keeps transparency), at the
// screen's resolution: JPEG at quality 92 without chroma subsampling; GIF
// with the picture's own colours when it has no more than 256, else a
// median-cut palette of 256; TIFF in RGB, LZW-compressed. False when the
// picture is empty, too large for the format, or the file cannot be
// written (a partly written file is the caller's to remove). The encoders
// are a module loaded on the first file (plugins/kvraster); when it cannot
// be loaded, no such file is written.
bool KvWriteJpegFile(const KvImage& image, const std::string& path);
bool KvWriteGifFile(const KvImage& image, const std::string& path);
bool KvWriteTiffFile(const KvImage& image, const std::string& path);

// The module's one entry point, looked up by name: writes the picture in the
// format (a KvRasterFormat) to the file at the resolution given.
#define KV_RASTER_EXPORT extern "C" __attribute__((visibility("default")))
KV_RASTER_EXPORT bool KvRasterWrite(int format, const KvImage* image, const char* path, int dpi);
