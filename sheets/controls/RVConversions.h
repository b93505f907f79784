// Conversion factors between the units a sheet offers for dimensions,
// cubes and weights.  A factor F(Target, Source) is the number of Target
// units in one Source unit: a quantity in Source times F is the quantity in
// Target.  Codes: lengths IN FT YDS CM M MM, cubes CIN CFT CYD CCM CBM CMM,
// weights KG LBS; MM and CMM are targets only.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rv {

class EConversionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The factor for the two codes (trimmed, any case), or 0 for a pair that is
// not converted (unknown codes, mixed kinds, MM or CMM as the source); callers
// take 0 as "no conversion".  One empty code takes the other's value; two
// raise EConversionError "Both Conversion Arguments are nil".
double ConvertUnits(std::string_view target, std::string_view source);

// Table look-ups on upper-case codes; 0 outside the table.  A length code
// as the cube source stands for its cube (IN for CIN).
double LinearUnitFactor(std::string_view target, std::string_view source);
double CubeUnitFactor(std::string_view target, std::string_view source);
double WeightUnitFactor(std::string_view target, std::string_view source);

}  // namespace rv
