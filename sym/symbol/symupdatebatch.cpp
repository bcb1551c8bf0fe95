#include "sym/symbol/symupdatebatch.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kvcore/sptrset.h"
#include "sym/symbol/symintfsymbol.h"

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
  SAddrMap<void, int> known;
  // The symbols due to settle, in the order they became due (counted while
  // due), and whether each one is due.
  struct Due {
    SComWrap<ISSymbol> symbol;
    void (*settle)(ISSymbol*);
  };
  std::vector<Due> due;
  SPtrSet<void> dueSet;
};

namespace {
thread_local SSymMovingAnswers::Answers* t_answers = nullptr;
}  // namespace

SSymMovingAnswers::SSymMovingAnswers() : m_answers(new Answers), m_saved(t_answers) { t_answers = m_answers; }

SSymMovingAnswers::~SSymMovingAnswers() {
  try {
    Settle();
  } catch (...) {
    // A destructor must not throw: it runs while a failed move unwinds,
    // and that move is taken back as a whole.
  }
  t_answers = m_saved;
  delete m_answers;
}

void SSymMovingAnswers::Settle() {
  // Settled with this scope's answers, whichever scope is innermost now.
  Answers* const saved = t_answers;
  t_answers = m_answers;
  try {
    while (!m_answers->due.empty()) {
      std::vector<Answers::Due> due;
      due.swap(m_answers->due);
      for (std::size_t i = 0; i < due.size(); ++i) {
        m_answers->dueSet.Erase(due[i].symbol.Get());
        try {
          due[i].settle(due[i].symbol.Get());
        } catch (...) {
          // The ones not settled yet stay due.
          for (std::size_t j = i + 1; j < due.size(); ++j) m_answers->due.push_back(std::move(due[j]));
          throw;
        }
      }
    }
  } catch (...) {
    t_answers = saved;
    throw;
  }
  t_answers = saved;
}

int SSymMovingAnswers::Defer(ISSymbol* symbol, void (*settle)(ISSymbol*)) {
  if (!t_answers || !symbol || !settle) return -1;
  if (!t_answers->dueSet.Insert(symbol)) return 0;
  t_answers->due.push_back(Answers::Due{SComWrap<ISSymbol>(symbol), settle});
  return 1;
}

bool SSymMovingAnswers::IsDue(const ISSymbol* symbol) {
  return t_answers && symbol && t_answers->dueSet.Contains(symbol);
}

int SSymMovingAnswers::Find(const void* symbol) {
  if (!t_answers) return -1;
  const int* known = t_answers->known.Find(symbol);
  return known ? *known : -1;
}

void SSymMovingAnswers::Keep(const void* symbol, int answer) {
  if (t_answers && !t_answers->known.Find(symbol)) t_answers->known.Set(symbol, answer);
}
