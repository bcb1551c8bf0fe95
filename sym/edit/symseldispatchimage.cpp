// Pictures in and out of the diagram through the selection's commands:
// a picture file placed as a new bitmap or metafile symbol, and the
// selected symbols written to a picture file.
//
// Every failure says why, to the caller (its result and text) and to the
// person (an error box), and leaves nothing behind: an import that makes no
// symbol adds no undo step, and an export that cannot complete leaves no
// file under the chosen name (sym/render/symexport.h writes files whole or
// not at all).
#include <memory>

#include "kvcore/smodulestate.h"
#include "kvcore/spicture.h"
#include "kvlib/slibmsgbox.h"
#include "kvlib/slibpicturepicker.h"
#include "kvcore/sfiledlg.h"
#include "kvrep/srepsession.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/symstrings.h"
#include "sym/render/symexport.h"
#include "sym/shapes/sympictures.h"
#include "sym/symbol/symintfformat.h"

namespace {

constexpr LONG kRasterMargin = 72;  // 1/100 inch to the right and downward

HWND OwnerOf(SSymViewEdit* view) { return view ? view->GetSafeHwnd() : nullptr; }

HRESULT Tell(HRESULT hr, const SString& text, SString* error, SSymViewEdit* view) {
  if (error) *error = text;
  SLibMsgBox::Error(text, OwnerOf(view));
  return hr;
}

// A symbol made by `new` (no reference yet) held by the wrapper.
SComWrap<ISSymbol> Held(ISSymbol* symbol) {
  SComWrap<ISSymbol> held(symbol);
  return held;
}

}  // namespace

// ---- import ---------------------------------------------------------------------------------

void SSymSelectionDispatch::OnImportImage() {
  SSymViewEdit* view = GetEditView();
  SLibDlgPicturePicker picker(view, 0);
  if (picker.DoModal() != IDOK) return;
  ImportImage(picker.GetFileName(), picker.GetPictureInfoType(), picker.GetPictureData(), nullptr);
}

HRESULT SSymSelectionDispatch::ImportImage(const SString& name, int type, const SBlob& data, SString* error) {
  if (error) error->Empty();
  SSymViewEdit* view = GetEditView();
  ISSymDiagram* diagram = m_pSelection ? m_pSelection->GetDiagram() : nullptr;
  if (!view || !diagram) return Tell(E_POINTER, SString(u"The picture has no diagram to go into"), error, view);
  if (name.IsEmpty()) return S_FALSE;
  if (data.IsEmpty())
    return Tell(E_FAIL, SString(u"The picture file is empty or cannot be read: ") + name, error, view);
  SPictureManager manager;
  SPictureInfo* info = manager.AddPicture(type, name, 1, 1, SString(), data);
  if (!info)
    return Tell(E_FAIL, SString(u"The file holds no picture that can be shown (it may be damaged): ") + name, error,
                  view);

  SComWrap<ISRepObject, &IID_ISRepObject> object(diagram);
  SRepCreateContext step(object.Get(), 1, 1, 0);
  SComWrap<ISSymbol> made;
  if (type == SPictureInfo::ptMetaFile) {
    SMetaFile metafile;
    if (metafile.LoadMetaFile(data)) {
      const SIZE size = metafile.GetSizeCoordSD();
      SSymRect r(0, size.cy, size.cx, 0);
      r.SetCenter(SSymPoint(0, 0));
      if (size.cx > 0 && size.cy > 0) made = Held((new SSymMetafile(&metafile, r))->Sym());
    }
  } else if (type == SPictureInfo::ptBitmap || type == SPictureInfo::ptIcon || type == SPictureInfo::ptCursor) {
    const SSymSize units = view->GetCanvas().DPtoVP(info->GetPictureSize());
    const LONG cx = units.cx < 0 ? -units.cx : units.cx, cy = units.cy < 0 ? -units.cy : units.cy;
    if (cx > 0 && cy > 0) made = Held((new SSymBitmap(info, SSymRect(-(cx / 2), cy / 2 + 1, cx / 2 + 1, -(cy / 2))))->Sym());
  }
  if (made.IsNull()) {
    step.Discard();
    return Tell(E_FAIL, SString(u"The picture cannot be shown by a symbol: ") + name, error, view);
  }
  // The picture keeps its proportions: the keep-aspect flag of the symbol's
  // format, which every picture symbol carries.
  SSymFormatEx format;
  if (SUCCEEDED(made->GetFormat(format))) {
    format.m_flags |= SSymFormatEx::FlagMargin1;
    format.m_margins[0] = 1;
    made->SetFormat(format);
  }
  ISSymbol* placed = view->AttachSymbol(made.Get(), 0);
  if (!placed) {
    step.Discard();
    return Tell(E_FAIL, SString(u"The picture could not be placed in the diagram: ") + name, error, view);
  }
  SSymView::LockCanvas lock(view);
  m_pSelection->Clear(1);
  m_pSelection->Add(placed, 1);
  return S_OK;
}

// ---- export ---------------------------------------------------------------------------------

void SSymSelectionDispatch::OnExportImage() {
  SSymViewEdit* view = GetEditView();
  SString filter;
  {
    SSetModuleState module(SSymGetModuleState());
    filter = SSymLoadString(1384);
  }
  SFileDlg dialog(FALSE, u"emf", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter.c_str(), view);
  if (dialog.DoModal() != IDOK) return;
  ExportImage(dialog.GetPathName(), nullptr);
}

void SSymSelectionDispatch::PutInDiagramOrder() {
  ISSymDiagram* diagram = m_pSelection ? m_pSelection->GetDiagram() : nullptr;
  if (!diagram) return;
  int next = 0;
  const int count = m_pSelection->GetCount();
  for (ISSymbol* s : SSymViewEdit::DiagramSymbols(diagram)) {
    if (next >= count) break;
    if (!m_pSelection->Contains(s)) continue;
    if (m_pSelection->GetAt(next) != s) {
      m_pSelection->Remove(s, 0);
      m_pSelection->Insert(next, s, 0);
    }
    ++next;
  }
}

HRESULT SSymSelectionDispatch::ExportImage(const SString& path, SString* error) {
  if (error) error->Empty();
  SSymViewEdit* view = GetEditView();
  if (!m_pSelection || !m_pSelection->GetDiagram())
    return Tell(E_POINTER, SString(u"The selection has no diagram to export"), error, view);
  if (m_pSelection->GetCount() == 0)
    return Tell(E_INVALIDARG, SString(u"The picture was not exported: nothing is selected"), error, view);
  PutInDiagramOrder();
  SSymRect clip = m_pSelection->GetClipRect();
  clip.Normalize();
  const SSymExportKind kind = SSymExportKindOf(path);
  if (kind != SSymExportKind::Emf && kind != SSymExportKind::Svg && kind != SSymExportKind::Pdf) {
    // A raster picture keeps a margin beyond the symbols' edges.
    clip.x2 += kRasterMargin;
    clip.y2 -= kRasterMargin;
  }
  const SSymSelection& selection = *m_pSelection;
  SString message;
  const HRESULT hr = SSymExportImage(
      path, [&selection](SSymCanvas& canvas) { selection.Draw(canvas); }, clip, g_nExportInColor ? 1 : 0, &message);
  if (hr != S_OK) return Tell(hr, SString(u"The picture was not exported: ") + message, error, view);
  return S_OK;
}
