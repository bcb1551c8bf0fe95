// A host frame for the shell view: it answers the frame face and, when it
// has one, the status bar face, and notes every text its bar is given.
#pragma once

#include <string>
#include <vector>

#include "kvcore/sshellview.h"

// A host frame; with a status bar it answers that face too. A query for the
// status bar can be made to fail with a given code.
class FakeFrame final : public ISShellHostFrame, public ISShellHostStatusBar {
 public:
  bool hasBar = true;
  HRESULT barQuery = S_OK;    // a failure code to answer the status-bar query with
  HRESULT barAnswer = S_OK;   // what SetText answers
  int refs = 1;
  struct Call {
    IUnknown* site;
    DWORD flags;
    std::string text;
  };
  std::vector<Call> calls;

  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    if (iid == IID_IUnknown || iid == IID_ISShellHostFrame) {
      *ppv = static_cast<ISShellHostFrame*>(this);
    } else if (iid == IID_ISShellHostStatusBar) {
      if (FAILED(barQuery)) return barQuery;
      if (hasBar) *ppv = static_cast<ISShellHostStatusBar*>(this);
    }
    if (!*ppv) return E_NOINTERFACE;
    ++refs;
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT SetText(IUnknown* site, DWORD flags, const SString& text) override {
    calls.push_back({site, flags, text.ToUtf8()});
    return barAnswer;
  }
};
