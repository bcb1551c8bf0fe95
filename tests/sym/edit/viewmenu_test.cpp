// The editing window's context menus: the pop-up a right click or the
// context-menu key opens for the selection, item by item as each kind of
// symbol, the diagram and a row mark prune it, where it opens, the command
// chosen reaching the window, and the menus refused for deleted symbols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvcore/smenu.h"
#include "support/session_state.h"
#include "support/subgrid_fixture.h"
#include "support/swim_fixture.h"
#include "support/synonym_sym.h"
#include "support/tree_fixture.h"
#include "kvrep/srepvariant.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/symbol/symclone.h"
#include "win/winmenu.h"
#include "win/winuser.h"

namespace {

using Lines = std::vector<std::string>;

// A menu as KvMenuText shows it, one entry a line, the accelerators left out.
Lines MenuLines(const std::u16string& text) {
  // A tab starts an accelerator and the next space or line end closes it, so "Cu&t\tCtrl+X #109"
  // becomes "Cu&t #109". A line is stored when its newline comes, so text after the last newline
  // is not returned.
  Lines out;
  std::string line;
  bool inAccelerator = false;
  for (char16_t c : text) {
    if (c == u'\n') {
      out.push_back(line);
      line.clear();
      inAccelerator = false;
    } else if (c == u'\t') {
      inAccelerator = true;
    } else if (inAccelerator && c == u' ') {
      inAccelerator = false;
      line += ' ';
    } else if (!inAccelerator) {
      // The cast keeps one byte of the character, which is enough for the ASCII texts compared
      // here.
      line += char(c);
    }
  }
  return out;
}

// An editing window of its own over the diagram, active.
template <class V = SSymViewEdit>
V* OpenMenuWindow(ISSymDiagram* diagram, RECT r) {
  auto* v = new V();
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
  // return void.
  EXPECT_TRUE(v->CreateEx(0, nullptr, u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, r, nullptr, 0));
  // The diagram is set before the window is activated, so the window is already showing it when it
  // becomes the active one.
  v->SetDiagram(diagram);
  v->OnActivate(1);
  return v;
}

// The menu a right click at the screen point shows in the window
// (cancelled), read from the menu log; empty when none was shown.
Lines ShownMenu(SSymViewEdit* v, POINT at) {
  // The log keeps the menus of earlier calls, so its length before the message tells a menu that
  // opens now from an older one.
  const std::size_t shown = KvMenuLog().size();
  // The answer is scripted before the message goes out, since the menu is shown and answered while
  // SendMessage is still running. Zero picks no command.
  KvScriptMenuAnswers({0});
  // The position travels as two 16-bit words of screen coordinates. The point (-1, -1) therefore
  // arrives as the value Windows sends for the context-menu key.
  v->SendMessage(WM_CONTEXTMENU, WPARAM(v->GetSafeHwnd()), MAKELPARAM(at.x, at.y));
  if (KvMenuLog().size() == shown) {
    KvMenusReset();
    return {};
  }
  return MenuLines(KvMenuLog().back().text);
}

// Opens the menus of an editing window over the swimlane diagram; each menu
// shown is cancelled, and read from the menu log.
class ViewMenu : public SwimFixture {
 protected:
  void SetUp() override {
    SwimFixture::SetUp();
    KvWindowsReset();
    KvMenusReset();
    // The fixture's diagram must exist by now, and the window and menu logs are emptied first so
    // that each test starts with this window alone.
    m_view = OpenMenuWindow(m_d->Diagram(), RECT{100, 50, 500, 350});
  }
  void TearDown() override {
    // The selection lets go of its symbols before the trees are released and before the base
    // fixture takes the diagram down.
    m_view->GetSelection()->Clear(0);
    for (TTreeSym* t : m_trees) t->ReleaseAll();
    KvMenusReset();
    KvWindowsReset();
    SwimFixture::TearDown();
  }
  void Select(std::initializer_list<ISSymbol*> symbols) {
    // Works on the selection object itself and not through the window's selecting rules, so a test
    // can also put back a symbol the window has dropped. An empty list leaves nothing selected,
    // which asks for the diagram's menu.
    SSymSelection* selection = m_view->GetSelection();
    selection->Clear(0);
    for (ISSymbol* s : symbols) selection->Add(s, 0);
  }
  Lines Menu(POINT at = POINT{200, 200}) { return ShownMenu(m_view, at); }
  TSynonym* Synonym(const char16_t* name, LONG x) {
    // The rectangle is given as left, top, right, bottom with y growing upwards: 4800 wide and
    // 3600 high. Symbols placed 10000 apart thus keep a gap of 5200.
    TSynonym* s = AddTo<TSynonym>(m_d, SSymRect(x, 3600, x + 4800, 0));
    s->m_name = SString(name);
    return s;
  }
  TTreeSym* Tree() {
    TTreeSym* tree = AddTo<TTreeSym>(m_d, SSymRect(60000, 5000, 64000, 0));
    m_trees.push_back(tree);
    // The tree gets a child because the branch line that a test selects through Line() comes with
    // it.
    EXPECT_EQ(tree->Tree().Add(Make<TSym>(SSymRect(60000, -10000, 64000, -15000))->Sym()), S_OK);
    return tree;
  }
  SSymViewEdit* m_view = nullptr;
  std::vector<TTreeSym*> m_trees;
};

// The head of a symbol's pop-up, which every symbol here keeps.
const Lines kSymbolHead = {"Find in &Browser #2113", "&Impact and Lineage Analysis... #2116", "-",
                           "> &Related Diagram",     "  &New... #2533",                        "-"};

// Pieces are joined in the order given and without any separator, so each piece brings the "-"
// lines it needs.
Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The arrangement is a function because it has to run inside the loop, just before its menu opens.
// The cases share one window, and what one arranges would otherwise disturb the others.
struct MenuCase {
  const char* name;
  std::function<void()> arrange;
  Lines want;
};

TEST_F(ViewMenu, EachSelectionShowsItsPopUpItemByItem) {
  // The format entries of a symbol that offers Get Format. The pool cases write their own shorter
  // list because that entry is missing there.
  const Lines formats = {"&Reroute Link #2348", "-",  "&Format... #2300", "&Get Format #2410", "Apply For&mat #2411",
                         "-"};
  // Entries indented by two blanks belong to the submenu named on the last "> " line above them.
  const Lines layoutToGroup = {
      "Auto-La&yout... #2304",
      "> A&lign",
      "  &Left #2332",
      "  &Center #2333",
      "  &Right #2334",
      "  Same &Width #2335",
      "  &Top #2336",
      "  &Middle #2337",
      "  &Bottom #2338",
      "  Same &Height #2339",
      "  Space &Horizontally #2340",
      "  Space &Vertically #2341",
      "> &Disposition",
      "  &Horizontal #2344",
      "  &Vertical #2345",
      "  -",
      "  &Flip Horizontal #2314",
      "  F&lip Vertical #2315",
      "  -",
      "  Arrange &Symbols #2327",
      "  Arrange &Connectors #2328",
      "  Arrange Attach &Points #2329",
      "  Arrange Attached &Text #2330",
      "> &Order",
      "  Bring to &Front #2313",
      "  Send to &Back #2312",
      "  Bring &Forward #2311",
      "  Send Back&ward #2310",
      "-",
      "Group Sym&bols #2320",
      "Create Dia&gram from Selection #2107",
      "&Ungroup Symbols #2321",
      "-",
  };
  // Ends with the Edit submenu still open, so that the synonym entries can be put in before the
  // hide and protect entries close it.
  const Lines editHead = {"> &Edit", "  Cu&t #109", "  &Copy #110", "  &Delete #115", "  -",
                          "  Select C&onnected Symbols #2105"};
  // The indented separator first: these lines continue the Edit submenu begun by the piece before.
  const Lines hideProtect = {"  -", "  &Hide Symbols #2324", "  P&rotect Symbols #2322"};
  const Lines rename = {"&Rename #60999"};
  const Lines diagram = {
      "> &Edit",
      "  &Paste #111",
      "  Paste as &Shortcut #2103",
      "  -",
      "  Select A&ll #114",
      "  -",
      "  &Find Objects... #2112",
      "  &Replicate Objects... #2115",
      "  Find in &Browser #2113",
      "  &Impact and Lineage Analysis... #2116",
      "-",
      "> &Diagram",
      "  &New Diagram... #2525",
      "  &Delete Diagram #2528",
      "  -",
      "  &Select Diagram... #2527",
      "  &Go Up One Level #2529",
      "  &Open Sibling Diagram #2560",
      "  -",
      "  S&how Symbols... #2325",
      "  Convert to &Package... #1110",
      "  Con&vert to Composite... #1112",
      "  &Move to Package... #1118",
      "  -",
      "  &Properties #2530",
      "-",
      "Display Pre&ferences... #2326",
      "Disable Swimlane Mode #2821",
      "&Model Options... #2600",
      "-",
      "&Check Model... #2601",
      "-",
      "&Properties #2200",
  };
  // Pasting, replicating, creating and deleting diagrams, the swimlane switch, the model options
  // and the model check are gone, together with the separators they would have left over. Convert
  // to Composite and Move to Package stay.
  const Lines readOnlyDiagram = {
      "> &Edit",
      "  Select A&ll #114",
      "  -",
      "  &Find Objects... #2112",
      "  Find in &Browser #2113",
      "  &Impact and Lineage Analysis... #2116",
      "-",
      "> &Diagram",
      "  &Select Diagram... #2527",
      "  &Go Up One Level #2529",
      "  &Open Sibling Diagram #2560",
      "  -",
      "  S&how Symbols... #2325",
      "  Con&vert to Composite... #1112",
      "  &Move to Package... #1118",
      "  -",
      "  &Properties #2530",
      "-",
      "Display Pre&ferences... #2326",
      "-",
      "&Properties #2200",
  };
  const MenuCase cases[] = {
      {"APoolChecksItsGroupTypeAndHasNoGetFormat",
       [this] { Select({NewPool(SSymRect(0, 30000, 40000, 0), 0)->Sym()}); },
       Join({kSymbolHead, {"&Reroute Link #2348", "-", "&Format... #2300", "Apply For&mat #2411", "-"}, layoutToGroup,
             {"> &Swimlane Group Type", "  &User-Defined #2346 checked", "  By &Parent #2347", "-"}, editHead,
             hideProtect, rename, {"Disable Swimlane Mode #2821"}})},
      {"APoolGroupedByParent",
       [this] {
         // The new diagram leaves the first case's pool behind. The window still shows the old
         // diagram, so it is pointed at the new one before anything is selected.
         FreshDiagram();
         m_view->SetDiagram(m_d->Diagram());
         SSymSwimLane* pool = NewPool(SSymRect(0, 30000, 40000, 0), 0);
         SRepVariant byParent;
         byParent.SetSHORT(1);
         {
           // The attribute is written within a step that closes at the end of this block, before
           // the menu opens.
           SRepCreateContext step(Session());
           pool->Obj()->SetAttribute(SymAttr::Group, byParent);
         }
         // With swimlanes off in the preferences the pool's menu ends at Rename, without the
         // Disable Swimlane Mode entry of the case before.
         m_d->GetDispPrefPtr()->SetShowSwimlane(0);
         Select({pool->Sym()});
       },
       Join({kSymbolHead, {"&Reroute Link #2348", "-", "&Format... #2300", "Apply For&mat #2411", "-"}, layoutToGroup,
             {"> &Swimlane Group Type", "  &User-Defined #2346", "  By &Parent #2347 checked", "-"}, editHead,
             hideProtect, rename})},
      {"ATreeLineKeepsOnlyItsFormatEntries",
       [this] { Select({Tree()->Line()->Sym()}); },
       {"&Format... #2300", "&Get Format #2410", "Apply For&mat #2411"}},
      {"OneSynonymListsNoSynonyms",
       [this] { Select({Synonym(u"Customer", 0)->Sym()}); },
       Join({kSymbolHead, formats, layoutToGroup, editHead, {"  Create Graphical &Synonym #2104"}, hideProtect, rename})},
      {"ThreeSynonymsListTheTwoOthersByTheirIndex",
       [this] {
         TSynonym* first = Synonym(u"Customer : 1", 0);
         TSynonym* second = Synonym(u"Customer : 2", 10000);
         TSynonym* third = Synonym(u"Customer : 3", 20000);
         // Both additions go through the first synonym, yet the menu of the second must list the
         // other two. Their commands follow the index in the group: 129 + 0 for the first and 129
         // + 2 for the third, while 130 would be the selected one itself.
         SSymCloneSymbolHelper::AddClone(first->Obj(), second->Obj());
         SSymCloneSymbolHelper::AddClone(first->Obj(), third->Obj());
         third->m_canClone = 0;  // no further synonym of it: nothing to create
         Select({second->Sym()});
       },
       Join({kSymbolHead, formats, layoutToGroup, editHead,
             {"  Create Graphical &Synonym #2104", "  -", "  > &Find Graphical Synonym", "    Customer : 1 #129",
              "    Customer : 3 #131"},
             hideProtect, rename})},
      {"TheDiagramOffersToHideItsSwimlanes",
       [this] {
         Select({});
         m_d->GetDispPrefPtr()->SetShowSwimlane(1);
       },
       diagram},
      {"TheDiagramOffersToShowItsSwimlanes",
       [this] {
         Select({});
         m_d->GetDispPrefPtr()->SetShowSwimlane(0);
       },
       [&] {
         Lines off = diagram;
         // Counted from zero, entry 27 is the swimlane switch near the end of the list. An entry
         // added or removed above it in the expected diagram menu moves this index.
         off[27] = "Enable Swimlane Mode #2820";
         return off;
       }()},
      {"AReadOnlyDiagramOffersNoChange",
       [this] {
         Select({});
         m_session->SetReadOnly(TRUE);
       },
       readOnlyDiagram},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Undone before each arrangement, because most of them create symbols or change preferences in
    // the session.
    m_session->SetReadOnly(FALSE);
    c.arrange();
    // Counted after the arrangement, whose own steps are no concern here: showing and cancelling a
    // menu must not add one.
    const int steps = m_session->GetUndoCount();
    EXPECT_EQ(Menu(), c.want);
    EXPECT_EQ(m_session->GetUndoCount(), steps);
  }
  // The last case leaves the session read-only, and no further turn of the loop puts it back.
  m_session->SetReadOnly(FALSE);
}

// A host's window that adds entries of its own to a symbol's menu.
class THostMenuView : public SSymViewEdit {
 public:
  void AddMoreSpecificContextMenu(ISSymbol*, SMenu** menu) override {
    // The menu is made on the heap because it is handed out through the pointer and has to outlive
    // this call.
    auto* more = new SMenu();
    more->CreatePopupMenu();
    more->AppendMenuW(MF_STRING, 3001, u"Host &Action");
    more->AppendMenuW(MF_SEPARATOR);
    SMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenuW(MF_STRING | MF_CHECKED, 3002, u"Host &Mode");
    // Detach takes the handle away from the local object, which goes out of scope here, so the
    // submenu lives on as part of the menu it is appended to. The entries have to be added before
    // that.
    more->AppendMenuW(MF_POPUP, UINT_PTR(sub.Detach()), u"Host &Sub");
    *menu = more;
  }
};

TEST_F(ViewMenu, TheHostsEntriesAndThePoolsSwimlaneSwitchComeLast) {
  SSymSwimLane* pool = NewPool(SSymRect(0, 30000, 40000, 0), 0);
  m_d->GetDispPrefPtr()->SetShowSwimlane(1);
  auto* host = OpenMenuWindow<THostMenuView>(m_d->Diagram(), RECT{0, 0, 300, 200});
  host->GetSelection()->Add(pool->Sym(), 0);
  const Lines menu = ShownMenu(host, POINT{50, 50});
  // Stops the test when the menu is too short, since end() - 5 below would otherwise point before
  // its first line.
  ASSERT_GE(menu.size(), 5u);
  EXPECT_EQ(Lines(menu.end() - 5, menu.end()),
            (Lines{"Host &Action #3001", "-", "> Host &Sub", "  Host &Mode #3002 checked", "Disable Swimlane Mode #2821"}));
  // TearDown clears only the fixture's own window, so this second one gives up its selection and
  // its diagram here while both still exist.
  host->GetSelection()->Clear(0);
  host->SetDiagram(nullptr);
}

TEST_F(ViewMenu, TheKeyOpensTheMenuAtTheSelectionOrTheWindowsCentre) {
  // Without a selection: the centre of the window (100, 50) .. (500, 350).
  Select({});
  ASSERT_FALSE(Menu(POINT{-1, -1}).empty());
  // The middle of the window on the screen: (100 + 500) / 2 = 300 across and (50 + 350) / 2 = 200
  // down.
  EXPECT_EQ(KvMenuLog().back().pt.x, 300);
  EXPECT_EQ(KvMenuLog().back().pt.y, 200);
  EXPECT_EQ(KvMenuLog().back().owner, m_view->GetSafeHwnd());
  // With one: the upper-left corner of its clip rectangle, on the screen.
  TSym* box = AddTo<TSym>(m_d, SSymRect(0, 3600, 4800, 0));
  Select({box->Sym()});
  ASSERT_FALSE(Menu(POINT{-1, -1}).empty());
  // Two conversions are needed: from diagram units to the window's pixels, then from the window to
  // the screen, where menus are placed.
  POINT corner = m_view->GetCanvas().VPtoDP(SSymPoint(0, 3600));
  ClientToScreen(m_view->GetSafeHwnd(), &corner);
  EXPECT_EQ(KvMenuLog().back().pt.x, corner.x);
  EXPECT_EQ(KvMenuLog().back().pt.y, corner.y);
  // A click opens it where it was.
  ASSERT_FALSE(Menu(POINT{123, 145}).empty());
  EXPECT_EQ(KvMenuLog().back().pt.x, 123);
  EXPECT_EQ(KvMenuLog().back().pt.y, 145);
}

TEST_F(ViewMenu, TheChosenCommandComesToTheWindow) {
  TSynonym* a = Synonym(u"a", 0);
  Select({a->Sym()});
  const int steps = m_session->GetUndoCount();
  // 2104 is Create Graphical Synonym, as the item lists above show. The message is sent directly
  // because ShownMenu would script a cancel instead.
  KvScriptMenuAnswers({2104});
  m_view->SendMessage(WM_CONTEXTMENU, WPARAM(m_view->GetSafeHwnd()), MAKELPARAM(200, 200));
  ASSERT_EQ(KvMenuLog().back().answer, 2104u);
  // The chosen command waits in the message queue, so nothing has been created until this loop
  // dispatches it.
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  // The original counts as a member of its own group, so one new synonym makes two.
  EXPECT_EQ(SSymCloneSymbolHelper::GetCloneCount(a->Obj()), 2);
  ASSERT_EQ(m_view->GetSelection()->GetCount(), 1);
  // The one selected symbol is now the new synonym and no longer the one the menu was opened for.
  EXPECT_NE(m_view->GetSelection()->GetAt(0), a->Sym());
}

TEST_F(ViewMenu, NoMenuForADeletedSymbolOrAnotherWindow) {
  TSym* kept = AddTo<TSym>(m_d, SSymRect(0, 3600, 4800, 0));
  TSym* gone = AddTo<TSym>(m_d, SSymRect(10000, 3600, 14800, 0));
  Select({kept->Sym(), gone->Sym()});
  {
    SRepCreateContext step(Session());
    ASSERT_EQ(gone->Delete(), S_OK);
  }
  EXPECT_EQ(m_view->GetSelection()->GetCount(), 1) << "the deleted symbol left the selection";
  // Held by the selection all the same (put back by hand).
  Select({kept->Sym(), gone->Sym()});
  // Taken after the deletion, which is a step of its own; the refused menu must add none and must
  // leave both symbols selected.
  const int steps = m_session->GetUndoCount();
  EXPECT_TRUE(Menu().empty());
  EXPECT_EQ(m_view->GetSelection()->GetCount(), 2);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  // The message of a child window that the view passes on opens nothing here.
  Select({});
  const std::size_t shown = KvMenuLog().size();
  // The window passed is null and so not the view itself, which is what makes the view ignore the
  // call.
  m_view->OnContextMenu(nullptr, POINT{10, 10});
  EXPECT_EQ(KvMenuLog().size(), shown);
  // Clears the log first, so that the count below looks at menus still alive after everything was
  // put back.
  KvMenusReset();
  // The menus made for nothing are gone.
  EXPECT_EQ(KvMenuCount(), 0u);
}

// ---- a row mark's pop-up ---------------------------------------------------------------------------

class ViewMenuRows : public SubGridFixture {
 protected:
  void SetUp() override {
    SubGridFixture::SetUp();
    KvWindowsReset();
    KvMenusReset();
    m_view = OpenMenuWindow(m_prefDiagram->Diagram(), RECT{0, 0, 400, 300});
  }
  void TearDown() override {
    m_view->GetSelection()->Clear(0);
    KvMenusReset();
    KvWindowsReset();
    SubGridFixture::TearDown();
  }
  Lines RowMenu(SSymSubGrid* grid, ISRepObject* row) {
    m_view->GetSelection()->Clear(0);
    // A null row asks for the mark of the grid's empty row. The selection was cleared just before,
    // so the mark stands alone in it.
    m_view->GetSelection()->Add(Mark(grid, row)->Sym(), 0);
    return ShownMenu(m_view, POINT{20, 20});
  }
  SSymViewEdit* m_view = nullptr;
};

TEST_F(ViewMenuRows, ARowMarkOffersWhatItsCollectionTakes) {
  // Leaves the Edit submenu open for the insert and add entries. The empty row cannot use this
  // piece, as Cut and Delete are missing from its middle, and so writes its list in full.
  const Lines head = {"Find in &Browser #2113", "&Impact and Lineage Analysis... #2116", "-",
                      "S&ub-objects Format... #2414", "> &Edit", "  Cu&t #109", "  &Copy #110", "  &Delete #115",
                      "  -"};
  const Lines tail = {"&Rename #60999", "&Properties #118"};
  SRepObject* ordered = Part(u"a");
  SRepObject* loose = Part(u"l", kLoose);
  // This row comes from a collection of references and not of parts, which is why its case expects
  // no menu at all.
  SRepObject* ref = Part(u"r", kRefs);
  const struct {
    const char* name;
    SSymSubGrid* grid;
    ISRepObject* row;
    Lines want;
  } cases[] = {
      {"an ordered part: insert and add", Grid(kParts), ordered, Join({head, {"  &Insert #2671", "  &Add #2672"}, tail})},
      {"an unordered part: add only", Grid(kLoose), loose, Join({head, {"  &Add #2672"}, tail})},
      {"the empty row: add only, nothing to cut or delete", Grid(kParts), nullptr,
       {"Find in &Browser #2113", "&Impact and Lineage Analysis... #2116", "-", "S&ub-objects Format... #2414",
        "> &Edit", "  &Copy #110", "  -", "  &Add #2672", "&Rename #60999", "&Properties #118"}},
      {"no part: no menu", Grid(kRefs), ref, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowMenu(c.grid, c.row), c.want);
  }
  // Nothing is added to a read-only session: no menu either.
  m_session->SetReadOnly(TRUE);
  // The same grid and row gave a full menu in the first case, so only the read-only session can be
  // the reason for the empty result.
  EXPECT_TRUE(RowMenu(Grid(kParts), ordered).empty());
  m_session->SetReadOnly(FALSE);
}

}  // namespace
