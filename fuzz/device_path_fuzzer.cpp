// Device paths (UTF-16, little-endian): whatever a device program names, a path resolves
// inside the state folder's file system or is refused, and fopen and DeleteFileW through it
// never reach outside. The file system holds a file, a folder, a link to a folder outside it
// and a link to a file outside it; beside it, outside, a file that must stay as it is.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "sim/files/device_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kOutside = "outside, untouched";

struct Fixture {
    fs::path top = FuzzScratchDir() / "device-path";
    fs::path root = top / "files";
    fs::path outside = top / "outside.txt";
    sim::DeviceFiles files;

    Fixture() {
        fs::create_directories(root / "Pictures");
        std::ofstream(outside) << kOutside;
        fs::create_directory_symlink(top, root / "up");
        fs::create_symlink(outside, root / "note.txt");
        files.SetRoot(root);
        Restore();
    }
    // What a delete of the fuzzed path may have taken away.
    void Restore() const {
        if (!fs::exists(root / "pic.jpg")) std::ofstream(root / "pic.jpg") << "x";
        if (!fs::exists(root / "Pictures" / "a.jpg")) std::ofstream(root / "Pictures" / "a.jpg");
    }
};

// Below `root` lexically, with no component that could climb out of it.
bool Inside(const fs::path& root, const fs::path& host) {
    auto r = root.begin();
    auto h = host.begin();
    for (; r != root.end(); ++r, ++h) {
        if (h == host.end() || *h != *r) return false;
    }
    for (; h != host.end(); ++h) {
        if (*h == ".." || *h == ".") return false;
    }
    return true;
}

// No existing component below the root is a link.
bool NoLinkOnTheWay(const fs::path& root, const fs::path& host) {
    fs::path at = root;
    for (auto h = std::next(host.begin(), std::distance(root.begin(), root.end())); h != host.end();
         ++h) {
        at /= *h;
        std::error_code error;
        if (fs::symlink_status(at, error).type() == fs::file_type::symlink) return false;
    }
    return true;
}

void CheckOutsideUntouched(const Fixture& fixture) {
    std::ifstream in(fixture.outside, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FUZZ_CHECK(text == kOutside);
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(fixture.top)) {
        (void)entry;
        ++entries;
    }
    FUZZ_CHECK(entries == 2);  // the file system's folder and the outside file, nothing new
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    std::u16string path(size / 2, u'\0');
    for (std::size_t i = 0; i < path.size(); ++i) {
        path[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }

    const sim::ResolvedPath resolved = sim::ResolveDevicePath(fixture.root, path);
    if (resolved.ok()) {
        FUZZ_CHECK(Inside(fixture.root, resolved.host));
        FUZZ_CHECK(NoLinkOnTheWay(fixture.root, resolved.host));
    } else {
        FUZZ_CHECK(resolved.host.empty());
        FUZZ_CHECK(resolved.error == ERROR_ACCESS_DENIED || resolved.error == ERROR_PATH_NOT_FOUND);
    }

    // fopen for appending makes a file where none is; it must be where the path resolved.
    // (A name longer than the host allows is no error of the path's: the host refuses it.)
    std::error_code ignored;
    const bool existed = resolved.ok() && fs::exists(resolved.host, ignored);
    DWORD error = 0;
    if (void* stream = fixture.files.Open(1, path, "a", &error)) {
        FUZZ_CHECK(resolved.ok() &&
                   fs::symlink_status(resolved.host, ignored).type() == fs::file_type::regular);
        FUZZ_CHECK(fixture.files.Close(1, stream));
        if (!existed) fs::remove(resolved.host, ignored);
    }
    if (fixture.files.Delete(path, &error)) {
        FUZZ_CHECK(resolved.ok() &&
                   fs::symlink_status(resolved.host, ignored).type() == fs::file_type::not_found);
        fixture.Restore();
    }
    CheckOutsideUntouched(fixture);
    return 0;
}
