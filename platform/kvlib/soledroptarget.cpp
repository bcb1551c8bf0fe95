/*
 * Takes the OLE drag calls for one window and turns them into calls on plain callbacks. Register
 * ties window and callbacks together; DragEnter then wraps the drag's data in m_pDrag, which
 * DragOver and DragLeave pass on, while Drop wraps the data object it is given anew. m_lastEffect
 * carries the callbacks' latest answer from one call to the next, and Drop decides by it between a
 * drop and a leave. EndDrag clears this state between drags.
 */
#include "kvlib/soledroptarget.h"

#include <new>

#include "win/winuser.h"

// ---- SOleDataObject ------------------------------------------------------------------------------

SOleDataObject::SOleDataObject(IDataObject* data) : m_pData(data) {
  if (m_pData) m_pData->AddRef();
}

SOleDataObject::~SOleDataObject() {
  if (m_pData) m_pData->Release();
}

IDataObject* SOleDataObject::GetIDataObject(BOOL addRef) const {
  if (m_pData && addRef) m_pData->AddRef();
  return m_pData;
}

BOOL SOleDataObject::IsDataAvailable(CLIPFORMAT format) const {
  if (!m_pData) return FALSE;
  // Each format in the medium it travels in.
  DWORD tymed = TYMED_HGLOBAL;
  if (format == CF_BITMAP) tymed = TYMED_GDI;
  else if (format == CF_ENHMETAFILE) tymed = TYMED_ENHMF;
  else if (format == CF_METAFILEPICT) tymed = TYMED_HGLOBAL | TYMED_MFPICT;
  FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, tymed};
  return m_pData->QueryGetData(&f) == S_OK;
}

BOOL SOleDataObject::CanCreateObject() const {
  if (!m_pData) return FALSE;
  const HRESULT hr = OleQueryCreateFromData(m_pData);
  // OleQueryCreateFromData answers S_FALSE, a success code, when nothing can be made, so the two
  // yes answers are compared by value instead of through SUCCEEDED.
  return hr == S_OK || hr == OLE_S_STATIC;
}

// ---- SOleDropTarget ------------------------------------------------------------------------------

SOleDropTarget::~SOleDropTarget() {
  Revoke();
  EndDrag();
}

BOOL SOleDropTarget::Register(SWnd* wnd, ISDropTarget* callbacks) {
  if (!wnd || !wnd->GetSafeHwnd() || !callbacks) return FALSE;
  // A window destroyed without Revoke no longer counts here, so the holder can then take another
  // window.
  if (IsRegistered()) return FALSE;
  if (FAILED(RegisterDragDrop(wnd->GetSafeHwnd(), this))) return FALSE;
  m_hWnd = wnd->GetSafeHwnd();
  m_pCallbacks = callbacks;
  return TRUE;
}

void SOleDropTarget::Revoke() {
  // A window destroyed first took the registration with it.
  if (m_hWnd && IsWindow(m_hWnd)) RevokeDragDrop(m_hWnd);
  m_hWnd = nullptr;
  m_pCallbacks = nullptr;
}

BOOL SOleDropTarget::IsRegistered() const { return m_hWnd && IsWindow(m_hWnd) ? TRUE : FALSE; }

HRESULT SOleDropTarget::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDropTarget) return E_NOINTERFACE;
  *ppv = static_cast<IDropTarget*>(this);
  AddRef();
  return S_OK;
}

POINT SOleDropTarget::ToClient(POINTL pt) const {
  POINT p{pt.x, pt.y};
  ScreenToClient(m_hWnd, &p);
  return p;
}

void SOleDropTarget::EndDrag() {
  m_lastEffect = DROPEFFECT_NONE;
  m_sourceEffects = DROPEFFECT_NONE;
  delete m_pDrag;
  m_pDrag = nullptr;
}

HRESULT SOleDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  EndDrag();
  const DWORD offered = *effect;
  *effect = DROPEFFECT_NONE;
  if (!m_pCallbacks) return S_OK;
  // Set before DropEnter runs, so that the callbacks can already ask GetSourceEffects.
  m_sourceEffects = offered;
  m_pDrag = new (std::nothrow) SOleDataObject(data);
  if (!m_pDrag) return E_OUTOFMEMORY;
  *effect = m_lastEffect = m_pCallbacks->DropEnter(*m_pDrag, keyState, ToClient(pt));
  return S_OK;
}

HRESULT SOleDropTarget::DragOver(DWORD keyState, POINTL pt, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  *effect = m_lastEffect =
      m_pCallbacks && m_pDrag ? m_pCallbacks->DropOver(*m_pDrag, keyState, ToClient(pt)) : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT SOleDropTarget::DragLeave() {
  if (m_pCallbacks && m_pDrag) m_pCallbacks->DropExit(*m_pDrag);
  EndDrag();
  return S_OK;
}

HRESULT SOleDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  const DWORD offered = *effect;
  *effect = DROPEFFECT_NONE;
  // A drop where the target answered no effect last is a leave; the
  // callbacks' answer is kept within what the source allows.
  if (m_pCallbacks) {
    SOleDataObject dropped(data);
    // With a last answer of DROPEFFECT_MOVE (2) and a source offering copy and link (1 | 4 = 5), 2
    // & 5 is 0 and the target gets DropExit; with a last answer of copy, 1 & 5 is 1 and Drop runs.
    if ((m_lastEffect & offered) != DROPEFFECT_NONE)
      *effect = m_pCallbacks->Drop(dropped, keyState, ToClient(pt)) & offered;
    else
      m_pCallbacks->DropExit(dropped);
  }
  // Comes after the callbacks, since it clears the source effects they may read during Drop.
  EndDrag();
  return S_OK;
}
