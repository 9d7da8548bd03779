// The scenarios of tests/scenarios on Wine: every run of a scenario is the scenario driver on
// Wine with the run's script, the phone's state reset once per scenario and kept between its
// runs, and what the run's transcript, screenshots and registry values show is checked by the
// same code as on the device (ObserveTranscript, FirstDifference). Run by scripts/
// scenarios-on-wine, which sets up Wine; ends with "scenarios-on-wine: N passed, N failed".
//   wine-scenarios --app DIR --out DIR [--scenarios DIR]
//                  [--profiles qvga,176x220,240x240,320x240] [--filter TEXT]
// The qvga phone is the prefix's 240 x 320 desktop; each other phone a desktop of its size
// that explorer makes for each run.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/device/profile.h"
#include "sim/gdi/png_writer.h"
#include "support/scenario_check.h"
#include "support/scenario_file.h"
#include "support/scenario_observed.h"
#include "support/text_files.h"
#include "wine/bitmap_file.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kBannerPicture = 110;

struct Options {
    fs::path app;
    fs::path out;
    fs::path scenarios = "tests/scenarios";
    std::vector<std::string> profiles = sim::DeviceProfile::Names();
    std::string filter;
};

std::optional<Options> ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--app") {
            options.app = value;
        } else if (name == "--out") {
            options.out = value;
        } else if (name == "--scenarios") {
            options.scenarios = value;
        } else if (name == "--profiles") {
            options.profiles.clear();
            std::istringstream list(value);
            for (std::string profile; std::getline(list, profile, ',');) {
                if (!sim::DeviceProfile::Named(profile)) return std::nullopt;
                options.profiles.push_back(profile);
            }
        } else if (name == "--filter") {
            options.filter = value;
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || options.app.empty() || options.out.empty()) return std::nullopt;
    return options;
}

// A path of this host as Wine's Z: drive shows it.
std::string WinePath(const fs::path& path) {
    std::string text = "Z:" + fs::absolute(path).lexically_normal().string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The driver on Wine with these arguments, on the desktop of the profile (qvga: the prefix's);
// its exit code, -1 when it did not exit.
int RunDriver(const Options& options, const std::vector<std::string>& arguments,
              const fs::path& messages, const std::string& profile = "qvga") {
    std::string command = "wine ";
    if (profile != "qvga") {
        const sim::DeviceProfile phone = *sim::DeviceProfile::Named(profile);
        command += "explorer /desktop=Quorvel" + profile + "," + std::to_string(phone.width) + "x" +
                   std::to_string(phone.height) + " ";
    }
    command += Quoted((options.app / "scenario-driver.exe").string());
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " < /dev/null > " + Quoted(messages.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ROOT TAB KEY TAB NAME TAB TYPE TAB HEX, as the driver writes them.
using RegistryValues = std::map<std::string, sim::RegistryValue>;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string RootName(std::uint32_t root) {
    switch (root) {
        case 0x80000000u:
            return "HKEY_CLASSES_ROOT";
        case 0x80000001u:
            return "HKEY_CURRENT_USER";
        case 0x80000002u:
            return "HKEY_LOCAL_MACHINE";
        default:
            return "HKEY_USERS";
    }
}

std::string RegistryKey(const std::string& root, const std::string& key, const std::string& name) {
    return Lower(root + "\t" + key + "\t" + name);
}

RegistryValues ReadRegistryValues(const fs::path& file) {
    RegistryValues values;
    std::istringstream lines(quorvel_test::ReadAll(file));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
        if (fields.size() == 4) fields.emplace_back();  // no data
        if (fields.size() != 5) continue;
        sim::RegistryValue value;
        value.type = static_cast<std::uint32_t>(std::stoul(fields[3]));
        for (std::size_t i = 0; i + 1 < fields[4].size(); i += 2) {
            value.data.push_back(
                static_cast<std::uint8_t>(std::stoul(fields[4].substr(i, 2), nullptr, 16)));
        }
        values[RegistryKey(fields[0], fields[1], fields[2])] = value;
    }
    return values;
}

std::optional<sim::Surface> ReadShot(const fs::path& bmp) {
    const std::string bytes = quorvel_test::ReadAll(bmp);
    std::optional<winharness::Bitmap> bitmap = winharness::DecodeBmp(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!bitmap) return std::nullopt;
    sim::Surface surface(bitmap->width, bitmap->height);
    for (int y = 0; y < bitmap->height; ++y) {
        for (int x = 0; x < bitmap->width; ++x) {
            const winharness::Pixel& p =
                bitmap->pixels[static_cast<std::size_t>(y) * bitmap->width + x];
            surface.SetPixel(x, y, sim::MakeRgb(p.r, p.g, p.b));
        }
    }
    return surface;
}

// The screenshots of a run as PNG files beside their BMPs, under the names the script gave.
void ConvertShots(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".bmp") continue;
        if (std::optional<sim::Surface> shot = ReadShot(entry.path())) {
            sim::WritePng(*shot, folder / entry.path().stem());
        }
    }
}

// The first difference of one scenario, or nullopt when every run shows what it expects.
// The exit code the driver wrote beside its run, and its message.
std::optional<int> DriverExit(const fs::path& runFolder, std::string* message) {
    std::istringstream result(quorvel_test::ReadAll(runFolder / "driver-exit.txt"));
    int code = 0;
    if (!(result >> code)) return std::nullopt;
    std::getline(result >> std::ws, *message);
    return code;
}

std::optional<std::string> RunScenario(const Options& options, const std::string& profile,
                                       const fs::path& file, const fs::path& folder,
                                       const sim::Surface& banner) {
    std::string error;
    std::optional<quorvel_test::Scenario> scenario = quorvel_test::ReadScenario(file, &error);
    if (!scenario) return error;
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (RunDriver(options, {"--reset"}, folder / "reset.txt") != 0) {
        return "the phone's state could not be reset: " +
               quorvel_test::ReadAll(folder / "reset.txt");
    }
    for (std::size_t i = 0; i < scenario->runs.size(); ++i) {
        const quorvel_test::ScenarioRun& run = scenario->runs[i];
        const fs::path runFolder = folder / ("run-" + std::to_string(i + 1));
        const std::string where = "run " + std::to_string(i + 1) + " of " +
                                  std::to_string(scenario->runs.size()) + " (in " +
                                  runFolder.string() + ")";
        fs::create_directories(runFolder);
        std::ofstream(runFolder / "run.script") << run.script;
        const std::vector<std::string> arguments = {"--run",     WinePath(runFolder / "run.script"),
                                                    "--out",     WinePath(runFolder),
                                                    "--profile", profile};
        int ran = RunDriver(options, arguments, runFolder / "driver.txt", profile);
        std::string message;
        std::optional<int> code = DriverExit(runFolder, &message);
        if (!code) {
            // Wine itself, not the driver, once ended a run at its start without a word (exit
            // 1, on a loaded machine): such a run is made once more, and said so.
            std::printf("retried %s on %s, %s: the driver ended without its result (exit %d)\n",
                        file.stem().string().c_str(), profile.c_str(), where.c_str(), ran);
            std::fflush(stdout);
            ran = RunDriver(options, arguments, runFolder / "driver.txt", profile);
            code = DriverExit(runFolder, &message);
        }
        ConvertShots(runFolder);
        if (!code) {
            return where + ": the driver ended without its result (exit " + std::to_string(ran) +
                   "): " + quorvel_test::ReadAll(runFolder / "driver.txt");
        }
        if (*code != 0) {
            return where + ": the driver exited " + std::to_string(*code) + ": " + message;
        }
        std::optional<quorvel_test::ScenarioObserved> observed = quorvel_test::ObserveTranscript(
            quorvel_test::ReadAll(runFolder / "transcript.jsonl"), &error);
        if (!observed) return where + ": " + error;
        const RegistryValues registry = ReadRegistryValues(runFolder / "registry.txt");
        quorvel_test::ScenarioWorld world{
            profile,
            [&](std::uint32_t root, const std::string& key,
                const std::string& name) -> std::optional<sim::RegistryValue> {
                auto found = registry.find(RegistryKey(RootName(root), key, name));
                if (found == registry.end()) return std::nullopt;
                return found->second;
            },
            [&](const std::string& shot) { return ReadShot(runFolder / (shot + ".bmp")); }, banner,
            "wine"};
        if (std::optional<std::string> difference =
                quorvel_test::FirstDifference(run.expect, *observed, world)) {
            return where + ", " + *difference;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = ReadOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: wine-scenarios --app DIR --out DIR [--scenarios DIR] "
                     "[--profiles qvga,176x220,240x240,320x240] [--filter TEXT]\n";
        return 2;
    }
    // The banner as Wine decodes it: the device's decoder rounds some pixels otherwise.
    fs::create_directories(options->out);
    // One a lane: lanes of other profiles may share the folder at the same time.
    std::string lane;
    for (const std::string& profile : options->profiles) lane += "-" + profile;
    const fs::path bannerFile = options->out / ("banner" + lane + ".bmp");
    std::optional<sim::Surface> banner;
    if (RunDriver(*options, {"--picture", std::to_string(kBannerPicture), WinePath(bannerFile)},
                  options->out / ("banner" + lane + ".txt")) == 0) {
        banner = ReadShot(bannerFile);
    }
    if (!banner) {
        std::cerr << "wine-scenarios: the banner could not be decoded on Wine: "
                  << quorvel_test::ReadAll(options->out / ("banner" + lane + ".txt")) << "\n";
        return 2;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(options->scenarios)) {
        const fs::path& path = entry.path();
        if (path.extension() == ".scenario" &&
            path.filename().string().find(options->filter) != std::string::npos) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    int passed = 0;
    int failed = 0;
    for (const fs::path& file : files) {
        for (const std::string& profile : options->profiles) {
            const auto started = std::chrono::steady_clock::now();
            const std::string name = file.stem().string();
            std::optional<std::string> difference =
                RunScenario(*options, profile, file, options->out / name / profile, *banner);
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - started)
                                .count();
            std::cout << (difference ? "FAILED " : "passed ") << name << " on " << profile << " ("
                      << ms / 1000 << "." << ms % 1000 / 100 << " s)"
                      << (difference ? ": " + file.filename().string() + ", " + *difference : "")
                      << std::endl;
            ++(difference ? failed : passed);
        }
    }
    std::cout << "scenarios-on-wine: " << passed << " passed, " << failed << " failed" << std::endl;
    return failed == 0 ? 0 : 1;
}
