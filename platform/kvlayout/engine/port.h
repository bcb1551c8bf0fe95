// Where a route meets a symbol: the sides of a box and a port on one of
// them (internal to the router).
#pragma once

#include "kvlayout/engine/lgraph.h"

namespace kvl {

// The sides of a box by their outward normal.
enum Side : int { kLeft = 0, kRight = 1, kBottom = 2, kTop = 3 };
inline constexpr int kDx[4] = {-1, 1, 0, 0};
inline constexpr int kDy[4] = {0, 0, -1, 1};
constexpr int Opposite(int side) { return side ^ 1; }
inline bool Horizontal(int side) { return side == kLeft || side == kRight; }

// Where a link leaves or enters a symbol: a point on a side, and the stub
// point one margin out from it.
struct Port {
  int side = -1;
  LPoint at, stub;
};

// The port `along` a side of a box (a y on the left and right sides, an x
// on the others).
Port MakePort(const LBox& box, int side, double along, double margin);
// The port in the middle of a side of a box.
Port MidPort(const LBox& box, int side, double margin);

// The side of a box a point lies on (the nearest), for ends a person keeps.
int SideOf(const LBox& box, const LPoint& p);

// The fewest bends of an axis-parallel route from a point reached heading
// `dir` to a point `t` away from it, arriving there heading `arrive` or
// paying one bend more at the end (what a search pays for a wrong
// direction into a symbol). A route may turn where it stands but never
// reverses.
int BendsNeeded(int dir, double tx, double ty, int arrive);

}  // namespace kvl
