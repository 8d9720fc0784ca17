// Feeds arbitrary bytes to the script reader and the literal parser: neither may crash or hang.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/script/script_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const bl::Result<std::vector<bl::script::ScriptLine>> parsed = bl::script::parse_script(text, "fuzz.txt");
  if (!parsed.ok()) return 0;
  for (const auto& line : parsed.value()) {
    for (const auto& token : line.tokens) {
      bl::script::Literal literal;
      std::string error;
      bl::script::parse_whole_literal(token.text, literal, error);
      std::size_t used = 0;
      bl::script::parse_literal(std::string_view(line.text).substr(token.begin), literal, used, error);
    }
  }
  return 0;
}
