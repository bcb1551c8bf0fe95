// Selecting connected symbols: one step along the links per run, each
// symbol added once, only the selection changing; in an editing window the
// window's own rules decide what joins, as one change of the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "kvcore/snotify.h"
#include "support/diagram_fixture.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/subobjects/symselsubsym.h"

namespace {

using Names = std::vector<std::string>;

// A chain a-b-c (links ab, bc), a hub with three links to x, y and z, a
// pair p-q joined by pq alone, a symbol whose linkable face is off, and a
// lone symbol.
class SelConnected : public DiagramFixture {
 protected:
  void SetUp() override {
    DiagramFixture::SetUp();
    m_d = NewDiagram();
    for (const char* n : {"a", "b", "c", "hub", "x", "y", "z", "p", "q", "lone"}) Name(n, AddTo<TSym>(m_d)->Sym());
    TSym* unlinkable = AddTo<TSym>(m_d);
    unlinkable->m_display &= ~static_cast<DWORD>(SSymBase::DispLinkable);
    Name("unlinkable", unlinkable->Sym());
    Link("ab", "a", "b");
    Link("bc", "b", "c");
    Link("pq", "p", "q");
    for (const char* far : {"x", "y", "z"}) Link(std::string("hub") + far, "hub", far);
    m_sel.SetDiagram(m_d->Diagram());
    SNotificationManager::ClearLog();
  }
  void TearDown() override {
    m_sel.Clear(0);
    DiagramFixture::TearDown();
  }
  void Name(const std::string& n, ISSymbol* s) { m_names[n] = s; }
  ISSymbol* S(const std::string& n) { return m_names.at(n); }
  void Link(const std::string& n, const std::string& from, const std::string& to) {
    TLink* l = AddTo<TLink>(m_d);
    l->AttachSym(0, SSymBase::FromInterface(S(from))->Linkable(), SSymPoint());
    l->AttachSym(1, SSymBase::FromInterface(S(to))->Linkable(), SSymPoint());
    Name(n, l->Sym());
  }
  // The members' names, sorted.
  Names Members(const SSymSelection& sel) const {
    Names out;
    for (int i = 0; i < sel.GetCount(); ++i)
      for (const auto& [n, s] : m_names)
        if (s == sel.GetAt(i)) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
  }
  static int Changes() {
    int n = 0;
    for (const SNotificationRecord& r : SNotificationManager::Log()) n += r.code == SSymNotifySelChanged ? 1 : 0;
    SNotificationManager::ClearLog();
    return n;
  }

  TPrefDiagram* m_d = nullptr;
  std::map<std::string, ISSymbol*> m_names;
  SSymSelection m_sel;  // without a window: every symbol may join
};

struct ConnectedCase {
  const char* name;
  Names selected;
  int runs;
  Names want;  // sorted
};

TEST_F(SelConnected, EachRunGoesOneStepAlongTheLinks) {
  const ConnectedCase cases[] = {
      {"AnEmptySelectionStaysEmpty", {}, 1, {}},
      {"ALinkWithBothEndsSelectedAddsNothing", {"pq", "p", "q"}, 1, {"p", "pq", "q"}},
      {"ALinkBringsItsEnds", {"bc"}, 1, {"b", "bc", "c"}},
      {"ASymbolWithThreeLinksBringsThemAndTheirFarEnds", {"hub"}, 1,
       {"hub", "hubx", "huby", "hubz", "x", "y", "z"}},
      {"ASymbolThatIsNotLinkableBringsNothing", {"unlinkable"}, 1, {"unlinkable"}},
      {"ASymbolWithoutLinksBringsNothing", {"lone"}, 1, {"lone"}},
      {"TwoSymbolsJoinedByOneLinkAddItOnce", {"p", "q"}, 1, {"p", "pq", "q"}},
      {"OneRunOfAChainReachesTheNeighbour", {"a"}, 1, {"a", "ab", "b"}},
      {"TheSecondRunReachesOneStepFurther", {"a"}, 2, {"a", "ab", "b", "bc", "c"}},
  };
  for (const ConnectedCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_sel.Clear(0);
    for (const std::string& n : c.selected) m_sel.Add(S(n), 0);
    const int steps = m_session->GetUndoCount();
    SSymSelectionDispatch dispatch(&m_sel);
    for (int i = 0; i < c.runs; ++i) dispatch.OnSelectConnected();
    EXPECT_EQ(Members(m_sel), c.want);
    EXPECT_EQ(m_session->GetUndoCount(), steps) << "only the selection changes";
  }
}

TEST_F(SelConnected, EachSymbolJoinsOnceWhereItsKindPlacesIt) {
  m_sel.Add(S("hub"), 0);
  m_sel.Add(S("x"), 0);
  Changes();
  SSymSelectionDispatch(&m_sel).OnSelectConnected();
  ASSERT_EQ(m_sel.GetCount(), 7);
  // Links stand before the other symbols.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(SComWrap<ISSymLink>(m_sel.GetAt(i)).IsNull()) << i;
  EXPECT_EQ(Changes(), 1) << "one change for the whole run";
  SSymSelectionDispatch(&m_sel).OnSelectConnected();
  EXPECT_EQ(Changes(), 0) << "nothing new joined";
}

TEST_F(SelConnected, DeletedSymbolsLeadNowhere) {
  m_sel.Add(S("hub"), 0);
  m_sel.Add(S("bc"), 0);
  {
    SRepCreateContext step(Session());
    SSymGetRepObject(S("bc"))->Delete();
    SSymGetRepObject(S("x"))->Delete();
  }
  SSymSelectionDispatch(&m_sel).OnSelectConnected();
  EXPECT_EQ(Members(m_sel), (Names{"bc", "hub", "hubx", "huby", "hubz", "y", "z"}));
}

// In a window the window decides: a protected neighbour, and a hidden one
// with its link, stay out; a sub-object mark brings nothing.
TEST_F(SelConnected, InAWindowTheWindowsRulesDecide) {
  auto* edit = new SSymViewEdit();
  edit->AddRef();
  edit->SetDiagram(m_d->Diagram());
  edit->OnActivate(1);
  SSymSelection& sel = *edit->GetSelection();
  auto* dispatch = dynamic_cast<SSymSelectionDispatch*>(edit->GetSelectionCmdTarget());
  ASSERT_NE(dispatch, nullptr);

  S("x")->ProtectSymbol(1);
  S("y")->Show(0);
  sel.Add(S("hub"), 1);
  dispatch->OnSelectConnected();
  EXPECT_EQ(Members(sel), (Names{"hub", "hubx", "hubz", "z"}));

  sel.Clear(0);
  SSymSelSubSymData data;
  data.m_rect = SSymRect(0, 1000, 1000, 0);
  SComWrap<ISSymbol> mark((new SSymSelSubSym(nullptr, S("a"), data))->Sym());
  sel.Add(mark.Get(), 0);
  ASSERT_EQ(sel.GetCount(), 1);
  dispatch->OnSelectConnected();
  EXPECT_EQ(sel.GetCount(), 1) << "a mark is neither link nor linkable";
  sel.Clear(0);
  edit->SetDiagram(nullptr);
  edit->Release();
}

}  // namespace
