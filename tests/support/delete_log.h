// A sink that hears the deletion of the objects it is advised on, in the
// order they go. It lives on the test's stack and unadvises at its end.
#pragma once

#include <vector>

#include "kvrep/srepintf.h"

class TDeleteLog final : public ISRepObjSink {
 public:
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (iid != IID_IUnknown && iid != IID_ISRepObjSink) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<ISRepObjSink*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }  // lives on the test's stack
  ULONG Release() override { return 1; }
  HRESULT OnChange(ISRepObject*, LONG) override { return S_OK; }
  HRESULT OnDelete(ISRepObject* obj, int) override {
    order.push_back(obj);
    return S_OK;
  }
  HRESULT OnFlush(ISRepObject*) override { return S_OK; }
  void Watch(ISRepObject* o) {
    o->Advise(~0u, this);
    m_watched.push_back(o);
  }
  ~TDeleteLog() {
    for (ISRepObject* o : m_watched) o->Unadvise(this);
  }
  std::vector<ISRepObject*> order;

 private:
  std::vector<ISRepObject*> m_watched;
};
