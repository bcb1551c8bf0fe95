// The layered style's cycle removal: the edges turned round so that they all
// point forward in a greedy sequence of the nodes.

#include "kvlayout/engine/layeredphases_p.h"

#include <set>
#include <tuple>
#include <vector>

namespace kvl::layered {

// Cycle breaking: Eades, Lin and Smyth's greedy sequence. Sinks go to the
// back, sources to the front, otherwise the node with the most outgoing
// minus incoming edges goes to the front; edges pointing backwards in the
// sequence are the ones to reverse. Ties go to the lower node number.
std::vector<int> GreedySequence(int n, const std::vector<CEdge>& edges) {
  std::vector<std::vector<int>> out(n), in(n);
  for (const CEdge& e : edges) {
    out[e.a].push_back(e.b);
    in[e.b].push_back(e.a);
  }
  std::vector<int> indeg(n), outdeg(n);
  for (int v = 0; v < n; ++v) {
    indeg[v] = static_cast<int>(in[v].size());
    outdeg[v] = static_cast<int>(out[v].size());
  }
  auto key = [&](int v) {
    if (outdeg[v] == 0) return std::make_tuple(0, 0, v);
    if (indeg[v] == 0) return std::make_tuple(1, 0, v);
    return std::make_tuple(2, indeg[v] - outdeg[v], v);
  };
  std::set<std::tuple<int, int, int>> ready;
  for (int v = 0; v < n; ++v) ready.insert(key(v));
  std::vector<char> gone(n, 0);
  std::vector<int> front, back;
  while (!ready.empty()) {
    const auto [kind, delta, v] = *ready.begin();
    ready.erase(ready.begin());
    gone[v] = 1;
    (kind == 0 ? back : front).push_back(v);
    for (int w : out[v])
      if (!gone[w]) {
        ready.erase(key(w));
        --indeg[w];
        ready.insert(key(w));
      }
    for (int w : in[v])
      if (!gone[w]) {
        ready.erase(key(w));
        --outdeg[w];
        ready.insert(key(w));
      }
  }
  front.insert(front.end(), back.rbegin(), back.rend());
  return front;
}

// Turn edges round so that they all point forward in the greedy sequence.
void Component::Orient() {
  seq_ = GreedySequence(n_, edges_);
  seqPos_.assign(n_, 0);
  for (int i = 0; i < n_; ++i) seqPos_[seq_[i]] = i;
  in_.assign(n_, {});
  out_.assign(n_, {});
  s_.resize(edges_.size());
  t_.resize(edges_.size());
  rev_.assign(edges_.size(), 0);
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    const CEdge& e = edges_[i];
    rev_[i] = seqPos_[e.a] > seqPos_[e.b];
    s_[i] = rev_[i] ? e.b : e.a;
    t_[i] = rev_[i] ? e.a : e.b;
    out_[s_[i]].push_back(t_[i]);
    in_[t_[i]].push_back(s_[i]);
  }
}

}  // namespace kvl::layered
