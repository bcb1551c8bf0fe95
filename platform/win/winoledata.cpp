// Storage media, streams on memory blocks, the format enumerator and the
// OLE clipboard.
#include "win/winoledata.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win/comobject.h"
#include "win/emf.h"

namespace {

// ---- copies of data ----

HGLOBAL CopyBlock(HGLOBAL src) {
  // GlobalSize may answer more than was asked for at allocation, so a copy can carry a few bytes
  // past the real data.
  const SIZE_T n = GlobalSize(src);
  const void* p = GlobalLock(src);
  if (!p) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, n);
  if (copy && n) std::memcpy(GlobalLock(copy), p, n);
  if (copy) GlobalUnlock(copy);
  GlobalUnlock(src);
  return copy;
}

// Copies by drawing from one memory context into another. The result has 32 bits a pixel whatever
// the depth of the source; null comes back when the handle is not a bitmap.
HBITMAP CopyBitmap(HBITMAP src) {
  BITMAP bm{};
  if (GetObjectType(src) != OBJ_BITMAP || !GetObjectW(src, sizeof bm, &bm)) return nullptr;
  HBITMAP copy = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 32, nullptr);
  if (!copy) return nullptr;
  HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, src), oldTo = SelectObject(to, copy);
  BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
  // The bitmaps are taken out of the contexts before these are deleted, so the copy is free to be
  // selected elsewhere by its new owner.
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  return copy;
}

// The medium a clipboard format travels in.
DWORD TymedOf(UINT format) {
  // Bitmaps and enhanced metafiles have handle types of their own; every other format is treated
  // as a memory block. HandleFromMedium and the clipboard reader rely on the same split.
  if (format == CF_BITMAP) return TYMED_GDI;
  if (format == CF_ENHMETAFILE) return TYMED_ENHMF;
  return TYMED_HGLOBAL;
}

// Whether the medium holds something of its kind.
bool HasData(const STGMEDIUM& m) {
  // The kind in `tymed` picks the union member to test, so it must be set before the call. A kind
  // not listed, TYMED_NULL among them, counts as empty.
  switch (m.tymed) {
    case TYMED_HGLOBAL: return m.hGlobal != nullptr;
    case TYMED_ENHMF: return m.hEnhMetaFile != nullptr;
    case TYMED_GDI: return m.hBitmap != nullptr;
    case TYMED_ISTREAM: return m.pstm != nullptr;
    case TYMED_ISTORAGE: return m.pstg != nullptr;
    default: return false;
  }
}

// A medium that owns a clipboard handle of the format.
STGMEDIUM MediumOf(UINT format, HANDLE h) {
  // Zeroing leaves pUnkForRelease null, which makes ReleaseStgMedium free the handle itself.
  STGMEDIUM m{};
  m.tymed = TymedOf(format);
  if (m.tymed == TYMED_GDI)
    m.hBitmap = static_cast<HBITMAP>(h);
  else if (m.tymed == TYMED_ENHMF)
    m.hEnhMetaFile = static_cast<HENHMETAFILE>(h);
  else
    m.hGlobal = static_cast<HGLOBAL>(h);
  return m;
}

// ---- streams ----

// A position over lock bytes on a global memory block.
class HGlobalStream final : public KvComObject<IStream> {
 public:
  explicit HGlobalStream(ILockBytes* bytes) : m_bytes(bytes) {}  // takes the reference
  ~HGlobalStream() override { m_bytes->Release(); }
  HRESULT Read(void* pv, ULONG cb, ULONG* read) override {
    ULONG n = 0;
    const HRESULT hr = m_bytes->ReadAt(m_pos, pv, cb, &n);
    // The position moves by the bytes really read. With 10 bytes left, a read of 16 gives 10,
    // moves the position by 10 and answers S_FALSE, so callers must look at the count and not just
    // for failure.
    m_pos += n;
    if (read) *read = n;
    return FAILED(hr) ? hr : n < cb ? S_FALSE : S_OK;
  }
  HRESULT Write(const void* pv, ULONG cb, ULONG* written) override {
    ULONG n = 0;
    const HRESULT hr = m_bytes->WriteAt(m_pos, pv, cb, &n);
    m_pos += n;
    if (written) *written = n;
    return hr;
  }
  HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override {
    LONGLONG base = 0;
    if (origin == STREAM_SEEK_CUR) {
      base = LONGLONG(m_pos);
    } else if (origin == STREAM_SEEK_END) {
      STATSTG st{};
      // STATFLAG_NONAME asks for no name, so there is no string to free afterwards.
      if (const HRESULT hr = m_bytes->Stat(&st, STATFLAG_NONAME); FAILED(hr)) return hr;
      base = LONGLONG(st.cbSize);
    } else if (origin != STREAM_SEEK_SET) {
      return STG_E_INVALIDFUNCTION;
    }
    // Refuses a target before the start. Adding 1 before negating keeps the most negative number
    // from overflowing: from base 5, a move of -5 gives 4 >= 5, which is false, and lands on 0,
    // while -6 gives 5 >= 5 and is refused. A move of more than 2^40 is refused too. The position
    // stays as it was in either case.
    if ((move < 0 && -(move + 1) >= base) || move > (LONGLONG{1} << 40)) return STG_E_INVALIDFUNCTION;
    m_pos = ULONGLONG(base + move);
    if (newPosition) *newPosition = m_pos;
    return S_OK;
  }
  HRESULT SetSize(ULONGLONG size) override {
    // Exactly 2^31 bytes still pass on to the lock bytes; one more answers STG_E_MEDIUMFULL.
    return size > (ULONGLONG{1} << 31) ? STG_E_MEDIUMFULL : m_bytes->SetSize(size);
  }
  HRESULT Stat(STATSTG* stat, DWORD flags) override {
    const HRESULT hr = m_bytes->Stat(stat, flags);
    if (SUCCEEDED(hr)) stat->type = 2;  // a stream
    return hr;
  }
  // Lends the pointer without a reference; GetHGlobalFromStream uses it to reach the memory block.
  ILockBytes* Bytes() const { return m_bytes; }

 private:
  ILockBytes* m_bytes;
  ULONGLONG m_pos = 0;
};

// ---- format enumerator ----

class FormatEnumerator final : public KvComObject<IEnumFORMATETC> {
 public:
  explicit FormatEnumerator(std::vector<FORMATETC> formats) : m_formats(std::move(formats)) {}
  HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) override {
    // The count is zeroed before the arguments are checked, so a refused call also reports nothing
    // fetched. Leaving `fetched` out is allowed for a single item, where S_OK or S_FALSE tells
    // enough.
    if (fetched) *fetched = 0;
    if (!out || (count > 1 && !fetched)) return E_INVALIDARG;
    ULONG n = 0;
    while (n < count && m_next < m_formats.size()) out[n++] = m_formats[m_next++];
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    const std::size_t left = m_formats.size() - m_next;
    // The step is cut to what is left. With 3 formats and the position at 1, skipping 5 moves to 3
    // and answers S_FALSE.
    m_next += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumFORMATETC** out) override {
    if (!out) return E_INVALIDARG;
    // The copy has a list of its own and starts at the current position, not at the first format;
    // afterwards the two move independently.
    auto* copy = new FormatEnumerator(m_formats);
    copy->m_next = m_next;
    *out = copy;
    return S_OK;
  }

 private:
  std::vector<FORMATETC> m_formats;
  std::size_t m_next = 0;
};

// ---- the OLE clipboard ----

// A handle of the clipboard's own made from a medium (taken over when the
// medium owns its data, else copied); null when the medium does not fit.
HANDLE HandleFromMedium(UINT format, STGMEDIUM* medium) {
  HANDLE h = nullptr;
  // Without pUnkForRelease the medium's data belongs to the receiver and can be handed over; with
  // it the data belongs to the provider and has to be copied.
  const bool own = medium->pUnkForRelease == nullptr;
  switch (medium->tymed) {
    case TYMED_HGLOBAL:
      if (format == CF_BITMAP || format == CF_ENHMETAFILE) break;
      h = own ? medium->hGlobal : CopyBlock(medium->hGlobal);
      // Marking the medium empty keeps the ReleaseStgMedium at the end from freeing the handle
      // just taken over. The other two handle kinds do the same.
      if (own) medium->tymed = TYMED_NULL;
      break;
    case TYMED_ENHMF:
      if (format != CF_ENHMETAFILE) break;
      h = own ? medium->hEnhMetaFile : CopyEnhMetaFileW(medium->hEnhMetaFile, nullptr);
      if (own) medium->tymed = TYMED_NULL;
      break;
    case TYMED_GDI:
      if (format != CF_BITMAP) break;
      h = own ? medium->hBitmap : CopyBitmap(medium->hBitmap);
      if (own) medium->tymed = TYMED_NULL;
      break;
    case TYMED_ISTREAM: {
      if (format == CF_BITMAP || format == CF_ENHMETAFILE || !medium->pstm) break;
      STATSTG st{};
      // A stream is read whole into one block, so its size has to be known and at most 2^31 bytes.
      if (FAILED(medium->pstm->Stat(&st, STATFLAG_NONAME)) || st.cbSize > (ULONGLONG{1} << 31)) break;
      HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(st.cbSize));
      if (!mem) break;
      ULONG read = 0;
      // The provider may hand over a stream positioned anywhere, often at its end after writing.
      medium->pstm->Seek(0, STREAM_SEEK_SET, nullptr);
      const HRESULT hr = medium->pstm->Read(GlobalLock(mem), ULONG(st.cbSize), &read);
      GlobalUnlock(mem);
      // A short read is a success code (S_FALSE), so the count is compared as well; a partly
      // filled block is dropped.
      if (FAILED(hr) || read != st.cbSize) {
        GlobalFree(mem);
        break;
      }
      h = mem;
      break;
    }
    default: break;
  }
  // Runs for every kind, mismatches included, so the caller has nothing left to free in the
  // medium.
  ReleaseStgMedium(medium);
  return h;
}

// State of the object placed by OleSetClipboard: `data` holds one reference, `window` owns the
// clipboard for it, and `offered` lists the formats promised but rendered on request.
struct OleClip {
  IDataObject* data = nullptr;
  HWND window = nullptr;
  std::vector<UINT> offered;
};
OleClip& O() {
  // Allocated once and not deleted, so no destructor of it runs at program exit.
  static OleClip* o = new OleClip();
  return *o;
}

void LetGo() {
  OleClip& o = O();
  IDataObject* data = o.data;
  // The state is cleared before the release, because the object's own clean-up may call back into
  // the clipboard code and must then find no object.
  o.data = nullptr;
  o.offered.clear();
  if (data) data->Release();
}

// Asks the object for one format and sets what it gives; nothing is set
// when it fails.
void RenderFromObject(UINT format) {
  IDataObject* data = O().data;
  if (!data) return;
  // GetData runs the object's code, which may replace the clipboard and make LetGo drop the stored
  // reference; this one keeps the object alive until the call is over.
  data->AddRef();
  FORMATETC fe{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TymedOf(format)};
  // Blocks may also come as a stream, which HandleFromMedium reads into a block: 1 | 4 asks for
  // either.
  if (fe.tymed == TYMED_HGLOBAL) fe.tymed |= TYMED_ISTREAM;
  STGMEDIUM medium{};
  HRESULT hr = E_UNEXPECTED;
  // The call comes from a window procedure, so an exception of the object is turned into a failure
  // here and does not travel through the message dispatch.
  try {
    hr = data->GetData(&fe, &medium);
  } catch (...) {
    hr = E_UNEXPECTED;
  }
  data->Release();
  if (FAILED(hr)) {
    ReleaseStgMedium(&medium);  // whatever a failing object left there
    return;
  }
  // Once set, the handle belongs to the clipboard. If setting fails it is still ours, and it is
  // wrapped in a medium so that it is freed by the rule of its format.
  if (HANDLE h = HandleFromMedium(format, &medium); h && !SetClipboardData(format, h)) {
    STGMEDIUM back = MediumOf(format, h);
    ReleaseStgMedium(&back);
  }
}

void RenderAll(HWND hwnd) {
  if (!OpenClipboard(hwnd)) return;
  // Asking for a promised format makes the clipboard send WM_RENDERFORMAT, which ends in
  // RenderFromObject. The loop runs over a copy because that path can reach LetGo, which clears
  // the list.
  for (UINT f : std::vector<UINT>(O().offered)) GetClipboardData(f);
  CloseClipboard();
}

LRESULT ClipProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_RENDERFORMAT: RenderFromObject(UINT(w)); return 0;
    case WM_RENDERALLFORMATS: RenderAll(h); return 0;
    case WM_DESTROYCLIPBOARD: LetGo(); return 0;
    case WM_DESTROY:
      LetGo();
      // Forgetting the handle makes the next KvOleWindow call create a new window.
      if (O().window == h) O().window = nullptr;
      return 0;
    default: return DefWindowProcW(h, m, w, l);
  }
}

}  // namespace

HWND KvOleWindow() {
  OleClip& o = O();
  // The window is made on first use and shared afterwards; IsWindow catches one that has been
  // destroyed since.
  if (o.window && IsWindow(o.window)) return o.window;
  static const char16_t kClass[] = u"KvOleClipboardWindow";
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ClipProc;
  wc.lpszClassName = kClass;
  WNDCLASSW known{};
  // The class outlives a destroyed window, so it is registered only when it is not known yet.
  if (!GetClassInfoW(nullptr, kClass, &known)) RegisterClassW(&wc);
  o.window = CreateWindowExW(0, kClass, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return o.window;
}

namespace {

// Reads the clipboard: what OleGetClipboard answers when no object is on it.
class ClipboardReader final : public KvComObject<IDataObject> {
 public:
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_INVALIDARG;
    *medium = STGMEDIUM{};
    // The query comes first so that a missing format or medium is refused without opening the
    // clipboard. Any answer other than S_OK ends the call.
    if (const HRESULT hr = QueryGetData(format); hr != S_OK) return hr;
    if (!OpenClipboard(KvOleWindow())) return CLIPBRD_E_CANT_OPEN;
    HANDLE h = GetClipboardData(format->cfFormat);
    HRESULT hr = h ? S_OK : DV_E_FORMATETC;
    // The handle still belongs to the clipboard and may go away once it is closed, so Give makes
    // its copy before CloseClipboard.
    if (h) hr = Give(format->cfFormat, format->tymed, h, medium);
    CloseClipboard();
    return hr;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override {
    if (!format) return E_INVALIDARG;
    if (!IsClipboardFormatAvailable(format->cfFormat)) return DV_E_FORMATETC;
    // For a block format the mask is 1 | 4 | 8 = 13: a request for a stream (4) matches, while one
    // for a metafile (64) alone answers DV_E_TYMED.
    return format->tymed & Tymeds(format->cfFormat) ? S_OK : DV_E_TYMED;
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override {
    if (!in || !out) return E_INVALIDARG;
    *out = *in;
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    std::vector<FORMATETC> list;
    // If the clipboard cannot be opened the list stays empty, and the caller gets an enumerator
    // without formats instead of an error.
    if (OpenClipboard(KvOleWindow())) {
      for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
        list.push_back(FORMATETC{CLIPFORMAT(f), nullptr, DVASPECT_CONTENT, -1, Tymeds(f)});
      CloseClipboard();
    }
    return CreateFormatEnumerator(UINT(list.size()), list.data(), out);
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  // Blocks are also read as streams and as storages (a storage image).
  static DWORD Tymeds(UINT format) {
    const DWORD t = TymedOf(format);
    return t == TYMED_HGLOBAL ? t | TYMED_ISTREAM | TYMED_ISTORAGE : t;
  }
  static HRESULT Give(UINT format, DWORD wanted, HANDLE h, STGMEDIUM* medium) {
    const DWORD t = TymedOf(format);
    if (t == TYMED_ENHMF) {
      medium->hEnhMetaFile = CopyEnhMetaFileW(static_cast<HENHMETAFILE>(h), nullptr);
    } else if (t == TYMED_GDI) {
      medium->hBitmap = CopyBitmap(static_cast<HBITMAP>(h));
    } else {
      HGLOBAL copy = CopyBlock(static_cast<HGLOBAL>(h));
      if (!copy) return E_OUTOFMEMORY;
      // When several media are acceptable the plain block wins, then the stream, then the storage.
      if (wanted & TYMED_HGLOBAL) {
        medium->hGlobal = copy;
      } else if (wanted & TYMED_ISTREAM) {
        // TRUE hands the block to the stream, which frees it with its last reference; it is freed
        // here just when no stream was made.
        if (const HRESULT hr = CreateStreamOnHGlobal(copy, TRUE, &medium->pstm); FAILED(hr)) {
          GlobalFree(copy);
          return hr;
        }
        medium->tymed = TYMED_ISTREAM;
        return S_OK;
      } else {
        ILockBytes* bytes = nullptr;
        if (const HRESULT hr = CreateILockBytesOnHGlobal(copy, TRUE, &bytes); FAILED(hr)) {
          GlobalFree(copy);
          return hr;
        }
        const HRESULT hr = StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READWRITE, nullptr, 0, &medium->pstg);
        // Our reference is dropped whether or not the storage opened. The lock bytes own the
        // block, so there is no GlobalFree on this failure path.
        bytes->Release();
        if (FAILED(hr)) return hr;
        medium->tymed = TYMED_ISTORAGE;
        return S_OK;
      }
    }
    // The kind is set before the test because HasData chooses the member by it; when the copy
    // failed it is set back to empty.
    medium->tymed = t;
    if (HasData(*medium)) return S_OK;
    medium->tymed = TYMED_NULL;
    return E_OUTOFMEMORY;
  }
};

}  // namespace

// ---- media ----

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (!medium) return;
  // With pUnkForRelease set the data belongs to its provider, so the handle is not freed here. In
  // both cases the medium is zeroed at the end, which makes a second call do nothing.
  if (medium->pUnkForRelease) {
    medium->pUnkForRelease->Release();
  } else {
    switch (medium->tymed) {
      case TYMED_HGLOBAL: GlobalFree(medium->hGlobal); break;
      case TYMED_ENHMF: DeleteEnhMetaFile(medium->hEnhMetaFile); break;
      case TYMED_GDI: DeleteObject(medium->hBitmap); break;
      case TYMED_ISTREAM:
        if (medium->pstm) medium->pstm->Release();
        break;
      case TYMED_ISTORAGE:
        if (medium->pstg) medium->pstg->Release();
        break;
      default: break;
    }
  }
  *medium = STGMEDIUM{};
}

HRESULT KvCopyStgMedium(const STGMEDIUM* source, STGMEDIUM* copy) {
  if (!source || !copy) return E_INVALIDARG;
  // The result is built aside, so `*copy` is untouched on failure. Its pUnkForRelease stays null:
  // the copy owns what it holds, even if the source did not.
  STGMEDIUM out{};
  out.tymed = source->tymed;
  switch (source->tymed) {
    case TYMED_HGLOBAL: out.hGlobal = CopyBlock(source->hGlobal); break;
    case TYMED_ENHMF: out.hEnhMetaFile = CopyEnhMetaFileW(source->hEnhMetaFile, nullptr); break;
    case TYMED_GDI: out.hBitmap = CopyBitmap(source->hBitmap); break;
    case TYMED_ISTREAM:
      // Streams and storages are shared by reference, not duplicated, so reading through the copy
      // also moves the position of the source stream.
      out.pstm = source->pstm;
      if (out.pstm) out.pstm->AddRef();
      break;
    case TYMED_ISTORAGE:
      out.pstg = source->pstg;
      if (out.pstg) out.pstg->AddRef();
      break;
    case TYMED_NULL: break;
    default: return DV_E_TYMED;
  }
  if (out.tymed != TYMED_NULL && !HasData(out)) return E_OUTOFMEMORY;
  *copy = out;
  return S_OK;
}

HRESULT CreateFormatEnumerator(UINT count, const FORMATETC* formats, IEnumFORMATETC** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // An empty list may come with a null pointer. The formats are copied, so the caller's array can
  // go away after the call.
  if (count && !formats) return E_INVALIDARG;
  *out = new FormatEnumerator(std::vector<FORMATETC>(formats, formats + count));
  return S_OK;
}

// ---- streams ----

HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, IStream** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  ILockBytes* bytes = nullptr;
  // From here the block's fate follows `deleteOnRelease` through the lock bytes, whose reference
  // the stream takes over.
  if (const HRESULT hr = CreateILockBytesOnHGlobal(mem, deleteOnRelease, &bytes); FAILED(hr)) return hr;
  *out = new HGlobalStream(bytes);
  return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // Just streams made by CreateStreamOnHGlobal have a block to show; a null stream or one of
  // another class fails the cast and answers E_INVALIDARG.
  auto* s = dynamic_cast<HGlobalStream*>(stream);
  return s ? GetHGlobalFromILockBytes(s->Bytes(), out) : E_INVALIDARG;
}

// ---- the OLE clipboard ----

HRESULT OleSetClipboard(IDataObject* data) {
  HWND window = KvOleWindow();
  if (!window || !OpenClipboard(window)) return CLIPBRD_E_CANT_OPEN;
  EmptyClipboard();  // the object before (ours or not) hears WM_DESTROYCLIPBOARD
  // If our window was the owner, the message has already done this and the call finds nothing.
  // Otherwise it drops an object left from before, ahead of the new one being stored.
  LetGo();
  HRESULT hr = S_OK;
  // A null object leaves the clipboard emptied and answers S_OK.
  if (data) {
    IEnumFORMATETC* formats = nullptr;
    try {
      hr = data->EnumFormatEtc(DATADIR_GET, &formats);
    } catch (...) {
      hr = E_UNEXPECTED;
    }
    if (SUCCEEDED(hr) && !formats) hr = E_UNEXPECTED;
    if (SUCCEEDED(hr)) {
      OleClip& o = O();
      data->AddRef();
      // Stored before the first format is promised, so that a request to render finds the object.
      o.data = data;
      FORMATETC fe{};
      ULONG got = 0;
      while (formats->Next(1, &fe, &got) == S_OK && got == 1) {
        // An object may list one format several times with different media; the first usable entry
        // promises it and the others are skipped.
        if (std::find(o.offered.begin(), o.offered.end(), fe.cfFormat) != o.offered.end()) continue;
        // A format that exists just as a storage cannot be turned into a handle and is not
        // promised. OleGetClipboard still reaches it while the object is here, because it returns
        // the object itself.
        if (!(fe.tymed & (TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ENHMF | TYMED_GDI))) continue;
        SetClipboardData(fe.cfFormat, nullptr);  // delayed: answers null, success told by the error
        if (GetLastError() == ERROR_SUCCESS) o.offered.push_back(fe.cfFormat);
      }
    }
    if (formats) formats->Release();
  }
  CloseClipboard();
  return hr;
}

HRESULT OleGetClipboard(IDataObject** out) {
  if (!out) return E_INVALIDARG;
  // While our object is on the clipboard the caller gets that very object, with a reference of its
  // own and all its media; otherwise a reader over the clipboard's handles.
  if (IDataObject* data = O().data) {
    data->AddRef();
    *out = data;
    return S_OK;
  }
  *out = new ClipboardReader();
  return S_OK;
}

HRESULT OleFlushClipboard() {
  OleClip& o = O();
  if (!o.data) return S_OK;
  if (!o.window || !OpenClipboard(o.window)) return CLIPBRD_E_CANT_OPEN;
  // Renders each promised format while the object is still held, again over a copy of the list.
  // After that the clipboard has real data and the object can be let go, so the order of these
  // steps matters.
  for (UINT f : std::vector<UINT>(o.offered)) GetClipboardData(f);
  CloseClipboard();
  LetGo();
  return S_OK;
}

HRESULT OleIsCurrentClipboard(IDataObject* data) { return data && data == O().data ? S_OK : S_FALSE; }

// ---- descriptors and presentations ----

HRESULT OleGetObjectDescriptorData(IOleObject* object, POINTL point, SIZEL extent, STGMEDIUM* medium) {
  if (!object || !medium) return E_INVALIDARG;
  *medium = STGMEDIUM{};
  OBJECTDESCRIPTOR d{};
  d.cbSize = sizeof d;
  d.dwDrawAspect = DVASPECT_CONTENT;
  d.sizel = extent;
  d.pointl = point;
  IPersistStorage* persist = nullptr;
  // An object without IPersistStorage leaves the class null, and the name lookup below is then
  // skipped.
  if (SUCCEEDED(object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))) && persist) {
    persist->GetClassID(&d.clsid);
    persist->Release();
  }
  if (FAILED(object->GetMiscStatus(DVASPECT_CONTENT, &d.dwStatus))) d.dwStatus = 0;
  std::u16string name;
  LPWSTR type = nullptr;
  if (d.clsid != CLSID_NULL && OleRegGetUserType(d.clsid, USERCLASSTYPE_FULL, &type) == S_OK && type) {
    name = type;
    CoTaskMemFree(type);
  }
  // The name follows the record with its closing zero: 7 characters take (7 + 1) * 2 = 16 bytes.
  // An empty name takes none, and its offset stays 0.
  const std::size_t nameBytes = name.empty() ? 0 : (name.size() + 1) * sizeof(char16_t);
  if (nameBytes) d.dwFullUserTypeName = sizeof d;
  // The size covers the record and the text, and is set before the record is copied into the
  // block.
  d.cbSize = static_cast<DWORD>(sizeof d + nameBytes);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, d.cbSize);
  if (!mem) return E_OUTOFMEMORY;
  auto* bytes = static_cast<BYTE*>(GlobalLock(mem));
  std::memcpy(bytes, &d, sizeof d);
  if (nameBytes) std::memcpy(bytes + sizeof d, name.c_str(), nameBytes);
  GlobalUnlock(mem);
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = mem;
  return S_OK;
}

HRESULT OleGetPresentationData(IOleObject* object, STGMEDIUM* medium) {
  if (!object || !medium) return E_INVALIDARG;
  *medium = STGMEDIUM{};
  IViewObject2* view = nullptr;
  if (FAILED(object->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&view))) || !view) return E_NOINTERFACE;
  SIZEL size{};
  HRESULT hr = view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size);
  // A frame without width or height cannot be recorded, so such an extent is treated as blank.
  if (SUCCEEDED(hr) && (size.cx <= 0 || size.cy <= 0)) hr = OLE_E_BLANK;
  if (SUCCEEDED(hr)) {
    // The frame is given in 0.01 mm, the unit of the extent, so it is passed on unscaled. The
    // drawing bounds below need dots: 2540 units are one inch, so 5080 by 2540 becomes 192 by 96.
    const RECT frame{0, 0, size.cx, size.cy};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    if (!dc) {
      hr = E_OUTOFMEMORY;
    } else {
      // The picture in device units of the recording: 0.01 mm at 96 dots an inch.
      const RECTL bounds{0, 0, MulDiv(size.cx, 96, 2540), MulDiv(size.cy, 96, 2540)};
      hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
      // The recording has to be closed even when drawing failed, because this is what ends the
      // context; the unwanted metafile is then deleted.
      HENHMETAFILE emf = CloseEnhMetaFile(dc);
      if (FAILED(hr) || !emf) {
        if (emf) DeleteEnhMetaFile(emf);
        if (SUCCEEDED(hr)) hr = E_FAIL;
      } else {
        medium->tymed = TYMED_ENHMF;
        medium->hEnhMetaFile = emf;
      }
    }
  }
  view->Release();
  return hr;
}
