// The edit commands the editing window answers itself, before the
// selection's command target: paste, paste special, paste shortcut, export
// in colour and insert object, with their update handlers. (Select all is
// with the other selecting operations, sym/edit/symvieweditselect.cpp.)
//
// A paste command is one user step: it opens the step before anything is
// loaded or made, so that one undo takes every pasted object away, and a
// command that pastes nothing leaves no step behind.
#include <vector>

#include "kvcore/scomwrap.h"
#include "kvcore/sexceptionhook.h"
#include "kvlib/slibmsgbox.h"
#include "kvlib/suserregistry.h"
#include "kvrep/srepsession.h"
#include "kvrep/srepstream.h"
#include "sym/edit/sympastedepth.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/sdsym.h"
#include "sym/symbol/symintfcapture.h"
#include "sym/symbol/symintfdrag.h"
#include "win/winclip.h"
#include "win/wininput.h"
#include "win/winuser.h"

namespace {

constexpr const char* kSource = "sym/src/symedit";

// Runs a command's body; what it throws is reported and ends the command
// (an exception addressed to a handler further up goes on).
template <class Body>
void RunReported(const char* function, Body&& body) {
  try {
    body();
  } catch (...) {
    VectoredExceptionReporter::Report(function, kSource, __LINE__, [](const SString& text) { return text; });
  }
}

// The wait cursor for the length of a command.
class WaitCursor {
 public:
  WaitCursor() : m_old(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(m_old); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_old;
};

// The key state now, as the mouse flags carry it.
DWORD KeysNow() {
  DWORD keys = 0;
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  return keys;
}

}  // namespace

void SSymViewEdit::OnPaste() {
  WaitCursor wait;
  SOleClipboard clipboard;
  const SMouseFlags keys(KeysNow());
  const int special = (keys.GetFlags() & (MK_SHIFT | MK_CONTROL)) == (MK_SHIFT | MK_CONTROL) ? 1 : 0;
  RunReported("void SSymViewEdit::OnPaste(void)", [&] {
    if (!GetDiagramPtr()) return;
    SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> source(clipboard.GetIDataObject(FALSE));
    SComOut<ISRepSession> session;
    GetSession(&session);
    SRepCreateContext step(session.Get(), 1, 1, 0);
    int pasted = 0;
    if (!source.IsNull() && !SComWrap<ISSymDataSrc>(source.Get()).IsNull()) {
      _SREPDATADESCRIPTOR d{};
      d.cbSize = sizeof d;
      source->GetDescriptor(&d);
      SSymRect rect(d.x1, d.y1, d.x2, d.y2);
      pasted = PasteSymbols(source, rect, special);
    }
    if (!pasted) {
      SSymRect visible = m_canvas.GetViewportVP();
      pasted = Paste(clipboard, special, &visible);
      if (!pasted && special) pasted = Paste(clipboard, 0, &visible);
    }
    if (!pasted) step.Discard();
  });
}

void SSymViewEdit::OnPasteSpecial() {
  LockCanvas lock(this);
  RunReported("void SSymViewEdit::OnPasteSpecial(void)", [&] { PasteSpecial(); });
}

void SSymViewEdit::OnPasteShortcut() {
  SOleClipboard clipboard;
  LockCanvas lock(this);
  SetSymFirstCreation notFirst(false);
  RunReported("void SSymViewEdit::OnPasteShortcut(void)", [&] {
    if (!clipboard.IsDataAvailable(CLIPFORMAT(RepositoryFormat()))) return;
    std::vector<BYTE> bytes;
    SComOut<ISRepSession> session;
    GetSession(&session);
    if (!session || !clipboard.GetGlobalData(CLIPFORMAT(RepositoryFormat()), bytes)) return;
    if (SSymPastedNestTooDeep(bytes)) {
      SSymTellPastedNestTooDeep(GetSafeHwnd());
      return;
    }
    SInputGlobal in(std::move(bytes));
    SRepStreamManager manager;
    auto* root = new SRepRootObject();
    root->AddRef();
    std::vector<ISRepObject*> loaded;
    struct Release {
      SRepRootObject* root;
      std::vector<ISRepObject*>& loaded;
      ~Release() {
        root->Delete();
        root->Release();
        for (ISRepObject* o : loaded) o->Release();
      }
    } release{root, loaded};
    if (FAILED(manager.Load(in, root, session.Get(), 1, &loaded))) {
      SLibMsgBox::Error(SString(u"The clipboard's data could not be read: it is damaged or cut short."), GetSafeHwnd());
      return;
    }
    SComOut<ISRepClassCol> objects;
    if (SUCCEEDED(root->GetCollection(SRepRootCarried, &objects)) && objects) PasteShortcuts(objects.Get());
  });
}

void SSymViewEdit::OnExportInColor() {
  g_nExportInColor = g_nExportInColor == 0 ? 1 : 0;
  SUserRegistry registry(SUserRegistry::sApplicationGeneral);
  registry.WriteProfile(SString(u"ExportInColor"), static_cast<long>(g_nExportInColor));
}

void SSymViewEdit::OnUpdateExportColor(SCmdUI* ui) {
  if (ui) ui->SetCheck(g_nExportInColor != 0 ? 1 : 0);
}

void SSymViewEdit::OnUpdatePaste(SCmdUI* ui) {
  if (!ui) return;
  SOleClipboard clipboard;
  ui->Enable(clipboard.GetIDataObject(FALSE) && GetDropEffects(clipboard) != DROPEFFECT_NONE);
}
