#pragma once

#include <map>
#include <string>

// The fixed map of working directories, relative to the current directory.
using WorkSpace = std::map<std::string, std::string>;

// Returns the workspace: sources, sourceOld, sourceNew, report, reportApi, reportAbi.
const WorkSpace& workSpace();

// Returns the directory of a workspace key (e.g. "reportApi" gives "report/api").
const std::string& workSpaceDir(const std::string& key);

// Creates every workspace directory with its parents (mode 0777 less umask);
// on failure logs "mkdir<key>fail" at the fatal level, which ends the process.
void initWorkSpace(const WorkSpace& space);
