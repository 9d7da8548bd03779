// The module's resources: string tables through LoadStringW, and a resource of a named type
// through FindResourceW, LoadResource and SizeofResource (conformance.rc holds them).
#include <cstdint>
#include <cstring>
#include <string>

#include "conformance/conformance.h"

namespace {

constexpr DWORD kUntouched = 0xDEADBEEF;
constexpr WCHAR kSentinel = 0xBEEF;
constexpr std::size_t kBufferSize = 16;

// A string buffer full of sentinels.
struct Buffer {
    WCHAR units[kBufferSize];
    Buffer() {
        for (WCHAR& unit : units) unit = kSentinel;
    }
    // The first `count` units as ASCII text.
    std::string Text(int count) const {
        std::string text;
        for (int i = 0; i < count; ++i) text += static_cast<char>(units[i]);
        return text;
    }
    bool UntouchedFrom(int first) const {
        for (std::size_t i = static_cast<std::size_t>(first); i < kBufferSize; ++i) {
            if (units[i] != kSentinel) return false;
        }
        return true;
    }
};

// A pointer value no platform hands out.
const WCHAR* const kNoPointer = reinterpret_cast<const WCHAR*>(std::uintptr_t{0x1234});

}  // namespace

CONFORMANCE_CASE(Resources, LoadStringCopiesWhatFitsWithATerminator) {
    struct Load {
        UINT id;
        int capacity;
        int result;        // the units copied, when not negative
        const char* text;  // what they spell
        bool terminated;   // a terminator after them
    };
    const Load loads[] = {
        {1, 10, 3, "One", true},
        {1, 4, 3, "One", true},
        {1, 3, 2, "On", true},  // cut to fit, with its terminator
        {1, 2, 1, "O", true},
        {1, 1, 0, "", false},             // room for a terminator only: nothing is written
        {1, -1, -2, "", false},           // the capacity less one, and nothing written
        {17, 16, 9, "Seventeen", true},   // a string of the second block
        {1 + 65536, 10, 3, "One", true},  // only the low 16 bits of the id count
        {2, 10, 0, "", true},             // an empty string
        {3, 10, 0, "", true},             // one that its block leaves out is empty too
    };
    HINSTANCE self = GetModuleHandleW(nullptr);
    for (const Load& load : loads) {
        Buffer buffer;
        SetLastError(kUntouched);
        const int result = LoadStringW(self, load.id, buffer.units, load.capacity);
        const DWORD error = GetLastError();
        const int copied = result > 0 ? result : 0;
        bool right = CHECK_EQ(load.result, result);
        right &= CHECK_EQ(std::string(load.text), buffer.Text(copied));
        if (load.terminated) {
            right &= CHECK_EQ(0, static_cast<int>(buffer.units[copied]));
            right &= CHECK(buffer.UntouchedFrom(copied + 1));
        } else {
            right &= CHECK(buffer.UntouchedFrom(copied));
        }
        right &= CHECK_EQ(kUntouched, error);  // found: the last error as it was
        if (!right) {
            conformance::Fail(__FILE__, __LINE__,
                              "(the failures above are of string " + std::to_string(load.id) +
                                  ", capacity " + std::to_string(load.capacity) + ")");
        }
    }
}

CONFORMANCE_CASE(Resources, LoadStringOfAStringWithoutABlockChangesNothing) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    for (int capacity : {10, 1}) {
        Buffer buffer;
        SetLastError(kUntouched);
        CHECK_EQ(0, LoadStringW(self, 999, buffer.units, capacity));
        CHECK_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
        CHECK(buffer.UntouchedFrom(0));
    }
    const WCHAR* pointer = kNoPointer;
    SetLastError(kUntouched);
    CHECK_EQ(0, LoadStringW(self, 999, reinterpret_cast<LPWSTR>(&pointer), 0));
    CHECK_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
    CHECK_EQ(kNoPointer, pointer);
}

CONFORMANCE_CASE(Resources, LoadStringOfAModuleThatIsNoneFindsNoData) {
    Buffer buffer;
    SetLastError(kUntouched);
    CHECK_EQ(0, LoadStringW(reinterpret_cast<HINSTANCE>(std::uintptr_t{0x12340000}), 1,
                            buffer.units, 10));
    CHECK_EQ(ERROR_RESOURCE_DATA_NOT_FOUND, GetLastError());
    CHECK(buffer.UntouchedFrom(0));
}

// Not in the Windows CE documentation of LoadString, which the phone follows otherwise: here
// the desktop form holds on both.
CONFORMANCE_CASE(Resources, LoadStringWithCapacityZeroGivesTheStringItself) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    const WCHAR* pointer = kNoPointer;
    SetLastError(kUntouched);
    const int length = LoadStringW(self, 17, reinterpret_cast<LPWSTR>(&pointer), 0);
    CHECK_EQ(kUntouched, GetLastError());
    REQUIRE_EQ(9, length);
    REQUIRE(pointer != kNoPointer && pointer != nullptr);
    CHECK_EQ(std::string("Seventeen"), std::string(pointer, pointer + length));
    // An empty string has a place too.
    pointer = kNoPointer;
    CHECK_EQ(0, LoadStringW(self, 2, reinterpret_cast<LPWSTR>(&pointer), 0));
    CHECK(pointer != kNoPointer && pointer != nullptr);
}

CE_DIFFERENCE_CASE(Resources, LoadStringWithoutABufferGivesTheStringsAddress,
                   "Windows CE documentation: LoadString: when lpBuffer is NULL the result is "
                   "the address of the string itself, read-only, its length in the word before "
                   "it; desktop Windows returns 0") {
    HINSTANCE self = GetModuleHandleW(nullptr);
    SetLastError(kUntouched);
    const int result = LoadStringW(self, 1, nullptr, 0);
    if (conformance::OnDevice()) {
        REQUIRE(result != 0);
        const auto* text = reinterpret_cast<const WCHAR*>(static_cast<std::intptr_t>(result));
        CHECK_EQ(3, static_cast<int>(text[-1]));
        CHECK_EQ(std::string("One"), std::string(text, text + 3));
    } else {
        CHECK_EQ(0, result);
        CHECK_EQ(kUntouched, GetLastError());
    }
    // A string that is not there: 0 on both.
    CHECK_EQ(0, LoadStringW(self, 999, nullptr, 0));
}

CONFORMANCE_CASE(Resources, ResourceOfANamedTypeIsFoundLoadedAndSized) {
    HMODULE self = GetModuleHandleW(nullptr);
    // Type names compare without regard to case; "#5" is the number 5.
    const LPCWSTR types[] = {TEXT("JPG"), TEXT("jpg")};
    const LPCWSTR names[] = {MAKEINTRESOURCEW(5), TEXT("#5")};
    for (LPCWSTR type : types) {
        for (LPCWSTR name : names) {
            SetLastError(kUntouched);
            HRSRC resource = FindResourceW(self, name, type);
            if (!CHECK(resource != nullptr)) continue;
            CHECK_EQ(kUntouched, GetLastError());
            CHECK_EQ(4u, SizeofResource(self, resource));
            const void* bytes = LoadResource(self, resource);
            REQUIRE(bytes != nullptr);
            CHECK_EQ(0, std::memcmp(bytes, "abcd", 4));
        }
    }
}

CONFORMANCE_CASE(Resources, FindResourceNamesWhatIsMissing) {
    HMODULE self = GetModuleHandleW(nullptr);
    struct Miss {
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    };
    const Miss misses[] = {
        {MAKEINTRESOURCEW(6), TEXT("JPG"), ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(5), TEXT("PNG"), ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Miss& miss : misses) {
        SetLastError(kUntouched);
        CHECK(FindResourceW(self, miss.name, miss.type) == nullptr);
        CHECK_EQ(miss.error, GetLastError());
    }
}

// The cases' module has resources, but no bitmap among them: the type is what is missing.
CONFORMANCE_CASE(Resources, LoadBitmapInAModuleWithoutBitmapsFindsNoSuchType) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    const LPCWSTR names[] = {MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(5), TEXT("Picture")};
    for (LPCWSTR name : names) {
        SetLastError(kUntouched);
        CHECK(LoadBitmapW(self, name) == nullptr);
        CHECK_EQ(ERROR_RESOURCE_TYPE_NOT_FOUND, GetLastError());
    }
}
