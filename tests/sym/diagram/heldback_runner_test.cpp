// The test kit's runner of rows (RowRunner, in support/heldback_scene.h) on
// rows planted with a fault it must find: each check the runner makes fails
// the row that breaks it, and a sound row passes them all. A check no test
// can see fail could be lost without a word.
#include <gtest/gtest-spi.h>

#include "heldback_rows.h"

namespace heldback {
namespace {

class RunnerOfRows : public HeldBackScenes {
 protected:
  void SetUp() override {
    HeldBackScenes::SetUp();
    m_cls = SYMCLS_SSymRectangle;
  }
  // The messages of the failures the runner reports running `row`.
  std::vector<std::string> FailuresOf(const Row& row, RowRuns runs) {
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      RowRunner(Maker(), std::move(runs)).Run(row);
    }
    std::vector<std::string> out;
    for (int i = 0; i < failures.size(); ++i) out.push_back(failures.GetTestPartResult(i).message());
    return out;
  }
  static std::string Joined(const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& m : messages) out += m + "\n";
    return out;
  }
};

// The scene's box moved in a step of its own (in a lockout, after what the
// lockout holds back), by a change that keeps no record and a record that
// gives nothing back: the step's undo leaves the box moved. Given directly,
// in a lockout applied and abandoned, it leaves the same scenes, so only the
// runner's check of the step's undo against the stage as made sees it.
Row MovedWithNoWayBack() {
  return {"a move whose step gives nothing back", [](Scene& s, int turn) {
            const SRepLockoutStep step(s.Rep());
            SSymRect r = s.symbol->m_rect;
            r.OffsetRect(600 * (turn + 1), 0);
            s.symbol->PutRect(r);
            s.Rep()->Current()->AddAction(std::make_unique<TMarkAction>([] {}));
          }};
}

// The same move, with the record that gives it back.
Row MovedWithItsRecord() {
  return {"a move of the box", [](Scene& s, int turn) { s.symbol->MoveBy(SSymSize(600 * (turn + 1), 0), 1); }};
}

TEST_F(RunnerOfRows, ARowWhoseStepIsNotUndoneFails) {
  for (RowRuns::Undo undo : {RowRuns::Every, RowRuns::Stepped}) {
    SCOPED_TRACE(undo == RowRuns::Every ? "every row" : "every row that makes a step");
    const std::vector<std::string> failures = FailuresOf(MovedWithNoWayBack(), {.turn = RowRuns::One, .undo = undo});
    ASSERT_EQ(failures.size(), 1u) << Joined(failures);
    EXPECT_NE(failures[0].find("given directly and undone"), std::string::npos) << failures[0];
    EXPECT_EQ(Joined(FailuresOf(MovedWithItsRecord(), {.turn = RowRuns::One, .undo = undo})), "");
  }
  // Named among the rows whose step keeps records of part of their change,
  // the row is not checked.
  EXPECT_EQ(
      Joined(FailuresOf(MovedWithNoWayBack(),
                        {.turn = RowRuns::One,
                         .undoneInPart = {{"a move whose step gives nothing back", "its step records nothing"}}})),
      "");
}

}  // namespace
}  // namespace heldback
