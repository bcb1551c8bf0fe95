// The stacking order of the selected symbols: to the back, to the front, one
// place backward and one place forward, within the diagram's Symbols
// collection (position 0 is drawn first, so lies at the back).
#include <unordered_set>
#include <vector>

#include "kvrep/srepsession.h"
#include "sym/edit/symselection.h"
#include "sym/symbol/symbase.h"

namespace {
// The symbol of the diagram that holds `symbol` (through composites, groups
// and lanes), or null when the symbol is a symbol of the diagram itself.
SComWrap<ISSymbol> TopLevelAncestor(ISSymbol* symbol) {
  SComWrap<ISSymbol> top;
  SComOut<ISRepObject> parent;
  ISRepObject* at = SSymGetRepObject(symbol);
  while (at) {
    SComOut<ISRepObject> up;
    if (at->GetParent(&up) != S_OK || !up) break;
    SComWrap<ISSymbol> owner(up.Get());
    if (owner.IsNull()) break;
    top = owner;
    parent = std::move(up);
    at = parent.Get();
  }
  return top;
}

// The diagram's stacking order as it stands now, walked and changed by
// position.
class Stack {
 public:
  explicit Stack(ISSymDiagram* diagram) : m_diagram(diagram) { diagram->GetSymbols(&m_symbols); }
  bool IsNull() const { return !m_symbols; }
  int Count() const { return static_cast<int>(m_symbols->GetCount()); }
  ISRepObject* At(int pos) const {
    SComOut<ISRepObject> o;
    m_symbols->Item(pos, &o);
    return o.Get();  // the collection keeps it
  }
  void MoveTo(ISRepObject* object, int pos) {
    SComWrap<ISSymbol> s(object);
    if (!s.IsNull()) m_diagram->MoveTo(s.Get(), pos);
  }

 private:
  ISSymDiagram* m_diagram;
  SComOut<ISRepClassCol> m_symbols;
};
}  // namespace

HRESULT SSymSelection::SendToBack() { return Restack(0); }
HRESULT SSymSelection::SendToFront() { return Restack(1); }
HRESULT SSymSelection::SendBackward() { return Restack(2); }
HRESULT SSymSelection::SendForward() { return Restack(3); }

HRESULT SSymSelection::Restack(int kind) {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  for (ISSymbol* s : m_order)
    if (s->GetSymbolType() == MarkType) return S_FALSE;
  // The selection as it was, children included: it is selected again after
  // the moves. The moves themselves work on symbols of the diagram: a
  // selected child stands for its top-level ancestor.
  SComTable<ISSymbol> before;
  std::unordered_set<const void*> selected;
  for (ISSymbol* s : m_order) {
    before.Add(s);
    SComWrap<ISSymbol> top = TopLevelAncestor(s);
    selected.insert(SSymGetRepObject(top.IsNull() ? s : top.Get()));
  }
  Stack stack(m_diagram.Get());
  if (stack.IsNull()) return S_FALSE;
  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 1, 1, 0);
  auto isSelected = [&](int pos) { return selected.count(stack.At(pos)) != 0; };
  const int n = stack.Count();
  if (kind == 0 || kind == 2) {
    // Forward: the leading block of selected symbols lies at the back already.
    int i = 0;
    while (i < n && isSelected(i)) ++i;
    int p = kind == 0 ? i : i - 1;
    for (; i < n; ++i) {
      // A symbol moved toward the back shifts those between by one toward
      // the front: the next one to look at stays at i + 1.
      if (isSelected(i)) {
        stack.MoveTo(stack.At(i), p);
        ++p;
      } else if (kind == 2) {
        ++p;
      }
    }
  } else {
    int i = n - 1;
    while (i >= 0 && isSelected(i)) --i;
    int p = kind == 1 ? i : i + 1;
    for (; i >= 0; --i) {
      if (isSelected(i)) {
        stack.MoveTo(stack.At(i), p);
        --p;
      } else if (kind == 3) {
        --p;
      }
    }
  }
  Clear(0);
  for (ISSymbol* s : before) Add(s, 0);
  for (ISSymbol* s : m_order) s->Redraw(nullptr);
  return S_OK;
}
