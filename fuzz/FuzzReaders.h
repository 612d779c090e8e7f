#pragma once

// What the file readers' fuzz targets share: the input as text, and the rule that a reader
// ends in one of the program's own errors (a Turkish sentence) or a result. Anything else
// (a library's std::exception reaches the user as "Beklenmeyen hata: …") stops the fuzzer.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "geometry/uExceptions.h"

namespace lumar::fuzz {

inline std::string Text(const std::uint8_t* Data, std::size_t Size) {
  return std::string(reinterpret_cast<const char*>(Data), Size);
}

template <class TRead>
void ReadOrRefuse(TRead&& Read) {
  try {
    Read();
  } catch (const Exception&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::exception& error) {
    std::fprintf(stderr, "not the program's own error: %s\n", error.what());
    std::abort();
  }
}

}  // namespace lumar::fuzz
