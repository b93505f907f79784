/*
 * Builds the log-on messages as plain values, with no dialog call and no state that changes. A
 * public function puts its text together and hands it to Ok or Abort for a one-button message, or
 * to Make when it needs other buttons; the caller shows the value and acts on the result that
 * belongs to the button pressed. Names, hosts and errors passed in go through Plain before they
 * join the text, while the product title and the literals go in as they are. The pieces are joined
 * without line feeds, so the tags are what keeps one line from running into the next.
 */
#include "client/LogonMessages.h"

#include "core/data/VersionInfo.h"
#include "core/base/MessageMarkup.h"

namespace rv::logon {
namespace {

const std::string kQuote = "\"";

// Asked for anew by each message that needs it, and used in captions as well as texts. It goes in
// without escaping, so the edition's title has to be free of mark-up characters.
std::string Title() { return RVVersionInfo().ProductTitle; }

// Outside text (a name, a host, an error) as plain text of the mark-up.
std::string Plain(const std::string& text) { return EscapeMessageMarkup(text); }

// Buttons and results run in parallel: the button at index 0 answers with results[0], so both
// lists need the same length and the same order.
TLogonMessage Make(std::string caption, std::uint8_t kind, std::vector<std::string> buttons,
                   std::vector<int> results, std::string text) {
  // The fields are filled by position, so the order has to follow the declaration of
  // TLogonMessage. Caption and Text are both strings, and swapping them would still compile.
  return TLogonMessage{std::move(caption), kind, std::move(buttons), std::move(results), std::move(text)};
}

// The lone button yields mrOk even for a failure such as a wrong password, so mrOk from these
// messages means "read", not "succeeded".
TLogonMessage Ok(std::string caption, std::uint8_t kind, std::string text) {
  return Make(std::move(caption), kind, {"OK"}, {mrOk}, std::move(text));
}

// The lone button yields mrAbort, which sets these messages apart from those of Ok by the result
// alone. The kind does not tell them apart: ServerNotStarted is a warning, as many of the Ok
// messages are.
TLogonMessage Abort(std::string caption, std::uint8_t kind, std::string text) {
  return Make(std::move(caption), kind, {"Abort"}, {mrAbort}, std::move(text));
}

}  // namespace

// The piece ending in "to a " keeps its trailing blank because the title follows on the same line;
// "will require" needs none because the next piece opens with a tag.
TLogonMessage AccountCreationHint() {
  return Ok("User Account Creation", mkInformation,
            "<fs9>To use " + Title() + " you will require" + "<fs9>an account (user name and password)." +
                "<><fs8>If you are a stand-alone user, you can create a new account" +
                "<fs8>by typing any user name and password you desire." + "<><fs8>If you are connecting to a " +
                Title() + " network server," +
                "<fs8>you will need to ask your network administrator for your account information.");
}

// The caption takes the bare title without size tags; those belong to the text.
TLogonMessage AlreadyRunning() {
  return Ok(Title() + " Already Running", mkWarning,
            "<Bfs9>" + Title() + " is already running!" + "<><fs9>Please close one of the copies of " + Title() +
                " that" + "<fs9>are already running, then log in again");
}

TLogonMessage MissingUserOrPassword() {
  return Ok("Missing User or Password", mkWarning, "<fs9>Please enter a user name and password");
}

// The error can hold characters that the dialog would read as tags, so it is escaped before it
// follows the bold tag.
TLogonMessage NoUserInformation(const std::string& error) {
  return Abort("No User Information", mkError,
               "<fs9>Unable to retrieve user information<Bfs9>" + Plain(error) +
                   "<><fs8>Please contact Norvane Software for assistance");
}

// The compiler joins neighbouring literals into one string, so the blank after "Please" has to
// stay at the end of the first one.
TLogonMessage CannotFindServer() {
  return Abort("Cannot Find Server", mkError,
               "<fs9>Unable to find server. Host name or port<fs9> settings are missing or incorrect.<><fs8>Please "
               "contact your network administrator for help");
}

TLogonMessage CommunicationFailed() {
  return Abort("Communication Failed", mkError,
               "<Bfs9>Unable to establish communication with<Bfs9>" + Title() + " databases." +
                   "<><fs8>Please contact Norvane Software for assistance.");
}

TLogonMessage ServerNotStarted() {
  return Abort("Server Not Started", mkWarning,
               "<Bfs9>Start " + Title() + " server!" + "<><fs9>Because this computer is a server host, the client" +
                   "<fs9>software cannot run unless the server has been started." + "<><fs8>Contact your " +
                   Title() + " network administrator," + "<fs8>or Norvane Software, for further assistance.");
}

// The text is built once for both variants, which therefore differ only in their buttons and
// results.
TLogonMessage CannotLocateNetworkHost(const std::string& host, bool goOnLocally) {
  std::string text = "<Bfs9>Cannot locate " + Title() + " network" + "<Bfs9>on host " + Plain(host) +
                     "<><fs8>Contact your " + Title() + " network" + "<fs8>administrator for help connecting.";
  // Abort answers mrAbort here just as in the one-button variant, so a caller can test for mrAbort
  // without knowing which was shown; mrOk can come only from Continue.
  if (goOnLocally)
    return Make("Cannot Locate Network Host", mkWarning, {"Continue", "Abort"}, {mrOk, mrAbort}, std::move(text));
  // The move in the branch above runs only when that branch returns, so text is still whole here.
  return Abort("Cannot Locate Network Host", mkWarning, std::move(text));
}

// Offers no button to go on, since the text warns that connecting would delete the local
// databases.
TLogonMessage BriefcaseDatabasesDetected() {
  return Abort("Briefcase Databases Detected", mkWarning,
               "<Bfs9>Briefcase Mode databases detected!<><fs9>This version of " + Title() + " can only run" +
                   "<fs9>connected to a network server. You may not connect while there are" +
                   "<fs9>Briefcase Mode databases on your computer, as these databases will" +
                   "<fs9>be deleted upon connection to the server host." + "<><fs8>Please contact your " +
                   Title() + " network administrator" + "<fs8>or Norvane Software for further assistance");
}

TLogonMessage UserNotRegistered(const std::string& name) {
  // Escaped once and used twice. Running Plain over n again would escape its escapes, and the raw
  // name must not reach the text.
  const std::string n = Plain(name);
  return Ok("User Not Registered", mkWarning,
            "<Bfs9>" + kQuote + n + kQuote + " is not a registered user" +
                "<><fs8>Contact your network administrator to create a new" + "<fs8>user account for " + n +
                ", or enter another" + "<fs8>user name and password.");
}

// Opens with the same headline as UserNotRegistered but asks instead of telling: mrOk asks for the
// new account, mrCancel declines it.
TLogonMessage CreateNewUserQuestion(const std::string& name) {
  return Make("Create New User?", mkConfirmation, {"Create New User", "Cancel"}, {mrOk, mrCancel},
              "<Bfs9>" + kQuote + Plain(name) + kQuote + " is not a registered user" +
                  "<><fs8>Would you like to create a new user account?");
}

// Both variants share caption, kind and the single mrOk button, so the answer does not show which
// one was used; only the text names the reason.
TLogonMessage CannotCreateNewUser(bool noLicence) {
  if (noLicence)
    return Ok("Cannot Create New User", mkWarning,
              "<Bfs9>Unable to create new user account<><fs8>You cannot create a new user account without "
              "accepting<fs8>the terms of the End-User License Agreement.");
  return Ok("Cannot Create New User", mkWarning,
            "<Bfs9>Unable to create new user account<><fs8>You cannot create a new user account without "
            "approval<fs8>from a registered user. Please contact a registered user for help.");
}

// The name shown is that of the registered user who was to approve, not that of the account being
// created.
TLogonMessage ApproverPasswordIncorrect(const std::string& approver) {
  return Ok("Incorrect Password", mkWarning,
            "<Bfs9>Password for " + Plain(approver) + " is incorrect!" +
                "<><fs8>You cannot create a new user account without approval" +
                "<fs8>from a registered user. Please enter the registered user" + "<fs8>name and password again.");
}

// Ends in mrOk rather than mrAbort because the text invites another try.
TLogonMessage CannotAddNewUser(const std::string& error) {
  return Ok("Cannot Add New User", mkWarning,
            "<Bfs9>Unable to add new user account<Bfs9>" + Plain(error) +
                "<><fs8>An error was encountered when adding the new" +
                "<fs8>user account. Please try again, or contact your" +
                "<fs8>network administrator for further assistance.");
}

TLogonMessage CannotVerifyUsers() {
  return Ok("Cannot Verify Users", mkWarning,
            "<Bfs9>Error: Cannot Verify Users<><fs8>" + Title() + " failed to retrieve the list of" +
                "<fs8>registered users. Please enter your user name and password again.");
}

// The one escaped copy of the name stands in quotes in the headline and without them in the
// request for the password.
TLogonMessage UserAccountCreated(const std::string& name) {
  const std::string n = Plain(name);
  return Ok("User Account Created", mkConfirmation,
            "<Bfs9>User account " + kQuote + n + kQuote + " created" + "<><fs8>Please type the password for " + n +
                " to log in");
}

// Unlike UserNotRegistered, this answers mrAbort: the text sends the user to the administrator and
// does not ask for another name.
TLogonMessage UserNotRecognized(const std::string& name) {
  return Abort("User Not Recognized", mkError,
               "<Bfs9>User Not Recognized<><fs9>User " + Plain(name) + " is not recognized by the server." +
                   "<><fs8>Please contact your network administrator for help");
}

// Answers mrOk because the password can be typed again; UserAccountDisabled answers mrAbort, as
// retyping would not help there.
TLogonMessage ServerPasswordIncorrect(const std::string& name) {
  return Ok("Incorrect Password", mkWarning,
            "<Bfs9>Incorrect Password<><fs9>The server rejected the password for " + Plain(name) +
                "<><fs8>Please re-type your password and try again");
}

TLogonMessage UserAccountDisabled(const std::string& name) {
  return Abort("User Account Disabled", mkError,
               "<Bfs9>User Account Disabled<><fs9>User account " + Plain(name) + " has been disabled." +
                   "<><fs8>Please contact your network administrator for help");
}

TLogonMessage UserLogInFailed(const std::string& error) {
  return Abort("User Log In Failed", mkError,
               "<Bfs9>User Log In Failed!<><Bfs8>" + Plain(error) +
                   "<><fs8>Error connecting to communication port. Please" +
                   "<fs8>contact your network administrator for help");
}

// The host and the error are escaped one by one, before they are joined to the tags. Escaping the
// finished text would turn its own tags into plain characters.
TLogonMessage ErrorUpdatingFiles(const std::string& host, const std::string& error) {
  return Abort("Error Updating Files", mkError,
               "<Bfs9>Could not get updated files from " + Title() + "<Bfs9>network server on host " + kQuote +
                   Plain(host) + kQuote + "<><fs9>Error: " + Plain(error) +
                   "<><fs8>You cannot connect to the server without updating files," + "<fs8>so " + Title() +
                   " must now exit. Please contact your" + "<fs8>network administrator for assistance.");
}

// Goes to Make directly because Ok would label the button "OK". Its only answer is mrOk, so the
// shutdown is announced and cannot be declined by a button.
TLogonMessage UpdatedSoftware() {
  return Make("Updated Software", mkInformation, {"Shut Down"}, {mrOk},
              "<Bfs9>" + Title() + " has been updated" +
                  "<><Bfs8>To finish updating, the program must now shut down." + "<Bfs8>Please run " + Title() +
                  " again.");
}

TLogonMessage ConfirmNetwork(const std::string& host) {
  return Make("Connecting to Network...", mkConfirmation, {"Continue", "Cancel"}, {mrOk, mrCancel},
              "<fs9>Connecting to " + Title() + " network" + "<fs9>on host " + Plain(host));
}

TLogonMessage ConfirmBriefcase() {
  return Make("Loading in Briefcase Mode...", mkConfirmation, {"Continue", "Cancel"}, {mrOk, mrCancel},
              "<fs9>Loading in Briefcase mode, and disconnected <fs9>from " + Title() + " network");
}

TLogonMessage CompareDatabases() {
  return Make("Compare Databases", mkConfirmation, {"Compare Databases", "Cancel"}, {mrOk, mrCancel},
              "<fs9>Because you are re-connecting to the network from<fs9>Briefcase Mode, any product changes you "
              "made while on<fs9>the road must be compared against products on the server.<><fs8>If a product has "
              "been modified by you while disconnected,<fs8>but was also modified on the server while you were "
              "away, you<fs8>will be prompted to choose which version the server will keep.");
}

// The flag names the change being asked about: true asks to turn debug mode off. The answers are
// mrYes and mrNo, so a test for mrOk, as with the other questions, would miss a "Yes".
TLogonMessage EnableDebugMode(bool disable) {
  if (disable)
    return Make("Disable Debug Mode", mkConfirmation, {"Yes", "No"}, {mrYes, mrNo},
                "<Bfs9>Do you wish to disable debug mode?");
  return Make("Enable Debug Mode", mkConfirmation, {"Yes", "No"}, {mrYes, mrNo},
              "<Bfs9>Do you wish to enable debug mode?");
}

TLogonMessage FirstInternetUpdate() {
  return Make("Update from Internet", mkConfirmation, {"Update", "Cancel"}, {mrOk, mrCancel},
              "<fs9>To complete the installation of " + Title() + "," +
                  "<fs9>the program needs to check for any internet updates");
}

// The wording goes by age: 31 days gives a warning with "in over 31 days!", 30 gives "in 30 days",
// and 1, 0 or a negative count gives a heading without a number. Buttons and results stay the same
// throughout, so callers need not know which was shown.
TLogonMessage UpdateReminder(int days, bool dataEntryEdition) {
  const std::string count = std::to_string(days);
  if (days > 30) {
    // The edition matters only past 30 days; the milder reminder below names the same contents for
    // both.
    const std::string what = dataEntryEdition ? "program, forms, and report files." : "sheets, rates, and program files.";
    return Make("Update Reminder", mkWarning, {"Update", "Cancel"}, {mrOk, mrCancel},
                "<Bfs9>" + Title() + " has not been updated" + "<Bfs9>in over " + count + " days!" +
                    "<><fs8>Important updates occur regularly to the " + what +
                    "<fs8>As a result, it is strongly suggested that you update immediately.");
  }
  // The count starts at 2, which keeps the plural right: for 1 the text would read "in 1 days".
  const std::string head = days < 2 ? "<Bfs9>" + Title() + " Update Reminder"
                                    : "<fs9>" + Title() + " has not been updated" + "<fs9>in " + count + " days";
  return Make("Update Reminder", mkConfirmation, {"Update", "Cancel"}, {mrOk, mrCancel},
              head + "<><fs8>Update now to get the latest sheets, rates, and program changes.");
}

}  // namespace rv::logon
