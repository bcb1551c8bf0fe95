// The creation function that the repository's registry calls for a test's
// own persistent class: a new object, or a copy of `source` (the registry
// copies only objects of the class itself), holding one reference and put
// in `session` when one is given.
#pragma once

#include "kvrep/srepobject.h"
#include "kvrep/srepregistry.h"

template <class T>
HRESULT TCreateTestObject(ISRepObject** out, ISRepSession* session, ISRepObject* source) {
  if (!out) return E_POINTER;
  T* n = source ? new T(*static_cast<T*>(SRepObject::FromInterface(source))) : new T();
  n->AddRef();
  if (session) n->SetSession(session);
  *out = n;
  return S_OK;
}

// The registry's lookup for a test's own class `T` under `Own`: its creation
// function and attribute editors, or REGDB_E_CLASSNOTREG for any other class.
template <class T, const CLSID& Own>
HRESULT TLookupTestClass(const GUID& clsid, SRegClassFunctions* out) {
  if (!out) return E_POINTER;
  *out = SRegClassFunctions{};
  if (clsid != Own) return REGDB_E_CLASSNOTREG;
  out->create = &TCreateTestObject<T>;
  out->attrEditorMap = &T::attrEditorMap;
  return S_OK;
}
