#pragma once

#include <map>
#include <string>

#include "surfscan/run_outcome.h"

// The fixed map of working directories, relative to the current directory:
// sources fetched for the checks, and the report files the checks append to.
using WorkSpace = std::map<std::string, std::string>;

// Returns the workspace: sources, sourceOld, sourceNew, report, reportApi, reportAbi.
const WorkSpace& workSpace();

// Returns the directory of a workspace key (e.g. "reportApi" gives "report/api").
const std::string& workSpaceDir(const std::string& key);

// Creates every workspace directory with its parents (mode 0777 less umask);
// a directory that cannot be made stops the run with the fatal error "mkdir<key>fail".
[[nodiscard]] Outcome<void> initWorkSpace(const WorkSpace& space);

// Appends text to a report file, creating it with mode 0777 less umask; never
// truncates. Failures are logged as warnings ("open <path>: no such file or
// directory", then "Write <text> to <path> Fail.") and not returned; a write
// that fails only at close counts as failed.
void writeString(const std::string& path, const std::string& text);
