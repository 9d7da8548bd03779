// The error hook, alone in its file: the program's does nothing, and a test that wants to see
// the messages links its own definition, which the linker then takes instead of this one.
#include "settings/registry_access.h"

void RegistryAccess::LogError(LPCWSTR) {}
