// quorvel-sim end to end, as a subprocess: bad scripts and options, the device option, the
// built-in session's transcript, a script from standard input, a start with no program image
// left, and two copies started at once, many runs side by side. And the edges a new user
// finds: state that cannot be used (a FIFO as the registry, a read-only folder, a `files`
// that is no folder), a transcript or screenshot that cannot be written, scripts that are no
// text, and the signals that end a run with a temporary state directory.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_test.h"
#include "support/text_files.h"

namespace {

using ::testing::HasSubstr;

// --- A JSON check just big enough for transcript lines ---------------------------------

using JsonField = std::variant<std::string, long long, bool, std::nullptr_t>;
using JsonObject = std::map<std::string, JsonField>;  // strings and integers kept; others seen

class JsonLine {
  public:
    // The object on this line, or nullopt when the line is not exactly one JSON object.
    static std::optional<JsonObject> Parse(const std::string& text) {
        JsonLine parser(text);
        JsonObject object;
        if (!parser.Object(&object)) return std::nullopt;
        parser.Space();
        if (parser.at_ != text.size()) return std::nullopt;
        return object;
    }

  private:
    explicit JsonLine(const std::string& text) : text_(text) {}

    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    }
    bool Take(char c) {
        Space();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool Literal(const char* word) {
        std::string w(word);
        if (text_.compare(at_, w.size(), w) != 0) return false;
        at_ += w.size();
        return true;
    }
    bool String(std::string* out) {
        if (!Take('"')) return false;
        while (at_ < text_.size()) {
            char c = text_[at_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            char e = text_[at_++];
            const std::string simple = "\"\\/bfnrt";
            if (simple.find(e) != std::string::npos) {
                *out += e;
            } else if (e == 'u') {
                for (int i = 0; i < 4; ++i, ++at_) {
                    if (at_ >= text_.size() ||
                        !std::isxdigit(static_cast<unsigned char>(text_[at_])))
                        return false;
                }
                *out += '?';
            } else {
                return false;
            }
        }
        return false;
    }
    bool Number(JsonField* out) {
        std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        std::size_t digits = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
        if (at_ == digits) return false;
        if (text_[digits] == '0' && at_ - digits > 1) return false;
        bool integer = true;
        if (at_ < text_.size() && text_[at_] == '.') {
            integer = false;
            std::size_t fraction = ++at_;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
                ++at_;
            if (at_ == fraction) return false;
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            integer = false;
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            std::size_t exponent = at_;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
                ++at_;
            if (at_ == exponent) return false;
        }
        if (integer) *out = std::stoll(text_.substr(start, at_ - start));
        return true;
    }
    bool Value(JsonField* out) {
        Space();
        if (at_ >= text_.size()) return false;
        char c = text_[at_];
        if (c == '"') {
            std::string text;
            if (!String(&text)) return false;
            *out = text;
            return true;
        }
        if (c == '{') {
            JsonObject ignored;
            return Object(&ignored);
        }
        if (c == '[') {
            ++at_;
            if (Take(']')) return true;
            do {
                JsonField ignored;
                if (!Value(&ignored)) return false;
            } while (Take(','));
            return Take(']');
        }
        if (Literal("true")) return *out = true, true;
        if (Literal("false")) return *out = false, true;
        if (Literal("null")) return *out = nullptr, true;
        return Number(out);
    }
    bool Object(JsonObject* out) {
        if (!Take('{')) return false;
        if (Take('}')) return true;
        do {
            std::string key;
            Space();
            if (!String(&key) || !Take(':')) return false;
            JsonField value;
            if (!Value(&value)) return false;
            if (!out->emplace(key, value).second) return false;  // a key twice
        } while (Take(','));
        return Take('}');
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

TEST(JsonLineTest, AcceptsObjectsAndRefusesEverythingElse) {
    EXPECT_TRUE(JsonLine::Parse(R"({"t":0,"event":"a","s":"x\"y\\z","n":-12})").has_value());
    EXPECT_TRUE(JsonLine::Parse(R"({ "a" : [1, 2.5e3, {"b": null}], "c": true })").has_value());
    for (const char* bad : {"", "[]", "{", R"({"t":0,})", R"({"t":01})", R"({"t":0} x)", R"({t:0})",
                            R"({"a":"b\q"})", R"({"a":1,"a":2})", "{\"a\":\"\t\"}"}) {
        EXPECT_FALSE(JsonLine::Parse(bad).has_value()) << bad;
    }
}

// --- Running quorvel-sim ---------------------------------------------------------------

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

using quorvel_test::Quoted;
using quorvel_test::ReadAll;

class RunnerTest : public ::testing::Test {
  protected:
    std::filesystem::path Path(const std::string& name) const { return dir_.path() / name; }

    std::filesystem::path WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name)) << text;
        return Path(name);
    }

    // Runs quorvel-sim with a state directory of its own and a bound on the wait for idle.
    RunResult RunSim(const std::vector<std::string>& args, const std::string& input = "") const {
        std::string command = Quoted(QUORVEL_SIM_PATH) + " --timeout 20 --state " +
                              Quoted((dir_.path() / "state").string());
        for (const std::string& arg : args) command += " " + Quoted(arg);
        command += " < " + Quoted(WriteFile("stdin.txt", input).string());
        command += " > " + Quoted(Path("stdout.txt").string());
        command += " 2> " + Quoted(Path("stderr.txt").string());
        RunResult run;
        int status = std::system(command.c_str());
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        run.out = ReadAll(Path("stdout.txt"));
        run.err = ReadAll(Path("stderr.txt"));
        return run;
    }

    // The transcript's lines, each checked to be one JSON object with "t" and "event".
    std::vector<JsonObject> Transcript(const std::string& text) const {
        std::vector<JsonObject> events;
        std::istringstream lines(text);
        long long lastT = 0;
        for (std::string line; std::getline(lines, line);) {
            std::optional<JsonObject> object = JsonLine::Parse(line);
            EXPECT_TRUE(object.has_value()) << "not a JSON object: " << line;
            if (!object) continue;
            auto t = object->find("t");
            auto event = object->find("event");
            EXPECT_TRUE(t != object->end() && std::holds_alternative<long long>(t->second)) << line;
            EXPECT_TRUE(event != object->end() &&
                        std::holds_alternative<std::string>(event->second))
                << line;
            if (t != object->end() && std::holds_alternative<long long>(t->second)) {
                EXPECT_GE(std::get<long long>(t->second), lastT) << "time runs back: " << line;
                lastT = std::get<long long>(t->second);
            }
            events.push_back(*object);
        }
        return events;
    }

    quorvel_test::ScratchDir dir_;
};

std::string Text(const JsonObject& object, const std::string& key) {
    auto it = object.find(key);
    return it != object.end() && std::holds_alternative<std::string>(it->second)
               ? std::get<std::string>(it->second)
               : std::string();
}

long long Int(const JsonObject& object, const std::string& key) {
    auto it = object.find(key);
    return it != object.end() && std::holds_alternative<long long>(it->second)
               ? std::get<long long>(it->second)
               : -1;
}

// Index of the first event from `from` on of that kind whose fields match, or npos.
std::size_t Find(const std::vector<JsonObject>& events, const std::string& kind,
                 const std::map<std::string, JsonField>& fields = {}, std::size_t from = 0) {
    for (std::size_t i = from; i < events.size(); ++i) {
        if (Text(events[i], "event") != kind) continue;
        bool match = true;
        for (const auto& [key, value] : fields) {
            auto it = events[i].find(key);
            match = match && it != events[i].end() && it->second == value;
        }
        if (match) return i;
    }
    return std::string::npos;
}

TEST_F(RunnerTest, BadScriptLineExitsTwoNamingTheLineAndRunsNothing) {
    std::filesystem::path script = WriteFile("bad.txt", "idle\n# fine so far\ntap 5\nwiggle 3\n");
    RunResult run = RunSim({"--script", script.string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "") << "nothing ran, so there is no transcript";
    EXPECT_THAT(run.err, HasSubstr(script.string() + ":4:"));
    EXPECT_THAT(run.err, HasSubstr("wiggle"));

    run = RunSim({"--script", script.string(), "--transcript", Path("t.jsonl").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(Path("t.jsonl")));

    run = RunSim({"--script", "-"}, "idle\nwait soon\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr("<stdin>:2:"));
}

TEST_F(RunnerTest, BadOptionsExitTwo) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--device", "vga"},
                                               {"--timeout", "0"},
                                               {"--script"},
                                               {"--frobnicate"},
                                               {"--script", Path("missing.txt").string()},
                                               {"--script", dir_.path().string()},
                                               {"--script", ""},
                                               {"--timeout", "5"},
                                               {"--device", "qvga", "--device", "qvga"}}) {
        RunResult run = RunSim(args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_EQ(run.out, "") << args[0];
        EXPECT_NE(run.err, "") << args[0];
    }
    // An option's refusal is one line with the hint, not the whole usage.
    for (const char* option : {"--frobnicate", "--device"}) {
        EXPECT_THAT(RunSim({option}).err,
                    ::testing::MatchesRegex("quorvel-sim: [^\n]*; --help lists the options\n"))
            << option;
    }
    // A folder reads as no script at all unless the read's failure is looked at.
    EXPECT_THAT(RunSim({"--script", dir_.path().string()}).err, HasSubstr("Is a directory"));
    EXPECT_THAT(RunSim({"--timeout", "5"}).err, HasSubstr("'--timeout' given twice"));
}

TEST_F(RunnerTest, ScriptThatIsNoTextIsRefusedSayingWhatItHolds) {
    RunResult run = RunSim({"--script", "-"}, std::string("idle\ntap 5\0\n", 12));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr("<stdin>:2: a NUL byte at column 6"));

    // Ten megabytes of one token: the message shows its start, escaped, and its length. (An
    // argument can hold only 128 KiB.)
    std::string binary(10 << 20, '\xC0');
    run = RunSim({"--script", "-"}, "tap " + binary + "\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_LT(run.err.size(), 300u);
    EXPECT_THAT(run.err, HasSubstr("line longer than 1000 characters"));
    run = RunSim({"--device", binary.substr(0, 100000)});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("unknown device '\\xC0\\xC0"));
    EXPECT_THAT(run.err, HasSubstr("(100000 bytes)"));
    EXPECT_LT(run.err.size(), 1200u) << "the message and the help after it";
}

TEST_F(RunnerTest, TrailingCommentsByteOrderMarkAndCrLineEndsRun) {
    RunResult run = RunSim({"--script", "-"}, "\xEF\xBB\xBFidle\rtap 5 # select\ridle # settle\r");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<JsonObject> events = Transcript(run.out);
    EXPECT_NE(Find(events, sim::events::kKey, {{"msg", "down"}, {"vk", 53LL}}), std::string::npos)
        << run.out;
}

// --- State, transcript and screenshots that cannot be used -----------------------------

TEST_F(RunnerTest, FifoAsTheRegistryFileIsAnErrorNotAHang) {
    std::filesystem::create_directories(Path("state"));
    const std::filesystem::path fifo = Path("state") / "registry.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    RunResult run = RunSim({"--script", "-"}, "idle\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("registry.dat"));
    EXPECT_THAT(run.err, HasSubstr("not a regular file"));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo)) << "left as it was";
}

TEST_F(RunnerTest, FilesThatIsNoFolderIsAnError) {
    std::filesystem::create_directories(Path("state"));
    std::ofstream(Path("state") / "files") << "not a folder";
    RunResult run = RunSim({"--script", "-"}, "idle\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr("files as the device's file system: it is not a folder"));
    EXPECT_TRUE(run.err.starts_with("quorvel-sim: ")) << "the runner's words: " << run.err;
}

TEST_F(RunnerTest, StateDirectoryThatCannotBeMadeIsTheRunnersError) {
    std::ofstream(Path("plain-file")) << "not a folder";
    const std::string state = (Path("plain-file") / "state").string();
    const std::string command = Quoted(QUORVEL_SIM_PATH) + " --script - --state " + Quoted(state) +
                                " < /dev/null > " + Quoted(Path("stdout.txt").string()) + " 2> " +
                                Quoted(Path("stderr.txt").string());
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(ReadAll(Path("stdout.txt")), "");
    EXPECT_EQ(ReadAll(Path("stderr.txt")),
              "quorvel-sim: cannot use state directory " + state + ": Not a directory\n");
}

TEST_F(RunnerTest, ReadOnlyStateDirectoryIsAnError) {
    // Root writes anywhere; in a user namespace of its own it is nobody to these folders.
    const bool root = geteuid() == 0;
    if (root && std::system("unshare -U true 2>/dev/null") != 0) {
        GTEST_SKIP() << "running as root and no user namespace to drop the rights in";
    }
    std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
    for (bool withFiles : {false, true}) {
        SCOPED_TRACE(withFiles ? "files/ there" : "no files/ yet");
        std::filesystem::remove_all(Path("state"));
        std::filesystem::create_directories(Path("state"));
        if (withFiles) std::filesystem::create_directories(Path("state") / "files");
        std::filesystem::permissions(Path("state"), std::filesystem::perms(0555));
        std::string command = root ? "unshare -U " : "";
        command += Quoted(QUORVEL_SIM_PATH) + " --script - --state " +
                   Quoted(Path("state").string()) + " < /dev/null > " +
                   Quoted(Path("stdout.txt").string()) + " 2> " +
                   Quoted(Path("stderr.txt").string());
        const int status = std::system(command.c_str());
        std::filesystem::permissions(Path("state"), std::filesystem::perms(0755));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_EQ(ReadAll(Path("stdout.txt")), "");
        EXPECT_THAT(ReadAll(Path("stderr.txt")), HasSubstr("Permission denied"));
    }
}

TEST_F(RunnerTest, TranscriptThatCannotBeWrittenIsAnError) {
    RunResult run = RunSim({"--transcript", "/dev/full"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("cannot write the transcript to '/dev/full': No space left"));
    run = RunSim({"--transcript", dir_.path().string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("Is a directory"));

    // Standard output full, and closed.
    const std::string sim = Quoted(QUORVEL_SIM_PATH) + " --timeout 20 --script " +
                            Quoted(WriteFile("script.txt", "idle\ntap 5\nidle\n").string());
    const std::string err = " 2> " + Quoted(Path("stderr.txt").string());
    const std::string rc = Quoted(Path("rc.txt").string());
    const std::pair<std::string, std::string> cases[] = {
        {sim + " > /dev/full" + err + "; echo $? > " + rc, "standard output: No space left"},
        {sim + " >&-" + err + "; echo $? > " + rc, "standard output is closed"},
    };
    for (const auto& [command, message] : cases) {
        SCOPED_TRACE(command);
        std::system(command.c_str());
        EXPECT_EQ(ReadAll(Path("rc.txt")), "2\n");
        EXPECT_THAT(ReadAll(Path("stderr.txt")), HasSubstr(message));
    }
}

// A reader that has gone is no error of the run: it stops writing and ends quietly by
// SIGPIPE, as cat and grep do (the shell's 141), leaving no temporary state behind. The pipe's
// read end closed before the run starts, and one that `head -1` closes while the run writes
// the transcript, or the words of --tell.
TEST_F(RunnerTest, AsAFilterItEndsQuietlyWhenItsReaderHasGone) {
    int readerGone[2];
    ASSERT_EQ(pipe(readerGone), 0);
    close(readerGone[0]);
    std::string longScript;
    for (int i = 0; i < 2000; ++i) longScript += "tap 5\nidle\n";
    const std::filesystem::path temp = Path("tmp");
    std::filesystem::create_directories(temp);
    const std::string sim = "TMPDIR=" + Quoted(temp.string()) + " " + Quoted(QUORVEL_SIM_PATH) +
                            " --timeout 20 --script " +
                            Quoted(WriteFile("long.txt", longScript).string());
    const std::string err = " 2> " + Quoted(Path("stderr.txt").string());
    const std::string rc = "echo $? > " + Quoted(Path("rc.txt").string());
    const std::string first = Quoted(Path("first.txt").string());
    // The words of --tell too, far more than a pipe holds.
    for (const std::string& command :
         {sim + " >&" + std::to_string(readerGone[1]) + err + "; " + rc,
          "{ " + sim + " --tell" + err + "; " + rc + "; } | head -1 > /dev/null",
          "{ " + sim + err + "; " + rc + "; } | head -1 > " + first}) {
        SCOPED_TRACE(command);
        std::system(command.c_str());
        EXPECT_EQ(ReadAll(Path("rc.txt")), "141\n");
        EXPECT_EQ(ReadAll(Path("stderr.txt")), "");
        EXPECT_TRUE(std::filesystem::is_empty(temp)) << "temporary state left behind";
    }
    close(readerGone[1]);
    EXPECT_THAT(ReadAll(Path("first.txt")), ::testing::MatchesRegex("\\{\"t\":0,[^\n]*\\}\n"));
}

TEST_F(RunnerTest, ScreenshotThatCannotBeWrittenSaysWhy) {
    RunResult run =
        RunSim({"--script", "-"}, "idle\nshot " + Path("no/such/folder/s.png").string() + "\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("<stdin>:2: cannot write "));
    EXPECT_THAT(run.err, HasSubstr("s.png: No such file or directory"));

    // A FIFO of that name, which nothing reads: an error, not a wait for ever.
    ASSERT_EQ(mkfifo(Path("fifo.png").c_str(), 0644), 0);
    run = RunSim({"--script", "-"}, "idle\nshot " + Path("fifo.png").string() + "\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("fifo.png: not a regular file"));
}

TEST_F(RunnerTest, NarrowDeviceGivesAMainWindowOfItsWorkArea) {
    RunResult run = RunSim({"--device", "176x220", "--script", "-"}, "idle\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<JsonObject> events = Transcript(run.out);
    std::size_t created = Find(events, sim::events::kWindowCreate, {{"class", "HelloApp"}});
    ASSERT_NE(created, std::string::npos) << run.out;
    EXPECT_EQ(Int(events[created], "x"), 0);
    EXPECT_EQ(Int(events[created], "y"), 20);
    EXPECT_EQ(Int(events[created], "width"), 176);
    EXPECT_EQ(Int(events[created], "height"), 180);
    EXPECT_NE(Find(events, sim::events::kWindowShow, {{"hwnd", Int(events[created], "hwnd")}}),
              std::string::npos);
}

// The README's example: its script, run as the README says, gives the very lines it shows,
// picked from the transcript with the README's own pattern.
TEST_F(RunnerTest, TheReadmesExampleGivesTheTranscriptItShows) {
    // Its times are the phone's own, which the free pace does not keep.
    if (sim::PaceFromEnvironment() == sim::Pace::Free) GTEST_SKIP() << "the device runs free";
    const std::string readme = ReadAll(std::filesystem::path(QUORVEL_SOURCE_DIR) / "README.md");
    // The indented block after a marker line, without its indent.
    auto block = [&](const std::string& marker) {
        std::string text;
        std::size_t at = readme.find("<!-- " + marker + " -->\n");
        EXPECT_NE(at, std::string::npos) << marker;
        if (at == std::string::npos) return text;
        std::istringstream lines(readme.substr(readme.find('\n', at) + 1));
        for (std::string line; std::getline(lines, line) && line.starts_with("    ");) {
            text += line.substr(4) + "\n";
        }
        return text;
    };
    const std::string script = block("example-script");
    const std::string shown = block("example-transcript");
    ASSERT_NE(script, "");
    ASSERT_NE(shown, "");
    const std::string command = "quorvel-sim --script keys.txt | grep -E '";
    const std::size_t at = readme.find(command);
    ASSERT_NE(at, std::string::npos) << "the README's command";
    const std::size_t from = at + command.size();
    const std::regex pattern(readme.substr(from, readme.find('\'', from) - from),
                             std::regex::extended);

    RunResult run = RunSim({"--script", WriteFile("keys.txt", script).string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string picked;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, pattern)) picked += line + "\n";
    }
    EXPECT_EQ(picked, shown);
}

TEST_F(RunnerTest, BuiltInSessionTranscript) {
    RunResult run = RunSim({"--transcript", Path("t.jsonl").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    std::vector<JsonObject> events = Transcript(ReadAll(Path("t.jsonl")));
    const std::string image = "\\Program Files\\Quorvel\\quorvel.exe";

    std::size_t first = Find(events, sim::events::kProcessStart, {{"image", image}});
    ASSERT_NE(first, std::string::npos);
    const long long pid = Int(events[first], "pid");
    std::size_t created = Find(events, sim::events::kWindowCreate,
                               {{"pid", pid},
                                {"class", "HelloApp"},
                                {"title", quorvel_test::ProgramString(103)},
                                {"x", 0LL},
                                {"y", 27LL},
                                {"width", 240LL},
                                {"height", 266LL}},
                               first);
    ASSERT_NE(created, std::string::npos);
    const long long window = Int(events[created], "hwnd");
    std::size_t shown = Find(events, sim::events::kWindowShow, {{"hwnd", window}}, created);
    ASSERT_NE(shown, std::string::npos);
    std::size_t front =
        Find(events, sim::events::kForeground, {{"hwnd", window}, {"class", "HelloApp"}}, created);
    ASSERT_NE(front, std::string::npos);

    // Enable: its popup, then the window hidden and the browser in front.
    std::size_t enable =
        Find(events, sim::events::kCommand, {{"hwnd", window}, {"id", 40001LL}}, front);
    ASSERT_NE(enable, std::string::npos);
    std::size_t activated =
        Find(events, sim::events::kPopupShow, {{"text", "Quorvel activated!"}}, enable);
    ASSERT_NE(activated, std::string::npos);
    std::size_t hidden = Find(events, sim::events::kWindowHide, {{"hwnd", window}}, activated);
    ASSERT_NE(hidden, std::string::npos);
    std::size_t browser =
        Find(events, sim::events::kProcessStart, {{"image", "\\Windows\\iexplore.exe"}}, hidden);
    ASSERT_NE(browser, std::string::npos);

    // What the browser received: 8 as pound and page down, 6 as six steps right, each
    // followed by the digit's own release; with translation off, 8 itself.
    std::vector<std::string> received;
    for (std::size_t k = browser; k < events.size(); ++k) {
        if (Text(events[k], "event") == sim::events::kKey &&
            Text(events[k], "class") == "IExplore") {
            received.push_back(Text(events[k], "msg") + " " + std::to_string(Int(events[k], "vk")));
        }
    }
    std::vector<std::string> expected = {"down 120", "up 120", "down 34", "up 34", "up 56"};
    for (int i = 0; i < 6; ++i) {
        expected.push_back("down 39");
        expected.push_back("up 39");
    }
    expected.insert(expected.end(), {"up 54", "down 56", "up 56"});
    EXPECT_EQ(received, expected);
    // Key events name their key where the keypad has one: the pound key, not page down.
    std::size_t named = 0;
    for (const JsonObject& event : events) {
        const std::string kind = Text(event, "event");
        if (kind != sim::events::kKey && kind != sim::events::kKeyConsumed) continue;
        if (Int(event, "vk") == 0x78 || Int(event, "vk") == '8') {
            EXPECT_EQ(Text(event, "name"), Int(event, "vk") == '8' ? "8" : "POUND");
            ++named;
        }
        if (Int(event, "vk") == 0x22) {
            EXPECT_EQ(event.count("name"), 0u);
        }
    }
    EXPECT_GT(named, 0u);

    // Volume-up off and on, each announced; then a second start shows the window again.
    std::size_t off =
        Find(events, sim::events::kPopupShow, {{"text", "Quorvel is DISABLED!"}}, browser);
    ASSERT_NE(off, std::string::npos);
    std::size_t on = Find(events, sim::events::kPopupShow, {{"text", "Quorvel is ENABLED!"}}, off);
    ASSERT_NE(on, std::string::npos);
    std::size_t second = Find(events, sim::events::kProcessStart, {{"image", image}}, on);
    ASSERT_NE(second, std::string::npos);
    const long long secondPid = Int(events[second], "pid");
    EXPECT_NE(secondPid, pid);
    std::size_t secondExit =
        Find(events, sim::events::kProcessExit, {{"pid", secondPid}, {"code", 0LL}}, second);
    ASSERT_NE(secondExit, std::string::npos);
    EXPECT_EQ(Find(events, sim::events::kWindowCreate, {{"pid", secondPid}}), std::string::npos);
    EXPECT_NE(Find(events, sim::events::kWindowShow, {{"hwnd", window}}, second),
              std::string::npos);

    // Exit: the goodbye popup, then the program ends by itself with 0.
    std::size_t exit =
        Find(events, sim::events::kCommand, {{"hwnd", window}, {"id", 40004LL}}, secondExit);
    ASSERT_NE(exit, std::string::npos);
    std::size_t goodbye =
        Find(events, sim::events::kPopupShow, {{"text", "Thank you for using Quorvel!"}}, exit);
    ASSERT_NE(goodbye, std::string::npos);
    std::size_t ended = Find(events, sim::events::kProcessExit, {{"pid", pid}}, goodbye);
    ASSERT_NE(ended, std::string::npos);
    EXPECT_EQ(Int(events[ended], "code"), 0);
    EXPECT_EQ(Text(events[ended], "ended-by"), "");
}

// A script changes the registry as a settings program would: the device's click follows only
// once the notification comes. Setup steps at the top come before the program starts.
TEST_F(RunnerTest, RegistryStepsAndTheNotificationThatAppliesThem) {
    RunResult run =
        RunSim({"--script", "-"},
               "work-area 0 27 239 293\n"
               "reg HKEY_CURRENT_USER\\ControlPanel\\Sounds\\Keypress Script REG_SZ\n"
               "idle\n"
               "tap 5\n"
               "idle\n"
               "notify\n"
               "idle\n"
               "tap 5\n"
               "idle\n"
               "reg-delete HKEY_CURRENT_USER\\ControlPanel\\Sounds\\Keypress Nothing\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<JsonObject> events = Transcript(run.out);
    std::size_t created = Find(events, sim::events::kWindowCreate, {{"class", "HelloApp"}});
    ASSERT_NE(created, std::string::npos);
    EXPECT_EQ(Int(events[created], "width"), 239) << "the work area was set before the start";
    std::size_t notified = Find(events, sim::events::kSettingsChange, {{"wparam", 242LL}});
    ASSERT_NE(notified, std::string::npos);
    std::size_t clicks = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (Text(events[i], "event") != sim::events::kClick) continue;
        ++clicks;
        EXPECT_LT(i, notified) << "no click once the silence was applied";
    }
    EXPECT_EQ(clicks, 1u);
    EXPECT_EQ(Find(events, sim::events::kRegistryWrite), std::string::npos)
        << "the script's, not the program's";
}

// Named as a bad line is when the script is read: FILE:LINE:, <stdin>:LINE: from standard input.
TEST_F(RunnerTest, APostToNoSuchWindowStopsTheRunNamingItsLine) {
    const std::string script = "idle\npost HelloApp 273 40002 0\npost NoSuchClass 273 0 0\n";
    RunResult run = RunSim({"--script", "-"}, script);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("<stdin>:3: post: no top-level window of class 'NoSuchClass'"));
    const std::string file = WriteFile("post.txt", script).string();
    run = RunSim({"--script", file});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr(file + ":3: post: no top-level window"));
}

TEST_F(RunnerTest, ScriptFromStandardInputStartsASecondCopy) {
    RunResult run = RunSim({"--script", "-"}, "idle\n# a second copy\nstart\nidle\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<JsonObject> events = Transcript(run.out);
    std::size_t first = Find(events, sim::events::kProcessStart);
    ASSERT_NE(first, std::string::npos);
    std::size_t second = Find(events, sim::events::kProcessStart, {}, first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(Find(events, sim::events::kProcessExit,
                   {{"pid", Int(events[second], "pid")}, {"code", 0LL}}),
              std::string::npos);
    EXPECT_EQ(Find(events, sim::events::kKey), std::string::npos);
}

TEST_F(RunnerTest, StartWithEveryProgramImageUsedExitsTwoNamingTheLine) {
    // The first copy and three more use the four images of the program.
    RunResult run = RunSim({"--script", "-"}, "start\nstart\nidle\nstart\nidle\nstart\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("<stdin>:6: start: no program image left"));
    std::vector<JsonObject> events = Transcript(run.out);
    std::size_t starts = 0;
    for (const JsonObject& event : events)
        starts += Text(event, "event") == sim::events::kProcessStart;
    EXPECT_EQ(starts, 4u);
}

// --- Copies started at the same moment -------------------------------------------------

// Starts quorvel-sim with its state, its transcript (t.jsonl) and its standard error
// (err.txt) in the folder `run`; gives its process id, or -1. The environment is passed on,
// so the sanitizers' options hold for the run too.
pid_t SpawnSim(const std::filesystem::path& run, const std::filesystem::path& script) {
    std::filesystem::create_directories(run);
    std::vector<std::string> args = {QUORVEL_SIM_PATH,
                                     "--timeout",
                                     "20",
                                     "--state",
                                     (run / "state").string(),
                                     "--script",
                                     script.string(),
                                     "--transcript",
                                     (run / "t.jsonl").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string err = (run / "err.txt").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return failed == 0 ? pid : -1;
}

// Runs quorvel-sim once for each folder of `runs`, at most `parallel` at a time; gives the
// exit codes in the same order (-1 for a run that did not exit normally).
std::vector<int> RunSimMany(const std::vector<std::filesystem::path>& runs,
                            const std::filesystem::path& script, std::size_t parallel) {
    std::vector<int> exitCodes(runs.size(), -1);
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && running.size() < parallel) {
            const pid_t pid = SpawnSim(runs[next], script);
            if (pid < 0) ADD_FAILURE() << "cannot start " << QUORVEL_SIM_PATH;
            if (pid > 0) running[pid] = next;
            ++next;
        }
        if (running.empty()) break;
        int status = 0;
        const pid_t ended = waitpid(-1, &status, 0);
        if (ended < 0) {
            ADD_FAILURE() << "waitpid failed";
            break;
        }
        auto it = running.find(ended);
        if (it == running.end()) continue;
        if (WIFEXITED(status)) exitCodes[it->second] = WEXITSTATUS(status);
        running.erase(it);
    }
    return exitCodes;
}

// The transcript of two copies started at once: exactly one keeps running; the other makes no
// window and ends with 0 while the survivor's window is in front; the shutdown ends the
// survivor.
void ExpectOneCopyKeptRunning(const std::vector<JsonObject>& events) {
    const std::string image = "\\Program Files\\Quorvel\\quorvel.exe";
    std::vector<long long> copies;
    for (const JsonObject& event : events) {
        if (Text(event, "event") == sim::events::kProcessStart && Text(event, "image") == image) {
            copies.push_back(Int(event, "pid"));
        }
    }
    ASSERT_EQ(copies.size(), 2u);
    const std::size_t exitA = Find(events, sim::events::kProcessExit, {{"pid", copies[0]}});
    const std::size_t exitB = Find(events, sim::events::kProcessExit, {{"pid", copies[1]}});
    ASSERT_NE(exitA, std::string::npos);
    ASSERT_NE(exitB, std::string::npos);
    const bool aEndedItself = Text(events[exitA], "ended-by").empty();
    ASSERT_NE(aEndedItself, Text(events[exitB], "ended-by").empty())
        << "exactly one copy ends by itself";
    const long long newcomer = aEndedItself ? copies[0] : copies[1];
    const long long survivor = aEndedItself ? copies[1] : copies[0];
    const std::size_t newcomerExit = aEndedItself ? exitA : exitB;
    const std::size_t survivorExit = aEndedItself ? exitB : exitA;
    EXPECT_EQ(Int(events[newcomerExit], "code"), 0);
    EXPECT_EQ(Text(events[survivorExit], "ended-by"), "shutdown");
    EXPECT_LT(newcomerExit, survivorExit);

    const std::size_t created = Find(events, sim::events::kWindowCreate, {{"class", "HelloApp"}});
    ASSERT_NE(created, std::string::npos);
    EXPECT_EQ(Int(events[created], "pid"), survivor);
    EXPECT_EQ(Find(events, sim::events::kWindowCreate, {{"class", "HelloApp"}}, created + 1),
              std::string::npos);
    EXPECT_EQ(Find(events, sim::events::kWindowCreate, {{"pid", newcomer}}), std::string::npos);
    const long long window = Int(events[created], "hwnd");
    EXPECT_NE(Find(events, sim::events::kWindowShow, {{"hwnd", window}}), std::string::npos);
    // In front once both have done their part, until the shutdown takes it down and the Home
    // screen comes forward.
    long long front = 0;
    for (std::size_t k = 0; k < survivorExit; ++k) {
        if (Text(events[k], "event") == sim::events::kForeground && Int(events[k], "hwnd") != 0 &&
            Text(events[k], "class") != "DesktopExplorerWindow") {
            front = Int(events[k], "hwnd");
        }
    }
    EXPECT_EQ(front, window);
}

// A second copy started by the script: the runner waits until the first waits for input, so
// the second always finds it (copies started at the same moment are the single-instance
// test's, over several schedules). Each run is a host process and a device of its own; in
// the tsan preset, where the device runs free, a data race between the two copies is a
// report on the run's standard error.
TEST_F(RunnerTest, CopiesStartedAtOnceLeaveOneRunningEveryTime) {
    constexpr int kRuns = 32;
    const std::filesystem::path script = WriteFile("at-once.txt", "start\nidle\n");
    std::vector<std::filesystem::path> runs;
    for (int i = 0; i < kRuns; ++i) runs.push_back(Path("run-" + std::to_string(i)));
    // Mostly waiting (a sanitizer's exit pause among it), so more runs than cores at a time.
    const std::vector<int> exitCodes = RunSimMany(runs, script, 8);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("run in " + runs[i].string());
        EXPECT_EQ(exitCodes[i], 0);
        EXPECT_EQ(ReadAll(runs[i] / "err.txt"), "");
        ExpectOneCopyKeptRunning(Transcript(ReadAll(runs[i] / "t.jsonl")));
    }
}

// --- The same run every time -----------------------------------------------------------

// The phone keeps its own time and runs one thread at a time: the same script gives the same
// transcript, byte for byte, however many run at once. Its first key reaches the program,
// since the first step comes once the program waits for input.
TEST_F(RunnerTest, TheSameScriptGivesTheSameTranscriptEveryTime) {
    if (sim::PaceFromEnvironment() == sim::Pace::Free) GTEST_SKIP() << "the device runs free";
    constexpr int kRuns = 6;
    const std::filesystem::path script =
        WriteFile("session.txt",
                  "tap SOFT1\nidle\ntap VOLUP\ntap 8\nidle\ntap VOLUP\ntap 2\nidle\nstart\n"
                  "tap SOFT2\nidle\n");
    std::vector<std::filesystem::path> runs;
    for (int i = 0; i < kRuns; ++i) runs.push_back(Path("same-" + std::to_string(i)));
    const std::vector<int> exitCodes = RunSimMany(runs, script, kRuns);
    const std::string first = ReadAll(runs[0] / "t.jsonl");
    const std::vector<JsonObject> events = Transcript(first);
    EXPECT_NE(Find(events, sim::events::kPopupShow, {{"text", "Quorvel activated!"}}),
              std::string::npos)
        << "the first key, Enable, was lost";
    EXPECT_NE(Find(events, sim::events::kPopupShow, {{"text", "Quorvel is ENABLED!"}}),
              std::string::npos);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("run in " + runs[i].string());
        EXPECT_EQ(exitCodes[i], 0);
        EXPECT_EQ(ReadAll(runs[i] / "err.txt"), "");
        EXPECT_EQ(ReadAll(runs[i] / "t.jsonl"), first);
    }
}

// --- Signals ---------------------------------------------------------------------------

// A run without --state keeps its state in a temporary directory; a signal that ends the run
// takes the directory with it, and the run ends by that signal. In real time, so that the
// long wait is still going on when the signal comes.
TEST_F(RunnerTest, SignalsEndARunWithoutLeavingItsTemporaryState) {
    const std::filesystem::path temp = Path("tmp");
    const std::filesystem::path script = WriteFile("long.txt", "idle\nwait 600000\n");
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        std::filesystem::create_directories(temp);
        std::filesystem::remove(Path("t.jsonl"));
        std::vector<std::string> args = {QUORVEL_SIM_PATH,         "--script",
                                         script.string(),          "--transcript",
                                         Path("t.jsonl").string(), "--real-time"};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = {"TMPDIR=" + temp.string()};
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("TMPDIR=", 0) != 0) environment.push_back(*e);
        }
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);

        // Running once its program's window is in the transcript.
        auto started = [&] {
            return ReadAll(Path("t.jsonl")).find(sim::events::kWindowShow) != std::string::npos;
        };
        const auto deadline = std::chrono::steady_clock::now() + quorvel_test::kPatience;
        while (!started() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(started());
        EXPECT_FALSE(std::filesystem::is_empty(temp)) << "the run's state is in TMPDIR";
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(std::filesystem::is_empty(temp)) << "temporary state left behind";
        std::filesystem::remove_all(temp);
    }
}

}  // namespace
