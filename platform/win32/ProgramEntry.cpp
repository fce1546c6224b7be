/*
 * Wide-character entry point: turns each argument into UTF-8 and hands them to ProgramMain as a
 * null-terminated argv.
 */
#include "platform/ProgramEntry.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/Native.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(Utf8Text(argv[i]));
    }
    // The pointers point into the strings of arguments, which must stay unchanged until
    // ProgramMain returns.
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    // Binary mode stops the C runtime turning "\n" into "\r\n" on output and back again on input.
    for (std::FILE* stream : {stdin, stdout, stderr}) {
        ::_setmode(::_fileno(stream), _O_BINARY);
    }
    return ProgramMain(argc, pointers.data());
}
