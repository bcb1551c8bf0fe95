// The data a copy of the selection puts on the clipboard: the formats it
// offers in their order (one OLE item, one free text, anything else), the
// object descriptor and its extent, the repository objects it carries (a
// swimlane group as its lanes, a slave's master once, a lane's pool
// stretching the picture), the descriptor's size check, and the picture,
// drawn from the copied symbols after they were cut, refused once the
// window is closed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/clip_data.h"
#include "support/editcopy_fixture.h"
#include "support/lane_face.h"
#include "support/ole_server.h"
#include "sym/composite/symswimgroup.h"
#include "sym/edit/symdatasource.h"
#include "sym/edit/symselection.h"
#include "sym/shapes/symole.h"
#include "sym/shapes/symtext.h"
#include "sym/symbol/symintfaction.h"
#include "sym/symbol/symintfplace.h"
#include "win/emf.h"
#include "win/winoledata.h"

namespace {

using kvtest::CreateServed;
using kvtest::kServed;

// ---- symbols of the host: a pool and its lane, a slave of a master ----
class TPool : public SRepFaces<TPool, TSym, ISSymSwimPool> {
 public:
  TPool(ISRepSession* s, SSymRect r) : SRepFaces(s, r) { m_symType = 12; }
  int IsVertical() override { return m_vertical; }
  void ChangeOrientation() override {}
  void GetNewSwimlaneRect(SSymRect&) override {}
  ISSymbol* GetLineSym() override { return nullptr; }
  void ArrangeLanes(int) override {}
  void GetAllChildrenSym(SUnsortedComBag<ISSymbol>&, int) override {}
  int m_vertical = 0;
};

class TPoolLane : public SRepFaces<TPoolLane, TSym, ISSwimlane, SRepFaceImpl<TLaneFace>> {
 public:
  TPoolLane(ISRepSession* s, SSymRect r) : SRepFaces(s, r) { m_symType = 14; }
  ISSymbol* GetPoolSym() override { return m_pool; }
  ISSymbol* m_pool = nullptr;
};

class TSlave : public SRepFaces<TSlave, TSym, ISSymSlave> {
 public:
  TSlave(ISRepSession* s, SSymRect r) : SRepFaces(s, r) {}
  ISSymbol* GetMaster() override { return m_master; }
  ISSymbol* m_master = nullptr;
};

CLIPFORMAT Registered(const char16_t* name) { return CLIPFORMAT(RegisterClipboardFormatW(name)); }

class DataSource : public EditCopyFixture {
 protected:
  void TearDown() override {
    KvOleRegisterServer(kServed, nullptr, nullptr);
    m_plain.Clear(0);
    m_plain.SetDiagram(nullptr);
    EditCopyFixture::TearDown();
  }
  // The size of the enhanced metafile the data renders, 0 when it refuses.
  static UINT PictureSize(IDataObject* data, HRESULT* result = nullptr) {
    FORMATETC f{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM m{};
    const HRESULT hr = data->GetData(&f, &m);
    if (result) *result = hr;
    if (hr != S_OK) return 0;
    const UINT size = GetEnhMetaFileBits(m.hEnhMetaFile, 0, nullptr);
    ReleaseStgMedium(&m);
    return size;
  }
  SSymText* PutText(const char16_t* text) {
    auto* t = New<SSymText>(CLSID_SSymText);
    t->m_rect = SSymRect(0, 20000, 7200, 16400);
    {
      SCurrentContextChange outside(Session(), nullptr);
      SComWrap<ISSymText>(t->Sym())->SetText(SString(text), 0);
    }
    m_diagram->Add(t->Sym());
    return t;
  }
  // A data source made directly of `symbols`, with a plain selection of
  // them for its bounding rectangle.
  SSymDataSource* Made(std::initializer_list<SSymBase*> symbols) {
    SComTable<ISSymbol> table;
    m_plain.SetDiagram(m_diagram->Diagram());
    m_plain.Clear(0);
    for (SSymBase* s : symbols) {
      table.Add(s->Sym());
      m_plain.Add(s->Sym(), 0);
    }
    return new SSymDataSource(nullptr, Session(), table, SSymPoint(0, 0), &m_plain);
  }
  // The formats a drag of the window's selection offers once the
  // selection offered its formats made on demand, which keep their places
  // and the descriptor its bytes.
  std::vector<CLIPFORMAT> DragFormats() {
    SComTable<ISSymbol> table;
    for (int i = 0; i < Sel().GetCount(); ++i) table.Add(Sel().GetAt(i));
    auto* data = new SSymDataSource(nullptr, Session(), table, SSymPoint(0, 0), &Sel());
    const CLIPFORMAT desc = CLIPFORMAT(RegisterClipboardFormatW(CFSTR_OBJECTDESCRIPTOR));
    const std::vector<BYTE> offered = ClipBytes(data, desc);
    EXPECT_EQ(Sel().FillDataSourceDelayed(data), 1);
    EXPECT_EQ(ClipBytes(data, desc), offered);
    EXPECT_GT(PictureSize(data), 0u);
    std::vector<CLIPFORMAT> formats = ClipFormats(data);
    data->Release();
    return formats;
  }
  static std::vector<ISRepObject*> Carried(SSymDataSource* source) {
    std::vector<ISRepObject*> out;
    SRepObjIterator it;
    if (it.Init(static_cast<ISRepDataSrc*>(source)) != S_OK) return out;
    for (; !it.IsDone(); it.Step()) out.push_back(it.Current());
    return out;
  }
  SSymSelection m_plain;
};

// ---- the formats ----------------------------------------------------------------------------------

TEST_F(DataSource, OffersItsFormatsInOrderForWhatIsCopied) {
  const CLIPFORMAT repo = CLIPFORMAT(SRepDataSource::RepositoryFormat()), desc = Registered(CFSTR_OBJECTDESCRIPTOR),
                   emf = CF_ENHMETAFILE, text = CLIPFORMAT(CF_UNICODETEXT), mark = CLIPFORMAT(SSymDragFormat());
  SSymText* note = PutText(u"Hello");
  SSymText* other = PutText(u"World");
  struct Case {
    const char* name;
    std::vector<SSymBase*> selected;
    std::vector<CLIPFORMAT> want;
  };
  const Case cases[] = {
      {"two boxes and their link", {m_a, m_b, m_link}, {repo, desc, emf, mark}},
      {"one box, which has a text", {m_a}, {repo, desc, emf, text, mark}},
      {"one free text", {note}, {repo, desc, emf, text, mark}},
      {"two free texts", {note, other}, {repo, desc, emf, mark}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sel().Clear(0);
    for (SSymBase* s : c.selected) Sel().Add(s->Sym(), 0);
    Sel().Copy();
    SComOut<IDataObject> data = ClipData();
    ASSERT_TRUE(data);
    EXPECT_EQ(ClipFormats(data.Get()), c.want);
    EXPECT_GT(PictureSize(data.Get()), 0u) << "the picture is made on demand";
    EXPECT_EQ(DragFormats(), c.want) << "a drag offers the same";
  }
  // The text of one free text, as the symbol holds it.
  Select({note});
  Sel().Copy();
  const std::vector<BYTE> bytes = ClipBytes(ClipData().Get(), CLIPFORMAT(CF_UNICODETEXT));
  ASSERT_EQ(bytes.size(), 6 * sizeof(char16_t));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), 5), u"Hello");
}

TEST_F(DataSource, TheObjectDescriptorIsFiftyTwoBytesWithTheExtentInHundredthsOfAMillimetre) {
  // A box whose picture rectangle is 7200 units (one inch) wide.
  Select({m_a});
  const SSymRect clip = Sel().GetClipRect();
  m_a->m_rect.x2 -= clip.Width() - 7200;
  Sel().Clear(0);
  Select({m_a});
  ASSERT_EQ(Sel().GetClipRect().Width(), 7200);
  Sel().Copy();
  SComOut<IDataObject> data = ClipData();
  const std::vector<BYTE> bytes = ClipBytes(data.Get(), Registered(CFSTR_OBJECTDESCRIPTOR));
  ASSERT_EQ(bytes.size(), 52u);
  OBJECTDESCRIPTOR d{};
  std::memcpy(&d, bytes.data(), sizeof d);
  EXPECT_EQ(d.cbSize, 52u);
  EXPECT_EQ(d.clsid, CLSID_NULL);
  EXPECT_EQ(d.dwDrawAspect, DVASPECT_CONTENT);
  EXPECT_EQ(d.sizel.cx, 2540);
  EXPECT_EQ(d.sizel.cy, Sel().GetClipRect().Height() * 254 / 720);
  EXPECT_EQ(d.dwStatus, 0u);
  EXPECT_EQ(d.dwFullUserTypeName, 0u);
  EXPECT_EQ(d.dwSrcOfCopy, 0u);
  // The copy starts at (0, 0): the point is measured from the upper left.
  const SSymRect b = Sel().GetClipRect();
  EXPECT_EQ(d.pointl.x, (0 - b.GetMinX()) * 254 / 720);
  EXPECT_EQ(d.pointl.y, (b.GetMaxY() - 0) * 254 / 720);
  // The picture's size is that width through the window's scale.
  SSymDataSource* source = ClipSymbolSource();
  ASSERT_NE(source, nullptr);
  SMetaFile mf;
  SIZE size{};
  ASSERT_EQ(source->OnRenderMetafileData(mf, size, 1), S_OK);
  const SIZE want = m_view->GetCanvas().VPtoDP(SSymSize(7200, b.Height()));
  EXPECT_EQ(size.cx, want.cx);
  EXPECT_EQ(size.cy, want.cy);
}

TEST_F(DataSource, OneOleItemOffersItsEmbeddingAndNoPictureOfTheDiagram) {
  KvOleRegisterServer(kServed, u"Served drawing", &CreateServed);
  auto* item = New<SSymOle>(CLSID_SSymOle);
  item->m_rect = SSymRect(0, 20000, 7200, 12800);
  ASSERT_TRUE(item->Create(kServed, nullptr));
  m_diagram->Add(item->Sym());
  const int saves = kvtest::ServedObject::saves;
  Select({item});
  Sel().Copy();
  SComOut<IDataObject> data = ClipData();
  ASSERT_TRUE(data);
  const CLIPFORMAT embed = Registered(CFSTR_EMBEDSOURCE), desc = Registered(CFSTR_OBJECTDESCRIPTOR);
  EXPECT_EQ(ClipFormats(data.Get()), (std::vector<CLIPFORMAT>{CLIPFORMAT(SRepDataSource::RepositoryFormat()), embed,
                                                              desc, CF_ENHMETAFILE, CLIPFORMAT(SSymDragFormat())}));
  EXPECT_EQ(kvtest::ServedObject::saves, saves + 1) << "the object is saved into its storage when copied";
  // A drag of the item keeps its own descriptor and presentation too.
  EXPECT_EQ(DragFormats(), ClipFormats(data.Get()));
  // The embedding is the item's storage, holding what the object saved.
  FORMATETC f{embed, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
  STGMEDIUM m{};
  ASSERT_EQ(data->GetData(&f, &m), S_OK);
  ASSERT_EQ(m.tymed, TYMED_ISTORAGE);
  std::vector<BYTE> contents;
  EXPECT_EQ(m.pstg->ReadStream(u"Contents", &contents), S_OK);
  EXPECT_EQ(contents, std::vector<BYTE>{0x5A});
  ReleaseStgMedium(&m);
  // The descriptor names the object's class, status and user type.
  const std::vector<BYTE> bytes = ClipBytes(data.Get(), desc);
  ASSERT_GT(bytes.size(), 52u);
  OBJECTDESCRIPTOR d{};
  std::memcpy(&d, bytes.data(), sizeof d);
  EXPECT_EQ(d.clsid, kServed);
  EXPECT_EQ(d.dwStatus, 0x10u);
  ASSERT_EQ(d.dwFullUserTypeName, 52u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data() + 52)), u"Served drawing");
  // The picture offered is the object's own: 2540 x 2540 hundredths.
  FORMATETC pf{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
  ASSERT_EQ(data->GetData(&pf, &m), S_OK);
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(m.hEnhMetaFile, sizeof header, &header);
  EXPECT_NEAR(header.rclFrame.right - header.rclFrame.left, 2540, 1);
  ReleaseStgMedium(&m);
}

TEST_F(DataSource, TextIsRenderedOnlyFromATextSymbol) {
  // A source whose first symbol has no text leaves the string as it was.
  auto* plain = Make<TSym>(SSymRect(0, 3600, 4800, 0));
  SSymDataSource* source = Made({plain});
  SString out(u"kept");
  EXPECT_EQ(source->OnRenderTextData(out), S_OK);
  EXPECT_EQ(out, u"kept");
  source->Release();
  SComTable<ISSymbol> none;
  source = new SSymDataSource(nullptr, Session(), none, SSymPoint(0, 0), nullptr);
  EXPECT_EQ(source->OnRenderTextData(out), S_OK);
  EXPECT_EQ(out, u"kept");
  // No selection: no window to draw with.
  SMetaFile mf;
  SIZE size{};
  EXPECT_EQ(source->OnRenderMetafileData(mf, size, 1), S_FALSE);
  EXPECT_EQ(mf.GetSafeHandle(), nullptr);
  source->Release();
}

// ---- what is carried ---------------------------------------------------------------------------

TEST_F(DataSource, CarriesEachSymbolsObjectOnceInOrder) {
  SSymDataSource* source = Made({m_b, m_link, m_a, m_b});
  EXPECT_EQ(Carried(source), (std::vector<ISRepObject*>{Obj(m_b), Obj(m_link), Obj(m_a)}));
  EXPECT_EQ(source->GetSymbolCount(), 4) << "the symbols are kept as given";
  source->Release();
}

TEST_F(DataSource, ALinkToASlaveCarriesTheSlavesMasterOnce) {
  auto* master = Make<TSym>(SSymRect(30000, 3600, 34800, 0));
  auto* slave = Make<TSlave>(SSymRect(20000, 3600, 21000, 2600));
  slave->m_master = master->Sym();
  m_diagram->Add(master->Sym());
  m_diagram->Add(slave->Sym());
  SSymLinkBase* toSlave = PutLink(m_a, slave, SSymListPt({SSymPoint(4800, 1800), SSymPoint(20000, 3000)}));
  struct Case {
    const char* name;
    std::vector<SSymBase*> copied;
    std::vector<ISRepObject*> want;
  };
  const Case cases[] = {
      {"master not copied", {m_a, toSlave}, {Obj(m_a), Obj(toSlave), Obj(master)}},
      {"master copied after the link", {toSlave, master}, {Obj(toSlave), Obj(master)}},
      {"master copied before the link", {master, toSlave, slave}, {Obj(master), Obj(toSlave), Obj(slave)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SComTable<ISSymbol> table;
    for (SSymBase* s : c.copied) table.Add(s->Sym());
    auto* source = new SSymDataSource(nullptr, Session(), table, SSymPoint(0, 0), nullptr);
    EXPECT_EQ(Carried(source), c.want);
    source->Release();
  }
}

TEST_F(DataSource, ALaneStretchesThePictureOverItsPoolAlongTheLanesOnly) {
  for (int vertical : {0, 1}) {
    SCOPED_TRACE(vertical);
    auto* pool = Make<TPool>(SSymRect(-50000, 90000, 50000, 10000));
    pool->m_vertical = vertical;
    auto* lane = Make<TPoolLane>(SSymRect(0, 60000, 20000, 40000));
    lane->m_pool = pool->Sym();
    SSymDataSource* source = Made({lane});
    const SSymRect lr = lane->GetClipRect(1, 1);
    const SSymRect pr = pool->GetClipRect(1, 1);
    const SSymRect want = vertical ? SSymRect(lr.x1, pr.y1, lr.x2, pr.y2) : SSymRect(pr.x1, lr.y1, pr.x2, lr.y2);
    EXPECT_EQ(source->GetBoundRect(), want);
    source->Release();
  }
}

TEST_F(DataSource, ASwimGroupOfAModelObjectCarriesItsLanesNotItself) {
  // The group of a model object holds two lanes, one inside a nested group.
  auto* group = New<SSymSwimGroup>(CLSID_SSymSwimGroup);
  auto* inner = New<SSymSwimGroup>(CLSID_SSymSwimGroup);
  auto* first = Make<TPoolLane>(SSymRect(0, 60000, 20000, 40000));
  auto* second = Make<TPoolLane>(SSymRect(20000, 60000, 40000, 40000));
  {
    SCurrentContextChange outside(Session(), nullptr);
    SComOut<ISRepClassCol> col;
    ASSERT_EQ(Obj(group)->GetCollection(SymAttr::Symbols, &col), S_OK);
    col->Insert(Obj(first), -1);
    col->Insert(Obj(inner), -1);
    SComOut<ISRepClassCol> innerCol;
    ASSERT_EQ(Obj(inner)->GetCollection(SymAttr::Symbols, &innerCol), S_OK);
    innerCol->Insert(Obj(second), -1);
  }
  SSymDataSource* source = Made({group});
  EXPECT_EQ(Carried(source), (std::vector<ISRepObject*>{Obj(group)})) << "a user group is an ordinary symbol";
  source->Release();
  group->SetObject(Obj(m_b));
  source = Made({group, m_a});
  EXPECT_EQ(Carried(source), (std::vector<ISRepObject*>{Obj(first), Obj(second), Obj(m_a)}));
  source->Release();
  group->SetObject(nullptr);
}

// ---- the descriptor -------------------------------------------------------------------------------

TEST_F(DataSource, TheDescriptorIsWrittenOnlyIntoARecordOfItsSize) {
  SComTable<ISSymbol> table;
  table.Add(m_a->Sym());
  auto* source = new SSymDataSource(nullptr, Session(), table, SSymPoint(11, 22), nullptr);
  for (DWORD size : {0u, 4u, 27u}) {
    SCOPED_TRACE(size);
    _SREPDATADESCRIPTOR d{size, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(source->GetDescriptor(&d), E_INVALIDARG);
    EXPECT_EQ(d.x, -1);
    EXPECT_EQ(d.y2, -1);
  }
  _SREPDATADESCRIPTOR d{28, -1, -1, -1, -1, -1, -1};
  ASSERT_EQ(source->GetDescriptor(&d), S_OK);
  EXPECT_EQ(d.cbSize, 28u);
  EXPECT_EQ(SSymPoint(d.x, d.y), SSymPoint(11, 22));
  EXPECT_EQ(SSymRect(d.x1, d.y1, d.x2, d.y2), SSymRect(0, 0, 0, 0)) << "no selection, no rectangle";
  EXPECT_EQ(source->GetDescriptor(nullptr), E_POINTER);
  source->Release();
}

// ---- the picture outlives the originals ------------------------------------------------------------

TEST_F(DataSource, ThePictureIsDrawnFromTheCopiedSymbolsAfterACut) {
  Select({m_a, m_b, m_link});
  Sel().Copy();
  const UINT whole = PictureSize(ClipData().Get());
  ASSERT_GT(whole, 0u);
  // The same picture once the originals are cut and the selection is empty.
  Select({m_a, m_b, m_link});
  Sel().Cut();
  Sel().Clear(0);
  EXPECT_TRUE(m_a->IsDeleted());
  EXPECT_EQ(PictureSize(ClipData().Get()), whole);
}

TEST_F(DataSource, ThePictureIsRefusedOnceTheWindowIsClosed) {
  Select({m_a, m_b});
  Sel().Copy();
  SComOut<IDataObject> data = ClipData();
  ASSERT_GT(PictureSize(data.Get()), 0u);
  m_view->DestroyWindow();
  m_view = nullptr;
  HRESULT hr = S_OK;
  EXPECT_EQ(PictureSize(data.Get(), &hr), 0u);
  EXPECT_TRUE(FAILED(hr));
  // The rest of the data is still there.
  EXPECT_EQ(ClipBytes(data.Get(), Registered(CFSTR_OBJECTDESCRIPTOR)).size(), 52u);
  EXPECT_FALSE(ClipBytes(data.Get(), CLIPFORMAT(SRepDataSource::RepositoryFormat())).empty());
}

}  // namespace
