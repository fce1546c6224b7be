#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The fixed drives of a mount table: mountinfo is the text of /proc/self/mountinfo; isFixed
// answers for a mount's source and its device number ("major:minor").
std::vector<std::string> FixedDriveRoots(
    std::string_view mountinfo,
    const std::function<bool(const std::string& source, const std::string& device)>& isFixed);
