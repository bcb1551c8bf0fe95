// The printing step of the main job's editing session: a relation and the
// two entities it joins selected, then printed through the window's print
// selection command and its print dialog (confirmed as it opens); the
// printed document is kept beside the session sheet.
#include <filesystem>
#include <system_error>

#include "apps/symhost/session/sessionsheet.h"
#include "kvcore/sdlg.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symintflink.h"
#include "win/winspool.h"

namespace fs = std::filesystem;

namespace {

// Selects the model's first relation between two entities and its ends;
// false when the model has none.
bool SelectRelation(SHostEditSession& session) {
  SHostModelDiagram* model = session.Diagram().Model();
  SSymSelection* selection = session.View().GetSelection();
  for (ISSymbol* s : session.Symbols()) {
    if (!model->IsLink(s)) continue;
    SComWrap<ISSymLink> link(s);
    SComOut<ISSymbol> from, to;
    if (link.IsNull() || link->GetAttachSym(0, &from) != S_OK || link->GetAttachSym(1, &to) != S_OK || !from || !to ||
        from.Get() == to.Get())
      continue;
    selection->Clear(1);
    selection->Add(from.Get(), 1);
    selection->Add(to.Get(), 1);
    selection->Add(s, 1);
    return true;
  }
  return false;
}

}  // namespace

SHostSessionAction SHostPrintStep(const std::string& folder) {
  return {SString(u"Print the selection: a relation and its two entities (") + SString(kHostSessionPrintFile) +
              SString(u")"),
          [folder](SHostEditSession& session) {
            if (!SelectRelation(session)) return false;
            std::error_code ec;
            const fs::path target = fs::path(folder) / kHostSessionPrintFile;
            fs::remove(target, ec);
            // The printer spools into the session's folder; the document
            // then takes its name there.
            const std::string before = KvGetPrintFolder(), spooledBefore = KvLastPrintFile();
            KvSetPrintFolder(folder);
            KvQueueDialogAnswer({{}, true, {}});
            session.View().OnCmdMsg(SSymViewEdit::CmdPrintSelection, CN_COMMAND, nullptr, nullptr);
            const std::string printed = KvLastPrintFile();
            KvSetPrintFolder(before);
            if (printed.empty() || printed == spooledBefore || !fs::exists(printed, ec)) return false;
            fs::rename(printed, target, ec);
            return !ec;
          }};
}
