// The selection's command target: its message map, the handlers that hand a
// command to one operation of the selection, the shadow command and the
// question of the selected or all symbols.
#include "sym/edit/symseldispatch.h"

#include <string>

#include "kvcore/smodulestate.h"
#include "kvlib/slibmsgbox.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/sdsym.h"
#include "sym/layout/symautolayoutdlg.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symcoll.h"

// The range entries in the map below rest on the numeric order of the ids in the header:
// CmdBackward to CmdToFront covers 2310 to 2313, so an id renumbered out of that span loses its
// update handler, and a new id placed inside it gains one.
KV_IMPLEMENT_CLASSINFO(SSymSelectionDispatch, SCmdTarget);

// clang-format off
KV_BEGIN_MESSAGE_MAP(SSymSelectionDispatch, SCmdTarget)
  KV_ON_COMMAND(CmdCut, OnCut)
  KV_ON_COMMAND(CmdCopy, OnCopy)
  KV_ON_COMMAND(CmdDelete, OnDelete)
  KV_ON_COMMAND(CmdDeleteFirstAlt, OnDelete)
  KV_ON_COMMAND(CmdDeleteSecondAlt, OnDelete)
  KV_ON_COMMAND(CmdSelectConnected, OnSelectConnected)
  KV_ON_COMMAND_RANGE(CmdOleVerbFirst, CmdOleVerbLast, OnOleVerb)
  KV_ON_COMMAND(CmdOleConvert, OnOleConvert)
  KV_ON_COMMAND(CmdEditClone, OnEditClone)
  KV_ON_COMMAND_RANGE(CmdFindCloneFirst, CmdFindCloneLast, OnFindClone)
  KV_ON_COMMAND(CmdProperties, OnEditProperties)
  KV_ON_UPDATE_COMMAND_UI(CmdCut, OnUpdateNotEmpty)
  KV_ON_UPDATE_COMMAND_UI(CmdCopy, OnUpdateNotEmpty)
  KV_ON_UPDATE_COMMAND_UI(CmdDelete, OnUpdateNotEmpty)
  KV_ON_UPDATE_COMMAND_UI(CmdDeleteFirstAlt, OnUpdateDefault)
  KV_ON_UPDATE_COMMAND_UI(CmdDeleteSecondAlt, OnUpdateDefault)
  KV_ON_UPDATE_COMMAND_UI(CmdSelectConnected, OnUpdateNotEmpty)
  KV_ON_UPDATE_COMMAND_UI_RANGE(CmdOleVerbMenu, CmdOleVerbLast, OnUpdateOleVerb)
  KV_ON_UPDATE_COMMAND_UI(CmdOleConvert, OnUpdateDefault)
  KV_ON_UPDATE_COMMAND_UI(CmdEditClone, OnUpdateClone)
  KV_ON_UPDATE_COMMAND_UI_RANGE(CmdFindCloneFirst, CmdFindCloneLast, OnUpdateDefault)
  KV_ON_UPDATE_COMMAND_UI(CmdProperties, OnUpdateNotEmpty)
  KV_ON_UPDATE_COMMAND_UI(CmdZoomSelection, OnUpdateNotEmpty)
  KV_ON_COMMAND(CmdShadow, OnShadow)
  KV_ON_UPDATE_COMMAND_UI(CmdShadow, OnUpdateShadow)
  KV_ON_COMMAND(CmdAdjustText, OnAdjustText)
  KV_ON_UPDATE_COMMAND_UI(CmdAdjustText, OnUpdateNotEmpty)
  KV_ON_COMMAND(CmdNormalSize, OnNormalSize)
  KV_ON_UPDATE_COMMAND_UI(CmdNormalSize, OnUpdateNotEmpty)
  KV_ON_COMMAND(CmdAutoLayout, OnLayoutAutolayout)
  KV_ON_UPDATE_COMMAND_UI(CmdAutoLayout, OnUpdateAutoLayout)
  KV_ON_COMMAND(CmdProtect, OnProtectSymbol)
  KV_ON_COMMAND(CmdUnprotect, OnUnprotectSymbol)
  KV_ON_UPDATE_COMMAND_UI(CmdProtect, OnUpdateNotEmpty)
  KV_ON_UPDATE_COMMAND_UI(CmdUnprotect, OnUpdateDefault)
  KV_ON_COMMAND(CmdBackward, OnLayoutBackward)
  KV_ON_COMMAND(CmdForward, OnLayoutForward)
  KV_ON_COMMAND(CmdToBack, OnLayoutToBack)
  KV_ON_COMMAND(CmdToFront, OnLayoutToFront)
  KV_ON_UPDATE_COMMAND_UI_RANGE(CmdBackward, CmdToFront, OnUpdateNotEmpty)
  KV_ON_COMMAND(CmdGroup, OnLayoutGroup)
  KV_ON_COMMAND(CmdUngroup, OnLayoutUngroup)
  KV_ON_UPDATE_COMMAND_UI(CmdGroup, OnUpdateGroupSelected)
  KV_ON_UPDATE_COMMAND_UI(CmdUngroup, OnUpdateUngroupSelected)
  KV_ON_COMMAND(CmdHorizontal, OnHorizontal)
  KV_ON_COMMAND(CmdVertical, OnVertical)
  KV_ON_COMMAND(CmdFlipHorz, OnFlipHorz)
  KV_ON_COMMAND(CmdFlipVert, OnFlipVert)
  KV_ON_COMMAND(CmdArrangeSymbol, OnArrangeSymbol)
  KV_ON_COMMAND(CmdArrangeLink, OnArrangeLink)
  KV_ON_COMMAND(CmdArrangePoint, OnArrangePoint)
  KV_ON_COMMAND(CmdArrangeText, OnArrangeText)
  KV_ON_UPDATE_COMMAND_UI(CmdHorizontal, OnUpdateNotEmpty)
  KV_ON_UPDATE_COMMAND_UI(CmdVertical, OnUpdateNotEmpty)
  KV_ON_UPDATE_COMMAND_UI(CmdFlipHorz, OnUpdateHorizontal)
  KV_ON_UPDATE_COMMAND_UI(CmdFlipVert, OnUpdateVertical)
  KV_ON_UPDATE_COMMAND_UI(CmdArrangeSymbol, OnUpdateArrangeSymbol)
  KV_ON_UPDATE_COMMAND_UI_RANGE(CmdArrangeLink, CmdArrangeText, OnUpdateNotEmpty)
  KV_ON_COMMAND(CmdHide, OnHideSymbol)
  KV_ON_UPDATE_COMMAND_UI(CmdHide, OnUpdateNotEmpty)
  KV_ON_COMMAND(CmdAlignLeft, OnAlignLeft)
  KV_ON_COMMAND(CmdAlignHCenter, OnAlignHCenter)
  KV_ON_COMMAND(CmdAlignRight, OnAlignRight)
  KV_ON_COMMAND(CmdAlignWidth, OnAlignWidth)
  KV_ON_COMMAND(CmdAlignTop, OnAlignTop)
  KV_ON_COMMAND(CmdAlignVCenter, OnAlignVCenter)
  KV_ON_COMMAND(CmdAlignBottom, OnAlignBottom)
  KV_ON_COMMAND(CmdAlignHeight, OnAlignHeight)
  KV_ON_COMMAND(CmdAlignHSpace, OnAlignHSpace)
  KV_ON_COMMAND(CmdAlignVSpace, OnAlignVSpace)
  KV_ON_UPDATE_COMMAND_UI_RANGE(CmdAlignLeft, CmdAlignVSpace, OnUpdateAlign)
  KV_ON_UPDATE_COMMAND_UI(CmdAlignHSpace, OnUpdateThreeOrMore)
  KV_ON_UPDATE_COMMAND_UI(CmdAlignVSpace, OnUpdateThreeOrMore)
  KV_ON_COMMAND(CmdLayoutFormat, OnLayoutFormat)
  KV_ON_UPDATE_COMMAND_UI(CmdLayoutFormat, OnUpdateNotEmpty)
  KV_ON_COMMAND(CmdRerouteLink, OnRerouteLink)
  KV_ON_COMMAND(CmdNoOperation, OnNoOperation)
  KV_ON_UPDATE_COMMAND_UI(CmdNoOperation, OnUpdateNotEmpty)
  KV_ON_COMMAND(CmdFormatLine, OnFormatLine)
  KV_ON_COMMAND(CmdFormatFill, OnFormatFill)
  KV_ON_COMMAND(CmdFormatFont, OnFormatFont)
  KV_ON_COMMAND(CmdFormatLineAlt, OnFormatLine)
  KV_ON_COMMAND(CmdFormatFillAlt, OnFormatFill)
  KV_ON_COMMAND(CmdFormatFontAlt, OnFormatFont)
  KV_ON_UPDATE_COMMAND_UI_RANGE(CmdFormatLine, CmdFormatFontAlt, OnUpdateDefault)
  KV_ON_COMMAND(CmdFontBold, OnFontBold)
  KV_ON_COMMAND(CmdFontItalic, OnFontItalic)
  KV_ON_COMMAND(CmdFontUnderline, OnFontUnderline)
  KV_ON_UPDATE_COMMAND_UI_RANGE(CmdFontBold, CmdFontUnderline, OnUpdateFont)
  KV_ON_COMMAND(CmdFontLeft, OnFontLeft)
  KV_ON_COMMAND(CmdFontCenter, OnFontCenter)
  KV_ON_COMMAND(CmdFontRight, OnFontRight)
  KV_ON_UPDATE_COMMAND_UI_RANGE(CmdFontLeft, CmdFontRight, OnUpdateFont)
  KV_ON_COMMAND(CmdFormatSubObj, OnFormatSubObj)
  KV_ON_COMMAND(CmdChangeShape, OnFormatChangeShape)
  KV_ON_COMMAND(CmdGetFormat, OnGetFormat)
  KV_ON_COMMAND(CmdSetFormat, OnSetFormat)
  KV_ON_UPDATE_COMMAND_UI(CmdFormatSubObj, OnUpdateNotEmpty)
  KV_ON_UPDATE_COMMAND_UI(CmdChangeShape, OnUpdateOneSym)
  KV_ON_UPDATE_COMMAND_UI(CmdGetFormat, OnUpdateGetFormat)
  KV_ON_UPDATE_COMMAND_UI(CmdSetFormat, OnUpdateNotEmpty)
  KV_ON_COMMAND(CmdExportImage, OnExportImage)
  KV_ON_COMMAND(CmdImportImage, OnImportImage)
  KV_ON_UPDATE_COMMAND_UI(CmdExportImage, OnUpdateNotEmpty)
  KV_ON_UPDATE_COMMAND_UI(CmdImportImage, OnUpdateDefault)
KV_END_MESSAGE_MAP()
// clang-format on

SSymSelectionDispatch::~SSymSelectionDispatch() = default;

// Null has three causes: no selection, a selection without a window, or a window that is not an
// editing window. Each caller therefore tests the result and carries on without the view.
SSymViewEdit* SSymSelectionDispatch::GetEditView() const {
  return m_pSelection ? dynamic_cast<SSymViewEdit*>(m_pSelection->GetView()) : nullptr;
}

// Needs a selection, since it uses m_pSelection untested; the callers here run Changeable first,
// which turns a null selection away. Walking from index 0 upward keeps the selection order.
void SSymSelectionDispatch::Collect(SSymCollection& out) const {
  for (int i = 0; i < m_pSelection->GetCount(); ++i) out.Add(m_pSelection->GetAt(i));
}

// Only S_OK counts as permission. A success code such as S_FALSE is a refusal too, so SUCCEEDED
// would be the wrong test here.
bool SSymSelectionDispatch::Changeable() const { return m_pSelection && m_pSelection->CheckChangeable() == S_OK; }

// ---- the question of the selected or all symbols ------------------------------------------------

int SSymSelectionDispatch::SelectSymbol() {
  // The dialog finds its template among the library's resources; the
  // previous module comes back however the dialog ends.
  SSetModuleState module(SSymGetModuleState());
  // Built only after the module state above is switched, because the template id is looked up in
  // the current module's resources.
  SSymLayoutSel dialog(int(SSymLayoutSel::LinkTemplateId), 1);
  // A dialog that could not be shown chose nothing, as a cancelled one.
  if (dialog.DoModal() != IDOK) return -1;
  // The dialog's flag is turned round: non-zero answers 0 (all symbols) and zero answers 1 (the
  // selected ones). With -1 for a cancel, the answer has three values, and a plain truth test
  // would take a cancel for the selected symbols.
  return dialog.GetResult() ? 0 : 1;
}

// ---- edit commands --------------------------------------------------------------------------------

void SSymSelectionDispatch::OnCut() {
  // The copy has to come first, while the symbols still exist in the model and are still selected;
  // Delete takes the deleted ones out of the selection.
  if (!m_pSelection) return;
  m_pSelection->Copy();
  m_pSelection->Delete(1);
  // Delete leaves selected whatever it did not delete, for example a symbol without a repository
  // object, so the selection is emptied here. When Delete throws, it has discarded its step and
  // this line is not reached, so the selection is not cleared.
  m_pSelection->Clear(1);
}
void SSymSelectionDispatch::OnCopy() {
  if (m_pSelection) m_pSelection->Copy();
}
// Serves three command ids through the map. It is the cut without the copy, with the same order:
// the model first, then whatever is still selected.
void SSymSelectionDispatch::OnDelete() {
  if (!m_pSelection) return;
  m_pSelection->Delete(1);
  m_pSelection->Clear(1);
}
void SSymSelectionDispatch::OnEditClone() {
  if (m_pSelection) m_pSelection->Clone();
}
void SSymSelectionDispatch::OnFindClone(UINT id) {
  // The count is tested before GetAt(0) is asked for the first symbol, and the id range keeps the
  // index computed below within 0 to 99.
  if (!m_pSelection || m_pSelection->GetCount() == 0 || id < CmdFindCloneFirst || id > CmdFindCloneLast) return;
  ISSymbol* first = m_pSelection->GetAt(0);
  SComWrap<ISSymClone> clone(first);
  if (clone.IsNull()) return;
  // A first symbol already deleted from the model ends the command here, while the selection is
  // still untouched.
  if (ISRepObject* object = SSymGetRepObject(first); object && object->IsDeleted()) return;
  // From here on the old selection is gone, even if no synonym turns up. A check that should leave
  // the selection as it was belongs above this line.
  m_pSelection->Clear(1);
  SComOut<ISSymClone> found;
  // The index counts from 0: id 129 asks for synonym 0 and id 131 for synonym 2. The return code
  // is not looked at; an index without a synonym shows as a null symbol just below, and the
  // command ends with nothing selected.
  clone->GetClone(static_cast<int>(id - CmdFindCloneFirst), &found);
  SComWrap<ISSymbol> symbol(found.Get());
  if (symbol.IsNull()) return;
  // A synonym inside a group is reached through its outermost group.
  SComOut<ISSymGroup> group;
  // Both tests are needed, as the call may succeed and still give no group. A symbol outside any
  // group then stays the target itself.
  if (SUCCEEDED(symbol->GetGroupOwner(&group, 1)) && group) {
    SComWrap<ISSymbol> outer(group.Get());
    if (!outer.IsNull()) symbol = outer;
  }
  // The symbol must be selected before the view scales, because ScaleToSelection works from the
  // current selection. Without an editing window the selection still changes and only the zoom is
  // left out.
  m_pSelection->Add(symbol.Get(), 0);
  if (SSymViewEdit* view = GetEditView()) view->ScaleToSelection();
}
void SSymSelectionDispatch::OnEditDuplicate() {
  if (m_pSelection) m_pSelection->Duplicate();
}

// ---- layout commands ------------------------------------------------------------------------------

void SSymSelectionDispatch::OnShadow() {
  // Covers the null selection as well, so the lines below may use m_pSelection directly.
  if (!Changeable()) return;
  SSymCollection members(m_pSelection->GetCount() + 1);
  Collect(members);
  const SHORT style = static_cast<SHORT>(members.GetShadowStyle());
  // Any style other than 0 counts as on. A selection with style 0 goes to 1 and back to 0 on the
  // next run, but one with style 3 goes to 0 and then to 1: the command does not bring the earlier
  // style back.
  members.SetShadowStyle(style == 0 ? 1 : 0, 1);
}

// The four stacking commands test only that there is a selection; unlike the shadow and font
// commands they do not ask Changeable first, and leave the decision to the selection's own
// operation.
void SSymSelectionDispatch::OnLayoutBackward() {
  if (m_pSelection) m_pSelection->SendBackward();
}
void SSymSelectionDispatch::OnLayoutForward() {
  if (m_pSelection) m_pSelection->SendForward();
}
void SSymSelectionDispatch::OnLayoutToBack() {
  if (m_pSelection) m_pSelection->SendToBack();
}
void SSymSelectionDispatch::OnLayoutToFront() {
  if (m_pSelection) m_pSelection->SendToFront();
}
// Only E_INVALIDARG is told to the person; every other result of Group, success or failure, ends
// the command silently. If Group returned that code for another reason, the nesting message would
// be shown for it as well.
void SSymSelectionDispatch::OnLayoutGroup() {
  if (!m_pSelection) return;
  // The one refusal of a group that a person can mend: the symbols sit too
  // deep in groups already.
  if (m_pSelection->Group() == E_INVALIDARG) {
    // The view serves only as the parent of the message box, so the message is shown without one
    // too, with a null parent handle.
    SSymViewEdit* view = GetEditView();
    // The limit in the text is taken from SSymMaxNesting, so the message follows when that
    // constant changes.
    SLibMsgBox::Error(SString(u"The symbols cannot be grouped: groups can be nested at most ") +
                          SString(std::to_string(SSymMaxNesting)) + SString(u" levels deep."),
                      view ? view->GetSafeHwnd() : nullptr);
  }
}
void SSymSelectionDispatch::OnLayoutUngroup() {
  if (m_pSelection) m_pSelection->Ungroup();
}
void SSymSelectionDispatch::OnHorizontal() {
  if (m_pSelection) m_pSelection->Horizontal();
}
void SSymSelectionDispatch::OnVertical() {
  if (m_pSelection) m_pSelection->Vertical();
}
// Flip's argument picks the direction: 1 flips left to right, and 0, passed by OnFlipVert, flips
// top to bottom.
void SSymSelectionDispatch::OnFlipHorz() {
  if (m_pSelection) m_pSelection->Flip(1);
}
void SSymSelectionDispatch::OnFlipVert() {
  if (m_pSelection) m_pSelection->Flip(0);
}

// ---- format commands ------------------------------------------------------------------------------

void SSymSelectionDispatch::SetFontStyle(LONG style) {
  // Stops before the collection is built when there is no selection or its members may not be
  // changed. The whole selection then gets the style through one call on the collection, which
  // keeps it a single undo step.
  if (!Changeable()) return;
  SSymCollection members(m_pSelection->GetCount() + 1);
  Collect(members);
  members.SetFontStyle(style, 1);
}

// Takes the same path as SetFontStyle but sets the alignment. The two number sets overlap: 2 is
// bold there and centre here, so a value is only meaningful with its own helper.
void SSymSelectionDispatch::SetTextStyle(LONG style) {
  if (!Changeable()) return;
  SSymCollection members(m_pSelection->GetCount() + 1);
  Collect(members);
  members.SetTextStyle(style, 1);
}

// The font values are separate bits that add up: bold (2) and then italic (4) leaves 6 on a plain
// font, and running bold again changes nothing.
void SSymSelectionDispatch::OnFontBold() { SetFontStyle(2); }
void SSymSelectionDispatch::OnFontItalic() { SetFontStyle(4); }
void SSymSelectionDispatch::OnFontUnderline() { SetFontStyle(8); }
// Alignments replace one another instead of adding up: left (1) followed by right (4) leaves 4,
// not 5.
void SSymSelectionDispatch::OnFontLeft() { SetTextStyle(1); }
void SSymSelectionDispatch::OnFontCenter() { SetTextStyle(2); }
void SSymSelectionDispatch::OnFontRight() { SetTextStyle(4); }
