// A diagram's whole state as text, for comparing a diagram with itself
// written and read back: the canonical dump (class, rectangle, flags,
// format, text, owner, ends, points) and, on each symbol's line, what a
// file must give back beyond it: the symbol's links in the order they were
// attached, the rectangle it answers where that is not its stored one, a
// line's labels (text, rectangle, offset from their anchor and width), a
// pool's orientation, heading band and separator, a lane group's heading
// band, and a lane's separator (its points and rectangle). The separators
// and bands are made, not stored, so they show whether a pool read back
// stands as the one written.
#pragma once

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/canonical_dump.h"
#include "sym/composite/symswimgroup.h"
#include "sym/composite/symswimpool.h"
#include "sym/links/symlinetext.h"
#include "sym/links/sympolybase.h"
#include "sym/subobjects/symsubtext.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfplace.h"

namespace whole_dump_detail {

inline void Points(std::ostream& out, ISSymbol* line) {
  SComWrap<ISSymPolyline> poly(line);
  if (poly.IsNull()) {
    out << " ?";
    return;
  }
  SSymListPt pts;
  poly->GetListPt(pts);
  for (int i = 0; i < pts.GetCount(); ++i) out << " " << pts[i].x << "," << pts[i].y;
  out << " ";
  canonical_dump_detail::Rect(out, line->GetClipRect(0, 0));
}

// A line's labels: each one's text, rectangle, offset from its anchor and
// width (a label record with no label, where it holds an offset or a width).
// A link's label emptied of its text is kept, but a file holds the same
// empty text for a label it has not and a read makes none: it shows as
// none (what it adds to the line's rectangle shows there).
inline void Labels(std::ostream& out, SSymBase* s) {
  if (auto* line = dynamic_cast<SSymPolyBase*>(s))
    if (const SSymLineTextHelper* texts = line->LineTexts())
      for (int i = 0; i < SSymLineTextHelper::TextCount; ++i) {
        const SSymLineTextHelper::TextRecord& r = texts->Record(i);
        SSymSubText* label = texts->GetLabel(i);
        SString t;
        if (label) label->GetText(t);
        if (t.IsEmpty()) label = nullptr;
        if (!label && r.offset == SSymPoint(0, 0) && r.width == -1) continue;
        out << " label" << i;
        if (label) {
          out << " \"" << t.ToUtf8() << "\" ";
          canonical_dump_detail::Rect(out, label->SSymSubs::GetClipRect(0, 0));
        } else {
          out << " none";
        }
        out << " offset " << r.offset.x << "," << r.offset.y << " width " << r.width;
      }
}

inline void More(std::ostream& out, SSymBase* s, TObjectNames& names) {
  const SUnsortedComBag<ISSymLink>& links = s->GetLinks();
  if (links.GetCount() > 0) {
    out << " links";
    for (int i = 0; i < links.GetCount(); ++i) out << " " << names(SSymBase::FromInterface(links.GetAt(i)));
  }
  if (const SSymRect clip = s->GetClipRect(0, 0); clip != s->m_rect) {
    out << " answers ";
    canonical_dump_detail::Rect(out, clip);
  }
  Labels(out, s);
  if (SComWrap<ISSymSwimPool> pool(s->Sym()); !pool.IsNull()) {
    out << " vertical " << pool->IsVertical();
    if (SSymSwimLane* p = SSymSwimLane::FromInterface(s->Sym())) out << " heading " << p->m_nHeadSize;
    out << " separator";
    if (ISSymbol* line = pool->GetLineSym()) Points(out, line);
    else out << " none";
  }
  if (SSymSwimGroup* group = SSymSwimGroup::FromInterface(s->Sym())) out << " heading " << group->m_nHeadSize;
  if (SComWrap<ISSwimlane> lane(s->Sym()); !lane.IsNull()) {
    out << " separator";
    if (ISSymbol* line = lane->GetColnSym()) Points(out, line);
    else out << " none";
  }
}

}  // namespace whole_dump_detail

// The live symbols of `diagram` at every depth, owners before their
// members, as text: the canonical dump with the rest of each symbol's
// state on its line. Objects are named as the canonical dump names them.
inline std::string WholeDump(SRepObject* diagram, TObjectNames& names) {
  std::ostringstream out;
  canonical_dump_detail::Walk(out, diagram, 0, names, &whole_dump_detail::More);
  return out.str();
}

// A difference between two whole dumps of one diagram: the field (the
// rectangle, the points, a label...), the class of the symbol whose line
// holds it and, for a symbol inside another, that one's class; and both
// lines.
struct WholeDumpDifference {
  std::string field, cls, ownerClass;
  // For the points of a link, the classes of the symbols its ends are on
  // ("-" for a free end).
  std::string endClasses[2];
  std::string want, got;
  // "points of a 11SSymLinkSym from a 8SSymText to a 11SSymLinkSym inside a 9SSymGroup"
  std::string Kind() const {
    std::string ends;
    if (!endClasses[0].empty() || !endClasses[1].empty())
      ends = " from a " + endClasses[0] + " to a " + endClasses[1];
    return field + " of a " + cls + ends + (ownerClass.empty() ? std::string() : " inside a " + ownerClass);
  }
};

namespace whole_dump_detail {

// A dump line cut at the names of its fields (the first word of each),
// field by field; a field met twice (a font) gathers both.
inline std::map<std::string, std::string> Fields(const std::string& line) {
  static const std::pair<const char*, const char*> kFields[] = {
      {" flags ", "flags"},       {" pen ", "pen"},           {" line ", "corner style"}, {" arrows ", "arrows"},
      {" fill ", "fill"},         {" brush ", "brush"},       {" shadow ", "shadow"},     {" text ", "text style"},
      {" keep ", "keep flags"},   {" font ", "font"},         {" \"", "text"},            {" owner ", "owner"},
      {" points", "points"},      {" end0 ", "source end"},   {" end1 ", "destination end"},
      {" links", "links"},        {" answers ", "rectangle it answers"},
      {" label0 ", "centre label"}, {" label1 ", "source label"}, {" label2 ", "destination label"},
      {" vertical ", "orientation"}, {" heading ", "heading"}, {" separator", "separator"}};
  // Where each field starts. The symbol's own text, quoted, comes before
  // its owner and may hold a field's name: nothing inside it starts one.
  std::vector<std::pair<std::size_t, std::string>> starts;
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos) return {};
  const std::size_t rect = line.find(" (", indent);
  starts.emplace_back(indent, "class");
  if (rect != std::string::npos) starts.emplace_back(rect, "rectangle");
  std::size_t textFrom = line.find(" \"", indent), textTo = std::string::npos;
  if (textFrom != std::string::npos && textFrom < line.find(" owner ", indent)) {
    textTo = line.find("\" owner ", textFrom + 2);
    starts.emplace_back(textFrom, "text");
  } else {
    textFrom = std::string::npos;
  }
  for (const auto& [name, field] : kFields) {
    if (std::string(field) == "text") continue;
    for (std::size_t p = line.find(name, indent); p != std::string::npos; p = line.find(name, p + 1))
      if (textFrom == std::string::npos || p < textFrom || (textTo != std::string::npos && p > textTo))
        starts.emplace_back(p, field);
  }
  std::sort(starts.begin(), starts.end());
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1].first : line.size();
    out[starts[i].second] += line.substr(starts[i].first, end - starts[i].first);
  }
  return out;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The class on a line, and the name it gives its symbol.
inline std::pair<std::string, std::string> NameAndClass(const std::string& line) {
  std::istringstream words(line);
  std::string name, cls;
  words >> name >> cls;
  return {name, cls};
}

}  // namespace whole_dump_detail

// Every difference between two whole dumps of a diagram, field by field, in
// the order of the lines; when the dumps hold other numbers of symbols, one
// difference of the field "count of symbols" at the first line that differs.
inline std::vector<WholeDumpDifference> WholeDumpDifferences(const std::string& want, const std::string& got) {
  using namespace whole_dump_detail;
  const std::vector<std::string> a = Lines(want), b = Lines(got);
  std::map<std::string, std::string> classes;  // by name
  for (const std::string& l : a) classes.insert(NameAndClass(l));
  std::vector<WholeDumpDifference> out;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string la = i < a.size() ? a[i] : "(none)", lb = i < b.size() ? b[i] : "(none)";
    if (la == lb) continue;
    const auto [name, cls] = NameAndClass(la);
    const std::map<std::string, std::string> fa = Fields(la), fb = Fields(lb);
    const std::string otherName = NameAndClass(lb).first;
    std::string ownerClass;
    if (la.find_first_not_of(' ') != 0)
      if (auto owner = fa.find("owner"); owner != fa.end()) ownerClass = classes[owner->second.substr(7)];
    if (a.size() != b.size() || name != otherName || cls != NameAndClass(lb).second ||
        la.find_first_not_of(' ') != lb.find_first_not_of(' ')) {
      WholeDumpDifference d;
      d.field = "count of symbols";
      d.cls = cls;
      d.ownerClass = ownerClass;
      d.want = la;
      d.got = lb;
      out.push_back(d);
      break;
    }
    std::set<std::string> names;
    for (const auto& [f, v] : fa) names.insert(f);
    for (const auto& [f, v] : fb) names.insert(f);
    // In the order the fields stand on the line.
    std::vector<std::pair<std::size_t, std::string>> differing;
    for (const std::string& f : names) {
      auto x = fa.find(f), y = fb.find(f);
      if (x != fa.end() && y != fb.end() && x->second == y->second) continue;
      const std::size_t at = x != fa.end() ? la.find(x->second) : lb.find(y->second);
      differing.emplace_back(at, f);
    }
    std::sort(differing.begin(), differing.end());
    for (const auto& [at, f] : differing) {
      WholeDumpDifference d;
      d.field = f;
      d.cls = cls;
      d.ownerClass = ownerClass;
      d.want = la;
      d.got = lb;
      if (f == "points")
        for (int e = 0; e < 2; ++e) {
          auto end = fa.find(e ? "destination end" : "source end");
          d.endClasses[e] = end == fa.end() ? "-" : classes[end->second.substr(6)];
        }
      if (!d.endClasses[0].empty() && d.endClasses[0] == "-" && d.endClasses[1] == "-") d.endClasses[0] = d.endClasses[1] = "";
      out.push_back(d);
    }
  }
  return out;
}
