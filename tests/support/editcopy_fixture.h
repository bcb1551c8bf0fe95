// An editing window over two boxes and the link between them, for tests of
// what leaves the window (copy, cut, delete): the window's selection, and a
// clipboard and selection emptied before the symbols go.
#pragma once

#include <initializer_list>

#include "support/link_fixture.h"
#include "support/tools_fixture.h"
#include "sym/edit/symselection.h"
#include "win/winoledata.h"

class EditCopyFixture : public LinkFixtureOf<ToolsFixture> {
 protected:
  void SetUp() override {
    LinkFixtureOf<ToolsFixture>::SetUp();
    m_view = OpenEdit();
    m_a = PutBox(SSymRect(0, 3600, 4800, 0));
    m_b = PutBox(SSymRect(9600, 3600, 14400, 0));
    m_link = PutLink(m_a, m_b, SSymListPt({SSymPoint(4800, 1800), SSymPoint(9600, 1800)}));
  }
  void TearDown() override {
    OleSetClipboard(nullptr);  // copied data holds the symbols and the window
    if (m_view) m_view->GetSelection()->Clear(0);
    LinkFixtureOf<ToolsFixture>::TearDown();
  }
  SSymSelection& Sel() { return *m_view->GetSelection(); }
  void Select(std::initializer_list<SSymBase*> symbols) {
    Sel().Clear(0);
    for (SSymBase* s : symbols) Sel().Add(s->Sym(), 0);
  }
  static ISRepObject* Obj(SSymBase* s) { return SSymGetRepObject(s->Sym()); }

  SSymViewEdit* m_view = nullptr;  // null once a test closed it
  SSymRectangle* m_a = nullptr;
  SSymRectangle* m_b = nullptr;
  SSymLinkBase* m_link = nullptr;
};
