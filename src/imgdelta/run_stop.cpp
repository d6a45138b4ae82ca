/*
 * Builds the RunStop values that end a run; the image and sheet stops wrap the error's message in
 * fixed text ending with a line break.
 */
#include "imgdelta/run_stop.h"

tl::unexpected<RunStop> stopWith(std::string text) { return tl::unexpected<RunStop>(RunStop{std::move(text)}); }

tl::unexpected<RunStop> unreadableImage(const platform::Error& error) {
  return stopWith("read iso failed, err: " + error.message + "\n");
}

tl::unexpected<RunStop> unreadableSheet(const platform::Error& error, const std::string& xlsxName) {
  return stopWith("[error]: " + error.message + "; " + xlsxName + " is left as it was\n");
}
