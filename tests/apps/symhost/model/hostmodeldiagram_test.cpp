// The host's diagram operations on model objects and the faces of the
// symbols they make: creation, links, completion, copies, lookup, and the
// answers to objects that have no symbol kind, other sessions and bad input.
#include <gtest/gtest.h>

#include "apps/symhost/model/hostmodelsyms.h"
#include "apps/symhost/diagramholder.h"
#include "support/recording_canvas.h"
#include "kvrep/srepextras.h"
#include "sym/foundation/symclassreg.h"
#include "win/winreg.h"

namespace {

using namespace SHostId;

// Runs the diagram's operations on a small model and inspects the resulting symbols through their
// interfaces. SetUp takes the diagram from the holder and builds two entities joined by a
// relation; tests then create, link or copy symbols, pass them to the holder with Keep, and
// compare what they show, where they stand and whether the diagram finds them. Links need the
// symbols of both ends first, so entity symbols come before any link. Refused requests are
// expected to return null and leave the diagram unchanged.
class HostModelDiagram : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset here and again in TearDown, so that no registry state passes from one test to the
    // next.
    KvRegReset();
    view = holder.Model();
    ASSERT_NE(nullptr, view);
    model = SHostNewModel(holder.Session(), SString(u"M"));
    a = SHostAddEntity(Model(), SString(u"A"));
    b = SHostAddEntity(Model(), SString(u"B"));
    // Only the first entity gets attributes. The tests below rely on that: its symbol must be
    // taller than the other's and have three compartments, the name plus two. The second attribute
    // has an empty type, so it must appear as its name alone.
    SHostAddAttribute(a, SString(u"id"), SString(u"integer"));
    SHostAddAttribute(a, SString(u"name"), SString());
    rel = SHostAddRelation(Model(), SString(u"owns"), a, b);
  }
  void TearDown() override {
    // The holder is a member and is destroyed after TearDown, so the model's reference is dropped
    // while the diagram still exists.
    model->Release();
    KvRegReset();
  }
  ISRepObject* Model() { return static_cast<ISRepObjectBase*>(model); }
  // The holder draws what the operations made and lets go of it at the end.
  ISSymbol* Keep(ISSymbol* s) {
    holder.Track(s);
    return s;
  }
  // Returns the model object behind a symbol, or null when the symbol does not offer ISSymObject.
  // The caller gets no reference of its own, so the result is for comparing while the model still
  // holds the object.
  static ISRepObject* Shown(ISSymbol* s) {
    SComWrap<ISSymObject> so(s);
    if (so.IsNull()) return nullptr;
    SComOut<ISRepObject> o;
    so->GetModelObject(&o);
    return o.Get();
  }
  static SSymRect RectOf(ISSymbol* s) {
    // Works on a copy, so normalizing does not touch the symbol. Afterwards x1 is the left edge
    // and y1 the top, with y growing upwards: the height is y1 - y2.
    SSymRect r = SSymBase::FromInterface(s)->m_rect;
    r.Normalize();
    return r;
  }
  SHostDiagram holder;
  SHostModelDiagram* view = nullptr;
  SHostPackage* model = nullptr;
  SRepObject *a = nullptr, *b = nullptr, *rel = nullptr;
};

TEST_F(HostModelDiagram, EntitiesGetSymbolsThatShowThemAndAreFound) {
  // The final 1 asks for the symbol to be added to the diagram; the call with 0 further down makes
  // one without adding it.
  ISSymbol* s = Keep(view->CreateSymbolForObject(a, 1000, -500, 1));
  ASSERT_NE(nullptr, s);
  EXPECT_TRUE(SRepAreSameObjects(Shown(s), a));
  EXPECT_TRUE(view->Contains(s, 0));
  EXPECT_EQ(s, view->FindSymbolOfObject(a, 0));
  EXPECT_EQ(nullptr, view->FindSymbolOfObject(b, 0));
  // Placed at the point, sized to the name and two attributes.
  const SSymRect r = RectOf(s);
  EXPECT_EQ(1000, r.x1);
  EXPECT_EQ(-500, r.y1);
  // The top edge stays at -500 and the box extends downwards from it, by exactly the height that
  // the size function gives for this entity.
  EXPECT_EQ(SHostEntitySymbolSize(a).cy, r.y1 - r.y2);
  EXPECT_GT(SHostEntitySymbolSize(a).cy, SHostEntitySymbolSize(b).cy);
  SComWrap<ISSymText> text(s);
  ASSERT_FALSE(text.IsNull());
  SString t;
  text->GetText(t);
  // One line per compartment, joined by CR LF; the separator " : " appears only where the
  // attribute has a type.
  EXPECT_EQ(SString(u"A\r\nid : integer\r\nname"), t);
  // Not added: the diagram keeps it and still finds it.
  ISSymbol* loose = view->CreateSymbolForObject(b, 0, 0, 0);
  ASSERT_NE(nullptr, loose);
  EXPECT_FALSE(view->Contains(loose, 0));
  EXPECT_EQ(loose, view->FindSymbolOfObject(b, 0));
}

TEST_F(HostModelDiagram, ObjectsWithoutASymbolKindAndBadInputGetNone) {
  SHostDiagram other;
  // Belongs to a second holder's session, which makes its entity a stranger to the diagram under
  // test. It is released by hand at the end, before that holder goes out of scope.
  SHostPackage* foreign = SHostNewModel(other.Session(), SString(u"F"));
  SRepObject* stranger = SHostAddEntity(static_cast<ISRepObjectBase*>(foreign), SString(u"S"));
  SRepObject* gone = SHostAddEntity(Model(), SString(u"Gone"));
  ASSERT_EQ(S_OK, gone->Delete());
  SRepObject* attribute = SHostAddAttribute(b, SString(u"x"), SString());
  // The casts give the list elements one common type, which the loop over a braced list needs. The
  // relation is among the refused objects because it is shown by a link symbol, which has its own
  // creation call.
  for (ISRepObject* o : {static_cast<ISRepObject*>(nullptr), Model(), static_cast<ISRepObject*>(attribute),
                         static_cast<ISRepObject*>(rel), static_cast<ISRepObject*>(stranger),
                         static_cast<ISRepObject*>(gone)}) {
    EXPECT_EQ(nullptr, view->CreateSymbolForObject(o, 0, 0, 1));
    EXPECT_EQ(nullptr, view->FindSymbolOfObject(o, 0));
  }
  // One valid symbol, so that each call below fails for its own bad argument and not for lack of a
  // symbol.
  ISSymbol* sa = Keep(view->CreateSymbolForObject(a, 0, 0, 1));
  EXPECT_EQ(nullptr, view->CreateLinkSymbolForObject(a, sa, sa)) << "not a link object";
  EXPECT_EQ(nullptr, view->CreateLinkSymbolForObject(rel, sa, nullptr));
  EXPECT_EQ(nullptr, view->CreateLinkSymbolForObject(nullptr, sa, sa));
  EXPECT_EQ(nullptr, view->CopySymbolForObject(a, nullptr, 1, SSymSize(), 0, nullptr));
  EXPECT_EQ(nullptr, view->CopySymbolForObject(nullptr, sa, 1, SSymSize(), 0, nullptr));
  EXPECT_EQ(nullptr, view->CopyLinkSymbolForObject(rel, sa, sa, nullptr, SSymSize()));
  const int count = view->GetCount();
  // Only the valid symbol counts: none of the refused calls left a half-made one behind.
  EXPECT_EQ(1, count);
  foreign->Release();
}

TEST_F(HostModelDiagram, TheLibrarysOwnDiagramAnswersNothing) {
  SComOut<ISRepObject> made;
  // The base diagram is made in the same session and asked about the same objects that the host's
  // diagram accepts, so the null answers come from the diagram class and not from the input.
  ASSERT_EQ(S_OK, SSymCreateStd<SSymDiagram>(&made, holder.Session(), nullptr));
  SComWrap<ISSymDiagram> plain(made.Get());
  ASSERT_FALSE(plain.IsNull());
  ISSymbol* sa = Keep(view->CreateSymbolForObject(a, 0, 0, 1));
  EXPECT_EQ(nullptr, plain->CreateSymbolForObject(a, 0, 0, 1));
  EXPECT_EQ(nullptr, plain->CreateLinkSymbolForObject(rel, sa, sa));
  EXPECT_EQ(nullptr, plain->CopySymbolForObject(a, sa, 1, SSymSize(), 0, nullptr));
  EXPECT_EQ(nullptr, plain->CopyLinkSymbolForObject(rel, sa, sa, nullptr, SSymSize()));
  EXPECT_EQ(nullptr, plain->FindSymbolOfObject(a, 0));
}

TEST_F(HostModelDiagram, CompletionLinksShownEndsOnce) {
  ISSymbol* sa = Keep(view->CreateSymbolForObject(a, 0, 0, 1));
  // Completion is asked of the first entity's symbol only; the link appears once the symbol of the
  // relation's other end exists in the diagram.
  SComWrap<ISSymObject> so(sa);
  so->CompleteLink(1);  // the other end is not shown: no link
  EXPECT_EQ(nullptr, view->FindSymbolOfObject(rel, 0));
  ISSymbol* sb = Keep(view->CreateSymbolForObject(b, 20000, 0, 1));
  so->CompleteLink(1);
  ISSymbol* link = view->FindSymbolOfObject(rel, 0);
  ASSERT_NE(nullptr, link);
  Keep(link);
  so->CompleteLink(1);  // already there: nothing more
  // Two entities and one link; a repeated completion that made a second link would give 4.
  EXPECT_EQ(3, view->GetCount());
  EXPECT_TRUE(SRepAreSameObjects(Shown(link), rel));
  SComWrap<ISSymLink> l(link);
  ASSERT_FALSE(l.IsNull());
  SComOut<ISSymbol> first, second;
  l->GetAttachSym(0, &first);
  l->GetAttachSym(1, &second);
  // The ends keep the relation's order: end 0 is its first entity and end 1 its second.
  EXPECT_EQ(sa, first.Get());
  EXPECT_EQ(sb, second.Get());
  EXPECT_EQ(SString(u"owns"), static_cast<SSymLinkSym*>(SSymBase::FromInterface(link))->GetText(0));
}

TEST_F(HostModelDiagram, CopiesAreBoundToTheDestinationAndMapped) {
  ISSymbol* sa = Keep(view->CreateSymbolForObject(a, 0, 0, 1));
  ISSymbol* sb = Keep(view->CreateSymbolForObject(b, 20000, 0, 1));
  SRepObject* a2 = SHostAddEntity(Model(), SString(u"A2"));
  SRepObject* b2 = SHostAddEntity(Model(), SString(u"B2"));
  SRepObject* rel2 = SHostAddRelation(Model(), SString(u"owns too"), a2, b2);
  SRepMapObject map;
  // The copy shows a different entity than its source. The offset is added to the source's
  // position, so a source with its top left corner at (0, 0) gives a copy at (300, -7200).
  ISSymbol* ca = Keep(view->CopySymbolForObject(a2, sa, 1, SSymSize(300, -7200), 0, &map));
  ISSymbol* cb = Keep(view->CopySymbolForObject(b2, sb, 1, SSymSize(300, -7200), 0, nullptr));
  ASSERT_NE(nullptr, ca);
  ASSERT_NE(nullptr, cb);
  EXPECT_TRUE(SRepAreSameObjects(Shown(ca), a2));
  EXPECT_EQ(RectOf(sa).x1 + 300, RectOf(ca).x1);
  EXPECT_EQ(RectOf(sa).y1 - 7200, RectOf(ca).y1);
  // The map leads from the source symbol's object to the copy's; the second copy passes null
  // instead, so the map is optional.
  EXPECT_EQ(SSymBase::FromInterface(ca)->Obj(), map.Find(SSymBase::FromInterface(sa)->Obj()));
  ISSymbol* link = Keep(view->CreateLinkSymbolForObject(rel, sa, sb));
  SComWrap<ISSymLink> source(link);
  // The copied link is attached to the copied entities and bound to their relation, so looking up
  // that relation finds the copy and not the source link.
  ISSymbol* copy = Keep(view->CopyLinkSymbolForObject(rel2, ca, cb, source.Get(), SSymSize(300, -7200)));
  ASSERT_NE(nullptr, copy);
  EXPECT_TRUE(SRepAreSameObjects(Shown(copy), rel2));
  EXPECT_EQ(copy, view->FindSymbolOfObject(rel2, 0));
  // A link symbol is no entity symbol to copy.
  EXPECT_EQ(nullptr, view->CopySymbolForObject(a2, link, 1, SSymSize(), 0, nullptr));
}

// Drawn, the symbol stacks its compartments inside its box: the bold name,
// one line, then each attribute on its own line; a copy is built anew
// rather than gaining a second set.
TEST_F(HostModelDiagram, EntitySymbolsStackTheNameAboveOneCompartmentPerAttribute) {
  ISSymbol* s = Keep(view->CreateSymbolForObject(a, 0, 0, 1));
  // Copies the symbol for the same entity, 9000 to the right, so both rounds of the loop can
  // expect the same texts.
  ISSymbol* copy = Keep(view->CopySymbolForObject(a, s, 1, SSymSize(9000, 0), 0, nullptr));
  for (ISSymbol* sym : {s, copy}) {
    auto* es = dynamic_cast<SHostEntitySym*>(SSymBase::FromInterface(sym));
    ASSERT_NE(nullptr, es);
    RecordingCanvas canvas;
    // Drawing comes first because the separator line is read back from what the canvas recorded.
    ASSERT_EQ(S_OK, es->DrawSymbol(canvas));
    ASSERT_EQ(3, es->GetSubSymCount(0));
    const SSymRect box = RectOf(sym);
    const char16_t* texts[] = {u"A", u"id : integer", u"name"};
    // Starts at the top of the box and then moves to the bottom edge of each compartment in turn,
    // so a compartment that reached up into its predecessor would fail.
    LONG above = box.y1;
    for (int i = 0; i < 3; ++i) {
      auto* t = dynamic_cast<SSymSubText*>(es->GetSubSymbol(i, 0));
      ASSERT_NE(nullptr, t);
      EXPECT_EQ(SString(texts[i]), t->Text());
      // Only the compartment at index 0, the name, may have the bold bit; the other style bits are
      // ignored.
      EXPECT_EQ(i == 0, (t->GetFontStyle() & SSymFont::Bold) != 0) << i;
      SSymRect r = t->GetClipRect(0, 0);
      r.Normalize();
      EXPECT_LE(r.y1, above) << i;  // below the one before
      EXPECT_GT(r.y1, r.y2) << i;
      EXPECT_TRUE(box.x1 < r.x1 && r.x2 < box.x2 && r.y2 > box.y2) << i << " inside the box";
      above = r.y2;
    }
    // One separator across the box, between the name and the attributes.
    const std::vector<std::string> lines = canvas.Only("Line ");
    ASSERT_EQ(1u, lines.size());
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_EQ(4, std::sscanf(lines[0].c_str(), "Line %d %d %d %d", &x1, &y1, &x2, &y2));
    SSymRect title = es->GetSubSymbol(0, 0)->GetClipRect(0, 0), first = es->GetSubSymbol(1, 0)->GetClipRect(0, 0);
    title.Normalize();
    first.Normalize();
    EXPECT_EQ(y1, y2);
    // The line must lie strictly in the gap, below the title's bottom edge and above the top of
    // the first attribute.
    EXPECT_TRUE(title.y2 > y1 && y1 > first.y1) << lines[0];
  }
}

TEST_F(HostModelDiagram, EntitySymbolsAnswerTheHostFaces) {
  ISSymbol* s = Keep(view->CreateSymbolForObject(a, 0, 0, 1));
  SComWrap<ISSymSubSym> sub(s);
  ASSERT_FALSE(sub.IsNull());
  // Starting at -1 makes an output that was never written stand out from a real measure.
  LONG l = -1, r = -1, t = -1, bt = -1, w = -1, h = -1;
  EXPECT_EQ(1, sub->GetSubSymMargins(&l, &r, &t, &bt));
  EXPECT_TRUE(l > 0 && l == r && t == bt);
  // Each output is optional: with null for all of them the answer is still 1.
  EXPECT_EQ(1, sub->GetSubSymMargins(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, sub->GetSubSymMinSize(&w, &h)) << "no room kept beside the title";
  EXPECT_EQ(1, sub->GetSubSymSize(&w, &h));
  // The size reported for the compartments is as wide as the whole box, margins included.
  EXPECT_EQ(RectOf(s).x2 - RectOf(s).x1, w);
  EXPECT_GT(h, 0);
  STable<SSymSubsFonts*> list;
  EXPECT_EQ(3, sub->GetSubSymList(list, 1));  // the name and two attributes
  EXPECT_EQ(3, list.GetCount());
  EXPECT_EQ(3, sub->GetSubSymCount(0));
  // Index -1 stands for the last compartment, here the one at index 2. Anything below -1, or from
  // the count of 3 upwards, gives null.
  EXPECT_EQ(list[2], sub->GetSubSymbol(-1, 0));
  for (int i : {-2, 3, 5}) EXPECT_EQ(nullptr, sub->GetSubSymbol(i, 0));
  SComWrap<ISSymCompView> cv(s);
  ASSERT_FALSE(cv.IsNull());
  EXPECT_EQ(1, cv->IsLastCompLast());
  SComWrap<ISSymClone> clone(s);
  ASSERT_FALSE(clone.IsNull());
  SString name(u"A");
  clone->CloneText(name);  // shown once: unchanged
  EXPECT_EQ(SString(u"A"), name);
  SComWrap<ISSymObject> so(s);
  so->OnAttachedToComposite();
  EXPECT_EQ(1, dynamic_cast<SHostEntitySym*>(SSymBase::FromInterface(s))->m_nAttached);
  // The identity is the address of the shown model object, so it can be compared without asking
  // for the object itself.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Shown(s)), so->GetIdent());
  EXPECT_EQ(E_POINTER, so->GetModelObject(nullptr));
}

}  // namespace
