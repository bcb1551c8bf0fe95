// Two editing windows side by side in a frame, each over a diagram of one
// session of their own ("First" and "Second"): where the editing sessions
// of the tests are played as a person would, through the windows' own
// dispatch. The windows close, and the diagrams and the session are let go,
// when it ends (a test that closes the windows earlier, or lets the
// symbols' links go first, does so before).
#pragma once

#include <ostream>
#include <string>

#include "kvrep/srepsession.h"
#include "support/canonical_dump.h"
#include "support/diagram_fixture.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "win/winclip.h"
#include "win/winuser.h"

// Empties the process's clipboard, so that a paste takes only what a test
// copied.
inline void ClearClipboard() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

class TEditingWindows {
 public:
  static constexpr int kWidth = 390, kHeight = 300;

  explicit TEditingWindows(HWND frame) {
    m_session = new SRepSession();
    m_session->AddRef();
    for (int i = 0; i < 2; ++i) {
      auto* d = new TPrefDiagram(static_cast<ISRepSession*>(m_session));
      d->AddRef();
      d->SetSession(m_session);
      d->SetName(SString(i ? u"Second" : u"First"));
      m_d[i] = d;
      auto* v = new SSymViewEdit();
      const int x = i * (kWidth + 10);
      v->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{x, 0, x + kWidth, kHeight}, SWnd::FromHandle(frame),
                  100 + i);
      v->SetDiagram(d->Diagram());
      m_v[i] = v;
    }
    Activate(0);
  }
  ~TEditingWindows() {
    CloseWindows();
    for (SSymDiagramImpl* d : m_d) d->Release();
    m_session->Release();
  }
  TEditingWindows(const TEditingWindows&) = delete;
  TEditingWindows& operator=(const TEditingWindows&) = delete;

  // The window w active and holding the focus, the other one not.
  void Activate(unsigned w) {
    m_v[1 - w]->OnActivate(0);
    m_v[w]->OnActivate(1);
    m_v[w]->SetFocus();
  }
  // A new object of the session (the caller's reference: it goes when a
  // diagram holds the object).
  SRepObject* New(REFCLSID clsid) {
    void* p = nullptr;
    EXPECT_EQ(m_session->CreateObject(clsid, IID_ISRepObject, &p), S_OK);
    return SRepObject::FromInterface(static_cast<ISRepObject*>(p));
  }
  // The first window's selection.
  SSymSelection& Sel() { return *m_v[0]->GetSelection(); }
  // Destroys both windows (a window destroyed is gone: it is not asked again).
  void CloseWindows() {
    for (SSymViewEdit*& v : m_v) {
      if (v && ::IsWindow(v->GetSafeHwnd())) v->DestroyWindow();
      v = nullptr;
    }
  }

 protected:
  SRepSession* m_session = nullptr;
  SSymDiagramImpl* m_d[2] = {nullptr, nullptr};
  SSymViewEdit* m_v[2] = {nullptr, nullptr};
};

// What a window's selection holds, in its order: " name" for each symbol,
// " mark" for what stands for no symbol.
inline void WriteSelection(std::ostream& out, SSymSelection* selection, TObjectNames& names) {
  for (int k = 0; k < selection->GetCount(); ++k) {
    SSymBase* s = SSymBase::FromInterface(selection->GetAt(k));
    out << " " << (s ? names(s) : std::string("mark"));
  }
}
