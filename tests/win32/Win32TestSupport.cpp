/*
 * Builds and runs the probe process. QuoteArguments turns an argument list into a command line
 * that wmain splits back into the same strings, and ProbePath finds the probe beside the running
 * program. TProbe combines them: it starts the probe with two pipes, one for the probe's input and
 * one for its output. ReadLine takes the probe's output one line at a time. Finish closes the
 * input pipe so the probe's wait ends, then collects its exit status; the destructor calls Finish,
 * so the input is closed even when a test never calls it.
 */
#include "tests/win32/Win32TestSupport.h"

#include <stdexcept>

std::wstring QuoteArguments(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        if (!line.empty()) {
            line += L' ';
        }
        line += L'"';
        // A run of backslashes is held back until the next character decides how many to write.
        // For example, a\"b gives "a\\\"b": the one backslash before the quote becomes three, the
        // last of them escaping the quote.
        size_t backslashes = 0;
        for (const wchar_t c : argument) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            // Backslashes count only before a quote: doubled there, and the quote escaped.
            line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
}

std::wstring ProbePath() {
    std::wstring path(32768, L'\0');
    const DWORD size = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(size);
    // Keeps everything up to the last separator. With no separator, npos + 1 is 0, which leaves
    // just the probe's file name.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"win32_probe.exe";
}

TProbe::TProbe(const std::vector<std::wstring>& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE childOutput = nullptr;
    if (!::CreatePipe(&childInput, &input, &inherited, 0) ||
        !::CreatePipe(&output, &childOutput, &inherited, 0)) {
        throw std::runtime_error("cannot make the probe's pipes");
    }
    FInput = THandle(input);
    FOutput = THandle(output);
    // The child's pipe ends close when the constructor returns, and the parent's ends were made
    // non-inheritable. The child alone then holds its ends, so closing FInput ends the probe's
    // input and the probe's exit ends ReadLine.
    THandle childEnds[] = {THandle(childInput), THandle(childOutput)};
    ::SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);

    std::vector<std::wstring> line{ProbePath()};
    line.insert(line.end(), arguments.begin(), arguments.end());
    std::wstring commandLine = QuoteArguments(line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(line.front().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                          nullptr, nullptr, &startup, &process)) {
        throw std::runtime_error("cannot start " + ToUtf8(line.front()));
    }
    ::CloseHandle(process.hThread);
    FProcess = THandle(process.hProcess);
}

TProbe::~TProbe() {
    Finish();
}

std::string TProbe::ReadLine() {
    std::string line;
    char c = 0;
    DWORD got = 0;
    // One byte per read, so nothing past the newline is taken from the pipe. A '\r' is dropped, so
    // CRLF lines come back without it.
    while (::ReadFile(FOutput.Get(), &c, 1, &got, nullptr) && got == 1 && c != '\n') {
        if (c != '\r') {
            line += c;
        }
    }
    return line;
}

DWORD TProbe::Finish() {
    if (!FFinished) {
        FFinished = true;
        // Closing the input ends the probe's wait. FFinished makes later calls, the destructor's
        // included, return the status already stored.
        FInput.Close();
        ::WaitForSingleObject(FProcess.Get(), 30000);
        ::GetExitCodeProcess(FProcess.Get(), &FStatus);
    }
    return FStatus;
}
