// A stream written by the repository's stream manager as text, for reading
// what a failed comparison of two streams means: a line for each object
// (its index, class, owner and collection), a line for each attribute (its
// code where the class descriptions name it, and its value), then the
// links among the objects and the orders of referrers. The reader is this
// kit's own, from the stream's layout; it never makes an object, so a
// stream that a session would read otherwise shows as it was written.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sym/foundation/symclassdesc.h"

namespace kvtest {

namespace stream_text_detail {

// Member id to code, from the class descriptions.
inline const std::map<std::int32_t, std::string>& Codes() {
  static const std::map<std::int32_t, std::string> codes = [] {
    std::map<std::int32_t, std::string> m;
#define KV_ST_ROW(konst, code, name, id, ...) m.emplace(static_cast<std::int32_t>(id), #code);
#define KV_ST_CLASS(cls) KV_SYM_DESC_##cls(KV_SYM_SKIP, KV_ST_ROW, KV_ST_ROW, KV_ST_ROW, KV_ST_ROW, KV_SYM_SKIP)
    KV_SYM_CLASSES(KV_ST_CLASS)
#undef KV_ST_CLASS
#undef KV_ST_ROW
    return m;
  }();
  return codes;
}

struct Reader {
  const std::uint8_t* at;
  std::size_t left;
  bool ok = true;
  std::uint32_t U32() {
    if (left < 4) {
      ok = false;
      left = 0;
      return 0;
    }
    const std::uint32_t v = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                            static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    at += 4;
    left -= 4;
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::int64_t I64() {
    const std::uint64_t lo = U32(), hi = U32();
    return static_cast<std::int64_t>(lo | hi << 32);
  }
  std::string Hex(std::size_t n) {
    if (left < n) {
      ok = false;
      left = 0;
      return "?";
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += kDigits[at[i] >> 4], s += kDigits[at[i] & 15];
    at += n;
    left -= n;
    return s;
  }
  std::string Utf16() {
    const std::uint32_t n = U32();
    if (!ok || n > left / 2) {
      ok = false;
      return "?";
    }
    std::string s;
    for (std::uint32_t i = 0; i < n; ++i) {
      const unsigned c = at[2 * i] | at[2 * i + 1] << 8;
      if (c == '\n') s += "\\n";
      else if (c == '\r') s += "\\r";
      else if (c >= 0x20 && c < 0x7F) s += static_cast<char>(c);
      else s += "\\u" + std::to_string(c);
    }
    at += 2 * n;
    left -= 2 * n;
    return s;
  }
};

inline std::string Value(Reader& r) {
  std::ostringstream out;
  const std::uint32_t type = r.U32();
  switch (type) {
    case 0x0: out << "empty"; break;
    case 0x9:
    case 0xA: out << "\"" << r.Utf16() << "\""; break;
    case 0xB: {
      const std::uint32_t n = r.U32();
      out << "binary " << n << " " << r.Hex(n);
      break;
    }
    case 0xE: {
      const std::int32_t x = r.I32(), y = r.I32();
      out << "point " << x << "," << y;
      break;
    }
    case 0xF: {
      const std::int32_t x1 = r.I32(), y1 = r.I32(), x2 = r.I32(), y2 = r.I32();
      out << "rect " << x1 << "," << y1 << "," << x2 << "," << y2;
      break;
    }
    case 0x10: {
      const std::uint32_t n = r.U32();
      out << "points";
      for (std::uint32_t i = 0; r.ok && i < n; ++i) {
        const std::int32_t x = r.I32(), y = r.I32();
        out << " " << x << "," << y;
      }
      break;
    }
    case 0x1: out << "oid " << r.Hex(16); break;
    case 0x8003: out << "object #" << r.I32(); break;
    default: out << r.I64() << " (type " << type << ")"; break;
  }
  return out.str();
}

}  // namespace stream_text_detail

// The stream as text; a stream that does not read whole ends with "damaged".
inline std::string StreamText(const std::uint8_t* data, std::size_t size) {
  using namespace stream_text_detail;
  Reader r{data, size};
  std::ostringstream out;
  if (r.Hex(4) != "4b565253") return "not a repository stream\n";
  out << "version " << r.U32() << "\n";
  const std::uint32_t n = r.U32();
  for (std::uint32_t i = 0; r.ok && i < n; ++i) {
    const std::string clsid = r.Hex(16);
    const std::int32_t parent = r.I32(), coll = r.I32();
    out << "#" << i << " class " << clsid << " in #" << parent << " 0x" << std::hex << coll << std::dec << "\n";
    const std::uint32_t attrs = r.U32();
    for (std::uint32_t k = 0; r.ok && k < attrs; ++k) {
      const std::int32_t id = r.I32();
      auto code = Codes().find(id);
      out << "  #" << i << " ";
      if (code != Codes().end()) out << code->second;
      else out << "0x" << std::hex << id << std::dec;
      out << " " << Value(r) << "\n";
    }
  }
  const std::uint32_t links = r.U32();
  for (std::uint32_t i = 0; r.ok && i < links; ++i) {
    const std::int32_t a = r.I32(), id = r.I32(), b = r.I32();
    out << "link #" << a << " 0x" << std::hex << id << std::dec << " #" << b << "\n";
  }
  if (r.ok && r.left >= 4) {
    out << "part " << r.Hex(4) << "\n";
    const std::uint32_t records = r.U32();
    for (std::uint32_t i = 0; r.ok && i < records; ++i) {
      out << "order of #" << r.I32() << ":";
      const std::uint32_t k = r.U32();
      for (std::uint32_t j = 0; r.ok && j < k; ++j) out << " #" << r.I32();
      out << "\n";
    }
  }
  if (!r.ok) out << "damaged\n";
  return out.str();
}

}  // namespace kvtest
