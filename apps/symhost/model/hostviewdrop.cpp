// The host's editing window as the target of attributes: rows of an entity's
// compartments, or attributes dragged as model objects, dropped onto the
// attribute rows of an entity's symbol. The window's drop has opened the
// step that the changes made here join.
#include <vector>

#include "apps/symhost/model/hostmodelsyms.h"
#include "apps/symhost/model/modelmerge.h"
#include "kvrep/srepsession.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/symbol/symintfdrag.h"
#include "win/winoledata.h"

namespace {

using namespace SHostId;
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;

constexpr DWORD kShiftAltEffect = 8;

// What a drop carries: the objects of dragged compartment rows, or the
// objects of repository data without symbols (each counted, in order).
struct Dropped {
  bool rows = false;     // compartment rows of a symbol
  bool objects = false;  // model objects, no symbols
  std::vector<RepObjWrap> carried;

  explicit Dropped(SOleDataObject& data) {
    IDataObject* object = data.GetIDataObject(FALSE);
    if (!object) return;
    SComWrap<ISSymDataSrc> symbols(object);
    if (!symbols.IsNull()) {
      for (int i = 0, n = symbols->GetSymbolCount(); i < n; ++i) {
        ISSymbol* s = symbols->GetSymbolAt(i);
        auto* mark = s ? dynamic_cast<SSymSelSubSym*>(SSymBase::FromInterface(s)) : nullptr;
        if (!mark) return;  // not rows alone
        if (mark->GetObject()) carried.emplace_back(mark->GetObject());
      }
      rows = !carried.empty();
      return;
    }
    SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> rep(object);
    SRepObjIterator it;
    if (rep.IsNull() || FAILED(it.Init(rep.Get()))) return;
    for (ISRepObject* o = it.Next(); o; o = it.Next()) carried.emplace_back(o);
    objects = !carried.empty();
  }
};

// Whether an object is alive and of the class, in the session given.
bool LiveIn(ISRepObject* object, const CLSID& clsid, SRepSession* session) {
  SRepObject* o = SRepObject::FromInterface(object);
  return o && !o->IsDeleted() && SRepIsKindOf(o, clsid) && o->GetSessionImpl() == session;
}

// The writable session of a live entity, or null.
SRepSession* WritableSessionOf(ISRepObject* entity) {
  SRepObject* e = SRepObject::FromInterface(entity);
  SRepSession* s = e ? e->GetSessionImpl() : nullptr;
  return s && !s->IsReadOnly() && LiveIn(entity, CLSID_SHostEntity, s) ? s : nullptr;
}

// Whether every carried object is a live attribute of the session.
bool AllAttributesOf(const Dropped& dropped, SRepSession* session) {
  if (!session || dropped.carried.empty()) return false;
  for (const RepObjWrap& o : dropped.carried)
    if (!LiveIn(o.Get(), CLSID_SHostAttribute, session)) return false;
  return true;
}

// The entity of an attribute (not counted), or null.
ISRepObject* EntityOf(ISRepObject* attribute) {
  SComOut<ISRepObject> parent;
  if (attribute->GetParent(&parent) != S_OK || !parent) return nullptr;
  return parent.Get();  // the entity outlives the call: it holds the attribute
}

bool Carries(const Dropped& dropped, ISRepObject* object) {
  for (const RepObjWrap& o : dropped.carried)
    if (SRepAreSameObjects(o.Get(), object)) return true;
  return false;
}

}  // namespace

DWORD SHostEditView::GetDropEffects(SOleDataObject& data) {
  const DWORD effects = SSymViewEdit::GetDropEffects(data);
  SComOut<ISRepSession> session;
  GetSession(&session);
  if (!GetDiagramPtr() || !session || session->IsReadOnly()) return effects;
  const Dropped dropped(data);
  if (dropped.rows) return effects | DROPEFFECT_COPY | DROPEFFECT_MOVE | kShiftAltEffect;
  if (dropped.objects && AllAttributesOf(dropped, SRepSession::FromInterface(session.Get())))
    return effects | DROPEFFECT_MOVE;
  return effects;
}

void SHostEditView::OnDropIntoCollection(ISRepObject* target, SOleDataObject& data, SRepClassColPtr& collection,
                                         LONG position) {
  SRepSession* session = WritableSessionOf(target);
  if (!session || !collection || collection->GetCollectionId() != Attributes) return;
  const Dropped dropped(data);
  if (!AllAttributesOf(dropped, session)) return;
  // The dropped rows go before the row that stands at the position now; a
  // dropped row there gives way to the first row after it that stays.
  RepObjWrap before;
  for (LONG at = position < 0 ? collection.GetCount() : position; at < collection.GetCount(); ++at) {
    ISRepObject* row = collection.GetAt(at);
    before = RepObjWrap(row);
    if (row) row->Release();
    if (!Carries(dropped, before.Get())) break;
    before = RepObjWrap();
  }
  const bool copy = GetDropEffect() == DROPEFFECT_COPY;
  for (const RepObjWrap& attribute : dropped.carried) {
    const LONG slot = before.IsNull() ? -1 : collection.GetPos(before.Get());
    if (copy)
      SHostCopyAttribute(attribute.Get(), target, slot);
    else
      SHostMoveAttribute(attribute.Get(), target, slot);
  }
}

int SHostEditView::OnDropSpecialEffect(ISRepObject* target, SOleDataObject& data) {
  SRepSession* session = WritableSessionOf(target);
  const Dropped dropped(data);
  if (!dropped.rows || !AllAttributesOf(dropped, session)) return 0;
  for (const RepObjWrap& attribute : dropped.carried)
    if (SRepAreSameObjects(EntityOf(attribute.Get()), target)) return 0;
  int made = 0;
  for (const RepObjWrap& attribute : dropped.carried) {
    SRepVariant type;
    attribute->GetAttribute(DataType, &type);
    SRepObject* key = SHostAddAttribute(target, SHostNameOf(attribute.Get()), type.GetSTRING());
    if (key && SHostSetReference(key, EntityOf(attribute.Get()))) ++made;
  }
  return made;
}
