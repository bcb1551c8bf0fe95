// The creation tools' common sequence: a left press starts the window's
// capture (after the pointer moved or the drag delay passed), the tool's
// rubber band follows the snapped pointer, and the drop creates a
// repository symbol of the tool's class in one creation context of the
// session (one undo step), hands it to the diagram and makes it a child of
// a composite that wholly holds it. A concrete tool supplies the rubber band
// (OnCreateTracker) and the symbol (OnCreateSymbol).
//
// Nothing is created while the tool has no session or the session refuses
// changes; an exception during a creation takes back everything the
// creation did, is shown, and ends only that creation.
#pragma once

#include <memory>

#include "kvrep/srepintf.h"
#include "sym/tools/symtoolstd.h"

class SSymCanvas;
class SSymTrackerBase;

class SSymToolSymbol : public SSymToolStd, public SSymToolCapture {
  KV_DECLARE_CLASSINFO()

 public:
  ~SSymToolSymbol() override;

  // On a toolbar double-click selects every symbol of the tool's type and
  // stays inactive; otherwise clears the selection (kept with Shift or when
  // the tool is brought back) and activates.
  void Activate(ISSymToolHost* view) override;
  // Notes the press point and runs the window's capture, waiting for a drag.
  void MouseLBtnDown(const SSymPoint& point, SMouseFlags flags) override;

  int CaptureOver(SMouseFlags flags, const SSymPoint& point) override;
  int CaptureStart(SMouseFlags flags, const SSymPoint& point) override;
  void CapturePreScroll() override;
  void CapturePostScroll() override;
  void CaptureCancel() override;
  void CaptureDrop(SMouseFlags flags, const SSymPoint& point) override;

  SSymTrackerBase* GetTracker() const { return m_pTracker.get(); }

  // The size of a symbol made without a drag (text, predefined shapes).
  static constexpr LONG DefaultWidth = 4800;
  static constexpr LONG DefaultHeight = 3600;

 protected:
  // The system's cross cursor.
  SSymToolSymbol();
  // A cursor resource of the module.
  SSymToolSymbol(unsigned int id, SModuleState* module);
  SSymToolSymbol(const char16_t* name, SModuleState* module);

  // The rubber band from the snapped press point; null refuses the drag.
  virtual SSymTrackerBase* OnCreateTracker(SMouseFlags flags, const SSymPoint& point) = 0;
  // Makes the symbol for the rectangle; borrowed (the diagram holds it), or
  // null when nothing was made. Runs inside the creation context.
  virtual ISSymbol* OnCreateSymbol(SMouseFlags flags, const SSymRect& rect) = 0;

  // Gives the new object the rectangle and hands its symbol to the
  // diagram; 1 when the diagram took it.
  int AttachSymbol(ISRepObject* object, const SSymRect& rect);
  // A new object of the class made by the tool's session (counted), or
  // null when the session makes none.
  SComWrap<ISRepObject, &IID_ISRepObject> NewObject(REFCLSID clsid);
  // The point on the window's grid while it snaps.
  SSymPoint Snap(const SSymPoint& point) const;
  // One creation: OnCreateSymbol inside one creation context, then, when
  // `target` is given and wholly holds the rectangle, AddSymInComp. Nothing
  // without a session or while it refuses changes. What the creation
  // throws takes the whole creation back and is shown. The symbol made, or
  // null (and then no undo step remains).
  ISSymbol* Create(SMouseFlags flags, const SSymRect& rect, ISSymbol* target);
  // 1 when the window's last wait for a drag ended with the left button's
  // release: a plain click.
  int IsPlainClick() const;
  // The press point grown to the default size about itself.
  static SSymRect DefaultRect(const SSymPoint& point);
  // Hides and deletes the rubber band.
  void EndTracker();
  // The canvas of the window the tool serves; null without one.
  SSymCanvas* GetCanvas() const;
  // A rubber band just allocated (new (std::nothrow)); the out-of-memory
  // exception, naming `function`, for none.
  static SSymTrackerBase* Checked(SSymTrackerBase* made, const char* function);

  std::unique_ptr<SSymTrackerBase> m_pTracker;
};
