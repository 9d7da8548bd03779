#include "sweep/call_sites.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace sweep {

namespace {

// Cuts a bracketed part that ends the name: "f(int)" -> "f", "g<h<int>>" -> "g".
void CutTrailing(std::string* name, char open, char close) {
    if (name->empty() || name->back() != close) return;
    int depth = 0;
    for (std::size_t i = name->size(); i-- > 0;) {
        if ((*name)[i] == close) ++depth;
        if ((*name)[i] == open && --depth == 0) {
            name->resize(i);
            return;
        }
    }
}

// An address within an object as its debug information counts it: a position-independent
// object counts from where it was loaded.
std::uintptr_t ObjectAddress(std::uintptr_t address, const Dl_info& info) {
    const auto* header = static_cast<const Elf64_Ehdr*>(info.dli_fbase);
    if (header->e_type != ET_DYN) return address;
    return address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

// "/path/file.cpp:12 (discriminator 3)" -> the file and 12.
SourceFrame ParseLocation(const std::string& function, const std::string& location) {
    SourceFrame frame;
    frame.function = PlainFunctionName(function);
    std::string text = location.substr(0, location.find(" ("));
    const std::size_t colon = text.rfind(':');
    frame.file = text.substr(0, colon);
    if (colon != std::string::npos) frame.line = std::atoi(text.c_str() + colon + 1);
    return frame;
}

// Runs llvm-symbolizer on one object for `addresses` (the call's return addresses); gives each its
// frames, innermost first.
bool Symbolize(const std::string& object, const std::vector<std::uintptr_t>& addresses,
               const std::vector<std::uintptr_t>& objectAddresses,
               std::map<std::uintptr_t, std::vector<SourceFrame>>* frames, std::string* error) {
    const std::filesystem::path list = std::filesystem::temp_directory_path() /
                                       ("call-sites-" + std::to_string(getpid()) + ".txt");
    {
        std::ofstream out(list);
        // The call instruction ends just before the return address.
        for (std::uintptr_t address : objectAddresses)
            out << std::hex << "0x" << address - 1 << '\n';
    }
    // llvm-symbolizer, not addr2line: addr2line names some inlined frames by the function
    // they were inlined into.
    const std::string command = "llvm-symbolizer --obj='" + object +
                                "' --inlining --demangle --output-style=GNU --print-address < '" +
                                list.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *error = "cannot run llvm-symbolizer";
        return false;
    }
    std::vector<std::string> lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    const int status = pclose(pipe);
    std::filesystem::remove(list);
    if (status != 0) {
        *error = "llvm-symbolizer failed: " + (lines.empty() ? std::string() : lines.front());
        return false;
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i].rfind("0x", 0) != 0 || next >= addresses.size()) {
            *error = "llvm-symbolizer gave an unexpected line: " + lines[i];
            return false;
        }
        std::vector<SourceFrame>& own = (*frames)[addresses[next++]];
        // Then a function and its location for each inlining level, innermost first.
        for (++i; i < lines.size() && lines[i].rfind("0x", 0) != 0; i += 2) {
            if (i + 1 >= lines.size()) {
                *error = "llvm-symbolizer ended inside a frame";
                return false;
            }
            own.push_back(ParseLocation(lines[i], lines[i + 1]));
        }
    }
    if (next != addresses.size()) {
        *error = "llvm-symbolizer answered for " + std::to_string(next) + " of " +
                 std::to_string(addresses.size()) + " addresses";
        return false;
    }
    return true;
}

// Where the executable that holds this code was loaded.
const void* ExecutableBase() {
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&PlainFunctionName), &self);
    return self.dli_fbase;
}

}  // namespace

std::string PlainFunctionName(const std::string& symbol) {
    std::string name = symbol;
    // A renamed copy of the program (cmake/program_copies.cmake) keeps its debug information
    // but not its symbols' names: "quorvel_copy1__Z7WinMain..." is the original's.
    const std::string copyPrefix = "quorvel_copy";
    if (name.rfind(copyPrefix, 0) == 0) {
        const std::size_t underscore = name.find('_', copyPrefix.size());
        if (underscore != std::string::npos) name.erase(0, underscore + 1);
        int status = 0;
        char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
        if (status == 0 && demangled != nullptr) name = demangled;
        std::free(demangled);
    }
    const std::string anonymous = "(anonymous namespace)::";
    for (std::size_t at; (at = name.find(anonymous)) != std::string::npos;) {
        name.erase(at, anonymous.size());
    }
    const std::string constSuffix = " const";
    if (name.size() > constSuffix.size() &&
        name.compare(name.size() - constSuffix.size(), constSuffix.size(), constSuffix) == 0) {
        name.resize(name.size() - constSuffix.size());
    }
    CutTrailing(&name, '(', ')');
    // A function that returns a function pointer: "R (*f<T>(int))(char)" is left as
    // "R (*f<T>(int))", and f is inside.
    if (!name.empty() && name.back() == ')') {
        std::string outer = name;
        CutTrailing(&outer, '(', ')');
        std::string inner = name.substr(outer.size() + 1, name.size() - outer.size() - 2);
        if (!inner.empty() && inner.front() == '*') inner.erase(0, 1);
        name = inner;
        CutTrailing(&name, '(', ')');
    }
    CutTrailing(&name, '<', '>');
    // A template's symbol names its return type first: "void f<int>(int)".
    int depth = 0;
    for (std::size_t i = name.size(); i-- > 0;) {
        const char c = name[i];
        if (c == '>' || c == ')') ++depth;
        if (c == '<' || c == '(') --depth;
        if (c == ' ' && depth == 0) return name.substr(i + 1);
    }
    return name;
}

bool CallSites::Resolve(const std::vector<sim::TraceEntry>& entries, std::string* error) {
    std::set<std::uintptr_t> unique;
    for (const sim::TraceEntry& entry : entries)
        unique.insert(entry.stack.begin(), entry.stack.end());
    struct Object {
        std::vector<std::uintptr_t> addresses;
        std::vector<std::uintptr_t> objectAddresses;
    };
    std::map<std::string, Object> objects;
    for (std::uintptr_t address : unique) {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fname == nullptr) {
            frames_[address];  // outside every object: no frames
            continue;
        }
        // The executable may be named as it was started; its own path is certain.
        std::string object = info.dli_fname;
        if (info.dli_fbase == ExecutableBase())
            object = std::filesystem::read_symlink("/proc/self/exe");
        Object& own = objects[object];
        own.addresses.push_back(address);
        own.objectAddresses.push_back(ObjectAddress(address, info));
    }
    for (const auto& [object, own] : objects) {
        if (!Symbolize(object, own.addresses, own.objectAddresses, &frames_, error)) return false;
    }
    const auto note = [](std::vector<int>& lines, int line) {
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) return;
        lines.push_back(line);
        std::sort(lines.begin(), lines.end());
    };
    for (const sim::TraceEntry& entry : entries) {
        std::vector<SourceFrame> program = ProgramFrames(entry);
        if (program.empty()) continue;
        note(lines_[program[0].function + " > " + entry.function], program[0].line);
        if (program.size() > 1) {
            note(callerLines_[program[1].function + " > " + program[0].function], program[1].line);
        }
    }
    return true;
}

std::vector<SourceFrame> CallSites::ProgramFrames(const sim::TraceEntry& entry) const {
    std::vector<SourceFrame> program;
    for (std::uintptr_t address : entry.stack) {
        auto it = frames_.find(address);
        if (it == frames_.end()) continue;
        for (const SourceFrame& frame : it->second) {
            if (frame.file.rfind(programSources_, 0) == 0) program.push_back(frame);
        }
    }
    return program;
}

CallSite CallSites::SiteOf(const sim::TraceEntry& entry) const {
    CallSite site;
    std::vector<SourceFrame> program = ProgramFrames(entry);
    if (program.empty()) return site;
    // " #k" for the k-th of several lines in `lines`, nothing for one line.
    const auto rank = [](const std::map<std::string, std::vector<int>>& all, const std::string& key,
                         int line) -> std::string {
        auto lines = all.find(key);
        if (lines == all.end() || lines->second.size() < 2) return {};
        const auto at = std::find(lines->second.begin(), lines->second.end(), line);
        return " #" + std::to_string(at - lines->second.begin() + 1);
    };
    site.name = program[0].function + " > " + entry.function;
    site.name += rank(lines_, site.name, program[0].line);
    if (program.size() > 1) {
        const std::string via =
            rank(callerLines_, program[1].function + " > " + program[0].function, program[1].line);
        if (!via.empty()) site.name += " via " + program[1].function + via;
    }
    for (const SourceFrame& frame : program) site.functions.push_back(frame.function);
    return site;
}

}  // namespace sweep
