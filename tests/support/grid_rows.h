// Where a window shows the rows of a symbol's sub grids: the row of a model
// object as the window finds it under its points, and a client point in the
// upper or lower half of that row (a drop there goes before or after it).
#pragma once

#include <gtest/gtest.h>

#include "sym/diagram/symview.h"
#include "sym/subobjects/symselsubsym.h"

// The row of `object` among the symbol's grid rows as `view` finds it;
// empty when the symbol shows no such row (a grid lays its rows out as it
// draws: paint first).
inline SSymSelSubSymData SGridRowOf(SSymView* view, ISSymbol* symbol, ISRepObject* object) {
  SSymRect r = symbol->GetClipRect(0, 0);
  r.Normalize();
  SSymView::LockCanvas lock(view);
  for (LONG y = r.GetMaxY(); y >= r.GetMinY(); y -= 20) {
    SSymSelSubSymData data;
    if (SSymSubObjectAt(view->GetCanvas(), symbol, SSymPoint(r.GetCenter().x, y), data) == object) return data;
  }
  return SSymSelSubSymData();
}

// A client point of `view` in the upper or the lower half of the row of `object`.
inline POINT SGridRowPoint(SSymView* view, ISSymbol* symbol, ISRepObject* object, bool lower) {
  const SSymRect r = SGridRowOf(view, symbol, object).m_rect;
  EXPECT_GT(r.y1 - r.y2, 0);
  const LONG quarter = (r.y1 - r.y2) / 4;
  return view->GetCanvas().VPtoDP(SSymPoint(r.GetCenter().x, lower ? r.y2 + quarter : r.y1 - quarter));
}
