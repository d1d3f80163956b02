#include "platform/console_mouse.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace daylo::platform {
namespace {

// A socket at `path` that takes connections, as the gpm daemon's control socket does.
int listenAt(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 1) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(ConsoleMouse, PresentOnlyWhenTheDaemonAnswersOnItsSocket) {
  char dir[] = "/tmp/daylo-gpm-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string socket = std::string(dir) + "/gpmctl";
  EXPECT_FALSE(gpmAnswers(socket));  // no socket: no daemon
  int fd = listenAt(socket);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(gpmAnswers(socket));
  // A socket that is left behind by a daemon that is gone answers no more.
  close(fd);
  EXPECT_FALSE(gpmAnswers(socket));
  // A file that is no socket.
  const std::string plain = std::string(dir) + "/plain";
  std::filesystem::remove(socket);
  { std::FILE* f = std::fopen(plain.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  EXPECT_FALSE(gpmAnswers(plain));
  EXPECT_FALSE(gpmAnswers(std::string(200, 'x')));  // longer than a socket's name may be
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace daylo::platform
