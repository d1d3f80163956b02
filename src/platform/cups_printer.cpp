#include "platform/cups_printer.h"

#include <dlfcn.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/cups_api.h"
#include "toolkit/text.h"

namespace daylo::platform {

namespace {

constexpr int kConnectMillis = 5000;     // a scheduler that does not take the connection
constexpr double kReplySeconds = 15.0;   // or does not answer in this time is not there
constexpr const char* kJobTitle = "DAYLO";
constexpr const char* kFormat = "text/plain;charset=utf-8";

// libcups asks this for a password: never anyone at the terminal, which the screen
// covers; the request then fails as unauthorised.
const char* noPassword(const char*, cups::Http*, const char*, const char*, void*) { return nullptr; }

// A reply that takes longer than kReplySeconds ends the request with ETIMEDOUT.
int giveUp(cups::Http*, void*) { return 0; }

const char* option(const cups::Dest& d, const char* name) {
  for (int i = 0; i < d.numOptions; ++i)
    if (d.options[i].name && std::strcmp(d.options[i].name, name) == 0) return d.options[i].value;
  return nullptr;
}

bool failed(cups::IppStatus s) {
  return static_cast<int>(s) > static_cast<int>(cups::IppStatus::OkConflicting);
}

constexpr core::Error kDeviceFault{core::kDeviceFault};
constexpr core::Error kDeviceTimeout{core::kDeviceTimeout};
constexpr core::Error kDeviceIoError{core::kDeviceIoError};

}  // namespace

struct CupsPrinter::Api {
  cups::CupsServerFn server;
  cups::IppPortFn port;
  cups::CupsEncryptionFn encryption;
  cups::HttpConnect2Fn connect;
  cups::HttpCloseFn close;
  cups::HttpErrorFn error;
  cups::HttpSetTimeoutFn setTimeout;
  cups::CupsSetPasswordCB2Fn setPasswordCallback;
  cups::CupsGetNamedDestFn getNamedDest;
  cups::CupsFreeDestsFn freeDests;
  cups::CupsCreateJobFn createJob;
  cups::CupsStartDocumentFn startDocument;
  cups::CupsWriteRequestDataFn writeRequestData;
  cups::CupsFinishDocumentFn finishDocument;
  cups::CupsCancelJob2Fn cancelJob;
  cups::CupsLastErrorFn lastError;

  // nullptr when the library or one of its functions is not there. The library is
  // never unloaded: it keeps per-thread data whose destructors live in it.
  static std::unique_ptr<Api> load(const std::string& file) {
    void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return nullptr;
    auto api = std::make_unique<Api>();
    bool complete = true;
    auto bind = [&](auto& fn, const char* name) {
      void* sym = dlsym(lib, name);
      complete = complete && sym != nullptr;
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(sym);
    };
    bind(api->server, "cupsServer");
    bind(api->port, "ippPort");
    bind(api->encryption, "cupsEncryption");
    bind(api->connect, "httpConnect2");
    bind(api->close, "httpClose");
    bind(api->error, "httpError");
    bind(api->setTimeout, "httpSetTimeout");
    bind(api->setPasswordCallback, "cupsSetPasswordCB2");
    bind(api->getNamedDest, "cupsGetNamedDest");
    bind(api->freeDests, "cupsFreeDests");
    bind(api->createJob, "cupsCreateJob");
    bind(api->startDocument, "cupsStartDocument");
    bind(api->writeRequestData, "cupsWriteRequestData");
    bind(api->finishDocument, "cupsFinishDocument");
    bind(api->cancelJob, "cupsCancelJob2");
    bind(api->lastError, "cupsLastError");
    if (!complete) return nullptr;
    // A scheduler that goes away mid-job must be an error value, not the end of
    // the program.
    std::signal(SIGPIPE, SIG_IGN);
    api->setPasswordCallback(noPassword, nullptr);
    return api;
  }

  // A connection to the scheduler that libcups is set up for (CUPS_SERVER,
  // client.conf, the local socket), or nullptr.
  cups::Http* connectToScheduler() const {
    const char* host = server();  // first: it sets the port when the name has one
    int p = port();
    cups::Http* http = connect(host, p, nullptr, cups::kAddressFamilyAny, encryption(), 1,
                               kConnectMillis, nullptr);
    if (http != nullptr) setTimeout(http, kReplySeconds, giveUp, nullptr);
    return http;
  }
};

struct CupsPrinter::Job {
  const Api& api;
  cups::Http* http = nullptr;
  cups::Dest* dest = nullptr;
  int id = 0;

  explicit Job(const Api& a) : api(a) {}
  ~Job() {
    if (http != nullptr) api.close(http);
    if (dest != nullptr) api.freeDests(1, dest);
  }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // The error for a failure while the document is being sent or finished.
  core::Error errorAfterStart(cups::IppStatus status = cups::IppStatus::Ok) const {
    if (status == cups::IppStatus::ErrorTimeout) return kDeviceTimeout;
    if (http != nullptr && api.error(http) == ETIMEDOUT) return kDeviceTimeout;
    return kDeviceIoError;
  }

  // Cancels the job on a connection of its own: the job's own one may be in the
  // middle of a request that will never end.
  void cancel() {
    if (http != nullptr) {
      api.close(http);
      http = nullptr;
    }
    if (id == 0) return;
    if (cups::Http* h = api.connectToScheduler()) {
      api.cancelJob(h, dest->name, id, 0);
      api.close(h);
    }
    id = 0;
  }
};

CupsPrinter::CupsPrinter(std::string library) : library_(std::move(library)) {}

CupsPrinter::~CupsPrinter() { closeJob(true); }

core::Status CupsPrinter::print(std::string_view text, bool endLine) {
  std::string bytes = jobText(text);
  if (endLine) bytes += "\r\n";
  return output(bytes);
}

core::Status CupsPrinter::newPage() { return output("\f"); }

core::Status CupsPrinter::endDoc() {
  core::Status result = failure_;
  failure_ = {};
  if (result.ok() && job_) {
    cups::IppStatus status = api_->finishDocument(job_->http, job_->dest->name);
    if (failed(status)) result = job_->errorAfterStart(status);
    closeJob(!result.ok());
  }
  return result;
}

core::Status CupsPrinter::output(std::string_view bytes) {
  if (!failure_.ok()) return failure_;
  if (!job_) {
    if (core::Status s = startJob(); !s.ok()) return s;
  }
  if (api_->writeRequestData(job_->http, bytes.data(), bytes.size()) != cups::HttpStatus::Continue)
    return failJob(job_->errorAfterStart());
  return {};
}

core::Status CupsPrinter::startJob() {
  noScheduler_ = true;
  if (!api_) api_ = Api::load(library_);
  if (!api_) return kDeviceFault;
  auto job = std::make_unique<Job>(*api_);
  job->http = api_->connectToScheduler();
  if (job->http == nullptr) return kDeviceFault;
  noScheduler_ = false;
  job->dest = api_->getNamedDest(job->http, nullptr, nullptr);
  if (job->dest == nullptr) return kDeviceFault;
  // A stopped queue would keep the job without printing it: the printer is not
  // answering as far as the user can tell.
  const char* state = option(*job->dest, "printer-state");
  const char* accepting = option(*job->dest, "printer-is-accepting-jobs");
  if ((state && std::strcmp(state, "5") == 0) || (accepting && std::strcmp(accepting, "false") == 0))
    return kDeviceFault;
  // The destination's options are the user's defaults (lpoptions) and the queue's.
  job->id = api_->createJob(job->http, job->dest->name, kJobTitle, job->dest->numOptions,
                            job->dest->options);
  if (job->id == 0) return kDeviceFault;
  if (api_->startDocument(job->http, job->dest->name, job->id, kJobTitle, kFormat, 1) !=
      cups::HttpStatus::Continue) {
    job->cancel();
    return kDeviceFault;
  }
  job_ = std::move(job);
  return {};
}

core::Status CupsPrinter::failJob(core::Error e) {
  closeJob(true);
  failure_ = e;
  return e;
}

void CupsPrinter::closeJob(bool cancel) {
  if (!job_) return;
  if (cancel) job_->cancel();
  job_.reset();
}

std::string jobText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char c = text.front();
    if (c == '\r' || c == '\n' || c == '\t' || c == '\f') {
      out += c;
      text.remove_prefix(1);
      continue;
    }
    tk::Glyph g = tk::decodeGlyph(text);
    out += core::encodeUtf8(g.ch);  // zero-width characters too: the printer can combine them
    text.remove_prefix(g.bytes);
  }
  return out;
}

}  // namespace daylo::platform
