// The window faces' methods that store beside what a lockout holds back: an
// editing window over a scene's diagram, its methods and its tools' captures
// called directly in a lockout, as a host may call them (a window acting on
// input makes what the lockout holds back first, at the press, the key or
// the command; a direct call has no press before it), as rows that go through
// the test kit's runner of rows.
#include <memory>

#include "heldback_places_window.h"
#include "heldback_rows.h"
#include "kvcore/sdlg.h"
#include "support/edit_input.h"
#include "support/heldback_scene.h"
#include "support/tools_fixture.h"
#include "sym/dialogs/symprintdlg.h"
#include "sym/edit/symdatasource.h"
#include "sym/edit/symdropsource.h"
#include "sym/links/symlinetext.h"
#include "sym/subobjects/symsubtext.h"
#include "sym/symbol/symintfeditor.h"
#include "sym/symbol/symintfrouter.h"
#include "sym/tools/symtool.h"
#include "sym/tools/symtoollasso.h"
#include "sym/tools/symtoolshape.h"
#include "win/winctrl.h"
#include "win/winspool.h"

namespace heldback {
namespace {

// A host's symbol of a model object that completes its links as the sample
// host's does: it joins itself to a partner with a new link in its diagram.
class TLinkingSym : public SRepFaces<TLinkingSym, TSym, ISSymObject> {
 public:
  TLinkingSym(ISRepSession* s, SSymRect r) : SRepFaces(s, r) {}
  HRESULT GetModelObject(ISRepObject** out) override {
    *out = nullptr;
    return S_FALSE;
  }
  std::uintptr_t GetIdent() override { return 0; }
  void OnAttachedToComposite() override {}
  void CompleteLink(int) override {
    SComOut<ISSymDiagram> diagram;
    SComOut<ISRepObject> made;
    if (!partner || Sym()->GetDiagram(&diagram) != S_OK || !diagram ||
        !GetSessionImpl() ||
        GetSessionImpl()->CreateObject(CLSID_SSymLinkSym, IID_ISRepObject, made.Void()) != S_OK || !made)
      return;
    auto* link = dynamic_cast<SSymLinkBase*>(SRepObject::FromInterface(made.Get()));
    const SSymPoint a = GetClipRect(0, 0).GetCenter(), b = partner->GetClipRect(0, 0).GetCenter();
    link->ListPt = SSymListPt({a, b});
    link->AttachSym(0, Linkable(), a);
    link->AttachSym(1, partner->Linkable(), b);
    diagram->Add(link->Sym());
  }
  SSymBase* partner = nullptr;
};

// A scene's diagram with an editing window over it, all of it in view.
class WindowStage : public Scene {
 public:
  WindowStage(HWND frame, const SString& png, const SString& otherPng) : Scene(SYMCLS_SSymRectangle, png, otherPng) {
    view = new SSymViewEdit();
    view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, SWnd::FromHandle(frame), 7);
    view->SetDiagram(diagram->Diagram());
    view->OnActivate(1);
    view->SetFocus();
    // A print scale stored (the print dialog changes it and puts it back;
    // an undo of the first one set would store the 100 it read in place of
    // none).
    diagram->SetScale(90);
    {
      SRepCreateContext step(Session());
      SComOut<ISRepObject> made;
      Session()->CreateObject(CLSID_SSymText, IID_ISRepObject, made.Void());
      text = SComWrap<ISSymbol>(made.Get());
      SComWrap<ISSymbolInit>(made.Get())->InitialSymRect(SSymRect(6000, -6000, 10800, -8400));
      diagram->Add(text.Get());
      SComWrap<ISSymText>(made.Get())->SetText(SString(u"Model"), 0);
      if (ISSymbol* link = LinkSym()) {
        SRepVariant label;
        label.SetTEXT(SString(u"Orders"));
        SSymBase::FromInterface(link)->SetAttribute(SymAttr::CtrText, label);
      }
      host = new TLinkingSym(Session(), SSymRect(18000, -6000, 22800, -9600));
      host->AddRef();
      host->SetSession(Rep());
      host->partner = apart;
      diagram->Add(host->Sym());
    }
    view->ShowAll();
    ::UpdateWindow(view->GetSafeHwnd());
    // A plain click on no symbol, as a person's last gesture: the window
    // remembers that its last capture ended with the release.
    PlayInWindow(view, Click(Client(SSymPoint(8000, -3000))));
    SComTable<ISSymbol> top = SSymViewEdit::DiagramSymbols(diagram->Diagram());
    for (ISSymbol* t : top)
      if (t->GetClipRect(0, 0) == SSymRect(12000, 3600, 16800, 0)) linked = SSymBase::FromInterface(t);
    MarkMade();
  }
  ~WindowStage() override {
    if (view && ::IsWindow(view->GetSafeHwnd())) view->DestroyWindow();
    if (host) host->Release();
  }
  // The link the scene joins its box with.
  ISSymbol* LinkSym() {
    for (ISSymbol* t : SSymViewEdit::DiagramSymbols(diagram->Diagram()))
      if (!SComWrap<ISSymLink>(t).IsNull()) return t;
    return nullptr;
  }
  // A point of the diagram as a client point of the window.
  POINT Client(const SSymPoint& p) { return view->GetCanvas().VPtoDP(p); }

  SSymViewEdit* view = nullptr;
  SSymBase* linked = nullptr;  // the box the scene's link joins to its box
  SComWrap<ISSymbol> text;     // a text symbol
  TLinkingSym* host = nullptr;  // a host's symbol that links itself to the box apart
};

// The current tool of the window, once the tool of `record` is chosen, as
// its capture.
ISSymViewCapture* ToolCapture(WindowStage& s, const SClassInfo* record) {
  s.view->SetTool(record, 0);
  return dynamic_cast<ISSymViewCapture*>(s.view->GetCurrentTool());
}

// The rows of the window faces, each a call with one of two values on a
// stage made afresh; false where it does not apply.
std::vector<Row> WindowRows() {
  return {
      {"ISSymToolHost::AttachSymbol",
       [](WindowStage& s, int turn) {
         SComOut<ISRepObject> made;
         if (s.Session()->CreateObject(CLSID_SSymRectangle, IID_ISRepObject, made.Void()) != S_OK || !made) return false;
         SComWrap<ISSymbol> symbol(made.Get());
         SComWrap<ISSymbolInit>(made.Get())->InitialSymRect(SSymRect(6000, 3600 + 600 * turn, 9600, 0));
         return static_cast<ISSymToolHost*>(s.view)->AttachSymbol(symbol.Get(), 1) != nullptr;
       }},
      {"ISSymToolHost::DeleteSelection",
       [](WindowStage& s, int turn) {
         s.view->SelectSymbol((turn ? s.symbol : s.source)->Sym(), 1);
         static_cast<ISSymToolHost*>(s.view)->DeleteSelection();
         return true;
       }},
      {"ISSymViewCapture::CaptureDrop",
       [](WindowStage& s, int turn) {
         ISSymViewCapture* tool = ToolCapture(s, &SSymToolRectangle::__clsinf);
         if (!tool) return false;
         const SSymPoint from(6000, 3600), to(9600 + 600 * turn, 0);
         tool->CaptureStart(SMouseFlags(0), from);
         tool->CaptureOver(SMouseFlags(0), to);
         tool->CaptureDrop(SMouseFlags(0), to);
         return true;
       }},
      // Dragged with the mouse and dropped inside its own window: the drop
      // moves the selection.
      {"ISSymToolHost::DragSelection",
       [](WindowStage& s, int turn) {
         s.view->SelectSymbol(s.symbol->Sym(), 1);
         const SSymPoint from(2400, 1800);
         const POINT press = s.Client(from), drop = s.Client(SSymPoint(2400 + 1800 * (turn + 1), -1800));
         POINT a = press, b = drop;
         ::ClientToScreen(s.view->GetSafeHwnd(), &a);
         ::ClientToScreen(s.view->GetSafeHwnd(), &b);
         ::SetCursorPos(a.x, a.y);
         KvSetKeyState(VK_LBUTTON, true);
         const DWORD t = GetTickCount() + 1;
         KvPlayInput({KvMouseItem(t, WM_MOUSEMOVE, a.x + 30, a.y + 30), KvMouseItem(t + 10, WM_MOUSEMOVE, b.x, b.y),
                      KvMouseItem(t + 20, WM_MOUSEMOVE, b.x + 1, b.y), KvMouseItem(t + 30, WM_LBUTTONUP, b.x + 1, b.y)});
         static_cast<ISSymToolHost*>(s.view)->DragSelection(from);
         KvClearInput();
         KvSetKeyState(VK_LBUTTON, false);
         KvAdvanceClock(1000);
         return true;
       }},
      // A text tool's capture ended by the release of a plain click (the
      // window's last capture was one): a text of the default size at the
      // press.
      {"ISSymViewCapture::CaptureCancel",
       [](WindowStage& s, int) {
         if (s.view->GetDragWaitEnd() != WM_LBUTTONUP) return false;
         ISSymViewCapture* tool = ToolCapture(s, &SSymToolText::__clsinf);
         if (!tool) return false;
         tool->CaptureCancel();
         return true;
       }},
      // Control pressed on a segment of the selected link: the pointer
      // tool's capture inserts a point there as it starts, then drags it.
      {"ISSymViewCapture::CaptureStart",
       [](WindowStage& s, int turn) {
         SComWrap<ISSymbol> link(s.LinkSym());
         if (link.IsNull()) return false;
         s.view->SelectSymbol(link.Get(), 1);
         // (On the segment whether or not the box it starts from moved up.)
         const POINT at = s.Client(SSymPoint(5400, 1800));
         const POINT to{at.x, at.y + 20 * (turn + 1)};
         PlayInWindow(s.view, WithKeys(DragScript(at, to), KeysControl));
         return true;
       }},
      // The print command's dialog, its scale picked (200 %) and then
      // cancelled: nothing printed, the diagram's settings put back.
      {"ISSymPrintDialog::DoModal",
       [](WindowStage& s, int turn) {
         KvQueueDialogAnswer({{}, false, {KvPick(SSymPrintDlg::ScaleId, 12 + turn)}});
         s.view->DoFilePrint(s.diagram->Diagram());
         KvDialogReset();
         return true;
       }},
      // The same dialog answered OK: the pages printed at the scale picked,
      // then the diagram's settings put back.
      {"ISSymPrintDialog::RestoreDiagramSettings",
       [](WindowStage& s, int turn) {
         KvQueueDialogAnswer({{}, true, {KvPick(SSymPrintDlg::ScaleId, 12 + turn)}});
         s.view->DoFilePrint(s.diagram->Diagram());
         KvDialogReset();
         return true;
       }},
      // A text edited in place: typed, then Enter.
      {"ISSymInPlaceEditor::Execute",
       [](WindowStage& s, int turn) {
         if (s.text.IsNull()) return false;
         s.view->SelectSymbol(s.text.Get(), 1);
         std::vector<KvInputItem> typed = Then(TypeScript(turn ? u"Orders" : u"Lines"), KeyScript(VK_RETURN));
         const DWORD now = GetTickCount() + 1;
         for (KvInputItem& i : typed) i.time += now;
         KvPlayInput(typed);
         s.view->OnEditInPlace();
         KvClearInput();
         KvAdvanceClock(1000);
         return true;
       }},
      // A host completing the links of its symbol's model object.
      {"ISSymObject::CompleteLink",
       [](WindowStage& s, int turn) {
         if (!s.host) return false;
         SComWrap<ISSymObject>(s.host->Sym())->CompleteLink(turn);
         return true;
       }},
      // The link's label edited as a group of one compartment: typed,
      // then Enter.
      {"ISSymInPlaceEditor::ExecuteGroup",
       [](WindowStage& s, int turn) {
         auto* texts = dynamic_cast<SSymLineTextHelper*>(SSymBase::FromInterface(s.LinkSym()));
         SSymSubText* label = texts ? texts->GetLabel(0) : nullptr;
         std::unique_ptr<ISSymInPlaceEditor> editor(SSymCreateInPlaceEditor());
         if (!label || !editor) return false;
         STable<SSymSubsFonts*> members;
         members.Add(label);
         editor->InitGroup(s.view, label->GetClipRect(0, 0), members, 0, STable<LONG>());
         std::vector<KvInputItem> typed = Then(TypeScript(turn ? u"Lines" : u"Items"), KeyScript(VK_RETURN));
         const DWORD now = GetTickCount() + 1;
         for (KvInputItem& i : typed) i.time += now;
         KvPlayInput(typed);
         editor->ExecuteGroup();
         KvClearInput();
         KvAdvanceClock(1000);
         return true;
       }},
  };
}

// The scene's box, its link and the linked box, selected in the window.
SComTable<ISSymbol> SelectCopied(WindowStage& s) {
  SComTable<ISSymbol> copied;
  copied.Add(s.symbol->Sym());
  copied.Add(s.LinkSym());
  copied.Add(s.linked->Sym());
  SSymSelection* selection = s.view->GetSelection();
  selection->Clear(1);
  for (ISSymbol* c : copied) selection->Add(c, 1);
  return copied;
}

// A data source of the box, its link and the linked box as the window's
// selection holds them, made as a host makes one, the drag starting at the
// box's centre as made (one reference).
SSymDataSource* DataOfCopied(WindowStage& s, HWND from) {
  return new SSymDataSource(from, s.Session(), SelectCopied(s), SSymPoint(2400, 1800), s.view->GetSelection());
}

// What a paste and a drop build from a data source: the copies of what the
// source carries, placed where its rectangle, read when it was made, says.
std::vector<Row> DataSourceRows() {
  return {
      {"SSymSelection::Copy, then SSymViewEdit::OnPaste",
       [](WindowStage& s, int) {
         SelectCopied(s);
         s.view->GetSelection()->Copy();
         s.view->OnPaste();
         OleSetClipboard(nullptr);
       }},
      {"SSymDataSource, then SSymViewEdit::OnPaste",
       [](WindowStage& s, int) {
         SSymDataSource* data = DataOfCopied(s, s.view->GetSafeHwnd());
         EXPECT_EQ(data->SetClipboard(), S_OK);
         data->Release();
         s.view->OnPaste();
         OleSetClipboard(nullptr);
       }},
      // Dragged in from no window of the session and dropped with Shift (a
      // move): pasted into the outline the data's rectangle gives, moved
      // with the pointer.
      {"SSymDataSource, dropped into the window",
       [](WindowStage& s, int turn) {
         SSymDataSource* data = DataOfCopied(s, nullptr);
         s.view->GetSelection()->Clear(1);
         POINT a = s.Client(SSymPoint(2400, 1800)), b = s.Client(SSymPoint(2400 + 1800 * (turn + 1), -4200));
         ::ClientToScreen(s.view->GetSafeHwnd(), &a);
         ::ClientToScreen(s.view->GetSafeHwnd(), &b);
         ::SetCursorPos(a.x, a.y);
         KvSetKeyState(VK_SHIFT, true);
         KvSetKeyState(VK_LBUTTON, true);
         const DWORD t = GetTickCount() + 1;
         KvPlayInput({KvMouseItem(t, WM_MOUSEMOVE, a.x + 30, a.y + 30), KvMouseItem(t + 10, WM_MOUSEMOVE, b.x, b.y),
                      KvMouseItem(t + 20, WM_LBUTTONUP, b.x, b.y)});
         SDropSource* source = SDropSource::Create();
         DWORD effect = DROPEFFECT_NONE;
         ::DoDragDrop(static_cast<IDataObject*>(data), source, DROPEFFECT_MOVE, &effect);
         source->Release();
         data->Release();
         KvClearInput();
         KvSetKeyState(VK_LBUTTON, false);
         KvSetKeyState(VK_SHIFT, false);
         KvAdvanceClock(1000);
         EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_MOVE)) << "the drop pasted nothing";
       }},
  };
}

class HeldBackWindow : public HeldBackScenes {
 protected:
  void SetUp() override {
    HeldBackScenes::SetUp();
    KvWindowsReset();
    KvDialogReset();
    m_printFolder = KvGetPrintFolder();
    KvSetPrintFolder(m_dir.path.string());
    SExceptionDialog::SetQuiet(true);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"HeldBackWindowFrame";
    RegisterClassW(&wc);
    m_frame = CreateWindowExW(0, u"HeldBackWindowFrame", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                              nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    SExceptionDialog::SetQuiet(false);
    KvSetPrintFolder(m_printFolder);
    KvDialogReset();
    KvWindowsReset();
    HeldBackScenes::TearDown();
  }
  StageMaker WindowMaker() {
    return [this]() -> std::unique_ptr<Stage> { return std::make_unique<WindowStage>(m_frame, m_png, m_otherPng); };
  }

  HWND m_frame = nullptr;
  std::string m_printFolder;
};

// Every row of the window faces, through the test kit's runner of rows:
// called in a lockout that holds changes of the scene's box and of the box
// apart back, one that stores at once has first made what the lockout held
// back. Each alone, and after a held-back move of the box the scene's link
// joins or of the box apart (the partner of the host's new link), applied,
// undone, redone and abandoned against the same given directly, given
// directly and undone against the scene as made; and before a held-back
// move of the linked box. (A move of the partner after the host's own
// setters is made with them in one step when the lockout applies, as
// setters between two commands are, so its new link is routed once, after
// the move; given in steps of their own the link is routed before it: that
// pair is not compared.)
TEST_F(HeldBackWindow, EveryRowKeepsItsPlaceBesideWhatALockoutHoldsBack) {
  const auto moveLinked = [](WindowStage& s) { s.linked->MoveBy(SSymSize(0, 600), 1); };
  const auto moveApart = [](WindowStage& s) { s.ApartSymbol()->MoveBy(SSymSize(600, 0), 1); };
  RowRuns runs{.turn = RowRuns::One,
               .undoneInPart = kUndoneInPart,
               .beside = {Beside("a held-back move of the linked box", moveLinked),
                          Beside("a held-back move of the box apart", moveApart, Beside::First)}};
  ExpectRowsInTheirPlace(WindowMaker(), WindowRows(), runs);
}

// The window's methods placed among those that change nothing stored,
// called in a lockout that holds changes back: the stored state stays as it
// was, nothing held back is made, and nothing more is held back.
TEST_F(HeldBackWindow, TheMethodsThatChangeNothingStoreNothingInALockout) {
  auto host = [](WindowStage& s) { return static_cast<ISSymToolHost*>(s.view); };
  const std::vector<Row> calls = {
      {"select, then clear", [&](WindowStage& s, int) {
         host(s)->SelectSymbol(s.symbol->Sym(), 1);
         host(s)->Unselect(s.symbol->Sym(), 1);
         host(s)->SelectAll();
         host(s)->ClearSelection();
         host(s)->SelectTypeOf(s.symbol->Sym()->GetSymbolType());
         return host(s)->SelectionContains(s.symbol->Sym()) != 0;
       }},
      {"the selection's own face", [](WindowStage& s, int) {
         ISSymSelection* selection = s.view->GetHostSelection();
         SSymSelHandleBatch batch(selection);
         selection->Add(s.apart->Sym(), 1);
         selection->Clear(1);
         return !selection->Contains(s.apart->Sym());
       }},
      {"zoom", [&](WindowStage& s, int) {
         host(s)->SetScale(250);
         host(s)->ShowAll();
         return true;
       }},
      {"the lasso's outline, then the flip of tools", [&](WindowStage& s, int) {
         host(s)->SelectSymbol(s.symbol->Sym(), 1);
         s.view->SetTool(&SSymToolLasso::__clsinf, 0);
         host(s)->FlipTools();
         host(s)->FlipTools();
         return true;
       }},
      {"trackers, the status bar, the editing timer", [&](WindowStage& s, int) {
         delete host(s)->CreateTrackerSize(s.symbol->Sym(), SSymPoint(4800, 3600), 2);
         delete host(s)->CreateTrackerPoly(SComWrap<ISSymPolyline>(s.LinkSym()).Get(), 0, SSymPoint(4800, 1800), 0);
         host(s)->ShowStatusBarText(s.symbol->Sym());
         host(s)->SetCurrentPoint(SSymPoint(2400, 1800));
         host(s)->SetLongClick(1);
         host(s)->CloseCompView();
         return true;
       }},
      {"a tool's capture before its drop", [](WindowStage& s, int) {
         ISSymViewCapture* tool = ToolCapture(s, &SSymToolRectangle::__clsinf);
         if (!tool) return false;
         tool->CaptureStart(SMouseFlags(0), SSymPoint(6000, 3600));
         tool->CaptureOver(SMouseFlags(0), SSymPoint(9000, 0));
         tool->CapturePreScroll();
         tool->CapturePostScroll();
         tool->CaptureQueryContinue(WM_MOUSEMOVE, SMouseFlags(0), SSymPoint(9000, 0));
         tool->CaptureCancel();
         return true;
       }},
      {"the router", [](WindowStage& s, int) {
         ISSymEdgeRouter* router = SSymGetEdgeRouter();
         if (!router) return false;
         SComBag<ISSymbol> links;
         links.Add(s.LinkSym());
         router->ComputeBridges(links);
         router->UpdateBridgesIndex(s.LinkSym(), SSymListPt({SSymPoint(8400, 1800)}));
         router->AddSymbol(SComWrap<ISSymbol>(s.symbol->Sym()));
         return true;
       }},
  };
  for (const Row& call : calls) {
    SCOPED_TRACE(call.name);
    std::string fault;
    bool ran = false;
    const auto run = [&](Stage& s) {
      ran = call.call(s, 0);
      return true;
    };
    EXPECT_EQ(ProbeInLockout(WindowMaker(), run, fault), Way::Unchanged);
    EXPECT_EQ(fault, "");
    EXPECT_TRUE(ran) << "the calls did not run as the scene was meant";
  }
}

// What a paste or a drop builds from a data source made in a lockout (by the
// selection's copy, or as a host makes one) after a held-back move or
// restyle of what it carries: the copies, and where they land, as given
// directly; undone and redone exactly; abandoned, nothing.
TEST_F(HeldBackWindow, WhatAPasteOrADropBuildsFromADataSourceIsAsGivenDirectly) {
  RowRuns runs{
      .turn = RowRuns::One,
      .beside = {
          Beside("a held-back move of the box", [](WindowStage& s) { s.symbol->MoveBy(SSymSize(6000, 600), 1); }),
          Beside("a held-back move of the linked box",
                 [](WindowStage& s) { s.linked->MoveBy(SSymSize(600, 6000), 1); }),
          Beside("a held-back glow of the box",
                 [](WindowStage& s) { s.symbol->SetAttribute(SymAttr::ShadowStyle, SRepVariant::Long(2)); }),
          Beside("a held-back label of the link", [](WindowStage& s) {
            SSymBase::FromInterface(s.LinkSym())
                ->SetAttribute(SymAttr::CtrText, SRepVariant::Text(SString(u"Orders and the billing of every order")));
          })}};
  ExpectRowsInTheirPlace(WindowMaker(), DataSourceRows(), runs);
}

// A link's label given a larger font (it takes its size and place for it
// at once, in the setter's step), beside a held-back move of the box the
// link joins and a held-back bend of the link, in both orders: applied, the
// lockout leaves the label where the same calls given directly leave it,
// undone and redone too; abandoned, what they leave undone. A window's
// paint after it changes nothing. (The label grew at the window's first
// paint after the font, beside the line where it lay before the changes
// held back, and once applied stood up to half its growth away from where
// given directly: (3153,2502,6152,1329) against (2823,2402,5822,1229).)
TEST_F(HeldBackWindow, ALabelsNewFontInALockoutLeavesItWhereGivenDirectly) {
  const StageMaker make = [this]() -> std::unique_ptr<Stage> {
    auto stage = std::make_unique<WindowStage>(m_frame, m_png, m_otherPng);
    stage->Prepare([](Scene& s) {
      ISSymbol* link = static_cast<WindowStage&>(s).LinkSym();
      SSymBase::FromInterface(link)->SetAttribute(SymAttr::CtrText,
                                                  SRepVariant::Text(SString(u"Orders and the billing of every order")));
    });
    return stage;
  };
  const Row font{"a larger font given to the link, and a paint", [](WindowStage& s, int) {
                   SComWrap<ISSymFont> font(s.LinkSym());
                   SSymFont larger = font->GetFont();
                   larger.SetSize(larger.GetSize() * 2);
                   font->SetFont(larger, 1);
                   ::InvalidateRect(s.view->GetSafeHwnd(), nullptr, TRUE);
                   ::UpdateWindow(s.view->GetSafeHwnd());
                 }};
  RowRuns runs{
      .turn = RowRuns::One,
      .undoneInPart = {{font.name, "the font is stored at once with no record"}},
      .beside = {
          Beside("a held-back move of the linked box", [](WindowStage& s) { s.linked->MoveBy(SSymSize(0, 600), 1); }),
          Beside("a held-back bend of the link", [](WindowStage& s) {
            SComWrap<ISSymPolyline>(s.LinkSym())
                ->SetListPt(SSymListPt({SSymPoint(12000, 1800), SSymPoint(8400, 6000), SSymPoint(4800, 1800)}), 1, 0);
          })}};
  EXPECT_EQ(RowRunner(make, runs).Run(font).way, Way::AtOnce);
}

}  // namespace
}  // namespace heldback
