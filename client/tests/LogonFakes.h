// A port that records each log-on request and answers as a test sets it,
// and a host that records what the main window was asked.  Shared by the
// controller's tests and the log-on form's.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/LogonController.h"
#include "core/codes/RequestCodes.h"
#include "core/data/ServerAccount.h"
#include "engine/protocol/ServerError.h"

namespace rv::test {

inline TRVUserDefPtr User(const std::string& name, bool administrator) {
  auto user = std::make_shared<TRVUserDef>();
  user->Name = name;
  user->Administrator = administrator;
  user->Enabled = true;
  return user;
}

class TRecordingPort : public TLogonPort {
public:
  std::vector<std::string> Calls;
  // The built-in account and one administrator, so "pat" can log on by default and any other name
  // is unknown.
  std::vector<TRVUserDefPtr> Listed{User(kServerAccountName, true), User("pat", true)};
  bool ServerAnswers = true;
  bool EngineAnswers = true;
  int LogonResult = RESULT_OK;  // another code raises as the server would
  std::vector<std::string> Downloads;
  std::vector<std::string> Passwords;  // what each Logon and AddNewUser carried

  bool IsRemote() const override { return remote_; }
  std::string Host() const override { return host_; }
  void UseServer(const std::string& host, int port) override {
    Calls.push_back("server " + host + ":" + std::to_string(port));
    remote_ = true;
    host_ = host;
  }
  void UseLinkedEngine() override {
    Calls.push_back("engine");
    remote_ = false;
  }
  void RetrieveUserDefList(TRVUserDefList& users) override {
    Calls.push_back("users");
    // A silent side fails here and not in UseServer or UseLinkedEngine, so the choice of
    // connection and "users" are both recorded before the exception. The caller's list is left as
    // it was.
    if (remote_ ? !ServerAnswers : !EngineAnswers) throw std::runtime_error("no answer");
    users.Clear();
    // Copies each account, so changes the controller makes to its users do not reach Listed.
    for (const TRVUserDefPtr& user : Listed) users.Add(std::make_shared<TRVUserDef>(*user));
  }
  void Logon(const std::string& userName, const std::string& password) override {
    Calls.push_back("logon " + userName);
    // Recorded before the check below, so a test also sees a password that was refused.
    Passwords.push_back(password);
    if (LogonResult != RESULT_OK) throw ERVServerError(LogonResult, 1003, host_, "", userName, "refused");
    // Reached only when the log-on is accepted. After a refusal the name of an earlier session, if
    // any, stays.
    loggedOn_ = userName;
  }
  void Logoff() noexcept override {
    Calls.push_back("logoff");
    loggedOn_.clear();
  }
  void AddNewUser(const TNewUserDetails& user, bool administrator) override {
    // Names the session the request was made in, which lets a test tell an approved account from
    // the first one.
    Calls.push_back("add " + user.Name + (administrator ? " admin" : "") + " by " +
                    (loggedOn_.empty() ? "nobody" : loggedOn_));
    Passwords.push_back(user.Password);
    // A later user list includes the new account. Its password is not kept, so Logon accepts any
    // password for it while LogonResult is RESULT_OK.
    Listed.push_back(User(user.Name, administrator));
  }
  void RetrieveUserInfo(TRVUserDef& user) override {
    Calls.push_back("info");
    // Sets nothing but the name; the other fields stay as the caller passed them.
    user.Name = loggedOn_;
  }
  void FileSync(bool, std::vector<std::string>& downloaded,
                const std::function<void(const std::string&)>& progress) override {
    Calls.push_back("sync");
    for (const std::string& file : Downloads) {
      // Called for each file before it is added to the list. The caller must pass a callable,
      // since an empty std::function throws.
      progress(file);
      downloaded.push_back(file);
    }
  }
  TDateTime ServerTime() override { return 46000; }
  void SetClientVersion(std::int64_t version) override { Version = version; }
  std::int64_t Version = -1;

private:
  bool remote_ = true;
  std::string host_;
  std::string loggedOn_;
};

class TRecordingHost : public TLogonHost {
public:
  TRVUserDef User;
  std::vector<std::string> Calls;
  // Returns the member itself, so what the controller writes to the user can be read in User
  // afterwards.
  TRVUserDef& CurrentUser() override { return User; }
  void LoggedOn(const std::string& name) override { Calls.push_back("logged on " + name); }
  void ApplyDebugMode(bool on) override { Calls.push_back(on ? "debug on" : "debug off"); }
  void ForceClose() override { Calls.push_back("force close"); }
  bool UpdateFromInternet() override {
    Calls.push_back("update");
    return true;
  }
};

}  // namespace rv::test
