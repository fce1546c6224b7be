#pragma once

#include <string>

#include "batch/JournalStore.h"

// The journal's limits, kept in the settings file in a section of their own ("journal"), so
// that the window's rule keys stay as they are: "batches", how many batches are kept, and
// "megabytes", how much their journals may take together. A missing or unusable value gives
// the default; nothing here writes the file.
TJournalLimits ReadJournalLimits(const std::string& iniFileName);
