// The context menu's step of the main job's editing session: a right click
// on an entity with the headless mouse, and "Select Connected Symbols"
// chosen from the menu the window opens there: the entity's relations and
// their far ends join it in the selection.
#include "apps/symhost/session/sessionsheet.h"

#include <vector>

#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "win/wingdi.h"
#include "win/wininput.h"
#include "win/winmenu.h"
#include "win/winuser.h"

namespace {

// The first entity whose centre the window shows and that a click there
// takes itself (not a group holding it), or null.
ISSymbol* ShownEntity(SHostEditSession& session) {
  SHostModelDiagram* model = session.Diagram().Model();
  SSymViewEdit& view = session.View();
  RECT client{};
  ::GetClientRect(view.GetSafeHwnd(), &client);
  for (ISSymbol* s : session.Symbols()) {
    if (model->IsLink(s)) continue;
    const SSymPoint centre = s->GetClipRect(0, 0).GetCenter();
    if (::PtInRect(&client, view.GetCanvas().VPtoDP(centre)) && view.HitTest(centre, 0, nullptr) == s) return s;
  }
  return nullptr;
}

// A right click at the symbol's centre, the menu answered with `command`;
// true when a menu was shown and the command chosen in it.
bool RightClickChoosing(SSymViewEdit& view, ISSymbol* symbol, UINT command) {
  POINT at = view.GetCanvas().VPtoDP(symbol->GetClipRect(0, 0).GetCenter());
  ::ClientToScreen(view.GetSafeHwnd(), &at);
  const std::size_t shown = ::KvMenuLog().size();
  ::KvScriptMenuAnswers({command});
  const DWORD t = ::GetTickCount() + 1000;  // no earlier press makes it a double click
  if (!::KvPlayInput({KvMouseItem(t, WM_RBUTTONDOWN, at.x, at.y), KvMouseItem(t + 50, WM_RBUTTONUP, at.x, at.y)}))
    return false;
  // The clicks, then the command the menu posted to the window.
  MSG msg{};
  while (::KvPendingInput() > 0 && ::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  ::KvClearInput();
  return ::KvMenuLog().size() > shown && ::KvMenuLog().back().answer == command;
}

}  // namespace

std::vector<SHostSessionAction> SHostMenuScript() {
  return {
      {SString(u"Right click on an entity: Select Connected Symbols, from its context menu"),
       [](SHostEditSession& s) {
         ISSymbol* entity = ShownEntity(s);
         if (!entity || !RightClickChoosing(s.View(), entity, SSymSelectionDispatch::CmdSelectConnected)) return false;
         // The entity and at least one relation of it are selected.
         SSymSelection* selection = s.View().GetSelection();
         return selection->Contains(entity) && selection->GetCount() > 1;
       }},
  };
}
