#include "platform/FileLock.h"

#include "platform/win32/Native.h"

// A byte-range lock on Windows keeps every other handle from the bytes it covers, so the lock
// that stands for the whole file lies on one byte far beyond any data: it is exclusive among
// the lockers, and the journal's bytes stay free for its readers.
bool TryLockFile(const TFileHandle& file) {
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFE;
    at.OffsetHigh = 0x7FFFFFFF;
    return ::LockFileEx(NativeHandle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                        1, 0, &at) != 0;
}
