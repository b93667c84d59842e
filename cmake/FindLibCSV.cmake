# Finds libcsv, the CSV parser the user list's import reads with (Debian: libcsv-dev).
#
#   find_package(LibCSV REQUIRED)
#
# Defines the imported target LibCSV::LibCSV and LibCSV_FOUND, LibCSV_VERSION,
# LibCSV_INCLUDE_DIR, LibCSV_LIBRARY.

find_path(LibCSV_INCLUDE_DIR csv.h)
find_library(LibCSV_LIBRARY csv)

if(LibCSV_INCLUDE_DIR AND EXISTS ${LibCSV_INCLUDE_DIR}/csv.h)
  file(STRINGS ${LibCSV_INCLUDE_DIR}/csv.h kebqor_csv_version_lines REGEX "^#define CSV_(MAJOR|MINOR|RELEASE) ")
  foreach(part MAJOR MINOR RELEASE)
    string(REGEX REPLACE ".*#define CSV_${part} ([0-9]+).*" "\\1" kebqor_csv_${part} "${kebqor_csv_version_lines}")
  endforeach()
  set(LibCSV_VERSION ${kebqor_csv_MAJOR}.${kebqor_csv_MINOR}.${kebqor_csv_RELEASE})
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibCSV REQUIRED_VARS LibCSV_LIBRARY LibCSV_INCLUDE_DIR
                                  VERSION_VAR LibCSV_VERSION
                                  REASON_FAILURE_MESSAGE "install libcsv (Debian: apt install libcsv-dev)")
mark_as_advanced(LibCSV_INCLUDE_DIR LibCSV_LIBRARY)

if(LibCSV_FOUND AND NOT TARGET LibCSV::LibCSV)
  add_library(LibCSV::LibCSV UNKNOWN IMPORTED)
  set_target_properties(LibCSV::LibCSV PROPERTIES IMPORTED_LOCATION ${LibCSV_LIBRARY}
                                                  INTERFACE_INCLUDE_DIRECTORIES ${LibCSV_INCLUDE_DIR})
endif()
