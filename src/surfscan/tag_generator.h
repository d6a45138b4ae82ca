#pragma once

#include <string>
#include <vector>

// Returns the tag generator's arguments for C and C++ files, from
// "--options=NONE" (no option file applies) up to and including
// "-f <tagFile>"; the files to scan follow them.
std::vector<std::string> ctagsOptions(const std::string& tagFile, const std::vector<std::string>& definitions);

// Returns the tag generator's arguments for Go files, from "--options=NONE"
// up to "-f <tagFile>".
std::vector<std::string> goCtagsOptions(const std::string& tagFile);

// Runs the tag generator on one C or C++ file; true when it started and exited 0.
bool execCtags(const std::string& filePath, const std::string& tagFile, const std::vector<std::string>& definitions);

// Runs the tag generator on one Go file; true when it started and exited 0.
bool execGoCtags(const std::string& filePath, const std::string& tagFile);

// Runs the tag generator once over several C or C++ files into one tag file;
// true when it started and exited 0.
bool execCtagsBatch(const std::vector<std::string>& filePaths, const std::string& tagFile,
                    const std::vector<std::string>& definitions);
