// "Fill Data", the developer command that fills the empty fields of the
// sheet on screen with test values of each field's kind, so a sheet's
// layout and scripts can be tried without typing.
#pragma once

#include <random>

#include "platform/text/DateTime.h"

namespace rv {

class TRVForm;

// Every empty field except the keys and the notes gets a value by its data
// type (barcodes valid digits of their type, pop-ups one of their options,
// numbers counting up, dates that many days from now); the decimal places
// fields get 0.  Then the sheet recalculates.
void FillTestData(TRVForm& sheet, std::mt19937& random, TDateTime now);

}  // namespace rv
