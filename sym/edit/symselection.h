// SSymSelection: the set of symbols selected in one editing window. Every
// editing command reaches the selected symbols through it.
//
// The set keeps its members twice: in selection order, which every operation
// walks, and as a set of addresses, which answers membership without a
// scan. The order follows the symbols' kinds: swimlane pools stand first
// (each new pool at the very front), a link goes to the front or, behind a
// pool standing first, to the second place, and everything else is
// appended; Insert puts a symbol where its caller says. A symbol is a member
// at most once.
//
// The set may hold sub-object marks (symbol type 18): a mark lives only while
// it is selected, so taking one out of the set erases it on the window and
// deletes it.
//
// Every change sends the selection-change notification with the selection's
// diagram while the library-wide switch is on; a selection without a diagram
// sends none.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kvcore/scomds.h"
#include "kvcore/scomwrap.h"
#include "kvcore/sobject.h"
#include "kvcore/sptrset.h"
#include "sym/diagram/symrectindex.h"
#include "sym/foundation/symallowopt.h"
#include "sym/foundation/symformat.h"
#include "sym/foundation/symgeom.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfselection.h"
#include "sym/symbol/symintfsymbol.h"

class SMenu;
class SRepCreateContext;
class SSymCanvas;
class SSymDataSource;
class SSymSelSubSym;

class SSymSelection : public SObject, public ISSymSelection {
  KV_DECLARE_CLASSINFO()

 public:
  // The symbol type of a sub-object mark.
  static constexpr int MarkType = 18;
  // The sub-object mark behind a symbol of the mark type, or null.
  static SSymSelSubSym* AsMark(ISSymbol* symbol);
  // The symbol type of a swimlane pool, which stands first.
  static constexpr int PoolType = 12;
  // Link bridges are worked out before drawing only above this zoom (percent).
  static constexpr double BridgeZoom = 60.0;

  // A selection of `view` (may be null); `flag` is kept for the caller.
  explicit SSymSelection(SSymView* view = nullptr, int flag = 0);
  // The creator of the class record: a selection with no view, or null
  // when it cannot be allocated.
  static SObject* CreateObject();
  // Lets go of the diagram and the symbols; erases nothing on the screen and
  // sends no notification.
  ~SSymSelection() override;
  SSymSelection(const SSymSelection&) = delete;
  SSymSelection& operator=(const SSymSelection&) = delete;

  // The diagram the notifications name (counted; null allowed).
  void SetDiagram(ISSymDiagram* diagram);
  ISSymDiagram* GetDiagram() const { return m_diagram.Get(); }
  SSymView* GetView() const override { return m_pView; }
  int GetFlag() const { return m_nFlag; }

  // ---- changing the set (draw: handles are drawn or erased on the view)
  // Adds a symbol once, at the place its kind gives it. While the selection
  // has a view, a symbol the view refuses (CanSelect) is not added.
  void Add(ISSymbol* symbol, int draw) override;
  // Inserts a symbol at `index` (-1 or beyond the end appends). Needs a view
  // that accepts the symbol; a member stays where it is.
  void Insert(int index, ISSymbol* symbol, int draw);
  // Takes a member out. A mark is erased and deleted; any other symbol has
  // its handles erased when asked. Removing a symbol that is not a member
  // changes nothing but still notifies.
  void Remove(ISSymbol* symbol, int draw);
  // Takes out, quietly, every member without a repository object; notifies
  // once when one was taken.
  void RemoveSubSymbols();
  // Empties the set. With draw, the members' handles are erased, or, for a
  // set of marks, the marks deleted and their owners drawn again once each;
  // without draw, marks are only let go.
  void Clear(int draw) override;

  // ---- questions
  int GetCount() const override { return static_cast<int>(m_order.size()); }
  // The member at `i` in selection order, or null out of range.
  ISSymbol* GetAt(int i) const override;
  bool Contains(ISSymbol* symbol) const override { return m_members.Contains(symbol); }
  // Also, with deep, a symbol inside a selected group.
  bool Contains(ISSymbol* symbol, int deep) const;
  // The members that stand for model objects: those with a repository
  // object, and the sub-objects of point-list symbols. Never below 0.
  int CountRepSymbols() const;
  // The members with a repository object (a sub-object's is its symbol's).
  int CountRepObjects() const;
  // Counts the changes of the membership (and of the diagram named): what a
  // caller learnt of the members' kinds holds while the count stays. The
  // two counts above are kept so, worked out once per change.
  unsigned long GetChangeCount() const { return m_nChanges; }
  // Non-zero when the selection's view lets the symbol be selected: an
  // editing window answers by its own rules (SSymViewEdit::CanSelect); any
  // other window by the symbol core's: not hidden, and every composite the
  // symbol lies in editable (sub-objects and ports excepted).
  int CanSelect(ISSymbol* symbol) override;
  // A bulk change: handles are drawn or erased once, when the outermost
  // batch closes, and only for the symbols whose handles were toggled an
  // odd number of times meanwhile (see ISSymSelection).
  void BeginHandleBatch() override;
  void EndHandleBatch() override;
  // The member under `point`, latest in selection order first (no reference
  // added); `handle` receives what that member's IsPtInSym stored. Null when
  // nothing is hit.
  ISSymbol* HitTest(SSymCanvas& canvas, const SSymPoint& point, int* handle) const;

  // ---- drawing
  // The members' handles in selection order (a second call erases them).
  // Only the members whose handles reach into the canvas's visible area
  // are asked to draw.
  void DrawHandles(SSymCanvas& canvas) const;
  // The members, then their second pass, in selection order; link bridges are
  // worked out first when the diagram's preferences show them and the zoom
  // is above BridgeZoom. Throws SECOMException E_POINTER without a diagram.
  void Draw(SSymCanvas& canvas) const;
  void Redraw(SSymCanvas* canvas) const;

  // Sorts table[low..high] in place by `compare` (negative, zero, positive).
  static void SortSymbolTable(ISSymbol** table, int (*compare)(ISSymbol*, ISSymbol*), int low, int high);

  // ---- the block's extent and moving the block
  // The union of the selected symbols' clip rectangles; all 0 when empty.
  SSymRect GetClipRect() const;
  // ---- moving the selection (sym/edit/symselectionmove.cpp) ----
  // Moves the selected symbols by `offset`, each symbol's MoveBy taking
  // `moveFlag`. Nothing for an offset of (0, 0). The editing window, when
  // the selection has one, trims the selection for a move first (a symbol inside a
  // selected composite moves with it; a pool moves its lanes); a selection
  // of sub-object marks does not move. With `undo`, the move is one undo
  // step: a single composite is recorded with its members, a single
  // sub-object by itself. Orthogonal links (line style 1 or 2) with a
  // selected end are routed again, the diagram follows the move
  // (UpdateSymMove), and the selection is rebuilt quietly from what was
  // selected before, without handles. While the window's move tracker is
  // active, a single pool dragged onto another pool of the same orientation
  // stays and is left out of the selection. Sends no selection
  // notification. A failure half way takes the move back (when the move
  // opened the step) and restores the selection before the exception goes
  // on. Throws SECOMException E_POINTER when the step needs a session and
  // the diagram has none.
  HRESULT MoveBy(const SSymSize& offset, int moveFlag, int undo);
  // The pool of the diagram onto which `pool`, the one pool selected, is
  // being dragged: another pool of the same orientation that holds the
  // move tracker's start point or meets the dragged rectangle. Null without
  // an editing window with an active move tracker, when `pool` is no pool,
  // when every pool or more than one is selected, or when none is met.
  static ISSymbol* FindDropSwimlane(const SSymSelection& selection, ISSymbol* pool);

  // ---- dragging the selection out (sym/edit/symselectiondrag.cpp) ----
  // Drags the selected symbols out of the view from `start` (diagram
  // units) as an SSymDataSource with the drag pointers of SSymDropSource
  // and the effects 0xEF; a single selected composite is dragged as its
  // members with copy, move and link only and the default pointers. A tree
  // line whose parent is selected too is first taken out of the selection
  // (its parent carries it). When the drag ends with move the originals are
  // deleted (Delete); a drop that took nothing, or a move the receiving
  // window made itself, answers no effect and deletes nothing. Answers the
  // word the receiving window left in the data source, 0 when nothing was
  // dragged.
  int DoDragDrop(const SSymPoint& start);
  // The parent of a tree line's repository object, as a symbol (not
  // counted); null when there is none.
  static ISSymbol* TreeLineParent(ISSymbol* line);
  // Offers the formats of a drag made on demand: the object descriptor
  // and the picture (one OLE item keeps its own) and, for exactly one
  // selected symbol of the repository that shows a text and is no
  // composite, the text. A derived selection may offer others. Answers 1.
  virtual int FillDataSourceDelayed(SSymDataSource* source);

  // ---- deleting, cutting, copying, cloning and duplicating
  // (sym/edit/symselectioncopy.cpp) ----
  // Deletes the selected symbols from the model as one undo step: links
  // first, then the rest, last member first; a composite's members before
  // the composite; a swimlane group is dissolved (its lanes stay), not
  // deleted; sub-object marks are left alone. The argument is not
  // consulted. Deleted symbols leave the selection. A failure half way
  // takes back what was deleted.
  virtual void Delete(int redraw);
  // Copy, then Delete (through the virtual slot).
  void Cut();
  // Puts the selection on the clipboard: the model objects of selected
  // sub-object marks as repository data; otherwise, in an editing window
  // with a session, the symbols the window lets be copied, in the diagram's
  // stacking order (leading lanes first), or a single composite as its
  // members, as an SSymDataSource. The selection is the same afterwards,
  // also when an exception passes.
  void Copy();
  // Makes a clone of each selected symbol (symbols inside a selected
  // composite left out), selects the clones and shifts them by the
  // window's synonym offset, as one undo step.
  void Clone();
  // Makes a duplicate model object and symbol of each selected symbol,
  // selects the duplicates and moves them by (1400, -1400), the whole as one
  // undo step. A duplicated link is kept only with duplicates of both its
  // ends: a duplicate that keeps nothing makes no step and leaves the
  // selection as it was. Needs an editing window, which attaches the
  // duplicates. A selected symbol without a repository object throws
  // SECOMException E_POINTER before anything is made.
  void Duplicate();
  // Draws the symbols as Draw draws the selection (bridges worked out over
  // them when the diagram shows them; no bridges without a diagram).
  static void DrawSymbols(SSymCanvas& canvas, ISSymDiagram* diagram, const SComTable<ISSymbol>& symbols);

  // ---- applying a format (sym/edit/symselectionformat.cpp) ----
  // Gives every selected symbol the parts of `newFormat` that differ from
  // `oldFormat` (the values the format sheet opened with), that the allow
  // options let change and that the symbol has, as one undoable step. A
  // part the new format marks as mixed (a colour 0xFF000000, an arrowhead
  // 255, a tri-state 2, a negative width, ...) or leaves as it was keeps
  // each symbol's own value. A group is given the pen and the shadow style;
  // the fill, the shadow colour and the text font, which it reads from its
  // first member, each member at any depth takes of its own, only the
  // fields changed. Sizes go to symbols that are neither groups nor
  // sub-objects, heights not to complex symbols (their parts make it);
  // a symbol resized by hand keeps its size and adjust words when it takes
  // its first predefined shape. E_POINTER for a missing format or a
  // selection without a diagram; CO_E_OBJNOTCONNECTED, and nothing
  // written, when a selected symbol was deleted meanwhile; S_FALSE for an
  // empty selection, whose new format goes to the diagram's display
  // preferences as the format of new symbols (SSymDispPref::SetSymDefConf).
  HRESULT UpdateLayoutFormat(const SSymFormat* oldFormat, const SSymFormat* newFormat,
                             const SSymAllowOption* allow);
  // Puts `with` where the member `member` stands, drawing, erasing and
  // deleting nothing: a sub-object mark taken out this way stays alive for
  // its caller, who holds it. Nothing when `member` is not selected or
  // `with` is null or already selected.
  void SwapMember(ISSymbol* member, ISSymbol* with);

  // ---- geometry and structure of the selection (sym/edit/symselectionalign.cpp,
  // symselectionflip.cpp, symselectiongroup.cpp, symselectionorder.cpp,
  // symselectionstraight.cpp) ----
  // Each operation is one undo step of the diagram's session, or changes
  // nothing at all. They answer S_OK when they ran, S_FALSE when there was
  // nothing for them to do (an empty selection, a sub-object mark, too few
  // symbols, a symbol they leave alone), E_POINTER without a diagram,
  // CO_E_OBJNOTCONNECTED when a selected symbol was deleted meanwhile, and
  // E_ACCESSDENIED (SREP_E_READONLY) when one is protected or the diagram's
  // session is read-only; a refusal comes before any change.

  // The low byte carries the horizontal mode, the second byte the vertical.
  enum AlignMode : int {
    AlignLeft = 1, AlignHCenter = 2, AlignRight = 3, AlignWidth = 4,
    AlignTop = 0x100, AlignVCenter = 0x200, AlignBottom = 0x300, AlignHeight = 0x400
  };
  // Lines the selected symbols up on the common edge or centre of their
  // extent, or gives each the width (height) of the widest (highest), resized
  // symbols marked as resized by hand. Links count for the extent but do not
  // move; a centre alignment then straightens the selected links. Nothing is
  // aligned while a complex or slave symbol (or a link from one) is selected.
  HRESULT Align(int mode);
  // Spreads three or more selected symbols (links left out) so that the gaps
  // between neighbours, left to right (bottom to top), are equal; each
  // position snaps to the diagram's grid.
  HRESULT AlignHSpace();
  HRESULT AlignVSpace();
  // Turns every selected polyline, polygon and link into a straight
  // horizontal (vertical) two-point line; a link between two symbols runs
  // where they face each other, and is left alone when they do not.
  HRESULT Horizontal();
  HRESULT Vertical();
  // Puts the selected top-level symbols (two or more) into a new group,
  // which becomes the selection; lanes of a pool become a user group of the
  // pool. Ungroup frees the members of every selected group (or dissolves a
  // single selected swim group), the members becoming the selection.
  HRESULT Group();
  HRESULT Ungroup();
  // The stacking order of the diagram's symbols: a selected child moves its
  // top-level ancestor. The selected symbols keep their relative order; the
  // selection is the same afterwards.
  HRESULT SendToBack();
  HRESULT SendToFront();
  HRESULT SendBackward();
  HRESULT SendForward();
  // Mirrors the selection in its bounding rectangle: left to right for mode
  // 0, top to bottom otherwise. In an editing window, what a flip must not
  // turn (pools, lanes, complex symbols) leaves the selection first.
  HRESULT Flip(int mode);
  // Whether an object answers the interface (null answers none).
  static bool Answers(IUnknown* object, REFIID iid);

  // ---- arranging, hiding, verbs and sizes (sym/edit/symselectionarrange.cpp,
  // symselectionhide.cpp, symselectionprops.cpp) ----
  // The changing ones answer as the geometry operations above.

  // Moves each selected symbol with two or more linked neighbours (each
  // counted once) to the mean of their centres, when that differs from its
  // own centre in both x and y. Nothing at all while a selected symbol lies
  // in a swimlane (S_FALSE).
  HRESULT ArrangeSymbols();
  // Gives each selected link joining two symbols the straight path between
  // their centres; a link from a symbol to itself a fixed loop beside it.
  HRESULT ArrangeLinks();
  // Puts the first and last points of each selected link joining two
  // different symbols on their centres, keeping the points between.
  HRESULT ArrangePoints();
  // Brings the three labels of each selected link back to their places
  // (offsets (0, 0)). E_POINTER, before any change, for a selected link
  // without a point list.
  HRESULT ArrangeTexts();
  // Whether a selected symbol lies in a swimlane.
  bool AnyInSwimlane() const;
  // Moves one symbol by its own move record within `step`, which joins no
  // other move: symbols moved by offsets of their own are undone so.
  static void MoveAlone(SRepCreateContext& step, ISSymbol* s, const SSymSize& offset);
  // The rectangles of the groups that a change of some symbols may refit
  // (a group fits its members again at times when some have changed and
  // others, or their links, not yet), kept in the step on both sides:
  // Before, called ahead of each change, keeps them once for the undo;
  // Close, after the last change, keeps them for the redo.
  class GroupRectsKept {
   public:
    GroupRectsKept(SRepCreateContext& step, const std::vector<ISSymbol*>& symbols);
    void Before();
    void Close();

   private:
    SRepCreateContext& m_step;
    std::vector<SComWrap<ISSymbol>> m_groups;
    bool m_kept = false;
  };
  // The selected symbols that stand for model objects, in selection order.
  SComTable<ISSymbol> RepSymbols() const;
  // The layout dialog, then the layout of the selected symbols (or of the
  // whole diagram when the user asks for it or none is selected) as one
  // undo step; the answers of SSymAutoLayoutCommand, and SREP_E_READONLY
  // and CO_E_OBJNOTCONNECTED before the dialog shows.
  HRESULT AutoLayout();
  // Hides the selected symbols (those that are a part of another stay) as
  // one undo step and empties the selection. A selection of nothing but
  // non-persistent members and no pool is left as it is (S_FALSE).
  HRESULT Hide();
  // Hands the selected links back to automatic routing: their routing
  // state goes to 0 and the edge router routes them; the router is asked
  // once even when no link is selected. SREP_E_READONLY, and nothing asked,
  // for a read-only session.
  HRESULT RerouteLinks();
  // The properties of the last member (for a sub-object mark, of the
  // object of its row): verb -2 of its verb source. S_FALSE when there is
  // nothing to ask.
  HRESULT Properties();
  // Runs a verb of the first member; E_POINTER when it has no verb source.
  HRESULT OleVerb(LONG verb);
  // The convert dialog of the first member's OLE item; E_POINTER when it
  // is no OLE item.
  HRESULT OleConvert();
  // Fits each selected symbol to its text on the view's canvas, or gives
  // each its natural size, as one undo step.
  HRESULT AdjustText();
  HRESULT NormalSize();
  // Rebuilds the object item (at `index` of `menu`) of an edit menu for the
  // command being updated (`id`): the verbs of one selected OLE item, an
  // enabled "Image" for one bitmap, else a grayed "Object".
  void EditOleMenu(SMenu* menu, int index, UINT id, UINT convertId);

 private:
  // The command target checks, as the operations do, whether a command may
  // change the selected symbols.
  friend class SSymSelectionDispatch;

  // Watches the diagram's top-level symbols: a change there may move a
  // member in or out of the diagram's spatial index.
  class TopLevelWatch;

  // Whether the geometry operations may change the selected symbols (see
  // above): S_OK, or the refusal they answer.
  HRESULT CheckChangeable() const;
  // Whether the first member is a sub-object mark.
  bool StartsWithMark() const;
  // The common frame of the four stacking moves (kind 0 to back, 1 to
  // front, 2 backward, 3 forward).
  HRESULT Restack(int kind);
  HRESULT Straighten(bool horizontal);
  HRESULT AlignSpace(bool horizontal);

  void NotifyChanged();
  // Takes the member at `index` out of both tables and releases it.
  void EraseAt(std::size_t index);
  void InsertAt(std::size_t index, ISSymbol* symbol);
  // The place the order rules give a new member.
  std::size_t PlaceFor(ISSymbol* symbol) const;
  // Draws (or erases) a member's handles on the view, or within a batch
  // notes the toggle.
  void DrawHandlesOf(ISSymbol* symbol);
  void ToggleInBatch(ISSymbol* symbol);
  void Changed() {
    m_bPlacesStale = true;
    ++m_nChanges;
  }
  // Brings the two member counts up to date.
  void UpdateCounts() const;
  // Brings the positions and the nested members up to date.
  void UpdatePlaces() const;

  SSymView* m_pView;
  SComWrap<ISSymDiagram> m_diagram;
  int m_nFlag;
  // The members in selection order, each counted once.
  std::deque<ISSymbol*> m_order;
  // The same members as a set: whether one is selected without a scan.
  SPtrSet<ISSymbol> m_members;

  // For hit tests: each member's position in the order, and the members
  // that are not top-level symbols of the diagram (the diagram's index holds
  // only those), worked out again after a change.
  mutable std::unordered_map<ISSymbol*, int> m_places;
  mutable std::vector<ISSymbol*> m_nested;
  mutable bool m_bPlacesStale = true;
  unsigned long m_nChanges = 0;
  // The member counts and the change they were worked out for.
  mutable unsigned long m_nCountedAt = ~0ul;
  mutable int m_nRepSymbols = 0;
  mutable int m_nRepObjects = 0;
  // The members that are groups and the change they were found for: a
  // symbol inside a selected group is looked for in these only.
  mutable std::vector<ISSymbol*> m_groups;
  mutable unsigned long m_nGroupsAt = ~0ul;
  // Scratch tables of the hit test, kept to spare an allocation per test.
  mutable std::vector<SSymRectIndex::Found> m_found;
  mutable std::vector<std::pair<int, ISSymbol*>> m_asked;
  TopLevelWatch* m_pWatch = nullptr;  // owned

  // The open handle batches (nested), the symbols whose handles were toggled
  // meanwhile (counted: a symbol may leave the set before its handles are
  // erased), each with whether its toggles are odd, and where each stands.
  int m_nBatch = 0;
  SSymRect m_batchReach;
  std::vector<std::pair<SComWrap<ISSymbol>, bool>> m_batch;
  SAddrMap<ISSymbol, std::uint32_t> m_batchAt;
  // The members a Clear within the batch took out (counted) and those of
  // them not selected again since: their handles are erased when the batch
  // closes. A rebuild of the set (cleared, then filled) so costs one look-up
  // per member.
  std::deque<ISSymbol*> m_clearedOrder;
  SPtrSet<ISSymbol> m_cleared;
};

// Non-zero when every composite the symbol lies in shows its content as
// editable in `diagram`; sub-objects and ports always (they belong to their
// symbol's face, not to a content). 0 for null.
int SSymEditableOwners(ISSymbol* symbol, ISSymDiagram* diagram);

class SSymViewEdit;

// Swaps an editing window's selection for a while and puts it back: the
// symbols selected before are kept (counted) until the object goes, in
// their selection order. Without a window every operation does nothing. No
// handles are drawn or erased.
class SSymSelectionChangeHelper {
 public:
  explicit SSymSelectionChangeHelper(SSymViewEdit* view) : m_pView(view) {}
  // Keeps the selected symbols (after any kept before, each once) and
  // empties the selection.
  void EmptySelection();
  // EmptySelection, then selects the given symbols in the order given.
  void ChangeSelection(const SComTable<ISSymbol>& symbols);
  // Selects again what was kept, in the order it was kept, in place of
  // what is selected now.
  void RestoreSelection();

 private:
  SSymViewEdit* m_pView;
  SComTable<ISSymbol> m_saved;
  SPtrSet<ISSymbol> m_kept;  // the members of m_saved
};
