/*
 * Lists the alignment names in the order of TextAlignment's enumerators; change both together.
 */
#include "platform/ui/text.h"

namespace bl {

std::vector<std::string> enum_names(TextAlignment) {
  return {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
          "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
}

}  // namespace bl
