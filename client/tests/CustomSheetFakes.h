// A custom-sheet port that records the requests as they are sent.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "client/CustomQuoteSheets.h"

namespace rv {
namespace {

// The requests as sent; a request named in Fail raises instead.
class TRecordingPort : public ICustomSheetPort {
public:
  std::vector<std::string> GetTemplates() override {
    Record("1061");
    return Templates;
  }
  std::string CreateCustomSheet(const std::string& t, const std::string& company, const std::string& name,
                                const std::string& description) override {
    Record("1060 " + t + "|" + company + "|" + name + "|" + description);
    // The number is fixed, so the result depends on the name alone: "Acme" gives
    // "Custom_1_Acme.rvx" on each call.
    return "Custom_1_" + name + ".rvx";
  }
  void RenameCustomSheet(const std::string& sheet, const std::string& company, const std::string& name,
                         const std::string& description) override {
    Record("1104 " + sheet + "|" + company + "|" + name + "|" + description);
  }
  void DeleteSheet(const std::string& sheet) override { Record("1103 " + sheet); }
  void RetrieveForm(const std::string& sheet) override { Record("1042 " + sheet); }
  void RetrieveUserInfo(TRVUserDef&) override { Record("1010"); }

  std::vector<std::string> Templates, Sent;
  std::string Fail;

private:
  void Record(const std::string& request) {
    // Stored before the check below, so a refused request still shows up in Sent.
    Sent.push_back(request);
    // Only the four-digit code is compared: "1060" refuses each creation whatever its arguments.
    // An empty Fail refuses nothing, because the recorded texts all start with a code.
    if (request.substr(0, 4) == Fail) throw std::runtime_error("Error: 3040 refused");
  }
};

}  // namespace
}  // namespace rv
