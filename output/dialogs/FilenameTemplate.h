// Export file-name templates: a name in which date and time formats between
// curly braces stand for the moment of the export ("Acme - {yyyy-mm-dd}").
#pragma once

#include <string>
#include <string_view>

#include "platform/text/DateTime.h"
#include "platform/text/FormatSettings.h"

namespace rv {

// Replaces every "{format}" by when formatted with the trimmed format (an
// empty one: the short date and long time), from the first brace again
// after each replacement; a "{" without a later "}" stays with all that
// follows it.  A replacement never holds a folder separator: "/" and "\"
// of the formatted text become "-", so the result stays one file name.
std::string ExpandFilenameTemplate(std::string_view nameTemplate, TDateTime when, const TFormatSettings& fs);

}  // namespace rv
