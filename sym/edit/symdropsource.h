// SSymDropSource: the drop source of a drag of symbols out of an editing
// window. It keeps the usual rule of a drag's source (Esc cancels, the
// other button cancels, releasing the button the drag started with drops)
// and shows the repository library's own drag pointers for the extended
// drop effects the receiving windows of this program report:
//
//   effect 8 -> cursor 104, 32 and 256 -> 1012, 64 -> 1016, 128 -> 1017
//
// The effect is compared as a whole value: 0, copy, move, link and any
// combination keep the default pointers of the drag.
#pragma once

#include "kvcore/sdataobject.h"

class SSymDropSource final : public SDropSource {
 public:
  // A new source with one reference.
  static SSymDropSource* Create();

  // The repository library's cursor for an effect, 0 for an effect that
  // keeps the default pointer.
  static UINT CursorIdOf(DWORD effect);

  // ---- IDropSource
  // S_OK once the pointer of an extended effect is set; the default
  // pointers otherwise (DRAGDROP_S_USEDEFAULTCURSORS).
  HRESULT GiveFeedback(DWORD effect) override;

 private:
  SSymDropSource() = default;
};
