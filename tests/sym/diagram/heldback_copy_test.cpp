// Copies made beside what a lockout holds back: a symbol of each class of the
// class table copied (the repository's copy, with and without its children,
// and the copies a link and a pool make with what they hold), after a
// held-back move of it, before one, alone, and put into the diagram. Applied,
// the lockout leaves what the same calls given directly leave (the copy
// takes the symbol as the calls before it left it), undone and redone too;
// abandoned, what they leave undone, with no step.
#include "support/heldback_scene.h"
#include "kvrep/srepextras.h"

using namespace heldback;

namespace {

using RepObj = SComWrap<ISRepObject, &IID_ISRepObject>;

// A scene of one class and the copies made in it.
class CopyStage : public Stage {
 public:
  explicit CopyStage(std::unique_ptr<Scene> made) : scene(std::move(made)) { MarkMade(); }
  ~CopyStage() override {
    {
      // Every object of the session lets go of what it holds of the others,
      // as the scene does for its own: the copies' links of their ends, the
      // copies of pools and lanes of their separators, also those an undo
      // or an abandon took out of the copies.
      SCurrentContextChange outside(Session(), nullptr);
      const std::vector<SRepObject*> all = Rep()->GetObjects();
      LetGoOfEachOther(all);
    }
    copies.clear();
  }
  CopyStage(const CopyStage&) = delete;
  CopyStage& operator=(const CopyStage&) = delete;

  ISRepSession* Session() override { return scene->Session(); }
  SSymBase* HeldSymbol() override { return scene->HeldSymbol(); }
  SSymBase* ApartSymbol() override { return scene->ApartSymbol(); }
  // The scene, then each copy: deleted, or its class, rectangle and
  // attributes, and every object it reaches (its members, their links), a
  // line each in the order of their text.
  std::string Now() override {
    std::string out = scene->Now();
    for (const std::string& answer : answers) out += "\n" + answer;
    for (const RepObj& c : copies) {
      SRepObject* copy = SRepObject::FromInterface(c.Get());
      out += "\ncopy";
      if (copy->IsDeleted()) {
        out += " deleted";
        continue;
      }
      std::set<SRepObject*> seen;
      const SessionState state = SessionState::Take(copy, seen);
      std::ostringstream rect;
      canonical_dump_detail::Rect(rect, state.objects.at(copy)->rect);
      out += std::string(" ") + typeid(*copy).name() + " " + rect.str() + AttributesText(*state.objects.at(copy));
      TObjectNames names;
      out += "\n" + CanonicalDump(copy, names);
      std::vector<std::string> lines;
      for (const auto& [o, obj] : state.objects)
        if (o != copy && !obj->deleted) lines.push_back(typeid(*o).name() + AttributesText(*obj));
      std::sort(lines.begin(), lines.end());
      for (const std::string& line : lines) out += "\n  " + line;
    }
    return out;
  }

  std::unique_ptr<Scene> scene;
  std::vector<RepObj> copies;
  std::vector<std::string> answers;  // what the calls answered: each copy as handed back
};

// A way of copying the scene's symbol: a name, the symbols it applies to,
// and the call, which answers the copy.
struct CopyRow {
  std::string name;
  std::function<bool(SSymBase*)> applies;
  std::function<RepObj(Scene&)> copy;
};

RepObj Made(HRESULT hr, ISRepObject* copy) {
  EXPECT_EQ(hr, S_OK);
  return RepObj(copy);
}

bool Any(SSymBase*) { return true; }
bool IsLink(SSymBase* s) { return dynamic_cast<SSymLinkBase*>(s) != nullptr; }
bool IsPool(SSymBase* s) { return dynamic_cast<SSymSwimLane*>(s) != nullptr; }

std::vector<CopyRow> CopyRows() {
  return {
      {"ISRepObject::Duplicate", Any,
       [](Scene& s) {
         SComOut<ISRepObject> copy;
         const HRESULT hr = s.symbol->Obj()->Duplicate(&copy, TRUE);
         return Made(hr, copy.Get());
       }},
      {"ISRepObject::Duplicate without children", Any,
       [](Scene& s) {
         SComOut<ISRepObject> copy;
         const HRESULT hr = s.symbol->Obj()->Duplicate(&copy, FALSE);
         return Made(hr, copy.Get());
       }},
      {"SSymLinkBase::Duplicate with its ends", IsLink,
       [](Scene& s) {
         SComOut<ISRepObject> copy;
         SSymObjectMap ends;
         const HRESULT hr =
             dynamic_cast<SSymLinkBase*>(s.symbol)->Duplicate(&copy, s.Session(), SSymLinkBase::DupWithEnds, &ends);
         RepObj out = Made(hr, copy.Get());
         for (auto& [original, endCopy] : ends) endCopy->Release();  // (the map holds the ends' copies)
         return out;
       }},
      {"SSymSwimLane::Duplicate with its members", IsPool,
       [](Scene& s) {
         SComOut<ISRepObject> copy;
         const HRESULT hr = dynamic_cast<SSymSwimLane*>(s.symbol)->Duplicate(&copy, s.Session(), 1, nullptr);
         return Made(hr, copy.Get());
       }},
  };
}

// The copy handed back, as text: its rectangle, the ends a link's copy
// stores (not as a lockout would answer them: as they are, so that ends the
// lockout still holds back show), and what it holds (the symbols it owns, in
// order, with theirs).
std::string CopyText(ISRepObject* made) {
  auto* copy = dynamic_cast<SSymBase*>(SRepObject::FromInterface(made));
  if (!copy) return "no symbol";
  std::ostringstream out;
  canonical_dump_detail::Rect(out, copy->m_rect);
  if (auto* link = dynamic_cast<SSymLinkBase*>(copy)) {
    SCurrentContextChange outside(made, nullptr);
    for (int end = 0; end < 2; ++end) {
      SComOut<ISSymbol> at;
      link->GetAttachSym(end, &at);
      out << " end " << end << " ";
      if (at)
        canonical_dump_detail::Rect(out, at->GetClipRect(0, 0));
      else
        out << "none";
    }
  }
  TObjectNames names;
  return out.str() + "\n" + CanonicalDump(copy, names);
}

// A scene: the class table's scene of a class, with more when `prepare` is
// set.
struct SceneCase {
  std::string name;
  int cls;
  std::function<void(Scene&)> prepare;
};

// Two lanes side by side in the scene's pool.
void TwoLanes(Scene& s) {
  for (int i = 0; i < 2; ++i) {
    SComOut<ISRepObject> made;
    ASSERT_EQ(s.Session()->CreateObject(CLSID_SSymSwim, IID_ISRepObject, made.Void()), S_OK);
    auto* lane = dynamic_cast<SSymSwim*>(SRepObject::FromInterface(made.Get()));
    ASSERT_NE(lane, nullptr);
    lane->PutRect(SSymRect(2400 * i, 3600, 2400 * (i + 1), 0));
    ASSERT_EQ(static_cast<ISSymOwner*>(dynamic_cast<SSymSwimLane*>(s.symbol))->Add(lane->Sym()), S_OK);
  }
}

class HeldBackCopies : public HeldBackScenes {
 protected:
  using StageCall = std::function<void(CopyStage&)>;
  StageMaker CopyMaker() {
    return [this]() -> std::unique_ptr<Stage> { return std::make_unique<CopyStage>(Place()); };
  }
  // The scenes of the classes of the table whose scene holds a symbol of
  // the class (the diagram's and the picture file's hold a box standing
  // in), and a pool holding lanes.
  std::vector<SceneCase> Scenes() {
    std::vector<SceneCase> out;
    for (int cls = 0; cls < SYMCLS_Count; ++cls) {
      m_cls = cls;
      auto scene = Place();
      CLSID made{};
      if (scene->symbol && scene->symbol->GetCLSID(&made) == S_OK && made == g_symClasses[cls].clsid)
        out.push_back({g_symClasses[cls].name, cls, nullptr});
    }
    out.push_back({"a pool of two lanes", SYMCLS_SSymSwimLane, TwoLanes});
    return out;
  }
  void ExpectAsGivenDirectly(const std::vector<StageCall>& calls) {
    std::vector<StageChange> changes;
    for (const StageCall& c : calls) changes.push_back([c](Stage& s) { c(static_cast<CopyStage&>(s)); });
    ExpectLockoutAsGivenDirectlyOn(CopyMaker(), changes);
  }
};

// The scene's symbol moved by (600, 300) from where it was made: a box's
// rectangle from (0,3600,4800,0) to (600,3900,5400,300).
void MoveHeldBack(CopyStage& s) {
  SSymRect r = s.scene->symbol->GetClipRect(0, 0);
  r.OffsetRect(600, 300);
  s.scene->symbol->SetAttrRect(r);
}

}  // namespace

// Every scene's symbol copied, by each way that copies it, beside a
// held-back move of the symbol, in both orders, alone, and with the copy put
// into the diagram: the copy as handed back, and the scene with it after
// the calls, their undo and their redo.
TEST_F(HeldBackCopies, ACopyInALockoutCopiesWhatTheSameCallsGivenDirectlyCopy) {
  const std::vector<SceneCase> scenes = Scenes();
  ASSERT_GE(scenes.size(), 10u);
  for (const CopyRow& row : CopyRows()) {
    SCOPED_TRACE(row.name);
    const StageCall copy = [row](CopyStage& s) {
      RepObj made = row.copy(*s.scene);
      ASSERT_FALSE(made.IsNull());
      s.copies.push_back(made);
      s.answers.push_back("copy: " + CopyText(made.Get()));
      // The copy and all it holds (its members' copies, a link's copied
      // ends) in every dump, also once an undo or an abandon let go of them.
      std::set<SRepObject*> reached;
      SessionState::Take(SRepObject::FromInterface(made.Get()), reached);
      for (SRepObject* o : reached) s.scene->See(o);
    };
    const StageCall put = [](CopyStage& s) {
      ASSERT_FALSE(s.copies.empty());
      const HRESULT hr = s.scene->diagram->Add(SComWrap<ISSymbol>(s.copies.back()).Get());
      s.answers.push_back("put into the diagram: " + std::to_string(hr));
    };
    const std::pair<const char*, std::vector<StageCall>> runs[] = {
        {"after a held-back move", {MoveHeldBack, copy}},
        {"before a move", {copy, MoveHeldBack}},
        {"alone", {copy}},
        {"put into the diagram", {copy, put}},
        {"after a held-back move, put into the diagram", {MoveHeldBack, copy, put}},
    };
    for (const SceneCase& scene : scenes) {
      m_cls = scene.cls;
      m_prepare = scene.prepare;
      if (!row.applies(Place()->symbol)) continue;
      SCOPED_TRACE(scene.name);
      for (const auto& [what, calls] : runs) {
        SCOPED_TRACE(what);
        ExpectAsGivenDirectly(calls);
      }
    }
  }
}

// The fault as it was met: a box copied after a held-back move has the
// rectangle the move gives it, as given directly.
TEST_F(HeldBackCopies, ABoxCopiedAfterAHeldBackMoveHasTheMovedRectangle) {
  m_cls = SYMCLS_SSymRectangle;
  auto stage = std::make_unique<CopyStage>(Place());
  ASSERT_EQ(stage->scene->symbol->m_rect, SSymRect(0, 3600, 4800, 0));
  SRepLockoutContext lockout(stage->Session());
  stage->scene->symbol->SetAttrRect(SSymRect(600, 3900, 5400, 300));
  SComOut<ISRepObject> copy;
  ASSERT_EQ(stage->scene->symbol->Obj()->Duplicate(&copy, TRUE), S_OK);
  stage->copies.emplace_back(copy.Get());
  ASSERT_EQ(lockout.Apply(), S_OK);
  auto* box = dynamic_cast<SSymBase*>(SRepObject::FromInterface(copy.Get()));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->m_rect, SSymRect(600, 3900, 5400, 300));
}
