/*
 * Moves field defaults between a sheet's links and a section of an INI file. A field is
 * represented by its first link, which supplies the key, the read-only test and the default to
 * store. Line breaks are folded on the way out and unfolded on the way in, so the two conversions
 * must stay each other's mirror.
 */
#include "client/SheetDefaults.h"

#include <unordered_set>

#include "platform/text/AsciiCase.h"
#include "platform/win/IniFile.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"

namespace rv {
namespace {

constexpr char kLineMark = '\xb6';

// The field's first link, or nullptr when the field has none.
const TRVLink* FirstLink(const TRVLinkList& field) { return field.Count() > 0 ? field.GetLink(0) : nullptr; }

}  // namespace

std::string SheetDefaultsSection(const std::string& databaseName, const std::string& sheetFileName) {
  return databaseName + ">" + sheetFileName;
}

// A link named Size at position 2 gives "Size.2"; at position 0 it gives plain "Size".
std::string FieldDefaultKey(const TRVLink& link) {
  return link.DataPosition() > 0 ? link.DataName() + "." + std::to_string(link.DataPosition()) : link.DataName();
}

std::string DefaultToStored(const std::string& text) {
  std::string stored;
  stored.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a full CR LF pair is folded, so a lone CR or LF passes through unchanged. The bound on
    // i keeps a CR at the very end from reading past the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      stored += kLineMark;
      ++i;
    } else {
      stored += text[i];
    }
  }
  return stored;
}

std::string StoredToDefault(const std::string& stored) {
  std::string text;
  text.reserve(stored.size());
  for (const char c : stored) {
    if (c == kLineMark)
      text += "\r\n";
    else
      text += c;
  }
  return text;
}

void ApplyStoredDefaults(TCustomIniFile& file, const std::string& section, TRVControlLinkList& links) {
  if (!file.SectionExists(section)) return;
  for (int i = 0; i < links.Count(); ++i) {
    TRVLinkList& field = *links.GetLinkList(i);
    const TRVLink* first = FirstLink(field);
    if (!first) continue;
    // A first link without a control counts as writable and still gets its default.
    if (first->Control() && first->Control()->GetReadOnly()) continue;
    field.SetDefaultString(StoredToDefault(file.ReadString(section, FieldDefaultKey(*first), "")));
  }
}

std::vector<TStoredDefault> StoreDefaults(TCustomIniFile& file, const std::string& section,
                                          const TRVControlLinkList& links) {
  std::vector<TStoredDefault> stored;
  for (int i = 0; i < links.Count(); ++i) {
    const TRVLink* first = FirstLink(*links.GetLinkList(i));
    // A field with an empty default yields no entry, so a key it had from an earlier save is among
    // those deleted below.
    if (!first || first->DefaultString().empty()) continue;
    stored.push_back({FieldDefaultKey(*first), DefaultToStored(first->DefaultString())});
  }
  // The section ends up holding exactly these keys.  Keys that stay are
  // rewritten in place rather than the section erased and added again, so
  // a save moves no section and rewrites no unchanged line.
  if (stored.empty()) {
    if (file.SectionExists(section)) file.EraseSection(section);
    return stored;
  }
  std::unordered_set<std::string, TextHash, TextEqual> keep;
  for (const TStoredDefault& entry : stored) keep.insert(entry.Key);
  // Drops the keys of fields that no longer have a default; the loop after it writes just the new
  // or changed values.
  for (const std::string& key : file.ReadSection(section))
    if (!keep.contains(key)) file.DeleteKey(section, key);
  for (const TStoredDefault& entry : stored)
    if (file.ReadString(section, entry.Key, {}) != entry.Value || !file.ValueExists(section, entry.Key))
      file.WriteString(section, entry.Key, entry.Value);
  return stored;
}

}  // namespace rv
