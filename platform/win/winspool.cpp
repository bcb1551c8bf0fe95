// The spooler's printer catalogue, forms and global memory blocks.
#include "win/winspool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win/wingdi.h"

namespace {

// Each thread has its own last error. Apart from GlobalUnlock, success does not clear it, so it is
// worth reading only after a failure.
thread_local DWORD t_lastError = 0;

// ---- global memory ----
struct Block {
  // Not resized once GlobalAlloc has returned, so the address that GlobalLock gives stays good
  // until GlobalFree.
  std::vector<BYTE> bytes;
  // Counts nested GlobalLock calls, and lends its address to blocks of size zero.
  int locks = 0;
};
// Handles are numbers looked up here, not addresses. A std::map leaves its other nodes in place
// when it changes, so locked addresses survive the allocation and freeing of other blocks.
struct GlobalTable {
  std::mutex mutex;
  std::map<std::uintptr_t, Block> blocks;
  std::uintptr_t next = 0x10000;
};
GlobalTable& Globals() {
  static GlobalTable* t = new GlobalTable;
  return *t;
}

// The block of a handle (the table's lock held); null, with the error set,
// for an unknown handle.
Block* KnownBlock(GlobalTable& t, HGLOBAL mem) {
  auto it = t.blocks.find(reinterpret_cast<std::uintptr_t>(mem));
  if (it != t.blocks.end()) return &it->second;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// ---- printers and forms ----
struct Form {
  const char16_t* name;
  // Sizes are in thousandths of a millimetre: A4 is 210000 by 297000.
  LONG cx;
  LONG cy;
};
// Built-in forms; form n is paper number n.
const Form kForms[] = {
    {u"Letter", 215900, 279400},           {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},          {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},            {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},        {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},               {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},               {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},         {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},           {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},            {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},       {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},     {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},     {u"C size sheet", 431800, 558800},
    {u"D size sheet", 558800, 863600},     {u"E size sheet", 863600, 1117600},
    {u"Envelope DL", 110000, 220000},      {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},      {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},      {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},      {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},      {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},  {u"6 3/4 Envelope", 92075, 165100},
    {u"US Std Fanfold", 377825, 279400},   {u"German Std Fanfold", 215900, 304800},
    {u"German Legal Fanfold", 215900, 330200},
};
// With 41 entries, the first form added by a user becomes paper 42. Inserting a form into the
// table would renumber those after it and all the added ones.
constexpr int kBuiltinForms = static_cast<int>(sizeof kForms / sizeof kForms[0]);

const char16_t kPrinterName[] = u"PDF Printer";
const char16_t kPortName[] = u"PDF:";
const char16_t kDriverName[] = u"KvPdf";
const char16_t kComment[] = u"Writes each document as a PDF file";
// Also stands in where a printer or a device mode gives no positive resolution.
constexpr short kDefaultDpi = 600;

struct UserForm {
  std::u16string name;
  SIZEL size;
  RECTL area;
};
struct Spooler {
  // Not recursive. FindPrinter, PrinterOfHandle, AllForms, FormsOf and Catalogue may lock it
  // themselves, so none of them can be called while it is held.
  std::mutex mutex;
  std::vector<UserForm> forms;
  std::vector<KvSpoolPrinter> printers;          // the printers beyond the default one
  std::map<std::uintptr_t, std::u16string> open;  // printer handles and the printer each names
  std::uintptr_t next = 0x20000;
  std::string folder;
  std::string lastFile;
  int failAtPage = 0;  // the page at which new printer DCs fail (0: none)
};
Spooler& Spool() {
  static Spooler* s = new Spooler;
  return *s;
}

// Ignores case for A to Z only. A null never matches, not even another null.
bool SameName(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  // The loop stops at the end of the shorter name; this tells "PDF" from "PDF Printer".
  return *a == *b;
}

KvSpoolPrinter DefaultPrinter() {
  KvSpoolPrinter p;
  p.name = kPrinterName;
  p.port = kPortName;
  p.driver = kDriverName;
  p.comment = kComment;
  p.dpi = kDefaultDpi;
  return p;
}

// The printer of that name (null or empty: the default); false, with
// ERROR_INVALID_PRINTER_NAME, for a name the catalogue does not have.
bool FindPrinter(LPCWSTR name, KvSpoolPrinter& out) {
  // The default printer is not in the printers list, so it is answered first and without the lock.
  if (!name || !*name || SameName(name, kPrinterName)) {
    out = DefaultPrinter();
    return true;
  }
  std::lock_guard lock(Spool().mutex);
  for (const KvSpoolPrinter& p : Spool().printers)
    if (SameName(p.name.c_str(), name)) {
      // A copy, so the caller can go on using it after the lock is released, even if the printer
      // is removed meanwhile.
      out = p;
      return true;
    }
  SetLastError(ERROR_INVALID_PRINTER_NAME);
  return false;
}

// The printer an open handle names; false with ERROR_INVALID_HANDLE for a
// handle that is not open, ERROR_INVALID_PRINTER_NAME when its printer has
// been removed since.
bool PrinterOfHandle(HANDLE h, KvSpoolPrinter& out) {
  std::u16string name;
  {
    std::lock_guard lock(Spool().mutex);
    auto it = Spool().open.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == Spool().open.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    // Copied so that the lock can end with this block: FindPrinter takes the same mutex.
    name = it->second;
  }
  return FindPrinter(name.c_str(), out);
}

// The checks of the form calls: an open handle on a printer still there and
// level 1 (the error set when not).
bool FormCallOk(HANDLE handle, DWORD level, KvSpoolPrinter& printer) {
  if (!PrinterOfHandle(handle, printer)) return false;
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return false;
  }
  return true;
}

std::size_t Len(const char16_t* s) { return std::char_traits<char16_t>::length(s); }

// Cuts the text to cap - 1 characters and zeroes the rest: "Letter" into 4 gives "Let" and a
// terminator.
void CopyName(WCHAR* dst, int cap, const char16_t* src) {
  int i = 0;
  for (; src[i] && i < cap - 1; ++i) dst[i] = src[i];
  for (; i < cap; ++i) dst[i] = 0;
}

struct FormView {
  std::u16string name;
  SIZEL size;
  RECTL area;
  DWORD flags;
  // Counted from 1 within the list the form came from, so a number has a meaning only together
  // with that list.
  int paper;
};

// The spooler's forms: the built-in ones, then those added with AddFormW.
std::vector<FormView> AllForms() {
  std::vector<FormView> v;
  for (int i = 0; i < kBuiltinForms; ++i)
    v.push_back({kForms[i].name, {kForms[i].cx, kForms[i].cy}, {0, 0, kForms[i].cx, kForms[i].cy}, FORM_BUILTIN,
                 i + 1});
  std::lock_guard lock(Spool().mutex);
  int n = 0;
  // Numbers follow the position in the list: two added forms are 42 and 43, and deleting the first
  // turns the second into 42.
  for (const auto& f : Spool().forms) v.push_back({f.name, f.size, f.area, FORM_USER, kBuiltinForms + ++n});
  return v;
}

// A printer's forms: its own when it lists any, else the spooler's.
std::vector<FormView> FormsOf(const KvSpoolPrinter& printer) {
  // A printer's own forms replace the shared ones altogether and count from 1 again, so paper 9 is
  // A4 in the shared list but need not be on such a printer.
  if (printer.forms.empty()) return AllForms();
  std::vector<FormView> v;
  int n = 0;
  for (const KvSpoolForm& f : printer.forms) v.push_back({f.name, {f.cx, f.cy}, {0, 0, f.cx, f.cy}, FORM_PRINTER, ++n});
  return v;
}

// Size of a paper number among a printer's forms ((0, 0) unknown).
SIZEL PaperOf(const std::vector<FormView>& forms, int paper) {
  for (const auto& f : forms)
    if (f.paper == paper) return f.size;
  return {0, 0};
}

void FillDefaultDevMode(DEVMODEW* dm, const KvSpoolPrinter& printer) {
  // Starting from zeros leaves the fields not set below empty, dmFormName included when the paper
  // number is unknown.
  std::memset(dm, 0, sizeof *dm);
  CopyName(dm->dmDeviceName, CCHDEVICENAME, printer.name.c_str());
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
                 DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION | DM_COLLATE | DM_FORMNAME;
  dm->dmOrientation = printer.orientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  dm->dmPaperSize = printer.paper;
  // FormsOf may take the spooler lock, so the caller must not hold it.
  const std::vector<FormView> forms = FormsOf(printer);
  const SIZEL size = PaperOf(forms, printer.paper);
  // Device modes count in tenths of a millimetre, so A4's 210000 becomes 2100.
  dm->dmPaperWidth = static_cast<short>(size.cx / 100);
  dm->dmPaperLength = static_cast<short>(size.cy / 100);
  dm->dmScale = 100;
  dm->dmCopies = 1;
  dm->dmDefaultSource = DMBIN_AUTO;
  dm->dmPrintQuality = printer.dpi > 0 ? printer.dpi : kDefaultDpi;
  dm->dmYResolution = dm->dmPrintQuality;
  dm->dmColor = DMCOLOR_COLOR;
  for (const auto& f : forms)
    if (f.paper == printer.paper) CopyName(dm->dmFormName, CCHFORMNAME, f.name.c_str());
}

// Writes records then texts into a caller's buffer: the text area grows down
// from the buffer's end, as the spooler does it.
class Packer {
 public:
  // The front of the buffer is set aside for all the records at once; texts are taken from the
  // back, so the two cannot overlap while Fits holds.
  Packer(BYTE* buf, DWORD cb, std::size_t recordSize, std::size_t count)
      : buf_(buf), cb_(cb), fixed_(recordSize * count), textEnd_(cb) {}
  // Space for a text (counted in a first pass with a null buffer).
  LPWSTR Put(const char16_t* s) {
    const std::size_t bytes = (Len(s) + 1) * 2;
    // Added before the fit test, so that a pass without room still totals every text. "A4" adds 6
    // bytes with its terminator.
    textBytes_ += bytes;
    if (!Fits()) return nullptr;
    textEnd_ -= bytes;
    auto* p = reinterpret_cast<char16_t*>(buf_ + textEnd_);
    std::memcpy(p, s, bytes);
    return p;
  }
  template <class T>
  T* Record(std::size_t i) {
    // Null in the counting pass, so callers put a record's texts first and write the record only
    // when they get a place for it.
    return Fits() ? reinterpret_cast<T*>(buf_) + i : nullptr;
  }
  DWORD Needed() const { return static_cast<DWORD>(fixed_ + textBytes_); }
  // Compares with what has been counted so far, so one text may fit and the next not. PackRecords
  // avoids such a half-filled buffer by starting the second pass only when the total fits.
  bool Fits() const { return buf_ && cb_ >= fixed_ + textBytes_; }

 private:
  BYTE* buf_;
  std::size_t cb_;
  std::size_t fixed_;
  std::size_t textEnd_;
  std::size_t textBytes_ = 0;
};

// Two passes: count with no buffer, then fill when everything fits.
template <class Fill>
BOOL PackRecords(BYTE* buffer, DWORD cbBuf, DWORD* needed, Fill fill) {
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Both passes must come to the same size, which is why callers let fill work on copies of the
  // printers or forms made beforehand.
  const DWORD size = fill(nullptr, 0);
  *needed = size;
  // The needed size is already stored, so a call with a null buffer serves as the size query
  // although it answers FALSE.
  if (!buffer || cbBuf < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  fill(buffer, cbBuf);
  return TRUE;
}

// A new empty file in `folder` for one spooled document, made under a name
// no file there has (so nothing of the folder's is overwritten); "" when
// the folder cannot take it. The document is the user's file: it gets the
// permissions any new file of theirs gets, not the private ones of a
// temporary file.
std::string NewSpoolFile(const std::string& folder) {
  // mkstemps wants the six X characters right before the suffix, whose length is the 4 for ".pdf".
  // It replaces them in place, so name ends up as the path of the new file.
  std::string name = folder + "/.~" + std::to_string(::getpid()) + "-print-XXXXXX.pdf";
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) return std::string();
  // The mask can only be read by setting it, so it is set and put back at once. With a mask of 022
  // the file becomes 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return name;
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

// ---- global memory ----------------------------------------------------------

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
  // More than 2 GiB (2^31 bytes) is refused before an allocation is tried.
  if (bytes > (SIZE_T{1} << 31)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto& t = Globals();
  std::lock_guard lock(t.mutex);
  const std::uintptr_t h = t.next;
  // Advanced before the allocation, so a failed one uses up its number. Numbers are not reused,
  // which keeps a freed handle unknown.
  t.next += 8;
  try {
    t.blocks[h].bytes.assign(std::max<SIZE_T>(bytes, 1), 0);  // always zeroed: deterministic
    // One byte was assigned above even for a request of zero; this brings such a block back to
    // empty, so GlobalSize answers 0 for it.
    t.blocks[h].bytes.resize(bytes);
  } catch (const std::bad_alloc&) {
    // The entry may already be in the map when its bytes cannot be had; left there, it would count
    // as a block that no caller has a handle to.
    t.blocks.erase(h);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<HGLOBAL>(h);
}

LPVOID GlobalLock(HGLOBAL mem) {
  auto& t = Globals();
  std::lock_guard lock(t.mutex);
  Block* block = KnownBlock(t, mem);
  if (!block) return nullptr;
  ++block->locks;
  // A zero-sized block still answers a valid (empty) address.
  return block->bytes.empty() ? static_cast<LPVOID>(&block->locks) : block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  auto& t = Globals();
  std::lock_guard lock(t.mutex);
  Block* block = KnownBlock(t, mem);
  if (!block) return FALSE;
  if (block->locks > 0) --block->locks;
  // FALSE stands both for a block no longer locked and for an unknown handle; the cleared error
  // tells them apart. After two locks, the first unlock answers TRUE and the second FALSE.
  SetLastError(ERROR_SUCCESS);
  return block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL mem) {
  auto& t = Globals();
  std::lock_guard lock(t.mutex);
  // Does not use KnownBlock, so an unknown handle gives 0 and leaves the last error alone, just as
  // an empty block does.
  auto it = t.blocks.find(reinterpret_cast<std::uintptr_t>(mem));
  return it == t.blocks.end() ? 0 : it->second.bytes.size();
}

// Null is the good answer, also for freeing null; a failure hands the handle back.
HGLOBAL GlobalFree(HGLOBAL mem) {
  if (!mem) return nullptr;
  auto& t = Globals();
  std::lock_guard lock(t.mutex);
  // The lock count is not looked at: freeing ends every address that GlobalLock gave out for the
  // block.
  if (!t.blocks.erase(reinterpret_cast<std::uintptr_t>(mem))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  return nullptr;
}

std::size_t KvGlobalBlockCount() {
  std::lock_guard lock(Globals().mutex);
  return Globals().blocks.size();
}

// ---- printers -------------------------------------------------------------------

const char16_t* KvDefaultPrinterName() { return kPrinterName; }
const char16_t* KvDefaultPrinterPort() { return kPortName; }

namespace {

// Packs printer records of `level` (1 or 2) for `printers` into a caller's
// buffer (see PackRecords).
BOOL PackPrinters(const std::vector<KvSpoolPrinter>& printers, DWORD level, BYTE* buffer, DWORD cbBuf,
                  DWORD* needed) {
  // PackRecords runs this twice, first with a null buffer to count. Each text must be put in both
  // runs, or the announced size would be wrong.
  return PackRecords(buffer, cbBuf, needed, [&](BYTE* buf, DWORD cb) -> DWORD {
    if (level == 1) {
      Packer p(buf, cb, sizeof(PRINTER_INFO_1W), printers.size());
      for (std::size_t i = 0; i < printers.size(); ++i) {
        const KvSpoolPrinter& pr = printers[i];
        // For the default printer this reads "PDF Printer,KvPdf,PDF:".
        const std::u16string description = pr.name + u"," + pr.driver + u"," + pr.port;
        LPWSTR desc = p.Put(description.c_str());
        LPWSTR name = p.Put(pr.name.c_str());
        LPWSTR comment = p.Put(pr.comment.c_str());
        if (auto* r = p.Record<PRINTER_INFO_1W>(i)) *r = {PRINTER_ENUM_ICON8, desc, name, comment};
      }
      return p.Needed();
    }
    // Level 2: the records, then each printer's device mode, then the texts.
    const std::size_t record = sizeof(PRINTER_INFO_2W) * printers.size();
    // Each printer reserves a record and a device mode in the fixed part, which keeps the texts
    // from growing down into the device modes.
    Packer p(buf, cb, sizeof(PRINTER_INFO_2W) + sizeof(DEVMODEW), printers.size());
    for (std::size_t i = 0; i < printers.size(); ++i) {
      const KvSpoolPrinter& pr = printers[i];
      // Built in a local first, because the record has a place only in the filling pass; until
      // then the pointers from Put are null and the local is dropped.
      PRINTER_INFO_2W info = {};
      info.pPrinterName = p.Put(pr.name.c_str());
      info.pShareName = p.Put(u"");
      info.pPortName = p.Put(pr.port.c_str());
      info.pDriverName = p.Put(pr.driver.c_str());
      info.pComment = p.Put(pr.comment.c_str());
      info.pLocation = p.Put(pr.location.c_str());
      info.pSepFile = p.Put(u"");
      info.pPrintProcessor = p.Put(u"KvPdfPrint");
      info.pDatatype = p.Put(u"RAW");
      info.pParameters = p.Put(u"");
      // Being first is not enough for the default flag: GetPrinterW passes a list of one, which
      // may hold an added printer.
      info.Attributes = (i == 0 && SameName(pr.name.c_str(), kPrinterName) ? PRINTER_ATTRIBUTE_DEFAULT : 0) |
                        PRINTER_ATTRIBUTE_LOCAL;
      info.Priority = 1;
      if (auto* r = p.Record<PRINTER_INFO_2W>(i)) {
        // Device modes follow the last record, so with two printers the second one's starts at
        // record + sizeof(DEVMODEW).
        auto* dm = reinterpret_cast<DEVMODEW*>(buf + record + i * sizeof(DEVMODEW));
        FillDefaultDevMode(dm, pr);
        info.pDevMode = dm;
        *r = info;
      }
    }
    return p.Needed();
  });
}

// The default printer comes first, which the default flag in PackPrinters relies on.
std::vector<KvSpoolPrinter> Catalogue() {
  std::vector<KvSpoolPrinter> all{DefaultPrinter()};
  std::lock_guard lock(Spool().mutex);
  all.insert(all.end(), Spool().printers.begin(), Spool().printers.end());
  return all;
}

}  // namespace

BOOL EnumPrintersW(DWORD, LPWSTR, DWORD level, BYTE* buffer, DWORD cbBuf, DWORD* needed, DWORD* returned) {
  // Cleared before the checks, so that each failure reports no records.
  if (returned) *returned = 0;
  if (level != 1 && level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // One snapshot serves both packing passes and the count, even if printers are added or removed
  // meanwhile.
  const std::vector<KvSpoolPrinter> all = Catalogue();
  const BOOL ok = PackPrinters(all, level, buffer, cbBuf, needed);
  if (ok && returned) *returned = static_cast<DWORD>(all.size());
  return ok;
}

BOOL OpenPrinterW(LPWSTR printerName, HANDLE* printer, void*) {
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  KvSpoolPrinter found;
  if (!FindPrinter(printerName, found)) return FALSE;
  std::lock_guard lock(Spool().mutex);
  const std::uintptr_t h = Spool().next;
  Spool().next += 8;
  // Keeps the name, not the printer. Each use looks it up again, so the handle fails once the
  // printer is removed and works again if one of that name is added.
  Spool().open[h] = found.name;
  *printer = reinterpret_cast<HANDLE>(h);
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  std::lock_guard lock(Spool().mutex);
  // Only the handle table is asked, so a handle whose printer is gone can still be closed.
  if (!Spool().open.erase(reinterpret_cast<std::uintptr_t>(printer))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL GetPrinterW(HANDLE printer, DWORD level, BYTE* buffer, DWORD cbBuf, DWORD* needed) {
  KvSpoolPrinter found;
  if (!PrinterOfHandle(printer, found)) return FALSE;
  if (level != 1 && level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  return PackPrinters({found}, level, buffer, cbBuf, needed);
}

LONG DocumentPropertiesW(HWND, HANDLE printer, LPWSTR deviceName, DEVMODEW* out, DEVMODEW* in, DWORD mode) {
  KvSpoolPrinter found;
  // A handle, when given, decides, and deviceName is not looked at. With neither, the default
  // printer is meant.
  if (printer ? !PrinterOfHandle(printer, found) : !FindPrinter(deviceName, found)) return -1;
  // A printer may announce a device mode shorter than the structure, but a longer one is cut to
  // it; 0 means the full size.
  const DWORD bytes = found.devModeBytes ? std::min<DWORD>(found.devModeBytes, sizeof(DEVMODEW)) : sizeof(DEVMODEW);
  if (mode == 0) return static_cast<LONG>(bytes);
  const std::vector<FormView> forms = FormsOf(found);
  // Settings are merged in this local and written out at the end, so in and out may be the same
  // buffer.
  DEVMODEW dm;
  FillDefaultDevMode(&dm, found);
  if ((mode & DM_IN_BUFFER) && in) {
    // By its own dmSize the caller's structure must reach at least to dmFormName; that name itself
    // is not read.
    if (in->dmSize < offsetof(DEVMODEW, dmFormName)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    // Only flagged fields are taken. An unusable orientation, copy count, quality, colour or scale
    // is passed over without an error and leaves the printer's default.
    const DWORD f = in->dmFields;
    if ((f & DM_ORIENTATION) && (in->dmOrientation == DMORIENT_PORTRAIT || in->dmOrientation == DMORIENT_LANDSCAPE))
      dm.dmOrientation = in->dmOrientation;
    if (f & DM_PAPERSIZE) {
      const SIZEL s = PaperOf(forms, in->dmPaperSize);
      // An unknown paper number gives (0, 0) and changes nothing. A known one sets number, size
      // and form name together so that they agree; the caller's own width and length are not read.
      if (s.cx > 0 && s.cy > 0) {
        dm.dmPaperSize = in->dmPaperSize;
        dm.dmPaperWidth = static_cast<short>(s.cx / 100);
        dm.dmPaperLength = static_cast<short>(s.cy / 100);
        for (const auto& fv : forms)
          if (fv.paper == in->dmPaperSize) CopyName(dm.dmFormName, CCHFORMNAME, fv.name.c_str());
      }
    }
    if ((f & DM_COPIES) && in->dmCopies > 0) dm.dmCopies = in->dmCopies;
    if (f & DM_DEFAULTSOURCE) dm.dmDefaultSource = in->dmDefaultSource;
    if ((f & DM_PRINTQUALITY) && in->dmPrintQuality > 0) dm.dmPrintQuality = dm.dmYResolution = in->dmPrintQuality;
    if ((f & DM_COLOR) && (in->dmColor == DMCOLOR_MONOCHROME || in->dmColor == DMCOLOR_COLOR)) dm.dmColor = in->dmColor;
    if ((f & DM_SCALE) && in->dmScale > 0) dm.dmScale = in->dmScale;
    if (f & DM_COLLATE) dm.dmCollate = in->dmCollate;
  }
  if (mode & DM_OUT_BUFFER) {
    if (!out) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    // A driver that answers a shorter size writes only that much.
    std::memcpy(out, &dm, bytes);
  }
  return 1;  // IDOK
}

BOOL EnumFormsW(HANDLE printer, DWORD level, BYTE* buffer, DWORD cbBuf, DWORD* needed, DWORD* returned) {
  if (returned) *returned = 0;
  KvSpoolPrinter found;
  if (!FormCallOk(printer, level, found)) return FALSE;
  const auto forms = FormsOf(found);
  BOOL ok = PackRecords(buffer, cbBuf, needed, [&](BYTE* buf, DWORD cb) -> DWORD {
    Packer p(buf, cb, sizeof(FORM_INFO_1W), forms.size());
    for (std::size_t i = 0; i < forms.size(); ++i) {
      LPWSTR name = p.Put(forms[i].name.c_str());
      if (auto* r = p.Record<FORM_INFO_1W>(i)) *r = {forms[i].flags, name, forms[i].size, forms[i].area};
    }
    return p.Needed();
  });
  if (ok && returned) *returned = static_cast<DWORD>(forms.size());
  return ok;
}

namespace {
// Atomic because AddFormW reads it without holding the spooler lock.
std::atomic<bool> g_refuseForms{false};
}  // namespace

BOOL AddFormW(HANDLE printer, DWORD level, BYTE* form) {
  KvSpoolPrinter found;
  if (!FormCallOk(printer, level, found)) return FALSE;
  const auto* f = reinterpret_cast<const FORM_INFO_1W*>(form);
  if (!f || !f->pName || !*f->pName || f->Size.cx <= 0 || f->Size.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Tested after the arguments, so a malformed form still answers ERROR_INVALID_PARAMETER while
  // forms are refused.
  if (g_refuseForms) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Compares with the shared forms, built-in and added, not with those a printer lists itself.
  // AllForms locks the spooler, so this has to come before the lock below.
  for (const auto& fv : AllForms())
    if (SameName(fv.name.c_str(), f->pName)) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
  std::lock_guard lock(Spool().mutex);
  Spool().forms.push_back({f->pName, f->Size, f->ImageableArea});
  return TRUE;
}

BOOL DeleteFormW(HANDLE printer, LPWSTR formName) {
  KvSpoolPrinter found;
  if (!PrinterOfHandle(printer, found)) return FALSE;
  std::lock_guard lock(Spool().mutex);
  auto& v = Spool().forms;
  // Searches only the added forms, so the name of a built-in one ends in ERROR_INVALID_FORM_NAME.
  auto it = std::find_if(v.begin(), v.end(), [&](const UserForm& f) { return SameName(f.name.c_str(), formName); });
  if (it == v.end()) {
    SetLastError(ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  v.erase(it);
  return TRUE;
}

int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, LPWSTR output, const DEVMODEW*) {
  KvSpoolPrinter found;
  if (!FindPrinter(device, found)) return -1;
  const auto forms = FormsOf(found);
  const int n = static_cast<int>(forms.size());
  // For the list capabilities a null output asks only for the count. The element type of output
  // depends on the capability and its length is not passed, so the caller has to make it large
  // enough beforehand.
  switch (capability) {
    case DC_PAPERS:
      if (output)
        for (int i = 0; i < n; ++i) reinterpret_cast<WORD*>(output)[i] = static_cast<WORD>(forms[i].paper);
      return n;
    // Answers in tenths of a millimetre: A4 gives 2100 by 2970.
    case DC_PAPERSIZE:
      if (output)
        for (int i = 0; i < n; ++i)
          reinterpret_cast<POINT*>(output)[i] = {forms[i].size.cx / 100, forms[i].size.cy / 100};
      return n;
    // Each name has a fixed slot of 64 characters, cut to 63 and a terminator, so the third one
    // starts at character 128.
    case DC_PAPERNAMES:
      if (output)
        for (int i = 0; i < n; ++i) CopyName(output + 64 * i, 64, forms[i].name.c_str());
      return n;
    case DC_BINS:
      if (output) reinterpret_cast<WORD*>(output)[0] = static_cast<WORD>(DMBIN_AUTO);
      return 1;
    case DC_BINNAMES:
      if (output) CopyName(output, 24, u"Automatically Select");
      return 1;
    case DC_ENUMRESOLUTIONS:
      if (output) {
        auto* r = reinterpret_cast<LONG*>(output);
        const LONG dpis[] = {300, 600, 1200};
        // Each resolution is a pair of equal numbers, so the 3 entries fill six LONGs.
        for (int i = 0; i < 3; ++i) r[2 * i] = r[2 * i + 1] = dpis[i];
      }
      return 3;
    case DC_ORIENTATION:
      return 90;
    case DC_COPIES:
      return 9999;
    case DC_COLORDEVICE:
      return 1;
    case DC_FIELDS:
      return static_cast<int>(DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                              DM_COLOR | DM_FORMNAME);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
  }
}

BOOL GetDefaultPrinterW(LPWSTR buffer, DWORD* cch) {
  if (!cch) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // 12 for "PDF Printer". Unlike the registry's PutName, *cch counts the terminator on output too.
  const DWORD need = static_cast<DWORD>(Len(kPrinterName) + 1);
  if (!buffer || *cch < need) {
    *cch = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, kPrinterName, need * 2);
  *cch = need;
  return TRUE;
}

// Knows only the shared forms, so a number from a printer's own list does not belong here.
SIZEL KvPaperSize(int paper) { return PaperOf(AllForms(), paper); }

BOOL KvAddPrinter(const KvSpoolPrinter& printer) {
  // The limit leaves room for the terminator in dmDeviceName, so FillDefaultDevMode does not have
  // to cut the name.
  if (printer.name.empty() || printer.name.size() >= CCHDEVICENAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KvSpoolPrinter existing;
  // Names are unique without regard to case, the default printer's included. FindPrinter locks the
  // spooler, so it is asked before the lock below.
  if (FindPrinter(printer.name.c_str(), existing)) {
    SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
    return FALSE;
  }
  std::lock_guard lock(Spool().mutex);
  Spool().printers.push_back(printer);
  return TRUE;
}

BOOL KvDeletePrinter(const char16_t* name) {
  if (!name || !*name || SameName(name, kPrinterName)) {
    // The default printer exists but cannot be removed, which is a denial; a null or empty name is
    // an invalid one.
    SetLastError(name && *name ? ERROR_ACCESS_DENIED : ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  std::lock_guard lock(Spool().mutex);
  auto& v = Spool().printers;
  auto it = std::find_if(v.begin(), v.end(), [&](const KvSpoolPrinter& p) { return SameName(p.name.c_str(), name); });
  if (it == v.end()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // Open handles stay in the table and answer ERROR_INVALID_PRINTER_NAME from now on.
  v.erase(it);
  return TRUE;
}

void KvResetSpoolerPrinters() {
  std::lock_guard lock(Spool().mutex);
  // Added forms, open handles and the print folder are left as they are.
  Spool().printers.clear();
  Spool().failAtPage = 0;
}

void KvSetPrinterFailsAtPage(int page) {
  std::lock_guard lock(Spool().mutex);
  // Zero or less turns the failure off. The number is read when KvCreatePrinterDC makes a DC.
  Spool().failAtPage = page > 0 ? page : 0;
}

void KvSetSpoolerRefusesForms(bool refuse) { g_refuseForms = refuse; }

void KvResetSpoolerForms() {
  std::lock_guard lock(Spool().mutex);
  Spool().forms.clear();
}

void KvSetPrintFolder(const std::string& folder) {
  std::lock_guard lock(Spool().mutex);
  Spool().folder = folder;
}

// Takes the first that is there: the folder from KvSetPrintFolder, a non-empty KV_PRINT_DIR, the
// system's temporary directory, and "/tmp" when that one cannot be had.
std::string KvGetPrintFolder() {
  {
    std::lock_guard lock(Spool().mutex);
    if (!Spool().folder.empty()) return Spool().folder;
  }
  if (const char* env = std::getenv("KV_PRINT_DIR"); env && *env) return env;
  std::error_code ec;
  auto tmp = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : tmp.string();
}

std::string KvLastPrintFile() {
  std::lock_guard lock(Spool().mutex);
  return Spool().lastFile;
}

HDC KvCreatePrinterDC(LPCWSTR device, const DEVMODEW* devMode) {
  KvSpoolPrinter found;
  if (!FindPrinter(device, found)) return nullptr;
  DEVMODEW dm;
  FillDefaultDevMode(&dm, found);
  if (devMode) {
    // Starts out as the defaults, because a printer with a short device mode has only that many
    // bytes written back; the rest must already hold usable values.
    DEVMODEW merged = dm;
    // A refusal, for example of a dmSize that is too small, is not passed on: the DC is then made
    // with the printer's defaults.
    if (DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(found.name.c_str()), &merged,
                            const_cast<DEVMODEW*>(devMode), DM_OUT_BUFFER | DM_IN_BUFFER) > 0)
      dm = merged;
  }
  const std::vector<FormView> forms = FormsOf(found);
  SIZEL size = PaperOf(forms, dm.dmPaperSize);
  // An unknown paper falls back to the first form with a usable size, and to Letter when there is
  // none.
  for (std::size_t i = 0; (size.cx <= 0 || size.cy <= 0) && i < forms.size(); ++i) size = forms[i].size;
  if (size.cx <= 0 || size.cy <= 0) size = {kForms[0].cx, kForms[0].cy};
  // Comes after the fallbacks, so those are turned as well. A4 in landscape is 297000 by 210000,
  // about 841.9 by 595.3 points.
  if (dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(size.cx, size.cy);
  // The file exists from here on, which reserves its name, so a failure to make the DC has to
  // remove it again.
  const std::string path = NewSpoolFile(KvGetPrintFolder());
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Thousandths of a millimetre to points.
  HDC dc = KvCreatePdfDC(path.c_str(), size.cx * 72.0 / 25400.0, size.cy * 72.0 / 25400.0,
                         dm.dmPrintQuality > 0 ? dm.dmPrintQuality : kDefaultDpi);
  if (!dc) {
    ::unlink(path.c_str());
    return nullptr;
  }
  // Taken only now, because FindPrinter, FormsOf and KvGetPrintFolder lock the same mutex. The
  // last file changes only once a DC exists for it.
  std::lock_guard lock(Spool().mutex);
  Spool().lastFile = path;
  if (Spool().failAtPage > 0) KvSetPdfDCFailsAtPage(dc, Spool().failAtPage);
  return dc;
}
