// Deleting, cutting, copying, cloning and duplicating the selection of an
// editing window: the order deletions take (links first, a composite's
// members before it, a swim group dissolved), the order copied symbols
// take and the selection kept, and each changing command one undo step
// that undo takes back whole, the commands given through the window.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kvcore/sexception.h"
#include "support/clip_data.h"
#include "support/delete_log.h"
#include "support/editcopy_fixture.h"
#include "support/selection_fixture.h"
#include "support/session_state.h"
#include "sym/composite/symswim.h"
#include "sym/composite/symswimgroup.h"
#include "sym/composite/symswimpool.h"
#include "sym/edit/symdatasource.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/subobjects/symselsubsym.h"
#include "win/winoledata.h"

namespace {

using D = SSymSelectionDispatch;

class SelCopy : public EditCopyFixture {
 protected:
  void SetUp() override {
    EditCopyFixture::SetUp();
    m_c = PutBox(SSymRect(19200, 3600, 24000, 0));
  }
  std::vector<ISSymbol*> Selected() {
    std::vector<ISSymbol*> out;
    for (int i = 0; i < Sel().GetCount(); ++i) out.push_back(Sel().GetAt(i));
    return out;
  }
  SessionState State() { return SessionState::Take(m_diagram, m_seen); }
  BOOL Command(UINT id) { return m_view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
  static std::vector<ISSymbol*> Symbols(SSymDataSource* source) {
    std::vector<ISSymbol*> out;
    for (int i = 0; source && i < source->GetSymbolCount(); ++i) out.push_back(source->GetSymbolAt(i));
    return out;
  }
  // The diagram's top-level symbols.
  LONG TopLevelCount() {
    SComOut<ISRepClassCol> symbols;
    m_diagram->Diagram()->GetSymbols(&symbols);
    return symbols ? symbols->GetCount() : -1;
  }

  SSymRectangle* m_c = nullptr;
  std::set<SRepObject*> m_seen;
};

// ---- deleting -------------------------------------------------------------------------------------

TEST_F(SelCopy, DeleteTakesTheLinksFirstThenTheRestEachOnce) {
  TDeleteLog log;
  for (SSymBase* s : std::initializer_list<SSymBase*>{m_a, m_b, m_link}) log.Watch(Obj(s));
  // The link selected between its ends: it still goes first.
  Select({m_a, m_link, m_b});
  Sel().Delete(1);
  EXPECT_EQ(log.order, (std::vector<ISRepObject*>{Obj(m_link), Obj(m_b), Obj(m_a)}));
  EXPECT_EQ(Sel().GetCount(), 0) << "deleted symbols leave the selection";
  EXPECT_FALSE(m_c->IsDeleted());
}

TEST_F(SelCopy, DeleteTakesACompositesMembersBeforeIt) {
  auto* comp = Make<TComp>(SSymRect(40000, 20000, 60000, 0));
  comp->SetCLSID(CLSID_SSymComposite);
  auto* first = Make<TSym>(SSymRect(41000, 10000, 45000, 6000));
  auto* second = Make<TSym>(SSymRect(50000, 10000, 54000, 6000));
  {
    SCurrentContextChange outside(Session(), nullptr);
    comp->Add(first->Sym());
    comp->Add(second->Sym());
  }
  m_diagram->Add(comp->Sym());
  TDeleteLog log;
  for (SSymBase* s : std::initializer_list<SSymBase*>{comp, first, second, m_a}) log.Watch(Obj(s));
  Select({comp, m_a});
  Sel().Delete(1);
  EXPECT_EQ(log.order, (std::vector<ISRepObject*>{Obj(m_a), Obj(second), Obj(first), Obj(comp)}));
}

TEST_F(SelCopy, DeleteDissolvesASwimGroupAndKeepsItsLanes) {
  // A pool holding a group of one lane.
  auto* pool = New<SSymSwimLane>(CLSID_SSymSwimLane);
  pool->InitialSymRect(SSymRect(0, 80000, 40000, 20000));
  m_diagram->Add(pool->Sym());
  auto* group = New<SSymSwimGroup>(CLSID_SSymSwimGroup);
  auto* lane = New<SSymSwim>(CLSID_SSymSwim);
  {
    SCurrentContextChange outside(Session(), nullptr);
    SComOut<ISRepClassCol> col;
    ASSERT_EQ(Obj(pool)->GetCollection(SymAttr::Symbols, &col), S_OK);
    col->Insert(Obj(group), -1);
    SComOut<ISRepClassCol> members;
    ASSERT_EQ(Obj(group)->GetCollection(SymAttr::Symbols, &members), S_OK);
    members->Insert(Obj(lane), -1);
  }
  Select({group});
  ASSERT_EQ(Sel().GetCount(), 1);
  const int steps = m_session->GetUndoCount();
  Sel().Delete(1);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  EXPECT_TRUE(group->IsDeleted()) << "the grouping goes";
  EXPECT_FALSE(lane->IsDeleted()) << "its lane stays";
  SComOut<ISRepObject> parent;
  ASSERT_EQ(Obj(lane)->GetParent(&parent), S_OK);
  EXPECT_EQ(parent.Get(), Obj(pool)) << "in the group's place";
}

TEST_F(SelCopy, DeleteOfNothingChangesNothing) {
  Sel().Clear(0);
  const SessionState before = State();
  const int steps = m_session->GetUndoCount();
  Sel().Delete(1);
  Sel().Cut();
  Sel().Clone();
  Sel().Duplicate();
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
}

// ---- copying --------------------------------------------------------------------------------------

TEST_F(SelCopy, CopyCarriesTheSymbolsInStackingOrderAndKeepsTheSelection) {
  // Selected C, A, B; the diagram stacks the link (links go to the back),
  // then A, B, C; the copy's trim brings the link along between its two
  // selected ends.
  Select({m_c, m_a, m_b});
  const std::vector<ISSymbol*> selected = Selected();
  Sel().Copy();
  EXPECT_EQ(Symbols(ClipSymbolSource()), (std::vector<ISSymbol*>{m_link->Sym(), m_a->Sym(), m_b->Sym(), m_c->Sym()}));
  EXPECT_EQ(Selected(), selected) << "the selection is the same, in the same order, without the link";
}

TEST_F(SelCopy, CopyWithoutASelectionLeavesTheClipboardAlone) {
  Sel().Clear(0);
  SDataObject* other = SDataObject::Create();
  ASSERT_EQ(other->SetGlobal(CF_TEXT, "abc", 4), S_OK);
  ASSERT_EQ(OleSetClipboard(other), S_OK);
  Sel().Copy();
  EXPECT_EQ(OleIsCurrentClipboard(other), S_OK);
  other->Release();
}

TEST_F(SelCopy, SelectedSubObjectsCopyTheirModelObjectsAndDeleteNothing) {
  SSymSelSubSymData data;
  data.m_rect = SSymRect(0, 1000, 1000, 0);
  // Marks of rows of m_a standing for m_c's and m_b's objects, and a row
  // without an object.
  SComWrap<ISSymbol> first((new SSymSelSubSym(Obj(m_c), m_a->Sym(), data))->Sym());
  SComWrap<ISSymbol> empty((new SSymSelSubSym(nullptr, m_a->Sym(), data))->Sym());
  SComWrap<ISSymbol> second((new SSymSelSubSym(Obj(m_b), m_a->Sym(), data))->Sym());
  Sel().Clear(0);
  for (ISSymbol* m : {first.Get(), empty.Get(), second.Get()}) Sel().Add(m, 0);
  ASSERT_EQ(Sel().GetCount(), 3);
  Sel().Copy();
  EXPECT_EQ(ClipSymbolSource(), nullptr) << "no symbols";
  SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> rep(ClipData().Get());
  ASSERT_FALSE(rep.IsNull());
  SRepObjIterator it;
  ASSERT_EQ(it.Init(rep.Get()), S_OK);
  std::vector<ISRepObject*> carried;
  for (; !it.IsDone(); it.Step()) carried.push_back(it.Current());
  EXPECT_EQ(carried, (std::vector<ISRepObject*>{Obj(m_c), Obj(m_b)}));
  // Deleting marks changes nothing in the model.
  const SessionState before = State();
  const int steps = m_session->GetUndoCount();
  Sel().Delete(1);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  EXPECT_FALSE(m_b->IsDeleted());
  Sel().Clear(0);
}

// ---- one undo step each ---------------------------------------------------------------------------

TEST_F(SelCopy, EachChangingCommandIsOneUndoStepThatUndoesWhole) {
  struct Case {
    const char* name;
    UINT command;  // 0: called on the selection
    std::function<void(SSymSelection&)> run;
  };
  const Case cases[] = {
      {"delete", D::CmdDelete, nullptr},
      {"cut", D::CmdCut, nullptr},
      {"duplicate", 0, [](SSymSelection& s) { s.Duplicate(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select({m_a, m_link, m_b});
    const SessionState before = State();
    const int steps = m_session->GetUndoCount();
    if (c.command)
      EXPECT_TRUE(Command(c.command));
    else
      c.run(Sel());
    EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
    const SessionState after = State();
    EXPECT_NE(SessionState::Diff(before, after), "") << "the command changed the model";
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(SessionState::Diff(before, State()), "") << "undo";
    ASSERT_EQ(m_session->Redo(), S_OK);
    EXPECT_EQ(SessionState::Diff(after, State()), "") << "redo";
    ASSERT_EQ(m_session->Undo(), S_OK);
  }
}

TEST_F(SelCopy, CutPutsTheDataOnTheClipboardAndDeletesTheOriginals) {
  Select({m_a, m_b});
  EXPECT_TRUE(Command(D::CmdCut));
  EXPECT_EQ(Symbols(ClipSymbolSource()), (std::vector<ISSymbol*>{m_link->Sym(), m_a->Sym(), m_b->Sym()}));
  EXPECT_TRUE(m_a->IsDeleted());
  EXPECT_TRUE(m_b->IsDeleted());
  EXPECT_EQ(Sel().GetCount(), 0);
}

TEST_F(SelCopy, DuplicateSelectsOnlyTheDuplicateBelowAndRightOfItsSource) {
  Select({m_c});
  const SSymRect was = m_c->GetClipRect(0, 0);
  const LONG symbols = TopLevelCount();
  Sel().Duplicate();
  ASSERT_EQ(Sel().GetCount(), 1);
  ISSymbol* copy = Sel().GetAt(0);
  EXPECT_NE(copy, m_c->Sym());
  SSymRect want = was;
  want.OffsetRect(1400, -1400);
  EXPECT_EQ(copy->GetClipRect(0, 0), want);
  EXPECT_EQ(m_c->GetClipRect(0, 0), was);
  EXPECT_EQ(TopLevelCount(), symbols + 1);
  // One undo takes the duplicate and its move back together.
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(TopLevelCount(), symbols);
}

TEST_F(SelCopy, DuplicateOfASymbolWithoutAModelObjectIsRefusedBeforeAnythingIsMade) {
  auto* loose = Make<TLoose>();
  m_diagram->Add(loose->Sym());
  Select({m_c});
  Sel().Add(loose->Sym(), 0);
  ASSERT_EQ(Sel().GetCount(), 2);
  const std::vector<ISSymbol*> selected = Selected();
  const SessionState before = State();
  const int steps = m_session->GetUndoCount();
  EXPECT_THROW(Sel().Duplicate(), SECOMException);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  EXPECT_EQ(Selected(), selected);
}

// A link is never without its ends: duplicated without them it is not
// kept, and the diagram stays as it was. Such a duplicate makes no undo
// step (its undo would show nothing) and leaves the selection as it was; a
// duplicate that keeps a copy makes one step, which the undo takes back.
TEST_F(SelCopy, ADuplicateThatKeepsNothingMakesNoStep) {
  struct Case {
    const char* name;
    std::vector<SSymBase*> selected;
    bool keeps;
  };
  const Case cases[] = {
      {"the link alone", {m_link}, false},
      {"the link with one of its ends", {m_link, m_a}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sel().Clear(0);
    for (SSymBase* s : c.selected) Sel().Add(s->Sym(), 0);
    const std::vector<ISSymbol*> selected = Selected();
    const SessionState before = State();
    const LONG symbols = TopLevelCount();
    const int steps = m_session->GetUndoCount();
    Sel().Duplicate();
    if (!c.keeps) {
      EXPECT_EQ(m_session->GetUndoCount(), steps);
      EXPECT_EQ(SessionState::Diff(before, State()), "");
      EXPECT_EQ(Selected(), selected);
      continue;
    }
    EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
    EXPECT_EQ(TopLevelCount(), symbols + 1) << "the copy of the end, without the link";
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(SessionState::Diff(before, State()), "") << "undo";
  }
}

TEST_F(SelCopy, CloneShiftsTheClonesByTheSynonymOffset) {
  // A symbol whose kind makes clones (the host's symbols do; the library's
  // boxes do not).
  auto* original = Make<TSym>(SSymRect(30000, 3600, 34800, 0));
  m_diagram->Add(original->Sym());
  Select({original});
  const SSymRect was = original->GetClipRect(0, 0);
  const int steps = m_session->GetUndoCount();
  EXPECT_TRUE(Command(D::CmdEditClone));
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  ASSERT_EQ(Sel().GetCount(), 1);
  ISSymbol* clone = Sel().GetAt(0);
  ASSERT_NE(clone, original->Sym());
  const SSymSize offset = m_view->GetSynonymDefDist();
  SSymRect want = was;
  want.OffsetRect(offset.cx, offset.cy);
  EXPECT_EQ(clone->GetClipRect(0, 0), want);
}

}  // namespace
