// Dialogs from templates, driven by scripts of a person's actions: the
// notifications each action fires, the values read back, OK and Cancel, the
// modeless form, pictures of a dialog, and the failures of bad scripts and
// templates.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvcore/sdlg.h"
#include "support/temp_files.h"
#include "win/winhelp.h"

namespace {

// The styles common to the template items; each item adds its own to these.
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
// The values run on from 1000, and the expected logs spell them as literals: kName is 1001, kCount
// 1009, kTabs 1016. An id inserted in the middle shifts all the later ones and breaks those
// strings, so new ids belong at the end.
enum : int {
  kLabel = 1000,
  kName,
  kBold,
  kMixed,
  kLeft,
  kRight,
  kKind,
  kList,
  kMulti,
  kCount,
  kSpin,
  kSlider,
  kStyles,
  kText,
  kColors,
  kWell,
  kTabs,
  kPreview,
  kFrame,
};

// The order of the items matters. Tab follows it through the WS_TABSTOP items, so Name leads to
// Bold, and Colors leads straight to OK because the well, the tabs and the preview have no tab
// stop. The spin must come directly after Count, since UDS_AUTOBUDDY takes the preceding control
// as its buddy. Right has no WS_GROUP and so shares a radio group with Left. Positions and sizes
// are in dialog units.
const SDlgTemplate& Form() {
  static const SDlgTemplate t{
      700,
      u"Form",
      u"MS Sans Serif",
      8,
      330,
      230,
      {
          {kFrame, SDlgItemKind::Button, u"Options", 4, 2, 322, 60, kShown | BS_GROUPBOX},
          {kLabel, SDlgItemKind::Static, u"&Name:", 8, 12, 30, 8, kShown},
          {kName, SDlgItemKind::Edit, u"", 40, 10, 80, 12, kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
          {kBold, SDlgItemKind::Button, u"&Bold", 8, 26, 50, 10, kShown | WS_TABSTOP | BS_AUTOCHECKBOX},
          {kMixed, SDlgItemKind::Button, u"&Mixed", 60, 26, 50, 10, kShown | WS_TABSTOP | BS_AUTO3STATE},
          {kLeft, SDlgItemKind::Button, u"&Left", 8, 40, 40, 10, kShown | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
          {kRight, SDlgItemKind::Button, u"&Right", 50, 40, 40, 10, kShown | BS_AUTORADIOBUTTON},
          {kKind, SDlgItemKind::ComboBox, u"", 130, 10, 60, 60, kShown | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST},
          {kList, SDlgItemKind::ListBox, u"", 130, 26, 60, 34, kShown | WS_TABSTOP | WS_BORDER | LBS_NOTIFY},
          {kMulti, SDlgItemKind::ListBox, u"", 195, 10, 60, 50, kShown | WS_TABSTOP | LBS_NOTIFY | LBS_MULTIPLESEL},
          {kCount, SDlgItemKind::Edit, u"", 260, 10, 30, 12, kShown | WS_TABSTOP | WS_BORDER},
          {kSpin, SDlgItemKind::UpDown, u"", 290, 10, 10, 12, kShown | UDS_SETBUDDYINT | UDS_AUTOBUDDY},
          {kSlider, SDlgItemKind::Slider, u"", 260, 28, 60, 14, kShown | WS_TABSTOP},
          {kStyles, SDlgItemKind::ListView, u"", 8, 66, 150, 60, kShown | WS_TABSTOP | LVS_SINGLESEL},
          {kText, SDlgItemKind::RichEdit, u"", 165, 66, 155, 40,
           kShown | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN},
          {kColors, SDlgItemKind::ComboBox, u"", 165, 110, 60, 60,
           kShown | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED},
          {kWell, SDlgItemKind::ColorWell, u"", 8, 130, 80, 70, kShown},
          {kTabs, SDlgItemKind::Tab, u"", 100, 130, 120, 40, kShown},
          {kPreview, SDlgItemKind::Preview, u"", 230, 130, 90, 40, kShown},
          {IDOK, SDlgItemKind::Button, u"OK", 220, 210, 50, 14, kShown | WS_TABSTOP | BS_DEFPUSHBUTTON},
          {IDCANCEL, SDlgItemKind::Button, u"Cancel", 275, 210, 50, 14, kShown | WS_TABSTOP},
      }};
  return t;
}

std::string CodeName(UINT message, UINT code) {
  // Scroll codes are small numbers that mean something else in WM_COMMAND, so the message is
  // looked at first. SB_THUMBPOSITION, for example, becomes "scroll 4".
  if (message == WM_HSCROLL || message == WM_VSCROLL) return "scroll " + std::to_string(code);
  switch (code) {
    case EN_SETFOCUS: return "EN_SETFOCUS";
    case EN_KILLFOCUS: return "EN_KILLFOCUS";
    case EN_CHANGE: return "EN_CHANGE";
    case EN_UPDATE: return "EN_UPDATE";
    case UDN_DELTAPOS: return "UDN_DELTAPOS";
    case LVN_ITEMCHANGED: return "LVN_ITEMCHANGED";
    case TCN_SELCHANGING: return "TCN_SELCHANGING";
    case TCN_SELCHANGE: return "TCN_SELCHANGE";
    case CWN_CLICK: return "CWN_CLICK";
    case CWN_DRAWSTATUS: return "CWN_DRAWSTATUS";
    // Codes without a name here are logged as plain numbers: BN_CLICKED appears as "0", and both
    // LBN_SELCHANGE and CBN_SELCHANGE as "1".
    default: break;
  }
  return std::to_string(code);
}

// The form: it logs every notification that reaches it and reads its
// controls back on OK.
class FormDlg : public SDlg {
 public:
  FormDlg() : SDlg(Form()) {}
  std::vector<std::string> log;
  // Kept apart from log: log shows that a notification arrived, heard shows that the message map
  // led it to the right handler.
  std::vector<std::string> heard;  // through map entries
  SString name, text;
  // The start value -1 marks a result that OnOK has not filled in. Tests use it to show that OnOK
  // never ran.
  int bold = -1, mixed = -1, right = -1, kind = -1, list = -1, count = -1, slider = -1, style = -1, tab = -1;
  int wellCell = -99;
  COLORREF color = 0;
  std::vector<int> multi;
  bool refuseDelta = false;
  HIMAGELIST images = nullptr;
  SEditCtrl nameEdit;
  SComboColorBox colors;

  // Logging comes before the base class dispatches the message, so an entry is there even when the
  // handler then destroys the dialog. The base class still decides the result.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // Only commands sent by a control carry its handle in lParam. A command sent with lParam 0, as
    // in the help test, is not logged.
    if (message == WM_COMMAND && lParam)
      log.push_back(std::to_string(LOWORD(wParam)) + " " + CodeName(message, HIWORD(wParam)));
    if (message == WM_NOTIFY) {
      // CWN_DRAWSTATUS is kept out of the log, though CodeName has a name for it, so no expected
      // sequence has to allow for it.
      const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
      if (nm->code != CWN_DRAWSTATUS) log.push_back(std::to_string(nm->idFrom) + " " + CodeName(message, nm->code));
    }
    // A scroll message carries the control's handle, not its id, so the id is looked up. The
    // position sits in the high word and is read as signed: sliding to 40 logs "1011 scroll 5 40"
    // for TB_THUMBTRACK.
    if (message == WM_HSCROLL || message == WM_VSCROLL)
      log.push_back(std::to_string(::GetDlgCtrlID(reinterpret_cast<HWND>(lParam))) + " " +
                    CodeName(message, LOWORD(wParam)) + " " + std::to_string(short(HIWORD(wParam))));
    return SDlg::OnWndMsg(message, wParam, lParam, result);
  }

  // Fills the controls before the script plays its first action. Nothing is selected in the lists
  // or the combo boxes, so an untouched one reads back as -1.
  BOOL OnInitDialog() override {
    AttachDlgItem(kName, &nameEdit);
    AttachDlgItem(kColors, &colors);
    for (const char16_t* s : {u"Class", u"Note", u"Package"}) SendDlgItemMessageW(m_hWnd, kKind, CB_ADDSTRING, 0, LPARAM(s));
    for (const char16_t* s : {u"One", u"Two", u"Three"}) {
      SendDlgItemMessageW(m_hWnd, kList, LB_ADDSTRING, 0, LPARAM(s));
      SendDlgItemMessageW(m_hWnd, kMulti, LB_ADDSTRING, 0, LPARAM(s));
    }
    // The range is set before the position, so that 5 is judged against 0..10. UDS_SETBUDDYINT
    // then shows the 5 in the Count field, the number from which the later spins start.
    SendDlgItemMessageW(m_hWnd, kSpin, UDM_SETRANGE32, 0, 10);
    SendDlgItemMessageW(m_hWnd, kSpin, UDM_SETPOS32, 0, 5);
    // The upper end matters to the range test, where a slide to 500 has to stop at 100.
    SendDlgItemMessageW(m_hWnd, kSlider, TBM_SETRANGEMAX, TRUE, 100);
    // Two 16 x 16 images: red and blue.
    images = ImageList_Create(16, 16, ILC_COLOR32, 2, 0);
    // The strip is made to match the screen DC because a new memory DC holds a monochrome bitmap,
    // and a bitmap made to match that would lose the colours.
    HDC screen = ::GetDC(nullptr);
    HBITMAP strip = ::CreateCompatibleBitmap(screen, 32, 16);
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(mem, strip);
    RECT a{0, 0, 16, 16}, b{16, 0, 32, 16};
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0)), blue = ::CreateSolidBrush(RGB(0, 0, 255));
    ::FillRect(mem, &a, red);
    ::FillRect(mem, &b, blue);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    // ImageList_Add cuts the 32-pixel strip into two images, 0 red and 1 blue, and copies them.
    // The strip has to be out of the memory DC before this call and can be deleted after it.
    ImageList_Add(images, strip, nullptr);
    ::DeleteObject(strip);
    ::DeleteObject(red);
    ::DeleteObject(blue);
    SListViewCtrl styles;
    // The wrapper only borrows the control for these calls. Detach gives the handle back before
    // the wrapper goes out of scope; the window belongs to the dialog.
    styles.Attach(::GetDlgItem(m_hWnd, kStyles));
    styles.SetImageList(images, LVSIL_NORMAL);
    styles.InsertItem(0, u"Tree", 0);
    styles.InsertItem(1, u"Orthogonal", 1);
    styles.Detach();
    // A rich edit control sends no EN_CHANGE until its event mask asks for it, and the expected
    // log contains one from this field.
    SendDlgItemMessageW(m_hWnd, kText, EM_SETEVENTMASK, 0, ENM_CHANGE);
    // The order gives the indexes the scripts pick by: 0 is red, which the picture test looks for,
    // and 1 is the green that the first test reads back.
    colors.AddColor(RGB(255, 0, 0));
    colors.AddColor(RGB(0, 128, 0));
    STabCtrl tabs;
    tabs.Attach(::GetDlgItem(m_hWnd, kTabs));
    tabs.InsertItem(0, u"First");
    tabs.InsertItem(1, u"Second");
    tabs.Detach();
    ::CheckRadioButton(m_hWnd, kLeft, kRight, kLeft);
    // The base class runs last, on controls that are already filled, and its return value is
    // passed on.
    return SDlg::OnInitDialog();
  }
  ~FormDlg() override {
    // A dialog whose OnInitDialog never ran has no image list, hence the test for null.
    if (images) ImageList_Destroy(images);
  }

  // Copies the state of the controls into members while the windows still exist. The tests read
  // those members after DoModal has returned and the controls are gone, so the base class call
  // that ends the dialog must stay last.
  void OnOK() override {
    name = nameEdit.GetText();
    bold = int(::IsDlgButtonChecked(m_hWnd, kBold));
    mixed = int(::IsDlgButtonChecked(m_hWnd, kMixed));
    right = int(::IsDlgButtonChecked(m_hWnd, kRight));
    kind = int(SendDlgItemMessageW(m_hWnd, kKind, CB_GETCURSEL, 0, 0));
    list = int(SendDlgItemMessageW(m_hWnd, kList, LB_GETCURSEL, 0, 0));
    // Room for the list's three entries. LB_GETSELITEMS writes the selected indexes and returns
    // how many: with the first and third selected it returns 2 and writes 0 and 2.
    int sel[3] = {};
    multi.assign(sel, sel + SendDlgItemMessageW(m_hWnd, kMulti, LB_GETSELITEMS, 3, LPARAM(sel)));
    multi.assign(sel, sel + multi.size());
    BOOL ok = FALSE;
    // Text that is not a number reads as 0; ok would tell the two apart but is not looked at.
    count = int(::GetDlgItemInt(m_hWnd, kCount, &ok, FALSE));
    slider = int(SendDlgItemMessageW(m_hWnd, kSlider, TBM_GETPOS, 0, 0));
    // The search starts after the given index, so -1 lets it find item 0 as well. The answer is -1
    // when nothing is selected.
    style = int(SendDlgItemMessageW(m_hWnd, kStyles, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    SWnd::FromHandle(::GetDlgItem(m_hWnd, kText))->GetWindowText(text);
    color = colors.GetSelectedColor();
    tab = int(SendDlgItemMessageW(m_hWnd, kTabs, TCM_GETCURSEL, 0, 0));
    SDlg::OnOK();
  }

  void OnBoldClicked() { heard.push_back("bold"); }
  void OnKindPicked() { heard.push_back("kind " + std::to_string(SendDlgItemMessageW(m_hWnd, kKind, CB_GETCURSEL, 0, 0))); }
  // Runs before the spin changes its value, and a nonzero result refuses the change. The step is
  // recorded first, so refused steps show up in heard too.
  void OnDelta(NMHDR* nm, LRESULT* result) {
    heard.push_back("delta " + std::to_string(reinterpret_cast<NMUPDOWN*>(nm)->iDelta));
    *result = refuseDelta ? 1 : 0;
  }
  void OnWell(NMHDR* nm, LRESULT*) { wellCell = reinterpret_cast<NMCOLORWELL*>(nm)->cell; }

  KV_DECLARE_MESSAGE_MAP()
};

// Kind is mapped on CBN_SELENDOK, which reports an accepted choice, and not on CBN_SELCHANGE,
// which appears only in the log.
KV_BEGIN_MESSAGE_MAP(FormDlg, SDlg)
KV_ON_BN_CLICKED(kBold, OnBoldClicked)
KV_ON_CONTROL(CBN_SELENDOK, kKind, OnKindPicked)
KV_ON_NOTIFY(UDN_DELTAPOS, kSpin, OnDelta)
KV_ON_NOTIFY(CWN_CLICK, kWell, OnWell)
KV_END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
 protected:
  // Windows, queued answers, recorded calls and help requests are global, so each test starts by
  // dropping what an earlier one may have left.
  void SetUp() override {
    KvWindowsReset();
    KvDialogReset();
    KvClearHelpRequests();
  }
  void TearDown() override {
    KvDialogReset();
    KvWindowsReset();
    // OnOK uses SWnd::FromHandle, which can leave temporary wrappers behind; they are dropped once
    // the windows are gone.
    SWnd::DeleteTempMap();
    EXPECT_EQ(KvWindowCount(), 0u);
  }
  // The answer must be queued before DoModal, which plays it and returns only when the dialog has
  // ended. The ok flag counts only when the script leaves the dialog open: true then ends it with
  // IDOK, false with IDCANCEL.
  static INT_PTR Run(SDlg& dialog, std::vector<KvControlAction> actions, bool ok = false) {
    KvDialogAnswer answer;
    answer.actions = std::move(actions);
    answer.ok = ok;
    KvQueueDialogAnswer(answer);
    return dialog.DoModal();
  }
};

// `want` appears in `log` in this order (other entries may lie between).
::testing::AssertionResult InOrder(const std::vector<std::string>& log, const std::vector<std::string>& want) {
  // The position only moves forward, and each log entry can serve one wanted entry. With the log
  // a, b, a, the wanted a, a succeeds, but b, b fails because the search for the second b starts
  // after the first.
  std::size_t at = 0;
  for (const std::string& w : want) {
    while (at < log.size() && log[at] != w) ++at;
    if (at == log.size()) {
      // The whole log goes into the message, since the missing text alone does not show what came
      // instead.
      std::string all;
      for (const std::string& l : log) all += l + "; ";
      return ::testing::AssertionFailure() << "missing \"" << w << "\" in order in: " << all;
    }
    ++at;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(DialogTest, ScriptedActionsFireTheirNotificationsAndTheValuesReadBack) {
  FormDlg dialog;
  const INT_PTR result = Run(dialog, {
                                         KvType(kName, u"Alpha"),
                                         KvClick(kBold),
                                         KvClick(kMixed),
                                         KvClick(kMixed),
                                         KvClick(kRight),
                                         KvPick(kKind, 2),
                                         KvPick(kList, 1),
                                         KvSelect(kMulti, 0, true),
                                         KvSelect(kMulti, 2, true),
                                         KvSpin(kSpin, 2),
                                         KvSlide(kSlider, 40),
                                         KvPick(kStyles, 1),
                                         KvType(kText, u"line one\r\nline two"),
                                         KvPick(kColors, 1),
                                         KvPick(kWell, 3),
                                         KvPick(kTabs, 1),
                                         KvClick(IDOK),
                                     });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.name, SString(u"Alpha"));
  EXPECT_EQ(dialog.bold, BST_CHECKED);
  // An automatic three-state box goes from unchecked to checked to indeterminate, so two clicks
  // end here.
  EXPECT_EQ(dialog.mixed, BST_INDETERMINATE);
  EXPECT_EQ(dialog.right, BST_CHECKED);
  EXPECT_EQ(dialog.kind, 2);
  EXPECT_EQ(dialog.list, 1);
  EXPECT_EQ(dialog.multi, (std::vector<int>{0, 2}));
  // The spin starts at 5 and steps by 2. The value is read from the Count field, so this also
  // shows that the spin wrote to its buddy.
  EXPECT_EQ(dialog.count, 7);
  EXPECT_EQ(dialog.slider, 40);
  EXPECT_EQ(dialog.style, 1);
  EXPECT_EQ(dialog.text, SString(u"line one\r\nline two"));
  EXPECT_EQ(dialog.color, RGB(0, 128, 0));
  EXPECT_EQ(dialog.wellCell, 3);
  EXPECT_EQ(dialog.tab, 1);
  // The well is missing here because its handler stores the cell in wellCell.
  EXPECT_EQ(dialog.heard, (std::vector<std::string>{"bold", "kind 2", "delta 2"}));
  // The spin's three steps have a fixed order in the log: it asks with UDN_DELTAPOS, the buddy's
  // text changes, and a scroll message reports the new position 7.
  const std::string up = "scroll " + std::to_string(SB_THUMBPOSITION);
  EXPECT_TRUE(InOrder(dialog.log, {
                                      "1001 EN_SETFOCUS", "1001 EN_UPDATE", "1001 EN_CHANGE",
                                      "1001 EN_KILLFOCUS",  // the click on Bold leaves the field
                                      "1002 0", "1003 0", "1003 0", "1005 0",
                                      "1006 " + std::to_string(CBN_SELCHANGE), "1006 " + std::to_string(CBN_SELENDOK),
                                      "1007 " + std::to_string(LBN_SELCHANGE), "1008 " + std::to_string(LBN_SELCHANGE),
                                      "1010 UDN_DELTAPOS", "1009 EN_CHANGE", "1010 " + up + " 7",
                                      "1011 scroll " + std::to_string(TB_THUMBTRACK) + " 40",
                                      "1011 scroll " + std::to_string(TB_THUMBPOSITION) + " 40",
                                      "1012 LVN_ITEMCHANGED", "1013 EN_CHANGE",
                                      "1014 " + std::to_string(CBN_SELCHANGE), "1015 CWN_CLICK",
                                      "1016 TCN_SELCHANGING", "1016 TCN_SELCHANGE", "1 0",
                                  }));
  ASSERT_EQ(KvDialogCalls().size(), 1u);
  // One error code is recorded for each of the 17 actions, with 0 for success.
  EXPECT_EQ(KvDialogCalls()[0].actions, std::vector<DWORD>(17, 0));
  // The recorded texts cover the three fields that take typing, in template order, and Count holds
  // what the spin wrote there.
  EXPECT_EQ(KvDialogCalls()[0].final, (SDlgTexts{{kName, SString(u"Alpha")},
                                                 {kCount, SString(u"7")},
                                                 {kText, SString(u"line one\r\nline two")}}));
}

TEST_F(DialogTest, OkCancelAndTheKeysEndTheDialogAsAPersonWould) {
  struct Case {
    const char* name;
    std::vector<KvControlAction> actions;
    bool ok;
    INT_PTR result;
  };
  // The ok flag is often set against the expected result, to show that the script's own ending
  // wins: the Cancel button and Escape give IDCANCEL although ok is true. In the last case the
  // focus goes to OK and back to Colors, where Enter falls to the default button.
  const Case cases[] = {
      {"no answer: closed", {}, false, IDCANCEL},
      {"answer OK", {}, true, IDOK},
      {"Cancel button", {KvClick(IDCANCEL)}, true, IDCANCEL},
      {"Enter on a field: the default button", {KvType(kName, u"x"), KvKey(VK_RETURN)}, false, IDOK},
      {"Escape", {KvKey(VK_ESCAPE)}, true, IDCANCEL},
      {"Tab onto OK, Enter", {KvPick(kColors, 0), KvKey(VK_TAB), KvKey(VK_RETURN)}, false, IDOK},
      {"Tab onto Cancel, Enter", {KvPick(kColors, 0), KvKey(VK_TAB), KvKey(VK_TAB), KvKey(VK_RETURN)}, true, IDCANCEL},
      {"Shift+Tab back onto Colors, Enter", {KvPick(kColors, 0), KvKey(VK_TAB), KvKey(VK_TAB, true), KvKey(VK_RETURN)},
       false, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormDlg dialog;
    EXPECT_EQ(Run(dialog, c.actions, c.ok), c.result);
    EXPECT_EQ(KvWindowCount(), 0u);
  }
  // Enter in a multi-line field that wants it is a new line, not OK.
  FormDlg dialog;
  // The field has ES_WANTRETURN, so the dialog is still open when the script runs out, and ok
  // false then closes it with IDCANCEL.
  EXPECT_EQ(Run(dialog, {KvType(kText, u"a"), KvKey(VK_RETURN)}, false), IDCANCEL);
  EXPECT_EQ(KvDialogCalls().back().final.back(), (std::pair<int, SString>{kText, SString(u"a\r\n")}));
  // Space on a focused push button clicks it.
  FormDlg spaced;
  // Typing an empty text still puts the focus on Name. Tab moves on to Bold, the next tab stop,
  // and Space clicks it.
  EXPECT_EQ(Run(spaced, {KvType(kName, u""), KvKey(VK_TAB), KvKey(VK_SPACE)}, false), IDCANCEL);
  EXPECT_EQ(spaced.heard, (std::vector<std::string>{"bold"}));
}

TEST_F(DialogTest, AControlCanRefuseAndRangesHold) {
  FormDlg dialog;
  dialog.refuseDelta = true;
  // Both spins are refused, so the 9 typed between them is what OnOK reads.
  EXPECT_EQ(Run(dialog, {KvSpin(kSpin, 1), KvSlide(kSlider, 500), KvType(kCount, u"9"), KvSpin(kSpin, 3), KvClick(IDOK)}),
            IDOK);
  // Every spin refused: the buddy keeps what was typed; the slider stops at its end.
  EXPECT_EQ(dialog.count, 9);
  EXPECT_EQ(dialog.slider, 100);
  FormDlg upper;
  // The spin starts from the typed 9 and not from its own earlier 5: 9 + 3 = 12, which the range
  // cuts to 10.
  EXPECT_EQ(Run(upper, {KvType(kCount, u"9"), KvSpin(kSpin, 3), KvClick(IDOK)}), IDOK);
  EXPECT_EQ(upper.count, 10);  // read from the buddy, then kept inside 0..10
}

TEST_F(DialogTest, ModelessDialogLivesUntilDestroyed) {
  FormDlg dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
  // Without DoModal there is no queued script, so the test plays each action on the window itself.
  EXPECT_TRUE(KvPlayControlAction(dialog.m_hWnd, KvClick(kBold)));
  EXPECT_EQ(dialog.heard, (std::vector<std::string>{"bold"}));
  EXPECT_TRUE(KvPlayControlAction(dialog.m_hWnd, KvClick(IDOK)));
  // Ending a modeless dialog hides it; the window stays for its owner to destroy.
  EXPECT_FALSE(::IsWindowVisible(dialog.m_hWnd));
  // The click on OK went through OnOK, which read the controls before the dialog was hidden.
  EXPECT_EQ(dialog.bold, BST_CHECKED);
  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  // The wrapper attached in OnInitDialog loses its handle together with the window, so it cannot
  // point at a destroyed control.
  EXPECT_EQ(dialog.nameEdit.m_hWnd, nullptr);
  // A modeless dialog leaves no record among the calls.
  EXPECT_TRUE(KvDialogCalls().empty());
}

TEST_F(DialogTest, HelpRequestsAreLogged) {
  FormDlg dialog;
  dialog.SetHelpContext(6003);
  ASSERT_TRUE(dialog.Create());
  // The command is sent directly because the form has no Help button. The context number set above
  // must come back as the request's data.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED), 0);
  ASSERT_EQ(KvHelpRequests().size(), 1u);
  EXPECT_EQ(KvHelpRequests()[0].command, HELP_CONTEXT);
  EXPECT_EQ(KvHelpRequests()[0].data, 6003u);
}

// ---- bad input ----

// A dialog that destroys itself from its own click handler, first ending
// itself or not.
class SelfDestroying : public FormDlg {
 public:
  bool endFirst = false;
  // Hides the base class handler, which is not virtual, so nothing is added to heard. EndDialog
  // has to come first, while there is still a window to end.
  void OnBoldClicked() {
    if (endFirst) EndDialog(IDOK);
    DestroyWindow();
  }
  KV_DECLARE_MESSAGE_MAP()
};
// The map needs its own entry for Bold: the one in FormDlg names FormDlg's handler and would not
// reach the one declared here.
KV_BEGIN_MESSAGE_MAP(SelfDestroying, FormDlg)
KV_ON_BN_CLICKED(kBold, OnBoldClicked)
KV_END_MESSAGE_MAP()

// Disables Bold and hides Mixed when it starts.
class Restricted : public FormDlg {
 public:
  // The base class fills the form first; only then are the two boxes made unusable, before any
  // action is played.
  BOOL OnInitDialog() override {
    const BOOL r = FormDlg::OnInitDialog();
    ::EnableWindow(::GetDlgItem(m_hWnd, kBold), FALSE);
    ::ShowWindow(::GetDlgItem(m_hWnd, kMixed), SW_HIDE);
    return r;
  }
};

TEST_F(DialogTest, BadActionsGetTheFailureAnswerAndChangeNothing) {
  struct Case {
    const char* name;
    KvControlAction action;
    DWORD error;
  };
  // The error tells the reason: no such control, a control that a person could not use because it
  // is disabled or hidden, or an action that does not fit the control. Entry 9 is out of range
  // because Kind holds only 0..2.
  const Case cases[] = {
      {"missing control", KvClick(4242), DWORD(ERROR_CONTROL_ID_NOT_FOUND)},
      {"disabled check box", KvClick(kBold), DWORD(ERROR_ACCESS_DENIED)},
      {"hidden check box", KvClick(kMixed), DWORD(ERROR_ACCESS_DENIED)},
      {"spin on a button", KvSpin(kRight, 1), DWORD(ERROR_INVALID_PARAMETER)},
      {"entry a combo lacks", KvPick(kKind, 9), DWORD(ERROR_INVALID_PARAMETER)},
      {"negative entry", KvPick(kList, -1), DWORD(ERROR_INVALID_PARAMETER)},
      {"typing into a drop-down list", KvType(kKind, u"x"), DWORD(ERROR_INVALID_PARAMETER)},
      {"deselect in a single list", KvSelect(kList, 0, false), DWORD(ERROR_INVALID_PARAMETER)},
      {"click on a group box", KvClick(kFrame), DWORD(ERROR_INVALID_PARAMETER)},
      {"unknown key", KvKey(VK_F1), DWORD(ERROR_INVALID_PARAMETER)},
      {"well cell it lacks", KvPick(kWell, 64), DWORD(ERROR_INVALID_PARAMETER)},
      {"drop-down of a list", KvNotify(kList, 0xD8F0), DWORD(ERROR_INVALID_PARAMETER)},
      {"drop-down of a group box", KvNotify(kFrame, 0xD8F0), DWORD(ERROR_INVALID_PARAMETER)},
      {"drop-down of a disabled button", KvNotify(kBold, 0xD8F0), DWORD(ERROR_ACCESS_DENIED)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restricted dialog;
    // A failed action does not stop the script: the click on OK still runs, which gives one error
    // followed by 0.
    EXPECT_EQ(Run(dialog, {c.action, KvClick(IDOK)}), IDOK);
    EXPECT_EQ(KvDialogCalls().back().actions, (std::vector<DWORD>{c.error, 0}));
    // The member started at -1, so BST_UNCHECKED shows both that OnOK ran and that the refused
    // click left the box alone.
    EXPECT_EQ(dialog.bold, BST_UNCHECKED);
    EXPECT_EQ(dialog.mixed, BST_UNCHECKED);
    EXPECT_EQ(dialog.kind, -1);
    EXPECT_EQ(dialog.list, -1);
    EXPECT_TRUE(dialog.heard.empty());
    EXPECT_EQ(KvWindowCount(), 0u);
  }
  // A dialog handle that is gone.
  FormDlg gone;
  ASSERT_TRUE(gone.Create());
  // The handle is copied because DestroyWindow clears m_hWnd.
  HWND stale = gone.m_hWnd;
  gone.DestroyWindow();
  EXPECT_FALSE(KvPlayControlAction(stale, KvClick(kBold)));
  EXPECT_EQ(::GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(DialogTest, ADialogDestroyedInItsOwnHandlerStopsTheScript) {
  for (const bool endFirst : {false, true}) {
    SCOPED_TRACE(endFirst ? "ended, then destroyed" : "destroyed");
    SelfDestroying dialog;
    dialog.endFirst = endFirst;
    // With no result set before the window goes, DoModal returns -1. With EndDialog called first,
    // its IDOK survives the destruction. The ok flag changes neither.
    EXPECT_EQ(Run(dialog, {KvType(kName, u"x"), KvClick(kBold), KvClick(kRight), KvClick(IDOK)}, true),
              endFirst ? IDOK : -1);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.nameEdit.m_hWnd, nullptr);
    // Four actions were queued but only two are recorded: the typing and the click that destroyed
    // the dialog, which itself counts as a success.
    EXPECT_EQ(KvDialogCalls().back().actions, (std::vector<DWORD>{0, 0}));  // nothing after the click
    EXPECT_EQ(dialog.right, -1);                                          // OnOK never ran
    EXPECT_EQ(KvWindowCount(), 0u);
  }
}

// A modeless dialog that deletes itself with its window.
class SelfDeleting : public SelfDestroying {
 public:
  // Counts the living objects, so the test can see that the dialog was deleted without touching
  // it.
  static int alive;
  SelfDeleting() { ++alive; }
  ~SelfDeleting() override { --alive; }
  // This is the last call the object gets for its window, so it can delete itself here. Such a
  // dialog must come from new, and no code may use it afterwards.
  void PostNcDestroy() override { delete this; }
};
int SelfDeleting::alive = 0;

TEST_F(DialogTest, AModelessDialogThatDeletesItselfInItsHandler) {
  auto* dialog = new SelfDeleting;
  ASSERT_TRUE(dialog->Create());
  // The handle is taken now because the click below deletes the object, and the pointer must not
  // be used after that.
  HWND h = dialog->m_hWnd;
  // The action reports success even though the dialog and its object are gone when it returns.
  EXPECT_TRUE(KvPlayControlAction(h, KvClick(kBold)));
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(SelfDeleting::alive, 0);
  EXPECT_FALSE(KvPlayControlAction(h, KvClick(kRight)));
  EXPECT_EQ(::GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(DialogTest, TemplatesThatCannotBeMadeLeaveNothing) {
  // The first control is valid, so the failure comes when a part of the dialog could already
  // exist. The window count checks that nothing of it stays.
  static const SDlgTemplate unknownClass{
      701, u"Bad", u"MS Sans Serif", 8, 100, 50,
      {{1, SDlgItemKind::Static, u"x", 0, 0, 10, 10, kShown},
       {2, SDlgItemKind::Custom, u"", 0, 12, 10, 10, kShown, u"NoSuchControl"}}};
  static const SDlgTemplate unknownKind{
      702, u"Bad", u"MS Sans Serif", 8, 100, 50,
      {{1, SDlgItemKind::Static, u"x", 0, 0, 10, 10, kShown}, {2, static_cast<SDlgItemKind>(99), u"", 0, 12, 10, 10, kShown}}};
  static const SDlgTemplate noClassName{
      703, u"Bad", u"MS Sans Serif", 8, 100, 50, {{2, SDlgItemKind::Custom, u"", 0, 12, 10, 10, kShown}}};
  struct Case {
    const char* name;
    // Null means that the dialog is looked up by id instead, which covers an id without a
    // registered template.
    const SDlgTemplate* t;
    UINT id;
    DWORD error;
  };
  const Case cases[] = {
      {"control of an unknown class", &unknownClass, 0, DWORD(ERROR_CANNOT_FIND_WND_CLASS)},
      {"unknown control kind", &unknownKind, 0, DWORD(ERROR_CANNOT_FIND_WND_CLASS)},
      {"custom control without a class", &noClassName, 0, DWORD(ERROR_CANNOT_FIND_WND_CLASS)},
      {"template id nobody registered", nullptr, 9999, DWORD(ERROR_RESOURCE_NAME_NOT_FOUND)},
  };
  class Counting : public SDlg {
   public:
    using SDlg::SDlg;
    // OnInitDialog must not run for a dialog whose controls could not all be made, since it would
    // find some of them missing.
    int inits = 0;
    BOOL OnInitDialog() override {
      ++inits;
      return TRUE;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counting dialog = c.t ? Counting(*c.t) : Counting(c.id);
    // A dialog that fails to open does not use up its answer, so four of them are waiting after
    // the loop.
    KvQueueDialogAnswer({{}, true, {}});
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(::GetLastError(), c.error);
    EXPECT_EQ(dialog.inits, 0);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(KvWindowCount(), 0u);
    // Create takes the same templates and must fail and clean up just as DoModal does.
    EXPECT_FALSE(dialog.Create());
    EXPECT_EQ(KvWindowCount(), 0u);
  }
  // Answers wait for a dialog that shows.
  EXPECT_EQ(KvDialogCalls().size(), 0u);
  // Drops the four waiting answers. Otherwise byId would take one of them instead of closing
  // unanswered with IDCANCEL.
  KvDialogReset();
  // A registered template is found by id.
  SRegisterDlgTemplate(Form());
  SDlg byId(Form().id);
  EXPECT_EQ(byId.DoModal(), IDCANCEL);
  // The registration is global and would outlast this test.
  SUnregisterDlgTemplate(Form().id);
  EXPECT_EQ(SFindDlgTemplate(Form().id), nullptr);
}

// ---- pictures ----

COLORREF PixelAt(cairo_surface_t* s, int x, int y) {
  // Rows are stride bytes apart, which can be more than width * 4. Cairo keeps a pixel as one
  // 32-bit value, so in little-endian memory the bytes run blue, green, red, and are read here
  // from the back.
  const unsigned char* p = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
  return RGB(p[2], p[1], p[0]);
}

TEST_F(DialogTest, ADialogSavedAsPngShowsItsControlsAndTheirState) {
  kvtest::TempDir dir("kvdlg");
  const std::string shot = (dir.path / "snap.png").string();
  FormDlg dialog;
  // The snapshot comes after the picks, so that their effect is in the picture, and before OK,
  // which ends the dialog.
  EXPECT_EQ(Run(dialog, {KvClick(kBold), KvPick(kList, 1), KvPick(kColors, 0),
                         KvSnapshot(std::u16string(shot.begin(), shot.end())), KvClick(IDOK)}),
            IDOK);
  EXPECT_EQ(KvDialogCalls().back().actions, std::vector<DWORD>(5, 0));
  cairo_surface_t* png = cairo_image_surface_create_from_png(shot.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  // The picture includes the caption, while template positions count from the client area, so
  // every control lookup adds this height to y.
  const int top = ::GetSystemMetrics(SM_CYCAPTION);
  // The client area below a title bar.
  const POINT size = SDlgUnitsToPixels(Form().cx, Form().cy);
  EXPECT_EQ(cairo_image_surface_get_width(png), size.x);
  EXPECT_EQ(cairo_image_surface_get_height(png), size.y + top);
  // The caption bar, the selected list entry (second row) and the red swatch.
  EXPECT_EQ(PixelAt(png, 2, 2), ::GetSysColor(COLOR_ACTIVECAPTION));
  const POINT list = SDlgUnitsToPixels(130, 26);
  // The list has a border of 1 pixel and rows 16 high, so + 1 + 16 + 2 lands two pixels into the
  // second row. The line below probes the same spot in the first row, which must not be
  // highlighted.
  EXPECT_EQ(PixelAt(png, list.x + 4, top + list.y + 1 + 16 + 2), ::GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(PixelAt(png, list.x + 4, top + list.y + 1 + 2), ::GetSysColor(COLOR_HIGHLIGHT));
  const POINT combo = SDlgUnitsToPixels(165, 110);
  EXPECT_EQ(PixelAt(png, combo.x + 8, top + combo.y + 8), RGB(255, 0, 0));
  // The checked box has ink inside it; the unchecked one has none.
  const POINT bold = SDlgUnitsToPixels(8, 26), mixed = SDlgUnitsToPixels(60, 26);
  const int cy = SDlgUnitsToPixels(0, 10).y / 2;
  // Counts pixels that differ from the window colour in a 9 x 9 patch, columns 2..10 and rows cy -
  // 4 to cy + 4. The patch stays inside the box's frame, so the frame does not count as ink.
  auto inkInBox = [&](POINT at) {
    int ink = 0;
    for (int y = 2; y < 11; ++y)
      for (int x = 2; x < 11; ++x)
        if (PixelAt(png, at.x + x, top + at.y + cy - 6 + y) != ::GetSysColor(COLOR_WINDOW)) ++ink;
    return ink;
  };
  EXPECT_GT(inkInBox(bold), 5);
  EXPECT_EQ(inkInBox(mixed), 0);
  cairo_surface_destroy(png);
  // A path that cannot be written fails the action and nothing else.
  FormDlg other;
  EXPECT_EQ(Run(other, {KvSnapshot(u"/no/such/folder/x.png"), KvClick(IDOK)}), IDOK);
  EXPECT_EQ(KvDialogCalls().back().actions, (std::vector<DWORD>{DWORD(ERROR_CANNOT_MAKE), 0}));
  // The picture is copied out only when KeepFolder names a folder. Overwriting lets a repeated run
  // replace its earlier copy.
  if (const auto keep = kvtest::KeepFolder("dialogs"); !keep.empty())
    std::filesystem::copy_file(shot, keep / "form.png", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
