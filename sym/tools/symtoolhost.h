// The editing window as the tools and trackers see it. The editing window
// (sym/edit) makes, owns and drives its tools, so the tools cannot include
// it: the window implements this interface and hands itself to a tool when
// it activates it (SSymToolBase::Activate); the tool reaches the window only
// through it. Every function is pure, so a window that leaves one out does
// not build.
#pragma once

#include "sym/foundation/symgeom.h"

struct ISSymbol;
struct ISRepSession;
struct ISSymPolyline;
class ISSymSelection;
class SSymCollection;
class SSymTrackerPoly;
class SSymTrackerSizer;
class SSymView;

class ISSymToolHost {
 public:
  // The window as a diagram window: its diagram, canvas, state word, hit
  // test (the editing window's own) and mouse capture.
  virtual SSymView* GetHostView() = 0;
  // Empties the selection, its handles erased.
  virtual void ClearSelection() = 0;
  // Toggles the symbol's selection; `exclusive` empties the selection first.
  virtual void SelectSymbol(ISSymbol* symbol, int exclusive) = 0;
  // 1 when the symbol is selected.
  virtual int SelectionContains(ISSymbol* symbol) = 0;

  // ---- what the pointer tool's clicks, hover and cursors ask
  // The window's selection.
  virtual ISSymSelection* GetHostSelection() = 0;
  // Takes one symbol out of the selection (draw: its handles erased).
  virtual void Unselect(ISSymbol* symbol, int draw) = 0;
  // Selects every symbol of the window.
  virtual void SelectAll() = 0;
  // Whether the window accepts the symbol in its selection.
  virtual int CanSelect(ISSymbol* symbol) = 0;
  // The zoom in percent.
  virtual double GetScale() = 0;
  // Detaches, destroys and forgets the composite view the window shows.
  virtual void CloseCompView() = 0;
  // The symbol's text in the host's status bar (null: the symbol under the
  // pointer).
  virtual void ShowStatusBarText(ISSymbol* symbol) = 0;
  // The two-release state of in-place editing: the armed flag and the point
  // where the window's timer starts editing.
  virtual int IsLongClick() const = 0;
  virtual void SetLongClick(int armed) = 0;
  virtual void SetCurrentPoint(const SSymPoint& point) = 0;
  // Drags the selection out of the window from the point (OLE drag and
  // drop); non-zero when the drop moved it.
  virtual int DragSelection(const SSymPoint& point) = 0;
  // Between the pointer tool and the last other tool.
  virtual void FlipTools() = 0;

  // ---- what the pointer tool's captures ask (and the selection above)
  // The point on the diagram's grid while snapping is on, else as given.
  virtual SSymPoint SnapToGrid(const SSymPoint& point) = 0;
  // The sizer of one handle of the symbol, or null for a symbol that keeps
  // its size; the caller owns it.
  virtual SSymTrackerSizer* CreateTrackerSize(ISSymbol* symbol, const SSymPoint& point, int handle) = 0;
  // The rubber band of a vertex or segment of the line; the caller owns it.
  virtual SSymTrackerPoly* CreateTrackerPoly(ISSymPolyline* symbol, int vertex, const SSymPoint& point,
                                             int control) = 0;

  // ---- what the creation tools ask
  // The session of the window's diagram (counted into *out); nothing
  // without a diagram.
  virtual void GetSession(ISRepSession** out) = 0;
  // Selects every symbol of the symbol type.
  virtual void SelectTypeOf(int type) = 0;
  // Hands a new symbol to the window's diagram (setDefaults: with the
  // default format); the symbol attached, or null.
  virtual ISSymbol* AttachSymbol(ISSymbol* symbol, int setDefaults) = 0;

  // ---- what the zoom, delete, lasso and grabber tools ask
  // Sets the zoom in percent (the window holds it within its limits).
  virtual void SetScale(double percent) = 0;
  // Deletes the selected symbols as one undo step.
  virtual void DeleteSelection() = 0;
  // Whether the window lets the symbols be handled as one group.
  virtual int CanGroupSelection(const SSymCollection& symbols) = 0;
  // Zooms to show every symbol of the diagram.
  virtual void ShowAll() = 0;

 protected:
  ISSymToolHost() = default;
  ISSymToolHost(const ISSymToolHost&) = default;
  ISSymToolHost& operator=(const ISSymToolHost&) = default;
  // Tools never own their window.
  ~ISSymToolHost() = default;
};

// The window as a diagram window; null without a window.
inline SSymView* SSymToolDiagramView(ISSymToolHost* host) { return host ? host->GetHostView() : nullptr; }
