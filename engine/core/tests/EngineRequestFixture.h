// The engine fixture with its request dispatcher: requests are sent as the
// client sends them (payload bytes in, result and reply bytes out), by
// callers logged on to a database.
#pragma once

#include <functional>

#include "EngineFixture.h"
#include "core/base/PackedStrings.h"
#include "core/codes/RequestCodes.h"

namespace rv {

class EngineRequestFixture : public EngineFixture {
protected:
  // The master sheet also gets the fields the product list reads.
  void SetUp() override {
    EngineFixture::SetUp();
    InstallSheetContentLoader([](const std::string&, const std::vector<std::string>&, TRVOpenFormData& d) {
      ProductMasterDefs(d.FieldDefs);
    });
  }
  static void ProductMasterDefs(TRVFieldDefListObjectList& lists) {
    MasterDefs(lists);
    TRVFieldDefList& general = lists.GetList(0);
    general.AddFieldDef("Master_General", "", "HighlightModelDash", "", dtString, 16, "");
    general.AddFieldDef("Master_General", "", "BrandName", "", dtString, 40, "");
    general.AddFieldDef("Master_General", "", "RVCategory", "", dtGUID, 0, "");
    for (const char* address : {"AddrVendorLCCompany", "AddrUSRepCompany", "AddrUSRepContact"})
      general.AddFieldDef("Master_General", "", address, "", dtGUID, 0, "");
  }
  void TearDown() override {
    engine_.reset();
    manager_.reset();
    EngineFixture::TearDown();
  }

  TRVEngine& StartServing() {
    WriteUsersFile();
    manager_ = std::make_unique<TRVSystemManager>();
    return Start(manager_.get());
  }

  // Logs the caller on and opens the database.
  TRVUserID OnDatabase(const std::string& name, const std::string& password, const std::string& database = "Alpha",
                       std::uint64_t connection = 1) {
    const TRVUserID id = Caller(name, connection, "i" + std::to_string(connection));
    EXPECT_EQ(LogOn(id, password), RESULT_OK);
    if (!database.empty()) {
      EXPECT_EQ(engine_->ChangeDatabase(id, database), RESULT_OK);
    }
    return id;
  }

  struct TAnswer {
    int Result = 0;
    TMemoryStream Reply;
  };
  std::unique_ptr<TAnswer> Send(const TRVUserID& id, std::uint16_t code,
                                const std::function<void(TStream&)>& payload = {}) {
    TMemoryStream request;
    if (payload) payload(request);
    request.SetPosition(0);
    auto answer = std::make_unique<TAnswer>();
    answer->Result = manager_->ExecuteRequest(id, code, &request, answer->Reply);
    answer->Reply.SetPosition(0);
    return answer;
  }

  // Limits the user's rights on Alpha's sheets to viewing.
  void MakeViewOnly(const std::string& name) {
    const TRVUserDefPtr def = engine_->UserDefs().FindName(name);
    ASSERT_TRUE(def);
    const int index = def->Rights.IndexOfDatabase("Alpha");
    ASSERT_GE(index, 0);
    def->Rights.GetItem(index).EditList.Mode = 0;
  }

  std::unique_ptr<TRVSystemManager> manager_;
};

}  // namespace rv
