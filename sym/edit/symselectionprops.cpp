// The properties and OLE verbs of selected symbols, fitting them to their
// texts or to their natural size, and the object item of an edit menu.
#include "kvcore/sexception.h"
#include "kvcore/sexceptiondlg.h"
#include "kvcore/smenu.h"
#include "kvcore/swnd.h"
#include "kvrep/srepsession.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symclassid.h"
#include "sym/shapes/symole.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symcoll.h"
#include "win/oledlg.h"
#include "win/winmenu.h"

namespace {
// The commands of the object item: the item, the first and last verbs.
constexpr UINT kObjectItem = SSymSelectionDispatch::CmdOleVerbMenu;
constexpr UINT kFirstVerb = SSymSelectionDispatch::CmdOleVerbFirst;
constexpr UINT kLastVerb = SSymSelectionDispatch::CmdOleVerbLast;
// The verb that opens a symbol's properties.
constexpr LONG kPropertiesVerb = -2;

// Whether the symbol's repository object is gone.
bool Deleted(ISSymbol* s) {
  ISRepObject* o = SSymGetRepObject(s);
  return o && o->IsDeleted();
}

// Runs `verb` of `source` for `symbol`: with the message being handled, in
// the view's window and on the symbol's rectangle there (none without a
// view: the symbol's own).
HRESULT RunVerb(ISVerbSource* source, LONG verb, ISSymbol* symbol, SSymView* view) {
  if (!view) return source->DoVerb(verb, SWnd::GetCurrentMessage(), nullptr, nullptr);
  const RECT rect = view->GetCanvas().VPtoDPRect(symbol->GetClipRect(0, 0));
  return source->DoVerb(verb, SWnd::GetCurrentMessage(), view->GetSafeHwnd(), &rect);
}

bool IsBitmap(ISSymbol* s) {
  ISRepObject* o = SSymGetRepObject(s);
  CLSID clsid{};
  return o && SUCCEEDED(o->GetCLSID(&clsid)) && clsid == CLSID_SSymBitmap;
}

// Replaces the item at `index` by a plain item with the object command.
void PutObjectItem(SMenu& menu, int index, UINT flags, const SString& text) {
  menu.DeleteMenu(UINT(index), MF_BYPOSITION);
  menu.InsertMenuW(UINT(index), MF_BYPOSITION | MF_STRING | flags, kObjectItem, text.c_str());
}
}  // namespace

HRESULT SSymSelection::Properties() {
  if (m_order.empty()) return S_FALSE;
  ISSymbol* last = m_order.back();
  SComWrap<ISVerbSource> source;
  if (last->GetSymbolType() == MarkType) {
    // A mark opens the properties of its row's object.
    auto* mark = dynamic_cast<SSymSelSubSym*>(SSymBase::FromInterface(last));
    ISRepObject* object = mark ? mark->GetObject() : nullptr;
    if (!object || object->IsDeleted()) return S_FALSE;
    source = SComWrap<ISVerbSource>(object);
  } else {
    if (Deleted(last)) return CO_E_OBJNOTCONNECTED;
    source = SComWrap<ISVerbSource>(last);
  }
  if (source.IsNull()) return S_FALSE;
  return RunVerb(source.Get(), kPropertiesVerb, last, m_pView);
}

HRESULT SSymSelection::OleVerb(LONG verb) {
  ISSymbol* first = m_order.empty() ? nullptr : m_order.front();
  SComWrap<ISVerbSource> source(first);
  if (source.IsNull()) throw SECOMException("SSymSelection::OleVerb", __FILE__, __LINE__, E_POINTER);
  if (Deleted(first)) return CO_E_OBJNOTCONNECTED;
  return RunVerb(source.Get(), verb, first, m_pView);
}

HRESULT SSymSelection::OleConvert() {
  ISSymbol* first = m_order.empty() ? nullptr : m_order.front();
  SComWrap<ISSymOle> ole(first);
  if (ole.IsNull()) throw SECOMException("SSymSelection::OleConvert", __FILE__, __LINE__, E_POINTER);
  if (Deleted(first)) return CO_E_OBJNOTCONNECTED;
  return ole->Convert() ? S_OK : E_FAIL;
}

HRESULT SSymSelection::AdjustText() {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  if (StartsWithMark()) return S_FALSE;
  // The texts are measured on the window's canvas (the diagram's first
  // window for a selection without one).
  SSymView* view = m_pView ? m_pView : m_diagram->GetFirstView();
  if (!view) return S_FALSE;
  SSymCollection members;
  for (ISSymbol* s : m_order) members.Add(s);
  // One step of the diagram's session, whatever the first member holds.
  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 1, 1, 0);
  SSymView::LockCanvas lock(view);
  members.AdjustText(view->GetCanvas(), 1);
  return S_OK;
}

HRESULT SSymSelection::NormalSize() {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  SSymCollection members;
  for (ISSymbol* s : m_order) members.Add(s);
  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 1, 1, 0);
  members.NormalSize(1);
  return S_OK;
}

void SSymSelection::EditOleMenu(SMenu* menu, int index, UINT id, UINT convertId) {
  if (!menu || !menu->GetSafeHmenu()) return;
  if (m_order.size() == 1) {
    ISSymbol* s = m_order.front();
    SComWrap<ISSymOle> ole(s);
    if (IOleObject* object = ole.IsNull() ? nullptr : ole->GetOleObject(0)) {
      HMENU popup = nullptr;
      if (id == kObjectItem && !OleUIAddVerbMenuW(object, nullptr, menu->GetSafeHmenu(), UINT(index), kFirstVerb,
                                                  kLastVerb, convertId != 0, convertId, &popup)) {
        SString text;
        menu->GetMenuStringW(UINT(index), text, MF_BYPOSITION);
        PutObjectItem(*menu, index, MF_GRAYED | MF_DISABLED, text);
      }
      return;
    }
    if (IsBitmap(s)) {
      PutObjectItem(*menu, index, 0, SString(u"Image"));
      return;
    }
  }
  if (id == kObjectItem) menu->EnableMenuItem(kObjectItem, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  else PutObjectItem(*menu, index, MF_GRAYED | MF_DISABLED, SString(u"Object"));
}
