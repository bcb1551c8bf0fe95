// A test symbol with verbs: it notes every verb it is asked to run, with the
// window and the rectangle given.
#pragma once

#include <vector>

#include "support/symtest.h"
#include "sym/symbol/symintfsymbol.h"

// What a verb source was asked.
struct TVerbCall {
  LONG verb;
  HWND window;
  bool withRect;
  RECT rect;
};

class TVerbSym : public SRepFaces<TVerbSym, TSym, ISVerbSource> {
 public:
  explicit TVerbSym(ISRepSession* s) : SRepFaces(s) {}
  HRESULT DoVerb(LONG verb, const MSG*, HWND window, const RECT* rect) override {
    calls.push_back(TVerbCall{verb, window, rect != nullptr, rect ? *rect : RECT{}});
    return S_OK;
  }
  LONG EnumVerbs() override { return 0; }
  std::vector<TVerbCall> calls;
};
