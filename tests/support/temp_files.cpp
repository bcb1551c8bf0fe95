/*
 * Reads and lists files for tests, makes folders that vanish with their object, and runs code
 * under a file size limit. Most folder calls use error codes instead of exceptions, so a failure
 * shows as an empty path or a shorter listing. FolderSnapshot reads contents through ReadFile.
 */
#include "support/temp_files.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kvtest {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path KeepFolder(const char* sub) {
  const char* root = std::getenv("KV_KEEP_PICTURES");
  // A variable set to nothing counts as unset.
  if (!root || !*root) return {};
  fs::path folder = sub ? fs::path(root) / sub : fs::path(root);
  std::error_code ec;
  fs::create_directories(folder, ec);
  return ec ? fs::path() : folder;
}

bool WithFileSizeLimit(std::size_t bytes, const std::function<bool()>& body) {
  // The limit binds a whole process and cannot be raised again by an ordinary user, so a child
  // takes it and the parent's files stay unlimited.
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // An exception counts as false and must not unwind into the child's copy of the test run;
    // _exit also skips the exit handlers and buffers inherited from the parent.
    bool ok = false;
    try {
      ok = body();
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::map<std::string, std::string> FolderSnapshot(const fs::path& dir) {
  std::map<std::string, std::string> m;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    m[fs::relative(it->path(), dir).string()] = it->is_regular_file() ? ReadFile(it->path()) : std::string("<folder>");
  return m;
}

TempDir::TempDir(const char* prefix) {
  std::string tmpl = std::string("/tmp/") + prefix + "_XXXXXX";
  // On failure path stays empty, and the destructor then removes nothing.
  if (::mkdtemp(tmpl.data())) path = tmpl;
}

TempDir::~TempDir() {
  if (path.empty()) return;
  std::error_code ec;
  // Folders a test made read-only are opened again so that they can go.
  for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

std::vector<std::string> TempDir::Entries(const fs::path& folder) const {
  std::vector<std::string> v;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace kvtest
