#pragma once

#include "platform/FileHandle.h"

// An advisory lock on a whole open file, held as long as the handle stays open (and released by
// the system when the process ends, however it ends): what a running batch holds on its
// journal, so that no other run drops or takes back a batch that is not over.

// Takes the lock on file without waiting; false when another open file holds it.
bool TryLockFile(const TFileHandle& file);
