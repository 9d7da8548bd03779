/*
 * Hands events to listeners on one background thread, in the order they were queued. AddListener
 * and Deliver only queue items under the mutex; Run takes them off and calls the listeners with it
 * released, so a slow listener does not hold up the thread that reports an event.
 */
#include "sim/device/event_delivery.h"

#include "sim/device/event_log.h"

namespace sim {

EventDelivery::~EventDelivery() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Joined with the mutex released, since Run needs it to deliver what is still queued before it
    // returns.
    if (thread_.joinable()) thread_.join();
}

void EventDelivery::AddListener(Listener listener, const std::vector<DeviceEvent>& past) {
    std::lock_guard lock(mutex_);
    const std::size_t index = listeners_.size();
    listeners_.push_back(std::make_shared<const Listener>(std::move(listener)));
    for (const DeviceEvent& event : past) {
        // Past events go to the new listener alone: the third one added has index 2 and gets the
        // range from 2 up to 3.
        queue_.push_back(Item{index, index + 1, std::make_shared<const DeviceEvent>(event)});
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    changed_.notify_all();
}

void EventDelivery::Deliver(const DeviceEvent& event) {
    std::lock_guard lock(mutex_);
    if (listeners_.empty()) return;
    queue_.push_back(Item{0, listeners_.size(), std::make_shared<const DeviceEvent>(event)});
    changed_.notify_all();
}

void EventDelivery::WaitDelivered() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, as Run removes an item before calling its listeners. A
    // listener must not wait here: delivering_ stays true until it returns.
    changed_.wait(lock, [this] { return queue_.empty() && !delivering_; });
}

void EventDelivery::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) return;  // stopping, with everything delivered
        Item item = std::move(queue_.front());
        queue_.pop_front();
        // Copied because AddListener may grow listeners_ while the mutex is released.
        std::vector<std::shared_ptr<const Listener>> targets(
            listeners_.begin() + static_cast<std::ptrdiff_t>(item.first),
            listeners_.begin() + static_cast<std::ptrdiff_t>(item.end));
        delivering_ = true;
        lock.unlock();
        for (const auto& listener : targets) (*listener)(*item.event);
        lock.lock();
        delivering_ = false;
        changed_.notify_all();
    }
}

}  // namespace sim
