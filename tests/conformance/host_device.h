// The device side of the test host: the driver of the device the running case is on, and the
// images a second process of the case runs on.
#pragma once

#include <vector>

#include "sim/driver/driver.h"

// Runs the role of that name in the image that defines this entry; each image has one.
extern "C" int ConformanceRunRole(const char* role);

namespace host {

// Defined once, beside the cases' main, so that every image of the cases shares them.
void UseDriver(sim::Driver* driver);
sim::Driver* CaseDriver();
// A second process starts on an image no process of this host process has run on.
using RoleEntry = int (*)(const char* role);
RoleEntry TakeUnusedImage();

// The renamed copies of the cases' image linked into the test executable.
std::vector<RoleEntry> ImageCopies();

}  // namespace host
