#include "app/register_types.h"

#include <mutex>

#include "platform/data/engine_types.h"
#include "platform/data/type_registry.h"
#include "platform/script/engine_probe.h"
#include "platform/ui/ui_types.h"

namespace busline {

void register_all_types() {
  static std::once_flag once;
  std::call_once(once, [] {
    bl::register_engine_types();
    bl::register_ui_types(bl::type_registry());
    bl::register_engine_probe();
  });
}

}  // namespace busline
