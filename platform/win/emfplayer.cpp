// The enhanced-metafile player: replays decoded records into any device
// context. The player keeps the metafile's own mapping (window, viewport,
// world transform) and maps every coordinate itself, from the metafile's
// logical units to its reference device and from there, scaled so that the
// picture frame fills the target rectangle, to the target's logical units.
// So the target's own mapping and state are used as they stand, and they are
// restored when playing ends.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "win/emfstore_p.h"
#include "win/image.h"

namespace emf {
namespace {

// Handle types differ, so this cast lets pens, brushes, fonts and regions go through the same
// DeleteObject, SelectObject and Store paths.
template <class T>
HGDIOBJ Obj(T h) {
  return reinterpret_cast<HGDIOBJ>(h);
}

// The decoder hands over record words as 32-bit integers, so a float is recovered by copying its
// bits, not by converting its value: the word 0x3F800000 becomes 1.0. The memcpy avoids aliasing
// an integer as a float.
float FloatOf(std::int32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

struct Affine {  // x' = a x + c y + e; y' = b x + d y + f
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // The order matters. A scale by 2 followed by a shift of 3 sends x = 5 to 13, while the shift
  // first would give 16.
  Affine Then(const Affine& o) const {  // this first, then o
    return Affine{a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, e * o.a + f * o.c + o.e,
                  e * o.b + f * o.d + o.f};
  }
};

// The metafile's own mapping state, kept here and not set on the target. It is copied whole for
// EMR_SAVEDC and put back for EMR_RESTOREDC. The defaults give an identity page transform, and the
// extents are doubles so that their ratio keeps its fraction.
struct Mapping {
  int mode = MM_TEXT;
  double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
  double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
  Affine world;
};

// Coordinates are kept within what the renderer's fixed-point arithmetic holds.
LONG Clamp(double v) {
  // The limit is 4194304 on either side of zero, so results also fit a LONG.
  constexpr double kMax = 1 << 22;
  // NaN is the one value not equal to itself. It must be caught before the clamp, because
  // converting NaN to an integer is undefined.
  if (!(v == v)) return 0;
  v = std::clamp(v, -kMax, kMax);
  // Halves round away from zero on both sides, 2.5 to 3 and -2.5 to -3, so a shape mirrored about
  // zero keeps its size.
  return static_cast<LONG>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Plays one metafile once: the constructor fixes the scaling to the target, then Run plays the
// records. It keeps a reference to the metafile, which must outlive it, and owns the GDI objects
// that the records create until Run deletes them.
class Player {
 public:
  Player(HDC hdc, const Metafile& mf, const RECT* target) : hdc_(hdc), mf_(mf) {
    // The table is sized once from the header and never grows, so a record that names a larger
    // index fails in Slot.
    objects_.assign(std::max<std::size_t>(mf.header.handles, 1), nullptr);
    // With no target rectangle base_ stays the identity, so the metafile's device units are taken
    // as the target's logical units.
    if (!target) {  // the context's own units
      Update();
      return;
    }
    const RECT& rect = *target;
    const Header& h = mf.header;
    // The reference device's resolution; 96 pixels per inch when the header's
    // sizes give none that a device could have.
    auto perMm = [](LONG px, LONG mm) {
      // Testing both sizes first avoids a division by zero. A device of 1920 pixels over 508 mm
      // gives 3.78 pixels per mm, which is 96 per inch.
      const double r = px > 0 && mm > 0 ? static_cast<double>(px) / mm : 0;
      return r >= 0.1 && r <= 1000 ? r : 96 / 25.4;
    };
    pxPerMmX_ = perMm(h.device.cx, h.millimeters.cx);
    pxPerMmY_ = perMm(h.device.cy, h.millimeters.cy);
    // The frame is in 0.01 mm, hence the division by 100: a frame 2540 units wide at 96 pixels per
    // inch is 96 pixels. The widths below are subtracted as doubles because the difference of two
    // LONGs can overflow.
    double fl = h.frame.left * pxPerMmX_ / 100, ft = h.frame.top * pxPerMmY_ / 100;
    double fw = (static_cast<double>(h.frame.right) - h.frame.left) * pxPerMmX_ / 100;
    double fh = (static_cast<double>(h.frame.bottom) - h.frame.top) * pxPerMmY_ / 100;
    // The negated test also catches NaN. If either side is under one pixel, both position and size
    // come from the bounds, so the two sources are not mixed.
    if (!(fw >= 1) || !(fh >= 1)) {  // no usable frame: the bounds
      fl = h.bounds.left;
      ft = h.bounds.top;
      // Bounds include their last pixel, so 0 to 99 is 100 pixels wide.
      fw = static_cast<double>(h.bounds.right) - h.bounds.left + 1;
      fh = static_cast<double>(h.bounds.bottom) - h.bounds.top + 1;
    }
    const double dw = static_cast<double>(rect.right) - rect.left, dh = static_cast<double>(rect.bottom) - rect.top;
    // A side still under one pixel here would blow up the scale or divide by zero, so it plays
    // unscaled.
    double sx = fw >= 1 ? dw / fw : 1, sy = fh >= 1 ? dh / fh : 1;
    // A frame given in 0.01 mm rounds its pixel size; a frame that is the
    // target's size within a pixel plays at exactly one pixel per pixel.
    if (std::fabs(fw - dw) < 1) {
      // For example, 2646 units at 96 pixels per inch are 100.006 pixels. On a 100-pixel target
      // the scale becomes 1 and not 0.99994, which would make some coordinates round differently.
      sx = 1;
      // The origin is rounded as well, so whole device pixels land on whole target units.
      fl = std::round(fl);
    }
    if (std::fabs(fh - dh) < 1) {
      sy = 1;
      ft = std::round(ft);
    }
    // The offsets put the frame's top left corner on the rectangle's. With fl = 10, sx = 2 and
    // rect.left = 100 the offset is 80, and x = 10 maps to 100.
    base_ = Affine{sx, 0, 0, sy, rect.left - fl * sx, rect.top - ft * sy};
    Update();
  }

  // Brackets the playback with SaveDC and RestoreDC. A record that fails turns the answer to FALSE
  // but does not stop the ones after it; EMR_EOF does end the loop.
  BOOL Run() {
    const int level = SaveDC(hdc_);
    if (level <= 0) return FALSE;
    initialClip_ = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 1 only when the context has a clip region. Otherwise the member is made
    // null, which Clip later hands to SelectClipRgn to mean no clipping.
    if (initialClip_ && GetClipRgn(hdc_, initialClip_) != 1) {
      DeleteObject(Obj(initialClip_));
      initialClip_ = nullptr;
    }
    bool ok = true;
    for (const Record& r : mf_.records) {
      if (r.type == EMR_EOF) break;
      if (!Step(r)) ok = false;
    }
    // Restoring to the saved level also drops levels left open by unmatched EMR_SAVEDC records. It
    // must come before the deletions below, since it deselects the metafile's objects and GDI does
    // not delete a selected pen or brush.
    RestoreDC(hdc_, level);
    for (HGDIOBJ o : objects_)
      if (o) DeleteObject(o);
    for (HGDIOBJ o : deleted_) DeleteObject(o);
    if (initialClip_) DeleteObject(Obj(initialClip_));
    return ok ? TRUE : FALSE;
  }

 private:
  // The transform from the metafile's logical units to the target's.
  void Update() {
    // m_, scaleX_ and scaleY_ are derived from map_ and base_, so this must run after each change
    // to either of them; otherwise later records are drawn with the old transform.
    const Mapping& s = map_;
    double kx = 1, ky = 1;
    switch (s.mode) {
      // The fixed modes ignore the extents. Their y axis points up, so ky is negative. One unit
      // here is 0.1 mm, so 100 units at 3.78 pixels per mm are 37.8 pixels.
      case MM_LOMETRIC: kx = pxPerMmX_ / 10; ky = -pxPerMmY_ / 10; break;
      case MM_HIMETRIC: kx = pxPerMmX_ / 100; ky = -pxPerMmY_ / 100; break;
      // One unit is 0.01 inch, which is 0.254 mm.
      case MM_LOENGLISH: kx = pxPerMmX_ * 0.254; ky = -pxPerMmY_ * 0.254; break;
      case MM_HIENGLISH: kx = pxPerMmX_ * 0.0254; ky = -pxPerMmY_ * 0.0254; break;
      // A twip is 1/1440 inch, so 1440 units at 96 pixels per inch give 96 pixels.
      case MM_TWIPS: kx = pxPerMmX_ * 25.4 / 1440; ky = -pxPerMmY_ * 25.4 / 1440; break;
      case MM_ISOTROPIC:
      case MM_ANISOTROPIC:
        // The viewport extent over the window extent gives the scale: a window of 1000 shown in a
        // viewport of 500 halves x. Extents of opposite sign flip the axis.
        kx = s.winExtX != 0 ? s.vpExtX / s.winExtX : 1;
        ky = s.winExtY != 0 ? s.vpExtY / s.winExtY : 1;
        if (s.mode == MM_ISOTROPIC) {
          // Both axes take the smaller magnitude, so the picture fits without distortion, and each
          // keeps its own direction: 2 and -0.5 become 0.5 and -0.5.
          const double k = std::min(std::fabs(kx), std::fabs(ky));
          kx = kx < 0 ? -k : k;
          ky = ky < 0 ? -k : k;
        }
        break;
      default: break;
    }
    // The offset makes the window origin land on the viewport origin.
    const Affine page{kx, 0, 0, ky, s.vpOrgX - s.winOrgX * kx, s.vpOrgY - s.winOrgY * ky};
    // The order is fixed: world transform, then page mapping to the reference device, then base_
    // to the target.
    m_ = s.world.Then(page).Then(base_);
    // The lengths that unit steps along x and y have after mapping. They are never negative and
    // hold under rotation: a quarter turn with a = 0 and b = 2 still gives 2, where a alone would
    // give 0.
    scaleX_ = std::hypot(m_.a, m_.b);
    scaleY_ = std::hypot(m_.c, m_.d);
  }
  // Rounding happens once, after the whole transform, so the errors of the separate stages do not
  // add up.
  POINT Pt(double x, double y) const { return POINT{Clamp(m_.a * x + m_.c * y + m_.e), Clamp(m_.b * x + m_.d * y + m_.f)}; }
  // Clip regions are recorded in device units, so the window, viewport and world transform must
  // not be applied again. base_ has no b or c term, so these are left out.
  POINT DevPt(double x, double y) const {  // from the metafile's device units
    return POINT{Clamp(base_.a * x + base_.e), Clamp(base_.d * y + base_.f)};
  }
  // Maps two opposite corners without sorting them. A flipped axis gives left > right or top >
  // bottom, and callers that need an ordered box sort it themselves.
  RECT Box(const std::vector<std::int32_t>& w, std::size_t i) const {
    const POINT p = Pt(w[i], w[i + 1]), q = Pt(w[i + 2], w[i + 3]);
    return RECT{p.x, p.y, q.x, q.y};
  }
  LONG SizeX(double v) const { return Clamp(v * scaleX_); }
  // True when the metafile's transform turns or shears: shapes given by a
  // box cannot then be drawn from two mapped corners.
  bool Turned() const { return std::fabs(m_.b) > 1e-9 || std::fabs(m_.c) > 1e-9; }
  // Draws a shape given by a box through the target's own world transform,
  // which turns it as the metafile's transform does. The shape is given in
  // the metafile's units times k (the transform's area scale) and the world
  // transform takes the transform divided by k, so that pens, already made at
  // the target's size, keep their width. draw(k) answers whether it drew.
  template <class Draw>
  bool DrawTurned(Draw&& draw) {
    // The square root of the determinant is the mean scale. For a rotation that also doubles, k is
    // 2 and the transform divided by k is a pure rotation.
    const double k = std::sqrt(std::fabs(m_.a * m_.d - m_.b * m_.c));
    // A transform that flattens the plane has k = 0, which would be divided by below.
    if (!(k > 0) || !std::isfinite(k)) return false;
    const int mode = GetGraphicsMode(hdc_);
    XFORM saved{1, 0, 0, 1, 0, 0};
    if (mode == GM_ADVANCED) {
      if (!GetWorldTransform(hdc_, &saved)) return false;
    } else if (!SetGraphicsMode(hdc_, GM_ADVANCED)) {
      return false;
    }
    const XFORM identity{1, 0, 0, 1, 0, 0};
    // The offsets are not divided by k: a coordinate w is drawn as w * k, and w * k * (a / k) + e
    // is w * a + e again. The left multiply then applies this transform before the target's own.
    const XFORM turn{static_cast<FLOAT>(m_.a / k), static_cast<FLOAT>(m_.b / k), static_cast<FLOAT>(m_.c / k),
                     static_cast<FLOAT>(m_.d / k), static_cast<FLOAT>(m_.e), static_cast<FLOAT>(m_.f)};
    // In the compatible mode the target has no world transform of its own.
    bool ok = (mode == GM_ADVANCED || SetWorldTransform(hdc_, &identity)) &&
              ModifyWorldTransform(hdc_, &turn, MWT_LEFTMULTIPLY) && draw(k);
    // Runs even when drawing failed. The identity has to be back before the mode changes, because
    // GDI refuses to leave the advanced mode while a world transform is set.
    SetWorldTransform(hdc_, mode == GM_ADVANCED ? &saved : &identity);
    if (mode != GM_ADVANCED) SetGraphicsMode(hdc_, mode);
    return ok;
  }
  LONG SizeY(double v) const { return Clamp(v * scaleY_); }
  std::vector<POINT> Points(const Record& r) const {
    std::vector<POINT> v;
    v.reserve(r.points.size());
    for (const POINTL& p : r.points) v.push_back(Pt(p.x, p.y));
    return v;
  }
  // Answers a reference so that callers can also write the slot. Index 0, negative and too large
  // indexes get a dummy that is nulled again on each refusal; ok tells the two cases apart.
  HGDIOBJ& Slot(std::int32_t index, bool& ok) {
    static HGDIOBJ none = nullptr;
    ok = index > 0 && static_cast<std::size_t>(index) < objects_.size();
    if (!ok) {
      none = nullptr;
      return none;
    }
    return objects_[static_cast<std::size_t>(index)];
  }
  // Takes ownership of obj: if the index is refused the object is deleted here, so callers can
  // pass a fresh handle straight in. A null from a failed creation leaves the slot as it was.
  bool Store(std::int32_t index, HGDIOBJ obj) {
    bool ok = false;
    HGDIOBJ& slot = Slot(index, ok);
    if (!ok || !obj) {
      if (obj) DeleteObject(obj);
      return false;
    }
    if (slot) deleted_.push_back(slot);  // it may still be selected: deleted at the end
    slot = obj;
    return true;
  }
  // A DIB in its 32-bit form, or false when it does not decode.
  static bool Dib(const Record& r, std::uint32_t usage, std::vector<std::uint8_t>& packed, int& w, int& h) {
    if (usage != DIB_RGB_COLORS) return false;
    KvImage img;
    if (!KvReadDib(r.bmi.data(), r.bmi.size(), r.bits.data(), r.bits.size(), false, img)) return false;
    w = img.width;
    h = img.height;
    // Builds a 40-byte BITMAPINFOHEADER followed directly by the pixels. Fields not written stay
    // zero, which for the compression field means plain RGB. The put helper writes little-endian
    // whatever the host's byte order.
    packed.assign(40, 0);
    auto put = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) packed[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, 40);
    put(4, static_cast<std::uint32_t>(w));
    put(8, static_cast<std::uint32_t>(h));
    packed[12] = 1;
    packed[14] = 32;
    packed.reserve(40 + img.px.size() * 4);
    // A positive height means a bottom-up DIB, so the last image row is written first. Rows of
    // 32-bit pixels need no padding.
    for (int y = h - 1; y >= 0; --y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t v = img.At(x, y);
        packed.push_back(static_cast<std::uint8_t>(v));
        packed.push_back(static_cast<std::uint8_t>(v >> 8));
        packed.push_back(static_cast<std::uint8_t>(v >> 16));
        packed.push_back(0);
      }
    return true;
  }
  // The operation's truth table sits in bits 16 to 23. Where entries that differ only in the
  // source bit differ, the source matters. SRCCOPY (0xCC0020) leaves 0x330000 and needs one;
  // PATCOPY (0xF00021) leaves 0 and does not.
  static bool NeedsSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }

  bool Clip(const Record& r) {
    const int mode = r.W(1);
    if (mode < RGN_AND || mode > RGN_COPY) return false;
    // Without rectangles only RGN_COPY has a meaning: back to the clipping the target had before
    // playing.
    if (r.rects.empty()) {
      if (mode != RGN_COPY) return false;
      return SelectClipRgn(hdc_, initialClip_) != ERROR;
    }
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (!rgn) return false;
    for (const RECTL& rc : r.rects) {
      POINT pts[2] = {DevPt(rc.left, rc.top), DevPt(rc.right, rc.bottom)};
      // Regions are in the target's device units, not its logical ones, so the points need this
      // second conversion. The target's mapping may flip an axis, so the corners are sorted below.
      LPtoDP(hdc_, pts, 2);
      HRGN part = CreateRectRgn(std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
                                std::max(pts[0].y, pts[1].y));
      if (part) {
        CombineRgn(rgn, rgn, part, RGN_OR);
        DeleteObject(Obj(part));
      }
    }
    // A copy replaces the current clip outright, so it is first cut down to the region the caller
    // had set.
    if (mode == RGN_COPY && initialClip_) CombineRgn(rgn, rgn, initialClip_, RGN_AND);
    const int result = ExtSelectClipRgn(hdc_, rgn, mode);
    // ExtSelectClipRgn works on a copy of the region, so this one is still ours to delete.
    DeleteObject(Obj(rgn));
    return result != ERROR;
  }

  bool Step(const Record& r);

  HDC hdc_;
  const Metafile& mf_;
  double pxPerMmX_ = 96 / 25.4, pxPerMmY_ = 96 / 25.4;
  // From the metafile's device units to the target's logical units; set in the constructor only.
  Affine base_;
  Affine m_;
  double scaleX_ = 1, scaleY_ = 1;
  Mapping map_;
  // One entry for each open EMR_SAVEDC, in step with the levels saved on the target.
  std::vector<Mapping> saved_;
  std::vector<HGDIOBJ> objects_;
  // Objects removed from the table that may still be selected; deleted only after Run has restored
  // the context.
  std::vector<HGDIOBJ> deleted_;
  HRGN initialClip_ = nullptr;
};

// Plays one record and answers whether it worked. Mapping records change map_ alone, while other
// state goes straight to the target. Words are indexed without a length check, so a record must
// arrive with as many as its kind needs.
bool Player::Step(const Record& r) {
  const std::vector<std::int32_t>& w = r.words;
  switch (r.type) {
    // ---- state ----
    case EMR_SETMAPMODE:
      if (w[0] < MM_TEXT || w[0] > MM_ANISOTROPIC) return false;
      map_.mode = w[0];
      Update();
      return true;
    case EMR_SETWINDOWORGEX: map_.winOrgX = w[0]; map_.winOrgY = w[1]; Update(); return true;
    case EMR_SETWINDOWEXTEX:
      // A zero extent would give no usable scale. The record fails and the old extents stay.
      if (w[0] == 0 || w[1] == 0) return false;
      map_.winExtX = w[0];
      map_.winExtY = w[1];
      Update();
      return true;
    case EMR_SETVIEWPORTORGEX: map_.vpOrgX = w[0]; map_.vpOrgY = w[1]; Update(); return true;
    case EMR_SETVIEWPORTEXTEX:
      if (w[0] == 0 || w[1] == 0) return false;
      map_.vpExtX = w[0];
      map_.vpExtY = w[1];
      Update();
      return true;
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
      double v[6];
      for (int i = 0; i < 6; ++i) {
        v[i] = FloatOf(w[static_cast<std::size_t>(i)]);
        // Checked before map_ is touched, so a refused record leaves the previous transform in
        // force.
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > 1e7) return false;
      }
      const Affine x{v[0], v[1], v[2], v[3], v[4], v[5]};
      if (r.type == EMR_SETWORLDTRANSFORM) {
        map_.world = x;
      } else {
        switch (w[6]) {
          case static_cast<std::int32_t>(MWT_IDENTITY): map_.world = Affine{}; break;
          // A left multiply applies the new transform before the existing one, a right multiply
          // after it.
          case static_cast<std::int32_t>(MWT_LEFTMULTIPLY): map_.world = x.Then(map_.world); break;
          case static_cast<std::int32_t>(MWT_RIGHTMULTIPLY): map_.world = map_.world.Then(x); break;
          default: return false;
        }
      }
      Update();
      return true;
    }
    case EMR_SETROP2: return SetROP2(hdc_, w[0]) != 0;
    case EMR_SETBKMODE: return SetBkMode(hdc_, w[0]) != 0;
    case EMR_SETBKCOLOR: return SetBkColor(hdc_, static_cast<COLORREF>(w[0])) != CLR_INVALID;
    case EMR_SETTEXTCOLOR: return SetTextColor(hdc_, static_cast<COLORREF>(w[0])) != CLR_INVALID;
    case EMR_SETPOLYFILLMODE: return SetPolyFillMode(hdc_, w[0]) != 0;
    case EMR_SETTEXTALIGN: return SetTextAlign(hdc_, static_cast<UINT>(w[0])) != GDI_ERROR;
    case EMR_SETSTRETCHBLTMODE: return SetStretchBltMode(hdc_, w[0]) != 0;
    case EMR_SETARCDIRECTION: return SetArcDirection(hdc_, w[0]) != 0;
    case EMR_SETMITERLIMIT: return SetMiterLimit(hdc_, static_cast<FLOAT>(w[0]), nullptr) != FALSE;
    case EMR_SETBRUSHORGEX: {
      const POINT p = Pt(w[0], w[1]);
      return SetBrushOrgEx(hdc_, p.x, p.y, nullptr) != FALSE;
    }
    case EMR_SETMAPPERFLAGS:
      return true;
    case EMR_SAVEDC:
      // The mapping is pushed only when the target's save worked, so the two stacks keep the same
      // depth.
      if (SaveDC(hdc_) <= 0) return false;
      saved_.push_back(map_);
      return true;
    case EMR_RESTOREDC: {
      const int depth = static_cast<int>(saved_.size());
      // Negative values count back from the top, positive ones name a level. With three levels
      // saved, -1 pops one and 2 pops 3 - 2 + 1 = 2. INT32_MIN cannot be negated, so it becomes 0
      // and is refused.
      const int pops = w[0] < 0 ? (w[0] == INT32_MIN ? 0 : -w[0]) : depth - w[0] + 1;
      if (pops <= 0 || pops > depth) return false;
      // The count is passed as relative because the target may have had levels of its own before
      // playing. The limit to depth keeps the level that Run saved out of reach.
      if (!RestoreDC(hdc_, -pops)) return false;
      // The entry to restore is the lowest one popped: depth 3 with 2 pops takes entry 1 and
      // leaves one entry.
      map_ = saved_[static_cast<std::size_t>(depth - pops)];
      saved_.resize(static_cast<std::size_t>(depth - pops));
      Update();
      return true;
    }
    // ---- clipping ----
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT: {
      const RECT b = Box(w, 0);
      const int l = std::min(b.left, b.right), t = std::min(b.top, b.bottom);
      const int rr = std::max(b.left, b.right), bb = std::max(b.top, b.bottom);
      return (r.type == EMR_INTERSECTCLIPRECT ? IntersectClipRect(hdc_, l, t, rr, bb) : ExcludeClipRect(hdc_, l, t, rr, bb)) != ERROR;
    }
    case EMR_OFFSETCLIPRGN: return OffsetClipRgn(hdc_, SizeX(w[0]), SizeY(w[1])) != ERROR;
    case EMR_EXTSELECTCLIPRGN: return Clip(r);
    case EMR_SELECTCLIPPATH: return SelectClipPath(hdc_, w[0]) != FALSE;
    // ---- objects ----
    case EMR_CREATEPEN: {
      // Width 0 asks for a one-pixel pen at any scale and is passed on. Other widths stay at least
      // 1 after scaling.
      const int width = w[2] > 0 ? std::max<LONG>(1, SizeX(w[2])) : 0;
      return Store(w[0], Obj(CreatePen(w[1], width, static_cast<COLORREF>(w[4]))));
    }
    case EMR_EXTCREATEPEN: {
      const DWORD style = static_cast<DWORD>(w[ext_pen::kStyle]);
      const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
      LOGBRUSH lb{static_cast<UINT>(w[ext_pen::kBrushStyle]), static_cast<COLORREF>(w[ext_pen::kColor]),
                  static_cast<ULONG_PTR>(static_cast<std::uint32_t>(w[ext_pen::kHatch]))};
      // Pattern brush styles would need a bitmap that is not passed along here, so such pens are
      // drawn in their plain colour.
      if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL) lb.lbStyle = BS_SOLID;
      DWORD width = static_cast<DWORD>(w[ext_pen::kWidth]);
      std::vector<DWORD> entries(r.counts.begin(), r.counts.end());
      // Geometric pens measure width and dashes in logical units, so both are scaled. Cosmetic
      // ones are in device units and stay as recorded.
      if (geometric) {
        width = static_cast<DWORD>(std::max<LONG>(1, SizeX(static_cast<double>(width))));
        for (auto& e : entries) e = static_cast<DWORD>(std::max<LONG>(1, SizeX(static_cast<double>(e))));
      }
      // ExtCreatePen accepts at most 16 dash entries.
      if (entries.size() > 16) return false;
      return Store(w[0], Obj(ExtCreatePen(style, width, &lb, static_cast<DWORD>(entries.size()), entries.empty() ? nullptr : entries.data())));
    }
    case EMR_CREATEBRUSHINDIRECT: {
      LOGBRUSH lb{static_cast<UINT>(w[1]), static_cast<COLORREF>(w[2]), static_cast<ULONG_PTR>(static_cast<std::uint32_t>(w[3]))};
      if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL) lb.lbStyle = BS_SOLID;
      if (lb.lbStyle == BS_HATCHED && lb.lbHatch > static_cast<ULONG_PTR>(HS_DIAGCROSS)) return false;
      return Store(w[0], Obj(CreateBrushIndirect(&lb)));
    }
    case EMR_CREATEDIBPATTERNBRUSHPT: {
      std::vector<std::uint8_t> packed;
      int bw = 0, bh = 0;
      if (!Dib(r, static_cast<std::uint32_t>(w[dibbrush::kUsage]), packed, bw, bh)) return false;
      return Store(w[0], Obj(CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS)));
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
      LOGFONTW lf{};
      lf.lfHeight = SizeY(w[font::kHeight]);
      // Height 0 would select the default size, so a tiny font that rounds to 0 is kept at one
      // unit. The sign is kept because it chooses between character height and cell height.
      if (w[font::kHeight] != 0 && lf.lfHeight == 0) lf.lfHeight = w[font::kHeight] < 0 ? -1 : 1;
      lf.lfWidth = SizeX(w[font::kWidth]);
      lf.lfEscapement = w[font::kEscapement];
      lf.lfOrientation = w[font::kOrientation];
      lf.lfWeight = w[font::kWeight];
      // Eight one-byte font fields are packed into two words, lowest byte first.
      const auto b1 = static_cast<std::uint32_t>(w[font::kBytes1]), b2 = static_cast<std::uint32_t>(w[font::kBytes2]);
      lf.lfItalic = static_cast<BYTE>(b1);
      lf.lfUnderline = static_cast<BYTE>(b1 >> 8);
      lf.lfStrikeOut = static_cast<BYTE>(b1 >> 16);
      lf.lfCharSet = static_cast<BYTE>(b1 >> 24);
      lf.lfOutPrecision = static_cast<BYTE>(b2);
      lf.lfClipPrecision = static_cast<BYTE>(b2 >> 8);
      lf.lfQuality = static_cast<BYTE>(b2 >> 16);
      lf.lfPitchAndFamily = static_cast<BYTE>(b2 >> 24);
      // Stops one short of the array, so the zeroed structure always leaves a terminating null.
      for (std::size_t i = 0; i < r.text.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = r.text[i];
      return Store(w[0], Obj(CreateFontIndirectW(&lf)));
    }
    case EMR_SELECTOBJECT: {
      const auto index = static_cast<std::uint32_t>(w[0]);
      HGDIOBJ obj = nullptr;
      // A flag bit marks a stock object, and the remaining bits are its number. Stock objects
      // never enter the table, so they are not deleted at the end.
      if (index & kStockObject) {
        const std::uint32_t stock = index & ~kStockObject;
        if (stock > static_cast<std::uint32_t>(DC_PEN)) return false;
        obj = GetStockObject(static_cast<int>(stock));
      } else {
        bool ok = false;
        obj = Slot(w[0], ok);
      }
      return obj && SelectObject(hdc_, obj) != nullptr;
    }
    case EMR_DELETEOBJECT: {
      bool ok = false;
      HGDIOBJ& slot = Slot(w[0], ok);
      if (!ok || !slot) return false;
      // The object may still be selected, so its deletion waits. The empty slot makes later
      // selections of this index fail and lets a new object take it.
      deleted_.push_back(slot);
      slot = nullptr;
      return true;
    }
    // ---- drawing ----
    case EMR_MOVETOEX: {
      const POINT p = Pt(w[0], w[1]);
      return MoveToEx(hdc_, p.x, p.y, nullptr) != FALSE;
    }
    case EMR_LINETO: {
      const POINT p = Pt(w[0], w[1]);
      return LineTo(hdc_, p.x, p.y) != FALSE;
    }
    case EMR_POLYLINE:
    case EMR_POLYLINE16: {
      const auto p = Points(r);
      return Polyline(hdc_, p.data(), static_cast<int>(p.size())) != FALSE;
    }
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: {
      const auto p = Points(r);
      return PolylineTo(hdc_, p.data(), static_cast<DWORD>(p.size())) != FALSE;
    }
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: {
      const auto p = Points(r);
      return PolyBezier(hdc_, p.data(), static_cast<DWORD>(p.size())) != FALSE;
    }
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: {
      const auto p = Points(r);
      return PolyBezierTo(hdc_, p.data(), static_cast<DWORD>(p.size())) != FALSE;
    }
    case EMR_POLYGON:
    case EMR_POLYGON16: {
      const auto p = Points(r);
      return Polygon(hdc_, p.data(), static_cast<int>(p.size())) != FALSE;
    }
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16: {
      const auto p = Points(r);
      std::vector<INT> counts;
      for (std::uint32_t c : r.counts) {
        if (c > p.size()) return false;
        counts.push_back(static_cast<INT>(c));
      }
      return PolyPolygon(hdc_, p.data(), counts.data(), static_cast<int>(counts.size())) != FALSE;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16: {
      const auto p = Points(r);
      std::vector<DWORD> counts(r.counts.begin(), r.counts.end());
      return PolyPolyline(hdc_, p.data(), counts.data(), static_cast<DWORD>(counts.size())) != FALSE;
    }
    case EMR_RECTANGLE:
    case EMR_ELLIPSE: {
      if (Turned())
        return DrawTurned([&](double k) {
          const LONG l = Clamp(w[0] * k), t = Clamp(w[1] * k), rr = Clamp(w[2] * k), bb = Clamp(w[3] * k);
          return (r.type == EMR_RECTANGLE ? Rectangle(hdc_, l, t, rr, bb) : Ellipse(hdc_, l, t, rr, bb)) != FALSE;
        });
      const RECT b = Box(w, 0);
      return (r.type == EMR_RECTANGLE ? Rectangle(hdc_, b.left, b.top, b.right, b.bottom)
                                      : Ellipse(hdc_, b.left, b.top, b.right, b.bottom)) != FALSE;
    }
    case EMR_ROUNDRECT: {
      if (Turned())
        return DrawTurned([&](double k) {
          return RoundRect(hdc_, Clamp(w[0] * k), Clamp(w[1] * k), Clamp(w[2] * k), Clamp(w[3] * k), Clamp(w[4] * k),
                           Clamp(w[5] * k)) != FALSE;
        });
      const RECT b = Box(w, 0);
      return RoundRect(hdc_, b.left, b.top, b.right, b.bottom, SizeX(w[4]), SizeY(w[5])) != FALSE;
    }
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_PIE:
    case EMR_CHORD: {
      const RECT b = Box(w, 0);
      const POINT s = Pt(w[4], w[5]), e = Pt(w[6], w[7]);
      using Fn = BOOL (*)(HDC, int, int, int, int, int, int, int, int);
      // The four functions take the same parameters, so one call below serves them all.
      const Fn fn = r.type == EMR_ARC ? static_cast<Fn>(Arc) : r.type == EMR_ARCTO ? static_cast<Fn>(ArcTo)
                    : r.type == EMR_PIE ? static_cast<Fn>(Pie) : static_cast<Fn>(Chord);
      // The current position that ArcTo moves is kept in the target's units:
      // only the closed shapes and the plain arc are drawn turned.
      if (Turned() && r.type != EMR_ARCTO)
        return DrawTurned([&](double k) {
          LONG v[8];
          for (int i = 0; i < 8; ++i) v[i] = Clamp(w[static_cast<std::size_t>(i)] * k);
          return fn(hdc_, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) != FALSE;
        });
      return fn(hdc_, b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y) != FALSE;
    }
    case EMR_SETPIXELV: {
      const POINT p = Pt(w[0], w[1]);
      SetPixelV(hdc_, p.x, p.y, static_cast<COLORREF>(w[2]));
      return true;  // a pixel outside the surface is not an error of the record
    }
    case EMR_EXTTEXTOUTW: {
      const POINT p = Pt(w[ext_text::kRefX], w[ext_text::kRefY]);
      const UINT options = static_cast<UINT>(w[ext_text::kOptions]);
      RECT rc = Box(w, ext_text::kLeft);
      const bool useRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
      std::vector<INT> dx;
      if (!r.dx.empty()) {  // scaled positions, so that rounding does not add up
        // With ETO_PDY the array holds pairs, x advances at even places and y advances at odd
        // ones, so each axis keeps its own sum.
        const bool pdy = (options & ETO_PDY) != 0;
        dx.resize(r.dx.size());
        double sumX = 0, sumY = 0;
        LONG lastX = 0, lastY = 0;
        for (std::size_t i = 0; i < r.dx.size(); ++i) {
          const bool isY = pdy && (i % 2 == 1);
          double& sum = isY ? sumY : sumX;
          LONG& last = isY ? lastY : lastX;
          // Advances of 3, 3, 3 at scale 0.5 reach 1.5, 3 and 4.5, rounded to 2, 3 and 5, so they
          // become 2, 1, 2. Rounding each alone would give 2, 2, 2 and a line one unit too long.
          sum += r.dx[i];
          const LONG pos = isY ? SizeY(sum) : SizeX(sum);
          dx[i] = pos - last;
          last = pos;
        }
      }
      // Without text there can still be a rectangle to fill; if there is none, the record does
      // nothing and succeeds.
      if (r.text.empty()) return useRect ? ExtTextOutW(hdc_, p.x, p.y, options, &rc, nullptr, 0, nullptr) != FALSE : true;
      return ExtTextOutW(hdc_, p.x, p.y, options, useRect ? &rc : nullptr, r.text.data(), static_cast<UINT>(r.text.size()),
                         dx.empty() ? nullptr : dx.data()) != FALSE;
    }
    case EMR_BITBLT:
    case EMR_STRETCHDIBITS: {
      const bool blt = r.type == EMR_BITBLT;
      const int x = blt ? w[bitblt::kXDest] : w[stretch::kXDest], y = blt ? w[bitblt::kYDest] : w[stretch::kYDest];
      const int cx = blt ? w[bitblt::kCxDest] : w[stretch::kCxDest], cy = blt ? w[bitblt::kCyDest] : w[stretch::kCyDest];
      const DWORD rop = static_cast<DWORD>(blt ? w[bitblt::kRop] : w[stretch::kRop]);
      // Both corners are mapped and the size is their difference, so neighbouring images share an
      // edge with no gap from rounding. The sum is taken in double because two ints could
      // overflow.
      const POINT p = Pt(x, y), q = Pt(static_cast<double>(x) + cx, static_cast<double>(y) + cy);
      if (r.bmi.empty()) {
        // With no bitmap only a BitBlt whose operation ignores the source can be drawn, as a
        // pattern fill.
        if (!blt || NeedsSource(rop)) return false;
        return PatBlt(hdc_, p.x, p.y, q.x - p.x, q.y - p.y, rop) != FALSE;
      }
      std::vector<std::uint8_t> packed;
      int bw = 0, bh = 0;
      const auto usage = static_cast<std::uint32_t>(blt ? w[bitblt::kUsage] : w[stretch::kUsage]);
      if (!Dib(r, usage, packed, bw, bh)) return false;
      const int xs = blt ? w[bitblt::kXSrc] : w[stretch::kXSrc], ys = blt ? w[bitblt::kYSrc] : w[stretch::kYSrc];
      // A BitBlt does not scale, so its source has the destination's recorded size.
      const int ws = blt ? cx : w[stretch::kCxSrc], hs = blt ? cy : w[stretch::kCySrc];
      // The source must lie inside the bitmap. Comparing with bw - xs avoids an overflowing sum:
      // in a bitmap 100 wide, xs = 90 and ws = 20 fail because 20 > 10.
      if (xs < 0 || ys < 0 || ws <= 0 || hs <= 0 || xs > bw || ys > bh || ws > bw - xs || hs > bh - ys) return false;
      const auto* bmi = reinterpret_cast<const BITMAPINFO*>(packed.data());
      return StretchDIBits(hdc_, p.x, p.y, q.x - p.x, q.y - p.y, xs, ys, ws, hs, packed.data() + 40, bmi, DIB_RGB_COLORS, rop) != 0;
    }
    case EMR_GRADIENTFILL: {
      const auto mode = static_cast<ULONG>(w[2]);
      if (mode > GRADIENT_FILL_TRIANGLE || r.vertices.empty()) return false;
      std::vector<TRIVERTEX> v;
      for (const Vertex& x : r.vertices) {
        const POINT p = Pt(x.x, x.y);
        v.push_back(TRIVERTEX{p.x, p.y, x.red, x.green, x.blue, x.alpha});
      }
      // For this record counts holds vertex indexes, and each must name an existing vertex.
      for (std::uint32_t i : r.counts)
        if (i >= v.size()) return false;
      // Shaded triangles cost in proportion to their size: ones beyond the
      // 16-bit coordinate space are refused.
      if (mode == GRADIENT_FILL_TRIANGLE)
        for (const TRIVERTEX& x : v)
          if (x.x < -32768 || x.x > 32767 || x.y < -32768 || x.y > 32767) return false;
      // Three indexes make a triangle and two a rectangle. The division drops an incomplete last
      // group, so seven indexes give two triangles.
      const ULONG per = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
      const ULONG n = static_cast<ULONG>(r.counts.size() / per);
      if (n == 0) return true;
      return GradientFill(hdc_, v.data(), static_cast<ULONG>(v.size()), r.counts.data(), n, mode) != FALSE;
    }
    // ---- paths ----
    case EMR_BEGINPATH: return BeginPath(hdc_) != FALSE;
    // The path is held by the target context. Its points were mapped as they were added, so a
    // later change of the metafile's mapping does not move them.
    case EMR_ENDPATH: return EndPath(hdc_) != FALSE;
    case EMR_ABORTPATH: return AbortPath(hdc_) != FALSE;
    case EMR_CLOSEFIGURE: return CloseFigure(hdc_) != FALSE;
    case EMR_FILLPATH: return FillPath(hdc_) != FALSE;
    case EMR_STROKEPATH: return StrokePath(hdc_) != FALSE;
    case EMR_STROKEANDFILLPATH: return StrokeAndFillPath(hdc_) != FALSE;
    case EMR_FLATTENPATH: return FlattenPath(hdc_) != FALSE;
    case EMR_WIDENPATH: return WidenPath(hdc_) != FALSE;
    default:
      return true;  // comments and kinds this player does not draw are skipped
  }
}

}  // namespace

// A null rect plays in the context's own units. The player lives only for this call, and FALSE
// means that saving the context or at least one record failed.
BOOL Play(HDC hdc, const Metafile& mf, const RECT* rect) {
  Player p(hdc, mf, rect);
  return p.Run();
}

}  // namespace emf
