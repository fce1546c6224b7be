/*
 * Closes the native handle behind a TFileHandle, true when the system succeeds.
 */
#include "platform/FileHandle.h"

#include "platform/win32/Native.h"

bool TFileHandle::CloseNative(TNative native) {
    return ::CloseHandle(reinterpret_cast<HANDLE>(native)) != 0;
}
