// Editing sessions played one after the other in one process: a session
// behaves as one played alone does, whatever an earlier one did and left
// behind (its windows closed, the session itself still open). What a step
// leaves in the process for later ones is checked where it lives: the link
// router holds no symbol to route once a step has ended (one left there, a
// dialog's sample say, would decide whether the links of a later change,
// of this session or another, are routed, by its address among theirs).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kvcore/sdlg.h"
#include "kvrep/srepsession.h"
#include "support/canonical_dump.h"
#include "support/diagram_fixture.h"
#include "support/edit_input.h"
#include "support/editing_windows.h"
#include "support/tools_fixture.h"
#include "sym/dialogs/symdlgcolor.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symviewedit.h"
#include "sym/layout/symedgerouter.h"
#include "sym/tools/symtoollink.h"
#include "win/commdlg.h"
#include "win/winctrl.h"

namespace {

using D = SSymSelectionDispatch;
using V = SSymViewEdit;

// A session of its own with two editing windows side by side in the frame,
// each over a diagram of the session.
class EditingSession : public TEditingWindows {
 public:
  using TEditingWindows::TEditingWindows;
  ~EditingSession() {
    CloseWindows();
    SCurrentContextChange outside(static_cast<ISRepSession*>(m_session), nullptr);
    for (SSymDiagramImpl* d : m_d)
      for (SSymBase* s : LiveSymbols(d, false))
        if (auto* l = dynamic_cast<SSymLinkBase*>(s)) {
          l->DetachEnd(0);
          l->DetachEnd(1);
        }
  }
  EditingSession(const EditingSession&) = delete;
  EditingSession& operator=(const EditingSession&) = delete;

  // A rectangle drawn with the rectangle tool from `from` to `to`.
  void Rectangle(unsigned w, POINT from, POINT to) {
    Activate(w);
    ChooseCommand(m_v[w], V::CmdToolFirst + 6);
    EXPECT_TRUE(PlayInWindow(m_v[w], DragScript(from, to)));
    ChooseCommand(m_v[w], V::CmdToolPointer);
    Ended("a rectangle drawn");
  }
  // A link drawn with the link tool from one point to another.
  void Link(unsigned w, POINT from, POINT to) {
    Activate(w);
    m_v[w]->SetTool(&SSymToolLinkSym::__clsinf, 0);
    EXPECT_TRUE(PlayInWindow(m_v[w], DragScript(from, to)));
    ChooseCommand(m_v[w], V::CmdToolPointer);
    Ended("a link drawn");
  }
  void Command(unsigned w, UINT id) {
    Activate(w);
    ChooseCommand(m_v[w], id);
    Ended("a menu command");
  }
  // The selection filled with a colour chosen in the colour dialog of the
  // fill page.
  void Fill(unsigned w, COLORREF color) {
    Activate(w);
    KvDialogReset();
    KvQueueColorDialogAnswer({true, color});
    KvDialogAnswer answer;
    answer.ok = true;
    answer.actions = {KvPick(SSymDlgColor::WellId, CW_DIALOGCELL)};
    KvQueueDialogAnswer(answer);
    ChooseCommand(m_v[w], D::CmdFormatFill);
    KvDialogReset();
    Ended("the fill");
  }
  std::string Dumps() {
    TObjectNames names;
    return "first\n" + CanonicalDump(m_d[0], names) + "second\n" + CanonicalDump(m_d[1], names);
  }

 private:
  // After a step: nothing is left to route for a later one.
  static void Ended(const char* step) {
    EXPECT_EQ(SSymEdgeRouter::Instance().GetCount(), 0) << step << " left symbols to route";
  }
};

class SecondSessionTest : public ToolsFixture {
 protected:
  void SetUp() override {
    ToolsFixture::SetUp();
    KvDialogReset();
  }
  void TearDown() override {
    KvDialogReset();
    ToolsFixture::TearDown();
  }
};

const POINT kCorners[][2] = {{{20, 30}, {80, 70}},   {{150, 120}, {210, 170}}, {{60, 200}, {130, 250}},
                             {{250, 40}, {320, 90}}, {{280, 190}, {350, 260}}};

POINT Centre(const POINT (&c)[2]) { return POINT{(c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2}; }

// The links of the dump that do not run in right angles (as the routing
// leaves them): a segment neither horizontal nor vertical.
std::string SlantedLinks(const std::string& dump) {
  std::istringstream lines(dump);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("SSymLinkSym") == std::string::npos) continue;
    std::istringstream points(line.substr(line.find(" points ") + 8));
    long x0 = 0, y0 = 0;
    char comma = 0;
    bool first = true;
    for (long x = 0, y = 0; points >> x >> comma >> y; first = false, x0 = x, y0 = y)
      if (!first && x != x0 && y != y0) {
        out += line + "\n";
        break;
      }
  }
  return out;
}

// The steps of a session: five rectangles, then in turns everything
// selected and filled with a colour of the colour dialog (whose sample
// shows the fill) and a link drawn from one rectangle to the next (routed
// when drawn), then all aligned to the top. The dumps after the links and
// at the end.
struct Played {
  std::string linked, aligned;
};
Played Steps(EditingSession& s) {
  Played played;
  for (const auto& c : kCorners) s.Rectangle(0, c[0], c[1]);
  for (int i = 0; i + 1 < 5; ++i) {
    s.Command(0, V::CmdSelectAll);
    s.Fill(0, RGB(200, 40 * i, 40));
    s.Link(0, Centre(kCorners[i]), Centre(kCorners[i + 1]));
  }
  played.linked = s.Dumps();
  s.Command(0, V::CmdSelectAll);
  s.Command(0, D::CmdAlignTop);
  played.aligned = s.Dumps();
  return played;
}

TEST_F(SecondSessionTest, ALaterSessionEndsInTheDiagramsOfOnePlayedAlone) {
  Played alone;
  {
    EditingSession s(m_frame);
    alone = Steps(s);
  }
  EXPECT_EQ(SlantedLinks(alone.linked), "") << alone.linked;
  // A session with rectangles in both windows, whose windows close while
  // the session stays open.
  EditingSession first(m_frame);
  for (int i = 0; i < 5; ++i) first.Rectangle(i % 2, kCorners[i][0], kCorners[i][1]);
  first.CloseWindows();
  Played later;
  {
    EditingSession s(m_frame);
    later = Steps(s);
  }
  EXPECT_EQ(SlantedLinks(later.linked), "") << later.linked;
  EXPECT_EQ(DumpDifference(alone.linked, later.linked), "");
  EXPECT_EQ(DumpDifference(alone.aligned, later.aligned), "");
}

}  // namespace
