// The main job's editing session: each step of its script changes what its
// title says and nothing else, as one undo step; undo and redo are titled
// with the step they take back; the window's picture follows every step;
// the sheet is written in four formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "apps/symhost/model/modelsheet.h"
#include "apps/symhost/hostviewpng.h"
#include "apps/symhost/session/sessionsheet.h"
#include "kvcore/sdlg.h"
#include "support/host_session.h"
#include "support/outside_readers.h"
#include "support/temp_files.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symintflink.h"
#include "win/winmsgbox.h"
#include "win/winuser.h"
#include "win/winreg.h"

namespace {

using Symbols = std::vector<SHostSessionSymbol>;

bool Apart(const SSymRect& a, const SSymRect& b) {
  return a.GetMaxX() < b.GetMinX() || b.GetMaxX() < a.GetMinX() || a.GetMaxY() < b.GetMinY() ||
         b.GetMaxY() < a.GetMinY();
}

bool SameRoute(const SSymListPt& a, const SSymListPt& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The symbols whose field differs between two steps, by index.
template <class Field>
std::vector<std::size_t> Changed(const Symbols& before, const Symbols& after, Field field) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (!field(before[i], after[i])) out.push_back(i);
  return out;
}
bool SameRect(const SHostSessionSymbol& a, const SHostSessionSymbol& b) { return a.rect == b.rect; }
bool SameFill(const SHostSessionSymbol& a, const SHostSessionSymbol& b) { return a.fill == b.fill; }
bool SameShadow(const SHostSessionSymbol& a, const SHostSessionSymbol& b) { return a.shadowStyle == b.shadowStyle; }
bool SameLine(const SHostSessionSymbol& a, const SHostSessionSymbol& b) { return SameRoute(a.route, b.route); }

std::vector<std::size_t> SelectedIn(const Symbols& s) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i].selected) out.push_back(i);
  return out;
}

class HostSessionSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    KvRegReset();
    KvDialogReset();
    KvClearMessageBoxLog();
    KvSetMessageBoxQuiet(true);
  }
  void TearDown() override {
    KvDialogReset();
    KvClearMessageBoxLog();
    KvRegReset();
  }
};

TEST_F(HostSessionSheet, EachStepDoesWhatItsTitleSaysAsOneUndoStep) {
  kvtest::TempDir dir("sessionsteps");
  SHostDiagram model;
  std::string error;
  const std::vector<SHostSessionStep> steps = SHostPlaySession(model, dir.path.string(), error);
  ASSERT_EQ(steps.size(), 35u) << error;
  const char16_t* const titles[] = {
      u"The model in an editing window",
      u"Fill colour of two entities, through the format sheet",
      u"3D shadow of the same entities, through the format sheet",
      u"Auto-layout of the model: Hierarchical, Top to Bottom",
      u"Move an entity, its links re-routed",
      u"Undo Move an entity, its links re-routed",
      u"Redo Move an entity, its links re-routed",
      u"Rubber band around two entities, with the pointer tool",
      u"Drag-move of the selection, with the pointer tool",
      u"Undo Drag-move of the selection, with the pointer tool",
      u"Resize of an entity by its corner handle",
      u"Keyboard move of the entity, Right arrow",
      u"Undo Keyboard move of the entity, Right arrow",
      u"Redo Keyboard move of the entity, Right arrow",
      u"Align the tops of two entities",
      u"Group the two aligned entities",
      u"Bring an entity outside the group to the front",
      u"Select what an entity is connected to: its relations and their far ends",
      u"Protect the entity: it leaves the selection",
      u"Select all and move: the protected entity is neither selected nor moved",
      u"Unprotect every symbol: the entity alone is selected",
      u"A new box, pulled open with the rectangle tool",
      u"A text, clicked with the text tool",
      u"A link between two entities, drawn with the link tool",
      u"Group the new box and the text",
      u"Copy the group",
      u"Paste: the copy lands on the group, selected",
      u"Undo Paste: the copy lands on the group, selected",
      u"Redo Paste: the copy lands on the group, selected",
      u"Drag the copy with Shift into a second window: it moves there (right)",
      u"Delete the copy in the second window",
      u"Rename an attribute in place: a new name typed in its field, Enter",
      u"Format painter: the format of a shadowed entity copied onto another",
      u"Right click on an entity: Select Connected Symbols, from its context menu",
      u"Print the selection: a relation and its two entities (session-print.pdf)",
  };
  const int undo[] = {0, 1, 1, 1, 1, -1, 1, 0, 1, -1, 1, 1, -1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, -1, 1, 1, 1, 1, 1, 0, 0},
            redo[] = {0, 0, 0, 0, 0, 1, -1, 0, 0, 1, -1, 0, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i].title, SString(titles[i]));
    EXPECT_TRUE(steps[i].ok);
    EXPECT_EQ(steps[i].undoDelta, undo[i]);
    EXPECT_EQ(steps[i].redoDelta, redo[i]);
    EXPECT_GT(steps[i].picture.width, 100);
    EXPECT_GT(steps[i].picture.height, 100);
    ASSERT_EQ(steps[i].symbols.size(), steps[0].symbols.size());
    // Every step changed what the window shows, but a copy to the
    // clipboard, which changes nothing.
    if (i > 0 && steps[i].title != SString(u"Copy the group")) {
      EXPECT_NE(steps[i].picture.px, steps[i - 1].picture.px);
    }
  }
  // The sheets wrote without a refusal, and the dialogs played every action.
  EXPECT_TRUE(KvMessageBoxLog().empty());
  for (const KvDialogCall& call : KvDialogCalls()) {
    EXPECT_EQ(call.result, IDOK) << call.caption.ToUtf8();
    EXPECT_EQ(std::count(call.actions.begin(), call.actions.end(), 0u), std::ptrdiff_t(call.actions.size()))
        << call.caption.ToUtf8();
  }
  const Symbols &start = steps[0].symbols, &filled = steps[1].symbols, &shadowed = steps[2].symbols,
                &laid = steps[3].symbols, &moved = steps[4].symbols, &undone = steps[5].symbols,
                &redone = steps[6].symbols, &banded = steps[7].symbols, &dragged = steps[8].symbols,
                &dragUndone = steps[9].symbols, &resized = steps[10].symbols, &keyed = steps[11].symbols,
                &keyUndone = steps[12].symbols, &keyRedone = steps[13].symbols;
  const std::size_t links = std::size_t(std::count_if(start.begin(), start.end(), [](auto& s) { return s.link; }));
  ASSERT_GE(start.size() - links, 4u);
  ASSERT_GE(links, 3u);

  // The fill: the two selected entities took one new colour; nothing else changed.
  const std::vector<std::size_t> two = SelectedIn(filled);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(Changed(start, filled, SameFill), two);
  EXPECT_NE(filled[two[0]].fill, start[two[0]].fill);
  EXPECT_EQ(filled[two[0]].fill, filled[two[1]].fill);
  EXPECT_TRUE(Changed(start, filled, SameRect).empty());
  EXPECT_TRUE(Changed(start, filled, SameShadow).empty());
  // The shadow: the same two in 3D, their fill kept.
  EXPECT_EQ(Changed(filled, shadowed, SameShadow), two);
  for (std::size_t i : two) EXPECT_EQ(shadowed[i].shadowStyle, 2);
  EXPECT_TRUE(Changed(filled, shadowed, SameFill).empty());
  // (A link on them may take another rectangle: the 3D outline moves where
  // its labels stand, as it moves its arrowheads.)
  for (std::size_t i : Changed(filled, shadowed, SameRect)) EXPECT_TRUE(shadowed[i].link) << i;

  // The layout moved the entities apart and routed the links, colours kept.
  EXPECT_FALSE(Changed(shadowed, laid, SameRect).empty());
  EXPECT_FALSE(Changed(shadowed, laid, SameLine).empty());
  EXPECT_TRUE(Changed(shadowed, laid, SameFill).empty());
  for (std::size_t i = 0; i < laid.size(); ++i)
    for (std::size_t j = i + 1; j < laid.size(); ++j)
      if (!laid[i].link && !laid[j].link) {
        EXPECT_TRUE(Apart(laid[i].rect, laid[j].rect)) << i << " " << j;
      }

  // The move: one entity by the offset; its links, and only they, re-routed
  // to end on their symbols where they now are.
  const std::vector<std::size_t> one = SelectedIn(moved);
  ASSERT_EQ(one.size(), 1u);
  const std::size_t m = one[0];
  SSymRect want = laid[m].rect;
  want.OffsetRect(kHostSessionMoveX, kHostSessionMoveY);
  EXPECT_EQ(moved[m].rect, want);
  std::vector<std::size_t> attached;
  for (std::size_t i = 0; i < moved.size(); ++i) {
    if (!moved[i].link) continue;
    SComWrap<ISSymLink> link(moved[i].symbol);
    ASSERT_FALSE(link.IsNull());
    bool touches = false;
    for (int end = 0; end < 2; ++end) {
      SComOut<ISSymbol> at;
      if (SUCCEEDED(link->GetAttachSym(end, &at)) && at.Get() == moved[m].symbol) touches = true;
    }
    if (!touches) continue;
    attached.push_back(i);
    const SSymListPt& route = moved[i].route;
    ASSERT_GE(route.GetCount(), 2);
    SSymRect near = moved[m].rect;
    near.Inflate(50, 50);
    EXPECT_TRUE(near.PtInRect(route[0]) || near.PtInRect(route[route.GetCount() - 1])) << i;
  }
  ASSERT_FALSE(attached.empty());
  EXPECT_EQ(Changed(laid, moved, SameLine), attached);
  EXPECT_EQ(Changed(laid, moved, SameRect).size(), 1 + attached.size());

  // Undo gives the laid-out model back; redo the moved one: the entities
  // where they were, every link on its route.
  for (const auto& [was, now] : {std::pair{&laid, &undone}, std::pair{&moved, &redone}}) {
    EXPECT_TRUE(Changed(*was, *now, SameLine).empty());
    EXPECT_TRUE(Changed(*was, *now, SameFill).empty());
    EXPECT_TRUE(Changed(*was, *now, SameShadow).empty());
    for (std::size_t i = 0; i < was->size(); ++i)
      if (!(*was)[i].link) {
        EXPECT_EQ((*was)[i].rect, (*now)[i].rect) << i;
      }
  }

  // The pointer tool: the band selected two entities and changed nothing.
  std::vector<std::size_t> band;
  for (std::size_t i : SelectedIn(banded))
    if (!banded[i].link) band.push_back(i);
  ASSERT_EQ(band.size(), 2u);
  EXPECT_TRUE(Changed(redone, banded, SameRect).empty());
  // The drag moved both by one offset, sideways, and kept them selected.
  const SSymRect &from0 = banded[band[0]].rect, &to0 = dragged[band[0]].rect;
  const LONG dx = to0.x1 - from0.x1, dy = to0.y1 - from0.y1;
  EXPECT_NE(dx, 0);
  for (std::size_t i : band) {
    SSymRect r = banded[i].rect;
    r.OffsetRect(dx, dy);
    EXPECT_EQ(dragged[i].rect, r) << i;
    EXPECT_TRUE(dragged[i].selected) << i;
  }
  // Its undo put every entity back.
  for (std::size_t i = 0; i < banded.size(); ++i)
    if (!banded[i].link) {
      EXPECT_EQ(dragUndone[i].rect, banded[i].rect) << i;
    }
  // The resize made one entity larger, its upper-left corner kept.
  std::vector<std::size_t> grown;
  for (std::size_t i = 0; i < resized.size(); ++i)
    if (!resized[i].link && !(resized[i].rect == dragUndone[i].rect)) grown.push_back(i);
  ASSERT_EQ(grown.size(), 1u);
  const SSymRect &was = dragUndone[grown[0]].rect, &now = resized[grown[0]].rect;
  EXPECT_GT(now.Width(), was.Width());
  EXPECT_GT(now.Height(), was.Height());
  // The upper-left corner stays, to a unit: a resize maps the symbol through
  // the whole-unit centres of its rectangles before and after, which may
  // round a side that stays by a unit (as the entity's height, fitted again
  // to its compartments after the resize, may round the top).
  EXPECT_NEAR(now.x1, was.x1, 1);
  EXPECT_NEAR(now.y1, was.y1, 1);

  // The arrow key moved the resized entity, and only it, to the right;
  // undo put it back, redo moved it again, exactly.
  const std::size_t k = grown[0];
  EXPECT_TRUE(keyed[k].selected);
  EXPECT_GT(keyed[k].rect.x1, resized[k].rect.x1);
  EXPECT_EQ(keyed[k].rect.y1, resized[k].rect.y1);
  EXPECT_EQ(keyed[k].rect.Width(), resized[k].rect.Width());
  for (std::size_t i = 0; i < keyed.size(); ++i)
    if (!keyed[i].link) {
      EXPECT_EQ(keyed[i].rect == resized[i].rect, i != k) << i;
      EXPECT_EQ(keyUndone[i].rect, resized[i].rect) << i;
      EXPECT_EQ(keyRedone[i].rect, keyed[i].rect) << i;
    }

  // The link tool's step (its own check is the new link's two ends) moved
  // none of the model's symbols and re-routed none of their links.
  const auto linked = std::find_if(steps.begin(), steps.end(), [](const SHostSessionStep& s) {
    return s.title == SString(u"A link between two entities, drawn with the link tool");
  });
  ASSERT_TRUE(linked != steps.end() && linked != steps.begin());
  EXPECT_TRUE(Changed((linked - 1)->symbols, linked->symbols, SameRect).empty());
  EXPECT_TRUE(Changed((linked - 1)->symbols, linked->symbols, SameLine).empty());
  // The format painter gave one entity the fill and 3D shadow of a
  // shadowed one; no other entity's fill or shadow changed.
  const auto paintStep = std::find_if(steps.begin(), steps.end(), [](const SHostSessionStep& s) {
    return s.title == SString(u"Format painter: the format of a shadowed entity copied onto another");
  });
  ASSERT_TRUE(paintStep != steps.end() && paintStep != steps.begin());
  const Symbols &beforePaint = (paintStep - 1)->symbols, &painted = paintStep->symbols;
  const std::vector<std::size_t> repainted = Changed(beforePaint, painted, SameFill);
  ASSERT_EQ(repainted.size(), 1u);
  EXPECT_EQ(painted[repainted[0]].shadowStyle, 2);
  EXPECT_EQ(painted[repainted[0]].fill, shadowed[two[0]].fill);
  for (std::size_t i : Changed(beforePaint, painted, SameShadow)) EXPECT_EQ(i, repainted[0]);
  // The print changed nothing of the model; a relation and its two
  // entities are selected.
  const Symbols &beforePrint = steps[steps.size() - 2].symbols, &printed = steps.back().symbols;
  EXPECT_TRUE(Changed(beforePrint, printed, SameRect).empty());
  EXPECT_TRUE(Changed(beforePrint, printed, SameLine).empty());
  const std::vector<std::size_t> chosen = SelectedIn(printed);
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_EQ(std::count_if(chosen.begin(), chosen.end(), [&](std::size_t i) { return printed[i].link; }), 1);
}

// The window after the layout command over the whole model shows what a
// window opened on the diagram then shows with the same selection, pixel
// for pixel: every moved symbol, its links and its handles where they are
// now, and nothing where they were.
TEST_F(HostSessionSheet, TheWindowAfterTheLayoutCommandIsWhatAFreshPaintShows) {
  kvtest::TempDir dir("sessionlayout");
  SHostDiagram model;
  std::unique_ptr<SHostEditSession> played;
  SHostSessionAction layout;
  ASSERT_TRUE(kvtest::OpenBeforeTheLayoutCommand(model, dir.path.string(), played, layout));
  SHostEditSession& session = *played;
  // What a window shows once its pending paints are done.
  auto picture = [&](SSymView& view) {
    ::UpdateWindow(view.GetSafeHwnd());
    const std::string path = (dir.path / "window.png").string();
    KvImage image;
    EXPECT_TRUE(KvSaveWindowPng(view.GetSafeHwnd(), path.c_str()));
    EXPECT_TRUE(KvReadImageFile(path, image));
    return image;
  };
  ASSERT_TRUE(layout.run(session)) << "the layout ran";
  SHostFitDiagramWindow(model, session.View());
  const KvImage shown = picture(session.View());
  // A window opened on the diagram now, fitted and selecting the same.
  SHostEditSession other(model, dir.path.string());
  std::string error;
  ASSERT_TRUE(other.Open(error)) << error;
  SSymSelection* was = session.View().GetSelection();
  for (int i = 0; i < was->GetCount(); ++i) other.View().GetSelection()->Add(was->GetAt(i), 1);
  SHostFitDiagramWindow(model, other.View());
  ::InvalidateRect(other.View().GetSafeHwnd(), nullptr, TRUE);
  const KvImage fresh = picture(other.View());
  ASSERT_FALSE(shown.px.empty());
  ASSERT_EQ(shown.width, fresh.width);
  ASSERT_EQ(shown.height, fresh.height);
  std::size_t differ = 0;
  for (std::size_t i = 0; i < shown.px.size(); ++i) differ += shown.px[i] != fresh.px[i];
  EXPECT_EQ(differ, 0u);
}

TEST_F(HostSessionSheet, WrittenInFourFormats) {
  kvtest::TempDir dir("sessionsheet");
  std::vector<SHostExportedFile> written;
  std::string error;
  ASSERT_TRUE(SHostWriteSessionSheet(dir.path.string(), "session", written, error)) << error;
  std::vector<std::string> names;
  for (const SHostExportedFile& f : written) {
    EXPECT_GT(f.size, 0u) << f.path;
    names.push_back(kvtest::fs::path(f.path).filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"session-print.pdf", "session.emf", "session.pdf", "session.png",
                                             "session.svg", "session_svg_Files"}));
  // The window's pictures passed through working files that are gone.
  EXPECT_EQ(dir.Files(), names);
  KvImage sheet;
  ASSERT_TRUE(KvReadImageFile((dir.path / "session.png").string(), sheet));
  // Eleven panels two to a row: six rows, each at least a window tall.
  EXPECT_GT(sheet.height, 6 * 300);
  EXPECT_GT(sheet.width, 2 * 300);
  // The printing step's document: a PDF of the selection's pages, the
  // relation and its two entities on them.
  const kvtest::fs::path printed = dir.path / "session-print.pdf";
  EXPECT_EQ(kvtest::ReadFile(printed).substr(0, 5), "%PDF-");
  if (!kvtest::HaveTool("pdfinfo")) GTEST_SKIP() << "no PDF reader";
  EXPECT_EQ(kvtest::PdfPages(printed), 1);
}

TEST_F(HostSessionSheet, AFolderThatCannotBeMadeIsReportedWithNothingWritten) {
  kvtest::TempDir dir("sessionsheet");
  std::ofstream(dir.path / "taken") << "a file, not a folder";
  std::vector<SHostExportedFile> written;
  std::string error;
  EXPECT_FALSE(SHostWriteSessionSheet((dir.path / "taken" / "out").string(), "session", written, error));
  EXPECT_NE(error.find("could not be taken"), std::string::npos) << error;
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"taken"});
}

}  // namespace
