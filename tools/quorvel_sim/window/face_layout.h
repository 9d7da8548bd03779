// Where everything sits on the drawn phone: the screen at the window's scale (each device
// pixel a square of that many window pixels), and the keys around it. Pure geometry, in
// window pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace runner::window {

struct FaceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    friend bool operator==(const FaceRect&, const FaceRect&) = default;
};

// How a key's area is bounded. The d-pad's arrows are the four quarters of a ring (split on
// the diagonals) around its round action key.
enum class KeyShape { Rounded, DpadUp, DpadDown, DpadLeft, DpadRight, DpadCentre };

struct FaceKey {
    std::uint8_t vk = 0;
    std::u16string label;    // e.g. u"2", u"Home", u"\u25B2"
    std::u16string letters;  // small, after the label on a digit key (u"abc"); may be empty
    int labelPixelSize = 0;
    KeyShape shape = KeyShape::Rounded;
    FaceRect bounds;       // a Rounded key's rectangle; the whole d-pad's square for its parts
    int radius = 0;        // a Rounded key's corner radius
    bool repeats = false;  // held down, it repeats as a keyboard's key does
    bool dark = false;     // drawn as a function key (soft keys, home, back, volume)
};

struct Dpad {
    int centreX = 0;
    int centreY = 0;
    int outerRadius = 0;
    int innerRadius = 0;  // the action key
};

struct FaceLayout {
    int width = 0;  // the window
    int height = 0;
    int scale = 2;  // window pixels to a device pixel, along each side
    FaceRect body;  // the phone's outline
    int bodyRadius = 0;
    FaceRect bezel;    // the black frame around the screen
    FaceRect screen;   // where the device's screen shows
    FaceRect speaker;  // the slot above the screen
    FaceRect caption;  // where the profile's name is written, below the keypad
    Dpad dpad;
    int letterPixelSize = 0;
    std::vector<FaceKey> keys;
};

// The face for a device screen of that size in device pixels, at `scale` (1 or 2).
FaceLayout LayoutFace(int screenWidth, int screenHeight, int scale);

// The face's key for a virtual key, or null.
const FaceKey* KeyOf(const FaceLayout& face, std::uint8_t vk);

}  // namespace runner::window
