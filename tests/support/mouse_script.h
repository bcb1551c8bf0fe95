// Scripts of the headless mouse and keys for tests that play input into a
// window: times are milliseconds after the script starts, points client
// points of the window the script is played to.
#pragma once

#include <cstddef>
#include <vector>

#include "win/winuser.h"

inline KvInputItem Move(DWORD dt, POINT at) { return KvMouseItem(dt, WM_MOUSEMOVE, at.x, at.y); }
inline KvInputItem Mouse(DWORD dt, UINT message, POINT at) { return KvMouseItem(dt, message, at.x, at.y); }
inline KvInputItem Key(DWORD dt, UINT message, UINT key) { return KvKeyItem(dt, message, key); }

// A press at `from`, moves in four steps to `to` and the release there.
inline std::vector<KvInputItem> DragScript(POINT from, POINT to, UINT down = WM_LBUTTONDOWN,
                                           UINT up = WM_LBUTTONUP) {
  std::vector<KvInputItem> s{Mouse(0, down, from)};
  for (int i = 1; i <= 4; ++i)
    s.push_back(Move(DWORD(10 * i), {from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4}));
  s.push_back(Mouse(50, up, to));
  return s;
}

inline std::vector<KvInputItem> Click(POINT at) { return {Mouse(0, WM_LBUTTONDOWN, at), Mouse(5, WM_LBUTTONUP, at)}; }

// Pressed at the first point, released at the second, each next one
// clicked (far enough apart that no two clicks make a double click): a
// line or a link drawn with its tool through the points.
inline std::vector<KvInputItem> ClickedThrough(const std::vector<POINT>& through) {
  std::vector<KvInputItem> script{Mouse(0, WM_LBUTTONDOWN, through[0])};
  DWORD t = 0;
  for (std::size_t i = 1; i < through.size(); ++i) {
    script.push_back(Move(t += 10, through[i]));
    if (i > 1) script.push_back(Mouse(t += 10, WM_LBUTTONDOWN, through[i]));
    script.push_back(Mouse(t += 10, WM_LBUTTONUP, through[i]));
    t += 400;
  }
  return script;
}
