#include "cli/CommandLine.h"

#include <optional>

#include <CLI/CLI.hpp>

#include "cli/CliErrors.h"
#include "cli/HelpText.h"
#include "cli/Messages.h"
#include "cli/ShellQuote.h"
#include "platform/FileAccess.h"
#include "platform/SystemError.h"
#include "platform/Terminal.h"
#include "rules/RuleLayout.h"
#include "scan/PathGlobs.h"

namespace {

// A number of jobs: 1 or more, in digits (and few enough of them to be a number of threads).
CLI::Validator JobCount() {
    return CLI::Validator(
        [](const std::string& text) {
            const bool digits = !text.empty() && text.size() <= 9 &&
                                text.find_first_not_of("0123456789") == std::string::npos;
            return digits && text.find_first_not_of('0') != std::string::npos
                       ? std::string()
                       : Text("takes a whole number of jobs, 1 or more (-j N)");
        },
        "N");
}

// The texts an option took right before an operand, so that an operand that is no directory
// can be recognised as a word that belonged to them.
struct TTextsBefore {
    const char* Option = nullptr; // "-p" or "-f"; nullptr: the operand follows no texts
    std::vector<std::string> Texts;
};

// What to say of a word too many after an option's texts: the ways of quoting it that the
// user may have meant.
std::string QuotingHint(const TTextsBefore& before, const std::string& word) {
    const std::string option = before.Option;
    if (before.Texts.size() == 1) {
        return Text("; {1} takes exactly one text, so quote a text that holds blanks: {1} {2}",
                    {option, ShellEscaped(before.Texts[0] + " " + word)});
    }
    const std::string& first = before.Texts[0];
    const std::string& second = before.Texts[1];
    return Text("; {1} takes exactly two texts, so quote a text that holds blanks: {1} {2} {3}, "
                "or {1} {4} {5}",
                {option, ShellEscaped(first + " " + second), ShellEscaped(word),
                 ShellEscaped(first), ShellEscaped(second + " " + word)});
}

// An operand that names neither a directory nor a regular file, with the texts of the option
// right before it (a word too many for them, perhaps).
struct TBadOperand {
    std::string Message;
    TTextsBefore Before;
    std::string Operand;
};

// Sorts an operand into the directories to walk or the files named; anything else, or
// nothing there, answers what is wrong with it.
std::optional<TBadOperand> CheckOperand(const std::string& operand, const TTextsBefore& before,
                                        TCommandLine& line) {
    TFileInfo info;
    std::string message;
    if (operand.empty()) {
        message = Text("an empty operand ('') names no directory or file");
    } else if (!InfoOfPath(operand, info)) {
        const TSystemError error = LastError();
        message = error == TErrorCode::NotFound
                      ? Text("no such file or directory: {1}", {ShellEscaped(operand)})
                      : Text("cannot use {1}: {2}", {ShellEscaped(operand), error.Text()});
    } else if (info.Kind == TFileKind::Directory) {
        line.Directories.push_back(operand);
        return std::nullopt;
    } else if (info.Kind == TFileKind::Regular) {
        line.Files.push_back(operand);
        return std::nullopt;
    } else {
        message = Text("neither a directory nor a regular file: {1}", {ShellEscaped(operand)});
    }
    return TBadOperand{std::move(message), before, operand};
}

// The operand that is wrong, told; where a directory or file was given beside it and it came
// right after an option's texts (and not after "--"), it was most likely a word of them.
void RefuseOperand(const TBadOperand& bad, const TCommandLine& line) {
    const bool somethingToWalk = !line.Directories.empty() || !line.Files.empty();
    if (somethingToWalk && bad.Before.Option != nullptr && !bad.Operand.empty() &&
        !bad.Operand.starts_with('-')) {
        throw EUsage(bad.Message + QuotingHint(bad.Before, bad.Operand));
    }
    throw EUsage(bad.Message);
}

// Without an operand: when the last text of the option given last names a directory or a
// file, the user most likely left out a text before it.
std::string NothingToWalk(const TTextsBefore& last) {
    std::string message = Text("a DIRECTORY to walk or a FILE is needed");
    if (last.Option == nullptr || last.Texts.empty()) {
        return message;
    }
    TFileInfo info;
    const std::string& word = last.Texts.back();
    if (word.empty() || !InfoOfPath(word, info)) {
        return message;
    }
    if (last.Texts.size() == 1) {
        return message + Text("; {1} took {2} as its FILTER: give the filter before it, as in "
                              "{1} .html {2}",
                              {last.Option, ShellEscaped(word)});
    }
    return message + Text("; {1} took {2} as its REPLACE text: give both texts before it, as in "
                          "{1} {3} REPLACE {2}",
                          {last.Option, ShellEscaped(word), ShellEscaped(last.Texts[0])});
}

// What to say of an option whose texts ran out: the usage of the option that was short.
std::string ShortOfTexts(const CLI::ArgumentMismatch& failure,
                         std::initializer_list<std::pair<const CLI::Option*, std::string>> usages) {
    const std::string what = failure.what();
    for (const auto& [option, usage] : usages) {
        if (what.starts_with(option->get_name() + ":")) {
            return usage;
        }
    }
    return what;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + ShellEscaped(word);
    }
    return text;
}

// Whether -h or --help stands among the options (before "--").
bool AsksForHelp(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") {
            return false;
        }
        if (word == "-h" || word == "--help") {
            return true;
        }
    }
    return false;
}

} // namespace

bool ReadCommandLine(int argc, const char* const* argv, const std::string& settingsFile,
                     TCommandLine& line) {
    if (AsksForHelp(argc, argv)) {
        // Whatever else the line holds: the help is what was asked for.
        line.Shown = HelpText(settingsFile);
        return false;
    }
    CLI::App app{"", "zeroraz-cli"};
    app.set_version_flag("--version", VersionText());
    // Each -p takes exactly its two texts and each -f its one, never a further word, so that
    // an unquoted text with blanks cannot slip a stray word into the rules.
    std::vector<std::pair<std::string, std::string>> pairTexts;
    std::vector<std::pair<std::string, std::string>> pairFiles;
    std::vector<std::string> pairLists;
    std::vector<std::string> fileLists;
    std::vector<std::string> nulLists;
    std::vector<std::string> operandTexts;
    const auto taking = [&](CLI::Option* option) {
        return option->expected(1)->allow_extra_args(false)->multi_option_policy(
            CLI::MultiOptionPolicy::TakeAll);
    };
    CLI::Option* pair = taking(app.add_option("-p,--pair", pairTexts));
    CLI::Option* pairFile = taking(app.add_option("--pair-files", pairFiles));
    CLI::Option* pairList = taking(app.add_option("--pairs-from", pairLists));
    app.add_flag("-E,--regex", line.Options.Regex);
    app.add_flag("-w,--word", line.Options.WholeWord);
    app.add_flag("-i,--ignore-case", line.Options.IgnoreCase);
    app.add_flag("--keep-line-ends", line.Options.KeepLineEnds);
    CLI::Option* filter = taking(app.add_option("-f,--filter", line.Filters));
    app.add_flag("-n,--dry-run", line.DryRun);
    app.add_flag("-q,--quiet", line.Quiet);
    app.add_flag("-0,--null", line.NullEnded);
    CLI::Option* codePage = app.add_option("--code-page", line.CodePage);
    app.add_flag("--diff", line.Diff);
    CLI::Option* colour = app.add_option("--color,--colour", line.Colour)
                              ->check(CLI::IsMember({"auto", "always", "never"}));
    app.add_flag("--no-journal", line.NoJournal);
    CLI::Option* jobs = app.add_option("-j,--jobs", line.Jobs)->check(JobCount());
    app.add_flag("--history", line.History);
    CLI::Option* undo = app.add_option("--undo", line.UndoBatch)->expected(0, 1);
    CLI::Option* fileList = taking(app.add_option("--files-from", fileLists));
    CLI::Option* nulList = taking(app.add_option("--files0-from", nulLists));
    CLI::Option* exclude = taking(app.add_option("--exclude", line.Excludes));
    app.add_flag("--hidden", line.Hidden);
    CLI::Option* operands = app.add_option("OPERAND", operandTexts);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        line.Shown = HelpText(settingsFile);
        return false;
    } catch (const CLI::CallForVersion&) {
        line.Shown = VersionText() + "\n";
        return false;
    } catch (const CLI::ExtrasError&) {
        throw EUsage(Text("unknown option: {1}", {Joined(app.remaining())}));
    } catch (const CLI::ArgumentMismatch& e) {
        throw EUsage(
            ShortOfTexts(e, {{pair, Text("-p takes two texts: -p SEARCH REPLACE")},
                             {pairFile, Text("--pair-files takes two files: --pair-files OLD NEW")},
                             {pairList, Text("--pairs-from takes a file: --pairs-from FILE")},
                             {filter, Text("-f takes one text: -f FILTER")},
                             {codePage, Text("--code-page takes a name: --code-page NAME")},
                             {colour, Text("--color takes one of auto, always, never")},
                             {jobs, Text("-j takes a number: -j N")},
                             {fileList, Text("--files-from takes a file: --files-from FILE")},
                             {nulList, Text("--files0-from takes a file: --files0-from FILE")},
                             {exclude, Text("--exclude takes a pattern: --exclude GLOB")}}));
    } catch (const CLI::ValidationError& e) {
        if (std::string_view(e.what()).starts_with(colour->get_name() + ":")) {
            throw EUsage(Text("--color takes one of auto, always, never"));
        }
        if (std::string_view(e.what()).starts_with(jobs->get_name() + ":")) {
            throw EUsage(Text("-j takes a whole number of jobs, 1 or more (-j N)"));
        }
        throw EUsage(e.what());
    } catch (const CLI::ParseError& e) {
        throw EUsage(e.what());
    }
    line.Undo = undo->count() > 0;
    if (line.History || line.Undo) {
        const char* const alone = line.History ? "--history" : "--undo";
        if (line.History && line.Undo) {
            throw EUsage(Text("--history and --undo go alone, one at a time"));
        }
        if (!operandTexts.empty()) {
            throw EUsage(Text("{1} takes no operand: {2}", {alone, Joined(operandTexts)}));
        }
        // Only what changes how --undo lists the files it put back goes with it.
        for (const CLI::Option* option : app.parse_order()) {
            const bool listing =
                line.Undo && (option->check_name("-0") || option->check_name("-q"));
            if (option != undo && !option->check_name("--history") && !listing) {
                throw EUsage(Text("{1} does not go with {2}", {option->get_name(), alone}));
            }
        }
        return true;
    }
    if (line.Diff && line.NullEnded) {
        throw EUsage(Text("--diff shows a patch, not a list of paths: -0 does not go with it"));
    }
    line.DryRun = line.DryRun || line.Diff;
    if (line.Filters.size() > kFilterCount) {
        throw EUsage(Text("at most {1} filters (-f) may be given", {std::to_string(kFilterCount)}));
    }
    for (const std::string& given : line.Filters) {
        if (given.empty()) {
            throw EUsage(Text("an empty filter (-f '') is no filter: a filter is a text that the "
                              "path of a file must hold"));
        }
    }
    for (const std::string& pattern : line.Excludes) {
        if (const std::string problem = TPathGlobs::Problem(pattern); !problem.empty()) {
            throw EUsage(Text("--exclude {1}: {2}", {ShellEscaped(pattern), Translated(problem)}));
        }
    }
    // The sources of pairs and of file lists in the order given; every operand is checked
    // before any is walked, so a mistyped one writes nothing.
    std::size_t operand = 0;
    std::size_t pairTextsSeen = 0;
    std::size_t pairFilesSeen = 0;
    std::size_t pairListsSeen = 0;
    std::size_t filterTexts = 0;
    std::size_t fileListsSeen = 0;
    std::size_t nulListsSeen = 0;
    using TKind = TCommandLine::TPairSource::TKind;
    TTextsBefore before;
    std::optional<TBadOperand> firstBad;
    for (const CLI::Option* option : app.parse_order()) {
        if (option == operands) {
            std::optional<TBadOperand> bad = CheckOperand(operandTexts[operand++], before, line);
            if (bad && !firstBad) {
                firstBad = std::move(bad);
            }
            before = {};
        } else if (option == pair && ++pairTextsSeen % 2 == 0) {
            const auto& [search, replacement] = pairTexts[pairTextsSeen / 2 - 1];
            if (search.empty()) {
                throw EUsage(Text("-p '' {1}: the search text is empty, and an empty text is "
                                  "found nowhere",
                                  {ShellEscaped(replacement)}));
            }
            line.PairSources.push_back({TKind::Texts, search, replacement});
            before = {"-p", {search, replacement}};
        } else if (option == pairFile && ++pairFilesSeen % 2 == 0) {
            const auto& [old, changed] = pairFiles[pairFilesSeen / 2 - 1];
            line.PairSources.push_back({TKind::Files, old, changed});
            before = {};
        } else if (option == pairList) {
            line.PairSources.push_back({TKind::List, pairLists[pairListsSeen++], {}});
            before = {};
        } else if (option == fileList) {
            line.FileLists.push_back({fileLists[fileListsSeen++], false});
            before = {};
        } else if (option == nulList) {
            line.FileLists.push_back({nulLists[nulListsSeen++], true});
            before = {};
        } else if (option == filter) {
            before = {"-f", {line.Filters[filterTexts++]}};
        } else if (option != pair && option != pairFile) {
            before = {};
        }
    }
    if (firstBad) {
        RefuseOperand(*firstBad, line);
    }
    if (operandTexts.empty() && fileLists.empty() && nulLists.empty()) {
        throw EUsage(NothingToWalk(before));
    }
    std::size_t fromInput = 0;
    for (const TCommandLine::TPairSource& source : line.PairSources) {
        fromInput += source.Kind == TKind::List && source.First == "-";
    }
    for (const TCommandLine::TFileList& list : line.FileLists) {
        fromInput += list.Path == "-";
    }
    if (fromInput > 1) {
        throw EUsage(Text("standard input (-) can be read for one list only"));
    }
    return true;
}
