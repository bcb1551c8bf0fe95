// Enhanced metafiles: the recording sink, the handle table and the file calls.
#include "win/emf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "win/emfstore.h"
#include "win/gdisink.h"
#include "win/winfile.h"

namespace emf {

// ---- handle table ----------------------------------------------------------------
namespace {
// Records GDI drawing as enhanced metafiles and hands them out as handles. CreateEnhMetaFileW
// makes a device context on an EmfSink, whose OnCall turns the reported calls into records in
// memory. CloseEnhMetaFile encodes them through Build, deletes the context, writes the file if one
// was named and parses the bytes back into a read-only Metafile. The table holds metafiles by
// shared pointer, so copies share one and a lookup keeps it alive after its handle is deleted.
// g_mutex guards the table and g_next, and is not held while decoding, playing or touching files.
std::mutex g_mutex;
// Callers hold g_mutex for the call and for as long as they use the map or an iterator into it.
std::map<std::uintptr_t, std::shared_ptr<const Metafile>>& Table() {
  static std::map<std::uintptr_t, std::shared_ptr<const Metafile>> table;
  return table;
}
// Starts at 1 because IdOf rejects a value equal to the bare tag. Numbers are not handed out
// again, so a deleted handle does not come to mean a newer metafile.
std::uintptr_t g_next = 1;
// Handle values are tagged so that they differ from small integers and from
// the GDI table's handles; they are never dereferenced.
constexpr std::uintptr_t kTag = 0x4E000000;
}  // namespace

// Keeps just the header.bytes bytes that the decoded header counts, so anything following the
// metafile in the input is left out of later copies and files.
std::shared_ptr<const Metafile> Parse(const std::uint8_t* data, std::size_t size) {
  auto mf = std::make_shared<Metafile>();
  if (!DecodeFile(data, size, mf->header, mf->records)) return nullptr;
  mf->bytes.assign(data, data + mf->header.bytes);
  return mf;
}

// A null metafile gives a null handle, so callers can pass the result of Parse straight in and
// report its failure that way.
HENHMETAFILE AddHandle(std::shared_ptr<const Metafile> mf) {
  if (!mf) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::uintptr_t id = g_next++;
  Table()[id] = std::move(mf);
  // The first handle is 0x4E000008 and the third 0x4E000018; IdOf undoes this sum, so the two must
  // change together.
  return reinterpret_cast<HENHMETAFILE>(kTag + id * 8);
}

namespace {
// Checks the form of the value alone: 0x4E00000C leaves a remainder of 4 and is refused. Whether
// the number is still in use is for the table to say.
bool IdOf(HENHMETAFILE h, std::uintptr_t& id) {
  const auto v = reinterpret_cast<std::uintptr_t>(h);
  if (v <= kTag || (v - kTag) % 8) return false;
  id = (v - kTag) / 8;
  return true;
}
}  // namespace

// The caller gets a share in the metafile, not a bare pointer, and can go on using it after the
// lock is released even if the handle is deleted meanwhile.
std::shared_ptr<const Metafile> Lookup(HENHMETAFILE h) {
  std::uintptr_t id = 0;
  if (!IdOf(h, id)) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Table().find(id);
  return it == Table().end() ? nullptr : it->second;
}

// Drops the table's share for this handle only; copies under other handles stay valid. A second
// removal of the same handle finds nothing and returns false.
bool RemoveHandle(HENHMETAFILE h) {
  std::uintptr_t id = 0;
  if (!IdOf(h, id)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  return Table().erase(id) != 0;
}

// Turns UTF-16 into UTF-8 with forward slashes. A null path gives an empty string, which
// CloseEnhMetaFile takes as no file and ReadFileBytes refuses.
std::string PathFromWide(LPCWSTR path) {
  std::string out;
  if (!path) return out;
  for (const char16_t* p = path; *p; ++p) {
    std::uint32_t c = *p;
    // Joins a surrogate pair: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. Looking at
    // p[1] stays within the string, since at worst it is the closing null. A surrogate without its
    // partner goes on as an ordinary value and takes three bytes.
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(p[1]) - 0xDC00);
      ++p;
    }
    if (c == '\\') c = '/';
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // The top bits go into the lead byte and six bits into each following one: 0xE9 becomes C3
      // A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return KvReplaceFile(path, bytes.data(), bytes.size());
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (path.empty()) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  f.seekg(0, std::ios::end);
  const std::streamoff n = f.tellg();
  // A failed tellg gives -1 and is refused, as is a file over 2^31 bytes, before memory is set
  // aside. An empty file passes with no bytes, which leaves the verdict to Parse.
  if (n < 0 || n > (std::streamoff{1} << 31)) return false;
  f.seekg(0);
  bytes.resize(static_cast<std::size_t>(n));
  f.read(reinterpret_cast<char*>(bytes.data()), n);
  return static_cast<bool>(f) || f.gcount() == n;
}

// ---- the recording sink ------------------------------------------------------------
namespace {

std::int32_t FloatBits(float f) {
  std::int32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// A RECT stops before its right and bottom edges, while record bounds include them: (0, 0, 10, 5)
// becomes (0, 0, 9, 4). An empty RECT comes out with right less than left.
RECTL Inclusive(const RECT& r) { return RECTL{r.left, r.top, r.right - 1, r.bottom - 1}; }

// A 32-bit bottom-up BI_RGB DIB of top-down 0x00RRGGBB pixels.
void MakeDib(int w, int h, const std::vector<std::uint32_t>& px, std::vector<std::uint8_t>& bmi,
             std::vector<std::uint8_t>& bits) {
  // The header is 40 bytes, zeroed first so that the fields not set below stay 0. Values are
  // written low byte first whatever the machine's own byte order.
  bmi.assign(40, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmi[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(w));
  put32(8, static_cast<std::uint32_t>(h));
  bmi[12] = 1;
  bmi[14] = 32;
  put32(20, static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) * 4);
  bits.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::size_t at = 0;
  // A positive height means the bottom row is stored first: with h = 2, row 1 is written before
  // row 0. Rows of four-byte pixels already end on a four-byte boundary, so no padding is added.
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      bits[at++] = static_cast<std::uint8_t>(v);
      bits[at++] = static_cast<std::uint8_t>(v >> 8);
      bits[at++] = static_cast<std::uint8_t>(v >> 16);
      bits[at++] = 0;
    }
}

// Playback knows objects by slot number alone, so the sink mirrors the player's handle table in
// slots_ and its selection in cur_ and saved_. A slot holds either null, when free, or the object
// whose creation record was last written for that number.
class EmfSink : public KvGdiSink {
 public:
  EmfSink(const KvDeviceInfo& info, std::string file, const RECT* frame, std::u16string description)
      : info_(info), file_(std::move(file)), description_(std::move(description)) {
    if (frame) {
      frame_ = RECTL{frame->left, frame->top, frame->right, frame->bottom};
      hasFrame_ = true;
    }
    slots_.push_back(nullptr);  // index 0 is reserved
  }
  KvSinkKind Kind() const override { return KvSinkKind::Emf; }
  KvDeviceInfo DeviceInfo() const override { return info_; }
  void OnCall(const KvGdiCall& c) override;

  // The finished file.
  bool Build(std::vector<std::uint8_t>& out) const;
  const std::string& File() const { return file_; }

 private:
  // A selection: kStockObject + n for stock object n, else a slot index.
  struct Sel {
    // These match what a new device context has selected. FillRect and FillRgn select cur_.brush
    // again after their own brush, so it must be right even before the first SelectObject.
    std::uint32_t pen = kStockObject + BLACK_PEN;
    std::uint32_t brush = kStockObject + WHITE_BRUSH;
    std::uint32_t font = kStockObject + SYSTEM_FONT;
  };

  // The reference points into records_ and is good only until the next record is added, which may
  // move the vector. Token can add one too, so call it first.
  Record& Add(std::uint32_t type, std::vector<std::int32_t> words = {}) {
    Record r;
    r.type = type;
    r.words = std::move(words);
    records_.push_back(std::move(r));
    return records_.back();
  }
  void Bound(Record& r, const RECT& b) {
    r.bounds = Inclusive(b);
    // An empty rectangle still sets the record's own bounds but does not widen the picture's.
    // Otherwise (0, 0, 10, 10) and (5, 5, 30, 8) combine to the inclusive (0, 0, 29, 9).
    if (b.right <= b.left || b.bottom <= b.top) return;
    if (!hasBounds_) {
      bounds_ = r.bounds;
      hasBounds_ = true;
    } else {
      bounds_.left = std::min(bounds_.left, r.bounds.left);
      bounds_.top = std::min(bounds_.top, r.bounds.top);
      bounds_.right = std::max(bounds_.right, r.bounds.right);
      bounds_.bottom = std::max(bounds_.bottom, r.bounds.bottom);
    }
  }
  // Picks the 16-bit record type only when every coordinate fits; a single x of 40000 moves the
  // whole record to the 32-bit type. The points are kept at full width in the record either way.
  void Points(std::uint32_t t16, std::uint32_t t32, const KvGdiCall& c) {
    bool small = true;
    for (const POINT& p : c.points)
      if (p.x < -32768 || p.x > 32767 || p.y < -32768 || p.y > 32767) small = false;
    Record& r = Add(small ? t16 : t32, {0});
    Bound(r, c.bounds);
    for (const POINT& p : c.points) r.points.push_back(POINTL{p.x, p.y});
  }
  // The points of all figures lie in one list and the counts tell where to split it: counts of 3
  // and 4 go with seven points.
  void PolyPoints(std::uint32_t t16, std::uint32_t t32, const KvGdiCall& c) {
    bool small = true;
    for (const POINT& p : c.points)
      if (p.x < -32768 || p.x > 32767 || p.y < -32768 || p.y > 32767) small = false;
    Record& r = Add(small ? t16 : t32, {0, 0});
    Bound(r, c.bounds);
    for (const POINT& p : c.points) r.points.push_back(POINTL{p.x, p.y});
    for (INT n : c.counts) r.counts.push_back(static_cast<std::uint32_t>(n));
  }
  // Finds the lowest free number but does not claim it. Token claims it by storing the object, and
  // a second call before that would return the same number.
  std::uint32_t FreeSlot() {
    for (std::uint32_t i = 1; i < slots_.size(); ++i)
      if (!slots_[i]) return i;
    slots_.push_back(nullptr);
    return static_cast<std::uint32_t>(slots_.size() - 1);
  }
  // Saved levels count as well, because RestoreDC can bring back a selection that still names the
  // slot.
  bool InUse(std::uint32_t slot) const {
    auto uses = [&](const Sel& s) { return s.pen == slot || s.brush == slot || s.font == slot; };
    if (uses(cur_)) return true;
    for (const Sel& s : saved_)
      if (uses(s)) return true;
    return false;
  }
  // Frees the slots of objects that have been deleted since they were recorded.
  void Collect() {
    // The delete record must precede any creation record that reuses the number, so that the
    // player frees its object first. A deleted object that is still selected or saved keeps its
    // slot until a later pass finds it unused.
    for (std::uint32_t i = 1; i < slots_.size(); ++i)
      if (slots_[i] && !KvIsLiveGdiHandle(slots_[i]) && !InUse(i)) {
        Add(EMR_DELETEOBJECT, {static_cast<std::int32_t>(i)});
        slots_[i] = nullptr;
      }
  }
  // The selection token of an object, recording its creation when new; 0 when
  // the object cannot be recorded.
  std::uint32_t Token(HGDIOBJ obj);
  // Writes the record only; a caller making a lasting selection must also update cur_, while a
  // temporary one must select the old token again.
  void Select(std::uint32_t token) { Add(EMR_SELECTOBJECT, {static_cast<std::int32_t>(token)}); }
  std::uint32_t& CurrentOf(DWORD type) {
    if (type == OBJ_PEN || type == OBJ_EXTPEN) return cur_.pen;
    if (type == OBJ_FONT) return cur_.font;
    return cur_.brush;
  }
  // Makes a record without a source bitmap, enough for PATCOPY and DSTINVERT. BitBlt adds its
  // pixels afterwards through records_.back(). Entries 0 and 3 of the transform are set to 1 and
  // the rest stay 0, which is the identity.
  void Blit(const RECT& bounds, int x, int y, int w, int h, DWORD rop) {
    Record& r = Add(EMR_BITBLT, std::vector<std::int32_t>(bitblt::kCount, 0));
    Bound(r, bounds);
    r.words[bitblt::kXDest] = x;
    r.words[bitblt::kYDest] = y;
    r.words[bitblt::kCxDest] = w;
    r.words[bitblt::kCyDest] = h;
    r.words[bitblt::kRop] = static_cast<std::int32_t>(rop);
    r.words[bitblt::kXform] = FloatBits(1.0f);
    r.words[bitblt::kXform + 3] = FloatBits(1.0f);
  }
  // Asks for the size first, then for the data. When either call fails, out is left empty.
  void RegionRects(HGDIOBJ rgn, std::vector<RECTL>& out) {
    out.clear();
    const DWORD n = GetRegionData(reinterpret_cast<HRGN>(rgn), 0, nullptr);
    if (n < sizeof(RGNDATAHEADER)) return;
    std::vector<std::uint8_t> buf(n);
    auto* data = reinterpret_cast<RGNDATA*>(buf.data());
    if (GetRegionData(reinterpret_cast<HRGN>(rgn), n, data) == 0) return;
    // Never reads more rectangles than the buffer holds, whatever nCount says: with a 32-byte
    // header and 16-byte rectangles, 64 bytes hold two.
    const std::size_t count = std::min<std::size_t>(data->rdh.nCount, (n - sizeof(RGNDATAHEADER)) / sizeof(RECT));
    const auto* rc = reinterpret_cast<const RECT*>(buf.data() + sizeof(RGNDATAHEADER));
    for (std::size_t i = 0; i < count; ++i) out.push_back(RECTL{rc[i].left, rc[i].top, rc[i].right, rc[i].bottom});
  }
  // Writes one blit for each rectangle, all carrying the bounds of the whole call.
  void FillRects(const RECT& bounds, const std::vector<RECTL>& rects, DWORD rop) {
    for (const RECTL& rc : rects) Blit(bounds, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, rop);
  }

  KvDeviceInfo info_;
  std::string file_;
  std::u16string description_;
  RECTL frame_{};
  bool hasFrame_ = false;
  // Right below left marks an empty area in inclusive coordinates; hasBounds_ tells when the first
  // real bounds replace it.
  RECTL bounds_{0, 0, -1, -1};
  bool hasBounds_ = false;
  std::vector<Record> records_;
  std::vector<HGDIOBJ> slots_;
  // Becomes the header's handle count, which includes the reserved slot 0: two recorded objects
  // make 3.
  std::size_t maxSlots_ = 1;
  Sel cur_;
  std::vector<Sel> saved_;
};

// Stock objects need no creation record, and an object already in a slot is reused. The returns of
// 0 come before a slot is taken or a record added, so a refused object leaves the sink as it was.
std::uint32_t EmfSink::Token(HGDIOBJ obj) {
  const int stock = KvStockObjectIndex(obj);
  if (stock >= 0) return kStockObject + static_cast<std::uint32_t>(stock);
  for (std::uint32_t i = 1; i < slots_.size(); ++i)
    if (slots_[i] == obj) return i;
  const DWORD type = GetObjectType(obj);
  Record r;
  std::uint32_t slot = 0;
  switch (type) {
    case OBJ_PEN: {
      LOGPEN lp{};
      if (GetObjectW(obj, sizeof lp, &lp) == 0) return 0;
      slot = FreeSlot();
      r.type = EMR_CREATEPEN;
      r.words = {static_cast<std::int32_t>(slot), static_cast<std::int32_t>(lp.lopnStyle), lp.lopnWidth.x, 0,
                 static_cast<std::int32_t>(lp.lopnColor)};
      break;
    }
    case OBJ_EXTPEN: {
      // An extended pen varies in length with its dash list, so its size is asked for first.
      const int n = GetObjectW(obj, 0, nullptr);
      if (n < static_cast<int>(sizeof(EXTLOGPEN))) return 0;
      std::vector<std::uint8_t> buf(static_cast<std::size_t>(n));
      if (GetObjectW(obj, n, buf.data()) == 0) return 0;
      const auto* lp = reinterpret_cast<const EXTLOGPEN*>(buf.data());
      slot = FreeSlot();
      r.type = EMR_EXTCREATEPEN;
      r.words.assign(ext_pen::kCount, 0);
      r.words[ext_pen::kIndex] = static_cast<std::int32_t>(slot);
      r.words[ext_pen::kStyle] = static_cast<std::int32_t>(lp->elpPenStyle);
      r.words[ext_pen::kWidth] = static_cast<std::int32_t>(lp->elpWidth);
      r.words[ext_pen::kBrushStyle] = static_cast<std::int32_t>(lp->elpBrushStyle);
      r.words[ext_pen::kColor] = static_cast<std::int32_t>(lp->elpColor);
      r.words[ext_pen::kHatch] = static_cast<std::int32_t>(lp->elpHatch);
      // Limits the dash count to the entries that fit in the bytes received.
      const std::size_t entries = std::min<std::size_t>(
          lp->elpNumEntries, (buf.size() - offsetof(EXTLOGPEN, elpStyleEntry)) / sizeof(DWORD));
      for (std::size_t i = 0; i < entries; ++i) r.counts.push_back(lp->elpStyleEntry[i]);
      // No bitmap is stored with the pen here, so any brush style other than solid, hatched or
      // null is recorded as solid.
      if (r.words[ext_pen::kBrushStyle] != static_cast<std::int32_t>(BS_SOLID) &&
          r.words[ext_pen::kBrushStyle] != static_cast<std::int32_t>(BS_HATCHED) &&
          r.words[ext_pen::kBrushStyle] != static_cast<std::int32_t>(BS_NULL))
        r.words[ext_pen::kBrushStyle] = static_cast<std::int32_t>(BS_SOLID);
      break;
    }
    case OBJ_BRUSH: {
      LOGBRUSH lb{};
      if (GetObjectW(obj, sizeof lb, &lb) == 0) return 0;
      slot = FreeSlot();
      if (lb.lbStyle == BS_PATTERN) {
        cairo_surface_t* s = KvGetBitmapSurface(reinterpret_cast<HBITMAP>(lb.lbHatch));
        if (s && cairo_image_surface_get_width(s) > 0 && cairo_image_surface_get_height(s) > 0) {
          // cairo may hold drawing back, so the surface is flushed before its pixels are read
          // directly.
          cairo_surface_flush(s);
          const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
          const int stride = cairo_image_surface_get_stride(s);
          const unsigned char* data = cairo_image_surface_get_data(s);
          std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
          // Copied row by row because the stride may be larger than w * 4, while MakeDib expects
          // rows packed without gaps.
          for (int y = 0; y < h; ++y)
            std::memcpy(&px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)], data + static_cast<std::size_t>(y) * stride,
                        static_cast<std::size_t>(w) * 4);
          for (auto& v : px) v &= 0xFFFFFF;
          r.type = EMR_CREATEDIBPATTERNBRUSHPT;
          r.words.assign(dibbrush::kCount, 0);
          r.words[dibbrush::kIndex] = static_cast<std::int32_t>(slot);
          r.words[dibbrush::kUsage] = static_cast<std::int32_t>(DIB_RGB_COLORS);
          MakeDib(w, h, px, r.bmi, r.bits);
          // Leaves the switch with the pattern record complete. A pattern whose bitmap has no
          // usable surface goes on below and is recorded as a solid brush.
          break;
        }
      }
      UINT style = lb.lbStyle;
      if (style != BS_SOLID && style != BS_HATCHED && style != BS_NULL) style = BS_SOLID;
      r.type = EMR_CREATEBRUSHINDIRECT;
      r.words = {static_cast<std::int32_t>(slot), static_cast<std::int32_t>(style), static_cast<std::int32_t>(lb.lbColor),
                 style == BS_HATCHED ? static_cast<std::int32_t>(lb.lbHatch) : 0};
      break;
    }
    case OBJ_FONT: {
      LOGFONTW lf{};
      if (GetObjectW(obj, sizeof lf, &lf) == 0) return 0;
      slot = FreeSlot();
      r.type = EMR_EXTCREATEFONTINDIRECTW;
      // Four one-byte fields share a word, the first in the lowest byte: italic and underlined
      // with character set 238 gives 0xEE000101.
      r.words = {static_cast<std::int32_t>(slot), lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight,
                 static_cast<std::int32_t>(lf.lfItalic | (lf.lfUnderline << 8) | (lf.lfStrikeOut << 16) |
                                           (static_cast<std::uint32_t>(lf.lfCharSet) << 24)),
                 static_cast<std::int32_t>(lf.lfOutPrecision | (lf.lfClipPrecision << 8) | (lf.lfQuality << 16) |
                                           (static_cast<std::uint32_t>(lf.lfPitchAndFamily) << 24))};
      // Both tests are needed, as a name that fills the whole array has no closing null.
      for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) r.text.push_back(lf.lfFaceName[i]);
      break;
    }
    default:
      return 0;
  }
  slots_[slot] = obj;
  maxSlots_ = std::max(maxSlots_, slots_.size());
  records_.push_back(std::move(r));
  return slot;
}

void EmfSink::OnCall(const KvGdiCall& c) {
  const int* a = c.args;
  switch (c.op) {
    case KvGdiOp::SelectObject: {
      const DWORD type = GetObjectType(c.object);
      if (type != OBJ_PEN && type != OBJ_EXTPEN && type != OBJ_BRUSH && type != OBJ_FONT) {
        // Selecting a region sets the clip region, so it is recorded as a clip copy. Other types
        // refused here, such as bitmaps, leave no record.
        if (type == OBJ_REGION) {
          Record& r = Add(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});
          std::vector<RECTL> rects;
          RegionRects(c.object, rects);
          records_.back().rects = rects;
          (void)r;
        }
        break;
      }
      // Runs before Token, so dead objects give up their slots and the new object can take one of
      // them.
      Collect();
      const std::uint32_t token = Token(c.object);
      // An object that cannot be recorded leaves both the recorded selection and cur_ unchanged.
      if (!token) break;
      Select(token);
      CurrentOf(type) = token;
      break;
    }
    case KvGdiOp::SelectClipRgn: {
      std::vector<RECTL> rects;
      if (c.object) RegionRects(c.object, rects);
      Add(EMR_EXTSELECTCLIPRGN, {0, a[0]}).rects = rects;
      break;
    }
    case KvGdiOp::IntersectClipRect:
      Add(EMR_INTERSECTCLIPRECT, {c.rect.left, c.rect.top, c.rect.right, c.rect.bottom});
      break;
    case KvGdiOp::ExcludeClipRect:
      Add(EMR_EXCLUDECLIPRECT, {c.rect.left, c.rect.top, c.rect.right, c.rect.bottom});
      break;
    case KvGdiOp::OffsetClipRgn: Add(EMR_OFFSETCLIPRGN, {a[0], a[1]}); break;
    case KvGdiOp::SelectClipPath: Add(EMR_SELECTCLIPPATH, {a[0]}); break;
    case KvGdiOp::SaveDC:
      saved_.push_back(cur_);
      Add(EMR_SAVEDC);
      break;
    case KvGdiOp::RestoreDC: {
      int level = a[0];
      const int depth = static_cast<int>(saved_.size());
      // A negative level counts back from the latest save, a positive one names a level from 1.
      // With three saves, -1 pops one, 3 pops one and 1 pops all three; 0 gives four, more than
      // there are, and is skipped.
      const int pops = level < 0 ? -level : depth - level + 1;
      if (pops <= 0 || pops > depth) break;
      for (int i = 0; i < pops; ++i) {
        cur_ = saved_.back();
        saved_.pop_back();
      }
      // Recorded as a relative count, which holds even when the playing context already has saved
      // states of its own.
      Add(EMR_RESTOREDC, {-pops});
      break;
    }
    case KvGdiOp::SetROP2: Add(EMR_SETROP2, {a[0]}); break;
    case KvGdiOp::SetBkMode: Add(EMR_SETBKMODE, {a[0]}); break;
    case KvGdiOp::SetBkColor: Add(EMR_SETBKCOLOR, {static_cast<std::int32_t>(c.color)}); break;
    case KvGdiOp::SetTextColor: Add(EMR_SETTEXTCOLOR, {static_cast<std::int32_t>(c.color)}); break;
    case KvGdiOp::SetPolyFillMode: Add(EMR_SETPOLYFILLMODE, {a[0]}); break;
    case KvGdiOp::SetTextAlign: Add(EMR_SETTEXTALIGN, {a[0]}); break;
    case KvGdiOp::SetStretchBltMode: Add(EMR_SETSTRETCHBLTMODE, {a[0]}); break;
    case KvGdiOp::SetBrushOrgEx: Add(EMR_SETBRUSHORGEX, {a[0], a[1]}); break;
    case KvGdiOp::SetArcDirection: Add(EMR_SETARCDIRECTION, {a[0]}); break;
    // The record takes a whole number, so a fraction is dropped: 10.5 is stored as 10.
    case KvGdiOp::SetMiterLimit: Add(EMR_SETMITERLIMIT, {static_cast<std::int32_t>(c.real)}); break;
    case KvGdiOp::SetMapMode: Add(EMR_SETMAPMODE, {a[0]}); break;
    case KvGdiOp::SetWindowOrgEx: Add(EMR_SETWINDOWORGEX, {a[0], a[1]}); break;
    case KvGdiOp::SetWindowExtEx: Add(EMR_SETWINDOWEXTEX, {a[0], a[1]}); break;
    case KvGdiOp::SetViewportOrgEx: Add(EMR_SETVIEWPORTORGEX, {a[0], a[1]}); break;
    case KvGdiOp::SetViewportExtEx: Add(EMR_SETVIEWPORTEXTEX, {a[0], a[1]}); break;
    case KvGdiOp::SetWorldTransform:
      Add(EMR_SETWORLDTRANSFORM, {FloatBits(c.xform.eM11), FloatBits(c.xform.eM12), FloatBits(c.xform.eM21),
                                  FloatBits(c.xform.eM22), FloatBits(c.xform.eDx), FloatBits(c.xform.eDy)});
      break;
    case KvGdiOp::MoveToEx: Add(EMR_MOVETOEX, {a[0], a[1]}); break;
    case KvGdiOp::LineTo: Bound(Add(EMR_LINETO, {a[0], a[1]}), c.bounds); break;
    case KvGdiOp::Polyline: Points(EMR_POLYLINE16, EMR_POLYLINE, c); break;
    case KvGdiOp::PolylineTo: Points(EMR_POLYLINETO16, EMR_POLYLINETO, c); break;
    case KvGdiOp::PolyPolyline: PolyPoints(EMR_POLYPOLYLINE16, EMR_POLYPOLYLINE, c); break;
    case KvGdiOp::PolyBezier: Points(EMR_POLYBEZIER16, EMR_POLYBEZIER, c); break;
    case KvGdiOp::PolyBezierTo: Points(EMR_POLYBEZIERTO16, EMR_POLYBEZIERTO, c); break;
    case KvGdiOp::Polygon: Points(EMR_POLYGON16, EMR_POLYGON, c); break;
    case KvGdiOp::PolyPolygon: PolyPoints(EMR_POLYPOLYGON16, EMR_POLYPOLYGON, c); break;
    case KvGdiOp::Arc:
    case KvGdiOp::ArcTo:
    case KvGdiOp::Pie:
    case KvGdiOp::Chord: {
      const std::uint32_t t = c.op == KvGdiOp::Arc ? EMR_ARC : c.op == KvGdiOp::ArcTo ? EMR_ARCTO : c.op == KvGdiOp::Pie ? EMR_PIE : EMR_CHORD;
      Bound(Add(t, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]}), c.bounds);
      break;
    }
    case KvGdiOp::Ellipse: Bound(Add(EMR_ELLIPSE, {a[0], a[1], a[2], a[3]}), c.bounds); break;
    case KvGdiOp::Rectangle: Bound(Add(EMR_RECTANGLE, {a[0], a[1], a[2], a[3]}), c.bounds); break;
    case KvGdiOp::RoundRect: Bound(Add(EMR_ROUNDRECT, {a[0], a[1], a[2], a[3], a[4], a[5]}), c.bounds); break;
    case KvGdiOp::FillRect:
    case KvGdiOp::FrameRect: {
      const std::uint32_t token = Token(c.object);
      if (!token) break;
      const std::uint32_t old = cur_.brush;
      // PATCOPY paints with the selected brush, so the given one is selected just for these blits.
      // cur_ is not touched, and the old brush is selected again at the end.
      Select(token);
      const RECT& rc = c.rect;
      if (c.op == KvGdiOp::FillRect) {
        Blit(c.bounds, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, PATCOPY);
      } else if (rc.right > rc.left && rc.bottom > rc.top) {
        const int w = rc.right - rc.left, h = rc.bottom - rc.top;
        Blit(c.bounds, rc.left, rc.top, w, 1, PATCOPY);
        Blit(c.bounds, rc.left, rc.bottom - 1, w, 1, PATCOPY);
        Blit(c.bounds, rc.left, rc.top, 1, h, PATCOPY);
        Blit(c.bounds, rc.right - 1, rc.top, 1, h, PATCOPY);
      }
      Select(old);
      break;
    }
    case KvGdiOp::InvertRect:
      Blit(c.bounds, c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, DSTINVERT);
      break;
    case KvGdiOp::FillRgn:
    case KvGdiOp::PaintRgn:
    case KvGdiOp::InvertRgn: {
      std::vector<RECTL> rects;
      RegionRects(c.object, rects);
      if (c.op == KvGdiOp::InvertRgn) {
        FillRects(c.bounds, rects, DSTINVERT);
        break;
      }
      const std::uint32_t old = cur_.brush;
      // PaintRgn uses the brush already selected, so token stays equal to old and no select
      // records are written around the fills.
      std::uint32_t token = old;
      if (c.op == KvGdiOp::FillRgn) {
        token = Token(c.object2);
        if (!token) break;
        Select(token);
      }
      FillRects(c.bounds, rects, PATCOPY);
      if (token != old) Select(old);
      break;
    }
    case KvGdiOp::SetPixel:
      Bound(Add(EMR_SETPIXELV, {a[0], a[1], static_cast<std::int32_t>(c.color)}), c.bounds);
      break;
    case KvGdiOp::ExtTextOut: {
      Record& r = Add(EMR_EXTTEXTOUTW, std::vector<std::int32_t>(ext_text::kCount, 0));
      Bound(r, c.bounds);
      // Without a size in millimetres it is worked out from pixels and resolution: 1920 pixels at
      // 96 dpi make 508 mm.
      const int mmx = info_.widthMm > 0 ? info_.widthMm : static_cast<int>(std::lround(info_.widthPx * 25.4 / std::max(1, info_.dpiX)));
      const int mmy = info_.heightMm > 0 ? info_.heightMm : static_cast<int>(std::lround(info_.heightPx * 25.4 / std::max(1, info_.dpiY)));
      r.words[ext_text::kGraphicsMode] = GM_COMPATIBLE;
      // Hundredths of a millimetre per pixel: 508 mm over 1920 pixels gives about 26.46.
      r.words[ext_text::kExScale] = FloatBits(info_.widthPx > 0 ? static_cast<float>(mmx * 100.0 / info_.widthPx) : 0.f);
      r.words[ext_text::kEyScale] = FloatBits(info_.heightPx > 0 ? static_cast<float>(mmy * 100.0 / info_.heightPx) : 0.f);
      r.words[ext_text::kRefX] = a[0];
      r.words[ext_text::kRefY] = a[1];
      r.words[ext_text::kOptions] = static_cast<std::int32_t>(c.options);
      if (c.hasRect) {
        r.words[ext_text::kLeft] = c.rect.left;
        r.words[ext_text::kTop] = c.rect.top;
        r.words[ext_text::kRight] = c.rect.right;
        r.words[ext_text::kBottom] = c.rect.bottom;
      }
      r.text = c.text;
      // With ETO_PDY each character has two distances, so "abc" needs six instead of three. When
      // the number does not match, the distances are left out and the flag is cleared, since no
      // pairs follow.
      const std::size_t need = c.text.size() * ((c.options & ETO_PDY) ? 2 : 1);
      if (c.dx.size() == need)
        r.dx.assign(c.dx.begin(), c.dx.end());
      else
        r.words[ext_text::kOptions] &= ~static_cast<std::int32_t>(ETO_PDY);
      break;
    }
    case KvGdiOp::PatBlt: Blit(c.bounds, a[0], a[1], a[2], a[3], c.rop); break;
    case KvGdiOp::BitBlt:
    case KvGdiOp::StretchBlt:
    case KvGdiOp::AlphaBlend: {
      if (c.imageWidth <= 0 || c.imageHeight <= 0 ||
          c.image.size() < static_cast<std::size_t>(c.imageWidth) * static_cast<std::size_t>(c.imageHeight)) {
        // Without pixels a BitBlt can still be recorded as a plain raster operation on the target;
        // the stretching and blending calls are dropped.
        if (c.op == KvGdiOp::BitBlt) Blit(c.bounds, a[0], a[1], a[2], a[3], c.rop);
        break;
      }
      std::vector<std::uint32_t> px = c.image;
      if (c.op == KvGdiOp::AlphaBlend)  // premultiplied over white: the nearest a flat copy can show
        for (auto& v : px) {
          const std::uint32_t al = v >> 24, inv = 255 - al;
          // Adds the white that shows through: 0x80400000 has alpha 128, so 127 is added to each
          // channel and the result is 0xBF7F7F. The cap at 255 keeps a channel from spilling into
          // its neighbour.
          auto ch = [&](int s) { return std::min<std::uint32_t>(255, ((v >> s) & 0xFF) + inv) << s; };
          v = ch(16) | ch(8) | ch(0);
        }
      Record* r = nullptr;
      if (c.op == KvGdiOp::BitBlt) {
        Blit(c.bounds, a[0], a[1], a[2], a[3], c.rop);
        r = &records_.back();
        r->words[bitblt::kUsage] = static_cast<std::int32_t>(DIB_RGB_COLORS);
      } else {
        r = &Add(EMR_STRETCHDIBITS, std::vector<std::int32_t>(stretch::kCount, 0));
        Bound(*r, c.bounds);
        r->words[stretch::kXDest] = a[0];
        r->words[stretch::kYDest] = a[1];
        r->words[stretch::kCxDest] = a[2];
        r->words[stretch::kCyDest] = a[3];
        r->words[stretch::kCxSrc] = c.imageWidth;
        r->words[stretch::kCySrc] = c.imageHeight;
        r->words[stretch::kUsage] = static_cast<std::int32_t>(DIB_RGB_COLORS);
        // The blend over white is already in the pixels, so they are simply copied.
        r->words[stretch::kRop] = static_cast<std::int32_t>(c.op == KvGdiOp::AlphaBlend ? SRCCOPY : c.rop);
      }
      MakeDib(c.imageWidth, c.imageHeight, px, r->bmi, r->bits);
      break;
    }
    case KvGdiOp::GradientFill: {
      Record& r = Add(EMR_GRADIENTFILL, {0, 0, a[0]});
      Bound(r, c.bounds);
      for (const TRIVERTEX& v : c.vertices) r.vertices.push_back(Vertex{v.x, v.y, v.Red, v.Green, v.Blue, v.Alpha});
      for (ULONG m : c.mesh) r.counts.push_back(m);
      // Triangles take three indices each and rectangles two, so a triangle mesh with four indices
      // is incomplete and its record is taken out again.
      if (r.counts.size() % (a[0] == static_cast<int>(GRADIENT_FILL_TRIANGLE) ? 3 : 2)) records_.pop_back();
      break;
    }
    case KvGdiOp::BeginPath: Add(EMR_BEGINPATH); break;
    case KvGdiOp::EndPath: Add(EMR_ENDPATH); break;
    case KvGdiOp::AbortPath: Add(EMR_ABORTPATH); break;
    case KvGdiOp::CloseFigure: Add(EMR_CLOSEFIGURE); break;
    case KvGdiOp::FillPath: Bound(Add(EMR_FILLPATH), c.bounds); break;
    case KvGdiOp::StrokePath: Bound(Add(EMR_STROKEPATH), c.bounds); break;
    case KvGdiOp::StrokeAndFillPath: Bound(Add(EMR_STROKEANDFILLPATH), c.bounds); break;
    case KvGdiOp::FlattenPath: Add(EMR_FLATTENPATH); break;
    case KvGdiOp::WidenPath: Add(EMR_WIDENPATH); break;
    default:
      break;  // focus rectangles, region frames, graphics mode and documents leave no record
  }
}

// Leaves the sink unchanged: the end record goes onto a copy of the list.
bool EmfSink::Build(std::vector<std::uint8_t>& out) const {
  Header h;
  h.device = SIZE{info_.widthPx, info_.heightPx};
  h.millimeters = SIZE{info_.widthMm > 0 ? info_.widthMm : static_cast<LONG>(std::lround(info_.widthPx * 25.4 / std::max(1, info_.dpiX))),
                       info_.heightMm > 0 ? info_.heightMm : static_cast<LONG>(std::lround(info_.heightPx * 25.4 / std::max(1, info_.dpiY)))};
  h.bounds = hasBounds_ ? bounds_ : RECTL{0, 0, -1, -1};
  if (hasFrame_) {
    h.frame = frame_;
  } else if (hasBounds_ && h.device.cx > 0 && h.device.cy > 0) {
    // Turns pixels into hundredths of a millimetre: on a device of 1920 pixels and 508 mm, 960
    // becomes 25400.
    auto fx = [&](LONG v) { return static_cast<LONG>(std::lround(v * 100.0 * h.millimeters.cx / h.device.cx)); };
    auto fy = [&](LONG v) { return static_cast<LONG>(std::lround(v * 100.0 * h.millimeters.cy / h.device.cy)); };
    // Bounds include their last pixel and the frame needs its far edge, hence the + 1: pixels 0 to
    // 959 give a frame from 0 to 25400.
    h.frame = RECTL{fx(bounds_.left), fy(bounds_.top), fx(bounds_.right + 1), fy(bounds_.bottom + 1)};
  } else {
    h.frame = RECTL{0, 0, -1, -1};
  }
  // The header field has 16 bits; limiting first avoids wrapping, so 70000 becomes 65535 and not
  // 4464.
  h.handles = static_cast<std::uint16_t>(std::min<std::size_t>(maxSlots_, 0xFFFF));
  h.description = description_;
  std::vector<Record> records = records_;
  Record eof;
  eof.type = EMR_EOF;
  eof.words = {0, 16, 0};
  records.push_back(eof);
  return EncodeFile(h, records, out);
}

KvDeviceInfo InfoOf(HDC ref) {
  HDC dc = ref ? ref : GetDC(nullptr);
  KvDeviceInfo info;
  if (dc) {
    info.technology = GetDeviceCaps(dc, TECHNOLOGY);
    info.widthPx = GetDeviceCaps(dc, HORZRES);
    info.heightPx = GetDeviceCaps(dc, VERTRES);
    info.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    info.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    info.bitsPixel = GetDeviceCaps(dc, BITSPIXEL);
    info.widthMm = GetDeviceCaps(dc, HORZSIZE);
    info.heightMm = GetDeviceCaps(dc, VERTSIZE);
    // Only the screen context fetched here is released; one passed in still belongs to the caller.
    if (!ref) ReleaseDC(nullptr, dc);
  }
  // Width and height are replaced together, so a bad value in one does not leave a mixed size.
  // Missing millimetres stay as they are and are worked out where needed.
  if (info.widthPx <= 0 || info.heightPx <= 0) {
    info.widthPx = 1920;
    info.heightPx = 1080;
  }
  if (info.dpiX <= 0) info.dpiX = 96;
  if (info.dpiY <= 0) info.dpiY = 96;
  return info;
}

}  // namespace
}  // namespace emf

using namespace emf;

HDC CreateEnhMetaFileW(HDC ref, LPCWSTR file, const RECT* frame, LPCWSTR description) {
  if (ref && GetDeviceCaps(ref, HORZRES) <= 0) return nullptr;  // a bad reference context
  std::u16string desc;
  if (description) {  // "app\0title\0\0": up to the double null, which the encoder ends
    const char16_t* p = description;
    while (*p) {
      while (*p) desc.push_back(*p++);
      // Each text keeps its own null, so "app\0title\0\0" is stored as the ten characters
      // "app\0title\0".
      desc.push_back(0);
      ++p;
    }
  }
  return KvCreateDCOnSink(std::make_unique<EmfSink>(InfoOf(ref), PathFromWide(file), frame, desc));
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc) {
  // Gives null for a context on another kind of sink, which is then left open.
  auto* sink = dynamic_cast<EmfSink*>(KvGetDCSink(hdc));
  if (!sink) return nullptr;
  std::vector<std::uint8_t> bytes;
  const bool ok = sink->Build(bytes);
  // A copy and not a reference, because the context owns the sink and DeleteDC comes before the
  // path is used. From there on the context is gone, even when null is returned.
  const std::string file = sink->File();
  DeleteDC(hdc);
  if (!ok) return nullptr;
  if (!file.empty() && !WriteFileBytes(file, bytes)) return nullptr;
  // Decoding the encoded bytes puts a fresh recording in the same form as one loaded from a file
  // or from memory.
  return AddHandle(Parse(bytes.data(), bytes.size()));
}

BOOL DeleteEnhMetaFile(HENHMETAFILE hemf) { return RemoveHandle(hemf) ? TRUE : FALSE; }

// The new handle shares the same Metafile, and each handle must be deleted by itself. With a file
// name the bytes are written first, and a failed write gives no handle.
HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE hemf, LPCWSTR file) {
  auto mf = Lookup(hemf);
  if (!mf) return nullptr;
  if (file && !WriteFileBytes(PathFromWide(file), mf->bytes)) return nullptr;
  return AddHandle(mf);
}

UINT GetEnhMetaFileBits(HENHMETAFILE hemf, UINT size, BYTE* data) {
  auto mf = Lookup(hemf);
  if (!mf) return 0;
  const UINT n = static_cast<UINT>(mf->bytes.size());
  if (!data) return n;
  // A short buffer gets nothing, not a part; call with null data first to learn the size.
  if (size < n) return 0;
  std::memcpy(data, mf->bytes.data(), n);
  return n;
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  if (!data) return nullptr;
  return AddHandle(Parse(data, size));
}

HENHMETAFILE GetEnhMetaFileW(LPCWSTR file) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(PathFromWide(file), bytes)) return nullptr;
  return AddHandle(Parse(bytes.data(), bytes.size()));
}

UINT GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT size, ENHMETAHEADER* out) {
  auto mf = Lookup(hemf);
  if (!mf) return 0;
  if (!out) return sizeof(ENHMETAHEADER);
  ENHMETAHEADER h{};
  const std::uint8_t* p = mf->bytes.data();
  // Puts the value together low byte first, which works at any alignment and on any byte order.
  auto get32 = [&](std::size_t at) {
    return static_cast<DWORD>(p[at] | (p[at + 1] << 8) | (p[at + 2] << 16) | (static_cast<DWORD>(p[at + 3]) << 24));
  };
  const std::size_t hs = get32(4);
  h.iType = EMR_HEADER;
  h.nSize = static_cast<DWORD>(hs);
  h.rclBounds = mf->header.bounds;
  h.rclFrame = mf->header.frame;
  h.dSignature = ENHMETA_SIGNATURE;
  h.nVersion = get32(44);
  h.nBytes = mf->header.bytes;
  h.nRecords = mf->header.records;
  h.nHandles = mf->header.handles;
  h.nDescription = get32(60);
  h.offDescription = get32(64);
  h.nPalEntries = mf->header.palEntries;
  h.szlDevice = mf->header.device;
  h.szlMillimeters = mf->header.millimeters;
  // Older headers stop earlier, so the later fields are read only when the stored size reaches
  // them; otherwise they stay 0.
  if (hs >= 100) {
    h.cbPixelFormat = get32(88);
    h.offPixelFormat = get32(92);
    h.bOpenGL = get32(96);
  }
  if (hs >= 108) h.szlMicrometers = SIZE{static_cast<LONG>(get32(100)), static_cast<LONG>(get32(104))};
  // A smaller buffer gets the first part of the structure, and the return value tells how many
  // bytes were written.
  const UINT n = std::min<UINT>(size, sizeof h);
  std::memcpy(out, &h, n);
  return n;
}

UINT GetEnhMetaFileDescriptionW(HENHMETAFILE hemf, UINT size, LPWSTR out) {
  auto mf = Lookup(hemf);
  // GDI_ERROR marks a bad handle, while 0 means a valid metafile without a description.
  if (!mf) return static_cast<UINT>(GDI_ERROR);
  const std::u16string& d = mf->header.description;
  if (d.empty()) return 0;
  // One more than the stored text, for the closing null. A smaller buffer is filled with as many
  // characters as fit and then lacks that null.
  const UINT n = static_cast<UINT>(d.size() + 1);
  if (!out) return n;
  const UINT m = std::min(size, n);
  for (UINT i = 0; i < m; ++i) out[i] = i < d.size() ? d[i] : u'\0';
  return m;
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hemf, const RECT* rect) {
  // Holding mf through Play keeps the records alive even if the handle is deleted during playback.
  auto mf = Lookup(hemf);
  if (!mf || !rect || GetObjectType(reinterpret_cast<HGDIOBJ>(hdc)) == 0) return FALSE;
  return Play(hdc, *mf, rect);
}

bool KvIsEnhMetaFile(HENHMETAFILE hemf) { return Lookup(hemf) != nullptr; }

bool KvLooksLikeEmf(const std::uint8_t* data, std::size_t size) { return LooksLikeEmf(data, size); }

std::vector<std::uint8_t> KvEnhMetaFileBytes(HENHMETAFILE hemf) {
  auto mf = Lookup(hemf);
  return mf ? mf->bytes : std::vector<std::uint8_t>{};
}

SIZE KvEnhMetaFileSizePx(HENHMETAFILE hemf) {
  auto mf = Lookup(hemf);
  if (!mf) return SIZE{0, 0};
  const Header& h = mf->header;
  if (h.millimeters.cx <= 0 || h.millimeters.cy <= 0) return SIZE{0, 0};
  // Reverses the frame sum of Build: 25400 hundredths at 1920 pixels per 508 mm give 960 pixels.
  // The subtraction is done in double so that extreme edges cannot overflow, and the empty frame
  // (0, 0, -1, -1) ends up as 0 by 0.
  const double w = (static_cast<double>(h.frame.right) - h.frame.left) * h.device.cx / (h.millimeters.cx * 100.0);
  const double hh = (static_cast<double>(h.frame.bottom) - h.frame.top) * h.device.cy / (h.millimeters.cy * 100.0);
  return SIZE{static_cast<LONG>(std::lround(std::max(0.0, w))), static_cast<LONG>(std::lround(std::max(0.0, hh)))};
}

// Plays from bytes without entering the table, so there is no handle to delete afterwards.
BOOL KvPlayEnhMetaFileBytes(HDC hdc, const std::uint8_t* data, std::size_t size, const RECT* rect) {
  auto mf = Parse(data, size);
  if (!mf || !rect) return FALSE;
  return Play(hdc, *mf, rect);
}

// Counts handles, not distinct metafiles: one metafile and its copy make 2.
std::size_t KvEnhMetaFileCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Table().size();
}
