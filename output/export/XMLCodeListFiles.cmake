# Makes <build>/System/bin/ISO3166.csv (RVName, Code: the English country
# name and its three-digit numeric code, as GDSN messages use it) from the
# iso-codes data, and copies the header-only GPC.csv beside it.  An install
# may replace either file.
set(RV_SYSTEM_BIN_DIR "${CMAKE_BINARY_DIR}/System/bin" CACHE INTERNAL "")
set(iso_json "/usr/share/iso-codes/json/iso_3166-1.json")
if(NOT EXISTS "${iso_json}")
  message(FATAL_ERROR "${iso_json} is missing: install the iso-codes package (scripts/setup.sh)")
endif()
add_custom_command(
  OUTPUT "${RV_SYSTEM_BIN_DIR}/ISO3166.csv" "${RV_SYSTEM_BIN_DIR}/GPC.csv"
  COMMAND ${CMAKE_COMMAND} -DJSON=${iso_json} -DOUT=${RV_SYSTEM_BIN_DIR}/ISO3166.csv
          -P "${CMAKE_CURRENT_SOURCE_DIR}/MakeCountryList.cmake"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/data/GPC.csv" "${RV_SYSTEM_BIN_DIR}/GPC.csv"
  DEPENDS "${iso_json}" "${CMAKE_CURRENT_SOURCE_DIR}/MakeCountryList.cmake" "${CMAKE_CURRENT_SOURCE_DIR}/data/GPC.csv"
  COMMENT "Making the XML output's code lists")
add_custom_target(output_export_codelists ALL
  DEPENDS "${RV_SYSTEM_BIN_DIR}/ISO3166.csv" "${RV_SYSTEM_BIN_DIR}/GPC.csv")
add_dependencies(output_export output_export_codelists)
if(TARGET output_export_tests)
  target_compile_definitions(output_export_tests PRIVATE RV_SYSTEM_BIN_DIR="${RV_SYSTEM_BIN_DIR}")
  add_dependencies(output_export_tests output_export_codelists)
endif()
# An install's root keeps them in its System/bin folder.
install(FILES "${RV_SYSTEM_BIN_DIR}/ISO3166.csv" "${RV_SYSTEM_BIN_DIR}/GPC.csv" DESTINATION System/bin)
