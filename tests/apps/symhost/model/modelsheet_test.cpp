// The main job's picture of the sample model: every entity and relation
// drawn, links between the symbols of their ends, and the four files with
// every name and label in the SVG text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "apps/symhost/hostexport.h"
#include "apps/symhost/hostprint.h"
#include "apps/symhost/model/hostmodelsyms.h"
#include "apps/symhost/model/modelsheet.h"
#include "sym/composite/symswimpool.h"
#include "sym/layout/symedgerouter.h"
#include "support/outside_readers.h"
#include "support/recording_canvas.h"
#include "support/temp_files.h"
#include "win/winreg.h"

namespace {

TEST(HostModelSheet, EveryRelationIsDrawnBetweenItsEnds) {
  KvRegReset();
  SHostDiagram holder;
  const std::vector<ISSymbol*> made = SBuildModelSheet(holder);
  int entities = 0, links = 0;
  for (ISSymbol* s : made) {
    SSymBase* base = SSymBase::FromInterface(s);
    if (dynamic_cast<SHostEntitySym*>(base)) ++entities;
    if (auto* l = dynamic_cast<SHostRelationLink*>(base)) {
      ++links;
      ISRepObject* rel = SHostBoundObject(l->Obj());
      ASSERT_TRUE(SHostIsLinkObject(rel));
      for (int end : {0, 1}) {
        SComOut<ISSymbol> at;
        ASSERT_EQ(S_OK, l->GetAttachSym(end, &at));
        EXPECT_TRUE(SRepAreSameObjects(SHostBoundObject(SSymBase::FromInterface(at.Get())->Obj()),
                                       SHostLinkEnd(rel, end)));
      }
    }
  }
  EXPECT_EQ(9, entities);  // with the two merged from the suppliers' model
  EXPECT_EQ(9, links);
  EXPECT_EQ(made.size(), holder.Symbols().size());
  KvRegReset();
}

// The lanes of the sheet come to the diagram like any new symbol: the
// diagram gives them to its one pool, which it placed itself, and they keep
// the thickness they were drawn with, side by side.
TEST(HostModelSheet, TheLanesLandInThePoolTheDiagramPlaced) {
  KvRegReset();
  SHostDiagram holder;
  SBuildModelSheet(holder);
  SHostModelDiagram* d = holder.Model();
  const SComTable<ISSymbol> pools = d->GetSwimLaneList();
  ASSERT_EQ(pools.GetCount(), 1);
  ISSymbol* pool = pools.GetAt(0);
  EXPECT_GE(d->GetPos(pool), 0);
  SUnsortedComBag<ISSymbol> lanes;
  SSymSwimLane::FromInterface(pool)->GetAllLane(lanes, 1);
  ASSERT_EQ(lanes.GetOrderCount(), 3);
  LONG right = std::min(pool->GetClipRect(0, 0).x1, pool->GetClipRect(0, 0).x2);
  for (int i = 0; i < lanes.GetOrderCount(); ++i) {
    ISSymbol* lane = lanes.GetOrderAt(i);
    EXPECT_EQ(d->GetPos(lane), -1);
    EXPECT_EQ(SComWrap<ISSwimlane>(lane)->GetPoolSym(), pool);
    SSymRect r = lane->GetClipRect(0, 0);
    r.Normalize();
    EXPECT_EQ(r.x1, right);
    EXPECT_EQ(r.x2 - r.x1, 12000);
    right = r.x2;
  }
  KvRegReset();
}

// The entity shown as a grid keeps its grid while its attributes change:
// the grid's rows follow the list.
TEST(HostModelSheet, TheGridEntityFollowsItsAttributes) {
  KvRegReset();
  SHostDiagram holder;
  const std::vector<ISSymbol*> made = SBuildModelSheet(holder);
  SHostEntitySym* payment = nullptr;
  for (ISSymbol* s : made)
    if (auto* e = dynamic_cast<SHostEntitySym*>(SSymBase::FromInterface(s)); e && e->m_bAttributeGrid) payment = e;
  ASSERT_NE(nullptr, payment);
  auto* grid = dynamic_cast<SSymSubGrid*>(payment->m_group.GetSubSymbol(1, 0));
  ASSERT_NE(nullptr, grid);
  EXPECT_EQ(6ul, grid->GetRowCount());
  ISRepObject* entity = SHostBoundObject(payment->Obj());
  SRepObject* added = SHostAddAttribute(entity, SString(u"currency"), SString(u"text"));
  ASSERT_NE(nullptr, added);
  EXPECT_EQ(grid, payment->m_group.GetSubSymbol(1, 0)) << "not rebuilt";
  EXPECT_EQ(7ul, grid->GetRowCount());
  SString cell;
  EXPECT_EQ(S_OK, grid->GetCellValue(6, 1, cell));
  EXPECT_EQ(SString(u"text"), cell);
  added->Delete();
  EXPECT_EQ(6ul, grid->GetRowCount());
  KvRegReset();
}

// Where two relation links of the sheet cross (away from their ends), the
// router knows the crossing once the links are made, and drawing the sheet
// as its pictures do lays an arched bridge over it. The sample keeps its
// own links apart, so a relation is added through the model, from Order
// down to Payment: the link its entity completes crosses the relation from
// Invoice to Product. The crossings are then worked out as the sheet does
// once it is made, and every crossing is bridged.
TEST(HostModelSheet, CrossingRelationLinksAreBridged) {
  KvRegReset();
  SHostDiagram holder;
  const std::vector<ISSymbol*> made = SBuildModelSheet(holder);
  auto name = [](SSymBase* s) { return SHostNameOf(SHostBoundObject(s->Obj())).ToUtf8(); };
  std::map<std::string, SHostEntitySym*> entities;
  for (ISSymbol* s : made)
    if (auto* e = dynamic_cast<SHostEntitySym*>(SSymBase::FromInterface(s))) entities.emplace(name(e), e);
  ASSERT_TRUE(entities.count("Order") && entities.count("Payment"));
  ISRepObject* order = SHostBoundObject(entities["Order"]->Obj());
  SComOut<ISRepObject> model;
  ASSERT_EQ(S_OK, order->GetParent(&model));
  ISRepObject* paidBy =
      SHostAddRelation(model.Get(), SString(u"paid by"), order, SHostBoundObject(entities["Payment"]->Obj()));
  ASSERT_NE(nullptr, paidBy);
  entities["Order"]->CompleteLink(1);
  ISSymbol* added = holder.Model()->FindSymbolOfObject(paidBy, 0);
  ASSERT_NE(nullptr, added);
  holder.Track(added);

  std::vector<SHostRelationLink*> links;
  SComBag<ISSymbol> bag;
  for (ISSymbol* s : holder.Symbols())
    if (auto* l = dynamic_cast<SHostRelationLink*>(SSymBase::FromInterface(s))) {
      links.push_back(l);
      bag.Add(s);
    }
  SSymEdgeRouter& router = SSymEdgeRouter::Instance();
  router.ComputeIntersections(bag);

  auto isEnd = [](const SSymListPt& pts, const SSymPoint& p) { return p == pts[0] || p == pts[pts.GetCount() - 1]; };
  struct Crossing {
    SHostRelationLink *a, *b;
    SSymPoint at;
  };
  std::vector<Crossing> crossings;
  for (std::size_t i = 0; i < links.size(); ++i)
    for (std::size_t j = i + 1; j < links.size(); ++j) {
      const SSymListPt &p = links[i]->ListPoints(), &q = links[j]->ListPoints();
      for (int m = 0; m + 1 < p.GetCount(); ++m)
        for (int n = 0; n + 1 < q.GetCount(); ++n) {
          SSymPoint at;
          const bool crossed = Intersects(SSymSegment(p[m], p[m + 1]), SSymSegment(q[n], q[n + 1]), &at);
          if (crossed && !isEnd(p, at) && !isEnd(q, at)) crossings.push_back({links[i], links[j], at});
        }
    }
  ASSERT_FALSE(crossings.empty()) << "no two relation links cross: no bridge to check";
  const auto crossesTheAdded = [&](const Crossing& c) { return c.a->Sym() == added || c.b->Sym() == added; };
  EXPECT_TRUE(std::any_of(crossings.begin(), crossings.end(), crossesTheAdded)) << "the added link crosses nothing";

  const LONG radius = router.GetBridgeRadius();
  // The link that carries the bridge is the one the router gave the crossing.
  auto carrier = [&](const Crossing& c) -> SHostRelationLink* {
    for (SHostRelationLink* l : {c.a, c.b}) {
      const SSymCrossings found = router.GetIntersections(l->Sym());
      for (int k = 0; k < found.GetCount(); ++k)
        if (std::abs(found[k].m_value.x - c.at.x) <= 2 && std::abs(found[k].m_value.y - c.at.y) <= 2) return l;
    }
    return nullptr;
  };
  RecordingCanvas canvas;
  holder.Draw(canvas);
  const std::vector<std::string> arcs = canvas.Only("Arc ");
  for (const Crossing& c : crossings) {
    SCOPED_TRACE(name(c.a) + " crosses " + name(c.b) + " at " + RecordingCanvas::P(c.at));
    SHostRelationLink* over = carrier(c);
    ASSERT_NE(over, nullptr) << "the router knows no crossing there";
    // The bridge's four points (gap start, arc tops, gap end) straddle the
    // crossing, and its first arc is drawn from the gap's start.
    const SSymListPt bridges = router.GetBridges(over->Sym());
    bool bridged = false;
    for (int k = 0; k + 3 < bridges.GetCount() && !bridged; k += 4) {
      const SSymPoint a = bridges[k], b = bridges[k + 3];
      const SSymPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
      if (std::abs(mid.x - c.at.x) > radius || std::abs(mid.y - c.at.y) > radius) continue;
      const std::string from = " " + RecordingCanvas::P(a) + " " + RecordingCanvas::P(bridges[k + 1]);
      bridged = std::any_of(arcs.begin(), arcs.end(), [&](const std::string& arc) { return arc.ends_with(from); });
    }
    EXPECT_TRUE(bridged) << name(over) << " draws no bridge over the crossing";
  }
  KvRegReset();
}

TEST(HostModelSheet, WrittenInFourFormatsWithEveryWord) {
  KvRegReset();
  SHostDiagram holder;
  SBuildModelSheet(holder);
  kvtest::TempDir dir;
  std::vector<SHostExportedFile> written;
  std::string error;
  ASSERT_EQ(S_OK, SHostExportDiagram(holder, dir.path.string(), "model", written, error)) << error;
  ASSERT_EQ(4u, written.size());
  for (const SHostExportedFile& f : written) EXPECT_GT(f.size, 0u) << f.path;
  std::ifstream in(dir.path / "model.svg");
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* word : {"Customer", "Order line", "quantity : integer", "places", "refers to", "supplies", "Payment", "amount",
                           "decimal", "settled by"})
    EXPECT_NE(svg.find(word), std::string::npos) << word;
  KvRegReset();
}

TEST(HostModelSheet, PrintedOnNumberedPagesWithEveryEntity) {
  if (!kvtest::HaveTool("pdfinfo") || !kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "no poppler tools";
  KvRegReset();
  SHostDiagram holder;
  SBuildModelSheet(holder);
  kvtest::TempDir dir;
  std::vector<SHostExportedFile> written;
  std::string error;
  ASSERT_TRUE(SHostPrintDiagram(holder, dir.path.string(), "model-print", written, error)) << error;
  // Only the kept document: the printer's own file name is gone.
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"model-print.pdf"});
  const std::filesystem::path pdf = dir.path / "model-print.pdf";
  const int pages = kvtest::PdfPages(pdf);
  ASSERT_GE(pages, 1);
  std::string all;
  for (int page = 1; page <= pages; ++page) {
    const std::string text = kvtest::PdfPageText(pdf, page);
    EXPECT_NE(text.find(std::to_string(page) + " / " + std::to_string(pages)), std::string::npos) << text;
    all += text;
  }
  for (const char* word : {"Customer", "Order", "Product", "Invoice", "Supplier"})
    EXPECT_NE(all.find(word), std::string::npos) << word;
  KvRegReset();
}

}  // namespace
