// The change-report preferences against the task parameters they live in:
// round trips of every value, the Sheet spelling, line breaks of the mail
// text, the field lists, and stored passwords written by an independent
// RC4 over SHA-256.
#include <gtest/gtest.h>

#include "admin/admin_core/ChangeReportPrefs.h"
#include "core/settings/TaskParams.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// Declares nine parameters as blank, then fills in the ones a test names, so a case differs from a
// blank list only by its own value. Called with an empty list it gives the blank target that
// SaveToParams writes into.
std::string ParamsXml(const std::vector<std::pair<std::string, std::string>>& values) {
  TTaskParamList list;
  list.Name = kChangeReportTaskName;
  for (const char* name : {"SortBy", "AdminEmail", "SMTPServer", "SMTPAuthentication", "SMTPUserID", "SMTPPassword",
                           "EmailBody", "SelectedFields", "UncheckedEmails"})
    list.AddParam(name, "", std::string_view(name) == "SMTPAuthentication" ? tptBoolean : tptString, true);
  for (const auto& [name, value] : values) list.SetString(name, value);
  return list.GetXML(true, true);
}

// Parses the XML again rather than searching its text. The question mark is passed as the
// fallback, so a parameter that is absent cannot pass for one stored empty.
std::string StoredValue(const std::string& xml, const std::string& name) {
  TTaskParamList list;
  list.LoadFromXML(xml);
  return list.GetString(name, "?");
}

// Each case stores one parameter, loads it, checks the member, then saves into a blank list. In
// the mail text the stored line break is two characters, a backslash and an n, and loads as CR LF;
// in the field lists a bar ends a database's entry and a semicolon ends a field.
TEST(ChangeReportPrefsTest, ParametersLoadAndSaveBack) {
  struct {
    const char* Param;
    const char* Stored;
    std::function<void(const TChangeReportPrefs&)> Check;
  } const cases[] = {
      {"SortBy", "sheet", [](const TChangeReportPrefs& p) { EXPECT_EQ(p.SortBy, TChangeReportSort::Sheet); }},
      {"SortBy", "User", [](const TChangeReportPrefs& p) { EXPECT_EQ(p.SortBy, TChangeReportSort::User); }},
      {"EmailBody", "Hello,\\nyour changes.\\n\\nBye",
       [](const TChangeReportPrefs& p) { EXPECT_EQ(p.EmailBody, "Hello,\r\nyour changes.\r\n\r\nBye"); }},
      {"SelectedFields", "Hardware=PRICE;Addresses;|Lighting=Addresses;|",
       [](const TChangeReportPrefs& p) {
         EXPECT_EQ(p.SelectedFields, (std::vector<std::string>{"Hardware=PRICE;Addresses;", "Lighting=Addresses;"}));
         // The lookup ignores case. A database without an entry also gives an empty text, so
         // HasSelectedFields is what tells it apart.
         EXPECT_EQ(p.GetSelectedFields("hardware"), "PRICE;Addresses;");
         EXPECT_EQ(p.GetSelectedFields("Garden"), "");
         EXPECT_FALSE(p.HasSelectedFields("Garden"));
       }},
      {"UncheckedEmails", "bob;carol",
       [](const TChangeReportPrefs& p) {
         // The parameter lists the users left out, so alice, who is not in it, counts as checked.
         EXPECT_FALSE(p.IsEmailChecked("Bob"));
         EXPECT_FALSE(p.IsEmailChecked("carol"));
         EXPECT_TRUE(p.IsEmailChecked("alice"));
       }},
      {"AdminEmail", "admin@example.com",
       [](const TChangeReportPrefs& p) { EXPECT_EQ(p.AdminEmail, "admin@example.com"); }},
      {"SMTPAuthentication", "True", [](const TChangeReportPrefs& p) { EXPECT_TRUE(p.SMTPAuthentication); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Param) + "=" + c.Stored);
    const std::string xml = ParamsXml({{c.Param, c.Stored}});
    TChangeReportPrefs prefs;
    prefs.LoadFromParams(xml);
    c.Check(prefs);
    // Saved into an empty list of the same parameters, the value comes back
    // as stored (SortBy in its canonical spelling).
    const std::string saved = prefs.SaveToParams(ParamsXml({}));
    // SortBy is the one value that may change on the way: "sheet" loads in any case but is saved
    // as "Sheet". The others must return exactly as stored.
    const std::string expected = std::string(c.Param) == "SortBy" ? (std::string(c.Stored) == "sheet" ? "Sheet" : "User")
                                                                   : c.Stored;
    EXPECT_EQ(StoredValue(saved, c.Param), expected);
  }
}

// Databases and users are matched without regard to case. Setting fields again replaces the entry
// and takes the new spelling, while unchecking a user twice keeps one entry in its first spelling.
TEST(ChangeReportPrefsTest, FieldsAndEmailChoicesChange) {
  TChangeReportPrefs prefs;
  prefs.SetSelectedFields("Hardware", "PRICE;");
  prefs.SetSelectedFields("HARDWARE", "COST;Addresses;");
  EXPECT_EQ(prefs.SelectedFields, std::vector<std::string>{"HARDWARE=COST;Addresses;"});
  prefs.SetEmailChecked("bob", false);
  prefs.SetEmailChecked("BOB", false);
  EXPECT_EQ(prefs.UncheckedEmails, std::vector<std::string>{"bob"});
  prefs.SetEmailChecked("Bob", true);
  EXPECT_TRUE(prefs.UncheckedEmails.empty());
  // The name is the text before the bar with its outer spaces trimmed, so the first entry gives
  // "Hardware".
  prefs.Databases = {" Hardware | 12 products", "Lighting"};
  prefs.DeselectedDatabases = {"lighting"};
  EXPECT_EQ(prefs.DatabaseName(0), "Hardware");
  EXPECT_EQ(prefs.DatabaseName(1), "Lighting");
  EXPECT_FALSE(prefs.IsDatabaseSelected("Lighting"));
  EXPECT_TRUE(prefs.IsDatabaseSelected("Hardware"));
}

// What a stored value of the old form is, computed without this system.
std::string PythonStoredPassword(const std::string& password, const std::string& phrase) {
  // The key is the 32-byte SHA-256 digest of the phrase. The first loop shuffles the 256-entry
  // state with it, the second XORs each password byte with the keystream, and the result is
  // printed as base64.
  const std::string py =
      "import base64, hashlib, sys\n"
      "key = hashlib.sha256(sys.argv[2].encode('cp1252')).digest()\n"
      "s = list(range(256)); j = 0\n"
      "for i in range(256):\n"
      "    j = (j + s[i] + key[i % len(key)]) & 255; s[i], s[j] = s[j], s[i]\n"
      "i = j = 0; out = bytearray()\n"
      "for c in sys.argv[1].encode('cp1252'):\n"
      "    i = (i + 1) & 255; j = (j + s[i]) & 255; s[i], s[j] = s[j], s[i]\n"
      "    out.append(c ^ s[(s[i] + s[j]) & 255])\n"
      "print(base64.b64encode(bytes(out)).decode())\n";
  // Error output is not merged in here, since whatever is printed becomes the stored value.
  const test::TCommandResult r = test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(py) + " " +
                                                  test::ShellQuote(password) + " " + test::ShellQuote(phrase));
  // An ASSERT cannot be used in a function that returns a value; the caller checks for an empty
  // result instead.
  EXPECT_EQ(r.exitCode, 0);
  return test::TrimLineBreaks(r.output);
}

TEST(ChangeReportPrefsTest, StoredPasswordsOfTheOldFormDecrypt) {
  struct {
    const char* Password;
    const char* Phrase;
  } const cases[] = {{"s3cret!", kDefaultChangeReportPassPhrase}, {"a longer pass word 123", "our own phrase"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Password);
    const std::string stored = PythonStoredPassword(c.Password, c.Phrase);
    ASSERT_FALSE(stored.empty());
    TChangeReportPrefs prefs(c.Phrase);
    prefs.LoadFromParams(ParamsXml({{"SMTPPassword", stored}}));
    EXPECT_EQ(prefs.SMTPPassword, c.Password);
    // Written back, it is the same value, never the clear text.
    const std::string saved = StoredValue(prefs.SaveToParams(ParamsXml({})), "SMTPPassword");
    // The same password and phrase give the same bytes each time, so saving can be compared
    // exactly with Python's result.
    EXPECT_EQ(saved, stored);
    EXPECT_EQ(saved.find(c.Password), std::string::npos);
  }
  // Another phrase does not give the password back; an empty one stays empty.
  TChangeReportPrefs other("not the phrase");
  other.LoadFromParams(ParamsXml({{"SMTPPassword", PythonStoredPassword("s3cret!", kDefaultChangeReportPassPhrase)}}));
  EXPECT_NE(other.SMTPPassword, "s3cret!");
  TChangeReportPrefs blank;
  blank.LoadFromParams(ParamsXml({}));
  // The target already holds "x", which shows that a blank password overwrites the old value
  // instead of leaving it.
  EXPECT_EQ(StoredValue(blank.SaveToParams(ParamsXml({{"SMTPPassword", "x"}})), "SMTPPassword"), "");
}

}  // namespace
}  // namespace rv
