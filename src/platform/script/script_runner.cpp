/*
 * Runs a script line by line against a world, looking up each line's first word in a table of
 * commands. Four tables, for commands, observations and the forms of `expect` and `print`, are
 * filled through the add functions and shared by the whole process. Built-in entries are
 * registered on the first run, then the text is parsed as a whole and executed with one context,
 * so results and cursors carry over from line to line. The first failure ends the run with exit
 * value 1.
 */
#include "platform/script/script_runner.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/core/log.h"
#include "platform/script/builtin_commands.h"
#include "platform/script/command_table.h"

namespace bl::script {

namespace {

// Each table is a static inside a function, so it exists by the first call even if that comes from
// another file's static initialiser. std::less<> allows lookup by string_view without building a
// string.
std::map<std::string, Command, std::less<>>& commands() {
  static std::map<std::string, Command, std::less<>> table;
  return table;
}
std::map<std::string, Observation, std::less<>>& observations() {
  static std::map<std::string, Observation, std::less<>> table;
  return table;
}
std::map<std::string, Command, std::less<>>& expect_forms() {
  static std::map<std::string, Command, std::less<>> table;
  return table;
}
std::map<std::string, Command, std::less<>>& print_forms() {
  static std::map<std::string, Command, std::less<>> table;
  return table;
}
// Map entries do not move when others are added, so the returned pointer stays good after later
// registrations.
const Command* find_in(const std::map<std::string, Command, std::less<>>& table, std::string_view name) {
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

// Runs on the first script rather than at startup, and only once however many scripts follow.
// Since adding overwrites, an observation named "volume" registered before the first run is
// replaced by the built-in one, while one added afterwards replaces the built-in.
void register_builtins() {
  static std::once_flag once;
  std::call_once(once, [] {
    register_builtin_commands();
    register_builtin_observations();
    register_ui_commands();
    register_physics_observations();
    register_media_observations();
    register_ads_commands();
  });
}

}  // namespace

void add_command(std::string name, Command command) {
  commands()[std::move(name)] = std::move(command);
}
void add_observation(std::string name, Observation observation) {
  observations()[std::move(name)] = std::move(observation);
}
void add_expect_form(std::string name, Command form) {
  expect_forms()[std::move(name)] = std::move(form);
}
void add_print_form(std::string name, Command form) {
  print_forms()[std::move(name)] = std::move(form);
}
const Command* expect_form(std::string_view name) {
  return find_in(expect_forms(), name);
}
const Command* print_form(std::string_view name) {
  return find_in(print_forms(), name);
}

void run_command(ScriptContext& ctx, Args& args) {
  const Token& name = args.take("a command");
  auto it = commands().find(name.text);
  // A quoted word is data, so "print" in quotes is refused even though the command exists.
  if (it == commands().end() || name.quoted) throw ScriptError("unknown command \"" + name.text + "\"");
  it->second(ctx, args);
  // Commands consume their own words, and whatever they leave is an error, so a surplus argument
  // cannot pass unnoticed. The check comes after the command has run, so its effects have already
  // taken place.
  if (!args.empty()) throw ScriptError("unexpected \"" + args.rest() + "\" at the end of the line");
}

Observed observe(ScriptContext& ctx, Args& args) {
  const Token& name = args.take("what to read");
  auto it = observations().find(name.text);
  if (it == observations().end() || name.quoted) throw ScriptError("cannot read \"" + name.text + "\"");
  // Unlike run_command, this does not object to leftover words, because the caller may still need
  // them, for example as the expected value.
  return it->second(ctx, args);
}

int run_script(World& world, Store& store, std::string_view text, const std::filesystem::path& file,
               std::ostream& out, std::ostream& err, FrameHook after_frame) {
  register_builtins();
  const std::string label = file.string();
  // The whole text is parsed before anything runs, so a syntax error on the last line leaves the
  // world untouched.
  Result<std::vector<ScriptLine>> parsed = parse_script(text, label);
  if (!parsed.ok()) {
    err << parsed.error().message() << "\n";
    return 1;
  }
  ScriptContext ctx(world, store, out, file.parent_path());
  // Starts the log cursor at the current end, so messages logged before the script are not taken
  // for its own.
  ctx.log_cursor = log::end_index();
  ctx.after_frame = std::move(after_frame);
  for (const ScriptLine& line : parsed.value()) {
    try {
      Args args(line, 0);
      run_command(ctx, args);
    } catch (const ScriptError& e) {
      // Flushed before the error is written, so the script's output appears ahead of the failure
      // when both streams reach the same terminal.
      out.flush();
      err << label << ":" << line.number << ": " << e.what() << "\n";
      return 1;
    } catch (const std::exception& e) {
      out.flush();
      err << label << ":" << line.number << ": " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}

namespace {

// A script file's text. A folder would run nothing and pass, and a device such as /dev/zero would be read
// until memory runs out.
Result<std::string> read_script(const std::filesystem::path& file) {
  const std::string label = file.string();
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  // A missing file does not count as existing, so it passes this check and is reported when the
  // open below fails.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return Error{std::string("cannot read the script: ") +
                     (std::filesystem::is_directory(status) ? "it is a folder" : "it is not a regular file"),
                 label};
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"cannot read the script", label};
  // The extra byte tells a file of exactly the limit from a larger one without asking for its
  // size: a read that fills the buffer means too large.
  std::string text(kMaxScriptBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the stream's fail state, which is expected here; gcount
  // gives the bytes really read, and the padding is cut off.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxScriptBytes)
    return Error{
        "cannot read the script: it is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB", label};
  return text;
}

}  // namespace

int run_script_file(World& world, Store& store, const std::filesystem::path& file, std::ostream& out,
                    std::ostream& err, FrameHook after_frame) {
  Result<std::string> text = read_script(file);
  if (!text.ok()) {
    err << text.error().message() << "\n";
    return 1;
  }
  return run_script(world, store, text.value(), file, out, err, std::move(after_frame));
}

}  // namespace bl::script
