// Objects written with the repository's stream manager and read back into a
// session of their own, as a saved file is opened again: the round trip the
// persistence tests of every symbol family share.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvcore/sexceptiondlg.h"
#include "kvcore/sstream.h"
#include "kvrep/srepsession.h"
#include "kvrep/srepstream.h"
#include "support/canonical_dump.h"
#include "support/stream_text.h"

namespace kvtest {

// What came back. The objects read and the new session are held by the
// record and let go with it, objects first.
struct Reloaded {
  HRESULT saved = E_FAIL, loaded = E_FAIL;
  // The bytes written.
  std::vector<std::uint8_t> bytes;
  // Nothing was reported through the exception dialog while reading.
  bool silent = false;
  SRepSession* session = nullptr;
  std::vector<ISRepObject*> objects;

  Reloaded() = default;
  Reloaded(const Reloaded&) = delete;
  Reloaded& operator=(const Reloaded&) = delete;
  ~Reloaded() {
    for (ISRepObject* o : objects)
      if (o) o->Release();
    if (session) session->Release();
  }
};

// Writes `written` and reads it into a new session; `out` is filled in place
// (the record owns what it holds, so it is not copied).
inline void ReloadInNewSession(const std::vector<ISRepObject*>& written, Reloaded& out) {
  SOutputGlobal bytes;
  SRepStreamManager mgr;
  out.saved = mgr.Save(bytes, written);
  if (FAILED(out.saved)) return;
  out.bytes.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
  out.session = new SRepSession();
  out.session->AddRef();
  SInputBuffer in(bytes.GetData(), bytes.GetSize());
  SExceptionDialog::ClearLog();
  out.loaded = mgr.Load(in, nullptr, out.session, 1, &out.objects);
  out.silent = SExceptionDialog::Log().empty();
}

// The objects as the stream manager writes them, as text (StreamText).
inline std::string WrittenText(const std::vector<ISRepObject*>& objects) {
  SOutputGlobal bytes;
  if (FAILED(SRepStreamManager().Save(bytes, objects))) return "not written\n";
  return StreamText(bytes.GetData(), bytes.GetSize());
}

// Whether `written`, read back into a session of its own, writes again as
// it was written: every value the stream holds read back as it stands,
// nothing made that it did not hold, the order of each object's referrers
// kept. `reloaded` keeps what was read, for more questions.
inline testing::AssertionResult ReadsBackAsWritten(const std::vector<ISRepObject*>& written, Reloaded& reloaded) {
  ReloadInNewSession(written, reloaded);
  if (FAILED(reloaded.saved)) return testing::AssertionFailure() << "not written";
  if (FAILED(reloaded.loaded)) return testing::AssertionFailure() << "not read: 0x" << std::hex << reloaded.loaded;
  const std::string want = StreamText(reloaded.bytes.data(), reloaded.bytes.size());
  const std::string got = WrittenText(reloaded.objects);
  if (want == got) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "written again otherwise, " << DumpDifference(want, got);
}

}  // namespace kvtest
