/*
 * Turns an object into a path of names and same-name counts, and walks such a path back to an
 * object. path_of and resolve must count siblings in the same way, or a recorded press would reach
 * another button.
 */
#include "replay/button_path.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace replay {

ButtonPath path_of(const bl::World& world, const bl::Object& object) {
  std::vector<const bl::Object*> chain;
  // Collected from the object up to its root, then read in reverse.
  for (const bl::Object* p = &object; p; p = p->parent()) chain.push_back(p);
  ButtonPath path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const bl::Object* step = *it;
    std::uint32_t nth = 0;
    if (const bl::Object* parent = step->parent()) {
      for (const auto& sibling : parent->children()) {
        if (sibling.get() == step) break;
        if (sibling->name() == step->name()) ++nth;
      }
    } else {
      for (const bl::Object* root : world.roots()) {
        if (root == step) break;
        // Persistent roots are left out here as in resolve, which does not search beneath them.
        if (!root->persistent() && root->name() == step->name()) ++nth;
      }
    }
    path.push_back({step->name(), nth});
  }
  return path;
}

bl::Object* resolve(const bl::World& world, const ButtonPath& path) {
  if (path.empty()) return nullptr;
  bl::Object* at = nullptr;
  std::uint32_t seen = 0;
  for (bl::Object* root : world.roots()) {
    if (root->persistent() || root->name() != path.front().name) continue;
    // nth counts from 0: a step with nth 1 skips the first match and takes the second.
    if (seen++ == path.front().nth) {
      at = root;
      break;
    }
  }
  for (std::size_t i = 1; at && i < path.size(); ++i) {
    bl::Object* next = nullptr;
    seen = 0;
    for (const auto& child : at->children()) {
      if (child->name() != path[i].name) continue;
      if (seen++ == path[i].nth) {
        next = child.get();
        break;
      }
    }
    // A step without a match leaves nullptr, which ends the walk and is returned.
    at = next;
  }
  return at;
}

std::string to_string(const ButtonPath& path) {
  std::string out;
  for (const PathStep& step : path) {
    if (!out.empty()) out += '/';
    out += step.name;
    if (step.nth > 0) out += "[" + std::to_string(step.nth) + "]";
  }
  return out;
}

}  // namespace replay
