// The drop-target holder of a window: registers the window as an OLE drop
// target and hands each drag that passes over it to a plain callback class
// (ISDropTarget, no reference counting), with the drag's data wrapped in an
// SOleDataObject and the points in the window's client coordinates.
//
// The holder is a member object of the window's C++ object: the OLE layer's
// references to it are counted but never delete it. Revoke (or the holder's
// destruction) ends the registration; a window destroyed first ends it too.
#pragma once

#include <vector>

#include "kvcore/spicture.h"
#include "kvcore/sstring.h"
#include "kvcore/swnd.h"
#include "win/winoledata.h"

// The data of a drag or of the clipboard, as a drop target reads it.
class SOleDataObject {
 public:
  // Holds a reference to `data` (null allowed).
  explicit SOleDataObject(IDataObject* data = nullptr);
  ~SOleDataObject();
  SOleDataObject(const SOleDataObject&) = delete;
  SOleDataObject& operator=(const SOleDataObject&) = delete;

  // The wrapped object, with a reference added when `addRef` is set; null
  // when there is none.
  IDataObject* GetIDataObject(BOOL addRef) const;
  // Whether the data offers the clipboard format in the medium it travels
  // in (a bitmap handle, an enhanced metafile, else global memory).
  BOOL IsDataAvailable(CLIPFORMAT format) const;
  // Whether an embedded object or a static picture can be made from the data.
  BOOL CanCreateObject() const;

  // ---- reading pasted data (sym and the tests read clipboards through these).
  // Every reader takes what the data offers as untrusted: a block too short
  // for what it claims, or bytes that do not form the format, read as
  // nothing (false, null or empty), never as part of a picture or text.
  //
  // Wraps `data` in place of the object held: its reference is taken over
  // when `autoRelease` is set, else one is added.
  void Attach(IDataObject* data, BOOL autoRelease);
  // Whether a linked object could be made from the data ("Link Source").
  BOOL CanCreateLink() const;
  // The bytes of a format offered in global memory.
  bool GetGlobalData(CLIPFORMAT format, std::vector<BYTE>& out) const;
  // The picture of CF_ENHMETAFILE or CF_METAFILEPICT (converted to an
  // enhanced metafile) into `out`, which owns its handle from then on.
  BOOL GetMetafileData(SMetaFile& out, CLIPFORMAT format) const;
  // The bitmap of CF_DIB (a packed DIB) or CF_BITMAP, owned by the caller;
  // null when the data holds no whole bitmap.
  Gdiplus::Bitmap* GetBitmapData(CLIPFORMAT format) const;
  // The text of CF_TEXT (the ANSI code page), CF_OEMTEXT (the OEM code page)
  // or CF_UNICODETEXT, up to its terminator or the end of the block; an
  // unpaired surrogate of UTF-16 text becomes U+FFFD. Empty when none.
  SString GetTextData(CLIPFORMAT format) const;

 private:
  IDataObject* m_pData;
};

// The data on the clipboard (OleGetClipboard); empty when the clipboard
// cannot be read.
class SOleClipboard : public SOleDataObject {
 public:
  SOleClipboard();
};

// The paste-special dialog over a data object (null: the clipboard's) with
// the formats AddStandardFormats offers; the chosen entry decides the
// selection type.
class SOlePasteSpecialDialog {
 public:
  // Selection types of the chosen entry: the dialog's link switch, an
  // embedded object, a picture or bitmap, a text.
  enum : int { SelLink = 1, SelEmbed = 2, SelPicture = 3, SelText = 4 };
  SOlePasteSpecialDialog(DWORD flags, IDataObject* data);
  ~SOlePasteSpecialDialog();
  SOlePasteSpecialDialog(const SOlePasteSpecialDialog&) = delete;
  SOlePasteSpecialDialog& operator=(const SOlePasteSpecialDialog&) = delete;
  // Offers the standard formats the data holds: an embedded object,
  // pictures, bitmaps and texts (a link is the dialog's own switch).
  void AddStandardFormats(BOOL link);
  // IDOK or IDCANCEL (also when the data offers none of the formats).
  int DoModal();
  // The data the user chose from (counted: the caller releases it), null
  // before OK.
  IDataObject* GetDataObject();
  // The selection type of the chosen entry (0 before OK).
  int GetSelectionType() const;

 private:
  struct Entry {
    CLIPFORMAT format;
    DWORD tymed;
    const char16_t* name;
    int type;
  };
  DWORD m_flags;
  IDataObject* m_pData;  // counted
  std::vector<Entry> m_entries;
  int m_chosen = -1;
  bool m_link = false;
};

// The callbacks of a drop target. Points are client coordinates of the
// registered window; key states are MK_* bits. The answers are drop
// effects (DROPEFFECT_*).
class ISDropTarget {
 public:
  virtual DWORD DropEnter(SOleDataObject& data, DWORD keyState, POINT point) = 0;
  virtual void DropExit(SOleDataObject& data) = 0;
  virtual DWORD DropOver(SOleDataObject& data, DWORD keyState, POINT point) = 0;
  // An automatic scroll request: Windows scroll-bar codes per axis,
  // SB_ENDSCROLL for no scroll on that axis.
  virtual void DropScroll(UINT horizontal, UINT vertical) = 0;
  // The data dropped with the keys held; answers the effect the drag's
  // source is to apply (DROPEFFECT_NONE when the target took nothing, or
  // made the whole change itself).
  virtual DWORD Drop(SOleDataObject& data, DWORD keyState, POINT point) = 0;

 protected:
  ~ISDropTarget() = default;
};

class SOleDropTarget final : public IDropTarget {
 public:
  SOleDropTarget() = default;
  ~SOleDropTarget();
  SOleDropTarget(const SOleDropTarget&) = delete;
  SOleDropTarget& operator=(const SOleDropTarget&) = delete;

  // Registers the window with the callbacks. FALSE for a missing window or
  // callbacks, a window registered already (by this holder or another), or
  // while this holder serves another window.
  BOOL Register(SWnd* wnd, ISDropTarget* callbacks);
  // Ends the registration; nothing when there is none.
  void Revoke();
  // Whether the holder serves a live window.
  BOOL IsRegistered() const;
  // The effects the source of the drag in progress allows (what DragEnter
  // was offered); DROPEFFECT_NONE outside a drag.
  DWORD GetSourceEffects() const { return m_sourceEffects; }

  // ---- IDropTarget (screen points in, client points out to the callbacks)
  HRESULT QueryInterface(REFIID iid, void** ppv) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return m_refs > 0 ? --m_refs : 0; }
  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
  HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;

 private:
  POINT ToClient(POINTL pt) const;
  // The data of the drag in progress (made by DragEnter, ended by
  // DragLeave or Drop).
  void EndDrag();

  HWND m_hWnd = nullptr;
  ISDropTarget* m_pCallbacks = nullptr;
  SOleDataObject* m_pDrag = nullptr;
  DWORD m_lastEffect = DROPEFFECT_NONE;  // the callbacks' last answer in this drag
  DWORD m_sourceEffects = DROPEFFECT_NONE;
  ULONG m_refs = 0;
};
