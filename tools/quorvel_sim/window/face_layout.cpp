#include "tools/quorvel_sim/window/face_layout.h"

#include <array>

#include "sim/text/keypad_names.h"

namespace runner::window {

namespace {

// Lengths in device pixels, so that the face keeps its proportions at every scale.
constexpr int kMarginSide = 14;  // room for the volume keys on the left; the same on the right
constexpr int kMarginTopBottom = 5;
constexpr int kBodyPadding = 10;  // body edge to screen, left and right
constexpr int kTopBezel = 15;     // body top to screen top: room for the speaker
constexpr int kBezelFrame = 3;
constexpr int kGap = 6;
constexpr int kKeyHeight = 17;
constexpr int kRowGap = 4;
constexpr int kKeyRadius = 5;
// Text sizes in window pixels at twice the device's size.
constexpr int kDigitPixelSize = 18;
constexpr int kNamePixelSize = 14;
constexpr int kArrowPixelSize = 17;
constexpr int kStarPixelSize = 26;  // the asterisk is a small glyph
constexpr int kLetterPixelSize = 11;

// A text size at the face's scale. At 1x text shrinks less than the face: half-size labels
// could not be read.
int TextSize(int atTwice, int scale) {
    return scale == 2 ? atTwice : atTwice * 3 / 5;
}

FaceKey Rounded(std::uint8_t vk, std::u16string label, int pixelSize, FaceRect bounds, int radius,
                bool repeats, bool dark) {
    FaceKey key;
    key.vk = vk;
    key.label = std::move(label);
    key.labelPixelSize = pixelSize;
    key.shape = KeyShape::Rounded;
    key.bounds = bounds;
    key.radius = radius;
    key.repeats = repeats;
    key.dark = dark;
    return key;
}

FaceKey DpadPart(std::uint8_t vk, std::u16string label, KeyShape shape, FaceRect square,
                 int scale) {
    FaceKey key;
    key.vk = vk;
    key.label = std::move(label);
    key.labelPixelSize =
        TextSize(shape == KeyShape::DpadCentre ? kNamePixelSize : kArrowPixelSize, scale);
    key.shape = shape;
    key.bounds = square;
    key.repeats = true;
    return key;
}

// The side columns beside the d-pad: soft keys above, home and back below.
void LayoutNavigation(FaceLayout& face, int top) {
    const int s = face.scale;
    const int diameter = (face.screen.width / s >= 200 ? 62 : 54) * s;
    Dpad& dpad = face.dpad;
    dpad.centreX = face.screen.x + face.screen.width / 2;
    dpad.centreY = top + diameter / 2;
    dpad.outerRadius = diameter / 2;
    dpad.innerRadius = diameter / 5;
    const FaceRect square{dpad.centreX - dpad.outerRadius, dpad.centreY - dpad.outerRadius,
                          2 * dpad.outerRadius, 2 * dpad.outerRadius};

    const int column = (face.screen.width - diameter) / 2 - kGap * s;
    const int height = kKeyHeight * s;
    const int leftX = face.screen.x;
    const int rightX = face.screen.Right() - column;
    const int upperY = top + 3 * s;
    const int lowerY = top + diameter - 3 * s - height;
    const int pill = height / 2;
    const int name = TextSize(kNamePixelSize, s);
    face.keys.push_back(Rounded(sim::keypad::kSoft1, u"Soft 1", name,
                                {leftX, upperY, column, height}, pill, false, true));
    face.keys.push_back(Rounded(sim::keypad::kSoft2, u"Soft 2", name,
                                {rightX, upperY, column, height}, pill, false, true));
    face.keys.push_back(Rounded(sim::keypad::kHome, u"Home", name, {leftX, lowerY, column, height},
                                kKeyRadius * s, false, true));
    face.keys.push_back(Rounded(sim::keypad::kBack, u"Back", name, {rightX, lowerY, column, height},
                                kKeyRadius * s, false, true));
    face.keys.push_back(DpadPart(sim::keypad::kUp, u"\u25B2", KeyShape::DpadUp, square, s));
    face.keys.push_back(DpadPart(sim::keypad::kDown, u"\u25BC", KeyShape::DpadDown, square, s));
    face.keys.push_back(DpadPart(sim::keypad::kLeft, u"\u25C0", KeyShape::DpadLeft, square, s));
    face.keys.push_back(DpadPart(sim::keypad::kRight, u"\u25B6", KeyShape::DpadRight, square, s));
    face.keys.push_back(DpadPart(sim::keypad::kAction, u"OK", KeyShape::DpadCentre, square, s));
}

// Three columns of four rows, as on a phone: 1 2 3 / 4 5 6 / 7 8 9 / * 0 #. Returns the bottom.
int LayoutDigits(FaceLayout& face, int top) {
    struct Digit {
        std::uint8_t vk;
        const char16_t* label;
        const char16_t* letters;
    };
    static constexpr std::array<Digit, 12> kDigits = {{
        {'1', u"1", u""},
        {'2', u"2", u"abc"},
        {'3', u"3", u"def"},
        {'4', u"4", u"ghi"},
        {'5', u"5", u"jkl"},
        {'6', u"6", u"mno"},
        {'7', u"7", u"pqrs"},
        {'8', u"8", u"tuv"},
        {'9', u"9", u"wxyz"},
        {sim::keypad::kStar, u"*", u""},
        {'0', u"0", u""},
        {sim::keypad::kPound, u"#", u""},
    }};
    const int s = face.scale;
    const int gap = kGap * s;
    const int width = (face.screen.width - 2 * gap) / 3;
    const int height = kKeyHeight * s;
    int bottom = top;
    for (std::size_t i = 0; i < kDigits.size(); ++i) {
        const int column = static_cast<int>(i % 3);
        const int row = static_cast<int>(i / 3);
        FaceRect bounds{face.screen.x + column * (width + gap), top + row * (height + kRowGap * s),
                        width, height};
        const int pixelSize =
            TextSize(kDigits[i].vk == sim::keypad::kStar ? kStarPixelSize : kDigitPixelSize, s);
        FaceKey key = Rounded(kDigits[i].vk, kDigits[i].label, pixelSize, bounds, kKeyRadius * s,
                              true, false);
        key.letters = kDigits[i].letters;
        face.keys.push_back(std::move(key));
        bottom = bounds.Bottom();
    }
    return bottom;
}

// Volume up and down stand out of the phone's left side, beside the screen.
void LayoutVolume(FaceLayout& face) {
    const int s = face.scale;
    const int width = 9 * s;
    const int height = 27 * s;
    const int x = face.body.x - width + s;
    const int upY = face.screen.y + 20 * s;
    const int size = TextSize(kDigitPixelSize, s);
    face.keys.push_back(
        Rounded(sim::keypad::kVolumeUp, u"+", size, {x, upY, width, height}, 3 * s, true, true));
    face.keys.push_back(Rounded(sim::keypad::kVolumeDown, u"\u2212", size,
                                {x, upY + height + 5 * s, width, height}, 3 * s, true, true));
}

}  // namespace

FaceLayout LayoutFace(int screenWidth, int screenHeight, int scale) {
    const int s = scale;
    FaceLayout face;
    face.scale = s;
    face.letterPixelSize = TextSize(kLetterPixelSize, s);
    face.body.x = kMarginSide * s;
    face.body.y = kMarginTopBottom * s;
    face.screen = {face.body.x + kBodyPadding * s, face.body.y + kTopBezel * s, screenWidth * s,
                   screenHeight * s};
    const int frame = kBezelFrame * s;
    face.bezel = {face.screen.x - frame, face.screen.y - frame, face.screen.width + 2 * frame,
                  face.screen.height + 2 * frame};
    face.body.width = face.screen.width + 2 * kBodyPadding * s;
    face.bodyRadius = 18 * s;
    face.speaker = {face.screen.x + face.screen.width / 2 - 14 * s, face.body.y + 11 * s / 2,
                    28 * s, 3 * s};

    LayoutNavigation(face, face.bezel.Bottom() + kGap * s);
    const int digitsTop = face.dpad.centreY + face.dpad.outerRadius + 7 * s;
    const int digitsBottom = LayoutDigits(face, digitsTop);
    face.caption = {face.body.x, digitsBottom + 3 * s, face.body.width, 8 * s};
    face.body.height = face.caption.Bottom() + 6 * s - face.body.y;
    LayoutVolume(face);

    face.width = face.body.Right() + kMarginSide * s;
    face.height = face.body.Bottom() + kMarginTopBottom * s;
    return face;
}

const FaceKey* KeyOf(const FaceLayout& face, std::uint8_t vk) {
    for (const FaceKey& key : face.keys) {
        if (key.vk == vk) return &key;
    }
    return nullptr;
}

}  // namespace runner::window
