/*
 * Works out where a link meets a side of a box and how few bends can still lead there. A side
 * number also indexes kDx and kDy, so it doubles as a direction.
 */
#include "kvlayout/engine/port.h"

#include <algorithm>
#include <cmath>

namespace kvl {

Port MakePort(const LBox& box, int side, double along, double margin) {
  Port p;
  p.side = side;
  switch (side) {
    case kLeft: p.at = {box.x0, along}; break;
    case kRight: p.at = {box.x1, along}; break;
    case kBottom: p.at = {along, box.y0}; break;
    default: p.at = {along, box.y1}; break;
  }
  p.stub = {p.at.x + kDx[side] * margin, p.at.y + kDy[side] * margin};
  return p;
}

Port MidPort(const LBox& box, int side, double margin) {
  const double along = Horizontal(side) ? std::round((box.y0 + box.y1) / 2) : std::round((box.x0 + box.x1) / 2);
  return MakePort(box, side, along, margin);
}

int SideOf(const LBox& box, const LPoint& p) {
  // Entries follow the Side order, so the index of the smallest is the side; a tie, as at a
  // corner, goes to the earlier one.
  const double d[4] = {std::abs(p.x - box.x0), std::abs(p.x - box.x1), std::abs(p.y - box.y0), std::abs(p.y - box.y1)};
  return int(std::min_element(d, d + 4) - d);
}

int BendsNeeded(int dir, double tx, double ty, int arrive) {
  // Along the heading (f) and across it (s), in the heading's own frame.
  const double f = kDx[dir] * tx + kDy[dir] * ty;
  const double s = -kDy[dir] * tx + kDx[dir] * ty;
  const int any = s == 0 ? (f >= 0 ? 0 : 3) : (f >= 0 ? 1 : 2);
  const int along = kDx[dir] * kDx[arrive] + kDy[dir] * kDy[arrive];
  int exact;
  if (along == 1) {
    exact = s == 0 && f >= 0 ? 0 : (s != 0 && f > 0 ? 2 : 4);
  } else if (along == -1) {
    exact = s != 0 ? 2 : 4;
  } else {
    const int sigma = -kDy[dir] * kDx[arrive] + kDx[dir] * kDy[arrive];
    exact = f >= 0 && sigma * s > 0 ? 1 : 3;
  }
  // Heading right with the target at (10, 5), arriving upwards takes 1 bend; arriving downwards
  // takes 3, but reaching the point in 1 bend and paying one more gives 2.
  return std::min(exact, any + 1);
}

}  // namespace kvl
