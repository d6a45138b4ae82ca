#include "surfscan/gen_xlsx.h"

#include "surfscan/console_log.h"

// Scaffold until the check workbook lands.
void genExcelReport(const std::string&) { Log("-xlsx is not built yet", kLogWarning); }
