/*
 * Lets the person choose which sub-objects of one symbol are displayed and with what font, kept as
 * text in an attribute of the symbol's model object. OnInitDialog collects one tab per sub-object
 * grid, lays the stored text over its rows with FillTab and builds a grid for each tab whose rows
 * point straight into m_tabs. OnApply compares m_tabs with m_read, the rows as read, and builds
 * new text only when they differ. WriteAttribute must be called after that to put the text into
 * the model object. Because of the pointers, m_tabs must not change its size while the grids
 * exist.
 */
#include "sym/dialogs/symdlgfrmtobjt.h"

#include <optional>
#include <vector>

#include "kvcore/smenu.h"
#include "kvcore/smodulestate.h"
#include "kvlib/slibresources.h"
#include "kvlib/sshapenames.h"
#include "kvrep/srepextras.h"
#include "kvrep/srepsession.h"
#include "kvrep/sreptypelib.h"
#include "sym/dialogs/symdlgbase.h"
#include "sym/dialogs/symgridwnd.h"
#include "sym/edit/symselection.h"
#include "sym/subobjects/symsubgrid.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintfhost.h"
#include "win/winctrl.h"

namespace {

const SString& LineEnds() {
  static const SString ends(u" \t\r\n");
  return ends;
}

}  // namespace

// ---- the sub-object format text ----------------------------------------------------------

HRESULT SSymDlgFrmtObjt::ReadSection(const SString& text, const SString& collection, FontMap& entries,
                                     LONG* mode) {
  // An empty name would search for a lone blank and match almost anywhere. S_FALSE means there is
  // no section, E_INVALIDARG that there is one which cannot be read.
  if (collection.IsEmpty()) return S_FALSE;
  const SString header = collection + " ";
  // The header starts a line: neither the tail of a longer name nor a
  // piece of an entry's value counts.
  int at = -1;
  // For the collection "Column", the text "Key Column 0" matches after a blank, so the search goes
  // on one character further. A match at the very start counts as the start of a line.
  for (int from = 0; (at = text.Find(header, from)) >= 0; from = at + 1) {
    const char16_t before = at > 0 ? text.GetAt(at - 1) : u'\n';
    if (before == u'\n' || before == u'\r') break;
  }
  if (at < 0) return S_FALSE;

  const std::vector<SString> lines = SSplitLines(text.Mid(at));
  SString modeText = lines.empty() ? SString() : lines[0].Mid(header.GetLength());
  modeText.TrimRight(LineEnds());
  const std::optional<long> read = ReadWhole(modeText);
  if (!read || *read < 0 || *read > 2) return E_INVALIDARG;

  // Entries are gathered here first, so a section that turns out to be damaged leaves the caller's
  // map untouched.
  FontMap found;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SString line = lines[i];
    line.TrimRight(LineEnds());
    // An empty line ends the section.
    if (line.IsEmpty()) break;
    if (line.GetAt(0) == u'{') {
      // The key runs to the first blank: "{A1} Arial,8" gives the key "{A1}" and the value
      // "Arial,8". A key without its closing brace makes the whole section damaged.
      const int blank = line.Find(u' ');
      SString key = blank < 0 ? line : line.Left(blank);
      if (key.GetLength() < 2 || key.GetAt(key.GetLength() - 1) != u'}') return E_INVALIDARG;
      found.SetAt(key, blank < 0 ? SString() : line.Mid(blank + 1));
    } else if (line.GetAt(0) == u'#') {
      int first = 0;
      while (first < line.GetLength() && line.GetAt(first) == u'#') ++first;
      // A key between # signs may hold blanks, so its end is the next # and not a blank. Extra
      // leading signs are dropped: "##Name# Arial,8" is stored under "#Name#". Without a closing
      // sign Find gives -1, which counts as damage.
      const int close = line.Find(u'#', first);
      if (close <= first) return E_INVALIDARG;
      SString value = line.Mid(close + 1);
      value.TrimLeft(LineEnds());
      found.SetAt("#" + line.Mid(first, close - first) + "#", value);
    } else {
      break;  // the next section's header
    }
  }
  for (const auto& entry : found) entries.SetAt(entry.key, entry.value);
  if (mode) *mode = *read;
  return S_OK;
}

LONG SSymDlgFrmtObjt::FindAllFont(const SString& text, const SString& collection, FontMap& entries) {
  LONG mode = -1;
  // An absent and a damaged section both give -1 here; callers that must tell them apart use
  // ReadSection.
  return ReadSection(text, collection, entries, &mode) == S_OK ? mode : -1;
}

// ---- the rows of the page's tabs ---------------------------------------------------------------

HRESULT SSymDlgFrmtObjt::FillTab(Tab& tab, const SString& text) {
  FontMap entries;
  LONG mode = -1;
  const HRESULT hr = ReadSection(text, tab.publicName, entries, &mode);
  // -1 is neither 1 nor 2, so without a readable section each row is displayed and has no font of
  // its own.
  if (hr != S_OK) mode = -1;
  for (Row& row : tab.rows) {
    const SString* value = row.key.IsEmpty() ? nullptr : entries.Find(row.key);
    SString font = value ? *value : SString();
    // Mode 0 displays all rows, 1 none, 2 only those listed in the section.
    row.displayed = !(mode == 1 || (mode == 2 && !value));
    // A leading comma marks a hidden row that keeps its font: ",Arial,8" becomes the font
    // "Arial,8" with the row not displayed, whatever the mode.
    if (!font.IsEmpty() && font.GetAt(0) == u',') {
      int n = 0;
      while (n < font.GetLength() && font.GetAt(n) == u',') ++n;
      font = font.Mid(n);
      row.displayed = false;
    }
    // A font equal to the tab's default is held as empty, the form in which the page keeps "no
    // specific font".
    row.font = font == tab.defaultFont ? SString() : font;
  }
  // An absent section is normal and becomes S_OK; only a damaged one is reported.
  return FAILED(hr) ? hr : S_OK;
}

SString SSymDlgFrmtObjt::BuildText(const std::vector<Tab>& tabs) {
  SString text;
  for (const Tab& tab : tabs) {
    struct Kept {
      const Row* row;
      SString value;
    };
    std::vector<Kept> kept;
    std::size_t displayed = 0;
    for (const Row& row : tab.rows) {
      // A font the text form cannot hold, or the default one, is none.
      SSymFonts probe;
      const SString font = StringToFont(row.font, &probe, tab.defaultFont) ? row.font : SString();
      if (row.displayed) {
        ++displayed;
        // Kept even without a font, because in mode 2 being listed is what displays the row.
        kept.push_back({&row, font});
      } else if (!font.IsEmpty()) {
        kept.push_back({&row, "," + font});
      }
    }
    // A tab without rows gets mode 0, since 0 equals its size and that test comes first.
    const int mode = displayed == tab.rows.size() ? 0 : displayed == 0 ? 1 : 2;
    text += tab.publicName + " " + SString::FromInt(mode) + "\n";
    for (const Kept& k : kept) {
      // A row without a key could not be found again, and modes 0 and 1 need lines only for fonts.
      // With #A# displayed without a font and #B# hidden with Arial,8, the mode is 2 and the lines
      // are "#A#" and "#B# ,Arial,8", which FillTab reads back the same way.
      if (k.row->key.IsEmpty() || (mode != 2 && k.value.IsEmpty())) continue;
      text += k.row->key;
      if (!k.value.IsEmpty()) text += " " + k.value;
      text += "\n";
    }
  }
  return text;
}

// ---- the tabs of a symbol ------------------------------------------------------------------------

namespace {

using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;

// The text of an attribute the object has; empty otherwise.
SString TextAttr(ISRepObject* obj, LONG id) {
  SRepVariant value;
  if (!obj || obj->HasAttribute(id) != S_OK || obj->GetAttribute(id, &value) != S_OK) return SString();
  return value.GetType() == SRepVT_TEXT || value.GetType() == SRepVT_STRING ? value.GetTEXT() : SString();
}

// A boolean attribute the object has and that is false.
bool FalseAttr(ISRepObject* obj, LONG id) {
  SRepVariant value;
  // An object that lacks the attribute does not count as false, so CollectTabs still lists it.
  return obj->HasAttribute(id) == S_OK && obj->GetAttribute(id, &value) == S_OK && value.GetType() == SRepVT_BOOL &&
         !value.GetBOOL();
}

SString HexId(LONG id) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  SString text;
  // Gives eight digits with leading zeros, so 26 becomes "0000001A". The DWORD cast keeps a
  // negative id from being shifted as a signed value.
  for (int shift = 28; shift >= 0; shift -= 4) text += digits[(DWORD(id) >> shift) & 0xF];
  return text;
}

// The key of a sub-object in the text: its name attribute when that has the
// form "#name#"; empty (never written) otherwise.
SString KeyOf(ISRepObject* obj) {
  const SString key = TextAttr(obj, SSymDlgFrmtObjt::KeyAttr);
  const int n = key.GetLength();
  // A # inside the name would end the key early when the text is read: "#a#b#" would come back as
  // "#a#". The length test rules out "##", which has no name.
  if (n < 3 || key.GetAt(0) != u'#' || key.GetAt(n - 1) != u'#' || key.Mid(1, n - 2).Find(u'#') >= 0) return SString();
  return key;
}

}  // namespace

void SSymDlgFrmtObjt::CollectTabs(ISSymbol* symbol, std::vector<Tab>& tabs, std::vector<SSymSubGrid*>* grids) {
  tabs.clear();
  if (grids) grids->clear();
  SComWrap<ISSymSubSym> subs(symbol);
  if (subs.IsNull()) return;
  STable<SSymSubsFonts*> list;
  subs->GetSubSymList(list, 1);
  for (int i = 0; i < list.GetCount(); ++i) {
    auto* grid = dynamic_cast<SSymSubGrid*>(list.GetAt(i));
    SSymSubGridRowFactory* factory = grid ? grid->GetSubGridRowFactory() : nullptr;
    ISRepObject* owner = factory ? factory->GetRepObject() : nullptr;
    // Sub-objects that are not grids, or grids without an owner object, are passed over before
    // anything is stored, so `tabs` and `grids` keep matching positions.
    if (!owner) continue;
    Tab tab;
    const CLSID ownerClass = SRepGetExtClsid(owner);
    tab.title = SRepGetCollName(ownerClass, factory->GetDISPID());
    tab.publicName = SRepGetAttrCollPublicName(ownerClass, factory->GetDISPID());
    // The public name heads the tab's section in the text, so it needs a value that ReadSection
    // can find again; the title is only shown.
    if (tab.publicName.IsEmpty()) tab.publicName = SRepGetPublicName(factory->GetCLSID());
    // A collection the metamodels do not name is known by its id, which
    // does not change from one session to the next.
    if (tab.publicName.IsEmpty()) tab.publicName = SString(u"Collection") + HexId(factory->GetDISPID());
    if (tab.title.IsEmpty()) tab.title = SString(u"Sub-objects");
    tab.defaultFont = FontToString(*grid->GetOwnFontsEntry());
    for (int r = 0; r < factory->GetRowCount(); ++r) {
      SRepGridRow* row = factory->GetRow(r);
      ISRepObject* obj = row ? row->GetObject() : nullptr;
      if (!obj || obj->IsDeleted() || FalseAttr(obj, ListedAttr)) continue;
      SString name = TextAttr(obj, SSymSubGridAttr::DisplayName);
      if (name.IsEmpty()) name = TextAttr(obj, SSymSubGridAttr::Name);
      // A row starts displayed and without a font; FillTab then applies the stored text.
      tab.rows.push_back({KeyOf(obj), name, SString(), true});
    }
    tabs.push_back(std::move(tab));
    if (grids) grids->push_back(grid);
  }
}

// ---- the page ------------------------------------------------------------------------------------

namespace {

const SString& TrueText() {
  static const SString t(u"TRUE");
  return t;
}
const SString& FalseText() {
  static const SString t(u"FALSE");
  return t;
}

// A column of a tab's grid, knowing which of the three it is.
class RowsCol : public SLibGridCol {
 public:
  explicit RowsCol(unsigned long index) : m_index(index) {}
  unsigned long m_index;
};

// A row of a tab's grid over the page's record of that sub-object.
class RowsRow : public SLibGridRow {
 public:
  // Points into the page's m_tabs, so edits in the grid change the page's record at once, and the
  // grid must be gone before those rows are.
  explicit RowsRow(SSymDlgFrmtObjt::Row* row) : m_row(row) {}
  HRESULT GetValue(const SLibGridCol* col, SString& text) const override {
    const auto* c = dynamic_cast<const RowsCol*>(col);
    if (!c) return E_INVALIDARG;
    switch (c->m_index) {
      case SSymDlgFrmtObjt::NameCol: text = m_row->name; return S_OK;
      case SSymDlgFrmtObjt::FontCol: text = m_row->font; return S_OK;
      case SSymDlgFrmtObjt::DisplayCol: text = m_row->displayed ? TrueText() : FalseText(); return S_OK;
      default: return E_INVALIDARG;
    }
  }
  HRESULT SetValue(const SLibGridCol* col, const SString& text) override {
    const auto* c = dynamic_cast<const RowsCol*>(col);
    if (!c) return E_INVALIDARG;
    switch (c->m_index) {
      case SSymDlgFrmtObjt::FontCol: m_row->font = text; return S_OK;
      case SSymDlgFrmtObjt::DisplayCol:
        // Other text is refused and leaves the row as it was.
        if (text != TrueText() && text != FalseText()) return E_INVALIDARG;
        m_row->displayed = text == TrueText();
        return S_OK;
      default: return E_ACCESSDENIED;  // the name is read-only
    }
  }

 private:
  SSymDlgFrmtObjt::Row* m_row;
};

// The grid of one tab: a click on a display cell turns it over.
class RowsGrid : public SSymGridWnd {
 public:
  int OnGridRowColClick(unsigned long row, unsigned long col, UINT flags) override {
    if (col != SSymDlgFrmtObjt::DisplayCol) return SSymGridWnd::OnGridRowColClick(row, col, flags);
    SString text;
    if (FAILED(GetCellValue(row, col, text))) return 0;
    const SString& turned = text == TrueText() ? FalseText() : TrueText();
    // The value goes into the row first, and the cell's shown text is updated only if the row
    // accepted it.
    if (FAILED(SetCellValue(row, col, turned, 1))) return 0;
    SetGridCellText(row, col, turned);
    return 1;
  }
};

constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;

struct Templates {
  Templates() {
    SSymRegisterPageTemplates(
        {SSymDlgFrmtObjt::TemplateId, SSymDlgFrmtObjt::TemplateId, u"Sub-Objects", nullptr, nullptr}, 262, 168,
        {
            {SSymDlgFrmtObjt::TabsId, SDlgItemKind::Tab, u"<No extended attributes defined for this object>", 7, 7,
             248, 136, kShown | WS_TABSTOP},
            {SSymDlgFrmtObjt::SelectAllId, SDlgItemKind::Button, u"Select &All", 7, 148, 60, 14, kShown | WS_TABSTOP},
            {SSymDlgFrmtObjt::UnselectAllId, SDlgItemKind::Button, u"&Unselect All", 71, 148, 60, 14,
             kShown | WS_TABSTOP},
            {SSymDlgFrmtObjt::EditFontId, SDlgItemKind::Button, u"Edit &Font...", 195, 148, 60, 14,
             kShown | WS_TABSTOP},
        });
  }
};
Templates s_templates;

}  // namespace

KV_BEGIN_MESSAGE_MAP(SSymDlgFrmtObjt, SPropertyPage)
KV_ON_BN_CLICKED(SSymDlgFrmtObjt::SelectAllId, OnSelectAll)
KV_ON_BN_CLICKED(SSymDlgFrmtObjt::UnselectAllId, OnUnselectAll)
KV_ON_COMMAND(SSymDlgFrmtObjt::SelAllTabsId, OnSelAllTabs)
KV_ON_COMMAND(SSymDlgFrmtObjt::UnselAllTabsId, OnUnSelAllTabs)
KV_ON_NOTIFY(SSymDlgFrmtObjt::DropDownCode, SSymDlgFrmtObjt::SelectAllId, OnDropDownSelAll)
KV_ON_NOTIFY(SSymDlgFrmtObjt::DropDownCode, SSymDlgFrmtObjt::UnselectAllId, OnDropDownUnselAll)
KV_ON_BN_CLICKED(SSymDlgFrmtObjt::EditFontId, OnEditFont)
KV_ON_NOTIFY(TCN_SELCHANGE, SSymDlgFrmtObjt::TabsId, OnTabChange)
KV_ON_WM_DESTROY()
KV_END_MESSAGE_MAP()

SSymDlgFrmtObjt::SSymDlgFrmtObjt(SSymSelection* selection) : SPropertyPage(TemplateId) {
  // The page works on exactly one symbol; with none or several selected no symbol is taken.
  if (selection && selection->GetCount() == 1) m_pSymbol = selection->GetAt(0);
  SetHelpContext(HelpContext);
}

SSymDlgFrmtObjt::~SSymDlgFrmtObjt() {
  // The grids point into the rows: they go first.
  if (m_hWnd) DestroyWindow();
  // If the window existed, OnDestroy has already emptied the list and this does nothing; otherwise
  // it drops what is left.
  DestroyGrids();
}

void SSymDlgFrmtObjt::DestroyGrids() {
  for (auto it = m_grids.rbegin(); it != m_grids.rend(); ++it)
    if ((*it)->m_hWnd) (*it)->DestroyWindow();
  m_grids.clear();
}

// A window gets WM_DESTROY before its children are destroyed, so the grids still have their
// windows here.
void SSymDlgFrmtObjt::OnDestroy() { DestroyGrids(); }

BOOL SSymDlgFrmtObjt::OnInitDialog() {
  // All state is reset, so a page whose window is created again starts from the stored text.
  m_tabs.clear();
  m_read.clear();
  m_model = static_cast<ISRepObject*>(nullptr);
  m_bEdited = false;
  m_edited = SString();
  m_nDamaged = 0;
  SComWrap<ISSymObject> shown(m_pSymbol);
  if (!shown.IsNull()) {
    SComOut<ISRepObject> model;
    if (shown->GetModelObject(&model) == S_OK && model) m_model = model.Get();
  }
  AttachDlgItem(TabsId, &m_tabCtrl);
  // The buttons take the clicks on their arrows themselves.
  if (!m_selectAll.m_hWnd) m_selectAll.SubclassDlgItem(UINT(SelectAllId), this);
  if (!m_unselectAll.m_hWnd) m_unselectAll.SubclassDlgItem(UINT(UnselectAllId), this);
  SString text;
  // Without a live model object no tabs are collected and the page stays empty.
  if (!m_model.IsNull() && !m_model->IsDeleted()) {
    CollectTabs(m_pSymbol, m_tabs, &m_subGrids);
    text = TextAttr(m_model.Get(), FormatAttr);
  }
  // Remembered per tab, because the grids that show the warning are created only further down.
  std::vector<bool> damaged;
  for (Tab& tab : m_tabs) {
    damaged.push_back(FAILED(FillTab(tab, text)));
    if (damaged.back()) ++m_nDamaged;
  }
  // Copied after FillTab, so that what was read, defaults included, does not look like an edit in
  // OnApply.
  m_read = m_tabs;

  RECT area{};
  m_tabCtrl.GetClientRect(&area);
  // The 8 is the margin of 4 on each side used for `place` below.
  const int width = area.right - area.left - 8;
  for (std::size_t t = 0; t < m_tabs.size(); ++t) {
    m_tabCtrl.InsertItem(int(t), m_tabs[t].title.c_str());
    auto grid = std::make_unique<RowsGrid>();
    const RECT place{4, 24, area.right - 4, area.bottom - 4};
    // After a failure m_grids is shorter than m_tabs, which is why ShowRows and ActiveGrid test
    // against m_grids.size().
    if (!grid->CreateEx(0, nullptr, nullptr, WS_CHILD | (t == 0 ? WS_VISIBLE : 0), place, &m_tabCtrl, int(t + 1)))
      break;
    grid->SetSymGrid(m_subGrids[t]);
    auto* cols = new SLibGridColFactory(grid.get());
    grid->SetColFactory(cols);
    const char16_t* titles[ColCount] = {u"Name", u"Specific Font", u"D"};
    // The last column takes what rounding leaves: a width of 247 gives 86, 123 and 38.
    const int widths[ColCount] = {width * 35 / 100, width * 50 / 100, width - width * 35 / 100 - width * 50 / 100};
    for (unsigned long c = 0; c < ColCount; ++c) {
      SGridColConf conf;
      conf.m_nIndex = LONG(c);
      conf.m_nWidth = widths[c];
      conf.m_sTitle = SString(titles[c]);
      cols->AddCol(std::make_unique<RowsCol>(c), conf);
      grid->SetColWidth(c, widths[c]);
    }
    auto* rows = new SLibGridRowFactory(grid.get());
    grid->SetRowFactory(rows);
    for (Row& row : m_tabs[t].rows) rows->AddRow(-1, std::make_unique<RowsRow>(&row));
    if (damaged[t]) grid->SetWarning(SString(u"The saved display of these sub-objects cannot be read."), -1, -1);
    m_grids.push_back(std::move(grid));
    // The grid must already be in m_grids, where ShowRows looks it up.
    ShowRows(t);
  }
  // The current cell starts on the first row of the first tab.
  if (!m_grids.empty() && !m_tabs[0].rows.empty()) {
    // A simulated click just below the toolbar selects the row, as OnEditFont does nothing while
    // no row is current.
    const int y = SGridWndTB::ToolbarHeight + 2;
    m_grids[0]->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2, y));
  }
  return SPropertyPage::OnInitDialog();
}

void SSymDlgFrmtObjt::ShowRows(std::size_t tab) {
  if (tab >= m_grids.size()) return;
  SSymGridWnd& grid = *m_grids[tab];
  for (unsigned long r = 0; r < grid.GetGridRowCount(); ++r)
    for (unsigned long c = 0; c < ColCount; ++c) {
      SString text;
      grid.GetCellValue(r, c, text);
      grid.SetGridCellText(r, c, text);
    }
}

SSymGridWnd* SSymDlgFrmtObjt::ActiveGrid() const {
  const int t = m_tabCtrl.m_hWnd ? m_tabCtrl.GetCurSel() : -1;
  // A missing window or no selected tab gives -1, tested before the cast to an unsigned index.
  return t >= 0 && std::size_t(t) < m_grids.size() ? m_grids[std::size_t(t)].get() : nullptr;
}

void SSymDlgFrmtObjt::OnTabChange(NMHDR*, LRESULT* result) {
  const SSymGridWnd* active = ActiveGrid();
  for (const auto& grid : m_grids) grid->ShowWindow(grid.get() == active ? SW_SHOW : SW_HIDE);
  if (result) *result = 0;
}

void SSymDlgFrmtObjt::SetDisplayed(bool displayed, bool allTabs) {
  const SSymGridWnd* active = ActiveGrid();
  for (std::size_t t = 0; t < m_grids.size(); ++t) {
    SSymGridWnd& grid = *m_grids[t];
    if (!allTabs && &grid != active) continue;
    for (unsigned long r = 0; r < grid.GetGridRowCount(); ++r)
      grid.SetCellValue(r, DisplayCol, displayed ? TrueText() : FalseText(), 1);
    // SetCellValue changes the rows; this brings the new values into the visible cells.
    ShowRows(t);
  }
}

void SSymDlgFrmtObjt::OnDropDownSelAll(NMHDR*, LRESULT* result) {
  TrackSelectMenu(0, SelectAllId, SelAllTabsId);
  if (result) *result = 0;
}

void SSymDlgFrmtObjt::OnDropDownUnselAll(NMHDR*, LRESULT* result) {
  TrackSelectMenu(1, UnselectAllId, UnselAllTabsId);
  if (result) *result = 0;
}

void SSymDlgFrmtObjt::TrackSelectMenu(int pos, int button, UINT allTabs) {
  HWND under = ::GetDlgItem(m_hWnd, button);
  if (!under) return;
  UINT chosen = 0;
  {
    // The menu is loaded from the kvlib library's resources. The block ends before the command is
    // sent, so its handler runs under the previous module state.
    SSetModuleState module(SKvLibGetModuleState());
    SMenu menus;
    if (!menus.LoadMenuW(SKvLibGridMenuId)) return;
    SMenu* group = menus.GetSubMenu(SKvLibSelectMenusPos);
    SMenu* menu = group ? group->GetSubMenu(pos) : nullptr;
    if (!menu) return;
    int at = -1;
    // With fewer than two tabs the entry for all tabs has no use and is removed. It goes before
    // the separator above it, whose id is 0, so the index at - 1 is still right.
    if (m_tabCtrl.GetItemCount() < 2 && menu->GetPosition(allTabs, at)) {
      menu->DeleteMenu(UINT(at), MF_BYPOSITION);
      if (at > 0 && menu->GetMenuItemID(at - 1) == 0) menu->DeleteMenu(UINT(at - 1), MF_BYPOSITION);
    }
    RECT place{};
    ::GetWindowRect(under, &place);
    // TPM_RETURNCMD returns the chosen id here, and 0 when the menu is dismissed.
    chosen = UINT(menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, place.left, place.bottom, this));
  }
  // The command runs as the entry's own (Ctrl is read as it is now).
  if (chosen) SendMessage(WM_COMMAND, MAKEWPARAM(chosen, BN_CLICKED), 0);
}

void SSymDlgFrmtObjt::OnEditFont() {
  SSymGridWnd* grid = ActiveGrid();
  if (!grid || grid->GetEditRow() == SGridWndTB::NoRow) return;
  const unsigned long row = grid->GetEditRow();
  const std::size_t t = std::size_t(m_tabCtrl.GetCurSel());
  SString text;
  if (FAILED(grid->GetCellValue(row, FontCol, text))) return;
  // An empty cell stands for the tab's default font, so editing starts from that one.
  if (text.IsEmpty()) text = m_tabs[t].defaultFont;
  if (!SSymGridWnd::EditFont(text, this)) return;
  if (SUCCEEDED(grid->SetCellValue(row, FontCol, text, 1))) grid->SetGridCellText(row, FontCol, text);
}

BOOL SSymDlgFrmtObjt::OnKillActive() {
  if (SSymGridWnd* grid = ActiveGrid()) {
    unsigned long row = grid->GetEditRow(), col = FontCol;
    // The current row must pass validation before the page may be left; only the visible tab's
    // grid is asked.
    if (row != SGridWndTB::NoRow && !grid->OnValidateRow(row, col)) return FALSE;
  }
  return SPropertyPage::OnKillActive();
}

BOOL SSymDlgFrmtObjt::OnApply() {
  // Rows as they were read build no text: an unchanged page (or one over a
  // text it could not read) leaves the attribute as it is.
  if (m_pSymbol && !m_model.IsNull() && m_tabs != m_read) {
    // Only builds the text; the model object is not touched until WriteAttribute.
    m_edited = BuildText(m_tabs);
    m_bEdited = true;
  }
  return SPropertyPage::OnApply();
}

HRESULT SSymDlgFrmtObjt::WriteAttribute() {
  if (!m_pSymbol || m_model.IsNull() || !m_bEdited) return S_FALSE;
  // The object may have been deleted while the page was open, and this is reported as an error,
  // unlike the cases with nothing to write.
  if (m_model->IsDeleted()) return CO_E_OBJNOTCONNECTED;
  if (m_model->HasAttribute(FormatAttr) != S_OK) return S_FALSE;
  if (TextAttr(m_model.Get(), FormatAttr) == m_edited) return S_FALSE;
  // The text and the symbol's new fit are one step.
  SRepCreateContext step(m_model.Get(), 0, 1, 0);
  const HRESULT hr = m_model->SetAttribute(FormatAttr, SRepVariant::Text(m_edited));
  // On failure m_read and m_bEdited stay as they were, so a later call tries again.
  if (FAILED(hr)) return hr;
  SComWrap<ISSymAdjust> adjust(m_pSymbol);
  // Only a symbol already adjusted to its text is fitted again; one with a size of its own keeps
  // it.
  if (!adjust.IsNull() && adjust->IsAdjusted()) adjust->AutoAdjustText(1, 0);
  // What is written is the text read from now on.
  m_read = m_tabs;
  m_bEdited = false;
  return S_OK;
}
