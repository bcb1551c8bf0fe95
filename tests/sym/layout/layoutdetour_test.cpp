// Links after the library's own layout: a straight link that runs through a
// symbol between its ends bends round it, clear of every symbol; a link with
// nothing in its way and a frame drawn around both ends leave it straight.
#include <gtest/gtest.h>

#include <vector>

#include "kvrep/srepsession.h"
#include "support/label_clearance.h"
#include "support/link_fixture.h"
#include "sym/layout/symlayoutdetour.h"

namespace {

class LayoutDetour : public LinkFixture {};

// Two boxes in a row, 20000 apart, linked straight from centre to centre,
// and a third symbol somewhere.
TEST_F(LayoutDetour, ALinkThroughASymbolBendsRoundItAndNoOtherBends) {
  struct Case {
    const char* what;
    SSymRect other;
    bool bends;
  };
  const Case cases[] = {
      {"a box on the line", SSymRect(8000, 1500, 12000, -1500), true},
      {"a tall box on the line", SSymRect(8000, 8000, 12000, -8000), true},
      {"a box beside the line", SSymRect(8000, 6000, 12000, 3000), false},
      {"a frame around both ends", SSymRect(-5000, 5000, 25000, -5000), false},
  };
  LONG y = 0;  // each case 40000 below the one before, apart from the others
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SSymRectangle* a = PutBox(SSymRect(-2000, y + 1000, 2000, y - 1000));
    SSymRectangle* b = PutBox(SSymRect(18000, y + 1000, 22000, y - 1000));
    const SSymRect at(c.other.x1, c.other.y1 + y, c.other.x2, c.other.y2 + y);
    SSymRectangle* other = PutBox(at);
    SSymLinkBase* link = PutLink(a, b, SSymListPt{SSymPoint(0, y), SSymPoint(20000, y)});
    y -= 40000;
    SComTable<ISSymbol> all;
    for (ISSymbol* s : {a->Sym(), b->Sym(), other->Sym(), link->Sym()}) all.Add(s);
    {
      SComWrap<ISRepObject, &IID_ISRepObject> diagram(Diagram());
      SRepCreateContext step(diagram.Get(), 1, 1, 0);
      EXPECT_EQ(SymLayoutDetourLinks(Diagram(), all, all), c.bends ? 1 : 0);
    }
    if (c.bends) {
      const std::vector<SSymRect> boxes{SSymRect(at).Normalize()};
      EXPECT_TRUE(kvtest::PathFaults({kvtest::ReadDrawnLink(link->Sym())}, boxes).empty());
      EXPECT_GT(link->ListPt.GetCount(), 2);
      EXPECT_EQ(End(link, 0), a->Sym());
      EXPECT_EQ(End(link, 1), b->Sym());
    } else {
      EXPECT_EQ(link->ListPt.GetCount(), 2);
    }
  }
}

}  // namespace
