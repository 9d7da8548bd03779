// Names each platform call the program made by the place in the program's code that made it,
// from the return addresses the device kept (Driver::KeepCallStacks), resolved through the
// debug information with llvm-symbolizer (from the llvm package), inlined functions included.
//
// A site is the innermost function of the program's own sources on the call's stack and the
// operation it called: "CheckPreviousInstance > FindWindowW"; where that function calls the
// operation from more than one line, their rank by line: "... > FindWindowW #2"; and where its
// caller calls it from more than one line, that caller and the rank of its line:
// "Probe::HasForeground > GetForegroundWindow via DecideNavigationAction #1". Neither an
// address nor a line number is part of it, so it stays as it was when calls are added
// elsewhere, and inlining does not change it. (A function's call made as its last act, a tail
// call, leaves no frame of its own in an optimised build: the site is then its caller's.)
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/device/call_trace.h"

namespace sweep {

// One function's part of a stack, as the debug information tells it.
struct SourceFrame {
    std::string function;  // without namespace (anonymous) and parameters
    std::string file;
    int line = 0;
};

struct CallSite {
    std::string name;  // "Function > Operation", "... #k"
    // The program's functions on the stack, innermost first (the site's function first).
    std::vector<std::string> functions;
};

class CallSites {
  public:
    // `programSources`: the folder of the program's sources; frames of files below it are the
    // program's.
    explicit CallSites(std::string programSources) : programSources_(std::move(programSources)) {}

    // Resolves every stack of `entries` at once (one llvm-symbolizer run per object file); false,
    // with the reason in *error, when that cannot be done.
    bool Resolve(const std::vector<sim::TraceEntry>& entries, std::string* error);
    // The site of a resolved entry; a call with no frame of the program on its stack (one the
    // device made for it) has an empty name.
    CallSite SiteOf(const sim::TraceEntry& entry) const;

  private:
    std::vector<SourceFrame> ProgramFrames(const sim::TraceEntry& entry) const;

    std::string programSources_;
    std::map<std::uintptr_t, std::vector<SourceFrame>> frames_;  // by return address
    // The lines from which each function calls each operation, and each caller each function
    // that calls an operation, in order.
    std::map<std::string, std::vector<int>> lines_;
    std::map<std::string, std::vector<int>> callerLines_;
};

// A function as the symbolizer names it, plainly: "(anonymous namespace)::Probe::IsBrowser()
// const" -> "Probe::IsBrowser", "LookUp<long (*)(int)>" -> "LookUp", and a renamed copy's
// symbol as the original's.
std::string PlainFunctionName(const std::string& symbol);

}  // namespace sweep
