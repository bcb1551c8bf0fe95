// An editing window of the host kind that places pasted repository data:
// its merge takes every loaded symbol into the window's diagram (links after
// their ends) and selects it; the window's folder is its diagram. Shared by
// the paste tests and the paste benchmark (no test framework in here).
#pragma once

#include <vector>

#include "kvrep/srepobject.h"
#include "sym/edit/symmerge.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symintflink.h"

class TSymbolMerge : public SSymMerge {
 public:
  using SSymMerge::SSymMerge;
  int NeedsAutoLayout(ISRepObject*, DWORD) override { return 0; }

 protected:
  int CanMergeObject(ISRepObject*) override { return 1; }
  int AttachSymbol(ISSymbol* symbol) override { return Take(symbol); }
  // The merge leaves links to the host: they join once their ends are in
  // (a link the paste dropped, its end left behind, is not taken).
  void PostMergeSymbols() override {
    SRepObjIterator it(GetRoot(), SSymMergeId::RootObjects);
    while (ISRepObject* o = it.Next())
      if (!o->IsDeleted() && !SComWrap<ISSymLink>(o).IsNull()) Take(SComWrap<ISSymbol>(o).Get());
  }

 private:
  int Take(ISSymbol* symbol) {
    ISSymbol* attached = symbol ? GetView()->AttachSymbol(symbol, 0) : nullptr;
    if (!attached) return 0;
    if (GetSelection()) GetSelection()->Add(attached, 1);
    return 1;
  }
};

class TMergeView : public SSymViewEdit {
 public:
  ISRepObject* GetTargetFolder() override {
    return SComWrap<ISRepObject, &IID_ISRepObject>(GetDiagramPtr()).Get();  // the diagram holds itself
  }
  using SSymViewEdit::Paste;
  using SSymViewEdit::PasteSymbols;
  using SSymViewEdit::PasteSpecial;
  using SSymViewEdit::GetDropEffects;
  using SSymViewEdit::CreateText;
  int merges = 0;
  bool refuse = false;  // the merge takes nothing
  std::vector<ISRepObject*> refused;  // what a refusing merge was given (counted)
  ~TMergeView() override { ForgetRefused(); }
  void ForgetRefused() {
    for (ISRepObject* o : refused) o->Release();
    refused.clear();
  }

 protected:
  int MergeModel(SSymViewEdit* view, ISRepObject* root, SSymSelection& selection, SSymRect& rect,
                 ISRepSession* source, SMap<SRepOID_, SRepOID_>&) override {
    ++merges;
    if (refuse) {
      SRepObjIterator it(root, SSymMergeId::RootObjects);
      while (ISRepObject* o = it.Next()) {
        o->AddRef();
        refused.push_back(o);
      }
      return 0;
    }
    TSymbolMerge merge(view, root, &selection, &rect, source);
    return merge.MergeModel(0);
  }
};
