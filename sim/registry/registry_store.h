#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/registry/registry_record.h"
#include "sim/registry/registry_status.h"

namespace sim {

// One key's identity, for the device's key handles: issued once, never reused, and dead from the
// moment the key is deleted (a key created again at the same path gets a new one). The root
// keys have fixed identities that never die.
struct KeyId {
    std::uint64_t value = 0;

    friend bool operator==(KeyId, KeyId) = default;
};

// REG_CREATED_NEW_KEY and REG_OPENED_EXISTING_KEY.
enum class KeyDisposition : std::uint32_t { kCreatedNew = 1, kOpenedExisting = 2 };

struct KeyOpenResult {
    RegStatus status = kErrorSuccess;
    KeyId key;  // valid only on success
};

struct KeyCreateResult {
    RegStatus status = kErrorSuccess;
    KeyId key;  // valid only on success
    KeyDisposition disposition = KeyDisposition::kOpenedExisting;
};

// Where a live key is: its root and its path in stored spelling, without a leading backslash
// (empty for the root itself).
struct KeyLocation {
    std::uint32_t root = 0;
    std::u16string path;

    friend bool operator==(const KeyLocation&, const KeyLocation&) = default;
};

// What the caller of a change adds to it. `away` runs the part of the change that may wait (for
// the change before it, for the disk); by default it simply runs it. The device runs it as host
// work, without its lock, since the change before may be being told of under that lock.
// `saved` hears where the change was made (for a deleted key, where it was) once it is made and
// saved, before any other change can begin, so that changes are told of in the order they were
// saved; it must not change the store. A change that fails or changes nothing is not told of.
struct ChangeHooks {
    std::function<void(const std::function<void()>& change)> away;
    std::function<void(const KeyLocation& where)> saved;
};

// The device's registry: keys below the four predefined roots, key and value names compared
// without regard to case (first spelling kept), typed values holding exactly the bytes given.
//
// Every operation names its key by a starting key and a subkey path below it: the starting key
// a root's (RootKey) or one the store issued, the path in any form SplitRegistryKeyPath takes,
// empty for the starting key itself. Results are Win32 codes:
//   kErrorInvalidHandle     the starting key is no root and was never issued
//   kErrorKeyDeleted        the starting key has been deleted
//   kErrorAccessDenied      a deletion of a root key
//   kErrorInvalidParameter  a name over 255 code units, a key deeper than 16 levels, data over
//                           4096 bytes, a query with a data
//                           buffer but no size
//   kErrorFileNotFound      the key or value does not exist
//   kErrorMoreData          the value does not fit the query's buffer
//   kErrorRegistryIoFailed  a persistent store could not save the change; nothing changed
//
// Persistent stores save every change before the call returns (see registry_file.h), one
// change at a time in the order they were made. A change is seen by readers from the moment it
// is made; a save that fails takes it back. All operations are safe to call from any thread.
class RegistryStore {
  public:
    static constexpr const char* kFileName = "registry.dat";

    // An empty registry kept in memory only.
    RegistryStore();
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The registry kept in <stateDir>/registry.dat: loaded from it as it is (no file yet: the
    // phone's defaults of registry_defaults.h, and the directory is created if needed), and
    // saved to it on every change. Null, with a message
    // naming the file in *error, when the file cannot be read or does not verify; the file is
    // then left exactly as it was.
    static std::unique_ptr<RegistryStore> Open(const std::filesystem::path& stateDir,
                                               std::string* error);

    // The file a persistent store saves to.
    std::optional<std::filesystem::path> FilePath() const;

    // Keys.
    // A root's key, KeyId{} for a value that is no root.
    static constexpr KeyId RootKey(std::uint32_t root) {
        if (root < kRootClassesRoot || root - kRootClassesRoot >= kRootCount) return KeyId{};
        return KeyId{root - kRootClassesRoot + 1};
    }
    KeyCreateResult CreateKey(KeyId base, std::u16string_view path, const ChangeHooks& hooks = {});
    KeyOpenResult OpenKey(KeyId base, std::u16string_view path) const;
    bool KeyExists(KeyId base, std::u16string_view path) const;
    // Deletes the key with everything below it; an empty path deletes the starting key.
    RegStatus DeleteKey(KeyId base, std::u16string_view path, const ChangeHooks& hooks = {});
    bool KeyIdAlive(KeyId key) const;
    std::optional<KeyLocation> Locate(KeyId key) const;

    // Values of an existing key (none of these create a key). An empty name is the key's
    // default value.
    RegStatus SetValue(KeyId base, std::u16string_view path, std::u16string_view name,
                       std::uint32_t type, std::span<const std::uint8_t> data,
                       const ChangeHooks& hooks = {});

    // RegQueryValueExW: *size holds the number of bytes of `buffer` on offer (at most its
    // length) and receives the value's size. A buffer whose data() is null asks for the size
    // only, and then `size` may be null too. When the data do not fit: kErrorMoreData, *size set
    // to the size needed, the buffer untouched. *type, when asked for, is set whenever the value
    // exists (also with kErrorMoreData).
    RegStatus QueryValue(KeyId base, std::u16string_view path, std::u16string_view name,
                         std::uint32_t* type, std::span<std::uint8_t> buffer,
                         std::uint32_t* size) const;

    std::optional<RegistryValue> GetValue(KeyId base, std::u16string_view path,
                                          std::u16string_view name) const;

    RegStatus DeleteValue(KeyId base, std::u16string_view path, std::u16string_view name,
                          const ChangeHooks& hooks = {});

    // Every key, parents first, children and values ordered by folded name; the roots always.
    std::vector<RegistryKeyRecord> Snapshot() const;
    // A readable listing of the keys that hold values or subkeys, for debugging.
    std::string Dump() const;
    // The last failure to save, empty when the last save succeeded in full.
    std::string LastSaveError() const;

  private:
    struct Node;
    // A change made in memory: whether anything changed, the key it was made in (for a
    // deletion, the key deleted), and how to take it back.
    struct Change {
        bool made = false;
        const Node* key = nullptr;
        std::function<void()> undo;
    };

    // Makes the change that `apply` makes with mutex_ held, then saves it, as `hooks` ask.
    // Nothing changes when `apply` fails, nor when the save fails (kErrorRegistryIoFailed).
    template <typename Apply>
    RegStatus Commit(const ChangeHooks& hooks, Apply&& apply);
    template <typename Apply>
    RegStatus MakeAndSave(Apply&& apply, std::optional<KeyLocation>* where);

    Node* RootNodeLocked(std::uint32_t root) const;
    Node* LiveNodeLocked(KeyId key, RegStatus* status) const;
    Node* FindLocked(Node* base, std::u16string_view path, RegStatus* status) const;
    // The key `path` names below `base`, or null with the reason in *status.
    Node* KeyLocked(KeyId base, std::u16string_view path, RegStatus* status) const;
    KeyCreateResult CreateLocked(Node* base, std::u16string_view path, Change* change);
    RegStatus DeleteKeyLocked(Node* base, std::u16string_view path, Change* change);
    RegStatus SetValueLocked(Node* key, std::u16string_view name, std::uint32_t type,
                             std::span<const std::uint8_t> data, Change* change);
    RegStatus QueryValueLocked(const Node* key, std::u16string_view name, std::uint32_t* type,
                               std::span<std::uint8_t> buffer, std::uint32_t* size) const;
    std::optional<RegistryValue> GetValueLocked(const Node* key, std::u16string_view name) const;
    RegStatus DeleteValueLocked(Node* key, std::u16string_view name, Change* change);
    std::vector<RegistryKeyRecord> SnapshotLocked() const;
    bool LoadLocked(const std::vector<RegistryKeyRecord>& keys, std::string* why);
    void ApplyDefaultsLocked();

    std::mutex writeMutex_;  // taken before mutex_, held by a change until it is told of
    mutable std::mutex mutex_;
    std::array<std::unique_ptr<Node>, kRootCount> roots_;
    std::unordered_map<std::uint64_t, Node*> live_;
    std::uint64_t nextId_ = kRootCount + 1;
    std::optional<std::filesystem::path> file_;
    std::string lastSaveError_;
};

}  // namespace sim
