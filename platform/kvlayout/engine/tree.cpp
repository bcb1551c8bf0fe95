#include "kvlayout/engine/tree.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "kvlayout/engine/lframe.h"
#include "kvlayout/engine/organic.h"
#include "kvlayout/engine/pack.h"
#include "kvlayout/engine/route.h"

namespace kvl {

namespace {

bool Moves(const LGraph& graph, int i) { return !graph.nodes[std::size_t(i)].fixed; }

// An edge a tree may use: between two different nodes that both move.
bool TreeCandidate(const LGraph& graph, const LEdge& e) {
  return e.from != e.to && Moves(graph, e.from) && Moves(graph, e.to);
}

// A node's children in the forest: a run of `order`.
struct Children {
  std::vector<int> first, count, number;  // per node: where its run starts, its length, its place among siblings
  Children(const LForest& f, std::size_t n) : first(n, 0), count(n, 0), number(n, 0) {
    std::vector<int> pos(n, 0);
    for (std::size_t k = 0; k < f.order.size(); ++k) pos[std::size_t(f.order[k])] = int(k);
    for (const int v : f.order) {
      const int p = f.parent[std::size_t(v)];
      if (p < 0) continue;
      if (count[std::size_t(p)]++ == 0) first[std::size_t(p)] = pos[std::size_t(v)];
      number[std::size_t(v)] = count[std::size_t(p)] - 1;
    }
  }
};

// Tidy placement along the breadth of the levels, in linear time: subtrees
// are pushed apart only as far as their outlines (followed through threads)
// ask, shifts spread over the siblings between, parents centred over their
// outer children. Runs without recursion, so deep trees cannot exhaust the
// stack.
class Tidy {
 public:
  Tidy(const LForest& f, const Children& ch, std::vector<double> breadth, double gap)
      : m_f(f), m_ch(ch), m_breadth(std::move(breadth)), m_gap(gap) {
    const std::size_t n = m_breadth.size();
    m_prelim.assign(n, 0);
    m_mod.assign(n, 0);
    m_shift.assign(n, 0);
    m_change.assign(n, 0);
    m_mid.assign(n, 0);
    m_thread.assign(n, -1);
    m_ancestor.resize(n);
    for (std::size_t i = 0; i < n; ++i) m_ancestor[i] = int(i);
  }

  // The breadth of each node's centre, each tree's root at 0.
  std::vector<double> Run() {
    for (auto it = m_f.order.rbegin(); it != m_f.order.rend(); ++it) Process(*it);
    std::vector<double> x(m_breadth.size(), 0), acc(m_breadth.size(), 0);
    for (const int v : m_f.order) {
      const std::size_t i = std::size_t(v);
      if (m_f.parent[i] < 0) {
        m_prelim[i] = m_mid[i];
        acc[i] = -m_prelim[i];
      }
      x[i] = m_prelim[i] + acc[i];
      for (int k = 0; k < m_ch.count[i]; ++k) acc[std::size_t(Child(v, k))] = acc[i] + m_mod[i];
    }
    return x;
  }

 private:
  int Child(int v, int k) const { return m_f.order[std::size_t(m_ch.first[std::size_t(v)] + k)]; }
  int Count(int v) const { return m_ch.count[std::size_t(v)]; }
  int NextLeft(int v) const { return Count(v) ? Child(v, 0) : m_thread[std::size_t(v)]; }
  int NextRight(int v) const { return Count(v) ? Child(v, Count(v) - 1) : m_thread[std::size_t(v)]; }
  double Distance(int a, int b) const { return (m_breadth[std::size_t(a)] + m_breadth[std::size_t(b)]) / 2 + m_gap; }

  // Everything below v is placed: place v's children side by side.
  void Process(int v) {
    const int k = Count(v);
    if (k == 0) return;
    int defaultAncestor = Child(v, 0);
    for (int c = 0; c < k; ++c) {
      const int w = Child(v, c);
      const std::size_t i = std::size_t(w);
      if (c == 0) {
        m_prelim[i] = m_mid[i];
      } else {
        const int left = Child(v, c - 1);
        m_prelim[i] = m_prelim[std::size_t(left)] + Distance(left, w);
        if (Count(w)) m_mod[i] = m_prelim[i] - m_mid[i];
      }
      defaultAncestor = Apportion(w, Child(v, c - (c > 0)), Child(v, 0), defaultAncestor);
    }
    double shift = 0, change = 0;
    for (int c = k - 1; c >= 0; --c) {
      const std::size_t i = std::size_t(Child(v, c));
      m_prelim[i] += shift;
      m_mod[i] += shift;
      change += m_change[i];
      shift += m_shift[i] + change;
    }
    m_mid[std::size_t(v)] = (m_prelim[std::size_t(Child(v, 0))] + m_prelim[std::size_t(Child(v, k - 1))]) / 2;
  }

  // Pushes v's subtree clear of its left siblings' subtrees, level by level
  // down the outlines they face, and threads the shorter outline on.
  int Apportion(int v, int leftSibling, int leftmost, int defaultAncestor) {
    if (leftSibling == v) return defaultAncestor;
    int vip = v, vop = v, vim = leftSibling, vom = leftmost;
    double sip = m_mod[std::size_t(vip)], sop = m_mod[std::size_t(vop)];
    double sim = m_mod[std::size_t(vim)], som = m_mod[std::size_t(vom)];
    while (NextRight(vim) >= 0 && NextLeft(vip) >= 0) {
      vim = NextRight(vim);
      vip = NextLeft(vip);
      vom = NextLeft(vom);
      vop = NextRight(vop);
      m_ancestor[std::size_t(vop)] = v;
      const double shift = (m_prelim[std::size_t(vim)] + sim) - (m_prelim[std::size_t(vip)] + sip) + Distance(vim, vip);
      if (shift > 0) {
        MoveSubtree(AncestorOf(vim, v, defaultAncestor), v, shift);
        sip += shift;
        sop += shift;
      }
      sim += m_mod[std::size_t(vim)];
      sip += m_mod[std::size_t(vip)];
      som += m_mod[std::size_t(vom)];
      sop += m_mod[std::size_t(vop)];
    }
    if (NextRight(vim) >= 0 && NextRight(vop) < 0) {
      m_thread[std::size_t(vop)] = NextRight(vim);
      m_mod[std::size_t(vop)] += sim - sop;
    }
    if (NextLeft(vip) >= 0 && NextLeft(vom) < 0) {
      m_thread[std::size_t(vom)] = NextLeft(vip);
      m_mod[std::size_t(vom)] += sip - som;
      defaultAncestor = v;
    }
    return defaultAncestor;
  }

  int AncestorOf(int vim, int v, int defaultAncestor) const {
    const int a = m_ancestor[std::size_t(vim)];
    return m_f.parent[std::size_t(a)] == m_f.parent[std::size_t(v)] ? a : defaultAncestor;
  }

  void MoveSubtree(int wm, int wp, double shift) {
    const double per = shift / double(m_ch.number[std::size_t(wp)] - m_ch.number[std::size_t(wm)]);
    m_change[std::size_t(wp)] -= per;
    m_shift[std::size_t(wp)] += shift;
    m_change[std::size_t(wm)] += per;
    m_prelim[std::size_t(wp)] += shift;
    m_mod[std::size_t(wp)] += shift;
  }

  const LForest& m_f;
  const Children& m_ch;
  std::vector<double> m_breadth;
  double m_gap;
  std::vector<double> m_prelim, m_mod, m_shift, m_change, m_mid;
  std::vector<int> m_thread, m_ancestor;
};

// Sets the trees (each laid out around its own origin) side by side in rows
// so the router sees them apart; Pack later places the rows as a whole.
void PackTrees(const LGraph& graph, const LForest& f, const LSpacing& spacing, LResult& r) {
  std::vector<int> tree(graph.nodes.size(), -1);
  std::vector<LBox> boxes;
  for (const int v : f.order) {
    const std::size_t i = std::size_t(v);
    const LBox& b = graph.nodes[i].box;
    const LPoint c = r.centres[i];
    const LBox at{c.x - b.Width() / 2, c.y - b.Height() / 2, c.x + b.Width() / 2, c.y + b.Height() / 2};
    if (f.parent[i] < 0) {
      tree[i] = int(boxes.size());
      boxes.push_back(at);
    } else {
      tree[i] = tree[std::size_t(f.parent[i])];
      LBox& e = boxes[std::size_t(tree[i])];
      e = {std::min(e.x0, at.x0), std::min(e.y0, at.y0), std::max(e.x1, at.x1), std::max(e.y1, at.y1)};
    }
  }
  std::vector<LPoint> sizes;
  for (const LBox& b : boxes) sizes.push_back({b.Width(), b.Height()});
  const LRows rows = PackRows(sizes, spacing.node, 1.0, 2 * kLimit, true);
  std::vector<LPoint> shift;
  for (std::size_t t = 0; t < boxes.size(); ++t)
    shift.push_back({rows.corner[t].x - boxes[t].x0, rows.corner[t].y - boxes[t].y1});
  for (const int v : f.order) {
    const LPoint s = shift[std::size_t(tree[std::size_t(v)])];
    r.centres[std::size_t(v)].x += s.x;
    r.centres[std::size_t(v)].y += s.y;
    const int e = f.parentEdge[std::size_t(v)];
    if (e < 0) continue;
    for (LPoint& p : r.routes[std::size_t(e)]) {
      p.x += s.x;
      p.y += s.y;
    }
  }
}

// Beyond this many links outside the trees, routing them around the
// symbols would cost most of the run (seconds at ten thousand nodes): they
// go straight from border to border instead.
constexpr std::size_t kMostRoutedOthers = 2'000;

// The links no tree uses, routed around the placed symbols (straight when
// there are too many of them).
LStatus RouteOthers(const LGraph& graph, const LForest& f, const LSpacing& spacing, LResult& r) {
  std::vector<char> inTree(graph.edges.size(), 0);
  for (const int e : f.parentEdge)
    if (e >= 0) inTree[std::size_t(e)] = 1;
  std::vector<int> which;
  for (std::size_t k = 0; k < graph.edges.size(); ++k) {
    const LEdge& e = graph.edges[k];
    if (!inTree[k] && TreeCandidate(graph, e) && e.keep != LRouteKeep::Route) which.push_back(int(k));
  }
  if (which.size() <= kMostRoutedOthers) return RouteMoved(graph, r.centres, which, spacing, r.routes);
  for (const int k : which) {
    const LEdge& e = graph.edges[std::size_t(k)];
    const LPoint a = r.centres[std::size_t(e.from)], b = r.centres[std::size_t(e.to)];
    r.routes[std::size_t(k)] = {BorderPoint(a, b, graph.nodes[std::size_t(e.from)].box),
                                BorderPoint(b, a, graph.nodes[std::size_t(e.to)].box)};
  }
  return LStatus::Ok;
}

// The result every run starts from: nodes where they are, no routes.
LResult Start(const LGraph& graph) {
  LResult r;
  for (const LNode& n : graph.nodes) r.centres.push_back(n.box.Centre());
  r.routes.assign(graph.edges.size(), {});
  r.reversed.assign(graph.edges.size(), 0);
  return r;
}

// Packs the trees, routes the other links and hands the result over; a
// drawing that does not fit the area is refused before the routing, the
// costliest part.
LStatus Finish(const LGraph& graph, const LForest& f, const LSpacing& spacing, LResult& r, LResult& result) {
  PackTrees(graph, f, spacing, r);
  constexpr double kFar = std::numeric_limits<double>::infinity();
  LBox all{kFar, kFar, -kFar, -kFar};
  for (const int v : f.order) {
    const LBox& b = graph.nodes[std::size_t(v)].box;
    const LPoint c = r.centres[std::size_t(v)];
    all = {std::min(all.x0, c.x - b.Width() / 2), std::min(all.y0, c.y - b.Height() / 2),
           std::max(all.x1, c.x + b.Width() / 2), std::max(all.y1, c.y + b.Height() / 2)};
  }
  if (all.Width() > 2 * kLimit || all.Height() > 2 * kLimit) return LStatus::TooLarge;
  if (const LStatus s = RouteOthers(graph, f, spacing, r); s != LStatus::Ok) return s;
  result = std::move(r);
  return LStatus::Ok;
}

// The forest of the earliest links: the links taken in the graph's order,
// each kept unless it closes a cycle, every tree rooted where a fresh run
// roots it (its first node that no link enters, else its first node); per
// node the link to its parent (-1 for a root or a fixed node). A link added
// since a tree was drawn, numbered after the others, joins no tree then.
std::vector<int> EarliestLinks(const LGraph& graph) {
  const std::size_t n = graph.nodes.size();
  std::vector<int> up(n), link(n, -1);
  for (std::size_t i = 0; i < n; ++i) up[i] = int(i);
  auto top = [&](int v) {
    while (up[std::size_t(v)] != v) v = up[std::size_t(v)] = up[std::size_t(up[std::size_t(v)])];
    return v;
  };
  std::vector<std::vector<std::pair<int, int>>> kept(n);  // per node: (neighbour, link)
  std::vector<char> entered(n, 0);
  for (std::size_t k = 0; k < graph.edges.size(); ++k) {
    const LEdge& e = graph.edges[k];
    if (!TreeCandidate(graph, e)) continue;
    entered[std::size_t(e.to)] = 1;
    const int a = top(e.from), b = top(e.to);
    if (a == b) continue;
    up[std::size_t(a)] = b;
    kept[std::size_t(e.from)].push_back({e.to, int(k)});
    kept[std::size_t(e.to)].push_back({e.from, int(k)});
  }
  std::vector<char> seen(n, 0);
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t r = 0; r < n; ++r) {
      if (seen[r] || !Moves(graph, int(r)) || (pass == 0 && entered[r])) continue;
      std::vector<int> queue{int(r)};
      seen[r] = 1;
      for (std::size_t q = 0; q < queue.size(); ++q)
        for (const auto& [w, k] : kept[std::size_t(queue[q])])
          if (!seen[std::size_t(w)]) {
            seen[std::size_t(w)] = 1;
            link[std::size_t(w)] = k;
            queue.push_back(w);
          }
    }
  return link;
}

}  // namespace

LForest SpanningForest(const LGraph& graph, const std::vector<int>* treeLink) {
  const std::size_t n = graph.nodes.size();
  // Drawn tree links that split a tree in two (a folded tree, whose
  // columns turn half round, shows children before their parents) give way
  // to the earliest links.
  if (treeLink) {
    const std::vector<int> earliest = EarliestLinks(graph);
    auto roots = [&](const std::vector<int>& link) {
      std::size_t count = 0;
      for (std::size_t i = 0; i < n; ++i) count += Moves(graph, int(i)) && link[i] < 0;
      return count;
    };
    if (earliest != *treeLink && roots(*treeLink) > roots(earliest)) return SpanningForest(graph, &earliest);
  }
  LForest f;
  f.parent.assign(n, -1);
  f.parentEdge.assign(n, -1);
  f.depth.assign(n, 0);
  // Links out of and into each node, in the graph's order.
  std::vector<int> outStart(n + 1, 0), inStart(n + 1, 0), entered(n, 0);
  for (const LEdge& e : graph.edges) {
    if (!TreeCandidate(graph, e)) continue;
    ++outStart[std::size_t(e.from) + 1];
    ++inStart[std::size_t(e.to) + 1];
    entered[std::size_t(e.to)] = 1;
  }
  for (std::size_t i = 0; i < n; ++i) {
    outStart[i + 1] += outStart[i];
    inStart[i + 1] += inStart[i];
  }
  std::vector<int> outs(static_cast<std::size_t>(outStart[n])), ins(static_cast<std::size_t>(inStart[n]));
  {
    std::vector<int> o(outStart.begin(), outStart.end() - 1), in(inStart.begin(), inStart.end() - 1);
    for (std::size_t k = 0; k < graph.edges.size(); ++k) {
      const LEdge& e = graph.edges[k];
      if (!TreeCandidate(graph, e)) continue;
      outs[std::size_t(o[std::size_t(e.from)]++)] = int(k);
      ins[std::size_t(in[std::size_t(e.to)]++)] = int(k);
    }
  }
  std::vector<char> seen(n, 0);
  auto grow = [&](int root) {
    std::size_t head = f.order.size();
    seen[std::size_t(root)] = 1;
    f.order.push_back(root);
    auto reach = [&](int v, int k, int w) {
      if (seen[std::size_t(w)] || (treeLink && (*treeLink)[std::size_t(w)] != k)) return;
      seen[std::size_t(w)] = 1;
      f.parent[std::size_t(w)] = v;
      f.parentEdge[std::size_t(w)] = k;
      f.depth[std::size_t(w)] = f.depth[std::size_t(v)] + 1;
      f.order.push_back(w);
    };
    for (; head < f.order.size(); ++head) {
      const int v = f.order[head];
      for (int j = outStart[std::size_t(v)]; j < outStart[std::size_t(v) + 1]; ++j) {
        const int k = outs[std::size_t(j)];
        reach(v, k, graph.edges[std::size_t(k)].to);
      }
      for (int j = inStart[std::size_t(v)]; j < inStart[std::size_t(v) + 1]; ++j) {
        const int k = ins[std::size_t(j)];
        reach(v, k, graph.edges[std::size_t(k)].from);
      }
    }
  };
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < n; ++i)
      if (!seen[i] && Moves(graph, int(i)) && (pass == 1 || !entered[i]) && (!treeLink || (*treeLink)[i] < 0))
        grow(int(i));
  // Tree links that do not reach every node from the roots span nothing.
  if (treeLink)
    for (std::size_t i = 0; i < n; ++i)
      if (!seen[i] && Moves(graph, int(i))) return SpanningForest(graph);
  return f;
}

namespace {
// The tree links of a drawing this style made, as it stands: each node's
// lowest-numbered link to a node that stands before it along the
// placement (-1 for none), so that a link added since, numbered after the
// others, changes no node's parent.
std::vector<int> DrawnTreeLinks(const LGraph& graph, const std::vector<double>& along) {
  std::vector<int> link(graph.nodes.size(), -1);
  for (std::size_t k = 0; k < graph.edges.size(); ++k) {
    const LEdge& e = graph.edges[k];
    if (!TreeCandidate(graph, e)) continue;
    const std::size_t a = std::size_t(e.from), b = std::size_t(e.to);
    if (along[a] < along[b] - 0.5 && link[b] < 0) link[b] = int(k);
    if (along[b] < along[a] - 0.5 && link[a] < 0) link[a] = int(k);
  }
  return link;
}

// How far each node stands along a layered tree's placement.
std::vector<double> AlongPlacement(const LGraph& graph, const LFrame& frame) {
  std::vector<double> along(graph.nodes.size());
  for (std::size_t i = 0; i < graph.nodes.size(); ++i) along[i] = frame.Along(graph.nodes[i].box.Centre());
  return along;
}

// How far each node stands from its tree's root (the root the graph gives,
// as a fresh run roots it), as a snowflake stands in rings round it.
std::vector<double> FromTheRoot(const LGraph& graph) {
  const LForest f = SpanningForest(graph);
  std::vector<double> out(graph.nodes.size(), 0);
  std::vector<int> root(graph.nodes.size(), -1);
  for (const int v : f.order) {
    const int p = f.parent[std::size_t(v)];
    root[std::size_t(v)] = p < 0 ? v : root[std::size_t(p)];
    const LPoint c = graph.nodes[std::size_t(v)].box.Centre(), r = graph.nodes[std::size_t(root[std::size_t(v)])].box.Centre();
    out[std::size_t(v)] = std::hypot(c.x - r.x, c.y - r.y);
  }
  return out;
}
}  // namespace

namespace {
// A tidy placement in abstract terms: breadth along a level, depth from
// level to level, both from the tree's root.
struct Tidied {
  std::vector<double> x, centre;  // per node: breadth and depth of its centre
  std::vector<double> top, thick; // per node: its level's start and depth
  std::vector<int> head;          // per node: the first leaf of its stack (itself when not stacked)
  std::vector<char> listed;       // per node: its children hang in a list under it (Hang); may be empty
  std::vector<double> trunk;      // per child of a listed node: the breadth of the column it hangs from
  std::vector<double> bus;        // per listed node: the depth of the run across to its further columns
  double widest = 0;              // the broadest tree
  double deepest = 0;             // the deepest tree (set by Hang only)
};

// Leaves that are children of one node stand in stacks of up to `stack`
// along the depth (1: no stacks): a wide tree gets narrower at the cost of
// deeper levels.
Tidied Place(const LForest& forest, const std::vector<double>& breadth, const std::vector<double>& extent,
             const LSpacing& spacing, int stack) {
  const std::size_t n = breadth.size();
  const Children all(forest, n);
  Tidied t;
  t.head.resize(n);
  for (std::size_t i = 0; i < n; ++i) t.head[i] = int(i);
  // The heads' forest: each stack stands in it as its first leaf, as broad
  // as its broadest leaf and as deep as the stack.
  LForest heads;
  heads.parent = forest.parent;
  heads.depth = forest.depth;
  std::vector<double> b = breadth, ext = extent;
  std::vector<int> open(n, -1), held(n, 0);  // per parent: the stack its leaves go to, and how full it is
  std::vector<char> stacked(n, 0);           // per head: whether leaves stand under it
  for (const int v : forest.order) {
    const std::size_t i = std::size_t(v);
    const int p = forest.parent[i];
    if (p >= 0 && stack > 1 && all.count[i] == 0) {
      const std::size_t q = std::size_t(p);
      if (open[q] >= 0 && held[q] < stack) {
        const std::size_t h = std::size_t(open[q]);
        t.head[i] = int(h);
        b[h] = std::max(b[h], breadth[i]);
        ext[h] += spacing.node + extent[i];
        stacked[h] = 1;
        ++held[q];
        continue;
      }
      open[q] = v;
      held[q] = 1;
    }
    heads.order.push_back(v);
  }
  const Children ch(heads, n);
  t.x = Tidy(heads, ch, b, spacing.node).Run();
  t.top.assign(n, 0);
  t.thick.assign(n, 0);
  t.centre.assign(n, 0);
  for (std::size_t s = 0, e = 0; s < heads.order.size(); s = e) {
    for (e = s + 1; e < heads.order.size() && heads.parent[std::size_t(heads.order[e])] >= 0;) ++e;
    std::vector<double> level, start;
    double lo = 0, hi = 0;
    for (std::size_t k = s; k < e; ++k) {
      const std::size_t i = std::size_t(heads.order[k]), d = std::size_t(heads.depth[i]);
      if (level.size() <= d) level.push_back(0);
      level[d] = std::max(level[d], ext[i]);
      lo = std::min(lo, t.x[i] - b[i] / 2);
      hi = std::max(hi, t.x[i] + b[i] / 2);
    }
    t.widest = std::max(t.widest, hi - lo);
    start.assign(level.size(), 0);
    for (std::size_t d = 1; d < level.size(); ++d) start[d] = start[d - 1] + level[d - 1] + spacing.layer;
    for (std::size_t k = s; k < e; ++k) {
      const std::size_t i = std::size_t(heads.order[k]), d = std::size_t(heads.depth[i]);
      t.top[i] = start[d];
      t.thick[i] = level[d];
    }
  }
  // The stacks, from the level's start down; lone nodes centred in their level.
  std::vector<double> next(n, 0);
  for (const int v : forest.order) {
    const std::size_t i = std::size_t(v), h = std::size_t(t.head[i]);
    t.x[i] = t.x[h];
    t.top[i] = t.top[h];
    t.thick[i] = t.thick[h];
    if (!stacked[h]) {
      t.centre[i] = t.top[i] + t.thick[i] / 2;
    } else {
      t.centre[i] = t.top[h] + next[h] + extent[i] / 2;
      next[h] += extent[i] + spacing.node;
    }
  }
  return t;
}

// A tree still too broad with its leaves stacked hangs its broadest parts
// as lists: a subtree that fits a block `blockRoom` broad (and the depth
// left to it) is placed tidily as a block; one that does not puts its root
// at the top left of its block and its children's blocks one under another
// to the right of a column that runs down from the root, each child joined
// to the column at its own side. A list deeper than `room` wraps: its
// further children stand in columns of their own to the right, each hung
// from a column that leaves a run across just under the root. The drawing
// grows deep rather than broad, then broad again in columns, still without
// crossings.
class Hang {
 public:
  Hang(const LForest& f, const std::vector<double>& breadth, const std::vector<double>& extent, const LSpacing& spacing,
       int stack, double blockRoom, double room)
      : m_f(f), m_ch(f, breadth.size()), m_breadth(breadth), m_extent(extent), m_sp(spacing), m_stack(stack),
        m_blockRoom(blockRoom), m_room(room) {
    // Per node, bottom up: its subtree's symbols' area and its levels.
    const std::size_t n = breadth.size();
    m_area.assign(n, 0);
    m_levels.assign(n, 1);
    for (auto it = f.order.rbegin(); it != f.order.rend(); ++it) {
      const std::size_t v = std::size_t(*it);
      m_area[v] += breadth[v] * extent[v];
      m_thinnest = std::min(m_thinnest, extent[v]);
      if (const int p = f.parent[v]; p >= 0) {
        m_area[std::size_t(p)] += m_area[v];
        m_levels[std::size_t(p)] = std::max(m_levels[std::size_t(p)], m_levels[v] + 1);
      }
    }
  }

  Tidied Run() {
    const std::size_t n = m_breadth.size();
    m_t.x.assign(n, 0);
    m_t.centre.assign(n, 0);
    m_t.top.assign(n, 0);
    m_t.thick.assign(n, 0);
    m_t.head.resize(n);
    for (std::size_t i = 0; i < n; ++i) m_t.head[i] = int(i);
    m_t.listed.assign(n, 0);
    m_t.trunk.assign(n, 0);
    m_t.bus.assign(n, 0);
    for (const int v : m_f.order)
      if (m_f.parent[std::size_t(v)] < 0) {
        const Extent e = Block(v, 0, 0, m_room);
        m_t.widest = std::max(m_t.widest, e.x1 - e.x0);
        m_t.deepest = std::max(m_t.deepest, e.y1);
      }
    if (m_over) m_t.deepest = std::numeric_limits<double>::infinity();
    return std::move(m_t);
  }

 private:
  struct Extent {
    double x0, x1, y1;
  };

  // The nodes of v's subtree, breadth first.
  std::vector<int> Subtree(int root) const {
    std::vector<int> order{root};
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::size_t v = std::size_t(order[k]);
      for (int j = 0; j < m_ch.count[v]; ++j) order.push_back(m_f.order[std::size_t(m_ch.first[v] + j)]);
    }
    return order;
  }

  // Moves a placed subtree by (db, dd).
  void Shift(int root, double db, double dd) {
    for (const int v : Subtree(root)) {
      const std::size_t i = std::size_t(v);
      m_t.x[i] += db;
      m_t.centre[i] += dd;
      m_t.top[i] += dd;
      m_t.bus[i] += dd;
      if (v != root) m_t.trunk[i] += db;
    }
  }

  // Places v's subtree with its block's left side at `left` and its top at
  // `top`, as deep as `limit` where it can; answers the block's extent.
  Extent Block(int root, double left, double top, double limit) {
    const std::size_t r = std::size_t(root);
    // Not even the root fits the depth left: the tree does not fit, and its
    // placement is given up.
    if (m_extent[r] > limit) {
      m_over = true;
      return {left, left + m_breadth[r], top + m_extent[r]};
    }
    // A block too small for its symbols' area or its levels is not tried.
    const double levels = m_levels[r];
    if (m_ch.count[r] == 0 || (m_area[r] <= m_blockRoom * limit &&
                               levels * m_thinnest + (levels - 1) * m_sp.layer <= limit)) {
      // The subtree numbered afresh in its own order, so that placing it
      // costs its size, not the whole tree's.
      const std::vector<int> nodes = Subtree(root);
      const std::size_t m = nodes.size();
      LForest sub;
      sub.parent.assign(m, -1);
      sub.depth.assign(m, 0);
      std::vector<double> breadth(m), extent(m);
      for (std::size_t k = 0; k < m; ++k) {
        const std::size_t v = std::size_t(nodes[k]);
        sub.order.push_back(int(k));
        breadth[k] = m_breadth[v];
        extent[k] = m_extent[v];
      }
      // Children follow their parent in `nodes`, each parent's together.
      for (std::size_t k = 0, next = 1; k < m; ++k)
        for (int j = 0; j < m_ch.count[std::size_t(nodes[k])]; ++j, ++next) {
          sub.parent[next] = int(k);
          sub.depth[next] = sub.depth[k] + 1;
        }
      const Tidied t = Place(sub, breadth, extent, m_sp, m_stack);
      double lo = 0, hi = 0, deep = 0;
      for (std::size_t k = 0; k < m; ++k) {
        lo = k == 0 ? t.x[k] - breadth[k] / 2 : std::min(lo, t.x[k] - breadth[k] / 2);
        hi = k == 0 ? t.x[k] + breadth[k] / 2 : std::max(hi, t.x[k] + breadth[k] / 2);
        deep = std::max({deep, t.top[k] + t.thick[k], t.centre[k] + extent[k] / 2});
      }
      if ((t.widest <= m_blockRoom && deep <= limit) || m_ch.count[r] == 0) {
        for (std::size_t k = 0; k < m; ++k) {
          const std::size_t i = std::size_t(nodes[k]);
          m_t.x[i] = t.x[k] - lo + left;
          m_t.centre[i] = t.centre[k] + top;
          m_t.top[i] = t.top[k] + top;
          m_t.thick[i] = t.thick[k];
          m_t.head[i] = nodes[std::size_t(t.head[k])];
          m_t.listed[i] = 0;
        }
        return {left, left + hi - lo, top + deep};
      }
    }
    m_t.listed[r] = 1;
    m_t.x[r] = left + m_breadth[r] / 2;
    m_t.centre[r] = top + m_extent[r] / 2;
    m_t.top[r] = top;
    m_t.thick[r] = m_extent[r];
    m_t.bus[r] = top + m_extent[r] + m_sp.layer / 2;
    Extent e{left, left + m_breadth[r], top + m_extent[r]};
    const double start = e.y1 + m_sp.layer, end = top + limit;
    double trunk = m_t.x[r], y = start, right = e.x1;
    for (int j = 0; j < m_ch.count[r]; ++j) {
      const int c = m_f.order[std::size_t(m_ch.first[r] + j)];
      Extent b = Block(c, trunk + m_sp.node, y, end - start);
      // Too deep for what is left of this column: a column of its own.
      if (b.y1 > end && y > start) {
        const double to = right + m_sp.node;
        Shift(c, to + m_sp.node - b.x0, start - y);
        b = {to + m_sp.node, b.x1 - b.x0 + to + m_sp.node, b.y1 - y + start};
        trunk = to;
      }
      m_t.trunk[std::size_t(c)] = trunk;
      right = std::max(right, b.x1);
      e.x1 = std::max(e.x1, b.x1);
      e.y1 = std::max(e.y1, b.y1);
      y = b.y1 + m_sp.layer;
    }
    return e;
  }

  const LForest& m_f;
  const Children m_ch;
  const std::vector<double>& m_breadth;
  const std::vector<double>& m_extent;
  const LSpacing m_sp;
  const int m_stack;
  const double m_blockRoom, m_room;
  std::vector<double> m_area;
  std::vector<int> m_levels;
  double m_thinnest = std::numeric_limits<double>::infinity();
  bool m_over = false;
  Tidied m_t;
};
}  // namespace

namespace {
// Where a tidy placement's breadth and depth go in the drawing: turned half
// round first when `turned`, then moved by (b0, d0), then set along the
// placement by its frame (the map a fold is given is never turned itself). With a
// `polar` radius the breadth runs round a circle of that radius instead
// and the depth outwards from it (a folded snowflake).
struct TidyMap {
  static constexpr double kSide = 0.02;  // the turn each side of the polygon takes
  LOrientation orientation = LOrientation::TopToBottom;
  bool turned = false;
  double b0 = 0, d0 = 0;
  double polar = 0;
  LPoint operator()(double b, double d) const {
    if (turned) {
      b = -b;
      d = -d;
    }
    b += b0;
    d += d0;
    if (polar > 0) {
      // On the many-sided polygon of radius polar + d: its sides are the
      // straight runs along the breadth, so that routes that run on one
      // circle lie on one another and cross nothing that meets them there.
      const double a = b / polar, mid = (std::floor(a / kSide) + 0.5) * kSide;
      const double reach = (polar + d) * std::cos(kSide / 2) / std::cos(a - mid);
      return {reach * std::cos(a), reach * std::sin(a)};
    }
    return LFrame(orientation).ToDiagram(b, d);
  }
  // A route through the given (breadth, depth) points; round a circle, the
  // runs along the breadth become arcs in short steps.
  std::vector<LPoint> Path(const std::vector<std::pair<double, double>>& bd) const {
    std::vector<LPoint> out;
    for (std::size_t i = 0; i < bd.size(); ++i) {
      if (i > 0 && polar > 0 && bd[i].second == bd[i - 1].second) {
        // The polygon's corners in between.
        const double from = bd[i - 1].first, to = bd[i].first;
        const double a = (turned ? -from : from) + b0, z = (turned ? -to : to) + b0, step = kSide * polar;
        if (a < z)
          for (double k = std::floor(a / step) + 1; k * step < z; ++k) out.push_back((*this)((turned ? -1 : 1) * (k * step - b0), bd[i].second));
        else
          for (double k = std::ceil(a / step) - 1; k * step > z; --k) out.push_back((*this)((turned ? -1 : 1) * (k * step - b0), bd[i].second));
      }
      out.push_back((*this)(bd[i].first, bd[i].second));
    }
    return out;
  }
};

// A route's ends on its symbols' borders where it meets them along a ray
// of a folded snowflake (the depth there counts a symbol's diagonal).
void ClipEnds(const LGraph& graph, const LResult& r, int from, int to, std::vector<LPoint>& route) {
  if (route.size() < 2) return;
  const std::size_t a = std::size_t(from), b = std::size_t(to);
  route.front() = BorderPoint(r.centres[a], route[1], graph.nodes[a].box);
  route.back() = BorderPoint(r.centres[b], route[route.size() - 2], graph.nodes[b].box);
}

// The centres of the nodes of `f` placed in `t`, and the routes of their
// tree links: out of the parent's facing side, across in the middle of the
// gap below its level, into the child's facing side; a stacked leaf's link
// runs down beside its stack and into the leaf's side.
void DrawTidied(const LGraph& graph, const LForest& f, const Tidied& t, const std::vector<double>& breadth,
                const std::vector<double>& extent, const LSpacing& spacing, const TidyMap& map, LResult& r) {
  for (const int v : f.order) r.centres[std::size_t(v)] = map(t.x[std::size_t(v)], t.centre[std::size_t(v)]);
  auto columnOf = [&](std::size_t c) {
    return t.head[c] != int(c) ? t.x[c] - breadth[std::size_t(t.head[c])] / 2 - spacing.node / 2 : t.x[c];
  };
  // Round a circle, a route passes through every place where a sibling's
  // route leaves the arc they share, so that routes lying on one another
  // meet there exactly.
  std::vector<std::vector<double>> leave(map.polar > 0 ? graph.nodes.size() : 0);
  if (map.polar > 0)
    for (const int v : f.order)
      if (f.parent[std::size_t(v)] >= 0) leave[std::size_t(f.parent[std::size_t(v)])].push_back(columnOf(std::size_t(v)));
  for (const int v : f.order) {
    const std::size_t c = std::size_t(v);
    const int k = f.parentEdge[c];
    if (k < 0 || graph.edges[std::size_t(k)].keep == LRouteKeep::Route) continue;
    const std::size_t p = std::size_t(f.parent[c]);
    const double from = t.centre[p] + extent[p] / 2;
    std::vector<std::pair<double, double>> bd;
    if (!t.listed.empty() && t.listed[p]) {
      // Down the column under the parent (or across under it to the
      // column the child hangs from, and down that), into the child's side.
      bd = {{t.x[p], from}};
      if (t.trunk[c] != t.x[p]) bd.insert(bd.end(), {{t.x[p], t.bus[p]}, {t.trunk[c], t.bus[p]}});
      bd.insert(bd.end(), {{t.trunk[c], t.centre[c]}, {t.x[c] - breadth[c] / 2, t.centre[c]}});
    } else {
      const double mid = t.top[p] + t.thick[p] + spacing.layer / 2;
      const bool stacked = t.head[c] != v;
      const double column = columnOf(c);
      bd.push_back({t.x[p], from});
      if (t.x[p] != column || map.polar > 0) bd.push_back({t.x[p], mid});
      if (map.polar > 0) {
        std::vector<double> on;
        for (const double x : leave[p])
          if ((t.x[p] < x && x < column) || (column < x && x < t.x[p])) on.push_back(x);
        std::sort(on.begin(), on.end());
        if (column < t.x[p]) std::reverse(on.begin(), on.end());
        for (const double x : on) bd.push_back({x, mid});
      }
      if (t.x[p] != column) bd.push_back({column, mid});
      if (stacked) {
        bd.push_back({column, t.centre[c]});
        bd.push_back({t.x[c] - breadth[c] / 2, t.centre[c]});
      } else {
        bd.push_back({t.x[c], t.centre[c] - extent[c] / 2});
      }
    }
    std::vector<LPoint> route = map.Path(bd);
    if (map.polar > 0) ClipEnds(graph, r, int(p), v, route);
    if (graph.edges[std::size_t(k)].from != f.parent[c]) std::reverse(route.begin(), route.end());
    r.routes[std::size_t(k)] = std::move(route);
  }
}

// A tree too deep for the drawing area folds like a snake: its levels are
// cut into bands of equal count, each band set as a column beside the one
// before, every other column turned half round, so that a band's last
// level and the next band's first face the same edge of the drawing. The
// links between two bands run out past that edge, across in a channel
// beside it and back in, nested (a column turned half round lists its
// roots in the opposite order), so that none crosses another.
class Fold {
 public:
  Fold(const LGraph& graph, const LForest& f, const Children& ch, const std::vector<double>& breadth,
       const std::vector<double>& extent, const LSpacing& spacing, int stack)
      : m_graph(graph), m_f(f), m_ch(ch), m_breadth(breadth), m_extent(extent), m_sp(spacing), m_stack(stack),
        m_track(std::max(spacing.edgeEdge, 100.0)) {}

  // Folds the tree of `nodes` (breadth first from its root) into as many
  // columns as make it about as broad as deep; false when no fold fits the
  // area.
  bool Run(const std::vector<int>& nodes, TidyMap frame, LResult& r) {
    int levels = 0;
    double reach = 0;
    for (const int v : nodes) {
      levels = std::max(levels, m_f.depth[std::size_t(v)] + 1);
      reach = std::max(reach, m_extent[std::size_t(v)]);
    }
    if (levels < 2) return false;
    // Round a circle (a snowflake): the columns take at most this much of
    // the turn, and the innermost channel keeps clear of the middle.
    const bool round = frame.polar > 0;
    const double turn = 1.9 * std::numbers::pi;
    auto radius = [&](const Shape& s) { return std::max(s.width / turn, s.inner + reach); };
    // A fold in two tells how broad a column is and how long the tree: the
    // count that makes the drawing about square is tried first, then more.
    const Shape two = Lay(nodes, (levels + 1) / 2);
    const double square = std::sqrt(2 * two.depth / std::max(two.width / 2, 1.0));
    int best = 0;
    double bestSide = 0;
    for (int columns = std::max(2, int(std::min(square / 2, double(levels)))), tries = 0; columns <= levels && tries < 16;
         columns = std::max(columns + 1, columns * 5 / 4), ++tries) {
      const Shape s = Lay(nodes, (levels + columns - 1) / columns);
      const double side = round ? radius(s) + s.depth - s.inner + reach / 2 : std::max(s.width, s.depth);
      const bool fits = round ? side <= kLimit : s.width <= 2 * kLimit && s.depth <= 2 * kLimit;
      if (fits && (best == 0 || side < bestSide)) {
        best = columns;
        bestSide = side;
      }
      if ((round ? s.width / turn : s.width) > s.depth) break;
    }
    if (best == 0) return false;
    if (round) frame.polar = radius(Lay(nodes, (levels + best - 1) / best));
    Lay(nodes, (levels + best - 1) / best, &frame, &r);
    return true;
  }

 private:
  struct Shape {
    double width = 0, depth = 0;
    double inner = 0;  // of the depth, the channels before the first level
  };

  // Lays the tree out in bands of `band` levels: answers its size, and with
  // a frame writes the centres and routes.
  Shape Lay(const std::vector<int>& nodes, int band, const TidyMap* frame = nullptr, LResult* r = nullptr) {
    const std::size_t n = m_breadth.size();
    const int root = m_f.depth[std::size_t(nodes.front())];
    const int columns = (m_f.depth[std::size_t(nodes.back())] - root) / band + 1;
    // For drawing: the columns in the tree's own numbering, one forest and
    // one placement for all (each node stands in one column), and each
    // column's order.
    LForest g;
    Tidied gt;
    auto orders = std::vector<std::vector<int>>(frame ? std::size_t(columns) : 0);
    if (frame) {
      g.parent.assign(n, -1);
      g.parentEdge.assign(n, -1);
      g.depth.assign(n, 0);
      gt.x.assign(n, 0);
      gt.centre.assign(n, 0);
      gt.top.assign(n, 0);
      gt.thick.assign(n, 0);
      gt.head.resize(n);
      for (std::size_t i = 0; i < n; ++i) gt.head[i] = int(i);
    }
    std::vector<double> left(std::size_t(columns) + 1, 0);
    double deep = 0;
    // Each column is placed with its nodes numbered from 0 in their order,
    // so that a column costs what it holds, not what the tree holds.
    LForest s;
    std::vector<int> ids;
    std::vector<double> breadth, extent;
    // The roots of each band's trees, in the order of `nodes`.
    auto roots = std::vector<std::vector<int>>(std::size_t(columns));
    for (const int v : nodes) {
      const int d = m_f.depth[std::size_t(v)] - root;
      if (d % band == 0) roots[std::size_t(d / band)].push_back(v);
    }
    for (int c = 0; c < columns; ++c) {
      s.order.clear();
      s.parent.clear();
      s.parentEdge.clear();
      s.depth.clear();
      ids.clear();
      auto add = [&](int v, int parent, int depth) {
        s.order.push_back(int(ids.size()));
        s.parent.push_back(parent);
        s.parentEdge.push_back(parent < 0 ? -1 : m_f.parentEdge[std::size_t(v)]);
        s.depth.push_back(depth);
        ids.push_back(v);
      };
      // Each of the band's trees breadth first, one after another.
      for (const int v : roots[std::size_t(c)]) {
        const std::size_t head = ids.size();
        add(v, -1, 0);
        for (std::size_t k = head; k < ids.size(); ++k) {
          const std::size_t u = std::size_t(ids[k]);
          if (s.depth[k] + 1 >= band) continue;
          for (int j = 0; j < m_ch.count[u]; ++j) add(m_f.order[std::size_t(m_ch.first[u] + j)], int(k), s.depth[k] + 1);
        }
      }
      breadth.resize(ids.size());
      extent.resize(ids.size());
      for (std::size_t k = 0; k < ids.size(); ++k) {
        breadth[k] = m_breadth[std::size_t(ids[k])];
        extent[k] = m_extent[std::size_t(ids[k])];
      }
      Tidied t = Place(s, breadth, extent, m_sp, m_stack);
      // The band's trees side by side, in order.
      double x = 0, treeLo = 0, treeHi = 0;
      auto close = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) t.x[k] += x - treeLo;
        x += treeHi - treeLo + m_sp.node;
      };
      std::size_t from = 0;
      for (std::size_t k = 0; k < ids.size(); ++k) {
        if (s.parent[k] < 0 && k > 0) {
          close(from, k);
          from = k;
        }
        const double a = t.x[k] - breadth[k] / 2, b = t.x[k] + breadth[k] / 2;
        treeLo = s.parent[k] < 0 ? a : std::min(treeLo, a);
        treeHi = s.parent[k] < 0 ? b : std::max(treeHi, b);
        deep = std::max({deep, t.top[k] + t.thick[k], t.centre[k] + extent[k] / 2});
      }
      close(from, ids.size());
      left[std::size_t(c) + 1] = left[std::size_t(c)] + x;
      if (!frame) continue;
      gt.widest = std::max(gt.widest, t.widest);
      gt.deepest = std::max(gt.deepest, t.deepest);
      orders[std::size_t(c)] = ids;
      for (std::size_t k = 0; k < ids.size(); ++k) {
        const std::size_t v = std::size_t(ids[k]);
        g.parent[v] = s.parent[k] < 0 ? -1 : ids[std::size_t(s.parent[k])];
        g.parentEdge[v] = s.parentEdge[k];
        g.depth[v] = s.depth[k];
        gt.x[v] = t.x[k];
        gt.centre[v] = t.centre[k];
        gt.top[v] = t.top[k];
        gt.thick[v] = t.thick[k];
        gt.head[v] = ids[std::size_t(t.head[k])];
      }
    }
    // The channels between the bands, each as deep as the links through it
    // ask.
    std::vector<int> crossing(std::size_t(columns), 0);
    for (const int v : nodes) {
      const int d = m_f.depth[std::size_t(v)] - root;
      if (d > 0 && d % band == 0) ++crossing[std::size_t(d / band)];
    }
    double before = 0, after = 0;
    for (int c = 1; c < columns; ++c)
      (c % 2 ? after : before) = std::max(c % 2 ? after : before, double(crossing[std::size_t(c)] + 1) * m_track);
    const Shape shape{left.back() - m_sp.node, deep + before + after, before};
    if (!frame) return shape;
    // Column c turned half round when odd: its roots face the channel
    // below, as its predecessor's last level does.
    for (int c = 0; c < columns; ++c) {
      const bool odd = c % 2 == 1;
      const TidyMap at{frame->orientation, odd, frame->b0 + (odd ? left[std::size_t(c) + 1] - m_sp.node : left[std::size_t(c)]),
                     frame->d0 + (odd ? deep : 0), frame->polar};
      g.order = std::move(orders[std::size_t(c)]);
      DrawTidied(m_graph, g, gt, m_breadth, m_extent, m_sp, at, *r);
    }
    // The links between bands: in the frame of the tree, the child's breadth
    // and depth are those of the column it heads.
    auto breadthOf = [&](int c, std::size_t v) {
      const double x = gt.x[v];
      return c % 2 ? left[std::size_t(c) + 1] - m_sp.node - x : left[std::size_t(c)] + x;
    };
    auto depthOf = [&](int c, std::size_t v) {
      const double d = gt.centre[v];
      return c % 2 ? deep - d : d;
    };
    auto across = std::vector<std::vector<std::pair<double, int>>>(std::size_t(columns));
    for (const int v : nodes) {
      const int d = m_f.depth[std::size_t(v)] - root;
      if (d > 0 && d % band == 0) across[std::size_t(d / band)].push_back({breadthOf(d / band, std::size_t(v)), v});
    }
    const TidyMap& plain = *frame;
    for (int c = 1; c < columns; ++c) {
      std::vector<std::pair<double, int>>& links = across[std::size_t(c)];
      std::sort(links.begin(), links.end());
      const bool below = c % 2 == 1;
      for (std::size_t j = 0; j < links.size(); ++j) {
        const std::size_t w = std::size_t(links[j].second), p = std::size_t(m_f.parent[w]);
        const int k = m_f.parentEdge[w];
        if (k < 0 || m_graph.edges[std::size_t(k)].keep == LRouteKeep::Route) continue;
        const double channel = below ? deep + double(j + 1) * m_track : -double(j + 1) * m_track;
        const double side = below ? 1 : -1;
        const double bp = breadthOf(c - 1, p), bw = links[j].first;
        std::vector<std::pair<double, double>> bd{{bp, depthOf(c - 1, p) + side * m_extent[p] / 2}};
        // Through the nearer channels of the same parent's other links, where
        // those turn off the stem they share.
        for (std::size_t i = 0; i < j; ++i)
          if (m_f.parent[std::size_t(links[i].second)] == int(p))
            bd.push_back({bp, below ? deep + double(i + 1) * m_track : -double(i + 1) * m_track});
        bd.insert(bd.end(), {{bp, channel}, {bw, channel}, {bw, depthOf(c, w) + side * m_extent[w] / 2}});
        std::vector<LPoint> route = plain.Path(bd);
        if (plain.polar > 0) ClipEnds(m_graph, *r, int(p), int(w), route);
        if (m_graph.edges[std::size_t(k)].from != int(p)) std::reverse(route.begin(), route.end());
        r->routes[std::size_t(k)] = std::move(route);
      }
    }
    return shape;
  }

  const LGraph& m_graph;
  const LForest& m_f;
  const Children& m_ch;
  const std::vector<double>& m_breadth;
  const std::vector<double>& m_extent;
  const LSpacing m_sp;
  const int m_stack;
  const double m_track;
};
}  // namespace

namespace {
// Draws the forest `f` as the tidy tree (before the trees are packed and
// the other links routed) into `r`; TooLarge when it cannot fit.
LStatus DrawTree(const LGraph& graph, const LForest& f, const LTreeOptions& options, const std::vector<double>& breadth,
                 const std::vector<double>& extent, LResult& r) {
  const std::size_t n = graph.nodes.size();
  // Stacks only when the tree is too broad for the drawing area, the
  // fewest that make it fit.
  Tidied t = Place(f, breadth, extent, options.spacing, 1);
  int stack = 1;
  while (t.widest > 2 * kLimit && stack * 2 <= int(n)) t = Place(f, breadth, extent, options.spacing, stack *= 2);
  // Lists that wrap into columns: the narrower the blocks placed tidily,
  // the more of the tree hangs in lists, until the whole fits.
  if (t.widest > 2 * kLimit) {
    for (double blockRoom = 2 * kLimit; t.widest > 2 * kLimit || t.deepest > 2 * kLimit; blockRoom /= 2) {
      const double widest = t.widest, deepest = t.deepest;
      t = Hang(f, breadth, extent, options.spacing, stack, blockRoom, 2 * kLimit).Run();
      if (blockRoom < 2 * kLimit / 64 || (t.widest == widest && t.deepest == deepest)) break;
    }
    if (t.widest > 2 * kLimit || t.deepest > 2 * kLimit) return LStatus::TooLarge;
  }

  const TidyMap map{options.orientation};
  r = Start(graph);
  // Trees too deep for the area fold; the others stand as placed.
  LForest standing = f;
  standing.order.clear();
  const Children ch(f, n);
  for (std::size_t s = 0, e = 0; s < f.order.size(); s = e) {
    double deep = 0;
    for (e = s; e < f.order.size() && (e == s || f.parent[std::size_t(f.order[e])] >= 0); ++e) {
      const std::size_t v = std::size_t(f.order[e]);
      deep = std::max(deep, t.centre[v] + extent[v] / 2);
    }
    const std::vector<int> nodes(f.order.begin() + std::ptrdiff_t(s), f.order.begin() + std::ptrdiff_t(e));
    if (deep > 2 * kLimit && t.listed.empty() &&
        Fold(graph, f, ch, breadth, extent, options.spacing, stack).Run(nodes, map, r))
      continue;
    standing.order.insert(standing.order.end(), nodes.begin(), nodes.end());
  }
  DrawTidied(graph, standing, t, breadth, extent, options.spacing, map, r);
  return LStatus::Ok;
}

// How many nodes of the forest stand elsewhere in `r` than in the graph,
// each tree compared from its root.
std::size_t MovedNodes(const LGraph& graph, const LForest& f, const LResult& r) {
  std::vector<int> root(graph.nodes.size(), -1);
  std::size_t moved = 0;
  for (const int v : f.order) {
    const std::size_t i = std::size_t(v);
    const int p = f.parent[i];
    root[i] = p < 0 ? v : root[std::size_t(p)];
    const std::size_t o = std::size_t(root[i]);
    const LPoint was = graph.nodes[i].box.Centre(), wasRoot = graph.nodes[o].box.Centre();
    const double dx = (r.centres[i].x - r.centres[o].x) - (was.x - wasRoot.x);
    const double dy = (r.centres[i].y - r.centres[o].y) - (was.y - wasRoot.y);
    moved += std::abs(dx) > 1 || std::abs(dy) > 1;
  }
  return moved;
}

// The forests a run may draw: a fresh run's; for a follow-up, the one of
// the links `drawn` read back from the drawing and, since in a graph that
// is no tree that may not be the tree drawn, the ones a fresh run grows
// with the last one to three links left out (those added since, numbered
// after the others).
std::vector<LForest> Candidates(const LGraph& graph, const std::vector<int>* drawn) {
  std::vector<LForest> forests{SpanningForest(graph, drawn)};
  if (!drawn) return forests;
  for (std::size_t j = 0; j <= 3 && j <= graph.edges.size(); ++j) {
    LGraph fewer = graph;
    fewer.edges.resize(graph.edges.size() - j);
    LForest f = SpanningForest(fewer);
    const bool seen =
        std::any_of(forests.begin(), forests.end(), [&](const LForest& g) { return g.parentEdge == f.parentEdge; });
    if (!seen) forests.push_back(std::move(f));
  }
  return forests;
}

// Draws the forests in turn (`draw` answers Ok for a drawing it made) and
// keeps in `r` the drawing that moves the fewest nodes; answers its
// forest's place, forests.size() when none was drawn.
template <class Draw>
std::size_t DrawFewestMoved(const LGraph& graph, const std::vector<LForest>& forests, LResult& r, Draw draw) {
  std::size_t best = forests.size(), fewest = 0;
  for (std::size_t k = 0; k < forests.size() && (best == forests.size() || fewest > 0); ++k) {
    LResult drawn;
    if (draw(forests[k], drawn) != LStatus::Ok) continue;
    const std::size_t moved = forests.size() > 1 ? MovedNodes(graph, forests[k], drawn) : 0;
    if (best == forests.size() || moved < fewest) {
      best = k;
      fewest = moved;
      r = std::move(drawn);
    }
  }
  return best;
}
}  // namespace

LStatus LayoutTree(const LGraph& graph, const LTreeOptions& options, LResult& result) {
  if (Validate(graph) != LStatus::Ok || !options.spacing.Valid()) return LStatus::BadInput;
  const std::size_t n = graph.nodes.size();
  // The tree is laid out top to bottom in the frame, then turned.
  const LFrame frame(options.orientation);
  std::vector<double> breadth(n), extent(n);
  for (std::size_t i = 0; i < n; ++i) {
    breadth[i] = frame.Breadth(graph.nodes[i].box);
    extent[i] = frame.Depth(graph.nodes[i].box);
  }
  const std::vector<int> drawn =
      options.keepTree ? DrawnTreeLinks(graph, AlongPlacement(graph, frame)) : std::vector<int>();
  const std::vector<LForest> forests = Candidates(graph, options.keepTree ? &drawn : nullptr);
  LResult r;
  const std::size_t best = DrawFewestMoved(graph, forests, r, [&](const LForest& f, LResult& out) {
    return DrawTree(graph, f, options, breadth, extent, out);
  });
  if (best == forests.size()) return LStatus::TooLarge;
  return Finish(graph, forests[best], options.spacing, r, result);
}

namespace {
// Draws the forest `f` as the snowflake (before the trees are packed and
// the other links routed) into `r`.
LStatus DrawSnowflake(const LGraph& graph, const LForest& f, const LSpacing& spacing, LResult& r) {
  const std::size_t n = graph.nodes.size();
  const Children ch(f, n);
  const double pi = std::numbers::pi;
  auto child = [&](std::size_t v, int k) { return std::size_t(f.order[std::size_t(ch.first[v] + k)]); };

  // Bottom up: the room each subtree asks for along a ring, the larger of
  // its own node's and its children's together (nodes measured by their
  // diagonals, so they keep apart whichever way they turn).
  std::vector<double> span(n, 0), weight(n, 0);
  for (std::size_t i = 0; i < n; ++i) span[i] = std::hypot(graph.nodes[i].box.Width(), graph.nodes[i].box.Height());
  for (auto it = f.order.rbegin(); it != f.order.rend(); ++it) {
    const std::size_t v = std::size_t(*it);
    double sum = 0;
    for (int c = 0; c < ch.count[v]; ++c) sum += weight[child(v, c)];
    weight[v] = std::max({span[v] + spacing.node, sum, 1.0});
  }
  // Top down: each node's wedge shared among its children by their room,
  // each child in the middle of its share, the shares together centred on
  // the node.
  std::vector<double> wedge(n, 0), angle(n, 0), rho(n, 0), mid(n, 0);
  std::vector<char> bent(n, 0);
  {
    for (const int v0 : f.order) {
      const std::size_t v = std::size_t(v0);
      if (f.parent[v] < 0) {
        wedge[v] = 2 * pi;
        angle[v] = pi / 2;
      }
      double sum = 0;
      for (int c = 0; c < ch.count[v]; ++c) sum += weight[child(v, c)];
      double from = angle[v] - (f.parent[v] < 0 ? pi : wedge[v] * sum / weight[v] / 2);
      for (int c = 0; c < ch.count[v]; ++c) {
        const std::size_t w = child(v, c);
        wedge[w] = wedge[v] * weight[w] / weight[v];
        angle[w] = from + wedge[w] / 2;
        from += wedge[w];
      }
    }
  }
  // One ring per level: clear of the ring inside by `layer`, and so far out
  // that each node's wedge holds it with `node` to spare (two nodes of a
  // ring stand at least half their wedges apart, and the chord grows with
  // the angle).
  r = Start(graph);
  // Folded round a circle, nodes count their diagonals (and a little more,
  // for the chords between places round it) both ways.
  std::vector<double> roundSpan(n);
  for (std::size_t i = 0; i < n; ++i) roundSpan[i] = span[i] * 1.02 + 1;
  std::vector<char> folded(n, 0);
  for (std::size_t s = 0, e = 0; s < f.order.size(); s = e) {
    for (e = s + 1; e < f.order.size() && f.parent[std::size_t(f.order[e])] >= 0;) ++e;
    std::vector<double> widest, need;
    for (std::size_t k = s; k < e; ++k) {
      const std::size_t v = std::size_t(f.order[k]), d = std::size_t(f.depth[v]);
      if (widest.size() <= d) {
        widest.push_back(0);
        need.push_back(0);
      }
      widest[d] = std::max(widest[d], span[v]);
      const double half = std::sin(std::min(wedge[v], pi) / 2);
      need[d] = std::max(need[d], (span[v] + spacing.node) / (2 * std::max(half, 1e-9)));
    }
    // Levels too crowded for the area stand on several rings (two, three,
    // then more, the fewest that let the drawing fit), their nodes taking
    // the rings in turn (each ring a node's span further out than the one
    // inside), so that neighbours on one ring are that many places apart.
    std::vector<std::vector<std::size_t>> atLevel(widest.size());
    for (std::size_t k = s; k < e; ++k) atLevel[std::size_t(f.depth[std::size_t(f.order[k])])].push_back(std::size_t(f.order[k]));
    auto crowdedNeed = [&](std::size_t rings) {
      std::vector<double> needRings(widest.size(), 0);
      for (std::size_t d = 0; d < atLevel.size(); ++d) {
        const std::vector<std::size_t>& at = atLevel[d];
        auto keepApart = [&](std::size_t u, std::size_t v, double apart) {
          needRings[d] = std::max(needRings[d], (std::max(span[u], span[v]) + spacing.node) /
                                                    (2 * std::max(std::sin(std::min(apart, pi) / 2), 1e-9)));
        };
        for (std::size_t i = rings; i < at.size(); ++i) keepApart(at[i - rings], at[i], angle[at[i]] - angle[at[i - rings]]);
        // Round the circle: each ring's last node and its first.
        for (std::size_t i = 0; i < rings && i + rings < at.size(); ++i) {
          const std::size_t last = i + (at.size() - 1 - i) / rings * rings;
          keepApart(at[last], at[i], angle[at[i]] + 2 * pi - angle[at[last]]);
        }
      }
      return needRings;
    };
    static constexpr std::size_t kRings[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64};
    std::vector<std::vector<double>> needOf;
    for (const std::size_t k : kRings) needOf.push_back(k > 1 ? crowdedNeed(k) : need);
    std::vector<std::size_t> rings(widest.size(), 1);
    std::vector<double> ring(widest.size(), 0), outer(widest.size(), 0);
    // One ring a level; else two rings for the crowded levels; else as many
    // as each level needs.
    for (const std::size_t choices : {std::size_t(1), std::size_t(2), std::size(kRings)}) {
      for (std::size_t d = 1; d < ring.size(); ++d) {
        const double clear = outer[d - 1] + (widest[d - 1] + widest[d]) / 2 + spacing.layer;
        rings[d] = 1;
        ring[d] = outer[d] = std::max(need[d], clear);
        for (std::size_t ki = 1; ki < choices && need[d] > clear; ++ki) {
          const double at = std::max(needOf[ki][d], clear);
          const double out = at + double(kRings[ki] - 1) * (widest[d] + spacing.node);
          if (out < outer[d] || ki == 1) {
            rings[d] = kRings[ki];
            ring[d] = at;
            outer[d] = out;
          }
          // The fewest rings that stand where the level would start anyway.
          if (needOf[ki][d] <= clear) break;
        }
      }
      if (outer.back() + widest.back() / 2 <= kLimit) break;
    }
    // A tree too deep for rings inside the area folds like the tidy tree,
    // its columns round a circle.
    if (outer.back() + widest.back() / 2 > kLimit) {
      const std::vector<int> nodes(f.order.begin() + std::ptrdiff_t(s), f.order.begin() + std::ptrdiff_t(e));
      TidyMap round;
      round.polar = 1;
      if (Fold(graph, f, ch, roundSpan, roundSpan, spacing, 1).Run(nodes, round, r)) {
        for (const int v : nodes) folded[std::size_t(v)] = 1;
        continue;
      }
    }
    std::vector<std::size_t> place(widest.size(), 0);
    for (std::size_t k = s; k < e; ++k) {
      const std::size_t v = std::size_t(f.order[k]), d = std::size_t(f.depth[v]);
      rho[v] = ring[d] + double(place[d]++ % rings[d]) * (widest[d] + spacing.node);
      r.centres[v] = {rho[v] * std::cos(angle[v]), rho[v] * std::sin(angle[v])};
      if (d + 1 < ring.size()) {
        // Between this level's outer side and the next level's inner side.
        mid[v] = (outer[d] + widest[d] / 2 + ring[d + 1] - widest[d + 1] / 2) / 2;
        bent[v] = f.parent[v] >= 0 && (rings[d] > 1 || rings[d + 1] > 1);
      }
    }
  }
  // A link stays straight when it keeps outside its parent's ring, inside
  // the parent's wedge, where no other link goes; otherwise all the links
  // of that parent run out along its ray, round an arc between the rings
  // and in along the child's ray, never crossing another.
  for (std::size_t v = 0; v < n; ++v)
    for (int c = 0; c < ch.count[v] && f.parent[v] >= 0 && !bent[v] && !folded[v]; ++c) {
      const std::size_t w = child(v, c);
      bent[v] = std::cos(std::min(std::abs(angle[w] - angle[v]), pi)) * rho[w] < rho[v] * (1 + 1e-9);
    }
  auto polar = [&](double radius, double theta) { return LPoint{radius * std::cos(theta), radius * std::sin(theta)}; };
  for (const int v : f.order) {
    const int k = f.parentEdge[std::size_t(v)];
    if (k < 0 || folded[std::size_t(v)]) continue;
    const LEdge& e = graph.edges[std::size_t(k)];
    if (e.keep == LRouteKeep::Route) continue;
    const std::size_t p = std::size_t(f.parent[std::size_t(v)]), c = std::size_t(v);
    const LPoint a = r.centres[p], b = r.centres[c];
    std::vector<LPoint> route;
    if (!bent[p]) {
      route = {BorderPoint(a, b, graph.nodes[p].box), BorderPoint(b, a, graph.nodes[c].box)};
    } else {
      // The arc in steps whose chords dip at most a quarter of the layer
      // spacing inside it.
      const double m = mid[p];
      const double step = 2 * std::acos(std::clamp(1 - std::max(spacing.layer, 1.0) / 4 / std::max(m, 1.0), -1.0, 1.0));
      const LPoint out = polar(m, angle[p]), in = polar(m, angle[c]);
      route.push_back(BorderPoint(a, out, graph.nodes[p].box));
      route.push_back(out);
      // Every link of the parent bends at the same angles, so that their
      // arcs lie on one another.
      const double sweep = angle[c] - angle[p], each = std::max(step, 1e-3);
      for (int j = 1; j * each < std::abs(sweep); ++j) route.push_back(polar(m, angle[p] + std::copysign(j * each, sweep)));
      route.push_back(in);
      route.push_back(BorderPoint(b, in, graph.nodes[c].box));
    }
    if (e.from != int(p)) std::reverse(route.begin(), route.end());
    r.routes[std::size_t(k)] = std::move(route);
  }
  return LStatus::Ok;
}
}  // namespace

LStatus LayoutSnowflake(const LGraph& graph, const LSpacing& spacing, LResult& result, bool keepTree) {
  if (Validate(graph) != LStatus::Ok || !spacing.Valid()) return LStatus::BadInput;
  const std::vector<int> drawn = keepTree ? DrawnTreeLinks(graph, FromTheRoot(graph)) : std::vector<int>();
  const std::vector<LForest> forests = Candidates(graph, keepTree ? &drawn : nullptr);
  LResult r;
  const std::size_t best = DrawFewestMoved(
      graph, forests, r, [&](const LForest& f, LResult& out) { return DrawSnowflake(graph, f, spacing, out); });
  return Finish(graph, forests[best], spacing, r, result);
}

}  // namespace kvl
