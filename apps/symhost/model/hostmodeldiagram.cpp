// The host operations of the host's diagram: symbols of model objects.
#include "apps/symhost/hostdiagram.h"
#include "apps/symhost/model/hostmodelsyms.h"
#include "apps/symhost/model/hostpackagesym.h"
#include "apps/symhost/model/hostpackagetree.h"
#include "kvrep/srepextras.h"
#include "sym/symbol/symintflink.h"

// Gives back the references that Place kept for symbols outside the diagram's collection.
SHostModelDiagram::~SHostModelDiagram() {
  for (ISSymbol* s : m_kept) s->Release();
}

// The gate for every model object handed to this diagram. A diagram without a session accepts
// nothing, because a missing session never counts as a match.
bool SHostModelDiagram::InMySession(ISRepObject* object) {
  SRepObject* o = SRepObject::FromInterface(object);
  return o && !o->IsDeleted() && o->GetSessionImpl() && o->GetSessionImpl() == GetSessionImpl();
}

// Takes over the one reference a new symbol comes with: the diagram's collection replaces it, or
// m_kept holds it until the diagram goes. Either way the caller gets a pointer that is not counted
// and must not release it. A symbol the diagram refuses is kept and returned just like one made
// with add 0.
ISSymbol* SHostModelDiagram::Place(ISSymbol* symbol, int add) {
  if (add && SUCCEEDED(SSymDiagramImpl::Add(symbol))) {
    symbol->Release();  // the diagram's collection holds it
    return symbol;
  }
  m_kept.push_back(symbol);
  return symbol;
}

ISSymbol* SHostModelDiagram::CreateSymbolForObject(ISRepObject* object, int x, int y, int add) {
  if (InMySession(object) && SRepIsKindOf(object, CLSID_SHostPackage)) {
    SHostPackageSym* p = SHostNewPackageSymbol(GetSessionImpl(), object, x, y);
    return p ? Place(p->Sym(), add) : nullptr;
  }
  if (!InMySession(object) || !SRepIsKindOf(object, CLSID_SHostEntity)) return nullptr;
  SHostEntitySym* s = SHostNewEntitySymbol(GetSessionImpl(), object, SSymPoint(x, y), nullptr);
  return s ? Place(s->Sym(), add) : nullptr;
}

ISSymbol* SHostModelDiagram::CreateLinkSymbolForObject(ISRepObject* link, ISSymbol* first, ISSymbol* second) {
  if (!InMySession(link) || !SHostIsLinkObject(link) || !first || !second) return nullptr;
  SHostRelationLink* l = SHostNewRelationLink(GetSessionImpl(), link, first, second, nullptr);
  return l ? Place(l->Sym(), 1) : nullptr;
}

ISSymbol* SHostModelDiagram::CopySymbolForObject(ISRepObject* object, ISSymbol* source, int add,
                                                 const SSymSize& offset, int flag, SRepMapObject* map) {
  (void)flag;
  SSymBase* from = SSymBase::FromInterface(source);
  if (!from || !dynamic_cast<SHostEntitySym*>(from)) return nullptr;
  if (!InMySession(object) || !SRepIsKindOf(object, CLSID_SHostEntity)) return nullptr;
  SSymRect r = from->m_rect;
  // Normalizing makes x1, y1 the upper left corner, with y growing upwards. A corner at (1000,
  // 5000) and an offset of (300, -200) put the copy at (1300, 4800). Its size is not taken over;
  // the new symbol fits itself to its compartments.
  r.Normalize();
  const SSymPoint at(r.x1 + offset.cx, r.y1 + offset.cy);
  SHostEntitySym* copy = SHostNewEntitySymbol(GetSessionImpl(), object, at, source);
  if (!copy) return nullptr;
  ISSymbol* placed = Place(copy->Sym(), add);
  // Records which copy stands for which original, so that the caller can look it up later.
  if (map) map->SetAt(from->Obj(), copy->Obj());
  return placed;
}

ISSymbol* SHostModelDiagram::CopyLinkSymbolForObject(ISRepObject* object, ISSymbol* first, ISSymbol* second,
                                                     ISSymLink* source, const SSymSize& offset) {
  (void)offset;  // the copy runs between the copies of the ends, which have moved already
  if (!InMySession(object) || !SHostIsLinkObject(object) || !first || !second || !source) return nullptr;
  SComWrap<ISSymbol> look(source);
  SHostRelationLink* l = SHostNewRelationLink(GetSessionImpl(), object, first, second, look.Get());
  return l ? Place(l->Sym(), 1) : nullptr;
}

ISSymbol* SHostModelDiagram::FindSymbolOfObject(ISRepObject* object, int flag) {
  (void)flag;
  if (!InMySession(object)) return nullptr;
  SRepObjIterator it(object, SHostId::ShownBy);
  while (ISRepObject* o = it.Next()) {
    SSymBase* s = SSymBase::FromInterface(o);
    if (!s) continue;
    // An object may have symbols in other diagrams too, so each one found must prove to be in this
    // diagram or among the kept ones.
    if (SSymDiagramImpl::Contains(s->Sym(), 1)) return s->Sym();
    for (ISSymbol* k : m_kept)
      if (k == s->Sym()) return k;
  }
  return nullptr;
}

HRESULT SHostModelDiagram::GetSymbolClassForObject(ISRepObject* object, int flag, CLSID* out) {
  (void)flag;
  if (!out) return E_POINTER;
  *out = GUID_NULL;
  if (!InMySession(object)) return S_FALSE;
  if (SRepIsKindOf(object, CLSID_SHostEntity)) *out = CLSID_SSymSolidText;
  else if (SRepIsKindOf(object, CLSID_SHostRelation)) *out = CLSID_SSymLinkSym;
  else if (SRepIsKindOf(object, CLSID_SHostPackage)) *out = CLSID_SHostPackageSym;
  // Processes, lanes and attributes have no symbol class here and end with the null id and
  // S_FALSE.
  return *out == GUID_NULL ? S_FALSE : S_OK;
}

ISSymbol* SHostModelDiagram::AttachObject(ISRepObject* object, const SSymPoint& centre, int complete) {
  (void)complete;  // a node is completed by the tree that takes it
  if (!InMySession(object)) return nullptr;
  // An attached package becomes a whole tree, whereas CreateSymbolForObject would give it a single
  // package symbol.
  if (SRepIsKindOf(object, CLSID_SHostPackage)) {
    SHostPackageTree* t = SHostNewPackageTree(GetSessionImpl(), object, centre);
    return t ? Place(t->Sym(), 1) : nullptr;
  }
  return CreateSymbolForObject(object, centre.x, centre.y, 1);
}
