#include "apps/symhost/model/hostmodelsyms.h"

#include <algorithm>

#include "sym/render/symdeftcanv.h"
#include "sym/subobjects/symsubobjtext.h"
#include "sym/symbol/symclone.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfview.h"

namespace {

using namespace SHostId;

constexpr LONG kMargin = 75;   // between the outline and the compartments' frame
constexpr LONG kWidth = 6600;  // the narrowest entity
const SString kArial(u"Arial");

HRESULT GiveModelObject(ISRepObject* symbol, ISRepObject** out) {
  if (!out) return E_POINTER;
  *out = SHostBoundObject(symbol);
  if (!*out) return S_FALSE;
  (*out)->AddRef();
  return S_OK;
}

SSymPoint Centre(SSymBase* s) {
  SSymRect r = s->m_rect;
  r.Normalize();
  return r.GetCenter();
}

// Whether a symbol may give a clone or a duplicate of what it shows: S_OK,
// CO_E_OBJNOTCONNECTED when it or its model object is gone, SREP_E_READONLY
// in a read-only session.
HRESULT CanCopy(SSymBase* symbol, ISRepObject* shown) {
  if (symbol->IsDeleted() || !shown || shown->IsDeleted()) return CO_E_OBJNOTCONNECTED;
  SRepSession* session = symbol->GetSessionImpl();
  if (!session) return E_FAIL;
  return session->IsReadOnly() ? SREP_E_READONLY : S_OK;
}

// Puts a clone into the owner of the symbol it repeats (the diagram or a
// composite); false when the owner does not take it.
bool PutBeside(ISSymbol* original, ISSymbol* clone) {
  SComOut<ISSymOwner> owner;
  return SUCCEEDED(original->GetOwner(&owner)) && owner && SUCCEEDED(owner->Add(clone));
}

}  // namespace

ISRepObject* SHostBoundObject(ISRepObject* symbol) {
  SRepObject* s = SRepObject::FromInterface(symbol);
  SRepCollection* c = s ? s->FindCollection(Shows) : nullptr;
  return c && c->GetCount() > 0 ? static_cast<ISRepObjectBase*>(c->GetAt(0)) : nullptr;
}

bool SHostBind(ISRepObject* symbol, ISRepObject* object) {
  SRepObject* s = SRepObject::FromInterface(symbol);
  if (!s || !object) return false;
  return SUCCEEDED(s->SetObject(Shows, object));
}

// ---- entity symbol ---------------------------------------------------------------------------
SHostEntitySym::SHostEntitySym(ISRepSession* session, const SSymRect& rect)
    : SRepFaces(session, rect, Rect), m_group(Sym()) {}

SHostEntitySym::~SHostEntitySym() {
  m_watch.Stop();
  ClearCompartments();
}

HRESULT SHostEntitySym::DrawSymbol(SSymCanvas& canvas) {
  SSymRect r = m_rect;
  r.Normalize();
  canvas.Rectangle(r);
  canvas.SetPen(GetPen());
  m_group.DrawSubSymbol(canvas);
  return S_OK;
}

HRESULT SHostEntitySym::GetModelObject(ISRepObject** out) { return GiveModelObject(Obj(), out); }

int SHostEntitySym::GetSubSymMargins(LONG* left, LONG* right, LONG* top, LONG* bottom) {
  for (LONG* m : {left, right, top, bottom})
    if (m) *m = kMargin;
  return 1;
}

int SHostEntitySym::GetSubSymList(STable<SSymSubsFonts*>& list, int nested) {
  const int before = list.GetCount();
  m_group.GetSubSymList(list, nested);
  return list.GetCount() - before;
}

HRESULT SHostEntitySym::EditInPlace(SSymView* view, const SSymPoint& pt) {
  if (!view) return E_POINTER;
  STable<SSymSubsFonts*> list;
  m_group.GetSubSymList(list, 1);
  SSymSubsFonts* under = nullptr;
  {
    SSymLockViewCanvas lock(view);
    SSymCanvas* canvas = lock.GetCanvas();
    for (int i = 0; canvas && i < list.GetCount() && !under; ++i)
      if (list[i] && !list[i]->IsHidden() && !list[i]->IsEmpty() && list[i]->IsPtInSym(*canvas, pt, nullptr, nullptr))
        under = list[i];
  }
  if (!under) return S_FALSE;
  const HRESULT hr = under->EditInPlace(view, pt, 1);
  return hr == 1 ? S_FALSE : hr;
}

int SHostEntitySym::GetSubSymSize(LONG* width, LONG* height) {
  SSymRect r = m_rect;
  r.Normalize();
  SSymRect title;
  if (SSymSubsFonts* first = m_group.GetSubSymbol(0, 0)) title = first->GetClipRect(0, 0);
  title.Normalize();
  if (width) *width = r.x2 - r.x1;
  if (height) *height = title.y1 - title.y2;
  return 1;
}

void SHostEntitySym::ClearCompartments() {
  // The compartments point back without a reference: detach them first.
  while (m_group.GetCount(0) > 0) {
    SSymSubsFonts* m = m_group.GetSubSymbol(-1, 0);
    m_group.Remove(m_group.GetPos(m));
    m->Delete();
    m->SetParent(nullptr);
    m->Release();
  }
}

SSymSubText* SHostEntitySym::AddText(const SString& text, LONG kind, LONG textStyle, LONG fontStyle) {
  auto* t = new SSymSubText();
  t->_SetText(text);
  return AddCompartment(t, kind, textStyle, fontStyle);
}

SSymSubText* SHostEntitySym::AddCompartment(SSymSubText* t, LONG kind, LONG textStyle, LONG fontStyle) {
  if (!t) return nullptr;
  t->AddRef();
  t->SetParent(static_cast<ISSymSubSink*>(this), false);
  t->_SetKind(kind);
  t->_SetTextStyle(textStyle);
  t->_SetFont(SSymFont(kArial, 8, fontStyle));
  m_group.Add(t);
  t->InitializeSubSym();
  return t;
}

SSymRect SHostEntitySym::FitToCompartments(SSymCanvas& canvas) {
  // Measured at the standard width, as a new symbol is.
  SSymRect r = m_rect;
  r.Normalize();
  const SSymRect kept = m_rect;
  m_rect = SSymRect(r.x1, r.y1, r.x1 + kWidth, r.y1 - kWidth);
  SSymRect need = m_group.ComputeGroupRect(canvas, 1, 0);
  m_rect = kept;
  need.Normalize();
  const LONG w = std::max<LONG>(kWidth, need.Width() + 2 * (SSymSubGroup::Margin + kMargin));
  const LONG h = need.Height() + 2 * kMargin;
  return SSymRect(r.x1, r.y1, r.x1 + w, r.y1 - h);
}

HRESULT SHostEntitySym::GetAdjustRect(SSymCanvas& canvas, const SSymRect&, SSymRect& fitted) {
  fitted = FitToCompartments(canvas);
  return 0;
}

void SHostEntitySym::CloneText(SString& text) {
  SSymCloneSymbolHelper::AddCloneNumber(Obj(), text, static_cast<ISSymClone*>(this));
}

void SHostEntitySym::RefreshTexts() {
  STable<SSymSubsFonts*> list;
  m_group.GetSubSymList(list, 1);
  for (int i = 0; i < list.GetCount(); ++i)
    if (auto* text = dynamic_cast<SSymSubObjText*>(list[i])) text->UpdateOwnText();
  Redraw(nullptr);
}

void SHostEntitySym::OnCollectionInsert(LONG id, ISRepObject* other, int pos) {
  SHostBox::OnCollectionInsert(id, other, pos);
  if (id == SSymCloneSymbolHelper::SuccColl || id == SSymCloneSymbolHelper::PredColl) RefreshTexts();
}

void SHostEntitySym::OnCollectionRemove(LONG id, ISRepObject* other) {
  SHostBox::OnCollectionRemove(id, other);
  if (id == SSymCloneSymbolHelper::SuccColl || id == SSymCloneSymbolHelper::PredColl) RefreshTexts();
}

HRESULT SHostEntitySym::Clone(ISSymbol** out, int) {
  if (!out) {
    RefreshTexts();
    return E_POINTER;
  }
  *out = nullptr;
  // Placed at the rectangle the symbol stores: in a lockout a step of its
  // own, after what the lockout holds back, as given directly.
  const AtOnceStep step(*this);
  ISRepObject* entity = SHostBoundObject(Obj());
  if (const HRESULT hr = CanCopy(this, entity); hr != S_OK) return hr;
  SSymRect r = m_rect;
  r.Normalize();
  SHostEntitySym* clone = SHostNewEntitySymbol(GetSessionImpl(), entity, SSymPoint(r.x1, r.y1), Sym());
  if (!clone) return E_FAIL;
  if (!PutBeside(Sym(), clone->Sym())) {
    clone->Delete();
    clone->Release();
    return E_FAIL;
  }
  // Chained before its texts are read again, so that both show their numbers.
  SSymCloneSymbolHelper::AddClone(Obj(), clone->Obj());
  clone->RefreshTexts();
  clone->PutRect(m_rect);
  *out = clone->Sym();
  return S_OK;
}

HRESULT SHostEntitySym::Duplicate(ISRepObject** out, BOOL) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Placed at the rectangle the symbol stores: in a lockout a step of its
  // own, after what the lockout holds back (see SRepObject::Duplicate).
  const AtOnceStep step(*this);
  ISRepObject* entity = SHostBoundObject(Obj());
  if (const HRESULT hr = CanCopy(this, entity); hr != S_OK) return hr;
  SRepObject* copy = SHostCopyEntity(entity);
  if (!copy) return E_FAIL;
  SSymRect r = m_rect;
  r.Normalize();
  SHostEntitySym* symbol = SHostNewEntitySymbol(GetSessionImpl(), copy, SSymPoint(r.x1, r.y1), Sym());
  if (!symbol) {
    copy->Delete();
    return E_FAIL;
  }
  symbol->PutRect(m_rect);
  *out = symbol->Obj();
  return S_OK;
}

void SHostEntitySym::CompleteLink(int flag) {
  (void)flag;
  ISRepObject* entity = SHostBoundObject(Obj());
  SComOut<ISSymDiagram> diagram;
  if (!entity || entity->IsDeleted() || GetDiagram(&diagram) != S_OK || !diagram) return;
  for (LONG side : {FirstEnd ^ SRepReverseBit, SecondEnd ^ SRepReverseBit}) {
    SRepObjIterator it(entity, side);
    while (ISRepObject* relation = it.Next()) {
      if (relation->IsDeleted() || diagram->FindSymbolOfObject(relation, 0)) continue;
      ISSymbol* first = diagram->FindSymbolOfObject(SHostLinkEnd(relation, 0), 0);
      ISSymbol* second = diagram->FindSymbolOfObject(SHostLinkEnd(relation, 1), 0);
      if (first && second) diagram->CreateLinkSymbolForObject(relation, first, second);
    }
  }
}

// ---- relation link ---------------------------------------------------------------------------
HRESULT SHostRelationLink::GetModelObject(ISRepObject** out) { return GiveModelObject(Obj(), out); }

HRESULT SHostRelationLink::AttachSym(int end, ISSymLinkable* linkable, const SSymPoint& pt) {
  const HRESULT hr = SSymLinkSym::AttachSym(end, linkable, pt);
  if (FAILED(hr) || InLockoutContext()) return hr;
  ISRepObject* relation = SHostBoundObject(Obj());
  SComWrap<ISSymObject> shows(linkable);
  SComOut<ISRepObject> entity;
  if (!relation || shows.IsNull() || shows->GetModelObject(&entity) != S_OK || !entity) return hr;
  if (SRepIsKindOf(entity.Get(), CLSID_SHostEntity) && !SRepAreSameObjects(SHostLinkEnd(relation, end), entity.Get()))
    SHostSetRelationEnd(relation, end, entity.Get());
  return hr;
}

HRESULT SHostRelationLink::Clone(ISSymbol** out, int) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // On the points the link stores: in a lockout a step of its own, after
  // what the lockout holds back, as given directly.
  const AtOnceStep step(*this);
  ISRepObject* relation = SHostBoundObject(Obj());
  if (const HRESULT hr = CanCopy(this, relation); hr != S_OK) return hr;
  SHostRelationLink* clone = SHostNewRelationLink(GetSessionImpl(), relation, nullptr, nullptr, Sym(), &ListPt);
  if (!clone) return E_FAIL;
  if (!PutBeside(Sym(), clone->Sym())) {
    clone->Delete();
    clone->Release();
    return E_FAIL;
  }
  *out = clone->Sym();
  return S_OK;
}

HRESULT SHostRelationLink::Duplicate(ISRepObject** out, BOOL) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // On the points the link stores: in a lockout a step of its own, after
  // what the lockout holds back (see SRepObject::Duplicate).
  const AtOnceStep step(*this);
  ISRepObject* relation = SHostBoundObject(Obj());
  if (const HRESULT hr = CanCopy(this, relation); hr != S_OK) return hr;
  SRepObject* copy = SHostCopyRelation(relation, SHostLinkEnd(relation, 0), SHostLinkEnd(relation, 1));
  if (!copy) return E_FAIL;
  SHostRelationLink* link =
      SHostNewRelationLink(GetSessionImpl(), copy, m_endSymbol[0].Get(), m_endSymbol[1].Get(), Sym(), &ListPt);
  if (!link) {
    copy->Delete();
    return E_FAIL;
  }
  *out = link->Obj();
  return S_OK;
}

// ---- building ------------------------------------------------------------------------------
SHostEntitySym* SHostNewEntitySymbol(ISRepSession* session, ISRepObject* entity, const SSymPoint& at,
                                     ISSymbol* lookOf) {
  auto* s = new SHostEntitySym(session, SSymRect(at.x, at.y, at.x + 1, at.y - 1));
  s->AddRef();
  s->SetSession(session);
  s->SetShadowStyle(0, 0);
  if (!SHostBind(s->Obj(), entity)) {
    s->Delete();
    s->Release();
    return nullptr;
  }
  if (lookOf) {
    s->CopySymAttributes(lookOf, 0);
    if (auto* like = dynamic_cast<SHostEntitySym*>(SSymBase::FromInterface(lookOf)))
      s->m_bAttributeGrid = like->m_bAttributeGrid;
  }
  SHostBuildEntitySymbol(s, entity);
  return s;
}

SHostRelationLink* SHostNewRelationLink(ISRepSession* session, ISRepObject* relation, ISSymbol* first,
                                        ISSymbol* second, ISSymbol* lookOf, const SSymListPt* path) {
  SSymBase* a = SSymBase::FromInterface(first);
  SSymBase* b = SSymBase::FromInterface(second);
  if (!a != !b || (first && !a) || (second && !b) || (!a && (!path || path->GetCount() < 2))) return nullptr;
  const SSymListPt pts = path && path->GetCount() >= 2 ? *path : SSymListPt{Centre(a), Centre(b)};
  auto* l = new SHostRelationLink(session);
  l->AddRef();
  l->SetSession(session);
  l->SetPen(SSymPen(SSymPen::Solid, 0, SSymColor(RGB(0x2F, 0x55, 0x97))), 0);
  l->SetShadowStyle(0, 0);
  l->SetListPt(pts, 0, 0, 0);
  l->SetArrow(8, 0, 0);
  l->SetFontName(SString(u"Arial,8"));
  if (lookOf) l->CopySymAttributes(lookOf, 0);
  if (a) {
    l->AttachSym(0, a->Linkable(), pts[0]);
    l->AttachSym(1, b->Linkable(), pts[pts.GetCount() - 1]);
  }
  l->SetCtrText(SHostNameOf(relation));
  if (!SHostBind(l->Obj(), relation)) {
    l->DetachEnd(0);
    l->DetachEnd(1);
    l->Delete();
    l->Release();
    return nullptr;
  }
  return l;
}

SSymSize SHostEntitySymbolSize(ISRepObject* entity) {
  SRepObject* o = SRepObject::FromInterface(entity);
  if (!o) return SSymSize(0, 0);
  // A scratch symbol, neither bound nor placed, measured as the diagram's would be.
  auto* scratch = new SHostEntitySym(o->GetSessionImpl(), SSymRect(0, 0, 1, -1));
  scratch->AddRef();
  SHostBuildEntitySymbol(scratch, entity);
  SSymRect r = scratch->m_rect;
  r.Normalize();
  scratch->Release();
  return SSymSize(r.x2 - r.x1, r.y1 - r.y2);
}

void SHostBuildEntitySymbol(SHostEntitySym* symbol, ISRepObject* entity) {
  if (!symbol || !entity) return;
  SString name = SHostNameOf(entity);
  symbol->CloneText(name);
  symbol->ClearCompartments();
  // The name, bold and centred, parted from the attributes by one line;
  // the attributes one below the other with no line between them. The
  // compartments show the model and follow it.
  SHostAddTitleText(symbol, entity);
  SString text = name;
  if (symbol->m_bAttributeGrid) {
    // The grid follows the attributes itself: the symbol is not rebuilt.
    symbol->WatchAttributes(nullptr);
    SHostAddAttributeGrid(symbol, entity, 4);
    SRepObjIterator it(entity, Attributes);
    while (ISRepObject* a = it.Next()) {
      text += u"\r\n";
      text += SHostNameOf(a);
    }
  } else {
    symbol->WatchAttributes(entity);
    SRepObjIterator it(entity, Attributes);
    while (ISRepObject* a = it.Next()) {
      SSymSubText* shown = SHostAddAttributeText(symbol, a);
      text += u"\r\n";
      text += shown ? shown->Text() : SHostNameOf(a);
    }
  }
  // The symbol's own text stays the whole listing for readers of its text.
  symbol->SetFont(SSymFont(kArial, 8), 0);
  symbol->SetText(text, 0);
  symbol->SetTextStyle(0x2, 0);

  // The box takes the standard width, then fits the compartments.
  SSymDeftCanvas canvas;
  symbol->PutRect(symbol->FitToCompartments(canvas));
}

const SSymCompDef& SHostProcessCompDef() {
  static const SSymCompDef def = [] {
    SSymCompDef d;
    d.nMarginX = 300;
    d.nMarginY = 300;
    d.nFlags = SSymCompDef::CompAdjustChildRect | SSymCompDef::CompCompleteAll;
    d.mapTypeToColl = {{SHostBox::Rect, Steps}};
    d.mapTypeToColl2 = {{SHostBox::Rect, Steps}};  // a step joins the process and stays in its package
    d.tabChildClasses = {CLSID_SSymSolidText};
    d.nSubObjColl = Steps;
    return d;
  }();
  return def;
}
