#include "sim/registry/registry_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/registry/registry_names.h"
#include "sim/text/unicode_text.h"

namespace sim {
namespace {

std::vector<std::uint8_t> TextBytes(std::u16string_view text) {  // with its terminator
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::vector<std::uint8_t> DwordBytes(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

constexpr KeyId kUser = RegistryStore::RootKey(kRootCurrentUser);
constexpr KeyId kMachine = RegistryStore::RootKey(kRootLocalMachine);

class RegistryStoreTest : public ::testing::Test {
  protected:
    KeyId Create(std::u16string_view path, KeyId base = kUser) {
        const KeyCreateResult created = store_.CreateKey(base, path);
        EXPECT_EQ(created.status, kErrorSuccess);
        return created.key;
    }

    RegistryStore store_;
};

TEST_F(RegistryStoreTest, KeyAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    const KeyId key = Create(u"ControlPanel\\Sounds\\Keypress");
    EXPECT_EQ(store_.OpenKey(kUser, u"CONTROLPANEL\\sounds\\KeyPress").key, key);
    const KeyCreateResult again = store_.CreateKey(kUser, u"controlpanel\\SOUNDS\\keypress");
    EXPECT_EQ(again.key, key);
    EXPECT_EQ(again.disposition, KeyDisposition::kOpenedExisting);

    ASSERT_EQ(store_.SetValue(key, {}, u"Script", 1, TextBytes(u"*default*")), kErrorSuccess);
    ASSERT_EQ(store_.SetValue(key, {}, u"SCRIPT", 1, TextBytes(u"")), kErrorSuccess);
    EXPECT_EQ(store_.GetValue(kUser, u"controlpanel\\sounds\\keypress", u"script"),
              (RegistryValue{1, TextBytes(u"")}));

    ASSERT_EQ(store_.Locate(key),
              (KeyLocation{kRootCurrentUser, u"ControlPanel\\Sounds\\Keypress"}));
    const std::vector<RegistryKeyRecord> keys = store_.Snapshot();
    const auto record = std::find_if(keys.begin(), keys.end(), [](const RegistryKeyRecord& k) {
        return k.path == u"ControlPanel\\Sounds\\Keypress";
    });
    ASSERT_NE(record, keys.end());
    ASSERT_EQ(record->values.size(), 1u);
    EXPECT_EQ(record->values[0].name, u"Script");
}

TEST_F(RegistryStoreTest, NonAsciiNamesFoldTheirBasicCases) {
    const KeyId key =
        Create(u"\u00C4rger\u0178\\\u0417\u0432\u0443\u043A\\\u03A3\u03BF\u03C6\u03AF\u03B1");
    EXPECT_EQ(
        store_
            .OpenKey(kUser,
                     u"\u00E4RGER\u00FF\\\u0437\u0412\u0423\u041A\\\u03C3\u039F\u03A6\u03AF\u0391")
            .key,
        key);
    // Folding is per code unit; letters without a simple pair stay apart.
    EXPECT_EQ(FoldCase(u'\u03C2'), u'\u03A3');  // final sigma
    EXPECT_EQ(FoldCase(u'\u0131'), u'\u0131');  // dotless i is not I
    EXPECT_EQ(FoldCase(u'\u013A'), u'\u0139');
    EXPECT_EQ(FoldCase(u'\u00DF'), u'\u00DF');
    EXPECT_EQ(FoldCase(u'\u00F7'), u'\u00F7');  // division sign
}

TEST_F(RegistryStoreTest, RootsAreSeparateTrees) {
    Create(u"Software\\Quorvel", kUser);
    EXPECT_FALSE(store_.KeyExists(kMachine, u"Software\\Quorvel"));
    EXPECT_TRUE(store_.KeyExists(kUser, u"Software\\Quorvel"));
}

struct PathCase {
    const char16_t* path;
    RegStatus status;
    const char* why;
};

TEST_F(RegistryStoreTest, PathFormsOpenTheSameKeyOrFailWithTheirCode) {
    const KeyId key = Create(u"Alpha\\Beta");
    const std::u16string tooLong(kMaxRegistryNameLength + 1, u'x');
    const PathCase cases[] = {
        {u"Alpha\\Beta", kErrorSuccess, "plain"},
        {u"\\Alpha\\Beta", kErrorSuccess, "leading backslash names the same key"},
        {u"Alpha\\Beta\\", kErrorSuccess, "a trailing backslash is tolerated"},
        {u"\\Alpha\\Beta\\", kErrorSuccess, "both"},
        {u"Alpha\\\\Beta", kErrorSuccess, "backslashes in a row count as one"},
        {u"\\\\Alpha\\Beta", kErrorSuccess, "so do leading ones"},
        {u"Alpha\\Beta\\\\", kErrorSuccess, "and trailing ones"},
        {u"Alpha\\Gamma", kErrorFileNotFound, "missing leaf"},
        {tooLong.c_str(), kErrorInvalidParameter, "component over 255 units"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.why);
        const KeyOpenResult opened = store_.OpenKey(kUser, c.path);
        EXPECT_EQ(opened.status, c.status);
        if (c.status == kErrorSuccess) {
            EXPECT_EQ(opened.key, key);
        }
    }
    // A path of no components names the starting key itself.
    for (const char16_t* none : {u"", u"\\", u"\\\\"}) {
        EXPECT_EQ(store_.OpenKey(kUser, none).key, kUser);
    }
}

TEST_F(RegistryStoreTest, RefusedPathsCreateNothing) {
    const std::vector<RegistryKeyRecord> before = store_.Snapshot();
    EXPECT_EQ(store_.CreateKey(kUser, u"New\\" + std::u16string(256, u'k')).status,
              kErrorInvalidParameter);
    EXPECT_EQ(store_.Snapshot(), before);
}

TEST_F(RegistryStoreTest, CreateKeyCreatesTheWholeMissingPath) {
    const KeyCreateResult created = store_.CreateKey(kUser, u"\\One\\Two\\Three");
    ASSERT_EQ(created.status, kErrorSuccess);
    EXPECT_EQ(created.disposition, KeyDisposition::kCreatedNew);
    EXPECT_TRUE(store_.KeyExists(kUser, u"One"));
    EXPECT_TRUE(store_.KeyExists(kUser, u"One\\Two"));
    EXPECT_EQ(store_.OpenKey(kUser, u"One\\Two\\Three").key, created.key);

    const KeyCreateResult opened = store_.CreateKey(kUser, u"One\\Two\\Three");
    EXPECT_EQ(opened.disposition, KeyDisposition::kOpenedExisting);
    EXPECT_EQ(opened.key, created.key);
}

TEST_F(RegistryStoreTest, KeysNestAtMostSixteenDeep) {
    std::u16string path = u"k";
    for (int i = 1; i < 16; ++i) path += u"\\k";
    ASSERT_EQ(store_.CreateKey(kUser, path).status, kErrorSuccess);
    const std::vector<RegistryKeyRecord> before = store_.Snapshot();
    EXPECT_EQ(store_.CreateKey(kUser, path + u"\\k").status, kErrorInvalidParameter);
    const KeyId deepest = store_.OpenKey(kUser, path).key;
    EXPECT_EQ(store_.CreateKey(deepest, u"k").status, kErrorInvalidParameter);
    EXPECT_EQ(store_.Snapshot(), before);
}

TEST_F(RegistryStoreTest, ReadsAndOpensBelowMissingPathsCreateNothing) {
    Create(u"Existing");
    const std::vector<RegistryKeyRecord> before = store_.Snapshot();
    std::uint32_t size = 0;
    EXPECT_EQ(store_.OpenKey(kUser, u"Existing\\Missing\\Deeper").status, kErrorFileNotFound);
    EXPECT_FALSE(store_.KeyExists(kUser, u"Existing\\Missing"));
    EXPECT_EQ(store_.QueryValue(kUser, u"Existing\\Missing", u"v", nullptr, {}, &size),
              kErrorFileNotFound);
    EXPECT_EQ(store_.GetValue(kUser, u"Existing\\Missing", u"v"), std::nullopt);
    EXPECT_EQ(store_.SetValue(kUser, u"Existing\\Missing", u"v", 4, DwordBytes(1)),
              kErrorFileNotFound);
    EXPECT_EQ(store_.Snapshot(), before);
}

TEST_F(RegistryStoreTest, ValuesKeepTheirTypeAndExactBytes) {
    const KeyId key = Create(u"Values");
    const std::vector<std::pair<std::u16string, RegistryValue>> values = {
        {u"text", {1, TextBytes(u"*default*")}},
        {u"empty text", {1, TextBytes(u"")}},
        {u"odd text", {1, {0x41, 0x00, 0x42}}},  // no terminator, odd size: kept as given
        {u"dword", {4, DwordBytes(0xDEADBEEF)}},
        {u"binary", {3, {0x00, 0xFF, 0x00, 0x10, 0x00}}},
        {u"no data", {0, {}}},
        {u"any type", {0x12345678, {1, 2, 3}}},
        {u"", {4, DwordBytes(7)}},  // the default value
    };
    for (const auto& [name, value] : values) {
        ASSERT_EQ(store_.SetValue(key, {}, name, value.type, value.data), kErrorSuccess);
    }
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(Narrow(name));
        EXPECT_EQ(store_.GetValue(kUser, u"Values", name), value);
        std::vector<std::uint8_t> buffer(64, 0xCC);
        std::uint32_t type = 0xFFFFFFFF;
        std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
        ASSERT_EQ(store_.QueryValue(key, {}, name, &type, buffer, &size), kErrorSuccess);
        EXPECT_EQ(type, value.type);
        ASSERT_EQ(size, value.data.size());
        EXPECT_TRUE(std::equal(value.data.begin(), value.data.end(), buffer.begin()));
        EXPECT_EQ(buffer[size], 0xCC);  // nothing written past the data
    }
}

TEST_F(RegistryStoreTest, QueryThatDoesNotFitLeavesTheBufferAndReportsTheSize) {
    const KeyId key = Create(u"Q");
    const std::vector<std::uint8_t> data = TextBytes(u"abcdefgh");  // 18 bytes
    ASSERT_EQ(store_.SetValue(key, {}, u"v", 1, data), kErrorSuccess);

    std::vector<std::uint8_t> buffer(32, 0xA5);
    std::uint32_t type = 0;
    std::uint32_t size = 17;
    EXPECT_EQ(store_.QueryValue(key, {}, u"v", &type, buffer, &size), kErrorMoreData);
    EXPECT_EQ(size, 18u);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(32, 0xA5));

    size = 0;  // a buffer on offer, but none of it
    EXPECT_EQ(store_.QueryValue(key, {}, u"v", nullptr, buffer, &size), kErrorMoreData);
    EXPECT_EQ(size, 18u);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(32, 0xA5));

    size = 18;  // exactly enough
    EXPECT_EQ(store_.QueryValue(key, {}, u"v", nullptr, buffer, &size), kErrorSuccess);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
}

TEST_F(RegistryStoreTest, QueryWithoutBufferReportsTypeAndSize) {
    const KeyId key = Create(u"Q");
    ASSERT_EQ(store_.SetValue(key, {}, u"v", 4, DwordBytes(5)), kErrorSuccess);
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    EXPECT_EQ(store_.QueryValue(kUser, u"q", u"V", &type, {}, &size), kErrorSuccess);
    EXPECT_EQ(type, 4u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(store_.QueryValue(key, {}, u"v", nullptr, {}, nullptr), kErrorSuccess);  // exists
}

TEST_F(RegistryStoreTest, QueryRefusesBadArgumentsAndMissingValues) {
    const KeyId key = Create(u"Q");
    ASSERT_EQ(store_.SetValue(key, {}, u"v", 4, DwordBytes(5)), kErrorSuccess);
    std::vector<std::uint8_t> buffer(4, 0xA5);
    std::uint32_t type = 99;
    std::uint32_t size = 5;  // more than the buffer holds
    EXPECT_EQ(store_.QueryValue(key, {}, u"v", &type, buffer, &size), kErrorInvalidParameter);
    EXPECT_EQ(store_.QueryValue(key, {}, u"v", &type, buffer, nullptr), kErrorInvalidParameter);
    size = 4;
    EXPECT_EQ(store_.QueryValue(key, {}, u"missing", &type, buffer, &size), kErrorFileNotFound);
    EXPECT_EQ(type, 99u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(4, 0xA5));
}

TEST_F(RegistryStoreTest, NameAndDataLimits) {
    const KeyId key = Create(u"L");
    const std::vector<std::uint8_t> full(kMaxRegistryDataSize, 1);
    const std::vector<std::uint8_t> over(kMaxRegistryDataSize + 1, 1);
    EXPECT_EQ(store_.SetValue(key, {}, std::u16string(255, u'n'), 3, {}), kErrorSuccess);
    EXPECT_EQ(store_.SetValue(key, {}, std::u16string(256, u'n'), 3, {}), kErrorInvalidParameter);
    EXPECT_EQ(store_.SetValue(key, {}, u"full", 3, full), kErrorSuccess);
    EXPECT_EQ(store_.SetValue(key, {}, u"over", 3, over), kErrorInvalidParameter);
    EXPECT_EQ(store_.GetValue(key, {}, u"over"), std::nullopt);
}

TEST_F(RegistryStoreTest, DeleteKeyTakesEverythingBelowIt) {
    const KeyId top = Create(u"Top");
    const KeyId mid = Create(u"Top\\Mid");
    const KeyId leaf = Create(u"Top\\Mid\\Leaf");
    const KeyId sibling = Create(u"Sibling");
    ASSERT_EQ(store_.SetValue(leaf, {}, u"v", 4, DwordBytes(1)), kErrorSuccess);
    ASSERT_EQ(store_.SetValue(top, {}, u"v", 4, DwordBytes(2)), kErrorSuccess);

    ASSERT_EQ(store_.DeleteKey(kUser, u"\\TOP"), kErrorSuccess);
    EXPECT_FALSE(store_.KeyExists(kUser, u"Top"));
    EXPECT_FALSE(store_.KeyExists(kUser, u"Top\\Mid\\Leaf"));
    EXPECT_TRUE(store_.KeyExists(kUser, u"Sibling"));
    for (KeyId dead : {top, mid, leaf}) EXPECT_FALSE(store_.KeyIdAlive(dead));
    EXPECT_TRUE(store_.KeyIdAlive(sibling));

    // The same path created again is another key; the old identity stays dead.
    const KeyId again = Create(u"Top\\Mid\\Leaf");
    EXPECT_NE(again, leaf);
    EXPECT_FALSE(store_.KeyIdAlive(leaf));
    EXPECT_EQ(store_.GetValue(again, {}, u"v"), std::nullopt);
}

TEST_F(RegistryStoreTest, DeadAndUnknownKeyIdsAreRefused) {
    const KeyId key = Create(u"Gone\\Child");
    ASSERT_EQ(store_.DeleteKey(kUser, u"Gone"), kErrorSuccess);
    std::uint32_t size = 0;
    EXPECT_EQ(store_.SetValue(key, {}, u"v", 4, DwordBytes(1)), kErrorKeyDeleted);
    EXPECT_EQ(store_.QueryValue(key, {}, u"v", nullptr, {}, &size), kErrorKeyDeleted);
    EXPECT_EQ(store_.DeleteValue(key, {}, u"v"), kErrorKeyDeleted);
    EXPECT_EQ(store_.OpenKey(key, u"").status, kErrorKeyDeleted);
    EXPECT_EQ(store_.CreateKey(key, u"x").status, kErrorKeyDeleted);
    EXPECT_EQ(store_.Locate(key), std::nullopt);
    EXPECT_FALSE(store_.KeyExists(kUser, u"Gone"));  // nothing came back

    const KeyId never{999999};
    EXPECT_EQ(store_.SetValue(never, {}, u"v", 4, DwordBytes(1)), kErrorInvalidHandle);
    EXPECT_EQ(store_.OpenKey(KeyId{}, u"").status, kErrorInvalidHandle);
}

TEST_F(RegistryStoreTest, DeletionsOfMissingThingsFail) {
    const KeyId key = Create(u"Here");
    ASSERT_EQ(store_.SetValue(key, {}, u"a", 4, DwordBytes(1)), kErrorSuccess);
    ASSERT_EQ(store_.SetValue(key, {}, u"b", 4, DwordBytes(2)), kErrorSuccess);

    EXPECT_EQ(store_.DeleteKey(kUser, u"Nowhere"), kErrorFileNotFound);
    EXPECT_EQ(store_.DeleteKey(kUser, u"Nowhere\\Deeper"), kErrorFileNotFound);
    EXPECT_EQ(store_.DeleteKey(kUser, u"Here\\\\x"), kErrorFileNotFound);
    EXPECT_EQ(store_.DeleteValue(kUser, u"Here", u"c"), kErrorFileNotFound);
    EXPECT_EQ(store_.DeleteValue(kUser, u"Nowhere", u"a"), kErrorFileNotFound);
    EXPECT_EQ(store_.DeleteValue(key, {}, u""), kErrorFileNotFound);  // no default value set

    EXPECT_EQ(store_.DeleteValue(kUser, u"HERE", u"A"), kErrorSuccess);
    EXPECT_EQ(store_.GetValue(key, {}, u"a"), std::nullopt);
    EXPECT_EQ(store_.GetValue(key, {}, u"b"), (RegistryValue{4, DwordBytes(2)}));
    EXPECT_EQ(store_.DeleteValue(key, {}, u"a"), kErrorFileNotFound);  // already gone
}

TEST_F(RegistryStoreTest, DeleteKeyWithAnEmptyPathDeletesTheStartingKeyButNoRoot) {
    const KeyId key = Create(u"Parent\\Child");
    EXPECT_EQ(store_.DeleteKey(kUser, u""), kErrorAccessDenied);
    EXPECT_EQ(store_.DeleteKey(kUser, u"\\"), kErrorAccessDenied);
    EXPECT_EQ(store_.DeleteKey(kUser, u""), kErrorAccessDenied);
    EXPECT_TRUE(store_.KeyIdAlive(key));
    const KeyId parent = store_.OpenKey(kUser, u"Parent").key;
    EXPECT_EQ(store_.DeleteKey(parent, u""), kErrorSuccess);
    EXPECT_FALSE(store_.KeyIdAlive(parent));
    EXPECT_FALSE(store_.KeyIdAlive(key));
    EXPECT_FALSE(store_.KeyExists(kUser, u"Parent"));
}

TEST_F(RegistryStoreTest, PathsRelativeToAKey) {
    const KeyId parent = Create(u"Software\\Vendor");
    const KeyCreateResult child = store_.CreateKey(parent, u"\\App\\Settings");
    ASSERT_EQ(child.status, kErrorSuccess);
    EXPECT_EQ(store_.Locate(child.key),
              (KeyLocation{kRootCurrentUser, u"Software\\Vendor\\App\\Settings"}));
    EXPECT_EQ(store_.OpenKey(parent, u"app\\settings").key, child.key);
    EXPECT_EQ(store_.DeleteKey(parent, u"App"), kErrorSuccess);
    EXPECT_FALSE(store_.KeyIdAlive(child.key));
    EXPECT_TRUE(store_.KeyIdAlive(parent));
}

TEST_F(RegistryStoreTest, RootsHaveFixedLiveIdentities) {
    const KeyId root = RegistryStore::RootKey(kRootLocalMachine);
    EXPECT_TRUE(store_.KeyIdAlive(root));
    EXPECT_EQ(store_.Locate(root), (KeyLocation{kRootLocalMachine, u""}));
    ASSERT_EQ(store_.SetValue(root, {}, u"v", 4, DwordBytes(3)), kErrorSuccess);
    EXPECT_EQ(store_.GetValue(kMachine, u"", u"v"), (RegistryValue{4, DwordBytes(3)}));
    EXPECT_EQ(RegistryStore::RootKey(0x80000004u), KeyId{});
}

TEST_F(RegistryStoreTest, UnknownRootIsAnInvalidHandle) {
    for (std::uint32_t root : {0u, 0x7FFFFFFFu, 0x80000004u, 0x80000005u}) {
        const KeyId none = RegistryStore::RootKey(root);
        EXPECT_EQ(none, KeyId{});
        std::uint32_t size = 0;
        EXPECT_EQ(store_.CreateKey(none, u"a").status, kErrorInvalidHandle);
        EXPECT_EQ(store_.OpenKey(none, u"").status, kErrorInvalidHandle);
        EXPECT_EQ(store_.SetValue(none, u"", u"v", 4, DwordBytes(1)), kErrorInvalidHandle);
        EXPECT_EQ(store_.QueryValue(none, u"", u"v", nullptr, {}, &size), kErrorInvalidHandle);
        EXPECT_EQ(store_.DeleteValue(none, u"", u"v"), kErrorInvalidHandle);
        EXPECT_EQ(store_.DeleteKey(none, u"a"), kErrorInvalidHandle);
    }
}

TEST_F(RegistryStoreTest, DumpListsKeysAndReadableValues) {
    const KeyId key = Create(u"ControlPanel\\Sounds\\Keypress");
    ASSERT_EQ(store_.SetValue(key, {}, u"Script", 1, TextBytes(u"*default*")), kErrorSuccess);
    ASSERT_EQ(store_.SetValue(key, {}, u"", 4, DwordBytes(10)), kErrorSuccess);
    const std::string dump = store_.Dump();
    EXPECT_NE(dump.find("HKEY_CURRENT_USER\\ControlPanel\\Sounds\\Keypress\n"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\"Script\" = REG_SZ \"*default*\" (20 bytes)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("@ = REG_DWORD 0x0000000a (10)"), std::string::npos) << dump;
}

TEST_F(RegistryStoreTest, AChangeIsToldOfWithWhereItWasMadeOnlyOnceItIsMade) {
    const KeyId vendor = Create(u"Software\\Vendor");
    ASSERT_EQ(store_.SetValue(vendor, {}, u"Old", 4, DwordBytes(1)), kErrorSuccess);
    const KeyLocation atVendor{kRootCurrentUser, u"Software\\Vendor"};
    struct Case {
        const char* what;
        std::function<RegStatus(const ChangeHooks&)> change;
        RegStatus status;
        std::optional<KeyLocation> told;
    };
    const Case cases[] = {
        {"a value set below a path, told in the key's stored spelling",
         [&](const ChangeHooks& h) {
             return store_.SetValue(kUser, u"software\\VENDOR", u"v", 4, DwordBytes(2), h);
         },
         kErrorSuccess, atVendor},
        {"a value deleted",
         [&](const ChangeHooks& h) { return store_.DeleteValue(vendor, {}, u"old", h); },
         kErrorSuccess, atVendor},
        {"a key created",
         [&](const ChangeHooks& h) { return store_.CreateKey(vendor, u"App\\Settings", h).status; },
         kErrorSuccess, KeyLocation{kRootCurrentUser, u"Software\\Vendor\\App\\Settings"}},
        {"a key that was there already: nothing changed",
         [&](const ChangeHooks& h) { return store_.CreateKey(kUser, u"SOFTWARE", h).status; },
         kErrorSuccess, std::nullopt},
        {"a key deleted, told where it was",
         [&](const ChangeHooks& h) { return store_.DeleteKey(kUser, u"software\\vendor\\app", h); },
         kErrorSuccess, KeyLocation{kRootCurrentUser, u"Software\\Vendor\\App"}},
        {"a refused value",
         [&](const ChangeHooks& h) {
             return store_.SetValue(vendor, {}, std::u16string(256, u'n'), 4, DwordBytes(1), h);
         },
         kErrorInvalidParameter, std::nullopt},
        {"a value that is not there",
         [&](const ChangeHooks& h) { return store_.DeleteValue(vendor, {}, u"missing", h); },
         kErrorFileNotFound, std::nullopt},
        {"a root", [&](const ChangeHooks& h) { return store_.DeleteKey(kUser, u"", h); },
         kErrorAccessDenied, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int aways = 0;
        std::optional<KeyLocation> told;
        const ChangeHooks hooks{[&](const std::function<void()>& change) {
                                    ++aways;
                                    change();
                                },
                                [&](const KeyLocation& where) {
                                    EXPECT_FALSE(told) << "told twice";
                                    told = where;
                                }};
        EXPECT_EQ(c.change(hooks), c.status);
        EXPECT_EQ(aways, 1);
        EXPECT_EQ(told, c.told);
    }
}

// The device tells of a change under its own lock, and the next change waits for that in its
// `away`, without that lock: so the next change must be able to begin its `away` while the one
// before is being told of, and must not be made before that is over.
TEST_F(RegistryStoreTest, TheNextChangeWaitsInItsAwayUntilTheOneBeforeIsToldOf) {
    const KeyId key = Create(u"Order");
    std::mutex mutex;
    std::condition_variable changed;
    bool secondAway = false;
    std::vector<std::u16string> told;
    std::thread second;
    const auto tell = [&](std::u16string name) {
        std::lock_guard lock(mutex);
        told.push_back(std::move(name));
    };

    const ChangeHooks secondHooks{[&](const std::function<void()>& change) {
                                      {
                                          std::lock_guard lock(mutex);
                                          secondAway = true;
                                      }
                                      changed.notify_all();
                                      change();
                                  },
                                  [&](const KeyLocation&) { tell(u"second"); }};
    const ChangeHooks firstHooks{
        {}, [&](const KeyLocation&) {
            second = std::thread(
                [&] { store_.SetValue(key, {}, u"second", 4, DwordBytes(2), secondHooks); });
            std::unique_lock lock(mutex);
            EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] {
                return secondAway;
            })) << "the second change could not begin its away";
            lock.unlock();
            EXPECT_EQ(store_.GetValue(key, {}, u"second"), std::nullopt)
                << "made while the first was being told of";
            tell(u"first");
        }};
    EXPECT_EQ(store_.SetValue(key, {}, u"first", 4, DwordBytes(1), firstHooks), kErrorSuccess);
    if (second.joinable()) second.join();
    EXPECT_EQ(told, (std::vector<std::u16string>{u"first", u"second"}));
    EXPECT_TRUE(store_.GetValue(key, {}, u"second").has_value());
}

TEST_F(RegistryStoreTest, ConcurrentWritersAndReadersSeeWholeValues) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            const std::u16string own =
                u"Thread" + std::u16string(1, static_cast<char16_t>(u'0' + t));
            for (int i = 0; i < kRounds; ++i) {
                const KeyId key = store_.CreateKey(kUser, u"Shared\\" + own).key;
                store_.SetValue(key, {}, u"n", 4, DwordBytes(static_cast<std::uint32_t>(i)));
                store_.SetValue(kUser, u"Shared", u"last", 4,
                                DwordBytes(static_cast<std::uint32_t>(t)));
                const auto last = store_.GetValue(kUser, u"Shared", u"last");
                if (!last || last->data.size() != 4) ADD_FAILURE() << "torn shared value";
                if (i % 50 == 49) store_.DeleteKey(kUser, u"Shared\\" + own);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        const std::u16string own =
            u"Shared\\Thread" + std::u16string(1, static_cast<char16_t>(u'0' + t));
        EXPECT_FALSE(store_.KeyExists(kUser, own));  // deleted in its last round
    }
    EXPECT_TRUE(store_.GetValue(kUser, u"Shared", u"last").has_value());
}

}  // namespace
}  // namespace sim
