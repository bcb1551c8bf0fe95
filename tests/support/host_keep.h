// What a host keeps of a symbol before a setter that stores at once: such a
// setter records nothing, so the host keeps what it replaces, as a change
// made, in the context current (the lockout, or the step the changes are
// given directly in), so that undo and redo, and closing a lockout that is
// not applied, take the change back as any other (it makes nothing pending).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "kvrep/srepaction.h"
#include "kvrep/srepsession.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symbase.h"

namespace kvtest {

// Makes the record of one symbol as it stands (null for none).
using Before = std::function<SRepActionPtr(SSymBase*)>;

// Keeps `before` of s in the session's current context. A composite gives
// all its members one value: its members, at every depth, are kept too,
// each before the composite holding it, so that an undo takes the
// composite's change back first and then gives each member its own value.
inline void KeepBefore(SRepSession* session, SSymBase* s, const Before& before) {
  SRepContext* ctx = session->Current();
  if (!ctx) return;
  std::vector<SSymBase*> order;  // members before their composite
  auto walk = [&](auto& self, SSymBase* at) -> void {
    if (SRepCollection* c = at->FindCollection(SymAttr::Symbols))
      for (SRepObject* m : c->Items())
        if (auto* member = dynamic_cast<SSymBase*>(m); member && !member->IsDeleted()) self(self, member);
    order.push_back(at);
  };
  walk(walk, s);
  for (SSymBase* at : order)
    if (SRepActionPtr record = before(at)) ctx->AddDone(std::move(record));
}

// Records of one symbol's facet as it stands: the format words `flags`; the
// font style or the text style; the attribute `id`.
inline Before FormatBefore(DWORD flags) {
  return [flags](SSymBase* s) -> SRepActionPtr {
    SSymFormatEx before;
    s->Sym()->GetFormat(before);
    before.m_flags = flags;
    before.m_points.clear();
    if (!(flags & SSymFormatEx::FlagFonts)) before.m_fonts = SSymLstFonts();
    auto record = std::make_unique<SSymActionFormat>(nullptr);
    record->AddSymbol(s->Sym(), before);
    record->m_bExecuted = 1;
    return record;
  };
}
inline SRepActionPtr FontStyleBefore(SSymBase* s) {
  SComWrap<ISSymFont> font(s->Sym());
  if (font.IsNull()) return nullptr;
  return std::make_unique<SSymActionFontStyle>(font.Get(), font->GetFontStyle());
}
inline SRepActionPtr TextStyleBefore(SSymBase* s) {
  SComWrap<ISSymFont> font(s->Sym());
  if (font.IsNull()) return nullptr;
  return std::make_unique<SSymActionTextStyle>(font.Get(), font->GetTextStyle());
}
inline Before AttributeBefore(LONG id) {
  return [id](SSymBase* s) -> SRepActionPtr {
    SRepVariant now;
    if (s->GetAttribute(id, &now) != S_OK) return nullptr;
    return std::make_unique<SRepActionAttr>(s->Obj(), id, now);
  };
}

}  // namespace kvtest
