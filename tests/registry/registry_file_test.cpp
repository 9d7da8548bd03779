/*
 * Exercises the registry's file format, its loading and its saving, with real files in a fresh
 * temporary directory per test. Most tests open a `RegistryStore` on that directory, change it,
 * and then open a second store or read the raw bytes to see what reached the disk. The refusal
 * tests plant a damaged, unreadable or badly placed file and check the error text and that the
 * file stays as it was. Lower down, images are built by hand with a valid checksum, single save
 * steps are made to fail through `FailingSteps`, and a forked writer is killed in the middle of
 * its work. Saves go through a temporary file named like the registry file plus ".new", which
 * several tests block or look for.
 */
#include "sim/registry/registry_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "sim/registry/registry_store.h"
#include "support/registry_bytes.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

using quorvel_test::DwordBytes;
using quorvel_test::TextBytes;

// The identities of the roots are compile-time constants that belong to no particular store, so
// the tests can use the same ones with each store they open, reloaded ones included.
constexpr KeyId kUser = RegistryStore::RootKey(kRootCurrentUser);
constexpr KeyId kMachine = RegistryStore::RootKey(kRootLocalMachine);
constexpr KeyId kUsers = RegistryStore::RootKey(kRootUsers);
constexpr KeyId kClasses = RegistryStore::RootKey(kRootClassesRoot);

// A file that cannot be opened reads as an empty vector, so a comparison with a non-empty image
// also fails when the file has gone.
std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncation matters where one test writes several images in turn: without it a shorter image
// would keep the tail of the longer one before it.
void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Directory iteration has no defined order, so the names are sorted to make the result comparable
// with a fixed list.
std::vector<std::string> DirectoryEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own directory, so no registry file is carried from one test to the next.
class RegistryFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // `mkdtemp` replaces the six X characters in place, so it needs a writable string, and
        // `dir_` may only be set from that string after the call.
        std::string pattern = (fs::path(::testing::TempDir()) / "registry-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }

    void TearDown() override {
        std::error_code ec;
        // A test that stops early may leave the file without permissions, so they are given back
        // before the removal. The `error_code` overloads keep a missing file from throwing.
        fs::permissions(dir_ / RegistryStore::kFileName, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    fs::path File() const { return dir_ / RegistryStore::kFileName; }

    std::unique_ptr<RegistryStore> OpenStore(const fs::path& dir) {
        std::string error;
        std::unique_ptr<RegistryStore> store = RegistryStore::Open(dir, &error);
        // An `ASSERT` macro cannot be used in a function that returns a value, so a failure is
        // only recorded here and null is returned. Callers check the pointer themselves before
        // they use it.
        EXPECT_NE(store, nullptr) << error;
        return store;
    }

    // Fills a store with one of each kind of thing the file must carry.
    static void Populate(RegistryStore& store) {
        // The returned identity is used with an empty path from here on, which addresses the key
        // itself rather than one below it.
        const KeyId keypress = store.CreateKey(kUser, u"ControlPanel\\Sounds\\Keypress").key;
        store.SetValue(keypress, {}, u"Script", 1, TextBytes(u"*default*"));
        store.SetValue(keypress, {}, u"", 4, DwordBytes(0x01020304));
        // Neither of these two keys gets a value, so they come back after a reload only if the
        // file records keys in their own right.
        store.CreateKey(kUser, u"Empty\\Key");
        const KeyId odd = store.CreateKey(kMachine, u"\u00C4rger\\\u0417\u0432\u0443\u043A").key;
        // The data begins and ends with a zero byte, so code that treated it as terminated text
        // would lose part of it.
        store.SetValue(odd, {}, u"\u0428\u0443\u043C", 3,
                       std::vector<std::uint8_t>{0x00, 0xFF, 0x00});
        // Type 0 with no data at all: a length of zero has to survive the trip as well.
        store.SetValue(odd, {}, u"nothing", 0, {});
        // The data has exactly the largest size allowed, and the type is an arbitrary 32-bit
        // number that must come back unchanged. This value also makes up much of the encoded
        // image, which the damage cases below depend on.
        store.SetValue(odd, {}, u"big", 0x12345678,
                       std::vector<std::uint8_t>(kMaxRegistryDataSize, 0x5A));
        // Values can sit directly on a root, so the file has to carry a record whose path is
        // empty.
        store.SetValue(kUsers, u"", u"on the root", 4, DwordBytes(9));
        store.CreateKey(kClasses, u".jpg");
    }

    fs::path dir_;
};

TEST_F(RegistryFileTest, MissingFileIsThePhonesDefaultsWrittenOnTheFirstChange) {
    // Neither "new" nor "state" exists yet, so the save has to cope with two missing directory
    // levels.
    const fs::path stateDir = dir_ / "new" / "state";
    std::unique_ptr<RegistryStore> store = OpenStore(stateDir);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetValue(kUser, u"ControlPanel\\Sounds\\Keypress", u"Script"),
              (RegistryValue{1, TextBytes(u"*default*")}))
        << "a phone ships with its key click on";
    EXPECT_EQ(store->FilePath(), stateDir / RegistryStore::kFileName);
    // Opening alone writes nothing; the file appears with the first change that is really made.
    EXPECT_FALSE(fs::exists(stateDir / RegistryStore::kFileName));

    ASSERT_EQ(store->CreateKey(kUser, u"First").status, kErrorSuccess);
    // The registry file is the only entry, so the temporary file of the save has not been left
    // beside it.
    EXPECT_EQ(DirectoryEntries(stateDir), std::vector<std::string>{RegistryStore::kFileName});
    // This snapshot holds the defaults and the new key. The store is then dropped, so the
    // comparison below rests on what the file holds.
    const std::vector<RegistryKeyRecord> saved = store->Snapshot();
    store.reset();
    EXPECT_EQ(OpenStore(stateDir)->Snapshot(), saved) << "the defaults went with the change";
}

TEST_F(RegistryFileTest, ExistingFileIsLoadedAsItIsWithoutTheDefaults) {
    {
        std::unique_ptr<RegistryStore> store = OpenStore(dir_);
        // The deletion is itself the first change, so it writes a file with the defaults minus
        // this one value. If loading merged the defaults into an existing file, the value would be
        // back below.
        ASSERT_NE(store, nullptr);
        // The user's own choices: the click sound gone, the Sounds key kept.
        ASSERT_EQ(store->DeleteValue(kUser, u"ControlPanel\\Sounds\\Keypress", u"Script"),
                  kErrorSuccess);
    }
    std::unique_ptr<RegistryStore> reloaded = OpenStore(dir_);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->KeyExists(kUser, u"ControlPanel\\Sounds\\Keypress"));
    EXPECT_FALSE(reloaded->GetValue(kUser, u"ControlPanel\\Sounds\\Keypress", u"Script"));
}

TEST_F(RegistryFileTest, ReloadedRegistryIsTheSavedOne) {
    std::vector<RegistryKeyRecord> saved;
    {
        std::unique_ptr<RegistryStore> store = OpenStore(dir_);
        ASSERT_NE(store, nullptr);
        Populate(*store);
        // The snapshot is taken while the store lives; the end of the block destroys the store,
        // and the reload has only the file to work from.
        saved = store->Snapshot();
    }
    std::unique_ptr<RegistryStore> reloaded = OpenStore(dir_);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Snapshot(), saved);
    // Lookups still ignore case after a reload, and keys come back alive.
    const KeyOpenResult opened =
        reloaded->OpenKey(kMachine, u"\u00E4RGER\\\u0437\u0412\u0423\u041A");
    // The path is spelled with the case of its letters swapped, so the reload must have rebuilt
    // the case-insensitive lookup for Latin and Cyrillic names.
    ASSERT_EQ(opened.status, kErrorSuccess);
    EXPECT_EQ(reloaded->GetValue(opened.key, {}, u"\u0448\u0443\u043C"),
              (RegistryValue{3, {0x00, 0xFF, 0x00}}));
    // The location comes back in the spelling the key was created with, not in the one just used
    // to open it.
    EXPECT_EQ(reloaded->Locate(opened.key),
              (KeyLocation{kRootLocalMachine, u"\u00C4rger\\\u0417\u0432\u0443\u043A"}));
}

TEST_F(RegistryFileTest, EveryChangeIsInTheFileWhenTheCallReturns) {
    std::unique_ptr<RegistryStore> store = OpenStore(dir_);
    ASSERT_NE(store, nullptr);
    // A second store is opened on the same directory while the first is still alive, so a change
    // held only in the first one's memory would be missed. A failed open counts as the change not
    // being there.
    auto fileHolds = [this](auto check) {
        std::unique_ptr<RegistryStore> other = OpenStore(dir_);
        return other != nullptr && check(*other);
    };

    ASSERT_EQ(store->CreateKey(kUser, u"A\\B").status, kErrorSuccess);
    EXPECT_TRUE(fileHolds([](RegistryStore& s) { return s.KeyExists(kUser, u"A\\B"); }));
    ASSERT_EQ(store->SetValue(kUser, u"A\\B", u"v", 4, DwordBytes(1)), kErrorSuccess);
    EXPECT_TRUE(fileHolds([](RegistryStore& s) {
        return s.GetValue(kUser, u"A\\B", u"v") == RegistryValue{4, DwordBytes(1)};
    }));
    ASSERT_EQ(store->DeleteValue(kUser, u"A\\B", u"v"), kErrorSuccess);
    EXPECT_TRUE(
        fileHolds([](RegistryStore& s) { return !s.GetValue(kUser, u"A\\B", u"v").has_value(); }));
    // Key A still has its child B here, so the saved image must drop the whole subtree.
    ASSERT_EQ(store->DeleteKey(kUser, u"A"), kErrorSuccess);
    EXPECT_TRUE(fileHolds([](RegistryStore& s) { return !s.KeyExists(kUser, u"A"); }));
}

// The damage function takes the image by value and so works on its own copy: the good image stays
// intact for the next case. A plain function pointer is enough because none of the lambdas
// captures anything.
struct DamageCase {
    const char* name;
    std::vector<std::uint8_t> (*damage)(std::vector<std::uint8_t> image);
};

// The records are encoded as given, without being checked as a tree, so the image has a valid
// header and checksum and only its content can be the reason for a refusal.
std::vector<std::uint8_t> WithRecords(std::vector<RegistryKeyRecord> records) {
    return EncodeRegistryFile(records);
}

TEST_F(RegistryFileTest, DamagedFileIsRefusedNamingItAndKeptAsItWas) {
    // This store is built without a directory; it only supplies the contents from which the good
    // image is encoded.
    RegistryStore populated;
    Populate(populated);
    const std::vector<std::uint8_t> good = EncodeRegistryFile(populated.Snapshot());

    const DamageCase cases[] = {
        {"empty file", [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>{}; }},
        {"bad magic",
         [](std::vector<std::uint8_t> image) {
             // Flipping the lowest bit turns the leading 'Q' (0x51) into 'P' (0x50), so one wrong
             // bit in the magic is enough for a refusal.
             image[0] ^= 0x01;
             return image;
         }},
        {"cut inside the header",
         [](std::vector<std::uint8_t> image) {
             // The header takes 16 bytes: 8 of magic, 4 of version and 4 of payload size. A cut at
             // 10 therefore falls inside the version.
             image.resize(10);
             return image;
         }},
        {"last byte missing",
         [](std::vector<std::uint8_t> image) {
             // The last four bytes are the checksum, so the payload is complete here and only the
             // checksum is short.
             image.pop_back();
             return image;
         }},
        {"cut in the middle",
         [](std::vector<std::uint8_t> image) {
             image.resize(image.size() / 2);
             return image;
         }},
        {"one bit flipped in the payload",
         [](std::vector<std::uint8_t> image) {
             // The largest value makes the image thousands of bytes long, so its middle lies well
             // past the header and before the checksum.
             image[image.size() / 2] ^= 0x40;
             return image;
         }},
        {"a byte after the checksum",
         [](std::vector<std::uint8_t> image) {
             image.push_back(0);
             return image;
         }},
        {"a text file",
         [](std::vector<std::uint8_t>) {
             return std::vector<std::uint8_t>{'k', 'e', 'y', '\n'};
         }},
        // Intact images whose content is no registry tree.
        {"a key before its parent",
         [](std::vector<std::uint8_t>) {
             // Parents must come before their children in the file, and here no record for A
             // precedes A\B.
             return WithRecords({{kRootCurrentUser, u"A\\B", {}}});
         }},
        {"a key twice, in another case",
         [](std::vector<std::uint8_t>) {
             // The two paths differ as text but fold to the same name, so the duplicate check must
             // ignore case as lookups do.
             return WithRecords({{kRootCurrentUser, u"A", {}}, {kRootCurrentUser, u"a", {}}});
         }},
        {"a value twice",
         [](std::vector<std::uint8_t>) {
             return WithRecords({{kRootCurrentUser, u"A", {{u"v", {}}, {u"V", {}}}}});
         }},
        {"an unknown root",
         [](std::vector<std::uint8_t>) {
             return WithRecords({{0x80000009u, u"", {}}});
         }},
        {"a path with an empty component",
         [](std::vector<std::uint8_t>) {
             // The second path holds two backslashes in a row. A lookup counts them as one, but a
             // stored path has a single valid spelling. Its parent A is present, so a missing
             // parent is not the reason.
             return WithRecords({{kRootCurrentUser, u"A", {}}, {kRootCurrentUser, u"A\\\\B", {}}});
         }},
        {"a root twice",
         [](std::vector<std::uint8_t>) {
             return WithRecords({{kRootCurrentUser, u"", {}}, {kRootCurrentUser, u"", {}}});
         }},
        {"a path spelled otherwise than stored",
         [](std::vector<std::uint8_t>) {
             return WithRecords({{kRootCurrentUser, u"\\A", {}}});
         }},
        {"keys nested deeper than the registry allows",
         [](std::vector<std::uint8_t>) {
             // Each level gets its own record, parents first, so the tree is well formed except
             // for the seventeenth level, one more than the sixteen allowed.
             std::vector<RegistryKeyRecord> records;
             std::u16string path;
             for (int depth = 0; depth < 17; ++depth) {
                 // The path grows by one component per turn: K, then K\K, then K\K\K. Only the
                 // first has no backslash before it.
                 path += (depth == 0 ? u"" : u"\\") + std::u16string(u"K");
                 records.push_back({kRootCurrentUser, path, {}});
             }
             return WithRecords(records);
         }},
        {"a value name too long",
         [](std::vector<std::uint8_t>) {
             // A name may have at most 255 units, so 256 is the smallest length that must be
             // refused.
             return WithRecords({{kRootCurrentUser, u"A", {{std::u16string(256, u'n'), {}}}}});
         }},
        {"a value too big",
         [](std::vector<std::uint8_t>) {
             return WithRecords(
                 {{kRootCurrentUser, u"A", {{u"v", {3, std::vector<std::uint8_t>(4097, 1)}}}}});
         }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = c.damage(good);
        WriteBytes(File(), bytes);

        std::string error;
        EXPECT_EQ(RegistryStore::Open(dir_, &error), nullptr);
        // The message must contain the path, so that whoever reads it knows which file to look at.
        EXPECT_NE(error.find(File().string()), std::string::npos) << error;
        // The refused file must keep its exact bytes: falling back to the defaults and saving them
        // would destroy what could still be recovered.
        EXPECT_EQ(ReadBytes(File()), bytes);
        // Nothing else may appear either, such as a temporary file or a renamed copy.
        EXPECT_EQ(DirectoryEntries(dir_), std::vector<std::string>{RegistryStore::kFileName});
    }
}

TEST_F(RegistryFileTest, UnreadableFileIsRefusedNamingIt) {
    fs::create_directory(File());  // readable by nobody as a file, not even by root
    std::string error;
    EXPECT_EQ(RegistryStore::Open(dir_, &error), nullptr);
    EXPECT_NE(error.find(File().string()), std::string::npos) << error;
    // The refused open must not have cleared the directory away or put a file in its place.
    EXPECT_TRUE(fs::is_directory(File()));
}

TEST_F(RegistryFileTest, FileWithoutReadPermissionIsRefusedNamingIt) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
    // The image itself is valid, so the missing permission is the only possible reason for the
    // refusal.
    const std::vector<std::uint8_t> bytes = EncodeRegistryFile(RegistryStore().Snapshot());
    WriteBytes(File(), bytes);
    fs::permissions(File(), fs::perms::none);
    std::string error;
    EXPECT_EQ(RegistryStore::Open(dir_, &error), nullptr);
    EXPECT_NE(error.find(File().string()), std::string::npos) << error;
    // The permission has to be given back before the test can read the bytes and compare them.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(File()), bytes);
}

TEST_F(RegistryFileTest, ChangeThatCannotBeSavedIsNotMade) {
    std::unique_ptr<RegistryStore> store = OpenStore(dir_);
    ASSERT_NE(store, nullptr);
    const KeyId keep = store->CreateKey(kUser, u"Keep\\Child").key;
    ASSERT_EQ(store->SetValue(keep, {}, u"v", 4, DwordBytes(1)), kErrorSuccess);
    // The memory and the file are both recorded before the failures, since each refused change
    // must leave the two of them as they were.
    const std::vector<RegistryKeyRecord> before = store->Snapshot();
    const std::vector<std::uint8_t> fileBefore = ReadBytes(File());

    // A directory where the temporary file must go makes every save fail, even for root.
    const fs::path temporary = dir_ / (std::string(RegistryStore::kFileName) + ".new");
    fs::create_directory(temporary);

    // Two keys would be created here, New and Path below it, and neither may remain once the save
    // has failed.
    EXPECT_EQ(store->CreateKey(kUser, u"New\\Path").status, kErrorRegistryIoFailed);
    // The next three calls add a value, replace one and delete one, so taking the change back
    // means something different each time.
    EXPECT_EQ(store->SetValue(keep, {}, u"new value", 4, DwordBytes(2)), kErrorRegistryIoFailed);
    EXPECT_EQ(store->SetValue(keep, {}, u"v", 4, DwordBytes(3)), kErrorRegistryIoFailed);
    EXPECT_EQ(store->DeleteValue(keep, {}, u"v"), kErrorRegistryIoFailed);
    // This deletion would take Child along with Keep. The check of `keep` further down shows that
    // the subtree is back under its old identities, not created anew.
    EXPECT_EQ(store->DeleteKey(kUser, u"Keep"), kErrorRegistryIoFailed);
    // The error names the temporary file, because that is the path at which the save failed.
    EXPECT_NE(store->LastSaveError().find(temporary.string()), std::string::npos)
        << store->LastSaveError();

    EXPECT_EQ(store->Snapshot(), before);
    EXPECT_TRUE(store->KeyIdAlive(keep));
    EXPECT_EQ(ReadBytes(File()), fileBefore);
    // Opening what exists changes nothing, so it needs no save.
    EXPECT_EQ(store->CreateKey(kUser, u"Keep\\Child").status, kErrorSuccess);

    // With the obstacle gone the same store must be able to save again, without being reopened,
    // and its last error must be cleared by the success.
    fs::remove(temporary);
    EXPECT_EQ(store->SetValue(keep, {}, u"v", 4, DwordBytes(4)), kErrorSuccess);
    EXPECT_EQ(store->LastSaveError(), "");
    std::unique_ptr<RegistryStore> reloaded = OpenStore(dir_);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetValue(kUser, u"Keep\\Child", u"v"), (RegistryValue{4, DwordBytes(4)}));
}

// The CRC-32 of the file's checksum (IEEE, as zlib), bit by bit.
std::uint32_t Crc32Of(const std::vector<std::uint8_t>& bytes) {
    // The register starts with all bits set and is inverted at the end, so an empty input gives
    // 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        // Bits are taken lowest first, so the register shifts right and the polynomial is used in
        // its reflected form.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// A registry file around `payload`, with a header and a checksum that hold.
std::vector<std::uint8_t> WholeFileAround(std::span<const std::uint8_t> payload) {
    // The layout is magic, version, payload size, payload and checksum. It is written out here by
    // hand, so the decoder is not tested only against its own encoder.
    std::vector<std::uint8_t> image = {'Q', 'V', 'R', 'E', 'G', 'D', 'A', 'T'};
    // Numbers are stored lowest byte first: 0x01020304 becomes 04 03 02 01.
    const auto put = [&image](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) image.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(kRegistryFileVersion);
    put(static_cast<std::uint32_t>(payload.size()));
    image.insert(image.end(), payload.begin(), payload.end());
    // The checksum covers the header and the payload, so it must be computed after both are in the
    // image and before its own bytes are appended.
    put(Crc32Of(image));
    return image;
}

// A payload cut short at any byte (inside a count, a name, a type, a value's data), or with a
// byte after its last key, is refused although its checksum holds.
TEST(RegistryFileImageTest, APayloadCutShortOrRunningOnIsMalformedWhateverItsChecksum) {
    RegistryStore store;
    store.SetValue(kUser, u"ControlPanel\\Sounds\\Keypress", u"Script", 1, TextBytes(u"*default*"));
    store.SetValue(kUser, u"Software\\Notes", u"", 3, std::vector<std::uint8_t>{1, 2, 3});
    const std::vector<std::uint8_t> image = EncodeRegistryFile(store.Snapshot());
    // Eight bytes of magic plus two 32-bit numbers make 16; the 4 subtracted below is the checksum
    // at the end.
    constexpr std::size_t kHeader = 16;
    // The span points into `image`, which therefore has to stay alive and unchanged for as long as
    // the payload is used.
    const std::span<const std::uint8_t> payload(image.data() + kHeader, image.size() - kHeader - 4);
    std::vector<RegistryKeyRecord> keys;
    std::string why;
    // The whole payload must decode first. Otherwise the refusals below could come from a wrong
    // header or checksum made by the helper and would prove nothing.
    ASSERT_TRUE(DecodeRegistryFile(WholeFileAround(payload), &keys, &why)) << why;
    for (std::size_t length = 0; length < payload.size(); ++length) {
        SCOPED_TRACE("the first " + std::to_string(length) + " bytes of the payload");
        why.clear();
        // The helper writes the shortened size and a matching checksum each time, so the header
        // agrees with what follows and only the parsing of the payload can notice the cut.
        EXPECT_FALSE(DecodeRegistryFile(WholeFileAround(payload.first(length)), &keys, &why));
        EXPECT_EQ(why, "malformed payload");
    }
    // The extra byte is counted in the header's size, so it lies inside the payload, unlike the
    // byte after the checksum in the damage cases.
    std::vector<std::uint8_t> longer(payload.begin(), payload.end());
    longer.push_back(0);
    EXPECT_FALSE(DecodeRegistryFile(WholeFileAround(longer), &keys, &why));
    EXPECT_EQ(why, "malformed payload");
    // A later format, its checksum whole, is refused by its version.
    std::vector<std::uint8_t> later = WholeFileAround(payload);
    // Byte 8 is the first after the magic and the lowest byte of the version, so this makes the
    // version 2.
    later[8] = 2;
    // The old checksum covered the old version byte, so it is cut off and computed again; the
    // refusal must come from the version alone.
    later.resize(later.size() - 4);
    const std::uint32_t crc = Crc32Of(later);
    for (int i = 0; i < 4; ++i) later.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    EXPECT_FALSE(DecodeRegistryFile(later, &keys, &why));
    EXPECT_EQ(why, "unsupported format version 2");
}

// A registry file the device cannot open for another reason than its absence (a folder on the
// way that is a file) is refused naming it, not taken for a fresh phone.
TEST_F(RegistryFileTest, AFileBehindAFileIsRefusedNamingIt) {
    WriteBytes(dir_ / "plain", {1});
    std::vector<RegistryKeyRecord> keys;
    std::string error;
    // The system reports that a component of the path is not a directory, which differs from a
    // file that does not exist. Only the latter may lead to the defaults.
    EXPECT_EQ(ReadRegistryFile(dir_ / "plain" / RegistryStore::kFileName, &keys, &error),
              RegistryFileRead::kFailed);
    EXPECT_NE(error.find("cannot open the registry file"), std::string::npos) << error;
}

// The host's own steps, but for one that fails as its call would, with `error`; a write may
// also be cut short by a signal first.
class FailingSteps final : public RegistryFileSteps {
  public:
    // `kNone` is the step that no method asks about, so a run with it goes through to the end.
    enum class Step { kNone, kCreate, kWrite, kSync, kClose, kRename, kSyncDirectory };
    FailingSteps(Step failing, int error, bool interruptFirstWrite = false)
        : failing_(failing), error_(error), interrupt_(interruptFirstWrite) {}

    int Create(const fs::path& file) override {
        // A step chosen to fail does not reach the host at all, so a failed create leaves no file
        // behind and a failed write has written nothing.
        return Fails(Step::kCreate) ? -1 : HostFileSteps().Create(file);
    }
    ssize_t Write(int fd, std::span<const std::uint8_t> bytes) override {
        // The interruption comes before the check for a failing write and is cleared at once. The
        // first call returns -1 with `EINTR`, and the repeated call then meets the real outcome.
        if (interrupt_) {
            interrupt_ = false;
            errno = EINTR;
            return -1;
        }
        return Fails(Step::kWrite) ? -1 : HostFileSteps().Write(fd, bytes);
    }
    bool Sync(int fd) override { return !Fails(Step::kSync) && HostFileSteps().Sync(fd); }
    bool Close(int fd) override {
        // The descriptor is really closed even when this step is to fail, or each such case would
        // leak one. `Fails` runs afterwards, so its `errno` is the one the caller sees.
        const bool closed = HostFileSteps().Close(fd);
        return !Fails(Step::kClose) && closed;
    }
    bool Rename(const fs::path& from, const fs::path& to) override {
        return !Fails(Step::kRename) && HostFileSteps().Rename(from, to);
    }
    // Removal is passed straight on, because the tests check that the temporary file is gone after
    // a failure.
    void Remove(const fs::path& file) override { HostFileSteps().Remove(file); }
    bool SyncDirectory(const fs::path& directory) override {
        return !Fails(Step::kSyncDirectory) && HostFileSteps().SyncDirectory(directory);
    }

  private:
    // `errno` is set only for the chosen step, as a failing system call would. That step fails on
    // every call, while the interruption happens once.
    bool Fails(Step step) {
        if (step != failing_) return false;
        errno = error_;
        return true;
    }
    Step failing_;
    int error_;
    bool interrupt_;
};

// Each step of a save that fails: the error names the step and the file, the temporary file
// is gone, and the registry file holds the old image, or the new one once the rename was made.
TEST_F(RegistryFileTest, EachFailingStepOfASaveIsNamedAndLeavesNoTemporaryFile) {
    using Step = FailingSteps::Step;
    // `says` is the expected start of the error, empty for success, and `replaced` tells whether
    // the rename was made. The directory flush comes after the rename, so it reports an error
    // although the new file is already in place.
    const struct {
        Step step;
        const char* says;
        bool replaced;
    } cases[] = {
        {Step::kNone, "", true},
        {Step::kCreate, "cannot create", false},
        {Step::kWrite, "cannot write", false},
        {Step::kSync, "cannot write", false},
        {Step::kClose, "cannot write", false},
        {Step::kRename, "cannot rename the new registry file over", false},
        {Step::kSyncDirectory, "cannot flush the directory", true},
    };
    const std::vector<std::uint8_t> oldImage = EncodeRegistryFile(RegistryStore().Snapshot());
    RegistryStore changed;
    changed.SetValue(kUser, u"Software\\Saved", u"v", 4, DwordBytes(7));
    const std::vector<std::uint8_t> newImage = EncodeRegistryFile(changed.Snapshot());
    const fs::path temporary = dir_ / (std::string(RegistryStore::kFileName) + ".new");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says[0] == 0 ? "no step fails" : c.says);
        // An earlier case may have replaced the file, so each one starts again from the old image.
        WriteBytes(File(), oldImage);
        // A write interrupted by a signal is made again: only the failing step counts.
        FailingSteps steps(c.step, EIO, true);
        const RegistryFileWrite write = WriteRegistryFile(File(), newImage, steps);
        EXPECT_EQ(write.replaced, c.replaced);
        if (c.says[0] == 0) {
            EXPECT_EQ(write.error, "");
        } else {
            // A reverse search limited to position 0 is a test for a prefix, so the message must
            // begin with the name of the step.
            EXPECT_EQ(write.error.rfind(c.says, 0), 0u) << write.error;
            EXPECT_NE(write.error.find(std::strerror(EIO)), std::string::npos) << write.error;
        }
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_EQ(ReadBytes(File()), c.replaced ? newImage : oldImage);
    }
}

// A link left where the temporary file goes: the save fails, naming it, rather than write
// the image through it; the file outside and the registry file stay as they were.
TEST_F(RegistryFileTest, LinkInPlaceOfTheTemporaryFileIsNotWrittenThrough) {
    const std::vector<std::uint8_t> before = EncodeRegistryFile(RegistryStore().Snapshot());
    WriteBytes(File(), before);
    const fs::path temporary = dir_ / (std::string(RegistryStore::kFileName) + ".new");
    const fs::path outside = dir_ / "outside.txt";
    WriteBytes(outside, {'k', 'e', 'e', 'p'});
    // The link points to an existing file, so an ordinary open for writing would follow it and
    // overwrite that file.
    fs::create_symlink(outside, temporary);

    // Opening succeeds because loading does not involve the temporary file; the link only matters
    // once a change has to be saved.
    std::unique_ptr<RegistryStore> store = OpenStore(dir_);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->CreateKey(kUser, u"New").status, kErrorRegistryIoFailed);
    EXPECT_NE(store->LastSaveError().find(temporary.string()), std::string::npos)
        << store->LastSaveError();
    EXPECT_EQ(ReadBytes(outside), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(ReadBytes(File()), before);
}

// The crash test's value: a counter followed by bytes derived from it, big enough that a
// torn write would show.
std::vector<std::uint8_t> CounterValue(std::uint32_t counter) {
    std::vector<std::uint8_t> data = DwordBytes(counter);
    // Byte i is the low byte of counter * 31 + i: for counter 2, byte 4 is 66. Successive counters
    // differ by 31 in each of these bytes, so a mix of two values cannot match either of them.
    for (std::size_t i = 4; i < kMaxRegistryDataSize; ++i) {
        data.push_back(static_cast<std::uint8_t>(counter * 31 + i));
    }
    return data;
}

// Runs in the forked child: writes 1, 2, 3, ... and reports each write once it has returned.
[[noreturn]] void WriteCountersUntilKilled(const fs::path& dir, int reportFd) {
    std::unique_ptr<RegistryStore> store = RegistryStore::Open(dir, nullptr);
    // `_exit` ends the child without running the exit handlers and stream flushes inherited from
    // the test process. The codes 2, 3 and 4 tell in the wait status which step gave up.
    if (store == nullptr) ::_exit(2);
    for (std::uint32_t counter = 1;; ++counter) {
        if (store->SetValue(kUser, u"Crash", u"Counter", 3, CounterValue(counter)) !=
            kErrorSuccess) {
            ::_exit(3);
        }
        // The report follows the return of `SetValue`, so a reported counter must already be on
        // disk. Writes this small to a pipe are not split, so the parent reads whole counters.
        if (::write(reportFd, &counter, sizeof counter) != sizeof counter) ::_exit(4);
    }
}

TEST_F(RegistryFileTest, WriterKilledAtAnyMomentLeavesTheOldOrTheNewValue) {
    // The seed goes into the trace, so a failure shows which delays were drawn, although the exact
    // moment of the kill still depends on the system's timing.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path dir = dir_ / ("round" + std::to_string(round));
        {
            std::unique_ptr<RegistryStore> store = OpenStore(dir);
            ASSERT_NE(store, nullptr);
            // The key and counter 0 are saved before the fork, so there is a complete old value
            // from the start.
            ASSERT_EQ(store->CreateKey(kUser, u"Crash").status, kErrorSuccess);
            ASSERT_EQ(store->SetValue(kUser, u"Crash", u"Counter", 3, CounterValue(0)),
                      kErrorSuccess);
        }

        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            WriteCountersUntilKilled(dir, report[1]);
        }
        ::close(report[1]);

        // Let the writer get going, then kill it at a random moment.
        pollfd started{report[0], POLLIN, 0};
        const bool running = ::poll(&started, 1, 10000) == 1;
        if (running) {
            // The delay is between 0 and 29999 microseconds, so the kill can land in different
            // steps of a save.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Checked only after the child has been killed and waited for, so a failure here leaves no
        // process behind.
        ASSERT_TRUE(running) << "the writer reported nothing";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        std::uint32_t lastReported = 0;
        std::uint32_t counter = 0;
        // The loop ends at the end of the pipe, which comes only when no write end is open: the
        // parent has closed its own, and the child's went with the child.
        while (::read(report[0], &counter, sizeof counter) == sizeof counter) {
            lastReported = counter;
        }
        ::close(report[0]);
        ASSERT_GT(lastReported, 0u);

        std::unique_ptr<RegistryStore> reloaded = OpenStore(dir);
        ASSERT_NE(reloaded, nullptr);
        const std::optional<RegistryValue> value = reloaded->GetValue(kUser, u"Crash", u"Counter");
        ASSERT_TRUE(value.has_value());
        ASSERT_EQ(value->data.size(), kMaxRegistryDataSize);
        // The counter is put together lowest byte first. The top byte is widened to unsigned
        // before the shift, since it could otherwise run into the sign bit of an int.
        const std::uint32_t loaded = value->data[0] | (value->data[1] << 8) |
                                     (value->data[2] << 16) |
                                     (static_cast<std::uint32_t>(value->data[3]) << 24);
        // The kill may fall after a save but before its report. If 41 was reported last, the file
        // may hold 41 or 42, but neither 40 nor 43.
        EXPECT_TRUE(loaded == lastReported || loaded == lastReported + 1)
            << "loaded " << loaded << " after the writer reported " << lastReported;
        // The bytes after the counter are computed again from it, so a file with parts of two
        // writes would fail here.
        EXPECT_EQ(value->data, CounterValue(loaded));
        // A temporary file the kill left behind does not get in the way of the next save.
        EXPECT_EQ(reloaded->SetValue(kUser, u"Crash", u"After", 4, DwordBytes(1)), kErrorSuccess);
    }
}

}  // namespace
}  // namespace sim
