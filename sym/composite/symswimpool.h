// SSymSwimLane: the swimlane pool, a symbol that holds an ordered row of
// lanes (SSymSwim) and lane groups in its SubSymbols collection, keeps them
// packed edge to edge across the pool, draws them and keeps one separator
// line (SSymSwimColn) along its start edge.
//
// A vertical pool (m_bVertical non-zero) places its lanes as columns from
// left to right, each spanning the pool's full height, with the heading band
// at the top; a horizontal pool stacks them as rows from the bottom upward,
// each spanning the pool's full width, with the heading band at the left.
// The collection order is the order of the lanes across the pool and the
// drawing order. The pool's and its lane groups' heading bands are measured,
// and the lanes arranged, by the change that alters what they depend on (a
// group's title or font, members coming and going, a lane sized, the
// orientation, a read), in its step: the step keeps what the arrangement
// writes, the rectangles and the heading bands, so that an undo or a redo
// gives them back without arranging again. Drawing the pool, and asking it
// anything, changes nothing.
//
// Lanes answer ISSwimlane; IsInnerLane divides them into inner lanes
// (non-zero) and end lanes (0, every plain SSymSwim). Only inner lanes and
// groups keep a pool alive when a member leaves it.
//
// The bodies live in two files: data, arrangement, turning, sizes,
// notifications and drawing here (symswimpool.cpp); ownership, the active
// rectangle and the position searches (symswimpoolown.cpp).
#pragma once

#include <optional>
#include <vector>

#include "kvcore/scomds.h"
#include "sym/foundation/symclassreg.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfplace.h"
#include "sym/symbol/symstd.h"

// Set while a pool's orientation or its lane groups are rebuilt: lane
// arrangement and the self-deletion of emptied pools and groups are skipped
// meanwhile. False at load; one flag for the whole library.
extern bool g_bInSwimGroupUpdate;

// Sets g_bInSwimGroupUpdate for its life and gives it its previous value back.
class SSymSwimGroupUpdate {
 public:
  SSymSwimGroupUpdate() : m_prev(g_bInSwimGroupUpdate) { g_bInSwimGroupUpdate = true; }
  ~SSymSwimGroupUpdate() { g_bInSwimGroupUpdate = m_prev; }
  SSymSwimGroupUpdate(const SSymSwimGroupUpdate&) = delete;
  SSymSwimGroupUpdate& operator=(const SSymSwimGroupUpdate&) = delete;

 private:
  bool m_prev;
};

// H, the swimlane heading height of a diagram: its SwimHeight attribute
// ("SwimlaneHeaderHeight"), DefaultHeadingHeight when unset or without a
// diagram.
LONG SSymSwimHeadingHeight(ISSymDiagram* diagram);
// The diagram's swimlane orientation preference (SwimlaneVert): non-zero
// for lanes side by side; 1 without a diagram or preferences.
int SSymSwimIsVertical(ISSymDiagram* diagram);

// The pool a symbol lies in: up its owners, past any lane groups between,
// to the first owner that answers ISSymSwimPool; null when there is none.
// No reference added (the owner chain holds it).
ISSymbol* SSymSwimFindPool(ISSymbol* symbol);

class SSymSwimLane;
// Around a change of a pool's lanes: when `ctx` records, the step keeps the
// rectangles of the pool and of all it holds (the lanes of its groups too)
// and the heading bands of the pool and of its groups before and after, so
// that an undo ends with the ones before and a redo with the ones after. Only the outermost of nested ones records: it covers
// what the inner ones saw. A symbol about to join the pool (`joining`, may
// be null) is kept with them: its rectangle before it joined is among the
// ones an undo gives back.
class SSymSwimArrangeStep {
 public:
  SSymSwimArrangeStep(SSymSwimLane* pool, ISRepContext* ctx, ISSymbol* joining = nullptr);
  ~SSymSwimArrangeStep();
  SSymSwimArrangeStep(const SSymSwimArrangeStep&) = delete;
  SSymSwimArrangeStep& operator=(const SSymSwimArrangeStep&) = delete;

 private:
  static int s_open;
  SSymSwimLane* m_pool;
  ISRepContext* m_ctx;
};

inline constexpr IID IID_SSymSwimLane = MakeGUID("{8692E610-F401-4440-AEA3-E01913056293}");

class SSymSwimLane
    : public SRepFaces<SSymSwimLane, SSymBasePen, ISSymOwner, ISSymSwimPool, SRepFaceSelf<IID_SSymSwimLane>> {
  KV_SYM_DECLARE_POOL()

 public:
  // Symbol type codes of the swimlane family.
  static constexpr int TypeCode = 12;
  static constexpr int SeparatorTypeCode = 13;
  static constexpr int LaneTypeCode = 14;
  static constexpr int GroupTypeCode = 17;
  static constexpr LONG DefaultHeadingHeight = 2000;
  // The pool's title band lies this far outside its rectangle.
  static constexpr LONG TitleBand = 1200;
  // The length of a new lane's heading band along the pool, and the
  // smallest pool an empty pool's first lane fills entirely.
  static constexpr LONG NewLaneLength = 8000;
  static constexpr LONG FillEmptyPoolFrom = 4000;
  // Fitting the pool to its lanes ignores a change of this much or less
  // (the sum of the four corner moves).
  static constexpr LONG ArrangeTolerance = 50;
  // The repository-object state bit that stops ArrangeLanes.
  static constexpr DWORD RepStateNoArrange = 0x2;

  explicit SSymSwimLane(ISRepSession* session);
  SSymSwimLane(const SSymSwimLane& source);
  ~SSymSwimLane() override;
  // The session lets go of its objects: the line goes first, so that the
  // pool and its line do not keep each other alive.
  void ForgetSession() override;
  KV_SYM_CLASS_TABLES()

  // The repository's creation function of the class.
  static HRESULT CreateInstance(ISRepObject** out, ISRepSession* session, ISRepObject* source);
  // The pool behind any face of it (no reference added), or null.
  static SSymSwimLane* FromInterface(IUnknown* unk) { return SRepFromInterface<SSymSwimLane>(unk, IID_SSymSwimLane); }
  // The pool a symbol belongs to: the first owner up the chain (through
  // lane groups) that is a pool; null when there is none. No reference.
  static SSymSwimLane* PoolOf(ISSymbol* symbol);

  // ---- ISSymSwimPool
  int IsVertical() override { return m_bVertical; }
  // Takes an orientation (non-zero: lanes side by side); the separators of
  // the pool and of its lanes turn with it in the same change.
  void SetVertical(int vertical);
  // Puts the pool's separator and those of all its lanes (through its
  // groups, hidden ones too) on the edges they mark (SSymSwimColn::FollowObject).
  void PlaceSeparators();
  void ChangeOrientation() override;
  void GetNewSwimlaneRect(SSymRect& rect) override;
  ISSymbol* GetLineSym() override { return m_pLineSym.Get(); }
  // Measures the heading bands (MeasureHeadings) and arranges the lanes
  // under them; when the arrangement changes a band (a group's title wraps
  // to the group's new length) it arranges once more. A step that records
  // keeps what it writes (SSymSwimArrangeStep).
  void ArrangeLanes(int redraw) override;
  // Arranges the lanes as the pool's own changes do: a step that records
  // keeps the rectangles of the pool and of all it holds, and the heading
  // bands, before and after the arrangement (SSymSwimArrangeStep); an undo
  // or a redo arranges nothing, the step it replays having kept them.
  void ArrangeLanesInStep(int redraw);
  void GetAllChildrenSym(SUnsortedComBag<ISSymbol>& bag, int all) override;

  // ---- ISSymOwner (symswimpoolown.cpp)
  HRESULT Add(ISSymbol* symbol) override;
  HRESULT Remove(ISSymbol* symbol) override;
  BOOL Contains(ISSymbol* symbol, int deep) override;
  HRESULT GetTopOwner(ISSymOwner** out) override;
  HRESULT SymResize(ISSymbol*) override { return S_OK; }
  HRESULT SymRedraw(ISSymbol* symbol) override;
  HRESULT CreateChildrenSym(int) override { return S_OK; }

  // ---- ISSymbol
  HRESULT Draw(SSymCanvas& canvas) override;
  int GetSymbolType() override { return TypeCode; }
  SSymRect GetActiveRect(SSymCanvas& canvas, int a) override;
  HRESULT DrawHandles(SSymCanvas& canvas) override;
  HRESULT GetDiagram(ISSymDiagram** out) override;
  HRESULT GetRelatedObjectList(SRepListObject* list, ISRepObject* object, int a, SRepBagObject* bag, int b,
                               int mode) override;

  // ---- size setters: along the lanes the pool never gets shorter than
  // its lanes' contents plus the heading; across them it takes the size.
  HRESULT SetSize(const SRep_Point& size) override;
  HRESULT SetHeight(int height) override;
  HRESULT SetWidth(int width) override;

  // The separator follows the pool's rectangle in the change that moves it.
  void RectChanged() override;

  // ---- repository notifications
  void OnCollectionInsert(LONG id, ISRepObject* other, int pos) override;
  void OnCollectionRemove(LONG id, ISRepObject* other) override;

  // Completes the links of every shown lane and of its children (the host's
  // link completion of ISSymObject, given flag).
  void CompleteLink(int flag);

  // ---- lanes and the heading
  // All lanes of the pool, through its groups, in order (all = 0: hidden
  // members and the lanes of hidden groups left out). Each lane once.
  void GetAllLane(SUnsortedComBag<ISSymbol>& bag, int all);
  // Measures the heading band on a canvas (the groups' bands with it) and
  // keeps it; when it changed (and was known) the pool's heading edge moves
  // by the change, except while a stream is read (the rectangle read holds
  // the band already). The band measured is answered. The changes that
  // alter the band measure it (MeasureHeadings), on a measuring canvas.
  int GetHeadSize(SSymCanvas& canvas);
  // The heading band as last measured; 0 for a pool never placed in a
  // diagram. Only reads.
  int GetHeadHeight() const { return m_nHeadSize; }
  // Measures the heading bands of the pool and of its groups on a
  // measuring canvas (GetHeadSize), writing no record: a caller in a step
  // keeps them (SSymSwimArrangeStep). Whether a band or the pool's
  // rectangle changed.
  bool MeasureHeadings();
  // The span of the pool's body (its heading band left out) that its lanes
  // need along them, widening lo and hi: each lane's smallest rectangle
  // (GetValidBord), which holds the lane's own heading band, is carried from
  // the lane's start edge to the pool's and past the pool's heading band.
  // Callers add the band back once.
  void GetLanesValidSpan(LONG& lo, LONG& hi);

  // ---- position searches (symswimpoolown.cpp)
  // Where a point falls along the lane axis: the innermost lane group that
  // holds it (null when none does) and, in index, the position among the members.
  // Members in `excluded` (may be null) are skipped.
  ISSymbol* GetLanePosition(const SSymPoint& point, SComBag<ISSymbol>* excluded, int& index);
  // The number of members before the point (by their midpoints).
  int GetPointPosition(const SSymPoint& point);

  // ---- turning
  // Turns one lane (and its content) a quarter into the orientation the
  // pool now has, its start corner on anchor.
  void RotateLaneAt(ISSymbol* lane, const SSymPoint& anchor);
  // Maps a point of a lane's rectangle `from` onto its turned rectangle `to`
  // (both normalised) for a pool now vertical or horizontal; the two
  // mappings undo each other.
  static SSymPoint RotatePointInLane(const SSymPoint& p, const SSymRect& from, const SSymRect& to, int nowVertical);

  // The members of SubSymbols, in order (counted wrappers).
  std::vector<SComWrap<ISSymbol>> Members();

  SHORT m_nGroupType = 0;
  int m_bVertical = 1;
  int m_nHeadSize = 0;
  SComWrap<ISSymbol> m_pLineSym;

  // ---- moving, resizing and picking (symswimpoolmove.cpp)
  // The pool moves with its separator and members (outside undo replay);
  // its title band above or left of it is invalidated first. E_FAIL
  // without a diagram.
  HRESULT MoveBy(const SSymSize& offset, int redraw) override;
  // A resize keeps every pool of the diagram one extent along its lanes,
  // never cuts into lane contents, never shrinks the pool across its lanes
  // and shares growth across them among the lanes. 0 when nothing changes,
  // 1 without a diagram or without lanes to share growth with.
  HRESULT Transform(const SSymMatrix& matrix, int redraw) override;
  BOOL IsPtInSym(SSymCanvas& canvas, const SSymPoint& pt, int* handle, ISSymbol** sub) override;
  HRESULT IsPtInSubSym(SSymCanvas& canvas, const SSymPoint& pt, int* handle, ISSymbol** out) override;
  // How far inside its edge a point must lie to pick the pool itself.
  static constexpr LONG BorderTolerance = 75;

  // ---- lane groups (symswimpoolgrp.cpp)
  // The formats of parent groups kept over a rebuild, by model object.
  using GroupFormats = SMap<ISRepObject*, SSymFormatEx>;
  // Dissolves every group of the pool: their lanes take each group's place,
  // in the group's lane order. With parent grouping and a map, the format of
  // every group standing for a model object is saved first (a format
  // already saved is kept).
  void DeleteAllGroup(GroupFormats* formats);
  // With parent grouping, gathers lanes whose model objects share a parent
  // under a group standing for that parent, and so on up the parent chain
  // to the lanes' common ancestor (which gets no group: a single lane, or
  // lanes of one parent, stay ungrouped). Saved formats are given back.
  void CreatePrntGroup(GroupFormats* formats);
  // With user grouping, gathers the selected lanes under one new group that
  // takes the place of the lowest of them; the others follow in pool order.
  // Refused (E_INVALIDARG, nothing changed, nothing made) unless the
  // selection holds at least two distinct lanes or groups that are all
  // direct members of this pool; S_FALSE without a diagram, its display
  // preferences, or with parent grouping.
  HRESULT CreateUserGroup(const SSymCollection& selection);
  // The deepest nesting of groups in the pool; 0 without groups.
  int GetGrpLevel();
  // Every group of the pool, depth first, a group before its inner groups.
  void GetAllGrp(SUnsortedComBag<ISSymbol>& bag);

  // ---- persistence: attributes, deleting, duplicating, formats
  // (symswimpoolpersist.cpp)
  // The regrouping a change of GroupType asks for: dissolve every lane group,
  // then, for mode 1, build the groups over the lanes' model parents. Tests
  // may put another function in its place; null only stores the value.
  using RegroupFn = void (*)(SSymSwimLane& pool, int mode);
  static RegroupFn s_regroup;
  HRESULT HasAttribute(LONG id) override;
  HRESULT GetAttributeDefault(LONG id, SRepVariant* value) override;
  // Stores the value; a new GroupType rebuilds the groups while cascading
  // is allowed, and not while a stream is read (the groups come with it).
  // The position read from a stream moves nothing: it tells the
  // orientation the pool was written with (ReadAttribute).
  HRESULT SetAttribute(LONG id, const SRepVariant& value) override;
  // Deletes the members (the last first) and the separator, then the pool.
  HRESULT Delete() override;
  // A copy with its own separator; with flag 1 or 4 also copies of the
  // members, in the source's order (a member found in map is not copied
  // again). The plain repository copy goes through it (flag 1 for
  // withChildren, no map).
  HRESULT Duplicate(ISRepObject** out, ISRepSession* session, DWORD flags, SRepMapObject* map);
  HRESULT Duplicate(ISRepObject** out, BOOL withChildren) override;
  // Formats the pool and spreads the format to its groups (with their
  // lanes) and loose lanes. The caller's record is left as it is.
  HRESULT SetFormat(const SSymFormatEx& format) override;
  // E_POINTER without a source, 1 for a source that is not a pool; else
  // takes its GroupType (not its orientation) and the symbol attributes.
  HRESULT CopySymAttributes(ISSymbol* source, int copySize) override;
  // ---- end of persistence

 private:
  // Lets go of the line and clears its pointer back to this pool.
  void ReleaseLine();
  // The two points of the separator line along the pool's start edge.
  void LinePoints(SSymPoint& a, SSymPoint& b);
  // Makes the separator line when it is missing (nothing when its class is
  // not available), and puts it on the start edge.
  void EnsureLineSym(int placeOnCreate);
  // Reads the orientation from the diagram the pool was placed in.
  void ReadOrientation();
  // The heading bands measured in the current step, which keeps them, as
  // a member's entry or the pool's placing asks; while a stream is read,
  // measured as part of the read; in an undo or a redo, nothing (the step
  // kept them).
  void MeasureHeadingsInStep();
  // Places the shown members edge to edge from the start edge, stretches
  // them across the pool and fits the pool to them (ArrangeLanes' work).
  void PlaceMembers(const std::vector<SComWrap<ISSymbol>>& members, int redraw);
  // Draws the links of the lanes' children and those attached to lanes.
  void DrawLaneLinks(SSymCanvas& canvas);
  // For its life, the visible composite lanes of a pool leave their
  // children undrawn (the pool draws them); each lane gets its own child
  // drawing back afterwards unless it had it paused already.
  class LaneChildDrawPause {
   public:
    explicit LaneChildDrawPause(SSymSwimLane& pool);
    ~LaneChildDrawPause();
    LaneChildDrawPause(const LaneChildDrawPause&) = delete;
    LaneChildDrawPause& operator=(const LaneChildDrawPause&) = delete;

   private:
    std::vector<SComWrap<ISSymbol>> m_paused;
  };
  // The size setter along the lanes.
  HRESULT SetAlong(LONG extent);
  // An attribute given by a stream being read (SetAttribute).
  HRESULT ReadAttribute(LONG id, const SRepVariant& value);
  // Takes the orientation whose start corner is the position read, once
  // both the position and the rectangle are read.
  void TakeReadOrientation();

  // The position a stream gave, until the pool is placed in a diagram.
  std::optional<SRep_Point> m_readPos;
};

// ---- moving, resizing and picking the pool (symswimpoolmove.cpp) ----------------------------------
// The ISSymbol operations of SSymSwimLane that move, resize and pick it, and
// the two routines that re-home symbols after a move. Kept apart from the
// class body above so that each group of operations stays in one place.
//
//   HRESULT SSymSwimLane::MoveBy(const SSymSize&, int)     the pool carries its separator and members
//   HRESULT SSymSwimLane::Transform(const SSymMatrix&, int) resize sharing growth among the lanes
//   BOOL    SSymSwimLane::IsPtInSym(...)                   zones: separator, members, handles, border, links
//   HRESULT SSymSwimLane::IsPtInSubSym(...)                the hit member in *out, answer always 0
//
// Children of the pool's lanes whose centre no longer lies in their lane's
// body are handed to the diagram as top-level symbols. Nothing without a
// diagram.
void SSymSwimReleaseOutsideChildren(SSymSwimLane* pool, ISSymDiagram* diagram);
// Files symbols just moved into a pool into the lane group (or the pool)
// under the drop point, at the drop position; lane groups that stand for
// model objects, or any group in a pool grouped by parents, are dissolved
// into their lanes. The symbols enter in their order along the pool, those
// at one place in model order.
void SSymSwimReparentMovedSymbolsToLane(const SComBag<ISSymbol>& moved, const SSymPoint& point, SSymSwimLane* pool);
// The same for symbols in a given order (null entries are skipped): they
// enter the target one after another in that order.
void SSymSwimReparentMovedSymbolsToLane(const std::vector<ISSymbol*>& moved, const SSymPoint& point,
                                        SSymSwimLane* pool);
