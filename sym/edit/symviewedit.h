// SSymViewEdit: the editing window of a diagram. A diagram window (SSymView)
// that adds a selection of its own, the editing tools, a tooltip and an OLE
// drop target, and a message map for the host's commands. A command the
// window's map does not take goes on to the selection's command target; the
// zoom commands, the snap grid, the handles of the selection and the hit
// test that knows the selection are the window's own.
//
// A move made with the mouse lends the window its tracker for the length of
// the drag; the diagram's follow-up to the move reads the dragged outline
// and the drop point from it through the move site the window installs
// (sym/diagram/symmovesite.h). The window's swimlane commands switch the
// diagram's swimlanes on and off.
//
// Host classes derive from it to fill the hooks whose library bodies are
// trivial (the folder that receives new objects, the display name...).
#pragma once

#include <memory>
#include <utility>

#include "kvcore/scomds.h"
#include "kvcore/sshellview.h"
#include "kvcore/stree.h"
#include "kvcore/stooltipctrl.h"
#include "kvlib/soledroptarget.h"
#include "kvrep/srepextras.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/symclassid.h"
#include "sym/foundation/symgeom.h"
#include "sym/tools/symtoolhost.h"
#include "sym/tools/symtracker.h"
#include "sym/tools/symtrackerpoly.h"

class SMenu;
class SSymToolBase;
struct SSymPrintData;

// The export-in-colour setting of the process: 2 until the first editing
// window reads the user's "ExportInColor" (1 when unset).
extern int g_nExportInColor;
// 1 from a right double click handed to the tool until the next right
// release has been handed to it; the tool flip waits meanwhile.
extern int g_bRBtnDblClk;

class SSymViewEdit : public SSymView, public ISSymToolHost, private ISDropTarget {
  KV_DECLARE_CLASSINFO()
  KV_DECLARE_MESSAGE_MAP()

 public:
  // The host's command ids the window and its selection's target answer.
  enum : UINT {
    CmdPreview = 104,
    CmdProperties = 118,
    CmdOleLinks = 2161,
    CmdViewScaleFirst = 2500,  // 2500 .. 2510: the fixed zoom table
    CmdViewScaleLast = 2510,
    CmdViewZoomIn = 2511,
    CmdViewZoomOut = 2512,
    CmdViewZoomSel = 2513,
    CmdViewGlobal = 2514,
    CmdViewUsed = 2517,
    CmdViewPage = 2518,
    CmdViewAllPages = 2519,
    CmdViewScaleActual = 2531,  // as 2505: actual size
    CmdActvSwimlane = 2820,
    CmdDesactvSwimlane = 2821,
    CmdCtrlSubstract = 60000,
    CmdToolPointer = 2700,
    CmdToolFirst = 2701,  // 2701 .. 2714: the tools of the toolbar (GetToolRecord)
    CmdToolLast = 2714,
    CmdToolPredefFirst = 2900,  // 2900 .. 2995: one creation tool per predefined shape
    CmdToolPredefLast = 2995,
    CmdEditInPlace = 60999,
  };
  // The choices of the drop menu (a right-button drag), by command id.
  enum : UINT {
    CmdDropCopy = 10012,
    CmdDropMove = 10013,
    CmdDropLink = 10014,
    CmdDropShiftAlt = 10016,  // effect 8
    CmdDropFifth = 10018,     // effect 256
  };
  // The entries of the "&Composite View" pop-up of a symbol's context menu,
  // by command id; the pop-up's positions are bit 1 << position of the mask
  // GetCompViewMenuID fills (the separator stands at position 3).
  enum : UINT {
    CmdCompShowHidden = 2220,        // position 4
    CmdCompCreateAllChildren = 2221, // position 5
    CmdCompEditable = 2222,          // position 2
    CmdCompReadOnly = 2223,          // position 1
    CmdCompNone = 2224,              // position 0
    CmdCompAdjustReadOnly = 2225,    // position 6
  };
  // The repository class whose objects keep no diagram of their own.
  static constexpr CLSID NoDiagramClass = SSymMakeClassId(0x2000024);
  // The factor of one zoom step in or out.
  static constexpr double ZoomStep = 1.4;
  // The grid is drawn only while its spacing, at the current zoom, is at
  // least this many diagram units at actual size.
  static constexpr LONG MinGridSpacing = 600;
  // The edge of the drawing area: the current point while there is none.
  static constexpr LONG NoPoint = 900000;
  // The page size of a new window (8.5 x 11 inches).
  static constexpr LONG DefPaperWidth = 61200;
  static constexpr LONG DefPaperHeight = 79200;
  static constexpr double MinPageScale = 2.0;
  static constexpr double MaxPageScale = 5000.0;

  // The window owns `selection`, or a selection it makes when null.
  explicit SSymViewEdit(SSymSelection* selection = nullptr);
  ~SSymViewEdit() override;

  // ---- window and command routing
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  // The window's own map first, then the selection's command target; TRUE
  // when either took the command (or the update request).
  BOOL OnCmdMsg(UINT id, int code, void* extra, SCmdHandlerInfo* info) override;
  // Mouse messages are shown to the tooltip; Ctrl+N and Ctrl+I on a
  // selected row of a symbol add a row object.
  BOOL PreTranslateMessage(MSG* msg) override;
  int OnCreate(LPCREATESTRUCTW cs);
  void OnDestroy();
  // Binds the window and its selection to the diagram (null allowed); with
  // a diagram: the current tool serves the window again, the zoom is the
  // diagram's Scale, and the text fitting and layout the diagram put off
  // are done once.
  void SetDiagram(ISSymDiagram* diagram) override;
  // A symbol leaving the diagram leaves the selection.
  void NotifyRemove(ISSymbol* symbol) override;

  // ---- drawing, hit testing and snapping
  // The page grid and the snap grid under the symbols, the handles of the
  // selection over them (while the window is active).
  void OnDraw(const SSymRect& area) override;
  // flags 0 or 1: the selection first, then the diagram; flags with bit 2:
  // the selection only; any other: the unselected symbols only. Bit 1 lets
  // `part` through. No reference is added to the answer.
  ISSymbol* HitTest(const SSymPoint& point, unsigned long flags, int* part) override;
  // To the nearest grid point (halves upward) while snapping is on with a
  // grid above 0; unchanged otherwise (no diagram, a deleted one, none of
  // its preferences).
  SSymPoint SnapToGrid(const SSymPoint& point) override;
  // The lower-left corner to the nearest grid point, the whole rectangle
  // moved with it, then the far corner rounded the same way: width and
  // height become multiples of the grid.
  virtual SSymRect SnapToGrid(const SSymRect& rect);
  // Whether a grid of `size` is drawn at the current zoom.
  bool IsSnapGridVisible(LONG size) const;

  // ---- zoom
  double GetScale() override;
  // Held within 2 .. 5000; a request without a number changes nothing.
  void SetScale(double percent) override;
  // Fits the diagram's symbols, or shows them at actual size about their
  // centre when they fit so; actual size about the origin for an empty
  // diagram. SECOMException E_POINTER without a diagram.
  virtual void ScaleToSymbols();
  // The same for the selection's extent.
  virtual void ScaleToSelection();
  // Fits the page under the current tool's last right-button press.
  virtual void ScaleToCurrentPage();
  // Fits the whole drawing area.
  virtual void ScaleToAllPages();
  // Lays the page grid at a print scale in percent (held within 2 .. 5000)
  // and shows the pages the diagram uses.
  void ScalePageSize(double percent) override;
  // ---- placing the diagram on printed pages
  // Scales the diagram (its stored zoom, held within 2 .. 5000) so that its
  // symbols fill a grid of pages across x down centred on the origin, and
  // centres them there; nothing for an empty diagram or one already inside
  // the pages at zoom 100. One undo step when `undoable`.
  virtual void FitToPages(int across, int down, int undoable);
  // Centres the symbols on the whole pages that cover them.
  virtual void CenterInPages(int undoable);
  // Moves every symbol of the diagram by `offset` (one undo step when
  // `undoable`), redrawing the window when `redraw`.
  virtual void MoveAllSymbols(const SSymSize& offset, int redraw, int undoable);
  // Command 2303: the fit-to-page dialog, then its choice: fit to its pages
  // (one undo step), or centre in the pages and store the chosen print
  // scale (held within 2 .. 5000) as one undo step when it changed.
  void OnFitToPage();

  // ---- printing (sym/edit/symvieweditprint.cpp)
  enum : UINT {
    CmdPageSetup = 103,
    CmdPrint = 105,
    CmdPrintSelection = 121,
    CmdFitToPage = 2303,
  };
  // Prints the diagram through the print dialog: the pages it flags, each
  // with the diagram's header and footer whose fields (DATE, TIME, MODEL,
  // MODULE, PACKAGE, DIAGRAM, LOCATION, APPNAME, COLUMN, ROW, NUMBER,
  // TOTALPAGE, PAGE) are filled in, while a progress dialog counts the pages
  // and lets the person stop after the symbol being drawn. The printer's
  // number of copies and the diagram's settings are put back afterwards.
  // Nothing for a null diagram, a cancelled dialog or no page chosen. A
  // printer that fails is reported to the person ("The diagram could not be
  // printed ..."); the pages it had written are not kept as a document.
  virtual void DoFilePrint(ISSymDiagram* diagram);
  void OnFilePrint();
  // Prints only the selected symbols, in the diagram's order, as DoFilePrint
  // prints the diagram with its settings: the pages of the print dialog are
  // those that cover the selection. The diagram and its symbols are not
  // changed for it.
  void OnFilePrintSel();
  // The diagram's page setup; on a change the paper is laid again and the
  // window redrawn.
  void OnFilePageSetup();
  // Print: a printer and a diagram; print selection: a printer and a
  // selection; page setup: a printer.
  void OnUpdatePrint(SCmdUI* ui);
  void OnUpdatePrintSel(SCmdUI* ui);
  void OnUpdatePageSetup(SCmdUI* ui);
  // The flagged pages of a grid of `rows` x `cols` pages laid from the
  // top-left page of the diagram's symbols (of the selected ones with
  // `selectionOnly`, which alone are printed), as DoFilePrint prints them
  // after its dialog (`flags`: one per page, row by row). Answers the
  // number of pages sent; -1 when the printer could not start or finish the
  // document.
  int PrintPages(ISSymDiagram* diagram, SSymPrintData& data, int rows, int cols, const int* flags,
                 bool selectionOnly = false);

 private:
  void PrintDiagram(ISSymDiagram* diagram, bool selectionOnly);

 public:

  // The zoom of the fixed table for a command id; 0 for an id outside it.
  static double GetTableScale(UINT id);

  // ---- command handlers
  void OnViewZoomIn();
  void OnViewZoomOut();
  void OnViewScaleX(UINT id);
  void OnViewZoomSel();
  void OnViewGlobal();
  void OnViewUsed();
  void OnViewPage();
  void OnViewAllPages();
  void OnCtrlSubstract() {}
  // Preview and links to other documents are not offered: disabled.
  void OnUpdatePreview(SCmdUI* ui);
  // The commands that show and hide the swimlanes
  // (sym/edit/symvieweditswim.cpp): the display preference "Show Swimlane"
  // is set and saved with the diagram, and the diagram brings its pools
  // into line (ApplyDispPref), as one undo step. Nothing without a diagram
  // (or a deleted one), its preferences or a session that takes changes,
  // or for a diagram type without swimlanes.
  void OnActvSwimlane();
  void OnDesactvSwimlane();

  // ---- hooks a host view fills (the library's bodies are trivial)
  // The repository folder that receives new objects (not counted).
  virtual ISRepObject* GetFolder() { return nullptr; }
  virtual ISRepObject* GetTargetFolder() { return GetFolder(); }
  // The diagram's session (counted) into *out; nothing without a diagram.
  void GetSession(ISRepSession** out) override;
  virtual BOOL ShouldConfirmSymbolDeletion(ISRepObject* object) { return object != nullptr; }
  // Whether a model object may have diagrams of its own: 0 for null and for
  // an object of NoDiagramClass (or a class derived from it), else 1.
  virtual int IsObjHasDiagram(ISRepObject* object);
  // Sets the command's enabled state and answers it.
  virtual int EnableSelectionCmd(SCmdUI* ui, int enable);
  // The diagram's attaching of a new symbol; null without a diagram.
  ISSymbol* AttachSymbol(ISSymbol* symbol, int setDefaults) override;
  virtual SString GetDispName() { return SString(); }
  virtual int CanShowCompositeViews() { return 1; }
  virtual int UpdateCollection() { return 1; }
  virtual void DisplayPref() {}
  // Called once the window exists.
  virtual int PostCreate() { return 1; }

  // ---- state
  SSymSelection* GetSelection() { return m_pSelection; }
  // The selection's command target.
  SCmdTarget* GetSelectionCmdTarget() { return &m_dispatch; }
  int IsEditView() const override { return 1; }
  int IsMovingSelection() const override { return m_bMovingSelection; }
  void SetMovingSelection(int moving) { m_bMovingSelection = moving; }
  SShellView* GetShellView() const { return m_pShellView; }
  void SetShellView(SShellView* view) { m_pShellView = view; }
  // The host's window commands go to: the first window of the shell view's
  // sites; null without one.
  HWND GetRoutingWindow() const;
  SWnd* GetRoutingWndPtr() const;
  SSymView* GetCompView() const { return m_pCompView; }
  void SetCompView(SSymView* view) { m_pCompView = view; }
  int IsLongClick() const override { return m_bLongClick; }
  void SetLongClick(int on) override { m_bLongClick = on; }
  const SSymPoint& GetCurrentPoint() const { return m_currentPoint; }
  void SetCurrentPoint(const SSymPoint& point) override { m_currentPoint = point; }
  // The class of the default tool made when the window is created.
  void SetDefaultToolClass(const SClassInfo* info) { m_pToolClass = info; }
  SSymToolBase* GetDefaultTool() const { return m_pDefaultTool; }
  SSymToolBase* GetCurrentTool() const { return m_pCurrentTool; }
  SSymToolBase* GetPreviousTool() const { return m_pPreviousTool; }

  // ---- tools (sym/edit/symviewedittools.cpp)
  // Switches the current tool: null returns to the pointer tool; the tool
  // that is current already only takes the parameter; the previous tool is
  // swapped back when asked for again, else a new tool is made and the tool
  // pushed out of the previous place is deleted. A toolbar double-click
  // re-activates the current tool, then brings the previous one back with
  // the restore-tool flag raised during its activation. A record that makes
  // no tool changes nothing.
  virtual void SetTool(const SClassInfo* record, unsigned long parameter);
  // Between the pointer tool and the last other tool; the selection is
  // cleared. Nothing without a previous tool, nor between a right
  // double-click and the next right-button release.
  void OnToolFlip();
  // The tool commands: 2700 the pointer tool, 2701 .. 2714 lasso, grabber,
  // zoom in, zoom out, properties, delete, rectangle, ellipse, line, arc,
  // polyline, polygon, rounded rectangle, text. Always enabled; checked
  // while the current tool is exactly of the command's class.
  static const SClassInfo* GetToolRecord(UINT id);
  void OnToolPointer() { SetTool(nullptr, 0); }
  void OnToolBasic(UINT id);
  void OnUpdateToolPointer(SCmdUI* ui);
  void OnUpdateToolBasic(SCmdUI* ui);
  // 2900 .. 2995: the predefined-shape tool, given the shape's cursor and
  // type; checked while it is current with that type.
  void OnToolPredefinedSym(UINT id);
  void OnUpdateToolPredefinedSym(SCmdUI* ui);
  // Commands that do not apply to trees: disabled for an empty selection or
  // one holding a tree symbol.
  void OnUpdateNotTree(SCmdUI* ui);
  // The default offset of a synonym from the symbol it repeats: (1400,
  // -1400), snapped.
  virtual SSymSize GetSynonymDefDist();
  // Trackers on the window's canvas, handed to the caller who deletes them:
  // the mover of a rectangle gripped at a point; the sizer of a symbol's
  // handle (none for a symbol that may not be resized), with the symbol's
  // keep-proportions and keep-centre settings; the point-list tracker of a
  // vertex or segment of a line.
  virtual SSymTrackerMover* CreateTrackerMove(const SSymPoint& point, const SSymRect& rect);
  SSymTrackerSizer* CreateTrackerSize(ISSymbol* symbol, const SSymPoint& point, int handle) override;
  SSymTrackerPoly* CreateTrackerPoly(ISSymPolyline* symbol, int vertex, const SSymPoint& point,
                                     int control) override;
  // The window's own mover for data dragged over it (GetMoveTracker), made
  // as CreateTrackerMove makes one; DeleteMoveTracker hides and deletes it
  // (a tracker lent by a tool is left to the tool).
  void CreateMyMoveTracker(const SSymPoint& point, const SSymRect& rect);
  void DeleteMoveTracker();
  // The mouse (sym/edit/symvieweditinput.cpp), passed on to the current tool in
  // diagram units with Alt added to the key state; the cursor over the
  // client area is the tool's. A move is not passed on without a session or
  // while the session is busy; it keeps the tooltip on the selected symbol
  // under the pointer. A left release is passed on only after a left press
  // in this window; what the tool throws then is shown, and the window goes
  // on (an exception addressed to a handler further up is thrown on).
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  void OnRButtonDown(UINT flags, POINT point);
  void OnRButtonUp(UINT flags, POINT point);
  void OnRButtonDblClk(UINT flags, POINT point);
  BOOL OnSetCursor(SWnd* wnd, UINT hitTest, UINT message);
  // The timer that starts in-place editing: the pointer tool starts it on a
  // second release over the only selected symbol.
  enum : UINT_PTR { TimerEditInPlace = 0xE000 };
  // On TimerEditInPlace: the timer stops, the armed flag (IsLongClick) is
  // cleared and, with exactly one symbol selected, editing starts at the
  // current point.
  void OnTimer(UINT_PTR id);
  // Starts in-place editing of the symbol at the point (the user's
  // "EditInPlace" setting, read once, may turn it off); 1 when an editor
  // started.
  virtual int EnableEditInPlace(ISSymbol* symbol, const SSymPoint& point);
  // Command 60999 and F2: edits the one selected symbol in place (the same
  // setting, read once for this command).
  void OnEditInPlace();
  // Forgets both readings of "EditInPlace" (the next use reads it again).
  static void ForgetEditInPlaceSetting();
  // The tooltip's request for its text (sym/edit/symviewedittooltip.cpp): the
  // tooltip of the symbol under the pointer, a graphical synonym marked; a
  // text of 80 characters or more is passed by pointer, cut after 500 with
  // "..." added. 0 for a null header or a pointer outside the window, else 1.
  int OnToolTipNeedText(UINT id, NMHDR* header, LRESULT* result);
  // The symbol's tooltip text in the host's status bar (empty clears it);
  // null takes the symbol under the pointer. Nothing while the pointer is
  // outside the window or without a shell view.
  void ShowStatusBarText(ISSymbol* symbol) override;
  // Whether the left button went down in this window and is not released.
  int IsLButtonDown() const { return m_bLButtonDown; }
  // The symbol the tooltip is on (not counted); null when it is off.
  ISSymbol* GetToolTipSymbol() const { return m_pToolTipSymbol; }
  // The tooltip; null before creation, after destruction or when it could
  // not be made.
  SToolTipCtrl* GetToolTip() const { return m_pToolTip; }
  // The top-level symbols of a diagram, in its order (none without one).
  static SComTable<ISSymbol> DiagramSymbols(ISSymDiagram* diagram);
  // Whether the window is registered as a drop target.
  bool IsDropTargetRegistered() const { return m_dropTarget.IsRegistered() != 0; }

  // ---- the rest of what the tools ask of the window (ISSymToolHost;
  // sym/edit/symviewedittools.cpp)
  SSymView* GetHostView() override { return this; }
  ISSymSelection* GetHostSelection() override;
  void Unselect(ISSymbol* symbol, int draw) override;
  void SelectAll() override { OnSelectAll(); }
  void CloseCompView() override;
  void FlipTools() override { OnToolFlip(); }
  void DeleteSelection() override;
  void ShowAll() override { OnViewGlobal(); }

  // ---- a move with the mouse
  // The tracker of the mouse move in progress (not owned); null while
  // symbols are not moved with the mouse.
  SSymTrackerMover* GetMoveTracker() const { return m_pMoveTracker; }
  void SetMoveTracker(SSymTrackerMover* tracker) { m_pMoveTracker = tracker; }
  // Where the dragged symbols are dropped: the tracker's current point (the
  // origin without a tracker).
  SSymPoint GetDropPoint() const;

  // ---- dragging the selection (sym/edit/symvieweditdrop.cpp)
  // Drags the selection out of the window from the point (diagram units);
  // answers what the selection's drag answers, or 0 when the window went
  // during the drag. The window object outlives the drag.
  int DragSelection(const SSymPoint& start) override;
  // Whether a drag is shown over the window (its outline on the surface).
  bool IsDropActive() const { return m_bDropActive != 0; }

 protected:
  // The grid points inside `area`, one black pixel each.
  void DrawSnapGrid(const SSymRect& area);
  // The drop effects the window takes for the data: none without a
  // diagram or in a read-only session; move (2) for symbols dragged out of
  // an editing window and for pictures, text and objects other programs
  // offer; none for other repository data. A derived window may widen it
  // (copy 1, link 4, 8).
  virtual DWORD GetDropEffects(SOleDataObject& data);
  // ---- hooks of the drop a host's window fills (trivial here)
  // Takes a drop before the window pastes it: non-zero when the hook took
  // it; the rectangle, the point and the effect may be changed.
  virtual int PasteAdvanced(SOleDataObject&, SSymRect&, SSymPoint&, DWORD&) { return 0; }
  // Whether symbols dragged inside the window may move to (x, y).
  virtual int CanMoveDropped(SOleDataObject&, LONG, LONG, SComTable<ISSymbol>&) { return 1; }
  // Told after dropped symbols were moved or pasted, and after a tree
  // symbol was given symbols moved within the session.
  virtual void OnDroppedSymbols(SOleDataObject&, SComTable<ISSymbol>&) {}
  // Dropped compartments of another symbol, or model objects, go into the
  // collection of the target's model object at the position (its rows
  // after the drop point's row stay after them).
  virtual void OnDropIntoCollection(ISRepObject* target, SOleDataObject& data, SRepClassColPtr& collection,
                                    LONG position) {
    (void)target, (void)data, (void)collection, (void)position;
  }
  // Dropped compartments with the effect of Shift and Alt, on the model
  // object of the symbol under the drop point (null for none); the answer
  // is not used.
  virtual int OnDropSpecialEffect(ISRepObject* target, SOleDataObject& data) {
    (void)target, (void)data;
    return 0;
  }
  // The effect the drop in progress acts with, for the hooks: copy, move
  // (also for compartments dragged with link) or 8; none outside a drop.
  DWORD GetDropEffect() const { return m_dwDropEffect; }
  // Readies the objects the dropped data carries for a paste, in place and
  // outside any step: when the first is a symbol in a diagram, that
  // diagram's symbols among them go last in its stacking order (the others
  // keep their order before them), and tree lines and tree symbols whose
  // owner (at any depth) is carried are taken out. 0 for no source or
  // nothing carried, else 1. A root without the carried collection throws
  // SECOMException E_POINTER.
  virtual int UpdateDataSource(ISRepDataSrc* source);

 private:
  // ---- drop target (sym/edit/symvieweditdrop.cpp). Diagram data dragged over
  // the window shows its outline following the snapped pointer; the effect
  // follows the keys (Shift+Alt 8, Shift+Control link, or move for
  // compartments, Shift move, Control copy, else move from this window and
  // link from another), always within what the window and the drag's
  // source allow. A right-button drag asks the drop menu. Symbols dragged
  // inside the window are moved by the drop as one undo step and the drop
  // answers no effect; other data is pasted into the outline, and the drop
  // answers its effect only when something was pasted.
  DWORD DropEnter(SOleDataObject& data, DWORD keyState, POINT point) override;
  void DropExit(SOleDataObject& data) override;
  DWORD DropOver(SOleDataObject& data, DWORD keyState, POINT point) override;
  void DropScroll(UINT horizontal, UINT vertical) override;
  DWORD Drop(SOleDataObject& data, DWORD keyState, POINT point) override;
  // The effect of the keys held (MK_* bits) while data passes over the
  // window (`over`: after the entry).
  DWORD DropEffectOfKeys(DWORD keyState, bool ownWindow, bool over) const;
  // The effect of the keys at the drop.
  DWORD DropEffectOfDrop(DWORD keyState, bool ownWindow) const;
  // The effect chosen in the drop menu at the client point; none for a
  // cancel or an entry the drag does not allow.
  DWORD DropMenuEffect(POINT point);
  // Whether dragged symbols may come here: a tree line from another diagram
  // only with its parent. Notes a drag of compartments (sub-object marks).
  bool DropSymbolsAllowed(ISSymDataSrc* symbols);
  // Whether every object the source carries is held by an open session.
  static bool DropObjectsInSessions(ISRepDataSrc* source);
  // Whether the symbol under the point shows a model object that dragged
  // compartments, each with its object, can go into.
  bool DropTargetTakesSubObjects(ISSymDataSrc* symbols, const SSymPoint& at);
  // Offers a copy or a move to the unselected symbol under the point: its
  // action may take it (and change the effect), and a tree symbol takes a
  // move of data of this window's session, which OnDroppedSymbols is told.
  // True when the drop was taken.
  bool SymbolTakesDrop(SOleDataObject& data, ISRepDataSrc* source, const SSymPoint& at, DWORD& effect);
  // Dropped compartments (row marks): reordered inside their own symbol's
  // collection by a move, else handed to the hooks. Whatever the target,
  // the drop is the window's: the source deletes nothing.
  void DropSubObjects(SOleDataObject& data, ISSymDataSrc* symbols, const SSymPoint& at, DWORD effect);
  // Model objects moved onto a symbol whose model object takes every one
  // of their classes go into the collection under the point (the hook).
  // 1 taken, -1 refused, 0 when the drop goes on to be pasted.
  int DropObjects(SOleDataObject& data, ISRepDataSrc* source, const SSymPoint& at);
  // The collection of `model` (shown by `target`) listed by the row under
  // the point, and the position before which dropped objects go: the row
  // object's, one further when the point lies in the row's lower half.
  // False when no row of a listed collection lies there; `hit` receives
  // the row's object (not counted).
  bool DropSlotAt(ISSymbol* target, ISRepObject* model, const SSymPoint& at, SRepClassColPtr& collection,
                  LONG& position, ISRepObject** hit);
  // The move of symbols dropped inside their own window.
  void MoveDroppedSymbols(SOleDataObject& data, ISRepDataSrc* source, const SSymPoint& at);
  // Pastes dropped data into the rectangle (as links when `link`) within
  // the caller's step; non-zero when something was pasted.
  int PasteDropped(SOleDataObject& data, const SSymRect& rect, int link);
  // Takes the outline away and lets the canvas go; back to no drag.
  void EndDropFeedback();

  void ShowSwimlanes(int show);
  // The pointer at the last message, in client coordinates; whether it lies
  // in the client area (false without a window).
  bool PointerInClient(POINT& client) const;
  // Zooms to fit `r`, or to actual size about its centre when it fits so.
  void ScaleToExtent(const SSymRect& r);
  // Runs a zoom command; an error is shown, not thrown.
  template <class F>
  void RunZoomCommand(const char* name, F&& zoom);
  // The fitting and layout the diagram put off, done once.
  void WorkOffDiagramFlags(ISSymDiagram* diagram);
  void DeleteTools();

  SSymSelection* m_pSelection;
  SSymSelectionDispatch m_dispatch;
  int m_bMovingSelection = 0;
  const SClassInfo* m_pToolClass;
  SShellView* m_pShellView = nullptr;
  SSymView* m_pCompView = nullptr;
  SSymToolBase* m_pDefaultTool = nullptr;
  SSymToolBase* m_pCurrentTool = nullptr;
  SSymToolBase* m_pPreviousTool = nullptr;
  int m_bLButtonDown = 0;
  SOleDropTarget m_dropTarget;
  SSymTrackerMover* m_pMoveTracker = nullptr;
  std::unique_ptr<SSymTrackerMover> m_pMyMoveTracker;  // CreateMyMoveTracker's
  // The drag passing over the window.
  int m_bDropRightButton = 0;
  DWORD m_dwDropEffects = 0;
  std::unique_ptr<SSymTrackerMover> m_pDropTracker;
  std::unique_ptr<LockCanvas> m_pDropLock;
  int m_bDropActive = 0;
  int m_bDropSubObject = 0;  // the drag carries compartments
  DWORD m_dwDropEffect = 0;  // the effect the drop in progress acts with
  SToolTipCtrl* m_pToolTip = nullptr;
  ISSymbol* m_pToolTipSymbol = nullptr;
  int m_bLongClick = 0;
  SSymPoint m_currentPoint{NoPoint, NoPoint};

  // ==== selecting symbols, and what each selection operation may act on ====
  // (sym/edit/symvieweditselect.cpp). Virtual where a host's window may answer
  // otherwise.
 public:
  // The operations UpdateSelection trims the selection for.
  enum SelectionOperation : int { OpCopy = 0, OpMove = 2, OpClone = 4, OpProtect = 6, OpHide = 8, OpFlip = 10 };

  int SelectionCount() { return GetSelection()->GetCount(); }
  // Toggles the symbol's selection; `exclusive` first empties the selection.
  // Nothing for a null, protected or hidden symbol, nor when the symbol is
  // the one selected symbol already.
  void SelectSymbol(ISSymbol* symbol, int exclusive) override;
  // Takes the symbol out of the selection, or out of the one selected group,
  // and takes away the sub-object marks of the symbol.
  void UnselectSymbol(ISSymbol* symbol);
  // Empties the selection, its handles erased.
  void ClearSelection() override;
  // 1 when the symbol is selected or lies in a selected group.
  int SelectionContains(ISSymbol* symbol) override;
  // 1 when the symbol or one of its owners is in the selection.
  virtual int IsSymInSelection(const SSymSelection& selection, ISSymbol* symbol);
  // Whether the symbol may join the selection: not null, protected or
  // hidden; no mixing of sub-object marks with symbols; every composite it
  // lies in editable (sub-objects and ports excepted).
  int CanSelect(ISSymbol* symbol) override;
  // Adds every top-level symbol of the kind, and, for other kinds than the
  // pool, those of that kind inside the pools; one notification in all.
  void SelectTypeOf(int kind) override;
  // Selects every top-level symbol of the diagram, and with Shift down also
  // what lies inside them (the symbols in a pool's lanes, a composite's
  // children within it, a tree's descendants); one notification in all,
  // none without a diagram. Commands 114 and 127.
  void OnSelectAll();
  // The composite view a symbol's context menu offers: the command id of
  // the mode the symbol's content is shown in (CmdCompNone, CmdCompReadOnly
  // or CmdCompEditable); `mask` receives the entries of the pop-up that do
  // not apply, and `opensDiagram` 1 when the symbol's model object may have
  // diagrams of its own (IsObjHasDiagram). 0, with the outs left as they
  // are, for a null symbol, a window without display preferences, or a
  // symbol that shows no model object of composite behaviour. Either out may
  // be null.
  virtual int GetCompViewMenuID(ISSymbol* symbol, int* mask, int* opensDiagram);
  // Whether a command applies to several selected symbols, or to one.
  virtual bool IsMultiSelectionAllowed(UINT id);
  virtual bool IsSingleSelectionAllowed(UINT id);
  // 1 for a lane or a lane group.
  virtual int IsSwimlaneSymbol(ISSymbol* symbol);

  // Trims the selection to what the operation (SelectionOperation) may act
  // on; any other code leaves it as it is.
  virtual void UpdateSelection(SSymSelection& selection, int operation);
  // The selected symbols with a repository object.
  virtual int UpdateSelectionCount(const SSymSelection& selection);
  // Takes out of the symbols to delete those a delete leaves alone (tree lines).
  virtual void UpdateDeleteSelection(SSymCollection& symbols);
  // Non-zero when the symbols may be grouped: top-level symbols, or adjacent
  // lanes of one pool that groups its lanes by the user's choice; more than one.
  int CanGroupSelection(const SSymCollection& symbols) override;
  // Outlines the heading band of the pool under the point while the pointer
  // tool is active and the preferences offer swimlanes, or takes it away.
  void DrawSwimSelection(const SSymPoint& point);
  // The pool whose band is outlined (counted library-wide), or null.
  static ISSymbol* GetSwimHighlight();

  // ---- the keyboard (sym/edit/symvieweditkeys.cpp)
  // The step of one arrow press while the display preferences have no
  // positive grid size (diagram units).
  static constexpr LONG DefaultKeyStep = 400;
  // Arrows: with Shift up and a symbol selected, MoveSymbols one step;
  // otherwise a line scroll (WM_HSCROLL / WM_VSCROLL posted to the window).
  // Page Up / Down scroll a page vertically, Home / End horizontally; F2
  // edits the one selected symbol in place. Other keys are ignored.
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  // Moves the selection by (dx, dy) steps of the grid (DefaultKeyStep without
  // a positive grid size) as one undo step, when every selected symbol
  // accepts its new place; one refusal moves nothing. Nothing without a
  // selection, a diagram or its preferences, nor while the diagram's
  // session is read-only or busy. A selected row mark moves to the row above
  // (dy 1) or below (dy -1) instead; dx does not count for it.
  virtual void MoveSymbols(int dx, int dy);

  // Whether the window's current tool serves it and is the pointer tool (or
  // a tool of its kind, the lasso and the grabber).
  bool IsPointerToolActive() const;

 private:
  void TrimForCopyOrMove(SSymSelection& selection, int operation);

  // ==== pasting (sym/edit/symvieweditpaste.cpp) and the edit commands of the
  // window (sym/edit/symvieweditcmd.cpp) ====
 public:
  enum : UINT {
    CmdPaste = 111,
    CmdPasteSpecial = 112,
    CmdInsertObject = 113,
    CmdSelectAll = 114,
    CmdSelectAllToo = 127,
    CmdExportInColor = 2102,
    CmdPasteShortcut = 2103,
  };
  // The text rectangle of pasted text without a target: one inch by half an
  // inch at the origin.
  static constexpr LONG PastedTextWidth = 7200, PastedTextHeight = 3600;
  // The repository's own clipboard format (registered on first use).
  static UINT RepositoryFormat();
  // The clipboard's content, pasted into the visible part of the window
  // (with Shift and Control: specially, then plainly when that declines);
  // one undo step; nothing when nothing could be pasted.
  void OnPaste();
  void OnPasteSpecial();
  // Loads the clipboard's repository objects and hands them to
  // PasteShortcuts; nothing without repository data.
  void OnPasteShortcut();
  // Switches the export-in-colour setting and writes it to the user's
  // "ExportInColor".
  void OnExportInColor();
  void OnUpdateExportColor(SCmdUI* ui);
  // Enabled exactly when the clipboard holds data the window takes.
  void OnUpdatePaste(SCmdUI* ui);
  void OnInsertObject() { InsertObject(); }

 protected:
  // Pastes the data: with `link`, a linked OLE item; repository data is
  // loaded into the window's session under a temporary root and handed to
  // MergeModel; otherwise text (before pictures), a metafile, a bitmap or
  // an OLE item becomes one new selected symbol. Non-zero when something
  // was pasted; 0, with nothing left behind, for data that gives nothing,
  // a stream that does not load, a merge that takes nothing, or a window
  // whose session is read-only.
  virtual int Paste(SOleDataObject& data, int link, SSymRect* rect);
  // Copies the symbols of a symbol data source of this window's session
  // (links between copied symbols join the copies) and lands their common
  // upper-left corner on the rectangle's; the copies become the selection.
  // SECOMException E_POINTER for data that is not symbol data or holds a
  // null symbol; 0 for data of another session or a read-only one, and 0
  // with nothing pasted when one of the symbols cannot be copied.
  virtual int PasteSymbols(SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> source, SSymRect& rect, int link);
  // New symbols (one reference for the caller) made of the data, or null.
  virtual ISSymbol* CreateText(SOleDataObject& data, SSymRect* rect);
  virtual ISSymbol* CreateMetafile(SOleDataObject& data, SSymRect* rect);
  virtual ISSymbol* CreateBitmap(SOleDataObject& data, SSymRect* rect);
  // OLE items come from a window of the host: null here.
  virtual ISSymbol* CreateOle(SOleDataObject& data, int link, int flag, SSymRect* rect);
  // The paste-special dialog over the clipboard, then the chosen paste.
  virtual void PasteSpecial();
  // The placing of loaded repository data: 0 here (a host's window places it).
  virtual int MergeModel(SSymViewEdit* view, ISRepObject* root, SSymSelection& selection, SSymRect& rect,
                         ISRepSession* source, SMap<SRepOID_, SRepOID_>& ids);
  // The hooks of insert object and paste shortcut: nothing here.
  virtual void InsertObject() {}
  virtual void PasteShortcuts(ISRepClassCol* objects) { (void)objects; }

 private:
  // Loads the repository stream of the data and merges it.
  int PasteRepository(SOleDataObject& data, SSymRect* rect);
  // A new symbol joins the window's diagram as the only selected symbol.
  int PlacePasted(ISSymbol* symbol);
  bool IsSessionReadOnly();

  // ==== context menus (sym/edit/symvieweditmenu.cpp) ====
 public:
  // The library's menu resource of the three pop-ups, by position.
  enum : UINT { ContextMenuId = 115 };
  enum : int { PopupSymbol = 0, PopupDiagram = 1, PopupSubObject = 2 };
  // A right click or the context-menu key in the window (the point in
  // screen units, -1, -1 for the key): the pop-up of the selection, pruned
  // by the updates below, is tracked at the point (for the key: at the
  // first selected symbol's upper-left corner, or the window's centre);
  // the chosen command comes to the window. Nothing for another window,
  // and no menu while a selected symbol is deleted or the diagram is gone.
  void OnContextMenu(SWnd* wnd, POINT point);
  // The updates of the three pop-ups (nothing for a null menu): the
  // symbol's (for the first selected symbol), the diagram's and the
  // sub-object mark's. Each removes the entries that do not apply.
  virtual void UpdateContextMenu(SMenu* menu);
  virtual void UpdateDiagramMenu(SMenu* menu);
  virtual void UpdateSubObjContextMenu(SMenu* menu);
  // Appends the entries the host's AddMoreSpecificContextMenu hands for
  // the symbol, and "Disable Swimlane Mode" for a pool while the diagram
  // shows its swimlanes.
  virtual void AddSpecificContextMenu(SMenu* menu, ISSymbol* symbol);
  // The host's further entries for a symbol: a menu the caller destroys,
  // or null (the library's answer).
  virtual void AddMoreSpecificContextMenu(ISSymbol* symbol, SMenu** menu) {
    (void)symbol;
    if (menu) *menu = nullptr;
  }

  // ==== swimlane, composite and sub-object commands (sym/edit/symvieweditswim.cpp) ====
  enum : UINT {
    CmdSwimUserDefined = 2346,
    CmdSwimByParent = 2347,
    CmdInsertSubObj = 2671,
    CmdAddSubObj = 2672,
  };
  // Each is one undo step, and does nothing, silently, when the selection,
  // the symbol's kind or a read-only session does not let it act.
  // The group type (Group) of every selected pool: 0 user-defined, 1 by parent.
  void OnSwimUsDf();
  void OnSwimPrnt();
  // The hidden children of the one selected composite shown, and the
  // composite fitted around them again.
  void OnShowCompSym();
  // The child symbols every selected composite lacks, made (one step each).
  void OnCompCreateAllChildren();
  // A new object in the collection of the selected sub-object mark's row:
  // inserted at the row (ordered collections), or appended; the new row's
  // mark becomes the selection.
  void OnInsertSubObj();
  void OnAddSubObj();

 private:
  // The selected sub-object mark when it is the first selected symbol.
  class SSymSelSubSym* FirstSubObjMark();
  void SetSwimGroupType(SHORT type);
};

// Moves by `offset`, with redraw, every swimlane pool of the window's
// diagram that `moved` does not hold. Nothing without a window or a diagram.
void MoveSymbolsNotInBag(SSymViewEdit* view, const SComBag<ISSymbol>& moved, const SSymSize& offset);
