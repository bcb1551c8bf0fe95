// The clone, synonym and properties commands of the selection's command
// target, given through the editing window: the clone command offered only
// for a symbol that may be cloned, the jump to a graphical synonym (through
// its outermost group), a clone made as one step, and the properties verb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/diagram_fixture.h"
#include "support/synonym_sym.h"
#include "support/verb_sym.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symclone.h"

namespace {

class SelClone : public DiagramFixture {
 protected:
  void SetUp() override {
    DiagramFixture::SetUp();
    m_d = NewDiagram();
    m_view = new SSymViewEdit();
    m_view->AddRef();
    m_view->SetDiagram(m_d->Diagram());
    m_a = Synonym(u"a", 0);
    m_b = Synonym(u"b", 10000);
    m_c = Synonym(u"c", 20000);
    SSymCloneSymbolHelper::AddClone(m_a->Obj(), m_b->Obj());
    SSymCloneSymbolHelper::AddClone(m_a->Obj(), m_c->Obj());
  }
  void TearDown() override {
    m_view->GetSelection()->Clear(0);
    m_view->SetDiagram(nullptr);
    m_view->Release();
    DiagramFixture::TearDown();
  }
  TSynonym* Synonym(const char16_t* name, LONG x) {
    TSynonym* s = AddTo<TSynonym>(m_d, SSymRect(x, 3600, x + 4800, 0));
    s->m_name = SString(name);
    return s;
  }
  void Select(std::initializer_list<ISSymbol*> symbols) {
    m_view->GetSelection()->Clear(0);
    for (ISSymbol* s : symbols) m_view->GetSelection()->Add(s, 0);
  }
  BOOL Command(UINT id) { return m_view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
  bool Enabled(UINT id) {
    SCmdUI ui;
    ui.m_nID = id;
    EXPECT_TRUE(m_view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    return ui.m_bEnabled != FALSE;
  }
  std::vector<ISSymbol*> Selected() {
    std::vector<ISSymbol*> out;
    for (int i = 0; i < m_view->GetSelection()->GetCount(); ++i) out.push_back(m_view->GetSelection()->GetAt(i));
    return out;
  }
  TPrefDiagram* m_d = nullptr;
  SSymViewEdit* m_view = nullptr;
  TSynonym *m_a = nullptr, *m_b = nullptr, *m_c = nullptr;
};

TEST_F(SelClone, TheCloneCommandIsOfferedForASymbolThatMayBeCloned) {
  TSym* plain = AddTo<TSym>(m_d, SSymRect(40000, 3600, 44800, 0));
  m_a->m_canClone = 0;
  const struct {
    const char* name;
    std::vector<ISSymbol*> selected;
    bool enabled;
  } cases[] = {
      {"empty", {}, false},
      {"no synonyms", {plain->Sym()}, false},
      {"a synonym that may not be cloned", {plain->Sym(), m_a->Sym()}, false},
      {"one that may, after one that may not", {m_a->Sym(), m_b->Sym()}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->GetSelection()->Clear(0);
    for (ISSymbol* s : c.selected) m_view->GetSelection()->Add(s, 0);
    EXPECT_EQ(Enabled(SSymSelectionDispatch::CmdEditClone), c.enabled);
  }
}

TEST_F(SelClone, FindingASynonymSelectsItOrItsOutermostGroup) {
  // The synonyms' list runs from the head of the chain: a, b, c.
  Select({m_a->Sym()});
  EXPECT_TRUE(Command(SSymSelectionDispatch::CmdFindCloneFirst + 2));
  EXPECT_EQ(Selected(), std::vector<ISSymbol*>{m_c->Sym()});
  EXPECT_TRUE(Command(SSymSelectionDispatch::CmdFindCloneFirst + 1));
  EXPECT_EQ(Selected(), std::vector<ISSymbol*>{m_b->Sym()});

  // A synonym inside a group inside a group: the outer group.
  TComp* outer = AddTo<TComp>(m_d, SSymRect(60000, 36000, 108000, 0));
  TComp* inner = Make<TComp>(SSymRect(61000, 30000, 90000, 1000));
  TSynonym* d = Make<TSynonym>(SSymRect(62000, 3600, 66800, 0));
  outer->Add(inner->Sym());
  inner->Add(d->Sym());
  SSymCloneSymbolHelper::AddClone(m_a->Obj(), d->Obj());
  Select({m_b->Sym()});
  Command(SSymSelectionDispatch::CmdFindCloneFirst + 3);
  EXPECT_EQ(Selected(), std::vector<ISSymbol*>{outer->Sym()});

  // Past the last synonym: nothing selected.
  Select({m_b->Sym()});
  Command(SSymSelectionDispatch::CmdFindCloneFirst + 9);
  EXPECT_TRUE(Selected().empty());

  // An empty selection stays empty; a symbol without synonyms stays selected.
  Select({});
  Command(SSymSelectionDispatch::CmdFindCloneFirst);
  EXPECT_TRUE(Selected().empty());
  TSym* plain = AddTo<TSym>(m_d, SSymRect(40000, 3600, 44800, 0));
  Select({plain->Sym()});
  Command(SSymSelectionDispatch::CmdFindCloneFirst);
  EXPECT_EQ(Selected(), std::vector<ISSymbol*>{plain->Sym()});
}

TEST_F(SelClone, FindingASynonymOfADeletedSymbolChangesNothing) {
  Select({m_b->Sym()});
  {
    SRepCreateContext step(Session());
    ASSERT_EQ(m_b->Delete(), S_OK);
  }
  EXPECT_TRUE(Selected().empty()) << "the deleted symbol left the selection";
  // Held by a selection all the same (put back by hand).
  Select({m_b->Sym()});
  const int steps = m_session->GetUndoCount();
  Command(SSymSelectionDispatch::CmdFindCloneFirst);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_EQ(Selected(), std::vector<ISSymbol*>{m_b->Sym()});
}

TEST_F(SelClone, CloneAndPropertiesReachTheSelection) {
  Select({m_a->Sym()});
  const int steps = m_session->GetUndoCount();
  EXPECT_TRUE(Command(SSymSelectionDispatch::CmdEditClone));
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  ASSERT_EQ(m_view->GetSelection()->GetCount(), 1);
  ISSymbol* made = m_view->GetSelection()->GetAt(0);
  EXPECT_NE(made, m_a->Sym());
  EXPECT_EQ(SSymCloneSymbolHelper::GetCloneCount(m_a->Obj()), 4);

  TVerbSym* verbs = AddTo<TVerbSym>(m_d);
  Select({verbs->Sym()});
  EXPECT_TRUE(Enabled(SSymViewEdit::CmdProperties));
  EXPECT_TRUE(Command(SSymViewEdit::CmdProperties));
  ASSERT_EQ(verbs->calls.size(), 1u);
  EXPECT_EQ(verbs->calls[0].verb, -2);
  Select({});
  EXPECT_FALSE(Enabled(SSymViewEdit::CmdProperties));
  EXPECT_TRUE(Command(SSymViewEdit::CmdProperties));  // nothing to ask
  EXPECT_EQ(verbs->calls.size(), 1u);
}

}  // namespace
