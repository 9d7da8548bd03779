// The drawn phone's layout and which key a point presses, for every screen at both scales:
// every phone key once, keys apart from each other and from the screen, the d-pad's parts,
// rounded corners; and the scale the window takes when none is asked for.
#include "tools/quorvel_sim/window/face_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <vector>

#include "sim/text/keypad_names.h"
#include "tools/quorvel_sim/window/key_hit.h"
#include "tools/quorvel_sim/window/window_scale.h"

namespace runner::window {
namespace {

namespace keypad = sim::keypad;

struct Screen {
    const char* name;
    int width;
    int height;
    int scale;
};
void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name << " at " << screen.scale << "x";
}
constexpr std::array<Screen, 8> kScreens = {{{"qvga", 240, 320, 2},
                                             {"176x220", 176, 220, 2},
                                             {"qvga", 240, 320, 1},
                                             {"176x220", 176, 220, 1},
                                             {"240x240", 240, 240, 2},
                                             {"320x240", 320, 240, 2},
                                             {"240x240", 240, 240, 1},
                                             {"320x240", 320, 240, 1}}};

// The keys the face shows: every key of the keypad's table but the talk key.
std::vector<std::uint8_t> FaceKeys() {
    std::vector<std::uint8_t> keys;
    for (const sim::KeypadKey& key : sim::kKeypadKeys) {
        if (key.vk != keypad::kTalk) keys.push_back(key.vk);
    }
    return keys;
}

class FaceLayoutTest : public ::testing::TestWithParam<Screen> {
  protected:
    const int scale_ = GetParam().scale;
    FaceLayout face_ = LayoutFace(GetParam().width, GetParam().height, scale_);
};

INSTANTIATE_TEST_SUITE_P(EveryScreenAtBothScales, FaceLayoutTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) {
                             return std::string("s") + info.param.name + "_x" +
                                    std::to_string(info.param.scale);
                         });

TEST_P(FaceLayoutTest, ScreenAtItsScaleInsideTheBody) {
    EXPECT_EQ(face_.scale, scale_);
    EXPECT_EQ(face_.screen.width, scale_ * GetParam().width);
    EXPECT_EQ(face_.screen.height, scale_ * GetParam().height);
    const FaceRect& body = face_.body;
    EXPECT_GT(face_.bezel.x, body.x);
    EXPECT_GT(face_.bezel.y, body.y);
    EXPECT_LT(face_.bezel.Right(), body.Right());
    EXPECT_LT(face_.bezel.Bottom(), body.Bottom());
    EXPECT_GE(body.x, 0);
    EXPECT_GE(body.y, 0);
    EXPECT_LE(body.Right(), face_.width);
    EXPECT_LE(body.Bottom(), face_.height);
    EXPECT_LE(face_.height, 520 * scale_) << "fits a 1080-line display with a title bar at 2x";
}

TEST_P(FaceLayoutTest, EveryPhoneKeyOnceWithALabel) {
    std::map<std::uint8_t, int> count;
    for (const FaceKey& key : face_.keys) ++count[key.vk];
    const std::vector<std::uint8_t> faceKeys = FaceKeys();
    for (std::uint8_t vk : faceKeys) {
        EXPECT_EQ(count[vk], 1) << "vk " << int{vk};
        const FaceKey* key = KeyOf(face_, vk);
        ASSERT_NE(key, nullptr);
        EXPECT_FALSE(key->label.empty()) << "vk " << int{vk};
        EXPECT_GE(key->labelPixelSize, scale_ == 2 ? 11 : 8) << "vk " << int{vk};
    }
    EXPECT_EQ(face_.keys.size(), faceKeys.size());
    EXPECT_EQ(KeyOf(face_, keypad::kTalk), nullptr) << "no talk key on this face";
}

// Each window pixel presses at most one key; none on the screen or its frame; each key has an
// area a finger-sized pointer can hit, inside the window, and its area's middle presses it.
TEST_P(FaceLayoutTest, KeysApartAndEachPressedAtItsMiddle) {
    std::map<std::uint8_t, std::vector<std::pair<int, int>>> area;
    for (int y = 0; y < face_.height + 20; ++y) {
        for (int x = -20; x < face_.width + 20; ++x) {
            int hits = 0;
            for (const FaceKey& key : face_.keys) {
                if (!KeyContains(face_, key, x + 0.5, y + 0.5)) continue;
                ++hits;
                area[key.vk].push_back({x, y});
            }
            ASSERT_LE(hits, 1) << "keys overlap at " << x << "," << y;
            const FaceRect& b = face_.bezel;
            if (x >= b.x && x < b.Right() && y >= b.y && y < b.Bottom()) {
                ASSERT_EQ(hits, 0) << "a key on the screen at " << x << "," << y;
            }
            if (hits == 1) {
                ASSERT_TRUE(x >= 0 && x < face_.width && y >= 0 && y < face_.height)
                    << "a key outside the window at " << x << "," << y;
            }
        }
    }
    for (const FaceKey& key : face_.keys) {
        const auto& pixels = area[key.vk];
        EXPECT_GE(pixels.size(), 150u * scale_ * scale_) << "vk " << int{key.vk};
        long long sx = 0;
        long long sy = 0;
        for (const auto& [x, y] : pixels) sx += x, sy += y;
        const int mx = static_cast<int>(sx / static_cast<long long>(pixels.size()));
        const int my = static_cast<int>(sy / static_cast<long long>(pixels.size()));
        const FaceKey* hit = KeyAtPixel(face_, mx, my);
        ASSERT_NE(hit, nullptr) << "vk " << int{key.vk};
        EXPECT_EQ(hit->vk, key.vk);
    }
}

TEST_P(FaceLayoutTest, DpadPartsSplitOnTheDiagonals) {
    const Dpad& d = face_.dpad;
    const double r = d.outerRadius;
    const double edge = r - 2;
    const double mid = (d.outerRadius + d.innerRadius) / 2.0;
    struct Case {
        double dx;
        double dy;
        int vk;  // 0: no key
    };
    const std::vector<Case> cases = {
        {0, 0, keypad::kAction},
        {d.innerRadius - 1.0, 0, keypad::kAction},
        {d.innerRadius + 1.0, 0, keypad::kRight},
        {0, -edge, keypad::kUp},
        {0, edge, keypad::kDown},
        {-edge, 0, keypad::kLeft},
        {edge, 0, keypad::kRight},
        {mid * 0.7, -mid * 0.72, keypad::kUp},     // just above the diagonal: up, not right
        {mid * 0.72, -mid * 0.7, keypad::kRight},  // just below it: right
        {-mid * 0.7, mid * 0.72, keypad::kDown},
        {-mid * 0.72, mid * 0.7, keypad::kLeft},
        {r * 0.75, r * 0.75, 0},  // the square's corner, outside the round d-pad
        {0, -(r + 1), 0},
    };
    for (const Case& c : cases) {
        const FaceKey* key = KeyAt(face_, d.centreX + c.dx, d.centreY + c.dy);
        EXPECT_EQ(key == nullptr ? 0 : key->vk, c.vk) << "at " << c.dx << "," << c.dy;
    }
}

TEST_P(FaceLayoutTest, RoundedCornersPressNothing) {
    const FaceKey* five = KeyOf(face_, '5');
    ASSERT_NE(five, nullptr);
    const FaceRect& b = five->bounds;
    ASSERT_GE(five->radius, 2 * scale_);
    EXPECT_EQ(KeyAtPixel(face_, b.x, b.y), nullptr);
    EXPECT_EQ(KeyAtPixel(face_, b.Right() - 1, b.Bottom() - 1), nullptr);
    EXPECT_EQ(KeyAtPixel(face_, b.x + five->radius, b.y), five);
    EXPECT_EQ(KeyAtPixel(face_, b.x, b.y + five->radius), five);
    EXPECT_EQ(KeyAtPixel(face_, b.x - 1, b.y + b.height / 2), nullptr);
    EXPECT_EQ(KeyAtPixel(face_, b.Right(), b.y + b.height / 2), nullptr);
}

TEST_P(FaceLayoutTest, PhoneOrderOfTheKeypad) {
    // 1 2 3 / 4 5 6 / 7 8 9 / * 0 #: rows top to bottom, columns left to right.
    const std::array<std::array<std::uint8_t, 3>, 4> rows = {
        {{'1', '2', '3'}, {'4', '5', '6'}, {'7', '8', '9'}, {keypad::kStar, '0', keypad::kPound}}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            const FaceRect& b = KeyOf(face_, rows[r][c])->bounds;
            if (c > 0) {
                EXPECT_GT(b.x, KeyOf(face_, rows[r][c - 1])->bounds.Right());
            }
            if (r > 0) {
                EXPECT_GT(b.y, KeyOf(face_, rows[r - 1][c])->bounds.Bottom());
            }
        }
    }
    const FaceRect& soft1 = KeyOf(face_, keypad::kSoft1)->bounds;
    const FaceRect& soft2 = KeyOf(face_, keypad::kSoft2)->bounds;
    EXPECT_LT(soft1.Right(), face_.dpad.centreX - face_.dpad.outerRadius);
    EXPECT_GT(soft2.x, face_.dpad.centreX + face_.dpad.outerRadius);
    EXPECT_GT(soft1.y, face_.screen.Bottom()) << "soft keys under the screen";
    EXPECT_LT(KeyOf(face_, keypad::kVolumeUp)->bounds.y,
              KeyOf(face_, keypad::kVolumeDown)->bounds.y)
        << "volume up on top";
}

// The whole window at twice the device's size must fit the display's usable area; a pixel
// short either way, and it shows at the device's own size.
TEST(WindowScaleTest, TwiceWhereItFitsElseOnce) {
    for (const Screen& screen : kScreens) {
        if (screen.scale != 2) continue;
        SCOPED_TRACE(screen.name);
        const FaceLayout large = LayoutFace(screen.width, screen.height, 2);
        struct Case {
            int usableWidth;
            int usableHeight;
            int scale;
        };
        const Case cases[] = {
            {large.width, large.height, 2},
            {1920, 1200, 2},
            {large.width - 1, large.height, 1},
            {large.width, large.height - 1, 1},
            {1366, 738, 1},  // a laptop's 768 lines less a panel
            {0, 0, 1},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(ScaleThatFits(screen.width, screen.height, c.usableWidth, c.usableHeight),
                      c.scale)
                << c.usableWidth << "x" << c.usableHeight;
        }
    }
}

}  // namespace
}  // namespace runner::window
