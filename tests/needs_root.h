// Tests that give files to other users, run a child as user nobody or mount a file
// system need root (CI runs the suite as root). Run by another user they are skipped
// with the reason, which ctest reports, and the rest of the suite still runs.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

// At the top of such a test: DAYLO_NEEDS_ROOT("to give files to user nobody");
#define DAYLO_NEEDS_ROOT(why) \
  if (::geteuid() != 0) GTEST_SKIP() << "needs root " why
