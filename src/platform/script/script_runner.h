#pragma once
// Runs scripts: one command a line, acting on the world between frames, as the player's input or a
// button's handler would. docs/scripting.md is the language's reference.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/script/script_context.h"

namespace bl::script {

// The most game time a script's `frames`, `seconds` or `until` may ask for, and a headless run too: a
// day of frames. More is a mistake, and beyond what a frame count holds.
constexpr double kMaxRunSeconds = 24 * 60 * 60;
// A script is a text someone wrote: anything larger is not one.
constexpr std::size_t kMaxScriptBytes = 1 << 20;

using Command = std::function<void(ScriptContext&, Args&)>;
// Reads something for `print`, `expect` and `until`, consuming its own words (a REF, a key...).
using Observation = std::function<Observed(ScriptContext&, Args&)>;

// Subsystems add their own commands and observations; a name given again replaces the old one.
void add_command(std::string name, Command command);
void add_observation(std::string name, Observation observation);
// Forms of `expect` and `print` with words of their own rather than an observation's
// (`expect ads-call NETWORK "TEXT"`, `print ads-calls`): looked up by their first word before the
// observations.
void add_expect_form(std::string name, Command form);
void add_print_form(std::string name, Command form);

// Called after each frame the script makes (a window draws it); may be empty.
using FrameHook = std::function<void()>;

// Runs a script. `print` writes to `out`; a failure writes one line "FILE:LINE: what" to `err`.
// Returns 0 when the script reached its end with every expectation met, 1 otherwise. A script file must
// be a regular file of at most kMaxScriptBytes.
int run_script(World& world, Store& store, std::string_view text, const std::filesystem::path& file,
               std::ostream& out, std::ostream& err, FrameHook after_frame = {});
int run_script_file(World& world, Store& store, const std::filesystem::path& file, std::ostream& out,
                    std::ostream& err, FrameHook after_frame = {});

}  // namespace bl::script
