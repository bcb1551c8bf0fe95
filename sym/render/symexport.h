// Exporting a drawing to a file: an enhanced metafile, an SVG document (with
// its pictures as PNG files in a folder beside it), a PDF document of one
// page or a bitmap, chosen by the file's extension, and a printed PDF
// document (pages, headers and footers) through the printer canvas.
//
// The drawing is given as a function that draws on the canvas it receives
// (the selection's symbols, or whatever the caller draws) and the diagram
// rectangle to export. A file is either written whole or not at all: every
// failure is answered with an error code and a message, and no partly
// written file is left under the chosen name. An SVG document and its
// picture folder are written under work names and moved into place
// together. Each export first removes the work files that killed exports
// left in its folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kvcore/sstring.h"
#include "sym/foundation/symgeom.h"
#include "sym/render/symcanvprinter.h"
#include "win/windef.h"

class SSymCanvas;

using SSymExportDraw = std::function<void(SSymCanvas&)>;

// Result codes besides S_OK, E_INVALIDARG (no file name, an unknown
// extension, a picture too large for its file format) and E_OUTOFMEMORY (a
// bitmap too large to be made).
constexpr HRESULT SSYM_E_PATHNOTFOUND = HRESULT_FROM_WIN32(3);  // the folder does not exist
constexpr HRESULT SSYM_E_WRITEFAULT = HRESULT_FROM_WIN32(29);   // a file could not be written
// A success: the PDF page holds the drawing scaled down (a PDF page is at
// most 200 inches a side); the message says to what scale.
constexpr HRESULT SSYM_S_SCALEDDOWN = 0x00040200;

// The largest side of a PDF page, in diagram units (200 inches).
constexpr LONG SSYM_PDF_MAX_SIDE = 200 * 7200;
// The margin that the SVG document and the PDF page leave around the
// exported rectangle on every side (diagram units: two pixels at 96 dpi).
constexpr LONG SSYM_EXPORT_GROWTH = 150;

// What an extension exports to.
enum class SSymExportKind { None, Emf, Svg, Pdf, Png, Bmp, Jpeg, Gif, Tiff, Unknown };
// The kind for a file name (its extension, case-insensitive): "emf"; "svg";
// "pdf"; "png"; "bmp", "dib" and "rle" (written as BMP files); "jpg" and
// "jpeg"; "gif"; "tif" and "tiff"; no extension is None (written as a BMP
// file, by the bitmap writer).
SSymExportKind SSymExportKindOf(const SString& path);

// Draws `draw` over the rectangle `clip` into the file `path`, in colour
// unless `color` is 0:
//   - "emf": on a metafile canvas, the metafile saved;
//   - "svg": on an SVG canvas whose file path is `path`, saved with options 3;
//   - "pdf": one page of the size of `clip` grown by SSYM_EXPORT_GROWTH on
//     every side (as the SVG document's), the drawing at full size and at
//     the resolution of the bitmap (96 dots an inch); a drawing whose page
//     would be larger than 200 inches a side is scaled down to the largest
//     whole percentage that fits, answered by SSYM_S_SCALEDDOWN with the
//     scale in `error`; one that does not fit at 1 % is refused with
//     E_INVALIDARG;
//   - a raster extension or none: on a bitmap canvas at 96 pixels per inch,
//     saved as PNG, JPEG, GIF, TIFF or BMP (SBitmap::SaveBitmap); a bitmap
//     larger than its format takes is refused with E_INVALIDARG.
// A null `draw` exports an empty drawing. `error` (when given) receives a
// message on failure or with SSYM_S_SCALEDDOWN, and is emptied on S_OK.
HRESULT SSymExportImage(const SString& path, const SSymExportDraw& draw, const SSymRect& clip, int color,
                        SString* error = nullptr);

// ---- staging and publishing ----
// Work files of an export carry the id of the process that made them in
// their names: ".~<pid>-<name>" for a file or folder being written,
// ".~<pid>~<name>" for a file or folder moved aside while its replacement
// goes into place.

// The name of a work file for `name` beside it (".~<pid>-<name>").
std::filesystem::path SSymStagingPath(const std::filesystem::path& target);

// Removes from `folder` the work files of processes that no longer run (an
// export that was killed): files and folders being written are deleted;
// one moved aside is put back under its name when that name is free, and
// deleted otherwise. Work files of running processes are left alone.
void SSymRemoveStaleStaging(const std::filesystem::path& folder);

// One file or folder to publish: `staged` goes to `target`; an empty
// `staged` removes `target` (a folder that the new set no longer has).
struct SSymStagedFile {
  std::filesystem::path staged;
  std::filesystem::path target;
};

// Moves the staged files into place all together or not at all. A target
// name taken by something of the other kind (a folder where a file goes, or
// a file where a folder goes) is refused before anything moves. Each target
// that exists is moved aside first and deleted once every file is in
// place; when a move fails, the files moved in are taken out again and
// those moved aside are put back. Answers S_OK, or SSYM_E_WRITEFAULT with a
// message (when `error` is given) that names the file that could not be
// moved, why, and whether the folder was left as it was.
HRESULT SSymPublishTogether(const std::vector<SSymStagedFile>& files, std::string* error);

// Prints `draw` over `clip` into the PDF file `path`: letter paper with
// margins of one inch, pages of the printable size at the print data's
// scale, laid from the top-left corner of `clip` across and down; each page
// is one StartPage (frame, corner marks, header, footer as `data` and the
// texts ask), the drawing, and EndPage. `pages` (when given) receives the
// number of pages printed.
HRESULT SSymExportPdf(const SString& path, const SSymExportDraw& draw, const SSymRect& clip, int color,
                      const SSymPrintData& data, const SString& header, const SString& footer,
                      SString* error = nullptr, int* pages = nullptr);
// The same on the paper, orientation, margins and resolution of `printer`
// (the page is a PDF page of the printer's page size; the printer's print
// quality, in dots per inch, is the resolution the drawing is laid out at:
// a pen of one pixel is one dot wide, a hatch repeats every eight dots and
// texts take the integer metrics of that resolution).
HRESULT SSymExportPdf(const SString& path, const SSymExportDraw& draw, const SSymRect& clip, int color,
                      const SSymPrintData& data, const SPrinterCache& printer, const SString& header,
                      const SString& footer, SString* error = nullptr, int* pages = nullptr);
