#pragma once

#include <string>
#include <vector>

#include "surfscan/run_outcome.h"

// Merges the report trees of shards (directories where surfscan checked parts
// of one change list) into destination/report, shard after shard in the order
// given, so that -xlsx in destination reads them as one run's reports. Every
// shard must hold a report directory and destination must hold none (it is
// made when missing); either refusal, and any failure, stops with a message on
// standard error before destination/report exists: the trees are merged in a
// hidden directory beside it and renamed into place at the end.
[[nodiscard]] Outcome<void> mergeShardReports(const std::string& destination, const std::vector<std::string>& shards);
