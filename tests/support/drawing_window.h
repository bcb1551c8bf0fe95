// One editing window over a diagram of a session of its own (as the window
// sessions play them, TEditingWindows), where a test draws as a person
// would: shapes with the toolbar's tools, links with the link tool, menu
// commands, the format sheet and the layout dialog answered by script,
// corners dragged and keys pressed. Points are the diagram's; a drag may
// leave the window, a press must land in it.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kvcore/sdlg.h"
#include "kvcore/spropertysheet.h"
#include "support/canonical_dump.h"
#include "support/edit_input.h"
#include "support/editing_windows.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symviewedit.h"
#include "sym/links/symlinkbase.h"
#include "sym/tools/symtoollink.h"

class TDrawingWindow : public TEditingWindows {
 public:
  using V = SSymViewEdit;
  static constexpr UINT kRectangleTool = V::CmdToolFirst + 6;
  static constexpr UINT kEllipseTool = V::CmdToolFirst + 7;
  static constexpr UINT kTextTool = V::CmdToolFirst + 13;

  explicit TDrawingWindow(HWND frame) : TEditingWindows(frame) {}
  ~TDrawingWindow() {
    // The links and their end symbols hold each other.
    CloseWindows();
    SCurrentContextChange outside(static_cast<ISRepSession*>(m_session), nullptr);
    for (SSymBase* s : LiveSymbols(m_d[0], false))
      if (auto* l = dynamic_cast<SSymLinkBase*>(s)) {
        l->DetachEnd(0);
        l->DetachEnd(1);
      }
  }

  SSymViewEdit* View() { return m_v[0]; }
  SSymDiagramImpl* Diagram() { return m_d[0]; }
  ISRepSession* Session() { return m_session; }
  std::vector<SSymBase*> Top() { return LiveSymbols(m_d[0], true); }
  POINT At(const SSymPoint& p) { return ClientOf(m_v[0], p); }

  void Play(std::vector<KvInputItem> items) { EXPECT_TRUE(PlayInWindow(m_v[0], std::move(items))); }
  bool Command(UINT id) { return ChooseCommand(m_v[0], id); }
  // A shape drawn with its tool, dragged from one diagram point to another.
  SSymBase* Draw(UINT tool, const SSymPoint& from, const SSymPoint& to) {
    const std::vector<SSymBase*> before = Top();
    EXPECT_TRUE(Command(tool));
    Play(DragScript(At(from), At(to)));
    EXPECT_TRUE(Command(V::CmdToolPointer));
    return Added(before);
  }
  // A link drawn with the link tool: pressed at the first point, released
  // at the second, each point after that clicked (the last one on the
  // symbol the link ends on).
  SSymLinkBase* Link(const std::vector<SSymPoint>& through) {
    const std::vector<SSymBase*> before = Top();
    m_v[0]->SetTool(&SSymToolLinkSym::__clsinf, 0);
    std::vector<KvInputItem> script{Mouse(0, WM_LBUTTONDOWN, At(through[0]))};
    DWORD t = 0;
    for (std::size_t i = 1; i < through.size(); ++i) {
      script.push_back(Move(t += 10, At(through[i])));
      if (i > 1) script.push_back(Mouse(t += 10, WM_LBUTTONDOWN, At(through[i])));
      script.push_back(Mouse(t += 10, WM_LBUTTONUP, At(through[i])));
      t += 400;  // (no double click)
    }
    Play(script);
    EXPECT_TRUE(Command(V::CmdToolPointer));
    return dynamic_cast<SSymLinkBase*>(Added(before));
  }
  // The symbol clicked, then its corner at `corner` dragged by (dx, dy) pixels.
  void Resize(SSymBase* symbol, const SSymPoint& corner, LONG dx, LONG dy) {
    Play(Click(At(symbol->GetClipRect(0, 0).GetCenter())));
    const POINT from = At(corner);
    Play(DragScript(from, POINT{from.x + dx, from.y + dy}));
  }
  // The format sheet opened by `command`, a control worked and OK.
  void Sheet(UINT command, KvControlAction work) {
    KvDialogAnswer answer;
    answer.ok = true;
    answer.actions.push_back(work);
    KvQueueDialogAnswer(answer);
    EXPECT_TRUE(Command(command));
    KvDialogReset();
  }
  std::string Dump() {
    TObjectNames names;
    return CanonicalDump(m_d[0], names);
  }

 private:
  // The top-level symbol that was not there before.
  SSymBase* Added(const std::vector<SSymBase*>& before) {
    for (SSymBase* s : Top())
      if (std::find(before.begin(), before.end(), s) == before.end()) return s;
    ADD_FAILURE() << "nothing was drawn";
    return nullptr;
  }
};
