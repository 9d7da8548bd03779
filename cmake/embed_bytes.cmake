# Writes a file's bytes as a C++ source defining SYMBOL_begin, the bytes, and SYMBOL_size, their
# count, for builds whose assembler has no .incbin.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P embed_bytes.cmake
foreach(variable INPUT OUTPUT SYMBOL)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "embed_bytes: ${variable} is not set")
  endif()
endforeach()
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.part
  "// Generated from ${INPUT}: its ${size} bytes.\n"
  "#include <cstddef>\n"
  "extern \"C\" {\n"
  "alignas(16) extern const unsigned char ${SYMBOL}_begin[${size}] = {\n${bytes}};\n"
  "extern const std::size_t ${SYMBOL}_size = ${size};\n"
  "}\n")
file(RENAME ${OUTPUT}.part ${OUTPUT})
