// The undo record of a format change over the selected symbols: whatever
// the format action holds when the change ends, also half way through by an
// exception, reaches the creation context, so that undo takes back the
// members already changed.
//
// The step also keeps the geometry of all it restyles, of the groups around
// and of the links on them, as it found it and as it left it (the first and
// the last record of the step). The format action reaches the step last,
// holding the formats from before the change, and an undo runs it first: a
// record kept half way through the change then has the last word (a
// group's shadow, given after its pen, keeps the geometry the pen left, and
// gave a link an arrowhead placed against the narrowed outline back), and
// a link refitted as the formats come back meets the outlines as they stand
// half way through the run.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "kvrep/srepsession.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symactionrects.h"

class SSymFormatRecord {
 public:
  // `symbols`: those the change restyles.
  SSymFormatRecord(SRepCreateContext& step, const SComTable<ISSymbol>& symbols)
      : m_step(step), m_restyled(SSymWithGroupsAround(symbols)) {}
  ~SSymFormatRecord() {
    if (!m_action) return;
    m_step.AddRepAction(std::move(m_action));
    m_step.AddRepAction(std::make_unique<SSymActionShapes>(m_restyled, false));
  }
  SSymFormatRecord(const SSymFormatRecord&) = delete;
  SSymFormatRecord& operator=(const SSymFormatRecord&) = delete;
  // Keeps the symbol's format before its change, in the one action made on
  // the first call (which first keeps the geometry as the step found it:
  // a step that restyles nothing records nothing).
  void Add(ISSymbol* symbol, const SSymFormatEx& before) {
    if (!m_action) {
      m_step.AddRepAction(std::make_unique<SSymActionShapes>(m_restyled, true));
      m_action = std::make_unique<SSymActionFormat>(m_step.GetContext());
    }
    m_action->AddSymbol(symbol, before);
  }

 private:
  SRepCreateContext& m_step;
  std::vector<SComWrap<ISSymbol>> m_restyled;
  std::unique_ptr<SSymActionFormat> m_action;
};
