/*
 * Keeps one clean-up function per slot and runs it on request, after telling an optional observer
 * the step's name. Installers fill the slots at start-up, and the caller of SSymRunTerminator
 * decides the order of the steps.
 */
#include "sym/foundation/symterminators.h"

#include "kvcore/sexception.h"

namespace {
// Initialised as a constant, before any constructor of a static object runs, so installers in
// other source files cannot have their entry overwritten.
SSymTerminatorFn s_installed[SSymTerminatorSlotCount] = {};
SSymUnloadObserver s_observer = nullptr;
int s_throwingSlot = -1;

// What a slot runs when its terminator was removed.
void StandIn() {}
}  // namespace

void SSymInstallTerminator(SSymTerminatorSlot slot, SSymTerminatorFn fn) {
  int i = static_cast<int>(slot);
  if (i >= 0 && i < SSymTerminatorSlotCount) s_installed[i] = fn;
}

const char* SSymTerminatorName(SSymTerminatorSlot slot) {
  switch (slot) {
    case SSymTerminatorSlot::SymArrow: return "TerminateSymArrow";
    case SSymTerminatorSlot::PictureManager: return "TerminatePictureManager";
    case SSymTerminatorSlot::SharedDC: return "TerminateSharedDC";
    case SSymTerminatorSlot::SwimSelection: return "TerminateSwimSelection";
  }
  return "";
}

void SSymRunTerminator(SSymTerminatorSlot slot) {
  int i = static_cast<int>(slot);
  if (i < 0 || i >= SSymTerminatorSlotCount) return;
  // The observer comes before the throw, so a step that fails on request is still reported.
  if (s_observer) s_observer(SSymTerminatorName(slot));
  if (i == s_throwingSlot)
    throw SException(SString("Terminator failure requested by the test hook"), __PRETTY_FUNCTION__, __FILE__,
                     __LINE__);
  (s_installed[i] ? s_installed[i] : StandIn)();
}

void SSymTestSetUnloadHook(SSymUnloadObserver observer, int throwingSlot) {
  s_observer = observer;
  s_throwingSlot = throwingSlot;
}

SSymUnloadObserver SSymGetUnloadObserver() { return s_observer; }
