/*
 * Keeps a graph of counted objects whose links are stored on both sides: a member under id in one
 * object has its counterpart under id ^ SRepReverseBit in the other. Attribute and collection
 * changes usually check the state, ask RouteOf where the change belongs, and then either leave an
 * action with a lockout or record the inverse and store at once. The Raw functions make no record
 * themselves and are what those actions run. Sinks are called from a copied, counted list after
 * the stored state is complete. Parents are plain pointers set by owning links, and ReleaseAll
 * drops links, sinks and replication.
 */
#include "kvrep/srepobject.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <set>
#include <span>

#include "kvrep/srepalloc.h"
#include "kvrep/srepfaces.h"
#include "kvrep/srepsession.h"
#include "kvrep/sreptypelib.h"

namespace {
// Holds a counted reference for the length of a scope.
template <class T>
struct Hold {
  T* p;
  explicit Hold(T* x) : p(x) {
    if (p) p->AddRef();
  }
  ~Hold() {
    if (p) p->Release();
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

// A position out of range means the end. With a count of 3, both -1 and 7 give 3, while 3 itself
// stays, being a valid place to insert.
int Clamp(int pos, int count) { return pos < 0 || pos > count ? count : pos; }

// What a member reads as when its definition gives no default. Types without a case of their own
// are converted from a LONG zero; SRepVT_EMPTY leaves the variant as constructed.
SRepVariant ZeroOf(WORD type) {
  SRepVariant v;
  switch (type) {
    case SRepVT_STRING: v.SetSTRING(SString()); break;
    case SRepVT_TEXT: v.SetTEXT(SString()); break;
    case SRepVT_BINARY: v.SetBINARY({}); break;
    case SRepVT_POINT: v.SetPOINT({}); break;
    case SRepVT_RECT: v.SetRECT(SRep_Rect{}); break;
    case SRepVT_PTLIST: v.SetPLst({}); break;
    case SRepVT_OID: v.SetOID({}); break;
    case SRepVT_IOBJECT: v.SetIOBJECT(nullptr); break;
    case SRepVT_EMPTY: break;
    default: SRepToVariant(static_cast<LONG>(0), type, v); break;
  }
  return v;
}

// Compares by family, not by exact type: an integer kind fits each of the integer, flag, boolean
// and date types, and STRING and TEXT stand in for each other. Nothing is converted, so a dynamic
// member may come to hold a kind other than the declared one.
bool KindFits(WORD type, const SRepVariant& v) {
  switch (type) {
    case SRepVT_SHORT:
    case SRepVT_LONG:
    case SRepVT_BOOL:
    case SRepVT_FLAGS:
    case SRepVT_DATE:
    case SRepVT_BYTE: return v.IsIntegerKind();
    case SRepVT_STRING:
    case SRepVT_TEXT: return v.GetType() == SRepVT_STRING || v.GetType() == SRepVT_TEXT;
    default: return v.GetType() == type;
  }
}

// How a change reaches the object: stored (and recorded when a creation
// context is open) or deferred as a pending record of a lockout context.
enum class Route { Direct, Record, Pending };
// Without a context the change is Direct, in a Create context Record, and in a Lockout Pending
// unless the object belongs to that lockout. Other kinds give Direct. The context is handed out
// for Direct as well, because RecordDone has to keep the changes of objects that are new in a
// lockout.
Route RouteOf(const SRepObject* obj, SRepContext** ctxOut) {
  SRepSession* s = obj->GetSessionImpl();
  SRepContext* ctx = s ? s->Current() : nullptr;
  *ctxOut = ctx;
  if (!ctx) return Route::Direct;
  if (ctx->GetKind() == SRepContext::Kind::Create) return Route::Record;
  if (ctx->GetKind() == SRepContext::Kind::Lockout &&
      !ctx->IsObjectInContext(const_cast<ISRepObjectBase*>(static_cast<const ISRepObjectBase*>(obj))))
    return Route::Pending;
  return Route::Direct;
}

// Whether an insertion that a lockout does not hold back (one side is new
// in it, and the lockout holds back no change of such an object) first
// makes what the lockout holds back: when the other side was there before
// the lockout, that one changes at once, as a setter that stores at once
// changes its object, and so after the held-back changes, as when the same
// changes are given directly (a link made in a lockout joined its end
// symbols before their held-back changes were made).
bool MakesPendingFirst(SRepContext* ctx, SRepObject* a, SRepObject* b) {
  return ctx && ctx->GetKind() == SRepContext::Kind::Lockout && ctx->HasPending() &&
         !(ctx->IsObjectInContext(a) && ctx->IsObjectInContext(b));
}

// Keeps a record of a change already made in the open context, if any.
void RecordDone(SRepContext* ctx, SRepActionPtr action) {
  // While a context is applying, the action being run turns itself into its own inverse, so a
  // second record would double it. Without a context the action is simply destroyed.
  if (!ctx || ctx->GetKind() == SRepContext::Kind::Applying) return;
  ctx->AddDone(std::move(action));
}

// Insertion (or removal) of one member, both sides.
class SRepActionCol final : public SRepActionBase, public SRepPooled<SRepActionCol> {
 public:
  // insertNext names what the next run does: the record of an insertion already made gets false,
  // so that it removes first, and a held-back insertion gets true. Both ends are counted, so the
  // record can outlive their last outside holder.
  SRepActionCol(SRepObject* a, LONG id, SRepObject* b, int posA, int posB, bool insertNext)
      : m_a(a),
        m_b(b),
        m_colA(a->FindCollection(id)),
        m_colB(b->FindCollection(id ^ SRepReverseBit)),
        m_id(id),
        m_posA(posA),
        m_posB(posB),
        m_insert(insertNext) {
    m_type = SRepAction_Collection;
    m_a->AddRef();
    m_b->AddRef();
  }
  ~SRepActionCol() override {
    m_a->Release();
    m_b->Release();
  }
  // Runs one way and then turns into its inverse, so one record serves undo and redo. The link is
  // looked up first: inserting one that is there, or removing one that is not, only flips the
  // direction.
  HRESULT Execute() override {
    bool linked = SRepObject::IsLinked(m_a, m_id, m_b);
    if (m_insert) {
      if (!linked) SRepObject::RawLink(m_a, m_id, m_b, m_posA, m_posB);
    } else if (linked) {
      // RawUnlink writes back where each side really stood, and the next insertion uses these
      // positions.
      SRepObject::RawUnlink(m_a, m_id, m_b, &m_posA, &m_posB);
    }
    m_insert = !m_insert;
    return S_OK;
  }
  bool IsEmpty() override { return false; }
  // Through the collection, as a caller outside the lockout inserts or removes.
  bool MakeChange(HRESULT& hr) override {
    SRepCollection* col = m_a->FindCollection(m_id);
    if (!col) return false;
    if (m_insert) {
      // Other held-back changes may have shortened the collection since the position was noted.
      // With 2 members left, a noted 5 becomes -1, an append, where Insert would otherwise answer
      // DISP_E_BADINDEX.
      hr = SRepObject::IsLinked(m_a, m_id, m_b) ? S_FALSE : col->Insert(m_b, m_posA > col->GetCount() ? -1 : m_posA);
    } else {
      // The member is looked up anew, since its noted position may have shifted; one that has
      // already gone gives S_FALSE.
      const int at = col->IndexOf(m_b);
      hr = at < 0 ? S_FALSE : col->Remove(at);
    }
    return true;
  }
  SString GetMessageW() override { return SString(m_insert ? "Inserting an object" : "Removing an object"); }
  void CollectObjects(SRepObjectBag& objects) override {
    objects.Add(m_a);
    objects.Add(m_b);
  }
  void Prefetch() const override {
    m_a->Prefetch();
    m_b->Prefetch();
    __builtin_prefetch(m_colA);
    __builtin_prefetch(m_colB);
  }
  bool IsInsertNext() const { return m_insert; }
  SRepObject* Owner() const { return m_a; }
  SRepObject* Member() const { return m_b; }
  LONG Id() const { return m_id; }

 private:
  SRepObject* m_a;
  SRepObject* m_b;
  // The two sides' collections when the record was made (an object keeps
  // its collections as long as it lives), for Prefetch alone.
  const SRepCollection* m_colA;
  const SRepCollection* m_colB;
  LONG m_id;
  int m_posA, m_posB;
  bool m_insert;
};

class SRepActionColMove final : public SRepActionBase {
 public:
  // from and to belong to the next run. After a move from 1 to 4 the record is made with from 4
  // and to 1; Execute takes the move back, and the swap readies it to go from 1 to 4 again.
  SRepActionColMove(SRepObject* a, LONG id, int from, int to) : m_a(a), m_id(id), m_from(from), m_to(to) {
    m_type = SRepAction_CollectionMove;
    m_a->AddRef();
  }
  ~SRepActionColMove() override { m_a->Release(); }
  HRESULT Execute() override {
    SRepCollection* col = m_a->Collection(m_id);
    int n = col->GetCount();
    if (m_from < 0 || m_from >= n || m_to < 0 || m_to >= n) return E_FAIL;
    // Goes through Move and not a raw function, so the sinks hear of it. Move's own RecordDone
    // keeps nothing while the current context is applying.
    col->Move(m_from, m_to);
    std::swap(m_from, m_to);
    return S_OK;
  }
  SString GetMessageW() override { return SString("Moving an object"); }
  void CollectObjects(SRepObjectBag& objects) override { objects.Add(m_a); }
  bool MakeChange(HRESULT& hr) override {
    SRepCollection* col = m_a->FindCollection(m_id);
    if (!col) return false;
    hr = col->Move(m_from, m_to);
    return true;
  }

 private:
  SRepObject* m_a;
  LONG m_id;
  int m_from, m_to;
};

// Creation or deletion of one object.
class SRepActionLife final : public SRepActionBase, public SRepPooled<SRepActionLife> {
 public:
  // deleteNext is what the next run does. Delete records false, for the object is already deleted
  // by then and the first run has to restore it.
  SRepActionLife(SRepObject* obj, bool deleteNext) : m_obj(obj), m_delete(deleteNext) {
    m_type = SRepAction_Life;
    m_obj->AddRef();
  }
  ~SRepActionLife() override { m_obj->Release(); }
  HRESULT Execute() override {
    // Only the object's own state changes here. Its links come back through the separate records
    // that Delete makes for each of them.
    m_obj->RawSetDeleted(m_delete);
    m_delete = !m_delete;
    return S_OK;
  }
  SString GetMessageW() override { return SString(m_delete ? "Deleting an object" : "Restoring an object"); }
  void Prefetch() const override { m_obj->Prefetch(); }
  SRepObject* Object() const { return m_obj; }

 private:
  SRepObject* m_obj;
  bool m_delete;
};
}  // namespace

SRepActionPtr SRepMakeLifeAction(SRepObject* obj, bool deleteNext) {
  return std::make_unique<SRepActionLife>(obj, deleteNext);
}

SRepObject* SRepLifeActionObject(SRepActionBase* action) {
  // The type tag is a cheap first test; the cast still guards against another action class that
  // carries the same tag.
  if (!action || action->m_type != SRepAction_Life) return nullptr;
  auto* life = dynamic_cast<SRepActionLife*>(action);
  return life ? life->Object() : nullptr;
}

// ---- interface tables ----------------------------------------------------------
HRESULT SRepQueryTable(void* object, IUnknown* unk, const SRepIntfEntry* table, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  // The table ends at an entry with a null iid. An entry whose test refuses the object is passed
  // over and the search goes on, so one iid may appear several times with different tests. Offsets
  // are in bytes from object, which must therefore point to the class they were measured in.
  for (const SRepIntfEntry* e = table; e && e->iid; ++e) {
    if (*e->iid != iid) continue;
    if (e->test && !e->test(object)) continue;
    *ppv = static_cast<char*>(object) + e->offset;
    // With a null unk the pointer goes out uncounted, and the reference is the caller's business.
    if (unk) unk->AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// ---- SRepCollection -------------------------------------------------------------
namespace {
// Never destroyed: collections of objects that outlive static destruction
// still give their blocks back to it.
SRepObjectAllocator& CollectionPool() {
  static auto* pool = new SRepObjectAllocator(sizeof(SRepCollection), 256, "SRepCollection");
  return *pool;
}
}  // namespace

void* SRepCollection::operator new(std::size_t size) {
  // Blocks of exactly this size come from the pool. The size test in operator delete must stay the
  // same as this one, or a block would go back to the wrong allocator.
  return size == sizeof(SRepCollection) ? CollectionPool().Alloc() : ::operator new(size);
}

void SRepCollection::operator delete(void* p, std::size_t size) noexcept {
  if (size == sizeof(SRepCollection))
    CollectionPool().Free(p);
  else
    ::operator delete(p);
}

// For a collection of an SRepObject, ReleaseAll has already emptied both lists by the time the
// object deletes it. The loops give back whatever is still held, as m_items itself counts nothing.
SRepCollection::~SRepCollection() {
  for (ISRepClassColSink* s : m_sinks) s->Release();
  for (SRepObject* o : m_items) o->Release();
}

HRESULT SRepCollection::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISRepClassCol) {
    *ppv = static_cast<ISRepClassCol*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// A collection has no count of its own: a reference to it is one to its owner. Whoever holds a
// collection keeps the whole object alive, and so the collection can't go before its holders do.
ULONG SRepCollection::AddRef() { return m_owner->AddRef(); }
ULONG SRepCollection::Release() { return m_owner->Release(); }

HRESULT SRepCollection::Item(LONG pos, ISRepObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (pos < 0 || pos >= GetCount()) return DISP_E_BADINDEX;
  *out = m_items[static_cast<std::size_t>(pos)];
  (*out)->AddRef();
  return S_OK;
}

LONG SRepCollection::GetPos(ISRepObject* obj) {
  SRepObject* o = SRepObject::FromInterface(obj);
  return o ? IndexOf(o) : -1;
}

// Makes its refusals before anything is changed, then leaves the link with the lockout or records
// and makes it. pos runs from 0 to the count, and -1 also means the end: with 3 members, -1 and 3
// both append.
HRESULT SRepCollection::Insert(ISRepObject* obj, LONG pos) {
  if (!obj) return E_POINTER;
  SRepObject* b = SRepObject::FromInterface(obj);
  if (!b) return E_INVALIDARG;
  if (pos < -1 || pos > GetCount()) return DISP_E_BADINDEX;
  // A one-sided collection counts its members but leaves no trace in them. There is no
  // counterpart, parent, record or sink call, and the deleted and read-only checks below do not
  // apply.
  if (m_oneSided) {
    if (IndexOf(b) >= 0) return E_INVALIDARG;
    b->AddRef();
    m_items.Insert(pos < 0 ? m_items.size() : static_cast<std::size_t>(pos), b);
    return S_OK;
  }
  SRepObject* a = m_owner;
  if (a->IsDeleted() || b->IsDeleted()) return CO_E_OBJNOTCONNECTED;
  if (pos < -1 || pos > GetCount()) return DISP_E_BADINDEX;
  if (SRepObject::IsLinked(a, m_id, b)) return E_INVALIDARG;
  SRepSession* s = a->GetSessionImpl();
  // Objects of two different sessions can't be linked, but an object that has no session yet may
  // be linked to one that has.
  if (s && b->GetSessionImpl() && s != b->GetSessionImpl()) return E_INVALIDARG;
  if (s && s->IsReadOnly()) return SREP_E_READONLY;
  // A definition narrows the class of the members, with GUID_NULL accepting every class. An id
  // without a definition is not narrowed at all.
  if (SRepRegistry* reg = a->GetRegistry())
    if (SRepClassColDef* def = reg->GetClassColDef(m_id)) {
      CLSID el{};
      def->GetElementClass(&el);
      if (el != GUID_NULL && !SRepIsKindOf(obj, el)) return E_INVALIDARG;
      // A single-object reference takes a second member only through SetObject.
      if ((def->GetDefFlags() & SRepCol_Single) && GetCount() > 0) return E_INVALIDARG;
    }
  // The other side may be a single reference too. Then b is refused here when it already has a
  // counterpart under the reverse id, however much room this collection has.
  if (SRepRegistry* reg = b->GetRegistry())
    if (SRepClassColDef* def = reg->GetClassColDef(m_id ^ SRepReverseBit))
      if ((def->GetDefFlags() & SRepCol_Single) && b->Collection(m_id ^ SRepReverseBit)->GetCount() > 0)
        return E_INVALIDARG;
  SRepContext* ctx = nullptr;
  Route r = RouteOf(a, &ctx);
  // RouteOf looked at the owner alone. A member that is new in the lockout is enough to let the
  // link be made at once.
  if (r == Route::Pending && ctx->IsObjectInContext(obj)) r = Route::Direct;
  // The position on the other side is left at -1, which Clamp reads as the end when the link is
  // made.
  if (r == Route::Pending) return ctx->AddAction(std::make_unique<SRepActionCol>(a, m_id, b, pos, -1, true));
  if (MakesPendingFirst(ctx, a, b)) {
    s->MakeLockoutPending();
    // The changes just made may include this very link, or may have shortened the collection, so
    // both conditions are looked at again. A position now past the end turns into an append.
    if (SRepObject::IsLinked(a, m_id, b)) return E_INVALIDARG;
    if (pos > GetCount()) pos = -1;
  }
  // Both positions become real indexes before the record is made, so that the record and RawLink
  // agree. A later removal then finds each member where the record says, without a search.
  int posA = pos < 0 ? GetCount() : pos;
  int posB = b->Collection(m_id ^ SRepReverseBit)->GetCount();
  // Recorded first: a hook that throws still leaves an undoable change.
  RecordDone(ctx, std::make_unique<SRepActionCol>(a, m_id, b, posA, posB, false));
  SRepObject::RawLink(a, m_id, b, posA, posB);
  return S_OK;
}

HRESULT SRepCollection::Remove(LONG pos) {
  if (pos < 0 || pos >= GetCount()) return DISP_E_BADINDEX;
  SRepObject* a = m_owner;
  if (m_oneSided) {
    // The pointer is taken before the erasure, because the list keeps no reference of its own. The
    // release comes last, since it may destroy the member.
    SRepObject* gone = m_items[static_cast<std::size_t>(pos)];
    m_items.Erase(static_cast<std::size_t>(pos));
    gone->Release();
    return S_OK;
  }
  if (a->IsDeleted()) return CO_E_OBJNOTCONNECTED;
  SRepSession* s = a->GetSessionImpl();
  if (s && s->IsReadOnly()) return SREP_E_READONLY;
  SRepObject* b = m_items[static_cast<std::size_t>(pos)];
  SRepContext* ctx = nullptr;
  Route r = RouteOf(a, &ctx);
  if (r == Route::Pending && ctx->IsObjectInContext(b)) r = Route::Direct;
  if (r == Route::Pending) return ctx->AddAction(std::make_unique<SRepActionCol>(a, m_id, b, pos, -1, false));
  Hold<SRepObject> hold(b);
  int posA = pos;
  // Both positions are read while the link still stands. The record needs them to put each object
  // back at its old place in the other's collection.
  int posB = b->Collection(m_id ^ SRepReverseBit)->IndexOf(a);
  RecordDone(ctx, std::make_unique<SRepActionCol>(a, m_id, b, posA, posB, true));
  SRepObject::RawUnlink(a, m_id, b, &posA, &posB);
  return S_OK;
}

// to is the place in the finished order, as the member is taken out before it is put back. In A B
// C D, moving 0 to 2 leaves B C D and then gives B C A D; moving 2 to 0 restores the first order,
// which is why the record just swaps the two.
HRESULT SRepCollection::Move(LONG from, LONG to) {
  int n = GetCount();
  if (from < 0 || from >= n || to < 0 || to >= n) return DISP_E_BADINDEX;
  if (m_owner->IsDeleted()) return CO_E_OBJNOTCONNECTED;
  if (from == to) return S_FALSE;
  if (m_oneSided) {
    SRepObject* o = m_items[static_cast<std::size_t>(from)];
    m_items.Erase(static_cast<std::size_t>(from));
    m_items.Insert(static_cast<std::size_t>(to), o);
    return S_OK;
  }
  SRepSession* s = m_owner->GetSessionImpl();
  // Move records run through this method as well, so a read-only session lets a move pass while it
  // is applying.
  if (s && s->IsReadOnly() && !s->Applying()) return SREP_E_READONLY;
  SRepContext* ctx = nullptr;
  Route r = RouteOf(m_owner, &ctx);
  if (r == Route::Pending) return ctx->AddAction(std::make_unique<SRepActionColMove>(m_owner, m_id, from, to));
  RecordDone(ctx, std::make_unique<SRepActionColMove>(m_owner, m_id, to, from));
  SRepObject* o = m_items[static_cast<std::size_t>(from)];
  m_items.Erase(static_cast<std::size_t>(from));
  m_items.Insert(static_cast<std::size_t>(to), o);
  m_owner->SetChanged();
  // A sink may advise or unadvise while it is being told. The copy keeps the loop valid, and the
  // references taken for all sinks up front keep alive those still waiting for their turn.
  std::vector<ISRepClassColSink*> sinks = m_sinks;
  for (auto* k : sinks) k->AddRef();
  for (auto* k : sinks) {
    k->OnObjColMove(this, from, to);
    k->Release();
  }
  return S_OK;
}

HRESULT SRepCollection::GetCollectionDef(ISRepClassColDef** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  SRepRegistry* reg = m_owner->GetRegistry();
  SRepClassColDef* def = reg ? reg->GetClassColDef(m_id) : nullptr;
  if (!def) return S_FALSE;
  *out = def;
  return S_OK;
}

HRESULT SRepCollection::GetOwner(ISRepObject** out) {
  if (!out) return E_POINTER;
  *out = m_owner;
  m_owner->AddRef();
  return S_OK;
}

HRESULT SRepCollection::Advise(ISRepClassColSink* sink) {
  if (!sink) return E_POINTER;
  sink->AddRef();
  m_sinks.push_back(sink);
  return S_OK;
}

// Takes away one registration: a sink advised twice needs two calls. SRepObject::Unadvise differs,
// as it drops all entries of the sink.
HRESULT SRepCollection::Unadvise(ISRepClassColSink* sink) {
  auto it = std::find(m_sinks.begin(), m_sinks.end(), sink);
  if (it == m_sinks.end()) return S_FALSE;
  m_sinks.erase(it);
  sink->Release();
  return S_OK;
}

// ---- SRepObject ---------------------------------------------------------------------
namespace {
// The last serial given; objects are made on any thread.
std::atomic<std::uint64_t> g_lastSerial{0};
// fetch_add answers the value before the addition, so the first serial is 1 and 0 is left for
// SRepSerialOf to mean no object. Relaxed order is enough, since the numbers only have to differ.
std::uint64_t NextSerial() { return g_lastSerial.fetch_add(1, std::memory_order_relaxed) + 1; }
}  // namespace

SRepObject::SRepObject(const CLSID& clsid, ISRepSession* session) : m_serial(NextSerial()), m_clsid(clsid) {
  // The object knows its session from the start; it joins the session's
  // objects (and the open step) once constructed, through SetSession.
  m_pSession = SRepSession::FromInterface(session);
}

// A copy takes over the class and the dynamic members, and gets a serial of its own. Links, sinks,
// parent, session and replication are not taken from the source.
SRepObject::SRepObject(const SRepObject& source)
    : ISRepObjectBase(), m_serial(NextSerial()), m_clsid(source.m_clsid), m_dynamic(source.m_dynamic) {}

SRepObject::~SRepObject() {
  // Members and sinks go while the collection objects still stand. Only then is the chain taken
  // down, each collection unhooked from m_cols before it is deleted.
  ReleaseAll();
  while (SRepCollection* c = m_cols) {
    m_cols = c->m_nextCol;
    delete c;
  }
}

ULONG SRepObject::Release() {
  // Kept in a local, since m_cRef may no longer exist once the object has deleted itself.
  ULONG n = --m_cRef;
  if (n == 0) delete this;
  return n;
}

// Callers use the answer as a plain pointer and do not release it, so the interface they started
// from has to keep the object alive.
SRepObject* SRepObject::FromInterface(IUnknown* unk) { return SRepFromInterface<SRepObject>(unk, IID_SRepObjectMem); }

HRESULT SRepObject::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The object's own identity is answered here alone: asked first, it
  // saves the walk through every layer's table (finding the object behind
  // an interface is one of the most frequent questions).
  if (iid == IID_SRepObjectMem || iid == IID_SRepObjectMem2 || iid == IID_SRepObjectMem3) {
    *ppv = this;
    AddRef();
    return S_OK;
  }
  // A layer that answers here has added the reference itself. The AddRef at the end serves only
  // the interfaces handled below.
  HRESULT hr = InternalQueryInterface(iid, ppv);
  if (hr == S_OK) return hr;
  *ppv = nullptr;
  if (iid == IID_IUnknown || iid == IID_ISRepObject || iid == IID_ISRepObjectBase) {
    *ppv = static_cast<ISRepObjectBase*>(this);
  } else if (iid == IID_ISRepSession || iid == IID_SRepSessionImpl) {
    // A question for the session is passed on whole: the session counts itself, so the AddRef
    // below must not be reached.
    if (!m_pSession) return E_NOINTERFACE;
    return m_pSession->QueryInterface(iid, ppv);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

SRepRegistry* SRepObject::GetRegistry() const {
  CLSID id = m_clsid;
  // Asked through the method instead of read from m_clsid, so that an override decides the class.
  // The member's value is the fallback if the call leaves id alone.
  const_cast<SRepObject*>(this)->GetCLSID(&id);
  return SRepRegistry::Find(id);
}

HRESULT SRepObject::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = m_clsid;
  return S_OK;
}

HRESULT SRepObject::GetSession(ISRepSession** out) {
  if (!out) return E_POINTER;
  *out = m_pSession;
  if (!m_pSession) return S_FALSE;
  m_pSession->AddRef();
  return S_OK;
}

HRESULT SRepObject::GetParent(ISRepObject** out) {
  if (!out) return E_POINTER;
  *out = m_pParent;
  if (!m_pParent) return S_FALSE;
  m_pParent->AddRef();
  return S_OK;
}

HRESULT SRepObject::GetParentColl(ISRepClassCol** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!m_pParent) return S_FALSE;
  *out = m_pParent->Collection(m_parentColl);
  (*out)->AddRef();
  return S_OK;
}

// The property map is asked before the registered class definition, so a map entry hides a dynamic
// attribute with the same id. For a known id exactly one of entry and def is set, and for
// Kind::None neither; callers rely on this when they read through one of them without a null test.
SRepObject::Kind SRepObject::Resolve(LONG id, const SPropertyEntry** entry, const SRepAttrDef** def) const {
  *entry = nullptr;
  *def = nullptr;
  if (id == 0) return Kind::None;
  if (const SPropertyEntry* e = SRepFindProperty(GetPropertyMap(), static_cast<DWORD>(id))) {
    *entry = e;
    return e->field ? Kind::Field : Kind::Accessor;
  }
  if (SRepRegistry* reg = GetRegistry())
    if (const SRepAttrDef* d = reg->GetClassDef()->GetAttribute(id)) {
      *def = d;
      return Kind::Dynamic;
    }
  return Kind::None;
}

// Reads what is stored, without the held-back values that GetAttribute lays over it. A dynamic
// member that was never set is missing from m_dynamic and reads as its default.
HRESULT SRepObject::RawGetAttribute(LONG id, SRepVariant* value) {
  if (!value) return E_POINTER;
  const SPropertyEntry* e;
  const SRepAttrDef* d;
  switch (Resolve(id, &e, &d)) {
    case Kind::Field: value->ReleaseData(); return e->field->get(this, *value);
    case Kind::Accessor:
      if (!e->getter) return E_NOTIMPL;
      value->ReleaseData();
      return e->getter(this, *value);
    case Kind::Dynamic: {
      auto it = m_dynamic.find(id);
      if (it != m_dynamic.end()) *value = it->second;
      else return GetAttributeDefault(id, value);
      return S_OK;
    }
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT SRepObject::GetAttribute(LONG id, SRepVariant* value) {
  HRESULT hr = RawGetAttribute(id, value);
  if (hr != S_OK) return hr;
  // Readers see the pending state of a lockout context.
  SRepContext* ctx = m_pSession ? m_pSession->Current() : nullptr;
  if (ctx && ctx->GetKind() == SRepContext::Kind::Lockout)
    ctx->OverlayPending(this, {SRepFacet::Attribute(id)}, *value);
  return S_OK;
}

// Stores without a record and without asking whether the object is deleted, the session read-only
// or a dynamic member marked readOnly; SetAttribute does those checks. Undo records come through
// here. Sinks are told only on S_OK.
HRESULT SRepObject::RawSetAttribute(LONG id, const SRepVariant& value) {
  const SPropertyEntry* e;
  const SRepAttrDef* d;
  HRESULT hr;
  switch (Resolve(id, &e, &d)) {
    case Kind::Field: hr = e->field->set(this, value); break;
    case Kind::Accessor:
      if (!e->setter) return SREP_E_READONLY;
      hr = e->setter(this, value);
      break;
    case Kind::Dynamic:
      if (!KindFits(d->type, value)) return DISP_E_TYPEMISMATCH;
      m_dynamic[id] = value;
      hr = S_OK;
      break;
    default: return DISP_E_MEMBERNOTFOUND;
  }
  if (hr == S_OK) NotifyChange(id);
  return hr;
}

HRESULT SRepObject::SetAttribute(LONG id, const SRepVariant& value) {
  if (IsDeleted()) return CO_E_OBJNOTCONNECTED;
  const SPropertyEntry* e;
  const SRepAttrDef* d;
  Kind k = Resolve(id, &e, &d);
  if (k == Kind::None) return DISP_E_MEMBERNOTFOUND;
  if (m_pSession && m_pSession->IsReadOnly() && !m_pSession->Applying()) return SREP_E_READONLY;
  if (k == Kind::Accessor) {
    // Accessor setters record their own undo.
    if (!e->setter) return SREP_E_READONLY;
    HRESULT hr = e->setter(this, value);
    if (hr == S_OK) NotifyChange(id);
    return hr;
  }
  if (k == Kind::Dynamic) {
    if (d->readOnly) return SREP_E_READONLY;
    if (!KindFits(d->type, value)) return DISP_E_TYPEMISMATCH;
  }
  SRepVariant old;
  HRESULT hr = RawGetAttribute(id, &old);
  if (FAILED(hr)) return hr;
  SRepVariant now;
  if (k == Kind::Field) {
    // A field is converted by really storing the value and reading it back in the field's own
    // type. This is why old was fetched first: each way out that does not keep the change has to
    // put it back.
    hr = e->field->set(this, value);  // checks the kind and converts
    if (FAILED(hr)) return hr;
    e->field->get(this, now);
  } else {
    now = value;
  }
  SRepContext* ctx = nullptr;
  Route r = RouteOf(this, &ctx);
  // (In a lockout that holds pending records of the object a value equal
  // to the stored one may still be a change: those records give another.)
  if (now == old && !(r == Route::Pending && ctx->IsObjectLocked(this))) {
    if (k == Kind::Field) e->field->set(this, old);
    return S_FALSE;
  }
  if (r == Route::Pending) {
    // The stored field must stay as it was while the lockout holds the change. Only the converted
    // value goes into the pending record, and GetAttribute shows it to readers from there.
    if (k == Kind::Field) e->field->set(this, old);
    return ctx->AddAction(std::make_unique<SRepActionAttr>(this, id, now));
  }
  // A dynamic member set for the first time is taken away again by the
  // undo (it read as its default, but was not held).
  const bool absent = k == Kind::Dynamic && !m_dynamic.count(id);
  // absent has to be worked out before this line, which puts the id into the map.
  if (k == Kind::Dynamic) m_dynamic[id] = now;
  // Recorded before the sinks are told, so changes that a sink makes in answer get their records
  // after this one, and a sink that throws leaves this change recorded.
  RecordDone(ctx, std::make_unique<SRepActionAttr>(this, id, old, absent));
  NotifyChange(id);
  return S_OK;
}

// False for fields, accessors and unknown ids, since only a dynamic member can be missing while
// its id is known.
bool SRepObject::LacksDynamicMember(LONG id) const {
  const SPropertyEntry* e;
  const SRepAttrDef* d;
  return Resolve(id, &e, &d) == Kind::Dynamic && !m_dynamic.count(id);
}

// From here on the member reads as its default again. Sinks are told only if a value was really
// held.
void SRepObject::RawDropDynamicMember(LONG id) {
  if (m_dynamic.erase(id)) NotifyChange(id);
}

// A default given by the definition comes first, and an empty one counts as not given. Property
// map entries have no such definition, so they get the zero of their type.
HRESULT SRepObject::GetAttributeDefault(LONG id, SRepVariant* value) {
  if (!value) return E_POINTER;
  const SPropertyEntry* e;
  const SRepAttrDef* d;
  Kind k = Resolve(id, &e, &d);
  if (k == Kind::None) return DISP_E_MEMBERNOTFOUND;
  if (d && !d->defaultValue.IsEmpty()) {
    *value = d->defaultValue;
    return S_OK;
  }
  *value = ZeroOf(e ? e->type : d->type);
  return S_OK;
}

HRESULT SRepObject::HasAttribute(LONG id) {
  const SPropertyEntry* e;
  const SRepAttrDef* d;
  return Resolve(id, &e, &d) == Kind::None ? S_FALSE : S_OK;
}

// S_OK means the member can't be set and S_FALSE that it can. A read-only session answers S_OK for
// each known id; apart from that, a plain field always counts as writable.
HRESULT SRepObject::IsAttrReadOnly(LONG id, const SRepVariant*) {
  const SPropertyEntry* e;
  const SRepAttrDef* d;
  Kind k = Resolve(id, &e, &d);
  if (k == Kind::None) return DISP_E_MEMBERNOTFOUND;
  if (m_pSession && m_pSession->IsReadOnly()) return S_OK;
  if (k == Kind::Accessor && !e->setter) return S_OK;
  if (k == Kind::Dynamic && d->readOnly) return S_OK;
  return S_FALSE;
}

// The chain is kept in rising order of id, so the walk ends at the first id beyond the one sought.
// With collections 2, 5 and 9, a search for 4 stops at 5 and gives null. Nothing is made here,
// unlike in Collection.
SRepCollection* SRepObject::FindCollection(LONG id) const {
  for (SRepCollection* c = m_cols; c && c->m_id <= id; c = c->m_nextCol)
    if (c->m_id == id) return c;
  return nullptr;
}

std::vector<LONG> SRepObject::GetCollectionIds() const {
  std::vector<LONG> ids;
  for (SRepCollection* c = m_cols; c; c = c->m_nextCol)
    if (!c->m_oneSided) ids.push_back(c->m_id);
  return ids;
}

// Walks along the links and not the nodes, so a new collection goes in at the head or in the
// middle by the same two assignments, and the order FindCollection needs is kept. An existing
// collection is answered as it is: oneSided counts only for the first request of an id.
SRepCollection* SRepObject::MakeCollection(LONG id, bool oneSided) {
  SRepCollection** at = &m_cols;
  while (*at && (*at)->m_id < id) at = &(*at)->m_nextCol;
  if (*at && (*at)->m_id == id) return *at;
  auto* c = new SRepCollection(this, id, oneSided);
  c->m_nextCol = *at;
  *at = c;
  return c;
}

SRepCollection* SRepObject::OneSidedCollection(LONG id) { return MakeCollection(id, true); }

SRepCollection* SRepObject::Collection(LONG id) { return MakeCollection(id, false); }

HRESULT SRepObject::GetCollection(LONG id, ISRepClassCol** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (id == 0) return E_INVALIDARG;
  *out = Collection(id);
  // Counting the object is counting the collection, as the collection's Release gives back a
  // reference of its owner.
  AddRef();
  return S_OK;
}

HRESULT SRepObject::HasCollection(LONG id) {
  if (id == 0) return S_FALSE;
  if (FindCollection(id)) return S_OK;
  SRepRegistry* reg = GetRegistry();
  return reg && reg->GetClassColDef(id) ? S_OK : S_FALSE;
}

HRESULT SRepObject::IsCollectionEmpty(LONG id) {
  SRepCollection* c = FindCollection(id);
  return !c || c->GetCount() == 0 ? S_OK : S_FALSE;
}

bool SRepObject::IsOwning(LONG id) const { return IsOwningCollection(id); }

// Only an id without SRepReverseBit can own, and a one-sided collection never does. An id without
// a definition counts as owning, so its members get this object as parent and are deleted with it.
bool SRepObject::IsOwningCollection(LONG id) const {
  if (id & SRepReverseBit) return false;
  if (SRepCollection* c = FindCollection(id))
    if (c->m_oneSided) return false;
  SRepRegistry* reg = GetRegistry();
  SRepClassColDef* def = reg ? reg->GetClassColDef(id) : nullptr;
  return !def || (def->GetDefFlags() & SRepCol_Owning);
}

// Each link is held on both sides, so the shorter side is searched: for a folder of 5000 objects
// and a member that lies in one folder, that is a look at one entry. A side that was never made
// means no link, and none is made by asking.
bool SRepObject::IsLinked(const SRepObject* a, LONG id, const SRepObject* b) {
  SRepCollection* ca = a->FindCollection(id);
  SRepCollection* cb = b->FindCollection(id ^ SRepReverseBit);
  if (!ca || !cb) return false;
  return ca->GetCount() <= cb->GetCount() ? ca->IndexOf(b) >= 0 : cb->IndexOf(a) >= 0;
}

// Sets both sides and the parent before any hook or sink runs, so each of them sees a finished
// link. It does not look for a link already there: callers ask IsLinked first, since a list may
// hold an object only once.
void SRepObject::RawLink(SRepObject* a, LONG id, SRepObject* b, int posA, int posB) {
  Hold<SRepObject> ha(a), hb(b);
  // The same operation leads from either id to the other, so a link can be made or cut starting
  // from either end.
  LONG rid = id ^ SRepReverseBit;
  SRepCollection* ca = a->Collection(id);
  SRepCollection* cb = b->Collection(rid);
  posA = Clamp(posA, ca->GetCount());
  posB = Clamp(posB, cb->GetCount());
  // Each side's collection counts the object it holds, so two linked objects keep each other alive
  // until RawUnlink or ReleaseAll gives the references back.
  b->AddRef();
  ca->m_items.Insert(static_cast<std::size_t>(posA), b);
  a->AddRef();
  cb->m_items.Insert(static_cast<std::size_t>(posB), a);
  // The first owning link decides the parent, and later ones leave it alone. The pointer is not
  // counted: the link keeps the parent alive, and RawUnlink clears the pointer along with that
  // link.
  if (!b->m_pParent && a->IsOwningCollection(id)) {
    b->m_pParent = a;
    b->m_parentColl = id;
  } else if (!a->m_pParent && b->IsOwningCollection(rid)) {
    a->m_pParent = b;
    a->m_parentColl = rid;
  }
  a->SetChanged();
  b->SetChanged();
  if (SRepSession* s = a->GetSessionImpl()) s->SetModified(TRUE);
  a->OnCollectionInsert(id, b, posA);
  b->OnCollectionInsert(rid, a, posB);
  for (auto [col, obj, pos] : {std::tuple{ca, b, posA}, std::tuple{cb, a, posB}}) {
    std::vector<ISRepClassColSink*> sinks = col->m_sinks;
    for (auto* k : sinks) k->AddRef();
    for (auto* k : sinks) {
      k->OnObjColInsert(col, obj, pos);
      k->Release();
    }
  }
}

void SRepObject::RawUnlink(SRepObject* a, LONG id, SRepObject* b, int* posA, int* posB) {
  Hold<SRepObject> ha(a), hb(b);
  LONG rid = id ^ SRepReverseBit;
  SRepCollection* ca = a->Collection(id);
  SRepCollection* cb = b->Collection(rid);
  // The positions given are tried first.
  int pa = posA && *posA >= 0 && *posA < ca->GetCount() && ca->GetAt(*posA) == b ? *posA : ca->IndexOf(b);
  int pb = posB && *posB >= 0 && *posB < cb->GetCount() && cb->GetAt(*posB) == a ? *posB : cb->IndexOf(a);
  // The caller learns the places really found, with -1 for a side that did not hold the link.
  // SRepActionCol keeps them for its next run.
  if (posA) *posA = pa;
  if (posB) *posB = pb;
  if (pa >= 0) ca->m_items.Erase(static_cast<std::size_t>(pa));
  if (pb >= 0) cb->m_items.Erase(static_cast<std::size_t>(pb));
  // Only the link that gave an object its parent takes the parent away; cutting a link under
  // another id leaves it. No other owning link is looked for to provide a new one.
  if (b->m_pParent == a && b->m_parentColl == id) b->m_pParent = nullptr, b->m_parentColl = 0;
  if (a->m_pParent == b && a->m_parentColl == rid) a->m_pParent = nullptr, a->m_parentColl = 0;
  a->SetChanged();
  b->SetChanged();
  if (SRepSession* s = a->GetSessionImpl()) s->SetModified(TRUE);
  a->OnCollectionRemove(id, b);
  b->OnCollectionRemove(rid, a);
  for (auto [col, obj] : {std::pair{ca, b}, std::pair{cb, a}}) {
    std::vector<ISRepClassColSink*> sinks = col->m_sinks;
    for (auto* k : sinks) k->AddRef();
    for (auto* k : sinks) {
      k->OnObjColRemove(col, obj);
      k->Release();
    }
  }
  // Each reference goes only if that side really held the member, and only after the callbacks,
  // which still receive both objects.
  if (pa >= 0) b->Release();
  if (pb >= 0) a->Release();
}

void SRepObject::NotifyChange(LONG id) {
  SetChanged();
  if (m_pSession) m_pSession->SetModified(TRUE);
  OnUpdateAttribute(id);
  // A sink may be advised several times with different masks. This list makes it hear of one
  // change once, by the first entry that wants it.
  std::vector<ISRepObjSink*> told;
  auto sinks = m_sinks;
  for (auto& [k, mask] : sinks) k->AddRef();
  for (auto& [k, mask] : sinks) {
    // One attribute; a sink advised on 0x040E0000 hears every extended attribute.
    const LONG one = static_cast<LONG>(mask & ~SRepAdviseOneAttr);
    bool wants = (mask & SRepAdviseOneAttr)
                     ? one == id || (one == 0x040E0000 && (id & 0x040E0000) == 0x040E0000)
                     : true;
    if (wants && std::find(told.begin(), told.end(), k) == told.end()) {
      told.push_back(k);
      k->OnChange(this, id);
    }
  }
  // Released only after the whole round: a sink destroyed earlier could have its address taken by
  // a new one, and told compares addresses.
  for (auto& [k, mask] : sinks) k->Release();
}

void SRepObject::Flush() {
  auto sinks = m_sinks;
  std::vector<ISRepObjSink*> told;
  for (auto& [k, mask] : sinks) k->AddRef();
  for (auto& [k, mask] : sinks)
    if (std::find(told.begin(), told.end(), k) == told.end()) {
      told.push_back(k);
      k->OnFlush(this);
    }
  for (auto& [k, mask] : sinks) k->Release();
}

// Runs for a first deletion and also when RawSetDeleted repeats one, so sinks hear of both. Each
// sink is called once, whatever masks it was advised with.
void SRepObject::NotifyDelete() {
  std::vector<ISRepObjSink*> told;
  auto sinks = m_sinks;
  for (auto& [k, mask] : sinks) k->AddRef();
  for (auto& [k, mask] : sinks)
    if (std::find(told.begin(), told.end(), k) == told.end()) {
      told.push_back(k);
      k->OnDelete(this, 0);
    }
  for (auto& [k, mask] : sinks) k->Release();
}

void SRepObject::RawSetDeleted(bool deleted) {
  if (deleted == static_cast<bool>(IsDeleted())) return;
  if (deleted) {
    // A sink told of the deletion may give back the last outside reference, and the object is
    // still used after that.
    Hold<SRepObject> h(this);
    m_state |= SRepState_Deleted;
    NotifyDelete();
  } else {
    // Coming back is silent for the object's sinks; only the session is marked as modified.
    m_state &= ~static_cast<DWORD>(SRepState_Deleted);
  }
  if (m_pSession) m_pSession->SetModified(TRUE);
}

// Goes in four steps: sinks are told, children are deleted, the remaining links are cut, and the
// object is marked as deleted. The object itself stays in memory as long as it is counted, which
// lets a record restore it.
HRESULT SRepObject::Delete() {
  if (IsDeleted()) return CO_E_OBJNOTCONNECTED;
  // A sink or a child may ask for the same deletion while it is going on. The Deleting state ends
  // that circle here.
  if (IsDeleting()) return S_FALSE;
  if (m_pSession && m_pSession->IsReadOnly()) return SREP_E_READONLY;
  Hold<SRepObject> h(this);
  m_state |= SRepState_Deleting;
  // Told first, while the links and children are still in place to be read.
  NotifyDelete();
  for (SRepCollection* col = m_cols; col; col = col->m_nextCol) {
    std::vector<ISRepClassColSink*> sinks = col->m_sinks;
    for (auto* k : sinks) k->AddRef();
    for (auto* k : sinks) {
      k->OnObjColDelete(col);
      k->Release();
    }
  }
  // Children of owning collections go with the object. The ids are taken
  // first (a child's deletion may add a collection); an object has a
  // handful, kept on the stack: deleting a whole diagram allocates nothing
  // here per object.
  std::array<LONG, 16> few{};
  std::vector<LONG> many;
  std::size_t count = 0;
  for (const SRepCollection* col = m_cols; col; col = col->m_nextCol) {
    const LONG id = col->m_id;
    // The seventeenth id moves the first sixteen over and is then added behind them, so many holds
    // all 17 and few is no longer read. With sixteen or fewer, many stays empty and the span
    // points into few.
    if (count == few.size()) many.assign(few.begin(), few.end());
    if (count < few.size()) few[count] = id;
    else many.push_back(id);
    ++count;
  }
  const std::span<const LONG> ids(many.empty() ? few.data() : many.data(), count);
  for (LONG id : ids) {
    if (!IsOwningCollection(id)) continue;
    // Copied, with each child counted, because a child's deletion takes it out of this very
    // collection.
    std::vector<SRepObject*> kids = FindCollection(id)->m_items.ToVector();
    for (SRepObject* k : kids) k->AddRef();
    for (SRepObject* k : kids) {
      // A member that got its parent from another link is not a child of this object and only
      // loses its link below. A child may also have gone already, through the deletion of one of
      // its siblings.
      if (k->m_pParent == this && !k->IsDeleted()) k->Delete();
      k->Release();
    }
  }
  // Every link, both sides, recorded so that undo puts it back in place.
  SRepContext* ctx = nullptr;
  // Only the context is wanted and the route is passed over: the deletion is carried out and
  // recorded at once, in a lockout too.
  RouteOf(this, &ctx);
  for (LONG id : ids) {
    SRepCollection* col = FindCollection(id);
    if (col && col->m_oneSided) {
      while (col->GetCount() > 0) col->Remove(col->GetCount() - 1);
      continue;
    }
    // Goes from the back, so no remaining member changes its index. If A B C is cut as 2, 1, 0 and
    // the records are run from last to first, A, B and C return to 0, 1 and 2.
    while (col && col->GetCount() > 0) {
      SRepObject* other = col->m_items.back();
      Hold<SRepObject> ho(other);
      int pa = col->GetCount() - 1;
      int pb = other->Collection(id ^ SRepReverseBit)->IndexOf(this);
      RecordDone(ctx, std::make_unique<SRepActionCol>(this, id, other, pa, pb, true));
      RawUnlink(this, id, other, &pa, &pb);
    }
  }
  m_state |= SRepState_Deleted;
  m_state &= ~static_cast<DWORD>(SRepState_Deleting);
  // Recorded after the links, so a context that runs its records from last to first has the object
  // alive again before its links return.
  RecordDone(ctx, std::make_unique<SRepActionLife>(this, false));
  if (m_pSession) m_pSession->SetModified(TRUE);
  return S_OK;
}

HRESULT SRepObject::Duplicate(ISRepObject** out, BOOL withChildren) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsDeleted()) return CO_E_OBJNOTCONNECTED;
  SRepRegistry* reg = GetRegistry();
  if (!reg) return REGDB_E_CLASSNOTREG;
  // The copy takes the fields the object stores: in a lockout it is made in
  // a step of its own, which first makes what the lockout holds back (a
  // move of the object held back was left out of the copy, as was every
  // other change a lockout held back before it).
  const SRepLockoutStep step(m_pSession);
  ISRepObject* copy = nullptr;
  HRESULT hr = reg->CreateObject(m_pSession, this, &copy);
  if (FAILED(hr)) return hr;
  SRepObject* c = FromInterface(copy);
  if (!c) {
    copy->Release();
    return E_FAIL;
  }
  // The registry may already have brought the copy into the session; only one that has not joined
  // is handed over.
  if (m_pSession && !c->m_bAdopted) c->SetSession(m_pSession);
  if (withChildren) {
    for (SRepCollection* col = m_cols; col; col = col->m_nextCol) {
      if (!IsOwningCollection(col->m_id)) continue;
      std::vector<SRepObject*> kids = col->m_items.ToVector();
      for (SRepObject* k : kids) {
        // Only children whose parent is this object are copied along. Members that belong to
        // another parent, and links in collections that do not own, are left out of the copy.
        if (k->m_pParent != this) continue;
        ISRepObject* kc = nullptr;
        hr = k->Duplicate(&kc, TRUE);
        if (FAILED(hr)) {
          copy->Release();
          return hr;
        }
        c->Collection(col->m_id)->Insert(kc, -1);
        kc->Release();
      }
    }
  }
  *out = copy;
  return S_OK;
}

HRESULT SRepObject::Advise(DWORD mask, ISRepObjSink* sink) {
  if (!sink) return E_POINTER;
  if (IsDeleted()) return CO_E_OBJNOTCONNECTED;
  sink->AddRef();
  m_sinks.emplace_back(sink, mask);
  return S_OK;
}

// Drops all entries of the sink, whatever their masks, and gives back one reference for each.
HRESULT SRepObject::Unadvise(ISRepObjSink* sink) {
  if (!sink) return E_POINTER;
  bool found = false;
  for (auto it = m_sinks.begin(); it != m_sinks.end();) {
    if (it->first == sink) {
      ISRepObjSink* k = it->first;
      it = m_sinks.erase(it);
      k->Release();
      found = true;
    } else {
      ++it;
    }
  }
  return found ? S_OK : S_FALSE;
}

// The constructor may already have set m_pSession, so m_bAdopted tells whether the object has
// really joined. The first call with that session joins, a repeated one gives S_FALSE, and another
// session is refused until ForgetSession has run.
HRESULT SRepObject::SetSession(ISRepSession* session) {
  if (!session) return E_POINTER;
  SRepSession* s = SRepSession::FromInterface(session);
  if (!s) return E_INVALIDARG;
  if (m_bAdopted) return m_pSession == s ? S_FALSE : E_UNEXPECTED;
  if (m_pSession && m_pSession != s) return E_UNEXPECTED;
  m_pSession = s;
  // Set before Adopt, so that a call coming back from there finds the object already joined.
  m_bAdopted = true;
  s->Adopt(this);
  return S_OK;
}

HRESULT SRepObject::GetModel(ISRepObject** out) {
  if (!out) return E_POINTER;
  SRepObject* top = this;
  // Climbs to the object without a parent, which may be this one. The step limit ends the climb
  // should the parents form a ring.
  for (int depth = 0; top->m_pParent && depth < 10000; ++depth) top = top->m_pParent;
  *out = top;
  top->AddRef();
  return S_OK;
}

// The replication of an object: a small object of its own that names the
// object replicated. It holds the source (counted); the replica holds it.
class SRepReplication final : public ISRepBaseReplication {
 public:
  explicit SRepReplication(ISRepObject* source) : m_source(source) { m_source->AddRef(); }
  ~SRepReplication() { m_source->Release(); }
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (iid != IID_IUnknown && iid != IID_ISRepBaseReplication) return E_NOINTERFACE;
    *ppv = static_cast<ISRepBaseReplication*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_cRef; }
  ULONG Release() override {
    ULONG n = --m_cRef;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetReplicationSource(ISRepObject** out) override {
    if (!out) return E_POINTER;
    *out = m_source;
    m_source->AddRef();
    return S_OK;
  }
  ISRepObject* Source() const { return m_source; }

 private:
  // Starts at zero, so whoever makes the object adds the first reference, as SetReplicationSource
  // does.
  ULONG m_cRef = 0;
  ISRepObject* m_source;
};

HRESULT SRepObject::GetReplicationObject(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = m_pReplication;
  if (!m_pReplication) return S_FALSE;
  m_pReplication->AddRef();
  return S_OK;
}

ISRepObject* SRepObject::GetReplicationSourceObject() const {
  // The cast holds because SetReplicationSource puts nothing but an SRepReplication into the
  // member. The source is answered without adding a reference.
  return m_pReplication ? static_cast<SRepReplication*>(m_pReplication)->Source() : nullptr;
}

// A null source ends the replication. Otherwise the chain of sources is followed first: if A
// already replicates B, then asking B to replicate A walks from A to B, meets this object and is
// refused.
HRESULT SRepObject::SetReplicationSource(ISRepObject* source) {
  if (IsDeleted()) return CO_E_OBJNOTCONNECTED;
  if (source) {
    if (source->IsDeleted()) return CO_E_OBJNOTCONNECTED;
    // A replica of itself, directly or around a chain, would never end a walk.
    for (SRepObject* s = FromInterface(source); s; s = FromInterface(s->GetReplicationSourceObject()))
      if (s == this) return E_INVALIDARG;
  }
  ISRepBaseReplication* old = m_pReplication;
  m_pReplication = nullptr;
  if (source) {
    m_pReplication = new SRepReplication(source);
    m_pReplication->AddRef();
  }
  // Released only once the new record stands and holds its source, so giving the same source again
  // can't drop its last reference in between.
  if (old) old->Release();
  return S_OK;
}

std::uint64_t SRepSerialOf(IUnknown* unk) {
  const SRepObject* o = SRepObject::FromInterface(unk);
  return o ? o->GetSerial() : 0;
}

// One object can be known by several interface pointers. For repository objects the SRepObject
// behind them decides; for others the COM rule does, by which an object always answers
// IID_IUnknown with the same pointer.
bool SRepAreSameObjects(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  SRepObject* oa = SRepObject::FromInterface(a);
  if (oa) return oa == SRepObject::FromInterface(b);
  IUnknown *ua = nullptr, *ub = nullptr;
  a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua));
  b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub));
  bool same = ua && ua == ub;
  if (ua) ua->Release();
  if (ub) ub->Release();
  return same;
}

// Answers its own interface alone; the common ones are left to the second half of
// SRepObject::QueryInterface.
HRESULT SRepRootObject::InternalQueryInterface(REFIID iid, void** ppv) {
  if (iid != IID_ISRepRootObject) return E_NOINTERFACE;
  *ppv = static_cast<ISRepRootObject*>(this);
  AddRef();
  return S_OK;
}

HRESULT SRepRootObject::GetCarried(ISRepClassCol** out) { return GetCollection(SRepRootCarried, out); }

// The carried collection has to be made one-sided here. The base method would make it two-sided on
// the first request, and MakeCollection never changes that afterwards.
HRESULT SRepRootObject::GetCollection(LONG id, ISRepClassCol** out) {
  if (!out) return E_POINTER;
  if (id == SRepRootCarried) {
    *out = OneSidedCollection(id);
    AddRef();
    return S_OK;
  }
  return SRepObjectMem::GetCollection(id, out);
}

HRESULT SRepRootObject::HasCollection(LONG id) {
  return id == SRepRootCarried ? S_OK : SRepObjectMem::HasCollection(id);
}

ISRepContext* SRepObject::GetCurrentContext() const { return m_pSession ? m_pSession->Current() : nullptr; }

// Asks whether a change to this very object would be held back, so an object that is new in the
// lockout answers false.
BOOL SRepObject::InLockoutContext() const {
  SRepContext* ctx = nullptr;
  return RouteOf(this, &ctx) == Route::Pending;
}

BOOL SRepObject::IsInUndoContext() const { return m_pSession && m_pSession->Applying() != nullptr; }

BOOL SRepObject::_IsDeletedOrInContext() const {
  return (m_state & (SRepState_Deleted | SRepState_Deleting)) != 0 || IsInUndoContext();
}

HRESULT SRepObject::GetObject(LONG id, ISRepObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  SRepCollection* c = FindCollection(id);
  if (!c || c->GetCount() == 0) return S_FALSE;
  return c->Item(0, out);
}

HRESULT SRepObject::SetObject(LONG id, ISRepObject* obj) {
  if (IsDeleted()) return CO_E_OBJNOTCONNECTED;
  SRepCollection* c = Collection(id);
  if (obj && c->GetCount() == 1 && c->GetPos(obj) == 0) return S_FALSE;
  while (c->GetCount() > 0) {
    HRESULT hr = c->Remove(c->GetCount() - 1);
    if (FAILED(hr)) return hr;
  }
  return obj ? c->Insert(obj, -1) : S_OK;
}

// The reset is an ordinary SetAttribute, with the same checks, record and sink calls. A dynamic
// member that held another value then holds its default in m_dynamic; it is not dropped from
// there.
HRESULT SRepObject::SetVoid(LONG id) {
  SRepVariant def;
  HRESULT hr = GetAttributeDefault(id, &def);
  if (FAILED(hr)) return hr;
  return SetAttribute(id, def);
}

void SRepObject::ForgetSession() {
  ReleaseAll();
  m_pSession = nullptr;
  m_bAdopted = false;
}

void SRepObject::ReleaseAll() {
  // The collection objects stay (holders of a collection hold the owner);
  // their members and sinks go.
  for (SRepCollection* col = m_cols; col; col = col->m_nextCol) {
    // The list is emptied before the first release, since a release may destroy a member and lead
    // back here. No hook, sink or record is involved, and only this side of a link goes: the other
    // object still holds its own side.
    std::vector<SRepObject*> items = col->m_items.TakeAll();
    std::vector<ISRepClassColSink*> sinks;
    sinks.swap(col->m_sinks);
    for (SRepObject* o : items) o->Release();
    for (ISRepClassColSink* k : sinks) k->Release();
  }
  // Moved out first, for the same reason as the members: a sink released here may call back into
  // the object.
  auto sinks = std::move(m_sinks);
  m_sinks.clear();
  for (auto& [k, mask] : sinks) k->Release();
  m_pParent = nullptr;
  if (ISRepBaseReplication* r = m_pReplication) {
    m_pReplication = nullptr;
    r->Release();
  }
}

// ---- SRepClassColPtr and iterators -------------------------------------------------
SRepClassColPtr::SRepClassColPtr(ISRepObject* obj, LONG id) {
  // GetCollection has already counted the collection for its caller, so m_col takes over that
  // reference without adding one.
  if (obj) obj->GetCollection(id, &m_col);
}

SRepClassColPtr::SRepClassColPtr(ISRepClassCol* col) : m_col(col) {
  if (m_col) m_col->AddRef();
}

SRepClassColPtr& SRepClassColPtr::operator=(const SRepClassColPtr& o) {
  // The new collection is counted before the old one is released, so assigning a pointer to itself
  // can't free what it holds.
  if (o.m_col) o.m_col->AddRef();
  if (m_col) m_col->Release();
  m_col = o.m_col;
  return *this;
}

SRepClassColPtr::~SRepClassColPtr() {
  if (m_col) m_col->Release();
}

ISRepObject* SRepClassColPtr::GetFirst() const { return GetAt(0); }

// Item's reference passes on to the caller. Without a collection, or with a position outside it,
// the answer is null.
ISRepObject* SRepClassColPtr::GetAt(LONG pos) const {
  ISRepObject* o = nullptr;
  if (m_col) m_col->Item(pos, &o);
  return o;
}

HRESULT SRepClassColPtr::ClearAll() {
  if (!m_col) return E_POINTER;
  while (m_col->GetCount() > 0) {
    HRESULT hr = m_col->Remove(m_col->GetCount() - 1);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT SRepObjIteratorBase::Init(ISRepObject* obj, LONG id, bool reverse) {
  Clear();
  if (!obj) return E_POINTER;
  SRepClassColPtr col(obj, id);
  if (!col) return E_FAIL;
  return Init(col.Get(), reverse);
}

// Takes a counted copy of the members, so later insertions and removals do not disturb the walk,
// and a member removed meanwhile still comes up. Clear comes before the null test, so a refused
// Init leaves an empty iterator and not the earlier walk.
HRESULT SRepObjIteratorBase::Init(ISRepClassCol* col, bool reverse) {
  Clear();
  if (!col) return E_POINTER;
  for (LONG i = 0, n = col->GetCount(); i < n; ++i) {
    ISRepObject* o = nullptr;
    if (col->Item(i, &o) == S_OK) m_items.push_back(o);
  }
  // The copy itself is turned round, so the position counts up in both directions: A B C walked in
  // reverse is kept as C B A, and step 0 gives C.
  m_reverse = reverse;
  if (reverse) std::reverse(m_items.begin(), m_items.end());
  return S_OK;
}

// At the end of the walk the answer is S_FALSE with a null pointer. That is a success code, so a
// caller has to look at the pointer as well.
HRESULT SRepObjIteratorBase::Current(REFIID iid, void** out) const {
  if (!out) return E_POINTER;
  *out = nullptr;
  ISRepObject* o = Current();
  return o ? o->QueryInterface(iid, out) : S_FALSE;
}

// The reference stays with the iterator, so the pointer is only sure to be good until the next
// Clear.
ISRepObject* SRepObjIteratorBase::Next() { return m_at < m_items.size() ? m_items[m_at++] : nullptr; }

void SRepObjIteratorBase::Clear() {
  for (ISRepObject* o : m_items) o->Release();
  m_items.clear();
  m_at = 0;
  m_reverse = false;
}

// ---- SRepActionAttr ----------------------------------------------------------------
SRepActionAttr::SRepActionAttr(ISRepObject* obj, LONG id, const SRepVariant& value, bool absent)
    : m_obj(obj), m_id(id), m_value(value), m_absent(absent) {
  m_type = SRepAction_Attr;
  if (m_obj) m_obj->AddRef();
}

SRepActionAttr::~SRepActionAttr() {
  if (m_obj) m_obj->Release();
}

// Swaps the held value with the stored one. When an attribute went from 3 to 7 the record holds 3;
// the first run stores 3 and keeps 7, and the next one stores 7 again.
HRESULT SRepActionAttr::Execute() {
  if (!m_obj) return S_OK;
  SRepVariant now;
  SRepObject* o = SRepObject::FromInterface(m_obj);
  HRESULT hr = o ? o->RawGetAttribute(m_id, &now) : m_obj->GetAttribute(m_id, &now);
  if (FAILED(hr)) return hr;
  // Noted before the change below, for it tells whether the next run has to drop the member again
  // or store a value.
  const bool absentNow = o && o->LacksDynamicMember(m_id);
  if (m_absent && o) {
    o->RawDropDynamicMember(m_id);
  } else {
    // A repository object is set through the raw path, which skips the checks and the record of
    // SetAttribute. On failure the record keeps its value and direction.
    hr = o ? o->RawSetAttribute(m_id, m_value) : m_obj->SetAttribute(m_id, m_value);
    if (FAILED(hr)) return hr;
  }
  m_value = std::move(now);
  m_absent = absentNow;
  return S_OK;
}

// Unlike Execute, this makes the change as an ordinary caller would, with the checks, record and
// notification of SetAttribute, and leaves the held value as it is.
bool SRepActionAttr::MakeChange(HRESULT& hr) {
  if (!m_obj) return false;
  hr = m_obj->SetAttribute(m_id, m_value);
  return true;
}

// True when running the record would change nothing. A record of absence can't be judged by value,
// since a member that holds its default reads the same as one that is not held.
bool SRepActionAttr::IsEmpty() {
  if (!m_obj) return true;
  if (m_absent) {
    const SRepObject* o = SRepObject::FromInterface(m_obj);
    return !o || o->LacksDynamicMember(m_id);
  }
  SRepVariant now;
  return m_obj->GetAttribute(m_id, &now) == S_OK && now == m_value;
}

// ---- commands, checks and typed helpers ----------------------------------------------
HRESULT SRepObject::CanCreateObject(LONG id, const CLSID& clsid, LONG pos, SString* message) {
  auto refuse = [&](const char* why) {
    if (message) *message = SString(why);
    return S_FALSE;
  };
  if (IsDeleted()) return refuse("The object is deleted");
  if (m_pSession && m_pSession->IsReadOnly()) return refuse("The session is read-only");
  if (!SRepRegistry::Find(clsid)) return refuse("The class is not registered");
  SRepCollection* col = FindCollection(id);
  // The collection is looked up but not made. One that does not exist yet counts as empty, so only
  // -1 and 0 pass.
  if (pos < -1 || pos > (col ? col->GetCount() : 0)) return refuse("The position is outside the collection");
  if (SRepRegistry* reg = GetRegistry())
    if (SRepClassColDef* def = reg->GetClassColDef(id)) {
      CLSID el{};
      def->GetElementClass(&el);
      SRepRegistry* made = SRepRegistry::Find(clsid);
      if (el != GUID_NULL && clsid != el && !made->IsKindOf(el)) return refuse("The class does not fit the collection");
    }
  return S_OK;
}

// An editor registered for the attribute decides the wording; without one the variant's own text
// is used. The value comes through GetAttribute, so a change held back by a lockout already shows.
HRESULT SRepObject::GetAttributeText(LONG id, SString* out) {
  if (!out) return E_POINTER;
  SRepVariant v;
  HRESULT hr = GetAttribute(id, &v);
  if (FAILED(hr)) return hr;
  SRepRegistry* reg = GetRegistry();
  SRepAttrEditor* ed = reg ? reg->GetAttrEditor(id) : nullptr;
  *out = ed ? ed->GetText(v) : v.GetAsText();
  return S_OK;
}

namespace {
// An attribute's value converted to the caller's type.
template <class T>
HRESULT AttributeAs(SRepObject* o, LONG id, T& out) {
  SRepVariant v;
  HRESULT hr = o->GetAttribute(id, &v);
  if (FAILED(hr)) return hr;
  return SRepFromVariant(v, out);
}
}  // namespace

HRESULT SRepObject::Get_TEXT(LONG id, SString& out) { return AttributeAs(this, id, out); }

HRESULT SRepObject::Set_CHAR(LONG id, const SString& value) {
  SRepVariant v;
  v.SetSTRING(value);
  return SetAttribute(id, v);
}

HRESULT SRepObject::Get_INT(LONG id, LONG& out) { return AttributeAs(this, id, out); }

HRESULT SRepObject::Get_OID(LONG id, SRepOID_& out) { return AttributeAs(this, id, out); }

HRESULT SRepObject::Set_OID(LONG id, const SRepOID_& value) {
  SRepVariant v;
  v.SetOID(value);
  return SetAttribute(id, v);
}

// Gathers the direct neighbours in both directions, as reverse collections stand in the same
// chain. An object linked under several ids is listed once. When a bag is given, its Add decides,
// so what it held before the call is left out too; otherwise the list itself is searched.
HRESULT SRepObject::GetRelatedObjectList(SRepListObject* list, ISRepObject*, int, SRepBagObject* bag, int, int) {
  if (!list) return E_POINTER;
  for (SRepCollection* col = m_cols; col; col = col->m_nextCol) {
    if (col->m_oneSided) continue;
    for (SRepObject* o : col->m_items) {
      ISRepObject* obj = o;
      if (bag ? !bag->Add(obj) : list->Contains(obj)) continue;
      list->Add(obj);
    }
  }
  return S_OK;
}

// Works out the whole walk in advance, each object before what lies below it, on a stack of its
// own instead of by recursion. The objects in m_items are counted; those on the stack are not yet.
SRepRecursiveFolderIterator::SRepRecursiveFolderIterator(ISRepObject* start, LONG id1, LONG id2) {
  std::vector<ISRepObject*> stack;
  if (start) stack.push_back(start);
  std::set<ISRepObject*> seen;
  while (!stack.empty()) {
    ISRepObject* o = stack.back();
    stack.pop_back();
    // An object reached by two ways, or around a ring, comes up once only, which also makes sure
    // that the walk ends.
    if (!seen.insert(o).second) continue;
    o->AddRef();
    m_items.push_back(o);
    std::vector<ISRepObject*> kids;
    for (LONG id : {id1, id2}) {
      SRepObjIterator it(o, id);
      while (ISRepObject* k = it.Next()) kids.push_back(k);
    }
    // Pushed last to first, so that the first child is taken next. If A holds B and C, then C is
    // pushed before B, and B with everything below it comes ahead of C.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}

SRepRecursiveFolderIterator::~SRepRecursiveFolderIterator() {
  for (ISRepObject* o : m_items) o->Release();
}

ISRepObject* SRepRecursiveFolderIterator::Next() { return m_at < m_items.size() ? m_items[m_at++] : nullptr; }

// ---- names and icons ------------------------------------------------------------------------
SString SRepObject::GetClssName() const {
  CLSID id = m_clsid;
  const_cast<SRepObject*>(this)->GetCLSID(&id);
  // Base classes (registry flag 0) are never what a user sees an object as.
  const SRepRegistry* reg = SRepRegistry::Find(id);
  if (reg && reg->GetFlag() == 0) return SString();
  const SString label = SRepGetClassLabel(id);
  // A label may have several lines, and only the first is the name: "Folder", a line break and
  // more text give "Folder".
  const int end = label.Find(u'\n');
  return end < 0 ? label : label.Left(end);
}

// Takes the first text that is not empty: the value of attribute 0x01000002, the first line of the
// class label, the class name, and at last the class id written out, so an object of an
// unregistered class still gets a text.
SString SRepObject::GetObjShortName() {
  SRepVariant name;
  if (GetAttribute(0x01000002, &name) == S_OK &&
      (name.GetType() == SRepVT_STRING || name.GetType() == SRepVT_TEXT) && !name.GetSTRING().IsEmpty())
    return name.GetSTRING();
  CLSID id = m_clsid;
  GetCLSID(&id);
  SString text = GetClssName();
  if (text.IsEmpty()) text = SRepGetClassName(id);
  if (text.IsEmpty()) text = SString(GuidToString16(id));
  return text;
}

int SRepObject::GetIconIndex() const {
  SRepRegistry* reg = GetRegistry();
  return reg ? reg->GetClassDef()->GetIconIndex() : -1;
}
