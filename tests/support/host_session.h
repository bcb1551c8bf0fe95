// The sample host's editing session over its routed model, opened and
// played up to the script's layout command, for tests of what the layout
// leaves on the sheet.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/symhost/model/modelsheet.h"
#include "apps/symhost/session/sessionsheet.h"

namespace kvtest {

// The script's layout command is its fourth step.
inline constexpr std::size_t kSessionLayoutStep = 3;

// Builds the routed model into `model`, opens a session on it working in
// `scratch` and plays the steps before the layout command; `layout` is that
// command, not yet run.
inline ::testing::AssertionResult OpenBeforeTheLayoutCommand(SHostDiagram& model, const std::string& scratch,
                                                             std::unique_ptr<SHostEditSession>& session,
                                                             SHostSessionAction& layout) {
  if (!SHostBuildRoutedModel(model)) return ::testing::AssertionFailure() << "the routed model was not built";
  session = std::make_unique<SHostEditSession>(model, scratch);
  std::string error;
  if (!session->Open(error)) return ::testing::AssertionFailure() << error;
  const std::vector<SHostSessionAction> script = SHostSessionScript();
  if (script.size() <= kSessionLayoutStep) return ::testing::AssertionFailure() << "the script has no layout step";
  for (std::size_t i = 0; i < kSessionLayoutStep; ++i) session->Play(script[i]);
  layout = script[kSessionLayoutStep];
  return ::testing::AssertionSuccess();
}

}  // namespace kvtest
