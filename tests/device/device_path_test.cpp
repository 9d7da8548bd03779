// Device paths resolve inside the root of the device's file system, or are refused.
#include "sim/files/device_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace sim {
namespace {

namespace fs = std::filesystem;

class DevicePathTest : public ::testing::Test {
  protected:
    // The root lies one level down in a fresh temporary directory, so that outside.txt can sit
    // right beside it: a path that climbed out of the root would meet a real file, not merely fail
    // for want of one.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quorvel-path-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in place, so pattern names the directory
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = fs::path(pattern) / "files";
        fs::create_directories(root_ / "Pictures");
        std::ofstream(root_ / "pic.jpg") << "x";
        std::ofstream(root_.parent_path() / "outside.txt") << "x";
    }
    // Starts at the root's parent to take outside.txt along. remove_all deletes a symbolic link
    // itself and does not follow it, so a link back up to the parent does no harm here.
    void TearDown() override { fs::remove_all(root_.parent_path()); }

    fs::path root_;
};

struct BadPath {
    const char* name;
    std::u16string path;
    DWORD error;
};

TEST_F(DevicePathTest, PathsThatCouldLeaveTheRootOrAreNotPlainAreRefused) {
    // Leaving the root, or naming a drive, stream, device or server, is denied; a merely malformed
    // path is not found. A path with both faults, such as \a\\b\..\x, is denied, so resolving must
    // not settle on the first bad part. The embedded terminator case passes its length, 10,
    // because the string would otherwise end after \pic.jpg.
    const BadPath cases[] = {
        {"parent of the root", u"\\..\\outside.txt", ERROR_ACCESS_DENIED},
        {"parent, relative", u"..\\outside.txt", ERROR_ACCESS_DENIED},
        {"parent, slashes", u"/../outside.txt", ERROR_ACCESS_DENIED},
        {"up and back down", u"\\Pictures\\..\\pic.jpg", ERROR_ACCESS_DENIED},
        {"up twice", u"\\Pictures\\..\\..\\outside.txt", ERROR_ACCESS_DENIED},
        {"parent last", u"\\Pictures\\..", ERROR_ACCESS_DENIED},
        {"current folder", u"\\.\\pic.jpg", ERROR_ACCESS_DENIED},
        {"dots only", u"\\...\\pic.jpg", ERROR_ACCESS_DENIED},
        {"drive letter", u"C:\\pic.jpg", ERROR_ACCESS_DENIED},
        {"drive relative", u"C:pic.jpg", ERROR_ACCESS_DENIED},
        {"stream", u"\\pic.jpg:data", ERROR_ACCESS_DENIED},
        {"device name", u"COM1:", ERROR_ACCESS_DENIED},
        {"network path", u"\\\\server\\share\\pic.jpg", ERROR_ACCESS_DENIED},
        {"network path, slashes", u"//server/share", ERROR_ACCESS_DENIED},
        {"escape behind a bad part", u"\\a\\\\b\\..\\x", ERROR_ACCESS_DENIED},
        {"empty", u"", ERROR_PATH_NOT_FOUND},
        {"two separators", u"\\Pictures\\\\pic.jpg", ERROR_PATH_NOT_FOUND},
        {"trailing separator", u"\\Pictures\\", ERROR_PATH_NOT_FOUND},
        {"wildcard", u"\\*.jpg", ERROR_PATH_NOT_FOUND},
        {"question mark", u"\\pic?.jpg", ERROR_PATH_NOT_FOUND},
        {"angle bracket", u"\\a<b", ERROR_PATH_NOT_FOUND},
        {"quote", u"\\a\"b", ERROR_PATH_NOT_FOUND},
        {"bar", u"\\a|b", ERROR_PATH_NOT_FOUND},
        {"control character", u"\\a\tb", ERROR_PATH_NOT_FOUND},
        {"embedded terminator", std::u16string(u"\\pic.jpg\0x", 10), ERROR_PATH_NOT_FOUND},
        {"trailing dot", u"\\pic.", ERROR_PATH_NOT_FOUND},
        {"trailing space", u"\\pic ", ERROR_PATH_NOT_FOUND},
        {"unpaired surrogate", u"\\a\xD800.jpg", ERROR_PATH_NOT_FOUND},
        {"too long", u"\\" + std::u16string(259, u'a'), ERROR_PATH_NOT_FOUND},
    };
    for (const BadPath& bad : cases) {
        SCOPED_TRACE(bad.name);
        ResolvedPath resolved = ResolveDevicePath(root_, bad.path);
        EXPECT_EQ(resolved.error, bad.error);
        EXPECT_TRUE(resolved.host.empty());
    }
}

TEST_F(DevicePathTest, PlainPathsResolveInsideTheRoot) {
    // Nothing has to exist to resolve: new.jpg and New Folder are never created. The longest path
    // here is a separator and 258 letters, 259 units in all; one letter more is the "too long"
    // case above. U+00E9 turns into the two UTF-8 bytes C3 A9.
    const std::pair<std::u16string, fs::path> cases[] = {
        {u"\\pic.jpg", root_ / "pic.jpg"},
        {u"pic.jpg", root_ / "pic.jpg"},
        {u"/Pictures/new.jpg", root_ / "Pictures" / "new.jpg"},
        {u"\\", root_},
        {u"\\New Folder\\a.b.c", root_ / "New Folder" / "a.b.c"},
        {u"\\" + std::u16string(258, u'a'), root_ / std::string(258, 'a')},
        {u"\\caf\u00E9.jpg", root_ / "caf\xC3\xA9.jpg"},
    };
    for (const auto& [path, host] : cases) {
        ResolvedPath resolved = ResolveDevicePath(root_, path);
        EXPECT_TRUE(resolved.ok()) << host;
        EXPECT_EQ(resolved.host, host);
    }
}

TEST_F(DevicePathTest, ExistingNamesAreFoundWithoutRegardToCase) {
    EXPECT_EQ(ResolveDevicePath(root_, u"\\PIC.JPG").host, root_ / "pic.jpg");
    // Each part is matched by itself: the folder exists and takes its spelling on disk, while
    // NEW.jpg matches nothing and keeps the case it was asked for in.
    EXPECT_EQ(ResolveDevicePath(root_, u"\\pictures\\NEW.jpg").host,
              root_ / "Pictures" / "NEW.jpg");
}

TEST_F(DevicePathTest, ALinkInsideTheRootIsRefused) {
    fs::create_directory_symlink(root_.parent_path(), root_ / "up");
    // This path holds no dots, so its text alone gives nothing away; the link has to be noticed on
    // the disk.
    EXPECT_EQ(ResolveDevicePath(root_, u"\\up\\outside.txt").error,
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The link is refused as the last part too, and under another case, so the check has to apply
    // to the name as found on disk.
    EXPECT_EQ(ResolveDevicePath(root_, u"\\UP").error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace sim
