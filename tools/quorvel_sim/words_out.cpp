#include "tools/quorvel_sim/words_out.h"

#include <poll.h>
#include <unistd.h>

#include "tools/quorvel_sim/run_signals.h"

namespace runner {

std::string WordsLost(std::ostream& out) {
    if (out.flush()) return "";
    // A stream keeps no reason; a pipe whose reader has gone tells it by an error on poll.
    pollfd pipe{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&pipe, 1, 0) == 1 && (pipe.revents & POLLERR) != 0) EndAsReaderGone();
    return "cannot write the account to standard output";
}

}  // namespace runner
