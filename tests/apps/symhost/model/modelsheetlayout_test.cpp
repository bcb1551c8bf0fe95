// The sample model's layout as a reader sees it: no link label lies over a
// crossing of two links, an arrowhead or an entity's box, no arrowhead
// reaches into a box (over its compartments' texts), and every link is long
// enough between its symbols to show its arrowhead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "apps/symhost/model/hostmodelsyms.h"
#include "apps/symhost/model/modelsheet.h"
#include "apps/symhost/diagramholder.h"
#include "support/label_clearance.h"
#include "support/recording_canvas.h"
#include "sym/links/symarrow.h"
#include "sym/links/symlinksym.h"
#include "win/winreg.h"

namespace {

using kvtest::DrawnLink;

class ModelSheetLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    KvRegReset();
    SBuildModelSheet(m_holder);
    // Drawn once: the arrowheads take their places while they draw.
    RecordingCanvas canvas;
    m_holder.Draw(canvas);
    for (ISSymbol* s : m_holder.Symbols()) {
      if (!dynamic_cast<SSymLinkSym*>(SSymBase::FromInterface(s))) continue;
      DrawnLink d = kvtest::ReadDrawnLink(s);
      if (d.path.size() >= 2) m_links.push_back(d);
    }
    for (ISSymbol* s : m_holder.Symbols())
      if (auto* e = dynamic_cast<SHostEntitySym*>(SSymBase::FromInterface(s))) {
        SSymRect r = e->m_rect;
        r.Normalize();
        m_boxes.push_back({r, e});
      }
  }
  void TearDown() override { KvRegReset(); }

  struct Box {
    SSymRect rect;
    SHostEntitySym* entity;
  };
  SHostDiagram m_holder;
  std::vector<DrawnLink> m_links;
  std::vector<Box> m_boxes;
};

std::string Lines(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += "\n  " + f;
  return out;
}

// No label lies over a crossing of two links (the bridge drawn there), an
// arrowhead, an entity's box or another label.
TEST_F(ModelSheetLayout, NoLabelCoversACrossingAnArrowheadABoxOrALabel) {
  ASSERT_GE(m_links.size(), 9u);
  ASSERT_GE(m_boxes.size(), 9u) << "the entities of the model and of the merged block";
  std::vector<SSymRect> boxes;
  for (const Box& b : m_boxes) boxes.push_back(b.rect);
  EXPECT_EQ(Lines(kvtest::LabelFaults(m_links, boxes)), "");
  std::vector<std::string> labels;
  for (const DrawnLink& l : m_links)
    for (const kvtest::DrawnLabel& label : l.labels) labels.push_back(label.text);
  for (const char* name : {"places", "lists", "schedules"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end()) << name << " is measured";
}

// An arrowhead stops at the edge of the box it points at: one reaching more
// than a pixel into a box covers the first letters of its texts.
TEST_F(ModelSheetLayout, NoArrowheadReachesIntoABox) {
  std::vector<SSymRect> boxes;
  for (const Box& b : m_boxes) boxes.push_back(b.rect);
  EXPECT_EQ(Lines(kvtest::ArrowheadFaults(m_links, boxes)), "");
}

TEST_F(ModelSheetLayout, EveryLinkIsLongerThanItsArrowhead) {
  for (const DrawnLink& l : m_links) {
    if (l.arrows.empty()) continue;
    EXPECT_GT(kvtest::PathLength(l.path), l.arrowLength) << "\"" << l.name << "\"";
  }
}

}  // namespace
