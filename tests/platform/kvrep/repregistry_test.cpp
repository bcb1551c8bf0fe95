// Registry entries, property-map chains, object pools and the type-library manager.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <vector>

#include "kvrep/srepalloc.h"
#include "kvrep/sreptypelib.h"
#include "support/repfixture.h"

namespace {

// Checks the lookup and allocation services that repository objects rest on. Class entries are
// made and found by class identifier, chained tables are searched from derived to base, and pools
// are filled, emptied and filled again while their addresses are compared. The metamodel tests
// hand bytes to one shared manager, either built here by hand or read from a build output, and
// then ask for names by class identifier. That manager outlives a test, so both of them clear it
// before registering anything and again at the end.
constexpr CLSID kOther = MakeGUID("{5E7A0001-0000-4000-8000-000000000002}");

// An entry can be found from its construction to its destruction: the local one for kOther is
// found inside the inner block and gone after its closing brace. The rest goes through TNode's
// entry to its class functions and to an object made without a session.
TEST(RepRegistry, EntriesAreFoundUntilDestroyed) {
  SRepRegistry& node = TNodeRegistry();
  EXPECT_EQ(&node, SRepRegistry::Find(CLSID_TNode));
  EXPECT_EQ(nullptr, SRepRegistry::Find(kOther));
  {
    SRepRegistry other(kOther, 0, 0, nullptr, nullptr);
    EXPECT_EQ(&other, SRepRegistry::Find(kOther));
    // No kind function was given, yet the entry still answers for the common base class.
    EXPECT_TRUE(other.IsKindOf(CLSID_SRepObject));
    ISRepObject* obj = nullptr;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, other.CreateObject(nullptr, nullptr, &obj)) << "no class functions";
  }
  EXPECT_EQ(nullptr, SRepRegistry::Find(kOther));

  SRegClassFunctions f{};
  ASSERT_EQ(S_OK, node.GetClassFunctions(&f));
  EXPECT_NE(nullptr, f.create);
  // OR-ing the three reserved fields gives zero only if each of them is zero.
  EXPECT_EQ(0u, f.reserved[0] | f.reserved[1] | f.reserved[2]);
  EXPECT_EQ(&TNode::attrEditorMap, f.attrEditorMap);
  EXPECT_EQ(E_POINTER, node.GetClassFunctions(nullptr));
  EXPECT_TRUE(node.IsKindOf(CLSID_TNode));
  EXPECT_FALSE(node.IsKindOf(CLSID_SRepObjectBase));

  ISRepObject* obj = nullptr;
  ASSERT_EQ(S_OK, SRepRegistry::CreateObject(CLSID_TNode, nullptr, nullptr, &obj));
  EXPECT_TRUE(SRepIsKindOf(obj, CLSID_SRepObject));
  CLSID id{};
  obj->GetCLSID(&id);
  EXPECT_EQ(CLSID_TNode, id);
  ISRepSession* s = nullptr;
  EXPECT_EQ(S_FALSE, obj->GetSession(&s));
  EXPECT_EQ(E_NOINTERFACE, obj->QueryInterface(IID_ISRepSession, reinterpret_cast<void**>(&s)));
  obj->Release();
  EXPECT_EQ(REGDB_E_CLASSNOTREG, SRepRegistry::CreateObject(kOther, nullptr, nullptr, &obj));
  // After the Release above, obj still held the old address, so this shows that a failed creation
  // clears the out parameter.
  EXPECT_EQ(nullptr, obj);
}

// A derived map whose own entry wins over the base's.
SPropertyEntry g_derived[] = {{kColor, 0, SRepVT_SHORT, nullptr, SProp_Getter, nullptr, nullptr},
                              {0, 0, 0, nullptr, 0, nullptr, nullptr}};
// The first member is a function yielding the base map, so a search that finds nothing in
// g_derived goes on in TNode's table. The all-zero row ends a table in place of a length.
const SPropertyMap g_derivedMap = {[]() { return &TNode::propertyMap; }, g_derived};
SAttrEditorEntry g_derivedEd[] = {{kLinks, &SRepAttrEditorObject::__clsinf}, {0, nullptr}};
const SAttrEditorMap g_derivedEdMap = {[]() { return &TNode::attrEditorMap; }, g_derivedEd};

TEST(RepMaps, LookupWalksTheChain) {
  TNodeRegistry();
  EXPECT_EQ(&g_derived[0], SRepFindProperty(&g_derivedMap, kColor));
  EXPECT_EQ(&TNode::entries[1], SRepFindProperty(&g_derivedMap, kRect));
  EXPECT_EQ(nullptr, SRepFindProperty(&g_derivedMap, 0x7777));
  // Zero is the identifier of the terminating row, so the search has to stop there before it
  // compares, or it would return the terminator as a property.
  EXPECT_EQ(nullptr, SRepFindProperty(&g_derivedMap, 0));
  EXPECT_FALSE(TNode::entries[4].CanSet());
  EXPECT_EQ(&SRepAttrEditorObject::__clsinf, SRepFindAttrEditor(&g_derivedEdMap, kLinks));
  EXPECT_EQ(&SRepAttrEditorColor::__clsinf, SRepFindAttrEditor(&g_derivedEdMap, kColor));
  EXPECT_EQ(nullptr, SRepFindAttrEditor(&g_derivedEdMap, kWidth));
  EXPECT_EQ(nullptr, SRepFindAttrEditor(&SRepObjectBaseRegistry::attrEditorMap, kName));
  EXPECT_TRUE(SRepAttrEditorColor::__clsinf.IsDerivedFrom(&SRepAttrEditor::__clsinf));
}

TEST(RepAlloc, BlocksAreReusedAndKeepTheClassSize) {
  // Two blocks to a chunk, so the third Alloc below cannot be served from the first chunk.
  SRepObjectAllocator pool(sizeof(TNode), 2, "TNode");
  EXPECT_EQ(sizeof(TNode), pool.GetBlockSize());
  void* p1 = pool.Alloc();
  void* p2 = pool.Alloc();
  void* p3 = pool.Alloc();  // a second chunk
  EXPECT_NE(p1, p2);
  EXPECT_NE(p2, p3);
  EXPECT_EQ(3, pool.GetInUse());
  pool.Free(p2);
  // The block freed last is handed out first.
  EXPECT_EQ(p2, pool.Alloc());
  // Freeing null must not lower the count: three blocks are in use here and three real frees
  // follow, so counting this one would end at -1.
  pool.Free(nullptr);
  pool.Free(p1);
  pool.Free(p2);
  pool.Free(p3);
  EXPECT_EQ(0, pool.GetInUse());
  // Both arguments are raised to a minimum: a block must have room for a pointer, and a chunk
  // holds at least one block.
  SRepObjectAllocator tiny(1, 0);
  EXPECT_GE(tiny.GetBlockSize(), sizeof(void*));
  EXPECT_EQ(1, tiny.GetBlockCount());
  tiny.Free(tiny.Alloc());
}

TEST(RepAlloc, AGrowingPoolHandsOutDistinctWritableBlocks) {
  // Enough blocks for the pool to take its large chunks (whole pages of 2 MB
  // from on 2 MB of blocks) several times over.
  constexpr std::size_t kSize = 120;
  // 200000 blocks of 120 bytes are 24,000,000 bytes, well past the 2 MB mark.
  constexpr int kBlocks = 200000;
  SRepObjectAllocator pool(kSize, 16, "grows");
  std::vector<unsigned char*> blocks;
  for (int i = 0; i < kBlocks; ++i) {
    auto* b = static_cast<unsigned char*>(pool.Alloc());
    // Each block is filled with the low byte of its index and checked only after all are written,
    // so a later block that overlaps an earlier one shows up as a changed byte. Blocks 0 and 256
    // get the same value; the distance check after the sort covers such pairs.
    std::fill_n(b, kSize, static_cast<unsigned char>(i));
    blocks.push_back(b);
  }
  EXPECT_EQ(kBlocks, pool.GetInUse());
  for (int i = 0; i < kBlocks; ++i) {
    const unsigned char* b = blocks[static_cast<std::size_t>(i)];
    ASSERT_EQ(0u, reinterpret_cast<std::uintptr_t>(b) % alignof(void*)) << i;
    ASSERT_TRUE(std::all_of(b, b + kSize, [&](unsigned char c) { return c == static_cast<unsigned char>(i); })) << i;
  }
  // Sorting loses the link between index and fill value, so it has to follow the pattern check. It
  // makes neighbours in memory adjacent in the vector and is also what binary_search below relies
  // on.
  std::sort(blocks.begin(), blocks.end());
  for (std::size_t i = 1; i < blocks.size(); ++i) ASSERT_GE(blocks[i] - blocks[i - 1], static_cast<std::ptrdiff_t>(kSize));
  for (unsigned char* b : blocks) pool.Free(b);
  EXPECT_EQ(0, pool.GetInUse());
  // Given-back blocks come first.
  void* again = pool.Alloc();
  EXPECT_TRUE(std::binary_search(blocks.begin(), blocks.end(), static_cast<unsigned char*>(again)));
  pool.Free(again);
}

TEST(RepAlloc, AnEmptiedPoolHandsOutItsBlocksInTheirFirstOrderAgain) {
  // A diagram closed and another opened: whatever order the old objects went
  // in, the new ones made one after another lie one after another, in the
  // chunks the pool already has.
  SRepObjectAllocator pool(48, 4, "emptied");
  std::vector<void*> first;
  for (int i = 0; i < 3000; ++i) first.push_back(pool.Alloc());  // several chunks
  std::vector<void*> scrambled = first;
  // A fixed seed keeps the order of the frees the same from run to run.
  std::mt19937 rng(7);
  std::shuffle(scrambled.begin(), scrambled.end(), rng);
  // The second round shows that the order is restored each time the pool empties, not just once.
  // The scrambled list stays valid because each round takes back exactly the same blocks.
  for (int round = 0; round < 2; ++round) {
    for (void* b : scrambled) pool.Free(b);
    ASSERT_EQ(0, pool.GetInUse());
    std::vector<void*> again;
    for (std::size_t i = 0; i < first.size(); ++i) again.push_back(pool.Alloc());
    EXPECT_EQ(first, again) << round;
  }
  // Still a working pool: a partly freed one reuses what came back last, and
  // one block more than it ever held is a new one.
  pool.Free(first[10]);
  EXPECT_EQ(first[10], pool.Alloc());
  // All 3000 blocks are in use again at this point, so this one cannot be any of them.
  void* extra = pool.Alloc();
  EXPECT_EQ(std::find(first.begin(), first.end(), extra), first.end());
  pool.Free(extra);
  for (void* b : first) pool.Free(b);
  EXPECT_EQ(0, pool.GetInUse());
}

// Builds the smallest metamodel the tests need: one class with one parent and no members. The
// format has no field names, so the order and width of the writes are the layout, and each count
// must match the records that follow it.
std::vector<std::uint8_t> MiniMetamodel() {
  std::vector<std::uint8_t> b = {0x21, 0x53, 0x29, 0x56};
  b.resize(4 + 28, 0);
  auto u = [&](std::uint32_t v, int n) {
    // Lowest byte first: 401 in four bytes becomes 0x91 0x01 0x00 0x00.
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto text = [&](const char* s) {
    std::string t(s);
    // The length byte counts the closing zero, so "Sym" is written as 4, S, y, m, 0. One byte of
    // length limits a text to 254 characters.
    b.push_back(static_cast<std::uint8_t>(t.size() + 1));
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
  };
  auto guid = [&](const GUID& g) {
    std::uint8_t x[16];
    GuidToBytes(g, x);
    b.insert(b.end(), x, x + 16);
  };
  b.push_back(3);
  text("Sym");
  text("KvCommon");
  guid(MakeGUID("{2B975AA0-A490-11D1-A8B7-006097355D43}"));
  u(401, 4), u(255, 2), u(255, 2), u(16, 2), u(100, 2);
  u(0, 4);  // named types
  u(0, 4);  // identifiers
  u(1, 4);  // classes
  guid(MakeGUID("{362D41E4-9D82-11D1-8E5D-444553540000}"));
  b.push_back(2);
  text("SSymBase");
  text("BaseSymbol");
  u(0x90440d, 4);
  guid(MakeGUID("{36083F70-1A49-11D1-83D9-444553540000}"));
  u(18, 4), u(1059, 4), u(0, 4);
  u(1, 4);
  text("Rep::SRepObject");
  guid(CLSID_SRepObject);
  u(0, 4);  // members
  u(0, 4);  // enumerations
  return b;
}

std::vector<std::uint8_t> g_resource;
// Returns a view of g_resource, not a copy, so changes a test makes to the vector are seen by the
// next registration. An empty span means not found. The type must not be null, since a string is
// built from it.
std::span<const std::uint8_t> Lookup(void*, UINT id, LPCWSTR type) {
  if (id != 1000 || std::u16string(type) != u"METADATA") return {};
  return g_resource;
}

TEST(RepTypeLib, RegistersAndReadsBack) {
  ISRepTypeLibManager* m = GetTypeLibManager();
  ASSERT_NE(nullptr, m);
  m->Clear();
  SRepSetResourceLookup(&Lookup);
  g_resource = MiniMetamodel();
  int state = 0;
  ASSERT_EQ(S_OK, m->RegisterTypeLib(&state, 1000, 0, u"METADATA"));
  ASSERT_EQ(1, m->GetCount());
  const SRepTypeLib* lib = m->GetAt(0);
  EXPECT_EQ(&state, lib->moduleState);
  EXPECT_EQ(g_resource, lib->bytes);
  EXPECT_EQ("Sym", lib->moduleCode);
  EXPECT_EQ(SString("BaseSymbol"), SRepGetPublicName(MakeGUID("{36083F70-1A49-11D1-83D9-444553540000}")));
  ASSERT_EQ(1u, lib->classes.size());
  EXPECT_EQ("SSymBase", lib->classes[0].code);
  EXPECT_EQ(CLSID_SRepObject, lib->classes[0].parentIds.at(0));
  EXPECT_EQ(S_OK, m->RegisterTypeLib(&state, 1000, 0, u"METADATA")) << "again: replaces";
  EXPECT_EQ(1, m->GetCount());

  // Lookup answers only identifier 1000, so 1001 finds no resource.
  EXPECT_EQ(E_FAIL, m->RegisterTypeLib(&state, 1001, 0, u"METADATA"));
  EXPECT_EQ(E_POINTER, m->RegisterTypeLib(&state, 1000, 0, nullptr));
  // 20 bytes end inside the 32 bytes that precede the first field.
  g_resource.resize(20);
  EXPECT_EQ(STG_E_READFAULT, m->RegisterTypeLib(&state, 1000, 0, u"METADATA"));
  g_resource[0] = 'X';
  EXPECT_EQ(STG_E_READFAULT, m->RegisterBytes(&state, 1000, g_resource));
  // The failed attempts used the same module state and identifier as the good one, and its entry
  // is still there.
  EXPECT_EQ(1, m->GetCount());

  SRepEnableTypeLibManager(false);
  EXPECT_EQ(nullptr, GetTypeLibManager());
  // Enabling the manager and removing the lookup restores shared state for whatever runs next.
  SRepEnableTypeLibManager(true);
  SRepSetResourceLookup(nullptr);
  m->Clear();
}

}  // namespace

namespace {

// The library's own metamodel, when the build has written it.
TEST(RepTypeLib, ReadsTheLibraryMetamodelToItsLastByte) {
  FILE* f = std::fopen(KV_BINARY_DIR "/sym/generated/symmetadata.bin", "rb");
  if (!f) GTEST_SKIP() << "the metamodel has not been written by this build";
  std::vector<std::uint8_t> bytes;
  // The character is kept as an int so that a 0xFF byte is not taken for the end of the file.
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(f);
  ISRepTypeLibManager* m = GetTypeLibManager();
  m->Clear();
  ASSERT_EQ(S_OK, m->RegisterBytes(nullptr, 1000, bytes));
  const SRepTypeLib* lib = m->GetAt(0);
  int attrs = 0, cols = 0, methods = 0;
  // Whatever is neither an attribute nor a collection is counted as a method.
  for (const SRepMetaClass& c : lib->classes)
    for (const SRepMetaMember& mem : c.members)
      ++(mem.kind == SRepMetaMember::Attribute ? attrs : mem.kind == SRepMetaMember::Collection ? cols : methods);
  EXPECT_EQ(33u, lib->classes.size());
  EXPECT_EQ(119, attrs);
  EXPECT_EQ(11, cols);
  EXPECT_EQ(66, methods);
  EXPECT_EQ(4u, lib->enums.size());
  const GUID diagram = MakeGUID("{36083F6D-1A49-11D1-83D9-444553540000}");
  const GUID rectangle = MakeGUID("{36083F61-1A49-11D1-83D9-444553540000}");
  EXPECT_EQ(SString("BaseDiagram"), SRepGetPublicName(diagram));
  EXPECT_EQ(SString("SSymDiagram"), SRepGetClassName(diagram));
  EXPECT_EQ(SString("Symbols"), SRepGetCollName(diagram, 0x02010015));
  EXPECT_EQ(SString(), SRepGetAttrName(diagram, 0x02010015)) << "a collection, not an attribute";
  EXPECT_EQ(SString("FillColor"), SRepGetAttrName(rectangle, 0x0201001C)) << "found up the parent chain";
  // One byte less must fail, which shows that the reader needs the very last byte.
  bytes.pop_back();
  EXPECT_EQ(STG_E_READFAULT, m->RegisterBytes(nullptr, 1001, bytes));
  m->Clear();
}

}  // namespace
