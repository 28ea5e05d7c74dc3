// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the text edges: the UTF-8 / CP1252 detection and the
// conversions, and the input file's piecewise reading, which must give
// exactly what decoding the whole file at once gives (stray bytes and
// look-alikes included).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/input_file.h"
#include "platform/text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Every CP1252 text survives the trip through UTF-8.
  if (platform::Utf8ToCp1252(platform::Cp1252ToUtf8(bytes)) != bytes) std::abort();
  const std::string decoded = platform::DecodeText(bytes);
  // ASCII is itself; a decoded text is never longer than its bytes (no
  // look-alike is longer than the sequence it stands for).
  bool ascii = true;
  for (unsigned char c : bytes) ascii = ascii && c < 0x80;
  if (ascii && decoded != bytes) std::abort();
  if (decoded.size() > bytes.size()) std::abort();

  const std::string path = fuzzing::PrivateDirectory() + "/texto.txt";
  fuzzing::WriteFile(path, data, size);
  if (!OpenInputFile(path)) std::abort();
  std::string read;
  for (int b; (b = ReadInputByte()) >= 0;) read += static_cast<char>(b);
  CloseInputFile();
  if (read != decoded) std::abort();
  return 0;
}
