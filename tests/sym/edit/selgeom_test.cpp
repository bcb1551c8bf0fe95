// Aligning, spacing, straightening, grouping and restacking the selection:
// the geometry each operation gives, each one undo step with its message
// that undo and redo take back and make again exactly, and bad input
// refused before anything changes.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kvrep/srepvariant.h"
#include "support/selection_fixture.h"
#include "sym/composite/symgroup.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/foundation/symclassid.h"
#include "sym/links/sympolyline.h"

namespace {

// The corners of a rectangle may come in either order, so the edges are taken with min and max. y
// grows upward: the bottom is the smaller y, and the "top" case below aligns on 800, the greater
// one.
LONG Left(const SSymRect& r) { return std::min(r.x1, r.x2); }
LONG Right(const SSymRect& r) { return std::max(r.x1, r.x2); }
LONG Bottom(const SSymRect& r) { return std::min(r.y1, r.y2); }
std::string Text(const SSymListPt& pts) { return PointsText(pts); }

class SelGeom : public SelectionFixture {};

TEST_F(SelGeom, AlignsOnTheCommonEdgeOrCentre) {
  struct Case {
    const char* name;
    int mode;
    std::vector<SSymRect> boxes;
    std::vector<SSymRect> want;
  };
  // The edge comes from the outermost symbol, and the others move to it with their size unchanged.
  // In "left" the smallest x is -50, so the first box moves by -150, from 100..1099 to -50..949,
  // and the third stays. In "bottom" the lowest edge is 200, so the second box drops by 500, from
  // 700..800 to 200..300.
  const std::vector<Case> cases = {
      {"left", SSymSelection::AlignLeft,
       {SSymRect(100, 500, 1099, 0), SSymRect(300, 900, 499, 700), SSymRect(-50, 2000, 949, 1500)},
       {SSymRect(-50, 500, 949, 0), SSymRect(-50, 900, 149, 700), SSymRect(-50, 2000, 949, 1500)}},
      {"top", SSymSelection::AlignTop,
       {SSymRect(0, 500, 100, 0), SSymRect(500, 800, 600, 700)},
       {SSymRect(0, 800, 100, 300), SSymRect(500, 800, 600, 700)}},
      {"right", SSymSelection::AlignRight,
       {SSymRect(0, 100, 100, 0), SSymRect(500, 100, 700, 0)},
       {SSymRect(600, 100, 700, 0), SSymRect(500, 100, 700, 0)}},
      {"bottom", SSymSelection::AlignBottom,
       {SSymRect(0, 500, 100, 200), SSymRect(500, 800, 600, 700)},
       {SSymRect(0, 500, 100, 200), SSymRect(500, 300, 600, 200)}},
      // The reference runs 0 to 41, its centre 20: moves by 16 and -10.
      {"horizontal centre", SSymSelection::AlignHCenter,
       {SSymRect(0, 100, 9, 0), SSymRect(20, 300, 41, 200)},
       {SSymRect(16, 100, 25, 0), SSymRect(10, 300, 31, 200)}},
      {"vertical centre", SSymSelection::AlignVCenter,
       {SSymRect(0, 9, 100, 0), SSymRect(200, 41, 300, 20)},
       {SSymRect(0, 25, 100, 16), SSymRect(200, 31, 300, 10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SSymRectangle*> boxes;
    // Boxes of earlier cases stay in the diagram; emptying the selection keeps them out of the
    // common extent of this case.
    m_selection.Clear(0);
    for (const SSymRect& r : c.boxes) {
      boxes.push_back(PutBox(r));
      m_selection.Add(boxes.back()->Sym(), 0);
    }
    // The step is still applied when StepOf comes back, so the loop below reads the aligned
    // positions.
    EXPECT_EQ(StepOf([&] { return m_selection.Align(c.mode); }, "Changing position of symbols"), S_OK);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      // Both sides are normalized before they are compared, so a result with its corners swapped
      // still counts as the same rectangle.
      SSymRect got = boxes[i]->GetClipRect(0, 0);
      SSymRect want = c.want[i];
      EXPECT_EQ(got.Normalize(), want.Normalize()) << i;
    }
  }
}

TEST_F(SelGeom, ALinkCountsForTheExtentButDoesNotMove) {
  SSymRectangle* a = PutBox(SSymRect(1000, 100, 1099, 0));
  SSymRectangle* b = PutBox(SSymRect(3000, 100, 3099, 0));
  // The middle point at x 500 lies left of both boxes, so the link alone sets the edge: a moves by
  // -500 and b by -2500. If only the boxes counted, the edge would be 1000 and a would stay where
  // it is.
  SSymLinkBase* l = PutLink(a, b, SSymListPt({SSymPoint(1099, 50), SSymPoint(500, 50), SSymPoint(3000, 50)}));
  Select({a, b, l});
  ASSERT_EQ(m_selection.Align(SSymSelection::AlignLeft), S_OK);
  EXPECT_EQ(Left(a->GetClipRect(0, 0)), 500);
  EXPECT_EQ(Left(b->GetClipRect(0, 0)), 500);
}

// Widths count both end coordinates, so 1000..1099 is 100 wide. The widest selected symbol is the
// reference, and the difference is shared out on both sides of the others.
TEST_F(SelGeom, SameSizeGrowsAroundTheCentreAndMarksTheSymbolResized) {
  SSymRectangle* narrow = PutBox(SSymRect(1000, 100, 1099, 0));    // width 100
  SSymRectangle* wide = PutBox(SSymRect(0, 500, 299, 400));        // width 300: the reference
  SSymRectangle* same = PutBox(SSymRect(5000, 500, 5299, 400));    // width 300 too
  SSymRectangle* odd = PutBox(SSymRect(8000, 100, 8100, 0));       // width 101
  SSymRectangle* square = PutBox(SSymRect(9000, 100, 9099, 0));    // keeps its centre
  // This symbol is resized in both directions: the new width of 300 is taken over as its height
  // too, which was 101 before.
  square->SetKeepCenter(true);
  Select({narrow, wide, same, odd, square});
  EXPECT_EQ(StepOf([&] { return m_selection.Align(SSymSelection::AlignWidth); }, "Changing size of symbols"), S_OK);
  SSymRect r = narrow->GetClipRect(0, 0);
  // 200 units are missing, 100 for each side: 1000 - 100 = 900 and 1099 + 100 = 1199.
  EXPECT_EQ(Left(r), 900);
  EXPECT_EQ(Right(r), 1199);
  r = odd->GetClipRect(0, 0);
  // From 101 to 300 there are 199 units to add, an odd number: the left side gets 99 and the right
  // side 100, giving 7901..8200. Halving the other way round would shift the symbol by one.
  EXPECT_EQ(Left(r), 8000 - 99);
  EXPECT_EQ(Right(r), 8100 + 100);
  r = square->GetClipRect(0, 0);
  EXPECT_EQ(r.Width(), 300);
  EXPECT_EQ(r.Height(), 300);
  EXPECT_EQ(wide->GetClipRect(0, 0), SSymRect(0, 500, 299, 400));
  for (SSymRectangle* s : {narrow, odd, square}) EXPECT_TRUE(s->m_bManuallyResized);
  EXPECT_FALSE(wide->m_bManuallyResized);  // not resized, not marked

  // The same for heights, 51 and 401 here: the lower box takes 401, and its width of 101 must not
  // follow.
  SSymRectangle* low = PutBox(SSymRect(0, 50, 100, 0));
  SSymRectangle* high = PutBox(SSymRect(500, 400, 600, 0));
  Select({low, high});
  ASSERT_EQ(m_selection.Align(SSymSelection::AlignHeight), S_OK);
  EXPECT_EQ(low->GetClipRect(0, 0).Height(), 401);
  EXPECT_EQ(low->GetClipRect(0, 0).Width(), 101);
}

TEST_F(SelGeom, SpacingLeavesEqualGaps) {
  SSymRectangle* a = PutBox(SSymRect(0, 10, 9, 0));
  SSymRectangle* b = PutBox(SSymRect(100, 10, 109, 0));
  // Selected last but lying between the other two: the spacing has to go by position, not by the
  // order of selection.
  SSymRectangle* c = PutBox(SSymRect(30, 10, 39, 0));
  Select({a, b});
  const int steps = m_session->GetUndoCount();
  // With two symbols there is no inner one to move. The answer is S_FALSE, a success code, so the
  // undo count is compared as well to show that no empty step was left behind.
  EXPECT_EQ(m_selection.AlignHSpace(), S_FALSE);  // two are not spaced
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  Select({a, b, c});
  EXPECT_EQ(StepOf([&] { return m_selection.AlignHSpace(); }, "Changing position of symbols"), S_OK);
  EXPECT_EQ(Left(a->GetClipRect(0, 0)), 0);
  // The outer boxes 0..9 and 100..109 stay. Between them lie 90 free units, of which c takes 10,
  // so each gap is 40: c goes to 50..59, with 10..49 free before it and 60..99 after it.
  EXPECT_EQ(Left(c->GetClipRect(0, 0)), 50);
  EXPECT_EQ(Left(b->GetClipRect(0, 0)), 100);

  // The same numbers turned onto the y axis, again with the inner box selected last.
  SSymRectangle* d = PutBox(SSymRect(0, 9, 10, 0));
  SSymRectangle* e = PutBox(SSymRect(0, 109, 10, 100));
  SSymRectangle* f = PutBox(SSymRect(0, 39, 10, 30));
  Select({d, e, f});
  ASSERT_EQ(m_selection.AlignVSpace(), S_OK);
  EXPECT_EQ(Bottom(d->GetClipRect(0, 0)), 0);
  EXPECT_EQ(Bottom(f->GetClipRect(0, 0)), 50);
  EXPECT_EQ(Bottom(e->GetClipRect(0, 0)), 100);
}

TEST_F(SelGeom, ZOrderKeepsTheSelectedSymbolsInTheirOrder) {
  struct Case {
    const char* name;
    // A pointer to the member function, so that a row of the table names its operation; the loop
    // calls it on m_selection.
    HRESULT (SSymSelection::*op)();
    std::string want;
  };
  // B and D are selected in ABCD, and the first letter is the one at the back. Backward, B passes
  // A and D passes C, giving BADC. Forward, D is already in front and stays, so only B passes C:
  // ACBD, the same as to the front.
  const std::vector<Case> cases = {
      {"to back", &SSymSelection::SendToBack, "BDAC"},
      {"to front", &SSymSelection::SendToFront, "ACBD"},
      {"backward", &SSymSelection::SendBackward, "BADC"},
      {"forward", &SSymSelection::SendForward, "ACBD"},
  };
  SSymRectangle* boxes[4];
  for (int i = 0; i < 4; ++i) boxes[i] = PutBox(SSymRect(i * 1000, 100, i * 1000 + 500, 0));
  // Spells the order of the diagram's Symbols collection as letters, from back to front. Objects
  // other than the four boxes add no letter.
  auto order = [&] {
    std::string s;
    for (SRepObject* o : m_diagram->Collection(SymAttr::Symbols)->Items())
      for (int i = 0; i < 4; ++i)
        if (o == static_cast<SRepObject*>(boxes[i])) s += char('A' + i);
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also shows that the undo at the end of the case before put the order back; the expected
    // strings hold only when starting from ABCD.
    ASSERT_EQ(order(), "ABCD");
    Select({boxes[1], boxes[3]});
    const int steps = m_session->GetUndoCount();
    EXPECT_EQ(Step([&] { return (m_selection.*c.op)(); }, ""), S_OK);
    EXPECT_EQ(order(), c.want);
    EXPECT_EQ(m_selection.GetCount(), 2);
    EXPECT_TRUE(m_selection.Contains(boxes[1]->Sym()) && m_selection.Contains(boxes[3]->Sym()));
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(m_session->GetUndoCount(), steps);
  }
  // A in the leading block: backward changes nothing; forward passes B.
  Select({boxes[0]});
  // S_OK although nothing can move: A has no symbol behind it to pass.
  ASSERT_EQ(m_selection.SendBackward(), S_OK);
  EXPECT_EQ(order(), "ABCD");
  ASSERT_EQ(m_selection.SendForward(), S_OK);
  EXPECT_EQ(order(), "BACD");
}

TEST_F(SelGeom, AChildSendsItsWholeGroupAndStaysSelected) {
  SSymRectangle* a = PutBox(SSymRect(0, 100, 100, 0));
  SSymRectangle* b = PutBox(SSymRect(200, 100, 300, 0));
  SSymRectangle* c = PutBox(SSymRect(400, 100, 500, 0));
  Select({a, b});
  ASSERT_EQ(m_selection.Group(), S_OK);
  // Grouping leaves the new group as the only selected symbol, so it is found at index 0.
  ISSymbol* group = m_selection.GetAt(0);
  SRepCollection* symbols = m_diagram->Collection(SymAttr::Symbols);
  ASSERT_EQ(symbols->GetCount(), 2);
  // The group went in front of c, so sending it to the back below is a real change and not one
  // that already holds.
  EXPECT_EQ(symbols->Items()[0], static_cast<SRepObject*>(c));
  // The child is selected without its group. It is not in the diagram's own collection any more,
  // so the operation must find the group that holds it and move that, while the selection keeps
  // the child.
  m_selection.Clear(0);
  m_selection.Add(a->Sym(), 0);
  ASSERT_EQ(m_selection.SendToBack(), S_OK);
  EXPECT_EQ(symbols->Items()[0], SRepObject::FromInterface(group));
  ASSERT_EQ(m_selection.GetCount(), 1);
  EXPECT_EQ(m_selection.GetAt(0), a->Sym());
}

TEST_F(SelGeom, StraightensPolylinesAndLinksWhereTheirEndsFace) {
  struct Case {
    const char* name;
    bool horizontal;
    SSymListPt from;
    SSymListPt want;
  };
  // The result has two points: the ends keep their coordinate along the line and share the mean of
  // the other one, and points between them are dropped. Horizontal gives y = (0 + 10) / 2 = 5,
  // vertical x = (0 + 100) / 2 = 50. Halves differ by direction: -3 / 2 becomes -1 for y but -2
  // for x, and both must stay so.
  const std::vector<Case> cases = {
      {"horizontal", true, SSymListPt({{0, 0}, {50, 80}, {100, 10}}), SSymListPt({{0, 5}, {100, 5}})},
      {"vertical", false, SSymListPt({{0, 0}, {50, 80}, {100, 10}}), SSymListPt({{50, 0}, {50, 10}})},
      {"y truncated toward zero", true, SSymListPt({{0, -3}, {100, 0}}), SSymListPt({{0, -1}, {100, -1}})},
      {"x rounded down", false, SSymListPt({{-3, 0}, {0, 100}}), SSymListPt({{-2, 0}, {-2, 100}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SSymPolyline* line = PutPolyline(c.from);
    m_selection.Clear(0);
    m_selection.Add(line->Sym(), 0);
    HRESULT hr = StepOf([&] { return c.horizontal ? m_selection.Horizontal() : m_selection.Vertical(); },
                        "Changing list of points of a polyline symbol");
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Text(line->ListPoints()), Text(c.want));
  }

  // Vertical extents 0..100 and 50..300: the band runs from 50 to 100; the
  // end at 20 lies outside it, so both ends go to 75.
  SSymRectangle* a = PutBox(SSymRect(0, 100, 1000, 0));
  SSymRectangle* b = PutBox(SSymRect(5000, 300, 6000, 50));
  // The mean of the two ends, (20 + 200) / 2 = 110, would lie above the top of a at 100, so the
  // rule for free polylines cannot give the expected 75.
  SSymLinkBase* l = PutLink(a, b, SSymListPt({SSymPoint(1000, 20), SSymPoint(5000, 200)}));
  Select({l});
  ASSERT_EQ(m_selection.Horizontal(), S_OK);
  ASSERT_EQ(l->ListPt.GetCount(), 2);
  EXPECT_EQ(l->ListPt[0].y, 75);
  EXPECT_EQ(l->ListPt[1].y, 75);
  // No horizontal overlap: Vertical leaves it alone.
  const SSymListPt kept = l->ListPt;
  const int steps = m_session->GetUndoCount();
  EXPECT_EQ(m_selection.Vertical(), S_FALSE);
  EXPECT_EQ(Text(l->ListPt), Text(kept));
  EXPECT_EQ(m_session->GetUndoCount(), steps);
}

TEST_F(SelGeom, GroupsAndUngroupsAsOneStepEach) {
  SSymRectangle* a = PutBox(SSymRect(0, 100, 100, 0));
  SSymRectangle* b = PutBox(SSymRect(200, 100, 300, 0));
  SSymRectangle* c = PutBox(SSymRect(400, 100, 500, 0));
  Select({a});
  EXPECT_EQ(m_selection.Group(), S_FALSE);  // one symbol is not grouped
  // Selected against the order in which they were placed, so that the member list below can tell
  // selection order from placement order.
  Select({b, a});
  // The group record names the run it made last: once grouped, the grouping.
  EXPECT_EQ(StepOf([&] { return m_selection.Group(); }, "Grouping a list of symbols"), S_OK);
  EXPECT_TRUE(m_lastTypes.count(25));
  ASSERT_EQ(m_selection.GetCount(), 1);
  SComWrap<ISSymGroup> group(m_selection.GetAt(0));
  // Stops the test here if the selected symbol is not a group, since the member list is read
  // through this pointer.
  ASSERT_FALSE(group.IsNull());
  SComTable<ISSymbol> members;
  group->GetListSym(members);
  ASSERT_EQ(members.GetCount(), 2);
  EXPECT_EQ(members.GetAt(0), b->Sym());  // in selection order
  EXPECT_EQ(members.GetAt(1), a->Sym());
  EXPECT_EQ(m_diagram->Collection(SymAttr::Symbols)->GetCount(), 2);  // c and the group

  // Ungrouping the group and a plain rectangle frees the members only.
  m_selection.Add(c->Sym(), 0);
  EXPECT_EQ(StepOf([&] { return m_selection.Ungroup(); }, "Ungrouping a list of symbols"), S_OK);
  EXPECT_TRUE(m_lastTypes.count(25));
  // The two members are back in the diagram next to c, and the group itself is gone from it.
  EXPECT_EQ(m_diagram->Collection(SymAttr::Symbols)->GetCount(), 3);
  EXPECT_TRUE(m_selection.Contains(a->Sym()) && m_selection.Contains(b->Sym()));
}

// A group holding several links keeps them beneath its other members, in
// memory the other way round: the undo of its ungroup gives every member
// back its place in the group, links included, and the group its list.
TEST_F(SelGeom, UndoOfAnUngroupGivesTheLinksBackInTheirOrder) {
  SSymRectangle* a = PutBox(SSymRect(0, 100, 100, 0));
  SSymRectangle* b = PutBox(SSymRect(300, 100, 400, 0));
  SSymLinkBase* l1 = PutLink(a, b, SSymListPt({SSymPoint(100, 50), SSymPoint(300, 50)}));
  SSymLinkBase* l2 = PutLink(b, a, SSymListPt({SSymPoint(300, 20), SSymPoint(100, 20)}));
  SSymLinkBase* l3 = PutLink(a, b, SSymListPt({SSymPoint(100, 80), SSymPoint(300, 80)}));
  Select({a, b, l1, l2, l3});
  ASSERT_EQ(m_selection.Group(), S_OK);
  ASSERT_EQ(m_selection.GetCount(), 1);
  // The same pointer is asked again after the undo, so the undo has to fill this very group and
  // not only make a similar one.
  SComWrap<ISSymGroup> group(m_selection.GetAt(0));
  ASSERT_FALSE(group.IsNull());
  SComTable<ISSymbol> listed;
  group->GetListSym(listed);
  // Kept as a plain copy, since the ungroup empties the group and the comparison needs the order
  // from before it.
  const std::vector<ISSymbol*> was(listed.begin(), listed.end());
  // (Step checks that the undo gives back the group's Symbols in order.)
  EXPECT_EQ(StepOf([&] { return m_selection.Ungroup(); }, "Ungrouping a list of symbols"), S_OK);
  ASSERT_EQ(m_session->Undo(), S_OK);
  SComTable<ISSymbol> back;
  group->GetListSym(back);
  EXPECT_EQ(std::vector<ISSymbol*>(back.begin(), back.end()), was);
}

TEST_F(SelGeom, FlipMirrorsEachSymbolInTheCommonRectangle) {
  SSymRectangle* a = PutBox(SSymRect(0, 100, 100, 0));
  SSymRectangle* b = PutBox(SSymRect(300, 500, 400, 200));
  // A line turns its points: the undo gives them back with its rectangle.
  SSymPolyline* line = PutPolyline(SSymListPt({{0, 200}, {100, 300}, {200, 250}}));
  Select({a, b, line});
  EXPECT_EQ(StepOf([&] { return m_selection.Flip(0); }, ""), S_OK);
  SSymRect ra = a->GetClipRect(0, 0), rb = b->GetClipRect(0, 0);
  // Each x becomes 400 - x and each y stays: a goes from 0..100 to 300..400 and b the other way.
  // The line's points 0, 100, 200 become 400, 300, 200 in their old sequence, so its start is now
  // on the right.
  EXPECT_EQ(ra.Normalize(), SSymRect(300, 100, 400, 0));
  EXPECT_EQ(rb.Normalize(), SSymRect(0, 500, 100, 200));
  EXPECT_EQ(Text(line->ListPoints()), Text(SSymListPt({{400, 200}, {300, 300}, {200, 250}})));
  Select({a, b});
  EXPECT_EQ(StepOf([&] { return m_selection.Flip(1); }, ""), S_OK);
  ra = a->GetClipRect(0, 0);
  rb = b->GetClipRect(0, 0);
  // The common height is 0..500, so each y becomes 500 - y: a goes from 0..100 to 400..500, b from
  // 200..500 to 0..300. The x values stay as the first flip left them.
  EXPECT_EQ(ra.Normalize(), SSymRect(300, 500, 400, 400));
  EXPECT_EQ(rb.Normalize(), SSymRect(0, 300, 100, 0));
}

// Bad input: every operation refuses the same way, before any change.
TEST_F(SelGeom, BadInputChangesNothing) {
  // Each entry takes the selection as a parameter, so one check can run all the operations in the
  // same way.
  const std::vector<Op> ops = {
      {"align", [](SSymSelection& s) { return s.Align(SSymSelection::AlignLeft); }},
      {"same width", [](SSymSelection& s) { return s.Align(SSymSelection::AlignWidth); }},
      {"spacing", [](SSymSelection& s) { return s.AlignHSpace(); }},
      {"straighten", [](SSymSelection& s) { return s.Horizontal(); }},
      {"group", [](SSymSelection& s) { return s.Group(); }},
      {"ungroup", [](SSymSelection& s) { return s.Ungroup(); }},
      {"to front", [](SSymSelection& s) { return s.SendToFront(); }},
      {"backward", [](SSymSelection& s) { return s.SendBackward(); }},
      {"flip", [](SSymSelection& s) { return s.Flip(0); }},
  };
  // Three boxes of different size and place: enough for spacing, which leaves two alone, and with
  // something to change for the alignments. A refusal therefore cannot be mistaken for an
  // operation that had nothing to do.
  SSymRectangle* a = PutBox(SSymRect(0, 100, 100, 0));
  SSymRectangle* b = PutBox(SSymRect(300, 500, 700, 200));
  SSymRectangle* c = PutBox(SSymRect(900, 50, 950, 0));
  ExpectRefused(ops, {a, b, c}, c);
}

}  // namespace
