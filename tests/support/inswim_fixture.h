// Symbols that place others in swimlanes as the selection's commands see
// them: a symbol that answers ISSymInSwim and names the lane a test gives it
// (no library class answers that face), and a pool stand-in of symbol type
// 12 with the pool face, whose orientation word a test sets.
#pragma once

#include "support/symtest.h"
#include "sym/symbol/symintfplace.h"

class TInSwimSym : public SRepFaces<TInSwimSym, TSym, ISSymInSwim> {
 public:
  explicit TInSwimSym(ISRepSession* s, SSymRect r = SSymRect(0, 3600, 4800, 0)) : SRepFaces(s, r) {}
  void AfterMove() override {}
  HRESULT GetSwimlane(ISRepObject** out) override {
    if (!out) return E_POINTER;
    *out = m_lane;
    if (!m_lane) return S_FALSE;
    m_lane->AddRef();
    return S_OK;
  }
  ISRepObject* m_lane = nullptr;  // not counted; null: in no lane
};

class TPoolSym : public SRepFaces<TPoolSym, TSym, ISSymSwimPool> {
 public:
  explicit TPoolSym(ISRepSession* s, SSymRect r = SSymRect(0, 40000, 40000, 0)) : SRepFaces(s, r) {
    m_symType = 12;
  }
  int IsVertical() override { return m_orientation; }
  void ChangeOrientation() override { m_orientation = m_orientation ? 0 : 1; }
  void GetNewSwimlaneRect(SSymRect& rect) override { rect = SSymRect(); }
  ISSymbol* GetLineSym() override { return nullptr; }
  void ArrangeLanes(int) override {}
  void GetAllChildrenSym(SUnsortedComBag<ISSymbol>&, int) override {}
  int m_orientation = 0;
};
