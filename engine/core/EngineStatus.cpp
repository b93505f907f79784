// What the engine tells clients and the administration program about its
// users and its own state: the status report (text or XML), the user
// names, one user's record, the users list, and new users and groups.
#include "engine/core/Engine.h"
#include "engine/core/EngineHandlers.h"

#include <random>

#include "core/base/LocalTime.h"
#include "core/base/PathText.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/RVConstants.h"
#include "core/xml/XmlWriter.h"
#include "engine/users/UserBodies.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"

namespace rv {
namespace {

// "1 Current User", "2 Current Users".
std::string CountLine(std::size_t count, const std::string& word) {
  // Zero takes the plural as well: a count of 0 gives "0 Current Users".
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// A file name "Main.ext" with the caption "Lighting" gives "(Main) - Lighting".
std::string FormText(const TRVQuoteInfo& header, const std::string& fileName) {
  return "(" + Norv_RemoveFileExt(fileName) + ") - " + header.GetCaption();
}

// A password no one knows: groups never log on.
std::string UnusablePassword() {
  // Each character is drawn separately from '!' (33) up to 'z' (33 + 89 = 122), so the text is 32
  // printable ASCII characters without a space. AddNewUser hands it straight to AddUser and keeps
  // no other copy.
  std::random_device random;
  std::string text;
  for (int i = 0; i < 32; ++i) text += static_cast<char>('!' + random() % 90);
  return text;
}

}  // namespace

// Type 0 gives plain text with CRLF line ends; type 4 gives XML that adds instance ids and form
// captions. Any other type is refused and leaves the report empty. Both layouts list the users,
// then the databases with their quotes, then the open forms.
int TRVEngine::GetSystemInfo(std::uint8_t infoType, std::string& report) {
  report.clear();
  // The lists are copied before any formatting, so a session or database that comes or goes
  // meanwhile cannot make a heading's count differ from the lines below it.
  const auto users = users_.Snapshot();
  const auto databases = databases_.Snapshot();
  const auto forms = openForms_.Snapshot();
  if (infoType == 0) {
    const auto line = [&](const std::string& text) { report += text + "\r\n"; };
    line(CountLine(users.size(), "Current User"));
    for (const TRVUserPtr& u : users)
      line("  " + u->UserName + " (" + u->Address + ") " + u->GetDatabaseName() + " - " + u->SheetName +
           " Last Access: " + FormatDateTime("mmm d, yyyy hh:nn:ss", Norv_UTCToLocal(u->LastAccess), StoredFormatSettings()));
    line(CountLine(databases.size(), "Open Database"));
    for (const auto& db : databases) {
      line("  " + db->Name);
      for (const auto& quote : db->QuoteDataList.Snapshot()) line("     " + SheetNameOf(quote->QuoteInfo.FileName));
    }
    line(CountLine(forms.size(), "Open Form"));
    for (const auto& form : forms) line("  " + form->FileName);
    return RESULT_OK;
  }
  if (infoType != 4) return ERROR_UNHANDLED_INFOTYPE;
  TNorvXMLWriter xml;
  xml.Indent = 2;
  xml.StartElement("RVSysInfo");
  xml.StartElement("Users");
  for (const TRVUserPtr& u : users) {
    xml.StartElement("User");
    xml.WriteElement("Name", u->UserName);
    xml.WriteElement("IPAddress", u->Address);
    xml.WriteElement("InstanceID", u->InstanceID);
    xml.WriteElement("CurrentDB", u->GetDatabaseName());
    xml.WriteElement("CurrentRetailForm", u->SheetName);
    // The XML carries the stored stamp as a plain number, without the conversion to local time
    // that the text report makes.
    xml.WriteElement("LastAccess", FloatToStr(u->LastAccess, StoredFormatSettings()));
    xml.EndElement();
  }
  xml.EndElement();
  xml.StartElement("Databases");
  for (const auto& db : databases) {
    xml.StartElementAttrs("Database", {XMLFormatAttribute("Name", db->Name)});
    for (const auto& quote : db->QuoteDataList.Snapshot())
      xml.WriteElement("Form", FormText(quote->QuoteInfo, SheetNameOf(quote->QuoteInfo.FileName)));
    xml.EndElement();
  }
  xml.EndElement();
  xml.StartElement("Forms");
  for (const auto& form : forms) xml.WriteElement("Form", FormText(form->Header, form->FileName));
  // Two elements are still open here, Forms and the root RVSysInfo; both must be closed before the
  // text is taken.
  xml.EndAllElements();
  report = xml.GetXMLText();
  return RESULT_OK;
}

// Blank names and passwords are refused first, then the caller is checked, and only then does the
// list change. A group also needs a non-blank password in the request, although a random one
// replaces it.
int TRVEngine::AddNewUser(const TRVUserID& id, const TAddNewUserRequest& user) {
  const std::string name = Trim(user.Name), password = Trim(user.Password);
  if (name.empty()) return ERROR_INVALIDUSER;
  if (password.empty()) return ERROR_INVALIDPASSWORD;
  // A fresh stand-alone install adds its first user before anyone can log
  // on: only in process, and only while the built-in account is alone.
  const bool firstUser = id.ConnectionID == 0 && !id.Internal && userDefs_.Count() == 1 &&
                         userDefs_.FindName(kServerAccountName) != nullptr;
  // Everyone else must pass GetUser, whose failure code becomes the answer.
  if (!firstUser) {
    TRVUserPtr caller;
    if (const int result = GetUser(id, caller, true); result != RESULT_OK) return result;
  }
  // The result is a list index or a negative code: -1 means that the name is taken, other negative
  // values count as an invalid user. Both returns leave the users file unwritten.
  const int index = userDefs_.AddUser(name, user.IsGroup ? UnusablePassword() : password);
  if (index == -1) return RESULT_USER_EXISTS;
  if (index < 0) return ERROR_INVALIDUSER;
  const TRVUserDefPtr def = userDefs_.Get(index);
  // For a group the administrator flag and the contact fields of the request are ignored.
  if (user.IsGroup) {
    def->Administrator = false;
    def->IsGroup = true;
  } else {
    def->Administrator = user.Administrator;
    def->IsGroup = false;
    def->FullName = user.FullName;
    def->CompanyName = user.CompanyName;
    def->Telephone = user.Telephone;
    def->Email = user.Email;
  }
  // Done before the save, so that the file holds the definition as compared with the available
  // databases.
  def->CompareAgainstList(databases_.Available());
  SaveUsersFile();
  return RESULT_OK;
}

// The name comes from the caller's id and the request body supplies only the version, so the body
// cannot select another user's record.
int TRVEngine::RetrieveUserInfo(const TRVUserID& id, TStream& stream, int version) {
  const TRVUserDefPtr def = userDefs_.FindName(Trim(id.UserName));
  if (!def) return ERROR_INVALIDUSER;
  WriteBody(stream, TRetrieveUserInfoReply{.Version = version, .User = *def});
  return RESULT_OK;
}

// An administrator gets the stored list itself. Anyone else, including a caller without a session,
// gets a list built here: his own definition without its password, and the others reduced to name,
// group mark and two flags.
int TRVEngine::RetrieveUserDefList(const TRVUserID& id, bool compressed, TStream& stream, int version) {
  const TRVUserPtr caller = users_.FindUser(id, id.Origin());
  if (caller && userDefs_.CheckAdministrator(caller->UserName) == RESULT_OK) {
    WriteBody(stream, TUserDefListReply{.Version = version, .Compressed = compressed, .List = userDefs_});
    return RESULT_OK;
  }
  // Filled with new objects, so that blanking fields for the reply never touches the stored
  // definitions.
  TRVUserDefList shown;
  shown.HiddenUserName = userDefs_.HiddenUserName;
  for (const TRVUserDefPtr& def : userDefs_.Snapshot()) {
    auto copy = std::make_shared<TRVUserDef>();
    // Without a session no entry matches, and each one takes the reduced form below.
    if (caller && SameText(def->Name, caller->UserName)) {
      copy->Assign(*def, true);
      copy->Password.clear();
    } else {
      copy->Name = def->Name;
      copy->IsGroup = def->IsGroup;
      copy->Enabled = def->Enabled;
      copy->Administrator = def->Administrator;
      // The rights are set to false explicitly, so the reply does not depend on the defaults of a
      // new definition.
      copy->AllowCustomQuoteCreation = copy->AllowDatabaseFuncs = copy->AllowPrefChanges = false;
      copy->AllowMultiItemEdit = copy->AllowMasterEdit = false;
    }
    shown.Add(std::move(copy));
  }
  shown.SaveToStream(stream, true, version, compressed, false);
  return RESULT_OK;
}

void RegisterStatusHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  // The handlers keep this pointer and run long after registration, so the engine must outlive
  // them.
  TRVEngine* e = &engine;
  using R = TStream;
  manager.SetHandler(REQUEST_GETSYSTEMINFO, [e](const TRVUserID&, R& request, R& reply) {
    TGetSystemInfoRequest asked;
    ReadBody(request, asked);
    std::string report;
    const int result = e->GetSystemInfo(asked.What, report);
    // A refused type sends only its result code, with no reply body.
    if (result == RESULT_OK) WriteBody(reply, TBytesReply{.Bytes = std::move(report)});
    return result;
  });
  manager.SetHandler(REQUEST_RETRIEVE_USERNAMES, [e](const TRVUserID&, R&, R& reply) {
    TLinesReply answer;
    e->UserDefs().GetNames(answer.Lines);
    WriteBody(reply, answer);
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_ADDNEWUSER, [e](const TRVUserID& id, R& request, R&) {
    TAddNewUserRequest add;
    ReadBody(request, add);
    return e->AddNewUser(id, add);
  });
  manager.SetHandler(REQUEST_RETRIEVEUSERINFO, [e](const TRVUserID& id, R& request, R& reply) {
    TRetrieveUserInfoRequest asked;
    ReadBody(request, asked);
    return e->RetrieveUserInfo(id, reply, asked.Version());
  });
  manager.SetHandler(REQUEST_RETRIEVEUSERDEFLIST, [e](const TRVUserID& id, R& request, R& reply) {
    TRetrieveUserDefListRequest asked;
    ReadBody(request, asked);
    return e->RetrieveUserDefList(id, false, reply, asked.Version());
  });
  // Differs from the handler above only in its request body and the compression flag; who may see
  // what is decided in RetrieveUserDefList for both.
  manager.SetHandler(REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED, [e](const TRVUserID& id, R& request, R& reply) {
    TRetrieveUserDefListCompressedRequest asked;
    ReadBody(request, asked);
    return e->RetrieveUserDefList(id, true, reply, asked.Version());
  });
}

}  // namespace rv
