// SSymPolyBase: the base of every symbol drawn along a list of points
// (polylines, polygons, links). It keeps the points, the corner style, the
// automatic-routing state and four arrowhead slots, keeps its rectangle equal
// to the extent of its points, records point-list changes as undoable
// actions and persists these values through its class description.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "sym/foundation/symclassreg.h"
#include "sym/foundation/symlistpt.h"
#include "sym/links/symarrow.h"
#include "sym/symbol/symstd.h"

// The arrowhead types: 0..70 are the catalogue's; 24 is "no arrow". A type
// outside the catalogue is read and stored as 24, so it never indexes past it.
namespace SSymArrowType {
inline constexpr int None = SSymTabArrow::NoArrow;
inline constexpr int Last = SSymTabArrow::LastType;
inline int Sanitize(long type) { return SSymTabArrow::Sanitize(type); }
}  // namespace SSymArrowType

class SSymLineTextHelper;

class SSymPolyBase : public SRepFaces<SSymPolyBase, SSymStd, ISSymPolyline, ISSymLine> {
  KV_SYM_DECLARE_POOL()

 public:
  KV_SYM_CLASS_TABLES()

  // No coordinate of a new list lies further than this from the origin.
  static constexpr LONG CoordLimit = 1800000;
  static constexpr LONG CoordClamp = 1794000;

  SSymPolyBase(const SSymPoint& a, const SSymPoint& b, ISRepSession* session,
               const CLSID& clsid = CLSID_SSymPolyBase);
  SSymPolyBase(const SSymListPt& pts, ISRepSession* session, const CLSID& clsid = CLSID_SSymPolyBase);
  ~SSymPolyBase() override;

  int GetSymbolType() override { return 12; }

  // ---- ISSymPen
  HRESULT SetPen(const SSymPen& pen, int redraw) override;
  bool ExtentChanged() override;
  void FitRect() override { RecomputeClipRect(0, 0); }
  // True when the line has an arrowhead in any slot.
  bool HasArrows() const;
  int CanChangePenStyle() override { return 1; }

  // ---- ISSymLine / ISSymPolyline
  LONG GetLineStyle() override { return LineStyle; }
  HRESULT SetLineStyle(LONG style, int redraw) override;
  // A corner style stored through its attribute (a field) reshapes the line
  // as SetLineStyle does: its points, its rectangle and its place in the
  // spatial index follow (outside a step run back or forth, whose records
  // give the points back).
  void OnUpdateAttribute(LONG id) override;
  // What a new corner style sets off: the points and rectangle, the index.
  void LineStyleChanged();
  LONG GetArrow(int endMask) override;
  HRESULT SetArrow(int endMask, LONG type, int redraw) override {
    MakeHeldBackChanges();
    return SetSymArrow(endMask, type, redraw);
  }
  HRESULT GetListPt(SSymListPt& out) override {
    out = ListPt;
    return S_OK;
  }
  HRESULT SetListPt(const SSymListPt& pts, int redraw, int flag) override { return SetListPt(pts, redraw, flag, 0); }
  const SSymListPt& ListPoints() const { return ListPt; }
  virtual HRESULT SetListPt(const SSymListPt& pts, int redraw, int a, int b);
  int CanChangeArrow() { return 1; }
  int SupportsAutorouting() { return 1; }

  // ---- ISSymbol
  HRESULT MoveBy(const SSymSize& offset, int redraw) override;
  HRESULT Transform(const SSymMatrix& matrix, int redraw) override;
  HRESULT InitialSymRect(const SSymRect& rect) override;
  HRESULT GetFormat(SSymFormatEx& format) override;
  HRESULT SetFormat(const SSymFormatEx& format) override;
  HRESULT HasAttribute(LONG id) override;

  BOOL IsPtInSym(SSymCanvas& canvas, const SSymPoint& pt, int* handle, ISSymbol** sub) override;
  // Boxes outside which, once each is widened by a zoom's half handle
  // square and its bridges (twice the radius), IsPtInSym answers nothing at
  // any zoom: one per stored segment widened by what the drawn line reaches
  // beyond it (the pull-back under an arrowhead, the bridges' own margin),
  // a curve's hull, and the labels' rectangles (their hit band and handles
  // lie within what the caller adds for a zoom). Appended to `out`; false
  // (nothing appended) when the line answers further out, as a bend of a
  // perpendicular arrowhead does, or over an area. The segments' boxes come
  // first: `segments` gets their count (a label's band reaches further).
  virtual bool GetHitBoxes(std::vector<SSymRect>& out, std::size_t& segments);
  // The line's labels, for a line that has them (null otherwise).
  virtual const SSymLineTextHelper* LineTexts() const { return nullptr; }
  // The owner redraws the line; on a given canvas each arrowhead is
  // invalidated as well. S_FALSE while drawing is suppressed.
  HRESULT Redraw(SSymCanvas* canvas) override;
  // The line's active rectangle united with each arrowhead's rectangle: an
  // arrowhead reaching out of the line's box is still repainted and hit.
  SSymRect GetActiveRect(SSymCanvas& canvas, int a) override;

  // ---- ISSymShadow
  HRESULT DrawSymbol(SSymCanvas& canvas) override;
  HRESULT DrawShadow(SSymCanvas& canvas) override;

  // The temporary list of a link: its ends moved onto the outlines of its
  // symbols, pulled back under the arrowheads, with the bends of
  // perpendicular arrowheads. Bits of the answer: 1 first point replaced,
  // 2 bend after the first point, 4 bend before the last point, 8 last
  // point replaced. With a list given, the list gets the temporary list and
  // the stored list stays; without, the stored list is replaced.
  int ConstructTempListPt(SSymListPt* list, int);
  // The bend of a perpendicular arrowhead out from the outline point of
  // symbol; extent grows by 225. Nonzero when a bend was found.
  virtual int FindPerpPoint(ISSymbol* symbol, SSymPoint& point, SSymPoint& outline, SSymSize& extent);
  // How far a line end goes back under an arrowhead whose catalogue entry
  // has the width factor `factor`, for pen width w (225 with the glow
  // shadow); computed without overflow.
  static LONG PullBackLength(SHORT factor, LONG width, bool glow);
  // Moves e by len along the segment from e toward toward (nothing for a
  // segment of length 1 or less).
  static SSymPoint PullBack(const SSymPoint& e, const SSymPoint& from, const SSymPoint& toward, LONG len);

  // ---- own operations
  // After a move of a line or polygon in a diagram (at any depth): the links attached to
  // it follow by the same offset, in the order of its link table, within
  // the step that records the move (not while a lockout keeps it pending).
  void MoveAttachedLinks(const SSymSize& offset, int redraw);
  // After the line is scaled or turned over (a group resized around it):
  // the links attached to it follow by the same matrix, within the step
  // (kept as they were in a record made before they follow), as they do on
  // a box.
  void TransformAttachedLinks(const SSymMatrix& matrix, int redraw);
  virtual void DrawPolyLine(SSymCanvas& canvas);
  virtual void RecomputeClipRect(int a, int b);
  // The rectangle the points, the arrowheads as they would be placed on
  // them and the bridges give, the line left as it is.
  SSymRect FittedShapeRect();
  // The rectangle RecomputeClipRect would give, the line and its labels
  // left where they are (a line's rectangle is always this one).
  virtual SSymRect FittedClipRect() { return FittedShapeRect(); }
  // Puts the rectangle a transform gives the line, unless its points (and
  // arrowheads and labels) give another: a line flat in one direction keeps
  // the 100 units across it that its points give, where its rectangle
  // scaled would stand as tall or wide as asked. The corners keep the order
  // of `to`.
  void PutTransformedRect(const SSymRect& to);
  virtual void RecomputePoints(int a, int b, int c, int d);
  virtual void UpdateListPt() {}
  virtual int AddSymArrow(int slot, long type);
  virtual HRESULT SetSymArrow(int endMask, long type, int redraw);
  virtual void DelSymArrow(int slot);
  LONG GetArrows();
  HRESULT SetArrows(LONG word);
  SRep_Point GetLnkPos() { return GetPos(); }
  HRESULT SetLnkPos(const SRep_Point& p) { return SetPos(p); }
  SRep_Point GetLnkSize() { return GetSize(); }
  HRESULT SetLnkSize(const SRep_Point& p) { return SetSize(p); }
  bool GetIsARSupported() { return true; }
  // The arrowhead of a slot (0..3), or null.
  SSymArrow* GetArrowHead(int slot) const {
    return slot >= 0 && slot < 4 ? m_arrows[static_cast<size_t>(slot)].get() : nullptr;
  }
  // True while the arrowheads of a double line draw: they take the wide pen
  // of the whole line, so a sharp tip is cut off and they are placed with
  // their outline, not their figure, at the line's end (a mitred wide pen
  // would run a spike past the tip into the symbol).
  bool DrawsDoubleLineArrows() const { return m_doubleLineArrows; }
  // True when the symbol answers ISSymLink (links override the routing).
  virtual bool IsLink() { return false; }
  // Whether the diagram shows line crossings as bridges (links only).
  virtual bool ShowsBridges() { return false; }
  // The radius of a line bridge in diagram units.
  virtual LONG BridgeRadius();

  // Clamps every coordinate beyond the limit to the limit's side: the first
  // point's to the clamp value with its sign, a later one 6,000 beyond the
  // previous point's (clamped) coordinate towards its own side, never past
  // the clamp value.
  static void ClampPoints(SSymListPt& pts);

  SSymListPt ListPt;
  LONG LineStyle = 0;
  LONG ARState = 0;

  // Where the line's labels stand, by index (nothing for a label the line
  // lacks, and nothing at all for a line without labels).
  using LabelPlaces = std::array<std::optional<SSymRect>, 3>;
  LabelPlaces LabelPlacesNow() const;
  // Records, after the records of a change of the line made in the step
  // `ctx` records, where its labels stood before the change (`was`): the
  // undo gives the labels those places, the redo gives back the places the
  // change left them and the rectangle the line had then. A label is no
  // repository object, and laid out anew it need not come where it was.
  void RecordLabelPlaces(ISRepContext* ctx, const LabelPlaces& was);

 protected:
  explicit SSymPolyBase(ISRepSession* session, const CLSID& clsid = CLSID_SSymPolyBase);
  SSymPolyBase(const SSymPolyBase& source);
  template <class X>
  friend HRESULT SSymCreateStd(ISRepObject**, ISRepSession*, ISRepObject*);
  void MarkModified();
  // Tells the line's observers (a diagram's spatial index, which keeps a box
  // of each label) of a change of the area it covers that may leave its
  // rectangle as it is, as of a new rectangle: its labels changed. In a
  // lockout too, where a label's text or the line's font stores at once.
  void TellLabelsChanged();
  // MoveBy's work on the points; false when the move was not made here (a
  // zero offset, or one that a pending record makes later).
  bool MovePoints(const SSymSize& offset, int redraw);
  // The labels of `texts` (the line's own) measured, each one that took
  // another size put back in its place for that size, and the rectangle
  // the line's points and labels give, with a record of the labels'
  // rectangles and the line's as they were, kept in the context under way
  // (a step, or a lockout as a change made): its undo gives them back and
  // its redo what this left. A step run back or forth gives back the same
  // through its records: here, nothing is recorded, and a measure of what
  // the records gave back finds nothing to change. While the line is read
  // (or before it is first laid out) the labels are only measured and a
  // link's placed, and the line keeps the rectangle it has.
  void SettleLineLabels(SSymLineTextHelper& texts);
  // The rectangle the points and labels give, taken after a label was
  // placed again (its end symbol moved, its line refitted, a layout's
  // offset, ...) in the step under way, with a record of the rectangle the
  // line had: its undo gives it back with the labels the step's own
  // records give back. Nothing while the line fits its rectangle around
  // its labels itself (LabelsFitted), draws, is read, or an undo or a redo
  // runs (the records give the rectangle back). A line not yet drawn fits
  // it too: its first drawing would otherwise fit it outside any step.
  void FitAroundLabels();
  // The rectangle the points and labels give, in the orientation of `like`.
  SSymRect FittedRectLike(const SSymRect& like);
  // Holds FitAroundLabels back for as long as it lives: its owner fits the
  // rectangle around the labels it places, recorded as it records it.
  struct LabelsFitted {
    explicit LabelsFitted(SSymPolyBase& line) : m_line(line), m_was(line.m_fittingLabels) {
      line.m_fittingLabels = true;
    }
    ~LabelsFitted() { m_line.m_fittingLabels = m_was; }
    LabelsFitted(const LabelsFitted&) = delete;
    LabelsFitted& operator=(const LabelsFitted&) = delete;
    SSymPolyBase& m_line;
    const bool m_was;
  };

  // Puts the rectangle the points and labels give, in the orientation of
  // `like` (a transform may have turned the line's rectangle over).
  void PutFittedRect(const SSymRect& like);

  std::array<SSymArrowPtr, 4> m_arrows;
  bool m_doubleLineArrows = false;
  bool m_fittingLabels = false;
};
