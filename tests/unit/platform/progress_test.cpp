#include "platform/progress.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Progress, AskedByTheVariableOrATerminal) {
  const struct {
    const char* setting;
    bool terminal;
    bool wanted;
  } cases[] = {
      {nullptr, false, false}, {nullptr, true, true}, {"1", false, true}, {"1", true, true},
      {"0", true, false},      {"0", false, false},   {"", true, true},   {"yes", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(progressWanted(c.setting, c.terminal), c.wanted) << (c.setting ? c.setting : "unset") << c.terminal;
  }
  EXPECT_EQ(formatProgressLine(3, 30, "libfoo"), "[3/30] libfoo\n");
}

}  // namespace
}  // namespace platform
