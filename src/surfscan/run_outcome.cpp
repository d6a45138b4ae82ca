/*
 * Builds and prints the stops that end a run, and combines check verdicts so that one Failed makes
 * the combined verdict Failed.
 */
#include "surfscan/run_outcome.h"

#include <iostream>

#include "platform/full_disk.h"
#include "platform/logger.h"
#include "surfscan/console_log.h"

Verdict combine(Verdict first, Verdict second) {
  return first == Verdict::Failed || second == Verdict::Failed ? Verdict::Failed : Verdict::Passed;
}

tl::unexpected<RunStop> fatalError(std::string message) {
  return tl::unexpected<RunStop>(RunStop{std::move(message), StopChannel::Console, 1});
}

// For a failure text "fetch x", the message becomes "fetch x: " followed by the platform's
// no-space text.
tl::unexpected<RunStop> fullDiskStop(const std::string& failure) {
  return fatalError(failure + ": " + platform::noSpaceText());
}

// The stop's status is returned unchanged for main to exit with.
int reportStop(const RunStop& stop) {
  switch (stop.channel) {
  case StopChannel::Console:
    Log(stop.message, kLogFatal);
    break;
  case StopChannel::Logger:
    platform::logLine(stop.message);
    break;
  case StopChannel::StandardError:
    std::cerr << stop.message << '\n';
    break;
  }
  return stop.status;
}
