/*
 * Turns change-list lines into ABI check requests, keeping only five-word Upgrade lines.
 */
#include "surfscan/abi_change_list.h"

#include "platform/text.h"
#include "surfscan/change_list_file.h"

std::vector<AbiCheckRequest> abiChangeListChecks(const std::string& content) {
  std::vector<AbiCheckRequest> checks;
  for (const std::string& line : changeListLines(content)) {
    if (line.empty()) {
      continue;
    }
    const std::vector<std::string> words = platform::splitAt(line, ' ');
    if (words.size() == 5 && words[0] == "Upgrade") {
      // The fourth word, the arrow, is skipped unchecked.
      checks.push_back({words[1], words[2], words[4]});
    }
  }
  return checks;
}
