// Axis-aligned boxes in diagram units, y upward, for the passes that look
// at what a laid-out link runs over (its labels, its detours).
#pragma once

#include "sym/foundation/symgeom.h"

namespace symlayout {

// A rectangle with x0 <= x1 and y0 <= y1.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Box Grown(double m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
  double Width() const { return x1 - x0; }
  double Height() const { return y1 - y0; }
};

inline Box BoxOf(SSymRect r) {
  r.Normalize();
  return {double(r.GetMinX()), double(r.GetMinY()), double(r.GetMaxX()), double(r.GetMaxY())};
}
// Whether the insides of a and b overlap (touching edges do not).
inline bool Meet(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
inline bool Holds(const Box& outer, const Box& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

}  // namespace symlayout
