/*
 * Offers the auto-layout dialog for a symbol diagram, stores chosen defaults on request, and runs
 * the chosen layout. SSymAutoLayoutCommand checks the diagram and selection, shows the dialog
 * modally and, on OK, hands the options to SSymRunChosenLayout. The dialog holds only controls:
 * its handlers copy their state into the controller through SaveCurrentData, then refill the
 * controls that depend on what changed. The controller keeps the options being built and, beside
 * them, the last placement per style and the last synonyms choice per style and scope, so
 * switching back and forth loses nothing. A static object registers the dialog templates and a
 * bitmap of style pictures drawn in code, which must be in place before a dialog opens.
 */
#include "sym/layout/symautolayoutdlg.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kvcore/smodulestate.h"
#include "kvrep/srepobject.h"
#include "kvrep/srepsession.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/symstrings.h"
#include "sym/layout/symlayoutmove.h"
#include "win/winres.h"

namespace {
using Style = SSymAutoLayoutStyle::Style;
using Placement = SSymAutoLayoutPlacement::Placement;
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;

// Sizes the style bitmap and bounds the loops that cast 0 to 6 to a Style. It has to agree with
// the range IsStyle accepts and with the picture numbers drawn in StyleBitmap.
constexpr int kStyleCount = 7;
constexpr UINT kOrientationLabel = 1476;
constexpr UINT kShapeLabel = 1477;
constexpr int kPoolType = 12;

// Styles arrive as LONG from item data and from options, so callers test the number here before
// casting it to Style. The test relies on the enum running without gaps from Hierarchic to Basic.
bool IsStyle(LONG style) { return style >= SSymAutoLayoutStyle::Hierarchic && style <= SSymAutoLayoutStyle::Basic; }
bool IsPlacement(LONG placement) {
  // None lies outside the tested range but is accepted, because SaveCurrentData stores it when the
  // combo has no selection.
  return placement == SSymAutoLayoutPlacement::None ||
         (placement >= SSymAutoLayoutPlacement::TopToBottom && placement <= SSymAutoLayoutPlacement::Basic);
}

// A repository object that is there and not deleted.
bool IsAlive(IUnknown* object) {
  if (!object) return false;
  // An object that does not give the ISRepObject interface leaves the wrapper null and so counts
  // as not alive.
  RepObjWrap rep(object);
  return !rep.IsNull() && !rep->IsDeleted();
}

// Every selected symbol must be one of the diagram's, alive.
bool IsSelectionOf(ISSymDiagram* diagram, const SComTable<ISSymbol>& selected) {
  // An empty selection passes, since there is nothing in it to refuse; callers that need symbols
  // must test for that themselves.
  for (int i = 0; i < selected.GetCount(); ++i) {
    ISSymbol* s = selected.GetAt(i);
    // A null entry fails here too, before the pointer is used for GetDiagram.
    if (!IsAlive(s)) return false;
    SComOut<ISSymDiagram> owner;
    if (FAILED(s->GetDiagram(&owner)) || !owner || !SRepAreSameObjects(owner.Get(), diagram)) return false;
  }
  return true;
}

// ---- the style images: seven 48 x 48 pictures in style order on magenta
// (transparent), made when the library loads and kept as its bitmap 149.
class StyleBitmap {
 public:
  // The width of one picture and also the step at which ImageList_LoadImageW cuts the strip, so
  // the two cannot drift apart. Seven pictures make kWidth 7 * 48 = 336.
  static constexpr int kSide = SSymAutoLayoutDlg::StyleImageWidth;
  static constexpr int kWidth = kSide * kStyleCount;
  static constexpr std::uint32_t kMask = 0xFF00FF;  // 0x00RRGGBB
  static constexpr std::uint32_t kNode = 0x1F4E79;
  static constexpr std::uint32_t kEdge = 0x505050;

  // Every pixel starts as the mask colour, so whatever is not drawn over stays transparent.
  // Coordinates below are local to one 48 x 48 picture; the first argument picks the picture and
  // equals the style number.
  StyleBitmap() : m_pixels(std::size_t(kWidth) * kSide, kMask) {
    using P = std::array<int, 2>;
    // Hierarchical: three levels, each node linked to the level below.
    Graph(0, {P{24, 6}, P{12, 22}, P{36, 22}, P{6, 40}, P{18, 40}, P{30, 40}, P{42, 40}},
          {{0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}});
    // Organic: nodes where their links pull them.
    Graph(1, {P{10, 12}, P{30, 7}, P{41, 25}, P{22, 26}, P{8, 38}, P{31, 41}},
          {{0, 1}, {0, 3}, {1, 3}, {1, 2}, {2, 3}, {3, 4}, {3, 5}, {2, 5}});
    // Orthogonal: links run across and down only.
    Path(2, {P{8, 8}, P{40, 8}, P{40, 40}, P{8, 40}, P{8, 8}});
    // A branch from the middle of the left side to the centre node. Paths are drawn before the
    // Graph call so that the node squares cover the line ends.
    Path(2, {P{8, 24}, P{24, 24}});
    Graph(2, {P{8, 8}, P{40, 8}, P{24, 24}, P{8, 40}, P{40, 40}}, {});
    // Circular: a ring of eight.
    std::vector<P> ring = {P{24, 6}, P{37, 11}, P{42, 24}, P{37, 37}, P{24, 42}, P{11, 37}, P{6, 24}, P{11, 11}};
    Graph(3, ring, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 0}});
    // Tree: a root, a bus to its children, and theirs.
    Path(4, {P{24, 6}, P{24, 28}});
    // The bus: up from the left child to y = 16, across to x = 40 and down to the right child. The
    // trunk drawn just before from (24,6) to (24,28) crosses it at (24,16) and serves the middle
    // child.
    Path(4, {P{8, 28}, P{8, 16}, P{40, 16}, P{40, 28}});
    Path(4, {P{8, 28}, P{8, 34}});
    Path(4, {P{4, 42}, P{4, 34}, P{12, 34}, P{12, 42}});
    Graph(4, {P{24, 6}, P{8, 28}, P{24, 28}, P{40, 28}, P{4, 42}, P{12, 42}}, {});
    // Snowflake: rays from a centre.
    Graph(5, {P{24, 24}, P{24, 5}, P{40, 14}, P{40, 34}, P{24, 43}, P{8, 34}, P{8, 14}},
          {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}});
    // Basic: the symbols packed in rows.
    Graph(6, {P{8, 8}, P{24, 8}, P{40, 8}, P{8, 24}, P{24, 24}, P{40, 24}, P{8, 40}, P{24, 40}}, {{0, 1}, {3, 4}});
    // A packed device-independent bitmap: the header, then the rows from
    // the bottom up.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = kWidth;
    // A positive height declares the rows bottom-up, which is why the copy loop runs y from 47
    // down to 0. A negative height would need the opposite loop.
    header.biHeight = kSide;
    header.biPlanes = 1;
    // At 32 bits there is no colour table and no row padding, so the pixels follow the header
    // directly: 336 * 48 * 4 = 64512 bytes after the 40 of the header.
    header.biBitCount = 32;
    header.biSizeImage = DWORD(m_pixels.size() * 4);
    m_bytes.resize(sizeof header + m_pixels.size() * 4);
    std::memcpy(m_bytes.data(), &header, sizeof header);
    BYTE* out = m_bytes.data() + sizeof header;
    for (int y = kSide - 1; y >= 0; --y)
      for (int x = 0; x < kWidth; ++x) {
        // Each 0x00RRGGBB value is written blue first, then green, red and a zero byte. kNode,
        // 0x1F4E79, becomes 79 4E 1F 00.
        const std::uint32_t c = m_pixels[std::size_t(y) * kWidth + std::size_t(x)];
        *out++ = BYTE(c & 0xFF);
        *out++ = BYTE((c >> 8) & 0xFF);
        *out++ = BYTE((c >> 16) & 0xFF);
        *out++ = 0;
      }
  }
  // The pointer stays valid as long as this object, because m_bytes is sized in the constructor
  // and not changed afterwards.
  const BYTE* Data() const { return m_bytes.data(); }
  DWORD Size() const { return DWORD(m_bytes.size()); }

 private:
  // Clips against the single picture, not the whole strip. Without that, x = 48 in picture 0 would
  // land on the first column of picture 1.
  void Dot(int image, int x, int y, std::uint32_t colour = kEdge) {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return;
    m_pixels[std::size_t(y) * kWidth + std::size_t(image * kSide + x)] = colour;
  }
  void Line(int image, std::array<int, 2> a, std::array<int, 2> b) {
    // One dot for each step along the longer axis leaves no gaps. From (24,6) to (12,22) there are
    // 16 steps, and step 8 gives x = 24 - 12 * 8 / 16 = 18 and y = 6 + 16 * 8 / 16 = 14. Equal end
    // points give zero steps and a single dot; the max(steps, 1) in the division is for that case.
    const int steps = std::max(std::abs(b[0] - a[0]), std::abs(b[1] - a[1]));
    for (int i = 0; i <= steps; ++i)
      Dot(image, a[0] + (b[0] - a[0]) * i / std::max(steps, 1), a[1] + (b[1] - a[1]) * i / std::max(steps, 1));
  }
  void Path(int image, const std::vector<std::array<int, 2>>& points) {
    for (std::size_t i = 1; i < points.size(); ++i) Line(image, points[i - 1], points[i]);
  }
  // Links are pairs of indices into nodes and are not range-checked. They are drawn first so that
  // the 7 x 7 node squares lie on top of them.
  void Graph(int image, const std::vector<std::array<int, 2>>& nodes, const std::vector<std::array<int, 2>>& links) {
    for (const auto& l : links) Line(image, nodes[std::size_t(l[0])], nodes[std::size_t(l[1])]);
    for (const auto& n : nodes)
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) Dot(image, n[0] + dx, n[1] + dy, kNode);
  }

  std::vector<std::uint32_t> m_pixels;
  std::vector<BYTE> m_bytes;
};

// The templates and the style images are the library's resources from its
// load to its unload.
struct Resources {
  // m_bitmap is a member, so its bytes are complete before this body registers them. The templates
  // are function-local statics first built by these calls, which also means they are destroyed
  // after this object.
  Resources() {
    SRegisterDlgTemplate(SSymAutoLayoutDlg::Template());
    SRegisterDlgTemplate(SSymLayoutSel::Template(SSymLayoutSel::LayoutTemplateId));
    SRegisterDlgTemplate(SSymLayoutSel::Template(SSymLayoutSel::LinkTemplateId));
    KvRegisterResource(SSymGetInstanceHandle(), RT_BITMAP, MAKEINTRESOURCEW(SSymAutoLayoutDlg::StyleBitmapId),
                       m_bitmap.Data(), m_bitmap.Size());
  }
  // The body runs before m_bitmap is destroyed, so the bitmap is unregistered while its bytes
  // still exist. The order mirrors the constructor in reverse.
  ~Resources() {
    KvUnregisterResource(SSymGetInstanceHandle(), RT_BITMAP, MAKEINTRESOURCEW(SSymAutoLayoutDlg::StyleBitmapId));
    SUnregisterDlgTemplate(SSymLayoutSel::LinkTemplateId);
    SUnregisterDlgTemplate(SSymLayoutSel::LayoutTemplateId);
    SUnregisterDlgTemplate(SSymAutoLayoutDlg::TemplateId);
  }
  StyleBitmap m_bitmap;
};
// Its constructor and destructor tie the registrations to the library's static initialization and
// teardown; nothing else refers to it by name.
Resources s_resources;

// Defined after s_resources, yet the templates read it during that object's construction. This
// works because a constexpr value is fixed at compile time; a constant initialized at run time
// would still be zero then.
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
}  // namespace

// ---- the controller -----------------------------------------------------------------------------

SSymAutoLayoutDlgCtrl::SSymAutoLayoutDlgCtrl(const SSymAutoLayoutDlgCtrlSetting& setting)
    : m_diagram(setting.m_pDiagram),
      m_bFlag1(setting.m_bFlag1),
      m_nSelected(setting.m_nSelected),
      m_bFlag2(setting.m_bFlag2) {
  // With no diagram, or when no layout manager comes back, m_pLayout stays null. The methods below
  // test for that and answer with fixed fallbacks, false, an empty list or E_FAIL.
  if (!m_diagram.IsNull()) m_pLayout.reset(m_diagram->CreateAutoLayoutMgr(nullptr));
  if (m_pLayout) {
    // The dialog starts from the table's defaults; the user's stored ones
    // come in where the dialog asks for them.
    const SSymAutoLayoutOptionTable& table = m_pLayout->GetOptionTable();
    // Fills both maps for each of the seven styles. The SetLast methods only overwrite entries
    // that exist, so without this loop a user's choice would not be remembered.
    for (int s = 0; s < kStyleCount; ++s) {
      const SSymAutoLayoutPlacementDefaultList* entry = table.FindPlacements(s);
      // A style without a placement entry in the table starts from Basic.
      m_lastPlacements[Style(s)] = entry ? entry->m_nDefault : SSymAutoLayoutPlacement::Basic;
      // The flag in the key is the scope: 1 for the whole diagram, 0 for the selected symbols.
      // Each style thus has two separate synonyms choices.
      for (BYTE whole : {BYTE(1), BYTE(0)}) {
        const SSymAllowSynonymsKey key{Style(s), whole};
        m_lastSynonyms[key] = table.IsAllowSynonymsByDefault(key);
      }
    }
  }
  SSetModuleState module(SSymGetModuleState());
  for (int s = 0; s < kStyleCount; ++s) m_styleNames[Style(s)] = SSymLoadString(SSymAutoLayoutStyle::NameStringBase + UINT(s));
}

SSymAutoLayoutDlgCtrl::~SSymAutoLayoutDlgCtrl() = default;

bool SSymAutoLayoutDlgCtrl::IsDiagramAlive() const { return IsAlive(m_diagram.Get()); }

// With fromRegistry the layout manager is asked for the stored style, otherwise for its built-in
// one. Without a manager the answer is Hierarchic.
Style SSymAutoLayoutDlgCtrl::GetDefaultStyle(bool fromRegistry) const {
  if (!m_pLayout) return SSymAutoLayoutStyle::Hierarchic;
  // A stored style that this kind of layout does not offer would be run
  // without the user ever seeing it chosen: the table's default instead.
  const SSymAutoLayoutOptionTable& table = m_pLayout->GetOptionTable();
  const Style style = m_pLayout->GetDefaultStyle(fromRegistry);
  return table.HasStyle(style) ? style : table.m_nDefaultStyle;
}

void SSymAutoLayoutDlgCtrl::GetAvailableStyles(SList<Style>& out) const {
  // Cleared before the null test, so a caller never sees its own old entries when there is no
  // layout manager.
  out.RemoveAll();
  if (m_pLayout) m_pLayout->GetAvailableStyles(out);
}

bool SSymAutoLayoutDlgCtrl::SetStyle(LONG style) {
  // A rejected number leaves the previous style in m_options. SaveCurrentData does not look at the
  // return value, so the old style simply stays.
  if (!IsStyle(style)) return false;
  m_options.m_nStyle = style;
  return true;
}

SString SSymAutoLayoutDlgCtrl::GetStyleName(LONG style) const {
  if (!IsStyle(style)) return SString();
  const SString* name = m_styleNames.Find(Style(style));
  return name ? *name : SString();
}

Placement SSymAutoLayoutDlgCtrl::GetDefaultPlacement(LONG style, bool fromRegistry) const {
  if (!m_pLayout) return SSymAutoLayoutPlacement::TopToBottom;
  return m_pLayout->GetDefaultPlacement(style, fromRegistry);
}

// Answers from the map when the style has an entry, otherwise from the stored default. The
// fallback serves numbers that are no style and a controller that has no layout manager, whose map
// is empty.
Placement SSymAutoLayoutDlgCtrl::GetLastPlacement(LONG style) const {
  if (IsStyle(style))
    if (const Placement* last = m_lastPlacements.Find(Style(style))) return *last;
  return GetDefaultPlacement(style, true);
}

void SSymAutoLayoutDlgCtrl::GetAvailablePlacements(LONG style, SList<Placement>& out, SString& label) const {
  out.RemoveAll();
  // A number that is no style has no placements (the layout would offer
  // the placement of a style it does not know).
  if (m_pLayout && IsStyle(style)) m_pLayout->GetAvailablePlacements(style, out);
  // The Circular style asks for a shape, the others for an orientation. The label is set even when
  // the list stays empty, so the dialog can show it in any case.
  label = SSymLoadString(style == SSymAutoLayoutStyle::Circular ? kShapeLabel : kOrientationLabel);
}

bool SSymAutoLayoutDlgCtrl::SetPlacement(LONG placement) {
  if (!IsPlacement(placement)) return false;
  m_options.m_nPlacement = placement;
  return true;
}

void SSymAutoLayoutDlgCtrl::SetLastPlacement(LONG style, LONG placement) {
  if (!IsStyle(style) || !IsPlacement(placement)) return;
  if (Placement* last = m_lastPlacements.Find(Style(style))) *last = Placement(placement);
}

// Copies from m_options, so the caller must run SaveCurrentData first; otherwise the previous
// choice is recorded again.
void SSymAutoLayoutDlgCtrl::UpdateLastPlacement() { SetLastPlacement(m_options.m_nStyle, m_options.m_nPlacement); }

bool SSymAutoLayoutDlgCtrl::IsAllowSynonymsAvailable(const SSymAllowSynonymsKey& key) const {
  return m_pLayout && m_pLayout->GetOptionTable().IsAllowSynonymsAvailable(key);
}

bool SSymAutoLayoutDlgCtrl::IsAllowSynonyms(const SSymAllowSynonymsKey& key, bool fromRegistry) const {
  return m_pLayout && m_pLayout->GetDefaultAllowSynonyms(key, fromRegistry);
}

bool SSymAutoLayoutDlgCtrl::GetLastAllowSynonyms(const SSymAllowSynonymsKey& key) const {
  if (const bool* last = m_lastSynonyms.Find(key)) return *last;
  return IsAllowSynonyms(key, true);
}

// The options carry one flag per scope, and only the one named by whole changes. SaveCurrentData
// therefore calls this twice, once for each scope.
void SSymAutoLayoutDlgCtrl::SetAllowSynonyms(bool whole, bool allow) {
  (whole ? m_options.m_bSynonymsAll : m_options.m_bSynonymsPartial) = allow ? 1 : 0;
}

void SSymAutoLayoutDlgCtrl::SetLastAllowSynonyms(const SSymAllowSynonymsKey& key, bool allow) {
  if (bool* last = m_lastSynonyms.Find(key)) *last = allow;
}

// Records only the flag of the scope that m_options currently names. Like UpdateLastPlacement, it
// depends on m_options having just been refreshed from the controls.
void SSymAutoLayoutDlgCtrl::UpdateLastAllowSynonyms() {
  const bool whole = m_options.m_bWholeDiagram != 0;
  SetLastAllowSynonyms({Style(m_options.m_nStyle), BYTE(whole ? 1 : 0)},
                       (whole ? m_options.m_bSynonymsAll : m_options.m_bSynonymsPartial) != 0);
}

LONG SSymAutoLayoutDlgCtrl::SetOptionsAsDefault() {
  if (!m_pLayout) return E_FAIL;
  // The defaults belong to the diagram's kind: a diagram that is gone
  // stores none.
  if (!IsDiagramAlive()) return CO_E_OBJNOTCONNECTED;
  // Stores m_options as they stand, so the dialog calls SaveCurrentData before coming here.
  return m_pLayout->SetOptionsToRegistry(m_options);
}

// ---- the dialog ---------------------------------------------------------------------------------

KV_BEGIN_MESSAGE_MAP(SSymAutoLayoutDlg, SDlg)
KV_ON_BN_CLICKED(SSymAutoLayoutDlg::DefaultId, OnDefault)
KV_ON_BN_CLICKED(SSymAutoLayoutDlg::SetDefaultId, OnSetDefault)
KV_ON_BN_CLICKED(SSymAutoLayoutDlg::SelectedSymbolsId, OnChangeScope)
KV_ON_BN_CLICKED(SSymAutoLayoutDlg::AllSymbolsId, OnChangeScope)
KV_ON_BN_CLICKED(SSymAutoLayoutDlg::SynonymsId, OnChangeAllowSynonyms)
KV_ON_BN_CLICKED(SSymAutoLayoutDlg::HelpId, OnHelpClicked)
KV_ON_CONTROL(CBN_SELCHANGE, SSymAutoLayoutDlg::PlacementId, OnChangePlacement)
KV_ON_NOTIFY(LVN_ITEMCHANGED, SSymAutoLayoutDlg::StylesId, OnChangeStyleNotify)
KV_END_MESSAGE_MAP()

const SDlgTemplate& SSymAutoLayoutDlg::Template() {
  // Built on first use and kept, so callers may hold the reference. WS_GROUP on the All symbols
  // button opens the radio group and WS_GROUP on Default closes it, so the two scope buttons
  // exclude each other and nothing else. LVS_SINGLESEL lets SaveCurrentData read a single style,
  // and LVS_SHOWSELALWAYS keeps it highlighted while the focus is elsewhere. The check box
  // labelled as moving the selection to free space is the one the code calls synonyms.
  static const SDlgTemplate t{
      TemplateId,
      u"Auto-Layout",
      u"MS Sans Serif",
      8,
      280,
      192,
      {
          {StyleLabelId, SDlgItemKind::Static, u"Style:", 7, 6, 60, 8, kShown},
          {StylesId, SDlgItemKind::ListView, u"", 7, 16, 266, 64,
           kShown | WS_BORDER | WS_TABSTOP | LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
          {PlacementGroupId, SDlgItemKind::Button, u" Placement ", 7, 84, 266, 48, kShown | BS_GROUPBOX},
          {PlacementLabelId, SDlgItemKind::Static, u"Orientation :", 15, 99, 50, 8, kShown},
          {PlacementId, SDlgItemKind::ComboBox, u"", 70, 97, 120, 12, kShown | WS_TABSTOP | CBS_DROPDOWNLIST},
          {SynonymsId, SDlgItemKind::Button, u"&Move selection to free space", 15, 115, 180, 10,
           kShown | WS_TABSTOP | BS_AUTOCHECKBOX},
          {ScopeGroupId, SDlgItemKind::Button, u" Apply scope ", 7, 136, 266, 28, kShown | BS_GROUPBOX},
          {AllSymbolsId, SDlgItemKind::Button, u"&All symbols", 15, 148, 80, 10,
           kShown | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
          {SelectedSymbolsId, SDlgItemKind::Button, u"&Selected symbols", 110, 148, 90, 10,
           kShown | BS_AUTORADIOBUTTON},
          {DefaultId, SDlgItemKind::Button, u"&Default", 7, 172, 50, 14, kShown | WS_TABSTOP | WS_GROUP},
          {SetDefaultId, SDlgItemKind::Button, u"Set As D&efault", 61, 172, 60, 14, kShown | WS_TABSTOP},
          {IDOK, SDlgItemKind::Button, u"OK", 131, 172, 44, 14, kShown | WS_TABSTOP | BS_DEFPUSHBUTTON},
          {IDCANCEL, SDlgItemKind::Button, u"Cancel", 180, 172, 44, 14, kShown | WS_TABSTOP},
          {HelpId, SDlgItemKind::Button, u"Help", 229, 172, 44, 14, kShown | WS_TABSTOP},
      }};
  return t;
}

SSymAutoLayoutDlg::SSymAutoLayoutDlg(int templateId, const SSymAutoLayoutDlgCtrlSetting& setting)
    : SDlg(UINT(templateId)), m_ctrl(setting) {}

// The window goes first, while the control wrappers it lets go still live.
SSymAutoLayoutDlg::~SSymAutoLayoutDlg() {
  if (m_hWnd) DestroyWindow();
  if (m_images) ImageList_Destroy(m_images);
}

bool SSymAutoLayoutDlg::IsControlChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void SSymAutoLayoutDlg::ClearCombobox(SComboBoxCtrl& combo) {
  // Each deletion moves the remaining entries down, so entry 0 is the one to delete every time.
  // The count is read once, which ends the loop even if a deletion fails.
  for (int n = combo.GetCount(); n > 0; --n) combo.DeleteString(0);
}

BOOL SSymAutoLayoutDlg::OnInitDialog() {
  // Filling the controls raises notifications, such as LVN_ITEMCHANGED when a style is selected.
  // While this is false the handlers return early instead of reading controls that are not
  // attached yet.
  m_bReady = false;
  if (!SDlg::OnInitDialog()) return FALSE;
  SSetModuleState module(SSymGetModuleState());

  AttachDlgItem(StylesId, &m_styles);
  if (m_images) ImageList_Destroy(m_images);
  m_images = ImageList_LoadImageW(SSymGetInstanceHandle(), MAKEINTRESOURCEW(StyleBitmapId), StyleImageWidth, 1,
                                  RGB(255, 0, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
  if (m_images) m_styles.SetImageList(m_images, LVSIL_NORMAL);
  UpdateStyleStatus();
  // The style comes first because placements and synonyms are both looked up by it.
  const Style style = UpdateStyle(true);

  AttachDlgItem(PlacementId, &m_placement);
  AttachDlgItem(PlacementLabelId, &m_placementLabel);
  UpdatePlacementStatus(style);
  UpdatePlacement(style, true, true);

  AttachDlgItem(SynonymsId, &m_synonyms);
  // The scope is taken from the controller, since the radio buttons are attached and checked only
  // further down.
  const SSymAllowSynonymsKey key{style, BYTE(m_ctrl.IsSelectAllSym() ? 1 : 0)};
  UpdateAllowSynonymsStatus(key);
  UpdateAllowSynonyms(key, true, true);

  AttachDlgItem(AllSymbolsId, &m_allSymbols);
  AttachDlgItem(SelectedSymbolsId, &m_selectedSymbols);
  if (m_ctrl.IsDisableSelSym()) m_selectedSymbols.EnableWindow(FALSE);
  if (m_ctrl.IsDisableAllSym()) m_allSymbols.EnableWindow(FALSE);
  const bool all = m_ctrl.IsSelectAllSym();
  m_allSymbols.SetCheck(all ? BST_CHECKED : BST_UNCHECKED);
  m_selectedSymbols.SetCheck(all ? BST_UNCHECKED : BST_CHECKED);

  AttachDlgItem(DefaultId, &m_default);
  AttachDlgItem(SetDefaultId, &m_setDefault);
  // Must follow UpdateStyleStatus, because the width is measured from the items in the list.
  InitSize();
  SetHelpContext(HelpContext);
  // Set last, when the handlers can rely on each control being attached and filled.
  m_bReady = true;
  return TRUE;
}

// Appends to the list without clearing it, so it expects an empty one. When the layout offers
// nothing, the default style is listed instead, to leave the user something to choose.
void SSymAutoLayoutDlg::UpdateStyleStatus() {
  SList<Style> styles;
  m_ctrl.GetAvailableStyles(styles);
  if (styles.IsEmpty()) styles.AddTail(m_ctrl.GetDefaultStyle(true));
  int index = 0;
  for (Style s : styles) {
    const SString name = m_ctrl.GetStyleName(s);
    if (name.IsEmpty()) continue;
    // The style number serves as the image index, which is why the pictures lie in style order in
    // the bitmap.
    const int at = m_styles.InsertItem(index, name.c_str(), int(s));
    if (at < 0) continue;
    // SaveCurrentData reads the style back from here. The row number would not do, as unavailable
    // or nameless styles are skipped.
    m_styles.SetItemData(at, DWORD_PTR(s));
    ++index;
  }
  if (m_styles.GetItemCount() == 1) {
    // With one style there is no choice to make: it is selected and the list disabled.
    // SaveCurrentData can still read the selection of a disabled list.
    m_styles.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_styles.EnableWindow(FALSE);
  }
}

// Selects the default style by comparing item texts with its name. The style is returned even if
// no item matches, so the callers go on to fill the other controls for it.
SSymAutoLayoutStyle::Style SSymAutoLayoutDlg::UpdateStyle(bool fromRegistry) {
  const Style style = m_ctrl.GetDefaultStyle(fromRegistry);
  const SString name = m_ctrl.GetStyleName(style);
  if (!name.IsEmpty())
    for (int i = 0; i < m_styles.GetItemCount(); ++i)
      if (m_styles.GetItemText(i) == name) {
        m_styles.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        break;
      }
  return style;
}

void SSymAutoLayoutDlg::UpdatePlacementStatus(LONG style) {
  SList<Placement> placements;
  SString label;
  m_ctrl.GetAvailablePlacements(style, placements, label);
  m_placementLabel.SetWindowText(label.c_str());
  // The old entries belong to the previous style and would otherwise mix with the new ones.
  ClearCombobox(m_placement);
  if (!placements.IsEmpty()) {
    // A previous style with fewer than two placements may have left the combo disabled.
    m_placement.EnableWindow(TRUE);
    for (Placement p : placements) {
      // A placement's number is also the id of its string, and UpdatePlacement finds the entry
      // through that same string. The item data goes to the index AddString returns, not to a
      // running counter.
      const int at = m_placement.AddString(SSymLoadString(UINT(p)).c_str());
      if (at >= 0) m_placement.SetItemData(at, DWORD_PTR(LONG(p)));
    }
  }
  // Covers both no entry and a single one; neither leaves anything to choose.
  if (m_placement.GetCount() < 2) m_placement.EnableWindow(FALSE);
}

void SSymAutoLayoutDlg::UpdatePlacement(LONG style, bool useDefault, bool fromRegistry) {
  // fromRegistry matters only together with useDefault; otherwise the last choice made for this
  // style is taken.
  const Placement placement = useDefault ? m_ctrl.GetDefaultPlacement(style, fromRegistry) : m_ctrl.GetLastPlacement(style);
  if (placement == SSymAutoLayoutPlacement::None) {
    m_placement.SetCurSel(-1);
    return;
  }
  // A placement the combo does not hold leaves its selection as it is.
  const int at = m_placement.FindStringExact(-1, SSymLoadString(UINT(placement)).c_str());
  if (at == CB_ERR) return;
  m_placement.SetCurSel(at);
  // Reached only when the combo really shows the placement, so a default that is not on offer
  // never becomes the last choice.
  m_ctrl.SetLastPlacement(style, placement);
}

void SSymAutoLayoutDlg::UpdateAllowSynonymsStatus(const SSymAllowSynonymsKey& key) {
  m_synonyms.EnableWindow(m_ctrl.IsAllowSynonymsAvailable(key) ? TRUE : FALSE);
}

// Always writes the value back as the last choice. When it came from there this changes nothing;
// when it is a default, it replaces what the user had chosen for this style and scope.
void SSymAutoLayoutDlg::UpdateAllowSynonyms(const SSymAllowSynonymsKey& key, bool useDefault, bool fromRegistry) {
  const bool allow = useDefault ? m_ctrl.IsAllowSynonyms(key, fromRegistry) : m_ctrl.GetLastAllowSynonyms(key);
  m_synonyms.SetCheck(allow ? BST_CHECKED : BST_UNCHECKED);
  m_ctrl.SetLastAllowSynonyms(key, allow);
}

// Copies the controls into the controller's options but leaves the remembered last choices alone;
// the handlers update those themselves where it is right to do so.
void SSymAutoLayoutDlg::SaveCurrentData() {
  const int item = m_styles.GetNextItem(-1, LVNI_SELECTED);
  const LONG style = item >= 0 ? LONG(m_styles.GetItemData(item)) : LONG(m_ctrl.GetDefaultStyle(true));
  // Has to precede the synonyms calls below, because the key for the other scope takes its style
  // from the options.
  m_ctrl.SetStyle(style);
  const int entry = m_placement.GetCurSel();
  m_ctrl.SetPlacement(entry >= 0 ? LONG(m_placement.GetItemData(entry)) : LONG(SSymAutoLayoutPlacement::None));
  const bool whole = IsControlChecked(AllSymbolsId);
  m_ctrl.SetIsSelectAllSym(whole);
  // The check box speaks for the scope now selected. With All symbols on and the box ticked,
  // m_bSynonymsAll becomes 1 and m_bSynonymsPartial is taken from the last choice under {style,
  // 0}.
  m_ctrl.SetAllowSynonyms(whole, IsControlChecked(SynonymsId));
  // The other scope keeps the last choice made for it.
  m_ctrl.SetAllowSynonyms(!whole, m_ctrl.GetLastAllowSynonyms({Style(m_ctrl.GetResultOptions().m_nStyle), BYTE(whole ? 0 : 1)}));
}

void SSymAutoLayoutDlg::OnChangeStyle(NMHDR* notify, LRESULT* result) {
  if (!notify || !result) return;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(notify);
  // Lets through only the change that gives an item both selection and focus. The one reporting an
  // item losing its selection is ignored, so that half of a switch does not refill the controls.
  if (change->uNewState != (LVIS_SELECTED | LVIS_FOCUSED)) {
    *result = E_FAIL;
    return;
  }
  *result = 0;
  if (!m_bReady) return;
  // The combo still shows the former style's placement at this point, so it goes into the options
  // but is not recorded as the new style's last choice. After the refill, the next
  // SaveCurrentData, in OnOK at the latest, picks up the right value.
  SaveCurrentData();
  const SSymAutoLayoutParam::SOptions options = m_ctrl.GetResultOptions();
  UpdatePlacementStatus(options.m_nStyle);
  UpdatePlacement(options.m_nStyle, false, false);
  const SSymAllowSynonymsKey key{Style(options.m_nStyle), options.m_bWholeDiagram};
  UpdateAllowSynonymsStatus(key);
  UpdateAllowSynonyms(key, false, false);
}

void SSymAutoLayoutDlg::OnChangePlacement() {
  if (!m_bReady) return;
  SaveCurrentData();
  m_ctrl.UpdateLastPlacement();
}

void SSymAutoLayoutDlg::OnChangeAllowSynonyms() {
  if (!m_bReady) return;
  SaveCurrentData();
  m_ctrl.UpdateLastAllowSynonyms();
}

void SSymAutoLayoutDlg::OnChangeScope() {
  if (!m_bReady) return;
  // The check box still holds the former scope's state. Going from All to Selected with the box
  // ticked sets m_bSynonymsPartial to 1 for the moment; the remembered choice for {style, 0} is
  // untouched and is put back into the box below, to be read by the next save.
  SaveCurrentData();
  const SSymAutoLayoutParam::SOptions options = m_ctrl.GetResultOptions();
  const SSymAllowSynonymsKey key{Style(options.m_nStyle), options.m_bWholeDiagram};
  UpdateAllowSynonymsStatus(key);
  UpdateAllowSynonyms(key, false, false);
}

void SSymAutoLayoutDlg::OnDefault() {
  if (!m_bReady) return;
  // Comes before the rest because selecting an item can raise a style notification, whose handler
  // fills the controls from the last choices. The calls below then replace those with the stored
  // defaults.
  const Style style = UpdateStyle(true);
  UpdatePlacementStatus(style);
  UpdatePlacement(style, true, true);
  // The scope itself is not reset; only the synonyms default for the scope now checked is loaded.
  const SSymAllowSynonymsKey key{style, BYTE(IsControlChecked(AllSymbolsId) ? 1 : 0)};
  UpdateAllowSynonymsStatus(key);
  UpdateAllowSynonyms(key, true, true);
}

void SSymAutoLayoutDlg::OnSetDefault() {
  if (!m_bReady) return;
  SaveCurrentData();
  // A failed write is not the user's concern here: the choice still holds
  // for this run.
  m_ctrl.SetOptionsAsDefault();
}

void SSymAutoLayoutDlg::OnOK() {
  // The options are collected here, while the controls still exist; SSymAutoLayoutCommand reads
  // them after the dialog has closed.
  if (m_bReady) SaveCurrentData();
  SDlg::OnOK();
}

void SSymAutoLayoutDlg::InitSize() {
  static const SLayoutMapEntry kEntries[] = {
      {StylesId, SLayoutMap::StretchX}, {PlacementGroupId, SLayoutMap::StretchX},
      {PlacementId, SLayoutMap::StretchX}, {ScopeGroupId, SLayoutMap::StretchX},
      {IDOK, SLayoutMap::MoveX},       {IDCANCEL, SLayoutMap::MoveX},
      {HelpId, SLayoutMap::MoveX},
  };
  // Runs while the window still has its template width; Apply follows once MoveWindow has changed
  // it.
  m_layoutMap.Init(m_hWnd, kEntries, int(std::size(kEntries)));
  const int items = m_styles.GetItemCount();
  // Stands in when the list is empty or the item rectangle cannot be read.
  int itemWidth = 90;
  if (items > 0) {
    // LVM_GETITEMRECT takes the kind of rectangle wanted in the left field and overwrites it with
    // the result.
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    if (m_styles.SendMessage(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&bounds))) itemWidth = bounds.right - bounds.left;
  }
  RECT window{};
  GetWindowRect(&window);
  const int current = window.right - window.left;
  // Room for all items in one row, for at least five, and never less than the present width. Seven
  // items of 90 need 640, so a window of 430 becomes 664; with two items of 75 the present width
  // wins over 160 and 385 and gives 454.
  const int width = 24 + std::max({items * itemWidth + 10, 5 * itemWidth + 10, current});
  // The width is the icons'; the user does not size the dialog.
  ModifyStyle(WS_THICKFRAME, 0);
  MoveWindow(window.left, window.top, width, window.bottom - window.top, TRUE);
  m_layoutMap.Apply();
}

// ---- the scope question -------------------------------------------------------------------------

const SDlgTemplate& SSymLayoutSel::Template(UINT id) {
  // Both questions share one layout and the main dialog's control ids and differ only in template
  // id, caption and text.
  auto make = [](UINT templateId, const char16_t* caption, const char16_t* question) {
    return SDlgTemplate{templateId,
                        caption,
                        u"MS Sans Serif",
                        8,
                        186,
                        62,
                        {
                            {-1, SDlgItemKind::Static, question, 7, 7, 172, 8, kShown},
                            {SSymAutoLayoutDlg::AllSymbolsId, SDlgItemKind::Button, u"&All symbols", 15, 20, 80, 10,
                             kShown | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
                            {SSymAutoLayoutDlg::SelectedSymbolsId, SDlgItemKind::Button, u"&Selected symbols", 15, 32,
                             90, 10, kShown | BS_AUTORADIOBUTTON},
                            {IDOK, SDlgItemKind::Button, u"OK", 80, 44, 48, 14,
                             kShown | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
                            {IDCANCEL, SDlgItemKind::Button, u"Cancel", 132, 44, 48, 14, kShown | WS_TABSTOP},
                        }};
  };
  static const SDlgTemplate layout = make(LayoutTemplateId, u" Auto-Layout Selection", u"Do you want to auto-layout: ");
  static const SDlgTemplate link =
      make(LinkTemplateId, u" Complete Link Selection", u"Do you want to do complete link with: ");
  // An id other than LinkTemplateId gets the layout question.
  return id == LinkTemplateId ? link : layout;
}

SSymLayoutSel::SSymLayoutSel(int templateId, int allowAll) : SDlg(UINT(templateId)), m_bAllowAll(allowAll) {}

// The window goes first, while the control wrappers it lets go still live.
SSymLayoutSel::~SSymLayoutSel() {
  if (m_hWnd) DestroyWindow();
}

BOOL SSymLayoutSel::OnInitDialog() {
  SDlg::OnInitDialog();
  AttachDlgItem(SSymAutoLayoutDlg::AllSymbolsId, &m_allSymbols);
  AttachDlgItem(SSymAutoLayoutDlg::SelectedSymbolsId, &m_selectedSymbols);
  // Only the button for the whole diagram can be barred; Selected symbols is always offered and
  // starts checked.
  if (!m_bAllowAll) m_allSymbols.EnableWindow(FALSE);
  m_allSymbols.SetCheck(BST_UNCHECKED);
  m_selectedSymbols.SetCheck(BST_CHECKED);
  // 0 means the selected symbols and 1 the whole diagram. Cancelling also leaves 0, so the caller
  // has to look at the dialog's answer before using this.
  m_nResult = 0;
  return FALSE;
}

void SSymLayoutSel::OnOK() {
  m_nResult = ::IsDlgButtonChecked(m_hWnd, SSymAutoLayoutDlg::AllSymbolsId) == BST_CHECKED ? 1 : 0;
  SDlg::OnOK();
}

// ---- the layout command -------------------------------------------------------------------------

HRESULT SSymRunChosenLayout(ISSymDiagram* diagram, const SSymAutoLayoutParam::SOptions& chosen,
                            const SComTable<ISSymbol>& selected) {
  if (!diagram) return E_POINTER;
  if (!IsAlive(diagram)) return CO_E_OBJNOTCONNECTED;
  // Style and placement are checked each for its own range, not whether the placement is offered
  // for that style.
  if (!IsSelectionOf(diagram, selected) || !IsStyle(chosen.m_nStyle) || !IsPlacement(chosen.m_nPlacement))
    return E_INVALIDARG;
  // The parameter takes a pointer to a table, so the caller's const one is copied. The copy is
  // declared before param and outlives the AutoLayout call that uses it.
  SComTable<ISSymbol> subset(5, 5);
  for (int i = 0; i < selected.GetCount(); ++i) subset.Add(selected.GetAt(i));
  SSymAutoLayoutParam param(diagram);
  param.m_options = chosen;
  // Overrides whatever the chosen options carry, since they are copied whole on the line before.
  param.m_options.m_bAutomatic = 0;
  // The subset is passed only for a partial run with symbols in it. An empty selection leaves
  // m_pSubset as the constructor set it.
  if (!chosen.m_bWholeDiagram && !subset.IsEmpty()) param.m_pSubset = &subset;
  RepObjWrap object(diagram);
  // The run, with what it writes on the way, is one undo step.
  SRepCreateContext step(object.Get(), 1, 1, 0);
  // The result is computed before step is destroyed, so the whole run lies inside it. S_FALSE also
  // passes SUCCEEDED, so a caller that needs to know whether the layout ran must compare with
  // S_OK.
  return diagram->AutoLayout(param) ? S_OK : S_FALSE;
}

HRESULT SSymAutoLayoutCommand(ISSymDiagram* diagram, const SComTable<ISSymbol>& selected) {
  if (!diagram) return E_POINTER;
  if (!IsAlive(diagram)) return CO_E_OBJNOTCONNECTED;
  if (!IsSelectionOf(diagram, selected)) return E_INVALIDARG;
  // A diagram whose first symbol is a pool is not laid out as a whole.
  bool empty = true, firstIsPool = false;
  // The lambda visits each symbol, but empty lets only the first one decide firstIsPool. With
  // nothing selected the type is not looked at and firstIsPool stays false.
  SymForEachDiagramSymbol(diagram, [&](ISSymbol* s) {
    if (empty && !selected.IsEmpty()) firstIsPool = s->GetSymbolType() == kPoolType;
    empty = false;
  });
  const SSymAutoLayoutDlgCtrlSetting setting(diagram, BYTE(empty ? 1 : 0), selected.GetCount(),
                                             BYTE(firstIsPool ? 1 : 0));
  SSymAutoLayoutDlg dialog(int(SSymAutoLayoutDlg::TemplateId), setting);
  const INT_PTR answer = dialog.DoModal();
  // DoModal returns -1 when the dialog could not be created, which is kept apart from the user
  // cancelling.
  if (answer == -1) return E_FAIL;
  if (answer != IDOK) return S_FALSE;
  // The diagram and selection are checked again in there, after the time the dialog was open. Its
  // S_FALSE cannot be told from the S_FALSE for a cancelled dialog.
  return SSymRunChosenLayout(diagram, dialog.GetResultOptions(), selected);
}
