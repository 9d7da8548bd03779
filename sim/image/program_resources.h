// The program's compiled .res, linked into every host executable that runs the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" const unsigned char quorvel_program_res_begin[];
#if defined(__EMSCRIPTEN__)
// wasm has no .incbin: the bytes are a C++ array (cmake/embed_bytes.cmake) with their size.
extern "C" const std::size_t quorvel_program_res_size;
#else
extern "C" const unsigned char quorvel_program_res_end[];
#endif

namespace sim {
inline std::span<const uint8_t> ProgramResources() {
#if defined(__EMSCRIPTEN__)
    return {quorvel_program_res_begin, quorvel_program_res_size};
#else
    return {quorvel_program_res_begin, size_t(quorvel_program_res_end - quorvel_program_res_begin)};
#endif
}
}  // namespace sim
