// An OLE server of this process for the tests: an object of the class
// kServed that saves one stream ("Contents", the byte 0x5A) and shows a
// picture whose extent (0.01 mm, 2540 x 2540 at first) its SetExtent
// changes, as a server's object grown in its own window would. Register it
// with KvOleRegisterServer(kServed, u"Served drawing", &CreateServed), and
// unregister it with null at the end of the test.
#pragma once

#include "win/wingdi.h"
#include "win/winole.h"

namespace kvtest {

inline constexpr CLSID kServed = MakeGUID("{5A1E0201-0000-4000-8000-0000000000CC}");

class ServedObject final : public IOleObject, public IViewObject2, public IPersistStorage {
 public:
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleObject)
      *ppv = static_cast<IOleObject*>(this);
    else if (iid == IID_IViewObject || iid == IID_IViewObject2)
      *ppv = static_cast<IViewObject2*>(this);
    else if (iid == IID_IPersistStorage)
      *ppv = static_cast<IPersistStorage*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT Close(DWORD) override { return S_OK; }
  HRESULT DoVerb(LONG, const MSG*, IOleClientSite*, LONG, HWND, const RECT*) override { return S_OK; }
  HRESULT EnumVerbs(IEnumOLEVERB**) override { return OLEOBJ_E_NOVERBS; }
  HRESULT SetExtent(DWORD, SIZEL* size) override {
    m_extent = *size;
    return S_OK;
  }
  HRESULT GetExtent(DWORD, SIZEL* size) override {
    *size = m_extent;
    return S_OK;
  }
  HRESULT Advise(IAdviseSink*, DWORD* connection) override {
    *connection = 1;
    return S_OK;
  }
  HRESULT Unadvise(DWORD) override { return S_OK; }
  HRESULT GetMiscStatus(DWORD, DWORD* status) override {
    *status = 0x10;
    return S_OK;
  }
  HRESULT Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, const RECTL* r, const RECTL*, BOOL (*)(ULONG_PTR),
               ULONG_PTR) override {
    return Rectangle(dc, r->left, r->top, r->right, r->bottom) ? S_OK : E_FAIL;
  }
  HRESULT SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  HRESULT GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
  HRESULT GetExtent(DWORD, LONG, DVTARGETDEVICE*, SIZEL* size) override { return GetExtent(0, size); }
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = kServed;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT InitNew(IStorage*) override { return S_OK; }
  HRESULT Load(IStorage*) override { return S_OK; }
  HRESULT Save(IStorage* storage, BOOL) override {
    ++saves;
    const BYTE data[] = {0x5A};
    return storage->WriteStream(u"Contents", data, 1);
  }
  HRESULT SaveCompleted(IStorage*) override { return S_OK; }
  HRESULT HandsOffStorage() override { return S_OK; }

  // The saves of every object of the class.
  static inline int saves = 0;

 private:
  ~ServedObject() = default;
  ULONG m_refs = 1;
  SIZEL m_extent{2540, 2540};
};

inline HRESULT CreateServed(REFCLSID, IOleClientSite*, IStorage*, bool, IOleObject** out) {
  *out = new ServedObject();
  return S_OK;
}

}  // namespace kvtest
