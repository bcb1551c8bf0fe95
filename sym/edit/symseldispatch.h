// SSymSelectionDispatch: the command target of an editing window's
// selection. The window offers every host command its own map does not take
// to this target, which turns the menu and toolbar commands of the edit,
// layout and format menus into operations on the selected symbols, and
// answers their update requests: whether each is enabled (reported through
// the window's EnableSelectionCmd, so that a host window can override it)
// and, for the shadow, whether it is checked.
//
// The target holds nothing but the selection it serves. Its message map has
// 105 entries in a fixed order (commands with notification code 0, update
// requests with CN_UPDATE_COMMAND_UI); where two entries cover one id the
// first one in the map answers.
#pragma once

#include <vector>

#include "kvcore/sblob.h"
#include "kvcore/scmdtarget.h"
#include "kvcore/sstring.h"

class SSymAllowOption;
class SSymCollection;
class SSymFormat;
class SSymSelection;
class SSymViewEdit;
class SWnd;
struct ISSymShadow;

// ---- the format sheet, installed by the dialogs subsystem when the library loads
// Runs the "Symbol Format" sheet modally over `format` and `allow` (both
// edited in place) for `selection`, its parent window `parent`, showing
// first the page at `page` among the pages present (-1: the first one);
// answers the sheet's DoModal code.
using SSymFormatSheetRunner = INT_PTR (*)(SSymFormat& format, SSymAllowOption& allow, SSymSelection* selection,
                                          SWnd* parent, int page);
// Installs the runner; answers the one it replaces. Without a runner the
// format commands open nothing.
SSymFormatSheetRunner SSymSetFormatSheetRunner(SSymFormatSheetRunner runner);

class SSymSelectionDispatch : public SCmdTarget {
  KV_DECLARE_CLASSINFO()
  KV_DECLARE_MESSAGE_MAP()

 public:
  // The host's command ids the map serves.
  enum : UINT {
    CmdCut = 109,
    CmdCopy = 110,
    CmdDelete = 115,
    CmdProperties = 118,
    CmdFindCloneFirst = 129,  // 129 .. 228: the clones of the first selected symbol
    CmdFindCloneLast = 228,
    CmdImportImage = 2100,
    CmdExportImage = 2101,
    CmdEditClone = 2104,
    CmdSelectConnected = 2105,
    CmdOleVerbMenu = 2150,  // the object item of the edit menu (update only)
    CmdOleVerbFirst = 2151,  // 2151 .. 2159: OLE verbs 0 .. 8
    CmdOleVerbLast = 2159,
    CmdOleConvert = 2160,
    CmdDeleteFirstAlt = 2162,
    CmdDeleteSecondAlt = 2163,
    CmdLayoutFormat = 2300,
    CmdAdjustText = 2301,
    CmdNormalSize = 2302,
    CmdAutoLayout = 2304,
    CmdBackward = 2310,
    CmdForward = 2311,
    CmdToBack = 2312,
    CmdToFront = 2313,
    CmdFlipHorz = 2314,
    CmdFlipVert = 2315,
    CmdGroup = 2320,
    CmdUngroup = 2321,
    CmdProtect = 2322,
    CmdUnprotect = 2323,
    CmdHide = 2324,
    CmdArrangeSymbol = 2327,
    CmdArrangeLink = 2328,
    CmdArrangePoint = 2329,
    CmdArrangeText = 2330,
    CmdAlignLeft = 2332,
    CmdAlignHCenter = 2333,
    CmdAlignRight = 2334,
    CmdAlignWidth = 2335,
    CmdAlignTop = 2336,
    CmdAlignVCenter = 2337,
    CmdAlignBottom = 2338,
    CmdAlignHeight = 2339,
    CmdAlignHSpace = 2340,
    CmdAlignVSpace = 2341,
    CmdHorizontal = 2344,
    CmdVertical = 2345,
    CmdRerouteLink = 2348,
    CmdShadow = 2400,
    CmdFormatLine = 2402,
    CmdFormatFill = 2403,
    CmdFormatFont = 2404,
    CmdFormatLineAlt = 2405,
    CmdFormatFillAlt = 2408,
    CmdFormatFontAlt = 2409,
    CmdGetFormat = 2410,
    CmdSetFormat = 2411,
    CmdFormatSubObj = 2414,
    CmdChangeShape = 2415,
    CmdFontLeft = 2441,
    CmdFontCenter = 2442,
    CmdFontRight = 2443,
    CmdFontBold = 2451,
    CmdFontItalic = 2452,
    CmdFontUnderline = 2453,
    CmdZoomSelection = 2513,  // the window's own command; its update is served here
    CmdNoOperation = 60000,
  };
  // The symbol types the handlers tell apart.
  static constexpr int GroupType = 9;
  static constexpr int PoolType = 12;
  static constexpr int SwimGroupType = 17;

  // Serves `selection` (not owned; null serves none: every command is then a
  // no-op and every counted state disabled).
  explicit SSymSelectionDispatch(SSymSelection* selection) : m_pSelection(selection) {}
  ~SSymSelectionDispatch() override;
  SSymSelectionDispatch(const SSymSelectionDispatch&) = delete;
  SSymSelectionDispatch& operator=(const SSymSelectionDispatch&) = delete;
  SSymSelection* GetSelection() const { return m_pSelection; }

  // Asks, in the library's "Complete Link Selection" dialog, whether the
  // selected symbols or all symbols are meant: 1 for the selected symbols
  // (the choice the dialog opens with), 0 for all symbols, -1 when the
  // dialog is cancelled or could not be shown.
  static int SelectSymbol();

  // ---- edit commands
  // Cut (copy, delete, then the selection emptied with its handles
  // erased), copy, delete (115, 2162, 2163: delete, then the selection
  // emptied), clone and duplicate hand the command to the selection.
  // 129 .. 228 jump to the graphical synonym id - 129 of the first selected
  // symbol (ISSymClone::GetClone): the selection becomes that synonym (or
  // the outermost group holding it) and the window zooms to it; the
  // selection is left empty when there is no such synonym, and unchanged
  // for an empty selection, a first symbol without synonyms or a deleted one.
  void OnCut();
  void OnCopy();
  void OnDelete();
  void OnEditClone();
  void OnFindClone(UINT id);
  void OnEditDuplicate();
  void OnSelectConnected();
  void OnEditProperties();
  // 2151 .. 2159: the verb id - 2151 of the selected object.
  void OnOleVerb(UINT id);
  void OnOleConvert();

  // ---- layout commands
  // Switches the selection's shadow on (style 1) when its common style is
  // 0, else off (style 0), as one undo step. A clean no-op for an empty
  // selection, a deleted or protected member, or a read-only session.
  void OnShadow();
  void OnAdjustText();
  void OnNormalSize();
  void OnLayoutAutolayout();
  void OnProtectSymbol();
  void OnUnprotectSymbol();
  // The stacking moves, grouping, straightening and flipping forward to the
  // selection's operation of the same name (flip 2314 left to right, 2315
  // top to bottom); each is one undo step or changes nothing.
  void OnLayoutBackward();
  void OnLayoutForward();
  void OnLayoutToBack();
  void OnLayoutToFront();
  void OnLayoutGroup();
  void OnLayoutUngroup();
  void OnHorizontal();
  void OnVertical();
  void OnFlipHorz();
  void OnFlipVert();
  void OnArrangeSymbol();
  void OnArrangeLink();
  void OnArrangePoint();
  void OnArrangeText();
  void OnHideSymbol();
  void OnRerouteLink();
  // The command 60000 reaching the target: taken, and nothing happens.
  void OnNoOperation() {}

  // ---- aligning and spacing (sym/edit/symseldispatchalign.cpp)
  // In a diagram whose first symbol is a swimlane pool, a command that
  // would move symbols across its lanes does nothing while the selected
  // symbols lie in two different lanes: left, centre, right and horizontal
  // spacing when the pool's orientation word is non-zero, top, middle,
  // bottom and vertical spacing when it is zero. Same width and same
  // height run whatever the lanes.
  void OnAlignLeft();
  void OnAlignHCenter();
  void OnAlignRight();
  void OnAlignWidth();
  void OnAlignTop();
  void OnAlignVCenter();
  void OnAlignBottom();
  void OnAlignHeight();
  void OnAlignHSpace();
  void OnAlignVSpace();

  // ---- format commands (sym/edit/symseldispatchformat.cpp)
  // Opens the "Symbol Format" sheet on the selected symbols: their common
  // format (a value they do not share shown as mixed), with the pages that
  // apply to at least one of them; its OK and Apply write the change as one
  // undo step (SSymSelection::UpdateLayoutFormat). A single selected
  // swimlane pool is edited with its lanes and lane groups, without size and
  // shadow pages; afterwards the pool alone is selected again. With nothing
  // persistent selected the sheet edits the diagram's format for new symbols
  // (line, fill, shadow and custom-shape pages, font and text alignment when
  // that format has fonts). SECOMException (E_POINTER) for a selection
  // without a diagram; nothing opens without an installed sheet.
  void OnLayoutFormat();
  // The sheet opened on its line, fill or font page (counted in the order
  // size, line, fill, shadow, font among the pages present).
  void OnFormatLine();
  void OnFormatFill();
  void OnFormatFont();
  // The sheet on the sixth page present; a selected sub-object mark is
  // formatted as its owning symbol and selected again afterwards (unless
  // its row went meanwhile).
  void OnFormatSubObj();
  // Picks a picture file and makes it the custom shape of every selected
  // symbol that takes one, sized to the picture, as one undo step; a cancel
  // or a file that holds no picture changes nothing.
  void OnFormatChangeShape();
  // The format painter: copies the format of the first selected symbol,
  // with the common pen and arrowheads of all (an empty selection leaves
  // the copy as it was), and gives the copy to every selected symbol as
  // one undo step, keeping the categories a symbol's own flags exclude.
  // Nothing happens before a format was copied. The copy is one for the
  // process: it outlives selections, windows and diagrams.
  void OnGetFormat();
  void OnSetFormat();
  // Forgets the painter's copy, as if no format had been copied (a host
  // starting afresh; tests, between the sessions they play).
  static void ForgetCopiedFormat();
  // The font styles are added to (never taken from) the selected symbols'
  // fonts, and the text alignments replace theirs, each as one undo step.
  void OnFontBold();
  void OnFontItalic();
  void OnFontUnderline();
  void OnFontLeft();
  void OnFontCenter();
  void OnFontRight();
  // ---- pictures in and out (sym/edit/symseldispatchimage.cpp)
  // The picture picker, then ImportImage of the chosen file.
  void OnImportImage();
  // The save dialog (default extension "emf"), then ExportImage to the path.
  void OnExportImage();
  // Places a picture (the bytes of file `name`, of SPictureInfo type
  // `type`) as one new symbol centred on the diagram's origin, as one undo
  // step, and makes it the only selected symbol: a metafile (type 2) at its
  // own size, a bitmap, icon or cursor (3 to 5) at its pixel size in the
  // window's scale. S_FALSE for no name; a failure (no diagram, empty or
  // damaged bytes, a type no symbol shows) is answered, told in `error` and
  // shown to the person, and adds nothing.
  HRESULT ImportImage(const SString& name, int type, const SBlob& data, SString* error);
  // Writes the selected symbols, put in the diagram's order first, to a
  // picture file chosen by the extension (any case): an enhanced metafile
  // ("emf") or an SVG document ("svg") of their clip rectangle, or else a
  // bitmap 72 units wider and taller (PNG for "png", BMP for "bmp", "dib"
  // and "rle"), in colour as the export-in-colour setting says. Another
  // extension, none, a path that cannot be written or a drawing that fails
  // is answered (sym/render/symexport.h codes), told in `error` and shown to
  // the person; no file is left under the name then.
  HRESULT ExportImage(const SString& path, SString* error);

  // ---- command availability (sym/edit/symseldispatchupdate.cpp). "The
  // count" is the number of selected symbols that stand for model objects
  // (SSymSelection::CountRepSymbols).
  // The count is at least 1; for cut (109) and copy (110) the count is the
  // window's UpdateSelectionCount instead, when the selection has a window.
  void OnUpdateNotEmpty(SCmdUI* ui);
  // Always enabled.
  void OnUpdateDefault(SCmdUI* ui);
  // The count is exactly 1, at least 2, at least 3.
  void OnUpdateOneSym(SCmdUI* ui);
  void OnUpdateTwoOrMore(SCmdUI* ui);
  void OnUpdateThreeOrMore(SCmdUI* ui);
  // The window's CanGroupSelection of the selected symbols; always without
  // a window.
  void OnUpdateGroupSelected(SCmdUI* ui);
  // One selected symbol: a group, or a lane group of a pool that lets the
  // user group its lanes (GroupType 0). Several: any of them a group.
  void OnUpdateUngroupSelected(SCmdUI* ui);
  // Two or more (the centres: two non-links, or one link between two
  // different symbols), unless the diagram's first pool would have symbols
  // of two of its lanes moved across them (see the align commands).
  void OnUpdateAlign(SCmdUI* ui);
  // As OnUpdateNotEmpty, but disabled when a flip would turn symbols across
  // the lanes of the diagram's first pool (flip 2314 when its orientation
  // word is 0, 2315 when it is non-zero) while a selected symbol lies in a
  // lane, or when the one selected symbol is a complex symbol.
  void OnUpdateHorizontal(SCmdUI* ui);
  void OnUpdateVertical(SCmdUI* ui);
  // Enabled as the count says; checked while the members that have a shadow
  // share one style above 0.
  void OnUpdateShadow(SCmdUI* ui);
  // Enabled when a selected symbol answers ISSymClone and may be cloned
  // (ISSymClone::CanClone), the first such symbol deciding.
  void OnUpdateClone(SCmdUI* ui);
  // A selected symbol has a font.
  void OnUpdateFont(SCmdUI* ui);
  // The count is exactly 1 and the first selected symbol is no pool.
  void OnUpdateGetFormat(SCmdUI* ui);
  void OnUpdateOleVerb(SCmdUI* ui);
  void OnUpdateAutoLayout(SCmdUI* ui);
  void OnUpdateArrangeSymbol(SCmdUI* ui);

  // Whether `symbols` holds exactly the selected symbols, in selection
  // order, none of which is a lane or a pool. What the members are is
  // learnt once per change of the selection, so that the window's grouping
  // question, asked again with the selection unchanged, does not ask every
  // member again.
  bool HoldsSelectionWithoutLanes(const SSymCollection& symbols) const;

 private:
  // The selection's editing window, or null.
  SSymViewEdit* GetEditView() const;
  // Reports the answer through the window (or straight to the request
  // without one); answers the flag reported.
  int Report(SCmdUI* ui, int enable) const;
  // The count (0 without a selection).
  int RepCount() const;
  // OnUpdateNotEmpty's count for the request's id.
  int NotEmptyCount(SCmdUI* ui) const;
  // Learns again what the update requests ask of the members' kinds, once
  // per change of the selection: whether one lies in a lane, and which
  // have a shadow.
  void LearnMembers() const;
  // Whether the diagram has a swimlane pool, the first of its symbols in
  // their order, with that pool's orientation word; `firstOnly` looks at the
  // first symbol only.
  bool FindPool(bool firstOnly, int* orientation) const;
  // Whether two selected symbols lie in two different lanes.
  bool SpansLanes() const;
  // Whether any selected symbol lies in a lane.
  bool AnyInLane() const;
  void UpdateFlip(SCmdUI* ui, bool vertical);
  // Whether an align or spacing command may run: there is a selection, and
  // unless the diagram's first symbol is a pool whose orientation word is
  // non-zero (`laneWhen` 1) or zero (0) while the selected symbols lie in
  // two different lanes.
  bool LanesAllow(int laneWhen) const;
  // Whether the collection operations may change the selected symbols.
  bool Changeable() const;
  // The selected symbols, in selection order.
  void Collect(SSymCollection& out) const;
  void SetFontStyle(LONG style);
  void SetTextStyle(LONG style);
  // The format sheet over the selection, opened on the page the format
  // command asked for (sym/edit/symseldispatchformat.cpp).
  void RunFormatSheet(SSymSelection& selection);
  // Moves the selected symbols into the diagram's order, the first of them
  // at the selection's front.
  void PutInDiagramOrder();

  SSymSelection* m_pSelection;
  // What LearnMembers learnt, and the selection's change it holds for.
  mutable unsigned long m_nLearntAt = ~0ul;
  mutable bool m_bAnyInLane = false;
  mutable std::vector<ISSymShadow*> m_shadows;  // faces of the members, which the selection holds
  // Whether a member is a lane or a pool, and the change it holds for.
  mutable unsigned long m_nLanesLearntAt = ~0ul;
  mutable bool m_bAnyLaneOrPool = false;
};
