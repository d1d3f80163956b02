// The program declares the parts of libcups it calls itself (platform/cups_api.h), so
// that it builds without the library's development files. Here each declaration is
// held against the library's own header: a mismatch fails the build of the tests.
#include <cups/cups.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

#include "platform/cups_api.h"

namespace daylo::platform::cups {
namespace {

// Our types mapped onto the header's, through pointers, const and function types.
template <class T>
struct Real {
  using type = T;
};
// A type with no specialization maps to itself, so int or char passes through unchanged.
template <class T>
using RealT = typename Real<T>::type;
// The leaves of the mapping. A further type of ours that appears in a signature needs its own line
// here, or it stays as it is and the comparison fails.
template <> struct Real<Http> { using type = http_t; };
template <> struct Real<AddrList> { using type = http_addrlist_t; };
template <> struct Real<Option> { using type = cups_option_t; };
template <> struct Real<Dest> { using type = cups_dest_t; };
template <> struct Real<IppStatus> { using type = ipp_status_t; };
template <> struct Real<HttpStatus> { using type = http_status_t; };
template <> struct Real<HttpEncryption> { using type = http_encryption_t; };
// Peels one pointer and maps what is under it: const Option* goes through here, then the const
// case, then the leaf, and comes out as const cups_option_t*.
template <class T>
struct Real<T*> {
  using type = RealT<T>*;
};
template <class T>
struct Real<const T> {
  using type = const RealT<T>;
};
// Reached through the pointer case, since the aliases compared below are pointers to functions.
// The return type and each parameter are mapped separately. A variadic or noexcept function type
// does not match this pattern and would stay unmapped.
template <class R, class... A>
struct Real<R(A...)> {
  using type = RealT<R>(RealT<A>...);
};

// The leading :: picks the library's global function, whatever this namespace declares. decltype
// does not evaluate its operand, so the address is never taken at run time. The function's name is
// the message when the types differ.
#define DAYLO_SAME_AS_LIBCUPS(ours, theirs) \
  static_assert(std::is_same_v<RealT<ours>, decltype(&::theirs)>, #theirs)

DAYLO_SAME_AS_LIBCUPS(CupsServerFn, cupsServer);
DAYLO_SAME_AS_LIBCUPS(IppPortFn, ippPort);
DAYLO_SAME_AS_LIBCUPS(CupsEncryptionFn, cupsEncryption);
DAYLO_SAME_AS_LIBCUPS(HttpConnect2Fn, httpConnect2);
DAYLO_SAME_AS_LIBCUPS(HttpCloseFn, httpClose);
DAYLO_SAME_AS_LIBCUPS(HttpErrorFn, httpError);
DAYLO_SAME_AS_LIBCUPS(HttpSetTimeoutFn, httpSetTimeout);
DAYLO_SAME_AS_LIBCUPS(CupsSetPasswordCB2Fn, cupsSetPasswordCB2);
DAYLO_SAME_AS_LIBCUPS(CupsGetNamedDestFn, cupsGetNamedDest);
DAYLO_SAME_AS_LIBCUPS(CupsFreeDestsFn, cupsFreeDests);
DAYLO_SAME_AS_LIBCUPS(CupsCreateJobFn, cupsCreateJob);
DAYLO_SAME_AS_LIBCUPS(CupsStartDocumentFn, cupsStartDocument);
DAYLO_SAME_AS_LIBCUPS(CupsWriteRequestDataFn, cupsWriteRequestData);
DAYLO_SAME_AS_LIBCUPS(CupsFinishDocumentFn, cupsFinishDocument);
DAYLO_SAME_AS_LIBCUPS(CupsCancelJob2Fn, cupsCancelJob2);
DAYLO_SAME_AS_LIBCUPS(CupsLastErrorFn, cupsLastError);
// The header's callback types are pointers already, so they are compared without taking an
// address.
static_assert(std::is_same_v<RealT<PasswordCallback>, cups_password_cb2_t>);
static_assert(std::is_same_v<RealT<TimeoutCallback>, http_timeout_cb_t>);

// The mapping above simply equates the structs by name, so matching signatures say nothing of
// their layout. Size and offsets are compared here because both sides read the same memory; the
// types of the fields are not.
static_assert(sizeof(Option) == sizeof(cups_option_t));
static_assert(offsetof(Option, name) == offsetof(cups_option_t, name));
static_assert(offsetof(Option, value) == offsetof(cups_option_t, value));
static_assert(sizeof(Dest) == sizeof(cups_dest_t));
static_assert(offsetof(Dest, name) == offsetof(cups_dest_t, name));
static_assert(offsetof(Dest, instance) == offsetof(cups_dest_t, instance));
static_assert(offsetof(Dest, isDefault) == offsetof(cups_dest_t, is_default));
static_assert(offsetof(Dest, numOptions) == offsetof(cups_dest_t, num_options));
static_assert(offsetof(Dest, options) == offsetof(cups_dest_t, options));

// The enums are equated by name too, so their size and the values used need checks of their own.
// An enumerator without a line below is not compared.
static_assert(sizeof(IppStatus) == sizeof(ipp_status_t));
static_assert(sizeof(HttpStatus) == sizeof(http_status_t));
static_assert(sizeof(HttpEncryption) == sizeof(http_encryption_t));
static_assert(static_cast<int>(IppStatus::Ok) == IPP_STATUS_OK);
static_assert(static_cast<int>(IppStatus::OkConflicting) == IPP_STATUS_OK_CONFLICTING);
static_assert(static_cast<int>(IppStatus::ErrorTimeout) == IPP_STATUS_ERROR_TIMEOUT);
static_assert(static_cast<int>(HttpStatus::Error) == HTTP_STATUS_ERROR);
static_assert(static_cast<int>(HttpStatus::Continue) == HTTP_STATUS_CONTINUE);
// Held against the system's socket constant, not one of libcups' own.
static_assert(kAddressFamilyAny == AF_UNSPEC);

TEST(CupsAbi, TheDeclarationsMatchTheLibrarysHeader) {
  // Everything is checked while this file compiles.
  SUCCEED();
}

}  // namespace
}  // namespace daylo::platform::cups
