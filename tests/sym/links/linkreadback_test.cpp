// Lines with labels, each in a small scene of its own drawn at an editing
// window, written with the repository's stream manager and read back into
// a diagram of the same kind opened in a window: the lines come back where
// they were, with the labels they had (none made for a text they lack),
// each label with its text and rectangle, and the diagram read answers an
// edit, its undo and its redo as the one written.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kvrep/srepsession.h"
#include "support/diagram_fixture.h"
#include "support/drawing_window.h"
#include "support/readback_diagram.h"
#include "support/tools_fixture.h"
#include "sym/links/symlinksym.h"
#include "sym/links/sympolyline.h"

namespace {

using W = TDrawingWindow;

class LineReadBack : public ToolsFixture {
 protected:
  void SetUp() override {
    ToolsFixture::SetUp();
    m_window = std::make_unique<W>(m_frame);
  }
  void TearDown() override {
    m_window.reset();
    ToolsFixture::TearDown();
  }
  std::unique_ptr<W> m_window;
};

// A text given to a line as a host gives it, in a step of its own, and the
// window painted after it.
void GiveText(W& w, SSymBase* line, LONG id, const char16_t* text) {
  {
    SRepCreateContext step(w.Session(), 1, 1, 0);
    EXPECT_EQ(line->SetAttribute(id, SRepVariant::Text(SString(text))), S_OK);
  }
  ::UpdateWindow(w.View()->GetSafeHwnd());
}

// Two boxes and a text link drawn from the first to the second.
SSymLinkSym* BoxesAndALink(W& w) {
  SSymBase* a = w.Draw(W::kRectangleTool, {1000, 3000}, {4400, 500});
  SSymBase* b = w.Draw(W::kRectangleTool, {12400, 3000}, {15000, 500});
  return dynamic_cast<SSymLinkSym*>(w.Link({a->GetClipRect(0, 0).GetCenter(), b->GetClipRect(0, 0).GetCenter()}));
}

// The first symbol of the diagram that is no line: a box a link ends on.
SSymBase* FirstBox(W& w) {
  for (SSymBase* s : w.Top())
    if (!dynamic_cast<SSymPolyBase*>(s)) return s;
  return nullptr;
}

struct Scene {
  const char* name;
  // Draws the scene; answers the symbol the edit after the read moves.
  std::function<SSymBase*(W&)> draw;
};

// A polyline (0,0) (6000,0) (6000,4800) drawn in the window and given the
// centre label "flow".
SSymPolyline* APolylineWithALabel(W& w) {
  SComOut<ISRepObject> made;
  EXPECT_EQ(w.Session()->CreateObject(CLSID_SSymPolyline, IID_ISRepObject, made.Void()), S_OK);
  auto* line = dynamic_cast<SSymPolyline*>(SRepObject::FromInterface(made.Get()));
  if (!line) return nullptr;
  {
    SRepCreateContext step(w.Session(), 1, 1, 0);
    line->SetListPt(SSymListPt{{0, 0}, {6000, 0}, {6000, 4800}}, 0, 0, 0);
    EXPECT_EQ(w.Diagram()->Add(line->Sym()), S_OK);
  }
  ::UpdateWindow(w.View()->GetSafeHwnd());
  GiveText(w, line, SymAttr::CtrText, u"flow");
  return line;
}

const Scene kScenes[] = {
    // The label was placed for the size its text gave it, smaller than the
    // one the window's drawing gave it, and the position read after the
    // rectangle moved the line by the difference: every point and the
    // rectangle came back moved.
    {"a polyline with a label", [](W& w) -> SSymBase* { return APolylineWithALabel(w); }},
    // Read, every text setter given the empty text the link wrote for a
    // label it lacks made a label.
    {"a text link without labels",
     [](W& w) -> SSymBase* {
       SSymLinkSym* link = BoxesAndALink(w);
       EXPECT_NE(link, nullptr);
       for (int i = 0; link && i < SSymLineTextHelper::TextCount; ++i) {
         EXPECT_EQ(link->GetLabel(i), nullptr);
       }
       return FirstBox(w);
     }},
    // The label dragged off the line by the pointer tool: the link's
    // rectangle was left without it (as no fit of the link leaves a label),
    // and read back the label stood where its stored offset put it for the
    // smaller size it had before a window drew it.
    {"a text link whose label was dragged",
     [](W& w) -> SSymBase* {
       SSymLinkSym* link = BoxesAndALink(w);
       if (!link) return nullptr;
       GiveText(w, link, SymAttr::CtrText, u"orders");
       ISSymbol* label = link->GetSubSymbol(0);
       if (!label) return nullptr;
       const SSymPoint c = label->GetClipRect(0, 0).GetCenter();
       w.Play(Click(w.At({8000, -3000})));  // nothing selected
       w.Play(DragScript(w.At(c), w.At({c.x + 600, c.y + 900})));
       EXPECT_NE(link->Record(0).offset, SSymPoint(0, 0)) << "the label was dragged";
       SSymRect all = link->m_rect;
       all.Normalize();
       SSymRect r = label->GetClipRect(0, 0);
       r.Normalize();
       EXPECT_EQ(Union(all, r), all) << "the link's rectangle takes in its dragged label";
       return FirstBox(w);
     }},
    // A label given a width, then its text, which wraps at that width: a
    // stream holds a link's texts before their widths, and read, the label
    // was measured for its text at no width and placed for that size.
    {"a text link whose label has a width",
     [](W& w) -> SSymBase* {
       SSymLinkSym* link = BoxesAndALink(w);
       if (!link) return nullptr;
       {
         SRepCreateContext step(w.Session(), 1, 1, 0);
         EXPECT_EQ(link->SetAttribute(SymAttr::CtrTxtWidth, SRepVariant::Long(1500)), S_OK);
       }
       GiveText(w, link, SymAttr::CtrText, u"orders and the billing of each");
       return FirstBox(w);
     }},
};

TEST_F(LineReadBack, ALineComesBackWithItsLabelsWhereTheyWere) {
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    m_window = std::make_unique<W>(m_frame);
    SSymBase* moved = scene.draw(*m_window);
    ASSERT_NE(moved, nullptr);
    kvtest::ExpectReadBackAsWritten<TPrefDiagram>(m_window->Diagram(), m_window->Session(), m_frame, moved);
  }
}

// The place of a label its line does not keep (moved with no offset kept,
// as a host may move a sub-object) is not in the file: read, the label
// stands in its place beside the line, and the position the file holds,
// measured around the label where it stood, does not move the line read.
TEST_F(LineReadBack, ThePositionReadMovesNoLine) {
  SSymPolyline* line = APolylineWithALabel(*m_window);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->GetLabel(0), nullptr);
  line->GetLabel(0)->MoveBy(SSymSize(0, 9000), 0);
  ASSERT_EQ(line->Record(0).offset, SSymPoint(0, 0));
  kvtest::ReadIntoDiagram<TPrefDiagram> back(m_window->Diagram());
  ASSERT_NE(back.diagram, nullptr);
  const std::vector<SSymBase*> read = LiveSymbols(back.diagram, true);
  ASSERT_EQ(read.size(), 1u);
  auto* got = dynamic_cast<SSymPolyline*>(read[0]);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->m_rect, line->m_rect);
  ASSERT_EQ(got->ListPt.GetCount(), line->ListPt.GetCount());
  for (int i = 0; i < line->ListPt.GetCount(); ++i) EXPECT_EQ(got->ListPt[i], line->ListPt[i]) << i;
}

}  // namespace
