// The "Custom Shape" page on the format sheet: turning the custom shape on
// or off and picking a picture change the selected symbols as one undoable
// step on OK; OK without a change, Cancel, a word the page cannot read and
// symbols that cannot take a picture write nothing.
#include <gtest/gtest.h>

#include <vector>

#include "kvcore/sdlg.h"
#include "kvcore/spicture.h"
#include "support/link_fixture.h"
#include "sym/dialogs/symdialog.h"
#include "sym/dialogs/symdlgcustomshape.h"
#include "sym/edit/symselection.h"
#include "sym/symbol/symsolid.h"
#include "win/winmsgbox.h"

namespace {

using D = SSymDialog;
using P = SSymDlgCustomShape;

class CustomShapePage : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    KvDialogReset();
    KvClearMessageBoxLog();
    KvSetMessageBoxQuiet(true);
    m_box = PutBox(SSymRect(0, 3600, 4800, 0));
    m_selection.SetDiagram(Diagram());
    m_selection.Add(m_box->Sym(), 0);
  }
  void TearDown() override {
    m_selection.Clear(0);
    KvDialogReset();
    KvClearMessageBoxLog();
    LinkFixture::TearDown();
  }
  // The format the selection's symbols share, as the format command gives it.
  SSymFormat Shown() {
    SSymFormatEx f;
    m_box->Sym()->GetFormat(f);
    return SSymFormat(f);
  }
  // The sheet with the custom shape page alone over `format`, the person
  // doing `actions` then OK (or Cancel). The pictures the page listed last.
  INT_PTR Run(SSymFormat& format, std::vector<KvControlAction> actions, bool ok = true,
              SSymSelection* selection = nullptr) {
    SSymAllowOption allow;
    allow.m_mask = D::MaskCustomShape;
    D sheet(&format, &allow, D::CaptionId, selection ? selection : &m_selection);
    KvQueueDialogAnswer({{}, ok, std::move(actions)});
    const INT_PTR result = sheet.DoModal();
    m_listed = static_cast<P*>(sheet.GetFormatPage(D::CustomShape))->GetListed();
    return result;
  }
  SPictureInfo* Picture() { return m_box->GetCustomPicture(); }

  SSymRectangle* m_box = nullptr;
  SSymSelection m_selection;
  std::vector<SPictureInfo*> m_listed;
};

TEST_F(CustomShapePage, TurningItOnTakesTheFirstSymbolShapeAsOneUndoableStep) {
  SSymFormat format = Shown();
  const int steps = m_session->GetUndoCount();
  ASSERT_EQ(Run(format, {KvClick(P::EnableId)}), IDOK);
  ASSERT_FALSE(m_listed.empty());
  for (std::size_t i = 1; i < m_listed.size(); ++i)
    EXPECT_LE(m_listed[i - 1]->GetName().CompareNoCase(m_listed[i]->GetName()), 0) << i;
  for (SPictureInfo* p : m_listed) EXPECT_EQ(p->GetType(), SPictureInfo::ptSymbol);
  EXPECT_EQ(Picture(), m_listed.front());
  EXPECT_EQ(SSymCustomPictureFromWord(format.m_margins[3]), m_listed.front());
  EXPECT_EQ(format.m_margins[4], P::DisplayBottom);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Picture(), nullptr);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(Picture(), m_listed.front());
}

TEST_F(CustomShapePage, APickedNameIsTheSymbolsShape) {
  SSymFormat format = Shown();
  ASSERT_EQ(Run(format, {KvClick(P::EnableId), KvPick(P::NameId, 2), KvClick(P::CenterId)}), IDOK);
  ASSERT_GT(m_listed.size(), 2u);
  EXPECT_EQ(Picture(), m_listed[2]);
  EXPECT_EQ(format.m_margins[4], P::DisplayCenter);
}

TEST_F(CustomShapePage, OkWithoutAChangeAndCancelWriteNothing) {
  // A box that has a shape already, and one that has none.
  SSymFormat on = Shown();
  ASSERT_EQ(Run(on, {KvClick(P::EnableId)}), IDOK);
  SPictureInfo* const had = Picture();
  ASSERT_NE(had, nullptr);
  const struct {
    std::vector<KvControlAction> actions;
    bool ok;
  } cases[] = {
      {{}, true},
      {{KvClick(P::EnableId)}, false},                                // turned off, then Cancel
      {{KvPick(P::NameId, 1)}, false},                                // another shape, then Cancel
      {{KvClick(P::EnableId), KvClick(P::EnableId)}, true},           // off and on again: the first shape
  };
  for (const auto& c : cases) {
    SSymFormat format = Shown();
    const SSymFormat before = format;
    const int steps = m_session->GetUndoCount();
    Run(format, c.actions, c.ok);
    EXPECT_EQ(Picture(), had);
    EXPECT_EQ(m_session->GetUndoCount(), steps);
    if (!c.ok) {
      EXPECT_EQ(format.m_margins[3], before.m_margins[3]);
    }
  }
}

TEST_F(CustomShapePage, TurningItOffClearsTheShapeAndAdjustsToTheTextAgain) {
  SSymFormat format = Shown();
  ASSERT_EQ(Run(format, {KvClick(P::EnableId)}), IDOK);
  ASSERT_NE(Picture(), nullptr);
  format = Shown();
  format.m_margins[0] = 1;
  format.m_textFlag = 0;
  const int steps = m_session->GetUndoCount();
  ASSERT_EQ(Run(format, {KvClick(P::EnableId)}), IDOK);
  EXPECT_EQ(Picture(), nullptr);
  EXPECT_EQ(format.m_margins[3], 0);
  EXPECT_EQ(format.m_textFlag, 1);
  EXPECT_EQ(format.m_margins[0], 0);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_NE(Picture(), nullptr);
}

TEST_F(CustomShapePage, ADamagedWordIsShownAsNoShapeAndKept) {
  SSymFormat format = Shown();
  format.m_margins[3] = 0x7FFF0000;  // names no picture
  const int steps = m_session->GetUndoCount();
  ASSERT_EQ(Run(format, {}), IDOK);
  EXPECT_EQ(format.m_margins[3], 0x7FFF0000);
  EXPECT_EQ(Picture(), nullptr);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  // The person turns a shape on over it.
  ASSERT_EQ(Run(format, {KvClick(P::EnableId)}), IDOK);
  EXPECT_NE(Picture(), nullptr);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
}

TEST_F(CustomShapePage, OnlySymbolsThatTakeAShapeChangeAndWithoutASelectionOnlyTheFormat) {
  // A box and a line selected: the line takes no shape, the box does.
  SSymRectangle* other = PutBox(SSymRect(9000, 3600, 13800, 0));
  SSymLinkBase* line = PutLink(m_box, other, {SSymPoint(4800, 1800), SSymPoint(9000, 1800)});
  m_selection.Add(line->Sym(), 0);
  SSymFormatEx lineBefore;
  line->Sym()->GetFormat(lineBefore);
  SSymFormat format = Shown();
  const int steps = m_session->GetUndoCount();
  ASSERT_EQ(Run(format, {KvClick(P::EnableId)}), IDOK);
  EXPECT_NE(Picture(), nullptr);
  SSymFormatEx lineAfter;
  line->Sym()->GetFormat(lineAfter);
  EXPECT_EQ(lineAfter.m_margins[3], lineBefore.m_margins[3]);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Picture(), nullptr);

  // No selection: the caller's format alone takes the shape.
  SSymFormat alone;
  SSymAllowOption allow;
  allow.m_mask = D::MaskCustomShape;
  D sheet(&alone, &allow, D::CaptionId, nullptr);
  KvQueueDialogAnswer({{}, true, {KvClick(P::EnableId)}});
  ASSERT_EQ(sheet.DoModal(), IDOK);
  EXPECT_NE(SSymCustomPictureFromWord(alone.m_margins[3]), nullptr);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_EQ(Picture(), nullptr);
}

TEST_F(CustomShapePage, ATemplateImposedShapeCannotBeChanged) {
  SSymFormat format = Shown();
  SSymAllowOption allow;
  allow.m_mask = D::MaskCustomShape;
  allow.m_category[SSymAllowOption::SHAPE] = SSymAllowOption::AllowApply;
  D sheet(&format, &allow, D::CaptionId, &m_selection);
  KvQueueDialogAnswer({{}, true, {KvClick(P::EnableId)}});
  const int steps = m_session->GetUndoCount();
  ASSERT_EQ(sheet.DoModal(), IDOK);
  ASSERT_EQ(KvDialogCalls().size(), 1u);
  EXPECT_EQ(KvDialogCalls()[0].actions.at(0), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Picture(), nullptr);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
}

TEST(CustomShapePageAlone, WithoutAWindowTurningOffWorksOnTheFormat) {
  SSymFormatEx format;
  format.m_margins[3] = 5;
  format.m_margins[0] = 1;
  format.m_textFlag = 0;
  SSymAllowOption allow;
  P page(&format, &allow);
  bool enabled = true;
  EXPECT_FALSE(page.GetCustomShape(enabled));
  page.SetCustomShape();
  EXPECT_EQ(format.m_margins[3], 0);
  EXPECT_EQ(format.m_margins[0], 0);
  EXPECT_EQ(format.m_textFlag, 1);
}

}  // namespace
