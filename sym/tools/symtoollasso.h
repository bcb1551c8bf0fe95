// The lasso and the grabber: pointer tools that wrap several symbols into
// one temporary composite, the outline, and select it, so that the wrapped
// symbols move (by the selection's drag) and resize (by the pointer's
// resize capture on the outline's handles) as one piece. The lasso wraps
// what a rubber band selects; the grabber wraps the whole diagram when it
// becomes the current tool.
//
// The outline is made in memory on the tool's session: it never joins the
// diagram, and deleting it lets go of its members without touching them or
// the session's modified flag. It lives at most as long as the tool serves
// a window.
#pragma once

#include "kvcore/scomwrap.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/tools/symtool.h"

class SSymToolLasso : public SSymToolPointer {
  KV_DECLARE_CLASSINFO()

 public:
  static constexpr unsigned int CursorId = 120;

  SSymToolLasso();
  // The cursor is resource CursorId of the module given.
  explicit SSymToolLasso(SModuleState* module);
  ~SSymToolLasso() override;

  // Wraps what is selected already. A toolbar double-click does nothing.
  void Activate(ISSymToolHost* view) override;
  // Deletes the outline (the selection emptied) and stops serving.
  void Disactivate() override;
  using SSymToolPointer::SetCursor;
  // The tool's own cursor over the whole window.
  int SetCursor(const SSymPoint& point, SMouseFlags flags, HCURSOR* cursor) override;
  // On the outline's handle: resizes it; elsewhere on it: drags the
  // selection out; elsewhere: the outline goes and a rubber band starts.
  void MouseLBtnDown(const SSymPoint& point, SMouseFlags flags) override;
  // Nothing: the right press is not the pointer's here.
  void MouseRBtnDown(const SSymPoint& point, SMouseFlags flags) override;
  // Flips to the pointer tool.
  void MouseRBtnUp(const SSymPoint& point, SMouseFlags flags) override;
  // The pointer's drop; then what a rubber band selected is wrapped.
  void CaptureDrop(SMouseFlags flags, const SSymPoint& point) override;

  // Empties the selection and deletes the outline.
  void DeleteSymbol();
  ISSymbol* GetOutline() const override { return m_outline; }

 protected:
  // Wraps the top-level symbols of the selection into a new outline and
  // selects it alone. Nothing while nothing of the diagram is selected.
  void CreateSymbol();

 private:
  SComWrap<ISSymbol> m_outline;
};

class SSymToolGrabber : public SSymToolPointer {
  KV_DECLARE_CLASSINFO()

 public:
  static constexpr unsigned int CursorId = 121;

  SSymToolGrabber();
  // The cursor is resource CursorId of the module given.
  explicit SSymToolGrabber(SModuleState* module);
  ~SSymToolGrabber() override;

  // Wraps every symbol the user could select (neither protected nor hidden)
  // and selects the outline. A toolbar double-click zooms the window to
  // show all symbols instead.
  void Activate(ISSymToolHost* view) override;
  // Empties the selection, deletes the outline and stops serving.
  void Disactivate() override;
  using SSymToolPointer::SetCursor;
  int SetCursor(const SSymPoint& point, SMouseFlags flags, HCURSOR* cursor) override;
  // On a handle of the symbol hit: resizes it; elsewhere on a symbol: drags
  // the selection out; on empty space: nothing.
  void MouseLBtnDown(const SSymPoint& point, SMouseFlags flags) override;
  void MouseRBtnDown(const SSymPoint& point, SMouseFlags flags) override;
  void MouseRBtnUp(const SSymPoint& point, SMouseFlags flags) override;

  ISSymbol* GetOutline() const override { return m_outline; }

 private:
  SComWrap<ISSymbol> m_outline;
};
