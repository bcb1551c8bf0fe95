// What the library's own layout and the layout engine plug-in share: the
// walk over a diagram's symbols and the move of a symbol as a layout moves
// it (the plug-in reaches symbols only through their faces, so everything
// here is inline).
#pragma once

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kvcore/scomds.h"
#include "kvrep/srepintf.h"
#include "sym/foundation/symgeom.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfsymbol.h"

// Calls f(ISSymbol*) for every symbol of the diagram's symbol collection,
// in order.
template <class F>
void SymForEachDiagramSymbol(ISSymDiagram* diagram, F&& f) {
  SComOut<ISRepClassCol> col;
  if (!diagram || FAILED(diagram->GetSymbols(&col)) || !col) return;
  for (LONG i = 0, n = col->GetCount(); i < n; ++i) {
    SComOut<ISRepObject> item;
    if (FAILED(col->Item(i, &item)) || !item) continue;
    SComWrap<ISSymbol> symbol(item.Get());
    if (!symbol.IsNull()) f(symbol.Get());
  }
}

// The places of a diagram's symbols in its symbol collection (its drawing
// order), gathered once: asking the diagram symbol by symbol would walk its
// whole collection each time. A symbol has a place when it is a top-level
// symbol of the diagram.
class SymLayoutPlaces {
 public:
  explicit SymLayoutPlaces(ISSymDiagram* diagram) {
    int at = 0;
    SymForEachDiagramSymbol(diagram, [this, &at](ISSymbol* s) { m_place.emplace(s, at++); });
  }
  bool Has(ISSymbol* s) const { return m_place.count(s) != 0; }
  // The place of s; past every place for a symbol that has none.
  int Of(ISSymbol* s) const {
    const auto it = m_place.find(s);
    return it == m_place.end() ? INT_MAX : it->second;
  }
  // Puts the items in the order of their places (`placeOf` gives one of
  // Of's answers for each); those without one follow in the order they came.
  template <class T, class F>
  static void Sort(std::vector<T>& items, F&& placeOf) {
    std::vector<std::pair<int, T>> placed;
    placed.reserve(items.size());
    for (T& t : items) placed.emplace_back(placeOf(t), std::move(t));
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = std::move(placed[i].second);
  }

 private:
  std::unordered_map<ISSymbol*, int> m_place;  // looked up only
};

// The area a symbol takes up: a tree's node with everything below it.
inline SSymRect SymLayoutAreaOf(ISSymbol* symbol) {
  SComWrap<ISSymTree> tree(symbol);
  return tree.IsNull() ? symbol->GetClipRect(0, 1) : tree->GetChildrenRect();
}

// Moves a symbol with everything that belongs to it; false when a move
// failed.
inline bool SymLayoutMoveWhole(ISSymbol* symbol, const SSymSize& offset) {
  // A tree's own move leaves its branch line and children where they are,
  // and a branch line carries its tree's children along: so the lines are
  // moved, in pre-order, and each brings the level below it.
  constexpr int kTypeTreeLine = 15;
  bool moved = SUCCEEDED(symbol->MoveBy(offset, 1));
  SComWrap<ISSymTree> tree(symbol);
  if (tree.IsNull()) return moved;
  SComTable<ISSymbol> below;
  tree->GetAllChildren(below, 1, 1);
  for (int i = 0; i < below.GetCount(); ++i) {
    ISSymbol* s = below.GetAt(i);
    if (s && s->GetSymbolType() == kTypeTreeLine && FAILED(s->MoveBy(offset, 1))) moved = false;
  }
  return moved;
}
