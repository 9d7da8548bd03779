// What the device reports to its observers: one record per event, JSON-ready.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sim/device/event_delivery.h"

namespace sim {

using EventValue = std::variant<std::int64_t, std::string>;

struct DeviceEvent {
    std::uint32_t t = 0;  // milliseconds since boot
    std::string event;
    std::vector<std::pair<std::string, EventValue>> fields;

    const EventValue* Field(const std::string& name) const;
    std::int64_t Int(const std::string& name, std::int64_t fallback = -1) const;
    std::string Text(const std::string& name) const;
    std::string ToJsonLine() const;
};

std::string JsonQuote(const std::string& text);

// A handle (window, hook) as events give it: its number.
inline std::int64_t HandleNumber(const void* handle) {
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// Keeps the events (every one, unless told to keep only the latest) and hands each to the
// listeners, in order, on a thread of its own (see event_delivery.h). The device calls Add,
// AddListener and Events under its lock; WaitDelivered without it.
class EventLog {
  public:
    using Listener = EventDelivery::Listener;

    // From now on at least the latest `count` events are kept, at most 2 * count + 1: a
    // long run whose listener takes the events as they come need not hold them all.
    void KeepLatest(std::size_t count) { keep_ = count; }
    void Add(DeviceEvent event);
    // The listener gets every event so far, then each new one.
    void AddListener(Listener listener) { delivery_.AddListener(std::move(listener), events_); }
    const std::vector<DeviceEvent>& Events() const { return events_; }
    void WaitDelivered() { delivery_.WaitDelivered(); }

  private:
    std::vector<DeviceEvent> events_;
    EventDelivery delivery_;
    std::size_t keep_ = SIZE_MAX;
};

}  // namespace sim
