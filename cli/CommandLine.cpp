#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include "cli/CliErrors.h"
#include "cli/HelpText.h"
#include "cli/ShellQuote.h"
#include "platform/FileAccess.h"
#include "rules/RuleLayout.h"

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

void CheckDirectory(const std::string& directory, const TTextsBefore& before) {
    TFileInfo info;
    std::string problem;
    if (!InfoOfPath(directory, info)) {
        problem = "no such directory: ";
    } else if (info.Kind != TFileKind::Directory) {
        problem = "not a directory: ";
    } else {
        return;
    }
    std::string message = problem + ShellEscaped(directory);
    // A word that begins with "-" came after "--": it was meant as an operand.
    if (before.Option != nullptr && !directory.starts_with('-')) {
        message += QuotingHint(before, directory);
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
    CLI::Option* pair = app.add_option("-p,--pair", line.Pairs)
                            ->expected(1)
                            ->allow_extra_args(false)
                            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    CLI::Option* filter = app.add_option("-f,--filter", line.Filters)
                              ->expected(1)
                              ->allow_extra_args(false)
                              ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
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
    CLI::Option* operands = app.add_option("DIRECTORY", line.Directories);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        app.exit(e);
        return false;
    } catch (const CLI::CallForVersion& e) {
        app.exit(e);
        return false;
    } catch (const CLI::ExtrasError&) {
        throw EUsage("unknown option: " + Joined(app.remaining()));
    } catch (const CLI::ArgumentMismatch& e) {
        throw EUsage(ShortOfTexts(e, {{pair, "-p takes two texts: -p SEARCH REPLACE"},
                                      {filter, "-f takes one text: -f FILTER"},
                                      {codePage, "--code-page takes a name: --code-page NAME"},
                                      {colour, "--color takes one of auto, always, never"},
                                      {jobs, "-j takes a number: -j N"}}));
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
        if (!line.Directories.empty()) {
            throw EUsage(std::string(line.History ? "--history" : "--undo") +
                         " takes no DIRECTORY: " + Joined(line.Directories));
        }
        return true;
    }
    if (line.Directories.empty()) {
        throw EUsage("a DIRECTORY to walk is needed");
    }
    if (line.Pairs.size() > kPairCount) {
        throw EUsage("at most " + CountInWords(kPairCount) + " pairs (-p) may be given");
    }
    if (line.Filters.size() > kFilterCount) {
        throw EUsage("at most " + CountInWords(kFilterCount) + " filters (-f) may be given");
    }
    // Every operand is checked before any is walked, so a mistyped one writes nothing.
    std::size_t operand = 0;
    std::size_t pairTexts = 0;
    std::size_t filterTexts = 0;
    TTextsBefore before;
    for (const CLI::Option* option : app.parse_order()) {
        if (option == operands) {
            CheckDirectory(line.Directories[operand++], before);
            before = {};
        } else if (option == pair && ++pairTexts % 2 == 0) {
            const auto& [search, replacement] = line.Pairs[pairTexts / 2 - 1];
            before = {"-p", {search, replacement}};
        } else if (option == filter) {
            before = {"-f", {line.Filters[filterTexts++]}};
        } else {
            before = {};
        }
    }
    return true;
}
