// The program's compiled .res, linked into every host executable that runs the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" const unsigned char quorvel_program_res_begin[];
extern "C" const unsigned char quorvel_program_res_end[];

namespace sim {
inline std::span<const uint8_t> ProgramResources() {
    return {quorvel_program_res_begin, size_t(quorvel_program_res_end - quorvel_program_res_begin)};
}
}  // namespace sim
