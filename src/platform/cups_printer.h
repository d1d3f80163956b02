// The printer on CUPS: each document is one job on the default destination.
//
// libcups is loaded (dlopen of libcups.so.2) at the first output, not linked, so a
// user who never prints pays nothing for it at start-up. The job is created at the
// first output of a document, so a printer that is not there is known at once:
// no default destination, no scheduler, no libcups, a stopped queue or any other
// failure to create the job is error 25 "Device fault", and nothing stays open.
// Once the job exists, a failure is 24 "Device timeout" when the scheduler stopped
// answering in time and 57 "Device I/O error" otherwise; the job is then cancelled
// (never left holding the queue), and the rest of the document fails with the same
// error until endDoc() ends it, so the next document starts afresh.
//
// libcups never asks for a password (the callback answers none: there is a screen
// over the terminal), SIGPIPE is ignored from the first output on so that a broken
// connection is an error value, and libcups reads CUPS_SERVER and the user's
// lpoptions itself. Text goes into the job as the screen shows it (jobText below),
// as a text/plain document in UTF-8.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/printer.h"

namespace daylo::platform {

class CupsPrinter final : public core::Printer {
 public:
  // `library`: the file dlopen() loads (tests name one that is not there).
  explicit CupsPrinter(std::string library = "libcups.so.2");
  ~CupsPrinter() override;  // a job not ended by endDoc() is cancelled
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  core::Status print(std::string_view text, bool endLine = true) override;
  core::Status newPage() override;
  core::Status endDoc() override;
  bool noPrintingSystem() const override { return noScheduler_; }

 private:
  struct Api;
  struct Job;

  core::Status output(std::string_view bytes);
  core::Status startJob();
  core::Status failJob(core::Error e);
  void closeJob(bool cancel);

  std::string library_;
  std::unique_ptr<Api> api_;  // once loaded, libcups stays for the life of the process
  std::unique_ptr<Job> job_;  // the document being printed, if any
  core::Status failure_;      // why the current document failed, until endDoc()
  bool noScheduler_ = false;  // the last job found no libcups or no scheduler
};

// The bytes that go into a job for `text`: UTF-8 as the screen shows it, each byte
// that is not part of a valid UTF-8 character (and every other control byte) as its
// code page 437 glyph, CR, LF, TAB and form feed kept as they are.
std::string jobText(std::string_view text);

}  // namespace daylo::platform
