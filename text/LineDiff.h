#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// The difference between two lists of lines, as a list of runs: lines kept, lines taken out
// of the first, lines put into the second.
struct TDiffRun {
    enum class TKind { Same, Removed, Added } Kind;
    std::size_t First; // the run's first line in the list it comes from (the first for Same)
    std::size_t Count;
};

// An edit script from before to after, in order. Lists of one length are compared line by
// line (what a pass that changes lines in place does); otherwise the shortest script is
// sought (Myers), and past a bound of effort the rest is taken as replaced whole.
std::vector<TDiffRun> DiffLines(const std::vector<std::string_view>& before,
                                const std::vector<std::string_view>& after);
