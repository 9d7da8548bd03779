// What an open registry key handle refers to: a key of the registry store. Like other kernel
// handles it belongs to one process. No access is kept: the device grants every access.
#pragma once

#include "platform.h"
#include "sim/kernel/kernel_object.h"
#include "sim/registry/registry_store.h"

namespace sim {

struct RegistryKeyObject : KernelObject {
    KeyId key;
};

}  // namespace sim
