// The keys of the diagram's spatial index: a symbol is filed under its own
// extent (its rectangle with the margin of its handles and pen), whatever it
// is: a box, a link with arrowheads made before its points and a label, a
// group; a link's boxes of its segments and labels lie within its key. A symbol far from the origin is never found at the origin.
// An arrowhead stands on the outline of the symbol its link ends on: when
// that outline changes under the link's points, the link's key follows at
// once, and drawing the link does not take it past its key.
#include "support/canvas_fixture.h"
#include "support/link_fixture.h"
#include "support/recording_canvas.h"
#include "sym/composite/symgroup.h"
#include "sym/diagram/symrectindex.h"
#include "sym/links/symlinksym.h"

namespace {

class RectIndexKeys : public LinkFixture {
 protected:
  SSymLinkBase* ArrowedLink(SSymBase* a, SSymBase* b, bool label) {
    SCurrentContextChange outside(Session(), nullptr);
    auto* l = New<SSymLinkSym>(CLSID_SSymLinkSym);
    // The arrowheads come first, while the link has no points yet.
    l->SetArrow(4 | 8, 1, 0);
    const SSymListPt pts{a->m_rect.GetCenter(), b->m_rect.GetCenter()};
    l->ListPt = pts;
    EXPECT_EQ(l->AttachSym(0, a->Linkable(), pts[0]), S_OK);
    EXPECT_EQ(l->AttachSym(1, b->Linkable(), pts[1]), S_OK);
    l->ListPt = pts;
    if (label) l->SetCtrText(SString(u"relation"));
    l->RecomputeClipRect(0, 0);
    return l;
  }
};

TEST_F(RectIndexKeys, NoKeyIsLargerThanItsSymbol) {
  // Everything lies between 50,000 and 80,000 on both axes.
  std::vector<SSymBase*> boxes;
  for (int i = 0; i < 4; ++i) {
    const LONG x = 50000 + (i % 2) * 20000, y = 50000 + (i / 2) * 20000;
    boxes.push_back(Box(SSymRect(x, y + 3000, x + 5000, y)));
    m_diagram->Add(boxes.back()->Sym());
  }
  struct Case {
    int from, to;
    bool label;
  };
  for (const Case& c : {Case{0, 1, false}, Case{1, 3, true}, Case{3, 2, true}}) {
    SSymLinkBase* l = ArrowedLink(boxes[static_cast<std::size_t>(c.from)], boxes[static_cast<std::size_t>(c.to)],
                                  c.label);
    m_diagram->Add(l->Sym());
  }
  auto* group = New<SSymGroup>(CLSID_SSymGroup);
  m_diagram->Add(group->Sym());
  for (const SSymRect& r : {SSymRect(60000, 62000, 61000, 61000), SSymRect(63000, 65000, 64000, 64000)})
    ASSERT_EQ(S_OK, group->Add(Box(r)->Sym()));

  // The margin a key may add to the symbol's rectangle: handles and pen,
  // well under a tenth of the distance to the origin.
  constexpr LONG kMargin = 1000;
  int checked = 0;
  for (SRepObject* o : m_diagram->Collection(SymAttr::Symbols)->Items()) {
    SComWrap<ISSymbol> s(static_cast<ISRepObject*>(o));
    ASSERT_FALSE(s.IsNull());
    SSymRect own = s->GetClipRect(1, 0);
    own.Normalize();
    const SSymRect key = SSymRectIndex::KeyOf(s.Get());
    EXPECT_GE(key.x1, own.x1 - kMargin) << checked;
    EXPECT_LE(key.x2, own.x2 + kMargin) << checked;
    EXPECT_GE(key.y2, own.y2 - kMargin) << checked;
    EXPECT_LE(key.y1, own.y1 + kMargin) << checked;
    // A link's boxes of its segments and labels lie within its key.
    std::vector<SSymRect> boxes;
    if (SSymRectIndex::HitBoxesOf(s.Get(), key, boxes)) {
      EXPECT_FALSE(boxes.empty()) << checked;
      for (const SSymRect& b : boxes) {
        EXPECT_TRUE(b.x1 <= b.x2 && b.y2 <= b.y1) << checked;
        EXPECT_TRUE(key.x1 <= b.x1 && b.x2 <= key.x2 && key.y2 <= b.y2 && b.y1 <= key.y1) << checked;
      }
    }
    ++checked;
  }
  EXPECT_EQ(8, checked);
  std::vector<SSymRectIndex::Found> found;
  ASSERT_TRUE(m_diagram->GetRectIndex()->Collect(SSymRect(-1000, 1000, 1000, -1000), 0, found));
  EXPECT_TRUE(found.empty());
}

TEST_F(RectIndexKeys, ArrowheadKeyFollowsTheOutlineItsTipMeets) {
  // A link up from a box to a bend and down a steep slope into the end
  // box; the end box's outline comes up to the bend under the link's
  // points, so that the arrowhead stands out above the bend.
  struct Case {
    const char* what;
    SSymRect to;  // the end box's new rectangle, around the link's last point
  };
  const Case cases[] = {
      {"grown up to the bend", SSymRect(2510, 19950, 12000, 4000)},
      {"moved up to the bend", SSymRect(2510, 19950, 11010, 4500)},
  };
  LONG dx = 0;  // each case to the right of the one before
  for (const Case& c : cases) {
    auto at = [dx](const SSymRect& r) { return SSymRect(r.x1 + dx, r.y1, r.x2 + dx, r.y2); };
    SSymRectangle* a = PutBox(at(SSymRect(0, 3000, 5000, 0)));
    SSymRectangle* b = PutBox(at(SSymRect(6000, 8000, 10000, 2000)));
    SSymLinkBase* l = ArrowedLink(a, b, false);
    {
      SCurrentContextChange outside(Session(), nullptr);
      l->ListPt = SSymListPt{l->ListPt[0], SSymPoint(2500 + dx, 20000), Last(l)};
      l->RecomputeClipRect(0, 0);
    }
    m_diagram->Add(l->Sym());
    dx += 40000;
    RecordingDC dc;
    auto draw = [&dc](SSymBase* s) {
      TestCanvas canvas;
      canvas.LockOn(dc.dc, SIZE{800, 600});
      s->Sym()->Draw(canvas);
      canvas.Unlock();
    };
    draw(l);  // as the window shows it
    SSymRectIndex* index = m_diagram->GetRectIndex();
    ASSERT_TRUE(index->IsConsistent()) << c.what;
    const SSymPoint bend = l->ListPt[1], last = Last(l);
    {
      SCurrentContextChange outside(Session(), nullptr);
      b->PutRect(at(c.to));
    }
    ASSERT_TRUE(l->ListPt[1] == bend && Last(l) == last) << c.what << ": the link's points stay";
    EXPECT_TRUE(index->IsConsistent()) << c.what << ", right after";
    draw(l);
    EXPECT_TRUE(index->IsConsistent()) << c.what << ", once drawn";
  }
}

TEST_F(RectIndexKeys, ArrowheadKeyFollowsTheLookOfAGroupsMembers) {
  // As above, the link ends on a group whose outline comes up under the
  // bend. The group's outline widens when all its members share a raised
  // shadow: the last member to take it lies inside the group, so that no
  // group's rectangle changes, and only that member is told.
  struct Case {
    const char* what;
    bool nested;  // the members in a group of their own
  };
  LONG dx = 0;
  for (const Case& c : {Case{"a group", false}, Case{"a group in a group", true}}) {
    auto at = [dx](const SSymRect& r) { return SSymRect(r.x1 + dx, r.y1, r.x2 + dx, r.y2); };
    SSymRectangle* a = PutBox(at(SSymRect(0, 3000, 5000, 0)));
    auto* group = New<SSymGroup>(CLSID_SSymGroup);
    m_diagram->Add(group->Sym());
    SSymGroup* holder = group;
    if (c.nested) {
      holder = New<SSymGroup>(CLSID_SSymGroup);
      ASSERT_EQ(S_OK, group->Add(holder->Sym()));
    }
    SSymRectangle* outer = Box(at(SSymRect(2700, 19800, 12000, 4000)));
    SSymRectangle* inner = Box(at(SSymRect(6000, 10000, 8000, 8000)));
    ASSERT_EQ(S_OK, holder->Add(outer->Sym()));
    ASSERT_EQ(S_OK, holder->Add(inner->Sym()));
    SSymLinkBase* l = ArrowedLink(a, group, false);
    {
      SCurrentContextChange outside(Session(), nullptr);
      l->ListPt = SSymListPt{l->ListPt[0], SSymPoint(2500 + dx, 20000), Last(l)};
      l->RecomputeClipRect(0, 0);
    }
    m_diagram->Add(l->Sym());
    dx += 40000;
    SSymRectIndex* index = m_diagram->GetRectIndex();
    ASSERT_TRUE(index->IsConsistent()) << c.what;
    {
      SCurrentContextChange outside(Session(), nullptr);
      outer->SetShadowStyle(2, 0);
    }
    ASSERT_TRUE(index->IsConsistent()) << c.what << ": one member raised";
    const SSymRect before = SSymRectIndex::KeyOf(l->Sym());
    const SSymRect groupRect = group->m_rect;
    {
      SCurrentContextChange outside(Session(), nullptr);
      inner->SetShadowStyle(2, 0);
    }
    ASSERT_EQ(groupRect, group->m_rect) << c.what;
    ASSERT_NE(before, SSymRectIndex::KeyOf(l->Sym())) << c.what << ": the arrowhead moves with the outline";
    EXPECT_TRUE(index->IsConsistent()) << c.what << ": all members raised";
  }
}

}  // namespace
