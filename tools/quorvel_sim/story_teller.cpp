#include "tools/quorvel_sim/story_teller.h"

#include <cstdio>

#include "sim/gdi/png_writer.h"

namespace runner {

namespace {

// "01-info-screen.png": in the order of the stages, as a folder lists them.
std::string PictureName(std::size_t number, const std::string& name) {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%02zu-", number);
    return prefix + name + ".png";
}

}  // namespace

StoryTeller::StoryTeller(sim::Driver& device, std::filesystem::path folder, std::ostream& out)
    : device_(device), folder_(std::move(folder)), out_(out), narrator_(device) {}

std::optional<StepFailure> StoryTeller::Tell(const std::vector<StoryStage>& stages,
                                             StepRunner& steps) {
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const StoryStage& stage = stages[i];
        auto run = [&](const std::vector<ScriptStep>& part) -> std::optional<StepFailure> {
            for (const ScriptStep& step : part) {
                if (std::optional<StepFailure> failure = steps.Run(step)) {
                    failure->message = "stage " + std::to_string(i + 1) + " (" + stage.title +
                                       "): " + failure->message;
                    return failure;
                }
            }
            return std::nullopt;
        };
        if (std::optional<StepFailure> failure = run(stage.steps)) return failure;
        const std::string picture = PictureName(i + 1, stage.name);
        SheetPicture shot{sim::Surface(), std::to_string(i + 1) + ". " + stage.title};
        std::string why;
        if (!device_.SaveScreenshot(folder_ / picture, &why, &shot.shot)) {
            return StepFailure{why, kBadUsage};
        }
        // The words up to the picture tell what it shows; what the stage does after it is
        // told after them.
        const std::vector<std::string> pictured = narrator_.Account(stage.steps, false);
        if (std::optional<StepFailure> failure = run(stage.settle)) return failure;
        const std::vector<std::string> after = stage.settle.empty()
                                                   ? std::vector<std::string>()
                                                   : narrator_.Account(stage.settle, false);

        out_ << "\n" << shot.caption << "   [" << picture << "]\n";
        WriteAccount(out_, pictured);
        if (!after.empty()) {
            out_ << "   After the picture:\n";
            WriteAccount(out_, after);
        }
        pictures_.push_back(std::move(shot));
    }
    return std::nullopt;
}

bool StoryTeller::WriteContactSheet(std::string* error) {
    return sim::WritePng(ContactSheet(pictures_), folder_ / kContactSheetName, error);
}

}  // namespace runner
