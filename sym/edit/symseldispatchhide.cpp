// The dispatcher's hide and reroute commands, handed to the selection.
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"

void SSymSelectionDispatch::OnHideSymbol() {
  if (m_pSelection) m_pSelection->Hide();
}

void SSymSelectionDispatch::OnRerouteLink() {
  if (m_pSelection) m_pSelection->RerouteLinks();
}
