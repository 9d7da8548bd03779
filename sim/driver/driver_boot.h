// The driver's boot as the driver's other files need it: the modules of the device's own
// programs, and how a bad option or an unusable state stops the run.
#pragma once

#include <string>

#include "platform.h"

namespace sim {

inline const HMODULE kProgramModule = reinterpret_cast<HMODULE>(0x00010000);
inline const HMODULE kShellModule = reinterpret_cast<HMODULE>(0x00020000);
inline const HMODULE kPeerModule = reinterpret_cast<HMODULE>(0x00030000);
inline const HMODULE kBrowserModule = reinterpret_cast<HMODULE>(0x00040000);
inline const HMODULE kCoredllModule = reinterpret_cast<HMODULE>(0x03F00000);

// Stops the run with `message` for its user, said by the speaker the driver was given (exit
// code 2).
[[noreturn]] void FailRun(const std::string& message);

}  // namespace sim
