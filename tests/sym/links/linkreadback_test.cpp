// Lines with labels, each in a small scene of its own drawn at an editing
// window, written with the repository's stream manager and read back into
// a diagram of the same kind opened in a window (placed there, and read
// whole): the lines come back where they were, with the labels they had
// (none made for a text they lack), each label with its text and
// rectangle, and the diagram read answers an edit, its undo and its redo as
// the one written.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/readback_scene.h"
#include "sym/links/symlinksym.h"
#include "sym/links/sympolyline.h"

namespace {

using W = ReadBackScene;

class LineReadBack : public ReadBackFixture {
 protected:
  void SetUp() override {
    ReadBackFixture::SetUp();
    m_window->UsePreferences();
  }
};

struct Scene {
  const char* name;
  // Draws the scene; answers the symbol the edit after the read moves.
  std::function<SSymBase*(W&)> draw;
};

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
     [](W& w) -> SSymBase* { return ALinkWithADraggedLabel(w) ? FirstBox(w) : nullptr; }},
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
       w.GiveText(link, SymAttr::CtrText, u"orders and the billing of each");
       return FirstBox(w);
     }},
};

TEST_F(LineReadBack, ALineComesBackWithItsLabelsWhereTheyWere) {
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    NewScene().UsePreferences();
    SSymBase* moved = scene.draw(*m_window);
    ASSERT_NE(moved, nullptr);
    kvtest::ExpectReadBackAsWritten(*m_window, {kvtest::Moving(*m_window, moved)},
                                    kvtest::kReadPlaced | kvtest::kReadWhole);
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
  kvtest::ReadBackCopy back(*m_window, kvtest::kReadPlaced);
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
