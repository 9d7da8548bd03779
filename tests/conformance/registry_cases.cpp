// The registry functions as a program sees them: keys, values, handles and their errors. Each
// case works below a key of its own, HKEY_CURRENT_USER\Software\QuorvelConformance\<case>,
// which it empties first: Wine's registry outlives a run.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "conformance/conformance.h"

namespace {

using Text = std::basic_string<WCHAR>;

constexpr LONG kErrorNoAccess = 998;     // ERROR_NOACCESS
constexpr LONG kErrorKeyDeleted = 1018;  // ERROR_KEY_DELETED
// Neither null nor a root. Cases pass it as a bad handle and also preset results with it, so that
// a call which writes null can be told from one which leaves the result alone.
const HKEY kNoKey = reinterpret_cast<HKEY>(std::uintptr_t{0xBAD0});

// Widens by casting each char, which suits the plain ASCII names used here; it does no code page
// conversion.
Text Wide(const char* text) {
    Text wide;
    for (; *text != 0; ++text) wide += static_cast<WCHAR>(*text);
    return wide;
}

// The case's own key, made empty at the start and deleted at the end. `below` lists every key
// the case makes below it, parents before children: desktop Windows deletes only keys without
// subkeys, so they go deepest first.
class ScratchKey {
  public:
    // The members are set before the body runs, so Remove() already has the path and the list when
    // it clears what an earlier run left behind.
    ScratchKey(const char* name, std::vector<Text> below = {})
        : path_(Wide("Software\\QuorvelConformance\\") + Wide(name)), below_(std::move(below)) {
        Remove();
        RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key_, nullptr);
    }
    // Closes its own handle before deleting the key. Handles that a case opened itself are the
    // case's to close.
    ~ScratchKey() {
        RegCloseKey(key_);
        Remove();
    }
    // A copy would close the same handle a second time and delete the key while the first object
    // still used it.
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    // The handle stays owned by this object; a case that wants to test closing opens another with
    // Open("").
    HKEY key() const { return key_; }
    // A path below HKEY_CURRENT_USER to `sub` below this key.
    Text Path(const char* sub) const { return path_ + Wide("\\") + Wide(sub); }
    // Opens `sub` below this key with every right, for a case's checks.
    HKEY Open(const char* sub) const {
        // Stays null when the key cannot be opened, which is what Exists tests. The caller closes
        // the handle it gets. An empty `sub` gives a second handle to the scratch key itself.
        HKEY key = nullptr;
        RegOpenKeyExW(key_, Wide(sub).c_str(), 0, KEY_ALL_ACCESS, &key);
        return key;
    }
    bool Exists(const char* sub) const {
        HKEY key = Open(sub);
        if (key == nullptr) return false;
        RegCloseKey(key);
        return true;
    }

  private:
    // Walks the list backwards, so {"New", "New\\Deep"} deletes New\Deep and then New. Results are
    // ignored, since a listed key may not have been made yet or may already be gone. A key left
    // out of the list would keep its parents from being deleted on desktop Windows.
    void Remove() {
        for (auto it = below_.rbegin(); it != below_.rend(); ++it) {
            RegDeleteKeyW(HKEY_CURRENT_USER, (path_ + Wide("\\") + *it).c_str());
        }
        RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
    }

    Text path_;
    std::vector<Text> below_;
    HKEY key_ = nullptr;
};

std::vector<Text> Paths(std::initializer_list<const char*> paths) {
    std::vector<Text> wide;
    for (const char* path : paths) wide.push_back(Wide(path));
    return wide;
}

// Hands back the registry's own code unjudged, so that cases can use it for writes they expect to
// be refused as well.
LONG SetDword(HKEY key, LPCWSTR name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
}

// The size is in bytes and counts the terminator: "text" is 5 units, so 10 bytes are stored.
LONG SetText(HKEY key, LPCWSTR name, const char* text) {
    const Text wide = Wide(text);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                          static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR)));
}

}  // namespace

CONFORMANCE_CASE(Registry, CreateKeyMakesTheWholeMissingPathAndSaysWhetherItWasNew) {
    // The parents are listed too, although one call makes them on the way to the deepest key:
    // cleaning up has to delete each level by itself.
    ScratchKey scratch("Create", Paths({"New", "New\\Deep", "New\\Deep\\Key", "New\\Other"}));
    HKEY key = nullptr;
    // 0xFFFF is neither of the two dispositions, so a right answer below must have been written by
    // the call.
    DWORD disposition = 0xFFFF;
    REQUIRE_EQ(ERROR_SUCCESS, RegCreateKeyExW(scratch.key(), TEXT("New\\Deep\\Key"), 0, nullptr, 0,
                                              KEY_ALL_ACCESS, nullptr, &key, &disposition));
    CHECK(key != nullptr);
    CHECK_EQ(REG_CREATED_NEW_KEY, disposition);
    RegCloseKey(key);
    // The same key in another spelling, and a key on its path, exist now.
    for (LPCWSTR path : {TEXT("new\\DEEP\\key"), TEXT("New\\Deep")}) {
        // Set back on each turn; otherwise the second path could pass on the answer left by the
        // first.
        disposition = 0xFFFF;
        CHECK_EQ(ERROR_SUCCESS, RegCreateKeyExW(scratch.key(), path, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                nullptr, &key, &disposition));
        CHECK_EQ(REG_OPENED_EXISTING_KEY, disposition);
        RegCloseKey(key);
    }
    // Below an open key, without asking for the disposition.
    HKEY parent = scratch.Open("New");
    // One name below a handle that is itself below the scratch key, so the path is taken relative
    // to the handle given.
    CHECK_EQ(ERROR_SUCCESS, RegCreateKeyExW(parent, TEXT("Other"), 0, nullptr, 0, KEY_ALL_ACCESS,
                                            nullptr, &key, nullptr));
    RegCloseKey(key);
    RegCloseKey(parent);
    CHECK(scratch.Exists("New\\Deep\\Key"));
    CHECK(scratch.Exists("New\\Other"));
}

CONFORMANCE_CASE(Registry, CreateKeyRefusals) {
    ScratchKey scratch("CreateRefusals");
    DWORD disposition = 0xFFFF;
    HKEY key = kNoKey;
    // A nonzero reserved argument is refused with the result left as it was, unlike the bad
    // handles below, which set it to null.
    CHECK_EQ(ERROR_INVALID_PARAMETER, RegCreateKeyExW(scratch.key(), TEXT("A"), 1, nullptr, 0,
                                                      KEY_ALL_ACCESS, nullptr, &key, &disposition));
    CHECK_EQ(kNoKey, key);  // the reserved word is looked at first
    key = kNoKey;
    CHECK_EQ(ERROR_INVALID_HANDLE, RegCreateKeyExW(kNoKey, TEXT("A"), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                   nullptr, &key, &disposition));
    CHECK(key == nullptr);
    // A handle of another kind is no key.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    // The call before has set it to null, so it is preset again; otherwise the null check after
    // this call would prove nothing.
    key = kNoKey;
    CHECK_EQ(ERROR_INVALID_HANDLE, RegCreateKeyExW(static_cast<HKEY>(mutex), TEXT("A"), 0, nullptr,
                                                   0, KEY_ALL_ACCESS, nullptr, &key, &disposition));
    CHECK(key == nullptr);
    // Closing succeeds only if the refused call left the mutex handle open.
    CHECK(CloseHandle(mutex));
    // The variable is not set back between the three calls, so this one check covers them all.
    CHECK_EQ(0xFFFFu, disposition);  // no disposition on failure
    CHECK(!scratch.Exists("A"));
}

CONFORMANCE_CASE(Registry, PathsIgnoreCaseAndRunsOfBackslashes) {
    ScratchKey scratch("Paths", Paths({"Alpha", "Alpha\\Beta"}));
    HKEY made = nullptr;
    REQUIRE_EQ(ERROR_SUCCESS, RegCreateKeyExW(scratch.key(), TEXT("Alpha\\Beta"), 0, nullptr, 0,
                                              KEY_ALL_ACCESS, nullptr, &made, nullptr));
    // The value marks the key: finding it through another spelling shows that the spelling led to
    // this key and not to some other one.
    REQUIRE_EQ(ERROR_SUCCESS, SetDword(made, TEXT("Mark"), 7));
    RegCloseKey(made);
    // In turn: another case, one trailing backslash, a doubled one in the middle, and a doubled
    // one at the end.
    for (LPCWSTR path : {TEXT("alpha\\BETA"), TEXT("Alpha\\Beta\\"), TEXT("Alpha\\\\Beta"),
                         TEXT("Alpha\\Beta\\\\")}) {
        HKEY key = nullptr;
        // A spelling that fails to open is reported and skipped, so the others are still tried.
        if (!CHECK_EQ(ERROR_SUCCESS, RegOpenKeyExW(scratch.key(), path, 0, KEY_READ, &key))) {
            continue;
        }
        CHECK_EQ(ERROR_SUCCESS,
                 RegQueryValueExW(key, TEXT("Mark"), nullptr, nullptr, nullptr, nullptr));
        RegCloseKey(key);
    }
    // Relative to an open key; no subkey at all is a new handle to the same key.
    HKEY alpha = scratch.Open("Alpha");
    HKEY beta = nullptr;
    CHECK_EQ(ERROR_SUCCESS, RegOpenKeyExW(alpha, TEXT("Beta"), 0, KEY_READ, &beta));
    // Null and the empty string are both tried. Each turn opens from `beta` again, so the second
    // turn also shows that closing the first `same` left `beta` open.
    for (LPCWSTR none : {static_cast<LPCWSTR>(nullptr), TEXT("")}) {
        HKEY same = nullptr;
        CHECK_EQ(ERROR_SUCCESS, RegOpenKeyExW(beta, none, 0, KEY_READ, &same));
        CHECK(same != beta && same != nullptr);
        CHECK_EQ(ERROR_SUCCESS,
                 RegQueryValueExW(same, TEXT("Mark"), nullptr, nullptr, nullptr, nullptr));
        RegCloseKey(same);
    }
    RegCloseKey(beta);
    RegCloseKey(alpha);
}

CE_DIFFERENCE_CASE(Registry, LeadingBackslash,
                   "Windows CE documentation: RegCreateKeyEx and RegOpenKeyEx: a subkey name is "
                   "not to begin with a backslash, which leaves one undefined; the phone takes it "
                   "as naming the same key, as the program's paths need, where desktop Windows "
                   "refuses it with ERROR_BAD_PATHNAME") {
    ScratchKey scratch("LeadingBackslash", Paths({"Made"}));
    // Gives \Software\QuorvelConformance\LeadingBackslash\Made, an otherwise ordinary path from
    // the root.
    const Text path = Wide("\\") + scratch.Path("Made");
    HKEY key = kNoKey;
    DWORD disposition = 0xFFFF;
    // Creating comes before opening: where the leading backslash is accepted, the open below has a
    // key to find. Both results are kept and judged afterwards by platform.
    const LONG created = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                         KEY_ALL_ACCESS, nullptr, &key, &disposition);
    HKEY opened = kNoKey;
    const LONG open = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &opened);
    if (conformance::OnDevice()) {
        CHECK_EQ(ERROR_SUCCESS, created);
        CHECK_EQ(REG_CREATED_NEW_KEY, disposition);
        CHECK_EQ(ERROR_SUCCESS, open);
        CHECK(scratch.Exists("Made"));
        RegCloseKey(key);
        RegCloseKey(opened);
    } else {
        // Where the path is refused both results are null, so this branch has no handles to close;
        // the disposition keeps its preset.
        CHECK_EQ(ERROR_BAD_PATHNAME, created);
        CHECK(key == nullptr);
        CHECK_EQ(0xFFFFu, disposition);
        CHECK_EQ(ERROR_BAD_PATHNAME, open);
        CHECK(opened == nullptr);
        CHECK(!scratch.Exists("Made"));
    }
}

CONFORMANCE_CASE(Registry, OpenKeyFindsKeysButNeverMakesThem) {
    ScratchKey scratch("Open");
    HKEY key = kNoKey;
    // The preset handle has to become null, and looking must not have made the key.
    CHECK_EQ(ERROR_FILE_NOT_FOUND,
             RegOpenKeyExW(scratch.key(), TEXT("Missing"), 0, KEY_READ, &key));
    CHECK(key == nullptr);
    CHECK(!scratch.Exists("Missing"));
    // The key is missing too, yet the answer is not ERROR_FILE_NOT_FOUND: the null result pointer
    // decides first.
    CHECK_EQ(ERROR_INVALID_PARAMETER,
             RegOpenKeyExW(scratch.key(), TEXT("Missing"), 0, KEY_READ, nullptr));
    key = kNoKey;
    CHECK_EQ(ERROR_INVALID_HANDLE, RegOpenKeyExW(kNoKey, TEXT("Missing"), 0, KEY_READ, &key));
    CHECK(key == nullptr);
}

CONFORMANCE_CASE(Registry, RootsAreNamedByTheLow32BitsOfTheirHandles) {
    ScratchKey scratch("Roots");
    // Written through the scratch handle and looked up below through the other form of the root,
    // so that finding it proves both reach one key.
    REQUIRE_EQ(ERROR_SUCCESS, SetDword(scratch.key(), TEXT("Mark"), 1));
    // The headers widen HKEY_CURRENT_USER with its sign; zero-extended it names the same root.
    const auto zeroExtended = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
    HKEY key = nullptr;
    // Path("") ends in a backslash, so this open also relies on trailing backslashes being
    // ignored.
    REQUIRE_EQ(ERROR_SUCCESS,
               RegOpenKeyExW(zeroExtended, scratch.Path("").c_str(), 0, KEY_READ, &key));
    CHECK_EQ(ERROR_SUCCESS,
             RegQueryValueExW(key, TEXT("Mark"), nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);
}

CONFORMANCE_CASE(Registry, QueryReportsSizeAndTypeAndLeavesTooSmallBuffersAlone) {
    ScratchKey scratch("Query");
    // Nine characters and the terminator make 10 units, the 20 bytes expected below.
    REQUIRE_EQ(ERROR_SUCCESS, SetText(scratch.key(), TEXT("Text"), "*default*"));
    REQUIRE_EQ(ERROR_SUCCESS, SetDword(scratch.key(), TEXT("Word"), 7));
    HKEY key = scratch.Open("");
    BYTE buffer[64];
    std::memset(buffer, 0xCC, sizeof buffer);
    DWORD type = 0xDEAD;
    // Half of what is needed. The call fails but still reports the full size, 20, and the type, so
    // a caller can make room and ask again.
    DWORD size = 10;
    CHECK_EQ(ERROR_MORE_DATA, RegQueryValueExW(key, TEXT("Text"), nullptr, &type, buffer, &size));
    CHECK_EQ(20u, size);
    CHECK_EQ(REG_SZ, type);
    bool untouched = true;
    // All 64 bytes are looked at, so even a partial copy of the first 10 would show.
    for (BYTE b : buffer) untouched = untouched && b == 0xCC;
    CHECK(untouched);

    // Exactly the size needed, in any spelling of the name; nothing after the data is touched.
    size = 20;
    CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(key, TEXT("TEXT"), nullptr, nullptr, buffer, &size));
    CHECK_EQ(20u, size);
    const Text expected = Wide("*default*");
    CHECK_EQ(0, std::memcmp(buffer, expected.c_str(), 20));
    // Index 20 is the first byte past the data; it still holds the fill.
    CHECK_EQ(0xCC, buffer[20]);

    // No buffer: the size and type only; neither asked for: whether the value exists.
    type = 0xDEAD;
    // With no buffer the incoming 64 has no say; it is there to be replaced by 4.
    size = 64;
    CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(key, TEXT("Word"), nullptr, &type, nullptr, &size));
    CHECK_EQ(REG_DWORD, type);
    CHECK_EQ(4u, size);
    CHECK_EQ(ERROR_SUCCESS,
             RegQueryValueExW(key, TEXT("Word"), nullptr, nullptr, nullptr, nullptr));

    // A missing value changes nothing.
    type = 0xDEAD;
    // Set back because the query above left 4 here, so the check below compares against a value
    // known to be set for this call.
    size = 64;
    CHECK_EQ(ERROR_FILE_NOT_FOUND,
             RegQueryValueExW(key, TEXT("Missing"), nullptr, &type, buffer, &size));
    CHECK_EQ(0xDEADu, type);
    CHECK_EQ(64u, size);

    // The reserved argument must be null; a pointer to a zero is refused too.
    DWORD reserved = 0;
    CHECK_EQ(ERROR_INVALID_PARAMETER,
             RegQueryValueExW(key, TEXT("Text"), &reserved, &type, buffer, &size));
    // A buffer without a size is refused, whereas leaving out both was accepted above.
    CHECK_EQ(ERROR_INVALID_PARAMETER,
             RegQueryValueExW(key, TEXT("Text"), nullptr, &type, buffer, nullptr));
    CHECK_EQ(ERROR_INVALID_HANDLE,
             RegQueryValueExW(kNoKey, TEXT("Text"), nullptr, &type, buffer, &size));
    RegCloseKey(key);
}

CONFORMANCE_CASE(Registry, NullAndEmptyValueNamesAreTheDefaultValue) {
    ScratchKey scratch("DefaultValue");
    // Written under the empty name and read under null, then the other way round. The second write
    // stores 4 instead of 3, so the last read cannot pass on the old value.
    REQUIRE_EQ(ERROR_SUCCESS, SetDword(scratch.key(), TEXT(""), 3));
    DWORD word = 0;
    DWORD size = sizeof word;
    CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(scratch.key(), nullptr, nullptr, nullptr,
                                             reinterpret_cast<BYTE*>(&word), &size));
    CHECK_EQ(3u, word);
    REQUIRE_EQ(ERROR_SUCCESS, SetDword(scratch.key(), nullptr, 4));
    size = sizeof word;
    CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(scratch.key(), TEXT(""), nullptr, nullptr,
                                             reinterpret_cast<BYTE*>(&word), &size));
    CHECK_EQ(4u, word);
}

CE_DIFFERENCE_CASE(Registry, AccessMasks,
                   "Windows CE documentation: RegOpenKeyEx and RegCreateKeyEx: samDesired is not "
                   "supported (to be set to 0), so a key handle allows every operation whatever "
                   "its mask; desktop Windows wants KEY_QUERY_VALUE to query and KEY_SET_VALUE to "
                   "set or delete a value, and answers ERROR_ACCESS_DENIED otherwise") {
    ScratchKey scratch("AccessMasks");
    // Among them the masks of the program's settings code: 1 to read, KEY_READ to delete a
    // value, KEY_WRITE to make the path.
    const REGSAM masks[] = {KEY_QUERY_VALUE,        KEY_READ,   KEY_SET_VALUE, KEY_WRITE,
                            KEY_ALL_ACCESS,         0x80000000,  // GENERIC_READ
                            KEY_ENUMERATE_SUB_KEYS, 0};
    for (REGSAM mask : masks) {
        // Written anew each round through the scratch key's full-access handle, because a round
        // whose mask permits it deletes the value.
        REQUIRE_EQ(ERROR_SUCCESS, SetDword(scratch.key(), TEXT("Probe"), 1));
        HKEY key = nullptr;
        REQUIRE_EQ(ERROR_SUCCESS,
                   RegOpenKeyExW(HKEY_CURRENT_USER, scratch.Path("").c_str(), 0, mask, &key));
        // Asked before the deletion below, after which the answer would be about a missing value
        // and not about the mask. The three results are collected first and judged together.
        const LONG query = RegQueryValueExW(key, TEXT("Probe"), nullptr, nullptr, nullptr, nullptr);
        const LONG set = SetDword(key, TEXT("Set"), 2);
        const LONG erase = RegDeleteValueW(key, TEXT("Probe"));
        RegCloseKey(key);
        // KEY_READ contains the KEY_QUERY_VALUE bit and KEY_WRITE the KEY_SET_VALUE bit.
        // GENERIC_READ has neither bit itself but stands for reading, so it is tested separately.
        // On desktop Windows KEY_WRITE thus gives reads = false and writes = true, and a mask of 0
        // gives false for both.
        const bool reads =
            conformance::OnDevice() || (mask & KEY_QUERY_VALUE) != 0 || (mask & 0x80000000) != 0;
        const bool writes = conformance::OnDevice() || (mask & KEY_SET_VALUE) != 0;
        bool right = CHECK_EQ(reads ? ERROR_SUCCESS : ERROR_ACCESS_DENIED, query);
        // &= does not short-circuit, so all three checks run and report even after one has failed.
        right &= CHECK_EQ(writes ? ERROR_SUCCESS : ERROR_ACCESS_DENIED, set);
        right &= CHECK_EQ(writes ? ERROR_SUCCESS : ERROR_ACCESS_DENIED, erase);
        if (!right) {
            // The checks sit in a loop and their own failures do not say which mask was in use, so
            // it is added here.
            conformance::Fail(__FILE__, __LINE__,
                              "(the failures above are of mask " + conformance::Show(mask) + ")");
        }
    }
    // A key made for reading: the same.
    HKEY key = nullptr;
    // The key exists already, so this call opens it. The mask is expected to bind the handle just
    // as it does with RegOpenKeyExW.
    REQUIRE_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, scratch.Path("").c_str(), 0,
                                              nullptr, 0, KEY_READ, nullptr, &key, nullptr));
    CHECK_EQ(conformance::OnDevice() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED,
             SetDword(key, TEXT("Set"), 3));
    RegCloseKey(key);
}

CONFORMANCE_CASE(Registry, SetValueStoresExactlyTheBytesGiven) {
    ScratchKey scratch("SetValue");
    HKEY key = scratch.key();
    // The zero at the end has to be stored and counted like any other byte.
    const BYTE bytes[] = {0x01, 0xAB, 0x00};
    CHECK_EQ(ERROR_SUCCESS, RegSetValueExW(key, TEXT("Bytes"), 0, REG_BINARY, bytes, 3));
    // A null pointer is fine with a size of 0 and makes an empty value; with a size of 4 there is
    // nothing to read from, and the call fails. Further down the first is found with size 0 and
    // the second is not found at all.
    CHECK_EQ(ERROR_SUCCESS, RegSetValueExW(key, TEXT("Nothing"), 0, REG_BINARY, nullptr, 0));
    CHECK_EQ(kErrorNoAccess, RegSetValueExW(key, TEXT("Unreadable"), 0, REG_BINARY, nullptr, 4));
    CHECK_EQ(ERROR_INVALID_HANDLE, RegSetValueExW(kNoKey, TEXT("Bytes"), 0, REG_BINARY, bytes, 3));
    // Replacing a value may change its type.
    CHECK_EQ(ERROR_SUCCESS, SetText(key, TEXT("Changes"), "text"));
    // The other spelling must replace the value and not add a second one: the read at the end asks
    // for "Changes" and expects this number and type.
    CHECK_EQ(ERROR_SUCCESS, SetDword(key, TEXT("CHANGES"), 0x01020304));

    BYTE buffer[8];
    std::memset(buffer, 0xCC, sizeof buffer);
    DWORD type = 0;
    DWORD size = sizeof buffer;
    CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(key, TEXT("Bytes"), nullptr, &type, buffer, &size));
    CHECK_EQ(REG_BINARY, type);
    CHECK_EQ(3u, size);
    CHECK_EQ(0, std::memcmp(buffer, bytes, 3));
    // The byte after the three stored ones keeps its fill.
    CHECK_EQ(0xCC, buffer[3]);
    // The query before left 3 here; each query needs the buffer's full size again.
    size = sizeof buffer;
    CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(key, TEXT("Nothing"), nullptr, &type, buffer, &size));
    CHECK_EQ(REG_BINARY, type);
    CHECK_EQ(0u, size);
    CHECK_EQ(ERROR_FILE_NOT_FOUND,
             RegQueryValueExW(key, TEXT("Unreadable"), nullptr, nullptr, nullptr, nullptr));
    DWORD word = 0;
    size = sizeof word;
    CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(key, TEXT("Changes"), nullptr, &type,
                                             reinterpret_cast<BYTE*>(&word), &size));
    CHECK_EQ(REG_DWORD, type);
    CHECK_EQ(0x01020304u, word);
}

CE_DIFFERENCE_CASE(Registry, SizeLimits,
                   "Windows CE documentation: Data Types for Registry Values, size limits: key "
                   "and value names up to 255 characters, data up to 4 KB, keys nested up to 16 "
                   "deep; desktop Windows takes more of each") {
    std::vector<Text> deep;
    Text chain;
    // Builds D, D\D, D\D\D and so on, each one level deeper than the last. That is parents before
    // children, as ScratchKey wants; deep[12] has 13 names and deep[13] has 14.
    for (int i = 0; i < 14; ++i) {
        chain += chain.empty() ? Wide("D") : Wide("\\D");
        deep.push_back(chain);
    }
    // One character over the limit of 255. It serves both as a value name and as a key name.
    const Text longName(256, static_cast<WCHAR>('n'));
    std::vector<Text> below = deep;
    // Listed for cleanup, since the key is really made where the limit does not apply.
    below.push_back(longName);
    // Software\QuorvelConformance\SizeLimits is 3 deep: 14 more make 17.
    ScratchKey scratch("SizeLimits", below);
    // The one answer expected of every call here that goes over a limit; calls exactly at a limit
    // must succeed on both platforms.
    const LONG expected = conformance::OnDevice() ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // Static, so it starts as zeros and takes no stack. Only its length matters: 4096 bytes are at
    // the limit and 4097 are one over.
    static BYTE big[4097];
    CHECK_EQ(ERROR_SUCCESS, RegSetValueExW(scratch.key(), TEXT("Most"), 0, REG_BINARY, big, 4096));
    CHECK_EQ(expected, RegSetValueExW(scratch.key(), TEXT("Big"), 0, REG_BINARY, big, 4097));
    // One byte of data, so that the name is the only thing over a limit.
    CHECK_EQ(expected, RegSetValueExW(scratch.key(), longName.c_str(), 0, REG_BINARY, big, 1));
    HKEY key = nullptr;
    CHECK_EQ(expected, RegCreateKeyExW(scratch.key(), longName.c_str(), 0, nullptr, 0,
                                       KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
    // Set back to null, so that a refused call cannot leave the handle just closed here to be
    // closed again.
    key = nullptr;
    // 3 levels and 13 more make 16, the deepest allowed. The missing levels between are made by
    // the same call.
    CHECK_EQ(ERROR_SUCCESS, RegCreateKeyExW(scratch.key(), deep[12].c_str(), 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
    key = nullptr;
    // One level more, 17 in all. Its parents exist by now, so only the last key is at issue.
    CHECK_EQ(expected, RegCreateKeyExW(scratch.key(), deep[13].c_str(), 0, nullptr, 0,
                                       KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
}

CONFORMANCE_CASE(Registry, CloseKeyClosesOnceAndNeverTheRoots) {
    ScratchKey scratch("Close");
    // A handle of the case's own: closing scratch.key() here would leave the destructor a handle
    // that is already closed.
    HKEY key = scratch.Open("");
    REQUIRE(key != nullptr);
    CHECK_EQ(ERROR_SUCCESS, RegCloseKey(key));
    CHECK_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));
    // A closed handle is refused for use as well as for a second close.
    CHECK_EQ(ERROR_INVALID_HANDLE,
             RegQueryValueExW(key, TEXT("X"), nullptr, nullptr, nullptr, nullptr));
    CHECK_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_CURRENT_USER));
    CHECK_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_LOCAL_MACHINE));
    HKEY again = nullptr;  // the root still works after its "close"
    CHECK_EQ(ERROR_SUCCESS,
             RegOpenKeyExW(HKEY_CURRENT_USER, scratch.Path("").c_str(), 0, KEY_READ, &again));
    RegCloseKey(again);
    CHECK_EQ(ERROR_INVALID_HANDLE, RegCloseKey(kNoKey));
    // Any handle of the process goes, a key or not.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    CHECK_EQ(ERROR_SUCCESS, RegCloseKey(static_cast<HKEY>(mutex)));
    // Cleared so that the error read below can only come from the CloseHandle call, whose failure
    // shows that RegCloseKey really closed the mutex.
    SetLastError(0);
    CHECK_EQ(FALSE, CloseHandle(mutex));
    CHECK_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

CE_DIFFERENCE_CASE(Registry, DeleteKeyWithSubkeys,
                   "Windows CE documentation: RegDeleteKey (Windows CE 5.0): deletes the named "
                   "key with all of its subkeys; desktop Windows deletes only a key without "
                   "subkeys and answers ERROR_ACCESS_DENIED otherwise") {
    // All three levels are listed, because on desktop Windows the whole tree is still there when
    // the case ends.
    ScratchKey scratch("DeleteTree", Paths({"Top", "Top\\Sub", "Top\\Sub\\Deep"}));
    HKEY deep = nullptr;
    // Kept open across the deletion, to see what becomes of a handle to a key far below the
    // deleted one.
    REQUIRE_EQ(ERROR_SUCCESS, RegCreateKeyExW(scratch.key(), TEXT("Top\\Sub\\Deep"), 0, nullptr, 0,
                                              KEY_ALL_ACCESS, nullptr, &deep, nullptr));
    REQUIRE_EQ(ERROR_SUCCESS, SetDword(deep, TEXT("Value"), 1));
    // The lower-case name also shows that deleting ignores case.
    const LONG deleted = RegDeleteKeyW(scratch.key(), TEXT("top"));
    if (conformance::OnDevice()) {
        CHECK_EQ(ERROR_SUCCESS, deleted);
        CHECK(!scratch.Exists("Top"));
        // The handle reports its key as deleted, so the deletion went down to the deepest level
        // and did not merely unlink Top.
        CHECK_EQ(kErrorKeyDeleted, SetDword(deep, TEXT("Value"), 2));
    } else {
        CHECK_EQ(ERROR_ACCESS_DENIED, deleted);
        CHECK(scratch.Exists("Top\\Sub\\Deep"));
        // The refused deletion must leave the tree usable, not half removed: the deepest key still
        // takes a write.
        CHECK_EQ(ERROR_SUCCESS, SetDword(deep, TEXT("Value"), 2));
    }
    RegCloseKey(deep);
}

CONFORMANCE_CASE(Registry, DeleteKeyOfALeaf) {
    ScratchKey scratch("DeleteLeaf", Paths({"Leaf", "Self"}));
    HKEY leaf = nullptr;
    REQUIRE_EQ(ERROR_SUCCESS, RegCreateKeyExW(scratch.key(), TEXT("Leaf"), 0, nullptr, 0,
                                              KEY_ALL_ACCESS, nullptr, &leaf, nullptr));
    // `leaf` is still open at this point; an open handle does not prevent the deletion.
    CHECK_EQ(ERROR_SUCCESS, RegDeleteKeyW(scratch.key(), TEXT("LEAF")));
    CHECK(!scratch.Exists("Leaf"));
    // A handle to a deleted key still closes, and says so when used.
    CHECK_EQ(kErrorKeyDeleted,
             RegQueryValueExW(leaf, TEXT("X"), nullptr, nullptr, nullptr, nullptr));
    CHECK_EQ(kErrorKeyDeleted, SetDword(leaf, TEXT("X"), 1));
    CHECK_EQ(ERROR_SUCCESS, RegCloseKey(leaf));
    CHECK_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyW(scratch.key(), TEXT("Leaf")));
    // A path whose parent is missing gets the same answer as a missing leaf.
    CHECK_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyW(scratch.key(), TEXT("Missing\\Sub")));
    CHECK_EQ(ERROR_INVALID_HANDLE, RegDeleteKeyW(kNoKey, TEXT("Leaf")));
    // Null and empty differ here, although RegOpenKeyExW takes both as the key itself: null is
    // refused, while the empty name below deletes.
    CHECK_EQ(ERROR_INVALID_PARAMETER, RegDeleteKeyW(scratch.key(), nullptr));
    // An empty name deletes the key the handle is open on.
    HKEY self = nullptr;
    REQUIRE_EQ(ERROR_SUCCESS, RegCreateKeyExW(scratch.key(), TEXT("Self"), 0, nullptr, 0,
                                              KEY_ALL_ACCESS, nullptr, &self, nullptr));
    CHECK_EQ(ERROR_SUCCESS, RegDeleteKeyW(self, TEXT("")));
    CHECK(!scratch.Exists("Self"));
    // Its key is gone, but the handle still has to be closed.
    RegCloseKey(self);
}

CONFORMANCE_CASE(Registry, DeleteValueOnceInAnySpelling) {
    ScratchKey scratch("DeleteValue");
    REQUIRE_EQ(ERROR_SUCCESS, SetDword(scratch.key(), TEXT("Value"), 1));
    // Left alone by the deletions below; the last check finds it, so deleting removes just the
    // value named.
    REQUIRE_EQ(ERROR_SUCCESS, SetDword(scratch.key(), TEXT("Other"), 2));
    CHECK_EQ(ERROR_SUCCESS, RegDeleteValueW(scratch.key(), TEXT("VALUE")));
    CHECK_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(scratch.key(), TEXT("Value")));
    CHECK_EQ(ERROR_INVALID_HANDLE, RegDeleteValueW(kNoKey, TEXT("Other")));
    CHECK_EQ(ERROR_SUCCESS,
             RegQueryValueExW(scratch.key(), TEXT("Other"), nullptr, nullptr, nullptr, nullptr));
}

// Text whose given size leaves out the terminator: it is stored with it when it follows the
// given characters, and a query ends unterminated text with one where the buffer has room,
// counting only the stored bytes.
CONFORMANCE_CASE(Registry, TextSizesAndTerminators) {
    ScratchKey scratch("TextSizes");
    HKEY key = scratch.key();
    // The two texts differ in what follows the first three characters: a zero in `abc`, a 'd' in
    // `abcd`. Passing 6 bytes of either gives "abc" without a terminator.
    const WCHAR abc[] = {'a', 'b', 'c', 0};
    const WCHAR abcd[] = {'a', 'b', 'c', 'd', 0};
    struct Case {
        DWORD type;
        const WCHAR* text;
        // This and the two sizes after it are in bytes, not characters.
        DWORD givenSize;
        DWORD storedSize;
        DWORD bufferSize;
        bool terminatorWritten;  // a zero unit after the stored bytes
    };
    // With `abc` and 6 bytes given, the next unit is zero, so 8 are stored. With `abcd` the next
    // unit is 'd', so 6 are stored, and the query adds a zero if the buffer holds 8 or more, but
    // not if it holds exactly 6. REG_BINARY gets neither treatment.
    const Case cases[] = {
        {REG_SZ, abc, 6, 8, 16, false},       {REG_EXPAND_SZ, abc, 6, 8, 16, false},
        {REG_SZ, abc, 8, 8, 16, false},       {REG_SZ, abcd, 6, 6, 16, true},
        {REG_EXPAND_SZ, abcd, 6, 6, 8, true}, {REG_SZ, abcd, 6, 6, 6, false},
        {REG_BINARY, abc, 6, 6, 16, false},
    };
    for (const Case& c : cases) {
        // Each row overwrites the same value, so type and size must change with it.
        CHECK_EQ(ERROR_SUCCESS, RegSetValueExW(key, TEXT("Text"), 0, c.type,
                                               reinterpret_cast<const BYTE*>(c.text), c.givenSize));
        // Asked without a buffer first, which gives the stored size alone; the second query must
        // report the same number even when it writes a terminator.
        DWORD size = 0;
        CHECK_EQ(ERROR_SUCCESS,
                 RegQueryValueExW(key, TEXT("Text"), nullptr, nullptr, nullptr, &size));
        CHECK_EQ(c.storedSize, size);
        WCHAR buffer[8];
        std::memset(buffer, 0xCC, sizeof buffer);
        // The buffer is really 16 bytes; telling the call 6 or 8 makes it seem smaller, while the
        // unit beyond can still be inspected.
        size = c.bufferSize;
        DWORD type = 0;
        CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(key, TEXT("Text"), nullptr, &type,
                                                 reinterpret_cast<BYTE*>(buffer), &size));
        CHECK_EQ(c.type, type);
        CHECK_EQ(c.storedSize, size);
        // The first 6 bytes are "abc" in every row, whatever the stored size.
        CHECK_EQ(0, std::memcmp(buffer, c.text, 6));
        // The first unit past the stored bytes: 6 bytes give index 3 and 8 give index 4. It must
        // be the added zero or still the fill, two bytes of 0xCC read as 0xCCCC.
        const std::size_t after = c.storedSize / sizeof(WCHAR);
        CHECK_EQ(c.terminatorWritten ? 0u : 0xCCCCu, static_cast<unsigned>(buffer[after]));
    }
}
