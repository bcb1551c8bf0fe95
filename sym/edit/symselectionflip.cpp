// Mirroring the selection in its bounding rectangle.
#include <memory>
#include <utility>
#include <vector>

#include "kvrep/srepsession.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symactionrects.h"
#include "sym/symbol/symbase.h"

HRESULT SSymSelection::Flip(int mode) {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  if (StartsWithMark()) return S_FALSE;
  // The window leaves out what a flip must not turn: pools, their columns
  // and lanes, complex and slave symbols.
  if (auto* view = dynamic_cast<SSymViewEdit*>(m_pView)) view->UpdateSelection(*this, SSymViewEdit::OpFlip);
  if (m_order.empty()) return S_FALSE;
  SSymRect from(0, 0, 0, 0);
  for (ISSymbol* s : m_order) from = Union(from, s->GetClipRect(0, 0));
  SSymRect to = from;
  if (mode == 0) std::swap(to.x1, to.x2);
  else std::swap(to.y1, to.y2);
  SSymMatrix mirror;
  mirror.SetTransform(from, to);
  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 1, 1, 0);
  // A copy: a transformed symbol may change what is selected.
  SComTable<ISSymbol> members;
  for (ISSymbol* s : m_order) members.Add(s);
  std::vector<SComWrap<ISSymbol>> turned;
  for (ISSymbol* s : members) turned.emplace_back(s);
  // A mirrored symbol keeps its corners in mirrored order, which the size
  // records (normalised) would not give back, and a line its points turned,
  // which no record of their own keeps: the first record of the step gives
  // the shapes as they were on undo, the last as the flip left them on redo.
  step.AddRepAction(std::make_unique<SSymActionShapes>(turned, true));
  for (ISSymbol* s : members) s->Transform(mirror, 1);
  step.AddRepAction(std::make_unique<SSymActionShapes>(turned, false));
  return S_OK;
}
