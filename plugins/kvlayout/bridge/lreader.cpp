/*
 * Turns diagram symbols into the engine's graph, with a parallel list of symbols so results can be
 * matched back by index. ReadRun handles a layout run and also fills the request from its options;
 * ReadDiagram takes the whole diagram with every node fixed. Both drive one Reader, which must be
 * given the nodes before the links, because a link is accepted only when both its ends resolve to
 * nodes already indexed. CentresOf later measures the same symbols again from the same layout
 * areas.
 */
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "plugins/kvlayout/bridge/lsymbols.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/foundation/symlistpt.h"
#include "kvrep/srepintf.h"
#include "sym/layout/symlayoutmove.h"
#include "sym/symbol/symattrvalues.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintflink.h"

namespace kvl {

namespace {
// The attribute that tells what a person did to a link's route.
// Composites nest shallowly; the bound keeps a corrupt owner chain finite.
constexpr int kMaxNesting = 64;
constexpr double kMaxSpacing = 100000;

// Reader takes this set once, when it is built, and uses it to turn away symbols that are nested
// or belong to another diagram.
std::unordered_set<ISSymbol*> TopLevel(ISSymDiagram* diagram) {
  std::unordered_set<ISSymbol*> out;
  SymForEachDiagramSymbol(diagram, [&out](ISSymbol* s) { out.insert(s); });
  return out;
}

// Wider than the test in AddLink, which needs ISSymLink: a symbol that only the diagram calls a
// link becomes neither node nor edge.
bool IsLink(ISSymDiagram* diagram, ISSymbol* s) { return diagram->IsLink(s) || !SComWrap<ISSymLink>(s).IsNull(); }

// A link without the attribute, or with a value outside the known states, counts as untouched.
// UserRoute is tested first, so it wins over the range check for the ends.
LRouteKeep KeepOf(ISSymbol* link) {
  SComWrap<ISRepObject, &IID_ISRepObject> obj(link);
  SRepVariant value;
  if (obj.IsNull() || FAILED(obj->GetAttribute(SymAttr::ARState, &value))) return LRouteKeep::Nothing;
  const LONG state = value.GetLONG();
  if (state == SymRouting::UserRoute) return LRouteKeep::Route;
  return state >= SymRouting::SourceEnd && state <= SymRouting::BothEnds ? LRouteKeep::Ends : LRouteKeep::Nothing;
}

class Reader {
 public:
  Reader(ISSymDiagram* diagram, LGraph& graph, LSymbols& symbols)
      : m_diagram(diagram), m_top(TopLevel(diagram)), m_graph(graph), m_symbols(symbols) {}

  // The first call for a symbol decides its fixed flag, since later calls for it return at once.
  // Callers therefore add the movable symbols before the obstacles.
  void AddNode(ISSymbol* s, bool fixed, const SSymValueMap<ISSymbol*>* groups) {
    if (!s || !m_top.count(s) || m_index.count(s) || s->IsHidden() || IsLink(m_diagram, s)) return;
    SSymRect r = SymLayoutAreaOf(s);
    // Puts the corners in order, so the box never has a negative width or height.
    r.Normalize();
    LNode node;
    node.box = {double(r.GetMinX()), double(r.GetMinY()), double(r.GetMaxX()), double(r.GetMaxY())};
    node.fixed = fixed;
    if (groups && !SComWrap<ISSymCompSym>(s).IsNull())
      if (const SRepVariant* id = groups->Find(s)) node.group = id->GetLONG();
    // The index is taken before the push, and both lists grow together; NodeOf and the writer rely
    // on that match.
    m_index[s] = static_cast<int>(m_graph.nodes.size());
    m_graph.nodes.push_back(node);
    m_symbols.nodes.push_back(s);
  }

  // May be called again for the same link, as ReadRun does when subset and scope overlap; only the
  // first accepted call adds an edge.
  void AddLink(ISSymbol* s) {
    if (!s || !m_top.count(s) || m_links.count(s) || s->IsHidden()) return;
    SComWrap<ISSymLink> link(s);
    if (link.IsNull()) return;
    SComOut<ISSymbol> first, second;
    link->GetAttachSym(0, &first);
    link->GetAttachSym(1, &second);
    if (!first || !second) return;
    const int from = NodeOf(first.Get()), to = NodeOf(second.Get());
    if (from < 0 || to < 0) return;
    // Two symbols inside one composite: the composite's own business.
    if (from == to && first.Get() != second.Get()) return;
    // A link from a symbol to itself gets this far and is kept as an edge with equal ends.
    LEdge edge;
    edge.from = from;
    edge.to = to;
    SComWrap<ISSymPolyline> poly(s);
    SSymListPt points;
    // A link with no readable polyline still becomes an edge, just with no points.
    if (!poly.IsNull() && SUCCEEDED(poly->GetListPt(points)))
      for (int i = 0; i < points.GetCount(); ++i) edge.points.push_back({double(points[i].x), double(points[i].y)});
    edge.keep = KeepOf(s);
    m_links.insert(s);
    m_graph.edges.push_back(std::move(edge));
    m_symbols.links.push_back(s);
  }

 private:
  // The node a link's end belongs to: the symbol, or the composite it is in.
  int NodeOf(ISSymbol* end) {
    SComWrap<ISSymbol> at(end);
    // Climbs from the end through its owners until one is an indexed node. An end two composites
    // deep finds the outer one on the third pass. Running out of owners, or passing the bound,
    // gives -1 and AddLink drops the link.
    for (int depth = 0; !at.IsNull() && depth < kMaxNesting; ++depth) {
      if (auto it = m_index.find(at.Get()); it != m_index.end()) return it->second;
      SComOut<ISSymOwner> owner;
      if (FAILED(at->GetOwner(&owner)) || !owner) return -1;
      at = SComWrap<ISSymbol>(owner.Get());
    }
    return -1;
  }

  ISSymDiagram* m_diagram;
  std::unordered_set<ISSymbol*> m_top;
  std::unordered_map<ISSymbol*, int> m_index;
  std::unordered_set<ISSymbol*> m_links;
  LGraph& m_graph;
  LSymbols& m_symbols;
};

// A negative number means "not set": -1 gives the fallback, 0 stays 0, and 250000 is cut to
// 100000.
double Spacing(LONG v, double fallback) { return v < 0 ? fallback : std::min<double>(v, kMaxSpacing); }

// The library hands the engine's own spacings unless told otherwise: the
// library cannot see the engine (it loads it at run time), so the two are
// held together here, where both are seen.
constexpr SSymAutoLayoutParam::EngineNumbers kHanded = SSymAutoLayoutParam::DefaultEngineNumbers;
// Slots 3 to 6 are the ones ReadRun reads as spacings, in this order. Changing a default on one
// side alone stops the build.
static_assert(kHanded[3] == LSpacing{}.node && kHanded[4] == LSpacing{}.layer && kHanded[5] == LSpacing{}.edgeNode &&
              kHanded[6] == LSpacing{}.edgeEdge);

// A seed from the graph itself: the same diagram gives the same layout.
std::uint64_t SeedOf(const LGraph& graph) {
  // Mixes node sizes and edge ends in graph order, but no positions or routes, so moving symbols
  // about keeps the seed while resizing or reordering them can change it. Fractions are dropped
  // before mixing.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](double v) {
    h ^= static_cast<std::uint64_t>(static_cast<long long>(v));
    h *= 1099511628211ull;
  };
  for (const LNode& n : graph.nodes) mix(n.box.Width()), mix(n.box.Height());
  for (const LEdge& e : graph.edges) mix(e.from), mix(e.to);
  return h;
}
}  // namespace

LStatus ReadRun(const SSymAutoLayoutParam& param, LGraph& graph, LSymbols& symbols, LRequest& request) {
  ISSymDiagram* diagram = param.GetDiagram();
  const SComTable<ISSymbol>* subset = param.m_pSubset;
  // Either table may be missing. With only a subset there are no obstacles; with only a scope,
  // everything in it may move.
  const SComTable<ISSymbol>* scope = param.m_pScope ? param.m_pScope : subset;
  if (!diagram || !scope) return LStatus::BadInput;
  if (!subset) subset = scope;
  const SSymAutoLayoutParam::ValueMaps& maps = param.GetValueMaps();
  const SSymValueMap<ISSymbol*>* groups = maps.Find(SSymAutoLayoutValueMapKey::CompositeGroup);

  Reader reader(diagram, graph, symbols);
  std::unordered_set<ISSymbol*> moving;
  for (int i = 0; i < subset->GetCount(); ++i) moving.insert(subset->GetAt(i));
  for (int i = 0; i < subset->GetCount(); ++i) reader.AddNode(subset->GetAt(i), false, groups);
  // Whatever the scope adds beyond the subset stays where it is and is laid out around.
  for (int i = 0; i < scope->GetCount(); ++i)
    if (!moving.count(scope->GetAt(i))) reader.AddNode(scope->GetAt(i), true, groups);
  for (const SComTable<ISSymbol>* table : {subset, scope})
    for (int i = 0; i < table->GetCount(); ++i) reader.AddLink(table->GetAt(i));

  const SSymAutoLayoutParam::SOptions& o = param.m_options;
  // Checked before the cast, so request.style always holds a value within the enum's range. The
  // graph is already filled when this returns.
  if (o.m_nStyle < 0 || o.m_nStyle > static_cast<LONG>(LStyle::Snowflake)) return LStatus::Unsupported;
  request.style = static_cast<LStyle>(o.m_nStyle);
  // Counted from TopToBottom, so that placement gives 0 and the next three values give 1 to 3.
  // Anything else falls back to TopToBottom.
  const LONG placement = o.m_nPlacement - SSymAutoLayoutPlacement::TopToBottom;
  request.orientation = placement >= 0 && placement <= 3 ? static_cast<LOrientation>(placement) : LOrientation::TopToBottom;
  request.keepNodes = o.m_nMode != 0;
  request.oneCircle = o.m_nPlacement == SSymAutoLayoutPlacement::Cycle;
  const SSymAutoLayoutParam::EngineNumbers& n = param.m_engineNumbers;
  const LSpacing defaults;
  request.spacing = {Spacing(n[3], defaults.node), Spacing(n[4], defaults.layer), Spacing(n[5], defaults.edgeNode),
                     Spacing(n[6], defaults.edgeEdge)};
  // The derived seed needs the finished graph, so this has to follow the AddNode and AddLink
  // passes.
  request.seed = n[2] >= 0 ? static_cast<std::uint64_t>(n[2]) : SeedOf(graph);
  return LStatus::Ok;
}

std::vector<LPoint> CentresOf(const LSymbols& symbols) {
  std::vector<LPoint> out;
  out.reserve(symbols.nodes.size());
  for (ISSymbol* s : symbols.nodes) {
    SSymRect r = SymLayoutAreaOf(s);
    r.Normalize();
    // Halves are kept: a box from 10 to 15 has its centre at 12.5.
    out.push_back({(double(r.GetMinX()) + double(r.GetMaxX())) / 2, (double(r.GetMinY()) + double(r.GetMaxY())) / 2});
  }
  return out;
}

LStatus ReadDiagram(ISSymDiagram* diagram, LGraph& graph, LSymbols& symbols) {
  if (!diagram) return LStatus::BadInput;
  SComTable<ISSymbol> all;
  SymForEachDiagramSymbol(diagram, [&all](ISSymbol* s) { all.Add(s); });
  Reader reader(diagram, graph, symbols);
  // No groups are passed, so composites keep the node's default group.
  for (int i = 0; i < all.GetCount(); ++i) reader.AddNode(all.GetAt(i), true, nullptr);
  for (int i = 0; i < all.GetCount(); ++i) reader.AddLink(all.GetAt(i));
  return LStatus::Ok;
}

}  // namespace kvl
