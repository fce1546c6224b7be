#pragma once

#include <cstddef>
#include <string>

// What --help prints: usage, options and the rules a command-line user would not know from
// the window, in lines of at most 79 columns (of display width, in Chinese). settingsFile: where
// the saved rules are read.
std::string HelpText(const std::string& settingsFile);

// What --version prints: the program's name and version.
std::string VersionText();
