#pragma once

// The program's own entry, which the system's entry calls (main on POSIX systems, wmain on
// Windows). Its arguments are as the program takes them: on POSIX systems as given; on Windows
// turned from the system's UTF-16 into UTF-8, whatever the code page, and its standard streams
// write bytes as they are (no CR before each LF).
int ProgramMain(int argc, char** argv);
