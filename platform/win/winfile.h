// Whole files written so that a failure never costs the file already there.
//
// A buffered write that runs out of room (a full disk, a file-size limit)
// often surfaces only when the buffer is flushed or the file is closed; a
// writer that ignores those answers reports success and leaves a cut-off or
// empty file. Here the bytes go to a work file beside the target, every
// write, the flush and the close are checked, and only then does the work
// file take the target's name; on any failure the work file is removed and
// the target is as it was.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The work file of `path`: ".~<pid>-<name>" in the same folder, so that the
// rename that publishes it never crosses file systems (exports remove those
// of processes that ended).
std::string KvWorkFileBeside(const std::string& path);

// Writes `size` bytes to `path` through a work file beside it. True when
// the file is complete under its name; false (errno set) otherwise, with
// the earlier file, if any, unchanged.
bool KvReplaceFile(const std::string& path, const void* data, std::size_t size);

// Writes `path` as KvReplaceFile does, with `write` filling the work file it
// is given (true when the file is whole and closed, errno set otherwise).
bool KvReplaceFileBy(const std::string& path, const std::function<bool(const std::string& work)>& write);

typedef struct _cairo_surface cairo_surface_t;

// A cairo image surface as a PNG file, written as KvReplaceFile writes.
bool KvWriteSurfacePng(cairo_surface_t* surface, const std::string& path);
