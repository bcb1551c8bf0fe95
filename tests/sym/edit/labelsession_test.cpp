// Sessions at an editing window in which a link's label takes another size
// (a text given by its attribute, a font from the format sheet) and is then
// placed again by a layout, a group, a paste or a move: the label takes its
// size and place in the step that changes it, so each later step and its
// undo find it there, a window's paint changes nothing, and the diagram
// written reads back as it stands.
#include <gtest/gtest.h>

#include <string>

#include "support/editing_windows.h"
#include "support/readback_scene.h"
#include "sym/dialogs/symdlgfont.h"
#include "sym/layout/symautolayoutdlg.h"

namespace {

using D = SSymSelectionDispatch;
using V = SSymViewEdit;
using W = ReadBackScene;

class LabelSession : public ReadBackFixture {
 protected:
  void SetUp() override {
    ReadBackFixture::SetUp();
    m_window->UsePreferences();
    ClearClipboard();
  }
  void TearDown() override {
    ClearClipboard();
    ReadBackFixture::TearDown();
  }
  int Steps() { return m_window->SessionImpl()->GetUndoCount(); }
  // The window painted whole: nothing changes and no step is made.
  void ExpectPaintChangesNothing(const std::string& what) {
    const std::string now = m_window->Dump();
    const int steps = Steps();
    ::InvalidateRect(m_window->View()->GetSafeHwnd(), nullptr, TRUE);
    ::UpdateWindow(m_window->View()->GetSafeHwnd());
    EXPECT_EQ(DumpDifference(now, m_window->Dump()), "") << "a paint " << what;
    EXPECT_EQ(Steps(), steps) << "a paint " << what << " made a step";
  }
  // The diagram's automatic layout of every symbol, in its first style.
  void LayOut() {
    KvDialogAnswer layout;
    layout.ok = true;
    layout.actions = {KvClick(SSymAutoLayoutDlg::AllSymbolsId), KvSelect(SSymAutoLayoutDlg::StylesId, 0, true)};
    KvQueueDialogAnswer(layout);
    EXPECT_TRUE(m_window->Command(D::CmdAutoLayout));
    KvDialogReset();
  }
  void ExpectReadBack(SSymBase* moved) {
    kvtest::ExpectReadBackAsWritten(*m_window, {kvtest::Moving(*m_window, moved)},
                                    kvtest::kReadPlaced | kvtest::kReadWhole);
  }
};

// A text and a box linked with the link tool, the link given a long centre
// text by its attribute, the diagram laid out, everything selected and
// grouped: the undo of the group gives the link back the rectangle that
// took in its label. (The label grew at the paint after the text, around
// where it was placed for its first size, and the layout and the group
// placed it for its size with no step that gave the link its rectangle:
// the undo gave back [-625,2111,12302,-762] for [-5475,2111,12302,-762].)
TEST_F(LabelSession, TheUndoOfAGroupGivesTheLinkTheRectangleThatTookInItsLabel) {
  W& w = *m_window;
  SSymBase* text = w.Draw(W::kTextTool, {1000, 3000}, {4400, 500});
  SSymBase* box = w.Draw(W::kRectangleTool, {12400, 3000}, {15000, 500});
  ASSERT_TRUE(text && box);
  SSymLinkBase* link = w.Link({text->GetClipRect(0, 0).GetCenter(), box->GetClipRect(0, 0).GetCenter()});
  ASSERT_NE(link, nullptr);
  w.GiveText(link, SymAttr::CtrText, u"a rather long name for a label");
  ExpectPaintChangesNothing("after the text");
  LayOut();
  ExpectPaintChangesNothing("after the layout");
  const std::string laidOut = w.Dump();
  EXPECT_TRUE(w.Command(V::CmdSelectAll));
  EXPECT_TRUE(w.Command(D::CmdGroup));
  ASSERT_EQ(w.Top().size(), 1u);
  ExpectPaintChangesNothing("after the group");
  ASSERT_EQ(w.SessionImpl()->Undo(), S_OK);
  EXPECT_EQ(DumpDifference(laidOut, w.Dump()), "") << "the group undone";
  ExpectPaintChangesNothing("after the undo");
  ASSERT_EQ(w.SessionImpl()->Redo(), S_OK);
  ExpectReadBack(box);
}

// Two boxes and a text, a link between the boxes given the centre text
// "orders", everything copied and pasted: the pasted link's label stands as
// its copy came, for its size, and the next paint changes nothing. (The
// copy's label lost the room above its text; its first paint gave it back,
// lowering the link's rectangle's top by 100 units with no step.)
TEST_F(LabelSession, APastedLinkIsDrawnAsItCame) {
  W& w = *m_window;
  SSymBase* a = w.Draw(W::kRectangleTool, {1000, 3000}, {4400, 500});
  SSymBase* b = w.Draw(W::kRectangleTool, {12400, 3000}, {15000, 500});
  ASSERT_TRUE(a && b);
  w.Draw(W::kTextTool, {1000, -3000}, {4400, -5500});
  auto* link =
      dynamic_cast<SSymLinkSym*>(w.Link({a->GetClipRect(0, 0).GetCenter(), b->GetClipRect(0, 0).GetCenter()}));
  ASSERT_NE(link, nullptr);
  w.GiveText(link, SymAttr::CtrText, u"orders");
  EXPECT_TRUE(w.Command(V::CmdSelectAll));
  EXPECT_TRUE(w.Command(D::CmdCopy));
  const int before = static_cast<int>(w.Top().size());
  EXPECT_TRUE(w.Command(V::CmdPaste));
  ASSERT_EQ(static_cast<int>(w.Top().size()), 2 * before);
  ExpectPaintChangesNothing("after the paste");
  for (SSymBase* s : w.Top())
    if (auto* pasted = dynamic_cast<SSymLinkSym*>(s); pasted && pasted != link) {
      const SSymRect original = link->GetSubSymbol(0)->GetClipRect(0, 0);
      const SSymRect copy = pasted->GetSubSymbol(0)->GetClipRect(0, 0);
      EXPECT_EQ(copy.Width(), original.Width());
      EXPECT_EQ(copy.Height(), original.Height()) << "the pasted label has the size of the one copied";
    }
  w.View()->GetSelection()->Clear(1);
  ExpectReadBack(a);
}

// A longer session: boxes linked and the link labelled, a box moved, the
// link given a font on the format sheet, its label's width given, the
// diagram laid out, a box moved back, steps undone and redone: the link's
// rectangle written is the one read back. (After the format the label grew
// only at the next paint, around where it stood, and the link was written
// 262 units narrower than it read back.)
TEST_F(LabelSession, ALabelledLinkGivenAFormatReadsBackAsWritten) {
  W& w = *m_window;
  SSymBase* a = w.Draw(W::kRectangleTool, {1000, 3000}, {4400, 500});
  SSymBase* b = w.Draw(W::kEllipseTool, {12400, 3000}, {15000, 500});
  SSymBase* c = w.Draw(W::kRectangleTool, {6000, -5000}, {9000, -7000});
  ASSERT_TRUE(a && b && c);
  SSymLinkBase* ab = w.Link({a->GetClipRect(0, 0).GetCenter(), b->GetClipRect(0, 0).GetCenter()});
  SSymLinkBase* ac = w.Link({a->GetClipRect(0, 0).GetCenter(), c->GetClipRect(0, 0).GetCenter()});
  ASSERT_TRUE(ab && ac);
  w.GiveText(ab, SymAttr::CtrText, u"orders");
  w.GiveText(ab, SymAttr::SrcText, u"the customer");
  w.GiveText(ac, SymAttr::DstText, u"lines");
  w.Select({b->Sym()});
  w.Play(KeyScript(VK_UP, 4));
  w.Select({ab->Sym()});
  w.Sheet(D::CmdFormatFont, {{-1, KvType(SSymFontPropertyPage::SizeId, u"14")}});
  ExpectPaintChangesNothing("after the format");
  {
    SRepCreateContext step(w.Session(), 1, 1, 0);
    EXPECT_EQ(ac->SetAttribute(SymAttr::DstTxtWidth, SRepVariant::Long(900)), S_OK);
  }
  ExpectPaintChangesNothing("after the width");
  LayOut();
  w.Select({b->Sym()});
  w.Play(KeyScript(VK_DOWN, 4));
  w.Select({ac->Sym()});
  w.Sheet(D::CmdFormatFont, {{-1, KvType(SSymFontPropertyPage::SizeId, u"6")}});
  for (int i = 0; i < 3; ++i) ASSERT_EQ(w.SessionImpl()->Undo(), S_OK);
  ExpectPaintChangesNothing("after the undos");
  for (int i = 0; i < 2; ++i) ASSERT_EQ(w.SessionImpl()->Redo(), S_OK);
  ExpectPaintChangesNothing("after the redos");
  w.View()->GetSelection()->Clear(1);
  ExpectReadBack(c);
}

// A labelled polyline and a box grouped, the group resized a little by its
// corner, everything copied and pasted: the line's label stands where the
// line places it on its scaled points, the pasted copy is drawn as it came,
// and the undo and redo of the resize give the label back with its line.
// (A scale too small to change the label's width left the label where it
// stood while the points moved; the copy's first paint placed it, moving
// it by (-254,-94) with no step, and a read placed the original's too.)
TEST_F(LabelSession, ALabelledLineResizedWithItsGroupStandsWhereItsLinePlacesIt) {
  W& w = *m_window;
  SSymPolyline* line = APolylineWithALabel(w);
  ASSERT_NE(line, nullptr);
  SSymBase* box = w.Draw(W::kRectangleTool, {9000, 3000}, {12000, 500});
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(w.Command(V::CmdSelectAll));
  EXPECT_TRUE(w.Command(D::CmdGroup));
  ASSERT_EQ(w.Top().size(), 1u);
  SSymBase* group = w.Top()[0];
  const std::string before = w.Dump();
  const SSymRect label = line->GetSubSymbol(0)->GetClipRect(0, 0);
  SSymRect r = group->GetClipRect(0, 0);
  r.Normalize();
  w.Resize(group, {r.x2, r.y1}, 2, -1);
  ASSERT_NE(DumpDifference(before, w.Dump()), "") << "the group was resized";
  EXPECT_EQ(line->GetSubSymbol(0)->GetClipRect(0, 0).Width(), label.Width()) << "the label kept its width";
  ExpectPaintChangesNothing("after the resize");
  const std::string resized = w.Dump();
  ASSERT_EQ(w.SessionImpl()->Undo(), S_OK);
  EXPECT_EQ(DumpDifference(before, w.Dump()), "") << "the resize undone";
  ASSERT_EQ(w.SessionImpl()->Redo(), S_OK);
  EXPECT_EQ(DumpDifference(resized, w.Dump()), "") << "the resize redone";
  EXPECT_TRUE(w.Command(V::CmdSelectAll));
  EXPECT_TRUE(w.Command(D::CmdCopy));
  EXPECT_TRUE(w.Command(V::CmdPaste));
  ASSERT_EQ(w.Top().size(), 2u);
  ExpectPaintChangesNothing("after the paste");
  ASSERT_EQ(w.SessionImpl()->Undo(), S_OK);
  w.View()->GetSelection()->Clear(1);
  ExpectReadBack(box);
}

}  // namespace
