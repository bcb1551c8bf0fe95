// The host's diagram holder: a session with the symbols made in it, in
// drawing order, which the sheets, the editing session and the tests fill.
#pragma once

#include <vector>

#include "apps/symhost/hostdiagram.h"
#include "apps/symhost/hostsymbols.h"
#include "kvrep/srepsession.h"
#include "sym/foundation/symgeom.h"

class SSymCanvas;

// A session, its model diagram and the symbols made in it. The holder keeps
// one reference on each symbol, on the diagram and on the session, and gives
// them up when destroyed.
class SHostDiagram {
 public:
  SHostDiagram();
  ~SHostDiagram();
  SHostDiagram(const SHostDiagram&) = delete;
  SHostDiagram& operator=(const SHostDiagram&) = delete;

  ISRepSession* Session() { return m_session; }
  // The model diagram that holds the symbols (in the same order).
  SHostModelDiagram* Model() const { return m_model; }

  // A new box made in the session and appended to the diagram.
  SHostBox* AddBox(const SSymRect& rect, SHostBox::Shape shape = SHostBox::Rect);
  // A new symbol of the library class clsid made in the session through the
  // class's creation function, placed on rect and appended to the diagram;
  // null when the class cannot be created.
  ISSymbol* AddSymbol(REFCLSID clsid, const SSymRect& rect);
  // A caption: a box without outline, fill or shadow holding `text` in
  // `font`, dark grey, placed by the text style flags `style`.
  SHostBox* AddCaption(const SSymRect& rect, const SString& text, const SSymFont& font, LONG style);
  // Appends a symbol made elsewhere; the diagram takes over its reference.
  void Adopt(ISSymbol* symbol) {
    if (!symbol) return;
    m_symbols.push_back(symbol);
    if (m_model) m_model->Add(symbol);
  }

  // Draws a symbol that the model diagram already holds (made through its
  // host operations); the holder adds a reference of its own.
  void Track(ISSymbol* symbol) {
    if (!symbol) return;
    symbol->AddRef();
    m_symbols.push_back(symbol);
  }

  const std::vector<ISSymbol*>& Symbols() const { return m_symbols; }
  // The rectangle that the symbols and their shadows cover, grown by
  // `margin` on every side; an empty diagram answers a margin-sized
  // rectangle around the origin.
  SSymRect GetExtent(LONG margin) const;
  // Draws every symbol in order.
  void Draw(SSymCanvas& canvas) const;

 private:
  SRepSession* m_session = nullptr;
  SHostModelDiagram* m_model = nullptr;
  std::vector<ISSymbol*> m_symbols;
};
