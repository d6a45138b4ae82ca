#include "surfscan/system_reason.h"

#include <cctype>
#include <cstring>

std::string systemReason(int errorNumber) {
  std::string reason = std::strerror(errorNumber);
  // strerror capitalises only its first word; the kit's messages do not.
  if (!reason.empty()) {
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  }
  return reason;
}
