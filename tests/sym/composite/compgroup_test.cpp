// Composite and group symbols: their types, faces and class records; an
// empty composite's values; a group's members kept both in the repository
// and in memory (links first, the last Remove deleting the group, an
// emptied group covering nothing, nesting, undo, duplication, deletion and
// its undo and redo); drawing, moving, transforming and formats reaching
// every member (a shadow on all of them fitting the groups).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "kvcore/scascade.h"
#include "support/link_fixture.h"
#include "support/recording_canvas.h"
#include "sym/composite/symcomposite.h"
#include "sym/composite/symgroup.h"
#include "sym/foundation/sympropmap.h"
#include "sym/links/sympolyline.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;

const SSymRect kZero(0, 0, 0, 0);

class CompGroup : public LinkFixture {
 protected:
  void TearDown() override {
    for (SSymComposite* c : m_composites) c->Release();
    LinkFixture::TearDown();
  }
  // A group made by the repository, placed in the diagram.
  SSymGroup* Group() {
    auto* g = New<SSymGroup>(CLSID_SSymGroup);
    m_diagram->Add(g->Sym());
    return g;
  }
  // A rectangle made by the repository, member of nothing yet.
  SSymRectangle* Member(const SSymRect& r) { return Box(r); }
  // A plain composite of the given symbols, as the lasso tool makes one.
  SSymComposite* Composite(std::initializer_list<SSymBase*> children) {
    SSymCollection col;
    for (SSymBase* c : children) col.Add(c->Sym());
    auto* c = new SSymComposite(col, Session());
    c->AddRef();
    c->SetSession(Session());
    m_composites.push_back(c);
    return c;
  }
  static std::vector<ISSymbol*> InMemory(SSymComposite* c) {
    std::vector<ISSymbol*> out;
    for (ISSymbol* s : c->m_children.GetList()) out.push_back(s);
    return out;
  }
  static std::vector<SSymPoint> Points(SSymLinkBase* l) {
    std::vector<SSymPoint> out;
    for (int i = 0; i < l->ListPt.GetCount(); ++i) out.push_back(l->ListPt[i]);
    return out;
  }
  static std::vector<ISSymbol*> InRepository(SSymComposite* c) {
    std::vector<ISSymbol*> out;
    if (SRepCollection* col = c->FindCollection(SymAttr::Symbols))
      for (SRepObject* o : col->Items()) out.push_back(SComWrap<ISSymbol>(o).Get());
    return out;
  }
  // Two members side by side in a group, a link from a box outside to the
  // group's right edge and a link from the group back to itself; `Now`
  // reads both links' points and rectangles, `ExpectLinks` compares them.
  struct LinkedGroup {
    SSymGroup* g;
    SSymRectangle *a, *b;
    SSymLinkBase *in, *loop;
    std::vector<std::pair<SSymListPt, SSymRect>> Now() const {
      return {{in->ListPt, in->m_rect}, {loop->ListPt, loop->m_rect}};
    }
    void ExpectLinks(const std::vector<std::pair<SSymListPt, SSymRect>>& want) const {
      const auto got = Now();
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].second, want[i].second) << i;
        ASSERT_EQ(got[i].first.GetCount(), want[i].first.GetCount()) << i;
        for (int k = 0; k < got[i].first.GetCount(); ++k) EXPECT_EQ(got[i].first[k], want[i].first[k]) << i << " " << k;
      }
    }
  };
  LinkedGroup MakeLinkedGroup() {
    LinkedGroup l;
    l.g = Group();
    l.a = Member(SSymRect(0, 3000, 2000, 0));
    l.b = Member(SSymRect(6000, 3000, 8000, 0));
    l.g->Add(l.a->Sym());
    l.g->Add(l.b->Sym());
    SSymRectangle* d = PutBox(SSymRect(12000, 3000, 13000, 2000));
    l.in = PutLink(d, l.g, SSymListPt{{12000, 2500}, {8000, 2500}});
    l.loop = PutLink(l.g, l.g, SSymListPt{{1000, 3000}, {8000, 1000}});
    return l;
  }
  std::vector<SSymComposite*> m_composites;
};

// ---- types, faces and class records ---------------------------------------------------------------
TEST_F(CompGroup, TypesFormTypesAndFaces) {
  SSymGroup* g = Group();
  SSymComposite* c = Composite({});
  struct Case {
    const char* name;
    SSymBase* sym;
    int type, form;
    bool owner;
  };
  const Case cases[] = {{"composite", c, 79, 79, false}, {"group", g, 9, 3, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.sym->Sym()->GetSymbolType(), k.type);
    EXPECT_EQ(k.sym->GetSymbolFormType(), k.form);
    for (const IID* iid :
         {&IID_ISSymGroup, &IID_ISSymPen, &IID_ISSymLine, &IID_ISSymShadow, &IID_ISSymBrush, &IID_ISSymFont}) {
      SComOut<IUnknown> face;
      EXPECT_EQ(k.sym->Sym()->QueryInterface(*iid, face.Void()), S_OK);
    }
    SComOut<IUnknown> owner, comp;
    EXPECT_EQ(k.sym->Sym()->QueryInterface(IID_ISSymOwner, owner.Void()) == S_OK, k.owner);
    EXPECT_NE(k.sym->Sym()->QueryInterface(IID_ISSymCompSym, comp.Void()), S_OK);
  }
}

TEST_F(CompGroup, OnlyTheGroupHasACreationFunction) {
  EXPECT_EQ(SSymGetClassRecord(SYMCLS_SSymComposite)->create, nullptr);
  EXPECT_NE(SSymGetClassRecord(SYMCLS_SSymGroup)->create, nullptr);
  EXPECT_TRUE(SSymIsClassRegistered(SYMCLS_SSymComposite));
  EXPECT_TRUE(SSymIsClassRegistered(SYMCLS_SSymGroup));
  void* p = nullptr;
  EXPECT_NE(m_session->CreateObject(CLSID_SSymComposite, IID_ISRepObject, &p), S_OK);
  EXPECT_EQ(p, nullptr);
  // A copy made by the creation function takes the look, not the members.
  SSymGroup* g = Group();
  g->Add(Member(SSymRect(0, 1000, 1000, 0))->Sym());
  ISRepObject* copy = nullptr;
  ASSERT_EQ(SSymGetClassRecord(SYMCLS_SSymGroup)->create(&copy, Session(), g->Obj()), S_OK);
  ASSERT_NE(copy, nullptr);
  auto* made = dynamic_cast<SSymGroup*>(SRepObject::FromInterface(copy));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetCount(), 0);
  copy->Delete();
  copy->Release();
  EXPECT_TRUE(SSymCheckClassBindings().empty());
}

// ---- an empty composite ---------------------------------------------------------------------------
TEST_F(CompGroup, AnEmptyCompositeAnswersDefaults) {
  SSymComposite* c = Composite({});
  const SSymPen pen = c->GetPen();
  EXPECT_EQ(pen.m_style, 1);
  EXPECT_EQ(pen.m_width, 0);
  EXPECT_EQ(pen.m_color.GetColor(), 0u);
  for (const SSymBrush* b : {&c->GetBrush(), &c->GetShadow()}) {
    EXPECT_EQ(b->m_style, SSymBrush::Solid);
    EXPECT_EQ(b->m_color.GetColor(), 0xFFFFFFu);
    EXPECT_EQ(b->m_bitmapMode, 12);
    EXPECT_EQ(b->m_endColor.GetColor(), 0x767676u);
  }
  EXPECT_EQ(c->GetFont().GetFaceName(), SString(u"Arial"));
  EXPECT_EQ(c->GetFont().GetSize(), 8);
  c->m_rect = SSymRect(10, 20, 30, 0);
  c->RecomputeClipRect(0);
  EXPECT_EQ(c->m_rect, kZero);
  // The resize flag: false, and setting it changes nothing.
  SRepVariant v;
  ASSERT_EQ(c->GetAttribute(SymAttr::IsManuallyResized, &v), S_OK);
  EXPECT_FALSE(v.GetLONG());
  EXPECT_EQ(c->SetIsManuallyResized(true), S_FALSE);
  EXPECT_FALSE(c->GetIsManuallyResized());
}

TEST_F(CompGroup, TheResizeFlagSpeaksForTheChildrenThatHaveIt) {
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(2000, 1000, 3000, 0));
  a->SetAttribute(SymAttr::IsAutoAdjusted, [] {
    SRepVariant v;
    v.SetBOOL(TRUE);
    return v;
  }());
  SSymComposite* c = Composite({a, b});
  EXPECT_FALSE(c->GetIsManuallyResized());
  EXPECT_EQ(c->SetIsManuallyResized(false), S_FALSE);
  SRepVariant yes;
  yes.SetBOOL(TRUE);
  ASSERT_EQ(c->SetAttribute(SymAttr::IsManuallyResized, yes), S_OK);
  for (SSymRectangle* r : {a, b}) {
    EXPECT_EQ(r->m_bManuallyResized, 1);
    EXPECT_EQ(r->m_bAutoAdjusted, 0);
  }
  EXPECT_TRUE(c->GetIsManuallyResized());
  b->m_bManuallyResized = 0;
  EXPECT_FALSE(c->GetIsManuallyResized());
  // Children without the attribute do not count.
  SSymComposite* plain = Composite({Make<TSym>()});
  EXPECT_TRUE(plain->GetIsManuallyResized());
}

TEST_F(CompGroup, TheBackgroundPictureIsThatOfAnOnlyChild) {
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(2000, 1000, 3000, 0));
  SSymComposite* two = Composite({a, b});
  ASSERT_EQ(two->SetBackgroundPictureFile(SString(u"sky.bmp")), S_OK);
  EXPECT_EQ(a->GetBackgroundPictureFile(), b->GetBackgroundPictureFile());
  EXPECT_EQ(two->GetBackgroundPictureFile(), SString());
  EXPECT_EQ(two->GetBackgroundPicture(), nullptr);
  SSymComposite* one = Composite({a, Make<TSym>()});
  EXPECT_EQ(one->GetBackgroundPictureFile(), a->GetBackgroundPictureFile());
}

// ---- membership ------------------------------------------------------------------------------------
TEST_F(CompGroup, ALinkJoinsAGroupFirstAndAnotherSymbolLast) {
  SSymGroup* g = Group();
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(3000, 1000, 4000, 0));
  SSymLinkBase* l = Link(a, b, SSymListPt({SSymPoint(1000, 500), SSymPoint(3000, 500)}));
  SSymRectangle* c = Member(SSymRect(6000, 1000, 7000, 0));
  for (SSymBase* s : std::initializer_list<SSymBase*>{a, b, l, c}) ASSERT_EQ(g->Add(s->Sym()), S_OK);
  EXPECT_EQ(InMemory(g), (std::vector<ISSymbol*>{l->Sym(), a->Sym(), b->Sym(), c->Sym()}));
  EXPECT_EQ(InRepository(g), (std::vector<ISSymbol*>{a->Sym(), b->Sym(), l->Sym(), c->Sym()}));
  // A member again changes nothing.
  EXPECT_EQ(g->Add(b->Sym()), S_FALSE);
  EXPECT_EQ(g->GetCount(), 4);
  EXPECT_EQ(g->m_rect, SSymRect(0, 1000, 7000, 0));
  // The members know their owner.
  SComOut<ISSymGroup> owner;
  ASSERT_EQ(c->Sym()->GetGroupOwner(&owner, 0), S_OK);
  EXPECT_EQ(owner.Get(), static_cast<ISSymGroup*>(g));
}

TEST_F(CompGroup, BadMembersAreRefused) {
  SSymGroup* g = Group();
  SSymGroup* outer = Group();
  ASSERT_EQ(outer->Add(g->Sym()), S_OK);
  EXPECT_EQ(g->Add(nullptr), E_POINTER);
  EXPECT_EQ(g->Remove(nullptr), E_POINTER);
  EXPECT_EQ(g->Add(g->Sym()), E_INVALIDARG);
  EXPECT_EQ(g->Add(outer->Sym()), E_INVALIDARG);  // would close a cycle
  EXPECT_EQ(g->GetCount(), 0);
  EXPECT_FALSE(g->IsDeleted());
  SSymGroup** none = nullptr;
  EXPECT_EQ(SSymGroup::CreateFromCollection(SSymCollection(), Session(), none), E_POINTER);
}

TEST_F(CompGroup, TheLastRemoveDeletesTheGroup) {
  SSymGroup* g = Group();
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(2000, 3000, 3000, 2000));
  g->Add(a->Sym());
  g->Add(b->Sym());
  ASSERT_EQ(g->Remove(a->Sym()), S_OK);
  EXPECT_FALSE(g->IsDeleted());
  EXPECT_EQ(g->m_rect, b->m_rect);
  EXPECT_FALSE(a->IsDeleted());
  ASSERT_EQ(g->Remove(b->Sym()), S_OK);
  EXPECT_TRUE(g->IsDeleted());
  EXPECT_FALSE(b->IsDeleted());
  EXPECT_FALSE(m_diagram->Contains(g->Sym(), 0));
}

TEST_F(CompGroup, AGroupEmptiedOtherwiseStaysAndCoversNothing) {
  // Clear: the repository collection empties, the members follow.
  SSymGroup* g = Group();
  g->Add(Member(SSymRect(0, 1000, 1000, 0))->Sym());
  g->Add(Member(SSymRect(2000, 1000, 3000, 0))->Sym());
  ASSERT_EQ(g->Clear(1), S_OK);
  EXPECT_EQ(g->GetCount(), 0);
  EXPECT_TRUE(InRepository(g).empty());
  EXPECT_FALSE(g->IsDeleted());
  EXPECT_EQ(g->m_rect, kZero);
  // The last member taken out by the repository alone: no rectangle is left
  // over the area where the member was.
  SSymGroup* h = Group();
  SSymRectangle* m = Member(SSymRect(5000, 6000, 9000, 5000));
  h->Add(m->Sym());
  EXPECT_EQ(h->m_rect, m->m_rect);
  SRepCollection* col = h->FindCollection(SymAttr::Symbols);
  ASSERT_EQ(col->Remove(0), S_OK);
  EXPECT_EQ(h->GetCount(), 0);
  EXPECT_FALSE(h->IsDeleted());
  EXPECT_EQ(h->m_rect, kZero);
  EXPECT_EQ(h->Sym()->GetClipRect(1, 1), kZero);
}

TEST_F(CompGroup, NestedGroupsContainAndFollowTheirMembers) {
  SSymGroup* outer = Group();
  SSymGroup* inner = New<SSymGroup>(CLSID_SSymGroup);
  SSymRectangle* deep = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* near = Member(SSymRect(2000, 1000, 3000, 0));
  inner->Add(deep->Sym());
  outer->Add(inner->Sym());
  outer->Add(near->Sym());
  EXPECT_TRUE(outer->Contains(near->Sym(), 0));
  EXPECT_FALSE(outer->Contains(deep->Sym(), 0));
  EXPECT_TRUE(outer->Contains(deep->Sym(), 1));
  EXPECT_FALSE(outer->Contains(nullptr, 1));
  // A member moved inside the inner group: its resize reaches both.
  deep->MoveBy(SSymSize(-5000, 0), 0);
  ASSERT_EQ(inner->SymResize(deep->Sym()), S_OK);
  EXPECT_EQ(inner->m_rect, SSymRect(-5000, 1000, -4000, 0));
  EXPECT_EQ(outer->m_rect, SSymRect(-5000, 1000, 3000, 0));
  // A member's redraw reaches the diagram through the groups.
  SComOut<ISSymOwner> top;
  ISSymOwner* t = nullptr;
  inner->GetTopOwner(&t);
  top = SComOut<ISSymOwner>(t);
  EXPECT_TRUE(SRepAreSameObjects(top.Get(), Diagram()));
}

TEST_F(CompGroup, MembersLiveInTheRepositoryAndInMemoryThroughUndo) {
  SSymGroup* g = Group();
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(2000, 1000, 3000, 0));
  g->Add(a->Sym());
  {
    SRepCreateContext step(Session());
    g->Add(b->Sym());
  }
  EXPECT_EQ(InMemory(g), InRepository(g));
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(InMemory(g), (std::vector<ISSymbol*>{a->Sym()}));
  EXPECT_EQ(g->m_rect, a->m_rect);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(InMemory(g), (std::vector<ISSymbol*>{a->Sym(), b->Sym()}));
  EXPECT_EQ(InMemory(g), InRepository(g));
  // A duplicate holds copies of the members in both places.
  ISRepObject* copy = nullptr;
  ASSERT_EQ(g->Duplicate(&copy, TRUE), S_OK);
  auto* dup = dynamic_cast<SSymGroup*>(SRepObject::FromInterface(copy));
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup->GetCount(), 2);
  EXPECT_EQ(InMemory(dup), InRepository(dup));
  EXPECT_FALSE(dup->Contains(a->Sym(), 0));
  copy->Delete();
  copy->Release();
  EXPECT_EQ(g->Duplicate(nullptr, TRUE), E_POINTER);
}

TEST_F(CompGroup, AGroupOfACollectionHoldsItsMembersInBothPlaces) {
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(2000, 1000, 3000, 0));
  SSymCollection col;
  col.Add(a->Sym());
  col.Add(b->Sym());
  SSymGroup* g = nullptr;
  ASSERT_EQ(SSymGroup::CreateFromCollection(col, Session(), &g), S_OK);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(InMemory(g), InRepository(g));
  EXPECT_EQ(g->GetCount(), 2);
  EXPECT_EQ(g->m_rect, SSymRect(0, 1000, 3000, 0));
  g->Obj()->Delete();
  g->Release();
}

TEST_F(CompGroup, DeletingAGroupDeletesItsMembersButAPlainCompositeDoesNot) {
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(2000, 1000, 3000, 0));
  SSymComposite* c = Composite({a, b});
  ASSERT_EQ(c->Obj()->Delete(), S_OK);
  EXPECT_FALSE(a->IsDeleted());
  EXPECT_EQ(c->GetCount(), 0);
  SSymGroup* g = Group();
  g->Add(a->Sym());
  g->Add(b->Sym());
  ASSERT_EQ(g->Obj()->Delete(), S_OK);
  EXPECT_TRUE(a->IsDeleted());
  EXPECT_TRUE(b->IsDeleted());
  EXPECT_EQ(g->GetCount(), 0);
}

// A group of six boxes in a row with a link between two of them: alone,
// resized (its members scaled with it), holding a resized group of two more
// boxes, with a link from a box outside ending on it, or inside a group with
// a box beside it. Deleting it (or, inside a group, only it) in one step,
// the undo gives back every group's rectangle and members, in memory and in
// the repository, the diagram's order and the link's points; the redo
// deletes them again and a second undo gives them back once more. Each
// group fits once when its members are gone, and fits itself to a member
// that joins it afterwards.
TEST_F(CompGroup, DeletingAGroupIsUndoneAndRedoneExactly) {
  struct Case {
    const char* what;
    bool resized, nested, linked, inGroup;
  } cases[] = {
      {"alone", false, false, false, false},
      {"resized", true, false, false, false},
      {"holding a resized group", false, true, false, false},
      {"with a link on it", false, false, true, false},
      {"inside a group", false, false, false, true},
  };
  LONG x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SSymGroup* g = Group();
    std::vector<SSymRectangle*> boxes;
    for (LONG i = 0; i < 6; ++i) boxes.push_back(Member(SSymRect(x + i * 1500, 1000, x + i * 1500 + 1000, 0)));
    for (SSymRectangle* b : boxes) g->Add(b->Sym());
    g->Add(Link(boxes[1], boxes[4], SSymListPt{boxes[1]->m_rect.GetCenter(), boxes[4]->m_rect.GetCenter()})->Sym());
    std::vector<SSymGroup*> groups{g};
    if (c.nested) {
      SSymGroup* inner = New<SSymGroup>(CLSID_SSymGroup);
      inner->Add(Member(SSymRect(x, 4000, x + 1000, 3000))->Sym());
      inner->Add(Member(SSymRect(x + 2000, 4000, x + 3000, 3000))->Sym());
      {
        SRepCreateContext step(Session());
        ASSERT_EQ(inner->TransformOnto(SSymRect(x - 500, 4500, x + 3500, 2500), 0), S_OK);
      }
      g->Add(inner->Sym());
      groups.push_back(inner);
    }
    if (c.resized) {
      SRepCreateContext step(Session());
      ASSERT_EQ(g->TransformOnto(SSymRect(x - 1000, 6000, x + 9000, -1000), 0), S_OK);
    }
    SSymLinkBase* on = nullptr;
    if (c.linked) {
      SSymRectangle* outside = PutBox(SSymRect(x + 3000, -3000, x + 4000, -4000));
      on = PutLink(outside, g, SSymListPt{{x + 3500, -3500}, {x + 3500, 500}});
    }
    if (c.inGroup) {
      SSymGroup* owner = Group();
      ASSERT_EQ(owner->Add(g->Sym()), S_OK);
      ASSERT_EQ(owner->Add(Member(SSymRect(x, -2000, x + 1000, -3000))->Sym()), S_OK);
      groups.push_back(owner);
    }
    x += 20000;
    struct State {
      std::vector<SSymRect> rects;
      std::vector<std::vector<ISSymbol*>> members;
      std::vector<ISSymbol*> diagram;
      std::vector<SSymPoint> link;
      bool operator==(const State&) const = default;
    };
    auto now = [&] {
      State st;
      for (SSymGroup* each : groups) {
        st.rects.push_back(each->m_rect);
        st.members.push_back(InMemory(each));
        st.members.push_back(InRepository(each));
      }
      for (SRepObject* o : m_diagram->Collection(SymAttr::Symbols)->Items()) st.diagram.push_back(SComWrap<ISSymbol>(o).Get());
      if (on) st.link = Points(on);
      return st;
    };
    const State before = now();
    auto remove = [&] {
      SRepCreateContext step(Session());
      ASSERT_EQ(g->Obj()->Delete(), S_OK);
    };
    auto gone = [&] {
      EXPECT_TRUE(g->IsDeleted());
      for (SSymRectangle* b : boxes) EXPECT_TRUE(b->IsDeleted());
    };
    remove();
    gone();
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(m_session->Undo(), S_OK);
      EXPECT_TRUE(now() == before) << "undo " << round;
      for (SSymRectangle* b : boxes) EXPECT_FALSE(b->IsDeleted());
      if (round == 0) {
        ASSERT_EQ(m_session->Redo(), S_OK);
        gone();
      }
    }
    // The group still fits itself to a member that joins it.
    SSymRectangle* late = Member(SSymRect(x - 11000, -5000, x - 10000, -6000));
    {
      SRepCreateContext step(Session());
      ASSERT_EQ(g->Add(late->Sym()), S_OK);
    }
    EXPECT_EQ(g->m_rect, g->m_children.GetClipRect());
  }
}

// Six boxes and the links between neighbours, each box joining the group
// before its link to the next, so that links and boxes alternate in
// Symbols: in memory the links lead, the one joined last first, and the
// boxes follow in their order. Deleting the whole group, or members in the
// middle one by one in one step (a box taking its links along), the undo
// puts every member back in its place in memory and in the repository, the
// redo takes them away again, and a second undo gives them back as well.
TEST_F(CompGroup, DeletedMembersComeBackInTheirPlacesAmongLinks) {
  SSymGroup* g = Group();
  std::vector<SSymRectangle*> boxes;
  std::vector<SSymLinkBase*> links;
  for (LONG i = 0; i < 6; ++i) boxes.push_back(Member(SSymRect(i * 2000, 1000, i * 2000 + 1000, 0)));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    ASSERT_EQ(g->Add(boxes[i]->Sym()), S_OK);
    if (i + 1 == boxes.size()) break;
    links.push_back(Link(boxes[i], boxes[i + 1], SSymListPt{boxes[i]->m_rect.GetCenter(), boxes[i + 1]->m_rect.GetCenter()}));
    ASSERT_EQ(g->Add(links.back()->Sym()), S_OK);
  }
  std::vector<ISSymbol*> inMemory, inRepository;
  for (auto it = links.rbegin(); it != links.rend(); ++it) inMemory.push_back((*it)->Sym());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    inMemory.push_back(boxes[i]->Sym());
    inRepository.push_back(boxes[i]->Sym());
    if (i < links.size()) inRepository.push_back(links[i]->Sym());
  }
  ASSERT_EQ(InMemory(g), inMemory);
  ASSERT_EQ(InRepository(g), inRepository);
  struct Case {
    const char* what;
    std::vector<SSymBase*> gone;  // deleted in this order, in one step
  } cases[] = {
      {"the group", {g}},
      {"links and boxes in the middle", {links[3], boxes[2], links[0], boxes[5]}},
      {"boxes from the first", {boxes[0], boxes[1], boxes[3]}},
      {"links from the last", {links[4], links[2], links[1]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto remove = [&] {
      SRepCreateContext step(Session());
      for (SSymBase* s : c.gone) ASSERT_EQ(s->Obj()->Delete(), S_OK);
    };
    remove();
    EXPECT_TRUE(c.gone.back()->IsDeleted());
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(m_session->Undo(), S_OK);
      EXPECT_EQ(InMemory(g), inMemory) << "undo " << round;
      EXPECT_EQ(InRepository(g), inRepository) << "undo " << round;
      if (round == 0) {
        ASSERT_EQ(m_session->Redo(), S_OK);
        for (SSymBase* s : c.gone) EXPECT_TRUE(s->IsDeleted());
      }
    }
  }
}

// The members in memory or in Symbols reordered otherwise than through the
// collection's callbacks: a member that joins next still takes its place
// beside the nearest member of its kind that follows it in Symbols, in the
// order as it now is.
TEST_F(CompGroup, AMemberJoinsBesideItsNeighbourAfterTheOrderChangedOtherwise) {
  auto boxes = [this](int n) {
    std::vector<SSymRectangle*> out;
    for (LONG i = 0; i < n; ++i) out.push_back(Member(SSymRect(i * 2000, 1000, i * 2000 + 1000, 0)));
    return out;
  };
  auto insert = [](SSymGroup* g, SSymBase* s, LONG pos) {
    ASSERT_EQ(g->Collection(SymAttr::Symbols)->Insert(s->Obj(), pos), S_OK);
  };
  {
    SCOPED_TRACE("a member moved in memory");
    SSymGroup* g = Group();
    const std::vector<SSymRectangle*> m = boxes(5);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(g->Add(m[i]->Sym()), S_OK);
    g->m_children.MoveTo(m[0]->Sym(), 3);  // in memory: 1 2 3 0
    insert(g, m[4], 1);                     // before m[1] in Symbols
    EXPECT_EQ(InMemory(g), (std::vector<ISSymbol*>{m[4]->Sym(), m[1]->Sym(), m[2]->Sym(), m[3]->Sym(), m[0]->Sym()}));
  }
  {
    SCOPED_TRACE("a member moved in Symbols");
    SSymGroup* g = Group();
    const std::vector<SSymRectangle*> m = boxes(5);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(g->Add(m[i]->Sym()), S_OK);
    ASSERT_EQ(g->Collection(SymAttr::Symbols)->Move(3, 0), S_OK);  // Symbols: 3 0 1 2
    insert(g, m[4], 2);  // before m[1]
    EXPECT_EQ(InMemory(g), (std::vector<ISSymbol*>{m[0]->Sym(), m[4]->Sym(), m[1]->Sym(), m[2]->Sym(), m[3]->Sym()}));
  }
  {
    SCOPED_TRACE("a group made of a collection with a link in the middle");
    const std::vector<SSymRectangle*> m = boxes(3);
    SSymLinkBase* l = Link(m[0], m[1], SSymListPt{m[0]->m_rect.GetCenter(), m[1]->m_rect.GetCenter()});
    SSymLinkBase* early = Link(m[1], m[2], SSymListPt{m[1]->m_rect.GetCenter(), m[2]->m_rect.GetCenter()});
    SSymCollection col;
    for (SSymBase* s : std::initializer_list<SSymBase*>{m[0], l, m[1]}) col.Add(s->Sym());
    SSymGroup* g = nullptr;
    ASSERT_EQ(SSymGroup::CreateFromCollection(col, Session(), &g), S_OK);
    ASSERT_EQ(InMemory(g), (std::vector<ISSymbol*>{m[0]->Sym(), l->Sym(), m[1]->Sym()}));
    insert(g, early, 0);  // before l: it goes after l in memory
    insert(g, m[2], 0);   // before every box: it goes before m[0]
    EXPECT_EQ(InMemory(g), (std::vector<ISSymbol*>{m[2]->Sym(), m[0]->Sym(), l->Sym(), early->Sym(), m[1]->Sym()}));
    g->Obj()->Delete();
    g->Release();
  }
}

// ---- drawing, moving, transforming ---------------------------------------------------------------
TEST_F(CompGroup, AGroupDrawsItsMembersLinksFirst) {
  SSymGroup* g = Group();
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(3000, 1000, 4000, 0));
  SSymLinkBase* l = Link(a, b, SSymListPt({SSymPoint(1000, 500), SSymPoint(3000, 500)}));
  g->Add(a->Sym());
  g->Add(b->Sym());
  g->Add(l->Sym());
  RecordingCanvas canvas;
  EXPECT_EQ(g->Draw(canvas), S_OK);
  const int line = canvas.IndexOf("Polyline");
  const int first = canvas.IndexOf("Rectangle 0 1000 1000 0");
  const int second = canvas.IndexOf("Rectangle 3000 1000 4000 0");
  ASSERT_GE(line, 0);
  ASSERT_GE(first, 0);
  EXPECT_LT(line, first);
  EXPECT_LT(first, second);
  // Hidden with its members: nothing is drawn.
  g->Show(0);
  EXPECT_TRUE(a->IsHidden());
  canvas.ClearCalls();
  EXPECT_EQ(g->Draw(canvas), 1);
  EXPECT_TRUE(canvas.Only("Rectangle").empty());
  g->Show(1);
  EXPECT_FALSE(b->IsHidden());
}

TEST_F(CompGroup, MovingAndTransformingTakeEveryMember) {
  SSymGroup* g = Group();
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(2000, 3000, 3000, 2000));
  g->Add(a->Sym());
  g->Add(b->Sym());
  // A link from outside attached to the group follows the group's move.
  SSymRectangle* outside = Box(SSymRect(10000, 1000, 11000, 0));
  m_diagram->Add(outside->Sym());
  SSymLinkBase* l = Link(g, outside, SSymListPt({SSymPoint(3000, 2500), SSymPoint(10000, 500)}));
  ASSERT_EQ(g->MoveBy(SSymSize(100, -200), 0), S_OK);
  EXPECT_EQ(a->m_rect, SSymRect(100, 800, 1100, -200));
  EXPECT_EQ(b->m_rect, SSymRect(2100, 2800, 3100, 1800));
  EXPECT_EQ(g->m_rect, SSymRect(100, 2800, 3100, -200));
  EXPECT_EQ(l->ListPt[0], SSymPoint(3100, 2300));
  // Twice as wide about the group's left edge.
  SSymMatrix m;
  m.SetTransform(g->m_rect, SSymRect(100, 2800, 6100, -200));
  ASSERT_EQ(g->Transform(m, 0), S_OK);
  EXPECT_EQ(g->m_rect, SSymRect(100, 2800, 6100, -200));
  EXPECT_EQ(a->m_rect, SSymRect(100, 800, 2100, -200));
  EXPECT_EQ(b->m_rect, SSymRect(4100, 2800, 6100, 1800));
  // Undone as one step: the members come back with the group.
  {
    SRepCreateContext step(Session());
    g->MoveBy(SSymSize(5000, 0), 1);
  }
  EXPECT_EQ(a->m_rect, SSymRect(5100, 800, 7100, -200));
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(a->m_rect, SSymRect(100, 800, 2100, -200));
  EXPECT_EQ(g->m_rect, SSymRect(100, 2800, 6100, -200));
}

TEST_F(CompGroup, LinksOnAGroupFollowItWhenAMemberGoesAndTheUndoGivesThemBack) {
  // A link from a box outside to the group's right edge and a link from the
  // group back to itself: the member on that edge deleted or taken out in
  // one step, the group shrinks to the other member and the first link's
  // end follows it within the step; the undo and the redo give both links
  // their points and rectangles exactly.
  struct Case {
    const char* what;
    void (*change)(SSymGroup*, SSymRectangle*);
  } cases[] = {
      {"deleted", [](SSymGroup*, SSymRectangle* b) { ASSERT_EQ(b->Obj()->Delete(), S_OK); }},
      {"taken out", [](SSymGroup* g, SSymRectangle* b) { ASSERT_EQ(g->Remove(b->Sym()), S_OK); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LinkedGroup l = MakeLinkedGroup();
    const auto before = l.Now();
    {
      SRepCreateContext step(Session());
      c.change(l.g, l.b);
    }
    ASSERT_EQ(l.g->m_rect, l.a->m_rect);
    SSymRect bounds = l.g->m_rect;
    bounds.Normalize();
    EXPECT_TRUE(bounds.PtInRect(Last(l.in)));
    const auto after = l.Now();
    ASSERT_EQ(m_session->Undo(), S_OK);
    l.ExpectLinks(before);
    ASSERT_EQ(m_session->Redo(), S_OK);
    l.ExpectLinks(after);
  }
}

TEST_F(CompGroup, LinksOnAGroupFollowItsResizeAndTheUndoGivesThemBack) {
  // A link from a box outside to the group's right edge and a link from the
  // group back to itself: the group resized (narrower, moved off to the
  // left, turned over left to right) in one step, the first link's end lies
  // in the group's new rectangle within the step; the undo and the redo
  // give both links their points and rectangles exactly.
  struct Case {
    const char* what;
    SSymRect to;
  } cases[] = {
      {"narrower", SSymRect(0, 3000, 5000, 0)},
      {"moved off to the left", SSymRect(-9000, 3000, -1000, 0)},
      {"turned over", SSymRect(8000, 3000, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LinkedGroup l = MakeLinkedGroup();
    const auto before = l.Now();
    {
      SRepCreateContext step(Session());
      SSymMatrix m;
      m.SetTransform(l.g->m_rect, c.to);
      ASSERT_EQ(l.g->Transform(m, 1), S_OK);
    }
    SSymRect bounds = l.g->m_rect;
    bounds.Normalize();
    EXPECT_TRUE(bounds.PtInRect(Last(l.in)));
    const auto after = l.Now();
    ASSERT_EQ(m_session->Undo(), S_OK);
    l.ExpectLinks(before);
    ASSERT_EQ(m_session->Redo(), S_OK);
    l.ExpectLinks(after);
  }
}

TEST_F(CompGroup, LinksOnAMemberLineFollowTheGroupsResizeAndTheUndoGivesThemBack) {
  // A line inside a group with a link from a box outside ending on it: the
  // group resized (narrower, turned over) scales the line, and the link's
  // end goes with it within the step, onto the line's new course, not left
  // where the line was for a later drawing to put back outside any step;
  // the undo and the redo give the link back exactly.
  const SSymRect targets[] = {SSymRect(0, 6000, 3000, 0), SSymRect(8000, 6000, 0, 0)};
  for (const SSymRect& to : targets) {
    SCOPED_TRACE(to.x1);
    SSymGroup* g = Group();
    SSymRectangle* a = Member(SSymRect(0, 6000, 2000, 4000));
    auto* line = New<SSymPolyline>(CLSID_SSymPolyline);
    {
      SCurrentContextChange outside(Session(), nullptr);
      line->SetListPt(SSymListPt{{2000, 0}, {8000, 3000}}, 0, 0, 0);
    }
    g->Add(a->Sym());
    g->Add(line->Sym());
    SSymRectangle* d = PutBox(SSymRect(12000, 9000, 14000, 8000));
    SSymLinkBase* in = PutLink(d, line, SSymListPt{{13000, 8000}, {6000, 2000}});
    const SSymListPt pointsBefore = in->ListPt;
    const SSymRect rectBefore = in->m_rect;
    {
      SRepCreateContext step(Session());
      SSymMatrix m;
      m.SetTransform(g->m_rect, to);
      ASSERT_EQ(g->Transform(m, 1), S_OK);
    }
    // The end lies on the line where the scaling takes the point it had.
    SSymMatrix m;
    m.SetTransform(SSymRect(0, 6000, 8000, 0), to);
    const SSymPoint scaled = m.Transform(SSymPoint(6000, 2000));
    SSymRect lineBounds = line->m_rect;
    lineBounds.Normalize();
    lineBounds.Inflate(1, 1);
    EXPECT_TRUE(lineBounds.PtInRect(Last(in))) << Last(in).x << "," << Last(in).y;
    EXPECT_LE(std::abs(Last(in).x - scaled.x) + std::abs(Last(in).y - scaled.y), 2) << Last(in).x << "," << Last(in).y;
    const SSymListPt pointsAfter = in->ListPt;
    const SSymRect rectAfter = in->m_rect;
    auto expectLink = [&](const SSymListPt& points, const SSymRect& rect) {
      EXPECT_EQ(in->m_rect, rect);
      ASSERT_EQ(in->ListPt.GetCount(), points.GetCount());
      for (int k = 0; k < points.GetCount(); ++k) EXPECT_EQ(in->ListPt[k], points[k]) << k;
    };
    ASSERT_EQ(m_session->Undo(), S_OK);
    expectLink(pointsBefore, rectBefore);
    ASSERT_EQ(m_session->Redo(), S_OK);
    expectLink(pointsAfter, rectAfter);
  }
}

TEST_F(CompGroup, TheRectangleFollowsAMemberLinkNarrowedFromOutside) {
  // A group of a box and the link from it to a box outside the group: that
  // box resized closer in one step narrows the link, and the group's
  // rectangle is its members' union after the step, after its undo and its
  // redo; a delete of the group held in a lockout and abandoned then gives
  // everything back exactly.
  SSymGroup* g = Group();
  SSymRectangle* a = Member(SSymRect(0, 3000, 2000, 0));
  SSymRectangle* outside = PutBox(SSymRect(12000, 3000, 14000, 0));
  SSymLinkBase* link = Link(a, outside, SSymListPt{{2000, 1500}, {12000, 1500}});
  g->Add(link->Sym());
  g->Add(a->Sym());
  auto expectUnion = [&](const char* when) {
    SSymRect has = g->m_rect, fits = g->m_children.GetClipRect();
    EXPECT_EQ(has.Normalize(), fits.Normalize()) << when;
  };
  expectUnion("at the start");
  const SSymRect before = g->m_rect;
  {
    SRepCreateContext step(Session());
    SSymMatrix m;
    m.SetTransform(outside->m_rect, SSymRect(5000, 3000, 6000, 0));
    ASSERT_EQ(outside->Transform(m, 1), S_OK);
  }
  ASSERT_LT(std::max(link->m_rect.x1, link->m_rect.x2), 12000) << "the case must narrow the link";
  expectUnion("after the resize");
  const SSymRect after = g->m_rect;
  ASSERT_NE(after, before);
  ASSERT_EQ(m_session->Undo(), S_OK);
  expectUnion("after the undo");
  EXPECT_EQ(g->m_rect, before);
  ASSERT_EQ(m_session->Redo(), S_OK);
  expectUnion("after the redo");
  EXPECT_EQ(g->m_rect, after);
  const SSymRect linkRect = link->m_rect, aRect = a->m_rect;
  {
    SRepLockoutContext held(Session());
    ASSERT_EQ(g->Obj()->Delete(), S_OK);
  }
  EXPECT_FALSE(g->IsDeleted());
  EXPECT_EQ(g->m_rect, after);
  EXPECT_EQ(link->m_rect, linkRect);
  EXPECT_EQ(a->m_rect, aRect);
  expectUnion("after the abandoned lockout");
}

TEST_F(CompGroup, ALockoutDefersMembershipAndMovesUntilItApplies) {
  SSymGroup* g = Group();
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(2000, 1000, 3000, 0));
  g->Add(a->Sym());
  {
    SRepLockoutContext lock(Session());
    ASSERT_TRUE(g->InLockoutContext());
    ASSERT_EQ(g->Add(b->Sym()), S_OK);
    EXPECT_EQ(InMemory(g), (std::vector<ISSymbol*>{a->Sym()}));
    // Refused by the base: the pending record makes the move later.
    ASSERT_EQ(g->MoveBy(SSymSize(500, 0), 0), S_OK);
    EXPECT_EQ(a->m_rect, SSymRect(0, 1000, 1000, 0));
    ASSERT_EQ(lock.Apply(), S_OK);
  }
  EXPECT_EQ(InMemory(g), InRepository(g));
  EXPECT_EQ(g->GetCount(), 2);
  EXPECT_EQ(a->m_rect, SSymRect(500, 1000, 1500, 0));
  EXPECT_EQ(b->m_rect, SSymRect(2500, 1000, 3500, 0));
  EXPECT_EQ(g->m_rect, SSymRect(500, 1000, 3500, 0));
}

// A lockout applied and then changed further is one step: its undo gives a
// group whose member both changes moved the rectangle it had before the
// lockout, and its redo the one the last change left.
TEST_F(CompGroup, TheUndoOfAnAppliedLockoutChangedFurtherGivesTheGroupItsRectangleFromBefore) {
  SSymGroup* g = Group();
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(2000, 1000, 3000, 0));
  g->Add(a->Sym());
  g->Add(b->Sym());
  const SSymRect before = g->m_rect;
  {
    SRepLockoutContext lock(Session());
    ASSERT_EQ(a->MoveBy(SSymSize(0, 500), 0), S_OK);
    ASSERT_EQ(lock.Apply(), S_OK);
    ASSERT_EQ(a->MoveBy(SSymSize(0, 500), 0), S_OK);
  }
  const SSymRect after = g->m_rect;
  ASSERT_EQ(after, SSymRect(0, 2000, 3000, 0));
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(a->m_rect, SSymRect(0, 1000, 1000, 0));
  EXPECT_EQ(g->m_rect, before);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(g->m_rect, after);
}

// A group whose rectangle is not its members' union (one a host set with
// cascading off, as a stored file may hold) fits its members when one of
// them changes or leaves in a step; the undo gives back the rectangle it
// had, the redo the fitted one. Also when the step takes its last member
// and the group goes with it: the undo brings it back with its own
// rectangle, not its members' union.
TEST_F(CompGroup, TheUndoGivesBackARectangleTheMembersDidNotGive) {
  struct Case {
    const char* name;
    std::function<void(SSymGroup*, SSymRectangle*, SSymRectangle*)> step;
    std::optional<SSymRect> fitted;  // none: the step deletes the group
  };
  const Case cases[] = {
      {"a member moved", [](SSymGroup*, SSymRectangle*, SSymRectangle* b) { b->MoveBy(SSymSize(1000, 0), 1); },
       SSymRect(0, 1000, 4000, 0)},
      {"a member taken out", [](SSymGroup* g, SSymRectangle* a, SSymRectangle*) { g->Remove(a->Sym()); },
       SSymRect(2000, 1000, 3000, 0)},
      {"the last member taken out",
       [](SSymGroup* g, SSymRectangle* a, SSymRectangle* b) {
         g->Remove(a->Sym());
         g->Remove(b->Sym());
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SSymGroup* g = Group();
    SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
    SSymRectangle* b = Member(SSymRect(2000, 1000, 3000, 0));
    g->Add(a->Sym());
    g->Add(b->Sym());
    const SSymRect own(-500, 1500, 3500, -500);
    {
      SetCascadeAllowed off;
      SCurrentContextChange outside(Session(), nullptr);
      ASSERT_EQ(g->SetAttrRect(own), S_OK);
    }
    ASSERT_EQ(g->m_rect, own);
    ASSERT_EQ(a->m_rect, SSymRect(0, 1000, 1000, 0)) << "the members stay as they were";
    {
      SRepCreateContext step(Session());
      c.step(g, a, b);
    }
    ASSERT_EQ(g->IsDeleted() != FALSE, !c.fitted);
    if (c.fitted) {
      EXPECT_EQ(g->m_rect, *c.fitted);
    }
    ASSERT_EQ(m_session->Undo(), S_OK);
    ASSERT_FALSE(g->IsDeleted());
    EXPECT_EQ(InMemory(g), (std::vector<ISSymbol*>{a->Sym(), b->Sym()}));
    EXPECT_EQ(a->m_rect, SSymRect(0, 1000, 1000, 0));
    EXPECT_EQ(b->m_rect, SSymRect(2000, 1000, 3000, 0));
    EXPECT_EQ(g->m_rect, own);
    ASSERT_EQ(m_session->Redo(), S_OK);
    ASSERT_EQ(g->IsDeleted() != FALSE, !c.fitted);
    if (c.fitted) {
      EXPECT_EQ(g->m_rect, *c.fitted);
    }
  }
}

// A rectangle given to a group as its attribute inside a lockout is held
// back, answered as pending, and once the lockout applies the members are
// scaled onto it as outside a lockout; its undo and redo are exact.
TEST_F(CompGroup, ASizeGivenInALockoutScalesTheMembersWhenItApplies) {
  SSymGroup* g = Group();
  std::vector<SSymRectangle*> boxes;
  for (int i = 0; i < 4; ++i) {
    boxes.push_back(Member(SSymRect(i * 1200, 1000, i * 1200 + 1000, 0)));
    g->Add(boxes.back()->Sym());
  }
  ASSERT_EQ(g->m_rect, SSymRect(0, 1000, 4600, 0));
  auto rects = [&] {
    std::vector<SSymRect> out{g->m_rect};
    for (SSymRectangle* b : boxes) out.push_back(b->m_rect);
    return out;
  };
  const std::vector<SSymRect> before = rects();
  const SSymRect wide(0, 1000, 9200, 0);
  const int steps = m_session->GetUndoCount();
  {
    SRepLockoutContext lock(Session());
    ASSERT_EQ(g->SetAttrRect(wide), S_OK);
    EXPECT_EQ(rects(), before) << "held back";
    EXPECT_EQ(g->GetClipRect(0, 0), wide) << "as it will be";
    ASSERT_EQ(lock.Apply(), S_OK);
  }
  ASSERT_EQ(m_session->GetUndoCount(), steps + 1);
  EXPECT_EQ(g->m_rect, wide);
  EXPECT_EQ(boxes[3]->m_rect, SSymRect(7200, 1000, 9200, 0));
  const std::vector<SSymRect> after = rects();
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(rects(), before);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(rects(), after);
}

// ---- formats ---------------------------------------------------------------------------------------
TEST_F(CompGroup, FormatsReachEveryMember) {
  SSymGroup* g = Group();
  SSymRectangle* a = Member(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Member(SSymRect(2000, 3000, 3000, 2000));
  // An empty group takes no format.
  SSymFormatEx red;
  red.m_flags =
      SSymFormatEx::FlagPen | SSymFormatEx::FlagBrush | SSymFormatEx::FlagShadowColor | SSymFormatEx::FlagShadowStyle;
  red.m_pen = SSymPen(1, 40, SSymColor(0x0000FF));
  red.m_brush = SSymBrush(SSymColor(0x00FFFF));
  red.m_shadowColor = SSymColor(0x123456);
  red.m_shadowStyle = 1;
  SSymFonts font;
  font.m_font = SSymFont(SString(u"Courier New"), 12);
  red.m_fonts.Add(font);
  EXPECT_EQ(g->SetFormat(red), S_OK);
  g->Add(a->Sym());
  g->Add(b->Sym());
  ASSERT_EQ(g->SetFormat(red), S_OK);
  for (SSymRectangle* r : {a, b}) {
    EXPECT_EQ(r->m_pen.m_color.GetColor(), 0x0000FFu);
    EXPECT_EQ(r->m_pen.m_width, 40);
    EXPECT_EQ(r->GetBrush().m_color.GetColor(), 0x00FFFFu);
    EXPECT_EQ(r->GetShadow().m_color.GetColor(), 0x123456u);
    EXPECT_EQ(r->GetShadowStyle(), 1);
    EXPECT_EQ(r->GetFont().GetFaceName(), SString(u"Courier New"));
  }
  SSymFormatEx back;
  ASSERT_EQ(g->GetFormat(back), S_OK);
  EXPECT_EQ(back.m_flags & red.m_flags, red.m_flags);
  EXPECT_EQ(back.m_pen.m_color.GetColor(), 0x0000FFu);
  EXPECT_EQ(back.m_brush.m_color.GetColor(), 0x00FFFFu);
  EXPECT_EQ(back.m_shadowColor.GetColor(), 0x123456u);
  ASSERT_EQ(back.m_fonts.GetCount(), 1);
  EXPECT_EQ(back.m_fonts.GetAt(0).m_font.GetFaceName(), SString(u"Courier New"));
  // The shadow the members took (style 1: 300 to the right and downward)
  // widens their clip rectangles, which the group fits at once.
  EXPECT_EQ(back.m_size, SSymSize(3301, 3301));
  // Members that differ report the mixed pen.
  b->SetPen(SSymPen(1, 80, SSymColor(0x00FF00)), 0);
  const SSymPen mixed = g->GetPen();
  EXPECT_EQ(mixed.m_width, -1);
  EXPECT_EQ(mixed.m_color.GetColor(), SSymCollection::MixedColor);
  // The fill mode is the group's own.
  ASSERT_EQ(g->SetFillMode(1), S_OK);
  EXPECT_EQ(g->GetFillMode(), 0);
  EXPECT_EQ(a->GetFillMode(), 1);
}

// The shadow switched on for every member of a group in one step (as the
// shadow command does over a selected group), the group alone, resized
// (its members scaled with it), holding a group, or with a link on it: each group
// fits its members' shadows by the end of the step, and the undo and the
// redo give back the rectangles and the link's points of either side
// exactly.
TEST_F(CompGroup, AShadowOnEveryMemberFitsEachGroupAndUndoesExactly) {
  struct Case {
    const char* what;
    bool resized, nested, linked;
  } cases[] = {
      {"alone", false, false, false},
      {"resized", true, false, false},
      {"holding a group", false, true, false},
      {"with a link on it", true, false, true},
  };
  LONG x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SSymGroup* g = Group();
    for (LONG i = 0; i < 5; ++i) g->Add(Member(SSymRect(x + i * 1500, 1000 + i * 200, x + i * 1500 + 1000, 0))->Sym());
    std::vector<SSymGroup*> groups{g};
    if (c.nested) {
      SSymGroup* inner = New<SSymGroup>(CLSID_SSymGroup);
      inner->Add(Member(SSymRect(x + 8000, 4000, x + 9000, 3000))->Sym());
      g->Add(inner->Sym());
      groups.push_back(inner);
    }
    if (c.resized) {
      SRepCreateContext step(Session());
      ASSERT_EQ(g->TransformOnto(SSymRect(x - 1000, 6000, x + 11000, -1000), 0), S_OK);
    }
    SSymLinkBase* on = nullptr;
    if (c.linked) {
      SSymRectangle* outside = PutBox(SSymRect(x + 15000, 500, x + 16000, -500));
      on = PutLink(outside, g, SSymListPt{{x + 15500, 0}, {x + 9000, 0}});
    }
    x += 30000;
    auto rects = [&] {
      std::vector<SSymRect> out;
      for (SSymGroup* each : groups) out.push_back(each->m_rect);
      return out;
    };
    const std::vector<SSymRect> before = rects();
    const std::vector<SSymPoint> linkBefore = on ? Points(on) : std::vector<SSymPoint>();
    SSymCollection selected;
    selected.Add(g->Sym());
    selected.SetShadowStyle(1, 1);
    for (SSymGroup* each : groups) EXPECT_EQ(each->m_rect, each->m_children.GetClipRect());
    const std::vector<SSymRect> after = rects();
    const std::vector<SSymPoint> linkAfter = on ? Points(on) : std::vector<SSymPoint>();
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(m_session->Undo(), S_OK);
      EXPECT_EQ(rects(), before) << round;
      if (on) {
        EXPECT_EQ(Points(on), linkBefore) << round;
      }
      ASSERT_EQ(m_session->Redo(), S_OK);
      EXPECT_EQ(rects(), after) << round;
      if (on) {
        EXPECT_EQ(Points(on), linkAfter) << round;
      }
    }
  }
}

}  // namespace
