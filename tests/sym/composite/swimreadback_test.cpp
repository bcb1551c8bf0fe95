// Swimlane pools written with the repository's stream manager and read
// back into a session of their own, placed in a diagram of the same kind
// (and read whole with their diagram):
// the stream gives back every value written, and the pools come back with
// the geometry they had (lanes, their separators, lane groups and their
// headings, a box over a lane). The same edits on both afterwards (a lane
// resized, a box moved into another lane, undo and redo) leave both alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/readback_scene.h"
#include "sym/composite/symswim.h"
#include "sym/composite/symswimgroup.h"
#include "sym/composite/symswimpool.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symcoll.h"

namespace {

using W = ReadBackScene;

// A separator's points as text.
std::string PointsOf(ISSymbol* line) {
  std::string out;
  SComWrap<ISSymPolyline> poly(line);
  if (poly.IsNull()) return "none";
  SSymListPt pts;
  poly->GetListPt(pts);
  for (int i = 0; i < pts.GetCount(); ++i)
    out += (i ? "-(" : "(") + std::to_string(pts[i].x) + "," + std::to_string(pts[i].y) + ")";
  return out;
}

// The pool of a diagram, its lanes in pool order (through its groups), and
// the box over them, found alike in a diagram and in its read-back copy.
struct Parts {
  SSymSwimLane* pool = nullptr;
  std::vector<SSymSwim*> lanes;
  SSymBase* box = nullptr;
};
Parts PartsOf(SRepObject* d) {
  Parts out;
  for (SSymBase* s : LiveSymbols(d, true)) {
    if (SSymSwimLane* pool = SSymSwimLane::FromInterface(s->Sym())) {
      out.pool = pool;
      SUnsortedComBag<ISSymbol> lanes;
      pool->GetAllLane(lanes, 1);
      for (int i = 0; i < lanes.GetOrderCount(); ++i) out.lanes.push_back(SSymSwim::FromInterface(lanes.GetOrderAt(i)));
    } else {
      out.box = s;
    }
  }
  return out;
}

// An attribute of a symbol set in a step of its own, as the format sheet
// sets it.
void SetInStep(SSymBase* s, LONG id, LONG value) {
  SRepCreateContext step(static_cast<ISRepSession*>(s->GetSessionImpl()));
  SRepVariant v;
  v.SetLONG(value);
  EXPECT_EQ(s->SetAttribute(id, v), S_OK);
}

class SwimReadBack : public ReadBackFixture {};

// Each scene is built in the window's diagram as a host builds it; a lane's
// separator that the scene names must lie where the lane's edge is, before
// the save as after it. Then both diagrams take the same edits: the last
// lane made thicker by its size attribute, the box (where there is one)
// moved into the next lane through the window, the pool shortened along its
// lanes below what they and its heading take, each undone and redone.
TEST_F(SwimReadBack, PoolsComeBackWithTheirLanesSeparatorsAndGroups) {
  struct Case {
    const char* name;
    int vertical;
    std::function<void(W&)> build;
    int lane;  // the lane whose separator is checked
    std::string separator;  // where it lies
  };
  const Case cases[] = {
      {"stacked lanes 8000 high", 0,
       [](W& t) {
         SSymSwimLane* pool = t.Pool(SSymRect(0, 8000, 40000, 0));
         t.Lane(pool, SSymRect(0, 8000, 40000, 0));
         t.Lane(pool, SSymRect(0, 16000, 40000, 8000));
       },
       0, "(0,8000)-(40000,8000)"},
      {"a lane side by side widened by its width", 1,
       [](W& t) {
         SSymSwimLane* pool = t.Pool(SSymRect(0, 40000, 8000, 0));
         t.Lane(pool, SSymRect(0, 40000, 8000, 0));
         SSymSwim* second = t.Lane(pool, SSymRect(8000, 40000, 16000, 0));
         SetInStep(second, SymAttr::Width, 12000);
       },
       1, "(20000,40000)-(20000,0)"},
      {"a stacked first lane narrowed by its height", 0,
       [](W& t) {
         SSymSwimLane* pool = t.Pool(SSymRect(0, 10000, 40000, 0));
         SSymSwim* first = t.Lane(pool, SSymRect(0, 10000, 40000, 0));
         t.Lane(pool, SSymRect(0, 20000, 40000, 10000));
         SetInStep(first, SymAttr::Height, 9000);
       },
       0, "(0,10000)-(40000,10000)"},
      {"a lane widened by a drag of its separator", 1,
       [](W& t) {
         SSymSwimLane* pool = t.Pool(SSymRect(0, 40000, 10000, 0));
         SSymSwim* first = t.Lane(pool, SSymRect(0, 40000, 10000, 0));
         t.Lane(pool, SSymRect(10000, 40000, 20000, 0));
         SRepCreateContext step(t.Session());
         SComWrap<ISSymPolyline>(first->GetColnSym())
             ->SetListPt(SSymListPt{SSymPoint(13000, 40000), SSymPoint(13000, 0)}, 1, 0);
       },
       0, "(13000,40000)-(13000,0)"},
      {"a lane group of two lanes side by side and a box in a lane", 1,
       [](W& t) {
         SSymSwimLane* pool = t.Pool(SSymRect(0, 20000, 8000, 0));
         SSymSwim* a = t.Lane(pool, SSymRect(0, 20000, 8000, 0));
         SSymSwim* b = t.Lane(pool, SSymRect(8000, 20000, 16000, 0));
         t.Lane(pool, SSymRect(16000, 20000, 24000, 0));
         t.GroupLanes(pool, {a, b});
         t.Box(SSymRect(1500, 9000, 6300, 5400));
       },
       // Below the group's heading band, across the lane.
       0, "(8000,20000)-(8000,0)"},
      {"a lane group inside a lane group", 1,
       [](W& t) {
         SSymSwimLane* pool = t.Pool(SSymRect(0, 20000, 8000, 0));
         SSymSwim* a = t.Lane(pool, SSymRect(0, 20000, 8000, 0));
         SSymSwim* b = t.Lane(pool, SSymRect(8000, 20000, 16000, 0));
         SSymSwim* c = t.Lane(pool, SSymRect(16000, 20000, 24000, 0));
         SRepCreateContext step(t.Session());
         SSymCollection inner;
         inner.Add(b->Sym());
         inner.Add(c->Sym());
         EXPECT_EQ(pool->CreateUserGroup(inner), S_OK);
         SComOut<ISSymOwner> group;
         ASSERT_EQ(b->GetOwner(&group), S_OK);
         SSymCollection outer;
         outer.Add(a->Sym());
         outer.Add(SComWrap<ISSymbol>(group.Get()).Get());
         EXPECT_EQ(pool->CreateUserGroup(outer), S_OK);
       },
       // Below both heading bands.
       2, "(24000,20000)-(24000,0)"},
      {"a stacked lane group and a box in a lane", 0,
       [](W& t) {
         SSymSwimLane* pool = t.Pool(SSymRect(0, 10000, 40000, 0));
         SSymSwim* a = t.Lane(pool, SSymRect(0, 10000, 40000, 0));
         SSymSwim* b = t.Lane(pool, SSymRect(0, 20000, 40000, 10000));
         t.GroupLanes(pool, {a, b});
         t.Box(SSymRect(10000, 6000, 14800, 2400));
       },
       1, "(0,20000)-(40000,20000)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    W& w = NewScene();
    w.UseSwimlanes(k.vertical);
    k.build(w);
    const Parts mine = PartsOf(w.Diagram());
    ASSERT_NE(mine.pool, nullptr);
    ASSERT_LT(static_cast<std::size_t>(k.lane), mine.lanes.size());
    EXPECT_EQ(PointsOf(mine.lanes[static_cast<std::size_t>(k.lane)]->GetColnSym()), k.separator);

    const int vertical = k.vertical;
    std::vector<kvtest::ReadBackEdit> edits{
        {"lane resized", [vertical](W&, SSymViewEdit*, SRepObject* d) {
           SSymSwim* last = PartsOf(d).lanes.back();
           const SSymRect r = last->GetClipRect(0, 0).Normalize();
           SetInStep(last, vertical ? SymAttr::Width : SymAttr::Height,
                     (vertical ? r.x2 - r.x1 : r.y1 - r.y2) + 2000);
         }}};
    if (mine.box)
      edits.push_back({"box moved", [vertical](W&, SSymViewEdit* v, SRepObject* d) {
                         SSymSelection* sel = v->GetSelection();
                         sel->Clear(0);
                         sel->Add(PartsOf(d).box->Sym(), 0);
                         sel->MoveBy(vertical ? SSymSize(10000, 0) : SSymSize(0, 10000), 1, 1);
                         sel->Clear(0);
                       }});
    // Along its lanes the pool keeps its lanes' extent and its heading band:
    // asked for less, it stays as it is.
    edits.push_back({"pool shortened", [vertical](W&, SSymViewEdit*, SRepObject* d) {
                       SSymSwimLane* pool = PartsOf(d).pool;
                       SRepCreateContext step(static_cast<ISRepSession*>(pool->GetSessionImpl()));
                       SRepVariant v;
                       v.SetLONG(1000);
                       EXPECT_EQ(pool->SetAttribute(vertical ? SymAttr::Height : SymAttr::Width, v), S_FALSE);
                     }});
    kvtest::ExpectReadBackAsWritten(w, edits, kvtest::kReadPlaced | kvtest::kReadWhole);
  }
}

// The grouping mode read from a file is stored as it stands: the groups it
// asks for come with the file, so reading it builds none and dissolves none.
int g_regroups = 0;
TEST_F(SwimReadBack, TheGroupingModeIsReadWithoutRegrouping) {
  struct Counted {
    SSymSwimLane::RegroupFn kept = std::exchange(SSymSwimLane::s_regroup, [](SSymSwimLane&, int) { ++g_regroups; });
    ~Counted() { SSymSwimLane::s_regroup = kept; }
  } counted;
  g_regroups = 0;
  W& w = *m_window;
  w.UseSwimlanes(1);
  SSymSwimLane* pool = w.Pool(SSymRect(0, 20000, 8000, 0));
  w.Lane(pool, SSymRect(0, 20000, 8000, 0));
  SRepVariant byParent;
  byParent.SetSHORT(1);
  ASSERT_EQ(pool->SetAttribute(SymAttr::Group, byParent), S_OK);
  ASSERT_EQ(g_regroups, 1);
  for (kvtest::ReadBackWay way : {kvtest::kReadPlaced, kvtest::kReadWhole}) {
    kvtest::ReadBackCopy back(w, way);
    EXPECT_EQ(g_regroups, 1);
    ASSERT_NE(PartsOf(back.diagram).pool, nullptr);
    EXPECT_EQ(PartsOf(back.diagram).pool->m_nGroupType, 1);
  }
}

}  // namespace
