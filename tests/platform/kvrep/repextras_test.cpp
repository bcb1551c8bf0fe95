// Shortcuts, extended attributes, dialog map, iterators, data source and grid bases.
#include <string_view>
#include <utility>
#include <vector>

#include "kvrep/srepgrid.h"
#include "support/attrmodel_fixture.h"
#include "support/repfixture.h"

namespace {

// One shortcut serves the whole first half: it is resolved while its target a lives, then a is
// deleted and the same shortcut must resolve to nothing. From there on only b is used as a live
// object.
TEST_F(RepTest, ShortcutsStandForTheirTarget) {
  auto* sc = new SRepShortcut(a, session);
  sc->AddRef();
  EXPECT_TRUE(sc->IsShortcut());
  BOOL was = FALSE;
  // The last argument reports whether the object passed in was a shortcut, beside the answer,
  // which is the target itself.
  EXPECT_EQ(static_cast<ISRepObject*>(a), SRepUnrefShct(static_cast<SRepObject*>(sc), 1, 1, &was));
  EXPECT_TRUE(was);
  // The class read through a shortcut is that of its target, so code choosing by class treats both
  // alike.
  EXPECT_EQ(CLSID_TNode, SRepGetExtClsid(static_cast<SRepObject*>(sc)));
  // An object that is no shortcut comes back unchanged and null stays null, so callers need not
  // test before resolving.
  EXPECT_EQ(static_cast<ISRepObject*>(b), SRepUnrefShct(b));
  EXPECT_EQ(nullptr, SRepUnrefShct(nullptr));
  EXPECT_FALSE(sc->IsExternal());
  ISRepSessionExternHelper* helper = nullptr;
  EXPECT_EQ(S_FALSE, sc->GetExternHelper(&helper));
  {
    // The second shortcut is made in a session of its own while b stays in the fixture's, and that
    // difference makes it external. The session and model reached through the helper are those of
    // the target b, not those of the shortcut.
    auto* other = new SRepSession();
    other->AddRef();
    auto* far = new SRepShortcut(b, other);
    static_cast<SRepObject*>(far)->AddRef();
    EXPECT_TRUE(far->IsExternal());
    ASSERT_EQ(S_OK, far->GetExternHelper(&helper));
    ISRepSessionExtern* ext = nullptr;
    ASSERT_EQ(S_OK, helper->QueryInterface(IID_ISRepSessionExtern, reinterpret_cast<void**>(&ext)));
    ISRepSession* s = nullptr;
    ISRepObject* model = nullptr;
    EXPECT_EQ(S_OK, ext->GetSession(&s));
    EXPECT_EQ(static_cast<ISRepSession*>(session), s);
    EXPECT_EQ(S_OK, ext->GetModelObject(&model));
    EXPECT_EQ(static_cast<ISRepObject*>(root), model);
    // Each getter above handed out a counted reference, so each is given back here; the shortcut
    // goes before the session it was made in.
    s->Release();
    model->Release();
    ext->Release();
    helper->Release();
    static_cast<SRepObject*>(far)->Release();
    other->Release();
  }
  a->Delete();
  ISRepObject* t = nullptr;
  // A shortcut does not keep a deleted target reachable: asking for it answers S_FALSE, and
  // resolving the shortcut gives null.
  EXPECT_EQ(S_FALSE, sc->GetTarget(&t));
  EXPECT_EQ(nullptr, SRepUnrefShct(static_cast<SRepObject*>(sc)));
  static_cast<SRepObject*>(sc)->Release();

  // The two ids differ only in their low word: 0x0011 counts as an extended attribute, 0x0000 does
  // not.
  const LONG ext = 0x040E0011;
  EXPECT_TRUE(SRepIsExtendedAttr(ext));
  EXPECT_FALSE(SRepIsExtendedAttr(0x040E0000));
  SRepExaIntf::Instance().Add(CLSID_TNode, ext, SString("Extra"), true);
  ASSERT_NE(nullptr, SRepExaIntf::GetExaIntf());
  const SRepExaRecord* r = SRepExaIntf::GetExaIntf()->Find(CLSID_TNode, ext);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(SString("Extra"), r->GetText(1));
  EXPECT_EQ(1, r->IsReadOnly(b));
  EXPECT_EQ(nullptr, SRepExaIntf::GetExaIntf()->Find(CLSID_TNode, ext + 1));
  // The registry is one shared instance, so the entry is cleared for later tests; r is read only
  // before this point.
  SRepExaIntf::Instance().Clear();

  // The address of a local int stands for a dialog, since the test only compares the pointer it
  // gets back.
  int dlg = 0;
  SRepDialogMap::Add(b, &dlg);
  EXPECT_EQ(&dlg, SRepDialogMap::Find(b));
  SRepDialogMap::Remove(b);
  EXPECT_EQ(nullptr, SRepDialogMap::Find(b));
}

// An object whose dialog is listed stays alive until the entry goes, even
// past its session: a new object never takes its address and meets the old
// object's dialog.
TEST_F(RepTest, DialogMapEntryKeepsItsObject) {
  int dlg = 0;
  auto* first = new SRepSession();
  first->AddRef();
  TNode* listed = NewNode(first);
  SRepDialogMap::Add(listed, &dlg);
  // After this release and the session's, the test holds no reference to the object; the map entry
  // has to keep it alive.
  listed->Release();
  first->Release();  // the session ends; the entry still holds its object
  EXPECT_EQ(&dlg, SRepDialogMap::Find(listed));
  auto* second = new SRepSession();
  second->AddRef();
  // Several new objects give the allocator its chance to reuse a freed address. Had the listed
  // object been destroyed, one of them could land on its address and be answered with the old
  // dialog.
  for (int i = 0; i < 16; ++i) {
    TNode* fresh = NewNode(second);
    EXPECT_EQ(nullptr, SRepDialogMap::Find(fresh)) << i;
    fresh->Release();  // the session holds it
  }
  SRepDialogMap::Add(listed, nullptr);  // removes the entry and lets the object go
  EXPECT_EQ(nullptr, SRepDialogMap::Find(listed));
  second->Release();
}

// Where a shortcut's target lies: the packages between the model and the
// target, all of them or the nearest; nothing for the model itself, for
// objects that are not shortcuts and for a target that is gone.
TEST_F(RepTest, ShortcutLocationsNameThePackagesAboveTheTarget) {
  // The tree is Model > Pkg > Sub > deep, with top directly below Model.
  TItem* model = NewItem(session, SString(u"Model"), nullptr);
  TItem* pkg = NewItem(session, SString(u"Pkg"), model);
  TItem* sub = NewItem(session, SString(u"Sub"), pkg);
  TItem* deep = NewItem(session, SString(u"deep"), sub);
  TItem* top = NewItem(session, SString(u"top"), model);
  struct Case {
    ISRepObject* target;
    const char16_t* full;
    const char16_t* last;
  };
  // For deep the owners are Sub, Pkg and Model; the model is dropped and the rest joined from the
  // outside in, giving "Pkg::Sub", with "Sub" as the nearest. For sub the target itself is left
  // out, so both forms give "Pkg". Nothing lies between top and the model, so both are empty.
  for (const Case& c : {Case{deep, u"Pkg::Sub", u"Sub"}, Case{sub, u"Pkg", u"Pkg"}, Case{top, u"", u""},
                        Case{model, u"", u""}}) {
    auto* shortcut = new SRepShortcut(c.target, session);
    static_cast<SRepObject*>(shortcut)->AddRef();
    EXPECT_EQ(SString(c.full), SRepGetShortcutLocation(static_cast<SRepObject*>(shortcut), true));
    EXPECT_EQ(SString(c.last), SRepGetShortcutLocation(static_cast<SRepObject*>(shortcut), false));
    static_cast<SRepObject*>(shortcut)->Release();
  }
  EXPECT_EQ(SString(), SRepGetShortcutLocation(deep, true)) << "not a shortcut";
  EXPECT_EQ(SString(), SRepGetShortcutLocation(nullptr, true));
  // The shortcut is made while deep still exists, so the empty location below comes from the
  // deletion and not from a missing target at creation.
  auto* orphan = new SRepShortcut(deep, session);
  static_cast<SRepObject*>(orphan)->AddRef();
  ASSERT_EQ(S_OK, deep->Delete());
  EXPECT_EQ(SString(), SRepGetShortcutLocation(static_cast<SRepObject*>(orphan), true)) << "target gone";
  static_cast<SRepObject*>(orphan)->Release();
  // Deleting deep did not give back the test's own reference, so it is released here with the
  // others.
  for (TItem* o : {top, deep, sub, pkg, model}) o->Release();
}

// This walk listens to its collection: b is removed before it is reached and is passed over. An
// SRepIter walk differs, still giving the members it started with.
TEST_F(RepTest, ColIteratorSkipsMembersRemovedWhileWalking) {
  TNode* c = NewNode(session);
  root->Collection(kKids)->Insert(c, -1);
  SRepColIterator it(root, kKids);
  EXPECT_EQ(static_cast<ISRepObject*>(a), it.Next());
  root->Collection(kKids)->Remove(root->Collection(kKids)->GetPos(b));
  EXPECT_EQ(static_cast<ISRepObject*>(c), it.Next());
  EXPECT_EQ(nullptr, it.Next());
  c->Release();
}

TEST_F(RepTest, DataSourceCarriesObjects) {
  auto* ds = new SRepDataSource(nullptr, session);
  ds->AddRef();
  DWORD n = 9;
  EXPECT_EQ(S_FALSE, ds->ContainsData(&n));
  // The repeated a and the null are dropped, which leaves two objects, a at position 0 and b at 1.
  ds->InitRootObj({a, b, a, nullptr});
  EXPECT_EQ(S_OK, ds->ContainsData(&n));
  EXPECT_EQ(2u, n);
  ISRepObject* r = nullptr;
  ASSERT_EQ(S_OK, ds->GetRoot(&r));
  // This local hides the fixture's root for the rest of the test, so the release further down
  // gives back the queried interface and not the fixture's node.
  ISRepRootObject* root = nullptr;
  ASSERT_EQ(S_OK, r->QueryInterface(IID_ISRepRootObject, reinterpret_cast<void**>(&root)));
  SRepClassColPtr carried;
  {
    ISRepClassCol* c = nullptr;
    ASSERT_EQ(S_OK, root->GetCarried(&c));
    carried = SRepClassColPtr(c);
    c->Release();
  }
  EXPECT_EQ(0, carried.GetPos(a));
  EXPECT_EQ(1, carried.GetPos(b));
  // Flipping the reverse bit gives the id of the opposite side of the relation. That side stays
  // empty on a, so being carried leaves no link back on the object.
  EXPECT_EQ(0, a->Collection(SRepRootCarried ^ SRepReverseBit)->GetCount()) << "the carried objects are untouched";
  // S_FALSE means the parent collection is not empty.
  EXPECT_EQ(S_FALSE, a->IsCollectionEmpty(kParentCol)) << "a keeps its parent";
  root->Release();
  r->Release();
  ISRepDataSrc* src = nullptr;
  ASSERT_EQ(S_OK, ds->QueryInterface(IID_ISRepDataSrc, reinterpret_cast<void**>(&src)));
  SRepObjIterator it;
  ASSERT_EQ(S_OK, it.Init(src));
  ASSERT_EQ(2, it.GetCount());
  EXPECT_EQ(static_cast<ISRepObject*>(a), it.Current());
  it.Step();
  ISRepObject* cur = nullptr;
  // Asked for by interface, the current element comes with a reference the caller must release,
  // unlike the plain Current() above. Past the end the answer is S_FALSE and there is nothing to
  // release.
  ASSERT_EQ(S_OK, it.Current(IID_ISRepObject, reinterpret_cast<void**>(&cur)));
  EXPECT_EQ(static_cast<ISRepObject*>(b), cur);
  cur->Release();
  it.Step();
  EXPECT_TRUE(it.IsDone());
  EXPECT_EQ(S_FALSE, it.Current(IID_ISRepObject, reinterpret_cast<void**>(&cur)));
  EXPECT_EQ(E_POINTER, it.Init(static_cast<ISRepDataSrc*>(nullptr)));
  SOutputGlobal data;
  ASSERT_EQ(S_OK, ds->RenderData(data));
  EXPECT_GT(data.GetSize(), 8u);
  _SREPDATADESCRIPTOR d{28, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(E_NOTIMPL, src->GetDescriptor(&d));
  src->Release();
  ds->Release();
}

TEST_F(RepTest, SessionsKnowTheirObjects) {
  EXPECT_TRUE(session->IsObjInSession(a));
  EXPECT_EQ(session, g_sessionMng.FindSession(a));
  auto* other = new SRepSession();
  other->AddRef();
  // An object cannot move to another session once it has one; setting the session it already has
  // changes nothing and answers S_FALSE.
  EXPECT_EQ(E_UNEXPECTED, a->SetSession(other));
  EXPECT_EQ(S_FALSE, a->SetSession(session));
  EXPECT_FALSE(other->IsObjInSession(a));
  EXPECT_EQ(nullptr, g_sessionMng.FindSession(nullptr));
  other->Release();
  // The same object is passed through two interface types, whose pointers may differ, so the
  // comparison has to go by object identity.
  EXPECT_TRUE(SRepAreSameObjects(a, static_cast<ISRepObjectBase*>(a)));
  EXPECT_FALSE(SRepAreSameObjects(a, b));
  ISRepObject* model = nullptr;
  ASSERT_EQ(S_OK, a->GetModel(&model));
  EXPECT_EQ(static_cast<ISRepObject*>(root), model);
  model->Release();
}

TEST_F(RepTest, RelatedObjectsAndFolderWalks) {
  TNode* c = NewNode(session);
  a->Collection(kKids)->Insert(c, -1);
  a->Collection(kLinks)->Insert(b, -1);
  SRepListObject list;
  SRepBagObject bag;
  ASSERT_EQ(S_OK, a->GetRelatedObjectList(&list, nullptr, 0, &bag, 0, 0));
  EXPECT_EQ(3, list.GetCount()) << "parent, child and linked object";
  // The second call gets the same bag, which already knows all three objects, so the list does not
  // grow.
  EXPECT_EQ(S_OK, a->GetRelatedObjectList(&list, nullptr, 0, &bag, 0, 0));
  EXPECT_EQ(3, list.GetCount()) << "the bag keeps them once";
  EXPECT_EQ(E_POINTER, a->GetRelatedObjectList(nullptr, nullptr, 0, nullptr, 0, 0));

  SRepRecursiveFolderIterator walk(root, kKids, kLinks);
  std::vector<ISRepObject*> order;
  while (ISRepObject* o = walk.Next()) order.push_back(o);
  // Two ways lead to b, as a link of a and as a child of root, yet it appears once.
  EXPECT_EQ((std::vector<ISRepObject*>{root, a, c, b}), order);

  // The collection is defined on the class after a was made, and a answers for it all the same.
  TNodeRegistry().GetCollSetDef()->AddCollection(0x02010077, SRepCol_Ordered);
  EXPECT_EQ(S_OK, a->HasCollection(0x02010077));
  c->Release();
}

TEST_F(RepTest, GridRowsFollowTheCollection) {
  SRepGridRowFactory rows;
  rows.SetListed(CLSID_TNode, kKids, FALSE);
  ASSERT_EQ(S_OK, rows.Init(root));
  ASSERT_EQ(2, rows.GetRowCount());
  TNode* c = NewNode(session);
  // Starting from a, b, the insertion gives a, c, b, the move b, a, c, and the removal b, c. The
  // rows must follow each change without a new Init.
  root->Collection(kKids)->Insert(c, 1);
  root->Collection(kKids)->Move(2, 0);
  root->Collection(kKids)->Remove(root->Collection(kKids)->GetPos(a));
  ASSERT_EQ(2, rows.GetRowCount());
  EXPECT_EQ(static_cast<ISRepObject*>(b), rows.GetRow(0)->GetObject());
  EXPECT_EQ(static_cast<ISRepObject*>(c), rows.GetRow(1)->GetObject());

  SRepGridColFactory cols;
  SRepAttrEditor* ed = TNodeRegistry().GetAttrEditor(kColor);
  EXPECT_EQ(SRepCtrl_Color, cols.GetColCtrlType(ed));
  // The factory takes ownership of the column; col is a borrowed pointer, valid while cols keeps
  // it.
  SRepGridCol* col = cols.AddCol(std::make_unique<SRepGridCol>(ed));
  b->SetAttribute(kColor, SRepVariant::Long(0x0000FF));
  // A color value holds red in its lowest byte, while the text puts red first, so 0x0000FF reads
  // "FF0000".
  EXPECT_EQ(SString("FF0000"), col->OnGetValue(*rows.GetRow(0)));
  EXPECT_EQ(kColor, col->GetAttrId());
  rows.Detach();
  c->Release();
}

// A grid's row factory lives in a symbol of the session it lists from: it
// must not keep that session alive, or the session and every object in it
// outlive their last user. It asks the object for the session instead, and
// answers null once the session is gone.
TEST(RepGridRows, TheFactoryDoesNotKeepTheSessionAlive) {
  // There is no fixture here, so the registry is called for its effect, before any node is made.
  TNodeRegistry();
  auto* own = new SRepSession();
  own->AddRef();
  TNode* holder = NewNode(own);
  TNode* kid = NewNode(own);
  ASSERT_EQ(S_OK, holder->Collection(kKids)->Insert(kid, -1));
  SRepGridRowFactory rows;
  rows.SetListed(CLSID_TNode, kKids, FALSE);
  ASSERT_EQ(S_OK, rows.Init(holder));
  EXPECT_EQ(static_cast<ISRepSession*>(own), rows.GetSession());
  // This is the test's only reference to the session; one held by the factory would keep it alive.
  // The holder stays referenced by the test, so the factory can still ask it.
  own->Release();
  EXPECT_FALSE(SRepSession::IsAlive(own));
  EXPECT_EQ(nullptr, rows.GetSession());
  rows.Detach();
  kid->Release();
  holder->Release();
}

// Row filters read "<attribute id>=<pattern>;...": ids that are not whole
// numbers, are zero or do not fit an attribute id are skipped rather than
// wrapped onto another attribute.
TEST(RepGridRows, RowFiltersKeepOnlyWholeIdsThatFit) {
  struct Case {
    std::string_view text;
    std::vector<std::pair<LONG, std::u16string_view>> want;
  };
  // Decimal and hexadecimal ids are read and blanks around id and pattern dropped. Cut to 32 bits,
  // 4294967297 would become 1 and 0x100000000 would become 0. The last text needs its explicit
  // length of 9, since a plain literal would end at the zero character; what follows the 5 makes
  // the id invalid.
  const Case cases[] = {
      {"", {}},
      {"12=ab*; 0x10 = c ", {{12, u"ab*"}, {16, u"c"}}},
      {"0=x;=y;abc=z;12x=w", {}},
      {"0x100000000=ed", {}},
      {"4294967297=ed", {}},
      {"99999999999999999999999=ed", {}},
      {"-7=neg", {{-7, u"neg"}}},
      {std::string_view("5\0junk=ed", 9), {}},
  };
  for (const Case& c : cases) {
    const SRepRowFilter got = SRepGridRowFactory::ParseRowFilter(SString::FromUtf8(c.text));
    // The counts must agree before the loop indexes both lists.
    ASSERT_EQ(c.want.size(), got.size()) << c.text;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(c.want[i].first, got[i].m_nAttr) << c.text;
      EXPECT_EQ(SString(c.want[i].second), got[i].m_sPattern) << c.text;
    }
  }
}

// A filter's pattern matches an object's text with "*" for any run and "?"
// for any one character, case-folded; a "*" or "?" in the text is a plain
// character there, and never uses up the pattern's wildcard.
TEST_F(RepTest, RowFilterWildcardsMatchWhateverTheTextHolds) {
  struct Case {
    std::string_view text, pattern;
    bool match;
  };
  // The pattern must cover the whole text, so "a*d" fails on "abc". In "abcabd" the star must give
  // up its first try at "ab" and take "abc" instead. In "mississippi" the first star takes nothing
  // and the second takes "issi". Three "?" need three characters, so "ab" fails however the stars
  // are spread.
  const Case cases[] = {
      {"*abc", "*", true},    {"a*b", "a*", true},    {"**b", "*b", true},     {"x*y*z", "*y*", true},
      {"abc", "a?c", true},   {"Order", "ord*", true}, {"abc", "a*d", false},  {"", "*", true},
      {"", "?", false},       {"a?c", "a?c", true},   {"abc", "*?*?*?", true}, {"ab", "*?*?*?", false},
      {"abcabd", "*abd", true}, {"mississippi", "m*iss*ppi", true},
  };
  const LONG name = kName;
  for (const Case& c : cases) {
    a->SetAttribute(name, SRepVariant::Text(SString::FromUtf8(c.text)));
    const SRepRowFilter filter{{name, SString::FromUtf8(c.pattern)}};
    EXPECT_EQ(c.match, SRepGridRowFactory::MatchFilter(a, filter)) << c.text << " / " << c.pattern;
  }
}

}  // namespace

// The extended attributes of a grid's column factory: each definition owns
// its texts, so copies of the list are whole and independent, and taking a
// definition out keeps the others intact.
TEST(ExaAttrDefLst, CopiesAreWholeAndEntriesKeepTheirTexts) {
  SRepGridColFactory cols;
  // The list is a reference into cols, so changes made here are changes to the factory's own list.
  ExaAttrDefLst& list = cols.GetExaAttrDefLst();
  EXPECT_TRUE(list.IsEmpty());
  for (int i = 0; i < 3; ++i) {
    _ExaAttrDef def;
    def.m_nId = 0x04000010 + i;
    for (int t = 0; t < 6; ++t) def.m_texts[t] = SString::Format("attribute %d text %d", i, t);
    // Every word is distinct across entries, so a mixed-up copy shows: entry 2, word 11 holds 211.
    for (int w = 0; w < 12; ++w) def.m_words[w] = i * 100 + w;
    list.Add(def);
  }

  ExaAttrDefLst copy(list);
  copy[0].m_texts[5] = SString("changed");
  copy[0].m_words[11] = -1;
  EXPECT_EQ(SString("attribute 0 text 5"), list[0].m_texts[5]);
  EXPECT_EQ(11, list[0].m_words[11]);

  // Removal closes the gap: the entry with id 0x04000012 moves from position 2 to 1 with its texts
  // and words.
  list.Remove(1);
  ASSERT_EQ(2, list.GetCount());
  EXPECT_EQ(0x04000012, list[1].m_nId);
  EXPECT_EQ(SString("attribute 2 text 0"), list[1].m_texts[0]);
  EXPECT_EQ(211, list[1].m_words[11]);

  // The assignment replaces a longer list that was changed above: the third entry goes, and
  // "changed" gives way to the source's text.
  copy = list;
  ASSERT_EQ(2, copy.GetCount());
  EXPECT_EQ(SString("attribute 0 text 5"), copy[0].m_texts[5]);
  EXPECT_EQ(SString("attribute 2 text 5"), copy[1].m_texts[5]);
  list.RemoveAll();
  EXPECT_EQ(SString("attribute 2 text 3"), copy[1].m_texts[3]);
}
