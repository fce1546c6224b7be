#pragma once

// The progress line's tests: a stream to draw on, and the sequence that erases a line.

#include <cstdio>
#include <string>

// A stream that is no terminal (80 columns then), and what was written to it.
class TCapture {
public:
    TCapture() : FFile(std::tmpfile()) {}
    ~TCapture() { std::fclose(FFile); }
    TCapture(const TCapture&) = delete;
    TCapture& operator=(const TCapture&) = delete;

    std::FILE* File() const { return FFile; }
    std::string Written() const {
        std::fflush(FFile);
        std::string bytes;
        std::rewind(FFile);
        for (int c = std::fgetc(FFile); c != EOF; c = std::fgetc(FFile)) {
            bytes += static_cast<char>(c);
        }
        return bytes;
    }

private:
    std::FILE* FFile;
};

inline const std::string kErase = "\r\033[K";
