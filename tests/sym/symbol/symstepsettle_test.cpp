// The settling at a step's end: a failure there is shown, not swallowed,
// and the step it failed in stays one step that undoes exactly.
#include "kvcore/sexceptiondlg.h"
#include "support/symtest.h"

using StepSettle = SymFixture;

TEST_F(StepSettle, AFailureWhileAStepSettlesIsShownAndTheStepStaysWhole) {
  TComp* group = Place<TComp>(DiagramOwner());
  TSym* member = Place(static_cast<ISSymOwner*>(group));
  const SSymRect before = member->m_rect;
  const int steps = m_session->GetUndoCount();
  SExceptionDialog::ClearLog();
  SExceptionDialog::SetQuiet(true);
  group->m_throwOnFit = true;
  {
    SRepCreateContext step(Session());
    ASSERT_EQ(member->SetAttrRect(SSymRect(0, 900, 900, 0)), S_OK);
  }
  group->m_throwOnFit = false;
  SExceptionDialog::SetQuiet(false);
  ASSERT_EQ(SExceptionDialog::Log().size(), 1u) << "the failure is shown";
  EXPECT_NE(SExceptionDialog::Log().back().text.ToUtf8().find("Settling a step"), std::string::npos);
  SExceptionDialog::ClearLog();
  ASSERT_EQ(m_session->GetUndoCount(), steps + 1);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(member->m_rect, before);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(member->m_rect, SSymRect(0, 900, 900, 0));
}
