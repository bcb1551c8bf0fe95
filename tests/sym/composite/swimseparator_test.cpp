// A pool's separators are placed by the steps that move the edges they
// mark: after each way a lane, the pool or its orientation changes (and
// after a read), every separator already lies on its edge, and asking the
// separators where they lie, hit testing them or drawing them changes
// nothing in the diagram.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "support/readback_scene.h"
#include "support/recording_canvas.h"
#include "sym/composite/symswim.h"
#include "sym/composite/symswimcoln.h"
#include "sym/composite/symswimgroup.h"
#include "sym/composite/symswimpool.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/render/symdeftcanv.h"
#include "sym/symbol/symrectnotify.h"

namespace {

using W = ReadBackScene;

std::string Text(const SSymRect& r) {
  std::ostringstream out;
  out << "(" << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << ")";
  return out.str();
}

std::string Text(const SSymListPt& pts) {
  std::ostringstream out;
  for (int i = 0; i < pts.GetCount(); ++i) out << (i ? "-" : "") << "(" << pts[i].x << "," << pts[i].y << ")";
  return out.str();
}

// Counts the rectangles changed while it lives, whatever changed them (a
// line's hit test fits its rectangle to its points again, which tells the
// observers of a shape that stayed: not counted).
class RectWrites final : public ISSymRectObserver {
 public:
  RectWrites() { SSymAddRectObserver(this); }
  ~RectWrites() { SSymRemoveRectObserver(this); }
  RectWrites(const RectWrites&) = delete;
  RectWrites& operator=(const RectWrites&) = delete;
  void OnSymbolRectChanged(ISSymbol* s, const SSymRect& from, const SSymRect& to) override {
    if (from == to) return;
    ++count;
    const SSymBase* symbol = SSymBase::FromInterface(s);
    log += std::string(symbol ? typeid(*symbol).name() : "?") + " " + Text(from) + " to " + Text(to) + "\n";
  }
  int count = 0;
  std::string log;
};

// The pools of a diagram, and the separators of one: its own line first,
// then its lanes' in pool order (through its groups, hidden lanes too).
std::vector<SSymSwimLane*> PoolsOf(SRepObject* d) {
  std::vector<SSymSwimLane*> out;
  for (SSymBase* s : LiveSymbols(d, false))
    if (SSymSwimLane* pool = SSymSwimLane::FromInterface(s->Sym())) out.push_back(pool);
  return out;
}
std::vector<SSymSwim*> LanesOf(SSymSwimLane* pool) {
  std::vector<SSymSwim*> out;
  SUnsortedComBag<ISSymbol> lanes;
  pool->GetAllLane(lanes, 1);
  for (int i = 0; i < lanes.GetOrderCount(); ++i)
    if (SSymSwim* lane = SSymSwim::FromInterface(lanes.GetOrderAt(i))) out.push_back(lane);
  return out;
}
std::vector<SSymSwimColn*> SeparatorsOf(SSymSwimLane* pool) {
  std::vector<SSymSwimColn*> out{SSymSwimColn::FromInterface(pool->GetLineSym())};
  for (SSymSwim* lane : LanesOf(pool)) out.push_back(SSymSwimColn::FromInterface(lane->GetColnSym()));
  return out;
}

// What the diagram stores, read from the fields themselves, through no
// getter: every symbol's rectangle, each pool's orientation and heading
// band, and each separator's points, rectangle and pen.
std::string Stored(SRepObject* d) {
  std::ostringstream out;
  for (SSymBase* s : LiveSymbols(d, false)) {
    out << Text(s->m_rect);
    if (SSymSwimLane* pool = SSymSwimLane::FromInterface(s->Sym())) {
      out << " vertical " << pool->m_bVertical << " heading " << pool->m_nHeadSize << " separators";
      for (SSymSwimColn* line : SeparatorsOf(pool)) {
        if (!line) {
          out << " none";
          continue;
        }
        out << " " << Text(line->ListPoints()) << " " << Text(line->m_rect) << " pen " << line->m_pen.m_style << ","
            << line->m_pen.m_width << "," << line->m_pen.m_color.GetColor();
      }
    }
    out << "\n";
  }
  return out.str();
}

// Where a separator belongs, from the rectangle its lane or pool stores: a
// lane's far edge across the lane (the right edge of lanes side by side,
// the top of stacked ones), the pool's start edge along the pool (its left
// edge, or its bottom).
std::string Edge(SSymRect r, bool vertical, bool lane) {
  r.Normalize();
  if (vertical) {
    const LONG x = lane ? r.x2 : r.x1;
    return Text(SSymListPt{SSymPoint(x, r.y1), SSymPoint(x, r.y2)});
  }
  const LONG y = lane ? r.y1 : r.y2;
  return Text(SSymListPt{SSymPoint(r.x1, y), SSymPoint(r.x2, y)});
}

// Every separator of the diagram's pools lies on its edge as stored, the
// pools turned as `vertical` says.
void ExpectPlaced(SRepObject* d, int vertical) {
  const std::vector<SSymSwimLane*> pools = PoolsOf(d);
  ASSERT_FALSE(pools.empty());
  for (SSymSwimLane* pool : pools) {
    EXPECT_EQ(pool->m_bVertical, vertical);
    const bool v = pool->m_bVertical != 0;
    SSymSwimColn* own = SSymSwimColn::FromInterface(pool->GetLineSym());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Text(own->ListPoints()), Edge(pool->m_rect, v, false)) << "the pool's separator";
    for (SSymSwim* lane : LanesOf(pool)) {
      SSymSwimColn* line = SSymSwimColn::FromInterface(lane->GetColnSym());
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(Text(line->ListPoints()), Edge(lane->m_rect, v, true))
          << "the separator of the lane at " << Text(lane->m_rect);
    }
  }
}

// Asks everything a window, a tool or a dump asks of the separators (where
// they lie, their rectangles, hit tests on and beside them, their drawing
// and handles), and of the lanes and pools that ask them in turn; then the
// window showing the diagram is painted.
void AskEverything(SRepObject* d, SSymView* window) {
  RecordingCanvas canvas;
  for (SSymSwimLane* pool : PoolsOf(d)) {
    std::vector<ISSymbol*> askers{pool->Sym()};
    for (SSymSwim* lane : LanesOf(pool)) askers.push_back(lane->Sym());
    const std::vector<SSymSwimColn*> lines = SeparatorsOf(pool);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ISSymbol* line = lines[i]->Sym();
      line->GetClipRect(0, 0);
      line->GetClipRect(1, 0);
      line->GetActiveRect(canvas, 0);
      line->GetActiveRect(canvas, 1);
      SSymListPt pts;
      EXPECT_EQ(SComWrap<ISSymPolyline>(line)->GetListPt(pts), S_OK);
      const SSymListPt& stored = lines[i]->ListPoints();
      ASSERT_EQ(stored.GetCount(), 2);
      const SSymPoint on((stored[0].x + stored[1].x) / 2, (stored[0].y + stored[1].y) / 2);
      for (const SSymPoint& at : {on, SSymPoint(on.x + 3000, on.y + 3000)}) {
        for (ISSymbol* asked : {line, askers[i]}) {
          int handle = 0;
          SComOut<ISSymbol> sub;
          asked->IsPtInSym(canvas, at, &handle, &sub);
        }
      }
      SComWrap<ISSymShadow>(line)->DrawSymbol(canvas);
      line->Draw(canvas);
      line->DrawHandles(canvas);
      askers[i]->GetActiveRect(canvas, 1);
      if (i > 0) askers[i]->DrawHandles(canvas);
    }
  }
  TObjectNames names;
  WholeDump(d, names);
  ::InvalidateRect(window->GetSafeHwnd(), nullptr, TRUE);
  ::UpdateWindow(window->GetSafeHwnd());
}

// An attribute set in a step of its own, as the format sheet sets it.
void SetInStep(SSymBase* s, LONG id, LONG value) {
  SRepCreateContext step(static_cast<ISRepSession*>(s->GetSessionImpl()));
  SRepVariant v;
  v.SetLONG(value);
  EXPECT_EQ(s->SetAttribute(id, v), S_OK);
}

// A symbol sized by one of its handles to `to`, as the pointer tool drops
// the handle: transformed onto it in a step.
void SizeByHandles(W& w, ISSymbol* s, const SSymRect& to) {
  SRepCreateContext step(w.Session(), 1, 1, 0);
  SSymMatrix m;
  m.SetTransform(s->GetClipRect(0, 0), to);
  s->Transform(m, 1);
}

// The lane's thickness across the pool, and its size attribute along that.
LONG Thickness(SSymSwim* lane, int vertical) {
  const SSymRect r = SSymRect(lane->m_rect).Normalize();
  return vertical ? r.x2 - r.x1 : r.y1 - r.y2;
}
LONG ThicknessAttr(int vertical) { return vertical ? SymAttr::Width : SymAttr::Height; }

// The scene of each path: a pool of three lanes, the first two in a lane
// group, side by side or stacked as the diagram's preference says.
struct Scene {
  SSymSwimLane* pool = nullptr;
  std::vector<SSymSwim*> lanes;
};
void AddLanes(W& w, Scene& s, int vertical) {
  for (int i = 0; i < 3; ++i)
    s.lanes.push_back(w.Lane(s.pool, vertical ? SSymRect(8000 * i, 20000, 8000 * (i + 1), 0)
                                              : SSymRect(0, 8000 * (i + 1), 40000, 8000 * i)));
}
Scene Standard(W& w, int vertical) {
  w.UseSwimlanes(vertical);
  Scene s;
  s.pool = w.Pool(vertical ? SSymRect(0, 20000, 8000, 0) : SSymRect(0, 8000, 40000, 0));
  AddLanes(w, s, vertical);
  w.GroupLanes(s.pool, {s.lanes[0], s.lanes[1]});
  return s;
}

// The diagram's preference for lanes side by side (or stacked) changed and
// applied to its pools, in a step.
void ApplyOrientation(W& w, int vertical) {
  SSymDispPref* prefs = dynamic_cast<TReadPrefDiagram*>(w.Diagram())->GetDispPrefPtr();
  prefs->SetValue(SSymDispPref::GetGeneralPath(), SString(u"SwimlaneVert"), vertical, SSymDispPref::LocDiagram);
  ASSERT_EQ(prefs->Save(), S_OK);
  SRepCreateContext step(w.Session());
  w.Diagram()->ApplyDispPref();
}

class SwimSeparators : public ReadBackFixture {};

// Each path changes the lanes, the pool or its orientation in its own way,
// or reads the diagram back, in both orientations. Right after it, before
// anything asks, the separators lie on their edges; then everything that
// asks them (hit tests, rectangles, points, drawing, a whole dump, the
// window painted) leaves the diagram exactly as it stood: its stored
// fields, its whole dump, no rectangle written, no step made.
TEST_F(SwimSeparators, EveryPathPlacesThemAndAskingChangesNothing) {
  struct Held {
    std::unique_ptr<kvtest::ReadBackCopy> back;  // a path that reads the diagram back
  };
  struct Path {
    const char* name;
    bool turns;  // the pools end in the other orientation
    std::function<SRepObject*(W&, int, Held&)> take;  // the diagram to check
  };
  const Path paths[] = {
      {"made and grouped", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Standard(w, vertical);
         return w.Diagram();
       }},
      {"the last lane made thicker by its size attribute", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetInStep(s.lanes[2], ThicknessAttr(vertical), Thickness(s.lanes[2], vertical) + 3000);
         return w.Diagram();
       }},
      {"the first lane made thicker by its size attribute", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetInStep(s.lanes[0], ThicknessAttr(vertical), Thickness(s.lanes[0], vertical) + 3000);
         return w.Diagram();
       }},
      {"the thickness undone", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetInStep(s.lanes[1], ThicknessAttr(vertical), Thickness(s.lanes[1], vertical) + 3000);
         EXPECT_EQ(w.SessionImpl()->Undo(), S_OK);
         return w.Diagram();
       }},
      {"the thickness redone", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetInStep(s.lanes[1], ThicknessAttr(vertical), Thickness(s.lanes[1], vertical) + 3000);
         EXPECT_EQ(w.SessionImpl()->Undo(), S_OK);
         EXPECT_EQ(w.SessionImpl()->Redo(), S_OK);
         return w.Diagram();
       }},
      // (A lane's handles are its separator's: the pointer tool drags them.)
      {"a lane sized by a drag of its separator", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         const SSymRect r = SSymRect(s.lanes[1]->m_rect).Normalize();
         SRepCreateContext step(w.Session());
         SComWrap<ISSymPolyline>(s.lanes[1]->GetColnSym())
             ->SetListPt(vertical ? SSymListPt{SSymPoint(r.x2 + 2500, r.y1), SSymPoint(r.x2 + 2500, r.y2)}
                                  : SSymListPt{SSymPoint(r.x1, r.y1 + 2500), SSymPoint(r.x2, r.y1 + 2500)},
                         1, 0);
         return w.Diagram();
       }},
      {"the pool and its first lane sized by a drag of its separator", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         const SSymRect r = SSymRect(s.pool->m_rect).Normalize();
         SRepCreateContext step(w.Session());
         SComWrap<ISSymPolyline>(s.pool->GetLineSym())
             ->SetListPt(vertical ? SSymListPt{SSymPoint(r.x1 - 2000, r.y1), SSymPoint(r.x1 - 2000, r.y2)}
                                  : SSymListPt{SSymPoint(r.x1, r.y2 - 2000), SSymPoint(r.x2, r.y2 - 2000)},
                         1, 0);
         return w.Diagram();
       }},
      {"the pool widened across its lanes by its handles", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SSymRect r = SSymRect(s.pool->m_rect).Normalize();
         if (vertical)
           r.x2 += 6000;
         else
           r.y1 += 6000;
         SizeByHandles(w, s.pool->Sym(), r);
         return w.Diagram();
       }},
      {"the pool moved", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SRepCreateContext step(w.Session());
         EXPECT_EQ(s.pool->Sym()->MoveBy(SSymSize(1200, -900), 1), S_OK);
         return w.Diagram();
       }},
      {"a lane moved through the window to the far end", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SSymSelection* sel = w.View()->GetSelection();
         sel->Clear(0);
         sel->Add(s.lanes[0]->Sym(), 0);
         sel->MoveBy(vertical ? SSymSize(22000, 0) : SSymSize(0, 22000), 1, 1);
         sel->Clear(0);
         return w.Diagram();
       }},
      {"a lane sized in a lockout applied", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SRepLockoutContext lock(w.Session());
         SRepVariant v;
         v.SetLONG(Thickness(s.lanes[1], vertical) + 3000);
         EXPECT_EQ(s.lanes[1]->SetAttribute(ThicknessAttr(vertical), v), S_OK);
         EXPECT_EQ(lock.Apply(), S_OK);
         return w.Diagram();
       }},
      {"the pool moved in a lockout applied and undone", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         {
           SRepLockoutContext lock(w.Session());
           EXPECT_EQ(s.pool->Sym()->MoveBy(SSymSize(1200, -900), 1), S_OK);
           EXPECT_EQ(lock.Apply(), S_OK);
         }
         EXPECT_EQ(w.SessionImpl()->Undo(), S_OK);
         return w.Diagram();
       }},
      {"a lane sized in a lockout abandoned", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SRepLockoutContext lock(w.Session());
         SRepVariant v;
         v.SetLONG(Thickness(s.lanes[2], vertical) + 3000);
         EXPECT_EQ(s.lanes[2]->SetAttribute(ThicknessAttr(vertical), v), S_OK);
         return w.Diagram();
       }},
      {"the diagram's orientation applied to the pool", true,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Standard(w, vertical);
         ApplyOrientation(w, vertical ? 0 : 1);
         return w.Diagram();
       }},
      {"the diagram's orientation applied and undone", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         Standard(w, vertical);
         ApplyOrientation(w, vertical ? 0 : 1);
         EXPECT_EQ(w.SessionImpl()->Undo(), S_OK);
         // (The preference is no part of the step: given back by hand.)
         SSymDispPref* prefs = dynamic_cast<TReadPrefDiagram*>(w.Diagram())->GetDispPrefPtr();
         prefs->SetValue(SSymDispPref::GetGeneralPath(), SString(u"SwimlaneVert"), vertical, SSymDispPref::LocDiagram);
         EXPECT_EQ(prefs->Save(), S_OK);
         return w.Diagram();
       }},
      {"a pool filled outside the diagram placed into it", false,
       [](W& w, int vertical, Held&) -> SRepObject* {
         w.UseSwimlanes(vertical);
         // Filled in no diagram, it stands side by side until it is placed
         // into one and takes the diagram's orientation; then it is
         // arranged, as a host arranges a pool it places.
         Scene s;
         s.pool = w.Create<SSymSwimLane>(CLSID_SSymSwimLane);
         s.pool->InitialSymRect(SSymRect(0, 20000, 8000, 0));
         AddLanes(w, s, 1);
         EXPECT_EQ(w.Diagram()->Add(s.pool->Sym()), S_OK);
         {
           SRepCreateContext step(w.Session());
           s.pool->ArrangeLanes(1);
         }
         // (A pool without groups measures its heading band when it is
         // first drawn: measured here, where a drawing would.)
         SSymDeftCanvas screen;
         s.pool->GetHeadSize(screen);
         return w.Diagram();
       }},
      {"read whole", false,
       [](W& w, int vertical, Held& held) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetInStep(s.lanes[2], ThicknessAttr(vertical), Thickness(s.lanes[2], vertical) + 3000);
         held.back = std::make_unique<kvtest::ReadBackCopy>(w, kvtest::kReadWhole);
         return held.back->diagram;
       }},
      {"read and placed", false,
       [](W& w, int vertical, Held& held) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetInStep(s.lanes[0], ThicknessAttr(vertical), Thickness(s.lanes[0], vertical) + 3000);
         held.back = std::make_unique<kvtest::ReadBackCopy>(w, kvtest::kReadPlaced);
         return held.back->diagram;
       }},
  };
  for (const Path& path : paths) {
    for (int vertical : {0, 1}) {
      SCOPED_TRACE(std::string(path.name) + (vertical ? ", lanes side by side" : ", stacked lanes"));
      W& w = NewScene();
      Held held;
      SRepObject* d = path.take(w, vertical, held);
      ASSERT_NE(d, nullptr);
      ExpectPlaced(d, path.turns ? 1 - vertical : vertical);
      SSymView* window = w.View();
      if (held.back) {
        held.back->Open(w);
        window = held.back->window;
      }
      SRepSession* session = held.back ? held.back->file.session : w.SessionImpl();
      const int steps = session->GetUndoCount();
      const std::string stored = Stored(d);
      TObjectNames names;
      const std::string dump = WholeDump(d, names);
      EXPECT_EQ(Stored(d), stored) << "a whole dump wrote";
      RectWrites writes;
      AskEverything(d, window);
      EXPECT_EQ(writes.count, 0) << "a rectangle was written\n" << writes.log;
      EXPECT_EQ(Stored(d), stored);
      TObjectNames again;
      EXPECT_EQ(WholeDump(d, again), dump);
      EXPECT_EQ(session->GetUndoCount(), steps);
      ExpectPlaced(d, path.turns ? 1 - vertical : vertical);
    }
  }
}


// ---- heading bands and the arrangement of the lanes --------------------------------------------
class SwimArrangement : public ReadBackFixture {};

// The lane group a scene's first two lanes are gathered in.
SSymSwimGroup* GroupOf(const Scene& s) {
  SComOut<ISSymOwner> owner;
  if (s.lanes[0]->Sym()->GetOwner(&owner) != S_OK || !owner) return nullptr;
  return SSymSwimGroup::FromInterface(owner.Get());
}

// A title of several lines: its heading band is thicker than the least one.
constexpr const char16_t* kTallTitle = u"Order\nto\ncash\nand\nback\nagain\nthrough\nbilling";

// A text attribute set in a step of its own.
void SetTextInStep(SSymBase* s, LONG id, const char16_t* text) {
  SRepCreateContext step(static_cast<ISRepSession*>(s->GetSessionImpl()));
  EXPECT_EQ(s->SetAttribute(id, SRepVariant::Text(SString(text))), S_OK);
}

// `change` made (a step of its own), then undone, then redone unless
// `stayUndone`: the undo gives the diagram back whole as it stood before,
// the redo as the change left it.
void UndoneAndRedone(W& w, const std::function<void()>& change, bool stayUndone = false) {
  const std::string before = w.Dump();
  const int steps = w.SessionImpl()->GetUndoCount();
  change();
  const std::string after = w.Dump();
  EXPECT_NE(after, before) << "the change changed nothing";
  ASSERT_EQ(w.SessionImpl()->GetUndoCount(), steps + 1) << "the change is one step";
  ASSERT_EQ(w.SessionImpl()->Undo(), S_OK);
  EXPECT_EQ(DumpDifference(before, w.Dump()), "") << "undone";
  if (stayUndone) return;
  ASSERT_EQ(w.SessionImpl()->Redo(), S_OK);
  EXPECT_EQ(DumpDifference(after, w.Dump()), "") << "redone";
}

// Every pool of the diagram has its heading bands measured and its lanes
// arranged again, outside any step, as a drawing of it did: the diagram
// as it stands after (its whole dump).
std::string MeasuredAndArrangedAgain(SRepObject* d) {
  {
    SCurrentContextChange none(static_cast<ISRepSession*>(d->GetSessionImpl()), nullptr);
    for (SSymSwimLane* pool : PoolsOf(d)) {
      SSymDeftCanvas screen;
      pool->GetHeadSize(screen);
      pool->ArrangeLanes(0);
    }
  }
  TObjectNames names;
  return WholeDump(d, names);
}

// The selected lanes given the thickness of the thickest by the align
// command, as the window's command gives it.
void AlignThickness(W& w, std::initializer_list<SSymSwim*> lanes, int vertical) {
  SSymSelection* sel = w.View()->GetSelection();
  sel->Clear(0);
  for (SSymSwim* lane : lanes) sel->Add(lane->Sym(), 0);
  EXPECT_EQ(sel->Align(vertical ? SSymSelection::AlignWidth : SSymSelection::AlignHeight), S_OK);
  sel->Clear(0);
}

// Each path changes what a pool's heading bands and the arrangement of its
// lanes depend on (a lane group's title or font, a group made or
// dissolved, lanes added, deleted, sized by their handles or by the align
// command, the orientation, the titles wrapped to the groups' length), or
// reads the diagram back, in both orientations; its undo gives the
// diagram back whole, its redo as the change left it. Right after it,
// before anything is drawn, the bands are measured and the lanes arranged:
// painting the window and asking everything leaves the diagram exactly as
// it stood (its whole dump, no rectangle written, no step made), and
// measuring and arranging it again changes nothing.
TEST_F(SwimArrangement, EveryPathMakesHeadingsAndArrangementInItsStep) {
  struct Held {
    std::unique_ptr<kvtest::ReadBackCopy> back;  // a path that reads the diagram back
  };
  struct Path {
    const char* name;
    std::function<SRepObject*(W&, int, Held&)> take;  // the diagram to check
  };
  const Path paths[] = {
      {"made without groups",
       [](W& w, int vertical, Held&) -> SRepObject* {
         w.UseSwimlanes(vertical);
         Scene s;
         s.pool = w.Pool(vertical ? SSymRect(0, 20000, 8000, 0) : SSymRect(0, 8000, 40000, 0));
         AddLanes(w, s, vertical);
         return w.Diagram();
       }},
      {"made and grouped",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Standard(w, vertical);
         return w.Diagram();
       }},
      {"a group's title given by its attribute",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetTextInStep(GroupOf(s), SymAttr::Text, kTallTitle);
         EXPECT_GT(GroupOf(s)->m_nHeadSize, SSymSwimGroup::MinHeadSize) << "the title is tall";
         return w.Diagram();
       }},
      {"a group's title given by the group, undone and redone",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         UndoneAndRedone(w, [&] {
           SRepCreateContext step(w.Session());
           EXPECT_EQ(GroupOf(s)->SetText(SString(kTallTitle), 1), S_OK);
         });
         return w.Diagram();
       }},
      {"a group's title given by the group and undone",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         UndoneAndRedone(
             w,
             [&] {
               SRepCreateContext step(w.Session());
               EXPECT_EQ(GroupOf(s)->SetText(SString(kTallTitle), 1), S_OK);
             },
             true);
         return w.Diagram();
       }},
      {"a group's title given in a lockout applied",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SRepLockoutContext lock(w.Session());
         EXPECT_EQ(GroupOf(s)->SetText(SString(kTallTitle), 1), S_OK);
         EXPECT_EQ(lock.Apply(), S_OK);
         return w.Diagram();
       }},
      {"a group's font made larger",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetTextInStep(GroupOf(s), SymAttr::Text, u"Order to cash\nand back");
         SRepCreateContext step(w.Session());
         EXPECT_EQ(GroupOf(s)->SetFont(SSymFont(SString(u"Arial"), 36), 1), S_OK);
         return w.Diagram();
       }},
      {"a group's font given by the format sheet, undone and redone",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetTextInStep(GroupOf(s), SymAttr::Text, u"Order to cash\nand back");
         UndoneAndRedone(w, [&] {
           SSymFormatEx old;
           GroupOf(s)->Sym()->GetFormat(old);
           SSymFormatEx now(old);
           for (int i = 0; i < now.m_fonts.GetCount(); ++i) now.m_fonts.GetAt(i).m_font = SSymFont(SString(u"Arial"), 36);
           SSymSelection* sel = w.View()->GetSelection();
           sel->Clear(0);
           sel->Add(GroupOf(s)->Sym(), 0);
           EXPECT_EQ(sel->UpdateLayoutFormat(&old, &now, nullptr), S_OK);
           sel->Clear(0);
         });
         return w.Diagram();
       }},
      {"a tall-titled group dissolved, undone and redone",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetTextInStep(GroupOf(s), SymAttr::Text, kTallTitle);
         UndoneAndRedone(w, [&] {
           SRepCreateContext step(w.Session());
           GroupOf(s)->Ungroup();
         });
         return w.Diagram();
       }},
      {"a lane added, undone and redone",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         UndoneAndRedone(w, [&] {
           auto* lane = w.Create<SSymSwim>(CLSID_SSymSwim);
           lane->PutRect(vertical ? SSymRect(30000, 20000, 36000, 0) : SSymRect(0, 36000, 40000, 30000));
           SRepCreateContext step(w.Session());
           EXPECT_EQ(static_cast<ISSymOwner*>(s.pool)->Add(lane->Sym()), S_OK);
         });
         return w.Diagram();
       }},
      {"a lane deleted, undone and redone",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         UndoneAndRedone(w, [&] {
           SRepCreateContext step(w.Session());
           EXPECT_EQ(s.lanes[2]->Delete(), S_OK);
         });
         return w.Diagram();
       }},
      {"a lane sized by its handles, undone and redone",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         UndoneAndRedone(w, [&] {
           SSymRect r = SSymRect(s.lanes[1]->m_rect).Normalize();
           if (vertical)
             r.x2 += 3000;
           else
             r.y1 += 3000;
           SizeByHandles(w, s.lanes[1]->Sym(), r);
         });
         return w.Diagram();
       }},
      {"lanes given one thickness by the align command, undone and redone",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetInStep(s.lanes[2], ThicknessAttr(vertical), Thickness(s.lanes[2], vertical) + 3000);
         UndoneAndRedone(w, [&] { AlignThickness(w, {s.lanes[0], s.lanes[2]}, vertical); });
         return w.Diagram();
       }},
      {"the diagram's orientation applied to a tall-titled pool, undone and redone",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetTextInStep(GroupOf(s), SymAttr::Text, kTallTitle);
         UndoneAndRedone(w, [&] { ApplyOrientation(w, vertical ? 0 : 1); });
         return w.Diagram();
       }},
      {"titles wrapped to their group, a grouped lane made thicker, undone and redone",
       [](W& w, int vertical, Held&) -> SRepObject* {
         Scene s = Standard(w, vertical);
         dynamic_cast<TReadPrefDiagram*>(w.Diagram())->GetDispPrefPtr()->m_nSwimHeadMode = SSymSwimGroup::HeadingWrapped;
         SetTextInStep(GroupOf(s), SymAttr::Text,
                       u"Orders taken, checked, billed and shipped, and the money collected at the end");
         {
           SRepCreateContext step(w.Session());
           EXPECT_EQ(GroupOf(s)->SetFont(SSymFont(SString(u"Arial"), 24), 1), S_OK);
         }
         const int band = GroupOf(s)->m_nHeadSize;
         UndoneAndRedone(w, [&] {
           SetInStep(s.lanes[0], ThicknessAttr(vertical), Thickness(s.lanes[0], vertical) + 12000);
         });
         EXPECT_LT(GroupOf(s)->m_nHeadSize, band) << "the wider group wraps its title on fewer lines";
         return w.Diagram();
       }},
      {"read whole without groups",
       [](W& w, int vertical, Held& held) -> SRepObject* {
         w.UseSwimlanes(vertical);
         Scene s;
         s.pool = w.Pool(vertical ? SSymRect(0, 20000, 8000, 0) : SSymRect(0, 8000, 40000, 0));
         AddLanes(w, s, vertical);
         held.back = std::make_unique<kvtest::ReadBackCopy>(w, kvtest::kReadWhole);
         return held.back->diagram;
       }},
      {"read and placed without groups",
       [](W& w, int vertical, Held& held) -> SRepObject* {
         w.UseSwimlanes(vertical);
         Scene s;
         s.pool = w.Pool(vertical ? SSymRect(0, 20000, 8000, 0) : SSymRect(0, 8000, 40000, 0));
         AddLanes(w, s, vertical);
         held.back = std::make_unique<kvtest::ReadBackCopy>(w, kvtest::kReadPlaced);
         return held.back->diagram;
       }},
      {"read whole with a tall-titled group",
       [](W& w, int vertical, Held& held) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetTextInStep(GroupOf(s), SymAttr::Text, kTallTitle);
         held.back = std::make_unique<kvtest::ReadBackCopy>(w, kvtest::kReadWhole);
         return held.back->diagram;
       }},
      {"read and placed with a tall-titled group",
       [](W& w, int vertical, Held& held) -> SRepObject* {
         Scene s = Standard(w, vertical);
         SetTextInStep(GroupOf(s), SymAttr::Text, kTallTitle);
         held.back = std::make_unique<kvtest::ReadBackCopy>(w, kvtest::kReadPlaced);
         return held.back->diagram;
       }},
  };
  for (const Path& path : paths) {
    for (int vertical : {0, 1}) {
      SCOPED_TRACE(std::string(path.name) + (vertical ? ", lanes side by side" : ", stacked lanes"));
      W& w = NewScene();
      Held held;
      SRepObject* d = path.take(w, vertical, held);
      ASSERT_NE(d, nullptr);
      // What the diagram read holds beside what was written: the written
      // diagram is as it stood when it was written.
      if (held.back) {
        EXPECT_EQ(DumpDifference(w.Dump(), held.back->Dump()), "") << "read";
      }
      SSymView* window = w.View();
      TObjectNames names;
      const std::string made = WholeDump(d, names);
      if (held.back) {
        held.back->Open(w);
        window = held.back->window;
      }
      SRepSession* session = held.back ? held.back->file.session : w.SessionImpl();
      const int steps = session->GetUndoCount();
      {
        RectWrites writes;
        AskEverything(d, window);
        EXPECT_EQ(writes.count, 0) << "a rectangle was written\n" << writes.log;
      }
      TObjectNames again;
      EXPECT_EQ(DumpDifference(made, WholeDump(d, again)), "") << "painted";
      EXPECT_EQ(session->GetUndoCount(), steps);
      EXPECT_EQ(DumpDifference(made, MeasuredAndArrangedAgain(d)), "") << "measured and arranged again";
    }
  }
}

}  // namespace
