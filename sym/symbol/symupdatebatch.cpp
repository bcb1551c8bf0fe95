#include "sym/symbol/symupdatebatch.h"

#include <algorithm>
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
