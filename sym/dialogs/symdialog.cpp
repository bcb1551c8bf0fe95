/*
 * Runs a property sheet over private copies of a symbol format and its allow options. The
 * constructor turns the page mask into a list of pages and adds them in tab order, and the pages
 * edit the copies. On OK or Apply the pages store their controls first; then WriteBack gives the
 * selection the original and the edited format and copies the result into the caller's records. A
 * static installer registers the function through which the selection's format commands open the
 * sheet.
 */
#include "sym/dialogs/symdialog.h"

#include "kvcore/smodulestate.h"
#include "sym/diagram/symdisppref.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/symstrings.h"
#include "win/winmsgbox.h"

namespace {
struct PageRow {
  DWORD bits;  // any of them adds the page
  UINT plain, templateMode;
  int category;
};
// In tab order.
constexpr PageRow kPages[SSymDialog::PageCount] = {
    {SSymDialog::MaskSizeFields | SSymDialog::MaskSizeAdjust, 147, 200, SSymAllowOption::SIZE},
    {SSymDialog::MaskLine, 142, 201, SSymAllowOption::LINE},
    {SSymDialog::MaskFill, 141, 202, SSymAllowOption::FILL},
    {SSymDialog::MaskShadow, 143, 203, SSymAllowOption::SHADOW},
    {SSymDialog::MaskFont, 104, 204, SSymAllowOption::FONT},
    {SSymDialog::MaskTextAlign, 144, 144, -1},
    {SSymDialog::MaskCustomShape, 150, 205, SSymAllowOption::SHAPE},
    {SSymDialog::MaskContent, 190, 190, SSymAllowOption::CONTENT},
};
}  // namespace

KV_IMPLEMENT_CLASSINFO(SSymDialog, SPropertySheet);

// The text alignment and content rows hold the same id in both columns, so template mode changes
// nothing for them. A page out of range gives 0.
UINT SSymDialog::TemplateOf(Page page, bool templateMode) {
  if (page < 0 || page >= PageCount) return 0;
  return templateMode ? kPages[page].templateMode : kPages[page].plain;
}

int SSymDialog::CategoryOf(Page page) { return page < 0 || page >= PageCount ? -1 : kPages[page].category; }

// Mask 0x2181, for example, gives the size page once with template 200, although both of its bits
// are set, and then the line page with 201.
HRESULT SSymDialog::ChoosePages(DWORD mask, std::vector<PageChoice>& pages) {
  pages.clear();
  if (mask & ~SSymAllowOption::MaskBits) return E_INVALIDARG;
  const bool templateMode = (mask & MaskTemplateMode) != 0;
  // Bits that stand in no row of kPages, such as MaskArrows or MaskFillCheck, add no page by
  // themselves.
  for (int p = 0; p < PageCount; ++p)
    if (mask & kPages[p].bits) pages.push_back({Page(p), TemplateOf(Page(p), templateMode)});
  return S_OK;
}

// ---- the sheet ------------------------------------------------------------------------------------

namespace {
// A null format gives a default record, so the pages can be built on m_work before the constructor
// finds the arguments invalid.
SSymFormatEx WorkingCopy(const SSymFormat* format) { return format ? SSymFormatEx(*format) : SSymFormatEx(); }
// Unknown bits are dropped from the copy alone. The constructor checks the caller's own mask, so
// they still make the sheet invalid.
SSymAllowOption AllowCopy(const SSymAllowOption* allow) {
  SSymAllowOption copy;
  if (!allow) return copy;
  copy.m_mask = allow->m_mask & SSymAllowOption::MaskBits;
  for (int i = 0; i < SSymAllowOption::CategoryCount; ++i)
    copy.m_category[i] = allow->m_category[i] & (SSymAllowOption::AllowApply | SSymAllowOption::AllowModify);
  return copy;
}
SString Caption(UINT id) {
  SSetModuleState module(SSymGetModuleState());
  return SSymLoadString(id);
}
bool TemplateMode(const SSymAllowOption* allow) { return allow && (allow->m_mask & SSymDialog::MaskTemplateMode); }
}  // namespace

// The pages receive the addresses of m_work and m_workAllow, so those two must stay declared
// before the pages in the class: members are built in the order of declaration.
SSymDialog::SSymDialog(SSymFormat* format, SSymAllowOption* allow, UINT captionId, SSymSelection* selection,
                       SWnd* parent)
    : SPropertySheet(Caption(captionId), parent),
      m_pFormat(format),
      m_pAllow(allow),
      m_pSelection(selection),
      m_work(WorkingCopy(format)),
      m_workAllow(AllowCopy(allow)),
      m_size(&m_work, &m_workAllow, TemplateOf(Size, TemplateMode(allow))),
      m_line(&m_work, &m_workAllow, TemplateOf(Line, TemplateMode(allow))),
      m_fill(&m_work, &m_workAllow, TemplateOf(Fill, TemplateMode(allow))),
      m_shadow(&m_work, &m_workAllow, TemplateOf(Shadow, TemplateMode(allow))),
      m_font(&m_work, &m_workAllow, TemplateOf(Font, TemplateMode(allow))),
      m_textAlign(&m_work, &m_workAllow),
      m_customShape(&m_work, &m_workAllow, TemplateOf(CustomShape, TemplateMode(allow))),
      m_content(selection) {
  if (selection) m_diagram = selection->GetDiagram();
  std::vector<PageChoice> pages;
  // When this fails, `pages` is empty, the sheet gets no tabs and DoModal refuses to open it.
  m_bMaskValid = format && allow && SUCCEEDED(ChoosePages(allow->m_mask, pages));
  for (const PageChoice& p : pages)
    if (SSymDlgBase* page = GetFormatPage(p.page)) {
      page->SetSheet(this);
      AddPage(page);
    } else if (p.page == Content) {
      // GetFormatPage answers null for the content page, which works on the selection and not on
      // the working format, so it is added here.
      AddPage(&m_content);
    }
  if (!m_bMaskValid || !selection || selection->GetCount() != 1 || m_diagram.IsNull()) return;
  // m_pExtra owns the page; AddPage below is handed a plain pointer to it.
  if (SSymDispPref* prefs = m_diagram->GetDispPrefPtr()) m_pExtra.reset(prefs->CreateFormatPage(selection->GetAt(0), this));
  if (!m_pExtra) return;
  AddPage(m_pExtra.get());
  // A format that says which of its values are meaningful keeps saying so.
  if (const auto* flagged = dynamic_cast<const SSymFormatEx*>(format)) m_work.m_flags = flagged->m_flags;
}

SSymDialog::~SSymDialog() {
  // The pages' windows go before the pages (members) do.
  if (m_hWnd) DestroyWindow();
}

namespace {
// Null for a null parent as well as for a window of another class.
SSymView* ParentView(SWnd* parent) { return dynamic_cast<SSymView*>(parent); }
}  // namespace

ISSymDiagram* SSymDialog::GetDiagram() const {
  if (SSymView* view = ParentView(m_pParentWnd)) return view->GetDiagramPtr();
  return m_diagram.Get();
}

void SSymDialog::SetDiagram(ISSymDiagram* diagram) {
  if (ParentView(m_pParentWnd)) return;
  m_diagram = diagram;
}

SSymDlgBase* SSymDialog::GetFormatPage(Page page) {
  switch (page) {
    case Size: return &m_size;
    case Line: return &m_line;
    case Fill: return &m_fill;
    case Shadow: return &m_shadow;
    case Font: return &m_font;
    case TextAlign: return &m_textAlign;
    case CustomShape: return &m_customShape;
    default: return nullptr;
  }
}

INT_PTR SSymDialog::DoModal() {
  if (!m_bMaskValid) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The module state is held until the modal loop ends, so it also covers pages created later,
  // when their tabs are first opened.
  SSetModuleState module(SSymGetModuleState());
  return SPropertySheet::DoModal();
}

namespace {
// Whether the pages left every value of the format as the sheet opened with.
bool SameFormat(const SSymFormat& a, const SSymFormat& b) {
  // The fields are compared one by one. A field added to SSymFormat must be added here too, or a
  // change to it alone would never reach the selection.
  for (int i = 0; i < 3; ++i)
    if (a.m_arrows[i] != b.m_arrows[i]) return false;
  for (int i = 0; i < 5; ++i)
    if (a.m_margins[i] != b.m_margins[i]) return false;
  return a.m_pen == b.m_pen && a.m_lineStyle == b.m_lineStyle && a.m_fill == b.m_fill && a.m_brush == b.m_brush &&
         a.m_shadowColor.GetColor() == b.m_shadowColor.GetColor() && a.m_shadowStyle == b.m_shadowStyle &&
         a.m_fonts == b.m_fonts && a.m_textStyle == b.m_textStyle && a.m_textFlag == b.m_textFlag &&
         a.m_size == b.m_size && a.m_size2 == b.m_size2;
}
}  // namespace

bool SSymDialog::Refused(const char16_t* deleted, const char16_t* other) {
  ::MessageBoxW(m_hWnd, m_lastWrite == CO_E_OBJNOTCONNECTED ? deleted : other, GetTemplate().caption,
                MB_OK | MB_ICONWARNING);
  return false;
}

// After a successful Apply the caller's format equals the working one. An OK right after it
// therefore finds no difference and does not update the selection's format a second time.
bool SSymDialog::WriteBack() {
  // Clears the answer of an earlier refused attempt, which would otherwise remain when this one
  // has nothing to write.
  m_lastWrite = S_OK;
  // A format left as it was is not written: OK without a change adds no
  // undo step.
  if (m_pSelection && !SameFormat(*m_pFormat, m_work)) {
    m_lastWrite = m_pSelection->UpdateLayoutFormat(m_pFormat, &m_work, &m_workAllow);
    if (FAILED(m_lastWrite))
      return Refused(u"The format cannot be applied: a selected symbol was deleted while this sheet was open.",
                     u"The format cannot be applied to the selected symbols.");
  }
  // The sub-objects' display follows the format, as a step of its own.
  if (m_pSelection && (m_workAllow.m_mask & MaskContent)) {
    const HRESULT written = m_content.WriteAttribute();
    if (FAILED(written)) {
      m_lastWrite = written;
      return Refused(u"The sub-objects' display cannot be saved: the symbol was deleted while this sheet was open.",
                     u"The sub-objects' display cannot be saved.");
    }
  }
  *m_pAllow = m_workAllow;
  *m_pFormat = static_cast<const SSymFormat&>(m_work);
  return true;
}

void SSymDialog::OnOK() {
  // The window is tested again after PressButton, before WriteBack may need it as the owner of a
  // message. A false answer from any of the three leaves the sheet open.
  if (!PressButton(PSBTN_APPLYNOW) || !m_hWnd || !WriteBack()) return;
  EndDialog(IDOK);
}

BOOL SSymDialog::OnApply() { return PressButton(PSBTN_APPLYNOW) && WriteBack() ? TRUE : FALSE; }

// ---- the format commands' sheet -------------------------------------------------------------------

namespace {
INT_PTR RunFormatSheet(SSymFormat& format, SSymAllowOption& allow, SSymSelection* selection, SWnd* parent,
                       int page) {
  SSymDialog sheet(&format, &allow, SSymDialog::CaptionId, selection, parent);
  // `page` counts the tabs that were added and is not a Page value: with only the line and fill
  // pages enabled, 1 is the fill page. A number out of range leaves the sheet's own choice of
  // first page.
  if (page >= 0 && page < sheet.GetPageCount()) sheet.SetActivePage(page);
  return sheet.DoModal();
}

// The selection's format commands open the sheet through the runner while
// the library is loaded.
struct FormatSheetInstaller {
  FormatSheetInstaller() { SSymSetFormatSheetRunner(&RunFormatSheet); }
  // Takes the pointer back at unload, so that no command calls into code that is gone.
  ~FormatSheetInstaller() { SSymSetFormatSheetRunner(nullptr); }
} g_formatSheetInstaller;
}  // namespace
