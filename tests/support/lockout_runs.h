// The same changes given three ways to scenes made alike (directly, each in
// an undo step of its own; in a lockout applied; in a lockout abandoned) and
// compared: the applied lockout leaves the scene as the changes given
// directly leave it, and so do its undo and redo; the abandoned one leaves
// it as those steps given and undone, and makes no step.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/canonical_dump.h"

struct LockoutRun {
  std::string made, undone, redone;  // the scene after the changes, their undo, their redo
  int steps = 0;                     // the undo steps they made
};

inline void ExpectLockoutAsGivenDirectly(const LockoutRun& direct, const LockoutRun& applied,
                                         const LockoutRun& abandoned) {
  EXPECT_EQ(applied.steps, direct.steps > 0 ? 1 : 0);
  EXPECT_EQ(DumpDifference(direct.made, applied.made), "") << "applied";
  EXPECT_EQ(DumpDifference(direct.undone, applied.undone), "") << "undone";
  EXPECT_EQ(DumpDifference(direct.redone, applied.redone), "") << "redone";
  EXPECT_EQ(abandoned.steps, 0);
  EXPECT_EQ(DumpDifference(direct.undone, abandoned.made), "") << "abandoned";
}
