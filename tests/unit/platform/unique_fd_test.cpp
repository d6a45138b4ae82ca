/*
 * Tests that UniqueFd owns one descriptor. It closes on destruction, on reset and on move
 * assignment, and resetting to the descriptor it already owns keeps it open. Move construction
 * transfers the descriptor, and release hands it back unclosed.
 */
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {
namespace {

// F_GETFD fails on a descriptor that is not open.
bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesOnDestructionResetAndMoveAssignment) {
  int raw = open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    UniqueFd fd(raw);
    EXPECT_TRUE(fd);
    EXPECT_EQ(fd.get(), raw);
  }
  EXPECT_FALSE(isOpen(raw));

  UniqueFd a(open("/dev/null", O_RDONLY | O_CLOEXEC));
  int first = a.get();
  a.reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
  EXPECT_FALSE(isOpen(first));
  int second = a.get();
  a.reset(second);  // resetting to the owned descriptor keeps it open
  EXPECT_TRUE(isOpen(second));

  UniqueFd b(open("/dev/null", O_RDONLY | O_CLOEXEC));
  int third = b.get();
  b = std::move(a);
  EXPECT_FALSE(isOpen(third));
  EXPECT_EQ(b.get(), second);
  // The moved-from a is empty, so its destructor closes nothing.
  EXPECT_FALSE(a);

  UniqueFd c(std::move(b));
  EXPECT_EQ(c.get(), second);
  int released = c.release();
  EXPECT_FALSE(c);
  EXPECT_TRUE(isOpen(released));
  // After release the caller owns the descriptor and must close it.
  close(released);
}

}  // namespace
}  // namespace platform
