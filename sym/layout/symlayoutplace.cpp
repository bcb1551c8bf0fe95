// Placement of one structure: free rows, levels hanging on a node, the
// radial star, the oriented hierarchy and layered graph, and the grid of
// graph nodes. Every step only adds to the nodes' offsets; a structure is
// laid out in its own coordinates from the origin, rows and levels going
// down (y decreasing) and x growing to the right.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "kvcore/scomwrap.h"
#include "sym/layout/symlayoutgraph.h"

namespace {
using Levels = std::map<int, std::vector<SSymAutoLayoutNode*>>;

// The sum is taken in 64 bits so that two large coordinates cannot overflow. The half is cut
// towards zero: -3 and 0 give -1, 0 and 3 give 1.
LONG Centre(LONG a, LONG b) { return static_cast<LONG>((static_cast<long long>(a) + b) / 2); }

// An oriented tree deeper than this is laid out freely instead: its levels
// would be built by a walk as deep as the tree.
constexpr int kMaxOrientedDepth = 2000;

// The ordering key of start nodes, computed once per structure: the styles do
// not change while a structure is placed.
struct StartKey {
  // The defaulted comparison goes through the members in this order, so a higher style wins
  // whatever the other counts say, and the degree only breaks ties between the first three.
  int style, neighbours, entries, degree;
  auto operator<=>(const StartKey&) const = default;
};
}  // namespace

// Starts a placement from each pending node that no earlier start has reached, then clears
// overlaps, and only then takes the structure's rectangle, since clearing can widen it. Answers 0
// when nothing was pending.
int SSymAutoLayoutStruct::PerformAutoLayout() {
  if (m_pending.IsEmpty()) return 0;
  // The walk runs over this copy because FixNode removes nodes from m_pending as it places them.
  std::vector<std::pair<StartKey, SSymAutoLayoutNode*>> order;
  order.reserve(static_cast<std::size_t>(m_pending.GetCount()));
  for (SSymAutoLayoutNode* n : m_pending)
    order.push_back({{n->m_nGraphStyle, n->CountGraphNeighbours(), static_cast<int>(n->m_graphNeighbours.size()),
                      n->GetDegree()},
                     n});
  // Highest key first; nodes with equal keys keep their order in m_pending, which keeps the result
  // repeatable for the same input order.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [key, n] : order) {
    // Cleared before each start and once after the last, so a value set during one start does not
    // carry over to the next.
    m_pForcedNext = nullptr;
    // An earlier start may already have placed this node as a leaf, a level member or part of a
    // chain.
    if (n->m_bPlaced || n->m_pStruct != this) continue;
    PerformAutoLayoutOnNode(n);
  }
  m_pForcedNext = nullptr;
  SeparateOverlaps();
  ComputeClipRect();
  return 1;
}

// Nodes are taken in the order they were placed. The cells and the large list hold only nodes
// already dealt with, so a node gives way to earlier ones and those stay put.
void SSymAutoLayoutStruct::SeparateOverlaps() {
  // The placements of chains, levels and grid places are each sound on their
  // own but may meet; a node that comes to lie on one placed before it moves
  // right, past it, until it is clear. A grid of cells finds the neighbours.
  constexpr long long kCell = 8192;
  constexpr long long kMaxCells = 256;
  // The hash only spreads the cells over buckets; the map still compares the pairs, so two cells
  // with one hash value stay apart.
  struct CellHash {
    std::size_t operator()(const std::pair<long long, long long>& k) const {
      return std::hash<long long>()(k.first * 1000003LL ^ k.second);
    }
  };
  std::unordered_map<std::pair<long long, long long>, std::vector<SSymAutoLayoutNode*>, CellHash> cells;
  std::vector<SSymAutoLayoutNode*> large;
  // Visits the cells a rectangle touches and one more on each side; the margin also covers the
  // division, which rounds towards zero for negative coordinates. A range of x from 0 to 10000
  // gives columns -1 to 2. Above kMaxCells it answers false before visiting anything, and the
  // caller must handle the node another way.
  auto span = [&](const SSymRect& r, auto&& visit) {
    const long long cx1 = r.GetMinX() / kCell - 1, cx2 = r.GetMaxX() / kCell + 1;
    const long long cy1 = r.GetMinY() / kCell - 1, cy2 = r.GetMaxY() / kCell + 1;
    if ((cx2 - cx1 + 1) * (cy2 - cy1 + 1) > kMaxCells) return false;
    for (long long x = cx1; x <= cx2; ++x)
      for (long long y = cy1; y <= cy2; ++y) visit(std::make_pair(x, y));
    return true;
  };
  // The bounds are inclusive: x ranges 0 to 100 and 100 to 200 overlap when their y ranges meet
  // too.
  auto overlaps = [](const SSymRect& a, const SSymRect& b) {
    return a.GetMinX() <= b.GetMaxX() && b.GetMinX() <= a.GetMaxX() && a.GetMinY() <= b.GetMaxY() &&
           b.GetMinY() <= a.GetMaxY();
  };
  for (SSymAutoLayoutNode* n : m_placed) {
    // A move can bring the node onto another one, so the test is repeated from the new place; the
    // count bounds the loop.
    for (int tries = 0; tries < 1000; ++tries) {
      const SSymRect r = n->GetClipRect();
      SSymAutoLayoutNode* blocker = nullptr;
      auto check = [&](SSymAutoLayoutNode* other) {
        if (!blocker && other != n && overlaps(r, other->GetClipRect())) blocker = other;
      };
      // A node that covers too many cells is compared with the contents of every cell instead.
      if (!span(r, [&](const auto& key) {
            if (auto it = cells.find(key); it != cells.end())
              for (SSymAutoLayoutNode* o : it->second) check(o);
          }))
        for (auto& [key, list] : cells)
          for (SSymAutoLayoutNode* o : list) check(o);
      // Large nodes stand in no cell, so they are tested separately for each node.
      for (SSymAutoLayoutNode* o : large) check(o);
      if (!blocker) break;
      // The left edge lands H() + 1 past the blocker's right edge. With a blocker ending at 4000
      // and H() at 500, it becomes 4501. Only x changes, so the node keeps its row or level.
      n->Shift(static_cast<long long>(blocker->GetClipRect().GetMaxX()) + 1 + H() - r.GetMinX(), 0);
    }
    const SSymRect r = n->GetClipRect();
    // The node is entered only after its last shift: the cells do not follow a node that moves
    // later.
    if (!span(r, [&](const auto& key) { cells[key].push_back(n); })) large.push_back(n);
  }
}

// Tries the arrangement that suits the node's graph style and falls back to the free rows when it
// answers 0. A node that is not null thus has a place afterwards if it belongs to this structure.
int SSymAutoLayoutStruct::PerformAutoLayoutOnNode(SSymAutoLayoutNode* node) {
  if (!node) return 0;
  int done = 0;
  switch (node->m_nGraphStyle) {
    case GraphStyleHierarchy:
      done = PerformRadialLayout(node);
      // The radial layout answers 0 before it has placed anything, so the hierarchy can still
      // start from untouched nodes.
      if (!done) done = PerformOrientedHierarchyLayout(node);
      break;
    case GraphStyleLoop:
    case GraphStyleHierGraph: done = PerformOrientedGraphLayout(node); break;
    case GraphStyleEnd: done = PerformOrientedHierarchyLayout(node); break;
    default: break;
  }
  if (!done) FixNode(node);
  return 1;
}

// Places a node with its left edge at x and its top edge at y, and moves it from the pending to
// the placed set. The row cursor is left alone. Nodes already placed or owned by another structure
// are skipped, so callers may offer the same node twice.
void SSymAutoLayoutStruct::FixNode(SSymAutoLayoutNode* node, LONG x, LONG y) {
  if (!node || node->m_bPlaced || node->m_pStruct != this) return;
  m_pending.Remove(node);
  m_placed.Add(node);
  node->m_bPlaced = 1;
  const SSymRect r = node->GetClipRect();
  node->Shift(static_cast<long long>(x) - r.GetMinX(), static_cast<long long>(y) - r.GetMaxY());
}

// Places a node at the row cursor, then everything that hangs on it. The cursor is m_x and m_y,
// the left and top edge for the next free node.
void SSymAutoLayoutStruct::FixNode(SSymAutoLayoutNode* node) {
  if (!node || node->m_bPlaced || node->m_pStruct != this) return;
  const SSymRect r = node->GetClipRect();
  m_nRowHeight = std::max(m_nRowHeight, SymLayoutHeight(r));
  FixNode(node, m_x, m_y);
  // The cursor advances before the dependants are placed, because FixHierarchyLevel can only push
  // m_x further right from here.
  m_x = SymLayoutFit(static_cast<long long>(m_x) + SymLayoutWidth(r) + H());
  // A node with a vertical direction belongs to the grid, whatever its style says.
  if (node->m_nVertDir != 0) {
    FixGraph(node);
  } else {
    switch (node->m_nGraphStyle) {
      case GraphStyleUnset: node->m_nGraphStyle = GraphStyleHierarchy; break;
      case GraphStyleEnd:
      case GraphStyleHierarchy:
      case GraphStyleLoop:
      case GraphStyleHierGraph: FixHierarchy(node); break;
      case GraphStyleLink:
      case GraphStyleLinkedGraph: FixGraph(node); break;
      default: break;
    }
  }
  // Rows break only after isolated nodes; any other node leaves the row running.
  if (node->m_nGraphStyle != GraphStyleIsolated) return;
  // The limit is computed once, from the nodes still pending at the first isolated node. A hundred
  // nodes of 10000 by 5000 give the root of 1.5 * 100 * 125000000, about 136931; with none pending
  // the lower bound of 50000 applies.
  if (m_nRowLimit == 0) {
    double sum = 0;
    for (SSymAutoLayoutNode* n : m_pending) {
      const SSymRect p = n->GetClipRect();
      const double w = SymLayoutWidth(p), h = SymLayoutHeight(p);
      sum += w * w + h * h;
    }
    m_nRowLimit = static_cast<LONG>(std::clamp(std::sqrt(1.5 * sum), 50000.0, 1790000.0));
  }
  // The node that passes the limit still stays in its row; the next one starts at x 0, below the
  // tallest free node of this row.
  if (m_x > m_nRowLimit) {
    m_y = SymLayoutFit(static_cast<long long>(m_y) - m_nRowHeight - V());
    m_x = 0;
    m_nRowHeight = 0;
  }
}

// ---- levels hanging on a node ------------------------------------------------------------------------

LONG SSymAutoLayoutStruct::FixHierarchy(SSymAutoLayoutNode* node) {
  if (!node) return 0;
  // Levels are hung on a node once. The flag is set before the walk, and later calls answer the
  // stored width.
  if (node->m_bHierDone) return node->m_nHierWidth;
  node->m_bHierDone = 1;
  // Levels grow downwards except on a node whose m_nVertDir is 1, where they grow upwards.
  const int down = node->m_nVertDir != 1;
  const SSymRect r = node->GetClipRect();
  LONG y = down ? r.GetMinY() - V() : r.GetMaxY() + V();
  const LONG centre = Centre(r.GetMinX(), r.GetMaxX());
  LONG widest = SymLayoutWidth(r);
  for (int level = 1;; ++level) {
    std::vector<SSymAutoLayoutNode*> table;
    // A level can be gathered only after the one above it is placed, since GetHierLevelNodes
    // reaches deeper levels through placed nodes. The levels are therefore fetched one at a time.
    if (!node->GetHierLevelNodes(level, table, nullptr)) break;
    const int before = m_placed.GetCount();
    widest = std::max(widest, FixHierarchyLevel(table, down, centre, y));
    if (m_placed.GetCount() == before) break;  // nothing new on this level: nothing deeper either
  }
  node->m_nHierWidth = std::max(node->m_nHierWidth, widest);
  return node->m_nHierWidth;
}

// Appends the nodes of one level to `table`: level 1 takes the unplaced dependants of this node,
// deeper levels descend through those already placed. `exclude` is the node the walk came from and
// keeps it from turning straight back. The answer tells whether the table holds anything,
// including entries it had before the call.
int SSymAutoLayoutNode::GetHierLevelNodes(int level, std::vector<SSymAutoLayoutNode*>& table,
                                          SSymAutoLayoutNode* exclude) {
  auto dependant = [&](SSymAutoLayoutNode* a) {
    return a != exclude && a != this && a->m_pStruct == m_pStruct && a->IsDependantStyle();
  };
  auto has = [&](SSymAutoLayoutNode* a) { return std::find(table.begin(), table.end(), a) != table.end(); };
  if (level <= 0) return !table.empty();
  if (level == 1) {
    const std::size_t startCount = table.size();
    std::size_t insertAt = startCount > 0 ? startCount - 1 : 0;
    bool loopMet = false;
    for (SSymAutoLayoutNode* d : m_adjacent) {
      if (!dependant(d) || d->m_bPlaced) continue;
      if (d->m_nGraphStyle == GraphStyleEnd || d->m_nGraphStyle == GraphStyleHierarchy) {
        // After a loop member has been met, plain hierarchy nodes go to the front instead of
        // behind it. Starting from an empty table, the order H1, loop member L, H2, H3 gives H2,
        // H3, H1, L.
        if (loopMet)
          table.insert(table.begin() + static_cast<std::ptrdiff_t>(insertAt++), d);
        else
          table.push_back(d);
        continue;
      }
      if (has(d)) continue;
      loopMet = true;
      // A loop that closes through this node: its degree-2 members that touch
      // this node stand in for it.
      std::vector<SSymAutoLayoutNode*> twos;
      if (d->GetDegree() > 2)
        for (SSymAutoLayoutNode* t : d->m_adjacent)
          if (t != exclude && t->GetDegree() == 2 && m_adjacent.Contains(t)) twos.push_back(t);
      if (twos.size() >= 2) {
        for (std::size_t i = 1; i < twos.size(); ++i)
          if (!has(twos[i])) table.push_back(twos[i]);
        if (!has(twos[0])) table.push_back(twos[0]);
        continue;
      }
      table.push_back(d);
      // The farthest member of the chain that continues from it.
      SSymAutoLayoutNodeSet met;
      // Remembers the chain's members so that a chain running in a circle ends the walk.
      met.Add(d);
      SSymAutoLayoutNode *prev = this, *cur = d;
      for (;;) {
        SSymAutoLayoutNode* next = prev->GetNextLinkNode(cur);
        if (!next || next->m_bPlaced || next->m_pStruct != m_pStruct || !met.Add(next)) break;
        const int s = next->m_nGraphStyle;
        if (s != GraphStyleLoop && s != GraphStyleHierGraph && s != GraphStyleLink && s != GraphStyleLinkedGraph) break;
        prev = cur;
        cur = next;
      }
      // Both ends of the chain join this level; the members between them are not added here.
      if (cur != d && !cur->m_bPlaced && !has(cur)) table.push_back(cur);
    }
    return !table.empty();
  }
  for (SSymAutoLayoutNode* d : m_adjacent) {
    if (!dependant(d)) continue;
    // A direct dependant that is still unplaced is taken at whatever level is being asked for.
    if (!d->m_bPlaced)
      table.push_back(d);
    else
      d->GetHierLevelNodes(level - 1, table, this);
  }
  return !table.empty();
}

// Places one level around centreX and moves y on to where the next level starts. The table may
// hold nulls, duplicates and placed nodes; they are dropped, and the caller's table is replaced by
// what remains. Answers the level's width, 0 when nothing remains.
LONG SSymAutoLayoutStruct::FixHierarchyLevel(std::vector<SSymAutoLayoutNode*>& table, int down, LONG centreX,
                                             LONG& y) {
  std::vector<SSymAutoLayoutNode*> nodes;
  SSymAutoLayoutNodeSet seen;
  for (SSymAutoLayoutNode* n : table)
    if (n && !n->m_bPlaced && n->m_pStruct == this && seen.Add(n)) nodes.push_back(n);
  table = nodes;
  const std::size_t n = nodes.size();
  if (n == 0) return 0;
  // Up to 20 nodes stand in one row; more are folded into several rows, filled column by column.
  // 45 nodes give 3 rows and 15 columns, and node 7 goes to row 1, column 2, both counted from 0.
  const std::size_t rows = n <= 20 ? 1 : (n + 19) / 20;
  const std::size_t columns = (n + rows - 1) / rows;
  std::vector<LONG> rowH(rows, 0), colW(columns, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const SSymRect r = nodes[i]->GetClipRect();
    rowH[i % rows] = std::max(rowH[i % rows], SymLayoutHeight(r));
    colW[i / rows] = std::max(colW[i / rows], SymLayoutWidth(r));
  }
  long long width = 0;
  for (LONG w : colW) width += w;
  width += 2LL * H() * static_cast<long long>(columns - 1);
  // Capped while still in 64 bits, before it is narrowed to LONG.
  const LONG levelW = static_cast<LONG>(std::min<long long>(width, kSymLayoutEdge * 4LL));
  long long x = static_cast<long long>(centreX) - levelW / 2;
  long long firstOffset = 0, right = x;
  for (std::size_t c = 0; c < columns; ++c) {
    long long offset = rows > 1 ? V() : 0;
    for (std::size_t j = 0; j < rows && c * rows + j < n; ++j) {
      SSymAutoLayoutNode* node = nodes[c * rows + j];
      const LONG h = SymLayoutHeight(node->GetClipRect());
      // FixNode wants the top edge. Going down, that is the row's line, so the nodes of a row
      // align at the top; going up, the node's own height is added, so they align at the bottom.
      FixNode(node, SymLayoutFit(x), SymLayoutFit(down ? y - offset : static_cast<long long>(y) + h + offset));
      offset += static_cast<long long>(rowH[j]) + V();
    }
    // The first column has a node in every row, while the last may be shorter, so the level's
    // height is taken from the first.
    if (c == 0) firstOffset = offset;
    right = x + colW[c];
    x += static_cast<long long>(colW[c]) + V();
  }
  const LONG entryY = y;
  const long long height = V() + firstOffset;
  // With one row 1000 high and V() at 500, the first column ends at offset 1500 and y moves by
  // 2000.
  y = SymLayoutFit(down ? y - height : y + height);
  // The free-row cursor is kept right of this level and no higher than its lower end, so free
  // nodes placed later start outside it.
  m_x = std::max(m_x, SymLayoutFit(std::max(right, static_cast<long long>(centreX) + H())));
  m_y = std::min(m_y, down ? y : entryY);
  return levelW;
}

// ---- the radial star ---------------------------------------------------------------------------------------

int SSymAutoLayoutStruct::PerformRadialLayout(SSymAutoLayoutNode* node) {
  // Every test that can reject the star comes before the first FixNode, which lets the caller try
  // another layout.
  if (!node || node->m_bPlaced || node->m_nGraphStyle != GraphStyleHierarchy) return 0;
  // Counts all pending nodes of the structure, not just this node's neighbours.
  if (m_pending.GetCount() < 1 || m_pending.GetCount() > 20) return 0;
  std::vector<SSymAutoLayoutNode*> leaves;
  long long sumW = 0, sumH = 0;
  for (SSymAutoLayoutNode* a : node->m_adjacent) {
    // One neighbour that is not an unplaced end node of this structure rules out the star.
    if (a->m_nGraphStyle != GraphStyleEnd || a->GetDegree() > 1 || a->m_pStruct != this || a->m_bPlaced) return 0;
    if (!a->GetSymbol()) continue;
    const SSymRect r = a->GetClipRect();
    sumW += SymLayoutWidth(r);
    sumH += SymLayoutHeight(r);
    leaves.push_back(a);
  }
  if (leaves.empty()) return 0;
  const double pi = std::numbers::pi;
  const SSymRect c = node->GetClipRect();
  const double cw = SymLayoutWidth(c), ch = SymLayoutHeight(c);
  // The radius must give the leaves room on the circumference and clear the centre node. Twelve
  // leaves 6000 wide need 72000 / (2 * pi), about 11459; a centre of 4000 by 3000 needs about 3535
  // plus H(). The larger one counts.
  const LONG radius = std::max(SymLayoutFit(static_cast<double>(std::max(sumW, sumH)) / (2 * pi)),
                               SymLayoutFit(std::sqrt((cw * cw + ch * ch) / 2) + H()));
  // The centre node, its centre on the origin.
  FixNode(node, c.GetMinX() - Centre(c.GetMinX(), c.GetMaxX()), c.GetMaxY() - Centre(c.GetMinY(), c.GetMaxY()));
  // Four leaves stand at 0, 90, 180 and 270 degrees: right, above, left and below, as y grows
  // upwards.
  const double step = 2 * pi / static_cast<double>(leaves.size());
  int i = 0;
  std::vector<std::pair<SSymAutoLayoutNode*, double>> placed;
  for (SSymAutoLayoutNode* leaf : leaves) {
    const double angle = i * step, ux = std::cos(angle), uy = std::sin(angle);
    // The outline is measured where the symbol itself stands, without the node's offset; only the
    // distance d found there is used for the new place.
    const SSymRect r = leaf->GetSymbol()->GetClipRect(0, 1);
    const SSymPoint lc(Centre(r.GetMinX(), r.GetMaxX()), Centre(r.GetMinY(), r.GetMaxY()));
    // Twice the larger side makes sure that the segment ends outside the symbol's rectangle.
    const double reach = 2.0 * std::max(SymLayoutWidth(r), SymLayoutHeight(r));
    const SSymSegment toward(lc, SSymPoint(SymLayoutFit(lc.x - reach * ux), SymLayoutFit(lc.y - reach * uy)));
    // Where the segment towards the centre leaves the leaf's outline; the
    // leaf's rectangle stands in for a symbol that cannot tell.
    SSymPoint hit;
    SComWrap<ISSymLinkable> linkable(leaf->GetSymbol());
    bool found = !linkable.IsNull() && linkable->GetIntersection(toward, &hit);
    if (!found) {
      SSymRect box = r;
      box.Normalize();
      const double hx = (SymLayoutWidth(box) - 1) / 2.0, hy = (SymLayoutHeight(box) - 1) / 2.0;
      // The ray leaves the rectangle at the nearer of its vertical and horizontal sides. With half
      // sizes 500 and 300 and angle 0, the vertical side gives 500, the other counts as out of
      // reach, and t is 500.
      const double t = std::min(std::abs(ux) > 1e-9 ? hx / std::abs(ux) : 1e18, std::abs(uy) > 1e-9 ? hy / std::abs(uy) : 1e18);
      hit = SSymPoint(SymLayoutFit(lc.x - t * ux), SymLayoutFit(lc.y - t * uy));
      found = true;
    }
    const double d = std::hypot(static_cast<double>(hit.x - lc.x), static_cast<double>(hit.y - lc.y));
    // Adding d puts the side of the leaf that faces the centre on the circle, so large and small
    // leaves are equally far from the centre.
    const LONG tx = SymLayoutFit((radius + d) * ux), ty = SymLayoutFit((radius + d) * uy);
    const SSymRect now = leaf->GetClipRect();
    const LONG nowCx = Centre(now.GetMinX(), now.GetMaxX()), nowCy = Centre(now.GetMinY(), now.GetMaxY());
    // The target is a centre but FixNode takes the left and top edges, so both edges are shifted
    // by the distance between the two centres.
    FixNode(leaf, SymLayoutFit(static_cast<long long>(now.GetMinX()) + tx - nowCx),
            SymLayoutFit(static_cast<long long>(now.GetMaxY()) + ty - nowCy));
    placed.push_back({leaf, angle});
    ++i;
  }
  // Larger leaves first: a leaf that comes within the margin of one placed
  // before it moves out along its ray until it is clear.
  if (placed.size() > 2) {
    constexpr LONG kMargin = 800;
    auto area = [](SSymAutoLayoutNode* n) {
      const SSymRect r = n->GetClipRect();
      return static_cast<long long>(SymLayoutWidth(r)) * SymLayoutHeight(r);
    };
    std::stable_sort(placed.begin(), placed.end(), [&](const auto& a, const auto& b) { return area(a.first) > area(b.first); });
    auto clash = [&](const SSymRect& a, const SSymRect& b) {
      return a.GetMinX() - kMargin <= b.GetMaxX() && b.GetMinX() - kMargin <= a.GetMaxX() &&
             a.GetMinY() - kMargin <= b.GetMaxY() && b.GetMinY() - kMargin <= a.GetMaxY();
    };
    // The largest leaf stays where it is; each later one is compared with all those before it.
    for (std::size_t k = 1; k < placed.size(); ++k) {
      SSymAutoLayoutNode* leaf = placed[k].first;
      const double ux = std::cos(placed[k].second), uy = std::sin(placed[k].second);
      // At most 64 steps of 800, so a leaf moves out by no more than about 51200 units.
      for (int tries = 0; tries < 64; ++tries) {
        bool hit = false;
        for (std::size_t j = 0; j < k && !hit; ++j) hit = clash(leaf->GetClipRect(), placed[j].first->GetClipRect());
        if (!hit) break;
        leaf->Shift(SymLayoutFit(kMargin * ux), SymLayoutFit(kMargin * uy));
      }
    }
  }
  return 1;
}

// ---- oriented hierarchy and layered graph ----------------------------------------------------------------

int SSymAutoLayoutStruct::PerformOrientedHierarchyLayout(SSymAutoLayoutNode* node) {
  // Tries to read the links as a tree, first in their own direction and then reversed. The start
  // node gets level 50, and its relatives are numbered down and up from there.
  if (!node || node->m_bPlaced) return 0;
  Levels levels;
  std::map<SSymAutoLayoutNode*, int> seen;
  auto build = [&](int reversed) {
    // A failed first try leaves partial levels behind, so both maps are emptied before each try.
    levels.clear();
    seen.clear();
    levels[50].push_back(node);
    seen[node] = 50;
    return node->BuildOrientedLevels(nullptr, 50, reversed, levels, seen);
  };
  const bool built = build(0) || build(1);
  if (!built) return 0;
  // Levels are stacked upwards in rising number, so the one node that a node leads to stands above
  // it.
  FixOrientedHierarchy(levels, 0);
  return 1;
}

// Numbers the tree around this node: nodes that link to it go one level lower, the one it links to
// goes one level higher. Answers 0 as soon as the links do not form such a tree, for example when
// a node has two outgoing links. `from` is the neighbour the walk came from.
int SSymAutoLayoutNode::BuildOrientedLevels(SSymAutoLayoutNode* from, int level, int reversed, Levels& levels,
                                            std::map<SSymAutoLayoutNode*, int>& seen) {
  if (m_nGraphStyle > GraphStyleHierarchy) return 0;
  // With the limit at 2000, levels from -1950 to 2050 are accepted.
  if (level < 50 - kMaxOrientedDepth || level > 50 + kMaxOrientedDepth) return 0;
  SSymAutoLayoutNode* parent = nullptr;
  int away = 0;
  std::vector<SSymAutoLayoutNode*> children;
  for (SSymAutoLayoutLink* l : m_links) {
    SSymAutoLayoutNode* first = reversed ? l->GetDestNode() : l->GetSourceNode();
    SSymAutoLayoutNode* second = reversed ? l->GetSourceNode() : l->GetDestNode();
    if (!first || !second || first == second) continue;
    if (first == this) {
      // Counted even when the link leads back to `from`, since a second outgoing link breaks the
      // tree either way.
      if (++away > 1) return 0;
      parent = second;
    } else if (first != from) {
      children.push_back(first);
    }
  }
  // Answers 1 for a node numbered now, 0 for one already at that level and -1 for a conflict. The
  // walk goes on only into new nodes, so it ends on cyclic links as well.
  auto claim = [&](SSymAutoLayoutNode* n, int at) {
    // A node reached again must stand where it stood.
    if (auto it = seen.find(n); it != seen.end()) return it->second == at ? 0 : -1;
    seen[n] = at;
    levels[at].push_back(n);
    return 1;
  };
  for (SSymAutoLayoutNode* c : children) {
    const int claimed = claim(c, level - 1);
    if (claimed < 0 || (claimed > 0 && !c->BuildOrientedLevels(this, level - 1, reversed, levels, seen))) return 0;
  }
  if (parent && parent != from) {
    const int claimed = claim(parent, level + 1);
    if (claimed < 0 || (claimed > 0 && !parent->BuildOrientedLevels(this, level + 1, reversed, levels, seen))) return 0;
  }
  return 1;
}

// Lays the structure out in layers from its initiator nodes at level 1, downwards. Nothing is
// placed until all levels are known; without initiators or with levels that conflict it answers 0.
int SSymAutoLayoutStruct::PerformOrientedGraphLayout(SSymAutoLayoutNode* node) {
  if (!node || node->m_bPlaced) return 0;
  SSymAutoLayoutNodeSet initiators;
  if (!GetOrientedInitiatorNodes(initiators)) return 0;
  Levels levels;
  std::map<SSymAutoLayoutNode*, int> levelOf;
  for (SSymAutoLayoutNode* n : initiators) {
    levels[1].push_back(n);
    levelOf[n] = 1;
  }
  if (!ComputeStructOrientedGraphLevels(1, levels, levelOf)) return 0;
  FixOrientedHierarchy(levels, 1);
  return 1;
}

// Gives each successor the level after its predecessors. A successor with another predecessor not
// yet numbered, or numbered deeper than the current level, has to wait, and the current node is
// listed again one level on to retry it. For X to S, A to B and B to S, X waits at level 1, B gets
// 2 and S gets 3.
int SSymAutoLayoutStruct::ComputeStructOrientedGraphLevels(int level, Levels& levels,
                                                           std::map<SSymAutoLayoutNode*, int>& levelOf) {
  for (;; ++level) {
    auto it = levels.find(level);
    if (it == levels.end()) return 0;
    const std::vector<SSymAutoLayoutNode*> current = it->second;
    bool postponed = false, added = false;
    for (SSymAutoLayoutNode* n : current) {
      SSymAutoLayoutNodeSet successors;
      n->GetSuccessors(successors, false);
      for (SSymAutoLayoutNode* s : successors) {
        if (s->m_pStruct != this) continue;
        if (auto known = levelOf.find(s); known != levelOf.end()) {
          // A successor must lie exactly one level below each node that leads to it; a link that
          // skips a level ends the attempt.
          if (known->second != level + 1) return 0;
          continue;
        }
        SSymAutoLayoutNodeSet preds;
        s->GetPredecessors(preds, false);
        bool wait = false;
        for (SSymAutoLayoutNode* p : preds) {
          if (p == n || p->m_pStruct != this) continue;
          auto lp = levelOf.find(p);
          if (lp == levelOf.end() || lp->second > level) wait = true;
        }
        if (wait) {
          // Only the list gets the node again; levelOf keeps its first level. FixHierarchyLevel
          // skips the repeated entry because the node is placed by then.
          levels[level + 1].push_back(n);
          postponed = true;
        } else {
          levels[level + 1].push_back(s);
          levelOf[s] = level + 1;
          added = true;
        }
      }
    }
    // A level that adds nothing ends the walk. If nodes are still waiting then, as in a cycle, the
    // numbering has failed.
    if (!added) return postponed ? 0 : 1;
  }
}

LONG SSymAutoLayoutStruct::FixOrientedHierarchy(Levels& levels, int down) {
  LONG y = 0, widest = 0;
  // The map yields the levels in rising order, and y is carried from one to the next by reference.
  for (auto& [number, table] : levels) widest = std::max(widest, FixHierarchyLevel(table, down, 0, y));
  return widest;
}

// ---- moves after placement ----------------------------------------------------------------------------

void SSymAutoLayoutNode::MoveSym(LONG dx, LONG dy, SSymAutoLayoutNodeSet& visited) {
  if (!dx && !dy) return;
  // Nodes are marked when they are put on the stack, so each is shifted once. The start node moves
  // even if the caller's set already holds it.
  visited.Add(this);
  std::vector<SSymAutoLayoutNode*> todo{this};
  while (!todo.empty()) {
    SSymAutoLayoutNode* n = todo.back();
    todo.pop_back();
    for (SSymAutoLayoutNode* a : n->m_adjacent)
      if (a->m_pStruct == m_pStruct && a->IsDependantStyle() && visited.Add(a)) todo.push_back(a);
    n->Shift(dx, dy);
  }
}

// Shifts a node sideways with what is attached to it. It reaches further than MoveSym: chain
// members and placed grid nodes can come along, not only dependants. The caller's set stops a node
// from being shifted twice.
void SSymAutoLayoutNode::MoveHorz(LONG dx, SSymAutoLayoutNodeSet& visited) {
  if (!dx) return;
  std::vector<SSymAutoLayoutNode*> todo{this};
  while (!todo.empty()) {
    SSymAutoLayoutNode* n = todo.back();
    todo.pop_back();
    // A node can be pushed by several neighbours before its turn comes, so the mark is checked
    // when it is taken off the stack.
    if (!visited.Add(n)) continue;
    const bool linkish = n->m_nGraphStyle == GraphStyleLink || n->m_nGraphStyle == GraphStyleLinkedGraph;
    for (SSymAutoLayoutNode* a : n->m_adjacent) {
      if (visited.Contains(a) || a->m_pStruct != m_pStruct) continue;
      // Dependants and linked graph nodes come along from any neighbour, plain link nodes only
      // from another chain member. Of the rest, placed nodes move if they are directly above or
      // below in the same column, or are not graph nodes.
      bool moves;
      if (a->IsDependantStyle())
        moves = true;
      else if (a->m_nGraphStyle == GraphStyleLink)
        moves = linkish;
      else if (a->m_nGraphStyle == GraphStyleLinkedGraph)
        moves = true;
      else
        moves = a->m_bPlaced && (a == n->m_pUp || a->m_pUp == n || a->m_nGraphStyle != GraphStyleGraph);
      if (moves) todo.push_back(a);
    }
    n->Shift(dx, 0);
  }
}

// ---- the grid of graph nodes ----------------------------------------------------------------------------

void SSymAutoLayoutStruct::FixGraph(SSymAutoLayoutNode* start) {
  // Rows are followed with a stack rather than recursion: a row can be long.
  std::vector<SSymAutoLayoutNode*> todo{start};
  SSymAutoLayoutNodeSet done;
  while (!todo.empty()) {
    SSymAutoLayoutNode* node = todo.back();
    todo.pop_back();
    if (!node || !done.Add(node)) continue;
    SSymAutoLayoutNode* up = node->GetUpNode();
    SSymAutoLayoutNode* left = node->GetLeftNode();
    SSymAutoLayoutNode* right = node->GetRightNode();
    SSymAutoLayoutNode* upLeft = node->GetLeftDiagNode();
    SSymAutoLayoutNode* upRight = node->GetRightDiagNode();
    // The node's own levels come first, because the width they take is compared with the link's
    // width below.
    FixHierarchy(node);
    if (up && !up->m_bPlaced && up->m_pStruct == this) {
      node->m_nLinkWidth = FixLink(node, up, 1, 1);
      // When the link or the node above is wider than the node's levels, the node moves outwards
      // by the difference. With levels 3000, link 5000 and upper node 4000, the gap is 2000; a
      // node with direction 0 stays.
      if (node->m_nLinkWidth > node->m_nHierWidth || up->m_nHierWidth > node->m_nHierWidth) {
        const LONG wider = std::max(node->m_nLinkWidth, up->m_nHierWidth);
        const LONG gap = wider - node->m_nHierWidth;
        node->m_nHierWidth = wider;
        SSymAutoLayoutNodeSet visited;
        if (node->m_nHorzDir > 0) node->MoveHorz(gap, visited);
        if (node->m_nHorzDir < 0) node->MoveHorz(-gap, visited);
      }
      // The upper node now has a place, so its links from neighbours placed earlier can be drawn
      // out and spaced.
      if (left && left->m_bPlaced) FixLink(left, up, 3, 0);
      if (right && right->m_bPlaced) FixLink(right, up, 3, 1);
      if (upLeft && upLeft->m_bPlaced) FixLink(upLeft, up, 2, 0);
      if (upRight && upRight->m_bPlaced) FixLink(upRight, up, 2, 1);
      FixHierarchy(up);
    }
    bool leftNew = false, rightNew = false;
    if (left && !left->m_bPlaced && left->m_pStruct == this) {
      FixLink(node, left, 2, 1);
      // Only a node placed by this step is followed further, so the walk spreads outwards from the
      // start.
      leftNew = left->m_bPlaced != 0;
      if (up && up->m_bPlaced) FixLink(left, up, 3, 0);
      if (upLeft && upLeft->m_bPlaced) FixLink(left, upLeft, 1, 1);
    }
    if (right && !right->m_bPlaced && right->m_pStruct == this) {
      FixLink(node, right, 2, 0);
      rightNew = right->m_bPlaced != 0;
      if (up && up->m_bPlaced) FixLink(right, up, 3, 1);
      if (upRight && upRight->m_bPlaced) {
        FixLink(right, upRight, 1, 1);
        if (up && up->m_bPlaced) FixLink(up, upRight, 2, 0);
      }
    }
    // The left side first, as a recursion would.
    if (rightNew) todo.push_back(right);
    if (leftNew) todo.push_back(left);
  }
}

// Places the chains of nodes between a and b, then b itself, or pushes them apart if they already
// stand. Position 1 puts b above a, 2 beside it and 3 diagonally above; side 0 is right and 1 is
// left. Answers the room taken across the link: a width for position 1, otherwise a height.
LONG SSymAutoLayoutStruct::FixLink(SSymAutoLayoutNode* a, SSymAutoLayoutNode* b, int position, int side) {
  if (!a || !b || position < 1 || position > 3) return 0;
  const SSymRect ra = a->GetClipRect();
  const LONG aw = SymLayoutWidth(ra), aLeft = ra.GetMinX(), aRight = ra.GetMaxX(), aTop = ra.GetMaxY();
  // The heads of the chains from a towards b.
  std::vector<SSymAutoLayoutNode*> heads;
  // m_graphNeighbours maps an adjacent node to the grid node reached through it, so the entries
  // equal to b start the chains. A direct link to b has none.
  if (a->m_nGraphStyle == GraphStyleGraph)
    for (SSymAutoLayoutNode* m : a->m_adjacent)
      if (m != b && m->m_pStruct == this)
        if (auto it = a->m_graphNeighbours.find(m); it != a->m_graphNeighbours.end() && it->second == b)
          heads.push_back(m);
  auto extent = [&](SSymAutoLayoutNode* m) {
    const SSymRect r = m->GetClipRect();
    return position == 1 ? SymLayoutWidth(r) : SymLayoutHeight(r);
  };
  long long sum = 0;
  for (std::size_t i = 1; i < heads.size(); ++i) sum += extent(heads[i]) + L();
  // The first head is left out of the sum, so equal heads are centred on a. Three heads of 1000
  // with L() at 200 give a sum of 2400 and offsets -1200, 0 and 1200.
  LONG offset = static_cast<LONG>(-sum / 2);
  LONG reach = position == 1 ? aTop : (side == 0 ? aRight : aLeft);  // how far the chains went
  long long spread = 0;
  for (SSymAutoLayoutNode* head : heads) {
    const SSymRect rm = head->GetClipRect();
    const LONG mw = SymLayoutWidth(rm), mh = SymLayoutHeight(rm);
    if (!head->m_bPlaced) {
      LONG x, y;
      if (position == 1) {
        x = aLeft + (aw - mw) / 2 + offset;
        y = aTop + V() + mh;
      } else if (position == 2) {
        x = side == 0 ? aRight + 1 + V() : aLeft - mw - V();
        y = aTop + offset;
      } else {
        y = aTop + V() + mh + offset;
        x = aLeft + (aw - mw) / 2 + (side == 0 ? aw + V() : -(mw + V()));
      }
      FixNode(head, x, y);
      // The rest of the chain continues outward, one spacing apart.
      SSymAutoLayoutNode *prev = a, *cur = head;
      // The chain also ends at b, at a placed node or at another structure; the count bounds it in
      // any case.
      for (int guard = 0; guard < 10000; ++guard) {
        SSymAutoLayoutNode* next = prev->GetNextLinkNode(cur);
        if (!next || next == b || next->m_bPlaced || next->m_pStruct != this) break;
        const SSymRect rc = cur->GetClipRect(), rn = next->GetClipRect();
        if (position == 1)
          FixNode(next, rc.GetMinX(), rc.GetMaxY() + V() + SymLayoutHeight(rn));
        else if (side == 0)
          FixNode(next, rc.GetMaxX() + 1 + V(), rc.GetMaxY());
        else
          FixNode(next, rc.GetMinX() - SymLayoutWidth(rn) - V(), rc.GetMaxY());
        prev = cur;
        cur = next;
      }
      const SSymRect last = cur->GetClipRect();
      // Keeps the farthest end of all chains, so that b is placed beyond the longest one.
      reach = position == 1 ? std::max(reach, last.GetMaxY())
                            : (side == 0 ? std::max(reach, last.GetMaxX()) : std::min(reach, last.GetMinX()));
    } else if (position != 1) {
      // Pushed clear of a on the side given.
      const LONG gap = side == 0 ? rm.GetMinX() - aRight : aLeft - rm.GetMaxX();
      if (gap < H()) {
        const LONG shortfall = H() - gap;
        SSymAutoLayoutNodeSet visited;
        // When both are grid nodes, the one with the larger horizontal distance gives way, so
        // nodes nearer the start column keep their place.
        const bool aMoves = head->m_nVertDir != 0 && a->m_nVertDir != 0 &&
                            std::abs(a->m_nHorzDir) > std::abs(head->m_nHorzDir);
        if (aMoves)
          a->MoveHorz(side == 0 ? -shortfall : shortfall, visited);
        else
          head->MoveHorz(side == 0 ? shortfall : -shortfall, visited);
      }
    }
    // Applies to heads placed just now as well: for positions 1 and 3 the head must stand at least
    // H() above the top of a.
    if (head->m_bPlaced && position != 2) {
      const SSymRect now = head->GetClipRect();
      if (now.GetMinY() - aTop < H()) {
        SSymAutoLayoutNodeSet visited;
        head->MoveSym(0, H() - (now.GetMinY() - aTop), visited);
      }
    }
    spread += (position == 1 ? mw : mh) + L();
    offset += (position == 1 ? mw : mh) + L();
  }
  const SSymRect rb = b->GetClipRect();
  const LONG bw = SymLayoutWidth(rb), bh = SymLayoutHeight(rb);
  if (!b->m_bPlaced) {
    // Beside a, b gets the same top edge; otherwise it is centred over a, V() above the chains or
    // above a itself when there are none.
    if (position == 2)
      FixNode(b, side == 0 ? reach + 1 + V() : reach - bw - V(), aTop);
    else
      FixNode(b, aLeft + (aw - bw) / 2, (heads.empty() ? aTop : reach) + V() + bh);
  } else if (position != 1) {
    const SSymRect now = b->GetClipRect();
    const LONG gap = side == 0 ? now.GetMinX() - aRight : aLeft - now.GetMaxX();
    // A b that lies farther back than the width of a is left alone. With a 4000 wide and H() at
    // 500, a gap of -1000 moves b by 1500, while a gap of -5000 moves nothing.
    if (position == 2 && gap < H() && gap > -aw) {
      SSymAutoLayoutNodeSet visited;
      b->MoveHorz(side == 0 ? H() - gap : gap - H(), visited);
    }
  }
  // The L() after the last head is taken off again, and the answer is never less than the size of
  // b.
  return static_cast<LONG>(std::max<long long>(spread > 0 ? spread - L() : 0, position == 1 ? bw : bh));
}
