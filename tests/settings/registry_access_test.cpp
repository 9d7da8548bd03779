#include "settings/registry_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "sim/text/event_names.h"
#include "support/device_test.h"
#include "support/in_program.h"
#include "support/registry_bytes.h"
#include "support/scratch_dir.h"

// The error hook's messages. This definition takes the place of the program's own, which does
// nothing; the program library keeps its definition alone in one file for that reason.
namespace {
std::mutex loggedMutex;
std::vector<std::u16string> logged;
}  // namespace

void RegistryAccess::LogError(LPCWSTR message) {
    std::lock_guard lock(loggedMutex);
    logged.emplace_back(message);
}

namespace {

using quorvel_test::DwordBytes;
using quorvel_test::TextBytes;
using sim::kRootCurrentUser;

// The path as the program passes it, and as the driver names the same key.
const WCHAR kPath[] = u"\\Quorvel\\Test";
const std::u16string kKey = u"Quorvel\\Test";

const std::u16string kCreateMessage = u"CreateRegistryPath - RegCreateKeyEx";

std::vector<std::u16string> TakeLogged() {
    std::lock_guard lock(loggedMutex);
    std::vector<std::u16string> messages = std::move(logged);
    logged.clear();
    return messages;
}

class RegistryAccessTest : public ::testing::Test {
  protected:
    // Runs `body` in the program; gives the messages it logged.
    std::vector<std::u16string> Run(const std::function<void()>& body) {
        TakeLogged();
        pid_ = quorvel_test::RunInProgram(driver_, body);
        return TakeLogged();
    }
    // Keys that the last run opened or created and did not close, by handle.
    std::multiset<std::string> OpenKeysLeft() const {
        std::multiset<std::string> open;
        for (const char* function : {"RegOpenKeyExW", "RegCreateKeyExW"}) {
            for (const sim::TraceEntry& entry : driver_.Trace(pid_, function)) {
                const std::size_t arrow = entry.detail.find(" -> ");
                if (arrow != std::string::npos) open.insert(entry.detail.substr(arrow + 4));
            }
        }
        for (const sim::TraceEntry& entry : driver_.Trace(pid_, "RegCloseKey")) {
            const auto it = open.find(entry.detail);
            if (it != open.end()) open.erase(it);
        }
        return open;
    }

    void SeedValues() {
        ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, kKey, u"Text", u"*default*"));
        ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, kKey, u"Char", u"a"));
        ASSERT_TRUE(
            driver_.SetRegistryValue(kRootCurrentUser, kKey, u"Word", REG_DWORD, DwordBytes(7)));
        ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, kKey + u"\\Sub", u"X", u"x"));
    }

    quorvel_test::ScratchDir state_;
    sim::Driver driver_{sim::DriverOptions{"qvga", state_.path(), sim::QuorvelProgram()}};
    std::uint32_t pid_ = 0;
};

// --- The failure table: each failure gives exactly its one message -------------------------

struct FailureCase {
    const char* name;
    const char* failing;  // the operation made to fail; null: the stored data make it fail
    std::function<bool(RegistryAccess&)> call;
    std::u16string message;
    std::size_t notifications;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

bool CreatePathAndClose(RegistryAccess& registry) {
    HKEY key = nullptr;
    if (!registry.CreateRegistryPath(HKEY_CURRENT_USER, kPath, &key)) return false;
    RegCloseKey(key);
    return true;
}

bool ReadString(RegistryAccess& registry, const WCHAR* name) {
    WCHAR buffer[50] = {};
    return registry.GetRegistryString(HKEY_CURRENT_USER, kPath, name, buffer, 50);
}

bool ReadBoolean(RegistryAccess& registry, const WCHAR* name) {
    bool value = false;
    return registry.GetRegistryBoolean(HKEY_CURRENT_USER, kPath, name, &value);
}

bool ReadDword(RegistryAccess& registry, const WCHAR* name) {
    DWORD value = 0;
    return registry.GetRegistryDword(HKEY_CURRENT_USER, kPath, name, &value);
}

bool FindValue(RegistryAccess& registry, const WCHAR* name) {
    DWORD type = 0;
    DWORD size = 0;
    return registry.FindRegistryValue(HKEY_CURRENT_USER, kPath, name, &type, &size);
}

const FailureCase kFailures[] = {
    {"CreatePath", "RegCreateKeyExW", CreatePathAndClose, kCreateMessage, 0},
    {"StringCreate", "RegCreateKeyExW",
     [](RegistryAccess& r) { return r.SetRegistryString(HKEY_CURRENT_USER, kPath, u"New", u"t"); },
     kCreateMessage, 0},
    {"StringSet", "RegSetValueExW",
     [](RegistryAccess& r) { return r.SetRegistryString(HKEY_CURRENT_USER, kPath, u"New", u"t"); },
     u"SetRegistryString - RegSetValueEx", 1},
    {"BooleanCreate", "RegCreateKeyExW",
     [](RegistryAccess& r) { return r.SetRegistryBoolean(HKEY_CURRENT_USER, kPath, u"New", true); },
     kCreateMessage, 0},
    {"BooleanSet", "RegSetValueExW",
     [](RegistryAccess& r) { return r.SetRegistryBoolean(HKEY_CURRENT_USER, kPath, u"New", true); },
     u"SetRegistryBoolean - RegSetValueEx", 1},
    {"DwordCreate", "RegCreateKeyExW",
     [](RegistryAccess& r) { return r.SetRegistryDword(HKEY_CURRENT_USER, kPath, u"New", 5); },
     kCreateMessage, 0},
    {"DwordSet", "RegSetValueExW",
     [](RegistryAccess& r) { return r.SetRegistryDword(HKEY_CURRENT_USER, kPath, u"New", 5); },
     u"Error Set", 1},
    {"GetStringOpen", "RegOpenKeyExW", [](RegistryAccess& r) { return ReadString(r, u"Text"); },
     u"GetRegistryString - RegOpenKeyEx", 0},
    {"GetStringQuery", "RegQueryValueExW", [](RegistryAccess& r) { return ReadString(r, u"Text"); },
     u"GetRegistryString - RegQueryValueEx", 0},
    {"GetStringType", nullptr, [](RegistryAccess& r) { return ReadString(r, u"Word"); },
     u"GetRegistryString: ERROR: invalid registry key type", 0},
    {"GetBooleanOpen", "RegOpenKeyExW", [](RegistryAccess& r) { return ReadBoolean(r, u"Word"); },
     u"GetRegistryBoolean - RegOpenKeyEx", 0},
    {"GetBooleanQuery", "RegQueryValueExW",
     [](RegistryAccess& r) { return ReadBoolean(r, u"Word"); },
     u"GetRegistryBoolean - RegQueryValueEx", 0},
    {"GetBooleanType", nullptr, [](RegistryAccess& r) { return ReadBoolean(r, u"Char"); },
     u"GetRegistryBoolean - ERROR: invalid registry key type", 0},
    {"GetDwordOpen", "RegOpenKeyExW", [](RegistryAccess& r) { return ReadDword(r, u"Word"); },
     u"GetRegistryDword - RegOpenKeyEx", 0},
    {"GetDwordQuery", "RegQueryValueExW", [](RegistryAccess& r) { return ReadDword(r, u"Word"); },
     u"GetRegistryDword - RegQueryValueEx", 0},
    {"GetDwordType", nullptr, [](RegistryAccess& r) { return ReadDword(r, u"Char"); },
     u"GetRegistryDword - ERROR: invalid registry key type", 0},
    {"FindValueOpen", "RegOpenKeyExW", [](RegistryAccess& r) { return FindValue(r, u"Text"); },
     u"FindRegistryValue - RegOpenKeyEx", 0},
    {"FindValueQuery", "RegQueryValueExW", [](RegistryAccess& r) { return FindValue(r, u"Text"); },
     u"FindRegistryValue - RegQueryValueEx", 0},
    {"DeleteKey", "RegDeleteKeyW",
     [](RegistryAccess& r) { return r.DeleteKey(HKEY_CURRENT_USER, u"\\Quorvel\\Test\\Sub"); },
     u"DeleteKey - RegDeleteKeyW", 0},
    {"DeleteValueOpen", "RegOpenKeyExW",
     [](RegistryAccess& r) { return r.DeleteValue(HKEY_CURRENT_USER, kPath, u"Text"); },
     u"Deleted Valur", 0},
    {"DeleteValueDelete", "RegDeleteValueW",
     [](RegistryAccess& r) { return r.DeleteValue(HKEY_CURRENT_USER, kPath, u"Text"); },
     u"Deleted Valur", 0},
};

class RegistryAccessFailureTest : public RegistryAccessTest,
                                  public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RegistryAccessFailureTest, GivesItsOneMessageAndClosesWhatItOpened) {
    const FailureCase& c = GetParam();
    SeedValues();
    if (c.failing != nullptr) driver_.InjectFault(sim::FaultSpec{c.failing});
    bool result = true;
    const std::vector<std::u16string> messages = Run([&] {
        RegistryAccess registry;
        result = c.call(registry);
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(messages, std::vector<std::u16string>{c.message});
    EXPECT_EQ(driver_.SettingsChangeCount(), c.notifications);
    EXPECT_TRUE(OpenKeysLeft().empty()) << "every key it opened is closed";
    // Nothing was written or deleted.
    EXPECT_TRUE(driver_.Events(sim::events::kRegistryWrite).empty());
    EXPECT_TRUE(driver_.Events(sim::events::kRegistryDelete).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RegistryAccessFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Success: no message, and the notification from every create and every write ------------

struct SuccessCase {
    const char* name;
    std::function<bool(RegistryAccess&)> call;
    std::size_t notifications;
};

void PrintTo(const SuccessCase& c, std::ostream* out) {
    *out << c.name;
}

const SuccessCase kSuccesses[] = {
    {"CreatePath", CreatePathAndClose, 1},
    {"String",
     [](RegistryAccess& r) { return r.SetRegistryString(HKEY_CURRENT_USER, kPath, u"New", u"t"); },
     2},
    {"Boolean",
     [](RegistryAccess& r) { return r.SetRegistryBoolean(HKEY_CURRENT_USER, kPath, u"New", true); },
     2},
    {"Dword",
     [](RegistryAccess& r) { return r.SetRegistryDword(HKEY_CURRENT_USER, kPath, u"New", 5); }, 2},
    {"GetString", [](RegistryAccess& r) { return ReadString(r, u"Text"); }, 0},
    {"GetBoolean", [](RegistryAccess& r) { return ReadBoolean(r, u"Word"); }, 0},
    {"GetDword", [](RegistryAccess& r) { return ReadDword(r, u"Word"); }, 0},
    {"FindValue", [](RegistryAccess& r) { return FindValue(r, u"Text"); }, 0},
    {"DeleteKey",
     [](RegistryAccess& r) { return r.DeleteKey(HKEY_CURRENT_USER, u"\\Quorvel\\Test\\Sub"); }, 0},
    {"DeleteValue",
     [](RegistryAccess& r) { return r.DeleteValue(HKEY_CURRENT_USER, kPath, u"Text"); }, 0},
};

class RegistryAccessSuccessTest : public RegistryAccessTest,
                                  public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(RegistryAccessSuccessTest, LogsNothingAndNotifiesAfterCreatesAndWrites) {
    const SuccessCase& c = GetParam();
    SeedValues();
    bool result = false;
    const std::vector<std::u16string> messages = Run([&] {
        RegistryAccess registry;
        result = c.call(registry);
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(driver_.SettingsChangeCount(), c.notifications);
    for (const sim::DeviceEvent& event : driver_.Events(sim::events::kSettingsChange)) {
        EXPECT_EQ(event.Int("wparam"), 242);
    }
    EXPECT_TRUE(OpenKeysLeft().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RegistryAccessSuccessTest, ::testing::ValuesIn(kSuccesses),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The platform calls: masks, the class, and where the notifications go ---------------

struct CallsCase {
    const char* name;
    std::function<bool(RegistryAccess&)> call;
    std::vector<std::string> calls;  // "function: detail", the opened key as "key"
};

void PrintTo(const CallsCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kOpenRead = "RegOpenKeyExW: HKEY_CURRENT_USER, \"\\Quorvel\\Test\", 0x1 -> key";
const std::string kCreate =
    "RegCreateKeyExW: HKEY_CURRENT_USER, \"\\Quorvel\\Test\", \"??\", 0x20006 -> key";
const std::string kNotify = "SendMessageW: desktop, 26, 242, 0";
const std::string kClose = "RegCloseKey: key";

// The trace's detail with each handle of `names` put by its name.
std::string NamedHandles(const std::string& detail,
                         const std::map<std::string, std::string>& names) {
    static const std::regex kHandle("0x[0-9a-f]+");
    std::string out;
    std::size_t done = 0;
    for (auto it = std::sregex_iterator(detail.begin(), detail.end(), kHandle);
         it != std::sregex_iterator(); ++it) {
        const auto name = names.find(it->str());
        out += detail.substr(done, static_cast<std::size_t>(it->position()) - done);
        out += name != names.end() ? name->second : it->str();
        done = static_cast<std::size_t>(it->position() + it->length());
    }
    return out + detail.substr(done);
}

// The create notifies before any value is written; the write notifies once its key is closed.
std::vector<std::string> WriteCalls(const std::string& set) {
    return {kCreate, "GetDesktopWindow: ", kNotify, set, kClose, "GetDesktopWindow: ", kNotify};
}

const CallsCase kCalls[] = {
    {"CreatePath", CreatePathAndClose, {kCreate, "GetDesktopWindow: ", kNotify, kClose}},
    {"String",
     [](RegistryAccess& r) { return r.SetRegistryString(HKEY_CURRENT_USER, kPath, u"New", u"t"); },
     WriteCalls("RegSetValueExW: key, \"New\", 1, 4")},
    {"Boolean",
     [](RegistryAccess& r) { return r.SetRegistryBoolean(HKEY_CURRENT_USER, kPath, u"New", true); },
     WriteCalls("RegSetValueExW: key, \"New\", 4, 4")},
    {"Dword",
     [](RegistryAccess& r) { return r.SetRegistryDword(HKEY_CURRENT_USER, kPath, u"New", 5); },
     WriteCalls("RegSetValueExW: key, \"New\", 4, 4")},
    {"GetString",
     [](RegistryAccess& r) { return ReadString(r, u"Text"); },
     {kOpenRead, "RegQueryValueExW: key, \"Text\", 100", kClose}},
    {"GetBoolean",
     [](RegistryAccess& r) { return ReadBoolean(r, u"Word"); },
     {kOpenRead, "RegQueryValueExW: key, \"Word\", 4", kClose}},
    {"GetDword",
     [](RegistryAccess& r) { return ReadDword(r, u"Word"); },
     {kOpenRead, "RegQueryValueExW: key, \"Word\", 4", kClose}},
    {"FindValue",
     [](RegistryAccess& r) { return FindValue(r, u"Text"); },
     {kOpenRead, "RegQueryValueExW: key, \"Text\", 0", kClose}},
    {"DeleteValue",
     [](RegistryAccess& r) { return r.DeleteValue(HKEY_CURRENT_USER, kPath, u"Text"); },
     {"RegOpenKeyExW: HKEY_CURRENT_USER, \"\\Quorvel\\Test\", 0x20019 -> key",
      "RegDeleteValueW: key, \"Text\"", kClose}},
    {"DeleteKey",
     [](RegistryAccess& r) { return r.DeleteKey(HKEY_CURRENT_USER, u"\\Quorvel\\Test\\Sub"); },
     {"RegDeleteKeyW: HKEY_CURRENT_USER, \"\\Quorvel\\Test\\Sub\""}},
};

class RegistryAccessCallsTest : public RegistryAccessTest,
                                public ::testing::WithParamInterface<CallsCase> {};

// The device grants every access whatever the mask, so only the calls themselves show it.
TEST_P(RegistryAccessCallsTest, PassesTheMaskTheClassAndNotifiesInItsPlace) {
    const CallsCase& c = GetParam();
    SeedValues();
    HWND desktop = nullptr;
    Run([&] {
        desktop = GetDesktopWindow();
        RegistryAccess registry;
        EXPECT_TRUE(c.call(registry));
    });
    const std::set<std::string> registryCalls = {
        "RegOpenKeyExW", "RegCreateKeyExW", "RegQueryValueExW", "RegSetValueExW",  "RegCloseKey",
        "RegDeleteKeyW", "RegDeleteValueW", "SendMessageW",     "GetDesktopWindow"};
    std::map<std::string, std::string> handles = {
        {quorvel_test::Hex(reinterpret_cast<std::uintptr_t>(desktop)), "desktop"}};
    std::vector<std::string> calls;
    bool ownCall = true;  // the body's own GetDesktopWindow comes first
    for (const sim::TraceEntry& entry : driver_.Trace(pid_)) {
        if (registryCalls.count(entry.function) == 0) continue;
        if (std::exchange(ownCall, false) && entry.function == "GetDesktopWindow") continue;
        if (const std::size_t arrow = entry.detail.find(" -> "); arrow != std::string::npos) {
            handles[entry.detail.substr(arrow + 4)] = "key";
        }
        calls.push_back(entry.function + ": " + NamedHandles(entry.detail, handles));
    }
    EXPECT_EQ(calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(Table, RegistryAccessCallsTest, ::testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Stored forms ----------------------------------------------------------------------------

TEST_F(RegistryAccessTest, WritersStoreTheirFormsAndReadersGiveThemBack) {
    Run([] {
        RegistryAccess registry;
        EXPECT_TRUE(registry.SetRegistryString(HKEY_CURRENT_USER, kPath, u"Text", u"abc"));
        EXPECT_TRUE(registry.SetRegistryString(HKEY_CURRENT_USER, kPath, u"Empty", u""));
        EXPECT_TRUE(registry.SetRegistryBoolean(HKEY_CURRENT_USER, kPath, u"True", true));
        EXPECT_TRUE(registry.SetRegistryBoolean(HKEY_CURRENT_USER, kPath, u"False", false));
        EXPECT_TRUE(registry.SetRegistryDword(HKEY_CURRENT_USER, kPath, u"Word", 0xDEADBEEF));
    });
    using Value = sim::RegistryValue;
    EXPECT_EQ(driver_.GetRegistryValue(kRootCurrentUser, kKey, u"Text"),
              (Value{REG_SZ, TextBytes(u"abc")}));
    // The empty text is a value of its own: one zero code unit.
    EXPECT_EQ(driver_.GetRegistryValue(kRootCurrentUser, kKey, u"Empty"), (Value{REG_SZ, {0, 0}}));
    EXPECT_EQ(driver_.GetRegistryValue(kRootCurrentUser, kKey, u"True"),
              (Value{REG_DWORD, DwordBytes(1)}));
    EXPECT_EQ(driver_.GetRegistryValue(kRootCurrentUser, kKey, u"False"),
              (Value{REG_DWORD, DwordBytes(0)}));
    EXPECT_EQ(driver_.GetRegistryValue(kRootCurrentUser, kKey, u"Word"),
              (Value{REG_DWORD, DwordBytes(0xDEADBEEF)}));

    ASSERT_TRUE(driver_.SetRegistryValue(kRootCurrentUser, kKey, u"Two", REG_DWORD, DwordBytes(2)));
    const std::vector<std::u16string> messages = Run([] {
        RegistryAccess registry;
        WCHAR text[50];
        EXPECT_TRUE(registry.GetRegistryString(HKEY_CURRENT_USER, kPath, u"Text", text, 50));
        EXPECT_EQ(std::u16string(text), u"abc");
        bool flag = false;
        EXPECT_TRUE(registry.GetRegistryBoolean(HKEY_CURRENT_USER, kPath, u"True", &flag));
        EXPECT_TRUE(flag);
        EXPECT_TRUE(registry.GetRegistryBoolean(HKEY_CURRENT_USER, kPath, u"False", &flag));
        EXPECT_FALSE(flag);
        // Any nonzero word is true.
        EXPECT_TRUE(registry.GetRegistryBoolean(HKEY_CURRENT_USER, kPath, u"Two", &flag));
        EXPECT_TRUE(flag);
        DWORD word = 0;
        EXPECT_TRUE(registry.GetRegistryDword(HKEY_CURRENT_USER, kPath, u"Word", &word));
        EXPECT_EQ(word, 0xDEADBEEFu);
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(RegistryAccessTest, CapacityFiftyReadsFortyNineCharactersWholeButNotFifty) {
    const std::u16string fortyNine(49, u'n');
    const std::u16string fifty(50, u'f');
    ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, kKey, u"49", fortyNine));
    ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, kKey, u"50", fifty));
    std::u16string read49;
    bool ok49 = false;
    bool ok50 = true;
    WCHAR after50[50];
    for (WCHAR& c : after50) c = u'#';  // no terminator anywhere
    const std::vector<std::u16string> messages = Run([&] {
        RegistryAccess registry;
        WCHAR buffer[50];
        ok49 = registry.GetRegistryString(HKEY_CURRENT_USER, kPath, u"49", buffer, 50);
        read49 = buffer;
        ok50 = registry.GetRegistryString(HKEY_CURRENT_USER, kPath, u"50", after50, 50);
    });
    EXPECT_TRUE(ok49);
    EXPECT_EQ(read49, fortyNine);
    EXPECT_FALSE(ok50);
    EXPECT_EQ(messages, std::vector<std::u16string>{u"GetRegistryString - RegQueryValueEx"});
    EXPECT_EQ(after50[49], 0) << "the buffer still ends as a text";
}

TEST_F(RegistryAccessTest, TextFillingTheWholeBufferWithoutTerminatorIsCut) {
    // 50 code units and no terminator of its own: exactly the 100 bytes on offer.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 50; ++i) bytes.insert(bytes.end(), {0x41, 0x00});
    ASSERT_TRUE(driver_.SetRegistryValue(kRootCurrentUser, kKey, u"Full", REG_SZ, bytes));
    std::u16string read;
    Run([&] {
        RegistryAccess registry;
        WCHAR buffer[50];
        EXPECT_TRUE(registry.GetRegistryString(HKEY_CURRENT_USER, kPath, u"Full", buffer, 50));
        read = buffer;
    });
    EXPECT_EQ(read, std::u16string(49, u'A'));
}

// --- Type mismatches: the type message, or the query message when the data do not fit -------

struct MismatchCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    char reader;  // 'S'tring, 'B'oolean, 'D'word
    std::u16string message;
};

void PrintTo(const MismatchCase& c, std::ostream* out) {
    *out << c.name;
}

const MismatchCase kMismatches[] = {
    {"DwordAsString", REG_DWORD, DwordBytes(1), 'S',
     u"GetRegistryString: ERROR: invalid registry key type"},
    {"EmptyTextAsDword", REG_SZ, TextBytes(u""), 'D',
     u"GetRegistryDword - ERROR: invalid registry key type"},
    {"OneCharacterAsDword", REG_SZ, TextBytes(u"a"), 'D',
     u"GetRegistryDword - ERROR: invalid registry key type"},
    {"TwoCharactersAsDword", REG_SZ, TextBytes(u"ab"), 'D', u"GetRegistryDword - RegQueryValueEx"},
    {"EmptyTextAsBoolean", REG_SZ, TextBytes(u""), 'B',
     u"GetRegistryBoolean - ERROR: invalid registry key type"},
    {"OneCharacterAsBoolean", REG_SZ, TextBytes(u"a"), 'B',
     u"GetRegistryBoolean - ERROR: invalid registry key type"},
    {"TwoCharactersAsBoolean", REG_SZ, TextBytes(u"ab"), 'B',
     u"GetRegistryBoolean - RegQueryValueEx"},
};

class RegistryAccessMismatchTest : public RegistryAccessTest,
                                   public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(RegistryAccessMismatchTest, FailsWithItsMessageLeavingTheOutArgument) {
    const MismatchCase& c = GetParam();
    ASSERT_TRUE(driver_.SetRegistryValue(kRootCurrentUser, kKey, u"V", c.type, c.data));
    bool result = true;
    const std::vector<std::u16string> messages = Run([&] {
        RegistryAccess registry;
        if (c.reader == 'S') {
            WCHAR buffer[50] = {};
            result = registry.GetRegistryString(HKEY_CURRENT_USER, kPath, u"V", buffer, 50);
            EXPECT_EQ(buffer[49], 0);
        } else if (c.reader == 'B') {
            bool value = true;
            result = registry.GetRegistryBoolean(HKEY_CURRENT_USER, kPath, u"V", &value);
            EXPECT_TRUE(value) << "the out-argument is untouched";
        } else {
            DWORD value = 0xA5A5A5A5;
            result = registry.GetRegistryDword(HKEY_CURRENT_USER, kPath, u"V", &value);
            EXPECT_EQ(value, 0xA5A5A5A5u) << "the out-argument is untouched";
        }
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(messages, std::vector<std::u16string>{c.message});
    EXPECT_TRUE(OpenKeysLeft().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RegistryAccessMismatchTest, ::testing::ValuesIn(kMismatches),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Paths ----------------------------------------------------------------------------------

TEST_F(RegistryAccessTest, ReadsAndDeletionsBelowMissingPathsCreateNothing) {
    const std::vector<std::u16string> messages = Run([] {
        RegistryAccess registry;
        const WCHAR* path = u"\\Missing\\Deeper\\Key";
        WCHAR buffer[50] = {};
        bool flag = false;
        DWORD word = 0;
        EXPECT_FALSE(registry.GetRegistryString(HKEY_CURRENT_USER, path, u"V", buffer, 50));
        EXPECT_FALSE(registry.GetRegistryBoolean(HKEY_CURRENT_USER, path, u"V", &flag));
        EXPECT_FALSE(registry.GetRegistryDword(HKEY_CURRENT_USER, path, u"V", &word));
        EXPECT_FALSE(registry.DeleteValue(HKEY_CURRENT_USER, path, u"V"));
        EXPECT_FALSE(registry.DeleteKey(HKEY_CURRENT_USER, path));
    });
    EXPECT_EQ(messages, (std::vector<std::u16string>{
                            u"GetRegistryString - RegOpenKeyEx",
                            u"GetRegistryBoolean - RegOpenKeyEx",
                            u"GetRegistryDword - RegOpenKeyEx",
                            u"Deleted Valur",
                            u"DeleteKey - RegDeleteKeyW",
                        }));
    EXPECT_FALSE(driver_.RegistryKeyExists(kRootCurrentUser, u"Missing"));
    EXPECT_TRUE(OpenKeysLeft().empty());
}

TEST_F(RegistryAccessTest, WriteBelowMissingPathCreatesTheWholePath) {
    Run([] {
        RegistryAccess registry;
        EXPECT_TRUE(registry.SetRegistryDword(HKEY_CURRENT_USER, u"\\New\\Deep\\Key", u"V", 5));
    });
    EXPECT_TRUE(driver_.RegistryKeyExists(kRootCurrentUser, u"New\\Deep"));
    EXPECT_EQ(driver_.GetRegistryValue(kRootCurrentUser, u"New\\Deep\\Key", u"V"),
              (sim::RegistryValue{REG_DWORD, DwordBytes(5)}));
}

TEST_F(RegistryAccessTest, WriterFailingAtTheValueKeepsTheCreatedPathAndTheOldValue) {
    ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, u"Old", u"V", u"before"));
    driver_.InjectFault(sim::FaultSpec{"RegSetValueExW"});
    Run([] {
        RegistryAccess registry;
        EXPECT_FALSE(registry.SetRegistryString(HKEY_CURRENT_USER, u"\\Made\\Here", u"V", u"x"));
        EXPECT_FALSE(registry.SetRegistryString(HKEY_CURRENT_USER, u"\\Old", u"V", u"after"));
    });
    EXPECT_TRUE(driver_.RegistryKeyExists(kRootCurrentUser, u"Made\\Here"));
    EXPECT_FALSE(driver_.GetRegistryValue(kRootCurrentUser, u"Made\\Here", u"V"));
    EXPECT_EQ(driver_.GetRegistryValue(kRootCurrentUser, u"Old", u"V"),
              (sim::RegistryValue{REG_SZ, TextBytes(u"before")}));
}

TEST_F(RegistryAccessTest, LeadingBackslashNamesTheSameKey) {
    std::u16string read;
    Run([&] {
        RegistryAccess registry;
        EXPECT_TRUE(registry.SetRegistryString(HKEY_CURRENT_USER, u"\\Same\\Key", u"V", u"one"));
        WCHAR buffer[50] = {};
        EXPECT_TRUE(registry.GetRegistryString(HKEY_CURRENT_USER, u"Same\\Key", u"V", buffer, 50));
        read = buffer;
    });
    EXPECT_EQ(read, u"one");
}

// --- Deletions ------------------------------------------------------------------------------

TEST_F(RegistryAccessTest, DeleteKeyTakesTheKeyWithEverythingBelowIt) {
    SeedValues();
    Run([] {
        RegistryAccess registry;
        EXPECT_TRUE(registry.DeleteKey(HKEY_CURRENT_USER, u"\\Quorvel"));
    });
    EXPECT_FALSE(driver_.RegistryKeyExists(kRootCurrentUser, u"Quorvel"));
}

TEST_F(RegistryAccessTest, DeleteValueRemovesOnlyThatValue) {
    SeedValues();
    Run([] {
        RegistryAccess registry;
        EXPECT_TRUE(registry.DeleteValue(HKEY_CURRENT_USER, kPath, u"text"));
    });
    EXPECT_FALSE(driver_.GetRegistryValue(kRootCurrentUser, kKey, u"Text"));
    EXPECT_TRUE(driver_.GetRegistryValue(kRootCurrentUser, kKey, u"Word"));
}

TEST_F(RegistryAccessTest, DeletionsOfMissingThingsFailWithTheirMessages) {
    SeedValues();
    const std::vector<std::u16string> messages = Run([] {
        RegistryAccess registry;
        EXPECT_FALSE(registry.DeleteKey(HKEY_CURRENT_USER, u"\\Quorvel\\Test\\Nothing"));
        EXPECT_FALSE(registry.DeleteValue(HKEY_CURRENT_USER, kPath, u"Nothing"));
        EXPECT_FALSE(registry.DeleteValue(HKEY_CURRENT_USER, u"\\Quorvel\\Nothing", u"Text"));
    });
    EXPECT_EQ(messages, (std::vector<std::u16string>{u"DeleteKey - RegDeleteKeyW", u"Deleted Valur",
                                                     u"Deleted Valur"}));
    EXPECT_TRUE(OpenKeysLeft().empty());
}

// --- The string reader's buffer -------------------------------------------------------------

TEST_F(RegistryAccessTest, MissingKeyOrValueLeavesTheBufferAsItWas) {
    ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, kKey, u"Other", u"o"));
    Run([] {
        RegistryAccess registry;
        // A text with its terminator early on, and sentinels in every element after it, the
        // last one among them.
        WCHAR buffer[50];
        for (WCHAR& c : buffer) c = u'#';
        buffer[20] = 0;
        WCHAR before[50];
        for (int i = 0; i < 50; ++i) before[i] = buffer[i];
        EXPECT_FALSE(registry.GetRegistryString(HKEY_CURRENT_USER, u"\\No\\Key", u"V", buffer, 50));
        EXPECT_TRUE(std::equal(buffer, buffer + 50, before));
        EXPECT_FALSE(registry.GetRegistryString(HKEY_CURRENT_USER, kPath, u"V", buffer, 50));
        EXPECT_TRUE(std::equal(buffer, buffer + 50, before));
    });
}

TEST_F(RegistryAccessTest, AfterAnyFailedReadTheBufferEndsAsATextWithinItsCapacity) {
    ASSERT_TRUE(
        driver_.SetRegistryString(kRootCurrentUser, kKey, u"Long", std::u16string(60, u'L')));
    ASSERT_TRUE(driver_.SetRegistryValue(kRootCurrentUser, kKey, u"Binary", REG_BINARY,
                                         std::vector<std::uint8_t>(100, 0x41)));
    Run([] {
        RegistryAccess registry;
        // Too long to fit, another type filling the buffer, no such value.
        const WCHAR* names[] = {u"Long", u"Binary", u"Missing"};
        for (int i = 0; i < 3; ++i) {
            WCHAR buffer[50];
            for (WCHAR& c : buffer) c = u'#';  // no terminator anywhere
            EXPECT_FALSE(
                registry.GetRegistryString(HKEY_CURRENT_USER, kPath, names[i], buffer, 50));
            EXPECT_EQ(buffer[49], 0) << "value " << i;
        }
        WCHAR buffer[50];
        for (WCHAR& c : buffer) c = u'#';
        EXPECT_FALSE(registry.GetRegistryString(HKEY_CURRENT_USER, u"\\No\\Key", u"V", buffer, 50));
        EXPECT_EQ(buffer[49], 0);
    });
}

}  // namespace

namespace {

// --- Finding a value ------------------------------------------------------------------------

TEST_F(RegistryAccessTest, FindGivesTheTypeAndSizeOfWhateverIsStoredAndNothingForMissing) {
    const std::u16string sixty(60, u'L');
    ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, kKey, u"Long", sixty));
    ASSERT_TRUE(driver_.SetRegistryValue(kRootCurrentUser, kKey, u"Expand", REG_EXPAND_SZ,
                                         TextBytes(u"%x%")));
    ASSERT_TRUE(
        driver_.SetRegistryValue(kRootCurrentUser, kKey, u"Word", REG_DWORD, DwordBytes(7)));
    struct Found {
        bool found;
        DWORD type;
        DWORD size;
    };
    std::vector<Found> found;
    const std::vector<std::u16string> messages = Run([&] {
        RegistryAccess registry;
        for (const WCHAR* name : {u"Long", u"Expand", u"Word", u"Missing"}) {
            Found f{false, 0xA5A5A5A5, 0xA5A5A5A5};
            f.found = registry.FindRegistryValue(HKEY_CURRENT_USER, kPath, name, &f.type, &f.size);
            found.push_back(f);
        }
        Found f{false, 0xA5A5A5A5, 0xA5A5A5A5};
        f.found =
            registry.FindRegistryValue(HKEY_CURRENT_USER, u"\\No\\Key", u"V", &f.type, &f.size);
        found.push_back(f);
    });
    ASSERT_EQ(found.size(), 5u);
    EXPECT_TRUE(found[0].found);
    EXPECT_EQ(found[0].type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(found[0].size, 122u);
    EXPECT_TRUE(found[1].found);
    EXPECT_EQ(found[1].type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(found[1].size, 8u);
    EXPECT_TRUE(found[2].found);
    EXPECT_EQ(found[2].type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(found[2].size, 4u);
    for (std::size_t i = 3; i < 5; ++i) {
        EXPECT_FALSE(found[i].found) << i;
        EXPECT_EQ(found[i].type, 0xA5A5A5A5u) << "untouched";
        EXPECT_EQ(found[i].size, 0xA5A5A5A5u) << "untouched";
    }
    EXPECT_EQ(messages, (std::vector<std::u16string>{u"FindRegistryValue - RegQueryValueEx",
                                                     u"FindRegistryValue - RegOpenKeyEx"}));
    EXPECT_TRUE(OpenKeysLeft().empty());
}

}  // namespace
