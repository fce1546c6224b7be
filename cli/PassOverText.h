#pragma once

#include <string>

#include "batch/BatchStep.h"

// Why a file was passed over, as the command line reports it: "read-only", "holds a NUL
// byte", "failed: " and the failure's message, ...
std::string PassOverText(const TFileReport& report);
