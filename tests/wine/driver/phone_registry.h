// The part of the registry the scenarios use, on Wine's real registry: a fresh phone's
// values, the script's reg steps, and the values afterwards for the check.
#pragma once

#include <string>

#include "tools/quorvel_sim/script.h"

namespace winharness {

// What a fresh phone holds below the keys of its defaults, and nothing else there.
void ResetPhoneRegistry();

bool ApplyRegistryStep(const runner::ScriptStep& step, std::string* error);

// Every value below the keys of the phone's defaults, a line each:
// ROOT TAB KEY TAB NAME TAB TYPE TAB DATA-IN-HEX.
bool DumpPhoneRegistry(const std::wstring& path, std::string* error);

}  // namespace winharness
