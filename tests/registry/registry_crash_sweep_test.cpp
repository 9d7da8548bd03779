// A registry save stopped by a power loss at each of its steps in turn (every write, flush,
// close, rename and directory flush), on a disk that keeps only what was flushed: the state
// folder then holds the whole old registry or the whole new one, never a damaged or mixed
// one, and the device boots on it with every value acknowledged before the save.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/registry/registry_file.h"
#include "sim/registry/registry_store.h"
#include "support/registry_bytes.h"
#include "support/scratch_dir.h"

namespace sim {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The registry's value types, as the platform numbers them.
constexpr std::uint32_t kText = 1;
constexpr std::uint32_t kBinary = 3;
constexpr std::uint32_t kWord = 4;

// One folder of a disk whose cache is lost with the power: each file's data is durable only
// once flushed, and the folder's names (a creation, a rename) only once the folder is flushed.
class PowerLossDisk final : public RegistryFileSteps {
  public:
    // What power loss leaves: only what was flushed; everything issued; the names as issued
    // but the data only as flushed (a rename that reached the disk before the data); and
    // everything issued with the last write cut in half.
    enum class Loss { kUnflushed, kNothing, kUnflushedData, kTornWrite };
    static constexpr Loss kLosses[] = {Loss::kUnflushed, Loss::kNothing, Loss::kUnflushedData,
                                       Loss::kTornWrite};

    // A disk that holds `files` (name to bytes), all of it durable; power goes at step
    // `stopAt` (from 0), which does not happen.
    PowerLossDisk(const std::map<std::string, Bytes>& files, int stopAt) : stopAt_(stopAt) {
        for (const auto& [name, bytes] : files) {
            const int inode = NewInode();
            inodes_[inode] = {bytes, bytes};
            names_[name] = inode;
        }
        durableNames_ = names_;
    }

    int Steps() const { return steps_; }
    bool PowerLost() const { return lost_; }

    std::map<std::string, Bytes> After(Loss loss) const {
        std::map<std::string, Bytes> files;
        const bool namesAsIssued = loss != Loss::kUnflushed;
        const bool dataAsIssued = loss == Loss::kNothing || loss == Loss::kTornWrite;
        for (const auto& [name, inode] : namesAsIssued ? names_ : durableNames_) {
            const Inode& node = inodes_.at(inode);
            Bytes data = dataAsIssued ? node.issued : node.flushed;
            if (loss == Loss::kTornWrite && inode == lastWritten_ && tornFrom_ < data.size()) {
                data.resize(tornFrom_ + (data.size() - tornFrom_) / 2);
            }
            files[name] = data;
        }
        return files;
    }

    int Create(const fs::path& file) override {
        if (!Step()) return -1;
        const std::string name = file.filename().string();
        auto it = names_.find(name);
        int inode = 0;
        if (it == names_.end()) {
            inode = NewInode();
            inodes_[inode] = {};
            names_[name] = inode;
        } else {
            inode = it->second;
            inodes_[inode].issued.clear();
        }
        open_[++nextFd_] = inode;
        return nextFd_;
    }
    ssize_t Write(int fd, std::span<const std::uint8_t> bytes) override {
        if (!Step()) return -1;
        // A small disk block: a save takes several writes.
        const std::size_t n = std::min<std::size_t>(bytes.size(), kBlock);
        Bytes& issued = inodes_[open_.at(fd)].issued;
        lastWritten_ = open_.at(fd);
        tornFrom_ = issued.size();
        issued.insert(issued.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        return static_cast<ssize_t>(n);
    }
    bool Sync(int fd) override {
        if (!Step()) return false;
        Inode& node = inodes_[open_.at(fd)];
        node.flushed = node.issued;
        if (lastWritten_ == open_.at(fd)) lastWritten_ = 0;
        return true;
    }
    bool Close(int fd) override {
        if (!Step()) return false;
        open_.erase(fd);
        return true;
    }
    bool Rename(const fs::path& from, const fs::path& to) override {
        if (!Step()) return false;
        auto it = names_.find(from.filename().string());
        if (it == names_.end()) {
            errno = ENOENT;
            return false;
        }
        names_[to.filename().string()] = it->second;
        names_.erase(it);
        return true;
    }
    void Remove(const fs::path& file) override {
        if (!Step()) return;
        names_.erase(file.filename().string());
    }
    bool SyncDirectory(const fs::path&) override {
        if (!Step()) return false;
        durableNames_ = names_;
        return true;
    }

  private:
    static constexpr std::size_t kBlock = 96;
    struct Inode {
        Bytes issued;
        Bytes flushed;
    };

    // False once the power is gone: this step and every one after it do nothing.
    bool Step() {
        if (!lost_ && steps_ == stopAt_) lost_ = true;
        if (lost_) {
            errno = EIO;
            return false;
        }
        ++steps_;
        return true;
    }
    int NewInode() { return ++nextInode_; }

    int stopAt_;
    int steps_ = 0;
    bool lost_ = false;
    int nextInode_ = 0;
    int nextFd_ = 2;
    int lastWritten_ = 0;
    std::size_t tornFrom_ = 0;
    std::map<int, Inode> inodes_;
    std::map<int, int> open_;
    std::map<std::string, int> names_;
    std::map<std::string, int> durableNames_;
};

constexpr KeyId kUser = RegistryStore::RootKey(kRootCurrentUser);
const std::u16string kKeypress = u"ControlPanel\\Sounds\\Keypress";

// The images of a phone's registry as a run changes it: the first save of a fresh phone, the
// click silenced, a long value added, a key deleted, the click given back.
std::vector<Bytes> SuccessiveImages() {
    quorvel_test::ScratchDir dir;
    std::string error;
    std::unique_ptr<RegistryStore> store = RegistryStore::Open(dir.path(), &error);
    EXPECT_NE(store, nullptr) << error;
    std::vector<Bytes> images;
    const auto keep = [&] { images.push_back(EncodeRegistryFile(store->Snapshot())); };
    store->SetValue(kUser, kKeypress, u"Script", kText, quorvel_test::TextBytes(u"*default*"));
    keep();
    store->SetValue(kUser, kKeypress, u"Script", kText, quorvel_test::TextBytes(u""));
    keep();
    store->SetValue(kUser, u"Software\\Notes", u"Long", kBinary, Bytes(700, 0x5A));
    keep();
    store->DeleteKey(kUser, u"Software\\Notes");
    keep();
    store->SetValue(kUser, kKeypress, u"Script", kText, quorvel_test::TextBytes(u"*default*"));
    keep();
    return images;
}

void Materialize(const fs::path& dir, const std::map<std::string, Bytes>& files) {
    for (const auto& [name, bytes] : files) {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
}

// What the registry holds when the device boots on `dir`; nullopt, with the reason, when it
// cannot boot on it.
std::optional<std::vector<RegistryKeyRecord>> Boot(const fs::path& dir, std::string* error) {
    std::unique_ptr<RegistryStore> store = RegistryStore::Open(dir, error);
    if (store == nullptr) return std::nullopt;
    return store->Snapshot();
}

std::vector<RegistryKeyRecord> Decoded(const Bytes& image) {
    std::vector<RegistryKeyRecord> keys;
    std::string why;
    EXPECT_TRUE(DecodeRegistryFile(image, &keys, &why)) << why;
    return keys;
}

TEST(RegistryCrashSweepTest, EveryStepOfEverySaveLeavesTheOldOrTheNewRegistry) {
    const std::vector<Bytes> images = SuccessiveImages();
    ASSERT_EQ(images.size(), 5u);
    // A fresh phone's registry before its first save: its defaults, from no file at all.
    std::vector<RegistryKeyRecord> fresh;
    {
        quorvel_test::ScratchDir dir;
        std::string error;
        std::optional<std::vector<RegistryKeyRecord>> booted = Boot(dir.path(), &error);
        ASSERT_TRUE(booted) << error;
        fresh = *booted;
    }
    const std::string file = RegistryStore::kFileName;
    int steps = 0;
    int states = 0;
    int damaged = 0;
    for (std::size_t save = 0; save < images.size(); ++save) {
        std::map<std::string, Bytes> before;
        if (save > 0) before[file] = images[save - 1];
        const std::vector<RegistryKeyRecord> oldKeys = save > 0 ? Decoded(images[save - 1]) : fresh;
        const std::vector<RegistryKeyRecord> newKeys = Decoded(images[save]);
        for (int stopAt = 0;; ++stopAt) {
            PowerLossDisk disk(before, stopAt);
            const RegistryFileWrite write =
                WriteRegistryFile(fs::path("state") / file, images[save], disk);
            if (!disk.PowerLost()) {
                // The save ran through: it said so, and every later stop point is past it.
                EXPECT_TRUE(write.replaced && write.error.empty()) << write.error;
                break;
            }
            ++steps;
            for (PowerLossDisk::Loss loss : PowerLossDisk::kLosses) {
                SCOPED_TRACE("save " + std::to_string(save) + ", power lost at step " +
                             std::to_string(stopAt) + ", loss " +
                             std::to_string(static_cast<int>(loss)));
                ++states;
                quorvel_test::ScratchDir dir;
                Materialize(dir.path(), disk.After(loss));
                std::string error;
                std::optional<std::vector<RegistryKeyRecord>> booted = Boot(dir.path(), &error);
                // Either holds every value acknowledged before this save began.
                const bool whole = booted && (*booted == oldKeys || *booted == newKeys);
                if (!whole) {
                    ++damaged;
                    ADD_FAILURE() << (booted ? "a mixed registry" : "no boot: " + error);
                    continue;
                }
                // The next save on that folder replaces whatever the stopped one left.
                std::unique_ptr<RegistryStore> store = RegistryStore::Open(dir.path(), &error);
                ASSERT_NE(store, nullptr) << error;
                EXPECT_EQ(
                    store->SetValue(kUser, kKeypress, u"After", kWord, quorvel_test::DwordBytes(1)),
                    kErrorSuccess)
                    << store->LastSaveError();
            }
        }
    }
    EXPECT_GT(steps, 20);
    std::printf("crash-sweep: %d steps, %d states, %d damaged\n", steps, states, damaged);
}

}  // namespace
}  // namespace sim
