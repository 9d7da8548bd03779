// Files on the device: the runtime's fopen, fwrite and fclose and DeleteFileW on the device's
// file system, which is one host folder that no path gets out of.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "sim/device/device.h"
#include "sim/driver/driver.h"
#include "support/device_harness.h"
#include "support/device_resources.h"
#include "support/device_runtime_calls.h"

using namespace sim;

namespace quorvel_test {
namespace {

constexpr DWORD kUntouched = 0xDEAD;
constexpr DWORD kSharingViolation = 32;

class DeviceFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A file beside the device's root, which nothing on the device may reach.
        std::ofstream(driver.StateDir() / "outside.txt") << "host";
    }

    std::string Text(const std::string& path) const {
        std::optional<Bytes> bytes = driver.ReadDeviceFile(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
    }

    Driver driver{DriverOptions{"qvga", {}, DeviceTestImage()}};
};

std::size_t Write(DeviceStream* file, const std::string& text) {
    return DeviceFwrite(text.data(), 1, text.size(), file);
}

TEST_F(DeviceFilesTest, WritingCreatesTruncatesAndAppends) {
    ASSERT_TRUE(driver.WriteDeviceFile("\\notes.txt", Bytes(100, 'z')));
    RunInDevice(driver, [&] {
        DeviceStream* file = DeviceFopen("\\notes.txt", "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Write(file, "abc"), 3u);
        EXPECT_EQ(DeviceFclose(file), 0);
        file = DeviceFopen("\\notes.txt", "ab");
        EXPECT_EQ(DeviceFwrite("defgh", 5, 1, file), 1u);  // one element of five bytes
        EXPECT_EQ(DeviceFwrite("ij", 1, 0, file), 0u);
        EXPECT_EQ(DeviceFwrite("ij", 0, 2, file), 0u);
        EXPECT_EQ(DeviceFclose(file), 0);
        // Text mode writes the same bytes: line ends are not translated.
        file = DeviceFopen("\\new.txt", "w");
        EXPECT_EQ(Write(file, "a\nb"), 3u);
        EXPECT_EQ(DeviceFclose(file), 0);
        file = DeviceFopen("\\new.txt", "rt");
        EXPECT_NE(file, nullptr);
        EXPECT_EQ(DeviceFclose(file), 0);
    });
    EXPECT_EQ(Text("\\notes.txt"), "abcdefgh");
    EXPECT_EQ(Text("\\new.txt"), "a\nb");
}

TEST_F(DeviceFilesTest, OpeningFailsWithThePlatformsReasons) {
    ASSERT_TRUE(driver.WriteDeviceFile("\\Folder\\inside.txt", Bytes{'x'}));
    struct Case {
        const char* name;
        const char* path;
        const char* mode;
        DWORD error;
    };
    const Case cases[] = {
        {"reading a missing file", "\\missing.txt", "rb", ERROR_FILE_NOT_FOUND},
        {"writing into a missing folder", "\\Nowhere\\new.txt", "wb", ERROR_PATH_NOT_FOUND},
        {"a folder", "\\Folder", "wb", ERROR_ACCESS_DENIED},
        {"the root", "\\", "rb", ERROR_ACCESS_DENIED},
        {"below a file", "\\Folder\\inside.txt\\x", "wb", ERROR_PATH_NOT_FOUND},
        {"an unknown mode", "\\new.txt", "x", ERROR_INVALID_PARAMETER},
        {"an empty mode", "\\new.txt", "", ERROR_INVALID_PARAMETER},
        {"a mode with junk", "\\new.txt", "wbq", ERROR_INVALID_PARAMETER},
    };
    RunInDevice(driver, [&] {
        for (const Case& c : cases) {
            SetLastError(kUntouched);
            EXPECT_EQ(DeviceFopen(c.path, c.mode), nullptr) << c.name;
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
    });
    EXPECT_FALSE(driver.DeviceFileExists("\\new.txt"));
}

// Whatever the path, nothing outside the root is created, read or deleted.
TEST_F(DeviceFilesTest, PathsOutsideTheRootAreRefused) {
    struct Case {
        const char* path;
        DWORD error;
    };
    const Case cases[] = {
        {"\\..\\outside.txt", ERROR_ACCESS_DENIED},
        {"..\\outside.txt", ERROR_ACCESS_DENIED},
        {"/../outside.txt", ERROR_ACCESS_DENIED},
        {"\\Folder\\..\\..\\x", ERROR_ACCESS_DENIED},
        {"C:\\outside.txt", ERROR_ACCESS_DENIED},
        {"\\\\host\\outside.txt", ERROR_ACCESS_DENIED},
        {"\\outside.txt:stream", ERROR_ACCESS_DENIED},
        {"", ERROR_PATH_NOT_FOUND},
        {"\\a\\\\b", ERROR_PATH_NOT_FOUND},
        {"\\*", ERROR_PATH_NOT_FOUND},
    };
    RunInDevice(driver, [&] {
        for (const Case& c : cases) {
            for (const char* mode : {"rb", "wb", "ab"}) {
                SetLastError(kUntouched);
                EXPECT_EQ(DeviceFopen(c.path, mode), nullptr) << mode << " " << c.path;
                EXPECT_EQ(GetLastError(), c.error) << mode << " " << c.path;
            }
            SetLastError(kUntouched);
            EXPECT_EQ(DeleteFileW(Widen(c.path).c_str()), FALSE) << c.path;
            EXPECT_EQ(GetLastError(), c.error) << c.path;
        }
    });
    std::ifstream outside(driver.StateDir() / "outside.txt");
    std::string text;
    outside >> text;
    EXPECT_EQ(text, "host");
    EXPECT_FALSE(driver.WriteDeviceFile("\\..\\outside.txt", Bytes{'x'}));
    EXPECT_FALSE(driver.ReadDeviceFile("\\..\\outside.txt").has_value());
    EXPECT_FALSE(driver.DeviceFileExists("\\..\\outside.txt"));
}

// Links that the host placed inside the device's folder, pointing out of it, and a host's
// absolute path given as a device path: no file operation reaches the file outside, and the
// links stay as they were.
TEST_F(DeviceFilesTest, LinksAndHostPathsInsideTheRootReachNothingOutside) {
    const std::filesystem::path root = driver.StateDir() / "files";
    const std::filesystem::path outside = driver.StateDir() / "outside.txt";
    std::filesystem::create_symlink(outside, root / "note.txt");
    std::filesystem::create_directory_symlink(driver.StateDir(), root / "up");
    struct Case {
        std::string path;
        DWORD readError;   // "rb"
        DWORD writeError;  // "wb", "ab" and DeleteFileW
    };
    const Case cases[] = {
        {"\\note.txt", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {"\\NOTE.TXT", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {"\\up\\outside.txt", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {"\\Up\\files\\note.txt", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {"\\up", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        // The host's path names a folder of the device that is not there: no new folders.
        {outside.string(), ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
    };
    RunInDevice(driver, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            for (const char* mode : {"rb", "wb", "ab", "r+b"}) {
                SetLastError(kUntouched);
                EXPECT_EQ(DeviceFopen(c.path.c_str(), mode), nullptr) << mode;
                EXPECT_EQ(GetLastError(), mode[0] == 'r' ? c.readError : c.writeError) << mode;
            }
            SetLastError(kUntouched);
            EXPECT_EQ(DeleteFileW(Widen(c.path).c_str()), FALSE);
        }
    });
    std::ifstream in(outside);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "host");
    EXPECT_TRUE(std::filesystem::is_symlink(root / "note.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(root / "up"));
    EXPECT_FALSE(driver.WriteDeviceFile("\\note.txt", Bytes{'x'}));
    EXPECT_FALSE(driver.ReadDeviceFile("\\up\\outside.txt").has_value());
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        entries += !entry.path().empty();
    EXPECT_EQ(entries, 2u) << "nothing new in the device's folder";
}

TEST_F(DeviceFilesTest, DeleteFileRemovesOneFileOnly) {
    ASSERT_TRUE(driver.WriteDeviceFile("\\Pic.JPG", Bytes{'x'}));
    ASSERT_TRUE(driver.WriteDeviceFile("\\Folder\\inside.txt", Bytes{'x'}));
    RunInDevice(driver, [&] {
        // Names are found without regard to case.
        EXPECT_EQ(DeleteFileW(u"\\pic.jpg"), TRUE);
        struct Case {
            const char16_t* path;
            DWORD error;
        };
        const Case cases[] = {
            {u"\\pic.jpg", ERROR_FILE_NOT_FOUND},
            {u"\\Nowhere\\pic.jpg", ERROR_PATH_NOT_FOUND},
            {u"\\Folder", ERROR_ACCESS_DENIED},
            {nullptr, ERROR_INVALID_PARAMETER},
        };
        for (const Case& c : cases) {
            SetLastError(kUntouched);
            EXPECT_EQ(DeleteFileW(c.path), FALSE);
            EXPECT_EQ(GetLastError(), c.error);
        }
        // A file that a stream holds open stays.
        DeviceStream* file = DeviceFopen("\\Folder\\inside.txt", "ab");
        SetLastError(kUntouched);
        EXPECT_EQ(DeleteFileW(u"\\FOLDER\\INSIDE.TXT"), FALSE);
        EXPECT_EQ(GetLastError(), kSharingViolation);
        DeviceFclose(file);
        EXPECT_EQ(DeleteFileW(u"\\FOLDER\\INSIDE.TXT"), TRUE);
    });
    EXPECT_FALSE(driver.DeviceFileExists("\\Pic.JPG"));
    EXPECT_FALSE(driver.DeviceFileExists("\\Folder\\inside.txt"));
}

TEST_F(DeviceFilesTest, AStreamIsOnlyItsOwnProcesssAndGoesWithIt) {
    DeviceStream* stream = nullptr;
    RunInDevice(driver, [&] {
        stream = DeviceFopen("\\held.txt", "wb");
        Write(stream, "kept");  // never closed
        EXPECT_EQ(DeviceFclose(nullptr), -1);
    });
    RunInDevice(driver, [&] {
        EXPECT_EQ(Write(stream, "more"), 0u) << "another process's stream";
        EXPECT_EQ(DeviceFclose(stream), -1);
        EXPECT_EQ(DeleteFileW(u"\\held.txt"), TRUE) << "the stream was closed with its process";
    });
}

TEST_F(DeviceFilesTest, AClosedStreamTakesNoMoreWrites) {
    RunInDevice(driver, [&] {
        DeviceStream* file = DeviceFopen("\\once.txt", "wb");
        EXPECT_EQ(DeviceFclose(file), 0);
        EXPECT_EQ(Write(file, "late"), 0u);
        EXPECT_EQ(DeviceFclose(file), -1);
    });
    EXPECT_EQ(Text("\\once.txt"), "");
}

TEST_F(DeviceFilesTest, InjectedFaultsFailEachFileOperation) {
    ASSERT_TRUE(driver.WriteDeviceFile("\\keep.txt", Bytes{'k'}));
    driver.InjectFault(FaultSpec{"fopen", 0, 0, 1, 0x77});
    driver.InjectFault(FaultSpec{"fwrite", 0, 0, 1, 0});
    driver.InjectFault(FaultSpec{"fclose", 0, 0, 1, 0});
    driver.InjectFault(FaultSpec{"DeleteFileW", 0, 0, 1, 0x78});
    RunInDevice(driver, [&] {
        SetLastError(kUntouched);
        EXPECT_EQ(DeviceFopen("\\a.txt", "wb"), nullptr);
        EXPECT_EQ(GetLastError(), 0x77u);
        DeviceStream* file = DeviceFopen("\\a.txt", "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Write(file, "lost"), 0u);
        EXPECT_EQ(Write(file, "kept"), 4u);
        EXPECT_EQ(DeviceFclose(file), -1);
        EXPECT_EQ(DeviceFclose(file), -1) << "a failed close still closes";
        SetLastError(kUntouched);
        EXPECT_EQ(DeleteFileW(u"\\keep.txt"), FALSE);
        EXPECT_EQ(GetLastError(), 0x78u);
    });
    EXPECT_EQ(Text("\\a.txt"), "kept");
    EXPECT_TRUE(driver.DeviceFileExists("\\keep.txt"));
}

TEST_F(DeviceFilesTest, TheDriverReadsAndWritesWholeFiles) {
    EXPECT_FALSE(driver.DeviceFileExists("\\Deep\\Down\\file.bin"));
    EXPECT_FALSE(driver.ReadDeviceFile("\\Deep\\Down\\file.bin").has_value());
    const Bytes bytes = {0, 1, 2, 0xFF};
    ASSERT_TRUE(driver.WriteDeviceFile("\\Deep\\Down\\file.bin", bytes));
    EXPECT_TRUE(driver.DeviceFileExists("/deep/down/FILE.BIN"));
    EXPECT_EQ(driver.ReadDeviceFile("\\Deep\\Down\\file.bin"), bytes);
    EXPECT_FALSE(driver.DeviceFileExists("\\Deep")) << "a folder is not a file";
    EXPECT_TRUE(std::filesystem::is_regular_file(driver.StateDir() / "files" / "Deep" / "Down" /
                                                 "file.bin"));
}

}  // namespace
}  // namespace quorvel_test
