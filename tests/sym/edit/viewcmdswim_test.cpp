// The editing window's swimlane, composite and row commands: showing and
// hiding the swimlanes as a saved preference, the group type of the selected
// pools, a composite's hidden children shown, the children composites lack
// made, and a row object inserted or added; each one undo step, and nothing
// done for a selection, symbol or session that does not let it act.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kvrep/srepvariant.h"
#include "support/subgrid_fixture.h"
#include "support/swim_fixture.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symclassdesc.h"

namespace {

// A composite that notes the child symbols it is asked to complete.
class TCompleting : public SRepFaces<TCompleting, TComp> {
 public:
  using SRepFaces::SRepFaces;
  HRESULT CompleteAllChildrenSym(int recursive) override {
    completed.push_back(recursive);
    return S_OK;
  }
  std::vector<int> completed;
};

// An editing window (without a window of the system) over a diagram.
SSymViewEdit* OpenView(ISSymDiagram* diagram) {
  auto* v = new SSymViewEdit();
  v->AddRef();
  v->SetDiagram(diagram);
  return v;
}
void CloseView(SSymViewEdit* v) {
  v->GetSelection()->Clear(0);
  v->SetDiagram(nullptr);
  v->Release();
}

class ViewCmdSwim : public SwimFixture {
 protected:
  void SetUp() override {
    SwimFixture::SetUp();
    m_view = OpenView(m_d->Diagram());
  }
  void TearDown() override {
    CloseView(m_view);
    SwimFixture::TearDown();
  }
  void Select(std::initializer_list<ISSymbol*> symbols) {
    m_view->GetSelection()->Clear(0);
    for (ISSymbol* s : symbols) m_view->GetSelection()->Add(s, 0);
  }
  static LONG GroupOf(SSymSwimLane* pool) {
    SRepVariant v;
    EXPECT_EQ(pool->Obj()->GetAttribute(SymAttr::Group, &v), S_OK);
    return LONG(v.GetINT64());
  }
  // The "Show Swimlane" value a fresh reading of the diagram's saved preferences finds.
  int SavedShowSwimlane() {
    TDispPref read(m_d->RepObject(), m_d->m_module, 1);
    read.Initialize();
    EXPECT_EQ(read.Load(), S_OK);
    read.InitBuffers();
    return read.m_bShowSwimlane;
  }
  SSymViewEdit* m_view = nullptr;
};

TEST_F(ViewCmdSwim, TheGroupTypeGoesToTheSelectedPoolsInOneStep) {
  SSymSwimLane* pool = NewPool(SSymRect(0, 30000, 40000, 0), 0);
  TSym* box = AddTo<TSym>(m_d, SSymRect(50000, 3600, 54800, 0));
  Select({box->Sym(), pool->Sym()});
  const int steps = m_session->GetUndoCount();
  m_view->OnSwimPrnt();
  EXPECT_EQ(GroupOf(pool), 1);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  EXPECT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(GroupOf(pool), 0);
  EXPECT_EQ(m_session->Redo(), S_OK);
  // Through the window's commands: back to user-defined.
  EXPECT_TRUE(m_view->OnCmdMsg(SSymViewEdit::CmdSwimUserDefined, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(GroupOf(pool), 0);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 2);

  // No pool selected, an empty selection, a read-only session: no step.
  const std::vector<std::pair<const char*, std::function<void()>>> refused = {
      {"no pool", [&] { Select({box->Sym()}); }},
      {"empty", [&] { Select({}); }},
      {"read-only", [&] {
         Select({pool->Sym()});
         m_session->SetReadOnly(TRUE);
       }},
  };
  for (const auto& [name, arrange] : refused) {
    SCOPED_TRACE(name);
    arrange();
    m_view->OnSwimPrnt();
    EXPECT_EQ(GroupOf(pool), 0);
    EXPECT_EQ(m_session->GetUndoCount(), steps + 2);
    m_session->SetReadOnly(FALSE);
  }
}

TEST_F(ViewCmdSwim, TheSwimlaneSwitchIsASavedPreference) {
  SSymDispPref* prefs = m_d->GetDispPrefPtr();
  ASSERT_NE(prefs, nullptr);
  // On twice: on, and saved each time.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(m_view->OnCmdMsg(SSymViewEdit::CmdActvSwimlane, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(prefs->m_bShowSwimlane, 1);
    EXPECT_EQ(SavedShowSwimlane(), 1);
  }
  m_view->OnDesactvSwimlane();
  EXPECT_EQ(prefs->m_bShowSwimlane, 0);
  EXPECT_EQ(SavedShowSwimlane(), 0);
  const int steps = m_session->GetUndoCount();

  // A read-only session and a diagram type without swimlanes keep it off.
  m_session->SetReadOnly(TRUE);
  m_view->OnActvSwimlane();
  m_session->SetReadOnly(FALSE);
  EXPECT_EQ(prefs->m_bShowSwimlane, 0);
  TPrefDiagram* plain = NewDiagram();
  SSymViewEdit* other = OpenView(plain->Diagram());
  other->OnActvSwimlane();
  EXPECT_EQ(plain->GetDispPrefPtr()->m_bShowSwimlane, 0);
  CloseView(other);
  EXPECT_EQ(SavedShowSwimlane(), 0);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
}

TEST_F(ViewCmdSwim, TheOneSelectedCompositeShowsItsHiddenChildren) {
  TComp* comp = AddTo<TComp>(m_d);
  TSym* shown = Make<TSym>(SSymRect(1000, 3000, 2000, 2000));
  TSym* hidden = Make<TSym>(SSymRect(3000, 3000, 4000, 2000));
  comp->Add(shown->Sym());
  comp->Add(hidden->Sym());
  {
    SCurrentContextChange outside(Session(), nullptr);
    hidden->Show(0);
  }
  ASSERT_TRUE(hidden->IsHidden());
  TSym* box = AddTo<TSym>(m_d, SSymRect(50000, 3600, 54800, 0));

  // Two symbols selected, or one that is no composite: nothing.
  for (auto selected : {std::vector<ISSymbol*>{comp->Sym(), box->Sym()}, std::vector<ISSymbol*>{box->Sym()}}) {
    m_view->GetSelection()->Clear(0);
    for (ISSymbol* s : selected) m_view->GetSelection()->Add(s, 0);
    m_view->OnShowCompSym();
    EXPECT_TRUE(hidden->IsHidden());
  }
  const int steps = m_session->GetUndoCount();
  const int fitted = comp->m_childChanged;
  Select({comp->Sym()});
  EXPECT_TRUE(m_view->OnCmdMsg(SSymViewEdit::CmdCompShowHidden, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(hidden->IsHidden());
  EXPECT_FALSE(shown->IsHidden());
  EXPECT_GT(comp->m_childChanged, fitted);  // the composite fitted to them again
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  EXPECT_EQ(m_session->Undo(), S_OK);
  EXPECT_TRUE(hidden->IsHidden());
}

TEST_F(ViewCmdSwim, EachSelectedCompositeMakesItsMissingChildren) {
  TCompleting* first = AddTo<TCompleting>(m_d);
  TCompleting* second = AddTo<TCompleting>(m_d);
  TSym* box = AddTo<TSym>(m_d, SSymRect(50000, 3600, 54800, 0));
  Select({first->Sym(), box->Sym(), second->Sym()});
  EXPECT_TRUE(m_view->OnCmdMsg(SSymViewEdit::CmdCompCreateAllChildren, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(first->completed, std::vector<int>{1});
  EXPECT_EQ(second->completed, std::vector<int>{1});
  m_session->SetReadOnly(TRUE);
  m_view->OnCompCreateAllChildren();
  m_session->SetReadOnly(FALSE);
  EXPECT_EQ(first->completed.size(), 1u);
}

// ---- rows ------------------------------------------------------------------------------------------

class ViewCmdRows : public SubGridFixture {
 protected:
  void SetUp() override {
    SubGridFixture::SetUp();
    m_view = OpenView(m_prefDiagram->Diagram());
  }
  void TearDown() override {
    CloseView(m_view);
    SubGridFixture::TearDown();
  }
  // The row's mark as the window's only selected symbol.
  void SelectRow(SSymSubGrid* grid, ISRepObject* row) {
    m_view->GetSelection()->Clear(0);
    m_view->GetSelection()->Add(Mark(grid, row)->Sym(), 0);
  }
  SSymViewEdit* m_view = nullptr;
};

TEST_F(ViewCmdRows, InsertTakesTheRowsPlaceAndAddAppendsInOneStepEach) {
  Part(u"a");
  SRepObject* b = Part(u"b");
  SSymSubGrid* grid = Grid(kParts);
  SelectRow(grid, b);
  const int steps = m_session->GetUndoCount();
  EXPECT_TRUE(m_view->OnCmdMsg(SSymViewEdit::CmdInsertSubObj, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(Count(kParts), 3);
  EXPECT_EQ(m_pkg->Collection(kParts)->GetPos(b), 2);
  SelectRow(grid, b);
  m_view->OnAddSubObj();
  ASSERT_EQ(Count(kParts), 4);
  EXPECT_EQ(m_pkg->Collection(kParts)->GetPos(b), 2);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 2);

  // A whole symbol selected, an empty selection, a read-only session, an
  // unordered collection for inserting, a grid of no parts: nothing.
  SRepObject* loose = Part(u"l", kLoose);
  SSymSubGrid* looseGrid = Grid(kLoose);
  SRepObject* ref = Part(u"r", kRefs);
  SSymSubGrid* refGrid = Grid(kRefs);
  const std::vector<std::pair<const char*, std::function<void()>>> refused = {
      {"a symbol", [&] {
         m_view->GetSelection()->Clear(0);
         m_view->GetSelection()->Add(m_owner->Sym(), 0);
         m_view->OnAddSubObj();
         m_view->OnInsertSubObj();
       }},
      {"empty", [&] {
         m_view->GetSelection()->Clear(0);
         m_view->OnAddSubObj();
         m_view->OnInsertSubObj();
       }},
      {"read-only", [&] {
         SelectRow(grid, b);
         m_session->SetReadOnly(TRUE);
         m_view->OnAddSubObj();
         m_view->OnInsertSubObj();
         m_session->SetReadOnly(FALSE);
       }},
      {"unordered", [&] {
         SelectRow(looseGrid, loose);
         m_view->OnInsertSubObj();
       }},
      {"no parts", [&] {
         SelectRow(refGrid, ref);
         m_view->OnAddSubObj();
       }},
  };
  for (const auto& [name, run] : refused) {
    SCOPED_TRACE(name);
    run();
    EXPECT_EQ(Count(kParts), 4);
    EXPECT_EQ(Count(kLoose), 1);
    EXPECT_EQ(Count(kRefs), 1);
    EXPECT_EQ(m_session->GetUndoCount(), steps + 2);
  }
}

}  // namespace
