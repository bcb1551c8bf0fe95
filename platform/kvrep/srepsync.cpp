// Steps of two sessions kept in step: each of the two creation contexts
// gets a pairing record; when one session undoes or redoes the step that
// holds its record, the record has the other session undo or redo its own
// paired step too, when that step is the one it would replay.
#include <memory>
#include <utility>

#include "kvrep/srepsession.h"

namespace {

struct SyncPair {
  SRepSession* sessions[2] = {};          // not counted: asked through IsAlive
  const SRepActionBase* records[2] = {};  // each owned by its session's step
  int runs[2] = {};                       // odd once a record has undone its step
  bool replaying = false;
};

class SRepActionSync final : public SRepActionBase {
 public:
  SRepActionSync(std::shared_ptr<SyncPair> pair, int side) : m_pair(std::move(pair)), m_side(side) {
    m_type = SRepAction_ContextSync;
    m_pair->records[m_side] = this;
  }
  ~SRepActionSync() override { m_pair->records[m_side] = nullptr; }

  HRESULT Execute() override {
    // A record made in a creation context undoes on its first run.
    const bool undo = m_pair->runs[m_side]++ % 2 == 0;
    if (m_pair->replaying) return S_OK;
    const int other = 1 - m_side;
    SRepSession* session = m_pair->sessions[other];
    const SRepActionBase* partner = m_pair->records[other];
    if (!partner || !SRepSession::IsAlive(session) || !session->IsLastStep(undo, partner)) return S_OK;
    struct Replaying {
      bool& flag;
      explicit Replaying(bool& f) : flag(f) { flag = true; }
      ~Replaying() { flag = false; }
    } scope(m_pair->replaying);
    // The other session's failure leaves its step where it was; this one goes on.
    if (undo)
      session->Undo();
    else
      session->Redo();
    return S_OK;
  }
  SString GetMessageW() override { return SString("Changing another session"); }

 private:
  std::shared_ptr<SyncPair> m_pair;
  int m_side;
};

// The creation context behind the interface and its session, or null.
SRepContext* Recording(ISRepContext* ctx, SRepSession** session) {
  auto* c = dynamic_cast<SRepContext*>(ctx);
  if (!c || c->GetKind() != SRepContext::Kind::Create) return nullptr;
  ISRepSession* s = nullptr;
  if (c->GetSession(&s) != S_OK || !s) return nullptr;
  *session = SRepSession::FromInterface(s);
  s->Release();
  return *session ? c : nullptr;
}

}  // namespace

void SRepSessionManager::AddContextSync(ISRepContext* first, ISRepContext* second) {
  auto pair = std::make_shared<SyncPair>();
  SRepContext* contexts[2] = {Recording(first, &pair->sessions[0]), Recording(second, &pair->sessions[1])};
  if (!contexts[0] || !contexts[1] || pair->sessions[0] == pair->sessions[1]) return;
  for (int side = 0; side < 2; ++side) contexts[side]->AddDone(std::make_unique<SRepActionSync>(pair, side));
}
