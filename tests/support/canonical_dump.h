// A diagram's symbols as text, one line a symbol, for comparing the states an
// editing session passes through: walked from the diagram in stacking order
// (owners before their members, indented by depth), each line gives the
// symbol's name, class, rectangle, flags, format (keep flags and fonts
// included), text, owner, and for a line its ends and points. Objects are named by the order in which the namer first
// met them, so that two dumps of one session compare as text and a dump
// reads the same from run to run.
#pragma once

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "kvrep/srepobject.h"
#include "sym/foundation/symformat.h"
#include "sym/links/symlinkbase.h"
#include "sym/links/sympolybase.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfformat.h"

class TObjectNames {
 public:
  std::string operator()(const void* o) {
    if (!o) return "-";
    auto [it, added] = m_names.emplace(o, m_names.size() + 1);
    return "#" + std::to_string(it->second);
  }

 private:
  std::map<const void*, std::size_t> m_names;
};

namespace canonical_dump_detail {

inline void Rect(std::ostream& out, const SSymRect& r) { out << "(" << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << ")"; }

inline void Format(std::ostream& out, ISSymbol* sym) {
  SSymFormatEx f;
  if (FAILED(sym->GetFormat(f))) {
    out << " format?";
    return;
  }
  out << " pen " << f.m_pen.m_style << "/" << f.m_pen.m_width << "/" << std::hex << f.m_pen.m_color.GetColor()
      << std::dec << " line " << f.m_lineStyle << " arrows " << f.m_arrows[0] << "/" << f.m_arrows[1] << "/"
      << f.m_arrows[2] << " fill " << f.m_fill << " brush " << f.m_brush.m_style << "/" << std::hex
      << f.m_brush.m_color.GetColor() << "/" << f.m_brush.m_endColor.GetColor() << " shadow "
      << f.m_shadowColor.GetColor() << std::dec << "/" << f.m_shadowStyle << " text " << f.m_textStyle << "/"
      << f.m_textFlag << " keep " << f.m_margins[0] << f.m_margins[1] << f.m_margins[2];
  for (int i = 0; i < f.m_fonts.GetCount(); ++i) {
    const SSymFonts& e = f.m_fonts.GetAt(i);
    out << " font " << e.m_name.ToUtf8() << ":" << e.m_font.GetFaceName().ToUtf8() << "/" << e.m_font.GetSize()
        << "/" << e.m_font.GetStyle() << "/" << std::hex << e.m_color.GetColor() << std::dec;
  }
}

// What a fuller dump adds at the end of a symbol's line (support/whole_dump.h).
using More = std::function<void(std::ostream&, SSymBase*, TObjectNames&)>;

inline void Walk(std::ostream& out, SRepObject* owner, int depth, TObjectNames& names, const More& more = {}) {
  SRepCollection* c = owner->FindCollection(SymAttr::Symbols);
  if (!c) return;
  for (SRepObject* m : c->Items()) {
    auto* s = dynamic_cast<SSymBase*>(m);
    if (!s || s->IsDeleted()) continue;
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << names(s) << " " << typeid(*s).name() << " ";
    Rect(out, s->m_rect);
    // (The flag word holds the protection and the transparency, which no
    // format carries.)
    out << " flags " << std::hex << s->Flags << std::dec;
    Format(out, s->Sym());
    SComWrap<ISSymText> text(s->Sym());
    if (!text.IsNull()) {
      SString t;
      text->GetText(t);
      out << " \"" << t.ToUtf8() << "\"";
    }
    out << " owner " << names(SRepObject::FromInterface(s->m_owner.Get()));
    if (auto* line = dynamic_cast<SSymPolyBase*>(s)) {
      SSymListPt pts;
      line->GetListPt(pts);
      out << " points";
      for (int i = 0; i < pts.GetCount(); ++i) out << " " << pts[i].x << "," << pts[i].y;
    }
    if (auto* link = dynamic_cast<SSymLinkBase*>(s))
      for (int e = 0; e < 2; ++e) {
        SComOut<ISSymbol> end;
        if (SUCCEEDED(link->GetAttachSym(e, &end)) && end)
          out << " end" << e << " " << names(SSymBase::FromInterface(end.Get()));
      }
    if (more) more(out, s, names);
    out << "\n";
    Walk(out, s, depth + 1, names, more);
  }
}

}  // namespace canonical_dump_detail

// The live symbols of `diagram`, owners before their members; with `topOnly`
// only those the diagram holds itself.
inline std::vector<SSymBase*> LiveSymbols(SRepObject* diagram, bool topOnly) {
  std::vector<SSymBase*> out;
  std::vector<SRepObject*> todo{diagram};
  for (std::size_t i = 0; i < todo.size(); ++i) {
    SRepCollection* c = todo[i]->FindCollection(SymAttr::Symbols);
    if (!c) continue;
    for (SRepObject* m : c->Items())
      if (auto* s = dynamic_cast<SSymBase*>(m); s && !s->IsDeleted()) {
        out.push_back(s);
        if (!topOnly) todo.push_back(m);
      }
  }
  return out;
}

// The symbols of `diagram` (live ones, at every depth) as text.
inline std::string CanonicalDump(SRepObject* diagram, TObjectNames& names) {
  std::ostringstream out;
  canonical_dump_detail::Walk(out, diagram, 0, names);
  return out.str();
}

// The first line where two dumps differ, both versions, for a message.
inline std::string DumpDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "";
    if (!ha) la = "(none)";
    if (!hb) lb = "(none)";
    if (la != lb) return "line " + std::to_string(line) + ":\n  want " + la + "\n  got  " + lb;
  }
}
