// The editing operations that walk a set of symbols give one result whatever
// the allocation history: each scene is built and run once, then again in
// the same process under other allocation histories (its symbols then lie
// in memory in another order), and the diagram and the window's selection
// must come out the same, name for name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/alloc_history.h"
#include "support/canonical_dump.h"
#include "support/swim_fixture.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/tools/symtracker.h"

namespace {

// A diagram type with swimlane pools: the diagram follows a mouse move of
// lanes and pools.
class TPoolDiagram : public TPrefDiagram {
 public:
  using TPrefDiagram::TPrefDiagram;
  int IsSupportSwimSymbol() override { return 1; }
};

class EditWalks : public SwimFixture {
 protected:
  void TearDown() override {
    for (SSymViewEdit* v : m_windows) {
      v->SetMoveTracker(nullptr);
      v->SetDiagram(nullptr);
      v->Release();
    }
    SwimFixture::TearDown();
  }
  // An editing window on a diagram of its own (one that takes pools).
  SSymViewEdit* Window() {
    m_d = NewDiagram<TPoolDiagram>();
    m_d->m_swimlanes = 1;
    m_d->SetName(SString(u"Model"));
    auto* v = new SSymViewEdit();
    v->AddRef();
    v->SetDiagram(m_d->Diagram());
    v->OnActivate(1);
    m_windows.push_back(v);
    return v;
  }
  TSym* Box(LONG x, LONG y = 0) { return AddTo<TSym>(m_d, SSymRect(x, y + 3600, x + 4800, y)); }
  TLink* Join(TSym* from, TSym* to) {
    TLink* l = AddTo<TLink>(m_d);
    l->AttachSym(0, from->Linkable(), from->GetClipRect(0, 0).GetCenter());
    l->AttachSym(1, to->Linkable(), to->GetClipRect(0, 0).GetCenter());
    return l;
  }
  // The window's diagram, then its selection in order, by the names the
  // dump gave.
  std::string State(SSymViewEdit* v) {
    TObjectNames names;
    std::string out = CanonicalDump(m_d, names) + "selected:";
    SSymSelection& sel = *v->GetSelection();
    for (int i = 0; i < sel.GetCount(); ++i) out += " " + names(SSymBase::FromInterface(sel.GetAt(i)));
    return out;
  }

  std::vector<SSymViewEdit*> m_windows;
};

struct WalkCase {
  const char* name;
  // Builds the scene in the window's diagram and runs the operation.
  std::function<void(SSymViewEdit*)> run;
};

TEST_F(EditWalks, OneResultWhateverTheAllocationHistory) {
  const WalkCase cases[] = {
      // Each selected box has one link to the hub: the links and the hub
      // join the selection in the order the members lead to them.
      {"SelectConnected",
       [this](SSymViewEdit* v) {
         TSym* hub = Box(0, 20000);
         std::vector<TSym*> leaves;
         for (int i = 0; i < 5; ++i) leaves.push_back(Box(6000 * i));
         for (TSym* leaf : leaves) Join(leaf, hub);
         for (int i : {3, 0, 4, 1}) v->GetSelection()->Add(leaves[i]->Sym(), 0);
         auto* dispatch = dynamic_cast<SSymSelectionDispatch*>(v->GetSelectionCmdTarget());
         ASSERT_NE(dispatch, nullptr);
         dispatch->OnSelectConnected();
       }},
      // A selection swapped for a while comes back in its own order.
      {"SwappedSelectionComesBack",
       [this](SSymViewEdit* v) {
         std::vector<TSym*> boxes;
         for (int i = 0; i < 5; ++i) boxes.push_back(Box(6000 * i));
         for (int i : {3, 0, 4, 1}) v->GetSelection()->Add(boxes[i]->Sym(), 0);
         SSymSelectionChangeHelper helper(v);
         helper.EmptySelection();
         v->GetSelection()->Add(boxes[2]->Sym(), 0);
         helper.RestoreSelection();
       }},
      // The first lane of each of two pools (8000 and 6000 wide, both at
      // the pools' start) dragged outside both: a new pool made after the
      // pool of the lane first in the model takes them, in model order.
      {"LanesDroppedOutsideTheirPools",
       [this](SSymViewEdit* v) {
         SSymSwimLane* pools[2] = {NewPool(SSymRect(0, 20000, 16000, 0), 1),
                                   NewPool(SSymRect(0, 50000, 16000, 26000), 1)};
         std::vector<TSwimLane*> moved;
         for (const LONG width : {8000, 6000}) {
           SSymSwimLane* pool = pools[moved.size()];
           const SSymRect r = pool->Sym()->GetClipRect(0, 0);
           moved.push_back(AddLane(pool, SSymRect(0, r.y1, width, r.y2)));
           AddLane(pool, SSymRect(width, r.y1, 16000, r.y2));
         }
         for (TSwimLane* l : moved) v->GetSelection()->Add(l->Sym(), 0);
         SSymTrackerMover tracker(SSymRect(40000, 20000, 48000, 0), SSymPoint(44000, 10000));
         v->SetMoveTracker(&tracker);
         v->GetSelection()->MoveBy(SSymSize(40000, 0), 1, 1);
         v->SetMoveTracker(nullptr);
       }},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    SSymViewEdit* first = Window();
    c.run(first);
    const std::string want = State(first);
    for (unsigned seed = 1; seed <= 6; ++seed) {
      TAllocHistory history(seed);
      SSymViewEdit* again = Window();
      c.run(again);
      const std::string got = State(again);
      EXPECT_TRUE(got == want) << "history " << seed << ": " << DumpDifference(want, got);
    }
  }
}

}  // namespace
