#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/FileStamp.h"
#include "platform/SystemError.h"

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
    // reason: why the file could not be read ("Permission denied"), for a front end that
    // tells more than the message does; empty when unknown. error: the system's, where known.
    explicit EFOpenError(std::string_view fileName, std::string reason = {},
                         TSystemError error = {});
    const std::string& FileName() const noexcept { return FFileName; }
    const std::string& Reason() const noexcept { return FReason; }
    const TSystemError& Error() const noexcept { return FError; }

private:
    std::string FFileName;
    std::string FReason;
    TSystemError FError;
};

// A file that may not or cannot be written; nothing of it was changed. error: the system's
// refusal where one is known (AccessDenied, ReadOnlyFilesystem, NotPermitted, ...).
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(std::string_view fileName, TSystemError error = {});
    const TSystemError& Error() const noexcept { return FError; }

private:
    TSystemError FError;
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
// keeps its former content. error: the system's error, where known. Damaged: the former
// content could not be put back either, and the file was left as Left says, neither old nor
// new.
class EWriteError : public EFilerError {
public:
    explicit EWriteError(TSystemError error = {})
        : EFilerError("Stream write error"), FError(error) {}
    EWriteError(TSystemError error, const TFileStamp& left)
        : EFilerError("Stream write error"), FError(error), FDamaged(true), FLeft(left) {}
    const TSystemError& Error() const noexcept { return FError; }
    bool Damaged() const noexcept { return FDamaged; }
    const TFileStamp& Left() const noexcept { return FLeft; }

private:
    TSystemError FError;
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
