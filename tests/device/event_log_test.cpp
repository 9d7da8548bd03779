// The device's event log: every event reaches the listeners (on the log's delivery thread), and
// a log told to keep only the latest events holds a bounded window of them, the newest last.
#include "sim/device/event_log.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "sim/text/event_names.h"

namespace sim {
namespace {

DeviceEvent Numbered(std::uint32_t t) {
    return DeviceEvent{t, sim::events::kKey, {{"vk", std::int64_t{t}}}};
}

TEST(EventLogTest, KeepsEveryEventUnlessToldOtherwise) {
    EventLog log;
    for (std::uint32_t t = 0; t < 1000; ++t) log.Add(Numbered(t));
    ASSERT_EQ(log.Events().size(), 1000u);
    EXPECT_EQ(log.Events().front().t, 0u);
}

TEST(EventLogTest, KeepsABoundedWindowOfTheLatestWhileListenersGetThemAll) {
    for (std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{10}}) {
        SCOPED_TRACE("keep " + std::to_string(keep));
        EventLog log;
        log.KeepLatest(keep);
        std::uint32_t heard = 0;
        bool inOrder = true;
        log.AddListener([&](const DeviceEvent& event) { inOrder = inOrder && event.t == heard++; });
        for (std::uint32_t t = 0; t < 10000; ++t) {
            log.Add(Numbered(t));
            const std::vector<DeviceEvent>& kept = log.Events();
            ASSERT_GE(kept.size(), std::min<std::size_t>(keep, t + 1));
            ASSERT_LE(kept.size(), 2 * keep + 1);
            ASSERT_EQ(kept.back().t, t);
        }
        log.WaitDelivered();
        EXPECT_EQ(heard, 10000u);
        EXPECT_TRUE(inOrder);
    }
}

}  // namespace
}  // namespace sim
