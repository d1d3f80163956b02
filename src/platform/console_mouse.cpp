/*
 * Probes a Unix stream socket by connecting and closing at once, sending nothing; any failure
 * gives false.
 */
#include "platform/console_mouse.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace daylo::platform {

bool gpmAnswers(const std::string& socketPath) {
  sockaddr_un addr{};
  // An equal length is refused too: the zeroed addr must keep one null after the path.
  if (socketPath.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, socketPath.data(), socketPath.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return answers;
}

}  // namespace daylo::platform
