// The read-back kit: a scene (ReadBackScene), an editing window over a
// diagram of a session of its own where a test draws, selects and formats as
// a user does and makes symbols as a host makes them; the fixture that gives
// each test one (ReadBackFixture); symbols of a host's own classes (a tree
// node, a composite, a box with compartments) and a diagram type of a host,
// registered under classes of the tests so that a stream names them and a
// read makes them again; and the one check of a read-back
// (kvtest::ExpectReadBackAsWritten): the scene's diagram written with the
// repository's stream manager and read back, compared whole with what was
// written, then edited alike; and the one reader behind it
// (kvtest::ReadBackCopy), whose placing of symbols read in a diagram
// (kvtest::PlaceAsRead) is what "placed as read" means for every test.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kvcore/sdlg.h"
#include "kvcore/spropertysheet.h"
#include "kvrep/srepsession.h"
#include "kvrep/srepstream.h"
#include "support/attrmodel_fixture.h"
#include "support/canonical_dump.h"
#include "support/comp_fixture.h"
#include "support/diagram_fixture.h"
#include "support/edit_input.h"
#include "support/ole_server.h"
#include "support/reload.h"
#include "support/sheet_script.h"
#include "support/subgrid_fixture.h"
#include "support/tools_fixture.h"
#include "support/whole_dump.h"
#include "sym/composite/symswim.h"
#include "sym/composite/symswimcoln.h"
#include "sym/composite/symswimpool.h"
#include "sym/symbol/symcoll.h"
#include "sym/composite/symtreeimpl.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/links/symlinkbase.h"
#include "sym/links/symlinksym.h"
#include "sym/links/sympolyline.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/subobjects/symsubobjtext.h"
#include "sym/symbol/symbase.h"
#include "sym/tools/symtoollink.h"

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

// A registry entry for class T of the tests under `Own`, a kind of the
// library's class `Base`: made as T, edited with Base's attribute editors.
template <class T, const CLSID& Own, const CLSID& Base>
SRepRegistry KindOfRegistry() {
  return SRepRegistry(
      Own, 1, 0, [](const GUID& g) { return g == Own || SRepRegistry::Find(Base)->IsKindOf(g); },
      [](const GUID& g, SRegClassFunctions* out) -> HRESULT {
        if (!out) return E_POINTER;
        *out = SRegClassFunctions{};
        if (g != Own) return REGDB_E_CLASSNOTREG;
        out->create = &SSymCreateStd<T>;
        out->attrEditorMap = SRepRegistry::Find(Base)->GetAttrEditorMap();
        return S_OK;
      });
}

// The registry entry of host class T under `Own`: a kind of rectangle.
template <class T, const CLSID& Own>
SRepRegistry& HostRegistry() {
  static SRepRegistry reg = KindOfRegistry<T, Own, CLSID_SSymRectangle>();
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

// The model object a host symbol shows: the first member of its kShows
// collection (S_FALSE when it shows none).
inline HRESULT ShownObject(SRepObject& symbol, ISRepObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  SRepCollection* c = symbol.FindCollection(kShows);
  if (!c || c->GetCount() == 0) return S_FALSE;
  return c->Item(0, out);
}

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
  HRESULT GetModelObject(ISRepObject** out) override { return ShownObject(*this, out); }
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
  HRESULT GetModelObject(ISRepObject** out) override { return ShownObject(*this, out); }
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
  static SRepRegistry reg = KindOfRegistry<TReadPrefDiagram, kPrefDiagramClass, CLSID_SSymDiagram>();
  static const bool described = [] {
    reg.GetClassDef()->SetParents({CLSID_SSymDiagram});
    return true;
  }();
  (void)described;
  return reg;
}

// ---- the scene ------------------------------------------------------------------------------------
// An editing window in the test frame over a diagram of a session of its
// own, where a test draws and edits as a person would (the toolbar's tools,
// the link tool, menu commands, the format sheet and dialogs answered by
// script, corners dragged, keys pressed) or makes symbols as a host makes
// them. The objects it made, the diagram, the window and the session go
// with it (the links, their ends and the swimlanes' separators let go of
// each other first).
class ReadBackScene {
 public:
  using V = SSymViewEdit;
  static constexpr UINT kRectangleTool = V::CmdToolFirst + 6;
  static constexpr UINT kEllipseTool = V::CmdToolFirst + 7;
  static constexpr UINT kLineTool = V::CmdToolFirst + 8;
  static constexpr UINT kArcTool = V::CmdToolFirst + 9;
  static constexpr UINT kRoundRectTool = V::CmdToolFirst + 12;
  static constexpr UINT kTextTool = V::CmdToolFirst + 13;
  static constexpr int kWidth = 400, kHeight = 300;

  explicit ReadBackScene(HWND frame) : m_frame(frame), m_session(new SRepSession()) {
    m_session->AddRef();
    m_diagram = MakeDiagram<SSymDiagram>();
    m_view = new SSymViewEdit();
    EXPECT_TRUE(m_view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, kWidth, kHeight},
                                 SWnd::FromHandle(frame), 7));
    m_view->SetDiagram(m_diagram->Diagram());
    m_view->OnActivate(1);
    m_view->SetFocus();
    ::UpdateWindow(m_view->GetSafeHwnd());
  }
  ~ReadBackScene() {
    if (::IsWindow(m_view->GetSafeHwnd())) m_view->DestroyWindow();
    LetGoOfHostSymbols();
    for (auto& o : m_alsoWritten) {
      o->Delete();
      o.Reset();
    }
    LetGoOfSymbols(m_diagrams);
    for (SRepObject* o : m_made) o->Release();
    m_session->Release();
  }
  ReadBackScene(const ReadBackScene&) = delete;
  ReadBackScene& operator=(const ReadBackScene&) = delete;

  SSymViewEdit* View() { return m_view; }
  SSymDiagramImpl* Diagram() { return m_diagram; }
  ISRepSession* Session() { return m_session; }
  SRepSession* SessionImpl() { return m_session; }
  HWND Frame() { return m_frame; }

  // ---- the user's hands at the window (or at another window `v`)
  bool Command(UINT id, SSymViewEdit* v = nullptr) { return ChooseCommand(v ? v : m_view, id); }
  void Play(std::vector<KvInputItem> items, SSymViewEdit* v = nullptr) {
    EXPECT_TRUE(PlayInWindow(v ? v : m_view, std::move(items)));
  }
  // The client point of the window where a diagram point is shown.
  POINT At(const SSymPoint& p) { return ClientOf(m_view, p); }
  std::vector<SSymBase*> Top() { return LiveSymbols(m_diagram, true); }
  std::vector<ISSymbol*> Symbols() {
    std::vector<ISSymbol*> out;
    for (SSymBase* s : LiveSymbols(m_diagram, true)) out.push_back(s->Sym());
    return out;
  }
  // The top-level symbol that was not there before.
  ISSymbol* NewSymbol(const std::vector<ISSymbol*>& before) {
    for (ISSymbol* s : Symbols())
      if (std::find(before.begin(), before.end(), s) == before.end()) return s;
    ADD_FAILURE() << "nothing was drawn";
    return nullptr;
  }
  // A shape drawn with its tool, dragged from one diagram point to another.
  SSymBase* Draw(UINT tool, const SSymPoint& from, const SSymPoint& to) {
    return SSymBase::FromInterface(DrawClient(tool, At(from), At(to), false));
  }
  // The same from one client point to another; the shape drawn is selected.
  ISSymbol* DrawClient(UINT tool, POINT from, POINT to, bool select = true) {
    const std::vector<ISSymbol*> before = Symbols();
    EXPECT_TRUE(Command(tool));
    Play(DragScript(from, to));
    EXPECT_TRUE(Command(V::CmdToolPointer));
    ISSymbol* made = NewSymbol(before);
    if (made && select) m_view->SelectSymbol(made, 1);
    return made;
  }
  // A lane group made of the lanes of a pool, as the pool's command makes one.
  void GroupLanes(SSymSwimLane* pool, std::initializer_list<SSymSwim*> lanes) {
    SSymCollection selection;
    for (SSymSwim* lane : lanes) selection.Add(lane->Sym());
    SRepCreateContext step(Session());
    EXPECT_EQ(pool->CreateUserGroup(selection), S_OK);
  }
  // A point-list symbol drawn with its tool through client points: pressed
  // at the first, released at the second, each next one clicked, and ended
  // by a press of the right button at the last.
  void DrawPoly(const SClassInfo* tool, const std::vector<POINT>& through) {
    const std::vector<ISSymbol*> before = Symbols();
    m_view->SetTool(tool, 0);
    std::vector<KvInputItem> script = ClickedThrough(through);
    script.push_back(Mouse(script.back().time + 10, WM_RBUTTONDOWN, through.back()));
    script.push_back(Mouse(script.back().time + 10, WM_RBUTTONUP, through.back()));
    Play(script);
    EXPECT_TRUE(Command(V::CmdToolPointer));
    if (ISSymbol* made = NewSymbol(before)) m_view->SelectSymbol(made, 1);
  }
  // A link drawn with the link tool through diagram points: pressed at the
  // first, released at the second, each point after that clicked (the last
  // one on the symbol the link ends on).
  SSymLinkBase* Link(const std::vector<SSymPoint>& through) {
    const std::vector<ISSymbol*> before = Symbols();
    m_view->SetTool(&SSymToolLinkSym::__clsinf, 0);
    std::vector<POINT> client;
    for (const SSymPoint& p : through) client.push_back(At(p));
    Play(ClickedThrough(client));
    EXPECT_TRUE(Command(V::CmdToolPointer));
    return dynamic_cast<SSymLinkBase*>(SSymBase::FromInterface(NewSymbol(before)));
  }
  // The symbol clicked, then its corner at `corner` dragged by (dx, dy) pixels.
  void Resize(SSymBase* symbol, const SSymPoint& corner, LONG dx, LONG dy) {
    Play(Click(At(symbol->GetClipRect(0, 0).GetCenter())));
    const POINT from = At(corner);
    Play(DragScript(from, POINT{from.x + dx, from.y + dy}));
  }
  // The format sheet opened by `command`, a control on a page worked (page
  // -1: the page it opens on), OK.
  void Sheet(UINT command, const std::vector<std::pair<int, KvControlAction>>& work) {
    WorkSheet([&] { return Command(command); }, work);
  }
  void Sheet(UINT command, KvControlAction work) { Sheet(command, {{-1, work}}); }
  void Select(std::initializer_list<ISSymbol*> symbols, SSymViewEdit* v = nullptr) {
    bool first = true;
    for (ISSymbol* s : symbols) {
      (v ? v : m_view)->SelectSymbol(s, first ? 1 : 0);
      first = false;
    }
  }
  // A text given to a symbol as a host gives it (a line's label by its
  // attribute), in a step of its own, and the window drawn after it.
  void GiveText(SSymBase* s, LONG id, const char16_t* text) {
    {
      SRepCreateContext step(Session(), 1, 1, 0);
      EXPECT_EQ(s->SetAttribute(id, SRepVariant::Text(SString(text))), S_OK);
    }
    ::UpdateWindow(m_view->GetSafeHwnd());
  }

  // ---- symbols made as a host makes them
  // A symbol of `clsid` put in the diagram.
  template <class T>
  T* Put(REFCLSID clsid, const SSymRect& r) {
    T* t = Create<T>(clsid, r);
    if (t) m_diagram->Add(t->Sym());
    return t;
  }
  // The same, in no owner yet (the caller places it; the scene holds it).
  template <class T>
  T* Create(REFCLSID clsid, const SSymRect& r) {
    T* t = Create<T>(clsid);
    if (t) t->m_rect = r;
    return t;
  }
  // A symbol of `clsid` as its class makes it.
  template <class T>
  T* Create(REFCLSID clsid) {
    void* p = nullptr;
    EXPECT_EQ(m_session->CreateObject(clsid, IID_ISRepObject, &p), S_OK);
    auto* obj = static_cast<ISRepObject*>(p);
    if (obj) m_made.push_back(SRepObject::FromInterface(obj));
    T* t = dynamic_cast<T*>(SRepObject::FromInterface(obj));
    EXPECT_NE(t, nullptr);
    return t;
  }
  // A swimlane pool put in the diagram, a lane put in a pool, and a box put
  // in the diagram, as a host places them.
  SSymSwimLane* Pool(const SSymRect& r) {
    auto* pool = Create<SSymSwimLane>(CLSID_SSymSwimLane);
    if (!pool) return nullptr;
    pool->InitialSymRect(r);
    EXPECT_EQ(m_diagram->Add(pool->Sym()), S_OK);
    return pool;
  }
  SSymSwim* Lane(SSymSwimLane* pool, const SSymRect& r) {
    if (!pool) return nullptr;
    auto* lane = Create<SSymSwim>(CLSID_SSymSwim);
    if (!lane) return nullptr;
    lane->PutRect(r);
    EXPECT_EQ(static_cast<ISSymOwner*>(pool)->Add(lane->Sym()), S_OK);
    return lane;
  }
  SSymRectangle* Box(const SSymRect& r) {
    auto* box = Create<SSymRectangle>(CLSID_SSymRectangle);
    if (!box) return nullptr;
    box->InitialSymRect(r);
    EXPECT_EQ(m_diagram->Add(box->Sym()), S_OK);
    return box;
  }
  // An object the scene writes beside the diagram (one the diagram does
  // not own), held by the scene to the end (a reference of its own).
  void Keep(ISRepObject* o) { m_alsoWritten.emplace_back(o); }
  bool KeepsObjects() const { return !m_alsoWritten.empty(); }
  // What the scene writes: its diagram and the objects kept.
  std::vector<ISRepObject*> Written() {
    std::vector<ISRepObject*> out{static_cast<ISRepObjectBase*>(m_diagram)};
    for (const auto& o : m_alsoWritten) out.push_back(o.Get());
    return out;
  }

  // ---- the diagram's kind (chosen first, on the empty diagram)
  // A diagram of a host's type, with display preferences, in place of the
  // plain one.
  TReadPrefDiagram* UsePreferences() {
    auto* d = MakeDiagram<TReadPrefDiagram>();
    m_view->SetDiagram(d->Diagram());
    m_diagram = d;
    return d;
  }
  // The same, named (members entering a pool are arranged in a named
  // diagram), its lanes side by side or stacked as its preferences keep.
  TReadPrefDiagram* UseSwimlanes(int vertical) {
    TReadPrefDiagram* d = UsePreferences();
    d->SetName(SString(u"Model"));
    SSymDispPref* prefs = d->GetDispPrefPtr();
    EXPECT_NE(prefs, nullptr);
    if (!prefs) return d;
    prefs->SetValue(SSymDispPref::GetGeneralPath(), SString(u"SwimlaneVert"), vertical ? 1 : 0, SSymDispPref::LocDiagram);
    EXPECT_EQ(prefs->Save(), S_OK);
    return d;
  }

  // The diagram's whole state (support/whole_dump.h).
  std::string Dump() {
    TObjectNames names;
    return WholeDump(m_diagram, names);
  }

  // Lets go of what holds the symbols of the diagrams to each other: each
  // link and its ends, each lane or pool and its separator.
  static void LetGoOfSymbols(const std::vector<SRepObject*>& diagrams) {
    std::vector<SRepObject*> all;
    for (SRepObject* d : diagrams) {
      std::vector<SRepObject*> todo{d};
      for (std::size_t i = 0; i < todo.size(); ++i) {
        all.push_back(todo[i]);
        if (SRepCollection* c = todo[i]->FindCollection(SymAttr::Symbols))
          for (SRepObject* m : c->Items()) todo.push_back(m);
      }
    }
    if (all.empty()) return;
    SCurrentContextChange outside(all.front()->GetSessionImpl(), nullptr);
    for (SRepObject* o : all) {
      if (auto* l = dynamic_cast<SSymLinkBase*>(o)) {
        l->DetachEnd(0);
        l->DetachEnd(1);
      }
      ISSymbol* line = nullptr;
      if (auto* lane = dynamic_cast<SSymSwim*>(o)) line = lane->GetColnSym();
      if (auto* pool = dynamic_cast<SSymSwimLane*>(o)) line = pool->GetLineSym();
      if (SSymSwimColn* c = SSymSwimColn::FromInterface(line)) c->ReleaseAll();
    }
    for (SRepObject* o : all)
      if (auto* s = dynamic_cast<SSymBase*>(o)) s->m_links.Destroy();
  }

 private:
  // A diagram of the scene's session, held by the scene.
  template <class D>
  D* MakeDiagram() {
    auto* d = new D(static_cast<ISRepSession*>(m_session));
    d->AddRef();
    d->SetSession(m_session);
    m_made.push_back(d);
    m_diagrams.push_back(d);
    return d;
  }

  HWND m_frame;
  SRepSession* m_session;
  SSymDiagramImpl* m_diagram = nullptr;
  SSymViewEdit* m_view = nullptr;
  std::vector<SRepObject*> m_made, m_diagrams;
  std::vector<SComWrap<ISRepObject, &IID_ISRepObject>> m_alsoWritten;
};

// A test of read-backs: the frame, the host's classes registered, dialogs
// answered by script, and a scene (m_window) to build in.
class ReadBackFixture : public ToolsFixture {
 protected:
  void SetUp() override {
    ToolsFixture::SetUp();
    KvDialogReset();
    PrefDiagramRegistry();
    HostRegistry<TTreeBox, kTreeBoxClass>();
    HostRegistry<TCompBox, kCompBoxClass>();
    HostRegistry<TCompartmentBox, kCompartmentBoxClass>();
    DefineGridCollections();
    KvOleRegisterServer(kvtest::kServed, u"Served drawing", &kvtest::CreateServed);
    m_window = std::make_unique<ReadBackScene>(m_frame);
  }
  void TearDown() override {
    m_window.reset();
    KvDialogReset();
    KvOleRegisterServer(kvtest::kServed, nullptr, nullptr);
    ToolsFixture::TearDown();
  }
  // A new scene in place of the one before (which closes first).
  ReadBackScene& NewScene() {
    m_window.reset();
    m_window = std::make_unique<ReadBackScene>(m_frame);
    return *m_window;
  }
  std::unique_ptr<ReadBackScene> m_window;
};

// ---- scenes more than one test draws -----------------------------------------------------------
// Two boxes side by side and a text link drawn with the link tool from the
// first to the second.
inline SSymLinkSym* BoxesAndALink(ReadBackScene& w) {
  SSymBase* a = w.Draw(ReadBackScene::kRectangleTool, {1000, 3000}, {4400, 500});
  SSymBase* b = w.Draw(ReadBackScene::kRectangleTool, {12400, 3000}, {15000, 500});
  if (!a || !b) return nullptr;
  return dynamic_cast<SSymLinkSym*>(w.Link({a->GetClipRect(0, 0).GetCenter(), b->GetClipRect(0, 0).GetCenter()}));
}

// The first top-level symbol of the scene that is no line: a box a link
// ends on.
inline SSymBase* FirstBox(ReadBackScene& w) {
  for (SSymBase* s : w.Top())
    if (!dynamic_cast<SSymPolyBase*>(s)) return s;
  return nullptr;
}

// The boxes and their link, the link given the centre label "orders" and
// the label dragged off the line by the pointer tool (its offset from its
// place is kept, and the link's rectangle takes it in).
inline SSymLinkSym* ALinkWithADraggedLabel(ReadBackScene& w) {
  SSymLinkSym* link = BoxesAndALink(w);
  if (!link) return nullptr;
  w.GiveText(link, SymAttr::CtrText, u"orders");
  ISSymbol* label = link->GetSubSymbol(0);
  EXPECT_NE(label, nullptr);
  if (!label) return nullptr;
  const SSymPoint c = label->GetClipRect(0, 0).GetCenter();
  w.Play(Click(w.At({8000, -3000})));  // nothing selected
  w.Play(DragScript(w.At(c), w.At({c.x + 600, c.y + 900})));
  EXPECT_NE(link->Record(0).offset, SSymPoint(0, 0)) << "the label was dragged";
  SSymRect all = link->m_rect;
  all.Normalize();
  SSymRect r = label->GetClipRect(0, 0);
  r.Normalize();
  EXPECT_EQ(Union(all, r), all) << "the link's rectangle takes in its dragged label";
  return link;
}

// A polyline (0,0) (6000,0) (6000,4800) put in the diagram as a host puts
// it, drawn, and given the centre label "flow".
inline SSymPolyline* APolylineWithALabel(ReadBackScene& w) {
  auto* line = w.Create<SSymPolyline>(CLSID_SSymPolyline);
  if (!line) return nullptr;
  {
    SRepCreateContext step(w.Session(), 1, 1, 0);
    line->SetListPt(SSymListPt{{0, 0}, {6000, 0}, {6000, 4800}}, 0, 0, 0);
    EXPECT_EQ(w.Diagram()->Add(line->Sym()), S_OK);
  }
  ::UpdateWindow(w.View()->GetSafeHwnd());
  w.GiveText(line, SymAttr::CtrText, u"flow");
  return line;
}

// ---- read back and compared ----------------------------------------------------------------------
namespace kvtest {

// How a diagram comes back: read whole, as a file that holds it is opened
// again; or its top-level symbols read and placed, in their order, in a new
// diagram of the same kind (its class, name and preferences), as a file of
// symbols opened into a diagram.
enum ReadBackWay : unsigned { kReadWhole = 1, kReadPlaced = 2 };

// The top-level objects read (those without an owner among them) placed in
// `diagram`, a new diagram of the written one's kind in the session read, in
// their order, as a file of symbols is opened into a diagram: the diagram
// first takes the values the written one stores (its name and its saved
// preferences), then the symbols join it. Both are part of the read (inside
// a read scope), as the symbols of a diagram read whole join it: they keep
// what the file holds (a link its rectangle, a group its own and its
// links'), and wait for no routing.
inline testing::AssertionResult PlaceAsRead(SRepObject* written, SSymDiagramImpl* diagram,
                                            const std::vector<ISRepObject*>& read) {
  const SRepReadScope reading;
  for (LONG id : {SymAttr::Name, SymAttr::DispPrefSave}) {
    SRepVariant v;
    if (written->GetAttribute(id, &v) == S_OK && FAILED(diagram->SetAttribute(id, v)))
      return testing::AssertionFailure() << "the diagram's attribute " << id << " not set";
  }
  for (ISRepObject* o : read) {
    SComOut<ISRepObject> parent;
    if (o->GetParent(&parent) == S_OK && parent) continue;
    if (diagram->Add(SComWrap<ISSymbol>(o).Get()) != S_OK) return testing::AssertionFailure() << "not placed";
  }
  return testing::AssertionSuccess();
}

// The diagram of a host's own type that takes the symbols read and placed,
// made in the session read with what the type keeps outside the stream (a
// test diagram's swimlane support and lane orientation, say); the kit makes
// a diagram of the written one's class otherwise. Answered with a reference.
using DiagramMaker = std::function<SSymDiagramImpl*(SRepSession* session, SRepObject* written)>;

// The diagram `written` read back (one way) into a session of its own:
// read whole from `whole` (the diagram first, then what is written beside
// it; the diagram alone when empty), or its top-level symbols read and
// placed as read (PlaceAsRead) in a new diagram of its kind (`make`'s).
// Opened in an editing window there on asking. The window, the diagram and
// the session go with the record.
class ReadBackCopy {
 public:
  ReadBackCopy(ReadBackScene& scene, ReadBackWay way) : ReadBackCopy(scene.Diagram(), way, scene.Written()) {}
  ReadBackCopy(SRepObject* written, ReadBackWay way, std::vector<ISRepObject*> whole = {},
               const DiagramMaker& make = nullptr) {
    std::vector<ISRepObject*> objects;
    if (way == kReadWhole) {
      objects = whole.empty() ? std::vector<ISRepObject*>{static_cast<ISRepObjectBase*>(written)} : whole;
    } else {
      for (SSymBase* s : LiveSymbols(written, true)) objects.push_back(s->Obj());
    }
    asWritten = ReadsBackAsWritten(objects, file);
    if (FAILED(file.loaded)) return;
    if (way == kReadWhole) {
      diagram = dynamic_cast<SSymDiagramImpl*>(SRepObject::FromInterface(file.objects.at(0)));
      if (diagram) diagram->AddRef();
      return;
    }
    if (make) {
      diagram = make(file.session, written);
    } else {
      CLSID clsid{};
      written->GetCLSID(&clsid);
      void* p = nullptr;
      EXPECT_EQ(file.session->CreateObject(clsid, IID_ISRepObject, &p), S_OK);
      diagram = dynamic_cast<SSymDiagramImpl*>(SRepObject::FromInterface(static_cast<ISRepObject*>(p)));
    }
    if (!diagram) return;
    placed = PlaceAsRead(written, diagram, file.objects);
  }
  ~ReadBackCopy() {
    if (window && ::IsWindow(window->GetSafeHwnd())) window->DestroyWindow();
    if (!diagram) return;
    ReadBackScene::LetGoOfSymbols({diagram});
    diagram->Release();
  }
  ReadBackCopy(const ReadBackCopy&) = delete;
  ReadBackCopy& operator=(const ReadBackCopy&) = delete;

  // The diagram opened in a window below the scene's, drawn.
  void Open(ReadBackScene& scene) {
    window = new SSymViewEdit();
    EXPECT_TRUE(window->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE,
                                 RECT{0, ReadBackScene::kHeight, ReadBackScene::kWidth, 2 * ReadBackScene::kHeight},
                                 SWnd::FromHandle(scene.Frame()), 8));
    window->SetDiagram(diagram->Diagram());
    window->OnActivate(1);
    ::UpdateWindow(window->GetSafeHwnd());
    window->OnActivate(0);
  }
  std::string Dump() {
    TObjectNames names;
    return WholeDump(diagram, names);
  }

  Reloaded file;
  SSymDiagramImpl* diagram = nullptr;
  SSymViewEdit* window = nullptr;
  testing::AssertionResult asWritten = testing::AssertionSuccess();
  // The symbols read were placed (read and placed).
  testing::AssertionResult placed = testing::AssertionSuccess();
};

// An edit given alike to the diagram written and to the one read, at the
// window that shows each: (the scene, that window, that diagram).
struct ReadBackEdit {
  std::string name;
  std::function<void(ReadBackScene&, SSymViewEdit*, SRepObject*)> give;
};

// The symbol of `diagram` at `index` in LiveSymbols order (owners before
// their members), or null.
inline SSymBase* SymbolAt(SRepObject* diagram, std::size_t index) {
  const std::vector<SSymBase*> all = LiveSymbols(diagram, false);
  return index < all.size() ? all[index] : nullptr;
}

// A modification date as a host's model symbols carry one (a symbol moved
// outside a recording is stamped with the clock's).
inline constexpr LONG kHostDate = 1700000000;

// A date given to a symbol as a host gives it, in the step open: kHostDate,
// or a minute after the date it has when that is later.
inline void GiveDate(SSymBase* s) {
  SRepVariant v;
  ASSERT_EQ(s->GetAttribute(SymAttr::MDAT, &v), S_OK);
  v.SetDATE(std::max<std::int64_t>(v.GetDATE() + 60, kHostDate));
  EXPECT_EQ(s->SetAttribute(SymAttr::MDAT, v), S_OK);
}

// The edit that moves `moved` (a symbol of the scene's diagram), and the
// symbol read for it, by `by` (1200 units right and 900 down unless told),
// in a step. `dated`: the step also gives the symbol a date, as a host
// dates the model symbols it changes; the date queues the symbol for
// routing, and in a diagram that routes its links the step's end routes
// them (a move in a step alone routes nothing).
inline ReadBackEdit Moving(ReadBackScene& scene, SSymBase* moved, SSymSize by = SSymSize(1200, -900),
                           bool dated = false) {
  const std::vector<SSymBase*> all = LiveSymbols(scene.Diagram(), false);
  const std::size_t at = static_cast<std::size_t>(std::find(all.begin(), all.end(), moved) - all.begin());
  EXPECT_LT(at, all.size()) << "the symbol moved is not in the diagram";
  return {dated ? "moved and dated" : "moved", [at, by, dated](ReadBackScene&, SSymViewEdit*, SRepObject* d) {
            SSymBase* s = SymbolAt(d, at);
            ASSERT_NE(s, nullptr);
            SRepCreateContext step(static_cast<ISRepSession*>(s->GetSessionImpl()), 1, 1, 0);
            EXPECT_EQ(s->Sym()->MoveBy(by, 1), S_OK);
            if (dated) GiveDate(s);
          }};
}

// The first difference of two whole dumps in any field but `field`, both
// lines; empty when there is none.
inline std::string DifferenceLeavingOut(const std::string& want, const std::string& got, const std::string& field) {
  for (const WholeDumpDifference& d : WholeDumpDifferences(want, got))
    if (d.field != field) return d.Kind() + ":\n  want " + d.want + "\n  got  " + d.got;
  return "";
}

// The symbol of `diagram` a host's edit after a read changes: the first
// (in LiveSymbols order) that is no line and that links end on, else the
// first top-level one that is no line, else the first top-level one; null
// in an empty diagram.
inline SSymBase* LinkedSymbol(SRepObject* diagram) {
  const auto line = [](SSymBase* s) { return dynamic_cast<SSymPolyBase*>(s) != nullptr; };
  for (SSymBase* s : LiveSymbols(diagram, false))
    if (!line(s) && s->m_links.GetCount() > 0) return s;
  const std::vector<SSymBase*> top = LiveSymbols(diagram, true);
  for (SSymBase* s : top)
    if (!line(s)) return s;
  return top.empty() ? nullptr : top.front();
}

// The scene's diagram read back each way asked: the stream read writes
// again as it was written and nothing was reported; the diagram read (its
// links in their order, its lines' labels and its pools' separators among
// it) is the one written, read and then shown in a window. Then the edits,
// one after the other, given to both (the written first, at the scene's
// window; the read at its own), and last a host's edit of the symbol links
// end on (LinkedSymbol: moved and dated in a step, so that the step's end
// routes its links where the diagram routes them, and refits what follows
// it); then each undone and redone on both: both answer alike after each.
// With more than one way, the written diagram is taken back to its state
// before the edits for the next.
inline void ExpectReadBackAsWritten(ReadBackScene& scene, const std::vector<ReadBackEdit>& given,
                                    unsigned ways = kReadWhole) {
  SRepSession* const session = scene.SessionImpl();
  std::vector<ReadBackEdit> edits = given;
  if (SSymBase* linked = LinkedSymbol(scene.Diagram()))
    edits.push_back(Moving(scene, linked, SSymSize(-600, 1500), true));
  for (ReadBackWay way : {kReadWhole, kReadPlaced}) {
    if (!(ways & way)) continue;
    SCOPED_TRACE(way == kReadWhole ? "read whole" : "read and placed");
    // (Written as a host saves it: as it stands on the screen, drawn and
    // nothing selected. The stream manager first routes what of it waits
    // for its session's next step, in a step of its own: the diagram is
    // compared as it stands after the writing.)
    scene.View()->GetSelection()->Clear(1);
    ::UpdateWindow(scene.View()->GetSafeHwnd());
    ReadBackCopy back(scene, way);
    const std::string written = scene.Dump();
    EXPECT_TRUE(back.asWritten);
    EXPECT_TRUE(back.placed);
    EXPECT_TRUE(back.file.silent) << "a fault was reported while reading";
    ASSERT_NE(back.diagram, nullptr);
    if (std::getenv("KV_READBACK_SHOW")) std::cout << WrittenText(back.file.objects) << written;
    EXPECT_EQ(DumpDifference(written, back.Dump()), "") << "read";
    back.Open(scene);
    EXPECT_EQ(DumpDifference(scene.Dump(), back.Dump()), "") << "shown";

    SSymViewEdit* const views[] = {scene.View(), back.window};
    SRepObject* const diagrams[] = {scene.Diagram(), back.diagram};
    SRepSession* const sessions[] = {session, back.file.session};
    const int before[] = {sessions[0]->GetUndoCount(), sessions[1]->GetUndoCount()};
    const auto both = [&](const std::string& what, const std::function<void(int)>& act) {
      for (int i = 0; i < 2; ++i) {
        views[1 - i]->OnActivate(0);
        views[i]->OnActivate(1);
        views[i]->SetFocus();
        act(i);
      }
      if (std::getenv("KV_READBACK_SHOW")) std::cout << "-- " << what << "\n" << scene.Dump();
      EXPECT_EQ(DumpDifference(scene.Dump(), back.Dump()), "") << what;
    };
    for (const ReadBackEdit& edit : edits) both(edit.name, [&](int i) { edit.give(scene, views[i], diagrams[i]); });
    EXPECT_NE(scene.Dump(), written) << "the edits changed nothing";
    const int steps = sessions[0]->GetUndoCount() - before[0];
    ASSERT_EQ(sessions[1]->GetUndoCount() - before[1], steps) << "the edits made other numbers of steps";
    for (int n = 0; n < steps; ++n)
      both("undone", [&](int i) { EXPECT_EQ(sessions[i]->Undo(), S_OK); });
    for (int n = 0; n < steps; ++n)
      both("redone", [&](int i) { EXPECT_EQ(sessions[i]->Redo(), S_OK); });
    for (int n = 0; n < steps; ++n) EXPECT_EQ(session->Undo(), S_OK);
    views[0]->OnActivate(1);
    views[0]->SetFocus();
  }
}

}  // namespace kvtest
