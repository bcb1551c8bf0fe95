// The print dialog over an editing window: the options it shows and keeps,
// the page range, the scale texts, the printer it switches to, and the
// diagram's settings put back afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kvcore/sdlg.h"
#include "kvcore/sprintercache.h"
#include "kvlib/suserregistry.h"
#include "support/tools_fixture.h"
#include "sym/dialogs/symprintdlg.h"
#include "sym/edit/symviewedit.h"
#include "win/winspool.h"

namespace {

using D = SSymPrintDlg;

// Final() and Shown() read the latest recorded dialog call, so a test must run the dialog before
// it asks for a text. The scripted actions are played in between the two: Shown() gives the texts
// before them, Final() the texts after them.
class PrintDialog : public EditDialogFixture {
 protected:
  // Boxes over 3 pages across and 2 down.
  void SixPages() {
    // Two boxes at opposite corners are enough for six pages: columns 0 to 2 make 3 across, rows 0
    // and -1 make 2 down. The pages between them count although they hold no box.
    BoxOnPage(0, 0);
    BoxOnPage(2, -1);
  }
  SString Final(int id) const {
    for (const auto& [control, text] : KvDialogCalls().back().final)
      if (control == id) return text;
    // A control that was not recorded gives "?", which cannot be mistaken for an edit left empty,
    // since that one is expected as SString().
    return SString(u"?");
  }
  SString Shown(int id) const {
    for (const auto& [control, text] : KvDialogCalls().back().shown)
      if (control == id) return text;
    return SString(u"?");
  }
};

// Runs the dialog with one answer; the caller restores.
INT_PTR RunDialog(D& dlg, std::vector<KvControlAction> actions, bool ok) {
  // The answer has to be queued before DoModal(), which plays the actions and then ends with OK or
  // Cancel as ok says. The first member, a list of texts to fill in, stays empty because the
  // actions do the typing.
  KvQueueDialogAnswer({{}, ok, std::move(actions)});
  return dlg.DoModal();
}

TEST_F(PrintDialog, AnEmptyRegistryShowsOneCopyAllPagesAFrameInBlackAndWhite) {
  SSymPrintData data;
  D dlg(data, m_view, nullptr);
  ASSERT_EQ(RunDialog(dlg, {}, true), IDOK);
  EXPECT_EQ(Shown(D::CopiesId), SString(u"1"));
  EXPECT_EQ(data.m_nCopies, 1);
  EXPECT_EQ(data.m_bAllPages, 1);
  EXPECT_EQ(data.m_bFrame, 1);
  EXPECT_EQ(data.m_bCorner, 0);
  EXPECT_EQ(data.m_bColor, 0);
  // An empty diagram still has one page, flagged.
  EXPECT_EQ(dlg.GetXPages(), 1);
  EXPECT_EQ(dlg.GetYPages(), 1);
  ASSERT_NE(dlg.GetValidPages(), nullptr);
  EXPECT_EQ(dlg.GetValidPages()[0], 1);
  // OK wrote the options for the next print.
  const SSymPrintData next;
  // next was built after OK and was given nothing by the test, so its values come from the stored
  // options and not from data.
  EXPECT_EQ(next.m_bFrame, 1);
  EXPECT_EQ(next.m_bColor, 0);
  dlg.RestoreDiagramSettings();
}

TEST_F(PrintDialog, CancelKeepsTheStoredOptions) {
  {
    SSymPrintData stored;
    // These values reach the later objects through the store: data is built after this block and
    // shows 4 copies without having been given them.
    stored.SetPrintColor(1);
    stored.SetNbCopy(4);
  }
  SSymPrintData data;
  D dlg(data, m_view, nullptr);
  // Both clicks change an option in the dialog before Cancel ends it. Had either been stored, next
  // would read colour 0 or corner 1 below.
  ASSERT_EQ(RunDialog(dlg, {KvClick(D::BlackId), KvClick(D::CornerId)}, false), IDCANCEL);
  EXPECT_EQ(Shown(D::CopiesId), SString(u"4"));
  dlg.RestoreDiagramSettings();
  const SSymPrintData next;
  EXPECT_EQ(next.m_bColor, 1);
  EXPECT_EQ(next.m_bCorner, 0);
  EXPECT_EQ(next.m_nCopies, 4);
}

TEST_F(PrintDialog, CopiesStayWithinTheSpinsRange) {
  const struct {
    // The actions are played in one run of the dialog. The spin takes steps relative to the
    // current count, so -3 from 1 stops at 1 and 200 from 1 stops at 99.
    std::vector<KvControlAction> actions;
    const char16_t* text;  // the edit at the end
    int stored;
  } cases[] = {
      {{KvSpin(D::CopiesSpinId, -3)}, u"1", 1},
      {{KvSpin(D::CopiesSpinId, 200)}, u"99", 99},
      {{KvType(D::CopiesId, u"12")}, u"12", 12},
      // The spin moves to 99 and the edit keeps what was typed; 99 is stored.
      {{KvType(D::CopiesId, u"250")}, u"250", 99},
      {{KvType(D::CopiesId, u"")}, u"", 1},
      {{KvType(D::CopiesId, u"many")}, u"many", 1},
      {{KvType(D::CopiesId, u"-4")}, u"-4", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SString(c.text).ToUtf8());
    SSymPrintData data;
    D dlg(data, m_view, nullptr);
    // The count stored by one case is what the next dialog starts from: the third case opens on 99
    // and types 12 over it.
    ASSERT_EQ(RunDialog(dlg, c.actions, true), IDOK);
    EXPECT_EQ(Final(D::CopiesId), SString(c.text));
    // The edit and the count are checked apart because they may differ: "250" stays in the edit
    // while 99 is stored, and a text without a number stays as typed while 1 is stored.
    EXPECT_EQ(data.m_nCopies, c.stored);
    dlg.RestoreDiagramSettings();
    // A fresh temporary reads the store again, which shows that putting the diagram back does not
    // undo the options OK has written.
    EXPECT_EQ(SSymPrintData().m_nCopies, c.stored);
  }
}

TEST_F(PrintDialog, TheRangeIsHeldWithinThePages) {
  SixPages();
  const struct {
    // The order of the two edits matters, as the one typed last is held to the other. With To at
    // 3, a From of 5 comes down to 3; with From at 4, a To of 2 goes up to 4. A text without a
    // number gives the end of the whole range, 1 or 6.
    std::vector<KvControlAction> actions;
    const char16_t* from;
    const char16_t* to;
    // One flag per page, page n at index n - 1: the range 2 to 5 sets indexes 1 to 4 and leaves 0
    // and 5 clear.
    std::vector<int> flags;
  } cases[] = {
      {{KvType(D::FromId, u"0"), KvType(D::ToId, u"9")}, u"1", u"6", {1, 1, 1, 1, 1, 1}},
      {{KvType(D::ToId, u"3"), KvType(D::FromId, u"5")}, u"3", u"3", {0, 0, 1, 0, 0, 0}},
      {{KvType(D::FromId, u"4"), KvType(D::ToId, u"2")}, u"4", u"4", {0, 0, 0, 1, 0, 0}},
      {{KvType(D::FromId, u"two"), KvType(D::ToId, u"")}, u"1", u"6", {1, 1, 1, 1, 1, 1}},
      {{KvType(D::FromId, u"2"), KvType(D::ToId, u"5")}, u"2", u"5", {0, 1, 1, 1, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SString(c.from).ToUtf8());
    SSymPrintData data;
    D dlg(data, m_view, nullptr);
    // The range option is chosen first, then the numbers of the case are typed into its edits.
    std::vector<KvControlAction> actions{KvClick(D::RangeId)};
    actions.insert(actions.end(), c.actions.begin(), c.actions.end());
    ASSERT_EQ(RunDialog(dlg, actions, true), IDOK);
    EXPECT_EQ(dlg.GetXPages(), 3);
    EXPECT_EQ(dlg.GetYPages(), 2);
    EXPECT_EQ(Final(D::FromId), SString(c.from));
    EXPECT_EQ(Final(D::ToId), SString(c.to));
    // GetValidPages() gives a bare pointer without a length. The 6 is GetXPages() times
    // GetYPages(), 3 x 2, so it has to change together with SixPages().
    EXPECT_EQ(std::vector<int>(dlg.GetValidPages(), dlg.GetValidPages() + 6), c.flags);
    dlg.RestoreDiagramSettings();
  }
  // "All" after a range flags every page again and empties both edits.
  SSymPrintData data;
  D dlg(data, m_view, nullptr);
  ASSERT_EQ(RunDialog(dlg, {KvClick(D::RangeId), KvType(D::FromId, u"2"), KvClick(D::AllId)}, true), IDOK);
  EXPECT_EQ(Final(D::FromId), SString());
  EXPECT_EQ(Final(D::ToId), SString());
  EXPECT_EQ(std::vector<int>(dlg.GetValidPages(), dlg.GetValidPages() + 6), std::vector<int>(6, 1));
  dlg.RestoreDiagramSettings();
}

TEST_F(PrintDialog, ScaleTextsBetweenOneAndAThousandSetTheScale) {
  BoxOnPage(0, 0);
  const LONG before = m_diagram->GetScale();
  // If the diagram started at 35, the first two cases would pass without the dialog setting
  // anything.
  ASSERT_NE(before, 35);
  const struct {
    // A typed scale is followed by leaving the field, while an entry picked from the list needs no
    // such step. 0 and 1001 lie just outside the accepted range, and the percent sign may be there
    // or not.
    std::vector<KvControlAction> actions;
    LONG scale;
  } cases[] = {
      {{KvType(D::ScaleId, u"35%"), KvLeave(D::ScaleId)}, 35},
      {{KvType(D::ScaleId, u"35"), KvLeave(D::ScaleId)}, 35},
      {{KvType(D::ScaleId, u"0"), KvLeave(D::ScaleId)}, before},
      {{KvType(D::ScaleId, u"1001"), KvLeave(D::ScaleId)}, before},
      {{KvType(D::ScaleId, u"large"), KvLeave(D::ScaleId)}, before},
      {{KvPick(D::ScaleId, 14)}, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    SSymPrintData data;
    D dlg(data, m_view, nullptr);
    ASSERT_EQ(RunDialog(dlg, c.actions, true), IDOK);
    // The scale has to be read before RestoreDiagramSettings(), which brings back the old one
    // whatever the dialog did.
    EXPECT_EQ(m_diagram->GetScale(), c.scale);
    dlg.RestoreDiagramSettings();
    EXPECT_EQ(m_diagram->GetScale(), before);
  }
}

TEST_F(PrintDialog, TheDiagramIsPutBackAfterOkAndAfterCancel) {
  TSym* a = BoxOnPage(0, 0);
  BoxOnPage(1, 0);
  // A copy and not a reference, because fitting the diagram changes a->m_rect itself.
  const SSymRect placed = a->m_rect;
  const LONG scale = m_diagram->GetScale();
  const SRep_Point paper = m_diagram->GetPaperSize();
  const LONG orientation = m_diagram->GetPgOrientation();
  const double zoom = m_view->GetCanvas().GetZoom();
  // Even after Cancel the symbols are still moved when DoModal() returns. It is
  // RestoreDiagramSettings() that puts them back, so a caller needs it on both ways out.
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    SSymPrintData data;
    D dlg(data, m_view, nullptr);
    // A new scale, then the diagram fitted to 2 x 2 pages.
    RunDialog(dlg,
        {KvType(D::ScaleId, u"50"), KvLeave(D::ScaleId), KvClick(D::FitId), KvPick(D::PageTypeId, 5)}, ok);
    EXPECT_NE(a->m_rect, placed);  // the fit moved the symbols
    dlg.RestoreDiagramSettings();
    EXPECT_EQ(m_diagram->GetScale(), scale);
    EXPECT_EQ(m_diagram->GetPaperSize(), paper);
    EXPECT_EQ(m_diagram->GetPgOrientation(), orientation);
    EXPECT_EQ(a->m_rect, placed);
    EXPECT_DOUBLE_EQ(m_view->GetCanvas().GetZoom(), zoom);
  }
}

KvSpoolPrinter LinePrinter(const char16_t* name) {
  KvSpoolPrinter p;
  p.name = name;
  p.port = u"LPT1:";
  p.driver = u"Line";
  p.comment = u"Second floor";
  // Paper numbers count the forms from 1: 2 is the card, 3 the blank form of no size, and 40
  // matches none of the three.
  p.paper = 2;
  p.forms = {{u"Strip", 100000, 50000}, {u"Card", 148000, 105000}, {u"Blank", 0, 0}};
  return p;
}

// The printer list is sorted: the entry of a name.
int Entry(const char16_t* name) {
  // Holds only while the default printer and this one are the whole list. The smaller name is
  // entry 0, the other entry 1.
  std::vector<std::u16string> names = {KvDefaultPrinterName(), name};
  std::sort(names.begin(), names.end());
  return names[0] == name ? 0 : 1;
}

TEST_F(PrintDialog, ChoosingAPrinterGivesItsDeviceNamesAndItsPaper) {
  ASSERT_TRUE(KvAddPrinter(LinePrinter(u"P1")));
  SSymPrintData data;
  D dlg(data, m_view, nullptr);
  ASSERT_EQ(RunDialog(dlg, {KvPick(D::PrinterId, Entry(u"P1"))}, true), IDOK);
  HGLOBAL names = data.GetDevNames();
  ASSERT_NE(names, nullptr);
  // "winspool", "P1" and "LPT1:" after a header of four words: 8 + 2 + 5 + 7 characters.
  ASSERT_EQ(GlobalSize(names), 22 * sizeof(char16_t));
  const auto* p = static_cast<const char16_t*>(GlobalLock(names));
  DEVNAMES header;
  // Copied into a real DEVNAMES instead of reading the characters through a pointer of another
  // type.
  std::memcpy(&header, p, sizeof header);
  // The offsets count characters from the start of the block, and each text ends in a zero: 4 for
  // the header, 4 + 8 + 1 = 13, 13 + 2 + 1 = 16, and 16 + 5 + 1 = 22 for the whole.
  EXPECT_EQ(header.wDriverOffset, 4);
  EXPECT_EQ(header.wDeviceOffset, 13);
  EXPECT_EQ(header.wOutputOffset, 16);
  EXPECT_EQ(header.wDefault, 0);
  EXPECT_EQ(std::u16string(p + 4), u"winspool");
  EXPECT_EQ(std::u16string(p + 13), u"P1");
  EXPECT_EQ(std::u16string(p + 16), u"LPT1:");
  GlobalUnlock(names);
  // The printer cache shares the blocks; the diagram takes the printer's paper.
  SPrinterCache* cache = m_diagram->GetPageSetup();
  // The same handle, not an equal copy. After the settings are put back the cache names the
  // default printer again, so names is not used past that point.
  EXPECT_EQ(cache->GetDevNames(), names);
  EXPECT_EQ(cache->GetDeviceName(), SString(u"P1"));
  // Forms are given in thousandths of a millimetre and the paper in thousandths of an inch: 148 /
  // 25.4 is 5.827 and 105 / 25.4 is 4.134.
  EXPECT_EQ(m_diagram->GetPaperSize(), (SRep_Point{5827, 4134}));  // the card, 148 x 105 mm
  dlg.RestoreDiagramSettings();
  EXPECT_EQ(cache->GetDeviceName(), SString(KvDefaultPrinterName()));
}

// A dialog that lets the printer go between listing and use.
class VanishingPrinterDlg : public D {
 public:
  using D::D;
  void OnPrinterChange() override {
    // The printer goes before the base class handles the choice. By then the list already shows
    // P1, so the base works with a name the spooler no longer knows.
    KvDeletePrinter(u"P1");
    D::OnPrinterChange();
  }
};

TEST_F(PrintDialog, APrinterThatCannotBeUsedIsRefusedAndNothingChanges) {
  // Each case starts from the same usable printer and spoils one thing, so a refusal can be put
  // down to that one thing.
  const struct {
    const char* what;
    KvSpoolPrinter printer;
    bool vanish;
  } cases[] = {
      {"vanished", LinePrinter(u"P1"), true},
      {"short device mode", [] { auto p = LinePrinter(u"P1"); p.devModeBytes = 72; return p; }(), false},
      {"paper of no size", [] { auto p = LinePrinter(u"P1"); p.paper = 3; return p; }(), false},
      {"unknown paper", [] { auto p = LinePrinter(u"P1"); p.paper = 40; return p; }(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the P1 of the case before, so that adding it succeeds again and Entry() still has
    // two names to sort.
    KvResetSpoolerPrinters();
    ASSERT_TRUE(KvAddPrinter(c.printer));
    SPrinterCache* cache = m_diagram->GetPageSetup();
    // The handle itself is kept for comparing: after a refusal the cache and data must hold this
    // very block, not a new one with the same content.
    const HGLOBAL mode = cache->GetDevMode();
    const SRep_Point paper = m_diagram->GetPaperSize();
    // Counted before data and the dialog exist and compared once the dialog is destroyed, so a
    // block left over from the refused printer would show.
    const std::size_t blocks = KvGlobalBlockCount();
    SSymPrintData data;
    {
      std::unique_ptr<D> dlg(c.vanish ? new VanishingPrinterDlg(data, m_view, nullptr) : new D(data, m_view, nullptr));
      // A refused printer does not end the dialog: OK still closes it with IDOK, and the diagram
      // stays on the default printer.
      ASSERT_EQ(RunDialog(*dlg, {KvPick(D::PrinterId, Entry(u"P1"))}, true), IDOK);
      EXPECT_EQ(cache->GetDevMode(), mode);
      EXPECT_EQ(data.GetDevMode(), mode);
      EXPECT_EQ(cache->GetDeviceName(), SString(KvDefaultPrinterName()));
      EXPECT_EQ(m_diagram->GetPaperSize(), paper);
      dlg->RestoreDiagramSettings();
    }
    EXPECT_EQ(KvGlobalBlockCount(), blocks);
  }
}

TEST_F(PrintDialog, WithoutADiagramTheDialogEndsAtOnce) {
  SSymPrintData data;
  D dlg(data, nullptr, nullptr);
  // No answer is queued here, so the IDCANCEL comes from the dialog itself and not from a script.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  dlg.RestoreDiagramSettings();  // nothing saved, nothing put back
  EXPECT_EQ(data.GetDevMode(), nullptr);
}

}  // namespace
