// A line's style given through its attribute in a step, as a host or a
// held-back change gives it: a polyline given a corner style takes the
// points, rectangle and state the style's setter gives it, and the step's
// undo and redo give back the points on either side of it; a style that
// changes what a line covers without moving its points moves it in the
// diagram's spatial index, after the step, its undo and its redo.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "kvrep/srepsession.h"
#include "sym/diagram/symrectindex.h"
#include "sym/links/symlinksym.h"
#include "sym/links/sympolyline.h"
#include "support/link_fixture.h"
#include "support/recording_canvas.h"
#include "support/symbol_state.h"

namespace {

class LineStyleAttribute : public LinkFixture {
 protected:
  SSymRectIndex* Index() { return m_diagram->GetRectIndex(); }
  // A polyline along pts in the diagram, made outside any step.
  SSymPolyline* PutPolyline(const SSymListPt& pts) {
    auto* p = New<SSymPolyline>(CLSID_SSymPolyline);
    {
      SCurrentContextChange outside(Session(), nullptr);
      p->SetListPt(pts, 0, 0, 0);
      p->InitialSym(p->Sym());
    }
    m_diagram->Add(p->Sym());
    return p;
  }
  // The style given through the attribute, in a step of its own.
  static void GiveStyle(SSymPolyBase* line, LONG style) {
    SRepCreateContext step(line->Obj());
    ASSERT_EQ(line->SetAttribute(SymAttr::LineStyle, SRepVariant::Long(style)), S_OK);
  }
  // Every attribute of the symbol, its dates left out.
  static std::string Attributes(SSymBase* s) {
    std::set<SRepObject*> seen;
    return AttributesText(*SessionState::Take(s, seen).objects.at(s));
  }
};

TEST_F(LineStyleAttribute, ACornerStyleReshapesTheLineAsItsSetterDoesAndTheStepGivesThePointsBack) {
  const struct {
    const char* name;
    SSymListPt points;
    LONG style;
  } cases[] = {
      {"a diagonal, corners", {{0, 0}, {6000, 4000}}, SSymLineStyle::Corner},
      {"a diagonal, round corners", {{0, 0}, {6000, 4000}}, SSymLineStyle::RoundCorner},
      {"a bend, then a diagonal, corners", {{0, 0}, {3000, 0}, {9000, 5000}}, SSymLineStyle::Corner},
      {"a bend, then a diagonal, round corners", {{0, 0}, {3000, 0}, {9000, 5000}}, SSymLineStyle::RoundCorner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SSymPolyline* given = PutPolyline(c.points);
    SSymPolyline* set = PutPolyline(c.points);
    const SSymRect before = given->m_rect;
    const std::string stateBefore = Attributes(given);
    ASSERT_EQ(SComWrap<ISSymLine>(set->Sym())->SetLineStyle(c.style, 0), S_OK);
    ASSERT_NE(set->ListPt, c.points) << "the style reshapes the line";
    GiveStyle(given, c.style);
    auto expectAsSet = [&](const char* when) {
      EXPECT_EQ(given->ListPt, set->ListPt) << when;
      EXPECT_EQ(given->m_rect, set->m_rect) << when;
      EXPECT_EQ(Attributes(given), Attributes(set)) << when;
      EXPECT_TRUE(Index()->IsConsistent()) << when;
    };
    expectAsSet("the step");
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(given->ListPt, c.points);
    EXPECT_EQ(given->m_rect, before);
    EXPECT_EQ(Attributes(given), stateBefore);
    EXPECT_TRUE(Index()->IsConsistent());
    ASSERT_EQ(m_session->Redo(), S_OK);
    expectAsSet("the redo");
  }
}

// The index narrows a line to the boxes of its segments: a curve answers
// within the hull of its points, and a line with perpendicular arrowheads
// bends off its points at its ends, where the index must not leave it out.
// The walk over every symbol and the index answer alike at a point only
// the new style reaches, and the index keeps its test's consistency, after
// the step, its undo and its redo.
TEST_F(LineStyleAttribute, TheSpatialIndexFollowsWhatTheStyleCovers) {
  SSymBase* a = PutBox(SSymRect(0, 2000, 2000, 0));
  SSymBase* b = PutBox(SSymRect(8000, 7000, 10000, 5000));
  const struct {
    const char* name;
    std::function<SSymPolyBase*()> make;
    LONG style;
    // A point where the line answers in the new style only.
    std::function<SSymPoint(SSymPolyBase*)> reached;
  } cases[] = {
      {"a stepped line made a curve",
       [&]() -> SSymPolyBase* { return PutPolyline({{0, 0}, {40000, 0}, {40000, 40000}, {80000, 40000}}); },
       SSymLineStyle::Bezier,
       // Halfway along the curve's first piece (from the first point to the
       // middle of the second segment), 2,500 off the first segment.
       [](SSymPolyBase*) { return SSymPoint(35000, 2500); }},
      {"a diagonal link given perpendicular arrowheads",
       [&]() -> SSymPolyBase* {
         SSymLinkBase* l = Link(a, b, {{1000, 1000}, {9000, 6000}}, 0, CLSID_SSymLinkSym);
         {
           SCurrentContextChange outside(Session(), nullptr);
           l->SetArrow(4 | 8, 2, 0);
           l->RecomputeClipRect(0, 0);
         }
         m_diagram->Add(l->Sym());
         return l;
       },
       SSymLineStyle::NormalPerpendicularArrow,
       // A quarter of the way along the middle of the line as drawn, between
       // the bends at its ends, some 400 off the stored points' straight line.
       [](SSymPolyBase* l) {
         SSymListPt drawn = l->ListPt;
         l->ConstructTempListPt(&drawn, 0);
         const SSymPoint p = drawn[1], q = drawn[2];
         return SSymPoint(p.x + (q.x - p.x) / 4, p.y + (q.y - p.y) / 4);
       }},
  };
  RecordingCanvas canvas;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SSymPolyBase* line = c.make();
    ASSERT_TRUE(Index()->IsConsistent());
    const LONG before = line->LineStyle;
    GiveStyle(line, c.style);
    // The index is asked first: a walk asks every line, which may have it
    // take their keys afresh.
    EXPECT_TRUE(Index()->IsConsistent()) << "the step";
    const SSymPoint at = c.reached(line);
    std::vector<SSymRectIndex::Found> all;
    Index()->CollectAll(all);
    auto expectTheWalksAnswer = [&](const char* when, bool reached) {
      EXPECT_TRUE(Index()->IsConsistent()) << when;
      ISSymbol* indexed = Index()->HitTest(canvas, at, nullptr);
      ISSymbol* walk = SSymRectIndex::HitWalk(canvas, at, nullptr, all);
      EXPECT_EQ(indexed, walk) << when;
      EXPECT_EQ(walk == line->Sym(), reached) << when;
    };
    expectTheWalksAnswer("the step", true);
    ASSERT_EQ(m_session->Undo(), S_OK);
    ASSERT_EQ(line->LineStyle, before);
    expectTheWalksAnswer("the undo", false);
    ASSERT_EQ(m_session->Redo(), S_OK);
    ASSERT_EQ(line->LineStyle, c.style);
    expectTheWalksAnswer("the redo", true);
  }
}

}  // namespace
