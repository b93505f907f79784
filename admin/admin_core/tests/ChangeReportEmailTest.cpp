// Mailing change reports through a mail sink on a loopback port: one mail
// per checked user with their workbook, the summary with the zipped
// workbooks, no password without TLS, a header line break refused, and no
// file left behind after a failure.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "admin/admin_core/ChangeReportAdministrator.h"
#include "admin/admin_core/tests/ChangeReportFixture.h"
#include "platform/text/DateText.h"
#include "testsupport/LocalSmtpSink.h"
#include "testsupport/LocalWebServer.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

class ChangeReportEmailTest : public ::testing::Test {
protected:
  // The report is dated today, and the mail server is the sink's own address. Each test then
  // changes only the preferences it is about.
  void SetUp() override {
    test::MakeStandardReport(report_.path(), DateOf(Now()));
    admin_.Prefs.Databases = {"Hardware", "Lighting"};
    admin_.Prefs.AdminEmail = "admin@example.com";
    admin_.Prefs.SMTPServer = sink_.HostPort();
    admin_.Prefs.EmailBody = "Please look at them.\r\nThanks";
    admin_.MailServer.TimeoutSeconds = 30;
  }

  // Lists the output folder, which is apart from the report's and the sink's folders. Whatever is
  // found there was left by the run itself, so an empty list proves the clean-up after success and
  // failure alike.
  std::vector<std::string> FilesLeft() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out_.path())) names.push_back(e.path().filename().string());
    return names;
  }

  // The folders come before the objects that use them: sink_ is built on sinkFolder_ and admin_ on
  // report_, so they must stay declared in this order.
  test::TempFolder report_{"rvchangem"}, out_{"rvchangemo"}, sinkFolder_{"rvsink"};
  test::LocalSmtpSink sink_{sinkFolder_.path()};
  TChangeReportAdministrator admin_{report_.path()};
};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A mail with its quoted-printable text decoded (soft line breaks joined,
// "=XX" as the byte), so that long lines compare whole.
std::string Decoded(const std::string& mail) {
  // For example "=3D" becomes "=", and a "=" at the end of a line disappears together with its
  // line break. Headers and attachments pass through the same loop, so the result is good for
  // searching text but not for taking out an attachment.
  std::string out;
  for (std::size_t i = 0; i < mail.size(); ++i) {
    if (mail[i] == '=' && mail.compare(i + 1, 2, "\r\n") == 0) {
      // Skips the line break; the loop's own step skips the "=", so three characters go and none
      // is written. The comparison is also valid for a "=" at the very end, where it simply does
      // not match and the character is kept.
      i += 2;
    } else if (mail[i] == '=' && i + 2 < mail.size() && std::isxdigit(static_cast<unsigned char>(mail[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(mail[i + 2]))) {
      out += static_cast<char>(std::stoi(mail.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += mail[i];
    }
  }
  return out;
}

TEST_F(ChangeReportEmailTest, EachCheckedUserGetsTheirWorkbookAndTheAdministratorTheSummary) {
  // This gives three users three different outcomes: alice is mailed, bob has no address, and
  // carol has one but is not selected. The summary has a section for each.
  admin_.Prefs.SetEmailChecked("carol", false);
  std::vector<std::string> statuses;
  admin_.OnStatus = [&](const std::string& s) { statuses.push_back(s); };
  admin_.EmailChangeReports(out_.path(), "December 28, 2026 5:15 pm", 0);

  const std::vector<std::string> mails = sink_.Messages();
  ASSERT_EQ(mails.size(), 2u);  // alice, then the summary
  const std::string& alice = mails[0];
  EXPECT_TRUE(Holds(alice, "X-Envelope-To: alice@example.com\r\n")) << alice;
  EXPECT_TRUE(Holds(alice, "Subject: Ravlen Product Change Report\r\n"));
  EXPECT_TRUE(Holds(alice, "From: \"Ravlen Administrator\" <admin@example.com>\r\n"));
  EXPECT_TRUE(Holds(alice, "To: \"Alice Archer\" <alice@example.com>\r\n"));
  EXPECT_TRUE(Holds(alice, "X-Mailer: RVAdmin\r\n"));
  // The body is the title, the heading passed to the run, an empty line and then the text from the
  // preferences.
  EXPECT_TRUE(Holds(alice, "Ravlen Change Report\r\nDecember 28, 2026 5:15 pm\r\n\r\nPlease look at them.\r\nThanks"));
  EXPECT_TRUE(Holds(alice, "filename=\"alice.xlsx\"")) << alice;

  // Decoded first, since the long lines of the summary may be broken in transfer and would not
  // match as a whole.
  const std::string summary = Decoded(mails[1]);
  EXPECT_TRUE(Holds(summary, "X-Envelope-To: admin@example.com\r\n"));
  EXPECT_TRUE(Holds(summary, "Subject: Ravlen Administrators Change Report\r\n"));
  EXPECT_TRUE(Holds(summary, "WARNING!  1 users have a blank email address:\r\n"
                             "Their change files have been zipped and attached to this email.\r\n\r\nbob Bob Baker\r\n"))
      << summary;
  EXPECT_TRUE(Holds(summary, "1 users were not selected to have a change report sent to them:\r\n\r\n"
                             "carol Carol Cole (carol@example.com)\r\n"));
  EXPECT_TRUE(Holds(summary, "The following users have been sent a change report:  Their change files have been "
                             "zipped and attached to this email.\r\n\r\nalice Alice Archer (alice@example.com)"));
  EXPECT_TRUE(Holds(summary, "filename=\"UnsentChangeReports.zip\""));
  EXPECT_TRUE(Holds(summary, "filename=\"DeliveredChangeReports.zip\""));
  // The list is compared whole, so the order counts too: the workbooks are finished before the
  // first mail is sent.
  EXPECT_EQ(statuses, (std::vector<std::string>{"Creating Change Excels...", "Completed Change Excels",
                                                "Sending Emails...", "Emailing Completed..."}));
  EXPECT_TRUE(FilesLeft().empty());
}

TEST_F(ChangeReportEmailTest, TheUnsentZipHoldsTheBlankAddressesWorkbook) {
  // The zip is deleted after the run; it is taken from the summary's
  // attachment.
  admin_.EmailChangeReports(out_.path(), "heading", 0);
  const std::vector<std::string> mails = sink_.Messages();
  ASSERT_FALSE(mails.empty());
  // The sink numbers its files from 1, and the summary is sent last, so the count of mails gives
  // its file name.
  const std::string eml = sinkFolder_ / "mail" + std::to_string(mails.size()) + ".eml";
  // Walks the parts of the mail, undoes the transfer encoding of the attachment with the wanted
  // name and writes its bytes to the second argument. If there were no such part, no file would be
  // written and the listing below would fail.
  const std::string py =
      "import email, sys, io, zipfile\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
      "for part in m.walk():\n"
      "    if part.get_filename() == 'UnsentChangeReports.zip':\n"
      "        open(sys.argv[2], 'wb').write(part.get_payload(decode=True))\n";
  const std::string zip = sinkFolder_ / "unsent.zip";
  ASSERT_EQ(test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(py) + " " + test::ShellQuote(eml) + " " +
                             test::ShellQuote(zip)).exitCode, 0);
  const test::TCommandResult list = test::RunCommand("/usr/bin/python3 -m zipfile -l " + test::ShellQuote(zip));
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_TRUE(Holds(list.output, "bob.xlsx")) << list.output;
  EXPECT_FALSE(Holds(list.output, "/bob.xlsx")) << list.output;  // paths stripped
  // Alice was sent her workbook, so it belongs in the zip of delivered reports and not in this
  // one.
  EXPECT_FALSE(Holds(list.output, "alice")) << list.output;
}

TEST_F(ChangeReportEmailTest, APasswordIsNeverSentWithoutTls) {
  admin_.Prefs.SMTPAuthentication = true;
  admin_.Prefs.SMTPUserID = "mailer";
  admin_.Prefs.SMTPPassword = "";  // the server does not return it
  int asked = 0;
  // A blank password with authentication switched on makes the run ask for one. The counter proves
  // that it asks once, even though the mail then fails.
  admin_.OnPasswordPrompt = [&]() -> std::optional<std::string> {
    ++asked;
    return std::string("typed-secret");
  };
  // A plain EXPECT_THROW would not do, because the message is checked as well: it must give the
  // reason and must not repeat the typed password.
  try {
    admin_.EmailChangeReports(out_.path(), "heading", 0);
    FAIL() << "sent without TLS";
  } catch (const EMailError& e) {
    EXPECT_TRUE(Holds(e.what(), "offers no TLS")) << e.what();
    EXPECT_FALSE(Holds(e.what(), "typed-secret"));
  }
  EXPECT_EQ(asked, 1);
  const std::string transcript = sink_.Transcript();
  // The missing AUTH command matters more than the missing password text, as a password sent in an
  // encoded form would not be found by the search below.
  EXPECT_FALSE(Holds(transcript, "AUTH")) << transcript;
  EXPECT_FALSE(Holds(transcript, "typed-secret"));
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_TRUE(FilesLeft().empty());

  // Cancelling the prompt stops the run before any connection.
  admin_.OnPasswordPrompt = [] { return std::optional<std::string>(); };
  // An empty optional means cancelled, which differs from an empty password, and it ends in the
  // same exception type as a failed mail.
  EXPECT_THROW(admin_.EmailChangeReports(out_.path(), "heading", 0), EMailError);
  EXPECT_TRUE(FilesLeft().empty());
}

TEST_F(ChangeReportEmailTest, ALineBreakInAFullNameRefusesThatMail) {
  // The standard report from SetUp has to go first, as this test writes a report of its own into
  // the same folder.
  std::filesystem::remove(report_ / "Changes.db");
  test::MakeChangeReport(report_.path(),
                         {{1, "alice", "Alice\r\nBcc: everyone@example.com", "alice@example.com"},
                          {2, "dave", "Dave Dale", "dave@example.com"}},
                         {{10, "Hardware", "Spring Quote"}},
                         {{1, 10, "M1", "01", "Bolt", 1, 1, "PRICE", "F"}, {2, 10, "M2", "02", "Nut", 1, 1, "PRICE", "F"}});
  admin_.EmailChangeReports(out_.path(), "heading", 0);
  const std::vector<std::string> mails = sink_.Messages();
  ASSERT_EQ(mails.size(), 2u);  // dave and the summary
  EXPECT_TRUE(Holds(mails[0], "X-Envelope-To: dave@example.com\r\n"));
  // The injected address must not become a recipient, and the mail that did go out must not carry
  // a Bcc header line. The other user, dave, is still served, so one bad name does not stop the
  // run.
  EXPECT_FALSE(Holds(sink_.Transcript(), "RCPT TO:<everyone"));
  EXPECT_FALSE(Holds(mails[0], "\r\nBcc:"));
  EXPECT_TRUE(Holds(Decoded(mails[1]), "1 users were not sent a change report: a line break in their name or address."));
  // The refused workbook is not lost: the administrator receives it in the same zip as those of
  // users without an address.
  EXPECT_TRUE(Holds(mails[1], "filename=\"UnsentChangeReports.zip\""));
}

TEST_F(ChangeReportEmailTest, AFailedServerLeavesNoFiles) {
  // This object stays alive to the end of the test, so the port keeps refusing while the run tries
  // to connect.
  test::TRefusingLoopbackPort refusing;
  admin_.Prefs.SMTPServer = "127.0.0.1:" + std::to_string(refusing.Port());
  EXPECT_THROW(admin_.EmailChangeReports(out_.path(), "heading", 0), EMailError);
  EXPECT_TRUE(FilesLeft().empty());
  // An empty selection is an error too, not a run that sends nothing.
  TChangeReportAdministrator fresh(report_.path());
  fresh.Prefs = admin_.Prefs;
  // Both databases remain listed but are deselected, which leaves none. The error is of another
  // type than a mail failure, with a fixed text.
  fresh.Prefs.DeselectedDatabases = {"Hardware", "Lighting"};
  try {
    fresh.EmailChangeReports(out_.path(), "heading", 0);
    FAIL() << "no error";
  } catch (const EChangeReportError& e) {
    EXPECT_STREQ(e.what(), "You must select at least one database");
  }
}

}  // namespace
}  // namespace rv
