/*
 * Turns one message into an SMTP transfer. SendMail first has the message's header fields checked,
 * then collects the libcurl handle, header list, recipient list and MIME tree in one TCurlParts
 * and runs a single blocking transfer. Text arrives as Windows-1252 and leaves as UTF-8: the body
 * as a quoted-printable part, header texts beyond printable ASCII as encoded words. Lists and MIME
 * tree are lent to the handle, so they have to outlive the transfer. Failures end in an
 * EMailError.
 */
#include "admin/admin_core/ChangeReportMail.h"

#include <curl/curl.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "core/codec/Base64.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace rv {

namespace {

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// True for bytes 0x20 to 0x7E only, so a tab or another control character also sends the text down
// the encoding path. The cast matters where char is signed: 0xE9 would otherwise compare as a
// negative number. Empty text counts as plain.
bool IsPlainAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

// A display name as a header carries it: quoted, or encoded as UTF-8 when
// it holds more than printable ASCII.
std::string HeaderPhrase(const std::string& name) {
  // Base64 works on the UTF-8 bytes: a name of the single byte 0xE9 becomes the bytes C3 A9 and
  // goes out as =?UTF-8?B?w6k=?=.
  if (!IsPlainAscii(name)) return "=?UTF-8?B?" + Base64Encode(Win1252ToUtf8(name)) + "?=";
  std::string out = "\"";
  for (char c : name) {
    // Inside a quoted string a bare quote would end the name early and a bare backslash would
    // swallow the next character, so both get a backslash in front.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Mailbox(const std::string& name, const std::string& address) {
  return name.empty() ? "<" + address + ">" : HeaderPhrase(name) + " <" + address + ">";
}

std::string HeaderText(const std::string& text) {
  return IsPlainAscii(text) ? text : "=?UTF-8?B?" + Base64Encode(Win1252ToUtf8(text)) + "?=";
}

// Builds the date from its own English tables because strftime would use the locale's day and
// month names, which a mail header does not allow. The time is taken in UTC, which is what makes
// the fixed +0000 correct. tm_mon counts from 0 and tm_year from 1900, so 2024 arrives as 124.
std::string DateHeader() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[t.tm_wday], t.tm_mday,
                kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

std::string ServerUrl(const std::string& server) {
  const std::string lower = LowerCase(server);
  if (lower.starts_with("smtp://") || lower.starts_with("smtps://")) return server;
  if (lower.find("://") != std::string::npos) throw EMailError("The mail server \"" + server + "\" is not an SMTP server");
  return "smtp://" + server;
}

std::string ContentTypeOf(const std::string& file) {
  const std::string ext = LowerCase(std::filesystem::path(file).extension().string());
  if (ext == ".xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  if (ext == ".zip") return "application/zip";
  return "application/octet-stream";
}

// Holds what SendMail collects for one transfer, so that a return or an exception after a part is
// stored here still releases it. The free functions for the lists and the MIME tree accept null,
// so a partly filled object can be destroyed; the handle is tested first.
struct TCurlParts {
  CURL* Handle = curl_easy_init();
  curl_mime* Mime = nullptr;
  curl_slist* Headers = nullptr;
  curl_slist* Recipients = nullptr;
  ~TCurlParts() {
    curl_slist_free_all(Recipients);
    curl_slist_free_all(Headers);
    curl_mime_free(Mime);
    if (Handle) curl_easy_cleanup(Handle);
  }
};

void AddHeader(TCurlParts& c, const std::string& line) { c.Headers = curl_slist_append(c.Headers, line.c_str()); }

// Text part first, then one part per attachment. libcurl copies the body data, names and types
// given here, so the local strings may end with the function. Attachment contents are not loaded
// here: the files are read during the transfer and must still exist then.
curl_mime* BuildMime(CURL* h, const TMailMessage& m) {
  curl_mime* mime = curl_mime_init(h);
  curl_mimepart* text = curl_mime_addpart(mime);
  const std::string body = Win1252ToUtf8(m.Body);
  curl_mime_data(text, body.data(), body.size());
  curl_mime_type(text, "text/plain; charset=UTF-8");
  curl_mime_encoder(text, "quoted-printable");
  for (const std::string& file : m.Attachments) {
    curl_mimepart* part = curl_mime_addpart(mime);
    // Fails when the file cannot be read, which stops the mail before a connection is opened.
    if (curl_mime_filedata(part, file.c_str()) != CURLE_OK)
      throw EMailError("Cannot attach \"" + file + "\"");
    curl_mime_filename(part, std::filesystem::path(file).filename().string().c_str());
    curl_mime_type(part, ContentTypeOf(file).c_str());
    curl_mime_encoder(part, "base64");
  }
  return mime;
}

}  // namespace

// Line breaks are looked for first, in all five fields, so a field with one is reported as such
// even when an address is blank as well.
std::string MailHeaderProblem(const TMailMessage& m) {
  for (const std::string* field : {&m.FromName, &m.FromAddress, &m.ToName, &m.ToAddress, &m.Subject})
    if (HasLineBreak(*field)) return "a line break in a header field";
  if (m.FromAddress.empty()) return "no sender address";
  if (m.ToAddress.empty()) return "no recipient address";
  return {};
}

void SendMail(const TMailServer& server, const TMailMessage& m) {
  if (const std::string problem = MailHeaderProblem(m); !problem.empty())
    throw EMailError("The mail to " + m.ToAddress + " is not sent: " + problem);
  // Runs once per process, on the first call and before TCurlParts makes its handle; later calls
  // reuse the stored result, so a failed start keeps failing.
  static const CURLcode kInit = curl_global_init(CURL_GLOBAL_DEFAULT);
  TCurlParts c;
  if (kInit != CURLE_OK || !c.Handle) throw EMailError("The mail client cannot start");
  CURL* h = c.Handle;
  const std::string url = ServerUrl(server.Server);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Limits the handle to the two mail schemes, a second barrier behind ServerUrl.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);  // verbose output would show the AUTH exchange
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(server.TimeoutSeconds));
  // libcurl copies string options, so this temporary may end with the statement. The recipient
  // list below is not copied, which is why TCurlParts keeps it.
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, ("<" + m.FromAddress + ">").c_str());
  c.Recipients = curl_slist_append(nullptr, ("<" + m.ToAddress + ">").c_str());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, c.Recipients);
  if (server.Authenticate) {
    // Credentials only over TLS: without it the transfer fails before AUTH.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_USERNAME, server.UserID.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, server.Password.c_str());
  } else {
    // Without a login TLS is used when the server offers it, and the mail goes out unencrypted
    // when it does not.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  }
  AddHeader(c, "Date: " + DateHeader());
  AddHeader(c, "From: " + Mailbox(m.FromName, m.FromAddress));
  AddHeader(c, "To: " + Mailbox(m.ToName, m.ToAddress));
  AddHeader(c, "Subject: " + HeaderText(m.Subject));
  AddHeader(c, "X-Mailer: " + server.MailerName);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, c.Headers);
  c.Mime = BuildMime(h, m);
  curl_easy_setopt(h, CURLOPT_MIMEPOST, c.Mime);
  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  const CURLcode rc = curl_easy_perform(h);
  if (rc == CURLE_OK) return;
  // This code follows from demanding TLS above, so it gets a text that names the cause instead of
  // libcurl's general one.
  if (rc == CURLE_USE_SSL_FAILED && server.Authenticate)
    throw EMailError("The mail server " + server.Server +
                     " offers no TLS; the password is sent only over an encrypted connection");
  // The buffer holds libcurl's detailed reason when there is one; if it stayed empty, the standard
  // text for the code is used.
  throw EMailError("The mail to " + m.ToAddress + " could not be sent through " + server.Server + ": " +
                   (error[0] ? error : curl_easy_strerror(rc)));
}

}  // namespace rv
