// The settling of a step: what the symbols a step changed leave for their
// neighbours, done at the end of that step instead of by whoever reads the
// diagram next.
//
// Every symbol whose rectangle or look changes while a step records, or
// while a step runs back or forth, is noted (through the rectangle
// notifier). When the step ends, after every other listener of its end (the
// edge router's routing included), and when a step has run back or forth:
// - the groups holding a noted symbol fit their rectangles to their
//   members again (a member link narrowed because the symbol at its far
//   end, outside the group, was resized; a member whose arrowheads or
//   labels moved), so that a group's rectangle is always the union of its
//   members' and an undo, a redo or an abandoned lockout gives it back
//   exactly; each group once per round, however many of its members
//   changed, so a step over a large group stays linear;
// - in a recording step only, a link whose end the step left outside its
//   end symbol (the symbol narrowed under the end, its outline changed,
//   the link's own points changed) puts that end back on the symbol with a
//   record, as a drawing would otherwise do outside any step. A run back
//   or forth gives the links the states its records kept.
// What the settling changes notes further symbols (a group that grew, a
// link whose end moved); it goes on until nothing is left, within a bound.
#include <unordered_set>
#include <vector>

#include "kvcore/scomwrap.h"
#include "kvcore/snotify.h"
#include "kvrep/srepsession.h"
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

  void OnSymbolRectChanged(ISSymbol* symbol, const SSymRect&, const SSymRect&) override {
    SSymBase* base = SSymBase::FromInterface(symbol);
    if (!base) return;
    SRepSession* session = base->GetSessionImpl();
    if (!session || !Noting(session)) return;
    if (m_named.insert(base).second) m_due.push_back(Due{SComWrap<ISSymbol>(symbol), base, session});
  }

  HRESULT OnNotify(int code, void* ptr, unsigned long num) override {
    if (code == SRepNotifyForgetObject && num == 0) {
      // A session going away: its symbols are not held any longer.
      if (SRepSession* session = SRepSession::FromInterface(static_cast<ISRepSession*>(ptr))) Take(session);
      return S_OK;
    }
    if (code != SRepNotifyContextSettle && code != SRepNotifyStepReplayed) return S_OK;
    SRepSession* session = SRepSession::FromInterface(static_cast<ISRepSession*>(ptr));
    auto* context = reinterpret_cast<ISRepContext*>(num);
    if (!session || m_due.empty()) return S_OK;
    if (code == SRepNotifyContextSettle) {
      // The step's records are still open: what the settling changes joins it.
      SCurrentContextChange current(static_cast<ISRepSession*>(session), context);
      Settle(session, context && context->IsRecording());
    } else {
      Settle(session, false);
    }
    return S_OK;
  }

  void Forget() {
    m_due.clear();
    m_named.clear();
  }

 private:
  struct Due {
    SComWrap<ISSymbol> symbol;  // alive until settled
    SSymBase* base;
    SRepSession* session;
  };

  // Whether a change in the session is noted now: while a step records or
  // runs back or forth (a lockout holds its changes back; a change made
  // outside any step has no step to settle in).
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

  void Settle(SRepSession* session, bool recording) {
    if (m_settling) return;
    ++m_settling;
    try {
      for (int round = 0; round < kMaxRounds; ++round) {
        std::vector<Due> due = Take(session);
        if (due.empty()) break;
        // The groups first: a link on a group follows its new rectangle
        // as it is fitted, and ends are checked against rectangles that
        // no longer change.
        std::vector<SComWrap<ISSymGroup>> groups;
        std::unordered_set<ISSymGroup*> seen;
        for (const Due& d : due) {
          if (d.base->IsDeleted() || !d.base->IsHeld()) continue;
          // A group given a rectangle of its own (a value stored as it
          // was) fits its members again.
          if (SComWrap<ISSymGroup> self(d.symbol.Get()); !self.IsNull() && self->GetCount() > 0 &&
                                                          seen.insert(self.Get()).second)
            groups.push_back(self);
          SComOut<ISSymGroup> group;
          if (d.base->_GetOwner(group.Void(), IID_ISSymGroup) == S_OK && group && group->GetCount() > 0 &&
              seen.insert(group.Get()).second)
            groups.emplace_back(group.Get());
        }
        for (SComWrap<ISSymGroup>& g : groups) g->RecomputeClipRect(0);
        if (!recording) {
          // The records gave the links on a group their states, each placed
          // on the group's outline as it stood when that record ran; the
          // group fitted since (once, at the end of its members' run, or
          // here), so its links fit their rectangles to the outline as the
          // run leaves it.
          std::unordered_set<SSymBase*> fitted;
          for (SComWrap<ISSymGroup>& g : groups) {
            SSymBase* base = SSymBase::FromInterface(SComWrap<ISSymbol>(g.Get()).Get());
            if (!base || base->IsDeleted()) continue;
            SComBag<ISSymLink> links(base->m_links);
            for (int i = 0; i < links.GetCount(); ++i)
              if (SSymBase* link = SSymBase::FromInterface(links.GetAt(i));
                  link && !link->IsDeleted() && fitted.insert(link).second)
                link->FitRect();
          }
          continue;
        }
        for (const Due& d : due) {
          if (d.base->IsDeleted()) continue;
          d.base->MendEndsOffTheirSymbols();
          SComBag<ISSymLink> links(d.base->m_links);
          for (int i = 0; i < links.GetCount(); ++i)
            if (SSymBase* link = SSymBase::FromInterface(links.GetAt(i)); link && link != d.base && !link->IsDeleted())
              link->MendEndsOffTheirSymbols();
        }
      }
    } catch (...) {
      // A notification lets nothing out: what is left is settled by the
      // next step that touches it.
    }
    --m_settling;
    // A bound reached leaves the rest to the next step.
    Take(session);
  }

  std::vector<Due> m_due;  // in the order first noted
  std::unordered_set<const SSymBase*> m_named;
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
