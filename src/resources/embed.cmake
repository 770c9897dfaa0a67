# Turns one binary file into a C++ source defining
#   const unsigned char resources::data::<NAME>[];
#   const std::size_t   resources::data::<NAME>_size;
#
# Usage: cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=identifier -P embed.cmake

foreach(var INPUT OUTPUT NAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_len)
if(hex_len EQUAL 0)
  message(FATAL_ERROR "embed.cmake: ${INPUT} is empty")
endif()
math(EXPR byte_count "${hex_len} / 2")

# Sixteen bytes to a line keeps the generated file readable in a diff tool.
string(REPEAT "[0-9a-f]" 32 sixteen_bytes)
string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
string(REGEX REPLACE "\n$" "" hex "${hex}")
string(REPLACE "\n" "\n    " hex "${hex}")

get_filename_component(input_name "${INPUT}" NAME)
set(text "// Generated from ${input_name} by embed.cmake. Do not edit.
#include <cstddef>

namespace resources::data {

extern const unsigned char ${NAME}[];
extern const std::size_t ${NAME}_size;

const unsigned char ${NAME}[${byte_count}] = {
    ${hex}
};
const std::size_t ${NAME}_size = sizeof(${NAME});

}  // namespace resources::data
")

file(WRITE "${OUTPUT}" "${text}")
