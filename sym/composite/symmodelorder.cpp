#include "sym/composite/symmodelorder.h"

#include <algorithm>
#include <utility>

#include "kvcore/scomwrap.h"
#include "kvrep/srepintf.h"

namespace {
// Owner chains are short; a longer one is a loop in the owner links.
constexpr int kMaxDepth = 256;

// (collection id, position) of each object on the owner chain, top first;
// empty when no collection holds the object.
using Place = std::vector<std::pair<LONG, LONG>>;

Place PlaceOf(SComWrap<ISRepObject, &IID_ISRepObject> at) {
  Place place;
  for (int depth = 0; !at.IsNull() && depth < kMaxDepth; ++depth) {
    SComOut<ISRepClassCol> col;
    if (at->GetParentColl(&col) != S_OK || !col) break;
    const LONG pos = col->GetPos(at.Get());
    if (pos < 0) break;
    place.emplace_back(col->GetCollectionId(), pos);
    SComOut<ISRepObject> parent;
    if (at->GetParent(&parent) != S_OK || !parent) break;
    at = SComWrap<ISRepObject, &IID_ISRepObject>(parent.Get());
  }
  std::reverse(place.begin(), place.end());
  return place;
}

template <class T, class ObjectOf>
std::vector<T*> InModelOrder(const std::vector<T*>& items, ObjectOf objectOf) {
  std::vector<std::pair<Place, T*>> placed;
  placed.reserve(items.size());
  for (T* item : items)
    if (item) placed.emplace_back(PlaceOf(objectOf(item)), item);
  // Stable: equal places (one item given twice) and the unplaced keep the
  // order given.
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    if (a.first.empty() || b.first.empty()) return !a.first.empty() && b.first.empty();
    return a.first < b.first;
  });
  std::vector<T*> out;
  out.reserve(placed.size());
  for (const auto& p : placed) out.push_back(p.second);
  return out;
}
}  // namespace

std::vector<ISSymbol*> SSymInModelOrder(const std::vector<ISSymbol*>& symbols) {
  return InModelOrder(symbols, [](ISSymbol* s) { return SComWrap<ISRepObject, &IID_ISRepObject>(s); });
}

std::vector<ISRepObject*> SSymInModelOrder(const std::vector<ISRepObject*>& objects) {
  return InModelOrder(objects, [](ISRepObject* o) { return SComWrap<ISRepObject, &IID_ISRepObject>(o); });
}
