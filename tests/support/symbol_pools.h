// Another allocation history for the library's symbols: an object of a
// symbol class of the library (of the class's own size) takes a block of the
// class's pool, not of the heap, and a pool that every object gave back
// starts again from its first block. ChurnSymbolPools makes objects of each
// such class outside any session and has the history let half of them go in
// a shuffled order and hold the rest while it lasts (alloc_history.h), so
// that the symbols made next take other blocks in another order too.
#pragma once

#include <cstddef>

#include <gtest/gtest.h>

#include "kvrep/srepregistry.h"
#include "support/alloc_history.h"
#include "support/link_fixture.h"
#include "sym/foundation/symclassid.h"
#include "sym/foundation/symclassreg.h"

inline void ChurnSymbolPools(TAllocHistory& history, std::size_t perClass = 200) {
  // Every class with a pool of its own that the registry makes (the
  // swimlane pools, lanes, lane groups and pool columns among them).
  static const CLSID* const kClasses[] = {&CLSID_SSymRectangle, &CLSID_SSymBlankRectangle,
                                          &CLSID_SSymRoundRect, &CLSID_SSymEllipse,
                                          &CLSID_SSymPie,       &CLSID_SSymArc,
                                          &CLSID_SSymText,      &CLSID_SSymPredefined,
                                          &CLSID_SSymPolyBase,  &CLSID_SSymPolyline,
                                          &CLSID_SSymPolygon,   &CLSID_SSymLinkSym,
                                          &CLSID_SSymTreeLine,  &CLSID_SSymGroup,
                                          &CLSID_SSymBitmap,    &CLSID_SSymMetafile,
                                          &CLSID_SSymOle,       &CLSID_SSymSwim,
                                          &CLSID_SSymSwimLane,  &CLSID_SSymSwimGroup,
                                          &CLSID_SSymSwimColn};
  const auto drop = [](ISRepObject* o) {
    if (o) o->Release();
  };
  const auto churn = [&](auto make) {
    history.Churn(
        perClass,
        [make] {
          ISRepObject* o = nullptr;
          EXPECT_EQ(make(&o), S_OK);
          return o;
        },
        drop);
  };
  for (const CLSID* clsid : kClasses)
    churn([clsid](ISRepObject** o) { return SRepRegistry::CreateObject(*clsid, nullptr, nullptr, o); });
  // The link base and the standard link, which the registry does not make:
  // the tests' concrete links of their size (link_fixture.h) take their
  // pools' blocks.
  churn([](ISRepObject** o) { return SSymCreateStd<TLinkBase>(o, nullptr, nullptr); });
  churn([](ISRepObject** o) { return SSymCreateStd<TLinkStd>(o, nullptr, nullptr); });
}
