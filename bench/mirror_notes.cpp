// Mirrors a notes file into a vdir, as a first run of `daylo --vdir DIR` and its
// quit do, for the benchmarks that start DAYLO on a mirrored vdir:
//   mirror_notes CAL.DAT DIR
#include <cstdio>
#include <ctime>
#include <string>

#include "core/notes.h"
#include "vdir/ical_items.h"
#include "vdir/mirror.h"

int main(int argc, char** argv) {
  using namespace daylo;
  if (argc != 3) {
    std::fprintf(stderr, "usage: mirror_notes CAL.DAT DIR\n");
    return 2;
  }
  const std::string cal = argv[1];
  core::NoteStore notes;
  notes.load(cal);
  vdir::IcalItems format([] { return std::time(nullptr); });
  vdir::Mirror mirror(argv[2], format);
  if (std::string problem = mirror.claim(); !problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    return 1;
  }
  notes.mirrorTo(&mirror);
  mirror.takeIn(notes);
  core::Status saved = notes.saveMirrored(cal);
  std::fputs(mirror.report().c_str(), stderr);
  if (!saved.ok()) {
    std::fprintf(stderr, "mirror_notes: %s: %s\n", cal.c_str(), std::string(saved.error().text()).c_str());
    return 1;
  }
  return 0;
}
