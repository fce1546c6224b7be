#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "text/Replace.h"

// The files whose texts the command line takes in: pairs (--pair-files, --pairs-from) and lists
// of files (--files-from, --files0-from). Each is named by the user, read as it is (a link,
// a pipe from the shell's <(...) and "-" for standard input included; ReadNamedFile), and
// taken whole before anything is walked. A file that cannot be read or is not text raises EUsage,
// saying which and why.
class TInputFiles {
public:
    // in: what "-" reads.
    explicit TInputFiles(std::FILE* in) : FIn(in) {}

    // --pair-files OLD NEW: the texts of the two files, each without one line break at its end.
    TReplacePair PairOfFiles(const std::string& search, const std::string& replacement);
    // --pairs-from FILE: a pair a line, its search text and its replacement separated by a tab;
    // \t, \n and \\ in either stand for a tab, a line break and a backslash; empty lines are
    // passed over.
    std::vector<TReplacePair> PairList(const std::string& path);
    // --files-from FILE (a path a line) or --files0-from FILE (each path ended by NUL), each
    // as the system's paths spell it (ListedPath); empty entries are passed over.
    std::vector<std::string> FileList(const std::string& path, bool nulEnded);

private:
    // What a file read is, for messages.
    enum class TWhatIsRead { PairFile, PairList, FileList };
    // The whole content of path ("-": of standard input).
    std::string Read(const std::string& path, TWhatIsRead what);

    std::FILE* FIn;
};
