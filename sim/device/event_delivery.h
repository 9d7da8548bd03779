// Hands the device's events to its listeners on a thread of its own, in the order they
// happened, so that a slow listener (the runner writing its transcript) holds up no device
// thread and never runs under the device lock.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

struct DeviceEvent;

class EventDelivery {
  public:
    using Listener = std::function<void(const DeviceEvent&)>;

    EventDelivery() = default;
    // Delivers what is queued, then stops its thread.
    ~EventDelivery();
    EventDelivery(const EventDelivery&) = delete;
    EventDelivery& operator=(const EventDelivery&) = delete;

    // The listener gets `past` first, then every event delivered from now on.
    void AddListener(Listener listener, const std::vector<DeviceEvent>& past);
    // Queues the event for every listener added so far.
    void Deliver(const DeviceEvent& event);
    // Returns once every listener has had every event queued before the call. Never call it
    // from a listener.
    void WaitDelivered();

  private:
    struct Item {
        std::size_t first = 0;  // the listeners [first, end) get the event
        std::size_t end = 0;
        std::shared_ptr<const DeviceEvent> event;
    };

    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    std::vector<std::shared_ptr<const Listener>> listeners_;
    bool delivering_ = false;
    bool stopping_ = false;
    std::thread thread_;  // started with the first listener
};

}  // namespace sim
