// Feeds arbitrary bytes to the readers of pasted data: a data object offers
// them in one clipboard format (the first byte picks it: ANSI, OEM or
// Unicode text, a packed DIB, a metafile picture block, an enhanced
// metafile as another program hands it over) and the reader of that format
// takes them. A text never holds an unpaired surrogate or a terminator; a
// bitmap read has pixels; a metafile read is a live picture whose size in
// diagram units can be taken.
// (The repository's own pasted stream is repstream_fuzz's.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kvcore/sdataobject.h"
#include "kvlib/soledroptarget.h"
#include "win/winclip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr UINT kFormats[] = {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT, CF_DIB, CF_METAFILEPICT, CF_ENHMETAFILE};
  const UINT format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
  SDataObject* object = SDataObject::Create();
  if (format == CF_ENHMETAFILE) {
    // Handed over as a metafile handle, as the clipboard carries one.
    STGMEDIUM m{};
    m.tymed = TYMED_ENHMF;
    m.hEnhMetaFile = SetEnhMetaFileBits(UINT(size - 1), data + 1);
    if (m.hEnhMetaFile) object->SetMedium(FORMATETC{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF}, &m);
  } else {
    object->SetGlobal(CLIPFORMAT(format), data + 1, size - 1);
  }
  {
    SOleDataObject pasted(object);
    if (format == CF_DIB) {
      Gdiplus::Bitmap* bitmap = pasted.GetBitmapData(CF_DIB);
      if (bitmap && (bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)) std::abort();
      delete bitmap;
    } else if (format == CF_METAFILEPICT || format == CF_ENHMETAFILE) {
      SMetaFile picture;
      if (pasted.GetMetafileData(picture, CLIPFORMAT(format))) {
        if (!picture.IsValid()) std::abort();
        (void)picture.GetSizeCoordSD();  // the size a pasted picture takes
      }
    } else {
      const SString text = pasted.GetTextData(CLIPFORMAT(format));
      const char16_t* p = text.c_str();
      for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = p[i];
        if (c == 0) std::abort();
        if (c >= 0xD800 && c <= 0xDBFF) {
          if (i + 1 >= text.GetLength() || p[i + 1] < 0xDC00 || p[i + 1] > 0xDFFF) std::abort();
          ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
          std::abort();
        }
      }
    }
  }
  object->Release();
  return 0;
}
