// Outside text (values from data, names, messages) made safe to place into
// the line mark-up of the message dialog, for headless code that builds a
// question for the dialog without linking it: "<" and ">" become the
// reserved bytes $8F and $90, which the mark-up does not read and the
// dialog draws as "<" and ">" again (core/widgets/MarkupText.h reads them).
#pragma once

#include <string>
#include <string_view>

namespace rv {

inline constexpr char kMarkupEscapedLess = '\x8F';
inline constexpr char kMarkupEscapedGreater = '\x90';

std::string EscapeMessageMarkup(std::string_view text);

}  // namespace rv
