// What a reader sees of links and their labels, measured on the symbols
// themselves: each link as drawn (from outline to outline), its labels'
// rectangles and its arrowheads' rectangles (placed as the last drawing
// placed them), and the faults a reader trips over: a label on a symbol's
// box, on an arrowhead, on another label or over a crossing of two links
// (where the bridge is drawn), and an arrowhead reaching into a box over
// its texts. Draw the symbols once before reading them: the arrowheads
// take their places while they draw.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kvcore/scomwrap.h"
#include "sym/links/symarrow.h"
#include "sym/links/symlinetext.h"
#include "sym/links/sympolybase.h"
#include "sym/symbol/symintflink.h"

namespace kvtest {

struct DrawnLabel {
  std::string text;
  SSymRect rect;  // normalised
};

struct DrawnLink {
  std::string name;  // its centre label's text, else "a link"
  std::vector<SSymPoint> path;  // as drawn: from outline to outline
  std::vector<DrawnLabel> labels;
  std::vector<SSymRect> arrows;
  double arrowLength = 0;  // the longest arrowhead, tip to base
  std::vector<SSymRect> ends;  // the symbols it joins (normalised)
};

inline double PathLength(const std::vector<SSymPoint>& path) {
  double total = 0;
  for (std::size_t i = 1; i < path.size(); ++i)
    total += std::hypot(static_cast<double>(path[i].x) - path[i - 1].x, static_cast<double>(path[i].y) - path[i - 1].y);
  return total;
}

// Where the segments a-b and c-d cross inside both (false when parallel).
inline bool SegmentsCross(const SSymPoint& a, const SSymPoint& b, const SSymPoint& c, const SSymPoint& d, double* x,
                          double* y) {
  const double rx = static_cast<double>(b.x) - a.x, ry = static_cast<double>(b.y) - a.y;
  const double sx = static_cast<double>(d.x) - c.x, sy = static_cast<double>(d.y) - c.y;
  const double den = rx * sy - ry * sx;
  if (den == 0) return false;
  const double qx = static_cast<double>(c.x) - a.x, qy = static_cast<double>(c.y) - a.y;
  const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
  if (t <= 0 || t >= 1 || u <= 0 || u >= 1) return false;
  *x = a.x + t * rx;
  *y = a.y + t * ry;
  return true;
}

// The rectangle (normalised, y up) grown by m on every side.
inline SSymRect GrownRect(SSymRect r, LONG m) {
  r.Normalize();
  return SSymRect(r.x1 - m, r.y1 + m, r.x2 + m, r.y2 - m);
}
inline bool RectHolds(const SSymRect& r, double x, double y) {
  return x >= r.x1 && x <= r.x2 && y <= r.y1 && y >= r.y2;
}
inline bool RectsMeet(SSymRect a, SSymRect b) {
  a.Normalize();
  b.Normalize();
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y2 < b.y1 && b.y2 < a.y1;
}

// The link as drawn, or nothing (an empty path) for a symbol that is not a
// line of points.
inline DrawnLink ReadDrawnLink(ISSymbol* symbol) {
  DrawnLink d;
  auto* line = dynamic_cast<SSymPolyBase*>(SSymBase::FromInterface(symbol));
  if (!line) return d;
  for (int i = 0; i < line->ListPt.GetCount(); ++i) d.path.push_back(line->ListPt[i]);
  SComWrap<ISSymLink> link(symbol);
  if (d.path.size() >= 2 && !link.IsNull()) {
    // The stored points run between the symbols' centres: the drawn line
    // starts and ends where the end segments leave the symbols.
    for (int end : {0, 1}) {
      SComOut<ISSymbol> at;
      if (link->GetAttachSym(end, &at) != S_OK || !at) continue;
      d.ends.push_back(at.Get()->GetClipRect(0, 0).Normalize());
      SComWrap<ISSymLinkable> outline(at.Get());
      const std::size_t n = d.path.size();
      SSymPoint& p = end == 0 ? d.path[0] : d.path[n - 1];
      const SSymSegment seg = end == 0 ? SSymSegment(d.path[0], d.path[1]) : SSymSegment(d.path[n - 2], d.path[n - 1]);
      SSymPoint cut = p;
      if (!outline.IsNull() && outline->GetIntersection(seg, &cut)) p = cut;
    }
  }
  if (auto* texts = dynamic_cast<SSymLineTextHelper*>(line)) {
    for (int i = 0; i < SSymLineTextHelper::TextCount; ++i) {
      SSymSubText* label = texts->GetLabel(i);
      if (!label || label->IsHidden() || label->Text().IsEmpty()) continue;
      SSymRect r = label->GetClipRect(0, 0);
      r.Normalize();
      d.labels.push_back({label->Text().ToUtf8(), r});
    }
  }
  d.name = d.labels.empty() ? std::string("a link") : d.labels.front().text;
  if (SSymLineTextHelper* texts = dynamic_cast<SSymLineTextHelper*>(line); texts && texts->GetLabel(0))
    d.name = texts->GetLabel(0)->Text().ToUtf8();
  for (int slot = 0; slot < 4; ++slot)
    if (SSymArrow* a = line->GetArrowHead(slot)) {
      d.arrows.push_back(a->GetClipRect(0, 0));
      const SSymPoint tip = a->GetTip(), base = a->GetBase();
      d.arrowLength =
          std::max(d.arrowLength, std::hypot(static_cast<double>(tip.x) - base.x, static_cast<double>(tip.y) - base.y));
    }
  return d;
}

// A crossing shows as a bridge: a label keeps this far from it too.
inline constexpr LONG kBridgeRoom = 150;
// An arrowhead reaching more than a pixel into a box covers the first
// letters of its texts.
inline constexpr LONG kArrowPixel = 75;

// Every fault of the links' labels among the boxes, one line each (empty
// when a reader sees every label clear).
inline std::vector<std::string> LabelFaults(const std::vector<DrawnLink>& links, const std::vector<SSymRect>& boxes) {
  std::vector<std::string> faults;
  auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
  struct Crossing {
    double x, y;
    const DrawnLink *a, *b;
  };
  std::vector<Crossing> crossings;
  for (std::size_t a = 0; a < links.size(); ++a)
    for (std::size_t b = a + 1; b < links.size(); ++b)
      for (std::size_t p = 1; p < links[a].path.size(); ++p)
        for (std::size_t q = 1; q < links[b].path.size(); ++q) {
          double x = 0, y = 0;
          if (SegmentsCross(links[a].path[p - 1], links[a].path[p], links[b].path[q - 1], links[b].path[q], &x, &y))
            crossings.push_back({x, y, &links[a], &links[b]});
        }
  std::vector<const DrawnLabel*> all;
  for (const DrawnLink& l : links)
    for (const DrawnLabel& label : l.labels) all.push_back(&label);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const DrawnLabel& label = *all[i];
    for (const SSymRect& b : boxes)
      if (RectsMeet(label.rect, b)) faults.push_back(quoted(label.text) + " lies on a box");
    for (std::size_t j = i + 1; j < all.size(); ++j)
      if (RectsMeet(label.rect, all[j]->rect)) faults.push_back(quoted(label.text) + " and " + quoted(all[j]->text) + " overlap");
    const SSymRect covered = GrownRect(label.rect, kBridgeRoom);
    for (const DrawnLink& a : links)
      for (const SSymRect& arrow : a.arrows)
        if (RectsMeet(label.rect, arrow)) faults.push_back(quoted(label.text) + " covers an arrowhead of " + quoted(a.name));
    for (const Crossing& c : crossings)
      if (RectHolds(covered, c.x, c.y))
        faults.push_back(quoted(label.text) + " covers the crossing of " + quoted(c.a->name) + " and " + quoted(c.b->name));
  }
  return faults;
}

// Every arrowhead that reaches into a box, one line each.
inline std::vector<std::string> ArrowheadFaults(const std::vector<DrawnLink>& links, const std::vector<SSymRect>& boxes) {
  std::vector<std::string> faults;
  for (const DrawnLink& l : links)
    for (const SSymRect& b : boxes) {
      const SSymRect inside = GrownRect(b, -kArrowPixel);
      for (const SSymRect& arrow : l.arrows)
        if (RectsMeet(arrow, inside)) faults.push_back("an arrowhead of \"" + l.name + "\" reaches into a box");
    }
  return faults;
}

// Whether the segment a-b runs through the inside of r (normalised, y up).
inline bool SegmentEntersRect(const SSymPoint& a, const SSymPoint& b, const SSymRect& r) {
  double t0 = 0, t1 = 1;
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  // Each side p * t <= q keeps the part of the segment on the inner side.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(a.x) - r.x1, static_cast<double>(r.x2) - a.x,
                       static_cast<double>(a.y) - r.y2, static_cast<double>(r.y1) - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] <= 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  return t0 < t1;
}

// Every link that runs through a box other than the ones it joins (or
// the boxes inside those), one line each. A line along a box's edge, less
// than a pixel inside, is no fault.
inline std::vector<std::string> PathFaults(const std::vector<DrawnLink>& links, const std::vector<SSymRect>& boxes) {
  std::vector<std::string> faults;
  for (const DrawnLink& l : links)
    for (const SSymRect& b : boxes) {
      if (std::any_of(l.ends.begin(), l.ends.end(), [&](const SSymRect& e) {
            return b.x1 >= e.x1 && b.x2 <= e.x2 && b.y1 <= e.y1 && b.y2 >= e.y2;
          }))
        continue;
      const SSymRect inside = GrownRect(b, -kArrowPixel);
      for (std::size_t i = 1; i < l.path.size(); ++i)
        if (SegmentEntersRect(l.path[i - 1], l.path[i], inside)) {
          faults.push_back("\"" + l.name + "\" runs through the box at (" + std::to_string(b.x1) + ", " +
                           std::to_string(b.y1) + ")");
          break;
        }
    }
  return faults;
}

}  // namespace kvtest
