#include <clocale>
#include <cstdio>
#include <new>

#include "cli/CliMain.h"
#include "platform/Processes.h"
#include "platform/ProgramEntry.h"
#include "platform/Signals.h"

int ProgramMain(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Ctrl-C, a kill or a closed terminal end the run between two files, never in the
    // middle of writing one; a file-size limit is a write error, not the end of the program.
    CatchInterruptions();
    // A reader of the listing that goes away (| head) ends the batch between two files, as a
    // failed listing does, and never by a signal in the middle of a write on another thread.
    IgnoreBrokenPipe();
    try {
        return RunCommandLine(argc, argv, {});
    } catch (const std::bad_alloc&) {
        std::fputs("zeroraz-cli: Out of memory\n", stderr);
        return 1;
    }
}
