/*
 * Turns a document into XML text for a string, a stream or a file. Serialize walks the visible
 * document-level nodes, writes the declaration and document type itself and leaves the rest to
 * pugixml. Its result is UTF-8 whatever encoding name it is given, so callers choose a name that
 * matches the conversion they do afterwards.
 */
#include "kvxml/sdomdocument.h"

#include <cstdio>
#include <string>

#include "kvxml/domimpl_p.h"
#include "win/winfile.h"

namespace {

// pugixml may deliver its output in several pieces, so each is appended; the string must outlive
// the writer.
struct StringWriter : pugi::xml_writer {
  std::string& out;
  explicit StringWriter(std::string& o) : out(o) {}
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// A quoted literal of the document type declaration: double quotes unless
// the text holds one.
std::string Literal(const SString& s) {
  const std::string t = DOMString(s).ToXmlUtf8();
  // A text holding both kinds, a"b'c, is written in single quotes as 'a"bc'.
  const char q = t.find('"') == std::string::npos ? '"' : '\'';
  std::string out(1, q);
  for (char c : t)
    if (c != q) out += c;  // a literal cannot hold both quotes: the other one is left out
  out += q;
  return out;
}

}  // namespace

std::string SDOMDocument::Serialize(int options, const char* encodingName) const {
  if (!m_pDocument || m_pDocument->isNull())
    DOMThrow(DOM_DOMException::INVALID_STATE_ERR, "no document to write");
  const DOMDocImpl& d = *DOMDocOf(*m_pDocument);
  const bool indent = (options & WriteIndent) != 0;
  const unsigned flags = (indent ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration;
  std::string out;
  StringWriter w(out);
  bool beforeRoot = true;
  for (pugi::xml_node n = d.doc.first_child(); n; n = n.next_sibling()) {
    if (d.IsHidden(n)) continue;
    // Without WriteProlog, comments and processing instructions ahead of the root are skipped too;
    // those after it are still written.
    const bool prolog = beforeRoot && n.type() != pugi::node_element;
    if (n.type() == pugi::node_element) beforeRoot = false;
    if (prolog && !(options & WriteProlog)) continue;
    if (n.type() == pugi::node_declaration) {
      out += "<?xml version=\"";
      out += n.attribute("version").value();
      out += "\" encoding=\"";
      // The caller's name replaces the encoding stored in the node.
      out += encodingName;
      out += '"';
      if (pugi::xml_attribute s = n.attribute("standalone")) {
        out += " standalone=\"";
        out += s.value();
        out += '"';
      }
      out += "?>\n";
    } else if (n.type() == pugi::node_doctype) {
      out += "<!DOCTYPE ";
      out += DOMString(d.doctypeName).ToXmlUtf8();
      if (!d.publicId.IsEmpty()) {
        // A public identifier must be followed by a system one, so that is written even when
        // empty.
        out += " PUBLIC " + Literal(d.publicId) + " " + Literal(d.systemId);
      } else if (!d.systemId.IsEmpty()) {
        out += " SYSTEM " + Literal(d.systemId);
      }
      out += ">\n";
    } else {
      n.print(w, "  ", flags, pugi::encoding_utf8);
      // Raw output has no line break at its end; indented output brings its own.
      if (!indent) out += '\n';
    }
  }
  return out;
}

SString SDOMDocument::ToString(int options) const { return SString::FromUtf8(Serialize(options, "UTF-8")); }

void SDOMDocument::Write(SOutputStringStream& out, int options) const {
  // The name must match the stream's encoding. Errors pass to the caller here, unlike in the file
  // overload.
  const bool utf16 = out.GetEncoding() == SOutputStringStream::EncodingUtf16;
  out.WriteString(SString::FromUtf8(Serialize(options, utf16 ? "UTF-16" : "UTF-8")));
}

BOOL SDOMDocument::Write(const SString& path, DWORD encoding, int options) const {
  std::string bytes;
  try {
    const bool utf16 = encoding == SOutputStringStream::EncodingUtf16;
    bytes = Serialize(options, utf16 ? "UTF-16" : "UTF-8");
    if (utf16) {
      const std::u16string u = KvUtf8ToUtf16(bytes);
      // Byte order mark of little-endian UTF-16; the low byte of each unit follows first, so 'A'
      // becomes 41 00. UTF-8 files get no mark.
      bytes.assign("\xFF\xFE");
      for (char16_t c : u) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
      }
    }
  } catch (const SException&) {
    return FALSE;
  }
  if (path.IsEmpty()) return FALSE;
  // Written beside the target and renamed over it once complete, so that a
  // failed write leaves neither a partial file nor a damaged older one.
  return KvReplaceFile(KvNativePath(path), bytes.data(), bytes.size()) ? TRUE : FALSE;
}
