#include "platform/PseudoFilesystems.h"

#include "platform/win32/Native.h"

// Windows has no kernel pseudo-filesystems; Wine shows Linux's (proc, sysfs) as volumes
// without any room. A volume without room holds no pages either way.
bool IsPseudoFilesystem(const TFileHandle& directory) {
    FILE_FS_SIZE_INFORMATION size{};
    IO_STATUS_BLOCK io{};
    return ::NtQueryVolumeInformationFile(NativeHandle(directory), &io, &size, sizeof size,
                                          FileFsSizeInformation) >= 0 &&
           size.TotalAllocationUnits.QuadPart == 0;
}
