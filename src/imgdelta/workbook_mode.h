#pragma once

#include <string>
#include <vector>

#include "imgdelta/run_stop.h"
#include "imgdelta/settings.h"

// Runs workbook mode on the image paths given before "xlsx", in the workbook file the
// settings name: no image rebuilds the reason sheet, two images of one architecture
// update the change sheet, anything else rebuilds the full-list and same-source
// sheets; each sheet written prints its "finish" line. A workbook file that exists
// but cannot be opened is kept as name.bak (with a warning line) before the fresh
// one is saved. Stops the run, with nothing saved, for a missing or unreadable
// image, two images of one architecture among others, or a sheet that must be read
// back (change sheet, reason sheet) but cannot; and for a failed save.
[[nodiscard]] Outcome<void> runWorkbookMode(const std::vector<std::string>& paths, const Settings& settings);
