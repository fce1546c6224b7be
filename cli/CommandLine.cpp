#include "cli/CommandLine.h"

#include <sstream>

#include <CLI/CLI.hpp>

#include "cli/CliErrors.h"
#include "cli/HelpText.h"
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
                       : "takes a whole number of jobs, 1 or more (-j N)";
        },
        "N");
}

// The texts an option took right before an operand, so that an operand that is no directory
// can be recognised as a word that belonged to them.
struct TTextsBefore {
    const char* Option = nullptr; // "-p" or "-f"; nullptr: the operand follows no texts
    std::vector<std::string> Texts;
};

// What to say of a word too many after an option's texts: the two ways of quoting it that
// the user may have meant.
std::string QuotingHint(const TTextsBefore& before, const std::string& word) {
    std::string hint = std::string("; ") + before.Option + " takes exactly " +
                       CountInWords(before.Texts.size()) +
                       (before.Texts.size() == 1 ? " text" : " texts") +
                       ", so quote a text that holds blanks: " + before.Option;
    if (before.Texts.size() == 1) {
        return hint + " " + ShellEscaped(before.Texts[0] + " " + word);
    }
    const std::string& first = before.Texts[0];
    const std::string& second = before.Texts[1];
    return hint + " " + ShellEscaped(first + " " + second) + " " + ShellEscaped(word) + ", or " +
           before.Option + " " + ShellEscaped(first) + " " + ShellEscaped(second + " " + word);
}

// Sorts an operand into the directories to walk or the files named; anything else, or
// nothing there, is bad usage.
void CheckOperand(const std::string& operand, const TTextsBefore& before, TCommandLine& line) {
    TFileInfo info;
    std::string message;
    if (!InfoOfPath(operand, info)) {
        const TSystemError error = LastError();
        message = error == TErrorCode::NotFound
                      ? "no such file or directory: " + ShellEscaped(operand)
                      : "cannot use " + ShellEscaped(operand) + ": " + error.Text();
    } else if (info.Kind == TFileKind::Directory) {
        line.Directories.push_back(operand);
        return;
    } else if (info.Kind == TFileKind::Regular) {
        line.Files.push_back(operand);
        return;
    } else {
        message = "neither a directory nor a regular file: " + ShellEscaped(operand);
    }
    // A word that begins with "-" came after "--": it was meant as an operand.
    if (before.Option != nullptr && !operand.starts_with('-')) {
        message += QuotingHint(before, operand);
    }
    throw EUsage(message);
}

// What to say of an option whose texts ran out: the usage of the option that was short.
std::string ShortOfTexts(const CLI::ArgumentMismatch& failure,
                         std::initializer_list<std::pair<const CLI::Option*, const char*>> usages) {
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

// The help or the version on the standard output, as the terminal takes it.
void Show(const CLI::App& app, const CLI::Error& shown) {
    std::ostringstream text;
    app.exit(shown, text, text);
    WriteText(stdout, text.str());
}

} // namespace

bool ReadCommandLine(int argc, const char* const* argv, const std::string& settingsFile,
                     TCommandLine& line) {
    CLI::App app{"", "zeroraz-cli"};
    app.formatter_fn([&settingsFile](const CLI::App*, const std::string&, CLI::AppFormatMode) {
        return HelpText(settingsFile);
    });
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
    } catch (const CLI::CallForHelp& e) {
        Show(app, e);
        return false;
    } catch (const CLI::CallForVersion& e) {
        Show(app, e);
        return false;
    } catch (const CLI::ExtrasError&) {
        throw EUsage("unknown option: " + Joined(app.remaining()));
    } catch (const CLI::ArgumentMismatch& e) {
        throw EUsage(
            ShortOfTexts(e, {{pair, "-p takes two texts: -p SEARCH REPLACE"},
                             {pairFile, "--pair-files takes two files: --pair-files OLD NEW"},
                             {pairList, "--pairs-from takes a file: --pairs-from FILE"},
                             {filter, "-f takes one text: -f FILTER"},
                             {codePage, "--code-page takes a name: --code-page NAME"},
                             {colour, "--color takes one of auto, always, never"},
                             {jobs, "-j takes a number: -j N"},
                             {fileList, "--files-from takes a file: --files-from FILE"},
                             {nulList, "--files0-from takes a file: --files0-from FILE"},
                             {exclude, "--exclude takes a pattern: --exclude GLOB"}}));
    } catch (const CLI::ValidationError& e) {
        if (std::string_view(e.what()).starts_with(colour->get_name() + ":")) {
            throw EUsage("--color takes one of auto, always, never");
        }
        throw EUsage(e.what());
    } catch (const CLI::ParseError& e) {
        throw EUsage(e.what());
    }
    line.Undo = undo->count() > 0;
    line.DryRun = line.DryRun || line.Diff;
    if (line.History || line.Undo) {
        if (line.History && line.Undo) {
            throw EUsage("--history and --undo go alone, one at a time");
        }
        if (!operandTexts.empty()) {
            throw EUsage(std::string(line.History ? "--history takes no operand: "
                                                  : "--undo takes no operand: ") +
                         Joined(operandTexts));
        }
        return true;
    }
    if (operandTexts.empty() && fileLists.empty() && nulLists.empty()) {
        throw EUsage("a DIRECTORY to walk or a FILE is needed");
    }
    if (line.Filters.size() > kFilterCount) {
        throw EUsage("at most " + CountInWords(kFilterCount) + " filters (-f) may be given");
    }
    for (const std::string& pattern : line.Excludes) {
        if (const std::string problem = TPathGlobs::Problem(pattern); !problem.empty()) {
            throw EUsage("--exclude " + ShellEscaped(pattern) + ": " + problem);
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
    for (const CLI::Option* option : app.parse_order()) {
        if (option == operands) {
            CheckOperand(operandTexts[operand++], before, line);
            before = {};
        } else if (option == pair && ++pairTextsSeen % 2 == 0) {
            const auto& [search, replacement] = pairTexts[pairTextsSeen / 2 - 1];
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
    std::size_t fromInput = 0;
    for (const TCommandLine::TPairSource& source : line.PairSources) {
        fromInput += source.Kind == TKind::List && source.First == "-";
    }
    for (const TCommandLine::TFileList& list : line.FileLists) {
        fromInput += list.Path == "-";
    }
    if (fromInput > 1) {
        throw EUsage("standard input (-) can be read for one list only");
    }
    return true;
}
