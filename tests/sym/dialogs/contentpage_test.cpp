// The "Sub-Objects" page on the format sheet: one tab per sub grid of the
// selected symbol, the display and font of each sub-object read from the
// model object's text and written back as one step only when a row changed;
// no symbol, no model object or a damaged text write nothing.
#include <gtest/gtest.h>

#include <vector>

#include "support/attrmodel_fixture.h"
#include "support/compartments_fixture.h"
#include "support/link_fixture.h"
#include "sym/dialogs/symdialog.h"
#include "sym/dialogs/symdlgfrmtobjt.h"
#include "sym/edit/symselection.h"
#include "sym/subobjects/symsubgrid.h"
#include "win/commdlg.h"
#include "win/winmenu.h"
#include "win/winmsgbox.h"

namespace {

using F = SSymDlgFrmtObjt;

// A symbol of a model object that shows the object's children in a sub grid.
using TContentSym = TModelHost;

class ContentPage : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    KvDialogReset();
    KvCommDlgReset();
    KvClearMessageBoxLog();
    KvSetMessageBoxQuiet(true);
    KvMenusReset();
    // The model's items keep the sub-object text and a sub-object's key.
    SRepClassDef* def = TItemRegistry().GetClassDef();
    for (LONG id : {F::FormatAttr, F::KeyAttr})
      if (!def->GetAttribute(id)) def->AddAttribute(id, SRepVT_TEXT);
    m_owner = NewItem(Session(), "Entity");
    for (const char* name : {"a", "b", "c"}) {
      TItem* part = NewItem(Session(), SString(name), m_owner);
      part->Set_TEXT(F::KeyAttr, "#" + SString(name) + "#");
      m_parts.push_back(part);
    }
    m_sym = Place<TContentSym>(DiagramOwner());
    m_sym->m_model = m_owner;
    auto* grid = m_sym->Add(new SSymSubGrid());
    grid->_SetFont(SSymFont(SString(u"Arial"), 8));
    auto* rows = new SSymSubGridRowFactory(grid, m_owner, titem::kChildren, &CLSID_TItem);
    grid->SetRowFactory(rows);
    rows->Initialize();
    m_selection.SetDiagram(Diagram());
    m_selection.Add(m_sym->Sym(), 0);
  }
  void TearDown() override {
    m_selection.Clear(0);
    for (TItem* p : m_parts) p->Release();
    m_owner->Release();
    KvMenusReset();
    KvDialogReset();
    KvCommDlgReset();
    KvClearMessageBoxLog();
    LinkFixture::TearDown();
  }
  // Runs the sheet with the content page alone, the person doing `actions`
  // then OK; the rows the page showed.
  std::vector<F::Tab> Run(std::vector<KvControlAction> actions, SSymSelection* selection = nullptr) {
    SSymFormat format;
    SSymAllowOption allow;
    allow.m_mask = SSymDialog::MaskContent;
    SSymDialog sheet(&format, &allow, SSymDialog::CaptionId, selection ? selection : &m_selection);
    KvDialogAnswer answer;
    answer.ok = true;
    answer.actions = std::move(actions);
    KvQueueDialogAnswer(answer);
    m_result = sheet.DoModal();
    m_damaged = sheet.GetContentPage().GetDamagedCount();
    return sheet.GetContentPage().GetTabs();
  }
  // The section header of the symbol's one collection.
  SString Header() {
    std::vector<F::Tab> tabs;
    F::CollectTabs(m_sym->Sym(), tabs, nullptr);
    return tabs.empty() ? SString() : tabs[0].publicName;
  }
  SString Text() {
    SString text;
    m_owner->Get_TEXT(F::FormatAttr, text);
    return text;
  }
  static std::vector<bool> Shown(const std::vector<F::Tab>& tabs) {
    std::vector<bool> out;
    for (const F::Row& r : tabs.at(0).rows) out.push_back(r.displayed);
    return out;
  }

  TItem* m_owner = nullptr;
  std::vector<TItem*> m_parts;
  TContentSym* m_sym = nullptr;
  SSymSelection m_selection;
  INT_PTR m_result = 0;
  int m_damaged = 0;
};

TEST_F(ContentPage, RowsComeFromTheSubGridAndTheSavedText) {
  const SString header = Header();
  ASSERT_FALSE(header.IsEmpty());
  const struct {
    SString text;
    std::vector<bool> shown;
    SString fontOfB;
  } cases[] = {
      {SString(), {true, true, true}, SString()},  // no text: all shown, default font
      {header + " 1\n#b# Arial,10,B,0,0,0\n", {false, false, false}, SString(u"Arial,10,B,0,0,0")},
      {header + " 2\n#a#\n#c# ,Arial,9,N,0,0,0\n", {true, false, false}, SString()},
      {header + " 0\n#b# Arial,8,N,0,0,0\n", {true, true, true}, SString()},  // the default font is none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.ToUtf8());
    m_owner->Set_TEXT(F::FormatAttr, c.text);
    const std::vector<F::Tab> tabs = Run({});
    ASSERT_EQ(tabs.size(), 1u);
    ASSERT_EQ(tabs[0].rows.size(), 3u);
    EXPECT_EQ(tabs[0].rows[0].name, SString(u"a"));
    EXPECT_EQ(tabs[0].rows[1].key, SString(u"#b#"));
    EXPECT_EQ(Shown(tabs), c.shown);
    EXPECT_EQ(tabs[0].rows[1].font, c.fontOfB);
  }
}

TEST_F(ContentPage, SelectAndUnselectAllWriteOneStepOnlyWhenTheRowsChange) {
  const struct {
    std::vector<KvControlAction> actions;
    int steps;
    const char16_t* mode;  // the header's mode after OK (null: text unchanged)
  } cases[] = {
      {{}, 0, nullptr},                                // OK without a change
      {{KvClick(F::SelectAllId)}, 0, nullptr},         // every row was shown already
      {{KvClick(F::UnselectAllId)}, 1, u" 1\n"},
      {{KvClick(F::SelectAllId)}, 1, u" 0\n"},
      {{KvClick(F::UnselectAllId), KvClick(F::SelectAllId)}, 0, nullptr},  // back as read
  };
  const SString header = Header();
  for (const auto& c : cases) {
    const SString before = Text();
    const int steps = m_session->GetUndoCount();
    Run(c.actions);
    EXPECT_EQ(m_result, IDOK);
    EXPECT_EQ(m_session->GetUndoCount(), steps + c.steps);
    EXPECT_EQ(Text(), c.mode ? header + c.mode : before);
  }
  // The step takes the text back.
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Text(), header + " 1\n");
}

TEST_F(ContentPage, AnEditedFontIsWrittenAndReadBack) {
  KvFontDialogAnswer font;
  font.ok = true;
  font.color = RGB(255, 0, 0);
  KvQueueFontDialogAnswer(font);
  Run({KvClick(F::EditFontId)});  // the current cell is on the first row
  ASSERT_EQ(KvFontDialogCalls().size(), 1u);
  const SString header = Header();
  EXPECT_EQ(Text(), header + " 0\n#a# Arial,8,N,255,0,0\n");
  const std::vector<F::Tab> tabs = Run({});
  EXPECT_EQ(tabs.at(0).rows.at(0).font, SString(u"Arial,8,N,255,0,0"));
  EXPECT_EQ(Shown(tabs), (std::vector<bool>{true, true, true}));
}

TEST_F(ContentPage, WithoutOneSymbolOrItsModelObjectNothingIsWritten) {
  const int steps = m_session->GetUndoCount();
  // No model object behind the symbol.
  m_sym->m_model = nullptr;
  EXPECT_TRUE(Run({KvClick(F::UnselectAllId)}).empty());
  m_sym->m_model = m_owner;
  // A box without a model object.
  SSymSelection boxOnly;
  boxOnly.SetDiagram(Diagram());
  boxOnly.Add(PutBox(SSymRect(0, 1000, 1000, 0))->Sym(), 0);
  EXPECT_TRUE(Run({KvClick(F::UnselectAllId)}, &boxOnly).empty());
  // Two symbols.
  boxOnly.Add(m_sym->Sym(), 0);
  EXPECT_TRUE(Run({KvClick(F::UnselectAllId)}, &boxOnly).empty());
  EXPECT_EQ(m_result, IDOK);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_TRUE(Text().IsEmpty());
  boxOnly.Clear(0);
}

TEST_F(ContentPage, ADamagedTextIsShownAsDefaultsAndKeptUnlessChanged) {
  const SString header = Header();
  const SString damaged = header + " 7\n#a\n";
  m_owner->Set_TEXT(F::FormatAttr, damaged);
  const int steps = m_session->GetUndoCount();
  EXPECT_EQ(Shown(Run({})), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(m_damaged, 1);
  EXPECT_EQ(Text(), damaged);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  // A change replaces it with a sound text.
  Run({KvClick(F::UnselectAllId)});
  EXPECT_EQ(Text(), header + " 1\n");
  EXPECT_EQ(m_damaged, 1);
}

// The select and unselect buttons are drop-down buttons: a person's click
// on the arrow at the right end drops the menu, a click on the rest is the
// button's own; a press that ends on the other part does nothing.
TEST_F(ContentPage, AClickOnTheButtonsArrowDropsItsMenu) {
  SSymFormat format;
  SSymAllowOption allow;
  allow.m_mask = SSymDialog::MaskContent;
  SSymDialog sheet(&format, &allow, SSymDialog::CaptionId, &m_selection);
  ASSERT_TRUE(sheet.CreateModeless(nullptr, WS_POPUP | WS_VISIBLE));
  HWND page = sheet.GetContentPage().m_hWnd;
  ASSERT_NE(page, nullptr);
  const struct {
    int button;
    bool downOnArrow, upOnArrow;
    std::size_t menus;
    const char16_t* menu;
    std::vector<bool> shown;  // the rows' display flags afterwards
  } cases[] = {
      {F::UnselectAllId, true, true, 1, u"&Unselect All #1201\n", {true, true, true}},
      {F::UnselectAllId, false, false, 0, nullptr, {false, false, false}},
      {F::SelectAllId, true, true, 1, u"Select &All #1200\n", {false, false, false}},
      {F::SelectAllId, true, false, 0, nullptr, {false, false, false}},
      {F::SelectAllId, false, true, 0, nullptr, {false, false, false}},
      {F::SelectAllId, false, false, 0, nullptr, {true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + (c.downOnArrow ? " down on arrow" : " down on face") +
                 (c.upOnArrow ? ", up on arrow" : ", up on face"));
    KvClearMenuLog();
    KvScriptMenuAnswers({0});
    HWND button = ::GetDlgItem(page, c.button);
    ASSERT_NE(button, nullptr);
    RECT rc{};
    ::GetClientRect(button, &rc);
    const int y = rc.bottom / 2;
    const LPARAM arrow = MAKELPARAM(rc.right - 4, y), face = MAKELPARAM(rc.right / 3, y);
    ::SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, c.downOnArrow ? arrow : face);
    ::SendMessageW(button, WM_LBUTTONUP, 0, c.upOnArrow ? arrow : face);
    ASSERT_EQ(KvMenuLog().size(), c.menus);
    if (c.menu) {
      EXPECT_EQ(KvMenuLog()[0].text, c.menu);
    }
    EXPECT_EQ(Shown(sheet.GetContentPage().GetTabs()), c.shown);
  }
  // The arrow is drawn at the right end of each button.
  for (int id : {F::SelectAllId, F::UnselectAllId}) {
    HWND button = ::GetDlgItem(page, id);
    ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT rc{};
    ::GetClientRect(button, &rc);
    HDC dc = ::GetDC(button);
    const COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
    int arrowInk = 0;
    for (int x = rc.right - SButtonExCtrl::DropDownWidth; x < rc.right - 1; ++x)
      for (int y = 1; y < rc.bottom - 1; ++y) arrowInk += ::GetPixel(dc, x, y) == ink;
    ::ReleaseDC(button, dc);
    EXPECT_GE(arrowInk, 6) << id;
  }
  sheet.DestroyWindow();
}

TEST_F(ContentPage, TheDropDownMenusSetTheActiveTabAndOfferAllTabsOnlyWithTwo) {
  const SString header = Header();
  const std::size_t menus = KvMenuCount();
  const struct {
    int button;
    UINT answer;  // the entry picked, 0 for none
    const char16_t* mode;  // the header's mode after OK (null: text unchanged)
    const char16_t* menu;
  } cases[] = {
      {F::UnselectAllId, 0, nullptr, u"&Unselect All #1201\n"},
      {F::UnselectAllId, F::UnselectAllId, u" 1\n", u"&Unselect All #1201\n"},
      {F::SelectAllId, F::SelectAllId, u" 0\n", u"Select &All #1200\n"},
      {F::SelectAllId, F::SelAllTabsId, nullptr, u"Select &All #1200\n"},  // not offered: nothing happens
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    KvClearMenuLog();
    KvScriptMenuAnswers({c.answer});
    const SString before = Text();
    const int steps = m_session->GetUndoCount();
    Run({KvNotify(c.button, F::DropDownCode)});
    ASSERT_EQ(KvMenuLog().size(), 1u);
    EXPECT_EQ(KvMenuLog()[0].text, c.menu);
    EXPECT_EQ(KvMenuLog()[0].flags & TPM_RETURNCMD, UINT(TPM_RETURNCMD));
    EXPECT_EQ(Text(), c.mode ? header + c.mode : before);
    EXPECT_EQ(m_session->GetUndoCount(), steps + (c.mode ? 1 : 0));
  }
  // The menus are destroyed after use.
  EXPECT_EQ(KvMenuCount(), menus);

  // With a second tab the all-tabs entries are offered and set every tab.
  auto* second = m_sym->Add(new SSymSubGrid());
  auto* rows = new SSymSubGridRowFactory(second, m_owner, titem::kChildren, &CLSID_TItem);
  second->SetRowFactory(rows);
  rows->Initialize();
  KvClearMenuLog();
  KvScriptMenuAnswers({F::UnselAllTabsId});
  const std::vector<F::Tab> tabs = Run({KvNotify(F::UnselectAllId, F::DropDownCode)});
  ASSERT_EQ(KvMenuLog().size(), 1u);
  EXPECT_EQ(KvMenuLog()[0].text, u"&Unselect All #1201\n-\nUnselect All T&abs #1208\n");
  ASSERT_EQ(tabs.size(), 2u);
  for (const F::Tab& tab : tabs)
    for (const F::Row& row : tab.rows) EXPECT_FALSE(row.displayed) << row.name.ToUtf8();
}

}  // namespace
