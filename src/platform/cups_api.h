// The few parts of libcups (libcups.so.2) that the CUPS printer calls, declared here
// so that the program builds without the library's development files and loads the
// library only when the user prints. The layouts and signatures are those of the
// stable libcups 2 ABI; tests/cups/cups_abi_test.cpp checks each one against the
// library's own header.
#pragma once

#include <cstddef>

namespace daylo::platform::cups {

struct Http;      // http_t
struct AddrList;  // http_addrlist_t

struct Option {  // cups_option_t
  char* name;
  char* value;
};

struct Dest {  // cups_dest_t
  char* name;
  char* instance;
  int isDefault;
  int numOptions;
  Option* options;
};

// ipp_status_t: what a request came back with.
enum class IppStatus : int {
  Ok = 0x0000,
  OkConflicting = 0x0002,  // the last status that still means success
  ErrorTimeout = 0x0405,   // client-error-timeout
};

// http_status_t: the state of a document being sent.
enum class HttpStatus : int {
  Error = -1,
  Continue = 100,  // the request goes on
};

enum class HttpEncryption : int {};  // http_encryption_t, passed through as libcups says

inline constexpr int kAddressFamilyAny = 0;  // AF_UNSPEC

using PasswordCallback = const char* (*)(const char* prompt, Http* http, const char* method,
                                         const char* resource, void* userData);
using TimeoutCallback = int (*)(Http* http, void* userData);

// The functions, by their library names.
using CupsServerFn = const char* (*)();
using IppPortFn = int (*)();
using CupsEncryptionFn = HttpEncryption (*)();
using HttpConnect2Fn = Http* (*)(const char* host, int port, AddrList* addresses, int family,
                                 HttpEncryption encryption, int blocking, int msec, int* cancel);
using HttpCloseFn = void (*)(Http* http);
using HttpErrorFn = int (*)(Http* http);
using HttpSetTimeoutFn = void (*)(Http* http, double timeout, TimeoutCallback cb, void* userData);
using CupsSetPasswordCB2Fn = void (*)(PasswordCallback cb, void* userData);
using CupsGetNamedDestFn = Dest* (*)(Http* http, const char* name, const char* instance);
using CupsFreeDestsFn = void (*)(int count, Dest* dests);
using CupsCreateJobFn = int (*)(Http* http, const char* name, const char* title, int numOptions,
                                Option* options);
using CupsStartDocumentFn = HttpStatus (*)(Http* http, const char* name, int jobId,
                                           const char* docName, const char* format,
                                           int lastDocument);
using CupsWriteRequestDataFn = HttpStatus (*)(Http* http, const char* buffer, std::size_t length);
using CupsFinishDocumentFn = IppStatus (*)(Http* http, const char* name);
using CupsCancelJob2Fn = IppStatus (*)(Http* http, const char* name, int jobId, int purge);
using CupsLastErrorFn = IppStatus (*)();

}  // namespace daylo::platform::cups
