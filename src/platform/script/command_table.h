#pragma once
// For commands that run other commands (`refuse`) or read observations (`print`, `expect`, `until`).

#include "platform/script/script_runner.h"

namespace bl::script {

void run_command(ScriptContext& ctx, Args& args);
Observed observe(ScriptContext& ctx, Args& args);
// The form of `expect` or `print` by that name, or nullptr.
const Command* expect_form(std::string_view name);
const Command* print_form(std::string_view name);

}  // namespace bl::script
