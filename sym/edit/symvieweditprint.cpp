// Printing from the editing window: the diagram or the selected symbols,
// the pages the print dialog flags, each with its header and footer filled
// in, under a progress dialog that lets the person stop the print.
//
// The header and the footer are translated in two passes, as the diagram's
// own print does: the first fills what every page shares and turns %PAGE%
// into the page-number template; the second, per page, fills the page's
// column, row and number.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "kvcore/scmdtarget.h"
#include "kvcore/sdc.h"
#include "kvcore/sdrawbackground.h"
#include "kvcore/smodulestate.h"
#include "kvcore/sprintercache.h"
#include "kvlib/sdlgformatedprogress.h"
#include "kvlib/slibitemmanager.h"
#include "kvlib/slibmsgbox.h"
#include "sym/diagram/symdiagram.h"
#include "sym/diagram/symdisppref.h"
#include "sym/edit/symprintports.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/symstrings.h"
#include "sym/render/symcanvprinter.h"
#include "sym/render/symcanvview.h"
#include "sym/render/symprintdata.h"
#include "win/wininput.h"
#include "win/winuser.h"

namespace {

SString Decimal(long long v) { return SString(std::to_string(v)); }

LONG Clamp32(long long v) {
  return static_cast<LONG>(std::clamp<long long>(v, -0x7FFFFFFFLL - 1, 0x7FFFFFFFLL));
}

// "\[" and "\]" in a header or a footer stand for the brackets themselves.
SString Unescape(SString text) {
  text.Replace(SString(u"\\["), SString(u"["));
  text.Replace(SString(u"\\]"), SString(u"]"));
  return text;
}

// Puts back the diagram's settings the print dialog changed, however the
// print ends.
class RestoreSettings {
 public:
  explicit RestoreSettings(ISSymPrintDialog& dialog) : m_dialog(dialog) {}
  ~RestoreSettings() { m_dialog.RestoreDiagramSettings(); }
  RestoreSettings(const RestoreSettings&) = delete;
  RestoreSettings& operator=(const RestoreSettings&) = delete;

 private:
  ISSymPrintDialog& m_dialog;
};

// The diagram's symbols in repository order.
std::vector<SComWrap<ISSymbol>> SymbolsOf(ISSymDiagram* diagram) {
  std::vector<SComWrap<ISSymbol>> out;
  for (ISSymbol* s : SSymViewEdit::DiagramSymbols(diagram)) out.emplace_back(s);
  return out;
}

// The symbol of the diagram's top level that holds `symbol` (itself when it
// lies there).
ISSymbol* TopLevelOf(ISSymbol* symbol) {
  for (int depth = 0; symbol && depth < 1000; ++depth) {
    SComOut<ISSymOwner> owner;
    if (symbol->GetOwner(&owner) != S_OK || !owner) break;
    SComWrap<ISSymbol> up(owner.Get());
    if (up.IsNull()) break;
    symbol = up.Get();
  }
  return symbol;
}

// The selected symbols, drawn as the diagram draws them: by the place of
// the top-level symbol that holds each (a symbol inside a group goes where
// the group goes), in selection order within one place.
std::vector<SComWrap<ISSymbol>> SelectedInDiagramOrder(ISSymDiagram* diagram, const SSymSelection& selection) {
  const std::vector<SComWrap<ISSymbol>> top = SymbolsOf(diagram);
  auto place = [&](ISSymbol* s) {
    ISSymbol* t = TopLevelOf(s);
    for (std::size_t i = 0; i < top.size(); ++i)
      if (top[i].Get() == t) return i;
    return top.size();
  };
  std::vector<std::pair<std::size_t, ISSymbol*>> order;
  for (int i = 0; i < selection.GetCount(); ++i)
    if (ISSymbol* s = selection.GetAt(i)) order.emplace_back(place(s), s);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<SComWrap<ISSymbol>> out;
  for (const auto& [at, s] : order) out.push_back(SComWrap<ISSymbol>(s));
  return out;
}

}  // namespace

// ---- commands -----------------------------------------------------------------------------

void SSymViewEdit::OnFilePrint() { DoFilePrint(GetDiagramPtr()); }

void SSymViewEdit::OnUpdatePrint(SCmdUI* ui) { ui->Enable(SPrinterCache::HasPrinter() && GetDiagramPtr()); }

void SSymViewEdit::OnUpdatePrintSel(SCmdUI* ui) {
  ui->Enable(SPrinterCache::HasPrinter() && m_pSelection && m_pSelection->GetCount() > 0);
}

void SSymViewEdit::OnUpdatePageSetup(SCmdUI* ui) { ui->Enable(SPrinterCache::HasPrinter()); }

void SSymViewEdit::OnFilePageSetup() {
  ISSymDiagram* diagram = GetDiagramPtr();
  if (!diagram || !diagram->PageSetup()) return;
  UpdatePaperSize();
  if (!(m_nState & StateSuspended)) InvalidateAll((m_nState & StateAllowErase) ? 1 : 0);
}

void SSymViewEdit::OnFilePrintSel() {
  if (m_pSelection && m_pSelection->GetCount() > 0) PrintDiagram(GetDiagramPtr(), true);
}

// ---- the print ------------------------------------------------------------------------------

void SSymViewEdit::DoFilePrint(ISSymDiagram* diagram) { PrintDiagram(diagram, false); }

void SSymViewEdit::PrintDiagram(ISSymDiagram* diagram, bool selectionOnly) {
  if (!diagram) return;
  const SSymPrintDialogMaker make = SSymGetPrintDialogMaker();
  if (!make) return;
  SSetModuleState module(SSymGetModuleState());
  SSymPrintData data;
  // The selection's pages are those that cover the selected symbols.
  const SSymRect extent = selectionOnly ? m_pSelection->GetClipRect() : SSymRect();
  const std::unique_ptr<ISSymPrintDialog> dialog = make(data, this, diagram, selectionOnly ? &extent : nullptr);
  RestoreSettings restore(*dialog);
  if (dialog->DoModal() != IDOK) return;
  const int rows = dialog->GetYPages(), cols = dialog->GetXPages();
  const int* flags = dialog->GetValidPages();
  if (!flags || rows <= 0 || cols <= 0) return;
  if (std::none_of(flags, flags + static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols),
                   [](int f) { return f != 0; }))
    return;
  if (PrintPages(diagram, data, rows, cols, flags, selectionOnly) < 0) {
    SLibMsgBox::Error(SString(u"The diagram could not be printed: the printer did not take the document (") +
                          diagram->GetDispName() + SString(u"). No document was kept."),
                      GetSafeHwnd());
  }
}

int SSymViewEdit::PrintPages(ISSymDiagram* diagram, SSymPrintData& data, int rows, int cols, const int* flags,
                             bool selectionOnly) {
  SSymDiagramImpl* impl = SSymDiagramImpl::FromDiagram(diagram);
  SPrinterCache* cache = impl ? impl->GetPageSetup() : nullptr;
  if (!cache || !flags || rows <= 0 || cols <= 0 || (selectionOnly && !m_pSelection)) return -1;
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  const int total = static_cast<int>(std::count_if(flags, flags + cells, [](int f) { return f != 0; }));
  if (total == 0) return 0;
  const SSymSize paper = m_canvas.GetPaperSize();
  if (paper.cx <= 0 || paper.cy <= 0) return -1;

  // The wait cursor while the pages go, the person's cursor back after.
  struct Wait {
    HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    ~Wait() { ::SetCursor(before); }
  } wait;
  SSymKeepPrinterCopies keep(*cache);
  cache->SetCopies(static_cast<short>(std::clamp(data.m_nCopies, 1, 0x7FFF)));
  cache->SetColor(data.m_bColor ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME);
  // The printer canvas maps the printable page onto the paper at the
  // diagram's print scale: a cell of the window's page grid fills a page.
  data.m_nScale = impl->GetEffectiveScale();
  const SIZE page = cache->GetAvailablePageSizeInPoints(500, 500);

  SScreenDC screen;
  SSymCanvasMeasureView measure(screen);
  measure.SetPaperSize(paper);
  SSymCanvasPrinter printer(*cache, impl->GetName(), data, SSymSize(page.cx, page.cy));
  printer.SetMeasureCanvas(&measure);
  printer.m_bColor = data.m_bColor ? 1 : 0;

  SDlgFormatedProgress progress;
  progress.SetTextFormat(SString::Format(SSymLoadString(1100).ToUtf8().c_str(), total));
  progress.SetCancelQuestion(SSymLoadString(1101));
  progress.Create(this);
  progress.SetRange(0, total);
  progress.SetPos(0);
  struct Close {
    SDlgFormatedProgress& p;
    ~Close() {
      if (p.m_hWnd) p.DestroyWindow();
    }
  } close{progress};

  if (!printer.Lock()) return -1;

  // What every page shares.
  SLibItemManager document, pages;
  impl->PutPrintFields(document);
  pages.SetItem(SString(u"COLUMN"), Decimal(cols));
  pages.SetItem(SString(u"ROW"), Decimal(rows));
  pages.SetItem(SString(u"NUMBER"), Decimal(static_cast<long long>(rows) * cols));
  const SString number = impl->GetNmbr();
  document.SetItem(SString(u"TOTALPAGE"), pages.Translate(number));
  document.SetItem(SString(u"PAGE"), number);
  const SString head = Unescape(document.Translate(impl->GetHead()));
  const SString foot = Unescape(document.Translate(impl->GetFoot()));

  SDrawBackground background(nullptr, 12, 0);
  if (SSymDispPref* pref = impl->GetDispPrefPtr()) {
    background.LoadPicture(pref->GetBackBitmapFile());
    background.SetDrawMode(pref->GetDrawBackMode());
  }

  // The pages are laid from the top-left page of the diagram's symbols,
  // as the print dialog counted them: row by row from the top, each row
  // from the left.
  SSymPaperGrid grid;
  grid.SetPaperSize(paper);
  SSymRect used = selectionOnly ? m_pSelection->GetClipRect() : diagram->GetClipRect();
  const SSymRect covered = grid.GetPaperRect(used);
  const long long left = std::min(covered.x1, covered.x2), top = std::max(covered.y1, covered.y2);

  const std::vector<SComWrap<ISSymbol>> symbols =
      selectionOnly ? SelectedInDiagramOrder(diagram, *m_pSelection) : SymbolsOf(diagram);
  std::vector<ISSymbol*> second;
  int sent = 0;
  bool cancelled = false;
  for (int row = 0; row < rows && !cancelled; ++row) {
    for (int col = 0; col < cols && !cancelled; ++col) {
      const long long at = static_cast<long long>(row) * cols + col;
      if (!flags[at]) continue;
      pages.SetItem(SString(u"COLUMN"), Decimal(col + 1));
      pages.SetItem(SString(u"ROW"), Decimal(row + 1));
      pages.SetItem(SString(u"NUMBER"), Decimal(at + 1));
      progress.SetFormatedText(pages.Translate(number));
      progress.StepIt();
      const long long x = left + static_cast<long long>(col) * paper.cx;
      const long long y = top - static_cast<long long>(row + 1) * paper.cy;
      const SSymRect area(Clamp32(x), Clamp32(y + paper.cy), Clamp32(x + paper.cx), Clamp32(y));
      if (!printer.StartPage(area, pages.Translate(head), pages.Translate(foot))) {
        cancelled = true;  // the printer refused the page: nothing more goes to it
        break;
      }
      if (background.UsePicture()) printer.DrawBackground(background, area, area, 0, 1);
      second.clear();
      // The page is whole when the person's cancel, if any, came after its
      // last drawing.
      std::size_t drawn = 0;
      for (const SComWrap<ISSymbol>& s : symbols) {
        int again = 0;
        s->DrawIfVisible(printer, area, &again);
        ++drawn;
        if (again) second.push_back(s.Get());
        if (progress.CheckCancelButton()) {
          cancelled = true;
          break;
        }
      }
      bool whole = drawn == symbols.size();
      for (std::size_t i = 0; i < second.size() && whole && !cancelled; ++i) {
        second[i]->DrawSecondPass(printer);
        if (progress.CheckCancelButton()) {
          cancelled = true;
          whole = i + 1 == second.size();
        }
      }
      if (printer.EndPage() && whole) ++sent;
    }
  }
  printer.Unlock();
  return printer.Succeeded() ? sent : -1;
}
