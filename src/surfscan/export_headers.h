#pragma once

#include <string>
#include <vector>

// Replaces the process-wide export header list (paths without a leading "./").
void setExportHeaders(std::vector<std::string> headers);

// Forgets the export header list, as at process start.
void clearExportHeaders();

// Tells whether a header path counts as exported: an entry (trimmed) is "."
// or a beginning of the path; an empty entry matches every path.
bool isExportApiHeadersPath(const std::string& path);
