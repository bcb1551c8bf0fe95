// Lanes in the library's own pool: a lane placed into a diagram without a
// pool makes one, lanes placed one after the other share it, the pool's own
// separator drags its start edge with its first lane, and deleting the
// lanes of a pool with no undo being recorded takes the pool with the last;
// a lane or a lane group given a custom picture in a step comes back exactly
// on undo and redo.
#include <gtest/gtest.h>

#include "support/canonical_dump.h"
#include "support/link_fixture.h"
#include "support/picture_bytes.h"
#include "support/swim_fixture.h"
#include "support/temp_files.h"
#include "sym/composite/symswim.h"
#include "sym/composite/symswimcoln.h"
#include "sym/composite/symswimgroup.h"

namespace {

class LaneInPool : public SwimFixture {
 protected:
  SSymSwim* NewLane(const SSymRect& r) { return LibLane(r); }
};

// A lane dropped where there is no pool makes one 40000 long, side by side
// as the diagram's preference says; the next lane joins that pool.
TEST_F(LaneInPool, ALaneWithoutAPoolMakesOne) {
  SetVertical(1);
  ASSERT_EQ(m_d->GetSwimLaneList().GetCount(), 0);
  SSymSwim* a = NewLane(SSymRect(1000, 30000, 9000, 10000));
  a->AddSymInSwim(m_d);
  ASSERT_EQ(m_d->GetSwimLaneList().GetCount(), 1);
  ISSymbol* pool = a->GetPoolSym();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool, m_d->GetSwimLaneList().GetAt(0));
  const SSymRect p = Rect(pool);
  EXPECT_EQ(std::labs(p.y1 - p.y2), 40000);
  EXPECT_NE(a->GetColnSym(), nullptr);
  EXPECT_TRUE(a->IsSymInitialized());

  SSymSwim* b = NewLane(SSymRect(50000, 30000, 51000, 10000));
  b->AddSymInSwim(m_d);
  EXPECT_EQ(m_d->GetSwimLaneList().GetCount(), 1);
  EXPECT_EQ(b->GetPoolSym(), pool);
  // The second lane stands beside the first, not on it.
  const SSymRect ra = Rect(a->Sym()), rb = Rect(b->Sym());
  EXPECT_TRUE(std::max(ra.x1, ra.x2) <= std::min(rb.x1, rb.x2) || std::max(rb.x1, rb.x2) <= std::min(ra.x1, ra.x2));
}

// The pool's own line marks its start edge: dragged outward the pool and its
// first lane grow; inward they shrink, never below 8000 of lane.
TEST_F(LaneInPool, PoolSeparatorDragsTheStartEdge) {
  SetVertical(0);
  SSymSwim* a = NewLane(SSymRect(0, 10000, 40000, 0));
  a->AddSymInSwim(m_d);
  SSymSwimLane* pool = SSymSwimLane::FromInterface(a->GetPoolSym());
  ASSERT_NE(pool, nullptr);
  SSymSwimColn* line = SSymSwimColn::FromInterface(pool->GetLineSym());
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->ListPoints().GetCount(), 2);
  const SSymRect lane0 = Rect(a->Sym());
  const LONG start = std::min(lane0.y1, lane0.y2);
  SSymListPt pts = line->ListPoints();
  {
    SRepCreateContext step(Session());
    pts[0].y = pts[1].y = line->ListPoints()[0].y - 1000;
    line->SetListPt(pts, 0, 0, 0);
  }
  EXPECT_EQ(std::min(Rect(a->Sym()).y1, Rect(a->Sym()).y2), start - 1000);
  {
    SRepCreateContext step(Session());
    pts[0].y = pts[1].y = line->ListPoints()[0].y + 100000;  // far past the lane
    line->SetListPt(pts, 0, 0, 0);
  }
  const SSymRect after = Rect(a->Sym());
  EXPECT_EQ(std::labs(after.y1 - after.y2), SSymSwimColn::MinThickness);
}

// With no undo being recorded, deleting the lanes one by one leaves the
// pool while a lane is left and takes it with the last.
TEST_F(LaneInPool, DeletingTheLastLaneOutsideUndo) {
  SetVertical(1);
  SSymSwim* a = NewLane(SSymRect(0, 20000, 8000, 0));
  a->AddSymInSwim(m_d);
  SSymSwim* b = NewLane(SSymRect(8000, 20000, 16000, 0));
  b->AddSymInSwim(m_d);
  ISSymbol* pool = a->GetPoolSym();
  ASSERT_NE(pool, nullptr);
  SComWrap<ISSymbol> keep(pool);
  ASSERT_EQ(a->Delete(), S_OK);
  EXPECT_EQ(a->GetColnSym(), nullptr);
  EXPECT_FALSE(SSymSwimLane::FromInterface(pool)->IsDeleted());
  ASSERT_EQ(b->Delete(), S_OK);
  EXPECT_TRUE(SSymSwimLane::FromInterface(pool)->IsDeleted());
}

// A lane and a lane group in a pool, each with a box linked to it.
class LanePicture : public LinkFixtureOf<SwimFixture> {
 protected:
  std::string Dump() {
    TObjectNames names;
    return CanonicalDump(m_d, names);
  }
  void LinkABoxTo(SSymBase* target, LONG y) {
    SSymRectangle* box = Box(SSymRect(30000, y + 1800, 34800, y - 1800));
    m_d->Add(box->Sym());
    const SSymRect t = target->GetClipRect(0, 0);
    m_d->Add(Link(box, target, SSymListPt({SSymPoint(30000, y), SSymPoint((t.x1 + t.x2) / 2, y)}))->Sym());
  }
};

// A custom picture given by file sizes the lane, or the group, to the
// picture (the group, arranged again, fits its lanes and leaves them where
// it placed them): rectangles the pool's arrangement does not give. The
// step keeps them, so that its undo gives the diagram back as it stood
// before (the links to them included) and its redo as the step left it.
TEST_F(LanePicture, UndoAndRedoOfAPictureGivenByFileAreExact) {
  kvtest::TempDir dir("lanepic");
  const SString png = dir.Name("picture.png");
  ASSERT_TRUE(kvtest::WriteBytes(png.ToUtf8(), kvtest::PngBytes(4, 4, 0xFF2080C0u)));
  SetVertical(1);
  SSymSwim* lane = LibLane(SSymRect(0, 20000, 8000, 0));
  lane->AddSymInSwim(m_d);
  SSymSwimLane* pool = SSymSwimLane::FromInterface(lane->GetPoolSym());
  ASSERT_NE(pool, nullptr);
  SSymSwimGroup* group = Make<SSymSwimGroup>();
  group->InitialSymRect(SSymRect(8000, 20000, 16000, 0));
  ASSERT_EQ(static_cast<ISSymOwner*>(pool)->Add(group->Sym()), S_OK);
  ASSERT_EQ(group->Add(LibLane(SSymRect(8000, 18000, 16000, 0))->Sym()), S_OK);
  LinkABoxTo(lane, 10000);
  LinkABoxTo(group, 5000);

  for (const auto& [target, what] : {std::pair<SSymSolid*, const char*>{lane, "lane"}, {group, "group"}}) {
    SCOPED_TRACE(what);
    const std::string before = Dump();
    {
      SRepCreateContext step(Session());
      ASSERT_EQ(target->SetCustomPictureFile(png), S_OK);
    }
    const std::string after = Dump();
    ASSERT_NE(after, before);  // (the picture's size, or the group's lanes arranged to it)
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(Dump(), before);
    ASSERT_EQ(m_session->Redo(), S_OK);
    EXPECT_EQ(Dump(), after);
    ASSERT_EQ(m_session->Undo(), S_OK);
  }
}

}  // namespace
