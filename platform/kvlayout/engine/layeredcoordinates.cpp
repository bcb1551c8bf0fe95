// The layered style's coordinates along the layers: each layer as near to
// its neighbours as its order and spacings allow, straight chains first.

#include "kvlayout/engine/layeredphases_p.h"

#include <algorithm>
#include <vector>

namespace kvl::layered {

void Component::KeptCoordinates() { x_ = keptX_; }

// Weight of keeping a segment straight: chains of dummies most of all.
double Component::Priority(int a, int b) const { return Dummy(a) && Dummy(b) ? 8.0 : (Dummy(a) || Dummy(b) ? 2.0 : 1.0); }

// Place layer l as near as its order and spacings allow to the weighted
// mean of its neighbours (least squares under the order: pool adjacent
// violators on positions less their minimal offsets).
void Component::PlaceLayer(std::size_t l, bool useUp, bool useDown) {
  const std::vector<int>& layer = layers_[l];
  if (layer.empty()) return;
  blocks_.clear();
  double offset = 0;
  offsets_.resize(layer.size());
  for (std::size_t i = 0; i < layer.size(); ++i) {
    const int x = layer[i];
    if (i) offset += Gap(layer[i - 1], x);
    offsets_[i] = offset;
    double w = 0, sum = 0;
    auto add = [&](const std::vector<int>& nb) {
      for (int y : nb) {
        const double p = Priority(x, y);
        w += p;
        sum += p * x_[y];
      }
    };
    if (useUp) add(up_[x]);
    if (useDown) add(down_[x]);
    if (w == 0) {
      w = 0.01;
      sum = w * x_[x];
    }
    Block b{w, sum - w * offset, static_cast<int>(i), static_cast<int>(i)};
    while (!blocks_.empty() && blocks_.back().sumWy * b.sumW >= b.sumWy * blocks_.back().sumW) {
      const Block& last = blocks_.back();
      b = Block{b.sumW + last.sumW, b.sumWy + last.sumWy, last.first, b.last};
      blocks_.pop_back();
    }
    blocks_.push_back(b);
  }
  // Inside the room, centred on 0: clamping every block alike keeps the
  // order and the gaps, and the layer fits when packed.
  const double left = -room_ / 2 + along_[layer.front()] / 2;
  const double right = room_ / 2 - along_[layer.back()] / 2 - offsets_.back();
  for (const Block& b : blocks_) {
    double z = b.sumWy / b.sumW;
    if (left <= right) z = std::clamp(z, left, right);
    for (int i = b.first; i <= b.last; ++i) x_[layer[i]] = z + offsets_[i];
  }
}

void Component::Coordinates(double room) {
  room_ = room;
  x_.assign(layer_.size(), 0.0);
  auto packed = [&]() {
    for (const auto& l : layers_) {
      double x = -PackedWidth(l) / 2 + (l.empty() ? 0 : along_[l.front()] / 2);
      for (std::size_t i = 0; i < l.size(); ++i) {
        if (i) x += Gap(l[i - 1], l[i]);
        x_[l[i]] = x;
      }
    }
  };
  packed();
  const std::size_t count = layers_.size();
  for (int round = 0; round < 6; ++round) {
    for (std::size_t l = 1; l < count; ++l) PlaceLayer(l, true, false);
    for (std::size_t l = count - 1; l-- > 0;) PlaceLayer(l, false, true);
  }
  for (int round = 0; round < 2; ++round) {
    for (std::size_t l = 0; l < count; ++l) PlaceLayer(l, true, true);
    for (std::size_t l = count; l-- > 0;) PlaceLayer(l, true, true);
  }
  auto extent = [&]() {
    double lo = 0, hi = 0;
    for (std::size_t x = 0; x < x_.size(); ++x) {
      lo = std::min(lo, x_[x] - along_[x] / 2);
      hi = std::max(hi, x_[x] + along_[x] / 2);
    }
    return hi - lo;
  };
  // Drift can spread the layers wider than the bound; the packed layers
  // are known to fit.
  if (extent() > room) packed();
}

}  // namespace kvl::layered
