// A line's style given through its attribute in a step, as a host or a
// held-back change gives it: a polyline given a corner style takes the
// points, rectangle and state the style's setter gives it, and the step's
// undo and redo give back the points on either side of it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kvrep/srepsession.h"
#include "sym/diagram/symrectindex.h"
#include "sym/links/sympolyline.h"
#include "support/link_fixture.h"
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

}  // namespace
