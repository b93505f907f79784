// The master sheet's tables as the sheet reader would give them, for tests
// whose engine opens the header-only master sheet: the standard fields of
// Master_General and the extra text fields named, for the test's lifetime.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/data/RVConstants.h"
#include "core/fielddefs/FieldDefs.h"
#include "engine/core/OpenForms.h"

namespace rv::test {

struct TMasterSheetLoader {
  explicit TMasterSheetLoader(std::vector<std::string> extraTextFields = {}) {
    InstallSheetContentLoader([extraTextFields](const std::string&, const std::vector<std::string>&,
                                                TRVOpenFormData& d) {
      d.FieldDefs.Clear();
      auto l = std::make_unique<TRVFieldDefList>();
      l->VersionDate = 40000;
      l->KeyFields = {"ModelNumber", "DashCode"};
      for (const TRVStdField& f : RVStdFieldNames)
        l->AddFieldDef("Master_General", "", std::string(f.Name), "", f.DataType, f.Size, "");
      for (const std::string& name : extraTextFields) l->AddFieldDef("Master_General", "", name, "", dtString, 20, "");
      d.FieldDefs.Add(std::move(l));
    });
  }
  ~TMasterSheetLoader() { InstallSheetContentLoader({}); }
  TMasterSheetLoader(const TMasterSheetLoader&) = delete;
  TMasterSheetLoader& operator=(const TMasterSheetLoader&) = delete;
};

}  // namespace rv::test
