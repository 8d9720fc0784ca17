/*
 * Turns script text into lines of words, and a word or a longer stretch of text into a typed
 * value, as two independent passes. parse_script works line by line and records where each token
 * sits in its line. parse_literal and parse_whole_literal run a LiteralParser, which calls itself
 * for the items of tuples and lists. Both passes decode quoted strings by the same escape rule,
 * written out twice, so a change to one belongs in the other. Malformed input comes back as an
 * error value or false with a message.
 */
#include "platform/script/script_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace bl::script {

namespace {

// '\r' counts as a space, so files with CRLF line ends read the same.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

Result<std::vector<ScriptLine>> parse_script(std::string_view text, const std::string& label) {
  std::vector<ScriptLine> out;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // Without a further newline, size() + 1 ends the loop, since pos == size() still means one
    // last, empty line.
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++number;

    ScriptLine sl;
    sl.number = number;
    std::size_t i = 0;
    std::size_t cut = line.size();
    while (i < line.size()) {
      while (i < line.size() && is_space(line[i])) ++i;
      if (i >= line.size()) break;
      Token t;
      t.begin = i;
      if (line[i] == '"') {
        t.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char c = line[i];
          if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            t.text += line[i + 1];
            i += 2;
            continue;
          }
          if (c == '"') {
            closed = true;
            ++i;
            break;
          }
          t.text += c;
          ++i;
        }
        if (!closed) return Error{"a string is not closed with \"", label + ":" + std::to_string(number)};
      } else {
        while (i < line.size() && !is_space(line[i])) ++i;
        t.text = std::string(line.substr(t.begin, i - t.begin));
        // In `press #water # go` the tag stays a token and the lone '#' sets cut to 13, leaving
        // `press #water` once trimmed. A quoted "#" takes the other branch and is never a comment.
        bool comment = t.text == "#" || (sl.tokens.empty() && t.text[0] == '#');
        if (comment) {
          cut = t.begin;
          break;
        }
      }
      t.end = i;
      sl.tokens.push_back(std::move(t));
    }
    // Blank and comment lines are dropped after being counted, so the numbers still match the
    // file.
    if (sl.tokens.empty()) continue;
    // Only the tail is cut, so the tokens' offsets hold in this text too.
    sl.text = std::string(line.substr(0, cut));
    while (!sl.text.empty() && is_space(sl.text.back())) sl.text.pop_back();
    out.push_back(std::move(sl));
  }
  return out;
}

namespace {

class LiteralParser {
 public:
  explicit LiteralParser(std::string_view text) : s_(text) {}

  // Appends to out's text and items, so `out` must arrive fresh; on false it may be partly filled.
  bool parse(Literal& out, std::string& error, int depth = 0) {
    skip();
    // Bounds the recursion, so that a long run of brackets cannot exhaust the stack.
    if (depth > 32) return fail(error, "values are nested too deeply");
    if (i_ >= s_.size()) return fail(error, "a value is missing");
    std::size_t start = i_;
    char c = s_[i_];
    if (c == '"') {
      out.kind = Literal::Kind::String;
      ++i_;
      bool closed = false;
      while (i_ < s_.size()) {
        char d = s_[i_];
        if (d == '\\' && i_ + 1 < s_.size() && (s_[i_ + 1] == '"' || s_[i_ + 1] == '\\')) {
          out.text += s_[i_ + 1];
          i_ += 2;
          continue;
        }
        ++i_;
        if (d == '"') {
          closed = true;
          break;
        }
        out.text += d;
      }
      if (!closed) return fail(error, "a string is not closed with \"");
    } else if (c == '(' || c == '[') {
      out.kind = c == '(' ? Literal::Kind::Tuple : Literal::Kind::List;
      char close = c == '(' ? ')' : ']';
      ++i_;
      skip();
      if (i_ < s_.size() && s_[i_] == close) {
        ++i_;
      } else {
        for (;;) {
          Literal item;
          // A trailing comma fails here: in `[1,]` the next item starts at ']', giving an empty
          // word.
          if (!parse(item, error, depth + 1)) return false;
          out.items.push_back(std::move(item));
          skip();
          if (i_ < s_.size() && s_[i_] == ',') {
            ++i_;
            continue;
          }
          if (i_ < s_.size() && s_[i_] == close) {
            ++i_;
            break;
          }
          return fail(error, std::string("expected ',' or '") + close + "'");
        }
      }
    } else {
      // A number or a word runs to a space or to a separator of a list.
      while (i_ < s_.size() && !is_space(s_[i_]) && s_[i_] != ',' && s_[i_] != ')' && s_[i_] != ']') ++i_;
      std::string word(s_.substr(start, i_ - start));
      if (word.empty()) return fail(error, "a value is missing");
      // Numbers are tried first; what does not read whole, such as `1.2.3` or the overflowing
      // `1e999`, falls through to a word.
      if (!number(word, out)) {
        if (word == "true" || word == "false") {
          out.kind = Literal::Kind::Bool;
          out.flag = word == "true";
        } else {
          out.kind = Literal::Kind::Word;
          out.text = word;
        }
      }
    }
    out.source = std::string(s_.substr(start, i_ - start));
    return true;
  }

  std::size_t consumed() {
    skip();
    return i_;
  }

 private:
  // Writes to `out` only on success. from_chars takes no leading '+', so it is stepped over.
  static bool number(const std::string& w, Literal& out) {
    const char* b = w.data();
    const char* e = w.data() + w.size();
    if (*b == '+') ++b;
    double d = 0;
    auto r = std::from_chars(b, e, d);
    if (r.ec != std::errc() || r.ptr != e) return false;
    out.kind = Literal::Kind::Number;
    out.number = d;
    // "NAN" and "INF" read as numbers too, in any case.
    out.integer = std::isfinite(d) && w.find_first_of(".eE") == std::string::npos;
    return true;
  }
  void skip() {
    while (i_ < s_.size() && is_space(s_[i_])) ++i_;
  }
  static bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
  }
  std::string_view s_;
  // Shared by the nested parse calls: each item leaves it just past itself, where the enclosing
  // list looks for ',' or its bracket.
  std::size_t i_ = 0;
};

}  // namespace

bool parse_literal(std::string_view text, Literal& out, std::size_t& consumed, std::string& error) {
  LiteralParser p(text);
  out = Literal{};
  if (!p.parse(out, error)) return false;
  consumed = p.consumed();
  return true;
}

// Trailing spaces pass because they count as consumed; `1 2` uses two characters and fails on the
// "2", with `out` already holding 1.
bool parse_whole_literal(std::string_view text, Literal& out, std::string& error) {
  std::size_t used = 0;
  if (!parse_literal(text, out, used, error)) return false;
  if (used != text.size()) {
    error = "unexpected \"" + std::string(text.substr(used)) + "\" after the value";
    return false;
  }
  return true;
}

}  // namespace bl::script
