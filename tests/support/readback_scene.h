// The scenes of the read-back table (tests/sym/diagram/readback_test.cpp):
// an editing window over an empty diagram whose helpers draw, select and
// format as a user does, make symbols as a host makes them, and keep the
// objects a scene writes beside the diagram; and symbols of a host's own
// classes (a tree node, a composite, a box with compartments), registered
// under classes of the tests so that a stream names them and a read makes
// them again.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kvcore/sdlg.h"
#include "kvcore/spropertysheet.h"
#include "support/attrmodel_fixture.h"
#include "support/canonical_dump.h"
#include "support/comp_fixture.h"
#include "support/diagram_fixture.h"
#include "support/edit_input.h"
#include "support/ole_server.h"
#include "support/subgrid_fixture.h"
#include "support/tools_fixture.h"
#include "sym/composite/symtreeimpl.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/subobjects/symsubobjtext.h"
#include "sym/symbol/symbase.h"

// ---- symbols of a host's own classes --------------------------------------------------------------
// Trees and composites are host classes: the library gives them their
// behaviour (SSymTreeImpl, SSymCompImpl) and the host registers them. These
// two register under classes of this test, over the rectangle, so that a
// stream names them and a read makes them again.
inline constexpr CLSID kTreeBoxClass = MakeGUID("{5A1E0501-0000-4000-8000-0000000000E1}");
inline constexpr CLSID kCompBoxClass = MakeGUID("{5A1E0502-0000-4000-8000-0000000000E2}");

// The symbols of the host classes alive: their collections hold their
// members, so they let go of them before the objects go.
inline std::vector<SRepObject*>& LiveHostSymbols() {
  static std::vector<SRepObject*> live;
  return live;
}
inline void ForgetHostSymbol(SRepObject* o) {
  std::vector<SRepObject*>& live = LiveHostSymbols();
  live.erase(std::remove(live.begin(), live.end(), o), live.end());
}
inline void LetGoOfHostSymbols() {
  const std::vector<SRepObject*> live = LiveHostSymbols();
  for (SRepObject* o : live) o->ReleaseAll();
}

// The registry entry of host class T under `Own`: a kind of rectangle.
template <class T, const CLSID& Own>
SRepRegistry& HostRegistry() {
  static SRepRegistry reg(
      Own, 1, 0, [](const GUID& g) { return g == Own || SRepRegistry::Find(CLSID_SSymRectangle)->IsKindOf(g); },
      [](const GUID& g, SRegClassFunctions* out) -> HRESULT {
        if (!out) return E_POINTER;
        *out = SRegClassFunctions{};
        if (g != Own) return REGDB_E_CLASSNOTREG;
        out->create = &SSymCreateStd<T>;
        out->attrEditorMap = SRepRegistry::Find(CLSID_SSymRectangle)->GetAttrEditorMap();
        return S_OK;
      });
  // The model object a symbol shows is no part of it.
  static const bool described = [] {
    reg.GetClassDef()->AddCollection(kShows, SRepCol_Ordered);
    return true;
  }();
  (void)described;
  return reg;
}

// A box that is the node of a tree.
class TTreeBox : public SSymRectangle {
 public:
  explicit TTreeBox(ISRepSession* s) : SSymRectangle(s, kTreeBoxClass) { Attach(); }
  TTreeBox(const TTreeBox& o) : SSymRectangle(o) { Attach(); }
  ~TTreeBox() override {
    ForgetHostSymbol(this);
    m_tree->Release();
  }
  HRESULT InternalQueryInterface(REFIID iid, void** ppv) override {
    if (iid == IID_ISSymTree || iid == IID_ISSymOwner) return m_tree->QueryInterface(iid, ppv);
    return SSymRectangle::InternalQueryInterface(iid, ppv);
  }
  SRepRegistry* GetRegistry() const override { return &HostRegistry<TTreeBox, kTreeBoxClass>(); }
  SSymTreeImpl& Tree() { return *m_tree; }

 private:
  void Attach() {
    m_tree = new SSymTreeImpl(*this);
    m_tree->AddRef();
    LiveHostSymbols().push_back(this);
  }
  SSymTreeImpl* m_tree = nullptr;
};

// A box that shows a model object (the first member of its kShows
// collection) and holds the symbols of its parts: a composite.
class TCompBox : public SRepFaces<TCompBox, SSymRectangle, ISSymObject> {
 public:
  explicit TCompBox(ISRepSession* s) : SRepFaces(s, kCompBoxClass) { Attach(); }
  TCompBox(const TCompBox& o) : SRepFaces(o) { Attach(); }
  ~TCompBox() override {
    ForgetHostSymbol(this);
    m_comp->Detach();
    m_comp->Release();
  }
  HRESULT InternalQueryInterface(REFIID iid, void** ppv) override {
    if (iid == IID_ISSymCompSym || iid == IID_ISSymOwner) return m_comp->QueryInterface(iid, ppv);
    return SRepFaces::InternalQueryInterface(iid, ppv);
  }
  SRepRegistry* GetRegistry() const override { return &HostRegistry<TCompBox, kCompBoxClass>(); }
  ISSymCompSym* Comp() { return m_comp; }
  // ---- ISSymObject
  HRESULT GetModelObject(ISRepObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    SRepCollection* c = FindCollection(kShows);
    if (!c || c->GetCount() == 0) return S_FALSE;
    return c->Item(0, out);
  }
  std::uintptr_t GetIdent() override { return 0; }
  void OnAttachedToComposite() override {}
  void CompleteLink(int) override {}

 private:
  static const SSymCompDef& Def() {
    static const SSymCompDef def = [] {
      SSymCompDef d;
      d.nFlags = SSymCompDef::CompFreeChildren;
      return d;
    }();
    return def;
  }
  void Attach() {
    m_comp = new TCompImpl(this, &Def());
    m_comp->AddRef();
    LiveHostSymbols().push_back(this);
  }
  TCompImpl* m_comp = nullptr;
};

// A box that shows a model object in compartments, as a host's class
// symbol does: the object's name, then a grid of its parts. The
// compartments are made from the model object when the box is first drawn
// (nothing of them is stored: a box read back makes them again).
inline constexpr CLSID kCompartmentBoxClass = MakeGUID("{5A1E0503-0000-4000-8000-0000000000E3}");

class TCompartmentBox : public SRepFaces<TCompartmentBox, SSymRectangle, ISSymObject, ISSymSubSym, ISSymSubSink> {
 public:
  explicit TCompartmentBox(ISRepSession* s) : SRepFaces(s, kCompartmentBoxClass), m_group(Sym()) { Attach(); }
  TCompartmentBox(const TCompartmentBox& o) : SRepFaces(o), m_group(Sym()) { Attach(); }
  ~TCompartmentBox() override { ForgetHostSymbol(this); }
  SRepRegistry* GetRegistry() const override {
    return &HostRegistry<TCompartmentBox, kCompartmentBoxClass>();
  }
  HRESULT DrawSymbol(SSymCanvas& canvas) override {
    SRepFaces::DrawSymbol(canvas);
    if (m_group.GetCount(0) == 0) MakeCompartments();
    m_group.DrawSubSymbol(canvas);
    return S_OK;
  }
  // ---- ISSymObject
  HRESULT GetModelObject(ISRepObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    SRepCollection* c = FindCollection(kShows);
    if (!c || c->GetCount() == 0) return S_FALSE;
    return c->Item(0, out);
  }
  std::uintptr_t GetIdent() override { return 0; }
  void OnAttachedToComposite() override {}
  void CompleteLink(int) override {}
  // ---- ISSymSubSym
  int IsSubSymReady() override { return 1; }
  int PrepareSubSym() override { return 0; }
  int AdjustSubSymRect(SSymRect&) override { return 0; }
  int SubSymReserved() override { return 0; }
  int GetSubSymSize(LONG*, LONG*) override { return 0; }
  int GetSubSymMinSize(LONG*, LONG*) override { return 0; }
  int GetSubSymMargins(LONG*, LONG*, LONG*, LONG*) override { return 0; }
  int GetSubSymList(STable<SSymSubsFonts*>& list, int nested) override {
    const int before = list.GetCount();
    m_group.GetSubSymList(list, nested);
    return list.GetCount() - before;
  }
  int GetSubSymCount(int nested) override { return m_group.GetCount(nested); }
  SSymSubsFonts* GetSubSymbol(int index, int nested) override { return m_group.GetSubSymbol(index, nested); }
  int AdjustSubSymbol(SSymSubsFonts*, SSymRect*, SSymCanvas&) override { return 1; }
  // ---- ISSymSubSink
  HRESULT OnSubSymResize(ISSymbol*, int) override { return S_OK; }
  HRESULT OnSubSymMove(ISSymbol*, int) override { return S_OK; }
  HRESULT RedrawSubSym(ISSymbol*) override { return S_OK; }
  int IsSubSink() override { return 1; }

 private:
  void Attach() { LiveHostSymbols().push_back(this); }
  template <class T>
  void Hold(T* sub) {
    sub->AddRef();  // the group's
    sub->SetParent(static_cast<ISSymSubSink*>(this), false);
    m_group.Add(sub);
  }
  void MakeCompartments() {
    SComOut<ISRepObject> model;
    if (GetModelObject(&model) != S_OK || !model) return;
    Hold(new SSymSubObjText(model.Get(), titem::kName, SString(), SString(), nullptr));
    auto* grid = new SSymSubGrid(m_rect);
    STableDumb<long> columns;
    columns.Add(titem::kName);
    auto* cols = new SSymSubGridColFactory(grid, model.Get(), kParts, CLSID_TItem, columns);
    auto* rows = new SSymSubGridRowFactory(grid, model.Get(), kParts, &CLSID_TItem);
    grid->SetColFactory(cols);
    grid->SetRowFactory(rows);
    cols->Initialize();
    rows->Initialize();
    Hold(grid);
  }
  SSymSubGroup m_group;
};



// A diagram type of a host, with display preferences that carry swimlanes
// (those of the tests' diagrams), under a class of the tests: a kind of the
// library's diagram, whose members it takes.
inline constexpr CLSID kPrefDiagramClass = MakeGUID("{5A1E0504-0000-4000-8000-0000000000E4}");

class TReadPrefDiagram : public TPrefDiagram {
 public:
  explicit TReadPrefDiagram(ISRepSession* s = nullptr) : TPrefDiagram(s) { Init(); }
  TReadPrefDiagram(const TReadPrefDiagram& o) : TPrefDiagram(o) { Init(); }

 private:
  void Init() {
    SetCLSID(kPrefDiagramClass);
    m_swimlanes = 1;
  }
};

inline SRepRegistry& PrefDiagramRegistry() {
  static SRepRegistry reg(
      kPrefDiagramClass, 1, 0,
      [](const GUID& g) { return g == kPrefDiagramClass || SRepRegistry::Find(CLSID_SSymDiagram)->IsKindOf(g); },
      [](const GUID& g, SRegClassFunctions* out) -> HRESULT {
        if (!out) return E_POINTER;
        *out = SRegClassFunctions{};
        if (g != kPrefDiagramClass) return REGDB_E_CLASSNOTREG;
        out->create = &SSymCreateStd<TReadPrefDiagram>;
        out->attrEditorMap = SRepRegistry::Find(CLSID_SSymDiagram)->GetAttrEditorMap();
        return S_OK;
      });
  static const bool described = [] {
    reg.GetClassDef()->SetParents({CLSID_SSymDiagram});
    return true;
  }();
  (void)described;
  return reg;
}

class ReadBackScene : public EditDialogFixture {
 public:
  // ---- the user's hands at the fixture's window
  bool Command(UINT id, SSymViewEdit* v = nullptr) { return ChooseCommand(v ? v : m_view, id); }
  void Play(std::vector<KvInputItem> items, SSymViewEdit* v = nullptr) {
    PlayDispatched(v ? v : m_view, std::move(items));
  }
  std::vector<ISSymbol*> Symbols() {
    std::vector<ISSymbol*> out;
    for (SSymBase* s : LiveSymbols(m_diagram, true)) out.push_back(s->Sym());
    return out;
  }
  ISSymbol* NewSymbol(const std::vector<ISSymbol*>& before) {
    for (ISSymbol* s : Symbols())
      if (std::find(before.begin(), before.end(), s) == before.end()) return s;
    ADD_FAILURE() << "nothing was drawn";
    return nullptr;
  }
  // A shape drawn with its tool from one client point to another.
  ISSymbol* Draw(UINT tool, POINT from, POINT to) {
    const std::vector<ISSymbol*> before = Symbols();
    EXPECT_TRUE(Command(tool));
    Play(DragScript(from, to));
    EXPECT_TRUE(Command(SSymViewEdit::CmdToolPointer));
    ISSymbol* made = NewSymbol(before);
    if (made) m_view->SelectSymbol(made, 1);
    return made;
  }
  // The format sheet opened by `command`, a control on a page worked, OK.
  void Sheet(UINT command, const std::vector<std::pair<int, KvControlAction>>& work) {
    KvDialogAnswer answer;
    answer.ok = true;
    for (const auto& [page, action] : work) {
      if (page >= 0) answer.actions.push_back(KvPick(SPropertySheet::TabControlId, page));
      answer.actions.push_back(action);
    }
    KvQueueDialogAnswer(answer);
    EXPECT_TRUE(Command(command));
    for (const KvDialogCall& call : KvDialogCalls())
      for (DWORD outcome : call.actions) EXPECT_EQ(outcome, 0u);
    KvDialogReset();
  }
  // A point-list symbol drawn with its tool through client points: pressed
  // at the first, released at the second, each next one clicked, and ended
  // by a press of the right button at the last.
  void DrawPoly(const SClassInfo* tool, const std::vector<POINT>& through) {
    const std::vector<ISSymbol*> before = Symbols();
    m_view->SetTool(tool, 0);
    std::vector<KvInputItem> script{Mouse(0, WM_LBUTTONDOWN, through[0])};
    DWORD t = 0;
    for (std::size_t i = 1; i < through.size(); ++i) {
      script.push_back(Move(t += 10, through[i]));
      if (i > 1) script.push_back(Mouse(t += 10, WM_LBUTTONDOWN, through[i]));
      script.push_back(Mouse(t += 10, WM_LBUTTONUP, through[i]));
      t += 400;  // (no double click)
    }
    script.push_back(Mouse(t += 10, WM_RBUTTONDOWN, through.back()));
    script.push_back(Mouse(t += 10, WM_RBUTTONUP, through.back()));
    Play(script);
    EXPECT_TRUE(Command(SSymViewEdit::CmdToolPointer));
    if (ISSymbol* made = NewSymbol(before)) m_view->SelectSymbol(made, 1);
  }
  void Select(std::initializer_list<ISSymbol*> symbols, SSymViewEdit* v = nullptr) {
    bool first = true;
    for (ISSymbol* s : symbols) {
      (v ? v : m_view)->SelectSymbol(s, first ? 1 : 0);
      first = false;
    }
  }
  // A symbol of `clsid` made as the host makes one, put in the diagram.
  template <class T>
  T* Put(REFCLSID clsid, const SSymRect& r) {
    T* t = Create<T>(clsid, r);
    if (t) m_diagram->Add(t->Sym());
    return t;
  }
  // The same, in no owner yet (the caller places it; the session holds it).
  template <class T>
  T* Create(REFCLSID clsid, const SSymRect& r) {
    void* p = nullptr;
    EXPECT_EQ(Session()->CreateObject(clsid, IID_ISRepObject, &p), S_OK);
    auto* obj = static_cast<ISRepObject*>(p);
    T* t = dynamic_cast<T*>(SRepObject::FromInterface(obj));
    EXPECT_NE(t, nullptr);
    if (!t) return nullptr;
    t->m_rect = r;
    m_made.push_back(SRepObject::FromInterface(obj));
    return t;
  }

  ISRepSession* Session() { return SymFixture::Session(); }
  SSymViewEdit* View() { return m_view; }
  void SetUp() override {
    EditDialogFixture::SetUp();
    PrefDiagramRegistry();
    HostRegistry<TTreeBox, kTreeBoxClass>();
    HostRegistry<TCompBox, kCompBoxClass>();
    HostRegistry<TCompartmentBox, kCompartmentBoxClass>();
    DefineGridCollections();
    KvOleRegisterServer(kvtest::kServed, u"Served drawing", &kvtest::CreateServed);
  }
  void TearDown() override {
    LetGoOfHostSymbols();
    for (auto& o : m_alsoWritten) {
      o->Delete();
      o.Reset();
    }
    EditDialogFixture::TearDown();
    KvOleRegisterServer(kvtest::kServed, nullptr, nullptr);
  }

  SRepObject* Diagram() { return m_diagram; }
  // The scene's diagram becomes one of a host's type with display
  // preferences (called first, on the empty diagram).
  TReadPrefDiagram* UsePreferences() {
    auto* d = SymFixture::Make<TReadPrefDiagram>();
    m_view->SetDiagram(d->Diagram());
    m_diagram = d;
    return d;
  }
  // An object the scene writes beside the diagram (one the diagram does
  // not own), held by the fixture to the end (a reference of its own).
  void Keep(ISRepObject* o) { m_alsoWritten.emplace_back(o); }

  std::vector<SComWrap<ISRepObject, &IID_ISRepObject>> m_alsoWritten;
};
