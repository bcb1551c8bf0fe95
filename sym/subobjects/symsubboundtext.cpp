/*
 * Works out what a text bound to the model shows beyond its own value: the rectangle its content
 * needs, and the line telling where a shortcut leads. Both functions go through the diagram, one
 * to find a canvas to measure on, the other to read the display preferences. They keep no state,
 * and a step that fails gives a default canvas or an empty text, not an error.
 */
#include "sym/subobjects/symsubboundtext.h"

#include "kvrep/srepextras.h"
#include "kvrep/srepsession.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/render/symcanv.h"
#include "sym/render/symdeftcanv.h"
#include "sym/subobjects/symsubs.h"
#include "sym/symbol/symintfdisppref.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfview.h"

namespace {

// The model object and session of an external shortcut's other model.
SString ExternalModelName(ISRepShortcut* shortcut) {
  SComOut<ISRepSessionExternHelper> helper;
  if (FAILED(shortcut->GetExternHelper(&helper)) || !helper) return SString();
  SComWrap<ISRepSessionExtern, &IID_ISRepSessionExtern> external(helper.Get());
  if (external.IsNull()) return SString();
  SComOut<ISRepObject> model;
  SComOut<ISRepSession> session;
  if (FAILED(external->GetModelObject(&model)) || !model) return SString();
  // The result is not tested: without a session the names option counts as off, so the model's
  // Code is read.
  external->GetSession(&session);
  const bool names = session && (session->GetOptions() & SSymSessionShowsNames) != 0;
  SRepVariant value;
  if (model->GetAttribute(names ? SymAttr::Name : SymAttr::Code, &value) != S_OK) return SString();
  return value.GetAsText();
}
}  // namespace

SSymRect SSymMeasureSubText(SSymSubs& sub) {
  SSymRect rect;
  bool measured = false;
  SComOut<ISSymDiagram> diagram;
  if (SUCCEEDED(sub.GetDiagram(&diagram)) && diagram) {
    if (SSymView* view = diagram->GetFirstView()) {
      SSymLockViewCanvas lock(view);
      if (SSymCanvas* canvas = lock.GetCanvas()) {
        rect = sub.ComputeTextRect(*canvas);
        measured = true;
      }
    }
  }
  // Reached when there is no diagram, no view or no canvas in the view; the text still gets a
  // size.
  if (!measured) {
    SSymDeftCanvas screen;
    rect = sub.ComputeTextRect(screen);
  }
  rect.Normalize();
  return rect;
}

SString SSymShortcutLocation(ISRepObject* bound, ISSymbol* owner) {
  if (!bound || !owner || !bound->IsShortcut()) return SString();
  SComOut<ISSymDiagram> diagram;
  if (FAILED(owner->GetDiagram(&diagram)) || !diagram) return SString();
  const ISSymDispPref* pref = SSymGetDispPrefPtr(diagram.Get());
  if (!pref) return SString();
  SComWrap<ISRepShortcut, &IID_ISRepShortcut> shortcut(bound);
  if (shortcut.IsNull()) return SString();
  if (!shortcut->IsExternal()) {
    if (!pref->GetShortcutInLoct()) return SString();
    if (pref->GetShortcutInFullPath()) return SRepGetShortcutLocation(bound, true);
    if (pref->GetShortcutInLastPckg()) return SRepGetShortcutLocation(bound, false);
    return SString();
  }
  SString location;
  // Model and location are independent parts joined without a separator: a model named Sales gives
  // "<Sales>" with the path right after it. A name that cannot be read drops the brackets too.
  if (pref->GetShortcutExIncludeModl()) {
    const SString model = ExternalModelName(shortcut.Get());
    if (!model.IsEmpty()) location = SString(u"<") + model + SString(u">");
  }
  if (pref->GetShortcutExLoct()) {
    if (pref->GetShortcutExFullPath()) location += SRepGetShortcutLocation(bound, true);
    else if (pref->GetShortcutExLastPckg()) location += SRepGetShortcutLocation(bound, false);
  }
  return location;
}
