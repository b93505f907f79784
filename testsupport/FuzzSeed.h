// Seeds and a harness for the libFuzzer programs of scripts/checks.
//
// The fuzz checks run the tests once with RV_FUZZ_CORPUS naming a folder:
// AddFuzzSeed then keeps each valid input a test makes in the sub-folder
// of its reader, so every fuzzer starts from real files and streams.
// Without the variable it does nothing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rv::test {

inline void AddFuzzSeed(std::string_view reader, std::string_view bytes) {
  const char* corpus = std::getenv("RV_FUZZ_CORPUS");
  if (!corpus || !*corpus) return;
  const std::filesystem::path folder = std::filesystem::path(corpus) / std::string(reader);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Named by content, so an input made twice is kept once.
  const std::size_t hash = std::hash<std::string_view>{}(bytes);
  std::ofstream(folder / std::to_string(hash), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs one fuzz input through read.  The errors readers raise for bad input
// (std::runtime_error and its kin: stream, parse and conversion errors;
// std::invalid_argument) are expected.  Anything else escapes and ends the
// run as a fault: std::length_error or std::out_of_range from a container,
// std::bad_alloc from a size taken on trust, a crash or a sanitizer report.
inline void ReadFuzzInput(const std::function<void()>& read) {
  try {
    read();
  } catch (const std::runtime_error&) {
  } catch (const std::invalid_argument&) {
  }
}

}  // namespace rv::test
