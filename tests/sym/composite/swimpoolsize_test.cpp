// A swimlane pool asked for a size by its height or width attribute: along
// its lanes it takes the extent asked for, but never less than its lanes
// and its heading band need, the band counted once; across them it takes
// the size. The same asks give the same pool in a diagram written and read
// back, and an undo gives the pool back as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/swim_fixture.h"
#include "support/readback_scene.h"
#include "sym/symbol/symcoll.h"

namespace {

std::string RectText(const SSymRect& r) {
  std::ostringstream out;
  out << "[" << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << "]";
  return out.str();
}

// The pool's rectangle, its lanes' and its groups', in pool order.
std::string PoolText(SSymSwimLane* pool) {
  std::ostringstream out;
  out << "pool " << RectText(pool->GetClipRect(0, 0)) << "\n";
  SUnsortedComBag<ISSymbol> lanes, groups;
  pool->GetAllLane(lanes, 1);
  pool->GetAllGrp(groups);
  for (int i = 0; i < lanes.GetOrderCount(); ++i)
    out << "lane " << RectText(lanes.GetOrderAt(i)->GetClipRect(0, 0)) << "\n";
  for (int i = 0; i < groups.GetOrderCount(); ++i)
    out << "group " << RectText(groups.GetOrderAt(i)->GetClipRect(0, 0)) << "\n";
  return out.str();
}

// The pool of a diagram (its first).
SSymSwimLane* PoolIn(SSymDiagramImpl* d) {
  SComTable<ISSymbol> pools = d->GetSwimLaneList();
  return pools.GetCount() > 0 ? SSymSwimLane::FromInterface(pools.GetAt(0)) : nullptr;
}

// Inclusive extents along and across the lanes.
LONG Along(SSymSwimLane* pool) {
  const SSymRect r = pool->GetClipRect(0, 0).Normalize();
  return pool->IsVertical() ? r.y1 - r.y2 + 1 : r.x2 - r.x1 + 1;
}
LONG Across(SSymSwimLane* pool) {
  const SSymRect r = pool->GetClipRect(0, 0).Normalize();
  return pool->IsVertical() ? r.x2 - r.x1 + 1 : r.y1 - r.y2 + 1;
}

// An attribute of a symbol set in a step of its own, as the format sheet
// sets it; the answer of the setter.
HRESULT SetInStep(SSymBase* s, LONG id, LONG value) {
  SRepCreateContext step(static_cast<ISRepSession*>(s->GetSessionImpl()));
  SRepVariant v;
  v.SetLONG(value);
  return s->SetAttribute(id, v);
}

// A test diagram like `written` in the session read: swimlanes shown as
// there, its lanes side by side or stacked as there (the test diagram keeps
// both outside the stream).
kvtest::DiagramMaker SameKindOf(TPrefDiagram* written) {
  return [written](SRepSession* session, SRepObject*) -> SSymDiagramImpl* {
    auto* d = new TPrefDiagram(static_cast<ISRepSession*>(session));
    d->AddRef();
    d->SetSession(session);
    d->m_swimlanes = written->m_swimlanes;
    d->GetDispPrefPtr()->m_bSwimlaneVert = written->GetDispPrefPtr()->m_bSwimlaneVert;
    return d;
  };
}

class SwimPoolSize : public SwimFixture {
 protected:
  // A pool 22001 long (both ends counted) of three library lanes 8000
  // thick; when grouped, the first two are in a lane group, whose band
  // makes the pool's heading deeper than a lane's.
  SSymSwimLane* Scene(int vertical, bool grouped) {
    FreshDiagram();
    const SSymRect p = vertical ? SSymRect(0, 22000, 8000, 0) : SSymRect(0, 8000, 22000, 0);
    SSymSwimLane* pool = NewPool(p, vertical);
    SSymSwim* lanes[3];
    for (int i = 0; i < 3; ++i) {
      SSymRect r = p;
      r.OffsetRect(vertical ? 8000 * i : 0, vertical ? 0 : 8000 * i);
      lanes[i] = LibLane(r);
      EXPECT_EQ(static_cast<ISSymOwner*>(pool)->Add(lanes[i]->Sym()), S_OK);
    }
    if (grouped) {
      SSymCollection selection;
      selection.Add(lanes[0]->Sym());
      selection.Add(lanes[1]->Sym());
      SRepCreateContext step(Session());
      EXPECT_EQ(pool->CreateUserGroup(selection), S_OK);
    }
    // The heading band as a window measures it when it draws the pool.
    pool->GetHeadHeight();
    return pool;
  }
};

// Asks along the lanes (below what the lanes need, a little less than the
// pool has, more) and across them, in both orientations, with and without
// a lane group (whose band makes the pool's heading deeper than a lane's).
// Along the lanes the pool keeps at least the extent it has, and takes
// exactly what is asked beyond it: the heading band lies within the lanes'
// smallest rectangles and is counted once.
TEST_F(SwimPoolSize, AlongTheLanesThePoolNeverGrowsBeyondWhatIsAsked) {
  enum Ask { BelowTheLanes, LittleLess, More, NarrowerAcross, WiderAcross };
  for (const int vertical : {1, 0}) {
    for (const bool grouped : {false, true}) {
      for (const Ask ask : {BelowTheLanes, LittleLess, More, NarrowerAcross, WiderAcross}) {
        SCOPED_TRACE(::testing::Message() << "vertical " << vertical << " grouped " << grouped << " ask " << ask);
        SSymSwimLane* pool = Scene(vertical, grouped);
        ASSERT_EQ(pool->IsVertical(), vertical);
        ASSERT_GE(pool->m_nHeadSize, 2000);
        const LONG along = Along(pool), across = Across(pool);
        const bool alongAsk = ask == BelowTheLanes || ask == LittleLess || ask == More;
        const LONG value = ask == BelowTheLanes    ? 1000
                           : ask == LittleLess     ? along - 500
                           : ask == More           ? along + 6000
                           : ask == NarrowerAcross ? across - 4000
                                                   : across + 4000;
        const LONG id = (vertical != 0) == alongAsk ? SymAttr::Height : SymAttr::Width;

        // The same pool written and read back, placed as read in a diagram
        // of the same kind, takes the same ask alike.
        kvtest::ReadBackCopy back(m_d, kvtest::kReadPlaced, {}, SameKindOf(m_d));
        ASSERT_TRUE(back.asWritten);
        ASSERT_TRUE(back.placed);
        SSymSwimLane* copy = PoolIn(back.diagram);
        ASSERT_NE(copy, nullptr);
        copy->GetHeadHeight();
        const std::string before = PoolText(pool);
        ASSERT_EQ(PoolText(copy), before);

        const int undos = m_session->GetUndoCount();
        const HRESULT hr = SetInStep(pool, id, value);
        const bool changes = ask == More || !alongAsk;
        EXPECT_EQ(hr, changes ? S_OK : S_FALSE);
        EXPECT_EQ(Along(pool), ask == More ? value : along);
        EXPECT_EQ(Across(pool), alongAsk ? across : value);
        const std::string after = PoolText(pool);
        EXPECT_EQ(SetInStep(copy, id, value), hr);
        EXPECT_EQ(PoolText(copy), after);

        if (!changes) {
          EXPECT_EQ(after, before);
          EXPECT_EQ(m_session->GetUndoCount(), undos);
          continue;
        }
        ASSERT_EQ(m_session->GetUndoCount(), undos + 1);
        ASSERT_EQ(m_session->Undo(), S_OK);
        EXPECT_EQ(PoolText(pool), before);
        ASSERT_EQ(m_session->Redo(), S_OK);
        EXPECT_EQ(PoolText(pool), after);
      }
    }
  }
}

// A resize by the handles that shortens the pool along its lanes keeps its
// heading edge where it is and never makes it longer: the lanes' start edges
// hold the heading band, which was added to them again (the pool grew by
// the band at its heading edge instead).
TEST_F(SwimPoolSize, ShortenedByAResizeThePoolNeverGrows) {
  for (const int vertical : {1, 0}) {
    for (const bool grouped : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "vertical " << vertical << " grouped " << grouped);
      SSymSwimLane* pool = Scene(vertical, grouped);
      const SSymRect r = pool->GetClipRect(0, 0).Normalize();
      const LONG along = Along(pool);
      // 3000 off the far end: the bottom of lanes side by side, the right
      // end of stacked ones.
      SSymRect t = r;
      if (vertical)
        t.y2 += 3000;
      else
        t.x2 -= 3000;
      SSymMatrix shorten;
      shorten.SetTransform(r, t);
      pool->Transform(shorten, 0);
      const SSymRect now = pool->GetClipRect(0, 0).Normalize();
      EXPECT_EQ(vertical ? now.y1 : now.x1, vertical ? r.y1 : r.x1);
      EXPECT_LE(Along(pool), along);
      EXPECT_GE(Along(pool), along - 3000);
    }
  }
}

}  // namespace
