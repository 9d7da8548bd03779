#include "tools/quorvel_sim/script_teller.h"

#include "tools/quorvel_sim/shown_text.h"

namespace runner {

namespace {

// Lines end with LF, CR LF or a lone CR, as the script's parser takes them.
std::vector<std::string> SplitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') {
            line += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool LetsThePhoneRun(const ScriptStep& step) {
    return step.kind == StepKind::Idle || step.kind == StepKind::Wait ||
           step.kind == StepKind::Popup || step.kind == StepKind::Start;
}

}  // namespace

ScriptTeller::ScriptTeller(sim::Driver& device, std::ostream& out, std::string scriptName,
                           std::string_view scriptText)
    : device_(device),
      out_(out),
      scriptName_(std::move(scriptName)),
      lines_(SplitLines(scriptText)),
      narrator_(device) {}

std::string ScriptTeller::LineOf(const ScriptStep& step) const {
    std::string text = step.line >= 1 && static_cast<std::size_t>(step.line) <= lines_.size()
                           ? lines_[static_cast<std::size_t>(step.line) - 1]
                           : std::string();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    std::size_t start = text.find_first_not_of(" \t");
    text = start == std::string::npos ? std::string() : text.substr(start);
    // As the script has it, but never raw bytes nor a whole long line.
    std::string shown = Shown(text, 60);
    if (shown.size() >= 2 && shown.front() == '\'' && shown.back() == '\'') {
        shown = shown.substr(1, shown.size() - 2);
    }
    return scriptName_ + ":" + std::to_string(step.line) + "  " + shown;
}

void ScriptTeller::TellStart(const std::vector<ScriptStep>& preparing) {
    out_ << scriptName_ << " on the simulated " << device_.Profile().name
         << " phone, told part by part.\n\n";
    for (const ScriptStep& step : preparing) out_ << LineOf(step) << "\n";
    out_ << "(Quorvel starts, and the runner waits until it waits for input)\n";
    WriteAccount(out_, narrator_.Account({}, true));
}

void ScriptTeller::Ran(const ScriptStep& step) {
    part_.push_back(step);
    if (LetsThePhoneRun(step)) TellPart("");
}

void ScriptTeller::Failed(const ScriptStep& step) {
    part_.push_back(step);
    TellPart("(this step failed, which ends the run: see the message)");
}

void ScriptTeller::TellEnd(const std::string& why) {
    TellPart(why.empty() ? "(the end of the script: the phone runs until it is idle)"
                         : "(the end of the script: " + why + ")");
}

void ScriptTeller::TellPart(const std::string& ending) {
    std::vector<std::string> account = narrator_.Account(part_, true);
    if (part_.empty() && account.empty()) return;
    out_ << "\n";
    for (const ScriptStep& step : part_) out_ << LineOf(step) << "\n";
    if (!ending.empty()) out_ << ending << "\n";
    if (account.empty()) account.push_back("Nothing to tell: no key, window or popup.");
    WriteAccount(out_, account);
    part_.clear();
}

}  // namespace runner
