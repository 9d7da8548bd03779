// quorvel-sim's story, as `make demo` tells it: the account of each stage, a screenshot of
// each, the contact sheet (the very one the README shows) and the transcript in its folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/scratch_dir.h"
#include "support/sim_run.h"
#include "support/text_files.h"

namespace {

using ::testing::HasSubstr;

using quorvel_test::Quoted;
using quorvel_test::ReadAll;

using quorvel_test::SimRun;

class StoryTest : public ::testing::Test {
  protected:
    // Runs quorvel-sim in the scratch folder, with a state of its own.
    SimRun RunSim(const std::string& args) const {
        return quorvel_test::RunSimIn(dir_.path(), args);
    }

    // GoogleTest makes a new fixture for each test, so the tests share no state. Several runs
    // inside one test do share this folder, and a later run overwrites out.txt and err.txt.
    quorvel_test::ScratchDir dir_;
};

// These names serve twice: as "[name.png]" in the printed story and as the picture's file name in
// the folder. A stage renamed in the story has to be renamed here too.
const char* const kStages[] = {
    "01-info-screen",  "02-enable",        "03-browser",      "04-page-down",
    "05-right",        "06-scrolling-off", "07-digit-passes", "08-scrolling-on",
    "09-second-start", "10-exit",          "11-ended",
};

// The whole story told, with `name` as its folder in the scratch folder.
void ExpectTheWholeStory(const SimRun& run, const std::filesystem::path& top,
                         const std::string& name) {
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::filesystem::path folder = top / name;
    EXPECT_THAT(run.out, HasSubstr("go into " + name + "/"));
    for (const char* stage : kStages) {
        EXPECT_THAT(run.out, HasSubstr(std::string("[") + stage + ".png]"));
        std::optional<sim::Surface> shot =
            quorvel_test::ReadPng(folder / (std::string(stage) + ".png"));
        ASSERT_TRUE(shot.has_value()) << stage;
        EXPECT_EQ(shot->Width(), 240) << stage;
        EXPECT_EQ(shot->Height(), 320) << stage;
    }
    // What was pressed, what appeared, what the browser received.
    for (const std::string& line : std::vector<std::string>{
             "1. Start: the info screen",
             "Its main window shows the info screen, Enable and Exit on the soft keys.",
             "Pressed SOFT1.",
             "A popup shows \"Quorvel activated!\"",
             "Quorvel's main window hides; Quorvel goes on in the background.",
             "The browser received 8 as POUND, PAGE DOWN.",
             "The browser received 6 as RIGHT x6.",
             "A popup shows \"Quorvel is DISABLED!\"",
             "The browser received 8 itself.",
             "The second copy made no window of its own",
             "A popup shows \"Thank you for using Quorvel!\"",
             "Quorvel ends by itself, with exit code 0.",
             "Contact sheet: " + name + "/contact-sheet.png",
             "Transcript: " + name + "/transcript.jsonl",
         }) {
        EXPECT_THAT(run.out, HasSubstr(line));
    }
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("{\"t\":"))) << "no raw JSON";
    // A toggle's picture shows its popup: the words up to the picture say so, and what came
    // after it is told after them (a seeded schedule may end the popup a millisecond later).
    for (const char* text : {"DISABLED", "ENABLED"}) {
        EXPECT_THAT(run.out, ::testing::ContainsRegex(
                                 std::string("\"Quorvel is ") + text +
                                 "!\"[^\n]*\n[^\n]*\n   In front: the popup.\n   After the "
                                 "picture:\n   The popup closes by itself after 150[01] ms.\n"
                                 "[^\n]*\n   In front: the browser.\n"))
            << text;
    }
    // For a terminal: no line passes 80 columns.
    std::istringstream told(run.out);
    for (std::string line; std::getline(told, line);) EXPECT_LE(line.size(), 80u) << line;
    // The transcript went to its file, every line an event.
    const std::string transcript = ReadAll(folder / "transcript.jsonl");
    EXPECT_THAT(transcript, HasSubstr("\"event\":\"popup-show\""));
    EXPECT_THAT(transcript, HasSubstr("\"name\":\"SOFT1\""));
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with("{\"t\":") && line.ends_with("}")) << line;
    }
    std::optional<sim::Surface> sheet = quorvel_test::ReadPng(folder / "contact-sheet.png");
    ASSERT_TRUE(sheet.has_value());
    EXPECT_GT(sheet->Width(), 6 * 240);
    EXPECT_GT(sheet->Height(), 2 * 320);
}

TEST_F(StoryTest, WithoutOptionsItTellsTheStoryAndPicturesEveryStageInItsFolder) {
    ExpectTheWholeStory(RunSim(""), dir_.path(), "quorvel-demo");
}

// The pictures of docs/: the README's on the qvga phone, and those of the square and the
// landscape phones.
struct CommittedSheet {
    const char* device;
    const char* file;  // in docs/
};

void PrintTo(const CommittedSheet& sheet, std::ostream* out) {
    *out << sheet.file;
}

class CommittedSheetTest : public StoryTest,
                           public ::testing::WithParamInterface<CommittedSheet> {};

// Pixel for pixel: a change of what the program or the device shows shows here, and the
// pictures are made again with scripts/update-contact-sheet.
TEST_P(CommittedSheetTest, IsTheOneTheStoryMakes) {
    const SimRun run = RunSim(std::string("--device ") + GetParam().device + " --demo story");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::optional<sim::Surface> made =
        quorvel_test::ReadPng(dir_.path() / "story" / "contact-sheet.png");
    std::optional<sim::Surface> committed =
        quorvel_test::ReadPng(std::filesystem::path(QUORVEL_SOURCE_DIR) / "docs" / GetParam().file);
    ASSERT_TRUE(made.has_value());
    ASSERT_TRUE(committed.has_value()) << "docs/" << GetParam().file << " is missing";
    ASSERT_EQ(made->Width(), committed->Width());
    ASSERT_EQ(made->Height(), committed->Height());
    int differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < made->Height(); ++y) {
        for (int x = 0; x < made->Width(); ++x) {
            if (made->Pixel(x, y) == committed->Pixel(x, y)) continue;
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels differ, the first at " << firstX << "," << firstY
                            << "; if the change is meant, run scripts/update-contact-sheet";
}

INSTANTIATE_TEST_SUITE_P(Docs, CommittedSheetTest,
                         ::testing::Values(CommittedSheet{"qvga", "contact-sheet.png"},
                                           CommittedSheet{"240x240", "contact-sheet-240x240.png"},
                                           CommittedSheet{"320x240", "contact-sheet-320x240.png"}),
                         [](const auto& info) { return std::string("s") + info.param.device; });

// The same story, and the same contact sheet pixel for pixel, whichever of the ready threads
// the phone runs first at each switch (the test command's seeds step).
class SeededStoryTest : public StoryTest, public ::testing::WithParamInterface<int> {};

TEST_P(SeededStoryTest, TellsTheSameStoryUnderTheSeed) {
    const std::string seed = std::to_string(GetParam());
    SCOPED_TRACE("replay: quorvel-sim --schedule-seed " + seed + " --demo story");
    ExpectTheWholeStory(RunSim("--schedule-seed " + seed + " --demo story"), dir_.path(), "story");
    std::optional<sim::Surface> made =
        quorvel_test::ReadPng(dir_.path() / "story" / "contact-sheet.png");
    std::optional<sim::Surface> committed = quorvel_test::ReadPng(
        std::filesystem::path(QUORVEL_SOURCE_DIR) / "docs" / "contact-sheet.png");
    ASSERT_TRUE(made.has_value() && committed.has_value());
    EXPECT_TRUE(*made == *committed) << "the contact sheet differs from docs/contact-sheet.png";
}

INSTANTIATE_TEST_SUITE_P(ScheduleSeeds, SeededStoryTest, ::testing::Range(1, 17));

TEST_F(StoryTest, TheNarrowPhoneTellsItToo) {
    // The pictures take the size of the chosen device, so this run must give 176 by 220 and not
    // the 240 by 320 of a run without --device.
    const SimRun run = RunSim("--device 176x220 --demo narrow");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("176x220 phone (176 x 220)"));
    std::optional<sim::Surface> shot =
        quorvel_test::ReadPng(dir_.path() / "narrow" / "01-info-screen.png");
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->Width(), 176);
    EXPECT_EQ(shot->Height(), 220);
}

TEST_F(StoryTest, DemoGoesWithNoScriptTranscriptOrWindow) {
    for (const char* args :
         {"--demo d --script -", "--demo d --transcript t.jsonl", "--demo d --window"}) {
        const SimRun run = RunSim(args);
        EXPECT_EQ(run.exitCode, 2) << args;
        EXPECT_THAT(run.err, HasSubstr("--demo tells the built-in story")) << args;
        // The folder must not exist, which shows that the options are refused before the story
        // writes anything.
        EXPECT_FALSE(std::filesystem::exists(dir_.path() / "d")) << args;
    }
    // A story whose folder cannot be made stops before anything runs.
    std::ofstream(dir_.path() / "taken") << "a file";
    // The file "taken" is complete by now, because the temporary stream above closes at the end of
    // its statement. It occupies the name the folder needs.
    const SimRun run = RunSim("--demo taken");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("cannot make the story's folder taken"));
    // The story's account goes to standard output, so nothing there means that not even its first
    // stage was told.
    EXPECT_EQ(run.out, "");
}

}  // namespace
