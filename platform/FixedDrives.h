#pragma once

#include <string>
#include <vector>

// The roots of every fixed drive, in the system's order: on Windows the drives the system
// calls fixed ("C:", "D:"); elsewhere the mount points of every mounted filesystem backed by a
// local, non-removable block device, in mount order, each device once.
std::vector<std::string> FixedDriveRoots();
