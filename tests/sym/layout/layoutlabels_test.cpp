// Labels after a layout: a label that lies on a box, on another label or
// over a crossing of two links moves to a clear place near its own line, a
// clear label stays where it is, the moves are one undo step with the rest
// of the layout, and what the labels keep clear of is sorted out of any
// symbols handed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kvrep/srepsession.h"
#include "support/label_clearance.h"
#include "support/link_fixture.h"
#include "sym/layout/symlayoutlabels.h"
#include "sym/links/symlinksym.h"

namespace {

// The distance from a point to a path.
double DistanceToPath(const std::vector<SSymPoint>& path, double x, double y) {
  double best = -1;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const double ax = path[i - 1].x, ay = path[i - 1].y, dx = path[i].x - ax, dy = path[i].y - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0;
    const double d = std::hypot(ax + t * dx - x, ay + t * dy - y);
    if (best < 0 || d < best) best = d;
  }
  return best;
}

bool Near(const SSymPoint& a, const SSymPoint& b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

class LayoutLabels : public LinkFixture {
 public:
  SSymRectangle* Put(const SSymRect& r) {
    SSymRectangle* b = PutBox(r);
    m_boxes.push_back(b);
    return b;
  }
  SSymLinkSym* Labelled(SSymBase* a, SSymBase* b, SSymListPt pts, const char16_t* text) {
    auto* l = dynamic_cast<SSymLinkSym*>(Link(a, b, pts, 0, CLSID_SSymLinkSym));
    EXPECT_NE(l, nullptr);
    l->InitialSym(l->Sym());
    m_diagram->Add(l->Sym());
    l->SetCtrText(SString(text));
    m_links.push_back(l);
    return l;
  }

 protected:
  std::vector<kvtest::DrawnLink> Drawn() {
    std::vector<kvtest::DrawnLink> out;
    for (SSymLinkSym* l : m_links) out.push_back(kvtest::ReadDrawnLink(l->Sym()));
    return out;
  }
  std::vector<std::string> Faults() {
    std::vector<SSymRect> boxes;
    for (SSymRectangle* b : m_boxes) boxes.push_back(b->GetClipRect(0, 0).Normalize());
    return kvtest::LabelFaults(Drawn(), boxes);
  }
  std::vector<SSymRect> LabelRects() {
    std::vector<SSymRect> out;
    for (SSymLinkSym* l : m_links) out.push_back(l->GetLabel(0)->GetClipRect(0, 0));
    return out;
  }
  // Clears the labels as a layout of every symbol does, in one step.
  int Clear() {
    SComTable<ISSymbol> all;
    for (SSymRectangle* b : m_boxes) all.Add(b->Sym());
    for (SSymLinkSym* l : m_links) all.Add(l->Sym());
    SComWrap<ISRepObject, &IID_ISRepObject> diagram(Diagram());
    SRepCreateContext step(diagram.Get(), 1, 1, 0);
    return SymLayoutClearLabels(Diagram(), all, all);
  }
  std::vector<SSymRectangle*> m_boxes;
  std::vector<SSymLinkSym*> m_links;
};

TEST_F(LayoutLabels, AMisplacedLabelMovesClearNearItsLineAndTheUndoTakesItBack) {
  // Each case stands in a band of its own, dy up.
  struct Case {
    const char* what;
    void (*make)(LayoutLabels&, LONG dy);
  };
  const Case cases[] = {
      {"a box over the middle of the line",
       [](LayoutLabels& t, LONG dy) {
         SSymRectangle* a = t.Put(SSymRect(0, 2000 + dy, 2000, dy));
         SSymRectangle* b = t.Put(SSymRect(30000, 2000 + dy, 32000, dy));
         t.Put(SSymRect(12000, 6000 + dy, 20000, -4000 + dy));
         t.Labelled(a, b, SSymListPt{{1000, 1000 + dy}, {31000, 1000 + dy}}, u"passes a box");
       }},
      {"two lines crossing under both labels",
       [](LayoutLabels& t, LONG dy) {
         SSymRectangle* a = t.Put(SSymRect(0, 2000 + dy, 2000, dy));
         SSymRectangle* b = t.Put(SSymRect(30000, 2000 + dy, 32000, dy));
         SSymRectangle* c = t.Put(SSymRect(15000, 16000 + dy, 17000, 14000 + dy));
         SSymRectangle* d = t.Put(SSymRect(15000, -14000 + dy, 17000, -16000 + dy));
         t.Labelled(a, b, SSymListPt{{1000, 1000 + dy}, {31000, 1000 + dy}}, u"across");
         t.Labelled(c, d, SSymListPt{{16000, 15000 + dy}, {16000, -15000 + dy}}, u"down");
         // Far away and clear: it stays.
         SSymRectangle* e = t.Put(SSymRect(0, 42000 + dy, 2000, 40000 + dy));
         SSymRectangle* f = t.Put(SSymRect(30000, 42000 + dy, 32000, 40000 + dy));
         t.Labelled(e, f, SSymListPt{{1000, 41000 + dy}, {31000, 41000 + dy}}, u"aside");
       }},
  };
  LONG dy = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t first = m_links.size();
    c.make(*this, dy);
    dy += 100000;
    ASSERT_FALSE(Faults().empty()) << "the fixture shows the fault";
    const std::vector<SSymRect> before = LabelRects();
    const int steps = m_session->GetUndoCount();
    EXPECT_GT(Clear(), 0);
    EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
    std::string faults;
    for (const std::string& f : Faults()) faults += "\n  " + f;
    EXPECT_EQ(faults, "");
    const std::vector<kvtest::DrawnLink> drawn = Drawn();
    const std::vector<SSymRect> after = LabelRects();
    for (std::size_t i = first; i < m_links.size(); ++i) {
      const SSymPoint centre = after[i].GetCenter();
      EXPECT_LT(DistanceToPath(drawn[i].path, centre.x, centre.y), 4000) << drawn[i].name << " stays by its line";
      if (drawn[i].name == "aside") {
        EXPECT_TRUE(Near(after[i].GetCenter(), before[i].GetCenter())) << "a clear label stays";
      }
    }
    // A label takes its size as it draws (about its centre, to a unit):
    // the step's record is of places.
    auto same = [](const std::vector<SSymRect>& a, const std::vector<SSymRect>& b) {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!Near(a[i].GetCenter(), b[i].GetCenter())) return false;
      return true;
    };
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_TRUE(same(LabelRects(), before));
    ASSERT_EQ(m_session->Redo(), S_OK);
    EXPECT_TRUE(same(LabelRects(), after));
    // The label keeps its place as its line's: a move of the line takes it
    // along.
    SSymLinkSym* l = m_links[first];
    SSymListPt moved = l->ListPt;
    for (int i = 0; i < moved.GetCount(); ++i) moved[i] = SSymPoint(moved[i].x, moved[i].y + 500);
    l->SetListPt(moved, 0, 0, 0);
    EXPECT_EQ(l->GetLabel(0)->GetClipRect(0, 0).GetCenter(),
              SSymPoint(after[first].GetCenter().x, after[first].GetCenter().y + 500));
  }
}

// Only the labels of links with an end among the moved symbols move; links,
// hidden symbols and symbols that hold others (a frame drawn around the
// drawing) are no boxes to keep clear of.
TEST_F(LayoutLabels, OnlyTheLaidOutLinksLabelsMoveAndAFrameIsNoObstacle) {
  SSymRectangle* a = Put(SSymRect(0, 2000, 2000, 0));
  SSymRectangle* b = Put(SSymRect(30000, 2000, 32000, 0));
  SSymRectangle* block = Put(SSymRect(12000, 6000, 20000, -4000));
  SSymRectangle* frame = PutBox(SSymRect(-5000, 20000, 40000, -20000));
  Labelled(a, b, SSymListPt{{1000, 1000}, {31000, 1000}}, u"passes a box");
  const std::vector<SSymRect> before = LabelRects();
  SComTable<ISSymbol> scope, none;
  for (ISSymbol* s : {a->Sym(), b->Sym(), block->Sym(), frame->Sym(), m_links[0]->Sym()}) scope.Add(s);
  EXPECT_EQ(SymLayoutClearLabels(Diagram(), scope, none), 0);
  EXPECT_EQ(LabelRects(), before) << "nothing was laid out";
  SComTable<ISSymbol> moved;
  moved.Add(a->Sym());
  EXPECT_EQ(SymLayoutClearLabels(Diagram(), scope, moved), 1);
  EXPECT_TRUE(Faults().empty());
  EXPECT_EQ(SymLayoutClearLabels(nullptr, scope, moved), 0) << "no diagram";
}

}  // namespace
