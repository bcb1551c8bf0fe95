// The tool base, the view state guard, the shared capture answers and the
// pointer tool's class record.
#include "sym/tools/symtool.h"

#include <utility>

#include "kvcore/smodulestate.h"
#include "kvcore/stoolbar.h"
#include "sym/diagram/symview.h"
#include "sym/symbol/symintfowner.h"
#include "sym/tools/symtoolhost.h"
#include "win/wininput.h"
#include "win/winres.h"
#include "win/winuser.h"

// Ties a tool to the window it serves and supplies its cursor and default capture answers.
// Activate stores the window and its diagram's session, and Disactivate drops both; the selection
// helpers forward to the stored window in between. The view state guard keeps its own window
// pointer, so its Bind and Release do not depend on a tool being active. The restore flag is a
// single variable shared by all tools.
KV_IMPLEMENT_CLASSINFO(SSymToolBase, SObject);
KV_IMPLEMENT_DYNCREATE(SSymToolPointer, SSymToolBase);

namespace {
int g_bRestoreTool = 0;

HCURSOR LoadToolCursor(LPCWSTR name, SModuleState* module) {
  // The scope object keeps the module current until the load has returned. With no module the
  // handle is null, which makes LoadCursorW look among the system's predefined cursors.
  SSetModuleState scope(module);
  return LoadCursorW(module ? module->GetResourceHandle() : nullptr, name);
}
}  // namespace

// ---- the tool base --------------------------------------------------------------------------------

SSymToolBase::SSymToolBase(unsigned int id, SModuleState* module)
    : m_hCursor(LoadToolCursor(MAKEINTRESOURCEW(id), module)) {}

SSymToolBase::SSymToolBase(const char16_t* name, SModuleState* module)
    : m_hCursor(name ? LoadToolCursor(name, module) : nullptr) {}

SSymToolBase::~SSymToolBase() = default;

void SSymToolBase::SetRestoreTool(int restore) { g_bRestoreTool = restore; }
int SSymToolBase::IsRestoreTool() { return g_bRestoreTool; }

void SSymToolBase::Activate(ISSymToolHost* view) {
  // An early return leaves the window and session of an earlier activation in place.
  if (!view || SToolBar::IsButtonDblClicked()) return;
  m_pView = view;
  SComWrap<ISRepSession, &IID_ISRepSession> session;
  if (SSymView* v = GetDiagramView())
    if (ISSymDiagram* diagram = v->GetDiagramPtr()) diagram->GetSession(&session);
  // Without a diagram the local wrapper is still empty, so a session kept from an earlier window
  // is replaced by null.
  m_session = session;
  // The same position again: the window asks the new tool for its cursor.
  POINT at{};
  if (GetCursorPos(&at)) SetCursorPos(at.x, at.y);
}

void SSymToolBase::Disactivate() {
  if (!m_pView) return;
  m_pView = nullptr;
  m_session.Reset();
}

void SSymToolBase::SetCursor(const char16_t* name, SModuleState* module) {
  m_hCursor = name ? LoadToolCursor(name, module) : nullptr;
}

void SSymToolBase::SetCursor(unsigned int id, SModuleState* module) {
  m_hCursor = LoadToolCursor(MAKEINTRESOURCEW(id), module);
}

int SSymToolBase::SetCursor(const SSymPoint&, SMouseFlags, HCURSOR* cursor) {
  if (cursor) *cursor = m_hCursor;
  return 1;
}

void SSymToolBase::ClearSelection() {
  if (m_pView) m_pView->ClearSelection();
}

void SSymToolBase::SelectSymbol(ISSymbol* symbol, int exclusive) {
  if (m_pView) m_pView->SelectSymbol(symbol, exclusive);
}

int SSymToolBase::SelectionContains(ISSymbol* symbol) const {
  return m_pView ? m_pView->SelectionContains(symbol) : 0;
}

SSymView* SSymToolBase::GetDiagramView() const { return SSymToolDiagramView(m_pView); }

// ---- the shared capture answers ------------------------------------------------------------------

DWORD SSymToolCapture::CaptureQueryContinue(UINT message, SMouseFlags, const SSymPoint&) {
  if (message == WM_RBUTTONDOWN) return Cancel;
  if (message == WM_LBUTTONUP) return Drop;
  return Continue;
}

// ---- the view state guard ------------------------------------------------------------------------

int SSymToolViewState::Bind(ISSymToolHost* view) {
  // Must come before the state is read: binding the same window twice would otherwise save the bit
  // this guard had cleared, and the original 1 would be lost.
  Release();
  SSymView* v = SSymToolDiagramView(view);
  if (!v) {
    m_bSaved = 1;
    return 0;
  }
  m_pView = view;
  const int state = v->GetState();
  m_bSaved = (state & Flag) ? 1 : 0;
  // State 0x13 becomes 0x03 with 1 saved, and the answer is 0; Release later turns 0x03 back into
  // 0x13.
  v->SetState(state & ~Flag);
  return m_bSaved ? 0 : 1;
}

void SSymToolViewState::Release() {
  if (!m_pView) return;
  // Starts from the window's present state, so changes made to other bits since Bind survive.
  if (SSymView* v = SSymToolDiagramView(m_pView)) v->SetState(m_bSaved ? (v->GetState() | Flag) : (v->GetState() & ~Flag));
  m_pView = nullptr;
}
