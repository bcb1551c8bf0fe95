// The frame a placed style lays a graph out in, whatever its placement:
// as if the drawing went top to bottom, with u across the placement
// (growing the way a reader goes along a layer) and v along it (growing
// away from the first layer). The frame turns that into the diagram's
// axes (y up) for each placement: bottom to top is top to bottom mirrored
// in y, right to left is left to right mirrored in x, and left to right is
// top to bottom transposed, so that what stands first across the placement
// stands leftmost in the one and topmost in the other.
#pragma once

#include "kvlayout/engine/lgraph.h"

namespace kvl {

class LFrame {
 public:
  explicit LFrame(LOrientation o) : m_o(o) {}

  // The placement runs along x (left to right or right to left).
  bool Sideways() const { return m_o == LOrientation::LeftToRight || m_o == LOrientation::RightToLeft; }

  // The diagram's point of the frame's (u, v).
  LPoint ToDiagram(double u, double v) const {
    switch (m_o) {
      case LOrientation::TopToBottom: return {u, -v};
      case LOrientation::BottomToTop: return {u, v};
      case LOrientation::LeftToRight: return {v, -u};
      case LOrientation::RightToLeft: return {-v, -u};
    }
    return {u, -v};
  }
  // Where this placement puts the point p of the drawing made top to
  // bottom (in the diagram's axes).
  LPoint FromTopToBottom(const LPoint& p) const { return ToDiagram(p.x, -p.y); }

  // The frame's (u, v) of a diagram point: ToDiagram undone.
  LPoint ToFrame(const LPoint& p) const {
    switch (m_o) {
      case LOrientation::TopToBottom: return {p.x, -p.y};
      case LOrientation::BottomToTop: return {p.x, p.y};
      case LOrientation::LeftToRight: return {-p.y, p.x};
      case LOrientation::RightToLeft: return {-p.y, -p.x};
    }
    return {p.x, -p.y};
  }

  // How far a diagram point stands along the placement.
  double Along(const LPoint& p) const { return ToFrame(p).y; }

  // A box's size across the placement (along a layer) and along it.
  double Breadth(const LBox& b) const { return Sideways() ? b.Height() : b.Width(); }
  double Depth(const LBox& b) const { return Sideways() ? b.Width() : b.Height(); }

 private:
  LOrientation m_o;
};

}  // namespace kvl
