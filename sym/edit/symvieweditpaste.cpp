// Pasting data into the editing window: which data the window takes, the
// repository's own data loaded and handed to the merge, symbols of this
// session copied into a rectangle, and texts, pictures and bitmaps of other
// programs made into new symbols.
//
// Every paste is one user step: the objects it makes are made inside the
// step, so that one undo takes all of them away. A paste that cannot
// complete leaves nothing behind: what it loaded or made is taken back.
#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kvcore/scascade.h"
#include "kvcore/scomwrap.h"
#include "kvcore/sexceptiondlg.h"
#include "kvcore/sexceptionhook.h"
#include "kvcore/stempfile.h"
#include "kvrep/srepsession.h"
#include "kvrep/srepstream.h"
#include "sym/diagram/symdisppref.h"
#include "sym/edit/sympastedepth.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/sdsym.h"
#include "sym/shapes/sympictures.h"
#include "sym/shapes/symtext.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symcopylinks.h"
#include "sym/symbol/symintfdrag.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintflink.h"
#include "win/winclip.h"

namespace {

constexpr const char* kSource = "sym/src/symedit";

bool Offers(SOleDataObject& data, std::initializer_list<UINT> formats) {
  for (UINT f : formats)
    if (data.IsDataAvailable(CLIPFORMAT(f))) return true;
  return false;
}

// Lets a symbol made by `new` (no reference yet) or handed over with one
// reference go with the wrapper.
SComWrap<ISSymbol> Held(ISSymbol* symbol) {
  SComWrap<ISSymbol> held(symbol);
  if (symbol) symbol->Release();
  return held;
}

// The stream keeps a link's ends only when they travel with it: a link
// whose end stayed behind arrives attached to nothing, and is not pasted.
void DropLinksWithoutEnds(const std::vector<ISRepObject*>& loaded) {
  for (ISRepObject* o : loaded) {
    SComWrap<ISSymLink> link(o);
    if (!link.IsNull() && !o->IsDeleted() && !SSymHoldsBothEnds(link.Get())) o->Delete();
  }
}

// A group without members: one whose members were taken out after it was
// copied (the group ungrouped) has nothing left to paste.
bool IsEmptyGroup(IUnknown* symbol) {
  SComWrap<ISSymGroup> g(symbol);
  return !g.IsNull() && g->GetCount() == 0;
}

// Loaded groups without members are not pasted.
void DropEmptyGroups(const std::vector<ISRepObject*>& loaded) {
  for (ISRepObject* o : loaded)
    if (!o->IsDeleted() && IsEmptyGroup(o)) o->Delete();
}

// Whether a loaded symbol brings a nest deeper than any owner takes (the
// top symbols are measured, each down to the limit).
bool TooDeep(const std::vector<ISRepObject*>& loaded) {
  for (ISRepObject* o : loaded) {
    ISRepObject* parent = nullptr;
    const bool top = o->GetParent(&parent) != S_OK || !parent || SComWrap<ISSymbol>(parent).IsNull();
    if (parent) parent->Release();
    if (!top) continue;
    if (SComWrap<ISSymbol> s(o); !s.IsNull() && SSymCheckNesting(s.Get(), nullptr) == E_INVALIDARG) return true;
  }
  return false;
}

SString LoadFailureText(HRESULT hr) {
  char text[64];
  std::snprintf(text, sizeof text, ": the data does not load (0x%08X)", static_cast<unsigned>(hr));
  return SString(text);
}

}  // namespace

UINT SSymViewEdit::RepositoryFormat() {
  static const UINT format = RegisterClipboardFormatW(SRepDataSource::FormatName);
  return format;
}

bool SSymViewEdit::IsSessionReadOnly() {
  SComOut<ISRepSession> session;
  GetSession(&session);
  return !session || session->IsReadOnly();
}

// ---- what the window takes -------------------------------------------------------------------------

DWORD SSymViewEdit::GetDropEffects(SOleDataObject& data) {
  if (!GetDiagramPtr()) return DROPEFFECT_NONE;
  SComOut<ISRepSession> session;
  GetSession(&session);
  if (!session || session->IsReadOnly()) return DROPEFFECT_NONE;
  IDataObject* object = data.GetIDataObject(FALSE);
  SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> rep(object);
  if (!rep.IsNull()) return SComWrap<ISSymDataSrc>(object).IsNull() ? DROPEFFECT_NONE : DROPEFFECT_MOVE;
  if (Offers(data, {CF_DIB, CF_BITMAP, CF_ENHMETAFILE, CF_METAFILEPICT, CF_TEXT, CF_UNICODETEXT, RepositoryFormat(),
                    CF_OEMTEXT}))
    return DROPEFFECT_MOVE;
  return data.CanCreateObject() ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

// ---- pasting data ----------------------------------------------------------------------------------

int SSymViewEdit::Paste(SOleDataObject& data, int link, SSymRect* rect) {
  if (!GetDiagramPtr() || IsSessionReadOnly()) return 0;
  SetSymFirstCreation notFirst(false);
  if (!link && data.IsDataAvailable(CLIPFORMAT(RepositoryFormat()))) return PasteRepository(data, rect);

  SComOut<ISRepSession> session;
  GetSession(&session);
  SRepCreateContext step(session.Get(), 1, 1, 0);
  SComWrap<ISSymbol> made;
  if (link) {
    if (!data.CanCreateLink()) return 0;
    made = Held(CreateOle(data, 1, 0, rect));
  } else {
    if (Offers(data, {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT})) made = Held(CreateText(data, rect));
    if (made.IsNull() && Offers(data, {CF_ENHMETAFILE, CF_METAFILEPICT})) made = Held(CreateMetafile(data, rect));
    if (made.IsNull() && Offers(data, {CF_DIB, CF_BITMAP})) made = Held(CreateBitmap(data, rect));
    if (made.IsNull()) {
      if (!data.CanCreateObject()) return 0;
      made = Held(CreateOle(data, 0, 0, rect));
      if (made.IsNull()) made = Held(CreateOle(data, 0, 1, rect));
    }
  }
  if (made.IsNull() || !PlacePasted(made.Get())) {
    step.Discard();
    return 0;
  }
  return 1;
}

int SSymViewEdit::PlacePasted(ISSymbol* symbol) {
  ISSymbol* attached = AttachSymbol(symbol, 0);
  if (!attached) return 0;
  m_pSelection->Clear(1);
  m_pSelection->Add(attached, 1);
  SComWrap<ISSymAdjust> adjust(attached);
  if (!adjust.IsNull()) {
    LockCanvas lock(this);
    attached->AdjustText(m_canvas, 0, 0);
  } else if (attached->GetSymbolType() == SSymText::TypeCode) {
    GetDiagramPtr()->AdjustSymbolToText(attached, 0, 0);
  }
  return 1;
}

int SSymViewEdit::PasteRepository(SOleDataObject& data, SSymRect* rect) {
  static constexpr const char* kFunction =
      "virtual int SSymViewEdit::Paste(class SOleDataObject &,int,class SSymRect *)";
  IDataObject* object = data.GetIDataObject(FALSE);
  SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> source(object);
  SComOut<ISRepSession> sourceSession;
  if (!source.IsNull()) source->GetSession(&sourceSession);
  std::vector<BYTE> bytes;
  if (!data.GetGlobalData(CLIPFORMAT(RepositoryFormat()), bytes)) return 0;
  if (SSymPastedNestTooDeep(bytes)) {
    SSymTellPastedNestTooDeep(GetSafeHwnd());
    return 0;
  }

  SComOut<ISRepSession> session;
  GetSession(&session);
  // The loaded objects are made inside the step: one undo takes them away
  // with what the merge made of them.
  SRepCreateContext step(session.Get(), 1, 1, 0);
  auto* root = new SRepRootObject();
  root->AddRef();
  std::vector<ISRepObject*> loaded;  // counted
  auto takeBack = [&] {
    for (ISRepObject* o : loaded)
      if (!o->IsDeleted()) o->Delete();
  };
  auto release = [&] {
    for (ISRepObject* o : loaded) o->Release();
    loaded.clear();
    root->Delete();
    root->Release();
  };
  HRESULT hr = E_FAIL;
  try {
    SetCascadeAllowed noCascade(false);
    SInputGlobal in(std::move(bytes));
    SRepStreamManager manager;
    hr = manager.Load(in, root, session.Get(), 1, &loaded);
    if (FAILED(hr)) SExceptionDialog::Show(kFunction, kSource, __LINE__, SString("Cut & Paste loading stream") + LoadFailureText(hr));
  } catch (...) {
    try {
      hr = VectoredExceptionReporter::Report(kFunction, kSource, __LINE__, [](const SString& text) {
        return SString("Cut & Paste loading stream") + text;
      });
    } catch (...) {
      takeBack();
      step.Discard();
      release();
      throw;  // addressed to a handler further up
    }
    if (SUCCEEDED(hr)) hr = E_FAIL;
  }
  int result = 0;
  if (SUCCEEDED(hr) && TooDeep(loaded)) {
    SSymTellPastedNestTooDeep(GetSafeHwnd());
    hr = E_INVALIDARG;
  }
  bool left = false;  // a loaded object is left to paste
  if (SUCCEEDED(hr)) {
    DropLinksWithoutEnds(loaded);
    DropEmptyGroups(loaded);
    left = std::any_of(loaded.begin(), loaded.end(), [](ISRepObject* o) { return !o->IsDeleted(); });
  }
  if (SUCCEEDED(hr) && left) {
    SSymRect target = rect ? *rect : SSymRect();
    SMap<SRepOID_, SRepOID_> ids;
    try {
      result = MergeModel(this, root, *m_pSelection, target, sourceSession.Get(), ids);
    } catch (...) {
      takeBack();
      step.Discard();
      release();
      throw;
    }
  }
  if (!result) {
    // A half-loaded root or a merge that took nothing: nothing stays.
    takeBack();
    step.Discard();
  }
  release();
  return result;
}

int SSymViewEdit::MergeModel(SSymViewEdit*, ISRepObject*, SSymSelection&, SSymRect&, ISRepSession*,
                             SMap<SRepOID_, SRepOID_>&) {
  return 0;
}

ISSymbol* SSymViewEdit::CreateOle(SOleDataObject&, int, int, SSymRect*) { return nullptr; }

// ---- copying symbols of this session --------------------------------------------------------------

int SSymViewEdit::PasteSymbols(SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> source, SSymRect& rect, int link) {
  SComWrap<ISSymDataSrc> symbols(source.Get());
  if (symbols.IsNull()) throw SECOMException(__PRETTY_FUNCTION__, "lib/h/scomwrap", __LINE__, E_POINTER);
  if (!GetDiagramPtr() || IsSessionReadOnly()) return 0;
  SComOut<ISRepSession> session, from;
  GetSession(&session);
  // Copies are made in the session of their originals: those of another
  // session come through the repository's data instead.
  if (SUCCEEDED(source->GetSession(&from)) && from && !SRepAreSameObjects(from.Get(), session.Get())) return 0;
  HWND window = nullptr;
  source->GetWindow(&window);
  (void)link;  // the library's symbols give no linked duplicates
  // A nest deeper than any owner takes is refused before anything is made:
  // each carried symbol is measured once, down to the limit.
  const int count = symbols->GetSymbolCount();
  for (int i = 0; i < count; ++i)
    if (ISSymbol* s = symbols->GetSymbolAt(i); s && SSymCheckNesting(s, nullptr) == E_INVALIDARG) {
      SSymTellPastedNestTooDeep(GetSafeHwnd());
      return 0;
    }

  SRepCreateContext step(session.Get(), 1, 1, 0);
  m_pSelection->Clear(1);
  SSymCopyMap copyOf;  // original -> its copy, members of groups included
  std::vector<std::pair<SComWrap<ISSymbol>, SComWrap<ISSymbol>>> order;
  for (int i = 0; i < count; ++i) {
    ISSymbol* original = symbols->GetSymbolAt(i);
    if (!original) throw SECOMException(__PRETTY_FUNCTION__, "lib/h/scomwrap", __LINE__, E_POINTER);
    SComWrap<ISRepObject, &IID_ISRepObject> object(original);
    if (object.IsNull() || IsEmptyGroup(original)) continue;
    SComOut<ISRepObject> duplicate;
    SComWrap<ISSymbol> copy;
    if (SUCCEEDED(object->Duplicate(&duplicate, TRUE)) && duplicate) copy = SComWrap<ISSymbol>(duplicate.Get());
    if (copy.IsNull()) {
      // A symbol of the block that cannot be copied: nothing is pasted
      // rather than part of the block (a link without the symbols it joins).
      if (duplicate) duplicate->Delete();
      for (auto& made : order)
        if (ISRepObject* o = SSymGetRepObject(made.second.Get())) o->Delete();
      step.Discard();
      return 0;
    }
    order.emplace_back(SComWrap<ISSymbol>(original), copy);
    copyOf.emplace(order.back().first.Get(), copy.Get());
    SSymPairCopiedMembers(order.back().first.Get(), copy.Get(), copyOf);
  }
  // A copied link joins the copies of its ends, at the same points; one
  // whose end stayed behind is not pasted.
  std::unordered_set<ISSymbol*> dropped;
  for (ISSymbol* orphan : SSymJoinCopiedLinks(copyOf)) {
    dropped.insert(orphan);
    if (ISRepObject* o = SSymGetRepObject(orphan); o && !o->IsDeleted()) o->Delete();
  }
  for (auto& [original, copy] : order)
    if (!dropped.count(copy.Get()))
      if (ISSymbol* attached = AttachSymbol(copy.Get(), 0)) m_pSelection->Add(attached, 1);
  if (m_pSelection->GetCount() == 0) {
    step.Discard();
    return 0;
  }
  // The common upper-left corner lands on the target's upper-left corner.
  const SSymRect bound = m_pSelection->GetClipRect();
  SSymRect target = rect;
  target.Normalize();
  const SSymSize offset(target.x1 - bound.GetMinX(), target.y1 - bound.GetMaxY());
  m_pSelection->MoveBy(offset, 0, 1);
  m_pSelection->Redraw(nullptr);
  return 1;
}

// ---- texts, pictures and bitmaps of other programs ---------------------------------------------

ISSymbol* SSymViewEdit::CreateText(SOleDataObject& data, SSymRect* rect) {
  // Unicode text first when offered: the ANSI form of it may have lost
  // characters on the way.
  SString text;
  for (UINT format : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT})
    if (data.IsDataAvailable(CLIPFORMAT(format))) {
      text = data.GetTextData(CLIPFORMAT(format));
      if (!text.IsEmpty()) break;
    }
  if (text.IsEmpty()) return nullptr;
  const SSymRect r = rect ? *rect : SSymRect(0, PastedTextHeight, PastedTextWidth, 0);
  SComOut<ISRepSession> session;
  GetSession(&session);
  if (!session) return nullptr;
  SComOut<ISRepObject> object;
  if (FAILED(session->CreateObject(CLSID_SSymText, IID_ISRepObject, reinterpret_cast<void**>(&object))) || !object)
    return nullptr;
  SComWrap<ISSymbolInit> init(object.Get());
  SComWrap<ISSymText> textFace(object.Get());
  SComWrap<ISSymbol> symbol(object.Get());
  if (init.IsNull() || textFace.IsNull() || symbol.IsNull()) return nullptr;
  init->InitialSymRect(r);
  textFace->SetText(text, 1);
  if (SSymDispPref* prefs = GetDispPrefPtr()) {
    SSymFormat format;
    prefs->GetSymDefConf(&format);
    if (format.m_fonts.GetCount() > 0) {
      const SSymFonts& first = format.m_fonts.GetAt(0);
      textFace->SetFont(first.m_font, 1);
      textFace->SetFontColor(first.m_color, 1);
    }
  }
  symbol->AddRef();
  return symbol.Get();
}

ISSymbol* SSymViewEdit::CreateMetafile(SOleDataObject& data, SSymRect* rect) {
  SMetaFile picture;
  if (!data.GetMetafileData(picture, CF_ENHMETAFILE) && !data.GetMetafileData(picture, CF_METAFILEPICT))
    return nullptr;
  const SIZE size = picture.GetSizeCoordSD();
  // A picture larger than the whole drawing area has no place in it.
  if (size.cx <= 0 || size.cy <= 0 || size.cx > SSymCanvas::SizeX || size.cy > SSymCanvas::SizeY) return nullptr;
  SSymRect r;
  if (rect) {
    r = *rect;
    r.SetSize(size.cx, size.cy);
  } else {
    r = SSymRect(-(size.cx / 2), size.cy - size.cy / 2, size.cx - size.cx / 2, -(size.cy / 2));
  }
  auto* symbol = new SSymMetafile(&picture, r);
  symbol->AddRef();
  return symbol->Sym();
}

ISSymbol* SSymViewEdit::CreateBitmap(SOleDataObject& data, SSymRect*) {
  Gdiplus::Bitmap* first = data.GetBitmapData(CF_DIB);
  if (!first) first = data.GetBitmapData(CF_BITMAP);
  if (!first) return nullptr;
  const SSymSize units = m_canvas.DPtoVP(SIZE{static_cast<LONG>(first->GetWidth()), static_cast<LONG>(first->GetHeight())});
  const double scale = GetScale() / 100.0;
  const LONG cx = static_cast<LONG>(std::abs(units.cx) * scale), cy = static_cast<LONG>(std::abs(units.cy) * scale);
  // The picture travels through a PNG file, the form the picture store keeps.
  Gdiplus::Bitmap* loaded = nullptr;
  {
    STempFile file(SString("png"));
    const BOOL saved = SBitmapPlus::Save(first, file.GetPath(), SString("image/png"));
    delete first;
    if (saved) loaded = SBitmapPlus::CreateBitmap(file.GetPath());
  }
  if (!loaded || cx <= 0 || cy <= 0) {
    delete loaded;
    return nullptr;
  }
  auto* symbol = new SSymBitmap(loaded, SSymRect(-(cx / 2), cy / 2, cx / 2, -(cy / 2)));
  symbol->AddRef();
  return symbol->Sym();
}

void SSymViewEdit::PasteSpecial() {
  SOlePasteSpecialDialog dialog(2, nullptr);
  dialog.AddStandardFormats(1);
  if (dialog.DoModal() != IDOK) return;
  IDataObject* chosen = dialog.GetDataObject();
  if (!chosen) return;
  SOleDataObject data;
  data.Attach(chosen, TRUE);
  if (!GetDiagramPtr() || IsSessionReadOnly()) return;
  SComOut<ISRepSession> session;
  GetSession(&session);
  SRepCreateContext step(session.Get(), 1, 1, 0);
  SComWrap<ISSymbol> made;
  switch (dialog.GetSelectionType()) {
    case SOlePasteSpecialDialog::SelLink:
      if (data.CanCreateObject()) made = Held(CreateOle(data, 1, 0, nullptr));
      break;
    case SOlePasteSpecialDialog::SelEmbed:
      if (data.CanCreateObject()) made = Held(CreateOle(data, 0, 0, nullptr));
      break;
    case SOlePasteSpecialDialog::SelPicture:
      if (Offers(data, {CF_ENHMETAFILE, CF_METAFILEPICT}))
        made = Held(CreateMetafile(data, nullptr));
      else if (Offers(data, {CF_DIB, CF_BITMAP}))
        made = Held(CreateBitmap(data, nullptr));
      if (made.IsNull() && data.CanCreateObject()) made = Held(CreateOle(data, 0, 1, nullptr));
      break;
    default:
      if (Offers(data, {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT})) made = Held(CreateText(data, nullptr));
      if (made.IsNull() && Offers(data, {CF_ENHMETAFILE})) made = Held(CreateMetafile(data, nullptr));
      break;
  }
  if (made.IsNull() || !PlacePasted(made.Get())) step.Discard();
}
