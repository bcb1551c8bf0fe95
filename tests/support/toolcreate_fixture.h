// The creation tools' fixture: an editing window whose mouse capture a test
// may skip (the press then only notes its point, and the test drives the
// capture callbacks itself) or run on played input, a creation tool with
// its protected helpers open to the test, the diagram's top-level symbols,
// the session's undo count, and composites that take free shapes.
#pragma once

#include <vector>

#include "kvcore/sexception.h"
#include "kvrep/srepregistry.h"
#include "support/comp_fixture.h"
#include "support/link_fixture.h"
#include "support/repfixture.h"
#include "support/tools_fixture.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfformat.h"
#include "sym/tools/symtoolsymbol.h"
#include "win/wininput.h"

// An editing window whose capture runs only while `capture` is set, and
// whose hand-over of new symbols to the diagram throws while `failAttach`
// is set (after the diagram took the symbol: a creation failing half way)
// and is refused while `refuseAttach` is set.
class TCreateView : public SSymViewEdit {
 public:
  DWORD CaptureMouse(ISSymViewCapture* tool, int waitForDrag) override {
    ++captures;
    return capture ? SSymViewEdit::CaptureMouse(tool, waitForDrag) : ISSymViewCapture::Cancel;
  }
  ISSymbol* AttachSymbol(ISSymbol* symbol, int setDefaults) override {
    if (refuseAttach) return nullptr;
    ISSymbol* attached = SSymViewEdit::AttachSymbol(symbol, setDefaults);
    if (failAttach) throw SEOutOfMemory("ISSymbol* TCreateView::AttachSymbol(ISSymbol*, int)", "tests", __LINE__);
    return attached;
  }
  bool capture = true;
  bool failAttach = false;
  bool refuseAttach = false;
  int captures = 0;
};

// A creation tool of class T with its helpers open.
template <class T>
class TCreator : public T {
 public:
  using T::AddSymInComp;
  using T::GetSymbolInDiag;
  void Press(const SSymPoint& point) { this->m_pressPoint = point; }
};

// A class entry that replaces a class of the library while it lives: its
// objects are made by `create` (null: the repository makes none).
class TClassOverride {
 public:
  TClassOverride(const CLSID& clsid, SRegClassFunctions::CreateFn create)
      : m_entry(clsid, 1, 0, nullptr, create ? &WithCreate : &WithoutCreate) {
    Create() = create;
  }
  ~TClassOverride() { Create() = nullptr; }

  // Makes a plain model object: an object without the faces of a symbol.
  static HRESULT MakeNode(ISRepObject** out, ISRepSession* session, ISRepObject*) {
    TNodeRegistry();
    return SRepRegistry::CreateObject(CLSID_TNode, session, nullptr, out);
  }

 private:
  static SRegClassFunctions::CreateFn& Create() {
    static SRegClassFunctions::CreateFn create = nullptr;
    return create;
  }
  static HRESULT WithCreate(const GUID&, SRegClassFunctions* out) {
    *out = SRegClassFunctions{};
    out->create = Create();
    return S_OK;
  }
  static HRESULT WithoutCreate(const GUID&, SRegClassFunctions* out) {
    *out = SRegClassFunctions{};
    return S_OK;
  }
  SRepRegistry m_entry;
};

class CreateToolFixture : public LinkFixtureOf<ToolsFixture> {
 protected:
  void SetUp() override {
    LinkFixtureOf<ToolsFixture>::SetUp();
    SExceptionDialog::ClearLog();
    m_view = OpenEdit<TCreateView>();
  }
  void TearDown() override {
    SExceptionDialog::ClearLog();
    // Collections hold their members: let go of them before the objects go.
    for (TCompSym* c : m_comps) c->ReleaseAll();
    for (TNode* n : m_nodes) {
      n->ReleaseAll();
      n->Release();
    }
    LinkFixtureOf<ToolsFixture>::TearDown();
  }
  // The diagram's top-level symbols, in order.
  std::vector<ISSymbol*> Symbols() {
    std::vector<ISSymbol*> out;
    SComOut<ISRepClassCol> col;
    m_diagram->GetSymbols(&col);
    for (LONG i = 0; col && i < col->GetCount(); ++i) {
      SComOut<ISRepObject> item;
      col->Item(i, &item);
      out.push_back(SComWrap<ISSymbol>(item.Get()).Get());
    }
    return out;
  }
  // The symbol added last, or null.
  ISSymbol* Last() {
    const std::vector<ISSymbol*> all = Symbols();
    return all.empty() ? nullptr : all.back();
  }
  // The first top-level symbol of the type, or null.
  ISSymbol* OfType(int type) {
    for (ISSymbol* s : Symbols())
      if (s->GetSymbolType() == type) return s;
    return nullptr;
  }
  int Steps() const { return SymFixture::m_session->GetUndoCount(); }
  // A press noted without running the capture.
  void Press(SSymToolBase& tool, const SSymPoint& point, SMouseFlags flags = SMouseFlags(0)) {
    m_view->capture = false;
    tool.MouseLBtnDown(point, flags);
    m_view->capture = true;
  }
  // A drag without the window's loop: the press, the start, the moves and
  // the drop. False when the tool refused the drag (it was cancelled).
  bool Run(SSymToolSymbol& tool, const SSymPoint& press, const std::vector<SSymPoint>& moves, const SSymPoint& drop,
           SMouseFlags flags = SMouseFlags(0)) {
    Press(tool, press, flags);
    if (!tool.CaptureStart(flags, press)) {
      tool.CaptureCancel();
      return false;
    }
    for (const SSymPoint& p : moves) tool.CaptureOver(flags, p);
    tool.CaptureDrop(flags, drop);
    return true;
  }
  // The points of a line, polygon or link (none for another symbol).
  static std::vector<SSymPoint> PointsOf(ISSymbol* symbol) {
    SComWrap<ISSymPolyline> line(symbol);
    SSymListPt list;
    if (line.IsNull() || FAILED(line->GetListPt(list))) return {};
    return std::vector<SSymPoint>(list.begin(), list.end());
  }
  // A line drawn through the vertices without the window's loop: the press
  // at the first and the drag to the second, then a release at each further
  // vertex after a press there, until the tool answers other than Continue;
  // `end` is the message that ends it (a double click or a right press) at
  // the last. The tool's last answer; the drop or cancel has been given.
  DWORD Draw(SSymToolSymbol& tool, const std::vector<SSymPoint>& vertices, UINT end, SMouseFlags flags = SMouseFlags(0)) {
    const SSymPoint start = vertices.front();
    Press(tool, start, flags);
    if (!tool.CaptureStart(flags, start)) {
      tool.CaptureCancel();
      return ISSymViewCapture::Cancel;
    }
    DWORD answer = ISSymViewCapture::Continue;
    for (std::size_t i = 1; i < vertices.size() && answer == ISSymViewCapture::Continue; ++i) {
      const SSymPoint& p = vertices[i];
      tool.CaptureOver(flags, p);
      if (i > 1) answer = tool.CaptureQueryContinue(WM_LBUTTONDOWN, flags, p);
      if (answer == ISSymViewCapture::Continue) answer = tool.CaptureQueryContinue(WM_LBUTTONUP, flags, p);
    }
    if (answer == ISSymViewCapture::Continue) answer = tool.CaptureQueryContinue(end, flags, vertices.back());
    if (answer == ISSymViewCapture::Drop)
      tool.CaptureDrop(flags, vertices.back());
    else
      tool.CaptureCancel();
    return answer;
  }
  // Runs `use` once with the session read-only and once busy (each traced
  // by its name), the session open again after each.
  template <class Use>
  void WhileRefusing(Use use) {
    struct Case {
      const char* name;
      BOOL readOnly, busy;
    } const cases[] = {{"read-only", TRUE, FALSE}, {"busy", FALSE, TRUE}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SymFixture::m_session->SetReadOnly(c.readOnly);
      SymFixture::m_session->SetBusy(c.busy);
      use();
      SymFixture::m_session->SetReadOnly(FALSE);
      SymFixture::m_session->SetBusy(FALSE);
    }
  }
  // A press at a client point through the window's own capture, the script
  // played after it (milliseconds after the press, client points).
  void PressPlaying(SSymToolBase& tool, POINT at, const std::vector<KvInputItem>& script) {
    PressAt(m_view, at);
    const DWORD pressed = GetTickCount();
    std::vector<KvInputItem> items = script;
    for (KvInputItem& i : items) {
      i.time += pressed;
      if (i.message >= WM_MOUSEFIRST && i.message <= WM_MBUTTONDBLCLK) i.pt = Screen(m_view, i.pt);
    }
    EXPECT_TRUE(KvPlayInput(items));
    tool.MouseLBtnDown(Logical(m_view, at), SMouseFlags(MK_LBUTTON));
    KvClearInput();
  }
  // A composite (of class C, a TCompSym) in the diagram that shows a model
  // object and takes free shapes as children (the diagram lets composites
  // be edited once it has display preferences).
  template <class C = TCompSym>
  C* PutComposite(const SSymRect& r) {
    if (!m_diagram->GetDispPrefPtr()) m_diagram->SetDispPrefPtr(new TDispPref(nullptr, SString(u"TST"), 0));
    m_compDef.nFlags = SSymCompDef::CompFreeChildren;
    TNodeRegistry();
    C* comp = Make<C>(r, &m_compDef);
    TNode* model = NewNode(Session());
    m_nodes.push_back(model);
    comp->Collection(kShows)->Insert(model, -1);
    m_diagram->Add(comp->Sym());
    m_comps.push_back(comp);
    return comp;
  }
  // Whether the composite holds the symbol as a direct child.
  static bool Holds(TCompSym* comp, ISSymbol* symbol) { return comp->CompSym()->Contains(symbol, 0) != FALSE; }

  TCreateView* m_view = nullptr;
  SSymCompDef m_compDef;
  std::vector<TCompSym*> m_comps;
  std::vector<TNode*> m_nodes;
};

// A window fixture with a creation tool of class T active in the window for
// each test.
template <class T>
class ActiveToolFixture : public CreateToolFixture {
 protected:
  void SetUp() override {
    CreateToolFixture::SetUp();
    m_tool.Activate(m_view);
  }
  void TearDown() override {
    m_tool.Disactivate();
    CreateToolFixture::TearDown();
  }
  TCreator<T> m_tool;
};
