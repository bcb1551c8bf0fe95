// Links among copied symbols: the copies of the links join the copies of
// their ends in the order their originals keep their links, whatever order
// the pairs were added in, whatever the lookup table beside them holds or
// how large it is.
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

// One box with two self-links along the same points: the copy of the link
// the box met first joins first and keeps its original's ends; the other
// one steps aside from it; the box's copy has them in the box's order.
// Neither the order the pairs were added in, nor the table's size, nor
// which link comes first in it changes that.
TEST_F(CopyLinks, CopiesJoinInTheOrderTheirEndsKeepTheirLinks) {
  SSymRectangle* box = Box(SSymRect(0, 3600, 4800, 0));
  const SSymListPt along{{0, 1000}, {1000, 3600}};
  SSymLinkBase* links[2] = {Link(box, box, along, 0, CLSID_SSymLinkSym), Link(box, box, along, 0, CLSID_SSymLinkSym)};
  ASSERT_EQ(PointsText(links[0]->ListPt), PointsText(links[1]->ListPt));
  ASSERT_EQ(box->GetLinks().GetAt(0), SComWrap<ISSymLink>(links[0]->Sym()).Get());
  std::string ends;  // the first link's copy, then the second's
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
      auto* first = dynamic_cast<SSymLinkBase*>(copy[0]);
      auto* second = dynamic_cast<SSymLinkBase*>(copy[1]);
      ASSERT_TRUE(first && second);
      for (SSymLinkBase* l : {first, second})
        for (int end = 0; end < 2; ++end) EXPECT_EQ(End(l, end), boxCopy->Sym());
      ASSERT_EQ(boxCopy->GetLinks().GetCount(), 2);
      EXPECT_EQ(boxCopy->GetLinks().GetAt(0), SComWrap<ISSymLink>(first->Sym()).Get());
      // The link joined first keeps its original's ends.
      EXPECT_EQ(first->ListPt[0], along[0]);
      EXPECT_EQ(Last(first), Last(links[0]));
      const std::string now = PointsText(first->ListPt) + " | " + PointsText(second->ListPt);
      if (ends.empty()) ends = now;
      EXPECT_EQ(now, ends);
    }
  }
}

// Each copy takes its links in its original's order, also where no order of
// whole links gives it (two boxes that keep two links in opposite orders)
// and where a link ends on another link (joined after that link), in
// whichever order the pairs were added.
TEST_F(CopyLinks, EachCopyTakesItsLinksInItsOriginalsOrder) {
  SSymRectangle* x = Box(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* y = Box(SSymRect(5000, 1000, 6000, 0));
  SSymRectangle* z = Box(SSymRect(5000, 5000, 6000, 4000));
  SSymLinkBase* one = Link(x, y, SSymListPt{{1000, 300}, {5000, 300}}, 0, CLSID_SSymLinkSym);
  SSymLinkBase* two = Link(x, y, SSymListPt{{1000, 700}, {5000, 700}}, 0, CLSID_SSymLinkSym);
  {
    // y meets `one` again after `two`.
    SCurrentContextChange outside(Session(), nullptr);
    ASSERT_EQ(one->AttachSym(1, z->Linkable(), SSymPoint(5000, 4500)), S_OK);
    ASSERT_EQ(one->AttachSym(1, y->Linkable(), SSymPoint(5000, 300)), S_OK);
  }
  // From z to the middle of `two`, and to z from x.
  SSymLinkBase* onLink = Link(z, two, SSymListPt{{5500, 4000}, {3000, 700}}, 0, CLSID_SSymLinkSym);
  SSymLinkBase* fromX = Link(x, z, SSymListPt{{500, 1000}, {5000, 4500}}, 0, CLSID_SSymLinkSym);
  // The links of each symbol, as their indexes in `all`.
  std::vector<SSymBase*> all{x, y, z, one, two, onLink, fromX};
  const auto order = [](SSymBase* s, const std::vector<SSymBase*>& among) {
    std::string out;
    for (ISSymLink* l : s->GetLinks())
      for (std::size_t i = 0; i < among.size(); ++i)
        if (SRepObject::FromInterface(l) == among[i]) out += std::to_string(i);
    return out;
  };
  ASSERT_EQ(order(x, all), "346");
  ASSERT_EQ(order(y, all), "43");
  ASSERT_EQ(order(z, all), "56");
  ASSERT_EQ(order(two, all), "5");
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "pairs added last first" : "pairs added in order");
    std::vector<SSymBase*> made;
    for (SSymBase* s : all) made.push_back(Copy(s));
    SSymCopyMap copies;
    for (std::size_t k = 0; k < all.size(); ++k) {
      const std::size_t i = reversed ? all.size() - 1 - k : k;
      copies.emplace(all[i]->Sym(), made[i]->Sym());
    }
    {
      SCurrentContextChange outside(Session(), nullptr);
      EXPECT_TRUE(SSymJoinCopiedLinks(copies).empty());
    }
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(order(made[i], made), order(all[i], all)) << i;
    EXPECT_EQ(order(made[4], made), "5");
  }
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
