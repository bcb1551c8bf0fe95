// Installs the print and fit-to-page dialogs as the editing window's
// (sym/edit/symprintports.h) while the library is loaded.
#include <memory>

#include "kvcore/smodulestate.h"
#include "sym/dialogs/symfittopagedlg.h"
#include "sym/dialogs/symprintdlg.h"
#include "sym/edit/symprintports.h"
#include "sym/foundation/sdsym.h"

namespace {

// The choice is written only on IDOK, so a cancelled dialog, or the -1 that DoModal answers
// without a diagram, leaves the caller's values as they were.
INT_PTR RunFitToPage(SSymViewEdit* view, SSymFitToPageChoice& choice) {
  SSymFitToPageDlg dialog(view, nullptr);
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) {
    choice.fit = dialog.m_bFit;
    choice.center = dialog.m_bCenter;
    choice.scale = dialog.m_nScale;
    choice.across = dialog.m_nAcross;
    choice.down = dialog.m_nDown;
  }
  return result;
}

class PrintDialog : public ISSymPrintDialog {
 public:
  PrintDialog(SSymPrintData& data, SSymViewEdit* view, ISSymDiagram* diagram, const SSymRect* extent)
      : m_dialog(data, view, diagram) {
    // A null extent skips this call, so the dialog then gets no extent from here.
    if (extent) m_dialog.SetPrintedExtent(*extent);
  }
  INT_PTR DoModal() override {
    // The guard lives until the return expression is evaluated, so the whole modal run happens
    // under the library's module state.
    SSetModuleState module(SSymGetModuleState());
    return m_dialog.DoModal();
  }
  void RestoreDiagramSettings() override { m_dialog.RestoreDiagramSettings(); }
  int GetXPages() override { return m_dialog.GetXPages(); }
  int GetYPages() override { return m_dialog.GetYPages(); }
  const int* GetValidPages() override { return m_dialog.GetValidPages(); }

 private:
  SSymPrintDlg m_dialog;
};

std::unique_ptr<ISSymPrintDialog> MakePrintDialog(SSymPrintData& data, SSymViewEdit* view, ISSymDiagram* diagram,
                                                  const SSymRect* extent) {
  return std::make_unique<PrintDialog>(data, view, diagram, extent);
}

// Ties both registrations to the lifetime of s_installer. Putting null back in the destructor
// keeps the editing window from holding pointers to functions of an unloaded library.
struct Installer {
  Installer() {
    SSymSetFitToPageOpener(&RunFitToPage);
    SSymSetPrintDialogMaker(&MakePrintDialog);
  }
  ~Installer() {
    SSymSetFitToPageOpener(nullptr);
    SSymSetPrintDialogMaker(nullptr);
  }
};
Installer s_installer;

}  // namespace
