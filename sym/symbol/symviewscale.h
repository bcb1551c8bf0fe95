// SSymViewPixelScale: the scaler that converts a picture's pixel size to
// diagram units through a diagram window, for ComputePictureSymbolSize. It
// asks the window's installed queries; without a window (null view) or
// without queries it measures on the screen at the normal scale.
#pragma once

#include "sym/foundation/symgeom.h"
#include "sym/foundation/symhitfaces.h"
#include "sym/symbol/symintfview.h"

class SSymView;

struct SSymViewPixelScale : ISSymPixelScale {
  SSymView* view;
  explicit SSymViewPixelScale(SSymView* v) : view(v) {}
  SSymSize PixelsToUnits(const SSymSize& px) const override { return SSymPixelsToUnits(view, SIZE{px.cx, px.cy}); }
};
