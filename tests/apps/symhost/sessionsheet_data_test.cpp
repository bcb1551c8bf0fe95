// The data steps of the main job's editing session, played after the
// creation tools' steps over the host's model: each step works and is the
// undo step its title promises; the drag shows both windows and moves the
// copy into the second one; the delete empties the second window and
// touches nothing else; the model's own symbols never change.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/symhost/model/hostmodel.h"
#include "apps/symhost/model/modelsheet.h"
#include "apps/symhost/session/sessionsheet.h"
#include "kvcore/sdlg.h"
#include "support/temp_files.h"
#include "sym/composite/symgroup.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symintfhost.h"
#include "win/winmsgbox.h"
#include "win/winreg.h"

namespace {

// The columns [x0, x0 + width) of a picture's rows.
std::vector<std::uint32_t> Columns(const KvImage& image, int x0, int width) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < image.height; ++y)
    for (int x = x0; x < x0 + width && x < image.width; ++x) out.push_back(image.At(x, y));
  return out;
}

bool SameSymbols(const SHostSessionStep& a, const SHostSessionStep& b) {
  if (a.symbols.size() != b.symbols.size()) return false;
  for (std::size_t i = 0; i < a.symbols.size(); ++i) {
    const SHostSessionSymbol &x = a.symbols[i], &y = b.symbols[i];
    if (!(x.rect == y.rect) || x.fill != y.fill || x.shadowStyle != y.shadowStyle ||
        x.route.GetCount() != y.route.GetCount())
      return false;
    for (int k = 0; k < x.route.GetCount(); ++k)
      if (x.route[k] != y.route[k]) return false;
  }
  return true;
}

// The model in an editing window, the creation tools' box and text made in
// it, then the data steps: played once for the suite.
class HostSessionData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    KvRegReset();
    KvDialogReset();
    KvSetMessageBoxQuiet(true);
    s_dir = std::make_unique<kvtest::TempDir>("sessiondata");
    s_model = std::make_unique<SHostDiagram>();
    ASSERT_FALSE(SBuildModelSheet(*s_model, true).empty());
    s_session = std::make_unique<SHostEditSession>(*s_model, s_dir->path.string());
    std::string error;
    ASSERT_TRUE(s_session->Open(error)) << error;
    for (const SHostSessionAction& action : SHostToolScript()) s_session->Play(action);
    s_before = s_session->Steps().size();
    SHostPlayDataSteps(*s_session);
    for (const SHostSessionAction& action : SHostInPlaceScript()) s_session->Play(action);
  }
  static void TearDownTestSuite() {
    s_session.reset();
    s_model.reset();
    s_dir.reset();
    KvDialogReset();
    KvRegReset();
  }
  // The data steps, in order.
  static std::vector<SHostSessionStep> Steps() {
    const std::vector<SHostSessionStep>& all = s_session->Steps();
    return std::vector<SHostSessionStep>(all.begin() + std::ptrdiff_t(s_before), all.end());
  }
  static inline std::unique_ptr<kvtest::TempDir> s_dir;
  static inline std::unique_ptr<SHostDiagram> s_model;
  static inline std::unique_ptr<SHostEditSession> s_session;
  static inline std::size_t s_before = 0;
};

TEST_F(HostSessionData, EachStepWorksAsTheUndoStepItsTitlePromises) {
  const std::vector<SHostSessionStep> steps = Steps();
  struct Want {
    const char16_t* title;
    int undo, redo;
  };
  // Copying changes nothing; the paste is one step that undo takes back and
  // redo makes again; the move into the second window pastes there and
  // deletes the dragged copy here, in one step; the delete is one step.
  const Want want[] = {
      {u"Group the new box and the text", 1, 0},
      {u"Copy the group", 0, 0},
      {u"Paste: the copy lands on the group, selected", 1, 0},
      {u"Undo Paste: the copy lands on the group, selected", -1, 1},
      {u"Redo Paste: the copy lands on the group, selected", 1, -1},
      {u"Drag the copy with Shift into a second window: it moves there (right)", 1, 0},
      {u"Delete the copy in the second window", 1, 0},
      {u"Rename an attribute in place: a new name typed in its field, Enter", 1, 0},
  };
  ASSERT_EQ(steps.size(), std::size(want));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i].title, SString(want[i].title));
    EXPECT_TRUE(steps[i].ok);
    EXPECT_EQ(steps[i].undoDelta, want[i].undo);
    EXPECT_EQ(steps[i].redoDelta, want[i].redo);
    // Nothing of the model itself moves, changes colour or is re-routed (the
    // renamed attribute's entity may fit its longer line).
    if (i + 1 < steps.size()) {
      EXPECT_TRUE(SameSymbols(steps[i], s_session->Steps()[s_before - 1]));
    }
  }
  EXPECT_TRUE(KvMessageBoxLog().empty());
}

TEST_F(HostSessionData, TheDragShowsBothWindowsAndTheDeleteEmptiesOnlyTheSecond) {
  const std::vector<SHostSessionStep> steps = Steps();
  ASSERT_EQ(steps.size(), 8u);
  const KvImage &pasted = steps[4].picture, &dragged = steps[5].picture, &deleted = steps[6].picture;
  // One window before the drag; the second beside it from the drag on.
  ASSERT_GT(pasted.width, 100);
  ASSERT_GT(dragged.width, 2 * pasted.width);
  ASSERT_EQ(deleted.width, dragged.width);
  const int right = dragged.width - pasted.width;
  // The copy left the first window: it shows the group alone again, as
  // before the paste (the copy's handles gone with it).
  EXPECT_NE(Columns(dragged, 0, pasted.width), Columns(pasted, 0, pasted.width));
  // The delete changed the second window only; what it deleted was the copy
  // that had arrived there.
  EXPECT_EQ(Columns(deleted, 0, pasted.width), Columns(dragged, 0, pasted.width));
  EXPECT_NE(Columns(deleted, right, pasted.width), Columns(dragged, right, pasted.width));
  // The second window is closed again, and the session's window holds the
  // one group the steps made: neither the pasted copy nor the dropped one.
  std::size_t groups = 0;
  for (ISSymbol* s : SSymViewEdit::DiagramSymbols(s_session->View().GetDiagramPtr()))
    groups += s->GetSymbolType() == SSymGroup::TypeCode ? 1 : 0;
  EXPECT_EQ(groups, 1u);
}

// The names of every attribute of the entities the session shows.
std::vector<SString> AttributeNames(const std::vector<ISSymbol*>& symbols) {
  std::vector<SString> out;
  for (ISSymbol* s : symbols) {
    SComWrap<ISSymObject> shown(s);
    SComOut<ISRepObject> entity;
    SComOut<ISRepClassCol> attributes;
    if (shown.IsNull() || shown->GetModelObject(&entity) != S_OK || !entity ||
        entity->GetCollection(SHostId::Attributes, &attributes) != S_OK || !attributes)
      continue;
    for (LONG i = 0; i < attributes->GetCount(); ++i) {
      SComOut<ISRepObject> a;
      SRepVariant name;
      if (attributes->Item(i, &a) == S_OK && a && a->GetAttribute(SHostId::Name, &name) == S_OK)
        out.push_back(name.GetAsText());
    }
  }
  return out;
}

TEST_F(HostSessionData, TheAttributeRenamedInPlaceIsOneUndoStepOfItsName) {
  const std::vector<SHostSessionStep> steps = Steps();
  ASSERT_EQ(steps.size(), 8u);
  const SHostSessionStep &before = steps[6], &renamed = steps[7];
  // At most the entity of the line grew; nothing else moved or changed.
  std::size_t changed = 0;
  for (std::size_t i = 0; i < renamed.symbols.size(); ++i) {
    EXPECT_EQ(renamed.symbols[i].fill, before.symbols[i].fill) << i;
    if (renamed.symbols[i].link) continue;
    const SSymRect &was = before.symbols[i].rect, &now = renamed.symbols[i].rect;
    if (was == now) continue;
    ++changed;
    EXPECT_EQ(now.x1, was.x1) << i;
    EXPECT_EQ(now.y1, was.y1) << i;
  }
  EXPECT_LE(changed, 1u);
  const auto count = [](const char16_t* name) {
    const std::vector<SString> names = AttributeNames(s_session->Symbols());
    return std::count(names.begin(), names.end(), SString(name));
  };
  // The first entity's first attribute, "number", took the typed name; the
  // other entity's "number" kept its own.
  EXPECT_EQ(count(u"numberId"), 1);
  auto* session = static_cast<SRepSession*>(s_model->Session());
  ASSERT_EQ(session->Undo(), S_OK);
  EXPECT_EQ(count(u"numberId"), 0);
  ASSERT_EQ(session->Redo(), S_OK);
  EXPECT_EQ(count(u"numberId"), 1);
}

}  // namespace
