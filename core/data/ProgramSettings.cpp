/*
 * Keeps the process's one settings value, which holds the struct's defaults until start-up
 * replaces it whole with a copy. Readers get a reference to that same object.
 */
#include "core/data/ProgramSettings.h"

#include <atomic>

#include "platform/check/Invariant.h"

namespace rv {

namespace {

TRVProgramSettings gSettings;
std::atomic<bool> gSettled{false};

}  // namespace

void TRVProgramSettings::SetScreenDPI(int pixelsPerInchX, int pixelsPerInchY) {
  ScreenDPI.PixelsPerInchX = pixelsPerInchX > 0 ? pixelsPerInchX : 96;
  // A zero or negative reading falls back to 96, which keeps both ratios above zero; 144 gives a
  // ratio of 1.5.
  ScreenDPI.PixelsPerInchY = pixelsPerInchY > 0 ? pixelsPerInchY : 96;
  ScreenDPI.RatioX = ScreenDPI.PixelsPerInchX / 96.0;
  ScreenDPI.RatioY = ScreenDPI.PixelsPerInchY / 96.0;
}

void TRVProgramSettings::SetClientDateFormat(const TFormatSettings& user) {
  ClientDateFormat = user.ShortDateFormat;
  ClientDateSeparator = user.DateSeparator;
}

const TRVProgramSettings& ProgramSettings() { return gSettings; }

void SetProgramSettings(const TRVProgramSettings& settings) {
  // Readers take no lock: a second setting could race them.
  const bool again = gSettled.exchange(true);
  RV_ASSERT(!again);
  (void)again;
  gSettings = settings;
}

}  // namespace rv
