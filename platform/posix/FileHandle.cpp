/*
 * Closes a raw descriptor for TFileHandle, returning true only when close reports success.
 */
#include "platform/FileHandle.h"

#include <unistd.h>

bool TFileHandle::CloseNative(TNative native) {
    return ::close(static_cast<int>(native)) == 0;
}
