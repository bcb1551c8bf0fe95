// Pictures in and out through the selection's commands: the export writer
// chosen by the extension, the raster margin, the diagram's order of the
// exported symbols, the import of a picture centred on the origin, and the
// failures of both, each told and leaving nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/outside_readers.h"
#include "support/picture_bytes.h"
#include "support/temp_files.h"
#include "support/tools_fixture.h"
#include "sym/edit/symseldispatch.h"
#include "sym/render/symexport.h"
#include "sym/shapes/sympictures.h"
#include "win/commdlg.h"
#include "win/image.h"
#include "win/winmsgbox.h"

namespace {

// The fixture holds two overlapping boxes, m_a added to the diagram before m_b, so the diagram's
// order is a, b. Files go to a temporary directory belonging to the test.
class SelImage : public EditDialogFixture {
 protected:
  // The base goes first, as the boxes are added to the diagram it holds. The dialog answers and
  // the message log are reached through free functions, so what another test left there is
  // dropped.
  void SetUp() override {
    EditDialogFixture::SetUp();
    KvCommDlgReset();
    KvClearMessageBoxLog();
    KvSetMessageBoxQuiet(true);
    m_a = AddTo<TSym>(m_diagram, SSymRect(0, 7200, 7200, 0));
    m_b = AddTo<TSym>(m_diagram, SSymRect(3600, 10800, 14400, 3600));
  }
  // Dialog answers that a test queued but did not use are dropped, so that the next test cannot
  // pick them up.
  void TearDown() override {
    KvCommDlgReset();
    KvClearMessageBoxLog();
    EditDialogFixture::TearDown();
  }
  // The cast is not checked at run time: it holds only while the view's selection target is an
  // SSymSelectionDispatch.
  SSymSelectionDispatch& Dispatch() { return *static_cast<SSymSelectionDispatch*>(m_view->GetSelectionCmdTarget()); }
  SSymSelection& Selection() { return *m_view->GetSelection(); }
  // Clearing first lets a loop call this again for each case. With b added before a, a selection
  // that reads a, b afterwards shows that the export reordered it.
  void SelectBoth() {
    // Selected against the diagram's order.
    Selection().Clear(0);
    Selection().Add(m_b->Sym(), 0);
    Selection().Add(m_a->Sym(), 0);
  }
  int Undos() { return m_session->GetUndoCount(); }
  std::string Head(const char* name, std::size_t n) const { return kvtest::ReadFile(m_dir.path / name).substr(0, n); }
  kvtest::TempDir m_dir{"selimage"};
  TSym* m_a = nullptr;
  TSym* m_b = nullptr;
};

// Each case writes its own file and looks for the signature bytes of the format. The order is read
// back from the selection itself, so the export is expected to sort that selection and not a
// private copy.
TEST_F(SelImage, TheExtensionInAnyCaseChoosesTheWriterAndTheSymbolsGoInDiagramOrder) {
  const struct {
    const char* name;
    // A PNG has one byte before its letters. An EMF header has two 4-byte fields and two 16-byte
    // rectangles first, and 4 + 4 + 16 + 16 gives 40.
    std::size_t at;  // where the signature stands
    std::string signature;
  } cases[] = {
      {"a.emf", 40, " EMF"}, {"b.EMF", 40, " EMF"}, {"c.svg", 0, "<?xml"}, {"d.SvG", 0, "<?xml"},
      {"e.png", 1, "PNG"},   {"f.PNG", 1, "PNG"},   {"g.bmp", 0, "BM"},   {"h.dib", 0, "BM"},
      {"i.jpg", 0, "\xFF\xD8\xFF"}, {"j.JPEG", 0, "\xFF\xD8\xFF"}, {"k.gif", 0, "GIF8"}, {"l.tif", 0, "II*"},
      {"m.TIFF", 0, "II*"},  {"noextension", 0, "BM"},  // no extension: the bitmap writer, as BMP
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Selected anew for each case, since the export before it has already put the symbols in the
    // diagram's order.
    SelectBoth();
    SString error;
    ASSERT_EQ(Dispatch().ExportImage(m_dir.Name(c.name), &error), S_OK) << error.ToUtf8();
    // substr throws when the file is shorter than the offset, so a truncated file fails the test
    // here too.
    EXPECT_EQ(kvtest::ReadFile(m_dir.path / c.name).substr(c.at, c.signature.size()), c.signature);
    ASSERT_EQ(Selection().GetCount(), 2);
    EXPECT_EQ(Selection().GetAt(0), m_a->Sym()) << "the diagram's order";
    EXPECT_EQ(Selection().GetAt(1), m_b->Sym());
  }
  EXPECT_TRUE(KvMessageBoxLog().empty());
}

// The margin is measured by comparison: the exported picture must equal, pixel for pixel, one
// drawn over a rectangle widened by hand, and must be larger than one drawn without the margin.
TEST_F(SelImage, ABitmapHasAMarginOfSeventyTwoUnitsToTheRightAndDownward) {
  SelectBoth();
  ASSERT_EQ(Dispatch().ExportImage(m_dir.Name("sel.png"), nullptr), S_OK);
  // The same drawing over the selection's own rectangle, and over one 72
  // units wider and taller.
  const SSymSelection& sel = Selection();
  SSymRect clip = sel.GetClipRect();
  // Normalized first, so that x2 is the right edge and y2 the bottom one. As y grows upward, a
  // taller rectangle needs a smaller y2: a clip of 0, 10800, 14400, 0 would become 0, 10800,
  // 14472, -72.
  clip.Normalize();
  SSymRect wide = clip;
  wide.x2 += 72;
  wide.y2 -= 72;
  // The selection is captured by reference, so it has to stay unchanged until both comparison
  // pictures are written.
  auto draw = [&sel](SSymCanvas& c) { sel.Draw(c); };
  ASSERT_EQ(SSymExportImage(m_dir.Name("plain.png"), draw, clip, 1), S_OK);
  ASSERT_EQ(SSymExportImage(m_dir.Name("wide.png"), draw, wide, 1), S_OK);
  KvImage exported, plain, widened;
  ASSERT_TRUE(kvtest::ReadPictureOnWhite(m_dir.path / "sel.png", exported));
  ASSERT_TRUE(kvtest::ReadPictureOnWhite(m_dir.path / "plain.png", plain));
  ASSERT_TRUE(kvtest::ReadPictureOnWhite(m_dir.path / "wide.png", widened));
  EXPECT_EQ(exported.width, widened.width);
  EXPECT_EQ(exported.height, widened.height);
  // Without these two checks the test would also pass if 72 units came to no whole pixel and all
  // three pictures were alike.
  EXPECT_GT(exported.width, plain.width);
  EXPECT_GT(exported.height, plain.height);
  EXPECT_EQ(exported.px, widened.px);
}

TEST_F(SelImage, AnExportThatCannotBeWrittenIsToldAndLeavesNoFile) {
  // A directory takes the name, so the path exists but cannot be written as a file.
  std::filesystem::create_directory(m_dir.path / "taken.png");
  const struct {
    std::string path;
    HRESULT hr;
  } cases[] = {
      {(m_dir.path / "a.xyz").string(), E_INVALIDARG},
      {(m_dir.path / "missing" / "a.png").string(), SSYM_E_PATHNOTFOUND},
      {(m_dir.path / "missing" / "a.jpg").string(), SSYM_E_PATHNOTFOUND},
      {(m_dir.path / "taken.png").string(), E_INVALIDARG},
  };
  SelectBoth();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared for each case, so that the count of one below belongs to this export alone.
    KvClearMessageBoxLog();
    SString error;
    EXPECT_EQ(Dispatch().ExportImage(SString(c.path), &error), c.hr);
    EXPECT_FALSE(error.IsEmpty());
    ASSERT_EQ(KvMessageBoxLog().size(), 1u) << "the person is told";
    EXPECT_NE(SString(KvMessageBoxLog()[0].text).ToUtf8().find("not exported"), std::string::npos);
  }
  // Nothing selected: nothing to export, in any format.
  Selection().Clear(0);
  for (const char* name : {"none.jpg", "none.gif", "none.tif", "none.png"}) {
    KvClearMessageBoxLog();
    SString error;
    EXPECT_EQ(Dispatch().ExportImage(m_dir.Name(name), &error), E_INVALIDARG) << name;
    EXPECT_NE(error.ToUtf8().find("nothing is selected"), std::string::npos) << error.ToUtf8();
    EXPECT_EQ(KvMessageBoxLog().size(), 1u);
  }
  // The directory made above is the one entry left, so the failed exports have also removed any
  // work file.
  EXPECT_EQ(m_dir.Files(), std::vector<std::string>{"taken.png"}) << "no file, no work file left";
}

TEST_F(SelImage, TheExportCommandAsksForAPathWithTheFilterOfPictureFiles) {
  SelectBoth();
  // The answer is queued before the command, which takes it in place of a person's choice. The
  // first field tells whether the dialog was accepted.
  KvQueueFileDialogAnswer({true, m_dir.Name("cmd.SVG").str(), 0});
  EXPECT_TRUE(m_view->OnCmdMsg(SSymSelectionDispatch::CmdExportImage, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(KvFileDialogCalls().size(), 1u);
  EXPECT_TRUE(KvFileDialogCalls()[0].save);
  // Filters come in pairs of a label and a pattern, so two entries must exist before both are
  // read.
  ASSERT_GE(KvFileDialogCalls()[0].filters.size(), 2u);
  EXPECT_EQ(KvFileDialogCalls()[0].filters[0], u"Metafile (*.emf)");
  EXPECT_EQ(KvFileDialogCalls()[0].filters[1], u"*.emf");
  // The typed extension decides the format, although the metafile filter stands first in the list.
  EXPECT_EQ(Head("cmd.SVG", 5), "<?xml");
  // A cancelled dialog writes nothing.
  KvQueueFileDialogAnswer({false, {}, 0});
  m_view->OnCmdMsg(SSymSelectionDispatch::CmdExportImage, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(m_dir.Files().size(), 1u);
}

// ---- import -------------------------------------------------------------------------------

TEST_F(SelImage, AnImportedPictureIsCentredOnTheOriginAsTheOnlySelectedSymbolInOneStep) {
  // The bytes are handed over directly and no file of these names is written. In these cases type
  // 3 goes with a PNG, 4 with an icon and 2 with a metafile.
  const struct {
    const char* name;
    int type;
    kvtest::Bytes bytes;
  } cases[] = {
      {"p.png", 3, kvtest::PngBytes(96, 48, 0xFF336699u)},
      {"p.ico", 4, kvtest::IcoBytes(32)},
      {"p.emf", 2, kvtest::EmfBytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Read on every pass, as each import adds a symbol and an undo step to those before it.
    const int undos = Undos(), count = m_diagram->GetCount();
    const SBlob data(c.bytes.data(), c.bytes.size());
    SString error;
    ASSERT_EQ(Dispatch().ImportImage(m_dir.Name(c.name), c.type, data, &error), S_OK) << error.ToUtf8();
    EXPECT_EQ(m_diagram->GetCount(), count + 1);
    EXPECT_EQ(Undos(), undos + 1);
    ASSERT_EQ(Selection().GetCount(), 1);
    ISSymbol* made = Selection().GetAt(0);
    SSymRect r = made->GetClipRect(0, 0);
    r.Normalize();
    // The sum of two opposite edges is twice the distance of the centre from zero. Edges at -1439
    // and 1441 give 2, a centre one unit off, which rounding may cause.
    EXPECT_LE(std::abs(r.x1 + r.x2), 2) << "centred on the origin";
    EXPECT_LE(std::abs(r.y1 + r.y2), 2);
    // The picture keeps its proportions, through the symbol's format.
    SSymFormatEx format;
    ASSERT_EQ(made->GetFormat(format), S_OK);
    EXPECT_NE(format.m_flags & SSymFormatEx::FlagMargin1, 0u);
    EXPECT_EQ(format.m_margins[0], 1) << "keep aspect";
    // The size is compared for the PNG alone, whose 96 by 48 pixels are set in the table above.
    if (c.type == 3) {
      // The absolute values are taken below because the conversion may turn the sign of a length,
      // the y axis pointing upward.
      const SSymSize units = m_view->GetCanvas().DPtoVP(SIZE{96, 48});
      EXPECT_NEAR(r.x2 - r.x1, std::abs(units.cx), 2) << "the picture's pixel size at the window's scale";
      EXPECT_NEAR(r.y1 - r.y2, std::abs(units.cy), 2);
    }
  }
  EXPECT_TRUE(KvMessageBoxLog().empty());
}

TEST_F(SelImage, ADamagedEmptyOrUnknownPictureIsToldAndAddsNothing) {
  kvtest::Bytes damaged = kvtest::PngBytes(8, 8, 0xFF000000u);
  // The first half still begins with the PNG signature, so the data looks like a picture until it
  // is decoded.
  damaged.resize(damaged.size() / 2);
  const kvtest::Bytes text{'h', 'e', 'l', 'l', 'o'};
  const struct {
    const char* name;
    int type;
    kvtest::Bytes bytes;
  } cases[] = {
      {"cut.png", 3, damaged}, {"empty.png", 3, {}}, {"note.txt", 0, text}, {"bad.emf", 2, text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KvClearMessageBoxLog();
    const int undos = Undos(), count = m_diagram->GetCount();
    SString error;
    // Both ways of telling are checked: the text handed back to the caller and the one message
    // box.
    EXPECT_EQ(Dispatch().ImportImage(m_dir.Name(c.name), c.type, SBlob(c.bytes.data(), c.bytes.size()), &error), E_FAIL);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(KvMessageBoxLog().size(), 1u);
    EXPECT_EQ(m_diagram->GetCount(), count);
    EXPECT_EQ(Undos(), undos);
  }
  // No name: the person chose nothing.
  EXPECT_EQ(Dispatch().ImportImage(SString(), 3, SBlob(), nullptr), S_FALSE);
}

TEST_F(SelImage, TheImportCommandReadsThePickedFile) {
  const kvtest::Bytes png = kvtest::PngBytes(20, 10, 0xFF00FF00u);
  // The command reads from the disk, so this picture has to be a real file, unlike the bytes
  // passed to ImportImage directly.
  ASSERT_TRUE(kvtest::WriteBytes((m_dir.path / "pick.png").string(), png));
  KvQueueFileDialogAnswer({true, m_dir.Name("pick.png").str(), 0});
  const int count = m_diagram->GetCount();
  EXPECT_TRUE(m_view->OnCmdMsg(SSymSelectionDispatch::CmdImportImage, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(m_diagram->GetCount(), count + 1);
  ASSERT_EQ(Selection().GetCount(), 1);
  CLSID clsid{};
  // The class id tells a bitmap symbol from any other kind of symbol the import might have added.
  const SComWrap<ISRepObject, &IID_ISRepObject> object(Selection().GetAt(0));
  ASSERT_EQ(object->GetCLSID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_SSymBitmap);
  // A file that went before it was read.
  KvQueueFileDialogAnswer({true, m_dir.Name("gone.png").str(), 0});
  m_view->OnCmdMsg(SSymSelectionDispatch::CmdImportImage, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(m_diagram->GetCount(), count + 1);
  // The log has not been cleared since SetUp, so the single message also shows that the successful
  // import gave none.
  EXPECT_EQ(KvMessageBoxLog().size(), 1u);
}

}  // namespace
