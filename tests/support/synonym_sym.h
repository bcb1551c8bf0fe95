// A test symbol that may be shown more than once: its graphical synonyms
// are its clone chain (the library's default), each listed by the name a
// test gives it; whether a further synonym may be made is the test's.
#pragma once

#include "support/symtest.h"
#include "sym/symbol/symintfhost.h"

class TSynonym : public SRepFaces<TSynonym, TSym, ISSymClone> {
 public:
  explicit TSynonym(ISRepSession* s, SSymRect r = SSymRect(0, 3600, 4800, 0)) : SRepFaces(s, r) {}
  BOOL IsCloneNumbering() override { return 1; }
  void CloneText(SString& text) override { text = m_name; }
  int CanClone() override { return m_canClone; }
  SString m_name;
  int m_canClone = 1;
};
