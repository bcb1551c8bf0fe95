/*
 * Makes symbols in one session and keeps a counted pointer to each in drawing order, while filing
 * them in a model diagram too. Measuring and drawing walk the holder's own list, so a symbol that
 * only the model diagram holds is neither measured nor drawn. Teardown runs in a fixed order:
 * links let go of their ends, then the symbols, the model diagram and the session are released.
 */
#include "apps/symhost/diagramholder.h"

#include <algorithm>

#include "sym/foundation/symclassreg.h"
#include "sym/render/symcanv.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symintfowner.h"

SHostDiagram::SHostDiagram() : m_session(new SRepSession()) {
  m_session->AddRef();
  m_model = SHostModelDiagram::Create(m_session);
}

SHostDiagram::~SHostDiagram() {
  // Links and their end symbols hold each other: the ends are let go first,
  // of the links inside composites too.
  auto detach = [](ISSymbol* s) {
    if (SComWrap<ISSymLink> link(s); !link.IsNull()) {
      link->DetachEnd(0);
      link->DetachEnd(1);
    }
  };
  // Every link the model diagram holds, tracked here or not (those made by
  // the host's link completion inside lanes are not).
  if (m_model) {
    SComOut<ISRepClassCol> all;
    if (m_model->GetSymbols(&all) == S_OK && all)
      for (LONG i = 0; i < all->GetCount(); ++i) {
        SComOut<ISRepObject> o;
        if (all->Item(i, &o) == S_OK && o) detach(SComWrap<ISSymbol>(o.Get()).Get());
      }
  }
  for (ISSymbol* s : m_symbols) {
    detach(s);
    SComTable<ISSymbol> inside;
    if (SComWrap<ISSymCompSym> comp(s); !comp.IsNull()) comp->GetAllChildren(inside, 1);
    if (SComWrap<ISSymGroup> group(s); !group.IsNull()) group->GetListSym(inside);
    // Members of member groups too (as deep as a sound model nests).
    for (int i = 0; i < inside.GetCount() && i < 100000; ++i) {
      detach(inside.GetAt(i));
      // GetListSym adds to the table being walked and GetCount is read again on each turn, so
      // nested members are visited later in this same loop. The bound of 100000 ends the walk if
      // groups contain each other.
      if (SComWrap<ISSymGroup> group(inside.GetAt(i)); !group.IsNull()) group->GetListSym(inside);
    }
  }
  for (auto it = m_symbols.rbegin(); it != m_symbols.rend(); ++it) (*it)->Release();
  m_symbols.clear();
  if (m_model) m_model->Release();
  m_session->Release();
}

SHostBox* SHostDiagram::AddCaption(const SSymRect& rect, const SString& text, const SSymFont& font, LONG style) {
  SHostBox* b = AddBox(rect);
  b->SetPen(SSymPen(SSymPen::NoLine, 0, SSymColor(0)), 0);
  b->SetTransparent(1);
  b->SetShadowStyle(0, 0);
  b->SetText(text, 0);
  b->SetFont(font, 0);
  b->SetFontColor(SSymColor(RGB(0x20, 0x20, 0x20)), 0);
  b->SetTextStyle(style, 0);
  return b;
}

SHostBox* SHostDiagram::AddBox(const SSymRect& rect, SHostBox::Shape shape) {
  auto* box = new SHostBox(m_session, rect, shape);
  // This reference belongs to the holder and is given up in the destructor; the returned pointer
  // is not counted for the caller.
  box->AddRef();
  box->SetSession(m_session);
  m_symbols.push_back(box->Sym());
  if (m_model) m_model->Add(box->Sym());
  return box;
}

ISSymbol* SHostDiagram::AddSymbol(REFCLSID clsid, const SSymRect& rect) {
  const SRegClassFunctions* record = SSymGetClassRecord(SSymFindClassIndex(clsid));
  SComOut<ISRepObject> obj;
  if (!record || !record->create || FAILED(record->create(&obj, m_session, nullptr)) || !obj) return nullptr;
  SSymBase* symbol = SSymBase::FromInterface(obj.Get());
  // On this early return obj still owns the new object and releases it, so nothing half made
  // enters the list.
  if (!symbol) return nullptr;
  symbol->PutRect(rect);
  m_symbols.push_back(symbol->Sym());
  if (m_model) m_model->Add(symbol->Sym());
  obj.Detach();  // the diagram keeps the creation function's reference
  return symbol->Sym();
}

SSymRect SHostDiagram::GetExtent(LONG margin) const {
  bool any = false;
  SSymRect all;
  for (ISSymbol* s : m_symbols) {
    if (s->IsHidden()) continue;
    SSymRect r = s->GetClipRect(1, 0);
    r.Normalize();
    if (!any) {
      all = r;
      any = true;
    } else {
      // The y axis points up, so y1 is the top and takes the maximum, while y2 takes the minimum.
      // For example (0, 100, 50, 0) and (40, 60, 90, -20) join to (0, 100, 90, -20), and a margin
      // of 10 gives (-10, 110, 100, -30).
      all.x1 = std::min(all.x1, r.x1);
      all.x2 = std::max(all.x2, r.x2);
      all.y1 = std::max(all.y1, r.y1);
      all.y2 = std::min(all.y2, r.y2);
    }
  }
  // Reached also when every symbol is hidden.
  if (!any) all = SSymRect(0, 0, 0, 0);
  return SSymRect(all.x1 - margin, all.y1 + margin, all.x2 + margin, all.y2 - margin);
}

void SHostDiagram::Draw(SSymCanvas& canvas) const {
  for (ISSymbol* s : m_symbols) s->Draw(canvas);
}
