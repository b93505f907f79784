// The routines between sheets and product grids, and the version of a
// sheet file.
#include "sheets/SheetGridRoutines.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/stream/AtomicFile.h"
#include "sheets/RVForm.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

constexpr std::uint64_t Version(std::uint16_t major, std::uint16_t minor) {
  return (static_cast<std::uint64_t>(minor) << 48) | (static_cast<std::uint64_t>(major) << 32);
}

TEST(QuoteFileVersion, PlainCompressedDerivedAndMissingFiles) {
  test::TempFolder temp("rvquoteversion");
  auto save = [&](const std::string& name, bool compressed, std::uint64_t version, const std::string& templ,
                  std::uint64_t templateVersion) {
    TRVForm form;
    form.QuoteInfo().Company = "Acme";
    form.QuoteInfo().MainTable = "Retail_A";
    form.QuoteInfo().FileVersion = version;
    form.QuoteInfo().Template = templ;
    form.QuoteInfo().TemplateVersion = templateVersion;
    form.SaveToFile(temp / name, compressed, false);
  };
  save("base.rvx", false, Version(45000, 7), "", 0);
  save("packed.rvx", true, Version(45001, 9), "", 0);
  save("derived.rvx", false, Version(45002, 1), "Base", Version(44999, 3));

  struct Case {
    const char* file;
    std::uint64_t version;
  } cases[] = {
      {"base.rvx", Version(45000, 7)},
      {"packed.rvx", Version(45001, 9)},
      // A derived sheet's file keeps one version word: its own stamp, read
      // as its template version (its file version is its template's).
      {"derived.rvx", Version(45002, 1)},
      {"missing.rvx", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetQuoteFileVersion(temp / c.file), c.version) << c.file;

  WriteFileAtomic(temp / "other.rvx", "neither a sheet nor XML");
  EXPECT_EQ(GetQuoteFileVersion(temp / "other.rvx"), 0u);
  WriteFileAtomic(temp / "cut.rvx", "<?xml version=\"1.0\"?><TRVQuoteInfo Company=\"A\">");
  EXPECT_ANY_THROW(GetQuoteFileVersion(temp / "cut.rvx"));
}

}  // namespace
}  // namespace rv
