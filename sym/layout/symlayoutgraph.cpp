/*
 * Builds the nodes, links and structures of the layout graph, gives nodes a style by the shape of
 * the graph around them, and cuts structures into parts that are laid out apart. Joining links
 * fills the adjacency sets, SetStruct or AssignStruct gathers connected nodes into a structure's
 * pending set, and DetectGraphType classifies that set before a start node is chosen or a graph is
 * cut. A non-zero m_nVertDir marks a node with a grid place; style resets and the collection of
 * parts stop there. Classification is mutually recursive, so depth and budget counters in the
 * shared run state bound it. Placed nodes are measured and shifted through their offsets alone.
 */
#include "sym/layout/symlayoutgraph.h"

#include <algorithm>

#include "kvcore/scomwrap.h"
#include "kvcore/sexception.h"
#include "kvrep/srepobject.h"
#include "sym/symbol/symintfhost.h"

namespace {

// Incremented before use, so the first element gets 1. It keeps rising across runs; the sets
// depend on the order of the numbers, not on their values.
unsigned long g_nextId = 0;

// One level of the classification's recursion, counted in the run.
struct DepthGuard {
  // The destructor takes the level back on every way out of the function, early returns included.
  // Deep() first holds at the 201st nested level, as the limit is 200.
  explicit DepthGuard(SSymAutoLayoutRunState& run) : run(run) { ++run.m_nClassifyDepth; }
  ~DepthGuard() { --run.m_nClassifyDepth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool Deep() const { return run.m_nClassifyDepth > SSymAutoLayoutRunState::kMaxClassifyDepth; }
  SSymAutoLayoutRunState& run;
};

// The two styles a chain walk passes through on its way to a graph node.
bool IsLinkish(int style) { return style == GraphStyleLink || style == GraphStyleLinkedGraph; }
bool IsResolved(int style) {
  return style == GraphStyleEnd || style == GraphStyleHierarchy || style == GraphStyleLoop ||
         style == GraphStyleHierGraph;
}

// The set of nodes to reset and classify again: copied first, since
// classifying a neighbour may change the sets being walked.
std::vector<SSymAutoLayoutNode*> Copy(const SSymAutoLayoutNodeSet& set) { return {set.begin(), set.end()}; }

// ComputeGraphStyle returns at once for a node that has a style, so the old one must be cleared
// first.
void Reclassify(SSymAutoLayoutNode* n) {
  n->m_nGraphStyle = GraphStyleUnset;
  n->ComputeGraphStyle();
}

// Looking through the links of `a` is enough, since SetEnd files a link with both nodes as soon as
// both ends are known.
bool Joined(const SSymAutoLayoutNode* a, const SSymAutoLayoutNode* b) {
  for (SSymAutoLayoutLink* l : a->m_links)
    if ((l->GetSourceNode() == a && l->GetDestNode() == b) || (l->GetSourceNode() == b && l->GetDestNode() == a))
      return true;
  return false;
}
}  // namespace

// ---- symbols and links ------------------------------------------------------------------------------

SSymAutoLayoutSymbol::SSymAutoLayoutSymbol(ISSymbol* symbol) : m_pSymbol(symbol), m_nId(++g_nextId) {
  if (m_pSymbol) m_pSymbol->AddRef();
}

SSymAutoLayoutSymbol::~SSymAutoLayoutSymbol() {
  if (m_pSymbol) m_pSymbol->Release();
}

SSymAutoLayoutLink::SSymAutoLayoutLink(ISSymbol* link) : SSymAutoLayoutSymbol(link) {
  // A symbol that is no link is accepted; any other failure of the query throws.
  SComWrap<ISSymLink> check(link);
}

// `end` and `other` are references to the link's own two members, so one routine serves both ends
// and they may be set in either order.
void SSymAutoLayoutLink::SetEnd(SSymAutoLayoutNode*& end, SSymAutoLayoutNode*& other, SSymAutoLayoutNode* node) {
  if (end == node) return;
  if (SSymAutoLayoutNode* old = end) {
    // Cleared before Joined runs, so that this link cannot count as the one that still joins the
    // pair. If both ends were on `old`, the link stays in its set because the other end still
    // rests there.
    end = nullptr;
    if (old != other) old->m_links.Remove(this);
    // Another link between the same two nodes keeps them adjacent.
    if (other && other != old && !Joined(old, other)) {
      old->m_adjacent.Remove(other);
      other->m_adjacent.Remove(old);
    }
  }
  end = node;
  // With one end known nothing is filed yet; the call that sets the second end enters the link and
  // the adjacency on both sides.
  if (node && other) {
    node->m_links.Add(this);
    other->m_links.Add(this);
    // A self-link is listed in m_links but adds no adjacency, so it does not raise the degree that
    // classification works from.
    if (node != other) {
      node->m_adjacent.Add(other);
      other->m_adjacent.Add(node);
    }
  }
}

void SSymAutoLayoutLink::SetSourceNode(SSymAutoLayoutNode* node) { SetEnd(m_pSource, m_pDest, node); }
void SSymAutoLayoutLink::SetDestNode(SSymAutoLayoutNode* node) { SetEnd(m_pDest, m_pSource, node); }

SSymAutoLayoutNode* SSymAutoLayoutLink::GetOtherNode(const SSymAutoLayoutNode* node) const {
  // For a self-link this returns `node` itself, not null.
  if (m_pSource == node) return m_pDest;
  if (m_pDest == node) return m_pSource;
  return nullptr;
}

// ---- nodes: the basics ---------------------------------------------------------------------------------

SSymAutoLayoutNode::SSymAutoLayoutNode(ISSymbol* symbol) : SSymAutoLayoutSymbol(symbol) {
  // Thrown before the symbol is used below. The base part is already complete, so its destructor
  // still runs.
  if (!symbol) throw SEConstructor("SSymAutoLayoutNode::SSymAutoLayoutNode(ISSymbol*)", __FILE__, __LINE__);
  // The hierarchy width starts as the symbol's own inclusive width: x from 0 to 99 gives 100.
  m_nHierWidth = SymLayoutWidth(symbol->GetClipRect(0, 0));
}

SSymRect SSymAutoLayoutNode::GetClipRect() const {
  if (!m_pSymbol) return SSymRect();
  SSymRect r = SymLayoutAreaOf(m_pSymbol);
  r.OffsetRect(m_dx, m_dy);
  return r;
}

bool SSymAutoLayoutNode::IsDependantStyle() const {
  return m_nGraphStyle == GraphStyleEnd || m_nGraphStyle == GraphStyleHierarchy || m_nGraphStyle == GraphStyleLoop ||
         m_nGraphStyle == GraphStyleHierGraph;
}

int SSymAutoLayoutNode::ReplaceSymbol(ISSymbol* symbol) {
  if (!symbol || !m_pSymbol) return 0;
  SComWrap<ISSymClone> mine(m_pSymbol), theirs(symbol);
  if (mine.IsNull() || theirs.IsNull()) return 0;
  // The new reference is taken before the old one is released, so handing in the symbol the node
  // already holds cannot destroy it. Identity, links and offset stay with the node.
  symbol->AddRef();
  m_pSymbol->Release();
  m_pSymbol = symbol;
  return 1;
}

namespace {
// The nodes reached along the links' direction (forward: from source to
// destination), self-links left out; with `recursive`, all the way.
void Follow(const SSymAutoLayoutNode* start, SSymAutoLayoutNodeSet& out, bool recursive, bool forward) {
  std::vector<const SSymAutoLayoutNode*> todo{start};
  while (!todo.empty()) {
    const SSymAutoLayoutNode* n = todo.back();
    todo.pop_back();
    for (SSymAutoLayoutLink* l : n->m_links) {
      SSymAutoLayoutNode* from = forward ? l->GetSourceNode() : l->GetDestNode();
      SSymAutoLayoutNode* to = forward ? l->GetDestNode() : l->GetSourceNode();
      // Add returns false for a node already in `out`, which ends the walk on cycles. The start
      // node is not excluded: with A to B and B to A, a recursive walk from A also yields A.
      if (from == n && to && to != n && out.Add(to) && recursive) todo.push_back(to);
    }
  }
}
}  // namespace

void SSymAutoLayoutNode::GetPredecessors(SSymAutoLayoutNodeSet& out, bool recursive) const {
  Follow(this, out, recursive, false);
}

void SSymAutoLayoutNode::GetSuccessors(SSymAutoLayoutNodeSet& out, bool recursive) const {
  Follow(this, out, recursive, true);
}

// ---- classification ---------------------------------------------------------------------------------------

SSymAutoLayoutRunState& SSymAutoLayoutNode::Run() {
  if (!m_pRun) {
    m_pOwnRun = std::make_unique<SSymAutoLayoutRunState>();
    m_pRun = m_pOwnRun.get();
  }
  return *m_pRun;
}

void SSymAutoLayoutNode::ResetGraphStyle() {
  // Iterative: the reset spreads through every non-graph neighbour.
  std::vector<SSymAutoLayoutNode*> todo{this};
  while (!todo.empty()) {
    SSymAutoLayoutNode* n = todo.back();
    todo.pop_back();
    // An unset node has been dealt with already, which ends the spread on cycles. A node with a
    // grid place keeps its style and shields what lies behind it.
    if (n->m_nGraphStyle == GraphStyleUnset || n->m_nVertDir != 0) continue;
    n->m_nGraphStyle = GraphStyleUnset;
    for (SSymAutoLayoutNode* a : n->m_adjacent) {
      if (a->m_nGraphStyle == GraphStyleGraph) {
        // A neighbouring graph node is cleared but not queued, so the reset stops there and does
        // not flood into the graph on its far side.
        if (a->m_nVertDir == 0) a->m_nGraphStyle = GraphStyleUnset;
      } else {
        todo.push_back(a);
      }
    }
  }
}

void SSymAutoLayoutNode::RecomputeGraphStyle() {
  if (m_nVertDir != 0) return;
  ResetGraphStyle();
  ComputeGraphStyle();
}

// The degree gives a provisional style, the neighbours' styles refine it, and a settled result is
// then passed on by classifying unsettled neighbours again. A path A-B-C shows this: A has one
// neighbour and becomes an end, B sees an end beside it and becomes one too, and so does C.
void SSymAutoLayoutNode::ComputeGraphStyle() {
  if (m_nGraphStyle != GraphStyleUnset) return;
  DepthGuard depth(Run());
  const int degree = GetDegree();
  if (degree == 0) {
    m_nGraphStyle = GraphStyleIsolated;
    return;
  }
  // The budget is spent only when the depth allows exploring. Once either runs out, the node keeps
  // its degree's style: 1 gives end, 2 link, 3 or more graph.
  const bool explore = !depth.Deep() && --depth.run.m_nClassifyBudget > 0;
  if (degree == 1) {
    m_nGraphStyle = GraphStyleEnd;
  } else {
    // Set before the recursion, so that a neighbour leading back here finds a style and returns
    // instead of looping.
    m_nGraphStyle = degree == 2 ? GraphStyleLink : GraphStyleGraph;
    if (!explore) return;
    for (SSymAutoLayoutNode* a : Copy(m_adjacent))
      if (a->m_nGraphStyle == GraphStyleUnset) a->ComputeGraphStyle();
    int ends = 0, hiers = 0, loops = 0, hierGraphs = 0, others = 0;
    for (SSymAutoLayoutNode* a : m_adjacent) {
      switch (a->m_nGraphStyle) {
        case GraphStyleEnd: ++ends; break;
        case GraphStyleHierarchy: ++hiers; break;
        case GraphStyleLoop: ++loops; break;
        case GraphStyleHierGraph: ++hierGraphs; break;
        default: ++others; break;
      }
      // Stopping early does not change the result: both hierarchy tests below tolerate at most one
      // neighbour of another style, and three already rule them out.
      if (others > 2) break;
    }
    // While the neighbours were being classified, one of them may have classified this node again.
    // A settled style from that nested call is kept.
    if (m_nGraphStyle == GraphStyleLink || m_nGraphStyle == GraphStyleGraph ||
        m_nGraphStyle == GraphStyleLinkedGraph) {
      // The order sets the priority: one end neighbour outweighs a hierarchy, loop or hierarchical
      // graph on the other side, since the chain then hangs loose.
      if (degree == 2) {
        if (ends > 0)
          m_nGraphStyle = GraphStyleEnd;
        else if (hiers > 0)
          m_nGraphStyle = GraphStyleHierarchy;
        else if (loops > 0)
          m_nGraphStyle = GraphStyleLoop;
        else if (hierGraphs == 0)
          ChangeGraphStyleLinkToLoop();
        else
          m_nGraphStyle = GraphStyleHierGraph;
      } else {
        // At most one neighbour may lead on to the rest of the graph. With degree 4, two ends and
        // a loop give 3 >= 3, a hierarchy; one end and two hierarchical graphs give 1, then 1 + 2
        // = 3, a hierarchical graph.
        const int s = ends + loops + hiers;
        if (s >= degree - 1)
          m_nGraphStyle = GraphStyleHierarchy;
        else if (s + hierGraphs >= degree - 1 && hierGraphs <= 2)
          m_nGraphStyle = GraphStyleHierGraph;
        else if (others == 2 || m_nGraphStyle == GraphStyleGraph)
          ChangeGraphStyleGraphToHier();
      }
    }
  }
  // A resolved node lets its unresolved neighbours see it.
  if (explore && IsResolved(m_nGraphStyle))
    for (SSymAutoLayoutNode* a : Copy(m_adjacent))
      if (a->m_nVertDir == 0 && (a->m_nGraphStyle == GraphStyleUnset || IsLinkish(a->m_nGraphStyle) ||
                                 a->m_nGraphStyle == GraphStyleGraph))
        Reclassify(a);
}

// Follows a chain from `node`, away from `this`, the node the walk came from. It returns the graph
// node at the far end, `stop` when the chain leads back there, or null when it leads to neither.
// The walk is not a pure query: it may change the styles of nodes it passes, so callers have to
// read styles again afterwards.
SSymAutoLayoutNode* SSymAutoLayoutNode::GetEndOfLinkNode(SSymAutoLayoutNode* node, SSymAutoLayoutNode* stop) {
  struct Nest {
    explicit Nest(int& depth) : depth(depth) { ++depth; }
    // Each call goes down at most once and does not read the counter afterwards, so setting it to
    // zero instead of counting down gives the next walk its full length.
    ~Nest() { depth = 0; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
    int& depth;
  } nest(Run().m_nChainDepth);
  if (nest.depth > SSymAutoLayoutRunState::kMaxChainDepth) return nullptr;
  if (!node || !stop) return nullptr;
  if (node->GetDegree() != 2 && node->m_nGraphStyle != GraphStyleLinkedGraph) return nullptr;
  // Reached when `stop` itself has a link style, as when ChangeGraphStyleLinkToLoop passes its own
  // node. A stop node of graph style is returned by the switch below, one step earlier.
  if (node == stop) return stop;
  SSymAutoLayoutNode* next = nullptr;
  // A linked-graph node may have more than two neighbours, so its hanging trees and loops are
  // passed over and the walk goes on through the first neighbour that can lead to a graph node.
  for (SSymAutoLayoutNode* a : node->m_adjacent) {
    if (a == this) continue;
    if (node->m_nGraphStyle == GraphStyleLinkedGraph && !IsLinkish(a->m_nGraphStyle) &&
        a->m_nGraphStyle != GraphStyleGraph)
      continue;
    next = a;
    break;
  }
  if (!next) return nullptr;
  switch (next->m_nGraphStyle) {
    // A chain that runs into an end or a loop joins no second graph node, so the node takes that
    // style and the walk yields nothing.
    case GraphStyleEnd: node->m_nGraphStyle = GraphStyleEnd; return nullptr;
    case GraphStyleLoop: node->m_nGraphStyle = GraphStyleLoop; return nullptr;
    case GraphStyleGraph: return next;
    case GraphStyleHierGraph:
      if (node->GetDegree() == 2) {
        node->m_nGraphStyle = GraphStyleHierGraph;
        return nullptr;
      }
      return next;
    case GraphStyleLink: {
      // Calling through `node` makes it the new place to come from, so the next step cannot turn
      // back.
      SSymAutoLayoutNode* end = node->GetEndOfLinkNode(next, stop);
      if (!end && !IsLinkish(next->m_nGraphStyle) && m_nGraphStyle == GraphStyleLink) {
        const int s = next->m_nGraphStyle;
        if ((s == GraphStyleHierGraph && next->GetDegree() == 2) || s == GraphStyleLoop || s == GraphStyleEnd)
          m_nGraphStyle = s;
      }
      return end;
    }
    case GraphStyleLinkedGraph: {
      SSymAutoLayoutNode* end = node->GetEndOfLinkNode(next, stop);
      if (!end && !IsLinkish(next->m_nGraphStyle) && m_nGraphStyle == GraphStyleLinkedGraph) {
        const int s = next->m_nGraphStyle;
        if ((s == GraphStyleHierGraph && next->GetDegree() == 2) || s == GraphStyleLoop)
          m_nGraphStyle = GraphStyleHierGraph;
        else if (s == GraphStyleHierarchy)
          m_nGraphStyle = GraphStyleHierarchy;
      }
      return end;
    }
    default: return nullptr;
  }
}

// A link node is on a loop when both sides lead to the same node. If graph node A is joined to B
// and C, and B to C, then from B one side is A itself and the walk through C also ends at A. In a
// ring of nothing but link nodes both walks come back to this node, which counts as well.
void SSymAutoLayoutNode::ChangeGraphStyleLinkToLoop() {
  if (m_nGraphStyle != GraphStyleLink || GetDegree() < 2) return;
  SSymAutoLayoutNode* a = m_adjacent.GetAt(0);
  SSymAutoLayoutNode* b = m_adjacent.GetAt(1);
  SSymAutoLayoutNode* endA = IsLinkish(a->m_nGraphStyle) ? GetEndOfLinkNode(a, this) : a;
  SSymAutoLayoutNode* endB = IsLinkish(b->m_nGraphStyle) ? GetEndOfLinkNode(b, this) : b;
  if (!endA || endA != endB) return;
  m_nGraphStyle = GraphStyleLoop;
  // Classified again now that this node is a loop, so that the rest of the chain picks up the
  // style from it.
  for (SSymAutoLayoutNode* n : {a, b})
    if (IsLinkish(n->m_nGraphStyle)) Reclassify(n);
}

// The return value counts the ways to a graph node or back to this one, while `members` gets the
// distinct nodes other than this. Two chains to the same graph node give a count of 2 but one
// member.
int SSymAutoLayoutNode::CountGraphMembers(SSymAutoLayoutNodeSet& members) {
  int count = 0;
  for (SSymAutoLayoutNode* a : Copy(m_adjacent)) {
    if (a->m_nGraphStyle == GraphStyleGraph) {
      members.Add(a);
      ++count;
    } else if (IsLinkish(a->m_nGraphStyle)) {
      if (SSymAutoLayoutNode* end = GetEndOfLinkNode(a, this)) {
        if (end != this) members.Add(end);
        ++count;
      }
    }
  }
  return count;
}

// Demotes a graph node that reaches fewer than three distinct graph nodes; with three or more it
// stays as it is. Each demotion may take a neighbour below that number too, so the members are
// examined in turn.
void SSymAutoLayoutNode::ChangeGraphStyleGraphToHier() {
  if (m_nGraphStyle != GraphStyleGraph || m_nVertDir != 0) return;
  SSymAutoLayoutRunState& run = Run();
  if (run.m_nClassifyDepth > SSymAutoLayoutRunState::kMaxClassifyDepth || --run.m_nClassifyBudget <= 0) return;
  DepthGuard depth(run);
  SSymAutoLayoutNodeSet members;
  const int count = CountGraphMembers(members);
  if (members.GetCount() < 2) {
    // One way to the rest makes this the root of a hanging tree. Two or more ways to a single
    // graph node enclose a cycle, so it becomes a hierarchical graph instead.
    m_nGraphStyle = count < 2 ? GraphStyleHierarchy : GraphStyleHierGraph;
    for (SSymAutoLayoutNode* a : Copy(m_adjacent))
      if (a->m_nVertDir == 0 && (IsLinkish(a->m_nGraphStyle) || a->m_nGraphStyle == GraphStyleGraph)) Reclassify(a);
    if (members.GetCount() == 1) members.GetAt(0)->ChangeGraphStyleGraphToHier();
  } else if (members.GetCount() == 2) {
    // Between exactly two graph nodes, this node acts as a link that may carry trees of its own.
    // The style is set before the neighbours are classified, since their chain walks may pass
    // through here.
    m_nGraphStyle = GraphStyleLinkedGraph;
    for (SSymAutoLayoutNode* a : Copy(m_adjacent)) {
      if (a->m_nVertDir != 0) continue;
      if (a->m_nGraphStyle == GraphStyleLink || a->m_nGraphStyle == GraphStyleGraph) {
        Reclassify(a);
      } else if (a->m_nGraphStyle == GraphStyleLinkedGraph) {
        SSymAutoLayoutNodeSet theirs;
        a->CountGraphMembers(theirs);
        // A linked-graph neighbour that still reaches two graph nodes keeps its style; classifying
        // it again is worthwhile only when it has lost one.
        if (theirs.GetCount() < 2) Reclassify(a);
      }
    }
    SSymAutoLayoutNode* first = members.GetAt(0);
    SSymAutoLayoutNode* second = members.GetAt(1);
    first->ChangeGraphStyleGraphToHier();
    second->ChangeGraphStyleGraphToHier();
    // If either end has stopped being a graph node, there is no longer a pair to link. The last
    // condition keeps a style that the two calls above may already have given this node.
    if ((first->m_nGraphStyle != GraphStyleGraph || second->m_nGraphStyle != GraphStyleGraph) &&
        m_nGraphStyle == GraphStyleLinkedGraph)
      m_nGraphStyle = GraphStyleHierGraph;
  }
}

// Takes one step along a chain, with `this` as the node to come from. In a hierarchical graph the
// step goes only to unplaced nodes of the same style, so the answer changes as placement proceeds.
SSymAutoLayoutNode* SSymAutoLayoutNode::GetNextLinkNode(SSymAutoLayoutNode* node) {
  if (!node) return nullptr;
  if (node->GetDegree() != 2 && node->m_nGraphStyle != GraphStyleHierGraph) return nullptr;
  for (SSymAutoLayoutNode* a : node->m_adjacent) {
    if (a == this) continue;
    if (node->m_nGraphStyle == GraphStyleHierGraph && (a->m_nGraphStyle != GraphStyleHierGraph || a->m_bPlaced))
      continue;
    return a;
  }
  return nullptr;
}

void SSymAutoLayoutNode::ComputeAdjGraphNodes() {
  if (m_nGraphStyle != GraphStyleGraph) return;
  // Entries are keyed by the adjacent node, not by the graph node reached. A direct link to K and
  // a chain to K through P give two entries, which CountGraphNeighbours counts as one.
  for (SSymAutoLayoutNode* a : m_adjacent)
    if (a->m_nGraphStyle == GraphStyleGraph && !m_graphNeighbours.count(a)) m_graphNeighbours[a] = a;
  for (SSymAutoLayoutNode* a : Copy(m_adjacent))
    if (IsLinkish(a->m_nGraphStyle))
      if (SSymAutoLayoutNode* end = GetEndOfLinkNode(a, this); end && end != this) m_graphNeighbours[a] = end;
}

int SSymAutoLayoutNode::CountGraphNeighbours() const {
  SSymAutoLayoutNodeSet distinct;
  // The style is tested again because chain walks made after the entry was stored can change it.
  for (const auto& [key, value] : m_graphNeighbours)
    if (value && value->m_nGraphStyle == GraphStyleGraph) distinct.Add(value);
  return distinct.GetCount();
}

bool SSymAutoLayoutNode::HasHierarchy() const {
  if (m_nGraphStyle != GraphStyleGraph) return false;
  for (SSymAutoLayoutNode* a : m_adjacent)
    if (a != this && a->IsDependantStyle()) return true;
  return false;
}

// ---- structures -----------------------------------------------------------------------------------------

void SSymAutoLayoutNode::SetStruct(SSymAutoLayoutStruct* structure) {
  // Iterative, so that a long chain cannot exhaust the stack.
  std::vector<SSymAutoLayoutNode*> todo{this};
  while (!todo.empty()) {
    SSymAutoLayoutNode* n = todo.back();
    todo.pop_back();
    // Also the end of the walk on cycles, since a node gets its new structure before its
    // neighbours are queued.
    if (n->m_pStruct == structure) continue;
    // Leaving the old pending set before joining the new one keeps a node from being pending in
    // two structures.
    if (n->m_pStruct) n->m_pStruct->m_pending.Remove(n);
    n->m_pStruct = structure;
    if (structure) structure->m_pending.Add(n);
    for (SSymAutoLayoutNode* a : n->m_adjacent) todo.push_back(a);
  }
}

void SSymAutoLayoutNode::AssignStruct(SSymAutoLayoutStruct* isolated, SSymAutoLayoutStruct* connected) {
  // SetStruct takes in the whole connected group, so the other nodes of that group return here
  // when their turn comes. Nodes without neighbours share `isolated`.
  if (m_pStruct) return;
  if (GetDegree() > 0) {
    if (connected) SetStruct(connected);
  } else if (isolated) {
    m_pStruct = isolated;
    isolated->m_pending.Add(this);
  }
}

SSymAutoLayoutStruct::SSymAutoLayoutStruct(SSymAutoLayoutSynonyms* synonyms) : m_pSynonyms(synonyms) {}

const SSymAutoLayoutRunState& SSymAutoLayoutStruct::Run() const {
  static const SSymAutoLayoutRunState defaults;
  return m_pRun ? *m_pRun : defaults;
}

void SSymAutoLayoutStruct::AddCreatedSymbol(ISSymbol* symbol) {
  if (!symbol || !m_pSynonyms) return;
  for (int i = 0; i < m_pSynonyms->m_created.GetCount(); ++i)
    if (m_pSynonyms->m_created.GetAt(i) == symbol) return;
  m_pSynonyms->m_created.Add(symbol);
}

// The three passes must stay apart: styles are cleared throughout before one is computed, so no
// stale style is counted, and graph neighbours are looked up after the styles have settled. The
// budget grows with the set; 100 nodes get 64 * 100 + 10000 = 16400.
int SSymAutoLayoutStruct::DetectGraphType() {
  if (m_pending.IsEmpty()) return 0;
  if (m_pRun) m_pRun->BeginClassification(m_pending.GetCount());
  for (SSymAutoLayoutNode* n : m_pending) {
    n->ResetGraphStyle();
    n->m_graphNeighbours.clear();
  }
  for (SSymAutoLayoutNode* n : m_pending) n->ComputeGraphStyle();
  for (SSymAutoLayoutNode* n : m_pending) n->ComputeAdjGraphNodes();
  return 1;
}

namespace {
// The order of start nodes: the higher style, then more distinct graph
// neighbours, more graph-neighbour entries, a higher degree.
struct NodeKey {
  // The defaulted comparison goes through the fields in the order declared, so moving one changes
  // which node is chosen. {8, 2, 3, 4} beats {8, 2, 2, 9}: the entries decide before the degree is
  // looked at.
  int style, neighbours, entries, degree;
  auto operator<=>(const NodeKey&) const = default;
};
NodeKey KeyOf(const SSymAutoLayoutNode* n) {
  return {n->m_nGraphStyle, n->CountGraphNeighbours(), static_cast<int>(n->m_graphNeighbours.size()),
          n->GetDegree()};
}
}  // namespace

SSymAutoLayoutNode* SSymAutoLayoutStruct::GetBestMovableNode(int unmarkedOnly) {
  // A forced node is returned even if it is placed or marked, so callers that want a free choice
  // clear it first.
  if (m_pForcedNext) return m_pForcedNext;
  SSymAutoLayoutNode* best = nullptr;
  NodeKey bestKey{};
  for (SSymAutoLayoutNode* n : m_pending) {
    if (n->m_bPlaced || (unmarkedOnly && n->m_nVertDir != 0)) continue;
    const NodeKey key = KeyOf(n);
    // The strict comparison leaves a tie with the node met first, the one with the lower identity.
    if (!best || key > bestKey) {
      best = n;
      bestKey = key;
    }
  }
  return best;
}

bool SSymAutoLayoutStruct::ShouldIsolateComplexGraphs(SSymAutoLayoutNode* node) const {
  // Counts distinct graph neighbours from m_graphNeighbours, so DetectGraphType has to have filled
  // that map first.
  return node && node->m_nGraphStyle == GraphStyleGraph && node->CountGraphNeighbours() >= 6;
}

// Finds the nodes no other node points to. A plain directed cycle has none and adds nothing; the
// result also counts nodes that were in `out` before the call.
int SSymAutoLayoutStruct::GetOrientedInitiatorNodes(SSymAutoLayoutNodeSet& out) const {
  for (SSymAutoLayoutNode* n : m_pending) {
    SSymAutoLayoutNodeSet pred;
    n->GetPredecessors(pred, false);
    if (pred.IsEmpty()) out.Add(n);
  }
  return out.GetCount();
}

// The part of the structure reached from `start` without crossing a node
// that has a grid place.
std::vector<SSymAutoLayoutNode*> SSymAutoLayoutStruct::CollectPart(SSymAutoLayoutNode* start,
                                                                   SSymAutoLayoutNodeSet& seen) {
  std::vector<SSymAutoLayoutNode*> part, todo{start};
  // The start node is not tested, so callers check its grid place, structure and `seen` first.
  seen.Add(start);
  while (!todo.empty()) {
    SSymAutoLayoutNode* n = todo.back();
    todo.pop_back();
    part.push_back(n);
    for (SSymAutoLayoutNode* b : n->m_adjacent)
      if (b->m_pStruct == this && b->m_nVertDir == 0 && seen.Add(b)) todo.push_back(b);
  }
  return part;
}

SSymAutoLayoutStruct* SSymAutoLayoutStruct::SplitOff(const std::vector<SSymAutoLayoutNode*>& part,
                                                      std::vector<SSymAutoLayoutStruct*>& added) {
  auto* split = new SSymAutoLayoutStruct(m_pSynonyms);
  split->m_pRun = m_pRun;
  added.push_back(split);
  // Links and adjacency are left as they are, so nodes of different structures can still be
  // neighbours; walks that must stay inside one compare m_pStruct. The new structure is handed on
  // through `added` and is not deleted here.
  for (SSymAutoLayoutNode* n : part) {
    m_pending.Remove(n);
    n->m_pStruct = split;
    split->m_pending.Add(n);
  }
  return split;
}

int SSymAutoLayoutStruct::SimplifyComplexGraphs(SSymAutoLayoutSymbolMap& map, std::vector<SSymAutoLayoutStruct*>& added) {
  if (m_pending.IsEmpty()) return 0;
  // Left set, it would be returned below in place of the best unmarked node.
  m_pForcedNext = nullptr;
  SSymAutoLayoutNode* start = GetBestMovableNode(1);
  if (!start || start->m_nGraphStyle != GraphStyleGraph) return 0;
  // Marks the start as having a grid place before the grid is built around it.
  start->m_nVertDir = -1;
  start->m_nHorzDir = 0;
  start->m_pLeft = start->m_pRight = start->m_pUp = nullptr;
  BuildGraphGrid(start, map);
  // A part of the graph the grid did not reach, and that still holds a graph
  // node, becomes a structure of its own; chains and trees that hang on the
  // grid stay and are placed with it.
  std::vector<SSymAutoLayoutNode*> order(m_pending.begin(), m_pending.end());
  SSymAutoLayoutNodeSet seen;
  for (SSymAutoLayoutNode* n : order) {
    // The walk goes over a copy because SplitOff shrinks m_pending; nodes already moved to another
    // structure are recognised here by m_pStruct.
    if (n->m_nVertDir != 0 || n->m_pStruct != this || seen.Contains(n)) continue;
    std::vector<SSymAutoLayoutNode*> part = CollectPart(n, seen);
    bool graph = false;
    for (SSymAutoLayoutNode* p : part) graph = graph || p->m_nGraphStyle == GraphStyleGraph;
    if (graph) SplitOff(part, added);
  }
  m_pForcedNext = nullptr;
  return 1;
}

int SSymAutoLayoutStruct::IsolateComplexGraph(SSymAutoLayoutNode* node, std::vector<SSymAutoLayoutStruct*>& added) {
  if (!node || node->m_pStruct != this) return 0;
  // The node starts a grid of its own; every part it joins, other than its
  // own leaves, becomes a structure.
  node->m_nVertDir = -1;
  node->m_nHorzDir = 0;
  std::vector<SSymAutoLayoutNode*> order(m_pending.begin(), m_pending.end());
  SSymAutoLayoutNodeSet seen;
  for (SSymAutoLayoutNode* n : order) {
    if (n == node || n->m_nVertDir != 0 || seen.Contains(n)) continue;
    std::vector<SSymAutoLayoutNode*> part = CollectPart(n, seen);
    // A lone node with at most one neighbour stays pending here. A complex node with one leaf and
    // a chain of three nodes keeps the leaf and gives up the chain.
    if (part.size() == 1 && part[0]->GetDegree() <= 1) continue;
    SplitOff(part, added);
  }
  return 1;
}

// ---- the rectangle and its shift ---------------------------------------------------------------------------

void SSymAutoLayoutStruct::ComputeClipRect() {
  // An all-zero rectangle stands for "not computed yet"; otherwise the call does nothing. Nodes
  // placed later are not taken in unless the rectangle is cleared first.
  if (m_rect.x1 || m_rect.y1 || m_rect.x2 || m_rect.y2) return;
  bool first = true;
  for (SSymAutoLayoutNode* n : m_placed) {
    SSymRect r = n->GetClipRect();
    if (first) {
      m_rect = r;
      m_rect.Normalize();
      first = false;
      continue;
    }
    // The corners go in as smallest x, largest y, largest x, smallest y, because the top edge has
    // the larger y here.
    m_rect = SSymRect(std::min(m_rect.GetMinX(), r.GetMinX()), std::max(m_rect.GetMaxY(), r.GetMaxY()),
                      std::max(m_rect.GetMaxX(), r.GetMaxX()), std::min(m_rect.GetMinY(), r.GetMinY()));
  }
}

void SSymAutoLayoutStruct::MoveStruct(LONG dx, LONG dy) {
  // A rectangle without extent, such as one not computed yet, gives no edges to hold to, so the
  // shift is applied unlimited.
  const bool point = m_rect.x1 == m_rect.x2 && m_rect.y1 == m_rect.y2;
  if (!point) {
    // In 64 bits: a shift and an edge near the limits must not wrap.
    const long long right = m_rect.GetMaxX(), left = m_rect.GetMinX(), top = m_rect.GetMaxY(),
                    bottom = m_rect.GetMinY();
    // The shift is cut so that the edge lands on the limit: right at 899950 with dx 100 leaves 50.
    if (dx > 0 && right + dx > kSymLayoutEdge) dx = static_cast<LONG>(kSymLayoutEdge - right);
    // A zero shift is tested here too and can turn into a move back inside: left at -900100 with
    // dx 0 gives 100.
    if (dx <= 0 && left + dx < -kSymLayoutEdge) dx = static_cast<LONG>(-kSymLayoutEdge - left);
    if (dy > 0 && top + dy > kSymLayoutEdge) dy = static_cast<LONG>(kSymLayoutEdge - top);
    if (dy <= 0 && bottom + dy < -kSymLayoutEdge) dy = static_cast<LONG>(-kSymLayoutEdge - bottom);
  }
  for (SSymAutoLayoutNode* n : m_placed) {
    n->Shift(dx, dy);
  }
  // The rectangle moves by the same limited shift as the nodes, so it still encloses them and need
  // not be computed again.
  m_rect.OffsetRect(dx, dy);
  m_bMoved = 1;
}
