// The OLE item symbol: its blob (aspect, index, size, storage image) read and
// written back byte for byte whether or not a server loads it, corrupt blobs
// leaving the item empty, extents in diagram units, object kinds and their
// advise connections, the client-site answers, drawing through the canvas,
// conversion through the convert dialog (shown the object's picture), and
// items made from pasted data: embedded, linked and static.
#include <gtest/gtest.h>

#include <cstring>

#include "kvcore/sdataobject.h"
#include "kvcore/sexception.h"
#include "kvcore/sexceptiondlg.h"
#include "support/picture_bytes.h"
#include "support/recording_canvas.h"
#include "sym/shapes/symole.h"
#include "win/emf.h"
#include "win/oledlg.h"
#include "win/winreg.h"

namespace {

using kvtest::Bytes;

// SetUp registers kServed for each test, the convert test adds kOther, and kNobody is never given
// a server.
constexpr CLSID kServed = MakeGUID("{5A1E0101-0000-4000-8000-0000000000BB}");
constexpr CLSID kOther = MakeGUID("{5A1E0102-0000-4000-8000-0000000000BB}");
constexpr CLSID kNobody = MakeGUID("{5A1E0103-0000-4000-8000-0000000000BB}");

// ---- a server of this process, as tests configure it ----
struct ServerSetup {
  // misc and miscResult are what GetMiscStatus answers, while linked and view decide which
  // interfaces QueryInterface hands out. Together they steer how the item classifies the object.
  DWORD misc = 0;
  HRESULT miscResult = S_OK;
  bool linked = false;
  bool view = true;
  SIZEL extent{2540, 2540};
  // Whoever sets this must keep the data object alive until the fake objects that answer it are no
  // longer used.
  IDataObject* data = nullptr;  // what the object answers as its data (not counted)
};
ServerSetup g_setup;

// Each object copies the setup when it is made, so a later change of g_setup reaches only objects
// created after it. The counters and last values are public for the tests to read.
class FakeObject final : public IOleObject, public IViewObject2, public IPersistStorage, public IOleLink {
 public:
  explicit FakeObject(const ServerSetup& s) : setup(s), extent(s.extent) {}
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    // IUnknown is inherited through several bases with different addresses. It is answered through
    // IOleObject each time, because COM tells whether two pointers are the same object by
    // comparing their IUnknown.
    if (iid == IID_IUnknown || iid == IID_IOleObject)
      *ppv = static_cast<IOleObject*>(this);
    else if ((iid == IID_IViewObject || iid == IID_IViewObject2) && setup.view)
      *ppv = static_cast<IViewObject2*>(this);
    else if (iid == IID_IPersistStorage)
      *ppv = static_cast<IPersistStorage*>(this);
    else if (iid == IID_IOleLink && setup.linked)
      *ppv = static_cast<IOleLink*>(this);
    else if (iid == IID_IDataObject && setup.data)
      return setup.data->QueryInterface(iid, ppv);
    else
      return E_NOINTERFACE;
    // Counts the pointer cast above. The data branch has already returned, as the data object
    // counts its own reference.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    // The count is copied first because refs is gone once the object has deleted itself.
    const ULONG n = --refs;
    if (n == 0) delete this;
    return n;
  }
  // IOleObject
  HRESULT Close(DWORD) override {
    ++closes;
    return S_OK;
  }
  // The rectangle is copied, not its pointer, so that it can be read after the call. It must not
  // be null here.
  HRESULT DoVerb(LONG verb, const MSG*, IOleClientSite* site, LONG, HWND, const RECT* rect) override {
    lastVerb = verb;
    lastSite = site;
    lastRect = *rect;
    return S_OK;
  }
  // The item is expected to turn this error into a plain 0, as ClientSiteAnswers checks.
  HRESULT EnumVerbs(IEnumOLEVERB**) override { return OLEOBJ_E_NOVERBS; }
  HRESULT SetExtent(DWORD, SIZEL* size) override {
    extent = *size;
    return S_OK;
  }
  HRESULT GetExtent(DWORD, SIZEL* size) override {
    *size = extent;
    return S_OK;
  }
  // The connection number is 7 so that it differs from 0, which the item reports when it has no
  // connection.
  HRESULT Advise(IAdviseSink*, DWORD* connection) override {
    *connection = 7;
    ++advises;
    return S_OK;
  }
  HRESULT Unadvise(DWORD connection) override {
    unadvised = connection;
    return S_OK;
  }
  // The status is written even when miscResult is a failure, so the item has to go by the result
  // and not by the value.
  HRESULT GetMiscStatus(DWORD, DWORD* status) override {
    *status = setup.misc;
    return setup.miscResult;
  }
  // IViewObject2 (the sink is not held: the item outlives its object's use)
  HRESULT Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, const RECTL*, const RECTL*, BOOL (*)(ULONG_PTR),
               ULONG_PTR) override {
    return S_OK;
  }
  HRESULT SetAdvise(DWORD aspects, DWORD, IAdviseSink* s) override {
    sinkAspects = aspects;
    sink = s;
    return S_OK;
  }
  // The stored sink is not counted, but the pointer handed out is, because the caller will release
  // it.
  HRESULT GetAdvise(DWORD* aspects, DWORD*, IAdviseSink** s) override {
    *aspects = sinkAspects;
    if (s) {
      *s = sink;
      if (sink) sink->AddRef();
    }
    return S_OK;
  }
  HRESULT GetExtent(DWORD, LONG, DVTARGETDEVICE*, SIZEL* size) override {
    *size = extent;
    return S_OK;
  }
  // IPersistStorage
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = kServed;
    return S_OK;
  }
  // S_FALSE is a success code as well, so a caller has to compare with S_OK; testing for success
  // alone would take a clean object for a dirty one.
  HRESULT IsDirty() override { return dirty ? S_OK : S_FALSE; }
  HRESULT InitNew(IStorage*) override { return S_OK; }
  HRESULT Load(IStorage*) override { return S_OK; }
  // The stream holds the running number of the save, so two saves leave different bytes: 1 after
  // the first, 2 after the second. The dirty flag stays set until SaveCompleted is called.
  HRESULT Save(IStorage* storage, BOOL) override {
    ++saves;
    const BYTE data[] = {static_cast<BYTE>(saves)};
    return storage->WriteStream(u"Contents", data, 1);
  }
  HRESULT SaveCompleted(IStorage*) override {
    dirty = false;
    return S_OK;
  }
  HRESULT HandsOffStorage() override { return S_OK; }

  ServerSetup setup;
  SIZEL extent;
  // Starts at 1 for the creator; CreateFake passes that reference on to its caller.
  ULONG refs = 1;
  int closes = 0, advises = 0, saves = 0;
  DWORD unadvised = 0, sinkAspects = 0;
  IAdviseSink* sink = nullptr;
  bool dirty = false;
  LONG lastVerb = 0;
  IOleClientSite* lastSite = nullptr;
  RECT lastRect{};
};
// Points at the newest object without counting it, so it can be used only while an item or a test
// holds a reference.
FakeObject* g_last = nullptr;

// The requested class is ignored, so one function can serve both kServed and kOther.
HRESULT CreateFake(REFCLSID, IOleClientSite*, IStorage*, bool, IOleObject** out) {
  g_last = new FakeObject(g_setup);
  *out = g_last;
  return S_OK;
}

// Builds the blob's layout: aspect at byte 0, index at 4, image size at 8, then the image itself.
// An index of -1 is stored as 0xFFFFFFFF, and an empty image leaves just the 12 header bytes with
// size 0.
Bytes Header(DWORD aspect, LONG index, const Bytes& image) {
  Bytes b(12, 0);
  kvtest::Put32(b, 0, aspect);
  kvtest::Put32(b, 4, static_cast<std::uint32_t>(index));
  kvtest::Put32(b, 8, static_cast<std::uint32_t>(image.size()));
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

// A storage image of `clsid`, with a stored red presentation when asked.
Bytes StorageImage(REFCLSID clsid, bool picture) {
  ILockBytes* bytes = nullptr;
  IStorage* storage = nullptr;
  // The null handle asks for a new memory block, and TRUE frees it together with the lock bytes.
  // The image therefore has to be copied out before the release at the end.
  CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
  StgCreateDocfileOnILockBytes(bytes, STGM_READWRITE | STGM_CREATE, 0, &storage);
  WriteClassStg(storage, clsid);
  if (picture) {
    IOleCache* cache = nullptr;
    // A data cache is used to write the presentation, so the picture is stored in the form that
    // OLE itself reads back when the class has no server.
    CreateDataCache(nullptr, clsid, IID_IOleCache, reinterpret_cast<void**>(&cache));
    const Bytes emf = kvtest::EmfBytes();
    STGMEDIUM medium{TYMED_ENHMF, {SetEnhMetaFileBits(static_cast<UINT>(emf.size()), emf.data())}, nullptr};
    FORMATETC fmt{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    // TRUE hands the metafile over to the cache, so it is not deleted here.
    cache->SetData(&fmt, &medium, TRUE);
    IPersistStorage* persist = nullptr;
    cache->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
    persist->Save(storage, FALSE);
    persist->Release();
    cache->Release();
  }
  // The commit brings the lock bytes up to date before their size is asked and their contents are
  // read.
  storage->Commit(STGC_DEFAULT);
  STATSTG st{};
  bytes->Stat(&st, STATFLAG_NONAME);
  Bytes out(static_cast<std::size_t>(st.cbSize));
  bytes->ReadAt(0, out.data(), static_cast<ULONG>(out.size()), nullptr);
  storage->Release();
  bytes->Release();
  return out;
}

// The pointers are only compared with null and never followed, since the objects logged may be
// gone by now. An empty log passes too.
bool NoNullContained() {
  for (IUnknown* o : KvOleContainedLog())
    if (!o) return false;
  return true;
}

class OleItem : public ::testing::Test {
 protected:
  void SetUp() override {
    SExceptionDialog::SetQuiet(true);
    KvRegReset();
    // Tests write to this global, so each one starts again from the defaults.
    g_setup = ServerSetup{};
    KvOleRegisterServer(kServed, u"Served drawing", &CreateFake);
    KvOleResetContainedLog();
    KvOleConvertReset();
  }
  void TearDown() override {
    // The items go first, while their classes are still registered. kOther is withdrawn here
    // although one test alone registers it, so an assertion that ends that test early leaves
    // nothing behind.
    for (SSymOle* s : m_items) s->Release();
    KvOleRegisterServer(kServed, nullptr, nullptr);
    KvOleRegisterServer(kOther, nullptr, nullptr);
    KvRegReset();
  }
  SSymOle* Item() {
    // The item is 4800 wide and 3600 high. The fixture owns the reference and releases it in
    // TearDown.
    auto* s = new SSymOle(SSymRect(0, 3600, 4800, 0));
    s->AddRef();
    m_items.push_back(s);
    return s;
  }
  std::vector<SSymOle*> m_items;
};

TEST_F(OleItem, BlobRoundTripsByteForByte) {
  // object and view tell what the item must offer after loading. A stored picture gives a view
  // without a server, a served class gives both, and image bytes that are no storage give neither,
  // yet they load without error and are kept.
  struct Case {
    const char* what;
    Bytes blob;
    bool object, view;
  };
  const Case cases[] = {
      {"empty item", Header(DVASPECT_CONTENT, -1, {}), false, false},
      {"bytes in another layout", Header(DVASPECT_ICON, 3, Bytes(40, 0xD0)), false, false},
      {"stored picture, no server", Header(DVASPECT_CONTENT, -1, StorageImage(kNobody, true)), false, true},
      {"no picture, no server", Header(DVASPECT_THUMBNAIL, 0, StorageImage(kNobody, false)), false, false},
      {"served class", Header(DVASPECT_CONTENT, -1, StorageImage(kServed, false)), true, true},
  };
  for (const Case& c : cases) {
    SSymOle* s = Item();
    ASSERT_EQ(s->SetBlobData(SBlob(c.blob)), S_OK) << c.what;
    EXPECT_EQ(s->GetBlobData().GetBytes(), c.blob) << c.what;
    EXPECT_EQ(s->GetOleObject(0) != nullptr, c.object) << c.what;
    EXPECT_EQ(s->GetViewObject(0) != nullptr, c.view) << c.what;
    // Comparing the lowest byte is enough: the aspects used here are 1, 2 and 4.
    EXPECT_EQ(s->GetAspect(), static_cast<DWORD>(c.blob[0])) << c.what;
    // A copy made through the blob holds the same bytes.
    SSymOle copy(SSymRect(0, 1, 1, 0));
    // The copy lives on the stack. This reference is deliberately left in place, because a count
    // that dropped to zero would make the item delete itself.
    copy.AddRef();
    ASSERT_EQ(copy.SetBlobData(s->GetBlobData()), S_OK);
    EXPECT_EQ(copy.GetBlobData().GetBytes(), c.blob) << c.what;
  }
  EXPECT_TRUE(NoNullContained());
  // A new item and an empty blob write the empty item's blob.
  SSymOle* fresh = Item();
  EXPECT_EQ(fresh->GetBlobData().GetBytes(), Header(DVASPECT_CONTENT, -1, {}));
  EXPECT_EQ(fresh->SetBlobData(SBlob()), S_OK);
  EXPECT_EQ(fresh->GetBlobData().GetBytes(), Header(DVASPECT_CONTENT, -1, {}));
}

TEST_F(OleItem, CorruptBlobsLeaveTheItemEmpty) {
  const Bytes good = Header(DVASPECT_ICON, 2, StorageImage(kNobody, true));
  std::vector<Bytes> bad;
  // Cuts the blob to 1 to 11 bytes, all shorter than the header. Length 0 is left out because an
  // empty blob is valid and means an empty item.
  for (std::size_t n = 1; n < 12; ++n) bad.emplace_back(good.begin(), good.begin() + n);
  // Each size claims more than the blob holds. With an image of N bytes the blob has 12 + N, so
  // its size less 11 is N + 1, one byte too many. The last value would wrap to 11 if 12 were added
  // to it in 32 bits.
  for (std::uint32_t size : {static_cast<std::uint32_t>(good.size() - 11), 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    Bytes lying = good;
    kvtest::Put32(lying, 8, size);
    bad.push_back(lying);
  }
  for (const Bytes& b : bad) {
    SSymOle* s = Item();
    // A good blob is loaded first, so the checks show that a failed load also drops what the item
    // held before.
    ASSERT_EQ(s->SetBlobData(SBlob(good)), S_OK);
    ASSERT_NE(s->GetViewObject(0), nullptr);
    EXPECT_EQ(s->SetBlobData(SBlob(b)), STG_E_READFAULT) << b.size();
    EXPECT_EQ(s->GetViewObject(0), nullptr);
    EXPECT_EQ(s->GetStorage().Get(), nullptr);
    // The aspect and index return to their defaults too, although the good blob had set
    // DVASPECT_ICON and 2.
    EXPECT_EQ(s->GetBlobData().GetBytes(), Header(DVASPECT_CONTENT, -1, {}));
  }
  EXPECT_TRUE(NoNullContained());
}

TEST_F(OleItem, ExtentsInDiagramUnits) {
  struct Case {
    SIZEL himetric;
    LONG width, height;
  };
  // 2540 units of 0.01 mm make an inch, which is 7200 diagram units. Fractions are dropped: 1 *
  // 7200 / 2540 is 2.83 and becomes 2.
  const Case cases[] = {{{2540, 2540}, 7200, 7200}, {{1, 1}, 2, 2}, {{254, 5080}, 720, 14400}};
  for (const Case& c : cases) {
    // Set before Create, because the fake object copies its extent when it is made.
    g_setup.extent = c.himetric;
    SSymOle* s = Item();
    ASSERT_EQ(s->Create(kServed, nullptr), 1);
    const SSymRect d = s->GetDefaultSize();
    EXPECT_EQ(d.Width(), c.width);
    EXPECT_EQ(d.Height(), c.height);
    s->SetToDefaultSize();
    EXPECT_EQ(s->m_rect, d);
    EXPECT_TRUE(s->GetState() & SRepState_Changed);
    // A new layout resizes the item about its centre.
    s->m_rect = SSymRect(0, 2000, 4000, 0);
    const SSymPoint centre = s->m_rect.GetCenter();
    EXPECT_EQ(s->RequestNewObjectLayout(), S_OK);
    EXPECT_EQ(s->m_rect.Width(), c.width);
    EXPECT_EQ(s->m_rect.Height(), c.height);
    // A centre at x = 2000 with a width of 7200 puts the edges near -1600 and 5600. One unit is
    // allowed for halving odd widths such as that of an item 4000 wide turned into another size.
    EXPECT_LE(std::abs(s->m_rect.GetCenter().x - centre.x), 1);
  }
  // Without a view object the clip rectangle stays.
  SSymOle* none = Item();
  EXPECT_EQ(none->GetDefaultSize(), none->GetClipRect(0, 0));
}

TEST_F(OleItem, ObjectKindsAndTheirConnections) {
  struct Case {
    DWORD misc;
    HRESULT miscResult;
    bool linked;
    LONG type;
    DWORD connection;
  };
  // A link counts as linked even when its status says static, and a status that can't be read
  // makes the object static. A static object gets neither an advise connection nor a view sink.
  const Case cases[] = {
      {0, S_OK, false, SSymOle::Embedded, 7},
      {OLEMISC_STATIC, S_OK, false, SSymOle::Static, 0},
      {0, E_FAIL, false, SSymOle::Static, 0},
      {OLEMISC_STATIC, S_OK, true, SSymOle::Linked, 7},
  };
  for (const Case& c : cases) {
    g_setup.misc = c.misc;
    g_setup.miscResult = c.miscResult;
    g_setup.linked = c.linked;
    // Not made with Item(), since the release below has to be the last one for the destructor to
    // run inside the test.
    auto* s = new SSymOle(SSymRect(0, 3600, 4800, 0));
    s->AddRef();
    ASSERT_EQ(s->Create(kServed, nullptr), 1);
    FakeObject* o = g_last;
    // Keeps the fake object alive after the item has let it go, so that its counters can still be
    // read.
    o->AddRef();
    EXPECT_EQ(s->GetObjectType(), c.type);
    EXPECT_EQ(s->GetConnection(), c.connection);
    EXPECT_EQ(o->sink != nullptr, c.connection != 0);
    // The cast picks the same base that QueryInterface uses for IUnknown. Another base would give
    // a different address for the same object.
    EXPECT_EQ(KvOleContainedLog().back(), static_cast<IOleObject*>(o));
    // The destructor disconnects and closes the object.
    s->Release();
    // An advised object gets its 7 back. For a static one both sides are 0, the value unadvised
    // starts with.
    EXPECT_EQ(o->unadvised, c.connection);
    EXPECT_EQ(o->sink, nullptr);
    EXPECT_EQ(o->closes, 1);
    o->Release();
  }
  // An object without a view object is not taken; no server, no object.
  g_setup = ServerSetup{};
  // QueryInterface now refuses the view interfaces, so Create has to give up the object it has
  // just received.
  g_setup.view = false;
  SSymOle* s = Item();
  EXPECT_EQ(s->Create(kServed, nullptr), 0);
  EXPECT_EQ(s->Create(kNobody, nullptr), 0);
  EXPECT_EQ(s->GetOleObject(0), nullptr);
  EXPECT_EQ(s->CreateFromFile(SString(u"/etc/hostname"), nullptr), 0);
  EXPECT_EQ(s->CreateLinkFromFile(SString(u"/no/such"), nullptr), 0);
  EXPECT_TRUE(NoNullContained());
  // Operations that need the object report its absence.
  s->Cleanup();
  EXPECT_THROW(s->DoVerb(0, nullptr, nullptr, nullptr), SECOMException);
  EXPECT_THROW(s->EnumVerbs(), SECOMException);
}

TEST_F(OleItem, ClientSiteAnswers) {
  SSymOle* s = Item();
  ASSERT_EQ(s->Create(kServed, nullptr), 1);
  // A pointer that is neither null nor valid shows that the call itself writes the null. It is
  // never followed.
  IUnknown* out = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(s->GetMoniker(0, 0, nullptr), E_POINTER);
  EXPECT_EQ(s->GetMoniker(0, 0, &out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(s->GetContainer(nullptr), E_POINTER);
  EXPECT_EQ(s->GetContainer(&out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(s->ShowObject(), S_OK);
  EXPECT_EQ(s->OnShowWindow(TRUE), S_OK);
  EXPECT_TRUE(s->IsOpen());
  EXPECT_EQ(s->OnShowWindow(FALSE), S_OK);
  EXPECT_FALSE(s->IsOpen());
  // The item shows DVASPECT_CONTENT, so a change to the icon view does not concern it and must not
  // mark it as changed.
  s->OnViewChange(DVASPECT_ICON, -1);
  EXPECT_FALSE(s->GetState() & SRepState_Changed);
  EXPECT_EQ(s->SaveObject(), S_OK);  // not dirty: nothing saved
  EXPECT_EQ(g_last->saves, 0);
  EXPECT_FALSE(s->GetState() & SRepState_Changed);
  g_last->dirty = true;
  EXPECT_EQ(s->SaveObject(), S_OK);
  EXPECT_EQ(g_last->saves, 1);
  EXPECT_TRUE(s->GetState() & SRepState_Changed);
  // Fresh items are used from here because s already carries the changed flag, which would hide
  // whether these calls set it.
  SSymOle* other = Item();
  other->OnViewChange(DVASPECT_CONTENT, -1);
  EXPECT_TRUE(other->GetState() & SRepState_Changed);
  SSymOle* saved = Item();
  saved->OnSave();
  EXPECT_TRUE(saved->GetState() & SRepState_Changed);
  // Verbs run on the object with the item as site and its own rectangle.
  EXPECT_EQ(s->DoVerb(-2, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(g_last->lastVerb, -2);
  EXPECT_EQ(g_last->lastSite, s->ClientSite());
  // The right edge comes from the item's own width of 4800, as no rectangle was passed to DoVerb.
  EXPECT_EQ(g_last->lastRect.right, 4800);
  EXPECT_EQ(s->EnumVerbs(), 0);
  // A dirty object is saved into the blob, which then loads again.
  g_last->dirty = true;
  const SBlob blob = s->GetBlobData();
  // Asking for the blob was enough to save the dirty object, which brings the count from 1 to 2.
  EXPECT_EQ(g_last->saves, 2);
  SSymOle* loaded = Item();
  // Loading makes another fake object, so from here g_last belongs to this item and no longer to
  // s.
  EXPECT_EQ(loaded->SetBlobData(blob), S_OK);
  EXPECT_NE(loaded->GetOleObject(0), nullptr);
  EXPECT_EQ(loaded->GetBlobData(), blob);
}

// The canvas call that draws the item.
class OleCanvas : public RecordingCanvas {
 public:
  // Logs the call as text instead of drawing. The view's address changes from run to run, so it is
  // reduced to "view" or "none"; the aspect, the index and the open flag follow the rectangle.
  void DrawViewObject(const SSymRect& r, IViewObject* view, DWORD aspect, LONG index, int open) override {
    calls.push_back(R(r) + (view ? " view " : " none ") + std::to_string(aspect) + " " + std::to_string(index) + " " +
                    std::to_string(open));
  }
  std::vector<std::string> calls;
};

TEST_F(OleItem, DrawsThroughTheCanvas) {
  SSymOle* s = Item();
  ASSERT_EQ(s->SetBlobData(SBlob(Header(DVASPECT_CONTENT, -1, StorageImage(kNobody, true)))), S_OK);
  // The corners are swapped on purpose. The log below shows 0 3600 4800 0, so the item puts them
  // in order before it calls the canvas.
  s->m_rect = SSymRect(4800, 0, 0, 3600);
  OleCanvas canvas;
  EXPECT_EQ(s->Draw(canvas), S_OK);
  s->OnShowWindow(TRUE);
  EXPECT_EQ(s->Draw(canvas), S_OK);
  SSymOle* empty = Item();
  EXPECT_EQ(empty->Draw(canvas), S_OK);
  // A hidden item answers 1 and calls nothing, which is why four draws leave only three entries in
  // the log.
  empty->Flags |= SSymBase::FlagHidden;
  EXPECT_EQ(empty->Draw(canvas), 1);
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"0 3600 4800 0 view 1 -1 0", "0 3600 4800 0 view 1 -1 1",
                                                    "0 3600 4800 0 none 1 -1 0"}));
}

TEST_F(OleItem, ConvertThroughTheDialog) {
  KvOleRegisterServer(kOther, u"Other drawing", &CreateFake);
  SSymOle* s = Item();
  ASSERT_EQ(s->Create(kServed, nullptr), 1);
  CLSID clsid{};
  // Cancelled: nothing changes.
  EXPECT_EQ(s->Convert(), 1);
  ReadClassStg(s->GetStorage(), &clsid);
  EXPECT_EQ(clsid, kServed);
  // The dialog was opened once, with the class read from the item, even though it was cancelled. A
  // cancelled dialog still answers 1; 0 is kept for a failure.
  ASSERT_EQ(KvOleConvertLog().size(), 1u);
  EXPECT_EQ(KvOleConvertLog()[0].clsid, kServed);
  // Converted to another class, shown as an icon from now on.
  KvOleConvertScript({{OLEUI_OK, CF_SELECTCONVERTTO, kOther, DVASPECT_ICON, nullptr}});
  EXPECT_EQ(s->Convert(), 1);
  ReadClassStg(s->GetStorage(), &clsid);
  EXPECT_EQ(clsid, kOther);
  LPWSTR type = nullptr;
  ReadFmtUserTypeStg(s->GetStorage(), nullptr, &type);
  EXPECT_EQ(std::u16string(type), u"Other drawing");
  // The user type string was allocated by COM for the caller, who frees it with the matching
  // function.
  CoTaskMemFree(type);
  // S_OK means the storage's convert bit is set. It tells the new server that the data is still in
  // the old class's format.
  EXPECT_EQ(GetConvertStg(s->GetStorage()), S_OK);
  EXPECT_EQ(s->GetAspect(), DVASPECT_ICON);
  // Activated as another class: the old class is treated as the new one.
  KvOleConvertScript({{OLEUI_OK, CF_SELECTACTIVATEAS, kServed, DVASPECT_ICON, u"Old drawing"}});
  EXPECT_EQ(s->Convert(), 1);
  CLSID treated{};
  // The storage names kOther since the conversion above, so kOther is the class now treated as
  // another, and kServed is its target.
  EXPECT_EQ(CoGetTreatAsClass(kOther, &treated), S_OK);
  EXPECT_EQ(treated, kServed);
  // The old class unknown here gets its key, named by the user type.
  EXPECT_TRUE(s->ActivateAs(u"Nobody's drawing", kNobody, kOther));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyW(HKEY_CLASSES_ROOT, (u"CLSID\\" + GuidToString16(kNobody)).c_str(), &key), ERROR_SUCCESS);
  char16_t text[32] = {};
  // Leaves out the last character, 64 - 2 = 62 bytes, so the zeroed buffer stays terminated even
  // if the stored string has no terminator.
  DWORD cb = sizeof text - 2;
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &cb), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"Nobody's drawing");
  RegCloseKey(key);
  EXPECT_EQ(CoGetTreatAsClass(kNobody, &treated), S_OK);
  EXPECT_EQ(treated, kOther);
  // An activation that fails answers 0 and keeps the aspect.
  SSymOle* bare = Item();
  // This class has no key either, but without a user type there is no name to give it, so the call
  // fails. For kNobody above, a name was passed and the key was made.
  EXPECT_FALSE(bare->ActivateAs(nullptr, MakeGUID("{5A1E0104-0000-4000-8000-0000000000BB}"), kOther));
  KvOleConvertScript({{OLEUI_OK, CF_SELECTCONVERTTO, kOther, DVASPECT_THUMBNAIL, nullptr}});
  // The script asks for DVASPECT_THUMBNAIL, but the item is empty and the conversion fails. The
  // aspect may change only after success.
  EXPECT_EQ(bare->Convert(), 0);
  EXPECT_EQ(bare->GetAspect(), DVASPECT_CONTENT);
}

}  // namespace

// ---- items made from data ------------------------------------------------------------------------

// An enhanced metafile of a frame of one inch square.
HENHMETAFILE InchPicture() {
  // The frame is in units of 0.01 mm, so 2540 is one inch, which an item made from this picture
  // reports as 7200 diagram units.
  const RECT frame{0, 0, 2540, 2540};
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  Rectangle(dc, 0, 0, 10, 10);
  return CloseEnhMetaFile(dc);
}

// The caller owns the one reference returned and has to release it.
SDataObject* PictureData() {
  SDataObject* d = SDataObject::Create();
  STGMEDIUM m{};
  m.tymed = TYMED_ENHMF;
  m.hEnhMetaFile = InchPicture();
  d->SetMedium(FORMATETC{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF}, &m);
  return d;
}

TEST_F(OleItem, ConvertShowsTheObjectsPicture) {
  SSymOle* plain = Item();
  ASSERT_EQ(plain->Create(kServed, nullptr), 1);
  SDataObject* picture = PictureData();
  // The first item already has its object, made with no data. Only the second item's object copies
  // this pointer, so the two conversions differ in nothing but the picture.
  g_setup.data = picture;  // objects made from now on answer it
  SSymOle* drawn = Item();
  ASSERT_EQ(drawn->Create(kServed, nullptr), 1);
  g_setup.data = nullptr;
  EXPECT_EQ(plain->Convert(), 1);
  EXPECT_EQ(drawn->Convert(), 1);
  ASSERT_EQ(KvOleConvertLog().size(), 2u);
  EXPECT_EQ(KvOleConvertLog()[0].hMetaPict, nullptr) << "an object without data has no picture to show";
  EXPECT_NE(KvOleConvertLog()[1].hMetaPict, nullptr) << "the dialog is shown the object's picture";
  // The fake object does not count its data, and the fixture releases the items only in TearDown.
  // They therefore let their objects go here, before the picture is released.
  for (SSymOle* s : {plain, drawn}) s->Cleanup();
  picture->Release();
}

TEST_F(OleItem, ItemsMadeFromData) {
  // An embedded object carried as "Embed Source", as a copy of an item offers it.
  SSymOle* source = Item();
  ASSERT_EQ(source->Create(kServed, nullptr), 1);
  SDataObject* embed = SDataObject::Create();
  {
    SOleStorage storage = source->GetStorage();
    STGMEDIUM m{};
    m.tymed = TYMED_ISTORAGE;
    m.pstg = storage.Get();
    // The medium gets a reference of its own, so releasing it doesn't use up the one the item
    // works with.
    m.pstg->AddRef();
    embed->SetMedium(FORMATETC{CLIPFORMAT(RegisterClipboardFormatW(CFSTR_EMBEDSOURCE)), nullptr, DVASPECT_CONTENT, -1,
                               TYMED_ISTORAGE},
                     &m);
  }
  SDataObject* picture = PictureData();
  SDataObject* text = SDataObject::Create();
  // Five bytes are the four letters and the terminating zero.
  text->SetGlobal(CF_TEXT, "text", 5);
  struct Case {
    const char* name;
    IDataObject* data;
    int how;  // 0 Create, 1 CreateLink, 2 CreateStatic
    BOOL made;
    LONG type;
  };
  // A picture can become a static item but not an embedded one, as it brings no object to embed.
  // Text can't become a static item, and an embed source alone offers nothing to link to.
  const Case cases[] = {
      {"embedded from Embed Source", embed, 0, 1, SSymOle::Embedded},
      {"static from a picture", picture, 2, 1, SSymOle::Static},
      {"no link source", embed, 1, 0, 0},
      {"embedded from a picture alone", picture, 0, 0, 0},
      {"static from text", text, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SSymOle* s = Item();
    SOleDataObject data(c.data);
    const BOOL made = c.how == 0   ? s->Create(data, nullptr, nullptr, OLERENDER_DRAW)
                      : c.how == 1 ? s->CreateLink(data, nullptr, nullptr, OLERENDER_DRAW)
                                   : s->CreateStatic(data, nullptr, nullptr, OLERENDER_DRAW);
    EXPECT_EQ(made != 0, c.made != 0) << c.name;
    EXPECT_EQ(s->GetOleObject(0) != nullptr, c.made != 0) << c.name;
    // An item that was not made has no object, so its kind, connection and size are not checked.
    if (!c.made) continue;
    EXPECT_EQ(s->GetObjectType(), c.type) << c.name;
    EXPECT_EQ(s->GetConnection() != 0, c.type != SSymOle::Static) << c.name << ": a static picture has no advise";
    // Both sources measure one inch: the fake object by its default extent of 2540, the picture by
    // its frame.
    EXPECT_EQ(s->GetDefaultSize().Width(), 7200) << c.name;
  }
  // The items live on until TearDown, so what they took from the data has to outlast these
  // objects.
  embed->Release();
  picture->Release();
  text->Release();
}
