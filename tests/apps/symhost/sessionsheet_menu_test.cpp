// The context menu's step of the main job's editing session: the menu a
// right click on an entity opens, and the selection of what the entity is
// connected to chosen from it.
#include <gtest/gtest.h>

#include <string>

#include "apps/symhost/model/modelsheet.h"
#include "apps/symhost/session/sessionsheet.h"
#include "kvcore/sdlg.h"
#include "support/temp_files.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "win/winmenu.h"
#include "win/winreg.h"

namespace {

TEST(HostSessionMenu, ARightClickOnAnEntitySelectsWhatItIsConnectedToFromTheMenu) {
  KvRegReset();
  KvDialogReset();
  KvMenusReset();
  kvtest::TempDir dir("sessionmenu");
  SHostDiagram model;
  ASSERT_FALSE(SBuildModelSheet(model, true).empty());
  {
    SHostEditSession session(model, dir.path.string());
    std::string error;
    ASSERT_TRUE(session.Open(error)) << error;
    session.Play(SHostMenuScript().at(0));
    ASSERT_EQ(session.Steps().size(), 1u);
    const SHostSessionStep& step = session.Steps()[0];
    EXPECT_TRUE(step.ok);
    EXPECT_EQ(step.undoDelta, 0);

    // The entity's menu was shown at the click and the command chosen in it:
    // what a shown-once entity of a writable model offers.
    ASSERT_EQ(KvMenuLog().size(), 1u);
    const KvTrackedMenu& shown = KvMenuLog()[0];
    EXPECT_EQ(shown.owner, session.View().GetSafeHwnd());
    EXPECT_EQ(shown.answer, 2105u);
    const std::u16string& text = shown.text;
    for (const char16_t* offered : {u"Select C&onnected Symbols #2105", u"&Format...\tCtrl+T #2300", u"P&rotect Symbols #2322"})
      EXPECT_NE(text.find(offered), std::u16string::npos) << SString(offered).ToUtf8();
    for (const char16_t* pruned : {u"&Paste", u"Graphical", u"&Swimlane Group Type", u"Change &Image"})
      EXPECT_EQ(text.find(pruned), std::u16string::npos) << SString(pruned).ToUtf8();

    // The clicked entity, its relations and their far ends are selected.
    SSymSelection* selection = session.View().GetSelection();
    int links = 0, entities = 0;
    for (const SHostSessionSymbol& s : step.symbols) (s.link ? links : entities) += s.selected ? 1 : 0;
    EXPECT_GE(links, 1);
    EXPECT_EQ(selection->GetCount(), links + entities);
    selection->Clear(0);
  }
  KvMenusReset();
  KvDialogReset();
  KvRegReset();
}

}  // namespace
