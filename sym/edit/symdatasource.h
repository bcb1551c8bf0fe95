// SSymDataSource: the data that leaves an editing window when its selected
// symbols are copied to the clipboard or dragged out. One object is at the
// same time
//   - an OLE data object (IDataObject) offering its formats in a fixed order
//     (through the repository data source it derives from),
//   - a repository data source (ISRepDataSrc): the repository objects it
//     carries, the window the drag started in, the start point and the
//     bounding rectangle of the data (GetDescriptor),
//   - a symbol data source (ISSymDataSrc): the symbols themselves, through
//     which a receiving editing window of the same process reaches them,
//     and the word that window leaves for the dragging selection.
//
// The carried objects: each symbol's repository object once, in the table's
// order; a swimlane group that stands for a model object is carried as its
// lanes (nested groups included), not as itself; a link whose end is a
// slave symbol brings the slave's master along when the master is not
// carried anyway. When a lane is carried, the picture rectangle stretches
// over its whole pool along the lanes.
//
// The formats, after the repository's own:
//   - exactly one OLE item: "Embed Source" (its storage, saved now), its
//     "Object Descriptor" and its presentation; no picture of the diagram;
//   - anything else: a 52-byte "Object Descriptor", an enhanced metafile made
//     on demand, and, for exactly one free text symbol, its text on demand;
// and last the private mark of a drag out of an editing window of this
// process (a block of two words: a mark of the process and the window).
//
// The picture is drawn from the symbols the data holds (counted), not from
// the window's selection, so what was copied is what is pasted, also after
// the originals were cut; it needs the window the data came from for its
// scale and answers a failure once that window is closed.
#pragma once

#include <vector>

#include "kvcore/scomds.h"
#include "kvcore/scomwrap.h"
#include "kvcore/spicture.h"
#include "kvcore/sstring.h"
#include "kvrep/srepextras.h"
#include "sym/foundation/symgeom.h"
#include "sym/symbol/symintfdrag.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfsymbol.h"

class SSymSelection;
class SSymView;
class SWnd;

class SSymDataSource final : public SRepDataSource, public ISSymDataSrc {
 public:
  // The registered name of the private format.
  static constexpr const char16_t* DragFormatName = u"KvSymbol Selection Drag";
  // The block of the private format.
  struct DragMark {
    const void* process;
    HWND window;
  };
  // This process's mark.
  static const void* ProcessMark();

  // The data of `symbols` (each held once more, order kept) from `window`
  // at `start` (diagram units). With a selection, the bounding rectangle is
  // its clip rectangle (else all zero), and the selection's window and
  // diagram are kept (counted) to draw the picture. What a lockout of the
  // session holds back is made first, as a command makes it, so that the
  // rectangle is the one the same changes given directly leave. Starts with
  // one reference. A failed interface query of a symbol throws
  // SECOMException.
  SSymDataSource(HWND window, ISRepSession* session, const SComTable<ISSymbol>& symbols, const SSymPoint& start,
                 SSymSelection* selection);
  // Allocation failure throws SEOutOfMemory.
  static void* operator new(std::size_t size);
  static void operator delete(void* p);

  const SComTable<ISSymbol>& GetSymbols() const { return m_tblSymbols; }
  const SSymPoint& GetStartPoint() const { return m_ptStart; }
  const SSymRect& GetBoundRect() const { return m_rcBound; }
  LONG GetDropResult() const { return m_nDropResult; }
  // Whether the data is one OLE item offered with its own embedding,
  // descriptor and presentation.
  bool IsOleItem() const { return m_bOleItem; }

  // Runs the drag of this data from `window` with the allowed effects and
  // the drop source (null: the library's default source). The drag starts
  // only when the pointer, with the button that pressed it still down,
  // leaves the drag rectangle around the press or the drag delay passes; a
  // release, the other button, Esc or a lost capture before that ends it
  // with no effect and leaves the message for the window. Answers the
  // effect the drop ended with (DROPEFFECT_NONE for a cancel or a drop
  // nowhere).
  DWORD DoDragDrop(SWnd* window, DWORD okEffects, IDropSource* source);

  // ---- formats made when a reader asks (offered again, each replaces
  // what its format offered before)
  // The 52-byte "Object Descriptor" of the data.
  void OfferDescriptorOnDemand();
  // An enhanced metafile of the carried symbols.
  void OfferPicture();
  // The first symbol's text.
  void OfferText();

  // ---- rendering the delayed formats
  // Records the carried symbols into `mf` (enhanced when `enhanced`), over
  // the bounding rectangle, in colour as the export setting says; `size`
  // receives the rectangle's inclusive extent in the window's device
  // units. S_FALSE, nothing recorded, without the window or once it is
  // closed, or when the recording gives no metafile.
  HRESULT OnRenderMetafileData(SMetaFile& mf, SIZE& size, int enhanced);
  // The first symbol's text into `out` when it has one (else `out` stays
  // as it is); always S_OK.
  HRESULT OnRenderTextData(SString& out);

  // ---- IUnknown (one count for every face)
  HRESULT QueryInterface(REFIID iid, void** ppv) override;
  ULONG AddRef() override { return SRepDataSource::AddRef(); }
  ULONG Release() override { return SRepDataSource::Release(); }

  // ---- ISRepDataSrc: the start point and the bounding rectangle after the
  // caller's size word, which must announce the whole record (28 bytes):
  // E_INVALIDARG, nothing written, for less.
  HRESULT GetDescriptor(_SREPDATADESCRIPTOR* out) override;

  // ---- ISSymDataSrc
  int GetSymbolCount() override { return m_tblSymbols.GetCount(); }
  ISSymbol* GetSymbolAt(int index) override { return m_tblSymbols.GetAt(index); }
  void SetDropResult(LONG result) override { m_nDropResult = result; }

 private:
  ~SSymDataSource() override;
  // The repository objects to carry, in order, each once; may widen the
  // bounding rectangle over a carried lane's pool.
  std::vector<ISRepObject*> CarriedObjects();
  void RegisterFormats(HWND window);
  static CLIPFORMAT DescriptorFormat();
  // The object descriptor: the extent of the bounding rectangle and the
  // start point from its upper-left corner, in hundredths of a millimetre.
  OBJECTDESCRIPTOR Descriptor() const;
  // The formats of a single OLE item; false when the data is not one.
  bool RegisterOleItem();

  SComTable<ISSymbol> m_tblSymbols;
  SSymPoint m_ptStart;
  SSymRect m_rcBound;
  SSymView* m_pView = nullptr;  // counted; may be null
  SComWrap<ISSymDiagram> m_diagram;
  LONG m_nDropResult = 0;
  bool m_bOleItem = false;
};

// The private format's number (registered on first use).
UINT SSymDragFormat();

// Whether a repository object (null answers no) is a composite symbol's:
// a single composite is copied as its members, and deleted after them.
bool SSymIsCompositeObject(ISRepObject* object);

// Keeps a selection's members (counted, in selection order) for a scope and
// selects them again when it ends, without handles: what an operation that
// trims the selection on its way leaves selected is what was selected
// before. A null selection keeps and restores nothing.
class SSymSelectionSaver {
 public:
  explicit SSymSelectionSaver(SSymSelection* selection);
  ~SSymSelectionSaver();
  SSymSelectionSaver(const SSymSelectionSaver&) = delete;
  SSymSelectionSaver& operator=(const SSymSelectionSaver&) = delete;

 private:
  SSymSelection* m_pSelection;
  SComTable<ISSymbol> m_tblSymbols{50, 25};
};
