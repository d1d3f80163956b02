// The printer on CUPS against a private scheduler of the test's own: what a job
// holds, the printer that is not there (error 25, quickly, nothing left queued),
// a scheduler that goes away mid-job, a document never ended, and a queue that
// wants a password. Each case prints from a child process of its own: libcups keeps
// the server it first used for the life of a process.
#include "platform/cups_printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "cups/private_cupsd.h"

namespace daylo::test {
namespace {

using namespace std::chrono_literals;

// Waits until process `pid` (not ours to reap) has ended and closed its descriptors.
void waitUntilGone(pid_t pid) {
  auto end = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    if (!(stat >> pidField >> name >> state) || state == "Z") return;
    std::this_thread::sleep_for(5ms);
  }
}

// The error numbers of a row of printer calls, "0" for success.
std::string numbers(std::initializer_list<core::Status> results) {
  std::string out;
  for (const core::Status& s : results) out += (out.empty() ? "" : " ") + std::to_string(s.error().number);
  return out;
}

TEST(JobText, BytesGoIntoTheJobAsTheScreenShowsThem) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  const Case cases[] = {
      {"plain text", "Thanksgiving", "Thanksgiving"},
      {"valid UTF-8 stays", "d\xC3\xA9j\xC3\xA0 \xE2\x94\x8C\xE2\x94\x80", "d\u00E9j\u00E0 \u250C\u2500"},
      {"an invalid byte is its code page 437 glyph", "caf\x82 \xE0", "caf\u00E9 \u03B1"},
      {"a cut sequence is its bytes' glyphs", "\xE2\x94", "\u0393\u00F6"},
      {"line ends, tabs and form feeds go as they are", "a\tb\r\nc\nd\re\ff", "a\tb\r\nc\nd\re\ff"},
      {"other control bytes are glyphs: no escape reaches the printer", "\x1b[31m\x01\x7f",
       "\u2190[31m\u263A\u2302"},
      {"a C1 control in UTF-8 is two glyphs", "\xC2\x9B", "\u252C\u00A2"},
      {"a NUL is a blank", std::string("a\0b", 3), "a b"},
      {"a combining accent stays", "e\xCC\x81", "e\u0301"},
      {"the notes' record end", "\xEE", "\u03B5"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::jobText(c.in), c.out) << c.what;
}

TEST(CupsPrinter, EachDocumentIsOneJobOnTheDefaultDestination) {
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.up()) << cupsd.log();
  ChildOutcome child = runInChild([&] {
    cupsd.useInThisProcess();
    platform::CupsPrinter printer;
    // SIGPIPE is left alone until something is printed.
    auto sigpipe = [] {
      struct sigaction sa {};
      sigaction(SIGPIPE, nullptr, &sa);
      return std::string(sa.sa_handler == SIG_IGN ? " ignored" : " default");
    };
    std::string before = sigpipe();
    std::string first = numbers({printer.print("February  2000"), printer.print("\xB0 x", false),
                                 printer.print(" \x1b]0;title\x07 end"), printer.newPage(),
                                 printer.endDoc()});
    std::string second = numbers({printer.print("Second"), printer.endDoc()});
    return before + sigpipe() + " | " + first + " | " + second;
  });
  ASSERT_TRUE(child.ok()) << child.signal;
  EXPECT_EQ(child.output, " default ignored | 0 0 0 0 0 | 0 0");
  EXPECT_EQ(cupsd.job(1), "February  2000\r\n\u2591 x \u2190]0;title\u2022 end\r\n\f") << cupsd.log();
  EXPECT_EQ(cupsd.job(2), "Second\r\n");
  EXPECT_EQ(cupsd.lpstat("-o"), "");  // nothing left in the queue
}

TEST(CupsPrinter, APrinterThatIsNotThereIsErrorTwentyFiveAtOnce) {
  PrivateCupsd queues, empty("--no-printers");
  ASSERT_TRUE(queues.up()) << queues.log();
  ASSERT_TRUE(empty.up()) << empty.log();
  struct Case {
    const char* what;
    std::string socket;
    const char* lpdest;
    std::string library = "libcups.so.2";
    // Whether the printer says no printing system answered at all (rather than
    // a printer or a queue).
    bool noSystem = false;
  };
  const Case cases[] = {
      {"no scheduler", queues.dir() + "/nobody-listens.sock", nullptr, "libcups.so.2", true},
      {"no default destination", empty.socket(), nullptr},
      {"the default destination is gone", queues.socket(), "no-such-queue"},
      {"a stopped queue", queues.socket(), "stopped"},
      {"a queue that rejects jobs", queues.socket(), "rejecting"},
      {"no libcups", queues.socket(), nullptr, "libcups-that-is-not-installed.so.2", true},
  };
  for (const Case& c : cases) {
    auto started = std::chrono::steady_clock::now();
    ChildOutcome child = runInChild([&] {
      PrivateCupsd::useServer(c.socket, queues.dir(), c.lpdest);
      platform::CupsPrinter printer(c.library);
      // Every output tries again (the printer may have been switched on meanwhile);
      // with no job there is no document to end.
      std::string results = numbers({printer.print("x"), printer.print("x"), printer.newPage(), printer.endDoc()});
      return results + (printer.noPrintingSystem() ? " none" : "");
    }, 10s);
    ASSERT_TRUE(child.ok()) << c.what;
    EXPECT_EQ(child.output, c.noSystem ? "25 25 25 0 none" : "25 25 25 0") << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << c.what;
  }
  EXPECT_EQ(queues.lpstat("-o"), "");  // the stopped queue was not given a job to keep
  EXPECT_FALSE(queues.anyJobPrinted());
}

TEST(CupsPrinter, ADocumentNeverEndedIsCancelled) {
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.up()) << cupsd.log();
  ChildOutcome child = runInChild([&] {
    cupsd.useInThisProcess();
    platform::CupsPrinter printer;
    return numbers({printer.print("half a page")});
  });  // the printer goes away without endDoc()
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(child.output, "0");
  // Left alone, the job would wait for the rest of its document in the queue.
  EXPECT_EQ(cupsd.lpstat("-o"), "");
  EXPECT_NE(cupsd.lpstat("-W completed -o"), "");  // it was there, and is over
  EXPECT_EQ(cupsd.job(1, 300ms), std::nullopt);
}

TEST(CupsPrinter, ASchedulerThatGoesAwayMidJobIsAnErrorNotAHangOrADeath) {
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.up()) << cupsd.log();
  pid_t scheduler = cupsd.pid();
  ChildOutcome child = runInChild([&] {
    cupsd.useInThisProcess();
    platform::CupsPrinter printer;
    std::string before = numbers({printer.print("first line")});
    kill(scheduler, SIGKILL);
    waitUntilGone(scheduler);
    // Writing to the dead connection must fail, not end the program (libcups sends
    // without SIGPIPE where it can; the printer ignores the signal besides).
    std::string big(64 * 1024, 'x');
    std::string after = numbers({printer.print(big), printer.print(big), printer.newPage()});
    std::string end = numbers({printer.endDoc()});
    std::string next = numbers({printer.print("next document")});
    return before + " | " + after + " | " + end + " | " + next;
  }, 20s);
  ASSERT_TRUE(child.inTime);
  ASSERT_TRUE(child.exited) << "ended by signal " << child.signal;
  // The first failure after the job exists is a device I/O error, the rest of the
  // document fails the same way, its end reports it, and the next document finds no
  // scheduler.
  EXPECT_EQ(child.output, "0 | 57 57 57 | 57 | 25");
}

TEST(CupsPrinter, NeverAsksForAPasswordOnTheTerminal) {
  PrivateCupsd cupsd("--password");
  ASSERT_TRUE(cupsd.up()) << cupsd.log();
  Pty tty;
  ASSERT_TRUE(tty.ok());
  // libcups' own question would go to the controlling terminal and wait there for
  // an answer that nobody types: the child would run out of time.
  ChildOutcome child = runInChild([&] {
    if (!tty.becomeControlling()) return std::string("no terminal");
    cupsd.useInThisProcess();
    platform::CupsPrinter printer;
    return numbers({printer.print("secret"), printer.endDoc()});
  }, 10s);
  ASSERT_TRUE(child.ok()) << "the printer waited for a password";
  EXPECT_EQ(child.output, "25 0");
  EXPECT_EQ(tty.drain(), "");
  EXPECT_EQ(cupsd.lpstat("-o"), "");
}

}  // namespace
}  // namespace daylo::test
