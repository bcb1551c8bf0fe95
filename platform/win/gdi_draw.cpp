// Drawing: outlines of the GDI shapes in device space, pens and brushes as
// cairo sources, mix modes, paths, block transfers and gradient fills.
//
// Pixel rules: an outline runs through pixel centres (device point p is the
// pixel whose centre is p + 0.5). Strokes follow the outline; fills cover the
// pixels whose centres lie inside the outline moved by just under half a
// pixel, which leaves out the right and bottom edges as GDI does.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "win/gdi_internal_p.h"

namespace kvgdi {

// The pixel blocks passed around here are packed rows without padding: the code below finds pixel
// (x, y) of a block w wide at y * w + x, while direct access to a cairo surface goes through its
// stride instead.
std::vector<std::uint32_t> GetPixels(cairo_surface_t* s, int x0, int y0, int w, int h);
void PutPixels(cairo_surface_t* s, int x0, int y0, int w, int h, const std::uint32_t* px);
bool DecodeDib(const BITMAPINFO* bmi, const void* bits, std::vector<std::uint32_t>* out, int* w, int* h);

// Worked example: a box outline from 0 to 9 is filled from 0.496 to 9.496. The centre of pixel 0
// (0.5) is inside and the centre of pixel 9 (9.5) is outside, so pixels 0 to 8 are filled. With a
// full 0.5 both edges would run exactly through pixel centres and the result would hang on cairo's
// tie rule.
constexpr double kFillOffset = 0.5 - 1.0 / 256;
constexpr double kStrokeOffset = 0.5;

// Mixes one pen pixel `p` with one destination pixel `d`, bit by bit. Both must come in with a
// clear top byte: the cases with a complement mask it off again, but plain AND, OR and copy pass
// it through. With p = 0xFFFFFF, R2_XORPEN turns d = 0x123456 into 0xEDCBA9, and a second pass
// brings d back. R2_COPYPEN and unknown codes take the default and return the pen.
unsigned RopPixel(int rop2, unsigned p, unsigned d) {
  switch (rop2) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d) & 0xFFFFFF;
    case R2_MASKNOTPEN: return ~p & d & 0xFFFFFF;
    case R2_NOTCOPYPEN: return ~p & 0xFFFFFF;
    case R2_MASKPENNOT: return p & ~d & 0xFFFFFF;
    case R2_NOT: return ~d & 0xFFFFFF;
    case R2_XORPEN: return (p ^ d) & 0xFFFFFF;
    case R2_NOTMASKPEN: return ~(p & d) & 0xFFFFFF;
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d) & 0xFFFFFF;
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return (~p | d) & 0xFFFFFF;
    case R2_MERGEPENNOT: return (p | ~d) & 0xFFFFFF;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return 0xFFFFFF;
    default: return p;
  }
}

// Tells a pixel target from a page: the DC needs both an image surface and a sink of the raster
// kind. Exact mixes, the fill inset and direct access to the pixel rows depend on this answer.
static bool IsRaster(Dc* dc) { return dc->surface && dc->sink && dc->sink->Kind() == KvSinkKind::Raster; }

// Runs the painter `fn` in one of three ways: inside the DC's long-lived cairo session, between a
// save and a restore of its own, or into a layer that is then mixed bit by bit with the surface.
// The layer is used for a mix other than R2_COPYPEN on a raster DC; a page draws such a mix as a
// plain copy. `fn` must draw through the context it is handed, since for a mix that is the layer's
// and not `dc->cr`.
void RenderRop(Dc* dc, int rop2, void (*fn)(Dc*, cairo_t*, void*), void* ctx, const RECT* bounds, bool inSession) {
  if (!dc->cr || rop2 == R2_NOP) return;
  HealDc(dc);
  dc->FlushClip();
  bool raster = IsRaster(dc);
  // The session way leaves the cairo state set between calls, so a run of shapes pays for one save
  // and one matrix change. What `fn` changes therefore stays in force for the next session call.
  if ((rop2 == R2_COPYPEN || !raster) && inSession) {
    cairo_t* cr = dc->cr;
    Dc::CairoSession& s = dc->session;
    if (!s.open) {
      cairo_save(cr);
      cairo_set_matrix(cr, &dc->base);
      s.open = true;
      s.antialias = -1;
      // A fresh session remembers no pen, so the first SetPenSource in it writes the full set of
      // line properties before its shortcuts can apply.
      s.penSet = false;
    }
    // The path is not part of what cairo saves and restores, so it is cleared before and after the
    // painter to keep one figure from leaking into the next.
    cairo_new_path(cr);
    if (raster) SetDcAntialias(dc, cr, CAIRO_ANTIALIAS_NONE);
    fn(dc, cr, ctx);
    cairo_new_path(cr);
    return;
  }
  // The open session must end before the state is saved here or the surface's pixels are touched
  // directly. The next session call then opens a new one with nothing remembered.
  EndCairoSession(dc);
  if (rop2 == R2_COPYPEN || !raster) {
    cairo_t* cr = dc->cr;
    cairo_save(cr);
    cairo_set_matrix(cr, &dc->base);
    cairo_new_path(cr);
    if (raster) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    fn(dc, cr, ctx);
    cairo_new_path(cr);
    cairo_restore(cr);
    return;
  }
  // Exact mix: render the figure opaque into a layer, then combine bitwise.
  int W = cairo_image_surface_get_width(dc->surface), H = cairo_image_surface_get_height(dc->surface);
  // The layer is kept as small as possible: the surface, cut to the clip's box and to the caller's
  // bounds. Without bounds it spans the whole clipped surface, so passing them matters for the
  // cost of small shapes.
  RECT box{0, 0, W, H};
  if (dc->st.clip) {
    RECT c = dc->st.clip->Box();
    IntersectRect(&box, &box, &c);
  }
  if (bounds) {
    // The two pixels of margin are worked out in double, so bounds near the ends of the integer
    // range do not overflow before ToLong brings them back.
    RECT b{ToLong(bounds->left - 2.0), ToLong(bounds->top - 2.0), ToLong(bounds->right + 2.0), ToLong(bounds->bottom + 2.0)};
    IntersectRect(&box, &box, &b);
  }
  if (IsRectEmpty(&box)) return;
  int lw = box.right - box.left, lh = box.bottom - box.top;
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, lw, lh);
  cairo_t* lcr = cairo_create(layer);
  // Moves device point (box.left, box.top) to the layer's origin, so the painter can go on using
  // device coordinates.
  cairo_translate(lcr, -box.left, -box.top);
  if (dc->st.clip) {
    dc->st.clip->AddToCairo(lcr);
    cairo_clip(lcr);
  }
  cairo_set_antialias(lcr, CAIRO_ANTIALIAS_NONE);
  fn(dc, lcr, ctx);
  cairo_destroy(lcr);
  cairo_surface_flush(layer);
  cairo_surface_flush(dc->surface);
  const unsigned char* ld = cairo_image_surface_get_data(layer);
  int ls = cairo_image_surface_get_stride(layer);
  unsigned char* dd = cairo_image_surface_get_data(dc->surface);
  int ds = cairo_image_surface_get_stride(dc->surface);
  for (int y = 0; y < lh; ++y) {
    const std::uint32_t* lrow = reinterpret_cast<const std::uint32_t*>(ld + std::ptrdiff_t(y) * ls);
    std::uint32_t* drow = reinterpret_cast<std::uint32_t*>(dd + std::ptrdiff_t(y + box.top) * ds) + box.left;
    for (int x = 0; x < lw; ++x) {
      std::uint32_t v = lrow[x];
      // Layer pixels less than half covered count as untouched. This also lets the transparent
      // gaps of a hatch leave the destination as it was, where mixing their zero value in would
      // change it.
      if ((v >> 24) < 128) continue;
      unsigned a = v >> 24;
      // Undoes cairo's premultiplication before the bitwise mix. For alpha 0x80 and red 0x40 that
      // gives 64 * 255 / 128 = 127. The alpha test above has already ruled out a division by zero.
      unsigned r = ((v >> 16) & 0xFF) * 255 / a, g = ((v >> 8) & 0xFF) * 255 / a, b = (v & 0xFF) * 255 / a;
      unsigned src = (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
      // The mix works on the 24 colour bits alone; the destination's top byte is put back as it
      // was, since a complement would otherwise clear it.
      drow[x] = (drow[x] & 0xFF000000u) | RopPixel(rop2, src, drow[x] & 0xFFFFFF);
    }
  }
  cairo_surface_mark_dirty(dc->surface);
  cairo_surface_destroy(layer);
}


// Replays GDI-style points as cairo path commands, shifted by `off` on both axes. It appends to
// the current path, so callers clear it first when they want a fresh one. A Bézier takes three
// points at once and its close flag is read from the third; with fewer than three points left, the
// rest are drawn as lines.
void AddOutlineToCairo(cairo_t* cr, const std::vector<PathPoint>& pts, double off) {
  std::size_t i = 0;
  while (i < pts.size()) {
    const PathPoint& p = pts[i];
    BYTE t = p.type & ~PT_CLOSEFIGURE;
    if (t == PT_MOVETO) {
      cairo_move_to(cr, p.x + off, p.y + off);
      ++i;
    } else if (t == PT_BEZIERTO && i + 2 < pts.size()) {
      cairo_curve_to(cr, p.x + off, p.y + off, pts[i + 1].x + off, pts[i + 1].y + off, pts[i + 2].x + off,
                     pts[i + 2].y + off);
      i += 2;
      if (pts[i].type & PT_CLOSEFIGURE) cairo_close_path(cr);
      ++i;
      continue;
    } else {
      cairo_line_to(cr, p.x + off, p.y + off);
      ++i;
    }
    if (p.type & PT_CLOSEFIGURE) cairo_close_path(cr);
  }
}

// ---- pens and brushes as sources ----------------------------------------------------------
static double DeviceScale(Dc* dc) {
  cairo_matrix_t m = dc->Matrix();
  return std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
}

// A wide pen has a width in logical units that scales with the mapping; the others draw one device
// pixel whatever the scale. A geometric pen counts as wide even at width 1.
static bool PenIsWide(const Pen* p) { return p->Geometric() || p->width > 1; }

// Sets colour, width, caps, joins and dashes for the DC's current pen and reports whether the line
// is cosmetic and how wide it is in device units. It returns false for a missing or null pen, and
// the caller must then not stroke. Inside an open session it skips the settings the context
// already holds; with another context, such as a mix layer, it sets everything and leaves the
// session's memory alone.
bool SetPenSource(Dc* dc, cairo_t* cr, bool* cosmetic, double* width) {
  Pen* p = GetPen(dc->st.pen);
  if (!p || p->Null()) return false;
  // The stock DC_PEN has no fixed colour: it takes the one kept in the DC state, which can change
  // while the handle stays the same. That is why the session compares the colour as well as the
  // handle.
  COLORREF c = Same(dc->st.pen, GetStockObject(DC_PEN)) ? dc->st.dcPenColor : p->color;
  Dc::CairoSession& s = dc->session;
  const double scale = DeviceScale(dc);
  // Within a session the line settings of the last pen are still in the
  // context: only the source is set again.
  const bool inSession = s.open && cr == dc->cr;
  // The handle alone does not settle the line settings: the device width follows the mapping and
  // the miter limit belongs to the DC, so both must still match before the remembered values are
  // reused.
  if (inSession && s.penSet && s.pen == dc->st.pen && s.penDcColor == c && s.penScale == scale &&
      s.penMiter == double(dc->st.miter)) {
    SetSolidSource(dc, cr, c);
    *cosmetic = s.penCosmetic;
    *width = s.penWidth;
    return true;
  }
  // Another pen with the same line settings (a shadow's grey copies): only
  // its colour is set.
  if (inSession && s.penSet && s.penScale == scale && s.penMiter == double(dc->st.miter) && s.penStyle == p->style &&
      s.penLogicalWidth == p->width && s.penExt == p->ext && (p->style & PS_STYLE_MASK) != PS_USERSTYLE) {
    SetSolidSource(dc, cr, c);
    s.penDcColor = c;
    s.pen = dc->st.pen;
    *cosmetic = s.penCosmetic;
    *width = s.penWidth;
    return true;
  }
  SetSolidSource(dc, cr, c);
  bool wide = PenIsWide(p);
  // Thin wide pens are held at one pixel: width 2 at scale 0.25 would give 0.5, and is drawn at
  // 1.0.
  double w = wide ? std::max(1.0, p->width * scale) : 1.0;
  if (wide && p->ext && p->width <= 1 && p->Geometric()) w = std::max(1.0, p->width * scale);
  *cosmetic = !wide;
  *width = w;
  cairo_set_line_width(cr, w);
  DWORD style = p->style & PS_STYLE_MASK;
  // Pens of CreatePen wider than a pixel draw solid, with round ends.
  if (wide && !p->ext && style != PS_INSIDEFRAME) style = PS_SOLID;
  if (wide && p->ext) {
    DWORD cap = p->style & PS_ENDCAP_MASK, join = p->style & PS_JOIN_MASK;
    cairo_set_line_cap(cr, cap == PS_ENDCAP_FLAT ? CAIRO_LINE_CAP_BUTT : cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                                                                : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, join == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL : join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                                                                 : CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, dc->st.miter);
  } else if (wide) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  } else {
    // Cosmetic lines get butt caps because CosmeticEnds has already placed their ends to the half
    // pixel; a square or round cap would add the left-out last pixel again.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  }
  // The styles' dashes in a small array; only a user style may need more.
  double fixed[6];
  std::size_t n = 0;
  std::vector<double> user;
  auto set = [&](std::initializer_list<double> d) {
    for (double v : d) fixed[n++] = v;
  };
  // Dashes of wide pens are multiples of the pen width, those of cosmetic pens are fixed counts of
  // pixels. PS_DASH is 12 on and 4 off for a pen 4 pixels wide, and 18 on and 6 off for a cosmetic
  // one.
  double u = wide ? w : 1.0;
  switch (style) {
    case PS_DASH: wide ? set({3 * u, u}) : set({18, 6}); break;
    case PS_DOT: wide ? set({u, u}) : set({3, 3}); break;
    case PS_DASHDOT: wide ? set({3 * u, u, u, u}) : set({9, 6, 3, 6}); break;
    case PS_DASHDOTDOT: wide ? set({3 * u, u, u, u, u, u}) : set({9, 3, 3, 3, 3, 3}); break;
    case PS_ALTERNATE: set({1, 1}); break;
    case PS_USERSTYLE:
      for (DWORD e : p->user) user.push_back(std::max(0.0, double(e) * u));
      // cairo puts a context into an error state when all dash lengths are zero, and an errored
      // context draws nothing more. Such a style, or an empty one, is cleared and the line drawn
      // solid.
      if (std::all_of(user.begin(), user.end(), [](double d) { return d == 0; })) user.clear();
      break;
    default: break;
  }
  double* dash = user.empty() ? fixed : user.data();
  if (!user.empty()) n = user.size();
  if (n > 0 && wide && p->ext && (p->style & PS_ENDCAP_MASK) != PS_ENDCAP_FLAT) {
    // Round and square caps grow each dash: shorten dashes, lengthen gaps.
    for (std::size_t i = 0; i < n; ++i) dash[i] += (i % 2 ? w : -w) * 0.5 * (dash[i] > w ? 1 : 0);
  }
  // Called even with n = 0, which switches dashing off; otherwise the dashes of the previous pen
  // in the session would carry over.
  cairo_set_dash(cr, dash, int(n), 0);
  // Only settings made in the session's own context are remembered. Recording those of a temporary
  // context would make the next session call skip settings its context never received.
  if (inSession) {
    s.penSet = true;
    s.pen = dc->st.pen;
    s.penDcColor = c;
    s.penScale = scale;
    s.penMiter = dc->st.miter;
    s.penCosmetic = *cosmetic;
    s.penWidth = w;
    s.penStyle = p->style;
    s.penLogicalWidth = p->width;
    s.penExt = p->ext;
  }
  return true;
}

// Tells whether the pen leaves gaps that need a background in OPAQUE mode. Wide pens without the
// extended form answer false, in step with SetPenSource, which draws them solid.
static bool PenStyled(Dc* dc) {
  Pen* p = GetPen(dc->st.pen);
  if (!p || (!p->ext && PenIsWide(p))) return false;
  DWORD s = p->style & PS_STYLE_MASK;
  return s != PS_SOLID && s != PS_NULL && s != PS_INSIDEFRAME;
}

// Draws one 8 by 8 tile of a hatch. Gaps are either the opaque background colour or fully
// transparent zero. The straight lines sit in the last row and column, so a repeated tile gives
// one line per 8 pixels. The caller receives the surface and owns it.
static cairo_surface_t* HatchSurface(int hatch, COLORREF fg, COLORREF bg, bool opaque) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  std::uint32_t f = 0xFF000000u | ToRgb(fg), b = opaque ? 0xFF000000u | ToRgb(bg) : 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (hatch) {
        case HS_HORIZONTAL: on = y == 7; break;
        case HS_VERTICAL: on = x == 7; break;
        case HS_FDIAGONAL: on = x == y; break;
        case HS_BDIAGONAL: on = x == 7 - y; break;
        case HS_CROSS: on = x == 7 || y == 7; break;
        case HS_DIAGCROSS: on = x == y || x == 7 - y; break;
      }
      reinterpret_cast<std::uint32_t*>(d + y * stride)[x] = on ? f : b;
    }
  cairo_surface_mark_dirty(s);
  return s;
}

// The context's tile of a hatch in these colours, made the first time it
// is asked for (a few are kept: a drawing uses a handful of hatches).
static cairo_surface_t* HatchTileOf(Dc* dc, int hatch, COLORREF fg, COLORREF bg, bool opaque) {
  // The background does not show in a transparent tile, so it is set to 0 in the key. Otherwise
  // the same tile would be kept once for each background colour that happened to be set.
  if (!opaque) bg = 0;
  std::vector<Dc::HatchTile>& tiles = dc->hatchTiles;
  for (const Dc::HatchTile& t : tiles)
    if (t.hatch == hatch && t.fg == fg && t.bg == bg && t.opaque == opaque) return t.surface;
  constexpr std::size_t kMaxTiles = 32;
  // The list drops its oldest entry when full; a hit does not move an entry back. Destroying that
  // surface gives up the list's reference only: a cairo pattern still using it holds its own. The
  // returned surface stays the list's property, so callers must not destroy it.
  if (tiles.size() == kMaxTiles) {
    cairo_surface_destroy(tiles.front().surface);
    tiles.erase(tiles.begin());
  }
  tiles.push_back({hatch, fg, bg, opaque, HatchSurface(hatch, fg, bg, opaque)});
  return tiles.back().surface;
}

static void SetSurfaceSource(Dc* dc, cairo_t* cr, cairo_surface_t* s) {
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  // A pattern matrix maps from user space to the pattern, hence the minus signs. With the brush
  // origin at (3, 0), device x = 3 reads tile column 0. Moving the origin shifts the tiles, not
  // the shape being filled.
  cairo_matrix_init_translate(&m, -dc->st.brushOrg.x, -dc->st.brushOrg.y);
  cairo_pattern_set_matrix(pat, &m);
  // cairo takes its own reference to the pattern here, and the pattern holds one to the surface.
  // Both can be released straight after, which SetBrushSource relies on for its temporary tile.
  cairo_set_source(cr, pat);
  cairo_pattern_destroy(pat);
}

// Makes the brush the source of `cr`. It returns false when there is nothing to paint with: a bad
// handle, a pattern brush without its surface, or a style not handled here. Callers take false as
// "leave out the fill", not as an error.
bool SetBrushSource(Dc* dc, cairo_t* cr, HBRUSH h) {
  Brush* b = GetBrush(h);
  if (!b) return false;
  switch (b->style) {
    case BS_SOLID:
      SetSolidSource(dc, cr, Same(h, GetStockObject(DC_BRUSH)) ? dc->st.dcBrushColor : b->color);
      return true;
    case BS_HATCHED: {
      // The gap colour and mode come from the DC at the time of drawing, not from the brush, so
      // one hatch brush can need several tiles as the background changes.
      SetSurfaceSource(dc, cr, HatchTileOf(dc, b->hatch, b->color, dc->st.bkColor, dc->st.bkMode == OPAQUE));
      return true;
    }
    case BS_PATTERN:
    case BS_DIBPATTERNPT: {
      if (!b->pattern) return false;
      if (!b->monoPattern) {
        SetSurfaceSource(dc, cr, b->pattern);
        return true;
      }
      int w = cairo_image_surface_get_width(b->pattern), hh = cairo_image_surface_get_height(b->pattern);
      auto px = GetPixels(b->pattern, 0, 0, w, hh);
      // In a monochrome pattern a zero pixel becomes the text colour and a set pixel the
      // background colour. These belong to the DC and may change between calls, so the coloured
      // copy is made anew each time.
      for (auto& v : px) v = v ? ToRgb(dc->st.bkColor) : ToRgb(dc->st.textColor);
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, hh);
      PutPixels(s, 0, 0, w, hh, px.data());
      SetSurfaceSource(dc, cr, s);
      cairo_surface_destroy(s);
      return true;
    }
    default: return false;
  }
}

// ---- outlines of the calls ------------------------------------------------------------------
static bool AxisAligned(const cairo_matrix_t& m) { return m.xy == 0 && m.yx == 0; }

// Device box of a logical box: normalised, right and bottom exclusive.
static RECT DevBox(Dc* dc, int l, int t, int r, int b) {
  POINT a = dc->LpToDpPt(l, t), c = dc->LpToDpPt(r, b);
  return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Brings a point to whole device units. Outline points must lie on the pixel grid because the
// half-pixel offsets are added later, when the path is handed to cairo.
static void Pt(Dc* dc, const POINT& p, double* x, double* y) {
  double dx, dy;
  dc->LpToDp(p.x, p.y, &dx, &dy);
  *x = ToLong(dx);
  *y = ToLong(dy);
}

// The points of an arc of the unit circle from `a0` through `sweep`, in at
// most four Bézier segments: the start, then each segment's two control
// points and end. Shapes ask for the same few arcs (a whole ellipse, the
// quarters of rounded corners), so the last ones worked out are kept.
struct UnitArc {
  double a0 = 0, sweep = 0;
  int n = 0;
  // Thirteen entries: the start point and three points for each of up to four segments, the most
  // UnitArcOf lets through.
  double u[13], v[13];
};
// Returns the kept points of an arc, working them out on first use, or null for a sweep of more
// than four quarters. The pointer leads into a ring of eight slots of this thread, so it must be
// used at once: later misses overwrite the slot.
static const UnitArc* UnitArcOf(double a0, double sweep) {
  // One segment per quarter turn or part of it. The small subtraction absorbs rounding: a full
  // turn that came out a hair above 4 quarters would otherwise be split into 5 segments. A zero
  // sweep still gets one segment, so the division below is defined.
  const int n = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
  if (n > 4) return nullptr;
  constexpr std::size_t kKept = 8;
  thread_local UnitArc kept[kKept];
  thread_local std::size_t count = 0, next = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (kept[i].a0 == a0 && kept[i].sweep == sweep) return &kept[i];
  UnitArc& a = kept[next];
  next = (next + 1) % kKept;
  // The count grows with the ring until the first wrap and then stays at eight, so the search
  // above does not read slots that have not been filled.
  count = std::max(count, next == 0 ? kKept : next);
  a.a0 = a0;
  a.sweep = sweep;
  a.n = n;
  const double step = sweep / n;
  // The usual control length for a cubic that follows a circular arc: about 0.5523 for a quarter
  // turn. For a negative sweep `k` is negative too, which turns the tangents round, so one formula
  // serves both directions.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  a.u[0] = std::cos(a0);
  a.v[0] = std::sin(a0);
  for (int i = 0; i < n; ++i) {
    const double s = a0 + step * i, e = s + step;
    double* u = a.u + 1 + 3 * i;
    double* v = a.v + 1 + 3 * i;
    u[0] = std::cos(s) - k * std::sin(s);
    v[0] = std::sin(s) + k * std::cos(s);
    u[1] = std::cos(e) + k * std::sin(e);
    v[1] = std::sin(e) - k * std::cos(e);
    u[2] = std::cos(e);
    v[2] = std::sin(e);
  }
  return &a;
}

// Scales the unit arc to the radii and moves it to the centre. With `move` the arc starts a
// figure; without it a line runs from the previous point to the arc's start, which makes the
// straight sides of a rounded rectangle and the first radius of a pie.
static void EllipseArc(Outline* o, double cx, double cy, double rx, double ry, double a0, double sweep, bool move) {
  if (const UnitArc* a = UnitArcOf(a0, sweep)) {
    const double x0 = cx + rx * a->u[0], y0 = cy + ry * a->v[0];
    if (move)
      o->Move(x0, y0);
    else
      o->Line(x0, y0);
    for (int i = 0; i < a->n; ++i) {
      const double* u = a->u + 1 + 3 * i;
      const double* v = a->v + 1 + 3 * i;
      o->Curve(cx + rx * u[0], cy + ry * v[0], cx + rx * u[1], cy + ry * v[1], cx + rx * u[2], cy + ry * v[2]);
    }
    return;
  }
  // The same construction worked out directly, for sweeps the kept arcs do not cover. A change to
  // one of the two formulas must be made in the other as well.
  int n = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
  double step = sweep / n;
  double k = 4.0 / 3.0 * std::tan(step / 4);
  double x0 = cx + rx * std::cos(a0), y0 = cy + ry * std::sin(a0);
  if (move)
    o->Move(x0, y0);
  else
    o->Line(x0, y0);
  for (int i = 0; i < n; ++i) {
    double s = a0 + step * i, e = s + step;
    double x1 = cx + rx * (std::cos(s) - k * std::sin(s)), y1 = cy + ry * (std::sin(s) + k * std::cos(s));
    double x2 = cx + rx * (std::cos(e) + k * std::sin(e)), y2 = cy + ry * (std::sin(e) - k * std::cos(e));
    o->Curve(x1, y1, x2, y2, cx + rx * std::cos(e), cy + ry * std::sin(e));
  }
}

// The device frame of a shape: its box through pixel centres, shrunk for
// inside-frame pens.
struct Frame {
  double l, t, r, b;
};
// Turns a logical box into the rectangle the outline's points lie on. The box is exclusive on the
// right and bottom, so one is taken off there: 0, 0, 10, 5 becomes 0, 0, 9, 4, and the half-pixel
// offset then runs the pen through the centres of pixels 0 to 9 across and 0 to 4 down.
static Frame ShapeFrame(Dc* dc, int l, int t, int r, int b) {
  RECT d = DevBox(dc, l, t, r, b);
  Frame f{double(d.left), double(d.top), double(d.right - 1), double(d.bottom - 1)};
  Pen* p = GetPen(dc->st.pen);
  if (p && (p->style & PS_STYLE_MASK) == PS_INSIDEFRAME && PenIsWide(p)) {
    // Moves the pen's centre line inward by half its width. A pen 5 pixels wide moves it by 2: on
    // a box from 0 to 10 the line lies at 2.5 and covers 0 to 5, just touching the box's edge.
    double h = std::floor(p->width * DeviceScale(dc) / 2);
    f = {f.l + h, f.t + h, f.r - h, f.b - h};
  }
  // An empty box or a pen wider than the box would turn the frame inside out. It is collapsed onto
  // the left or top side instead, so the radii worked out from it are not negative.
  if (f.r < f.l) f.r = f.l;
  if (f.b < f.t) f.b = f.t;
  return f;
}

// Arc angle of a device point seen from the ellipse centre (parametric).
static double ArcAngle(double cx, double cy, double rx, double ry, double x, double y) {
  return std::atan2((y - cy) / std::max(ry, 1e-9), (x - cx) / std::max(rx, 1e-9));
}

// Builds the four arc shapes from one argument list: the box in a[0] to a[3], the start point in
// a[4], a[5] and the end point in a[6], a[7]. The two points need not lie on the ellipse; they
// give only the directions in which the arc starts and ends.
static void ArcOutline(Dc* dc, const int* a, Outline* o, int kind /*0 arc,1 arcto,2 pie,3 chord*/) {
  Frame f = ShapeFrame(dc, a[0], a[1], a[2], a[3]);
  double cx = (f.l + f.r) / 2, cy = (f.t + f.b) / 2, rx = (f.r - f.l) / 2, ry = (f.b - f.t) / 2;
  double sx, sy, ex, ey;
  dc->LpToDp(a[4], a[5], &sx, &sy);
  dc->LpToDp(a[6], a[7], &ex, &ey);
  double a0 = ArcAngle(cx, cy, rx, ry, sx, sy), a1 = ArcAngle(cx, cy, rx, ry, ex, ey);
  // Counter-clockwise on the screen is toward smaller angles with y down.
  cairo_matrix_t m = dc->Matrix();
  // The direction holds in device space in the compatible mode, in world
  // space in the advanced mode (where a mirroring transform turns it).
  bool flipped = dc->st.graphicsMode == GM_ADVANCED && (m.xx * m.yy - m.xy * m.yx) < 0;
  bool ccw = (dc->st.arcDir == AD_COUNTERCLOCKWISE) != flipped;
  // The raw difference is brought to the sign of the drawing direction. From the right (0) to the
  // top (-90 degrees, as y grows downward) it is -90 counter-clockwise and 270 clockwise. Equal
  // angles leave a difference of 0, which either loop turns into a full turn, so coinciding points
  // draw the whole ellipse.
  double sweep = a1 - a0;
  if (ccw) {
    while (sweep >= 0) sweep -= 2 * M_PI;
  } else {
    while (sweep <= 0) sweep += 2 * M_PI;
  }
  // Angles that differ only by rounding can give a sweep a hair off a full turn. It is set to
  // exactly one full turn so the ellipse closes.
  if (std::fabs(std::fabs(sweep) - 2 * M_PI) < 1e-12 && !(a0 == a1)) sweep = ccw ? -2 * M_PI : 2 * M_PI;
  if (kind == 2) {
    o->Move(cx, cy);
    EllipseArc(o, cx, cy, rx, ry, a0, sweep, false);
    o->Close();
    o->closed = true;
  } else if (kind == 1) {
    double x, y;
    // ArcTo starts at the current position, and the missing `move` on the next arc makes the
    // joining line. DrawCall later takes the last point of this outline as the new current
    // position.
    Pt(dc, dc->st.cur, &x, &y);
    o->Move(x, y);
    EllipseArc(o, cx, cy, rx, ry, a0, sweep, false);
  } else {
    EllipseArc(o, cx, cy, rx, ry, a0, sweep, true);
    if (kind == 3) {
      o->Close();
      o->closed = true;
    }
  }
}

// Turns a recorded call into device points and answers false for operations that have no outline.
// It trusts the lengths of the lists: PolyBezier reads its first point unasked, and the poly calls
// step through the points by their counts, so the entry points must check these first. `closed` is
// what allows DrawCall to fill the shape.
static bool BuildOutlineIn(Dc* dc, const KvGdiCall& c, Outline* o) {
  const int* a = c.args;
  double x, y;
  auto points = [&](std::size_t from, std::size_t n, bool move) {
    for (std::size_t i = 0; i < n; ++i) {
      Pt(dc, c.points[from + i], &x, &y);
      if (i == 0 && move)
        o->Move(x, y);
      else
        o->Line(x, y);
    }
  };
  auto beziers = [&](std::size_t from, std::size_t n) {
    // Takes the points three at a time; one or two left over at the end are ignored.
    for (std::size_t i = 0; i + 2 < n; i += 3) {
      double p[6];
      for (int k = 0; k < 3; ++k) Pt(dc, c.points[from + i + k], &p[2 * k], &p[2 * k + 1]);
      o->Curve(p[0], p[1], p[2], p[3], p[4], p[5]);
    }
  };
  switch (c.op) {
    case KvGdiOp::LineTo:
      Pt(dc, dc->st.cur, &x, &y);
      o->Move(x, y);
      Pt(dc, POINT{a[0], a[1]}, &x, &y);
      o->Line(x, y);
      return true;
    case KvGdiOp::Polyline: points(0, c.points.size(), true); return true;
    case KvGdiOp::PolylineTo:
      Pt(dc, dc->st.cur, &x, &y);
      o->Move(x, y);
      points(0, c.points.size(), false);
      return true;
    case KvGdiOp::PolyPolyline: {
      std::size_t at = 0;
      // `at` is the start of the current figure in the shared point list. Counts of 3 and 4 take
      // points 0 to 2 and then 3 to 6, and each figure starts with its own move.
      for (int n : c.counts) {
        points(at, std::size_t(n), true);
        at += std::size_t(n);
      }
      return true;
    }
    case KvGdiOp::PolyBezier:
      Pt(dc, c.points[0], &x, &y);
      o->Move(x, y);
      beziers(1, c.points.size() - 1);
      return true;
    case KvGdiOp::PolyBezierTo:
      Pt(dc, dc->st.cur, &x, &y);
      o->Move(x, y);
      beziers(0, c.points.size());
      return true;
    case KvGdiOp::Polygon:
      points(0, c.points.size(), true);
      o->Close();
      o->closed = true;
      return true;
    case KvGdiOp::PolyPolygon: {
      std::size_t at = 0;
      for (int n : c.counts) {
        points(at, std::size_t(n), true);
        o->Close();
        at += std::size_t(n);
      }
      o->closed = true;
      return true;
    }
    case KvGdiOp::Rectangle: {
      cairo_matrix_t m = dc->Matrix();
      // An upright rectangle goes through ShapeFrame, with its exclusive edges and inside-frame
      // pens. Under rotation or shear the four corners are mapped one by one, which is why
      // BuildOutline does not count Rectangle among the shapes it transforms afterwards.
      if (AxisAligned(m)) {
        Frame f = ShapeFrame(dc, a[0], a[1], a[2], a[3]);
        o->Move(f.l, f.t);
        o->Line(f.r, f.t);
        o->Line(f.r, f.b);
        o->Line(f.l, f.b);
      } else {
        POINT q[4] = {{a[0], a[1]}, {a[2], a[1]}, {a[2], a[3]}, {a[0], a[3]}};
        for (int i = 0; i < 4; ++i) {
          Pt(dc, q[i], &x, &y);
          i ? o->Line(x, y) : o->Move(x, y);
        }
      }
      o->Close();
      o->closed = true;
      return true;
    }
    case KvGdiOp::Ellipse: {
      Frame f = ShapeFrame(dc, a[0], a[1], a[2], a[3]);
      double cx = (f.l + f.r) / 2, cy = (f.t + f.b) / 2;
      // A full turn in four segments, starting at the rightmost point: thirteen points in all.
      EllipseArc(o, cx, cy, (f.r - f.l) / 2, (f.b - f.t) / 2, 0, -2 * M_PI, true);
      o->Close();
      o->closed = true;
      return true;
    }
    case KvGdiOp::RoundRect: {
      Frame f = ShapeFrame(dc, a[0], a[1], a[2], a[3]);
      double sx = DeviceScale(dc);
      // The corner arguments are the full width and height of the corner ellipse, hence the
      // halving. Limiting the radii to half the frame keeps opposite corners from overlapping: a
      // corner of 40 on a frame 30 wide gets radius 15. The absolute value lets negative sizes
      // through.
      double rx = std::min(std::fabs(a[4] * sx) / 2, (f.r - f.l) / 2), ry = std::min(std::fabs(a[5] * sx) / 2, (f.b - f.t) / 2);
      // With a zero radius there is no corner to round, and the shape becomes a plain rectangle.
      if (rx <= 0 || ry <= 0) {
        o->Move(f.l, f.t);
        o->Line(f.r, f.t);
        o->Line(f.r, f.b);
        o->Line(f.l, f.b);
      } else {
        // The four quarters run clockwise on the screen from the top of the top right corner.
        // Because only the first one moves, the lines joining them are the sides of the box.
        EllipseArc(o, f.r - rx, f.t + ry, rx, ry, -M_PI / 2, M_PI / 2, true);
        EllipseArc(o, f.r - rx, f.b - ry, rx, ry, 0, M_PI / 2, false);
        EllipseArc(o, f.l + rx, f.b - ry, rx, ry, M_PI / 2, M_PI / 2, false);
        EllipseArc(o, f.l + rx, f.t + ry, rx, ry, M_PI, M_PI / 2, false);
      }
      o->Close();
      o->closed = true;
      return true;
    }
    case KvGdiOp::Arc: ArcOutline(dc, a, o, 0); return true;
    case KvGdiOp::ArcTo: ArcOutline(dc, a, o, 1); return true;
    case KvGdiOp::Pie: ArcOutline(dc, a, o, 2); return true;
    case KvGdiOp::Chord: ArcOutline(dc, a, o, 3); return true;
    default: return false;
  }
}

// Shapes given by a box turn with a rotating or shearing transform: they are
// built in logical units, then every point is transformed.
static bool BuildOutline(Dc* dc, const KvGdiCall& c, Outline* o) {
  bool boxed = c.op == KvGdiOp::Ellipse || c.op == KvGdiOp::RoundRect || c.op == KvGdiOp::Arc ||
               c.op == KvGdiOp::ArcTo || c.op == KvGdiOp::Pie || c.op == KvGdiOp::Chord;
  cairo_matrix_t m = dc->Matrix();
  if (!boxed || AxisAligned(m)) return BuildOutlineIn(dc, c, o);
  // The matrix `m` is read before the state is changed, since it is what gets applied at the end.
  // In between, the DC gets a mapping without transform, scale or origin, so the shared code
  // builds the shape in logical units. The saved state must be put back on every way out, or later
  // calls would draw unscaled.
  DcState saved = dc->st;
  dc->st.graphicsMode = GM_COMPATIBLE;
  dc->st.mapMode = MM_TEXT;
  dc->st.wOrg = dc->st.vOrg = {0, 0};
  dc->st.wExt = dc->st.vExt = {1, 1};
  bool ok = BuildOutlineIn(dc, c, o);
  dc->st = std::move(saved);
  // Transforming control points along with end points is exact, because an affine map of a Bézier
  // curve is the curve of its mapped points.
  for (PathPoint& p : o->pts) cairo_matrix_transform_point(&m, &p.x, &p.y);
  return ok;
}

// Bounds the points, curve control points included; a Bézier lies within the hull of its points,
// so the box may be too large but not too small. One is added on the right and bottom because a
// RECT excludes those edges. An outline without points gives an empty box.
static RECT OutlineBounds(const Outline& o, double pad) {
  if (o.pts.empty()) return {0, 0, 0, 0};
  double l = o.pts[0].x, t = o.pts[0].y, r = l, b = t;
  for (const PathPoint& p : o.pts) {
    l = std::min(l, p.x);
    t = std::min(t, p.y);
    r = std::max(r, p.x);
    b = std::max(b, p.y);
  }
  return {ToLong(std::floor(l - pad)), ToLong(std::floor(t - pad)), ToLong(std::ceil(r + pad) + 1), ToLong(std::ceil(b + pad) + 1)};
}

// Pulls the open ends of a cosmetic line back by half a pixel so that the
// last pixel is left out and the first is in, as GDI draws lines.
static std::vector<PathPoint> CosmeticEnds(const std::vector<PathPoint>& pts) {
  std::vector<PathPoint> out = pts;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if ((out[i].type & ~PT_CLOSEFIGURE) != PT_MOVETO) continue;
    std::size_t end = i + 1;
    while (end < out.size() && (out[end].type & ~PT_CLOSEFIGURE) == PT_LINETO) ++end;
    if (end - i < 2 || (out[end - 1].type & PT_CLOSEFIGURE)) continue;
    if (end < out.size() && (out[end].type & ~PT_CLOSEFIGURE) == PT_BEZIERTO) continue;
    auto pull = [](PathPoint& p, const PathPoint& toward, double d) {
      double dx = p.x - toward.x, dy = p.y - toward.y, len = std::hypot(dx, dy);
      // Two points in the same place have no direction to pull along; they stay put, which also
      // avoids a division by zero.
      if (len > 0) {
        p.x -= dx / len * d;
        p.y -= dy / len * d;
      }
    };
    PathPoint s = out[i];
    pull(out[i], out[i + 1], -0.5);  // away from the next point: back by half a pixel
    pull(out[end - 1], out[end - 2], 0.5);
    (void)s;
  }
  return out;
}

// A point is the last of its figure when the next one is a move or the list ends; that is where
// the close flag must be. An empty list counts as closed.
static bool AllFiguresClosed(const std::vector<PathPoint>& pts) {
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const bool last = i + 1 == pts.size() || (pts[i + 1].type & ~PT_CLOSEFIGURE) == PT_MOVETO;
    if (last && !(pts[i].type & PT_CLOSEFIGURE)) return false;
  }
  return true;
}

struct ShapeJob {
  const std::vector<PathPoint>* pts;
  bool fill, stroke;
};

// Paints the figure with the DC's brush and then its pen, so the line lies over the edge of the
// fill. A missing or null brush or pen just leaves out its half. On a page the two halves share
// one path when they can, and `pathKept` follows whether that path is still in the context.
static void FillStroke(Dc* dc, cairo_t* cr, const std::vector<PathPoint>& pts, bool fill, bool stroke) {
  // Whether cairo still holds the fill's path, which is the stroke's.
  bool pathKept = false;
  if (fill && SetBrushSource(dc, cr, dc->st.brush)) {
    cairo_set_fill_rule(cr, dc->st.fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    // The fill's inset of 1/256 pixel keeps a raster fill to the pixels GDI
    // fills; a page has no pixels, and there the fill follows the outline
    // exactly, on the very path of the stroke: the document then holds the
    // path once, filled and stroked by one operator, and the path is built
    // once for both.
    const double offset = IsRaster(dc) ? kFillOffset : kStrokeOffset;
    // When StampCoverage reports true, the figure is done and no cairo path is built for it.
    if (!StampCoverage(dc, cr, pts, offset, false)) {
      cairo_new_path(cr);
      AddOutlineToCairo(cr, pts, offset);
      pathKept = stroke && offset == kStrokeOffset;
      if (pathKept)
        cairo_fill_preserve(cr);
      else
        cairo_fill(cr);
    }
  }
  bool cosmetic = false;
  double w = 1;
  if (stroke && SetPenSource(dc, cr, &cosmetic, &w)) {
    // Closed figures have no ends to pull back: no copy for them.
    std::vector<PathPoint> pulled;
    if (cosmetic && !AllFiguresClosed(pts)) pulled = CosmeticEnds(pts);
    const std::vector<PathPoint>& line = pulled.empty() ? pts : pulled;
    // In OPAQUE mode the gaps of a styled pen show the background colour. The whole line is drawn
    // solid in that colour first and the dashed line over it. The save and restore bring back the
    // pen's colour and dashes set just before.
    if (PenStyled(dc) && dc->st.bkMode == OPAQUE) {
      cairo_save(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
      SetColor(cr, dc->st.bkColor);
      cairo_new_path(cr);
      AddOutlineToCairo(cr, line, kStrokeOffset);
      cairo_stroke(cr);
      cairo_restore(cr);
      // The restore does not bring a path back, so the fill's path is gone and the stroke below
      // has to build its own.
      pathKept = false;
    }
    // The kept path can be used only when no line ends were pulled back, as the stroke would
    // otherwise follow different points from the fill.
    if (pathKept && pulled.empty()) {
      cairo_stroke(cr);
      pathKept = false;
    } else if (!StampCoverage(dc, cr, line, kStrokeOffset, true)) {
      cairo_new_path(cr);
      AddOutlineToCairo(cr, line, kStrokeOffset);
      cairo_stroke(cr);
      pathKept = false;
    }
  }
  // Reached with a path still kept when the pen turned out to be null: the outline left by the
  // fill is dropped so that it does not join the next figure.
  if (pathKept) cairo_new_path(cr);
}

// Adds an outline to the path being recorded. For calls that draw from the current position, the
// leading move is dropped if the path already ends at that very point, so that LineTo after LineTo
// makes one figure with joins and not two. After a closed figure the move is kept, because a new
// figure starts there.
static void AppendToPath(Dc* dc, const Outline& o, bool continues) {
  for (std::size_t i = 0; i < o.pts.size(); ++i) {
    PathPoint p = o.pts[i];
    if (i == 0 && continues && !dc->path.empty() && !(dc->path.back().type & PT_CLOSEFIGURE) &&
        dc->path.back().x == p.x && dc->path.back().y == p.y)
      continue;  // the figure goes on from the current position
    dc->path.push_back(p);
  }
}

// Goes back from device to logical units. A mapping that cannot be inverted leaves `*out`
// untouched, so callers keep the value they had there.
static void DevToLog(Dc* dc, double x, double y, POINT* out) {
  cairo_matrix_t m = dc->Matrix();
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;
  cairo_matrix_transform_point(&m, &x, &y);
  *out = {ToLong(x), ToLong(y)};
}

// The outline a drawing call builds, kept per thread from call to call so
// that a shape's points take no allocation; a call made while another one
// holds it (a sink drawing elsewhere) builds its own.
namespace {
struct ScratchOutline {
  Outline outline;
  bool busy = false;
};
thread_local ScratchOutline t_scratch;
class OutlineRoom {
 public:
  // Takes the thread's outline if it is free and empties it, keeping its memory. A nested user
  // finds `busy` set and works on `own_`, so it cannot clear the points the outer call is still
  // reading.
  OutlineRoom() : scratch_(t_scratch.busy ? nullptr : &t_scratch) {
    if (scratch_) {
      scratch_->busy = true;
      scratch_->outline.pts.clear();
      scratch_->outline.closed = false;
    } else {
      own_.pts.reserve(16);  // room for a box or an ellipse (thirteen points)
    }
  }
  ~OutlineRoom() {
    if (!scratch_) return;
    scratch_->busy = false;
    // A long polyline's room is not kept for the boxes after it.
    if (scratch_->outline.pts.capacity() > 4096) std::vector<PathPoint>().swap(scratch_->outline.pts);
  }
  OutlineRoom(const OutlineRoom&) = delete;
  OutlineRoom& operator=(const OutlineRoom&) = delete;
  Outline& Get() { return scratch_ ? scratch_->outline : own_; }

 private:
  ScratchOutline* scratch_;
  Outline own_;
};
}  // namespace

// The common way of the line and shape calls: build the outline, report the call to the sink, add
// the outline to an open path or else paint it, then move the current position. The outline comes
// first because it starts from the old position, and a call with no outline returns before
// anything is reported.
static BOOL DrawCall(HDC hdc, KvGdiCall& c, bool fill, bool stroke) {
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  OutlineRoom room;
  Outline& o = room.Get();
  if (!BuildOutline(dc, c, &o)) return FALSE;
  // The bounds serve a sink that reads the calls and a raster mix; a page
  // that takes no calls has no use for them.
  if (dc->Records() || IsRaster(dc)) {
    Pen* p = GetPen(dc->st.pen);
    // Half the pen's width and one pixel more is added around the points. A pen 6 pixels wide
    // gives 3 + 1 = 4 on each side.
    c.bounds = OutlineBounds(o, p ? std::max(1.0, p->width * DeviceScale(dc)) / 2 + 1 : 1);
  }
  dc->Send(c);
  bool continues = c.op == KvGdiOp::LineTo || c.op == KvGdiOp::PolylineTo || c.op == KvGdiOp::PolyBezierTo ||
                   c.op == KvGdiOp::ArcTo;
  // Between BeginPath and EndPath nothing is painted; the points are collected and the pen and
  // brush are applied later by UsePath.
  if (dc->inPath) {
    AppendToPath(dc, o, continues);
  } else if (dc->cr) {
    // `o.closed` keeps open lines from being filled even if a caller asks for it. The last
    // argument lets the shape use the running cairo session.
    RenderMode(
        dc, dc->st.rop2, [&](Dc* d, cairo_t* cr) { FillStroke(d, cr, o.pts, fill && o.closed, stroke); }, &c.bounds,
        true);
  }
  // The position is in logical units. LineTo and the poly calls take it from their own arguments,
  // which avoids a rounding trip through device units; ArcTo knows its end only as a device point
  // and has to convert it back.
  if (continues) {
    if (c.op == KvGdiOp::LineTo)
      dc->st.cur = {c.args[0], c.args[1]};
    else if (c.op == KvGdiOp::ArcTo)
      DevToLog(dc, o.pts.back().x, o.pts.back().y, &dc->st.cur);
    else
      dc->st.cur = c.points.back();
  }
  return TRUE;
}

static KvGdiCall MakeCall(KvGdiOp op) {
  KvGdiCall c;
  c.op = op;
  return c;
}

static void FillDeviceRect(Dc*, cairo_t* cr, const RECT& r) {
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr);
}

// Whether the clip drawn on the DC's page lies within the device box `r`:
// the clip's region, or when shapes were ANDed into it, its base and the
// box of every shape's outline (the control points bound the curves).
static bool PageClipWithin(Dc* dc, const RECT& r) {
  const DcState& st = dc->st;
  if (!st.clip) return false;
  auto inside = [&r](double x1, double y1, double x2, double y2) {
    return x1 >= r.left && y1 >= r.top && x2 <= r.right && y2 <= r.bottom;
  };
  auto within = [&](const Rgn& rgn) {
    const RECT b = rgn.Box();
    return inside(b.left, b.top, b.right, b.bottom);
  };
  if (st.clipShapes.empty()) return within(*st.clip);
  if (st.clipBase && within(*st.clipBase)) return true;
  return std::any_of(st.clipShapes.begin(), st.clipShapes.end(), [&inside](const ShapeOutline& shape) {
    return !shape->empty() && std::all_of(shape->begin(), shape->end(), [&inside](const PathPoint& p) {
      return inside(p.x, p.y, p.x, p.y);
    });
  });
}

// Fills the device box `r` with the context's source. On a page whose clip
// lies within the box (a gradient filling its shape's box under the shape's
// clip), the box cuts nothing: a paint is the same picture, and the document
// holds no path and clip of the box.
static void FillBoxUnderClip(Dc* dc, cairo_t* cr, const RECT& r) {
  if (!IsRaster(dc) && PageClipWithin(dc, r)) {
    cairo_paint(cr);
    return;
  }
  FillDeviceRect(dc, cr, r);
}

}  // namespace kvgdi

using namespace kvgdi;

// ---- lines and shapes ---------------------------------------------------------------------
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.cur;
  dc->st.cur = {x, y};
  KvGdiCall c = MakeCall(KvGdiOp::MoveToEx);
  c.args[0] = x;
  c.args[1] = y;
  dc->Send(c);
  if (dc->inPath) {
    double dx, dy;
    dc->LpToDp(x, y, &dx, &dy);
    // Of several moves in a row only the last counts, so the one before is replaced rather than
    // left as a figure with no lines.
    if (!dc->path.empty() && (dc->path.back().type & ~PT_CLOSEFIGURE) == PT_MOVETO) dc->path.pop_back();
    // The point is rounded to the grid because AppendToPath later compares it exactly with the
    // start of the next line; a fraction here would split the figure.
    dc->path.push_back({std::round(dx), std::round(dy), PT_MOVETO});
  }
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt) {
  Dc* dc = GetDc(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->st.cur;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  KvGdiCall c = MakeCall(KvGdiOp::LineTo);
  c.args[0] = x;
  c.args[1] = y;
  return DrawCall(hdc, c, false, true);
}

// Copies the caller's points into the call, so the sink and the outline read the same list. The
// count must have been checked already, as BuildOutlineIn does not look at it again.
static BOOL PointsCall(HDC hdc, KvGdiOp op, const POINT* pts, std::size_t n, bool fill) {
  if (!pts) return FALSE;
  KvGdiCall c = MakeCall(op);
  c.points.assign(pts, pts + n);
  return DrawCall(hdc, c, fill, true);
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  if (count < 2) return FALSE;
  return PointsCall(hdc, KvGdiOp::Polyline, pts, std::size_t(count), false);
}
BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count) {
  if (count < 1) return FALSE;
  return PointsCall(hdc, KvGdiOp::PolylineTo, pts, count, false);
}
BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD count) {
  // One start point and then three per curve: 1, 4, 7 and so on are accepted. PolyBezierTo starts
  // at the current position and so needs whole groups of three: 3, 6, 9.
  if (count < 1 || (count - 1) % 3 != 0) return FALSE;
  return PointsCall(hdc, KvGdiOp::PolyBezier, pts, count, false);
}
BOOL PolyBezierTo(HDC hdc, const POINT* pts, DWORD count) {
  if (count < 3 || count % 3 != 0) return FALSE;
  return PointsCall(hdc, KvGdiOp::PolyBezierTo, pts, count, false);
}
BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  if (count < 2) return FALSE;
  return PointsCall(hdc, KvGdiOp::Polygon, pts, std::size_t(count), true);
}

template <class N>
static BOOL PolyPoly(HDC hdc, KvGdiOp op, const POINT* pts, const N* counts, long polys, bool fill) {
  if (!pts || !counts || polys <= 0) return FALSE;
  KvGdiCall c = MakeCall(op);
  std::size_t total = 0;
  for (long i = 0; i < polys; ++i) {
    if (long(counts[i]) < 2) return FALSE;
    c.counts.push_back(int(counts[i]));
    total += std::size_t(counts[i]);
  }
  c.points.assign(pts, pts + total);
  return DrawCall(hdc, c, fill, true);
}
BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polys) {
  return PolyPoly(hdc, KvGdiOp::PolyPolygon, pts, counts, polys, true);
}
BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polys) {
  return PolyPoly(hdc, KvGdiOp::PolyPolyline, pts, counts, long(polys), false);
}

// Stores the arguments in the order in which BuildOutlineIn reads them back: the box first, then
// the corner size or the arc's two points.
static BOOL BoxCall(HDC hdc, KvGdiOp op, std::initializer_list<int> args, bool fill) {
  KvGdiCall c = MakeCall(op);
  int i = 0;
  for (int v : args) c.args[i++] = v;
  return DrawCall(hdc, c, fill, true);
}
BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return BoxCall(hdc, KvGdiOp::Arc, {l, t, r, b, xs, ys, xe, ye}, false);
}
BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return BoxCall(hdc, KvGdiOp::ArcTo, {l, t, r, b, xs, ys, xe, ye}, false);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return BoxCall(hdc, KvGdiOp::Pie, {l, t, r, b, xs, ys, xe, ye}, true);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return BoxCall(hdc, KvGdiOp::Chord, {l, t, r, b, xs, ys, xe, ye}, true);
}
BOOL Ellipse(HDC hdc, int l, int t, int r, int b) { return BoxCall(hdc, KvGdiOp::Ellipse, {l, t, r, b}, true); }
BOOL Rectangle(HDC hdc, int l, int t, int r, int b) { return BoxCall(hdc, KvGdiOp::Rectangle, {l, t, r, b}, true); }
BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  return BoxCall(hdc, KvGdiOp::RoundRect, {l, t, r, b, w, h}, true);
}

// Appends the outline of a recorded call to the caller's path, through pixel centres, and draws
// nothing. It uses the mapping, pen and current position the DC has now, so these should be as
// they were when the call was made. Empty point lists are turned away because the outline code
// reads the first point unasked.
bool KvGdiCallToCairoPath(HDC hdc, const KvGdiCall& call, cairo_t* cr) {
  Dc* dc = GetDc(hdc);
  if (!dc || !cr) return false;
  if (call.op == KvGdiOp::Polyline || call.op == KvGdiOp::PolyBezier || call.op == KvGdiOp::Polygon ||
      call.op == KvGdiOp::PolyPolygon || call.op == KvGdiOp::PolyPolyline || call.op == KvGdiOp::PolylineTo ||
      call.op == KvGdiOp::PolyBezierTo)
    if (call.points.empty()) return false;
  Outline o;
  if (!BuildOutline(dc, call, &o)) return false;
  AddOutlineToCairo(cr, o.pts, kStrokeOffset);
  return true;
}

// ---- rectangles with brushes ------------------------------------------------------------
// Records a call on a logical rectangle (with its brush, if any) and answers
// the rectangle in device units.
static RECT SendRectCall(Dc* dc, KvGdiOp op, const RECT& rc, HBRUSH brush = nullptr) {
  KvGdiCall c = MakeCall(op);
  c.rect = rc;
  c.hasRect = true;
  if (brush) c.object = G(brush);
  const RECT d = DevBox(dc, rc.left, rc.top, rc.right, rc.bottom);
  c.bounds = d;
  dc->Send(c);
  return d;
}

// Paints with a plain copy whatever mix mode the DC is in, and without a pen. The box's right and
// bottom edges are left out, so rectangles that share an edge do not overlap.
int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  Dc* dc = GetDc(hdc);
  if (!dc || !rc || !GetBrush(brush)) return 0;
  const RECT d = SendRectCall(dc, KvGdiOp::FillRect, *rc, brush);
  RenderMode(dc, R2_COPYPEN, [&](Dc* x, cairo_t* cr) {
    if (SetBrushSource(x, cr, brush)) FillDeviceRect(x, cr, d);
  });
  return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  Dc* dc = GetDc(hdc);
  if (!dc || !rc || !GetBrush(brush)) return 0;
  const RECT d = SendRectCall(dc, KvGdiOp::FrameRect, *rc, brush);
  if (IsRectEmpty(&d)) return 1;
  RenderMode(dc, R2_COPYPEN, [&](Dc* x, cairo_t* cr) {
    if (!SetBrushSource(x, cr, brush)) return;
    cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
    // The inner rectangle lies one pixel inside the outer one, and the even-odd rule leaves the
    // ring between them: a 10 by 6 box gets an 8 by 4 hole. A box of two pixels or less in one
    // direction has no inside and is filled whole.
    if (d.right - d.left > 2 && d.bottom - d.top > 2)
      cairo_rectangle(cr, d.right - 1, d.top + 1, -(d.right - d.left - 2), d.bottom - d.top - 2);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
  });
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
  Dc* dc = GetDc(hdc);
  if (!dc || !rc) return FALSE;
  const RECT d = SendRectCall(dc, KvGdiOp::InvertRect, *rc);
  // R2_NOT looks only at the destination, so the black source merely marks which pixels to invert.
  // A page has no pixels to read back; there the call is reported and nothing is drawn.
  if (IsRaster(dc))
    RenderMode(
        dc, R2_NOT,
        [&](Dc* x, cairo_t* cr) {
          cairo_set_source_rgb(cr, 0, 0, 0);
          FillDeviceRect(x, cr, d);
        },
        &d);
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
  Dc* dc = GetDc(hdc);
  if (!dc || !rc) return FALSE;
  const RECT d = SendRectCall(dc, KvGdiOp::DrawFocusRect, *rc);
  if (!IsRaster(dc) || IsRectEmpty(&d)) return TRUE;
  // Every other pixel of the border, inverted: drawing it twice restores.
  // Only the part on the surface is walked.
  RECT on{0, 0, cairo_image_surface_get_width(dc->surface), cairo_image_surface_get_height(dc->surface)};
  RECT grown{d.left - 1, d.top - 1, d.right + 1, d.bottom + 1};
  if (!IntersectRect(&on, &on, &grown)) return TRUE;
  RenderMode(
      dc, R2_XORPEN,
      [&](Dc*, cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        for (int x = std::max(d.left, on.left); x < std::min(d.right, on.right); ++x)
          for (int y : {int(d.top), int(d.bottom - 1)})
            if (((x + y) & 1) == 0 && (y == d.top || d.bottom - 1 > d.top) && y >= on.top && y < on.bottom)
              cairo_rectangle(cr, x, y, 1, 1);
        for (int y = std::max(d.top + 1, on.top); y < std::min(d.bottom - 1, on.bottom); ++y)
          for (int x : {int(d.left), int(d.right - 1)})
            if (((x + y) & 1) == 0 && (x == d.left || d.right - 1 > d.left) && x >= on.left && x < on.right)
              cairo_rectangle(cr, x, y, 1, 1);
        cairo_fill(cr);
      },
      &d);
  return TRUE;
}

// ---- pixels --------------------------------------------------------------------------------
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Dc* dc = GetDc(hdc);
  if (!dc) return CLR_INVALID;
  POINT p = dc->LpToDpPt(x, y);
  KvGdiCall c = MakeCall(KvGdiOp::SetPixel);
  c.args[0] = x;
  c.args[1] = y;
  c.color = color & 0xFFFFFF;
  c.bounds = {p.x, p.y, p.x + 1, p.y + 1};
  // The call is reported even when the pixel then turns out to lie outside the surface or the clip
  // and CLR_INVALID is returned. On a page there is no such test.
  dc->Send(c);
  if (dc->surface) {
    int W = cairo_image_surface_get_width(dc->surface), H = cairo_image_surface_get_height(dc->surface);
    if (p.x < 0 || p.y < 0 || p.x >= W || p.y >= H || (dc->st.clip && !dc->st.clip->Contains(p.x, p.y)))
      return CLR_INVALID;
  }
  RenderMode(dc, R2_COPYPEN, [&](Dc*, cairo_t* cr) {
    SetColor(cr, color);
    cairo_rectangle(cr, p.x, p.y, 1, 1);
    cairo_fill(cr);
  });
  return color & 0xFFFFFF;
}

// Inherits SetPixel's answer: a pixel outside the surface or the clip gives FALSE.
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

// Works only where there is an image to read. A point outside the surface or the clip gives
// CLR_INVALID, even if the surface has a pixel there.
COLORREF GetPixel(HDC hdc, int x, int y) {
  Dc* dc = GetDc(hdc);
  if (!dc || !dc->surface) return CLR_INVALID;
  POINT p = dc->LpToDpPt(x, y);
  int W = cairo_image_surface_get_width(dc->surface), H = cairo_image_surface_get_height(dc->surface);
  if (p.x < 0 || p.y < 0 || p.x >= W || p.y >= H || (dc->st.clip && !dc->st.clip->Contains(p.x, p.y)))
    return CLR_INVALID;
  return ToColor(GetPixels(dc->surface, p.x, p.y, 1, 1)[0]);
}

// ---- regions drawn -------------------------------------------------------------------------
static BOOL RegionCall(HDC hdc, KvGdiOp op, HRGN rgn, HBRUSH brush, const Rgn& area, int rop2) {
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  KvGdiCall c = MakeCall(op);
  c.object = G(rgn);
  c.object2 = G(brush);
  c.bounds = area.Box();
  dc->Send(c);
  // A page cannot mix with what lies below, so anything but a plain copy is reported to the sink
  // and then left undrawn.
  if (rop2 != R2_COPYPEN && !IsRaster(dc)) return TRUE;
  RenderMode(dc, rop2, [&](Dc* x, cairo_t* cr) {
    // Regions are in device units: drawn relative to the viewport origin.
    if (op == KvGdiOp::InvertRgn)
      cairo_set_source_rgb(cr, 0, 0, 0);
    else if (!SetBrushSource(x, cr, brush))
      return;
    area.AddToCairo(cr);
    cairo_fill(cr);
  }, &c.bounds);
  return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  RegionObj* r = GetRegion(rgn);
  if (!r || !GetBrush(brush)) return FALSE;
  return RegionCall(hdc, KvGdiOp::FillRgn, rgn, brush, r->rgn, R2_COPYPEN);
}
BOOL PaintRgn(HDC hdc, HRGN rgn) {
  Dc* dc = GetDc(hdc);
  RegionObj* r = GetRegion(rgn);
  if (!dc || !r) return FALSE;
  return RegionCall(hdc, KvGdiOp::PaintRgn, rgn, dc->st.brush, r->rgn, dc->st.rop2);
}
BOOL InvertRgn(HDC hdc, HRGN rgn) {
  RegionObj* r = GetRegion(rgn);
  if (!r) return FALSE;
  return RegionCall(hdc, KvGdiOp::InvertRgn, rgn, nullptr, r->rgn, R2_NOT);
}
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
  RegionObj* r = GetRegion(rgn);
  if (!r || !GetBrush(brush) || w < 0 || h < 0) return FALSE;
  Rgn inner = r->rgn;
  // A pixel stays in `inner` only if the pixels w to its left and right and h above and below also
  // belong to the region. A region from 0 to 10 with w = 2 is cut by 2 to 12 and by -2 to 8, which
  // leaves 2 to 8; the frame is then 0 to 2 and 8 to 10. With w and h both 0 nothing is taken away
  // and the frame is empty.
  for (auto [dx, dy] : {std::pair{w, 0}, {-w, 0}, {0, h}, {0, -h}}) {
    Rgn moved = r->rgn;
    moved.Offset(dx, dy);
    inner = Rgn::Combine(inner, moved, RGN_AND);
  }
  Rgn frame = Rgn::Combine(r->rgn, inner, RGN_DIFF);
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  KvGdiCall c = MakeCall(KvGdiOp::FrameRgn);
  c.object = G(rgn);
  c.object2 = G(brush);
  c.args[0] = w;
  c.args[1] = h;
  c.bounds = r->rgn.Box();
  dc->Send(c);
  RenderMode(dc, R2_COPYPEN, [&](Dc* x, cairo_t* cr) {
    if (!SetBrushSource(x, cr, brush)) return;
    frame.AddToCairo(cr);
    cairo_fill(cr);
  });
  return TRUE;
}

// ---- paths ---------------------------------------------------------------------------------
static BOOL PathStep(HDC hdc, KvGdiOp op) {
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  switch (op) {
    case KvGdiOp::BeginPath:
      dc->inPath = true;
      dc->havePath = false;
      dc->path.clear();
      {
        double x, y;
        dc->LpToDp(dc->st.cur.x, dc->st.cur.y, &x, &y);
        // The path is seeded with the current position, so that a LineTo straight after BeginPath
        // finds the point it continues from. If a real move follows, MoveToEx replaces this one.
        dc->path.push_back({std::round(x), std::round(y), PT_MOVETO});
      }
      break;
    case KvGdiOp::EndPath:
      if (!dc->inPath) return FALSE;
      dc->inPath = false;
      dc->havePath = true;
      // A lone move at the end draws nothing.
      while (!dc->path.empty() && (dc->path.back().type & ~PT_CLOSEFIGURE) == PT_MOVETO) dc->path.pop_back();
      {
        // Moves directly followed by another move, such as the seed of BeginPath before a shape,
        // are taken out so that GetPath and the fills see no figures without lines.
        std::vector<PathPoint> kept;
        for (std::size_t i = 0; i < dc->path.size(); ++i) {
          bool move = (dc->path[i].type & ~PT_CLOSEFIGURE) == PT_MOVETO;
          bool nextMove = i + 1 >= dc->path.size() || (dc->path[i + 1].type & ~PT_CLOSEFIGURE) == PT_MOVETO;
          if (move && nextMove) continue;
          kept.push_back(dc->path[i]);
        }
        dc->path = std::move(kept);
      }
      break;
    case KvGdiOp::AbortPath:
      dc->inPath = false;
      dc->havePath = false;
      dc->path.clear();
      break;
    case KvGdiOp::CloseFigure:
      if (!dc->inPath || dc->path.empty()) return FALSE;
      // The close is a flag on the last point, not a point of its own. After a bare move there is
      // no line to close; the call succeeds and changes nothing.
      if ((dc->path.back().type & ~PT_CLOSEFIGURE) != PT_MOVETO) dc->path.back().type |= PT_CLOSEFIGURE;
      break;
    default: break;
  }
  if (dc->Records()) dc->Send(MakeCall(op));
  return TRUE;
}
BOOL BeginPath(HDC hdc) { return PathStep(hdc, KvGdiOp::BeginPath); }
BOOL EndPath(HDC hdc) { return PathStep(hdc, KvGdiOp::EndPath); }
BOOL AbortPath(HDC hdc) { return PathStep(hdc, KvGdiOp::AbortPath); }
BOOL CloseFigure(HDC hdc) { return PathStep(hdc, KvGdiOp::CloseFigure); }

// Paints the finished path and uses it up, so a second call without a new path returns FALSE. The
// sink is told before the path is moved out of the DC, so a sink that looks at the DC still finds
// it there.
static BOOL UsePath(HDC hdc, KvGdiOp op, bool fill, bool stroke) {
  Dc* dc = GetDc(hdc);
  if (!dc || dc->inPath || !dc->havePath) return FALSE;
  KvGdiCall c = MakeCall(op);
  Outline o;
  o.pts = dc->path;
  c.bounds = OutlineBounds(o, 2);
  dc->Send(c);
  std::vector<PathPoint> pts = std::move(dc->path);
  dc->path.clear();
  dc->havePath = false;
  // Closing the figures here also affects the pen: with StrokeAndFillPath the closing side is
  // drawn, while StrokePath leaves open figures open.
  if (fill) {
    // Filled figures are closed.
    for (std::size_t i = 0; i < pts.size(); ++i)
      if (i + 1 == pts.size() || (pts[i + 1].type & ~PT_CLOSEFIGURE) == PT_MOVETO) pts[i].type |= PT_CLOSEFIGURE;
  }
  RenderMode(dc, dc->st.rop2, [&](Dc* x, cairo_t* cr) { FillStroke(x, cr, pts, fill, stroke); }, &c.bounds);
  return TRUE;
}
BOOL FillPath(HDC hdc) { return UsePath(hdc, KvGdiOp::FillPath, true, false); }
BOOL StrokePath(HDC hdc) { return UsePath(hdc, KvGdiOp::StrokePath, false, true); }
BOOL StrokeAndFillPath(HDC hdc) { return UsePath(hdc, KvGdiOp::StrokeAndFillPath, true, true); }

// Lets cairo replace the curves with lines that stay within a quarter of a pixel. The tiny surface
// is there because a context needs one; nothing is drawn on it. The offset is 0 so that the points
// come back in the same coordinates they went in.
static std::vector<PathPoint> Flatten(const std::vector<PathPoint>& pts) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_set_tolerance(cr, 0.25);
  AddOutlineToCairo(cr, pts, 0);
  cairo_path_t* p = cairo_copy_path_flat(cr);
  std::vector<PathPoint> out;
  // An entry of cairo's path is a header followed by its points, and `length` counts both. The
  // step must therefore be the header's length, not 1.
  for (int i = 0; i < p->num_data; i += p->data[i].header.length) {
    const cairo_path_data_t& d = p->data[i];
    switch (d.header.type) {
      case CAIRO_PATH_MOVE_TO: out.push_back({p->data[i + 1].point.x, p->data[i + 1].point.y, PT_MOVETO}); break;
      case CAIRO_PATH_LINE_TO: out.push_back({p->data[i + 1].point.x, p->data[i + 1].point.y, PT_LINETO}); break;
      case CAIRO_PATH_CLOSE_PATH:
        // cairo gives the close as an entry of its own; here it goes back to being a flag on the
        // point before it.
        if (!out.empty()) out.back().type |= PT_CLOSEFIGURE;
        break;
      default: break;
    }
  }
  cairo_path_destroy(p);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  // cairo repeats the start point after a close: drop those moves.
  std::vector<PathPoint> clean;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if ((out[i].type & ~PT_CLOSEFIGURE) == PT_MOVETO &&
        (i + 1 == out.size() || (out[i + 1].type & ~PT_CLOSEFIGURE) == PT_MOVETO))
      continue;
    clean.push_back(out[i]);
  }
  return clean;
}

// The path is replaced and not used up: it can still be drawn, read or turned into a region
// afterwards.
BOOL FlattenPath(HDC hdc) {
  Dc* dc = GetDc(hdc);
  if (!dc || dc->inPath || !dc->havePath) return FALSE;
  dc->path = Flatten(dc->path);
  dc->Send(MakeCall(KvGdiOp::FlattenPath));
  return TRUE;
}

BOOL WidenPath(HDC hdc) {
  // The widened path is the area the pen would paint, in whole device
  // pixels: one rectangle figure per run of pixels.
  Dc* dc = GetDc(hdc);
  if (!dc || dc->inPath || !dc->havePath) return FALSE;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  bool cosmetic = false;
  double w = 1;
  // The pen is set on a private context, so the session's remembered pen does not change. Without
  // a usable pen the path is widened by one pixel.
  if (!SetPenSource(dc, cr, &cosmetic, &w)) cairo_set_line_width(cr, 1);
  // Dashes are switched off, so the widened area is that of the unbroken line whatever the pen's
  // style.
  cairo_set_dash(cr, nullptr, 0, 0);
  AddOutlineToCairo(cr, dc->path, kStrokeOffset);
  double x1, y1, x2, y2;
  cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  int l = ToLong(std::floor(x1) - 1), t = ToLong(std::floor(y1) - 1), r = ToLong(std::ceil(x2) + 1), b = ToLong(std::ceil(y2) + 1);
  Rgn area;
  // The mask is limited to a hundred million pixels, and the product is taken in double so that it
  // cannot overflow. Above the limit the region stays empty, and so does the resulting path.
  if (r > l && b > t && double(r - l) * (b - t) <= 1e8) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, r - l, b - t);
    cairo_t* m = cairo_create(mask);
    cairo_translate(m, -l, -t);
    // The path is copied in user coordinates and replayed under the mask's translation, which puts
    // device point (l, t) at the mask's corner. Line settings belong to a context and do not
    // travel with the path, so they are copied one by one.
    cairo_path_t* p = cairo_copy_path(cr);
    cairo_append_path(m, p);
    cairo_path_destroy(p);
    cairo_set_line_width(m, cairo_get_line_width(cr));
    cairo_set_line_cap(m, cairo_get_line_cap(cr));
    cairo_set_line_join(m, cairo_get_line_join(cr));
    cairo_set_miter_limit(m, cairo_get_miter_limit(cr));
    // Without antialiasing a mask pixel is either set or clear, which is what the region needs.
    cairo_set_antialias(m, CAIRO_ANTIALIAS_NONE);
    cairo_stroke(m);
    cairo_destroy(m);
    // Runs of set mask pixels become the region.
    area = Rgn::FromMask(mask, l, t);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  dc->path.clear();
  for (const RECT& rc : area.Rects()) {
    // Fills cover centres inside the figure moved by just under half a pixel.
    dc->path.push_back({double(rc.left), double(rc.top), PT_MOVETO});
    dc->path.push_back({double(rc.right), double(rc.top), PT_LINETO});
    dc->path.push_back({double(rc.right), double(rc.bottom), PT_LINETO});
    dc->path.push_back({double(rc.left), double(rc.bottom), BYTE(PT_LINETO | PT_CLOSEFIGURE)});
  }
  dc->Send(MakeCall(KvGdiOp::WidenPath));
  return TRUE;
}

// A count of 0 asks for the number of points. Otherwise both arrays must hold the whole path; a
// short one gives -1 and nothing is written. Points are returned in logical units under the
// current mapping, and the path stays in the DC.
int GetPath(HDC hdc, LPPOINT pts, BYTE* types, int count) {
  Dc* dc = GetDc(hdc);
  if (!dc || dc->inPath || !dc->havePath) return -1;
  int n = int(dc->path.size());
  if (count == 0) return n;
  if (!pts || !types || count < n) return -1;
  for (int i = 0; i < n; ++i) {
    DevToLog(dc, dc->path[std::size_t(i)].x, dc->path[std::size_t(i)].y, &pts[i]);
    types[i] = dc->path[std::size_t(i)].type;
  }
  return n;
}

// The region holds the pixels a fill of the path would cover: same fill rule, same inset, open
// figures closed. It works on a copy and leaves the path alone, so the callers clear it
// themselves.
static Rgn PathRegion(Dc* dc) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_set_fill_rule(cr, dc->st.fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  std::vector<PathPoint> pts = dc->path;
  for (std::size_t i = 0; i < pts.size(); ++i)
    if (i + 1 == pts.size() || (pts[i + 1].type & ~PT_CLOSEFIGURE) == PT_MOVETO) pts[i].type |= PT_CLOSEFIGURE;
  AddOutlineToCairo(cr, pts, kFillOffset);
  Rgn g = Rgn::FromCairoFill(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return g;
}

HRGN PathToRegion(HDC hdc) {
  Dc* dc = GetDc(hdc);
  if (!dc || dc->inPath || !dc->havePath) return nullptr;
  auto obj = std::make_unique<RegionObj>();
  obj->rgn = PathRegion(dc);
  dc->path.clear();
  dc->havePath = false;
  // The new region belongs to the object table and is reached through the returned handle. The
  // path has been used up by then.
  return static_cast<HRGN>(AddObject(std::move(obj)));
}

BOOL SelectClipPath(HDC hdc, int mode) {
  Dc* dc = GetDc(hdc);
  if (!dc || dc->inPath || !dc->havePath || mode < RGN_AND || mode > RGN_COPY) return FALSE;
  Rgn g = PathRegion(dc);
  dc->path.clear();
  dc->havePath = false;
  // The remembered shapes and their base describe the old clip as an intersection. The result here
  // is a plain region, so keeping them would let PageClipWithin reason from a clip that no longer
  // holds.
  dc->st.clipShapes.clear();
  dc->st.clipBase.reset();
  if (mode == RGN_COPY || !dc->st.clip) {
    if (mode == RGN_COPY || mode == RGN_AND)
      dc->st.clip = g;
    else if (mode == RGN_DIFF) {
      // No clip means everything is visible, so a difference needs a region that stands for
      // everything. A quarter of the integer range each way gives a width of about 2^30, which
      // still fits an int; the full range would overflow.
      RECT whole{INT32_MIN / 4, INT32_MIN / 4, INT32_MAX / 4, INT32_MAX / 4};
      dc->st.clip = Rgn::Combine(Rgn(whole), g, RGN_DIFF);
    }
  } else {
    dc->st.clip = Rgn::Combine(*dc->st.clip, g, mode);
  }
  // The new region takes effect in cairo through this call, so it has to follow the change of
  // `clip`.
  dc->ApplyClip();
  KvGdiCall c = MakeCall(KvGdiOp::SelectClipPath);
  c.args[0] = mode;
  dc->Send(c);
  return TRUE;
}

// Gives a region the exact outline of the DC's path beside its pixel area, and uses the path up.
// The region's own pixels are not changed. All conditions are tested before the path is moved, so
// a failed call leaves it in place.
BOOL KvSetRegionOutline(HRGN rgn, HDC hdc) {
  Dc* dc = GetDc(hdc);
  RegionObj* r = GetRegion(rgn);
  if (!dc || !r || dc->inPath || !dc->havePath || dc->path.empty()) return FALSE;
  // The path's points lie on the pixel grid; its pen runs half a pixel on.
  auto pts = std::make_shared<std::vector<PathPoint>>(std::move(dc->path));
  for (PathPoint& p : *pts) {
    p.x += kStrokeOffset;
    p.y += kStrokeOffset;
  }
  r->outline = std::move(pts);
  dc->path.clear();
  dc->havePath = false;
  return TRUE;
}

// ---- block transfers ----------------------------------------------------------------------
namespace {
// The ROP3 code's truth table applied to pattern, source and destination bits.
unsigned Rop3(BYTE table, unsigned p, unsigned s, unsigned d) {
  unsigned r = 0;
  for (int i = 0; i < 8; ++i)
    if (table & (1 << i)) {
      unsigned pp = (i & 4) ? p : ~p, ss = (i & 2) ? s : ~s, dd = (i & 1) ? d : ~d;
      r |= pp & ss & dd;
    }
  return r & 0xFFFFFF;
}
// The source matters if flipping its bit, worth 2 in the index, changes some result; this compares
// table entries two apart. For SRCCOPY (0xCC) the halves are 0x33 and 0x00, so it does. For
// PATCOPY (0xF0) both are 0x30, so it does not.
bool UsesSource(DWORD rop) {
  BYTE t = BYTE(rop >> 16);
  return ((t >> 2) & 0x33) != (t & 0x33);
}
// The same test for the pattern, whose bit is worth 4: the upper half of the table is compared
// with the lower. PATCOPY gives 0x0F against 0x00; SRCCOPY gives 0x0C twice and needs no brush.
bool UsesPattern(DWORD rop) {
  BYTE t = BYTE(rop >> 16);
  return ((t >> 4) & 0x0F) != (t & 0x0F);
}

struct Image {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;  // 0x00RRGGBB, or premultiplied ARGB for alpha blends
};

// Combines an image stretched onto the device rectangle, pixel by pixel, on a raster DC.
void BlitRaster(Dc* dc, const RECT& dst, const Image* src, int sx, int sy, int sw, int sh, DWORD rop, int alpha,
                bool srcAlpha) {
  int W = cairo_image_surface_get_width(dc->surface), H = cairo_image_surface_get_height(dc->surface);
  RECT area;
  RECT whole{0, 0, W, H};
  if (!IntersectRect(&area, &dst, &whole)) return;
  // The pixels are changed directly, behind cairo's back, so the clip has to be applied here
  // rectangle by rectangle. These must not overlap: an inverting operation would undo itself where
  // two of them met.
  std::vector<RECT> clips = dc->st.clip ? dc->st.clip->Rects() : std::vector<RECT>{area};
  // Pattern pixels from the brush over the area, when the operation uses
  // them (hatch gaps in the background colour).
  std::vector<std::uint32_t> pattern;
  int pw = area.right - area.left, ph = area.bottom - area.top;
  if (UsesPattern(rop)) {
    cairo_surface_t* ps = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
    cairo_t* pcr = cairo_create(ps);
    SetColor(pcr, dc->st.bkColor);
    cairo_paint(pcr);
    cairo_translate(pcr, -area.left, -area.top);
    if (SetBrushSource(dc, pcr, dc->st.brush)) cairo_paint(pcr);
    cairo_destroy(pcr);
    pattern = GetPixels(ps, 0, 0, pw, ph);
    cairo_surface_destroy(ps);
  }
  // cairo must finish its pending drawing before the rows are touched, and it is told of the
  // change at the end; otherwise it could draw later over the new pixels or go on using old ones.
  cairo_surface_flush(dc->surface);
  unsigned char* data = cairo_image_surface_get_data(dc->surface);
  int stride = cairo_image_surface_get_stride(dc->surface);
  BYTE table = BYTE(rop >> 16);
  int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  // BLACKNESS and WHITENESS ignore every input: the rows are filled whole.
  const bool constant = !src && alpha < 0 && (table == 0x00 || table == 0xFF);
  const std::uint32_t fill = table ? 0xFFFFFFFFu : 0xFF000000u;
  for (const RECT& c : clips) {
    RECT r;
    if (!IntersectRect(&r, &c, &area)) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint32_t* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
      if (constant) {
        std::fill(row + r.left, row + r.right, fill);
        continue;
      }
      for (int x = r.left; x < r.right; ++x) {
        unsigned d = row[x] & 0xFFFFFF, s = 0, p = 0;
        std::uint32_t sv = 0;
        if (src) {
          // Nearest-pixel scaling: a source 2 wide on a target 4 wide reads columns 0, 0, 1, 1.
          // The multiplication is done in 64 bits, since a large offset times a large width
          // overflows an int.
          int ix = sx + int((long long)(x - dst.left) * sw / dw), iy = sy + int((long long)(y - dst.top) * sh / dh);
          // Target pixels whose source lies outside the image keep their value.
          if (ix < 0 || iy < 0 || ix >= src->w || iy >= src->h) continue;
          sv = src->px[std::size_t(iy) * src->w + ix];
          s = sv & 0xFFFFFF;
        }
        if (!pattern.empty()) {
          p = pattern[std::size_t(y - area.top) * pw + (x - area.left)];
        }
        unsigned out;
        if (alpha >= 0) {
          // Source over destination with a constant and optional per-pixel alpha.
          unsigned sa = srcAlpha ? (sv >> 24) : 255;
          // Both alphas are multiplied: a pixel alpha of 128 with a constant of 128 gives 64, so
          // the destination keeps 191 parts of 255. Pixels with their own alpha are already
          // multiplied by it and take only the constant alpha; opaque ones are weighted by `a`.
          unsigned a = sa * unsigned(alpha) / 255;
          out = 0;
          for (int k = 0; k < 24; k += 8) {
            unsigned sc = (s >> k) & 0xFF, dcn = (d >> k) & 0xFF;
            unsigned v = srcAlpha ? (sc * unsigned(alpha) / 255 + dcn * (255 - a) / 255)
                                  : (sc * a + dcn * (255 - a)) / 255;
            out |= std::min(v, 255u) << k;
          }
        } else {
          out = Rop3(table, p, s, d);
        }
        // The top byte is set whatever the operation gave, so the surface stays opaque.
        row[x] = 0xFF000000u | out;
      }
    }
  }
  cairo_surface_mark_dirty(dc->surface);
}

// Vector sinks: the source image painted into the rectangle, or the brush.
void BlitVector(Dc* dc, const RECT& dst, const Image* src, int sx, int sy, int sw, int sh, DWORD rop, int alpha,
                bool srcAlpha) {
  if (!dc->cr) return;
  RenderMode(dc, R2_COPYPEN, [&](Dc* x, cairo_t* cr) {
    cairo_rectangle(cr, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top);
    if (src && UsesSource(rop)) {
      // A blend keeps its transparency on the page, as on a raster target:
      // premultiplied pixels (opaque ones without their own alpha) laid over
      // what is there with the constant alpha.
      const bool blend = alpha >= 0;
      cairo_surface_t* s = cairo_image_surface_create(blend ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, src->w, src->h);
      if (blend) {
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < src->h; ++y) {
          auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
          for (int x = 0; x < src->w; ++x) {
            const std::uint32_t v = src->px[std::size_t(y) * src->w + x];
            const unsigned a = srcAlpha ? v >> 24 : 255u;
            std::uint32_t out = std::uint32_t(a) << 24;
            // In premultiplied pixels no colour may exceed its alpha, and cairo relies on that.
            // The limit keeps source pixels that break the rule from giving wrong colours.
            for (int k = 0; k < 24; k += 8) out |= std::min((v >> k) & 0xFFu, a) << k;
            row[x] = out;
          }
        }
        cairo_surface_mark_dirty(s);
      } else {
        PutPixels(s, 0, 0, src->w, src->h, src->px.data());
      }
      cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
      cairo_matrix_t m;
      // The matrix leads from device to source pixels, and the step added last is applied first:
      // move the box's corner to 0, scale, add the source offset. For a box at 100, 200 wide,
      // showing 50 source pixels, device x = 140 reads (140 - 100) * 0.25 = column 10.
      cairo_matrix_init_translate(&m, sx, sy);
      cairo_matrix_scale(&m, double(sw) / (dst.right - dst.left), double(sh) / (dst.bottom - dst.top));
      cairo_matrix_translate(&m, -dst.left, -dst.top);
      cairo_pattern_set_matrix(pat, &m);
      cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
      cairo_set_source(cr, pat);
      cairo_pattern_destroy(pat);
      cairo_surface_destroy(s);
      if (blend && alpha < 255) {
        // A fill has no alpha argument, so the box becomes a clip and the source is painted
        // through it with the constant alpha. The restore takes that clip away again.
        cairo_save(cr);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, std::clamp(alpha, 0, 255) / 255.0);
        cairo_restore(cr);
      } else {
        cairo_fill(cr);
      }
    } else if (rop == BLACKNESS || rop == WHITENESS) {
      cairo_set_source_rgb(cr, rop == WHITENESS, rop == WHITENESS, rop == WHITENESS);
      cairo_fill(cr);
    } else if (UsesPattern(rop) && SetBrushSource(x, cr, x->st.brush)) {
      cairo_fill(cr);
    }
    cairo_new_path(cr);
  });
}

// Reads a logical rectangle of the source DC as a top-down image. `devSrc` keeps the corners in
// the order given, so it may be reversed. False means no surface, an empty rectangle or more than
// 2^28 pixels; the size is tested in double before memory is taken.
bool SourceImage(Dc* src, int xs, int ys, int ws, int hs, Image* out, RECT* devSrc) {
  if (!src || !src->surface) return false;
  // The far corner is added up in double, so an origin and an extent that are both large do not
  // overflow an int.
  POINT a = src->LpToDpPt(xs, ys), b = src->LpToDpPt(double(xs) + ws, double(ys) + hs);
  *devSrc = {a.x, a.y, b.x, b.y};
  int l = std::min(a.x, b.x), t = std::min(a.y, b.y), w = std::abs(b.x - a.x), h = std::abs(b.y - a.y);
  if (w == 0 || h == 0 || double(w) * h > double(1 << 28)) return false;
  out->w = w;
  out->h = h;
  out->px = GetPixels(src->surface, l, t, w, h);
  // Mirrored copies: flip the image.
  if (b.x < a.x)
    for (int y = 0; y < h; ++y) std::reverse(out->px.begin() + std::ptrdiff_t(y) * w, out->px.begin() + std::ptrdiff_t(y + 1) * w);
  if (b.y < a.y)
    for (int y = 0; y < h / 2; ++y)
      std::swap_ranges(out->px.begin() + std::ptrdiff_t(y) * w, out->px.begin() + std::ptrdiff_t(y + 1) * w,
                       out->px.begin() + std::ptrdiff_t(h - 1 - y) * w);
  return true;
}

// The common end of the transfers: it records the call with its image, mirrors the source if the
// destination box is reversed, and passes on to the raster or the page version. `srcArgs` go in
// behind the four destination arguments.
BOOL Blit(HDC hdc, KvGdiOp op, int x, int y, int w, int h, Image* src, DWORD rop, int alpha, bool srcAlpha,
          const int* srcArgs, int nSrcArgs) {
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  KvGdiCall c = MakeCall(op);
  c.args[0] = x;
  c.args[1] = y;
  c.args[2] = w;
  c.args[3] = h;
  for (int i = 0; i < nSrcArgs; ++i) c.args[4 + i] = srcArgs[i];
  c.rop = rop;
  POINT a = dc->LpToDpPt(x, y), b = dc->LpToDpPt(double(x) + w, double(y) + h);
  RECT dst{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  c.bounds = dst;
  if (src) {
    c.imageWidth = src->w;
    c.imageHeight = src->h;
    // The sink gets the image before the flip below. The mirroring is still visible to it in the
    // sign of the recorded width and height and in the mapping.
    c.image = src->px;
  }
  dc->Send(c);
  if (IsRectEmpty(&dst)) return TRUE;
  // Mirroring by the destination: flip the source to match.
  Image flipped;
  if (src && ((b.x < a.x) || (b.y < a.y))) {
    // The destination box was sorted for drawing, which loses its direction, so the image is
    // turned instead. It is turned in a copy, and the caller's image stays as it was.
    flipped = *src;
    int W = src->w, H = src->h;
    for (int yy = 0; yy < H; ++yy)
      for (int xx = 0; xx < W; ++xx)
        flipped.px[std::size_t(yy) * W + xx] =
            src->px[std::size_t(b.y < a.y ? H - 1 - yy : yy) * W + (b.x < a.x ? W - 1 - xx : xx)];
    src = &flipped;
  }
  if (IsRaster(dc))
    BlitRaster(dc, dst, src, 0, 0, src ? src->w : 0, src ? src->h : 0, rop, alpha, srcAlpha);
  else
    BlitVector(dc, dst, src, 0, 0, src ? src->w : 0, src ? src->h : 0, rop, alpha, srcAlpha);
  return TRUE;
}
}  // namespace

// There is no source DC here, so an operation that needs one is refused before anything is
// recorded.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  if (UsesSource(rop)) return FALSE;
  return Blit(hdc, KvGdiOp::PatBlt, x, y, w, h, nullptr, rop, -1, false, nullptr, 0);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  if (!GetDc(dst)) return FALSE;
  // An operation without a source does not look at `src`, which may then be null or invalid.
  if (!UsesSource(rop)) return Blit(dst, KvGdiOp::StretchBlt, x, y, w, h, nullptr, rop, -1, false, nullptr, 0);
  Image img;
  RECT devSrc;
  if (!SourceImage(GetDc(src), xs, ys, ws, hs, &img, &devSrc)) return FALSE;
  int sa[4] = {xs, ys, ws, hs};
  return Blit(dst, KvGdiOp::StretchBlt, x, y, w, h, &img, rop, -1, false, sa, 4);
}

namespace {
// A plain copy between two raster contexts of different surfaces at the same
// scale, the destination wanting no description of its calls (a window
// flipping its back buffer): the rows are copied straight from surface to
// surface, inside the destination's clip. False, with nothing done, when
// the copy is not of that kind or reaches outside the source; the general
// path then combines pixel by pixel.
// Every row read and written lies inside its surface (checked first), so
// the sanitizers' per-pixel checks, a third of the time of a window painted
// in the sanitized tests, are left out of the copy.
#if defined(__clang__)
__attribute__((no_sanitize("address", "undefined", "coverage")))
#endif
bool CopyRows(Dc* d, const RECT& dst, Dc* s, const RECT& src) {
  // Copies within one surface are refused because the rows could overlap while being read; the
  // general path reads the source into an image of its own first. A sink that wants calls is
  // refused too, as nothing is reported from here.
  if (!IsRaster(d) || !s->surface || s->surface == d->surface || d->sink->WantsCalls()) return false;
  if (dst.right - dst.left != src.right - src.left || dst.bottom - dst.top != src.bottom - src.top) return false;
  if (src.left < 0 || src.top < 0 || src.right > cairo_image_surface_get_width(s->surface) ||
      src.bottom > cairo_image_surface_get_height(s->surface))
    return false;
  const int W = cairo_image_surface_get_width(d->surface), H = cairo_image_surface_get_height(d->surface);
  RECT area;
  const RECT whole{0, 0, W, H};
  // Nothing of the box is on the surface. That counts as done, so the caller does not start the
  // general path for an empty copy.
  if (!IntersectRect(&area, &dst, &whole)) return true;
  const std::vector<RECT> clips = d->st.clip ? d->st.clip->Rects() : std::vector<RECT>{area};
  cairo_surface_flush(s->surface);
  cairo_surface_flush(d->surface);
  const unsigned char* sd = cairo_image_surface_get_data(s->surface);
  unsigned char* dd = cairo_image_surface_get_data(d->surface);
  const int ss = cairo_image_surface_get_stride(s->surface), ds = cairo_image_surface_get_stride(d->surface);
  // The fixed distance from a target pixel to its source. Sizes are equal and the source box was
  // found to lie inside its surface, so any target pixel within `dst` leads to a pixel that
  // exists.
  const int dx = src.left - dst.left, dy = src.top - dst.top;
  for (const RECT& c : clips) {
    RECT r;
    if (!IntersectRect(&r, &c, &area)) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      const auto* from = reinterpret_cast<const std::uint32_t*>(sd + std::ptrdiff_t(y + dy) * ss) + (r.left + dx);
      auto* to = reinterpret_cast<std::uint32_t*>(dd + std::ptrdiff_t(y) * ds) + r.left;
      for (int x = 0; x < r.right - r.left; ++x) to[x] = 0xFF000000u | from[x];
    }
  }
  cairo_surface_mark_dirty(d->surface);
  return true;
}
}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  if (!GetDc(dst)) return FALSE;
  if (!UsesSource(rop)) return Blit(dst, KvGdiOp::BitBlt, x, y, w, h, nullptr, rop, -1, false, nullptr, 0);
  Dc* s = GetDc(src);
  if (!s) return FALSE;
  // The source extent is the destination extent measured in source units.
  Dc* d = GetDc(dst);
  // The copied size is taken in device pixels and so is not scaled: 10 units on a destination with
  // scale 2 are 20 pixels, and 20 pixels are read from the source whatever its own mapping is.
  POINT a = d->LpToDpPt(x, y), b = d->LpToDpPt(double(x) + w, double(y) + h);
  POINT sa = s->LpToDpPt(xs, ys);
  int dw = ToLong(double(b.x) - a.x), dh = ToLong(double(b.y) - a.y);
  Image img;
  RECT devSrc;
  POINT sb{ToLong(double(sa.x) + dw), ToLong(double(sa.y) + dh)};
  POINT lp[2] = {sa, sb};
  // SourceImage expects logical units of the source, so the device corners are taken back through
  // its mapping.
  DPtoLP(src, lp, 2);
  if (rop == SRCCOPY && a.x <= b.x && a.y <= b.y) {
    // The corners are mapped forward once more because SourceImage will do the same. CopyRows then
    // sees the rectangle the general path would read, including the effect of rounding.
    const POINT f = s->LpToDpPt(lp[0].x, lp[0].y), t = s->LpToDpPt(lp[1].x, lp[1].y);
    if (f.x <= t.x && f.y <= t.y && CopyRows(d, RECT{a.x, a.y, b.x, b.y}, s, RECT{f.x, f.y, t.x, t.y})) return TRUE;
  }
  if (!SourceImage(s, lp[0].x, lp[0].y, lp[1].x - lp[0].x, lp[1].y - lp[0].y, &img, &devSrc)) return FALSE;
  int args[2] = {xs, ys};
  return Blit(dst, KvGdiOp::BitBlt, x, y, w, h, &img, rop, -1, false, args, 2);
}

// Negative sizes and blend operations other than AC_SRC_OVER are refused. Without AC_SRC_ALPHA the
// source counts as opaque, and the constant alpha alone decides the mix.
BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, BLENDFUNCTION fn) {
  Dc* s = GetDc(src);
  if (!GetDc(dst) || !s || fn.BlendOp != AC_SRC_OVER || w < 0 || h < 0 || ws < 0 || hs < 0) return FALSE;
  Image img;
  RECT devSrc;
  if (!SourceImage(s, xs, ys, ws, hs, &img, &devSrc)) return FALSE;
  bool srcAlpha = (fn.AlphaFormat & AC_SRC_ALPHA) != 0;
  if (srcAlpha) {
    // Per-pixel alpha lives in the high byte of 32-bit DIB sections.
    Bitmap* bm = GetBitmap(s->st.bitmap);
    if (bm && bm->dib) {
      cairo_surface_flush(bm->surface);
      const unsigned char* data = cairo_image_surface_get_data(bm->surface);
      int stride = cairo_image_surface_get_stride(bm->surface);
      int l = std::min(devSrc.left, devSrc.right), t = std::min(devSrc.top, devSrc.bottom);
      for (int yy = 0; yy < img.h; ++yy)
        for (int xx = 0; xx < img.w; ++xx) {
          int sx = l + xx, sy = t + yy;
          // Pixels outside the bitmap keep alpha 0 and so stay see-through.
          if (sx < 0 || sy < 0 || sx >= bm->width || sy >= bm->height) continue;
          std::uint32_t v = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(sy) * stride)[sx];
          img.px[std::size_t(yy) * img.w + xx] |= v & 0xFF000000u;
        }
    } else {
      // A bitmap that is not a DIB section has no alpha of its own, so its pixels are made opaque;
      // with their zero top byte they would be taken for fully transparent.
      for (auto& v : img.px) v |= 0xFF000000u;
    }
  }
  // The blend function is packed into one integer for the sink, lowest byte first: operation,
  // flags, constant alpha, format. A constant alpha of 128 with AC_SRC_ALPHA gives 0x01800000.
  int args[5] = {xs, ys, ws, hs, int(fn.BlendOp | (fn.BlendFlags << 8) | (fn.SourceConstantAlpha << 16) | (fn.AlphaFormat << 24))};
  return Blit(dst, KvGdiOp::AlphaBlend, x, y, w, h, &img, SRCCOPY, fn.SourceConstantAlpha, srcAlpha, args, 5);
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  Dc* dc = GetDc(hdc);
  if (!dc || usage != DIB_RGB_COLORS) return 0;
  Image full;
  if (!DecodeDib(bmi, bits, &full.px, &full.w, &full.h)) return 0;
  // Source coordinates count from the bottom-left corner in bottom-up DIBs.
  int top = bmi->bmiHeader.biHeight > 0 ? full.h - ys - hs : ys;
  if (ws <= 0 || hs <= 0) return 0;
  Image img;
  img.w = ws;
  img.h = hs;
  // The cut-out is filled with zeros first, so parts of the source rectangle that lie outside the
  // DIB come out black.
  img.px.assign(std::size_t(ws) * hs, 0);
  for (int yy = 0; yy < hs; ++yy)
    for (int xx = 0; xx < ws; ++xx) {
      int sx = xs + xx, sy = top + yy;
      if (sx >= 0 && sy >= 0 && sx < full.w && sy < full.h) img.px[std::size_t(yy) * ws + xx] = full.px[std::size_t(sy) * full.w + sx];
    }
  int args[4] = {xs, ys, ws, hs};
  // The result is the number of source rows, or 0 on failure. The call is recorded as a StretchBlt
  // and carries its pixels with it.
  return Blit(hdc, KvGdiOp::StretchBlt, x, y, w, h, &img, rop, -1, false, args, 4) ? hs : 0;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
  (void)startScan;
  (void)lines;
  return StretchDIBits(hdc, x, y, int(w), int(h), xs, ys, int(w), int(h), bits, bmi, usage, SRCCOPY);
}

// ---- gradients -----------------------------------------------------------------------------

BOOL KvRadialGradientFill(HDC hdc, const RECT* rc, const KvRadialGradient& g) {
  Dc* dc = GetDc(hdc);
  if (!dc || !rc || !dc->sink || dc->sink->Kind() != KvSinkKind::Pdf || !dc->Renders()) return FALSE;
  if (!(g.rx > 0) || !(g.ry > 0) || !(g.innerAt <= g.outerAt)) return FALSE;
  const RECT box = DevBox(dc, rc->left, rc->top, rc->right, rc->bottom);
  if (IsRectEmpty(&box)) return TRUE;
  // The ellipses in device units: centre, focus and radii through the mapping.
  double ax, ay, bx, by, fx, fy;
  dc->LpToDp(g.cx - g.rx, g.cy - g.ry, &ax, &ay);
  dc->LpToDp(g.cx + g.rx, g.cy + g.ry, &bx, &by);
  dc->LpToDp(g.fx, g.fy, &fx, &fy);
  const double rx = std::abs(bx - ax) / 2, ry = std::abs(by - ay) / 2;
  if (!(rx > 0) || !(ry > 0)) return FALSE;
  const double cx = (ax + bx) / 2, cy = (ay + by) / 2;
  RenderMode(dc, R2_COPYPEN, [&](Dc* d, cairo_t* cr) {
    // In a space scaled so that the outer ellipse is the unit circle, the
    // ellipses are cairo's circles between the focus (radius 0) and the centre.
    cairo_pattern_t* pat = cairo_pattern_create_radial(fx / rx, fy / ry, 0, cx / rx, cy / ry, 1);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 1 / rx, 1 / ry);
    cairo_pattern_set_matrix(pat, &m);
    // Past the last stop the outer colour goes on, so the corners of the box outside the ellipse
    // are filled too. Before the first stop the inner colour holds.
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    auto stop = [pat](double at, COLORREF c) {
      cairo_pattern_add_color_stop_rgb(pat, std::clamp(at, 0.0, 1.0), GetRValue(c) / 255.0, GetGValue(c) / 255.0,
                                       GetBValue(c) / 255.0);
    };
    stop(g.innerAt, g.inner);
    stop(g.outerAt, g.outer);
    cairo_set_source(cr, pat);
    FillBoxUnderClip(d, cr, box);
    cairo_pattern_destroy(pat);
  });
  return TRUE;
}

// Draws triangles or two-corner boxes whose corners are indices into `v`. Indices are checked
// before anything is reported or painted, so one bad index drops the whole call.
BOOL GradientFill(HDC hdc, const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode) {
  Dc* dc = GetDc(hdc);
  if (!dc || !v || !mesh || nv == 0 || mode > GRADIENT_FILL_TRIANGLE) return FALSE;
  KvGdiCall c = MakeCall(KvGdiOp::GradientFill);
  c.vertices.assign(v, v + nv);
  c.args[0] = int(mode);
  const ULONG* idx = static_cast<const ULONG*>(mesh);
  // The mesh is read as plain ULONGs, three for a triangle and two for a box.
  ULONG per = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
  c.mesh.assign(idx, idx + nm * per);
  for (ULONG i : c.mesh)
    if (i >= nv) return FALSE;
  Outline o;
  for (ULONG i = 0; i < nv; ++i) {
    double x, y;
    dc->LpToDp(v[i].x, v[i].y, &x, &y);
    o.pts.push_back({x, y, PT_LINETO});
  }
  c.bounds = OutlineBounds(o, 0);
  dc->Send(c);
  // Vertex colours have 16 bits per channel. The high byte is taken and scaled, so 0xFF00 gives
  // exactly 1.0.
  auto col = [](const TRIVERTEX& t, int k) { return ((k == 0 ? t.Red : k == 1 ? t.Green : t.Blue) >> 8) / 255.0; };
  RenderMode(dc, R2_COPYPEN, [&](Dc* d, cairo_t* cr) {
    for (ULONG m = 0; m < nm; ++m) {
      if (mode == GRADIENT_FILL_TRIANGLE) {
        cairo_pattern_t* pat = cairo_pattern_create_mesh();
        cairo_mesh_pattern_begin_patch(pat);
        double px[3], py[3];
        for (int k = 0; k < 3; ++k) {
          const TRIVERTEX& t = v[c.mesh[m * 3 + k]];
          d->LpToDp(t.x, t.y, &px[k], &py[k]);
          (k ? cairo_mesh_pattern_line_to : cairo_mesh_pattern_move_to)(pat, px[k], py[k]);
        }
        // The colours can be set only while the patch is open and after its corners exist, so the
        // points go first. A patch has four corners; with three given, cairo closes the figure
        // back to the first.
        for (int k = 0; k < 3; ++k) {
          const TRIVERTEX& t = v[c.mesh[m * 3 + k]];
          cairo_mesh_pattern_set_corner_color_rgb(pat, unsigned(k), col(t, 0), col(t, 1), col(t, 2));
        }
        cairo_mesh_pattern_end_patch(pat);
        cairo_set_source(cr, pat);
        // The same triangle is laid down as a path, so the mesh is painted inside it and not over
        // the whole clip.
        cairo_move_to(cr, px[0], py[0]);
        cairo_line_to(cr, px[1], py[1]);
        cairo_line_to(cr, px[2], py[2]);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_pattern_destroy(pat);
      } else {
        const TRIVERTEX& a = v[c.mesh[m * 2]];
        const TRIVERTEX& b = v[c.mesh[m * 2 + 1]];
        RECT r = DevBox(d, a.x, a.y, b.x, b.y);
        if (IsRectEmpty(&r)) continue;
        // The box has been sorted, but the gradient line keeps the order of the vertices. If the
        // first one lies to the right, its colour starts on the right.
        POINT pa = d->LpToDpPt(a.x, a.y), pb = d->LpToDpPt(b.x, b.y);
        cairo_pattern_t* pat = mode == GRADIENT_FILL_RECT_H ? cairo_pattern_create_linear(pa.x, 0, pb.x, 0)
                                                            : cairo_pattern_create_linear(0, pa.y, 0, pb.y);
        cairo_pattern_add_color_stop_rgb(pat, 0, col(a, 0), col(a, 1), col(a, 2));
        cairo_pattern_add_color_stop_rgb(pat, 1, col(b, 0), col(b, 1), col(b, 2));
        cairo_set_source(cr, pat);
        FillBoxUnderClip(d, cr, r);
        cairo_pattern_destroy(pat);
      }
    }
  });
  return TRUE;
}
