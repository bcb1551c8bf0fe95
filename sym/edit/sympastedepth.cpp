/*
 * Compares the owner depth read from a pasted byte stream with a fixed limit; the message is
 * separate, so the caller must show it.
 */
#include "sym/edit/sympastedepth.h"

#include <string>

#include "kvcore/sstream.h"
#include "kvlib/slibmsgbox.h"
#include "kvrep/srepstream.h"
#include "sym/symbol/symbase.h"

namespace {
// Levels of objects a symbol may own below itself beside member symbols.
constexpr std::size_t kOwnedBelowASymbol = 16;
}  // namespace

bool SSymPastedNestTooDeep(const std::vector<BYTE>& bytes) {
  SInputBuffer in(bytes.data(), bytes.size());
  // A chain of exactly SSymMaxNesting + 16 owners still passes.
  return SRepStreamManager::OwnerDepth(in) > static_cast<std::size_t>(SSymMaxNesting) + kOwnedBelowASymbol;
}

void SSymTellPastedNestTooDeep(HWND owner) {
  // Quotes the group limit alone, without the 16 levels of allowance.
  SLibMsgBox::Error(SString(u"The data cannot be pasted: its groups are nested more than ") +
                        SString(std::to_string(SSymMaxNesting)) + SString(u" levels deep."),
                    owner);
}
