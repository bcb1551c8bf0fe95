// SSymSelectionDispatch: the command target of an editing window's
// selection, which the window offers every command its own map does not
// take. In its least form until the selection's commands come: it answers
// the update requests of the commands that act on a non-empty selection
// (properties, zoom to the selection) and takes no command itself, so an
// id it does not know stays unhandled.
#pragma once

#include "kvcore/scmdtarget.h"

class SSymSelection;

class SSymSelectionDispatch : public SCmdTarget {
  KV_DECLARE_CLASSINFO()
  KV_DECLARE_MESSAGE_MAP()

 public:
  // Serves `selection` (not owned; null serves none).
  explicit SSymSelectionDispatch(SSymSelection* selection) : m_pSelection(selection) {}
  SSymSelection* GetSelection() const { return m_pSelection; }

  // Enabled while the selection holds a symbol; the answer goes through the
  // selection's view (EnableSelectionCmd) when it has one, so that a host
  // view can override it.
  void OnUpdateNotEmpty(SCmdUI* ui);

  // Selecting what the selection is connected to; protecting the selected
  // symbols, unprotecting the diagram's (symselconnected.cpp, symselprotect.cpp).
  void OnSelectConnected();
  void OnProtectSymbol();
  void OnUnprotectSymbol();
  // Arranging, laying out, hiding, re-routing, properties, OLE verbs and
  // sizes of the selected symbols (sym/edit/symselarrange.cpp,
  // symselhide.cpp, symselprops.cpp).
  void OnArrangeSymbol();
  void OnArrangeLink();
  void OnArrangePoint();
  void OnArrangeText();
  void OnLayoutAutolayout();
  void OnUpdateArrangeSymbol(SCmdUI* ui);
  void OnUpdateAutoLayout(SCmdUI* ui);
  void OnHideSymbol();
  void OnRerouteLink();
  void OnEditProperties();
  void OnOleVerb(UINT id);
  void OnOleConvert();
  void OnAdjustText();
  void OnNormalSize();
  void OnUpdateOleVerb(SCmdUI* ui);

 private:
  SSymSelection* m_pSelection;
};
