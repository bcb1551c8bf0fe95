#include "sym/layout/symlayoutlabels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kvcore/scomwrap.h"
#include "sym/links/symlinetext.h"
#include "sym/links/sympolybase.h"
#include "sym/layout/symlayoutbox.h"
#include "sym/layout/symlayoutmove.h"
#include "sym/subobjects/symsubtext.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symintfview.h"

namespace {

using symlayout::Box;
using symlayout::BoxOf;
using symlayout::Holds;
using symlayout::Meet;
bool Inside(const Box& b, double x, double y) { return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1; }

struct Seg {
  double ax, ay, bx, by;
  int link;
};

// Where two segments cross inside both (parallel ones never do).
bool Cross(const Seg& p, const Seg& q, double* x, double* y) {
  const double rx = p.bx - p.ax, ry = p.by - p.ay, sx = q.bx - q.ax, sy = q.by - q.ay;
  const double den = rx * sy - ry * sx;
  if (den == 0) return false;
  const double qx = q.ax - p.ax, qy = q.ay - p.ay;
  const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
  if (t <= 0 || t >= 1 || u <= 0 || u >= 1) return false;
  *x = p.ax + t * rx;
  *y = p.ay + t * ry;
  return true;
}

// Whether a segment passes through a rectangle (clipped, Liang-Barsky).
bool Passes(const Seg& s, const Box& b) {
  double t0 = 0, t1 = 1;
  const double dx = s.bx - s.ax, dy = s.by - s.ay;
  const double num[4] = {s.ax - b.x0, b.x1 - s.ax, s.ay - b.y0, b.y1 - s.ay};
  const double den[4] = {-dx, dx, -dy, dy};
  for (int k = 0; k < 4; ++k) {
    if (den[k] == 0) {
      if (num[k] < 0) return false;
      continue;
    }
    const double t = num[k] / den[k];
    if (den[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

// A uniform grid of item numbers over the plane. A rectangle goes into
// every cell it meets (one of very many cells goes into a list every query
// walks); a segment into the cells along it.
class Grid {
 public:
  static constexpr double kCell = 3000;
  void AddBox(int id, const Box& b) {
    const long long cx0 = Cell(b.x0), cx1 = Cell(b.x1), cy0 = Cell(b.y0), cy1 = Cell(b.y1);
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 256) {
      m_wide.push_back(id);
      return;
    }
    for (long long cx = cx0; cx <= cx1; ++cx)
      for (long long cy = cy0; cy <= cy1; ++cy) m_cells[Key(cx, cy)].push_back(id);
  }
  // Every point of the segment lies within an eighth of a cell of a sample:
  // a query grown by that much meets a cell of every segment through it.
  void AddSegment(int id, const Seg& s) {
    const double len = std::hypot(s.bx - s.ax, s.by - s.ay);
    const int steps = std::max(1, static_cast<int>(std::ceil(len / (kCell / 4))));
    long long lastX = 0, lastY = 0;
    for (int i = 0; i <= steps; ++i) {
      const double t = double(i) / steps;
      const long long cx = Cell(s.ax + t * (s.bx - s.ax)), cy = Cell(s.ay + t * (s.by - s.ay));
      if (i > 0 && cx == lastX && cy == lastY) continue;
      m_cells[Key(cx, cy)].push_back(id);
      lastX = cx;
      lastY = cy;
    }
  }
  // Calls f(id) for the items of the cells the box meets (an item may come
  // more than once).
  template <class F>
  void Visit(const Box& query, F&& f) const {
    const Box b = query.Grown(kCell / 8 + 1);
    for (int id : m_wide) f(id);
    const long long cx0 = Cell(b.x0), cx1 = Cell(b.x1), cy0 = Cell(b.y0), cy1 = Cell(b.y1);
    for (long long cx = cx0; cx <= cx1; ++cx)
      for (long long cy = cy0; cy <= cy1; ++cy)
        if (auto it = m_cells.find(Key(cx, cy)); it != m_cells.end())
          for (int id : it->second) f(id);
  }

 private:
  static long long Cell(double v) { return static_cast<long long>(std::floor(v / kCell)); }
  static std::uint64_t Key(long long cx, long long cy) {
    return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint32_t>(cy);
  }
  std::unordered_map<std::uint64_t, std::vector<int>> m_cells;
  std::vector<int> m_wide;
};

struct Link {
  ISSymbol* symbol = nullptr;
  SSymPolyBase* poly = nullptr;
  SSymLineTextHelper* texts = nullptr;
  ISSymbol* ends[2] = {nullptr, nullptr};
  std::vector<SSymPoint> path;  // as drawn: from outline to outline
  bool placed = false;          // an end moved: its labels are to be cleared
};

struct Label {
  int link;
  int index;
  Box box;
};

// Everything a label keeps clear of, and the lines it prefers not to cover.
class Scene {
 public:
  std::vector<Link> links;
  std::vector<Box> blocks;  // symbols and arrowheads
  std::vector<Label> labels;
  std::vector<Seg> segments;

  void Index() {
    for (int i = 0; i < int(blocks.size()); ++i) m_blocks.AddBox(i, blocks[size_t(i)]);
    for (int i = 0; i < int(labels.size()); ++i) m_labels.AddBox(i, labels[size_t(i)].box);
    for (int i = 0; i < int(segments.size()); ++i) m_segments.AddSegment(i, segments[size_t(i)]);
    m_seen.assign(segments.size(), 0);
  }
  void Moved(int label, const Box& to) {
    labels[size_t(label)].box = to;
    m_labels.AddBox(label, to);  // the cells it left keep a stale number, checked against the box
  }

  // Whether a label standing on `b` would lie on a symbol, an arrowhead,
  // another label or a crossing; `lines` gets whether it covers a line of
  // another link.
  bool Blocked(const Box& b, int self, bool* lines) {
    bool hit = false;
    m_blocks.Visit(b, [&](int i) { hit = hit || Meet(b, blocks[size_t(i)]); });
    if (hit) return true;
    m_labels.Visit(b, [&](int i) { hit = hit || (i != self && Meet(b, labels[size_t(i)].box)); });
    if (hit) return true;
    const Box room = b.Grown(kSymLabelCrossingRoom);
    const int own = labels[size_t(self)].link;
    ++m_stamp;
    m_near.clear();
    *lines = false;
    m_segments.Visit(room, [&](int i) {
      if (m_seen[size_t(i)] == m_stamp) return;
      m_seen[size_t(i)] = m_stamp;
      const Seg& s = segments[size_t(i)];
      if (!Passes(s, room)) return;
      m_near.push_back(i);
      if (s.link != own && Passes(s, b)) *lines = true;
    });
    for (size_t i = 0; i < m_near.size(); ++i)
      for (size_t j = i + 1; j < m_near.size(); ++j) {
        const Seg &p = segments[size_t(m_near[i])], &q = segments[size_t(m_near[j])];
        double x = 0, y = 0;
        if (p.link != q.link && Cross(p, q, &x, &y) && Inside(room, x, y)) return true;
      }
    return false;
  }

 private:
  Grid m_blocks, m_labels, m_segments;
  std::vector<unsigned> m_seen;
  unsigned m_stamp = 0;
  std::vector<int> m_near;
};

// The line as drawn: its stored ends (the symbols' centres or attach
// points) cut where the end segments leave the end symbols.
std::vector<SSymPoint> DrawnPath(const Link& l) {
  const SSymListPt& pts = l.poly->ListPoints();
  std::vector<SSymPoint> path;
  for (int i = 0; i < pts.GetCount(); ++i) path.push_back(pts[i]);
  if (path.size() < 2) return path;
  for (int end : {0, 1}) {
    SComWrap<ISSymLinkable> outline(l.ends[end]);
    if (outline.IsNull()) continue;
    const size_t n = path.size();
    const SSymSegment seg = end == 0 ? SSymSegment(path[0], path[1]) : SSymSegment(path[n - 2], path[n - 1]);
    SSymPoint cut = end == 0 ? path[0] : path[n - 1];
    if (outline->GetIntersection(seg, &cut)) (end == 0 ? path[0] : path[n - 1]) = cut;
  }
  return path;
}

struct Candidate {
  double cost;
  double x, y;
};

// Places for a label of w by h along the path: on the line and beside it
// on either side, farther out ring by ring, the cheapest nearest to where
// it stands along the line and nearest the line.
std::vector<Candidate> Candidates(const std::vector<SSymPoint>& path, double w, double h, double cx, double cy) {
  std::vector<double> at(path.size(), 0);  // distance along the path
  for (size_t i = 1; i < path.size(); ++i)
    at[i] = at[i - 1] + std::hypot(double(path[i].x) - path[i - 1].x, double(path[i].y) - path[i - 1].y);
  const double total = at.back();
  if (total <= 0) return {};
  // Where the label stands now, along the path: its centre's nearest point.
  double here = total / 2, best = -1;
  for (size_t i = 1; i < path.size(); ++i) {
    const double ax = path[i - 1].x, ay = path[i - 1].y, dx = path[i].x - ax, dy = path[i].y - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((cx - ax) * dx + (cy - ay) * dy) / len2, 0.0, 1.0) : 0;
    const double d = std::hypot(ax + t * dx - cx, ay + t * dy - cy);
    if (best < 0 || d < best) {
      best = d;
      here = at[i - 1] + t * std::sqrt(len2);
    }
  }
  constexpr double kGap = 90;       // between a label beside its line and the line
  constexpr int kRings = 4;         // on the line, then three places out on each side
  constexpr double kRingCost = 500;  // a ring out weighs as much as this far along the line
  const double step = std::max({120.0, std::min(w, h) / 2, total / 160});
  std::vector<Candidate> out;
  size_t seg = 1;
  for (double s = 0; s <= total; s += step) {
    while (seg + 1 < path.size() && at[seg] < s) ++seg;
    const double len = at[seg] - at[seg - 1];
    if (len <= 0) continue;
    const double ux = (double(path[seg].x) - path[seg - 1].x) / len, uy = (double(path[seg].y) - path[seg - 1].y) / len;
    const double t = s - at[seg - 1];
    const double px = path[seg - 1].x + t * ux, py = path[seg - 1].y + t * uy;
    const double nx = -uy, ny = ux;
    const double reach = std::abs(nx) * w / 2 + std::abs(ny) * h / 2;  // half the label across the line
    for (int ring = 0; ring < kRings; ++ring) {
      const double cost = std::abs(s - here) + ring * kRingCost;
      if (ring == 0) {
        out.push_back({cost, px, py});
        continue;
      }
      const double off = reach + kGap + (ring - 1) * (std::min(w, h) + kGap);
      out.push_back({cost, px + nx * off, py + ny * off});
      out.push_back({cost, px - nx * off, py - ny * off});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
  return out;
}

bool IsLinkSymbol(ISSymDiagram* diagram, ISSymbol* s) {
  return (diagram && diagram->IsLink(s)) || !SComWrap<ISSymLink>(s).IsNull();
}

bool HasLabels(ISSymbol* s) {
  auto* texts = dynamic_cast<SSymLineTextHelper*>(SSymBase::FromInterface(s));
  if (!texts) return false;
  for (int k = 0; k < SSymLineTextHelper::TextCount; ++k)
    if (texts->GetLabel(k)) return true;
  return false;
}

// Whether a moved symbol is a labelled line or has one among its links:
// without, nothing more is read.
bool AnyLabelNear(const SComTable<ISSymbol>& moved) {
  for (int i = 0; i < moved.GetCount(); ++i) {
    ISSymbol* s = moved.GetAt(i);
    if (!s) continue;
    if (HasLabels(s)) return true;
    SComWrap<ISSymLinkable> linkable(s);
    if (linkable.IsNull()) continue;
    const SUnsortedComBag<ISSymLink>& links = linkable->GetLinks();
    for (int k = 0; k < links.GetCount(); ++k)
      if (HasLabels(SComWrap<ISSymbol>(links.GetAt(k)).Get())) return true;
  }
  return false;
}

// The room kept around a label: it does not touch what it keeps clear of.
constexpr double kMargin = 40;

}  // namespace

int SymLayoutClearLabels(ISSymDiagram* diagram, const SComTable<ISSymbol>& scope, const SComTable<ISSymbol>& moved) {
  if (!diagram || !AnyLabelNear(moved)) return 0;
  std::unordered_set<ISSymbol*> top;
  SymForEachDiagramSymbol(diagram, [&top](ISSymbol* s) { top.insert(s); });
  std::unordered_set<ISSymbol*> moving;
  for (int i = 0; i < moved.GetCount(); ++i) moving.insert(moved.GetAt(i));

  Scene scene;
  std::vector<ISSymbol*> nodes;
  std::unordered_set<ISSymbol*> seen;
  bool anyLabel = false;
  for (int i = 0; i < scope.GetCount(); ++i) {
    ISSymbol* s = scope.GetAt(i);
    if (!s || !seen.insert(s).second || !top.count(s) || s->IsHidden()) continue;
    if (!IsLinkSymbol(diagram, s)) {
      // Lines that are not links (a tree's branches) are no boxes.
      if (SComWrap<ISSymPolyline>(s).IsNull()) nodes.push_back(s);
      continue;
    }
    Link l;
    l.symbol = s;
    l.poly = dynamic_cast<SSymPolyBase*>(SSymBase::FromInterface(s));
    if (!l.poly) continue;
    l.texts = dynamic_cast<SSymLineTextHelper*>(l.poly);
    SComWrap<ISSymLink> link(s);
    for (int end : {0, 1}) {
      SComOut<ISSymbol> at;
      if (SUCCEEDED(link->GetAttachSym(end, &at)) && at) l.ends[end] = at.Get();
    }
    l.placed = l.ends[0] && l.ends[1] && (moving.count(l.ends[0]) || moving.count(l.ends[1]) || moving.count(s));
    if (l.texts && l.placed)
      for (int k = 0; k < SSymLineTextHelper::TextCount; ++k)
        if (l.texts->GetLabel(k)) anyLabel = true;
    scene.links.push_back(l);
  }
  // Nothing to clear: nothing more is read.
  if (!anyLabel) return 0;

  // The symbols that hold no other symbol; those that do are a background.
  std::vector<Box> boxes;
  for (ISSymbol* s : nodes) boxes.push_back(BoxOf(s->GetClipRect(0, 0)));
  {
    Grid all;
    for (int i = 0; i < int(boxes.size()); ++i) all.AddBox(i, boxes[size_t(i)]);
    for (size_t i = 0; i < boxes.size(); ++i) {
      bool holds = false;
      all.Visit(boxes[i], [&](int j) {
        holds = holds || (size_t(j) != i && Holds(boxes[i], boxes[size_t(j)]) &&
                          (boxes[i].Width() > boxes[size_t(j)].Width() || boxes[i].Height() > boxes[size_t(j)].Height()));
      });
      if (!holds && boxes[i].Width() > 0 && boxes[i].Height() > 0) scene.blocks.push_back(boxes[i]);
    }
  }
  for (int li = 0; li < int(scene.links.size()); ++li) {
    Link& l = scene.links[size_t(li)];
    for (int slot = 0; slot < 4; ++slot)
      if (SSymArrow* a = l.poly->GetArrowHead(slot)) {
        a->PlaceOnLine();  // where the next drawing puts it
        scene.blocks.push_back(BoxOf(a->GetClipRect(0, 0)));
      }
    l.path = DrawnPath(l);
    for (size_t i = 1; i < l.path.size(); ++i)
      scene.segments.push_back({double(l.path[i - 1].x), double(l.path[i - 1].y), double(l.path[i].x),
                                double(l.path[i].y), li});
    // (A label has the size its measure gives it: its size is settled as
    // what it depends on changes.)
    if (!l.texts) continue;
    for (int k = 0; k < SSymLineTextHelper::TextCount; ++k) {
      SSymSubText* t = l.texts->GetLabel(k);
      if (!t || t->IsHidden() || t->Text().IsEmpty()) continue;
      const SSymRect r = t->GetClipRect(0, 0);
      if (r.IsDegenerate()) continue;
      scene.labels.push_back({li, k, BoxOf(r)});
    }
  }
  scene.Index();

  int movedLabels = 0;
  for (int i = 0; i < int(scene.labels.size()); ++i) {
    const Label label = scene.labels[size_t(i)];
    const Link& l = scene.links[size_t(label.link)];
    if (!l.placed || l.path.size() < 2) continue;
    bool lines = false;
    const double w = label.box.Width(), h = label.box.Height();
    const double cx = (label.box.x0 + label.box.x1) / 2, cy = (label.box.y0 + label.box.y1) / 2;
    if (!scene.Blocked(label.box.Grown(kMargin), i, &lines)) {
      // A clear label keeps its place as its line's: it stays clear when
      // it takes another size or its line is moved with its symbols.
      if (SSymSubText* t = l.texts->GetLabel(label.index)) {
        const SSymRect r = t->GetClipRect(0, 0);
        l.texts->PlaceLabelAt(label.index, SSymPoint(static_cast<LONG>((static_cast<long long>(r.x1) + r.x2) / 2),
                                                     static_cast<LONG>((static_cast<long long>(r.y1) + r.y2) / 2)));
      }
      continue;
    }
    // The nearest place that covers no other line, else the nearest clear one.
    const Candidate* chosen = nullptr;
    const Candidate* fallback = nullptr;
    const std::vector<Candidate> candidates = Candidates(l.path, w, h, cx, cy);
    for (const Candidate& c : candidates) {
      const Box b{c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
      if (scene.Blocked(b.Grown(kMargin), i, &lines)) continue;
      if (!lines) {
        chosen = &c;
        break;
      }
      if (!fallback) fallback = &c;
    }
    if (!chosen) chosen = fallback;
    if (!chosen) continue;
    const SSymPoint centre(static_cast<LONG>(std::lround(chosen->x)), static_cast<LONG>(std::lround(chosen->y)));
    if (!l.texts->PlaceLabelAt(label.index, centre)) continue;
    if (SSymSubText* t = l.texts->GetLabel(label.index)) scene.Moved(i, BoxOf(t->GetClipRect(0, 0)));
    ++movedLabels;
  }
  return movedLabels;
}

SSymSize SymLayoutLabelExtent(ISSymDiagram* diagram, const SComTable<ISSymbol>& scope) {
  SSymSize most(0, 0);
  if (!diagram) return most;
  for (int i = 0; i < scope.GetCount(); ++i) {
    ISSymbol* s = scope.GetAt(i);
    if (!s || s->IsHidden() || !IsLinkSymbol(diagram, s)) continue;
    auto* texts = dynamic_cast<SSymLineTextHelper*>(SSymBase::FromInterface(s));
    if (!texts) continue;
    for (int k = 0; k < SSymLineTextHelper::TextCount; ++k) {
      SSymSubText* t = texts->GetLabel(k);
      if (!t || t->IsHidden() || t->Text().IsEmpty()) continue;
      const Box b = BoxOf(t->GetClipRect(0, 0));
      most.cx = std::max<LONG>(most.cx, static_cast<LONG>(b.Width()));
      most.cy = std::max<LONG>(most.cy, static_cast<LONG>(b.Height()));
    }
  }
  return most;
}
