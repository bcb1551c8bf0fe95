// Copies of the host's entity and relation symbols in the host's editing
// window: copy and paste through the clipboard and duplicate give new
// symbols of copied model objects (a pasted relation joins the pasted
// entities), a clone repeats the same entity (a graphical synonym, both
// numbered); attribute rows dropped onto another entity's rows move, copy
// or (Shift and Alt) become keys of their entity there. Each is one undo
// step that undo and redo take back and do again exactly; a symbol whose
// model object is gone and a read-only session change nothing; a copy or a
// clone made in a lockout stands where the same calls given directly put it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/symhost/hostviewpng.h"
#include "apps/symhost/model/hostmodelsyms.h"
#include "apps/symhost/model/modelmerge.h"
#include "apps/symhost/diagramholder.h"
#include "kvcore/sdataobject.h"
#include "support/clip_data.h"
#include "support/grid_rows.h"
#include "support/session_state.h"
#include "sym/edit/symdatasource.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/subobjects/symsubobjtext.h"
#include "win/winmenu.h"
#include "win/winoledata.h"
#include "win/winreg.h"
#include "win/winuser.h"

namespace {

using namespace SHostId;
using D = SSymSelectionDispatch;

ISRepObject* Shown(ISSymbol* s) {
  SComWrap<ISSymObject> so(s);
  SComOut<ISRepObject> o;
  if (so.IsNull() || so->GetModelObject(&o) != S_OK) return nullptr;
  return o.Get();  // the symbol keeps it
}

std::vector<ISRepObject*> Members(ISRepObject* owner, LONG id) {
  std::vector<ISRepObject*> out;
  SRepObjIterator it(owner, id);
  while (ISRepObject* o = it.Next()) out.push_back(o);
  return out;
}

std::vector<std::u16string> Names(const std::vector<ISRepObject*>& objects) {
  std::vector<std::u16string> out;
  for (ISRepObject* o : objects) out.emplace_back(SHostNameOf(o).c_str());
  return out;
}

// The text of an entity symbol's title compartment.
std::u16string Title(ISSymbol* s) {
  auto* e = dynamic_cast<SHostEntitySym*>(SSymBase::FromInterface(s));
  auto* title = e ? dynamic_cast<SSymSubObjText*>(e->m_group.GetSubSymbol(0, 0)) : nullptr;
  SString text;
  if (title) title->GetText(text);
  return text.c_str();
}

// The host's window with its drop hooks callable as a drop calls them.
class TOpenHostView : public SHostEditView {
 public:
  using SHostEditView::SHostEditView;
  using SHostEditView::OnDropIntoCollection;
  using SHostEditView::OnDropSpecialEffect;
};

class HostCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    KvRegReset();
    KvWindowsReset();
    model = SHostNewModel(holder.Session(), SString(u"Sales"));
    customer = SHostAddEntity(Model(), SString(u"Customer"));
    SHostAddAttribute(customer, SString(u"id"), SString(u"integer"));
    SHostAddAttribute(customer, SString(u"name"), SString(u"text"));
    order = SHostAddEntity(Model(), SString(u"Order"));
    SHostAddAttribute(order, SString(u"number"), SString(u"integer"));
    // The relation is named: its link shows the name as its label, which
    // grows when the window first draws it.
    places = SHostAddRelation(Model(), SString(u"places"), customer, order);
    diagram = holder.Model();
    a = diagram->CreateSymbolForObject(customer, 0, 0, 1);
    b = diagram->CreateSymbolForObject(order, 16000, 0, 1);
    ASSERT_TRUE(a && b);
    dynamic_cast<SHostEntitySym*>(SSymBase::FromInterface(a))->CompleteLink(1);
    link = diagram->FindSymbolOfObject(places, 0);
    ASSERT_NE(nullptr, link);
    for (ISSymbol* s : {a, b, link}) holder.Track(s);
    view = new TOpenHostView(Model());
    std::string error;
    ASSERT_TRUE(SHostOpenDiagramWindow(holder, *view, error)) << error;
    // The first step of the session routes the new link around its ends:
    // done here, so that the steps of a test change only what they make.
    { SRepCreateContext settle(holder.Session(), 1, 1, 0); }
    Paint();
  }
  void TearDown() override {
    OleSetClipboard(nullptr);  // copied data holds the symbols
    for (int vk : {VK_LBUTTON, VK_RBUTTON, VK_SHIFT, VK_CONTROL}) KvSetKeyState(vk, false);
    if (view) {
      view->GetSelection()->Clear(0);
      view->SetDiagram(nullptr);
      view->DestroyWindow();
    }
    KvWindowsReset();
    model->Release();
    KvRegReset();
  }
  ISRepObject* Model() { return static_cast<ISRepObjectBase*>(model); }
  SRepSession* Session() { return static_cast<SRepSession*>(holder.Session()); }
  SSymSelection& Sel() { return *view->GetSelection(); }
  void Select(std::initializer_list<ISSymbol*> symbols) {
    Sel().Clear(0);
    for (ISSymbol* s : symbols) Sel().Add(s, 0);
  }
  std::vector<ISSymbol*> Selected() {
    std::vector<ISSymbol*> out;
    for (int i = 0; i < Sel().GetCount(); ++i) out.push_back(Sel().GetAt(i));
    return out;
  }
  BOOL Command(UINT id) { return view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
  // A second relation, "orders" from Order to Customer, and its new link
  // (not routed yet), made as the entity's symbol completes its links.
  ISSymbol* NewOrdersLink() {
    ISRepObject* orders = SHostAddRelation(Model(), SString(u"orders"), order, customer);
    dynamic_cast<SHostEntitySym*>(SSymBase::FromInterface(b))->CompleteLink(1);
    ISSymbol* made = diagram->FindSymbolOfObject(orders, 0);
    holder.Track(made);
    return made;
  }
  void Paint() {
    ::InvalidateRect(view->GetSafeHwnd(), nullptr, TRUE);
    ::UpdateWindow(view->GetSafeHwnd());
  }
  // The session's state once the window has painted (drawing settles what
  // the symbols lay out, such as a link's label).
  SessionState State() {
    Paint();
    return SessionState::Take(SRepObject::FromInterface(diagram->Obj()), seen);
  }
  // Runs a step that must make one undo step, then checks that undo takes
  // it back and redo does it again exactly; answers the state after it.
  template <class F>
  void OneExactStep(F&& step) {
    const SessionState before = State();
    const int steps = Session()->GetUndoCount();
    step();
    ASSERT_EQ(Session()->GetUndoCount(), steps + 1);
    const SessionState after = State();
    ASSERT_NE(SessionState::Diff(before, after), "") << "the step changed the model";
    // What the step selected: the undo takes it out of the selection, the
    // redo brings the symbols back unselected; selected again for the test.
    std::vector<SComWrap<ISSymbol>> chosen;
    for (ISSymbol* s : Selected()) chosen.emplace_back(s);
    ASSERT_EQ(Session()->Undo(), S_OK);
    EXPECT_EQ(SessionState::Diff(before, State()), "") << "undo";
    ASSERT_EQ(Session()->Redo(), S_OK);
    EXPECT_EQ(SessionState::Diff(after, State()), "") << "redo";
    Sel().Clear(0);
    for (const SComWrap<ISSymbol>& s : chosen) Sel().Add(s.Get(), 0);
  }

  SHostDiagram holder;
  SHostModelDiagram* diagram = nullptr;
  SHostPackage* model = nullptr;
  SRepObject *customer = nullptr, *order = nullptr, *places = nullptr;
  ISSymbol *a = nullptr, *b = nullptr, *link = nullptr;
  TOpenHostView* view = nullptr;
  std::set<SRepObject*> seen;
};

TEST_F(HostCopy, PastedEntitiesAreCopiesJoinedByACopyOfTheirRelation) {
  Select({a, b});
  ASSERT_TRUE(Command(D::CmdCopy));
  ASSERT_NE(nullptr, ClipSymbolSource());
  OneExactStep([&] { EXPECT_TRUE(Command(SSymViewEdit::CmdPaste)); });

  const std::vector<ISRepObject*> entities = Members(Model(), Entities);
  ASSERT_EQ(Names(entities), (std::vector<std::u16string>{u"Customer", u"Customer", u"Order", u"Order"}));
  ISRepObject *customer2 = entities[1], *order2 = entities[3];
  EXPECT_EQ(Names(Members(customer2, Attributes)), (std::vector<std::u16string>{u"id", u"name"}));
  EXPECT_NE(Members(customer2, Attributes)[0], Members(customer, Attributes)[0]) << "copies, not the originals";
  const std::vector<ISRepObject*> relations = Members(Model(), Relations);
  ASSERT_EQ(relations.size(), 2u);
  EXPECT_EQ(SHostLinkEnd(relations[1], 0), customer2);
  EXPECT_EQ(SHostLinkEnd(relations[1], 1), order2);
  EXPECT_EQ(SHostLinkEnd(places, 0), static_cast<ISRepObject*>(customer)) << "the original keeps its ends";

  // The pasted symbols are selected and show the copies; the pasted link
  // joins the pasted entities' symbols.
  std::set<ISRepObject*> shown;
  for (ISSymbol* s : Selected()) shown.insert(Shown(s));
  EXPECT_EQ(shown, (std::set<ISRepObject*>{customer2, order2, relations[1]}));
  ISSymbol* pastedLink = diagram->FindSymbolOfObject(relations[1], 0);
  ASSERT_NE(nullptr, pastedLink);
  SComOut<ISSymbol> end;
  ASSERT_EQ(SComWrap<ISSymLink>(pastedLink)->GetAttachSym(0, &end), S_OK);
  EXPECT_EQ(Shown(end.Get()), customer2);
}

TEST_F(HostCopy, ADuplicateShowsACopyOfTheEntityBelowAndRightOfItsSource) {
  const SSymRect was = a->GetClipRect(0, 0);
  Select({a});
  OneExactStep([&] { Sel().Duplicate(); });
  ASSERT_EQ(Sel().GetCount(), 1);
  ISSymbol* copy = Sel().GetAt(0);
  const std::vector<ISRepObject*> entities = Members(Model(), Entities);
  ASSERT_EQ(entities.size(), 3u);
  EXPECT_EQ(Shown(copy), entities[1]) << "after its original in the package";
  EXPECT_EQ(Names(Members(entities[1], Attributes)), (std::vector<std::u16string>{u"id", u"name"}));
  SSymRect want = was;
  want.OffsetRect(1400, -1400);
  EXPECT_EQ(copy->GetClipRect(0, 0), want);
  EXPECT_EQ(Title(copy), u"Customer") << "another entity: no clone number";

  // A relation's link duplicated alone: a parallel relation between the same entities.
  Select({link});
  Sel().Duplicate();
  const std::vector<ISRepObject*> relations = Members(Model(), Relations);
  ASSERT_EQ(relations.size(), 2u);
  EXPECT_EQ(SHostLinkEnd(relations[1], 0), static_cast<ISRepObject*>(customer));
  EXPECT_EQ(SHostLinkEnd(relations[1], 1), static_cast<ISRepObject*>(order));
}

// A copy or a clone of the customer's symbol, or of the relation's link,
// made in a lockout after a held-back move of the customer's symbol (the
// link follows it): applied, the copy stands where the same calls given
// directly put it (the symbol's rectangle, the link's points as moved);
// abandoned, nothing changes and no step is made.
TEST_F(HostCopy, ACopyInALockoutAfterAHeldBackMoveStandsWhereGivenDirectly) {
  auto where = [](ISSymbol* s) {
    if (!s) return std::string("none");
    std::ostringstream out;
    const SSymRect r = s->GetClipRect(0, 0);
    out << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2;
    SSymListPt pts;
    if (SComWrap<ISSymPolyline> line(s); !line.IsNull() && line->GetListPt(pts) == S_OK)
      for (int i = 0; i < pts.GetCount(); ++i) out << " " << pts[i].x << "," << pts[i].y;
    return out.str();
  };
  auto duplicate = [](ISSymbol* s) {
    SComOut<ISRepObject> made;
    EXPECT_EQ(SSymGetRepObject(s)->Duplicate(&made, TRUE), S_OK);
    return SComWrap<ISSymbol>(made.Get());
  };
  auto clone = [](ISSymbol* s) {
    SComOut<ISSymbol> made;
    EXPECT_EQ(s->Clone(&made, 1), S_OK);
    return SComWrap<ISSymbol>(made.Get());
  };
  const std::pair<const char*, std::function<SComWrap<ISSymbol>()>> cases[] = {
      {"the entity's symbol duplicated", [&] { return duplicate(a); }},
      {"the entity's symbol cloned", [&] { return clone(a); }},
      {"the relation's link duplicated", [&] { return duplicate(link); }},
      {"the relation's link cloned", [&] { return clone(link); }},
  };
  SSymRect moved = a->GetClipRect(0, 0);
  moved.OffsetRect(600, 300);
  auto move = [&] { SSymBase::FromInterface(a)->SetAttrRect(moved); };
  for (const auto& [name, copy] : cases) {
    SCOPED_TRACE(name);
    const SessionState before = State();
    const int steps = Session()->GetUndoCount();
    std::string direct;
    {
      { SRepCreateContext step(holder.Session(), 1, 1, 0); move(); }
      SComWrap<ISSymbol> made;
      { SRepCreateContext step(holder.Session(), 1, 1, 0); made = copy(); }
      Paint();
      direct = where(made.Get());
      while (Session()->GetUndoCount() > steps) ASSERT_EQ(Session()->Undo(), S_OK);
    }
    ASSERT_EQ(SessionState::Diff(before, State()), "");
    {
      SRepLockoutContext lockout(holder.Session());
      move();
      SComWrap<ISSymbol> made = copy();
    }
    EXPECT_EQ(SessionState::Diff(before, State()), "") << "abandoned";
    EXPECT_EQ(Session()->GetUndoCount(), steps) << "abandoned";
    {
      SComWrap<ISSymbol> made;
      {
        SRepLockoutContext lockout(holder.Session());
        move();
        made = copy();
        ASSERT_EQ(lockout.Apply(), S_OK);
      }
      Paint();
      EXPECT_EQ(where(made.Get()), direct) << "applied";
      EXPECT_EQ(Session()->GetUndoCount(), steps + 1);
    }
    while (Session()->GetUndoCount() > steps) ASSERT_EQ(Session()->Undo(), S_OK);
    ASSERT_EQ(SessionState::Diff(before, State()), "");
  }
}

TEST_F(HostCopy, ACloneIsAGraphicalSynonymOfTheSameEntity) {
  OneExactStep([&] {
    Select({a});
    EXPECT_TRUE(Command(D::CmdEditClone));
  });
  ASSERT_EQ(Sel().GetCount(), 1);
  ISSymbol* clone = Sel().GetAt(0);
  ASSERT_NE(clone, a);
  EXPECT_EQ(Shown(clone), static_cast<ISRepObject*>(customer));
  EXPECT_TRUE(diagram->Contains(clone, 0));
  EXPECT_EQ(Members(Model(), Entities).size(), 2u) << "no new entity";
  EXPECT_EQ(Title(a), u"Customer : 1");
  EXPECT_EQ(Title(clone), u"Customer : 2");
  ASSERT_EQ(Session()->Undo(), S_OK);
  EXPECT_EQ(Title(a), u"Customer") << "shown once again";

  // A relation cloned with its two entities: its clone joins their clones.
  OneExactStep([&] {
    Select({link, a, b});
    EXPECT_TRUE(Command(D::CmdEditClone));
  });
  ASSERT_EQ(Sel().GetCount(), 3);
  ISSymbol* linkClone = nullptr;
  for (ISSymbol* s : Selected()) {
    EXPECT_TRUE(s != a && s != b && s != link);
    if (Shown(s) == static_cast<ISRepObject*>(places)) linkClone = s;
  }
  ASSERT_NE(nullptr, linkClone);
  for (int end : {0, 1}) {
    SComOut<ISSymbol> joined;
    ASSERT_EQ(SComWrap<ISSymLink>(linkClone)->GetAttachSym(end, &joined), S_OK);
    EXPECT_TRUE(joined.Get() != a && joined.Get() != b);
    EXPECT_EQ(Shown(joined.Get()), SHostLinkEnd(places, end));
  }
  EXPECT_EQ(Members(Model(), Relations).size(), 1u);
}

TEST_F(HostCopy, SymbolsOfGoneObjectsAndReadOnlySessionsCopyNothing) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    HRESULT want;
  };
  const Case cases[] = {
      {"the session read-only", [&] { Session()->SetReadOnly(TRUE); }, SREP_E_READONLY},
      {"the entity deleted", [&] { customer->Delete(); }, CO_E_OBJNOTCONNECTED},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Select({a});
    ASSERT_TRUE(Command(D::CmdCopy));
    Sel().Clear(0);
    const int steps = Session()->GetUndoCount();
    k.spoil();
    const SessionState before = State();
    SComOut<ISRepObject> duplicate;
    EXPECT_EQ(SSymGetRepObject(a)->Duplicate(&duplicate, TRUE), k.want);
    EXPECT_EQ(duplicate.Get(), nullptr);
    SComOut<ISSymbol> clone;
    EXPECT_EQ(a->Clone(&clone, 1), k.want);
    EXPECT_EQ(clone.Get(), nullptr);
    Select({a});
    Sel().Duplicate();
    Select({a});
    Command(D::CmdEditClone);
    Command(SSymViewEdit::CmdPaste);
    EXPECT_EQ(SessionState::Diff(before, State()), "");
    Session()->SetReadOnly(FALSE);
    while (Session()->GetUndoCount() > steps) ASSERT_EQ(Session()->Undo(), S_OK);
  }
}

TEST_F(HostCopy, ALabelledLinkDeletedComesBackAsItWasDrawn) {
  // A named relation's link shows the name as its label, laid out as the
  // window draws it.
  ISSymbol* labelled = NewOrdersLink();
  ASSERT_NE(nullptr, labelled);
  { SRepCreateContext settle(holder.Session(), 1, 1, 0); }
  ASSERT_EQ(dynamic_cast<SHostRelationLink*>(SSymBase::FromInterface(labelled))->GetCtrText(), SString(u"orders"));
  OneExactStep([&] {
    Select({labelled});
    EXPECT_TRUE(Command(D::CmdDelete));
  });
}

TEST_F(HostCopy, ALabelledLinkCopiedMovedOrPastedIsRedoneAsTheStepLeftIt) {
  // A named relation's link shows the name as its label. Its copy is placed,
  // routed at the end of the step and first drawn after it: undo takes the
  // copy away and redo gives its points, rectangle and label back as they
  // were (the route records where it put the label). Moved by a key with
  // its two entities, or pasted with them (the paste places the copies by
  // a move of the selection), the link, its label grown when first drawn,
  // is given its points, rectangle and label as they were, not measured
  // around a label placed anew.
  ISSymbol* labelled = NewOrdersLink();
  ASSERT_NE(nullptr, labelled);
  { SRepCreateContext settle(holder.Session(), 1, 1, 0); }
  Paint();
  struct Case {
    const char* what;
    std::function<void()> copy;
  };
  const Case cases[] = {
      {"cloned with its entities",
       [&] {
         Select({labelled, a, b});
         EXPECT_TRUE(Command(D::CmdEditClone));
       }},
      {"duplicated",
       [&] {
         Select({labelled});
         Sel().Duplicate();
       }},
      {"moved by a key with its entities",
       [&] {
         Select({a, b, labelled});
         SendMessageW(view->GetSafeHwnd(), WM_KEYDOWN, VK_RIGHT, 1);
       }},
      {"pasted with its entities",
       [&] {
         Select({a, b, labelled});
         ASSERT_TRUE(Command(D::CmdCopy));
         EXPECT_TRUE(Command(SSymViewEdit::CmdPaste));
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    OneExactStep(k.copy);
    ASSERT_EQ(Session()->Undo(), S_OK);
  }
}

TEST_F(HostCopy, AReadOnlySessionLeavesANewLinkUnrouted) {
  ASSERT_NE(nullptr, NewOrdersLink());
  const SessionState before = State();
  const int steps = Session()->GetUndoCount();
  Session()->SetReadOnly(TRUE);
  { SRepCreateContext nothing(holder.Session(), 1, 1, 0); }
  EXPECT_EQ(SessionState::Diff(before, State()), "") << "an empty step of a read-only session";
  EXPECT_EQ(Session()->GetUndoCount(), steps);
  // Once the session may change, its next step routes the link.
  Session()->SetReadOnly(FALSE);
  { SRepCreateContext settle(holder.Session(), 1, 1, 0); }
  EXPECT_NE(SessionState::Diff(before, State()), "");
}

// ---- rows dropped onto another entity's rows -------------------------------------------------------

class HostRowDrop : public HostCopy {
 protected:
  // Both entities show their attributes as grids, whose rows take drops.
  void SetUp() override {
    HostCopy::SetUp();
    if (HasFatalFailure()) return;
    for (auto [s, e] : {std::pair{a, customer}, std::pair{b, order}}) {
      auto* symbol = dynamic_cast<SHostEntitySym*>(SSymBase::FromInterface(s));
      symbol->m_bAttributeGrid = true;
      SHostBuildEntitySymbol(symbol, e);
    }
    { SRepCreateContext settle(holder.Session(), 1, 1, 0); }
    Paint();
  }
  // The attributes of both entities, each with its name, type and the
  // entity it refers to, in words: what a drop of rows changes.
  std::string Rows() {
    std::ostringstream out;
    for (ISRepObject* e : {static_cast<ISRepObject*>(customer), static_cast<ISRepObject*>(order)}) {
      out << SHostNameOf(e).ToUtf8() << ":";
      for (ISRepObject* attribute : Members(e, Attributes)) {
        SRepVariant type, refers;
        attribute->GetAttribute(DataType, &type);
        attribute->GetAttribute(References, &refers);
        out << " " << attribute << " " << SHostNameOf(attribute).ToUtf8() << " " << type.GetSTRING().ToUtf8() << " "
            << refers.GetIOBJECT();
      }
      out << "\n";
    }
    return out.str();
  }
  SSymSelSubSymData Row(ISSymbol* symbol, ISRepObject* object) { return SGridRowOf(view, symbol, object); }
  POINT InRow(ISSymbol* symbol, ISRepObject* object, bool lower) { return SGridRowPoint(view, symbol, object, lower); }
  // Drags the row of `dragged` out of `from` onto the row of `onto` in
  // `to` (its lower half) with the keys held, as the selection drags marks;
  // with `menu`, with the right button and that choice of the drop menu.
  void DragRow(ISSymbol* from, ISRepObject* dragged, ISSymbol* to, ISRepObject* onto, std::vector<int> keys,
               UINT menu = 0) {
    Paint();  // the grids lay their rows out as they draw
    SComWrap<ISSymbol> mark((new SSymSelSubSym(dragged, from, Row(from, dragged)))->Sym());
    const HWND hwnd = view->GetSafeHwnd();
    POINT start = InRow(from, dragged, false), end = InRow(to, onto, true);
    SComTable<ISSymbol> table;
    table.Add(mark.Get());
    auto* data = new SSymDataSource(hwnd, holder.Session(), table, view->GetCanvas().DPtoVP(start), &Sel());
    for (int vk : keys) KvSetKeyState(vk, true);
    const int button = menu ? VK_RBUTTON : VK_LBUTTON;
    KvSetKeyState(button, true);
    if (menu) KvScriptMenuAnswers({menu});
    ClientToScreen(hwnd, &start);
    ClientToScreen(hwnd, &end);
    SetCursorPos(start.x, start.y);
    DWORD t = GetTickCount() + 1;
    ASSERT_TRUE(KvPlayInput({KvMouseItem(t + 10, WM_MOUSEMOVE, end.x + 3, end.y),
                             KvMouseItem(t + 20, WM_MOUSEMOVE, end.x, end.y),
                             KvMouseItem(t + 30, menu ? WM_RBUTTONUP : WM_LBUTTONUP, end.x, end.y)}));
    SDropSource* source = SDropSource::Create();
    DWORD effect = 99;
    ::DoDragDrop(data, source, 0xEF, &effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE) << "the window made the change: the source deletes nothing";
    source->Release();
    data->Release();
    KvClearInput();
    for (int vk : keys) KvSetKeyState(vk, false);
    KvSetKeyState(button, false);
    KvMenusReset();
    KvAdvanceClock(1000);
  }
};

TEST_F(HostRowDrop, ARowDroppedOnAnotherEntitysRowsMovesCopiesOrBecomesAKeyThere) {
  ISRepObject* id = Members(customer, Attributes)[0];
  ISRepObject* name = Members(customer, Attributes)[1];
  ISRepObject* number = Members(order, Attributes)[0];
  struct Case {
    const char* name;
    ISRepObject* dragged;
    std::vector<int> keys;
    UINT menu;
    std::vector<std::u16string> customerAfter, orderAfter;
  };
  const Case cases[] = {
      {"moved", name, {}, 0, {u"id"}, {u"number", u"name"}},
      {"copied with Control", name, {VK_CONTROL}, 0, {u"id", u"name"}, {u"number", u"name"}},
      {"a key of its entity, the drop menu's Shift and Alt choice", id, {}, SSymViewEdit::CmdDropShiftAlt,
       {u"id", u"name"}, {u"number", u"id"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string before = Rows();
    const int steps = Session()->GetUndoCount();
    DragRow(a, k.dragged, b, number, k.keys, k.menu);
    ASSERT_EQ(Session()->GetUndoCount(), steps + 1);
    const std::string after = Rows();
    ASSERT_EQ(Session()->Undo(), S_OK);
    EXPECT_EQ(Rows(), before) << "undo";
    ASSERT_EQ(Session()->Redo(), S_OK);
    EXPECT_EQ(Rows(), after) << "redo";
    EXPECT_EQ(Names(Members(customer, Attributes)), k.customerAfter);
    EXPECT_EQ(Names(Members(order, Attributes)), k.orderAfter);
    ISRepObject* last = Members(order, Attributes).back();
    SRepVariant refers;
    last->GetAttribute(References, &refers);
    EXPECT_EQ(refers.GetIOBJECT(), k.menu ? static_cast<ISRepObject*>(customer) : nullptr);
    EXPECT_EQ(last == name, k.keys.empty() && !k.menu) << "a move keeps the attribute itself";
    // The grid shows the rows the entity has now (laid out as it draws).
    Paint();
    EXPECT_FALSE(Row(b, last).m_rect.IsDegenerate());
    ASSERT_EQ(Session()->Undo(), S_OK);
  }
}

TEST_F(HostRowDrop, AGridEntityIsRefittedToItsRowsInTheSameStep) {
  struct Case {
    const char* name;
    std::function<void()> step;
    ISSymbol* box;
    int grows;  // the sign of the change of the box's height
  };
  const Case cases[] = {
      {"an attribute added",
       [&] {
         SRepCreateContext step(holder.Session());
         SHostAddAttribute(order, SString(u"total"), SString(u"money"));
       },
       b, 1},
      {"a row dropped onto it",
       [&] { DragRow(a, Members(customer, Attributes)[1], b, Members(order, Attributes)[0], {}); }, b, 1},
      {"a row dragged away",
       [&] { DragRow(a, Members(customer, Attributes)[1], b, Members(order, Attributes)[0], {}); }, a, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto* box = dynamic_cast<SHostEntitySym*>(SSymBase::FromInterface(k.box));
    SSymRect was = box->m_rect;
    was.Normalize();
    OneExactStep(k.step);
    SSymRect now = box->m_rect;
    now.Normalize();
    EXPECT_EQ(now.Height() > was.Height() ? 1 : now.Height() < was.Height() ? -1 : 0, k.grows);
    ASSERT_EQ(Session()->Undo(), S_OK);
  }
}

// Attributes dragged as model objects (no symbols) from another window.
class TAttributeData final : public SRepDataSource {
 public:
  TAttributeData(ISRepSession* s, const std::vector<ISRepObject*>& objects) : SRepDataSource(nullptr, s) {
    AddRef();
    InitRootObj(objects);
  }
  HRESULT GetDescriptor(_SREPDATADESCRIPTOR* d) override {
    d->x = d->y = d->x1 = d->y1 = d->x2 = d->y2 = 0;
    return S_OK;
  }
};

TEST_F(HostRowDrop, AttributesDraggedAsModelObjectsMoveOntoTheRows) {
  ISRepObject* id = Members(customer, Attributes)[0];
  ISRepObject* number = Members(order, Attributes)[0];
  const std::string before = Rows();
  const int steps = Session()->GetUndoCount();
  Paint();
  auto* data = new TAttributeData(holder.Session(), {id});
  const HWND hwnd = view->GetSafeHwnd();
  POINT end = InRow(b, number, false);
  ClientToScreen(hwnd, &end);
  SetCursorPos(end.x - 40, end.y);
  // From another window a drag links unless Shift makes it a move.
  KvSetKeyState(VK_SHIFT, true);
  KvSetKeyState(VK_LBUTTON, true);
  const DWORD t = GetTickCount() + 1;
  ASSERT_TRUE(KvPlayInput({KvMouseItem(t + 10, WM_MOUSEMOVE, end.x + 3, end.y),
                           KvMouseItem(t + 20, WM_MOUSEMOVE, end.x, end.y),
                           KvMouseItem(t + 30, WM_LBUTTONUP, end.x, end.y)}));
  SDropSource* source = SDropSource::Create();
  DWORD effect = 99;
  ::DoDragDrop(data, source, DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect);
  source->Release();
  data->Release();
  KvClearInput();
  KvSetKeyState(VK_LBUTTON, false);
  KvSetKeyState(VK_SHIFT, false);
  EXPECT_EQ(effect, DROPEFFECT_NONE) << "the window moved them itself";
  ASSERT_EQ(Session()->GetUndoCount(), steps + 1);
  EXPECT_EQ(Names(Members(customer, Attributes)), (std::vector<std::u16string>{u"name"}));
  EXPECT_EQ(Members(order, Attributes), (std::vector<ISRepObject*>{id, number})) << "before the upper half's row";
  ASSERT_EQ(Session()->Undo(), S_OK);
  EXPECT_EQ(Rows(), before);
}

TEST_F(HostRowDrop, RowsOfGoneAttributesOrOfAReadOnlySessionAreRefused) {
  ISRepObject* name = Members(customer, Attributes)[1];
  ISRepObject* number = Members(order, Attributes)[0];
  // A row whose attribute went after it was dragged.
  {
    SComWrap<ISSymbol> mark((new SSymSelSubSym(name, a, Row(a, name)))->Sym());
    SComTable<ISSymbol> table;
    table.Add(mark.Get());
    auto* data = new SSymDataSource(view->GetSafeHwnd(), holder.Session(), table, SSymPoint(0, 0), &Sel());
    SOleDataObject wrapped(data);
    SRepClassColPtr rows(order, Attributes);
    name->Delete();
    const std::string before = Rows();
    view->OnDropIntoCollection(order, wrapped, rows, 0);
    EXPECT_EQ(view->OnDropSpecialEffect(order, wrapped), 0);
    EXPECT_EQ(Rows(), before);
    data->Release();
  }
  // A read-only session takes no drop at all.
  Session()->SetReadOnly(TRUE);
  const std::string before = Rows();
  DragRow(a, Members(customer, Attributes)[0], b, number, {});
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(Names(Members(order, Attributes)), (std::vector<std::u16string>{u"number"}));
  Session()->SetReadOnly(FALSE);
}

}  // namespace
