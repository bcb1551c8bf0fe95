/*
 * Implements two picture symbols: SSymBitmap refers to a counted picture of the shared store,
 * while SSymMetafile owns its metafile. Apart from copying, a picture reaches SSymBitmap through
 * SetBackgroundPicture, which keeps the reference count, the undo record and the session's picture
 * holder in step. Bitmaps decoded from old blobs go to PlacePicture at once or, while the session
 * defers pictures, wait in one table shared by all sessions until the fix-up runs. Both classes
 * draw through GuardedDraw and, for a point test without a usable image, fall back to the symbol's
 * rectangle.
 */
#include "sym/shapes/sympictures.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <utility>

#include "kvcore/sexceptiondlg.h"
#include "kvcore/sexceptionhook.h"
#include "kvcore/scomwrap.h"
#include "kvcore/sstream.h"
#include "kvrep/srepaction.h"
#include "kvrep/srepsession.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/foundation/symgeom.h"
#include "sym/foundation/symhitfaces.h"
#include "sym/foundation/sympropmap.h"
#include "sym/render/symcanv.h"
#include "sym/render/symcanvview.h"
#include "sym/shapes/symshapemap.h"
#include "sym/symbol/symintfowner.h"

namespace {

// Margin added on each side of the rectangle when there is no image to test: x edges of 0 and 100
// are widened to -75 and 175.
constexpr LONG kHitInflate = 75;

// The pictures read from old blobs that wait for their session's fix-up, in
// the order they were read: the fix-up places them in that order, which
// decides the order in which their pictures are made (never the symbols'
// addresses). A symbol that goes takes its entry (and frees its bitmap)
// with it, so the table never names a dead symbol.
class PendingPictures {
 public:
  // Keeps the symbol's bitmap: a symbol read again keeps its place.
  void Put(SSymBitmap* symbol, std::unique_ptr<Gdiplus::Bitmap> bitmap) {
    auto at = m_where.find(symbol);
    if (at != m_where.end()) {
      // The assignment frees the bitmap kept before; the list position is untouched.
      at->second->second = std::move(bitmap);
      return;
    }
    // The list entry comes first because the map stores an iterator to it. List iterators stay
    // valid while other entries come and go, so the stored positions can be kept.
    m_order.emplace_back(symbol, std::move(bitmap));
    m_where.emplace(symbol, std::prev(m_order.end()));
  }
  // Each SSymBitmap destructor calls this, so a symbol without an entry is the ordinary case.
  void Erase(SSymBitmap* symbol) {
    auto at = m_where.find(symbol);
    if (at == m_where.end()) return;
    // The map entry supplies the list position, so it has to go last.
    m_order.erase(at->second);
    m_where.erase(at);
  }
  using Entry = std::pair<SSymBitmap*, std::unique_ptr<Gdiplus::Bitmap>>;
  using Iterator = std::list<Entry>::iterator;
  // The entries in the order read.
  Iterator begin() { return m_order.begin(); }
  Iterator end() { return m_order.end(); }
  // Removes an entry; the next one.
  Iterator erase(Iterator at) {
    // The key is read from the list node, so the map entry must go before the node does.
    m_where.erase(at->first);
    return m_order.erase(at);
  }
  std::size_t Size() const { return m_order.size(); }

 private:
  std::list<Entry> m_order;
  std::map<SSymBitmap*, std::list<Entry>::iterator> m_where;  // lookups only
};

PendingPictures& PendingTable() {
  // Allocated once and never destroyed, so a symbol that dies during program exit can still call
  // Erase on it.
  static auto* table = new PendingPictures;
  return *table;
}

// The canvas as the hit tests see it.
class CanvasHit final : public ISSymHitCanvas {
 public:
  explicit CanvasHit(const SSymCanvas& canvas) : m_canvas(canvas) {}
  POINT ToDevice(const SSymPoint& pt) const override { return m_canvas.VPtoDP(pt); }
  SSymPoint ToDiagram(const POINT& pt) const override { return m_canvas.DPtoVP(pt); }
  RECT ToDevice(const SSymRect& rect) const override { return m_canvas.VPtoDPRect(rect); }

 private:
  // Held by reference: the canvas must outlive this adapter, which the hit tests create as a local
  // for one call.
  const SSymCanvas& m_canvas;
};

// The wrapper stays empty for a symbol without a session, so callers test IsNull before using it.
SComWrap<ISRepPictureHolder, &IID_ISRepPictureHolder> HolderOf(SSymBase& s) {
  SComWrap<ISRepPictureHolder, &IID_ISRepPictureHolder> holder;
  if (SRepSession* session = s.GetSessionImpl())
    holder = SComWrap<ISRepPictureHolder, &IID_ISRepPictureHolder>(static_cast<ISRepSession*>(session));
  return holder;
}

// The selection handles of the symbol's clip rectangle.
bool HitHandles(SSymBase& s, SSymCanvas& canvas, const SSymPoint& pt, int* handle) {
  // A caller that passes no handle pointer asks about the body only, so the handles are not
  // tested.
  if (!handle) return false;
  int index = -1;
  if (canvas.HitTestHandles(s.Sym()->GetClipRect(1, 0), &index, pt)) {
    *handle = index;
    return true;
  }
  return false;
}

// The rectangle is taken by value, so normalizing and inflating it leaves the symbol's own corners
// alone.
bool InInflated(SSymRect r, const SSymPoint& pt) {
  r.Normalize();
  r.Inflate(kHitInflate, kHitInflate);
  return r.PtInRect(pt);
}

// The metafile rendered on white at its own pixel size (bounded, so that a
// header claiming a huge frame costs nothing); null when it cannot be made.
std::unique_ptr<Gdiplus::Bitmap> RenderOnWhite(const SMetaFile& mf) {
  if (!mf.IsValid()) return nullptr;
  // FALSE leaves the handle with mf; GDI+ must not delete it when this local object goes.
  Gdiplus::Metafile image(mf.GetSafeHandle(), FALSE);
  // Each side is capped on its own, so a 4000 by 500 metafile is drawn squeezed into 1024 by 500.
  const INT w = static_cast<INT>(std::min<UINT>(image.GetWidth(), 1024));
  const INT h = static_cast<INT>(std::min<UINT>(image.GetHeight(), 1024));
  if (w <= 0 || h <= 0) return nullptr;
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(w, h);
  if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Graphics g(bitmap.get());
  // A new GDI+ bitmap starts out transparent; the fill gives pixels the metafile never paints one
  // known colour.
  g.Clear(Gdiplus::Color(255, 255, 255, 255));
  g.DrawImage(&image, 0, 0, w, h);
  return bitmap;
}

// Draws with the drawing guard set; a hidden symbol or one being drawn
// already answers 1.
template <class F>
HRESULT GuardedDraw(SSymBase& s, F&& draw) {
  if (s.IsHidden() || (s.m_state & SSymBase::StateNoRedraw)) return 1;
  // Set before the initialization and the drawing, so that a nested draw of the same symbol from
  // either returns at once.
  s.m_state |= SSymBase::StateNoRedraw;
  if (!(s.m_state & SSymBase::StateInitialized)) s.InitialSym(s.Sym());
  // Read after the late initialization, and copied so that the stored corner order stays as it is.
  SSymRect r = s.m_rect;
  r.Normalize();
  draw(r);
  s.m_state &= ~static_cast<DWORD>(SSymBase::StateNoRedraw);
  return 0;
}

// Resizes the symbol about its centre to a pixel size seen through its view.
HRESULT ResizeToPixels(SSymBase& s, SIZE pixels) {
  SSymCanvasView* canvas = s.GetCanvasPtr();
  // Without a view there is no scale to turn pixels into diagram units, so the size stays and the
  // call still succeeds.
  if (!canvas) return S_OK;
  const SSymSize units = canvas->DPtoVP(pixels);
  SSymRect from = s.m_rect;
  from.Normalize();
  if (from.Width() == units.cx && from.Height() == units.cy) return S_OK;
  SSymRect to = from;
  to.SetSize(units.cx, units.cy);
  SSymMatrix m;
  m.SetTransform(from, to);
  return s.Transform(m, 1);
}

}  // namespace

// ---- SSymBitmap ----------------------------------------------------------------------------------------
namespace {
HRESULT GetBitmapPictureID(SRepObject* o, SRepVariant& out) {
  out.SetOID(SRepOID_(static_cast<SSymBitmap*>(o)->GetBackgroundPictureID()));
  return S_OK;
}
// A value that does not convert to an identifier returns its error and leaves the picture alone;
// otherwise the caller gets the S_OK or S_FALSE of SetBackgroundPictureID.
HRESULT SetBitmapPictureID(SRepObject* o, const SRepVariant& in) {
  SRepOID_ id;
  const HRESULT hr = SRepFromVariant(in, id);
  if (FAILED(hr)) return hr;
  return static_cast<SSymBitmap*>(o)->SetBackgroundPictureID(id.id);
}
}  // namespace

KV_SYM_ACCESSORS(SSymBitmap) { KV_SYM_THUNKS(BackgroundPictureID, &GetBitmapPictureID, &SetBitmapPictureID); };
KV_SYM_DEFINE_CLASS_TABLES(SSymBitmap)
KV_SYM_IMPLEMENT_POOL(SSymBitmap, g_symClasses[SYMCLS_SSymBitmap].poolBlocks);
KV_SYM_REGISTER(SSymBitmap, &SSymCreateStd<SSymBitmap>);

SSymBitmap::SSymBitmap(Gdiplus::Bitmap* bitmap, const SSymRect& rect) : SSymBlob(rect, nullptr, CLSID_SSymBitmap) {
  if (bitmap) PlacePicture(bitmap);
}

SSymBitmap::SSymBitmap(SPictureInfo* picture, const SSymRect& rect) : SSymBlob(rect, nullptr, CLSID_SSymBitmap) {
  // An unusable picture is dropped and the symbol starts without one. During construction the
  // virtual call resolves to this class's version, not to an override.
  if (IsUsable(picture)) SetBackgroundPicture(picture);
}

// The copy takes its own reference directly, so no undo action is recorded and no use is
// registered; OnCollectionInsert registers the use once the copy joins a parent.
SSymBitmap::SSymBitmap(const SSymBitmap& source) : SSymBlob(source) {
  if (IsUsable(source.m_pPicture)) {
    m_pPicture = source.m_pPicture;
    m_pPicture->AddRef();
  }
}

SSymBitmap::~SSymBitmap() {
  PendingTable().Erase(this);
  if (m_pPicture) m_pPicture->Release();
}

bool SSymBitmap::IsUsable(SPictureInfo* p) {
  if (!p) return false;
  switch (p->GetType()) {
    case SPictureInfo::ptBitmap: return p->GetBitmap(1) != nullptr;
    // An icon or cursor needs both the object and an image inside it; the null check has to come
    // before HasImage.
    case SPictureInfo::ptIcon: return p->GetIcon(1) && p->GetIcon(0)->HasImage();
    case SPictureInfo::ptCursor: return p->GetCursor(1) && p->GetCursor(0)->HasImage();
    default: return false;
  }
}

int SSymBitmap::GetPendingCount() { return static_cast<int>(PendingTable().Size()); }

void SSymBitmap::PlacePicture(Gdiplus::Bitmap* bitmap) {
  SPictureManager manager;
  // When the store returns no picture, the symbol keeps what it had.
  if (SPictureInfo* p = manager.AddBitmap(bitmap, SString(), 0, SString(), SBlob())) SetBackgroundPicture(p);
}

HRESULT SSymBitmap::Draw(SSymCanvas& canvas) {
  return GuardedDraw(*this, [&](const SSymRect& r) {
    if (m_pPicture) canvas.DrawPicture(r, m_pPicture, 0);
  });
}

BOOL SSymBitmap::IsPtInSym(SSymCanvas& canvas, const SSymPoint& pt, int* handle, ISSymbol**) {
  if (IsHidden()) return 0;
  // Handles are tested before the picture, so a press on a handle that lies over the image reports
  // the handle.
  if (HitHandles(*this, canvas, pt, handle)) return 1;
  // The widened rectangle keeps a symbol without a picture selectable.
  if (!m_pPicture) return InInflated(m_rect, pt) ? 1 : 0;
  const CanvasHit hit(canvas);
  return IsPtInPicture(&hit, m_pPicture, Sym()->GetClipRect(0, 0), pt) ? 1 : 0;
}

BOOL SSymBitmap::GetIntersection(const SSymSegment& segment, SSymPoint* out) {
  SSymCanvasView* canvas = GetCanvasPtr();
  // The picture test needs a canvas to map between pixels and the diagram; without a view the
  // base's test answers.
  if (!canvas) return SSymBase::GetIntersection(segment, out);
  const CanvasHit hit(*canvas);
  return IntersectsPicture(&hit, m_pPicture, Sym()->GetClipRect(0, 0), segment, out) ? 1 : 0;
}

HRESULT SSymBitmap::NormalSize(int) {
  if (!m_pPicture) return E_FAIL;
  return ResizeToPixels(*this, m_pPicture->GetPictureSize());
}

bool SSymBitmap::SetBackgroundPicture(SPictureInfo* picture) {
  auto holder = HolderOf(*this);
  SPictureInfo* current = m_pPicture;
  if (picture == current) {
    // Setting the same picture again only renews its registration with the holder: no undo action,
    // no reference change and no change mark.
    if (picture && !holder.IsNull()) {
      holder->RemovePicture(Obj(), picture);
      holder->AddPicture(Obj(), picture);
    }
    return true;
  }
  if (SRepSession* s = GetSessionImpl()) {
    SComOut<ISRepContext> ctx;
    if (s->GetLockoutContext(&ctx) == S_OK && ctx && !ctx->IsObjectInContext(Obj())) {
      SRepVariant previous;
      // While recording, the action keeps the old identifier; otherwise it keeps the new one.
      // Going from A to B stores A in the first case and B in the second. GUID_NULL stands for no
      // picture, which SetBackgroundPictureID takes as a request to clear.
      previous.SetOID(SRepOID_(ctx->IsRecording() ? (current ? current->GetID() : GUID_NULL)
                                                  : (picture ? picture->GetID() : GUID_NULL)));
      ctx->AddAction(std::make_unique<SRepActionAttr>(Obj(), SymAttr::BackgroundPictureID, previous));
      // Here the action is the whole result: the symbol keeps its picture and the caller gets
      // false.
      if (InLockoutContext()) return false;
    }
  }
  // The holder is told while the symbol still has its reference to the old picture, so both
  // pointers are valid during these calls.
  if (!holder.IsNull()) {
    if (current) holder->RemovePicture(Obj(), current);
    if (picture) holder->AddPicture(Obj(), picture);
  }
  // The new picture is counted before the old one is released, so the member never points to a
  // picture the symbol holds no reference to.
  if (picture) picture->AddRef();
  m_pPicture = picture;
  if (current) current->Release();
  SetChanged();
  return true;
}

GUID SSymBitmap::GetBackgroundPictureID() { return m_pPicture ? m_pPicture->GetID() : GUID_NULL; }

HRESULT SSymBitmap::SetBackgroundPictureID(const GUID& id) {
  if (id == GUID_NULL) {
    if (!m_pPicture) return S_FALSE;
    return SetBackgroundPicture(nullptr) ? S_OK : S_FALSE;
  }
  SSymPictureManager manager;
  SPictureInfo* p = manager.GetPictureInfo(id);
  // An identifier that names no picture leaves the symbol as it is.
  if (!p) return S_FALSE;
  // Compared before the call, which overwrites m_pPicture. Setting the current picture still
  // passes through to renew its registration, but answers S_FALSE.
  const bool changed = p != m_pPicture;
  return SetBackgroundPicture(p) && changed ? S_OK : S_FALSE;
}

void SSymBitmap::OnCollectionInsert(LONG id, ISRepObject* owner, int pos) {
  // Only joining a parent collection registers a use; other insertions go straight to the base.
  if (id == SymAttr::ParentColl && m_pPicture) {
    auto holder = HolderOf(*this);
    if (!holder.IsNull()) holder->AddPicture(Obj(), m_pPicture);
  }
  SSymBlob::OnCollectionInsert(id, owner, pos);
}

void SSymBitmap::OnCollectionRemove(LONG id, ISRepObject* other) {
  // Undoes the registration made on insertion. The symbol keeps its reference, so it can be
  // inserted again with the same picture.
  if (id == SymAttr::ParentColl && m_pPicture) {
    auto holder = HolderOf(*this);
    if (!holder.IsNull()) holder->RemovePicture(Obj(), m_pPicture);
  }
  SSymBlob::OnCollectionRemove(id, other);
}

HRESULT SSymBitmap::OnSetBlobData(SInputStream& in) {
  // 14 bytes is the size of a bitmap file header; a blob no longer than that holds no image.
  if (in.GetAvailable() <= 14) return S_OK;
  const std::size_t mark = in.GetPosition();
  BYTE header[14];
  const bool ok = in.Read(header, sizeof header) == sizeof header && KvIsBitmapFileHeader(header, sizeof header);
  // The header was only peeked at: CreateBitmap has to read the file from its first byte.
  in.SetPosition(mark);
  if (!ok) return S_OK;
  SBitmap dib;
  if (!dib.CreateBitmap(in)) return S_OK;  // an unreadable old blob is ignored
  std::unique_ptr<Gdiplus::Bitmap> bitmap(SBitmapPlus::CreateBitmap(static_cast<HBITMAP>(dib)));
  if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) return S_OK;
  SRepSession* s = GetSessionImpl();
  // While the session defers pictures, the bitmap is parked under this symbol and m_pPicture stays
  // unchanged until the fix-up.
  if (s && s->IsDeferringPictures()) {
    PendingTable().Put(this, std::move(bitmap));
    return S_OK;
  }
  PlacePicture(bitmap.release());
  return S_OK;
}

// ---- session fix-up ------------------------------------------------------------------------------------
void SSymAutoFixSessionBitmapSymbols(ISRepSession* session) {
  auto& table = PendingTable();
  // Taken before the loop, since erasing shrinks the table. Together with the one-based count, a
  // failure at the third of five entries is reported as 3/5.
  const int total = static_cast<int>(table.Size());
  int count = 1;
  try {
    for (auto it = table.begin(); it != table.end(); ++count) {
      SSymBitmap* symbol = it->first;
      SComOut<ISRepSession> own;
      const HRESULT hr = symbol->GetSession(&own);
      if (FAILED(hr)) throw SECOMException(__PRETTY_FUNCTION__, __FILE__, __LINE__, hr);
      // Two different interface pointers may belong to one session object, so unequal pointers get
      // a second comparison. A null on either side matches nothing.
      const bool same = own && session &&
                        (own.Get() == session || SRepAreSameObjects(own.Get(), session));
      if (!same) {
        // Entries of other sessions stay in the table for their own fix-up.
        ++it;
        continue;
      }
      // The bitmap is taken out first because erasing the entry would free it. The iterator has
      // moved on before PlacePicture runs, and PlacePicture then owns the bitmap.
      Gdiplus::Bitmap* bitmap = it->second.release();
      it = table.erase(it);
      symbol->PlacePicture(bitmap);
    }
  } catch (...) {
    char counts[64];
    std::snprintf(counts, sizeof counts, "%d/%d", count, total);
    // The exception ends here and does not reach the host; entries not yet reached stay in the
    // table.
    VectoredExceptionReporter::Report(__PRETTY_FUNCTION__, "sym/src/symbol", 4439, [&](const SString& text) {
      return SString("Sym Old Session Autofix - Imported bitmap symbols to share model common pictures ") +
             SString(counts) + text;
    });
  }
}

// ---- SSymMetafile --------------------------------------------------------------------------------------
KV_SYM_DEFINE_CLASS_TABLES(SSymMetafile)
KV_SYM_IMPLEMENT_POOL(SSymMetafile, g_symClasses[SYMCLS_SSymMetafile].poolBlocks);
KV_SYM_REGISTER(SSymMetafile, &SSymCreateStd<SSymMetafile>);

SSymMetafile::SSymMetafile(SMetaFile* metafile, const SSymRect& rect) : SSymBlob(rect, nullptr, CLSID_SSymMetafile) {
  if (metafile && metafile->GetSafeHandle()) m_metafile.Attach(metafile->Detach());
}

SSymMetafile::SSymMetafile(const SSymMetafile& source) : SSymBlob(source) {
  // Copies by way of the source's blob, because the metafile handle has a single owner and cannot
  // be shared. The cast is needed to call GetBlobData on a const source.
  SetBlobData(const_cast<SSymMetafile&>(source).GetBlobData());
}

HRESULT SSymMetafile::Draw(SSymCanvas& canvas) {
  return GuardedDraw(*this, [&](const SSymRect& r) {
    if (m_metafile.IsValid()) canvas.DrawMetaFile(r, m_metafile);
  });
}

BOOL SSymMetafile::IsPtInSym(SSymCanvas& canvas, const SSymPoint& pt, int* handle, ISSymbol**) {
  if (IsHidden()) return 0;
  if (HitHandles(*this, canvas, pt, handle)) return 1;
  // Rendered anew for each test; nothing is cached between calls.
  auto bitmap = RenderOnWhite(m_metafile);
  if (!bitmap) return InInflated(m_rect, pt) ? 1 : 0;
  return IsPtInBitmap(bitmap.get(), Sym()->GetClipRect(0, 0), pt, false) ? 1 : 0;
}

BOOL SSymMetafile::GetIntersection(const SSymSegment& segment, SSymPoint* out) {
  SSymCanvasView* canvas = GetCanvasPtr();
  if (!canvas) return SSymBase::GetIntersection(segment, out);
  auto bitmap = RenderOnWhite(m_metafile);
  if (!bitmap) return SSymBase::GetIntersection(segment, out);
  const CanvasHit hit(*canvas);
  return IntersectsBitmap(&hit, bitmap.get(), Sym()->GetClipRect(0, 0), segment, out) ? 1 : 0;
}

HRESULT SSymMetafile::NormalSize(int) {
  const SIZE units = m_metafile.GetSizeCoordSD();
  if (units.cx <= 0 || units.cy <= 0) return S_OK;
  SSymCanvasView* canvas = GetCanvasPtr();
  if (!canvas) return S_OK;
  // The metafile's size is in diagram units, while ResizeToPixels expects pixels and converts them
  // back through the same view.
  return ResizeToPixels(*this, canvas->VPtoDP(SSymSize(units.cx, units.cy)));
}

HRESULT SSymMetafile::OnGetBlobData(SOutputStream& out) {
  SOutputBinaryStream stream(out);
  stream << m_metafile;
  return S_OK;
}

HRESULT SSymMetafile::OnSetBlobData(SInputStream& in) {
  if (in.GetAvailable() == 0) return S_OK;
  // Read whole into a new metafile first: a blob that cannot be read leaves
  // the symbol's metafile as it was.
  SMetaFile read;
  DWORD count = 0;
  try {
    SInputBinaryStream stream(in);
    const std::size_t mark = in.GetPosition();
    stream >> count;
    // The count is only peeked at; the metafile's own read starts from the same position.
    in.SetPosition(mark);
    stream >> read;
  } catch (const SException&) {
    return STG_E_READFAULT;
  }
  // A zero count marks a stored empty metafile and clears the symbol. It is tested before IsValid,
  // which would otherwise report that case as a read fault.
  if (count == 0) {
    m_metafile.DeleteMetaFile();  // the blob of a symbol without a metafile
    return S_OK;
  }
  if (!read.IsValid()) return STG_E_READFAULT;
  // The old metafile goes only once the new one is known to be valid; Detach then keeps the local
  // object from freeing the handle.
  m_metafile.DeleteMetaFile();
  m_metafile.Attach(read.Detach());
  return S_OK;
}
