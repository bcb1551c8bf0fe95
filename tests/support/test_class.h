// The creation function that the repository's registry calls for a test's
// own persistent class: a new object, or a copy of `source` (the registry
// copies only objects of the class itself), holding one reference and put
// in `session` when one is given.
#pragma once

#include "kvrep/srepobject.h"

template <class T>
HRESULT TCreateTestObject(ISRepObject** out, ISRepSession* session, ISRepObject* source) {
  if (!out) return E_POINTER;
  T* n = source ? new T(*static_cast<T*>(SRepObject::FromInterface(source))) : new T();
  n->AddRef();
  if (session) n->SetSession(session);
  *out = n;
  return S_OK;
}
