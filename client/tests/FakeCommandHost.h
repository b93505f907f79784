// The main window as the commands see it: a command host that records
// what the commands asked of it.
#pragma once

#include <string>
#include <vector>

#include "client/SessionCommands.h"
#include "core/settings/Prefs.h"

namespace rv {
namespace {

// Questions are answered from literals or from the public fields, which a test sets before it runs
// a command. Requests for action leave one entry each in a list. Most of them share Calls, so a
// test can check the order of different actions with a single comparison.
class TFakeHost : public TClientCommandHost {
public:
  explicit TFakeHost(const std::string& root) { dirs_.SetRootDir(root); }

  TSessionRoad Road() const override { return RoadValue; }
  std::string HostName() const override { return "srv1"; }
  std::string DatabaseName() const override { return "Main"; }
  int MasterProductCount() const override { return 12; }
  std::string UserName() const override { return "ann"; }
  std::string ServerVersion() override { return "Server 1.2"; }
  TDateTime ServerTime() override { return 45000.5; }
  const TRVQuoteInfo* ActiveSheet() const override { return Sheet; }
  // A command that asks for the sheet's rates gets null here, even when Sheet is set.
  const TRVInternalRateList* ActiveSheetRates() const override { return nullptr; }
  std::vector<const TRVQuoteInfo*> RetailerSheets() const override { return Sheets; }
  const TRVDirs& Dirs() const override { return dirs_; }
  void LogEvent(const std::string& text) override { Events.push_back(text); }
  int ShowMessage(const TClientMessage& message) override {
    Messages.push_back(message);
    // The same result goes back for each message until the test changes Pressed, so a command that
    // shows two messages gets the same answer twice.
    return Pressed;
  }
  bool OpenDocument(const std::string& path) override {
    Opened.push_back(path);
    return true;
  }
  void ForceClose() override { Calls.push_back("ForceClose"); }
  void SetDebugUi(bool on) override { Calls.push_back(on ? "DebugUi on" : "DebugUi off"); }
  void SetLogProcesses(bool on) override { Calls.push_back(on ? "LogProcesses on" : "LogProcesses off"); }
  void SaveEdits() override { Calls.push_back("SaveEdits"); }
  void RecalculateActiveSheet() override { Calls.push_back("Recalculate"); }
  void ShowDebugger() override { Calls.push_back("Debugger"); }
  void RefreshRetailerSheet() override { Calls.push_back("Refresh"); }
  void ShowInternetSettings() override { Calls.push_back("InternetSettings"); }
  bool SelectRetailerSheet(const std::string& fileName) override {
    Calls.push_back("Select " + fileName);
    // The name GONE stands for a sheet that cannot be selected. The call is recorded first, so a
    // failed attempt still leaves "Select GONE" in Calls ahead of whatever the command does next.
    return fileName != "GONE";
  }
  void ShowSheetNotFound(const std::string& fileName) override { Calls.push_back("NotFound " + fileName); }
  void ShowProfitCalculator() override { Calls.push_back("ProfitCalculator"); }
  std::vector<std::string> ManageDatabases() override {
    Calls.push_back("Manage");
    return Listed;
  }
  void SelectDatabase() override { Calls.push_back("SelectDatabase"); }

  TSessionRoad RoadValue = TSessionRoad::StandAlone;
  // Sheet and Sheets hold plain pointers that this class does not own. The test must keep the
  // sheets alive for as long as the host is used.
  const TRVQuoteInfo* Sheet = nullptr;
  std::vector<const TRVQuoteInfo*> Sheets;
  std::vector<std::string> Events, Opened, Calls;
  std::vector<TClientMessage> Messages;
  int Pressed = 0;
  std::vector<std::string> Listed;

private:
  TRVDirs dirs_{"Directories", nullptr};
};

}  // namespace
}  // namespace rv
