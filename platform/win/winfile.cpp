/*
 * Replaces whole files in one step: new bytes go to a work file in the target's folder, which is
 * renamed over the target only once writing has succeeded. KvWriteSurfacePng collects the PNG in
 * memory and passes it to KvReplaceFile, which gives KvReplaceFileBy the writing step.
 * KvReplaceFileBy then publishes or removes the work file and settles errno.
 */
#include "win/winfile.h"

#include <cairo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

std::string KvWorkFileBeside(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name) + ".~" + std::to_string(::getpid()) + "-" + path.substr(name);
}

bool KvReplaceFileBy(const std::string& path, const std::function<bool(const std::string& work)>& write) {
  if (path.empty() || path.back() == '/') {
    errno = EINVAL;
    return false;
  }
  const std::string work = KvWorkFileBeside(path);
  bool ok = write(work);
  // Saved now, because std::remove below may change errno.
  int err = ok ? 0 : errno;
  if (ok && std::rename(work.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    std::remove(work.c_str());
    // A writer that fails without setting errno is reported as EIO, so a failure never leaves
    // errno at 0.
    errno = err ? err : EIO;
  }
  return ok;
}

bool KvReplaceFile(const std::string& path, const void* data, std::size_t size) {
  return KvReplaceFileBy(path, [&](const std::string& work) {
    std::FILE* f = std::fopen(work.c_str(), "wb");
    if (!f) return false;
    // With size 0 fwrite is skipped, so data may be null and an empty file results.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // The flush stands left of && so that it runs even after a short write.
    ok = std::fflush(f) == 0 && ok;
    const int err = ok ? 0 : errno;
    // Closes in every case; the first error wins, since errno is put back after a close that may
    // have changed it.
    if (std::fclose(f) != 0 && ok) return false;  // errno from the close
    errno = err;
    return ok;
  });
}

bool KvWriteSurfacePng(cairo_surface_t* surface, const std::string& path) {
  if (!surface) return false;
  std::vector<unsigned char> bytes;
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<unsigned char>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return status == CAIRO_STATUS_SUCCESS && KvReplaceFile(path, bytes.data(), bytes.size());
}
