// The selection commands' steps of the main job's editing session: two
// entities aligned on their tops, then grouped, then another entity brought
// to the front, each one undo step of the selection's own operation; then
// what that entity is connected to selected, the entity protected, left out
// of a select-all and its move, and unprotected again.
#include "apps/symhost/session/sessionsheet.h"

#include <vector>

#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"

namespace {

LONG TopOf(ISSymbol* s) { return s->GetClipRect(0, 0).GetMaxY(); }

// The model's entities (its symbols that are not links), in the session's order.
std::vector<ISSymbol*> Entities(SHostEditSession& session) {
  std::vector<ISSymbol*> out;
  SHostModelDiagram* model = session.Diagram().Model();
  for (ISSymbol* s : session.Symbols())
    if (!model->IsLink(s)) out.push_back(s);
  return out;
}

// The first entity and the first after it whose top differs: aligning their
// tops then moves one of them. Empty when every top is the same.
std::vector<ISSymbol*> TwoAtDifferentHeights(SHostEditSession& session) {
  const std::vector<ISSymbol*> entities = Entities(session);
  for (std::size_t i = 1; i < entities.size(); ++i)
    if (TopOf(entities[i]) != TopOf(entities[0])) return {entities[0], entities[i]};
  return {};
}

void SelectOnly(SHostEditSession& session, const std::vector<ISSymbol*>& symbols) {
  SSymSelection* selection = session.View().GetSelection();
  selection->Clear(1);
  for (ISSymbol* s : symbols) selection->Add(s, 1);
}

// The first entity the diagram holds itself (not inside the group), or null.
ISSymbol* LooseEntity(SHostEditSession& session) {
  for (ISSymbol* e : Entities(session)) {
    SComOut<ISSymOwner> owner;
    if (e->GetOwner(&owner) == S_OK && owner && SComWrap<ISSymbol>(owner.Get()).IsNull()) return e;
  }
  return nullptr;
}

// The command target of the window's selection, whose handlers the steps
// call as the window's commands do.
SSymSelectionDispatch* Commands(SHostEditSession& session) {
  return dynamic_cast<SSymSelectionDispatch*>(session.View().GetSelectionCmdTarget());
}

// Selects the loose entity alone and runs a command of the selection: the
// entity, or null when there is none or no command target.
ISSymbol* OnLooseEntity(SHostEditSession& session, void (SSymSelectionDispatch::*command)()) {
  ISSymbol* e = LooseEntity(session);
  SSymSelectionDispatch* commands = Commands(session);
  if (!e || !commands) return nullptr;
  SelectOnly(session, {e});
  (commands->*command)();
  return e;
}

// How far up the select-all step moves the selection (diagram units; y
// grows upward): far enough that the entity left behind shows.
constexpr LONG kNudgeUp = 6000;

}  // namespace

std::vector<SHostSessionAction> SHostCommandScript() {
  return {
      {SString(u"Align the tops of two entities"),
       [](SHostEditSession& s) {
         const std::vector<ISSymbol*> two = TwoAtDifferentHeights(s);
         if (two.empty()) return false;
         SelectOnly(s, two);
         return s.View().GetSelection()->Align(SSymSelection::AlignTop) == S_OK;
       }},
      {SString(u"Group the two aligned entities"),
       [](SHostEditSession& s) { return s.View().GetSelection()->Group() == S_OK; }},
      {SString(u"Bring an entity outside the group to the front"),
       [](SHostEditSession& s) {
         for (ISSymbol* e : Entities(s)) {
           SComOut<ISSymOwner> owner;
           // A member of the group would bring the whole group.
           if (e->GetOwner(&owner) != S_OK || !owner || !SComWrap<ISSymbol>(owner.Get()).IsNull()) continue;
           SelectOnly(s, {e});
           return s.View().GetSelection()->SendToFront() == S_OK;
         }
         return false;
       }},
      {SString(u"Select what an entity is connected to: its relations and their far ends"),
       [](SHostEditSession& s) {
         return OnLooseEntity(s, &SSymSelectionDispatch::OnSelectConnected) &&
                s.View().GetSelection()->GetCount() > 1;
       }},
      {SString(u"Protect the entity: it leaves the selection"),
       [](SHostEditSession& s) {
         ISSymbol* e = OnLooseEntity(s, &SSymSelectionDispatch::OnProtectSymbol);
         return e && e->IsProtected() && s.View().GetSelection()->GetCount() == 0;
       }},
      {SString(u"Select all and move: the protected entity is neither selected nor moved"),
       [](SHostEditSession& s) {
         ISSymbol* e = LooseEntity(s);
         if (!e) return false;
         const SSymRect before = e->GetClipRect(0, 0);
         s.View().OnSelectAll();
         SSymSelection* selection = s.View().GetSelection();
         if (selection->GetCount() == 0 || selection->Contains(e)) return false;
         return selection->MoveBy(SSymSize(0, kNudgeUp), 1, 0) == S_OK && e->GetClipRect(0, 0) == before;
       }},
      {SString(u"Unprotect every symbol: the entity alone is selected"),
       [](SHostEditSession& s) {
         ISSymbol* e = LooseEntity(s);
         if (!e || !Commands(s)) return false;
         Commands(s)->OnUnprotectSymbol();
         SSymSelection* selection = s.View().GetSelection();
         return !e->IsProtected() && selection->GetCount() == 1 && selection->Contains(e);
       }},
  };
}
