#include "sym/edit/symdropsource.h"

#include "kvcore/smodulestate.h"
#include "kvrep/sreptypelib.h"
#include "win/wininput.h"
#include "win/winuser.h"

SSymDropSource* SSymDropSource::Create() { return new SSymDropSource(); }

UINT SSymDropSource::CursorIdOf(DWORD effect) {
  switch (effect) {
    case 8: return 104;
    case 32:
    case 256: return 1012;
    case 64: return 1016;
    case 128: return 1017;
    default: return 0;
  }
}

HRESULT SSymDropSource::GiveFeedback(DWORD effect) {
  const UINT id = CursorIdOf(effect);
  if (id == 0) return SDropSource::GiveFeedback(effect);
  // The cursors are resources of the repository library, found while its
  // module is the current one.
  SSetModuleState repository(SRepGetModuleState());
  SModuleState* current = SGetCurrentModuleState();
  const HCURSOR cursor = LoadCursorW(current ? current->GetResourceHandle() : nullptr, MAKEINTRESOURCEW(id));
  // A missing resource leaves the pointer as OLE would set it.
  if (!cursor) return SDropSource::GiveFeedback(effect);
  SetCursor(cursor);
  return S_OK;
}
