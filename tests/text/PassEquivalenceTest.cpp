#include <gtest/gtest.h>

#include "tests/text/ReferencePass.h"

// A short run of the benchmark's long comparison (zeroraz-bench-equivalence): the pass's fast
// roads against the reference written straight from the rules, on random texts and rules.
TEST(PassEquivalence, TheFastRoadsGiveTheReferenceResultsOnRandomTexts) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        const TEquivalence result = CompareWithReference(50000, seed);
        EXPECT_EQ(result.Mismatches, 0) << "seed " << seed << "\n" << result.Report;
    }
}
