// The selection commands' steps of the main job's editing session: what
// each changed, found by its title.
#include <gtest/gtest.h>

#include "apps/symhost/session/sessionsheet.h"
#include "kvcore/sdlg.h"
#include "support/temp_files.h"
#include "win/winmsgbox.h"
#include "win/winreg.h"

namespace {

const SHostSessionStep* Find(const std::vector<SHostSessionStep>& steps, const char16_t* title) {
  for (const SHostSessionStep& s : steps)
    if (s.title == SString(title)) return &s;
  return nullptr;
}

// The whole session played once for the suite, in a temporary folder, with
// the dialogs and message boxes quiet.
class HostSessionCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    KvRegReset();
    KvDialogReset();
    KvSetMessageBoxQuiet(true);
    kvtest::TempDir dir("sessioncommands");
    SHostDiagram model;
    s_steps = SHostPlaySession(model, dir.path.string(), s_error);
    KvDialogReset();
    KvRegReset();
  }
  static void TearDownTestSuite() { s_steps.clear(); }
  static inline std::vector<SHostSessionStep> s_steps;
  static inline std::string s_error;
};

TEST_F(HostSessionCommands, AlignGroupAndFrontAreTitledStepsThatDoWhatTheySay) {
  const std::vector<SHostSessionStep>& steps = s_steps;
  ASSERT_FALSE(steps.empty()) << s_error;
  const SHostSessionStep* aligned = Find(steps, u"Align the tops of two entities");
  const SHostSessionStep* grouped = Find(steps, u"Group the two aligned entities");
  const SHostSessionStep* front = Find(steps, u"Bring an entity outside the group to the front");
  ASSERT_TRUE(aligned && grouped && front);
  for (const SHostSessionStep* s : {aligned, grouped, front}) {
    EXPECT_TRUE(s->ok) << s->title.ToUtf8();
    EXPECT_EQ(s->undoDelta, 1) << s->title.ToUtf8();
  }
  // The two selected entities share their top; only one of them moved.
  const SHostSessionStep& before = *(aligned - 1);
  std::vector<std::size_t> two;
  for (std::size_t i = 0; i < aligned->symbols.size(); ++i)
    if (aligned->symbols[i].selected) two.push_back(i);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(aligned->symbols[two[0]].rect.GetMaxY(), aligned->symbols[two[1]].rect.GetMaxY());
  int moved = 0;
  for (std::size_t i : two) moved += aligned->symbols[i].rect == before.symbols[i].rect ? 0 : 1;
  EXPECT_EQ(moved, 1);
  // Grouped: the group is selected, none of the entities on its own; they
  // kept their places.
  for (std::size_t i = 0; i < grouped->symbols.size(); ++i) {
    EXPECT_FALSE(grouped->symbols[i].selected) << i;
    if (!grouped->symbols[i].link) {
      EXPECT_EQ(grouped->symbols[i].rect, aligned->symbols[i].rect) << i;
    }
  }
  // Brought to the front: one entity selected, nothing moved.
  int selected = 0;
  for (std::size_t i = 0; i < front->symbols.size(); ++i) {
    selected += front->symbols[i].selected ? 1 : 0;
    EXPECT_EQ(front->symbols[i].rect, grouped->symbols[i].rect) << i;
  }
  EXPECT_EQ(selected, 1);
}

// The indexes of a step's selected symbols.
std::vector<std::size_t> SelectedIn(const SHostSessionStep& step) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < step.symbols.size(); ++i)
    if (step.symbols[i].selected) out.push_back(i);
  return out;
}

TEST_F(HostSessionCommands, AProtectedEntityIsNeitherSelectedNorMovedUntilUnprotected) {
  const std::vector<SHostSessionStep>& steps = s_steps;
  ASSERT_FALSE(steps.empty()) << s_error;
  const SHostSessionStep* connected =
      Find(steps, u"Select what an entity is connected to: its relations and their far ends");
  const SHostSessionStep* protect = Find(steps, u"Protect the entity: it leaves the selection");
  const SHostSessionStep* moved = Find(steps, u"Select all and move: the protected entity is neither selected nor moved");
  const SHostSessionStep* unprotect = Find(steps, u"Unprotect every symbol: the entity alone is selected");
  ASSERT_TRUE(connected && protect && moved && unprotect);
  for (const SHostSessionStep* s : {connected, protect, moved, unprotect}) EXPECT_TRUE(s->ok) << s->title.ToUtf8();
  // Selecting only changes the selection: an entity, a relation of it and
  // the entity at its far end.
  EXPECT_EQ(connected->undoDelta, 0);
  const std::vector<std::size_t> reached = SelectedIn(*connected);
  ASSERT_GE(reached.size(), 3u);
  int links = 0;
  for (std::size_t i : reached) links += connected->symbols[i].link ? 1 : 0;
  EXPECT_GE(links, 1);
  EXPECT_GE(int(reached.size()) - links, 2);

  EXPECT_EQ(protect->undoDelta, 1);
  EXPECT_TRUE(SelectedIn(*protect).empty());
  // The one entity neither selected nor moved is the protected one; every
  // other entity moved.
  std::vector<std::size_t> stayed;
  for (std::size_t i = 0; i < moved->symbols.size(); ++i) {
    if (moved->symbols[i].link) continue;
    if (moved->symbols[i].rect == protect->symbols[i].rect) {
      stayed.push_back(i);
      EXPECT_FALSE(moved->symbols[i].selected);
    }
  }
  ASSERT_EQ(stayed.size(), 1u);
  EXPECT_EQ(unprotect->undoDelta, 1);
  EXPECT_EQ(SelectedIn(*unprotect), stayed);
}

}  // namespace
