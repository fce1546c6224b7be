/*
 * Reads the kernel's mount table from /proc/self/mountinfo and turns each well-formed line into a
 * TMount of device number, mount point, filesystem type and source. MountTable only loads the
 * text, ParseMountInfo splits it, and Unescape turns the octal escapes in the mount point and
 * source back into bytes. Lines that are too short, or that lack the "-" separator, are skipped
 * rather than reported.
 */
#include "platform/MountTable.h"

#include <fstream>
#include <sstream>

namespace {

// mountinfo writes blanks, tabs, newlines and backslashes in paths as octal escapes.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Only a backslash with three octal digits after it becomes one byte: "\040" becomes a
        // blank, and i skips the digits. Any other backslash is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

} // namespace

std::vector<TMount> ParseMountInfo(std::string_view mountinfo) {
    std::vector<TMount> mounts;
    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        // The fields are split at whitespace, so escaped paths stay in one field each.
        if (!(fields >> id >> parent >> device >> root >> mountPoint)) {
            continue;
        }
        // Optional fields run up to a lone "-"; then the type and the source.
        while (fields >> field && field != "-") {
        }
        std::string type, source;
        // A line that ended before any "-" leaves field holding its last field, or nothing, so it
        // is rejected here.
        if (field != "-" || !(fields >> type >> source)) {
            continue;
        }
        mounts.push_back({device, Unescape(mountPoint), type, Unescape(source)});
    }
    return mounts;
}

std::vector<TMount> MountTable() {
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    text << file.rdbuf();
    return ParseMountInfo(text.str());
}
