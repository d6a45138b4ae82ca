#pragma once

#include <string>
#include <vector>

#include "imgdelta/settings.h"

// Runs workbook mode on the image paths given before "xlsx", in the workbook file the
// settings name: no image rebuilds the reason sheet, two images of one architecture
// update the change sheet, anything else rebuilds the full-list and same-source
// sheets. A workbook file that exists but cannot be opened is kept as name.bak
// (with a warning line) before the fresh one is saved. A sheet that must be read
// back (change sheet, reason sheet) but cannot be stops the run with an error line
// and nothing saved. Returns the exit status: 1 for a missing image, two images of
// one architecture among others, an unreadable sheet, or a failed save.
int runWorkbookMode(const std::vector<std::string>& paths, const Settings& settings);
