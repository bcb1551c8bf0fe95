/*
 * Fills, draws and hit-tests a closed point figure, and keeps its brush in step with its
 * background picture and the session. Property setters for the fill go through RecordAttr, which
 * adds an action to an open context and can hold the value back; the brush and picture calls make
 * held-back changes first and then store at once. A new picture must reach SetBackgroundPicture
 * while the brush still has the old one, because the session's picture holder is told of both.
 * Painting works from a copy of the brush, so transparency at draw time does not alter the stored
 * one.
 */
#include "sym/links/sympolygon.h"

#include <span>
#include <vector>

#include "kvcore/spicture.h"
#include "kvrep/srepextras.h"
#include "kvrep/sreppropmap.h"
#include "sym/foundation/sympropmap.h"
#include "sym/foundation/symstream.h"
#include "sym/render/symcanv.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symintfowner.h"

namespace {
SRepVariant LongValue(LONG v) {
  SRepVariant out;
  SRepToVariant(v, SRepVT_LONG, out);
  return out;
}
SRepVariant BoolValue(bool v) {
  SRepVariant out;
  SRepToVariant(v, SRepVT_BOOL, out);
  return out;
}

// The id thunks convert between the variant's OID and the GUID the polygon works with. The
// downcast holds only for a SSymPolygon, which is the class whose table lists them.
HRESULT GetBackgroundID(SRepObject* o, SRepVariant& out) {
  out.SetOID(SRepOID_(static_cast<SSymPolygon*>(o)->GetBackgroundPictureID()));
  return S_OK;
}
HRESULT SetBackgroundID(SRepObject* o, const SRepVariant& in) {
  SRepOID_ id;
  const HRESULT hr = SRepFromVariant(in, id);
  // A value that does not convert to an OID is refused here, before the picture is touched.
  if (FAILED(hr)) return hr;
  return static_cast<SSymPolygon*>(o)->SetBackgroundPictureID(id.id);
}
HRESULT GetBackgroundFile(SRepObject* o, SRepVariant& out) {
  out.SetTEXT(static_cast<SSymPolygon*>(o)->GetBackgroundPictureFile());
  return S_OK;
}

std::vector<SSymPoint> Points(const SSymListPt& list) { return std::vector<SSymPoint>(list.begin(), list.end()); }
}  // namespace

KV_SYM_ACCESSORS(SSymPolygon) {
  KV_SYM_GETSET(Transparent, OnGetTransparent, OnSetTransparent);
  KV_SYM_GETSET(FillColor, GetFillColor, SetFillColor);
  KV_SYM_GETSET(BrushStyle, GetBrushStyle, SetBrushStyle);
  KV_SYM_GETSET(GradientFillMode, GetGradientFillMode, SetGradientFillMode);
  KV_SYM_GETSET(GradientEndColor, GetGradientEndColor, SetGradientEndColor);
  KV_SYM_GETSET(PictureFillMode, GetPictureFillMode, SetPictureFillMode);
  KV_SYM_THUNKS(BackgroundPictureID, &GetBackgroundID, &SetBackgroundID);
  KV_SYM_THUNKS(BackgroundPictureFile, &GetBackgroundFile, &SRepSetThunk<&SSymPolygon::SetBackgroundPictureFile>);
};
KV_SYM_DEFINE_CLASS_TABLES(SSymPolygon)
KV_SYM_IMPLEMENT_POOL(SSymPolygon, g_symClasses[SYMCLS_SSymPolygon].poolBlocks);
KV_SYM_REGISTER(SSymPolygon, &SSymCreateStd<SSymPolygon>);

// ---- construction ------------------------------------------------------------------------------
SSymPolygon::SSymPolygon(const SSymListPt& pts) : SRepFaces(pts, nullptr, CLSID_SSymPolygon) { InitBrush(); }

SSymPolygon::SSymPolygon(ISRepSession* session, const CLSID& clsid) : SRepFaces(session, clsid) { InitBrush(); }

// InitBrush is not run for a copy, since it would overwrite the brush just taken from the source.
// Its linkable bit is therefore set here.
SSymPolygon::SSymPolygon(const SSymPolygon& source) : SRepFaces(source), m_brush(source.m_brush) {
  m_display |= DispLinkable;
}

SSymPolygon::~SSymPolygon() { m_brush.SetPicture(nullptr); }

void SSymPolygon::InitBrush() {
  m_brush = SSymBrush(SSymColor(0xFFFFFF));
  m_brush.m_style = SSymBrush::Solid;
  m_brush.m_hatch = 0;
  // 12 goes with having no picture: TakePicture changes it to 8 when one arrives and puts it back
  // when the picture goes.
  m_brush.m_bitmapMode = 12;
  m_brush.m_gradientMode = 0;
  m_brush.m_endColor = SSymColor(0x767676);
  SetTransparent(0);
  m_display |= DispLinkable;  // links attach to polygons
}

// ---- properties ------------------------------------------------------------------------------------
bool SSymPolygon::RecordAttr(LONG id, const SRepVariant& now, const SRepVariant& next) {
  ISRepContext* ctx = SetterContext();
  if (!ctx) return false;
  // While recording, the action carries the present value, which is what an undo has to put back.
  // Otherwise it carries the new value, to be applied later.
  ctx->AddAction(std::make_unique<SRepActionAttr>(Obj(), id, ctx->IsRecording() ? now : next));
  return InLockoutContext() != 0;
}

HRESULT SSymPolygon::OnSetTransparent(bool on) {
  // An equal value is dropped only if nothing is pending. A held-back change could still alter the
  // attribute, so the request must then be recorded after it.
  if (on == OnGetTransparent() && !HasPendingChanges()) return S_OK;
  if (RecordAttr(SymAttr::Transparent, BoolValue(OnGetTransparent()), BoolValue(on))) return S_OK;
  SetTransparent(on ? 1 : 0);
  return S_OK;
}

HRESULT SSymPolygon::SetFillColor(LONG color) {
  if (GetFillColor() == color && !HasPendingChanges()) return 1;
  // True means the value now waits in the context, so the brush must stay as it is; the caller
  // still gets S_OK.
  if (RecordAttr(SymAttr::FillColor, LongValue(GetFillColor()), LongValue(color))) return S_OK;
  m_brush.m_color = static_cast<DWORD>(color);
  return S_OK;
}

HRESULT SSymPolygon::SetGradientEndColor(LONG color) {
  if (GetGradientEndColor() == color && !HasPendingChanges()) return 1;
  if (RecordAttr(SymAttr::GradientEndColor, LongValue(GetGradientEndColor()), LongValue(color))) return S_OK;
  m_brush.m_endColor = static_cast<DWORD>(color);
  return S_OK;
}

HRESULT SSymPolygon::SetBrushStyle(LONG style) {
  // The range is applied before the comparison and the record, so both see what will be stored: 0
  // or 9 becomes 1, and on a polygon that already has style 1 neither adds a record unless changes
  // are pending.
  const LONG kept = style >= 1 && style <= 8 ? style : 1;
  if ((kept != GetBrushStyle() || HasPendingChanges()) && RecordAttr(SymAttr::BrushStyle, LongValue(GetBrushStyle()), LongValue(kept)))
    return S_OK;
  m_brush.m_style = kept;
  return S_OK;
}

HRESULT SSymPolygon::SetGradientFillMode(LONG mode) {
  if ((mode != GetGradientFillMode() || HasPendingChanges()) &&
      RecordAttr(SymAttr::GradientFillMode, LongValue(GetGradientFillMode()), LongValue(mode)))
    return S_OK;
  m_brush.m_gradientMode = mode;
  return S_OK;
}

HRESULT SSymPolygon::SetPictureFillMode(LONG mode) {
  if ((mode != GetPictureFillMode() || HasPendingChanges()) &&
      RecordAttr(SymAttr::PictureFillMode, LongValue(GetPictureFillMode()), LongValue(mode)))
    return S_OK;
  m_brush.m_bitmapMode = mode;
  return S_OK;
}

// ---- brush -------------------------------------------------------------------------------------------
HRESULT SSymPolygon::SetBrush(const SSymBrush& brush, int redraw) {
  // Held-back changes come first, so that the comparison below sees the brush they leave and they
  // cannot later overwrite this one.
  MakeHeldBackChanges();
  if (brush == m_brush) return S_OK;
  // This must precede the assignment, which would lose the old picture pointer before the holder
  // could release it. The assignment then replaces the style and mode TakePicture chose with those
  // of the given brush.
  if (brush.GetPicture() != m_brush.GetPicture()) SetBackgroundPicture(brush.GetPicture());
  m_brush = brush;
  MarkModified();
  if (redraw) Redraw(nullptr);
  return S_OK;
}

HRESULT SSymPolygon::SetFillMode(int transparent) {
  MakeHeldBackChanges();
  SetTransparent(transparent & 1);
  // The stored style is overwritten, unlike in OnSetTransparent: a polygon of style 5 set to 1 and
  // then to 0 ends Solid, not 5.
  m_brush.m_style = transparent ? SSymBrush::Hollow : SSymBrush::Solid;
  Redraw(nullptr);
  return S_OK;
}

GUID SSymPolygon::GetBackgroundPictureID() {
  SPictureInfo* p = m_brush.GetPicture();
  return p ? p->GetID() : GUID_NULL;
}

HRESULT SSymPolygon::SetBackgroundPictureID(const GUID& id) {
  if (id == GUID_NULL) {
    if (!m_brush.GetPicture()) return 1;
    SetBackgroundPicture(nullptr);
    return S_OK;
  }
  SPictureManager manager;
  SPictureInfo* p = manager.GetPictureInfo(id);
  // An id without a picture leaves the present picture in place.
  if (!p) return 1;
  SetBackgroundPicture(p);
  return S_OK;
}

SString SSymPolygon::GetBackgroundPictureFile() {
  SPictureInfo* p = m_brush.GetPicture();
  // A picture of symbol type yields an empty string, the same answer as no picture.
  if (!p || p->GetType() == SPictureInfo::ptSymbol) return SString();
  return p->GetFileName();
}

HRESULT SSymPolygon::SetBackgroundPictureFile(const SString& file) {
  if (file.IsEmpty()) {
    if (!m_brush.GetPicture()) return 1;
    SetBackgroundPicture(nullptr);
    return S_OK;
  }
  SPictureManager manager;
  SPictureInfo* p = manager.LoadPicture(SPictureInfo::GetTypeFromExtension(file), file, 0, SString());
  if (!p) return 1;
  SetBackgroundPicture(p);
  return S_OK;
}

// Only values that do not suit the new state are changed. With a picture, mode 12 and style 1
// become 8 and 5, while style 7 stays; without one, style 7 becomes 1, while style 3 stays.
void SSymPolygon::TakePicture(SPictureInfo* picture) {
  m_brush.SetPicture(picture);
  if (picture) {
    if (m_brush.m_bitmapMode == 12) m_brush.m_bitmapMode = 8;
    if (m_brush.m_style != 5 && m_brush.m_style != 7) m_brush.m_style = 5;
  } else {
    m_brush.m_bitmapMode = 12;
    if (m_brush.m_style == 5 || m_brush.m_style == 7) m_brush.m_style = 1;
  }
}

BOOL SSymPolygon::SetBackgroundPicture(SPictureInfo* picture) {
  MakeHeldBackChanges();
  SPictureInfo* old = m_brush.GetPicture();
  // The session keeps the pictures its symbols use.
  SComWrap<ISRepPictureHolder, &IID_ISRepPictureHolder> holder;
  if (SRepSession* s = GetSessionImpl())
    holder = SComWrap<ISRepPictureHolder, &IID_ISRepPictureHolder>(static_cast<ISRepSession*>(s));
  if (picture == old) {
    if (picture) {
      if (!holder.IsNull()) {
        // The same picture is taken out and entered again, which renews its entry for this object
        // without touching the brush's mode or style.
        holder->RemovePicture(Obj(), picture);
        holder->AddPicture(Obj(), picture);
      }
    } else {
      // Even with no picture before or after, the mode returns to 12 and a picture style, 5 or 7,
      // falls back to 1.
      TakePicture(nullptr);
    }
    return TRUE;
  }
  // Without a session there is no holder, and only the brush takes the picture.
  if (!holder.IsNull()) {
    if (old) holder->RemovePicture(Obj(), old);
    if (picture) holder->AddPicture(Obj(), picture);
  }
  TakePicture(picture);
  return TRUE;
}

// ---- hit tests ----------------------------------------------------------------------------------------
BOOL SSymPolygon::IsPtInSym(SSymCanvas& canvas, const SSymPoint& pt, int* handle, ISSymbol** sub) {
  const int n = ListPt.GetCount();
  BOOL hit = 0;
  if (n > 0) {
    // The closing edge takes part as the segment to a copy of the first point.
    struct Closing {
      SSymListPt& list;
      int n;
      // The destructor takes the extra point off again even if the base test throws. It runs at
      // the end of this block, so the area test below sees the real points only.
      ~Closing() {
        if (list.GetCount() > n) list.Remove(n, list.GetCount() - n);
      }
    } closing{ListPt, n};
    ListPt.Add(ListPt[0]);
    hit = SSymPolyBase::IsPtInSym(canvas, pt, handle, sub);
  } else {
    hit = SSymPolyBase::IsPtInSym(canvas, pt, handle, sub);
  }
  if (sub && *sub) return hit;
  // The interior counts only for a visible, filled polygon with at least three points; otherwise
  // just the outline can be hit.
  if (!hit && !IsHidden() && !(Flags & FlagTransparent) && n >= 3) {
    const std::vector<SSymPoint> pts = Points(ListPt);
    if (IsPtInPolygon(pt, std::span<const SSymPoint>(pts))) {
      // -1 tells the caller that the area was hit and no handle.
      if (handle) *handle = -1;
      return 1;
    }
  }
  // The base counted the added point, so handles beyond n come out one too high. With four points,
  // 5 is reported as 4, while 4 stays.
  if (hit && handle && *handle > n) --*handle;
  return hit;
}

BOOL SSymPolygon::IsLinkPtInSym(const SSymCanvas& canvas, SSymPoint pt, ISSymLink*, int) {
  // Links use the same test as the pointer, so a transparent polygon takes a link on its outline
  // only. The cast is needed because IsPtInSym wants a canvas it may change.
  return IsPtInSym(const_cast<SSymCanvas&>(canvas), pt, nullptr, nullptr);
}

BOOL SSymPolygon::GetIntersection(const SSymSegment& segment, SSymPoint* out) {
  if (ListPt.GetCount() < 2) return 0;
  const std::vector<SSymPoint> pts = Points(ListPt);
  return IntersectsPolygon(segment, std::span<const SSymPoint>(pts), out) ? 1 : 0;
}

// ---- drawing ---------------------------------------------------------------------------------------------
SSymListPt SSymPolygon::ClosedBezier(const SSymListPt& pts) {
  SSymListPt curve = pts;
  const int n = curve.GetCount();
  if (n < 2) return curve;
  // The sum is formed in 64 bits, since two coordinates of 2000000000 would overflow a LONG. For
  // (0,0), (10,0), (10,10) the midpoint is (5,0), and the result is (5,0), (10,0), (10,10), (0,0),
  // (5,0).
  const SSymPoint m(static_cast<LONG>((static_cast<long long>(pts[0].x) + pts[1].x) / 2),
                    static_cast<LONG>((static_cast<long long>(pts[0].y) + pts[1].y) / 2));
  curve.Add(pts[0]);
  curve.Add(m);
  // The start is replaced last; p0 was already appended from pts, so it remains as a control point
  // near the end.
  curve[0] = m;
  return curve;
}

void SSymPolygon::DrawFigure(SSymCanvas& canvas) {
  if (ListPt.GetCount() < 2) return;
  if (LineStyle != SSymLineStyle::Bezier) {
    canvas.Polygon(ListPt);
    return;
  }
  const SSymListPt curve = ClosedBezier(ListPt);
  SSymRect r = m_rect;
  r.Normalize();
  canvas.BeginPath();
  canvas.PolyBezier(curve, 0, 0);
  canvas.EndPath();
  canvas.FillPath(r);
  // The curve is drawn a second time after the fill, so that the outline lies on top of it.
  canvas.PolyBezier(curve, 0, 0);
}

SSymBrush SSymPolygon::DrawnBrush() const {
  // A transparent polygon is drawn with a hollow copy of its brush: the
  // paint leaves the stored brush as its setters left it.
  SSymBrush brush = m_brush;
  if (Flags & FlagTransparent) brush.m_style = SSymBrush::Hollow;
  return brush;
}

HRESULT SSymPolygon::DrawSymbol(SSymCanvas& canvas) {
  if (!(m_state & StateInitialized)) InitialSym(Sym());
  canvas.SetPen(m_pen);
  canvas.SetBrush(DrawnBrush(), 0);
  DrawFigure(canvas);
  return S_OK;
}

HRESULT SSymPolygon::DrawShadow(SSymCanvas& canvas) {
  // Neither pen nor brush is set here: the shadow takes whatever the caller has selected into the
  // canvas.
  DrawFigure(canvas);
  return S_OK;
}

void SSymPolygon::DrawSymbolShape(SSymCanvas& canvas) {
  if (IsHidden()) return;
  canvas.SetBrush(DrawnBrush(), 0);
  SSymStd::DrawSymbolShape(canvas);
}

// ---- format ----------------------------------------------------------------------------------------------
HRESULT SSymPolygon::GetFormat(SSymFormatEx& format) {
  format.m_flags |= SSymFormatEx::FlagBrush;
  // The stored brush is handed out, not the hollow drawing copy, so a transparent polygon passes
  // on its real style.
  format.m_brush = m_brush;
  return SSymPolyBase::GetFormat(format);
}

HRESULT SSymPolygon::SetFormat(const SSymFormatEx& format) {
  const AtOnceStep step(*this);
  bool changed = false;
  const bool transparent = format.m_fill != 1;
  if (transparent != OnGetTransparent()) {
    // The fill mode goes before the brush, because SetFillMode overwrites the style and the
    // format's own brush must have the last word.
    SetFillMode(transparent ? 1 : 0);
    changed = true;
  }
  if ((format.m_flags & SSymFormatEx::FlagBrush) && !(format.m_brush == m_brush)) {
    // As in SetBrush, the holder is told of the picture while the old one is still in the brush.
    if (format.m_brush.GetPicture() != m_brush.GetPicture()) SetBackgroundPicture(format.m_brush.GetPicture());
    m_brush = format.m_brush;
    changed = true;
  }
  if (changed) MarkModified();
  return SSymPolyBase::SetFormat(format);
}

// ---- moves and deletion ------------------------------------------------------------------------------------
HRESULT SSymPolygon::MoveBy(const SSymSize& offset, int redraw) {
  const HRESULT hr = SSymPolyBase::MoveBy(offset, redraw);
  // Attached links follow once the polygon itself has moved; the result returned is the polygon's
  // own.
  MoveAttachedLinks(offset, redraw);
  return hr;
}

HRESULT SSymPolygon::Delete() {
  if (SPictureInfo* picture = m_brush.GetPicture(); picture && GetSessionImpl()) {
    SComWrap<ISRepPictureHolder, &IID_ISRepPictureHolder> holder(static_cast<ISRepSession*>(GetSessionImpl()));
    // The session's entry for the picture is released before the base class deletes the symbol.
    // The brush keeps its pointer until the destructor clears it.
    if (!holder.IsNull()) holder->RemovePicture(Obj(), picture);
  }
  return SSymPolyBase::Delete();
}

HRESULT SSymPolygon::OnSetBlobData(SInputStream& stream) {
  SSymInputStream in(stream);
  // The brush is read into a local first, so a read that throws here leaves m_brush as it was. The
  // standard part follows in the same stream, so this order is fixed by the blob.
  SSymBrush brush;
  in >> brush;
  const SSymBrush before = m_brush;
  m_brush = brush;
  try {
    return SSymStd::OnSetBlobData(stream);
  } catch (...) {
    m_brush = before;  // never half read
    throw;
  }
}
