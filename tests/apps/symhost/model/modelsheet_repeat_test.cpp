// The main job's model picture made twice in one process, the second time
// after another allocation history: the same symbols in the same order, the
// same courses, the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "apps/symhost/hostexport.h"
#include "apps/symhost/model/modelsheet.h"
#include "support/alloc_history.h"
#include "support/canonical_dump.h"
#include "support/temp_files.h"
#include "win/winreg.h"

namespace {

struct Made {
  std::string dump;
  std::string svg;
};

Made MakeSheet(const std::string& folder) {
  KvRegReset();
  Made out;
  SHostDiagram holder;
  SBuildModelSheet(holder);
  TObjectNames names;
  out.dump = CanonicalDump(holder.Model(), names);
  std::vector<SHostExportedFile> written;
  std::string error;
  EXPECT_EQ(S_OK, SHostExportDiagram(holder, folder, "model", written, error)) << error;
  std::ifstream in(folder + "/model.svg", std::ios::binary);
  out.svg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  KvRegReset();
  return out;
}

TEST(HostModelSheetRepeat, SameSheetWhateverTheAllocationHistory) {
  kvtest::TempDir dir("modelrepeat");
  const Made first = MakeSheet((dir.path / "a").string());
  ASSERT_FALSE(first.dump.empty());
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    TAllocHistory history(seed);
    // Sheets made and dropped in a shuffled order: the pools of the
    // library's classes hand their blocks out again in that order.
    std::vector<std::unique_ptr<SHostDiagram>> stir;
    for (int i = 0; i < 4; ++i) {
      stir.push_back(std::make_unique<SHostDiagram>());
      SBuildModelSheet(*stir.back());
    }
    std::shuffle(stir.begin(), stir.end(), std::mt19937(seed));
    stir.clear();
    const Made again = MakeSheet((dir.path / ("b" + std::to_string(seed))).string());
    EXPECT_EQ(first.dump, again.dump) << DumpDifference(first.dump, again.dump);
    // The links over the pool's lanes are drawn in the diagram's order.
    EXPECT_TRUE(first.svg == again.svg) << DumpDifference(first.svg, again.svg);
  }
}

}  // namespace
