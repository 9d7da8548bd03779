#include "tools/quorvel_sim/stage_account.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#include "sim/text/event_names.h"
#include "sim/text/keypad_names.h"

namespace runner {

namespace {

const std::string kProgramImage = "\\Program Files\\Quorvel\\quorvel.exe";
const std::string kBrowserImage = "\\Windows\\iexplore.exe";
const std::string kMainClass = "HelloApp";

std::string WindowWord(const std::string& windowClass) {
    if (windowClass == kMainClass) return "Quorvel's main window";
    if (windowClass == "IExplore") return "the browser";
    if (windowClass == "#32770") return "the popup";
    if (windowClass == "DesktopExplorerWindow") return "the Home screen";
    if (windowClass == "menu_worker") return "the soft-key bar";
    return "a window of class " + windowClass;
}

// "8, 6" or "RIGHT x6": a run of the same key told once with its count.
std::string KeyList(const std::vector<std::int64_t>& keys) {
    std::string text;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t same = i;
        while (same < keys.size() && keys[same] == keys[i]) ++same;
        if (!text.empty()) text += ", ";
        text += KeyWord(keys[i]);
        if (same - i > 1) text += " x" + std::to_string(same - i);
        i = same;
    }
    return text;
}

std::string Pressed(const std::vector<ScriptStep>& steps) {
    std::vector<std::int64_t> keys;
    bool started = false;
    for (const ScriptStep& step : steps) {
        if (step.kind == StepKind::Tap || step.kind == StepKind::Press) keys.push_back(step.vk);
        if (step.kind == StepKind::Start) started = true;
    }
    std::string text;
    if (!keys.empty()) text = "Pressed " + KeyList(keys) + ".";
    if (started) text += std::string(text.empty() ? "" : " ") + "Started Quorvel once more.";
    return text;
}

// The sentence of one event, or nothing for an event the account leaves to the transcript.
std::string Sentence(const sim::DeviceEvent& event, const RunMemory& memory) {
    const std::string& kind = event.event;
    if (kind == sim::events::kProcessStart) {
        const std::string image = event.Text("image");
        if (image == kBrowserImage) return "The browser starts.";
        if (image != kProgramImage) return "";
        if (event.Int("pid") == memory.FirstProgram()) return "Quorvel starts.";
        return "A second copy of Quorvel starts and looks for the first.";
    }
    if (kind == sim::events::kProcessExit) {
        const std::int64_t pid = event.Int("pid");
        const std::string code = std::to_string(event.Int("code"));
        if (!event.Text("ended-by").empty()) return "";
        if (pid == memory.FirstProgram())
            return "Quorvel ends by itself, with exit code " + code + ".";
        if (memory.ImageOf(pid) != kProgramImage) return "";
        if (memory.MadeWindows(pid)) return "A copy of Quorvel ends with exit code " + code + ".";
        return "The second copy made no window of its own: it brought the first one's forward "
               "and ends with " +
               code + ".";
    }
    if (kind == sim::events::kWindowShow && memory.ClassOf(event.Int("hwnd")) == kMainClass) {
        return memory.MainWindowShownBefore()
                   ? "Quorvel's main window shows again, in front."
                   : "Its main window shows the info screen, Enable and Exit on the soft keys.";
    }
    if (kind == sim::events::kWindowHide && memory.ClassOf(event.Int("hwnd")) == kMainClass) {
        return "Quorvel's main window hides; Quorvel goes on in the background.";
    }
    if (kind == sim::events::kWindowDestroy && memory.ClassOf(event.Int("hwnd")) == kMainClass) {
        return "Quorvel's main window is destroyed.";
    }
    if (kind == sim::events::kPopupShow) {
        std::string text = "A popup shows \"" + event.Text("text") + "\"";
        const std::int64_t picture = event.Int("picture");
        if (picture >= 0) text += " with promotional picture " + std::to_string(picture);
        return text + ".";
    }
    if (kind == sim::events::kPopupClose) {
        return "The popup closes by itself after " + std::to_string(event.Int("ms")) + " ms.";
    }
    if (kind == sim::events::kRegistryWrite && event.Text("value") == "Script") {
        const std::string data = event.Text("data");
        if (data.empty()) return "The keypad click is silenced (the registry's Script is emptied).";
        return "The keypad click is put back (Script is \"" + data + "\" again).";
    }
    if (kind == sim::events::kHookInstall) return "Quorvel's keyboard hook goes in.";
    if (kind == sim::events::kHookRemove) return "Quorvel's keyboard hook comes out.";
    return "";
}

// A press that Quorvel's hook took, with what it put in its place for the browser; or a key
// that reached the browser itself.
struct Translation {
    std::int64_t source = 0;
    bool consumed = false;
    std::vector<std::int64_t> keys;
};

// Which of the keys the browser received stood for which press. A press the hook took
// reaches the browser as the keys it put in its place, then its own release; a press the hook
// let pass reaches it as itself. Keys that are neither are told apart by what was pressed.
std::vector<Translation> Translations(const std::vector<ScriptStep>& steps,
                                      const std::vector<sim::DeviceEvent>& events) {
    std::map<std::int64_t, int> pressed;
    for (const ScriptStep& step : steps) {
        if (step.kind == StepKind::Tap || step.kind == StepKind::Press) ++pressed[step.vk];
    }
    std::vector<std::int64_t> taken;
    for (const sim::DeviceEvent& event : events) {
        if (event.event == sim::events::kKeyConsumed && event.Text("msg") == "down") {
            taken.push_back(event.Int("vk"));
            --pressed[event.Int("vk")];
        }
    }
    std::vector<Translation> translations;
    std::vector<std::int64_t> since;
    for (const sim::DeviceEvent& event : events) {
        if (event.event != sim::events::kKey || event.Text("class") != "IExplore") continue;
        const std::int64_t vk = event.Int("vk");
        if (event.Text("msg") == "down") {
            if (pressed[vk] > 0) {
                --pressed[vk];
                translations.push_back({vk, false, {vk}});
            } else {
                since.push_back(vk);
            }
            continue;
        }
        auto source = std::find(taken.begin(), taken.end(), vk);
        if (source == taken.end()) continue;
        translations.push_back({vk, true, since});
        since.clear();
        taken.erase(source);
    }
    for (std::int64_t vk : taken) translations.push_back({vk, true, {}});
    return translations;
}

// "The browser received 8 as POUND, PAGE DOWN; 6 as RIGHT x6."
std::string BrowserReceived(const std::vector<Translation>& translations) {
    std::vector<std::string> parts;
    for (const Translation& t : translations) {
        if (!t.consumed) {
            parts.push_back(KeyWord(t.source) + " itself");
        } else if (!t.keys.empty()) {
            parts.push_back(KeyWord(t.source) + " as " + KeyList(t.keys));
        }
    }
    if (parts.empty()) return "";
    std::string text = "The browser received ";
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : "; ") + parts[i];
    return text + ".";
}

// Presses that the hook took and put nothing in the place of.
std::string Taken(const std::vector<Translation>& translations) {
    std::vector<std::string> keys;
    for (const Translation& t : translations) {
        if (t.consumed && t.keys.empty()) keys.push_back(KeyWord(t.source));
    }
    if (keys.empty()) return "";
    std::string text = "Quorvel's hook took the press of ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += (i == 0 ? "" : (i + 1 == keys.size() ? " and " : ", ")) + keys[i];
    }
    return text + ": no window got it.";
}

// Keys that went to other windows than the browser, told window by window in the order they
// came: "Quorvel's main window received 8, VOLUP." A key sent to a window that was gone before
// it read it is told so.
class KeysElsewhere {
  public:
    // Notes a key event; `memory` has noted the events before it.
    void Note(const sim::DeviceEvent& event, const RunMemory& memory) {
        const bool discarded = event.event == sim::events::kKeyDiscarded;
        if ((event.event != sim::events::kKey && !discarded) || event.Text("msg") != "down") return;
        const std::string windowClass = event.Text("class");
        if (windowClass == "IExplore" && !discarded) return;
        const std::string word = WindowWord(windowClass);
        if (runs_.empty() || runs_.back().window != word || runs_.back().discarded != discarded) {
            runs_.push_back({word, discarded, {}});
        }
        runs_.back().keys.push_back(event.Int("vk"));
        if ((windowClass == kMainClass || windowClass == "#32770") && !memory.HookIn()) {
            beforeHook_.push_back(event.Int("vk"));
        }
    }
    // A hook went in after the keys noted so far.
    void HookWentIn() {
        early_.insert(early_.end(), beforeHook_.begin(), beforeHook_.end());
        beforeHook_.clear();
    }

    void Tell(const std::function<void(const std::string&)>& add) const {
        for (const Run& run : runs_) {
            std::string text = run.window +
                               (run.discarded ? " was gone before it read " : " received ") +
                               KeyList(run.keys) + ".";
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
            add(text);
        }
        if (!early_.empty()) {
            const bool one = early_.size() == 1;
            add(KeyList(early_) +
                " came before Quorvel's hook went in (once its popup had closed), so " +
                (one ? "it" : "they") +
                " reached Quorvel itself, not the browser: an `idle` after the tap that enables "
                "Quorvel lets " +
                (one ? "it" : "them") + " wait for the browser.");
        }
    }

  private:
    struct Run {
        std::string window;
        bool discarded;
        std::vector<std::int64_t> keys;
    };
    std::vector<Run> runs_;
    std::vector<std::int64_t> beforeHook_;  // to Quorvel's windows, no hook in yet
    std::vector<std::int64_t> early_;       // of those, the ones a hook came in after
};

std::string PageMoved(const std::optional<sim::browser::BrowserStatus>& before,
                      const std::optional<sim::browser::BrowserStatus>& after) {
    if (!after) return "";
    if (!before) return "The browser shows its start page, \"" + after->title + "\".";
    const int down = after->scrollY - before->scrollY;
    const int right = after->scrollX - before->scrollX;
    std::vector<std::string> moves;
    if (down != 0) {
        moves.push_back((down > 0 ? "down " : "up ") + std::to_string(down > 0 ? down : -down));
    }
    if (right != 0) {
        moves.push_back((right > 0 ? "right " : "left ") +
                        std::to_string(right > 0 ? right : -right));
    }
    if (moves.empty()) return "Its page stays where it was.";
    std::string text = "Its page moved " + moves[0];
    if (moves.size() > 1) text += " and " + moves[1];
    return text + " pixels.";
}

}  // namespace

void RunMemory::Note(const sim::DeviceEvent& event) {
    if (event.event == sim::events::kWindowCreate) {
        classes_[event.Int("hwnd")] = event.Text("class");
        windowMakers_.insert(event.Int("pid"));
    } else if (event.event == sim::events::kProcessStart) {
        images_[event.Int("pid")] = event.Text("image");
        if (firstProgram_ < 0 && event.Text("image") == kProgramImage) {
            firstProgram_ = event.Int("pid");
        }
    } else if (event.event == sim::events::kWindowShow &&
               ClassOf(event.Int("hwnd")) == kMainClass) {
        ++mainShows_;
    } else if (event.event == sim::events::kHookInstall) {
        ++hooks_;
    } else if (event.event == sim::events::kHookRemove) {
        --hooks_;
    }
}

std::string RunMemory::ClassOf(std::int64_t hwnd) const {
    auto it = classes_.find(hwnd);
    return it == classes_.end() ? std::string() : it->second;
}

std::string RunMemory::ImageOf(std::int64_t pid) const {
    auto it = images_.find(pid);
    return it == images_.end() ? std::string() : it->second;
}

std::string KeyWord(std::int64_t vk) {
    if (std::optional<std::string_view> name = sim::KeypadKeyName(static_cast<std::uint32_t>(vk))) {
        return std::string(*name);
    }
    if (vk == 0x21) return "PAGE UP";
    if (vk == 0x22) return "PAGE DOWN";
    char text[16];
    std::snprintf(text, sizeof text, "key 0x%02llx", static_cast<long long>(vk));
    return text;
}

std::vector<std::string> AccountOfStage(const StageView& stage, RunMemory& memory) {
    std::vector<std::string> lines;
    auto add = [&](const std::string& line) {
        if (!line.empty()) lines.push_back(line);
    };
    add(Pressed(stage.steps));
    std::string front;
    KeysElsewhere elsewhere;
    for (const sim::DeviceEvent& event : stage.events) {
        if (stage.everyWindow) elsewhere.Note(event, memory);
        memory.Note(event);
        add(Sentence(event, memory));
        if (event.event == sim::events::kForeground) front = event.Text("class");
        if (event.event == sim::events::kHookInstall) elsewhere.HookWentIn();
    }
    const std::vector<Translation> translations = Translations(stage.steps, stage.events);
    add(Taken(translations));
    elsewhere.Tell(add);
    const std::string received = BrowserReceived(translations);
    add(received);
    const std::string moved = PageMoved(stage.browserBefore, stage.browserAfter);
    // That the page stayed is worth telling only of keys the browser had.
    if (!received.empty() || moved.find("stays") == std::string::npos) add(moved);
    if (!front.empty()) add("In front: " + WindowWord(front) + ".");
    return lines;
}

}  // namespace runner
