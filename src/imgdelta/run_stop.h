#pragma once

#include <string>
#include <tl/expected.hpp>

#include "platform/result.h"

// Why a run ends before its work is done: the text that ends standard output,
// and exit status 1. Only runImgdelta turns it into what main prints.
struct RunStop {
  std::string text;
};

// A step's value, or the stop that ends the run.
template <typename T>
using Outcome = tl::expected<T, RunStop>;

// Builds the stop whose text is given whole.
tl::unexpected<RunStop> stopWith(std::string text);

// Builds the stop of an image that cannot be read, as readIsoFile's error names
// it: "read iso failed, err: REASON".
tl::unexpected<RunStop> unreadableImage(const platform::Error& error);

// Builds the stop of a sheet that must be read back but cannot: saving would
// lose what it holds, so the workbook is left as it was.
tl::unexpected<RunStop> unreadableSheet(const platform::Error& error, const std::string& xlsxName);
