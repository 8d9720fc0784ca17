#include "platform/script/builtin_commands.h"
#include "platform/script/script_runner.h"

namespace bl::script {

void register_media_observations() {}

}  // namespace bl::script
