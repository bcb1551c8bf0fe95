#include "kvlayout/engine/layered.h"

#include "kvlayout/engine/layeredphases_p.h"
#include "kvlayout/engine/lframe.h"
#include "kvlayout/engine/pack.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace kvl::layered {

// False when the component cannot fit the drawing area.
bool Component::Run(Frame& frame) {
  if (edges_.empty()) {
    // A lone node (a component without edges has one node): one layer.
    rank_.assign(n_, 0);
    seqPos_.assign(n_, 0);
    in_.assign(n_, {});
    out_.assign(n_, {});
    if (Layout(rank_, false) < 0) return false;
  } else if (keepDrawing_ && FromBands()) {
    kept_ = true;
    KeepOrient();
    if (Layout(rank_, false) < 0) return false;
  } else if (!Choose()) {
    return false;
  }
  if (kept_)
    KeptCoordinates();
  else
    Coordinates(Room());
  frame.kept = kept_;
  Route(frame);
  return frame.v1 - frame.v0 <= kRoom && frame.u1 - frame.u0 <= kRoom;
}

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

void Component::KeptCoordinates() { x_ = keptX_; }

// Tries the layerings and orderings and keeps the layers of the best.
bool Component::Choose() {
  Orient();
  // Two layerings, the shortest edges and the balanced longest path. A
  // graph of up to about 500 nodes tries each ordered by medians and by
  // barycentres (the heuristics' local optima differ) and restarts the
  // best of them, a very small one restarts them all, with sifting over
  // whole layers up to about 150 nodes; the fewest crossings are kept. A
  // larger graph orders only the layering that needs the fewest dummies
  // once its layers fit the width, with fewer sweeps and sifting in a
  // window.
  Rank();
  std::vector<std::vector<int>> rankings{rank_};
  NetworkSimplex();
  Normalise();
  if (rank_ != rankings.front()) rankings.insert(rankings.begin(), rank_);
  const std::size_t size = static_cast<std::size_t>(n_) + edges_.size();
  const bool small = size <= 1200;
  restarts_ = size <= 400 ? 20 : small ? 8 : 0;
  siftReach_ = size <= 400 ? SIZE_MAX : size <= 4000 ? 30 : 60;
  staleRounds_ = small ? 5 : 2;
  std::vector<std::pair<std::size_t, bool>> tries;
  for (std::size_t r = 0; r < rankings.size(); ++r)
    for (bool median : {true, false}) tries.emplace_back(r, median);
  if (!small) {
    // One try for a large graph: the layering with the fewest dummies
    // once the layers are bounded in width, ordered by medians.
    std::size_t pick = 0, fewestDummies = SIZE_MAX;
    for (std::size_t r = 0; r < rankings.size(); ++r) {
      const std::size_t dummies = Layers(rankings[r]) ? layer_.size() : SIZE_MAX;
      if (dummies < fewestDummies) fewestDummies = dummies, pick = r;
    }
    tries.assign(1, {pick, true});
  }
  // A small graph restarts every try; a larger one only the best try,
  // with half of the budget.
  const int restarts = size <= 400 ? 0 : restarts_;
  if (restarts > 0) restarts_ = 0;
  const long long total = budget_.left;
  const long long share = (restarts > 0 ? total / 2 : total) / static_cast<long long>(tries.size());
  long long fewest = -1;
  std::size_t bestTry = 0;
  bool bestIsCurrent = false;
  Snapshot best;
  auto keep = [&] { best = {layerOf_, layer_, along_, up_, down_, chains_, layers_, depth_, centre_, dummyScale_}; };
  for (std::size_t i = 0; i < tries.size(); ++i) {
    budget_.left = share;
    const long long c = Layout(rankings[tries[i].first], tries[i].second);
    bestIsCurrent = c >= 0 && (fewest < 0 || c < fewest);
    if (!bestIsCurrent) continue;
    fewest = c;
    bestTry = i;
    if (i + 1 < tries.size() || restarts > 0) keep();
  }
  if (restarts > 0 && fewest > 0) {
    restarts_ = restarts;
    budget_.left = total - total / 2;
    const long long c = Layout(rankings[tries[bestTry].first], tries[bestTry].second);
    bestIsCurrent = c >= 0 && c <= fewest;
    if (bestIsCurrent) fewest = c;
  }
  if (!bestIsCurrent && fewest >= 0) {
    std::tie(layerOf_, layer_, along_, up_, down_, chains_, layers_, depth_, centre_, dummyScale_) =
        std::tie(best.layerOf, best.layer, best.along, best.up, best.down, best.chains, best.layers, best.depth,
                 best.centre, best.dummyScale);
    pos_.assign(layer_.size(), 0);
    Renumber();
  }
  return fewest >= 0;
}

// Layers from `ranks`, bounded in width, with dummies, ordered; the
// crossings left, or -1 when the layers cannot fit the drawing area.
long long Component::Layout(const std::vector<int>& ranks, bool median) {
  if (!Layers(ranks)) return -1;
  median_ = median;
  return Order();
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
  std::stable_sort(keyed_.begin(), keyed_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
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

// Adjacent exchanges in layer l while they remove crossings.
void Component::Transpose(std::size_t l) {
  std::vector<int>& layer = layers_[l];
  if (layer.size() < 2) return;
  auto sorted = [&](const std::vector<int>& nb, std::vector<int>& outList) {
    outList.clear();
    for (int w : nb) outList.push_back(pos_[w]);
    std::sort(outList.begin(), outList.end());
  };
  upPos_.resize(layer.size());
  downPos_.resize(layer.size());
  long long work = 0;
  for (std::size_t i = 0; i < layer.size(); ++i) {
    sorted(up_[layer[i]], upPos_[i]);
    sorted(down_[layer[i]], downPos_[i]);
    work += static_cast<long long>(upPos_[i].size() + downPos_[i].size()) + 1;
  }
  for (int pass = 0; pass < 6; ++pass) {
    bool improved = false;
    for (std::size_t i = 0; i + 1 < layer.size(); ++i) {
      const auto [upAb, upBa] = PairCrossings(upPos_[i], upPos_[i + 1]);
      const auto [dnAb, dnBa] = PairCrossings(downPos_[i], downPos_[i + 1]);
      if (upBa + dnBa < upAb + dnAb) {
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
  auto best = layers_;
  long long bestCrossings = Crossings();
  int stale = 0;
  for (int round = 0; round < 40 && bestCrossings > 0 && budget_.left > 0; ++round) {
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
  layers_ = std::move(best);
  Renumber();
  for (int round = 0; round < 20 && bestCrossings > 0 && budget_.left > 0; ++round) {
    long long gain = 0;
    for (std::size_t l = 0; l < layers_.size(); ++l) gain += SiftLayer(l, siftReach_);
    for (std::size_t l = layers_.size(); l-- > 0;) gain += SiftLayer(l, siftReach_);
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
  siftOrder_.resize(size);
  siftAt_.resize(size);
  for (std::size_t i = 0; i < size; ++i) siftOrder_[i] = siftAt_[i] = static_cast<int>(i);
  const int* nb = siftNb_.data();
  // Crossings gained by taking v from the left of w to its right, on one
  // side: over w's neighbours b, those of v's before b less those after.
  auto side = [nb](const int* vFirst, const int* vLast, int wFirst, int wLast) {
    long long d = 0;
    const std::ptrdiff_t deg = vLast - vFirst;
    if (deg == 0) return d;
    for (int e = wFirst; e < wLast; ++e) {
      const int b = nb[e];
      if (deg == 1) {
        d += (*vFirst < b) - (*vFirst > b);
        continue;
      }
      d += (std::lower_bound(vFirst, vLast, b) - vFirst) - (vLast - std::upper_bound(vFirst, vLast, b));
    }
    return d;
  };
  long long gained = 0;
  for (std::size_t start = 0; start < size; ++start) {
    const std::size_t at = static_cast<std::size_t>(siftAt_[start]);
    const std::size_t v = start;
    const int* up0 = nb + siftStart_[2 * v];
    const int* up1 = nb + siftStart_[2 * v + 1];
    const int* dn1 = nb + siftStart_[2 * v + 2];
    auto delta = [&](std::size_t j) {
      const std::size_t w = static_cast<std::size_t>(siftOrder_[j]);
      return side(up0, up1, siftStart_[2 * w], siftStart_[2 * w + 1]) +
             side(up1, dn1, siftStart_[2 * w + 1], siftStart_[2 * w + 2]);
    };
    const std::size_t lo = at > reach ? at - reach : 0, hi = std::min(size - 1, at + reach);
    long long work = static_cast<long long>(hi - lo + 1);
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
    for (std::size_t j = lo; j <= hi; ++j) {
      const std::size_t w = static_cast<std::size_t>(siftOrder_[j]);
      work += siftStart_[2 * w + 2] - siftStart_[2 * w];
    }
    if (!budget_.Spend(work)) break;
    if (to == at) continue;
    gained -= low;
    const auto first = siftOrder_.begin();
    if (to < at)
      std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(at),
                  first + static_cast<std::ptrdiff_t>(at) + 1);
    else
      std::rotate(first + static_cast<std::ptrdiff_t>(at), first + static_cast<std::ptrdiff_t>(at) + 1,
                  first + static_cast<std::ptrdiff_t>(to) + 1);
    for (std::size_t i = std::min(at, to); i <= std::max(at, to); ++i)
      siftAt_[static_cast<std::size_t>(siftOrder_[i])] = static_cast<int>(i);
  }
  std::vector<int> was = layer;
  for (std::size_t i = 0; i < size; ++i) {
    layer[i] = was[static_cast<std::size_t>(siftOrder_[i])];
    pos_[layer[i]] = static_cast<int>(i);
  }
  return gained;
}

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
  auto spread = [&](int node, std::vector<int>& list, std::vector<double>& port, auto&& where) {
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return where(a) < where(b); });
    const double k = static_cast<double>(list.size());
    for (std::size_t j = 0; j < list.size(); ++j)
      port[list[j]] = x_[node] - along_[node] / 2 + along_[node] * (static_cast<double>(j) + 1) / (k + 1);
  };
  for (int x = 0; x < n_; ++x)
    spread(x, leaving[x], portOut, [&](int i) { return x_[chains_[i][1]]; });
  for (int x = 0; x < n_; ++x)
    spread(x, entering[x], portIn, [&](int i) {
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

namespace kvl {

namespace {

using layered::Budget;
using layered::CEdge;
using layered::Component;
using layered::Exit;
using layered::Frame;
using layered::kMargin;
using layered::kRoom;
using layered::SelfLoop;


struct Placed {
  std::vector<int> nodes;  // graph indices
  std::vector<int> edges;  // graph indices
  Frame frame;
  double w = 0, h = 0;      // extent in the diagram's axes
  double x = 0, y = 0;      // where its extent's lower left corner goes
  LBox extent;              // in the diagram's axes, before the move
};

int Find(std::vector<int>& parent, int v) {
  while (parent[v] != v) v = parent[v] = parent[parent[v]];
  return v;
}

}  // namespace

LStatus LayoutLayered(const LGraph& graph, const LLayeredOptions& options, LResult& result) {
  result = LResult{};
  if (Validate(graph) != LStatus::Ok) return LStatus::BadInput;
  const LSpacing& sp = options.spacing;
  if (!sp.Valid()) return LStatus::BadInput;
  if (sp.Largest() > kRoom) return LStatus::TooLarge;
  const int n = static_cast<int>(graph.nodes.size());
  for (const LNode& node : graph.nodes)
    if (!node.fixed && (node.box.Width() > kRoom || node.box.Height() > kRoom)) return LStatus::TooLarge;

  // Each component is laid out top to bottom in its frame, then turned.
  const LFrame turn(options.orientation);

  // Components of the nodes that move, in the order of their first node.
  std::vector<int> parent(n);
  for (int v = 0; v < n; ++v) parent[v] = v;
  for (const LEdge& e : graph.edges)
    if (!graph.nodes[e.from].fixed && !graph.nodes[e.to].fixed) parent[Find(parent, e.from)] = Find(parent, e.to);
  std::vector<int> slot(n, -1), local(n, -1);
  std::vector<Placed> parts;
  for (int v = 0; v < n; ++v) {
    if (graph.nodes[v].fixed) continue;
    const int root = Find(parent, v);
    if (slot[root] < 0) {
      slot[root] = static_cast<int>(parts.size());
      parts.emplace_back();
    }
    Placed& p = parts[slot[root]];
    local[v] = static_cast<int>(p.nodes.size());
    p.nodes.push_back(v);
  }
  for (int i = 0; i < static_cast<int>(graph.edges.size()); ++i) {
    const LEdge& e = graph.edges[i];
    if (!graph.nodes[e.from].fixed && !graph.nodes[e.to].fixed) parts[slot[Find(parent, e.from)]].edges.push_back(i);
  }

  result.centres.resize(n);
  result.routes.assign(graph.edges.size(), {});
  result.reversed.assign(graph.edges.size(), 0);
  std::vector<std::vector<LPoint>> loops(graph.edges.size());
  for (Placed& p : parts) {
    const std::size_t k = p.nodes.size();
    std::vector<double> along(k), across(k), wasU(k), wasV(k);
    for (std::size_t i = 0; i < k; ++i) {
      const LBox& b = graph.nodes[p.nodes[i]].box;
      along[i] = turn.Breadth(b);
      across[i] = turn.Depth(b);
      const LPoint f = turn.ToFrame(b.Centre());
      wasU[i] = f.x;
      wasV[i] = f.y;
    }
    std::vector<CEdge> edges;
    std::vector<int> selfLoops(k, 0);
    for (int i : p.edges) {
      const LEdge& e = graph.edges[i];
      if (e.from == e.to)
        ++selfLoops[local[e.from]];
      else
        edges.push_back({local[e.from], local[e.to], i});
    }
    // Budget shared out by size, so that one large component cannot starve
    // the others.
    Budget share{std::max<long long>(1, options.budget * static_cast<long long>(k + edges.size()) /
                                            std::max<long long>(1, n + static_cast<long long>(graph.edges.size())))};
    Component c(along, across, wasU, wasV, edges, selfLoops, options, share);
    if (!c.Run(p.frame)) {
      result = LResult{};
      return LStatus::TooLarge;
    }
    // Self-loops, in the frame, beside their nodes.
    const double reach = std::min(sp.node, sp.edgeNode) / 2;
    std::vector<int> seen(k, 0);
    for (int i : p.edges) {
      const LEdge& e = graph.edges[i];
      if (e.from != e.to) continue;
      const int x = local[e.from];
      loops[i] = SelfLoop(p.frame.u[x], p.frame.v[x], along[x], across[x], seen[x]++, selfLoops[x], reach);
    }
    // Extent in the diagram's axes.
    const LPoint a = turn.ToDiagram(p.frame.u0, p.frame.v0), b = turn.ToDiagram(p.frame.u1, p.frame.v1);
    p.extent = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    p.w = p.extent.Width();
    p.h = p.extent.Height();
  }

  // Components in rows, left to right, rows going down, in the order of
  // their first node; a row is about as wide as the drawing is tall, never
  // wider than the drawing area.
  const double gap = sp.layer;
  std::vector<LPoint> sizes;
  for (const Placed& p : parts) sizes.push_back({p.w, p.h});
  const LRows rows = PackRows(sizes, gap, 1.5, kRoom, false);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    parts[i].x = rows.corner[i].x;
    parts[i].y = rows.corner[i].y - parts[i].h;
  }
  const double totalW = rows.width, totalH = rows.height;
  if (totalW > kRoom || totalH > kRoom) {
    result = LResult{};
    return LStatus::TooLarge;
  }

  // Where the drawing goes: near where the moving nodes were, inside the
  // drawing area, and clear of the fixed nodes (below, above, right or left
  // of them, the first that fits).
  bool anyFixed = false, anyMoving = false;
  LBox fixedBox{}, movingBox{};
  for (const LNode& node : graph.nodes) {
    LBox& into = node.fixed ? fixedBox : movingBox;
    bool& any = node.fixed ? anyFixed : anyMoving;
    if (!any)
      into = node.box;
    else
      into = {std::min(into.x0, node.box.x0), std::min(into.y0, node.box.y0), std::max(into.x1, node.box.x1),
              std::max(into.y1, node.box.y1)};
    any = true;
  }
  const double lim = kLimit - kMargin;
  auto clampTo = [&](double want, double size) { return std::clamp(want, -lim, std::max(-lim, lim - size)); };
  // Lower left corner of the whole drawing.
  double ox = clampTo(movingBox.Centre().x - totalW / 2, totalW);
  double oy = clampTo(movingBox.Centre().y - totalH / 2, totalH);
  if (anyFixed && anyMoving) {
    const double fx = clampTo(fixedBox.Centre().x - totalW / 2, totalW);
    const double fy = clampTo(fixedBox.Centre().y - totalH / 2, totalH);
    const LPoint tries[] = {{fx, fixedBox.y0 - gap - totalH},
                            {fx, fixedBox.y1 + gap},
                            {fixedBox.x1 + gap, fy},
                            {fixedBox.x0 - gap - totalW, fy}};
    bool found = false;
    for (const LPoint& t : tries)
      if (t.x >= -lim && t.x + totalW <= lim && t.y >= -lim && t.y + totalH <= lim) {
        ox = t.x;
        oy = t.y;
        found = true;
        break;
      }
    if (!found) {
      result = LResult{};
      return LStatus::TooLarge;
    }
  }

  // A drawing laid out again stays where it stood: when the components
  // whose nodes keep their places (all but a few, each component moved as
  // a whole to where most of its nodes were) hold at least half of the
  // nodes, every component goes where most of its nodes were, and one that
  // would land outside the drawing area or on another goes below them all.
  // Lone nodes count for neither.
  std::vector<LPoint> shift;
  if (!anyFixed) {
    std::size_t standing = 0, counted = 0;
    for (const Placed& p : parts) {
      std::vector<double> dxs, dys;
      for (std::size_t i = 0; i < p.nodes.size(); ++i) {
        const LPoint was = graph.nodes[p.nodes[i]].box.Centre(), now = turn.ToDiagram(p.frame.u[i], p.frame.v[i]);
        dxs.push_back(was.x - now.x);
        dys.push_back(was.y - now.y);
      }
      auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
      };
      const LPoint d{median(dxs), median(dys)};
      shift.push_back(d);
      if (p.nodes.size() < 2) continue;
      std::size_t still = 0;
      for (std::size_t i = 0; i < p.nodes.size(); ++i) still += std::hypot(dxs[i] - d.x, dys[i] - d.y) <= 1;
      counted += p.nodes.size();
      if (10 * still >= 9 * p.nodes.size()) standing += p.nodes.size();
    }
    if (counted == 0 || 2 * standing < counted) shift.clear();
    std::vector<LBox> boxes;
    std::vector<std::size_t> later;
    auto moved = [&](std::size_t pi) {
      const LBox& e = parts[pi].extent;
      return LBox{e.x0 + shift[pi].x, e.y0 + shift[pi].y, e.x1 + shift[pi].x, e.y1 + shift[pi].y};
    };
    for (std::size_t pi = 0; pi < shift.size(); ++pi) {
      // One that passes an edge of the area (a drawing that stood against
      // it, grown by the edit) comes back inside by what it passes.
      LBox b = moved(pi);
      if (b.Width() <= 2 * lim && b.Height() <= 2 * lim) {
        shift[pi].x += b.x0 < -lim ? -lim - b.x0 : (b.x1 > lim ? lim - b.x1 : 0);
        shift[pi].y += b.y0 < -lim ? -lim - b.y0 : (b.y1 > lim ? lim - b.y1 : 0);
        b = moved(pi);
      }
      bool free = b.x0 >= -lim && b.y0 >= -lim && b.x1 <= lim && b.y1 <= lim;
      for (std::size_t k = 0; free && k < boxes.size(); ++k)
        free = !(b.x0 < boxes[k].x1 && boxes[k].x0 < b.x1 && b.y0 < boxes[k].y1 && boxes[k].y0 < b.y1);
      if (free)
        boxes.push_back(b);
      else
        later.push_back(pi);
    }
    for (std::size_t pi : later) {
      if (shift.empty()) break;
      double floor = lim;
      for (const LBox& b : boxes) floor = std::min(floor, b.y0);
      const LBox b = moved(pi);
      const double x0 = clampTo(b.x0, b.Width()), y0 = floor - gap - b.Height();
      if (y0 < -lim) {
        shift.clear();
        break;
      }
      shift[pi].x += x0 - b.x0;
      shift[pi].y += y0 - b.y0;
      boxes.push_back(moved(pi));
    }
  }

  for (std::size_t pi = 0; pi < parts.size(); ++pi) {
    const Placed& p = parts[pi];
    // The component's extent moves to (ox + p.x, oy + totalH + p.y).
    const double dx = shift.empty() ? ox + p.x - p.extent.x0 : shift[pi].x;
    const double dy = shift.empty() ? oy + totalH + p.y - p.extent.y0 : shift[pi].y;
    auto place = [&](double u, double v) {
      const LPoint q = turn.ToDiagram(u, v);
      return LPoint{q.x + dx, q.y + dy};
    };
    for (std::size_t i = 0; i < p.nodes.size(); ++i)
      result.centres[p.nodes[i]] = place(p.frame.u[i], p.frame.v[i]);
    std::size_t ce = 0;
    for (int i : p.edges) {
      std::vector<LPoint>& r = result.routes[i];
      if (graph.edges[i].from == graph.edges[i].to) {
        for (const LPoint& q : loops[i]) r.push_back(place(q.x, q.y));
        continue;
      }
      for (const LPoint& q : p.frame.routes[ce]) r.push_back(place(q.x, q.y));
      result.reversed[i] = p.frame.reversed[ce];
      ++ce;
    }
  }
  for (int v = 0; v < n; ++v)
    if (graph.nodes[v].fixed) result.centres[v] = graph.nodes[v].box.Centre();

  // Edges with a fixed end: straight, from border to border.
  for (std::size_t i = 0; i < graph.edges.size(); ++i) {
    const LEdge& e = graph.edges[i];
    const bool fixedFrom = graph.nodes[e.from].fixed, fixedTo = graph.nodes[e.to].fixed;
    if (!fixedFrom && !fixedTo) continue;
    if (fixedFrom && fixedTo) continue;  // nothing moved: leave the route
    auto moved = [&](int v) {
      LBox b = graph.nodes[v].box;
      const LPoint c = result.centres[v], old = b.Centre();
      return LBox{b.x0 + c.x - old.x, b.y0 + c.y - old.y, b.x1 + c.x - old.x, b.y1 + c.y - old.y};
    };
    const LBox a = moved(e.from), b = moved(e.to);
    result.routes[i] = {Exit(a, b.Centre()), Exit(b, a.Centre())};
  }
  return LStatus::Ok;
}

}  // namespace kvl
