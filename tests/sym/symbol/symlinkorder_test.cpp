// The links of a symbol in the order they were attached: whatever their
// addresses, through detaching and attaching again, back exactly as they
// stood after the undo of a step that took some off (and after its redo, as
// the step left them), and through a diagram saved and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/canonical_dump.h"
#include "support/link_fixture.h"
#include "support/reload.h"
#include "support/session_state.h"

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

// ---- through a stored file ------------------------------------------------------------------------------

// A diagram of its own for each case, written and read back as a saved
// diagram is opened again: the file's objects come in the order written, the
// diagram first, then its symbols in their stacking order.
class StoredLinkOrder : public LinkOrder {
 protected:
  // What was read, in a session of its own; the holds between its links and
  // their ends are let go before the objects are.
  struct Opened {
    kvtest::Reloaded file;
    Opened() = default;
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() {
      std::set<SRepObject*> read;
      for (ISRepObject* o : file.objects) read.insert(SRepObject::FromInterface(o));
      LetGoOfLinks(read);
    }
    SRepObject* Diagram() const { return SRepObject::FromInterface(file.objects.at(0)); }
    // The symbol read in place of the diagram's symbol `written` (its
    // place in the stacking order).
    SSymBase* Read(std::size_t written) const {
      return dynamic_cast<SSymBase*>(SRepObject::FromInterface(file.objects.at(written + 1)));
    }
  };
  // A link of a class the repository reads back (it makes the link base only
  // as its concrete classes), put last in the diagram.
  SSymLinkBase* PutStoredLink() {
    SSymLinkBase* l = New<SSymLinkBase>(CLSID_SSymLinkSym);
    m_diagram->Add(l->Sym());
    return l;
  }
  // Join, with the rectangle the points give (as a file read gives it).
  void Joined(SSymLinkBase* l, SSymBase* a, SSymBase* b, const SSymListPt& pts) {
    Join(l, a, b, pts);
    l->RecomputeClipRect(0, 0);
  }
  void SaveAndOpen(Opened& opened) {
    kvtest::ReloadInNewSession({m_diagram->RepObject()}, opened.file);
    ASSERT_EQ(opened.file.saved, S_OK);
    ASSERT_EQ(opened.file.loaded, S_OK);
    ASSERT_TRUE(opened.file.silent);
    ASSERT_EQ(opened.file.objects.size(), static_cast<std::size_t>(m_diagram->GetCount()) + 1);
  }
  // The places in the stacking order of a symbol's links, in the symbol's order.
  static std::vector<int> Places(SSymBase* s, SRepObject* diagram) {
    const std::vector<SSymBase*> stacked = LiveSymbols(diagram, true);
    std::vector<int> out;
    for (ISSymLink* l : s->GetLinks())
      out.push_back(static_cast<int>(std::find(stacked.begin(), stacked.end(), SRepObject::FromInterface(l)) -
                                     stacked.begin()));
    return out;
  }
  static std::string Dump(SRepObject* diagram) {
    TObjectNames names;
    return CanonicalDump(diagram, names);
  }
};

// Five links attached to a hub in another order than the one they are
// written in: read back, the hub has them in the order they were attached.
TEST_F(StoredLinkOrder, ASymbolReadBackHasItsLinksInTheOrderTheyWereAttached) {
  for (const std::vector<int>& attached :
       std::vector<std::vector<int>>{{3, 0, 4, 1, 2}, {4, 3, 2, 1, 0}, {0, 1, 2, 3, 4}}) {
    SCOPED_TRACE(testing::PrintToString(attached));
    m_diagram = Make<TDiagram>();
    SSymRectangle* hub = PutBox(SSymRect(0, 1000, 1000, 0));
    std::vector<SSymLinkBase*> l;
    for (int i = 0; i < 5; ++i) l.push_back(PutStoredLink());
    std::vector<SSymRectangle*> far;
    for (int i = 0; i < 5; ++i) far.push_back(PutBox(SSymRect(5000, 1000 + 2000 * i, 6000, 2000 * i)));
    for (int i : attached)
      Join(l[static_cast<std::size_t>(i)], hub, far[static_cast<std::size_t>(i)],
           SSymListPt{{1000, 100 + 200 * i}, {5000, 500 + 2000 * i}});
    std::vector<int> places;
    for (int i : attached) places.push_back(1 + i);  // after the hub
    ASSERT_EQ(Places(hub, m_diagram), places);
    Opened opened;
    SaveAndOpen(opened);
    EXPECT_EQ(Places(opened.Read(0), opened.Diagram()), places);
    // Each far box has its one link.
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(Places(opened.Read(6 + i), opened.Diagram()), std::vector<int>{1 + static_cast<int>(i)});
  }
}

// The order part of a hub's stream, damaged so that it still reads whole:
// every bit of it flipped in turn, a referrer named twice or replaced by
// each object of the stream, the record put on each object, an object
// named twice, a second record for an object with one referrer, a record
// cut short. The order is all or nothing: each read gives the hub the
// order its links were attached in or the order of the file, never a
// third.
TEST_F(StoredLinkOrder, ADamagedOrderGivesTheKeptOrderOrTheFilesNeverAThird) {
  m_diagram = Make<TDiagram>();
  SSymRectangle* hub = PutBox(SSymRect(0, 1000, 1000, 0));
  std::vector<SSymLinkBase*> l;
  for (int i = 0; i < 5; ++i) l.push_back(PutStoredLink());
  for (int i = 0; i < 5; ++i) {
    SSymRectangle* far = PutBox(SSymRect(5000, 1000 + 2000 * i, 6000, 2000 * i));
    (void)far;
  }
  const std::vector<SSymBase*> stacked = LiveSymbols(m_diagram, true);
  for (int i : {3, 0, 4, 1, 2})
    Join(l[static_cast<std::size_t>(i)], hub, stacked.at(static_cast<std::size_t>(6 + i)),
         SSymListPt{{1000, 100 + 200 * i}, {5000, 500 + 2000 * i}});
  const std::vector<int> kept{4, 1, 5, 2, 3}, file{1, 2, 3, 4, 5};
  ASSERT_EQ(Places(hub, m_diagram), kept);
  Opened written;
  SaveAndOpen(written);
  const std::vector<std::uint8_t> bytes = written.file.bytes;
  ASSERT_EQ(Places(written.Read(0), written.Diagram()), kept);

  // The part: its tag, one record (the hub, five referrers), at the end.
  const auto u32 = [](const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
  };
  const auto put = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    if (at + 4 > b.size()) b.resize(at + 4);
    for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  const std::size_t part = bytes.size() - 4 * 9;
  ASSERT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(part),
                        bytes.begin() + static_cast<std::ptrdiff_t>(part) + 4),
            "KVRO");
  ASSERT_EQ(u32(bytes, part + 4), 1u);
  ASSERT_EQ(u32(bytes, part + 12), 5u);
  const std::size_t target = part + 8, first = part + 16;
  const std::uint32_t objects = u32(bytes, 8);

  struct Damaged {
    std::string what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Damaged> damaged;
  for (std::size_t at = part; at < bytes.size(); ++at)
    for (int bit = 0; bit < 8; ++bit) {
      damaged.push_back({"bit " + std::to_string(bit) + " of byte " + std::to_string(at - part), bytes});
      damaged.back().bytes[at] ^= static_cast<std::uint8_t>(1u << bit);
    }
  for (std::uint32_t x = 0; x < objects; ++x) {
    for (std::size_t k = 0; k < 5; ++k) {
      if (x == u32(bytes, first + 4 * k)) continue;
      damaged.push_back({"referrer " + std::to_string(k) + " is object " + std::to_string(x), bytes});
      put(damaged.back().bytes, first + 4 * k, x);
    }
    if (x != u32(bytes, target)) {
      damaged.push_back({"the record is object " + std::to_string(x) + "'s", bytes});
      put(damaged.back().bytes, target, x);
    }
    // A second record for each object, with one of the hub's referrers
    // (one of them names the far box of that link, which has no other).
    Damaged second{"a second record for object " + std::to_string(x), bytes};
    put(second.bytes, part + 4, 2);
    put(second.bytes, bytes.size(), x);
    put(second.bytes, bytes.size() + 4, 1);
    put(second.bytes, bytes.size() + 8, u32(bytes, first));
    damaged.push_back(std::move(second));
  }
  {
    Damaged twice{"the hub's record twice", bytes};
    put(twice.bytes, part + 4, 2);
    twice.bytes.insert(twice.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(target), bytes.end());
    damaged.push_back(std::move(twice));
  }
  for (std::uint32_t n = 0; n < 5; ++n) {
    damaged.push_back({"the record cut to " + std::to_string(n) + " referrers", bytes});
    put(damaged.back().bytes, part + 12, n);
    damaged.back().bytes.resize(first + 4 * n);
  }

  int keptOrders = 0, fileOrders = 0;
  for (const Damaged& d : damaged) {
    Opened read;
    read.file.bytes = d.bytes;
    read.file.session = new SRepSession();
    read.file.session->AddRef();
    SInputBuffer in(d.bytes.data(), d.bytes.size());
    read.file.loaded = SRepStreamManager().Load(in, nullptr, read.file.session, 1, &read.file.objects);
    ASSERT_EQ(read.file.loaded, S_OK) << d.what;
    const std::vector<int> got = Places(read.Read(0), read.Diagram());
    if (got == kept) {
      ++keptOrders;
    } else if (got == file) {
      ++fileOrders;
    } else {
      ADD_FAILURE() << d.what << ": a third order " << testing::PrintToString(got);
    }
  }
  // Every damage here shows: none reads as the order kept.
  EXPECT_EQ(keptOrders, 0);
  EXPECT_EQ(fileOrders, static_cast<int>(damaged.size()));
}

// The same edit before and after a save and read gives the same diagram:
// which of two parallel links steps aside when their box moves follows the
// order they were attached in, written in the other order.
TEST_F(StoredLinkOrder, AnEditGivesTheSameDiagramAfterASaveAndRead) {
  // Each scene puts the box the edit moves first.
  struct Scene {
    const char* name;
    std::function<void()> build;
  };
  const std::vector<Scene> scenes{
      {"a hub with five links to one box, attached in the order 3 0 4 1 2",
       [this] {
         SSymRectangle* hub = PutBox(SSymRect(0, 1000, 1000, 0));
         SSymRectangle* far = PutBox(SSymRect(5000, 1000, 6000, 0));
         std::vector<SSymLinkBase*> l;
         for (int i = 0; i < 5; ++i) l.push_back(PutStoredLink());
         for (int i : {3, 0, 4, 1, 2})
           Joined(l[static_cast<std::size_t>(i)], hub, far, SSymListPt{{1000, 500}, {5000, 500}});
       }},
      {"two parallel links, the one written second attached first",
       [this] {
         SSymRectangle* a = PutBox(SSymRect(0, 1000, 1000, 0));
         SSymRectangle* b = PutBox(SSymRect(5000, 1000, 6000, 0));
         SSymLinkBase* x = PutStoredLink();
         SSymLinkBase* y = PutStoredLink();
         const SSymListPt along{{1000, 500}, {5000, 500}};
         Joined(y, a, b, along);
         Joined(x, a, b, along);
       }},
  };
  for (const Scene& k : scenes) {
    SCOPED_TRACE(k.name);
    m_diagram = Make<TDiagram>();
    k.build();
    Opened opened;
    SaveAndOpen(opened);
    ASSERT_EQ(Dump(opened.Diagram()), Dump(m_diagram));
    for (auto [session, box] : {std::pair{Session(), LiveSymbols(m_diagram, true).at(0)},
                                std::pair<ISRepSession*, SSymBase*>{opened.file.session, opened.Read(0)}}) {
      SRepCreateContext step(session);
      ASSERT_EQ(box->MoveBy(SSymSize(0, -200), 0), S_OK);
    }
    const std::string before = Dump(m_diagram);
    EXPECT_EQ(DumpDifference(before, Dump(opened.Diagram())), "") << before;
  }
}

}  // namespace
