// What an open registry key handle refers to: a key of the registry store and the access that
// the open granted. Like other kernel handles it belongs to one process.
#pragma once

#include "platform.h"
#include "sim/kernel/kernel_object.h"
#include "sim/registry/registry_store.h"

namespace sim {

struct RegistryKeyObject : KernelObject {
    KeyId key;
    REGSAM access = 0;
};

}  // namespace sim
