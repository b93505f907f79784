/*
 * Keeps the change-report settings in memory and converts them to and from the task's parameter
 * XML. Loading decrypts the password, restores line breaks and splits the packed lists; saving
 * does the reverse on top of the XML it is given. Field choices are packed text entries that
 * FieldsEntry finds for the other accessors. Mail and database choices are stored as exceptions,
 * so a name that is not listed counts as chosen.
 */
#include "admin/admin_core/ChangeReportPrefs.h"

#include <algorithm>

#include "core/base/TextTrim.h"
#include "core/settings/TaskParams.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// EmailBody travels on one line: every line break as the two characters "\n".
std::string EscapeLineBreaks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Steps over the CR of a CR LF pair so that the pair gives one escape, not two. A lone CR or a
    // lone LF also gives one.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n') out += "\\n";
    else out += text[i];
  }
  return out;
}

// Writes CR LF for every escape, whichever kind of break was escaped, so a body saved with lone
// LFs comes back with CR LF. A backslash not followed by "n", or at the very end, is kept.
std::string UnescapeLineBreaks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// With afterEach the items "a" and "b" give "a|b|", without it "a|b". An empty list gives ""
// either way. SplitNonEmpty reads both forms, as it drops the empty piece after a final separator.
std::string Joined(const std::vector<std::string>& items, std::string_view separator, bool afterEach) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && !afterEach) out += separator;
    out += items[i];
    if (afterEach) out += separator;
  }
  return out;
}

bool ContainsText(const std::vector<std::string>& list, std::string_view item) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameText(s, item); });
}

}  // namespace

// For "a;;b;" the pieces are "a", an empty one that is skipped, "b", and an empty one at the end.
// When no separator is left, end is the text's size and start moves one past it, which ends the
// loop.
std::vector<std::string> SplitNonEmpty(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

TChangeReportPrefs::TChangeReportPrefs(std::string passPhrase) : passPhrase_(std::move(passPhrase)) {}

void TChangeReportPrefs::LoadFromParams(std::string_view xml) {
  TTaskParamList params;
  params.LoadFromXML(xml);
  // Only "User", in any case, selects the user order; any other text means Sheet.
  SortBy = SameText(params.GetString("SortBy", "User"), "User") ? TChangeReportSort::User : TChangeReportSort::Sheet;
  AdminEmail = params.GetString("AdminEmail", "");
  SMTPServer = params.GetString("SMTPServer", "");
  SMTPAuthentication = params.GetBool("SMTPAuthentication", false);
  SMTPUserID = params.GetString("SMTPUserID", "");
  SMTPPassword = DecryptStoredPassword(params.GetString("SMTPPassword", ""), passPhrase_);
  EmailBody = UnescapeLineBreaks(params.GetString("EmailBody", ""));
  const std::string fields = params.GetString("SelectedFields", "");
  // A blank value has to be caught here: SplitNonEmpty drops empty pieces but would keep one made
  // of spaces as an entry. Entries are split at "|" because ";" already separates the fields
  // within one.
  SelectedFields = Trim(fields).empty() ? std::vector<std::string>{} : SplitNonEmpty(fields, '|');
  UncheckedEmails = SplitNonEmpty(params.GetString("UncheckedEmails", ""), ';');
}

// Loads the given XML first, so that parameters this class does not set are carried over.
// Databases, DeselectedDatabases and MasterFields are not written; they last only as long as the
// object.
std::string TChangeReportPrefs::SaveToParams(std::string_view xml) const {
  TTaskParamList params;
  params.LoadFromXML(xml);
  params.SetString("SortBy", SortBy == TChangeReportSort::User ? "User" : "Sheet");
  params.SetString("AdminEmail", AdminEmail);
  params.SetString("SMTPServer", SMTPServer);
  params.SetBool("SMTPAuthentication", SMTPAuthentication);
  params.SetString("SMTPUserID", SMTPUserID);
  params.SetString("SMTPPassword", EncryptStoredPassword(SMTPPassword, passPhrase_));
  params.SetString("EmailBody", EscapeLineBreaks(EmailBody));
  params.SetString("SelectedFields", Joined(SelectedFields, "|", true));
  params.SetString("UncheckedEmails", Joined(UncheckedEmails, ";", false));
  return params.GetXML(true, true);
}

// Index of the first entry whose part before "=" is the database, or -1. An entry without "="
// never matches, so callers may rely on finding one in the entry returned.
int TChangeReportPrefs::FieldsEntry(std::string_view database) const {
  for (std::size_t i = 0; i < SelectedFields.size(); ++i) {
    const std::string& entry = SelectedFields[i];
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos && SameText(std::string_view(entry).substr(0, eq), database)) return static_cast<int>(i);
  }
  return -1;
}

std::string TChangeReportPrefs::GetSelectedFields(std::string_view database) const {
  const int i = FieldsEntry(database);
  if (i < 0) return {};
  const std::string& entry = SelectedFields[static_cast<std::size_t>(i)];
  return entry.substr(entry.find('=') + 1);
}

bool TChangeReportPrefs::HasSelectedFields(std::string_view database) const { return FieldsEntry(database) >= 0; }

// Replaces an existing entry in place, else appends one. Empty fields still leave an entry
// "name=", for which HasSelectedFields stays true: the report then takes nothing from that
// database, whereas no entry means all its fields.
void TChangeReportPrefs::SetSelectedFields(std::string_view database, std::string_view fields) {
  std::string entry = std::string(database) + "=" + std::string(fields);
  const int i = FieldsEntry(database);
  if (i < 0) SelectedFields.push_back(std::move(entry));
  else SelectedFields[static_cast<std::size_t>(i)] = std::move(entry);
}

bool TChangeReportPrefs::IsEmailChecked(std::string_view user) const { return !ContainsText(UncheckedEmails, user); }

void TChangeReportPrefs::SetEmailChecked(std::string_view user, bool checked) {
  if (checked) {
    // Removes every spelling of the user that differs only in case, so one call is enough even if
    // the loaded list held duplicates.
    std::erase_if(UncheckedEmails, [&](const std::string& s) { return SameText(s, user); });
  } else if (!ContainsText(UncheckedEmails, user)) {
    UncheckedEmails.emplace_back(user);
  }
}

bool TChangeReportPrefs::IsDatabaseSelected(std::string_view name) const {
  return !ContainsText(DeselectedDatabases, name);
}

// An entry "Prices |x" gives "Prices"; one without "|" is used whole. An index outside the list,
// negative ones included, raises std::out_of_range from at().
std::string TChangeReportPrefs::DatabaseName(int index) const {
  const std::string& entry = Databases.at(static_cast<std::size_t>(index));
  return Trim(std::string_view(entry).substr(0, std::min(entry.find('|'), entry.size())));
}

}  // namespace rv
