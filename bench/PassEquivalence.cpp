// Checks at length that the fast roads of the replacement pass give the results of the plain
// rules, byte for byte, on many random texts (the tests run a short version of the same):
// the pass over a whole loaded text against the pass line by line, and both (and the dry
// run's answer) against the reference pass written straight from the rules.
//   zeroraz-bench-equivalence [ROUNDS] [SEED]

#include <cstdio>
#include <cstdlib>

#include "tests/text/ReferencePass.h"

int main(int argc, char** argv) {
    const long rounds = argc > 1 ? std::atol(argv[1]) : 200000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 1;
    const TEquivalence result = CompareWithReference(rounds, seed);
    std::fputs(result.Report.c_str(), stdout);
    std::printf("%ld rounds, %ld mismatches\n", result.Rounds, result.Mismatches);
    return result.Mismatches == 0 ? 0 : 1;
}
