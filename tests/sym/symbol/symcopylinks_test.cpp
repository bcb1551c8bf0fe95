// Links among copied symbols: the copies of the links join the copies of
// their ends in the order the pairs were added, whatever the lookup table
// beside them holds or how large it is.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/link_fixture.h"
#include "sym/symbol/symcopylinks.h"

namespace {

class CopyLinks : public LinkFixture {
 protected:
  // A copy of the symbol with its parts, as a paste makes it (kept for the
  // tear-down).
  SSymBase* Copy(SSymBase* original) {
    ISRepObject* made = nullptr;
    EXPECT_EQ(original->Obj()->Duplicate(&made, TRUE), S_OK);
    return Own<SSymBase>(made);
  }
};

// One box with two self-links along the same points: the link whose pair
// was added first joins first and keeps its original's ends; the other one
// steps aside from it. Neither the table's size nor which link comes first
// in it changes that.
TEST_F(CopyLinks, CopiesJoinInTheOrderTheirPairsWereAdded) {
  SSymRectangle* box = Box(SSymRect(0, 3600, 4800, 0));
  const SSymListPt along{{0, 1000}, {1000, 3600}};
  SSymLinkBase* links[2] = {Link(box, box, along, 0, CLSID_SSymLinkSym), Link(box, box, along, 0, CLSID_SSymLinkSym)};
  ASSERT_EQ(PointsText(links[0]->ListPt), PointsText(links[1]->ListPt));
  std::string ends[2];  // per order: the first link's copy, then the second's
  for (const std::size_t reserved : {0, 1, 2, 3, 5, 8, 13, 29, 59, 127, 257, 541, 1109, 2357, 5087}) {
    for (const int firstAdded : {0, 1}) {
      SCOPED_TRACE("room for " + std::to_string(reserved) + ", link " + std::to_string(firstAdded) + " added first");
      SSymCopyMap copies;
      copies.reserve(reserved);
      SSymBase* boxCopy = Copy(box);
      SSymBase* copy[2] = {nullptr, nullptr};
      copy[firstAdded] = Copy(links[firstAdded]);
      copy[1 - firstAdded] = Copy(links[1 - firstAdded]);
      ASSERT_TRUE(boxCopy && copy[0] && copy[1]);
      copies.emplace(box->Sym(), boxCopy->Sym());
      copies.emplace(links[firstAdded]->Sym(), copy[firstAdded]->Sym());
      copies.emplace(links[1 - firstAdded]->Sym(), copy[1 - firstAdded]->Sym());
      {
        SCurrentContextChange outside(Session(), nullptr);
        EXPECT_TRUE(SSymJoinCopiedLinks(copies).empty());
      }
      auto* joinedFirst = dynamic_cast<SSymLinkBase*>(copy[firstAdded]);
      auto* joinedSecond = dynamic_cast<SSymLinkBase*>(copy[1 - firstAdded]);
      ASSERT_TRUE(joinedFirst && joinedSecond);
      for (SSymLinkBase* l : {joinedFirst, joinedSecond})
        for (int end = 0; end < 2; ++end) EXPECT_EQ(End(l, end), boxCopy->Sym());
      // The link joined first keeps its original's ends.
      EXPECT_EQ(joinedFirst->ListPt[0], along[0]);
      EXPECT_EQ(Last(joinedFirst), Last(links[firstAdded]));
      const std::string now = PointsText(joinedFirst->ListPt) + " | " + PointsText(joinedSecond->ListPt);
      if (ends[firstAdded].empty()) ends[firstAdded] = now;
      EXPECT_EQ(now, ends[firstAdded]);
    }
  }
  // Either link added first gives the same copies: which one it was is all
  // that tells them apart.
  EXPECT_EQ(ends[0], ends[1]);
}

// The table keeps one pair per original (the first given), answers its
// pairs in the order added, and finds each one.
TEST_F(CopyLinks, TheTableKeepsTheFirstPairOfAnOriginalInOrder) {
  SSymRectangle* a = Box(SSymRect(0, 100, 100, 0));
  SSymRectangle* b = Box(SSymRect(0, 100, 100, 0));
  SSymRectangle* c = Box(SSymRect(0, 100, 100, 0));
  SSymCopyMap copies;
  EXPECT_TRUE(copies.emplace(b->Sym(), a->Sym()).second);
  EXPECT_TRUE(copies.emplace(a->Sym(), c->Sym()).second);
  const auto again = copies.emplace(b->Sym(), c->Sym());
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first->second, a->Sym());
  std::vector<ISSymbol*> keys;
  for (const auto& [original, copy] : copies) keys.push_back(original);
  EXPECT_EQ(keys, (std::vector<ISSymbol*>{b->Sym(), a->Sym()}));
  EXPECT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies.count(c->Sym()), 0u);
  EXPECT_EQ(copies.find(c->Sym()), copies.end());
  EXPECT_EQ(copies.find(a->Sym())->second, c->Sym());
}

}  // namespace
