// The rows of the owner faces' methods beside what a lockout holds back (see
// heldback_rows.h), and the scenes of their own that some of them need, whose
// rows go through the test kit's runner of rows as the class table's do.
#include "heldback_places_owner.h"
#include "heldback_rows.h"
#include "kvcore/scascade.h"
#include "support/compmember_fixture.h"
#include "support/tree_fixture.h"
#include "sym/composite/symgroup.h"
#include "sym/composite/symswimgroup.h"
#include "sym/symbol/symcoll.h"

namespace heldback {

namespace {
// The member the scene gave its owner symbol (a box, the first object made
// after the symbol), whatever became of it since, so that a row names the
// same symbol in a lockout that holds its removal back as given directly;
// null for a pool, which the scene gives none.
ISSymbol* Member(Scene& s) {
  if (dynamic_cast<SSymSwimLane*>(s.symbol)) return nullptr;
  const std::vector<SRepObject*>& all = s.Rep()->GetObjects();
  auto at = std::find(all.begin(), all.end(), SRepObject::FromInterface(s.symbol->Obj()));
  for (; at != all.end(); ++at)
    if (auto* box = dynamic_cast<SSymRectangle*>(*at)) return box->Sym();
  return nullptr;
}
}  // namespace

std::vector<Setter> OwnerRows(const SString& png) {
  (void)png;
  using S = Scene;
  return {
      Named<ISSymOwner>("ISSymOwner::Add", [](ISSymOwner* f, S& s, int t) { f->Add((t ? s.source : s.apart)->Sym()); }),
      Named<ISSymOwner>("ISSymOwner::Remove", [](ISSymOwner* f, S& s, int) {
        if (ISSymbol* m = Member(s)) f->Remove(m);
      }),
      Named<ISSymOwner>("ISSymOwner::SymResize", [](ISSymOwner* f, S& s, int) {
        ISSymbol* m = Member(s);
        f->SymResize(m ? m : s.symbol->Sym());
      }),
      Named<ISSymOwner>("ISSymOwner::CreateChildrenSym", [](ISSymOwner* f, S&, int t) { f->CreateChildrenSym(t); }),
      Named<ISSymGroup>("ISSymGroup::Clear", [](ISSymGroup* f, S&, int t) { f->Clear(t); }),
      Named<ISSymGroup>("ISSymGroup::RecomputeClipRect", [](ISSymGroup* f, S&, int t) { f->RecomputeClipRect(t); }),
      Named<ISSymSwimPool>("ISSymSwimPool::ArrangeLanes", [](ISSymSwimPool* f, S&, int t) { f->ArrangeLanes(t); }),
      Named<ISSymSwimPool>("ISSymSwimPool::ChangeOrientation",
                           [](ISSymSwimPool* f, S&, int) { f->ChangeOrientation(); }),
      Named<ISSwimlane>("ISSwimlane::AddSymInSwim", [](ISSwimlane* f, S& s, int) { f->AddSymInSwim(s.diagram); }),
  };
}

}  // namespace heldback

using namespace heldback;

namespace {

// ---- stages of the test kit's hosts ---------------------------------------------------------------
// The model objects' collection the stages' composites and trees keep their
// children's objects in (an owning one: a child's object has its parent).
constexpr LONG kParts = kKids;

// A diagram that makes, copies and attaches the symbols of model objects as
// a host's diagram does: a TModelSym (a composite for a composite) bound to
// the object, made through the stage so that the stage lets it go.
class THostDiagram : public TModelDiagram {
 public:
  explicit THostDiagram(ISRepSession* s) : TModelDiagram(s) {}
  ISSymbol* CopySymbolForObject(ISRepObject* object, ISSymbol* source, int add, const SSymSize& offset, int,
                                SRepMapObject*) override {
    auto* from = SSymBase::FromInterface(source);
    if (!object || !from || !m_copySymbol) return nullptr;
    SSymRect r = from->m_rect;
    r.OffsetRect(offset.cx, offset.cy);
    TModelSym* copy = m_copySymbol(from, r);
    copy->Collection(kShows)->Insert(object, -1);
    if (add) Add(copy->Sym());
    return copy->Sym();
  }
  ISSymbol* AttachObject(ISRepObject* object, const SSymPoint& centre, int) override {
    return CreateSymbolForObject(object, centre.x, centre.y, 1);
  }
  std::function<TModelSym*(SSymBase*, SSymRect)> m_copySymbol;
};

// A stage in a session of its own over a diagram of class D: the objects
// made through Make or Create (let go when the stage goes), and its state as
// text: the invariants' faults, the canonical dump, every object's
// attributes, and the members of every model object's collections.
template <class D>
class StageOver : public Stage {
 public:
  StageOver() {
    TNodeRegistry();
    m_session = new SRepSession();
    m_session->AddRef();
    diagram = Make<D>();
  }
  ~StageOver() override {
    SCurrentContextChange outside(static_cast<ISRepSession*>(m_session), nullptr);
    // (The test kit's links hold their ends as the library's do.)
    for (TLink* l : m_links) {
      l->DetachEnd(0);
      l->DetachEnd(1);
    }
    LetGoOfEachOther(m_made);
    for (SRepObject* o : m_made) o->ReleaseAll();
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) (*it)->Release();
    m_session->Release();
  }
  StageOver(const StageOver&) = delete;
  StageOver& operator=(const StageOver&) = delete;

  template <class T, class... A>
  T* Make(A... args) {
    T* t = new T(static_cast<ISRepSession*>(m_session), args...);
    t->AddRef();
    t->SetSession(m_session);
    m_made.push_back(t);
    if constexpr (std::is_base_of_v<TLink, T>) m_links.push_back(t);
    return t;
  }
  // A symbol of the library made by the repository.
  template <class T>
  T* Create(REFCLSID clsid) {
    void* p = nullptr;
    if (m_session->CreateObject(clsid, IID_ISRepObject, &p) != S_OK || !p) return nullptr;
    SRepObject* o = SRepObject::FromInterface(static_cast<ISRepObject*>(p));
    m_made.push_back(o);
    return dynamic_cast<T*>(o);
  }
  template <class T, class... A>
  T* Place(ISSymOwner* owner, A... args) {
    T* t = Make<T>(args...);
    owner->Add(t->Sym());
    return t;
  }

  ISRepSession* Session() override { return m_session; }
  SSymBase* HeldSymbol() override { return held; }
  SSymBase* ApartSymbol() override { return apart; }
  std::string Now() override {
    std::string out;
    std::istringstream faults(SessionState::Check(diagram, m_seen));
    for (std::string line; std::getline(faults, line);)
      if (!m_treeOwners || line.find("names another owner") == std::string::npos) out += line + "\n";
    TObjectNames names;
    out += CanonicalDump(diagram, names);
    // Every object the stage made counts, in the diagram or not yet.
    m_seen.insert(m_made.begin(), m_made.end());
    out += ObjectLines(diagram, m_seen);
    for (SRepObject* o : m_made)
      if (auto* node = dynamic_cast<TNode*>(o); node && !node->IsDeleted()) {
        out += "\nmodel " + Name(node);
        if (SRepCollection* c = node->FindCollection(kParts))
          for (SRepObject* m : c->Items()) out += " " + Name(m);
        if (SRepCollection* c = node->FindCollection(kShownBy))
          for (SRepObject* m : c->Items()) out += " shown " + Name(m);
      }
    return out;
  }

  D* diagram = nullptr;
  SSymBase* held = nullptr;
  SSymBase* apart = nullptr;

 protected:
  // An object by the order it was made in (objects the session made
  // otherwise by their class).
  std::string Name(SRepObject* o) {
    auto it = std::find(m_made.begin(), m_made.end(), o);
    return it != m_made.end() ? "@" + std::to_string(it - m_made.begin()) : std::string("?") + typeid(*o).name();
  }
  // The owner face of a tree is the tree's own object, which no repository
  // object stands behind: the check of the owners cannot name it.
  bool m_treeOwners = false;
  SRepSession* m_session = nullptr;
  std::vector<SRepObject*> m_made;
  std::vector<TLink*> m_links;
  std::set<SRepObject*> m_seen;
};

// A stage of the test kit's symbols of model objects, over the host diagram
// above.
class KitStage : public StageOver<THostDiagram> {
 public:
  KitStage() {
    diagram->m_makeSymbol = [this](SSymRect r) { return Make<TModelSym>(r); };
    diagram->m_makeLink = [this] { return Make<TLink>(); };
  }
  // A model object under `parent` (none: a loose one).
  TNode* Node(TNode* parent = nullptr) {
    TNode* n = Make<TNode>();
    if (parent) parent->Collection(kParts)->Insert(n, -1);
    return n;
  }
  static void Bind(SSymBase* symbol, TNode* model) { symbol->Collection(kShows)->Insert(model, -1); }
};

// Every row on stages of class S made alike, through the test kit's runner
// of rows: probed in a lockout (it holds its change back or stores it at
// once, having first made what the lockout held back; a row that changes
// nothing on its stage probes nothing and fails here), given directly and
// undone against the stage as made, then with its first value alone and
// beside the held-back change `beside`, both orders, applied, undone,
// redone and abandoned against the same given directly.
template <class S>
void ExpectEveryRowKeepsItsPlace(const std::vector<Row>& rows, const std::function<void(S&)>& beside) {
  ExpectRowsInTheirPlace(
      [] { return std::unique_ptr<Stage>(new S()); }, rows,
      {.turn = RowRuns::Zero, .undo = RowRuns::Every, .beside = {Beside("the held-back change", beside)}});
}

// ---- a composite with a model ---------------------------------------------------------------------
const SSymCompDef& PartsDef() {
  static const SSymCompDef def = [] {
    SSymCompDef d;
    d.nSubObjColl = kParts;
    d.mapTypeToColl = {{0, kParts}};
    return d;
  }();
  return def;
}

// A titled composite showing a model object of three parts, two of them
// shown by children (the second sticking out of the composite on the
// right, as a composite whose growth waited leaves it), a loose symbol of
// an object of another model beside it, and an empty composite of a model
// of three parts below.
class CompStage : public KitStage {
 public:
  CompStage() {
    diagram->m_copySymbol = [this](SSymBase*, SSymRect r) { return Make<TModelSym>(r); };
    {
      SRepCreateContext step(Session());
      model = Node();
      for (TNode*& p : parts) p = Node(model);
      comp = Place<TTitledComp>(diagram, SSymRect(0, 36000, 48000, 0), &PartsDef());
      Bind(comp, model);
      comp->m_state |= SSymCompImpl::StateNoRectUpdate;
      const SSymRect at[2] = {SSymRect(3000, 30000, 9000, 24000), SSymRect(44000, 20000, 52000, 14000)};
      for (int i = 0; i < 2; ++i) {
        child[i] = Make<TModelSym>(at[i]);
        Bind(child[i], parts[i]);
        comp->CompSym()->Add(child[i]->Sym());
      }
      comp->m_state &= ~static_cast<DWORD>(SSymCompImpl::StateNoRectUpdate);
      TNode* elsewhere = Node();
      loose = Make<TModelSym>(SSymRect(60000, 3600, 64800, 0));
      Bind(loose, Node(elsewhere));
      diagram->Add(loose->Sym());
      TNode* otherModel = Node();
      for (int i = 0; i < 3; ++i) Node(otherModel);
      other = Place<TTitledComp>(diagram, SSymRect(0, -10000, 48000, -46000), &PartsDef());
      Bind(other, otherModel);
      held = comp;
      apart = loose;
    }
    MarkMade();
  }
  ISSymOwner* Owner() { return SComWrap<ISSymOwner>(comp->Sym()).Get(); }

  TNode* model = nullptr;
  TNode* parts[3] = {};
  TTitledComp* comp = nullptr;
  TModelSym* child[2] = {};
  TModelSym* loose = nullptr;
  TTitledComp* other = nullptr;
};

// ---- a tree with a model ------------------------------------------------------------------------------
const TreeSymData& PartsTree() {
  static const TreeSymData data = [] {
    TreeSymData d;
    d.childCollection = kParts;
    d.childClass = CLSID_TNode;
    return d;
  }();
  return data;
}

// A tree symbol of the library's implementation that shows a model object.
class TModelTree : public TModelSym {
 public:
  explicit TModelTree(ISRepSession* s, SSymRect r = SSymRect(0, 3600, 4800, 0))
      : TModelSym(s, r), m_tree(new SSymTreeImpl(*this, PartsTree())) {
    m_tree->AddRef();
  }
  ~TModelTree() override { m_tree->Release(); }
  HRESULT InternalQueryInterface(REFIID iid, void** ppv) override {
    if (iid == IID_ISSymTree || iid == IID_ISSymOwner) return m_tree->QueryInterface(iid, ppv);
    return TModelSym::InternalQueryInterface(iid, ppv);
  }
  ISSymTree* Tree() { return m_tree; }

 private:
  SSymTreeImpl* m_tree;
};

// A tree showing a model object of three parts: the first shown by a child
// tree of a part of its own, laid out, the second by a child dropped below
// and left where it fell; the third has no symbol. A loose symbol of an
// object of another model lies beside it.
class TreeStage : public KitStage {
 public:
  TreeStage() {
    diagram->m_makeSymbol = [this](SSymRect r) { return Make<TModelTree>(r); };
    m_treeOwners = true;
    {
      SRepCreateContext step(Session());
      model = Node();
      for (TNode*& p : parts) p = Node(model);
      TNode* grandPart = Node(parts[0]);
      tree = Place<TModelTree>(diagram, SSymRect(0, 3600, 4800, 0));
      Bind(tree, model);
      first = Make<TModelTree>(SSymRect(0, -2000, 4800, -5600));
      Bind(first, parts[0]);
      tree->Tree()->Add(first->Sym());
      TModelSym* grandChild = Make<TModelSym>(SSymRect(0, -9000, 4800, -12600));
      Bind(grandChild, grandPart);
      first->Tree()->Add(grandChild->Sym());
      tree->Tree()->LayoutChildrenSym(1);
      second = Make<TModelSym>(SSymRect(9000, -14000, 13800, -17600));
      Bind(second, parts[1]);
      tree->Tree()->Add(second->Sym());
      loose = Make<TModelSym>(SSymRect(30000, 3600, 34800, 0));
      Bind(loose, Node(Node()));
      diagram->Add(loose->Sym());
      held = tree;
      apart = loose;
    }
    MarkMade();
  }
  ISSymOwner* Owner() { return SComWrap<ISSymOwner>(tree->Sym()).Get(); }
  // The centre of the tree's expand box.
  SSymPoint ExpandBox() {
    const SSymRect r = tree->GetClipRect(0, 0);
    return SSymPoint((r.x1 + r.x2) / 2, std::min(r.y1, r.y2) - 300);
  }

  TNode* model = nullptr;
  TNode* parts[3] = {};
  TModelTree* tree = nullptr;
  TModelTree* first = nullptr;
  TModelSym* second = nullptr;
  TModelSym* loose = nullptr;
};

// ---- a swimlane pool with lanes and a lane group ----------------------------------------------------
// A pool of the library in a named diagram that shows swimlanes, its lanes
// side by side: a lane, a lane group of two lanes, and a last lane the pool
// left out of its place (as a host's resize with the arrangement held off
// leaves it). A lane of no pool and a box lie apart.
class PoolStage : public StageOver<TPrefDiagram> {
 public:
  PoolStage() {
    diagram->m_swimlanes = 1;
    diagram->SetName(SString(u"Model"));  // (members entering a pool are arranged only in a named diagram)
    diagram->GetDispPrefPtr();
    {
      SRepCreateContext step(Session());
      pool = Create<SSymSwimLane>(CLSID_SSymSwimLane);
      pool->InitialSymRect(SSymRect(0, 20000, 9000, 0));
      diagram->Add(pool->Sym());
      for (int i = 0; i < 4; ++i) {
        lanes[i] = Create<SSymSwim>(CLSID_SSymSwim);
        lanes[i]->InitialSymRect(SSymRect(9000 * i, 20000, 9000 * (i + 1), 0));
        Owner(pool)->Add(lanes[i]->Sym());
      }
      SSymCollection grouped;
      grouped.Add(lanes[1]->Sym());
      grouped.Add(lanes[2]->Sym());
      pool->CreateUserGroup(grouped);
      group = SSymSwimGroup::FromInterface(SComOut<ISSymOwner>([this] {
                SComOut<ISSymOwner> o;
                lanes[1]->Sym()->GetOwner(&o);
                return o;
              }()).Get());
      {
        SetCascadeAllowed off;
        SCurrentContextChange outside(Session(), nullptr);
        lanes[3]->PutRect(SSymRect(40000, 20000, 47000, 0));
      }
      loose = Create<SSymSwim>(CLSID_SSymSwim);
      loose->InitialSymRect(SSymRect(60000, 20000, 68000, 0));
      box = Create<SSymRectangle>(CLSID_SSymRectangle);
      box->InitialSymRect(SSymRect(0, -6000, 4800, -9600));
      diagram->Add(box->Sym());
      held = pool;
      apart = box;
    }
    MarkMade();
  }
  static ISSymOwner* Owner(SSymBase* s) { return SComWrap<ISSymOwner>(s->Sym()).Get(); }

  SSymSwimLane* pool = nullptr;
  SSymSwim* lanes[4] = {};
  SSymSwimGroup* group = nullptr;
  SSymSwim* loose = nullptr;
  SSymRectangle* box = nullptr;
};

// ---- a group its members do not fill -------------------------------------------------------------
// A group of two boxes whose rectangle is not its members' union (one a
// host set with cascading off, as a stored file may hold), a link with an
// arrowhead from a box beside it to the group, a box apart and one of no
// owner.
class GroupStage : public StageOver<TPrefDiagram> {
 public:
  GroupStage() {
    diagram->GetDispPrefPtr();
    {
      SRepCreateContext step(Session());
      group = Create<SSymGroup>(CLSID_SSymGroup);
      diagram->Add(group->Sym());
      for (int i = 0; i < 2; ++i) {
        members[i] = Create<SSymRectangle>(CLSID_SSymRectangle);
        members[i]->InitialSymRect(SSymRect(3000 * i, 1000, 3000 * i + 1000, 0));
        group->Add(members[i]->Sym());
      }
      beside = Box(SSymRect(12000, 3600, 16800, 0));
      diagram->Add(beside->Sym());
      link = Create<SSymLinkBase>(CLSID_SSymLinkSym);
      link->DelSymArrow(3);
      link->ListPt = SSymListPt({SSymPoint(14400, 1800), SSymPoint(2000, 500)});
      link->AttachSym(0, beside->Linkable(), SSymPoint(14400, 1800));
      link->AttachSym(1, group->Linkable(), SSymPoint(2000, 500));
      link->SetArrow(8, 8, 0);
      diagram->Add(link->Sym());
      box = Box(SSymRect(0, -6000, 4800, -9600));
      diagram->Add(box->Sym());
      loose = Box(SSymRect(6000, -6000, 10800, -9600));
      held = group;
      apart = box;
    }
    {
      SetCascadeAllowed off;
      SCurrentContextChange outside(Session(), nullptr);
      group->SetAttrRect(SSymRect(-500, 1500, 4500, -500));
    }
    MarkMade();
  }
  SSymRectangle* Box(const SSymRect& r) {
    auto* b = Create<SSymRectangle>(CLSID_SSymRectangle);
    b->InitialSymRect(r);
    return b;
  }
  ISSymOwner* Owner() { return SComWrap<ISSymOwner>(group->Sym()).Get(); }

  SSymGroup* group = nullptr;
  SSymRectangle* members[2] = {};
  SSymRectangle* beside = nullptr;
  SSymLinkBase* link = nullptr;
  SSymRectangle* box = nullptr;
  SSymRectangle* loose = nullptr;
};

}  // namespace

// Every method of a composite that changes what it or its model stores, on a
// composite of the library's implementation bound to a model object, beside
// a held-back move of its first child.
TEST(HeldBackOwners, ACompositesMethodsKeepTheirPlaceBesideWhatALockoutHoldsBack) {
  using C = CompStage;
  const std::vector<Row> rows = {
      {"ISSymOwner::Add", [](C& c, int) { c.Owner()->Add(c.loose->Sym()); }},
      {"ISSymOwner::Remove", [](C& c, int) { c.Owner()->Remove(c.child[0]->Sym()); }},
      {"ISSymOwner::CreateChildrenSym", [](C& c, int t) { c.Owner()->CreateChildrenSym(t); }},
      {"ISSymCompSym::Remove", [](C& c, int t) { c.comp->CompSym()->Remove(c.child[0]->Sym(), t); }},
      {"ISSymCompSym::UpdateRect", [](C& c, int) { c.comp->CompSym()->UpdateRect(); }},
      {"ISSymCompSym::CompleteAllChildrenSym", [](C& c, int t) { c.comp->CompSym()->CompleteAllChildrenSym(t); }},
      {"ISSymCompSym::CopyChildrenSym",
       [](C& c, int t) { c.other->CompSym()->CopyChildrenSym(c.comp->Sym(), c.other->Sym(), t, nullptr); }},
      {"ISSymCompSym::LayoutChildrenSym", [](C& c, int t) {
         SUnsortedComBag<ISSymbol> added;
         added.Add(c.child[t]->Sym());
         c.comp->CompSym()->LayoutChildrenSym(added);
       }},
      {"ISSymCompSym::UpdateAllSubSymMdat", [](C& c, int) { c.comp->CompSym()->UpdateAllSubSymMdat(); }},
  };
  ExpectEveryRowKeepsItsPlace<C>(rows, [](C& c) { c.child[0]->MoveBy(SSymSize(0, -600), 1); });
}

// Every method of a tree that changes what it, its branch line or its model
// stores, on a tree of the library's implementation bound to a model
// object, beside a held-back move of its second child.
TEST(HeldBackOwners, ATreesMethodsKeepTheirPlaceBesideWhatALockoutHoldsBack) {
  using T = TreeStage;
  const std::vector<Row> rows = {
      {"ISSymOwner::Add", [](T& t, int) { t.Owner()->Add(t.loose->Sym()); }},
      {"ISSymOwner::Remove", [](T& t, int) { t.Owner()->Remove(t.second->Sym()); }},
      {"ISSymTree::Remove", [](T& t, int w) { t.tree->Tree()->Remove(t.second->Sym(), w); }},
      {"ISSymTree::Expand", [](T& t, int r) { t.tree->Tree()->Expand(0, r); }},
      {"ISSymTree::Complete", [](T& t, int r) { t.tree->Tree()->Complete(r, 1); }},
      {"ISSymTree::LayoutChildrenSym", [](T& t, int r) { t.tree->Tree()->LayoutChildrenSym(r); }},
      {"ISSymTree::UpdateTreeLine", [](T& t, int) { t.tree->Tree()->UpdateTreeLine(); }},
      {"ISSymTree::PostResize", [](T& t, int w) {
         SSymRect was = t.first->GetClipRect(0, 0), now = was;
         now.y2 -= 600 * (w + 1);
         t.first->Tree()->PostResize(was, now);
       }},
      {"ISSymTree::DoAction", [](T& t, int) { t.tree->Tree()->DoAction(t.ExpandBox()); }},
      {"ISSymTree::SetBranchFormat", [](T& t, int r) {
         SSymFormat format;
         format.m_pen = SSymPen(SSymPen::Solid, 40, SSymColor(0x00C000));
         t.tree->Tree()->SetBranchFormat(format, r);
       }},
      {"ISSymTree::Show", [](T& t, int r) { t.tree->Tree()->Show(0, r, 0); }},
  };
  ExpectEveryRowKeepsItsPlace<T>(rows, [](T& t) { t.second->MoveBy(SSymSize(600, 0), 1); });
  // Only looking for the missing symbols (IsComplete, a reader) makes
  // nothing of what the lockout holds back: the completion's own step is
  // for the symbols it makes.
  T t;
  SRepLockoutContext lockout(t.Session());
  t.second->MoveBy(SSymSize(600, 0), 1);
  const std::string stored = t.Stored();
  EXPECT_EQ(t.tree->Tree()->IsComplete(1), 0);
  EXPECT_EQ(DumpDifference(stored, t.Stored()), "");
  EXPECT_EQ(PendingCount(static_cast<SRepContext*>(lockout.GetContext())), 1);
}

// Every method of a swimlane pool and of a lane group that changes what
// they or their lanes store, on the library's pool, lanes and lane group,
// beside a held-back move of the pool.
TEST(HeldBackOwners, APoolsAndALaneGroupsMethodsKeepTheirPlaceBesideWhatALockoutHoldsBack) {
  using P = PoolStage;
  const std::vector<Row> rows = {
      {"ISSymOwner::Add", [](P& p, int) { P::Owner(p.pool)->Add(p.loose->Sym()); }},
      {"ISSymOwner::Remove", [](P& p, int t) { P::Owner(p.pool)->Remove(p.lanes[t ? 3 : 0]->Sym()); }},
      {"ISSymSwimPool::ArrangeLanes", [](P& p, int t) { p.pool->ArrangeLanes(t); }},
      {"ISSymSwimPool::ChangeOrientation", [](P& p, int) { p.pool->ChangeOrientation(); }},
      {"ISSwimlane::AddSymInSwim", [](P& p, int) { p.loose->AddSymInSwim(p.diagram); }},
  };
  ExpectEveryRowKeepsItsPlace<P>(rows, [](P& p) { p.pool->MoveBy(SSymSize(0, -600), 1); });
  const std::vector<Row> groupRows = {
      {"ISSymOwner::Add", [](P& p, int t) { P::Owner(p.group)->Add((t ? p.lanes[3] : p.lanes[0])->Sym()); }},
      {"ISSymOwner::Remove", [](P& p, int t) { P::Owner(p.group)->Remove(p.lanes[t + 1]->Sym()); }},
  };
  SCOPED_TRACE("the lane group");
  ExpectEveryRowKeepsItsPlace<P>(groupRows, [](P& p) { p.pool->MoveBy(SSymSize(0, -600), 1); });
}

// A group's members and its fit to them, on a group its members do not
// fill that a link ends on, beside a held-back move of the box the link
// starts from: a symbol of no owner enters held back, and the group and the
// link on it fit themselves when the lockout makes it.
TEST(HeldBackOwners, AGroupsMembersAndFitKeepTheirPlaceBesideWhatALockoutHoldsBack) {
  using G = GroupStage;
  const std::vector<Row> rows = {
      {"ISSymOwner::Add", [](G& g, int) { g.Owner()->Add(g.loose->Sym()); }},
      {"ISSymOwner::Remove", [](G& g, int t) { g.Owner()->Remove(g.members[t]->Sym()); }},
      {"ISSymOwner::SymResize", [](G& g, int t) { g.Owner()->SymResize(g.members[t]->Sym()); }},
      {"ISSymGroup::RecomputeClipRect", [](G& g, int t) { g.group->RecomputeClipRect(t); }},
      {"ISSymGroup::Clear", [](G& g, int t) { g.group->Clear(t); }},
  };
  ExpectEveryRowKeepsItsPlace<G>(rows, [](G& g) { g.beside->MoveBy(SSymSize(0, -600), 1); });
}

// A pool turned in a step, and in a lockout abandoned: the undo and the
// abandoned lockout give back the orientation with the rectangles, and the
// redo takes it again (the orientation, a field no record held, stayed
// turned, and the pool answered another position than before).
TEST(HeldBackOwners, APoolsTurnTakenBackGivesBackItsOrientation) {
  PoolStage direct;
  const int vertical = direct.pool->IsVertical();
  const std::string fresh = direct.Now();
  {
    SRepCreateContext step(direct.Session());
    direct.pool->ChangeOrientation();
  }
  const std::string turned = direct.Now();
  EXPECT_NE(direct.pool->IsVertical(), vertical);
  ASSERT_EQ(direct.Rep()->Undo(), S_OK);
  EXPECT_EQ(direct.pool->IsVertical(), vertical);
  EXPECT_EQ(DumpDifference(fresh, direct.Now()), "");
  ASSERT_EQ(direct.Rep()->Redo(), S_OK);
  EXPECT_NE(direct.pool->IsVertical(), vertical);
  EXPECT_EQ(DumpDifference(turned, direct.Now()), "");
  PoolStage abandoned;
  {
    SRepLockoutContext lockout(abandoned.Session());
    abandoned.pool->ChangeOrientation();
  }
  EXPECT_EQ(abandoned.pool->IsVertical(), vertical);
  EXPECT_EQ(DumpDifference(fresh, abandoned.Now()), "");
}
