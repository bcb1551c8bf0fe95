// The repository's data format: objects, children and links written and
// read back, and the order of referrers an object keeps.
#include <functional>
#include <string>
#include <vector>

#include "kvcore/snotify.h"
#include "kvrep/srepstream.h"
#include "support/repfixture.h"
#include "support/test_class.h"

namespace {

// A node that refers to another through an object attribute and keeps an
// order of the nodes that refer to it; every reference made is logged.
inline constexpr CLSID CLSID_TRefNode = MakeGUID("{5E7A0001-0000-4000-8000-0000000000B1}");
inline constexpr LONG kRef = 0x02010041;
std::vector<std::string> g_referred;  // the names of the nodes whose reference was made, in order

class TRefNode : public TNode {
 public:
  explicit TRefNode(ISRepSession* s = nullptr) : TNode(s) { SetCLSID(CLSID_TRefNode); }
  TRefNode(const TRefNode&) = default;
  const SPropertyMap* GetPropertyMap() const override { return &propertyMap; }
  SRepRegistry* GetRegistry() const override;
  void GetReferrerOrder(std::vector<SRepObject*>& out) const override { out = m_keep; }
  void OnUpdateAttribute(LONG id) override {
    if (id == kRef) g_referred.push_back(m_name.ToUtf8());
  }
  ISRepObject* GetRef() const { return m_ref; }
  static HRESULT SetRef(SRepObject* o, const SRepVariant& v) {
    static_cast<TRefNode*>(o)->m_ref = v.GetIOBJECT();
    return S_OK;
  }

  ISRepObject* m_ref = nullptr;  // not counted: the test's nodes outlive it
  std::vector<SRepObject*> m_keep;

  static SPropertyEntry entries[];
  static const SPropertyMap propertyMap;
};
SPropertyEntry TRefNode::entries[] = {
    {kRef, 0, SRepVT_IOBJECT, nullptr, SProp_GetSet, &SRepGetThunk<&TRefNode::GetRef>, &TRefNode::SetRef},
    {0, 0, 0, nullptr, 0, nullptr, nullptr}};
const SPropertyMap TRefNode::propertyMap = {[]() { return &TNode::propertyMap; }, TRefNode::entries};

constexpr SRepClassFunctionsFn LookupTRefNode = &TLookupTestClass<TRefNode, CLSID_TRefNode>;
SRepRegistry& TRefNodeRegistry() {
  static SRepRegistry reg(
      CLSID_TRefNode, 1, 0,
      [](const GUID& g) { return g == CLSID_TRefNode || g == CLSID_TNode || g == CLSID_SRepObject; }, LookupTRefNode);
  return reg;
}
SRepRegistry* TRefNode::GetRegistry() const { return &TRefNodeRegistry(); }

// A class the repository knows but cannot make (an abstract base: its
// entry has no creation function).
inline constexpr CLSID CLSID_TAbstractNode = MakeGUID("{5E7A0001-0000-4000-8000-0000000000B2}");
SRepRegistry& TAbstractNodeRegistry() {
  static SRepRegistry reg(
      CLSID_TAbstractNode, 1, 0,
      [](const GUID& g) { return g == CLSID_TAbstractNode || g == CLSID_TNode || g == CLSID_SRepObject; },
      [](const GUID& clsid, SRegClassFunctions* out) -> HRESULT {
        if (!out) return E_POINTER;
        *out = SRegClassFunctions{};
        return clsid == CLSID_TAbstractNode ? S_OK : REGDB_E_CLASSNOTREG;
      });
  return reg;
}

// Read in a session of its own: the names of the nodes in the order their
// references were made (S_OK read) or the failure.
std::string ReadReferences(const std::vector<BYTE>& bytes) {
  auto* other = new SRepSession();
  other->AddRef();
  std::vector<ISRepObject*> loaded;
  SInputBuffer in(bytes.data(), bytes.size());
  g_referred.clear();
  const HRESULT hr = SRepStreamManager().Load(in, nullptr, other, 1, &loaded);
  std::string out;
  for (const std::string& n : g_referred) out += n + " ";
  if (FAILED(hr)) out = "failed";
  for (ISRepObject* o : loaded) o->Release();
  other->Release();
  return out;
}

TEST_F(RepTest, ObjectsRoundTripThroughTheDataFormat) {
  a->m_color = 0x123456;
  a->m_name = SString("Alpha");
  a->m_width = 77;
  b->m_rect = SRep_Rect{1, 2, 3, 4};
  a->SetAttribute(kNote, SRepVariant::Text(SString("note")));
  a->Collection(kLinks)->Insert(b, -1);
  TNode* outside = NewNode(session);
  b->Collection(kLinks)->Insert(outside, -1);  // leaves the written set: dropped

  SOutputGlobal out;
  SRepStreamManager mgr;
  ASSERT_EQ(S_OK, mgr.Save(out, {root}));
  b->Collection(kLinks)->Remove(0);  // what the copy should look like

  auto* other = new SRepSession();
  other->AddRef();
  SRepRootObject carried;
  static_cast<SRepObject&>(carried).AddRef();
  std::vector<ISRepObject*> loaded;
  SInputBuffer in(out.GetData(), out.GetSize());
  ASSERT_EQ(S_OK, mgr.Load(in, &carried, other, 1, &loaded));
  ASSERT_EQ(3u, loaded.size());
  std::vector<TNode*> nodes;
  for (ISRepObject* o : loaded) nodes.push_back(static_cast<TNode*>(SRepObject::FromInterface(o)));
  EXPECT_EQ(Snapshot({root, a, b}), Snapshot(nodes));
  EXPECT_EQ(1, carried.OneSidedCollection(SRepRootCarried)->GetCount());
  EXPECT_TRUE(other->IsObjInSession(loaded[1]));

  // A damaged stream or an unknown class makes nothing.
  const int before = other->GetObjectCount();
  std::vector<BYTE> bytes = out.GetBytes();
  for (std::size_t cut : {std::size_t{3}, std::size_t{20}, bytes.size() - 1}) {
    SInputBuffer part(bytes.data(), cut);
    EXPECT_EQ(STG_E_READFAULT, mgr.Load(part, nullptr, other)) << cut;
  }
  std::vector<BYTE> alien = bytes;
  alien[12] ^= 0xFF;  // the first class identifier
  SInputBuffer bad(alien.data(), alien.size());
  EXPECT_EQ(REGDB_E_CLASSNOTREG, mgr.Load(bad, nullptr, other));
  EXPECT_EQ(before, other->GetObjectCount());
  // Nor does a class it cannot make, after others it can.
  TAbstractNodeRegistry();
  TNode* abstract = NewNode(session);
  abstract->SetCLSID(CLSID_TAbstractNode);
  SOutputGlobal withAbstract;
  ASSERT_EQ(S_OK, mgr.Save(withAbstract, {a, abstract}));
  SInputBuffer unmade(withAbstract.GetData(), withAbstract.GetSize());
  EXPECT_EQ(REGDB_E_CLASSNOTREG, mgr.Load(unmade, nullptr, other));
  EXPECT_EQ(before, other->GetObjectCount());
  abstract->Release();
  EXPECT_EQ(E_POINTER, mgr.Save(out, {nullptr}));

  for (ISRepObject* o : loaded) o->Release();
  static_cast<SRepObject&>(carried).ReleaseAll();
  other->Release();
  outside->Release();
}

// Nodes that refer to one target, written in the order 1 2 3, read back
// with their references made in the order the target keeps. The order is
// written after everything the format held without it, and only when it
// differs from the order reading makes anyway: a reader that knows nothing
// of it reads what it always read, and a stream without it, or with an
// order that does not read whole, reads in the order of the objects.
TEST_F(RepTest, ReferencesAreMadeInTheOrderAnObjectKeepsOfItsReferrers) {
  TRefNodeRegistry();
  auto* target = new TRefNode(session);
  target->AddRef();
  target->SetSession(session);
  ASSERT_EQ(S_OK, root->Collection(kKids)->Insert(target, -1));
  std::vector<TRefNode*> r;
  for (int i = 1; i <= 3; ++i) {
    r.push_back(new TRefNode(session));
    r.back()->AddRef();
    r.back()->SetSession(session);
    r.back()->m_name = SString::FromInt(i);
    r.back()->m_ref = target;
    ASSERT_EQ(S_OK, root->Collection(kKids)->Insert(r.back(), -1));
  }
  auto save = [&](std::vector<SRepObject*> keep) {
    target->m_keep = std::move(keep);
    SOutputGlobal out;
    EXPECT_EQ(S_OK, SRepStreamManager().Save(out, {root}));
    return out.GetBytes();
  };
  const std::vector<BYTE> plain = save({});
  EXPECT_TRUE(plain == save({r[0], r[1], r[2]})) << "the order of the objects is not written";
  EXPECT_TRUE(plain == save({r[0], r[1]})) << "nor one that gives it";
  EXPECT_EQ(ReadReferences(plain), "1 2 3 ");

  struct Case {
    std::vector<SRepObject*> keep;
    const char* read;
  };
  SRepObject* outside = a;  // refers to nothing
  for (const Case& k : std::vector<Case>{{{r[2], r[0], r[1]}, "3 1 2 "},
                                         {{r[1]}, "2 1 3 "},
                                         {{r[2], outside, r[2], r[1]}, "3 2 1 "}}) {
    const std::vector<BYTE> kept = save(k.keep);
    SCOPED_TRACE(k.read);
    ASSERT_GT(kept.size(), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), kept.begin())) << "the order follows the rest";
    EXPECT_EQ(ReadReferences(kept), k.read);
    // Cut short or pointing outside the stream, the order is not taken.
    for (std::size_t cut = plain.size() + 1; cut < kept.size(); cut += 3)
      EXPECT_EQ(ReadReferences(std::vector<BYTE>(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(cut))),
                "1 2 3 ")
          << cut;
    std::vector<BYTE> wild = kept;
    wild[wild.size() - 1] = 0x7F;  // the last referrer's index
    EXPECT_EQ(ReadReferences(wild), "1 2 3 ");
  }
  // Something else after the links is left unread.
  std::vector<BYTE> other = plain;
  for (char c : std::string("KVRX and more")) other.push_back(static_cast<BYTE>(c));
  EXPECT_EQ(ReadReferences(other), "1 2 3 ");

  // A record lists every referrer of its object once, and the reader takes
  // nothing of a part where one does not: a record that lists some of them
  // (as an earlier writer did for an object that kept an order of only
  // some), repeats one, names an object that does not refer to its target,
  // or names a target with one referrer or twice, leaves the file's order.
  // The stream holds the root (0), a (1), b (2), the target (3) and its
  // referrers 1, 2, 3 (4, 5, 6).
  const auto withOrder = [&](std::vector<std::vector<std::uint32_t>> records) {
    std::vector<BYTE> bytes = plain;
    const auto u32 = [&](std::uint32_t v) {
      for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<BYTE>(v >> (8 * k)));
    };
    for (char c : std::string("KVRO")) bytes.push_back(static_cast<BYTE>(c));
    u32(static_cast<std::uint32_t>(records.size()));
    for (const std::vector<std::uint32_t>& r : records) {
      u32(r[0]);
      u32(static_cast<std::uint32_t>(r.size() - 1));
      for (std::size_t k = 1; k < r.size(); ++k) u32(r[k]);
    }
    return bytes;
  };
  EXPECT_EQ(ReadReferences(withOrder({{3, 6, 4, 5}})), "3 1 2 ") << "a whole record";
  struct Damage {
    const char* what;
    std::vector<std::vector<std::uint32_t>> records;
  };
  for (const Damage& d : std::vector<Damage>{{"some referrers", {{3, 5}}},
                                             {"some referrers, in order", {{3, 6, 4}}},
                                             {"a referrer twice", {{3, 6, 4, 6}}},
                                             {"a referrer twice, one left out", {{3, 6, 6, 5}}},
                                             {"a referrer that refers to another object", {{3, 6, 4, 2}}},
                                             {"the target as its own referrer", {{3, 6, 4, 5, 3}}},
                                             {"the target twice", {{3, 6, 4, 5}, {3, 6, 4, 5}}},
                                             {"a target without referrers", {{3, 6, 4, 5}, {2, 0, 1}}},
                                             {"an empty record", {{3, 6, 4, 5}, {2}}},
                                             {"the wrong target", {{0, 6, 4, 5}}}})
    EXPECT_EQ(ReadReferences(withOrder(d.records)), "1 2 3 ") << d.what;

  target->Release();
  for (TRefNode* n : r) n->Release();
}

// A listener that keeps work for its session's next step: a colour for a
// node, given at that step's end. Told that objects are about to be
// stored, it gives what concerns them (the node is among them) in a step
// of its own. Every notice is logged as the session and the names of the
// objects.
struct TKeptForNextStep final : ISNotificationSink {
  TNode* node = nullptr;  // the node whose colour waits
  LONG color = 0;
  std::vector<std::pair<ISRepSession*, std::string>> heard;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT OnNotify(int code, void* ptr, unsigned long num) override {
    if (code != SRepNotifyStoring) return S_OK;
    auto* session = static_cast<ISRepSession*>(ptr);
    std::string names;
    bool mine = false;
    for (ISRepObject* o : *reinterpret_cast<const std::vector<ISRepObject*>*>(num)) {
      names += static_cast<TNode*>(SRepObject::FromInterface(o))->m_name.ToUtf8() + " ";
      mine = mine || SRepObject::FromInterface(o) == node;
    }
    heard.emplace_back(session, names);
    if (mine && node->m_color != color) {
      SRepCreateContext step(session);
      node->SetAttribute(kColor, SRepVariant::Long(color));
    }
    return S_OK;
  }
};

// Objects stored while nothing is open on their session, and the session
// may change, are first given what their session's listeners keep for its
// next step, in a step of its own, and written as that leaves them; a step
// or a lockout open leaves it to its own end, a read-only session is not
// changed, and a copy changes nothing. Each session of the objects is told
// once, with its own objects, in the order of its first one.
TEST_F(RepTest, ObjectsStoredAreFirstGivenWhatWaitsForTheirSessionsNextStep) {
  using Purpose = SRepStreamManager::Purpose;
  a->m_name = SString("a");
  b->m_name = SString("b");
  root->m_name = SString("root");
  struct Case {
    const char* name;
    std::function<HRESULT(SOutputGlobal&)> store;
    const char* heard;  // the names of the objects the session was told of
    int steps;          // the undo steps the store made
  };
  SRepSession* const s = session;
  TNode* const top = root;
  const auto store = [top](SOutputGlobal& out, Purpose purpose = Purpose::kStore) {
    return SRepStreamManager().Save(out, {top}, purpose);
  };
  const Case cases[] = {
      {"nothing open", [&](SOutputGlobal& out) { return store(out); }, "root ", 1},
      {"a step open",
       [&](SOutputGlobal& out) {
         SRepCreateContext step(static_cast<ISRepSession*>(s));
         return store(out);
       },
       "", 0},
      {"a lockout open",
       [&](SOutputGlobal& out) {
         SRepLockoutContext lockout(static_cast<ISRepSession*>(s));
         return store(out);
       },
       "", 0},
      {"read-only",
       [&](SOutputGlobal& out) {
         s->SetReadOnly(TRUE);
         const HRESULT hr = store(out);
         s->SetReadOnly(FALSE);
         return hr;
       },
       "", 0},
      {"a copy", [&](SOutputGlobal& out) { return store(out, Purpose::kCopy); }, "", 0},
      {"nothing given", [&](SOutputGlobal& out) { return SRepStreamManager().Save(out, {}); }, "", 0},
  };
  TKeptForNextStep listener;
  listener.node = root;
  SNotificationManager::Advise(&listener);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root->m_color = 1;
    listener.color = 5;
    listener.heard.clear();
    const int before = session->GetUndoCount();
    SOutputGlobal out;
    EXPECT_EQ(S_OK, c.store(out));
    const LONG stood = root->m_color;  // as the store left it
    EXPECT_EQ(session->GetUndoCount() - before, c.steps);
    EXPECT_EQ(stood, c.steps ? 5 : 1);
    std::string heard;
    for (const auto& [who, names] : listener.heard) {
      EXPECT_EQ(who, static_cast<ISRepSession*>(session));
      heard += names;
    }
    EXPECT_EQ(heard, c.heard);
    if (c.name == std::string("nothing given")) continue;
    SOutputGlobal copy;
    ASSERT_EQ(S_OK, store(copy, Purpose::kCopy));
    EXPECT_EQ(out.GetBytes(), copy.GetBytes()) << "written as the store left it";
    if (c.steps) {
      ASSERT_EQ(S_OK, session->Undo());
      EXPECT_EQ(root->m_color, 1) << "the step undoes as any step";
    }
  }
  // Nothing waits: nothing is done.
  root->m_color = 5;
  const int before = session->GetUndoCount();
  SOutputGlobal out;
  EXPECT_EQ(S_OK, store(out));
  EXPECT_EQ(session->GetUndoCount(), before);

  // Objects of two sessions, another's first: each session told once, of
  // its own objects.
  auto* other = new SRepSession();
  other->AddRef();
  TNode* far = NewNode(other);
  far->m_name = SString("far");
  listener.heard.clear();
  SOutputGlobal both;
  EXPECT_EQ(S_OK, SRepStreamManager().Save(both, {far, a, b}));
  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard[0], std::make_pair(static_cast<ISRepSession*>(other), std::string("far ")));
  EXPECT_EQ(listener.heard[1], std::make_pair(static_cast<ISRepSession*>(session), std::string("a b ")));
  SNotificationManager::UnadviseAll(&listener);
  far->Release();
  other->Release();
}

}  // namespace
