// The dispatcher's tidying commands and the layout command, handed to the
// selection, and whether they apply.
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"

void SSymSelectionDispatch::OnArrangeSymbol() {
  if (m_pSelection) m_pSelection->ArrangeSymbols();
}
void SSymSelectionDispatch::OnArrangeLink() {
  if (m_pSelection) m_pSelection->ArrangeLinks();
}
void SSymSelectionDispatch::OnArrangePoint() {
  if (m_pSelection) m_pSelection->ArrangePoints();
}
void SSymSelectionDispatch::OnArrangeText() {
  if (m_pSelection) m_pSelection->ArrangeTexts();
}
void SSymSelectionDispatch::OnLayoutAutolayout() {
  if (m_pSelection) m_pSelection->AutoLayout();
}

void SSymSelectionDispatch::OnUpdateArrangeSymbol(SCmdUI* ui) {
  if (!ui) return;
  if (AnyInLane()) {
    auto* view = dynamic_cast<SSymViewEdit*>(m_pSelection->GetView());
    if (view) view->EnableSelectionCmd(ui, 0);
    else ui->Enable(FALSE);
    return;
  }
  OnUpdateNotEmpty(ui);
}

// Only a refusal of the diagram is reported; otherwise the command keeps
// the state the framework gave it.
void SSymSelectionDispatch::OnUpdateAutoLayout(SCmdUI* ui) {
  if (!ui || !m_pSelection) return;
  ISSymDiagram* diagram = m_pSelection->GetDiagram();
  if (!diagram || diagram->IsDeleted()) return;
  const SComTable<ISSymbol> selected = m_pSelection->RepSymbols();
  if (!diagram->CanAutoLayout(&selected)) ui->Enable(FALSE);
}
