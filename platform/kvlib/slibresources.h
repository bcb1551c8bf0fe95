// The user-interface library's own resources. Menu 101 holds the grid
// pages' pop-up menus; its fifth pop-up (position 4) holds the select menu
// (position 0: "Select All", and "Select All Tabs" 1207 below a separator)
// and the unselect menu (position 1: "Unselect All", and "Unselect All
// Tabs" 1208 below a separator). They are found while the library's module
// state is current (SKvLibGetModuleState).
#pragma once

#include "win/windef.h"

// The library's instance handle.
HINSTANCE SKvLibInstance();
// Registers the resources with the library's module (once; the module
// state does it when it is first asked for).
void SKvLibRegisterResources();

constexpr UINT SKvLibGridMenuId = 101;
constexpr int SKvLibSelectMenusPos = 4;
