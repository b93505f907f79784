// Sending one mail over SMTP through libcurl, with its text and attached
// files as MIME parts: one connection per message (connect, send,
// disconnect).  A password is sent only over TLS (STARTTLS, or SMTPS for an
// "smtps://" server), and never reaches a trace: libcurl's verbose output
// stays off.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace rv {

class EMailError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TMailServer {
  std::string Server;  // host, host:port, smtp://host[:port] or smtps://host[:port]
  bool Authenticate = false;
  std::string UserID;
  std::string Password;
  std::string MailerName = "RVAdmin";
  int TimeoutSeconds = 120;
};

struct TMailMessage {
  std::string FromName, FromAddress;
  std::string ToName, ToAddress;
  std::string Subject;
  std::string Body;  // lines separated by CR LF
  std::vector<std::string> Attachments;  // files, attached under their bare names
};

// "" when every header field is fit to send, else why not: a CR or LF
// (which would start a header line of its own), a blank address.
std::string MailHeaderProblem(const TMailMessage& message);

// Sends the message; raises EMailError with the server's or libcurl's
// reason (never the password).
void SendMail(const TMailServer& server, const TMailMessage& message);

}  // namespace rv
