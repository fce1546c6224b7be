#pragma once

#include <cstddef>

// What the running process may use.

// How many threads this process may run at once (its processor affinity), at least one.
unsigned AvailableProcessors();

// How many files the process may hold open at once; raised first to what the system allows
// the process, since a batch on several threads holds many.
std::size_t RaiseOpenFileLimit();

// Makes room in the process's table of open files for as many as highest at once, before
// other threads start: growing it later makes every thread wait for the kernel each time it
// doubles.
void GrowHandleTable(std::size_t highest);

// A reader of the output that goes away (| head) makes writes fail (EPIPE) rather than end the
// process by a signal in the middle of a write.
void IgnoreBrokenPipe();
