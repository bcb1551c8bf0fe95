// Every setter and every method of the faces, on every symbol class, beside
// the changes a lockout holds back. The classes come from the class table,
// their attributes from their property maps, the methods from the faces they
// answer: scripts/check-face-methods.py (run by CI, and planted with
// methods of its own by tests/scripts/check_face_methods_test.py) checks
// that every method every face of the library declares (and every face of
// the platform a class of the library implements) has its row in a row
// table of a heldback*_test.cpp file of this folder that a test runs through
// the test kit's runner, or its place, with the reason, in
// heldback_places*.h. Each row is found out, by calling it in a lockout, to
// hold its change back or to store it at once; one that stores at once must
// first make what the lockout holds back, so that the held-back changes land
// before it as they do when the same setters are given directly. The rows of
// every table in this folder, the stages of their own included, go through
// the test kit's one runner (RowRunner, in support/heldback_scene.h).
#include "heldback_places_window.h"
#include "heldback_rows.h"
#include "support/host_keep.h"
#include "sym/symbol/symsolid.h"

using namespace heldback;

namespace heldback {
// The named setters of the symbol interfaces, and the setters of a class
// that neither an interface nor an attribute reaches, each with two values.
std::vector<Setter> HeldBackRows(const SString& png) {
  auto color = [](int turn) { return SSymColor(turn ? 0x00C000 : 0x800080); };
  using S = Scene;
  std::vector<Setter> rows = {
      Named<ISSymPen>("ISSymPen::SetPen",
                      [=](ISSymPen* f, S&, int t) { f->SetPen(SSymPen(t ? 2 : 1, t ? 40 : 7, color(t)), 1); }),
      Named<ISSymShadow>("ISSymShadow::SetShadow", [=](ISSymShadow* f, S&, int t) { f->SetShadow(SSymBrush(color(t)), 1); }),
      Named<ISSymShadow>("ISSymShadow::SetShadowStyle", [](ISSymShadow* f, S&, int t) { f->SetShadowStyle(t ? 3 : 2, 1); }),
      Named<ISSymBrush>("ISSymBrush::SetBrush",
                        [=](ISSymBrush* f, S&, int t) { f->SetBrush(SSymBrush(t ? 3 : 2, t + 1, color(t)), 1); }),
      Named<ISSymBrush>("ISSymBrush::SetFillMode", [](ISSymBrush* f, S& s, int) { f->SetFillMode(s.fresh["fill"]); }),
      Named<ISSymBrush>("ISSymBrush::SetBackgroundPictureID", [](ISSymBrush* f, S& s, int) {
        f->SetBackgroundPictureID(s.source->GetBackgroundPictureID());
      }),
      Named<ISSymBrush>("ISSymBrush::SetBackgroundPicture", [](ISSymBrush* f, S& s, int) {
        f->SetBackgroundPicture(s.source->GetBackgroundPicture());
      }),
      Named<ISSymBrush>("ISSymBrush::SetBackgroundPictureFile", [png](ISSymBrush* f, S&, int) { f->SetBackgroundPictureFile(png); }),
      Named<ISSymAdjust>("ISSymAdjust::SetAdjust", [](ISSymAdjust* f, S& s, int) { f->SetAdjust(!s.fresh["adjusted"], 1); }),
      Named<ISSymCustomShape>("ISSymCustomShape::SetKeepAspect",
                              [](ISSymCustomShape* f, S& s, int) { f->SetKeepAspect(!s.fresh["aspect"]); }),
      Named<ISSymCustomShape>("ISSymCustomShape::SetKeepCenter",
                              [](ISSymCustomShape* f, S& s, int) { f->SetKeepCenter(!s.fresh["center"]); }),
      Named<ISSymCustomShape>("ISSymCustomShape::SetKeepSize",
                              [](ISSymCustomShape* f, S& s, int) { f->SetKeepSize(!s.fresh["size"]); }),
      Named<ISSymCustomShape>("ISSymCustomShape::SetCustomPictureType", [](ISSymCustomShape* f, S& s, int t) {
        f->SetCustomPictureType(s.fresh["picture type"] + 1 + t);
      }),
      Named<ISSymCustomShape>("ISSymCustomShape::SetCustomTextMode", [](ISSymCustomShape* f, S& s, int t) {
        f->SetCustomTextMode(s.fresh["text mode"] + 1 + t);
      }),
      Named<ISSymCustomShape>("ISSymCustomShape::SetCustomPictureID", [](ISSymCustomShape* f, S& s, int) {
        f->SetCustomPictureID(s.source->GetCustomPictureID());
      }),
      Named<ISSymCustomShape>("ISSymCustomShape::SetCustomPicture", [](ISSymCustomShape* f, S& s, int) {
        f->SetCustomPicture(s.source->GetCustomPicture());
      }),
      Named<ISSymCustomShape>("ISSymCustomShape::SetCustomPictureFile",
                              [png](ISSymCustomShape* f, S&, int) { f->SetCustomPictureFile(png); }),
      // (Shape 1 is the first predefined symbol picture.)
      Named<ISSymCustomShape>("ISSymCustomShape::SetCustomShapeType",
                              [](ISSymCustomShape* f, S&, int t) { f->SetCustomShapeType(t ? 1 : 2); }),
      Named<ISSymFont>("ISSymFont::SetFont", [](ISSymFont* f, S&, int t) {
        f->SetFont(SSymFont(SString(u"Arial"), 10 + t, t ? SSymFont::Bold : SSymFont::Italic), 1);
      }),
      Named<ISSymFont>("ISSymFont::SetFontColor", [=](ISSymFont* f, S&, int t) { f->SetFontColor(color(t), 1); }),
      Named<ISSymFont>("ISSymFont::SetFontStyle",
                       [](ISSymFont* f, S&, int t) { f->SetFontStyle(t ? SSymFont::Bold : SSymFont::Italic, 1); }),
      Named<ISSymFont>("ISSymFont::SetTextStyle", [](ISSymFont* f, S&, int t) { f->SetTextStyle(t ? 0x1021 : 0x1025, 1); }),
      Named<ISSymText>("ISSymText::SetText", [](ISSymText* f, S&, int t) { f->SetText(SString(t ? u"Orders" : u"Lines"), 1); }),
      // Corner styles, which route a link anew and give a line its corner
      // form (a curve, which routes nothing, hid a link routed twice); a
      // link with bends, where routing twice shows, is probed in
      // heldback_route_test.cpp.
      Named<ISSymLine>("ISSymLine::SetLineStyle",
                       [](ISSymLine* f, S& s, int t) { f->SetLineStyle(s.fresh["line style"] == 2 - t ? 1 + t : 2 - t, 1); }),
      Named<ISSymPolyline>("ISSymPolyline::SetArrow", [](ISSymPolyline* f, S&, int t) { f->SetArrow(t ? 2 : 1, t ? 9 : 8, 1); }),
      Named<ISSymPolyline>("ISSymPolyline::SetListPt", [](ISSymPolyline* f, S& s, int t) {
        SSymListPt pts = s.freshPoints;
        for (int i = 0; i < pts.GetCount(); ++i) pts[i].y += 300 * (t + 1);
        f->SetListPt(pts, 1, 0);
      }),
      Named<ISSymLink>("ISSymLink::InverseLink", [](ISSymLink* f, S&, int) { f->InverseLink(); }),
      Named<ISSymLink>("ISSymLink::SetAttachPoint", [](ISSymLink* f, S& s, int t) {
        if (s.freshPoints.GetCount() == 0) return;
        SSymPoint end = s.freshPoints[s.freshPoints.GetCount() - 1];
        end.y += 300 * (t + 1);
        f->SetAttachPoint(1, end, 1);
      }),
      Named<ISSymbol>("ISSymbol::ProtectSymbol", [](ISSymbol* f, S& s, int) { f->ProtectSymbol(s.fresh["protected"] ? 0 : 1); }),
      Named<ISSymbol>("ISSymbol::Show", [](ISSymbol* f, S& s, int) { f->Show(s.fresh["hidden"] ? 1 : 0); }),
      Named<ISSymbol>("ISSymbol::MoveBy",
                      [](ISSymbol* f, S&, int t) { f->MoveBy(SSymSize(300 * (t + 1), -200 * (t + 1)), 1); }),
      Named<ISSymbol>("ISSymbol::SetFormat", [](ISSymbol* f, S& s, int) {
        SSymFormatEx format;
        s.source->Sym()->GetFormat(format);
        f->SetFormat(format);
      }),
      Named<ISSymbol>("ISSymbol::CopySymAttributes",
                      [](ISSymbol* f, S& s, int) { f->CopySymAttributes(s.source->Sym(), 0); }),
      // The picture, OLE and metafile symbols' keep flags, of their class.
      Named<SSymBlob>("SSymBlob::SetKeepAspect", [](SSymBlob* f, S& s, int) { f->SetKeepAspect(!s.fresh["aspect"]); }),
      Named<SSymBlob>("SSymBlob::SetKeepCenter", [](SSymBlob* f, S& s, int) { f->SetKeepCenter(!s.fresh["center"]); }),
      Named<SSymBlob>("SSymBlob::SetKeepSize", [](SSymBlob* f, S& s, int) { f->SetKeepSize(!s.fresh["size"]); }),
  };
  for (auto family : {SymbolRows, OwnerRows, DiagramRows})
    for (Setter& row : family(png)) rows.push_back(std::move(row));
  return rows;
}
}  // namespace heldback

// The tests of one class (a parameter: its index in the class table).
class HeldBack : public HeldBackScenes, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    HeldBackScenes::SetUp();
    m_cls = GetParam();
  }
  // The implementers' notes list, per class, the setters that store at
  // once: a bullet "- `Class`: the attributes `A`, `B`; `ISFace::Setter`,
  // ..." (wrapped), in the section of setters that store at once. The
  // bullet names exactly the setters found to store at once.
  static void ExpectTheNotesName(const std::string& cls, const std::set<std::string>& stored) {
    std::ifstream notes(std::string(KV_SOURCE_DIR) + "/docs/implementers.md");
    ASSERT_TRUE(notes) << "docs/implementers.md";
    const std::string head = "- `" + cls + "`:";
    std::string line, bullet;
    bool in = false;
    while (std::getline(notes, line)) {
      if (in && (line.rfind("  ", 0) != 0 || line.rfind("- ", 0) == 0)) break;
      if (line.rfind(head, 0) == 0) in = true;
      if (in) bullet += line.substr(line.rfind("  ", 0) == 0 ? 2 : 0) + " ";
    }
    std::set<std::string> named;
    for (std::size_t at = bullet.find('`', head.size()); at != std::string::npos;) {
      const std::size_t end = bullet.find('`', at + 1);
      if (end == std::string::npos) break;
      const std::string word = bullet.substr(at + 1, end - at - 1);
      named.insert(word.find("::") != std::string::npos ? word : "attribute " + word);
      at = bullet.find('`', end + 1);
    }
    if (named == stored) return;
    // The bullet as it should read, wrapped as the notes are.
    std::vector<std::string> attrs, faces;
    for (const std::string& n : stored)
      (n.rfind("attribute ", 0) == 0 ? attrs : faces).push_back("`" + (n.rfind("attribute ", 0) == 0 ? n.substr(10) : n) + "`");
    std::string want = head + (attrs.empty() ? "" : " the attributes");
    auto add = [&](const std::vector<std::string>& words, const char* last) {
      for (std::size_t i = 0; i < words.size(); ++i) want += " " + words[i] + (i + 1 < words.size() ? "," : last);
    };
    add(attrs, faces.empty() ? "." : ";");
    add(faces, ".");
    std::string wrapped, row;
    std::istringstream words(want);
    for (std::string w; words >> w;) {
      if (!row.empty() && row.size() + 1 + w.size() > 100) {
        wrapped += row + "\n";
        row = "  ";
      }
      row += (row.empty() || row == "  " ? "" : " ") + w;
    }
    wrapped += row;
    ADD_FAILURE() << "docs/implementers.md does not name the setters of " << cls
                  << " that store at once as the code has them; the bullet should read:\n"
                  << wrapped;
  }
};

// Every setter of the class, through the test kit's runner of rows: called
// in a lockout that holds changes of the symbol and of another symbol back,
// a setter that stores its change at once has first made what the lockout
// held back, before it stored anything. Every setter that applies to the
// class, applied alone, leaves what it leaves given directly, and abandoned
// alone leaves nothing (one that changes nothing in the lockout must change
// nothing given directly); every one that makes a step, held back in the
// lockout or stored at once (a link's inversion, an end's point), given
// directly and undone, leaves the scene as it was made, but those whose step
// keeps records of part of their change by their definition (kUndoneInPart;
// one that stores at once with no record makes no step). Then every setter that stores at once beside the first setter
// that holds its change back and meets it (the two given directly leave
// another scene in the other order), before it and after it: the applied
// lockout leaves the scene as the same setters given directly, each in a
// step of its own, and so do its undo and redo; an abandoned one leaves it
// as those steps given and undone.
TEST_P(HeldBack, EverySetterKeepsItsPlaceBesideWhatALockoutHoldsBack) {
  std::unique_ptr<Scene> probe = Place();
  if (!probe->symbol) GTEST_SKIP() << "an abstract class, or no symbol of its own";
  const std::vector<Setter> rows = SettersOf(*probe);
  probe.reset();
  const std::size_t n = rows.size();
  RowRunner runner(
      Maker(),
      {.everyRowApplies = false, .everyRowChanges = false, .undo = RowRuns::Stepped, .undoneInPart = kUndoneInPart});
  const std::string& fresh = runner.AsMade();
  std::vector<std::set<std::pair<int, int>>> touched(n);
  std::vector<std::size_t> heldBack, atOnce;
  for (std::size_t i = 0; i < n; ++i) {
    const RowResult result = runner.Run(rows[i]);
    if (result.way != Way::HeldBack && result.way != Way::AtOnce) continue;
    (result.way == Way::HeldBack ? heldBack : atOnce).push_back(i);
    touched[i] = Touched(fresh, result.given);
  }
  for (std::size_t x : atOnce)
    for (std::size_t h : heldBack) {
      bool shared = false;
      for (const auto& place : touched[h]) shared |= touched[x].count(place) != 0;
      if (!shared) continue;
      if (Given({Call{h, 0}, Call{x, 1}}) == Given({Call{x, 1}, Call{h, 0}})) continue;
      const Setter& held = rows[h];
      runner.RunBeside(rows[x], 1, Beside(held.name + " held back", [&held](Stage& s) { held.call(s, 0); }));
      break;
    }
  std::set<std::string> stored;
  for (std::size_t x : atOnce) stored.insert(rows[x].name);
  ExpectTheNotesName(g_symClasses[GetParam()].name, stored);
}

INSTANTIATE_TEST_SUITE_P(Classes, HeldBack, ::testing::Range(0, static_cast<int>(SYMCLS_Count)),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(g_symClasses[info.param].name);
                         });

// Every row of the table applies to the scene of at least one class, so
// that the class test probes it somewhere (a row whose call never applies
// would stand in the table and probe nothing). Each row is called on each
// class's scene in a lockout that is then abandoned, until one applies.
TEST_F(HeldBackScenes, EveryRowAppliesToTheSceneOfAClass) {
  // (Two rows apply only to a line given a label first: SymbolScenes
  // probes them there.)
  const std::set<std::string> elsewhere = {"ISSymSubSink::OnSubSymMove", "ISSymSubSink::OnSubSymResize"};
  std::vector<std::string> unmet;
  for (const Setter& row : HeldBackRows(m_png))
    if (!elsewhere.count(row.name)) unmet.push_back(row.name);
  for (m_cls = 0; m_cls < SYMCLS_Count && !unmet.empty(); ++m_cls) {
    std::unique_ptr<Scene> scene = Place();
    if (!scene->symbol) continue;
    for (const Setter& row : HeldBackRows(m_png)) {
      if (std::find(unmet.begin(), unmet.end(), row.name) == unmet.end()) continue;
      SRepLockoutContext lockout(scene->Session());
      if (row.call(*scene, 1)) unmet.erase(std::find(unmet.begin(), unmet.end(), row.name));
    }
  }
  EXPECT_TRUE(unmet.empty()) << "rows that apply to no class: " << ::testing::PrintToString(unmet);
}

// The pairs a user met, each a held-back setter and a setter of its facet
// that stores at once, in one lockout: the applied lockout leaves what the
// same two leave given directly (a pool's width 3 held back, then a pen of
// width 40 stored at once: applied, the width 3 was made over the pen).
TEST_F(HeldBackScenes, ThePairsAUserMetKeepTheirOrder) {
  auto attr = [](LONG id, SRepVariant v) { return [id, v](Scene& s) { s.symbol->SetAttribute(id, v); }; };
  struct Row {
    const char* name;
    int cls;
    Change heldBack, atOnce;
  };
  const std::vector<Row> rows = {
      {"a pool's line width, then a pen", SYMCLS_SSymSwimLane,
       [](Scene& s) { dynamic_cast<SSymBasePen*>(s.symbol)->SetLineWidth(3); },
       [](Scene& s) { static_cast<ISSymPen*>(dynamic_cast<SSymBasePen*>(s.symbol))->SetPen(SSymPen(1, 40, SSymColor(0)), 1); }},
      {"a polyline's corner style attribute, then its corner style", SYMCLS_SSymPolyline,
       attr(SymAttr::LineStyle, SRepVariant::Long(2)),
       [](Scene& s) { SComWrap<ISSymLine>(s.symbol->Sym())->SetLineStyle(3, 1); }},
      {"a box's custom text mode attribute, then its custom text mode", SYMCLS_SSymRectangle,
       attr(SymAttr::CustomTextMode, SRepVariant::Long(2)),
       [](Scene& s) { SComWrap<ISSymCustomShape>(s.symbol->Sym())->SetCustomTextMode(3); }},
      {"a box's custom picture by file, then no custom picture type", SYMCLS_SSymRectangle,
       [this](Scene& s) { SComWrap<ISSymCustomShape>(s.symbol->Sym())->SetCustomPictureFile(m_png); },
       [](Scene& s) { SComWrap<ISSymCustomShape>(s.symbol->Sym())->SetCustomPictureType(0); }},
      {"a polyline's arrowheads attribute, then an arrowhead", SYMCLS_SSymPolyline,
       [](Scene& s) { SComWrap<ISSymPolyline>(s.symbol->Sym())->SetListPt(s.freshPoints, 1, 0); },
       [](Scene& s) { SComWrap<ISSymPolyline>(s.symbol->Sym())->SetArrow(2, 9, 1); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_cls = row.cls;
    for (const auto& changes : {std::vector<Change>{row.heldBack, row.atOnce}, std::vector<Change>{row.atOnce, row.heldBack}})
      ExpectLockoutAsGivenDirectly(changes);
  }
}

// A host keeps what a setter that stores at once replaces, as a change made,
// before it calls the setter (support/host_keep.h), and the setter first
// makes what the lockout holds back. Given directly, undone and redone, the
// changes leave what they made; applied in a lockout, undone and redone,
// what they leave given directly (each row's changes a step of their own).
// - A box made transparent, its pen's style held back, then made opaque:
//   the changes the second setter made went in behind the host's records,
//   so the undo took them back first and the records kept, for the redo,
//   what the stored transparency had left; the redo turned the hollow brush
//   solid (the pen's record gives the fill mode too).
// - A group's brush, its members a box and a line in another font: the
//   record kept of the group took the font the group reads from its first
//   member on its undo, which its redo gave the line.
// - A group given a glow shadow, then a width, in one step: the width was
//   worked out from the group's rectangle before the glow, which its
//   members' new style left to the step's end; in a lockout, whose shadow
//   step had ended first, from the rectangle after it.
TEST_F(HeldBackScenes, AHostsRecordsOfSettersThatStoreAtOnceAreUndoneAndRedoneAsGiven) {
  auto keep = [](Scene& s, const kvtest::Before& before) { kvtest::KeepBefore(s.Rep(), s.symbol, before); };
  auto transparent = [keep](bool on) {
    return [keep, on](Scene& s) {
      keep(s, kvtest::AttributeBefore(SymAttr::Transparent));
      keep(s, kvtest::FormatBefore(SSymFormatEx::FlagBrush));
      dynamic_cast<SSymSolid*>(s.symbol)->SetTransparentProp(on);
    };
  };
  const Change penStyle = [](Scene& s) { dynamic_cast<SSymBasePen*>(s.symbol)->SetPenStyle(2); };
  const Change brush = [keep](Scene& s) {
    keep(s, kvtest::FormatBefore(SSymFormatEx::FlagBrush));
    SComWrap<ISSymBrush>(s.symbol->Sym())->SetBrush(SSymBrush(SSymColor(0x1010EFu)), 1);
  };
  // A line in italics joins the group's box.
  const Change italicLine = [](Scene& s) {
    void* p = nullptr;
    ASSERT_EQ(s.Rep()->CreateObject(CLSID_SSymPolyline, IID_ISRepObject, &p), S_OK);
    auto* line = dynamic_cast<SSymPolyBase*>(SRepObject::FromInterface(static_cast<ISRepObject*>(p)));
    line->SetListPt(SSymListPt({SSymPoint(600, -600), SSymPoint(3000, -3000)}), 0, 0);
    EXPECT_EQ(SComWrap<ISSymOwner>(s.symbol->Sym())->Add(line->Sym()), S_OK);
    SComWrap<ISSymFont>(line->Sym())->SetFontStyle(SSymFont::Italic, 1);
    static_cast<ISRepObject*>(p)->Release();
  };
  const Change glowThenNarrower = [keep](Scene& s) {
    keep(s, kvtest::FormatBefore(SSymFormatEx::FlagShadowStyle));
    SComWrap<ISSymShadow>(s.symbol->Sym())->SetShadowStyle(2, 1);
    s.symbol->SetWidth(s.symbol->GetSize().x - 600);
  };
  struct Row {
    const char* name;
    int cls;
    Change prepare;
    std::vector<Change> changes;
  };
  const std::vector<Row> rows = {
      {"a box made transparent, its pen's style held back, made opaque", SYMCLS_SSymEllipse, nullptr,
       {transparent(true), penStyle, transparent(false)}},
      {"a group's brush, a line of another font among its members", SYMCLS_SSymGroup, italicLine, {brush}},
      {"a group's glow shadow, then its width", SYMCLS_SSymGroup, nullptr, {glowThenNarrower}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_cls = row.cls;
    m_prepare = row.prepare;
    const Played direct = ExpectLockoutAsGivenDirectlyOn(Maker(), OnStage(row.changes));
    EXPECT_EQ(DumpDifference(direct.made, direct.redone), "") << "given directly and redone";
  }
  m_prepare = nullptr;
}

// A link inverted in a lockout: its points turn and its ends swap together
// (the points turned at once while the ends waited in the lockout, so an
// abandoned lockout left the points reversed between the same ends, and
// the applied one's undo gave the ends back but not the points). Alone and
// beside a held-back move of its source box, from one box to another and
// from a box to itself (only the points turn).
TEST_F(HeldBackScenes, ALinkInvertedInALockoutComesBackWhole) {
  m_cls = SYMCLS_SSymLinkSym;
  const Change invert = [](Scene& s) { EXPECT_EQ(SComWrap<ISSymLink>(s.symbol->Sym())->InverseLink(), S_OK); };
  const Change moveSource = [](Scene& s) { s.ends[0]->MoveBy(SSymSize(0, 600), 1); };
  auto ends = [](Scene& s) {
    SComWrap<ISSymLink> link(s.symbol->Sym());
    std::string out;
    for (int end = 0; end < 2; ++end) {
      SComOut<ISSymbol> at;
      link->GetAttachSym(end, &at);
      SSymPoint pt;
      link->GetAttachPoint(pt, end);
      out += std::string(end ? " -> " : "") + (at.Get() == s.ends[0]->Sym() ? "a" : at.Get() == s.ends[1]->Sym() ? "b" : "?") +
             " " + std::to_string(pt.x) + "," + std::to_string(pt.y);
    }
    return out;
  };
  {
    SCOPED_TRACE("a link from one box to another, abandoned and applied");
    auto abandoned = Place();
    const std::string before = ends(*abandoned);
    EXPECT_EQ(before, "a 4800,1800 -> b 12000,1800");
    {
      SRepLockoutContext lockout(abandoned->Session());
      invert(*abandoned);
    }
    EXPECT_EQ(ends(*abandoned), before);
    auto applied = Place();
    {
      SRepLockoutContext lockout(applied->Session());
      invert(*applied);
      EXPECT_EQ(lockout.Apply(), S_OK);
    }
    EXPECT_EQ(ends(*applied), "b 12000,1800 -> a 4800,1800");
    ASSERT_EQ(applied->Rep()->Undo(), S_OK);
    EXPECT_EQ(ends(*applied), before);
  }
  for (bool self : {false, true}) {
    SCOPED_TRACE(self ? "a link from a box to itself" : "a link from one box to another");
    m_prepare = nullptr;
    if (self)
      m_prepare = [](Scene& s) {
        const SSymRect r = s.ends[0]->GetClipRect(0, 0);
        SComWrap<ISSymLink>(s.symbol->Sym())->AttachSym(1, s.ends[0]->Linkable(), SSymPoint(r.x2, (r.y1 + r.y2) / 2));
      };
    ExpectLockoutAsGivenDirectly({invert});
    ExpectLockoutAsGivenDirectly({moveSource, invert});
    ExpectLockoutAsGivenDirectly({invert, moveSource});
  }
}
