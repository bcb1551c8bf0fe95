// Reading what a data object offers (the clipboard's or a drag's): bytes,
// pictures, bitmaps and texts, each checked before it is believed; the
// clipboard as a data object; and the paste-special dialog.
#include <algorithm>
#include <cstring>

#include "kvlib/soledroptarget.h"
#include "win/image.h"
#include "win/winclip.h"
#include "win/oledlg.h"
#include "win/winspool.h"
#include "win/wininput.h"

namespace {

// Code points of the ANSI code page (1252) for 0x80 .. 0x9F; the five bytes
// it leaves undefined keep their own value.
constexpr char16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes up to the first zero byte or the end of the block. Only 0x80 to 0x9F need the table:
// 0x80 becomes 0x20AC, while 0xE9 keeps its number.
SString FromAnsi(const std::vector<BYTE>& bytes) {
  std::u16string text;
  for (BYTE b : bytes) {
    if (b == 0) break;
    text.push_back(b >= 0x80 && b < 0xA0 ? kAnsiHigh[b - 0x80] : char16_t(b));
  }
  return SString(text.c_str(), static_cast<int>(text.size()));
}

// Reads little-endian pairs up to the first zero character, so the bytes 41 00 give 'A'. A block
// without a terminator ends with its last whole pair.
SString FromUtf16(const std::vector<BYTE>& bytes) {
  std::u16string text;
  const std::size_t n = bytes.size() / 2;  // an odd last byte is no character
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  // A surrogate without its partner is no character of any text.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Steps over the low half of a good pair, which the test below would otherwise replace as a
      // lone surrogate.
      ++i;
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) text[i] = 0xFFFD;
  }
  return SString(text.c_str(), static_cast<int>(text.size()));
}

// The top byte is widened to unsigned first, because shifting a byte of 0x80 or more by 24 does
// not fit a signed int.
std::uint32_t Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
void PutLe32(std::vector<BYTE>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A bitmap file of a packed DIB whose whole content reads: its file header
// points past the header and the colour table. Empty for anything else.
std::vector<BYTE> BitmapFileOf(const std::vector<BYTE>& dib) {
  KvImage image;
  // The minimum of 40 bytes keeps the fixed header reads below, which reach byte 35, inside the
  // block.
  if (dib.size() < 40 || !KvReadPackedDib(dib.data(), dib.size(), false, image)) return {};
  const std::uint32_t headerSize = Le32(dib.data());
  const std::uint32_t bitCount = dib[14] | (dib[15] << 8);
  const std::uint32_t compression = Le32(dib.data() + 16);
  std::uint32_t colours = Le32(dib.data() + 32);
  // A colour count of 0 means a full table at 8 bits or fewer: 4 bits per pixel give 16 entries.
  if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
  // The sum is made in 64 bits so that a huge colour count cannot wrap to a small offset. A
  // 40-byte header with 8 bits per pixel and count 0 gives 14 + 40 + 4 * 256 = 1078.
  std::uint64_t offset = 14ull + headerSize + 4ull * colours;
  // Only the 40-byte header has its masks behind it; the longer headers hold them inside, where
  // headerSize already counts them.
  if (headerSize == 40 && compression == 3) offset += 12;  // the three colour masks
  // Pixels cannot start beyond the end of the file that is about to be built.
  if (offset > 14ull + dib.size()) return {};
  std::vector<BYTE> file{'B', 'M'};
  PutLe32(file, static_cast<std::uint32_t>(14 + dib.size()));
  PutLe32(file, 0);
  PutLe32(file, static_cast<std::uint32_t>(offset));
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

}  // namespace

// With autoRelease the caller's reference passes to this object; otherwise one is added and the
// caller keeps its own. The old object is released last, so attaching the same pointer again does
// not destroy it.
void SOleDataObject::Attach(IDataObject* data, BOOL autoRelease) {
  if (data && !autoRelease) data->AddRef();
  if (m_pData) m_pData->Release();
  m_pData = data;
}

BOOL SOleDataObject::CanCreateLink() const {
  if (!m_pData) return FALSE;
  FORMATETC f{CLIPFORMAT(RegisterClipboardFormatW(CFSTR_LINKSOURCE)), nullptr, DVASPECT_CONTENT, -1,
              TYMED_ISTREAM | TYMED_HGLOBAL};
  // This only asks whether a link source is offered in either medium; no data is fetched.
  return m_pData->QueryGetData(&f) == S_OK;
}

// Copies the whole memory block, so the caller owns plain bytes and no medium. GlobalSize may be
// larger than the data put in, so readers must find the end from the content. On failure `out` is
// empty.
bool SOleDataObject::GetGlobalData(CLIPFORMAT format, std::vector<BYTE>& out) const {
  out.clear();
  if (!m_pData) return false;
  FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  // A metafile picture is itself a global block holding a METAFILEPICT, so it is read through the
  // same handle whichever of the two media arrives.
  if (format == CF_METAFILEPICT) f.tymed |= TYMED_MFPICT;
  STGMEDIUM m{};
  if (m_pData->GetData(&f, &m) != S_OK) return false;
  bool ok = false;
  if ((m.tymed == TYMED_HGLOBAL || m.tymed == TYMED_MFPICT) && m.hGlobal) {
    const SIZE_T size = GlobalSize(m.hGlobal);
    if (const auto* p = static_cast<const BYTE*>(GlobalLock(m.hGlobal))) {
      out.assign(p, p + size);
      GlobalUnlock(m.hGlobal);
      ok = true;
    }
  }
  // Once GetData has succeeded the medium must be released, also when its type was not the one
  // wanted or the lock failed.
  ReleaseStgMedium(&m);
  return ok;
}

BOOL SOleDataObject::GetMetafileData(SMetaFile& out, CLIPFORMAT format) const {
  if (!m_pData) return FALSE;
  if (format == CF_ENHMETAFILE) {
    FORMATETC f{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM m{};
    if (m_pData->GetData(&f, &m) != S_OK) return FALSE;
    HENHMETAFILE picture = nullptr;
    if (m.tymed == TYMED_ENHMF && KvIsEnhMetaFile(m.hEnhMetaFile)) {
      // A medium with pUnkForRelease still belongs to its provider, so its metafile may only be
      // copied.
      if (m.pUnkForRelease) {
        picture = CopyEnhMetaFileW(m.hEnhMetaFile, nullptr);
      } else {
        picture = m.hEnhMetaFile;  // ours: taken over
        // With the medium marked empty, ReleaseStgMedium does not delete the metafile that was
        // just taken over.
        m.tymed = TYMED_NULL;
      }
    }
    ReleaseStgMedium(&m);
    return picture && out.Attach(picture);
  }
  if (format != CF_METAFILEPICT) return FALSE;
  std::vector<BYTE> block;
  if (!GetGlobalData(CF_METAFILEPICT, block) || block.size() < sizeof(METAFILEPICT)) return FALSE;
  METAFILEPICT pict{};
  std::memcpy(&pict, block.data(), sizeof pict);
  // The handle in the block is only a number until the metafile table knows it.
  const UINT size = GetMetaFileBitsEx(pict.hMF, 0, nullptr);
  if (size == 0) return FALSE;
  std::vector<BYTE> bits(size);
  if (GetMetaFileBitsEx(pict.hMF, size, bits.data()) != size) return FALSE;
  HENHMETAFILE picture = SetWinMetaFileBits(size, bits.data(), nullptr, &pict);
  return picture && out.Attach(picture);
}

// Returns a new bitmap that the caller must delete, or null for other formats and for data that
// gives no usable picture. A DIB is first turned into a bitmap file in memory; a GDI bitmap is
// converted directly.
Gdiplus::Bitmap* SOleDataObject::GetBitmapData(CLIPFORMAT format) const {
  if (!m_pData) return nullptr;
  Gdiplus::Bitmap* bitmap = nullptr;
  if (format == CF_DIB) {
    std::vector<BYTE> dib;
    if (!GetGlobalData(CF_DIB, dib)) return nullptr;
    const std::vector<BYTE> file = BitmapFileOf(dib);
    if (file.empty()) return nullptr;
    bitmap = SBitmapPlus::CreateBitmap(file.data(), file.size());
  } else if (format == CF_BITMAP) {
    FORMATETC f{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    STGMEDIUM m{};
    if (m_pData->GetData(&f, &m) != S_OK) return nullptr;
    // The conversion has to come before the medium is released, since that may delete the GDI
    // bitmap.
    if (m.tymed == TYMED_GDI && m.hBitmap) bitmap = SBitmapPlus::CreateBitmap(m.hBitmap);
    ReleaseStgMedium(&m);
  }
  // GDI+ reports a failed construction through the status and not through a null pointer, so a bad
  // object can exist and is deleted here.
  if (bitmap && (bitmap->GetLastStatus() != Gdiplus::Ok || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)) {
    delete bitmap;
    bitmap = nullptr;
  }
  return bitmap;
}

// Gives an empty string both for an unknown format and for missing data, so the caller cannot tell
// these from an empty text.
SString SOleDataObject::GetTextData(CLIPFORMAT format) const {
  std::vector<BYTE> bytes;
  if (format != CF_TEXT && format != CF_OEMTEXT && format != CF_UNICODETEXT) return SString();
  if (!GetGlobalData(format, bytes)) return SString();
  if (format == CF_UNICODETEXT) return FromUtf16(bytes);
  if (format == CF_OEMTEXT) {
    // Cutting at the terminator first keeps leftover bytes of the block out of the conversion.
    auto end = std::find(bytes.begin(), bytes.end(), BYTE(0));
    bytes.erase(end, bytes.end());
    if (!bytes.empty()) {
      auto* text = reinterpret_cast<LPSTR>(bytes.data());
      // The ANSI form of this call may convert in place, as each byte stays one byte; the result
      // then goes through FromAnsi like CF_TEXT.
      OemToCharBuffA(text, text, static_cast<DWORD>(bytes.size()));
    }
  }
  return FromAnsi(bytes);
}

// ---- the clipboard ---------------------------------------------------------------------------------

SOleClipboard::SOleClipboard() {
  IDataObject* data = nullptr;
  // OleGetClipboard returns a counted pointer, so TRUE passes that reference on without adding
  // another.
  if (OleGetClipboard(&data) == S_OK) Attach(data, TRUE);
}

// ---- the paste-special dialog ----------------------------------------------------------------------

SOlePasteSpecialDialog::SOlePasteSpecialDialog(DWORD flags, IDataObject* data) : m_flags(flags), m_pData(data) {
  // The caller's object gets a reference of its own, while the clipboard's arrives with one; the
  // destructor releases exactly one in both cases.
  if (m_pData)
    m_pData->AddRef();
  else if (OleGetClipboard(&m_pData) != S_OK)
    m_pData = nullptr;
}

SOlePasteSpecialDialog::~SOlePasteSpecialDialog() {
  if (m_pData) m_pData->Release();
}

// Rebuilds the entry list from the formats the data object says it can deliver. The table's order
// is the order in which the dialog receives them.
void SOlePasteSpecialDialog::AddStandardFormats(BOOL link) {
  m_entries.clear();
  if (!m_pData) return;
  const CLIPFORMAT embed = CLIPFORMAT(RegisterClipboardFormatW(CFSTR_EMBEDSOURCE));
  const Entry standard[] = {
      {embed, TYMED_ISTORAGE, u"Object", SelEmbed},
      {CF_ENHMETAFILE, TYMED_ENHMF, u"Picture (Enhanced Metafile)", SelPicture},
      {CF_METAFILEPICT, TYMED_MFPICT | TYMED_HGLOBAL, u"Picture (Metafile)", SelPicture},
      {CF_DIB, TYMED_HGLOBAL, u"Device Independent Bitmap", SelPicture},
      {CF_BITMAP, TYMED_GDI, u"Bitmap", SelPicture},
      {CF_UNICODETEXT, TYMED_HGLOBAL, u"Unformatted Unicode Text", SelText},
      {CF_TEXT, TYMED_HGLOBAL, u"Unformatted Text", SelText},
  };
  for (const Entry& e : standard) {
    FORMATETC f{e.format, nullptr, DVASPECT_CONTENT, -1, e.tymed};
    if (m_pData->QueryGetData(&f) == S_OK) m_entries.push_back(e);
  }
  (void)link;  // a link is chosen with the dialog's own switch
}

int SOlePasteSpecialDialog::DoModal() {
  // Clearing the last choice first means that a cancelled run leaves no selection behind.
  m_chosen = -1;
  m_link = false;
  if (m_entries.empty()) return IDCANCEL;
  // Built in the order of m_entries, so the index the dialog returns fits both lists. The vector
  // must live until the dialog returns, because the dialog gets a pointer into it.
  std::vector<OLEUIPASTEENTRYW> entries;
  for (const Entry& e : m_entries) {
    OLEUIPASTEENTRYW p{};
    p.fmtetc = FORMATETC{e.format, nullptr, DVASPECT_CONTENT, -1, e.tymed};
    p.lpstrFormatName = e.name;
    p.lpstrResultText = e.name;
    entries.push_back(p);
  }
  OLEUIPASTESPECIALW paste{};
  paste.cbStruct = sizeof paste;
  paste.dwFlags = m_flags;
  paste.lpSrcDataObj = m_pData;
  paste.arrPasteEntries = entries.data();
  paste.cPasteEntries = static_cast<int>(entries.size());
  if (OleUIPasteSpecialW(&paste) != OLEUI_OK) return IDCANCEL;
  // This is an index into m_entries, so that list must stay as it is until the selection has been
  // read.
  m_chosen = paste.nSelectedIndex;
  m_link = paste.fLink != FALSE;
  return IDOK;
}

// The caller gets a reference of its own to release, and null until a run has ended with OK.
IDataObject* SOlePasteSpecialDialog::GetDataObject() {
  if (m_chosen < 0 || !m_pData) return nullptr;
  m_pData->AddRef();
  return m_pData;
}

int SOlePasteSpecialDialog::GetSelectionType() const {
  if (m_chosen < 0) return 0;
  // The link switch overrides the kind of the chosen entry: a picture format pasted as a link
  // answers SelLink.
  return m_link ? SelLink : m_entries[static_cast<std::size_t>(m_chosen)].type;
}
