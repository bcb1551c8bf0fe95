#include "sym/edit/symdatasource.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>

#include "kvcore/sexception.h"
#include "kvcore/swnd.h"
#include "kvlib/sliboleconst.h"
#include "kvlib/sliboleitem.h"
#include "kvrep/srepsession.h"
#include "sym/composite/symswimgroup.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/render/symcanvmeta.h"
#include "sym/shapes/symole.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfaction.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symintfplace.h"
#include "win/winclip.h"
#include "win/winuser.h"

namespace {

// Diagram units (7200 an inch) to hundredths of a millimetre, truncated
// toward zero.
LONG ToHimetric(LONG v) { return static_cast<LONG>(static_cast<long long>(v) * 254 / 720); }

bool ButtonDown() { return GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0; }

// Waits, holding the mouse for `hwnd`, until the pointer leaves the drag
// rectangle around where it was pressed or the drag delay passes with the
// button held: true. A button, Esc, a lost capture or a window gone first:
// false, and a button or Esc stays in the queue for the window.
bool WaitForDragStart(HWND hwnd) {
  if (!ButtonDown()) return false;
  POINT start{};
  GetCursorPos(&start);
  const int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
  const DWORD began = GetTickCount();
  SetCapture(hwnd);
  bool drag = false;
  for (;;) {
    if (!IsWindow(hwnd) || GetCapture() != hwnd) break;
    MSG msg{};
    if (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
      if (msg.message != WM_MOUSEMOVE) break;  // a button: a click, not a drag
      PeekMessageW(&msg, msg.hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
      if (std::abs(msg.pt.x - start.x) > cx || std::abs(msg.pt.y - start.y) > cy) {
        drag = true;
        break;
      }
    } else if (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) {
      if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == WPARAM(VK_ESCAPE)) break;
      // Other keys only change the key state the drag reads.
      PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
    } else if (GetTickCount() - began > g_oleConst.m_nDragDelay) {
      drag = ButtonDown();
      break;
    }
  }
  if (IsWindow(hwnd) && GetCapture() == hwnd) ReleaseCapture();
  return drag;
}

// The repository object behind a symbol: null when it has none
// (E_NOINTERFACE); any other failure of the query throws SECOMException.
ISRepObject* RepObjectOf(ISSymbol* symbol) {
  SComWrap<ISRepObject, &IID_ISRepObject> o(symbol);
  return o.Get();  // the symbol keeps it
}

// The objects to carry, each once, in the order of first insertion.
class CarriedBag {
 public:
  bool Contains(ISRepObject* o) const { return m_set.count(o) != 0; }
  void Add(ISRepObject* o) {
    if (o && m_set.insert(o).second) m_order.push_back(o);
  }
  std::vector<ISRepObject*> Take() { return std::move(m_order); }

 private:
  std::unordered_set<ISRepObject*> m_set;
  std::vector<ISRepObject*> m_order;
};

// Releases a COM pointer held by a rendering callback.
struct ComRelease {
  void operator()(IUnknown* p) const { p->Release(); }
};

HRESULT GlobalText(const SString& text, STGMEDIUM* medium) {
  const std::size_t bytes = (static_cast<std::size_t>(text.GetLength()) + 1) * sizeof(char16_t);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!mem) return E_OUTOFMEMORY;
  std::memcpy(GlobalLock(mem), text.c_str(), bytes);
  GlobalUnlock(mem);
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = mem;
  return S_OK;
}

}  // namespace

bool SSymIsCompositeObject(ISRepObject* object) {
  CLSID c{};
  return object && object->GetCLSID(&c) == S_OK && c == CLSID_SSymComposite;
}

UINT SSymDragFormat() {
  static const UINT format = RegisterClipboardFormatW(SSymDataSource::DragFormatName);
  return format;
}

const void* SSymDataSource::ProcessMark() {
  static const char mark = 0;
  return &mark;
}

void* SSymDataSource::operator new(std::size_t size) {
  void* p = ::operator new(size, std::nothrow);
  if (!p) throw SEOutOfMemory("void *__cdecl SSymDataSource::operator new(unsigned int)", "sym/h/symdobj", 56);
  return p;
}

void SSymDataSource::operator delete(void* p) { ::operator delete(p); }

SSymDataSource::SSymDataSource(HWND window, ISRepSession* session, const SComTable<ISSymbol>& symbols,
                               const SSymPoint& start, SSymSelection* selection)
    : SRepDataSource(window, session), m_tblSymbols(symbols), m_ptStart(start) {
  SRepDataSource::AddRef();
  // What a lockout of the session holds back is made first, as a command
  // makes it: the rectangle read here is then the one the same changes
  // given directly leave (until they are made, a held-back move leaves a
  // link on the moved symbol where it stood, and a held-back shadow style
  // leaves the symbol's shadow as stored).
  SRepMakeLockoutPending(session);
  if (selection) {
    m_rcBound = selection->GetClipRect();
    m_diagram = selection->GetDiagram();
    m_pView = selection->GetView();
    if (m_pView) m_pView->AddRef();
  }
  try {
    InitRootObj(CarriedObjects());
    RegisterFormats(window);
  } catch (...) {
    // The creating command fails as a whole; what this object holds goes.
    if (m_pView) m_pView->Release();
    m_pView = nullptr;
    throw;
  }
}

SSymDataSource::~SSymDataSource() {
  if (m_pView) m_pView->Release();
}

std::vector<ISRepObject*> SSymDataSource::CarriedObjects() {
  // The objects of the symbols carried themselves: a slave's master among
  // them is not an extra object.
  std::unordered_set<ISRepObject*> given;
  for (ISSymbol* s : m_tblSymbols)
    if (ISRepObject* o = RepObjectOf(s)) given.insert(o);

  CarriedBag bag;
  bool poolDone = false;
  for (ISSymbol* s : m_tblSymbols) {
    ISRepObject* object = RepObjectOf(s);
    if (s->GetSymbolType() == SSymSwimGroup::TypeCode) {
      SSymSwimGroup* group = SSymSwimGroup::FromInterface(s);
      if (!group) throw SECOMException("SSymDataSource::SSymDataSource", __FILE__, __LINE__, E_POINTER);
      if (group->GetObjectW()) {
        // A group of model objects travels as its lanes.
        SUnsortedComBag<ISSymbol> lanes;
        group->GetAllLane(lanes, 1);
        for (ISSymbol* lane : lanes) bag.Add(RepObjectOf(lane));
        continue;
      }
    }
    bag.Add(object);

    if (!poolDone) {
      SComWrap<ISSwimlane> lane(s);
      if (!lane.IsNull()) {
        poolDone = true;
        if (ISSymbol* pool = lane->GetPoolSym()) {
          SComWrap<ISSymSwimPool> face(pool);
          if (face.IsNull()) throw SECOMException("SSymDataSource::SSymDataSource", __FILE__, __LINE__, E_POINTER);
          // Along the lanes the picture covers the whole pool; across them
          // it keeps the selection's extent.
          SSymRect r = pool->GetClipRect(1, 1);
          if (face->IsVertical()) {
            r.x1 = m_rcBound.x1;
            r.x2 = m_rcBound.x2;
          } else {
            r.y1 = m_rcBound.y1;
            r.y2 = m_rcBound.y2;
          }
          m_rcBound = Union(m_rcBound, r);
        }
      }
    }

    SComWrap<ISSymLink> link(s);
    if (link.IsNull()) continue;
    for (int end = 0; end < 2; ++end) {
      SComOut<ISSymbol> attached;
      if (FAILED(link->GetAttachSym(end, &attached)) || !attached) continue;
      SComWrap<ISSymSlave> slave(attached.Get());
      if (slave.IsNull()) continue;
      ISSymbol* master = slave->GetMaster();
      ISRepObject* masterObject = master ? RepObjectOf(master) : nullptr;
      if (masterObject && !bag.Contains(masterObject) && !given.count(masterObject)) bag.Add(masterObject);
    }
  }
  return bag.Take();
}

void SSymDataSource::RegisterFormats(HWND window) {
  if (!RegisterOleItem()) {
    const OBJECTDESCRIPTOR d = Descriptor();
    RegisterGlobalData(DescriptorFormat(), &d, sizeof d);
    OfferPicture();
    if (m_tblSymbols.GetCount() == 1) {
      ISSymbol* s = m_tblSymbols.GetAt(0);
      ISRepObject* o = RepObjectOf(s);
      if (!SSymIsCompositeObject(o) && !SSymSelection::Answers(o, IID_ISRepObjSink) &&
          SSymSelection::Answers(s, IID_ISSymText))
        OfferText();
    }
  }
  const DragMark mark{ProcessMark(), window};
  RegisterGlobalData(CLIPFORMAT(SSymDragFormat()), &mark, sizeof mark);
}

CLIPFORMAT SSymDataSource::DescriptorFormat() { return CLIPFORMAT(RegisterClipboardFormatW(CFSTR_OBJECTDESCRIPTOR)); }

OBJECTDESCRIPTOR SSymDataSource::Descriptor() const {
  SSymRect bound = m_rcBound;
  bound.Normalize();
  OBJECTDESCRIPTOR d{};
  d.cbSize = sizeof d;
  d.dwDrawAspect = DVASPECT_CONTENT;
  d.sizel.cx = ToHimetric(m_rcBound.Width());
  d.sizel.cy = ToHimetric(m_rcBound.Height());
  d.pointl.x = ToHimetric(m_ptStart.x - bound.GetMinX());
  d.pointl.y = ToHimetric(bound.GetMaxY() - m_ptStart.y);
  return d;
}

void SSymDataSource::OfferDescriptorOnDemand() {
  RegisterFormat(FORMATETC{DescriptorFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                 [this](const FORMATETC&, STGMEDIUM* medium) {
                   const OBJECTDESCRIPTOR d = Descriptor();
                   HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof d);
                   if (!mem) return E_OUTOFMEMORY;
                   std::memcpy(GlobalLock(mem), &d, sizeof d);
                   GlobalUnlock(mem);
                   medium->tymed = TYMED_HGLOBAL;
                   medium->hGlobal = mem;
                   return S_OK;
                 });
}

void SSymDataSource::OfferPicture() {
  RegisterFormat(FORMATETC{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF},
                 [this](const FORMATETC&, STGMEDIUM* medium) {
                   SMetaFile mf;
                   SIZE size{};
                   if (OnRenderMetafileData(mf, size, 1) != S_OK) return OLE_E_BLANK;
                   medium->tymed = TYMED_ENHMF;
                   medium->hEnhMetaFile = mf.Detach();
                   return S_OK;
                 });
}

void SSymDataSource::OfferText() {
  RegisterFormat(FORMATETC{CLIPFORMAT(CF_UNICODETEXT), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                 [this](const FORMATETC&, STGMEDIUM* medium) {
                   SString text;
                   OnRenderTextData(text);
                   return GlobalText(text, medium);
                 });
}

bool SSymDataSource::RegisterOleItem() {
  if (m_tblSymbols.GetCount() != 1) return false;
  ISSymbol* s = m_tblSymbols.GetAt(0);
  if (SSymIsCompositeObject(RepObjectOf(s))) return false;
  SComWrap<ISSymOle> item(s);
  if (item.IsNull()) return false;

  std::unique_ptr<IOleObject, ComRelease> object(item->GetOleObject(1));
  SOleStorage storage = item->GetStorage();
  if (!object || storage.IsEmpty()) return true;
  // The storage is brought up to date before it leaves: a reader loads the
  // object from it.
  IPersistStorage* persist = nullptr;
  if (FAILED(object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))) || !persist) return true;
  HRESULT hr = OleSave(persist, storage, FALSE);
  persist->SaveCompleted(nullptr);
  persist->Release();
  if (FAILED(hr)) return true;

  STGMEDIUM embed{};
  embed.tymed = TYMED_ISTORAGE;
  embed.pstg = storage.Get();
  embed.pstg->AddRef();
  RegisterData(
      FORMATETC{CLIPFORMAT(RegisterClipboardFormatW(CFSTR_EMBEDSOURCE)), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE},
      &embed);
  ReleaseStgMedium(&embed);  // still held only when refused

  STGMEDIUM descriptor{};
  const SIZEL extent{ToHimetric(m_rcBound.Width()), ToHimetric(m_rcBound.Height())};
  if (OleGetObjectDescriptorData(object.get(), POINTL{0, 0}, extent, &descriptor) == S_OK) {
    RegisterData(FORMATETC{DescriptorFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, &descriptor);
    ReleaseStgMedium(&descriptor);
  }

  m_bOleItem = true;
  // The item's own presentation, made when asked. (This system has no link
  // sources, so "Link Source" and its descriptor are never offered.)
  std::shared_ptr<IOleObject> shown(object.release(), ComRelease());
  RegisterFormat(FORMATETC{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF},
                 [shown](const FORMATETC&, STGMEDIUM* medium) { return OleGetPresentationData(shown.get(), medium); });
  return true;
}

HRESULT SSymDataSource::OnRenderMetafileData(SMetaFile& mf, SIZE& size, int enhanced) {
  // The window gone (closed, or never made): no scale to draw with.
  if (!m_pView || !m_pView->GetSafeHwnd()) return S_FALSE;
  size = m_pView->GetCanvas().VPtoDP(SSymSize(m_rcBound.Width(), m_rcBound.Height()));
  SSymView::LockCanvas lock(m_pView);
  SSymCanvasMetafile canvas(enhanced);
  if (!enhanced) canvas.SetMeasureDC(m_pView->GetCanvas().GetCanvasDC());
  canvas.Lock(m_rcBound);
  canvas.m_bColor = g_nExportInColor != 0 ? 1 : 0;
  SSymSelection::DrawSymbols(canvas, m_diagram.Get(), m_tblSymbols);
  canvas.Unlock(&mf);
  return mf.GetSafeHandle() ? S_OK : S_FALSE;
}

HRESULT SSymDataSource::OnRenderTextData(SString& out) {
  if (m_tblSymbols.IsEmpty()) return S_OK;
  SComWrap<ISSymText> text(m_tblSymbols.GetAt(0));
  if (!text.IsNull()) text->GetText(out);
  return S_OK;
}

HRESULT SSymDataSource::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (iid == IID_ISSymDataSrc) {
    *ppv = static_cast<ISSymDataSrc*>(this);
    AddRef();
    return S_OK;
  }
  return SRepDataSource::QueryInterface(iid, ppv);
}

HRESULT SSymDataSource::GetDescriptor(_SREPDATADESCRIPTOR* out) {
  if (!out) return E_POINTER;
  if (out->cbSize < sizeof(_SREPDATADESCRIPTOR)) return E_INVALIDARG;
  out->x = m_ptStart.x;
  out->y = m_ptStart.y;
  out->x1 = m_rcBound.x1;
  out->y1 = m_rcBound.y1;
  out->x2 = m_rcBound.x2;
  out->y2 = m_rcBound.y2;
  return S_OK;
}

DWORD SSymDataSource::DoDragDrop(SWnd* window, DWORD okEffects, IDropSource* source) {
  const HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
  if (!hwnd || !WaitForDragStart(hwnd)) return DROPEFFECT_NONE;
  SDropSource* own = source ? nullptr : SDropSource::Create();
  DWORD effect = DROPEFFECT_NONE;
  ::DoDragDrop(static_cast<IDataObject*>(this), source ? source : own, okEffects, &effect);
  if (own) own->Release();
  return effect;
}

// ---- SSymSelectionSaver -----------------------------------------------------------------------

SSymSelectionSaver::SSymSelectionSaver(SSymSelection* selection) : m_pSelection(selection) {
  if (!m_pSelection) return;
  for (int i = 0; i < m_pSelection->GetCount(); ++i) m_tblSymbols.Add(m_pSelection->GetAt(i));
}

SSymSelectionSaver::~SSymSelectionSaver() {
  if (!m_pSelection) return;
  m_pSelection->Clear(0);
  for (ISSymbol* s : m_tblSymbols) m_pSelection->Add(s, 0);
}
