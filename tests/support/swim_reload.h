// A swimlane diagram written with the repository's stream manager and read
// back into a session of its own, its top-level symbols placed in a diagram
// of the same kind there (swimlanes shown, named so that members entering a
// pool are arranged, the same lane orientation), as a saved file is opened
// again; and the letting go of the separators that tie pools and lanes to
// their lines, so that releasing a diagram frees them.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "kvrep/srepsession.h"
#include "support/canonical_dump.h"
#include "support/diagram_fixture.h"
#include "support/reload.h"
#include "sym/composite/symswim.h"
#include "sym/composite/symswimcoln.h"
#include "sym/composite/symswimpool.h"

namespace kvtest {

// Each lane and pool under `holder` holds its separator, which points back:
// both let go of each other.
inline void LetGoOfSwimSeparators(SRepObject* holder) {
  std::vector<SRepObject*> todo{holder};
  for (std::size_t i = 0; i < todo.size(); ++i)
    if (SRepCollection* c = todo[i]->FindCollection(SymAttr::Symbols))
      for (SRepObject* m : c->Items()) todo.push_back(m);
  for (SRepObject* o : todo) {
    ISSymbol* line = nullptr;
    if (auto* l = dynamic_cast<SSymSwim*>(o)) line = l->GetColnSym();
    if (auto* p = dynamic_cast<SSymSwimLane*>(o)) line = p->GetLineSym();
    if (SSymSwimColn* c = SSymSwimColn::FromInterface(line)) c->ReleaseAll();
  }
}

// What was read and the diagram that holds it; the diagram goes first.
struct ReloadedSwimDiagram {
  Reloaded record;
  TPrefDiagram* diagram = nullptr;

  ReloadedSwimDiagram() = default;
  ReloadedSwimDiagram(const ReloadedSwimDiagram&) = delete;
  ReloadedSwimDiagram& operator=(const ReloadedSwimDiagram&) = delete;
  ~ReloadedSwimDiagram() {
    if (!diagram) return;
    LetGoOfSwimSeparators(diagram);
    diagram->Release();
  }
};

// Writes the top-level symbols of `written` and reads them back into `out`
// (ReadsBackAsWritten: the stream gives back every value written), then
// places those without an owner in a new diagram like `written`.
inline testing::AssertionResult ReadSwimDiagramBack(TPrefDiagram* written, ReloadedSwimDiagram& out) {
  std::vector<ISRepObject*> objects;
  for (SSymBase* s : LiveSymbols(written, true)) objects.push_back(s->Obj());
  testing::AssertionResult same = ReadsBackAsWritten(objects, out.record);
  if (!same) return same;
  auto* d = new TPrefDiagram(static_cast<ISRepSession*>(out.record.session));
  d->AddRef();
  d->SetSession(out.record.session);
  d->m_swimlanes = written->m_swimlanes;
  SRepVariant name;
  if (written->GetAttribute(SymAttr::Name, &name) == S_OK) d->SetName(name.GetAsText());
  d->GetDispPrefPtr()->m_bSwimlaneVert = written->GetDispPrefPtr()->m_bSwimlaneVert;
  out.diagram = d;
  for (ISRepObject* o : out.record.objects) {
    SComOut<ISRepObject> parent;
    if (o->GetParent(&parent) == S_OK && parent) continue;
    if (d->Add(SComWrap<ISSymbol>(o).Get()) != S_OK) return testing::AssertionFailure() << "not placed";
  }
  return testing::AssertionSuccess();
}

}  // namespace kvtest
