// SRepAutoComplEditFieldEx: an edit field that completes what is typed from
// the values an attribute may take. Bound to an object and an attribute
// (Init), it offers, after each typed character, the first value of the
// attribute editor's list that begins with the typed text (compared without
// case): the field then shows that value as the list spells it, with the
// part not typed selected, so that the next character replaces it. A field bound to nothing, or to
// an attribute without a list of values, is a plain edit field.
#pragma once

#include "kvcore/sctrl.h"
#include "kvrep/srepintf.h"

class SRepAutoComplEditFieldEx : public SEditCtrl {
 public:
  SRepAutoComplEditFieldEx() = default;
  ~SRepAutoComplEditFieldEx() override;
  // Binds the field to attribute id of obj (a counted reference is kept).
  void Init(ISRepObject* obj, LONG id);
  // Typed characters go to the field and are then completed; TRUE for
  // them. Other messages are the caller's.
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void Complete();
  ISRepObject* m_pObject = nullptr;
  LONG m_nAttr = 0;
};
