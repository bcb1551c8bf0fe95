// A selection over the link fixture's diagram, and the check that an
// operation on it is one user step: undone and redone exactly, with the
// messages and type codes of its records at hand.
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <string>

#include "support/link_fixture.h"
#include "support/session_state.h"
#include "sym/edit/symselection.h"
#include "sym/links/sympolyline.h"

// A point list in words: "(x,y)(x,y)...".
inline std::string PointsText(const SSymListPt& pts) {
  std::string s;
  for (int i = 0; i < pts.GetCount(); ++i)
    s += "(" + std::to_string(pts.GetAt(i).x) + "," + std::to_string(pts.GetAt(i).y) + ")";
  return s;
}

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

  SSymSelection m_selection;
  std::set<SRepObject*> m_seen;
  // The messages and type codes of the records of the last Recorded step.
  std::set<std::string> m_lastMessages;
  std::set<int> m_lastTypes;
};
