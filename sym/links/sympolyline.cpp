#include "sym/links/sympolyline.h"

#include <memory>

#include "kvcore/scascade.h"
#include "kvcore/sexception.h"
#include "kvrep/srepaction.h"
#include "kvrep/sreppropmap.h"
#include "kvrep/srepsession.h"
#include "kvrep/srepstream.h"
#include "sym/foundation/symstrings.h"
#include "sym/foundation/sympropmap.h"
#include "sym/links/symlabelfields.h"
#include "sym/render/symcanv.h"
#include "sym/render/symdrawarea.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symintfowner.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;

using LabelFields = SSymLabelFields<SSymPolyline>;

SSymPoint CentreOf(const SSymRect& r) {
  return SSymPoint(static_cast<LONG>((static_cast<long long>(r.x1) + r.x2) / 2),
                   static_cast<LONG>((static_cast<long long>(r.y1) + r.y2) / 2));
}

using Opener = void (*)(ISRepObject*, SSymLineTextHelper*, ISSymbol*, HWND);
constinit Opener g_polyTextOpener = nullptr;
}  // namespace

void SSymShowPolyTextDialog(ISRepObject* object, SSymLineTextHelper* helper, ISSymbol* line, HWND owner) {
  if (g_polyTextOpener) g_polyTextOpener(object, helper, line, owner);
}
void SSymSetPolyTextDialogOpener(Opener opener) { g_polyTextOpener = opener; }

KV_SYM_ACCESSORS(SSymPolyline) {
  KV_SYM_FIELD_PLACE(CtrTxtOffset, LabelFields::offset<0>);
  KV_SYM_FIELD_PLACE(SrcTxtOffset, LabelFields::offset<1>);
  KV_SYM_FIELD_PLACE(DstTxtOffset, LabelFields::offset<2>);
  KV_SYM_FIELD_PLACE(CtrTxtWidth, LabelFields::width<0>);
  KV_SYM_FIELD_PLACE(SrcTxtWidth, LabelFields::width<1>);
  KV_SYM_FIELD_PLACE(DstTxtWidth, LabelFields::width<2>);
  KV_SYM_FIELD(Style, Style);
  KV_SYM_FIELD(Font, Font);
  KV_SYM_GETSET(FontName, GetFontName, SetFontName);
  KV_SYM_GETSET(CtrText, GetCtrText, SetCtrText);
  KV_SYM_GETSET(SrcText, GetSrcText, SetSrcText);
  KV_SYM_GETSET(DstText, GetDstText, SetDstText);
};
KV_SYM_DEFINE_CLASS_TABLES(SSymPolyline)
KV_SYM_IMPLEMENT_POOL(SSymPolyline, g_symClasses[SYMCLS_SSymPolyline].poolBlocks);
KV_SYM_REGISTER(SSymPolyline, &SSymCreateStd<SSymPolyline>);

// ---- construction ------------------------------------------------------------------------------
void SSymPolyline::InitDefaults() {
  InitLstValue();
  m_bCascade = g_IsCascadeAllowed() ? 1 : 0;
  m_font = SSymFont(SGetArialString(), 8);
  Font = 0;
  Style = 0;
}

SSymPolyline::SSymPolyline(const SSymPoint& a, const SSymPoint& b, ISRepSession* session)
    : SRepFaces(a, b, session, CLSID_SSymPolyline) {
  InitDefaults();
}

SSymPolyline::SSymPolyline(const SSymListPt& pts, ISRepSession* session)
    : SRepFaces(pts, session, CLSID_SSymPolyline) {
  InitDefaults();
}

SSymPolyline::SSymPolyline(ISRepSession* session, const CLSID& clsid) : SRepFaces(session, clsid) { InitDefaults(); }

SSymPolyline::SSymPolyline(const SSymPolyline& source) : SRepFaces(source) {
  InitDefaults();
  m_bCascade = 0;
  Style = const_cast<SSymPolyline&>(source).GetTextStyle();
  // The copy keeps the line's font, which its labels show and are measured
  // in: with the default font instead, a label kept the size the source's
  // font gave it until it was measured again (a read gave it another).
  m_font = source.m_font;
  Font = source.Font;
  for (int i = 0; i < TextCount; ++i) {
    // A copy keeps each label's offset and width with its size and place:
    // without them it would stand and be measured otherwise once placed or
    // read again.
    m_texts[i].offset = source.m_texts[i].offset;
    m_texts[i].width = source.m_texts[i].width;
    SSymSubText* from = source.m_texts[i].text;
    if (!from) continue;
    auto* copy = new SSymSubText();
    copy->AddRef();
    copy->InitializeSubSym();
    copy->SetParent(this, false);
    copy->_SetText(from->Text());
    copy->_SetTextStyle(from->GetTextStyle());
    copy->_SetFont(from->GetFont());
    copy->SetRect(from->GetClipRect(0, 0));
    copy->SetFlag(SSymSubsFlag::TopGap, true);
    SetSubText(i, copy);
  }
}

SSymPolyline::~SSymPolyline() {
  for (int i = 0; i < TextCount; ++i) {
    if (SSymSubText* label = std::exchange(m_texts[i].text, nullptr)) {
      label->Delete();
      DropLabel(label);
    }
  }
}

// ---- attributes ---------------------------------------------------------------------------------------
HRESULT SSymPolyline::HasAttribute(LONG id) {
  switch (id) {
    case SymAttr::CtrText:
    case SymAttr::SrcText:
    case SymAttr::DstText:
    case SymAttr::TextStyle:
    case SymAttr::CtrTxtOffset:
    case SymAttr::SrcTxtOffset:
    case SymAttr::DstTxtOffset: return S_OK;
    default: return SSymPolyBase::HasAttribute(id);
  }
}

HRESULT SSymPolyline::GetAttributeDefault(LONG id, SRepVariant* value) {
  switch (id) {
    case SymAttr::CtrTxtOffset:
    case SymAttr::SrcTxtOffset:
    case SymAttr::DstTxtOffset:
    case SymAttr::CtrTxtWidth:
    case SymAttr::SrcTxtWidth:
    case SymAttr::DstTxtWidth: {
      HRESULT hr = E_FAIL;
      try {
        hr = SRepObject::GetAttributeDefault(id, value);
      } catch (const SECOMException& e) {
        return e.GetResult();
      } catch (...) {
        return E_FAIL;
      }
      // The metamodel's defaults, also where the repository finds no
      // description of the attribute: no offset, no width (-1).
      if (hr == S_OK && value && id != SymAttr::CtrTxtOffset && id != SymAttr::SrcTxtOffset &&
          id != SymAttr::DstTxtOffset && value->GetType() == SRepVT_LONG && value->GetLONG() == 0)
        value->SetLONG(-1);
      return hr;
    }
    default: return SSymBase::GetAttributeDefault(id, value);
  }
}

HRESULT SSymPolyline::SetAttribute(LONG id, const SRepVariant& value) {
  if (id != SymAttr::FontColor) return SSymBase::SetAttribute(id, value);
  const DWORD old = Font;
  const HRESULT hr = SSymBase::SetAttribute(id, value);
  // The colour goes through SetFontColor so that the labels follow. (Held
  // back in a lockout, the field keeps its colour: the lockout passes the
  // colour on when it makes the change, and SetFontColor, which stores at
  // once, would make the lockout's changes now, this one included.)
  const DWORD now = Font;
  if (now == old) return hr;
  Font = old;
  SetFontColor(SSymColor(now), 0);
  return hr;
}

void SSymPolyline::OnUpdateAttribute(LONG id) {
  int index = -1;
  if (id == SymAttr::CtrTxtOffset) index = 0;
  else if (id == SymAttr::SrcTxtOffset) index = 1;
  else if (id == SymAttr::DstTxtOffset) index = 2;
  if (index >= 0 && (m_state & StateInitialized) && m_texts[index].text && !InLockoutContext() &&
      !IsInUndoContext() && g_IsDefaultAllowed())
    RepositionSymText(index);
  // A label's width is what its size depends on: the label takes its size
  // as the width is given.
  if (id == SymAttr::CtrTxtWidth || id == SymAttr::SrcTxtWidth || id == SymAttr::DstTxtWidth) SettleLabels();
  SSymPolyBase::OnUpdateAttribute(id);
}

// ---- texts and fonts ---------------------------------------------------------------------------------
HRESULT SSymPolyline::SetLabelText(int index, const SString& text) {
  // Stored at once: in a lockout a step of its own, after what the lockout
  // holds back, as given directly, so that what the label's new size sets
  // off (the line refitted, a link's end on it put back on it) settles in
  // that step. (So do the font setters, which size the labels.)
  const AtOnceStep step(*this);
  const bool had = IsIndex(index) && m_texts[index].text;
  // The label is measured and placed with the text (SetText), and the line
  // takes it in. A label taken away leaves the line's rectangle to its
  // points and other labels.
  SetText(index, text);
  if ((m_state & StateInitialized) && had && !m_texts[index].text) RecomputeClipRect(0, 0);
  // The line covers its labels: a new text (a new label) changes its extent
  // even when its own rectangle stays, and those who keep it must hear so.
  MarkModified();
  return S_OK;
}

ISSymbol* SSymPolyline::GetSubSymbol(int index) {
  SSymSubText* label = GetLabel(index);
  return label ? label->SymFace() : nullptr;
}

HRESULT SSymPolyline::SetFontName(const SString& name) {
  const AtOnceStep step(*this);
  if (name == m_font.GetAsString()) return 1;
  m_font.SetAsString(name);
  ForEachLabel([&](int, SSymSubText& t) { t._SetFont(m_font); });
  SettleLabels();
  return S_OK;
}

HRESULT SSymPolyline::SetFont(const SSymFont& given, int redraw) {
  const AtOnceStep step(*this);
  // Its style kept as the stored font name gives it back.
  SSymFont font(given);
  font.m_style = SSymFont::WrittenStyle(font.m_style);
  if (font == m_font) return S_OK;
  if (redraw) Redraw(nullptr);
  m_font.Copy(font);
  ForEachLabel([&](int, SSymSubText& t) { t._SetFont(m_font); });
  MarkChanged();
  SettleLabels();
  if (redraw) Redraw(nullptr);
  return S_OK;
}

HRESULT SSymPolyline::SetFontColor(SSymColor color, int redraw) {
  MakeHeldBackChanges();
  if (color.GetColor() == Font) return S_OK;
  Font = color.GetColor();
  ForEachLabel([&](int, SSymSubText& t) { t._SetFontColor(color); });
  MarkChanged();
  if (redraw) Redraw(nullptr);
  return S_OK;
}

HRESULT SSymPolyline::SetFontStyle(LONG style, int redraw) {
  const AtOnceStep step(*this);
  // Kept as the stored font name gives it back.
  style = SSymFont::WrittenStyle(style);
  if (style == m_font.m_style) return S_OK;
  if (redraw) Redraw(nullptr);
  m_font.m_style = style;
  // The labels show the line's font, its style included, as a font name
  // read back gives it to them.
  ForEachLabel([&](int, SSymSubText& t) { t._SetFont(m_font); });
  MarkChanged();
  SettleLabels();
  if (redraw) Redraw(nullptr);
  return S_OK;
}

HRESULT SSymPolyline::SetTextStyle(LONG style, int redraw) {
  MakeHeldBackChanges();
  if (style == Style) return S_OK;
  if (redraw) Redraw(nullptr);
  Style = style;
  MarkChanged();
  if (redraw) Redraw(nullptr);
  return S_OK;
}

// ---- arrows and points ----------------------------------------------------------------------------------
HRESULT SSymPolyline::SetSymArrow(int endMask, long type, int redraw) {
  if (type == -1) type = SSymArrowType::None;
  bool passage = false;
  if (g_IsDefaultAllowed() && (endMask == 1 || endMask == 2) && m_texts[0].offset == SSymPoint(0, 0)) {
    const bool had = GetArrow(endMask) != SSymArrowType::None;
    const bool has = SSymArrowType::Sanitize(type) != SSymArrowType::None;
    passage = had != has;
  }
  const HRESULT hr = SSymPolyBase::SetSymArrow(endMask, type, redraw);
  if (passage) RepositionSymText(0);
  return hr;
}

namespace {
// Keeps a line's labels where they stand while the points change (or as
// they were kept already) for as long as it lives.
struct KeepLabels {
  bool& flag;
  const bool was;
  KeepLabels(bool& f, bool keep) : flag(f), was(f) { flag = was || keep; }
  ~KeepLabels() { flag = was; }
  KeepLabels(const KeepLabels&) = delete;
  KeepLabels& operator=(const KeepLabels&) = delete;
};
}  // namespace

void SSymPolyline::RememberLabels(SSymPoint (&centres)[TextCount]) {
  ForEachLabel([&](int i, SSymSubText& t) { centres[i] = CentreOf(t.GetClipRect(0, 0)); });
}

void SSymPolyline::RecordLabelMoves(ISRepContext* ctx, const SSymPoint (&before)[TextCount]) {
  // One move record per label: each carries its own way back.
  ForEachLabel([&](int i, SSymSubText& t) {
    const SSymPoint now = CentreOf(t.GetClipRect(0, 0));
    const SSymSize back(before[i].x - now.x, before[i].y - now.y);
    if (back.cx == 0 && back.cy == 0) return;
    auto move = std::make_unique<SSymActionMove>();
    move->AddSymbol(t.SymFace());
    move->m_offset = back;
    ctx->AddAction(std::move(move));
  });
}

HRESULT SSymPolyline::SetListPt(const SSymListPt& pts, int redraw, int a, int b) {
  // The new points move the labels before RecomputePoints runs (through
  // RecomputeClipRect), and the replay of the points does not move them: a
  // recorded change of the points records the labels' places after its
  // own, and the rectangle before them, as one step with the points,
  // whether or not its caller asked for the points to be recomputed with a
  // record (the pointer tool does not). RecomputePoints then records no
  // moves of its own: they would take the labels back a second time.
  ISRepContext* ctx = OpenContext();
  const LabelPlaces before = LabelPlacesNow();
  const bool record = ctx && ctx->IsRecording() && !IsInUndoContext() && before != LabelPlaces();
  if (record) {
    ctx->AddAction(std::make_unique<SRepActionAttr>(Obj(), SymAttr::ClipRect, RectValue(m_rect)));
  }
  const KeepLabels keep(m_bKeepLabels, IsInUndoContext() != 0);
  const HRESULT hr = SSymPolyBase::SetListPt(pts, redraw, record ? 0 : a, b);
  if (record && hr == S_OK) RecordLabelPlaces(ctx, before);
  return hr;
}

void SSymPolyline::RecomputePoints(int a, int record, int, int) {
  ISRepContext* ctx = OpenContext();
  const bool undo = ctx && record && ctx->IsRecording();
  SSymPoint before[TextCount];
  if (undo) RememberLabels(before);
  if (LineStyle == SSymLineStyle::Corner || LineStyle == SSymLineStyle::RoundCorner) ListPt.FormatLink();
  if (LineStyle != 0 || a != 0) {
    RecomputeClipRect(0, 0);
  } else {
    ForEachLabel([&](int i, SSymSubText& t) {
      if (t.IsInitialized()) RepositionSymText(i);
    });
  }
  if (undo) RecordLabelMoves(ctx, before);
}

void SSymPolyline::RecomputeClipRect(int a, int b) {
  const LabelsFitted fitting(*this);
  SSymPolyBase::RecomputeClipRect(a, b);
  bool any = false;
  if (!m_bKeepLabels)
    ForEachLabel([&](int i, SSymSubText& t) {
      if (t.IsInitialized()) RepositionSymText(i);
    });
  const SSymRect all = WithLabels(m_rect, &any);
  if (any) PutRect(all);
}

SSymRect SSymPolyline::WithLabels(SSymRect all, bool* any) {
  all.Normalize();
  ForEachLabel([&](int, SSymSubText& t) {
    if (!t.IsInitialized()) return;
    SSymRect r = t.GetClipRect(0, 0);
    r.Normalize();
    all = Union(all, r);
    *any = true;
  });
  return all;
}

SSymRect SSymPolyline::FittedClipRect() {
  bool any = false;
  return WithLabels(FittedShapeRect(), &any);
}

SSymRect SSymPolyline::GetClipRect(int a, int b) {
  SSymRect r = SSymBase::GetClipRect(a, b);
  ForEachLabel([&](int, SSymSubText& t) {
    SSymRect l = t.GetClipRect(0, 0);
    if (l.x1 == l.x2 && l.y1 == l.y2) return;
    l.Normalize();
    r.Normalize();
    r = Union(r, l);
  });
  return r;
}

// A line that links attach to takes their ends along, as any other end
// symbol does (an undo of the move brings them back the same way).
HRESULT SSymPolyline::MoveBy(const SSymSize& offset, int redraw) {
  // The labels are laid out anew around the moved points, which need not
  // carry them by the offset: a recorded move records their places after
  // its own record, and its undo or redo keeps them where that record
  // puts them.
  ISRepContext* ctx = OpenContext();
  const LabelPlaces before = LabelPlacesNow();
  const bool record = ctx && ctx->IsRecording() && !IsInUndoContext() && before != LabelPlaces();
  const KeepLabels keep(m_bKeepLabels, IsInUndoContext() != 0);
  if (!MovePoints(offset, redraw)) return S_OK;
  if (record) RecordLabelPlaces(ctx, before);
  MoveAttachedLinks(offset, redraw);
  return S_OK;
}

HRESULT SSymPolyline::Transform(const SSymMatrix& matrix, int redraw) {
  if (!matrix.IsFinite()) return E_INVALIDARG;
  // As a line's (SSymPolyBase::Transform): a step of its own in a lockout.
  const AtOnceStep step(*this);
  if (redraw) Redraw(nullptr);
  for (int i = 0; i < ListPt.GetCount(); ++i) ListPt[i] = matrix.Transform(ListPt[i]);
  SSymRect r = m_rect;
  r.Normalize();
  PutTransformedRect(matrix.Transform(r));
  // The labels after the points: a drawn label takes the transform as its
  // width, and the line places it for that width on the points it now has.
  ForEachLabel([&](int, SSymSubText& t) { t.Transform(matrix, redraw); });
  // Each label then stands where the line places it on those points, as a
  // read places it, in the step, with a record of where it stood: a label
  // whose width the transform left (a scale within its slack) did not move
  // with the points, and its line's next layout (a copy's first drawing, a
  // read) moved it outside any step. Run back or forth, the records give
  // the places.
  if (!m_bKeepLabels && !IsInUndoContext()) {
    ISRepContext* ctx = OpenContext();
    const LabelPlaces before = LabelPlacesNow();
    ForEachLabel([&](int i, SSymSubText& t) {
      if (t.IsInitialized()) RepositionSymText(i);
    });
    if (ctx && ctx->IsRecording() && LabelPlacesNow() != before) RecordLabelPlaces(ctx, before);
  }
  if (redraw) Redraw(nullptr);
  TransformAttachedLinks(matrix, redraw);
  if (redraw) Redraw(nullptr);
  return S_OK;
}

// ---- drawing --------------------------------------------------------------------------------------------
HRESULT SSymPolyline::DrawSymbol(SSymCanvas& canvas) {
  SSymPolyBase::DrawSymbol(canvas);
  // The labels show in the rectangles they have: a drawing changes nothing
  // of them (their size is settled as it changes, see SettleLabels).
  ForEachLabel([&](int i, SSymSubText& t) {
    if (!t.IsInitialized()) t.InitializeSubSym();
    t.SetFlag(SSymSubsFlag::LabelWidth, true);
    t._SetTp(i);
    // A label outside the area being painted would be clipped whole.
    if (SSymDrawArea::Meets(canvas, t.GetActiveRect(canvas, 0))) t.Draw(canvas);
  });
  m_bCascade = 0;
  return S_OK;
}

HRESULT SSymPolyline::Redraw(SSymCanvas* canvas) {
  if (m_state & StateNoRedraw) return 1;
  SSymBase::Redraw(nullptr);
  ForEachLabel([&](int, SSymSubText& t) {
    if (!t.IsInitialized()) t.InitializeSubSym();
    if (canvas) {
      canvas->InvalidateRectLP(t.GetActiveRect(*canvas, 0), 1);
    } else {
      RedrawSubSym(t.SymFace());
    }
  });
  m_bCascade = 0;
  return S_OK;
}

HRESULT SSymPolyline::IsPtInSubSym(SSymCanvas& canvas, const SSymPoint& pt, int* handle, ISSymbol** sub) {
  if (!sub) return E_POINTER;
  *sub = nullptr;
  if (IsHidden()) return 1;
  for (int i = 0; i < TextCount; ++i) {
    SSymSubText* t = m_texts[i].text;
    if (!t || !t->IsPtInSym(canvas, pt, handle, nullptr)) continue;
    const SSymRect r = t->GetClipRect(0, 0);
    if (r.x1 != r.x2 || r.y1 != r.y2) {
      *sub = t->SymFace();
      (*sub)->AddRef();
    }
    return S_OK;
  }
  return S_OK;
}

void SSymPolyline::OnCollectionInsert(LONG id, ISRepObject* other, int pos) {
  SSymPolyBase::OnCollectionInsert(id, other, pos);
  if (id != SymAttr::ParentColl || !SRepReadScope::Reading()) return;
  PlaceAutomaticLabels();
}

// ---- sub-object notices ------------------------------------------------------------------------------------
HRESULT SSymPolyline::OnSubSymResize(ISSymbol* sub, int redraw) {
  // (A label being measured is placed by whoever measures it.)
  if (MeasuringLabel()) return S_OK;
  // A label given another text, font or style takes the size they give it
  // and its place for that size, in the step under way.
  if (IndexOf(sub) >= 0) SettleLabels();
  if (redraw && sub) RedrawSubSym(sub);
  return S_OK;
}

HRESULT SSymPolyline::OnSubSymMove(ISSymbol* sub, int redraw) {
  if (KeepMovedLabel(sub) < 0) return S_OK;
  CoverLabels();
  if (redraw) RedrawSubSym(sub);
  return S_OK;
}

void SSymPolyline::CoverLabels() {
  // The line covers its labels: its rectangle (its key in the diagram's
  // spatial index) takes in a label moved or grown where it now stands, as
  // the label's own change, with no record. It waited for the line's next
  // change, so a label moved off the line was left outside it, and the
  // undo of that change gave back a rectangle taking in the label. It is
  // the rectangle the points and labels give, not the old one grown: a
  // label moved away from where it stood leaves no room behind it (the
  // next fit, a hit test's among them, took that room back outside any
  // step). (Not while the line draws.)
  if (m_state & StateNoRedraw) return;
  bool any = false;
  const SSymRect all = WithLabels(m_rect, &any);
  if (!any) return;
  // What the points and labels give: a label moved away from where it
  // stood leaves no room behind (a line without points keeps the union).
  PutRect(ListPt.IsEmpty() ? all : FittedRectLike(m_rect));
}

HRESULT SSymPolyline::RedrawSubSym(ISSymbol* sub) {
  // The owner repaints the label's area; asking the label itself would come
  // straight back here.
  if (!sub) return S_OK;
  SComOut<ISSymOwner> owner;
  if (_GetOwner(owner.Void(), IID_ISSymOwner) == S_OK && owner) owner->SymRedraw(sub);
  return S_OK;
}

BOOL SSymPolyline::IsDropPossible(ISSymbol* symbol, SSymPoint point) {
  const int i = IndexOf(symbol);
  return i < 0 ? 1 : IsCorrectDistance(i, point);
}

// ---- format ------------------------------------------------------------------------------------------------
HRESULT SSymPolyline::GetFormat(SSymFormatEx& format) {
  SSymFonts entry;
  entry.m_font = m_font;
  entry.m_color = SSymColor(Font);
  format.m_fonts.Add(entry);
  format.m_textStyle = Style;
  return SSymPolyBase::GetFormat(format);
}

HRESULT SSymPolyline::SetFormat(const SSymFormatEx& format) {
  const AtOnceStep step(*this);
  if (format.m_fonts.GetCount() > 0) {
    const SString text = SSymLoadString(1378);
    int use = 0;
    for (int i = 0; i < format.m_fonts.GetCount(); ++i)
      if (format.m_fonts.GetAt(i).m_name == text) {
        use = i;
        break;
      }
    const SSymFonts& entry = format.m_fonts.GetAt(use);
    SetFontColor(entry.m_color, 0);
    SetFont(entry.m_font, 0);
  }
  Style = format.m_textStyle;
  return SSymPolyBase::SetFormat(format);
}

// ---- copies --------------------------------------------------------------------------------------------------
HRESULT SSymPolyline::CopySpecificSymAttributes(ISSymbol* source) {
  RepObjWrap from(source);
  if (from.IsNull()) return S_OK;
  for (LONG id : {SymAttr::CtrText, SymAttr::SrcText, SymAttr::DstText}) {
    if (from->HasAttribute(id) != S_OK || HasAttribute(id) != S_OK) continue;
    SRepVariant v;
    if (SUCCEEDED(from->GetAttribute(id, &v))) SetAttribute(id, v);
  }
  return S_OK;
}

int SSymPolyline::OnCopySymAttributes(ISSymbol* source) {
  CopySpecificSymAttributes(source);
  return SSymPolyBase::OnCopySymAttributes(source);
}

HRESULT SSymPolyline::InitialSym(ISSymbol*) {
  if (m_state & StateInitialized) return 1;
  const bool guard = !(m_state & 2);
  if (guard) m_state |= 2;
  RecomputeClipRect(0, 0);
  if (guard) m_state &= ~static_cast<DWORD>(2);
  m_state |= StateInitialized;
  if (Flags & 0x8) m_display |= DispFormatBit3;
  else m_display &= ~static_cast<DWORD>(DispFormatBit3);
  return S_OK;
}

// ---- verbs ----------------------------------------------------------------------------------------------------
HRESULT SSymPolyline::DoVerb(LONG, const MSG*, HWND window, const RECT*) {
  SSymShowPolyTextDialog(Obj(), this, Sym(), window);
  return 1;
}
