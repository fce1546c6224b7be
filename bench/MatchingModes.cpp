// What the command line's matching modes cost per page, against the window's pass, and the
// two regular expression libraries that build for both systems, side by side:
//   zeroraz-bench-matching DIR [RUNS]      every file below DIR (a tree of bench/gentree.py)
//   zeroraz-bench-matching --long-line N   std::regex and Boost.Regex on one line of N bytes
//   zeroraz-bench-matching --give-up N     a pathological expression on a line of N bytes
// Pages are read once into memory (up to their first NUL, as the line list holds them); each
// case runs over all of them RUNS times (default 7) and the median is shown, per page.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <boost/regex.hpp>

#include "platform/CodePage.h"
#include "text/ExtendedPass.h"
#include "text/RuleErrors.h"
#include "text/WholeTextPass.h"

namespace {

using TClock = std::chrono::steady_clock;

std::vector<std::string> ReadPages(const std::string& root) {
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(std::min(bytes.size(), bytes.find('\0')));
        pages.push_back(std::move(bytes));
    }
    return pages;
}

// Cases that run in turns, one pass over all pages each, so that whatever else the machine
// does falls on all of them alike; each gets the median of its passes, per page.
class TCases {
public:
    using TWork = std::function<long(const std::string&)>;
    void Add(std::string name, TWork work, std::size_t base) {
        FCases.push_back({std::move(name), std::move(work), base});
    }
    void Run(const std::vector<std::string>& pages, int runs) {
        std::vector<std::vector<double>> seconds(FCases.size());
        FChanged.assign(FCases.size(), 0);
        for (int run = 0; run < runs; ++run) {
            for (std::size_t c = 0; c < FCases.size(); ++c) {
                long changed = 0;
                const auto start = TClock::now();
                for (const std::string& page : pages) {
                    changed += FCases[c].Work(page);
                }
                seconds[c].push_back(std::chrono::duration<double>(TClock::now() - start).count());
                FChanged[c] = changed;
            }
        }
        FMedians.clear();
        for (std::vector<double>& s : seconds) {
            std::sort(s.begin(), s.end());
            FMedians.push_back(s[s.size() / 2] * 1e6 / static_cast<double>(pages.size()));
        }
    }
    void Print(const char* title) const {
        std::printf("\n| %s | µs per page | × its base | count |\n|---|---:|---:|---:|\n", title);
        for (std::size_t c = 0; c < FCases.size(); ++c) {
            std::printf("| %s | %.2f | %.2f | %ld |\n", FCases[c].Name.c_str(), FMedians[c],
                        FMedians[c] / FMedians[FCases[c].Base], FChanged[c]);
        }
    }

private:
    struct TCase {
        std::string Name;
        TWork Work;
        std::size_t Base; // the case it is measured against
    };
    std::vector<TCase> FCases;
    std::vector<double> FMedians;
    std::vector<long> FChanged;
};

TMatchOptions Letters(const char* letters) {
    const std::string l = letters;
    TMatchOptions options;
    options.Regex = l.find('E') != std::string::npos;
    options.WholeWord = l.find('w') != std::string::npos;
    options.IgnoreCase = l.find('i') != std::string::npos;
    options.KeepLineEnds = l.find('k') != std::string::npos;
    return options;
}

int Pages(const std::string& root, int runs) {
    const std::vector<std::string> pages = ReadPages(root);
    if (pages.empty()) {
        std::fprintf(stderr, "no files below %s\n", root.c_str());
        return 2;
    }
    std::size_t bytes = 0;
    for (const std::string& page : pages) {
        bytes += page.size();
    }
    const TCodePage& page = TCodePage::FromLocale();
    std::printf("%zu files, %.1f MiB, code page %s, median of %d runs\n\n", pages.size(),
                static_cast<double>(bytes) / (1 << 20), page.Name().c_str(), runs);

    auto windowPass = [&](const TReplacePairs& pairs) {
        return [&page, pairs](const std::string& text) {
            std::string out;
            return static_cast<long>(ReplaceInText(text, pairs, page, out));
        };
    };
    // Rules compiled once, as a batch compiles them; kept alive by the case.
    auto engine = [&](std::vector<TReplacePair> pairs, const char* letters) {
        auto rules = std::make_shared<const TCompiledRules>(
            TMatchRules{std::move(pairs), Letters(letters)}, page);
        return [rules](const std::string& text) {
            return static_cast<long>(ReplaceExtended(text, *rules).Changed);
        };
    };
    const std::string typical = "href=\"/doc/(\\d+)\\.html\"";
    const std::string typicalTo = "href=\"/docs/$1.htm\"";

    TCases modes;
    TReplacePairs defaults;
    defaults[0] = {"$#$", ""};
    modes.Add("window's pass (ReplaceInText), $#$ removed", windowPass(defaults), 0);
    modes.Add("engine, plain pair $#$", engine({{"$#$", ""}}, ""), 0);
    modes.Add("engine, --keep-line-ends", engine({{"$#$", ""}}, "k"), 0);
    modes.Add("engine, -E \\$#\\$ (a literal)", engine({{"\\$#\\$", ""}}, "E"), 0);
    modes.Add("engine, -i", engine({{"$#$", ""}}, "i"), 0);
    modes.Add("engine, -w", engine({{"$#$", ""}}, "w"), 0);
    modes.Add("engine, -E href=\"http://old\\.example\\.com/([^\"]*)\" (in no page)",
              engine({{"href=\"http://old\\.example\\.com/([^\"]*)\"",
                       "href=\"https://new.example.com/$1\""}},
                     "E"),
              0);
    modes.Add("engine, -E " + typical, engine({{typical, typicalTo}}, "E"), 0);
    modes.Add("engine, -Ei " + typical, engine({{typical, typicalTo}}, "Ei"), 0);
    modes.Add("engine, -E <(p|li)> (nothing to filter pages on)",
              engine({{"<(p|li)>", "<$1 class=\"x\">"}}, "E"), 0);
    TReplacePairs words;
    words[0] = {"dolore", "DOLORE"};
    modes.Add("window's pass, dolore", windowPass(words), 10);
    modes.Add("engine, plain pair dolore", engine({{"dolore", "DOLORE"}}, ""), 10);
    modes.Add("engine, -i dolore", engine({{"dolore", "DOLORE"}}, "i"), 10);
    modes.Add("engine, -wi dolore", engine({{"dolore", "DOLORE"}}, "wi"), 10);
    modes.Add("engine, -E dolore", engine({{"dolore", "DOLORE"}}, "E"), 10);
    modes.Add("engine, -E dolor(e)", engine({{"dolor(e)", "DOLOR$1"}}, "E"), 10);
    modes.Add("engine, -Ei dolor(e)", engine({{"dolor(e)", "DOLOR$1"}}, "Ei"), 10);
    modes.Run(pages, runs);
    modes.Print("case (count: pages changed)");

    // The libraries alone on the pages' bytes, every match found, nothing replaced.
    auto stdRegex = [](const char* pattern) {
        auto re = std::make_shared<const std::regex>(pattern);
        return [re](const std::string& text) {
            return static_cast<long>(std::distance(
                std::sregex_iterator(text.begin(), text.end(), *re), std::sregex_iterator()));
        };
    };
    auto boostRegex = [](const char* pattern) {
        auto re = std::make_shared<const boost::regex>(pattern);
        return [re](const std::string& text) {
            return static_cast<long>(std::distance(
                boost::sregex_iterator(text.begin(), text.end(), *re), boost::sregex_iterator()));
        };
    };
    TCases libraries;
    libraries.Add("window's pass (ReplaceInText), $#$ removed", windowPass(defaults), 0);
    for (const char* pattern : {"\\$#\\$", "href=\"/doc/(\\d+)\\.html\"", "<(p|li)>"}) {
        libraries.Add(std::string("std::regex ") + pattern, stdRegex(pattern), 0);
        libraries.Add(std::string("Boost.Regex ") + pattern, boostRegex(pattern), 0);
    }
    libraries.Run(pages, runs);
    libraries.Print("library alone on the bytes (count: matches)");
    return 0;
}

// libstdc++'s std::regex matches by recursion, one frame per character of a repetition: a
// long enough line exhausts the stack (the process dies). Boost's matcher keeps its own
// stack on the heap and gives up with an error instead.
int LongLine(std::size_t n, bool useStd) {
    std::string line;
    for (std::size_t i = 0; i < n; ++i) {
        line += i % 2 == 0 ? 'a' : 'b';
    }
    line += 'c';
    const auto start = TClock::now();
    bool found = false;
    try {
        found = useStd ? std::regex_search(line, std::regex("(a|b)*c"))
                       : boost::regex_search(line, boost::regex("(a|b)*c"));
    } catch (const std::exception& error) {
        std::printf("%s: error after %.3f s: %s\n", useStd ? "std::regex" : "Boost.Regex",
                    std::chrono::duration<double>(TClock::now() - start).count(), error.what());
        return 1;
    }
    std::printf("%s: %s after %.3f s\n", useStd ? "std::regex" : "Boost.Regex",
                found ? "found" : "not found",
                std::chrono::duration<double>(TClock::now() - start).count());
    return 0;
}

int GiveUp(std::size_t n) {
    const std::string text = std::string(n, 'a') + " b";
    for (const char* letters : {"E", "Ew"}) {
        for (const char* pattern : {"(a+)+b", "(.*a){12}b", "a*a*a*a*a*b"}) {
            const TCompiledRules rules({{{pattern, "x"}}, Letters(letters)},
                                       TCodePage::FromLocale());
            const auto start = TClock::now();
            std::string outcome = "finished";
            try {
                ReplaceExtended(text, rules);
            } catch (const EMatchLimit& error) {
                outcome = error.Message();
            }
            std::printf("-%s %s on %zu bytes: %.3f s, %s\n", letters, pattern, n,
                        std::chrono::duration<double>(TClock::now() - start).count(),
                        outcome.c_str());
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--long-line") {
        const std::size_t n = std::strtoul(argv[2], nullptr, 10);
        const bool useStd = argc < 4 || std::string(argv[3]) != "boost";
        return LongLine(n, useStd);
    }
    if (argc >= 3 && std::string(argv[1]) == "--give-up") {
        return GiveUp(std::strtoul(argv[2], nullptr, 10));
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [RUNS] | --long-line N [std|boost] | --give-up N\n",
                     argv[0]);
        return 2;
    }
    return Pages(argv[1], argc > 2 ? std::atoi(argv[2]) : 7);
}
