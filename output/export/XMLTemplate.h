// A sheet's XML output template turned into a Basic program.  The template
// is literal XML with script code between "{{" and "}}"; the literal parts
// become XMLWrite calls, the code is copied.  "{{START_PRODUCT}}" and
// "{{END_PRODUCT}}" become the head and end of a loop over every product.
#pragma once

#include <string>
#include <string_view>

namespace rv::xmloutput {

// The program of a template (lines ended by CR LF).
std::string ConvertXMLTemplate(std::string_view xmlTemplate);

// The text up to its last character of code 32 or more.
std::string TrimRightControlChars(std::string_view text);

}  // namespace rv::xmloutput
