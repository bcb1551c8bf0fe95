// The links of a symbol in the order they were attached: whatever their
// addresses, through detaching and attaching again, and back exactly as
// they stood after the undo of a step that took some off (and after its
// redo, as the step left them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/link_fixture.h"

namespace {

std::uintptr_t Address(SSymLinkBase* l) { return reinterpret_cast<std::uintptr_t>(SComWrap<ISSymLink>(l->Sym()).Get()); }

class LinkOrder : public LinkFixture {
 protected:
  // The links of the symbol, in its order, as the objects behind them.
  static std::vector<const SRepObject*> Links(SSymBase* s) {
    std::vector<const SRepObject*> out;
    for (ISSymLink* l : s->GetLinks()) out.push_back(SRepObject::FromInterface(l));
    // A walk by index meets the same order.
    const auto& links = s->GetLinks();
    for (int i = 0; i < links.GetCount(); ++i)
      EXPECT_EQ(SRepObject::FromInterface(links.GetAt(i)), out[static_cast<std::size_t>(i)]);
    return out;
  }
  static std::vector<const SRepObject*> Objects(std::initializer_list<SSymLinkBase*> links) {
    std::vector<const SRepObject*> out;
    for (SSymLinkBase* l : links) out.push_back(l);
    return out;
  }
  // `count` links made before any is attached, from the highest address
  // down.
  std::vector<SSymLinkBase*> Descending(int count) {
    std::vector<SSymLinkBase*> made;
    for (int i = 0; i < count; ++i) made.push_back(NewLink<SSymLinkBase>());
    std::sort(made.begin(), made.end(), [](SSymLinkBase* x, SSymLinkBase* y) { return Address(x) > Address(y); });
    return made;
  }
};

TEST_F(LinkOrder, LinksComeInTheOrderOfAttachmentWhateverTheirAddresses) {
  SSymRectangle* a = Box(SSymRect(0, 1000, 1000, 0));
  SSymRectangle* b = Box(SSymRect(5000, 1000, 6000, 0));
  SSymRectangle* c = Box(SSymRect(5000, 5000, 6000, 4000));
  const std::vector<SSymLinkBase*> l = Descending(4);
  for (int i = 0; i < 4; ++i) Join(l[static_cast<std::size_t>(i)], a, b, SSymListPt{{1000, 100 + 200 * i}, {5000, 100 + 200 * i}});
  EXPECT_EQ(Links(a), Objects({l[0], l[1], l[2], l[3]}));
  EXPECT_EQ(Links(b), Objects({l[0], l[1], l[2], l[3]}));
  // Detaching takes a link out; attaching it again puts it last.
  SCurrentContextChange outside(Session(), nullptr);
  ASSERT_EQ(l[1]->AttachSym(1, c->Linkable(), SSymPoint(5000, 4500)), S_OK);
  EXPECT_EQ(Links(b), Objects({l[0], l[2], l[3]}));
  ASSERT_EQ(l[1]->AttachSym(1, b->Linkable(), SSymPoint(5000, 300)), S_OK);
  EXPECT_EQ(Links(b), Objects({l[0], l[2], l[3], l[1]}));
  EXPECT_EQ(Links(a), Objects({l[0], l[1], l[2], l[3]}));
  // Attached again where it is already, a link keeps its place.
  ASSERT_EQ(l[0]->AttachSym(0, a->Linkable(), SSymPoint(1000, 150)), S_OK);
  EXPECT_EQ(Links(a), Objects({l[0], l[1], l[2], l[3]}));
}

// The moved box's links follow it one after the other, and each end the
// move puts down steps aside from where a link before it already lies: the
// link attached first keeps its points whichever of the two lies at the
// lower address.
TEST_F(LinkOrder, ParallelLinksStepAsideInTheOrderOfAttachment) {
  std::string first;
  for (const bool lowerFirst : {true, false}) {
    SCOPED_TRACE(lowerFirst ? "the first link at the lower address" : "the first link at the higher address");
    SSymRectangle* a = Box(SSymRect(0, 1000, 1000, 0));
    SSymRectangle* b = Box(SSymRect(5000, 1000, 6000, 0));
    SSymLinkBase* x = NewLink<SSymLinkBase>();
    SSymLinkBase* y = NewLink<SSymLinkBase>();
    if ((Address(x) < Address(y)) != lowerFirst) std::swap(x, y);
    const SSymListPt along{{1000, 500}, {5000, 500}};
    SSymLinkBase* one = Join(x, a, b, along);
    SSymLinkBase* two = Join(y, a, b, along);
    ASSERT_EQ(PointsText(one->ListPt), PointsText(two->ListPt));
    {
      SRepCreateContext step(Session());
      ASSERT_EQ(a->MoveBy(SSymSize(0, -200), 0), S_OK);
    }
    const std::string now = "first " + PointsText(one->ListPt) + " second " + PointsText(two->ListPt);
    EXPECT_NE(PointsText(one->ListPt), PointsText(two->ListPt)) << now;
    if (first.empty()) first = now;
    else EXPECT_EQ(now, first);
  }
}

// A step that takes links off a symbol: its undo gives the symbol its links
// in the order they stood, its redo in the order the step left them, and
// again after a second undo.
TEST_F(LinkOrder, UndoGivesLinksBackWhereTheyStood) {
  struct Case {
    const char* name;
    std::function<void(std::vector<SSymLinkBase*>&, SSymRectangle* b, SSymRectangle* c)> step;
  };
  const std::vector<Case> cases{
      {"a link in the middle deleted", [](auto& l, auto*, auto*) { ASSERT_EQ(l[1]->Delete(), S_OK); }},
      {"the first link deleted, then one in the middle",
       [](auto& l, auto*, auto*) {
         ASSERT_EQ(l[0]->Delete(), S_OK);
         ASSERT_EQ(l[2]->Delete(), S_OK);
       }},
      {"every link deleted, the last first",
       [](auto& l, auto*, auto*) {
         for (auto it = l.rbegin(); it != l.rend(); ++it) ASSERT_EQ((*it)->Delete(), S_OK);
       }},
      {"a link's end moved to another box and back",
       [](auto& l, auto* b, auto* c) {
         ASSERT_EQ(l[1]->AttachSym(1, c->Linkable(), SSymPoint(5000, 4500)), S_OK);
         ASSERT_EQ(l[1]->AttachSym(1, b->Linkable(), SSymPoint(5000, 300)), S_OK);
       }},
      {"a link's end moved to another box", [](auto& l, auto*, auto* c) {
         ASSERT_EQ(l[2]->AttachSym(1, c->Linkable(), SSymPoint(5000, 4500)), S_OK);
       }},
      {"a link in the middle inverted", [](auto& l, auto*, auto*) { ASSERT_EQ(l[1]->InverseLink(), S_OK); }},
      {"the far box deleted with its links", [](auto&, auto* b, auto*) { ASSERT_EQ(b->Delete(), S_OK); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SSymRectangle* a = PutBox(SSymRect(0, 1000, 1000, 0));
    SSymRectangle* b = PutBox(SSymRect(5000, 1000, 6000, 0));
    SSymRectangle* c = PutBox(SSymRect(5000, 5000, 6000, 4000));
    std::vector<SSymLinkBase*> l = Descending(4);
    for (int i = 0; i < 4; ++i) {
      Join(l[static_cast<std::size_t>(i)], a, b, SSymListPt{{1000, 100 + 200 * i}, {5000, 100 + 200 * i}});
      m_diagram->Add(l[static_cast<std::size_t>(i)]->Sym());
      // A link from the third box comes between them on the first box.
      if (i == 1) m_diagram->Add(Join(NewLink<SSymLinkBase>(), c, a, SSymListPt{{5200, 4000}, {700, 1000}})->Sym());
    }
    const auto before = std::make_pair(Links(a), Links(b));
    {
      SRepCreateContext step(Session());
      k.step(l, b, c);
    }
    const auto after = std::make_pair(Links(a), Links(b));
    ASSERT_NE(before, after);
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(m_session->Undo(), S_OK);
      EXPECT_EQ(std::make_pair(Links(a), Links(b)), before) << "undo " << round;
      ASSERT_EQ(m_session->Redo(), S_OK);
      EXPECT_EQ(std::make_pair(Links(a), Links(b)), after) << "redo " << round;
    }
  }
}

}  // namespace
