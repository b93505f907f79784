/*
 * Holds an OOXML package in memory as a list of named parts and moves it to and from zip bytes
 * through libzip. Open checks and inflates the parts up front, while Create starts empty; both set
 * the label that opens later error messages. entries_ keeps the parts in order and index_ maps a
 * name to its position there, so a change to one must be matched in the other. Save writes the
 * parts in list order.
 */
#include "platform/excel/Package.h"

#include <algorithm>

#include <zip.h>

#include <cassert>
#include <memory>

#include "platform/excel/ExcelError.h"

namespace rv {

TPackageLimits& DefaultPackageLimits() {
  static TPackageLimits limits;
  return limits;
}

// The reference is writable and shared by the whole process. Save clamps the value to 1..9 when it
// writes, so 0 counts as 1 and 20 as 9.
int& PackageDeflateLevel() {
  static int level = 1;
  return level;
}

namespace {

struct TZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct TFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

[[noreturn]] void Fail(const std::string& label, const std::string& what) {
  throw EExcelError(label + ": " + what);
}

// Reads one entry, never more than its declared size: a lying header (an
// inflate bomb) is caught by the extra byte the read would return.
std::string ReadEntry(zip_t* z, zip_uint64_t index, zip_uint64_t declared, const std::string& where) {
  std::unique_ptr<zip_file_t, TFileCloser> f(zip_fopen_index(z, index, 0));
  if (!f) Fail(where, std::string("cannot be read: ") + zip_strerror(z));
  std::string bytes(static_cast<std::size_t>(declared), '\0');
  zip_uint64_t done = 0;
  // zip_fread may return fewer bytes than asked for, so reading goes on until the declared size is
  // reached.
  while (done < declared) {
    const zip_int64_t n = zip_fread(f.get(), bytes.data() + done, declared - done);
    if (n < 0) Fail(where, std::string("is damaged: ") + zip_file_strerror(f.get()));
    if (n == 0) Fail(where, "is shorter than its declared size");
    done += static_cast<zip_uint64_t>(n);
  }
  char extra;
  const zip_int64_t more = zip_fread(f.get(), &extra, 1);
  if (more < 0) Fail(where, std::string("is damaged: ") + zip_file_strerror(f.get()));
  if (more > 0) Fail(where, "inflates beyond its declared size");
  return bytes;
}

}  // namespace

void CheckEntryName(std::string_view name, const std::string& label) {
  const std::string shown(name);
  if (name.empty() || name.size() > 1024) Fail(label, "an entry name is empty or too long");
  if (name.front() == '/' || name.front() == '\\' || name.find(':') != std::string_view::npos)
    Fail(label, "entry \"" + shown + "\" is not a name inside the package");
  // An embedded zero byte would cut the name short where Save hands c_str() to libzip.
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    Fail(label, "entry \"" + shown + "\" is not a name inside the package");
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    // Whole segments are compared, so a/../b is refused while a..b is an ordinary name.
    const std::string_view seg = name.substr(start, end - start);
    if (seg == "." || seg == "..") Fail(label, "entry \"" + shown + "\" leaves the package");
    start = end + 1;
  }
}

// Checks run before the work they guard: package size, entry count, then for each part its name,
// declared size, running total and ratio, and only then inflating.
void TOoxmlPackage::Open(std::string_view zipBytes, const std::string& label, const TPackageLimits& limits) {
  entries_.clear();
  index_.clear();
  label_ = label;
  if (zipBytes.size() > limits.MaxPackageBytes)
    Fail(label, "the package is larger than the limit of " + std::to_string(limits.MaxPackageBytes) + " bytes");
  zip_error_t err;
  zip_error_init(&err);
  // The 0 leaves the buffer with the caller: libzip reads zipBytes in place, so they must stay
  // valid until z is released.
  zip_source_t* src = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &err);
  if (!src) Fail(label, "cannot read the package");
  std::unique_ptr<zip_t, TZipCloser> z(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err));
  if (!z) {
    const std::string why = zip_error_strerror(&err);
    // A failed open leaves src with this code, whereas a successful one hands it to z.
    zip_source_free(src);
    zip_error_fini(&err);
    Fail(label, "not a workbook package (" + why + ")");
  }
  zip_error_fini(&err);
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  if (count < 0 || static_cast<zip_uint64_t>(count) > limits.MaxEntries)
    Fail(label, "the package holds more than " + std::to_string(limits.MaxEntries) + " entries");
  std::uint64_t total = 0;
  entries_.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      Fail(label, "entry " + std::to_string(i) + " is damaged");
    const std::string name = st.name;
    if (!name.empty() && name.back() == '/') continue;  // a folder entry
    CheckEntryName(name, label);
    const std::string where = label + ": part " + name;
    if (st.size > limits.MaxEntryBytes)
      Fail(where, "declares " + std::to_string(st.size) + " bytes, over the limit of " +
                      std::to_string(limits.MaxEntryBytes));
    // Each size added has already passed MaxEntryBytes, and the sum is checked at once, so it
    // cannot run far past the total limit.
    total += st.size;
    if (total > limits.MaxTotalBytes)
      Fail(label, "the entries inflate to more than " + std::to_string(limits.MaxTotalBytes) + " bytes");
    // Parts up to 1 MiB are exempt from the ratio. The max avoids dividing by a compressed size of
    // 0; 3000000 bytes stored in 1000 give a ratio of 3000.
    if (st.size > (1u << 20) && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > limits.MaxInflateRatio)
      Fail(where, "inflates more than " + std::to_string(limits.MaxInflateRatio) + " times");
    if (index_.count(name)) Fail(label, "entry \"" + name + "\" appears twice");
    index_.emplace(name, entries_.size());
    entries_.push_back({name, ReadEntry(z.get(), static_cast<zip_uint64_t>(i), st.size, where)});
  }
}

void TOoxmlPackage::Create(const std::string& label) {
  entries_.clear();
  index_.clear();
  label_ = label;
}

// Writes the archive into a memory source and reads it back. The part data is compressed and
// written only in zip_close, so the bytes can be fetched only after it succeeds.
std::string TOoxmlPackage::Save() const {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!src) throw EExcelError(label_ + ": cannot make a package in memory");
  // Closing the archive gives up its reference to src. The extra one taken here, released by
  // holder, keeps the written bytes alive for reading.
  zip_source_keep(src);
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> holder(src, &zip_source_free);
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  zip_error_fini(&err);
  if (!z) throw EExcelError(label_ + ": cannot make a package in memory");
  for (const TEntry& e : entries_) {
    // The source points at e.Bytes without copying, so the entries must stay unchanged until
    // zip_close has read them.
    zip_source_t* part = zip_source_buffer(z, e.Bytes.data(), e.Bytes.size(), 0);
    const zip_int64_t at = part ? zip_file_add(z, e.Name.c_str(), part, ZIP_FL_ENC_UTF_8) : -1;
    if (at < 0) {
      // zip_file_add takes over part only when it succeeds.
      if (part) zip_source_free(part);
      const std::string why = zip_strerror(z);
      zip_discard(z);
      throw EExcelError(label_ + ": cannot add part " + e.Name + " (" + why + ")");
    }
    zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(std::clamp(PackageDeflateLevel(), 1, 9)));
  }
  if (zip_close(z) != 0) {
    const std::string why = zip_strerror(z);
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(z);
    throw EExcelError(label_ + ": cannot write the package (" + why + ")");
  }
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(src, &st) != 0 || zip_source_open(src) != 0)
    throw EExcelError(label_ + ": cannot read the written package");
  std::string out(static_cast<std::size_t>(st.size), '\0');
  const zip_int64_t n = zip_source_read(src, out.data(), st.size);
  zip_source_close(src);
  // A short read counts as failure, so a truncated package is not returned.
  if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) throw EExcelError(label_ + ": cannot read the written package");
  return out;
}

bool TOoxmlPackage::Has(std::string_view name) const { return index_.count(std::string(name)) != 0; }

// The reference points into entries_, so a later Put, Remove, Open or Create can invalidate it.
const std::string& TOoxmlPackage::Get(std::string_view name) const {
  const auto it = index_.find(std::string(name));
  if (it == index_.end()) throw EExcelError(label_ + ": part " + std::string(name) + " is missing");
  return entries_[it->second].Bytes;
}

// Replacing a part keeps its place in the order, while a new name goes to the end.
void TOoxmlPackage::Put(const std::string& name, std::string bytes) {
  CheckEntryName(name, label_);
  const auto it = index_.find(name);
  if (it != index_.end()) {
    entries_[it->second].Bytes = std::move(bytes);
    return;
  }
  index_.emplace(name, entries_.size());
  entries_.push_back({name, std::move(bytes)});
}

void TOoxmlPackage::Remove(std::string_view name) {
  const auto it = index_.find(std::string(name));
  if (it == index_.end()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Erasing moves each later part down by one, so the stored positions must be rebuilt.
  Reindex();
}

std::vector<std::string> TOoxmlPackage::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const TEntry& e : entries_) names.push_back(e.Name);
  return names;
}

void TOoxmlPackage::Reindex() {
  index_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].Name, i);
}

// A relative target starts from the folder of sourcePart: xl/drawings/drawing1.xml with
// ../media/a.png gives xl/media/a.png. A leading slash starts from the package root instead.
std::string TOoxmlPackage::ResolveTarget(std::string_view sourcePart, std::string_view target) {
  std::vector<std::string> segs;
  std::string_view rest = target;
  if (!rest.empty() && rest.front() == '/') {
    rest.remove_prefix(1);
  } else {
    const std::size_t slash = sourcePart.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view{} : sourcePart.substr(0, slash);
    std::size_t start = 0;
    while (!folder.empty() && start <= folder.size()) {
      std::size_t end = folder.find('/', start);
      if (end == std::string_view::npos) end = folder.size();
      segs.emplace_back(folder.substr(start, end - start));
      start = end + 1;
    }
  }
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view seg = rest.substr(start, end - start);
    if (seg == "..") {
      if (segs.empty()) throw EExcelError("relationship target \"" + std::string(target) + "\" leaves the package");
      segs.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segs.emplace_back(seg);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& s : segs) out += (out.empty() ? "" : "/") + s;
  // An empty result, as when .. removes the only folder and nothing follows, is refused here.
  CheckEntryName(out, "relationship target");
  return out;
}

// ResolveTarget drops the leading slash again, so xl/a.xml comes back unchanged whatever the
// source part.
std::string TOoxmlPackage::RelativeTarget(std::string_view, std::string_view targetPart) {
  // An absolute part name is a valid target from any part.
  return "/" + std::string(targetPart);
}

// xl/workbook.xml gives xl/_rels/workbook.xml.rels, and an empty part gives _rels/.rels, the
// relationships of the package itself.
std::string TOoxmlPackage::RelsPartOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

}  // namespace rv
