// The dispatcher's properties, OLE verb, text fitting and natural size
// commands, handed to the selection, and the object item of its edit menu.
#include "kvcore/sexception.h"
#include "kvcore/sexceptiondlg.h"
#include "kvcore/smenu.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"

void SSymSelectionDispatch::OnEditProperties() {
  if (m_pSelection) m_pSelection->Properties();
}
namespace {
// A verb or conversion the first member cannot run is reported, and the
// command ends.
template <class Run>
void RunShown(const char* function, Run&& run) {
  try {
    run();
  } catch (const SException& e) {
    SExceptionDialog::Show(function, __FILE__, __LINE__, e.GetText());
  }
}
}  // namespace

void SSymSelectionDispatch::OnOleVerb(UINT id) {
  if (m_pSelection && id >= CmdOleVerbFirst && id <= CmdOleVerbLast)
    RunShown(__func__, [&] { m_pSelection->OleVerb(LONG(id - CmdOleVerbFirst)); });
}
void SSymSelectionDispatch::OnOleConvert() {
  if (m_pSelection) RunShown(__func__, [&] { m_pSelection->OleConvert(); });
}
void SSymSelectionDispatch::OnAdjustText() {
  if (m_pSelection) m_pSelection->AdjustText();
}
void SSymSelectionDispatch::OnNormalSize() {
  if (m_pSelection) m_pSelection->NormalSize();
}

// Only the item of a menu is rebuilt; a toolbar button keeps its state.
void SSymSelectionDispatch::OnUpdateOleVerb(SCmdUI* ui) {
  auto* item = dynamic_cast<SMenuCmdUI*>(ui);
  if (!item || !m_pSelection) return;
  SMenu* menu = SMenu::FromHandle(item->m_hMenu);
  if (!menu) return;
  m_pSelection->EditOleMenu(menu, int(item->m_nIndex), item->m_nID, CmdOleConvert);
}
