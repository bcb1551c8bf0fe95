// Printing from the editing window: the pages the print dialog flags, each
// with its fields filled in, the progress counting them and its Cancel, the
// printer's copies put back, a printer that fails mid-document, the print
// of the selection; and fitting the diagram to pages, with the zoom held
// within its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kvcore/sprintercache.h"
#include "kvcore/sprogressdlg.h"
#include "support/outside_readers.h"
#include "support/temp_files.h"
#include "support/tools_fixture.h"
#include "sym/dialogs/symfittopagedlg.h"
#include "sym/dialogs/symprintdlg.h"
#include "sym/edit/symseldispatch.h"
#include "sym/render/symprintdata.h"
#include "win/winmsgbox.h"
#include "win/winspool.h"

namespace {

class ViewPrint : public EditDialogFixture {
 protected:
  void SetUp() override {
    EditDialogFixture::SetUp();
    // Remembered so that TearDown can put it back: the print folder is a global setting that
    // outlasts the fixture.
    m_folderBefore = KvGetPrintFolder();
    // Prints go to a directory of this test's own, so each file found there is a document the test
    // printed.
    KvSetPrintFolder(m_dir.path.string());
    KvProgressReset();
    KvClearMessageBoxLog();
    KvSetMessageBoxQuiet(true);
  }
  void TearDown() override {
    KvProgressReset();
    KvClearMessageBoxLog();
    KvSetPrintFolder(m_folderBefore);
    EditDialogFixture::TearDown();
  }
  // Boxes over 2 pages across and 2 down.
  void FourPages() {
    // Two boxes at opposite corners are enough: the area around both covers a grid of four pages,
    // two of which hold no box.
    BoxOnPage(0, 0);
    BoxOnPage(1, -1);
  }
  // The documents the printer left in the print folder.
  std::vector<std::string> Documents() const { return m_dir.Files(); }
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const SString& t : KvProgressTexts()) out.push_back(t.ToUtf8());
    return out;
  }
  static bool Shown(const char* text) {
    // Searches for a part of the text in the message boxes logged since the last clearing, so a
    // test need not repeat the whole wording.
    return std::any_of(KvMessageBoxLog().begin(), KvMessageBoxLog().end(),
                       [&](const KvMessageBoxEntry& e) { return SString(e.text).ToUtf8().find(text) != std::string::npos; });
  }
  kvtest::TempDir m_dir{"viewprint"};
  std::string m_folderBefore;
};

TEST_F(ViewPrint, PagesOneAndFourOfATwoByTwoGridCarryTheirFieldsAndTheCopiesComeBack) {
  FourPages();
  // The brackets around the diagram's name carry a backslash so that they print as they are; the
  // page text is expected to show them.
  m_diagram->SetHead(SString(u"N%NUMBER% R%ROW% C%COLUMN% of %TOTALPAGE% \\[%DIAGRAM%\\]"));
  SPrinterCache* cache = m_diagram->GetPageSetup();
  ASSERT_NE(cache, nullptr);
  cache->SetCopies(3);
  SSymPrintData data;
  // Differs from the 3 set on the printer, so the later check can tell copies that were put back
  // from copies left at the value of the print.
  data.m_nCopies = 7;
  // The flags run row by row. Index 3 is page 4, in row 2 and column 2, which is what the head of
  // the second printed sheet must say.
  const int flags[4] = {1, 0, 0, 1};
  EXPECT_EQ(m_view->PrintPages(m_diagram->Diagram(), data, 2, 2, flags), 2);
  // The first number is the page's place in the grid, the second the count of flagged pages, hence
  // "4/2".
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Printing page 1/2.", "Printing page 4/2."}));
  EXPECT_EQ(cache->GetCopies(), 3) << "the printer's copies are put back";
  ASSERT_EQ(Documents().size(), 1u);
  const std::filesystem::path pdf = KvLastPrintFile();
  EXPECT_EQ(kvtest::ReadFile(pdf).substr(0, 5), "%PDF-");
  // Everything above has been checked by now; only the checks that need the outside readers are
  // skipped.
  if (!kvtest::HaveTool("pdfinfo") || !kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "no PDF reader";
  EXPECT_EQ(kvtest::PdfPages(pdf), 2);
  // The reader may drop narrow blanks: texts are compared without them.
  auto bare = [](std::string t) {
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ' ' || c == '\n'; }), t.end());
    return t;
  };
  const std::string name = bare(m_diagram->GetDispName().ToUtf8());
  // The total in the head is 4, the pages of the whole grid, although only two of them are
  // printed.
  EXPECT_NE(bare(kvtest::PdfPageText(pdf, 1)).find("N1R1C1of4[" + name + "]"), std::string::npos)
      << kvtest::PdfPageText(pdf, 1);
  EXPECT_NE(bare(kvtest::PdfPageText(pdf, 2)).find("N4R2C2of4"), std::string::npos) << kvtest::PdfPageText(pdf, 2);
}

TEST_F(ViewPrint, ThePrintCommandPrintsAtTheDialogsScaleAndPutsTheDiagramBack) {
  FourPages();
  m_diagram->SetScale(100);
  // Entry 13 of the scale list is 200 %, as the fitting test that stores this scale shows.
  KvQueueDialogAnswer({{}, true, {KvPick(SSymPrintDlg::ScaleId, 13)}});
  EXPECT_TRUE(m_view->OnCmdMsg(SSymViewEdit::CmdPrint, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(KvDialogCalls().size(), 1u);
  // The dialog closed with OK, so the checks below are about a print that really ran.
  EXPECT_EQ(KvDialogCalls()[0].result, IDOK);
  // The scale picked for the print (200 %) lays more pages.
  EXPECT_GT(Texts().size(), 4u);
  EXPECT_EQ(m_diagram->GetScale(), 100) << "the diagram's scale is put back";
  EXPECT_EQ(Documents().size(), 1u);

  // Cancel prints nothing.
  KvProgressReset();
  KvQueueDialogAnswer({{}, false, {}});
  m_view->OnCmdMsg(SSymViewEdit::CmdPrint, CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Documents().size(), 1u);
}

TEST_F(ViewPrint, TheRangeOfTheDialogIsWhatPrints) {
  FourPages();
  // The range button is clicked before the two numbers are typed, in the order a person would fill
  // the dialog.
  KvQueueDialogAnswer({{}, true, {KvClick(SSymPrintDlg::RangeId), KvType(SSymPrintDlg::FromId, u"2"),
                                  KvType(SSymPrintDlg::ToId, u"3")}});
  m_view->OnCmdMsg(SSymViewEdit::CmdPrint, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Printing page 2/2.", "Printing page 3/2."}));
  ASSERT_EQ(Documents().size(), 1u);
  if (!kvtest::HaveTool("pdfinfo")) GTEST_SKIP() << "no PDF reader";
  EXPECT_EQ(kvtest::PdfPages(KvLastPrintFile()), 2);
}

TEST_F(ViewPrint, CancelDuringTheThirdPageEndsTheDocumentWithTwoWholePages) {
  FourPages();  // two symbols: two polls a page
  const int all[4] = {1, 1, 1, 1};
  const struct {
    int answer;  // to "Do you want to abort print?"
    int whole;
    // Counts the page begun when the cancel came. With two polls a page, polls 1 to 4 belong to
    // the first two pages and poll 5 to the third, so answering Yes leaves 2 whole pages in a
    // document of 3. Answering No prints all 4.
    int pages;
  } cases[] = {{IDYES, 2, 3}, {IDNO, 4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Clears the progress of the case before, so that the poll at which Cancel comes is counted
    // from this print's start.
    KvProgressReset();
    KvClearMessageBoxLog();
    KvProgressCancelAtPoll(5);  // the first symbol of the third page
    KvScriptMessageBoxAnswers({c.answer});
    SSymPrintData data;
    EXPECT_EQ(m_view->PrintPages(m_diagram->Diagram(), data, 2, 2, all), c.whole);
    EXPECT_TRUE(Shown("Do you want to abort print?"));
    EXPECT_EQ(KvProgressTexts().size(), std::size_t(c.pages));
    // A plain condition and not a skip, because a skip would leave the test before the second
    // answer is tried.
    if (kvtest::HaveTool("pdfinfo")) {
      EXPECT_EQ(kvtest::PdfPages(KvLastPrintFile()), c.pages);
    }
  }
}

TEST_F(ViewPrint, APrinterThatFailsMidDocumentKeepsNoDocumentAndSaysSo) {
  FourPages();
  KvSetPrinterFailsAtPage(2);
  const int all[4] = {1, 1, 1, 1};
  SSymPrintData data;
  // A failure is reported as -1, which no count of printed pages can be, and the page already
  // printed is not kept as a document.
  EXPECT_EQ(m_view->PrintPages(m_diagram->Diagram(), data, 2, 2, all), -1);
  EXPECT_TRUE(Documents().empty());
  // Through the command the person is told.
  KvQueueDialogAnswer({{}, true, {}});
  m_view->OnCmdMsg(SSymViewEdit::CmdPrint, CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(Shown("could not be printed"));
  EXPECT_TRUE(Documents().empty());
  // Turns the failure off again, since the setting belongs to the printer and not to this fixture.
  KvSetPrinterFailsAtPage(0);
}

TEST_F(ViewPrint, ThePrintOfTheSelectionTakesThePagesOfTheSelectedSymbols) {
  FourPages();
  // A third box on a page that already has one. Only its own page is to be printed, so the text is
  // "1/1" although the diagram covers four.
  TSym* far = BoxOnPage(1, -1);
  const SSymRect before = far->GetClipRect(0, 0);
  const int count = m_diagram->GetCount();
  m_view->GetSelection()->Add(far->Sym(), 0);
  KvQueueDialogAnswer({{}, true, {}});
  m_view->OnCmdMsg(SSymViewEdit::CmdPrintSelection, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Printing page 1/1."}));
  EXPECT_EQ(m_diagram->GetCount(), count) << "the diagram keeps its symbols";
  EXPECT_EQ(far->GetClipRect(0, 0), before);
  EXPECT_EQ(m_view->GetSelection()->GetCount(), 1);
  ASSERT_EQ(Documents().size(), 1u);
}

// A box that counts its drawings.
class TDrawn : public TSym {
 public:
  using TSym::TSym;
  // Draws nothing and reports success, so the count alone tells whether a print reached this box.
  HRESULT Draw(SSymCanvas&) override {
    ++draws;
    return S_OK;
  }
  int draws = 0;
};

TEST_F(ViewPrint, ASelectedSymbolInsideAGroupIsPrintedWithoutTheRestOfTheGroup) {
  auto* inner = AddTo<TDrawn>(m_diagram, SSymRect(0, 1000, 1000, 0));
  auto* other = AddTo<TDrawn>(m_diagram, SSymRect(2000, 1000, 3000, 0));
  SSymSelection& selection = *m_view->GetSelection();
  selection.Add(inner->Sym(), 0);
  selection.Add(other->Sym(), 0);
  m_view->OnCmdMsg(SSymSelectionDispatch::CmdGroup, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(m_diagram->GetCount(), 1) << "the two boxes are grouped";
  // Grouping changed what is selected, so the selection is built anew with only the inner box. The
  // check after it makes sure the box really went in.
  selection.Clear(0);
  selection.Add(inner->Sym(), 0);
  ASSERT_EQ(selection.GetCount(), 1);
  // Set to zero just before the print, so that drawings made while grouping do not count.
  inner->draws = other->draws = 0;
  KvQueueDialogAnswer({{}, true, {}});
  m_view->OnCmdMsg(SSymViewEdit::CmdPrintSelection, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Printing page 1/1."}));
  EXPECT_GT(inner->draws, 0);
  EXPECT_EQ(other->draws, 0);
}

TEST_F(ViewPrint, TheCommandsAreEnabledByPrinterDiagramAndSelection) {
  BoxOnPage(0, 0);
  SCmdUI ui;
  const struct {
    UINT id;
    bool selected;
    BOOL enabled;
  } cases[] = {
      {SSymViewEdit::CmdPrint, false, TRUE},          {SSymViewEdit::CmdPrintSelection, false, FALSE},
      {SSymViewEdit::CmdPrintSelection, true, TRUE}, {SSymViewEdit::CmdPageSetup, false, TRUE},
      {SSymViewEdit::CmdPreview, true, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    m_view->GetSelection()->Clear(0);
    if (c.selected) m_view->GetSelection()->Add(SSymViewEdit::DiagramSymbols(m_diagram->Diagram())[0], 0);
    ui.m_nID = c.id;
    // Starts from the opposite of the expected answer, so a handler that leaves the flag alone
    // fails the check.
    ui.m_bEnabled = !c.enabled;
    EXPECT_TRUE(m_view->OnCmdMsg(c.id, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    EXPECT_EQ(ui.m_bEnabled, c.enabled);
  }
}

// ---- fitting to pages ------------------------------------------------------------------------

class ViewFitPages : public EditDialogFixture {
 protected:
  SSymSize Paper() { return m_view->GetCanvas().GetPaperSize(); }
  static SSymPoint Centre(const SSymRect& r) {
    // Widened before adding, because the sum of two large coordinates can exceed a 32-bit LONG.
    return SSymPoint(static_cast<LONG>((static_cast<long long>(r.x1) + r.x2) / 2),
                     static_cast<LONG>((static_cast<long long>(r.y1) + r.y2) / 2));
  }
  int Undos() { return m_session->GetUndoCount(); }
};

TEST_F(ViewFitPages, TwoPagesAcrossPutTheExtraPageToTheRightAndCentreTheSymbols) {
  TSym* box = AddTo<TSym>(m_diagram, SSymRect(0, 40000, 150000, 0));
  // Read before the fit, which changes the scale, so the expected values rest on the paper the fit
  // started from.
  const SSymSize paper = Paper();
  const int undos = Undos();
  m_view->FitToPages(2, 1, 1);
  // The first page lies around the origin, half a paper to each side; the second adds a whole
  // paper on the right.
  const long long left = -(paper.cx / 2), right = paper.cx / 2 + paper.cx;
  const long long bottom = -(paper.cy / 2), top = paper.cy / 2;
  // The smaller ratio is taken so that both directions fit, in whole percents rounded down. On a
  // paper of 54000 by 72000 the width gives 10800100 / 152001 = 71 and the height 7200100 / 42001
  // = 171, so the zoom would be 71.
  const long long zoom = std::min((right - left + 1) * 100 / (150001 + 2000), (top - bottom + 1) * 100 / (40001 + 2000));
  EXPECT_EQ(m_diagram->GetScale(), zoom);
  const SSymPoint centre = Centre(box->GetClipRect(0, 0));
  // The middle of the pages is divided by the zoom, since a page at a smaller scale covers more of
  // the diagram. One unit of difference is allowed for rounding.
  EXPECT_NEAR(centre.x, (left + right) / 2 * 100 / zoom, 1);
  EXPECT_NEAR(centre.y, (bottom + top) / 2 * 100 / zoom, 1);
  EXPECT_EQ(Undos(), undos + 1) << "one undo step";
}

TEST_F(ViewFitPages, TheZoomIsHeldWithinTwoAndFiveThousandWhateverTheDiagramStores) {
  const struct {
    LONG stored;
    SSymRect symbol;
    int pages;  // across and down
    LONG zoom;
  } cases[] = {
      {100, SSymRect(0, 4000000, 4000000, 0), 1, 2},   // computed 1
      {0, SSymRect(0, 20000000, 20000000, 0), 1, 2},   // stored and computed 0: no division by zero
      {100, SSymRect(0, 10, 10, 0), 4, 5000},          // computed above 6000
      {5000, SSymRect(0, 10, 10, 0), 4, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Takes out the box of the case before, which would otherwise count in the area to be fitted.
    for (ISSymbol* s : SSymViewEdit::DiagramSymbols(m_diagram->Diagram())) m_diagram->Remove(s);
    TSym* box = AddTo<TSym>(m_diagram, c.symbol);
    m_diagram->SetScale(c.stored);
    // The pages at the paper of the stored print scale 100.
    m_view->GetCanvas().SetPaperSize(SSymSize(54000, 72000));
    m_view->FitToPages(c.pages, c.pages, 0);
    EXPECT_EQ(m_diagram->GetScale(), c.zoom);
    EXPECT_EQ(m_diagram->GetCount(), 1);
    (void)box;
  }
}

TEST_F(ViewFitPages, NothingForAnEmptyDiagramOrOneAlreadyOnItsPageAtActualSize) {
  const int undos = Undos();
  m_view->FitToPages(1, 1, 1);
  EXPECT_EQ(Undos(), undos);
  // Already centred on the origin and far smaller than a page, so there is nothing to move.
  TSym* box = AddTo<TSym>(m_diagram, SSymRect(-1000, 1000, 1000, -1000));
  m_diagram->SetScale(100);
  // The diagram's scale and the window's are both set to 100, so neither leaves the fit anything
  // to change.
  m_view->SetScale(100);
  m_view->FitToPages(1, 1, 1);
  EXPECT_EQ(box->GetClipRect(0, 0), SSymRect(-1000, 1000, 1000, -1000));
  EXPECT_EQ(m_diagram->GetScale(), 100);
  // Compared with the count taken before the box was added, so the set-up above must not record
  // steps either.
  EXPECT_EQ(Undos(), undos);
}

TEST_F(ViewFitPages, TheCommandFitsToThePagesChosenOrCentresAndStoresTheScale) {
  TSym* box = AddTo<TSym>(m_diagram, SSymRect(0, 40000, 150000, 0));
  // "2 x 1" is the fifth page type.
  KvQueueDialogAnswer({{}, true, {KvClick(SSymFitToPageDlg::FitId), KvPick(SSymFitToPageDlg::PageTypeId, 4)}});
  const int undos = Undos();
  const SSymSize paper = Paper();
  EXPECT_TRUE(m_view->OnCmdMsg(SSymViewEdit::CmdFitToPage, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(KvDialogCalls().size(), 1u);
  // Two papers across, written with the halves the page borders use. Halving drops the odd unit,
  // so cy / 2 * 2 can be one less than cy.
  const long long width = paper.cx / 2 + paper.cx + paper.cx / 2 + 1, height = paper.cy / 2 * 2 + 1;
  const long long zoom = std::min(width * 100 / (150001 + 2000), height * 100 / (40001 + 2000));
  EXPECT_EQ(m_diagram->GetScale(), zoom);
  EXPECT_EQ(Undos(), undos + 1);

  // Centre with a scale of 200 %: the symbols centred on their pages, then
  // the scale stored, a step each.
  KvQueueDialogAnswer({{}, true, {KvClick(SSymFitToPageDlg::CenterId), KvPick(SSymFitToPageDlg::ScaleId, 13)}});
  m_view->OnCmdMsg(SSymViewEdit::CmdFitToPage, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(m_diagram->GetScale(), 200);
  // One step from the first fit and two from this command.
  EXPECT_EQ(Undos(), undos + 3);
  // Cancel changes nothing.
  const SSymRect placed = box->GetClipRect(0, 0);
  // The cancelled dialog carries choices that differ from the current state, so a command that
  // applied them anyway would show in the scale.
  KvQueueDialogAnswer({{}, false, {KvClick(SSymFitToPageDlg::CenterId), KvPick(SSymFitToPageDlg::ScaleId, 0)}});
  m_view->OnCmdMsg(SSymViewEdit::CmdFitToPage, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(m_diagram->GetScale(), 200);
  EXPECT_EQ(box->GetClipRect(0, 0), placed);
  EXPECT_EQ(Undos(), undos + 3);
}

}  // namespace
