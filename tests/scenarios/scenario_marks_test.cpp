// The marks of an [expect] line that holds on one phone or one platform only.
#include <gtest/gtest.h>

#include "support/scenario_check.h"

namespace {

using quorvel_test::ScenarioLine;

// A run that showed the program still running and one popup.
quorvel_test::ScenarioObserved Observed() {
    quorvel_test::ScenarioObserved observed;
    observed.popups = {"Hello"};
    return observed;
}

std::optional<std::string> Check(const std::string& line, const std::string& profile,
                                 const std::string& platform) {
    quorvel_test::ScenarioWorld world{profile, nullptr, nullptr, sim::Surface(), platform};
    return quorvel_test::FirstDifference({{1, "program running"}, {2, line}}, Observed(), world);
}

TEST(ScenarioMarks, ALineHoldsOnlyWhereItsMarksSay) {
    struct Case {
        std::string line;
        std::string profile;
        std::string platform;
        bool holds;
    };
    // "popup Other" does not hold; where a mark leaves it out, the run passes only if
    // "popup Hello" is still expected, so each case's line is one of the two.
    const std::vector<Case> cases = {
        {"popup Hello", "qvga", "device", true},
        {"wine: popup Hello", "qvga", "wine", true},
        {"wine: popup Hello", "qvga", "device", false},
        {"device: popup Hello", "qvga", "device", true},
        {"device: popup Hello", "176x220", "wine", false},
        {"qvga: wine: popup Hello", "qvga", "wine", true},
        {"wine:qvga: popup Hello", "qvga", "wine", true},
        {"qvga: wine: popup Hello", "176x220", "wine", false},
        {"176x220: device: popup Hello", "176x220", "device", true},
        {"240x240: popup Hello", "240x240", "device", true},
        {"240x240: popup Hello", "qvga", "device", false},
        {"320x240: wine: popup Hello", "320x240", "wine", true},
        {"320x240: popup Hello", "240x240", "device", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!Check(c.line, c.profile, c.platform).has_value(), c.holds)
            << c.line << " on " << c.profile << ", " << c.platform;
    }
}

}  // namespace
