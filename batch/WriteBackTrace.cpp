/*
 * Tells whether a file's bytes could be a mix of two contents at their places, as an interrupted
 * write-back of one over the other leaves them.
 */
#include "batch/WriteBackTrace.h"

#include <algorithm>

bool MayBeLeftByWriteBack(std::string_view now, std::string_view former, std::string_view written) {
    const std::size_t longer = std::max(former.size(), written.size());
    // A length equal to written's, or between former's and the longer of the two, passes this
    // test.
    if (now.size() != written.size() && (now.size() < former.size() || now.size() > longer)) {
        return false;
    }
    for (std::size_t i = 0; i < now.size(); ++i) {
        const bool asFormer = i < former.size() && now[i] == former[i];
        const bool asWritten = i < written.size() && now[i] == written[i];
        if (!asFormer && !asWritten) {
            return false;
        }
    }
    return true;
}
