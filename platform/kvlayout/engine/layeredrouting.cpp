// The layered style's routes through the dummies, with ports spread along
// the nodes' sides, and the loops of nodes linked to themselves.

#include "kvlayout/engine/layeredphases_p.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvl::layered {

void Component::Route(Frame& frame) {
  frame.u.assign(x_.begin(), x_.begin() + n_);
  frame.v.resize(n_);
  for (int x = 0; x < n_; ++x) frame.v[x] = centre_[layer_[x]];
  // Ports: the edges leaving a node share its lower side in the order of
  // where they go next, those entering share its upper side in the order
  // of where they come from, so that ports add no crossings.
  const std::size_t m = chains_.size();
  std::vector<double> portOut(m), portIn(m);
  std::vector<std::vector<int>> leaving(n_), entering(n_);
  for (std::size_t i = 0; i < m; ++i) {
    leaving[chains_[i].front()].push_back(static_cast<int>(i));
    entering[chains_[i].back()].push_back(static_cast<int>(i));
  }
  // A route kept from the drawing keeps its ports; the others share the
  // room between the kept ones that their order gives them.
  auto spread = [&](int node, std::vector<int>& list, std::vector<double>& port, const std::vector<double>& kept,
                    auto&& where) {
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return where(a) < where(b); });
    const auto keeps = [&](std::size_t chain) { return chain < kept.size() && !std::isnan(kept[chain]); };
    if (std::none_of(list.begin(), list.end(), [&](int i) { return keeps(static_cast<std::size_t>(i)); })) {
      const double k = static_cast<double>(list.size());
      for (std::size_t j = 0; j < list.size(); ++j)
        port[list[j]] = x_[node] - along_[node] / 2 + along_[node] * (static_cast<double>(j) + 1) / (k + 1);
      return;
    }
    double lo = x_[node] - along_[node] / 2;
    std::size_t first = 0;
    for (std::size_t j = 0; j <= list.size(); ++j) {
      const bool end = j == list.size();
      if (!end && !keeps(static_cast<std::size_t>(list[j]))) continue;
      const double hi = end ? x_[node] + along_[node] / 2 : kept[list[j]];
      const double k = static_cast<double>(j - first);
      for (std::size_t q = first; q < j; ++q) port[list[q]] = lo + (hi - lo) * (static_cast<double>(q - first) + 1) / (k + 1);
      if (!end) port[list[j]] = lo = hi;
      first = j + 1;
    }
  };
  for (int x = 0; x < n_; ++x)
    spread(x, leaving[x], portOut, keptOut_, [&](int i) { return x_[chains_[i][1]]; });
  for (int x = 0; x < n_; ++x)
    spread(x, entering[x], portIn, keptIn_, [&](int i) {
      const auto& c = chains_[i];
      return c.size() == 2 ? portOut[i] : x_[c[c.size() - 2]];
    });

  frame.routes.assign(m, {});
  frame.reversed.assign(rev_.begin(), rev_.end());
  for (std::size_t i = 0; i < m; ++i) {
    const std::vector<int>& c = chains_[i];
    std::vector<LPoint>& r = frame.routes[i];
    const int s = c.front(), t = c.back();
    const int ls = layer_[s], lt = layer_[t];
    r.push_back({portOut[i], centre_[ls] + acrossReal_[s] / 2});
    if (acrossReal_[s] < depth_[ls]) r.push_back({portOut[i], centre_[ls] + depth_[ls] / 2});
    for (std::size_t k = 1; k + 1 < c.size(); ++k) {
      const int l = layer_[c[k]];
      r.push_back({x_[c[k]], centre_[l] - depth_[l] / 2});
      if (depth_[l] > 0) r.push_back({x_[c[k]], centre_[l] + depth_[l] / 2});
    }
    if (acrossReal_[t] < depth_[lt]) r.push_back({portIn[i], centre_[lt] - depth_[lt] / 2});
    r.push_back({portIn[i], centre_[lt] - acrossReal_[t] / 2});
    if (rev_[i]) std::reverse(r.begin(), r.end());
  }

  frame.u0 = frame.v0 = 0;
  frame.u1 = frame.v1 = 0;
  bool first = true;
  auto cover = [&](double u0, double v0, double u1, double v1) {
    if (first) {
      frame.u0 = u0, frame.v0 = v0, frame.u1 = u1, frame.v1 = v1;
      first = false;
      return;
    }
    frame.u0 = std::min(frame.u0, u0), frame.v0 = std::min(frame.v0, v0);
    frame.u1 = std::max(frame.u1, u1), frame.v1 = std::max(frame.v1, v1);
  };
  for (int x = 0; x < n_; ++x) {
    const double reach = selfLoops_[x] ? std::min(sp_.node, sp_.edgeNode) / 2 : 0.0;
    cover(frame.u[x] - alongReal_[x] / 2, frame.v[x] - acrossReal_[x] / 2, frame.u[x] + alongReal_[x] / 2 + reach,
          frame.v[x] + acrossReal_[x] / 2);
  }
  for (const auto& r : frame.routes)
    for (const LPoint& p : r) cover(p.x, p.y, p.x, p.y);
}

// A loop on a node's right side (in the frame), ends on its border; the k-th
// of `count` loops reaches further out than the one before.
std::vector<LPoint> SelfLoop(double u, double v, double along, double across, int k, int count, double reach) {
  const double d = reach * (k + 1) / count;
  const double side = u + along / 2;
  const double a = across > 0 ? across / 4 * (k + 1) / (count + 1) : 0.0;
  if (a == 0) return {{side, v}, {side + d, v - d / 2}, {side + d, v + d / 2}, {side, v}};
  return {{side, v - a}, {side + d, v - a}, {side + d, v + a}, {side, v + a}};
}

// Where the segment from box a's centre towards `towards` leaves box a.
LPoint Exit(const LBox& a, const LPoint& towards) {
  const LPoint c = a.Centre();
  const double dx = towards.x - c.x, dy = towards.y - c.y;
  double t = 1;
  if (dx != 0) t = std::min(t, a.Width() / 2 / std::abs(dx));
  if (dy != 0) t = std::min(t, a.Height() / 2 / std::abs(dy));
  if (dx == 0 && dy == 0) return {c.x, a.y1};
  return {c.x + dx * t, c.y + dy * t};
}

}  // namespace kvl::layered
