/*
 * Builds the command-line help: declareOptions registers each option on a parser, and usage prints
 * a fixed usage and environment text followed by that parser's own option listing, so
 * declareOptions must have run on the same parser first.
 */
#include "surfscan/usage.h"

#include <iostream>

namespace {

const char* const kUsageText =
    "Usage : \n"
    "\t[SURFSCAN_APT_TOOL=apt] surfscan [--mode api/abi] --pkgname pkgname --oldversion oldversion --newversion "
    "newversion [--xlsx url]\n"
    "\t[SURFSCAN_APT_TOOL=apt] surfscan [--mode api/abi] --filename filename [--xlsx url]\n"
    "\t[SURFSCAN_APT_TOOL=apt] surfscan --xlsx url\n"
    "\n"
    "ENV:\n"
    "\tSURFSCAN_APT_TOOL   指定下载工具，执行 $SURFSCAN_APT_TOOL download xxx, $SURFSCAN_APT_TOOL source xxx "
    "拉取源码包和二进制包。默认值: apt\n"
    "\n"
    "Options:\n";

}  // namespace

void declareOptions(platform::OptionParser& parser) {
  parser.addString("filename", "package or source list\neg: Upgrade pkgname oldversion -> newversion");
  parser.addSwitch("h", "this help");
  parser.addString("mode", "choice api/abi.", "api");
  parser.addString("newversion", "package/source different version");
  parser.addString("oldversion", "package/source standard version");
  parser.addString("pkgname", "package or source name");
  parser.addString("xlsx", "url for online report dir");
}

void usage(const platform::OptionParser& parser) {
  // Standard output is flushed first so its pending text does not interleave with the help written
  // to standard error.
  std::cout.flush();
  std::cerr << kUsageText << parser.listing() << std::flush;
}
