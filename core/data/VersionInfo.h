// The edition record: what a build is (application type, title, master sheet,
// the sheets and tables it offers, options, help file, release date).  One
// record per program, read everywhere through RVVersionInfo().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/CommunicationMode.h"
#include "core/data/RVConstants.h"

namespace rv {

struct TRVVersionInfo {
  std::string AppType = "RVEnterprise";
  std::string ProductTitle = "Ravlen Enterprise";
  TRVVersionType VersionType = vtFull;
  std::string RegistrySubKey = "Ravlen Enterprise\\";
  std::string MasterSheetName = "RVMaster";
  std::string MasterSheetAddOns;  // ';'-separated sheet names
  TRVCommunicationMode AllowedModes = cmBoth;
  std::uint8_t ProductTreeOption = 1;
  std::uint8_t CommonPicturesSearch = 1;
  std::string HelpFileName = "RV_Manual";
  double VersionDate = 45602.0;  // 6 November 2024 as a day count
  std::uint8_t RetailerTreeOption = 0;
  std::string LauncherText;
  std::string AllowedSheetMasks = "*";
  std::string AllowedTableMasks = "*";
  std::string ExcludedSheetMasks = "KOLV_*;_*";
  // Download account of the Update plug-in: a setting of the installation
  // (filled in by the settings layer), never built into the program.
  std::string UpdateUserName;
  std::string UpdatePassword;
  std::int32_t EditionOption = 1;
};

// The customer edition the client preferences compare AppType against.
inline constexpr std::string_view RVBrenwickAppType = "Brenwick";

// The program's edition record.  Changed only while the program starts
// (before request threads run); read-only afterwards.
TRVVersionInfo& RVVersionInfo();

// The file name (any folder part is ignored) matches at least one mask of
// AllowedSheetMasks and none of ExcludedSheetMasks, ignoring case.
bool IsSheetFileAllowed(std::string_view fileName);
// The table name matches at least one mask of AllowedTableMasks.
bool IsMainTableAllowed(std::string_view tableName);

}  // namespace rv
