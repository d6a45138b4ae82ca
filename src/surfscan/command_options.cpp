/*
 * Registers surfscan's command-line options on the parser, each with its help text; jobs and mode
 * also get default values here.
 */
#include "surfscan/command_options.h"

void declareSurfscanOptions(platform::OptionParser& parser) {
  parser.addString("filename", "package or source list\neg: Upgrade pkgname oldversion -> newversion");
  parser.addSwitch("fail-on-incompatible",
                   "abi mode: exit with status 1 when a library's ABI became incompatible\n(public symbols removed "
                   "without a SONAME change, or abidiff with debug information says so)");
  parser.addSwitch("h", "this help");
  // The trailing 1 is the default, so without --jobs the packages of a change list are checked one
  // at a time; the range 1 to 64 appears only in the help text.
  parser.addInteger("jobs",
                    "check up to `N` packages of a change list at once (1 to 64);\nreports and output as with 1", 1);
  parser.addString(
      "merge", "merge the report trees of the shard directories that follow\n(in order, after --) into `dest`/report");
  // Without --mode the run uses the api mode.
  parser.addString("mode", "choice api/abi.", "api");
  parser.addString("newversion", "package/source different version");
  parser.addString("oldversion", "package/source standard version");
  parser.addString("pkgname", "package or source name");
  parser.addString("xlsx", "url for online report dir");
}
