// The layered style's layering: the longest path balanced towards short edges,
// network simplex, layers bounded in width with dummies on long edges, and
// the layers a kept drawing already stands in.

#include "kvlayout/engine/layeredphases_p.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace kvl::layered {

// A layout run again after a small edit keeps what the person sees: when
// the nodes stand in bands across the placement as this style leaves
// them (bands at least a layer spacing apart, no two nodes of a band
// closer than the spacing, less a unit for two centres each rounded half
// a unit by the symbols, the edges pointing along the placement from
// band to band but for a few), the bands become the layers and each node
// keeps its place along its layer; only what the edit needs moves: the
// ends of an edge inside one band go down a layer (their successors
// follow), and routes keep where they ran where they still can, the
// others taking the room where they cross the fewest (KeptOrder).
bool Component::FromBands() {
  // Small components are laid out afresh: the same drawing as before
  // when nothing changed in them, and placed where they stood.
  if (n_ < 8 || edges_.empty()) return false;
  std::vector<int> byV(n_);
  for (int i = 0; i < n_; ++i) byV[i] = i;
  std::sort(byV.begin(), byV.end(), [&](int a, int b) { return wasV_[a] != wasV_[b] ? wasV_[a] < wasV_[b] : a < b; });
  rank_.assign(n_, 0);
  int bands = 0;
  double at = 0;
  for (int x : byV) {
    if (!std::isfinite(wasV_[x]) || !std::isfinite(wasU_[x])) return false;
    if (bands == 0 || wasV_[x] - at > 0.5) {
      if (bands && wasV_[x] - at < sp_.layer - 1) return false;
      ++bands;
      at = wasV_[x];
    }
    rank_[x] = bands - 1;
  }
  if (bands < 2 || 2 * bands > n_) return false;
  std::vector<std::vector<int>> band(bands);
  for (int x = 0; x < n_; ++x) band[rank_[x]].push_back(x);
  for (auto& b : band) {
    std::sort(b.begin(), b.end(), [&](int a, int c) { return wasU_[a] != wasU_[c] ? wasU_[a] < wasU_[c] : a < c; });
    for (std::size_t i = 0; i + 1 < b.size(); ++i)
      if (wasU_[b[i + 1]] - wasU_[b[i]] < (alongReal_[b[i]] + alongReal_[b[i + 1]]) / 2 + sp_.node - 1) return false;
  }
  band_ = rank_;
  std::size_t against = 0;
  for (const CEdge& e : edges_) against += rank_[e.a] >= rank_[e.b];
  return against <= std::max<std::size_t>(1, edges_.size() / 20);
}

// Edges pointing from band to band. An edge inside a band needs its ends
// a layer apart: of the four ways (either end goes down a layer, or up,
// with what must follow it) the one that moves the fewest nodes.
void Component::KeepOrient() {
  in_.assign(n_, {});
  out_.assign(n_, {});
  s_.resize(edges_.size());
  t_.resize(edges_.size());
  rev_.assign(edges_.size(), 0);
  auto orient = [&](std::size_t i, bool reversed) {
    const CEdge& e = edges_[i];
    rev_[i] = reversed;
    s_[i] = reversed ? e.b : e.a;
    t_[i] = reversed ? e.a : e.b;
    out_[s_[i]].push_back(t_[i]);
    in_[t_[i]].push_back(s_[i]);
  };
  std::vector<std::size_t> flat;
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    const CEdge& e = edges_[i];
    if (rank_[e.a] == rank_[e.b])
      flat.push_back(i);
    else
      orient(i, rank_[e.a] > rank_[e.b]);
  }
  std::vector<int> moved(n_, INT_MIN), touched;
  // Moves x a layer down (dir 1) or up (-1) with the nodes the oriented
  // edges drag along; answers how many moved, and keeps the move only
  // when `apply`.
  auto cascade = [&](int x, int dir, bool apply) {
    touched.clear();
    auto at = [&](int v) { return moved[v] == INT_MIN ? rank_[v] : moved[v]; };
    moved[x] = rank_[x] + dir;
    touched.push_back(x);
    for (std::size_t k = 0; k < touched.size(); ++k) {
      const int v = touched[k];
      for (int w : dir > 0 ? out_[v] : in_[v]) {
        const int want = moved[v] + dir;
        if (dir > 0 ? at(w) >= want : at(w) <= want) continue;
        if (moved[w] == INT_MIN) touched.push_back(w);
        moved[w] = want;
      }
    }
    const int count = static_cast<int>(touched.size());
    for (int v : touched) {
      if (apply) rank_[v] = moved[v];
      moved[v] = INT_MIN;
    }
    return count;
  };
  for (std::size_t i : flat) {
    const CEdge& e = edges_[i];
    if (rank_[e.a] != rank_[e.b]) {
      orient(i, rank_[e.a] > rank_[e.b]);
      continue;
    }
    // (node, direction, edge reversed): b down, a down, a up, b up.
    const std::tuple<int, int, bool> ways[] = {{e.b, 1, false}, {e.a, 1, true}, {e.a, -1, false}, {e.b, -1, true}};
    int best = 0, fewest = INT_MAX;
    for (int w = 0; w < 4; ++w) {
      const int c = cascade(std::get<0>(ways[w]), std::get<1>(ways[w]), false);
      if (c < fewest) fewest = c, best = w;
    }
    cascade(std::get<0>(ways[best]), std::get<1>(ways[best]), true);
    orient(i, std::get<2>(ways[best]));
  }
  const int low = *std::min_element(rank_.begin(), rank_.end());
  for (int x = 0; x < n_; ++x) rank_[x] -= low, band_[x] -= low;
  seq_.resize(n_);
  for (int i = 0; i < n_; ++i) seq_[i] = i;
  std::sort(seq_.begin(), seq_.end(), [&](int a, int b) {
    if (rank_[a] != rank_[b]) return rank_[a] < rank_[b];
    return wasU_[a] != wasU_[b] ? wasU_[a] < wasU_[b] : a < b;
  });
  seqPos_.assign(n_, 0);
  for (int i = 0; i < n_; ++i) seqPos_[seq_[i]] = i;
}

// Longest path from the sources, then nodes with more edges on one side
// slide towards that side while every edge keeps pointing forward: a
// cheap descent on the total edge length.
void Component::Rank() {
  rank_.assign(n_, 0);
  for (int v : seq_)
    for (int w : out_[v]) rank_[w] = std::max(rank_[w], rank_[v] + 1);
  for (int pass = 0; pass < 8; ++pass) {
    bool changed = false;
    for (int v : seq_) {
      const auto indeg = in_[v].size(), outdeg = out_[v].size();
      if (indeg == outdeg) continue;
      int target = rank_[v];
      if (indeg > outdeg) {
        target = INT_MIN;
        for (int p : in_[v]) target = std::max(target, rank_[p] + 1);
      } else {
        target = INT_MAX;
        for (int w : out_[v]) target = std::min(target, rank_[w] - 1);
      }
      if (target != rank_[v]) {
        rank_[v] = target;
        changed = true;
      }
    }
    if (!changed) break;
  }
  Normalise();
}

void Component::Normalise() {
  const int low = n_ ? *std::min_element(rank_.begin(), rank_.end()) : 0;
  for (int& r : rank_) r -= low;
}

// Layers from `ranks`, bounded in width, with dummies; false when they
// cannot fit the drawing area.
bool Component::Layers(const std::vector<int>& ranks) {
  byRank_.resize(n_);
  const double room = Room();
  // Too wide a layer: when its nodes alone overflow, fewer nodes per
  // layer; when the routes passing through it do, routes closer together
  // (down to a quarter of their spacing, and only then more layers, which
  // lengthen the routes and so add to the crowd).
  double width = room;
  for (int attempt = 0;; ++attempt) {
    rank_ = ranks;
    if (!kept_ && spread_) Spread(width);
    for (int i = 0; i < n_; ++i) byRank_[i] = i;
    std::sort(byRank_.begin(), byRank_.end(), [&](int a, int b) {
      return rank_[a] != rank_[b] ? rank_[a] < rank_[b] : seqPos_[a] < seqPos_[b];
    });
    BoundLayers(width);
    BuildVertices();
    dummyScale_ = 1;
    double widestNodes = 0, scale = 1;
    for (const auto& l : layers_) {
      const double packed = PackedWidth(l);
      double routes = 0;
      for (std::size_t i = 0; i + 1 < l.size(); ++i) routes += RouteGap(l[i], l[i + 1]);
      widestNodes = std::max(widestNodes, packed - routes);
      if (packed > room && routes > 0) scale = std::min(scale, std::max(0.0, room - (packed - routes)) / routes);
    }
    if (widestNodes <= room && (scale >= 0.25 || attempt == 12)) {
      dummyScale_ = scale;
      break;
    }
    if (attempt == 12) return false;
    width *= widestNodes > room ? 0.95 * room / widestNodes : 0.8;
  }
  return LayerDepths();
}

// Network simplex on the ranks (Gansner, Koutsofios, North and Vo): a
// spanning tree of tight edges, then exchanges of a tree edge whose cut
// value is negative for the least slack edge across its cut, until the
// total edge length is least or the exchanges run out.
void Component::NetworkSimplex() {
  const int m = static_cast<int>(s_.size());
  if (n_ < 2 || m == 0) return;
  // At most a quarter of the budget: what is left orders the layers.
  Budget own{budget_.left / 4};
  std::vector<std::vector<int>> inc(n_);
  for (int e = 0; e < m; ++e) {
    inc[s_[e]].push_back(e);
    inc[t_[e]].push_back(e);
  }
  auto slack = [&](int e) { return rank_[t_[e]] - rank_[s_[e]] - 1; };
  std::vector<char> treeEdge(m, 0), inTree(n_, 0);
  // Tight tree, grown from node 0; when it stalls, the tree moves by the
  // least slack of an edge leaving it.
  std::vector<int> stack{0}, members{0};
  inTree[0] = 1;
  while (true) {
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      for (int e : inc[v]) {
        const int o = s_[e] == v ? t_[e] : s_[e];
        if (inTree[o] || slack(e) != 0) continue;
        inTree[o] = 1;
        treeEdge[e] = 1;
        members.push_back(o);
        stack.push_back(o);
      }
    }
    if (static_cast<int>(members.size()) == n_) break;
    int best = -1;
    for (int e = 0; e < m; ++e)
      if (inTree[s_[e]] != inTree[t_[e]] && (best < 0 || slack(e) < slack(best))) best = e;
    if (best < 0) return;  // not connected: cannot happen for a component
    const int delta = inTree[s_[best]] ? slack(best) : -slack(best);
    for (int v : members) rank_[v] += delta;
    stack = members;
  }

  std::vector<int> parentEdge(n_, -1), lim(n_), low(n_), atLim(n_);
  std::vector<std::vector<int>> treeInc(n_);
  std::vector<int> cut(n_, 0), net(n_, 0), sub(n_, 0);
  for (int v = 0; v < n_; ++v)
    net[v] = static_cast<int>(out_[v].size()) - static_cast<int>(in_[v].size());
  for (int e = 0; e < m; ++e)
    if (treeEdge[e]) {
      treeInc[s_[e]].push_back(e);
      treeInc[t_[e]].push_back(e);
    }
  std::vector<std::pair<int, std::size_t>> walk;
  // Renumbers the subtree of `root` (its parent edge kept) in postorder
  // from `first`: the subtree of v is the nodes numbered low[v]..lim[v].
  // Cut value of a node's tree edge: the net outflow of its subtree,
  // signed by the edge's direction.
  // A node's subtree sum gathers its children's as each is finished.
  auto renumber = [&](int root, int first) {
    walk.assign(1, {root, 0});
    int next = first;
    low[root] = first;
    sub[root] = net[root];
    while (!walk.empty()) {
      auto& [v, i] = walk.back();
      if (i < treeInc[v].size()) {
        const int e = treeInc[v][i++];
        if (e == parentEdge[v]) continue;
        const int o = s_[e] == v ? t_[e] : s_[e];
        parentEdge[o] = e;
        low[o] = next;
        sub[o] = net[o];
        walk.emplace_back(o, 0);
        continue;
      }
      const int x = v;
      walk.pop_back();
      lim[x] = next;
      atLim[next++] = x;
      const int g = sub[x];
      if (!walk.empty()) sub[walk.back().first] += g;
      if (parentEdge[x] >= 0) cut[x] = s_[parentEdge[x]] == x ? g : -g;
    }
    return next - first;
  };
  parentEdge[0] = -1;
  renumber(0, 0);
  // Late exchanges gain little: the tail of a long run is cut off.
  const long long limit = 2LL * n_;
  int start = 0;
  for (long long iter = 0; iter < limit; ++iter) {
    // Leaving edge: the most negative cut value among the next few
    // negative ones, searching on from where the last search stopped.
    int v = -1, seen = 0, k = 0;
    for (; k < n_ && seen < 30; ++k) {
      const int w = (start + k) % n_;
      if (parentEdge[w] >= 0 && cut[w] < 0) {
        ++seen;
        if (v < 0 || cut[w] < cut[v]) v = w;
      }
    }
    if (v < 0) break;
    start = (start + k) % n_;
    const int f = parentEdge[v];
    auto inSub = [&](int w) { return low[v] <= lim[w] && lim[w] <= lim[v]; };
    const bool subIsTail = s_[f] == v;
    // Entering edge: from the head side to the tail side, least slack,
    // found from the subtree's side.
    int best = -1;
    long long work = 0;
    for (int at = low[v]; at <= lim[v]; ++at) {
      const int w = atLim[at];
      work += static_cast<long long>(inc[w].size()) + 1;
      for (int e : inc[w]) {
        if (treeEdge[e]) continue;
        const int o = s_[e] == w ? t_[e] : s_[e];
        if (inSub(o)) continue;
        const bool fromHeadToTail = subIsTail ? t_[e] == w : s_[e] == w;
        if (fromHeadToTail && (best < 0 || slack(e) < slack(best))) best = e;
      }
    }
    budget_.Spend(work);
    if (!own.Spend(work) || best < 0) break;
    const int delta = slack(best);
    if (delta != 0)
      for (int at = low[v]; at <= lim[v]; ++at) rank_[atLim[at]] += subIsTail ? -delta : delta;
    treeEdge[f] = 0;
    treeEdge[best] = 1;
    for (int end : {s_[f], t_[f]}) {
      auto& l = treeInc[end];
      l.erase(std::find(l.begin(), l.end(), f));
    }
    treeInc[s_[best]].push_back(best);
    treeInc[t_[best]].push_back(best);
    // Only the subtree of the lowest common ancestor of the entering
    // edge's ends changes shape: renumbered, with its cut values.
    int lca = s_[best];
    const int other = t_[best];
    while (!(low[lca] <= lim[other] && lim[other] <= lim[lca])) {
      const int pe = parentEdge[lca];
      lca = s_[pe] == lca ? t_[pe] : s_[pe];
    }
    const int renumbered = renumber(lca, low[lca]);
    budget_.Spend(renumbered);
    if (!own.Spend(renumbered)) break;
  }
}

// Room a route passing through a layer is counted for while the layers
// are bounded: routes may come closer than their spacing (see Layers).
double Component::RouteRoom() const { return sp_.edgeEdge * routeShare_; }

// Layers wider than `width` give nodes to the layers near them before any
// node is pushed down. First a plan: each layer's overflow goes to the
// nearest layers with room, which fixes how much crosses each boundary
// between layers. Then, across each boundary, the nodes free to go whose
// edges the move lengthens the least cross one layer at a time, in rounds
// that sweep both ways (a node held by a neighbour is free once the
// neighbour has gone on). The plan is made again while nodes move; what
// still overflows is left to BoundLayers.
void Component::Spread(double width) {
  if (n_ < 2 || s_.empty()) return;
  constexpr int kMarginLayers = 2;
  int top = 0;
  for (int r : rank_) top = std::max(top, r);
  const int count = top + 1 + 2 * kMarginLayers;
  for (int& r : rank_) r += kMarginLayers;
  const double route = RouteRoom();
  std::vector<double> real(count, 0.0);
  std::vector<int> through(count, 0);
  for (int v = 0; v < n_; ++v) real[rank_[v]] += alongReal_[v] + sp_.node;
  for (std::size_t e = 0; e < s_.size(); ++e)
    for (int l = rank_[s_[e]] + 1; l < rank_[t_[e]]; ++l) ++through[l];
  auto load = [&](int l) { return real[l] + route * through[l]; };
  std::vector<std::vector<int>> members(count);
  for (int v : seq_) members[rank_[v]].push_back(v);
  // Moves nodes of layer `from` to the next layer in direction `dir`,
  // the cheapest first, until `amount` of width has crossed.
  std::vector<std::pair<long long, int>> cand;
  // A boundary that moved nothing is not tried again until a node enters
  // or leaves one of its two layers.
  long long step = 0;
  std::vector<long long> changed(count, 0), stuckDown(count, -1), stuckUp(count, -1);
  auto cross = [&](int from, int dir, double amount) -> double {
    const int to = from + dir;
    long long& stuck = dir > 0 ? stuckDown[from] : stuckUp[to];
    if (stuck >= std::max(changed[from], changed[to])) return 0;
    cand.clear();
    for (int v : members[from]) {
      if (rank_[v] != from) continue;
      bool free = true;
      if (dir > 0)
        for (int w : out_[v]) free = free && rank_[w] > to;
      else
        for (int p : in_[v]) free = free && rank_[p] < to;
      if (!free) continue;
      const long long in = static_cast<long long>(in_[v].size()), out = static_cast<long long>(out_[v].size());
      cand.emplace_back(dir > 0 ? in - out : out - in, seqPos_[v]);
    }
    // The cheapest first, taken from a heap: few are usually needed.
    const auto later = [](const std::pair<long long, int>& a, const std::pair<long long, int>& b) { return a > b; };
    std::make_heap(cand.begin(), cand.end(), later);
    double moved = 0;
    while (!cand.empty() && moved < amount) {
      std::pop_heap(cand.begin(), cand.end(), later);
      const int v = seq_[cand.back().second];
      cand.pop_back();
      if (rank_[v] != from) continue;  // listed twice
      const double size = alongReal_[v] + sp_.node;
      const int gain = static_cast<int>(dir > 0 ? in_[v].size() : out_[v].size());
      const int lose = static_cast<int>(dir > 0 ? out_[v].size() : in_[v].size());
      if (route * gain >= size) continue;
      through[from] += gain;
      through[to] -= lose;
      real[from] -= size;
      real[to] += size;
      rank_[v] = to;
      members[to].push_back(v);
      moved += size;
    }
    ++step;
    if (moved > 0)
      changed[from] = changed[to] = step;
    else
      stuck = step;
    return moved;
  };
  // The plan: down[l] is the width to cross from layer l to l + 1
  // (negative: from l + 1 up to l). Planned again while it moves nodes.
  std::vector<double> spare(count), down(count);
  for (int pass = 0; pass < spreadPasses_; ++pass) {
    bool over = false;
    for (int l = 0; l < count; ++l) {
      spare[l] = width - load(l);
      over = over || spare[l] < 0;
    }
    if (!over) break;
    std::fill(down.begin(), down.end(), 0.0);
    for (int l = 0; l < count; ++l) {
      double excess = -spare[l];
      for (int d = 1; excess > 0 && d < count; ++d) {
        for (int to : {l - d, l + d}) {
          if (to < 0 || to >= count || spare[to] <= 0 || excess <= 0) continue;
          const double take = std::min(excess, spare[to]);
          spare[to] -= take;
          excess -= take;
          if (to > l)
            for (int b = l; b < to; ++b) down[b] += take;
          else
            for (int b = to; b < l; ++b) down[b] -= take;
        }
      }
      spare[l] = std::max(spare[l], 0.0);
    }
    // Rounds in both orders while nodes still cross.
    double movedAll = 0;
    for (int round = 0; round < spreadPasses_ * 4 / 3; ++round) {
      double moved = 0;
      const bool downFirst = round % 2 == 1;
      for (int i = 0; i + 1 < count; ++i) {
        const int l = downFirst ? i : count - 2 - i;
        if (down[l] > 0.5) {
          const double m = cross(l, 1, down[l]);
          down[l] -= m;
          moved += m;
        }
      }
      for (int i = 0; i + 1 < count; ++i) {
        const int l = downFirst ? count - 2 - i : i;
        if (down[l] < -0.5) {
          const double m = cross(l + 1, -1, -down[l]);
          down[l] += m;
          moved += m;
        }
      }
      movedAll += moved;
      if (moved == 0) break;
    }
    if (movedAll == 0) break;
    for (int l = 0; l < count; ++l) {
      auto& ms = members[l];
      ms.erase(std::remove_if(ms.begin(), ms.end(), [&](int v) { return rank_[v] != l; }), ms.end());
      std::sort(ms.begin(), ms.end(), [&](int a, int b) { return seqPos_[a] < seqPos_[b]; });
      ms.erase(std::unique(ms.begin(), ms.end()), ms.end());
    }
  }
  Normalise();
}

// Keep each layer narrower than `width`: a node that would overflow its
// layer goes to the next layer with room (its successors follow).
void Component::BoundLayers(double width) {
  layerOf_.assign(n_, 0);
  std::vector<double> used;
  for (int v : byRank_) {
    int r = rank_[v];
    for (int p : in_[v]) r = std::max(r, layerOf_[p] + 1);
    auto fill = [&](int l) -> double& {
      if (static_cast<int>(used.size()) <= l) used.resize(l + 1, 0.0);
      return used[l];
    };
    while (fill(r) > 0 && fill(r) + sp_.node + alongReal_[v] > width) ++r;
    fill(r) += (fill(r) > 0 ? sp_.node : 0.0) + alongReal_[v];
    layerOf_[v] = r;
    for (int p : in_[v])
      for (int l = layerOf_[p] + 1; l < r; ++l) fill(l) += RouteRoom();
  }
  // Nodes pushed down leave long edges behind: each node moves, where a
  // layer has room for it, towards the side with more of its edges, as
  // far as its edges keep pointing forward. A kept drawing keeps its
  // layers.
  if (kept_) return;
  std::vector<double> real(used.size(), 0.0);
  for (int v = 0; v < n_; ++v) real[layerOf_[v]] += alongReal_[v] + sp_.node;
  for (int pass = 0; pass < 8; ++pass) {
    bool moved = false;
    for (int v : byRank_) {
      const auto indeg = in_[v].size(), outdeg = out_[v].size();
      if (indeg == outdeg) continue;
      int lo = 0, hi = INT_MAX;
      for (int p : in_[v]) lo = std::max(lo, layerOf_[p] + 1);
      for (int w : out_[v]) hi = std::min(hi, layerOf_[w] - 1);
      const int at = layerOf_[v];
      const int dir = indeg > outdeg ? -1 : 1;
      const int end = dir < 0 ? lo : std::min(hi, static_cast<int>(real.size()) - 1);
      int to = at;
      for (int l = at + dir; dir < 0 ? l >= end : l <= end; l += dir)
        if (real[l] + alongReal_[v] + sp_.node <= width) to = l;
      if (to == at) continue;
      real[at] -= alongReal_[v] + sp_.node;
      real[to] += alongReal_[v] + sp_.node;
      layerOf_[v] = to;
      moved = true;
    }
    if (!moved) break;
  }
  // Layers left empty go.
  std::vector<int> renumbered(real.size(), 0);
  for (int v = 0; v < n_; ++v) renumbered[layerOf_[v]] = 1;
  int next = 0;
  for (int& r : renumbered) r = r ? next++ : next;
  for (int v = 0; v < n_; ++v) layerOf_[v] = renumbered[layerOf_[v]];
}

// Real nodes are vertices 0..n-1; long edges add chains of dummies.
void Component::BuildVertices() {
  const int layers = n_ ? 1 + *std::max_element(layerOf_.begin(), layerOf_.end()) : 0;
  layer_.assign(layerOf_.begin(), layerOf_.end());
  along_.assign(alongReal_.begin(), alongReal_.end());
  // The lists are emptied, not freed: the layerings tried one after another
  // need about as many.
  auto empty = [](std::vector<std::vector<int>>& lists, std::size_t atLeast) {
    for (std::vector<int>& l : lists) l.clear();
    if (lists.size() < atLeast) lists.resize(atLeast);
  };
  empty(up_, static_cast<std::size_t>(n_));
  empty(down_, static_cast<std::size_t>(n_));
  empty(chains_, edges_.size());
  chains_.resize(edges_.size());
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    std::vector<int>& chain = chains_[i];
    chain.push_back(s_[i]);
    for (int l = layerOf_[s_[i]] + 1; l < layerOf_[t_[i]]; ++l) {
      chain.push_back(static_cast<int>(layer_.size()));
      layer_.push_back(l);
      along_.push_back(0);
      if (up_.size() < layer_.size()) {
        up_.emplace_back();
        down_.emplace_back();
      }
    }
    chain.push_back(t_[i]);
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
      down_[chain[k]].push_back(chain[k + 1]);
      up_[chain[k + 1]].push_back(chain[k]);
    }
  }
  up_.resize(layer_.size());
  down_.resize(layer_.size());
  empty(layers_, static_cast<std::size_t>(layers));
  layers_.resize(static_cast<std::size_t>(layers));
  for (int x = 0; x < static_cast<int>(layer_.size()); ++x) layers_[layer_[x]].push_back(x);
  pos_.assign(layer_.size(), 0);
  Renumber();
}

// Depth of each layer band (its tallest node) and its centre.
bool Component::LayerDepths() {
  depth_.assign(layers_.size(), 0.0);
  for (int x = 0; x < n_; ++x) depth_[layer_[x]] = std::max(depth_[layer_[x]], acrossReal_[x]);
  centre_.assign(layers_.size(), 0.0);
  double v = 0;
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    if (l) v += sp_.layer;
    centre_[l] = v + depth_[l] / 2;
    v += depth_[l];
  }
  return v <= kRoom;
}

}  // namespace kvl::layered
