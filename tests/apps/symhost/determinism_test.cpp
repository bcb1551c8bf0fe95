// The main job written twice in one process (more often by hand), the
// second time with the heap and the symbols' pools laid out otherwise (its
// objects at other addresses, in another order): every file the same, byte
// for byte. The layout sheet's panels tell the
// time each run took; the test fixes that time for both. A printed
// document's title is its diagram's name, and the library names an unnamed
// diagram "Diagram n" after how many it named before in the process: the
// titles (and the table of the document's byte offsets, which moves with
// them) are left out of the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps/symhost/hostjob.h"
#include "apps/symhost/sheets/layoutsheet.h"
#include "support/alloc_history.h"
#include "support/symbol_pools.h"
#include "support/temp_files.h"

namespace {

using namespace kvtest;

// Every file of the job written into `folder`, by its name inside it, with its content.
std::map<std::string, std::string> WriteJob(const fs::path& folder) {
  SHostRunMainJob([&](const SHostJobWriter& write) {
    std::vector<SHostExportedFile> written;
    std::string error;
    EXPECT_TRUE(write(folder.string(), written, error)) << error;
  });
  return FolderSnapshot(folder);
}

// The file as compared: a PDF document without its title and its table of
// offsets (from the last "xref" on).
std::string Compared(const std::string& name, std::string content) {
  if (fs::path(name).extension() != ".pdf") return content;
  if (const std::size_t table = content.rfind("\nxref\n"); table != std::string::npos) content.resize(table);
  for (std::size_t at = content.find("/Title ("); at != std::string::npos; at = content.find("/Title (", at + 1)) {
    const std::size_t end = content.find(')', at);
    if (end == std::string::npos) break;
    content.erase(at + 8, end - (at + 8));
  }
  return content;
}

// Where two versions of a file part: the first byte, and for a text (an SVG
// document) the line around it in both.
std::string Difference(const std::string& first, const std::string& second) {
  const std::size_t n = std::min(first.size(), second.size());
  std::size_t at = 0;
  while (at < n && first[at] == second[at]) ++at;
  std::ostringstream out;
  out << first.size() << " and " << second.size() << " bytes, first different at byte " << at;
  if (first.find('\0') != std::string::npos || second.find('\0') != std::string::npos) return out.str();
  auto line = [at](const std::string& s) {
    const std::size_t from = s.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    const std::size_t end = s.find('\n', at);
    return s.substr(start, std::min<std::size_t>(end == std::string::npos ? s.size() - start : end - start, 400));
  };
  out << ":\n  first  " << line(first) << "\n  second " << line(second);
  return out.str();
}

// KV_HOST_JOB_HISTORIES sets how many other histories the job is written
// under, each compared with the first (1 unless set; more by hand).
TEST(HostMainJob, WritesTheSameFilesAgainWithTheHeapLaidOutOtherwise) {
  const char* more = std::getenv("KV_HOST_JOB_HISTORIES");
  const unsigned histories = more ? static_cast<unsigned>(std::atoi(more)) : 1u;
  SHostFixLayoutTimes(2.5);
  TempDir firstFolder("kvjob");
  const std::map<std::string, std::string> first = WriteJob(firstFolder.path);
  std::vector<std::string> names;
  for (const auto& [name, content] : first) names.push_back(name);
  for (unsigned k = 0; k < histories && first.size() > 30u; ++k) {
    const unsigned seed = 20240611 + k;
    SCOPED_TRACE("heap " + std::to_string(seed));
    TempDir secondFolder("kvjob");
    std::map<std::string, std::string> second;
    {
      TAllocHistory otherwise(seed);
      ChurnSymbolPools(otherwise);
      second = WriteJob(secondFolder.path);
    }
    std::vector<std::string> againNames;
    for (const auto& [name, content] : second) againNames.push_back(name);
    EXPECT_EQ(names, againNames);
    for (const auto& [name, content] : first) {
      auto again = second.find(name);
      if (again == second.end()) continue;
      const std::string a = Compared(name, content), b = Compared(name, again->second);
      if (a != b) ADD_FAILURE() << name << " differs: " << Difference(a, b);
    }
  }
  SHostFixLayoutTimes(-1);
  EXPECT_GT(first.size(), 30u) << "the job wrote its files";
}

}  // namespace
