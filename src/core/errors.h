// Errors are values: a number from the program's list and its standard text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace daylo::core {

struct Error {
  int number = 0;
  std::string_view text() const;  // the standard text of the number
  bool operator==(const Error&) const = default;
};

// Standard text of an error number; "Unprintable error" for numbers not in the list.
std::string_view errorText(int number);

// Maps an errno value to the program's error numbers. `directoryMissing` turns a
// missing file into "Path not found" when it is the directory that is missing.
Error errorFromErrno(int errnoValue, bool directoryMissing = false);

inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDeviceUnavailable = 68;
// The program's own number, past the platform's: a name that is a FIFO, a device or
// a socket where a file is wanted.
inline constexpr int kNotRegularFile = 1001;

// Text from outside (a path, a terminal name) made fit for a line on standard error,
// which is usually a terminal: decoded as UTF-8, every control character (C0, DEL and
// the C1 range U+0080-U+009F) and every byte that is not valid UTF-8 becomes '?'.
// Valid characters ("\xE2\x82\xAC", the euro sign) stay as they are.
std::string printable(std::string_view text);

// Either a value or an Error. Small stand-in for std::expected (C++23).
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Error e) : v_(e) {}                 // NOLINT
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const T& operator*() const { return value(); }
  const T* operator->() const { return &value(); }
  Error error() const { return std::get<1>(v_); }
  T valueOr(T fallback) const { return ok() ? value() : fallback; }

 private:
  std::variant<T, Error> v_;
};

// Result of an operation with no value. It has no truth of its own: a test of it
// asks ok(), so that it reads the way it means.
class Status {
 public:
  Status() = default;
  Status(Error e) : err_(e) {}  // NOLINT
  bool ok() const { return err_.number == 0; }
  Error error() const { return err_; }

 private:
  Error err_{};
};

}  // namespace daylo::core
