// Another allocation history for the library's symbols: an object of a
// symbol class of the library (of the class's own size) takes a block of the
// class's pool, not of the heap, and a pool that every object gave back
// starts again from its first block. ChurnSymbolPools makes objects of each
// such class outside any session and has the history let half of them go in
// a shuffled order and hold the rest while it lasts (alloc_history.h), so
// that the symbols made next take other blocks in another order too.
#pragma once

#include <cstddef>

#include "kvrep/srepregistry.h"
#include "support/alloc_history.h"
#include "sym/foundation/symclassid.h"

inline void ChurnSymbolPools(TAllocHistory& history, std::size_t perClass = 200) {
  static const CLSID* const kClasses[] = {
      &CLSID_SSymRectangle, &CLSID_SSymBlankRectangle, &CLSID_SSymRoundRect,  &CLSID_SSymEllipse,  &CLSID_SSymPie,
      &CLSID_SSymArc,       &CLSID_SSymText,           &CLSID_SSymPredefined, &CLSID_SSymPolyline, &CLSID_SSymPolygon,
      &CLSID_SSymLinkSym,   &CLSID_SSymTreeLine,       &CLSID_SSymGroup};
  for (const CLSID* clsid : kClasses)
    history.Churn(
        perClass,
        [clsid] {
          ISRepObject* o = nullptr;
          SRepRegistry::CreateObject(*clsid, nullptr, nullptr, &o);
          return o;
        },
        [](ISRepObject* o) {
          if (o) o->Release();
        });
}
