// Drawing primitives of the canvas: the pen, brush and font caches, colour
// rules for black-and-white and shadow drawing, the GDI or GDI+ line rule,
// fill effects, and the library's own curves (ovals, rounded polylines,
// smoothed Béziers, line bridges).
#include <algorithm>
#include <cmath>
#include <new>

#include "kvcore/sexception.h"
#include "kvlib/scounthelper.h"
#include "kvlib/suserregistry.h"
#include "sym/render/symcanv.h"
#include "sym/render/symshapedraw.h"

namespace {

// Device points for the smooth (GDI+) drawing.
std::vector<Gdiplus::PointF> PointsF(const POINT* p, int n) {
  std::vector<Gdiplus::PointF> f(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    f[static_cast<std::size_t>(i)] =
        Gdiplus::PointF(static_cast<Gdiplus::REAL>(p[i].x), static_cast<Gdiplus::REAL>(p[i].y));
  return f;
}

// Compares instead of subtracting, so that values far apart cannot overflow into the wrong sign.
int Cmp(long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); }
int CmpU(unsigned long long a, unsigned long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

// One value for the whole process: 0 or 1 once read, so the registry is not asked again until
// ResetDisableGDIDraw puts -1 back.
int g_disableGDIDraw = -1;  // -1: not read yet

// Keeps the precise-rounding flag set for the life of the scope.
struct PreciseScope {
  // The mode found on entry. The precise mode belongs to the class, not to one canvas, so it has
  // to be put back or later conversions on other canvases would round differently too.
  int old;
  PreciseScope() : old(SSymCanvas::SetPreciseMode(1)) {}
  ~PreciseScope() { SSymCanvas::SetPreciseMode(old); }
};

// Selects the stock null brush for the life of the scope.
struct NullBrushScope {
  SDC& dc;
  HGDIOBJ old;
  explicit NullBrushScope(SDC& d) : dc(d), old(d.SelectStockObject(NULL_BRUSH)) {}
  ~NullBrushScope() {
    if (old) dc.SelectObject(old);
  }
};

// Saturated to the 32-bit range.
LONG Sat(long long v) { return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : (v < -0x80000000LL ? static_cast<LONG>(-0x7FFFFFFF - 1) : static_cast<LONG>(v)); }

double Angle(double x, double y, double cx, double cy) {
  // The result lies from 0 up to, but not including, 360. A point straight above the centre on the
  // device has the smaller y, so atan2 gives -90 and the loop below raises it to 270.
  double a = std::atan2(y - cy, x - cx) * 180.0 / M_PI;  // clockwise on the device (y down)
  while (a < 0) a += 360.0;
  while (a >= 360.0) a -= 360.0;
  return a;
}

}  // namespace

// ---- cache orders -------------------------------------------------------------------

int SSymPenOrder::operator()(const SSymPen& a, const SSymPen& b) const {
  // The first field that differs decides. A result of 0 means equal in all three fields, which the
  // recent-pen table relies on to tell apart pens that fall into the same slot.
  if (int c = Cmp(a.m_style, b.m_style)) return c;
  if (int c = Cmp(a.m_width, b.m_width)) return c;
  return CmpU(a.m_color.GetColor(), b.m_color.GetColor());
}

int SSymBrushOrder::operator()(const SSymBrush& a, const SSymBrush& b) const {
  if (int c = Cmp(a.m_style, b.m_style)) return c;
  if (int c = Cmp(a.m_hatch, b.m_hatch)) return c;
  if (int c = CmpU(a.m_color.GetColor(), b.m_color.GetColor())) return c;
  // Keeps brushes that agree in style and colours but carry different pictures from sharing one
  // cache entry.
  if (int c = CmpU(a.GetPictureIdentity(), b.GetPictureIdentity())) return c;
  if (int c = Cmp(a.m_bitmapMode, b.m_bitmapMode)) return c;
  if (int c = Cmp(a.m_gradientMode, b.m_gradientMode)) return c;
  return CmpU(a.m_endColor.GetColor(), b.m_endColor.GetColor());
}

int SSymFontOrder::operator()(const SSymFont& a, const SSymFont& b) const {
  // The string comparison is reduced to -1 or 1, the same values that Cmp gives for the numeric
  // fields.
  if (int c = a.m_faceName.Compare(b.m_faceName)) return c < 0 ? -1 : 1;
  if (int c = Cmp(a.m_size, b.m_size)) return c;
  if (int c = Cmp(a.m_style, b.m_style)) return c;
  if (int c = Cmp(a.m_family, b.m_family)) return c;
  if (int c = Cmp(a.m_pitch, b.m_pitch)) return c;
  if (int c = Cmp(a.m_option, b.m_option)) return c;
  return Cmp(a.m_angle, b.m_angle);
}

// ---- caches ---------------------------------------------------------------------------

namespace {
// Multiplicative hashing: the top 8 bits of the product give a slot from 0 to 255, which matches
// kSlots. A hash of 1 lands in slot 158 (0x9E) and a hash of 2 in slot 60 (0x3C), so neighbouring
// keys spread out.
std::size_t RecentSlot(std::uint64_t h) { return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 56); }
std::size_t PenSlot(const SSymPen& pen) {
  // Style and width are shifted above the 32 colour bits. Two pens may still share a slot; that
  // costs a search in the ordered cache but cannot give the wrong pen, because Find compares the
  // whole key.
  return RecentSlot(static_cast<std::uint32_t>(pen.m_color.GetColor()) ^
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pen.m_style)) << 32) ^
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pen.m_width)) << 40));
}
std::size_t BrushSlot(const SSymBrush& brush) {
  // Picture, bitmap mode and gradient mode are left out of the hash, so brushes differing in those
  // alone compete for one slot; the full comparison in Find keeps them apart.
  return RecentSlot(static_cast<std::uint32_t>(brush.m_color.GetColor()) ^
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(brush.m_style)) << 32) ^
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(brush.m_hatch)) << 40) ^
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(brush.m_endColor.GetColor())) << 20));
}
}  // namespace

SPen* SSymCanvas::LookupPen(const SSymPen& pen) {
  const std::size_t slot = PenSlot(pen);
  // Three steps, cheapest first: the slot table, the ordered cache, then a new pen. The slot is
  // overwritten with the result, so a pen pushed out of it is still found in m_penCache.
  if (SPen* recent = m_recentPens.Find(pen, slot)) return recent;
  SPen* found = m_penCache.Find(pen);
  if (!found) found = MakePen(pen);
  m_recentPens.Put(pen, slot, found);
  return found;
}

SPen* SSymCanvas::MakePen(const SSymPen& pen) {
  SHandleCountHelper counter("AddPenInCanvasCache");
  LOGPEN lp = pen.GetLOGPEN();
  // The width is converted at the present scale while the cache key holds diagram units. A cached
  // pen is therefore right for one scale only, and the caches must be emptied before drawing at
  // another.
  const LONG px = VPtoDP(SSymSize(lp.lopnWidth.x, 0)).cx;
  auto* made = new SPen();
  const DWORD style = lp.lopnStyle;
  // Pens wider than a pixel are made geometric, because CreatePenIndirect would turn a wide dashed
  // pen into a solid one. Round caps and joins have the value 0 in GDI, so a style without the
  // square or bevel bit gets flat caps and mitred corners.
  if (px > 1 && (style & PS_STYLE_MASK) != PS_NULL) {
    DWORD s = style | PS_GEOMETRIC;
    if (!(style & PS_ENDCAP_SQUARE)) s |= PS_ENDCAP_FLAT;
    if (!(style & PS_JOIN_BEVEL)) s |= PS_JOIN_MITER;
    LOGBRUSH lb{BS_SOLID, lp.lopnColor, 0};
    made->ExtCreatePen(s, static_cast<DWORD>(px), &lb);
  } else {
    // A width of 0 gives GDI's one-pixel pen, so thin lines stay visible however far the scale
    // shrinks them.
    lp.lopnWidth.x = px < 0 ? 0 : px;
    lp.lopnWidth.y = 0;
    made->CreatePenIndirect(&lp);
  }
  // The cache owns the pen from here on; m_recentPens and m_pSelPen hold plain pointers to it.
  m_penCache.SetAt(pen, made);
  return made;
}

SBrush* SSymCanvas::LookupBrush(const SSymBrush& brush) {
  const std::size_t slot = BrushSlot(brush);
  if (SBrush* recent = m_recentBrushes.Find(brush, slot)) return recent;
  SBrush* found = m_brushCache.Find(brush);
  if (!found) {
    SHandleCountHelper counter("AddBrushInCanvasCache");
    LOGBRUSH lb = brush.GetLOGBRUSH();
    found = new SBrush();
    found->CreateBrushIndirect(&lb);
    // Stored under the full brush value. The cache owns the object, and the slot table below
    // merely points to it.
    m_brushCache.SetAt(brush, found);
  }
  m_recentBrushes.Put(brush, slot, found);
  return found;
}

void SSymCanvas::ClearCaches() {
  SHandleCountHelper counter("ClearCanvasCache");
  // Objects selected into the context cannot be deleted: put stock ones in first.
  if (m_pDC && m_pDC->IsValid()) {
    m_pDC->SelectStockObject(BLACK_PEN);
    m_pDC->SelectStockObject(WHITE_BRUSH);
    m_pDC->SelectStockObject(SYSTEM_FONT);
  }
  // The slot tables point at objects owned by the caches, so they are emptied along with them; a
  // pointer left behind would lead to a deleted pen or brush. The same holds for the three
  // selected-object pointers reset at the end.
  m_recentPens.Clear();
  m_recentBrushes.Clear();
  m_penCache.RemoveAll();
  m_fontCache.RemoveAll();
  m_brushCache.RemoveAll();
  m_pFontLine = nullptr;
  m_pSelPen = nullptr;
  m_pSelBrush = nullptr;
}

SGdiPen* SSymCanvas::GetGdiPen(SPen& pen) {
  EXTLOGPEN elp{};
  pen.GetExtLogPen(&elp);
  // One GDI+ pen is kept and replaced when the GDI pen's description changes. The canvas owns it,
  // and a pointer returned earlier is dead once a different pen is asked for.
  if (m_pGdiPen && !m_pGdiPen->IsSame(elp)) {
    delete m_pGdiPen;
    m_pGdiPen = nullptr;
  }
  if (!m_pGdiPen) m_pGdiPen = new SGdiPen(elp);
  return m_pGdiPen;
}

SGdiPen* SSymCanvas::CurrentGdiPen() {
  // Wraps the context's own pen just long enough to read its description. The Detach below gives
  // the handle up again, since the pen belongs to the context's user and not to this local object.
  SPen current(m_pDC->GetCurrentPen());
  SGdiPen* p = GetGdiPen(current);
  current.Detach();
  return p;
}

int SSymCanvas::GetDisableGDIDraw() {
  if (g_disableGDIDraw < 0) {
    SUserRegistry reg(SUserRegistry::sApplicationGeneral);
    long value = 0;
    reg.GetProfile(SString(u"DisableGDIDraw"), &value, 0);
    g_disableGDIDraw = value ? 1 : 0;
  }
  return g_disableGDIDraw;
}

void SSymCanvas::ResetDisableGDIDraw() { g_disableGDIDraw = -1; }

bool SSymCanvas::UseGdiPlus() {
  // GDI+ has no XOR raster mode, and what it draws is not recorded in a GDI path, so both cases
  // stay with GDI. The registry setting can switch GDI+ off altogether.
  return m_pDC && !GetDisableGDIDraw() && m_pDC->GetROP2() != R2_XORPEN && !m_bDrawingPath;
}

void SSymCanvas::TransformLstPt(const SSymListPt& pts) {
  const int n = pts.GetCount();
  try {
    // The buffer grows but does not shrink here, so it can hold stale points after the first n.
    // Callers must take the count from their list and not from the buffer, and must finish with
    // the points before another list is transformed.
    if (static_cast<int>(m_points.size()) < n) m_points.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    throw SEOutOfMemory("void __thiscall SSymCanvas::TransformLstPt(const class SSymListPt &)", "sym/src/symcanv",
                        4154);
  }
  for (int i = 0; i < n; ++i) m_points[static_cast<std::size_t>(i)] = VPtoDP(pts[i]);
}

// ---- pens, brushes, colours -------------------------------------------------------------------

void SSymCanvas::SetPen(const SSymPen& pen) {
  if (m_pDC) {
    SPen* selected = nullptr;
    if (pen.m_style == SSymPen::NoLine) {
      m_pDC->SelectStockObject(NULL_PEN);
    } else if (m_bColor) {
      // Shapes set the same pen one after another: while it is still the one
      // in the context there is nothing to look up or select again.
      if (m_pSelPen && pen == m_pen && m_pDC->GetCurrentPen() == HPEN(*m_pSelPen)) return;
      selected = LookupPen(pen);
      m_pDC->SelectObject(selected);
    } else if (pen.m_style == SSymPen::Solid && pen.m_width == 0) {
      m_pDC->SelectStockObject(BLACK_PEN);
    } else {
      // Black-and-white output keeps style and width but forces the colour to black, so pens that
      // differ in colour alone share one cache entry.
      m_pDC->SelectObject(LookupPen(SSymPen(pen.m_style, pen.m_width, SSymColor(0))));
    }
    // Stays null for the stock pens and for black-and-white output, so the shortcut above cannot
    // be taken from a pen that was substituted.
    m_pSelPen = selected;
  }
  // The pen as asked for is stored, even without a context or when black replaced its colour, so
  // GetPen returns the caller's value.
  m_pen = pen;
}

int SSymCanvas::GetPen(SSymPen& pen) const {
  pen = m_pen;
  return 1;
}

void SSymCanvas::SetBrush(const SSymBrush& brush, int dark) {
  if (m_pDC) {
    const LONG style = brush.m_style;
    SBrush* selected = nullptr;
    // The order of the tests matters: a hollow brush stays hollow even while m_bBlackFill is set,
    // and the black fill wins over the shadow and dark rules, which apply to black-and-white
    // output alone.
    if (style == SSymBrush::Hollow) {
      m_pDC->SelectStockObject(NULL_BRUSH);
    } else if (!m_bColor && m_bBlackFill) {
      m_pDC->SelectStockObject(BLACK_BRUSH);
    } else if (m_bColor) {
      // As in SetPen, the shortcut needs the same brush value and the same handle still in the
      // context.
      if (m_pSelBrush && brush == m_brush && m_pDC->GetCurrentBrush() == HBRUSH(*m_pSelBrush)) return;
      selected = LookupBrush(brush);
      m_pDC->SelectObject(selected);
    } else if (m_bDrawShadow) {
      m_pDC->SelectStockObject(BLACK_BRUSH);
    } else if (dark) {
      if (style == SSymBrush::Solid) {
        m_pDC->SelectStockObject(BLACK_BRUSH);
      } else {
        // A pattern keeps its style and is drawn in black; the caller's brush is left unchanged
        // because a copy is altered.
        SSymBrush b(brush);
        b.m_color = SSymColor(0);
        m_pDC->SelectObject(LookupBrush(b));
      }
    } else if (style == SSymBrush::Solid) {
      m_pDC->SelectStockObject(WHITE_BRUSH);
    } else if (style == SSymBrush::Hatched) {
      // GDI fills the gaps between hatch lines with the background colour, so that is made white
      // first.
      m_pDC->SetBkColor(0xFFFFFF);
      m_pDC->SelectObject(LookupBrush(brush));
    } else {
      // The remaining styles are looked up with white in place of their main colour, again on a
      // copy.
      SSymBrush b(brush);
      b.m_color = SSymColor(0xFFFFFF);
      m_pDC->SelectObject(LookupBrush(b));
    }
    m_pSelBrush = selected;
  }
  m_brush = brush;
}

int SSymCanvas::GetBrush(SSymBrush& brush) const {
  brush = m_brush;
  return 1;
}

void SSymCanvas::SetFontColor(SSymColor color) {
  // Without colour the text is black (0), whatever colour was asked for.
  if (m_pDC) m_pDC->SetTextColor(m_bColor ? color.GetColor() : 0);
}

int SSymCanvas::UseFillEffect() {
  // Shadows, paths and black-and-white output need a plain shape, so pictures and gradients are
  // left out there and the selected brush does the filling.
  return m_bColor && !m_bDrawShadow && !m_bDrawingPath && (m_brush.UsePicture() || m_brush.UseGradient()) ? 1 : 0;
}

// ---- fill effects and backgrounds ---------------------------------------------------------------

bool SSymCanvas::FillEffect(int shape, const RECT& rc, const RECT& test, const POINT* pts, int count, SIZE corner,
                            POINT ps, POINT pe) {
  // A false result means that nothing was painted and the caller must fill with the selected
  // brush. After true the caller draws its outline with a null brush, or the plain fill would
  // cover the effect. The size check uses test, which for a pie is the area rectangle and not the
  // full ellipse.
  if (!m_pDC || !UseFillEffect() || SDrawBackground::IsRectTooSmall(test)) return false;
  SDrawBackground painter(nullptr, 12);
  m_brush.GetBackgroundInfo(painter);
  painter.SetShape(shape);
  painter.SetOutlineBox(rc);
  switch (shape) {
    case SDrawBackground::shapeRoundRect: painter.SetRoundCorner(corner); break;
    case SDrawBackground::shapePie: painter.SetPie(ps, pe, test); break;
    case SDrawBackground::shapePolygon: {
      // The context's fill mode is passed on so that a self-crossing polygon gets the same holes
      // as a plain GDI fill would leave.
      painter.SetPolygon(pts, count, m_pDC->GetPolyFillMode());
      painter.SetGradientRects(test, test);
      break;
    }
    case SDrawBackground::shapePath: painter.SetGradientRects(rc, rc); break;
    default: break;
  }
  DrawBackground(painter, rc, 1, 1);
  return true;
}

void SSymCanvas::DrawBackground(SDrawBackground& painter, const RECT& r, int erase, int picture) {
  if (!m_pDC) return;
  RECT area = r;
  // For this canvas type the clip box becomes the area to paint, and a shape that misses it is
  // skipped. With an empty clip box the shape's own rectangle stays in use.
  if (GetCanvasType() == 2) {
    RECT clip{};
    m_pDC->GetClipBox(&clip);
    if (!::IsRectEmpty(&clip)) {
      RECT meet{};
      if (!::IntersectRect(&meet, &r, &clip)) return;
      area = clip;
    }
  }
  RECT shape = r;
  const int kind = painter.GetShape();
  // Only the shape shrinks by a pixel at the right and bottom; the area to paint keeps its size.
  if (m_pDC->m_nFlag && kind >= 1 && kind <= 3) {
    --shape.right;
    --shape.bottom;
  }
  painter.SetZoom(m_dZoom, m_dZoom);
  painter.DrawBackground(m_pDC, shape, area, erase, picture);
}

void SSymCanvas::DrawBackground(SDrawBackground& painter, const SSymRect& shape, const SSymRect& clip, int erase,
                                int picture) {
  if (!m_pDC) return;
  // Both rectangles are normalised on copies before the overlap test, so callers may pass their
  // corners in either order.
  SSymRect a(shape), b(clip);
  a.Normalize();
  b.Normalize();
  if (!a.Intersects(b)) return;
  RECT rs = VPtoDP(a), rc = VPtoDP(b);
  ::InflateRect(&rs, -1, -1);
  painter.SetZoom(m_dZoom, m_dZoom);
  RECT s = rs;
  const int kind = painter.GetShape();
  if (m_pDC->m_nFlag && kind >= 1 && kind <= 3) {
    --s.right;
    --s.bottom;
  }
  painter.DrawBackground(m_pDC, s, rc, erase, picture);
}

// ---- primitives ------------------------------------------------------------------------------------

void SSymCanvas::SetPixel(const SSymPoint& p, unsigned long color) {
  if (!m_pDC) return;
  const POINT d = VPtoDP(p);
  m_pDC->SetPixel(d.x, d.y, static_cast<COLORREF>(color));
}

void SSymCanvas::Line(const SSymPoint& a, const SSymPoint& b) {
  if (!m_pDC) return;
  m_pDC->SetBkMode(TRANSPARENT);
  const POINT pa = VPtoDP(a), pb = VPtoDP(b);
  // Both branches draw with the pen selected in the context: GDI uses it directly, while GDI+ gets
  // an equivalent from CurrentGdiPen. SetPen therefore has to come first in either case.
  if (UseGdiPlus()) {
    Gdiplus::Graphics g(m_pDC->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.DrawLine(CurrentGdiPen(), static_cast<Gdiplus::REAL>(pa.x), static_cast<Gdiplus::REAL>(pa.y),
               static_cast<Gdiplus::REAL>(pb.x), static_cast<Gdiplus::REAL>(pb.y));
  } else {
    m_pDC->MoveTo(pa.x, pa.y);
    m_pDC->LineTo(pb.x, pb.y);
  }
}

void SSymCanvas::Polyline(const SSymListPt& pts, int to) {
  const int n = pts.GetCount();
  if (!m_pDC || n == 0) return;
  TransformLstPt(pts);
  if (m_pDC->GetROP2() == R2_COPYPEN) m_pDC->SetBkMode(TRANSPARENT);
  POINT* p = GetListPoints();
  if (UseGdiPlus()) {
    const std::vector<Gdiplus::PointF> f = PointsF(p, n);
    Gdiplus::Graphics g(m_pDC->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.DrawLines(CurrentGdiPen(), f.data(), n);
  } else if (to) {
    // This form moves the context's current position, so it can continue a figure; the plain
    // Polyline below leaves the position alone.
    m_pDC->MoveTo(p[0].x, p[0].y);
    m_pDC->PolylineTo(p, n);
  } else {
    m_pDC->Polyline(p, n);
  }
}

void SSymCanvas::PolyBezier(const SSymListPt& pts, int to, int exact) {
  const int n = pts.GetCount();
  if (!m_pDC || n == 0) return;
  if (n == 2) {
    Line(pts[0], pts[1]);
    return;
  }
  SSymListPt curve;
  if (exact) {
    curve = pts;
  } else {
    // Each inner point serves as both control points of one segment, and segments meet halfway
    // between neighbouring inner points. Points 0, 1, 2, 3 become 0, 1, 1, the middle of 1 and 2,
    // 2, 2, 3: seven points, which is a start and two segments of three. The sums use 64 bits so
    // that large coordinates do not overflow.
    curve.Add(pts[0]);
    for (int i = 1; i <= n - 2; ++i) {
      curve.Add(pts[i]);
      curve.Add(pts[i]);
      if (i < n - 2)
        curve.Add(SSymPoint(static_cast<LONG>((static_cast<long long>(pts[i].x) + pts[i + 1].x) / 2),
                            static_cast<LONG>((static_cast<long long>(pts[i].y) + pts[i + 1].y) / 2)));
    }
    if (n > 1) curve.Add(pts[n - 1]);
  }
  const int m = curve.GetCount();
  TransformLstPt(curve);
  POINT* p = GetListPoints();
  if (UseGdiPlus()) {
    const std::vector<Gdiplus::PointF> f = PointsF(p, m);
    Gdiplus::Graphics g(m_pDC->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.DrawBeziers(CurrentGdiPen(), f.data(), m);
  } else if (to) {
    // PolyBezierTo starts at the current position, so the first point is set by MoveTo and left
    // out of the array.
    m_pDC->MoveTo(p[0].x, p[0].y);
    m_pDC->PolyBezierTo(p + 1, m - 1);
  } else {
    m_pDC->PolyBezier(p, m);
  }
}

void SSymCanvas::GdiArc(const RECT& rc, POINT s, POINT e) {
  const double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
  // The arc is wanted counterclockwise from s to e, but a positive GDI+ sweep runs clockwise, so
  // it is drawn from e to s. With s at the top (270) and e at the right (0), it starts at 0 and
  // sweeps 270 degrees by way of the bottom and the left.
  const double start = Angle(e.x, e.y, cx, cy);
  double sweep = Angle(s.x, s.y, cx, cy) - start;
  if (sweep < 0) sweep += 360.0;
  Gdiplus::Graphics g(m_pDC->GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  g.DrawArc(CurrentGdiPen(), static_cast<Gdiplus::REAL>(rc.left), static_cast<Gdiplus::REAL>(rc.top),
            static_cast<Gdiplus::REAL>(rc.right - rc.left), static_cast<Gdiplus::REAL>(rc.bottom - rc.top),
            static_cast<Gdiplus::REAL>(start), static_cast<Gdiplus::REAL>(sweep));
}

void SSymCanvas::Arc(const SSymRect& r, const SSymPoint& start, const SSymPoint& end) {
  if (!m_pDC) return;
  const POINT s = VPtoDP(start), e = VPtoDP(end);
  if (UseGdiPlus()) {
    // GDI+ gets the plain rectangle as a width and height. GDI leaves out the right and bottom
    // edges, so the other branch uses VPtoDPRect, which adds one pixel to each.
    GdiArc(VPtoDP(r), s, e);
  } else {
    m_pDC->Arc(VPtoDPRect(r), s, e);
  }
}

void SSymCanvas::Pie(const SSymRect& r, const SSymPoint& start, const SSymPoint& end, const SSymRect& area) {
  if (!m_pDC) return;
  const RECT rc = VPtoDPRect(r), ra = VPtoDPRect(area);
  const POINT s = VPtoDP(start), e = VPtoDP(end);
  // The effect paints the inside alone; the outline is then drawn over it with an empty brush.
  // Ellipse, Rectangle, RoundRect and Polygon follow the same pattern.
  if (FillEffect(SDrawBackground::shapePie, rc, ra, nullptr, 0, {0, 0}, s, e)) {
    NullBrushScope nb(*m_pDC);
    m_pDC->Pie(rc, s, e);
    return;
  }
  m_pDC->Pie(rc, s, e);
}

void SSymCanvas::Ellipse(const SSymRect& r) {
  if (!m_pDC) return;
  const RECT rc = VPtoDPRect(r);
  if (FillEffect(SDrawBackground::shapeEllipse, rc, rc)) {
    NullBrushScope nb(*m_pDC);
    m_pDC->Ellipse(rc);
    return;
  }
  m_pDC->Ellipse(rc);
}

void SSymCanvas::Rectangle(const SSymRect& r) {
  if (!m_pDC) return;
  const RECT rc = VPtoDPRect(r);
  if (FillEffect(SDrawBackground::shapeRect, rc, rc)) {
    NullBrushScope nb(*m_pDC);
    m_pDC->Rectangle(rc);
    return;
  }
  m_pDC->Rectangle(rc);
}

void SSymCanvas::RoundRect(const SSymRect& r, const SSymSize& corner) {
  if (!m_pDC) return;
  const RECT rc = VPtoDPRect(r);
  SIZE c{0, 0};
  if (corner.cx > 0 || corner.cy > 0) c = VPtoDP(corner);
  const LONG w = rc.right - rc.left, h = rc.bottom - rc.top;
  // A missing corner size becomes about a quarter of the shorter side: a box of 100 x 40 pixels
  // gives (40 + 1) >> 2 = 10. Width and height are replaced separately, so a corner given in one
  // direction keeps that value.
  const LONG dflt = (std::min(w, h) + 1) >> 2;
  if (c.cx <= 0) c.cx = dflt;
  if (c.cy <= 0) c.cy = dflt;
  if (FillEffect(SDrawBackground::shapeRoundRect, rc, rc, nullptr, 0, c)) {
    NullBrushScope nb(*m_pDC);
    m_pDC->RoundRect(rc.left, rc.top, rc.right, rc.bottom, c.cx, c.cy);
    return;
  }
  m_pDC->RoundRect(rc.left, rc.top, rc.right, rc.bottom, c.cx, c.cy);
}

void SSymCanvas::Oval(const SSymRect& r) {
  if (!m_pDC) return;
  const RECT rc = VPtoDPRect(r);
  const LONG h = rc.bottom - rc.top;
  // The corner ellipse is as high as the shape, so the ends are fully curved: 40 pixels of height
  // give corners 30 wide. At a height of 1 the width truncates to 0, and a rectangle is drawn
  // instead.
  const LONG cw = static_cast<LONG>(0.75 * h);
  if (UseFillEffect()) {
    // RoundRect converts the corner itself, so it is worked out here in diagram units. Both edges
    // count: y from 0 to 1000 gives a height of 1001 and a corner 750 wide. The 64-bit difference
    // is capped to fit a LONG.
    const long long hh = std::llabs(static_cast<long long>(r.y1) - r.y2) + 1;
    const LONG H = hh > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(hh);
    if (cw && h)
      RoundRect(r, SSymSize(static_cast<LONG>(0.75 * H), H));
    else
      Rectangle(r);
    return;
  }
  if (cw && h)
    m_pDC->RoundRect(rc.left, rc.top, rc.right, rc.bottom, cw, h);
  else
    m_pDC->Rectangle(rc);
}

void SSymCanvas::FillRect(const SSymRect& r, const SSymBrush& brush) {
  if (!m_pDC) return;
  const RECT rc = VPtoDPRect(r);
  // Repeats the test of UseFillEffect for the brush passed in, because that method looks at the
  // current brush, which FillRect neither uses nor changes.
  if (m_bColor && !m_bDrawShadow && !m_bDrawingPath && (brush.UsePicture() || brush.UseGradient()) &&
      !SDrawBackground::IsRectTooSmall(rc)) {
    SDrawBackground painter(nullptr, 12);
    brush.GetBackgroundInfo(painter);
    painter.SetShape(SDrawBackground::shapeRect);
    DrawBackground(painter, rc, 1, 1);
    return;
  }
  if (m_bColor) {
    if (SBrush* b = LookupBrush(brush)) m_pDC->FillRect(&rc, b);
  } else {
    // In black-and-white output the area is cleared to white whatever the brush is.
    m_pDC->FillRect(&rc, KvHandleCast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
}

void SSymCanvas::FocusRect(const SSymRect& r) {
  if (!m_pDC) return;
  const RECT rc = VPtoDPRect(r);
  m_pDC->DrawFocusRect(&rc);
}

void SSymCanvas::Polygon(const SSymListPt& pts) {
  const int n = pts.GetCount();
  if (!m_pDC || n == 0) return;
  TransformLstPt(pts);
  // Points into the shared buffer filled just above. The calls below use it directly, so none of
  // them may transform another list before the polygon is finished.
  POINT* p = GetListPoints();
  const RECT box = KvPointsBounds(p, n);
  if (FillEffect(SDrawBackground::shapePolygon, box, box, p, n)) {
    NullBrushScope nb(*m_pDC);
    m_pDC->Polygon(p, n);
    return;
  }
  if (SmoothWidePolygon(p, n)) return;
  m_pDC->Polygon(p, n);
}

bool SSymCanvas::SmoothWidePolygon(const POINT* p, int n) {
  // An outline several pixels wide drawn without smoothing shows its
  // slanted edges as stairs (the arrowheads of a double line): a coloured
  // polygon with a wide pen and a plain fill goes through GDI+ as lines do.
  // Contexts that only record keep the GDI polygon.
  if (n < 3 || !m_bColor || m_bDrawShadow || m_bBlackFill || !UseGdiPlus()) return false;
  // The width is converted in the same way as in MakePen, so this test agrees with the pen that is
  // really selected. At one pixel or less GDI draws the outline.
  if (m_pen.m_style == SSymPen::NoLine || VPtoDP(SSymSize(m_pen.m_width, 0)).cx <= 1) return false;
  // The GDI+ fill below knows a plain colour alone; hatches and other patterns are left to the GDI
  // polygon and the selected brush.
  if (m_brush.m_style != SSymBrush::Solid && m_brush.m_style != SSymBrush::Hollow) return false;
  const std::vector<Gdiplus::PointF> f = PointsF(p, n);
  Gdiplus::Graphics g(m_pDC->GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  if (m_brush.m_style == SSymBrush::Solid) {
    const COLORREF c = m_brush.m_color.GetColor();
    const Gdiplus::SolidBrush fill(Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)));
    // The fill goes first so that the inner half of the wide outline lies on top of it.
    if (g.FillPolygon(&fill, f.data(), n) != Gdiplus::Ok) return false;
  }
  // The context's mitre limit holds for the smooth outline too.
  SGdiPen* pen = CurrentGdiPen();
  FLOAT limit = 10.0f;
  if (::GetMiterLimit(m_pDC->GetSafeHdc(), &limit)) pen->SetMiterLimit(limit);
  return g.DrawPolygon(pen, f.data(), n) == Gdiplus::Ok;
}

int SSymCanvas::FillPath(const SSymRect& r) {
  if (!m_pDC) return 0;
  if (UseFillEffect()) {
    const RECT rc = VPtoDPRect(r);
    // The effect can still be refused for a small rectangle; the path is then filled with the
    // selected brush.
    if (FillEffect(SDrawBackground::shapePath, rc, rc)) return 1;
  }
  return m_pDC->FillPath();
}

int SSymCanvas::StrokeAndFillPath(const SSymRect& r) {
  if (!m_pDC) return 0;
  if (UseFillEffect()) {
    FillPath(r);
    return m_pDC->StrokePath();
  }
  return m_pDC->StrokeAndFillPath();
}

// ---- pictures ------------------------------------------------------------------------------------------

void SSymCanvas::DrawPicture(const SSymRect& r, SPictureInfo* pic, int flag) {
  (void)flag;
  if (!m_pDC || !pic) return;
  // The type decides which accessor is asked. When that accessor yields null, or the type is not
  // listed, nothing is drawn.
  switch (pic->GetType()) {
    case 3:
      if (Gdiplus::Bitmap* b = pic->GetBitmap()) DrawImage(r, b, pic);
      break;
    case 2:
      if (SMetaFile* mf = pic->GetMetaFileW()) DrawMetaFile(r, *mf);
      break;
    case 4:
      if (SIconFile* icon = pic->GetIcon()) DrawIcon(r, icon, pic);
      break;
    case 5:
      if (SCursorFile* cursor = pic->GetCursor()) DrawCursor(r, cursor, pic);
      break;
    case 1:
      // A symbol shape: the predefined shape of the record's symbol type.
      SSymDrawShapePicture(*this, r, pic->GetSymbolType());
      break;
    default:
      break;
  }
}

void SSymCanvas::DrawImage(const SSymRect& r, Gdiplus::Image* image, SPictureInfo* pic) {
  if (!m_pDC || !image) return;
  RECT rc;
  {
    // The scope covers the conversion alone, so the former rounding mode is back before the image
    // is drawn. The icon, cursor, bitmap and metafile methods do the same.
    PreciseScope precise;
    rc = VPtoDP(r);
  }
  m_pDC->DrawImage(rc, image, pic);
}

void SSymCanvas::DrawIcon(const SSymRect& r, SIconFile* icon, SPictureInfo* pic) {
  if (!m_pDC || !icon) return;
  RECT rc;
  {
    PreciseScope precise;
    rc = VPtoDP(r);
  }
  m_pDC->DrawIcon(rc, icon, pic);
}

void SSymCanvas::DrawIcon(const SSymRect& r, HICON icon, unsigned flags) {
  (void)flags;
  if (!m_pDC || !icon) return;
  RECT rc;
  {
    PreciseScope precise;
    rc = VPtoDP(r);
  }
  // Gives the context the canvas's background colour before the icon is drawn.
  m_pDC->SetBkColor(m_bkBrush.GetColor().GetColor());
  SIconFile file(icon);
  m_pDC->DrawIcon(rc, &file, nullptr);
}

void SSymCanvas::DrawCursor(const SSymRect& r, SCursorFile* cursor, SPictureInfo* pic) {
  if (!m_pDC || !cursor) return;
  RECT rc;
  {
    PreciseScope precise;
    rc = VPtoDP(r);
  }
  m_pDC->DrawCursor(rc, cursor, pic);
}

void SSymCanvas::DrawBitmap(const SSymRect& r, SBitmap* bitmap) {
  if (!m_pDC || !bitmap) return;
  RECT rc;
  {
    PreciseScope precise;
    rc = VPtoDP(r);
  }
  m_pDC->DrawBitmap(rc, bitmap);
}

void SSymCanvas::DrawMetaFile(const SSymRect& r, const SMetaFile& mf) {
  if (!m_pDC) return;
  RECT rc;
  {
    PreciseScope precise;
    // Takes the rectangle with one pixel added at the right and bottom, unlike the image methods
    // above.
    rc = VPtoDPRect(r);
  }
  m_pDC->PlayMetaFile(mf, rc);
}

// ---- rounded polylines -------------------------------------------------------------------------------

void SSymCanvas::RoundPolyline(const SSymListPt& pts) {
  const int n = pts.GetCount();
  if (!m_pDC || n < 2) return;
  if (n == 2) {
    Line(pts[0], pts[1]);
    return;
  }
  // The end of what has been drawn so far: a sharp corner itself, or the far end of the last arc.
  SSymPoint from = pts[0];
  for (int i = 1; i <= n - 2; ++i) {
    const SSymPoint P = pts[i - 1], C = pts[i], N = pts[i + 1];
    // Only right angles between an exactly vertical and an exactly horizontal leg are rounded.
    // Slanted legs, straight runs and repeated points keep r at 0 and are joined by plain lines.
    const bool vh = P.x == C.x && P.y != C.y && C.y == N.y && C.x != N.x;
    const bool hv = P.y == C.y && P.x != C.x && C.x == N.x && C.y != N.y;
    long long r = 0;
    if (vh || hv) {
      const long long l1 = std::llabs(static_cast<long long>(P.x) - C.x) + std::llabs(static_cast<long long>(P.y) - C.y);
      const long long l2 = std::llabs(static_cast<long long>(N.x) - C.x) + std::llabs(static_cast<long long>(N.y) - C.y);
      // Each corner may use half of either leg, so the arcs at both ends of a shared leg cannot
      // overlap. Legs of 1000 and 5000 units give a radius of 500; a leg of 500 gives 250, below
      // the minimum of 300, and the corner stays sharp; two legs of 4000 are held to 600.
      r = std::min(l1 / 2, l2 / 2);
      if (r < 300) r = 0;
      if (r > 600) r = 600;
    }
    if (r == 0) {
      Line(from, C);
      from = C;
      continue;
    }
    // Steps r units from the corner along a leg. One of dx and dy is 0 here, since the legs lie
    // along the axes.
    auto toward = [&](const SSymPoint& target) {
      const long long dx = (target.x > C.x) - (target.x < C.x), dy = (target.y > C.y) - (target.y < C.y);
      return SSymPoint(Sat(C.x + dx * r), Sat(C.y + dy * r));
    };
    const SSymPoint A = toward(P), B = toward(N);
    Line(from, A);
    // The arc's centre completes the square of A, C and B. With the corner at (0, 0), A at (0,
    // -600) and B at (600, 0), it is (600, -600).
    const long long ox = static_cast<long long>(A.x) + B.x - C.x, oy = static_cast<long long>(A.y) + B.y - C.y;
    const SSymPoint O(Sat(ox), Sat(oy));
    const RECT rc = VPtoDPRect(SSymRect(Sat(ox - r), Sat(oy + r), Sat(ox + r), Sat(oy - r)));
    // The platform arc runs counterclockwise as seen on the screen.
    const long long cross = (static_cast<long long>(A.x) - O.x) * (static_cast<long long>(B.y) - O.y) -
                            (static_cast<long long>(A.y) - O.y) * (static_cast<long long>(B.x) - O.x);
    // A positive cross product, with y upward, means that the turn from A to B is already
    // counterclockwise; otherwise the ends change places. In the example above it is -360000, so
    // the arc runs from B at the top to A at the left.
    POINT s = VPtoDP(cross > 0 ? A : B), e = VPtoDP(cross > 0 ? B : A);
    // GDI stops short of an arc's end point, so e is moved one pixel further along the curve to
    // close the gap to the next line. An arc from the top to the left is heading down there, so
    // e.y grows by 1.
    if (s.x > e.x) {
      if (s.y > e.y)
        --e.x;
      else
        ++e.y;
    } else {
      if (s.y < e.y)
        ++e.x;
      else
        --e.y;
    }
    m_pDC->Arc(rc, s, e);
    from = B;
  }
  Line(from, pts[n - 1]);
}

// ---- line bridges ------------------------------------------------------------------------------------------

SSymListPt SSymCanvas::PolylineWithBridges(const SSymListPt& pts, const STable<SWeighted<SSymPoint, double>>& crossings,
                                           int radius, int rounded) {
  SSymListPt result;
  // Without crossings the line is drawn as a plain polyline, even when rounded is set, and the
  // returned list is empty.
  if (crossings.GetCount() == 0) {
    Polyline(pts, 0);
    return result;
  }
  STable<SSymListPt> pieces;
  pts.Split(crossings, pieces, radius, 0);
  // The pieces between the gaps come first; the second loop then bridges the gap from the end of
  // each piece to the start of the next.
  for (int k = 0; k < pieces.GetCount(); ++k) {
    if (rounded)
      RoundPolyline(pieces[k]);
    else
      Polyline(pieces[k], 0);
  }
  for (int k = 0; k + 1 < pieces.GetCount(); ++k) {
    const SSymListPt& a = pieces[k];
    const SSymListPt& b = pieces[k + 1];
    if (a.GetCount() == 0 || b.GetCount() == 0) continue;
    const SSymPoint Ae = a[a.GetCount() - 1], Bs = b[0];
    const long long dx = static_cast<long long>(Bs.x) - Ae.x, dy = static_cast<long long>(Bs.y) - Ae.y;
    // Picks the direction that makes the bridge bulge the same way however the line was drawn: a
    // horizontal gap is taken from right to left and bulges upward, a vertical one from bottom to
    // top and bulges to the right.
    bool swap;
    if (dx == 0)
      swap = Bs.y < Ae.y;
    else {
      const bool steep = std::llabs(dy) > std::llabs(dx);
      swap = (steep && dx < 0) || (!steep && dx > 0);
    }
    const SSymPoint A = swap ? Bs : Ae, B = swap ? Ae : Bs;
    const double len = std::hypot(static_cast<double>(B.x) - A.x, static_cast<double>(B.y) - A.y);
    // Coinciding ends leave no gap to bridge, and the division below would be by zero.
    if (len <= 0.0) continue;
    const double ux = (B.x - static_cast<double>(A.x)) / len, uy = (B.y - static_cast<double>(A.y)) / len;
    // The centres of the two quarter circles, one radius inside each end of the gap.
    const SSymPoint I1(SSymRoundAway(A.x + ux * radius), SSymRoundAway(A.y + uy * radius));
    const SSymPoint I2(SSymRoundAway(B.x - ux * radius), SSymRoundAway(B.y - uy * radius));
    using LL = long long;
    // Turns the step from A to I1 by a quarter to reach the top of the bridge. For a gap from (0,
    // 0) to (1000, 0) with radius 200, A is (1000, 0), I1 is (800, 0) and Q1 is (800, 200); Q2
    // becomes (200, 200) likewise.
    const SSymPoint Q1(Sat(LL(I1.x) + (LL(I1.y) - A.y)), Sat(LL(I1.y) + (LL(A.x) - I1.x)));
    const SSymPoint Q2(Sat(LL(I2.x) + (LL(B.y) - I2.y)), Sat(LL(I2.y) + (LL(I2.x) - B.x)));
    Arc(SSymRect(Sat(LL(I1.x) - radius), Sat(LL(I1.y) + radius), Sat(LL(I1.x) + radius), Sat(LL(I1.y) - radius)), A, Q1);
    Line(Q1, Q2);
    Arc(SSymRect(Sat(LL(I2.x) - radius), Sat(LL(I2.y) + radius), Sat(LL(I2.x) + radius), Sat(LL(I2.y) - radius)), Q2, B);
    // Four points are returned for each bridge, in drawing order from A to B, which can run
    // against the direction of the line.
    result.Add(A);
    result.Add(Q1);
    result.Add(Q2);
    result.Add(B);
  }
  return result;
}

namespace {
SSymShapePictureDrawer& ShapeDrawer() {
  // Made on first use, so a drawer can be set even while other static objects are still being
  // initialised. It is shared by all canvases.
  static SSymShapePictureDrawer drawer;
  return drawer;
}
}  // namespace

void SSymSetShapePictureDrawer(SSymShapePictureDrawer drawer) { ShapeDrawer() = std::move(drawer); }

void SSymDrawShapePicture(SSymCanvas& canvas, const SSymRect& rect, int shapeType) {
  // Until a drawer has been set, symbol pictures are skipped without an error.
  if (ShapeDrawer()) ShapeDrawer()(canvas, rect, shapeType);
}
