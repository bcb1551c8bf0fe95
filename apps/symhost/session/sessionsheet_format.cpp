// The format painter's step of the main job's editing session: the format
// of an entity that an earlier step filled and shadowed is copied and given
// to an entity of another fill, as one undo step.
#include "apps/symhost/session/sessionsheet.h"

#include <vector>

#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symintfformat.h"

namespace {

DWORD FillOf(ISSymbol* s) {
  SComWrap<ISSymBrush> brush(s);
  return brush.IsNull() ? 0 : brush->GetBrush().m_color.GetColor();
}
SHORT ShadowOf(ISSymbol* s) {
  SComWrap<ISSymShadow> shadow(s);
  return shadow.IsNull() ? 0 : shadow->GetShadowStyle();
}

// Selects the symbol alone; false when the window does not take it.
bool SelectAlone(SHostEditSession& session, ISSymbol* s) {
  SSymSelection* selection = session.View().GetSelection();
  selection->Clear(1);
  selection->Add(s, 1);
  return selection->GetCount() == 1 && selection->Contains(s);
}

// The model's entities the window selects, the shadowed ones first.
std::vector<ISSymbol*> Candidates(SHostEditSession& session) {
  std::vector<ISSymbol*> shadowed, plain;
  SHostModelDiagram* model = session.Diagram().Model();
  for (ISSymbol* s : session.Symbols()) {
    if (model->IsLink(s) || !SelectAlone(session, s)) continue;
    (ShadowOf(s) > 0 ? shadowed : plain).push_back(s);
  }
  shadowed.insert(shadowed.end(), plain.begin(), plain.end());
  return shadowed;
}

bool PaintFormat(SHostEditSession& session) {
  auto* commands = dynamic_cast<SSymSelectionDispatch*>(session.View().GetSelectionCmdTarget());
  const std::vector<ISSymbol*> entities = Candidates(session);
  if (!commands || entities.empty()) return false;
  ISSymbol* source = entities.front();
  for (ISSymbol* target : entities) {
    if (FillOf(target) == FillOf(source) && ShadowOf(target) == ShadowOf(source)) continue;
    SelectAlone(session, source);
    commands->OnGetFormat();
    SelectAlone(session, target);
    commands->OnSetFormat();
    return FillOf(target) == FillOf(source) && ShadowOf(target) == ShadowOf(source);
  }
  return false;
}

}  // namespace

std::vector<SHostSessionAction> SHostFormatScript() {
  return {{SString(u"Format painter: the format of a shadowed entity copied onto another"), &PaintFormat}};
}
