/*
 * Returns true at the first filter found as a byte substring of the path.
 */
#include "text/Filter.h"

#include "text/Search.h"

bool PathMatchesFilters(std::string_view path, const TFileFilters& filters) {
    for (const std::string& filter : filters) {
        if (FindBytes(path, filter) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}
