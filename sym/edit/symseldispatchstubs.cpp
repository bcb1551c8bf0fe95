// Handlers of the selection's command target whose commands come with their
// own operations.
#include "sym/edit/symseldispatch.h"

// Gives these handlers empty bodies, so a command routed to one of them leaves the selection as it
// was. The update handlers among them do not touch the SCmdUI they get. C++ allows one non-inline
// definition of a member per program, so a handler cannot keep its line here once another is
// linked.
void SSymSelectionDispatch::OnSelectConnected() {}
void SSymSelectionDispatch::OnProtectSymbol() {}
void SSymSelectionDispatch::OnUnprotectSymbol() {}
void SSymSelectionDispatch::OnArrangeSymbol() {}
void SSymSelectionDispatch::OnArrangeLink() {}
void SSymSelectionDispatch::OnArrangePoint() {}
void SSymSelectionDispatch::OnArrangeText() {}
void SSymSelectionDispatch::OnLayoutAutolayout() {}
void SSymSelectionDispatch::OnUpdateArrangeSymbol(SCmdUI*) {}
void SSymSelectionDispatch::OnUpdateAutoLayout(SCmdUI*) {}
void SSymSelectionDispatch::OnHideSymbol() {}
void SSymSelectionDispatch::OnRerouteLink() {}
void SSymSelectionDispatch::OnEditProperties() {}
void SSymSelectionDispatch::OnOleVerb(UINT) {}
void SSymSelectionDispatch::OnOleConvert() {}
void SSymSelectionDispatch::OnAdjustText() {}
void SSymSelectionDispatch::OnNormalSize() {}
void SSymSelectionDispatch::OnUpdateOleVerb(SCmdUI*) {}
