#pragma once

#include <string>
#include <vector>

// Runs workbook mode on the images given before "xlsx": no image rebuilds the
// reason sheet, two images of one architecture update the change sheet, anything
// else rebuilds the full-list and same-source sheets. Returns the exit status:
// 1 for a missing image, two images of one architecture among others, or a failed save.
int genExcelReport(const std::vector<std::string>& images);
