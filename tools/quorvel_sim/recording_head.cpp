#include "tools/quorvel_sim/recording_head.h"

#include "tools/quorvel_sim/script_file.h"

namespace runner {

std::string RecordingHead(const Options& options, std::string_view scriptText) {
    // The options that make a run what it is; the rest (the transcript, the timeout) do not.
    std::string again = "quorvel-sim --device " + options.device;
    if (options.scheduleSeed) again += " --schedule-seed " + std::to_string(*options.scheduleSeed);
    if (options.storageDelayMs != 0) {
        again += " --storage-delay " + std::to_string(options.storageDelayMs);
    }
    std::string head =
        "# Keypad script recorded by quorvel-sim --record from a session in its "
        "window on the " +
        options.device + " phone; run it again with: " + again + " --script FILE\n";
    if (options.script.empty()) return head;
    // Inside the file a byte order mark would be no longer at its start.
    if (scriptText.starts_with("\xEF\xBB\xBF")) scriptText.remove_prefix(3);
    head += "# The script " + ScriptName(options.script) + " the session began with:\n";
    head += scriptText;
    if (!scriptText.empty() && !scriptText.ends_with('\n') && !scriptText.ends_with('\r')) {
        head += '\n';
    }
    head += "# The session in the window:\n";
    return head;
}

}  // namespace runner
