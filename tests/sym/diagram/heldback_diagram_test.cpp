// The rows of the diagram faces' methods beside what a lockout holds back (see
// heldback_rows.h), and the scenes of their own that some of them need, whose
// rows go through the test kit's runner of rows as the class table's do.
#include <regex>

#include "heldback_places_diagram.h"
#include "heldback_rows.h"
#include "kvcore/sinteraction.h"
#include "kvcore/sstringtable.h"
#include "support/comp_fixture.h"
#include "support/temp_files.h"
#include "support/tree_fixture.h"
#include "support/view_fixture.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/sympropmap.h"
#include "sym/layout/symautolayout.h"
#include "sym/tools/symtracker.h"
#include "win/winspool.h"

namespace heldback {

namespace {
using S = Scene;

// A row of the diagram's face: applies in the diagram class's scene only,
// where it acts on the scene's diagram.
Setter OfDiagram(std::string name, std::function<void(ISSymDiagram*, S&, int)> call) {
  return Setter{std::move(name), [call](S& s, int turn) {
                  if (s.cls != SYMCLS_SSymDiagram) return false;
                  call(static_cast<ISSymDiagram*>(s.diagram), s, turn);
                  return true;
                }};
}

// A row of the picture file's face: applies in the picture file class's
// scene only, where it acts on the file the box shows.
Setter OfPictureFile(std::string name, std::function<void(ISSymPictureFile*, S&, int)> call) {
  return Setter{std::move(name), [call](S& s, int turn) {
                  if (!s.pictureFile) return false;
                  call(s.pictureFile, s, turn);
                  return true;
                }};
}

SString Text(int turn, const char16_t* a, const char16_t* b) { return SString(turn ? b : a); }
}  // namespace

std::vector<Setter> DiagramRows(const SString& png) {
  (void)png;
  using D = ISSymDiagram;
  return {
      // ---- the stored members, typed
      OfDiagram("ISSymDiagram::SetName", [](D* d, S&, int t) { d->SetName(Text(t, u"Orders", u"Billing")); }),
      OfDiagram("ISSymDiagram::SetCode", [](D* d, S&, int t) { d->SetCode(Text(t, u"ORD", u"BIL")); }),
      OfDiagram("ISSymDiagram::SetDesc", [](D* d, S&, int t) { d->SetDesc(Text(t, u"All orders", u"All bills")); }),
      OfDiagram("ISSymDiagram::SetNote", [](D* d, S&, int t) { d->SetNote(Text(t, u"Draft", u"Final")); }),
      OfDiagram("ISSymDiagram::SetComment", [](D* d, S&, int t) { d->SetComment(Text(t, u"Seen", u"Checked")); }),
      OfDiagram("ISSymDiagram::SetDispPrefSave",
                [](D* d, S& s, int t) {
                  SString text = s.diagram->GetDispPrefPtr()->GetOptsText();
                  text.Replace(SString(t ? u"TreeVert=No" : u"Grid size=0"),
                               SString(t ? u"TreeVert=Yes" : u"Grid size=300"));
                  d->SetDispPrefSave(text);
                }),
      OfDiagram("ISSymDiagram::SetScale", [](D* d, S&, int t) { d->SetScale(t ? 200 : 50); }),
      OfDiagram("ISSymDiagram::SetPaperSize",
                [](D* d, S&, int t) {
                  d->SetPaperSize(SRep_Point{8500 + 2500 * t, 11000});
                }),
      OfDiagram("ISSymDiagram::SetPaperSource", [](D* d, S&, int t) { d->SetPaperSource(2 + t); }),
      OfDiagram("ISSymDiagram::SetMargins",
                [](D* d, S&, int t) {
                  d->SetMargins(SRep_Rect{500 + 100 * t, 600, 700, 800});
                }),
      OfDiagram("ISSymDiagram::SetPgOrientation", [](D* d, S&, int t) { d->SetPgOrientation(1 + t); }),
      OfDiagram("ISSymDiagram::SetFlags", [](D* d, S&, int t) { d->SetFlags(1 << t); }),
      OfDiagram("ISSymDiagram::SetFoot", [](D* d, S&, int t) { d->SetFoot(Text(t, u"%PAGE%", u"- %PAGE% -")); }),
      OfDiagram("ISSymDiagram::SetHead", [](D* d, S&, int t) { d->SetHead(Text(t, u"%DIAGRAM%", u"%DATE%")); }),
      OfDiagram("ISSymDiagram::SetNmbr", [](D* d, S&, int t) { d->SetNmbr(Text(t, u"%ROW%", u"%COLUMN%")); }),
      OfDiagram("ISSymDiagram::SetSwimHeight", [](D* d, S&, int t) { d->SetSwimHeight(2400 + 600 * t); }),
      // ---- the computed members
      OfDiagram("ISSymDiagram::SetDispName", [](D* d, S&, int t) { d->SetDispName(Text(t, u"Shipping", u"Returns")); }),
      OfDiagram("ISSymDiagram::SetPgSize", [](D* d, S&, int t) { d->SetPgSize(5 + 4 * t); }),
      OfDiagram("ISSymDiagram::SetPgFormat", [](D* d, S&, int t) { d->SetPgFormat(1 + t); }),
      OfDiagram("ISSymDiagram::SetContent",
                [](D* d, S&, int t) {
                  const BYTE bytes[] = {1, 2, 3, static_cast<BYTE>(t)};
                  d->SetContent(SBlob(bytes, sizeof bytes));
                }),
      // ---- the symbols
      OfDiagram("ISSymDiagram::Add", [](D* d, S& s, int) { d->Add(s.loose->Sym()); }),
      OfDiagram("ISSymDiagram::Insert", [](D* d, S& s, int t) { d->Insert(t ? 0 : 2, s.loose->Sym()); }),
      OfDiagram("ISSymDiagram::MoveTo",
                [](D* d, S& s, int t) { d->MoveTo(s.symbol->Sym(), t ? 0 : d->GetCount() - 1); }),
      OfDiagram("ISSymDiagram::Remove", [](D* d, S& s, int) { d->Remove(s.apart->Sym()); }),
      OfDiagram("ISSymDiagram::AttachSymbol", [](D* d, S& s, int t) { d->AttachSymbol(s.loose->Sym(), t); }),
      OfDiagram("ISSymDiagram::AdjustSymbolToText",
                [](D* d, S& s, int t) { d->AdjustSymbolToText(s.symbol->Sym(), 1, t); }),
      OfDiagram("ISSymDiagram::CreateObject",
                [](D* d, S& s, int t) {
                  void* made = nullptr;
                  if (d->CreateObject(t ? CLSID_SSymEllipse : CLSID_SSymRectangle, &made, IID_ISRepObject, -1, -1,
                                      false) != S_OK ||
                      !made)
                    return;
                  // The scene's dumps keep the new symbol from now on, an abandoned
                  // lockout's too, which takes it back before its dump.
                  (void)s.Now();
                  static_cast<ISRepObject*>(made)->Release();
                }),
      // ---- the repository's check, the page setup and printing
      OfDiagram("ISSymDiagram::InternalAutoFix",
                [](D* d, S&, int) {
                  SStringTable messages;
                  d->InternalAutoFix(messages, 0);
                }),
      OfDiagram("ISSymDiagram::V6PageSetup", [](D* d, S&, int) { d->V6PageSetup(); }),
      OfDiagram("ISSymDiagram::GetPageSetup", [](D* d, S&, int) { d->GetPageSetup(); }),
      OfDiagram("ISSymDiagram::Print",
                [](D* d, S&, int) {
                  // Unattended, onto the spooler's printer in a folder of the row's own.
                  kvtest::TempDir folder("kvheldbackprint");
                  KvSetPrintFolder(folder.path.string());
                  {
                    SetInteractionMode unattended(SInteractionUnattended);
                    d->Print();
                  }
                  KvSetPrintFolder(std::string());
                }),
      // ---- automatic layout
      OfDiagram("ISSymDiagram::AutoLayout()", [](D* d, S&, int) { d->AutoLayout(); }),
      OfDiagram("ISSymDiagram::AutoLayout(short, short, bool)",
                [](D* d, S&, int t) { d->AutoLayout(static_cast<short>(-1), static_cast<short>(t), false); }),
      OfDiagram("ISSymDiagram::AutoLayout(SSymAutoLayoutParam&)",
                [](D* d, S&, int) {
                  SSymAutoLayoutParam param(d, nullptr, nullptr);
                  param.LoadDefaultOptions();
                  d->AutoLayout(param);
                }),
      // ---- the display preferences
      OfDiagram("ISSymDispPref::SetTreeOrientation",
                [](D*, S& s, int t) { s.diagram->GetDispPrefPtr()->SetTreeOrientation(1 + t); }),
      // ---- the picture file
      OfPictureFile("ISSymPictureFile::SetName",
                    [](ISSymPictureFile* f, S&, int t) { f->SetName(Text(t, u"stripes", u"dots")); }),
      OfPictureFile("ISSymPictureFile::SetPictureID",
                    [](ISSymPictureFile* f, S&, int t) {
                      f->SetPictureID(t ? MakeGUID("{0C7E5A21-3B94-4F08-8D1A-6E2F9B3C4D57}")
                                        : MakeGUID("{9A2D4E6F-1C3B-4A58-B7E9-0F1D2C3B4A65}"));
                    }),
      OfPictureFile("ISSymPictureFile::SetPictureType",
                    [](ISSymPictureFile* f, S&, int t) {
                      f->SetPictureType(t ? SPictureInfo::ptIcon : SPictureInfo::ptMetaFile);
                    }),
      OfPictureFile("ISSymPictureFile::SetPath",
                    [](ISSymPictureFile* f, S&, int t) { f->SetPath(Text(t, u"pictures/a.png", u"pictures/b.png")); }),
      OfPictureFile(
          "ISSymPictureFile::SetContent",
          [](ISSymPictureFile* f, S&, int t) { f->SetContent(SBlob(kvtest::PngBytes(3 + t, 7, 0xFFC02040u))); }),
      OfPictureFile(
          "ISSymPictureFile::SetPicture",
          [](ISSymPictureFile* f, S& s, int t) { f->SetPicture(t ? s.source->GetCustomPicture() : nullptr); }),
  };
}

}  // namespace heldback

// ---- stages of the diagram's own ---------------------------------------------------------------
// The methods that act on what the class test's scenes do not hold (model
// objects a host's diagram type makes symbols for, composites, pools and
// trees, preferences not yet made, a window), each on a stage of its own.
namespace {
using namespace heldback;

// The model objects' class of the repository tests, registered for the
// whole program.
const bool kNodesRegistered = (TNodeRegistry(), true);

// The symbol's content text, where a host keeps the editability of a
// composite's contents.
constexpr LONG kContentText = 0x020100BB;

// A symbol of a model object that keeps a content text, as a stored field.
class TContentSym : public TModelSym {
 public:
  using TModelSym::TModelSym;
  const SPropertyMap* GetPropertyMap() const override { return &propertyMap; }
  SString m_content;
  static SPropertyEntry entries[];
  static const SPropertyMap propertyMap;
};
SPropertyEntry TContentSym::entries[] = {
    {static_cast<DWORD>(kContentText), 0, SRepVT_TEXT, &SRepFieldOf<&TContentSym::m_content, SRepVT_TEXT>::field, 0,
     nullptr, nullptr},
    {0, 0, 0, nullptr, 0, nullptr, nullptr}};
const SPropertyMap TContentSym::propertyMap = {[]() -> const SPropertyMap* { return &SymMap::SSymBase::propertyMap; },
                                               TContentSym::entries};

// A composite that takes every symbol offered as one that belongs inside.
class TTakingComp : public TComp {
 public:
  using TComp::TComp;
  int CanAddAsChild(ISRepObject* candidate, LONG, const SString&) override { return candidate ? 1 : 0; }
  int GetChildType(ISSymbol* s) override { return s ? 3 : -1; }
  // A child leaves the owner it had, as a composite of the library's takes it.
  HRESULT Add(ISSymbol* s) override {
    if (const HRESULT hr = SSymTakeFromOtherOwners(s, SComWrap<ISRepObject, &IID_ISRepObject>(Sym()).Get()); FAILED(hr))
      return hr;
    return TComp::Add(s);
  }
};

// A tree node that names its tree parent, as a host's tree nodes do.
class TTreeNode : public TTreeSym {
 public:
  using TTreeSym::TTreeSym;
  ISSymbol* GetTreeParentSym() override { return Tree().GetParentSym(0); }
};

// Preferences that give the model objects' class composite behaviour.
class TBehavingPref : public TDispPref {
 public:
  using TDispPref::TDispPref;
  DWORD GetSymbolBehaviors(const GUID& clsid) override {
    return clsid == CLSID_TNode ? SSymDispPref::BehaviorComposite : 0;
  }
};

// A diagram type of a host as the tests make one, after the sample host's:
// a model object of the session gets a model symbol bound to it, around a
// point; a link object a link between the two symbols it is given; a copy
// takes its source's rectangle, moved, and its format. A symbol is added
// to the diagram when asked, kept otherwise. It makes its preferences with
// swimlanes and composite behaviour for the model objects, and has pools
// of its own.
class THostDiagram : public TPrefDiagram {
 public:
  explicit THostDiagram(ISRepSession* s) : TPrefDiagram(s) { m_swimlanes = 1; }
  HRESULT CreateDispPref() override {
    SetDispPrefPtr(new TBehavingPref(RepObject(), m_module, m_swimlanes));
    return S_OK;
  }
  ISSymbol* CreateSymbolForObject(ISRepObject* object, int x, int y, int add) override {
    TModelSym* s = Symbol(object, SSymRect(x - 2400, y + 1800, x + 2400, y - 1800));
    return s ? Place(s->Sym(), add) : nullptr;
  }
  ISSymbol* CreateLinkSymbolForObject(ISRepObject* link, ISSymbol* first, ISSymbol* second) override {
    SSymLinkBase* l = Link(link, first, second);
    return l ? Place(l->Sym(), 1) : nullptr;
  }
  ISSymbol* CopySymbolForObject(ISRepObject* object, ISSymbol* source, int add, const SSymSize& offset, int,
                                SRepMapObject*) override {
    if (!source) return nullptr;
    SSymRect r = source->GetClipRect(0, 0);
    r.OffsetRect(offset.cx, offset.cy);
    TModelSym* s = Symbol(object, r);
    if (!s) return nullptr;
    SSymFormatEx look;
    source->GetFormat(look);
    s->Sym()->SetFormat(look);
    return Place(s->Sym(), add);
  }
  ISSymbol* CopyLinkSymbolForObject(ISRepObject* object, ISSymbol* first, ISSymbol* second, ISSymLink* source,
                                    const SSymSize&) override {
    SSymLinkBase* l = source ? Link(object, first, second) : nullptr;
    if (!l) return nullptr;
    SSymFormatEx look;
    SComWrap<ISSymbol>(source)->GetFormat(look);
    l->Sym()->SetFormat(look);
    return Place(l->Sym(), 1);
  }
  ISSymbol* AttachObject(ISRepObject* object, const SSymPoint& centre, int) override {
    return CreateSymbolForObject(object, centre.x, centre.y, 1);
  }

  std::vector<SRepObject*> made;  // counted: what the diagram made, for the stage to let go of

 protected:
  int IsSupportSwimSymbol() override { return 1; }

 private:
  TModelSym* Symbol(ISRepObject* object, const SSymRect& r) {
    if (!object) return nullptr;
    auto* s = new TModelSym(static_cast<ISRepSession*>(GetSessionImpl()), r);
    s->AddRef();
    s->SetSession(GetSessionImpl());
    made.push_back(s);
    s->Collection(kShows)->Insert(object, -1);
    return s;
  }
  SSymLinkBase* Link(ISRepObject* object, ISSymbol* first, ISSymbol* second) {
    SSymBase* a = SSymBase::FromInterface(first);
    SSymBase* b = SSymBase::FromInterface(second);
    if (!object || !a || !b) return nullptr;
    void* p = nullptr;
    if (static_cast<ISRepSession*>(GetSessionImpl())->CreateObject(CLSID_SSymLinkSym, IID_ISRepObject, &p) != S_OK)
      return nullptr;
    auto* l = dynamic_cast<SSymLinkBase*>(SRepObject::FromInterface(static_cast<ISRepObject*>(p)));
    made.push_back(SRepObject::FromInterface(static_cast<ISRepObject*>(p)));
    const SSymPoint pa = a->GetClipRect(0, 0).GetCenter(), pb = b->GetClipRect(0, 0).GetCenter();
    l->ListPt = SSymListPt({pa, pb});
    l->AttachSym(0, a->Linkable(), pa);
    l->AttachSym(1, b->Linkable(), pb);
    l->Collection(kShows)->Insert(object, -1);
    return l;
  }
  ISSymbol* Place(ISSymbol* symbol, int add) {
    if (add) Add(symbol);
    return symbol;
  }
};

// A diagram of type THostDiagram in a session of its own, made in a step
// as a host makes one: a box whose change the probe holds back and a box
// apart, and what a stage adds (made through Make, or the session's
// CreateObject through New), in the same step until Made().
class DiagramStage : public Stage {
 public:
  // prefs: the diagram's preferences made at the start, the stage made in a
  // step and its symbols readied as a tool or a first paint leaves them
  // (each of which asks for the preferences: the end of a step asks them
  // whether links are routed again).
  explicit DiagramStage(bool prefs = true) : m_prefs(prefs) {
    m_session = new SRepSession();
    m_session->AddRef();
    diagram = new THostDiagram(static_cast<ISRepSession*>(m_session));
    diagram->AddRef();
    diagram->SetSession(m_session);
    if (prefs) m_making.emplace(static_cast<ISRepSession*>(m_session));
    diagram->SetName(SString(u"Model"));
    if (prefs) diagram->GetDispPrefPtr();
    held = Box(SSymRect(0, 3600, 4800, 0));
    apart = Box(SSymRect(0, -6000, 4800, -9600));
  }
  ~DiagramStage() override {
    SCurrentContextChange outside(static_cast<ISRepSession*>(m_session), nullptr);
    for (SRepObject* o : diagram->made) m_own.push_back(o);
    LetGoOfEachOther(m_own);
    for (SRepObject* o : m_own) o->ReleaseAll();
    for (auto it = m_own.rbegin(); it != m_own.rend(); ++it) (*it)->Release();
    diagram->ReleaseAll();
    diagram->Release();
    m_session->Release();
  }
  DiagramStage(const DiagramStage&) = delete;
  DiagramStage& operator=(const DiagramStage&) = delete;

  ISRepSession* Session() override { return m_session; }
  SSymBase* HeldSymbol() override { return held; }
  SSymBase* ApartSymbol() override { return apart; }
  std::string Now() override {
    // The invariants' faults, the objects named by class alone (their
    // addresses differ from stage to stage) and in the order of their text
    // (the check meets the objects in the order of their addresses); not
    // before the preferences are made, which the check asks for (whether
    // links bridge their crossings).
    static const std::regex address("0x[0-9a-f]+\\(");
    std::string out;
    if (diagram->HasDispPrefPtr()) {
      std::istringstream faults(std::regex_replace(SessionState::Check(diagram, m_seen), address, "("));
      std::vector<std::string> lines;
      for (std::string line; std::getline(faults, line);) lines.push_back(line);
      std::sort(lines.begin(), lines.end());
      for (const std::string& line : lines) out += line + "\n";
    }
    TObjectNames names;
    // Every object the stage made counts, in the diagram or not yet.
    m_seen.insert(m_own.begin(), m_own.end());
    out += CanonicalDump(diagram, names) + ObjectLines(diagram, m_seen);
    // What the preferences hold in memory, beside the text the diagram keeps.
    if (diagram->HasDispPrefPtr()) out += "\npreferences " + diagram->GetDispPrefPtr()->GetOptsText().ToUtf8();
    return out;
  }

  // An object of the stage, made with the stage's session.
  template <class T, class... A>
  T* Make(A... args) {
    T* t = new T(static_cast<ISRepSession*>(m_session), args...);
    t->AddRef();
    t->SetSession(m_session);
    m_own.push_back(t);
    return t;
  }
  // An object of a library class, made by the session.
  template <class T>
  T* New(REFCLSID clsid) {
    void* p = nullptr;
    if (m_session->CreateObject(clsid, IID_ISRepObject, &p) != S_OK || !p) return nullptr;
    m_own.push_back(SRepObject::FromInterface(static_cast<ISRepObject*>(p)));
    return dynamic_cast<T*>(m_own.back());
  }
  // A pool of two lanes side by side, in the diagram.
  SSymSwimLane* TwoLanePool() {
    auto* p = New<SSymSwimLane>(CLSID_SSymSwimLane);
    p->InitialSymRect(SSymRect(12000, 20000, 32000, 0));
    diagram->Add(p->Sym());
    for (int i = 0; i < 2; ++i) {
      SSymSwim* lane = New<SSymSwim>(CLSID_SSymSwim);
      lane->PutRect(SSymRect(12000 + 10000 * i, 20000, 22000 + 10000 * i, 0));
      static_cast<ISSymOwner*>(p)->Add(lane->Sym());
    }
    return p;
  }
  SSymRectangle* Box(const SSymRect& r) {
    auto* b = New<SSymRectangle>(CLSID_SSymRectangle);
    b->InitialSymRect(r);
    diagram->Add(b->Sym());
    return b;
  }
  // The stage is made: what it holds from now on is its start.
  void Made() {
    for (SRepObject* o : m_own)
      if (auto* b = dynamic_cast<SSymBase*>(o); m_prefs && b && !(b->m_state & SSymBase::StateInitialized))
        b->InitialSym(b->Sym());
    m_making.reset();
    MarkMade();
    (void)Now();  // (every dump shows what the stage holds now, wherever it goes)
  }

  THostDiagram* diagram = nullptr;
  SSymBase* held = nullptr;
  SSymBase* apart = nullptr;

 private:
  const bool m_prefs;
  SRepSession* m_session = nullptr;
  std::optional<SRepCreateContext> m_making;
  std::vector<SRepObject*> m_own;
  std::set<SRepObject*> m_seen;
};

// Each row on stages `make` makes, through the test kit's runner of rows:
// called in a lockout that holds changes back, it holds its change back, or
// stores it after making them (no fault), and it changes something; alone,
// applied and abandoned, it leaves what it leaves given directly, and given
// directly and undone the stage as made; and so beside its held-back change
// (a change held back in a lockout that meets the call), in both orders.
// Its new objects stay in the dumps of the stage (a dump after the call).
template <class St>
void ExpectTheirPlaceBesideALockout(const std::function<std::unique_ptr<St>()>& make, const std::vector<Row>& rows) {
  ExpectRowsInTheirPlace([&]() -> std::unique_ptr<Stage> { return make(); }, rows, {.dumpAfterCall = true});
}

class HeldBackDiagramStages : public ViewFixture {};

}  // namespace

// The preferences made on first request write their defaults into the
// diagram at once, outside any step: in a lockout, after what it holds back
// (the write stood before the changes held back). Beside a text of the
// preferences held back, which they read instead.
TEST_F(HeldBackDiagramStages, PreferencesMadeOnFirstRequestTakeTheirPlaceAfterWhatALockoutHoldsBack) {
  struct Fresh : DiagramStage {
    Fresh() : DiagramStage(false) { Made(); }
  };
  ExpectTheirPlaceBesideALockout<Fresh>(
      [] {
        auto s = std::make_unique<Fresh>();
        EXPECT_FALSE(s->diagram->HasDispPrefPtr());
        return s;
      },
      {{"ISSymDiagram::GetDispPrefPtr", [](Fresh& s, int) { static_cast<ISSymDiagram*>(s.diagram)->GetDispPrefPtr(); },
        [](Fresh& s) { s.diagram->SetDispPrefSave(SString(u"[TST]\r\n[General]\r\nTreeVert=Yes\r\n")); }}});
}

// The host operations, as a host's diagram type fills them: the symbols it
// makes for model objects go into the diagram after what a lockout holds
// back, beside a held-back move of the symbol they copy or join.
TEST_F(HeldBackDiagramStages, TheSymbolsAHostMakesForModelObjectsTakeTheirPlace) {
  struct Host : DiagramStage {
    Host() {
      entity = Make<TNode>();
      relation = Make<TNode>();
      SSymRectangle* other = Box(SSymRect(12000, 3600, 16800, 0));
      joined = diagram->CreateLinkSymbolForObject(Make<TNode>(), held->Sym(), other->Sym());
      Made();
    }
    TNode* entity = nullptr;
    TNode* relation = nullptr;
    ISSymbol* joined = nullptr;
  };
  const auto moveHeld = [](Host& s) { s.held->MoveBy(SSymSize(0, 1200), 1); };
  ExpectTheirPlaceBesideALockout<Host>(
      [] { return std::make_unique<Host>(); },
      {
          {"ISSymDiagram::CreateSymbolForObject",
           [](Host& s, int t) { s.diagram->CreateSymbolForObject(s.entity, 24000 + 6000 * t, 1800, 1); }, moveHeld},
          {"ISSymDiagram::CreateLinkSymbolForObject",
           [](Host& s, int) { s.diagram->CreateLinkSymbolForObject(s.relation, s.held->Sym(), s.apart->Sym()); },
           moveHeld},
          {"ISSymDiagram::CopySymbolForObject",
           [](Host& s, int t) {
             s.diagram->CopySymbolForObject(s.entity, s.held->Sym(), 1, SSymSize(0, 6000 * (t + 1)), 0, nullptr);
           },
           moveHeld},
          {"ISSymDiagram::CopyLinkSymbolForObject",
           [](Host& s, int) {
             s.diagram->CopyLinkSymbolForObject(s.relation, s.held->Sym(), s.apart->Sym(),
                                                SComWrap<ISSymLink>(s.joined).Get(), SSymSize());
           },
           moveHeld},
          {"ISSymDiagram::AttachObject(ISRepObject*, const SSymPoint&, int)",
           [](Host& s, int t) {
             static_cast<ISSymDiagram*>(s.diagram)->AttachObject(s.entity, SSymPoint(24000, -6000 * (t + 1)), 1);
           },
           moveHeld},
      });
}

// A symbol put into the composite under it and one taken out of its
// composite, beside a held-back move of the symbol; the editability of a
// composite's contents written into its content text, beside a held-back
// content text.
TEST_F(HeldBackDiagramStages, CompositeAttachmentAndEditabilityTakeTheirPlace) {
  struct Comps : DiagramStage {
    Comps() {
      SetSymFirstCreation placed(false);
      comp = Make<TTakingComp>(SSymRect(20000, 20000, 40000, 0));
      diagram->Add(comp->Sym());
      member = Make<TSym>(SSymRect(22000, 18000, 26800, 14400));
      comp->Add(member->Sym());
      loose = Make<TSym>(SSymRect(30000, 12000, 34800, 8400));
      diagram->Add(loose->Sym());
      content = Make<TContentSym>(SSymRect(0, 12000, 4800, 8400));
      content->Collection(kShows)->Insert(Make<TNode>(), -1);
      diagram->Add(content->Sym());
      Made();
    }
    TTakingComp* comp = nullptr;
    TSym* member = nullptr;
    TSym* loose = nullptr;
    TContentSym* content = nullptr;
  };
  ExpectTheirPlaceBesideALockout<Comps>(
      [] { return std::make_unique<Comps>(); },
      {
          {"ISSymDiagram::AttachToComposite", [](Comps& s, int) { s.diagram->AttachToComposite(s.loose->Sym()); },
           [](Comps& s) { s.loose->MoveBy(SSymSize(600 * 2, 0), 1); }},
          {"ISSymDiagram::DetachFromComposite", [](Comps& s, int) { s.diagram->DetachFromComposite(s.member->Sym()); },
           [](Comps& s) { s.member->MoveBy(SSymSize(600, 0), 1); }},
          {"ISSymDiagram::SetCompEditable", [](Comps& s, int) { s.diagram->SetCompEditable(s.content->Sym(), 0); },
           [](Comps& s) { s.content->SetAttribute(kContentText, SRepVariant::Text(SString(u"Shown"))); }},
      });
}

// The pools turned to the preferences' orientation, beside a held-back move
// of the pool; after a move, a lane filed where the mouse dropped it, beside
// a held-back move of its pool, and tree children put in the order of their
// positions, beside a held-back move of a child.
TEST_F(HeldBackDiagramStages, PoolsTurnedAndTreesOrderedAfterAMoveTakeTheirPlace) {
  struct Pools : DiagramStage {
    Pools() {
      SSymDispPref* prefs = diagram->GetDispPrefPtr();
      prefs->m_bSwimlaneVert = 1;
      pool = TwoLanePool();
      // The user's choice, kept with the diagram: lanes stacked.
      prefs->SetValue(SSymDispPref::GetGeneralPath(), SString(u"SwimlaneVert"), 0, SSymDispPref::LocDiagram);
      prefs->Save();
      Made();
    }
    SSymSwimLane* pool = nullptr;
  };
  ExpectTheirPlaceBesideALockout<Pools>(
      [] { return std::make_unique<Pools>(); },
      {{"ISSymDiagram::ApplyDispPref", [](Pools& s, int) { s.diagram->ApplyDispPref(); },
        [](Pools& s) { s.pool->MoveBy(SSymSize(0, 1200), 1); }}});

  struct Tree : DiagramStage {
    Tree() {
      SSymDispPref* prefs = diagram->GetDispPrefPtr();
      prefs->SetValue(SSymDispPref::GetGeneralPath(), SString(u"TreeVert"), 1, SSymDispPref::LocDiagram);
      prefs->Save();
      root = Make<TTreeSym>(SSymRect(0, 30000, 4800, 26400));
      diagram->Add(root->Sym());
      for (int i = 0; i < 3; ++i) {
        kids[i] = Make<TTreeNode>(SSymRect(6000 * i, 20000, 6000 * i + 4800, 16400));
        root->Tree().Add(kids[i]->Sym());
      }
      // The last child dragged before the first.
      kids[2]->PutRect(SSymRect(-6000, 20000, -1200, 16400));
      Made();
    }
    TTreeSym* root = nullptr;
    TTreeNode* kids[3] = {};
  };
  // A lane dropped with the mouse behind the other lane of its pool.
  struct Lanes : DiagramStage {
    Lanes() {
      pool = New<SSymSwimLane>(CLSID_SSymSwimLane);
      pool->InitialSymRect(SSymRect(12000, 20000, 32000, 0));
      diagram->Add(pool->Sym());
      for (int i = 0; i < 2; ++i) {
        lanes[i] = New<SSymSwim>(CLSID_SSymSwim);
        lanes[i]->PutRect(SSymRect(12000 + 10000 * i, 20000, 22000 + 10000 * i, 0));
        static_cast<ISSymOwner*>(pool)->Add(lanes[i]->Sym());
      }
      Made();
    }
    SSymSwimLane* pool = nullptr;
    SSymSwim* lanes[2] = {};
  };
  ExpectTheirPlaceBesideALockout<Lanes>([] { return std::make_unique<Lanes>(); },
                                        {{"ISSymDiagram::UpdateSymMove",
                                          [](Lanes& s, int t) {
                                            SSymViewEdit view;
                                            view.SetDiagram(s.diagram->Diagram());
                                            SSymTrackerMover tracker(SSymRect(22000, 20000, 32000, 0),
                                                                     SSymPoint(30000 - 1000 * t, 10000));
                                            view.SetMoveTracker(&tracker);
                                            SComBag<ISSymbol> moved;
                                            moved.Add(s.lanes[0]->Sym());
                                            s.diagram->UpdateSymMove(moved, SSymSize(10000, 0), &view);
                                            view.SetMoveTracker(nullptr);
                                          },
                                          [](Lanes& s) { s.pool->MoveBy(SSymSize(600, 0), 1); }}});

  ExpectTheirPlaceBesideALockout<Tree>([] { return std::make_unique<Tree>(); },
                                       {{"ISSymDiagram::UpdateSymMove",
                                         [](Tree& s, int t) {
                                           SComBag<ISSymbol> moved;
                                           moved.Add(s.kids[2 - t]->Sym());
                                           s.diagram->UpdateSymMove(moved, SSymSize(), nullptr);
                                         },
                                         [](Tree& s) { s.kids[1]->MoveBy(SSymSize(-12000, 0), 1); }}});
}

// The swimlane heading height fitted on the diagram's window to the lanes'
// titles (a stored height the titles do not need), and the pools brought in
// step with it, beside a held-back height.
TEST_F(HeldBackDiagramStages, TheSwimlaneHeadingHeightFittedOnAWindowTakesItsPlace) {
  struct Window : DiagramStage {
    explicit Window(HWND frame) {
      pool = TwoLanePool();
      diagram->SetSwimHeight(3000);
      Made();
      view = new SSymView();
      EXPECT_TRUE(
          view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, SWnd::FromHandle(frame), 7));
      view->SetDiagram(diagram->Diagram());
    }
    ~Window() override { view->DestroyWindow(); }
    SSymSwimLane* pool = nullptr;
    SSymView* view = nullptr;
  };
  ExpectTheirPlaceBesideALockout<Window>(
      [this] { return std::make_unique<Window>(m_frame); },
      {{"ISSymDiagram::AdjustSwimHeight",
        [](Window& s, int t) { static_cast<ISSymDiagram*>(s.diagram)->AdjustSwimHeight(t); },
        [](Window& s) { s.diagram->SetSwimHeight(3600); }}});
}

// A symbol made in a lockout goes into the diagram at once, at the place it
// takes given directly after the changes the lockout holds back: a link
// made after a held-back removal of the diagram's link takes the bottom
// place the removal leaves (worked out before the removal was made, it
// went one place up).
TEST_F(HeldBackScenes, ASymbolMadeInALockoutTakesItsPlaceAfterWhatTheLockoutHoldsBack) {
  m_cls = SYMCLS_SSymDiagram;
  const Change removeLink = [](Scene& s) {
    ASSERT_EQ(s.symbol->GetLinks().GetCount(), 1);
    SComWrap<ISSymbol> link(s.symbol->GetLinks().GetAt(0));
    ASSERT_EQ(s.diagram->GetPos(link.Get()), 0);
    s.diagram->Remove(link.Get());
  };
  const Change makeLink = [](Scene& s) {
    void* made = nullptr;
    ASSERT_EQ(
        static_cast<ISSymDiagram*>(s.diagram)->CreateObject(CLSID_SSymLinkSym, &made, IID_ISRepObject, -1, -1, false),
        S_OK);
    (void)s.Now();
    static_cast<ISRepObject*>(made)->Release();
  };
  ExpectLockoutAsGivenDirectly({removeLink, makeLink});
}
