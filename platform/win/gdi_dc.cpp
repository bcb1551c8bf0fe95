// Device contexts: creation on sinks (raster, PDF, recording, foreign), state,
// coordinate spaces, clipping, saved states, object selection and documents.
#include <cairo-pdf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include <unistd.h>

#include <cstring>

#include "win/gdi_internal_p.h"
#include "win/winutf8.h"

namespace kvgdi {

// A raster sink over an image surface; memory DCs switch its surface when a
// bitmap is selected.
class RasterSink : public KvGdiSink {
 public:
  // The null initializers of the members run before this body, so SetSurface finds nothing to
  // release on its first call.
  RasterSink(cairo_surface_t* s, KvDeviceInfo info) : info_(info) { SetSurface(s); }
  // The context holds the surface it draws on, so it goes first. Just the sink's own references
  // are given back here; a surface that a bitmap still refers to lives on.
  ~RasterSink() override {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
  }
  KvSinkKind Kind() const override { return KvSinkKind::Raster; }
  KvDeviceInfo DeviceInfo() const override { return info_; }
  bool WantsCalls() const override { return false; }
  cairo_t* Cairo() override { return cr_; }
  cairo_surface_t* Surface() override { return surface_; }
  // Makes a fresh context on the surface, so the matrix, clip and saved states of the old one are
  // gone and callers must fetch Cairo() and Surface() again, as SelectBitmapSurface and HealDc do.
  // The old reference is dropped before the new one is taken, so whoever passes a surface must
  // hold a reference of their own, also when it is the surface already in place.
  void SetSurface(cairo_surface_t* s) {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_surface_reference(s);
    cr_ = cairo_create(s);
  }

 private:
  KvDeviceInfo info_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// The file a PDF document goes to. Cairo's own file output forgets a write
// that fails at the flush or the close (a full disk): here every write, the
// flush and the close are checked, and the document knows. Cairo hands over
// the document in many small pieces (an object's header, a number): they
// are gathered here and go to the file in large writes.
struct PdfFile {
  // `held` stays at or below this size: Write drains the buffer before a piece that would pass it,
  // so the copy there fits.
  static constexpr std::size_t kChunk = 64 * 1024;
  std::FILE* file = nullptr;
  // Set by the first write, flush or close that fails and not cleared again, so EndDoc can report
  // a failure from many pages earlier.
  bool failed = false;
  std::unique_ptr<unsigned char[]> buffer{new unsigned char[kChunk]};
  std::size_t held = 0;  // bytes of `buffer` not yet written
  // Writes what the buffer holds; false (and failed) when the file refuses it.
  bool Drain() {
    // After a failure the held bytes are dropped and nothing more is written. Bytes held without
    // an open file count as a failure too. An empty buffer makes no write, and the answer is then
    // whatever the earlier writes left.
    if (held && !failed && (!file || std::fwrite(buffer.get(), 1, held, file) != held)) failed = true;
    held = 0;
    return !failed;
  }
  // Cairo's stream callback. The closure is the PdfFile itself, so that object must stay at one
  // address until the surface is finished. An error returned here puts the surface into an error
  // state, which EndPage and EndDoc read.
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* f = static_cast<PdfFile*>(closure);
    if (f->failed || !f->file) {
      f->failed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    // With 65000 bytes held, a piece of 1000 would make 66000, more than the 65536 that fit: the
    // 65000 go to the file and the 1000 start the emptied buffer. With 64536 held, the same piece
    // fills the buffer exactly and waits.
    if (f->held + length > kChunk) {
      if (!f->Drain()) return CAIRO_STATUS_WRITE_ERROR;
      // The buffer was drained just before, so the bytes still reach the file in the order cairo
      // gave them.
      if (length >= kChunk) {  // a large piece goes as it is
        if (std::fwrite(data, 1, length, f->file) != length) {
          f->failed = true;
          return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
      }
    }
    std::memcpy(f->buffer.get() + f->held, data, length);
    f->held += length;
    return CAIRO_STATUS_SUCCESS;
  }
  // True when every byte reached the file.
  bool Close() {
    // The pointer is null after the first call, so a second Close does nothing and repeats the
    // first answer.
    if (file) {
      Drain();
      // The call stands on the left of the || so that it runs even when an earlier write has
      // failed; with the operands the other way round, the fclose below would be skipped and the
      // handle kept open.
      failed = std::fflush(file) != 0 || failed;
      failed = std::fclose(file) != 0 || failed;
      file = nullptr;
    }
    return !failed;
  }
};

class PdfSink : public KvGdiSink {
 public:
  // Takes over the caller's reference to the surface: none is added here, and the destructor drops
  // one. `file` must be the closure the surface writes to; moving the unique_ptr leaves the
  // PdfFile at its address.
  PdfSink(cairo_surface_t* s, KvDeviceInfo info, std::string path, std::unique_ptr<PdfFile> file)
      : info_(info), surface_(s), path_(std::move(path)), file_(std::move(file)) {
    cr_ = cairo_create(s);
    // The DC draws in device pixels, while a PDF surface counts in points. At 600 dpi the scale is
    // 0.12, so pixel 600 lands on point 72, one inch. AddDc picks this matrix up as the DC's base.
    cairo_scale(cr_, 72.0 / info.dpiX, 72.0 / info.dpiY);
  }
  // Finish has to come first: ending the document still writes through file_, which as a member is
  // destroyed after this body.
  ~PdfSink() override {
    Finish();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  KvSinkKind Kind() const override { return KvSinkKind::Pdf; }
  // A page draws every call as it comes: it keeps no description of them.
  bool WantsCalls() const override { return false; }
  KvDeviceInfo DeviceInfo() const override { return info_; }
  cairo_t* Cairo() override { return cr_; }
  bool StartDoc(const std::u16string& name) override {
    if (!name.empty()) cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, KvUtf16ToUtf8(name).c_str());
    return true;
  }
  bool StartPage() override {
    // A device that fails at this page refuses it and every later one.
    if (failAt_ > 0 && pages_ + 1 >= failAt_) return false;
    // From here on Finish owes the document this page, even when EndPage is not called for it.
    dirty_ = true;
    // A page starts as white paper. Painting it opaque is also what keeps
    // cairo's account of the page's drawn area one rectangle: without it
    // that account grows with every shape of another extent, and every
    // later shape pays for all earlier ones (quadratic in the drawing).
    cairo_save(cr_);
    // The white must cover the whole page whatever clip the DC has left on the context. The save
    // and restore around it bring that clip back, since FlushClip goes by its own record of what
    // cairo has and would not set it again.
    cairo_reset_clip(cr_);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_restore(cr_);
    return true;
  }
  bool EndPage() override {
    // Puts the page out and starts an empty one. If dirty_ stayed set after this, Finish would add
    // that empty page to the end of the document.
    cairo_show_page(cr_);
    dirty_ = false;
    pages_++;
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
  }
  bool EndDoc() override {
    Finish();
    // Both are asked because the surface's status cannot show a failed last flush or close:
    // PdfFile::Close runs when cairo is already done.
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && !file_->failed;
  }
  // The document goes: its file is finished and removed.
  bool AbortDoc() override {
    // Closing the file before removing it also makes the Finish calls that DeleteDC and the
    // destructor still make do nothing.
    Finish();
    if (!path_.empty()) ::unlink(path_.c_str());
    return true;
  }
  // Runs once, for whichever comes first of EndDoc, AbortDoc, DeleteDC and the destructor. The
  // order is fixed: the open page goes out, finishing the surface writes the rest of the document
  // through PdfFile::Write, and then the file can close. A document in which no page was ended
  // still gets one page. Nothing can be drawn on this sink afterwards.
  void Finish() override {
    if (finished_) return;
    finished_ = true;
    if (dirty_ || pages_ == 0) cairo_show_page(cr_);
    cairo_surface_finish(surface_);
    file_->Close();
  }
  void MarkDrawn() { dirty_ = true; }
  void FailAtPage(int page) { failAt_ = page; }

 private:
  KvDeviceInfo info_;
  cairo_surface_t* surface_;
  std::string path_;
  std::unique_ptr<PdfFile> file_;
  cairo_t* cr_;
  bool dirty_ = false, finished_ = false;
  int pages_ = 0;
  int failAt_ = 0;  // the page whose start fails (0: none)
};

// Gives back what was kept across drawings. The cache may be null, when no curved figure was ever
// offered to it, and deleting null does nothing. Patterns are reference counted, so one that is
// still the context's source stays valid until the context lets go of it.
Dc::~Dc() {
  FreeCoverageCache(coverage);
  for (const HatchTile& t : hatchTiles) cairo_surface_destroy(t.surface);
  for (int i = 0; i < solids.count; ++i) cairo_pattern_destroy(solids.pattern[i]);
}

// Keeps a few colours as ready cairo patterns, so a repeated colour reuses one instead of making
// another. The colour used last is tried first, which makes a run of one colour cost a single
// comparison; then the kept ones are searched, and a new pattern is made when neither finds it.
void SetSolidSource(Dc* dc, cairo_t* cr, COLORREF c) {
  Dc::SolidSources& k = dc->solids;
  if (k.count && k.color[k.last] == c) {
    cairo_set_source(cr, k.pattern[k.last]);
    return;
  }
  for (int i = 0; i < k.count; ++i)
    if (k.color[i] == c) {
      k.last = i;
      cairo_set_source(cr, k.pattern[i]);
      return;
    }
  SetColor(cr, c);
  int slot;
  if (k.count < Dc::SolidSources::kKept) {
    slot = k.count++;
  } else {  // the oldest made goes
    slot = k.next;
    k.next = (k.next + 1) % Dc::SolidSources::kKept;
    // Drops the cache's reference alone. SetColor has already given the context its new source,
    // and a pattern held elsewhere is not affected.
    cairo_pattern_destroy(k.pattern[slot]);
  }
  // cairo_get_source lends its pattern without a reference, so one is taken here; it is given back
  // when the slot is reused or in ~Dc.
  k.pattern[slot] = cairo_pattern_reference(cairo_get_source(cr));
  k.color[slot] = c;
  k.last = slot;
}

// Gives the context back as it was before the session's first drawing.
void EndCairoSession(Dc* dc) {
  Dc::CairoSession& s = dc->session;
  if (!s.open) return;
  s.open = false;
  // Undoes whatever the session set on the context: matrix, clip, source, antialias mode. So code
  // that wants a setting to outlast the session must end the session first and set it afterwards.
  if (dc->cr) cairo_restore(dc->cr);
}

// Within an open session the mode set last is remembered and an equal one skipped. That record
// holds for the DC's own context in that session alone; for another context, or with no session
// open, the mode is passed straight on.
void SetDcAntialias(Dc* dc, cairo_t* cr, cairo_antialias_t mode) {
  if (dc->session.open && cr == dc->cr) {
    if (dc->session.antialias == int(mode)) return;
    dc->session.antialias = int(mode);
  }
  cairo_set_antialias(cr, mode);
}

// Compares the inputs the kept matrix was made from with the present ones. The world transform
// counts in advanced mode alone, since MakeMatrix ignores it otherwise. The memcmp compares bits,
// so 0.0 and -0.0 count as different, which costs a recalculation and not a wrong matrix.
static bool SameMapping(const Dc::MatrixMemo& k, const DcState& st) {
  return k.valid && k.wOrg.x == st.wOrg.x && k.wOrg.y == st.wOrg.y && k.vOrg.x == st.vOrg.x && k.vOrg.y == st.vOrg.y &&
         k.wExt.cx == st.wExt.cx && k.wExt.cy == st.wExt.cy && k.vExt.cx == st.vExt.cx && k.vExt.cy == st.vExt.cy &&
         k.graphicsMode == st.graphicsMode &&
         (st.graphicsMode != GM_ADVANCED ||
          std::memcmp(&k.world, &st.world, sizeof st.world) == 0);
}

// The setters of origins, extents and transforms need not invalidate anything, and neither does
// RestoreDC, because the memo is checked against the state on each use. A state field newly read
// by MakeMatrix must also be stored here and compared in SameMapping, or a stale matrix would be
// returned.
cairo_matrix_t Dc::Matrix() const {
  if (SameMapping(matrixMemo, st)) return matrixMemo.m;
  const cairo_matrix_t m = MakeMatrix();
  matrixMemo.valid = true;
  matrixMemo.wOrg = st.wOrg;
  matrixMemo.vOrg = st.vOrg;
  matrixMemo.wExt = st.wExt;
  matrixMemo.vExt = st.vExt;
  matrixMemo.graphicsMode = st.graphicsMode;
  matrixMemo.world = st.world;
  matrixMemo.m = m;
  return m;
}

// Device = (logical - window origin) * viewport extent / window extent + viewport origin. With
// window origin 100, window extent 254, viewport extent 96 and viewport origin 10, x = 354 gives
// 254 * 96 / 254 + 10 = 106. The window extents must not be zero; SetExt refuses zeros.
cairo_matrix_t Dc::MakeMatrix() const {
  cairo_matrix_t page;
  double sx = double(st.vExt.cx) / st.wExt.cx, sy = double(st.vExt.cy) / st.wExt.cy;
  cairo_matrix_init(&page, sx, 0, 0, sy, st.vOrg.x - st.wOrg.x * sx, st.vOrg.y - st.wOrg.y * sy);
  if (st.graphicsMode != GM_ADVANCED) return page;
  cairo_matrix_t world, out;
  cairo_matrix_init(&world, st.world.eM11, st.world.eM12, st.world.eM21, st.world.eM22, st.world.eDx, st.world.eDy);
  // Cairo applies the first operand first: a point goes through the world transform and then
  // through the page mapping. Swapped, a world translation would no longer be scaled by the
  // mapping.
  cairo_matrix_multiply(&out, &world, &page);
  return out;
}

void Dc::LpToDp(double x, double y, double* dx, double* dy) const {
  cairo_matrix_t m = Matrix();
  cairo_matrix_transform_point(&m, &x, &y);
  *dx = x;
  *dy = y;
}

POINT Dc::LpToDpPt(double x, double y) const {
  double dx, dy;
  LpToDp(x, y, &dx, &dy);
  return {ToLong(dx), ToLong(dy)};
}

// Gives the clip a new number, drawn from one counter shared by the DCs; FlushClip compares
// numbers instead of regions. The number travels with saved states, so restoring to the clip cairo
// already has costs nothing. On wrap-around 0 and kNoClipShown are passed over, so that a clip
// cannot look as if it were not there. Call it after changing st.clip.
void Dc::ApplyClip() {
  static std::atomic<unsigned> serial{0};
  unsigned n = ++serial;
  while (n == 0 || n == kNoClipShown) n = ++serial;
  st.clipSerial = n;
}

// Clip calls change just the state and its number; cairo's clip is rebuilt here when the two
// numbers differ, so several clip changes in a row cost one rebuild. The session ends first,
// because its restore would otherwise bring the old clip back later. The number is noted before
// the early return, so having no clip counts as shown too.
void Dc::FlushClip() {
  if (!cr || clipShown == st.clipSerial) return;
  clipShown = st.clipSerial;
  EndCairoSession(this);
  cairo_reset_clip(cr);
  if (!st.clip) return;
  // Paths are built in device units and clipped to after the restore (the
  // clip is part of the state a restore would undo).
  auto clipTo = [this](auto&& build) {
    // Cairo does not keep the path in the saved state, so a path built under the base matrix
    // survives the restore at its device position. A further cairo_clip narrows the clip there is,
    // so several calls of clipTo intersect.
    cairo_save(cr);
    cairo_set_matrix(cr, &base);
    cairo_new_path(cr);
    build();
    cairo_restore(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
  };
  if (st.clipShapes.empty()) {
    clipTo([&] { st.clip->AddToCairo(cr); });
    return;
  }
  // A base of one rectangle around every shape (the shape's own box, as a
  // fill clips to it first) cuts nothing from them: the page clips to the
  // shapes alone.
  bool baseCuts = st.clipBase.has_value();
  if (baseCuts && st.clipBase->Complexity() == SIMPLEREGION) {
    const RECT box = st.clipBase->Box();
    // A Bezier curve lies within the hull of its control points, so when the points of an outline
    // are all inside the box, the whole outline is. With a box from 0 to 100, a point at 100 is
    // still inside, while one at 100.5 makes the base a clip of its own.
    baseCuts = std::any_of(st.clipShapes.begin(), st.clipShapes.end(), [&box](const ShapeOutline& shape) {
      return std::any_of(shape->begin(), shape->end(), [&box](const PathPoint& p) {
        return p.x < box.left || p.x > box.right || p.y < box.top || p.y > box.bottom;
      });
    });
  }
  if (baseCuts) clipTo([&] { st.clipBase->AddToCairo(cr); });
  for (const ShapeOutline& shape : st.clipShapes) clipTo([&] { AddOutlineToCairo(cr, *shape, 0); });
}

// The session has to end while its context still exists, since SetSurface destroys it. The new
// context has no clip and a matrix of its own, so the copies in the Dc are renewed and the clip is
// marked as not shown. The cast needs a memory DC, whose sink is a RasterSink; both callers check
// that first.
void SelectBitmapSurface(Dc* dc, Bitmap* bm) {
  EndCairoSession(dc);
  auto* rs = static_cast<RasterSink*>(dc->sink.get());
  rs->SetSurface(bm->surface);
  dc->cr = rs->Cairo();
  dc->surface = rs->Surface();
  cairo_get_matrix(dc->cr, &dc->base);
  dc->clipShown = Dc::kNoClipShown;
}

void HealDc(Dc* dc) {
  if (!dc->cr || cairo_status(dc->cr) == CAIRO_STATUS_SUCCESS) return;
  // A context that went into an error state (a caller's bad matrix through
  // KvGetDCCairo...) is made again on the same pixels.
  if (auto* rs = dynamic_cast<RasterSink*>(dc->sink.get())) {
    // Marked closed without a cairo_restore: the broken context is destroyed in SetSurface and its
    // saved state goes with it. Sinks of other kinds are left in their error state. The clip and
    // matrix are taken up anew, as after a change of bitmap.
    dc->session.open = false;
    rs->SetSurface(rs->Surface());
    dc->cr = rs->Cairo();
    cairo_get_matrix(dc->cr, &dc->base);
    dc->clipShown = Dc::kNoClipShown;
  }
}

// The stock objects are put in without raising their `selected` counts; Unselect allows for that
// by not counting below zero.
static void InitState(Dc* dc) {
  dc->st.pen = Stock<HPEN>(BLACK_PEN);
  dc->st.brush = Stock<HBRUSH>(WHITE_BRUSH);
  dc->st.font = Stock<HFONT>(SYSTEM_FONT);
}

// The Dc keeps copies of the sink's context, surface and matrix, so code that makes the sink
// change its context must renew them here too. `raw` stays valid after the move, as the object
// itself does not move. The sink can be attached only once AddObject has made the handle.
static HDC AddDc(std::unique_ptr<Dc> dc) {
  Dc* raw = dc.get();
  InitState(raw);
  if (raw->sink) {
    raw->info = raw->sink->DeviceInfo();
    raw->cr = raw->sink->Cairo();
    raw->surface = raw->sink->Surface();
    raw->clipShown = Dc::kNoClipShown;
    if (raw->cr) cairo_get_matrix(raw->cr, &raw->base);
  }
  HDC h = static_cast<HDC>(AddObject(std::move(dc)));
  if (raw->sink) raw->sink->Attach(h);
  return h;
}

KvDeviceInfo ScreenInfo() {
  KvDeviceInfo i;
  i.widthPx = 1920;
  i.heightPx = 1080;
  return i;
}

// One surface serves the DCs that GetDC(nullptr) makes and is kept for the life of the process, so
// what one of them draws is still there for the next. Its size must agree with ScreenInfo, which
// those DCs report.
static cairo_surface_t* ScreenSurface() {
  static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1920, 1080);
  return s;
}

static KvWindowDCProvider g_windowProvider = nullptr;

// One DC fewer holds the object; one deleted while selected goes now.
static void Unselect(const void* h) {
  Object* o = Lookup(h);
  if (!o) return;
  // Stops at zero because the objects a new DC starts with were not counted in. Stock objects are
  // not removed by the next line: DeleteObject returns before it would mark one.
  o->selected = std::max(0, o->selected - 1);
  if (o->selected == 0 && o->pendingDelete) RemoveObject(h);
}

static KvGdiCall Call(KvGdiOp op) {
  KvGdiCall c;
  c.op = op;
  return c;
}

// The whole device in device units (for clip operations without a clip).
static Rgn DeviceRgn(Dc* dc) {
  if (dc->surface)
    return Rgn(RECT{0, 0, cairo_image_surface_get_width(dc->surface), cairo_image_surface_get_height(dc->surface)});
  // At least one pixel each way, so a sink that reports no size still gives a region that is not
  // empty.
  return Rgn(RECT{0, 0, std::max(dc->info.widthPx, 1), std::max(dc->info.heightPx, 1)});
}

}  // namespace kvgdi

using namespace kvgdi;

// ---- creation -----------------------------------------------------------------------
HDC KvCreateDCOnSink(std::unique_ptr<KvGdiSink> sink) {
  if (!sink) return nullptr;
  auto dc = std::make_unique<Dc>();
  dc->sink = std::move(sink);
  return AddDc(std::move(dc));
}

// Takes the resolution alone from the given DC; size and depth are the screen's, and the result is
// a raster display even when the given DC is a printer. It starts on the stock bitmap of one
// pixel, so a caller must select a bitmap of its own before drawing anything of use.
HDC CreateCompatibleDC(HDC hdc) {
  KvDeviceInfo info = ScreenInfo();
  if (hdc) {
    Dc* ref = GetDc(hdc);
    if (!ref) return nullptr;
    info.dpiX = ref->info.dpiX;
    info.dpiY = ref->info.dpiY;
  }
  info.technology = DT_RASDISPLAY;
  Bitmap* def = GetBitmap(DefaultBitmap());
  auto dc = std::make_unique<Dc>();
  dc->memory = true;
  dc->sink = std::make_unique<RasterSink>(def->surface, info);
  HDC h = AddDc(std::move(dc));
  GetDc(h)->st.bitmap = DefaultBitmap();
  return h;
}

HDC KvCreatePdfDC(const char* path, double widthPt, double heightPt, int dpi) {
  // The conditions are written as !(x > 0) so that a NaN is refused along with zero and negative
  // sizes. 14400 points are 200 inches.
  if (!path || !(widthPt > 0) || !(heightPt > 0) || dpi <= 0 || widthPt > 14400 || heightPt > 14400) return nullptr;
  auto file = std::make_unique<PdfFile>();
  file->file = std::fopen(path, "wb");
  if (!file->file) return nullptr;
  std::setvbuf(file->file, nullptr, _IONBF, 0);  // the document gathers its own large writes
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(&PdfFile::Write, file.get(), widthPt, heightPt);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // The surface goes while its closure still exists, and the file is closed before it is
    // removed, so a refused document leaves nothing behind.
    cairo_surface_destroy(s);
    file->Close();
    ::unlink(path);
    return nullptr;
  }
  // A fixed date keeps the files of the same drawing identical.
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATE_DATE, "2000-01-01T00:00:00Z");
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_MOD_DATE, "2000-01-01T00:00:00Z");
  KvDeviceInfo info;
  info.technology = DT_RASPRINTER;
  info.dpiX = info.dpiY = dpi;
  // A page 595 points wide at 600 dpi has 595 * 600 / 72 = 4958.33 pixels, reported as 4958. The
  // surface itself keeps the exact size in points.
  info.widthPx = int(std::lround(widthPt * dpi / 72.0));
  info.heightPx = int(std::lround(heightPt * dpi / 72.0));
  info.bitsPixel = 24;
  return KvCreateDCOnSink(std::make_unique<PdfSink>(s, info, path, std::move(file)));
}

// Pages count from 1: with 3, two pages succeed and the third and later ones are refused. Zero or
// less switches this off. A bad handle and a DC of another kind both end as a null cast and answer
// FALSE.
BOOL KvSetPdfDCFailsAtPage(HDC hdc, int page) {
  auto* pdf = dynamic_cast<PdfSink*>(KvGetDCSink(hdc));
  if (!pdf) return FALSE;
  pdf->FailAtPage(page > 0 ? page : 0);
  return TRUE;
}

BOOL DeleteDC(HDC hdc) {
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  for (const void* h : {static_cast<const void*>(dc->st.pen), static_cast<const void*>(dc->st.brush),
                        static_cast<const void*>(dc->st.font), static_cast<const void*>(dc->st.bitmap)})
    Unselect(h);
  // The bitmap is still there after Unselect, because DeleteObject refuses a selected bitmap
  // rather than marking it for later. Clearing the owner lets it be selected into another DC or
  // deleted.
  if (Bitmap* bm = GetBitmap(dc->st.bitmap)) bm->selectedIn = nullptr;
  EndCairoSession(dc);
  // Finish may still put out the last page through the same context, so the session had to be
  // closed before it. RemoveObject comes last; `dc` must not be used after it.
  if (dc->sink) dc->sink->Finish();
  RemoveObject(hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  // A window's DC comes from the provider set through KvSetWindowDCProvider; as long as none is
  // set, a window gets null. A null window means the screen.
  if (hwnd) return g_windowProvider ? g_windowProvider(hwnd, false) : nullptr;
  auto dc = std::make_unique<Dc>();
  dc->screen = true;
  dc->sink = std::make_unique<RasterSink>(ScreenSurface(), ScreenInfo());
  return AddDc(std::move(dc));
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return GetDC(nullptr);
  return g_windowProvider ? g_windowProvider(hwnd, true) : nullptr;
}

// GetDC makes a new DC on each call for the screen, so releasing is deleting. The window is not
// looked at, and a handle from the provider is deleted in the same way.
int ReleaseDC(HWND, HDC hdc) { return DeleteDC(hdc) ? 1 : 0; }

void KvSetWindowDCProvider(KvWindowDCProvider provider) { g_windowProvider = provider; }

KvGdiSink* KvGetDCSink(HDC hdc) {
  Dc* dc = GetDc(hdc);
  // The caller may draw through the sink directly, so it gets the context without the session's
  // settings on it.
  if (dc) EndCairoSession(dc);
  return dc ? dc->sink.get() : nullptr;
}

cairo_t* KvGetDCCairo(HDC hdc) {
  Dc* dc = GetDc(hdc);
  if (!dc || !dc->cr) return nullptr;
  // The order matters: healing may replace the context, so it comes before the clip is put on.
  // FlushClip returns at once when the clip is already shown, without closing the session, hence
  // the separate EndCairoSession; the matrix is set after that, as the restore would undo it.
  HealDc(dc);
  dc->FlushClip();
  EndCairoSession(dc);
  cairo_set_matrix(dc->cr, &dc->base);
  return dc->cr;
}

int GetDeviceCaps(HDC hdc, int index) {
  Dc* dc = GetDc(hdc);
  if (!dc) return 0;
  const KvDeviceInfo& i = dc->info;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return i.technology;
    // A width in millimetres given by the sink wins; otherwise it follows from the pixels: 1920
    // pixels at 96 dpi are 1920 * 25.4 / 96 = 508 mm.
    case HORZSIZE: return i.widthMm ? i.widthMm : int(std::lround(i.widthPx * 25.4 / i.dpiX));
    case VERTSIZE: return i.heightMm ? i.heightMm : int(std::lround(i.heightPx * 25.4 / i.dpiY));
    case HORZRES:
    case DESKTOPHORZRES: return i.widthPx;
    case VERTRES:
    case DESKTOPVERTRES: return i.heightPx;
    case BITSPIXEL: return i.bitsPixel;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7807;
    case CLIPCAPS: return 1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return i.dpiX;
    case LOGPIXELSY: return i.dpiY;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    // A sink that gives no paper size is taken to be printable up to its edges, so the physical
    // size equals the pixel size.
    case PHYSICALWIDTH: return i.physicalWidth ? i.physicalWidth : i.widthPx;
    case PHYSICALHEIGHT: return i.physicalHeight ? i.physicalHeight : i.heightPx;
    case PHYSICALOFFSETX: return i.physicalOffsetX;
    case PHYSICALOFFSETY: return i.physicalOffsetY;
    case VREFRESH: return i.technology == DT_RASDISPLAY ? 60 : 0;
    case SHADEBLENDCAPS: return 0x3F;
    default: return 0;
  }
}

// ---- object selection ------------------------------------------------------------------
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  Dc* dc = GetDc(hdc);
  Object* o = Lookup(obj);
  if (!dc || !o) return nullptr;
  // Serves the pen, brush, font and bitmap slots alike: lets the old object go, puts the new one
  // in and counts it. If the old one was waiting to be deleted, Unselect removes it here, and the
  // handle returned no longer refers to an object.
  auto swap = [&](auto& slot) -> HGDIOBJ {
    using H = std::remove_reference_t<decltype(slot)>;
    HGDIOBJ old = reinterpret_cast<HGDIOBJ>(slot);
    Unselect(old);
    slot = reinterpret_cast<H>(obj);
    o->selected++;
    if (dc->Records()) {
      KvGdiCall c = Call(KvGdiOp::SelectObject);
      c.object = obj;
      dc->Send(c);
    }
    return old;
  };
  switch (o->kind) {
    case Kind::Pen: return swap(dc->st.pen);
    case Kind::Brush: return swap(dc->st.brush);
    case Kind::Font: return swap(dc->st.font);
    case Kind::Bitmap: {
      Bitmap* bm = static_cast<Bitmap*>(o);
      if (!dc->memory) return nullptr;
      // A bitmap goes into one DC at a time; the stock 1 x 1 bitmap into any.
      if (!bm->stock && bm->selectedIn && bm->selectedIn != hdc) return nullptr;
      // The old bitmap is released before the new one is claimed. When the DC's present bitmap is
      // selected again, it thus ends up owned by this DC; the other order would leave it without
      // an owner.
      if (Bitmap* prev = GetBitmap(dc->st.bitmap)) prev->selectedIn = nullptr;
      if (!bm->stock) bm->selectedIn = hdc;
      SelectBitmapSurface(dc, bm);
      return swap(dc->st.bitmap);
    }
    case Kind::Region: {
      // A region is copied into the clip, not held: its `selected` count stays as it is, and it
      // may be deleted right afterwards. The answer is the kind of the resulting clip instead of
      // an earlier handle.
      int r = SelectClipRgn(hdc, reinterpret_cast<HRGN>(obj));
      return r == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(r));
    }
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  Dc* dc = GetDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return dc->st.pen ? reinterpret_cast<HGDIOBJ>(dc->st.pen) : nullptr;
    case OBJ_BRUSH: return reinterpret_cast<HGDIOBJ>(dc->st.brush);
    case OBJ_FONT: return reinterpret_cast<HGDIOBJ>(dc->st.font);
    case OBJ_BITMAP: return reinterpret_cast<HGDIOBJ>(dc->st.bitmap);
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ obj) {
  Object* o = Lookup(obj);
  if (!o || o->kind == Kind::Dc) return FALSE;
  // Deleting a stock object succeeds and does nothing, so callers need not know where a handle
  // came from.
  if (o->stock) return TRUE;
  // A selected bitmap is refused outright, not deferred like a pen, since the DC's sink is drawing
  // on its surface.
  if (o->kind == Kind::Bitmap && (static_cast<Bitmap*>(o)->selectedIn || o->selected > 0)) return FALSE;
  if (o->selected > 0) {
    // Pens, brushes and fonts still selected go when the last DC lets go.
    o->pendingDelete = true;
    return TRUE;
  }
  RemoveObject(obj);
  return TRUE;
}

// ---- simple attributes ------------------------------------------------------------------
template <class T, class V>
static V SetAttr(HDC hdc, T DcState::*field, V value, V fail, KvGdiOp op, bool (*valid)(V)) {
  // The common path of the plain attributes: T is the type stored, V the one the caller uses. A
  // bad DC or a refused value changes nothing, sends nothing and answers `fail`; a null `valid`
  // accepts whatever comes. Otherwise the old value is answered, so a caller can put it back with
  // the same function.
  Dc* dc = GetDc(hdc);
  if (!dc || (valid && !valid(value))) return fail;
  V old = V(dc->st.*field);
  dc->st.*field = T(value);
  KvGdiCall c = Call(op);
  // Colours travel in the call's colour; every value also in its first
  // argument, since a colour and an unsigned setting (the text alignment)
  // are one type and cannot be told apart by it.
  if constexpr (std::is_same_v<V, COLORREF>) c.color = value;
  c.args[0] = static_cast<int>(value);
  dc->Send(c);
  return old;
}

int SetROP2(HDC hdc, int v) {
  return SetAttr<int, int>(hdc, &DcState::rop2, v, 0, KvGdiOp::SetROP2, [](int x) { return x >= R2_BLACK && x <= R2_WHITE; });
}
int GetROP2(HDC hdc) {
  Dc* dc = GetDc(hdc);
  return dc ? dc->st.rop2 : 0;
}
int SetBkMode(HDC hdc, int v) {
  return SetAttr<int, int>(hdc, &DcState::bkMode, v, 0, KvGdiOp::SetBkMode, [](int x) { return x == TRANSPARENT || x == OPAQUE; });
}
int GetBkMode(HDC hdc) {
  Dc* dc = GetDc(hdc);
  return dc ? dc->st.bkMode : 0;
}
COLORREF SetBkColor(HDC hdc, COLORREF v) {
  // The top byte is cut off: 0x02112233 is kept as 0x112233. So an earlier colour handed back by
  // the setter cannot be mistaken for CLR_INVALID, which has that byte set.
  return SetAttr<COLORREF, COLORREF>(hdc, &DcState::bkColor, v & 0xFFFFFF, CLR_INVALID, KvGdiOp::SetBkColor, nullptr);
}
COLORREF GetBkColor(HDC hdc) {
  Dc* dc = GetDc(hdc);
  return dc ? dc->st.bkColor : CLR_INVALID;
}
COLORREF SetTextColor(HDC hdc, COLORREF v) {
  return SetAttr<COLORREF, COLORREF>(hdc, &DcState::textColor, v & 0xFFFFFF, CLR_INVALID, KvGdiOp::SetTextColor, nullptr);
}
COLORREF GetTextColor(HDC hdc) {
  Dc* dc = GetDc(hdc);
  return dc ? dc->st.textColor : CLR_INVALID;
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF v) {
  Dc* dc = GetDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.dcBrushColor;
  dc->st.dcBrushColor = v & 0xFFFFFF;
  return old;
}
COLORREF SetDCPenColor(HDC hdc, COLORREF v) {
  Dc* dc = GetDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.dcPenColor;
  dc->st.dcPenColor = v & 0xFFFFFF;
  return old;
}
int SetPolyFillMode(HDC hdc, int v) {
  return SetAttr<int, int>(hdc, &DcState::fillMode, v, 0, KvGdiOp::SetPolyFillMode, [](int x) { return x == ALTERNATE || x == WINDING; });
}
int GetPolyFillMode(HDC hdc) {
  Dc* dc = GetDc(hdc);
  return dc ? dc->st.fillMode : 0;
}
UINT SetTextAlign(HDC hdc, UINT v) {
  return SetAttr<UINT, UINT>(hdc, &DcState::textAlign, v, GDI_ERROR, KvGdiOp::SetTextAlign, nullptr);
}
UINT GetTextAlign(HDC hdc) {
  Dc* dc = GetDc(hdc);
  return dc ? dc->st.textAlign : GDI_ERROR;
}
int SetTextCharacterExtra(HDC hdc, int v) {
  // Zero is an ordinary spacing here, so a failure needs a value of its own.
  return SetAttr<int, int>(hdc, &DcState::charExtra, v, int(0x80000000u), KvGdiOp::SetTextCharacterExtra, nullptr);
}
int GetTextCharacterExtra(HDC hdc) {
  Dc* dc = GetDc(hdc);
  return dc ? dc->st.charExtra : int(0x80000000u);
}
int SetStretchBltMode(HDC hdc, int v) {
  return SetAttr<int, int>(hdc, &DcState::stretchMode, v, 0, KvGdiOp::SetStretchBltMode, [](int x) { return x >= BLACKONWHITE && x <= HALFTONE; });
}
int GetStretchBltMode(HDC hdc) {
  Dc* dc = GetDc(hdc);
  return dc ? dc->st.stretchMode : 0;
}
int SetArcDirection(HDC hdc, int v) {
  return SetAttr<int, int>(hdc, &DcState::arcDir, v, 0, KvGdiOp::SetArcDirection, [](int x) { return x == AD_COUNTERCLOCKWISE || x == AD_CLOCKWISE; });
}
int GetArcDirection(HDC hdc) {
  Dc* dc = GetDc(hdc);
  return dc ? dc->st.arcDir : 0;
}
int SetGraphicsMode(HDC hdc, int v) {
  return SetAttr<int, int>(hdc, &DcState::graphicsMode, v, 0, KvGdiOp::SetGraphicsMode, [](int x) { return x == GM_COMPATIBLE || x == GM_ADVANCED; });
}
int GetGraphicsMode(HDC hdc) {
  Dc* dc = GetDc(hdc);
  return dc ? dc->st.graphicsMode : 0;
}

static void SendPair(Dc* dc, KvGdiOp op, int a, int b) {
  KvGdiCall c = Call(op);
  c.args[0] = a;
  c.args[1] = b;
  dc->Send(c);
}

// The window, viewport and brush origins: set (recorded, the old one answered).
static BOOL SetOrg(HDC hdc, POINT DcState::*org, KvGdiOp op, int x, int y, LPPOINT old) {
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  // The old origin is read before it is overwritten. Nothing has to be told about the change:
  // Matrix() notices the new origin the next time it is asked.
  if (old) *old = dc->st.*org;
  dc->st.*org = {x, y};
  SendPair(dc, op, x, y);
  return TRUE;
}

// Reads a point or size of the state (origins and extents).
template <class T>
static BOOL GetField(HDC hdc, T DcState::*field, T* out) {
  Dc* dc = GetDc(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->st.*field;
  return TRUE;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetOrg(hdc, &DcState::brushOrg, KvGdiOp::SetBrushOrgEx, x, y, old);
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT pt) { return GetField(hdc, &DcState::brushOrg, pt); }
BOOL SetMiterLimit(HDC hdc, FLOAT limit, FLOAT* old) {
  Dc* dc = GetDc(hdc);
  // Written as a negation so that a NaN is refused as well as limits below 1.
  if (!dc || !(limit >= 1.0f)) return FALSE;
  if (old) *old = dc->st.miter;
  dc->st.miter = limit;
  KvGdiCall c = Call(KvGdiOp::SetMiterLimit);
  c.real = limit;
  dc->Send(c);
  return TRUE;
}
BOOL GetMiterLimit(HDC hdc, FLOAT* limit) {
  Dc* dc = GetDc(hdc);
  if (!dc || !limit) return FALSE;
  *limit = dc->st.miter;
  return TRUE;
}

// ---- coordinate spaces ------------------------------------------------------------------
static void FixIsotropic(Dc* dc) {
  // Makes both axes scale alike by shrinking the viewport extent of the axis with the larger
  // scale; signs are kept, so a flipped axis stays flipped. With a window of 100 x 100 and a
  // viewport of 200 x 100 the scales are 2 and 1, and the viewport becomes 100 x 100.
  if (dc->st.mapMode != MM_ISOTROPIC) return;
  DcState& s = dc->st;
  double xr = std::fabs(double(s.vExt.cx) / s.wExt.cx), yr = std::fabs(double(s.vExt.cy) / s.wExt.cy);
  if (xr > yr) {
    long v = std::lround(yr * std::abs(s.wExt.cx));
    s.vExt.cx = LONG(s.vExt.cx < 0 ? -v : v);
  } else if (yr > xr) {
    long v = std::lround(xr * std::abs(s.wExt.cy));
    s.vExt.cy = LONG(s.vExt.cy < 0 ? -v : v);
  }
  // A small scale can round an extent to 0, which would make the matrix singular and DPtoLP fail.
  if (s.vExt.cx == 0) s.vExt.cx = 1;
  if (s.vExt.cy == 0) s.vExt.cy = 1;
}

int SetMapMode(HDC hdc, int mode) {
  Dc* dc = GetDc(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->st.mapMode;
  DcState& s = dc->st;
  int per = 0;  // units per inch
  switch (mode) {
    case MM_LOMETRIC: per = 254; break;
    case MM_HIMETRIC: per = 2540; break;
    case MM_LOENGLISH: per = 100; break;
    case MM_HIENGLISH: per = 1000; break;
    case MM_TWIPS: per = 1440; break;
    case MM_ISOTROPIC:
      // Coming from one of these two modes, the isotropic mode starts with 254 units to the inch.
      // From a mode with fixed units it keeps the extents it finds, and FixIsotropic below evens
      // them out.
      if (old == MM_TEXT || old == MM_ANISOTROPIC) per = 254;
      break;
    default: break;
  }
  if (mode == MM_TEXT) {
    s.wExt = {1, 1};
    s.vExt = {1, 1};
  } else if (per) {
    // One inch of units is set against one inch of pixels. In MM_LOMETRIC at 96 dpi, 254 units are
    // 96 pixels, and the negative height makes y grow upwards: y = 127 maps to -48, counted from
    // the viewport origin.
    s.wExt = {per, per};
    s.vExt = {dc->info.dpiX, -dc->info.dpiY};
  }
  s.mapMode = mode;
  FixIsotropic(dc);
  KvGdiCall c = Call(KvGdiOp::SetMapMode);
  c.args[0] = mode;
  dc->Send(c);
  return old;
}
int GetMapMode(HDC hdc) {
  Dc* dc = GetDc(hdc);
  return dc ? dc->st.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetOrg(hdc, &DcState::wOrg, KvGdiOp::SetWindowOrgEx, x, y, old);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT pt) { return GetField(hdc, &DcState::wOrg, pt); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetOrg(hdc, &DcState::vOrg, KvGdiOp::SetViewportOrgEx, x, y, old);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt) { return GetField(hdc, &DcState::vOrg, pt); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  // Recorded as a set with the final position, not as an offset: from 10, an offset of 5 reaches
  // the sink as SetViewportOrgEx with 15.
  return SetViewportOrgEx(hdc, dc->st.vOrg.x + dx, dc->st.vOrg.y + dy, old);
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  return SetWindowOrgEx(hdc, dc->st.wOrg.x + dx, dc->st.wOrg.y + dy, old);
}

static BOOL SetExt(HDC hdc, bool window, int cx, int cy, LPSIZE old) {
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  SIZE& e = window ? dc->st.wExt : dc->st.vExt;
  if (old) *old = e;
  // Modes with fixed units ignore new extents, yet the call succeeds and has already reported the
  // old ones; nothing is recorded.
  if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
  if (cx == 0 || cy == 0) return FALSE;
  e = {cx, cy};
  FixIsotropic(dc);
  // The extents go out as the caller gave them, not as FixIsotropic may have changed them. A new
  // window extent can change the viewport extent as well, so read it back rather than assume it.
  SendPair(dc, window ? KvGdiOp::SetWindowExtEx : KvGdiOp::SetViewportExtEx, cx, cy);
  return TRUE;
}
BOOL SetWindowExtEx(HDC hdc, int cx, int cy, LPSIZE old) { return SetExt(hdc, true, cx, cy, old); }
BOOL SetViewportExtEx(HDC hdc, int cx, int cy, LPSIZE old) { return SetExt(hdc, false, cx, cy, old); }
BOOL GetWindowExtEx(HDC hdc, LPSIZE sz) { return GetField(hdc, &DcState::wExt, sz); }
BOOL GetViewportExtEx(HDC hdc, LPSIZE sz) { return GetField(hdc, &DcState::vExt, sz); }
static BOOL ScaleExt(HDC hdc, bool window, int xn, int xd, int yn, int yd, LPSIZE old) {
  Dc* dc = GetDc(hdc);
  if (!dc || xd == 0 || yd == 0) return FALSE;
  SIZE e = window ? dc->st.wExt : dc->st.vExt;
  if (old) *old = e;
  // Going through SetExt keeps its rules for the mapping mode and for zeros: an extent of 1 scaled
  // by 1/4 rounds to 0 and is refused. `old` was filled above, hence the null here.
  return SetExt(hdc, window, MulDiv(e.cx, xn, xd), MulDiv(e.cy, yn, yd), nullptr);
}
BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old) { return ScaleExt(hdc, false, xn, xd, yn, yd, old); }
BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old) { return ScaleExt(hdc, true, xn, xd, yn, yd, old); }

BOOL SetWorldTransform(HDC hdc, const XFORM* xf) {
  Dc* dc = GetDc(hdc);
  if (!dc || !xf || dc->st.graphicsMode != GM_ADVANCED) return FALSE;
  // Singular or non-finite transforms are refused: cairo could not use them.
  double det = double(xf->eM11) * xf->eM22 - double(xf->eM12) * xf->eM21;
  // DPtoLP inverts this transform, so a determinant of zero must not get into the state. Checking
  // the determinant covers non-finite scale and shear values; the translation does not enter it
  // and is tested by itself.
  if (!std::isfinite(det) || det == 0 || !std::isfinite(xf->eDx) || !std::isfinite(xf->eDy)) return FALSE;
  dc->st.world = *xf;
  KvGdiCall c = Call(KvGdiOp::SetWorldTransform);
  c.xform = *xf;
  dc->Send(c);
  return TRUE;
}
BOOL GetWorldTransform(HDC hdc, LPXFORM xf) {
  Dc* dc = GetDc(hdc);
  if (!dc || !xf) return FALSE;
  *xf = dc->st.world;
  return TRUE;
}
BOOL ModifyWorldTransform(HDC hdc, const XFORM* xf, DWORD mode) {
  Dc* dc = GetDc(hdc);
  if (!dc || dc->st.graphicsMode != GM_ADVANCED) return FALSE;
  XFORM id{1, 0, 0, 1, 0, 0};
  if (mode == MWT_IDENTITY) return SetWorldTransform(hdc, &id);
  if (!xf || (mode != MWT_LEFTMULTIPLY && mode != MWT_RIGHTMULTIPLY)) return FALSE;
  // Points go through `a` first and then `b`. With a world that doubles and an `xf` that moves by
  // 10, the left product moves by 10 * 2 = 20 and the right one by 10.
  const XFORM& a = mode == MWT_LEFTMULTIPLY ? *xf : dc->st.world;
  const XFORM& b = mode == MWT_LEFTMULTIPLY ? dc->st.world : *xf;
  XFORM r{a.eM11 * b.eM11 + a.eM12 * b.eM21, a.eM11 * b.eM12 + a.eM12 * b.eM22,
          a.eM21 * b.eM11 + a.eM22 * b.eM21, a.eM21 * b.eM12 + a.eM22 * b.eM22,
          a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx, a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy};
  // The product goes through the setter, so one that has become singular is refused and the old
  // transform stays. It is recorded as a complete transform, not as a change.
  return SetWorldTransform(hdc, &r);
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int count) {
  Dc* dc = GetDc(hdc);
  // A null array is accepted with a count of zero, which succeeds without doing anything.
  if (!dc || (!pts && count > 0) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = dc->LpToDpPt(pts[i].x, pts[i].y);
  return TRUE;
}
BOOL DPtoLP(HDC hdc, LPPOINT pts, int count) {
  Dc* dc = GetDc(hdc);
  if (!dc || (!pts && count > 0) || count < 0) return FALSE;
  // Matrix() answers a copy, so inverting it in place leaves the kept matrix alone.
  cairo_matrix_t m = dc->Matrix();
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return FALSE;
  for (int i = 0; i < count; ++i) {
    double x = pts[i].x, y = pts[i].y;
    cairo_matrix_transform_point(&m, &x, &y);
    pts[i] = {ToLong(x), ToLong(y)};
  }
  return TRUE;
}

// ---- saved states ------------------------------------------------------------------------
int SaveDC(HDC hdc) {
  Dc* dc = GetDc(hdc);
  if (!dc) return 0;
  // The whole state is copied, the clip and its number included. The objects in it are not counted
  // as selected, so they can be deleted while the state lies saved; RestoreDC deals with that. The
  // depth answered is the level to pass to it.
  dc->saved.push_back(dc->st);
  if (dc->Records()) dc->Send(Call(KvGdiOp::SaveDC));
  return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
  Dc* dc = GetDc(hdc);
  if (!dc || level == 0) return FALSE;
  int n = int(dc->saved.size());
  // A positive level names a state from the bottom, a negative one counts back from the newest.
  // With three saved, -1 gives 3 and -3 gives 1, while -4 gives 0 and is refused.
  int target = level > 0 ? level : n + level + 1;
  if (target < 1 || target > n) return FALSE;
  DcState s = std::move(dc->saved[std::size_t(target - 1)]);
  // The restored state and those saved after it leave the stack: restoring level 1 of 3 leaves it
  // empty.
  dc->saved.resize(std::size_t(target - 1));
  // Objects deleted since the save fall back to the defaults.
  if (!GetPen(s.pen)) s.pen = Stock<HPEN>(BLACK_PEN);
  if (!GetBrush(s.brush)) s.brush = Stock<HBRUSH>(WHITE_BRUSH);
  if (!GetFont(s.font)) s.font = Stock<HFONT>(SYSTEM_FONT);
  Bitmap* bm = GetBitmap(s.bitmap);
  // The saved bitmap may have been deleted or selected into another DC since. The DC then keeps
  // the bitmap it has, so two DCs do not share one and the sink keeps a surface that exists.
  if (dc->memory && (!bm || (!bm->stock && bm->selectedIn && bm->selectedIn != hdc))) {
    s.bitmap = dc->st.bitmap;
    bm = GetBitmap(s.bitmap);
  }
  auto move = [](const void* from, const void* to) {
    // An object that stays selected must not be let go and taken up again: if it was waiting to be
    // deleted, Unselect would remove it in between.
    if (from == to) return;
    Unselect(from);
    if (Object* o = Lookup(to)) o->selected++;
  };
  move(dc->st.pen, s.pen);
  move(dc->st.brush, s.brush);
  move(dc->st.font, s.font);
  move(dc->st.bitmap, s.bitmap);
  // The surface is switched just when the bitmap differs. Ownership moves as in SelectObject, old
  // before new, and SelectBitmapSurface marks the clip as not shown, so the restored clip is put
  // on the new context at the next FlushClip.
  if (dc->memory && s.bitmap != dc->st.bitmap && bm) {
    if (Bitmap* prev = GetBitmap(dc->st.bitmap)) prev->selectedIn = nullptr;
    if (!bm->stock) bm->selectedIn = hdc;
    dc->st = std::move(s);
    SelectBitmapSurface(dc, bm);
  } else {
    dc->st = std::move(s);  // with the number of its clip
  }
  if (dc->Records()) {
    KvGdiCall c = Call(KvGdiOp::RestoreDC);
    c.args[0] = level;
    dc->Send(c);
  }
  return TRUE;
}

// ---- clipping ----------------------------------------------------------------------------
static int ClipResult(Dc* dc) { return dc->st.clip ? dc->st.clip->Complexity() : SIMPLEREGION; }

// Before the region `r` is combined into the clip by `mode`: on a page, a
// shape's region ANDed in (or copied) is kept as its outline too; anything
// else leaves the clip to its region alone.
static void NoteClipShape(Dc* dc, const RegionObj* r, int mode) {
  DcState& s = dc->st;
  const bool exact = r && r->outline && (mode == RGN_AND || mode == RGN_COPY) && dc->sink &&
                     dc->sink->Kind() == KvSinkKind::Pdf;
  // A copied shape starts a fresh list with no base. The first shape ANDed in keeps the clip as it
  // stands as the base, and later ones just join the list; FlushClip then intersects the base and
  // the shapes.
  if (!exact || mode == RGN_COPY) {
    s.clipShapes.clear();
    s.clipBase.reset();
  } else if (s.clipShapes.empty()) {
    s.clipBase = s.clip;
  }
  if (exact) s.clipShapes.push_back(r->outline);
}

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
  Dc* dc = GetDc(hdc);
  if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  RegionObj* r = GetRegion(rgn);
  // A null region is valid with RGN_COPY alone, where it removes the clip; a handle that is not a
  // region is refused in any mode.
  if (!r && (rgn || mode != RGN_COPY)) return ERROR;
  // Must run before the clip changes below, because it may keep the present clip as the base under
  // the shapes.
  NoteClipShape(dc, r, mode);
  if (!r) {
    dc->st.clip.reset();
  } else if (mode == RGN_COPY) {
    dc->st.clip = r->rgn;
  } else if (dc->st.clip) {
    dc->st.clip = Rgn::Combine(*dc->st.clip, r->rgn, mode);
  } else {
    // Without a clip the whole device is visible, so that is what the region is combined with;
    // RGN_DIFF, for one, then leaves the device without the region.
    dc->st.clip = Rgn::Combine(DeviceRgn(dc), r->rgn, mode);
  }
  dc->ApplyClip();
  KvGdiCall c = Call(KvGdiOp::SelectClipRgn);
  c.object = G(rgn);
  c.args[0] = mode;
  dc->Send(c);
  return ClipResult(dc);
}
int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

static bool RectWithin(const RECT& in, const RECT& out) {
  return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
}

static RECT DeviceRect(Dc* dc, int l, int t, int r, int b) {
  POINT a = dc->LpToDpPt(l, t), c = dc->LpToDpPt(r, b);
  // A mapping with a negative extent swaps top and bottom or left and right, so the corners are
  // put in order again.
  return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

static int ClipRect(HDC hdc, int l, int t, int r, int b, int mode, KvGdiOp op) {
  Dc* dc = GetDc(hdc);
  if (!dc) return ERROR;
  const RECT box = DeviceRect(dc, l, t, r, b);
  const Rgn rect(box);
  // A region that lies within the rectangle keeps all of itself when ANDed
  // with it (a fill effect narrows its shape's clip to the shape's box).
  auto narrow = [&](std::optional<Rgn>& g) {
    if (!g) {
      g = Rgn::Combine(DeviceRgn(dc), rect, mode);
    } else if (mode != RGN_AND || g->Empty() || !RectWithin(g->Box(), box)) {
      g = Rgn::Combine(*g, rect, mode);
    }
  };
  narrow(dc->st.clip);
  // FlushClip draws from the base and the shapes when there are shapes, not from st.clip, so a
  // rectangle applied to st.clip alone would have no effect on the page.
  if (!dc->st.clipShapes.empty()) narrow(dc->st.clipBase);  // the rectangle goes with the region under the shapes
  dc->ApplyClip();
  KvGdiCall c = Call(op);
  c.rect = {l, t, r, b};
  c.hasRect = true;
  dc->Send(c);
  return ClipResult(dc);
}
int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  return ClipRect(hdc, l, t, r, b, RGN_AND, KvGdiOp::IntersectClipRect);
}
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  return ClipRect(hdc, l, t, r, b, RGN_DIFF, KvGdiOp::ExcludeClipRect);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  Dc* dc = GetDc(hdc);
  if (!dc) return ERROR;
  if (dc->st.clip) {
    // The offset is a distance, not a point: taking the difference of two mapped points cancels
    // the origins. With a scale of 2 and a viewport origin of 50, an offset of 3 gives 56 - 50 = 6
    // pixels.
    POINT a = dc->LpToDpPt(0, 0), b = dc->LpToDpPt(dx, dy);
    dc->st.clip->Offset(b.x - a.x, b.y - a.y);
    // The outlines still lie at the old place, so the moved region alone stands for the clip from
    // here on.
    dc->st.clipShapes.clear();
    dc->st.clipBase.reset();
    dc->ApplyClip();
  }
  SendPair(dc, KvGdiOp::OffsetClipRgn, dx, dy);
  return ClipResult(dc);
}

int GetClipBox(HDC hdc, LPRECT rc) {
  Dc* dc = GetDc(hdc);
  if (!dc || !rc) return ERROR;
  Rgn vis = DeviceRgn(dc);
  // The clip may reach past the device, so it is cut to the device first and the box covers what
  // can really be seen.
  Rgn clip = dc->st.clip ? Rgn::Combine(*dc->st.clip, vis, RGN_AND) : vis;
  RECT box = clip.Box();
  POINT p[2] = {{box.left, box.top}, {box.right, box.bottom}};
  DPtoLP(hdc, p, 2);
  *rc = {std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
  return clip.Complexity();
}

int GetClipRgn(HDC hdc, HRGN rgn) {
  Dc* dc = GetDc(hdc);
  RegionObj* r = GetRegion(rgn);
  if (!dc || !r) return -1;
  // With no clip the caller's region is left untouched, and 0 tells that apart from a clip that is
  // empty.
  if (!dc->st.clip) return 0;
  r->rgn = *dc->st.clip;
  r->outline.reset();  // the region is the clip now, not the shape it may have been
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  Dc* dc = GetDc(hdc);
  if (!dc) return -1;
  POINT p = dc->LpToDpPt(x, y);
  return dc->st.clip ? dc->st.clip->Contains(p.x, p.y) : DeviceRgn(dc).Contains(p.x, p.y);
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
  Dc* dc = GetDc(hdc);
  if (!dc || !rc) return FALSE;
  RECT d = DeviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
  return dc->st.clip ? dc->st.clip->Intersects(d) : DeviceRgn(dc).Intersects(d);
}

// ---- documents -------------------------------------------------------------------------------
static int g_jobs = 0;

int StartDocW(HDC hdc, const DOCINFOW* info) {
  Dc* dc = GetDc(hdc);
  // A job number other than zero means a document is open, and a second one is refused until
  // EndDoc or AbortDoc clears it.
  if (!dc || dc->jobId) return SP_ERROR;
  std::u16string name = info && info->lpszDocName ? std::u16string(info->lpszDocName) : std::u16string();
  EndCairoSession(dc);
  if (dc->sink && !dc->sink->StartDoc(name)) return SP_ERROR;
  // Counted up before use, so the first job is 1 and zero stays free to mean that no document is
  // open.
  dc->jobId = ++g_jobs;
  KvGdiCall c = Call(KvGdiOp::StartDoc);
  c.text = name;
  dc->Send(c);
  return dc->jobId;
}

static int DocStep(HDC hdc, KvGdiOp op) {
  Dc* dc = GetDc(hdc);
  if (!dc) return SP_ERROR;
  // Sent before the sink acts, so the step is recorded even when the sink then refuses it.
  dc->Send(Call(op));
  bool ok = true;
  // The sink works on the same context: PdfSink paints the paper and shows pages with it, and a
  // session's matrix or clip must not be on it then.
  EndCairoSession(dc);
  if (dc->sink) {
    switch (op) {
      case KvGdiOp::StartPage: ok = dc->sink->StartPage(); break;
      case KvGdiOp::EndPage: ok = dc->sink->EndPage(); break;
      case KvGdiOp::EndDoc: ok = dc->sink->EndDoc(); break;
      case KvGdiOp::AbortDoc: ok = dc->sink->AbortDoc(); break;
      default: break;
    }
  }
  // Cleared even when the sink reports a failure, so a failed document does not block the DC for
  // the next StartDocW.
  if (op == KvGdiOp::EndDoc || op == KvGdiOp::AbortDoc) dc->jobId = 0;
  return ok ? 1 : SP_ERROR;
}
int EndDoc(HDC hdc) { return DocStep(hdc, KvGdiOp::EndDoc); }
int AbortDoc(HDC hdc) { return DocStep(hdc, KvGdiOp::AbortDoc); }
int StartPage(HDC hdc) { return DocStep(hdc, KvGdiOp::StartPage); }
int EndPage(HDC hdc) { return DocStep(hdc, KvGdiOp::EndPage); }

// ---- names and the call log -----------------------------------------------------------
const char* KvGdiOpName(KvGdiOp op) {
  // Indexed by the value of the operation, so the names must stand in the order of KvGdiOp; a new
  // operation needs its name at the same position, or the names after it shift.
  static const char* const names[] = {
      "SelectObject", "SelectClipRgn", "IntersectClipRect", "ExcludeClipRect", "OffsetClipRgn", "SelectClipPath",
      "SaveDC", "RestoreDC", "SetROP2", "SetBkMode", "SetBkColor", "SetTextColor", "SetPolyFillMode", "SetTextAlign",
      "SetTextCharacterExtra", "SetStretchBltMode", "SetBrushOrgEx", "SetArcDirection", "SetMiterLimit", "SetMapMode",
      "SetWindowOrgEx", "SetWindowExtEx", "SetViewportOrgEx", "SetViewportExtEx", "SetGraphicsMode",
      "SetWorldTransform", "MoveToEx", "LineTo", "Polyline", "PolylineTo", "PolyPolyline", "PolyBezier",
      "PolyBezierTo", "Polygon", "PolyPolygon", "Arc", "ArcTo", "Pie", "Chord", "Ellipse", "Rectangle", "RoundRect",
      "FillRect", "FrameRect", "InvertRect", "DrawFocusRect", "FillRgn", "FrameRgn", "PaintRgn", "InvertRgn",
      "SetPixel", "ExtTextOut", "PatBlt", "BitBlt", "StretchBlt", "AlphaBlend", "GradientFill", "BeginPath",
      "EndPath", "AbortPath", "CloseFigure", "FillPath", "StrokePath", "StrokeAndFillPath", "FlattenPath",
      "WidenPath", "StartDoc", "StartPage", "EndPage", "EndDoc", "AbortDoc"};
  std::size_t i = std::size_t(op);
  return i < sizeof names / sizeof names[0] ? names[i] : "?";
}

static std::string Hex(COLORREF c) {
  char buf[16];
  // A COLORREF has red in its lowest byte, so 0x0000FF is written as #ff0000.
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

static std::string DescribeObject(HGDIOBJ h) {
  // Describes the object as it is now. A handle whose object is gone reads as null, so the text
  // has to be made while the call is being handled.
  Object* o = Lookup(h);
  if (!o) return "null";
  char buf[128];
  switch (o->kind) {
    case Kind::Pen: {
      Pen* p = static_cast<Pen*>(o);
      std::snprintf(buf, sizeof buf, "pen %#x %d %s", unsigned(p->style), p->width, Hex(p->color).c_str());
      return buf;
    }
    case Kind::Brush: {
      Brush* b = static_cast<Brush*>(o);
      std::snprintf(buf, sizeof buf, "brush %u %d %s", b->style, b->hatch, Hex(b->color).c_str());
      return buf;
    }
    case Kind::Font: {
      Font* f = static_cast<Font*>(o);
      std::snprintf(buf, sizeof buf, "font \"%s\" %d %d", KvUtf16ToUtf8(f->lf.lfFaceName).c_str(),
                    int(f->lf.lfHeight), int(f->lf.lfWeight));
      return buf;
    }
    case Kind::Bitmap: {
      Bitmap* b = static_cast<Bitmap*>(o);
      std::snprintf(buf, sizeof buf, "bitmap %dx%d", b->width, b->height);
      return buf;
    }
    case Kind::Region: {
      RECT r = static_cast<RegionObj*>(o)->rgn.Box();
      std::snprintf(buf, sizeof buf, "region %d,%d,%d,%d", int(r.left), int(r.top), int(r.right), int(r.bottom));
      return buf;
    }
    default: return "?";
  }
}

std::string KvFormatGdiCall(const KvGdiCall& c) {
  std::string s = KvGdiOpName(c.op);
  // Collected as separate pieces and joined with commas at the end. The points of a figure form
  // one piece with blanks between them, so a line from 1,2 to 3,4 reads Polyline(1,2 3,4).
  std::vector<std::string> parts;
  auto num = [&](int n) {
    for (int i = 0; i < n; ++i) parts.push_back(std::to_string(c.args[i]));
  };
  auto pts = [&] {
    std::string p;
    for (const POINT& pt : c.points) p += (p.empty() ? "" : " ") + std::to_string(pt.x) + "," + std::to_string(pt.y);
    parts.push_back(p);
  };
  auto rect = [&] {
    parts.push_back(std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + "," + std::to_string(c.rect.right) +
                    "," + std::to_string(c.rect.bottom));
  };
  switch (c.op) {
    case KvGdiOp::SelectObject: parts.push_back(DescribeObject(c.object)); break;
    case KvGdiOp::SelectClipRgn: parts.push_back(DescribeObject(c.object)); num(1); break;
    case KvGdiOp::IntersectClipRect:
    case KvGdiOp::ExcludeClipRect:
    case KvGdiOp::InvertRect:
    case KvGdiOp::DrawFocusRect: rect(); break;
    case KvGdiOp::FillRect:
    case KvGdiOp::FrameRect: rect(); parts.push_back(DescribeObject(c.object)); break;
    case KvGdiOp::FillRgn:
    case KvGdiOp::FrameRgn: parts.push_back(DescribeObject(c.object)); parts.push_back(DescribeObject(c.object2)); break;
    case KvGdiOp::PaintRgn:
    case KvGdiOp::InvertRgn: parts.push_back(DescribeObject(c.object)); break;
    case KvGdiOp::SetBkColor:
    case KvGdiOp::SetTextColor: parts.push_back(Hex(c.color)); break;
    case KvGdiOp::SetMiterLimit: parts.push_back(std::to_string(c.real)); break;
    case KvGdiOp::SetROP2:
    case KvGdiOp::SetBkMode:
    case KvGdiOp::SetPolyFillMode:
    case KvGdiOp::SetTextAlign:
    case KvGdiOp::SetTextCharacterExtra:
    case KvGdiOp::SetStretchBltMode:
    case KvGdiOp::SetArcDirection:
    case KvGdiOp::SetMapMode:
    case KvGdiOp::SetGraphicsMode:
    case KvGdiOp::RestoreDC:
    case KvGdiOp::SelectClipPath: num(1); break;
    case KvGdiOp::OffsetClipRgn:
    case KvGdiOp::SetBrushOrgEx:
    case KvGdiOp::SetWindowOrgEx:
    case KvGdiOp::SetWindowExtEx:
    case KvGdiOp::SetViewportOrgEx:
    case KvGdiOp::SetViewportExtEx:
    case KvGdiOp::MoveToEx:
    case KvGdiOp::LineTo: num(2); break;
    case KvGdiOp::Polyline:
    case KvGdiOp::PolylineTo:
    case KvGdiOp::PolyBezier:
    case KvGdiOp::PolyBezierTo:
    case KvGdiOp::Polygon: pts(); break;
    case KvGdiOp::PolyPolyline:
    case KvGdiOp::PolyPolygon: {
      // The point counts of the separate figures come first, as one piece: without them the run of
      // points could not be divided again.
      std::string n;
      for (int k : c.counts) n += (n.empty() ? "" : " ") + std::to_string(k);
      parts.push_back(n);
      pts();
      break;
    }
    case KvGdiOp::Arc:
    case KvGdiOp::ArcTo:
    case KvGdiOp::Pie:
    case KvGdiOp::Chord: num(8); break;
    case KvGdiOp::Ellipse:
    case KvGdiOp::Rectangle: num(4); break;
    case KvGdiOp::RoundRect: num(6); break;
    case KvGdiOp::SetPixel: num(2); parts.push_back(Hex(c.color)); break;
    case KvGdiOp::ExtTextOut:
      num(2);
      parts.push_back("\"" + KvUtf16ToUtf8(c.text) + "\"");
      if (c.hasRect) rect();
      break;
    case KvGdiOp::PatBlt: {
      num(4);
      char b[16];
      std::snprintf(b, sizeof b, "%#x", unsigned(c.rop));
      parts.push_back(b);
      break;
    }
    case KvGdiOp::BitBlt:
    case KvGdiOp::StretchBlt:
    case KvGdiOp::AlphaBlend: {
      // Without stretching there is no source size to give, hence two numbers fewer than for the
      // other two.
      num(c.op == KvGdiOp::BitBlt ? 6 : 8);
      char b[16];
      std::snprintf(b, sizeof b, "%#x", unsigned(c.rop));
      parts.push_back(b);
      break;
    }
    case KvGdiOp::GradientFill:
      parts.push_back(std::to_string(c.vertices.size()));
      num(1);
      break;
    case KvGdiOp::StartDoc: parts.push_back("\"" + KvUtf16ToUtf8(c.text) + "\""); break;
    // Operations without arguments worth noting come out with empty brackets, as in SaveDC(); so
    // does a new operation until it gets a case above.
    default: break;
  }
  s += "(";
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? "," : "") + parts[i];
  return s + ")";
}

// The call is turned into text at once, so the log does not depend on objects that are changed or
// deleted after the call.
void KvRecordingSink::OnCall(const KvGdiCall& call) { log_.push_back(KvFormatGdiCall(call)); }

KvDeviceInfo KvRecordingSink::DefaultInfo() {
  KvDeviceInfo i;
  i.widthPx = 1920;
  i.heightPx = 1080;
  return i;
}
