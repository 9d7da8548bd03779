#include "sim/registry/registry_store.h"

#include <cstdio>
#include <map>
#include <set>

#include "sim/registry/registry_defaults.h"
#include "sim/registry/registry_file.h"
#include "sim/registry/registry_names.h"
#include "sim/text/unicode_text.h"

namespace sim {

struct RegistryStore::Node {
    std::u16string name;  // stored spelling; empty for a root
    Node* parent = nullptr;
    std::uint32_t root = 0;
    std::uint64_t id = 0;
    std::size_t depth = 0;                                     // 0 for a root
    std::map<std::u16string, std::unique_ptr<Node>> children;  // by folded name
    std::map<std::u16string, RegistryNamedValue> values;       // by folded name
};

namespace {

// Templates, since the node type is private to the store.
template <typename KeyNode>
std::u16string PathOf(const KeyNode* node) {
    std::u16string path;
    for (; node->parent != nullptr; node = node->parent) {
        path.insert(0, node->name);
        if (node->parent->parent != nullptr) path.insert(0, 1, u'\\');
    }
    return path;
}

template <typename KeyNode>
void ForEachInSubtree(KeyNode* node, const auto& visit) {
    visit(node);
    for (auto& [folded, child] : node->children) ForEachInSubtree(child.get(), visit);
}

std::string Hex(std::uint32_t v, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, v);
    return text;
}

std::string DescribeValue(const RegistryValue& value) {
    const std::vector<std::uint8_t>& data = value.data;
    if ((value.type == 1 || value.type == 2) && data.size() % 2 == 0) {
        std::u16string text;
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
            if (c == 0) break;
            text += c;
        }
        return (value.type == 1 ? "REG_SZ \"" : "REG_EXPAND_SZ \"") + Narrow(text) + "\" (" +
               std::to_string(data.size()) + " bytes)";
    }
    if (value.type == 4 && data.size() == 4) {
        const std::uint32_t v = data[0] | (data[1] << 8) | (data[2] << 16) |
                                (static_cast<std::uint32_t>(data[3]) << 24);
        return "REG_DWORD 0x" + Hex(v, 8) + " (" + std::to_string(v) + ")";
    }
    std::string out =
        "type " + std::to_string(value.type) + ", " + std::to_string(data.size()) + " bytes:";
    for (std::uint8_t b : data) out += " " + Hex(b, 2);
    return out;
}

}  // namespace

RegistryStore::RegistryStore() {
    for (std::uint32_t i = 0; i < kRootCount; ++i) {
        roots_[i] = std::make_unique<Node>();
        roots_[i]->root = kRootClassesRoot + i;
        roots_[i]->id = RootKey(kRootClassesRoot + i).value;
        live_[roots_[i]->id] = roots_[i].get();
    }
}

RegistryStore::~RegistryStore() = default;

std::unique_ptr<RegistryStore> RegistryStore::Open(const std::filesystem::path& stateDir,
                                                   std::string* error) {
    std::string ignored;
    if (error == nullptr) error = &ignored;

    std::error_code ec;
    std::filesystem::create_directories(stateDir, ec);
    if (ec) {
        *error = "cannot create the state directory '" + stateDir.string() + "': " + ec.message();
        return nullptr;
    }
    const std::filesystem::path file = stateDir / kFileName;
    std::vector<RegistryKeyRecord> keys;
    const RegistryFileRead read = ReadRegistryFile(file, &keys, error);
    if (read == RegistryFileRead::kFailed) return nullptr;

    auto store = std::make_unique<RegistryStore>();
    std::lock_guard lock(store->mutex_);
    std::string why;
    if (read == RegistryFileRead::kLoaded && !store->LoadLocked(keys, &why)) {
        *error = "the registry file '" + file.string() + "' is damaged: " + why;
        return nullptr;
    }
    // A new phone starts with its defaults. They reach the file with the first change, as
    // everything else does; until then each boot starts from them again.
    if (read == RegistryFileRead::kMissing) store->ApplyDefaultsLocked();
    store->file_ = file;
    return store;
}

std::optional<std::filesystem::path> RegistryStore::FilePath() const {
    std::lock_guard lock(mutex_);
    return file_;
}

RegistryStore::Node* RegistryStore::RootNodeLocked(std::uint32_t root) const {
    const KeyId key = RootKey(root);
    return key.value == 0 ? nullptr : roots_[key.value - 1].get();
}

RegistryStore::Node* RegistryStore::LiveNodeLocked(KeyId key, RegStatus* status) const {
    const auto it = live_.find(key.value);
    if (it != live_.end()) return it->second;
    *status = (key.value != 0 && key.value < nextId_) ? kErrorKeyDeleted : kErrorInvalidHandle;
    return nullptr;
}

RegistryStore::Node* RegistryStore::FindLocked(Node* base, std::u16string_view path,
                                               RegStatus* status) const {
    SplitRegistryPath split = SplitRegistryKeyPath(path);
    if (split.status != kErrorSuccess) {
        *status = split.status;
        return nullptr;
    }
    Node* node = base;
    for (std::u16string_view component : split.components) {
        const auto it = node->children.find(FoldRegistryName(component));
        if (it == node->children.end()) {
            *status = kErrorFileNotFound;
            return nullptr;
        }
        node = it->second.get();
    }
    return node;
}

RegistryStore::Node* RegistryStore::KeyLocked(KeyId base, std::u16string_view path,
                                              RegStatus* status) const {
    Node* node = LiveNodeLocked(base, status);
    return node == nullptr ? nullptr : FindLocked(node, path, status);
}

template <typename Apply>
RegStatus RegistryStore::Commit(const ChangeHooks& hooks, Apply&& apply) {
    // Taken where the change may wait, and held until it is told of.
    std::unique_lock writes(writeMutex_, std::defer_lock);
    std::optional<KeyLocation> where;
    RegStatus status = kErrorSuccess;
    const auto change = [&] {
        writes.lock();
        status = MakeAndSave(apply, hooks.saved ? &where : nullptr);
    };
    if (hooks.away) {
        hooks.away(change);
    } else {
        change();
    }
    if (status == kErrorSuccess && where) hooks.saved(*where);
    return status;
}

template <typename Apply>
RegStatus RegistryStore::MakeAndSave(Apply&& apply, std::optional<KeyLocation>* where) {
    Change change;
    std::vector<RegistryKeyRecord> keys;
    {
        std::lock_guard lock(mutex_);
        const RegStatus status = apply(&change);
        if (status != kErrorSuccess || !change.made) return status;
        // A deleted key still knows its parents until the change is undone or forgotten.
        if (where != nullptr) *where = KeyLocation{change.key->root, PathOf(change.key)};
        if (!file_) return kErrorSuccess;
        keys = SnapshotLocked();
    }
    // To disk without the store's lock, so that readers go on meanwhile; no other change can
    // come in before this one is saved.
    const RegistryFileWrite write = WriteRegistryFile(*file_, EncodeRegistryFile(keys));
    std::lock_guard lock(mutex_);
    lastSaveError_ = write.error;
    if (write.replaced) return kErrorSuccess;
    change.undo();
    return kErrorRegistryIoFailed;
}

KeyCreateResult RegistryStore::CreateKey(KeyId baseKey, std::u16string_view path,
                                         const ChangeHooks& hooks) {
    KeyCreateResult result;
    const RegStatus status = Commit(hooks, [&](Change* change) {
        Node* base = LiveNodeLocked(baseKey, &result.status);
        if (base != nullptr) result = CreateLocked(base, path, change);
        return result.status;
    });
    if (status != kErrorSuccess) return {status, {}, KeyDisposition::kOpenedExisting};
    return result;
}

KeyCreateResult RegistryStore::CreateLocked(Node* base, std::u16string_view path, Change* change) {
    KeyCreateResult result;
    SplitRegistryPath split = SplitRegistryKeyPath(path);
    if (split.status != kErrorSuccess) {
        result.status = split.status;
        return result;
    }
    if (base->depth + split.components.size() > kMaxRegistryKeyDepth) {
        result.status = kErrorInvalidParameter;
        return result;
    }

    Node* node = base;
    std::size_t i = 0;
    for (; i < split.components.size(); ++i) {
        const auto it = node->children.find(FoldRegistryName(split.components[i]));
        if (it == node->children.end()) break;
        node = it->second.get();
    }
    if (i == split.components.size()) {
        result.key = KeyId{node->id};
        return result;
    }

    // The missing tail is built as one chain hung below the last existing key, so a failed
    // save takes it away again in one step.
    Node* const attachTo = node;
    const std::u16string firstFolded = FoldRegistryName(split.components[i]);
    for (; i < split.components.size(); ++i) {
        auto child = std::make_unique<Node>();
        child->name = std::u16string(split.components[i]);
        child->parent = node;
        child->root = node->root;
        child->id = nextId_++;
        child->depth = node->depth + 1;
        Node* raw = child.get();
        node->children.emplace(FoldRegistryName(split.components[i]), std::move(child));
        live_[raw->id] = raw;
        node = raw;
    }
    change->made = true;
    change->key = node;
    change->undo = [this, attachTo, firstFolded] {
        ForEachInSubtree(attachTo->children.at(firstFolded).get(),
                         [this](Node* n) { live_.erase(n->id); });
        attachTo->children.erase(firstFolded);
    };
    result.key = KeyId{node->id};
    result.disposition = KeyDisposition::kCreatedNew;
    return result;
}

KeyOpenResult RegistryStore::OpenKey(KeyId base, std::u16string_view path) const {
    std::lock_guard lock(mutex_);
    RegStatus status = kErrorSuccess;
    Node* node = KeyLocked(base, path, &status);
    return node == nullptr ? KeyOpenResult{status, {}} : KeyOpenResult{kErrorSuccess, {node->id}};
}

bool RegistryStore::KeyExists(KeyId base, std::u16string_view path) const {
    return OpenKey(base, path).status == kErrorSuccess;
}

RegStatus RegistryStore::DeleteKey(KeyId baseKey, std::u16string_view path,
                                   const ChangeHooks& hooks) {
    return Commit(hooks, [&](Change* change) {
        RegStatus status = kErrorSuccess;
        Node* base = LiveNodeLocked(baseKey, &status);
        return base == nullptr ? status : DeleteKeyLocked(base, path, change);
    });
}

RegStatus RegistryStore::DeleteKeyLocked(Node* base, std::u16string_view path, Change* change) {
    SplitRegistryPath split = SplitRegistryKeyPath(path);
    if (split.status != kErrorSuccess) return split.status;
    if (split.components.empty()) {
        // The starting key itself.
        if (base->parent == nullptr) return kErrorAccessDenied;
        split.components.push_back(base->name);
        base = base->parent;
    }

    Node* parent = base;
    for (std::size_t i = 0; i + 1 < split.components.size(); ++i) {
        const auto it = parent->children.find(FoldRegistryName(split.components[i]));
        if (it == parent->children.end()) return kErrorFileNotFound;
        parent = it->second.get();
    }
    const auto it = parent->children.find(FoldRegistryName(split.components.back()));
    if (it == parent->children.end()) return kErrorFileNotFound;

    // Held by the undo until the change is saved (std::function needs a copyable callable).
    auto detached =
        std::make_shared<decltype(parent->children)::node_type>(parent->children.extract(it));
    ForEachInSubtree(detached->mapped().get(), [this](Node* n) { live_.erase(n->id); });
    change->made = true;
    change->key = detached->mapped().get();
    change->undo = [this, parent, detached] {
        ForEachInSubtree(detached->mapped().get(), [this](Node* n) { live_[n->id] = n; });
        parent->children.insert(std::move(*detached));
    };
    return kErrorSuccess;
}

bool RegistryStore::KeyIdAlive(KeyId key) const {
    std::lock_guard lock(mutex_);
    return live_.contains(key.value);
}

std::optional<KeyLocation> RegistryStore::Locate(KeyId key) const {
    std::lock_guard lock(mutex_);
    RegStatus status = kErrorSuccess;
    const Node* node = LiveNodeLocked(key, &status);
    if (node == nullptr) return std::nullopt;
    return KeyLocation{node->root, PathOf(node)};
}

RegStatus RegistryStore::SetValue(KeyId base, std::u16string_view path, std::u16string_view name,
                                  std::uint32_t type, std::span<const std::uint8_t> data,
                                  const ChangeHooks& hooks) {
    return Commit(hooks, [&](Change* change) {
        RegStatus status = kErrorSuccess;
        Node* key = KeyLocked(base, path, &status);
        return key == nullptr ? status : SetValueLocked(key, name, type, data, change);
    });
}

RegStatus RegistryStore::SetValueLocked(Node* key, std::u16string_view name, std::uint32_t type,
                                        std::span<const std::uint8_t> data, Change* change) {
    if (name.size() > kMaxRegistryNameLength || data.size() > kMaxRegistryDataSize) {
        return kErrorInvalidParameter;
    }
    RegistryValue value{type, std::vector<std::uint8_t>(data.begin(), data.end())};
    const std::u16string folded = FoldRegistryName(name);
    change->made = true;
    change->key = key;
    const auto it = key->values.find(folded);
    if (it != key->values.end()) {
        std::swap(it->second.value, value);  // `value` now holds the previous one
        change->undo = [key, folded, previous = std::move(value)] {
            key->values.at(folded).value = previous;
        };
        return kErrorSuccess;
    }
    key->values.emplace(folded, RegistryNamedValue{std::u16string(name), std::move(value)});
    change->undo = [key, folded] { key->values.erase(folded); };
    return kErrorSuccess;
}

RegStatus RegistryStore::QueryValue(KeyId base, std::u16string_view path, std::u16string_view name,
                                    std::uint32_t* type, std::span<std::uint8_t> buffer,
                                    std::uint32_t* size) const {
    std::lock_guard lock(mutex_);
    RegStatus status = kErrorSuccess;
    const Node* key = KeyLocked(base, path, &status);
    return key == nullptr ? status : QueryValueLocked(key, name, type, buffer, size);
}

RegStatus RegistryStore::QueryValueLocked(const Node* key, std::u16string_view name,
                                          std::uint32_t* type, std::span<std::uint8_t> buffer,
                                          std::uint32_t* size) const {
    const bool wantsData = buffer.data() != nullptr;
    if (wantsData && (size == nullptr || *size > buffer.size())) return kErrorInvalidParameter;
    const auto it = key->values.find(FoldRegistryName(name));
    if (it == key->values.end()) return kErrorFileNotFound;

    const RegistryValue& value = it->second.value;
    const auto needed = static_cast<std::uint32_t>(value.data.size());
    if (type != nullptr) *type = value.type;
    if (!wantsData) {
        if (size != nullptr) *size = needed;
        return kErrorSuccess;
    }
    if (*size < needed) {
        *size = needed;
        return kErrorMoreData;
    }
    std::copy(value.data.begin(), value.data.end(), buffer.begin());
    *size = needed;
    return kErrorSuccess;
}

std::optional<RegistryValue> RegistryStore::GetValue(KeyId base, std::u16string_view path,
                                                     std::u16string_view name) const {
    std::lock_guard lock(mutex_);
    RegStatus status = kErrorSuccess;
    const Node* key = KeyLocked(base, path, &status);
    return key == nullptr ? std::nullopt : GetValueLocked(key, name);
}

std::optional<RegistryValue> RegistryStore::GetValueLocked(const Node* key,
                                                           std::u16string_view name) const {
    const auto it = key->values.find(FoldRegistryName(name));
    if (it == key->values.end()) return std::nullopt;
    return it->second.value;
}

RegStatus RegistryStore::DeleteValue(KeyId base, std::u16string_view path, std::u16string_view name,
                                     const ChangeHooks& hooks) {
    return Commit(hooks, [&](Change* change) {
        RegStatus status = kErrorSuccess;
        Node* key = KeyLocked(base, path, &status);
        return key == nullptr ? status : DeleteValueLocked(key, name, change);
    });
}

RegStatus RegistryStore::DeleteValueLocked(Node* key, std::u16string_view name, Change* change) {
    const auto it = key->values.find(FoldRegistryName(name));
    if (it == key->values.end()) return kErrorFileNotFound;
    RegistryNamedValue removed = it->second;
    const std::u16string folded = it->first;
    key->values.erase(it);
    change->made = true;
    change->key = key;
    change->undo = [key, folded, removed] { key->values.emplace(folded, removed); };
    return kErrorSuccess;
}

std::vector<RegistryKeyRecord> RegistryStore::Snapshot() const {
    std::lock_guard lock(mutex_);
    return SnapshotLocked();
}

std::vector<RegistryKeyRecord> RegistryStore::SnapshotLocked() const {
    std::vector<RegistryKeyRecord> keys;
    for (const auto& root : roots_) {
        ForEachInSubtree(root.get(), [&keys](Node* node) {
            RegistryKeyRecord record{node->root, PathOf(node), {}};
            for (const auto& [folded, value] : node->values) record.values.push_back(value);
            keys.push_back(std::move(record));
        });
    }
    return keys;
}

std::string RegistryStore::Dump() const {
    std::string out;
    for (const RegistryKeyRecord& key : Snapshot()) {
        if (key.path.empty() && key.values.empty()) continue;
        out += RegistryRootName(key.root);
        if (!key.path.empty()) out += "\\" + Narrow(key.path);
        out += "\n";
        for (const RegistryNamedValue& value : key.values) {
            out += "    ";
            out += value.name.empty() ? "@" : "\"" + Narrow(value.name) + "\"";
            out += " = " + DescribeValue(value.value) + "\n";
        }
    }
    return out;
}

std::string RegistryStore::LastSaveError() const {
    std::lock_guard lock(mutex_);
    return lastSaveError_;
}

bool RegistryStore::LoadLocked(const std::vector<RegistryKeyRecord>& keys, std::string* why) {
    std::set<const Node*> rootsSeen;
    for (const RegistryKeyRecord& record : keys) {
        const std::string where = "key '" + Narrow(record.path) + "'";
        Node* node = RootNodeLocked(record.root);
        if (node == nullptr) {
            *why = where + " below unknown root 0x" + Hex(record.root, 8);
            return false;
        }
        const SplitRegistryPath split = SplitRegistryKeyPath(record.path);
        std::u16string canonical;
        for (std::u16string_view component : split.components) {
            if (!canonical.empty()) canonical += u'\\';
            canonical += component;
        }
        if (split.status != kErrorSuccess || canonical != record.path ||
            split.components.size() > kMaxRegistryKeyDepth) {
            *why = where + " has an invalid path";
            return false;
        }
        if (split.components.empty()) {
            if (!rootsSeen.insert(node).second) {
                *why = "root 0x" + Hex(record.root, 8) + " listed twice";
                return false;
            }
        } else {
            for (std::size_t i = 0; i + 1 < split.components.size(); ++i) {
                const auto it = node->children.find(FoldRegistryName(split.components[i]));
                if (it == node->children.end()) {
                    *why = where + " comes before its parent";
                    return false;
                }
                node = it->second.get();
            }
            const std::u16string folded = FoldRegistryName(split.components.back());
            if (node->children.contains(folded)) {
                *why = where + " listed twice";
                return false;
            }
            auto child = std::make_unique<Node>();
            child->name = std::u16string(split.components.back());
            child->parent = node;
            child->root = node->root;
            child->id = nextId_++;
            child->depth = node->depth + 1;
            Node* raw = child.get();
            node->children.emplace(folded, std::move(child));
            live_[raw->id] = raw;
            node = raw;
        }
        for (const RegistryNamedValue& value : record.values) {
            if (value.name.size() > kMaxRegistryNameLength ||
                value.value.data.size() > kMaxRegistryDataSize ||
                !node->values.emplace(FoldRegistryName(value.name), value).second) {
                *why = where + " has an invalid or repeated value '" + Narrow(value.name) + "'";
                return false;
            }
        }
    }
    return true;
}

void RegistryStore::ApplyDefaultsLocked() {
    for (const RegistryDefault& value : PhoneRegistryDefaults()) {
        std::vector<std::uint8_t> data;
        for (char16_t c : value.text) {
            data.push_back(static_cast<std::uint8_t>(c & 0xFF));
            data.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        data.insert(data.end(), {0, 0});
        Change change;  // kept in memory only, never undone
        const KeyCreateResult key = CreateLocked(RootNodeLocked(value.root), value.path, &change);
        SetValueLocked(live_.at(key.key.value), value.name, /* REG_SZ */ 1, data, &change);
    }
}

}  // namespace sim
