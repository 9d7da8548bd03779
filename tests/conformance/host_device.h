// The device side of the test host: the driver of the device the running case is on.
#pragma once

#include "sim/driver/driver.h"

namespace host {

void UseDriver(sim::Driver* driver);

}  // namespace host
