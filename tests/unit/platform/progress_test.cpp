/*
 * Tests the progress helpers. progressWanted decides from an optional setting string and a
 * terminal flag, formatProgressLine renders a counter line, and ProgressLines writes such lines to
 * standard error only when enabled. Captured redirects one standard descriptor into a temporary
 * file for its lifetime so the bytes written there can be read back.
 */
#include "platform/progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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
  // From the table: unset follows the terminal flag, "1" always enables, "0" always disables, an
  // empty setting with a terminal enables, and other text such as "yes" disables.
  for (const auto& c : cases) {
    EXPECT_EQ(progressWanted(c.setting, c.terminal), c.wanted) << (c.setting ? c.setting : "unset") << c.terminal;
  }
  EXPECT_EQ(formatProgressLine(3, 30, "libfoo"), "[3/30] libfoo\n");
}

// Points a standard descriptor at a fresh file while alive and hands back what was written.
class Captured {
public:
  // m_saved keeps a duplicate of the original descriptor for the destructor to restore. Flushing
  // every stdio stream first keeps text buffered before the capture from landing in the file.
  explicit Captured(int fd) : m_fd(fd), m_file(std::tmpfile()), m_saved(::dup(fd)) {
    std::fflush(nullptr);
    ::dup2(::fileno(m_file), m_fd);
  }
  // The original is restored before the file is closed, so the standard descriptor never refers to
  // a closed file.
  ~Captured() {
    ::dup2(m_saved, m_fd);
    ::close(m_saved);
    std::fclose(m_file);
  }
  // A copy would restore and close the same descriptors twice.
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;

  // Rewinds and reads through the raw descriptor, so it sees every byte that reached the
  // redirected descriptor.
  std::string text() const {
    std::string written;
    char buffer[256];
    ::lseek(::fileno(m_file), 0, SEEK_SET);
    for (ssize_t got; (got = ::read(::fileno(m_file), buffer, sizeof buffer)) > 0;) {
      written.append(buffer, static_cast<std::size_t>(got));
    }
    return written;
  }

private:
  int m_fd;
  std::FILE* m_file;
  int m_saved;
};

TEST(Progress, LinesGoToStandardErrorOnlyAndOnlyWhenEnabled) {
  std::string out;
  std::string err;
  {
    const Captured capturedOut(STDOUT_FILENO);
    const Captured capturedErr(STDERR_FILENO);
    ProgressLines(true).step(2, 5, "libfoo");
    ProgressLines(false).step(3, 5, "libbar");
    // In this setting, with standard error pointing at a file, the default-constructed object must
    // print nothing.
    ProgressLines().step(4, 5, "libbaz");
    // The text is read while both captures are still active, before their destructors restore the
    // descriptors.
    out = capturedOut.text();
    err = capturedErr.text();
  }
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "[2/5] libfoo\n");
}

}  // namespace
}  // namespace platform
