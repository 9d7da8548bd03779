// Runs each conformance case as a test of its own on a freshly booted simulated device: the
// case body as the main thread of a device process of the conformance image.
#include <gtest/gtest.h>

#include <string>

#include "conformance/conformance.h"
#include "conformance/host_device.h"
#include "support/scratch_dir.h"

extern "C" const unsigned char quorvel_conformance_res_begin[];
extern "C" const unsigned char quorvel_conformance_res_end[];

namespace host {

namespace {

sim::Driver* caseDriver = nullptr;
std::size_t imagesUsed = 0;

}  // namespace

void UseDriver(sim::Driver* driver) {
    caseDriver = driver;
}

sim::Driver* CaseDriver() {
    return caseDriver;
}

RoleEntry TakeUnusedImage() {
    static const std::vector<RoleEntry> copies = ImageCopies();
    return imagesUsed < copies.size() ? copies[imagesUsed++] : nullptr;
}

}  // namespace host

namespace {

int WINAPI ConformanceEntry(HINSTANCE, HINSTANCE, LPWSTR, int) {
    return 0;
}

sim::ProgramImage ConformanceImage() {
    return sim::ProgramImage{
        "\\Program Files\\Conformance\\conformance.exe", &ConformanceEntry,
        std::span<const std::uint8_t>(
            quorvel_conformance_res_begin,
            static_cast<std::size_t>(quorvel_conformance_res_end - quorvel_conformance_res_begin))};
}

class CaseOnDevice : public ::testing::Test {
  public:
    explicit CaseOnDevice(const conformance::CaseInfo& info) : info_(info) {}

    void TestBody() override {
        quorvel_test::ScratchDir state;
        sim::Driver device(sim::DriverOptions{"qvga", state.path(), ConformanceImage()});
        host::UseDriver(&device);
        conformance::CaseBody body = info_.body;
        std::uint32_t pid = device.StartInProgram([body] {
            body();
            return 0;
        });
        EXPECT_TRUE(device.WaitForExit(pid, sim::Milliseconds(60000)))
            << "the case did not end in time";
        EXPECT_EQ(conformance::FailureCount(), 0u) << "the case's failures are listed above";
        device.Shutdown();
        host::UseDriver(nullptr);
    }

  private:
    const conformance::CaseInfo& info_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::size_t count = 0;
    const conformance::CaseInfo* cases = conformance::Cases(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const conformance::CaseInfo& info = cases[i];
        ::testing::RegisterTest(info.suite, info.name, nullptr,
                                info.ceDifference == nullptr ? nullptr : "CE difference", info.file,
                                info.line,
                                [&info]() -> ::testing::Test* { return new CaseOnDevice(info); });
    }
    return RUN_ALL_TESTS();
}
