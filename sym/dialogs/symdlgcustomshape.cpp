/*
 * Edits the custom shape of the working format: the picture word in m_margins[3], the name's
 * display mode in m_margins[4], and the size and flags that follow from the picture. A choice in
 * the type or name combo, or a browsed file, ends in OnChangeShapeName, which stores the picture
 * through TakeSelectedPicture and then works out the size. The rows of the name combo run parallel
 * to m_listed, so the two must change together. The page also owns a small diagram with one symbol
 * that shows the chosen shape, and deletes it with its window.
 */
#include "sym/dialogs/symdlgcustomshape.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "kvcore/sfiledlg.h"
#include "kvrep/srepvariant.h"
#include "sym/diagram/symdiagram.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/shapes/sympredefined.h"
#include "sym/shapes/symshapemap.h"
#include "sym/symbol/symsolid.h"
#include "sym/symbol/symviewscale.h"

// Scales w by h to SampleWidth and, if that is too tall, down again to SampleMaxHeight, keeping
// the proportions. A 200 by 100 shape becomes SampleWidth wide and half as high, within the height
// limit. A side below 1 gives the full sample size and avoids a division by zero.
SSymSize SSymDlgCustomShape::SampleSize(LONG w, LONG h) {
  if (w < 1 || h < 1) return SSymSize(SampleWidth, SampleHeight);
  long long width = SampleWidth;
  long long height = static_cast<long long>(h) * SampleWidth / w;
  if (height > SampleMaxHeight) {
    // Uses the height before it is cut on the next line; in the other order the width would not
    // shrink.
    width = static_cast<long long>(SampleWidth) * SampleMaxHeight / height;
    height = SampleMaxHeight;
  }
  return SSymSize(LONG(width), LONG(height));
}

// Gives the smallest size with the proportions of w by h that covers the initial size. For an
// initial 1000 by 1000 and a shape of 800 by 600, the height ratio 1.67 exceeds the width ratio
// 1.25, so the height stays 1000 and the width becomes 1333.
SSymSize SSymDlgCustomShape::FittedSize(const SSymSize& initial, LONG w, LONG h) {
  if (w < 1 || h < 1) return initial;
  // Extents may be negative, so the comparison works on their absolute values.
  const long long W = std::llabs(initial.cx), H = std::llabs(initial.cy);
  long long width = 0, height = 0;
  if (double(H) / h <= double(W) / w) {
    width = W;
    height = W * h / w;
  } else {
    height = H;
    width = H * w / h;
  }
  // A result under half or over twice the shape's own size is dropped for that own size. An 800 by
  // 400 shape fitted to 1000 by 1000 would be 2000 wide, more than 1600, so it stays 800 by 400.
  if (width < w / 2 || width > 2LL * w || height < h / 2 || height > 2LL * h) return SSymSize(w, h);
  return SSymSize(LONG(width), LONG(height));
}

// ---- the page ---------------------------------------------------------------------------------------

namespace {
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
constexpr int kRadios[] = {SSymDlgCustomShape::BottomId, SSymDlgCustomShape::CenterId, SSymDlgCustomShape::NoneId};
// The sample's symbol, in diagram units.
const SSymRect kSampleRect(-2800, 2400, 2800, -2400);
// Larger than the symbol's rectangle, which leaves 1200 units free at the left and right and 1400
// above and below.
const SSymRect kSampleExtent(-4000, 3800, 4000, -3800);
constexpr int kPictureDrawMode = 10;

struct Templates {
  Templates() { SSymDlgCustomShape::RegisterTemplates(); }
};
Templates s_templates;

// A null result is what the page takes as "custom shape off".
SPictureInfo* FormatPicture(const SSymFormat& format) { return SSymCustomPictureFromWord(format.m_margins[3]); }

// Whether a symbol's model says it was resized by hand: 1 yes, 0 no, -1
// when it does not say.
int ManuallyResized(ISSymbol* symbol) {
  ISRepObject* object = symbol ? SSymGetRepObject(symbol) : nullptr;
  SRepVariant value;
  if (!object || object->IsDeleted() || object->HasAttribute(SymAttr::IsManuallyResized) != S_OK ||
      object->GetAttribute(SymAttr::IsManuallyResized, &value) != S_OK)
    return -1;
  return value.GetLONG() != 0 ? 1 : 0;
}
}  // namespace

void SSymDlgCustomShape::RegisterTemplates() {
  constexpr DWORD kRadio = kShown | WS_TABSTOP | BS_AUTORADIOBUTTON;
  constexpr DWORD kCombo = kShown | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  // The "No image" text and the sample view share one rectangle, and EnableRules shows one of them
  // at a time. WS_GROUP on the first radio button makes the three one group.
  std::vector<SDlgItem> items = {
      {EnableId, SDlgItemKind::Button, u"&Enable custom shape", 7, 7, 150, 10, kShown | WS_TABSTOP | BS_AUTOCHECKBOX},
      {-1, SDlgItemKind::Static, u"Shape &type:", 7, 24, 56, 8, kShown},
      {TypeId, SDlgItemKind::ComboBox, u"", 66, 22, 110, 80, kCombo},
      {-1, SDlgItemKind::Static, u"Shape &name:", 7, 42, 56, 8, kShown},
      {NameId, SDlgItemKind::ComboBox, u"", 66, 40, 110, 120, kCombo},
      {BrowseId, SDlgItemKind::Button, u"&Browse...", 116, 57, 60, 14, kShown | WS_TABSTOP},
      {-1, SDlgItemKind::Static, u"Display name:", 7, 78, 56, 8, kShown},
      {BottomId, SDlgItemKind::Button, u"Botto&m", 66, 77, 36, 10, kRadio | WS_GROUP},
      {CenterId, SDlgItemKind::Button, u"&Center", 104, 77, 36, 10, kRadio},
      {NoneId, SDlgItemKind::Button, u"N&one", 142, 77, 34, 10, kRadio},
      {NoImageId, SDlgItemKind::Static, u"No image", 184, 7, 71, 80, kShown | WS_BORDER | SS_CENTER},
      {SampleId, SDlgItemKind::Custom, u"", 184, 7, 71, 80, kShown | WS_BORDER, u"SSymView"},
  };
  SSymAddPreviewItems(items, 7, 92, 248, 52);
  SSymRegisterPageTemplates({TemplateId, TemplateModeId, u"Custom Shape", u"&Apply custom shape to symbols",
                             u"Allow &users to modify symbol custom shape"},
                            262, 148, std::move(items));
}

KV_BEGIN_MESSAGE_MAP(SSymDlgCustomShape, SSymDlgBase)
KV_ON_BN_CLICKED(SSymDlgCustomShape::EnableId, OnEnableCustomShape)
KV_ON_CONTROL(CBN_SELCHANGE, SSymDlgCustomShape::TypeId, OnChangeShapeType)
KV_ON_CONTROL(CBN_SELCHANGE, SSymDlgCustomShape::NameId, OnChangeShapeName)
KV_ON_BN_CLICKED(SSymDlgCustomShape::BrowseId, OnBrowse)
KV_ON_BN_CLICKED(SSymDlgCustomShape::BottomId, OnChangeDisplayMode)
KV_ON_BN_CLICKED(SSymDlgCustomShape::CenterId, OnChangeDisplayMode)
KV_ON_BN_CLICKED(SSymDlgCustomShape::NoneId, OnChangeDisplayMode)
KV_ON_WM_DESTROY()
KV_END_MESSAGE_MAP()

SSymDlgCustomShape::SSymDlgCustomShape(SSymFormatEx* format, SSymAllowOption* allow, UINT templateId)
    : SSymDlgBase(templateId, format, allow), m_initial(format ? format->m_size : SSymSize()) {
  SetHelpContext(HelpContext);
}

SSymDlgCustomShape::~SSymDlgCustomShape() {
  // The sample view goes with the window before its diagram does.
  if (m_hWnd) DestroyWindow();
  // After OnDestroy has run this finds no diagram and returns at once.
  LetSampleGo();
}

void SSymDlgCustomShape::LetSampleGo() {
  // Both pointers are borrowed, so they are cleared before the diagram that keeps the symbol alive
  // is deleted.
  m_pSample = nullptr;
  m_pSampleSym = nullptr;
  if (m_sampleDiagram.IsNull()) return;
  SComWrap<ISRepObject, &IID_ISRepObject> object(m_sampleDiagram.Get());
  if (!object.IsNull() && !object->IsDeleted()) object->Delete();
  m_sampleDiagram = static_cast<ISSymDiagram*>(nullptr);
}

void SSymDlgCustomShape::MakeSample() {
  HWND h = ::GetDlgItem(m_hWnd, SampleId);
  // Without a view object on the control the page works on with no sample; the methods that use
  // m_pSample test it for null.
  m_pSample = h ? dynamic_cast<SSymView*>(SWnd::FromHandlePermanent(h)) : nullptr;
  if (!m_pSample) return;
  m_pSample->SetState(m_pSample->GetState() | SSymView::StatePreview);
  m_pSample->GetDrawBackground()->SetDrawMode(kPictureDrawMode);
  ISRepObject* made = nullptr;
  if (FAILED(SSymDiagram::CreateInstance(&made, nullptr, nullptr)) || !made) return;
  m_sampleDiagram = SComWrap<ISSymDiagram>(made);
  // The wrap holds its own reference, so the one that came from CreateInstance is given back.
  made->Release();
  if (m_sampleDiagram.IsNull()) return;
  auto* shape = new SSymPredefined(kSampleRect);
  // The page's reference lasts just over the Add. Afterwards the diagram alone keeps the shape,
  // and if Add fails the Release lets it go and m_pSampleSym stays null.
  shape->AddRef();
  if (SUCCEEDED(m_sampleDiagram->Add(shape->Sym()))) m_pSampleSym = shape;
  shape->Release();
  m_pSample->SetDiagram(m_sampleDiagram.Get());
  m_pSample->ScaleToRect(kSampleExtent, 0);
}

BOOL SSymDlgCustomShape::OnInitDialog() {
  m_nCategory = SSymAllowOption::SHAPE;
  SSymDlgBase::OnInitDialog();
  AttachDlgItem(TypeId, &m_type);
  AttachDlgItem(NameId, &m_name);
  MakeSample();
  SetupPreview();
  // The type combo gets its rows in type order, so row r stands for type r + 1; FillNames,
  // SelectFormatPicture and OnBrowse count on that.
  m_listed.clear();
  for (int type = SPictureInfo::ptSymbol; type <= SPictureInfo::ptCursor; ++type)
    m_type.AddString(SPictureInfo::GetTypeAsText(type).c_str());
  // Opening the page shows the format; it writes nothing into it.
  const SSymFormatEx shown = *m_pFormat;
  const bool on = FormatPicture(*m_pFormat) != nullptr;
  SetCheck(EnableId, on ? BST_CHECKED : BST_UNCHECKED);
  // Comes before the picture and the mode are shown, because it fills in defaults (first type,
  // "Bottom") that the format's own values then replace.
  EnableRules(on);
  SelectFormatPicture();
  UpdateSample();
  if (on) {
    const LONG mode = m_pFormat->m_margins[4];
    SetCheck(BottomId, mode == DisplayBottom ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(CenterId, mode == DisplayCenter ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(NoneId, mode == DisplayNone ? BST_CHECKED : BST_UNCHECKED);
  }
  // Puts back the SSymFormat part, which holds the fields this page edits.
  static_cast<SSymFormat&>(*m_pFormat) = shown;
  RefreshPreview();
  SetModified(FALSE);
  if (CategoryImposed(SSymAllowOption::SHAPE))
    EnableItems({EnableId, TypeId, NameId, BrowseId, BottomId, CenterId, NoneId, SampleId}, false);
  return TRUE;
}

BOOL SSymDlgCustomShape::OnSetActive() {
  if (m_hWnd) {
    // The sheet's pages share one working format, so another page may have changed it while this
    // one was hidden.
    UpdateSample();
    RefreshPreview();
  }
  return SSymDlgBase::OnSetActive();
}

void SSymDlgCustomShape::OnDestroy() {
  // The view takes its picture off while m_pSample still points to it; LetSampleGo clears the
  // pointer.
  if (m_pSample) m_pSample->GetDrawBackground()->SetPicture(nullptr);
  LetSampleGo();
}

bool SSymDlgCustomShape::GetCustomShape(bool& enabled) const {
  // Without a window there is no check to read, so `enabled` is left untouched.
  if (!m_hWnd) return false;
  enabled = IsChecked(EnableId);
  return true;
}

// Turns the custom shape off. Without a window the format's fields are written directly; with one,
// the box is unchecked and its handler run, so that controls, samples and the modified mark
// follow.
void SSymDlgCustomShape::SetCustomShape() {
  if (!m_hWnd) {
    if (!m_pFormat) return;
    m_pFormat->m_margins[3] = 0;
    m_pFormat->m_textFlag = 1;
    m_pFormat->m_margins[0] = 0;
    return;
  }
  if (!IsChecked(EnableId)) return;
  SetCheck(EnableId, BST_UNCHECKED);
  // Setting a check from code sends no click, so the handler is called here.
  OnEnableCustomShape();
}

LONG SSymDlgCustomShape::CheckedDisplayMode() const {
  if (IsChecked(BottomId)) return DisplayBottom;
  if (IsChecked(CenterId)) return DisplayCenter;
  // No button checked also counts as DisplayNone, which is the state EnableRules leaves when the
  // custom shape is off.
  return DisplayNone;
}

void SSymDlgCustomShape::EnableRules(bool enabled) {
  EnableItems({TypeId, NameId, BrowseId, BottomId, CenterId, NoneId}, enabled);
  ShowItems({NoImageId}, !enabled);
  ShowItems({SampleId}, enabled);
  if (enabled) {
    // An existing type choice is kept; the first type is chosen just when there is none.
    if (m_type.GetCurSel() < 0) {
      m_type.SetCurSel(0);
      FillNames();
    }
    // Switching on starts with the name at the bottom. "None" is replaced too, since
    // CheckedDisplayMode does not tell it from no choice.
    if (CheckedDisplayMode() == DisplayNone) {
      SetCheck(BottomId, BST_CHECKED);
      SetCheck(NoneId, BST_UNCHECKED);
    }
    return;
  }
  for (int id : kRadios) SetCheck(id, BST_UNCHECKED);
  m_type.SetCurSel(-1);
  m_name.SetCurSel(-1);
}

void SSymDlgCustomShape::FillNames() {
  m_name.ResetContent();
  m_listed.clear();
  if (m_pSample) m_pSample->GetDrawBackground()->SetPicture(nullptr);
  // No selection (-1) gives type 0, for which the combo has no row.
  const int type = m_type.GetCurSel() + 1;
  SSymPictureManager manager;
  for (SPictureInfo* picture : manager.GetPictureInfoTable()) {
    if (!picture || picture->IsHidden() || picture->GetType() != type) continue;
    const SString& name = picture->GetName();
    // Finds the row by name without regard to case, and both lists insert there: "box" goes to row
    // 1 between "Arrow" and "Disk". A name equal to a listed one goes before it.
    std::size_t row = 0;
    while (row < m_listed.size() && m_listed[row]->GetName().CompareNoCase(name) < 0) ++row;
    m_name.InsertString(int(row), name.c_str());
    m_listed.insert(m_listed.begin() + std::ptrdiff_t(row), picture);
  }
  // This row has no entry in m_listed, so SelectedPicture checks the range and returns null for
  // it.
  if (m_listed.empty()) m_name.AddString(NoPicturesText);
}

void SSymDlgCustomShape::SelectFormatPicture() {
  SPictureInfo* picture = FormatPicture(*m_pFormat);
  if (!picture) return;
  m_type.SetCurSel(picture->GetType() - 1);
  FillNames();
  const auto it = std::find(m_listed.begin(), m_listed.end(), picture);
  if (it != m_listed.end()) {
    m_name.SetCurSel(int(it - m_listed.begin()));
  } else {
    // A picture that is not listed, such as a hidden one, has no row. With the selection at -1,
    // SelectedPicture falls back to the format's picture.
    m_name.SetCurSel(-1);
    m_name.SetText(SString(DefaultIconText));
  }
}

SPictureInfo* SSymDlgCustomShape::SelectedPicture() const {
  const int row = m_name.m_hWnd ? m_name.GetCurSel() : -1;
  if (row < 0) return m_pFormat ? FormatPicture(*m_pFormat) : nullptr;
  return std::size_t(row) < m_listed.size() ? m_listed[std::size_t(row)] : nullptr;
}

void SSymDlgCustomShape::UpdateSample() {
  SPictureInfo* picture = IsChecked(EnableId) ? SelectedPicture() : nullptr;
  // The previous background goes first, so that a symbol shape is not drawn over an old picture.
  if (m_pSample) m_pSample->GetDrawBackground()->SetPicture(nullptr);
  if (m_pSampleSym) {
    // A symbol-type picture is drawn by the sample symbol in that type; other pictures become the
    // view's background with the symbol hidden.
    if (picture && picture->GetType() == SPictureInfo::ptSymbol) {
      const int type = picture->GetSymbolType();
      m_pSampleSym->SetSymbolType(type);
      const SSymShape* shape = SSymPictureManager::FindSymbolShape(type);
      const SSymSize size =
          shape ? SampleSize(shape->GetDefaultWidth(), shape->GetDefaultHeight()) : SampleSize(0, 0);
      // Centres the symbol on the origin without losing a unit to the halving: a width of 5 runs
      // from -2 to 3 and a height of 5 from 2 down to -3.
      m_pSampleSym->m_rect = SSymRect(-size.cx / 2, size.cy / 2, size.cx - size.cx / 2, size.cy / 2 - size.cy);
      m_pSampleSym->Sym()->Show(1);
    } else {
      m_pSampleSym->Sym()->Show(0);
      if (picture && m_pSample) m_pSample->GetDrawBackground()->SetPicture(picture);
    }
  }
  if (m_pSample && m_pSample->m_hWnd) ::InvalidateRect(m_pSample->m_hWnd, nullptr, TRUE);
}

void SSymDlgCustomShape::TakeSelectedPicture() {
  m_pFormat->m_margins[3] = IsChecked(EnableId) ? SSymCustomPictureWord(SelectedPicture()) : 0;
  UpdateSample();
  RefreshPreview();
  SetModified(TRUE);
}

void SSymDlgCustomShape::OnEnableCustomShape() {
  const bool on = IsChecked(EnableId);
  EnableRules(on);
  if (!on) {
    // Off is stored as picture word 0, the value FormatPicture then reads back.
    m_pFormat->m_margins[3] = 0;
    // A size a template imposes keeps its adjustment.
    if (!CategoryImposed(SSymAllowOption::SIZE)) m_pFormat->m_textFlag = 1;
    m_pFormat->m_margins[0] = 0;
    UpdateSample();
    RefreshPreview();
  } else {
    // After EnableRules the names are filled but perhaps none is chosen; the first row then gives
    // the shape.
    if (m_name.GetCurSel() < 0) m_name.SetCurSel(0);
    OnChangeShapeName();
    // Sent after OnChangeShapeName, so the format already holds the new shape when the sheet gets
    // the message.
    if (HWND sheet = GetSheetWindow()) ::SendMessageW(sheet, ShapeOnMessage, 0, 0);
  }
  // Stored in both cases; when off, EnableRules has cleared the buttons and this gives
  // DisplayNone.
  m_pFormat->m_margins[4] = CheckedDisplayMode();
  SetModified(TRUE);
}

void SSymDlgCustomShape::OnChangeShapeType() {
  FillNames();
  m_name.SetCurSel(0);
  // Selecting a row from code sends no CBN_SELCHANGE, so the name handler is called here to store
  // the new picture.
  OnChangeShapeName();
  SetModified(TRUE);
}

void SSymDlgCustomShape::OnChangeShapeName() {
  TakeSelectedPicture();
  SPictureInfo* picture = SelectedPicture();
  // With the "no pictures" row or the box off there is nothing to size, and the size stays as it
  // is.
  if (!picture || !IsChecked(EnableId)) return;
  SSymFormat& f = *m_pFormat;
  if (picture->GetType() == SPictureInfo::ptSymbol) {
    // Symbols resized by hand keep their size, unless one of them says it
    // was not.
    bool manual = false, recompute = false;
    if (SSymSelection* selection = GetSheetSelection())
      for (int i = 0; i < selection->GetCount() && !recompute; ++i) {
        const int resized = ManuallyResized(selection->GetAt(i));
        if (resized == 0) recompute = true;
        if (resized == 1) manual = true;
      }
    // Symbols answering 1 and -1 keep their size, 1 and 0 get a new one, and so do symbols that
    // all answer -1 or an empty selection.
    if (!recompute && manual) return;
    if (!IsChecked(CenterId)) f.m_textFlag = 0;
    const SSymShape* shape = SSymPictureManager::FindSymbolShape(picture->GetSymbolType());
    if (!shape) return;
    const LONG w = shape->GetDefaultWidth(), h = shape->GetDefaultHeight();
    // Fitted from m_initial, taken when the page was made, not from the current size, so trying
    // several shapes in a row does not let the size drift.
    if (w >= 1 && h >= 1) f.m_size = FittedSize(m_initial, w, h);
    f.m_margins[0] = shape->GetKeepRatio() ? 1 : 0;
    f.m_margins[2] = 0;
    return;
  }
  SSymSelection* selection = GetSheetSelection();
  // The picture's size is in pixels and needs a view's scale to become diagram units; the sample
  // view serves when the sheet offers none.
  SSymView* view = selection && selection->GetView() ? selection->GetView() : m_pSample;
  const SIZE px = picture->GetPictureSize();
  f.m_size = ComputePictureSymbolSize(SSymViewPixelScale(view), m_initial, SSymSize(px.cx, px.cy));
  f.m_textFlag = 0;
  // This is the field that takes the shape's keep-ratio setting above; a picture keeps its
  // proportions.
  f.m_margins[0] = 1;
  f.m_margins[2] = 0;
}

void SSymDlgCustomShape::OnBrowse() {
  SPictureDlg picker(nullptr, this);
  if (picker.DoModal() != IDOK) return;
  const SString file = picker.GetPathName();
  const int type = file.IsEmpty() ? 0 : SPictureInfo::GetTypeFromExtension(file);
  SSymPictureManager manager;
  SPictureInfo* picture = type ? manager.LoadPicture(type, file, 0, SString()) : nullptr;
  // Refused before a control or the format is changed, so the former shape stays.
  if (!picture) {
    Refuse(SString(u"The file cannot be used as a custom shape: it holds no picture this program can show."));
    return;
  }
  ClearRefusal();
  m_type.SetCurSel(picture->GetType() - 1);
  FillNames();
  const auto it = std::find(m_listed.begin(), m_listed.end(), picture);
  m_name.SetCurSel(it == m_listed.end() ? -1 : int(it - m_listed.begin()));
  // The word must be stored before OnChangeShapeName runs: with no row selected, SelectedPicture
  // reads the format and would otherwise return the former picture.
  if (it == m_listed.end()) {
    // Not listed (kept out of lists): it is still the one chosen.
    m_pFormat->m_margins[3] = SSymCustomPictureWord(picture);
    m_name.SetText(SString(DefaultIconText));
  }
  OnChangeShapeName();
  SetModified(TRUE);
}

void SSymDlgCustomShape::OnChangeDisplayMode() {
  // One handler serves the three buttons: auto radio buttons have already moved the check when the
  // click arrives, so the checks tell the mode. The size is not worked out again here.
  m_pFormat->m_margins[4] = CheckedDisplayMode();
  RefreshPreview();
  SetModified(TRUE);
}
