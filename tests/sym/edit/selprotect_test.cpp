// Protecting the selected symbols and unprotecting those of the diagram in
// an editing window: which symbols each command changes, what it leaves
// selected, each one undo step with its message that undo and redo take
// back and make again exactly, and bad input changing nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/repfixture.h"
#include "support/session_state.h"
#include "support/subs_fixture.h"
#include "support/swim_fixture.h"
#include "support/tree_fixture.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symclassdesc.h"

namespace {

using Names = std::vector<std::string>;
using Command = void (SSymSelectionDispatch::*)();
constexpr Command kProtect = &SSymSelectionDispatch::OnProtectSymbol;
constexpr Command kUnprotect = &SSymSelectionDispatch::OnUnprotectSymbol;

// What the commands change: the protected symbols and the selection.
struct Look {
  Names protectedOnes;  // sorted
  Names selected;       // sorted
  friend bool operator==(const Look&, const Look&) = default;
};
std::ostream& operator<<(std::ostream& out, const Look& l) {
  out << "protected:";
  for (const std::string& n : l.protectedOnes) out << ' ' << n;
  out << "; selected:";
  for (const std::string& n : l.selected) out << ' ' << n;
  return out;
}

// A pool with two lanes, two rectangles a and b, a composite with a child,
// a tree with a node (and so its branch line), in an editing window.
class SelProtect : public SwimFixture {
 protected:
  void SetUp() override {
    SwimFixture::SetUp();
    SSymSwimLane* pool = NewPool(SSymRect(0, 20000, 40000, 0), 0);
    Name("pool", pool->Sym());
    Name("lane1", AddLane(pool, SSymRect(0, 10000, 40000, 0), 1)->Sym());
    Name("lane2", AddLane(pool, SSymRect(0, 20000, 40000, 10000))->Sym());
    Name("a", AddTo<TSym>(m_d, SSymRect(100000, 5000, 104000, 0))->Sym());
    Name("b", AddTo<TSym>(m_d, SSymRect(110000, 5000, 114000, 0))->Sym());
    TComp* comp = AddTo<TComp>(m_d, SSymRect(100000, 60000, 140000, 20000));
    TSym* child = Make<TSym>(SSymRect(101000, 59000, 120000, 40000));
    comp->Add(child->Sym());
    Name("comp", comp->Sym());
    Name("child", child->Sym());
    m_tree = AddTo<TTreeSym>(m_d, SSymRect(200000, 5000, 204000, 0));
    TSym* node = Make<TSym>(SSymRect(200000, -10000, 204000, -15000));
    EXPECT_EQ(m_tree->Tree().Add(node->Sym()), S_OK);
    Name("tree", m_tree->Sym());
    Name("node", node->Sym());
    ASSERT_NE(m_tree->Line(), nullptr);
    Name("line", m_tree->Line()->Sym());

    m_edit = new SSymViewEdit();
    m_edit->AddRef();
    m_edit->SetDiagram(m_d->Diagram());
    m_edit->OnActivate(1);
    m_sel = m_edit->GetSelection();
    m_dispatch = dynamic_cast<SSymSelectionDispatch*>(m_edit->GetSelectionCmdTarget());
    ASSERT_NE(m_dispatch, nullptr);
    m_plain.SetDiagram(m_d->Diagram());
  }
  // The commands on a selection without a window, which takes any symbol
  // (a window takes no child of a composite whose content is read-only, no
  // protected symbol).
  void UsePlainSelection() {
    m_sel->Clear(0);
    m_sel = &m_plain;
    m_dispatch = &m_plainCommands;
  }
  void TearDown() override {
    m_sel->Clear(0);
    m_plain.Clear(0);
    m_edit->SetDiagram(nullptr);
    m_edit->Release();
    m_tree->ReleaseAll();
    SwimFixture::TearDown();
  }
  void Name(const std::string& n, ISSymbol* s) { m_names[n] = s; }
  ISSymbol* S(const std::string& n) { return m_names.at(n); }
  Names NamesOf(const std::function<bool(ISSymbol*)>& which) const {
    Names out;
    for (const auto& [n, s] : m_names)
      if (which(s)) out.push_back(n);
    return out;
  }
  Look Now() const {
    return {NamesOf([](ISSymbol* s) { return s->IsProtected() != FALSE; }),
            NamesOf([this](ISSymbol* s) { return m_sel->Contains(s); })};
  }
  // Sets a symbol's own protection, also where the command would not.
  void SetProtected(const std::string& n, bool on) {
    SSymBase* s = SSymBase::FromInterface(S(n));
    if (on) s->Flags |= SSymBase::FlagProtected;
    else s->Flags &= ~static_cast<DWORD>(SSymBase::FlagProtected);
  }
  void Select(const Names& names) {
    m_sel->Clear(0);
    for (const std::string& n : names) m_sel->Add(S(n), 0);
  }
  SessionState State() { return SessionState::Take(m_d, m_seen); }

  // Runs the command as the user would: answers whether it made an undo
  // step; a step is checked to be taken back by undo and made again by redo
  // exactly, the selection included.
  bool Run(Command command) {
    const int steps = m_session->GetUndoCount();
    const SessionState before = State();
    const Look was = Now();
    (m_dispatch->*command)();
    const int made = m_session->GetUndoCount() - steps;
    EXPECT_LE(made, 1);
    if (made != 1) return false;
    const SessionState after = State();
    const Look is = Now();
    EXPECT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(SessionState::Diff(before, State()), "") << "undo";
    EXPECT_EQ(Now().protectedOnes, was.protectedOnes) << "undo";
    const Look undone = Now();
    EXPECT_EQ(m_session->Redo(), S_OK);
    EXPECT_EQ(SessionState::Diff(after, State()), "") << "redo";
    EXPECT_EQ(Now(), is) << "redo";
    m_lastUndone = undone;
    return true;
  }
  // The messages and type codes of the records the command makes, read
  // within a step kept open around it.
  std::vector<std::pair<std::string, LONG>> Records(Command command) {
    std::vector<std::pair<std::string, LONG>> out;
    SRepCreateContext step(Session());
    (m_dispatch->*command)();
    for (int i = 0; i < step.GetContext()->GetActionCount(); ++i)
      out.emplace_back(step.GetContext()->GetAction(i)->GetMessageW().ToUtf8(), step.GetContext()->GetAction(i)->m_type);
    return out;
  }

  std::map<std::string, ISSymbol*> m_names;
  TTreeSym* m_tree = nullptr;
  SSymViewEdit* m_edit = nullptr;  // counted
  SSymSelection* m_sel = nullptr;
  SSymSelectionDispatch* m_dispatch = nullptr;
  SSymSelection m_plain;
  SSymSelectionDispatch m_plainCommands{&m_plain};
  std::set<SRepObject*> m_seen;
  Look m_lastUndone;  // what the last Run's undo left
};

TEST_F(SelProtect, ProtectingEmptiesTheSelectionAndTheSymbolsCanNoLongerBeSelected) {
  Select({"a", "b"});
  // The protect command's record has its flag clear (its first run
  // unprotects): "Unprotecting a list of symbols".
  EXPECT_EQ(Records(kProtect), (std::vector<std::pair<std::string, LONG>>{{"Unprotecting a list of symbols", 27}}));
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Now(), (Look{{}, {"a", "b"}})) << "undo unprotects and selects them";

  Select({"a", "b"});
  ASSERT_TRUE(Run(kProtect));
  EXPECT_EQ(Now(), (Look{{"a", "b"}, {}}));
  EXPECT_EQ(m_lastUndone, (Look{{}, {"a", "b"}}));
  m_edit->SelectSymbol(S("a"), 1);
  m_sel->Add(S("b"), 1);
  m_edit->OnSelectAll();
  EXPECT_FALSE(m_sel->Contains(S("a")) || m_sel->Contains(S("b"))) << "protected symbols are not selected";
}

struct ProtectCase {
  const char* name;
  Names selected;
  bool step;
  Look after;
};

TEST_F(SelProtect, ProtectChangesOnlyTopLevelSymbols) {
  UsePlainSelection();
  const ProtectCase cases[] = {
      {"OnlyACompositesChildChangesNothingButEmptiesTheSelection", {"child"}, false, {{}, {}}},
      {"OfAPoolAndItsLanesOnlyThePool", {"lane1", "pool", "lane2"}, true, {{"pool"}, {}}},
      {"ACompositeButNotItsChild", {"comp", "child"}, true, {{"comp"}, {}}},
      {"ATreesLineAndNodeAreNotTopLevel", {"line", "node", "a"}, true, {{"a"}, {}}},
      {"AnEmptySelectionDoesNothing", {}, false, {{}, {}}},
  };
  for (const ProtectCase& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.selected);
    ASSERT_EQ(m_sel->GetCount(), int(c.selected.size()));
    EXPECT_EQ(Run(kProtect), c.step);
    EXPECT_EQ(Now(), c.after);
    for (const auto& entry : m_names) SetProtected(entry.first, false);
  }
}

// A sub-object that no repository object stands behind (here one outside
// any symbol) is no model member: the selection stays as it is.
TEST_F(SelProtect, MembersThatStandForNoModelObjectMakeNoChangeAtAll) {
  UsePlainSelection();
  auto* sub = new TSub(SSymRect(0, 1000, 1000, 0));
  SComWrap<ISSymbol> held(sub->Sym());
  m_sel->Add(held.Get(), 0);
  ASSERT_EQ(m_sel->GetCount(), 1);
  EXPECT_FALSE(Run(kProtect));
  EXPECT_EQ(m_sel->GetCount(), 1) << "the selection stays";
  EXPECT_EQ(Now().protectedOnes, Names{});
  m_sel->Clear(0);
}

TEST_F(SelProtect, UnprotectSelectsExactlyWhatItUnprotected) {
  SetProtected("a", true);
  SetProtected("pool", true);
  SetProtected("child", true);
  Select({"b"});
  EXPECT_EQ(Records(kUnprotect), (std::vector<std::pair<std::string, LONG>>{{"Protecting a list of symbols", 27}}));
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Now(), (Look{{"a", "child", "pool"}, {}})) << "undo protects them again and empties the selection";

  Select({"b"});
  ASSERT_TRUE(Run(kUnprotect));
  EXPECT_EQ(Now(), (Look{{"child"}, {"a", "pool"}})) << "a composite's child stays protected";
  EXPECT_EQ(m_lastUndone, (Look{{"a", "child", "pool"}, {}}));

  // Nothing protected at the top: the selection is emptied, nothing recorded.
  Select({"b"});
  EXPECT_FALSE(Run(kUnprotect));
  EXPECT_EQ(Now(), (Look{{"child"}, {}}));
}

// A symbol protected before the command is no change of the command's:
// undo leaves it protected.
TEST_F(SelProtect, UndoGivesBackOnlyWhatTheCommandChanged) {
  UsePlainSelection();
  SetProtected("a", true);
  Select({"a", "b"});
  ASSERT_TRUE(Run(kProtect));
  EXPECT_EQ(m_lastUndone, (Look{{"a"}, {"b"}}));
  EXPECT_EQ(Now(), (Look{{"a", "b"}, {}}));
}

TEST_F(SelProtect, BadInputChangesNothing) {
  // A read-only session: neither command changes anything, the selection
  // included.
  SetProtected("b", true);
  Select({"a"});
  m_session->SetReadOnly(TRUE);
  for (Command c : {kProtect, kUnprotect}) {
    EXPECT_FALSE(Run(c));
    EXPECT_EQ(Now(), (Look{{"b"}, {"a"}}));
  }
  m_session->SetReadOnly(FALSE);

  // Deleted symbols are left out; when only they are selected nothing changes.
  SSymSelection plain;  // a window would have let go of them
  plain.SetDiagram(m_d->Diagram());
  SSymSelectionDispatch dispatch(&plain);
  plain.Add(S("a"), 0);
  {
    SRepCreateContext step(Session());
    SSymGetRepObject(S("a"))->Delete();
  }
  const int steps = m_session->GetUndoCount();
  dispatch.OnProtectSymbol();
  EXPECT_EQ(plain.GetCount(), 1);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  plain.Add(S("comp"), 0);
  dispatch.OnProtectSymbol();
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  EXPECT_TRUE(S("comp")->IsProtected());
  EXPECT_FALSE(S("a")->IsProtected());
  EXPECT_EQ(plain.GetCount(), 0);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_FALSE(S("comp")->IsProtected());
  plain.Clear(0);
  ASSERT_EQ(m_session->Undo(), S_OK);  // a is back

  // An object of the diagram that is no symbol: unprotecting throws before
  // it changes anything.
  SetProtected("comp", true);
  Select({"a"});
  TNode* stranger = Make<TNode>();
  {
    SCurrentContextChange outside(Session(), nullptr);
    m_d->Collection(SymAttr::Symbols)->Insert(stranger, -1);
  }
  const Look before = Now();
  const int undoable = m_session->GetUndoCount();
  EXPECT_THROW(m_dispatch->OnUnprotectSymbol(), SECOMException);
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(m_session->GetUndoCount(), undoable);
  {
    SCurrentContextChange outside(Session(), nullptr);
    SRepCollection* symbols = m_d->Collection(SymAttr::Symbols);
    symbols->Remove(symbols->IndexOf(stranger));
  }
}

}  // namespace
