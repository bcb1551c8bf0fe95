// SSymUpdateBatch: a scope in which the diagrams hold back what every single
// symbol's change would make them do at once (the redraw of their windows,
// a new key in their spatial index) and do it once for all the symbols
// when the outermost batch on this thread closes. A move of many symbols
// then invalidates each window once, with the union of what the symbols
// asked for, and takes each changed key once, instead of once per symbol,
// per link end and per record.
//
// What is held back is never visible to anyone asking: a client brings
// itself up to date before it answers a query inside the batch (the spatial
// index flushes before a lookup), and a whole-window invalidation held back
// covers every smaller one that came before it.
#pragma once

struct ISSymbol;

// One that holds work back while a batch is open.
class ISSymBatchClient {
 public:
  // Does what was held back; called once per enlistment, after the
  // outermost batch closed (so that what it does runs unbatched).
  virtual void FlushBatch() = 0;

 protected:
  ~ISSymBatchClient() = default;
};

class SSymUpdateBatch {
 public:
  SSymUpdateBatch();
  ~SSymUpdateBatch();
  SSymUpdateBatch(const SSymUpdateBatch&) = delete;
  SSymUpdateBatch& operator=(const SSymUpdateBatch&) = delete;

  // Whether a batch is open on this thread.
  static bool IsOpen();
  // Has `client` flushed when the outermost batch closes. The client keeps
  // its own note of being enlisted: enlisting twice flushes twice.
  static void Enlist(ISSymBatchClient* client);
  // A client going away before the batch closes: it is not flushed.
  static void Withdraw(ISSymBatchClient* client);
};

// A scope in which the answer to whether a symbol lies in a moving
// selection is worked out once per symbol: the selection opens it while it
// moves its symbols, which changes neither what it holds, nor whether its
// window is moving it, nor who owns what, while every link end asks the
// same question of its link and both ends again. Scopes nest; the
// innermost one keeps the answers.
class SSymMovingAnswers {
 public:
  SSymMovingAnswers();
  ~SSymMovingAnswers();
  SSymMovingAnswers(const SSymMovingAnswers&) = delete;
  SSymMovingAnswers& operator=(const SSymMovingAnswers&) = delete;

  // The answer kept for `symbol`, or -1 (none kept, or no scope open).
  static int Find(const void* symbol);
  // Keeps an answer while a scope is open.
  static void Keep(const void* symbol, int answer);
  // Work a symbol would repeat for each of its moving parts (a link's
  // rectangle and redraw after each of its ends moved) done once: `settle`
  // is called for `symbol` once, when Settle runs or the innermost scope
  // closes, while the scope's answers still hold. -1 when no scope is open
  // (the caller does the work at once), 1 when the symbol became due, 0
  // when it was due already.
  static int Defer(ISSymbol* symbol, void (*settle)(ISSymbol*));
  // Whether `symbol` is due to settle in the open scope.
  static bool IsDue(const ISSymbol* symbol);
  // Settles every symbol due in this scope, in the order they became due;
  // what a settling throws is passed on (the rest stay due).
  void Settle();

  struct Answers;

 private:
  Answers* m_answers;
  Answers* m_saved;
};
