// Start-up on the simulated device: from quorvel.exe's start on a device already booted (as a
// phone is on before anything is started on it) to the info screen's first paint (the
// program's first EndPaint, taken from the device's own record of the call), beside decoding
// the program's four pictures with libjpeg-turbo directly, measured in the same run. The
// target is a start-up of at most three times that decoding (the counter "ratio").
//
// A start-up happens once in a process, with nothing in its caches or its memory yet, so the
// decoding it is set against is done the same way: once, in a fresh process, on a thread of
// its own (the program decodes on its own new thread). The decoding's median over many
// repetitions in one process, hot in every cache, is reported beside it ("ratio_to_hot").
//
// A host process boots one device only, so each start-up runs in a child process of its own.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <span>
#include <thread>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "sim/driver/driver.h"
#include "sim/image/program_resources.h"
#include "sim/resources/res_file.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPictureIds[] = {110, 111, 112, 113};

// The program's JPG resources, as its image carries them.
std::vector<std::span<const std::uint8_t>> Pictures() {
    static const std::optional<sim::ResourceFile> file =
        sim::ResourceFile::Parse(sim::ProgramResources(), nullptr);
    std::vector<std::span<const std::uint8_t>> pictures;
    if (!file) return pictures;
    for (std::uint16_t id : kPictureIds) {
        const sim::ResourceEntry* entry =
            file->Find(sim::ResourceKey::Name(u"JPG"), sim::ResourceKey::Number(id));
        if (entry != nullptr) pictures.push_back(entry->data);
    }
    return pictures;
}

struct JumpingErrors {
    jpeg_error_mgr base;  // first, so a jpeg_error_mgr* converts back
    std::jmp_buf jump;
};

[[noreturn]] void JumpBack(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JumpingErrors*>(cinfo->err)->jump, 1);
}

// Decodes one picture to 24-bit rows, as a plain libjpeg program would; false on an error.
bool DecodeDirectly(std::span<const std::uint8_t> bytes, std::vector<JSAMPLE>& pixels) {
    jpeg_decompress_struct cinfo{};
    JumpingErrors errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpBack;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
    pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Seconds to decode all four pictures once; nullopt when one does not decode.
std::optional<double> DecodeFour() {
    static const std::vector<std::span<const std::uint8_t>> pictures = Pictures();
    if (pictures.size() != std::size(kPictureIds)) return std::nullopt;
    std::vector<JSAMPLE> pixels;
    const Clock::time_point start = Clock::now();
    for (std::span<const std::uint8_t> picture : pictures) {
        if (!DecodeDirectly(picture, pixels)) return std::nullopt;
        benchmark::DoNotOptimize(pixels.data());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of many decodings of the four in this process, every cache hot.
std::optional<double> MedianHotDecodeFour() {
    std::vector<double> times;
    for (int i = 0; i < 101; ++i) {
        std::optional<double> time = DecodeFour();
        if (!time) return std::nullopt;
        times.push_back(*time);
    }
    return Median(times);
}

void BM_DecodeFourPicturesDirectly(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<double> time = DecodeFour();
        if (!time) {
            state.SkipWithError("a picture did not decode");
            return;
        }
        state.SetIterationTime(*time);
    }
}
BENCHMARK(BM_DecodeFourPicturesDirectly)->UseManualTime()->Unit(benchmark::kMillisecond);

// Runs `measure` once in a child process and hands back what it wrote; nullopt when the child
// gave nothing.
template <typename Result, typename Measure>
std::optional<Result> InChild(Measure measure) {
    int result[2];
    if (pipe(result) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        const Result value = measure();
        const bool written = write(result[1], &value, sizeof(value)) == sizeof(value);
        _exit(written ? 0 : 1);
    }
    close(result[1]);
    Result value{};
    const bool read = child > 0 && ::read(result[0], &value, sizeof(value)) == sizeof(value);
    close(result[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (!read) return std::nullopt;
    return value;
}

// The four decoded once on a new thread of a fresh process; negative when one failed.
double ColdDecodeFour() {
    double took = -1;
    std::thread([&] { took = DecodeFour().value_or(-1); }).join();
    return took;
}

std::optional<double> MedianColdDecodeFour() {
    std::vector<double> times;
    for (int i = 0; i < 51; ++i) {
        std::optional<double> time = InChild<double>(ColdDecodeFour);
        if (!time || *time < 0) return std::nullopt;
        times.push_back(*time);
    }
    return Median(times);
}

struct StartUp {
    double program = -1;  // seconds from the program's start to its first EndPaint
    double boot = -1;     // seconds the device took to boot before it
};

// In a child process: boots the device, starts the program and waits for its first EndPaint;
// a negative time when the paint did not come.
StartUp StartUpOnce() {
    StartUp times;
    const Clock::time_point boot = Clock::now();
    sim::Driver device(sim::DriverOptions{"qvga",
                                          {},
                                          sim::ProgramImage{"\\Program Files\\Quorvel\\quorvel.exe",
                                                            &WinMain, sim::ProgramResources()}});
    const Clock::time_point start = Clock::now();
    const std::uint32_t pid = device.StartProgram();
    if (pid == 0) return times;
    if (!device.WaitUntil([&] { return device.CallCount(pid, "EndPaint") > 0; },
                          std::chrono::seconds(30))) {
        return times;
    }
    const std::vector<sim::TraceEntry> paints = device.Trace(pid, "EndPaint");
    if (paints.empty()) return times;
    times.program = std::chrono::duration<double>(paints.front().at - start).count();
    times.boot = std::chrono::duration<double>(start - boot).count();
    device.Shutdown();
    return times;
}

// The counters: both decodings, the boot, the median start-up and its ratios to the decodings.
void BM_StartUpToFirstPaint(benchmark::State& state) {
    const std::optional<double> hot = MedianHotDecodeFour();
    const std::optional<double> cold = MedianColdDecodeFour();
    if (!hot || !cold) {
        state.SkipWithError("a picture did not decode");
        return;
    }
    std::vector<double> programs;
    std::vector<double> boots;
    for (auto _ : state) {
        std::optional<StartUp> took = InChild<StartUp>(StartUpOnce);
        if (!took || took->program < 0) {
            state.SkipWithError("the info screen was not painted");
            return;
        }
        state.SetIterationTime(took->program);
        programs.push_back(took->program);
        boots.push_back(took->boot);
    }
    const double median = Median(programs);
    state.counters["decode_ms"] = *cold * 1000;
    state.counters["hot_decode_ms"] = *hot * 1000;
    state.counters["boot_ms"] = Median(boots) * 1000;
    state.counters["median_ms"] = median * 1000;
    state.counters["ratio"] = median / *cold;
    state.counters["ratio_to_hot"] = median / *hot;
}
BENCHMARK(BM_StartUpToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
