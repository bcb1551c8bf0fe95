// The settling at a step's end: a failure there is shown, not swallowed,
// and the step it failed in stays one step that undoes exactly.
#include <vector>

#include "kvcore/sexceptiondlg.h"
#include "support/symtest.h"

namespace {
using StepSettle = SymFixture;

// A group whose fit gives it its members' union; a fit may fail after it
// changed the rectangle (`m_throwAfterFit`), or before (`m_throwOnFit`).
class TFittingGroup : public TComp {
 public:
  using TComp::TComp;
  HRESULT RecomputeClipRect(int) override {
    ++m_recomputed;
    if (m_throwOnFit) throw SECOMException(E_FAIL);
    SSymRect all;
    for (SRepObject* o : Collection(SymAttr::Symbols)->Items())
      if (const SSymBase* member = SSymBase::FromInterface(SComWrap<ISSymbol>(o).Get()))
        all = Union(all, member->m_rect);
    PutRect(all);
    if (m_throwAfterFit) throw SECOMException(E_FAIL);
    return S_OK;
  }
  bool m_throwAfterFit = false;
};

// Runs `step` in a step of its own with the failures shown quietly, and
// answers how many were shown, each about the settling.
template <class F>
std::size_t FailuresShownBy(ISRepSession* session, F step) {
  SExceptionDialog::ClearLog();
  SExceptionDialog::SetQuiet(true);
  {
    SRepCreateContext scope(session);
    step();
  }
  SExceptionDialog::SetQuiet(false);
  std::size_t shown = 0;
  for (const auto& entry : SExceptionDialog::Log()) {
    EXPECT_NE(entry.text.ToUtf8().find("Settling a step"), std::string::npos);
    ++shown;
  }
  SExceptionDialog::ClearLog();
  return shown;
}
}  // namespace

TEST_F(StepSettle, AFailureWhileAStepSettlesIsShownAndTheStepStaysWhole) {
  TComp* group = Place<TComp>(DiagramOwner());
  TSym* member = Place(static_cast<ISSymOwner*>(group));
  const SSymRect before = member->m_rect;
  const int steps = m_session->GetUndoCount();
  group->m_throwOnFit = true;
  ASSERT_EQ(FailuresShownBy(Session(), [&] { ASSERT_EQ(member->SetAttrRect(SSymRect(0, 900, 900, 0)), S_OK); }), 1u)
      << "the failure is shown";
  group->m_throwOnFit = false;
  ASSERT_EQ(m_session->GetUndoCount(), steps + 1);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(member->m_rect, before);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(member->m_rect, SSymRect(0, 900, 900, 0));
}

// A group whose rectangle its members do not give, fitted at the step's end
// before a fit fails (its own, after it changed the rectangle, or another
// group's): the step keeps the rectangle it had, and the undo gives it back
// where fitting it to its members again would give another.
TEST_F(StepSettle, TheGroupsFittedBeforeAFailureKeepTheirRectanglesForTheUndo) {
  struct Case {
    const char* name;
    bool secondGroup;  // a second group, fitted after the first, whose fit fails
    bool failsBefore;  // the failing fit changes nothing (else it fails once it fitted)
  };
  const Case cases[] = {
      {"the failing fit changed its group first", false, false},
      {"another group failed to fit after it", true, true},
      {"another group failed once it fitted, after it", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first group's rectangle is wider than its member's; the second
    // one's is its member's.
    auto* own = Place<TFittingGroup>(DiagramOwner());
    TSym* first = Place(static_cast<ISSymOwner*>(own));
    TFittingGroup* fitted = nullptr;
    TSym* second = nullptr;
    if (c.secondGroup) {
      fitted = Place<TFittingGroup>(DiagramOwner());
      second = Place(static_cast<ISSymOwner*>(fitted), SSymRect(6000, 3600, 9000, 0));
      fitted->m_rect = second->m_rect;
    }
    TFittingGroup* failing = c.secondGroup ? fitted : own;
    ASSERT_NE(own->m_rect, first->m_rect) << "the case needs a rectangle the member does not give";
    auto rects = [&] {
      std::vector<SSymRect> out{own->m_rect, first->m_rect};
      if (fitted) out.insert(out.end(), {fitted->m_rect, second->m_rect});
      return out;
    };
    const std::vector<SSymRect> before = rects();
    const int steps = m_session->GetUndoCount();
    (c.failsBefore ? failing->m_throwOnFit : failing->m_throwAfterFit) = true;
    ASSERT_EQ(FailuresShownBy(Session(),
                              [&] {
                                ASSERT_EQ(first->SetAttrRect(SSymRect(0, 900, 900, 0)), S_OK);
                                if (second) {
                                  ASSERT_EQ(second->SetAttrRect(SSymRect(6000, 900, 6900, 0)), S_OK);
                                }
                              }),
              1u);
    failing->m_throwOnFit = failing->m_throwAfterFit = false;
    ASSERT_EQ(m_session->GetUndoCount(), steps + 1);
    ASSERT_EQ(own->m_rect, SSymRect(0, 900, 900, 0)) << "the first group was fitted";
    const std::vector<SSymRect> after = rects();
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(rects(), before) << "the first group's own rectangle among them";
    ASSERT_EQ(m_session->Redo(), S_OK);
    // A group whose fit failed before it changed anything is fitted by the
    // redo, which the failed step left undone.
    std::vector<SSymRect> redone = rects();
    if (c.secondGroup && c.failsBefore) redone[2] = after[2];
    EXPECT_EQ(redone, after);
  }
}
