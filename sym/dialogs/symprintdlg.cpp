// The print dialog: page choice, scale and placement, print options and the
// printer, all applied to the diagram at once and put back afterwards.
#include "sym/dialogs/symprintdlg.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "kvcore/scascade.h"
#include "kvcore/sprintercache.h"
#include "sym/diagram/symdiagram.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symstrings.h"

namespace {
constexpr DWORD kShown = WS_VISIBLE | WS_CHILD;
// The auto styles make a button set its own check mark before BN_CLICKED arrives, so the click
// handlers read the new state with Checked and do not toggle it themselves.
constexpr DWORD kRadio = kShown | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = kShown | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kGroup = kShown | BS_GROUPBOX;
constexpr DWORD kEdit = kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButton = kShown | WS_TABSTOP;

// A whole decimal number (an optional sign, then digits only); none for
// anything else, an empty text or a number beyond the 32-bit range.
std::optional<long> Number(SString text) {
  text.Trim(SString(u" \t\r\n"));
  const std::u16string& s = text.str();
  // The sign is skipped here and applied at the end. An empty text and a lone "-" both leave i
  // equal to the length and give none, so past the next test s[0] exists.
  std::size_t i = (!s.empty() && (s[0] == u'-' || s[0] == u'+')) ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < u'0' || s[i] > u'9') return std::nullopt;
    v = v * 10 + (s[i] - u'0');
    // Tested after each digit, so v cannot overflow however long the text is. "2147483647" passes
    // and "2147483648" gives none. The sign plays no part in the test, so "-2147483648" gives none
    // as well.
    if (v > 0x7FFFFFFFLL) return std::nullopt;
  }
  return static_cast<long>(s[0] == u'-' ? -v : v);
}

SString Decimal(long long v) { return SString(std::to_string(v).c_str()); }

// Thousandths of a millimetre to thousandths of an inch, half up.
LONG ToThousandthsOfInch(LONG v) { return static_cast<LONG>((static_cast<long long>(v) * 10 + 127) / 254); }

// An open printer, closed when the scope ends.
struct OpenedPrinter {
  HANDLE h = nullptr;
  explicit OpenedPrinter(const SString& name) {
    std::u16string n = name.str();
    // OpenPrinterW takes a writable name, hence the local copy. After a failed open h is null,
    // which the destructor, PrinterInfo and PrinterForms all take as "no printer".
    if (n.empty() || !OpenPrinterW(n.data(), &h, nullptr)) h = nullptr;
  }
  ~OpenedPrinter() {
    if (h) ClosePrinter(h);
  }
  // Two owners of one handle would close it twice.
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
};

// A spooler answer packed in a buffer: size query, then the call.
template <class Call>
bool Query(std::vector<BYTE>& buffer, Call call) {
  DWORD needed = 0;
  // The first call offers no room on purpose: it is expected to fail with
  // ERROR_INSUFFICIENT_BUFFER and to leave the byte count in needed. Another error ends the query.
  // A success here, as for an empty list, goes on with an empty buffer.
  if (!call(nullptr, 0, &needed) && (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)) return false;
  buffer.assign(needed, 0);
  // This call can still fail, for instance when the spooler's data grew after the size was asked.
  // The callers then treat the answer as unreadable.
  return call(buffer.data(), needed, &needed) != FALSE;
}

// The printer's PRINTER_INFO_2 (null when it cannot be read).
const PRINTER_INFO_2W* PrinterInfo(HANDLE printer, std::vector<BYTE>& buffer) {
  if (!printer) return nullptr;
  const bool ok = Query(buffer, [&](BYTE* b, DWORD cb, DWORD* needed) { return GetPrinterW(printer, 2, b, cb, needed); });
  // The strings of the record lie in the same buffer, so the result is valid only while the caller
  // keeps that buffer alive and unchanged.
  return ok && buffer.size() >= sizeof(PRINTER_INFO_2W) ? reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())
                                                         : nullptr;
}

// The printer's forms; false when they cannot be read.
bool PrinterForms(HANDLE printer, std::vector<BYTE>& buffer, const FORM_INFO_1W*& forms, DWORD& count) {
  // The outputs are cleared first and filled only after the last check, so a false return leaves a
  // null list with a count of 0.
  count = 0;
  forms = nullptr;
  if (!printer) return false;
  DWORD returned = 0;
  const bool ok = Query(buffer, [&](BYTE* b, DWORD cb, DWORD* needed) {
    return EnumFormsW(printer, 1, b, cb, needed, &returned);
  });
  // The buffer starts with an array of `returned` records, so it must be at least that long before
  // it is read as one. The form names are pointers into the same buffer and live as long as it
  // does.
  if (!ok || buffer.size() < static_cast<std::size_t>(returned) * sizeof(FORM_INFO_1W)) return false;
  forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  count = returned;
  return true;
}

// A form's size in thousandths of an inch, width first, turned for
// landscape; (0, 0) for a form of no size.
POINT FormSize(const FORM_INFO_1W& form, bool landscape) {
  if (form.Size.cx <= 0 || form.Size.cy <= 0) return POINT{0, 0};
  // A form of 210000 x 297000 gives 8268 x 11693, or 11693 x 8268 in landscape. TakePaper stores
  // sizes made here and UpdatePrinterInfo looks for them by exact equality, so a change of
  // rounding must reach both.
  const LONG w = ToThousandthsOfInch(form.Size.cx), h = ToThousandthsOfInch(form.Size.cy);
  return landscape ? POINT{h, w} : POINT{w, h};
}

SString Text(const LPCWSTR s) { return s ? SString(s) : SString(); }

// The bytes of a device mode that the dialog reads.
constexpr std::size_t kDevModeRead = offsetof(DEVMODEW, dmFormName);

// A locked device mode, when the block is as long as the fields the dialog
// reads and as long as the record claims; null otherwise (unlocked again).
DEVMODEW* LockDevMode(HGLOBAL block) {
  // GlobalSize gives 0 for a null handle, so a missing block ends at the next test. When a pointer
  // is returned the block stays locked, and the caller must unlock it with the same handle.
  const std::size_t size = GlobalSize(block);
  if (size < kDevModeRead) return nullptr;
  auto* dm = static_cast<DEVMODEW*>(GlobalLock(block));
  if (!dm) return nullptr;
  if (dm->dmSize < kDevModeRead || static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra > size) {
    GlobalUnlock(block);
    return nullptr;
  }
  return dm;
}

// A private copy of a global block (null for none).
HGLOBAL CopyBlock(HGLOBAL source) {
  const SIZE_T size = GlobalSize(source);
  if (!source || size == 0) return nullptr;
  // GHND gives movable memory filled with zeros; its content is reached through GlobalLock only.
  HGLOBAL copy = GlobalAlloc(GHND, size);
  if (!copy) return nullptr;
  const void* from = GlobalLock(source);
  void* to = GlobalLock(copy);
  if (from && to) std::memcpy(to, from, size);
  GlobalUnlock(copy);
  GlobalUnlock(source);
  // A copy that could not be filled is freed here, so the caller gets either a complete block,
  // which it then owns, or null.
  if (!from || !to) {
    GlobalFree(copy);
    return nullptr;
  }
  return copy;
}

// A device-names block: driver "winspool", the device and its port.
HGLOBAL MakeDeviceNames(const SString& device, const SString& port) {
  const std::u16string driver = u"winspool";
  // The 7 extra characters are 4 for the DEVNAMES header (four 16-bit words) and 3 for the zeros
  // that end the strings.
  const std::size_t chars = driver.size() + device.str().size() + port.str().size() + 7;
  HGLOBAL block = GlobalAlloc(GHND, chars * sizeof(char16_t));
  auto* p = block ? static_cast<char16_t*>(GlobalLock(block)) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    return nullptr;
  }
  DEVNAMES names;
  names.wDriverOffset = 4;
  // The offsets count characters from the start of the block, not bytes. "winspool" has 8
  // characters, so it starts at 4 and the device at 13; a device name of 5 characters then puts
  // the port at 19.
  names.wDeviceOffset = static_cast<WORD>(driver.size() + 5);
  names.wOutputOffset = static_cast<WORD>(driver.size() + device.str().size() + 6);
  names.wDefault = 0;
  std::memcpy(p, &names, sizeof names);
  std::memcpy(p + names.wDriverOffset, driver.c_str(), (driver.size() + 1) * sizeof(char16_t));
  std::memcpy(p + names.wDeviceOffset, device.c_str(), (device.str().size() + 1) * sizeof(char16_t));
  std::memcpy(p + names.wOutputOffset, port.c_str(), (port.str().size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  return block;
}

SSymPoint Centre(SSymRect r) {
  // The sums are made in 64 bits because two large coordinates can overflow a LONG.
  return SSymPoint(static_cast<LONG>((static_cast<long long>(r.x1) + r.x2) / 2),
                   static_cast<LONG>((static_cast<long long>(r.y1) + r.y2) / 2));
}
}  // namespace

// The percentages offered in the list. Others can be typed, since ApplyScaleText takes whole
// numbers from 1 to 1000.
const int SSymPrintDlg::Scales[ScaleCount] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 125, 150, 175, 200, 400};
// Pages across, then pages down. Both must stay single digits: OnPageTypeChange reads them back
// from the first and last character of the list text.
const int SSymPrintDlg::PageTypes[PageTypeCount][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2},
                                                       {2, 3}, {2, 4}, {3, 1}, {3, 2}, {3, 3}, {3, 4},
                                                       {4, 1}, {4, 2}, {4, 3}, {4, 4}};

// The WS_GROUP style on "All" and on the copies edit encloses the three page-range buttons in one
// group, so they exclude each other although edits stand between them. The spin has no style that
// finds its buddy or writes the number into it, so the code does both.
const SDlgTemplate& SSymPrintDlg::Template() {
  static const SDlgTemplate t{
      TemplateId,
      u" Print Diagram",
      u"MS Sans Serif",
      8,
      372,
      262,
      {
          {-1, SDlgItemKind::Button, u" Page range ", 7, 4, 150, 70, kGroup},
          {AllId, SDlgItemKind::Button, u"&All", 14, 16, 60, 10, kRadio | WS_GROUP},
          {RangeId, SDlgItemKind::Button, u"Fr&om:", 14, 30, 34, 10, kRadio},
          {FromId, SDlgItemKind::Edit, u"", 50, 29, 26, 12, kEdit},
          {-1, SDlgItemKind::Static, u"&To:", 82, 31, 14, 8, kShown},
          {ToId, SDlgItemKind::Edit, u"", 98, 29, 26, 12, kEdit},
          {SelectedId, SDlgItemKind::Button, u"&Selected", 14, 44, 60, 10, kRadio},
          {-1, SDlgItemKind::Static, u"Pages:", 14, 59, 30, 8, kShown},
          {PageCountId, SDlgItemKind::Static, u"1", 46, 59, 30, 8, kShown},
          {-1, SDlgItemKind::Static, u"Number of &copies:", 7, 82, 66, 8, kShown},
          {CopiesId, SDlgItemKind::Edit, u"1", 76, 80, 30, 12, kEdit | WS_GROUP},
          {CopiesSpinId, SDlgItemKind::UpDown, u"", 106, 80, 10, 12, kShown | UDS_ARROWKEYS | UDS_ALIGNRIGHT},
          {-1, SDlgItemKind::Button, u" Zoom ", 7, 98, 150, 62, kGroup},
          {ScaleId, SDlgItemKind::ComboBox, u"", 14, 110, 60, 80, kShown | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN},
          {FitId, SDlgItemKind::Button, u"Fit &to pages:", 14, 127, 60, 10, kCheck},
          {PageTypeId, SDlgItemKind::ComboBox, u"", 78, 125, 50, 80,
           kShown | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
          {CenterId, SDlgItemKind::Button, u"Center in pages", 14, 143, 80, 10, kCheck},
          {-1, SDlgItemKind::Button, u" Print options ", 7, 164, 150, 40, kGroup},
          {FrameId, SDlgItemKind::Button, u"&Frame", 14, 176, 60, 10, kCheck},
          {CornerId, SDlgItemKind::Button, u"Corn&er", 14, 189, 60, 10, kCheck},
          {BlackId, SDlgItemKind::Button, u"&Black && white", 82, 176, 70, 10, kRadio | WS_GROUP},
          {ColorId, SDlgItemKind::Button, u"Co&lor", 82, 189, 70, 10, kRadio},
          {-1, SDlgItemKind::Button, u" Preview ", 164, 4, 201, 146, kGroup},
          {PreviewId, SDlgItemKind::Custom, u"", 170, 15, 189, 129, kShown | WS_BORDER, u"SSymView"},
          {-1, SDlgItemKind::Button, u" Printer ", 164, 152, 201, 86, kGroup},
          {-1, SDlgItemKind::Static, u"&Name:", 170, 165, 40, 8, kShown},
          {PrinterId, SDlgItemKind::ComboBox, u"", 212, 163, 146, 80,
           kShown | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT},
          {-1, SDlgItemKind::Static, u"Type:", 170, 180, 40, 8, kShown},
          {TypeId, SDlgItemKind::Static, u"", 212, 180, 146, 8, kShown},
          {-1, SDlgItemKind::Static, u"Where:", 170, 190, 40, 8, kShown},
          {WhereId, SDlgItemKind::Static, u"", 212, 190, 146, 8, kShown},
          {-1, SDlgItemKind::Static, u"Comment:", 170, 200, 40, 8, kShown},
          {CommentId, SDlgItemKind::Static, u"", 212, 200, 146, 8, kShown},
          {PaperId, SDlgItemKind::Static, u"", 170, 212, 80, 8, kShown},
          {OrientationId, SDlgItemKind::Static, u"", 252, 212, 50, 8, kShown},
          {ResolutionId, SDlgItemKind::Static, u"", 304, 212, 54, 8, kShown},
          {PageSetupId, SDlgItemKind::Button, u"Page Set&up", 212, 222, 70, 13, kButton},
          {PrinterSetupId, SDlgItemKind::Button, u"Printer setup", 288, 222, 70, 13, kButton},
          {IDOK, SDlgItemKind::Button, u"OK", 164, 243, 60, 14, kButton | BS_DEFPUSHBUTTON},
          {IDCANCEL, SDlgItemKind::Button, u"Cancel", 234, 243, 60, 14, kButton},
          {IDHELP, SDlgItemKind::Button, u"&Help", 304, 243, 60, 14, kButton},
      }};
  return t;
}

// The scale box has two ways in: a pick from the list, and leaving the edit after typing. Writing
// text into an edit from code raises EN_CHANGE too, so the handlers for copies, From and To also
// run when the dialog itself fills those fields.
KV_BEGIN_MESSAGE_MAP(SSymPrintDlg, SDlg)
KV_ON_NOTIFY(UDN_DELTAPOS, SSymPrintDlg::CopiesSpinId, OnSpinCopy)
KV_ON_CONTROL(EN_CHANGE, SSymPrintDlg::CopiesId, OnEditChangedCopy)
KV_ON_BN_CLICKED(SSymPrintDlg::AllId, OnAllPage)
KV_ON_BN_CLICKED(SSymPrintDlg::RangeId, OnRange)
KV_ON_BN_CLICKED(SSymPrintDlg::SelectedId, OnSelection)
KV_ON_CONTROL(EN_CHANGE, SSymPrintDlg::FromId, OnFromChange)
KV_ON_CONTROL(EN_CHANGE, SSymPrintDlg::ToId, OnToChange)
KV_ON_CONTROL(CBN_SELENDOK, SSymPrintDlg::ScaleId, OnScaleSelectChange)
KV_ON_CONTROL(CBN_KILLFOCUS, SSymPrintDlg::ScaleId, OnScaleEditChange)
KV_ON_BN_CLICKED(SSymPrintDlg::FitId, OnFitToPage)
KV_ON_CONTROL(CBN_SELENDOK, SSymPrintDlg::PageTypeId, OnPageTypeChange)
KV_ON_BN_CLICKED(SSymPrintDlg::CenterId, OnCenterInPage)
KV_ON_BN_CLICKED(SSymPrintDlg::BlackId, OnBlack)
KV_ON_BN_CLICKED(SSymPrintDlg::ColorId, OnColor)
KV_ON_CONTROL(CBN_SELENDOK, SSymPrintDlg::PrinterId, OnPrinterChange)
KV_ON_BN_CLICKED(SSymPrintDlg::PageSetupId, OnPrinterProperties)
KV_ON_BN_CLICKED(SSymPrintDlg::PrinterSetupId, OnPrinterConfiguration)
KV_END_MESSAGE_MAP()

SSymPrintDlg::SSymPrintDlg(SSymPrintData& data, SSymViewEdit* view, ISSymDiagram* diagram)
    : SDlg(Template()), m_data(data), m_pView(view) {
  // The template holds a control of the window class "SSymView". The class must be registered
  // before the dialog window is made, or that control cannot be created.
  SSymView::RegisterViewClass();
  // A diagram passed in wins over the one of the view. With neither, m_diagram stays null and
  // OnInitDialog ends the dialog at once.
  if (diagram) m_diagram = SComWrap<ISSymDiagram>(diagram);
  else if (view && view->GetDiagramPtr()) m_diagram = SComWrap<ISSymDiagram>(view->GetDiagramPtr());
  SetHelpContext(HelpContextId);
}

SSymPrintDlg::~SSymPrintDlg() {
  // The preview was given a pointer to this dialog in OnInitDialog. It is taken back here when the
  // preview still stands, so that it does not outlive the dialog.
  if (SSymView* preview = GetPreview()) preview->SetPrintDlg(nullptr);
}

// The preview goes with the dialog's window: only while that window stands
// is it there to be asked.
SSymView* SSymPrintDlg::GetPreview() const {
  // A window handle can be reused after its window is destroyed, so a living handle is not enough:
  // it must also still map to the same view object.
  if (!m_pPreview || !m_hPreview || !::IsWindow(m_hPreview) || SWnd::FromHandlePermanent(m_hPreview) != m_pPreview)
    return nullptr;
  return m_pPreview;
}

SSymDiagramImpl* SSymPrintDlg::Impl() const {
  return m_diagram.IsNull() ? nullptr : SSymDiagramImpl::FromDiagram(m_diagram.Get());
}

// ---- opening ---------------------------------------------------------------------------------

BOOL SSymPrintDlg::OnInitDialog() {
  // Without a diagram or its window there is nothing to print.
  if (!Impl() || !m_pView) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  // The handlers work on the diagram itself and not on a copy, so its state is saved before a
  // control can change it.
  SaveDiagramSettings();
  AttachDlgItem(CopiesId, &m_copies);
  AttachDlgItem(CopiesSpinId, &m_copiesSpin);
  AttachDlgItem(AllId, &m_all);
  AttachDlgItem(RangeId, &m_range);
  AttachDlgItem(SelectedId, &m_selected);
  AttachDlgItem(FromId, &m_from);
  AttachDlgItem(ToId, &m_to);
  AttachDlgItem(PageCountId, &m_pageCount);
  AttachDlgItem(ScaleId, &m_scale);
  AttachDlgItem(FitId, &m_fit);
  AttachDlgItem(PageTypeId, &m_pageType);
  AttachDlgItem(CenterId, &m_center);
  AttachDlgItem(FrameId, &m_frame);
  AttachDlgItem(CornerId, &m_corner);
  AttachDlgItem(BlackId, &m_black);
  AttachDlgItem(ColorId, &m_color);
  AttachDlgItem(PrinterId, &m_printer);
  AttachDlgItem(PageSetupId, &m_pageSetup);
  AttachDlgItem(PrinterSetupId, &m_printerSetup);
  AttachDlgItem(TypeId, &m_type);
  AttachDlgItem(WhereId, &m_where);
  AttachDlgItem(CommentId, &m_comment);
  AttachDlgItem(PaperId, &m_paper);
  AttachDlgItem(OrientationId, &m_orientation);
  AttachDlgItem(ResolutionId, &m_resolution);
  // The buddy and range are set before the copies text is written, because that write raises
  // EN_CHANGE and OnEditChangedCopy then moves the spin to the number.
  m_copiesSpin.SetBuddy(&m_copies);
  m_copiesSpin.SetRange32(MinCopies, MaxCopies);
  // A single step of 1 from second 0 on, so holding the arrow down does not speed up the count.
  const UDACCEL step{0, 1};
  m_copiesSpin.SetAccel(1, &step);
  m_copies.SetText(Decimal(std::max(m_data.m_nCopies, 1)));

  (m_data.m_bAllPages ? m_all : m_selected).SetCheck(BST_CHECKED);
  // The dialog opens on "All" or "Selected" and not on a range, so both range edits start
  // disabled.
  Enable(m_from, false);
  Enable(m_to, false);

  FillScaleList();
  FillPageTypeList();
  m_pageType.SetCurSel(0);
  Enable(m_pageType, false);
  m_fit.SetCheck(BST_UNCHECKED);
  m_center.SetCheck(BST_UNCHECKED);

  m_frame.SetCheck(m_data.m_bFrame ? BST_CHECKED : BST_UNCHECKED);
  m_corner.SetCheck(m_data.m_bCorner ? BST_CHECKED : BST_UNCHECKED);
  (m_data.m_bColor ? m_color : m_black).SetCheck(BST_CHECKED);

  // The template has already created the preview window, so its object is looked up by handle.
  // When it is not an SSymView the pointer stays null and the dialog works without a preview.
  m_hPreview = ::GetDlgItem(m_hWnd, PreviewId);
  m_pPreview = m_hPreview ? dynamic_cast<SSymView*>(SWnd::FromHandlePermanent(m_hPreview)) : nullptr;
  if (GetPreview()) {
    GetPreview()->SetDiagram(m_diagram.Get());
    // The two states are added to those the view already has.
    GetPreview()->SetState(GetPreview()->GetState() | SSymView::StatePageSelect | SSymView::StatePreview);
    GetPreview()->SetPrintDlg(this);
    SSymCanvasView& canvas = GetPreview()->GetCanvas();
    canvas.SetPaperSize(m_pView->GetCanvas().GetPaperSize());
    canvas.SetDefPaperSize(m_pView->GetCanvas().GetDefPaperSize());
    canvas.m_bColor = m_data.m_bColor ? 1 : 0;
    GetPreview()->GetDrawBackground()->SetBackColor(0xFFFFFF);
  }
  // The pages are counted through the preview's canvas, so this follows its set-up. The printer
  // list must likewise be filled before UpdatePrinterInfo can select the current printer in it.
  UpdatePages();
  FillPrinterList();
  UpdatePrinterInfo();
  return SDlg::OnInitDialog();
}

void SSymPrintDlg::SaveDiagramSettings() {
  SSymDiagramImpl* d = Impl();
  if (!d || !m_pView) return;
  // The scale is stored twice: as the record's scale and as the value RestoreDiagramSettings puts
  // back.
  m_data.m_nScale = m_data.m_nSavedScale = d->GetScale();
  m_data.m_savedClip = d->GetClipRect();
  m_data.m_dSavedZoom = m_pView->GetCanvas().GetZoom();
  m_data.m_savedZoomPoint = m_pView->GetCanvas().GetViewCenter();
  const SRep_Point paper = d->GetPaperSize();
  m_data.m_savedPaperSize = POINT{paper.x, paper.y};
  m_data.m_nSavedPgSize = d->GetPgSize();
  m_data.m_nSavedPgFormat = d->GetPgFormat();
  m_data.m_nSavedPaperSource = d->GetPaperSource();
  const SRep_Rect margins = d->GetMargins();
  m_data.m_savedMargins = RECT{margins.x1, margins.y1, margins.x2, margins.y2};
  m_data.m_nSavedOrientation = d->GetPgOrientation();
  if (SPrinterCache* cache = d->GetPageSetup()) {
    // A dialog opened again on the same record frees the copies of before.
    if (m_data.m_hSavedDevMode) GlobalFree(m_data.m_hSavedDevMode);
    if (m_data.m_hSavedDevNames) GlobalFree(m_data.m_hSavedDevNames);
    // These two are private copies for putting the printer back. The handles the record gets next
    // are the cache's own blocks, shared and not copied, which is why ShareBlocks and
    // RestoreDiagramSettings must make the record forget them before the cache replaces them.
    m_data.m_hSavedDevMode = CopyBlock(cache->GetDevMode());
    m_data.m_hSavedDevNames = CopyBlock(cache->GetDevNames());
    m_data.SetDevMode(cache->GetDevMode());
    m_data.SetDevNames(cache->GetDevNames());
  }
  m_bSaved = true;
}

void SSymPrintDlg::RestoreDiagramSettings() {
  SSymDiagramImpl* d = Impl();
  if (!m_bSaved || !d) return;
  // Cleared first, so a second call does nothing until SaveDiagramSettings has run again.
  m_bSaved = false;
  // The scale goes back before the clip rectangle is read, so that both centres compared below
  // belong to the saved scale.
  d->SetScale(m_data.m_nSavedScale);
  const SSymPoint now = Centre(d->GetClipRect()), then = Centre(m_data.m_savedClip);
  // The symbols move by the distance between the centres. With a saved clip of (0,0)-(100,200) and
  // a present one of (20,0)-(120,200), the centres are (50,100) and (70,100), and the shift is
  // (-20,0).
  if (m_pView && (now.x != then.x || now.y != then.y)) m_pView->MoveAllSymbols(SSymSize(then.x - now.x, then.y - now.y), 1, 0);
  {
    // The guard lives to the end of this block, so it covers the paper, margin and orientation
    // setters and nothing after them.
    SetCascadeAllowed noCascade(false);
    d->SetPaperSize(SRep_Point{m_data.m_savedPaperSize.x, m_data.m_savedPaperSize.y});
    d->PutPgSize(m_data.m_nSavedPgSize);
    // A saved format of 0 or less is not written back.
    if (m_data.m_nSavedPgFormat > 0) d->PutPgFormat(m_data.m_nSavedPgFormat);
    d->SetPaperSource(m_data.m_nSavedPaperSource);
    const RECT& m = m_data.m_savedMargins;
    d->SetMargins(SRep_Rect{m.left, m.top, m.right, m.bottom});
    d->SetPgOrientation(m_data.m_nSavedOrientation);
  }
  if (SPrinterCache* cache = d->GetPageSetup()) {
    cache->SetPageSize(m_data.m_savedPaperSize);
    // The cache frees the blocks the record shared with it as it takes the
    // saved copies back.
    if (cache->GetDevMode() == m_data.GetDevMode() && cache->GetDevNames() == m_data.GetDevNames())
      m_data.ForgetPrinterBlocks();
    // The saved copies become the cache's property here. The record's handles are then cleared, or
    // the next SaveDiagramSettings would free blocks the cache is using.
    if (m_data.m_hSavedDevMode) cache->SetDevMode(m_data.m_hSavedDevMode);
    if (m_data.m_hSavedDevNames) cache->SetDevNames(m_data.m_hSavedDevNames);
    m_data.m_hSavedDevMode = m_data.m_hSavedDevNames = nullptr;
  }
  if (m_pView && m_pView->m_hWnd) {
    // The canvas lock is held until the end of this block, across both the new paper size and the
    // zoom.
    SSymView::LockCanvas lock(m_pView);
    m_pView->UpdatePaperSize();
    m_pView->GetCanvas().SetZoomLevel(m_data.m_dSavedZoom, m_data.m_savedZoomPoint);
  }
}

// ---- pages ------------------------------------------------------------------------------------

void SSymPrintDlg::UpdatePages() {
  SSymDiagramImpl* d = Impl();
  if (!d || !m_pView) return;
  const SSymSize paper = m_pView->GetCanvas().GetPaperSize();
  // One page is the fallback when there is no preview or the paper has no size, which also avoids
  // a division by zero.
  long long across = 1, down = 1;
  if (GetPreview()) {
    SSymCanvasView& canvas = GetPreview()->GetCanvas();
    canvas.SetPaperSize(paper);
    canvas.SetDefPaperSize(m_pView->GetCanvas().GetDefPaperSize());
    if (paper.cx > 0 && paper.cy > 0) {
      // When an extent is set it decides the pages in place of the diagram's clip rectangle.
      SSymRect pages = canvas.GetPaperRect(m_bExtent ? m_extent : d->GetClipRect());
      GetPreview()->SetViewportRect(pages);
      // The width of the paper rectangle divided by that of one sheet. With a paper of 800 x 1100
      // and a rectangle of 1600 x 3300 this gives 2 across and 3 down, so 6 pages.
      across = std::llabs(static_cast<long long>(pages.x2) - pages.x1) / paper.cx;
      down = (static_cast<long long>(std::max(pages.y1, pages.y2)) - std::min(pages.y1, pages.y2)) / paper.cy;
    }
  }
  // With both counts between 1 and 10000 the product is at most 100000000, which fits the int
  // casts and a 32-bit long.
  across = std::clamp<long long>(across, 1, 10000);
  down = std::clamp<long long>(down, 1, 10000);
  m_pageCount.SetWindowText(Decimal(across * down).c_str());
  // The table takes rows before columns. It must be set before the range edits are filled, because
  // their EN_CHANGE runs OnRangeChange, which takes the page total from the table.
  SetPageTable(static_cast<int>(down), static_cast<int>(across), 1);
  if (Checked(m_range)) {
    m_from.SetText(SString(u"1"));
    m_to.SetText(Decimal(across * down));
  }
  if (GetPreview()) {
    GetPreview()->ScaleToUsedPages();
    GetPreview()->GetCanvas().Invalidate(1);
  }
  // Written last from the diagram, so the box shows the scale in use even after a fit, or after a
  // typed text that ApplyScaleText refused.
  m_scale.SetText(Decimal(d->GetScale()) + SString(u"%"));
}

void SSymPrintDlg::OnAllPage() {
  bool changed = false;
  // A page flag of 1 means the page is chosen. The preview is redrawn only when a flag really
  // changed.
  for (int& flag : GetPages()) {
    changed = changed || flag != 1;
    flag = 1;
  }
  if (changed && GetPreview()) GetPreview()->GetCanvas().Invalidate(1);
  Enable(m_from, false);
  Enable(m_to, false);
  // Clearing the edits raises EN_CHANGE, but the range button is no longer checked by then, so
  // OnRangeChange returns at once and the flags stay as set.
  m_from.SetText(SString());
  m_to.SetText(SString());
}

void SSymPrintDlg::OnRange() {
  Enable(m_from, true);
  Enable(m_to, true);
  // The two writes raise EN_CHANGE with the range button checked, so OnRangeChange runs and marks
  // pages 1 to the total; no flags need setting here.
  m_from.SetText(SString(u"1"));
  m_to.SetText(Decimal(static_cast<long long>(GetPages().size())));
}

// The page flags are left alone, so the selection starts from the pages that were chosen before.
void SSymPrintDlg::OnSelection() {
  Enable(m_from, false);
  Enable(m_to, false);
  m_from.SetText(SString());
  m_to.SetText(SString());
}

void SSymPrintDlg::SetSelect() {
  // Setting a check from code neither clears the other buttons of the group nor sends BN_CLICKED,
  // so both are done by hand. The range button must be cleared before OnSelection empties the
  // edits, or OnRangeChange would refill them.
  m_selected.SetCheck(BST_CHECKED);
  m_all.SetCheck(BST_UNCHECKED);
  m_range.SetCheck(BST_UNCHECKED);
  OnSelection();
}

void SSymPrintDlg::OnFromChange() { OnRangeChange(true); }
void SSymPrintDlg::OnToChange() { OnRangeChange(false); }

void SSymPrintDlg::OnRangeChange(bool fromChanged) {
  if (!Checked(m_range)) return;
  const long total = static_cast<long>(GetPages().size());
  // A number of the edit within 1 .. total; the edit shows what was taken
  // when that is not what it held.
  auto read = [total](SEditCtrl& edit, long fallback) {
    const std::optional<long> n = Number(edit.GetText());
    // With 6 pages, "9" becomes 6 and "-3" becomes 1, while an empty or unreadable text takes the
    // fallback: 1 for From, the last page for To.
    long v = n ? std::clamp(*n, 1L, std::max(total, 1L)) : fallback;
    // This write raises EN_CHANGE and enters OnRangeChange again. The nested call finds the
    // corrected number and does not write it a second time, so the recursion ends.
    if (!n || *n != v) edit.SetText(Decimal(v));
    return v;
  };
  long from = read(m_from, 1);
  long to = read(m_to, std::max(total, 1L));
  // The field being edited gives way to the other. With To at 3, typing 5 in From turns From back
  // to 3; with From at 5, typing 3 in To turns To into 5.
  if (from > to) {
    if (fromChanged) {
      from = to;
      m_from.SetText(Decimal(from));
    }
    to = from;
    m_to.SetText(Decimal(to));
  }
  bool changed = false;
  std::vector<int>& pages = GetPages();
  for (long i = 0; i < total; ++i) {
    // The edits count pages from 1 and the table from 0.
    const int flag = (i >= from - 1 && i <= to - 1) ? 1 : 0;
    changed = changed || pages[static_cast<std::size_t>(i)] != flag;
    pages[static_cast<std::size_t>(i)] = flag;
  }
  if (changed && GetPreview()) GetPreview()->GetCanvas().Invalidate(1);
}

// ---- copies -----------------------------------------------------------------------------------

void SSymPrintDlg::OnSpinCopy(NMHDR* header, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMUPDOWN*>(header);
  // iPos is the position before the click and iDelta the step asked for. The sum is made in 64
  // bits and held within the range, so an arrow at either end leaves the number where it is.
  const long long next = std::clamp<long long>(static_cast<long long>(nm->iPos) + nm->iDelta, MinCopies, MaxCopies);
  m_copiesSpin.SetPos32(static_cast<int>(next));
  m_copies.SetText(Decimal(next));
  *result = 1;  // the spin does not move by itself
}

void SSymPrintDlg::OnEditChangedCopy() {
  const std::optional<long> n = Number(m_copies.GetText());
  // An empty, unreadable or too small number moves the spin to 1. The text itself is not corrected
  // here, so a person can clear the edit and type anew.
  const long copies = std::clamp(n && *n >= MinCopies ? *n : 1L, static_cast<long>(MinCopies),
                                 static_cast<long>(MaxCopies));
  // UDM_SETPOS carries the position in the low word only.
  m_copiesSpin.SendMessage(UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(copies), 0));
}

// ---- scale and placement ----------------------------------------------------------------------

void SSymPrintDlg::FillScaleList() {
  m_scale.ResetContent();
  for (int s : Scales) m_scale.AddString(SString::Format("%d%%", s).c_str());
}

void SSymPrintDlg::FillPageTypeList() {
  m_pageType.ResetContent();
  for (const auto& t : PageTypes) m_pageType.AddString(SString::Format("%d x %d", t[0], t[1]).c_str());
}

void SSymPrintDlg::OnScaleSelectChange() {
  const int index = m_scale.GetCurSel();
  if (index < 0) return;
  SString text;
  // The text is taken from the list entry, because at CBN_SELENDOK the edit part may still show
  // the former text.
  m_scale.GetLBText(index, text);
  ApplyScaleText(text);
}

void SSymPrintDlg::OnScaleEditChange() { ApplyScaleText(m_scale.GetText()); }

void SSymPrintDlg::ApplyScaleText(const SString& text) {
  SSymDiagramImpl* d = Impl();
  if (!d) return;
  SString rest = text;
  rest.Trim(SString(u" \t\r\n"));
  // One trailing "%" is dropped, and Number trims again, so "75", "75%" and " 75 % " all give 75.
  if (!rest.IsEmpty() && rest.GetAt(rest.GetLength() - 1) == u'%') rest = rest.Left(rest.GetLength() - 1);
  const std::optional<long> n = Number(rest);
  if (!n || *n < 1 || *n > 1000) return;  // the next UpdatePages shows the scale in use again
  d->SetScale(*n);
  if (m_pView) {
    // The view must take the new scale into its paper size before UpdatePages runs, since the page
    // count is based on the view's paper.
    m_pView->UpdatePaperSize();
    m_pView->GetCanvas().Invalidate(1);
  }
  UpdatePages();
}

void SSymPrintDlg::OnFitToPage() {
  const bool fit = Checked(m_fit);
  Enable(m_pageType, fit);
  // Fitting and centring exclude each other, and a fit determines the scale, so both other
  // controls are disabled while it is on.
  Enable(m_center, !fit);
  Enable(m_scale, !fit);
  if (fit) {
    m_center.SetCheck(BST_UNCHECKED);
    // Applies the size shown in the list at once. RefreshAfterPrinter calls this method too, so
    // the fit is made again for the new paper.
    OnPageTypeChange();
  }
}

void SSymPrintDlg::OnPageTypeChange() {
  const int index = m_pageType.GetCurSel();
  if (index < 0 || !m_pView) return;
  SString text;
  m_pageType.GetLBText(index, text);
  if (text.IsEmpty()) return;
  // "2 x 3" gives 2 across from its first character and 3 down from its last.
  const int across = text.GetAt(0) - u'0', down = text.GetAt(text.GetLength() - 1) - u'0';
  if (across < 1 || across > 9 || down < 1 || down > 9) return;
  m_pView->FitToPages(across, down, 0);
  UpdatePages();
}

void SSymPrintDlg::OnCenterInPage() {
  const bool centre = Checked(m_center);
  Enable(m_fit, !centre);
  Enable(m_pageType, !centre);
  if (centre) {
    Enable(m_scale, true);
    // Setting the check from code sends no BN_CLICKED, so OnFitToPage does not run.
    m_fit.SetCheck(BST_UNCHECKED);
    if (m_pView) m_pView->CenterInPages(0);
    UpdatePages();
  }
}

// This and OnColor change the preview alone; the record gets the choice in OnOK.
void SSymPrintDlg::OnBlack() {
  if (!GetPreview()) return;
  GetPreview()->GetCanvas().m_bColor = 0;
  GetPreview()->GetCanvas().Invalidate(1);
}

void SSymPrintDlg::OnColor() {
  if (!GetPreview()) return;
  GetPreview()->GetCanvas().m_bColor = 1;
  GetPreview()->GetCanvas().Invalidate(1);
}

// ---- printer ---------------------------------------------------------------------------------

void SSymPrintDlg::FillPrinterList() {
  std::vector<BYTE> buffer;
  DWORD count = 0;
  const bool ok = Query(buffer, [&](BYTE* b, DWORD cb, DWORD* needed) {
    return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 1, b, cb, needed, &count);
  });
  // The printer names are pointers into the buffer, so they are added to the list while it is
  // alive.
  if (!ok || buffer.size() < static_cast<std::size_t>(count) * sizeof(PRINTER_INFO_1W)) return;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (printers[i].pName) m_printer.AddString(printers[i].pName);
}

void SSymPrintDlg::UpdatePrinterInfo() {
  SSymDiagramImpl* d = Impl();
  SPrinterCache* cache = d ? d->GetPageSetup() : nullptr;
  if (!cache) return;
  const SString device = cache->GetDeviceName();
  // A device that is unknown or not in the list falls back to the first entry.
  if (device.IsEmpty() || m_printer.SelectString(-1, device.c_str()) < 0) m_printer.SetCurSel(0);
  const int index = m_printer.GetCurSel();
  // This name is what OnPrinterChange compares a new pick with, and what it selects again when the
  // new printer is refused.
  if (index >= 0) m_printer.GetLBText(index, m_printerName);
  OpenedPrinter printer(device.IsEmpty() ? m_printerName : device);
  std::vector<BYTE> infoBuffer;
  if (const PRINTER_INFO_2W* info = PrinterInfo(printer.h, infoBuffer)) {
    m_type.SetWindowText(Text(info->pDriverName).c_str());
    const SString location = Text(info->pLocation), port = Text(info->pPortName);
    if (!location.IsEmpty()) m_where.SetWindowText(location.c_str());
    else if (!port.IsEmpty()) m_where.SetWindowText(port.c_str());
    m_comment.SetWindowText(Text(info->pComment).c_str());
  }

  // The paper: the diagram's form when the printer has one of its size.
  const LONG code = d->GetPgFormat();
  const SRep_Point size = d->GetPaperSize();
  const bool landscape = cache->GetOrientation() == DMORIENT_LANDSCAPE;
  std::vector<BYTE> formBuffer;
  const FORM_INFO_1W* forms = nullptr;
  DWORD count = 0;
  SString paper;
  // Form numbers count from 1, so code - 1 is the index. The numbered form is tried first and then
  // the others, since a form of another number may have the same size. A code beyond the list
  // skips the search.
  if (PrinterForms(printer.h, formBuffer, forms, count) && code >= 0 && code <= static_cast<LONG>(count)) {
    auto matches = [&](const FORM_INFO_1W& f) {
      const POINT s = FormSize(f, landscape);
      return s.x > 0 && s.x == size.x && s.y == size.y;
    };
    if (code >= 1 && matches(forms[code - 1])) paper = Text(forms[code - 1].pName);
    for (DWORD i = 0; paper.IsEmpty() && i < count; ++i)
      if (matches(forms[i])) paper = Text(forms[i].pName);
  }
  // Without a matching form the cache's form name is shown, and failing that the measured size. A
  // page of 8268 x 11693 reads "8.27 x 11.69" when the inch flag is set and "210 x 297" otherwise,
  // each followed by a unit text from the string table.
  if (paper.IsEmpty()) paper = cache->GetFormName();
  if (paper.IsEmpty()) {
    const POINT page = cache->GetPageSize();
    if (cache->GetPageSetupFlags() & PSD_INTHOUSANDTHSOFINCHES)
      paper = SString::Format("%.2f x %.2f ", page.x / 1000.0, page.y / 1000.0) + SSymLoadString(1082);
    else
      paper = SString::Format("%d x %d ", MulDiv(page.x, 254, 10000), MulDiv(page.y, 254, 10000)) +
              SSymLoadString(1081);
  }
  m_paper.SetWindowText(paper.c_str());
  m_orientation.SetWindowText(SSymLoadString(landscape ? 1080 : 1079).c_str());
  m_resolution.SetWindowText((SString::Format("%d ", cache->GetPrintQuality()) + SSymLoadString(1078)).c_str());
}

void SSymPrintDlg::ShareBlocks(HGLOBAL devMode, HGLOBAL devNames) {
  SSymDiagramImpl* d = Impl();
  SPrinterCache* cache = d ? d->GetPageSetup() : nullptr;
  // The record lets go of what it shares with the cache; the cache frees it.
  if (cache && m_data.GetDevMode() == cache->GetDevMode()) m_data.ForgetPrinterBlocks();
  if (cache) {
    // From here on the cache and the record hold the same two handles. The cache is the owner, so
    // the caller must not free them afterwards.
    cache->SetDevMode(devMode);
    cache->SetDevNames(devNames);
  }
  m_data.SetDevMode(devMode);
  m_data.SetDevNames(devNames);
}

bool SSymPrintDlg::TakePaper(HANDLE printer, const DEVMODEW& mode) {
  SSymDiagramImpl* d = Impl();
  SPrinterCache* cache = d ? d->GetPageSetup() : nullptr;
  if (!cache) return false;
  std::vector<BYTE> formBuffer;
  const FORM_INFO_1W* forms = nullptr;
  DWORD count = 0;
  POINT size{0, 0};
  // The paper number is used as a form number counting from 1. A number outside the printer's list
  // leaves the size at (0, 0), and the method then returns false with nothing changed.
  const int paper = mode.dmPaperSize;
  if (PrinterForms(printer, formBuffer, forms, count) && paper >= 1 && paper <= static_cast<int>(count))
    size = FormSize(forms[paper - 1], mode.dmOrientation == DMORIENT_LANDSCAPE);
  if (size.x <= 0 || size.y <= 0) return false;
  cache->SetPageSize(size);
  // Holds to the end of the method, so the diagram setters below run under it.
  SetCascadeAllowed noCascade(false);
  d->SetPaperSize(SRep_Point{size.x, size.y});
  d->PutPgFormat(paper);
  d->SetPaperSource(paper);
  d->SetPgOrientation(mode.dmOrientation);
  return true;
}

void SSymPrintDlg::RefreshAfterPrinter() {
  // The view takes the new paper size first, because the fit, the centring and the page count that
  // follow are all measured against it.
  if (m_pView) {
    m_pView->UpdatePaperSize();
    m_pView->GetCanvas().Invalidate(1);
  }
  OnFitToPage();
  OnCenterInPage();
  UpdatePages();
  UpdatePrinterInfo();
}

void SSymPrintDlg::OnPrinterChange() {
  const int index = m_printer.GetCurSel();
  SString name;
  // Picking the printer already in use changes nothing.
  if (index < 0 || m_printer.GetLBText(index, name) < 0 || name == m_printerName) return;
  SSymDiagramImpl* d = Impl();
  SPrinterCache* cache = d ? d->GetPageSetup() : nullptr;
  bool taken = false;
  if (cache) {
    OpenedPrinter printer(name);
    // With no output buffer and mode 0, DocumentPropertiesW returns the size the device mode
    // needs, including the driver's private part.
    const LONG size = printer.h ? DocumentPropertiesW(m_hWnd, printer.h, nullptr, nullptr, nullptr, 0) : -1;
    HGLOBAL mode = size >= static_cast<LONG>(kDevModeRead) ? GlobalAlloc(GHND, static_cast<SIZE_T>(size)) : nullptr;
    bool filled = false;
    if (mode) {
      auto* raw = static_cast<DEVMODEW*>(GlobalLock(mode));
      // With DM_OUT_BUFFER the driver writes its default settings into the block; a positive
      // answer means it did.
      filled = raw && DocumentPropertiesW(m_hWnd, printer.h, nullptr, raw, nullptr, DM_OUT_BUFFER) > 0;
      GlobalUnlock(mode);
    }
    std::vector<BYTE> infoBuffer;
    // From here each step is null when the one before it failed, so the single test of dm covers
    // the whole chain.
    const PRINTER_INFO_2W* info = filled ? PrinterInfo(printer.h, infoBuffer) : nullptr;
    HGLOBAL names = info ? MakeDeviceNames(name, Text(info->pPortName)) : nullptr;
    DEVMODEW* dm = names ? LockDevMode(mode) : nullptr;
    if (dm) {
      // The printer keeps the orientation in use and brings its own paper.
      if (DEVMODEW* current = LockDevMode(cache->GetDevMode())) {
        dm->dmOrientation = current->dmOrientation;
        GlobalUnlock(cache->GetDevMode());
      }
      const DEVMODEW chosen = *dm;
      GlobalUnlock(mode);
      // A paper of no size is refused with the printer.
      std::vector<BYTE> formBuffer;
      const FORM_INFO_1W* forms = nullptr;
      DWORD count = 0;
      // The lookup TakePaper will make is tried beforehand, because ShareBlocks gives both blocks
      // to the cache.
      const bool sized = PrinterForms(printer.h, formBuffer, forms, count) && chosen.dmPaperSize >= 1 &&
                         chosen.dmPaperSize <= static_cast<int>(count) &&
                         FormSize(forms[chosen.dmPaperSize - 1], false).x > 0;
      if (sized) {
        ShareBlocks(mode, names);
        taken = TakePaper(printer.h, chosen);
      }
    }
    // A refused printer leaves its new blocks in this method's hands, so they are freed here.
    if (!taken) {
      if (mode) GlobalFree(mode);
      if (names) GlobalFree(names);
    }
  }
  if (!taken) {
    // The printer in use stays shown.
    if (m_printer.SelectString(-1, m_printerName.c_str()) < 0) m_printer.SetCurSel(-1);
    return;
  }
  RefreshAfterPrinter();
}

void SSymPrintDlg::OnPrinterProperties() {
  SSymDiagramImpl* d = Impl();
  if (!d || !d->PageSetup()) return;
  SPrinterCache* cache = d->GetPageSetup();
  if (!cache) return;
  // The page setup may have replaced the cache's blocks. The record drops its old handles without
  // freeing them and then shares the ones the cache holds now.
  m_data.ForgetPrinterBlocks();
  m_data.SetDevMode(cache->GetDevMode());
  m_data.SetDevNames(cache->GetDevNames());
  if (DEVMODEW* dm = LockDevMode(cache->GetDevMode())) {
    const DEVMODEW chosen = *dm;
    GlobalUnlock(cache->GetDevMode());
    OpenedPrinter printer(cache->GetDeviceName());
    // When the chosen paper is not among the printer's forms the diagram keeps its paper; the
    // refresh below follows in either case.
    TakePaper(printer.h, chosen);
  }
  RefreshAfterPrinter();
}

void SSymPrintDlg::OnPrinterConfiguration() {
  SSymDiagramImpl* d = Impl();
  if (!d) return;
  if (d->PrinterSetup()) RefreshAfterPrinter();
}

// ---- closing ----------------------------------------------------------------------------------

void SSymPrintDlg::OnOK() {
  // A range and a selection both store 0 here; which pages they mean is told by the flags of the
  // page table.
  m_data.SetPrintAllPages(Checked(m_all) ? 1 : 0);
  m_data.SetPrintFrame(Checked(m_frame) ? 1 : 0);
  m_data.SetPrintCorner(Checked(m_corner) ? 1 : 0);
  m_data.SetPrintColor(Checked(m_color) ? 1 : 0);
  // The copies as the spin holds them: a number beyond its range is taken
  // at its end, as the spin shows it.
  const std::optional<long> typed = Number(m_copies.GetText());
  // An unreadable or empty text counts as 1 copy, and a number outside the limits becomes the
  // nearer one.
  const long copies = std::clamp(typed.value_or(1L), static_cast<long>(MinCopies), static_cast<long>(MaxCopies));
  m_data.SetNbCopy(static_cast<int>(copies));
  SDlg::OnOK();
}

// The print options are written to the record in OnOK alone, so cancelling leaves them as they
// were. Changes to the diagram are undone by RestoreDiagramSettings, which neither way of closing
// calls.
void SSymPrintDlg::OnCancel() { SDlg::OnCancel(); }
