/*
 * Registers the repository classes of the host's model and implements the functions that make,
 * copy, move, connect and read its objects. AddTo asks the registry for an object, which reaches
 * Create through the functions Lookup hands out, and then inserts it into an owning collection;
 * CopyInto ends in the same kind of insertion. Classes must be registered before objects can be
 * made, so SHostNewModel and AddTo call SHostRegisterModel first. Copying objects, moving
 * attributes and changing relation ends go through Changeable and Beside, which turn down deleted
 * objects, wrong classes, read-only sessions and objects of another session.
 */
#include "apps/symhost/model/hostmodel.h"

#include <vector>

namespace {

using namespace SHostId;

// The classes of the model and what each is a kind of.
struct ClassInfo {
  const CLSID* clsid;
};
const CLSID* const kClasses[] = {&CLSID_SHostPackage, &CLSID_SHostEntity, &CLSID_SHostAttribute,
                                 &CLSID_SHostRelation, &CLSID_SHostProcess, &CLSID_SHostLane};

// One function is generated per class, so the registry gets a plain function pointer with the
// class built in. The package alone also answers to the repository's base class.
template <const CLSID& C>
bool KindOf(const GUID& g) {
  return g == C || g == CLSID_SRepObject || (C == CLSID_SHostPackage && g == CLSID_SRepObjectBase);
}

// The factory behind every class of the model: without a source it makes an empty object, with one
// it copies through the C++ copy constructor. The result carries one reference for the caller.
HRESULT Create(const CLSID& clsid, ISRepObject** out, ISRepSession* session, ISRepObject* source) {
  if (!out) return E_POINTER;
  *out = nullptr;
  SRepObject* made = nullptr;
  SRepObject* from = SRepObject::FromInterface(source);
  if (clsid == CLSID_SHostPackage) {
    auto* p = dynamic_cast<SHostPackage*>(from);
    // A null source and a source of the wrong C++ class both leave p null. This test tells them
    // apart, so that a request to copy a foreign object fails instead of giving an empty package.
    if (source && !p) return E_INVALIDARG;
    made = p ? new SHostPackage(*p) : new SHostPackage(nullptr);
  } else {
    auto* o = dynamic_cast<SHostObject*>(from);
    if (source && !o) return E_INVALIDARG;
    made = o ? new SHostObject(*o) : new SHostObject(clsid, nullptr);
  }
  made->AddRef();
  if (session) made->SetSession(session);
  *out = made;
  return S_OK;
}

// The texts of the model's attributes: plain values, and the referenced
// entity's name for a reference.
SAttrEditorEntry g_editors[] = {{Name, nullptr}, {Code, nullptr}, {DataType, nullptr}, {References, nullptr}, {0, nullptr}};
const SAttrEditorMap g_editorMap = {[]() { return &SRepObject::attrEditorMap; }, g_editors};
// Fills in the editors when the program starts, by position: entries 0 to 2 are the plain texts,
// entry 3 the object reference, and the zero entry ends the table. Reordering g_editors means
// changing these indexes too. A Lookup that runs before this initializer still reads false and
// hands out no editor map.
const bool g_editorsReady = [] {
  for (int i = 0; i < 3; ++i) g_editors[i].editor = &SRepAttrEditor::__clsinf;
  g_editors[3].editor = &SRepAttrEditorObject::__clsinf;
  return true;
}();

template <const CLSID& C>
HRESULT Lookup(const GUID& clsid, SRegClassFunctions* out) {
  if (!out) return E_POINTER;
  *out = SRegClassFunctions{};
  if (clsid != C) return REGDB_E_CLASSNOTREG;
  // The lambda captures nothing, since C is a template argument, and so converts to a plain
  // function pointer.
  out->create = [](ISRepObject** o, ISRepSession* s, ISRepObject* src) { return Create(C, o, s, src); };
  out->attrEditorMap = g_editorsReady ? &g_editorMap : nullptr;
  return S_OK;
}

template <const CLSID& C>
SRepClassDef* Register() {
  // A static of a function template exists once per class, so each class keeps its own registry
  // entry for the rest of the process.
  static SRepRegistry reg(C, 1, 0, &KindOf<C>, &Lookup<C>);
  SRepClassDef* def = reg.GetClassDef();
  def->AddAttribute(Name, SRepVT_TEXT, SRepVariant::Text(SString()));
  def->AddAttribute(Code, SRepVT_TEXT, SRepVariant::Text(SString()));
  SRepVariant never;
  never.SetDATE(0);
  def->AddAttribute(ModificationDate, SRepVT_DATE, never);
  return def;
}

constexpr DWORD kContents = SRepCol_Owning | SRepCol_Ordered;
constexpr DWORD kParts = kContents | SRepCol_Part | SRepCol_Navigable;
// Without the owning flag an entity listed here stays owned by its package; a process or a lane
// only refers to it.
constexpr DWORD kReference = SRepCol_Ordered | SRepCol_Navigable;

// Shared by both object classes, which each keep their own counter and pass it by reference.
// Deletion is tested first, so a deleted object answers that it is disconnected even for an
// unknown verb.
HRESULT RunVerb(SRepObject* self, LONG verb, int& opened) {
  if (self->IsDeleted()) return CO_E_OBJNOTCONNECTED;
  if (verb != SHostVerbProperties) return SHOST_E_INVALIDVERB;
  ++opened;
  return S_OK;
}

// A new object of clsid in the session of owner, inserted into owner's collection id.
SRepObject* AddTo(ISRepObject* owner, const CLSID& ownerClass, LONG id, const CLSID& clsid, const SString& name) {
  SHostRegisterModel();
  SRepObject* o = SRepObject::FromInterface(owner);
  if (!o || o->IsDeleted() || !SRepIsKindOf(o, ownerClass)) return nullptr;
  SComOut<ISRepObject> made;
  if (FAILED(SRepRegistry::CreateObject(clsid, o->GetSessionImpl(), nullptr, &made)) || !made) return nullptr;
  SRepObject* m = SRepObject::FromInterface(made.Get());
  // The name is set before the insertion, so whoever hears of the new member finds it named. On a
  // failed exit the only reference is the one in made, which goes with it.
  if (m->SetAttribute(Name, SRepVariant::Text(name)) < 0) return nullptr;
  if (FAILED(o->Collection(id)->Insert(m, -1))) return nullptr;
  return m;  // the owner's collection holds it now
}

// The object behind the interface when it is alive, of the class and in a
// session that may change; else null.
SRepObject* Changeable(ISRepObject* object, const CLSID& clsid) {
  SRepObject* o = SRepObject::FromInterface(object);
  if (!o || o->IsDeleted() || !SRepIsKindOf(o, clsid)) return nullptr;
  SRepSession* s = o->GetSessionImpl();
  return s && !s->IsReadOnly() ? o : nullptr;
}

// `other` as a live object of the class in the session of `o`, or null.
SRepObject* Beside(SRepObject* o, ISRepObject* other, const CLSID& clsid) {
  SRepObject* b = Changeable(other, clsid);
  return b && b->GetSessionImpl() == o->GetSessionImpl() ? b : nullptr;
}

// The owner of an object (not counted), or null.
SRepObject* OwnerOf(SRepObject* o) {
  SComOut<ISRepObject> parent;
  // Any answer but S_OK counts as no owner, success codes such as S_FALSE included.
  if (o->GetParent(&parent) != S_OK || !parent) return nullptr;
  return SRepObject::FromInterface(parent.Get());  // the owner outlives this call
}

// A copy of `original` with copies of its parts, inserted into the
// collection `id` of `owner` at `position`; a copy that cannot go there goes.
SRepObject* CopyInto(SRepObject* original, SRepObject* owner, LONG id, LONG position) {
  SComOut<ISRepObject> made;
  if (FAILED(original->Duplicate(&made, TRUE)) || !made) return nullptr;
  SRepObject* copy = SRepObject::FromInterface(made.Get());
  if (!copy) return nullptr;
  if (FAILED(owner->Collection(id)->Insert(copy, position))) {
    // made still holds a reference here, so the copy stays valid while it is being deleted.
    copy->Delete();
    return nullptr;
  }
  return copy;  // the owner holds it
}

// A position of a collection of `count` members: -1 and anything past the end are the end.
LONG Slot(LONG position, LONG count) { return position < 0 || position > count ? count : position; }

}  // namespace

void SHostRegisterModel() {
  // The initializer of a local static runs once, and other threads wait for it to finish. Nothing
  // called from inside it may call SHostRegisterModel again.
  static const bool done = [] {
    SRepClassDef* package = Register<CLSID_SHostPackage>();
    SRepClassDef* entity = Register<CLSID_SHostEntity>();
    SRepClassDef* attribute = Register<CLSID_SHostAttribute>();
    SRepClassDef* relation = Register<CLSID_SHostRelation>();
    SRepClassDef* process = Register<CLSID_SHostProcess>();
    SRepClassDef* lane = Register<CLSID_SHostLane>();
    // Only attributes have these two members; Name, Code and ModificationDate came to every class
    // from Register.
    attribute->AddAttribute(DataType, SRepVT_TEXT, SRepVariant::Text(SString()));
    SRepVariant none;
    none.SetIOBJECT(nullptr);
    attribute->AddAttribute(References, SRepVT_IOBJECT, none);
    package->AddCollection(Packages, kContents, CLSID_SHostPackage);
    package->AddCollection(Entities, kParts, CLSID_SHostEntity);
    package->AddCollection(Relations, kContents, CLSID_SHostRelation);
    package->AddCollection(Processes, kParts, CLSID_SHostProcess);
    package->AddCollection(Lanes, kParts, CLSID_SHostLane);
    entity->AddCollection(Attributes, kParts, CLSID_SHostAttribute);
    // An entity's side of the relations that end on it (many).
    entity->AddCollection(FirstEnd ^ SRepReverseBit, SRepCol_Ordered, CLSID_SHostRelation);
    // The entity's side has the relation's id with the reverse bit flipped.
    // SHostEntitySym::CompleteLink walks these two collections to find the relations it should
    // draw.
    entity->AddCollection(SecondEnd ^ SRepReverseBit, SRepCol_Ordered, CLSID_SHostRelation);
    relation->AddCollection(FirstEnd, SRepCol_Single | SRepCol_Navigable, CLSID_SHostEntity);
    relation->AddCollection(SecondEnd, SRepCol_Single | SRepCol_Navigable, CLSID_SHostEntity);
    process->AddCollection(Steps, kReference | SRepCol_Part, CLSID_SHostEntity);
    lane->AddCollection(Responsible, kReference | SRepCol_Part, CLSID_SHostEntity);
    (void)kClasses;
    return true;
  }();
  (void)done;
}

HRESULT SHostObject::DoVerb(LONG verb, const MSG*, HWND, const RECT*) { return RunVerb(this, verb, m_nOpened); }
HRESULT SHostPackage::DoVerb(LONG verb, const MSG*, HWND, const RECT*) { return RunVerb(this, verb, m_nOpened); }

SHostPackage* SHostNewModel(ISRepSession* session, const SString& name) {
  SHostRegisterModel();
  if (!session) return nullptr;
  SComOut<ISRepObject> made;
  if (FAILED(session->CreateObject(CLSID_SHostPackage, IID_ISRepObject, made.Void())) || !made) return nullptr;
  auto* p = dynamic_cast<SHostPackage*>(SRepObject::FromInterface(made.Get()));
  if (!p) return nullptr;
  p->SetAttribute(Name, SRepVariant::Text(name));
  // Hands the creation reference to the caller, who must release it; the other makers return
  // pointers held by an owner.
  made.Detach();
  return p;
}

SRepObject* SHostAddPackage(ISRepObject* package, const SString& name) {
  return AddTo(package, CLSID_SHostPackage, Packages, CLSID_SHostPackage, name);
}
SRepObject* SHostAddEntity(ISRepObject* package, const SString& name) {
  return AddTo(package, CLSID_SHostPackage, Entities, CLSID_SHostEntity, name);
}
SRepObject* SHostAddAttribute(ISRepObject* entity, const SString& name, const SString& type) {
  SRepObject* a = AddTo(entity, CLSID_SHostEntity, Attributes, CLSID_SHostAttribute, name);
  if (a) a->SetAttribute(DataType, SRepVariant::Text(type));
  return a;
}
SRepObject* SHostAddProcess(ISRepObject* package, const SString& name) {
  return AddTo(package, CLSID_SHostPackage, Processes, CLSID_SHostProcess, name);
}
SRepObject* SHostAddLane(ISRepObject* package, const SString& name) {
  return AddTo(package, CLSID_SHostPackage, Lanes, CLSID_SHostLane, name);
}

SRepObject* SHostAddRelation(ISRepObject* package, const SString& name, ISRepObject* first, ISRepObject* second) {
  // Both ends are tested before anything is made, so a wrong class leaves the package as it was.
  if (!SRepIsKindOf(first, CLSID_SHostEntity) || !SRepIsKindOf(second, CLSID_SHostEntity)) return nullptr;
  SRepObject* r = AddTo(package, CLSID_SHostPackage, Relations, CLSID_SHostRelation, name);
  if (!r) return nullptr;
  // The relation already belongs to the package at this point. If an end is refused it has to be
  // deleted, or the package would keep a relation with an end missing.
  if (FAILED(r->SetObject(FirstEnd, first)) || FAILED(r->SetObject(SecondEnd, second))) {
    r->Delete();
    return nullptr;
  }
  return r;
}

SRepObject* SHostCopyEntity(ISRepObject* entity) {
  SRepObject* e = Changeable(entity, CLSID_SHostEntity);
  SRepObject* package = e ? OwnerOf(e) : nullptr;
  if (!package || !SRepIsKindOf(package, CLSID_SHostPackage)) return nullptr;
  // The copy goes right behind its original: for an entity at index 2 of 5 it is inserted at 3,
  // and for the last one, at 4, the position 5 equals the count and means the end.
  return CopyInto(e, package, Entities, package->Collection(Entities)->IndexOf(e) + 1);
}

SRepObject* SHostCopyRelation(ISRepObject* relation, ISRepObject* first, ISRepObject* second) {
  SRepObject* r = Changeable(relation, CLSID_SHostRelation);
  SRepObject* package = r ? OwnerOf(r) : nullptr;
  if (!package || !Beside(r, first, CLSID_SHostEntity) || !Beside(r, second, CLSID_SHostEntity)) return nullptr;
  SRepObject* copy = CopyInto(r, package, Relations, package->Collection(Relations)->IndexOf(r) + 1);
  if (!copy) return nullptr;
  if (FAILED(copy->SetObject(FirstEnd, first)) || FAILED(copy->SetObject(SecondEnd, second))) {
    copy->Delete();
    return nullptr;
  }
  return copy;
}

SRepObject* SHostCopyAttribute(ISRepObject* attribute, ISRepObject* entity, LONG position) {
  SRepObject* a = Changeable(attribute, CLSID_SHostAttribute);
  SRepObject* e = a ? Beside(a, entity, CLSID_SHostEntity) : nullptr;
  if (!e) return nullptr;
  // With 4 attributes, positions -1 and 9 both become 4, the end, while 2 stays 2.
  return CopyInto(a, e, Attributes, Slot(position, e->Collection(Attributes)->GetCount()));
}

bool SHostMoveAttribute(ISRepObject* attribute, ISRepObject* entity, LONG position) {
  SRepObject* a = Changeable(attribute, CLSID_SHostAttribute);
  SRepObject* e = a ? Beside(a, entity, CLSID_SHostEntity) : nullptr;
  SRepObject* from = e ? OwnerOf(a) : nullptr;
  if (!from || !Changeable(from, CLSID_SHostEntity)) return false;
  SRepCollection* target = e->Collection(Attributes);
  const LONG slot = Slot(position, target->GetCount());
  if (from == e) {
    // Within its own list: the slot counts the attribute where it stands.
    const LONG at = target->IndexOf(a);
    // Taking the attribute out shifts the later ones down by one. In A B C D, moving A (at 0)
    // before D (slot 3) gives 2, hence B C A D; moving D (at 3) to slot 1 needs no correction.
    const LONG to = at < slot ? slot - 1 : slot;
    // Landing on its own place counts as success without a call to Move: B at 1 with slot 2 gives
    // 1 again.
    return at >= 0 && (at == to || SUCCEEDED(target->Move(at, to)));
  }
  SRepCollection* source = from->Collection(Attributes);
  const LONG at = source->IndexOf(a);
  if (at < 0) return false;
  // Held while it has no entity.
  a->AddRef();
  bool moved = SUCCEEDED(source->Remove(at));
  // The slot still fits, because the removal changed the other entity's list and not this one.
  if (moved && FAILED(target->Insert(a, slot))) {
    // Never left without an entity: back where it was.
    source->Insert(a, at);
    moved = false;
  }
  a->Release();
  return moved;
}

bool SHostSetRelationEnd(ISRepObject* relation, int end, ISRepObject* entity) {
  SRepObject* r = Changeable(relation, CLSID_SHostRelation);
  // The end is checked here because the choice below would take every number but 0 for the second
  // end.
  if (!r || (end != 0 && end != 1) || !Beside(r, entity, CLSID_SHostEntity)) return false;
  return SUCCEEDED(r->SetObject(end == 0 ? FirstEnd : SecondEnd, entity));
}

bool SHostSetReference(ISRepObject* attribute, ISRepObject* entity) {
  if (!SRepIsKindOf(attribute, CLSID_SHostAttribute) || (entity && !SRepIsKindOf(entity, CLSID_SHostEntity)))
    return false;
  SRepVariant value;
  // A null entity is stored as a null object value, the same as the attribute's default, and so
  // clears the reference.
  value.SetIOBJECT(entity);
  return SUCCEEDED(attribute->SetAttribute(References, value));
}

SString SHostNameOf(ISRepObject* object) {
  SRepVariant v;
  if (!object || object->GetAttribute(Name, &v) != S_OK) return SString();
  return v.GetSTRING();
}

// Decided by the collection and not by the class. An entity does not qualify, since its own side
// of a relation has the reversed id.
bool SHostIsLinkObject(ISRepObject* object) { return object && object->HasCollection(SecondEnd) == S_OK; }

ISRepObject* SHostLinkEnd(ISRepObject* link, int end) {
  if (!SHostIsLinkObject(link) || (end != 0 && end != 1)) return nullptr;
  SRepClassColPtr col(link, end == 0 ? FirstEnd : SecondEnd);
  if (col.GetCount() == 0) return nullptr;
  ISRepObject* o = col.GetAt(0);
  // GetAt returns a counted pointer, and this gives the count back. The caller's pointer is
  // therefore borrowed: it needs a reference of its own to outlast a change of this end.
  if (o) o->Release();  // the relation holds it
  return o;
}
