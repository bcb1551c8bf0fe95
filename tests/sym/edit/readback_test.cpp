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
#include "sym/dialogs/symdlgline.h"
#include "sym/layout/symautolayoutdlg.h"

namespace {

using D = SSymSelectionDispatch;
using V = SSymViewEdit;
using W = ReadBackScene;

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

// Two boxes and a straight text link between them put in the diagram as a
// host puts them, outside any step, and nothing else; box B moved after the
// read. The symbols placed wait for their session's next step to route the
// link, which the move's step did in the diagram written and in no diagram
// read (a symbol read waits for no routing): the link written went round,
// the one read stayed slanted. Written as a host saves a diagram, with
// nothing waiting for its session's next step, both answer the move alike.
TEST_F(DrawnReadBack, BoxesAndALinkAHostPlacedAnswerAMoveAlike) {
  W& w = *m_window;
  SSymBase* a = w.Box(SSymRect(0, 3600, 4800, 0));
  SSymBase* b = w.Box(SSymRect(12000, 3600, 16800, 0));
  ASSERT_TRUE(a && b);
  auto* link = w.Create<SSymLinkSym>(CLSID_SSymLinkSym);
  ASSERT_NE(link, nullptr);
  {
    SCurrentContextChange outside(w.Session(), nullptr);
    const SSymListPt points{{4800, 1800}, {12000, 1800}};
    ASSERT_EQ(link->AttachSym(0, a->Linkable(), points[0]), S_OK);
    ASSERT_EQ(link->AttachSym(1, b->Linkable(), points[1]), S_OK);
    link->ListPt = points;
    ASSERT_EQ(w.Diagram()->Add(link->Sym()), S_OK);
  }
  ::UpdateWindow(w.View()->GetSafeHwnd());
  ASSERT_EQ(Course(link), "[4400,2425,12400,1175] 4800,1800 12000,1800");
  kvtest::ExpectReadBackAsWritten(w, {kvtest::Moving(w, b, SSymSize(1200, 600))},
                                  kvtest::kReadPlaced | kvtest::kReadWhole);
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

