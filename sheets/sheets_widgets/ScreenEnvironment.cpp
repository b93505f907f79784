/*
 * Builds the environment a sheet uses on screen and measures text for it. ScreenSheetEnvironment
 * copies a base, then fills in the opener, resolution, prompts and measurer; the resolution must
 * come before the measurer, which is constructed from it.
 */
#include "sheets/sheets_widgets/ScreenEnvironment.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "core/widgets/QtText.h"
#include "sheets/sheets_widgets/SheetFonts.h"
#include "sheets/sheets_widgets/WidgetPromptService.h"

namespace rv {

void ReadScreenResolution(SheetEnvironment& env) {
  // Without a QGuiApplication there is no screen to ask, so the resolution stays as it was.
  const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::primaryScreen()
                              : nullptr;
  if (!screen) return;
  env.PixelsPerInchX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
  env.PixelsPerInchY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
}

namespace {

std::function<void(const std::string&)>& ScreenURLOpener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

}  // namespace

void SetScreenURLOpener(std::function<void(const std::string& url)> opener) { ScreenURLOpener() = std::move(opener); }

std::shared_ptr<SheetEnvironment> ScreenSheetEnvironment(const SheetEnvironment& base) {
  auto env = std::make_shared<SheetEnvironment>(base);
  // The opener is copied here, so a later SetScreenURLOpener does not reach environments already
  // made.
  if (!env->OpenURL) env->OpenURL = ScreenURLOpener();
  ReadScreenResolution(*env);
  env->Prompts = std::make_shared<TWidgetPromptService>();
  env->Measurer = std::make_shared<TFontMetricsMeasurer>(env->PixelsPerInchY);
  return env;
}

const QFontMetrics& TFontMetricsMeasurer::Metrics(const TMeasureFont& font) const {
  const auto key = std::make_tuple(font.Name, font.Size, font.Bold, font.Italic);
  auto it = metrics_.find(key);
  // Map entries keep their address when others are added, so the returned references stay valid.
  if (it == metrics_.end()) it = metrics_.emplace(key, QFontMetrics(SheetFont(font, pixelsPerInch_))).first;
  return it->second;
}

int TFontMetricsMeasurer::TextWidth(const TMeasureFont& font, const std::string& text) const {
  return Metrics(font).horizontalAdvance(ToQString(text));
}

int TFontMetricsMeasurer::TextHeight(const TMeasureFont& font, const std::string&) const {
  // The height depends on the font alone; the text is ignored.
  return Metrics(font).height();
}

}  // namespace rv
