// The standard tools that make no symbol: the zoom tools change the
// window's zoom by a click or a dragged rectangle, the properties tool runs
// the open verb of the symbol clicked, and the delete tool deletes the
// symbol clicked. All stay current after use and flip to the pointer tool
// on a right-button release (SSymToolStd).
#pragma once

#include <memory>

#include "sym/tools/symtool.h"
#include "sym/tools/symtoolstd.h"

// A zoom tool: a press captures the mouse at once (no wait for a drag), so
// a plain click reaches the drop too. The drop zooms about the release
// point for a click or a short drag, and to the dragged rectangle for a
// longer one; each tool decides which in its CaptureDrop.
class SSymToolZoomBase : public SSymToolStd, public SSymToolCapture {
  KV_DECLARE_CLASSINFO()

 public:
  ~SSymToolZoomBase() override;

  // The zoom factors of a click, and the step of a toolbar double-click.
  static constexpr double ClickZoomIn = 2.0;
  static constexpr double ClickZoomOut = 0.5;
  static constexpr double ButtonStep = 1.4;
  // The smallest drag that zooms to a rectangle, in device pixels, unless
  // the system's drag distance is larger.
  static constexpr int MinRectDrag = 10;
  // The drag a rectangle zoom needs, in device pixels: the system's drag
  // distance, at least MinRectDrag.
  static int GetRectDragThreshold();

  void MouseLBtnDown(const SSymPoint& point, SMouseFlags flags) override;
  int CaptureStart(SMouseFlags flags, const SSymPoint& point) override;
  int CaptureOver(SMouseFlags flags, const SSymPoint& point) override;
  void CapturePreScroll() override;
  void CapturePostScroll() override;
  // Only the rubber band goes: the zoom stays.
  void CaptureCancel() override;
  void CaptureDrop(SMouseFlags flags, const SSymPoint& point) override = 0;

  SSymTrackerBase* GetTracker() const { return m_pTracker.get(); }

 protected:
  SSymToolZoomBase(unsigned int id, SModuleState* module);
  SSymToolZoomBase(const char16_t* name, SModuleState* module);

  // How a drop zooms: the factor of a click, and whether a rectangle zoom
  // needs both sides of the drag beyond the threshold (else either side).
  struct Zoom {
    double clickFactor;
    bool bothAxes;
    // Zooms the window to the dragged rectangle.
    void (*toRect)(SSymView* window, const SSymRect& rect);
  };
  // Ends the capture at `point` and zooms as `zoom` says; the rubber band
  // goes whatever happens.
  void DropZoom(const SSymPoint& point, const Zoom& zoom);
  // Activation, or on a toolbar double-click a zoom step by `factor` at
  // once, the tool staying inactive.
  void ActivateOrStep(ISSymToolHost* view, double factor);

 private:
  std::unique_ptr<SSymTrackerBase> m_pTracker;
};

// Zooms in: a click doubles the zoom about the point; a drag beyond the
// threshold on either axis fits the dragged rectangle into the window.
class SSymToolZoomIn : public SSymToolZoomBase {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolZoomIn();
  void Activate(ISSymToolHost* view) override;
  void CaptureDrop(SMouseFlags flags, const SSymPoint& point) override;
};

// Zooms out: a click halves the zoom about the point; a drag beyond the
// threshold on both axes fits what the window shows now into the dragged
// rectangle.
class SSymToolZoomOut : public SSymToolZoomBase {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolZoomOut();
  void Activate(ISSymToolHost* view) override;
  void CaptureDrop(SMouseFlags flags, const SSymPoint& point) override;
};

// Opens the properties of the symbol clicked: its open verb (-2), which for
// the text-bearing symbols is their text dialog. A click on empty space, or
// on a protected symbol while the session is read-only, does nothing.
class SSymToolProperties : public SSymToolStd {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolProperties();
  void MouseLBtnDown(const SSymPoint& point, SMouseFlags flags) override;

  static constexpr long OpenVerb = -2;
};

// Deletes the symbol clicked as one undo step; the other selected symbols
// stay and stay selected. A toolbar double-click deletes the whole
// selection. Nothing happens on empty space, on a protected or hidden
// symbol, or while the session refuses changes.
class SSymToolDelete : public SSymToolStd {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolDelete();
  void Activate(ISSymToolHost* view) override;
  void MouseLBtnDown(const SSymPoint& point, SMouseFlags flags) override;

 private:
  // Runs a deletion of the window's selection; a failure is shown and
  // leaves the model as it was (the selection takes its deletion back).
  void DeleteSelection(const char* where);
};
