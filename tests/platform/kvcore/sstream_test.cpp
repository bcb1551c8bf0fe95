/*
 * Checks the byte streams, the blobs and the writers of whole files. Binary and text streams sit
 * on top of a memory or file target and turn values into bytes, which the tests compare one by one
 * or read back through the matching input stream. Failures are part of the contract: short reads
 * and unusable files throw, while the whole-file writers answer false and leave the earlier file
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "kvcore/sblob.h"
#include "kvcore/sgdiobj.h"
#include "kvcore/spicture.h"
#include "kvcore/sstream.h"
#include "support/picture_bytes.h"
#include "support/temp_files.h"
#include "win/winreg.h"

TEST(SStream, LittleEndianWordsRoundTrip) {
  SOutputGlobal mem;
  SOutputBinaryStream out(mem);
  out << BYTE(0xAB) << SHORT(-2) << LONG(-3) << DWORD(0x01020304u) << LONGLONG(-5) << 1.5 << true;
  // The sizes are 1, 2, 4, 4, 8, 8 and 1 bytes, 28 in all, lowest byte first and without padding.
  // The double 1.5 is 0x3FF8000000000000, hence six zero bytes and then F8 3F.
  const std::vector<BYTE> expected = {0xAB, 0xFE, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01,
                                      0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,
                                      0,    0,    0,    0xF8, 0x3F, 0x01};
  EXPECT_EQ(mem.GetBytes(), expected);

  // Values must be read in the order and with the types they were written in, since the bytes
  // carry no type marks.
  SInputGlobal src(mem.GetBytes());
  SInputBinaryStream in(src);
  EXPECT_EQ(in.GetAvailable(), expected.size());
  BYTE b;
  SHORT s;
  LONG l;
  DWORD d;
  LONGLONG q;
  double f;
  bool t;
  in >> b >> s >> l >> d >> q >> f >> t;
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(l, -3);
  EXPECT_EQ(d, 0x01020304u);
  EXPECT_EQ(q, -5);
  EXPECT_EQ(f, 1.5);
  EXPECT_TRUE(t);
  EXPECT_EQ(in.GetAvailable(), 0u);
}

// The function text, file and line in the exception are fixed for each operator, so they are
// compared literally and must change together with the operators.
TEST(SStream, ShortReadsThrowEndOfStreamWithTheOperatorText) {
  const BYTE three[3] = {1, 2, 3};
  struct {
    int kind;
    const char* function;
    int line;
  } cases[] = {
      {0, "class SInputBinaryStream &__thiscall SInputBinaryStream::operator >>(unsigned long &)", 1221},
      {1, "class SInputBinaryStream &__thiscall SInputBinaryStream::operator >>(long &)", 1220},
      {2, "class SInputBinaryStream &__thiscall SInputBinaryStream::operator >>(unsigned char &)", 1218},
  };
  for (const auto& c : cases) {
    // Three bytes are one short for the four-byte reads; the single byte read only fails on an
    // empty buffer.
    SInputBuffer buf(three, c.kind == 2 ? 0 : 3);
    SInputBinaryStream in(buf);
    try {
      if (c.kind == 0) {
        DWORD v;
        in >> v;
      } else if (c.kind == 1) {
        LONG v;
        in >> v;
      } else {
        BYTE v;
        in >> v;
      }
      // Unlike a fatal failure this lets the remaining kinds run.
      ADD_FAILURE() << "no exception for kind " << c.kind;
    } catch (const SEEOFException& e) {
      EXPECT_EQ(e.GetFunction(), c.function);
      EXPECT_EQ(e.GetFile(), "core/h/sstream");
      EXPECT_EQ(e.GetLine(), c.line);
    }
  }
}

TEST(SStream, MemoryPositionsAndNullBuffers) {
  // A null pointer counts as an empty buffer, whatever size is claimed with it.
  SInputBuffer none(nullptr, 10);
  EXPECT_EQ(none.GetAvailable(), 0u);
  const BYTE data[4] = {1, 2, 3, 4};
  SInputBuffer in(data, 4);
  BYTE two[2];
  EXPECT_EQ(in.Read(two, 2), 2u);
  EXPECT_EQ(in.GetAvailable(), 2u);
  // A position past the end is refused. Positions count from the start, so going to 1 leaves three
  // of the four bytes and the next byte read is 2.
  EXPECT_FALSE(in.SetPosition(5));
  EXPECT_TRUE(in.SetPosition(1));
  BYTE rest[9];
  EXPECT_EQ(in.Read(rest, sizeof rest), 3u);  // reads only what is left
  EXPECT_EQ(rest[0], 2);
}

TEST(SStream, TextStreamEncodingsAndFiles) {
  SOutputGlobal wide;
  SOutputStringStream s16(wide, SOutputStringStream::EncodingUtf16);
  s16 << "A\xC3\xA9";
  // The two UTF-8 bytes of the accented letter become the single unit 0x00E9, written low byte
  // first, and no byte order mark is put in front.
  EXPECT_EQ(wide.GetBytes(), (std::vector<BYTE>{'A', 0, 0xE9, 0}));
  EXPECT_EQ(s16.GetText(), "A\xC3\xA9");

  kvtest::TempDir dir("kv_sstream");
  const auto path = dir.path / "kv_sstream_test.bin";
  {
    // The inner block closes the file before the blob reads it, so no bytes are still waiting in a
    // buffer.
    SOutputFile file(SString(path.string()), 1);
    SOutputStringStream s8(file);
    s8 << "A\xC3\xA9";
  }
  SBlob blob;
  ASSERT_TRUE(blob.ReadFromFile(SString(path.string())));
  EXPECT_EQ(blob.GetBytes(), (std::vector<BYTE>{'A', 0xC3, 0xA9}));
  EXPECT_FALSE(blob.ReadFromFile(SString("/nonexistent/kv/file")));
  EXPECT_EQ(blob.GetSize(), 3u);  // unchanged by the failed read
  EXPECT_THROW(SInputFile(SString("/nonexistent/kv/file")), SEIOException);
  EXPECT_THROW(SOutputFile(SString("/nonexistent/kv/file"), 1), SEIOException);
}

TEST(SBlob, CompareOrdersBytesThenLength) {
  const BYTE a[] = {1, 2, 3}, b[] = {1, 2, 4};
  struct {
    SBlob x, y;
    int result;
  } cases[] = {{SBlob(a, 3), SBlob(a, 3), 0}, {SBlob(a, 3), SBlob(b, 3), -1}, {SBlob(b, 3), SBlob(a, 3), 1},
               {SBlob(a, 2), SBlob(a, 3), -1}, {SBlob(), SBlob(), 0},        {SBlob(a, 1), SBlob(), 1}};
  // The first differing byte decides; if one blob is the beginning of the other, the shorter sorts
  // first, as {1, 2} does before {1, 2, 3}.
  for (const auto& c : cases) EXPECT_EQ(c.x.Compare(c.y), c.result);
  EXPECT_EQ(SBlob().LockForRead(), nullptr);
  SOutputGlobal mem;
  mem.Write(a, 3);
  SInputGlobal in(mem.GetBlob());
  EXPECT_EQ(in.GetAvailable(), 3u);
}

// A full disk often shows only when the buffered bytes go out at the close:
// a file stream answers the close with SEIOException, and every writer of a
// whole file answers false and keeps the earlier file byte for byte.
TEST(SStream, WritersOntoAFullDisk) {
  {
    // On Linux every write to this device fails for lack of space. Three bytes stay in the
    // stream's buffer, so Write itself passes and the error surfaces at the close.
    SOutputFile full(SString("/dev/full"), 1);
    full.Write("abc", 3);
    EXPECT_THROW(full.Close(), SEIOException);
  }
  {
    SOutputFile full(SString("/dev/full"), 1);
    // After the failed flush the destructor still has to close the file, and an exception leaving
    // it would end the program.
    full.Write("abc", 3);
    EXPECT_THROW(full.Flush(), SEIOException);
  }  // closed quietly

  SMetaFile mf;
  ASSERT_NE(mf.LoadMetaFile(SBlob(kvtest::EmfBytes())), 0);
  SBitmap bitmap;
  std::vector<std::uint32_t> bits(64 * 64, 0xFF2080C0u);
  ASSERT_TRUE(bitmap.CreateBitmap(64, 64, 1, 32, bits.data()));
  // The content has to be longer than the limit of 16 set below, or the second write would
  // succeed.
  const SBlob blob(std::vector<BYTE>(500, 7));
  const struct {
    const char* name;
    std::function<bool(const SString&)> write;
  } writers[] = {
      {"blob.bin", [&](const SString& p) { return blob.WriteToFile(p); }},
      {"picture.emf", [&](const SString& p) { return mf.SaveMetaFile(p) != FALSE; }},
      {"picture.png", [&](const SString& p) { return bitmap.SaveBitmap(p) != FALSE; }},
      {"picture.bmp", [&](const SString& p) { return bitmap.SaveBitmap(p) != FALSE; }},
      {"registry.reg", [](const SString& p) { return KvRegSaveFile(p.ToUtf8()) == ERROR_SUCCESS; }},
  };
  kvtest::TempDir dir("kv_fulldisk");
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    const SString path = dir.Name(w.name);
    // The first write runs without a limit and leaves the earlier file that the failing second
    // write has to preserve.
    ASSERT_TRUE(w.write(path));
    const auto before = kvtest::FolderSnapshot(dir.path);
    EXPECT_TRUE(kvtest::WithFileSizeLimit(16, [&] { return !w.write(path); }));
    // The whole folder is compared, so a half-written helper file left beside the target would
    // also show.
    EXPECT_EQ(kvtest::FolderSnapshot(dir.path), before);
  }
}
