#pragma once
// The scene-singleton pattern of the game's managers: a static `_instance` kept as a weak handle, read
// through `Instance()`. The first instance to be created claims the slot; a second one destroys its own
// object. Because the slot is a handle, it reads empty once the scene that held the instance is gone.
//
//   class LevelManager : public bl::Component, public bl::SceneSingleton<LevelManager> {
//     void on_create() override { if (!claim_instance(*this)) return; ... }
//   };

#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace bl {

template <typename T>
class SceneSingleton {
 public:
  static T* Instance() { return _instance.get(); }
  static inline Handle<T> _instance;

 protected:
  // Returns false, with the object scheduled for destruction, when another live instance exists.
  static bool claim_instance(T& self) {
    T* current = _instance.get();
    if (current && current != &self) {
      self.world().destroy(self.object());
      return false;
    }
    _instance = self.template handle_as<T>();
    return true;
  }
};

}  // namespace bl
