// The data steps of the main job's editing session: the creation tools'
// box and text grouped, the group copied and pasted through the clipboard, the paste undone and redone, the pasted copy
// dragged with the mouse into a second editing window, and deleted there.
#include <algorithm>
#include <string_view>

#include "apps/symhost/hostviewpng.h"
#include "apps/symhost/model/hostmodel.h"
#include "apps/symhost/session/sessionsheet.h"
#include "sym/composite/symgroup.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/shapes/symtext.h"
#include "sym/subobjects/symsubmulti.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfhost.h"

namespace {

// How far inside an attribute line's upper-left corner the click that
// edits it lands (diagram units).
constexpr LONG kLineInset = 150;

// The window's command target for the selection's commands, or null.
SSymSelectionDispatch* Commands(SSymViewEdit& view) {
  return dynamic_cast<SSymSelectionDispatch*>(view.GetSelectionCmdTarget());
}

// The diagram's top-level groups, in stacking order (not counted).
std::vector<ISSymbol*> Groups(ISSymDiagram* diagram) {
  std::vector<ISSymbol*> out;
  for (ISSymbol* s : SSymViewEdit::DiagramSymbols(diagram))
    if (s->GetSymbolType() == SSymGroup::TypeCode) out.push_back(s);
  return out;
}

// A second editing window beside the session's, over a second diagram of
// the session's repository session; the window shows what the first shows
// of its own diagram (the same size, scale and scrolling).
class SecondWindow {
 public:
  explicit SecondWindow(SHostEditSession& session) : m_session(session) {}
  ~SecondWindow() { Close(); }
  SecondWindow(const SecondWindow&) = delete;
  SecondWindow& operator=(const SecondWindow&) = delete;

  // Opens the window (once); false when it cannot be made.
  bool Open() {
    if (m_view) return true;
    SHostDiagram& first = m_session.Diagram();
    m_diagram = SHostModelDiagram::Create(first.Session());
    if (!m_diagram) return false;
    m_view = new SSymViewEdit();
    if (!m_view->CreateEx(0, nullptr, u"", WS_VISIBLE, RECT{0, 0, 64, 64}, nullptr, 0)) {
      delete m_view;
      m_view = nullptr;
      return false;
    }
    m_view->SetDiagram(m_diagram->Diagram());
    m_view->OnActivate(1);
    SHostFitDiagramWindow(first, *m_view);
    // To the right of the first window, clear of it.
    RECT beside{}, own{};
    ::GetWindowRect(m_session.View().GetSafeHwnd(), &beside);
    ::GetWindowRect(m_view->GetSafeHwnd(), &own);
    ::MoveWindow(m_view->GetSafeHwnd(), beside.right + kGap, beside.top, own.right - own.left, own.bottom - own.top,
                 TRUE);
    m_session.ShowBeside(m_view);
    return true;
  }
  void Close() {
    m_session.ShowBeside(nullptr);
    if (m_view) m_view->DestroyWindow();  // the window object goes with its window
    m_view = nullptr;
    if (m_diagram) m_diagram->Release();
    m_diagram = nullptr;
  }
  SSymViewEdit* View() const { return m_view; }
  ISSymDiagram* Diagram() const { return m_diagram ? m_diagram->Diagram() : nullptr; }

 private:
  static constexpr int kGap = 40;  // pixels between the windows
  SHostEditSession& m_session;
  SHostModelDiagram* m_diagram = nullptr;  // counted
  SSymViewEdit* m_view = nullptr;
};

// The last top-level symbol of the diagram made of class T (not counted), or null.
template <class T>
ISSymbol* LastOf(ISSymDiagram* diagram) {
  ISSymbol* found = nullptr;
  for (ISSymbol* s : SSymViewEdit::DiagramSymbols(diagram))
    if (dynamic_cast<T*>(SSymBase::FromInterface(s))) found = s;
  return found;
}

// The box and the text that the creation tools made, grouped: one group
// more, the selection.
bool GroupToolSymbols(SHostEditSession& session) {
  SSymViewEdit& view = session.View();
  ISSymbol* box = LastOf<SSymRectangle>(view.GetDiagramPtr());
  ISSymbol* text = LastOf<SSymText>(view.GetDiagramPtr());
  if (!box || !text) return false;
  const std::size_t before = Groups(view.GetDiagramPtr()).size();
  view.ClearSelection();
  view.SelectSymbol(box, 1);
  view.SelectSymbol(text, 0);
  SSymSelectionDispatch* commands = Commands(view);
  if (!commands) return false;
  commands->OnLayoutGroup();
  SSymSelection* selection = view.GetSelection();
  return Groups(view.GetDiagramPtr()).size() == before + 1 && selection->GetCount() == 1 &&
         selection->GetAt(0)->GetSymbolType() == SSymGroup::TypeCode;
}

// The selected group copied with the copy command: nothing changes.
bool CopyGroup(SHostEditSession& session) {
  SSymViewEdit& view = session.View();
  SSymSelection* selection = view.GetSelection();
  SSymSelectionDispatch* commands = Commands(view);
  if (!commands || selection->GetCount() != 1 || selection->GetAt(0)->GetSymbolType() != SSymGroup::TypeCode)
    return false;
  commands->OnCopy();
  return selection->GetCount() == 1;
}

// The paste command: one more group, the selection.
bool PasteGroup(SHostEditSession& session) {
  SSymViewEdit& view = session.View();
  const std::size_t before = Groups(view.GetDiagramPtr()).size();
  view.OnPaste();
  const std::vector<ISSymbol*> after = Groups(view.GetDiagramPtr());
  SSymSelection* selection = view.GetSelection();
  return after.size() == before + 1 && selection->GetCount() == 1 &&
         std::count(after.begin(), after.end(), selection->GetAt(0)) == 1;
}

// The pasted group (the last group: the undo and redo of the paste left
// it unselected) pressed on at its centre and pulled with the mouse into
// the second window, Shift held once it moves: a move. The copy lands in
// the second window on the place where the first shows it, and leaves the
// first window.
bool DragToSecondWindow(SHostEditSession& session, SecondWindow& second) {
  SSymViewEdit& view = session.View();
  const std::vector<ISSymbol*> groups = Groups(view.GetDiagramPtr());
  if (groups.size() < 2) return false;
  ISSymbol* dragged = groups.back();
  const std::size_t groupsBefore = groups.size();
  if (!second.Open()) return false;
  SSymRect rect = dragged->GetClipRect(0, 0);
  rect.Normalize();
  POINT from = view.GetCanvas().VPtoDP(rect.GetCenter());
  POINT to = from;
  ::ClientToScreen(view.GetSafeHwnd(), &from);
  ::ClientToScreen(second.View()->GetSafeHwnd(), &to);
  const DWORD t = ::GetTickCount() + 1000;
  std::vector<KvInputItem> items{
      KvMouseItem(t, WM_LBUTTONDOWN, from.x, from.y),
      KvMouseItem(t + 10, WM_MOUSEMOVE, from.x + 30, from.y + 30),
      KvKeyItem(t + 20, WM_KEYDOWN, VK_SHIFT),
      KvMouseItem(t + 30, WM_MOUSEMOVE, to.x - 5, to.y),
      KvMouseItem(t + 40, WM_MOUSEMOVE, to.x, to.y),
      KvMouseItem(t + 50, WM_MOUSEMOVE, to.x + 2, to.y),
      KvMouseItem(t + 60, WM_LBUTTONUP, to.x + 2, to.y),
      KvKeyItem(t + 70, WM_KEYUP, VK_SHIFT),
  };
  if (!SHostPlayInput(items)) return false;
  // Arrived in the second window, gone from the first.
  return Groups(second.Diagram()).size() == 1 && Groups(view.GetDiagramPtr()).size() == groupsBefore - 1;
}

// The delete command in the second window over the group that arrived
// there (the drop selected it): the second diagram is empty again.
bool DeleteInSecondWindow(SecondWindow& second) {
  SSymViewEdit* view = second.View();
  SSymSelectionDispatch* commands = view ? Commands(*view) : nullptr;
  if (!commands || view->GetSelection()->GetCount() != 1) return false;
  commands->OnDelete();
  return SSymViewEdit::DiagramSymbols(second.Diagram()).GetCount() == 0 && view->GetSelection()->GetCount() == 0;
}

// ---- an attribute renamed in place ----------------------------------------------------------------

// The first attribute line of the model's entities (a compartment showing
// an attribute's name and type) that shows a name, with its entity.
SSymSubObjTextMulti* FirstAttributeLine(SHostEditSession& session, ISSymbol*& entity) {
  for (ISSymbol* s : session.Symbols()) {
    SComWrap<ISSymSubSym> compartments(s);
    if (compartments.IsNull()) continue;
    STable<SSymSubsFonts*> list;
    compartments->GetSubSymList(list, 1);
    for (int i = 0; i < list.GetCount(); ++i) {
      auto* line = dynamic_cast<SSymSubObjTextMulti*>(list[i]);
      if (!line || line->IsHidden() || line->IsEmpty() || !line->GetObject()) continue;
      entity = s;
      return line;
    }
  }
  return nullptr;
}

SString NameOf(ISRepObject* object) {
  SRepVariant value;
  return object && object->GetAttribute(SHostId::Name, &value) == S_OK ? value.GetAsText() : SString();
}

// The attribute line's name edited in place, as the in-place timer starts
// it after a second click on the line of the selected entity: the field
// that the Name attribute's editor asks for opens over the line with the
// name selected, a new name (the old one with "Id" on the end) is typed
// over it and Enter commits it.
bool RenameAttribute(SHostEditSession& session) {
  SSymViewEdit& view = session.View();
  ISSymbol* entity = nullptr;
  SSymSubObjTextMulti* line = FirstAttributeLine(session, entity);
  if (!line) return false;
  ISRepObject* attribute = line->GetObject();
  const SString renamed = NameOf(attribute) + SString(u"Id");
  SSymRect rect = line->GetClipRect(0, 0);
  rect.Normalize();
  // On the line's text, a little inside its upper-left corner.
  const SSymPoint at(rect.x1 + kLineInset, rect.y1 - kLineInset);
  view.ClearSelection();
  view.SelectSymbol(entity, 1);
  // The keys wait in the input until the editor reads them.
  std::vector<KvInputItem> keys;
  DWORD t = ::GetTickCount() + 100;
  for (const char16_t c : std::u16string_view(renamed.c_str())) keys.push_back(KvKeyItem(t += 20, WM_CHAR, UINT(c)));
  keys.push_back(KvKeyItem(t += 20, WM_KEYDOWN, VK_RETURN));
  keys.push_back(KvKeyItem(t += 20, WM_KEYUP, VK_RETURN));
  if (!::KvPlayInput(keys)) return false;
  const int started = view.EnableEditInPlace(entity, at);
  ::KvClearInput();
  return started && NameOf(attribute) == renamed;
}

}  // namespace

std::vector<SHostSessionAction> SHostInPlaceScript() {
  return {{SString(u"Rename an attribute in place: a new name typed in its field, Enter"), &RenameAttribute}};
}

void SHostPlayDataSteps(SHostEditSession& session) {
  SecondWindow second(session);
  session.Play({SString(u"Group the new box and the text"), &GroupToolSymbols});
  session.Play({SString(u"Copy the group"), &CopyGroup});
  session.Play({SString(u"Paste: the copy lands on the group, selected"), &PasteGroup});
  session.PlayUndo();
  session.PlayRedo();
  session.Play({SString(u"Drag the copy with Shift into a second window: it moves there (right)"),
                [&second](SHostEditSession& s) { return DragToSecondWindow(s, second); }});
  session.Play({SString(u"Delete the copy in the second window"),
                [&second](SHostEditSession&) { return DeleteInSecondWindow(second); }});
  second.Close();
  // The session's window is the active one again.
  session.View().OnActivate(1);
}
