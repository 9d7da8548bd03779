#include "sim/device/event_log.h"

#include <cstdio>

namespace sim {

const EventValue* DeviceEvent::Field(const std::string& name) const {
    for (const auto& [key, value] : fields) {
        if (key == name) return &value;
    }
    return nullptr;
}

std::int64_t DeviceEvent::Int(const std::string& name, std::int64_t fallback) const {
    const EventValue* value = Field(name);
    if (value == nullptr || !std::holds_alternative<std::int64_t>(*value)) return fallback;
    return std::get<std::int64_t>(*value);
}

std::string DeviceEvent::Text(const std::string& name) const {
    const EventValue* value = Field(name);
    if (value == nullptr || !std::holds_alternative<std::string>(*value)) return {};
    return std::get<std::string>(*value);
}

std::string JsonQuote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof(buffer), "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string DeviceEvent::ToJsonLine() const {
    std::string line = "{\"t\":" + std::to_string(t) + ",\"event\":" + JsonQuote(event);
    for (const auto& [key, value] : fields) {
        line += "," + JsonQuote(key) + ":";
        if (std::holds_alternative<std::int64_t>(value)) {
            line += std::to_string(std::get<std::int64_t>(value));
        } else {
            line += JsonQuote(std::get<std::string>(value));
        }
    }
    line += "}";
    return line;
}

void EventLog::Add(DeviceEvent event) {
    // Dropped in halves, so that each event is moved at most once on average.
    if (events_.size() > keep_ && events_.size() - keep_ > keep_) {
        events_.erase(events_.begin(), events_.end() - static_cast<std::ptrdiff_t>(keep_));
    }
    events_.push_back(std::move(event));
    delivery_.Deliver(events_.back());
}

}  // namespace sim
