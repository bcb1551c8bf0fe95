// The layered style's ordering: crossing counts between layers, barycentre
// and median sweeps with adjacent exchanges, sifting, shuffled restarts, and
// the order a kept drawing already has.

#include "kvlayout/engine/layeredphases_p.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace kvl::layered {

// The layers as the nodes stood; each long edge's dummies in the room
// nearest to the straight line between its ends.
long long Component::KeptOrder() {
  for (auto& l : layers_) l.clear();
  std::vector<double> key(layer_.size(), 0.0);
  for (int x = 0; x < n_; ++x) {
    key[x] = wasU_[x];
    layers_[layer_[x]].push_back(x);
  }
  for (const auto& c : chains_) {
    const int s = c.front(), t = c.back();
    const double span = layer_[t] - layer_[s];
    for (std::size_t k = 1; k + 1 < c.size(); ++k)
      key[c[k]] = wasU_[s] + (wasU_[t] - wasU_[s]) * (layer_[c[k]] - layer_[s]) / span;
  }
  auto byKey = [&](int a, int b) { return key[a] != key[b] ? key[a] < key[b] : a < b; };
  // Nodes that left their band (pushed down, or out of a layer too wide)
  // find room as the dummies do.
  std::vector<std::vector<int>> dummies(layers_.size());
  for (auto& l : layers_)
    l.erase(std::remove_if(l.begin(), l.end(), [&](int x) {
              if (layer_[x] == band_[x]) return false;
              dummies[layer_[x]].push_back(x);
              return true;
            }),
            l.end());
  for (int x = n_; x < static_cast<int>(layer_.size()); ++x) dummies[layer_[x]].push_back(x);
  keptX_.assign(layer_.size(), 0.0);
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    std::vector<int>& real = layers_[l];
    std::sort(real.begin(), real.end(), byKey);
    std::sort(dummies[l].begin(), dummies[l].end(), byKey);
    for (int x : real) keptX_[x] = wasU_[x];
    // gaps[g] holds the dummies between real[g - 1] and real[g].
    std::vector<std::vector<int>> gaps(real.size() + 1);
    auto fits = [&](std::size_t g, int d) {
      if (g == 0 || g == real.size()) return true;
      std::vector<int> run = gaps[g];
      run.insert(std::upper_bound(run.begin(), run.end(), d, byKey), d);
      double need = Gap(real[g - 1], run.front()) + Gap(run.back(), real[g]);
      for (std::size_t i = 0; i + 1 < run.size(); ++i) need += Gap(run[i], run[i + 1]);
      return need <= wasU_[real[g]] - wasU_[real[g - 1]];
    };
    for (int d : dummies[l]) {
      const std::size_t home = static_cast<std::size_t>(
          std::upper_bound(real.begin(), real.end(), d, byKey) - real.begin());
      std::size_t pick = home;
      for (std::size_t step = 0;; ++step) {
        if (home >= step && fits(home - step, d)) {
          pick = home - step;
          break;
        }
        if (home + step <= real.size() && fits(home + step, d)) {
          pick = home + step;
          break;
        }
      }
      auto& run = gaps[pick];
      run.insert(std::upper_bound(run.begin(), run.end(), d, byKey), d);
    }
    // Places: a gap's dummies centred in its room, the outer ones stacked
    // outwards from the first and the last node; a layer of dummies only
    // from its keys, pushed apart.
    std::vector<int> order;
    for (std::size_t g = 0; g <= real.size(); ++g) {
      const auto& run = gaps[g];
      if (!run.empty()) {
        if (real.empty()) {
          double x = key[run.front()];
          for (std::size_t i = 0; i < run.size(); ++i) {
            if (i) x = std::max(key[run[i]], x + Gap(run[i - 1], run[i]));
            keptX_[run[i]] = x;
          }
        } else if (g == 0) {
          double x = keptX_[real.front()];
          for (std::size_t i = run.size(); i-- > 0;) keptX_[run[i]] = x -= Gap(run[i], i + 1 < run.size() ? run[i + 1] : real.front());
        } else if (g == real.size()) {
          double x = keptX_[real.back()];
          for (std::size_t i = 0; i < run.size(); ++i) keptX_[run[i]] = x += Gap(i ? run[i - 1] : real.back(), run[i]);
        } else {
          const int a = real[g - 1], b = real[g];
          double need = Gap(a, run.front()) + Gap(run.back(), b);
          for (std::size_t i = 0; i + 1 < run.size(); ++i) need += Gap(run[i], run[i + 1]);
          double x = keptX_[a] + (keptX_[b] - keptX_[a] - need) / 2;
          for (std::size_t i = 0; i < run.size(); ++i) keptX_[run[i]] = x += Gap(i ? run[i - 1] : a, run[i]);
        }
      }
      order.insert(order.end(), run.begin(), run.end());
      if (g < real.size()) order.push_back(real[g]);
    }
    layers_[l] = std::move(order);
  }
  Renumber();
  return Crossings();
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
  for (std::size_t i = 0; i < layer.size(); ++i) {
    layer[i] = keyed_[i].second;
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
    for (std::size_t l = 1; l < layers_.size(); ++l) {
      SortLayer(l, true);
      Transpose(l);
    }
    for (std::size_t l = layers_.size() - 1; l-- > 0;) {
      SortLayer(l, false);
      Transpose(l);
    }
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
