// Diagrams drawn at an editing window with its tools and commands, written
// with the repository's stream manager and read back into a session of
// their own, as a saved file is opened again: every link comes back with
// its rectangle, course and ends, every group with its rectangle, and the
// diagram read answers an edit, its undo and its redo as the one written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/readback_scene.h"
#include "support/repfixture.h"
#include "sym/dialogs/symdlgline.h"
#include "sym/layout/symedgerouter.h"
#include "sym/layout/symautolayoutdlg.h"

namespace {

using D = SSymSelectionDispatch;
using V = SSymViewEdit;
using W = ReadBackScene;

// The collection a host's model object (a folder) keeps its diagrams in.
constexpr LONG kDiagramsOfAFolder = 0x2000024;

// A link's rectangle and points as text.
std::string Course(SSymLinkBase* link) {
  const SSymRect& r = link->m_rect;
  std::string out = "[" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
                    std::to_string(r.y2) + "]";
  for (int i = 0; i < link->ListPt.GetCount(); ++i)
    out += " " + std::to_string(link->ListPt[i].x) + "," + std::to_string(link->ListPt[i].y);
  return out;
}

class DrawnReadBack : public ReadBackFixture {
 protected:
  void SetUp() override {
    ReadBackFixture::SetUp();
    m_window->UsePreferences();
  }
  // The top-level symbols read into a diagram of the same kind, and the
  // diagram itself read back whole (the diagram read gives its members
  // their places, where its preferences count: bridges).
  void ExpectReadBackAsDrawn(SSymBase* moved) {
    kvtest::ExpectReadBackAsWritten(*m_window, {kvtest::Moving(*m_window, moved)},
                                    kvtest::kReadPlaced | kvtest::kReadWhole);
  }
};

// Two boxes, a link drawn from the first to the second, everything selected
// and grouped: in a diagram that shows bridges, the link's rectangle leaves
// room for them, 400 units beyond its points on every side. Read back out
// of any diagram, it kept the bare box of its points, and its group fitted
// itself again around it.
TEST_F(DrawnReadBack, ALinkInAGroupKeepsItsRectangleAndSoDoesTheGroup) {
  W& w = *m_window;
  w.Draw(W::kRectangleTool, {13688, -2438}, {18938, -4388});
  w.Draw(W::kRectangleTool, {2138, -8288}, {6188, -10088});
  SSymBase* lower = w.Top().back();
  SSymLinkBase* link = w.Link({{14500, -3413}, {4163, -9188}});
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(w.Command(V::CmdSelectAll));
  EXPECT_TRUE(w.Command(D::CmdGroup));
  ASSERT_EQ(w.Top().size(), 1u);
  EXPECT_EQ(Course(link), "[3763,-3013,14088,-8688] 13688,-3413 4163,-3413 4163,-8288");
  // (The lower box: its move drags the link's end along.)
  ExpectReadBackAsDrawn(lower);
}

// Ellipses laid out automatically (and a box), the link between two of them
// running straight; one resized by a corner so that its centre lies a
// little off the other's and moved with the arrow keys; then the link given
// right-angled corners: it runs with a short jog. `dated`: the upper
// ellipse is given a date before the layout, as a host's model symbols
// carry one. Answers the upper ellipse, the box and the link.
struct CorneredScene {
  SSymBase *from = nullptr, *box = nullptr;
  SSymLinkBase* link = nullptr;
};
CorneredScene ALinkWithAJog(W& w, bool dated) {
  CorneredScene scene;
  scene.box = w.Draw(W::kRectangleTool, {-9000, 6000}, {-7000, 4500});
  SSymBase* from = w.Draw(W::kEllipseTool, {-3000, 6000}, {-600, 4500});
  SSymBase* to = w.Draw(W::kEllipseTool, {-3000, 1500}, {-600, 0});
  w.Draw(W::kEllipseTool, {1200, 3800}, {3600, 2300});
  SSymLinkBase* link = w.Link({from->GetClipRect(0, 0).GetCenter(), to->GetClipRect(0, 0).GetCenter()});
  EXPECT_NE(link, nullptr);
  if (!link) return scene;
  if (dated) {
    SRepCreateContext step(w.Session());
    kvtest::GiveDate(from);
  }
  KvDialogAnswer layout;
  layout.ok = true;
  layout.actions = {KvClick(SSymAutoLayoutDlg::AllSymbolsId), KvSelect(SSymAutoLayoutDlg::StylesId, 0, true)};
  KvQueueDialogAnswer(layout);
  EXPECT_TRUE(w.Command(D::CmdAutoLayout));
  KvDialogReset();
  SSymRect r = from->GetClipRect(0, 0);
  w.Resize(from, {r.x2, r.y1}, 0, 1);
  w.View()->SetFocus();
  w.Play(Then(KeyScript(VK_UP), KeyScript(VK_DOWN)));
  w.View()->GetSelection()->Clear(1);
  w.View()->SelectSymbol(link->Sym(), 1);
  w.Sheet(D::CmdFormatLine, KvPick(SSymDlgLine::CornersId, 1));
  EXPECT_EQ(link->LineStyle, 1);
  scene.from = from;
  scene.link = link;
  return scene;
}

// The scene above. Read back, the corner style squared the course anew
// and made it a straight line whose ends had both moved.
TEST_F(DrawnReadBack, ALinkWithCornersKeepsItsCourse) {
  const CorneredScene scene = ALinkWithAJog(*m_window, false);
  ASSERT_NE(scene.link, nullptr);
  SSymLinkBase* link = scene.link;
  // A jog of less than 75 units, which the corner style's own squaring
  // takes out.
  ASSERT_EQ(link->ListPt.GetCount(), 4) << Course(link);
  EXPECT_NE(link->ListPt[0].y, link->ListPt[3].y) << Course(link);
  EXPECT_LT(std::labs(link->ListPt[0].y - link->ListPt[3].y), 75) << Course(link);
  ExpectReadBackAsDrawn(scene.from);
}

// The same with the upper ellipse dated, and a box the link does not touch
// moved after the read. Reading the date queued the ellipse read for
// routing: the first step ended after the read (the written diagram's
// move) routed the link read anew, a jog 14 units off, outside any step of
// its session, so that its undo kept the change.
TEST_F(DrawnReadBack, ADateReadQueuesNoRouting) {
  const CorneredScene scene = ALinkWithAJog(*m_window, true);
  ASSERT_NE(scene.link, nullptr);
  SRepVariant date;
  ASSERT_EQ(scene.from->GetAttribute(SymAttr::MDAT, &date), S_OK);
  ASSERT_NE(date.GetDATE(), 0) << "the date is written";
  ExpectReadBackAsDrawn(scene.box);
}

// Two boxes, A at (0,3600,4800,0) and B at (12000,3600,16800,0), and a
// text link from A's right edge at (4800,1800) to `to` on B's left edge,
// put in `diagram` (the scene's unless given) as a host puts them, outside
// any step: each waits for its session's next step, whose end routes the
// link where the diagram routes links.
SSymLinkSym* HostPlacedLink(W& w, const SSymPoint& to, SSymDiagramImpl* diagram = nullptr) {
  if (!diagram) diagram = w.Diagram();
  SCurrentContextChange outside(w.Session(), nullptr);
  SSymBase* ends[2] = {};
  const SSymRect rects[2] = {SSymRect(0, 3600, 4800, 0), SSymRect(12000, 3600, 16800, 0)};
  for (int i = 0; i < 2; ++i) {
    auto* box = w.Create<SSymRectangle>(CLSID_SSymRectangle);
    if (!box) return nullptr;
    box->InitialSymRect(rects[i]);
    EXPECT_EQ(diagram->Add(box->Sym()), S_OK);
    ends[i] = box;
  }
  auto* link = w.Create<SSymLinkSym>(CLSID_SSymLinkSym);
  if (!link) return nullptr;
  const SSymListPt points{{4800, 1800}, to};
  EXPECT_EQ(link->AttachSym(0, ends[0]->Linkable(), points[0]), S_OK);
  EXPECT_EQ(link->AttachSym(1, ends[1]->Linkable(), points[1]), S_OK);
  link->ListPt = points;
  EXPECT_EQ(diagram->Add(link->Sym()), S_OK);
  return link;
}

// The scene above with a straight link, and nothing else; box B moved
// after the read. The symbols placed wait for their session's next step
// to route the link, which the move's step did in the diagram written and
// in no diagram read (a symbol read waits for no routing): the link
// written went round, the one read stayed slanted. The stream manager
// routes what waits before it writes the diagram, so both answer the move
// alike.
TEST_F(DrawnReadBack, BoxesAndALinkAHostPlacedAnswerAMoveAlike) {
  W& w = *m_window;
  SSymLinkSym* link = HostPlacedLink(w, {12000, 1800});
  ASSERT_NE(link, nullptr);
  SSymBase* b = w.Top().at(1);
  ::UpdateWindow(w.View()->GetSafeHwnd());
  ASSERT_EQ(Course(link), "[4400,2425,12400,1175] 4800,1800 12000,1800");
  kvtest::ExpectReadBackAsWritten(w, {kvtest::Moving(w, b, SSymSize(1200, 600))},
                                  kvtest::kReadPlaced | kvtest::kReadWhole);
}

// The scene above with a slanted link, waiting for the session's next
// step, stored with the stream manager in each situation. The store routes
// it first, in a step of its own, only when nothing is open on the session
// and it may change, the stream is to be kept, what is stored is the
// diagram, an object that holds it or a symbol of it, and the diagram
// routes its links: an open step or lockout leaves it to its own end, a
// copy (the clipboard's, written whenever a reader asks) makes no step the
// user did not make. Whatever the store did, the stream holds the link as
// the store left it, and a link not routed still waits.
TEST_F(DrawnReadBack, AStoreRoutesFirstWhatWaitsForTheSessionsNextStep) {
  TNodeRegistry();
  using Purpose = SRepStreamManager::Purpose;
  // What is stored: the diagram, the link alone, or a host's folder that
  // holds the diagram (in the collection a model object keeps its diagrams
  // in).
  enum What { kDiagram, kLink, kFolder };
  // Stores it for the purpose.
  using Save = std::function<void(Purpose, What)>;
  struct Case {
    const char* name;
    // Done before the store (the undo steps are counted after it).
    std::function<void(W&)> prepare;
    // The store in its situation.
    std::function<void(W&, const Save& save)> store;
    bool routedInStream;  // the stream holds the link routed
    int steps;            // the undo steps made (the store's and the situation's)
    bool routed;          // the link is routed after the situation ends
  };
  const auto none = [](W&) {};
  const auto plain = [](W&, const Save& save) { save(Purpose::kStore, kDiagram); };
  const Case cases[] = {
      {"nothing open", none, plain, true, 1, true},
      {"the link alone, nothing open", none, [](W&, const Save& save) { save(Purpose::kStore, kLink); }, true, 1, true},
      {"a folder holding the diagram, nothing open", none,
       [](W&, const Save& save) { save(Purpose::kStore, kFolder); }, true, 1, true},
      {"in a step", none,
       [](W& w, const Save& save) {
         SRepCreateContext step(w.Session());
         save(Purpose::kStore, kDiagram);
       },
       false, 1, true},
      {"in a lockout abandoned", none,
       [](W& w, const Save& save) {
         SRepLockoutContext lockout(w.Session());
         save(Purpose::kStore, kDiagram);
       },
       false, 0, false},
      {"read-only", none,
       [](W& w, const Save& save) {
         w.SessionImpl()->SetReadOnly(TRUE);
         save(Purpose::kStore, kDiagram);
         w.SessionImpl()->SetReadOnly(FALSE);
       },
       false, 0, false},
      {"a copy", none, [](W&, const Save& save) { save(Purpose::kCopy, kDiagram); }, false, 0, false},
      {"copied at the window and read from the clipboard", none,
       [](W& w, const Save& save) {
         EXPECT_TRUE(w.Command(V::CmdSelectAll));
         EXPECT_TRUE(w.Command(D::CmdCopy));
         std::vector<BYTE> bytes;
         EXPECT_TRUE(SOleClipboard().GetGlobalData(CLIPFORMAT(V::RepositoryFormat()), bytes));
         EXPECT_FALSE(bytes.empty());
         save(Purpose::kCopy, kDiagram);
       },
       false, 0, false},
      {"nothing waits (a step ended before)", [](W& w) { SRepCreateContext step(w.Session()); }, plain, true, 0, true},
      {"the diagram does not route links",
       [](W& w) { dynamic_cast<TReadPrefDiagram*>(w.Diagram())->GetDispPrefPtr()->m_bAutoRouting = 0; }, plain, false,
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    W& w = NewScene();
    w.UsePreferences();
    SSymLinkSym* link = HostPlacedLink(w, {12000, 3000});
    ASSERT_NE(link, nullptr);
    const std::string slanted = Course(link);
    ASSERT_EQ(link->ListPt.GetCount(), 2) << slanted;
    c.prepare(w);
    const int before = w.SessionImpl()->GetUndoCount();
    std::string stored;
    c.store(w, [&](Purpose purpose, What what) {
      SRepObject* diagram = w.Diagram();
      TNode* folder = what == kFolder ? NewNode(w.Session()) : nullptr;
      if (folder) {
        ASSERT_EQ(folder->Collection(kDiagramsOfAFolder)->Insert(diagram, -1), S_OK);
      }
      SOutputGlobal out, copy;
      const std::vector<ISRepObject*> objects{what == kLink     ? link->Obj()
                                              : what == kFolder ? static_cast<ISRepObjectBase*>(folder)
                                                                : static_cast<ISRepObjectBase*>(diagram)};
      EXPECT_EQ(SRepStreamManager().Save(out, objects, purpose), S_OK);
      stored = Course(link);
      // (A copy changes nothing: it holds the diagram as it stands.)
      EXPECT_EQ(SRepStreamManager().Save(copy, objects, Purpose::kCopy), S_OK);
      EXPECT_EQ(out.GetBytes(), copy.GetBytes()) << "the stream holds the diagram as the store left it";
      if (!folder) return;
      EXPECT_EQ(folder->Collection(kDiagramsOfAFolder)->Remove(0), S_OK);
      folder->Release();
    });
    EXPECT_EQ(stored != slanted, c.routedInStream) << stored;
    EXPECT_EQ(w.SessionImpl()->GetUndoCount() - before, c.steps);
    EXPECT_EQ(Course(link) != slanted, c.routed) << Course(link);
    EXPECT_NE(SSymEdgeRouter::Instance().Contains(link->Sym()), c.routed) << "the link waits unless routed";
    if (c.steps == 1) {
      // The step undoes and redoes as any step.
      const std::string routed = Course(link);
      ASSERT_EQ(w.SessionImpl()->Undo(), S_OK);
      EXPECT_EQ(Course(link), slanted);
      ASSERT_EQ(w.SessionImpl()->Redo(), S_OK);
      EXPECT_EQ(Course(link), routed);
    }
  }
}

// Two diagrams of one session, each with a host's slanted link waiting for
// the session's next step; the second stored. Only what concerns the
// diagram stored is routed first: the first diagram's link still waits,
// for the session's next step, which routes it.
TEST_F(DrawnReadBack, AStoreRoutesOnlyWhatWaitsInTheDiagramsStored) {
  W& w = *m_window;
  SSymDiagramImpl* other = w.Create<TReadPrefDiagram>(kPrefDiagramClass);
  ASSERT_NE(other, nullptr);
  struct LetGo {
    SSymDiagramImpl* diagram;
    ~LetGo() { W::LetGoOfSymbols({diagram}); }
  } letGo{other};
  SSymLinkSym* first = HostPlacedLink(w, {12000, 3000});
  SSymLinkSym* second = HostPlacedLink(w, {12000, 3000}, other);
  ASSERT_TRUE(first && second);
  const std::string slanted = Course(first);
  ASSERT_EQ(Course(second), slanted);
  const int before = w.SessionImpl()->GetUndoCount();
  SOutputGlobal out;
  ASSERT_EQ(SRepStreamManager().Save(out, {static_cast<ISRepObjectBase*>(other)}), S_OK);
  EXPECT_NE(Course(second), slanted) << "routed first";
  EXPECT_EQ(Course(first), slanted) << "not stored: left as it stands";
  EXPECT_TRUE(SSymEdgeRouter::Instance().Contains(first->Sym())) << "and still waiting";
  EXPECT_EQ(w.SessionImpl()->GetUndoCount(), before + 1);
  { SRepCreateContext step(w.Session()); }
  EXPECT_EQ(Course(first), Course(second)) << "routed by the session's next step";
}

// A box resized and an ellipse, a link between them, everything aligned and
// grouped; another box and a text; then a link drawn with the link tool
// from the group back to itself, out past its right edge and in again over
// its top, and a link from the box to the group. Read back, each end on
// the group was put back on it near its centre, as if it lay off the
// group (whose own rectangle was read in pieces).
TEST_F(DrawnReadBack, ALinkEndingOnAGroupKeepsItsEnd) {
  W& w = *m_window;
  SSymBase* box = w.Draw(W::kRectangleTool, {-9000, 6000}, {-6000, 4000});
  const SSymRect b = box->GetClipRect(0, 0);
  w.Resize(box, {b.x2, b.y2}, 20, 20);
  SSymBase* ellipse = w.Draw(W::kEllipseTool, {-8000, 0}, {-5000, -2500});
  ASSERT_NE(w.Link({box->GetClipRect(0, 0).GetCenter(), ellipse->GetClipRect(0, 0).GetCenter()}), nullptr);
  EXPECT_TRUE(w.Command(V::CmdSelectAll));
  EXPECT_TRUE(w.Command(D::CmdAlignLeft));
  EXPECT_TRUE(w.Command(D::CmdGroup));
  SSymBase* group = w.Top().front();
  SSymBase* other = w.Draw(W::kRectangleTool, {1000, 6000}, {5500, 3000});
  w.Draw(W::kTextTool, {1000, -1000}, {5500, -4500});
  const SSymRect g = group->GetClipRect(0, 0);
  const LONG y = (g.y1 + g.y2) / 2;
  SSymLinkBase* self = w.Link({{g.x2 - 120, y}, {g.x2 + 300, y}, {g.x2 + 300, g.y1 + 300}, {g.x2 - 1500, g.y1 + 300},
                               {g.x2 - 1500, g.y1 - 120}});
  ASSERT_NE(self, nullptr);
  ASSERT_GE(self->ListPt.GetCount(), 4) << Course(self);
  const SSymRect o = other->GetClipRect(0, 0);
  SSymLinkBase* onGroup = w.Link({o.GetCenter(), {o.x1 - 1000, o.GetCenter().y}, {g.x2 - 800, g.y1 - 600}});
  ASSERT_NE(onGroup, nullptr);
  for (SSymLinkBase* l : {self, onGroup}) {
    SComOut<ISSymbol> end;
    ASSERT_EQ(l->GetAttachSym(1, &end), S_OK);
    EXPECT_EQ(SSymBase::FromInterface(end.Get()), group);
  }
  ExpectReadBackAsDrawn(other);
}

}  // namespace

