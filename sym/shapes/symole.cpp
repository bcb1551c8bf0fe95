/*
 * Hosts an OLE object inside a diagram symbol and carries it in the symbol's blob. The creation
 * calls run through CreateWith, which drops the old object, readies a storage, makes the new
 * object and lets FinishCreate fetch its view and connect the notifications. Drawing needs only
 * the view object, so a picture can be shown even when the object itself could not be loaded.
 * Saving brings the storage up to date and copies its lock bytes into the blob; loading reverses
 * this. Cleanup has to run before the storage is released, because closing a dirty object can call
 * back into SaveObject.
 */
#include "sym/shapes/symole.h"

#include <cstring>
#include <vector>

#include "kvcore/sexception.h"
#include "kvrep/srepsession.h"
#include "sym/foundation/sympropmap.h"
#include "sym/render/symcanv.h"
#include "win/winreg.h"
#include "win/winuser.h"

namespace {

// Storages of items are opened read-write and exclusive.
constexpr DWORD kStorageMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Aspect, index and size words ahead of the storage image.
constexpr std::size_t kHeaderBytes = 12;

// HIMETRIC (0.01 mm) to diagram units (1/7200 inch), truncated toward zero.
LONG FromHimetric(LONG v) { return static_cast<LONG>(static_cast<LONGLONG>(v) * 720 / 254); }

// Writes the low byte first: 0x01020304 becomes 04 03 02 01. Get32 reads the same order back.
void Put32(std::vector<BYTE>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
// The top byte is widened to DWORD before its shift; as a plain int, a byte of 0x80 or more would
// be shifted into the sign bit.
DWORD Get32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

template <class I>
void ReleaseRef(I*& p) {
  // Clearing the pointer makes a repeated call harmless, which the callers rely on when they
  // release m_lpObject again after Cleanup.
  if (p) p->Release();
  p = nullptr;
}

[[noreturn]] void ThrowNoObject(const char* function) {
  throw SECOMException(function, "lib/h/scomwrap", __LINE__, E_POINTER);
}

}  // namespace

KV_SYM_DEFINE_CLASS_TABLES(SSymOle)
KV_SYM_IMPLEMENT_POOL(SSymOle, g_symClasses[SYMCLS_SSymOle].poolBlocks);
KV_SYM_REGISTER(SSymOle, &SSymCreateStd<SSymOle>);

SSymOle::SSymOle(const SSymRect& rect) : SRepFaces(rect, nullptr, CLSID_SSymOle) {}

SSymOle::SSymOle(ISRepSession* session) : SRepFaces(session, CLSID_SSymOle) {}

// The copy's own pointers start at their defaults instead of sharing the source's; the content
// comes over as a blob. The cast is needed because reading the blob can save the source's object
// into its storage first.
SSymOle::SSymOle(const SSymOle& source) : SRepFaces(source) { SetBlobData(const_cast<SSymOle&>(source).GetBlobData()); }

SSymOle::~SSymOle() {
  // Runs in a destructor: nothing may escape.
  try {
    Cleanup();
  } catch (...) {}
  ReleaseStorage();
  // Still set only when Cleanup was cut short by an exception; otherwise Cleanup has released and
  // cleared it.
  ReleaseRef(m_lpObject);
}

// For callers that cannot go on without an object: with none held it throws, so the reference
// returned is never null.
IOleObject& SSymOle::Object() {
  if (!m_lpObject) ThrowNoObject(__PRETTY_FUNCTION__);
  return *m_lpObject;
}

void SSymOle::MarkChanged() {
  SetChanged();
  SetSessionModified();
}

void SSymOle::ReleaseStorage() {
  // The storage is built on the lock bytes, so it goes first.
  m_storage.Release();
  ReleaseRef(m_lpLockBytes);
}

HRESULT SSymOle::PrepareStorage(IStorage* storage) {
  if (storage) {
    // Handing in the storage already held changes nothing; releasing it before attaching it again
    // could destroy it. With another storage the lock bytes stay null, and the blob then carries
    // no image.
    if (storage != m_storage.Get()) {
      ReleaseStorage();
      m_storage.Attach(storage);
    }
    return S_OK;
  }
  ReleaseStorage();
  // The new storage comes with its lock bytes, from which OnGetBlobData later reads the image.
  return m_storage.CreateStorage(kStorageMode, &m_lpLockBytes);
}

// ---- creation ------------------------------------------------------------------------------------

template <class Make>
BOOL SSymOle::CreateWith(IStorage* storage, Make&& make) {
  // The old object goes before the new one is tried, so a failed creation does not bring it back.
  // Cleanup also precedes PrepareStorage because closing the old object may still write to the old
  // storage.
  Cleanup();
  ReleaseRef(m_lpObject);
  HRESULT hr = PrepareStorage(storage);
  if (SUCCEEDED(hr)) {
    void* made = nullptr;
    hr = make(storage ? storage : m_storage.Get(), &made);
    // The result pointer counts only on success; after a failure the null makes FinishCreate
    // answer 0.
    m_lpObject = SUCCEEDED(hr) ? static_cast<IOleObject*>(made) : nullptr;
  }
  return FinishCreate(hr);
}

BOOL SSymOle::Create(REFCLSID clsid, IStorage* storage) {
  return CreateWith(storage, [&](IStorage* s, void** out) {
    return OleCreate(clsid, IID_IOleObject, OLERENDER_DRAW, nullptr, ClientSite(), s, out);
  });
}

BOOL SSymOle::Create(SOleDataObject& data, IStorage* storage, FORMATETC* format, OLERENDER render) {
  IDataObject* object = data.GetIDataObject(FALSE);
  return CreateWith(storage, [&](IStorage* s, void** out) {
    return OleCreateFromData(object, IID_IOleObject, render, format, ClientSite(), s, out);
  });
}

BOOL SSymOle::CreateLink(SOleDataObject& data, IStorage* storage, FORMATETC* format, OLERENDER render) {
  IDataObject* object = data.GetIDataObject(FALSE);
  return CreateWith(storage, [&](IStorage* s, void** out) {
    return OleCreateLinkFromData(object, IID_IOleObject, render, format, ClientSite(), s, out);
  });
}

BOOL SSymOle::CreateStatic(SOleDataObject& data, IStorage* storage, FORMATETC* format, OLERENDER render) {
  IDataObject* object = data.GetIDataObject(FALSE);
  return CreateWith(storage, [&](IStorage* s, void** out) {
    return OleCreateStaticFromData(object, IID_IOleObject, render, format, ClientSite(), s, out);
  });
}

BOOL SSymOle::CreateFromFile(const SString& path, IStorage* storage) {
  return CreateWith(storage, [&](IStorage* s, void** out) {
    // OleCreateFromFile picks the class from the file itself; its class argument is reserved and
    // has to be CLSID_NULL.
    return OleCreateFromFile(CLSID_NULL, path.c_str(), IID_IOleObject, OLERENDER_DRAW, nullptr, ClientSite(), s, out);
  });
}

BOOL SSymOle::CreateLinkFromFile(const SString& path, IStorage* storage) {
  return CreateWith(storage, [&](IStorage* s, void** out) {
    return OleCreateLinkToFile(path.c_str(), IID_IOleObject, OLERENDER_DRAW, nullptr, ClientSite(), s, out);
  });
}

// Takes the result of the creation or load and completes the item around m_lpObject. It answers 0
// when there is no object, no view interface or no advise connection; whatever was set up by then
// stays in the members until the next Cleanup.
BOOL SSymOle::FinishCreate(HRESULT hr) {
  if (FAILED(hr) || !m_lpObject) return 0;
  void* view = nullptr;
  if (m_lpObject->QueryInterface(IID_IViewObject2, &view) == S_OK && view) {
    m_lpViewObject2 = static_cast<IViewObject2*>(view);
    // Both members point to the same view and Cleanup releases each of them, so the second needs a
    // reference of its own. An object with only IViewObject leaves m_lpViewObject2 null, and
    // GetDefaultSize then has no extent to ask for.
    m_lpViewObject = m_lpViewObject2;
    m_lpViewObject->AddRef();
  } else if (m_lpObject->QueryInterface(IID_IViewObject, &view) == S_OK && view) {
    m_lpViewObject = static_cast<IViewObject*>(view);
  } else {
    return 0;
  }
  UpdateObjectType();
  // A static object is only a picture and gets no notifications. For the others the object and its
  // view are connected separately, and Cleanup undoes both.
  if (m_nType != Static) {
    if (FAILED(m_lpObject->Advise(static_cast<IAdviseSink2*>(this), &m_dwConnection))) return 0;
    m_lpViewObject->SetAdvise(DVASPECT_CONTENT, 0, static_cast<IAdviseSink2*>(this));
  }
  OleSetContainedObject(m_lpObject, TRUE);
  return 1;
}

void SSymOle::UpdateObjectType() {
  IOleObject& object = Object();
  void* link = nullptr;
  // The link test comes first, so a link counts as Linked whatever its status bits say. The
  // pointer serves only as the test and is released at once.
  if (object.QueryInterface(IID_IOleLink, &link) == S_OK && link) {
    static_cast<IUnknown*>(link)->Release();
    m_nType = Linked;
    return;
  }
  DWORD status = 0;
  // The condition groups as (status read and not static) ? Embedded : Static, so an object whose
  // status cannot be read counts as Static.
  m_nType = object.GetMiscStatus(DVASPECT_CONTENT, &status) == S_OK && !(status & OLEMISC_STATIC) ? Embedded : Static;
}

void SSymOle::Cleanup() {
  if (m_lpViewObject) {
    // Only the aspects are asked for: the sink is this item, which may be
    // in its destructor already.
    DWORD aspects = 0, advf = 0;
    m_lpViewObject->GetAdvise(&aspects, &advf, nullptr);
    m_lpViewObject->SetAdvise(aspects, 0, nullptr);
  }
  ReleaseRef(m_lpViewObject);
  ReleaseRef(m_lpViewObject2);
  if (m_lpObject) {
    if (m_dwConnection) {
      m_lpObject->Unadvise(m_dwConnection);
      m_dwConnection = 0;
    }
    // Saving on close goes through the client site to SaveObject, which needs both m_lpObject and
    // m_storage; that is why the object is released only afterwards and the storage is left to the
    // caller.
    m_lpObject->Close(OLECLOSE_SAVEIFDIRTY);
  }
  ReleaseRef(m_lpObject);
  m_dwConnection = 0;
  m_bOpen = 0;
  m_dwAspect = DVASPECT_CONTENT;
  m_lindex = -1;
}

// ---- sizes ---------------------------------------------------------------------------------------

SSymRect SSymOle::GetDefaultSize() {
  SSymRect r = GetClipRect(0, 0);
  SIZEL size{0, 0};
  // Without an extent the clip rectangle comes back unchanged. An extent of 2540 by 1270 gives
  // 7200 by 3600, and 100 gives 283, the fraction being dropped.
  if (m_lpViewObject2 && SUCCEEDED(m_lpViewObject2->GetExtent(m_dwAspect, m_lindex, nullptr, &size))) {
    r.SetWidth(FromHimetric(size.cx));
    r.SetHeight(FromHimetric(size.cy));
  }
  return r;
}

void SSymOle::SetToDefaultSize() {
  // Redrawn before and after the change, so that both the old and the new area are covered.
  Redraw(nullptr);
  m_rect = GetDefaultSize();
  MarkChanged();
  Redraw(nullptr);
}

HRESULT SSymOle::RequestNewObjectLayout() {
  IOleObject& object = Object();
  SIZEL size{0, 0};
  HRESULT hr = object.GetExtent(DVASPECT_CONTENT, &size);
  if (FAILED(hr)) return hr;
  // The object gets its own current extent back as the agreed size. If either call fails, the
  // symbol keeps its rectangle and is not marked as changed.
  hr = object.SetExtent(DVASPECT_CONTENT, &size);
  if (FAILED(hr)) return hr;
  // The item takes the object's extent as a resize does: recorded, so that
  // an undo gives the old rectangle back exactly, and in a lockout held back
  // with its other changes (its rectangle as the lockout leaves it, a
  // held-back move included, is the one resized).
  SSymRect to = InLockoutContext() ? GetClipRect(0, 0) : m_rect;
  to.Normalize();
  to.SetSize(FromHimetric(size.cx), FromHimetric(size.cy));
  const HRESULT sized = TransformOnto(to, 1);
  MarkChanged();
  return FAILED(sized) ? sized : hr;
}

// ---- drawing -------------------------------------------------------------------------------------

HRESULT SSymOle::Draw(SSymCanvas& canvas) {
  // StateNoRedraw also serves as a guard against re-entry: it is set while the view object draws,
  // so a nested Draw returns 1 at once instead of recursing.
  if (IsHidden() || (m_state & StateNoRedraw)) return 1;
  m_state |= StateNoRedraw;
  if (!(m_state & StateInitialized)) InitialSym(Sym());
  SSymRect r = m_rect;
  r.Normalize();
  canvas.DrawViewObject(r, m_lpViewObject, m_dwAspect, m_lindex, static_cast<int>(m_bOpen));
  m_state &= ~static_cast<DWORD>(StateNoRedraw);
  return 0;
}

// ---- verbs and conversion ------------------------------------------------------------------------

HRESULT SSymOle::DoVerb(LONG verb, const MSG* message, HWND window, const RECT* rect) {
  IOleObject& object = Object();
  RECT own{};
  // Without a rectangle from the caller the verb gets the symbol's clip rectangle, in diagram
  // units.
  if (!rect) {
    const SSymRect c = GetClipRect(0, 0);
    own = RECT{c.x1, c.y1, c.x2, c.y2};
    rect = &own;
  }
  // DoVerb takes a message it may write to, so it gets a copy and the caller's const message stays
  // as it was.
  MSG copy{};
  if (message) copy = *message;
  return object.DoVerb(verb, message ? &copy : nullptr, ClientSite(), 0, window, rect);
}

LONG SSymOle::EnumVerbs() {
  IEnumOLEVERB* verbs = nullptr;
  if (FAILED(Object().EnumVerbs(&verbs)) || !verbs) return 0;
  LONG count = 0;
  OLEVERB verb{};
  ULONG got = 0;
  // Asks for one verb at a time. Each name is allocated for the caller and has to be freed here,
  // even though only the count is wanted.
  while (verbs->Next(1, &verb, &got) == S_OK && got == 1) {
    CoTaskMemFree(verb.lpszVerbName);
    ++count;
  }
  verbs->Release();
  return count;
}

IOleObject* SSymOle::GetOleObject(int addRef) {
  if (addRef && m_lpObject) m_lpObject->AddRef();
  return m_lpObject;
}

IViewObject* SSymOle::GetViewObject(int addRef) {
  if (addRef && m_lpViewObject) m_lpViewObject->AddRef();
  return m_lpViewObject;
}

// Applies the dialog's choice in two steps, class first and then aspect. Cancelling answers 1 with
// nothing changed, while a failed conversion answers 0 and leaves the aspect alone as well.
BOOL SSymOle::Convert() {
  BOOL linked = FALSE;
  if (m_lpObject) {
    void* link = nullptr;
    if (m_lpObject->QueryInterface(IID_IOleLink, &link) == S_OK && link) {
      static_cast<IUnknown*>(link)->Release();
      linked = TRUE;
    }
  }
  // The dialog shows the object's own picture, as its data renders it.
  SMetaFile picture;
  if (m_lpObject) {
    void* object = nullptr;
    if (m_lpObject->QueryInterface(IID_IDataObject, &object) == S_OK && object) {
      SOleDataObject data;
      data.Attach(static_cast<IDataObject*>(object), TRUE);
      // The enhanced format is tried only when the older one gives nothing; with neither, the
      // picture stays empty.
      if (!data.GetMetafileData(picture, CF_METAFILEPICT)) data.GetMetafileData(picture, CF_ENHMETAFILE);
    }
  }
  SOleConvertDialog dialog(m_storage, picture.GetSafeHandle(), linked, m_dwAspect, 0, 8);
  if (dialog.DoModal() != IDOK) return 1;
  // The class and the aspect are stored at once, with no record: after what
  // a lockout holds back, as given directly.
  MakeHeldBackChanges();
  const CLSID chosen = dialog.GetClassID();
  // With no class chosen, only the aspect can change.
  if (chosen != CLSID_NULL) {
    CLSID old = CLSID_NULL;
    if (m_storage.Get()) ReadClassStg(m_storage, &old);
    bool ok = true;
    // Type 1 rewrites this item's storage; type 2 leaves the storage alone and redirects the old
    // class in the registry.
    if (dialog.GetSelectionType() == 1)
      ok = ConvertTo(chosen) != 0;
    else if (dialog.GetSelectionType() == 2)
      ok = ActivateAs(dialog.GetUserType(), old, chosen) != 0;
    if (!ok) return 0;
  }
  if (dialog.GetDrawAspect() != m_dwAspect) m_dwAspect = dialog.GetDrawAspect();
  return 1;
}

// Marks the storage as belonging to the new class and sets its convert bit. Only the storage
// changes: m_lpObject stays the object that was loaded before.
BOOL SSymOle::ConvertTo(REFCLSID clsidNew) {
  IStorage* storage = m_storage.Get();
  if (!storage) return FALSE;
  CLSID old{};
  if (FAILED(ReadClassStg(storage, &old))) return FALSE;
  CLIPFORMAT format = 0;
  LPWSTR oldType = nullptr, newType = nullptr;
  // The clipboard format is carried over unchanged. The old type name is kept for the way back,
  // should a later step fail.
  ReadFmtUserTypeStg(storage, &format, &oldType);
  if (FAILED(OleRegGetUserType(clsidNew, USERCLASSTYPE_FULL, &newType))) newType = nullptr;
  HRESULT hr = WriteClassStg(storage, clsidNew);
  if (SUCCEEDED(hr)) {
    hr = WriteFmtUserTypeStg(storage, format, newType ? newType : u"");
    if (SUCCEEDED(hr)) hr = SetConvertStg(storage, TRUE);
    // The class is already written when one of these steps fails, so the old class and type name
    // are put back. If writing the class itself failed, there is nothing to undo.
    if (FAILED(hr)) {
      WriteClassStg(storage, old);
      WriteFmtUserTypeStg(storage, format, oldType ? oldType : u"");
    }
  }
  // Either name may still be null here, which CoTaskMemFree accepts.
  CoTaskMemFree(oldType);
  CoTaskMemFree(newType);
  return SUCCEEDED(hr);
}

// Redirects the old class to the new one. The mapping lives in the registry, so unlike ConvertTo
// it affects all objects of the old class and not just this item.
BOOL SSymOle::ActivateAs(const char16_t* userType, REFCLSID clsidOld, REFCLSID clsidNew) {
  if (SUCCEEDED(CoTreatAsClass(clsidOld, clsidNew))) return TRUE;
  if (!userType) return FALSE;
  // The old class gets its key (named by its user type) so that it can be
  // treated as the new one.
  LPWSTR text = nullptr;
  if (FAILED(StringFromCLSID(clsidOld, &text))) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyW(HKEY_CLASSES_ROOT, u"CLSID", &key) != ERROR_SUCCESS) {
    // A registry without the classes' key gets it first.
    RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  }
  if (key) {
    // The size is in bytes without the terminator: a name of 5 characters gives 10.
    const DWORD bytes = static_cast<DWORD>(std::char_traits<char16_t>::length(userType) * sizeof(char16_t));
    RegSetValueW(key, text, REG_SZ, userType, bytes);
    RegCloseKey(key);
  }
  CoTaskMemFree(text);
  // The second try decides the answer, whether or not the key could be written.
  return SUCCEEDED(CoTreatAsClass(clsidOld, clsidNew));
}

// ---- persistence ---------------------------------------------------------------------------------

HRESULT SSymOle::OnGetBlobData(SOutputStream& out) {
  // Builds the blob in memory and writes it in one go. Trouble while saving does not stop the
  // writing; it only shows in the returned code, where the first error wins.
  std::vector<BYTE> blob;
  Put32(blob, m_dwAspect);
  // The usual index of -1 is stored as FF FF FF FF and turns back into -1 through the cast in
  // OnSetBlobData.
  Put32(blob, static_cast<DWORD>(m_lindex));
  HRESULT result = S_OK;
  // An item that shows only a stored presentation has no object, so it skips the save and its
  // image goes out as it was read.
  if (m_lpObject && m_storage.Get()) {
    // Bring the storage up to date; when that fails, the image as it was
    // last written is kept, so nothing stored before is lost.
    void* p = nullptr;
    if (m_lpObject->QueryInterface(IID_IPersistStorage, &p) == S_OK && p) {
      auto* persist = static_cast<IPersistStorage*>(p);
      if (persist->IsDirty() == S_OK) {
        result = OleSave(persist, m_storage, FALSE);
        persist->SaveCompleted(nullptr);
      }
      persist->Release();
    } else {
      result = E_POINTER;
    }
    // The image is read from the lock bytes below, so what the storage still holds back must reach
    // them first. This is needed even when the object was not dirty, since SaveObject writes
    // without committing.
    if (SUCCEEDED(result)) result = m_storage.Commit(STGC_OVERWRITE);
  }
  std::vector<BYTE> image;
  if (m_lpLockBytes) {
    STATSTG stat{};
    HRESULT hr = m_lpLockBytes->Stat(&stat, STATFLAG_NONAME);
    if (SUCCEEDED(hr)) {
      image.resize(static_cast<std::size_t>(static_cast<DWORD>(stat.cbSize)));
      ULONG read = 0;
      hr = m_lpLockBytes->ReadAt(0, image.data(), static_cast<ULONG>(image.size()), &read);
      // A short read counts as a failure, since its size word would promise more than was read.
      if (SUCCEEDED(hr) && read != image.size()) hr = STG_E_READFAULT;
    }
    if (FAILED(hr)) {
      image.clear();
      if (SUCCEEDED(result)) result = hr;
    }
  }
  // An item without an image writes size 0: the blob is always whole.
  Put32(blob, static_cast<DWORD>(image.size()));
  blob.insert(blob.end(), image.begin(), image.end());
  out.Write(blob.data(), blob.size());
  return result;
}

HRESULT SSymOle::OnSetBlobData(SInputStream& in) {
  const std::size_t available = in.GetAvailable();
  BYTE head[kHeaderBytes];
  // A blob of no bytes is valid and means an empty item; 1 to 11 bytes cannot hold the header and
  // are refused.
  const bool empty = available == 0;
  bool sound = empty || (available >= kHeaderBytes && in.Read(head, kHeaderBytes) == kHeaderBytes);
  const DWORD size = sound && !empty ? Get32(head + 8) : 0;
  // The size word is checked against what the blob holds before anything
  // is allocated: a damaged word must not make a huge block.
  if (sound && size > available - (empty ? 0 : kHeaderBytes)) sound = false;
  HGLOBAL mem = nullptr;
  // The image is read completely before the old content is touched, so running out of memory
  // leaves the item as it was. A blob of 20 bytes may announce up to 8; with 9 it was refused
  // above.
  if (sound && size) {
    mem = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!mem) return E_OUTOFMEMORY;
    auto* bytes = static_cast<BYTE*>(GlobalLock(mem));
    sound = in.Read(bytes, size) == size;
    GlobalUnlock(mem);
    if (!sound) {
      GlobalFree(mem);
      mem = nullptr;
    }
  }
  // From here on the old object is gone, whatever the blob holds.
  Cleanup();
  ReleaseStorage();
  if (!sound) return STG_E_READFAULT;  // left empty
  if (empty) return S_OK;
  m_dwAspect = Get32(head);
  m_lindex = static_cast<LONG>(Get32(head + 4));
  if (!mem) return S_OK;  // the blob of an empty item
  // The lock bytes keep the image whether or not it opens as a storage.
  if (FAILED(m_storage.OpenStorage(mem, kStorageMode, &m_lpLockBytes))) return S_OK;
  void* object = nullptr;
  const HRESULT hr = OleLoad(m_storage, IID_IOleObject, ClientSite(), &object);
  m_lpObject = SUCCEEDED(hr) ? static_cast<IOleObject*>(object) : nullptr;
  // Kept aside because the Cleanup after a failed load resets both to their defaults; without this
  // the next save would write a different header.
  const DWORD aspect = m_dwAspect;
  const LONG index = m_lindex;
  // A failed load is not an error to the caller: the item falls back to the stored picture and
  // S_OK is returned.
  if (!FinishCreate(hr)) {
    Cleanup();
    ShowStoredPresentation();
  }
  m_dwAspect = aspect;
  m_lindex = index;
  return S_OK;
}

void SSymOle::ShowStoredPresentation() {
  CLSID clsid = CLSID_NULL;
  ReadClassStg(m_storage, &clsid);
  void* p = nullptr;
  // The data cache reads the pictures kept in the storage by itself, without the server of the
  // object's class.
  if (FAILED(CreateDataCache(nullptr, clsid, IID_IPersistStorage, &p)) || !p) return;
  auto* cache = static_cast<IPersistStorage*>(p);
  void* view = nullptr;
  if (SUCCEEDED(cache->Load(m_storage)) && cache->QueryInterface(IID_IViewObject2, &view) == S_OK && view) {
    // A storage without a stored picture leaves nothing to draw.
    SIZEL size{0, 0};
    auto* cached = static_cast<IViewObject2*>(view);
    if (SUCCEEDED(cached->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size))) {
      // Two members, two references, as in FinishCreate, so that Cleanup can treat both cases
      // alike. m_lpObject stays null.
      m_lpViewObject2 = cached;
      m_lpViewObject = m_lpViewObject2;
      m_lpViewObject->AddRef();
    } else {
      cached->Release();
    }
  }
  // The view's references keep the cache alive after this; when no view was taken, the cache goes
  // away here.
  cache->Release();
}

// ---- client site and advise sink -----------------------------------------------------------------

HRESULT SSymOle::SaveObject() {
  if (!m_lpObject) return S_OK;  // nothing to save
  void* p = nullptr;
  if (m_lpObject->QueryInterface(IID_IPersistStorage, &p) != S_OK || !p) return E_NOINTERFACE;
  auto* persist = static_cast<IPersistStorage*>(p);
  HRESULT hr = S_OK;
  // An object without changes is not written and the diagram is not marked as modified.
  if (persist->IsDirty() == S_OK) {
    hr = OleSave(persist, m_storage, TRUE);
    persist->SaveCompleted(nullptr);
    MarkChanged();
  }
  persist->Release();
  return hr;
}

HRESULT SSymOle::GetMoniker(DWORD, DWORD, IUnknown** moniker) {
  if (!moniker) return E_POINTER;
  *moniker = nullptr;
  // COM callers expect the out pointer to be null on failure, which is why it is cleared before
  // this answer.
  return E_NOTIMPL;
}

HRESULT SSymOle::GetContainer(IUnknown** container) {
  if (!container) return E_POINTER;
  *container = nullptr;
  return E_NOTIMPL;
}

HRESULT SSymOle::OnShowWindow(BOOL show) {
  // Draw hands this flag to the canvas, so the redraw that follows shows the item in its new open
  // or closed state.
  m_bOpen = show ? 1 : 0;
  Redraw(nullptr);
  return S_OK;
}

void SSymOle::OnViewChange(DWORD aspect, LONG) {
  // A change in an aspect that is not drawn alters nothing visible, so it neither marks the symbol
  // nor redraws it.
  if (aspect != m_dwAspect) return;
  MarkChanged();
  Redraw(nullptr);
}

void SSymOle::OnSave() { MarkChanged(); }
