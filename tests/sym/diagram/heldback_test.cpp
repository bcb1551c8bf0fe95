// Every setter of every symbol class beside the changes a lockout holds
// back. The classes come from the class table, their attributes from their
// property maps, the named setters from the symbol interfaces they answer
// (tests/scripts/setter_rows_test.py checks that every setter those
// interfaces declare has its row here). Each setter is found out, by calling
// it in a lockout, to hold its change back or to store it at once; one that
// stores at once must first make what the lockout holds back, so that the
// held-back changes land before it as they do when the same setters are
// given directly.
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "support/canonical_dump.h"
#include "support/diagram_fixture.h"
#include "support/lockout_runs.h"
#include "support/picture_bytes.h"
#include "support/session_state.h"
#include "support/symbol_state.h"
#include "support/temp_files.h"
#include "sym/composite/symswim.h"
#include "sym/composite/symswimcoln.h"
#include "sym/composite/symswimpool.h"
#include "sym/foundation/sympropmap.h"
#include "sym/links/symlinkbase.h"
#include "sym/links/symlinksym.h"
#include "sym/links/sympolybase.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symstd.h"

namespace {

// The code and type of an attribute, as the class descriptions give them.
struct AttrInfo {
  const char* code = "?";
  SSymDesc::Type type{};
};

const AttrInfo& InfoOf(DWORD id) {
  static const std::map<DWORD, AttrInfo> infos = [] {
    std::map<DWORD, AttrInfo> m;
    for (const sym_detail::SSymMapRow& r : sym_detail::kMapRows)
      if (!r.classRow) m.emplace(r.id, AttrInfo{r.code, r.type});
    return m;
  }();
  static const AttrInfo none;
  auto it = infos.find(id);
  return it == infos.end() ? none : it->second;
}

// One symbol of a class in a diagram of a session of its own, with a box a
// link joins to it (where it takes links), a box that takes no part, and a
// box whose pictures and format other setters give.
class Scene {
 public:
  Scene(int cls, const SString& png, const SString& otherPng) {
    m_session = new SRepSession();
    m_session->AddRef();
    auto* d = new TPrefDiagram(static_cast<ISRepSession*>(m_session));
    d->AddRef();
    d->SetSession(m_session);
    diagram = d;
    d->m_swimlanes = 1;
    d->SetName(SString(u"Model"));  // (members entering a pool are arranged only in a named diagram)
    d->GetDispPrefPtr();  // (made when first asked for: made here, before any setter asks)
    symbol = New<SSymBase>(g_symClasses[cls].clsid);
    if (!symbol) return;
    // Made in a step of its own, as a host makes a scene: the links settle
    // on their symbols' outlines at its end.
    std::optional<SRepCreateContext> step(std::in_place, static_cast<ISRepSession*>(m_session));
    SComWrap<ISSymLink> link(symbol->Sym());
    SComWrap<ISSymPolyline> line(symbol->Sym());
    SComWrap<ISSymOwner> owner(symbol->Sym());
    if (!link.IsNull()) {
      SSymRectangle* a = PutBox(SSymRect(0, 3600, 4800, 0));
      SSymRectangle* b = PutBox(SSymRect(12000, 3600, 16800, 0));
      Join(dynamic_cast<SSymLinkBase*>(symbol), a, b);
      d->Add(symbol->Sym());
    } else if (!line.IsNull()) {
      line->SetListPt(SSymListPt({SSymPoint(0, 0), SSymPoint(6000, 3000), SSymPoint(9000, 0)}), 0, 0);
      d->Add(symbol->Sym());
    } else {
      symbol->InitialSymRect(SSymRect(0, 3600, 4800, 0));
      if (!owner.IsNull() && !dynamic_cast<SSymSwimLane*>(symbol)) owner->Add(Box(SSymRect(600, 3000, 3000, 600))->Sym());
      d->Add(symbol->Sym());
      auto* l = New<SSymLinkBase>(CLSID_SSymLinkSym);
      Join(l, PutBox(SSymRect(12000, 3600, 16800, 0)), symbol);  // (not placed where the symbol takes no link)
    }
    apart = PutBox(SSymRect(0, -6000, 4800, -9600));
    source = PutBox(SSymRect(12000, -6000, 16800, -9600));
    source->SetCustomPictureFile(otherPng);
    source->SetBackgroundPictureFile(otherPng);
    source->SetLineWidth(3);
    source->SetFillColor(0x0000C0);
    (void)png;
    // Every symbol ready as a tool or a first paint leaves it.
    for (SRepObject* o : m_own)
      if (auto* b = dynamic_cast<SSymBase*>(o); b && !(b->m_state & SSymBase::StateInitialized)) b->InitialSym(b->Sym());
    step.reset();
    m_madeSteps = m_session->GetUndoCount();
    // What the setters' values are worked out from: the scene as made, so
    // that a setter gives the same value in a lockout and outside it.
    for (const SPropertyMap* m = symbol->GetPropertyMap(); m; m = m->base ? m->base() : nullptr)
      for (const SPropertyEntry* e = m->entries; e && e->id; ++e) {
        SRepVariant v;
        if (!freshAttrs.count(e->id) && symbol->GetAttribute(static_cast<LONG>(e->id), &v) == S_OK)
          freshAttrs[e->id] = v;
      }
    ISSymbol* sym = symbol->Sym();
    fresh["protected"] = sym->IsProtected();
    fresh["hidden"] = sym->IsHidden();
    if (SComWrap<ISSymBrush> f(sym); !f.IsNull()) fresh["fill"] = f->GetFillMode();
    if (SComWrap<ISSymAdjust> f(sym); !f.IsNull()) fresh["adjusted"] = f->IsAdjusted();
    if (SComWrap<ISSymCustomShape> f(sym); !f.IsNull()) {
      fresh["aspect"] = f->GetKeepAspect();
      fresh["center"] = f->GetKeepCenter();
      fresh["size"] = f->GetKeepSize();
      fresh["picture type"] = f->GetCustomPictureType();
      fresh["text mode"] = f->GetCustomTextMode();
    }
    if (auto* b = dynamic_cast<SSymBlob*>(symbol)) {
      fresh["aspect"] = b->GetKeepAspect();
      fresh["center"] = b->GetKeepCenter();
      fresh["size"] = b->GetKeepSize();
    }
    if (SComWrap<ISSymLine> f(sym); !f.IsNull()) fresh["line style"] = f->GetLineStyle();
    if (SComWrap<ISSymPolyline> f(sym); !f.IsNull()) f->GetListPt(freshPoints);
  }
  ~Scene() {
    {
      SCurrentContextChange outside(static_cast<ISRepSession*>(m_session), nullptr);
      for (SRepObject* o : m_own) {
        if (auto* l = dynamic_cast<SSymLinkBase*>(o); l && !l->IsDeleted()) {
          l->DetachEnd(0);
          l->DetachEnd(1);
        }
        // (A lane's and a pool's separators hold their collections.)
        ISSymbol* separator = nullptr;
        if (auto* lane = dynamic_cast<SSymSwim*>(o)) separator = lane->GetColnSym();
        if (auto* pool = dynamic_cast<SSymSwimLane*>(o)) separator = pool->GetLineSym();
        if (SSymSwimColn* c = SSymSwimColn::FromInterface(separator)) c->ReleaseAll();
      }
    }
    for (auto it = m_own.rbegin(); it != m_own.rend(); ++it) (*it)->Release();
    diagram->Release();
    m_session->Release();
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  ISRepSession* Session() { return m_session; }
  // The steps made since the scene was.
  int Steps() const { return m_session->GetUndoCount() - m_madeSteps; }
  SRepSession* Rep() { return m_session; }

  // The scene's state read with no lockout laid over it (what the objects
  // store), or as it stands: the invariants' faults, the canonical dump and
  // every attribute of every object (a line an object, in the order of their
  // text, so that two scenes compare whatever their addresses).
  std::string Stored() {
    SCurrentContextChange outside(static_cast<ISRepSession*>(m_session), nullptr);
    return Now();
  }
  std::string Now() {
    std::string out = SessionState::Check(diagram, m_seen);
    TObjectNames names;
    out += CanonicalDump(diagram, names);
    const SessionState state = SessionState::Take(diagram, m_seen);
    std::vector<std::string> lines;
    for (const auto& [o, obj] : state.objects) lines.push_back(typeid(*o).name() + AttributesText(*obj));
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) out += "\n" + line;
    return out;
  }

  TPrefDiagram* diagram = nullptr;
  SSymBase* symbol = nullptr;
  SSymRectangle* apart = nullptr;
  SSymRectangle* source = nullptr;
  std::map<DWORD, SRepVariant> freshAttrs;
  std::map<std::string, LONG> fresh;
  SSymListPt freshPoints;

 private:
  template <class T>
  T* New(REFCLSID clsid) {
    void* p = nullptr;
    if (m_session->CreateObject(clsid, IID_ISRepObject, &p) != S_OK || !p) return nullptr;
    auto* obj = static_cast<ISRepObject*>(p);
    m_own.push_back(SRepObject::FromInterface(obj));
    return dynamic_cast<T*>(SRepObject::FromInterface(obj));
  }
  SSymRectangle* Box(const SSymRect& r) {
    auto* b = New<SSymRectangle>(CLSID_SSymRectangle);
    b->m_rect = r;
    return b;
  }
  SSymRectangle* PutBox(const SSymRect& r) {
    SSymRectangle* b = Box(r);
    diagram->Add(b->Sym());
    return b;
  }
  // Joins a link from a to b (an arrowhead at b's end); false where the
  // ends take no link.
  bool Join(SSymLinkBase* l, SSymBase* a, SSymBase* b) {
    const SSymRect ra = a->GetClipRect(0, 0), rb = b->GetClipRect(0, 0);
    const SSymPoint pa((ra.x1 + ra.x2) / 2, (ra.y1 + ra.y2) / 2), pb((rb.x1 + rb.x2) / 2, (rb.y1 + rb.y2) / 2);
    l->DelSymArrow(3);
    l->ListPt = SSymListPt({pa, pb});
    if (l->AttachSym(0, a->Linkable(), pa) != S_OK || l->AttachSym(1, b->Linkable(), pb) != S_OK) return false;
    l->SetArrow(8, 8, 0);
    if (l->IsDeleted() || !l->Sym()) return false;
    if (SComOut<ISSymOwner> o; l->Sym()->GetOwner(&o) != S_OK || !o) diagram->Add(l->Sym());
    return true;
  }

  SRepSession* m_session = nullptr;
  int m_madeSteps = 0;
  std::vector<SRepObject*> m_own;
  std::set<SRepObject*> m_seen;
};

// A setter of a symbol: a name, and its call with the `turn`th of its
// values (0 or 1); the call answers false where the symbol does not answer
// the setter.
struct Setter {
  std::string name;
  std::function<bool(Scene&, int turn)> call;
};

// A value of an attribute's type other than `now`.
SRepVariant OtherValue(DWORD id, const SRepVariant& now, int turn, const SString& png) {
  const AttrInfo& info = InfoOf(id);
  SRepVariant v;
  const LONG bump = turn + 1;
  switch (info.type) {
    case SSymDesc::T_BOOL: v.SetBOOL(!now.GetBOOL()); break;
    case SSymDesc::T_SMALL:
    case SSymDesc::T_INT: v = SRepVariant::Long(now.GetLONG() + bump); break;
    case SSymDesc::T_FLAGS:
      v.SetFLAGS(now.GetFLAGS() ^ (turn ? SSymBase::FlagProtected : SSymBase::FlagTransparent));
      break;
    case SSymDesc::T_TEXT:
    case SSymDesc::T_STR: {
      const std::string code = info.code;
      if (code.find("PictureFile") != std::string::npos) v.SetTEXT(png);
      else if (code == "FontName") v.SetTEXT(SString(turn ? u"Arial,14,B" : u"Arial,10,I"));
      else v.SetTEXT(now.GetAsText() + SString(turn ? u"b" : u"a"));
      break;
    }
    case SSymDesc::T_RECT: {
      SRep_Rect r = now.GetRECT();
      r.x1 += 600 * bump;
      r.x2 += 900 * bump;
      r.y1 -= 300 * bump;
      v.SetRECT(r);
      break;
    }
    case SSymDesc::T_PT: {
      SRep_Point pt = now.GetPOINT();
      pt.x += 600 * bump;
      pt.y += 300 * bump;
      v.SetPOINT(pt);
      break;
    }
    default: break;  // (identifiers, blobs, point lists: the named setters give them)
  }
  return v;
}

// The attributes of a symbol that can be set, as setters.
std::vector<Setter> AttributeSetters(SSymBase* symbol, const SString& png) {
  std::vector<DWORD> ids;
  for (const SPropertyMap* m = symbol->GetPropertyMap(); m; m = m->base ? m->base() : nullptr)
    for (const SPropertyEntry* e = m->entries; e && e->id; ++e)
      if (e->CanSet() && e->id != SymAttr::CDAT && e->id != SymAttr::MDAT &&
          std::find(ids.begin(), ids.end(), e->id) == ids.end())
        ids.push_back(e->id);
  std::vector<Setter> out;
  for (DWORD id : ids)
    out.push_back(Setter{std::string("attribute ") + InfoOf(id).code, [id, png](Scene& s, int turn) {
                           auto now = s.freshAttrs.find(id);
                           if (now == s.freshAttrs.end()) return false;
                           const SRepVariant value = OtherValue(id, now->second, turn, png);
                           if (value.IsEmpty()) return false;
                           s.symbol->SetAttribute(static_cast<LONG>(id), value);
                           return true;
                         }});
  return out;
}

// A named setter of an interface or a class: applies to a symbol that
// answers it.
template <class I>
Setter Named(std::string name, std::function<void(I*, Scene&, int)> call) {
  return Setter{std::move(name), [call](Scene& s, int turn) {
                  I* face = nullptr;
                  if constexpr (std::is_base_of_v<IUnknown, I> && !std::is_base_of_v<SRepObject, I>) {
                    SComWrap<I> wrap(s.symbol->Sym());
                    face = wrap.Get();
                  } else {
                    face = dynamic_cast<I*>(s.symbol);
                  }
                  if (!face) return false;
                  call(face, s, turn);
                  return true;
                }};
}

// The named setters of the symbol interfaces, and the setters of a class
// that neither an interface nor an attribute reaches, each with two values.
std::vector<Setter> NamedSetters(const SString& png) {
  auto color = [](int turn) { return SSymColor(turn ? 0x00C000 : 0x800080); };
  auto fonts = [](ISSymFonts* f, const std::function<void(const SSymFonts&)>& give, LONG size, LONG style) {
    SSymLstFonts all;
    f->GetFonts(&all);
    if (all.GetCount() == 0) return;
    SSymFonts e = all.GetAt(0);
    e.m_font = SSymFont(SString(u"Arial"), size, style);
    give(e);
  };
  using S = Scene;
  return {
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
      Named<ISSymFonts>("ISSymFonts::SetFont", [=](ISSymFonts* f, S&, int t) {
        fonts(f, [&](const SSymFonts& e) { f->SetFont(e.m_name, e, 1); }, 12 + t, SSymFont::Bold);
      }),
      Named<ISSymFonts>("ISSymFonts::CopyFont", [=](ISSymFonts* f, S&, int t) {
        fonts(f, [&](const SSymFonts& e) { f->CopyFont(e.m_name, e, 1); }, 12 + t, SSymFont::Italic);
      }),
      Named<ISSymFonts>("ISSymFonts::SetFontsColor", [=](ISSymFonts* f, S&, int t) { f->SetFontsColor(color(t)); }),
      Named<ISSymText>("ISSymText::SetText", [](ISSymText* f, S&, int t) { f->SetText(SString(t ? u"Orders" : u"Lines"), 1); }),
      Named<ISSymLine>("ISSymLine::SetLineStyle",
                       [](ISSymLine* f, S& s, int t) { f->SetLineStyle(s.fresh["line style"] == 2 + t ? 3 + t : 2 + t, 1); }),
      Named<ISSymPolyline>("ISSymPolyline::SetArrow", [](ISSymPolyline* f, S&, int t) { f->SetArrow(t ? 2 : 1, t ? 9 : 8, 1); }),
      Named<ISSymPolyline>("ISSymPolyline::SetListPt", [](ISSymPolyline* f, S& s, int t) {
        SSymListPt pts = s.freshPoints;
        for (int i = 0; i < pts.GetCount(); ++i) pts[i].y += 300 * (t + 1);
        f->SetListPt(pts, 1, 0);
      }),
      Named<ISSymLink>("ISSymLink::SetAttachPoint", [](ISSymLink* f, S& s, int t) {
        if (s.freshPoints.GetCount() == 0) return;
        SSymPoint end = s.freshPoints[s.freshPoints.GetCount() - 1];
        end.y += 300 * (t + 1);
        f->SetAttachPoint(1, end, 1);
      }),
      Named<ISSymbol>("ISSymbol::ProtectSymbol", [](ISSymbol* f, S& s, int) { f->ProtectSymbol(s.fresh["protected"] ? 0 : 1); }),
      Named<ISSymbol>("ISSymbol::Show", [](ISSymbol* f, S& s, int) { f->Show(s.fresh["hidden"] ? 1 : 0); }),
      Named<ISSymbol>("ISSymbol::MoveBy", [](ISSymbol* f, S&, int t) { f->MoveBy(SSymSize(300 * (t + 1), 0), 1); }),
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
}

// How a setter treats its change in a lockout.
enum class Way { None, HeldBack, AtOnce };

// A pending record of the test's own: when the lockout makes it, it notes
// what the scene stores at that moment.
class TMarkAction final : public SRepActionBase {
 public:
  explicit TMarkAction(std::function<void()> made) : m_made(std::move(made)) {}
  HRESULT Execute() override { return S_OK; }
  bool MakeChange(HRESULT& hr) override {
    m_made();
    hr = S_OK;
    return true;
  }

 private:
  std::function<void()> m_made;
};

// One setter of a sequence: which, and with which of its values.
struct Call {
  std::size_t setter;
  int turn;
};
enum class Giving { Directly, Applied, Abandoned };
using Played = LockoutRun;

}  // namespace

// Scenes of one class (m_cls, its index in the class table) and the
// changes given to them.
class HeldBackScenes : public DiagramFixture {
 protected:
  using Change = std::function<void(Scene&)>;
  void SetUp() override {
    DiagramFixture::SetUp();
    m_png = m_dir.Name("picture.png");
    m_otherPng = m_dir.Name("other.png");
    ASSERT_TRUE(kvtest::WriteBytes(m_png.ToUtf8(), kvtest::PngBytes(4, 4, 0xFF2080C0u)));
    ASSERT_TRUE(kvtest::WriteBytes(m_otherPng.ToUtf8(), kvtest::PngBytes(6, 3, 0xFFC08020u)));
  }
  std::unique_ptr<Scene> Place() { return std::make_unique<Scene>(m_cls, m_png, m_otherPng); }
  // The setters of the class: its attributes, then the named ones.
  std::vector<Setter> SettersOf(Scene& scene) {
    std::vector<Setter> out = AttributeSetters(scene.symbol, m_png);
    for (Setter& named : NamedSetters(m_png)) out.push_back(std::move(named));
    return out;
  }

  // Calls the i-th setter with its second value in a lockout that holds
  // back changes of the symbol and of another box, the first of them a mark
  // that notes what the scene stores when the lockout makes it. The setter
  // holds its change back, stores it at once, or changes nothing; one that
  // stores at once must have made what was held back before it stored
  // anything (answered in `fault` otherwise).
  Way Probe(std::size_t i, std::string& name, std::string& fault) {
    auto scene = Place();
    Setter setter = SettersOf(*scene)[i];
    name = setter.name;
    SRepLockoutContext lockout(scene->Session());
    auto* ctx = static_cast<SRepContext*>(lockout.GetContext());
    std::optional<std::string> atMaking;
    ctx->AddAction(std::make_unique<TMarkAction>([&] { atMaking = scene->Stored(); }));
    SRepVariant date;
    date.SetDATE(7);
    scene->symbol->SetAttribute(SymAttr::MDAT, date);
    scene->apart->MoveBy(SSymSize(600, 0), 1);
    const int pending = PendingCount(ctx);
    const std::string stored = scene->Stored();
    if (!setter.call(*scene, 1)) return Way::None;
    const std::string after = scene->Stored();
    if (after != stored) {
      if (!atMaking) fault = "left what the lockout holds back pending";
      else if (*atMaking != stored) fault = "stored before it made what the lockout holds back: " + DumpDifference(stored, *atMaking);
      return Way::AtOnce;
    }
    return PendingCount(ctx) > (atMaking ? 0 : pending) ? Way::HeldBack : Way::None;
  }
  static int PendingCount(SRepContext* ctx) {
    int n = 0;
    for (int i = 0; i < ctx->GetActionCount(); ++i) n += ctx->IsDone(i) ? 0 : 1;
    return n;
  }

  // The setters' calls as changes.
  std::vector<Change> Changes(const std::vector<Call>& calls) {
    std::vector<Change> out;
    for (const Call& c : calls) out.push_back([this, c](Scene& s) { SettersOf(s)[c.setter].call(s, c.turn); });
    return out;
  }

  // The changes given to a fresh scene: directly (each in a step of its
  // own), in a lockout applied, or in one abandoned; the scene after them,
  // after their undo and after their redo.
  Played Play(const std::vector<Change>& changes, Giving giving) {
    auto scene = Place();
    SRepSession* rep = scene->Rep();
    Played p;
    if (giving == Giving::Directly) {
      for (const Change& c : changes) {
        SRepCreateContext step(scene->Session());
        c(*scene);
      }
    } else {
      SRepLockoutContext lockout(scene->Session());
      for (const Change& c : changes) c(*scene);
      if (giving == Giving::Applied) {
        EXPECT_EQ(lockout.Apply(), S_OK);
      }
    }
    p.made = scene->Now();
    p.steps = scene->Steps();
    for (int i = 0; i < p.steps; ++i) EXPECT_EQ(rep->Undo(), S_OK);
    p.undone = scene->Now();
    for (int i = 0; i < p.steps; ++i) EXPECT_EQ(rep->Redo(), S_OK);
    p.redone = scene->Now();
    return p;
  }
  // The scene after the calls given directly (no undo or redo).
  std::string Given(const std::vector<Call>& calls) {
    auto scene = Place();
    std::vector<Setter> setters = SettersOf(*scene);
    for (const Call& c : calls) {
      SRepCreateContext step(scene->Session());
      setters[c.setter].call(*scene, c.turn);
    }
    return scene->Now();
  }
  // The changes applied in a lockout against the same given directly, their
  // undo and redo, and abandoned against given and undone.
  void ExpectLockoutAsGivenDirectly(const std::vector<Change>& changes) {
    ::ExpectLockoutAsGivenDirectly(Play(changes, Giving::Directly), Play(changes, Giving::Applied),
                                   Play(changes, Giving::Abandoned));
  }
  // The places (line, word) where two dumps differ.
  static std::set<std::pair<int, int>> Touched(const std::string& a, const std::string& b) {
    std::set<std::pair<int, int>> out;
    std::istringstream la(a), lb(b);
    std::string x, y;
    for (int line = 0;; ++line) {
      // Read both, so a dump longer than the other still counts its lines.
      const bool more_a = static_cast<bool>(std::getline(la, x));
      const bool more_b = static_cast<bool>(std::getline(lb, y));
      if (!more_a && !more_b) break;
      std::istringstream wa(x), wb(y);
      std::string u, v;
      for (int word = 0;; ++word) {
        const bool word_a = static_cast<bool>(wa >> u);
        const bool word_b = static_cast<bool>(wb >> v);
        if (!word_a && !word_b) break;
        if (u != v) out.emplace(line, word);
        u.clear();
        v.clear();
      }
      x.clear();
      y.clear();
    }
    return out;
  }

  kvtest::TempDir m_dir{"kvheldback"};
  SString m_png, m_otherPng;
  int m_cls = 0;
};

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

// Every setter of the class, called in a lockout that holds changes of the
// symbol and of another symbol back: a setter that stores its change at
// once has first made what the lockout held back, before it stored
// anything. A setter that holds its change back, applied alone, leaves what
// it leaves given directly. Then every setter that stores at once beside
// the first setter that holds its change back and meets it (the two given
// directly leave another scene in the other order), before it and after
// it: the applied lockout leaves the scene as the same setters given
// directly, each in a step of its own, and so do its undo and redo; an
// abandoned one leaves it as those steps given and undone.
TEST_P(HeldBack, EverySetterKeepsItsPlaceBesideWhatALockoutHoldsBack) {
  std::unique_ptr<Scene> probe = Place();
  if (!probe->symbol) return;  // (an abstract class, the diagram, a picture: no symbol of its own)
  const std::string fresh = probe->Now();
  const std::size_t n = SettersOf(*probe).size();
  probe.reset();
  std::vector<std::string> names(n);
  std::vector<Way> ways(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string fault;
    ways[i] = Probe(i, names[i], fault);
    EXPECT_EQ(fault, "") << names[i];
  }
  std::vector<std::set<std::pair<int, int>>> touched(n);
  std::vector<std::size_t> heldBack, atOnce;
  const std::string cls = g_symClasses[GetParam()].name;
  for (std::size_t i = 0; i < n; ++i) {
    if (ways[i] == Way::None) continue;
    (ways[i] == Way::HeldBack ? heldBack : atOnce).push_back(i);
    const std::vector<Call> alone{Call{i, ways[i] == Way::HeldBack ? 0 : 1}};
    touched[i] = Touched(fresh, Given(alone));
    if (ways[i] == Way::HeldBack) {
      SCOPED_TRACE(names[i] + ", held back alone");
      ExpectLockoutAsGivenDirectly(Changes(alone));
    }
  }
  for (std::size_t x : atOnce)
    for (std::size_t h : heldBack) {
      bool shared = false;
      for (const auto& place : touched[h]) shared |= touched[x].count(place) != 0;
      if (!shared) continue;
      const std::vector<Call> heldBackFirst{Call{h, 0}, Call{x, 1}}, atOnceFirst{Call{x, 1}, Call{h, 0}};
      if (Given(heldBackFirst) == Given(atOnceFirst)) continue;
      for (const auto& calls : {heldBackFirst, atOnceFirst}) {
        SCOPED_TRACE(names[calls[0].setter] + ", then " + names[calls[1].setter]);
        ExpectLockoutAsGivenDirectly(Changes(calls));
      }
      break;
    }
  std::set<std::string> stored;
  for (std::size_t x : atOnce) stored.insert(names[x]);
  ExpectTheNotesName(cls, stored);
}

INSTANTIATE_TEST_SUITE_P(Classes, HeldBack, ::testing::Range(0, static_cast<int>(SYMCLS_Count)),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(g_symClasses[info.param].name);
                         });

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
