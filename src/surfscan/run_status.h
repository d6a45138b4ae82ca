#pragma once

// Records that a requested check (fetch, generation, comparison, extraction)
// or a change list failed, so the run can finish its work and still exit 1.
void markRunFailed();

// Tells whether any requested check of this run failed.
bool runFailed();
