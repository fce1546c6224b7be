#include "cli/HelpText.h"

#include <iterator>

#include "rules/RuleLayout.h"

#ifndef ZR_VERSION
#error "ZR_VERSION must be defined by the build (the project's version)"
#endif

namespace {

std::string Quoted(std::string_view text) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about `"\"" + std::string`.
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

std::string DefaultReplacement() {
    return kReplacementDefault.empty() ? "an empty replacement"
                                       : "replacement " + Quoted(kReplacementDefault);
}

} // namespace

std::string CountInWords(std::size_t count) {
    constexpr const char* kWords[] = {"no",   "one", "two",   "three", "four",
                                      "five", "six", "seven", "eight", "nine"};
    return count < std::size(kWords) ? kWords[count] : std::to_string(count);
}

std::string VersionText() {
    return std::string("zeroraz-cli ") + ZR_VERSION;
}

std::string HelpText(const std::string& settingsFile) {
    const std::string pairs = CountInWords(kPairCount);
    const std::string filters = CountInWords(kFilterCount);
    // clang-format off
    return
"Usage: zeroraz-cli [OPTIONS] DIRECTORY...\n"
"       zeroraz-cli --history\n"
"       zeroraz-cli --undo [BATCH]\n"
"\n"
"Walks each DIRECTORY and every directory below it, in the order given, and\n"
"rewrites every file whose path holds a filter text and whose lines hold a\n"
"search text, as the window program zeroraz does. Each file written back is\n"
"listed on stdout; the files passed over and the closing count go to stderr.\n"
"\n"
"Options:\n"
"  -p, --pair SEARCH REPLACE  a pair, up to " + pairs + " times, applied in the order\n"
"                             given; exactly two texts: quote a text that\n"
"                             holds blanks (-p 'old text' 'new text')\n"
"  -f, --filter FILTER        a text that the file's path must hold, exact\n"
"                             case, no wildcards; up to " + filters + " times\n"
"  -n, --dry-run              list what would be written back, write nothing\n"
"      --diff                 show what would be written back as a patch\n"
"                             (implies -n): patch -p1 or git apply, run in\n"
"                             this directory, write what the batch would,\n"
"                             line ends included\n"
"      --color WHEN           colour the patch: auto (on a terminal, unless\n"
"                             NO_COLOR is set), always, never; coloured, it\n"
"                             is for reading, in the terminal's code page\n"
"  -q, --quiet                no report of each file passed over\n"
"  -0, --null                 end each listed path with NUL, not a line break\n"
"                             (for xargs -0); without it, a path holding a\n"
"                             blank, a shell or control character is quoted\n"
"                             as ls quotes it on a terminal\n"
"  -j, --jobs N               handle N files at once (default: as many as the\n"
"                             processors this run may use); the output and\n"
"                             its order are those of -j1, which handles one\n"
"                             file after the other as the window does\n"
"      --code-page NAME       run as if the locale's code page were NAME\n"
"                             (GB2312, GBK, UTF-8, ...): the rules' texts are\n"
"                             converted into NAME, and NAME's upper case and\n"
"                             characters apply; paths stay bytes\n"
"      --no-journal           keep no journal: the batch cannot be taken back\n"
"      --history              list the batches that can be taken back, newest\n"
"                             first\n"
"      --undo [BATCH]         take back batch BATCH (default: the newest): put\n"
"                             back the former content of every file whose\n"
"                             content is still what the batch wrote, and of\n"
"                             every file whose write it had begun when it was\n"
"                             cut short; every other file is named and left\n"
"  -h, --help                 show this help and exit\n"
"      --version              show the version and exit\n"
"  --                         end of the options: what follows is DIRECTORY\n"
"\n"
"Without -p the pairs saved by the window are used, without -f its filters,\n"
"both read from " + settingsFile + "\n"
"(without that file: search text " + Quoted(kSearchDefault) + ", " + DefaultReplacement() +
", filter " + Quoted(kFilterDefault) + ").\n"
"\n"
"A pair changes a line only where its search text occurs with its exact case;\n"
"then every occurrence in that line is replaced, whatever its case. The pairs\n"
"chain: a later pair sees the line as the earlier ones left it.\n"
"\n"
"A file written back gets CR LF after every line. A file holding a NUL byte\n"
"and a read-only file (no write bit set; for root too) are never written:\n"
"they are reported as passed over and counted.\n"
"\n"
"Every batch, the window's too, keeps a journal of the former content of each\n"
"file it writes, in $XDG_STATE_HOME/zeroraz (else ~/.local/state/zeroraz), so\n"
"that it can be taken back; a file whose journal cannot be written is not\n"
"written either. The oldest batches are dropped beyond the limits of section\n"
"[journal] of the settings file (batches=30, megabytes=1024).\n"
"\n"
"Exit status:\n"
"  0  every walk ran to its end (files passed over included)\n"
"  1  a file that could not be read, a failed write to stdout, or memory\n"
"     running out ended a walk; the directories after it were not walked\n"
"     (with --undo: a file could not be put back)\n"
"  2  bad usage: nothing was walked or written\n"
"  129, 130, 143  SIGHUP, SIGINT (Ctrl-C) or SIGTERM ended the run between two\n"
"     files; no file is left half-written\n";
    // clang-format on
}
