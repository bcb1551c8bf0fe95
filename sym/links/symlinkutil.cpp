/*
 * Answers questions about a symbol by climbing from owner to owner through interface queries,
 * stopping at the first owner that settles the matter or when the chain ends. The moving-selection
 * test first looks for an answer already kept in SSymMovingAnswers and stores there what it works
 * out. The clipping test gathers composite owners first, then measures the point against each.
 */
#include "sym/links/symlinkutil.h"

#include <cstdlib>
#include <vector>

#include "kvcore/scomwrap.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfplace.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/symbol/symintfview.h"
#include "sym/symbol/symupdatebatch.h"

namespace {
// Owner chains are short; the bound keeps a corrupt cyclic chain from
// looping for ever.
constexpr int kMaxDepth = 1024;

// The owner of a symbol as a symbol (counted), or empty.
SComWrap<ISSymbol> OwnerSymbol(ISSymbol* symbol) {
  SComOut<ISSymOwner> owner;
  if (FAILED(symbol->GetOwner(&owner)) || !owner) return SComWrap<ISSymbol>();
  return SComWrap<ISSymbol>(owner.Get());
}

template <class I>
bool Answers(ISSymbol* symbol) {
  return !SComWrap<I>(symbol).IsNull();
}

// Whether the symbol, or an owner above it, is selected in a window that
// is moving its selection.
int AnswerInMovingSelection(ISSymbol* symbol) {
  SSymBase* base = SSymBase::FromInterface(symbol);
  if (!base) return 0;
  SSymView* view = base->GetView();
  if (!view || !SSymIsEditView(view) || !SSymViewIsMovingSelection(view)) return 0;
  if (SSymViewSelectionContains(view, symbol)) return 1;
  SComWrap<ISSymbol> up = OwnerSymbol(symbol);
  for (int depth = 0; depth < kMaxDepth && !up.IsNull(); ++depth) {
    if (SSymViewSelectionContains(view, up.Get())) return 1;
    up = OwnerSymbol(up.Get());
  }
  return 0;
}
}  // namespace

int IsSymInSwimlane(ISSymbol* symbol) {
  if (!symbol) return 0;
  SComWrap<ISSymbol> up = OwnerSymbol(symbol);
  for (int depth = 0; depth < kMaxDepth && !up.IsNull(); ++depth) {
    if (Answers<ISSwimlane>(up.Get())) return 1;
    up = OwnerSymbol(up.Get());
  }
  return 0;
}

int IsSymInMovingSelection(ISSymbol* symbol) {
  if (!symbol) return 0;
  // A negative result means no answer is kept; 0 is a real answer, so it must not trigger a new
  // walk.
  const int known = SSymMovingAnswers::Find(symbol);
  if (known >= 0) return known;
  const int answer = AnswerInMovingSelection(symbol);
  SSymMovingAnswers::Keep(symbol, answer);
  return answer;
}

int IsPtClippedByComposite(ISSymbol* symbol, SSymPoint point) {
  if (!symbol) return 1;
  if (Answers<ISSymPort>(symbol)) {
    // The caller's point is dropped for a port. The sums are 64-bit so that large coordinates
    // cannot overflow before halving.
    const SSymRect r = symbol->GetClipRect(0, 0);
    const SSymPoint centre(static_cast<LONG>((static_cast<long long>(r.x1) + r.x2) / 2),
                           static_cast<LONG>((static_cast<long long>(r.y1) + r.y2) / 2));
    SComWrap<ISSymbol> owner = OwnerSymbol(symbol);
    // A port without an owner passes null and so gets 1.
    return IsPtClippedByComposite(owner.IsNull() ? nullptr : owner.Get(), centre);
  }
  std::vector<SComWrap<ISSymCompSym>> composites;
  SComWrap<ISSymbol> up = OwnerSymbol(symbol);
  for (int depth = 0; depth < kMaxDepth && !up.IsNull(); ++depth) {
    // Stops before the swimlane is tested as a composite, so neither it nor anything above it can
    // clip.
    if (Answers<ISSwimlane>(up.Get())) break;
    SComWrap<ISSymCompSym> comp(up.Get());
    if (!comp.IsNull()) {
      bool seen = false;
      for (const auto& c : composites) seen = seen || c.Get() == comp.Get();
      if (!seen) composites.push_back(comp);
    }
    up = OwnerSymbol(up.Get());
  }
  for (auto& comp : composites) {
    // A rectangle spanning x 0 to 1000 shrinks to 75 to 925, so a point at x 50 returns 1.
    SSymRect r = comp->GetDrawRect();
    r.Inflate(-75, -75);
    if (!r.PtInRect(point)) return 1;
  }
  return 0;
}

bool IsPointNear(const SSymPoint& reference, const SSymPoint& point) {
  // Widened before subtracting, since far-apart coordinates of opposite sign would overflow a
  // LONG.
  return std::llabs(static_cast<long long>(point.x) - reference.x) < 45 &&
         std::llabs(static_cast<long long>(point.y) - reference.y) < 45;
}
