/*
 * Finds the factor between two unit codes by table look-up, without any state. ConvertUnits trims
 * and upper-cases the codes, fills in a single empty one, and lets the target alone choose the
 * length, cube or weight look-up. The table look-ups take the row from the target and the column
 * from the source, and a code that is not found ends as factor 0 instead of an exception.
 */
#include "sheets/controls/RVConversions.h"

#include <array>

#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Rows: target; columns: source, in the order of the source codes.  The
// values are the doubles nearest to the exact factors (1 in = 2.54 cm,
// 1 ft = 12 in, 1 yd = 36 in, cubes as the cubes of the lengths).
constexpr std::array<std::string_view, 5> kLengthSources = {"IN", "FT", "YDS", "CM", "M"};
constexpr std::array<std::string_view, 6> kLengthTargets = {"IN", "FT", "YDS", "CM", "M", "MM"};
constexpr double kLength[6][5] = {
    {1, 12, 36, 0.3937007874015748, 39.37007874015748},
    {0.08333333333333333, 1, 3, 0.03280839895013123, 3.2808398950131235},
    {0.027777777777777776, 0.3333333333333333, 1, 0.010936132983377077, 1.0936132983377078},
    {2.54, 30.48, 91.44, 1, 100},
    {0.0254, 0.3048, 0.9144, 0.01, 1},
    {25.4, 304.8, 914.4, 10, 1000},
};

// Keep the same unit order as kLengthSources: CubeUnitFactor uses a length's index as a cube
// column, so IN (0) must meet CIN (0).
constexpr std::array<std::string_view, 5> kCubeSources = {"CIN", "CFT", "CYD", "CCM", "CBM"};
constexpr std::array<std::string_view, 6> kCubeTargets = {"CIN", "CFT", "CYD", "CCM", "CBM", "CMM"};
constexpr double kCube[6][5] = {
    {1, 1728, 46656, 0.06102374409473228, 61023.74409473228},
    {0.0005787037037037037, 1, 27, 3.531466672148859e-05, 35.31466672148859},
    {2.143347050754458e-05, 0.037037037037037035, 1, 1.3079506193143923e-06, 1.3079506193143922},
    {16.387064, 28316.846592, 764554.857984, 1, 1000000},
    {1.6387064e-05, 0.028316846592, 0.764554857984, 1e-06, 1},
    {16387.064, 28316846.592, 764554857.984, 1000, 1000000000},
};

template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& codes, std::string_view code) {
  for (std::size_t i = 0; i < N; ++i)
    if (codes[i] == code) return static_cast<int>(i);
  return -1;
}

}  // namespace

double LinearUnitFactor(std::string_view target, std::string_view source) {
  const int t = IndexOf(kLengthTargets, target);
  const int s = IndexOf(kLengthSources, source);
  return t < 0 || s < 0 ? 0 : kLength[t][s];
}

double CubeUnitFactor(std::string_view target, std::string_view source) {
  const int t = IndexOf(kCubeTargets, target);
  int s = IndexOf(kCubeSources, source);
  if (s < 0) s = IndexOf(kLengthSources, source);  // a length stands for its cube
  return t < 0 || s < 0 ? 0 : kCube[t][s];
}

double WeightUnitFactor(std::string_view target, std::string_view source) {
  const bool tKg = target == "KG", sKg = source == "KG";
  // ConvertUnits sends every target that is neither length nor cube here, so this test also
  // answers 0 for unknown codes.
  if ((!tKg && target != "LBS") || (!sKg && source != "LBS")) return 0;
  if (tKg == sKg) return 1;
  return tKg ? 0.45359237 : 2.2046226218487757;
}

double ConvertUnits(std::string_view target, std::string_view source) {
  std::string t = UpperCase(Trim(target));
  std::string s = UpperCase(Trim(source));
  if (t.empty() && s.empty()) throw EConversionError("Both Conversion Arguments are nil");
  if (t.empty()) t = s;
  // Equal codes normally give 1, but MM or CMM alone gives 0, having no source column.
  if (s.empty()) s = t;
  // The target's kind decides: IN with source CIN stays in the length table, where CIN is unknown,
  // and gives 0.
  if (IndexOf(kLengthTargets, t) >= 0) return LinearUnitFactor(t, s);
  if (IndexOf(kCubeTargets, t) >= 0) return CubeUnitFactor(t, s);
  return WeightUnitFactor(t, s);
}

}  // namespace rv
