// The clipboard messages of an edit field: WM_CLEAR deletes the selection;
// WM_CUT, WM_COPY and WM_PASTE are taken and leave the text as it is (the
// fields of this window layer keep no clipboard text of their own).
#pragma once

#include "win/windef.h"

constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
