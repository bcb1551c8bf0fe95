// A selection over the link fixture's diagram, and the check that an
// operation on it is one user step: undone and redone exactly, with the
// messages and type codes of its records at hand.
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "support/link_fixture.h"
#include "support/session_state.h"
#include "sym/edit/symselection.h"
#include "sym/links/sympolyline.h"

// A symbol that stands for no repository object (a host's own drawing).
class TLoose : public TSym {
 public:
  explicit TLoose(ISRepSession* s) : TSym(s) {}
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (iid == IID_ISRepObject) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    return TSym::QueryInterface(iid, ppv);
  }
};

class SelectionFixture : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    m_selection.SetDiagram(Diagram());
  }
  void TearDown() override {
    m_selection.Clear(0);
    LinkFixture::TearDown();
  }
  SessionState State() { return SessionState::Take(m_diagram, m_seen); }
  void Select(std::initializer_list<SSymBase*> symbols) {
    m_selection.Clear(0);
    for (SSymBase* s : symbols) m_selection.Add(s->Sym(), 0);
  }
  SSymPolyline* PutPolyline(const SSymListPt& pts) {
    auto* l = New<SSymPolyline>(CLSID_SSymPolyline);
    {
      SCurrentContextChange outside(Session(), nullptr);
      l->SetListPt(pts, 0, 0, 0);
    }
    m_diagram->Add(l->Sym());
    return l;
  }
  // Runs the operation as a user step and checks that it is one undo step
  // named `message` (unless empty; see Recorded), that undo gives back the
  // state before and redo the state after; answers the operation's result.
  HRESULT Step(const std::function<HRESULT()>& op, const std::string& message) {
    const SessionState before = State();
    const int steps = m_session->GetUndoCount();
    const HRESULT hr = op();
    EXPECT_EQ(m_session->GetUndoCount(), steps + 1) << message;
    if (!message.empty()) {
      EXPECT_TRUE(m_lastMessages.count(message)) << message;
    }
    const SessionState after = State();
    EXPECT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(SessionState::Diff(before, State()), "") << "undo of " << message;
    EXPECT_EQ(m_session->Redo(), S_OK);
    EXPECT_EQ(SessionState::Diff(after, State()), "") << "redo of " << message;
    return hr;
  }
  // Runs op inside a step kept open long enough to read its records'
  // messages, then closes it as the user step.
  HRESULT Recorded(const std::function<HRESULT()>& op) {
    SRepCreateContext step(Session());
    const HRESULT hr = op();
    ISRepContext* ctx = step.GetContext();
    m_lastMessages.clear();
    m_lastTypes.clear();
    for (int i = 0; ctx && i < ctx->GetActionCount(); ++i) {
      m_lastMessages.insert(ctx->GetAction(i)->GetMessageW().ToUtf8());
      m_lastTypes.insert(ctx->GetAction(i)->m_type);
    }
    return hr;
  }
  HRESULT StepOf(const std::function<HRESULT()>& op, const std::string& message) {
    return Step([&] { return Recorded(op); }, message);
  }

  // An operation of the selection, by name.
  struct Op {
    const char* name;
    std::function<HRESULT(SSymSelection&)> run;
  };
  // Selects `selected` (with `guarded` among them) and runs every operation
  // against each bad input: an empty selection, no diagram, a deleted symbol
  // (one that is made and deleted here), a protected symbol and a read-only
  // session. Each must answer its refusal and change nothing.
  void ExpectRefused(const std::vector<Op>& ops, std::initializer_list<SSymBase*> selected, SSymBase* guarded) {
    SSymRectangle* gone = PutBox(SSymRect(92000, 100, 92100, 0));
    {
      SRepCreateContext step(Session());
      ASSERT_EQ(gone->Delete(), S_OK);
    }
    struct Bad {
      const char* name;
      std::function<void()> arrange;
      std::function<void()> restore;
      HRESULT want;
    };
    const std::vector<Bad> bads = {
        {"empty selection", [&] { m_selection.Clear(0); }, [] {}, S_FALSE},
        {"no diagram", [&] { m_selection.SetDiagram(nullptr); }, [&] { m_selection.SetDiagram(Diagram()); },
         E_POINTER},
        {"a deleted symbol", [&] { m_selection.Add(gone->Sym(), 0); }, [] {}, CO_E_OBJNOTCONNECTED},
        {"a protected symbol", [&] { guarded->ProtectSymbol(1); }, [&] { guarded->ProtectSymbol(0); },
         E_ACCESSDENIED},
        {"a read-only session", [&] { m_session->SetReadOnly(TRUE); }, [&] { m_session->SetReadOnly(FALSE); },
         SREP_E_READONLY},
    };
    for (const Bad& bad : bads)
      for (const Op& op : ops) {
        SCOPED_TRACE(std::string(bad.name) + ", " + op.name);
        Select(selected);
        {
          SCurrentContextChange outside(Session(), nullptr);
          bad.arrange();
        }
        const SessionState before = State();
        const int steps = m_session->GetUndoCount();
        EXPECT_EQ(op.run(m_selection), bad.want);
        EXPECT_EQ(m_session->GetUndoCount(), steps);
        EXPECT_EQ(SessionState::Diff(before, State()), "");
        SCurrentContextChange outside(Session(), nullptr);
        bad.restore();
      }
  }

  SSymSelection m_selection;
  std::set<SRepObject*> m_seen;
  // The messages and type codes of the records of the last Recorded step.
  std::set<std::string> m_lastMessages;
  std::set<int> m_lastTypes;
};
