// The messages of the log-on: caption, kind, buttons and text of each, as
// the log-on form shows them through the message dialog.  The texts use the
// dialog's line mark-up; names typed by the user are escaped before they go
// in.  "title" is the product title of the edition record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv {
namespace logon {

// The message dialog's kinds and modal results, as numbers: this library
// builds the questions without linking the dialog.
enum : std::uint8_t { mkError = 0, mkWarning = 1, mkInformation = 3, mkConfirmation = 4 };
enum : int { mrOk = 1, mrCancel = 2, mrAbort = 3, mrYes = 6, mrNo = 7 };

struct TLogonMessage {
  std::string Caption;
  std::uint8_t Kind = mkInformation;
  std::vector<std::string> Buttons;
  std::vector<int> Results;  // modal result per button
  std::string Text;
};

TLogonMessage AccountCreationHint();
TLogonMessage AlreadyRunning();
TLogonMessage MissingUserOrPassword();
TLogonMessage NoUserInformation(const std::string& error);
TLogonMessage CannotFindServer();
TLogonMessage CommunicationFailed();
TLogonMessage ServerNotStarted();
// goOnLocally: the question with "Continue" and "Abort" in place of the
// failure with "Abort".
TLogonMessage CannotLocateNetworkHost(const std::string& host, bool goOnLocally);
TLogonMessage BriefcaseDatabasesDetected();
TLogonMessage UserNotRegistered(const std::string& name);
TLogonMessage CreateNewUserQuestion(const std::string& name);
// noLicence: the variant for a declined licence agreement, else the one
// without approval.
TLogonMessage CannotCreateNewUser(bool noLicence);
TLogonMessage ApproverPasswordIncorrect(const std::string& approver);
TLogonMessage CannotAddNewUser(const std::string& error);
TLogonMessage CannotVerifyUsers();
TLogonMessage UserAccountCreated(const std::string& name);
TLogonMessage UserNotRecognized(const std::string& name);
TLogonMessage ServerPasswordIncorrect(const std::string& name);
TLogonMessage UserAccountDisabled(const std::string& name);
TLogonMessage UserLogInFailed(const std::string& error);
TLogonMessage ErrorUpdatingFiles(const std::string& host, const std::string& error);
TLogonMessage UpdatedSoftware();
TLogonMessage ConfirmNetwork(const std::string& host);
TLogonMessage ConfirmBriefcase();
TLogonMessage CompareDatabases();
TLogonMessage EnableDebugMode(bool disable);
TLogonMessage FirstInternetUpdate();
// days: whole days since the last update.
TLogonMessage UpdateReminder(int days, bool dataEntryEdition);

}  // namespace logon
}  // namespace rv
