// The dialogs the editing window's print and fit-to-page commands run: the
// dialogs subsystem owns them (SSymPrintDlg, SSymFitToPageDlg) and installs
// their openers when the library loads. Without an opener a command that
// needs the dialog does nothing.
#pragma once

#include <memory>

#include "win/windef.h"

class SSymViewEdit;
struct ISSymDiagram;
struct SSymPrintData;
struct SSymRect;

// What the fit-to-page dialog chose after OK: fit to `across` x `down`
// pages, or else centre in the pages; the print scale in percent.
struct SSymFitToPageChoice {
  BOOL fit = FALSE;
  BOOL center = FALSE;
  LONG scale = 100;
  LONG across = 1;
  LONG down = 1;
};
// Runs the fit-to-page dialog over the window modally; IDOK with `choice`
// filled, anything else for Cancel or a dialog that could not be shown.
using SSymFitToPageOpener = INT_PTR (*)(SSymViewEdit* view, SSymFitToPageChoice& choice);

// The print dialog of one print, on the print data, the window and the
// diagram printed.
class ISSymPrintDialog {
 public:
  virtual ~ISSymPrintDialog() = default;
  // IDOK when the person chose to print.
  virtual INT_PTR DoModal() = 0;
  // Puts back the diagram's settings the dialog changed for the print.
  virtual void RestoreDiagramSettings() = 0;
  // The page grid after OK: columns, rows and one flag per page, row by
  // row from the top (null for no page).
  virtual int GetXPages() = 0;
  virtual int GetYPages() = 0;
  virtual const int* GetValidPages() = 0;
};
// `extent` (when given) is the rectangle whose pages the dialog offers,
// instead of the diagram's symbols'.
using SSymPrintDialogMaker = std::unique_ptr<ISSymPrintDialog> (*)(SSymPrintData& data, SSymViewEdit* view,
                                                                   ISSymDiagram* diagram, const SSymRect* extent);

void SSymSetFitToPageOpener(SSymFitToPageOpener opener);
void SSymSetPrintDialogMaker(SSymPrintDialogMaker maker);
SSymFitToPageOpener SSymGetFitToPageOpener();
SSymPrintDialogMaker SSymGetPrintDialogMaker();
