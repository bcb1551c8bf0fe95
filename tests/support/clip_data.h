// What the clipboard holds, read as a paste would: the data object, its
// formats in order, the bytes of a format in global memory, and the
// selection data source of this library behind it.
#pragma once

#include <vector>

#include "kvcore/scomwrap.h"
#include "sym/edit/symdatasource.h"
#include "win/winoledata.h"

// The data on the clipboard (counted), or null.
inline SComOut<IDataObject> ClipData() {
  SComOut<IDataObject> data;
  OleGetClipboard(&data);
  return data;
}

// The selection data source on the clipboard (no reference: the clipboard
// keeps it), or null when the clipboard holds other data.
inline SSymDataSource* ClipSymbolSource() {
  SComOut<IDataObject> data = ClipData();
  void* face = nullptr;
  if (!data || FAILED(data->QueryInterface(IID_ISSymDataSrc, &face)) || !face) return nullptr;
  static_cast<ISSymDataSrc*>(face)->Release();
  return static_cast<SSymDataSource*>(static_cast<ISSymDataSrc*>(face));
}

// The formats a data object offers, in order.
inline std::vector<CLIPFORMAT> ClipFormats(IDataObject* data) {
  std::vector<CLIPFORMAT> out;
  SComOut<IEnumFORMATETC> e;
  if (!data || data->EnumFormatEtc(DATADIR_GET, &e) != S_OK) return out;
  FORMATETC f{};
  while (e->Next(1, &f, nullptr) == S_OK) out.push_back(f.cfFormat);
  return out;
}

// The global memory of a format as bytes; empty when it is not given.
inline std::vector<BYTE> ClipBytes(IDataObject* data, CLIPFORMAT format) {
  FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m{};
  if (!data || data->GetData(&f, &m) != S_OK) return {};
  const auto* p = static_cast<const BYTE*>(GlobalLock(m.hGlobal));
  std::vector<BYTE> out(p, p + GlobalSize(m.hGlobal));
  GlobalUnlock(m.hGlobal);
  ReleaseStgMedium(&m);
  return out;
}
