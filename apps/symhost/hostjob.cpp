#include "apps/symhost/hostjob.h"

#include "apps/symhost/diagramholder.h"
#include "apps/symhost/hostdialogs.h"
#include "apps/symhost/hostprint.h"
#include "apps/symhost/hostviewpng.h"
#include "apps/symhost/model/modelsheet.h"
#include "apps/symhost/session/sessionsheet.h"
#include "apps/symhost/sheets/arrowheadsheet.h"
#include "apps/symhost/sheets/compartmentsheet.h"
#include "apps/symhost/sheets/dialogsheet.h"
#include "apps/symhost/sheets/layoutsheet.h"
#include "apps/symhost/sheets/samplesheet.h"

std::size_t SHostRunMainJob(const std::function<void(const SHostJobWriter&)>& step) {
  using Files = std::vector<SHostExportedFile>;
  // The four exported files of a diagram.
  auto exportAs = [](const SHostDiagram& d, const char* base) {
    return [&d, base](const std::string& folder, Files& written, std::string& error) {
      return SUCCEEDED(SHostExportDiagram(d, folder, base, written, error)) && error.empty();
    };
  };
  // The picture of the host's sample model: exported, painted by a window, printed.
  SHostDiagram model;
  SBuildModelSheet(model);
  step(exportAs(model, "model"));
  step([&](const std::string& f, Files& w, std::string& e) { return SHostWriteViewPng(model, f, "model-view", w, e); });
  step(
      [&](const std::string& f, Files& w, std::string& e) { return SHostPrintDiagram(model, f, "model-print", w, e); });
  // The model in editing windows: a few symbols selected, and a row of an entity's grid.
  step([&](const std::string& f, Files& w, std::string& e) {
    return SHostWriteModelEditPng(model, f, "model-edit", w, e);
  });
  // The same model laid out automatically, a panel per layout style.
  step([](const std::string& f, Files& w, std::string& e) { return SHostWriteLayoutSheet(f, "layout", w, e); });
  // An editing session over the model, the window after each step.
  step([](const std::string& f, Files& w, std::string& e) { return SHostWriteSessionSheet(f, "session", w, e); });
  // The sample sheet of every style and symbol kind.
  SHostDiagram diagram;
  const std::size_t symbols = SBuildSampleSheet(diagram).size();
  step(exportAs(diagram, "diagram"));
  step([&](const std::string& f, Files& w, std::string& e) {
    return SHostWriteViewPng(diagram, f, "diagram-view", w, e);
  });
  // The reference sheets: every predefined shape, every arrowhead, compartments.
  SHostDiagram shapes;
  SBuildShapeSheet(shapes);
  step(exportAs(shapes, "shapes"));
  step([](const std::string& f, Files& w, std::string&) { return SHostWriteArrowheadSheet(f, w); });
  step([](const std::string& f, Files& w, std::string&) { return SHostWriteCompartmentSheet(f, w); });
  // What the dialog layer shows: a dialog and a property sheet.
  step([](const std::string& f, Files& w, std::string& e) { return SHostWriteDialogPictures(f, w, e); });
  // The dialogs a person meets, one sheet of titled panels.
  step([](const std::string& f, Files& w, std::string& e) { return SHostWriteDialogSheet(f, w, e); });
  return symbols;
}
