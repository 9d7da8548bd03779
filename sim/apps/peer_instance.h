// A scripted earlier instance of a program: holds a named mutex and, when asked, shows a
// window of a given class and title, for tests of the single-instance protocol.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

namespace sim {

struct PeerInstanceScript {
    std::u16string mutexName = u"HelloApp";
    std::u16string windowClass = u"HelloApp";
    std::u16string title;
    int windowDelayMs = 0;  // -1: never creates a window
    bool windowVisible = true;
    int lifetimeMs = -1;  // -1: runs until the device shuts down
};

DWORD RunPeerInstance(const PeerInstanceScript& script);

}  // namespace sim
