/*
 * Holds the two dialog hooks in process-wide pointers that start null; setting one replaces the
 * last, and callers test what they get.
 */
#include "sym/edit/symprintports.h"

namespace {
// Constant initialisation means an opener installed by another file's static initialiser cannot be
// overwritten with null afterwards.
constinit SSymFitToPageOpener g_fitToPage = nullptr;
constinit SSymPrintDialogMaker g_printDialog = nullptr;
}  // namespace

void SSymSetFitToPageOpener(SSymFitToPageOpener opener) { g_fitToPage = opener; }
void SSymSetPrintDialogMaker(SSymPrintDialogMaker maker) { g_printDialog = maker; }
SSymFitToPageOpener SSymGetFitToPageOpener() { return g_fitToPage; }
SSymPrintDialogMaker SSymGetPrintDialogMaker() { return g_printDialog; }
