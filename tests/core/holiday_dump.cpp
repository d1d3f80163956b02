// Prints the public holidays of every built-in country and region for a run of
// years, one line a day: "CC REGION YYYY-MM-DD" (REGION "-" for the country's
// code alone), for tests/core/holidays_oracle.py. Observances such as
// daylight saving time are left out: they are no days off.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/holidays.h"

int main(int argc, char** argv) {
  using namespace daylo::core;
  int from = argc > 1 ? std::atoi(argv[1]) : 1970;
  int to = argc > 2 ? std::atoi(argv[2]) : 2078;
  for (const HolidayCountry& c : holidayCountries()) {
    std::vector<std::string> regions{""};
    for (const HolidayRegion& r : c.regions) regions.emplace_back(r.code);
    for (const std::string& region : regions) {
      std::string shown = region.empty() ? "-" : region;
      std::string effective = region.empty() ? std::string(c.defaultRegion) : region;
      for (int y = from; y <= to; ++y)
        for (const Holidays::Day& d : Holidays::countryYear(c, effective, true, y))
          if (d.dayOff)
            std::printf("%.*s %s %04d-%02d-%02d %s\n", static_cast<int>(c.code.size()), c.code.data(),
                        shown.c_str(), y, d.month, d.day, d.name.c_str());
    }
  }
  return 0;
}
