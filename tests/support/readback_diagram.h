// A diagram's top-level symbols written with the repository's stream manager
// and read back into a session of their own, placed there in a diagram of
// the same kind, as a saved file is opened again: what came back is
// compared with what was written (the stream written again, the canonical
// dump, and each line's labels, which neither shows whole), and an edit
// given to both answers alike.
#pragma once

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvrep/srepsession.h"
#include "support/canonical_dump.h"
#include "support/reload.h"
#include "sym/edit/symviewedit.h"
#include "sym/links/symlinetext.h"
#include "sym/links/symlinkbase.h"
#include "sym/links/sympolybase.h"
#include "sym/subobjects/symsubtext.h"

namespace kvtest {

// Each line's labels, one line a label: the line's name, the label's index,
// text and rectangle.
inline std::string LabelsText(SRepObject* diagram, TObjectNames& names) {
  std::ostringstream out;
  for (SSymBase* s : LiveSymbols(diagram, false)) {
    auto* line = dynamic_cast<SSymPolyBase*>(s);
    const SSymLineTextHelper* texts = line ? line->LineTexts() : nullptr;
    if (!texts) continue;
    for (int i = 0; i < SSymLineTextHelper::TextCount; ++i)
      if (SSymSubText* label = texts->GetLabel(i)) {
        const SSymRect r = label->GetClipRect(0, 0);
        out << names(s) << " label " << i << " \"" << label->Text().ToUtf8() << "\" (" << r.x1 << "," << r.y1 << ","
            << r.x2 << "," << r.y2 << ")\n";
      }
  }
  return out.str();
}

// The canonical dump of a diagram followed by its lines' labels.
inline std::string DumpWithLabels(SRepObject* diagram) {
  TObjectNames names;
  const std::string dump = CanonicalDump(diagram, names);
  return dump + LabelsText(diagram, names);
}

// The top-level symbols of `written` read back into a session of their
// own and placed, in their order, in a new diagram of class D there; with
// a frame, the diagram is opened in an editing window there, and drawn, as
// a file opened again is shown. The window, the diagram and the session go
// with the record (the links let go of their ends first).
template <class D>
struct ReadIntoDiagram {
  Reloaded file;
  D* diagram = nullptr;
  SSymViewEdit* window = nullptr;
  testing::AssertionResult asWritten = testing::AssertionSuccess();

  explicit ReadIntoDiagram(SRepObject* written, HWND frame = nullptr) {
    std::vector<ISRepObject*> top;
    for (SSymBase* s : LiveSymbols(written, true)) top.push_back(s->Obj());
    asWritten = ReadsBackAsWritten(top, file);
    if (FAILED(file.loaded)) return;
    diagram = new D(static_cast<ISRepSession*>(file.session));
    diagram->AddRef();
    diagram->SetSession(file.session);
    {
      // As from a file that holds the diagram: its symbols join it as read.
      const SRepReadScope reading;
      for (ISRepObject* o : file.objects) {
        SComOut<ISRepObject> parent;
        if (o->GetParent(&parent) == S_OK && parent) continue;
        diagram->Add(SComWrap<ISSymbol>(o).Get());
      }
    }
    if (!frame) return;
    window = new SSymViewEdit();
    window->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 310, 390, 610}, SWnd::FromHandle(frame), 300);
    window->SetDiagram(diagram->Diagram());
    window->OnActivate(1);
    ::InvalidateRect(window->GetSafeHwnd(), nullptr, TRUE);
    ::UpdateWindow(window->GetSafeHwnd());
    window->OnActivate(0);
  }
  ~ReadIntoDiagram() {
    if (window && ::IsWindow(window->GetSafeHwnd())) window->DestroyWindow();
    if (!diagram) return;
    {
      SCurrentContextChange outside(static_cast<ISRepSession*>(file.session), nullptr);
      for (SSymBase* s : LiveSymbols(diagram, false))
        if (auto* l = dynamic_cast<SSymLinkBase*>(s)) {
          l->DetachEnd(0);
          l->DetachEnd(1);
        }
    }
    diagram->Release();
  }
  ReadIntoDiagram(const ReadIntoDiagram&) = delete;
  ReadIntoDiagram& operator=(const ReadIntoDiagram&) = delete;
};

// The symbol of `diagram` at `index` in LiveSymbols order (owners before
// their members), or null.
inline SSymBase* SymbolAt(SRepObject* diagram, std::size_t index) {
  const std::vector<SSymBase*> all = LiveSymbols(diagram, false);
  return index < all.size() ? all[index] : nullptr;
}

// `edit` given to the diagram written and to the one read back, each in an
// undo step of its own in its own session, then undone and redone: the two
// diagrams are alike after each.
inline void ExpectEditAnswersAlike(SRepObject* written, ISRepSession* writtenSession, SRepObject* read,
                                   ISRepSession* readSession, const std::function<void(SRepObject*)>& edit) {
  for (auto [diagram, session] : {std::pair{written, writtenSession}, std::pair{read, readSession}}) {
    SRepCreateContext step(session, 1, 1, 0);
    edit(diagram);
  }
  EXPECT_EQ(DumpDifference(DumpWithLabels(written), DumpWithLabels(read)), "") << "edited";
  ASSERT_EQ(writtenSession->Undo(), S_OK);
  ASSERT_EQ(readSession->Undo(), S_OK);
  EXPECT_EQ(DumpDifference(DumpWithLabels(written), DumpWithLabels(read)), "") << "undone";
  ASSERT_EQ(writtenSession->Redo(), S_OK);
  ASSERT_EQ(readSession->Redo(), S_OK);
  EXPECT_EQ(DumpDifference(DumpWithLabels(written), DumpWithLabels(read)), "") << "redone";
}

// The diagram written and read back into a diagram of class D (opened in a
// window in `frame` when one is given): the stream read writes again as it
// was written, and the diagram read, its lines' labels among it, is the one
// written. Then `moved` and the symbol read for it are moved, and the move
// undone and redone: both answer alike.
template <class D>
void ExpectReadBackAsWritten(SRepObject* written, ISRepSession* session, HWND frame, SSymBase* moved) {
  const std::vector<SSymBase*> all = LiveSymbols(written, false);
  const std::size_t at = static_cast<std::size_t>(std::find(all.begin(), all.end(), moved) - all.begin());
  ASSERT_LT(at, all.size());
  ReadIntoDiagram<D> back(written, frame);
  EXPECT_TRUE(back.asWritten);
  ASSERT_NE(back.diagram, nullptr);
  EXPECT_EQ(DumpDifference(DumpWithLabels(written), DumpWithLabels(back.diagram)), "");
  ExpectEditAnswersAlike(written, session, back.diagram, back.file.session, [at](SRepObject* d) {
    SSymBase* s = SymbolAt(d, at);
    ASSERT_NE(s, nullptr);
    s->Sym()->MoveBy(SSymSize(1200, -900), 1);
  });
}

}  // namespace kvtest
