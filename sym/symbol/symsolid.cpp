/*
 * Implements symbols with a fill: brush and transparency, a background and a custom picture,
 * sizing to text or picture, and the darkening of nested symbols. Property access comes in through
 * the accessor table and ends in the setters. A recording setter adds an action to the session's
 * context, holding the old value while recording and the new one otherwise, and stores nothing
 * itself while a lockout holds changes back. GetFormat and SetFormat carry the same state as one
 * block, which the format actions use. Pictures are also reported to the session's picture holder,
 * so a picture must change through its setter and not by assigning the member.
 */
#include "sym/symbol/symsolid.h"

#include <cmath>

#include "kvcore/sexception.h"
#include "kvlib/suserregistry.h"
#include "kvrep/srepextras.h"
#include "kvrep/srepstream.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/symdate.h"
#include "sym/foundation/symclassreg.h"
#include "sym/foundation/sympropmap.h"
#include "sym/foundation/symstream.h"
#include "sym/render/symcanv.h"
#include "sym/render/symdeftcanv.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symintfview.h"
#include "sym/symbol/symviewscale.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;

// The picture identifier properties as repository object identifiers.
SRepOID_ PictureOID(SPictureInfo* p) { return p ? SRepOID_(p->GetID()) : SRepOID_(); }

HRESULT GetBackgroundID(SRepObject* o, SRepVariant& out) {
  out.SetOID(PictureOID(static_cast<SSymSolid*>(o)->GetBackgroundPicture()));
  return S_OK;
}
HRESULT SetBackgroundID(SRepObject* o, const SRepVariant& in) {
  SRepOID_ id;
  HRESULT hr = SRepFromVariant(in, id);
  if (FAILED(hr)) return hr;
  return static_cast<SSymSolid*>(o)->SetBackgroundPictureID(id.id);
}
HRESULT GetCustomID(SRepObject* o, SRepVariant& out) {
  out.SetOID(SRepOID_(static_cast<SSymSolid*>(o)->GetCustomPictureID()));
  return S_OK;
}
HRESULT SetCustomID(SRepObject* o, const SRepVariant& in) {
  SRepOID_ id;
  HRESULT hr = SRepFromVariant(in, id);
  if (FAILED(hr)) return hr;
  return static_cast<SSymSolid*>(o)->SetCustomPictureID(id.id);
}
// The getter is a template argument, so one thunk serves both picture file properties and still
// has the plain function signature the table takes.
template <auto Get>
HRESULT GetText(SRepObject* o, SRepVariant& out) {
  out.SetTEXT((static_cast<SSymSolid*>(o)->*Get)());
  return S_OK;
}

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

// The file name of a picture that is not a predefined shape.
SString PictureFile(SPictureInfo* p) {
  // A predefined shape has no file to name; for the custom picture GetCustomShapeType answers with
  // its shape type instead.
  if (!p || p->GetType() == SPictureInfo::ptSymbol) return SString();
  return p->GetFileName();
}
}  // namespace

// The accessors of the solid symbol's attributes, by attribute code.
KV_SYM_ACCESSORS(SSymSolid) {
  KV_SYM_GETSET(Transparent, GetTransparent, SetTransparentProp);
  KV_SYM_GETSET(FillColor, GetFillColor, SetFillColor);
  KV_SYM_GETSET(BrushStyle, GetBrushStyle, SetBrushStyle);
  KV_SYM_GETSET(GradientFillMode, GetGradientFillMode, SetGradientFillMode);
  KV_SYM_GETSET(GradientEndColor, GetGradientEndColor, SetGradientEndColor);
  KV_SYM_GETSET(PictureFillMode, GetPictureFillMode, SetPictureFillMode);
  KV_SYM_FIELD(IsAutoAdjusted, m_bAutoAdjusted);
  KV_SYM_FIELD(IsManuallyResized, m_bManuallyResized);
  KV_SYM_GETSET(KeepAspect, GetKeepAspect, SetKeepAspect);
  KV_SYM_GETSET(KeepCenter, GetKeepCenter, SetKeepCenter);
  KV_SYM_GETSET(KeepSize, GetKeepSize, SetKeepSize);
  KV_SYM_GETSET(CustomPictureType, GetCustomPictureType, SetCustomPictureType);
  KV_SYM_FIELD(CustomTextMode, m_customTextMode);
  KV_SYM_THUNKS(BackgroundPictureID, &GetBackgroundID, &SetBackgroundID);
  KV_SYM_THUNKS(CustomPictureID, &GetCustomID, &SetCustomID);
  KV_SYM_THUNKS(BackgroundPictureFile, &GetText<&SSymSolid::GetBackgroundPictureFile>,
                &SRepSetThunk<&SSymSolid::SetBackgroundPictureFile>);
  KV_SYM_THUNKS(CustomPictureFile, &GetText<&SSymSolid::GetCustomPictureFile>,
                &SRepSetThunk<&SSymSolid::SetCustomPictureFile>);
  KV_SYM_GETSET(CustomShapeType, GetCustomShapeType, SetCustomShapeType);
};
KV_SYM_REGISTER(SSymSolid, nullptr);

// ---- custom picture words ----------------------------------------------------------------
namespace {
// A picture's word is its position in this list plus one. Entries are only appended, never removed
// or reordered, because formats kept in undo actions hold words and must find the same pointer
// later.
std::vector<SPictureInfo*>& PictureWords() {
  static std::vector<SPictureInfo*> words;
  return words;
}
}  // namespace

// Lets a picture travel in a numeric slot of a format. The first picture asked for gets 1, the
// next new one 2, and asking for the first again gives 1; 0 is kept for no picture.
LONG SSymCustomPictureWord(SPictureInfo* picture) {
  if (!picture) return 0;
  auto& words = PictureWords();
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] == picture) return static_cast<LONG>(i + 1);
  words.push_back(picture);
  return static_cast<LONG>(words.size());
}

SPictureInfo* SSymCustomPictureFromWord(LONG word) {
  const auto& words = PictureWords();
  // Zero, negative words and words beyond the list all mean no picture. With two entries, 2 gives
  // words[1] and 3 gives null.
  if (word <= 0 || static_cast<std::size_t>(word) > words.size()) return nullptr;
  return words[static_cast<std::size_t>(word) - 1];
}

// ---- construction -------------------------------------------------------------------------
SSymSolid::SSymSolid(const SSymRect& rect, ISRepSession* session, const CLSID& clsid)
    : SRepFaces(rect, session, clsid) {
  Init();
}

SSymSolid::SSymSolid(ISRepSession* session, const CLSID& clsid) : SRepFaces(session, clsid) { Init(); }

void SSymSolid::Init() {
  // Counted in the session the symbol is made in; a copy is not counted
  // (it has no session when it is built).
  if (SRepSession* s = GetSessionImpl()) {
    s->AddLiveSymbol();
    m_pCountedIn = s;
  }
  m_brush = SSymBrush(1, 0, SSymColor(0xFFFFFF));
  // 12 is the mode of a brush without a picture; TakePicture turns it into 8 when a picture comes
  // and back into 12 when it goes.
  m_brush.m_bitmapMode = 12;
  m_brush.m_gradientMode = 0;
  m_brush.m_endColor = SSymColor(0x767676);
  m_bAutoAdjusted = 1;
  m_bManuallyResized = g_IsSymbolResized() ? 1 : 0;
}

SSymSolid::SSymSolid(const SSymSolid& source)
    : SRepFaces(source),
      m_brush(source.m_brush),
      m_bAutoAdjusted(source.m_bAutoAdjusted),
      m_bManuallyResized(source.m_bManuallyResized),
      m_customPictureType(source.m_customPictureType),
      m_customTextMode(source.m_customTextMode) {
  // Taken over through the setter so that it is registered again.
  if (source.m_pCustomPicture) ReplaceCustomPicture(source.m_pCustomPicture);
}

SSymSolid::~SSymSolid() {
  // A symbol can outlive the session it was counted in, so the session is asked for before its
  // counter is touched.
  if (m_pCountedIn && SRepSession::IsAlive(m_pCountedIn)) m_pCountedIn->RemoveLiveSymbol();
  SComOut<SPictureInfo> drop(std::exchange(m_pCustomPicture, nullptr));
}

KV_SYM_DEFINE_CLASS_TABLES(SSymSolid)

HRESULT SSymSolid::HasAttribute(LONG id) {
  if (id == SymAttr::BackgroundPictureFile || id == SymAttr::CustomPictureFile || id == SymAttr::CustomShapeType ||
      id == SymAttr::Transparent)
    return S_OK;
  return SSymBase::HasAttribute(id);
}

// ---- fill and transparency ---------------------------------------------------------------------
HRESULT SSymSolid::SetBrush(const SSymBrush& given, int redraw) {
  MakeHeldBackChanges();
  // The comparison needs the brush as it would be kept: on a transparent symbol a given solid
  // brush that differs only in its style becomes hollow, equals the stored one and marks no
  // change.
  const SSymBrush brush = KeptBrush(given);
  if (brush == m_brush) return S_OK;
  // Must run before m_brush is assigned. SetBackgroundPicture compares with the picture still in
  // m_brush to tell the holder which one leaves; after the assignment it would see no difference.
  // The assignment then replaces the style and mode that TakePicture chose by those of the given
  // brush.
  if (brush.GetPicture() != m_brush.GetPicture()) SetBackgroundPicture(brush.GetPicture());
  m_brush = brush;
  SetChanged();
  SetSessionModified();
  if (redraw) Redraw(nullptr);
  return S_OK;
}

SSymBrush SSymSolid::KeptBrush(const SSymBrush& brush) const {
  SSymBrush kept = brush;
  if ((Flags & FlagTransparent) && kept.m_style != SSymBrush::Hollow) kept.m_style = SSymBrush::Hollow;
  return kept;
}

// Keeps the flag and the brush style in step. Going transparent overwrites the style with Hollow,
// and going back turns only a hollow brush into Solid, so the style from before is not recovered
// here; a recorded format or SetBrush has to bring it.
HRESULT SSymSolid::SetFillMode(int transparent) {
  MakeHeldBackChanges();
  if (CanFill()) {
    SetTransparent(transparent & 1);
    if (transparent) m_brush.m_style = SSymBrush::Hollow;
    else if (m_brush.m_style == SSymBrush::Hollow) m_brush.m_style = SSymBrush::Solid;
  }
  Redraw(nullptr);
  return S_OK;
}

HRESULT SSymSolid::SetTransparentProp(bool on) {
  MakeHeldBackChanges();
  SetTransparent(on ? 1 : 0);
  // A transparent symbol keeps a hollow brush, as the fill mode, a brush
  // and a format given to it keep it: a format written back to it (an
  // undo, an abandoned lockout) gives back a hollow brush only, so any
  // other kept here would not come back.
  m_brush = KeptBrush(m_brush);
  return S_OK;
}

HRESULT SSymSolid::SetBrushStyle(LONG style) {
  MakeHeldBackChanges();
  // Styles outside 1 to 8 fall back to 1, so 0 and 9 both give 1.
  m_brush.m_style = style >= 1 && style <= 8 ? style : 1;
  m_brush = KeptBrush(m_brush);  // (hollow while transparent, as above)
  return S_OK;
}

void SSymSolid::DrawSymbolShape(SSymCanvas& canvas) {
  if (IsHidden()) return;
  // A transparent symbol is drawn with a hollow copy of its brush: the
  // paint leaves the stored brush as its setters left it.
  canvas.SetBrush(KeptBrush(m_brush), 0);
  SSymStd::DrawSymbolShape(canvas);
}

// The picture is asked for through the symbol's interface and may be null even when one is stored,
// since GetCustomPicture hides it in icon mode; the shadow face then draws the symbol. The
// rectangle is normalized in a copy, so painting never changes m_rect.
void SSymSolid::DrawCustomSymbol(SSymCanvas& canvas) {
  SComWrap<ISSymCustomShape> face(Sym());
  SPictureInfo* picture = face.IsNull() ? nullptr : face->GetCustomPicture();
  if (!picture) {
    ShadowFace()->DrawSymbol(canvas);
    return;
  }
  SSymRect r = m_rect;
  r.Normalize();
  canvas.DrawPicture(r, picture, (Flags & FlagTransparent) ? 1 : 0);
}

// Adds the undo or lockout entry for one attribute and tells the caller whether to stop. While
// recording the action holds the present value, to be put back later; otherwise it holds the new
// one, to be applied later. True means a lockout holds the change back and the caller must not
// store it; false, also given without a context, means the caller stores it now.
bool SSymSolid::RecordAttrChange(LONG id, const SRepVariant& now, const SRepVariant& next) {
  ISRepContext* ctx = SetterContext();
  if (!ctx) return false;
  ctx->AddAction(std::make_unique<SRepActionAttr>(Obj(), id, ctx->IsRecording() ? now : next));
  return InLockoutContext() != 0;
}

HRESULT SSymSolid::SetFillColor(LONG color) {
  // An equal value is skipped only when nothing is pending. With red stored and a change to blue
  // held back, setting red must still be recorded, or blue would win in the end. The answer 1
  // tells the caller that nothing changed; the gradient and picture mode setters work alike.
  if (GetFillColor() == color && !HasPendingChanges()) return 1;
  if (RecordAttrChange(SymAttr::FillColor, LongValue(GetFillColor()), LongValue(color))) return S_OK;
  m_brush.m_color = static_cast<DWORD>(color);
  Redraw(nullptr);
  return S_OK;
}

HRESULT SSymSolid::SetGradientFillMode(LONG mode) {
  if (GetGradientFillMode() == mode && !HasPendingChanges()) return 1;
  if (RecordAttrChange(SymAttr::GradientFillMode, LongValue(GetGradientFillMode()), LongValue(mode))) return S_OK;
  m_brush.m_gradientMode = mode;
  Redraw(nullptr);
  return S_OK;
}

HRESULT SSymSolid::SetGradientEndColor(LONG color) {
  if (GetGradientEndColor() == color && !HasPendingChanges()) return 1;
  if (RecordAttrChange(SymAttr::GradientEndColor, LongValue(GetGradientEndColor()), LongValue(color)))
    return S_OK;
  m_brush.m_endColor = static_cast<DWORD>(color);
  Redraw(nullptr);
  return S_OK;
}

HRESULT SSymSolid::SetPictureFillMode(LONG mode) {
  if (GetPictureFillMode() == mode && !HasPendingChanges()) return 1;
  KV_SYM_SETTER_CALL(SetPictureFillMode(mode));
  // Mode 12 means no picture, so setting it on a brush that has one also takes the picture away.
  // Picture, style and mode then change together, which is why a brush format is recorded here and
  // not a single attribute.
  const bool removePicture = mode == 12 && m_brush.GetPicture();
  if (RecordFormatChange(SSymFormatEx::FlagBrush, [&](SSymFormatEx& f) {
        if (removePicture) {
          f.m_brush.SetPicture(nullptr);
          if (f.m_brush.m_style == 5 || f.m_brush.m_style == 7) f.m_brush.m_style = 1;
        }
        f.m_brush.m_bitmapMode = mode;
      }))
    return S_OK;
  // TakePicture, called from there, already sets the mode to 12, so the removing branch needs no
  // store of its own.
  if (removePicture) SetBackgroundPicture(nullptr);
  else m_brush.m_bitmapMode = mode;
  return S_OK;
}

// ---- background picture --------------------------------------------------------------------------
GUID SSymSolid::GetBackgroundPictureID() {
  SPictureInfo* p = m_brush.GetPicture();
  return p ? p->GetID() : GUID_NULL;
}

HRESULT SSymSolid::SetBackgroundPictureID(const GUID& id) {
  if (ISRepContext* ctx = SetterContext()) {
    SRepVariant v;
    v.SetOID(ctx->IsRecording() ? SRepOID_(GetBackgroundPictureID()) : SRepOID_(id));
    ctx->AddAction(std::make_unique<SRepActionAttr>(Obj(), SymAttr::BackgroundPictureID, v));
    if (InLockoutContext()) return S_OK;
  }
  // Only GUID_NULL takes the picture away. An identifier the manager finds no picture for leaves
  // the present one in place and still answers S_OK.
  if (id != GUID_NULL) {
    SPictureManager manager;
    if (SPictureInfo* p = manager.GetPictureInfo(id)) SetBackgroundPicture(p);
  } else if (m_brush.GetPicture()) {
    SetBackgroundPicture(nullptr);
  }
  return S_OK;
}

SString SSymSolid::GetBackgroundPictureFile() { return PictureFile(m_brush.GetPicture()); }

HRESULT SSymSolid::SetBackgroundPictureFile(const SString& file) {
  // A picture that came from no file is written with an empty file name
  // after its identifier, which has already given it back: read, the empty
  // name says "no file", not "no picture".
  if (file.IsEmpty() && SRepReadScope::Reading()) return S_OK;
  SPictureManager manager;
  SPictureInfo* p = file.IsEmpty() ? nullptr
                                   : manager.LoadPicture(SPictureInfo::GetTypeFromExtension(file), file, 0, SString());
  // A file that cannot be read leaves the symbol as it is.
  if (!file.IsEmpty() && !p) return E_FAIL;
  SetBackgroundPicture(p);
  return S_OK;
}

// Null while the symbol has no session, so the callers test it and then go without registering.
// OnCollectionInsert makes up for this for the custom picture.
SComWrap<ISRepPictureHolder, &IID_ISRepPictureHolder> SSymSolid::PictureHolder() {
  SComWrap<ISRepPictureHolder, &IID_ISRepPictureHolder> holder;
  if (SRepSession* s = GetSessionImpl()) holder = SComWrap<ISRepPictureHolder, &IID_ISRepPictureHolder>(
                                             static_cast<ISRepSession*>(s));
  return holder;
}

namespace {
// The brush after taking a picture (or losing it).
void TakePicture(SSymBrush& brush, SPictureInfo* picture) {
  brush.SetPicture(picture);
  if (picture) {
    if (brush.m_bitmapMode == 12) brush.m_bitmapMode = 8;
    if (brush.m_style != 5 && brush.m_style != 7) brush.m_style = 5;
  } else {
    brush.m_bitmapMode = 12;
    if (brush.m_style == 5 || brush.m_style == 7) brush.m_style = 1;
  }
}
}  // namespace

// Registers the picture with the holder, records the change and stores it. FALSE means that a
// lockout holds the change back and the brush is still the old one.
BOOL SSymSolid::SetBackgroundPicture(SPictureInfo* picture) {
  KV_SYM_SETTER_CALL(SetBackgroundPicture(picture) ? S_OK : S_FALSE);
  auto holder = PictureHolder();
  if (picture == m_brush.GetPicture() && !HasPendingChanges()) {
    // The brush already has this picture, but its registration is renewed: a brush taken over by
    // the copy constructor brings its picture along without any call to a holder.
    if (picture && !holder.IsNull()) {
      holder->RemovePicture(Obj(), picture);
      holder->AddPicture(Obj(), picture);
    }
    return TRUE;
  }
  if (ISRepContext* ctx = SetterContext()) {
    SSymFormatEx format;
    Sym()->GetFormat(format);
    // Only the brush is marked as carried, but m_fill must stay as GetFormat filled it. SetFormat
    // applies the fill without looking at a flag, and any m_fill other than 1 makes the symbol
    // transparent.
    format.m_flags = SSymFormatEx::FlagBrush;
    // While recording, the action keeps the untouched brush for the undo; otherwise it gets the
    // brush as it will be with the new picture.
    if (!ctx->IsRecording()) TakePicture(format.m_brush, picture);
    auto action = std::make_unique<SSymActionFormat>(ctx);
    action->AddSymbol(Sym(), format);
    ctx->AddAction(std::move(action));
    if (InLockoutContext()) return FALSE;
  }
  // The old picture is read from m_brush, so the holder has to be told before TakePicture replaces
  // it.
  if (!holder.IsNull()) {
    if (m_brush.GetPicture()) holder->RemovePicture(Obj(), m_brush.GetPicture());
    if (picture) holder->AddPicture(Obj(), picture);
  }
  TakePicture(m_brush, picture);
  return TRUE;
}

// ---- custom picture ---------------------------------------------------------------------------------
SPictureInfo* SSymSolid::GetCustomPicture() {
  if (!m_pCustomPicture) return nullptr;
  if (HasIconMode()) {
    SRepVariant v;
    if (GetAttribute(SymAttr::IconMode, &v) == S_OK && v.GetLONG() == 1) return nullptr;
  }
  return m_pCustomPicture;
}

void SSymSolid::ReplaceCustomPicture(SPictureInfo* picture) {
  auto holder = PictureHolder();
  if (!holder.IsNull()) {
    if (m_pCustomPicture) holder->RemovePicture(Obj(), m_pCustomPicture);
    if (picture) holder->AddPicture(Obj(), picture);
  }
  // The new reference is taken before the old one is dropped, so a picture passed in again cannot
  // be destroyed in between. The old reference goes at the end of the scope.
  if (picture) picture->AddRef();
  SComOut<SPictureInfo> old(std::exchange(m_pCustomPicture, picture));
}

HRESULT SSymSolid::SetCustomPicture(SPictureInfo* picture) {
  MakeHeldBackChanges();
  SRepSession* s = GetSessionImpl();
  if (s && !s->IsBusy() && (Flags & 0x100)) return S_OK;
  if (picture == m_pCustomPicture) {
    if (!picture) {
      m_customPictureType = 0;
      m_customTextMode = 0;
    } else {
      auto holder = PictureHolder();
      // The same picture again changes nothing in the symbol, but a missing registration is added,
      // for instance when the picture was set before there was a session.
      if (!holder.IsNull() && !holder->HasPicture(Obj(), picture)) holder->AddPicture(Obj(), picture);
    }
    return S_OK;
  }
  ReplaceCustomPicture(picture);
  if (!picture) {
    m_customPictureType = 0;
    m_customTextMode = 0;
    return S_OK;
  }
  m_customPictureType = picture->GetType();
  SSymRect r = m_rect;
  r.Normalize();
  // A symbol with either side at 201 units or less is too small to show the picture and takes its
  // size. Each side is capped at 64 pixels by itself, so a picture of 100 by 40 pixels counts as
  // 64 by 40 and loses its proportions. The converted sides can be negative and are made positive
  // before they are applied.
  if (r.Width() <= 201 || r.Height() <= 201) {
    SIZE px = picture->GetPictureSize();
    if (px.cx > 64) px.cx = 64;
    if (px.cy > 64) px.cy = 64;
    SSymDeftCanvas screen;
    SSymSize units = screen.DPtoVP(px);
    SSymRect to = r;
    to.SetSize(units.cx < 0 ? -units.cx : units.cx, units.cy < 0 ? -units.cy : units.cy);
    PutRect(to);
  }
  return S_OK;
}

GUID SSymSolid::GetCustomPictureID() {
  SPictureInfo* p = GetCustomPicture();
  return p ? p->GetID() : GUID_NULL;
}

HRESULT SSymSolid::SetCustomPictureID(const GUID& id) {
  if (ISRepContext* ctx = SetterContext()) {
    SRepVariant v;
    v.SetOID(ctx->IsRecording() ? SRepOID_(GetCustomPictureID()) : SRepOID_(id));
    ctx->AddAction(std::make_unique<SRepActionAttr>(Obj(), SymAttr::CustomPictureID, v));
    if (InLockoutContext()) return S_OK;
  }
  if (id != GUID_NULL) {
    SPictureManager manager;
    // As with the background, a picture that is not found changes nothing. The removal below tests
    // the stored member, so a picture hidden by icon mode is removed too.
    if (SPictureInfo* p = manager.GetPictureInfo(id)) SetCustomPicture(p);
  } else if (m_pCustomPicture) {
    SetCustomPicture(nullptr);
  }
  return S_OK;
}

SString SSymSolid::GetCustomPictureFile() { return PictureFile(GetCustomPicture()); }

// Loads the picture first, so a failure leaves no action behind. With a context and a diagram it
// records the present format and applies a new one through SetFormat, which sets picture, text
// mode and size in one step. Otherwise it falls back to SetCustomPicture, which records nothing.
HRESULT SSymSolid::SetCustomPictureFile(const SString& file) {
  // As the background picture's file: the identifier read before it gave
  // the picture back.
  if (file.IsEmpty() && SRepReadScope::Reading()) return S_OK;
  SPictureManager manager;
  SPictureInfo* p = file.IsEmpty() ? nullptr
                                   : manager.LoadPicture(SPictureInfo::GetTypeFromExtension(file), file, 0, SString());
  // A file that cannot be read leaves the symbol as it is.
  if (!file.IsEmpty() && !p) return E_FAIL;
  KV_SYM_SETTER_CALL(SetCustomPictureFile(file));
  ISRepContext* ctx = SetterContext();
  SComOut<ISSymDiagram> d;
  if (ctx && GetDiagram(&d) == S_OK && d) {
    SSymView* view = d->GetFirstView();
    d.Reset();
    SSymFormatEx before;
    Sym()->GetFormat(before);
    auto action = std::make_unique<SSymActionFormat>(ctx);
    action->AddSymbol(Sym(), before);
    ctx->AddAction(std::move(action));
    // Held back in a lockout as every recording setter is: the lockout
    // makes the change by calling the setter again (stored now, an
    // abandoned lockout kept the picture and the applied one's undo did too).
    if (InLockoutContext()) return S_OK;
    SSymFormatEx next;
    next.m_flags = SSymFormatEx::FlagCustomShape;
    // With FlagCustomShape, m_margins[3] holds the picture word and m_margins[4] the text mode.
    // GetFormat and SetFormat use the same two slots, so all three places must change together.
    next.m_margins[3] = SSymCustomPictureWord(p);
    next.m_margins[4] = m_customTextMode;
    if (p) {
      SSymRect r = m_rect;
      r.Normalize();
      const SIZE px = p->GetPictureSize();
      // The size is carried only with a picture; removing one leaves the symbol as large as it is.
      next.m_flags |= SSymFormatEx::FlagSize1;
      next.m_size =
          ComputePictureSymbolSize(SSymViewPixelScale(view), SSymSize(r.Width(), r.Height()), SSymSize(px.cx, px.cy));
    }
    // The format keeps the rest of the symbol as it is.
    SSymFormatEx current;
    Sym()->GetFormat(current);
    next.m_fill = current.m_fill;
    Redraw(nullptr);
    Sym()->SetFormat(next);
    Redraw(nullptr);
    return S_OK;
  }
  return SetCustomPicture(p);
}

LONG SSymSolid::GetCustomPictureType() {
  SPictureInfo* p = GetCustomPicture();
  // Without a visible picture the stored type answers, so a type set on its own is not lost.
  return p ? p->GetType() : m_customPictureType;
}

HRESULT SSymSolid::SetCustomPictureType(LONG type) {
  MakeHeldBackChanges();
  // A type other than 0 is only noted and loads no picture. Zero removes a stored picture, and
  // SetCustomPicture resets the type and the text mode with it.
  if (type != 0) m_customPictureType = type;
  else if (m_pCustomPicture) SetCustomPicture(nullptr);
  else m_customPictureType = 0;
  return S_OK;
}

HRESULT SSymSolid::SetCustomTextMode(LONG mode) {
  MakeHeldBackChanges();
  m_customTextMode = mode;
  return S_OK;
}

LONG SSymSolid::GetCustomShapeType() {
  SPictureInfo* p = GetCustomPicture();
  return p && p->GetType() == SPictureInfo::ptSymbol ? p->GetSymbolType() : 0;
}

// Zero removes only a picture that is a predefined shape. A symbol with a picture from a file
// therefore keeps it when its shape type, which reads as 0, is written back. The answer 1 means
// nothing was changed, as for a type with no picture.
HRESULT SSymSolid::SetCustomShapeType(LONG type) {
  MakeHeldBackChanges();
  if (type != 0) {
    SPictureInfo* p = SSymFindSymbolPicture(type);
    if (!p) return 1;
    SetCustomPicture(p);
    return S_OK;
  }
  if (m_pCustomPicture && m_pCustomPicture->GetType() == SPictureInfo::ptSymbol) {
    SetCustomPicture(nullptr);
    return S_OK;
  }
  return 1;
}

// ---- display preferences and icon mode ---------------------------------------------------------------
ISSymDispPref* SSymSolid::GetDispPref() {
  SRepSession* s = GetSessionImpl();
  if (!s || s->IsBusy()) return nullptr;
  SComOut<ISSymDiagram> d;
  if (GetDiagram(&d) != S_OK || !d) return nullptr;
  return SSymGetDispPrefPtr(d);
}

// True when the symbol sits directly in a composite whose model object has a class marked with
// ClassIcon in the diagram's preferences. Any missing link in that chain gives false. It asks the
// base class for the attribute, and GetCustomPicture then reads the attribute's value to decide.
bool SSymSolid::HasIconMode() {
  if (SSymBase::HasAttribute(SymAttr::IconMode) != S_OK) return false;
  SComOut<ISRepObject> parent;
  if (Obj()->GetParent(&parent) != S_OK || !parent) return false;
  RepObjWrap parentObj;
  parentObj = parent.Get();
  SComWrap<ISSymCompSym> comp(parentObj);
  if (comp.IsNull()) return false;
  SComWrap<ISSymObject> shown(parentObj);
  if (shown.IsNull()) return false;
  SComOut<ISRepObject> model;
  if (shown->GetModelObject(&model) != S_OK || !model) return false;
  const CLSID cls = SRepGetExtClsid(model);
  ISSymDispPref* prefs = GetDispPref();
  return prefs && (prefs->GetClassFlags(cls) & ISSymDispPref::ClassIcon);
}

// ---- natural size ---------------------------------------------------------------------------------------
SSymSize SSymSolid::GetNormalSize() {
  if (SPictureInfo* p = GetCustomPicture()) {
    SComOut<ISSymDiagram> d;
    if (_GetOwner(d.Void(), IID_ISSymDiagram) == S_OK && d) {
      SSymView* view = d->GetFirstView();
      d.Reset();
      if (view) return SSymPixelsToUnits(view, p->GetPictureSize());
    }
  }
  // The size of a symbol without a visible picture, or whose diagram or view cannot be reached.
  return SSymSize(4800, 3600);
}

HRESULT SSymSolid::NormalSize(int redraw) {
  if (Flags & 0x8) return S_OK;
  SSymRect from = m_rect;
  from.Normalize();
  SSymRect to = from;
  const SSymSize size = GetNormalSize();
  to.SetSize(size.cx, size.cy);
  SComOut<ISSymDiagram> d;
  // Snapping can change the target, even back to the present rectangle, so the comparison comes
  // after it.
  if (GetDiagram(&d) == S_OK && d) d->SnapToGrid(to);
  if (!(to == from)) return TransformOnto(to, redraw);
  return S_OK;
}

// ---- adjustment to the text ------------------------------------------------------------------------------
HRESULT SSymSolid::AdjustText(SSymCanvas& canvas, int redraw, int record) {
  SRepSession* s = GetSessionImpl();
  if (!s || IsDeleting() || s->IsBusy() || s->IsHandlingSuppressed()) return S_OK;
  if (redraw) Redraw(nullptr);
  const SHORT style = m_shadowStyle;
  // The shadow is switched off while the rectangles are worked out and the symbol is transformed,
  // and put back before the last redraw. A return added in between would leave the symbol without
  // its shadow.
  m_shadowStyle = 0;
  const SSymRect clip = GetClipRect(0, 0);
  SSymRect fitted = clip;
  const HRESULT answer = GetAdjustRect(canvas, clip, fitted);
  if (answer == 0) {
    if (record) CreateUndoSizeInfo(fitted, 1);
    else if (!(fitted == clip)) TransformOnto(fitted, 1);
  } else if (answer == 1 && CustomShapeTest1() == 0) {
    if (!(fitted == clip)) TransformOnto(fitted, 1);
  }
  m_shadowStyle = style;
  if (redraw) Redraw(nullptr);
  PostAdjustToText();
  return S_OK;
}

HRESULT SSymSolid::AutoAdjustText(int a, int b) {
  // A symbol that keeps its size counts as done and answers 0; 1 means there is no diagram or the
  // diagram made no adjustment.
  if (m_display & SSymKeep::Size) return 0;
  SComOut<ISSymDiagram> d;
  if (GetDiagram(&d) != S_OK || !d) return 1;
  return d->AdjustSymbolToText(Sym(), a != 0, b != 0) ? 0 : 1;
}

HRESULT SSymSolid::SetAdjust(bool adjusted, int redraw) {
  MakeHeldBackChanges();
  m_bAutoAdjusted = adjusted ? 1 : 0;
  if (redraw) Redraw(nullptr);
  return S_OK;
}

HRESULT SSymSolid::PostAdjustToText() {
  if (HasAttribute(SymAttr::IsManuallyResized) == S_OK) SetAttribute(SymAttr::IsManuallyResized, BoolValue(false));
  // The auto-adjusted mark outlives an adjustment only where ShouldManageTempResize is true.
  if (!ShouldManageTempResize()) SetAttribute(SymAttr::IsAutoAdjusted, BoolValue(false));
  return S_OK;
}

// Records or sets the auto-adjusted mark. While recording it only adds the undo and answers 1; in
// a lockout it adds the action and answers 0; with neither it stamps the modification date, sets
// the mark and answers 0. Without a session or context it answers 1 and does nothing.
int SSymSolid::CreateUndoAdjust(int flag) {
  SRepSession* s = GetSessionImpl();
  if (!s) return 1;
  SRepContext* ctx = s->Current();
  if (!ctx) return 1;
  const bool recording = ctx->IsRecording() != 0;
  if (recording || InLockoutContext()) {
    SRepActionBase* last = ctx->GetLastAction();
    // Symbols adjusted in a row share one action, each entered once. The type must be checked
    // before the cast, since the last action can be of any kind.
    if (last && last->m_type == SSymAction_Adjust) {
      auto* adjust = static_cast<SSymActionAdjust*>(last);
      if (!adjust->Contains(Sym())) adjust->AddSymbol(Sym());
    } else {
      // A recorded action holds the opposite state, because it will be used to go back: flag 1
      // stores false. In a lockout it holds the flag itself, to be applied later.
      auto adjust = std::make_unique<SSymActionAdjust>(recording ? !flag : flag != 0);
      adjust->AddSymbol(Sym());
      ctx->AddAction(std::move(adjust));
    }
    return recording ? 1 : 0;
  }
  SRepVariant now;
  now.SetDATE(SSymNowDate());
  SetAttribute(SymAttr::MDAT, now);
  m_bAutoAdjusted = flag ? 1 : 0;
  return 0;
}

HRESULT SSymSolid::SetAttribute(LONG id, const SRepVariant& value) {
  const HRESULT hr = SSymBase::SetAttribute(id, value);
  // With g_bUpdAllInLockout set, the two marks are also written to the members straight away, so
  // code that reads them during the lockout sees the new state. The result is still that of the
  // base call.
  if (SRepObjectMem::InLockoutContext() && g_bUpdAllInLockout) {
    if (id == SymAttr::IsAutoAdjusted) m_bAutoAdjusted = value.GetLONG() ? 1 : 0;
    else if (id == SymAttr::IsManuallyResized) m_bManuallyResized = value.GetLONG() ? 1 : 0;
  }
  return hr;
}

// ---- formats ----------------------------------------------------------------------------------------------------
HRESULT SSymSolid::GetFormat(SSymFormatEx& format) {
  if (!(Flags & FlagTransparent)) {
    format.m_flags |= SSymFormatEx::FlagBrush;
    format.m_fill = 1;
  } else {
    format.m_flags &= ~static_cast<DWORD>(SSymFormatEx::FlagBrush);
    format.m_fill = 0;
  }
  // The brush also of a transparent symbol, which keeps its colours while no
  // fill shows: a record that writes the brush back (an undo) must hold this
  // one, not the default.
  format.m_brush = m_brush;
  format.m_flags |= SSymFormatEx::FlagTextStyle;
  format.m_textFlag = m_bAutoAdjusted;
  SSymKeepToFormat(*this, format);
  format.m_flags |= SSymFormatEx::FlagCustomShape;
  // The stored picture and not GetCustomPicture, so that an undo does not lose a picture that icon
  // mode hides.
  format.m_margins[3] = SSymCustomPictureWord(m_pCustomPicture);
  format.m_margins[4] = m_customTextMode;
  return SSymStd::GetFormat(format);
}

// Applies a format in a fixed order, each step building on those before it, and marks the symbol
// and session modified only if something differed. The base class takes the remaining parts last.
HRESULT SSymSolid::SetFormat(const SSymFormatEx& format) {
  const AtOnceStep step(*this);
  bool changed = false;
  // 1. transparency
  const int transparent = format.m_fill == 1 ? 0 : 1;
  if (transparent != (GetFillMode() ? 0 : 1)) {
    SetFillMode(transparent);
    changed = true;
  }
  // 2. the brush
  if (format.m_flags & SSymFormatEx::FlagBrush) {
    // Transparency is already settled by step 1, so a format that makes the symbol transparent
    // gets its brush hollowed here, whatever style it carries.
    const SSymBrush b = KeptBrush(format.m_brush);
    if (b != m_brush) {
      // This call does the registering and lets TakePicture choose a style and mode; the
      // assignments after it put in the format's own values and must stay behind it.
      if (b.GetPicture() != m_brush.GetPicture()) SetBackgroundPicture(b.GetPicture());
      m_brush.SetPicture(b.GetPicture());
      m_brush.m_style = b.m_style;
      m_brush.m_hatch = b.m_hatch;
      m_brush.m_color = b.m_color;
      m_brush.m_bitmapMode = b.m_bitmapMode;
      m_brush.m_gradientMode = b.m_gradientMode;
      m_brush.m_endColor = b.m_endColor;
      changed = true;
    }
  }
  // 3. auto-adjustment
  if ((format.m_flags & SSymFormatEx::FlagTextStyle) && (format.m_textFlag != 0) != (m_bAutoAdjusted != 0)) {
    m_bAutoAdjusted = format.m_textFlag ? 1 : 0;
    // Turning adjustment on clears the manual mark only for a format with FlagApplyMarks.
    if (m_bAutoAdjusted && (format.m_flags & SSymFormatEx::FlagApplyMarks)) m_bManuallyResized = 0;
    changed = true;
  }
  // 4. keep flags
  const DWORD keepChanged = SSymKeepFromFormat(*this, format);
  if (keepChanged) changed = true;
  if (keepChanged & SSymKeep::Size) {
    SComWrap<ISSymCompSym> comp(Sym());
    if (!comp.IsNull()) {
      // The composite is fitted only when keeping the size was just switched off, and not during
      // an undo.
      if (!GetKeepSize() && !IsInUndoContext()) {
        SComWrap<ISSymGroup> group(Sym());
        if (!group.IsNull()) group->RecomputeClipRect(1);  // the composite fits itself again
      }
      SComTable<ISSymbol> children;
      comp->GetAllChildren(children, 1);
      // Gathers the visible children and the links attached to them, then redraws them all. Links
      // come from the children's own lists, so one that is not itself a child of the composite is
      // redrawn too.
      SUnsortedComBag<ISSymbol> redraw;
      for (int i = 0; i < children.GetCount(); ++i) {
        ISSymbol* child = children.GetAt(i);
        if (!child || child->IsHidden()) continue;
        redraw.Add(child);
        SComWrap<ISSymLinkable> linkable(child);
        if (linkable.IsNull()) continue;
        const SUnsortedComBag<ISSymLink>& links = linkable->GetLinks();
        for (int k = 0; k < links.GetCount(); ++k) {
          SComWrap<ISSymbol> link(links.GetAt(k));
          if (!link.IsNull()) redraw.Add(link);
        }
      }
      for (int i = 0; i < redraw.GetOrderCount(); ++i) redraw.GetOrderAt(i)->Redraw(nullptr);
    }
  }
  // 5. custom picture
  if (format.m_flags & SSymFormatEx::FlagCustomShape) {
    // Word 0 gives null here, so a format with FlagCustomShape and no picture removes the present
    // one.
    SPictureInfo* p = SSymCustomPictureFromWord(format.m_margins[3]);
    if (p != m_pCustomPicture) {
      SetCustomPicture(p);
      changed = true;
    }
    // The text mode belongs to a picture. Without one SetCustomPicture has just put it at 0, and
    // the format's value must not bring it back.
    if (p && format.m_margins[4] != m_customTextMode) {
      SetCustomTextMode(format.m_margins[4]);
      changed = true;
    }
  }
  // 6. size
  if (format.m_flags & SSymFormatEx::FlagSize1) {
    SSymRect clip = GetClipRect(0, 0);
    clip.Normalize();
    if (clip.Width() != format.m_size.cx || clip.Height() != format.m_size.cy) {
      SSymRect to = clip;
      to.SetSize(format.m_size.cx, format.m_size.cy);
      TransformOnto(to, 1);
      changed = true;
    }
  }
  if (changed) {
    SetChanged();
    SetSessionModified();
  }
  return SSymStd::SetFormat(format);
}

// ---- collection membership ----------------------------------------------------------------------------------
void SSymSolid::OnCollectionInsert(LONG id, ISRepObject* owner, int pos) {
  // A copy takes its custom picture while it has no session and so no holder. Joining the parent's
  // collection is where that picture gets registered.
  if (id == SymAttr::ParentColl && m_pCustomPicture) {
    auto holder = PictureHolder();
    if (!holder.IsNull()) holder->AddPicture(Obj(), m_pCustomPicture);
  }
  SSymBase::OnCollectionInsert(id, owner, pos);
}

void SSymSolid::OnCollectionRemove(LONG id, ISRepObject* other) {
  if (id == SymAttr::ParentColl && m_pCustomPicture) {
    auto holder = PictureHolder();
    if (!holder.IsNull()) {
      holder->RemovePicture(Obj(), m_pCustomPicture);
      if (m_brush.GetPicture()) holder->RemovePicture(Obj(), m_brush.GetPicture());
    }
  }
  SSymBase::OnCollectionRemove(id, other);
}

// ---- blobs -----------------------------------------------------------------------------------------------------------
HRESULT SSymSolid::OnSetBlobData(SInputStream& stream) {
  // The brush comes first in the blob and the base class reads on from the same stream, so this
  // order is part of the stored form. Reading into a local brush keeps m_brush untouched if the
  // brush itself cannot be read.
  SSymInputStream in(stream);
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

// ---- free functions ---------------------------------------------------------------------------------------------
namespace {
// -1 means not read yet, 0 and 1 are the cached answers.
int& ManageTempResizeState() {
  static int state = -1;
  return state;
}
}  // namespace

// True only if the user's setting DisableAdjustOnResize reads "no" in any letter case. The
// registry is read once; a later change shows only after SSymResetManageTempResize.
bool ShouldManageTempResize() {
  int& state = ManageTempResizeState();
  if (state < 0) {
    SUserRegistry reg(SUserRegistry::sApplicationGeneral);
    SString value;
    reg.GetProfile(SString(u"DisableAdjustOnResize"), &value, SString());
    SString no(u"no");
    state = value.CompareNoCase(no) == 0 ? 1 : 0;
  }
  return state == 1;
}

void SSymResetManageTempResize() { ManageTempResizeState() = -1; }

// A fifth of the shorter side, held between 600 and 1200. A rectangle of 4800 by 3600 gives 960
// and 720, so 720; 1000 by 1000 gives 200, raised to 600; 10000 by 8000 gives 1600, cut to 1200.
LONG SSymGet3DCubeEdge(const SSymRect& rect) {
  SSymRect r = rect;
  r.Normalize();
  LONG edge = r.Width() / 5;
  const LONG h = r.Height() / 5;
  if (h < edge) edge = h;
  if (edge < 600) edge = 600;
  if (edge > 1200) edge = 1200;
  return edge;
}

// Darkens the colour once for each enclosing composite of the same colour, so nested symbols stand
// out. It climbs from parent to parent and stops at the first that is no composite or has another
// colour. Returns 1 if the colour was changed and 0 if it was left as given.
int GetDarkenColor(ISSymbol* symbol, SSymColor& color) {
  ISRepObject* start = SSymGetRepObject(symbol);
  if (!start) return 0;
  int level = 0;
  RepObjWrap current;
  current = start;
  for (;;) {
    SComOut<ISRepObject> parent;
    if (current->GetParent(&parent) != S_OK || !parent) break;
    RepObjWrap p;
    p = parent.Get();
    SComOut<ISSymCompSym> comp;
    HRESULT hr = p->QueryInterface(IID_ISSymCompSym, comp.Void());
    // E_NOINTERFACE is an ordinary no; any other failure is thrown and not taken for the end of
    // the nesting.
    if (FAILED(hr) && hr != E_NOINTERFACE) throw SECOMException("GetDarkenColor", __FILE__, __LINE__, hr);
    if (!comp) break;
    SComOut<ISSymBrush> brushFace;
    hr = p->QueryInterface(IID_ISSymBrush, brushFace.Void());
    if (FAILED(hr) && hr != E_NOINTERFACE) throw SECOMException("GetDarkenColor", __FILE__, __LINE__, hr);
    // A composite without a brush face has no colour to compare and still counts as a level.
    if (brushFace) {
      const SSymBrush& b = brushFace->GetBrush();
      // A gradient in use is compared by its end colour. The comparison always uses the colour as
      // passed in, since darkening starts only after the climb.
      const bool gradient = (b.m_style == 6 || b.m_style == 7) && b.m_gradientMode != 0;
      const DWORD effective = gradient ? b.m_endColor.GetColor() : b.m_color.GetColor();
      if (effective != color.GetColor()) break;
    }
    ++level;
    current = p;
  }
  if (level == 0) return 0;
  SSymSolid* solid = SSymSolid::FromInterface(symbol);
  ISSymDispPref* prefs = nullptr;
  // A solid symbol asks through GetDispPref, which gives nothing while the session is busy; other
  // symbols ask their diagram directly.
  if (solid) {
    prefs = solid->GetDispPref();
  } else {
    SComOut<ISSymDiagram> d;
    if (symbol->GetDiagram(&d) == S_OK && d) prefs = SSymGetDispPrefPtr(d);
  }
  if (!prefs || prefs->GetDarkenPercent() <= 0) return 0;
  double h = 0, s = 0, l = 0;
  color.GetHSLColor(h, s, l);
  // Each level takes its share of the lightness that is left, so levels compound: at a share of
  // one tenth, two levels leave 0.9 times 0.9, or 0.81 of it.
  for (int i = 0; i < level; ++i) l -= l * prefs->GetDarkenPercent() / SSymCanvas::ScaleNorm;
  color.SetHSLColor(h, s, l);
  return 1;
}
