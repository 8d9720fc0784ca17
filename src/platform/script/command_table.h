#pragma once
// For commands that run other commands (`refuse`) or read observations (`print`, `expect`, `until`).

#include "platform/script/script_context.h"

namespace bl::script {

void run_command(ScriptContext& ctx, Args& args);
Observed observe(ScriptContext& ctx, Args& args);

}  // namespace bl::script
