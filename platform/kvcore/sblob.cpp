/*
 * Fills a blob from memory or a file, orders blobs by their bytes and writes them out.
 */
#include "kvcore/sblob.h"

#include <cstdio>
#include <cstring>

#include "kvcore/sstream.h"
#include "win/winfile.h"

SBlob::SBlob(const void* data, std::size_t size) { SetData(data, size); }

void SBlob::SetData(const void* data, std::size_t size) {
  if (!data || !size) {
    m_bytes.clear();
    return;
  }
  const BYTE* p = static_cast<const BYTE*>(data);
  m_bytes.assign(p, p + size);
}

int SBlob::Compare(const SBlob& other) const {
  // The common length decides first: {2} sorts after {1, 9}, while {1, 2} sorts before {1, 2, 0}
  // by size alone.
  const std::size_t n = std::min(m_bytes.size(), other.m_bytes.size());
  if (n) {
    int c = std::memcmp(m_bytes.data(), other.m_bytes.data(), n);
    if (c) return c < 0 ? -1 : 1;
  }
  if (m_bytes.size() == other.m_bytes.size()) return 0;
  return m_bytes.size() < other.m_bytes.size() ? -1 : 1;
}

bool SBlob::ReadFromFile(const SString& path) {
  try {
    SInputFile in(path);
    // Read into a local buffer, so that an SException halfway leaves the blob's old bytes in
    // place.
    std::vector<BYTE> bytes(in.GetAvailable());
    if (!bytes.empty()) in.Read(bytes.data(), bytes.size());
    m_bytes = std::move(bytes);
    return true;
  } catch (const SException&) {
    return false;
  }
}

bool SBlob::WriteToFile(const SString& path) const {
  return KvReplaceFile(KvNativePath(path), m_bytes.data(), m_bytes.size());
}
