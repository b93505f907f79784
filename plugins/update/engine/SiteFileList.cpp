/*
 * Turns the bytes of a downloaded archive into update list entries, in two steps.
 * ReadSignedSiteList unpacks the list and its signature in memory and hands them out only once the
 * signature verifies; LoadSiteList then parses the text. The entries hold numbers into three
 * shared tables, which are read first so that each number can be replaced by its text.
 */
#include "plugins/update/engine/SiteFileList.h"

#include <zip.h>

#include <memory>
#include <vector>

#include "core/xml/XmlDom.h"
#include "core/xml/XmlReader.h"
#include "platform/win/SignedFileList.h"

namespace rv {
namespace {

// files.xml and its signature are small; a bigger entry is no list.
constexpr zip_uint64_t kMaxEntryBytes = 16u << 20;

using TZip = std::unique_ptr<zip_t, void (*)(zip_t*)>;

// The size comes from the archive's directory and is checked against the bound before the buffer
// is allocated. An entry without a known size counts as missing.
std::string ReadEntry(zip_t* archive, const char* name) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(archive, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    throw EUpdateListError(std::string("The update list has no ") + name);
  if (st.size > kMaxEntryBytes) throw EUpdateListError(std::string("The update list's ") + name + " is too large");
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive, name, 0), &zip_fclose);
  if (!file) throw EUpdateListError(std::string("The update list's ") + name + " cannot be read");
  std::string bytes(static_cast<std::size_t>(st.size), '\0');
  // A short read and the error value -1 both differ from the expected size, so a partly read entry
  // never gets out.
  if (zip_fread(file.get(), bytes.data(), st.size) != static_cast<zip_int64_t>(st.size))
    throw EUpdateListError(std::string("The update list's ") + name + " cannot be read");
  return bytes;
}

std::vector<std::string> ReadTable(const TNorvXMLNode& root, std::string_view table, std::string_view entry) {
  std::vector<std::string> values;
  const TNorvXMLNode* node = root.FindChild(table);
  if (!node) return values;
  for (int i = 0; i < node->ChildCount(); ++i) {
    const TNorvXMLNode* child = node->GetChildNode(i);
    if (child && child->IsNamed(entry)) values.push_back(child->GetAttribute("value", "???"));
  }
  return values;
}

// The whole text must be a number: "12x" is refused because only 2 of its 3 characters are used.
// The answer refers into table, which must outlive it.
const std::string& TableEntry(const std::vector<std::string>& table, const TNorvXMLNode& file, std::string_view attr) {
  const std::string text = file.GetAttribute(attr);
  std::size_t used = 0;
  long long number = -1;
  try {
    number = std::stoll(text, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  // Empty text needs its own test: stoll throws, used becomes 0, and 0 equals the text's size.
  if (text.empty() || used != text.size())
    throw EUpdateListError("'" + text + "' is not a valid integer value");
  if (number < 0 || static_cast<std::size_t>(number) >= table.size())
    throw EUpdateListError("List index out of bounds (" + text + ")");
  return table[static_cast<std::size_t>(number)];
}

}  // namespace

TSignedSiteList ReadSignedSiteList(const std::string& zipBytes, const std::string& publicKeyFile) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 keeps ownership with the caller: libzip reads zipBytes in place, so the string must
  // outlive the archive.
  zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
  if (!source) throw EUpdateListError("The update list cannot be read");
  TZip archive(zip_open_from_source(source, ZIP_RDONLY, &error), [](zip_t* z) { zip_discard(z); });
  if (!archive) {
    // An opened archive owns its source; only after a failed open must the source be freed here.
    zip_source_free(source);
    zip_error_fini(&error);
    throw EUpdateListError("The update list is not a zip archive");
  }
  TSignedSiteList list;
  list.Xml = ReadEntry(archive.get(), kSignedListName);
  list.Signature = ReadEntry(archive.get(), kSignedListSignatureName);
  std::string why;
  if (!VerifyEd25519Signature(list.Xml, list.Signature, publicKeyFile, why))
    throw EUpdateListError("The update list is not signed by the update site: " + why);
  return list;
}

void LoadSiteList(const std::string& xml, TRVUpdateFileList& list) {
  list.Clear();
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.DomOptions = roIncludeEmptyTags;  // an entry without "value" still takes its number
  try {
    reader.ParseString(xml);
    if (!reader.CurrentElement().empty()) throw EUpdateListError("the element " + reader.CurrentElement() + " is not closed");
  } catch (const std::exception& e) {  // the reader's own errors and the unclosed element
    throw EUpdateListError(std::string("The update list is not valid XML: ") + e.what());
  }
  const TNorvXMLNode* root = reader.Dom().DocumentElement();
  if (!root || !root->IsNamed("Filelist")) throw EUpdateListError("The update list has no Filelist");
  const auto paths = ReadTable(*root, "Paths", "Path");
  const auto urls = ReadTable(*root, "URLs", "URL");
  const auto exts = ReadTable(*root, "Extensions", "Extension");
  const TNorvXMLNode* files = root->FindChild("Files");
  // A list without a Files element is an empty list, not an error.
  if (!files) return;
  for (int i = 0; i < files->ChildCount(); ++i) {
    const TNorvXMLNode* node = files->GetChildNode(i);
    if (!node || !node->IsNamed("File")) continue;
    TRVUpdateFile file;
    file.Name = node->GetAttribute("name");
    file.Version = node->GetAttribute("version");
    file.Path = TableEntry(paths, *node, "path");
    // "bin" becomes "bin/", and an empty path becomes "/".
    if (file.Path.empty() || file.Path.back() != '/') file.Path += '/';
    file.URL = TableEntry(urls, *node, "url");
    file.Ext = TableEntry(exts, *node, "ext");
    file.Sha256 = node->GetAttribute("sha256");
    list.Add(file);
  }
}

}  // namespace rv
