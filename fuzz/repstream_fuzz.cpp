// Feeds arbitrary bytes to the repository's data-format reader, loading into
// a session where every class of the library is known, as a saved diagram is
// opened: the diagram, the shapes and texts, the links and polylines, groups,
// and the order of each symbol's links that follows the links (the seeds are
// such files, fuzz_seeds writes them), besides a text class of the fuzz
// targets' own. The measure of the chain of owners that a paste takes first
// runs too. A damaged stream must make nothing; a stream that loads objects
// has a depth, and what it loaded writes a stream that loads again; a crash,
// an over-read, a leak or undefined behaviour is a failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzzbox.h"
#include "kvcore/sexceptiondlg.h"
#include "kvcore/spicture.h"
#include "kvcore/sstream.h"
#include "kvrep/srepstream.h"
#include "sym/links/symlinkbase.h"

namespace {
// Lets go of the holds that links and the symbols they end on keep on each
// other, so that the objects go with their last references.
void LetGoOfLinks(ISRepSession* session, const std::vector<ISRepObject*>& objects) {
  SCurrentContextChange outside(session, nullptr);
  for (ISRepObject* o : objects)
    if (auto* l = dynamic_cast<SSymLinkBase*>(SRepObject::FromInterface(o))) {
      l->DetachEnd(0);
      l->DetachEnd(1);
    }
  for (ISRepObject* o : objects)
    if (auto* s = dynamic_cast<SSymBase*>(SRepObject::FromInterface(o))) s->m_links.Destroy();
}

// The objects of `loaded` that stand on their own (no owner), not deleted.
std::vector<ISRepObject*> Tops(const std::vector<ISRepObject*>& loaded) {
  std::vector<ISRepObject*> tops;
  for (ISRepObject* o : loaded) {
    if (o->IsDeleted()) continue;
    ISRepObject* parent = nullptr;
    o->GetParent(&parent);
    if (parent) parent->Release();
    else tops.push_back(o);
  }
  return tops;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (SExceptionDialog::SetQuiet(true), RegisterFuzzBox(), true);
  (void)ready;
  auto* session = new SRepSession();
  session->AddRef();
  SRepRootObject carried;
  static_cast<SRepObject&>(carried).AddRef();
  std::vector<ISRepObject*> loaded;
  SInputBuffer probe(data, size);
  const std::size_t depth = SRepStreamManager::OwnerDepth(probe);
  SInputBuffer in(data, size);
  SRepStreamManager manager;
  const HRESULT hr = manager.Load(in, &carried, session, 1, &loaded);
  if (FAILED(hr) && (!loaded.empty() || session->GetObjectCount() != 0)) std::abort();
  if (SUCCEEDED(hr) && (depth == 0) != loaded.empty()) std::abort();
  if (SUCCEEDED(hr) && !loaded.empty()) {
    // Written again and read into a session of its own: what a file gave
    // the library is never something the library cannot read back.
    SOutputGlobal out;
    if (FAILED(manager.Save(out, Tops(loaded)))) std::abort();
    auto* again = new SRepSession();
    again->AddRef();
    std::vector<ISRepObject*> reread;
    SInputBuffer written(out.GetData(), out.GetSize());
    if (FAILED(manager.Load(written, nullptr, again, 1, &reread))) std::abort();
    LetGoOfLinks(again, reread);
    for (ISRepObject* o : reread) o->Release();
    again->Release();
  }
  LetGoOfLinks(session, loaded);
  for (ISRepObject* o : loaded) o->Release();
  static_cast<SRepObject&>(carried).ReleaseAll();
  session->Release();
  SPictureManager::RemoveAll();
  return 0;
}
