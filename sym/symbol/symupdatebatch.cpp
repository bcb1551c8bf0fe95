#include "sym/symbol/symupdatebatch.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {
struct BatchState {
  int depth = 0;
  std::vector<ISSymBatchClient*> due;        // in the order enlisted
  std::vector<ISSymBatchClient*>* flushing = nullptr;  // the list being worked through
};
thread_local BatchState t_batch;

void Forget(std::vector<ISSymBatchClient*>& list, ISSymBatchClient* client) {
  std::replace(list.begin(), list.end(), client, static_cast<ISSymBatchClient*>(nullptr));
}
}  // namespace

SSymUpdateBatch::SSymUpdateBatch() { ++t_batch.depth; }

SSymUpdateBatch::~SSymUpdateBatch() {
  if (--t_batch.depth > 0 || t_batch.flushing) return;
  // A flush may enlist a client again (one that opens a batch of its own):
  // the list is taken before it is worked through.
  while (!t_batch.due.empty()) {
    std::vector<ISSymBatchClient*> due;
    due.swap(t_batch.due);
    t_batch.flushing = &due;
    for (ISSymBatchClient*& client : due) {
      if (!client) continue;  // withdrawn while an earlier one flushed
      try {
        client->FlushBatch();
      } catch (...) {
        // A destructor must not throw; the client's next change or query
        // brings it up to date.
      }
    }
    t_batch.flushing = nullptr;
  }
}

bool SSymUpdateBatch::IsOpen() { return t_batch.depth > 0; }

void SSymUpdateBatch::Enlist(ISSymBatchClient* client) {
  if (client) t_batch.due.push_back(client);
}

void SSymUpdateBatch::Withdraw(ISSymBatchClient* client) {
  Forget(t_batch.due, client);
  if (t_batch.flushing) Forget(*t_batch.flushing, client);
}

struct SSymMovingAnswers::Answers {
  std::unordered_map<const void*, int> known;
};

namespace {
thread_local SSymMovingAnswers::Answers* t_answers = nullptr;
}  // namespace

SSymMovingAnswers::SSymMovingAnswers() : m_answers(new Answers), m_saved(t_answers) { t_answers = m_answers; }

SSymMovingAnswers::~SSymMovingAnswers() {
  t_answers = m_saved;
  delete m_answers;
}

int SSymMovingAnswers::Find(const void* symbol) {
  if (!t_answers) return -1;
  const auto it = t_answers->known.find(symbol);
  return it == t_answers->known.end() ? -1 : it->second;
}

void SSymMovingAnswers::Keep(const void* symbol, int answer) {
  if (t_answers) t_answers->known.emplace(symbol, answer);
}
