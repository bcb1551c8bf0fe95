// Labels as a reader sees them on the host's other sheets: the sample sheet
// (drawn by hand) and the editing session's model after the auto-layout
// command. No label lies on a box, an arrowhead, another label or a
// crossing of two links.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apps/symhost/model/modelsheet.h"
#include "apps/symhost/session/sessionsheet.h"
#include "apps/symhost/sheets/samplesheet.h"
#include "kvrep/srepsession.h"
#include "support/host_session.h"
#include "support/label_clearance.h"
#include "support/recording_canvas.h"
#include "support/temp_files.h"
#include "sym/symbol/symintflink.h"
#include "win/winreg.h"

namespace {

// The faults of the links' labels among the symbols: the boxes are the
// symbols that are no lines and hold no other.
std::string Faults(const std::vector<ISSymbol*>& symbols, std::size_t* labels) {
  std::vector<kvtest::DrawnLink> links;
  std::vector<SSymRect> all, boxes;
  *labels = 0;
  for (ISSymbol* s : symbols) {
    if (!SComWrap<ISSymLink>(s).IsNull()) {
      links.push_back(kvtest::ReadDrawnLink(s));
      *labels += links.back().labels.size();
    } else if (SComWrap<ISSymPolyline>(s).IsNull() && !s->IsHidden()) {
      all.push_back(s->GetClipRect(0, 0).Normalize());
    }
  }
  for (const SSymRect& r : all)
    if (std::none_of(all.begin(), all.end(), [&](const SSymRect& o) {
          return !(o == r) && o.x1 >= r.x1 && o.x2 <= r.x2 && o.y1 <= r.y1 && o.y2 >= r.y2;
        }))
      boxes.push_back(r);
  std::string out;
  for (const std::string& f : kvtest::LabelFaults(links, boxes)) out += "\n  " + f;
  return out;
}

TEST(HostSheetLabels, TheSampleSheetsLabelsAreClear) {
  KvRegReset();
  SHostDiagram diagram;
  SBuildSampleSheet(diagram);
  RecordingCanvas canvas;
  diagram.Draw(canvas);
  std::size_t labels = 0;
  EXPECT_EQ(Faults(diagram.Symbols(), &labels), "");
  EXPECT_GE(labels, 5u) << "the links' labels are measured";
  KvRegReset();
}

TEST(HostSheetLabels, TheSessionsModelAfterTheLayoutCommandHasItsLabelsClear) {
  KvRegReset();
  kvtest::TempDir dir("sessionlabels");
  SHostDiagram model;
  std::unique_ptr<SHostEditSession> session;
  SHostSessionAction layout;
  ASSERT_TRUE(kvtest::OpenBeforeTheLayoutCommand(model, dir.path.string(), session, layout));
  session->Play(layout);
  RecordingCanvas canvas;
  model.Draw(canvas);
  std::size_t labels = 0;
  EXPECT_EQ(Faults(model.Symbols(), &labels), "");
  EXPECT_GE(labels, 8u);
  KvRegReset();
}

}  // namespace
