/*
 * Supports work around repository objects: resolving shortcuts, looking up attribute definitions
 * and open dialogs, walking a collection while it changes, and carrying objects to the clipboard.
 * References are counted by hand: stored pointers hold one, and pointers handed out through out
 * parameters carry one for the caller, while those returned directly are borrowed. A copy starts
 * in InitRootObj, which gathers the objects and registers a delayed format; RenderData writes the
 * stream when that format is asked for.
 */
#include "kvrep/srepextras.h"

#include "kvrep/srepsession.h"
#include "kvrep/srepstream.h"
#include "kvcore/sexception.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <cstdint>
#include <random>
#include <set>

// ---- shortcuts ------------------------------------------------------------------------
SRepShortcut::SRepShortcut(ISRepObject* target, ISRepSession* session)
    : SRepObjectMem(CLSID_SRepShortcut, session) {
  SetTarget(target);
}

// The copy points at the same target and holds its own reference to it; the target itself is not
// copied.
SRepShortcut::SRepShortcut(const SRepShortcut& o) : SRepObjectMem(o), ISRepShortcut() { SetTarget(o.m_target); }

SRepShortcut::~SRepShortcut() { SetTarget(nullptr); }

// The new target is counted before the old one is released, so setting the same target twice
// cannot destroy it in between. Null clears the target, which is how the destructor gives its
// reference back.
void SRepShortcut::SetTarget(ISRepObject* target) {
  if (target) target->AddRef();
  if (m_target) m_target->Release();
  m_target = target;
}

// Answers only for the interface this class adds. For other identifiers the output is left
// untouched.
HRESULT SRepShortcut::InternalQueryInterface(REFIID iid, void** ppv) {
  if (iid == IID_ISRepShortcut) {
    *ppv = static_cast<ISRepShortcut*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT SRepShortcut::GetTarget(ISRepObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // A target that is deleted but still referenced counts as no target, so callers see S_FALSE and
  // null for both cases.
  if (!m_target || m_target->IsDeleted()) return S_FALSE;
  *out = m_target;
  m_target->AddRef();
  return S_OK;
}

HRESULT SRepShortcut::GetTargetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = GUID_NULL;
  if (!m_target) return S_FALSE;
  // Unlike GetTarget, this does not test for deletion: a deleted target is still asked for its
  // class.
  return m_target->GetCLSID(out);
}

BOOL SRepShortcut::IsExternal() {
  if (!m_target) return FALSE;
  SRepObject* t = SRepObject::FromInterface(m_target);
  // The sessions are compared as implementation pointers. A target that FromInterface cannot
  // resolve is not treated as external.
  return t && t->GetSessionImpl() != GetSessionImpl();
}

namespace {
// Keeps the session and model of an external target alive for as long as a caller holds either of
// its two interfaces. Both interfaces share one count.
class ExternHelper final : public ISRepSessionExternHelper, public ISRepSessionExtern {
 public:
  ExternHelper(ISRepSession* s, ISRepObject* model) : m_session(s), m_model(model) {
    if (m_session) m_session->AddRef();
    if (m_model) m_model->AddRef();
  }
  ~ExternHelper() {
    if (m_session) m_session->Release();
    if (m_model) m_model->Release();
  }
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // IUnknown is answered through the same base whichever interface is asked, because COM
    // compares IUnknown pointers to tell whether two interfaces belong to one object.
    if (iid == IID_IUnknown || iid == IID_ISRepSessionExternHelper) *ppv = static_cast<ISRepSessionExternHelper*>(this);
    else if (iid == IID_ISRepSessionExtern) *ppv = static_cast<ISRepSessionExtern*>(this);
    else return *ppv = nullptr, E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_cRef; }
  ULONG Release() override {
    // The count is kept in a local, since the member is gone once the object has deleted itself.
    ULONG n = --m_cRef;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetSession(ISRepSession** out) override {
    if (!out) return E_POINTER;
    *out = m_session;
    if (!m_session) return S_FALSE;
    m_session->AddRef();
    return S_OK;
  }
  HRESULT GetModelObject(ISRepObject** out) override {
    if (!out) return E_POINTER;
    *out = m_model;
    if (!m_model) return S_FALSE;
    m_model->AddRef();
    return S_OK;
  }

 private:
  // Starts at zero: whoever creates the helper must call AddRef before passing it on.
  ULONG m_cRef = 0;
  ISRepSession* m_session;
  ISRepObject* m_model;
};
}  // namespace

SString SRepOption::m_sOutputLogPath;
BOOL SRepOption::m_bOpenSingleMode = FALSE;
BOOL SRepOption::m_bKeepSize = FALSE;

HRESULT SRepShortcut::GetExternHelper(ISRepSessionExternHelper** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsExternal()) return S_FALSE;
  // IsExternal has already resolved this pointer to a non-null object, so t is used without
  // another test.
  SRepObject* t = SRepObject::FromInterface(m_target);
  ISRepObject* model = nullptr;
  t->GetModel(&model);
  auto* h = new ExternHelper(t->GetSessionImpl(), model);
  // The helper took its own reference to the model, so the one from GetModel is given back.
  if (model) model->Release();
  h->AddRef();
  *out = h;
  return S_OK;
}

// Resolves a shortcut to what it stands for. If A points to B and B to object C, following the
// chain from A gives C, and a single step gives B. An object that is no shortcut comes back as it
// is, and null stays null. The result is borrowed, so the caller must not release it.
ISRepObject* SRepUnrefShct(ISRepObject* obj, int followChain, int liveOnly, BOOL* isShortcut) {
  if (isShortcut) *isShortcut = FALSE;
  ISRepObject* cur = obj;
  // The limit of 64 steps ends a ring of shortcuts, which would otherwise be followed for ever.
  for (int depth = 0; cur && depth < 64; ++depth) {
    ISRepShortcut* sc = nullptr;
    if (cur->QueryInterface(IID_ISRepShortcut, reinterpret_cast<void**>(&sc)) != S_OK || !sc) break;
    // Tells about the object passed in, not about shortcuts met further along the chain.
    if (isShortcut && cur == obj) *isShortcut = TRUE;
    ISRepObject* target = nullptr;
    HRESULT hr = sc->GetTarget(&target);
    sc->Release();
    // A shortcut without a live target gives null when liveOnly is set; otherwise the shortcut
    // itself stands in as the result.
    if (hr != S_OK || !target) return liveOnly ? nullptr : cur;
    target->Release();  // the shortcut keeps it
    cur = target;
    if (!followChain) break;
  }
  return cur;
}

// Goes from the object to its replication object and from there to the source. An empty wrapper
// comes back when the object lacks the base interface, has no replication or the source cannot be
// had.
SComWrap<ISRepObject, &IID_ISRepObject> SRepGetReplicationSource(ISRepObject* obj) {
  SComWrap<ISRepObject, &IID_ISRepObject> out;
  SComWrap<ISRepObjectBase, &IID_ISRepObjectBase> base(obj);
  if (base.IsNull()) return out;
  SComOut<IUnknown> replication;
  if (base->GetReplicationObject(&replication) != S_OK || !replication) return out;
  SComWrap<ISRepBaseReplication, &IID_ISRepBaseReplication> rep(replication.Get());
  SComOut<ISRepObject> source;
  if (!rep.IsNull() && rep->GetReplicationSource(&source) == S_OK && source) out = source.Get();
  return out;
}

// Names where a shortcut's target lives. For a target in Q, in P, in the model, the holders are Q
// then P: the full path is "P::Q" and the short form "Q". The model is left out, so a target
// directly below it gives an empty text, as does an object that is no shortcut or has no live
// target.
SString SRepGetShortcutLocation(ISRepObject* shortcut, bool fullPath) {
  BOOL isShortcut = FALSE;
  ISRepObject* target = SRepUnrefShct(shortcut, 1, 1, &isShortcut);
  if (!isShortcut || !target) return SString();
  constexpr LONG kName = 0x01000002;
  // The holders of the target, nearest first; the top one is the model.
  std::vector<SComOut<ISRepObject>> holders;
  SComOut<ISRepObject> up;
  if (target->GetParent(&up) != S_OK) return SString();
  for (int depth = 0; up && depth < 10000; ++depth) {
    SComOut<ISRepObject> next;
    // Looks one parent ahead, because an object is known to be the top only when it has no parent
    // itself.
    if (up->GetParent(&next) != S_OK || !next) break;  // up is the model
    holders.push_back(std::move(up));
    up = std::move(next);
  }
  SString location;
  // Runs from the outermost holder down to index 0, the nearest, which is the only one the short
  // form keeps.
  for (std::size_t i = holders.size(); i-- > 0;) {
    if (!fullPath && i != 0) continue;
    SRepVariant name;
    holders[i]->GetAttribute(kName, &name);
    if (!location.IsEmpty()) location += u"::";
    location += name.GetAsText();
  }
  return location;
}

CLSID SRepGetExtClsid(ISRepObject* obj, LONG) {
  CLSID id = GUID_NULL;
  // A shortcut is replaced by its final target; if that is missing or deleted, the result stays
  // GUID_NULL.
  ISRepObject* target = SRepUnrefShct(obj, 1, 1, nullptr);
  if (target) target->GetCLSID(&id);
  return id;
}

SRepOID_ SRepNewOID() {
  std::uint8_t bytes[16];
  try {
    std::random_device source;
    // Four draws of 32 bits fill the 16 bytes, each draw split from its lowest byte up.
    for (int i = 0; i < 16; i += 4) {
      const unsigned v = source();
      for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
  } catch (const std::exception&) {
    // A failing random source ends in an exception, so no partly filled identifier is returned.
    throw SECOMException(E_FAIL);
  }
  // A random identifier: version 4, variant 10.
  bytes[7] = static_cast<std::uint8_t>((bytes[7] & 0x0F) | 0x40);
  // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF and 0x00 becomes 0x80.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return SRepOID_(GuidFromBytes(bytes));
}

SRepExaIntf& SRepExaIntf::Instance() {
  static SRepExaIntf intf;
  return intf;
}

// Null while both tables are empty, so a caller can skip the look-ups altogether. Code that fills
// the tables must use Instance instead, and after Clear this returns null again.
SRepExaIntf* SRepExaIntf::GetExaIntf() {
  SRepExaIntf& intf = Instance();
  return intf.m_records.empty() && intf.m_attrs.empty() ? nullptr : &intf;
}

SRepExaIntf::~SRepExaIntf() { Clear(); }

void SRepExaIntf::Clear() {
  m_records.clear();
  std::vector<AttrDef> attrs;
  // The table is emptied before the releases, so code run by a definition's destruction does not
  // find entries that are going away.
  attrs.swap(m_attrs);
  for (AttrDef& a : attrs) a.def->Release();
}

namespace {
// The definition of a class attribute, as the interface makes it.
class SRepClassAttrDefImpl final : public ISRepClassAttrDef {
 public:
  explicit SRepClassAttrDefImpl(LONG id) : m_id(id) {}
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISRepClassAttrDef) {
      *ppv = static_cast<ISRepClassAttrDef*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_cRef; }
  ULONG Release() override {
    const ULONG n = --m_cRef;
    if (n == 0) delete this;
    return n;
  }
  LONG GetAttributeId() override { return m_id; }

 private:
  // Private, so that outside code can end the object's life only through Release.
  ~SRepClassAttrDefImpl() = default;
  ULONG m_cRef = 0;
  LONG m_id;
};
}  // namespace

// Keeps one entry for each pair of collection and attribute. The table owns one reference per
// entry, taken here first, so registering the same definition again leaves its count as it was.
void SRepExaIntf::PutAttr(AttrDef def) {
  def.def->AddRef();
  for (AttrDef& a : m_attrs)
    if (a.collId == def.collId && a.attrId == def.attrId) {
      // After the swap def holds the old entry, and the release that follows gives back the
      // reference the table had to it.
      std::swap(a, def);
      def.def->Release();
      return;
    }
  m_attrs.push_back(std::move(def));
}

void SRepExaIntf::AddClassAttr(LONG collId, LONG attrId, const SString& code, const SString& name) {
  // The new definition has a count of zero; PutAttr takes the first reference and so becomes its
  // owner.
  PutAttr(AttrDef{collId, attrId, new SRepClassAttrDefImpl(attrId), false, GUID_NULL, code, name});
}

void SRepExaIntf::AddObjectAttr(LONG collId, LONG attrId, IUnknown* def, const GUID& guid, const SString& code,
                                const SString& name) {
  if (!def) return;
  PutAttr(AttrDef{collId, attrId, def, true, guid, code, name});
}

// The pointer is borrowed from the table; a caller that keeps it must add its own reference.
IUnknown* SRepExaIntf::GetAttrDef(LONG collId, LONG attrId) const {
  for (const AttrDef& a : m_attrs)
    if (a.collId == collId && a.attrId == attrId) return a.def;
  return nullptr;
}

// Codes are tried over the whole table before the text is read as a GUID, so a code that looks
// like a GUID still wins.
IUnknown* SRepExaIntf::FindAttrDef(LONG collId, const SString& text, ISRepObject*, DWORD) const {
  if (text.IsEmpty()) return nullptr;
  for (const AttrDef& a : m_attrs)
    if (a.collId == collId && a.code == text) return a.def;
  // A GUID in braces has 38 characters: 32 digits, 4 hyphens and 2 braces. Only entries added by
  // object are compared, since class attributes all carry GUID_NULL and a text of that value would
  // match them.
  if (text.GetLength() == 38 && text.GetAt(0) == u'{') {
    GUID g;
    if (GuidFromString(text.str(), &g))
      for (const AttrDef& a : m_attrs)
        if (a.collId == collId && a.byObject && a.guid == g) return a.def;
  }
  return nullptr;
}

// Compares addresses only and never calls through def, so a pointer the table does not know just
// gives null.
const SRepExaIntf::AttrDef* SRepExaIntf::FindDef(IUnknown* def) const {
  if (!def) return nullptr;
  for (const AttrDef& a : m_attrs)
    if (a.def == def) return &a;
  return nullptr;
}

SString SRepExaIntf::GetDefText(IUnknown* def, int which) const {
  const AttrDef* a = FindDef(def);
  if (!a) return SString();
  return which == 1 ? a->name : a->code;
}

bool SRepExaIntf::GetDefGuid(IUnknown* def, GUID* out) const {
  const AttrDef* a = FindDef(def);
  // Class attributes have no GUID of their own and are reported as false, leaving the output
  // unwritten.
  if (!a || !a->byObject) return false;
  if (out) *out = a->guid;
  return true;
}

LONG SRepExaIntf::FindAttrId(LONG collId, const SString& text, ISRepObject* context, DWORD flags, int) const {
  IUnknown* def = FindAttrDef(collId, text, context, flags);
  const AttrDef* a = FindDef(def);
  // Zero means that no definition matched.
  return a ? a->attrId : 0;
}

// One record per class and id: adding the pair again overwrites its text and its read-only mark.
void SRepExaIntf::Add(const CLSID& clsid, LONG id, const SString& text, bool readOnly) {
  for (auto& r : m_records)
    if (r.clsid == clsid && r.id == id) {
      r.text = text;
      r.readOnly = readOnly;
      return;
    }
  m_records.push_back(SRepExaRecord{clsid, id, text, readOnly});
}

const SRepExaRecord* SRepExaIntf::Find(const CLSID& clsid, LONG id) const {
  // The record returned lies in the table itself and does not outlive Clear.
  for (auto& r : m_records)
    if (r.clsid == clsid && r.id == id) return &r;
  return nullptr;
}

namespace {
std::set<GUID>& SubObjectClasses() {
  // Made on first use, so classes can be registered from static initialisers in other sources
  // whatever order those run in.
  static std::set<GUID> s;
  return s;
}
// The open dialog of each object. An entry holds a reference to its object:
// the object cannot go and leave its address to a new object, which would
// then meet the old object's dialog.
std::map<ISRepObject*, void*>& Dialogs() {
  static std::map<ISRepObject*, void*> m;
  return m;
}
}  // namespace

void SRepRegisterSubObjectClass(const CLSID& clsid, bool isSubObject) {
  if (isSubObject) SubObjectClasses().insert(clsid);
  else SubObjectClasses().erase(clsid);
}

bool SRepIsSubObjectClass(const CLSID& clsid) { return SubObjectClasses().count(clsid) != 0; }

void* SRepDialogMap::Find(ISRepObject* obj) {
  auto it = Dialogs().find(obj);
  return it == Dialogs().end() ? nullptr : it->second;
}

void SRepDialogMap::Add(ISRepObject* obj, void* dialog) {
  if (!obj) return;
  if (!dialog) {
    Remove(obj);
    return;
  }
  // Only a new entry takes a reference. Changing the dialog of a known object keeps the single one
  // that Remove later gives back.
  auto [it, added] = Dialogs().try_emplace(obj, dialog);
  if (added) obj->AddRef();
  else it->second = dialog;
}

void SRepDialogMap::Remove(ISRepObject* obj) {
  auto it = Dialogs().find(obj);
  if (it == Dialogs().end()) return;
  Dialogs().erase(it);
  obj->Release();  // last: the object may go with it
}

// ---- SRepColIterator -------------------------------------------------------------------
SRepColIterator::SRepColIterator(ISRepObject* obj, LONG id) {
  // Without an object or its collection the iterator stays empty, and Next returns null from the
  // start.
  if (!obj || obj->GetCollection(id, &m_col) != S_OK) return;
  m_obj = obj;
  m_obj->AddRef();
  for (LONG i = 0, n = m_col->GetCount(); i < n; ++i) {
    ISRepObject* o = nullptr;
    // The reference that Item hands over is kept in the list, so the objects stay alive even if
    // they leave the collection during the walk.
    if (m_col->Item(i, &o) == S_OK) m_items.push_back(o);
  }
  m_col->Advise(this);
}

SRepColIterator::~SRepColIterator() {
  // Comes first, so that no notice from the collection arrives while the list is being released.
  Unadvise();
  for (ISRepObject* o : m_items)
    if (o) o->Release();
  ISRepClassCol* col = m_col;
  m_col = nullptr;
  if (col) col->Release();
  ISRepObject* obj = m_obj;
  m_obj = nullptr;
  if (obj) obj->Release();
}

void SRepColIterator::Unadvise() {
  if (m_col) m_col->Unadvise(this);
}

ISRepObject* SRepColIterator::Next() {
  while (m_at < m_items.size()) {
    ISRepObject* o = m_items[m_at++];
    // Empty slots are objects removed before their turn. The result is borrowed: the iterator
    // keeps its reference until it is destroyed, even after it has moved on.
    if (o) return o;
  }
  return nullptr;
}

HRESULT SRepColIterator::OnObjColRemove(ISRepClassCol*, ISRepObject* obj) {
  // Only objects still to come are dropped, so a loop may remove the object it has just been given
  // and go on using it. With m_at at 1, removing item 0 changes nothing, while removing item 2
  // clears its slot.
  for (std::size_t i = m_at; i < m_items.size(); ++i)
    if (m_items[i] == obj) {
      // The slot is cleared and not erased, which keeps m_at and the later positions valid.
      m_items[i] = nullptr;
      obj->Release();
    }
  return S_OK;
}

HRESULT SRepColIterator::OnObjColDelete(ISRepClassCol*) {
  // Drops all that is still to come, so the next call to Next returns null; objects already handed
  // out stay referenced.
  for (std::size_t i = m_at; i < m_items.size(); ++i)
    if (m_items[i]) {
      m_items[i]->Release();
      m_items[i] = nullptr;
    }
  return S_OK;
}

// ---- SRepDataSource ---------------------------------------------------------------------
UINT SRepDataSource::RepositoryFormat() {
  static const UINT format = RegisterClipboardFormatW(FormatName);
  return format;
}

void* SRepDataSource::operator new(std::size_t size) {
  void* p = ::operator new(size, std::nothrow);
  // The non-throwing allocation is used so that a failure surfaces as the library's own exception
  // type instead of std::bad_alloc.
  if (!p) throw SEOutOfMemory("void *__cdecl SRepDataSource::operator new(unsigned int)", "rep/h/repdobj", 53);
  return p;
}

void SRepDataSource::operator delete(void* p) { ::operator delete(p); }

SRepDataSource::SRepDataSource(HWND wnd, ISRepSession* session)
    : m_wnd(wnd), m_session(session), m_root(new SRepRootObject()), m_pData(SDataObject::Create()) {
  if (m_session) m_session->AddRef();
  static_cast<SRepObject*>(m_root)->AddRef();
}

SRepDataSource::~SRepDataSource() {
  // Given up before the root, because its delayed renderer reads the objects through m_root.
  m_pData->Release();
  static_cast<SRepObject*>(m_root)->ReleaseAll();
  static_cast<SRepObject*>(m_root)->Release();
  if (m_session) m_session->Release();
}

HRESULT SRepDataSource::RenderData(SOutputStream& out) const {
  std::vector<ISRepObject*> objects;
  for (SRepObject* o : m_root->OneSidedCollection(SRepRootCarried)->Items()) objects.push_back(o);
  // (A copy, written whenever a reader asks for it: it makes no step in the
  // session it comes from.)
  return SRepStreamManager().Save(out, objects, SRepStreamManager::Purpose::kCopy);
}

int SRepDataSource::GetObjectCount() const { return m_root->OneSidedCollection(SRepRootCarried)->GetCount(); }

ULONG SRepDataSource::Release() {
  ULONG n = --m_cRef;
  if (n == 0) delete this;
  return n;
}

HRESULT SRepDataSource::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISRepDataSrc) {
    *ppv = static_cast<ISRepDataSrc*>(this);
  } else if (iid == IID_IDataObject) {
    *ppv = static_cast<IDataObject*>(this);
  } else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT SRepDataSource::GetWindow(HWND* out) {
  if (!out) return E_POINTER;
  *out = m_wnd;
  return S_OK;
}

HRESULT SRepDataSource::ContainsData(DWORD* out) {
  // Asked with nothing to fill (a drop target done with the data): the
  // data stays readable.
  if (!out) return S_OK;
  *out = static_cast<DWORD>(GetObjectCount());
  // An empty source still writes its count of 0 and signals it by S_FALSE, which is a success
  // code: FAILED does not catch it.
  return *out == 0 ? S_FALSE : S_OK;
}

HRESULT SRepDataSource::GetRoot(ISRepObject** out) {
  if (!out) return E_POINTER;
  *out = static_cast<SRepObject*>(m_root);
  m_root->AddRef();
  return S_OK;
}

HRESULT SRepDataSource::GetSession(ISRepSession** out) {
  if (!out) return E_POINTER;
  *out = m_session;
  if (!m_session) return S_FALSE;
  m_session->AddRef();
  return S_OK;
}

HRESULT SRepDataSource::InitRootObj(const std::vector<ISRepObject*>& objects) {
  // Null pointers and objects already carried are skipped, so an object listed twice is written
  // once.
  SRepCollection* carried = m_root->OneSidedCollection(SRepRootCarried);
  for (ISRepObject* o : objects)
    if (o && carried->GetPos(o) < 0) carried->Insert(o, -1);
  // The objects are written only when a reader asks for them: a copy costs
  // no stream, a paste in this process reads the objects themselves.
  return RegisterFormat(FORMATETC{CLIPFORMAT(RepositoryFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                        [this](const FORMATETC&, STGMEDIUM* medium) {
                          // The renderer holds this without counting it, so it depends on the
                          // source still being alive when the data is asked for.
                          SOutputGlobal bytes;
                          if (const HRESULT hr = RenderData(bytes); FAILED(hr)) return hr;
                          HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.GetSize());
                          if (!mem) return E_OUTOFMEMORY;
                          // A moveable block has no fixed address until it is locked. With nothing
                          // written there are no bytes to copy, and the lock is skipped.
                          if (bytes.GetSize()) std::memcpy(GlobalLock(mem), bytes.GetData(), bytes.GetSize());
                          GlobalUnlock(mem);
                          medium->tymed = TYMED_HGLOBAL;
                          // The block now belongs to the medium and is not freed here.
                          medium->hGlobal = mem;
                          return S_OK;
                        });
}

HRESULT SRepDataSource::RegisterFormat(const FORMATETC& format, SDataObject::Render render) {
  return m_pData->SetDelayed(format, std::move(render));
}

HRESULT SRepDataSource::RegisterGlobalData(CLIPFORMAT format, const void* bytes, std::size_t size) {
  return m_pData->SetGlobal(format, bytes, size);
}

HRESULT SRepDataSource::RegisterData(const FORMATETC& format, STGMEDIUM* medium) {
  return m_pData->SetMedium(format, medium);
}

// OLE takes its own reference to the source and asks for the delayed data later. The calling
// thread must have initialised OLE.
HRESULT SRepDataSource::SetClipboard() { return OleSetClipboard(static_cast<IDataObject*>(this)); }

HRESULT SRepObjIteratorBase::Init(ISRepDataSrc* src) {
  // Cleared before the checks, so a failed call does not leave the iterator on its earlier
  // objects.
  Clear();
  if (!src) return E_POINTER;
  ISRepObject* root = nullptr;
  HRESULT hr = src->GetRoot(&root);
  // The caller needs a failure code here, so S_FALSE, or success with a null root, becomes E_FAIL.
  if (hr != S_OK || !root) return FAILED(hr) ? hr : E_FAIL;
  ISRepClassCol* col = nullptr;
  hr = root->GetCollection(SRepRootCarried, &col);
  root->Release();
  if (FAILED(hr)) return hr;
  hr = Init(col, false);
  col->Release();
  return hr;
}
