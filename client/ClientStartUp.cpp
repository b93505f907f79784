#include "client/ClientStartUp.h"

#include <clocale>
#include <stdexcept>

#include "client/DisplayDates.h"
#include "core/data/BatchFiles.h"
#include "core/data/ProgramSettings.h"
#include "core/pagemodel/NgTextState.h"
#include "core/settings/Prefs.h"
#include "output/dialogs/DlgResults.h"
#include "output/export/XMLCodeLists.h"
#include "platform/check/Invariant.h"
#include "sheets/controls/RVControlRegistry.h"

namespace rv {
namespace {

// InitRVPrefs answers its failure as a text that names the unit already.
void StartPreferences(const TClientStartEnvironment& environment) {
  if (const std::string error = InitRVPrefsAt(environment.Edition, environment.Root); !error.empty())
    throw std::runtime_error(error);
}

void StartProgramSettings(const TClientStartEnvironment& environment) {
  TRVProgramSettings settings;
  settings.SetScreenDPI(environment.PixelsPerInchX, environment.PixelsPerInchY);
  // The application's own date format stays "dd-MMM-yy"; the regional one
  // is kept beside it for the users who choose regional dates.
  settings.SetClientDateFormat(environment.Regional);
  // The user's choice of regional dates holds only for a format that reads
  // its own dates back; otherwise the choice is turned off (saved with the
  // next save of the client preferences).
  TRVPrefs* prefs = RVPrefs();
  const bool useRegional = prefs && prefs->ClientPrefs.UseRegionalDateSettings;
  if (!SettleDisplayDates(settings, useRegional, environment.Regional) && prefs)
    prefs->ClientPrefs.UseRegionalDateSettings = false;
  SetProgramSettings(settings);
}

// Library code formats numbers through the C library too: it must write
// and read "." whatever the regional settings (Qt set the locale from the
// environment when the application object was made).
void StartNumberFormat() {
  if (!std::setlocale(LC_NUMERIC, "C")) throw std::runtime_error("the C number format cannot be set");
}

}  // namespace

std::vector<TClientStartUnit> ClientStartUnits(const TClientStartEnvironment& environment) {
  static bool ranUtils, ranReg, ranConstants, ranNgUtils, ranGraphics, ranCalculator, ranControls, ranBatch,
      ranTaskControls, ranDlgScript, ranXmlOutput;
  return {
      // The month names of date parsing come with the user's settings.
      {"NorvUtils", true, [] { (void)UserFormatSettings(); }, &ranUtils},
      {"RVReg", false, [environment] { StartPreferences(environment); }, &ranReg},
      {"RVConstants", false, [environment] { StartProgramSettings(environment); }, &ranConstants},
      {"NGUtils", true, [] { (void)KerningList(), (void)CharWidthList(); }, &ranNgUtils},
      {"NorvGraphics", true, [] { DefaultTextRenderingHint = 5; }, &ranGraphics},
      {"RVInternalCalculator", true, StartNumberFormat, &ranCalculator},
      {"RVControls", true, RegisterSheetControlClasses, &ranControls},
      {"RVBatch", false, [] { (void)GlobalBatch(); }, &ranBatch},
      // The controls of parameter pages are a static table: nothing to
      // register.
      {"TaskControls", true, [] {}, &ranTaskControls},
      {"NorvDlgScript", true, [] { (void)NorvDlgResults(); }, &ranDlgScript},
      {"RVXMLOutput", true, InitXMLCodeLists, &ranXmlOutput},
  };
}

std::string StartUnitErrorText(const std::string& unit, const std::string& message) {
  const std::string prefix = unit + ".initialization Error: ";
  return message.starts_with(prefix) ? message : prefix + message;
}

bool RunClientStartUnits(const std::vector<TClientStartUnit>& units,
                         const std::function<void(const std::string& message)>& report) {
  for (const TClientStartUnit& unit : units) {
    RV_ASSERT(unit.Ran);
    if (*unit.Ran) continue;
    *unit.Ran = true;
    try {
      unit.Run();
    } catch (const std::exception& e) {
      if (report) report(StartUnitErrorText(unit.Name, e.what()));
      if (unit.StopsStart) return false;
    }
  }
  return true;
}

}  // namespace rv
