// The align and spacing commands of the selection's command target, and the
// lane test they share with the update requests: in a diagram laid out in
// swimlanes, symbols of two different lanes are not moved across the lanes.
#include <algorithm>

#include "kvrep/srepobject.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/symbol/syminterfaces.h"

bool SSymSelectionDispatch::FindPool(bool firstOnly, int* orientation) const {
  ISSymDiagram* diagram = m_pSelection ? m_pSelection->GetDiagram() : nullptr;
  SComOut<ISRepClassCol> symbols;
  if (!diagram || FAILED(diagram->GetSymbols(&symbols)) || !symbols) return false;
  const LONG count = symbols->GetCount();
  for (LONG i = 0; i < (firstOnly ? std::min<LONG>(count, 1) : count); ++i) {
    SComOut<ISRepObject> item;
    if (FAILED(symbols->Item(i, &item)) || !item) continue;
    SComWrap<ISSymbol> symbol(item.Get());
    if (symbol.IsNull() || symbol->GetSymbolType() != PoolType) continue;
    SComWrap<ISSymSwimPool> pool(symbol.Get());
    if (pool.IsNull()) continue;
    if (orientation) *orientation = pool->IsVertical();
    return true;
  }
  return false;
}

bool SSymSelectionDispatch::SpansLanes() const {
  if (!AnyInLane()) return false;
  SComWrap<ISRepObject, &IID_ISRepObject> kept;
  for (int i = 0; i < m_pSelection->GetCount(); ++i) {
    SComWrap<ISSymInSwim> placed(m_pSelection->GetAt(i));
    if (placed.IsNull()) continue;
    SComOut<ISRepObject> lane;
    if (FAILED(placed->GetSwimlane(&lane)) || !lane) continue;
    if (kept.IsNull()) kept = SComWrap<ISRepObject, &IID_ISRepObject>(lane.Get());
    else if (!SRepAreSameObjects(kept.Get(), lane.Get())) return true;
  }
  return false;
}

bool SSymSelectionDispatch::AnyInLane() const {
  LearnMembers();
  return m_pSelection && m_bAnyInLane;
}

bool SSymSelectionDispatch::LanesAllow(int laneWhen) const {
  if (!m_pSelection) return false;
  int orientation = 0;
  return !(SpansLanes() && FindPool(true, &orientation) && (orientation != 0) == (laneWhen != 0));
}

// The lane test of each command keys on the orientation word under which
// the pool's lanes lie across the command's direction: a non-zero word
// stands the lanes side by side, so that the horizontal moves (left,
// centre, right, horizontal spacing) would cross them; a zero word stacks
// them, and the vertical moves would. The update requests ask the same.
void SSymSelectionDispatch::OnAlignLeft() {
  if (LanesAllow(1)) m_pSelection->Align(SSymSelection::AlignLeft);
}
void SSymSelectionDispatch::OnAlignHCenter() {
  if (LanesAllow(1)) m_pSelection->Align(SSymSelection::AlignHCenter);
}
void SSymSelectionDispatch::OnAlignRight() {
  if (LanesAllow(1)) m_pSelection->Align(SSymSelection::AlignRight);
}
void SSymSelectionDispatch::OnAlignWidth() {
  if (m_pSelection) m_pSelection->Align(SSymSelection::AlignWidth);
}
void SSymSelectionDispatch::OnAlignTop() {
  if (LanesAllow(0)) m_pSelection->Align(SSymSelection::AlignTop);
}
void SSymSelectionDispatch::OnAlignVCenter() {
  if (LanesAllow(0)) m_pSelection->Align(SSymSelection::AlignVCenter);
}
void SSymSelectionDispatch::OnAlignBottom() {
  if (LanesAllow(0)) m_pSelection->Align(SSymSelection::AlignBottom);
}
void SSymSelectionDispatch::OnAlignHeight() {
  if (m_pSelection) m_pSelection->Align(SSymSelection::AlignHeight);
}
void SSymSelectionDispatch::OnAlignHSpace() {
  if (LanesAllow(1)) m_pSelection->AlignHSpace();
}
void SSymSelectionDispatch::OnAlignVSpace() {
  if (LanesAllow(0)) m_pSelection->AlignVSpace();
}
