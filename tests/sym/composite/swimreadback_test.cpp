// Swimlane pools written with the repository's stream manager and read
// back into a session of their own, placed in a diagram of the same kind:
// the stream gives back every value written, and the pools come back with
// the geometry they had (lanes, their separators, lane groups and their
// headings, a box over a lane). The same edits on both afterwards (a lane
// resized, a box moved into another lane, undo and redo) leave both alike.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kvrep/srepsession.h"
#include "support/diagram_fixture.h"
#include "support/reload.h"
#include "sym/composite/symswim.h"
#include "sym/composite/symswimcoln.h"
#include "sym/composite/symswimgroup.h"
#include "sym/composite/symswimpool.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/symbol/symcoll.h"

namespace {

// A diagram with swimlanes (named, so that members entering a pool are
// arranged) in a given session, of the given lane orientation.
TPrefDiagram* NewSwimDiagram(SRepSession* session, int vertical) {
  auto* d = new TPrefDiagram(static_cast<ISRepSession*>(session));
  d->AddRef();
  d->SetSession(session);
  d->m_swimlanes = 1;
  d->SetName(SString(u"Model"));
  d->GetDispPrefPtr()->m_bSwimlaneVert = vertical;
  return d;
}

// A separator's points as text.
std::string PointsOf(ISSymbol* line) {
  std::ostringstream out;
  SComWrap<ISSymPolyline> poly(line);
  if (poly.IsNull()) return "none";
  SSymListPt pts;
  poly->GetListPt(pts);
  for (int i = 0; i < pts.GetCount(); ++i) out << (i ? "-" : "") << "(" << pts[i].x << "," << pts[i].y << ")";
  return out.str();
}

std::string RectText(const SSymRect& r) {
  std::ostringstream out;
  out << "[" << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << "]";
  return out.str();
}

// What the canonical dump leaves out of a pool: its orientation and heading,
// its own line, each lane's separator and each group's heading, depth first.
void PoolParts(std::ostream& out, ISRepObject* holder, int depth) {
  SComOut<ISRepClassCol> col;
  if (holder->GetCollection(SymAttr::Symbols, &col) != S_OK || !col) return;
  for (LONG i = 0; i < col->GetCount(); ++i) {
    SComOut<ISRepObject> item;
    if (col->Item(i, &item) != S_OK || !item) continue;
    SComWrap<ISSymbol> s(item.Get());
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
    if (SSymSwim* lane = SSymSwim::FromInterface(s.Get())) {
      out << "lane " << RectText(lane->GetClipRect(0, 0)) << " separator " << PointsOf(lane->GetColnSym());
      if (ISSymbol* line = lane->GetColnSym()) out << " " << RectText(line->GetClipRect(0, 0));
      out << "\n";
    } else if (SSymSwimGroup* group = SSymSwimGroup::FromInterface(s.Get())) {
      out << "group " << RectText(group->GetClipRect(0, 0)) << " heading " << group->m_nHeadSize << "\n";
      PoolParts(out, item.Get(), depth + 1);
    } else {
      out << "member " << RectText(s->GetClipRect(0, 0)) << "\n";
    }
  }
}

// The diagram's canonical dump and the parts of its pools the dump leaves out.
std::string Geometry(TPrefDiagram* d) {
  TObjectNames names;
  std::ostringstream out;
  out << CanonicalDump(d, names);
  for (SSymBase* s : LiveSymbols(d, true))
    if (SSymSwimLane* pool = SSymSwimLane::FromInterface(s->Sym())) {
      out << "pool " << RectText(pool->GetClipRect(0, 0)) << " vertical " << pool->IsVertical() << " heading "
          << pool->m_nHeadSize << " line " << PointsOf(pool->GetLineSym()) << "\n";
      PoolParts(out, pool->Obj(), 1);
    }
  return out.str();
}

// Lets go of what holds the swimlanes' objects to each other (each lane and
// pool holds its separator, which points back), so that releasing frees them.
void LetGo(TPrefDiagram* d) {
  std::vector<SRepObject*> todo{d};
  for (std::size_t i = 0; i < todo.size(); ++i)
    if (SRepCollection* c = todo[i]->FindCollection(SymAttr::Symbols))
      for (SRepObject* m : c->Items()) todo.push_back(m);
  for (SRepObject* o : todo) {
    ISSymbol* line = nullptr;
    if (auto* l = dynamic_cast<SSymSwim*>(o)) line = l->GetColnSym();
    if (auto* p = dynamic_cast<SSymSwimLane*>(o)) line = p->GetLineSym();
    if (SSymSwimColn* c = SSymSwimColn::FromInterface(line)) c->ReleaseAll();
  }
}

// The pool of a diagram, its lanes in pool order (through its groups), and
// the box over them, found alike in a diagram and in its read-back copy.
struct Parts {
  SSymSwimLane* pool = nullptr;
  std::vector<SSymSwim*> lanes;
  SSymBase* box = nullptr;
};
Parts PartsOf(TPrefDiagram* d) {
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

// An editing window (without a window of the system) over a diagram.
struct Window {
  explicit Window(ISSymDiagram* diagram) : view(new SSymViewEdit()) {
    view->AddRef();
    view->SetDiagram(diagram);
  }
  ~Window() {
    view->GetSelection()->Clear(0);
    view->SetDiagram(nullptr);
    view->Release();
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  SSymViewEdit* view;
};

// An attribute of a symbol set in a step of its own, as the format sheet
// sets it.
void SetInStep(SSymBase* s, LONG id, LONG value) {
  SRepCreateContext step(static_cast<ISRepSession*>(s->GetSessionImpl()));
  SRepVariant v;
  v.SetLONG(value);
  EXPECT_EQ(s->SetAttribute(id, v), S_OK);
}

class SwimReadBack : public DiagramFixture {
 public:
  void TearDown() override {
    m_windows.clear();
    for (TPrefDiagram* d : m_diagrams) {
      LetGo(d);
      d->Release();
    }
    m_diagrams.clear();
    m_reloaded.clear();
    for (ISRepObject* o : m_own) o->Release();
    DiagramFixture::TearDown();
  }
  // The session the scenes are built in.
  ISRepSession* Written() { return Session(); }
  template <class T>
  T* New(REFCLSID clsid) {
    void* p = nullptr;
    EXPECT_EQ(m_session->CreateObject(clsid, IID_ISRepObject, &p), S_OK);
    auto* o = static_cast<ISRepObject*>(p);
    m_own.push_back(o);
    return dynamic_cast<T*>(SRepObject::FromInterface(o));
  }
  // A diagram with swimlanes in a session, open in an editing window.
  TPrefDiagram* Diagram(SRepSession* session, int vertical) {
    m_diagrams.push_back(NewSwimDiagram(session, vertical));
    m_windows.push_back(std::make_unique<Window>(m_diagrams.back()));
    return m_diagrams.back();
  }
  SSymViewEdit* ViewOf(TPrefDiagram* d) {
    for (std::size_t i = 0; i < m_diagrams.size(); ++i)
      if (m_diagrams[i] == d) return m_windows[i]->view;
    return nullptr;
  }
  SSymSwimLane* Pool(TPrefDiagram* d, const SSymRect& r) {
    auto* pool = New<SSymSwimLane>(CLSID_SSymSwimLane);
    pool->InitialSymRect(r);
    EXPECT_EQ(d->Add(pool->Sym()), S_OK);
    return pool;
  }
  SSymSwim* Lane(SSymSwimLane* pool, const SSymRect& r) {
    auto* lane = New<SSymSwim>(CLSID_SSymSwim);
    lane->PutRect(r);
    EXPECT_EQ(static_cast<ISSymOwner*>(pool)->Add(lane->Sym()), S_OK);
    return lane;
  }
  SSymRectangle* Box(TPrefDiagram* d, const SSymRect& r) {
    auto* box = New<SSymRectangle>(CLSID_SSymRectangle);
    box->InitialSymRect(r);
    EXPECT_EQ(d->Add(box->Sym()), S_OK);
    return box;
  }
  // The diagram's top-level symbols read back into a session of their own
  // and placed in a diagram like `d` there, open in a window too.
  TPrefDiagram* ReadBack(TPrefDiagram* d) {
    std::vector<ISRepObject*> written;
    for (SSymBase* s : LiveSymbols(d, true)) written.push_back(s->Obj());
    m_reloaded.push_back(std::make_unique<kvtest::Reloaded>());
    kvtest::Reloaded& r = *m_reloaded.back();
    EXPECT_TRUE(kvtest::ReadsBackAsWritten(written, r));
    TPrefDiagram* back = Diagram(r.session, d->GetDispPrefPtr()->m_bSwimlaneVert);
    // (Every object read is listed: the top-level ones are those of no owner.)
    for (ISRepObject* o : r.objects) {
      SComOut<ISRepObject> parent;
      if (o->GetParent(&parent) == S_OK && parent) continue;
      EXPECT_EQ(back->Add(SComWrap<ISSymbol>(o).Get()), S_OK);
    }
    return back;
  }

  std::vector<ISRepObject*> m_own;
  std::vector<TPrefDiagram*> m_diagrams;
  std::vector<std::unique_ptr<Window>> m_windows;
  std::vector<std::unique_ptr<kvtest::Reloaded>> m_reloaded;
};

// Each scene is built in the window's diagram as a user builds it; a lane's
// separator that the scene names must lie where the lane's edge is, before
// the save as after it. Then both diagrams take the same edits: the last
// lane made thicker by its size attribute, the box (where there is one)
// moved into the next lane through the window, the pool shortened along its
// lanes below what they and its heading take, each undone and redone.
TEST_F(SwimReadBack, PoolsComeBackWithTheirLanesSeparatorsAndGroups) {
  struct Case {
    const char* name;
    int vertical;
    std::function<void(SwimReadBack&, TPrefDiagram*)> build;
    int lane;  // the lane whose separator is checked
    std::string separator;  // where it lies
  };
  const Case cases[] = {
      {"stacked lanes 8000 high", 0,
       [](SwimReadBack& t, TPrefDiagram* d) {
         SSymSwimLane* pool = t.Pool(d, SSymRect(0, 8000, 40000, 0));
         t.Lane(pool, SSymRect(0, 8000, 40000, 0));
         t.Lane(pool, SSymRect(0, 16000, 40000, 8000));
       },
       0, "(0,8000)-(40000,8000)"},
      {"a lane side by side widened by its width", 1,
       [](SwimReadBack& t, TPrefDiagram* d) {
         SSymSwimLane* pool = t.Pool(d, SSymRect(0, 40000, 8000, 0));
         t.Lane(pool, SSymRect(0, 40000, 8000, 0));
         SSymSwim* second = t.Lane(pool, SSymRect(8000, 40000, 16000, 0));
         SetInStep(second, SymAttr::Width, 12000);
       },
       1, "(20000,40000)-(20000,0)"},
      {"a stacked first lane narrowed by its height", 0,
       [](SwimReadBack& t, TPrefDiagram* d) {
         SSymSwimLane* pool = t.Pool(d, SSymRect(0, 10000, 40000, 0));
         SSymSwim* first = t.Lane(pool, SSymRect(0, 10000, 40000, 0));
         t.Lane(pool, SSymRect(0, 20000, 40000, 10000));
         SetInStep(first, SymAttr::Height, 9000);
       },
       0, "(0,10000)-(40000,10000)"},
      {"a lane widened by a drag of its separator", 1,
       [](SwimReadBack& t, TPrefDiagram* d) {
         SSymSwimLane* pool = t.Pool(d, SSymRect(0, 40000, 10000, 0));
         SSymSwim* first = t.Lane(pool, SSymRect(0, 40000, 10000, 0));
         t.Lane(pool, SSymRect(10000, 40000, 20000, 0));
         SRepCreateContext step(t.Written());
         SComWrap<ISSymPolyline>(first->GetColnSym())
             ->SetListPt(SSymListPt{SSymPoint(13000, 40000), SSymPoint(13000, 0)}, 1, 0);
       },
       0, "(13000,40000)-(13000,0)"},
      {"a lane group of two lanes side by side and a box in a lane", 1,
       [](SwimReadBack& t, TPrefDiagram* d) {
         SSymSwimLane* pool = t.Pool(d, SSymRect(0, 20000, 8000, 0));
         SSymSwim* a = t.Lane(pool, SSymRect(0, 20000, 8000, 0));
         SSymSwim* b = t.Lane(pool, SSymRect(8000, 20000, 16000, 0));
         t.Lane(pool, SSymRect(16000, 20000, 24000, 0));
         SSymCollection selection;
         selection.Add(a->Sym());
         selection.Add(b->Sym());
         {
           SRepCreateContext step(t.Written());
           EXPECT_EQ(pool->CreateUserGroup(selection), S_OK);
         }
         t.Box(d, SSymRect(1500, 9000, 6300, 5400));
       },
       // Below the group's heading band, across the lane.
       0, "(8000,20000)-(8000,0)"},
      {"a lane group inside a lane group", 1,
       [](SwimReadBack& t, TPrefDiagram* d) {
         SSymSwimLane* pool = t.Pool(d, SSymRect(0, 20000, 8000, 0));
         SSymSwim* a = t.Lane(pool, SSymRect(0, 20000, 8000, 0));
         SSymSwim* b = t.Lane(pool, SSymRect(8000, 20000, 16000, 0));
         SSymSwim* c = t.Lane(pool, SSymRect(16000, 20000, 24000, 0));
         SRepCreateContext step(t.Written());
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
       [](SwimReadBack& t, TPrefDiagram* d) {
         SSymSwimLane* pool = t.Pool(d, SSymRect(0, 10000, 40000, 0));
         SSymSwim* a = t.Lane(pool, SSymRect(0, 10000, 40000, 0));
         SSymSwim* b = t.Lane(pool, SSymRect(0, 20000, 40000, 10000));
         SSymCollection selection;
         selection.Add(a->Sym());
         selection.Add(b->Sym());
         {
           SRepCreateContext step(t.Written());
           EXPECT_EQ(pool->CreateUserGroup(selection), S_OK);
         }
         t.Box(d, SSymRect(10000, 6000, 14800, 2400));
       },
       1, "(0,20000)-(40000,20000)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TPrefDiagram* d = Diagram(m_session, k.vertical);
    k.build(*this, d);
    const Parts mine = PartsOf(d);
    ASSERT_NE(mine.pool, nullptr);
    ASSERT_LT(static_cast<std::size_t>(k.lane), mine.lanes.size());
    EXPECT_EQ(PointsOf(mine.lanes[static_cast<std::size_t>(k.lane)]->GetColnSym()), k.separator);
    const std::string written = Geometry(d);
    TPrefDiagram* back = ReadBack(d);
    EXPECT_EQ(DumpDifference(written, Geometry(back)), "") << written;

    // The same edits on both, compared after each.
    const Parts theirs = PartsOf(back);
    ASSERT_EQ(theirs.lanes.size(), mine.lanes.size());
    SRepSession* const sessions[] = {m_session, m_reloaded.back()->session};
    const int steps[] = {sessions[0]->GetUndoCount(), sessions[1]->GetUndoCount()};
    auto both = [&](const char* what, const std::function<void(const Parts&, TPrefDiagram*)>& edit) {
      edit(mine, d);
      edit(theirs, back);
      EXPECT_EQ(DumpDifference(Geometry(d), Geometry(back)), "") << what;
    };
    both("lane resized", [&](const Parts& p, TPrefDiagram*) {
      SSymSwim* last = p.lanes.back();
      const SSymRect r = last->GetClipRect(0, 0).Normalize();
      SetInStep(last, k.vertical ? SymAttr::Width : SymAttr::Height, (k.vertical ? r.x2 - r.x1 : r.y1 - r.y2) + 2000);
    });
    if (mine.box)
      both("box moved", [&](const Parts& p, TPrefDiagram* in) {
        SSymSelection* sel = ViewOf(in)->GetSelection();
        sel->Clear(0);
        sel->Add(p.box->Sym(), 0);
        sel->MoveBy(k.vertical ? SSymSize(10000, 0) : SSymSize(0, 10000), 1, 1);
        sel->Clear(0);
      });
    // Along its lanes the pool keeps its lanes' extent and its heading band:
    // asked for less, it stays as it is.
    both("pool shortened", [&](const Parts& p, TPrefDiagram*) {
      SRepCreateContext step(static_cast<ISRepSession*>(p.pool->GetSessionImpl()));
      SRepVariant v;
      v.SetLONG(1000);
      EXPECT_EQ(p.pool->SetAttribute(k.vertical ? SymAttr::Height : SymAttr::Width, v), S_FALSE);
    });
    const int edits = sessions[0]->GetUndoCount() - steps[0];
    ASSERT_EQ(sessions[1]->GetUndoCount() - steps[1], edits);
    for (int i = 0; i < edits; ++i)
      both("undone", [&](const Parts& p, TPrefDiagram*) { EXPECT_EQ(p.pool->GetSessionImpl()->Undo(), S_OK); });
    for (int i = 0; i < edits; ++i)
      both("redone", [&](const Parts& p, TPrefDiagram*) { EXPECT_EQ(p.pool->GetSessionImpl()->Redo(), S_OK); });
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
  TPrefDiagram* d = Diagram(m_session, 1);
  SSymSwimLane* pool = Pool(d, SSymRect(0, 20000, 8000, 0));
  Lane(pool, SSymRect(0, 20000, 8000, 0));
  SRepVariant byParent;
  byParent.SetSHORT(1);
  ASSERT_EQ(pool->SetAttribute(SymAttr::Group, byParent), S_OK);
  ASSERT_EQ(g_regroups, 1);
  TPrefDiagram* back = ReadBack(d);
  EXPECT_EQ(g_regroups, 1);
  ASSERT_NE(PartsOf(back).pool, nullptr);
  EXPECT_EQ(PartsOf(back).pool->m_nGroupType, 1);
}

}  // namespace
