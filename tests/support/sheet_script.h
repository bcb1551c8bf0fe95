// A property sheet worked as a user works it: the answer queued before the
// command that opens it, each control's outcome checked after.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "kvcore/sdlg.h"
#include "kvcore/spropertysheet.h"

// The sheet `open` opens (it answers whether the command ran), a control on
// a page worked for each entry (page -1: the page it opens on), then OK.
// Every control must have worked as told.
inline void WorkSheet(const std::function<bool()>& open, const std::vector<std::pair<int, KvControlAction>>& work) {
  KvDialogAnswer answer;
  answer.ok = true;
  for (const auto& [page, action] : work) {
    if (page >= 0) answer.actions.push_back(KvPick(SPropertySheet::TabControlId, page));
    answer.actions.push_back(action);
  }
  KvQueueDialogAnswer(answer);
  EXPECT_TRUE(open());
  for (const KvDialogCall& call : KvDialogCalls())
    for (DWORD outcome : call.actions) EXPECT_EQ(outcome, 0u);
  KvDialogReset();
}
