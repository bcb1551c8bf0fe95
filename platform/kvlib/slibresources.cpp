#include "kvlib/slibresources.h"

#include "win/winloader.h"
#include "win/winmenu.h"
#include "win/winres.h"

namespace {
const char s_moduleMarker = 0;

constexpr UINT P = MF_POPUP;
constexpr UINT S = MF_SEPARATOR;

// Positions 0 to 3 are kept for the grids' other pop-ups, which are built
// by their windows; only the select menus are loaded from here.
const KvMenuTemplateItem kGridMenus[] = {
    {0, P, 0, u"Grid"},
    {0, P, 0, u"Row"},
    {0, P, 0, u"Column"},
    {0, P, 0, u"Cell"},
    {0, P, 0, u"Select"},
    {1, P, 0, u"Select"},
    {2, 0, 1200, u"Select &All"},
    {2, S, 0, nullptr},
    {2, 0, 1207, u"Select All &Tabs"},
    {1, P, 0, u"Unselect"},
    {2, 0, 1201, u"&Unselect All"},
    {2, S, 0, nullptr},
    {2, 0, 1208, u"Unselect All T&abs"},
};
}  // namespace

HINSTANCE SKvLibInstance() { return KvModuleHandleFromAddress(&s_moduleMarker); }

void SKvLibRegisterResources() {
  static const bool registered =
      KvRegisterResource(SKvLibInstance(), RT_MENU, MAKEINTRESOURCEW(SKvLibGridMenuId), kGridMenus, sizeof kGridMenus);
  (void)registered;
}
