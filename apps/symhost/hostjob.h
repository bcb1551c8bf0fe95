// The sample host's main job: the sample model and the reference sheets,
// each written by a writer of its own, in the order the program writes them.
// The program runs it once; a test may run it again in the same process.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "apps/symhost/hostexport.h"

// A writer of the job: writes its files into `folder`, fills `written` with
// them (and only those) and answers true, or answers false with its reason
// in `error` (or printed itself).
using SHostJobWriter =
    std::function<bool(const std::string& folder, std::vector<SHostExportedFile>& written, std::string& error)>;

// Builds the job's diagrams and hands each of its writers to `step`, in
// order, while the diagrams they draw are alive (`step` runs them). Answers
// the number of symbols on the sample sheet.
std::size_t SHostRunMainJob(const std::function<void(const SHostJobWriter&)>& step);
