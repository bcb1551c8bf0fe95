/*
 * Implements a repository object that refers to one picture record, and converts between that
 * record and plain bytes. Generic attribute calls arrive at the lowest layer, which validates them
 * and goes through virtual hooks to the final class, whose getters prefer the held record over the
 * stored fields. Setting content looks for a record under the picture identifier, updates it or
 * decodes the bytes into a new one, and only then points the object at it. Reading content returns
 * the record's original bytes, or encodes the picture when there are none. The record pointer is
 * shared and not owned.
 */
#include "sym/shapes/sympicturefile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

#include "kvcore/sexceptionhook.h"
#include "kvcore/sjob.h"
#include "kvcore/sstream.h"
#include "kvcore/stempfile.h"
#include "kvrep/srepregistry.h"
#include "kvrep/srepsession.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/foundation/sympropmap.h"
#include "sym/shapes/sympicturecontent.h"
#include "sym/shapes/symshapemap.h"

namespace A = SymPictureFileAttr;

namespace {
// Goes up in both constructors and down in the destructor, so it also counts an object whose
// construction fails later in CreateInstance, until that object is released.
std::atomic<LONG> g_liveCount{0};
// Set by the first successful CreateInstance and not cleared again, unlike the live count.
bool g_created = false;

// A fresh object identifier for a new picture file.
SRepOID_ NewObjectId() {
  // Seeded once, on the first call; later calls draw on from the same engine state.
  static std::mt19937_64 engine{std::random_device{}()};
  GUID g;
  const std::uint64_t a = engine(), b = engine();
  g.Data1 = static_cast<std::uint32_t>(a);
  g.Data2 = static_cast<std::uint16_t>(a >> 32);
  // Keeps 12 random bits and sets the top four to 4, the version of a random GUID: 0xABCD becomes
  // 0x4BCD.
  g.Data3 = static_cast<std::uint16_t>(((a >> 48) & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<std::uint8_t>(b >> (8 * i));
  // The two top bits become binary 10, the standard GUID variant: 0xFF becomes 0xBF, and 0x00
  // becomes 0x80.
  g.Data4[0] = static_cast<std::uint8_t>((g.Data4[0] & 0x3F) | 0x80);
  return SRepOID_(g);
}

// Formats in two passes: the first only measures, the second writes into a buffer with one extra
// byte for the terminator, which the final resize cuts off. The format must take no more than
// three %s arguments. A negative result from the measuring pass gives an empty string.
SString Printf(const char* format, const SString& a, const SString& b, const SString& c) {
  const std::string fa = a.ToUtf8(), fb = b.ToUtf8(), fc = c.ToUtf8();
  const int n = std::snprintf(nullptr, 0, format, fa.c_str(), fb.c_str(), fc.c_str());
  std::string out(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, fa.c_str(), fb.c_str(), fc.c_str());
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return SString(out);
}

SString DispidMessage(const char* op, LONG id, const SString& text) {
  // The longest operation name passed here, GetAttributeDefault, makes a head of 66 characters
  // plus the terminator, so 96 is enough; a longer name would be cut by snprintf, not overrun the
  // buffer.
  char head[96];
  std::snprintf(head, sizeof head, "SSymPictureFileMem::%s(dispid = 0x%.8X, ...) ", op, static_cast<unsigned>(id));
  return SString(head) + text;
}

SRepVariant StringValue(const SString& v) {
  SRepVariant r;
  // The limit matches the 254 of the Name entry in the property table, so a name of 300 characters
  // keeps its first 254. Reads and writes of the name both pass through here.
  r.SetSTRING(v.Left(254));
  return r;
}
SRepVariant OidValue(const GUID& g) {
  SRepVariant r;
  r.SetOID(SRepOID_(g));
  return r;
}
SRepVariant BinaryValue(const SBlob& b) {
  SRepVariant r;
  r.SetBINARY(b.GetBytes());
  return r;
}
}  // namespace

// ---- SSymPictureFileMem -------------------------------------------------------------------------------
SPropertyEntry SSymPictureFileMem::propertyEntries[] = {
    {A::Name, 254, SRepVT_STRING, &SRepFieldOf<&SSymPictureFileMem::m_strName, SRepVT_STRING>::field, 0, nullptr,
     nullptr},
    {A::PictureID, 0, SRepVT_OID, &SRepFieldOf<&SSymPictureFileMem::m_pictureId, SRepVT_OID>::field, 0, nullptr,
     nullptr},
    {A::PictureType, 0, SRepVT_LONG, &SRepFieldOf<&SSymPictureFileMem::m_nPictureType, SRepVT_LONG>::field, 0,
     nullptr, nullptr},
    {A::Path, 0, SRepVT_TEXT, &SRepFieldOf<&SSymPictureFileMem::m_strPath, SRepVT_TEXT>::field, 0, nullptr, nullptr},
    {0, 0, 0, nullptr, 0, nullptr, nullptr}};
// The base map is reached through a function, so its address is asked for when the chain is
// walked. The all-zero entry ends the table above and must stay last.
const SPropertyMap SSymPictureFileMem::propertyMap = {[]() { return &SRepObject::propertyMap; },
                                                      SSymPictureFileMem::propertyEntries};

SSymPictureFileMem::SSymPictureFileMem(ISRepSession* session)
    : SRepObjectBaseImpl(CLSID_SSymPictureFile, session), m_objectId(NewObjectId()) {}

// A copy is an object of its own and gets a new object identifier. The attribute fields are not
// copied here; the copy constructor of SSymPictureFile fills them.
SSymPictureFileMem::SSymPictureFileMem(const SSymPictureFileMem& source)
    : SRepObjectBaseImpl(source), m_objectId(NewObjectId()) {}

SSymPictureFileMem::~SSymPictureFileMem() = default;

const SAttrEditorMap* SSymPictureFileMem::GetAttrEditorMap() const { return &SSymPictureFileRegistry::attrEditorMap; }

SRepRegistry* SSymPictureFileMem::GetRegistry() const {
  static SRepRegistry* registry = SRepRegistry::Find(CLSID_SSymPictureFile);
  // A first lookup that found nothing is not final: each later call tries again until the class is
  // found, and from then on the cached pointer is used.
  if (!registry) registry = SRepRegistry::Find(CLSID_SSymPictureFile);
  return registry;
}

HRESULT SSymPictureFileMem::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_SSymPictureFile;
  return S_OK;
}

bool SSymPictureFileMem::IsKindOf(REFCLSID clsid) {
  return clsid == CLSID_SSymPictureFile || clsid == CLSID_SRepObject || clsid == CLSID_SRepObjectBase;
}

DWORD SSymPictureFileMem::GetAttributeFlags(LONG id) {
  switch (id) {
    case A::Name: return 0x38;
    case A::PictureID: return 0x800;
    case A::PictureType:
    case A::Path: return 0x28;
    default: return 0;
  }
}

DWORD SSymPictureFileMem::GetAttributeType(LONG id) {
  switch (id) {
    case A::Name: return 0x900FE;
    case A::PictureID: return 0x10000;
    case A::PictureType: return 0x30000;
    case A::Path: return 0xA0000;
    case A::Content: return 0xB0000;
    default: return 0;
  }
}

// Answers with S_OK or S_FALSE. Both are success codes, so a caller must compare with S_OK and not
// use SUCCEEDED. Identifiers outside the fixed list may still exist as dynamic members; -1 is
// turned down before either is asked.
HRESULT SSymPictureFileMem::HasAttribute(LONG id) {
  static constexpr LONG kOwn[] = {0x01000001, SymAttr::Name, 0x01000006, 0x0100000A, 0x0100000C, SymAttr::CDAT, 0x01000011,
                                  SymAttr::MDAT, 0x01000013, 0x01000014, 0x01000019, 0x0100001B, 0x0100003F, 0x0100004D,
                                  0x01000063, 0x01000064, 0x01000067, 0x01000070, 0x01000080, 0x010000F7, 0x02000028,
                                  0x040001AB, 0x04000341, 0x04000342, A::PictureID, A::PictureType, A::Path,
                                  A::Content};
  if (id == -1) return S_FALSE;
  if (std::find(std::begin(kOwn), std::end(kOwn), id) != std::end(kOwn)) return S_OK;
  return HasDynamicMember(id) ? S_OK : S_FALSE;
}

HRESULT SSymPictureFileMem::HasCollection(LONG id) {
  static constexpr LONG kOwn[] = {0x0480001F, 0x0480019F, 0x04800311, 0x04800312, A::Model};
  if (std::find(std::begin(kOwn), std::end(kOwn), id) != std::end(kOwn)) return S_OK;
  // An identifier with none of these bits is refused without asking the base class. 0x01000001
  // gives 0 and stops here; 0x04800001 gives 0x04000000 and goes on to the base.
  if ((id & 0x040D0000) == 0) return S_FALSE;
  return SRepObjectBaseImpl::HasCollection(id);
}

// The body runs inside a reporting scope, which turns a throw into a failure code and uses the
// lambda to put the operation and attribute identifier in front of the message. The argument
// checks come first and are answered without a report.
HRESULT SSymPictureFileMem::GetAttribute(LONG id, SRepVariant* value) {
  if (!value) return E_POINTER;
  if (id == -1) return E_FAIL;
  return KvReportingScope(
      __PRETTY_FUNCTION__, __FILE__, __LINE__, [id](const SString& t) { return DispidMessage("GetAttribute", id, t); },
      [&]() -> HRESULT {
        switch (id) {
          // Name, type, path and content are read through the hooks, so a held record's values are
          // answered in place of the stored fields. The picture identifier comes straight from its
          // field, as no record value overrides it.
          case A::Name: {
            SString name;
            const HRESULT hr = DoGetName(name);
            if (FAILED(hr)) return hr;
            *value = StringValue(name);
            return S_OK;
          }
          case A::PictureID: *value = OidValue(m_pictureId.id); return S_OK;
          case A::PictureType: value->SetLONG(DoGetPictureType()); return S_OK;
          case A::Path: {
            SString path;
            const HRESULT hr = DoGetPath(path);
            if (FAILED(hr)) return hr;
            value->SetTEXT(path);
            return S_OK;
          }
          case A::Content: {
            SBlob content;
            // A content that could not be produced is an error of the read,
            // never an empty picture.
            const HRESULT hr = DoGetContent(content);
            if (FAILED(hr)) return hr;
            *value = BinaryValue(content);
            return S_OK;
          }
          case A::ObjectId: *value = OidValue(m_objectId.id); return S_OK;
          default: return SRepObjectBaseImpl::GetAttribute(id, value);
        }
      });
}

HRESULT SSymPictureFileMem::SetAttribute(LONG id, const SRepVariant& value) {
  if (id == -1) return E_FAIL;
  return KvReportingScope(
      __PRETTY_FUNCTION__, __FILE__, __LINE__, [id](const SString& t) { return DispidMessage("SetAttribute", id, t); },
      [&]() -> HRESULT {
        switch (id) {
          case A::Name: {
            // Either string type is accepted, but the value is stored as SRepVT_STRING and cut to
            // the length limit.
            if (value.GetType() != SRepVT_STRING && value.GetType() != SRepVT_TEXT) return DISP_E_TYPEMISMATCH;
            return SRepObjectBaseImpl::SetAttribute(id, StringValue(value.GetSTRING()));
          }
          case A::Content: {
            // An empty variant is accepted and stands for zero bytes; a value of any type but
            // binary is refused before the content is touched.
            if (value.GetType() != SRepVT_BINARY && !value.IsEmpty()) return DISP_E_TYPEMISMATCH;
            const std::vector<BYTE> bytes = value.IsEmpty() ? std::vector<BYTE>() : value.GetBINARY();
            // Ends in SetContent of the final class, so a generic write gets the same comparison,
            // decoding and notification as a direct call.
            return DoSetContent(SBlob(bytes));
          }
          case A::ObjectId: return SREP_E_READONLY;
          default: return SRepObjectBaseImpl::SetAttribute(id, value);
        }
      });
}

HRESULT SSymPictureFileMem::GetAttributeDefault(LONG id, SRepVariant* value) {
  if (!value) return E_POINTER;
  if (id == -1) return E_FAIL;
  return KvReportingScope(
      __PRETTY_FUNCTION__, __FILE__, __LINE__,
      [id](const SString& t) { return DispidMessage("GetAttributeDefault", id, t); }, [&]() -> HRESULT {
        static const SRepVariant nameDefault = StringValue(SString());
        static const SRepVariant typeDefault = SRepVariant::Long(0);
        switch (id) {
          case A::Name: *value = nameDefault; return S_OK;
          case A::PictureType: *value = typeDefault; return S_OK;
          case A::Path: value->SetTEXT(SString()); return S_OK;
          case A::Content: value->SetBINARY({}); return S_OK;
          // Unlike the other defaults handled here, this one returns S_FALSE along with the null
          // identifier, so SUCCEEDED alone does not tell them apart.
          case A::PictureID: *value = OidValue(GUID_NULL); return S_FALSE;
          default: return SRepObjectBaseImpl::GetAttributeDefault(id, value);
        }
      });
}

// ---- SSymPictureFileImpl: content ----------------------------------------------------------------------
HRESULT SSymPictureFileImpl::GetContent(SBlob& out) const {
  // Cleared first, so that an object without a record, or a record without a picture, answers S_OK
  // with empty content.
  out.Empty();
  SPictureInfo* p = m_pPicture;
  if (!p) return S_OK;
  // The hooks are not const, although they only read here.
  auto* self = const_cast<SSymPictureFileImpl*>(this);
  SString name, path;
  self->DoGetName(name);
  self->DoGetPath(path);
  const LONG type = self->DoGetPictureType();
  const HRESULT hr = KvReportingScope(
      __PRETTY_FUNCTION__, __FILE__, __LINE__,
      [&](const SString& t) { return Printf("Getting content of picture file %s.\r\nPath=%s%s", name, path, t); },
      [&]() -> HRESULT {
        // Must come before the picture and the original bytes are asked for, since a record may
        // have been given bytes without having been decoded yet, as PutContent does for state 0.
        p->Prepare();
        if (!p->GetPicture()) return S_OK;
        // Original bytes win over encoding, so content that was set comes back unchanged. The
        // encoders below serve only records that hold a picture without such bytes.
        if (!p->GetOriginalData().IsEmpty()) {
          out = p->GetOriginalData();
          return S_OK;
        }
        SOutputGlobal memory;
        SOutputBinaryStream stream(memory);
        switch (type) {
          case SPictureInfo::ptMetaFile: {
            SMetaFile* mf = p->GetMetaFileW(1);
            if (!mf) throw SEIOException(SString("the record holds no metafile"), __PRETTY_FUNCTION__, __FILE__, __LINE__);
            stream << *mf;
            break;
          }
          case SPictureInfo::ptBitmap: {
            Gdiplus::Bitmap* bitmap = p->GetBitmap(1);
            if (!bitmap) throw SEIOException(SString("the record holds no bitmap"), __PRETTY_FUNCTION__, __FILE__, __LINE__);
            // The image is saved to a path, so the PNG goes through a temporary file and is read
            // back into a blob. This case returns by itself because nothing is written to the
            // memory stream.
            STempFile file(SString("png"));
            if (!SBitmapPlus::Save(bitmap, file.GetPath(), SString("image/png")))
              throw SEIOException(SString("PNG not written"), __PRETTY_FUNCTION__, __FILE__, __LINE__);
            SBlob png;
            if (!png.ReadFromFile(file.GetPath()))
              throw SEIOException(SString("PNG not read back"), __PRETTY_FUNCTION__, __FILE__, __LINE__);
            file.Delete();
            out = png;
            return S_OK;
          }
          case SPictureInfo::ptIcon:
          case SPictureInfo::ptCursor: {
            // The serialized image form, which PutContent reads back (a bare
            // image-present flag could not be).
            const bool icon = type == SPictureInfo::ptIcon;
            const SImageFile* file = icon ? static_cast<SImageFile*>(p->GetIcon(1)) : p->GetCursor(1);
            const std::vector<KvIconEntry>* entries = file ? file->GetEntries() : nullptr;
            if (!entries || entries->empty())
              throw SEIOException(SString("the record holds no image"), __PRETTY_FUNCTION__, __FILE__, __LINE__);
            const int pick = KvPickIconEntry(*entries, 4096, 4096, 32);
            // A negative pick falls back to the first entry: -1 becomes index 0, which exists
            // because an empty list was refused above.
            const KvIconEntry& e = (*entries)[static_cast<std::size_t>(std::max(pick, 0))];
            SImageData data;
            data.flags = icon ? 1 : 2;
            data.hotX = e.hotX;
            data.hotY = e.hotY;
            data.image = e.image;
            stream << data;
            break;
          }
          default: break;
        }
        out = memory.GetBlob();
        return S_OK;
      });
  if (FAILED(hr)) out.Empty();
  return hr;
}

// Works in this order: settle the picture identifier, reuse a record already known under it, else
// decode the bytes by type and add a new record. The held pointer is assigned only at the
// successful ends, so a throw or failure code on the way leaves the earlier record in place.
HRESULT SSymPictureFileImpl::PutContent(const SBlob& content) {
  SSymPictureManager manager;
  SString name, path;
  // Read before anything changes, because these values come from the record held now; they label
  // the error messages and are handed to a new record.
  DoGetName(name);
  DoGetPath(path);
  return KvReportingScope(
      __PRETTY_FUNCTION__, __FILE__, __LINE__,
      [&](const SString& t) { return Printf("Setting content of picture file %s.\r\nPath=%s %s", name, path, t); },
      [&]() -> HRESULT {
        GUID id = m_pictureId.id;
        // A picture file without a picture identifier takes its own object identifier. It is
        // stored through the base class as an attribute change, before the content is looked at.
        if (id == GUID_NULL) {
          id = m_objectId.id;
          const HRESULT set = SRepObjectBaseImpl::SetAttribute(A::PictureID, OidValue(id));
          if (FAILED(set)) return set;
        }
        auto invalid = [](const char* what) {
          return SEIOException(SString(what), __PRETTY_FUNCTION__, __FILE__, __LINE__, static_cast<DWORD>(E_FAIL));
        };
        SPictureInfo* made = nullptr;
        if (SPictureInfo* found = manager.GetPictureInfo(id)) {
          // In this state the bytes are handed over without a trial decode; the next Prepare, for
          // example in GetContent, works on them.
          if (found->GetState() == 0) {
            found->SetOriginalData(content);
          } else if (!content.IsEmpty() && !(found->GetOriginalData() == content)) {
            // New bytes for a loaded picture replace it (for every user of
            // the record) once they are known to decode; bytes that do not
            // are refused and the picture stays.
            SPictureInfo trial(found->GetType(), SString(), 0, SString(), content);
            // The trial is a separate object of the record's own type, so a throw here has changed
            // neither the shared record nor the held pointer.
            if (!trial.Prepare()) throw invalid("the content is not a picture of the record's type");
            found->SetOriginalData(content);
            found->Prepare();
          } else {
            // Reached with empty content or with the bytes the record already has. The record
            // keeps its bytes, so empty content does not clear a loaded picture.
            found->Prepare();
          }
          m_pPicture = found;
          return S_OK;
        }
        // Only when no record is known under the identifier does empty content drop the held one.
        // S_FALSE reports that no record is held now.
        if (content.IsEmpty()) {
          m_pPicture = nullptr;
          return S_FALSE;
        }
        const SBlob work = content;
        const LONG type = DoGetPictureType();
        bool raw;
        {
          // The data pointer is used only while this lock lives; the block ends the lock before
          // the decoders open the same blob.
          SBlobReadLock lock(work);
          raw = SSymPictureContent::IsRawForm(type, lock.GetData(), lock.GetSize());
        }
        // Bitmaps always take this branch, whatever their bytes. An icon of 68 bytes or a metafile
        // of 108 is too short for it and is read as a stream form below.
        if (raw) {
          switch (type) {
            case SPictureInfo::ptMetaFile: {
              auto* mf = new SMetaFile(work);
              if (!mf->IsValid()) {
                // Until the manager is given the object it belongs to this code, so a failed check
                // must delete it before throwing. The bitmap and icon cases follow the same rule.
                delete mf;
                throw invalid("the bytes are not a metafile");
              }
              made = manager.AddMetaFile(mf, path, 0, name, content);
              break;
            }
            case SPictureInfo::ptBitmap: {
              Gdiplus::Bitmap* bm = SBitmapPlus::CreateBitmap(work);
              // Tests for null before asking for the status; deleting a null pointer afterwards
              // does nothing.
              if (!bm || bm->GetLastStatus() != Gdiplus::Ok) {
                delete bm;
                throw invalid("the bytes are not an image");
              }
              made = manager.AddBitmap(bm, path, 0, name, content);
              break;
            }
            case SPictureInfo::ptIcon:
            case SPictureInfo::ptCursor: {
              // The load is tested: bytes that are no icon or cursor make no record.
              SImageFile* file = type == SPictureInfo::ptIcon ? static_cast<SImageFile*>(new SIconFile)
                                                               : static_cast<SImageFile*>(new SCursorFile);
              if (!file->LoadImageW(work)) {
                delete file;
                throw invalid(type == SPictureInfo::ptIcon ? "the bytes are not an icon" : "the bytes are not a cursor");
              }
              // The casts match the class created above because both follow from the same type
              // value, which does not change in between.
              made = type == SPictureInfo::ptIcon ? manager.AddIcon(static_cast<SIconFile*>(file), path, 0, name, content)
                                                  : manager.AddCursor(static_cast<SCursorFile*>(file), path, 0, name,
                                                                      content);
              break;
            }
            default: break;
          }
        } else if (type == SPictureInfo::ptMetaFile || type == SPictureInfo::ptIcon ||
                   type == SPictureInfo::ptCursor) {
          // Every variant takes name, identifier and message text in this order, as the Printf
          // call below relies on.
          const char* format = type == SPictureInfo::ptMetaFile ? "Invalid new metafile content for picture file %s, oid=%s %s"
                               : type == SPictureInfo::ptIcon   ? "Invalid new icon content for picture file %s, oid=%s %s"
                                                                : "Invalid cursor content for picture file %s, oid=%s %s";
          const SString oid = SRepOID_(id).ToString();
          // This inner scope reports a decoding failure with the identifier in the message. The
          // failure comes back as a code, which is returned below before the held pointer is
          // assigned.
          const HRESULT hr = KvReportingScope(
              __PRETTY_FUNCTION__, __FILE__, __LINE__, [&](const SString& t) { return Printf(format, name, oid, t); },
              [&]() -> HRESULT {
                SInputGlobal memory(work);
                SInputBinaryStream stream(memory);
                if (type == SPictureInfo::ptMetaFile) {
                  // Held by a unique_ptr because reading the stream may throw; release passes the
                  // object on only after it has proved valid.
                  auto mf = std::make_unique<SMetaFile>();
                  stream >> *mf;
                  if (!mf->IsValid()) throw invalid("no metafile in the content");
                  made = manager.AddMetaFile(mf.release(), path, 0, name, content);
                } else if (type == SPictureInfo::ptIcon) {
                  SIcon icon;
                  stream >> icon;
                  if (!icon.GetIcon()) throw invalid("no icon in the content");
                  made = manager.AddIcon(new SIconFile(icon.GetIcon()), path, 0, name, content);
                } else {
                  SCursor cursor;
                  stream >> cursor;
                  if (!cursor.GetSafeHandle()) throw invalid("no cursor in the content");
                  made = manager.AddCursor(new SCursorFile(cursor.GetSafeHandle()), path, 0, name, content);
                }
                return S_OK;
              });
          if (FAILED(hr)) return hr;
        }
        // Gives the new record the identifier searched for at the top, so that a later PutContent
        // finds it there and does not add a second one.
        if (made) made->SetID(id);
        // For a type outside the four handled ones nothing was made: the held record is dropped
        // and S_FALSE returned.
        m_pPicture = made;
        return made ? S_OK : S_FALSE;
      });
}

// ---- SSymPictureFile ----------------------------------------------------------------------------------------
SSymPictureFile::SSymPictureFile(ISRepSession* session) : SRepObjectFace(session) { ++g_liveCount; }

SSymPictureFile::SSymPictureFile(const SSymPictureFile& source) : SRepObjectFace(source) {
  ++g_liveCount;
  // The getters are not const. Through them the copy takes the values in effect, which are the
  // record's if the source holds one, and writes them straight into its fields without attribute
  // changes.
  auto& src = const_cast<SSymPictureFile&>(source);
  src.GetName(m_strName);
  src.GetPictureID(m_pictureId.id);
  m_nPictureType = src.GetPictureType();
  src.GetPath(m_strPath);
  // Source and copy share one record under the same picture identifier. The usage count starts at
  // 0, since the source's users do not use the copy.
  m_pPicture = src.m_pPicture;
  m_nUsage = 0;
}

SSymPictureFile::~SSymPictureFile() { --g_liveCount; }

LONG SSymPictureFile::GetLiveCount() { return g_liveCount.load(); }
bool SSymPictureFile::WasCreated() { return g_created; }

SSymPictureFile* SSymPictureFile::FromInterface(IUnknown* unk) {
  // Gives null for a repository object of another class, which CreateInstance answers with
  // E_INVALIDARG.
  return dynamic_cast<SSymPictureFile*>(SRepObject::FromInterface(unk));
}

HRESULT SSymPictureFile::CreateInstance(ISRepObject** out, ISRepSession* session, ISRepObject* source) {
  if (!out) return E_POINTER;
  *out = nullptr;
  static SRepRegistry* registry = SRepRegistry::Find(CLSID_SSymPictureFile);
  (void)registry;
  SSymPictureFile* copyOf = nullptr;
  if (source) {
    copyOf = FromInterface(source);
    if (!copyOf) return E_INVALIDARG;
  }
  SSymPictureFile* made = nullptr;
  try {
    // Copying ignores the session argument at this point; a session that was passed is set below
    // in both cases.
    made = copyOf ? new SSymPictureFile(*copyOf) : new SSymPictureFile(session);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Taken before the setup calls, so that references they take and drop cannot destroy the object.
  // On failure the Release below destroys it if no one else holds it; on success this reference
  // becomes the caller's.
  made->AddRef();
  HRESULT hr = S_OK;
  if (session) hr = made->SetSession(session);
  if (SUCCEEDED(hr)) hr = made->FinalConstruct();
  if (FAILED(hr)) {
    made->Release();
    return hr;
  }
  g_created = true;
  *out = made->Face();
  return S_OK;
}

HRESULT SSymPictureFile::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // These share one pointer, the face, so asking for IUnknown gives the same address each time, as
  // COM identity requires. The SRepObjectMem identifiers give the SRepObject base instead, and a
  // caller must cast accordingly.
  if (iid == IID_ISSymPictureFile || iid == IID_ISRepObject || iid == IID_ISRepObjectBase || iid == IID_IUnknown) {
    *ppv = Face();
  } else if (iid == IID_SRepObjectMem || iid == IID_SRepObjectMem2 || iid == IID_SRepObjectMem3) {
    *ppv = static_cast<SRepObject*>(this);
  } else if (iid == IID_ISRepSession || iid == IID_SRepSessionImpl) {
    SRepSession* s = GetSessionImpl();
    if (!s) return E_NOINTERFACE;
    // The reference belongs to the session that answers, so this returns without reaching the
    // AddRef on this object at the end. The base class call below returns early in the same way.
    return static_cast<ISRepSession*>(s)->QueryInterface(iid, ppv);
  } else {
    return SSymPictureFileImpl::QueryInterface(iid, ppv);
  }
  AddRef();
  return S_OK;
}

HRESULT SSymPictureFile::GetCollection(LONG id, ISRepClassCol** out) {
  if (id == -1) {
    if (out) *out = nullptr;
    return E_INVALIDARG;
  }
  return SSymPictureFileImpl::GetCollection(id, out);
}

HRESULT SSymPictureFile::Delete() {
  // Holds the object through the base class's Delete, which may drop the last other reference. The
  // result is kept in a local because no member may be touched after Release.
  AddRef();
  const HRESULT hr = SSymPictureFileImpl::Delete();
  Release();
  return hr;
}

HRESULT SSymPictureFile::GetName(SString& out) {
  // While a record is held, its name hides the stored one, so a SetName changes the stored field
  // but not what is answered here. Type and path follow the same rule.
  out = m_pPicture ? m_pPicture->GetName() : m_strName;
  return S_OK;
}
HRESULT SSymPictureFile::SetName(const SString& name) { return SSymPictureFileMem::SetAttribute(A::Name, StringValue(name)); }
HRESULT SSymPictureFile::GetPictureID(GUID& out) {
  out = m_pictureId.id;
  return S_OK;
}
// Changes the stored identifier only; the held record stays as it is, and the next PutContent
// searches under the new identifier.
HRESULT SSymPictureFile::SetPictureID(const GUID& id) { return SSymPictureFileMem::SetAttribute(A::PictureID, OidValue(id)); }
LONG SSymPictureFile::GetPictureType() { return m_pPicture ? m_pPicture->GetType() : m_nPictureType; }
HRESULT SSymPictureFile::SetPictureType(LONG type) {
  return SSymPictureFileMem::SetAttribute(A::PictureType, SRepVariant::Long(type));
}
HRESULT SSymPictureFile::GetPath(SString& out) {
  out = m_pPicture ? m_pPicture->GetFileName() : m_strPath;
  return S_OK;
}
HRESULT SSymPictureFile::SetPath(const SString& path) {
  return SSymPictureFileMem::SetAttribute(A::Path, SRepVariant::Text(path));
}

HRESULT SSymPictureFile::SetContent(const SBlob& content) {
  SBlob current;
  // Equal content ends here with S_FALSE and no notification, which includes setting empty content
  // when no record is held. If the present content cannot be read, the new content is still tried.
  if (SUCCEEDED(SSymPictureFileImpl::GetContent(current)) && current == content) return S_FALSE;
  // Stored at once, with no record: after what a lockout holds back.
  if (SRepSession* session = GetSessionImpl()) session->MakeLockoutPending();
  const HRESULT hr = PutContent(content);
  // Passes on failures and also S_FALSE, so the change notification is sent only when a record is
  // held afterwards.
  if (hr != S_OK) return hr;
  _PostSetAttribute(A::Content);
  return S_OK;
}

void SSymPictureFile::SetPicture(SPictureInfo* picture) {
  // Stored at once, with no record: after what a lockout holds back.
  if (SRepSession* session = GetSessionImpl()) session->MakeLockoutPending();
  // Stored without taking ownership, so the record must live as long as it is used here. The usage
  // count restarts, as it belonged to the picture held before.
  m_pPicture = picture;
  m_nUsage = 0;
}

LONG SSymPictureFile::DecRefCount() {
  // Stops at 0, so surplus calls do not make the count negative. This count is separate from the
  // COM references, and reaching 0 releases nothing.
  if (m_nUsage >= 1) --m_nUsage;
  return m_nUsage;
}

HRESULT SSymPictureFile::GetModelCollection(ISRepClassCol** out) { return GetCollection(A::Model, out); }

void SSymPictureFile::OnCollectionInsert(LONG id, ISRepObject* other, int pos) {
  if (!other) return;
  // An insertion into the model collection also reports the update attribute, before the base
  // class handles the insertion; a null object triggers neither.
  if (id == A::Model) OnUpdateAttribute(A::ModelUpdate);
  SSymPictureFileImpl::OnCollectionInsert(id, other, pos);
}

HRESULT SSymPictureFile::DoCommand(LONG command) {
  // The job is looked up by the decimal command number followed by a fixed suffix, so command 7
  // gives a name starting with "7:". The base class sees the command only if the job does not run.
  const SJob job(SString::FromInt(command) + SString(":{2B975AA0-A490-11D1-A8B7-006097355D43}"), SString());
  if (job.Run()) return S_OK;
  return SSymPictureFileImpl::DoCommand(command);
}

KV_SYM_REGISTER(SSymPictureFile, &SSymPictureFile::CreateInstance);
