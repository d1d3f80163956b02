#include "program/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/errors.h"

namespace daylo::program {

namespace {

// Long options only; their values lie above every character, so that getopt's
// answer tells a long option from an unknown short one.
enum : int { kKeyboard = 256, kNotes, kHelp, kVersion };

const option kOptions[] = {
    {"keyboard", no_argument, nullptr, kKeyboard},
    {"notes", required_argument, nullptr, kNotes},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

std::string longName(int value) {
  for (const option& o : kOptions)
    if (o.name != nullptr && o.val == value) return std::string("--") + o.name;
  return "?";
}

CommandLine badUse(std::string error) {
  CommandLine c;
  c.action = CommandLine::Action::BadUse;
  c.error = std::move(error);
  return c;
}

// The directory the program was started in, for a relative notes file: the
// program may later work elsewhere, the notes stay where they were named.
std::string currentDirectory() {
  std::vector<char> buf(256);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return buf.data();
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

CommandLine parseCommandLine(int argc, char* const argv[]) {
  CommandLine c;
  bool help = false, version = false;
  std::string notes;
  bool notesGiven = false;
  opterr = 0;  // the messages are ours, with the bytes made printable
  optind = 0;  // a fresh scan (GNU), also when called again
  // The usual start has no arguments: the option scanner (and its code) is left alone.
  const bool scan = argc > 1;
  for (int opt; scan && (opt = ::getopt_long(argc, argv, ":", kOptions, nullptr)) != -1;) {
    switch (opt) {
      case kKeyboard:
        c.keyboard = true;
        break;
      case kNotes:
        notes = optarg;
        notesGiven = true;
        break;
      case kHelp:
        help = true;
        break;
      case kVersion:
        version = true;
        break;
      case ':':
        return badUse("option '" + longName(optopt) + "' needs a file name");
      default:  // '?'
        if (optopt >= kKeyboard) return badUse("option '" + longName(optopt) + "' takes no value");
        if (optopt > 0) {
          char letter[] = {'-', static_cast<char>(optopt), '\0'};
          return badUse("unknown option '" + core::printable(letter) + "'");
        }
        return badUse("unknown option '" + core::printable(argv[optind - 1]) + "'");
    }
  }
  if (scan && optind < argc) return badUse("unexpected argument '" + core::printable(argv[optind]) + "'");
  if (notesGiven && notes.empty()) return badUse("option '--notes' needs a file name");
  if (help) {
    c.action = CommandLine::Action::Help;
    return c;
  }
  if (version) {
    c.action = CommandLine::Action::Version;
    return c;
  }
  if (!notes.empty() && notes[0] != '/') {
    std::string dir = currentDirectory();
    if (dir.empty()) {
      core::Error why = core::errorFromErrno(errno);
      c.action = CommandLine::Action::Fail;
      c.error = "the notes file " + core::printable(notes) +
                " cannot be found again: the current directory is unknown (" +
                std::string(why.text()) + ")";
      return c;
    }
    notes = (dir == "/" ? "" : dir) + "/" + notes;
  }
  c.notesFile = std::move(notes);
  return c;
}

std::string usageText() {
  return "Usage: daylo [--keyboard] [--notes FILE]\n"
         "       daylo --help | --version\n"
         "DAYLO, a desk calendar for the terminal.\n"
         "\n"
         "  --keyboard    keyboard mode, also where the terminal has a mouse: the arrow\n"
         "                keys move the white selection and Enter opens the day\n"
         "  --notes FILE  keep the notes in FILE instead of CAL.DAT beside the program\n"
         "  --help        show this help and end\n"
         "  --version     show the version and end\n";
}

// Kept equal to the project's version in CMakeLists.txt.
std::string versionText() { return "DAYLO 0.1\n"; }

int printToStandardOutput(const std::string& text) {
  // The buffer goes out here, not at exit, so that a failure is still seen.
  errno = 0;
  bool written = std::fputs(text.c_str(), stdout) >= 0;
  int why = errno;
  if (std::fflush(stdout) != 0 && written) {
    written = false;
    why = errno;
  }
  if (written && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "daylo: standard output could not be written: %s\n",
               std::string(core::errorFromErrno(why != 0 ? why : EIO).text()).c_str());
  return kExitFailure;
}

}  // namespace daylo::program
