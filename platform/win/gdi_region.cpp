// Regions (bands of spans in device units), the region calls and the
// rectangle helpers.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "win/gdi_internal_p.h"

namespace kvgdi {

// Keeps a region as bands of rows from top to bottom, each naming a slice of one shared span
// array, with right and bottom edges outside. Areas are built band by band through PushBand, which
// joins touching bands with the same spans; the complexity answer and the equality test rely on
// that joined form. Curves and polygons are filled by cairo into a mask without antialiasing and
// read back row by row. The handle calls look up a RegionObj, work on its Rgn and keep, move or
// drop the curve outline stored beside it. The rectangle helpers at the end work on plain RECTs
// alone.
Rgn::Rgn(const RECT& rc) {
  int l = std::min(rc.left, rc.right), r = std::max(rc.left, rc.right);
  int t = std::min(rc.top, rc.bottom), b = std::max(rc.top, rc.bottom);
  // A rectangle without width or height adds nothing: empty lists are how an empty region is told
  // everywhere else. Swapped edges were put in order above, so {10, 0, 0, 5} gives the same region
  // as {0, 0, 10, 5}.
  if (l < r && t < b) {
    spans_.push_back({l, r});
    bands_.push_back({t, b, 0, 1});
  }
}

// Bands must come from top to bottom without overlap, and `s` must not point into this region's
// own spans, because the insert below may move them. A call without spans or height is ignored, so
// callers need not test for blank rows.
void Rgn::PushBand(int t, int b, const Span* s, std::size_t count) {
  if (count == 0 || t >= b) return;
  if (!bands_.empty()) {
    Band& last = bands_.back();
    // Rows 4..5 and 5..6 that both hold {2, 9} become one band 4..6. A gap between the bands keeps
    // them apart, since last.b then differs from t.
    if (last.b == t && last.count == count && std::equal(s, s + count, SpansOf(last))) {
      last.b = b;
      return;
    }
  }
  // The index is taken before the insert, while the array's size is still the place of the first
  // new span.
  const auto first = static_cast<std::uint32_t>(spans_.size());
  spans_.insert(spans_.end(), s, s + count);
  bands_.push_back({t, b, first, static_cast<std::uint32_t>(count)});
}

Rgn Rgn::FromCairoFill(cairo_t* cr) {
  double x1, y1, x2, y2;
  // The path's own extents size the mask (pixels outside the fill stay
  // unset in it): cairo's fill extents would tessellate the whole path once
  // more before the fill does.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  cairo_restore(cr);
  // One pixel is added on each side: a path from 2.3 to 7.6 gives a mask from 1 to 9. An empty
  // path has zero extents and gets a tiny mask with nothing set, hence an empty region.
  int l = ToLong(std::floor(x1) - 1), t = ToLong(std::floor(y1) - 1);
  int r = ToLong(std::ceil(x2) + 1), b = ToLong(std::ceil(y2) + 1);
  // Above 100 million pixels the answer is an empty region instead of a huge mask. The product is
  // taken in double because 100000 by 100000 would already overflow an int.
  if (r <= l || b <= t || double(r - l) * double(b - t) > 1e8) return {};
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, r - l, b - t);
  cairo_t* m = cairo_create(mask);
  // The copy is in the context's current user space, while the box above was measured under the
  // identity matrix. Callers must therefore come with an identity matrix, as ShapeRegion does.
  cairo_path_t* p = cairo_copy_path(cr);
  // This has to precede the append, which transforms the points by the matrix in force at that
  // moment; device column l then lands on mask column 0.
  cairo_translate(m, -l, -t);
  cairo_append_path(m, p);
  cairo_path_destroy(p);
  cairo_set_fill_rule(m, cairo_get_fill_rule(cr));
  cairo_set_antialias(m, CAIRO_ANTIALIAS_NONE);
  cairo_fill(m);
  cairo_destroy(m);
  return FromMask(mask, l, t);
}

// Takes over the mask and destroys it at the end, so the caller must not use it afterwards. `left`
// and `top` give the device position of the mask's first pixel.
Rgn Rgn::FromMask(cairo_surface_t* mask, int left, int top) {
  // Cairo may still hold drawing back; the flush brings it into the bytes before they are read
  // directly.
  cairo_surface_flush(mask);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  const int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
  // Row by row into bands, a row like the one above it growing that band.
  Rgn g;
  std::vector<Span> spans;
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by the stride, which can be wider than the mask because cairo pads its
    // rows.
    const unsigned char* row = data + y * stride;
    spans.clear();
    int x = 0;
    while (x < w) {
      while (x < w && row[x] < 128) ++x;
      if (x >= w) break;
      // Each run of bytes from 128 up becomes one span. With left = 10 the row 0, 255, 255, 0, 255
      // gives {11, 13} and {14, 15}.
      int s = x;
      while (x < w && row[x] >= 128) ++x;
      spans.push_back({left + s, left + x});
    }
    // A row without spans is dropped by PushBand and leaves a gap between the bands around it.
    g.PushBand(top + y, top + y + 1, spans.data(), spans.size());
  }
  cairo_surface_destroy(mask);
  return g;
}

// Counting is enough because equal rows were joined when they were pushed: a rectangle read from a
// hundred mask rows is still one band with one span.
int Rgn::Complexity() const {
  if (bands_.empty()) return NULLREGION;
  return bands_.size() == 1 && bands_[0].count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Rgn::Box() const {
  if (bands_.empty()) return {0, 0, 0, 0};
  RECT rc{INT_MAX, bands_.front().t, INT_MIN, bands_.back().b};
  // Top and bottom come from the first and last band, but any band may reach furthest left or
  // right, so all are visited. Every band holds at least one span, which makes the first and last
  // index valid.
  for (const Band& b : bands_) {
    rc.left = std::min(rc.left, SpansOf(b)[0].l);
    rc.right = std::max(rc.right, SpansOf(b)[b.count - 1].r);
  }
  return rc;
}

bool Rgn::Contains(int x, int y) const {
  for (const Band& b : bands_) {
    // Bands run downwards, so a y above this one lies in a gap or over the region, and no later
    // band can hold it.
    if (y < b.t) return false;
    if (y >= b.b) continue;
    for (const Span* s = SpansOf(b), *e = s + b.count; s != e; ++s)
      if (x >= s->l && x < s->r) return true;
    return false;
  }
  return false;
}

bool Rgn::Intersects(const RECT& rc) const {
  Rgn r(rc);
  // One side is a rectangle at most, so Combine cuts this region to it and does not need the full
  // sweep.
  return !Combine(*this, r, RGN_AND).Empty();
}

void Rgn::Offset(int dx, int dy) {
  if (bands_.empty() || (dx == 0 && dy == 0)) return;
  // Edges stay within +-2^30 (see ToLong); a move that keeps every edge
  // within them changes no band's spans and merges none.
  constexpr long long lim = 1073741824LL;
  const RECT box = Box();
  // Adding 0LL makes the sums long long, so an edge near the limit plus a large dx cannot overflow
  // before it is compared.
  if (std::max(std::llabs(box.left + 0LL + dx), std::llabs(box.right + 0LL + dx)) <= lim &&
      std::max(std::llabs(box.top + 0LL + dy), std::llabs(box.bottom + 0LL + dy)) <= lim) {
    for (Band& b : bands_) {
      b.t += dy;
      b.b += dy;
    }
    for (Span& s : spans_) {
      s.l += dx;
      s.r += dx;
    }
    return;
  }
  // Edges pushed against the limits: bands may close up or become alike.
  Rgn moved;
  std::vector<Span> spans;
  for (const Band& b : bands_) {
    spans.assign(SpansOf(b), SpansOf(b) + b.count);
    for (Span& s : spans) {
      s.l = ToLong(double(s.l) + dx);
      s.r = ToLong(double(s.r) + dx);
    }
    // A band whose top and bottom end on the same limit has lost its height and is dropped here.
    // The result is built apart, because the old spans are read until the last band.
    moved.PushBand(ToLong(double(b.t) + dy), ToLong(double(b.b) + dy), spans.data(), spans.size());
  }
  *this = std::move(moved);
}

// Gives one rectangle per span, ordered from top to bottom and left to right within a band;
// GetRegionData writes them in this order.
std::vector<RECT> Rgn::Rects() const {
  std::vector<RECT> out;
  out.reserve(spans_.size());
  for (const Band& b : bands_)
    for (const Span* s = SpansOf(b), *e = s + b.count; s != e; ++s) out.push_back({s->l, b.t, s->r, b.b});
  return out;
}

// The spans of `mode` applied to two rows' span lists, into `out`.
static void CombineSpans(const Span* a, std::size_t na, const Span* b, std::size_t nb, int mode,
                         std::vector<int>& xs, std::vector<Span>& out) {
  // Sweep over the x breakpoints of both lists.
  out.clear();
  xs.clear();
  // Membership in either list can change only at these edges, so testing the left end of each
  // stretch decides all of it. For {0, 10} and {5, 15} the stretches start at 0, 5 and 10: AND
  // keeps {5, 10}, XOR keeps {0, 5} and {10, 15}.
  for (std::size_t i = 0; i < na; ++i) xs.insert(xs.end(), {a[i].l, a[i].r});
  for (std::size_t i = 0; i < nb; ++i) xs.insert(xs.end(), {b[i].l, b[i].r});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  // Both indexes only move forward, which needs the spans of each list sorted and apart.
  std::size_t ia = 0, ib = 0;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    int x = xs[i];
    while (ia < na && a[ia].r <= x) ++ia;
    while (ib < nb && b[ib].r <= x) ++ib;
    bool inA = ia < na && a[ia].l <= x;
    bool inB = ib < nb && b[ib].l <= x;
    bool in = mode == RGN_AND ? (inA && inB) : mode == RGN_OR ? (inA || inB) : mode == RGN_XOR ? (inA != inB)
                                                                             : (inA && !inB);
    if (!in) continue;
    // Neighbouring stretches are joined, so OR of {0, 10} and {5, 15} gives the single span {0,
    // 15}. Without this, equal areas could have different span lists and PushBand would not merge
    // their bands.
    if (!out.empty() && out.back().r == x)
      out.back().r = xs[i + 1];
    else
      out.push_back({x, xs[i + 1]});
  }
}

static bool Inside(const RECT& in, const RECT& out) {
  return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
}

// The region's part within a rectangle: its bands and spans cut to the
// rectangle, bands made alike by the cut merged.
Rgn Rgn::ClipTo(const Rgn& g, const RECT& rc) {
  if (Inside(g.Box(), rc)) return g;
  Rgn out;
  out.bands_.reserve(g.bands_.size());
  out.spans_.reserve(g.spans_.size());
  std::vector<Span> cut;
  for (const Band& band : g.bands_) {
    // A band that only touches the rectangle's top or bottom edge shares no row with it.
    if (band.b <= rc.top || band.t >= rc.bottom) continue;
    cut.clear();
    for (const Span* sp = g.SpansOf(band), *e = sp + band.count; sp != e; ++sp) {
      const int l = std::max(sp->l, int(rc.left)), r = std::min(sp->r, int(rc.right));
      if (l < r) cut.push_back({l, r});
    }
    // Bands 0..5 with {0, 10} and 5..8 with {0, 20}, cut at right = 8, both hold {0, 8} and become
    // one band 0..8. A band left without spans is ignored.
    out.PushBand(std::max(band.t, int(rc.top)), std::min(band.b, int(rc.bottom)), cut.data(), cut.size());
  }
  return out;
}

// The operands are only read and the result is built separately, so a caller may assign it over
// either of them, as ExtCreateRegion does with its running union.
Rgn Rgn::Combine(const Rgn& a, const Rgn& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode == RGN_AND) {
    // A clip narrowed by a rectangle, or a shape taken into a clip that is
    // one rectangle: the other region cut to the rectangle, without the
    // sweep below.
    if (a.bands_.empty() || b.bands_.empty()) return {};
    const bool rectA = a.Complexity() == SIMPLEREGION, rectB = b.Complexity() == SIMPLEREGION;
    if (rectA && rectB) {
      const RECT ra = a.Box(), rb = b.Box();
      const RECT x{std::max(ra.left, rb.left), std::max(ra.top, rb.top), std::min(ra.right, rb.right),
                   std::min(ra.bottom, rb.bottom)};
      return x.left < x.right && x.top < x.bottom ? Rgn(x) : Rgn();
    }
    if (rectB) return ClipTo(a, b.Box());
    if (rectA) return ClipTo(b, a.Box());
  }
  // The same sweep as in CombineSpans, turned to y: between two neighbouring band edges neither
  // region changes its spans. Bands 0..10 and 5..15 are thus handled as the slabs 0..5, 5..10 and
  // 10..15.
  std::vector<int> ys;
  for (const Band& x : a.bands_) ys.insert(ys.end(), {x.t, x.b});
  for (const Band& x : b.bands_) ys.insert(ys.end(), {x.t, x.b});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Rgn out;
  std::vector<int> xs;
  std::vector<Span> row;
  std::size_t ia = 0, ib = 0;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    int y = ys[i];
    while (ia < a.bands_.size() && a.bands_[ia].b <= y) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].b <= y) ++ib;
    // In a slab that one region does not reach, it takes part as an empty span list.
    const bool inA = ia < a.bands_.size() && a.bands_[ia].t <= y, inB = ib < b.bands_.size() && b.bands_[ib].t <= y;
    CombineSpans(inA ? a.SpansOf(a.bands_[ia]) : nullptr, inA ? a.bands_[ia].count : 0,
                 inB ? b.SpansOf(b.bands_[ib]) : nullptr, inB ? b.bands_[ib].count : 0, mode, xs, row);
    out.PushBand(y, ys[i + 1], row.data(), row.size());
  }
  return out;
}

// Only adds to the current path; the caller fills or clips. The rectangles do not overlap, so
// either fill rule covers the same area.
void Rgn::AddToCairo(cairo_t* cr) const {
  for (const Band& b : bands_)
    for (const Span* s = SpansOf(b), *e = s + b.count; s != e; ++s)
      cairo_rectangle(cr, s->l, b.t, s->r - s->l, b.b - b.t);
}

bool Rgn::operator==(const Rgn& o) const {
  if (bands_.size() != o.bands_.size()) return false;
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    // Each band's start index is left out of the comparison, as it is only a position in its own
    // region's array.
    const Band &x = bands_[i], &y = o.bands_[i];
    if (x.t != y.t || x.b != y.b || x.count != y.count || !std::equal(SpansOf(x), SpansOf(x) + x.count, o.SpansOf(y)))
      return false;
  }
  return true;
}

// An empty region still gets an object of its own. A null outline means that the region has no
// curve stored.
static HRGN NewRegion(Rgn g, ShapeOutline outline = {}) {
  auto obj = std::make_unique<RegionObj>();
  obj->rgn = std::move(g);
  obj->outline = std::move(outline);
  return static_cast<HRGN>(AddObject(std::move(obj)));
}

// The context's current path as outline points (curves kept).
static ShapeOutline OutlineOf(cairo_t* cr) {
  cairo_path_t* path = cairo_copy_path(cr);
  auto pts = std::make_shared<std::vector<PathPoint>>();
  // Each element's length counts its header too, so the step leads to the next header. A path in
  // error skips the loop and ends as a null outline.
  for (int i = 0; path->status == CAIRO_STATUS_SUCCESS && i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO: pts->push_back({d[1].point.x, d[1].point.y, PT_MOVETO}); break;
      case CAIRO_PATH_LINE_TO: pts->push_back({d[1].point.x, d[1].point.y, PT_LINETO}); break;
      case CAIRO_PATH_CURVE_TO:
        // d[0] is the header, so the two control points and the end point are at 1 to 3.
        for (int k = 1; k <= 3; ++k) pts->push_back({d[k].point.x, d[k].point.y, PT_BEZIERTO});
        break;
      case CAIRO_PATH_CLOSE_PATH:
        // Closing adds no point of its own; it is a flag on the figure's last point.
        if (!pts->empty()) pts->back().type |= PT_CLOSEFIGURE;
        break;
    }
  }
  cairo_path_destroy(path);
  return pts->empty() ? nullptr : std::move(pts);
}

// A region from a shape cairo draws: antialias off, pixel centres sampled;
// `outline`, when asked for, receives the shape's own curve.
template <class F>
static Rgn ShapeRegion(F&& build, cairo_fill_rule_t rule = CAIRO_FILL_RULE_EVEN_ODD, ShapeOutline* outline = nullptr) {
  // The single pixel is never drawn on: the surface is there because a context, and so a path,
  // needs one.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_set_fill_rule(cr, rule);
  build(cr);
  Rgn g = Rgn::FromCairoFill(cr);
  // Must come before the context is destroyed. The path is still there because FromCairoFill fills
  // a copy in another context.
  if (outline && !g.Empty()) *outline = OutlineOf(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return g;
}

// The regions of the last few curved shapes made, by their size: a drawing
// makes the same ellipse or rounded rectangle at many places (every
// gradient-filled box of one size), and its pixel rows are made once, at the
// origin, then moved. Rows sampled at pixel centres move with the shape by
// whole pixels, so a moved copy is the region made in place.
struct ShapeKey {
  // `kind` is 1 for rounded rectangles and 2 for ellipses, which leave cw and ch at 0. Whatever
  // changes a shape's pixels, apart from its place, has to be in the key, or a wrong kept shape
  // would be found.
  int kind, w, h, cw, ch;
  bool operator==(const ShapeKey&) const = default;
};
struct KeptShape {
  ShapeKey key{};
  Rgn rgn;
  ShapeOutline outline;
};

// `build(cr, x, y)` makes the shape's path with its top-left corner at (x, y).
template <class F>
static HRGN CurvedRegion(const ShapeKey& key, int left, int top, F&& build) {
  // Far out or huge shapes are made in place, as they always were.
  constexpr int kNear = 1 << 24;
  if (std::abs(left) > kNear || std::abs(top) > kNear || key.w > kNear || key.h > kNear) {
    ShapeOutline outline;
    Rgn g = ShapeRegion([&](cairo_t* cr) { build(cr, double(left), double(top)); }, CAIRO_FILL_RULE_EVEN_ODD, &outline);
    return NewRegion(std::move(g), std::move(outline));
  }
  constexpr std::size_t kKept = 8;
  // Each thread keeps its own shapes, so no lock is needed.
  thread_local std::vector<KeptShape> kept;
  thread_local std::size_t next = 0;
  const KeptShape* found = nullptr;
  for (const KeptShape& k : kept)
    if (k.key == key) {
      found = &k;
      break;
    }
  if (!found) {
    KeptShape made;
    made.key = key;
    made.rgn = ShapeRegion([&](cairo_t* cr) { build(cr, 0.0, 0.0); }, CAIRO_FILL_RULE_EVEN_ODD, &made.outline);
    if (kept.size() < kKept) {
      kept.push_back(std::move(made));
      found = &kept.back();
    } else {
      // Slots are reused in turn, whatever was found lately: the ninth shape replaces slot 0, the
      // tenth slot 1.
      kept[next] = std::move(made);
      found = &kept[next];
      next = (next + 1) % kKept;
    }
  }
  // Moved as a copy, since the kept region must stay at the origin for the next use.
  Rgn g = found->rgn;
  g.Offset(left, top);
  ShapeOutline outline;
  if (found->outline) {
    // The points are copied before moving because the kept entry still holds the same outline.
    auto moved = std::make_shared<std::vector<PathPoint>>(*found->outline);
    for (PathPoint& p : *moved) {
      p.x += left;
      p.y += top;
    }
    outline = std::move(moved);
  }
  return NewRegion(std::move(g), std::move(outline));
}

}  // namespace kvgdi

using namespace kvgdi;

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(Rgn(RECT{l, t, r, b})); }
HRGN CreateRectRgnIndirect(const RECT* rc) { return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr; }

static void RoundRectPath(cairo_t* cr, double l, double t, double r, double b, double rx, double ry) {
  // Radii stop at half the box, so corners meet at most: a radius of 8 in a box 10 wide becomes 5.
  // A radius of zero on either axis gives a plain rectangle.
  rx = std::min(rx, (r - l) / 2);
  ry = std::min(ry, (b - t) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, l, t, r - l, b - t);
    return;
  }
  // The share of the radius by which each control point lies from its arc's end towards the
  // corner: about 5.52 for a radius of 10.
  const double k = 0.5522847498;
  cairo_move_to(cr, l + rx, t);
  cairo_line_to(cr, r - rx, t);
  cairo_curve_to(cr, r - rx + k * rx, t, r, t + ry - k * ry, r, t + ry);
  cairo_line_to(cr, r, b - ry);
  cairo_curve_to(cr, r, b - ry + k * ry, r - rx + k * rx, b, r - rx, b);
  cairo_line_to(cr, l + rx, b);
  cairo_curve_to(cr, l + rx - k * rx, b, l, b - ry + k * ry, l, b - ry);
  cairo_line_to(cr, l, t + ry);
  cairo_curve_to(cr, l, t + ry - k * ry, l + rx - k * rx, t, l + rx, t);
  cairo_close_path(cr);
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int cw, int ch) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const long long w = r - 0LL - l, h = b - 0LL - t;
  // The arguments are the width and height of the whole corner ellipse, hence the halves; their
  // sign does not matter.
  const double rx = std::abs(double(cw)) / 2, ry = std::abs(double(ch)) / 2;
  // Sizes are capped to fit an int. A capped box is beyond CurvedRegion's limit and never becomes
  // a kept key; capped corners share a shape anyway, as the radii stop at half the box.
  return CurvedRegion({1, int(std::min(w, 1LL << 30)), int(std::min(h, 1LL << 30)),
                       int(std::min(std::llabs(cw), 1LL << 30)), int(std::min(std::llabs(ch), 1LL << 30))}, l, t,
                      [&](cairo_t* cr, double x, double y) { RoundRectPath(cr, x, y, x + w, y + h, rx, ry); });
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const long long w = r - 0LL - l, h = b - 0LL - t;
  return CurvedRegion({2, int(std::min(w, 1LL << 30)), int(std::min(h, 1LL << 30)), 0, 0}, l, t,
                      [&](cairo_t* cr, double x, double y) {
    // Without width or height no path is made, which ends as an empty region; a scale of zero
    // would put the context into an error state.
    if (w < 1 || h < 1) return;
    cairo_save(cr);
    cairo_translate(cr, x + w / 2.0, y + h / 2.0);
    cairo_scale(cr, w / 2.0, h / 2.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The restore undoes the matrix but keeps the path, so FromCairoFill finds the identity matrix
    // it needs.
    cairo_restore(cr);
  });
}
HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int fillMode) {
  if (!pts || !counts || polys <= 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  long total = 0;
  for (int i = 0; i < polys; ++i) {
    // One polygon with fewer than two points refuses the whole call, before any region is made.
    if (counts[i] < 2) return nullptr;
    total += counts[i];
  }
  (void)total;
  return NewRegion(ShapeRegion(
      [&](cairo_t* cr) {
        const POINT* p = pts;
        for (int i = 0; i < polys; ++i) {
          for (int k = 0; k < counts[i]; ++k)
            (k ? cairo_line_to : cairo_move_to)(cr, p[k].x, p[k].y);
          cairo_close_path(cr);
          // The points of all polygons lie one after another, so the next one starts where this
          // count ends.
          p += counts[i];
        }
      },
      fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD));
}
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  return CreatePolyPolygonRgn(pts, &count, 1, fillMode);
}

HRGN ExtCreateRegion(const XFORM* xf, DWORD size, const RGNDATA* data) {
  if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES) return nullptr;
  // The sum is taken in 64 bits so that a large nCount cannot wrap around and pass the size test.
  if (data->rdh.dwSize < sizeof(RGNDATAHEADER) ||
      std::uint64_t(data->rdh.dwSize) + std::uint64_t(data->rdh.nCount) * sizeof(RECT) > size)
    return nullptr;
  const char* p = reinterpret_cast<const char*>(data) + data->rdh.dwSize;
  Rgn g;
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    RECT rc;
    // Copied out because dwSize may put the rectangles at an address not aligned for a RECT.
    std::memcpy(&rc, p + i * sizeof(RECT), sizeof rc);
    if (xf) {
      double x1 = rc.left * xf->eM11 + rc.top * xf->eM21 + xf->eDx;
      double y1 = rc.left * xf->eM12 + rc.top * xf->eM22 + xf->eDy;
      double x2 = rc.right * xf->eM11 + rc.bottom * xf->eM21 + xf->eDx;
      double y2 = rc.right * xf->eM12 + rc.bottom * xf->eM22 + xf->eDy;
      // A mirroring transform swaps the corners, so they are sorted again: 2..5 with eM11 = -1 and
      // eDx = 10 maps to 8 and 5 and is stored as 5..8.
      rc = {ToLong(std::min(x1, x2)), ToLong(std::min(y1, y2)), ToLong(std::max(x1, x2)), ToLong(std::max(y1, y2))};
    }
    // The rectangles may overlap and come in any order; the union brings them into sorted bands.
    g = Rgn::Combine(g, Rgn(rc), RGN_OR);
  }
  return NewRegion(std::move(g));
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  RegionObj* d = GetRegion(dst);
  RegionObj* a = GetRegion(src1);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // A copy is finished before src2 is looked up, so that handle may be null in this mode.
  if (mode == RGN_COPY) {
    d->rgn = a->rgn;
    d->outline = a->outline;
    return d->rgn.Complexity();
  }
  RegionObj* b = GetRegion(src2);
  if (!b) return ERROR;
  d->rgn = Rgn::Combine(a->rgn, b->rgn, mode);
  // The combined area no longer follows the curve of either source, so the outline goes.
  d->outline.reset();
  return d->rgn.Complexity();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObj* x = GetRegion(a);
  RegionObj* y = GetRegion(b);
  if (!x || !y) return ERROR;
  return x->rgn == y->rgn;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  RegionObj* r = GetRegion(rgn);
  if (!r) return ERROR;
  r->rgn.Offset(dx, dy);
  if (r->outline) {
    // RGN_COPY lets two regions share one outline, so moving the points in place would shift the
    // other region's curve too.
    auto moved = std::make_shared<std::vector<PathPoint>>(*r->outline);
    for (PathPoint& p : *moved) {
      p.x += dx;
      p.y += dy;
    }
    r->outline = std::move(moved);
  }
  return r->rgn.Complexity();
}

BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  RegionObj* o = GetRegion(rgn);
  if (!o) return FALSE;
  o->rgn = Rgn(RECT{l, t, r, b});
  o->outline.reset();
  return TRUE;
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  RegionObj* r = GetRegion(rgn);
  return r && r->rgn.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  RegionObj* r = GetRegion(rgn);
  return r && rc && r->rgn.Intersects(*rc);
}

int GetRgnBox(HRGN rgn, LPRECT rc) {
  RegionObj* r = GetRegion(rgn);
  if (!r || !rc) return ERROR;
  *rc = r->rgn.Box();
  return r->rgn.Complexity();
}

DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data) {
  RegionObj* r = GetRegion(rgn);
  if (!r) return 0;
  std::vector<RECT> rects = r->rgn.Rects();
  DWORD need = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  if (!data) return need;
  // Too small a buffer is left untouched. Callers ask with null data first to learn the size.
  if (size < need) return 0;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = DWORD(rects.size());
  data->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
  data->rdh.rcBound = r->rgn.Box();
  if (!rects.empty()) std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return need;
}

// ---- rectangles ------------------------------------------------------------------------
BOOL SetRect(LPRECT rc, int l, int t, int r, int b) {
  if (!rc) return FALSE;
  *rc = {l, t, r, b};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT rc) { return SetRect(rc, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
// Negative amounts shrink, and nothing stops the edges from crossing: {0, 0, 10, 10} by -6 becomes
// {6, 6, 4, 4}, which IsRectEmpty reports as empty.
BOOL InflateRect(LPRECT rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left -= dx;
  rc->right += dx;
  rc->top -= dy;
  rc->bottom += dy;
  return TRUE;
}
BOOL OffsetRect(LPRECT rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
  return TRUE;
}
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL PtInRect(const RECT* rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Computed apart from dst, which may be one of the operands. Rectangles that only touch, such as
  // {0, 0, 5, 5} and {5, 0, 9, 5}, have no width in common and give FALSE.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = {0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty rectangle is left out altogether, so that its coordinates do not stretch the result.
  if (IsRectEmpty(a)) {
    if (IsRectEmpty(b)) {
      *dst = {0, 0, 0, 0};
      return FALSE;
    }
    *dst = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *dst = *a;
    return TRUE;
  }
  *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
          std::max(a->bottom, b->bottom)};
  return TRUE;
}
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  RECT r = *a;
  RECT i;
  if (IntersectRect(&i, a, b)) {
    // Something is cut only where the overlap spans the full height or width and reaches an edge,
    // as the rest must be one rectangle. {0, 0, 10, 10} less {6, 0, 20, 10} leaves {0, 0, 6, 10};
    // a hole in the middle leaves the first rectangle whole.
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  *dst = r;
  if (IsRectEmpty(dst)) {
    *dst = {0, 0, 0, 0};
    return FALSE;
  }
  return TRUE;
}
