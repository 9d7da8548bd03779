/*
 * Checks DecideNavigationAction and the NavigationKeyMap table: a test builds a foreground probe,
 * makes a decision and compares the action's kind and often its keystrokes. Many tests also
 * compare the string of questions the probe recorded, which pins the order of the decision. That
 * order has two steps, one for the release of the toggle key and one for presses, and each opens
 * with its own 'F'. 'B' follows in a step when the event and key suit it, so "FF" means neither
 * step needed the browser, "FFB" that the press step asked, and "FB" that the release step asked
 * and ended the decision.
 */
#include "keys/navigation_key_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Every global allocation of this test binary is counted, so that a test can show that
// deciding allocates nothing. The replacements forward to malloc and free.
namespace {

// Atomic because any thread of the process may allocate. Its initializer is a constant expression,
// so the counter is ready before other globals run constructors that allocate. It only grows:
// frees are not subtracted, so a test compares two readings and not absolute values.
std::atomic<long> allocationCount{0};

// Backs the throwing forms of operator new, which may not return null and therefore turn a failed
// malloc into std::bad_alloc. The count goes up before the attempt, so a failed request is counted
// too.
void* CountedAllocate(std::size_t size) {
    ++allocationCount;
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // return a non-null pointer even for size 0. Asking for one byte avoids that.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void* CountedAllocateAligned(std::size_t size, std::align_val_t alignment) {
    ++allocationCount;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc traditionally requires:
    // size 20 with alignment 16 gives 35 / 16 * 16 = 32. Size 0 rounds to 0, and the next line
    // then asks for one full alignment unit.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
// The nothrow forms report failure as null, so they return malloc's result as it is and do not go
// through CountedAllocate, which throws. They must raise the counter themselves.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocationCount;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocationCount;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return CountedAllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return CountedAllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    // CountedAllocateAligned has already counted the request when it throws. The exception has to
    // be caught here, since letting it leave a noexcept function would end the program.
    try {
        return CountedAllocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// All the delete forms hand the pointer to free, which matches both malloc and aligned_alloc and
// accepts null. None of them touches the counter. Whoever adds a form of operator new must keep
// its memory releasable by free.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
// The size passed by sized deallocation is not needed, as free knows the extent of the block.
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
// The language calls this form when a constructor throws after a nothrow new, so it has to release
// the same kind of memory as the others.
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace;
// failed comparisons then show a name and not a bare value. The switch has no default, which lets
// compilers warn about an enumerator that is not handled, and a value outside the enum falls
// through to the numeric form at the end.
void PrintTo(NavigationActionKind kind, std::ostream* out) {
    switch (kind) {
        case NavigationActionKind::PassOn:
            *out << "PassOn";
            return;
        case NavigationActionKind::Swallow:
            *out << "Swallow";
            return;
        case NavigationActionKind::InjectKeys:
            *out << "InjectKeys";
            return;
        case NavigationActionKind::StartToggle:
            *out << "StartToggle";
            return;
    }
    *out << "NavigationActionKind(" << static_cast<int>(kind) << ")";
}

namespace {

constexpr std::int32_t kAction = 0;
constexpr std::uint32_t kKeyDown = 256;
constexpr std::uint32_t kKeyUp = 257;
constexpr std::uint32_t kToggleKey = 117;
// The codes are consecutive, and the table is expected to hold its rows in the same order, so a
// key's row is found at key - 49: 49 is row 0 and 57 is row 8.
constexpr std::uint32_t kDigitKeys[] = {49, 50, 51, 52, 53, 54, 55, 56, 57};

enum class Front { NoWindow, Browser, OtherWindow };

// Answers as the window manager would for the given foreground, and records every question
// in order: 'F' for HasForegroundWindow, 'B' for IsBrowserForeground.
class RecordingProbe final : public ForegroundProbe {
  public:
    // The braces make a list of one answer. Parentheses would select the vector constructor that
    // takes a count, so true would become one false element and false an empty vector. With a
    // single answer, HasForegroundWindow gives the same reply however often it is asked.
    explicit RecordingProbe(Front front)
        : foregroundAnswers_{front != Front::NoWindow}, browserAnswer_(front == Front::Browser) {}
    // Answers HasForegroundWindow from the list in turn, so that the foreground can change
    // between the two questions.
    RecordingProbe(std::vector<bool> foregroundAnswers, bool browserAnswer)
        : foregroundAnswers_(std::move(foregroundAnswers)), browserAnswer_(browserAnswer) {}

    bool HasForegroundWindow() override {
        questions += 'F';
        // The turn advances on every question and is never reset, not even when a test clears the
        // recorded questions. Once the list is used up the last answer repeats, so {false, true}
        // yields false, true, true and so on.
        const std::size_t turn = foregroundQuestions_++;
        return turn < foregroundAnswers_.size() ? foregroundAnswers_[turn]
                                                : foregroundAnswers_.back();
    }
    bool IsBrowserForeground() override {
        questions += 'B';
        return browserAnswer_;
    }

    // Public so that tests can compare it, and clear it between two decisions made with the same
    // probe.
    std::string questions;

  private:
    // Must hold at least one answer, because back() on an empty vector is undefined.
    std::vector<bool> foregroundAnswers_;
    std::size_t foregroundQuestions_ = 0;
    bool browserAnswer_;
};

using Keystrokes = std::vector<std::pair<int, std::uint32_t>>;  // (virtual key, flags)

// Repeats the group as a whole, keeping its inner order: Times(4, ...) with a group of four gives
// 16 keystrokes, not each keystroke four times in a row. A count of zero gives an empty list.
Keystrokes Times(int count, const Keystrokes& group) {
    Keystrokes result;
    for (int i = 0; i < count; ++i) result.insert(result.end(), group.begin(), group.end());
    return result;
}

// Copies the viewed keystrokes into pairs, which can be compared with == and printed by
// GoogleTest. The copy compares contents only; whether two views share the same storage has to be
// checked through data and count.
Keystrokes ToPairs(KeystrokeSequence sequence) {
    Keystrokes result;
    for (const SyntheticKeystroke& keystroke : sequence) {
        result.emplace_back(keystroke.virtualKey, keystroke.flags);
    }
    return result;
}

struct DigitCase {
    std::uint32_t virtualKey;
    Keystrokes expected;
};

// The expected sequences are written out here and not read from NavigationKeyMap, so a wrong entry
// in the table shows up as a difference. The list is built on the first call and kept for the rest
// of the run, which keeps the returned reference valid. In each adjacent pair the key is the same
// and the second flags value is 2 higher.
const std::vector<DigitCase>& DigitCases() {
    static const std::vector<DigitCase> cases = {
        {49, Times(4, {{37, 4}, {37, 6}, {38, 4}, {38, 6}})},
        {50, {{119, 0}, {119, 2}, {33, 0}, {33, 2}}},
        {51, Times(4, {{38, 4}, {38, 6}, {39, 4}, {39, 6}})},
        {52, Times(6, {{37, 4}, {37, 6}})},
        {53, {{13, 4}, {13, 6}}},
        {54, Times(6, {{39, 4}, {39, 6}})},
        {55, Times(4, {{40, 4}, {40, 6}, {37, 4}, {37, 6}})},
        {56, {{120, 0}, {120, 2}, {34, 0}, {34, 2}}},
        {57, Times(4, {{40, 4}, {40, 6}, {39, 4}, {39, 6}})},
    };
    return cases;
}

TEST(NavigationKeyMapTest, DigitPressWithBrowserInFrontInjectsTheKeysSequence) {
    for (const DigitCase& digit : DigitCases()) {
        SCOPED_TRACE(testing::Message() << "virtual key " << digit.virtualKey);
        RecordingProbe probe(Front::Browser);
        const NavigationAction action =
            DecideNavigationAction(kAction, kKeyDown, digit.virtualKey, 1, probe);
        EXPECT_EQ(action.kind, NavigationActionKind::InjectKeys);
        EXPECT_EQ(ToPairs(action.keystrokes), digit.expected);
        EXPECT_EQ(probe.questions, "FFB");

        // The answer is a view of the key's row in the constant table.
        const NavigationKeyRow& row = NavigationKeyMap[digit.virtualKey - 49];
        EXPECT_EQ(row.virtualKey, digit.virtualKey);
        EXPECT_EQ(ToPairs(row.keystrokes), digit.expected);
        // Comparing the addresses tells a view of the table apart from a copy with equal contents,
        // which the comparisons of pairs above would accept.
        EXPECT_EQ(action.keystrokes.data, row.keystrokes.data);
        EXPECT_EQ(action.keystrokes.count, row.keystrokes.count);
    }
}

TEST(NavigationKeyMapTest, EveryRepeatedPressInjectsTheWholeSequenceAgain) {
    const Keystrokes left = Times(6, {{37, 4}, {37, 6}});
    // One probe serves all three presses, so its questions add up to three times "FFB". A decision
    // that remembered an earlier press and skipped a question or the keystrokes would fail here.
    RecordingProbe probe(Front::Browser);
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(testing::Message() << "press " << press);
        const NavigationAction action = DecideNavigationAction(kAction, kKeyDown, 52, 1, probe);
        EXPECT_EQ(action.kind, NavigationActionKind::InjectKeys);
        EXPECT_EQ(ToPairs(action.keystrokes), left);
    }
    EXPECT_EQ(probe.questions, "FFBFFBFFB");
}

// The browser question comes before the switch is looked at, so it is asked either way.
TEST(NavigationKeyMapTest, DigitPressWithSwitchNotExactlyOnePassesOn) {
    // The values catch looser comparisons than == 1: 2 and -1 would pass a test for non-zero, and
    // 0x101 would pass one that looks at the low byte only, which is 1.
    const std::int32_t switches[] = {0, 2, -1, 0x101, INT32_MIN, INT32_MAX};
    for (const std::int32_t scrollingEnabled : switches) {
        for (const std::uint32_t key : kDigitKeys) {
            SCOPED_TRACE(testing::Message() << "switch " << scrollingEnabled << ", key " << key);
            RecordingProbe probe(Front::Browser);
            const NavigationAction action =
                DecideNavigationAction(kAction, kKeyDown, key, scrollingEnabled, probe);
            EXPECT_EQ(action.kind, NavigationActionKind::PassOn);
            EXPECT_EQ(action.keystrokes.count, 0u);
            EXPECT_EQ(probe.questions, "FFB");
        }
    }
}

// The switch is 1 here, so the browser's answer is the one thing that holds the injection back.
// The "FFB" shows that the question was really put and answered with no.
TEST(NavigationKeyMapTest, DigitPressWithAnotherWindowInFrontPassesOn) {
    for (const std::uint32_t key : kDigitKeys) {
        SCOPED_TRACE(testing::Message() << "key " << key);
        RecordingProbe probe(Front::OtherWindow);
        const NavigationAction action = DecideNavigationAction(kAction, kKeyDown, key, 1, probe);
        EXPECT_EQ(action.kind, NavigationActionKind::PassOn);
        EXPECT_EQ(action.keystrokes.count, 0u);
        EXPECT_EQ(probe.questions, "FFB");
    }
}

// Releases go on even when the press was swallowed; the browser is never asked about them.
TEST(NavigationKeyMapTest, DigitReleasePassesOnWhateverTheSwitchAndTheFront) {
    for (const Front front : {Front::Browser, Front::OtherWindow}) {
        for (const std::int32_t scrollingEnabled : {0, 1, 2}) {
            for (const std::uint32_t key : kDigitKeys) {
                SCOPED_TRACE(testing::Message()
                             << "browser " << (front == Front::Browser) << ", switch "
                             << scrollingEnabled << ", key " << key);
                RecordingProbe probe(front);
                // This is the one combination in the loops where the press before the release is
                // replaced by injected keys. The press is made first to show that its release
                // still goes on. ASSERT stops the test if that setup fails, since the release
                // would then prove nothing.
                if (scrollingEnabled == 1 && front == Front::Browser) {
                    ASSERT_EQ(DecideNavigationAction(kAction, kKeyDown, key, 1, probe).kind,
                              NavigationActionKind::InjectKeys);
                    // Drops the "FFB" of the press, so that the check below sees the questions of
                    // the release alone.
                    probe.questions.clear();
                }
                const NavigationAction action =
                    DecideNavigationAction(kAction, kKeyUp, key, scrollingEnabled, probe);
                EXPECT_EQ(action.kind, NavigationActionKind::PassOn);
                EXPECT_EQ(probe.questions, "FF");
            }
        }
    }
}

// One row of the toggle test: the surroundings and the event, then the kind of action and the
// exact questions they must lead to.
struct ToggleCase {
    Front front;
    std::int32_t scrollingEnabled;
    std::uint32_t eventKind;
    NavigationActionKind expected;
    const char* questions;
};

// Unlike the digits, the toggle key must work whatever the switch holds, or it could not turn
// scrolling on from 0. With another window in front, the release step gets a no from the browser
// question and the decision moves on to the press step, which gives "FBF" for a release and "FFB"
// for a press.
TEST(NavigationKeyMapTest, ToggleKeyActsOnlyWithBrowserInFrontAndIgnoresTheSwitch) {
    const ToggleCase cases[] = {
        {Front::Browser, 0, kKeyDown, NavigationActionKind::StartToggle, "FFB"},
        {Front::Browser, 1, kKeyDown, NavigationActionKind::StartToggle, "FFB"},
        {Front::Browser, 2, kKeyDown, NavigationActionKind::StartToggle, "FFB"},
        {Front::Browser, -1, kKeyDown, NavigationActionKind::StartToggle, "FFB"},
        {Front::OtherWindow, 0, kKeyDown, NavigationActionKind::PassOn, "FFB"},
        {Front::OtherWindow, 1, kKeyDown, NavigationActionKind::PassOn, "FFB"},
        {Front::OtherWindow, 2, kKeyDown, NavigationActionKind::PassOn, "FFB"},
        // A swallowed release ends the decision after the first two questions.
        {Front::Browser, 0, kKeyUp, NavigationActionKind::Swallow, "FB"},
        {Front::Browser, 1, kKeyUp, NavigationActionKind::Swallow, "FB"},
        {Front::Browser, 2, kKeyUp, NavigationActionKind::Swallow, "FB"},
        {Front::Browser, -1, kKeyUp, NavigationActionKind::Swallow, "FB"},
        {Front::OtherWindow, 0, kKeyUp, NavigationActionKind::PassOn, "FBF"},
        {Front::OtherWindow, 1, kKeyUp, NavigationActionKind::PassOn, "FBF"},
        {Front::OtherWindow, 2, kKeyUp, NavigationActionKind::PassOn, "FBF"},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "browser " << (c.front == Front::Browser) << ", switch "
                                        << c.scrollingEnabled << ", event " << c.eventKind);
        RecordingProbe probe(c.front);
        const NavigationAction action =
            DecideNavigationAction(kAction, c.eventKind, kToggleKey, c.scrollingEnabled, probe);
        EXPECT_EQ(action.kind, c.expected);
        EXPECT_EQ(action.keystrokes.count, 0u);
        EXPECT_EQ(probe.questions, c.questions);
    }
}

// The keys that the map acts on, so that the pass-on cases below would catch a stray action.
std::vector<std::uint32_t> ActedOnKeys() {
    std::vector<std::uint32_t> keys(std::begin(kDigitKeys), std::end(kDigitKeys));
    keys.push_back(kToggleKey);
    return keys;
}

TEST(NavigationKeyMapTest, NoForegroundWindowPassesEverythingOnWithoutAskingForTheBrowser) {
    std::vector<std::uint32_t> keys = ActedOnKeys();
    // Adds keys that the map does not translate: 48 lies just below the digits, while 13, 37 and
    // 119 occur in the injected sequences.
    keys.insert(keys.end(), {48, 13, 37, 119});
    for (const std::uint32_t eventKind : {kKeyDown, kKeyUp}) {
        for (const std::int32_t scrollingEnabled : {0, 1}) {
            for (const std::uint32_t key : keys) {
                SCOPED_TRACE(testing::Message() << "event " << eventKind << ", switch "
                                                << scrollingEnabled << ", key " << key);
                RecordingProbe probe(Front::NoWindow);
                const NavigationAction action =
                    DecideNavigationAction(kAction, eventKind, key, scrollingEnabled, probe);
                EXPECT_EQ(action.kind, NavigationActionKind::PassOn);
                // Both steps ask for the foreground window even though the first answer was no;
                // the second step does not reuse it.
                EXPECT_EQ(probe.questions, "FF");
            }
        }
    }
}

// The browser is in front and the switch is 1, so every other condition for acting is met and the
// hook code alone decides. The foreground is still asked twice, whatever the code is.
TEST(NavigationKeyMapTest, HookCodeOtherThanActionPassesOnWithoutAskingForTheBrowser) {
    const std::int32_t hookCodes[] = {-1, -2, INT32_MIN, 1, 2, 3, INT32_MAX};
    for (const std::int32_t hookCode : hookCodes) {
        for (const std::uint32_t eventKind : {kKeyDown, kKeyUp}) {
            for (const std::uint32_t key : ActedOnKeys()) {
                SCOPED_TRACE(testing::Message() << "hook code " << hookCode << ", event "
                                                << eventKind << ", key " << key);
                RecordingProbe probe(Front::Browser);
                const NavigationAction action =
                    DecideNavigationAction(hookCode, eventKind, key, 1, probe);
                EXPECT_EQ(action.kind, NavigationActionKind::PassOn);
                EXPECT_EQ(probe.questions, "FF");
            }
        }
    }
}

TEST(NavigationKeyMapTest, EventKindsOtherThanPressAndReleasePassOn) {
    // Including the system-key messages and values whose low 16 bits read as press or release.
    const std::uint32_t eventKinds[] = {0,       255,     258,        260,       261,
                                        0x10100, 0x10101, 0x80000100, 0xFFFFFFFF};
    for (const std::uint32_t eventKind : eventKinds) {
        for (const std::uint32_t key : ActedOnKeys()) {
            SCOPED_TRACE(testing::Message() << "event " << eventKind << ", key " << key);
            RecordingProbe probe(Front::Browser);
            const NavigationAction action =
                DecideNavigationAction(kAction, eventKind, key, 1, probe);
            EXPECT_EQ(action.kind, NavigationActionKind::PassOn);
            EXPECT_EQ(probe.questions, "FF");
        }
    }
}

TEST(NavigationKeyMapTest, KeysTheMapDoesNotActOnPassOn) {
    // 48 and 58 border the digits, 116 and 118 border the toggle key. The low byte of 0x175,
    // 0x10075 and 0xFFFFFF75 is 0x75, which is 117, so a comparison of that byte alone would take
    // them for the toggle key.
    std::vector<std::uint32_t> keys = {48, 58, 116, 118,   37,      38,        39,
                                       40, 0,  255, 0x175, 0x10075, 0xFFFFFF75};
    // The whole 32-bit code is compared: a high byte turns a digit into another key.
    for (const std::uint32_t digit : kDigitKeys) {
        // For 49 this adds 0x131, and the next line adds 0xFFFFFF31. Both end in the byte 0x31,
        // which is 49.
        keys.push_back(0x100 | digit);
        keys.push_back(0xFFFFFF00 | digit);
    }
    for (const std::uint32_t eventKind : {kKeyDown, kKeyUp}) {
        for (const std::uint32_t key : keys) {
            SCOPED_TRACE(testing::Message() << "event " << eventKind << ", key " << key);
            RecordingProbe probe(Front::Browser);
            const NavigationAction action =
                DecideNavigationAction(kAction, eventKind, key, 1, probe);
            EXPECT_EQ(action.kind, NavigationActionKind::PassOn);
            EXPECT_EQ(probe.questions, "FF");
        }
    }
}

// The first foreground answer goes to the release step and the second to the press step. Rows need
// at least two answers, because the trace message reads elements 0 and 1.
struct ChangingForegroundCase {
    std::uint32_t eventKind;
    std::uint32_t virtualKey;
    std::vector<bool> foregroundAnswers;
    bool browserAnswer;
    NavigationActionKind expected;
    const char* questions;
};

// Each answer counts only for the step that asked it.
TEST(NavigationKeyMapTest, ForegroundIsAskedAnewAtEachStep) {
    const ChangingForegroundCase cases[] = {
        {kKeyDown, kToggleKey, {false, true}, true, NavigationActionKind::StartToggle, "FFB"},
        {kKeyDown, kToggleKey, {true, false}, true, NavigationActionKind::PassOn, "FF"},
        {kKeyDown, 50, {false, true}, true, NavigationActionKind::InjectKeys, "FFB"},
        {kKeyDown, 50, {true, false}, true, NavigationActionKind::PassOn, "FF"},
        {kKeyUp, kToggleKey, {false, true}, true, NavigationActionKind::PassOn, "FF"},
        {kKeyUp, kToggleKey, {true, false}, true, NavigationActionKind::Swallow, "FB"},
        {kKeyUp, kToggleKey, {true, false}, false, NavigationActionKind::PassOn, "FBF"},
    };
    // For a toggle release with {false, true}, the release step is skipped on the first answer,
    // and the press step then finds no press: pass on, "FF". With {true, false} and the browser in
    // front, the release step swallows the event after "FB", so the second answer is never
    // fetched.
    for (const ChangingForegroundCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "event " << c.eventKind << ", key " << c.virtualKey << ", answers "
                     << c.foregroundAnswers[0] << c.foregroundAnswers[1] << c.browserAnswer);
        RecordingProbe probe(c.foregroundAnswers, c.browserAnswer);
        const NavigationAction action =
            DecideNavigationAction(kAction, c.eventKind, c.virtualKey, 1, probe);
        EXPECT_EQ(action.kind, c.expected);
        EXPECT_EQ(probe.questions, c.questions);
    }
}

// The hook sees the injected keystrokes in their turn; none of them may be translated again.
TEST(NavigationKeyMapTest, EverySynthesizedKeystrokeFedBackInPassesOn) {
    // Walks the table itself, so a row added later is covered too. A sequence holding 117 or a
    // code from 49 to 57 would fail here, since its own keystrokes could then start another
    // action.
    for (const NavigationKeyRow& row : NavigationKeyMap) {
        for (const SyntheticKeystroke& keystroke : row.keystrokes) {
            for (const std::uint32_t eventKind : {kKeyDown, kKeyUp}) {
                // The braces around virtualKey print it as a number even if its type is a
                // character type, and they refuse to compile should the conversion to int be able
                // to lose a value.
                SCOPED_TRACE(testing::Message()
                             << "row " << row.virtualKey << ", key " << int{keystroke.virtualKey}
                             << ", event " << eventKind);
                RecordingProbe probe(Front::Browser);
                const NavigationAction action =
                    DecideNavigationAction(kAction, eventKind, keystroke.virtualKey, 1, probe);
                EXPECT_EQ(action.kind, NavigationActionKind::PassOn);
                EXPECT_EQ(probe.questions, "FF");
            }
        }
    }
}

// Answers from two plain flags and records nothing. RecordingProbe appends to a string, which may
// allocate as it grows, and that would end up in the count of the allocation test.
class FixedProbe final : public ForegroundProbe {
  public:
    FixedProbe(bool foreground, bool browser) : foreground_(foreground), browser_(browser) {}
    bool HasForegroundWindow() override { return foreground_; }
    bool IsBrowserForeground() override { return browser_; }

  private:
    bool foreground_;
    bool browser_;
};

TEST(NavigationKeyMapTest, DecidingAllocatesNothing) {
    // The counter must see an allocation, or the check below proves nothing.
    const long before = allocationCount.load();
    // Compilers may leave out a new and delete pair whose result is not observed. Storing the
    // pointer in a volatile variable keeps the allocation in place, and as deletes are not counted
    // the difference is exactly 1.
    int* volatile probeAllocation = new int(1);
    delete probeAllocation;
    ASSERT_EQ(allocationCount.load() - before, 1);

    FixedProbe browser(true, true);
    FixedProbe otherWindow(true, false);
    FixedProbe noWindow(false, false);
    ForegroundProbe* probes[] = {&browser, &otherWindow, &noWindow};
    const std::uint32_t keys[] = {48, 49, 50, 53, 57, 58, 117, 118, 0x175, 37};
    const std::uint32_t eventKinds[] = {kKeyDown, kKeyUp, 260};
    int injected = 0;

    // Probes and input arrays are set up before this reading, so only the decisions and the loops
    // lie between the two readings. Keep traces and assertions out of the loops, because building
    // their messages can allocate.
    const long start = allocationCount.load();
    for (ForegroundProbe* probe : probes) {
        for (const std::int32_t hookCode : {0, -1, 1}) {
            for (const std::uint32_t eventKind : eventKinds) {
                for (const std::uint32_t key : keys) {
                    for (const std::int32_t scrollingEnabled : {0, 1}) {
                        const NavigationAction action = DecideNavigationAction(
                            hookCode, eventKind, key, scrollingEnabled, *probe);
                        // Counting the injections shows that the loops reached the path that
                        // returns keystrokes. Without it, a decision that always passed on would
                        // satisfy the allocation check. Of the 3 * 3 * 3 * 10 * 2 = 540 decisions,
                        // 4 inject.
                        if (action.kind == NavigationActionKind::InjectKeys) ++injected;
                    }
                }
            }
        }
    }
    // The difference is taken before the first EXPECT, so nothing GoogleTest allocates can enter
    // it.
    const long allocations = allocationCount.load() - start;

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(injected, 4);  // 49, 50, 53 and 57, pressed with the browser in front, switch on
}

}  // namespace
