#pragma once
// The text of a script: lines of words, and the literal values written in them.
//   A line is words separated by spaces; a word in double quotes may hold spaces, \" and \\.
//   A line whose first word starts with '#', or a '#' standing alone as a word, starts a comment to the
//   end of the line ("#water" elsewhere is a word: a tag reference).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace bl::script {

struct Token {
  std::string text;  // unescaped, without the quotes
  bool quoted = false;
  std::size_t begin = 0;  // offsets in the line, the quotes included
  std::size_t end = 0;
};

struct ScriptLine {
  int number = 0;
  std::string text;  // the line without its comment
  std::vector<Token> tokens;
};

// The lines with words, in order; or the first line that cannot be read, its error `where` being
// "FILE:LINE" (`label` names the file).
Result<std::vector<ScriptLine>> parse_script(std::string_view text, const std::string& label);

// A value written in a script: 5, -0.25, "text", true, a bare word (a name or a path), (x, y, z), [a, b].
struct Literal {
  enum class Kind { Number, String, Bool, Word, Tuple, List };
  Kind kind = Kind::Word;
  double number = 0;
  bool integer = false;  // a number written without a point or exponent
  bool flag = false;
  std::string text;  // String and Word
  std::vector<Literal> items;
  std::string source;  // as written, trimmed
};

// Parses one literal at the start of `text` (leading spaces skipped). On success sets `consumed` to the
// characters used, trailing spaces included.
bool parse_literal(std::string_view text, Literal& out, std::size_t& consumed, std::string& error);
// The whole of `text` must be one literal.
bool parse_whole_literal(std::string_view text, Literal& out, std::string& error);

}  // namespace bl::script
