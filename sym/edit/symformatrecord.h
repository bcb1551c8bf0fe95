// The undo record of a format change over the selected symbols: whatever
// the format action holds when the change ends, also half way through by an
// exception, reaches the creation context, so that undo takes back the
// members already changed.
#pragma once

#include <memory>
#include <utility>

#include "kvrep/srepsession.h"
#include "sym/symbol/symaction.h"

class SSymFormatRecord {
 public:
  explicit SSymFormatRecord(SRepCreateContext& step) : m_step(step) {}
  ~SSymFormatRecord() {
    if (m_action) m_step.AddRepAction(std::move(m_action));
  }
  SSymFormatRecord(const SSymFormatRecord&) = delete;
  SSymFormatRecord& operator=(const SSymFormatRecord&) = delete;
  // Keeps the symbol's format before its change, in the one action made on
  // the first call.
  void Add(ISSymbol* symbol, const SSymFormatEx& before) {
    if (!m_action) m_action = std::make_unique<SSymActionFormat>(m_step.GetContext());
    m_action->AddSymbol(symbol, before);
  }

 private:
  SRepCreateContext& m_step;
  std::unique_ptr<SSymActionFormat> m_action;
};
