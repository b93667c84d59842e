#pragma once

#include <string>

// A count with its noun in agreement: "1 user", "2 users", "0 users".
inline std::string Counted(int count, const char *singular, const char *plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}
