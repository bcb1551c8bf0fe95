// One symbol's whole state as text, where it stands in its diagram, for
// comparing it before and after something that must leave it alone; and a
// symbol written to a file and read back into a diagram of its own.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "support/canonical_dump.h"
#include "support/recording_canvas.h"
#include "support/reload.h"
#include "support/session_state.h"
#include "support/symtest.h"

// An object's attributes as text, " id=value" each, its dates left out; a
// blob (a symbol's pen and shadow colours) written out byte by byte.
inline std::string AttributesText(const SessionState::Object& object) {
  std::string out;
  for (const auto& [id, value] : object.attributes) {
    if (id == SymAttr::CDAT || id == SymAttr::MDAT) continue;
    out += " " + std::to_string(id) + "=";
    if (value.GetType() != SRepVT_BINARY) {
      out += value.GetAsText().ToUtf8();
      continue;
    }
    static const char digits[] = "0123456789abcdef";
    for (const std::uint8_t b : value.GetBINARY()) {
      out += digits[b >> 4];
      out += digits[b & 0xF];
    }
  }
  return out;
}

// The diagram's canonical dump followed by every attribute of `symbol`: no
// format shows them all (a line's text style, the brush a transparent
// symbol keeps, the blob of a symbol's pen and shadow colours).
inline std::string SymbolStateText(SRepObject* diagram, SRepObject* symbol) {
  TObjectNames names;
  std::string out = CanonicalDump(diagram, names);
  std::set<SRepObject*> seen;
  const SessionState state = SessionState::Take(diagram, seen);
  return out + AttributesText(*state.objects.at(symbol));
}

// A paint of a transparent symbol: it changes nothing of the symbol (no
// step would hold the change) and draws with hollow brushes only.
inline void ExpectAPaintChangesNothingAndDrawsNoFill(SRepObject* diagram, SSymBase* symbol) {
  const std::string before = SymbolStateText(diagram, symbol);
  RecordingCanvas canvas;
  canvas.ClearCalls();
  EXPECT_EQ(symbol->Draw(canvas), S_OK);
  EXPECT_EQ(DumpDifference(before, SymbolStateText(diagram, symbol)), "");
  const std::vector<std::string> brushes = canvas.Only("SetBrush");
  EXPECT_FALSE(brushes.empty());
  for (const std::string& b : brushes) EXPECT_EQ(b.rfind("SetBrush 4 ", 0), 0u) << b;
}

// A symbol read back from a file into a session of its own, standing in a
// test diagram of that session. The diagram goes before the session.
struct ReloadedInDiagram {
  kvtest::Reloaded file;
  TDiagram* diagram = nullptr;
  SSymBase* symbol = nullptr;

  ReloadedInDiagram() = default;
  ReloadedInDiagram(const ReloadedInDiagram&) = delete;
  ReloadedInDiagram& operator=(const ReloadedInDiagram&) = delete;
  ~ReloadedInDiagram() {
    if (diagram) diagram->Release();
  }
};

// Writes `written` and reads it back into `out` (filled in place), the
// symbol read placed in the new session's diagram.
inline void ReloadIntoDiagram(SSymBase* written, ReloadedInDiagram& out) {
  kvtest::ReloadInNewSession({written->Obj()}, out.file);
  ASSERT_EQ(out.file.saved, S_OK);
  ASSERT_EQ(out.file.loaded, S_OK);
  ASSERT_EQ(out.file.objects.size(), 1u);
  out.symbol = SSymBase::FromInterface(SComWrap<ISSymbol>(out.file.objects[0]).Get());
  ASSERT_NE(out.symbol, nullptr);
  out.diagram = new TDiagram(out.file.session);
  out.diagram->AddRef();
  out.diagram->SetSession(out.file.session);
  ASSERT_EQ(out.diagram->Add(out.symbol->Sym()), S_OK);
}
