/*
 * Implements what the symbol format pages have in common: their templates, the two permission
 * boxes of template mode, the sample preview and small control helpers. The permission boxes write
 * single bits into the category words of an SSymAllowOption. The preview is a diagram with a
 * polyline and a rectangle, held in a counted SSymPreviewShare: the first page to set up its
 * preview builds it, and later pages get it through a sibling query. A change of format goes
 * through RefreshPreview, which formats the samples again and repaints the page's own view. A page
 * must give its holder back after its window is gone.
 */
#include "sym/dialogs/symdlgbase.h"

#include <map>
#include <utility>

#include "kvrep/srepobject.h"
#include "sym/diagram/symdiagram.h"
#include "sym/diagram/symview.h"
#include "sym/dialogs/symcolorwell.h"
#include "sym/dialogs/symdialog.h"
#include "sym/edit/symselection.h"
#include "sym/links/sympolyline.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/symbol/symsolid.h"
#include "win/winmsgbox.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;

// The category bit a box governs; 0 for a box that is neither, or no word.
DWORD BitOf(const SSymAllowOption* allow, int category, int box) {
  // StoreCheck and ShownCheck index m_category only after a non-zero bit, so this test also guards
  // their null pointer and range cases.
  if (!allow || category < 0 || category >= SSymAllowOption::CategoryCount) return 0;
  if (box == SSymXemFrmtOption::ApplyToId) return SSymAllowOption::AllowApply;
  if (box == SSymXemFrmtOption::AllowModifyId) return SSymAllowOption::AllowModify;
  return 0;
}
}  // namespace

// True means that the box governs a bit, not that the word changed; storing the same state twice
// answers true both times. The other bits of the word are kept.
bool SSymXemFrmtOption::StoreCheck(SSymAllowOption* allow, int category, int box, bool checked) {
  const DWORD bit = BitOf(allow, category, box);
  if (!bit) return false;
  DWORD& word = allow->m_category[category];
  word = checked ? (word | bit) : (word & ~bit);
  return true;
}

bool SSymXemFrmtOption::ShownCheck(const SSymAllowOption* allow, int category, int box) {
  const DWORD bit = BitOf(allow, category, box);
  return bit && (allow->m_category[category] & bit) != 0;
}

SSymPreviewShare* SSymPreviewShare::Create(ISSymDiagram* diagram) {
  return diagram ? new SSymPreviewShare(diagram) : nullptr;
}

// Gives back one holder. The last one deletes the diagram's repository object, unless it is
// already deleted, and then the share itself, so after true the pointer must not be used again.
bool SSymPreviewShare::ReleaseHolder() {
  if (--m_nHolders > 0) return false;
  RepObjWrap object(m_diagram.Get());
  if (!object.IsNull() && !object->IsDeleted()) object->Delete();
  delete this;
  return true;
}

// ---- the page base ----------------------------------------------------------------------------------

namespace {
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
constexpr int kBoxHeight = 10;
// The sample symbols, in diagram units.
const SSymPoint kSamplePoints[] = {{-4000, -1200}, {1750, 1125}, {1750, -1125}, {7500, 1200}};
const SSymRect kSampleBox(-7500, 1350, -4800, -1350);
// Leaves 400 units beyond the samples at the left and right: the box starts at -7500 and the line
// ends at 7500.
const SSymRect kSampleExtent(-7900, 1800, 7900, -1800);
}  // namespace

// Adds the frame and, inside it, the view: 6 units in from the left, right and bottom and 11 from
// the top, which leaves room for the caption. A frame of 100 by 60 gives a view of 88 by 43.
void SSymAddPreviewItems(std::vector<SDlgItem>& items, int x, int y, int cx, int cy) {
  items.push_back({-1, SDlgItemKind::Button, u" Preview ", x, y, cx, cy, kShown | BS_GROUPBOX});
  items.push_back({SSymDlgBase::PreviewId, SDlgItemKind::Custom, u"", x + 6, y + 11, cx - 12, cy - 17,
                   kShown | WS_BORDER, u"SSymView"});
}

namespace {
// The registry keeps the templates by address: they live here, in nodes
// that do not move.
void Keep(SDlgTemplate t) {
  // Keeping a second template with the same id overwrites the first in its node, so the registered
  // address stays the same.
  static std::map<UINT, SDlgTemplate> kept;
  SDlgTemplate& slot = kept[t.id];
  slot = std::move(t);
  SRegisterDlgTemplate(slot);
}
}  // namespace

// Registers the plain page and, when it has an id of its own and a text for the apply box, the
// template mode page. The plain template takes a copy of the items, because the two boxes are
// added to the list afterwards. Template mode is 28 units taller: the boxes start at cy + 2 and cy
// + 14, and the second ends at cy + 24.
void SSymRegisterPageTemplates(const SSymPageTexts& texts, int cx, int cy, std::vector<SDlgItem> items) {
  Keep(SDlgTemplate{texts.plainId, texts.caption, u"MS Shell Dlg", 8, cx, cy, items});
  if (texts.templateModeId == texts.plainId || !texts.applyText) return;
  items.push_back({SSymXemFrmtOption::ApplyToId, SDlgItemKind::Button, texts.applyText, 7, cy + 2, cx - 14,
                   kBoxHeight, kShown | WS_TABSTOP | BS_AUTOCHECKBOX});
  items.push_back({SSymXemFrmtOption::AllowModifyId, SDlgItemKind::Button, texts.modifyText, 17, cy + 14, cx - 24,
                   kBoxHeight, kShown | WS_TABSTOP | BS_AUTOCHECKBOX});
  Keep(SDlgTemplate{texts.templateModeId, texts.caption, u"MS Shell Dlg", 8, cx, cy + 28, std::move(items)});
}

KV_BEGIN_MESSAGE_MAP(SSymDlgBase, SPropertyPage)
KV_ON_MESSAGE(PSM_QUERYSIBLINGS, OnQuerySibling)
KV_ON_BN_CLICKED(SSymXemFrmtOption::ApplyToId, OnApplyTo)
KV_ON_BN_CLICKED(SSymXemFrmtOption::AllowModifyId, OnAllowModify)
KV_END_MESSAGE_MAP()

SSymDlgBase::SSymDlgBase(UINT templateId, SSymFormatEx* format, SSymAllowOption* allow)
    : SPropertyPage(templateId), m_pFormat(format), m_pAllow(allow) {
  // The preview control of the templates is a diagram view.
  SSymView::RegisterViewClass();
}

SSymDlgBase::~SSymDlgBase() {
  // The view goes with the window before the diagram it shows.
  if (m_hWnd) DestroyWindow();
  LetPreviewGo();
}

// The member is cleared before the holder is given back, so a second call releases nothing. The
// view pointer goes too, as the diagram may end here.
void SSymDlgBase::LetPreviewGo() {
  m_pPreview = nullptr;
  if (SSymPreviewShare* share = std::exchange(m_pShare, nullptr)) share->ReleaseHolder();
}

// True outside template mode when the category is applied but may not be modified. Apply alone
// gives true; both bits, Modify alone or no option words give false.
bool SSymDlgBase::CategoryImposed(int category) const {
  constexpr DWORD kBoth = SSymAllowOption::AllowApply | SSymAllowOption::AllowModify;
  return m_pAllow && !InTemplateMode() && category >= 0 && category < SSymAllowOption::CategoryCount &&
         (m_pAllow->m_category[category] & kBoth) == SSymAllowOption::AllowApply;
}

BOOL SSymDlgBase::OnInitDialog() {
  if (m_pSheet && InTemplateMode()) {
    SetCheck(ApplyToId, ShownCheck(m_pAllow, m_nCategory, ApplyToId) ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(AllowModifyId, ShownCheck(m_pAllow, m_nCategory, AllowModifyId) ? BST_CHECKED : BST_UNCHECKED);
    // Reads the apply box back from the window, so it must come after the box has been set above.
    EnableItems({AllowModifyId}, AllowModifyEnabled(IsChecked(ApplyToId)));
  }
  return SPropertyPage::OnInitDialog();
}

// Only the apply bit is stored. The modify bit keeps its value in the word even when its box
// becomes disabled.
void SSymDlgBase::OnApplyTo() {
  const bool checked = IsChecked(ApplyToId);
  EnableItems({AllowModifyId}, AllowModifyEnabled(checked));
  if (m_pSheet && StoreCheck(m_pAllow, m_nCategory, ApplyToId, checked)) SetModified(TRUE);
}

void SSymDlgBase::OnAllowModify() {
  if (m_pSheet && StoreCheck(m_pAllow, m_nCategory, AllowModifyId, IsChecked(AllowModifyId))) SetModified(TRUE);
}

// Hands this page's share to the sibling that asks; lParam points to the asker's share pointer. A
// non-zero answer ends the sheet's round of the pages, so 0 is needed whenever there is nothing to
// give. No holder is added here: the asker must add its own.
LRESULT SSymDlgBase::OnQuerySibling(WPARAM wParam, LPARAM lParam) {
  if (int(wParam) != m_nQueryCode || !m_pShare || !m_pPreview || !lParam) return 0;
  *reinterpret_cast<SSymPreviewShare**>(lParam) = m_pShare;
  return 1;
}

ISSymDiagram* SSymDlgBase::GetPreviewDiagram() const { return m_pShare ? m_pShare->GetDiagram() : nullptr; }

// Answers 0 only when the page has no preview control of the SSymView class. A diagram that can't
// be made still gives 1, with the view left empty.
int SSymDlgBase::SetupPreview() {
  HWND h = m_hWnd ? ::GetDlgItem(m_hWnd, PreviewId) : nullptr;
  auto* view = h ? dynamic_cast<SSymView*>(SWnd::FromHandlePermanent(h)) : nullptr;
  if (!view) return 0;
  m_pPreview = view;
  view->SetState(view->GetState() | SSymView::StatePreview);
  if (!m_pShare) {
    SSymPreviewShare* found = nullptr;
    // This page's own handler answers 0 to the query, since m_pShare is still null, so a share
    // found here comes from another page.
    if (QuerySiblings(0, reinterpret_cast<LPARAM>(&found)) && found) {
      m_pShare = found;
    } else {
      ISRepObject* made = nullptr;
      if (FAILED(SSymDiagram::CreateInstance(&made, nullptr, nullptr)) || !made) return 1;  // an empty preview
      SComWrap<ISSymDiagram> diagram(made);
      // Drops the reference CreateInstance handed over, now that the wrapper has the diagram.
      made->Release();
      if (diagram.IsNull()) return 1;
      auto* line = new SSymPolyline(SSymListPt({kSamplePoints[0], kSamplePoints[1], kSamplePoints[2], kSamplePoints[3]}),
                                    nullptr);
      // The reference taken here keeps the new symbol alive through Add; the Release after it
      // leaves this method with none. The box below is handled the same way.
      line->AddRef();
      diagram->Add(line->Sym());
      line->Release();
      auto* box = new SSymRectangle(kSampleBox);
      box->AddRef();
      diagram->Add(box->Sym());
      box->Release();
      m_pShare = SSymPreviewShare::Create(diagram.Get());
    }
    if (!m_pShare) return 1;
    // Counts this page once, whether the share was found or made; LetPreviewGo gives it back. A
    // later call skips this block and doesn't count again.
    m_pShare->AddHolder();
  }
  m_pPreview->SetDiagram(m_pShare->GetDiagram());
  m_pPreview->ScaleToRect(kSampleExtent, 0);
  RefreshPreview();
  return 1;
}

// Reduces a brush to one fill colour: the end colour for an active gradient whose colours differ,
// otherwise the main colour. A gradient from red to blue with a non-zero mode gives blue. A colour
// that isn't plain becomes white.
COLORREF SSymDlgBase::PreviewColor(const SSymBrush& brush) {
  const LONG style = brush.m_style;
  const bool gradient = (style == SSymBrush::Gradient || style == SSymBrush::GradientPicture) && brush.m_gradientMode &&
                        (brush.m_endColor.GetColor() != brush.m_color.GetColor() || (brush.m_gradientMode & 0x400));
  const COLORREF color = gradient ? brush.m_endColor.GetColor() : brush.m_color.GetColor();
  return SSymIsPlainColor(color) ? color : 0xFFFFFF;
}

SSymSelection* SSymDlgBase::GetSheetSelection() const { return m_pSheet ? m_pSheet->GetSelection() : nullptr; }

ISSymDiagram* SSymDlgBase::GetSheetDiagram() const { return m_pSheet ? m_pSheet->GetDiagram() : nullptr; }

HWND SSymDlgBase::GetSheetWindow() const { return m_pSheet ? m_pSheet->m_hWnd : nullptr; }

COLORREF SSymDlgBase::ShownColor(const SSymBrush& brush) const { return ShownColor(PreviewColor(brush)); }

// Darkening depends on a particular symbol, so the colour comes back unchanged unless exactly one
// is selected in the sheet and its object still exists.
COLORREF SSymDlgBase::ShownColor(COLORREF color) const {
  SSymSelection* selection = GetSheetSelection();
  ISSymbol* one = selection && selection->GetCount() == 1 ? selection->GetAt(0) : nullptr;
  ISRepObject* object = one ? SSymGetRepObject(one) : nullptr;
  // A symbol deleted while the sheet is open has no composites to show in.
  if (!object || object->IsDeleted()) return color;
  SSymColor shown(color);
  GetDarkenColor(one, shown);
  return shown.GetColor();
}

// Puts a page format on a sample. It starts from the sample's own format and replaces values that
// can't be drawn as they stand, so a mixed or unset entry still gives a visible symbol.
void SSymDlgBase::FormatSample(ISSymbol* symbol, const SSymFormat& format, COLORREF fill) {
  if (!symbol) return;
  SSymFormatEx f;
  symbol->GetFormat(f);
  f.m_pen = format.m_pen;
  if (f.m_pen.m_style == 0) f.m_pen.m_style = SSymPen::Solid;
  if (f.m_pen.m_width < 0) f.m_pen.m_width = 0;
  if (!SSymIsPlainColor(f.m_pen.m_color.GetColor())) f.m_pen.m_color = SSymColor(0);
  // Styles above 7 are brought down by 8 before the test for 4: 10 becomes 2, while 12 becomes 4
  // and then 0.
  f.m_lineStyle = format.m_lineStyle > 7 ? format.m_lineStyle - 8 : format.m_lineStyle;
  if (f.m_lineStyle == 4) f.m_lineStyle = 0;
  for (int end = 0; end < 3; ++end) f.m_arrows[end] = format.m_arrows[end] == 255 ? 24 : format.m_arrows[end];
  f.m_points.clear();
  f.m_brush = format.m_brush;
  f.m_brush.m_color = SSymColor(fill);
  if (!SSymIsPlainColor(f.m_brush.m_endColor.GetColor())) f.m_brush.m_endColor = SSymColor(0x767676);
  f.m_fill = format.m_fill == 0 ? 0 : 1;
  f.m_shadowColor = SSymIsPlainColor(format.m_shadowColor.GetColor()) ? format.m_shadowColor : SSymColor(0xC0C0C0);
  // A negative style or 65535 leaves the sample's own shadow style in place.
  if (format.m_shadowStyle >= 0 && format.m_shadowStyle != 65535) f.m_shadowStyle = format.m_shadowStyle;
  if (format.m_textStyle) f.m_textStyle = format.m_textStyle;
  // The box shows the custom picture the format gives (none when mixed).
  f.m_margins[3] = format.m_margins[3];
  if (format.m_margins[4] >= 0) f.m_margins[4] = format.m_margins[4];
  f.m_flags = SSymFormatEx::FlagPen | SSymFormatEx::FlagLineStyle | SSymFormatEx::FlagArrows |
              SSymFormatEx::FlagBrush | SSymFormatEx::FlagShadowColor | SSymFormatEx::FlagShadowStyle |
              SSymFormatEx::FlagFonts | SSymFormatEx::FlagCustomShape;
  symbol->SetFormat(f);
}

// Formats every sample the diagram hands out. As the diagram is shared, the samples carry the
// format of the page that refreshed last; SetupPreview therefore ends with this call. Without a
// diagram or a format it does nothing.
void SSymDlgBase::RefreshPreview() {
  ISSymDiagram* diagram = GetPreviewDiagram();
  if (!diagram || !m_pFormat) return;
  SComOut<ISRepClassCol> symbols;
  if (diagram->GetSymbols(&symbols) != S_OK || !symbols) return;
  const COLORREF fill = ShownColor(m_pFormat->m_brush);
  for (LONG i = 0; i < symbols->GetCount(); ++i) {
    SComOut<ISRepObject> object;
    if (symbols->Item(i, &object) != S_OK || !object) continue;
    SComWrap<ISSymbol> symbol(object.Get());
    FormatSample(symbol.Get(), *m_pFormat, fill);
  }
  if (m_pPreview && m_pPreview->m_hWnd) ::InvalidateRect(m_pPreview->m_hWnd, nullptr, TRUE);
}

// Answers false, with nothing changed, when no colour was picked or the pick equals the stored
// one. The new colour is stored before the refresh, which reads the page's format again.
bool SSymDlgBase::TakeWellColor(SColorWellCtrl& well, NMHDR* notify, SSymColor& stored) {
  COLORREF color = 0;
  const COLORREF current = stored.GetColor();
  if (!SSymPickWellColor(well, SSymWellClickedCell(notify), current, this, color) || color == current) return false;
  stored = SSymColor(color);
  RefreshPreview();
  SetModified(TRUE);
  return true;
}

void SSymDlgBase::Refuse(const SString& text) {
  m_refusal = text;
  ::MessageBoxW(m_hWnd, text.c_str(), u"Symbol Format", MB_OK | MB_ICONWARNING);
}

// Ids without a control are skipped, so a list may name controls that only some templates have.
void SSymDlgBase::EnableItems(std::initializer_list<int> ids, bool enabled) {
  for (int id : ids)
    if (HWND h = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr) ::EnableWindow(h, enabled ? TRUE : FALSE);
}

void SSymDlgBase::ShowItems(std::initializer_list<int> ids, bool shown) {
  for (int id : ids)
    if (HWND h = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr) ::ShowWindow(h, shown ? SW_SHOW : SW_HIDE);
}

// An indeterminate box counts as not checked, and so does a page without a window.
bool SSymDlgBase::IsChecked(int id) const { return m_hWnd && ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void SSymDlgBase::SetCheck(int id, int check) {
  if (m_hWnd) ::CheckDlgButton(m_hWnd, id, UINT(check));
}

// A missing window or control gives an empty text, just as an empty control does.
SString SSymDlgBase::GetDlgItemText(int id) const {
  SString text;
  if (HWND h = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr) {
    const int length = ::GetWindowTextLengthW(h);
    // One more character than the length, for the terminator GetWindowTextW writes; the resize
    // below cuts it off again.
    std::u16string buffer(std::size_t(length) + 1, u'\0');
    ::GetWindowTextW(h, buffer.data(), length + 1);
    buffer.resize(std::size_t(length));
    text = SString(buffer);
  }
  return text;
}
