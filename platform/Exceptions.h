#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/FileStamp.h"

// The failure classes of the system. Every class carries a fixed message into which a
// file name or an index is inserted; callers show or swallow them, never rewrite them.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// A silent failure: it unwinds like any other but no error box shows it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
public:
    // reason: why the file could not be read ("Permission denied", "not a regular file"),
    // for a front end that tells more than the message does; empty when unknown.
    explicit EFOpenError(std::string_view fileName, std::string reason = {});
    const std::string& FileName() const noexcept { return FFileName; }
    const std::string& Reason() const noexcept { return FReason; }

private:
    std::string FFileName;
    std::string FReason;
};

// A file that may not or cannot be written; nothing of it was changed. error: the errno of
// the refusal where one is known (EACCES, EROFS, EPERM, ...), else 0.
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(std::string_view fileName, int error = 0);
    int Error() const noexcept { return FError; }

private:
    int FError;
};

// A file that someone else changed (wrote, grew, replaced, renamed over or deleted) since it
// was read: it is not written, so that the change is not lost.
class EFileChanged : public EFCreateError {
public:
    using EFCreateError::EFCreateError;
};

class EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A write that failed on the way (no space, the file-size limit, an I/O error); the file
// keeps its former content. error: the errno of the failure, or 0. Damaged: the former
// content could not be put back either, and the file was left as Left says, neither old nor
// new.
class EWriteError : public EFilerError {
public:
    explicit EWriteError(int error = 0) : EFilerError("Stream write error"), FError(error) {}
    EWriteError(int error, const TFileStamp& left)
        : EFilerError("Stream write error"), FError(error), FDamaged(true), FLeft(left) {}
    int Error() const noexcept { return FError; }
    bool Damaged() const noexcept { return FDamaged; }
    const TFileStamp& Left() const noexcept { return FLeft; }

private:
    int FError;
    bool FDamaged = false;
    TFileStamp FLeft;
};

class EStringListError : public Exception {
public:
    explicit EStringListError(long long index);
};

class EIniFileException : public Exception {
public:
    explicit EIniFileException(std::string_view fileName);
};
