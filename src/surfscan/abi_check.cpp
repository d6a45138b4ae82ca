#include "surfscan/abi_check.h"

#include "surfscan/console_log.h"

// Scaffold until the ABI check lands.
void abicheck_deb_main(const std::string&, const std::string&, const std::string&) {
  Log("ABI mode is not built yet", kLogWarning);
}

void abicheck_file_main(const std::string&) { Log("ABI mode is not built yet", kLogWarning); }
