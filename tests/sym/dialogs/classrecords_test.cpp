// The class records of the in-place editors, the display-preference pages
// and the format sheet: found by name, with their size and base, made by
// nothing, and answered by the objects themselves.
#include <gtest/gtest.h>


#include "kvcore/spropertypage.h"
#include "kvcore/spropertysheet.h"
#include "sym/dialogs/symdialog.h"
#include "sym/dialogs/symdispprefdlg.h"
#include "sym/tools/symeditctrl.h"

namespace {

TEST(ClassRecords, EditorsPagesAndTheFormatSheetAreKnownByName) {
  const struct {
    const char* name;
    const SClassInfo* record;
    int size;
    const SClassInfo* base;
  } cases[] = {
      {"SSymEditInPlaceAttrEdit", &SSymEditInPlaceAttrEdit::__clsinf, int(sizeof(SSymEditInPlaceAttrEdit)),
       &SWnd::__clsinf},
      {"SSymEditInPlaceTextCtrl", &SSymEditInPlaceTextCtrl::__clsinf, int(sizeof(SSymEditInPlaceTextCtrl)),
       &SSymEditInPlaceAttrEdit::__clsinf},
      {"SSymEditInPlaceAttrAutoCompletion", &SSymEditInPlaceAttrAutoCompletion::__clsinf,
       int(sizeof(SSymEditInPlaceAttrAutoCompletion)), &SWnd::__clsinf},
      {"SSymEditInPlaceAttrCbx", &SSymEditInPlaceAttrCbx::__clsinf, int(sizeof(SSymEditInPlaceAttrCbx)),
       &SWnd::__clsinf},
      {"SSymEditInPlaceAttrDpx", &SSymEditInPlaceAttrDpx::__clsinf, int(sizeof(SSymEditInPlaceAttrDpx)),
       &SSymEditInPlaceAttrCbx::__clsinf},
      {"SSymPrefBasePage", &SSymPrefBasePage::__clsinf, int(sizeof(SSymPrefBasePage)), &SPropertyPage::__clsinf},
      {"SSymPrefGeneralPage", &SSymPrefGeneralPage::__clsinf, int(sizeof(SSymPrefGeneralPage)),
       &SSymPrefBasePage::__clsinf},
      {"SSymDialog", &SSymDialog::__clsinf, int(sizeof(SSymDialog)), &SPropertySheet::__clsinf},
  };
  // Looking a name up must give the very record of the class, not an equal one, so pointers are
  // compared. Each row also names the direct base, while the IsDerivedFrom check follows the chain
  // further up to SWnd.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SClassInfo::Find(c.name), c.record);
    EXPECT_STREQ(c.record->GetName(), c.name);
    EXPECT_EQ(c.record->GetObjectSize(), c.size);
    EXPECT_EQ(c.record->GetBase(), c.base);
    EXPECT_TRUE(c.record->IsDerivedFrom(&SWnd::__clsinf));
    EXPECT_FALSE(c.record->CanCreate());
    // A record that cannot create must answer with null when asked anyway.
    EXPECT_EQ(c.record->CreateObject(), nullptr);
  }
}

TEST(ClassRecords, TheFormatSheetAnswersItsOwnRecord) {
  // The format and the options are passed by address, so they are declared before the sheet and
  // outlive it.
  SSymFormat format;
  SSymAllowOption allow;
  allow.m_mask = SSymDialog::MaskLine;
  SSymDialog sheet(&format, &allow, SSymDialog::CaptionId, nullptr);
  // Asked through the object and not the class, so a missing override would answer with the record
  // of a base.
  EXPECT_EQ(sheet.GetClassInfo(), &SSymDialog::__clsinf);
  EXPECT_TRUE(sheet.IsKindOf(&SPropertySheet::__clsinf));
  // Pages and sheets both lead back to SWnd but are separate branches, so a common ancestor must
  // not be enough for a match.
  EXPECT_FALSE(sheet.IsKindOf(&SPropertyPage::__clsinf));
}

}  // namespace
