// One call of a low-level keyboard hook procedure: made on the thread that installed the hook,
// answered to the thread that waits for it.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform.h"
#include "sim/kernel/kernel_object.h"

namespace sim {

// The chain as it stood when an event came: hooks installed later do not see the event, and
// hooks removed meanwhile are passed over.
using HookChain = std::vector<std::shared_ptr<HookObject>>;

struct HookCall {
    enum class State {
        Queued,     // handed to the hook's thread, not yet taken
        Running,    // the procedure runs
        Answered,   // `result` holds its answer
        Abandoned,  // its waiter went on without it: the answer no longer counts
    };

    std::shared_ptr<const HookChain> chain;
    std::size_t position = 0;  // of the hook called, in `chain`
    int code = HC_ACTION;
    WPARAM wParam = 0;
    KBDLLHOOKSTRUCT record = {};  // what the procedure's lParam points to
    State state = State::Queued;
    LRESULT result = 0;
};

}  // namespace sim
