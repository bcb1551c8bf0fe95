// Scenes for the tests of what a lockout holds back: the stage every table
// of them runs on (Stage), one symbol of a class of the class table in a
// diagram of a session of its own (Scene), the setters and methods of the
// faces as rows (Row: a name, a call on a stage with one of two values, the
// changes held back beside it), the probe that finds out how a row treats
// its change in a lockout, the runs that give changes directly, in a lockout
// applied and in one abandoned, for comparing, and the one runner every
// table's rows go through (RowRunner), whatever stage they take.
//
// The class table's rows come from the test program that uses the kit:
// HeldBackRows answers them all, whatever file of the program holds them.
#pragma once

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <type_traits>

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
#include "sym/shapes/sympicturefile.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symstd.h"

namespace heldback {

// The code and type of an attribute, as the class descriptions give them.
struct AttrInfo {
  const char* code = "?";
  SSymDesc::Type type{};
};

inline const AttrInfo& InfoOf(DWORD id) {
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

// What the probe and the runs ask of a scene, whatever it holds: its
// session, its whole state as text, a symbol of it whose change the probe
// holds back and one apart from the rest that the probe moves.
class Stage {
 public:
  virtual ~Stage() = default;
  virtual ISRepSession* Session() = 0;
  // The state as it stands: every object, a line each, in an order that
  // two stages made alike share whatever their addresses.
  virtual std::string Now() = 0;
  virtual SSymBase* HeldSymbol() = 0;
  virtual SSymBase* ApartSymbol() = 0;

  SRepSession* Rep() { return static_cast<SRepSession*>(Session()); }
  // The state with no lockout laid over it: what the objects store.
  std::string Stored() {
    SCurrentContextChange outside(Session(), nullptr);
    return Now();
  }
  // The steps made since the stage was made (MarkMade at its end).
  int Steps() { return Rep()->GetUndoCount() - m_madeSteps; }
  void MarkMade() { m_madeSteps = Rep()->GetUndoCount(); }

 private:
  int m_madeSteps = 0;
};

using StageMaker = std::function<std::unique_ptr<Stage>()>;
using StageChange = std::function<void(Stage&)>;

namespace detail {
// The stage a call of a row or a change takes (its first parameter, a
// reference to a Stage or a class of one) and what it answers.
template <class M>
struct Callee;
template <class C, class R, class St, class... A>
struct Callee<R (C::*)(St&, A...) const> {
  using Stage = St;
  using Result = R;
};
template <class C, class R, class St, class... A>
struct Callee<R (C::*)(St&, A...)> : Callee<R (C::*)(St&, A...) const> {};
template <class F>
using CalleeOf = Callee<decltype(&F::operator())>;
}  // namespace detail

// A change a lockout holds back, given beside a row (see RowRunner): first,
// then the row; the row, then it; or in both orders, each a run of its own.
// `what` names it in the runs' traces. Made from a call on a stage of any
// class (`[](PoolStage& p) {...}`), given the stage it is made for.
struct Beside {
  enum Order { First, Last, Both };
  std::string what;
  StageChange change;
  Order order = Both;

  Beside() = default;
  template <class F>
  Beside(std::string what, F change, Order order = Both)
      : what(std::move(what)), change(OnStage(std::move(change))), order(order) {}

  template <class F>
  static StageChange OnStage(F f) {
    using St = typename detail::CalleeOf<F>::Stage;
    return [f = std::move(f)](Stage& s) mutable {
      auto* stage = dynamic_cast<St*>(&s);
      if (!stage) {
        ADD_FAILURE() << "a held-back change given to a stage it is not made for";
        return;
      }
      f(*stage);
    };
  }
};

// A row of the tables of methods beside what a lockout holds back: a
// method's name, its call on a stage with the `turn`th of its values (0 or
// 1), answering false where it does not apply to the stage, and the changes
// held back beside it, its own (those of its family the runner adds). Made
// from a call on a stage of any class (`[](PoolStage& p, int t) {...}`),
// answering whether it applies or nothing (it applies to every stage of its
// class); it applies to no stage of another class.
struct Row {
  std::string name;
  std::function<bool(Stage&, int turn)> call;
  std::vector<Beside> beside;

  Row() = default;
  template <class F>
  Row(std::string name, F call) : name(std::move(name)), call(OnStage(std::move(call))) {}
  // A row with one change held back beside it, in both orders.
  template <class F, class B>
  Row(std::string name, F call, B heldBack) : Row(std::move(name), std::move(call)) {
    beside.emplace_back("its held-back change", std::move(heldBack));
  }

  template <class F>
  static std::function<bool(Stage&, int)> OnStage(F f) {
    using St = typename detail::CalleeOf<F>::Stage;
    using R = typename detail::CalleeOf<F>::Result;
    return [f = std::move(f)](Stage& s, int turn) mutable -> bool {
      auto* stage = dynamic_cast<St*>(&s);
      if (!stage) return false;
      if constexpr (std::is_void_v<R>) {
        f(*stage, turn);
        return true;
      } else {
        return static_cast<bool>(f(*stage, turn));
      }
    };
  }
};

// The objects reached from the diagram and those `seen` holds (which the
// ones reached join), a line each after a line break: its class and every
// attribute, in the order of their text. An object gone holds no state and
// has no line: one a lockout made and abandoned is never met again, one a
// step made and undone is.
inline std::string ObjectLines(SRepObject* diagram, std::set<SRepObject*>& seen) {
  const SessionState state = SessionState::Take(diagram, seen);
  std::vector<std::string> lines;
  for (const auto& [o, obj] : state.objects)
    if (!obj->deleted) lines.push_back(typeid(*o).name() + AttributesText(*obj));
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += "\n" + line;
  return out;
}

// Lets go of what holds the objects of a scene to each other, so that
// releasing them frees them: each link lets go of its ends (an end symbol
// holds the link and the link holds it), a lane's and a pool's separator of
// their collections. Outside any context, so nothing is recorded.
inline void LetGoOfEachOther(const std::vector<SRepObject*>& objects) {
  for (SRepObject* o : objects) {
    if (auto* l = dynamic_cast<SSymLinkBase*>(o); l && !l->IsDeleted()) {
      l->DetachEnd(0);
      l->DetachEnd(1);
    }
    ISSymbol* separator = nullptr;
    if (auto* lane = dynamic_cast<SSymSwim*>(o)) separator = lane->GetColnSym();
    if (auto* pool = dynamic_cast<SSymSwimLane*>(o)) separator = pool->GetLineSym();
    if (SSymSwimColn* c = SSymSwimColn::FromInterface(separator)) c->ReleaseAll();
  }
}

// One symbol of a class in a diagram of a session of its own, with a box a
// link joins to it (where it takes links), a box that takes no part, and a
// box whose pictures and format other setters give.
class Scene : public Stage {
 public:
  Scene(int cls, const SString& png, const SString& otherPng) : cls(cls) {
    m_session = new SRepSession();
    m_session->AddRef();
    auto* d = new TPrefDiagram(static_cast<ISRepSession*>(m_session));
    d->AddRef();
    d->SetSession(m_session);
    diagram = d;
    d->m_swimlanes = 1;
    d->SetName(SString(u"Model"));  // (members entering a pool are arranged only in a named diagram)
    d->GetDispPrefPtr();  // (made when first asked for: made here, before any setter asks)
    // The diagram and the picture file are no symbols: a box of the
    // diagram stands in, whose change the probe holds back, and the rows of
    // their faces act on the diagram and on a picture file the box shows.
    const bool record = cls == SYMCLS_SSymDiagram || cls == SYMCLS_SSymPictureFile;
    symbol = New<SSymBase>(record ? CLSID_SSymRectangle : g_symClasses[cls].clsid);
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
      ends[0] = a;
      ends[1] = b;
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
    if (cls == SYMCLS_SSymDiagram) {
      loose = Box(SSymRect(6000, 9600, 10800, 6000));  // of the session, in no diagram
      m_seen.insert(loose);  // (in every dump, in the diagram or not)
      SComWrap<ISSymText>(symbol->Sym())->SetText(SString(u"Orders and the billing of every order"), 0);
    }
    if (cls == SYMCLS_SSymPictureFile) {
      // As a host keeps a picture: a picture file of the session holds its
      // bytes under an identifier (fixed, so that scenes made alike share
      // it), and the box shows it by that identifier.
      auto* file = New<SSymPictureFile>(CLSID_SSymPictureFile);
      pictureFile = file->Face();
      m_seen.insert(file);
      pictureFile->SetName(SString(u"bands"));
      pictureFile->SetPictureID(kPictureId);
      pictureFile->SetPictureType(SPictureInfo::ptBitmap);
      pictureFile->SetContent(SBlob(kvtest::PngBytes(5, 3, 0xFF40A060u)));
      SComWrap<ISSymCustomShape>(symbol->Sym())->SetCustomPictureID(kPictureId);
    }
    // Every symbol ready as a tool or a first paint leaves it.
    for (SRepObject* o : m_own)
      if (auto* b = dynamic_cast<SSymBase*>(o); b && !(b->m_state & SSymBase::StateInitialized)) b->InitialSym(b->Sym());
    step.reset();
    MarkMade();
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
      // Every link the diagram holds now lets go of its ends, the scene's
      // own and those a host or a command made: each end symbol holds the
      // link and the link holds it, and a pair left so keeps the diagram,
      // its spatial index and the index's notices alive after the scene.
      std::set<SRepObject*> reached;
      SessionState::Take(diagram, reached);
      std::vector<SRepObject*> all(m_own);
      for (SRepObject* o : reached)
        if (std::find(m_own.begin(), m_own.end(), o) == m_own.end()) all.push_back(o);
      LetGoOfEachOther(all);
    }
    for (auto it = m_own.rbegin(); it != m_own.rend(); ++it) (*it)->Release();
    diagram->Release();
    m_session->Release();
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  ISRepSession* Session() override { return m_session; }
  SSymBase* HeldSymbol() override { return symbol; }
  SSymBase* ApartSymbol() override { return apart; }
  // Counts an object among those every dump shows, whether the diagram
  // reaches it or not (a copy, made in a lockout whose insertion into the
  // diagram an abandon drops, is shown deleted as its undo leaves it).
  void See(SRepObject* object) { m_seen.insert(object); }
  // Gives the scene more, in a step of its own, as part of what it is made
  // of: the steps counted from then on leave it out.
  void Prepare(const std::function<void(Scene&)>& more) {
    {
      SRepCreateContext step(static_cast<ISRepSession*>(m_session));
      more(*this);
    }
    MarkMade();
  }

  // The invariants' faults, the canonical dump and every attribute of
  // every object (see ObjectLines).
  std::string Now() override {
    std::string out = SessionState::Check(diagram, m_seen);
    TObjectNames names;
    out += CanonicalDump(diagram, names);
    return out + ObjectLines(diagram, m_seen) + RecordState();
  }

  const int cls;  // the class's index in the class table
  TPrefDiagram* diagram = nullptr;
  SSymBase* symbol = nullptr;
  SSymRectangle* apart = nullptr;
  SSymRectangle* source = nullptr;
  SSymRectangle* ends[2] = {};  // the boxes a link of the scene joins
  SSymRectangle* loose = nullptr;  // the diagram's scene: a box in no diagram
  ISSymPictureFile* pictureFile = nullptr;  // the picture file's scene: the file the box shows
  // The identifier of the picture file's picture.
  static constexpr GUID kPictureId = MakeGUID("{4B1D0C3E-7F2A-4E55-9A61-2C8E0B7D5F13}");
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

  // What the diagram and a picture file keep beyond their attributes: the
  // diagram's page size and preferences, the picture a picture file holds.
  std::string RecordState() {
    std::string out;
    if (cls == SYMCLS_SSymDiagram) {
      SSymDispPref* prefs = diagram->HasDispPrefPtr() ? diagram->GetDispPrefPtr() : nullptr;
      out += "\ndiagram page size " + std::to_string(diagram->GetPgSize()) + ", preferences " +
             (prefs ? prefs->GetOptsText().ToUtf8() : std::string("none"));
    }
    if (pictureFile) {
      SString name, path;
      pictureFile->GetName(name);
      pictureFile->GetPath(path);
      SBlob content;
      const HRESULT read = pictureFile->GetContent(content);
      std::uint64_t hash = 1469598103934665603ull;
      for (const BYTE b : content.GetBytes()) hash = (hash ^ b) * 1099511628211ull;
      out += "\npicture file " + name.ToUtf8() + " type " + std::to_string(pictureFile->GetPictureType()) + " path " +
             path.ToUtf8() + " content " + std::to_string(read) + " " + std::to_string(content.GetSize()) + " " +
             std::to_string(hash);
    }
    return out;
  }

  SRepSession* m_session = nullptr;
  std::vector<SRepObject*> m_own;
  std::set<SRepObject*> m_seen;
};

// A setter of a symbol: a row on a scene (a name, and its call with the
// `turn`th of its values); the call answers false where the symbol does not
// answer the setter.
using Setter = Row;

// The row of `rows` named `name` (a failure, and a row that applies to no
// stage, where there is none).
inline Row RowOf(const std::vector<Row>& rows, const std::string& name) {
  for (const Row& row : rows)
    if (row.name == name) return row;
  ADD_FAILURE() << "no row " << name;
  return Row{name, [](Stage&, int) { return false; }};
}

// A value of an attribute's type other than `now`.
inline SRepVariant OtherValue(DWORD id, const SRepVariant& now, int turn, const SString& png) {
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
inline std::vector<Setter> AttributeSetters(SSymBase* symbol, const SString& png) {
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

// How a row treats its change in a lockout: it does not apply to the
// stage, applies and changes nothing there, holds its change back, or
// stores it at once.
enum class Way { None, Unchanged, HeldBack, AtOnce };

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

// The named rows of the faces and the classes, each with two values: defined
// by the test program that uses this kit.
std::vector<Setter> HeldBackRows(const SString& png);

inline int PendingCount(SRepContext* ctx) {
  int n = 0;
  for (int i = 0; i < ctx->GetActionCount(); ++i) n += ctx->IsDone(i) ? 0 : 1;
  return n;
}

// Calls `call` on a stage made afresh, in a lockout that holds back changes
// of the stage's held symbol and of the one apart, the first of them a mark
// that notes what the stage stores when the lockout makes it. The call
// holds its change back, stores it at once, or changes nothing; one that
// stores at once must have made what was held back before it stored
// anything (answered in `fault` otherwise). A call that answers false does
// not apply to the stage (Way::None).
inline Way ProbeInLockout(const StageMaker& make, const std::function<bool(Stage&)>& call, std::string& fault) {
  std::unique_ptr<Stage> stage = make();
  SRepLockoutContext lockout(stage->Session());
  auto* ctx = static_cast<SRepContext*>(lockout.GetContext());
  std::optional<std::string> atMaking;
  ctx->AddAction(std::make_unique<TMarkAction>([&] { atMaking = stage->Stored(); }));
  SRepVariant date;
  date.SetDATE(7);
  stage->HeldSymbol()->SetAttribute(SymAttr::MDAT, date);
  stage->ApartSymbol()->MoveBy(SSymSize(600, 0), 1);
  const int pending = PendingCount(ctx);
  const std::string stored = stage->Stored();
  if (!call(*stage)) return Way::None;
  const std::string after = stage->Stored();
  if (after != stored) {
    if (!atMaking) fault = "left what the lockout holds back pending";
    else if (*atMaking != stored) fault = "stored before it made what the lockout holds back: " + DumpDifference(stored, *atMaking);
    return Way::AtOnce;
  }
  return PendingCount(ctx) > (atMaking ? 0 : pending) ? Way::HeldBack : Way::Unchanged;
}

// The changes given to a stage made afresh: directly (each in a step of its
// own), in a lockout applied, or in one abandoned; the stage after them,
// after their undo and after their redo.
inline Played PlayOn(const StageMaker& make, const std::vector<StageChange>& changes, Giving giving) {
  std::unique_ptr<Stage> stage = make();
  SRepSession* rep = stage->Rep();
  Played p;
  if (giving == Giving::Directly) {
    for (const StageChange& c : changes) {
      SRepCreateContext step(stage->Session());
      c(*stage);
    }
  } else {
    SRepLockoutContext lockout(stage->Session());
    for (const StageChange& c : changes) c(*stage);
    if (giving == Giving::Applied) {
      EXPECT_EQ(lockout.Apply(), S_OK);
    }
  }
  p.made = stage->Now();
  p.steps = stage->Steps();
  for (int i = 0; i < p.steps; ++i) EXPECT_EQ(rep->Undo(), S_OK);
  p.undone = stage->Now();
  for (int i = 0; i < p.steps; ++i) EXPECT_EQ(rep->Redo(), S_OK);
  p.redone = stage->Now();
  return p;
}

// The changes applied in a lockout against the same given directly, their
// undo and redo, and abandoned against given and undone. Answers the
// changes given directly.
inline Played ExpectLockoutAsGivenDirectlyOn(const StageMaker& make, const std::vector<StageChange>& changes) {
  const Played direct = PlayOn(make, changes, Giving::Directly);
  ::ExpectLockoutAsGivenDirectly(direct, PlayOn(make, changes, Giving::Applied),
                                 PlayOn(make, changes, Giving::Abandoned));
  return direct;
}

// How a family of rows is run (see RowRunner).
struct RowRuns {
  // The turn the runs give a row (the probe gives it 1): 0 where the probe
  // found it to hold its change back and 1 otherwise (Probed), or the one
  // named.
  enum Turn { Probed, Zero, One } turn = Probed;
  // A row that does not apply to the family's stage fails (the class table's
  // rows apply to the classes that answer them).
  bool everyRowApplies = true;
  // A row that changes nothing in a lockout fails.
  bool everyRowChanges = true;
  // The rows that, given directly and undone, leave the stage as it was
  // made (else an abandoned lockout, compared with that, would pass for
  // right): every row, one that changes the stage with no step failing
  // (Every); every row that makes a step (Stepped), whether it holds its
  // change back in a lockout or stores it at once and records it (a link's
  // inversion, a deletion, a copy); but, in either, the rows named in
  // `undoneInPart`.
  enum Undo { Every, Stepped } undo = Stepped;
  // The rows (by name, or by the name their family's rows begin with,
  // before a space and the value they give) whose step, by their
  // definition, keeps records of only part of what they change, each with
  // the reason: left out of the check above. (A setter that stores at once
  // with no record makes no step and is not checked.)
  std::map<std::string, std::string> undoneInPart = {};
  bool UndoneInPart(const std::string& row) const {
    for (const auto& [name, reason] : undoneInPart)
      if (row == name || row.rfind(name + " ", 0) == 0) return true;
    return false;
  }
  // A dump of the stage after each call of a row, so that the objects it
  // makes stay in the stage's dumps from then on, wherever they go.
  bool dumpAfterCall = false;
  // The changes held back beside every row of the family, after the row's own.
  std::vector<Beside> beside = {};
};

// What the runner found of a row: how it treats its change in a lockout, and
// the stage after it alone given directly.
struct RowResult {
  Way way = Way::None;
  std::string given;
};

// The one runner of the rows of the tables beside what a lockout holds back,
// on stages `make` makes alike. Each row:
// - is called in a lockout that holds changes of the stage back (see
//   ProbeInLockout): it holds its change back, or stores it at once after
//   making what the lockout held back (no fault); it applies, and changes
//   something, where the family asks it to;
// - alone, and beside each change held back beside it (its own, then the
//   family's) in the orders that change asks, is applied in a lockout,
//   undone and redone against the same given directly, each in a step of its
//   own, and abandoned against those given and undone;
// - given directly and undone, leaves the stage as it was made, where the
//   family asks it to (RowRuns::undo, RowRuns::undoneInPart).
class RowRunner {
 public:
  explicit RowRunner(StageMaker make, RowRuns runs = {}) : m_make(std::move(make)), m_runs(std::move(runs)) {}

  // The stage as made (made once).
  const std::string& AsMade() {
    if (!m_asMade) m_asMade = m_make()->Now();
    return *m_asMade;
  }

  RowResult Run(const Row& row) {
    SCOPED_TRACE(row.name);
    RowResult out;
    std::string fault;
    out.way = ProbeInLockout(
        m_make,
        [&](Stage& s) {
          const bool applies = row.call(s, 1);
          if (applies && m_runs.dumpAfterCall) (void)s.Now();
          return applies;
        },
        fault);
    EXPECT_EQ(fault, "");
    if (out.way == Way::None) {
      EXPECT_FALSE(m_runs.everyRowApplies) << "the row does not apply to its stage";
      return out;
    }
    EXPECT_TRUE(!m_runs.everyRowChanges || out.way != Way::Unchanged) << "the row changes nothing on its stage";
    const int turn = m_runs.turn == RowRuns::Zero  ? 0
                     : m_runs.turn == RowRuns::One ? 1
                     : out.way == Way::HeldBack    ? 0
                                                   : 1;
    {
      // (A row that changes nothing in the lockout changes nothing given
      // directly either: a change dropped in a lockout shows here.)
      static const char* const kAlone[] = {"", "alone, changing nothing in a lockout", "alone, held back",
                                           "alone, stored at once"};
      SCOPED_TRACE(kAlone[static_cast<int>(out.way)]);
      const Played direct = Compare({Call(row, turn)});
      out.given = direct.made;
      if ((m_runs.undo == RowRuns::Every || direct.steps > 0) && !m_runs.UndoneInPart(row.name)) {
        EXPECT_EQ(DumpDifference(AsMade(), direct.undone), "") << "given directly and undone";
      }
    }
    for (const Beside& b : row.beside) Alongside(row, turn, b);
    for (const Beside& b : m_runs.beside) Alongside(row, turn, b);
    return out;
  }
  std::vector<RowResult> Run(const std::vector<Row>& rows) {
    std::vector<RowResult> out;
    for (const Row& row : rows) out.push_back(Run(row));
    return out;
  }

  // The row, with the `turn`th of its values, beside the held-back change in
  // the orders it asks.
  void RunBeside(const Row& row, int turn, const Beside& beside) {
    SCOPED_TRACE(row.name);
    Alongside(row, turn, beside);
  }

  // The changes applied, undone, redone and abandoned against the same given
  // directly (see ExpectLockoutAsGivenDirectlyOn); answers those given
  // directly.
  Played Compare(const std::vector<StageChange>& changes) { return ExpectLockoutAsGivenDirectlyOn(m_make, changes); }

 private:
  void Alongside(const Row& row, int turn, const Beside& beside) {
    if (beside.order != Beside::Last) {
      SCOPED_TRACE("after " + beside.what);
      Compare({beside.change, Call(row, turn)});
    }
    if (beside.order != Beside::First) {
      SCOPED_TRACE("before " + beside.what);
      Compare({Call(row, turn), beside.change});
    }
  }
  // The row's call as a change: it applies, and with the family's dump after it.
  StageChange Call(const Row& row, int turn) const {
    return [&row, turn, dump = m_runs.dumpAfterCall](Stage& s) {
      EXPECT_TRUE(row.call(s, turn)) << "the row does not apply to its stage";
      if (dump) (void)s.Now();
    };
  }

  StageMaker m_make;
  RowRuns m_runs;
  std::optional<std::string> m_asMade;
};

// Every row on stages `make` makes, as the family asks (see RowRunner).
inline std::vector<RowResult> ExpectRowsInTheirPlace(const StageMaker& make, const std::vector<Row>& rows,
                                                     RowRuns runs = {}) {
  return RowRunner(make, std::move(runs)).Run(rows);
}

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
  std::unique_ptr<Scene> Place() {
    auto scene = std::make_unique<Scene>(m_cls, m_png, m_otherPng);
    if (m_prepare && scene->symbol) scene->Prepare(m_prepare);
    return scene;
  }
  // The setters of the class: its attributes, then the named ones.
  std::vector<Setter> SettersOf(Scene& scene) {
    std::vector<Setter> out = AttributeSetters(scene.symbol, m_png);
    for (Setter& named : HeldBackRows(m_png)) out.push_back(std::move(named));
    return out;
  }

  // The setters' calls as changes.
  std::vector<Change> Changes(const std::vector<Call>& calls) {
    std::vector<Change> out;
    for (const Call& c : calls) out.push_back([this, c](Scene& s) { SettersOf(s)[c.setter].call(s, c.turn); });
    return out;
  }
  StageMaker Maker() {
    return [this]() -> std::unique_ptr<Stage> { return Place(); };
  }
  static std::vector<StageChange> OnStage(const std::vector<Change>& changes) {
    std::vector<StageChange> out;
    for (const Change& c : changes) out.push_back([c](Stage& s) { c(static_cast<Scene&>(s)); });
    return out;
  }
  Played Play(const std::vector<Change>& changes, Giving giving) { return PlayOn(Maker(), OnStage(changes), giving); }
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
    ExpectLockoutAsGivenDirectlyOn(Maker(), OnStage(changes));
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
  Change m_prepare;  // more of every scene Place() makes, when set
};

}  // namespace heldback
