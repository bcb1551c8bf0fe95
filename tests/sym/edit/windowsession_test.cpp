// A seeded random editing session played by a person at two editing windows
// over two diagrams of one session: every input goes through the windows'
// own dispatch (the shape, text and link tools, clicks and Shift-clicks,
// rubber bands, drags of the selection within a window and into the other
// one, arrow keys, the menu commands group, ungroup, align, stacking order,
// cut, copy, paste, delete and select all, the format sheet and the layout
// dialog with scripted answers, the format painter, in-place editing of a
// text, a symbol resized by a corner handle; half the layouts followed by
// a link, a line width given to the symbol it ends on, everything grouped
// and the format painter giving the group its own format), undo and redo
// at random points, and lockout contexts, abandoned or applied, each
// holding one to three commands with setters a host calls before, between and after them
// (a rectangle, a move, a position, a width or height, a fill, a pen's
// colour, width or style, a shadow, a font, a text, hidden and shown; and
// setters that store at once: a font style, a font, a font colour or text
// style, a pen, a shadow style, a shadow, a brush style, a brush,
// transparency, a keep flag, protection; and a line's or a link's label
// setters: a label's text by its attribute and the line's font, which store
// at once, and the centre label's width by its attribute, which is held
// back), two in a row now and then, and two of them to one symbol.
//
// After every step: link ends alive, in the diagram and listing the link
// back, each symbol held once by the owner it names and the spatial index
// equal to a walk; the selections hold only live symbols of their windows'
// diagrams; a hit test at the centre of each symbol in view finds a symbol.
// A step that changes the diagrams is exactly one undo step, whose undo and
// redo give back the canonical dump (class, rectangle, format, text, owner,
// stacking order, link ends and points) and the lines' labels (text,
// rectangle, offset, width) exactly; a step that makes no undo
// step changes nothing; an undo or a redo at a random point gives the state
// the session had at that point of its history; an abandoned lockout
// changes nothing and makes no step, an applied one is a step as any other;
// no link end lies off its symbol; at checkpoints undoing every step gives
// the first state and redoing every one the last.
//
// The twin sessions play the same steps twice, one after the other in one
// process: once with every lockout applied and once with its changes given
// directly instead (each command as it is, the setters between two commands
// in a step of their own): the diagrams and each window's selection must be
// the same as every step leaves them, before its undo and redo.
//
// A failure is reduced to the fewest steps that still fail the same way and
// printed as a list of steps to keep as a case. KV_WINDOW_SESSION_SEEDS and
// KV_WINDOW_SESSION_STEPS run more seeds (each repetition of --gtest_repeat
// goes on with the next ones, from KV_WINDOW_SESSION_FIRST_SEED);
// KV_WINDOW_SESSION_SETTERS=1 leaves a line's label setters out of the
// lockouts (the seeds as they ran before those setters came).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "kvcore/sdlg.h"
#include "kvcore/sexceptiondlg.h"
#include "kvcore/spropertysheet.h"
#include "kvcore/sstream.h"
#include "kvrep/srepsession.h"
#include "kvrep/srepstream.h"
#include "support/canonical_dump.h"
#include "support/diagram_fixture.h"
#include "support/edit_input.h"
#include "support/editing_windows.h"
#include "support/host_keep.h"
#include "support/reload.h"
#include "support/stream_text.h"
#include "support/sanitizer.h"
#include "support/session_state.h"
#include "support/step_reduce.h"
#include "support/symbol_pools.h"
#include "support/tools_fixture.h"
#include "support/whole_dump.h"
#include "sym/composite/symgroup.h"
#include "sym/dialogs/symdlgline.h"
#include "sym/dialogs/symdlgshadow.h"
#include "sym/dialogs/symdlgsize.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symviewedit.h"
#include "sym/layout/symautolayoutdlg.h"
#include "sym/links/symlinkbase.h"
#include "sym/shapes/symtext.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symsolid.h"
#include "sym/symbol/symsolidtext.h"
#include "sym/symbol/symstd.h"
#include "sym/tools/symeditinplace.h"
#include "sym/tools/symtoollink.h"
#include "win/winclip.h"
#include "win/winmsgbox.h"

namespace {

using kvtest::AttributeBefore;
using kvtest::FontStyleBefore;
using kvtest::FormatBefore;
using kvtest::TextStyleBefore;

using D = SSymSelectionDispatch;
using V = SSymViewEdit;

enum Kind {
  kShape,
  kLink,
  kClick,
  kBand,
  kDragMove,
  kDragAcross,
  kArrow,
  kCommand,
  kFormat,
  kLayout,
  kEditText,
  kUndo,
  kRedo,
  kLockout,  // a command in a lockout that is abandoned
  kPainter,
  kLockoutApplied,  // a command in a lockout that is applied
  kResize,          // a symbol clicked and resized by a corner handle
  kCheckpoint,
  kKinds
};
const char* const kNames[] = {"kShape",  "kLink",    "kClick",  "kBand",    "kDragMove", "kDragAcross",
                              "kArrow",  "kCommand", "kFormat", "kLayout",  "kEditText", "kUndo",
                              "kRedo",   "kLockout", "kPainter", "kLockoutApplied", "kResize", "kCheckpoint"};

// One step: its kind, the window it is played at, and the numbers that pick
// its targets and values (taken modulo what the state offers, so that any
// subset of a list replays). `setters` says which setters a lockout step
// holds: 0 only those the lockout holds back, one at a time, each to a
// symbol picked for it (as the cases kept before the others came were
// found with); 1 those that store at once too, two in a row now and then,
// and two to one symbol; 2 a line's label setters too.
struct Step {
  int kind;
  unsigned w, a, b, c, d;
  unsigned setters = 0;
};

std::string Text(const std::vector<Step>& steps) {
  std::ostringstream out;
  for (const Step& s : steps) {
    out << "      {" << kNames[s.kind] << ", " << s.w << ", " << s.a << "u, " << s.b << "u, " << s.c << "u, " << s.d
        << "u";
    if (s.setters) out << ", " << s.setters << "u";
    out << "},\n";
  }
  return out.str();
}

// The creation tools of the toolbar a step picks from.
const UINT kShapeTools[] = {V::CmdToolFirst + 6, V::CmdToolFirst + 7, V::CmdToolFirst + 12, V::CmdToolFirst + 13,
                            V::CmdToolFirst + 8};
// The menu commands a step picks from (the frequent ones twice).
const UINT kCommands[] = {D::CmdGroup,      D::CmdGroup,     D::CmdUngroup,    D::CmdUngroup,     D::CmdAlignLeft,
                          D::CmdAlignHCenter, D::CmdAlignRight, D::CmdAlignWidth, D::CmdAlignTop, D::CmdAlignVCenter,
                          D::CmdAlignBottom, D::CmdAlignHeight, D::CmdAlignHSpace, D::CmdAlignVSpace, D::CmdBackward,
                          D::CmdForward,    D::CmdToBack,    D::CmdToFront,    D::CmdCut,         D::CmdCut,
                          D::CmdCopy,       D::CmdCopy,      V::CmdPaste,      V::CmdPaste,       V::CmdPaste,
                          D::CmdDelete,     D::CmdDelete,    V::CmdSelectAll};

// What a session does with the lockout steps: as each step says (abandoned
// or applied), every one applied, or every command given directly instead
// (the twin of a session whose lockouts are all applied).
enum class Lockouts { AsSteps, Applied, Direct };

// How a test plays its steps: in one session; as twins (every lockout
// applied, then its changes given directly); or twice as they are, one
// session after the other in the process, the second against the first.
enum class Play { Alone, Twins, Again };

int EnvNumber(const char* name, int otherwise) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : otherwise;
}

// Both diagrams written and read back every so many steps (0: never).
int ReadBackEvery() { return EnvNumber("KV_WINDOW_SESSION_READ_BACK", 50); }

// Two editing windows side by side in `frame`, over two diagrams of one
// session, driven step by step; the first fault found is kept in words.
class WindowSession : TEditingWindows {
 public:
  explicit WindowSession(HWND frame, Lockouts lockouts = Lockouts::AsSteps)
      : TEditingWindows(frame), m_lockouts(lockouts) {
    // What a person keeps between documents (the clipboard, the painter's
    // copied format) starts empty, as for the first session of the process.
    ClearClipboard();
    SSymSelectionDispatch::ForgetCopiedFormat();
    KvDialogReset();
    m_at.push_back(Dumps());
  }
  ~WindowSession() {
    CloseWindows();
    ClearClipboard();
    KvDialogReset();
    SCurrentContextChange outside(static_cast<ISRepSession*>(m_session), nullptr);
    for (int i = 0; i < 2; ++i) SessionState::Check(m_d[i], m_seen);
    LetGoOfLinks(m_seen);
  }
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // Runs the steps; the first fault in words (empty when none). With
  // `record`, the diagrams and selections as each step leaves them (before
  // the step's own undo and redo) are appended to it; with `twin`, they must
  // be those it holds.
  std::string Run(const std::vector<Step>& steps, std::vector<std::string>* record = nullptr,
                  const std::vector<std::string>* twin = nullptr) {
    const bool trace = std::getenv("KV_WINDOW_SESSION_TRACE") != nullptr;
    m_record = record;
    m_twin = twin;
    for (std::size_t i = 0; i < steps.size() && m_fault.empty(); ++i) {
      m_stepIndex = i;
      // (A command answers what it cannot do; an exception out of it is a
      // fault like any other, reduced to the steps that throw it.)
      try {
        RunStep(steps[i]);
      } catch (...) {
        Expect("an exception left the step", "exception");
      }
      if (m_fault.empty() && m_readBackEvery > 0 && (i + 1) % static_cast<std::size_t>(m_readBackEvery) == 0)
        ReadBack();
      if (trace)
        std::printf("after step %zu (%s), %d undo steps:\n%s%s", i, kNames[steps[i].kind], m_session->GetUndoCount(),
                    Text({steps[i]}).c_str(), Dumps().c_str());
      if (!m_fault.empty()) {
        m_failedAt = i;
        m_fault = "step " + std::to_string(i) + " (" + kNames[steps[i].kind] + "): " + m_fault;
      }
    }
    if (m_fault.empty()) {
      Checkpoint();
      if (!m_fault.empty()) {
        m_fault = "final checkpoint: " + m_fault;
      } else if (m_readBackEvery > 0) {
        // (Named as a step's fault is, so that a list reduced to fewer
        // steps than the read-backs' interval fails the same way.)
        ReadBack();
        if (!m_fault.empty()) m_fault = "after the last step (read back): " + m_fault;
      }
      m_failedAt = steps.size();
    }
    return m_fault;
  }
  // How many steps ran up to the fault (all of them when the final check failed).
  std::size_t StepsRun() const { return m_failedAt + 1; }

 private:
  ISRepSession* Session() { return m_session; }
  void Expect(const std::string& fault, const char* what) {
    if (fault.empty() || !m_fault.empty()) return;
    const std::string text = std::string(what) + ": " + fault;
    // Faults of the kinds KV_WINDOW_SESSION_IGNORE names (texts separated
    // by '|') let the session go on, for a look past them by hand.
    if (const char* ignore = std::getenv("KV_WINDOW_SESSION_IGNORE")) {
      std::istringstream kinds(ignore);
      for (std::string k; std::getline(kinds, k, '|');)
        if (!k.empty() && text.find(k) != std::string::npos) return;
    }
    m_fault = text;
  }

  // Both diagrams' dumps, one after the other: the canonical dump with
  // each line's labels.
  std::string Dumps() { return "first\n" + Dump(m_d[0]) + "second\n" + Dump(m_d[1]); }
  std::string Dump(SRepObject* diagram) {
    std::ostringstream out;
    canonical_dump_detail::Walk(out, diagram, 0, m_names,
                                [](std::ostream& o, SSymBase* s, TObjectNames&) { whole_dump_detail::Labels(o, s); });
    return out.str();
  }
  // What each window selects, in its selection's order.
  std::string Selections() {
    std::ostringstream out;
    for (int i = 0; i < 2; ++i) {
      out << "selection " << i << ":";
      WriteSelection(out, m_v[i]->GetSelection(), m_names);
      out << "\n";
    }
    return out.str();
  }
  // The diagrams and selections as the step leaves them, and whether it
  // made an undo step, kept for the twin or compared with what the twin
  // kept (once a step).
  void Twin(bool madeStep = false) {
    if (!m_record && !m_twin) return;
    const std::string now = Dumps() + Selections() + (madeStep ? "made a step\n" : "");
    if (m_record) m_record->push_back(now);
    if (m_twin && m_stepIndex < m_twin->size() && now != (*m_twin)[m_stepIndex])
      Expect(DumpDifference((*m_twin)[m_stepIndex], now),
             m_lockouts == Lockouts::Direct ? "the changes given directly left other diagrams or selections than in the applied lockout"
                                            : "the session left other diagrams or selections than the one before it");
  }
  void ExpectDump(const std::string& want, const char* what) {
    const std::string got = Dumps();
    if (got != want) Expect(DumpDifference(want, got), what);
  }

  static std::vector<SSymBase*> Symbols(SRepObject* diagram, bool topOnly) { return LiveSymbols(diagram, topOnly); }
  static bool InClient(POINT p) {
    return p.x >= 3 && p.y >= 3 && p.x < TEditingWindows::kWidth - 3 && p.y < TEditingWindows::kHeight - 3;
  }
  static POINT Centre(V* v, SSymBase* s) { return ClientOf(v, s->GetClipRect(0, 0).GetCenter()); }
  // The top-level symbols of the window's diagram whose centre is in view
  // (links left out unless asked).
  std::vector<SSymBase*> InView(unsigned w, bool links = false) {
    std::vector<SSymBase*> out;
    for (SSymBase* s : Symbols(m_d[w], true))
      if ((links || !dynamic_cast<SSymLinkBase*>(s)) && !s->GetHidden() && InClient(Centre(m_v[w], s)))
        out.push_back(s);
    return out;
  }
  template <class T>
  static T* Pick(const std::vector<T*>& v, unsigned r) {
    return v.empty() ? nullptr : v[r % v.size()];
  }
  static POINT Somewhere(unsigned r) {
    return POINT{LONG(5 + r % (TEditingWindows::kWidth - 10)),
                 LONG(5 + (r / TEditingWindows::kWidth) % (TEditingWindows::kHeight - 10))};
  }
  static POINT Clamp(POINT p) {
    p.x = std::clamp<LONG>(p.x, 4, TEditingWindows::kWidth - 5);
    p.y = std::clamp<LONG>(p.y, 4, TEditingWindows::kHeight - 5);
    return p;
  }
  static POINT Offset(POINT p, unsigned r) {
    return Clamp(POINT{p.x + LONG(r % 121) - 60, p.y + LONG((r / 121) % 121) - 60});
  }
  // Whether a press at the centre of the symbol lands on a line: the
  // symbol itself, or a line or link lying over that centre (the pointer
  // tool works on what the press hits).
  bool LineAtPress(unsigned w, SSymBase* s) {
    if (dynamic_cast<SSymPolyBase*>(s)) return true;
    // Where the press lands: the centre as the window's pixel gives it back
    // (the centre itself may lie off a line the pixel's point is on).
    const SSymPoint at = DiagramPointOf(m_v[w], Centre(m_v[w], s));
    for (int tolerance : {3, 1}) {
      ISSymbol* hit = m_v[w]->HitTest(at, tolerance, nullptr);
      if (hit && dynamic_cast<SSymPolyBase*>(SSymBase::FromInterface(hit))) return true;
    }
    return false;
  }
  void Play(unsigned w, std::vector<KvInputItem> script) {
    if (!PlayInWindow(m_v[w], std::move(script))) Expect("the input script was refused", "input");
  }

  // ---- the steps

  // Takes back (or makes again) the user step last made (or taken back):
  // in the twin that gives a lockout's changes directly, as many undo steps
  // as they made. False when an undo or redo failed.
  bool StepBack(bool undo) {
    std::vector<int>& from = undo ? m_groups : m_redoGroups;
    std::vector<int>& to = undo ? m_redoGroups : m_groups;
    if (from.empty()) return true;
    const int n = from.back();
    for (int i = 0; i < n; ++i)
      if (FAILED(undo ? m_session->Undo() : m_session->Redo())) return false;
    from.pop_back();
    to.push_back(n);
    return true;
  }

  void RunStep(const Step& s) {
    if (s.kind == kCheckpoint) {
      Checkpoint();
      Twin();
      return;
    }
    const std::string before = Dumps();
    const int undo = m_session->GetUndoCount();
    if (s.kind == kUndo || s.kind == kRedo) {
      if (!StepBack(s.kind == kUndo)) Expect("failed", s.kind == kUndo ? "undo" : "redo");
      Twin();
      Invariants("invariants");
      const std::size_t n = m_groups.size();
      if (m_fault.empty() && n < m_at.size()) ExpectDump(m_at[n], s.kind == kUndo ? "undo" : "redo");
      PaintChangesNothing(Dumps(), "painting after the undo or redo");
      return;
    }
    const bool lockout = s.kind == kLockout || s.kind == kLockoutApplied;
    const bool applied = s.kind == kLockoutApplied || m_lockouts == Lockouts::Applied;
    if (lockout && m_lockouts != Lockouts::Direct && !applied) {
      {
        SRepLockoutContext lockout(Session());
        InLockout(s);
      }
      Twin();
      ExpectDump(before, "abandoned lockout changed the diagrams");
      if (m_session->GetUndoCount() != undo) Expect("it made an undo step", "abandoned lockout");
      Invariants("invariants after the abandoned lockout");
      PaintChangesNothing(before, "painting after the abandoned lockout");
      return;
    }
    // A lockout's changes given directly make a step each (the setters
    // between two commands one together).
    const bool several = lockout && m_lockouts == Lockouts::Direct;
    if (!lockout) {
      Do(s);
    } else if (several) {
      GiveDirectly(s);
    } else {
      // Applied: from here on a step as any other.
      SRepLockoutContext lockout(Session());
      InLockout(s);
      if (FAILED(lockout.Apply())) Expect("failed", "apply of the lockout");
    }
    const std::string after = Dumps();
    Twin(m_session->GetUndoCount() != undo);
    if (std::getenv("KV_WINDOW_SESSION_TRACE")) std::printf("the step made:\n%s", after.c_str());
    Invariants("invariants");
    PaintChangesNothing(after, "painting after the step");
    if (!m_fault.empty()) return;
    const int made = m_session->GetUndoCount() - undo;
    if (made == 0) {
      if (after != before) Expect(DumpDifference(before, after), "changed the diagrams without an undo step");
    } else if (made != 1 && !several) {
      Expect(std::to_string(made) + " undo steps", "one step");
    } else {
      // (The invariants first: a rectangle left stale says more than the
      // difference it makes.)
      for (int i = 0; i < made && m_fault.empty(); ++i)
        if (FAILED(m_session->Undo())) Expect("failed", "undo of the step");
      Invariants("invariants after the undo of the step");
      ExpectDump(before, "undo of the step");
      PaintChangesNothing(before, "painting after the undo of the step");
      if (!m_fault.empty()) return;
      for (int i = 0; i < made && m_fault.empty(); ++i)
        if (FAILED(m_session->Redo())) Expect("failed", "redo of the step");
      Invariants("invariants after the redo of the step");
      ExpectDump(after, "redo of the step");
      PaintChangesNothing(after, "painting after the redo of the step");
    }
    if (!m_fault.empty()) return;
    if (made > 0) {
      m_groups.push_back(made);
      m_redoGroups.clear();
    }
    // The history from here: the state after each count of user steps.
    const std::size_t n = m_groups.size();
    const std::size_t all = n + m_redoGroups.size();
    m_at.resize(std::min(m_at.size(), all + 1));
    if (n >= m_at.size()) m_at.resize(n + 1);
    m_at[n] = after;
  }

  // The changes a lockout step holds: one to three commands (the first as
  // DoInner picks it from the step itself), a setter before, between or
  // after them now and then. With the setters that store at once, a second
  // setter follows one at times, with no command between, so that the
  // lockout holds both at once; and a setter after the lockout's first one
  // gives its change to the first one's symbol half of the time ("two
  // setters to one symbol"), a second one of a run that does so being, half
  // of those times, one that stores at once the facet the first one held
  // back (a font style after a font, a pen after a line width, a shadow
  // style after its colour, a brush style after a picture fill mode).
  struct Change {
    bool setter;
    Step step;
    bool toFirst = false;  // a setter given to the symbol of the lockout's first setter
  };
  static std::vector<Change> LockoutChanges(const Step& s) {
    std::mt19937 rng(s.d * 2654435761u ^ s.c);
    std::vector<Change> out;
    auto next = [&](std::mt19937& g) {
      return Step{s.kind,
                  s.w,
                  static_cast<unsigned>(g()),
                  static_cast<unsigned>(g()),
                  static_cast<unsigned>(g()),
                  static_cast<unsigned>(g()),
                  s.setters};
    };
    bool held = false;  // a setter came already
    auto add = [&](const Step& st) {
      out.push_back({true, st, s.setters && held && (st.a / 8) % 2 == 0});
      held = true;
    };
    auto maybeSetter = [&] {
      if (!(rng() % 2)) return;
      const Step first = next(rng);
      add(first);
      if (!s.setters || (first.a / 16) % 3 != 0) return;
      // (The second one's numbers from a generator of its own: those of
      // the step's other changes stay as they were.)
      std::mt19937 more(first.d ^ first.c * 2654435761u);
      add(next(more));
      if (out.back().toFirst && more() % 2)
        if (const unsigned partner = AtOncePartner(SetterKind(first), more()))
          out.back().step.d = SetterChoices(s) * (more() % 100000) + partner;
    };
    const unsigned commands = 1 + rng() % 3;
    for (unsigned i = 0; i < commands; ++i) {
      maybeSetter();
      out.push_back({false, i == 0 ? s : next(rng)});
    }
    maybeSetter();
    return out;
  }
  // The symbol if a setter may still give it a change: live, and one of
  // those in view at the top of the window's diagram.
  SSymBase* StillInView(SSymBase* s, unsigned w) {
    if (!s || s->IsDeleted()) return nullptr;
    const std::vector<SSymBase*> in = InView(w, true);
    return std::find(in.begin(), in.end(), s) != in.end() ? s : nullptr;
  }
  // One setter of a lockout's changes; `first` the symbol the lockout's
  // first setter gave its change (set by that setter).
  void LockoutSetter(const Change& c, SSymBase*& first, unsigned& firstWindow) {
    SSymBase* to = c.toFirst ? StillInView(first, firstWindow) : nullptr;
    if (std::getenv("KV_WINDOW_SESSION_TRACE") && to) std::printf("  (to the first setter's symbol)\n");
    SSymBase* given = Setter(c.step, to);
    if (!first && given) {
      first = given;
      firstWindow = to ? firstWindow : c.step.w % 2;
    }
  }
  // (Nothing is made pending here: the window does that itself at a
  // press or a key, and a step opened by a command does it too.)
  void InLockout(const Step& s) {
    SSymBase* first = nullptr;
    unsigned firstWindow = 0;
    for (const Change& c : LockoutChanges(s)) {
      if (std::getenv("KV_WINDOW_SESSION_TRACE"))
        std::printf("  in the lockout: %s (%u)\n", c.setter ? "a setter" : "a command", c.step.d % 8);
      if (c.setter) LockoutSetter(c, first, firstWindow);
      else DoInner(c.step);
      if (std::getenv("KV_WINDOW_SESSION_TRACE")) std::printf("%s", Dumps().c_str());
    }
  }
  // The same changes given directly: the commands as they are, each run
  // of setters in a step of its own.
  void GiveDirectly(const Step& s) {
    const std::vector<Change> changes = LockoutChanges(s);
    SSymBase* first = nullptr;
    unsigned firstWindow = 0;
    for (std::size_t i = 0; i < changes.size();) {
      if (!changes[i].setter) {
        if (std::getenv("KV_WINDOW_SESSION_TRACE")) std::printf("  directly: a command (%u)\n", changes[i].step.d % 8);
        DoInner(changes[i++].step);
        if (std::getenv("KV_WINDOW_SESSION_TRACE")) std::printf("%s", Dumps().c_str());
        continue;
      }
      {
        SRepCreateContext step(Session());
        while (i < changes.size() && changes[i].setter) LockoutSetter(changes[i++], first, firstWindow);
      }
      if (std::getenv("KV_WINDOW_SESSION_TRACE")) std::printf("%s", Dumps().c_str());
    }
  }

  // The kind of a setter's step: 0 to 15 setters a lockout holds back, 16
  // to 26 setters that store at once, 27 to 29 a line's label setters (its
  // text, its centre label's width, its font), picked a third of the time
  // and the text twice as often as the others. A step of the cases kept
  // before the label setters came takes 0 to 26 only, one kept before the
  // setters that store at once 0 to 14.
  static unsigned SetterKind(const Step& st) {
    if (st.setters == 0) return st.d % 15;
    const unsigned k = st.d % SetterChoices(st);
    if (k < 27) return k;
    const unsigned labels[] = {27, 28, 29, 27};
    return labels[(k - 27) % 4];
  }
  // How many values of a setter's number pick its kind (a number that is a
  // kind below 27 modulo this is that kind).
  static unsigned SetterChoices(const Step& st) { return st.setters == 0 ? 15 : st.setters == 1 ? 27 : 39; }
  // A setter that stores at once the facet that the setter of `kind` holds
  // back, picked by `r`; 0 for none.
  static unsigned AtOncePartner(unsigned kind, unsigned r) {
    switch (kind) {
      case 9:
      case 10: return 16 + r % 3;  // a font style, a font, a font colour or text style
      case 3:
      case 4:
      case 5: return 19;  // a pen
      case 6:
      case 7: return 20 + r % 2;  // a shadow style, a shadow
      case 2:
      case 8:
      case 15: return 22 + r % 3;  // a brush style, a brush, transparency
      case 14: return 26;  // protection
      case 28: return r % 2 ? 27 : 29;  // a label's text, the line's font
      default: return kind <= 13 ? 25 + r % 2 : 0;  // a keep flag, protection
    }
  }

  // A setter a host calls, as a dialog gives one symbol its fields. Those a
  // lockout holds back: a symbol in view given a rectangle moved and grown,
  // moved by its own MoveBy, placed or sized by its position, width or
  // height, given a fill, a gradient's end colour or a picture fill mode, a
  // line colour, width or style, a shadow or its colour, a font, a text, or
  // hidden and shown again. Those that store their value at once, in a
  // lockout too: a font style, a whole font (italic or another size), a font
  // colour or a text style, a whole pen through the pen face, a shadow style
  // or a whole shadow, a brush style or a whole brush, transparency, a keep
  // flag, protection. A line's or a link's label setters: a label's text
  // by its attribute (the centre one mostly; one of three texts, or none),
  // which stores at once, the centre label's width by its attribute, which
  // is held back, and the line's font, which stores at once; each to a line
  // with labels picked among those in view. Each only where the symbol
  // answers it. With `to`, the change goes to that symbol instead of one
  // picked. Answers the symbol given the change (null for none).
  SSymBase* Setter(const Step& st, SSymBase* to = nullptr) {
    const unsigned w = st.w % 2;
    const unsigned kind = SetterKind(st);
    SSymBase* s = to ? to : Pick(kind >= 27 ? LabelledLines(w) : InView(w, st.a % 4 == 0), st.b);
    if (!s || s->IsDeleted()) return nullptr;
    const LONG dx = (LONG(st.c % 13) - 6) * 100, dy = (LONG((st.c / 13) % 13) - 6) * 100;
    const bool line = dynamic_cast<SSymPolyBase*>(s) != nullptr;
    const bool labels = HasLabels(s);
    if (std::getenv("KV_WINDOW_SESSION_TRACE"))
      std::printf("  setter %u on %s, a %s, by (%ld,%ld)\n", kind, m_names(s).c_str(), typeid(*s).name(), long(dx),
                  long(dy));
    // (A symbol's rectangle only for one no link ends on: the links follow
    // a moved symbol when the move is made, and stand where they were while
    // a lockout holds it, where the person's next pick or press would meet
    // them otherwise than given directly.)
    auto linked = [&] {
      SComWrap<ISSymLinkable> linkable(s->Sym());
      return !linkable.IsNull() && linkable->GetLinks().GetCount() > 0;
    };
    if ((kind <= 1 || (kind >= 11 && kind <= 13)) && linked()) return s;
    const LONG colors[] = {0x0000FF, 0x00C000, 0xFFFF00, 0xFFFFFF};
    auto* pen = dynamic_cast<SSymBasePen*>(s);
    auto* solid = dynamic_cast<SSymSolid*>(s);
    auto* shadow = dynamic_cast<SSymStd*>(s);
    auto* text = dynamic_cast<SSymSolidText*>(s);
    SComWrap<ISSymFont> font(s->Sym());
    SComWrap<ISSymPen> penFace(s->Sym());
    SComWrap<ISSymShadow> shadowFace(s->Sym());
    SComWrap<ISSymBrush> brush(s->Sym());
    SComWrap<ISSymCustomShape> keep(s->Sym());
    switch (kind) {
      case 0:
        if (!line) {
          SSymRect r = s->GetClipRect(0, 0);
          r.OffsetRect(dx, dy);
          if (st.a % 2) {
            r.x2 += r.x2 >= r.x1 ? 300 : -300;
            r.y1 += r.y1 >= r.y2 ? 300 : -300;
          }
          s->SetAttrRect(r);
          return s;
        }
        [[fallthrough]];
      case 1:
        if (!dynamic_cast<SSymLinkBase*>(s)) s->MoveBy(SSymSize(dx, dy), 1);
        return s;
      case 2:
        if (solid) solid->SetFillColor(colors[st.c % 4]);
        return s;
      case 3:
        if (pen) pen->SetLineWidth(static_cast<SHORT>(st.c % 4));
        return s;
      case 4:
        if (pen) pen->SetLineColor(colors[(st.c / 4) % 4] ^ 0x808080);
        return s;
      case 5:
        if (pen) pen->SetPenStyle(static_cast<SHORT>(1 + st.c % 5));
        return s;
      case 6:
        if (shadow) shadow->SetHasShadow(st.c % 2 == 0);
        return s;
      case 7:
        if (shadow) shadow->SetShadowColor(colors[st.c % 4] ^ 0x404040);
        return s;
      case 8:
        if (solid) solid->SetGradientEndColor(colors[(st.c / 4) % 4]);
        return s;
      case 9:
        if (text) text->SetFontName(SString(st.c % 2 ? u"Arial,14" : u"Arial,9,bold"));
        return s;
      case 10:
        if (text) text->SetText(SString(("text " + std::to_string(st.c % 7)).c_str()), 1);
        return s;
      case 11:
        if (!line) {
          const SRep_Point at = s->GetPos();
          s->SetPos(SRep_Point{at.x + dx, at.y + dy});
        }
        return s;
      case 12:
        if (!line) s->SetWidth(std::max(300, s->GetSize().x + dx));
        return s;
      case 13:
        if (!line) s->SetHeight(std::max(300, s->GetSize().y + dy));
        return s;
      case 14:
        // (Only a symbol no link ends on: the links hidden along with a
        // symbol are hidden when the hide is made, and read as shown while
        // a lockout holds it, where the person's next pick would differ.)
        if (linked()) return s;
        s->SetHidden(true);
        s->SetHidden(false);
        return s;
      case 15:
        if (solid) solid->SetPictureFillMode(9 + LONG(st.c % 4));
        return s;
      // ---- setters that store at once (what each replaces kept first)
      case 16: {
        const LONG styles[] = {SSymFont::Bold, SSymFont::Italic, SSymFont::Underline, SSymFont::Normal};
        if (font.IsNull()) return s;
        KeepBefore(s, FontStyleBefore);
        font->SetFontStyle(styles[st.c % 4], 1);
        return s;
      }
      // (The whole font and the whole pen are made of values of their own,
      // not of the symbol's: while a lockout holds a setter of the font or
      // the pen back, the symbol's own reads as stored, where given directly
      // it reads as changed. The text style, which no setter holds back,
      // keeps its upper bits as the symbol has them.)
      case 17: {
        if (font.IsNull()) return s;
        const SSymFont f(SString(u"Arial"), st.c % 2 ? 10 : 11 + 2 * LONG((st.c / 2) % 2),
                         st.c % 2 ? SSymFont::Italic : SSymFont::Normal);
        KeepBefore(s, FormatBefore(SSymFormatEx::FlagFonts));
        font->SetFont(f, 1);
        return s;
      }
      case 18:
        if (font.IsNull()) return s;
        if (st.c % 2) {
          KeepBefore(s, FormatBefore(SSymFormatEx::FlagFonts));
          font->SetFontColor(SSymColor(static_cast<DWORD>(colors[(st.c / 2) % 4] ^ 0x602060)), 1);
        } else {
          KeepBefore(s, TextStyleBefore);
          font->SetTextStyle((font->GetTextStyle() & 0xF0) | (1 << ((st.c / 2) % 3)), 1);
        }
        return s;
      case 19: {
        if (penFace.IsNull()) return s;
        const SSymPen p(1 + LONG((st.c / 16) % 3), SSymLineWidthToPen(static_cast<SHORT>(st.c % 4)),
                        SSymColor(static_cast<DWORD>(colors[(st.c / 4) % 4] ^ 0x408040)));
        KeepBefore(s, FormatBefore(SSymFormatEx::FlagPen));
        penFace->SetPen(p, 1);
        return s;
      }
      case 20:
        if (shadowFace.IsNull()) return s;
        KeepBefore(s, FormatBefore(SSymFormatEx::FlagShadowStyle));
        shadowFace->SetShadowStyle(static_cast<SHORT>(st.c % 4), 1);
        return s;
      case 21:
        if (shadowFace.IsNull()) return s;
        KeepBefore(s, FormatBefore(SSymFormatEx::FlagShadowColor));
        shadowFace->SetShadow(SSymBrush(SSymColor(static_cast<DWORD>(colors[(st.c / 4) % 4] ^ 0x202020))), 1);
        return s;
      // (A transparent symbol's brush is hollow: the transparency and the
      // brush style make it so when they are given, and the brush kept
      // before gives it back.)
      case 22: {
        const LONG styles[] = {SSymBrush::Solid, SSymBrush::Hatched, SSymBrush::Hollow, SSymBrush::Gradient};
        if (!solid) return s;
        KeepBefore(s, FormatBefore(SSymFormatEx::FlagBrush));
        solid->SetBrushStyle(styles[st.c % 4]);
        return s;
      }
      case 23: {
        if (brush.IsNull()) return s;
        const SSymColor color(static_cast<DWORD>(colors[(st.c / 2) % 4] ^ 0x101010));
        KeepBefore(s, FormatBefore(SSymFormatEx::FlagBrush));
        brush->SetBrush(st.c % 2 ? SSymBrush(SSymBrush::DiagCross, color) : SSymBrush(color), 1);
        return s;
      }
      case 24: {
        if (!solid) return s;
        KeepBefore(s, AttributeBefore(SymAttr::Transparent));
        KeepBefore(s, FormatBefore(SSymFormatEx::FlagBrush));
        solid->SetTransparentProp(st.c % 2 == 0);
        return s;
      }
      case 25: {
        if (keep.IsNull()) return s;
        const bool on = (st.c / 3) % 2 == 0;
        const DWORD margins[] = {SSymFormatEx::FlagMargin1, SSymFormatEx::FlagMargin2, SSymFormatEx::FlagMargin3};
        KeepBefore(s, FormatBefore(margins[st.c % 3]));
        if (st.c % 3 == 0) keep->SetKeepAspect(on);
        else if (st.c % 3 == 1) keep->SetKeepCenter(on);
        else keep->SetKeepSize(on);
        return s;
      }
      case 26:
        KeepBefore(s, AttributeBefore(SymAttr::Protected));
        s->SetProtected(st.c % 2 == 0);
        return s;
      // ---- a line's label setters
      case 27: {
        const LONG ends[] = {SymAttr::SrcText, SymAttr::DstText};
        const LONG id = (st.c / 4) % 4 == 3 ? ends[(st.c / 16) % 2] : SymAttr::CtrText;
        const char16_t* const texts[] = {u"", u"orders", u"a rather long name for a label", u"flow"};
        if (!labels) return s;
        KeepBefore(s, AttributeBefore(id));
        s->SetAttribute(id, SRepVariant::Text(SString(texts[st.c % 4])));
        return s;
      }
      case 28: {
        const LONG widths[] = {-1, 1500, 3000};
        if (!labels) return s;
        s->SetAttribute(SymAttr::CtrTxtWidth, SRepVariant::Long(widths[st.c % 3]));
        return s;
      }
      default: {
        if (!labels || font.IsNull()) return s;
        KeepBefore(s, FormatBefore(SSymFormatEx::FlagFonts));
        font->SetFont(SSymFont(SString(u"Arial"), st.c % 2 ? 24 : 8, SSymFont::Normal), 1);
        return s;
      }
    }
  }
  // A line or a link with labels; those at the top of the window's diagram
  // in view.
  static bool HasLabels(SSymBase* s) {
    return dynamic_cast<SSymPolyBase*>(s) && s->HasAttribute(SymAttr::CtrText) == S_OK;
  }
  std::vector<SSymBase*> LabelledLines(unsigned w) {
    std::vector<SSymBase*> out;
    for (SSymBase* s : InView(w, true))
      if (HasLabels(s)) out.push_back(s);
    return out;
  }
  // A setter that stores at once records nothing: the host keeps what it
  // replaces (support/host_keep.h).
  void KeepBefore(SSymBase* s, const kvtest::Before& before) { kvtest::KeepBefore(m_session, s, before); }

  // A command a lockout step holds: one of the kinds below, a delete of
  // the selection more often than the command list alone would pick one.
  void DoInner(const Step& s) {
    Step inner = s;
    if (s.kind == kLockout) {
      const int kinds[] = {kArrow, kCommand, kFormat, kDragMove, kShape, kLayout};
      inner.kind = kinds[s.d % 6];
      if (inner.kind == kCommand && (s.d / 6) % 4 == 3) {
        ChooseCommand(m_v[s.w % 2], D::CmdDelete);
        return;
      }
    } else {
      const int kinds[] = {kArrow, kCommand, kFormat, kDragMove, kResize, kCommand, kShape, kLayout};
      inner.kind = kinds[s.d % 8];
      if (inner.kind == kCommand && (s.d / 8) % 4 == 3) {
        Activate(s.w % 2);
        ChooseCommand(m_v[s.w % 2], D::CmdDelete);
        return;
      }
    }
    Do(inner);
  }

  void Do(const Step& s) {
    const unsigned w = s.w % 2;
    V* v = m_v[w];
    Activate(w);
    switch (s.kind) {
      case kShape: {
        const UINT tool = kShapeTools[s.a % std::size(kShapeTools)];
        // (Far enough from the right and lower edges for the whole drag: a
        // shape squeezed against an edge would be thinner than a pixel.)
        POINT from = Somewhere(s.b);
        from.x = std::min<LONG>(from.x, TEditingWindows::kWidth - 110);
        from.y = std::min<LONG>(from.y, TEditingWindows::kHeight - 85);
        const POINT to{from.x + 20 + LONG(s.c % 80), from.y + 15 + LONG((s.c / 80) % 60)};
        ChooseCommand(v, tool);
        Play(w, tool == V::CmdToolFirst + 13 && s.d % 2 ? Click(from) : DragScript(from, to));
        ChooseCommand(v, V::CmdToolPointer);
        return;
      }
      case kLink: {
        const std::vector<SSymBase*> in = InView(w);
        if (in.empty()) return;
        v->SetTool(&SSymToolLinkSym::__clsinf, 0);
        const POINT from = Centre(v, Pick(in, s.a)), to = Centre(v, Pick(in, s.b));
        Play(w, DragScript(from, to));
        ChooseCommand(v, V::CmdToolPointer);
        return;
      }
      case kClick: {
        const std::vector<SSymBase*> in = InView(w, s.d % 3 == 0);
        const POINT at = in.empty() || s.a % 5 == 0 ? Somewhere(s.b) : Centre(v, Pick(in, s.b));
        Play(w, WithKeys(Click(at), s.c % 4 == 0 ? KeysShift : KeysNone));
        return;
      }
      case kBand:
        Play(w, WithKeys(DragScript(Somewhere(s.a), Somewhere(s.b)), s.c % 3 == 0 ? KeysShift : KeysNone));
        return;
      case kDragMove: {
        const std::vector<SSymBase*> in = InView(w);
        if (in.empty()) return;
        const POINT from = Centre(v, Pick(in, s.a));
        // (Control on a line inserts a point and then drags it: two steps.)
        const bool line = LineAtPress(w, Pick(in, s.a));
        const unsigned keys = s.c % 4 == 0 ? KeysShift : s.c % 4 == 1 && !line ? KeysControl : KeysNone;
        Play(w, WithKeys(DragScript(from, Offset(from, s.b)), keys));
        return;
      }
      case kDragAcross: {
        const std::vector<SSymBase*> in = InView(w);
        if (in.empty()) return;
        const POINT from = Centre(v, Pick(in, s.a));
        const bool line = LineAtPress(w, Pick(in, s.a));
        POINT to = Somewhere(s.b);
        ClientToScreen(m_v[1 - w]->GetSafeHwnd(), &to);
        ScreenToClient(v->GetSafeHwnd(), &to);
        const unsigned keys = s.c % 3 == 1 ? KeysShift : s.c % 3 == 2 && !line ? KeysControl : KeysNone;
        Play(w, WithKeys(DragScript(from, to), keys));
        return;
      }
      case kArrow:
        Play(w, WithKeys(KeyScript(VK_LEFT + s.a % 4), s.c % 5 == 0 ? KeysShift : KeysNone));
        return;
      case kResize: {
        // A symbol clicked, then one of its corners (a handle once it is
        // selected) dragged, Shift held now and then.
        SSymBase* target = Pick(InView(w), s.a);
        if (!target) return;
        Play(w, Click(Centre(v, target)));
        if (target->IsDeleted()) return;
        SSymRect r = target->GetClipRect(0, 0);
        r.Normalize();
        const SSymPoint corners[] = {SSymPoint(r.x1, r.y1), SSymPoint(r.x2, r.y1), SSymPoint(r.x1, r.y2),
                                     SSymPoint(r.x2, r.y2)};
        const POINT from = ClientOf(v, corners[s.c % 4]);
        if (!InClient(from)) return;
        Play(w, WithKeys(DragScript(from, Offset(from, s.b)), s.d % 5 == 0 ? KeysShift : KeysNone));
        return;
      }
      case kCommand: ChooseCommand(v, kCommands[s.a % std::size(kCommands)]); return;
      case kFormat: {
        // A page picked, a control on it worked, OK or Cancel.
        const KvControlAction work[] = {
            KvType(SSymDlgSize::WidthId, s.c % 2 ? u"1.5" : u"0.75"),
            KvType(SSymDlgSize::HeightId, s.c % 2 ? u"0.5" : u"1.25"),
            KvClick(SSymDlgShadow::StandardId),
            KvClick(SSymDlgShadow::NoneId),
            KvClick(SSymDlgShadow::ThreeDId),
            // (A line width is picked from its drop-down list: typed, it
            // was no choice of the list and changed nothing.)
            KvPick(SSymDlgLine::WidthId, s.c % 2 ? 4 : 1),
            KvClick(SSymDlgSize::KeepAspectId),
        };
        KvDialogAnswer answer;
        answer.ok = s.a % 5 != 0;
        answer.actions = {KvPick(SPropertySheet::TabControlId, static_cast<int>(s.b % 5)), work[s.d % std::size(work)]};
        KvQueueDialogAnswer(answer);
        ChooseCommand(v, D::CmdLayoutFormat);
        KvDialogReset();
        return;
      }
      case kLayout: {
        KvDialogAnswer answer;
        answer.ok = s.a % 4 != 0;
        answer.actions = {KvClick(s.b % 2 ? SSymAutoLayoutDlg::AllSymbolsId : SSymAutoLayoutDlg::SelectedSymbolsId),
                          KvSelect(SSymAutoLayoutDlg::StylesId, static_cast<int>(s.c % 6), true)};
        KvQueueDialogAnswer(answer);
        ChooseCommand(v, D::CmdAutoLayout);
        KvDialogReset();
        return;
      }
      case kEditText: {
        std::vector<SSymBase*> texts;
        for (SSymBase* t : InView(w))
          if (dynamic_cast<SSymText*>(t)) texts.push_back(t);
        if (SSymBase* t = Pick(texts, s.a)) Play(w, Click(Centre(v, t)));
        const char16_t* const words[] = {u"Order", u"x", u"Lines of text", u""};
        std::vector<KvInputItem> edit = Then(KeyScript(0x71 /* F2 */), TypeScript(words[s.b % 4]));
        edit = Then(edit, KeyScript(s.c % 4 == 0 ? VK_ESCAPE : VK_RETURN));
        Play(w, edit);
        return;
      }
      case kPainter: {
        // The format painter: the format taken from the selection as it
        // stands or from a symbol clicked, then given to a symbol clicked,
        // to one Shift-clicked to the selection, or to everything.
        std::vector<SSymBase*> in = InView(w, s.d % 3 == 0);
        if (s.a % 3 != 0 || v->GetSelection()->GetCount() == 0) {
          if (in.empty()) return;
          Play(w, Click(Centre(v, Pick(in, s.a / 3))));
        }
        if (!ChooseCommand(v, D::CmdGetFormat)) return;
        in = InView(w, s.d % 3 != 1);
        if (s.c % 3 == 2 || in.empty()) {
          ChooseCommand(v, V::CmdSelectAll);
        } else {
          Play(w, WithKeys(Click(Centre(v, Pick(in, s.b))), s.c % 3 == 1 ? KeysShift : KeysNone));
        }
        ChooseCommand(v, D::CmdSetFormat);
        return;
      }
      default: return;
    }
  }

  // ---- the checks

  void Invariants(const char* what) {
    if (!m_fault.empty()) return;
    for (int i = 0; i < 2; ++i) Expect(SessionState::Check(m_d[i], m_seen), what);
    for (int i = 0; i < 2 && m_fault.empty(); ++i) {
      Expect(SelectionFaults(i), what);
      Expect(HitFaults(i), what);
      Expect(LineRectFaults(i), what);
      Expect(GroupRectFaults(i), what);
      Expect(LinkEndFaults(i), what);
    }
  }

  // No link end lies off the symbol it is attached to, in view or not (the
  // drawing would put it back, outside any step).
  std::string LinkEndFaults(int w) {
    std::ostringstream out;
    for (SSymBase* s : Symbols(m_d[w], false))
      if (auto* link = dynamic_cast<SSymLinkBase*>(s))
        for (int end = 0; end < 2; ++end)
          if (link->EndOffItsSymbol(end))
            out << "window " << w << ": end " << end << " of " << m_names(s) << " lies off its symbol\n";
    return out.str();
  }

  // Painting both windows whole draws every symbol in view and changes
  // nothing: a drawing that mends the model (an end put back on its symbol)
  // shows a step that left work undone. `now` is the state before the paint.
  void PaintChangesNothing(const std::string& now, const char* what) {
    if (!m_fault.empty()) return;
    for (V* v : m_v) {
      ::InvalidateRect(v->GetSafeHwnd(), nullptr, TRUE);
      ::UpdateWindow(v->GetSafeHwnd());
    }
    ExpectDump(now, what);
  }

  // A group's rectangle is the union of its members' (one left without
  // members keeps the one it had).
  std::string GroupRectFaults(int w) {
    std::ostringstream out;
    for (SSymBase* s : Symbols(m_d[w], false)) {
      auto* group = dynamic_cast<SSymGroup*>(s);
      if (!group || group->m_children.GetCount() == 0) continue;
      SSymRect has = group->m_rect, fits = group->m_children.GetClipRect();
      has.Normalize();
      fits.Normalize();
      if (has != fits)
        out << "window " << w << ": " << m_names(s) << " has the rectangle (" << has.x1 << "," << has.y1 << ","
            << has.x2 << "," << has.y2 << ") where its members give (" << fits.x1 << "," << fits.y1 << ","
            << fits.x2 << "," << fits.y2 << ")\n";
    }
    return out.str();
  }

  // Every line's rectangle is the one its points, arrowheads and labels
  // give: a stale one shows only later, when something refits it.
  std::string LineRectFaults(int w) {
    std::ostringstream out;
    for (SSymBase* s : Symbols(m_d[w], false)) {
      auto* line = dynamic_cast<SSymPolyBase*>(s);
      if (!line) continue;
      SSymRect has = line->SSymBase::GetClipRect(0, 0), fits = line->FittedClipRect();
      has.Normalize();
      fits.Normalize();
      if (has != fits)
        out << "window " << w << ": " << m_names(s) << " has the rectangle (" << has.x1 << "," << has.y1 << ","
            << has.x2 << "," << has.y2 << ") where its points give (" << fits.x1 << "," << fits.y1 << "," << fits.x2
            << "," << fits.y2 << ")\n";
    }
    return out.str();
  }

  // The selection holds only live symbols of its window's diagram.
  std::string SelectionFaults(int w) {
    std::ostringstream out;
    SSymSelection* selection = m_v[w]->GetSelection();
    for (int i = 0; i < selection->GetCount(); ++i) {
      SSymBase* s = SSymBase::FromInterface(selection->GetAt(i));
      if (!s) continue;  // a row's mark
      if (s->IsDeleted()) {
        out << "window " << w << " selects the deleted " << m_names(s) << "\n";
        continue;
      }
      SRepObject* top = s;
      for (int depth = 0; depth < 64; ++depth) {
        auto* sym = dynamic_cast<SSymBase*>(top);
        SRepObject* up = sym ? SRepObject::FromInterface(sym->m_owner.Get()) : nullptr;
        if (!up) break;
        top = up;
      }
      if (top != m_d[w]) out << "window " << w << " selects " << m_names(s) << " outside its diagram\n";
    }
    return out.str();
  }

  // A hit test at the centre of each symbol in view (links and the symbols
  // inside others left out) finds a symbol; a transparent symbol answers
  // only near its outline, so it is asked at the middle of its upper edge,
  // and a line of two points at the middle of its points (its labels may
  // reach out of its rectangle's centre).
  std::string HitFaults(int w) {
    std::ostringstream out;
    for (SSymBase* s : InView(static_cast<unsigned>(w))) {
      auto* line = dynamic_cast<SSymPolyBase*>(s);
      if (line && line->ListPoints().GetCount() > 2) continue;
      const SSymRect r = line && line->ListPoints().GetCount() == 2
                             ? SSymRect(line->ListPoints()[0].x, line->ListPoints()[0].y, line->ListPoints()[1].x,
                                        line->ListPoints()[1].y)
                             : s->GetClipRect(0, 0);
      // A line no longer on screen than the hit square (6 pixels) lies
      // wholly inside the square asked at its centre: only its ends answer.
      if (line) {
        const POINT a = ClientOf(m_v[w], SSymPoint(r.x1, r.y1)), b = ClientOf(m_v[w], SSymPoint(r.x2, r.y2));
        if (std::abs(a.x - b.x) <= 6 && std::abs(a.y - b.y) <= 6) continue;
      } else if (std::llabs(static_cast<long long>(r.x2) - r.x1) < 3 * 72 ||
                 std::llabs(static_cast<long long>(r.y2) - r.y1) < 3 * 72) {
        // Shapes answer through regions of 72 units a cell, their corners
        // and the point truncated toward zero: one only a cell or two
        // across may hold no cell at its centre (one astride an axis).
        continue;
      }
      SSymPoint at = r.GetCenter();
      const bool outline = !line && (s->Flags & SSymBase::FlagTransparent);
      if (outline) at.y = std::max(r.y1, r.y2);
      if (!m_v[w]->HitTest(at, 0, nullptr))
        out << "window " << w << ": nothing hit at the " << (outline ? "outline of " : "centre of ") << m_names(s)
            << ", a " << typeid(*s).name() << " (" << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << ")\n";
    }
    return out.str();
  }

  // Both diagrams written with the repository's stream manager, each read
  // into a session of its own as a saved file is opened again: the diagram
  // read is the one written to the whole dump (every symbol's class,
  // rectangle, format, text, owner, ends, points, links in order, labels,
  // lanes), the stream it writes is the one it was read from, and the
  // reading reports nothing. Writing changes nothing of what was written.
  // Each difference is a fault of its own kind (what differs, in which
  // kind of symbol), so that KV_WINDOW_SESSION_IGNORE can look past one
  // kind at a time and a list of steps is reduced to one that fails in the
  // same way.
  //
  // For a survey by hand: KV_WINDOW_SESSION_READ_BACK_ONLY (texts separated
  // by '|') takes only the differences of kinds that hold one of them; with
  // KV_WINDOW_SESSION_READ_BACK_LOG set, every difference is printed
  // ("read-back difference at step N: kind: lines") and the session goes on.
  void ReadBack() {
    const std::string before = Dumps();
    const char* only = std::getenv("KV_WINDOW_SESSION_READ_BACK_ONLY");
    const bool log = std::getenv("KV_WINDOW_SESSION_READ_BACK_LOG") != nullptr;
    for (int i = 0; i < 2 && m_fault.empty(); ++i)
      for (const auto& [what, fault] : ReadBackFaults(m_d[i])) {
        if (only) {
          bool taken = false;
          std::istringstream kinds(only);
          for (std::string k; std::getline(kinds, k, '|');) taken = taken || (!k.empty() && what.find(k) != std::string::npos);
          if (!taken) continue;
        }
        if (log) {
          std::printf("read-back difference at step %zu: %s: %s diagram: %s\n", m_stepIndex, what.c_str(),
                      i ? "second" : "first", fault.c_str());
          continue;
        }
        Expect((i ? "second diagram: " : "first diagram: ") + fault, what.c_str());
        if (!m_fault.empty()) break;
      }
    ExpectDump(before, "writing the diagrams changed them");
  }
  // The differences between the diagram and itself written and read back,
  // each as its kind and the lines that differ.
  static std::vector<std::pair<std::string, std::string>> ReadBackFaults(SSymDiagramImpl* diagram) {
    std::vector<std::pair<std::string, std::string>> out;
    kvtest::Reloaded read;
    kvtest::ReloadInNewSession({static_cast<ISRepObjectBase*>(diagram)}, read);
    std::set<SRepObject*> made;
    for (ISRepObject* o : read.objects) made.insert(SRepObject::FromInterface(o));
    // (The holds between the links read and their ends are let go before
    // the objects are.)
    struct LetGo {
      std::set<SRepObject*>& made;
      ~LetGo() { LetGoOfLinks(made); }
    } letGo{made};
    if (FAILED(read.saved) || FAILED(read.loaded) || read.objects.empty()) {
      out.emplace_back("not written or not read", "written " + std::to_string(read.saved) + ", read " +
                                                      std::to_string(read.loaded));
      return out;
    }
    if (std::getenv("KV_WINDOW_SESSION_TRACE"))
      std::printf("written:\n%sread and written again:\n%s",
                  kvtest::StreamText(read.bytes.data(), read.bytes.size()).c_str(),
                  kvtest::WrittenText(read.objects).c_str());
    TObjectNames wn, rn;
    const std::string want = WholeDump(diagram, wn);
    const std::string got = WholeDump(SRepObject::FromInterface(read.objects.front()), rn);
    for (const WholeDumpDifference& d : WholeDumpDifferences(want, got))
      out.emplace_back("read back with another " + d.Kind(), "\n  want " + d.want + "\n  got  " + d.got);
    // (The same bytes are the same text: the texts are made only to name
    // a difference.)
    SOutputGlobal again;
    if (FAILED(SRepStreamManager().Save(again, read.objects))) {
      out.emplace_back("not written again", "");
    } else if (again.GetSize() != read.bytes.size() ||
               !std::equal(read.bytes.begin(), read.bytes.end(), again.GetData())) {
      const std::string written = kvtest::StreamText(read.bytes.data(), read.bytes.size());
      for (const auto& [kind, lines] :
           StreamDifferences(written, kvtest::StreamText(again.GetData(), again.GetSize()), read.objects))
        out.emplace_back("written again with another " + kind, lines);
    }
    if (!read.silent) out.emplace_back("the reading reported a fault", SExceptionDialog::Log().front().text.ToUtf8());
    return out;
  }
  // The attributes (and the object lines, links and orders) in which two
  // stream texts differ, each as "<code> of a <class>" and both lines; the
  // class is that of the object read at the line's index.
  static std::vector<std::pair<std::string, std::string>> StreamDifferences(
      const std::string& want, const std::string& got, const std::vector<ISRepObject*>& read) {
    auto keyed = [](const std::string& text) {
      std::map<std::string, std::string> out;
      std::istringstream in(text);
      for (std::string l; std::getline(in, l);) {
        std::istringstream words(l);
        std::string a, b;
        words >> a >> b;
        // "  #3 ListPt ..." by its object and code; "#3 class ..." by its
        // object; the links and orders by the whole line.
        const std::string key = l.rfind("  #", 0) == 0 ? a + " " + b : l.rfind("#", 0) == 0 ? a : l;
        out[key] += l + "\n";
      }
      return out;
    };
    const std::map<std::string, std::string> a = keyed(want), b = keyed(got);
    std::set<std::string> keys;
    for (const auto& [k, v] : a) keys.insert(k);
    for (const auto& [k, v] : b) keys.insert(k);
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& k : keys) {
      auto x = a.find(k), y = b.find(k);
      if (x != a.end() && y != b.end() && x->second == y->second) continue;
      std::string kind = k;
      if (k.rfind("#", 0) == 0) {
        const std::size_t index = static_cast<std::size_t>(std::atoi(k.c_str() + 1));
        SRepObject* o = index < read.size() ? SRepObject::FromInterface(read[index]) : nullptr;
        const std::size_t space = k.find(' ');
        kind = (space == std::string::npos ? std::string("object") : k.substr(space + 1)) + " of a " +
               (o ? typeid(*o).name() : "missing object");
      } else {
        kind = k.substr(0, k.find(' ')) + " of the stream";
      }
      out.emplace_back(kind, "\n  want " + (x == a.end() ? std::string("(none)\n") : x->second) + "  got  " +
                                 (y == b.end() ? std::string("(none)\n") : y->second));
    }
    return out;
  }

  // Undoing every step gives the first state; redoing every one the last.
  void Checkpoint() {
    const std::string last = Dumps();
    const int steps = m_session->GetUndoCount(), redo = m_session->GetRedoCount();
    for (int i = 0; i < steps && m_fault.empty(); ++i)
      if (FAILED(m_session->Undo())) Expect("failed", "undo to the start");
    if (!m_fault.empty()) return;
    if (m_session->CanUndo()) Expect("steps left after undoing the count", "undo to the start");
    ExpectDump(m_at.front(), "undo to the start");
    Invariants("invariants at the start");
    for (int i = 0; i < steps && m_fault.empty(); ++i)
      if (FAILED(m_session->Redo())) Expect("failed", "redo to the end");
    if (!m_fault.empty()) return;
    if (m_session->GetRedoCount() != redo) Expect("the redo stack changed", "redo to the end");
    ExpectDump(last, "redo to the end");
    Invariants("invariants at the end");
  }

  Lockouts m_lockouts;
  // Both diagrams are written and read back after every so many steps
  // (KV_WINDOW_SESSION_READ_BACK; 0 never) and after the last one.
  int m_readBackEvery = ReadBackEvery();
  std::set<SRepObject*> m_seen;
  TObjectNames m_names;
  std::vector<std::string> m_at;  // the dumps after each count of user steps
  std::vector<int> m_groups, m_redoGroups;  // the undo steps of each user step done, and undone
  std::vector<std::string>* m_record = nullptr;
  const std::vector<std::string>* m_twin = nullptr;
  std::size_t m_stepIndex = 0;
  std::string m_fault;
  std::size_t m_failedAt = 0;
};

// The weights of the twin sessions: lockouts far more often, the rest as
// in the others.
const int kTwinWeights[kKinds] = {10, 5, 8, 4, 6, 3, 4, 9, 3, 1, 2, 5, 3, 6, 3, 6, 2, 0};

// The setters the generator's lockout steps hold (see `Step`): 2, every
// kind with a line's label setters, unless KV_WINDOW_SESSION_SETTERS says
// otherwise (1 leaves the label setters out).
unsigned SettersLevel() {
  if (const char* given = std::getenv("KV_WINDOW_SESSION_SETTERS"))
    return static_cast<unsigned>(std::clamp(std::atoi(given), 0, 2));
  return 2;
}

// Half the layouts are followed by a person's work on the diagram as laid
// out: everything selected and ungrouped, a link drawn, a line width picked
// on the format sheet for the symbol the link ends on, everything selected
// and grouped, and the format painter taking the group's own format (from
// the selection: a pen its members do not share reads as mixed) to the
// group clicked or to everything. The members and the links between them
// meet that format together, the pens and then the shadow, in one step.
// (The numbers come from the layout's own, so that the steps a seed draws
// stay those it drew before.)
void AfterLayout(const Step& layout, std::vector<Step>& steps) {
  if ((layout.d / 7) % 2 != 0) return;
  std::mt19937 rng(layout.d ^ layout.c * 2654435761u);
  auto r = [&rng] { return static_cast<unsigned>(rng()); };
  auto command = [](UINT id) {
    return static_cast<unsigned>(std::find(std::begin(kCommands), std::end(kCommands), id) - std::begin(kCommands));
  };
  const unsigned w = layout.w, from = r(), to = r(), k = SettersLevel();
  steps.push_back(Step{kCommand, w, command(V::CmdSelectAll), r(), r(), r(), k});
  steps.push_back(Step{kCommand, w, command(D::CmdUngroup), r(), r(), r(), k});
  steps.push_back(Step{kLink, w, from, to, r(), r(), k});
  // (a: a symbol's centre, b: the one the link ends on; c: no Shift; d: no link.)
  steps.push_back(Step{kClick, w, 1 + 5 * (r() % 1000), to, 1 + 4 * (r() % 1000), 1 + 3 * (r() % 1000), k});
  // (a: OK; b: the line page; d: a line width picked.)
  steps.push_back(Step{kFormat, w, 1 + 5 * (r() % 1000), 1 + 5 * (r() % 1000), r(), 5 + 7 * (r() % 1000), k});
  steps.push_back(Step{kCommand, w, command(V::CmdSelectAll), r(), r(), r(), k});
  steps.push_back(Step{kCommand, w, command(D::CmdGroup), r(), r(), r(), k});
  // (a: the selection's format; c: the group clicked, or everything.)
  steps.push_back(Step{kPainter, w, 3 * (r() % 1000), r(), 3 * (r() % 1000) + 2 * (r() % 2), r(), k});
}

std::vector<Step> Steps(unsigned seed, int count, const int* given = nullptr) {
  std::mt19937 rng(seed);
  // Weights: creation and selection often, every kind reached
  // (KV_WINDOW_SESSION_WEIGHTS, numbers separated by commas, replaces them).
  int weights[kKinds] = {10, 5, 8, 4, 6, 3, 4, 9, 3, 1, 2, 5, 3, 2, 3, 2, 2, 0};
  if (given) std::copy(given, given + kKinds, weights);
  if (const char* given = std::getenv("KV_WINDOW_SESSION_WEIGHTS")) {
    std::istringstream in(given);
    std::string w;
    for (int i = 0; i < kKinds && std::getline(in, w, ','); ++i) weights[i] = std::atoi(w.c_str());
  }
  std::discrete_distribution<int> kind(std::begin(weights), std::end(weights));
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    Step s{kind(rng),
           static_cast<unsigned>(rng() % 2),
           static_cast<unsigned>(rng()),
           static_cast<unsigned>(rng()),
           static_cast<unsigned>(rng()),
           static_cast<unsigned>(rng()),
           SettersLevel()};
    steps.push_back(s);
    // (The twins follow their layouts alike: the group a layout leaves meets
    // a lockout's setters in other orders than a group made by hand.)
    if (s.kind == kLayout) AfterLayout(s, steps);
    if (i % 100 == 99) steps.push_back(Step{kCheckpoint, 0, 0, 0, 0, 0});
  }
  return steps;
}

// More steps in the plain build; the sanitizer build walks the first steps
// of each seed, for memory faults on the same paths.
int StepsPerSeed() { return EnvNumber("KV_WINDOW_SESSION_STEPS", kvtest::PlainOrSanitized(300, 150)); }

class WindowSessionTest : public ToolsFixture {
 protected:
  void SetUp() override {
    ToolsFixture::SetUp();
    KvSetMessageBoxQuiet(true);
    SSymViewEdit::ForgetEditInPlaceSetting();
  }
  void TearDown() override {
    KvClearMessageBoxLog();
    ToolsFixture::TearDown();
  }
  // Plays the steps in sessions of their own: one, or with `twin` two,
  // the first with every lockout applied and the second with each of their
  // commands given directly, whose diagrams must be the first one's after
  // every step. The fault in words; `run` takes how many steps ran up to it.
  std::string PlaySteps(const std::vector<Step>& steps, Play play, std::size_t* run = nullptr) {
    std::string fault;
    std::size_t ran = 0;
    if (play == Play::Alone) {
      WindowSession session(m_frame);
      fault = session.Run(steps);
      ran = session.StepsRun();
    } else {
      std::vector<std::string> first;
      {
        WindowSession session(m_frame, play == Play::Twins ? Lockouts::Applied : Lockouts::AsSteps);
        fault = session.Run(steps, &first);
        ran = session.StepsRun();
      }
      if (fault.empty()) {
        // (The second session's objects land elsewhere in memory than the
        // first one's, in another order: the heap and the symbols' pools
        // are given another history meanwhile.)
        TAllocHistory held(1);
        ChurnSymbolPools(held);
        WindowSession session(m_frame, play == Play::Twins ? Lockouts::Direct : Lockouts::AsSteps);
        fault = session.Run(steps, nullptr, &first);
        if (!fault.empty()) fault = (play == Play::Twins ? "given directly: " : "the second session: ") + fault;
        ran = session.StepsRun();
      }
    }
    if (run) *run = ran;
    return fault;
  }
  // Runs the steps; on a fault, fails naming the seed and the shortest
  // list of steps found that fails the same way. Answers the seconds the
  // first run took.
  double RunSteps(const std::string& name, std::vector<Step> steps, Play twin = Play::Alone) {
    std::string fault;
    const auto start = std::chrono::steady_clock::now();
    {
      std::size_t ran = 0;
      fault = PlaySteps(steps, twin, &ran);
      steps.resize(std::min(steps.size(), ran));
      m_stepsRun = steps.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (fault.empty()) return seconds;
    // The same kind of fault: what was checked, not where.
    auto kind = [](const std::string& f) {
      const std::size_t at = f.find("): ");
      const std::size_t from = at == std::string::npos ? 0 : at + 3;
      return f.substr(from, f.find(':', from) - from);
    };
    const std::vector<Step> shortest = ReduceSteps(
        steps, [&](const std::vector<Step>& some) { return kind(PlaySteps(some, twin)) == kind(fault); },
        EnvNumber("KV_WINDOW_SESSION_REDUCE", 150));
    const std::string shortestFault = PlaySteps(shortest, twin);
    ADD_FAILURE() << name << ": " << fault << "\nshortest failing steps (" << shortest.size() << "):\n"
                  << Text(shortest) << "which fail with: " << shortestFault;
    return seconds;
  }
  std::size_t m_stepsRun = 0;  // by the last RunSteps up to its fault
};

// Seeds that keep every promise to their depth.
class WindowSessionSeed : public WindowSessionTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(WindowSessionSeed, KeepsItsPromisesAtEveryStep) {
  RunSteps("seed " + std::to_string(GetParam()), Steps(GetParam(), StepsPerSeed()));
}

// As many seeds as run in about a minute under the sanitizers.
INSTANTIATE_TEST_SUITE_P(Seeds, WindowSessionSeed, ::testing::Range(1u, 51u));

// Seeds whose lockouts, all applied, leave after every step the diagrams
// their commands given directly leave.
class WindowSessionTwin : public WindowSessionTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(WindowSessionTwin, AnAppliedLockoutLeavesWhatItsCommandLeaves) {
  RunSteps("twin seed " + std::to_string(GetParam()), Steps(GetParam(), StepsPerSeed(), kTwinWeights), Play::Twins);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WindowSessionTwin, ::testing::Range(1u, 21u));

// Seeds played twice, one session after the other in the process (the
// second one's objects elsewhere in memory): the second leaves every step
// as the first did.
class WindowSessionAgain : public WindowSessionTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(WindowSessionAgain, ALaterSessionBehavesAsTheFirst) {
  RunSteps("seed " + std::to_string(GetParam()) + " again", Steps(GetParam(), StepsPerSeed()), Play::Again);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WindowSessionAgain, ::testing::Range(101u, 105u));

// KV_WINDOW_SESSION_SEEDS seeds of KV_WINDOW_SESSION_STEPS steps (none
// unless asked); each repetition goes on with the next seeds. The steps per
// second go to the output.
TEST_F(WindowSessionTest, ManySeedsByHand) {
  const int seeds = EnvNumber("KV_WINDOW_SESSION_SEEDS", 0);
  if (seeds <= 0) GTEST_SKIP() << "set KV_WINDOW_SESSION_SEEDS to run";
  // KV_WINDOW_SESSION_TWIN=1 plays the twins instead, =2 each seed twice.
  const int mode = EnvNumber("KV_WINDOW_SESSION_TWIN", 0);
  const Play play = mode == 1 ? Play::Twins : mode == 2 ? Play::Again : Play::Alone;
  static int round = 0;
  const unsigned first = static_cast<unsigned>(EnvNumber("KV_WINDOW_SESSION_FIRST_SEED", 1) + round++ * seeds);
  for (unsigned seed = first; seed < first + static_cast<unsigned>(seeds); ++seed) {
    const std::vector<Step> steps = Steps(seed, StepsPerSeed(), play == Play::Twins ? kTwinWeights : nullptr);
    const double seconds = RunSteps("seed " + std::to_string(seed), steps, play);
    std::printf("seed %u: %zu steps in %.2f s, %.0f steps/s\n", seed, m_stepsRun, seconds,
                static_cast<double>(m_stepsRun) / seconds);
  }
}


// Short sessions the seeds once failed on.
struct Case {
  const char* name;
  std::vector<Step> steps;
  bool twin = false;  // played as twins
};
const Case kCases[] = {
    // An ellipse resized to two pixels high across the horizontal axis:
    // its region holds no cell at its centre.
    {"EllipseResizedFlatAcrossTheAxis",
     {{kShape, 1, 258309551u, 3438610481u, 4018734916u, 4234403527u},
      {kDragAcross, 1, 3121553771u, 136054056u, 3141212731u, 445645245u},
      {kResize, 0, 1567155688u, 3068873243u, 2945157114u, 2489025722u}}},
    // A line's end dragged by its corner handle to within a few pixels of
    // the other end: the line is hit only at its ends, not at its centre.
    {"LineResizedShorterThanTheHitSquare",
     {{kShape, 1, 2427461219u, 2413804538u, 1152134822u, 2857793327u},
      {kShape, 0, 1762997350u, 1952244440u, 3986982086u, 2099460038u},
      {kShape, 1, 4004676606u, 2251136905u, 2182217854u, 2086377075u},
      {kShape, 0, 609025037u, 5299318u, 1849380569u, 3457304055u},
      {kShape, 0, 2145842796u, 3754064806u, 3932486887u, 384919709u},
      {kDragMove, 1, 1471927419u, 868167153u, 1639490140u, 2180875666u},
      {kShape, 0, 3563895430u, 1316513829u, 3390706499u, 767560760u},
      {kCommand, 1, 2024346958u, 3703106505u, 162251501u, 4284193641u},
      {kUndo, 0, 2732643104u, 924642954u, 737651345u, 1547012317u},
      {kShape, 0, 2709781039u, 1099591530u, 20607779u, 2107196538u},
      {kLockoutApplied, 1, 1133319665u, 1117027419u, 3648652821u, 1132163774u},
      {kDragMove, 0, 3405938553u, 2405680327u, 1219345027u, 1648139572u},
      {kDragAcross, 0, 3877157535u, 2918652268u, 3237291010u, 3151862531u},
      {kShape, 1, 501111687u, 351692838u, 1850006324u, 2742697300u},
      {kShape, 1, 996942221u, 3975261360u, 3960537615u, 2802251974u},
      {kShape, 1, 3957112856u, 1988607313u, 926158182u, 1522246528u},
      {kShape, 1, 1050206338u, 3635884754u, 37412956u, 1060505270u},
      {kShape, 1, 1164822884u, 1669527814u, 3540047249u, 4157774095u},
      {kShape, 1, 1727289895u, 1729934057u, 3561563552u, 2994189236u},
      {kShape, 1, 3627939989u, 1317608234u, 753139807u, 292992429u},
      {kShape, 1, 585844395u, 1512764949u, 3218241239u, 645183836u},
      {kShape, 1, 3924293515u, 1859163240u, 1570765862u, 3688598545u},
      {kShape, 1, 527911051u, 3956597312u, 2963712113u, 1115383603u},
      {kShape, 1, 3221418694u, 516850509u, 3049593897u, 850740676u},
      {kDragAcross, 0, 2784923493u, 627318805u, 3065839552u, 1618528125u},
      {kResize, 1, 885609730u, 796289973u, 2468242528u, 1925556666u}}},
    // A line dragged in a lockout that is applied, the window painted
    // before it applies: the drawing mends no link end against the
    // rectangles its pending records will give.
    {"DragInAnAppliedLockoutPaintedBeforeItApplies",
     {{kShape, 1, 1289220589u, 1903527670u, 948554356u, 2442658295u},
      {kShape, 1, 1225208718u, 1729107205u, 3212860481u, 3379471247u},
      {kShape, 1, 3961465666u, 1246064226u, 737781935u, 2690923246u},
      {kLayout, 1, 290881651u, 2317399205u, 1526615737u, 3437984385u},
      {kLink, 1, 1345887757u, 34374096u, 352143534u, 44832605u},
      {kShape, 0, 3853573586u, 2714554823u, 963178272u, 410041617u},
      {kDragMove, 1, 1382840256u, 378022719u, 4171810381u, 429031727u},
      {kLockoutApplied, 1, 3959212322u, 1069884662u, 3790612307u, 854166884u},
      {kLockoutApplied, 1, 2238989052u, 1572907779u, 1823149760u, 3908032051u}}},
    // A shape drawn from its top corner down keeps its corners in that
    // order; a resize by a handle, undone, gives them back so, not turned.
    {"ShapeDrawnDownwardsResizedAndUndone",
     {{kShape, 0, 1539031884u, 774411578u, 4076328470u, 3104697122u},
      {kShape, 0, 3219016556u, 901008054u, 773435131u, 1342691176u},
      {kShape, 0, 348460497u, 737339786u, 1752143705u, 3599822687u},
      {kDragMove, 0, 3795284180u, 585117909u, 3830880610u, 2981781295u}}},
    // An ellipse drawn downwards made as high as another by the align
    // command: the undo gives it back its rectangle as it was, not turned.
    {"AlignHeightOfAShapeDrawnDownwardsUndone",
     {{kShape, 1, 3608417695u, 4281236519u, 2625120267u, 4288383731u},
      {kShape, 0, 1610675192u, 1322661344u, 3193743424u, 236064855u},
      {kShape, 0, 4065687579u, 3258673847u, 3823289408u, 3688527051u},
      {kDragAcross, 1, 3404321052u, 3292958342u, 1307671954u, 18890067u},
      {kShape, 0, 20913521u, 634473225u, 888841652u, 172347476u},
      {kLink, 0, 391454023u, 3411880703u, 903916996u, 4173956055u},
      {kClick, 0, 889059667u, 162863201u, 2089401796u, 1157324362u},
      {kCommand, 0, 2970437635u, 2831294467u, 3875049595u, 3440453657u}}},
    // A line drawn downwards, in a window scrolled by an arrow key: the
    // redo of its creation gives it the rectangle it was made with.
    {"LineDrawnDownwardsRedone",
     {{kArrow, 1, 4108289372u, 2531048010u, 1120896190u, 3005439278u},
      {kShape, 1, 1778356919u, 4079953217u, 2982425969u, 2117674829u}}},
    // A symbol at the end of a bent link dragged and the drag undone: the
    // link's last point goes back with it.
    {"DragOfTheEndOfABentLinkUndone",
     {{kShape, 0, 3103717364u, 2422081230u, 680546909u, 3122188493u},
      {kShape, 0, 3312684417u, 1052238019u, 3505304600u, 3260412990u},
      {kLink, 0, 3188376427u, 1681969302u, 2509335551u, 2380649664u},
      {kShape, 0, 4128976239u, 892440658u, 2796802934u, 2880942658u},
      {kDragMove, 0, 1516957791u, 580619379u, 730742537u, 2223134595u}}},
    // Two lines made as high as each other: the undo gives back their very
    // points, not points scaled back.
    {"AlignHeightOfLinesUndone",
     {{kShape, 1, 694146299u, 839363226u, 4031736043u, 2496917590u},
      {kShape, 1, 492532631u, 3464951196u, 57759228u, 1102350548u},
      {kCommand, 1, 1157561103u, 2464819569u, 2368991354u, 1891156577u},
      {kCommand, 1, 69314151u, 4045370605u, 4284780707u, 3736238330u}}},
    // The same with another pair of lines: the redo makes the lines' points
    // as the command made them.
    {"AlignHeightOfLinesRedone",
     {{kShape, 1, 2810299200u, 53927532u, 557356243u, 309127192u},
      {kShape, 1, 694146299u, 839363226u, 4031736043u, 2496917590u},
      {kCommand, 1, 1157561103u, 2464819569u, 2368991354u, 1891156577u},
      {kCommand, 1, 69314151u, 4045370605u, 4284780707u, 3736238330u}}},
    // A shape whose fill is taken away is hit near its outline, not at its
    // centre.
    {"ShapeWithoutFillHitAtItsOutline",
     {{kShape, 0, 1644495277u, 36319715u, 3193192147u, 2902347128u},
      {kDragMove, 0, 2087407430u, 1707117330u, 390603228u, 383978962u},
      {kFormat, 0, 495522923u, 1415062862u, 2305892735u, 1674204695u}}},
    // A group holding a link's end, ungrouped: the undo gives the link back
    // its points, labels and rectangle as they were.
    {"UngroupOfALinkedGroupUndone",
     {{kShape, 1, 461683744u, 3358486024u, 969414228u, 2647112653u},
      {kShape, 1, 2810299200u, 53927532u, 557356243u, 309127192u},
      {kShape, 1, 694146299u, 839363226u, 4031736043u, 2496917590u},
      {kClick, 1, 353282141u, 2597235876u, 677556845u, 3559865646u},
      {kDragMove, 1, 1545398786u, 1641118818u, 1031726876u, 1764421326u},
      {kCommand, 1, 3319367325u, 1623171979u, 3030881725u, 341991419u},
      {kLink, 1, 243995136u, 3879777857u, 789961855u, 1805473557u},
      {kCheckpoint, 0, 0u, 0u, 0u, 0u},
      {kCommand, 1, 1017830215u, 1160246265u, 3975939448u, 67759702u}}},
    // A link's end dragged from a line onto another symbol: the undo gives
    // the link back its rectangle with its points.
    {"LinkEndDraggedOntoAnotherSymbolUndone",
     {{kShape, 1, 398986424u, 1267755400u, 752119164u, 804389582u},
      {kShape, 1, 1218721907u, 3370655643u, 923093187u, 2275564623u},
      {kShape, 1, 754192284u, 1444367312u, 3063692783u, 1744523081u},
      {kShape, 1, 229738550u, 707718796u, 1855997535u, 3836119556u},
      {kShape, 1, 588195182u, 1503691164u, 1368862106u, 1973417484u},
      {kShape, 1, 1835572234u, 4053020361u, 435888303u, 3395266297u},
      {kDragMove, 1, 2395061388u, 725624234u, 1898388716u, 2030954352u},
      {kCommand, 1, 1292170419u, 1768745221u, 1384619266u, 930380731u},
      {kShape, 1, 4205843675u, 931189674u, 350491778u, 2351906482u},
      {kDragAcross, 1, 3684121282u, 2680236679u, 227960705u, 3961803759u},
      {kLink, 1, 2661303452u, 164726077u, 1905492242u, 1737737305u},
      {kLayout, 1, 4249162263u, 3019264379u, 1931627777u, 914651037u},
      {kShape, 1, 1207630826u, 1333449723u, 1719937710u, 3029029745u},
      {kDragMove, 1, 1290855281u, 440534975u, 3140387003u, 286004715u},
      {kDragMove, 1, 1566552676u, 4226016269u, 2891985820u, 1599207060u},
      {kDragAcross, 1, 1095618301u, 1224861606u, 3329352314u, 1397015919u},
      {kShape, 1, 2822810637u, 1714474560u, 1138247356u, 918607424u},
      {kDragMove, 1, 2708412377u, 1373856681u, 2736953027u, 1976780124u}}},
    // A symbol given a new format is still hit at its centre.
    {"HitAtTheCentreAfterAFormat",
     {{kArrow, 1, 2200320217u, 2921603658u, 1487742371u, 4167954624u},
      {kArrow, 1, 675628893u, 54733073u, 581789754u, 2923425172u},
      {kShape, 1, 2681071386u, 1937767938u, 665286352u, 3216867617u},
      {kClick, 1, 1609043051u, 131797133u, 3529674143u, 3735798101u},
      {kFormat, 1, 721776987u, 985482690u, 4075957823u, 642870299u}}},
    // A linked pair dragged, the drag undone, then dragged again with a
    // link between them: the undo gives the link back its rectangle.
    {"LinkRectangleAfterTheUndoOfADrag",
     {{kShape, 0, 3103717364u, 2422081230u, 680546909u, 3122188493u},
      {kShape, 0, 3312684417u, 1052238019u, 3505304600u, 3260412990u},
      {kLink, 0, 3188376427u, 1681969302u, 2509335551u, 2380649664u},
      {kDragMove, 0, 4113413007u, 3037891181u, 205119458u, 3538595268u},
      {kCommand, 0, 2931759067u, 3368843563u, 3415841930u, 4176930713u},
      {kArrow, 0, 4262931618u, 3098042511u, 323989836u, 1691647269u},
      {kShape, 0, 533390725u, 3907738070u, 2907783231u, 3290531962u},
      {kDragMove, 0, 3980528623u, 1531966423u, 810727726u, 2809712486u},
      {kShape, 0, 4128976239u, 892440658u, 2796802934u, 2880942658u},
      {kUndo, 0, 3659987202u, 3899438901u, 1594667211u, 2689404234u},
      {kLink, 0, 1209661197u, 611313857u, 2526338729u, 1546832368u},
      {kDragMove, 0, 1516957791u, 580619379u, 730742537u, 2223134595u},
      {kCommand, 0, 1056119157u, 505632153u, 3548977251u, 2338625314u},
      {kDragMove, 0, 3238451983u, 1669793627u, 3030602000u, 2459746207u}}},
    // A line with a link attached, spaced out by the align command and then
    // drawn: the link's end went with the line within the step, so that
    // the drawing has nothing to put right outside any step.
    {"LinkedLineSpacedThenDrawn",
     {{kShape, 1, 4034287169u, 3725779602u, 319874569u, 943346197u},
      {kShape, 1, 1586370291u, 388910740u, 999985353u, 2437761766u},
      {kShape, 1, 398936407u, 4220884599u, 4280580704u, 2934315698u},
      {kLink, 1, 779055648u, 1508642476u, 1408277640u, 3643616883u},
      {kCommand, 1, 2431763347u, 4137316916u, 154549606u, 3691816522u},
      {kShape, 0, 2445572856u, 2379836284u, 279497234u, 4274404726u},
      {kCommand, 1, 2890719508u, 1092894367u, 3664912640u, 2187281428u},
      {kShape, 0, 765667813u, 3381944815u, 1448622584u, 2640768636u}}},
    // A group holding lines resized by a handle: the undo gives each line
    // its very points, not points scaled back.
    {"ResizeOfAGroupHoldingLinesUndone",
     {{kShape, 1, 1056817104u, 2760276056u, 3231156420u, 3163509393u},
      {kShape, 1, 390515619u, 2368845070u, 3480255779u, 3755555407u},
      {kShape, 1, 3945098057u, 1398872848u, 3919364536u, 712140924u},
      {kShape, 1, 592027698u, 650414370u, 3404272278u, 3702028452u},
      {kShape, 1, 78367065u, 300092624u, 2084806983u, 68336757u},
      {kDragMove, 1, 2260859683u, 2159324519u, 1604758162u, 3395903826u},
      {kDragMove, 1, 3825008721u, 1915335784u, 1750068441u, 3074725238u},
      {kShape, 1, 57647906u, 4246030487u, 3510281733u, 3013671484u},
      {kArrow, 1, 1484652976u, 3334439262u, 4166685707u, 466127596u},
      {kLockout, 1, 222465835u, 3122226222u, 3144023659u, 1167348744u},
      {kUndo, 1, 3352796810u, 1913665756u, 413936430u, 2720341421u},
      {kCommand, 1, 1432717103u, 2909097314u, 2150669707u, 2265289733u},
      {kUndo, 0, 2980948864u, 1719121172u, 1255879662u, 1778777807u},
      {kCommand, 1, 1895436984u, 3667642748u, 1568939741u, 2981013009u},
      {kBand, 1, 593733600u, 1321480280u, 3343575370u, 1893757313u}}},
    // A paste inside a lockout that is then abandoned: the pasted symbol
    // goes, and with it its place in the window's selection.
    {"PasteInAnAbandonedLockoutLeavesNoSelection",
     {{kShape, 1, 327375074u, 1573445577u, 2479432306u, 2905636840u},
      {kClick, 1, 459006551u, 542346232u, 3916528845u, 859430481u},
      {kCommand, 1, 1831800397u, 1075738303u, 3380056264u, 2430266742u},
      {kLockout, 1, 3384268211u, 4286576454u, 4208981800u, 3072119149u}}},
    // The same after a cut taken back by an undo in the other window.
    {"PasteAfterAnUndoneCutInAnAbandonedLockout",
     {{kShape, 0, 3866272724u, 1641479781u, 2996173543u, 3782227714u},
      {kDragMove, 0, 1149131001u, 995474246u, 1726266613u, 261792234u},
      {kCommand, 0, 4200224691u, 2180344655u, 1095523392u, 1456925766u},
      {kUndo, 1, 946809319u, 434316432u, 2162304092u, 3179104091u},
      {kLockout, 0, 1636304204u, 2537406512u, 4060795016u, 2428344193u}}},
    // Lines spaced evenly, one of them at the end of a link: the link's end
    // goes with the line, so that a later click (and the drawing it brings)
    // leaves the diagram as it is.
    {"SpacedLineTakesTheEndOfItsLink",
     {{kShape, 0, 3817395608u, 1354455057u, 4231858717u, 3851562659u},
      {kShape, 1, 2398903941u, 3026521653u, 3403747613u, 1774090583u},
      {kClick, 0, 2204010498u, 3562007624u, 580514051u, 1503704167u},
      {kShape, 1, 1630051834u, 2095116666u, 1931021669u, 1580139312u},
      {kLink, 1, 3324172906u, 1193503833u, 2480109914u, 2601376600u},
      {kLockout, 1, 922777248u, 299279759u, 3318975136u, 1021266380u},
      {kShape, 1, 1151263219u, 1300736444u, 4248542192u, 118427198u},
      {kLayout, 0, 1292517989u, 4077512696u, 1906562809u, 2260668134u},
      {kShape, 0, 2820850015u, 2499394526u, 4009269231u, 2332715002u},
      {kArrow, 1, 3917742121u, 4146987756u, 1613382541u, 112990292u},
      {kCommand, 0, 706792844u, 1567596758u, 50437482u, 1538945483u},
      {kDragAcross, 1, 1516314146u, 2934689958u, 392087140u, 2187716424u},
      {kClick, 1, 2227639339u, 483722596u, 2030125737u, 3069367709u},
      {kArrow, 1, 1050942052u, 433507465u, 3029376676u, 2268551986u},
      {kDragMove, 1, 1778824787u, 3457025189u, 3560323939u, 2176246138u},
      {kCheckpoint, 0, 0u, 0u, 0u, 0u},
      {kClick, 1, 2927080174u, 1208038980u, 3006016021u, 4049993732u},
      {kShape, 0, 2694650365u, 1700940807u, 1204683121u, 2415462097u},
      {kClick, 1, 3046687778u, 2590500134u, 1081217052u, 4052488644u},
      {kCommand, 1, 4132229555u, 3720872562u, 22688437u, 2056251419u},
      {kCommand, 1, 336009561u, 4130604537u, 47113636u, 1291440047u},
      {kCommand, 0, 1569668091u, 48321638u, 1906965529u, 1838865916u},
      {kClick, 1, 3330884716u, 360029454u, 727304684u, 3512737435u}}},
    // A line at the end of a link that another link ends on, given new
    // points by a drag: the undo gives both links back.
    {"LinkOnALinkGivenBackAfterALineIsDragged",
     {{kShape, 1, 2083814687u, 1146014426u, 2717587860u, 2667749500u},
      {kDragAcross, 1, 578016451u, 2141303910u, 2205801220u, 2520273834u},
      {kUndo, 1, 342074693u, 4164539480u, 2170015428u, 1275684142u},
      {kShape, 1, 398986424u, 1267755400u, 752119164u, 804389582u},
      {kShape, 1, 1218721907u, 3370655643u, 923093187u, 2275564623u},
      {kShape, 1, 706174620u, 797101847u, 1933711012u, 567329781u},
      {kLink, 1, 3725375354u, 971934604u, 3403032367u, 3698085715u},
      {kShape, 1, 754192284u, 1444367312u, 3063692783u, 1744523081u},
      {kShape, 1, 229738550u, 707718796u, 1855997535u, 3836119556u},
      {kDragMove, 1, 299189983u, 757189894u, 4016453961u, 2594765139u},
      {kDragMove, 1, 2683491829u, 2417454132u, 1161606706u, 2316967752u},
      {kShape, 1, 661708951u, 3044726132u, 3213430227u, 2307715216u},
      {kClick, 1, 866050273u, 2078994248u, 4209770482u, 4116786568u},
      {kCommand, 1, 962078335u, 4177587403u, 4042348048u, 878502188u},
      {kLink, 1, 2348547924u, 1718607713u, 2044356091u, 1522111841u},
      {kDragMove, 1, 573401251u, 2809947712u, 122443390u, 2550095471u},
      {kLayout, 1, 598112895u, 2374171850u, 1429249493u, 1144994631u},
      {kLink, 1, 3196554709u, 3271152111u, 1821952257u, 1150062717u},
      {kLink, 1, 2474947842u, 602086485u, 2432079254u, 1033215567u},
      {kShape, 1, 2174347964u, 3385548768u, 3654725322u, 1186215450u},
      {kShape, 1, 1228162202u, 441304790u, 1329395287u, 2037124980u},
      {kUndo, 0, 2057056604u, 15347804u, 519007067u, 2127134798u},
      {kShape, 1, 588195182u, 1503691164u, 1368862106u, 1973417484u},
      {kShape, 1, 1835572234u, 4053020361u, 435888303u, 3395266297u},
      {kDragMove, 1, 2395061388u, 725624234u, 1898388716u, 2030954352u},
      {kClick, 1, 3137624077u, 1303891079u, 115732980u, 1192510848u},
      {kCommand, 1, 1292170419u, 1768745221u, 1384619266u, 930380731u},
      {kDragMove, 1, 2358693532u, 3276465107u, 1985924830u, 3004701921u},
      {kShape, 1, 4205843675u, 931189674u, 350491778u, 2351906482u},
      {kLink, 1, 2661303452u, 164726077u, 1905492242u, 1737737305u},
      {kClick, 1, 4007141221u, 1295123150u, 3430444594u, 2971000802u},
      {kCommand, 1, 979049809u, 985042405u, 1898441424u, 107561663u},
      {kLayout, 1, 4249162263u, 3019264379u, 1931627777u, 914651037u},
      {kDragMove, 1, 1281180554u, 1617255920u, 1107939487u, 3598211119u}}},
    // A group holding a link to a symbol outside it, dragged with another
    // symbol: the undo gives the group back its rectangle, not one fitted
    // to its members while the link was still where the drag took it.
    {"DragOfAGroupHoldingALinkUndone",
     {{kShape, 1, 1056817104u, 2760276056u, 3231156420u, 3163509393u},
      {kShape, 1, 390515619u, 2368845070u, 3480255779u, 3755555407u},
      {kShape, 1, 3945098057u, 1398872848u, 3919364536u, 712140924u},
      {kShape, 1, 592027698u, 650414370u, 3404272278u, 3702028452u},
      {kShape, 1, 78367065u, 300092624u, 2084806983u, 68336757u},
      {kShape, 1, 169233350u, 289775848u, 1398666685u, 51297344u},
      {kShape, 1, 3881113742u, 523839088u, 1294652411u, 4289280135u},
      {kDragMove, 1, 2260859683u, 2159324519u, 1604758162u, 3395903826u},
      {kUndo, 1, 1501442499u, 1445422237u, 2387419292u, 4247121032u},
      {kLink, 1, 3981198873u, 761573253u, 2731093797u, 1986070656u},
      {kBand, 1, 3162194792u, 3597249811u, 4293345608u, 3035796949u},
      {kCommand, 1, 4060237160u, 347188639u, 1048957257u, 875536348u},
      {kDragMove, 1, 1905924694u, 786853202u, 1776147432u, 3827762732u}}},
    // A group holding a link, moved by an auto-layout: the undo gives the
    // group back its rectangle, not one fitted to its members half way back.
    {"AutoLayoutOfAGroupHoldingALinkUndone",
     {{kShape, 0, 3721262015u, 2549475902u, 1455497314u, 2027061679u},
      {kShape, 1, 3009204972u, 937039979u, 3181716975u, 2613966417u},
      {kShape, 1, 3423315883u, 3126664094u, 3690319822u, 2025851634u},
      {kDragAcross, 0, 4154941713u, 840390423u, 518271247u, 1254326375u},
      {kLink, 1, 3776185476u, 500858338u, 164432498u, 331702202u},
      {kCommand, 1, 375990075u, 3109805833u, 212984394u, 521567017u},
      {kCommand, 1, 2083264624u, 3841034363u, 696273077u, 3557961479u},
      {kShape, 0, 1222481393u, 1681557526u, 108550190u, 818690514u},
      {kDragAcross, 1, 3254736643u, 3167219884u, 4075958623u, 3121809164u},
      {kLayout, 0, 4032734391u, 1313465637u, 114256936u, 66587851u}}},
    // A group given a shadow and a line colour by the format sheet: the
    // undo gives each member its own fill back, not the first member's.
    {"FormatOfAGroupUndoneKeepsEachMembersFill",
     {{kShape, 0, 450634271u, 2125449255u, 982361152u, 3281320863u},
      {kShape, 0, 2854740061u, 3324550267u, 4077648375u, 4136805829u},
      {kDragMove, 0, 3908680805u, 1248741660u, 1288755795u, 3479276839u},
      {kShape, 0, 1253918533u, 753745424u, 3840113266u, 4019464295u},
      {kBand, 0, 2537967460u, 3009575831u, 2560772037u, 3485521004u},
      {kCommand, 0, 4151492492u, 1746151026u, 3752790623u, 2261101643u},
      {kCommand, 0, 593982423u, 413256878u, 1296163934u, 818564478u},
      {kFormat, 0, 2755540817u, 4268243368u, 836822061u, 2196354101u}}},
    // A group holding a link whose end is on a member line, moved by the
    // auto-layout: the link's end goes with the line within the step, so
    // that a later click leaves the diagram as it is.
    {"LayoutOfAGroupWithALinkOnAMemberLine",
     {{kShape, 0, 2283864991u, 1629928018u, 1750752198u, 3901754187u},
      {kDragAcross, 0, 2622092433u, 4026549792u, 2650018927u, 1291329490u},
      {kUndo, 1, 3421669291u, 2761317231u, 4094536146u, 1219863440u},
      {kShape, 0, 4268324269u, 3197040610u, 3565764474u, 2592162994u},
      {kShape, 0, 586717888u, 740581425u, 35566202u, 2902606453u},
      {kShape, 1, 2551978348u, 1428409253u, 1210765422u, 3719149940u},
      {kLink, 0, 3002376629u, 3048990256u, 3761213755u, 3110720621u},
      {kCommand, 0, 26069539u, 3981934289u, 1957917371u, 2988605196u},
      {kCommand, 0, 3535473284u, 74231522u, 3102170710u, 3248318674u},
      {kDragAcross, 1, 714407981u, 3376895915u, 3408446206u, 2221232455u},
      {kBand, 0, 4144442001u, 3053436408u, 2159032852u, 3002734681u},
      {kBand, 0, 610453084u, 1097247940u, 3716843126u, 2515293116u},
      {kLayout, 0, 1849918133u, 551773628u, 3893891482u, 2410522862u},
      {kClick, 0, 2580303785u, 2091539499u, 3687539751u, 1012648371u}}},
    // A link ending on another link whose symbol is made as wide as another
    // by the align command: the end follows the link within the step, so
    // that drawing a later link leaves it where it is.
    {"LinkOnALinkFollowsItsCourseWhenTheEndSymbolIsResized",
     {{kShape, 0, 2712568680u, 4203916896u, 1878107489u, 3932301298u},
      {kShape, 0, 51494812u, 418064538u, 4148974653u, 2526481265u},
      {kLink, 0, 38139598u, 2258377345u, 90664870u, 3409567416u},
      {kShape, 0, 1300136365u, 1644875278u, 2035120115u, 565350303u},
      {kShape, 0, 3159927815u, 3585272046u, 2813597142u, 3889097959u},
      {kLink, 0, 2291826560u, 2088076049u, 3330590010u, 891723080u},
      {kShape, 1, 3709712410u, 683790713u, 277242850u, 766007531u},
      {kShape, 0, 1565083794u, 3751494211u, 1957543896u, 2950153829u},
      {kShape, 0, 1423967384u, 4017617116u, 1618711360u, 825594013u},
      {kShape, 0, 516206665u, 2718673882u, 4196884002u, 2161220624u},
      {kLink, 0, 506848559u, 1020463218u, 2734957233u, 603893957u},
      {kShape, 0, 2593127669u, 3947168929u, 4121407403u, 3075926096u},
      {kShape, 0, 1803331881u, 1505940891u, 2730520729u, 4034753598u},
      {kShape, 0, 175934564u, 730578846u, 1005080677u, 2403455902u},
      {kDragAcross, 0, 2407046375u, 229603768u, 2353030462u, 1705308146u},
      {kBand, 0, 974216732u, 2801749744u, 1181399399u, 3344360859u},
      {kShape, 0, 4031837834u, 3811528300u, 2094794936u, 4119188219u},
      {kShape, 0, 4172327696u, 3733394588u, 3634062033u, 3725924324u},
      {kDragMove, 0, 2341392586u, 599989001u, 2674627238u, 1161247641u},
      {kCommand, 0, 548009923u, 1195931511u, 2996046416u, 2562071551u},
      {kCommand, 0, 3597950307u, 3805302573u, 1548420981u, 3294298334u},
      {kLink, 0, 986132513u, 2103583258u, 2800027080u, 3069762362u}}},
    // A group resized by the align command (its members rounded apart from
    // it), then ungrouped: the undo gives the group back its rectangle, not
    // one fitted to its members.
    {"UngroupOfAResizedGroupUndone",
     {{kShape, 1, 1778356919u, 4079953217u, 2982425969u, 2117674829u},
      {kShape, 1, 461683744u, 3358486024u, 969414228u, 2647112653u},
      {kShape, 1, 2810299200u, 53927532u, 557356243u, 309127192u},
      {kClick, 1, 353282141u, 2597235876u, 677556845u, 3559865646u},
      {kDragMove, 1, 1545398786u, 1641118818u, 1031726876u, 1764421326u},
      {kCommand, 1, 3319367325u, 1623171979u, 3030881725u, 341991419u},
      {kShape, 1, 1831064957u, 4170771094u, 3688636342u, 3234413837u},
      {kCommand, 1, 1157561103u, 2464819569u, 2368991354u, 1891156577u},
      {kCommand, 1, 69314151u, 4045370605u, 4284780707u, 3736238330u},
      {kCommand, 1, 1017830215u, 1160246265u, 3975939448u, 67759702u}}},
    // A group whose two members a link joins, dragged by a press inside it:
    // the undo moves each member back once, with the group, not twice.
    {"DragOfAGroupWithALinkedMemberUndone",
     {{kShape, 0, 1942181884u, 3139372362u, 1554806783u, 3810469373u},
      {kShape, 0, 2025334046u, 1281475273u, 338793840u, 4159457033u},
      {kShape, 0, 1807631810u, 223184101u, 4275679188u, 4031072843u},
      {kDragMove, 0, 4172833854u, 143181429u, 1617026413u, 3695569713u},
      {kCommand, 0, 74676221u, 1403976172u, 2981648046u, 3090971407u},
      {kShape, 0, 1695849517u, 3463361841u, 1766989663u, 244546803u},
      {kLink, 0, 2903423273u, 3317602477u, 99061286u, 2783437203u},
      {kClick, 0, 271117464u, 2891359603u, 3132557067u, 3387378649u},
      {kDragMove, 0, 2027611727u, 2804678162u, 2655659748u, 2258335785u},
      {kCommand, 0, 3656732241u, 2227827118u, 1907068489u, 3279970900u},
      {kBand, 0, 1277825432u, 294782482u, 3549830614u, 3664091093u}}},
    // A group holding a group with a link between its members moved by an arrow
    // key, undone: the link takes back its rectangle with its points.
    {"ArrowMoveOfANestedGroupHoldingALinkUndone",
     {{kShape, 1, 356437173u, 119405845u, 1786421071u, 2680846003u},
      {kShape, 1, 341013120u, 4061349452u, 1613104270u, 3687352708u},
      {kLink, 1, 709677120u, 1710331417u, 2038891324u, 845841911u},
      {kBand, 1, 2344692332u, 577255472u, 587038406u, 2142568056u},
      {kCommand, 1, 1077152412u, 2507377813u, 1221181208u, 4123353024u},
      {kBand, 1, 3205533191u, 3416220071u, 3735201173u, 2262669984u},
      {kShape, 1, 1326338401u, 330160776u, 625740913u, 360021487u},
      {kBand, 1, 2506370096u, 2119844846u, 598520175u, 4084075356u},
      {kClick, 1, 1353260768u, 4006384450u, 412341084u, 1850697237u},
      {kCommand, 1, 1154033805u, 3463049497u, 3005268148u, 2096355808u},
      {kArrow, 1, 2626358807u, 3268065917u, 4203897374u, 2048479317u}}},
    // A group holding a group with a link inside dragged from a press on it,
    // undone: the inner group gets back its rectangle, not one fitted anew.
    {"DragOfANestedGroupHoldingALinkUndone",
     {{kShape, 0, 405576153u, 3099024686u, 2656202792u, 98292312u},
      {kShape, 0, 2949578696u, 1145169772u, 2847790880u, 1411515034u},
      {kShape, 0, 1718099155u, 3901345511u, 2499901494u, 3877906307u},
      {kLink, 0, 2160464333u, 1672380073u, 3326923720u, 1697398374u},
      {kCommand, 0, 527765951u, 4258363344u, 3990121454u, 3489601750u},
      {kCommand, 0, 367486252u, 2663608644u, 648751437u, 265875608u},
      {kShape, 0, 1478246594u, 3797688971u, 2131946671u, 2745373058u},
      {kClick, 0, 1310594491u, 112175397u, 1275743888u, 1574507666u},
      {kDragMove, 0, 3276402484u, 1183431214u, 2822459740u, 905540543u},
      {kCommand, 0, 2045623664u, 1014051105u, 552715863u, 3268914814u},
      {kBand, 0, 2474222414u, 952940482u, 1933162939u, 2796988949u}}},
    // Two links and the shapes they join grouped, the group taken apart and
    // that undone: the group gives its members back in their stacking order.
    {"UngroupOfLinkedShapesUndoneKeepsTheOrder",
     {{kShape, 0, 141889136u, 145506308u, 2539633583u, 389151901u},
      {kShape, 0, 3935295891u, 1765156124u, 457590452u, 3714105478u},
      {kLink, 0, 1895717334u, 13451011u, 3617811831u, 2045963049u},
      {kShape, 0, 3687237931u, 547451629u, 3319739096u, 3881303193u},
      {kLink, 0, 3714427895u, 2894412851u, 3872812223u, 3236712587u},
      {kLink, 0, 245994248u, 3973148794u, 380283573u, 1142533546u},
      {kCommand, 0, 2870032955u, 965969550u, 232186023u, 3840828742u},
      {kCommand, 0, 841886500u, 1967253133u, 3620845007u, 51578651u},
      {kCommand, 0, 475188535u, 3596609522u, 2649683237u, 3197390612u}}},
    // A member cut from a group with a link ending on it, the group shrinking:
    // the link follows the smaller group within the cut, not at a later click.
    {"LinkOnAGroupFollowsItWhenAMemberIsCut",
     {{kShape, 0, 3103717364u, 2422081230u, 680546909u, 3122188493u},
      {kShape, 1, 2942157612u, 2872836242u, 1904177857u, 3556382040u},
      {kShape, 0, 3312684417u, 1052238019u, 3505304600u, 3260412990u},
      {kShape, 1, 3265991919u, 79027180u, 137793627u, 2649094035u},
      {kShape, 0, 533390725u, 3907738070u, 2907783231u, 3290531962u},
      {kShape, 1, 2602864064u, 2658156451u, 4033902579u, 1698591295u},
      {kShape, 0, 4128976239u, 892440658u, 2796802934u, 2880942658u},
      {kUndo, 0, 3659987202u, 3899438901u, 1594667211u, 2689404234u},
      {kLink, 0, 1209661197u, 611313857u, 2526338729u, 1546832368u},
      {kLink, 1, 84920808u, 2838642694u, 1140206104u, 2177818172u},
      {kDragMove, 0, 1516957791u, 580619379u, 730742537u, 2223134595u},
      {kShape, 0, 1713554787u, 4193566822u, 306157316u, 301631428u},
      {kDragMove, 0, 3010041189u, 284143174u, 3128836854u, 1076526085u},
      {kBand, 0, 3807407088u, 551513728u, 3844121967u, 1769923138u},
      {kShape, 1, 4067823888u, 1855403140u, 438399371u, 208233837u},
      {kShape, 1, 1316281442u, 3459898649u, 3458424138u, 4144707620u},
      {kCommand, 0, 2202753449u, 3328472138u, 893717181u, 1939102529u},
      {kShape, 1, 2737786560u, 1226559080u, 79575460u, 1236303530u},
      {kShape, 1, 3465348410u, 1299083378u, 153458869u, 2142978771u},
      {kLink, 0, 438348267u, 2115389450u, 1609401744u, 3145401808u},
      {kEditText, 1, 1932573077u, 4093532564u, 2717253055u, 991053074u},
      {kDragAcross, 1, 3687151629u, 2046130784u, 613490956u, 3628546900u},
      {kShape, 0, 2741243786u, 3531585705u, 329267268u, 1647221375u},
      {kDragMove, 0, 937767062u, 3501324211u, 3824313746u, 3856181073u},
      {kCommand, 0, 3264963679u, 1567479134u, 2320264129u, 2750522837u},
      {kClick, 1, 1857698294u, 2651409083u, 164777193u, 1453586216u}}},
    // A member cut from a group with a link from the group back to itself:
    // the undo gives the link back the course it had, both ends on the group.
    {"SelfLinkOnAGroupWhenAMemberIsCutUndone",
     {{kShape, 1, 1406408715u, 2717651609u, 4007141989u, 3992897368u},
      {kShape, 1, 2723761564u, 2931634608u, 4046634930u, 1744004589u},
      {kShape, 1, 3075991814u, 1645951425u, 1407827362u, 1455352474u},
      {kCommand, 1, 1432717103u, 2909097314u, 2150669707u, 2265289733u},
      {kCommand, 1, 1895436984u, 3667642748u, 1568939741u, 2981013009u},
      {kShape, 1, 3728237336u, 3232340311u, 1321495790u, 2547289567u},
      {kLink, 1, 244629733u, 1555977144u, 615742919u, 2108315258u},
      {kLink, 1, 282659596u, 906690424u, 3754151884u, 1598589625u},
      {kCommand, 1, 3377913634u, 1978117611u, 2943363586u, 2152662581u}}},
    // A group holding a link between two of its members aligned with a
    // shape: the undo gave the group a rectangle fitted while the link was
    // still where the align had put it.
    {"AlignOfAGroupHoldingALinkUndone",
     {{kShape, 1, 1602504054u, 1720643953u, 2453577383u, 4286331285u},
      {kShape, 1, 238861544u, 4029833752u, 2981335837u, 894183135u},
      {kLink, 1, 1522189079u, 2559964580u, 2469275204u, 2199535460u},
      {kCommand, 1, 681073511u, 2882772869u, 2357200486u, 2883078119u},
      {kCommand, 1, 962825333u, 3936812219u, 4074337300u, 308413045u},
      {kShape, 1, 340077901u, 643644324u, 2926867522u, 2064781477u},
      {kShape, 1, 1807334422u, 3225466576u, 1534429304u, 3567447631u},
      {kShape, 1, 27737333u, 1291466115u, 3560401714u, 1359011915u},
      {kDragMove, 1, 2965923250u, 3994591985u, 573555688u, 3831344817u},
      {kClick, 1, 3514517146u, 3674706558u, 2981580040u, 3368227914u},
      {kCommand, 1, 2747360065u, 550601188u, 4069045881u, 3965680570u}}},    // A linked pair dragged, the drag undone: the link gets back its
    // rectangle as its arrowhead was placed, not as placing the arrowhead
    // again against end symbols still on their way back would make it.
    {"LinkArrowheadGivenBackAsPlacedAfterADrag",
     {{kShape, 0, 1124177527u, 1848059565u, 3521144985u, 2253125798u},
      {kDragAcross, 0, 4146385410u, 3937167663u, 3273003718u, 1804027164u},
      {kShape, 0, 1222481393u, 1681557526u, 108550190u, 818690514u},
      {kDragAcross, 1, 3254736643u, 3167219884u, 4075958623u, 3121809164u},
      {kDragMove, 0, 1470944071u, 2838797564u, 1642417251u, 3450040082u},
      {kLink, 0, 4051340829u, 474357092u, 954582862u, 92455384u},
      {kShape, 0, 3937193821u, 2964093770u, 2545654832u, 4123959001u},
      {kShape, 0, 3381031382u, 1546935375u, 3114919544u, 3255787572u},
      {kDragMove, 0, 659590587u, 910873160u, 309651832u, 2230697151u},
      {kShape, 0, 4278326348u, 4078557608u, 2941764987u, 3319749922u},
      {kShape, 0, 166659766u, 2183503322u, 1328745151u, 48814680u},
      {kShape, 0, 1844409428u, 2170428029u, 3777174232u, 1999764763u},
      {kClick, 0, 1309942327u, 2004771690u, 827617874u, 1742491967u},
      {kArrow, 0, 1966476323u, 3916978100u, 3244075982u, 200224372u},
      {kFormat, 0, 2755540817u, 4268243368u, 836822061u, 2196354101u},
      {kCheckpoint, 0, 0u, 0u, 0u, 0u},
      {kDragMove, 0, 1007593555u, 818788131u, 3326171138u, 784499324u}}},
    // Linked shapes grouped, grouped again after a layout, and everything
    // grouped once more and deleted: the undo gives each nested group the
    // rectangle it had, not one fitted around its members as they come
    // back one at a time.
    {"DeleteOfAGroupHoldingNestedGroupsUndone",
     {{kShape, 1, 257183743u, 2177302062u, 2657335927u, 3210848234u},
      {kShape, 1, 2269545210u, 509453639u, 4076148007u, 2624824438u},
      {kLink, 1, 172917753u, 3633286274u, 941037273u, 4248974894u},
      {kShape, 0, 2181297103u, 2538941903u, 25264688u, 127892364u},
      {kArrow, 1, 246641385u, 580691470u, 3940886121u, 1757636985u},
      {kCommand, 1, 623589401u, 1052359689u, 384554640u, 1780496470u},
      {kArrow, 1, 1652462053u, 3497564658u, 1701820526u, 906487918u},
      {kArrow, 1, 3021024581u, 2097740230u, 4103413850u, 3523250736u},
      {kShape, 0, 4227602848u, 1886217080u, 1344099147u, 2944664771u},
      {kShape, 0, 1717362020u, 2044553536u, 2071435586u, 4125173420u},
      {kBand, 1, 2506370096u, 2119844846u, 598520175u, 4084075356u},
      {kCommand, 1, 1154033805u, 3463049497u, 3005268148u, 2096355808u},
      {kLink, 0, 1134027652u, 3263721711u, 1687333080u, 1735326222u},
      {kArrow, 1, 2626358807u, 3268065917u, 4203897374u, 2048479317u},
      {kLayout, 1, 3053139057u, 1794263043u, 344531978u, 4260223045u},
      {kCommand, 1, 616979915u, 4186164795u, 3142073114u, 3691550855u},
      {kCommand, 0, 3693105805u, 1716844452u, 95955429u, 620572801u},
      {kDragMove, 0, 1520997004u, 2391788409u, 2199582932u, 1650559977u},
      {kCommand, 1, 783218436u, 3042836973u, 1424733362u, 1287568836u},
      {kCommand, 1, 2455854714u, 1568878783u, 1495328145u, 2262065292u},
      {kBand, 0, 3535656795u, 245710554u, 2823904752u, 2551457335u}}},
    // A rectangle and a text grouped, the format painter taking a line's
    // format to the group: the undo gives each member its own fill, pen,
    // shadow and font back, not the fill the group reads from its first member.
    {"PainterOverAGroupUndone",
     {{kShape, 0, 2026820775u, 2236307336u, 1904768853u, 1255450220u},
      {kShape, 0, 586717888u, 740581425u, 35566202u, 2902606453u},
      {kCommand, 0, 26069539u, 3981934289u, 1957917371u, 2988605196u},
      {kCommand, 0, 3535473284u, 74231522u, 3102170710u, 3248318674u},
      {kShape, 0, 1618406494u, 821651460u, 631337194u, 4108533698u},
      {kDragAcross, 0, 699502337u, 4031243736u, 3146917611u, 4212946981u},
      {kPainter, 0, 2500339074u, 2829375809u, 3386489930u, 3053179039u}}},
    // A transparent ellipse given a text's fill by the format painter: undo
    // and redo at the checkpoint give it back the brush it kept hidden.
    {"PainterOverATransparentShapeRedoneToTheEnd",
     {{kShape, 0, 1824870486u, 89061971u, 1837711016u, 2060533540u},
      {kPainter, 0, 1469895822u, 2953180755u, 4211718762u, 255914223u},
      {kFormat, 0, 1749740844u, 1555232017u, 3379836816u, 1027326358u},
      {kShape, 0, 1358450437u, 2063033745u, 2941408422u, 1063363688u},
      {kUndo, 1, 3897688240u, 3082939213u, 543667359u, 1636695541u},
      {kShape, 1, 90376437u, 3382391041u, 3636169945u, 2029503106u},
      {kShape, 0, 733124993u, 3482568504u, 3507669613u, 53734742u},
      {kDragAcross, 1, 3973593596u, 1725127289u, 318215626u, 2456519251u},
      {kShape, 0, 3995303769u, 29947834u, 1203047809u, 891642567u},
      {kShape, 0, 3292809504u, 3985905241u, 202097159u, 2888803069u},
      {kPainter, 0, 306284510u, 1405002677u, 4160102039u, 1423206931u},
      {kCheckpoint, 0, 0u, 0u, 0u, 0u}}},
    // The format painter takes a link's arrowhead away: its rectangle follows
    // at once, so a click after it (a redraw) changes nothing.
    {"ArrowheadTakenByThePainterThenAClick",
     {{kShape, 0, 1520189205u, 3525934519u, 981763749u, 2817874278u},
      {kShape, 0, 235452570u, 1910346398u, 384083946u, 1114764116u},
      {kShape, 0, 3890973364u, 3820980854u, 3237600979u, 3285481830u},
      {kShape, 0, 4187545672u, 3884132578u, 3535212505u, 1944409721u},
      {kLayout, 0, 2549383651u, 1252866963u, 849220909u, 1997870129u},
      {kShape, 0, 583091677u, 1887188860u, 1797735353u, 1523104982u},
      {kUndo, 0, 2289760382u, 839256097u, 1011898411u, 379596706u},
      {kLink, 0, 4136251126u, 3158869095u, 4065409196u, 3563141803u},
      {kPainter, 0, 914118427u, 3100584374u, 2403729767u, 3536673787u},
      {kShape, 0, 4218160177u, 40073320u, 1512686903u, 1082415936u},
      {kClick, 0, 1241644569u, 3256064622u, 865870564u, 292081197u}}},
    // The same seen by the undo of the next step: it gives the link back the
    // rectangle its points and arrowheads give, which the painter left it.
    {"ArrowheadTakenByThePainterThenAShapeUndone",
     {{kShape, 1, 3991442520u, 779455864u, 2416805101u, 514404024u},
      {kShape, 1, 1258427094u, 2721791536u, 3341988754u, 3817919035u},
      {kLink, 1, 671619720u, 886922271u, 1483059961u, 1420364591u},
      {kShape, 1, 1874905938u, 764226412u, 3484146114u, 398973154u},
      {kArrow, 1, 330930594u, 4239394631u, 1618757064u, 4103628740u},
      {kLockout, 1, 1079682963u, 1982571689u, 2649643289u, 466495890u},
      {kShape, 1, 2357231335u, 352703096u, 4110503039u, 1379452918u},
      {kLink, 1, 750577706u, 1414714653u, 2370136594u, 812189028u},
      {kClick, 1, 2334120961u, 397280805u, 199465527u, 1146327521u},
      {kArrow, 1, 821310152u, 417608371u, 3983569381u, 2159020723u},
      {kLayout, 1, 2842967338u, 415218975u, 646468627u, 2964559760u},
      {kPainter, 1, 2818623945u, 2286971828u, 128042777u, 192675758u},
      {kShape, 1, 3851456377u, 1740527069u, 2525722161u, 528191040u}}},
    // A text made transparent through the format sheet keeps a hollow brush,
    // so that drawing it in a click after it changes nothing.
    {"TextMadeTransparentByTheFormatSheet",
     {{kShape, 0, 2770137683u, 767426082u, 1094360807u, 1746541671u},
      {kCommand, 0, 688813691u, 1767029862u, 257713764u, 3525020320u},
      {kFormat, 0, 2959400037u, 215266092u, 3683174036u, 3243683452u},
      {kClick, 1, 459254461u, 1338559704u, 1509317113u, 2410925178u}}},
    // A link between two shapes the layout placed, one of them resized
    // through the size page: the link's rectangle is the one its points give.
    {"LinkOnAShapeResizedByTheSizePage",
     {{kShape, 0, 4107542903u, 3266231428u, 995806338u, 2218665069u},
      {kShape, 0, 4213797875u, 2928353603u, 2509727591u, 3127830128u},
      {kShape, 0, 256842656u, 4174666960u, 1462543454u, 2573468110u},
      {kLink, 0, 1924698144u, 4265384662u, 1327431319u, 2936847374u},
      {kShape, 0, 546725509u, 1274087190u, 3458226823u, 885168727u},
      {kLink, 0, 3643501690u, 160387561u, 3437043828u, 3821492838u},
      {kLayout, 0, 2487450882u, 243567861u, 3627080021u, 3447943642u},
      {kCommand, 0, 1866910247u, 2632350563u, 3290817132u, 1994112205u},
      {kFormat, 0, 2328901423u, 3551958283u, 2394915607u, 3908308527u}}},
    // A line moved by a setter in a lockout, then dragged, or moved by an
    // arrow key: the window makes the pending move before it acts on the
    // press or the key, so that the line moves on from where the lockout
    // put it, as given directly.
    {"ALineMovedByASetterThenDraggedInALockout",
     {{kShape, 1, 966884044u, 2252088331u, 947060729u, 912990875u},
      {kLockoutApplied, 1, 4220118656u, 3993174300u, 4171696454u, 325594563u}},
     true},
    {"ALineMovedByASetterThenByAnArrowKeyInALockout",
     {{kShape, 1, 4073892514u, 2095094731u, 2925530619u, 623565327u},
      {kLockoutApplied, 1, 1555100336u, 427339577u, 2613415932u, 704500624u}},
     true},
    // A link drawn from a line lying across another link ends on that link;
    // the two links and the line copied without the ends of the first link,
    // then pasted: the first link is not pasted, and the one ending on it
    // goes with it, out of the window's selection too.
    {"PasteOfALinkEndingOnALinkLeftWithoutItsEnds",
     {{kShape, 0, 0u, 37255u, 1220u, 0u},
      {kShape, 0, 0u, 37155u, 1220u, 0u},
      {kLink, 0, 0u, 1u, 0u, 0u},
      {kShape, 0, 4u, 52975u, 3620u, 0u},
      {kDragMove, 0, 2u, 665u, 2u, 0u},
      {kShape, 0, 3u, 83995u, 440u, 0u},
      {kShape, 0, 0u, 87935u, 1220u, 0u},
      {kLink, 0, 2u, 4u, 0u, 0u},
      {kBand, 0, 29305u, 105565u, 1u, 0u},
      {kCommand, 0, 20u, 0u, 0u, 0u},
      {kCommand, 0, 22u, 0u, 0u, 0u}}},
    // A short link drawn at a slant from a shape onto the arrowhead end of
    // another link, whose arrowhead the format painter takes away: the undo
    // gives the arrowhead back and the link ending there fits its
    // rectangle to it again, as the painting did.
    {"PainterTakesTheArrowheadOfALinkALinkEndsOnUndone",
     {{kShape, 0, 0u, 37255u, 1220u, 0u},
      {kShape, 0, 0u, 37155u, 1220u, 0u},
      {kLink, 0, 0u, 1u, 0u, 0u},
      {kShape, 0, 4u, 52693u, 3620u, 0u},
      {kDragMove, 0, 2u, 665u, 2u, 0u},
      {kShape, 0, 0u, 50419u, 0u, 0u},
      {kLink, 0, 3u, 2u, 0u, 0u},
      {kShape, 0, 4u, 91975u, 2020u, 0u},
      {kPainter, 0, 13u, 0u, 0u, 2u}}},
    // A shape's line width held back in a lockout, then a whole pen stored
    // at once on it, a link ending on the shape: the link fits its
    // rectangle to the arrowhead the new pen places, as given directly.
    {"APenStoredAtOnceInALockoutRefitsTheLinksEndingOnTheSymbol",
     {{kShape, 1, 3166116071u, 2472048475u, 1957043507u, 2447167022u, 1u},
      {kDragAcross, 1, 859624238u, 189451402u, 527857387u, 2754203777u, 1u},
      {kShape, 0, 1036333279u, 3820229505u, 3548771646u, 3050336535u, 1u},
      {kShape, 0, 2741243786u, 3531585705u, 329267268u, 1647221375u, 1u},
      {kShape, 0, 2551598956u, 3554943381u, 2481716021u, 1405465634u, 1u},
      {kLockoutApplied, 0, 3895348683u, 1974410706u, 1313255200u, 3536593458u, 1u},
      {kLink, 0, 3118720411u, 280607277u, 982967179u, 818031843u, 1u},
      {kLockout, 0, 2336718757u, 487537737u, 2804989274u, 2807055449u, 1u},
      {kShape, 0, 3097679421u, 3027102049u, 3358145748u, 1797140301u, 1u},
      {kShape, 0, 2577859792u, 4254014352u, 3211041548u, 127878178u, 1u},
      {kShape, 0, 3813185207u, 3926523439u, 3925932877u, 1965809691u, 1u},
      {kLink, 0, 3188455767u, 1724320533u, 1752037995u, 3502781217u, 1u},
      {kLockoutApplied, 0, 2273164184u, 1678399805u, 1296855509u, 805968342u, 1u}},
     true},
    // Shapes and links laid out, a line width given to the symbol a link
    // ends on, everything grouped and the format painter taking the group's
    // own format to it: the mixed pen thins every member, the arrowhead
    // meeting that symbol moves to its edge, and the group's shadow, given
    // next in the step, keeps the geometry as the pen left it. The undo
    // gave that geometry back last, the link's rectangle a unit off the one
    // it had (found by seed 180 of KV_WINDOW_SESSION_SEEDS).
    {"PainterTakesALaidOutGroupsFormatToItUndone",
     {{kShape, 0, 827778290u, 2636166423u, 1084962041u, 1951954740u, 1u},
      {kShape, 0, 785761395u, 1049376935u, 3337871193u, 3209814310u, 1u},
      {kLink, 0, 1085762819u, 2632459542u, 2417183511u, 2370318816u, 1u},
      {kShape, 0, 3358179016u, 940780311u, 4015634951u, 154481218u, 1u},
      {kShape, 0, 3134810499u, 850108844u, 4203738047u, 1792437940u, 1u},
      {kDragAcross, 0, 3285088882u, 3386323272u, 1610685764u, 2167688755u, 1u},
      {kCommand, 0, 256794318u, 935408733u, 3388347645u, 1240821874u, 1u},
      {kLink, 0, 3112540727u, 1370844808u, 2369506357u, 608953159u, 1u},
      {kLayout, 0, 1313084563u, 327555137u, 2618577203u, 3204745410u, 1u},
      {kLink, 0, 2780582429u, 371851227u, 3644516678u, 392120277u, 1u},
      {kClick, 0, 2851u, 371851227u, 2141u, 1855u, 1u},
      {kFormat, 0, 3226u, 1291u, 1846569808u, 1447u, 1u},
      {kCommand, 0, 27u, 2798312963u, 823042068u, 801705783u, 1u},
      {kCommand, 0, 0u, 1215237433u, 698854099u, 2788203242u, 1u},
      {kPainter, 0, 435u, 2243331024u, 1812u, 672127007u, 1u}}},
    // An ellipse made transparent in a lockout, its pen's style held back,
    // made opaque again (which made the style first) and the format sheet
    // opened, applied: the redo turned its hollow brush solid. The records
    // the host kept before the second transparency came before the pen's,
    // so the undo took the pen back first, and the pen's record, which gives
    // the fill mode too, kept for the redo the fill the transparency left.
    {"TransparencyAndTheFormatSheetInAnAppliedLockoutRedone",
     {{kClick, 0, 1747251569u, 4159700276u, 3888554951u, 3652285296u, 1u},
      {kShape, 0, 2913256186u, 476542613u, 648344092u, 2815173744u, 1u},
      {kLockoutApplied, 0, 812118341u, 1665614702u, 1042905174u, 1157758493u, 1u}}},
    // A group's brush stored at once in an applied lockout, with the records
    // the host keeps of each member and of the group: the redo gave the line
    // among the members the font the group reads from its first member.
    {"AGroupsBrushInAnAppliedLockoutRedoneKeepsEachMembersFont",
     {{kLockoutApplied, 1, 3628810659u, 4156202753u, 464326231u, 588976590u, 1u},
      {kShape, 1, 1559484242u, 2277897792u, 476754401u, 3174027766u, 1u},
      {kLink, 1, 2085038705u, 729259518u, 4202420819u, 1333404515u, 1u},
      {kCommand, 1, 27u, 3695982158u, 4052890131u, 3923707750u, 1u},
      {kCommand, 1, 0u, 1800309567u, 561472733u, 2534073677u, 1u},
      {kLockoutApplied, 1, 3364092532u, 4136020912u, 2802863655u, 2909690851u, 1u},
      {kDragAcross, 1, 3408668699u, 2470393385u, 3216541807u, 4214801249u, 1u},
      {kLockoutApplied, 0, 2220746443u, 2815852396u, 2252352468u, 408517921u, 1u}}},
    // Everything grouped, the group given a glow shadow and then a width in
    // a lockout: given directly, in one step, the width was worked out from
    // the group's rectangle before the glow (found by the twins with the
    // layouts followed).
    {"AGroupsGlowShadowThenItsWidthInALockout",
     {{kShape, 0, 1405494041u, 1239783621u, 4222281931u, 2664902519u, 1u},
      {kShape, 0, 1090036510u, 3839157851u, 2005281386u, 2597275142u, 1u},
      {kCommand, 0, 27u, 753884786u, 1911629251u, 1269852959u, 1u},
      {kCommand, 0, 0u, 2868948283u, 2108961064u, 3968858114u, 1u},
      {kLockoutApplied, 0, 814487672u, 1099068794u, 3958189541u, 3088229484u, 1u}},
     true},
    // A line given its first label by a host in an applied lockout: the
    // undo gives the text back empty, which takes a line's label away, and
    // the line its rectangle without it.
    {"ALinesFirstLabelGivenInALockoutUndone",
     {{kShape, 0, 2285248354u, 3269004219u, 276191615u, 1207302743u, 2u},
      {kShape, 0, 3284318882u, 1892834642u, 3175916734u, 574254672u, 2u},
      {kLockoutApplied, 0, 4120650251u, 3062021621u, 41982692u, 3974284250u, 2u}}},
    // A link's long end label given in an applied lockout, its source box
    // moved by an arrow key: the label, now too far from its line, goes back
    // to its place and the link's rectangle follows it in the step (it kept
    // the label's old extent).
    {"ALinksEndLabelPutBackAfterAnArrowKey",
     {{kShape, 0, 2971076167u, 4082158754u, 1626422240u, 2889935990u, 2u},
      {kShape, 0, 3614533402u, 832580347u, 3507074003u, 1169590032u, 2u},
      {kLink, 0, 2568965198u, 1412281715u, 3546885258u, 1151627498u, 2u},
      {kLockoutApplied, 0, 2785824417u, 2009354116u, 123924855u, 3019058013u, 2u},
      {kDragMove, 0, 1959563298u, 1955994887u, 2855966725u, 2349836198u, 2u},
      {kArrow, 0, 1417548228u, 2688636833u, 672164196u, 3466477760u, 2u}}},
    // A link given a text and laid out in one applied lockout: the layout
    // places the label elsewhere and the link's rectangle leaves no room
    // where the label stood.
    {"ALinksLabelPlacedByALayoutInALockout",
     {{kShape, 1, 2787826831u, 706958602u, 2520076662u, 3222220201u, 2u},
      {kDragAcross, 1, 4059354525u, 1757200021u, 3362526958u, 608093580u, 2u},
      {kShape, 0, 1993882740u, 897680940u, 2162379149u, 1172707431u, 2u},
      {kLink, 0, 1388965743u, 76903870u, 1354248187u, 3896138772u, 2u},
      {kResize, 0, 1760263827u, 2053178790u, 2951813896u, 3716443225u, 2u},
      {kLockoutApplied, 0, 2501886119u, 273052721u, 4256349366u, 2151599723u, 2u}}},
    // A labelled link whose label is placed again by a band and a lockout.
    {"ALinksLabelPlacedAgainThenABand",
     {{kShape, 0, 855962422u, 2542170926u, 954686366u, 668655536u, 2u},
      {kShape, 0, 3527802710u, 1228265275u, 3851760503u, 1580139109u, 2u},
      {kLink, 0, 4282582728u, 1318635757u, 1922291234u, 2275083500u, 2u},
      {kResize, 0, 276702254u, 3710645834u, 3484888053u, 2668512040u, 2u},
      {kLockout, 0, 4000259488u, 432981424u, 657574636u, 2635087370u, 2u},
      {kShape, 0, 2386233877u, 2102194488u, 1675443942u, 4217167228u, 2u},
      {kLockoutApplied, 0, 3337923991u, 3702576210u, 1715054183u, 3798434479u, 2u},
      {kBand, 0, 241418366u, 2298326243u, 1431751562u, 2976615397u, 2u},
      {kShape, 0, 4181051814u, 205385970u, 349687809u, 1898052656u, 2u}},
     true},
    // A link's label placed again in a lockout after a click.
    {"ALinksLabelPlacedAgainInALockout",
     {{kShape, 0, 3103717364u, 2422081230u, 680546909u, 3122188493u, 2u},
      {kLockoutApplied, 0, 3040541669u, 3514479047u, 1684724675u, 2487059682u, 2u},
      {kLink, 0, 2530924571u, 2509843280u, 446942647u, 1189031930u, 2u},
      {kClick, 0, 3775170828u, 3096405449u, 402270278u, 1389038051u, 2u},
      {kLockout, 0, 2268750259u, 1256423344u, 1232251944u, 1224221663u, 2u}},
     true},
    // A line given a long end label: the session puts it near its line, as
    // the diagram constrains labels; read back, the line places it the same.
    {"ALinesLongEndLabelReadBack",
     {{kShape, 0, 3623040979u, 4271049649u, 1486179588u, 1514934354u, 2u},
      {kLockoutApplied, 0, 3256239217u, 2531341504u, 3775626652u, 3928754056u, 2u}},
     true},
    // A link made after lockouts and given its label in an applied lockout.
    {"ALinksLabelInAnAppliedLockoutAfterOthers",
     {{kShape, 1, 2810299200u, 53927532u, 557356243u, 309127192u, 2u},
      {kLockoutApplied, 1, 3637101999u, 3182379886u, 1030138300u, 1282821875u, 2u},
      {kLockoutApplied, 1, 3359059647u, 2846359931u, 2223049248u, 1160535662u, 2u},
      {kLockout, 1, 598203257u, 3935502378u, 2320590422u, 3906854836u, 2u},
      {kLink, 1, 2670637412u, 2922467834u, 2336505674u, 670946188u, 2u},
      {kLockoutApplied, 1, 1305147909u, 1115396103u, 1347569102u, 1104104229u, 2u}},
     true},
    // The format painter clicked at a link's centre, where its label lies,
    // gives the copied format to a selection that holds the label: the
    // label is no symbol of its own and is left out, and nothing else being
    // selected, the painter makes no step.
    {"ThePainterGivenALinksLabel",
     {{kShape, 1, 4153993433u, 3201632821u, 1184726237u, 2028692141u, 2u},
      {kShape, 1, 4256987131u, 3386837130u, 1595805599u, 2220412378u, 2u},
      {kShape, 1, 3537315617u, 2745905030u, 796035343u, 3870381369u, 2u},
      {kLink, 1, 576511028u, 4146200928u, 1249914933u, 2491923261u, 2u},
      {kLockout, 1, 260654029u, 85066772u, 1135017723u, 145398407u, 2u},
      {kPainter, 1, 3566085439u, 1039441324u, 1656936232u, 1178044106u, 2u}},
     true},
    // A link given the empty text in an applied lockout (which makes an
    // empty label on a link, inside the link's rectangle): the spatial index
    // kept the link's labels as they were.
    {"ALinksEmptyLabelInAnAppliedLockout",
     {{kShape, 0, 1621959703u, 1325315481u, 1841455763u, 1725581872u, 2u},
      {kShape, 0, 224240203u, 1289394781u, 900392222u, 1702704927u, 2u},
      {kLink, 0, 2846797735u, 2327388288u, 4018672038u, 3545974644u, 2u},
      {kLockoutApplied, 0, 2949856480u, 160332131u, 2596170513u, 2401424873u, 2u}}},
    {"ALinksEmptyLabelInAnAppliedLockoutAgain",
     {{kShape, 0, 3629335174u, 3394377658u, 2243452678u, 899220182u, 2u},
      {kShape, 0, 1504256542u, 1795368227u, 3587384080u, 3179448837u, 2u},
      {kLink, 0, 1751167106u, 1578962019u, 1618096645u, 3704203092u, 2u},
      {kLockoutApplied, 0, 3848764443u, 2606432092u, 1043473060u, 3333564053u, 2u}}},
    {"ALinksEmptyLabelInAnAppliedLockoutAmongTwoLinks",
     {{kShape, 0, 1862850835u, 2393923034u, 2630203200u, 141969222u, 2u},
      {kShape, 0, 3282164227u, 221541932u, 3207052448u, 3501117545u, 2u},
      {kShape, 0, 642466064u, 4070650245u, 163259461u, 2737498188u, 2u},
      {kLink, 0, 800512318u, 3096640026u, 612821878u, 833683149u, 2u},
      {kShape, 0, 4042752239u, 283994337u, 3352295609u, 2853854327u, 2u},
      {kLink, 0, 429592354u, 4270992251u, 792860589u, 465003418u, 2u},
      {kLockoutApplied, 0, 2201224423u, 1719621952u, 3283465182u, 856014530u, 2u}}},
    // A link ends on the left edge of a line's rectangle, which the line's
    // label "orders" gave; a host empties the text in an applied lockout:
    // the label goes and the line takes the rectangle its points give at
    // once, and the link's end went with nothing to put it back on the line.
    {"ALinesLabelEmptiedInAnAppliedLockoutUnderALinksEnd",
     {{kShape, 0, 483756764u, 1959551845u, 890260356u, 85800030u, 2u},
      {kLockoutApplied, 0, 1734391819u, 3027519321u, 3305518924u, 3673726756u, 2u},
      {kShape, 0, 3859222693u, 39892644u, 2177578573u, 3401823121u, 2u},
      {kShape, 0, 2036912821u, 3822722661u, 163923797u, 1319335003u, 2u},
      {kLink, 0, 90606848u, 2247599334u, 705011994u, 3780284190u, 2u},
      {kShape, 0, 1952354224u, 887781380u, 2652666674u, 1942881018u, 2u},
      {kLink, 0, 4092122350u, 1644392752u, 1987509695u, 219975712u, 2u},
      {kLink, 0, 2734793599u, 999358880u, 1652863579u, 1130542275u, 2u},
      {kLink, 0, 2030274399u, 744982828u, 4020481015u, 3621349243u, 2u},
      {kFormat, 0, 1170302211u, 3915065919u, 938866042u, 2354504954u, 2u},
      {kLink, 1, 2230868304u, 1265448860u, 3908912959u, 3409930372u, 2u},
      {kDragMove, 0, 3709795677u, 4129041013u, 895682676u, 4454206u, 2u},
      {kDragAcross, 1, 2914076279u, 2617203142u, 384322013u, 316640563u, 2u},
      {kLockoutApplied, 0, 2211196904u, 1503853004u, 455240798u, 146964384u, 2u}}},
    // A line labelled in a lockout, its centre label given a width in the
    // next, everything grouped and dragged into the other window: the copy
    // there lost the label's width and kept the size the width gave, so the
    // diagram read back measured the label 2024 units wide for 1499.
    {"ALabelsWidthGoesWithItsLineIntoTheOtherWindow",
     {{kShape, 0, 954071249u, 2269565101u, 2449965357u, 3626556113u, 2u},
      {kLockoutApplied, 0, 683722080u, 1362476551u, 3607709633u, 829811848u, 2u},
      {kLockoutApplied, 0, 2399863364u, 621709001u, 1964815441u, 2679592894u, 2u},
      {kDragMove, 0, 4253083695u, 2519253965u, 3717319512u, 1837628450u, 2u},
      {kCommand, 0, 0u, 2704215565u, 2187551559u, 2645847463u, 2u},
      {kDragAcross, 0, 565681596u, 3112744456u, 2670655828u, 2444478387u, 2u}}},
    // A link labelled at its destination end in a lockout, and the format
    // painter giving the box at that end a wider pen: the label's anchor is
    // where the line leaves the box's outline, which the pen moved, and the
    // label stayed for the old one (read back it stood 150 units higher).
    {"ALinksEndLabelFollowsTheOutlineItsEndSymbolsPenGives",
     {{kShape, 0, 2108741626u, 2789755062u, 899653183u, 3697244950u, 2u},
      {kLockout, 0, 1850672791u, 2260899648u, 1444224536u, 3052978411u, 2u},
      {kShape, 0, 387416076u, 2247579392u, 1214622331u, 2713439722u, 2u},
      {kLink, 0, 4039445004u, 1377797485u, 3676517044u, 4181075298u, 2u},
      {kLockout, 0, 71459585u, 2532217390u, 1172739209u, 3572160774u, 2u},
      {kPainter, 0, 392612564u, 3846010166u, 777993059u, 2174381240u, 2u}},
     true},
    // A resize and an arrowhead given to a group in an applied lockout
    // move a member line's label: the undo gives back the line's rectangle
    // and its label together.
    {"AGroupResizedInAnAppliedLockoutGivesBackItsLinesLabel",
     {{kShape, 1, 1289220589u, 1903527670u, 948554356u, 2442658295u, 2u},
      {kLockout, 1, 4044303176u, 1500431002u, 1913953608u, 2766426390u, 2u},
      {kShape, 0, 3865915076u, 2958411999u, 3950789542u, 204338341u, 2u},
      {kDragAcross, 0, 1062899038u, 3920377380u, 3660915424u, 729707480u, 2u},
      {kCommand, 1, 27u, 162109348u, 2940603911u, 3728515855u, 2u},
      {kCommand, 1, 0u, 1906681129u, 240311249u, 757358891u, 2u},
      {kLockoutApplied, 1, 3959212322u, 1069884662u, 3790612307u, 854166884u, 2u}},
     true},
    // A line labelled in an applied lockout, then resized with its group:
    // the undo gives back the line's rectangle and its label together.
    {"ALabelledLineResizedGivesBackItsLabelOnTheUndo",
     {{kShape, 0, 1410717888u, 1806212293u, 3523027013u, 4171829585u, 2u},
      {kShape, 0, 483756764u, 1959551845u, 890260356u, 85800030u, 2u},
      {kLockoutApplied, 0, 1734391819u, 3027519321u, 3305518924u, 3673726756u, 2u},
      {kCommand, 0, 3589788299u, 448549246u, 2194477203u, 1799544479u, 2u},
      {kCommand, 0, 2018908781u, 1003771300u, 2761268764u, 1610732048u, 2u},
      {kResize, 0, 424310680u, 641584792u, 3940733642u, 3738499555u, 2u}}},
    // A line labelled at its destination end and grouped: the group is read
    // with its members before it joins the diagram, and the label, placed
    // again as the line joined the group, stood where no label constraint
    // holds (read back it stood 17000 units to the left).
    {"AGroupedLinesEndLabelReadsBackWhereTheDiagramPutsIt",
     {{kShape, 0, 2834886444u, 3863582163u, 1752597612u, 2240662681u, 2u},
      {kShape, 0, 3273082897u, 4026537629u, 604201030u, 3910597618u, 2u},
      {kLockoutApplied, 0, 1608240284u, 3828283098u, 2071035119u, 2704366234u, 2u},
      {kCommand, 0, 27u, 2271066992u, 227920725u, 1507309324u, 2u},
      {kCommand, 0, 0u, 2880061450u, 2447980521u, 2906208506u, 2u}},
     true},
    // A labelled line in another font than the default dragged into the
    // other window: the copy took the default font and kept the label the
    // source's font had measured, so the diagram read back measured the
    // label 10949 units wide for 13574.
    {"ACopiedLineKeepsTheFontItsLabelIsMeasuredIn",
     {{kShape, 0, 646343312u, 1671218434u, 495563075u, 3385764875u, 2u},
{kClick, 1, 1426889615u, 2190054806u, 678367511u, 1917395997u, 2u},
{kEditText, 1, 532834197u, 888928973u, 3001584737u, 3690434530u, 2u},
{kShape, 1, 3288040083u, 3422875826u, 191071271u, 2355334128u, 2u},
{kBand, 1, 1413948635u, 6507826u, 903644261u, 213943183u, 2u},
{kDragMove, 1, 747549844u, 3048852874u, 1544852474u, 1235297243u, 2u},
{kClick, 0, 1431581347u, 3100588392u, 2170788017u, 1932760147u, 2u},
{kEditText, 1, 2927874960u, 1146565963u, 1958071781u, 160801941u, 2u},
{kDragAcross, 0, 1244510082u, 2544090535u, 3315162199u, 355234993u, 2u},
{kCommand, 1, 2323287780u, 3815290157u, 3979544330u, 3476090976u, 2u},
{kDragMove, 1, 2118349576u, 3637359540u, 1358477245u, 196700866u, 2u},
{kUndo, 0, 1164508560u, 815255330u, 562743227u, 2947366899u, 2u},
{kDragMove, 1, 1570414463u, 273603137u, 2556700657u, 4194975939u, 2u},
{kUndo, 0, 498526715u, 502358931u, 2633744927u, 3492710755u, 2u},
{kArrow, 1, 318331753u, 673664547u, 1870971380u, 3708653879u, 2u},
{kEditText, 1, 750989297u, 432783110u, 2207433546u, 4024961509u, 2u},
{kArrow, 0, 3928951112u, 310117948u, 4223346043u, 2235288709u, 2u},
{kUndo, 1, 576005452u, 1695481160u, 2437653642u, 1729764591u, 2u},
{kShape, 0, 3532458966u, 3582620035u, 1292797266u, 709096255u, 2u},
{kDragMove, 1, 2940565277u, 2076835411u, 2176025942u, 119621903u, 2u},
{kBand, 0, 3900213199u, 696309275u, 2314742692u, 3513964126u, 2u},
{kUndo, 1, 4054283136u, 1740794955u, 58204631u, 565980874u, 2u},
{kLockout, 1, 1883962279u, 2370690013u, 867396973u, 2933621668u, 2u},
{kShape, 0, 3019844682u, 3013024810u, 335294544u, 3018346171u, 2u},
{kRedo, 0, 4063203238u, 279376339u, 2095945721u, 1770567418u, 2u},
{kLockout, 1, 268618249u, 3855700240u, 943503520u, 344507620u, 2u},
{kShape, 0, 374547141u, 1623473298u, 2281777444u, 1713340856u, 2u},
{kClick, 1, 2038360157u, 1798748596u, 3048021541u, 2375399637u, 2u},
{kDragAcross, 1, 168195966u, 3420676770u, 1119677085u, 3774191188u, 2u},
{kArrow, 1, 812373062u, 3586754435u, 343322161u, 3348887090u, 2u},
{kRedo, 0, 3657901458u, 2439689325u, 1179302010u, 187365696u, 2u},
{kPainter, 0, 2834751098u, 37455004u, 4154556258u, 1319830055u, 2u},
{kClick, 1, 2593526257u, 2189359373u, 3499740595u, 3990331881u, 2u},
{kDragMove, 1, 2064593556u, 1426030336u, 963611937u, 2128792526u, 2u},
{kShape, 1, 1370126559u, 4136389637u, 1555711807u, 4173037007u, 2u},
{kCommand, 1, 3247051939u, 2263852352u, 2447112982u, 106924315u, 2u},
{kDragAcross, 1, 2736626140u, 3521565363u, 3260090818u, 1808550543u, 2u},
{kLink, 1, 35619110u, 242887673u, 2072331029u, 2441265630u, 2u},
{kLockout, 1, 3270200371u, 3890226004u, 2862662903u, 2444043215u, 2u},
{kCommand, 1, 3892842931u, 92728629u, 2886380027u, 57519004u, 2u},
{kDragMove, 1, 943782202u, 2111752757u, 2089168530u, 3958584402u, 2u},
{kLockout, 0, 4230555943u, 313483142u, 2696018403u, 3759939588u, 2u},
{kBand, 0, 1118153164u, 4180179821u, 2404525858u, 3227264361u, 2u},
{kPainter, 1, 155516700u, 1796610931u, 341136867u, 2553715536u, 2u},
{kArrow, 1, 2656856455u, 2518076674u, 981130722u, 776661402u, 2u},
{kLink, 1, 1014090917u, 171443935u, 2436549369u, 1051595748u, 2u},
{kDragAcross, 1, 476559036u, 2840546060u, 1645468561u, 1000067796u, 2u},
{kLockout, 1, 3877339629u, 604204002u, 2687570067u, 2284382801u, 2u},
{kUndo, 0, 4242104605u, 3718038841u, 2952922592u, 1098577402u, 2u},
{kClick, 0, 1656048732u, 2481324846u, 3813070005u, 3365950312u, 2u},
{kDragMove, 0, 131744803u, 4260033160u, 3617566062u, 829475870u, 2u},
{kShape, 0, 2594784789u, 332807501u, 2754927109u, 567936375u, 2u},
{kLockoutApplied, 1, 2113936540u, 3525401852u, 2028346938u, 269820926u, 2u},
{kFormat, 1, 199136834u, 3420882050u, 649310124u, 3430133000u, 2u},
{kFormat, 0, 2046850820u, 1277194086u, 2206917648u, 1880709599u, 2u},
{kClick, 1, 2336262946u, 870214613u, 2485773182u, 4100898905u, 2u},
{kClick, 0, 1190788953u, 859162380u, 3403233653u, 2963279244u, 2u},
{kEditText, 0, 85237092u, 171972198u, 2343730425u, 3900324674u, 2u},
{kBand, 1, 1939639646u, 1098255016u, 1973024295u, 1022691695u, 2u},
{kDragMove, 0, 443592379u, 3319420348u, 24400697u, 1761341106u, 2u},
{kUndo, 1, 2488627383u, 1568295436u, 3981463384u, 3029025283u, 2u},
{kLockout, 1, 1441333645u, 2028723783u, 1460722663u, 3147436329u, 2u},
{kLockout, 0, 3310924675u, 774596058u, 331765349u, 1459738843u, 2u},
{kUndo, 1, 1255591949u, 1274611497u, 2573591412u, 1816435720u, 2u},
{kLink, 1, 3245310117u, 3366034901u, 2956867861u, 4171455186u, 2u},
{kLockout, 0, 1002120380u, 1331881983u, 2529848819u, 1309609407u, 2u},
{kLink, 1, 3987664743u, 3045646231u, 2137206485u, 3186915702u, 2u},
{kFormat, 0, 1552881514u, 2334606151u, 3466867748u, 2303930896u, 2u},
{kShape, 1, 15228603u, 1862916569u, 2705108656u, 902591212u, 2u},
{kFormat, 0, 1508930993u, 2995744435u, 1461449508u, 2411374346u, 2u},
{kLockoutApplied, 1, 3529949789u, 3348525129u, 1797066144u, 1644770757u, 2u},
{kDragMove, 1, 3671596836u, 3564200332u, 4001110650u, 171960803u, 2u},
{kCheckpoint, 0, 0u, 0u, 0u, 0u},
{kShape, 1, 3582327585u, 3239801498u, 2604421366u, 3471109429u, 2u},
{kFormat, 0, 1867724219u, 1191805159u, 2897746183u, 1559876492u, 2u},
{kUndo, 0, 3440644755u, 1048972204u, 2315249u, 243916015u, 2u},
{kArrow, 0, 3708220368u, 2030069770u, 2190625398u, 3371782948u, 2u},
{kCommand, 0, 3699033342u, 4242639352u, 2421999818u, 3471508464u, 2u},
{kLockoutApplied, 1, 4087397189u, 3554666037u, 4128518672u, 2553176766u, 2u},
{kClick, 1, 1742369806u, 2445928900u, 314066260u, 1987252079u, 2u},
{kLockoutApplied, 1, 3593234072u, 431831850u, 56977007u, 614125072u, 2u},
{kRedo, 1, 1857894823u, 2796976325u, 3013996069u, 4180560673u, 2u},
{kCommand, 1, 970030061u, 226354355u, 3296186824u, 1322572777u, 2u},
{kCommand, 1, 1085939830u, 2874923986u, 3583903032u, 3533154154u, 2u},
{kLink, 1, 773615708u, 2428321237u, 13533302u, 3073278095u, 2u},
{kUndo, 0, 3938085764u, 2977185255u, 2871129307u, 1749785462u, 2u},
{kShape, 0, 2177203380u, 3463403590u, 4209203054u, 2707452007u, 2u},
{kLockoutApplied, 1, 3616976924u, 2457212835u, 735389260u, 3616776388u, 2u},
{kCommand, 0, 3622335503u, 653664842u, 1759008002u, 1531371905u, 2u},
{kUndo, 1, 355758106u, 1684811950u, 3753430495u, 3238845700u, 2u},
{kResize, 0, 4233581435u, 405946792u, 3902588455u, 3112004595u, 2u},
{kDragMove, 1, 339881305u, 3460392407u, 3256047998u, 2219082601u, 2u},
{kRedo, 0, 1882240951u, 1595699216u, 634504857u, 3436032323u, 2u},
{kFormat, 0, 666411621u, 1889794291u, 2066583033u, 164302857u, 2u},
{kDragMove, 1, 2573604051u, 1823120658u, 3084056504u, 1592064274u, 2u},
{kLink, 1, 2843082934u, 2403409617u, 2143138806u, 2631694314u, 2u},
{kFormat, 0, 2130443719u, 2249255124u, 3596696810u, 2512578451u, 2u},
{kLockout, 1, 2179005786u, 2318272283u, 459032020u, 226466115u, 2u},
{kLink, 0, 820600391u, 1093667801u, 254584900u, 1207007259u, 2u},
{kClick, 1, 381322857u, 1548696094u, 3753533230u, 2990212803u, 2u},
{kDragMove, 1, 3074897510u, 3555457838u, 1813954373u, 581187823u, 2u},
{kLockout, 0, 3611318537u, 1901278940u, 228103313u, 2206506519u, 2u},
{kClick, 1, 1324968042u, 3466988372u, 2410751711u, 1180940355u, 2u},
{kCommand, 0, 3366513996u, 2137039669u, 1097773361u, 286706970u, 2u},
{kLockoutApplied, 1, 2848593620u, 164121565u, 410659053u, 327834714u, 2u},
{kCommand, 1, 3399822382u, 1640828201u, 3310846196u, 3372304231u, 2u},
{kCommand, 1, 1386432572u, 2691709438u, 1041488935u, 793946770u, 2u},
{kShape, 0, 2646430399u, 44407986u, 3385417673u, 2254403657u, 2u},
{kDragMove, 0, 138210632u, 391704389u, 582681183u, 1033601263u, 2u},
{kClick, 0, 1964483313u, 4086756556u, 2691090043u, 1010698922u, 2u},
{kPainter, 0, 2499307361u, 49051280u, 3384609253u, 2052472573u, 2u},
{kLockout, 0, 1917134493u, 3365017013u, 726372914u, 4176372744u, 2u},
{kPainter, 1, 60576706u, 921740193u, 2787976032u, 543101150u, 2u},
{kFormat, 0, 3000946985u, 2711893277u, 2284305865u, 3356945599u, 2u},
{kLockoutApplied, 0, 83668039u, 333437193u, 4225605165u, 2900117016u, 2u},
{kRedo, 1, 396312986u, 719805530u, 2825862733u, 2301585805u, 2u},
{kResize, 1, 2419564397u, 3609476844u, 946421118u, 1581269130u, 2u},
{kDragAcross, 1, 2272920818u, 1266739537u, 3241211146u, 138858829u, 2u},
{kArrow, 1, 3714858982u, 2017185580u, 3699109156u, 678001969u, 2u},
{kLink, 1, 1970769922u, 2177948287u, 1170865999u, 1905540561u, 2u}},
     true},
    // A polyline's label dragged off it, then a shape drawn (which takes
    // the selection from the label): undoing every step and redoing every
    // one gives the line the rectangle that covers its label where it
    // stands, though the label is not selected while its move runs.
    {"LabelledLineRedoneToTheEndCoversItsLabel",
     {{kShape, 0, 3976842708u, 3690122799u, 2033712872u, 2518301547u, 2u},
      {kShape, 1, 1316690753u, 3662656166u, 1669974573u, 4075651928u, 2u},
      {kResize, 1, 283487643u, 3515975475u, 320351327u, 4262000105u, 2u},
      {kLockoutApplied, 1, 4262146967u, 3372105826u, 520451787u, 962208642u, 2u},
      {kLockoutApplied, 0, 639720558u, 3941313858u, 2193604229u, 4209571948u, 2u},
      {kUndo, 1, 372807235u, 644229410u, 3210277313u, 4187325376u, 2u},
      {kCommand, 1, 3339016178u, 2362361288u, 23710355u, 2418306172u, 2u},
      {kShape, 1, 3626999834u, 2314646727u, 2841964059u, 3944024994u, 2u},
      {kLockoutApplied, 1, 393977645u, 3645461466u, 1368395526u, 1444960395u, 2u},
      {kDragMove, 1, 1027806317u, 1027664544u, 3212178514u, 1943414745u, 2u},
      {kLink, 1, 4014914479u, 2785664456u, 1497249783u, 3674138393u, 2u},
      {kLink, 1, 1414997402u, 3516456426u, 4249872879u, 3605604534u, 2u},
      {kLockoutApplied, 1, 787890131u, 1174795254u, 2503896129u, 2632610005u, 2u},
      {kBand, 1, 696906490u, 3075475463u, 2438037941u, 1851828772u, 2u},
      {kShape, 1, 2902535303u, 62191819u, 2663130307u, 1748275439u, 2u},
      {kCheckpoint, 0, 0u, 0u, 0u, 0u}}},
    // A labelled line grouped and the group resized: the label takes the
    // resize as its width. After the resize's undo and redo, a second undo
    // gives the label back the place it had before the resize, not the one
    // the redo's width put it in on its way.
    {"AGroupResizedUndoneAgainAfterItsRedoGivesBackItsLinesLabel",
     {{kShape, 0, 1410717888u, 1806212293u, 3523027013u, 4171829585u, 2u},
      {kShape, 0, 483756764u, 1959551845u, 890260356u, 85800030u, 2u},
      {kLockoutApplied, 0, 1734391819u, 3027519321u, 3305518924u, 3673726756u, 2u},
      {kCommand, 0, 3589788299u, 448549246u, 2194477203u, 1799544479u, 2u},
      {kCommand, 0, 2018908781u, 1003771300u, 2761268764u, 1610732048u, 2u},
      {kResize, 0, 424310680u, 641584792u, 3940733642u, 3738499555u, 2u},
      {kUndo, 1, 2492905874u, 3231838367u, 372888387u, 2995166580u, 2u}}},
    // A labelled line resized by its handle in a lockout, then given the
    // width of a box beside it, which scales its label's width: undoing
    // every step and redoing every one leaves its first point where the
    // steps left it. (The second undo of the width gave the label the place
    // the redo had put it in, and the records of the line's rectangle then
    // scaled the points onto a rectangle around it.)
    {"ALabelledLineGivenABoxsWidthUndoneAgainKeepsItsPoints",
     {{kShape, 0, 788448144u, 3912058586u, 702196063u, 1990253730u, 2u},
      {kLockoutApplied, 0, 3162417171u, 1989425577u, 1998162737u, 3647636250u, 2u},
      {kLockoutApplied, 0, 2421355642u, 2160687296u, 2710191549u, 1976446205u, 2u},
      {kPainter, 0, 232866505u, 2025735249u, 744370460u, 912963856u, 2u},
      {kCommand, 0, 2815455839u, 769801754u, 235857236u, 4193577603u, 2u},
      {kCheckpoint, 0, 0u, 0u, 0u, 0u}}},
    // A labelled polyline's group resized by a little (too little to change
    // the label's width), then copied into the other window: the label
    // stands where its line places it on the scaled points, so the pasted
    // copy's first paint changes nothing.
    {"AGroupsSmallResizePlacesItsLinesLabel",
     {{kShape, 0, 2580170366u, 755318253u, 721435036u, 3718938115u, 2u},
      {kShape, 1, 3991771187u, 1558444296u, 1014219257u, 2738286757u, 2u},
      {kClick, 0, 2138009469u, 325156406u, 783597031u, 2944578912u, 2u},
      {kLockoutApplied, 0, 1355807307u, 3565630728u, 3763559908u, 1790040607u, 2u},
      {kLockoutApplied, 0, 1738711049u, 3885124733u, 1422383669u, 1616709316u, 2u},
      {kLockout, 1, 3150105731u, 3698028292u, 3002100647u, 2558460982u, 2u},
      {kShape, 0, 2565240544u, 191760963u, 1054215659u, 408872629u, 2u},
      {kLockoutApplied, 1, 1575263733u, 3297495678u, 92851591u, 208452543u, 2u},
      {kShape, 0, 2937857339u, 3578345780u, 2210420788u, 3991607744u, 2u},
      {kLink, 0, 1326262556u, 3262154489u, 3235021260u, 3412022160u, 2u},
      {kDragMove, 0, 4053579419u, 4001573876u, 746378536u, 387155750u, 2u},
      {kLink, 1, 2027087395u, 3127893410u, 2725455225u, 27161116u, 2u},
      {kClick, 1, 1692802661u, 4062301598u, 3390672705u, 1911798175u, 2u},
      {kDragAcross, 1, 3165867104u, 2069174187u, 3556697014u, 2834224155u, 2u},
      {kLink, 0, 1877001528u, 2363414095u, 3719975052u, 3401616585u, 2u},
      {kResize, 1, 3590053802u, 527375809u, 2272348581u, 995810508u, 2u},
      {kShape, 0, 1004079301u, 841918359u, 1647463596u, 1949181738u, 2u},
      {kDragMove, 0, 788212345u, 1734351861u, 3734155883u, 2436831160u, 2u},
      {kFormat, 0, 570552074u, 1249147658u, 355226484u, 3203304996u, 2u},
      {kLockoutApplied, 0, 2846653925u, 448889543u, 1375955706u, 1815293350u, 2u},
      {kClick, 1, 1137804367u, 2479758193u, 3785591026u, 1758512460u, 2u},
      {kLink, 0, 3631562758u, 4264864761u, 1785170194u, 1756989822u, 2u},
      {kEditText, 0, 1238744664u, 3682905405u, 3235781518u, 1860445185u, 2u},
      {kLockout, 1, 2139035057u, 2277766379u, 2459217380u, 1663404568u, 2u},
      {kDragAcross, 0, 4190758062u, 3746860676u, 1304727939u, 1329253619u, 2u},
      {kBand, 0, 2891356847u, 168892079u, 1240622458u, 2870917554u, 2u},
      {kLockout, 1, 3573204036u, 2993929610u, 931230949u, 2158931817u, 2u},
      {kCommand, 0, 2689669741u, 236553925u, 2298255338u, 2928906588u, 2u},
      {kCommand, 1, 3852010289u, 4137694902u, 3640180265u, 2977891915u, 2u},
      {kLockout, 0, 3227167346u, 3585636115u, 4041983047u, 633101149u, 2u},
      {kRedo, 1, 2211151385u, 51201702u, 2426042794u, 291233853u, 2u},
      {kLockoutApplied, 0, 2039796242u, 2646223790u, 522429689u, 421060750u, 2u},
      {kClick, 0, 2736u, 83903585u, 3009u, 124u, 2u},
      {kFormat, 0, 2631u, 3476u, 1238187577u, 4695u, 2u},
      {kCommand, 0, 27u, 3870719986u, 4269110331u, 617254260u, 2u},
      {kCommand, 0, 0u, 158639987u, 3872015221u, 3422324239u, 2u},
      {kPainter, 0, 852u, 2320063818u, 1073u, 3831475849u, 2u},
      {kRedo, 0, 279167166u, 1781199155u, 3266418810u, 2898590599u, 2u},
      {kArrow, 0, 79761403u, 1187674213u, 3987938756u, 1766523275u, 2u},
      {kClick, 1, 3328275973u, 1900779256u, 1927066465u, 3653318348u, 2u},
      {kLockoutApplied, 0, 572038536u, 2122859277u, 296770638u, 3122792542u, 2u},
      {kArrow, 1, 2949694414u, 3929389641u, 3303432254u, 3395094868u, 2u},
      {kLockout, 1, 3512199729u, 2748263764u, 170980380u, 2718886398u, 2u},
      {kShape, 0, 4244228358u, 3894140u, 929179127u, 4194452211u, 2u},
      {kResize, 0, 2385984392u, 1229091496u, 635593226u, 1450629241u, 2u},
      {kFormat, 0, 1959550446u, 3941669067u, 845370190u, 2511535090u, 2u},
      {kUndo, 1, 2575310704u, 552764416u, 3062081093u, 2637510837u, 2u},
      {kDragMove, 1, 2501904694u, 331603583u, 2168581975u, 334618642u, 2u},
      {kLayout, 0, 252909907u, 1417539537u, 463903828u, 3836900282u, 2u},
      {kLockoutApplied, 1, 202145186u, 487638533u, 131304729u, 948882228u, 2u},
      {kResize, 0, 3949867597u, 1411783434u, 2698070230u, 2063882000u, 2u},
      {kCommand, 0, 3497153037u, 2094955942u, 4238755180u, 4190469862u, 2u},
      {kCommand, 1, 3711465235u, 2712926994u, 2053828056u, 2888138689u, 2u}},
     true},
    // A polyline's source label "a rather long name for a label", selected
    // after a lockout that laid the diagram out, narrowed by a drag at its
    // handle: it wraps taller and the line takes it in where its line places
    // it. The undo gives the line back its rectangle with the label, so the
    // record of the line's size finds nothing to change and the points stay.
    {"ALabelNarrowedByItsHandleUndoneLeavesItsLinesPoints",
     {{kShape, 1, 1689309846u, 1881097140u, 265549351u, 2426449039u, 2u},
      {kLockout, 1, 1869122018u, 1818568609u, 3179498594u, 340346481u, 2u},
      {kLockout, 1, 4268874943u, 1197007372u, 2635394291u, 1877488347u, 2u},
      {kLink, 1, 1184231705u, 3664575832u, 2541883120u, 986357098u, 2u},
      {kUndo, 0, 950547234u, 3041798961u, 2397868106u, 4226016269u, 2u},
      {kShape, 1, 1673978099u, 1449371798u, 2356580307u, 3382706715u, 2u},
      {kLockoutApplied, 1, 2933230787u, 3490345517u, 1823256497u, 209462565u, 2u},
      {kBand, 1, 4214947240u, 3036775670u, 2131216105u, 3063438666u, 2u}},
     true},
    // A group resized a little in an applied lockout: a member line's
    // label with a width of its own, which the resize leaves within its
    // slack, stands where the line places it on the resized points, as a
    // read and the redo place it.
    {"GroupedLineLabelPlacedOnItsResizedPoints",
     {{kShape, 1, 4125548287u, 2154584744u, 4226672762u, 378131780u, 2u},
      {kShape, 0, 2788701861u, 2159202233u, 665472691u, 1577898464u, 2u},
      {kShape, 0, 4026276916u, 441099598u, 2156174633u, 2351527184u, 2u},
      {kDragMove, 0, 3574164191u, 2040202267u, 3725461140u, 272930771u, 2u},
      {kCommand, 0, 27u, 4254025026u, 1911598936u, 1616008374u, 2u},
      {kCommand, 0, 0u, 519977660u, 2601437300u, 3810064707u, 2u},
      {kPainter, 0, 2811u, 1998204467u, 2292u, 1605344408u, 2u},
      {kUndo, 0, 1530330060u, 2592319620u, 709260994u, 407324502u, 2u},
      {kLockout, 0, 1263029522u, 1041519826u, 1154753616u, 2314486231u, 2u},
      {kShape, 0, 185139071u, 4237861067u, 2539509441u, 913562217u, 2u},
      {kLockoutApplied, 1, 749818544u, 375440090u, 3734554548u, 628584152u, 2u},
      {kCheckpoint, 0, 0u, 0u, 0u, 0u},
      {kArrow, 1, 1542205599u, 3606673317u, 3035471468u, 1799882264u, 2u},
      {kCommand, 0, 3238040376u, 3933764458u, 1391313468u, 3029491228u, 2u},
      {kShape, 0, 2230927399u, 2648629197u, 3268789867u, 3176408158u, 2u},
      {kPainter, 1, 659771267u, 206537340u, 3643046406u, 3193990581u, 2u},
      {kCommand, 1, 1678407711u, 63742525u, 1437365831u, 150033435u, 2u},
      {kShape, 1, 2024707020u, 797436529u, 486072824u, 4099389998u, 2u},
      {kBand, 1, 231849259u, 1308241183u, 4139971249u, 3034829882u, 2u},
      {kShape, 0, 159242446u, 4022599660u, 1123680307u, 1062393228u, 2u},
      {kLockout, 0, 1210766699u, 765885724u, 3561299526u, 3208670918u, 2u},
      {kLockout, 0, 3673054689u, 2046453710u, 2441236905u, 4034972204u, 2u},
      {kDragMove, 1, 2485569515u, 1948510064u, 3349720850u, 1352369181u, 2u},
      {kClick, 0, 237994246u, 333312804u, 3090936787u, 393144550u, 2u},
      {kResize, 1, 3920758108u, 2347873167u, 1411508313u, 131304073u, 2u},
      {kRedo, 0, 1903569012u, 757801057u, 2760046874u, 4126618809u, 2u},
      {kLockout, 0, 1309293140u, 3790108308u, 1257220178u, 1618398867u, 2u},
      {kDragMove, 1, 868802112u, 3985592187u, 3871142467u, 738988923u, 2u},
      {kLockoutApplied, 1, 662464086u, 562806771u, 682551288u, 2700832156u, 2u},
      {kLockout, 0, 4034621220u, 566938512u, 1080958193u, 2320729217u, 2u},
      {kClick, 0, 2744888870u, 2524552172u, 2174558438u, 1165096434u, 2u},
      {kShape, 1, 2144386035u, 1291343752u, 2503330416u, 414506283u, 2u},
      {kResize, 0, 145895544u, 2822699941u, 2255065222u, 752622124u, 2u},
      {kLockout, 0, 4207593127u, 2495624831u, 2964345634u, 2502926083u, 2u},
      {kBand, 0, 3916118455u, 4084358984u, 571008411u, 888856853u, 2u},
      {kCommand, 0, 1078682765u, 3440499575u, 2018620170u, 1124678568u, 2u},
      {kShape, 0, 3818173121u, 1534724717u, 2725357333u, 3303353548u, 2u},
      {kArrow, 0, 2145475671u, 779360115u, 2872132743u, 2543992129u, 2u},
      {kRedo, 1, 4076601218u, 4200781460u, 2628032531u, 3148408269u, 2u},
      {kLockout, 0, 707384191u, 2087299428u, 495020615u, 857501654u, 2u},
      {kPainter, 0, 864u, 3498743832u, 965u, 3098381839u, 2u},
      {kCommand, 1, 3293162397u, 976503015u, 86611116u, 2781594319u, 2u},
      {kCommand, 1, 757483362u, 1871773743u, 2887388527u, 2549599334u, 2u},
      {kShape, 0, 1795931982u, 1341462658u, 4243786157u, 2263284248u, 2u},
      {kShape, 0, 1816731848u, 2279934151u, 2167251297u, 1216187090u, 2u},
      {kArrow, 1, 933704014u, 110879483u, 996247255u, 241211133u, 2u},
      {kShape, 0, 878273708u, 2716582531u, 3834319212u, 2633174748u, 2u},
      {kCommand, 0, 2817007021u, 3018294428u, 1523448373u, 3656317927u, 2u},
      {kShape, 1, 3095413909u, 573075889u, 1032328529u, 1520933117u, 2u},
      {kLockoutApplied, 0, 4270583616u, 2163217037u, 1197444169u, 2864416938u, 2u},
      {kDragAcross, 0, 2262772416u, 3934957301u, 314768184u, 1324849645u, 2u},
      {kResize, 0, 4071575109u, 3094889561u, 1295690927u, 725130197u, 2u},
      {kBand, 0, 781682240u, 3248589962u, 1406843219u, 3138408853u, 2u},
      {kLockoutApplied, 1, 3931824994u, 2708868612u, 2557288241u, 3564244362u, 2u},
      {kUndo, 1, 789416530u, 2829846036u, 2533147815u, 3735393261u, 2u},
      {kLockout, 1, 47917605u, 1583560446u, 3245875006u, 4003189044u, 2u},
      {kLockout, 1, 863729094u, 2323145119u, 1469457261u, 3864999675u, 2u},
      {kUndo, 0, 721263501u, 3340465154u, 2951738701u, 2254899678u, 2u},
      {kShape, 1, 2522263369u, 2125807740u, 1809312159u, 2267330976u, 2u},
      {kUndo, 0, 3815126777u, 1888101026u, 1147969846u, 1252524482u, 2u},
      {kCheckpoint, 0, 0u, 0u, 0u, 0u},
      {kLockoutApplied, 1, 2036779250u, 1277724462u, 3500870298u, 1962385198u, 2u},
      {kResize, 0, 533710943u, 1614305232u, 3141261293u, 1032002777u, 2u},
      {kCommand, 0, 1776820449u, 492905600u, 4042310660u, 213808478u, 2u},
      {kDragMove, 0, 1402251426u, 4049577300u, 2921528350u, 2502746584u, 2u},
      {kArrow, 1, 2086870491u, 831836311u, 2415117597u, 3148197019u, 2u},
      {kClick, 0, 3367134848u, 4227514333u, 4030738269u, 1972675026u, 2u},
      {kDragMove, 0, 1733861424u, 557949507u, 449557762u, 376027893u, 2u},
      {kCommand, 0, 2u, 6668012u, 2958512937u, 4231875837u, 2u},
      {kLink, 0, 599240017u, 618038859u, 2823656594u, 952409302u, 2u},
      {kClick, 0, 2131u, 618038859u, 237u, 2146u, 2u},
      {kFormat, 0, 4996u, 941u, 836321691u, 6438u, 2u},
      {kCommand, 0, 27u, 4185031594u, 608225045u, 1282618385u, 2u},
      {kCommand, 0, 0u, 3765568203u, 3883976972u, 3481860818u, 2u},
      {kPainter, 0, 555u, 570037612u, 2283u, 2218492798u, 2u},
      {kShape, 1, 1471743683u, 2686908991u, 1985490481u, 1314858426u, 2u},
      {kUndo, 0, 1705445640u, 489178221u, 1757997565u, 4118838u, 2u},
      {kLockout, 0, 1887244570u, 1409199399u, 227419082u, 1568800376u, 2u},
      {kBand, 0, 479527606u, 175679056u, 3276736268u, 2878578343u, 2u},
      {kRedo, 0, 3799819870u, 1110383239u, 1052829775u, 2279243980u, 2u},
      {kLockout, 0, 1219747210u, 409603298u, 1144346358u, 3760281692u, 2u},
      {kLockoutApplied, 0, 1816262996u, 3157477740u, 2818771800u, 2464454868u, 2u}},
     true},
    // A polyline's label, selected, narrowed by its handle so that it wraps
    // higher than the line's points reach: the line placed it for its new
    // size as if a person had moved it, which refitted the line's rectangle
    // with no record, and the undo scaled the line's points from there.
    {"ALinesSelectedLabelNarrowedByItsHandleUndoneKeepsThePoints",
     {{kShape, 0, 59548747u, 3954703149u, 3433747551u, 818337138u, 2u},
      {kShape, 0, 2268839704u, 499501016u, 2832389064u, 2027447346u, 2u},
      {kShape, 0, 616344143u, 3078688397u, 1886542819u, 3414550492u, 2u},
      {kLockout, 1, 2012695292u, 2322126150u, 10966853u, 1301492170u, 2u},
      {kDragAcross, 1, 2638827369u, 988686213u, 3134129935u, 448197795u, 2u},
      {kDragAcross, 1, 609587405u, 1978625383u, 631242364u, 1433397427u, 2u},
      {kShape, 1, 391912862u, 632075707u, 328722536u, 293115723u, 2u},
      {kDragAcross, 1, 3868614498u, 2327620984u, 3365675902u, 2908205962u, 2u},
      {kLockout, 0, 2599054863u, 2237668159u, 3170441856u, 2691525852u, 2u},
      {kLockoutApplied, 0, 2892591393u, 3078555519u, 3773693195u, 3650696548u, 2u},
      {kDragAcross, 0, 1453466761u, 2516354433u, 1883505784u, 2029396073u, 2u},
      {kClick, 1, 2368086222u, 3805116102u, 3225078067u, 3258184394u, 2u},
      {kCommand, 1, 2771004759u, 1951677572u, 2130530110u, 1721988035u, 2u},
      {kResize, 1, 406424u, 94310062u, 1849394457u, 3167662734u, 2u}},
     true},
    // A polyline's end label, selected and placed automatically, put back
    // on its anchor when a resize moves the line's end: it keeps no offset
    // (its centre's truncation gave it (1,0) outside any step), so the
    // undo of the resize gives it back as it was.
    {"LabelledLineEndMovedUndoneKeepsTheLabelOffset",
     {{kShape, 1, 250916889u, 1569642994u, 1229145740u, 1265044490u, 2u},
      {kShape, 1, 2443774769u, 674982353u, 851421603u, 3372391186u, 2u},
      {kLockout, 1, 1942474854u, 1730540902u, 1950377039u, 532563748u, 2u},
      {kShape, 1, 578075545u, 79831466u, 1490097900u, 1518506776u, 2u},
      {kShape, 1, 2687012947u, 3617725360u, 506755584u, 4142958485u, 2u},
      {kShape, 1, 1341796469u, 1250379488u, 1489119512u, 3498393068u, 2u},
      {kLockoutApplied, 1, 1358248146u, 2145432830u, 475733202u, 2579523223u, 2u},
      {kLockoutApplied, 1, 3277856664u, 2983625629u, 1969639106u, 3325707935u, 2u},
      {kDragAcross, 1, 2563550002u, 3733958247u, 2543844385u, 2114345456u, 2u},
      {kLockoutApplied, 1, 3169754582u, 3227188209u, 2231630299u, 2257736768u, 2u}},
     true},
    // A polyline no window had drawn yet (it stood out of view), carried
    // into view by a layout and given "flow" in the same applied lockout:
    // the label was left centred on the origin, and the line's first
    // drawing placed it on the points and took it into the line's
    // rectangle outside any step.
    {"ALabelGivenToALineNoWindowHasDrawnIsPlacedInTheStep",
     {{kShape, 0, 1968829612u, 3301724277u, 3096434407u, 3772205136u, 2u},
      {kShape, 1, 2650803864u, 2605550238u, 1606181690u, 2328064984u, 2u},
      {kShape, 0, 391198990u, 1644935522u, 276234726u, 3194893019u, 2u},
      {kShape, 0, 2185038695u, 1778473878u, 147986105u, 204991091u, 2u},
      {kLink, 0, 423755339u, 837356401u, 2658223485u, 2234617406u, 2u},
      {kLink, 0, 215246640u, 319278388u, 3250647723u, 2919931520u, 2u},
      {kShape, 1, 2140626261u, 2169155657u, 4035534773u, 2343529952u, 2u},
      {kShape, 1, 575272000u, 2004765219u, 1376314800u, 1843816616u, 2u},
      {kDragAcross, 0, 4287063140u, 4073774932u, 69523646u, 3745784893u, 2u},
      {kLink, 0, 443399791u, 3141889644u, 1135677264u, 2855162189u, 2u},
      {kShape, 1, 467625691u, 2763498736u, 1014075303u, 2033320379u, 2u},
      {kPainter, 0, 349839300u, 983956796u, 4102501227u, 3189054163u, 2u},
      {kDragMove, 1, 4175978156u, 1411023181u, 2535342731u, 269552487u, 2u},
      {kCommand, 0, 3716670525u, 1322323035u, 1469805227u, 1750844525u, 2u},
      {kDragAcross, 1, 2842370825u, 2325611393u, 997778563u, 625148200u, 2u},
      {kLockout, 1, 2193159400u, 765794781u, 2933969439u, 979074557u, 2u},
      {kBand, 1, 2681542835u, 2412340646u, 2091421360u, 2160194420u, 2u},
      {kLink, 0, 400713280u, 775144103u, 3119518679u, 3406964667u, 2u},
      {kEditText, 0, 2818203065u, 254490037u, 1854139682u, 1284122195u, 2u},
      {kLockoutApplied, 0, 756824815u, 946574503u, 1505585153u, 1109608751u, 2u}}},
    // A polyline given a long label, stored at once in an applied lockout,
    // while a link whose centre label has an offset ends on it: the link's
    // label follows where the link now leaves the polyline's wider outline.
    // The undo gives the polyline its outline back with no refit of its
    // links: the link's label, placed with no record, stayed where the
    // wider outline had put it.
    {"ALinksLabelPlacedByAWiderEndSymbolUndoneComesBack",
     {{kShape, 1, 157969636u, 1957444208u, 2009901533u, 1214701273u, 2u},
      {kShape, 1, 1840076474u, 1281445686u, 1898420835u, 1375885138u, 2u},
      {kLink, 1, 3781778155u, 4026655316u, 4233024756u, 3804849867u, 2u},
      {kLockout, 1, 4260189267u, 4244808295u, 3373016959u, 979110183u, 2u},
      {kLockoutApplied, 1, 3401513485u, 1392269470u, 3942938681u, 317587638u, 2u},
      {kLockoutApplied, 1, 41311242u, 2524417913u, 801772492u, 3074220734u, 2u}},
     true},
    // A link's end moved by an arrow key in an applied lockout that then
    // gives the link a first centre text: the undo of that text leaves the
    // link an empty centre label, which the move's record did not keep, so
    // the record gave back the points only and the end label stayed where
    // the move had placed it.
    {"ALinkMovedThenGivenAFirstTextUndoneGivesBackItsEndLabel",
     {{kShape, 1, 1976766693u, 299510649u, 2306920293u, 1717998450u, 2u},
      {kShape, 1, 1261682103u, 1728939932u, 1282026732u, 2171818910u, 2u},
      {kShape, 1, 2042088471u, 2300507091u, 2139900440u, 308928693u, 2u},
      {kLink, 1, 597271641u, 1340511419u, 1664616712u, 87298617u, 2u},
      {kLockoutApplied, 1, 1664614047u, 4010594938u, 2350340234u, 3464217380u, 2u},
      {kLockout, 1, 736067799u, 901289153u, 1890908094u, 2203575156u, 2u}},
     true},
    // A link whose label the user placed, copied and pasted: the routing at
    // the end of the paste turns the copy's end segment, which puts the
    // label back in its automatic place before the copy was ever drawn; the
    // copy's rectangle covers the label where it went.
    {"PastedLinksPlacedLabelPutBackByItsRouteIsCovered",
     {{kShape, 1, 525878151u, 3931381777u, 2060848046u, 3685923018u, 2u},
      {kLockoutApplied, 1, 124465485u, 1184911434u, 240767325u, 292406820u, 2u},
      {kLockoutApplied, 1, 2317812000u, 4190363437u, 2488424310u, 1545126102u, 2u},
      {kLockoutApplied, 1, 1623387584u, 2289026851u, 3864271325u, 1745041649u, 2u},
      {kLockout, 1, 1807503627u, 1289814480u, 2197506474u, 1018454296u, 2u},
      {kShape, 1, 2413271465u, 2755823429u, 2424688600u, 271938884u, 2u},
      {kLink, 1, 2005927596u, 804070808u, 4090884576u, 840206809u, 2u},
      {kLockout, 1, 1207961925u, 3319035962u, 1219009426u, 1096420066u, 2u},
      {kLockoutApplied, 1, 2278460528u, 2462489660u, 1817155321u, 4056304814u, 2u},
      {kPainter, 1, 1128579366u, 1618037791u, 2920093607u, 93393973u, 2u},
      {kLockoutApplied, 1, 2920948192u, 1663538867u, 1279472637u, 4234024977u, 2u},
      {kCommand, 1, 4199153776u, 2721279555u, 3190249645u, 309652097u, 2u},
      {kCommand, 1, 1673274478u, 2456472514u, 3976198151u, 3360738428u, 2u}},
     true},
};

class WindowSessionCase : public WindowSessionTest, public ::testing::WithParamInterface<Case> {};
TEST_P(WindowSessionCase, KeepsItsPromisesAtEveryStep) {
  RunSteps(GetParam().name, GetParam().steps, GetParam().twin ? Play::Twins : Play::Alone);
}
INSTANTIATE_TEST_SUITE_P(Cases, WindowSessionCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
