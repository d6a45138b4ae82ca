#pragma once

#include <string>
#include <string_view>

namespace platform {

// The variable that asks for progress lines: "1" always, "0" never; unset or
// any other value, only while standard error is a terminal.
inline constexpr const char* kProgressVariable = "KIT_PROGRESS";

// Tells whether progress lines are wanted, from the variable's value (null when
// unset) and whether standard error is a terminal.
bool progressWanted(const char* setting, bool stderrIsTerminal);

// Formats one progress line: "[n/N] label" and a line feed.
std::string formatProgressLine(std::size_t number, std::size_t total, std::string_view label);

// Writes progress lines to standard error, and only there, when asked; the
// programs' outputs never change with it.
class ProgressLines {
public:
  // Makes a writer that writes nothing.
  ProgressLines() = default;
  // Makes a writer that writes its lines when enabled.
  explicit ProgressLines(bool enabled) : m_enabled(enabled) {}

  // Decides from KIT_PROGRESS and whether standard error is a terminal.
  static ProgressLines fromEnvironment();

  // Tells whether lines are written.
  bool enabled() const { return m_enabled; }

  // Writes "[number/total] label" as one line, in one write, when enabled.
  void step(std::size_t number, std::size_t total, std::string_view label) const;

private:
  bool m_enabled = false;
};

}  // namespace platform
