// A seeded random editing session over a diagram with swimlanes: boxes
// made, linked, grouped, moved by lasso, put in lanes, moved, resized,
// formatted and deleted, undo and redo, nested creation contexts, lockout
// contexts applied and abandoned. After every step the session keeps its
// invariants (link ends alive and attached both ways, each symbol held once
// by the owner it names, no deleted object held, the spatial index equal to
// the walk); an abandoned lockout changes nothing; at checkpoints undoing
// every step gives the first state and redoing every step the last one;
// with exact redo checked, each undo and redo also gives the state the
// session had at that point of its history.
// A failure names the seed and the shortest list of steps found that still
// fails.
#include <cstdlib>
#include <random>
#include <sstream>

#include "support/canonical_dump.h"
#include "support/link_fixture.h"
#include "support/sanitizer.h"
#include "support/session_state.h"
#include "support/step_reduce.h"
#include "support/swim_fixture.h"
#include "sym/composite/symgroup.h"
#include "sym/edit/symselection.h"
#include "sym/symbol/symcoll.h"
#include "sym/symbol/symstd.h"

namespace {

enum Kind {
  kCreate,
  kLink,
  kGroup,
  kLasso,
  kLane,
  kMove,
  kResize,
  kFormat,
  kDelete,
  kUndo,
  kRedo,
  kNested,
  kLockoutAbandoned,
  kLockoutApplied,
  kCheckpoint,
  kKinds
};
const char* const kNames[] = {"create", "link",   "group",  "lasso",   "lane",    "move",    "resize",    "format",
                              "delete", "undo",   "redo",   "nested",  "lockout-abandoned", "lockout-applied",
                              "checkpoint"};

// One step: its kind and the numbers that pick its targets and values
// (taken modulo what the state offers, so that any subset of a list replays).
struct Step {
  int kind;
  unsigned a, b, c, d;
};

std::string Text(const std::vector<Step>& steps) {
  std::ostringstream out;
  for (const Step& s : steps)
    out << "  {" << kNames[s.kind] << ", " << s.a << ", " << s.b << ", " << s.c << ", " << s.d << "}\n";
  return out.str();
}

// One session over one diagram, driven step by step; the first fault found
// is kept in words.
class EditSession {
 public:
  // `routed`: the diagram routes its links automatically, so the end of
  // every step re-routes the links it changed through the layout engine.
  explicit EditSession(bool routed = false) : m_routed(routed) {
    m_session = new SRepSession();
    m_session->AddRef();
    m_d = Keep(new TPrefDiagram(Session()));
    m_d->SetSession(m_session);
    m_d->m_swimlanes = 1;
    m_d->SetName(SString(u"Model"));
    m_d->GetDispPrefPtr()->m_bSwimlaneVert = 0;
    m_d->GetDispPrefPtr()->m_bAutoRouting = routed ? 1 : 0;
    m_first = State();
  }
  ~EditSession() {
    {
      SCurrentContextChange outside(Session(), nullptr);
      for (SRepObject* o : m_seen)
        if (auto* l = dynamic_cast<SSymLinkBase*>(o)) {
          l->DetachEnd(0);
          l->DetachEnd(1);
        }
      for (SRepObject* o : m_seen) {
        ISSymbol* line = nullptr;
        if (SSymSwim* l = dynamic_cast<SSymSwim*>(o)) line = l->GetColnSym();
        if (SSymSwimLane* p = dynamic_cast<SSymSwimLane*>(o)) line = p->GetLineSym();
        if (SSymSwimColn* c = SSymSwimColn::FromInterface(line)) c->ReleaseAll();
        if (auto* s = dynamic_cast<SSymBase*>(o)) s->m_links.Destroy();
      }
    }
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) (*it)->Release();
    m_session->Release();
  }
  EditSession(const EditSession&) = delete;
  EditSession& operator=(const EditSession&) = delete;

  // Runs the steps; the first fault in words (empty when none). With
  // `redoExact` off, the checkpoints compare only the undo to the start.
  std::string Run(const std::vector<Step>& steps, bool redoExact = true) {
    m_redoExact = redoExact;
    for (std::size_t i = 0; i < steps.size() && m_fault.empty(); ++i) {
      Do(steps[i]);
      if (m_fault.empty()) Expect(SessionState::Check(m_d, m_seen), "invariants");
      if (m_fault.empty() && m_routed && (steps[i].kind == kUndo || steps[i].kind == kRedo))
        Expect(LinkExtents(), "link rectangle");
      if (m_fault.empty() && m_redoExact) Track(steps[i].kind);
      if (!m_fault.empty()) {
        m_failedAt = i;
        m_fault = "step " + std::to_string(i) + " (" + kNames[steps[i].kind] + "): " + m_fault;
      }
    }
    if (m_fault.empty()) {
      Checkpoint();
      m_failedAt = steps.size();
    }
    return m_fault;
  }
  // How many steps ran up to the fault (all of them when the final check failed).
  std::size_t StepsRun() const { return m_failedAt + 1; }

 private:
  ISRepSession* Session() { return m_session; }
  template <class T>
  T* Keep(T* t) {
    t->AddRef();
    m_made.push_back(t);
    return t;
  }
  // Each snapshot shares with the one before what the step left as it was.
  SessionState State() {
    SessionState s = SessionState::Take(m_d, m_seen, &m_last);
    m_last = s;
    return s;
  }
  void Expect(const std::string& fault, const char* what) {
    if (!fault.empty() && m_fault.empty()) m_fault = std::string(what) + ": " + fault;
  }
  void ExpectOk(HRESULT hr, const char* what) {
    if (FAILED(hr) && m_fault.empty()) m_fault = std::string(what) + " failed with " + std::to_string(hr);
  }

  // The live symbols of the diagram at any depth (owners before members).
  std::vector<SSymBase*> Symbols(bool topOnly) { return LiveSymbols(m_d, topOnly); }
  template <class T>
  std::vector<T*> Of(const std::vector<SSymBase*>& all) {
    std::vector<T*> out;
    for (SSymBase* s : all)
      if (auto* t = dynamic_cast<T*>(s)) out.push_back(t);
    return out;
  }
  // Plain boxes (no links, groups or lanes).
  std::vector<SSymBase*> Boxes(bool topOnly) {
    std::vector<SSymBase*> out;
    for (SSymBase* s : Symbols(topOnly))
      if (dynamic_cast<SSymStd*>(s) && !dynamic_cast<SSymSwimLane*>(s)) out.push_back(s);
    return out;
  }
  template <class T>
  static T* Pick(const std::vector<T*>& v, unsigned r) {
    return v.empty() ? nullptr : v[r % v.size()];
  }
  static LONG Coord(unsigned r, LONG span) { return static_cast<LONG>(r % static_cast<unsigned>(span)); }
  static SSymSize Offset(unsigned r) { return SSymSize(Coord(r, 8001) - 4000, Coord(r / 8001, 8001) - 4000); }

  void Do(const Step& s) {
    switch (s.kind) {
      case kCreate: {
        SRepCreateContext step(Session());
        void* p = nullptr;
        ExpectOk(m_session->CreateObject(CLSID_SSymRectangle, IID_ISRepObject, &p), "create");
        auto* box = dynamic_cast<SSymStd*>(SRepObject::FromInterface(static_cast<ISRepObject*>(p)));
        if (!box) return;
        m_made.push_back(box);
        const LONG x = Coord(s.a, 60000), y = Coord(s.b, 40000);
        box->InitialSymRect(SSymRect(x, y + 1000 + Coord(s.c, 4000), x + 1000 + Coord(s.d, 5000), y));
        ExpectOk(m_d->Add(box->Sym()), "add");
        return;
      }
      case kLink: {
        std::vector<SSymBase*> boxes = Boxes(false);
        if (boxes.size() < 2) return;
        SSymBase* a = Pick(boxes, s.a);
        SSymBase* b = Pick(boxes, s.b);
        if (a == b) return;
        SRepCreateContext step(Session());
        ISRepObject* obj = nullptr;
        ExpectOk(SSymCreateStd<TLinkOf<SSymLinkBase>>(&obj, Session(), nullptr), "link");
        auto* l = dynamic_cast<SSymLinkBase*>(SRepObject::FromInterface(obj));
        if (!l) return;
        m_made.push_back(l);
        const SSymListPt pts({a->m_rect.GetCenter(), b->m_rect.GetCenter()});
        l->ListPt = pts;
        ExpectOk(l->AttachSym(0, a->Linkable(), pts[0]), "attach");
        ExpectOk(l->AttachSym(1, b->Linkable(), pts[1]), "attach");
        ExpectOk(m_d->Add(l->Sym()), "add link");
        return;
      }
      case kGroup: {
        std::vector<SSymBase*> boxes = Boxes(true);
        if (boxes.size() < 2) return;
        SSymBase* a = Pick(boxes, s.a);
        SSymBase* b = Pick(boxes, s.b);
        if (a == b) return;
        SRepCreateContext step(Session());
        m_d->Remove(a->Sym());
        m_d->Remove(b->Sym());
        SSymCollection members;
        members.Add(a->Sym());
        members.Add(b->Sym());
        SSymGroup* group = nullptr;
        ExpectOk(SSymGroup::CreateFromCollection(members, Session(), &group), "group");
        if (!group) return;
        m_made.push_back(group);
        ExpectOk(m_d->Add(group->Sym()), "add group");
        return;
      }
      case kLasso: {
        const LONG x = Coord(s.a, 60000), y = Coord(s.b, 40000);
        const SSymRect frame(x, y + 4000 + Coord(s.c, 30000), x + 4000 + Coord(s.c / 7, 40000), y);
        SSymSelection selection;
        for (SSymBase* sym : Symbols(true)) {
          SSymRect r = sym->GetClipRect(0, 0);
          r.Normalize();
          if (r.x1 >= frame.x1 && r.x2 <= frame.x2 && r.y2 >= frame.y2 && r.y1 <= frame.y1) selection.Add(sym->Sym(), 0);
        }
        if (selection.GetCount() == 0) return;
        ExpectOk(selection.MoveBy(Offset(s.d), 1, 0), "lasso move");
        return;
      }
      case kLane: {
        std::vector<SSymSwimLane*> pools = Of<SSymSwimLane>(Symbols(true));
        SRepCreateContext step(Session());
        if (pools.empty() || s.a % 4 == 0) {
          if (pools.size() >= 2) return;
          auto* pool = Keep(new SSymSwimLane(Session()));
          pool->SetSession(m_session);
          const LONG y = -30000 - Coord(s.b, 20000);
          pool->InitialSymRect(SSymRect(0, y + 12000, 30000, y));
          ExpectOk(m_d->Add(pool->Sym()), "add pool");
          return;
        }
        SSymSwimLane* pool = Pick(pools, s.b);
        const SSymRect pr = pool->m_rect;
        auto* lane = Keep(new TSwimLane(Session(), SSymRect(pr.x1, pr.y1, pr.x1 + 8000, pr.y2)));
        lane->SetSession(m_session);
        ExpectOk(static_cast<ISSymOwner*>(pool)->Add(lane->Sym()), "add lane");
        return;
      }
      case kMove: {
        SSymBase* sym = Pick(Symbols(true), s.a);
        if (!sym) return;
        SRepCreateContext step(Session());
        sym->Sym()->MoveBy(Offset(s.b), static_cast<int>(s.c % 2));
        return;
      }
      case kResize: {
        SSymBase* sym = Pick(Symbols(true), s.a);
        if (!sym || dynamic_cast<SSymLinkBase*>(sym)) return;
        SRepCreateContext step(Session());
        sym->SetSize(SRep_Point{1000 + Coord(s.b, 20000), 1000 + Coord(s.c, 15000)});
        return;
      }
      case kFormat: Format(s); return;
      case kDelete: {
        SSymBase* sym = Pick(Symbols(false), s.a);
        if (!sym) return;
        SRepCreateContext step(Session());
        ExpectOk(sym->Delete(), "delete");
        return;
      }
      case kUndo:
        if (m_session->CanUndo()) ExpectOk(m_session->Undo(), "undo");
        return;
      case kRedo:
        if (m_session->CanRedo()) ExpectOk(m_session->Redo(), "redo");
        return;
      case kNested: {
        const int steps = m_session->GetUndoCount();
        {
          SRepCreateContext outer(Session());
          if (SSymBase* sym = Pick(Symbols(true), s.a)) {
            SRepCreateContext inner(Session());
            sym->Sym()->MoveBy(Offset(s.b), 1);
          }
          Format(s);
        }
        if (m_session->GetUndoCount() > steps + 1) Expect("nested contexts made several steps", "nested");
        return;
      }
      case kLockoutAbandoned:
      case kLockoutApplied: {
        const SessionState before = State();
        const int steps = m_session->GetUndoCount();
        {
          SRepLockoutContext lockout(Session());
          if (SSymBase* sym = Pick(Symbols(true), s.a)) {
            switch (s.b % 3) {
              case 0: sym->Sym()->MoveBy(Offset(s.c), static_cast<int>(s.d % 2)); break;
              case 1:
                if (!dynamic_cast<SSymLinkBase*>(sym)) sym->SetSize(SRep_Point{1000 + Coord(s.c, 20000), 1000 + Coord(s.d, 15000)});
                break;
              default: Format(s); break;
            }
          }
          if (s.kind == kLockoutApplied) ExpectOk(lockout.Apply(), "apply");
        }
        if (s.kind == kLockoutAbandoned) {
          Expect(SessionState::Diff(before, State()), "abandoned lockout changed");
          if (m_session->GetUndoCount() != steps) Expect("an abandoned lockout made a step", "abandoned lockout");
        }
        return;
      }
      case kCheckpoint: Checkpoint(); return;
      default: return;
    }
  }

  void Format(const Step& s) {
    std::vector<SSymBase*> all = Symbols(false);
    if (all.empty()) return;
    SSymCollection selection;
    for (unsigned i = 0; i < 1 + s.c % 3; ++i) {
      SSymBase* sym = Pick(all, s.a + i * 7919u);
      if (!selection.Contains(sym->Sym())) selection.Add(sym->Sym());
    }
    const int redraw = static_cast<int>(s.d % 2);
    if (s.b % 2 == 0) {
      SSymPen pen;
      pen.m_style = 1;
      pen.m_width = static_cast<LONG>(1 + s.d % 600);
      pen.m_color = s.a & 0xFFFFFF;
      selection.SetPen(pen, redraw);
    } else {
      selection.SetShadowStyle(static_cast<SHORT>(s.d % 4), redraw);
    }
  }

  // Each live link's rectangle is the extent of its own points as they are
  // now (worked out again, it stays as it is): after an undo or a redo of a
  // routed step it covers where the link is, not also where it was.
  std::string LinkExtents() {
    std::ostringstream out;
    SCurrentContextChange outside(Session(), nullptr);
    for (SSymBase* s : Symbols(false))
      if (auto* link = dynamic_cast<SSymLinkBase*>(s)) {
        const SSymRect was = link->m_rect;
        link->RecomputeClipRect(0, 0);
        if (!(link->m_rect == was)) {
          out << SessionState::Name(link) << " covers (" << was.x1 << "," << was.y1 << "," << was.x2 << "," << was.y2
              << "), its points (" << link->m_rect.x1 << "," << link->m_rect.y1 << "," << link->m_rect.x2 << ","
              << link->m_rect.y2 << ")\n";
          link->PutRect(was);
        }
      }
    return out.str();
  }

  // Undoing every step gives the first state; redoing every one the last.
  void Checkpoint() {
    const SessionState last = State();
    const int steps = m_session->GetUndoCount(), redo = m_session->GetRedoCount();
    for (int i = 0; i < steps && m_fault.empty(); ++i) ExpectOk(m_session->Undo(), "undo to the start");
    if (!m_fault.empty()) return;
    if (m_session->CanUndo()) Expect("steps left after undoing the count", "undo to the start");
    Expect(SessionState::Diff(m_first, State()), "undo to the start");
    Expect(SessionState::Check(m_d, m_seen), "invariants at the start");
    for (int i = 0; i < steps && m_fault.empty(); ++i) ExpectOk(m_session->Redo(), "redo to the end");
    if (!m_fault.empty()) return;
    if (m_session->GetRedoCount() != redo) Expect("the redo stack changed", "redo to the end");
    if (m_redoExact) Expect(SessionState::Diff(last, State()), "redo to the end");
  }

  // Keeps the state after each step of the undo history; an undo or a redo
  // must give the state kept for the undo count it leaves.
  void Track(int kind) {
    const std::size_t n = static_cast<std::size_t>(m_session->GetUndoCount());
    const std::size_t all = n + static_cast<std::size_t>(m_session->GetRedoCount());
    if (m_at.empty()) m_at.push_back(m_first);
    if (kind == kUndo || kind == kRedo) {
      if (n < m_at.size()) Expect(SessionState::Diff(m_at[n], State()), kind == kUndo ? "undo" : "redo");
      return;
    }
    if (kind == kCheckpoint) return;
    m_at.resize(std::min(m_at.size(), all + 1));
    if (n >= m_at.size()) m_at.resize(n + 1);
    m_at[n] = State();
  }

  std::vector<SessionState> m_at;
  SessionState m_last;
  SRepSession* m_session = nullptr;
  TPrefDiagram* m_d = nullptr;
  std::vector<SRepObject*> m_made;  // counted
  std::set<SRepObject*> m_seen;
  SessionState m_first;
  std::string m_fault;
  std::size_t m_failedAt = 0;
  bool m_redoExact = true;
  bool m_routed;
};

std::vector<Step> Steps(unsigned seed, int count) {
  std::mt19937 rng(seed);
  // Weights: more creation early on, every kind reached.
  const int weights[kKinds] = {10, 6, 3, 3, 2, 8, 5, 6, 5, 6, 4, 2, 3, 2, 0};
  std::discrete_distribution<int> kind(std::begin(weights), std::end(weights));
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    Step s{kind(rng), static_cast<unsigned>(rng()), static_cast<unsigned>(rng()), static_cast<unsigned>(rng()),
           static_cast<unsigned>(rng())};
    steps.push_back(s);
    if (i % 100 == 99) steps.push_back(Step{kCheckpoint, 0, 0, 0, 0});
  }
  return steps;
}

// The plain build checks each seed to depth. Under the address sanitizer a
// step costs about ten times as much, and the seeds run one after another
// in one program, so that build walks only the first steps of each seed,
// for memory faults on the same paths.
int StepsPerSeed() { return kvtest::PlainOrSanitized(2000, 300); }

class EditSessionTest : public DiagramFixture, public ::testing::WithParamInterface<unsigned> {
 protected:
  // Runs the seed's steps; on a fault, fails naming the seed and the
  // shortest list of steps found that fails the same way.
  void RunSeed(bool redoExact, int depth = StepsPerSeed()) {
    const unsigned seed = GetParam();
    std::vector<Step> steps = Steps(seed, depth);
    std::string fault;
    {
      EditSession session;
      fault = session.Run(steps, redoExact);
      // The steps after the fault play no part in it.
      steps.resize(std::min(steps.size(), session.StepsRun()));
    }
    if (fault.empty()) return;
    // The same kind of fault (what was checked, and the class of the first
    // object named), not any fault.
    auto kind = [](const std::string& f) {
      const std::size_t at = f.find("): ");
      if (at == std::string::npos) return f;
      std::string out = f.substr(at + 3, f.find(':', at + 3) - (at + 3));
      const std::size_t open = f.find('(', at + 3), close = f.find(')', open);
      if (open != std::string::npos && close != std::string::npos && f.find('\n', at) > open)
        out += f.substr(open, close - open + 1);
      return out;
    };
    const std::vector<Step> shortest = ReduceSteps(
        steps,
        [&](const std::vector<Step>& some) {
          EditSession session;
          return kind(session.Run(some, redoExact)) == kind(fault);
        },
        80);
    std::string shortestFault;
    {
      EditSession session;
      shortestFault = session.Run(shortest, redoExact);
    }
    ADD_FAILURE() << "seed " << seed << ": " << fault << "\nshortest failing steps (" << shortest.size()
                  << "):\n" << Text(shortest) << "which fail with: " << shortestFault;
  }
};

TEST_P(EditSessionTest, KeepsItsInvariantsAndUndoesToTheStartExactly) { RunSeed(false); }

INSTANTIATE_TEST_SUITE_P(Seeds, EditSessionTest, ::testing::Values(1u, 2u, 3u, 5u, 8u, 20261210u));

// A shadow style given to a group and to one of its members at once is
// taken back member by member: each gets its own style again, whichever of
// the two the record holds first.
class EditSessionShadow : public DiagramFixture {};
TEST_F(EditSessionShadow, GroupAndMemberTakenBackEach) {
  for (bool memberFirst : {true, false}) {
    SCOPED_TRACE(memberFirst ? "member first" : "group first");
    auto* session = new SRepSession();
    session->AddRef();
    std::vector<SSymStd*> boxes;
    SSymGroup* group = nullptr;
    {
      SRepCreateContext step(static_cast<ISRepSession*>(session));
      for (SHORT style : {SHORT(1), SHORT(2)}) {
        void* p = nullptr;
        ASSERT_EQ(session->CreateObject(CLSID_SSymRectangle, IID_ISRepObject, &p), S_OK);
        auto* box = dynamic_cast<SSymStd*>(SRepObject::FromInterface(static_cast<ISRepObject*>(p)));
        ASSERT_NE(box, nullptr);
        box->InitialSymRect(SSymRect(0, 1000, 1000, 0));
        box->SetShadowStyle(style, 0);
        boxes.push_back(box);
      }
      SSymCollection members;
      for (SSymStd* b : boxes) members.Add(b->Sym());
      ASSERT_EQ(SSymGroup::CreateFromCollection(members, session, &group), S_OK);
    }
    {
      SSymCollection selection;
      if (memberFirst) selection.Add(boxes[0]->Sym());
      selection.Add(group->Sym());
      if (!memberFirst) selection.Add(boxes[0]->Sym());
      selection.SetShadowStyle(3, 0);
    }
    EXPECT_EQ(boxes[0]->GetShadowStyle(), 3);
    EXPECT_EQ(boxes[1]->GetShadowStyle(), 3);
    ASSERT_EQ(session->Undo(), S_OK);
    EXPECT_EQ(boxes[0]->GetShadowStyle(), 1);
    EXPECT_EQ(boxes[1]->GetShadowStyle(), 2);
    ASSERT_EQ(session->Redo(), S_OK);
    EXPECT_EQ(boxes[0]->GetShadowStyle(), 3);
    EXPECT_EQ(boxes[1]->GetShadowStyle(), 3);
    if (group) group->Release();
    for (SSymStd* b : boxes) b->Release();
    session->Release();
  }
}

// A resized group holds a link whose other end lies on a symbol outside the
// group, which moves with the group and before it, also on undo: the
// members' extent (the link's part of it) then shifts by one amount on the
// way there and by another on the way back. The group's own rectangle goes
// by the offset, so that the undo and the redo give it the very rectangles
// it had.
class EditSessionGroupMove : public DiagramFixture {};
TEST_F(EditSessionGroupMove, ResizedGroupHoldingALinkToOutsideMovedAndBack) {
  auto* session = new SRepSession();
  session->AddRef();
  std::vector<SSymStd*> boxes;
  SSymGroup* group = nullptr;
  SSymLinkBase* link = nullptr;
  const SSymRect places[] = {SSymRect(0, 3000, 2000, 0), SSymRect(6000, 5000, 9000, 2000),
                             SSymRect(12000, 7500, 14000, 5500)};
  {
    SRepCreateContext step(static_cast<ISRepSession*>(session));
    for (const SSymRect& r : places) {
      void* p = nullptr;
      ASSERT_EQ(session->CreateObject(CLSID_SSymRectangle, IID_ISRepObject, &p), S_OK);
      auto* box = dynamic_cast<SSymStd*>(SRepObject::FromInterface(static_cast<ISRepObject*>(p)));
      ASSERT_NE(box, nullptr);
      box->InitialSymRect(r);
      boxes.push_back(box);
    }
    SSymCollection members;
    members.Add(boxes[0]->Sym());
    members.Add(boxes[1]->Sym());
    ASSERT_EQ(SSymGroup::CreateFromCollection(members, session, &group), S_OK);
    ISRepObject* obj = nullptr;
    ASSERT_EQ(SSymCreateStd<TLinkOf<SSymLinkBase>>(&obj, session, nullptr), S_OK);
    link = dynamic_cast<SSymLinkBase*>(SRepObject::FromInterface(obj));
    ASSERT_NE(link, nullptr);
    const SSymListPt pts({boxes[0]->m_rect.GetCenter(), boxes[2]->m_rect.GetCenter()});
    link->ListPt = pts;
    ASSERT_EQ(link->AttachSym(0, boxes[0]->Linkable(), pts[0]), S_OK);
    ASSERT_EQ(link->AttachSym(1, boxes[2]->Linkable(), pts[1]), S_OK);
    ASSERT_EQ(static_cast<ISSymOwner*>(group)->Add(link->Sym()), S_OK);
  }
  {
    SRepCreateContext step(static_cast<ISRepSession*>(session));
    ASSERT_EQ(group->SetSize(SRep_Point{15000, 12000}), S_OK);
  }
  const SSymRect before = group->m_rect;
  {
    SSymSelection selection;
    selection.Add(boxes[2]->Sym(), 0);
    selection.Add(group->Sym(), 0);
    ASSERT_EQ(selection.MoveBy(SSymSize(3000, -4000), 1, 0), S_OK);
  }
  const SSymRect after = group->m_rect;
  EXPECT_EQ(after, SSymRect(before.x1 + 3000, before.y1 - 4000, before.x2 + 3000, before.y2 - 4000));
  ASSERT_EQ(session->Undo(), S_OK);
  EXPECT_EQ(group->m_rect, before);
  ASSERT_EQ(session->Redo(), S_OK);
  EXPECT_EQ(group->m_rect, after);
  {
    SCurrentContextChange outside(static_cast<ISRepSession*>(session), nullptr);
    link->DetachEnd(0);
    link->DetachEnd(1);
    for (SSymStd* b : boxes) b->m_links.Destroy();
  }
  link->Release();
  group->Release();
  for (SSymStd* b : boxes) b->Release();
  session->Release();
}

// With every undo and redo checked against the history, a seed's session
// gives back at every step the state it had there: a member that leaves or
// rejoins a resized group, and a move of such a group (an empty one too),
// keep the group's own rectangle through undo and redo; the links a move
// changes, the other end of a two-point link included, come back with their
// very points, and so does a link given back whose end lies on a link that
// has moved since; a format given to a group and to its member at once
// comes back member by member.
class EditSessionExact : public EditSessionTest {};
TEST_P(EditSessionExact, RedoesToTheEndExactly) { RunSeed(true); }

INSTANTIATE_TEST_SUITE_P(Seeds, EditSessionExact,
                         ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u, 11u, 13u, 20261210u));

// Seeds 8 and 12 walk 3,000 steps in the plain build (the sanitizer build
// keeps its depth): past step 2,000 they move a resized group that holds a
// link to a symbol outside it together with that symbol, and undo and redo
// the move. Every seed above is exact at that depth too; the plain build
// keeps 2,000 for them, as 3,000 steps cost twice the time.
int DeepStepsPerSeed() { return kvtest::PlainOrSanitized(3000, StepsPerSeed()); }
class EditSessionDeep : public EditSessionTest {};
TEST_P(EditSessionDeep, RedoesToTheEndExactly) { RunSeed(true, DeepStepsPerSeed()); }

INSTANTIATE_TEST_SUITE_P(Seeds, EditSessionDeep, ::testing::Values(8u, 12u));

// Short sessions the seeds once failed on: after each undo and redo, and
// at the end, every object is as it was.
struct Case {
  const char* name;
  std::vector<Step> steps;
};
const Case kCases[] = {
    // A link made outside the diagram takes the room for line bridges on
    // entering it, so that moving an end and back leaves its rectangle.
    {"LinkEntersTheDiagram",
     {{kCreate, 1955399628, 1715193442, 3612475985, 3220709393},
      {kCreate, 1795550542, 3693481416, 2004573800, 170163794},
      {kLink, 1516598860, 3333243069, 1798026075, 289277536},
      {kCreate, 2551098912, 381770110, 645157877, 2638674821},
      {kMove, 1548370149, 2072675833, 3967186250, 4108773104},
      {kUndo, 2543578131, 1997886019, 1241133415, 883107759}}},
    // Every arrowhead of a type places one shared figure: a link's
    // rectangle takes its arrowhead's extent from its own points, not from
    // where another link's arrowhead placed that figure last, so that a
    // redo in another order gives the same rectangle.
    {"ArrowheadPlacedOnItsOwnLine",
     {{kCreate, 2678556250, 2622769710, 3029125378, 751641823},
      {kCreate, 156457228, 460538140, 2053051076, 520928397},
      {kCreate, 1955399628, 1715193442, 3612475985, 3220709393},
      {kCreate, 1795550542, 3693481416, 2004573800, 170163794},
      {kLink, 1778419462, 1187337031, 2741948918, 2712031387},
      {kLink, 749546387, 615711545, 243655083, 1090829513},
      {kCreate, 821071422, 3424049723, 1556638555, 215753981},
      {kLockoutAbandoned, 3097350603, 2542727177, 1416183527, 341011118},
      {kCheckpoint, 0, 0, 0, 0}}},
    // The second of two parallel links ends beside the first; a redo gives
    // it that end, not the one asked.
    {"ParallelLinks",
     {{kCreate, 3243053281, 3390446502, 2998133055, 3867740659},
      {kCreate, 1385904345, 1134744551, 2881015920, 2007370239},
      {kLink, 4182448092, 1808502309, 2911132649, 2940712173},
      {kLink, 4221167374, 190773608, 780021278, 1207817352}}},
    // A resize scales the ends of the attached links, which rounds; the
    // undo gives them their very points back.
    {"ResizeWithALink",
     {{kCreate, 1182900252, 1382558018, 3938609152, 2755731928},
      {kCreate, 2551098912, 381770110, 645157877, 2638674821},
      {kLink, 738461979, 1330038910, 305781794, 3486738012},
      {kCreate, 911513792, 953655373, 453704984, 3642595545},
      {kResize, 2409675125, 56701320, 3111900613, 1036699626},
      {kUndo, 3232045269, 1432667363, 4127643531, 1745519940}}},
    // A shadow given to a group's member widens the member's clip
    // rectangle; the group fits it at once, as it does when an undo of a
    // delete gives the member back to it.
    {"ShadowWidensTheGroup",
     {{kCreate, 2969873290, 2072088944, 2793776848, 111781964},
      {kCreate, 806658531, 369370260, 4089243710, 2858835921},
      {kCreate, 3121108730, 1743322862, 599006749, 2312683946},
      {kGroup, 2072309001, 3064908179, 1232869352, 1024076101},
      {kFormat, 657513547, 535246341, 959164886, 132839887},
      {kDelete, 1679151897, 2642218595, 198840689, 776273802},
      {kUndo, 1597643265, 1569731829, 2564109396, 3336167534},
      {kRedo, 0, 0, 0, 0},
      {kUndo, 0, 0, 0, 0},
      {kUndo, 0, 0, 0, 0}}},
    // A lane added to a pool makes the pool arrange its lanes, which fits
    // a lane the pool's resize left as it was; the undo gives that lane its
    // rectangle back and the redo the arranged one.
    {"LaneArrangedOnAdding",
     {{kCreate, 4227178475, 3219229214, 2081820529, 2167296509},
      {kLane, 3072328353, 4010752523, 2196028844, 58650611},
      {kLane, 3659667693, 943037867, 730633188, 3291484451},
      {kResize, 2998623955, 3655702073, 1746630566, 3602006547},
      {kLane, 647054667, 1246406810, 249310157, 4196478599},
      {kUndo, 0, 0, 0, 0},
      {kRedo, 0, 0, 0, 0},
      {kUndo, 0, 0, 0, 0}}},
    // A resize leaves a pool's lane as it was; deleting the lane deletes
    // the emptied pool, and the undo, giving the lane back to the pool,
    // gives both the rectangles they had, not an arrangement of them.
    {"LaneDeletedAfterAResizedPool",
     {{kCreate, 806658531, 369370260, 4089243710, 2858835921},
      {kLane, 1870546528, 2349908696, 301216828, 2112331695},
      {kCreate, 355928298, 3693901496, 4121910997, 938011846},
      {kDelete, 3745982490, 109641379, 395702168, 3987872180},
      {kLane, 3572386679, 3436220055, 3643437490, 3090468626},
      {kDelete, 3008675190, 1761328871, 3610182399, 597758573},
      {kCreate, 238978620, 955099020, 3190032296, 1532211065},
      {kUndo, 2219571957, 1930163428, 671142013, 2048406330},
      {kResize, 2159299308, 1582610688, 3560532515, 1127116877},
      {kDelete, 1679151897, 2642218595, 198840689, 776273802},
      {kUndo, 0, 0, 0, 0},
      {kRedo, 0, 0, 0, 0},
      {kUndo, 0, 0, 0, 0}}},
    // A resized group keeps the rectangle it was given, which its members'
    // clip rectangles do not give; a shadow then given to the members fits
    // the group to them, and the undo gives the group back the rectangle
    // it was given.
    {"ShadowAfterAResizedGroup",
     {{kCreate, 3006269846, 472470613, 943352735, 1518510353},
      {kCreate, 3718329537, 1260594066, 778128503, 2863088113},
      {kGroup, 2198405563, 574339480, 2371884165, 4073614204},
      {kResize, 1049706452, 976805939, 98989785, 159148770},
      {kFormat, 625459804, 3144100763, 2056740707, 2202538261},
      {kUndo, 0, 0, 0, 0},
      {kRedo, 0, 0, 0, 0},
      {kUndo, 0, 0, 0, 0}}},
    // A resized group keeps the rectangle it was given; deleting a member
    // fits it to the member left, and the undo, giving the member back,
    // gives the group the rectangle it was given, not its members' extent.
    {"MemberDeletedFromAResizedGroup",
     {{kCreate, 2849459538, 2139362163, 2670162785, 316934274},
      {kCreate, 902690509, 409822534, 3233060505, 696667366},
      {kGroup, 4250951219, 2090544032, 875770572, 1184749118},
      {kResize, 3046795051, 568780947, 1997166159, 1598104390},
      {kDelete, 1470829228, 3906860944, 3632904465, 1191447403},
      {kUndo, 0, 0, 0, 0},
      {kRedo, 0, 0, 0, 0},
      {kUndo, 0, 0, 0, 0}}},
    // A moved group that a resize left otherwise than its members give
    // takes its rectangle along; the undo moves it back, not onto its
    // members' extent.
    {"ResizedGroupMoved",
     {{kCreate, 1101240866, 2183962889, 422971888, 93565495},
      {kCreate, 2129895002, 1571248431, 3714873271, 2770270388},
      {kGroup, 558047563, 2057493170, 3464713707, 2766113872},
      {kCreate, 3532506172, 3163567322, 331862605, 4279185664},
      {kCreate, 3361130897, 2516390970, 160040209, 137472489},
      {kCreate, 3201604355, 2994309954, 712172611, 3974934810},
      {kResize, 848055460, 3427969575, 1936081095, 1114169437},
      {kLink, 2950855430, 1317588973, 187346189, 1294549048},
      {kCreate, 2248106455, 2863972298, 4265678682, 3714118197},
      {kCreate, 1924527085, 3661022470, 1496565764, 3560881541},
      {kCreate, 2474450813, 1525646072, 2470372062, 3104360169},
      {kCreate, 3362065504, 3182936165, 2483463634, 4204380044},
      {kCreate, 2288941480, 3908926952, 2710424133, 2419422236},
      {kCreate, 3686337498, 4177203991, 1009727450, 3653951518},
      {kMove, 1030432668, 2466425332, 3659051646, 2625164826},
      {kUndo, 2242463295, 3817572570, 2227332761, 461868650},
      {kRedo, 0, 0, 0, 0}}},
    // A link grouped outside the diagram takes the room for line bridges
    // when its group enters the diagram, so that a lasso move of one of its
    // ends and the undo give the rectangle it had.
    {"LinkGroupedOutsideTheDiagram",
     {{kCreate, 4086704983, 1202192088, 3660441396, 2862828057},
      {kCreate, 315673159, 893531941, 2677416969, 97566986},
      {kCreate, 707718796, 1855997535, 3836119556, 1234599872},
      {kLink, 2261894810, 3122562762, 1990499406, 877129073},
      {kCreate, 1916779353, 1598606501, 1001862800, 1136188977},
      {kGroup, 2977156476, 551597420, 2782148715, 2537143759},
      {kLasso, 588248823, 1011193021, 1835572234, 4053020361},
      {kUndo, 374760029, 1839128133, 3591390357, 2395061388}}},
    // A lasso move of a box gives each two-point link on it a new attach
    // point at its other end too; the undo gives that end back where it
    // was, and the redo where the move put it.
    {"LinkOtherEndFollowsALassoMove",
     {{kCreate, 207153896, 2354950713, 752335596, 543441112},
      {kCreate, 3227058897, 372662542, 3365410420, 1830407841},
      {kDelete, 761553958, 2197874063, 1086070547, 2054099086},
      {kMove, 1294604556, 4167561946, 4189769419, 3009011953},
      {kCreate, 2666023751, 4083263730, 1451213937, 1829111708},
      {kCreate, 3506260813, 1326102265, 812392156, 2532423882},
      {kMove, 3929773101, 2554014899, 3878576403, 1936896104},
      {kLink, 2781577134, 2703909218, 4123351654, 4229627260},
      {kLane, 3047884123, 3121471411, 2886150952, 1174139325},
      {kCreate, 1766954010, 3271939806, 3722358786, 1725224955},
      {kFormat, 1365034098, 1225823809, 202452504, 3706937935},
      {kCreate, 3245139159, 78501257, 2164118247, 3962488878},
      {kDelete, 228179985, 1170627405, 1838829461, 2841322819},
      {kDelete, 1625836052, 2409918881, 1460639637, 842613985},
      {kLink, 3524562990, 4186480664, 332283603, 895592769},
      {kLasso, 2731161667, 1346419835, 2581271138, 4274939773},
      {kUndo, 0, 0, 0, 0},
      {kRedo, 0, 0, 0, 0},
      {kCheckpoint, 0, 0, 0, 0}}},
    // A pen given to a group and to one of its members in one step: the
    // group's record keeps the member's pen before the group changed it, the
    // member's entry the pen the group gave it; the undo takes the entries
    // back from the last to the first and the redo makes them from the
    // first, so that both give the member the pen of the step.
    {"PenOnAGroupAndItsMember",
     {{kCreate, 1000, 2000, 300, 400},
      {kCreate, 20000, 9000, 500, 600},
      {kGroup, 0, 1, 0, 0},
      {kFormat, 3000000, 0, 1, 41},
      {kUndo, 0, 0, 0, 0},
      {kRedo, 0, 0, 0, 0},
      {kCheckpoint, 0, 0, 0, 0}}},
    // A group left empty by deleting its members keeps the rectangle a
    // resize then gives it; a move takes that rectangle along, so that the
    // undo moves it back.
    {"ResizedEmptyGroupMoved",
     {{kCreate, 1000, 2000, 300, 400},
      {kCreate, 20000, 9000, 500, 600},
      {kGroup, 0, 1, 0, 0},
      {kDelete, 1, 0, 0, 0},
      {kDelete, 1, 0, 0, 0},
      {kResize, 0, 5000, 6000, 0},
      {kMove, 0, 8001u * 4300u + 4700u, 1, 0},
      {kUndo, 0, 0, 0, 0},
      {kRedo, 0, 0, 0, 0},
      {kUndo, 0, 0, 0, 0},
      {kCheckpoint, 0, 0, 0, 0}}},
    // A lasso move of a group alone fits the group to its members, which
    // drops the rectangle a resize gave it; the undo gives that rectangle
    // back and the redo the fitted one.
    {"ResizedGroupLassoMoved",
     {{kCreate, 1000, 2000, 300, 400},
      {kCreate, 20000, 9000, 500, 600},
      {kGroup, 0, 1, 0, 0},
      {kResize, 0, 5000, 6000, 0},
      {kLasso, 0, 0, 7u * 39999u, 8001u * 4300u + 4700u},
      {kUndo, 0, 0, 0, 0},
      {kRedo, 0, 0, 0, 0},
      {kUndo, 0, 0, 0, 0},
      {kCheckpoint, 0, 0, 0, 0}}},
    // A pool given back by an undo is no new pool: the other pools stay as
    // the step left them, not aligned to it.
    {"PoolGivenBackAlignsNothing",
     {{kLane, 0, 1000, 0, 0},
      {kLane, 3, 0, 0, 0},
      {kLane, 0, 7000, 0, 0},
      {kDelete, 0, 0, 0, 0},
      {kUndo, 0, 0, 0, 0},
      {kRedo, 0, 0, 0, 0},
      {kUndo, 0, 0, 0, 0},
      {kCheckpoint, 0, 0, 0, 0}}},
    // A link ends on another link, whose points a move of its box changes;
    // the end on it stays where it was. Deleting the link it ends on
    // deletes it too, and the undo gives it back that very end point, not
    // one placed anew on the link that moved.
    {"LinkOnAMovedLinkDeleted",
     {{kCreate, 1000, 2000, 300, 400},
      {kCreate, 20000, 9000, 500, 600},
      {kLink, 0, 1, 0, 0},
      {kCreate, 5000, 30000, 500, 600},
      {kLink, 0, 3, 0, 0},
      {kMove, 2, 8000u * 8001u + 4000u, 1, 0},
      {kDelete, 0, 0, 0, 0},
      {kUndo, 0, 0, 0, 0},
      {kRedo, 0, 0, 0, 0},
      {kCheckpoint, 0, 0, 0, 0}}},
};

class EditSessionCase : public DiagramFixture, public ::testing::WithParamInterface<Case> {};
TEST_P(EditSessionCase, UndoesAndRedoesExactly) {
  EditSession session;
  EXPECT_EQ("", session.Run(GetParam().steps));
}
INSTANTIATE_TEST_SUITE_P(Cases, EditSessionCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The same sessions with the links routed by the layout engine at the end
// of every step: the routes written belong to the step, undo and redo
// give them back exactly, and each link's rectangle is then the extent of
// its own points.
using EditSessionRoutedCase = EditSessionCase;
TEST_P(EditSessionRoutedCase, UndoesAndRedoesExactly) {
  EditSession session(true);
  EXPECT_EQ("", session.Run(GetParam().steps));
}
INSTANTIATE_TEST_SUITE_P(Cases, EditSessionRoutedCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
