// Temporary folders and file reading for tests.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kvcore/sstring.h"

namespace kvtest {

namespace fs = std::filesystem;

// The whole content of a file (empty when it cannot be read).
std::string ReadFile(const fs::path& p);

// Where a test may leave a picture for a person to look at: the folder named
// by KV_KEEP_PICTURES (with `sub` inside it, both created), or an empty path
// when the variable is unset, and then nothing is kept. A test run otherwise
// leaves no file behind.
fs::path KeepFolder(const char* sub = nullptr);

// Runs `body` in a child process whose files cannot grow past `bytes`: a
// write beyond the limit fails (EFBIG) as one onto a full disk fails
// (ENOSPC), in whichever write, flush or close pushes the bytes out. The
// answer is body's, false when the child did not end normally. The parent
// sees what the child left in the file system.
bool WithFileSizeLimit(std::size_t bytes, const std::function<bool()>& body);

// Every file and folder under a folder, with the content of each file.
std::map<std::string, std::string> FolderSnapshot(const fs::path& dir);

// A fresh folder under /tmp named after `prefix`, removed with its content
// (read-only folders inside it included).
class TempDir {
 public:
  explicit TempDir(const char* prefix = "kvtest");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  SString Name(const char* name) const { return SString((path / name).string()); }
  // The entries of the folder (or of another folder), sorted by name.
  std::vector<std::string> Files() const { return Entries(path); }
  std::vector<std::string> Entries(const fs::path& folder) const;

  fs::path path;
};

}  // namespace kvtest
