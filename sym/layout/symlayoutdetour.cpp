#include "sym/layout/symlayoutdetour.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "kvcore/scomwrap.h"
#include "sym/layout/symlayoutbox.h"
#include "sym/layout/symlayoutmove.h"
#include "sym/links/sympolybase.h"
#include "sym/symbol/symintflink.h"

namespace {

using symlayout::Box;
using symlayout::BoxOf;
using symlayout::Holds;
using symlayout::Meet;

// Whether the segment p-q runs through the inside of b (touching its edge
// does not count).
bool Passes(const SSymPoint& p, const SSymPoint& q, const Box& b) {
  double t0 = 0, t1 = 1;
  const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
  const double num[4] = {p.x - b.x0, b.x1 - p.x, p.y - b.y0, b.y1 - p.y};
  const double den[4] = {-dx, dx, -dy, dy};
  for (int k = 0; k < 4; ++k) {
    if (den[k] == 0) {
      if (num[k] <= 0) return false;
    } else {
      const double t = num[k] / den[k];
      if (den[k] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
    }
  }
  return t0 < t1;
}

double Length(const std::vector<SSymPoint>& path) {
  double total = 0;
  for (size_t i = 1; i < path.size(); ++i) total += std::hypot(double(path[i].x) - path[i - 1].x, double(path[i].y) - path[i - 1].y);
  return total;
}

// A line grazing a symbol's edge, less than this inside, is not in its way.
constexpr double kGraze = 75;
// How far a channel beside a symbol keeps from it.
constexpr LONG kChannelGap = 600;

bool IsLinkSymbol(ISSymDiagram* diagram, ISSymbol* s) {
  return (diagram && diagram->IsLink(s)) || !SComWrap<ISSymLink>(s).IsNull();
}

}  // namespace

int SymLayoutDetourLinks(ISSymDiagram* diagram, const SComTable<ISSymbol>& scope, const SComTable<ISSymbol>& moved) {
  if (!diagram) return 0;
  std::unordered_set<ISSymbol*> top;
  SymForEachDiagramSymbol(diagram, [&top](ISSymbol* s) { top.insert(s); });
  std::unordered_set<ISSymbol*> moving;
  for (int i = 0; i < moved.GetCount(); ++i) moving.insert(moved.GetAt(i));

  std::vector<ISSymbol*> links;
  std::vector<Box> all;
  std::unordered_set<ISSymbol*> seen;
  for (int i = 0; i < scope.GetCount(); ++i) {
    ISSymbol* s = scope.GetAt(i);
    if (!s || !seen.insert(s).second || !top.count(s) || s->IsHidden()) continue;
    if (IsLinkSymbol(diagram, s)) links.push_back(s);
    else if (SComWrap<ISSymPolyline>(s).IsNull()) all.push_back(BoxOf(s->GetClipRect(0, 0)));
  }
  // The symbols that hold no other are the obstacles.
  std::vector<Box> blocks;
  for (size_t i = 0; i < all.size(); ++i) {
    bool holds = false;
    for (size_t j = 0; j < all.size() && !holds; ++j)
      holds = j != i && Holds(all[i], all[j]) &&
              (all[i].x1 - all[i].x0 > all[j].x1 - all[j].x0 || all[i].y1 - all[i].y0 > all[j].y1 - all[j].y0);
    if (!holds && all[i].x1 > all[i].x0 && all[i].y1 > all[i].y0) blocks.push_back(all[i]);
  }

  int bent = 0;
  for (ISSymbol* s : links) {
    auto* poly = dynamic_cast<SSymPolyBase*>(SSymBase::FromInterface(s));
    SComWrap<ISSymLink> link(s);
    if (!poly || link.IsNull()) continue;
    ISSymbol* ends[2] = {nullptr, nullptr};
    SComOut<ISSymbol> held[2];
    for (int end : {0, 1})
      if (SUCCEEDED(link->GetAttachSym(end, &held[end])) && held[end]) ends[end] = held[end].Get();
    if (!ends[0] || !ends[1] || ends[0] == ends[1]) continue;
    if (!moving.count(s) && !moving.count(ends[0]) && !moving.count(ends[1])) continue;
    const Box a = BoxOf(ends[0]->GetClipRect(0, 0)), b = BoxOf(ends[1]->GetClipRect(0, 0));
    // What lies on, in or around an end is part of that end's place.
    std::vector<Box> inWay;
    for (const Box& k : blocks)
      if (!Meet(k, a) && !Meet(k, b)) inWay.push_back({k.x0 + kGraze, k.y0 + kGraze, k.x1 - kGraze, k.y1 - kGraze});
    auto clear = [&](const std::vector<SSymPoint>& path) {
      for (size_t i = 1; i < path.size(); ++i)
        for (const Box& k : inWay)
          if (k.x0 < k.x1 && k.y0 < k.y1 && Passes(path[i - 1], path[i], k)) return false;
      return true;
    };
    std::vector<SSymPoint> path;
    for (int i = 0; i < poly->ListPt.GetCount(); ++i) path.push_back(poly->ListPt[i]);
    if (path.size() < 2 || clear(path)) continue;

    // Bends at right angles from the line's ends (where it leaves its
    // symbols from): one bend at either corner, or two with the middle run
    // in a channel beside a symbol in the way (or an end), or halfway.
    const SSymPoint p = path.front(), q = path.back();
    std::vector<LONG> xs{(p.x + q.x) / 2}, ys{(p.y + q.y) / 2};
    auto channels = [&](const Box& k) {
      xs.push_back(LONG(k.x0) - kChannelGap);
      xs.push_back(LONG(k.x1) + kChannelGap);
      ys.push_back(LONG(k.y0) - kChannelGap);
      ys.push_back(LONG(k.y1) + kChannelGap);
    };
    channels(a);
    channels(b);
    for (const Box& k : inWay)
      for (size_t i = 1; i < path.size(); ++i)
        if (Passes(path[i - 1], path[i], k)) {
          channels({k.x0 - kGraze, k.y0 - kGraze, k.x1 + kGraze, k.y1 + kGraze});
          break;
        }
    std::vector<std::vector<SSymPoint>> tries{{p, SSymPoint(q.x, p.y), q}, {p, SSymPoint(p.x, q.y), q}};
    for (LONG x : xs) tries.push_back({p, SSymPoint(x, p.y), SSymPoint(x, q.y), q});
    for (LONG y : ys) tries.push_back({p, SSymPoint(p.x, y), SSymPoint(q.x, y), q});
    const std::vector<SSymPoint>* best = nullptr;
    double bestLength = 0;
    for (const auto& t : tries) {
      if (!clear(t)) continue;
      const double length = Length(t);
      if (!best || length < bestLength) {
        best = &t;
        bestLength = length;
      }
    }
    if (!best) continue;
    SSymListPt points;
    for (const SSymPoint& pt : *best)
      if (points.GetCount() == 0 || !(points[points.GetCount() - 1] == pt)) points.Add(pt);
    if (SUCCEEDED(poly->SetListPt(points, 0, 0, 0))) ++bent;
  }
  return bent;
}
