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

// Ellipses laid out automatically, the link between two of them running
// straight; one resized by a corner so that its centre lies a little off
// the other's and moved with the arrow keys; then the link given
// right-angled corners: it runs with a short jog. Read back, the corner
// style squared the course anew and made it a straight line whose ends
// had both moved.
TEST_F(DrawnReadBack, ALinkWithCornersKeepsItsCourse) {
  W& w = *m_window;
  w.Draw(W::kRectangleTool, {-9000, 6000}, {-7000, 4500});
  SSymBase* from = w.Draw(W::kEllipseTool, {-3000, 6000}, {-600, 4500});
  SSymBase* to = w.Draw(W::kEllipseTool, {-3000, 1500}, {-600, 0});
  w.Draw(W::kEllipseTool, {1200, 3800}, {3600, 2300});
  SSymLinkBase* link = w.Link({from->GetClipRect(0, 0).GetCenter(), to->GetClipRect(0, 0).GetCenter()});
  ASSERT_NE(link, nullptr);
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
  ASSERT_EQ(link->LineStyle, 1);
  // A jog of less than 75 units, which the corner style's own squaring
  // takes out.
  ASSERT_EQ(link->ListPt.GetCount(), 4) << Course(link);
  EXPECT_NE(link->ListPt[0].y, link->ListPt[3].y) << Course(link);
  EXPECT_LT(std::labs(link->ListPt[0].y - link->ListPt[3].y), 75) << Course(link);
  ExpectReadBackAsDrawn(from);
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

