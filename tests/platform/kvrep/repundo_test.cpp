// Creation contexts as undo steps, lockout contexts, skipped and failing records.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kvcore/snotify.h"
#include "support/repfixture.h"

namespace {

// A record that counts its runs, sees the applying context and may fail;
// it touches one object when given.
class TProbe final : public SRepActionBase {
 public:
  TProbe(SRepSession* s, bool fail) : m_session(s), m_fail(fail) { m_type = 77; }
  HRESULT Execute() override {
    ++runs;
    sawApplying = SRepGetApplyingContext(m_session) != nullptr && SRepGetUndoContext(m_session) == nullptr &&
                  SRepSession::m_pUndoContext && SRepSession::m_pUndoContext->GetState() != 0;
    return m_fail ? E_FAIL : S_OK;
  }
  void CollectObjects(SRepObjectBag& objects) override {
    if (touched) objects.Add(touched);
  }
  SRepSession* m_session;
  bool m_fail;
  int runs = 0;
  bool sawApplying = false;
  ISRepObject* touched = nullptr;
};

TEST_F(RepTest, CreationContextIsOneUndoStep) {
  a->m_color = 1;
  b->m_name = SString("B");
  TNode* c = nullptr;
  TColSink sink;
  sink.mirror = {a, b};
  root->Collection(kKids)->Advise(&sink);
  const std::string s0 = Snapshot({root, a, b});
  std::string s1;
  {
    SRepCreateContext step(static_cast<ISRepSession*>(session), 0, 1, 0);
    EXPECT_NE(nullptr, SRepGetUndoContext(session));
    a->SetAttribute(kColor, SRepVariant::Long(5));
    a->SetAttribute(kWidth, SRepVariant::Long(30));
    SRepVariant r;
    r.SetRECT(SRep_Rect{1, 9, 5, 2});
    b->SetAttribute(kRect, r);
    a->SetAttribute(kNote, SRepVariant::Text(SString("changed")));
    c = NewNode(session);
    root->Collection(kKids)->Insert(c, 0);
    c->SetAttribute(kName, SRepVariant::Text(SString("C")));
    {
      SRepCreateContext inner(static_cast<ISRepObject*>(a));  // joins the open step
      root->Collection(kKids)->Move(2, 1);
    }
    root->Collection(kKids)->Remove(root->Collection(kKids)->GetPos(b));
    a->Collection(kLinks)->Insert(b, -1);
    b->Collection(kKids)->Insert(root, -1);  // root gets a second owner link, keeps no parent
    a->Delete();
    s1 = Snapshot({root, a, b, c});
  }
  EXPECT_EQ(nullptr, SRepGetUndoContext(session));
  ASSERT_EQ(1, session->GetUndoCount());
  auto members = [&] {
    std::vector<ISRepObject*> v;
    for (SRepObject* m : root->Collection(kKids)->Items()) v.push_back(m);
    return v;
  };
  EXPECT_EQ(members(), sink.mirror);

  ASSERT_EQ(S_OK, session->Undo());
  EXPECT_EQ(s0, Snapshot({root, a, b}));
  EXPECT_TRUE(c->IsDeleted());
  EXPECT_EQ(members(), sink.mirror);
  ASSERT_EQ(S_OK, session->Redo());
  EXPECT_EQ(s1, Snapshot({root, a, b, c}));
  EXPECT_EQ(members(), sink.mirror);
  ASSERT_EQ(S_OK, session->Undo());
  EXPECT_EQ(s0, Snapshot({root, a, b}));
  EXPECT_EQ(members(), sink.mirror);
  EXPECT_EQ(S_FALSE, session->Undo());
  root->Collection(kKids)->Unadvise(&sink);
  c->Release();
}

TEST_F(RepTest, HookThatThrowsLeavesAnUndoableChange) {
  const std::string s0 = Snapshot({root, a, b});
  TNode* c = NewNode(session);
  c->throwOnInsert = true;
  {
    SRepCreateContext step(static_cast<ISRepSession*>(session));
    EXPECT_THROW(root->Collection(kKids)->Insert(c, 0), SECOMException);
  }
  c->throwOnInsert = false;
  EXPECT_EQ(0, root->Collection(kKids)->GetPos(c)) << "the link stands on both sides";
  EXPECT_EQ(0, c->Collection(kParentCol)->GetPos(root));
  ASSERT_EQ(S_OK, session->Undo());
  EXPECT_EQ(s0, Snapshot({root, a, b}));
  EXPECT_EQ(0, c->Collection(kParentCol)->GetCount());
  c->Release();
}

TEST_F(RepTest, LockoutDefersUntilApplied) {
  a->m_color = 1;
  TNode* d = nullptr;
  {
    SRepLockoutContext lock(session);
    ISRepContext* ctx = lock.GetContext();
    ASSERT_NE(nullptr, ctx);
    EXPECT_FALSE(ctx->IsRecording());
    EXPECT_TRUE(a->InLockoutContext());
    EXPECT_EQ(S_OK, a->SetAttribute(kColor, SRepVariant::Long(9)));
    EXPECT_EQ(S_OK, a->SetAttribute(kWidth, SRepVariant::Long(50)));
    EXPECT_EQ(1, a->m_color) << "the stored value waits";
    EXPECT_EQ(10, a->m_width);
    EXPECT_EQ(9, Get(a, kColor)) << "readers see the pending state";
    EXPECT_EQ(S_OK, root->Collection(kKids)->Remove(1));
    EXPECT_EQ(2, root->Collection(kKids)->GetCount());
    d = NewNode(session);
    EXPECT_TRUE(ctx->IsObjectInContext(d));
    EXPECT_FALSE(d->InLockoutContext());
    d->SetAttribute(kColor, SRepVariant::Long(4));
    EXPECT_EQ(4, d->m_color) << "a new object takes its changes at once";
    ASSERT_EQ(S_OK, root->Collection(kKids)->Insert(d, -1));
    ASSERT_EQ(S_OK, lock.Apply());
    EXPECT_EQ(9, a->m_color);
    EXPECT_EQ(50, a->m_width);
    EXPECT_EQ(-1, root->Collection(kKids)->GetPos(b));
  }
  ASSERT_EQ(1, session->GetUndoCount());
  ASSERT_EQ(S_OK, session->Undo());
  EXPECT_EQ(1, a->m_color);
  EXPECT_EQ(10, a->m_width);
  EXPECT_EQ(1, root->Collection(kKids)->GetPos(b));
  EXPECT_TRUE(d->IsDeleted());
  d->Release();

  // Closing without applying drops the pending records and the new objects.
  const std::string s0 = Snapshot({root, a, b});
  TNode* e = nullptr;
  const int steps = session->GetUndoCount();
  {
    SRepLockoutContext lock(session);
    a->SetAttribute(kColor, SRepVariant::Long(8));
    e = NewNode(session);
    root->Collection(kKids)->Insert(e, 0);
  }
  EXPECT_EQ(s0, Snapshot({root, a, b}));
  EXPECT_TRUE(e->IsDeleted());
  EXPECT_EQ(steps, session->GetUndoCount()) << "no step";
  e->Release();
}

TEST_F(RepTest, RecordOfDeletedObjectIsSkippedAndFailedStepRollsBack) {
  TNode* x = NewNode(session);
  {
    SRepCreateContext step(static_cast<ISRepSession*>(session));
    x->SetAttribute(kColor, SRepVariant::Long(3));
    a->SetAttribute(kColor, SRepVariant::Long(3));
  }
  {
    SCurrentContextChange none(static_cast<ISRepSession*>(session), nullptr);
    x->Delete();  // outside any step: not undoable
  }
  ASSERT_EQ(S_OK, session->Undo());
  EXPECT_EQ(0, a->m_color);
  EXPECT_EQ(3, x->m_color) << "skipped";

  // A record made before the object it touches is created in the same step
  // is not skipped on redo.
  auto* early = new TProbe(session, false);
  TNode* made = nullptr;
  {
    SRepCreateContext step(static_cast<ISRepSession*>(session));
    step.AddRepAction(SRepActionPtr(early));
    made = NewNode(session);
    early->touched = made;
    step.AddRepAction(std::make_unique<TProbe>(session, false));
    early->touched = made;
  }
  ASSERT_EQ(S_OK, session->Undo());
  ASSERT_EQ(S_OK, session->Redo());
  EXPECT_EQ(2, early->runs);
  EXPECT_FALSE(made->IsDeleted());
  // The same record touching the deleted x is skipped.
  early->touched = x;
  ASSERT_EQ(S_OK, session->Undo());
  EXPECT_EQ(2, early->runs);
  made->Release();

  // A failing record is met after a skipped one: the records run before it
  // are run back, the skipped one never runs.
  auto* probe = new TProbe(session, false);
  auto* failing = new TProbe(session, true);
  auto* skipped = new TProbe(session, false);
  skipped->touched = x;
  {
    SRepCreateContext step(static_cast<ISRepSession*>(session));
    step.AddRepAction(SRepActionPtr(failing));
    step.AddRepAction(SRepActionPtr(skipped));
    b->SetAttribute(kColor, SRepVariant::Long(6));
    step.AddRepAction(SRepActionPtr(probe));
    EXPECT_EQ(probe, step.GetContext()->GetLastAction());
    EXPECT_EQ(E_POINTER, step.AddRepAction(nullptr));
  }
  EXPECT_EQ(E_FAIL, session->Undo());
  EXPECT_EQ(6, b->m_color) << "never half applied";
  EXPECT_EQ(2, probe->runs) << "run, then run back";
  EXPECT_EQ(0, skipped->runs);
  EXPECT_TRUE(probe->sawApplying);
  EXPECT_EQ(nullptr, SRepSession::m_pUndoContext);
  EXPECT_TRUE(session->CanUndo());
  x->Release();
}

TEST_F(RepTest, ViewsAreLockedWhileAStepIsApplied) {
  static int locks = 0, open = 0;
  struct Lock : SRepSession::LockDrawAllViews::ObjectBase {
    Lock() { ++locks, ++open; }
    ~Lock() override { --open; }
  };
  SRepSession::LockDrawAllViews::CreateObject = [](SComTable<ISRepSessionView>&) -> SRepSession::LockDrawAllViews::ObjectBase* {
    return new Lock();
  };
  {
    SRepCreateOrReuseContext step(static_cast<ISRepObject*>(a), 1, 1, 0);
    a->SetAttribute(kColor, SRepVariant::Long(2));
  }
  EXPECT_EQ(0, locks);
  session->Undo();
  EXPECT_EQ(1, locks);
  EXPECT_EQ(0, open);
  SRepSession::LockDrawAllViews::CreateObject = nullptr;
}

TEST(RepSession, QueriesAndPictureHolder) {
  auto* s = new SRepSession();
  s->AddRef();
  EXPECT_FALSE(s->IsModified());
  s->SetOptions(0x40);
  EXPECT_EQ(0x40u, s->GetOptions());
  s->SetSuppressions(TRUE, FALSE);
  EXPECT_TRUE(s->IsArrangeSuppressed());
  EXPECT_FALSE(s->IsHandlingSuppressed());
  ISRepPictureHolder* holder = nullptr;
  ASSERT_EQ(S_OK, s->QueryInterface(IID_ISRepPictureHolder, reinterpret_cast<void**>(&holder)));
  int pic = 0;
  EXPECT_EQ(S_OK, holder->AddPicture(nullptr, &pic));
  EXPECT_EQ(S_FALSE, holder->AddPicture(nullptr, &pic));
  EXPECT_TRUE(holder->HasPicture(nullptr, &pic));
  holder->Release();
  ISRepContext* ctx = nullptr;
  EXPECT_EQ(S_FALSE, s->GetCurrentContext(&ctx));
  EXPECT_EQ(S_FALSE, s->Undo());
  EXPECT_TRUE(SRepIsSessionReadOnly(nullptr) == FALSE);
  EXPECT_EQ(1, g_GetRlshCheckMode());
  {
    SetRlshCheckMode off(0);
    EXPECT_EQ(0, g_GetRlshCheckMode());
    {
      SetRlshCheckMode again(5);
      again.Set();
      EXPECT_EQ(0, g_GetRlshCheckMode());
    }
    EXPECT_EQ(0, g_GetRlshCheckMode()) << "restored once only";
  }
  EXPECT_EQ(1, g_GetRlshCheckMode());
  s->Release();
}

}  // namespace

// The failure texts of the reference tables name their types; they are made
// only when an allocation fails, never on a step, undo or redo that succeeds.
TEST_F(RepTest, UndoAndRedoBuildNoFailureText) {
  std::vector<TNode*> made;
  const long before = kvcom_detail::g_typeNamesBuilt.load();
  {
    SRepCreateContext step(static_cast<ISRepSession*>(session), 0, 1, 0);
    for (int i = 0; i < 300; ++i) {
      TNode* n = NewNode(session);
      made.push_back(n);
      n->SetAttribute(kColor, SRepVariant::Long(i));
      root->Collection(kKids)->Insert(n, -1);
      a->Collection(kLinks)->Insert(n, -1);
    }
    root->Collection(kKids)->Move(0, 200);
    root->Collection(kKids)->Remove(5);
  }
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(S_OK, session->Undo());
    ASSERT_EQ(S_OK, session->Redo());
  }
  EXPECT_EQ(kvcom_detail::g_typeNamesBuilt.load(), before);
  for (TNode* n : made) n->Release();
}

namespace {
// A record whose run sets off work that opens a creation context of its own
// (as the hooks of symbols do), and that may fail from its n-th run on.
class TSetsOffWork final : public SRepActionBase {
 public:
  TSetsOffWork(SRepSession* s, TNode* target, int failFrom) : m_session(s), m_target(target), m_failFrom(failFrom) {}
  HRESULT Execute() override {
    ++m_runs;
    if (m_failFrom && m_runs >= m_failFrom) return E_FAIL;
    SRepCreateContext work(static_cast<ISRepSession*>(m_session));
    m_target->SetAttribute(kWidth, SRepVariant::Long(100 + m_runs));
    return S_OK;
  }
  SRepSession* m_session;
  TNode* m_target;
  int m_failFrom;
  int m_runs = 0;
};
}  // namespace

TEST_F(RepTest, WorkSetOffByUndoAndRedoMakesNoStepAndAFailingRedoKeepsTheStacks) {
  for (LONG color : {3, 4, 5}) {
    SRepCreateContext step(static_cast<ISRepSession*>(session));
    a->SetAttribute(kColor, SRepVariant::Long(color));
    step.AddRepAction(std::make_unique<TSetsOffWork>(session, b, 0));
  }
  ASSERT_EQ(3, session->GetUndoCount());
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(S_OK, session->Undo());
    EXPECT_EQ(3 - i, session->GetUndoCount());
    EXPECT_EQ(i, session->GetRedoCount());
  }
  EXPECT_EQ(0, a->m_color);
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(S_OK, session->Redo());
  EXPECT_EQ(5, a->m_color);
  EXPECT_EQ(0, session->GetRedoCount());

  // A redo that fails answers the failure and leaves both stacks and the state.
  {
    SRepCreateContext step(static_cast<ISRepSession*>(session));
    a->SetAttribute(kColor, SRepVariant::Long(6));
    step.AddRepAction(std::make_unique<TSetsOffWork>(session, b, 2));
  }
  ASSERT_EQ(S_OK, session->Undo());
  ASSERT_EQ(S_OK, session->Undo());
  const int undo = session->GetUndoCount(), redo = session->GetRedoCount();
  ASSERT_EQ(S_OK, session->Redo());
  EXPECT_EQ(E_FAIL, session->Redo());
  EXPECT_EQ(undo + 1, session->GetUndoCount());
  EXPECT_EQ(redo - 1, session->GetRedoCount());
  EXPECT_EQ(5, a->m_color) << "never half applied";
}

// What a listener of a step's end changes joins that step, also when the
// listener opens a scope of its own for it: one undo step holds both.
TEST_F(RepTest, AScopeOpenedAtAStepsEndJoinsTheStep) {
  struct Follower final : ISNotificationSink {
    SRepSession* session = nullptr;
    TNode* b = nullptr;
    bool inside = false;    // telling the listener now
    bool reentered = false;  // its own scope ended a step of its own
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT OnNotify(int code, void*, unsigned long) override {
      if (code != SRepNotifyContextEnded && code != SRepNotifyContextSettle) return S_OK;
      if (inside) {
        reentered = true;
        return S_OK;
      }
      inside = true;
      {
        SRepCreateContext own(static_cast<ISRepSession*>(session));
        b->SetAttribute(kColor, SRepVariant::Long(code == SRepNotifyContextEnded ? 8 : 9));
      }
      inside = false;
      return S_OK;
    }
  } follower;
  follower.session = session;
  follower.b = b;
  a->SetAttribute(kColor, SRepVariant::Long(1));
  b->SetAttribute(kColor, SRepVariant::Long(2));
  const int steps = session->GetUndoCount();
  SNotificationManager::Advise(&follower);
  {
    SRepCreateContext step(static_cast<ISRepSession*>(session));
    a->SetAttribute(kColor, SRepVariant::Long(7));
  }
  SNotificationManager::UnadviseAll(&follower);
  EXPECT_FALSE(follower.reentered) << "the listener's scope made a step ahead of the one it joined";
  EXPECT_EQ(9, b->m_color);
  ASSERT_EQ(steps + 1, session->GetUndoCount());
  ASSERT_EQ(S_OK, session->Undo());
  EXPECT_EQ(1, a->m_color);
  EXPECT_EQ(2, b->m_color);
  ASSERT_EQ(S_OK, session->Redo());
  EXPECT_EQ(7, a->m_color);
  EXPECT_EQ(9, b->m_color);
}

// The ends of creation contexts and lockouts a listener hears, each as
// code * 10 + the context's kind.
struct EndsHeard final : ISNotificationSink {
  std::vector<int> kinds;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT OnNotify(int code, void*, unsigned long num) override {
    if (code == SRepNotifyContextEnded || code == SRepNotifyContextSettle)
      kinds.push_back(code * 10 + SRepGetContextKind(reinterpret_cast<ISRepContext*>(num)));
    return S_OK;
  }
};
const std::vector<int> kStepEnd = {SRepNotifyContextEnded * 10, SRepNotifyContextSettle * 10};

// A step opened inside a lockout (a command given there) is made as any
// step: recorded, its end heard as a step's end; it stays made, so that
// later changes of the lockout work on it. Abandoning the lockout takes it
// back; applying it keeps it as it is, in the lockout's one step, whose
// undo and redo run its records.
TEST_F(RepTest, AStepInALockoutIsMadeAndStaysMade) {
  EndsHeard ends;
  SNotificationManager::Advise(&ends);
  a->SetAttribute(kColor, SRepVariant::Long(1));
  const int steps = session->GetUndoCount();
  auto* probe = new TProbe(session, false);
  for (const bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "applied" : "abandoned");
    ends.kinds.clear();
    {
      SRepLockoutContext lock(session);
      {
        SRepCreateContext step(static_cast<ISRepSession*>(session));
        EXPECT_NE(nullptr, SRepGetUndoContext(session)) << "the step records";
        EXPECT_FALSE(a->InLockoutContext());
        a->SetAttribute(kColor, SRepVariant::Long(7));
        if (apply) step.AddRepAction(SRepActionPtr(probe));
      }
      EXPECT_EQ(7, a->m_color) << "made, and kept made";
      EXPECT_TRUE(a->InLockoutContext());
      EXPECT_EQ(kStepEnd, ends.kinds);
      if (apply) {
        ASSERT_EQ(S_OK, lock.Apply());
        EXPECT_EQ(0, probe->runs) << "applying runs nothing again";
        EXPECT_EQ(E_UNEXPECTED, lock.Apply()) << "applied once";
      }
    }
    EXPECT_EQ(apply ? 7 : 1, a->m_color);
    EXPECT_EQ(steps + (apply ? 1 : 0), session->GetUndoCount());
    EXPECT_EQ(apply ? kStepEnd : (std::vector<int>{kStepEnd[0], kStepEnd[1], SRepNotifyContextEnded * 10 + 1}),
              ends.kinds)
        << "an applied lockout that made all its changes in steps ends with them";
  }
  ASSERT_EQ(S_OK, session->Undo());
  EXPECT_EQ(1, a->m_color);
  EXPECT_EQ(1, probe->runs);
  ASSERT_EQ(S_OK, session->Redo());
  EXPECT_EQ(7, a->m_color);
  SNotificationManager::UnadviseAll(&ends);
}

// Setters and steps in one lockout, in any order, add up: a step sees what
// the setters before it gave, a setter what the steps before it made, and
// applying leaves what the same changes given directly leave; the undo
// gives back the start and the redo the end. The setters' pending records
// are made in a step of their own, heard as any step's end.
TEST_F(RepTest, ChangesInALockoutAddUpAsTheSameChangesGivenDirectly) {
  // Setters: a value given; steps: a value worked out from what is there.
  auto setColor = [&](LONG c) { a->SetAttribute(kColor, SRepVariant::Long(c)); };
  auto widen = [&](LONG by) {
    SRepCreateContext step(static_cast<ISRepSession*>(session));
    b->SetAttribute(kWidth, SRepVariant::Long(Get(b, kWidth) + by + Get(a, kColor)));
  };
  auto widenA = [&](LONG by) { a->SetAttribute(kWidth, SRepVariant::Long(Get(a, kWidth) + by)); };
  struct Case {
    const char* name;
    std::vector<std::function<void()>> changes;
    std::vector<bool> setter;  // given directly: each run of setters in a step of its own
  };
  const std::vector<Case> cases = {
      {"a setter, then a step", {[&] { setColor(5); }, [&] { widen(3); }}, {true, false}},
      {"a step, then a setter", {[&] { widen(3); }, [&] { widenA(4); }}, {false, true}},
      {"two steps", {[&] { widen(3); }, [&] { widen(2); }}, {false, false}},
      {"a setter, then one giving back the stored value, then a step",
       {[&] { setColor(5); }, [&] { setColor(1); }, [&] { widen(3); }},
       {true, true, false}},
      {"setters around two steps",
       {[&] { setColor(2); }, [&] { widenA(1); }, [&] { widen(3); }, [&] { widenA(4); }, [&] { widen(2); },
        [&] { setColor(9); }},
       {true, true, false, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a->SetAttribute(kColor, SRepVariant::Long(1));
    a->SetAttribute(kWidth, SRepVariant::Long(10));
    b->SetAttribute(kWidth, SRepVariant::Long(10));
    const std::string before = Snapshot({root, a, b});
    // Given directly.
    const int first = session->GetUndoCount();
    for (std::size_t i = 0; i < c.changes.size();) {
      if (!c.setter[i]) {
        c.changes[i++]();
        continue;
      }
      SRepCreateContext step(static_cast<ISRepSession*>(session));
      while (i < c.changes.size() && c.setter[i]) c.changes[i++]();
    }
    const std::string direct = Snapshot({root, a, b});
    while (session->GetUndoCount() > first) ASSERT_EQ(S_OK, session->Undo());
    ASSERT_EQ(before, Snapshot({root, a, b}));
    // Abandoned, then applied.
    EndsHeard ends;
    SNotificationManager::Advise(&ends);
    for (const bool apply : {false, true}) {
      const int steps = session->GetUndoCount();
      ends.kinds.clear();
      {
        SRepLockoutContext lock(session);
        for (const auto& change : c.changes) change();
        if (apply) {
          ASSERT_EQ(S_OK, lock.Apply());
        }
      }
      EXPECT_EQ(apply ? direct : before, Snapshot({root, a, b}));
      EXPECT_EQ(steps + (apply ? 1 : 0), session->GetUndoCount());
      // One step's end for each step and each run of setters made.
      std::size_t made = 0;
      for (std::size_t i = 0; i < c.changes.size(); ++i)
        if (!c.setter[i] || i + 1 == c.changes.size() || !c.setter[i + 1]) ++made;
      if (apply) {
        EXPECT_EQ(2 * made, ends.kinds.size());
      }
    }
    SNotificationManager::UnadviseAll(&ends);
    ASSERT_EQ(S_OK, session->Undo());
    EXPECT_EQ(before, Snapshot({root, a, b}));
    ASSERT_EQ(S_OK, session->Redo());
    EXPECT_EQ(direct, Snapshot({root, a, b}));
  }
}

// A change made after Apply and before the lockout closes joins the
// lockout's step, which then ends as a step ends; the undo takes it back
// with the rest.
TEST_F(RepTest, AChangeAfterApplyJoinsTheLockoutsStep) {
  a->SetAttribute(kColor, SRepVariant::Long(1));
  b->SetAttribute(kColor, SRepVariant::Long(2));
  const int steps = session->GetUndoCount();
  EndsHeard ends;
  SNotificationManager::Advise(&ends);
  {
    SRepLockoutContext lock(session);
    a->SetAttribute(kColor, SRepVariant::Long(5));
    ASSERT_EQ(S_OK, lock.Apply());
    EXPECT_EQ(kStepEnd, ends.kinds) << "the pending record made in a step";
    EXPECT_NE(nullptr, SRepGetUndoContext(session)) << "the lockout is now the step";
    b->SetAttribute(kColor, SRepVariant::Long(6));
    EXPECT_EQ(6, b->m_color) << "made at once";
    {
      SRepCreateContext joins(static_cast<ISRepSession*>(session));
      a->SetAttribute(kWidth, SRepVariant::Long(40));
    }
    EXPECT_EQ(kStepEnd, ends.kinds) << "a scope opened after Apply joins the lockout's step";
  }
  EXPECT_EQ((std::vector<int>{kStepEnd[0], kStepEnd[1], kStepEnd[0], kStepEnd[1]}), ends.kinds);
  SNotificationManager::UnadviseAll(&ends);
  ASSERT_EQ(steps + 1, session->GetUndoCount());
  ASSERT_EQ(S_OK, session->Undo());
  EXPECT_EQ(1, a->m_color);
  EXPECT_EQ(2, b->m_color);
  EXPECT_EQ(10, a->m_width);
  ASSERT_EQ(S_OK, session->Redo());
  EXPECT_EQ(5, a->m_color);
  EXPECT_EQ(6, b->m_color);
  EXPECT_EQ(40, a->m_width);
}

// A lockout holding only changes made directly (a deletion, a cut, a
// paste) is no more applied than one holding pending records: abandoned,
// it changes nothing and makes no step; applied, it is one step.
TEST_F(RepTest, AnAbandonedLockoutChangesNothingWhateverItHeld) {
  struct Case {
    const char* name;
    std::function<void(std::vector<TNode*>& made)> change;
  };
  const std::vector<Case> cases = {
      {"a deletion", [&](std::vector<TNode*>&) { EXPECT_EQ(S_OK, b->Delete()); }},
      {"a cut",
       [&](std::vector<TNode*>&) {
         // A step of its own, made at once; its records join the lockout.
         SRepCreateContext step(static_cast<ISRepSession*>(session));
         EXPECT_EQ(S_OK, root->Collection(kKids)->Remove(root->Collection(kKids)->GetPos(a)));
         EXPECT_EQ(S_OK, a->Delete());
       }},
      {"a paste",
       [&](std::vector<TNode*>& made) {
         made.push_back(NewNode(session));
         made.back()->SetAttribute(kColor, SRepVariant::Long(6));
         EXPECT_EQ(S_OK, root->Collection(kKids)->Insert(made.back(), 0));
       }},
      {"a paste and a deletion",
       [&](std::vector<TNode*>& made) {
         made.push_back(NewNode(session));
         EXPECT_EQ(S_OK, root->Collection(kKids)->Insert(made.back(), -1));
         EXPECT_EQ(S_OK, b->Delete());
       }},
  };
  for (const Case& c : cases)
    for (const bool apply : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (apply ? ", applied" : ", abandoned"));
      const std::string before = Snapshot({root, a, b});
      const int steps = session->GetUndoCount();
      std::vector<TNode*> made;
      std::string after;
      {
        SRepLockoutContext lock(session);
        c.change(made);
        if (apply) {
          ASSERT_EQ(S_OK, lock.Apply());
          after = Snapshot({root, a, b});
        }
      }
      if (!apply) {
        EXPECT_EQ(before, Snapshot({root, a, b}));
        EXPECT_FALSE(a->IsDeleted());
        EXPECT_FALSE(b->IsDeleted());
        for (TNode* n : made) EXPECT_TRUE(n->IsDeleted());
        EXPECT_EQ(steps, session->GetUndoCount()) << "no step";
      } else {
        EXPECT_EQ(after, Snapshot({root, a, b}));
        ASSERT_EQ(steps + 1, session->GetUndoCount());
        ASSERT_EQ(S_OK, session->Undo());
        EXPECT_EQ(before, Snapshot({root, a, b}));
        EXPECT_FALSE(a->IsDeleted());
        EXPECT_FALSE(b->IsDeleted());
        for (TNode* n : made) EXPECT_TRUE(n->IsDeleted());
      }
      for (TNode* n : made) n->Release();
    }
}

// A pending record whose change fails until it is let through.
class TFailingPending final : public SRepActionBase {
 public:
  explicit TFailingPending(TNode* node) : m_node(node) { m_node->AddRef(); }
  ~TFailingPending() override { m_node->Release(); }
  HRESULT Execute() override { return S_OK; }
  void CollectObjects(SRepObjectBag& objects) override { objects.Add(m_node); }
  bool MakeChange(HRESULT& hr) override {
    ++tries;
    hr = fail ? E_FAIL : m_node->SetAttribute(kWidth, SRepVariant::Long(77));
    return true;
  }
  bool fail = true;
  int tries = 0;

 private:
  TNode* m_node;
};

// A pending change that fails when the lockout makes it is never dropped:
// it stays pending through the steps opened in the lockout, Apply answers
// its failure as often as it is tried (the lockout is then not applied),
// and once it goes through, the lockout applies with it. Abandoned, the
// lockout takes back what it made around it.
TEST_F(RepTest, AFailingPendingChangeStaysPendingAndApplyAnswersIt) {
  a->m_color = 1;
  for (const bool letThrough : {false, true}) {
    SCOPED_TRACE(letThrough ? "let through at last" : "abandoned");
    const int steps = session->GetUndoCount();
    auto* failing = new TFailingPending(b);
    {
      SRepLockoutContext lock(session);
      auto* ctx = static_cast<SRepContext*>(lock.GetContext());
      ASSERT_EQ(S_OK, ctx->AddAction(SRepActionPtr(failing)));
      a->SetAttribute(kColor, SRepVariant::Long(5));
      {
        // A step opened in the lockout makes what is pending first.
        SRepCreateContext step(static_cast<ISRepSession*>(session));
        a->SetAttribute(kName, SRepVariant::Text(SString(u"made")));
      }
      EXPECT_EQ(5, a->m_color) << "the change that did not fail is made";
      EXPECT_EQ(1, failing->tries);
      EXPECT_TRUE(ctx->HasPending()) << "the failing change is kept";
      EXPECT_EQ(E_FAIL, SRepMakeLockoutPending(session));
      EXPECT_EQ(E_FAIL, lock.Apply());
      EXPECT_EQ(E_FAIL, lock.Apply()) << "a second Apply does not succeed without it";
      EXPECT_EQ(4, failing->tries);
      if (letThrough) {
        failing->fail = false;
        ASSERT_EQ(S_OK, lock.Apply());
        EXPECT_EQ(77, b->m_width);
      }
    }
    if (letThrough) {
      EXPECT_EQ(steps + 1, session->GetUndoCount());
      ASSERT_EQ(S_OK, session->Undo());
    } else {
      EXPECT_EQ(steps, session->GetUndoCount());
    }
    EXPECT_EQ(1, a->m_color);
    EXPECT_EQ(10, b->m_width);
    EXPECT_EQ(SString(), a->m_name);
  }
}

// The lockout's list of records through rounds of making what is pending,
// with records of changes made (objects created in the lockout, the steps
// that made the earlier rounds) between the pending ones and a change that
// fails and stays pending: each round takes the pending records out in
// order and leaves the records of changes made in theirs, followed by the
// round's own step and then what failed; pending records added afterwards
// are found at their positions, and an object whose records were all made
// is no longer locked.
TEST_F(RepTest, TheLockoutsRecordsKeepTheirOrderThroughRoundsOfMaking) {
  TNode* c = nullptr;
  TNode* d = nullptr;
  auto* failing = new TFailingPending(b);
  const SRepFacet color = SRepFacet::Attribute(kColor), width = SRepFacet::Attribute(kWidth);
  const std::string before = Snapshot({root, a, b});
  {
    SRepLockoutContext lock(session);
    auto* ctx = static_cast<SRepContext*>(lock.GetContext());
    // Each record as made or pending, its type and its object.
    auto records = [&] {
      std::vector<std::string> out;
      SRepObjectBag objs;
      for (int i = 0; i < ctx->GetActionCount(); ++i) {
        SRepActionBase* action = ctx->GetAction(i);
        objs.RemoveAll();
        action->CollectObjects(objs);
        ISRepObject* o = objs.GetCount() == 1 ? objs.GetAt(0) : SRepLifeActionObject(action);
        const char* name = !o ? "?" : o == a ? "a" : o == b ? "b" : o == c ? "c" : o == d ? "d" : "?";
        out.push_back(std::string(ctx->IsDone(i) ? "made " : "pending ") + std::to_string(action->m_type) + " " + name);
      }
      return out;
    };
    using Names = std::vector<std::string>;
    const std::string attrA = " 1 a", attrB = " 1 b", failingB = " 0 b";
    a->SetAttribute(kColor, SRepVariant::Long(5));
    c = NewNode(session);
    ASSERT_EQ(S_OK, ctx->AddAction(SRepActionPtr(failing)));
    b->SetAttribute(kColor, SRepVariant::Long(6));
    ASSERT_EQ((Names{"pending" + attrA, "made 102 c", "pending" + failingB, "pending" + attrB}), records());
    EXPECT_EQ((std::vector<int>{3}), ctx->GetPendingPositions(b, color));

    EXPECT_EQ(E_FAIL, SRepMakeLockoutPending(session));
    EXPECT_EQ((Names{"made 102 c", "made" + attrA, "made" + attrB, "pending" + failingB}), records());
    EXPECT_FALSE(ctx->IsObjectLocked(a)) << "nothing of a is pending";
    EXPECT_TRUE(ctx->GetPendingPositions(b, color).empty());

    a->SetAttribute(kWidth, SRepVariant::Long(20));
    d = NewNode(session);
    b->SetAttribute(kColor, SRepVariant::Long(7));
    ASSERT_EQ((Names{"made 102 c", "made" + attrA, "made" + attrB, "pending" + failingB, "pending" + attrA,
                     "made 102 d", "pending" + attrB}),
              records());
    EXPECT_EQ((std::vector<int>{4}), ctx->GetPendingPositions(a, width));
    EXPECT_EQ((std::vector<int>{6}), ctx->GetPendingPositions(b, color));
    EXPECT_EQ(7, Get(b, kColor));

    EXPECT_EQ(E_FAIL, SRepMakeLockoutPending(session));
    const Names second = {"made 102 c", "made" + attrA, "made" + attrB, "made 102 d", "made" + attrA, "made" + attrB};
    Names expected = second;
    expected.push_back("pending" + failingB);
    EXPECT_EQ(expected, records());
    a->SetAttribute(kColor, SRepVariant::Long(8));
    EXPECT_EQ((std::vector<int>{7}), ctx->GetPendingPositions(a, color));
    EXPECT_TRUE(ctx->GetPendingPositions(a, width).empty());
    EXPECT_EQ(8, Get(a, kColor));
    EXPECT_EQ(5, a->m_color);

    EXPECT_EQ(2, failing->tries);
    failing->fail = false;  // (made, the record goes: its setter recorded the change)
    ASSERT_EQ(S_OK, lock.Apply());
    expected = second;
    expected.insert(expected.end(), {"made" + attrB, "made" + attrA});
    EXPECT_EQ(expected, records());
  }
  EXPECT_EQ(8, a->m_color);
  EXPECT_EQ(20, a->m_width);
  EXPECT_EQ(7, b->m_color);
  EXPECT_EQ(77, b->m_width);
  ASSERT_EQ(S_OK, session->Undo());
  EXPECT_EQ(before, Snapshot({root, a, b}));
  EXPECT_TRUE(c->IsDeleted());
  EXPECT_TRUE(d->IsDeleted());
  c->Release();
  d->Release();
}

// A pending record with no setter to go through: made as a redo runs it,
// where the session lets writes through, by swapping the node's width.
class TWidthSwap final : public SRepActionBase {
 public:
  TWidthSwap(TNode* node, LONG width) : m_node(node), m_width(width) { m_node->AddRef(); }
  ~TWidthSwap() override { m_node->Release(); }
  HRESULT Execute() override {
    std::swap(m_node->m_width, m_width);
    return S_OK;
  }
  void CollectObjects(SRepObjectBag& objects) override { objects.Add(m_node); }

 private:
  TNode* m_node;
  LONG m_width;
};

// A read-only session makes nothing of what a lockout holds pending: the
// changes stay pending (as Apply leaves them) until the session may change,
// a record that would be run as a redo (no setter refusing it) included.
TEST_F(RepTest, AReadOnlySessionMakesNothingPending) {
  a->m_color = 1;
  b->m_width = 10;
  SRepLockoutContext lock(session);
  a->SetAttribute(kColor, SRepVariant::Long(5));
  auto* ctx = static_cast<SRepContext*>(lock.GetContext());
  ASSERT_EQ(S_OK, ctx->AddAction(std::make_unique<TWidthSwap>(b, 44)));
  session->SetReadOnly(TRUE);
  EXPECT_EQ(SREP_E_READONLY, SRepMakeLockoutPending(session));
  EXPECT_EQ(SREP_E_READONLY, lock.Apply());
  EXPECT_EQ(1, a->m_color);
  EXPECT_EQ(10, b->m_width) << "the record without a setter is not run";
  EXPECT_EQ(5, Get(a, kColor)) << "still pending";
  EXPECT_TRUE(ctx->HasPending());
  session->SetReadOnly(FALSE);
  ASSERT_EQ(S_OK, lock.Apply());
  EXPECT_EQ(5, a->m_color);
  EXPECT_EQ(44, b->m_width);
}

// A setter that works its new value out from the stored one, as a
// symbol's pen setters do: named as a setter's call, each such change in a
// lockout works on what the lockout's earlier changes give, as the same
// setters given directly do. (Unnamed, the second would overwrite the first.)
LONG Widen(SRepSession* session, TNode* n, LONG by) {
  SRepSetterCall call(session, [&] { return [session, n, by] { return Widen(session, n, by) ? S_OK : E_FAIL; }; });
  return n->SetAttribute(kWidth, SRepVariant::Long(n->GetWidth() + by)) == S_OK ? 1 : 0;
}

TEST_F(RepTest, ASettersCallInALockoutWorksOnWhatTheEarlierChangesGive) {
  {
    SRepCreateContext first(static_cast<ISRepSession*>(session));
    Widen(session, a, 5);
  }
  {
    SRepCreateContext second(static_cast<ISRepSession*>(session));
    Widen(session, a, 7);
  }
  const LONG direct = a->m_width;
  ASSERT_EQ(22, direct);
  ASSERT_EQ(S_OK, session->Undo());
  ASSERT_EQ(S_OK, session->Undo());
  ASSERT_EQ(10, a->m_width);
  const int steps = session->GetUndoCount();
  {
    SRepLockoutContext lock(session);
    Widen(session, a, 5);
    Widen(session, a, 7);
    EXPECT_EQ(10, a->m_width) << "pending";
  }
  EXPECT_EQ(10, a->m_width) << "abandoned";
  {
    SRepLockoutContext lock(session);
    Widen(session, a, 5);
    Widen(session, a, 7);
    ASSERT_EQ(S_OK, lock.Apply());
  }
  EXPECT_EQ(direct, a->m_width);
  ASSERT_EQ(steps + 1, session->GetUndoCount());
  ASSERT_EQ(S_OK, session->Undo());
  EXPECT_EQ(10, a->m_width);
  ASSERT_EQ(S_OK, session->Redo());
  EXPECT_EQ(direct, a->m_width);
}

// ---- two sessions kept in step ----------------------------------------------------------------

class RepSyncTest : public RepTest {
 protected:
  void SetUp() override {
    RepTest::SetUp();
    other = new SRepSession();
    other->AddRef();
    far = NewNode(other);
  }
  void TearDown() override {
    far->Release();
    other->Release();
    RepTest::TearDown();
  }
  // One change in each session, in contexts paired when `paired`.
  void Step(LONG here, LONG there, bool paired = true) {
    SRepCreateContext mine(static_cast<ISRepSession*>(session), 1, 1, 0);
    SRepCreateContext theirs(static_cast<ISRepSession*>(other), 1, 1, 0);
    if (paired) g_sessionMng.AddContextSync(mine.GetContext(), theirs.GetContext());
    a->SetAttribute(kColor, SRepVariant::Long(here));
    far->SetAttribute(kColor, SRepVariant::Long(there));
  }
  SRepSession* other = nullptr;
  TNode* far = nullptr;
};

TEST_F(RepSyncTest, PairedStepsAreUndoneAndRedoneTogetherFromEitherSession) {
  Step(5, 6);
  ASSERT_EQ(session->GetUndoCount(), 1);
  ASSERT_EQ(other->GetUndoCount(), 1);
  ASSERT_EQ(session->Undo(), S_OK);
  EXPECT_EQ(Get(a, kColor), 0);
  EXPECT_EQ(Get(far, kColor), 0);
  EXPECT_EQ(other->GetRedoCount(), 1);
  ASSERT_EQ(other->Redo(), S_OK);
  EXPECT_EQ(Get(a, kColor), 5);
  EXPECT_EQ(Get(far, kColor), 6);
  EXPECT_EQ(session->GetUndoCount(), 1);
  ASSERT_EQ(other->Undo(), S_OK);
  EXPECT_EQ(Get(a, kColor), 0);
  EXPECT_EQ(Get(far, kColor), 0);
  EXPECT_EQ(session->GetUndoCount(), 0);
  EXPECT_EQ(other->GetUndoCount(), 0);
}

TEST_F(RepSyncTest, APairedStepGoesAloneOnceTheOtherSessionMovedOn) {
  Step(5, 6);
  // A later step of the other session stands between: only this session's step is undone.
  {
    SRepCreateContext later(static_cast<ISRepSession*>(other), 1, 1, 0);
    far->SetAttribute(kWidth, SRepVariant::Long(9));
  }
  ASSERT_EQ(session->Undo(), S_OK);
  EXPECT_EQ(Get(a, kColor), 0);
  EXPECT_EQ(Get(far, kColor), 6);
  EXPECT_EQ(Get(far, kWidth), 9);
  EXPECT_EQ(other->GetUndoCount(), 2);
  // Unpaired contexts keep their steps apart.
  Step(7, 8, false);
  ASSERT_EQ(session->Undo(), S_OK);
  EXPECT_EQ(Get(far, kColor), 8);
}

TEST_F(RepSyncTest, AContextThatPairsOnlyMakesNoStepAndBadPairsAreIgnored) {
  {
    SRepCreateContext mine(static_cast<ISRepSession*>(session), 1, 1, 0);
    SRepCreateContext theirs(static_cast<ISRepSession*>(other), 1, 1, 0);
    g_sessionMng.AddContextSync(mine.GetContext(), theirs.GetContext());
    a->SetAttribute(kColor, SRepVariant::Long(3));
  }
  EXPECT_EQ(session->GetUndoCount(), 1);
  EXPECT_EQ(other->GetUndoCount(), 0);
  ASSERT_EQ(session->Undo(), S_OK);
  EXPECT_EQ(Get(a, kColor), 0);
  {
    SRepCreateContext mine(static_cast<ISRepSession*>(session), 1, 1, 0);
    SRepCreateContext same(static_cast<ISRepSession*>(session), 1, 1, 0);
    g_sessionMng.AddContextSync(mine.GetContext(), same.GetContext());
    g_sessionMng.AddContextSync(mine.GetContext(), nullptr);
    g_sessionMng.AddContextSync(nullptr, nullptr);
  }
  EXPECT_EQ(session->GetUndoCount(), 0);
  // A paired step discarded half way takes back its own changes only.
  {
    SRepCreateContext mine(static_cast<ISRepSession*>(session), 1, 1, 0);
    SRepCreateContext theirs(static_cast<ISRepSession*>(other), 1, 1, 0);
    g_sessionMng.AddContextSync(mine.GetContext(), theirs.GetContext());
    a->SetAttribute(kColor, SRepVariant::Long(4));
    far->SetAttribute(kColor, SRepVariant::Long(4));
    theirs.Discard();
    mine.Discard();
  }
  EXPECT_EQ(Get(a, kColor), 0);
  EXPECT_EQ(Get(far, kColor), 0);
  EXPECT_EQ(session->GetUndoCount(), 0);
  EXPECT_EQ(other->GetUndoCount(), 0);
}
