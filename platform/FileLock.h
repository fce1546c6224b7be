#pragma once

// An advisory lock on a whole open file, held as long as the descriptor stays open (and
// released by the system when the process ends, however it ends): what a running batch holds
// on its journal, so that no other run drops or takes back a batch that is not over.

// Takes the lock on fd without waiting; false when another open file description holds it.
bool TryLockFile(int fd);
