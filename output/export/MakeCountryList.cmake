# cmake -DJSON=<iso_3166-1.json> -DOUT=<ISO3166.csv> -P MakeCountryList.cmake
# Writes the country list as UTF-8 CSV: a header "RVName,Code", then one
# line per country, the name in double quotes (names hold commas) with
# quotes doubled.
file(READ "${JSON}" json)
string(JSON count LENGTH "${json}" "3166-1")
set(csv "RVName,Code\r\n")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" "3166-1" ${i} "name")
  string(JSON code GET "${json}" "3166-1" ${i} "numeric")
  string(REPLACE "\"" "\"\"" name "${name}")
  string(APPEND csv "\"${name}\",${code}\r\n")
endforeach()
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${OUT}.tmp" "${csv}")
file(RENAME "${OUT}.tmp" "${OUT}")
