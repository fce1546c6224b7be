/*
 * Builds the texts printed for --version and --help. VersionText joins the program name with
 * ZR_VERSION, which the build must define or compilation stops at the #error above. HelpText
 * appends its sections in order, each passed through Text, which puts the listed values in place
 * of {1}, {2} and so on. ReadCommandLine stores either result in line.Shown and returns false, so
 * the run ends by showing it; --version also gets VersionText through set_version_flag.
 */
#include "cli/HelpText.h"

#include "cli/Messages.h"
#include "rules/RuleLayout.h"

#ifndef ZR_VERSION
#error "ZR_VERSION must be defined by the build (the project's version)"
#endif

std::string VersionText() {
    // ZR_VERSION is joined to a std::string, so the build must define it as a string literal (or a
    // C string), not a bare number.
    return std::string("zeroraz-cli ") + ZR_VERSION;
}

// ReadCommandLine calls this when -h or --help stands before "--", and also when the parser raises
// CallForHelp; settingsFile is only substituted into the text, never opened here.
std::string HelpText(const std::string& settingsFile) {
    // Each section is one text of the catalogue, so that a translation lays out its own lines
    // (within 80 columns of the terminal).
    std::string help;
    // clang-format off
    help += Text(
"Usage: zeroraz-cli [OPTIONS] DIRECTORY|FILE...\n"
"       zeroraz-cli --history\n"
"       zeroraz-cli --undo [BATCH]\n"
"\n"
"Walks each DIRECTORY and every directory below it, in the order given, and\n"
"rewrites every file whose path holds a filter text and whose lines hold a\n"
"search text, as the window program zeroraz does. Each FILE named is handled\n"
"as if its directory were walked and only it found; the FILEs named make one\n"
"batch, after the walks. Each file written back is listed on stdout; the\n"
"files passed over and the closing count go to stderr.\n"
"\n");
    // {1} becomes kFilterCount in decimal, the same constant ReadCommandLine checks line.Filters
    // against, so the limit shown cannot drift from the one enforced. The doubled backslashes
    // print as \t, \n and \\, the escapes that TInputFiles::PairList works out. "exactly two
    // texts" matches the options built with expected(1) and allow_extra_args(false).
    help += Text(
"Rules:\n"
"  -p, --pair SEARCH REPLACE  a pair, any number of times, applied in the\n"
"                             order given; exactly two texts: quote a text\n"
"                             that holds blanks (-p 'old text' 'new text')\n"
"      --pair-files OLD NEW   a pair read from two files (a line break at the\n"
"                             end of each left out): a block of several\n"
"                             lines needs no quoting\n"
"      --pairs-from FILE      pairs from FILE, one a line: the search text, a\n"
"                             tab, the replacement; \\t, \\n and \\\\ stand for a\n"
"                             tab, a line break and a backslash (- for stdin)\n"
"  -f, --filter FILTER        a text that the file's path must hold, exact\n"
"                             case, no wildcards; up to {1} times\n"
"  -E, --regex                search texts are regular expressions (Perl\n"
"                             syntax, on characters); $1 or \\1 in a\n"
"                             replacement is a group's text, $0 the match\n"
"  -w, --word                 only matches that stand between non-word\n"
"                             characters (a word character: a letter, a\n"
"                             digit, _)\n"
"  -i, --ignore-case          every occurrence, whatever its case\n"
"      --keep-line-ends       each line keeps its own line end (LF, CR LF, CR,\n"
"                             none at the end) instead of CR LF after every\n"
"                             line\n"
"      --code-page NAME       run as if the locale's code page were NAME\n"
"                             (GB2312, GBK, UTF-8, ...): the rules' texts are\n"
"                             converted into NAME, and NAME's upper case and\n"
"                             characters apply; paths stay bytes\n"
"      --code-page auto[:NAME]\n"
"                             read each file as UTF-8 where it is valid\n"
"                             UTF-8, else in NAME (default GB18030, which\n"
"                             reads GB2312 and GBK too), the rules' texts\n"
"                             converted for each; a file whose code page\n"
"                             cannot hold them is passed over\n"
"\n",
        {std::to_string(kFilterCount)});
    // --files0-from matches the NulEnded list that TInputFiles::FileList splits at NUL instead of
    // at line breaks; "-" for stdin matches Read's special path.
    help += Text(
"Files:\n"
"      --files-from FILE      the files named in FILE, one a line (- for stdin)\n"
"      --files0-from FILE     the same, each ended by NUL (rg -l0, find -print0)\n"
"      --exclude GLOB         leave out what GLOB names, as a .gitignore line\n"
"                             does: without a /, a name at any depth\n"
"                             (--exclude node_modules); any number of times\n"
"      --hidden               enter directories whose name begins with a dot\n"
"\n");
    // Keep these lines in step with ReadCommandLine: --diff sets DryRun as well, --color accepts
    // only auto, always and never (the IsMember check), and -j must pass JobCount, so 0 is
    // refused. --history and --undo take no operand and allow no other option, except -0 and -q
    // with --undo.
    help += Text(
"Running:\n"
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
"      --no-journal           keep no journal: the batch cannot be taken back\n"
"      --history              list the batches that can be taken back, newest\n"
"                             first, each with its rules\n"
"      --undo [BATCH]         take back batch BATCH (default: the newest): put\n"
"                             back the former content of every file whose\n"
"                             content is still what the batch wrote, and of\n"
"                             every file whose write it had begun when it was\n"
"                             cut short; every other file is named and left\n"
"  -h, --help                 show this help and exit\n"
"      --version              show the version and exit\n"
"  --                         end of the options: what follows is DIRECTORY\n"
"                             or FILE\n"
"\n");
    // {1} is the settings path exactly as passed in, and {2} to {4} are the built-in defaults from
    // RuleLayout.h, quoted so that a default holding blanks still reads as one text.
    help += Text(
"Without a pair the pairs saved by the window are used, without -f its\n"
"filters (never for a FILE named), both read from\n"
"{1}\n"
"(without that file: search text \"{2}\", replacement \"{3}\", filter \"{4}\").\n"
"\n",
        {settingsFile, kSearchDefault, kReplacementDefault, kFilterDefault});
    // The matching rules told here are the user's only account of how a pair applies; change them
    // together with the matcher so the help does not promise what the code no longer does.
    help += Text(
"A pair changes a line only where its search text occurs with its exact case;\n"
"then every occurrence in that line is replaced, whatever its case. The pairs\n"
"chain: a later pair sees the text as the earlier ones left it. With -E, -w,\n"
"or a search text of several lines, matches take the exact case unless -i is\n"
"given. A line break in a search text matches LF or CR LF; one in a\n"
"replacement takes the line end of the line where the match began. A regular\n"
"expression that matches the empty text is refused; one that gives up on a\n"
"file (too many steps) leaves it as it was, and it is reported.\n"
"\n");
    // Every section but the last ends with "\n\n", which leaves one blank line between sections
    // when they are appended.
    help += Text(
"A file written back gets CR LF after every line (unless --keep-line-ends).\n"
"A file holding a NUL byte and a read-only file (no write bit set; for root\n"
"too) are never written: they are reported as passed over and counted.\n"
"Directories whose name begins with a dot are not entered (unless --hidden).\n"
"\n");
    // The journal limits named here (batches=30, megabytes=1024) are written as literals, not read
    // from a constant, so they must be changed by hand if those defaults change.
    help += Text(
"Every batch, the window's too, keeps a journal of the former content of each\n"
"file it writes, in $XDG_STATE_HOME/zeroraz (else ~/.local/state/zeroraz), so\n"
"that it can be taken back; a file whose journal cannot be written is not\n"
"written either. The oldest batches are dropped beyond the limits of section\n"
"[journal] of the settings file (batches=30, megabytes=1024).\n"
"\n");
    // The last section ends with a single line break, so the help ends without a trailing blank
    // line.
    help += Text(
"Exit status:\n"
"  0  every file that should change was written (files holding a NUL byte,\n"
"     links and devices are never written, and do not count)\n"
"  1  the batch ended early: a file that could not be read, a failed write\n"
"     to stdout, memory running out, or a journal directory that may not be\n"
"     trusted; the directories after it were not walked (with --undo: the\n"
"     batch is partly undone)\n"
"  2  bad usage (an unknown option, a missing operand, an empty search text\n"
"     or filter, a pair file that cannot be read, a regular expression that\n"
"     cannot be used): nothing was walked or written\n"
"  3  the walks ended, but files that should have changed were not written\n"
"     (read-only, not journalled, changed, too large...); their count is\n"
"     told last\n"
"  129, 130, 143  SIGHUP, SIGINT (Ctrl-C) or SIGTERM ended the run between two\n"
"     files; no file is left half-written\n");
    // clang-format on
    return help;
}
