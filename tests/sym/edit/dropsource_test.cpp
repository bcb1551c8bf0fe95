// The drop source of a drag of symbols: the repository library's pointers
// for the extended effects, the default pointers for every other effect,
// and the usual rule of when the drag goes on.
#include <gtest/gtest.h>

#include "kvcore/smodulestate.h"
#include "kvrep/sreptypelib.h"
#include "sym/edit/symdropsource.h"
#include "win/wininput.h"
#include "win/winoledata.h"
#include "win/winuser.h"

namespace {

HCURSOR RepositoryCursor(UINT id) {
  SSetModuleState repository(SRepGetModuleState());
  return LoadCursorW(SGetCurrentModuleState()->GetResourceHandle(), MAKEINTRESOURCEW(id));
}

TEST(SymDropSource, ExtendedEffectsShowTheRepositoryPointers) {
  struct Case {
    DWORD effect;
    UINT cursor;  // 0: the default pointers
  };
  const Case cases[] = {
      {8, 104},  {32, 1012}, {64, 1016}, {128, 1017}, {256, 1012},
      {0, 0},    {DROPEFFECT_COPY, 0}, {DROPEFFECT_MOVE, 0}, {DROPEFFECT_LINK, 0},
      {8 | DROPEFFECT_COPY, 0},  // compared as a whole value
      {32 | 64, 0},
  };
  SSymDropSource* source = SSymDropSource::Create();
  const HCURSOR before = reinterpret_cast<HCURSOR>(std::uintptr_t(0x5151));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.effect);
    EXPECT_EQ(SSymDropSource::CursorIdOf(k.effect), k.cursor);
    SetCursor(before);
    if (k.cursor == 0) {
      EXPECT_EQ(source->GiveFeedback(k.effect), DRAGDROP_S_USEDEFAULTCURSORS);
      EXPECT_EQ(GetCursor(), before);
    } else {
      const HCURSOR expected = RepositoryCursor(k.cursor);
      ASSERT_NE(expected, nullptr);
      EXPECT_EQ(source->GiveFeedback(k.effect), S_OK);
      EXPECT_EQ(GetCursor(), expected);
    }
  }
  // 32 and 256 share one pointer; the others differ.
  EXPECT_EQ(RepositoryCursor(1012), RepositoryCursor(1012));
  EXPECT_NE(RepositoryCursor(104), RepositoryCursor(1012));
  EXPECT_NE(RepositoryCursor(1016), RepositoryCursor(1017));
  // No module switch is left behind.
  EXPECT_NE(SGetCurrentModuleState(), SRepGetModuleState());
  source->Release();
}

TEST(SymDropSource, GoesOnDropsAndCancelsByTheUsualRule) {
  struct Case {
    const char* name;
    BOOL esc;
    DWORD keys;
    HRESULT answer;
  };
  const Case cases[] = {
      {"button held", FALSE, MK_LBUTTON, S_OK},
      {"Esc", TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
      {"the other button", FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
      {"released", FALSE, 0, DRAGDROP_S_DROP},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SSymDropSource* source = SSymDropSource::Create();
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);  // the drag started with the left button
    EXPECT_EQ(source->QueryContinueDrag(k.esc, k.keys), k.answer);
    source->Release();
  }
}

}  // namespace
