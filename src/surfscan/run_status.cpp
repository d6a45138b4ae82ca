/*
 * A process-wide flag that is only ever set, never cleared, records a failed check.
 */
#include "surfscan/run_status.h"

namespace {
bool g_runFailed = false;
}

void markRunFailed() { g_runFailed = true; }

bool runFailed() { return g_runFailed; }
