// The settling of a step: what the symbols a step changed leave for their
// neighbours, done at the end of that step instead of by whoever reads the
// diagram next, and kept in the step's records.
//
// Every symbol whose rectangle changes while a step records, or while a
// step runs back or forth, is noted (through the rectangle notifier), with
// the rectangle it had before. When a recording step ends (the steps a
// lockout makes its changes in included), after every other listener of
// its end (the edge router's routing included):
// - the groups holding a noted symbol, and the groups noted themselves,
//   fit their rectangles to their members again (a member link narrowed
//   because the symbol at its far end, outside the group, was resized; a
//   member whose arrowheads or labels moved), each group once however many
//   of its members changed, so that a step over a large group stays
//   linear; the step keeps the rectangles of the groups it changed as they
//   were before it (one a host set that its members do not give included,
//   and one the step deleted) and as it leaves them, in a pair of records
//   that an undo and a redo run last;
// - a link whose end the step left outside its end symbol (the symbol
//   narrowed under the end, its outline changed, the link's own points
//   changed) puts that end back on the symbol with a record, as a drawing
//   would otherwise do outside any step.
// After a step ran back or forth, the groups holding a noted symbol fit
// themselves once each (those a record over many members held back, and
// any other whose member changed), except those a record of the run gave
// their rectangles; the links and everything else have what the run's
// records gave them.
// What the settling changes notes further symbols (a group that grew, a
// link whose end moved); it goes on until nothing is left, within a bound
// (a ring of links ending on each other): what is left then is dropped.
#include <exception>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kvcore/scomwrap.h"
#include "kvcore/sexception.h"
#include "kvcore/sexceptiondlg.h"
#include "kvcore/snotify.h"
#include "kvrep/srepsession.h"
#include "sym/symbol/symactionrects.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symrectnotify.h"

namespace {
// Rounds of settling a step may take: each round settles what the one
// before changed (a group in a group, a link on a link on a link).
constexpr int kMaxRounds = 32;

class StepSettle final : public ISSymRectObserver, public ISNotificationSink {
 public:
  // ---- IUnknown (a process-wide object, never counted)
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (iid != IID_IUnknown && iid != IID_ISNotificationSink) return E_NOINTERFACE;
    *ppv = static_cast<ISNotificationSink*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  void OnSymbolRectChanged(ISSymbol* symbol, const SSymRect& from, const SSymRect&) override {
    SSymBase* base = SSymBase::FromInterface(symbol);
    if (!base) return;
    SRepSession* session = base->GetSessionImpl();
    if (!session || !Noting(session)) return;
    if (m_named.insert(base).second) m_due.push_back(Due{SComWrap<ISSymbol>(symbol), base, session, from});
  }

  void OnSymbolRectGiven(ISSymbol* symbol) override {
    SSymBase* base = SSymBase::FromInterface(symbol);
    if (base && base->GetSessionImpl() && base->GetSessionImpl()->Applying()) m_given.insert(base);
  }

  HRESULT OnNotify(int code, void* ptr, unsigned long num) override {
    if (code == SRepNotifyForgetObject && num == 0) {
      // A session going away: its symbols are not held any longer.
      if (SRepSession* session = SRepSession::FromInterface(static_cast<ISRepSession*>(ptr))) {
        Take(session);
        SSymForgetLinkPlaces(session);
      }
      return S_OK;
    }
    if (code != SRepNotifyContextSettle && code != SRepNotifyStepReplayed) return S_OK;
    SRepSession* session = SRepSession::FromInterface(static_cast<ISRepSession*>(ptr));
    if (!session) return S_OK;
    auto* context = reinterpret_cast<ISRepContext*>(num);
    // The links a run gave back are on their symbols, where they stood.
    if (code == SRepNotifyStepReplayed) SSymForgetLinkPlaces(session);
    if (code == SRepNotifyStepReplayed || !context || !context->IsRecording()) {
      Settle(session, nullptr);
    } else if (!m_due.empty()) {
      // The step's records are still open: what the settling changes joins it.
      SCurrentContextChange current(static_cast<ISRepSession*>(session), context);
      Settle(session, static_cast<SRepContext*>(context));
    }
    m_given.clear();
    return S_OK;
  }

  void Forget() {
    m_due.clear();
    m_named.clear();
    m_given.clear();
  }

 private:
  struct Due {
    SComWrap<ISSymbol> symbol;  // alive until settled
    SSymBase* base;
    SRepSession* session;
    SSymRect from;  // the rectangle before its first change in the step
  };

  // Whether a change in the session is noted now: while a step records or
  // runs back or forth (a lockout's pending records change nothing until
  // it makes them in a step; a change made outside any step has no step to
  // settle in).
  static bool Noting(SRepSession* session) {
    if (session->Applying()) return true;
    SRepContext* current = session->Current();
    return current && current->GetKind() == SRepContext::Kind::Create;
  }

  // The noted symbols of the session, taken out of the list.
  std::vector<Due> Take(SRepSession* session) {
    std::vector<Due> mine, others;
    for (Due& d : m_due) (d.session == session ? mine : others).push_back(std::move(d));
    m_due.swap(others);
    m_named.clear();
    for (const Due& d : m_due) m_named.insert(d.base);
    return mine;
  }

  // Settles a recording step (`step`), or a run back or forth (null).
  void Settle(SRepSession* session, SRepContext* step) {
    if (m_settling) return;
    ++m_settling;
    // The groups the step changed or the settling fitted, in the order
    // first met, with the rectangle each had before the step.
    std::vector<SComWrap<ISSymbol>> fitted;
    std::unordered_set<const SSymBase*> inFitted;
    std::unordered_map<const SSymBase*, SSymRect> before;
    SString failure;
    try {
      for (int round = 0; round < kMaxRounds; ++round) {
        std::vector<Due> due = Take(session);
        if (due.empty()) break;
        for (const Due& d : due) before.emplace(d.base, d.from);
        // The groups first: a link on a group follows its new rectangle
        // as it is fitted, and ends are checked against rectangles that
        // no longer change.
        std::vector<SComWrap<ISSymGroup>> groups;
        std::unordered_set<ISSymGroup*> seen;
        for (const Due& d : due) {
          if (d.base->IsDeleted()) {
            // A group the step deleted (it lost its last member) comes back
            // with the undo, which fits it to its members again: the step
            // keeps the rectangle it had.
            if (step && !SComWrap<ISSymGroup>(d.symbol.Get()).IsNull() && inFitted.insert(d.base).second)
              fitted.push_back(d.symbol);
            continue;
          }
          if (!d.base->IsHeld()) continue;
          // A group given a rectangle of its own (a value stored as it
          // was) fits its members again; one left without members keeps
          // the rectangle the step gave it.
          if (SComWrap<ISSymGroup> self(d.symbol.Get()); !self.IsNull()) {
            if (inFitted.insert(d.base).second) fitted.push_back(d.symbol);
            if (self->GetCount() > 0 && seen.insert(self.Get()).second) groups.push_back(self);
          }
          SComOut<ISSymGroup> group;
          if (d.base->_GetOwner(group.Void(), IID_ISSymGroup) == S_OK && group && group->GetCount() > 0 &&
              seen.insert(group.Get()).second)
            groups.emplace_back(group.Get());
        }
        for (SComWrap<ISSymGroup>& g : groups) {
          SComWrap<ISSymbol> sym(g.Get());
          SSymBase* base = SSymBase::FromInterface(sym.Get());
          if (!base) continue;
          // A run's record gave the group its rectangle: it stands.
          if (!step && m_given.count(base)) continue;
          before.emplace(base, base->m_rect);
          if (inFitted.insert(base).second) fitted.push_back(sym);
          g->RecomputeClipRect(0);
        }
        if (!step) continue;
        for (const Due& d : due) {
          if (d.base->IsDeleted()) continue;
          d.base->MendEndsOffTheirSymbols();
          SUnsortedComBag<ISSymLink> links(d.base->m_links);
          for (int i = 0; i < links.GetCount(); ++i)
            if (SSymBase* link = SSymBase::FromInterface(links.GetAt(i)); link && link != d.base && !link->IsDeleted())
              link->MendEndsOffTheirSymbols();
        }
      }
    } catch (const SException& e) {
      failure = e.GetText();
    } catch (const std::exception& e) {
      failure = SString(e.what());
    } catch (...) {
      failure = SString(u"an unknown failure");
    }
    // What was fitted, up to a failure too, is kept for the undo.
    if (step) {
      try {
        KeepGroupRects(step, fitted, before);
      } catch (...) {
        if (failure.IsEmpty()) failure = SString(u"keeping the groups' rectangles failed");
      }
    }
    --m_settling;
    Take(session);
    // A notification lets nothing out: the failure is shown instead, and
    // what it left undone is dropped.
    if (!failure.IsEmpty())
      SExceptionDialog::Show(__PRETTY_FUNCTION__, __FILE__, __LINE__, SString(u"Settling a step: ") + failure);
  }

  // The rectangles of the groups the step changed, before it and as it
  // leaves them: the first record of the step (which an undo runs last)
  // and its last (which a redo runs last).
  static void KeepGroupRects(SRepContext* step, const std::vector<SComWrap<ISSymbol>>& fitted,
                             const std::unordered_map<const SSymBase*, SSymRect>& before) {
    std::vector<SSymActionRects::Entry> was, now;
    for (const SComWrap<ISSymbol>& g : fitted) {
      SSymBase* base = SSymBase::FromInterface(g.Get());
      if (!base) continue;
      const auto it = before.find(base);
      if (it == before.end() || it->second == base->m_rect) continue;
      was.push_back(SSymActionRects::Entry{g, it->second});
      // A group the step deleted has no rectangle after it.
      if (!base->IsDeleted()) now.push_back(SSymActionRects::Entry{g, base->m_rect});
    }
    if (was.empty()) return;
    auto first = std::make_unique<SSymActionRects>(std::move(was), true);
    first->MarkLast();
    step->AddDoneFirst(std::move(first));
    if (now.empty()) return;
    auto last = std::make_unique<SSymActionRects>(std::move(now), false);
    last->MarkLast();
    step->AddDone(std::move(last));
  }

  std::vector<Due> m_due;  // in the order first noted
  std::unordered_set<const SSymBase*> m_named;
  std::unordered_set<const SSymBase*> m_given;  // rectangles a run's records gave
  int m_settling = 0;
};

StepSettle& Settler() {
  static StepSettle settle;
  return settle;
}

// Advises the settling at load and takes it back at unload.
struct SettleInstaller {
  SettleInstaller() {
    SSymAddRectObserver(&Settler());
    SNotificationManager::Advise(&Settler());
  }
  ~SettleInstaller() {
    SNotificationManager::UnadviseAll(&Settler());
    SSymRemoveRectObserver(&Settler());
    Settler().Forget();
  }
} g_settleInstaller;
}  // namespace
