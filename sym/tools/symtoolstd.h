// The standard tools: the tools that are not the pointer. The creation
// tools build on SSymToolSymbol (symtoolsymbol.h): the shapes and text in
// symtoolshape.h, the point lists in symtoolpoly.h, the links in
// symtoollink.h, the predefined shapes in symtoolpredef.h. The zoom,
// properties and delete tools, which make no symbol, are in symtoolutil.h.
#pragma once

#include "kvcore/sstring.h"
#include "sym/tools/symtool.h"

class SSymToolStd : public SSymToolBase {
  KV_DECLARE_CLASSINFO()

 public:
  // Nothing while the toolbar reports a double-click of the tool's button.
  void Activate(ISSymToolHost* view) override;
  // The right button's release flips to the pointer tool and back.
  void MouseRBtnUp(const SSymPoint& point, SMouseFlags flags) override;
  // 0 while the session of the tool (or of the window) refuses changes.
  int CanBeEnabled(ISSymToolHost* view) override;
  // The stereotype the tool gives what it creates; none by default.
  virtual SString GetStereotype() { return SString(); }

  // Whether a session refuses changes: it is read-only or busy.
  static int RefusesChanges(ISRepSession* session);

 protected:
  SSymToolStd() = default;
  explicit SSymToolStd(HCURSOR cursor) : SSymToolBase(cursor) {}
  SSymToolStd(unsigned int id, SModuleState* module) : SSymToolBase(id, module) {}
  SSymToolStd(const char16_t* name, SModuleState* module) : SSymToolBase(name, module) {}

  // The symbol a new symbol at `point` is drawn into: the symbol hit there
  // (the owner of a text compartment, or the owner's owner when the point
  // lies outside the owner), a swimlane pool for its separator line, and
  // for a pool the visible lane under the point. Not counted; null when
  // nothing lies there.
  ISSymbol* GetSymbolInDiag(const SSymPoint& point);
  // Makes the new symbol a child of the composite that `target` is or lies
  // in, when the composite's diagram lets it be edited and the composite
  // takes the symbol; links never join a composite. 1 when it joined.
  int AddSymInComp(ISSymbol* symbol, ISSymbol* target);
};
