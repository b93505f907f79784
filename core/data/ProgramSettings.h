// The process-wide values a program settles once when it starts (before any
// request thread runs) and only reads afterwards: the display's pixels per
// inch and the date formats.  They are one value, set as a whole, so no code
// changes a piece of them while others read.
#pragma once

#include <string>

#include "platform/text/FormatSettings.h"

namespace rv {

struct TRVScreenDPI {
  int PixelsPerInchX = 96;
  int PixelsPerInchY = 96;
  double RatioX = 1.0;  // PixelsPerInchX / 96
  double RatioY = 1.0;
};

struct TRVProgramSettings {
  // The display's pixels per inch, read by the GUI layer (headless programs
  // keep 96).
  TRVScreenDPI ScreenDPI;
  // The application's date format and separator, the regional short date
  // format found at start, and the flag choosing between the two.
  std::string RVDateFormat = "dd-MMM-yy";
  char RVDateSeparator = '-';
  std::string ClientDateFormat = "MM/dd/yyyy";
  char ClientDateSeparator = '/';
  bool RVUseClientDateFormat = false;

  // The date format dates are shown in: the regional one once the user
  // chose regional dates, else the application's.
  const std::string& DisplayDateFormat() const { return RVUseClientDateFormat ? ClientDateFormat : RVDateFormat; }

  // The screen's pixels per inch (0 or less: 96) with their ratios.
  void SetScreenDPI(int pixelsPerInchX, int pixelsPerInchY);
  // The regional short date format and separator of the user's settings.
  void SetClientDateFormat(const TFormatSettings& user);
};

// The settings in force: the defaults above until SetProgramSettings.
const TRVProgramSettings& ProgramSettings();
// Called once by the program's start-up, before a second thread runs.
void SetProgramSettings(const TRVProgramSettings& settings);

}  // namespace rv
