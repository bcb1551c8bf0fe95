// A person at an editing window, scripted: clicks and drags (mouse_script.h),
// keys and typed text, played with PlayInWindow (tools_fixture.h) through
// the window system's input queue and dispatched as the host's message loop
// would (so that the window's own handlers, its tools' mouse captures, its
// drags and the modal loops they start read them), and menu
// commands sent as a menu sends them, only while their update enables them.
// Mouse points are client points of the window the script is played at; a
// point outside it lands wherever it lies on the screen (another window).
#pragma once

#include <string>
#include <vector>

#include "kvcore/scmdtarget.h"
#include "support/mouse_script.h"
#include "support/tools_fixture.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symviewedit.h"
#include "win/winuser.h"

// The modifier keys held around a script.
enum TKeys : unsigned { KeysNone = 0, KeysShift = 1, KeysControl = 2 };

// A key pressed `repeat` times.
inline std::vector<KvInputItem> KeyScript(UINT key, int repeat = 1) {
  std::vector<KvInputItem> s;
  for (int i = 0; i < repeat; ++i) {
    s.push_back(KvKeyItem(DWORD(10 * i), WM_KEYDOWN, key));
    s.push_back(KvKeyItem(DWORD(10 * i + 5), WM_KEYUP, key));
  }
  return s;
}

// Text typed, one character message a letter.
inline std::vector<KvInputItem> TypeScript(const std::u16string& text) {
  std::vector<KvInputItem> s;
  DWORD t = 0;
  for (char16_t c : text) s.push_back(KvKeyItem(t += 5, WM_CHAR, UINT(c)));
  return s;
}

// The script with the modifier keys held from before its first item to
// after its last.
inline std::vector<KvInputItem> WithKeys(std::vector<KvInputItem> script, unsigned keys) {
  if (!keys) return script;
  std::vector<KvInputItem> s;
  if (keys & KeysShift) s.push_back(KvKeyItem(0, WM_KEYDOWN, VK_SHIFT));
  if (keys & KeysControl) s.push_back(KvKeyItem(0, WM_KEYDOWN, VK_CONTROL));
  DWORD last = 0;
  for (KvInputItem i : script) {
    i.time += 1;
    last = i.time;
    s.push_back(i);
  }
  if (keys & KeysControl) s.push_back(KvKeyItem(last + 5, WM_KEYUP, VK_CONTROL));
  if (keys & KeysShift) s.push_back(KvKeyItem(last + 5, WM_KEYUP, VK_SHIFT));
  return s;
}

// One script after another, the second starting after the first ends.
inline std::vector<KvInputItem> Then(std::vector<KvInputItem> first, const std::vector<KvInputItem>& second) {
  const DWORD start = first.empty() ? 0 : first.back().time + 10;
  for (KvInputItem i : second) {
    i.time += start;
    first.push_back(i);
  }
  return first;
}

// A menu command chosen: its update asked first (a command no handler
// serves is disabled), and the command sent only when enabled. True when it
// was sent.
inline bool ChooseCommand(SSymViewEdit* v, UINT id) {
  SCmdUI ui;
  ui.m_nID = id;
  ui.DoUpdate(v, TRUE);
  if (!ui.m_bEnabled) return false;
  v->SendMessage(WM_COMMAND, id, 0);
  return true;
}

// A diagram point of the window as a client point, and back.
inline POINT ClientOf(SSymView* v, const SSymPoint& p) { return v->GetCanvas().VPtoDP(p); }
inline SSymPoint DiagramPointOf(SSymView* v, POINT client) { return v->GetCanvas().DPtoVP(client); }
