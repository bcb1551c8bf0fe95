// The layered style's ordering: crossing counts between layers, barycentre
// and median sweeps with adjacent exchanges, sifting, shuffled restarts, and
// the order a kept drawing already has.

#include "kvlayout/engine/layeredphases_p.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace kvl::layered {

// The layers as the nodes stood. A route kept from the drawing (see
// KeepRoute) keeps its bends and ports; every other route's dummies start
// nearest the straight line between its ends and are sifted to where they
// cross the fewest routes, between what keeps its place, and share the room
// they land in. Nodes that left their band (pushed down, or out of a layer
// too wide) take the nearest room wide enough for them.
long long Component::KeptOrder() {
  const std::size_t count = layer_.size();
  std::vector<double> key(count, 0.0);
  for (int x = 0; x < n_; ++x) key[x] = wasU_[x];
  for (const auto& c : chains_) {
    const int s = c.front(), t = c.back();
    const double span = layer_[t] - layer_[s];
    for (std::size_t k = 1; k + 1 < c.size(); ++k)
      key[c[k]] = wasU_[s] + (wasU_[t] - wasU_[s]) * (layer_[c[k]] - layer_[s]) / span;
  }
  auto byKey = [&](int a, int b) { return key[a] != key[b] ? key[a] < key[b] : a < b; };
  // How far the frame's layers lie from the bands the nodes stood in.
  std::vector<double> offsets;
  for (int x = 0; x < n_; ++x)
    if (layer_[x] == band_[x]) offsets.push_back(wasV_[x] - centre_[layer_[x]]);
  double offset = 0;
  if (!offsets.empty()) {
    std::nth_element(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(offsets.size() / 2), offsets.end());
    offset = offsets[offsets.size() / 2];
  }
  pinned_.assign(count, 0);
  for (int x = 0; x < n_; ++x) pinned_[x] = layer_[x] == band_[x];
  for (auto& l : layers_) l.clear();
  for (int x = 0; x < n_; ++x)
    if (pinned_[x]) layers_[layer_[x]].push_back(x);
  for (auto& l : layers_) std::sort(l.begin(), l.end(), byKey);
  keptOut_.assign(chains_.size(), std::numeric_limits<double>::quiet_NaN());
  keptIn_ = keptOut_;
  for (std::size_t i = 0; i < chains_.size(); ++i) KeepRoute(i, offset, key);
  keptX_.assign(count, 0.0);
  // What keeps its place, by layer: the nodes in their bands and the kept
  // routes' dummies; the nodes that left their band; the other dummies.
  std::vector<std::vector<int>> fixedAt(layers_.size()), moved(layers_.size()), loose(layers_.size());
  for (std::size_t v = 0; v < count; ++v) {
    if (pinned_[v]) keptX_[v] = key[v];
    (pinned_[v] ? fixedAt : static_cast<int>(v) < n_ ? moved : loose)[layer_[v]].push_back(static_cast<int>(v));
  }
  bool anyLoose = false;
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    std::vector<int>& fixed = fixedAt[l];
    auto byX = [&](int a, int b) { return keptX_[a] != keptX_[b] ? keptX_[a] < keptX_[b] : a < b; };
    std::sort(fixed.begin(), fixed.end(), byX);
    // A node that left its band: the nearest room that holds it.
    std::sort(moved[l].begin(), moved[l].end(), byKey);
    for (int m : moved[l]) {
      const std::size_t home = static_cast<std::size_t>(
          std::upper_bound(fixed.begin(), fixed.end(), key[m], [&](double k, int f) { return k < keptX_[f]; }) -
          fixed.begin());
      auto fits = [&](std::size_t g) {
        if (g == 0 || g == fixed.size()) return true;
        return Gap(fixed[g - 1], m) + Gap(m, fixed[g]) <= keptX_[fixed[g]] - keptX_[fixed[g - 1]];
      };
      std::size_t g = home;
      for (std::size_t step = 0;; ++step) {
        if (home >= step && fits(home - step)) {
          g = home - step;
          break;
        }
        if (home + step <= fixed.size() && fits(home + step)) {
          g = home + step;
          break;
        }
      }
      double x = key[m];
      if (g > 0) x = std::max(x, keptX_[fixed[g - 1]] + Gap(fixed[g - 1], m));
      if (g < fixed.size()) x = std::min(x, keptX_[fixed[g]] - Gap(m, fixed[g]));
      keptX_[m] = x;
      pinned_[m] = 1;
      fixed.insert(fixed.begin() + static_cast<std::ptrdiff_t>(g), m);
    }
    // The other dummies where their keys put them among what is fixed.
    std::vector<int>& free = loose[l];
    std::sort(free.begin(), free.end(), byKey);
    anyLoose = anyLoose || !free.empty();
    std::vector<int>& order = layers_[l];
    order.clear();
    std::size_t f = 0;
    for (int x : fixed) {
      while (f < free.size() && key[free[f]] < keptX_[x]) order.push_back(free[f++]);
      order.push_back(x);
    }
    order.insert(order.end(), free.begin() + static_cast<std::ptrdiff_t>(f), free.end());
  }
  Renumber();
  if (anyLoose) {
    // Sweeps with exchanges as a fresh run makes them, what keeps its
    // place keeping its order; the order with the fewest crossings is kept.
    std::vector<std::vector<int>> best = layers_;
    long long fewest = Crossings();
    int stale = 0;
    for (int round = 0; round < 40 && fewest > 0 && budget_.left > 0; ++round) {
      equalSwaps_ = round / 2 % 2 == 1;
      Sweep();
      const long long c = Crossings();
      if (c < fewest) {
        fewest = c;
        best = layers_;
        stale = 0;
      } else if (++stale == 3) {
        break;
      }
    }
    equalSwaps_ = false;
    layers_ = std::move(best);
    Renumber();
    siftReach_ = count <= 400 ? SIZE_MAX : count <= 4000 ? 30 : 200;
    for (int round = 0; round < 20 && budget_.left > 0; ++round) {
      long long gain = 0;
      for (std::size_t l = 0; l < layers_.size(); ++l) gain += SiftLayer(l, siftReach_);
      for (std::size_t l = layers_.size(); l-- > 0;) gain += SiftLayer(l, siftReach_);
      if (gain == 0) break;
    }
  }
  // A few routes made anew (the edit's) each take the places that cross
  // the fewest others, the others standing.
  if (anyLoose) {
    std::vector<std::size_t> fresh;
    for (std::size_t i = 0; i < chains_.size(); ++i)
      if (chains_[i].size() > 2 && !pinned_[chains_[i][1]]) fresh.push_back(i);
    if (fresh.size() <= std::max<std::size_t>(8, chains_.size() / 20))
      for (std::size_t i : fresh) BestPlaces(i);
  }
  // Places of the loose dummies: a run between two fixed vertices centred
  // in their room, closer than the spacings when the room is short; the
  // runs outside stacked outwards; a layer with nothing fixed from its
  // keys, pushed apart.
  for (const std::vector<int>& order : layers_) {
    std::size_t i = 0;
    while (i < order.size()) {
      if (pinned_[order[i]]) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < order.size() && !pinned_[order[j]]) ++j;
      const int a = i > 0 ? order[i - 1] : -1, b = j < order.size() ? order[j] : -1;
      if (a < 0 && b < 0) {
        double x = key[order[i]];
        for (std::size_t k = i; k < j; ++k) {
          if (k > i) x = std::max(key[order[k]], x + Gap(order[k - 1], order[k]));
          keptX_[order[k]] = x;
        }
      } else if (a < 0) {
        double x = keptX_[b];
        for (std::size_t k = j; k-- > i;) keptX_[order[k]] = x -= Gap(order[k], order[k + 1]);
      } else if (b < 0) {
        double x = keptX_[a];
        for (std::size_t k = i; k < j; ++k) keptX_[order[k]] = x += Gap(order[k - 1], order[k]);
      } else {
        double need = Gap(a, order[i]) + Gap(order[j - 1], b);
        for (std::size_t k = i; k + 1 < j; ++k) need += Gap(order[k], order[k + 1]);
        const double room = keptX_[b] - keptX_[a];
        if (need <= room) {
          double x = keptX_[a] + (room - need) / 2;
          for (std::size_t k = i; k < j; ++k) keptX_[order[k]] = x += Gap(order[k - 1], order[k]);
        } else {
          const double lo = keptX_[a] + along_[a] / 2, hi = keptX_[b] - along_[b] / 2;
          for (std::size_t k = i; k < j; ++k)
            keptX_[order[k]] = lo + (hi - lo) * static_cast<double>(k - i + 1) / static_cast<double>(j - i + 1);
        }
      }
      i = j;
    }
  }
  return Crossings();
}

// Chain i's dummies to the places between the other vertices where the
// chain crosses the fewest edges, the others where they stand: a shortest
// path layer by layer, a segment's crossings counted from the prefix sums
// of the edges between its two layers by their ends' places. A chain whose
// layers are too wide for the sums keeps its places.
void Component::BestPlaces(std::size_t i) {
  const std::vector<int>& c = chains_[i];
  const std::size_t k = c.size() - 2;  // dummies
  const int s = c.front(), t = c.back();
  const int first = layer_[c[1]];
  for (std::size_t d = 1; d <= k; ++d) {
    const std::size_t l = static_cast<std::size_t>(layer_[c[d]]);
    if (layers_[l].size() > 2000 || (d == 1 && layers_[l - 1].size() > 2000)) return;
  }
  if (layers_[static_cast<std::size_t>(layer_[t])].size() > 2000) return;
  std::vector<char> mine(layer_.size(), 0);
  for (std::size_t d = 1; d <= k; ++d) mine[c[d]] = 1;
  auto renumber = [&](std::size_t l) {
    for (int q = 0; q < static_cast<int>(layers_[l].size()); ++q) pos_[layers_[l][q]] = q;
  };
  for (std::size_t d = 1; d <= k; ++d) {
    std::vector<int>& l = layers_[layer_[c[d]]];
    l.erase(std::find(l.begin(), l.end(), c[d]));
    renumber(static_cast<std::size_t>(layer_[c[d]]));
  }
  // P[a][b]: edges between layer l and l + 1 (not the chain's) whose upper
  // end stands before place a and lower end before place b.
  std::vector<long long> sums;
  std::size_t wa = 0, wb = 0;
  auto build = [&](std::size_t l) {
    wa = layers_[l].size();
    wb = layers_[l + 1].size();
    sums.assign((wa + 1) * (wb + 1), 0);
    for (int x : layers_[l])
      for (int w : down_[x])
        if (!mine[x] && !mine[w]) ++sums[(pos_[x] + 1) * (wb + 1) + pos_[w] + 1];
    for (std::size_t a = 1; a <= wa; ++a)
      for (std::size_t b = 1; b <= wb; ++b)
        sums[a * (wb + 1) + b] += sums[(a - 1) * (wb + 1) + b] + sums[a * (wb + 1) + b - 1] - sums[(a - 1) * (wb + 1) + b - 1];
    budget_.Spend(static_cast<long long>((wa + 1) * (wb + 1)));
  };
  auto P = [&](std::size_t a, std::size_t b) { return sums[a * (wb + 1) + b]; };
  // Edges crossed by a segment from place a above (a gap, or the vertex
  // at a when `vertexAbove`) to place b below (likewise).
  auto crossed = [&](std::size_t a, bool vertexAbove, std::size_t b, bool vertexBelow) {
    // Left of the segment: before the place; right: from the place on, or
    // after it when it is a vertex (edges sharing that vertex cross none).
    const std::size_t aRight = vertexAbove ? a + 1 : a, bRight = vertexBelow ? b + 1 : b;
    return (P(a, wb) - P(a, bRight)) + (P(wa, b) - P(aRight, b));
  };
  std::vector<long long> cost, next;
  std::vector<std::vector<int>> back(k);
  // Into the first dummy's layer from the source.
  build(static_cast<std::size_t>(first - 1));
  cost.assign(wb + 1, 0);
  for (std::size_t b = 0; b <= wb; ++b) cost[b] = crossed(static_cast<std::size_t>(pos_[s]), true, b, false);
  for (std::size_t d = 1; d < k; ++d) {
    build(static_cast<std::size_t>(first) + d - 1);
    next.assign(wb + 1, LLONG_MAX);
    back[d].assign(wb + 1, 0);
    for (std::size_t a = 0; a <= wa; ++a)
      for (std::size_t b = 0; b <= wb; ++b) {
        const long long v = cost[a] + crossed(a, false, b, false);
        if (v < next[b]) next[b] = v, back[d][b] = static_cast<int>(a);
      }
    cost.swap(next);
  }
  // Out of the last dummy's layer to the target.
  build(static_cast<std::size_t>(first) + k - 1);
  std::size_t at = 0;
  long long best = LLONG_MAX;
  for (std::size_t a = 0; a <= wa; ++a) {
    const long long v = cost[a] + crossed(a, false, static_cast<std::size_t>(pos_[t]), true);
    if (v < best) best = v, at = a;
  }
  for (std::size_t d = k; d >= 1; --d) {
    const std::size_t l = static_cast<std::size_t>(layer_[c[d]]);
    layers_[l].insert(layers_[l].begin() + static_cast<std::ptrdiff_t>(at), c[d]);
    renumber(l);
    if (d > 1) at = static_cast<std::size_t>(back[d - 1][at]);
  }
}

// Whether chain i's route as the drawing had it still holds: its ends keep
// their places, and it runs from its source's side through every layer
// between its ends as this style leaves routes, passing no node that keeps
// its place. If so its dummies keep their places (`key` and pinned_) and
// its ports theirs. `offset`: the drawing's bands less the frame's layers.
bool Component::KeepRoute(std::size_t i, double offset, std::vector<double>& key) {
  constexpr double kNear = 1.5;  // whole units, each rounded by half a unit
  const std::vector<LPoint>& was = wasRoutes_[i];
  const std::vector<int>& c = chains_[i];
  const int s = c.front(), t = c.back();
  if (was.size() < 2 || !pinned_[s] || !pinned_[t]) return false;
  // The points Route makes: (whose x, v), whose x -1 for the port out, -2
  // for the port in, else the dummy's place in the chain.
  std::vector<std::pair<int, double>> want;
  const int ls = layer_[s], lt = layer_[t];
  want.push_back({-1, centre_[ls] + acrossReal_[s] / 2});
  if (acrossReal_[s] < depth_[ls]) want.push_back({-1, centre_[ls] + depth_[ls] / 2});
  for (std::size_t k = 1; k + 1 < c.size(); ++k) {
    const int l = layer_[c[k]];
    want.push_back({static_cast<int>(k), centre_[l] - depth_[l] / 2});
    if (depth_[l] > 0) want.push_back({static_cast<int>(k), centre_[l] + depth_[l] / 2});
  }
  if (acrossReal_[t] < depth_[lt]) want.push_back({-2, centre_[lt] - depth_[lt] / 2});
  want.push_back({-2, centre_[lt] - acrossReal_[t] / 2});
  if (want.size() != was.size()) return false;
  std::vector<double> at(c.size() + 1, std::numeric_limits<double>::quiet_NaN());
  auto slot = [&](int who) -> double& { return at[who == -1 ? 0 : who == -2 ? c.size() : static_cast<std::size_t>(who)]; };
  for (std::size_t k = 0; k < want.size(); ++k) {
    const LPoint& p = rev_[i] ? was[was.size() - 1 - k] : was[k];
    if (!(std::abs(p.y - offset - want[k].second) <= kNear)) return false;
    double& x = slot(want[k].first);
    if (std::isnan(x))
      x = p.x;
    else if (!(std::abs(p.x - x) <= kNear))
      return false;
  }
  if (!(std::abs(at[0] - wasU_[s]) <= alongReal_[s] / 2 + kNear) ||
      !(std::abs(at[c.size()] - wasU_[t]) <= alongReal_[t] / 2 + kNear))
    return false;
  // No bend inside a node that stands in its layer.
  for (std::size_t k = 1; k + 1 < c.size(); ++k) {
    const std::vector<int>& l = layers_[layer_[c[k]]];
    const double x = at[k];
    auto it = std::lower_bound(l.begin(), l.end(), x, [&](int v, double u) { return wasU_[v] + alongReal_[v] / 2 < u; });
    if (it != l.end() && wasU_[*it] - alongReal_[*it] / 2 < x) return false;
  }
  keptOut_[i] = at[0];
  keptIn_[i] = at[c.size()];
  for (std::size_t k = 1; k + 1 < c.size(); ++k) {
    key[c[k]] = at[k];
    pinned_[c[k]] = 1;
  }
  return true;
}

// Crossings between layer l and l + 1 (Barth, Juenger and Mutzel: the
// inversions of the lower ends read in the upper layer's order).
long long Component::CrossingsBelow(std::size_t l) {
  const int size = static_cast<int>(layers_[l + 1].size());
  int first = 1;
  while (first < size) first *= 2;
  tree_.assign(2 * first, 0);
  long long crossings = 0;
  for (int x : layers_[l]) {
    ends_.clear();
    for (int w : down_[x]) ends_.push_back(pos_[w]);
    std::sort(ends_.begin(), ends_.end());
    for (int p : ends_) {
      int i = p + first;
      ++tree_[i];
      while (i > 1) {
        if (i % 2 == 0) crossings += tree_[i + 1];
        i /= 2;
        ++tree_[i];
      }
    }
    budget_.Spend(static_cast<long long>(ends_.size()) + 1);
  }
  return crossings;
}

long long Component::Crossings() {
  long long c = 0;
  for (std::size_t l = 0; l + 1 < layers_.size(); ++l) c += CrossingsBelow(l);
  return c;
}

// Reorder layer l by the barycentres of its neighbours on one side; a
// vertex without neighbours there keeps its relative place.
void Component::SortLayer(std::size_t l, bool byUpper) {
  std::vector<int>& layer = layers_[l];
  const double size = static_cast<double>(layer.size());
  keyed_.clear();
  for (int x : layer) {
    const std::vector<int>& nb = byUpper ? up_[x] : down_[x];
    double key = (pos_[x] + 0.5) / size;
    if (!nb.empty()) {
      const double other = static_cast<double>(layers_[layer_[nb.front()]].size());
      if (median_) {
        ends_.clear();
        for (int w : nb) ends_.push_back(pos_[w]);
        std::sort(ends_.begin(), ends_.end());
        const std::size_t h = ends_.size() / 2;
        const double mid = ends_.size() % 2 ? ends_[h] : (ends_[h - 1] + ends_[h]) / 2.0;
        key = (mid + 0.5) / other;
      } else {
        double sum = 0;
        for (int w : nb) sum += (pos_[w] + 0.5) / other;
        key = sum / static_cast<double>(nb.size());
      }
    }
    keyed_.emplace_back(key, x);
    budget_.Spend(static_cast<long long>(nb.size()) + 1);
  }
  // Stable by key; a short layer by insertion, without the merge's buffer.
  if (keyed_.size() <= 16) {
    for (std::size_t i = 1; i < keyed_.size(); ++i)
      for (std::size_t j = i; j > 0 && keyed_[j].first < keyed_[j - 1].first; --j) std::swap(keyed_[j], keyed_[j - 1]);
  } else {
    std::stable_sort(keyed_.begin(), keyed_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  // A kept drawing's fixed vertices keep their order: the places the sort
  // gave them are filled with them in that order.
  std::size_t next = 0;
  if (!pinned_.empty()) ends_.clear();
  for (std::size_t i = 0; i < layer.size() && !pinned_.empty(); ++i)
    if (pinned_[layer[i]]) ends_.push_back(layer[i]);
  for (std::size_t i = 0; i < layer.size(); ++i) {
    const int x = keyed_[i].second;
    layer[i] = !pinned_.empty() && pinned_[x] ? ends_[next++] : x;
    pos_[layer[i]] = static_cast<int>(i);
  }
}

// Crossings among the edges of a and of b on one side, with a left of b
// (first) and with b left of a (second); both lists sorted.
std::pair<long long, long long> Component::PairCrossings(const std::vector<int>& a, const std::vector<int>& b) {
  long long ab = 0, ba = 0;
  std::size_t lt = 0, le = 0;
  for (int x : a) {
    while (lt < b.size() && b[lt] < x) ++lt;
    if (le < lt) le = lt;
    while (le < b.size() && b[le] <= x) ++le;
    ab += static_cast<long long>(lt);
    ba += static_cast<long long>(b.size() - le);
  }
  return {ab, ba};
}

// One sweep: every layer sorted by the layer above it, top down, then by
// the layer below it, bottom up, each followed by exchanges of neighbours.
void Component::Sweep() {
  for (std::size_t l = 1; l < layers_.size(); ++l) {
    SortLayer(l, true);
    Transpose(l);
  }
  for (std::size_t l = layers_.size() - 1; l-- > 0;) {
    SortLayer(l, false);
    Transpose(l);
  }
}

// Adjacent exchanges in layer l while they remove crossings (or, in the
// rounds that allow it, leave as many: a plateau is crossed).
void Component::Transpose(std::size_t l) {
  std::vector<int>& layer = layers_[l];
  if (layer.size() < 2) return;
  auto sorted = [&](const std::vector<int>& nb, std::vector<int>& outList) {
    outList.clear();
    for (int w : nb) outList.push_back(pos_[w]);
    if (outList.size() > 1) std::sort(outList.begin(), outList.end());
  };
  // The lists keep their storage from layer to layer (never shrunk).
  if (upPos_.size() < layer.size()) {
    upPos_.resize(layer.size());
    downPos_.resize(layer.size());
  }
  long long work = 0;
  for (std::size_t i = 0; i < layer.size(); ++i) {
    sorted(up_[layer[i]], upPos_[i]);
    sorted(down_[layer[i]], downPos_[i]);
    work += static_cast<long long>(upPos_[i].size() + downPos_[i].size()) + 1;
  }
  // Two single edges (most places hold a route's dummy) compare directly.
  auto pair = [](const std::vector<int>& a, const std::vector<int>& b) {
    if (a.size() == 1 && b.size() == 1)
      return std::pair<long long, long long>{b[0] < a[0], b[0] > a[0]};
    return PairCrossings(a, b);
  };
  for (int pass = 0; pass < 6; ++pass) {
    bool improved = false;
    for (std::size_t i = 0; i + 1 < layer.size(); ++i) {
      const auto [upAb, upBa] = pair(upPos_[i], upPos_[i + 1]);
      const auto [dnAb, dnBa] = pair(downPos_[i], downPos_[i + 1]);
      const long long kept = upAb + dnAb, swapped = upBa + dnBa;
      if (!pinned_.empty() && pinned_[layer[i]] && pinned_[layer[i + 1]]) continue;
      if (swapped < kept || (equalSwaps_ && swapped == kept && kept > 0)) {
        std::swap(layer[i], layer[i + 1]);
        std::swap(upPos_[i], upPos_[i + 1]);
        std::swap(downPos_[i], downPos_[i + 1]);
        pos_[layer[i]] = static_cast<int>(i);
        pos_[layer[i + 1]] = static_cast<int>(i + 1);
        improved = true;
      }
    }
    if (!budget_.Spend(work) || !improved) break;
  }
}

// Depth-first placement as the start: each layer in the order its
// vertices are first reached from the nodes in sequence order. With a
// generator, the starts and the children are taken in a shuffled order
// instead (a restart).
void Component::InitialOrder(std::uint64_t* rng) {
  std::vector<char> seen(layer_.size(), 0);
  for (auto& l : layers_) l.clear();
  std::vector<int> stack, children;
  auto visit = [&](int start) {
    if (seen[start]) return;
    stack.push_back(start);
    seen[start] = 1;
    while (!stack.empty()) {
      const int x = stack.back();
      stack.pop_back();
      layers_[layer_[x]].push_back(x);
      children.assign(down_[x].rbegin(), down_[x].rend());
      if (rng) Shuffle(children, *rng);
      for (int w : children)
        if (!seen[w]) {
          seen[w] = 1;
          stack.push_back(w);
        }
    }
  };
  std::vector<int> starts = byRank_;
  if (rng) Shuffle(starts, *rng);
  for (int v : starts) visit(v);
  for (int x = 0; x < static_cast<int>(layer_.size()); ++x) visit(x);
  Renumber();
}

void Component::Shuffle(std::vector<int>& v, std::uint64_t& state) {
  for (std::size_t i = v.size(); i > 1; --i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::swap(v[i - 1], v[state % i]);
  }
}

// Orders the layers: a depth-first start improved by sweeps and sifting,
// then, for a small graph, restarts from shuffled starts while the
// budget allows; the fewest crossings found.
long long Component::Order() {
  if (kept_) return KeptOrder();
  if (layers_.size() < 2) {
    InitialOrder(nullptr);
    return 0;
  }
  const long long before = budget_.left;
  long long fewest = Improve(nullptr);
  if (fewest == 0 || restarts_ == 0) return fewest;
  const long long cost = std::max<long long>(1, before - budget_.left);
  std::vector<std::vector<int>> best = layers_;
  std::uint64_t rng = 0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(layer_.size()) << 20) ^ edges_.size();
  for (int r = 0; r < restarts_ && fewest > 0 && budget_.left > 2 * cost; ++r) {
    const long long c = Improve(&rng);
    if (c < fewest) {
      fewest = c;
      best = layers_;
    }
  }
  layers_ = std::move(best);
  Renumber();
  return fewest;
}

// From a start order: barycentre or median sweeps with exchanges while
// they help, then sifting; the crossings left.
long long Component::Improve(std::uint64_t* rng) {
  InitialOrder(rng);
  // The best order so far, in storage kept between calls.
  std::vector<std::vector<int>>& best = improveBest_;
  best = layers_;
  long long bestCrossings = Crossings();
  int stale = 0;
  for (int round = 0; round < 40 && bestCrossings > 0 && budget_.left > 0; ++round) {
    // Rounds of strict exchanges, then as many that also take exchanges
    // leaving the crossings as they are, which moves the sweeps off the
    // orders where they stall.
    equalSwaps_ = equalPeriod_ > 0 && round / equalPeriod_ % 2 == 1;
    Sweep();
    const long long c = Crossings();
    if (c < bestCrossings) {
      bestCrossings = c;
      best = layers_;
      stale = 0;
    } else if (++stale == staleRounds_) {
      break;
    }
  }
  equalSwaps_ = false;
  layers_.swap(best);
  Renumber();
  // Sifting a layer depends only on its order and on the places in the
  // layers beside it: a layer that sifting left as it was is skipped until
  // it or a neighbouring layer changes (the same order, less work).
  const std::size_t count = layers_.size();
  std::vector<long long> changedAt(count, 0), quietAt(count, -1);
  long long clock = 0;
  auto sift = [&](std::size_t l) -> long long {
    const long long q = quietAt[l];
    if (q >= 0 && changedAt[l] <= q && (l == 0 || changedAt[l - 1] <= q) && (l + 1 == count || changedAt[l + 1] <= q))
      return 0;
    const long long g = SiftLayer(l, siftReach_);
    ++clock;
    if (g > 0) {
      changedAt[l] = clock;
      quietAt[l] = -1;
    } else {
      quietAt[l] = clock;
    }
    return g;
  };
  for (int round = 0; round < 20 && bestCrossings > 0 && budget_.left > 0; ++round) {
    long long gain = 0;
    for (std::size_t l = 0; l < count; ++l) gain += sift(l);
    for (std::size_t l = count; l-- > 0;) gain += sift(l);
    bestCrossings -= gain;
    if (gain == 0) break;
  }
  return bestCrossings;
}

// Sifting: each vertex of layer l in turn goes to the place in the layer
// (up to `reach` places away) where its edges on both sides cross the
// fewest others; the crossings removed.
long long Component::SiftLayer(std::size_t l, std::size_t reach) {
  std::vector<int>& layer = layers_[l];
  const std::size_t size = layer.size();
  if (size < 2) return 0;
  // Neighbour places of each vertex by its place at the start, sorted
  // (they do not change while this layer is sifted).
  siftStart_.assign(2 * size + 1, 0);
  siftNb_.clear();
  auto add = [&](const std::vector<int>& nb) {
    const std::size_t from = siftNb_.size();
    for (int w : nb) siftNb_.push_back(pos_[w]);
    std::sort(siftNb_.begin() + static_cast<std::ptrdiff_t>(from), siftNb_.end());
  };
  for (std::size_t i = 0; i < size; ++i) {
    siftStart_[2 * i] = static_cast<int>(siftNb_.size());
    add(up_[layer[i]]);
    siftStart_[2 * i + 1] = static_cast<int>(siftNb_.size());
    add(down_[layer[i]]);
  }
  siftStart_[2 * size] = static_cast<int>(siftNb_.size());
  siftSlot_.resize(size);
  siftAt_.resize(size);
  const int* nb = siftNb_.data();
  for (std::size_t i = 0; i < size; ++i) {
    const int u0 = siftStart_[2 * i], d0 = siftStart_[2 * i + 1], end = siftStart_[2 * i + 2];
    siftSlot_[i] = {static_cast<int>(i), u0, d0, end, d0 > u0 ? nb[u0] : 0, end > d0 ? nb[d0] : 0};
    siftAt_[i] = static_cast<int>(i);
  }
  // Crossings gained by taking v from the left of w to its right, on one
  // side: over w's neighbours b, those of v's before b less those after.
  auto side = [nb](const int* vFirst, const int* vLast, int wFirst, int wLast) {
    long long d = 0;
    const std::ptrdiff_t deg = vLast - vFirst;
    if (deg == 0) return d;
    if (deg == 1) {
      const int a = *vFirst;
      for (int e = wFirst; e < wLast; ++e) d += (a < nb[e]) - (a > nb[e]);
      return d;
    }
    for (int e = wFirst; e < wLast; ++e) {
      const int b = nb[e];
      d += (std::lower_bound(vFirst, vLast, b) - vFirst) - (vLast - std::upper_bound(vFirst, vLast, b));
    }
    return d;
  };
  long long gained = 0;
  for (std::size_t start = 0; start < size; ++start) {
    // A kept drawing moves only what does not keep its place.
    if (!pinned_.empty() && pinned_[layer[start]]) continue;
    const std::size_t at = static_cast<std::size_t>(siftAt_[start]);
    const SiftSlot me = siftSlot_[at];
    const int* up0 = nb + me.up0;
    const int* up1 = nb + me.down0;
    const int* dn1 = nb + me.end;
    const bool oneUp = me.down0 - me.up0 == 1, oneDown = me.end - me.down0 == 1;
    const std::size_t lo = at > reach ? at - reach : 0, hi = std::min(size - 1, at + reach);
    long long work = static_cast<long long>(hi - lo + 1) + (me.end - me.up0);
    // Each place of the window is met once; its edges count as work. Two
    // single edges on a side compare their places directly.
    auto delta = [&](std::size_t j) {
      const SiftSlot& w = siftSlot_[j];
      work += w.end - w.up0;
      long long d = oneUp && w.down0 - w.up0 == 1 ? (me.up < w.up) - (me.up > w.up) : side(up0, up1, w.up0, w.down0);
      d += oneDown && w.end - w.down0 == 1 ? (me.down < w.down) - (me.down > w.down) : side(up1, dn1, w.down0, w.end);
      return d;
    };
    long long run = 0, low = 0;
    std::size_t to = at;
    for (std::size_t j = at + 1; j <= hi; ++j) {
      run += delta(j);
      if (run < low) low = run, to = j;
    }
    run = 0;
    for (std::size_t j = at; j-- > lo;) {
      run -= delta(j);
      if (run < low) low = run, to = j;
    }
    if (!budget_.Spend(work)) break;
    if (to == at) continue;
    gained -= low;
    const auto first = siftSlot_.begin();
    if (to < at)
      std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(at),
                  first + static_cast<std::ptrdiff_t>(at) + 1);
    else
      std::rotate(first + static_cast<std::ptrdiff_t>(at), first + static_cast<std::ptrdiff_t>(at) + 1,
                  first + static_cast<std::ptrdiff_t>(to) + 1);
    for (std::size_t i = std::min(at, to); i <= std::max(at, to); ++i)
      siftAt_[static_cast<std::size_t>(siftSlot_[i].v)] = static_cast<int>(i);
  }
  std::vector<int> was = layer;
  for (std::size_t i = 0; i < size; ++i) {
    layer[i] = was[static_cast<std::size_t>(siftSlot_[i].v)];
    pos_[layer[i]] = static_cast<int>(i);
  }
  return gained;
}

}  // namespace kvl::layered
