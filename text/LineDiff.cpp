/*
 * Builds an edit script between two line lists as TDiffRun runs. DiffLines sends lists of one
 * length to InPlace, which pairs line i with line i. Otherwise it trims the shared head and tail
 * and gives the middle to Shortest, a bounded Myers search; when that search fails, the whole
 * middle is replaced. Every run passes through Push, which drops empty runs and joins a run onto
 * the last one when the kind matches and the positions follow on.
 */
#include "text/LineDiff.h"

#include <algorithm>

namespace {

using TLines = std::vector<std::string_view>;

// Same and Removed positions count in before, Added positions in after. Example: after a run
// Removed 3+2, Push(Removed, 5, 1) makes it 3+3, while Push(Removed, 7, 1) starts a new run.
void Push(std::vector<TDiffRun>& runs, TDiffRun::TKind kind, std::size_t first, std::size_t count) {
    if (count == 0) {
        return;
    }
    if (!runs.empty() && runs.back().Kind == kind &&
        runs.back().First + runs.back().Count == first) {
        runs.back().Count += count;
        return;
    }
    runs.push_back({kind, first, count});
}

// Line by line: a changed line is taken out and put in again.
std::vector<TDiffRun> InPlace(const TLines& before, const TLines& after) {
    std::vector<TDiffRun> runs;
    // Reads after[i] for every i of before, so the lists must be of one size. Each pass takes a
    // longest stretch that is all equal or all different: {a,b,c} against {a,x,c} gives Same 0+1,
    // Removed 1+1, Added 1+1, Same 2+1.
    for (std::size_t i = 0; i < before.size();) {
        std::size_t end = i;
        const bool same = before[i] == after[i];
        while (end < before.size() && (before[end] == after[end]) == same) {
            ++end;
        }
        if (same) {
            Push(runs, TDiffRun::TKind::Same, i, end - i);
        } else {
            Push(runs, TDiffRun::TKind::Removed, i, end - i);
            Push(runs, TDiffRun::TKind::Added, i, end - i);
        }
        i = end;
    }
    return runs;
}

// Myers' greedy search for the shortest script, the middle of before[a0, a1) against
// after[b0, b1), with at most maxEdits edits; false when more are needed.
bool Shortest(const TLines& before, const TLines& after, std::size_t a0, std::size_t a1,
              std::size_t b0, std::size_t b1, std::size_t maxEdits, std::vector<TDiffRun>& runs) {
    const long n = static_cast<long>(a1 - a0);
    const long m = static_cast<long>(b1 - b0);
    // v keeps the furthest x reached on each diagonal k = x - y. Since k - 1 and k + 1 stay within
    // ±(maxEdits + 1), every index stays in 0..2*offset.
    const long offset = static_cast<long>(maxEdits) + 1;
    std::vector<long> v(static_cast<std::size_t>(2 * offset + 1), 0);
    std::vector<std::vector<long>> trace;
    for (long d = 0; d <= static_cast<long>(maxEdits); ++d) {
        trace.push_back(v);
        for (long k = -d; k <= d; k += 2) {
            // Step down (a line added, x kept) from diagonal k + 1, or right (a line removed, x +
            // 1) from k - 1, whichever reached further; at the edges only one of the two is
            // possible.
            long x = (k == -d || (k != d && v[static_cast<std::size_t>(offset + k - 1)] <
                                                v[static_cast<std::size_t>(offset + k + 1)]))
                         ? v[static_cast<std::size_t>(offset + k + 1)]
                         : v[static_cast<std::size_t>(offset + k - 1)] + 1;
            long y = x - k;
            while (x < n && y < m &&
                   before[a0 + static_cast<std::size_t>(x)] ==
                       after[b0 + static_cast<std::size_t>(y)]) {
                ++x;
                ++y;
            }
            v[static_cast<std::size_t>(offset + k)] = x;
            if (x >= n && y >= m) {
                // Back along the trace: the script from its end to its start.
                std::vector<TDiffRun> reversed;
                long cx = n;
                long cy = m;
                for (long e = d; e > 0; --e) {
                    const std::vector<long>& prev = trace[static_cast<std::size_t>(e)];
                    const long ck = cx - cy;
                    // trace[e] is v as round e began, so this redoes round e's choice for the
                    // diagonal that was reached.
                    const bool down =
                        ck == -e ||
                        (ck != e && prev[static_cast<std::size_t>(offset + ck - 1)] <
                                        prev[static_cast<std::size_t>(offset + ck + 1)]);
                    const long pk = down ? ck + 1 : ck - 1;
                    const long px = prev[static_cast<std::size_t>(offset + pk)];
                    const long py = px - pk;
                    const long sx = down ? px : px + 1; // where the snake began
                    reversed.push_back({TDiffRun::TKind::Same, a0 + static_cast<std::size_t>(sx),
                                        static_cast<std::size_t>(cx - sx)});
                    reversed.push_back(down ? TDiffRun{TDiffRun::TKind::Added,
                                                       b0 + static_cast<std::size_t>(py), 1}
                                            : TDiffRun{TDiffRun::TKind::Removed,
                                                       a0 + static_cast<std::size_t>(px), 1});
                    cx = px;
                    cy = py;
                }
                // What is left is the opening run of equal lines from (0, 0).
                reversed.push_back({TDiffRun::TKind::Same, a0, static_cast<std::size_t>(cx)});
                for (auto run = reversed.rbegin(); run != reversed.rend(); ++run) {
                    Push(runs, run->Kind, run->First, run->Count);
                }
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::vector<TDiffRun> DiffLines(const TLines& before, const TLines& after) {
    if (before.size() == after.size()) {
        return InPlace(before, after);
    }
    // The lines both lists begin and end with stay out of the search.
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) {
        ++head;
    }
    std::size_t tail = 0;
    // Bounded by what head left, so head and tail never share a line: {a,b,a} against {a,a} gives
    // head 1 and tail 1, a middle of {b} against nothing.
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
        ++tail;
    }
    std::vector<TDiffRun> runs;
    Push(runs, TDiffRun::TKind::Same, 0, head);
    const std::size_t a1 = before.size() - tail;
    const std::size_t b1 = after.size() - tail;
    // At 2000 edits, trace may hold 2001 copies of 4003 entries.
    constexpr std::size_t kMostEdits = 2000;
    if (!Shortest(before, after, head, a1, head, b1, kMostEdits, runs)) {
        Push(runs, TDiffRun::TKind::Removed, head, a1 - head);
        Push(runs, TDiffRun::TKind::Added, head, b1 - head);
    }
    Push(runs, TDiffRun::TKind::Same, a1, tail);
    return runs;
}
