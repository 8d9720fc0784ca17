#pragma once
// An animator: named parameters that drive an object's animation, and the goals of its
// inverse-kinematics pass. Once per frame, after the per-frame steps, the pass resets every goal weight
// and lets the components of the animator's object set them again in on_animator_ik.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/value.h"

namespace bl {

class TypeRegistry;
class World;

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
enum class AvatarIKHint { LeftKnee, RightKnee, LeftElbow, RightElbow };

class Animator : public Component {
 public:
  // Declared parameter names, by kind; setting an undeclared name declares it with the setter's kind.
  std::vector<std::string> boolParameters, intParameters, floatParameters;
  bool ikPass = true;  // whether this animator runs the IK pass

  // Reads of unknown names give false / 0. A write with another kind than the name was declared with
  // is refused with a warning.
  void SetBool(std::string_view name, bool v);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int v);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  // Moves the value towards `target` like a critically damped spring with smoothing time dampTime,
  // over deltaTime seconds; dampTime <= 0 sets it at once.
  void SetFloat(std::string_view name, float target, float dampTime, float deltaTime);

  // Weights are clamped to 0..1.
  void SetIKPosition(AvatarIKGoal g, Vec3 p);
  void SetIKPositionWeight(AvatarIKGoal g, float w);
  void SetIKRotation(AvatarIKGoal g, Quat q);
  void SetIKRotationWeight(AvatarIKGoal g, float w);
  void SetIKHintPosition(AvatarIKHint h, Vec3 p);
  void SetIKHintPositionWeight(AvatarIKHint h, float w);

  // What the IK pass left, for the renderer and tests.
  struct Goal {
    Vec3 position;
    float position_weight = 0;
    Quat rotation;
    float rotation_weight = 0;
  };
  struct Hint {
    Vec3 position;
    float position_weight = 0;
  };
  const Goal& ik_goal(AvatarIKGoal g) const { return goals_[static_cast<std::size_t>(g)]; }
  const Hint& ik_hint(AvatarIKHint h) const { return hints_[static_cast<std::size_t>(h)]; }

  // A parameter's value with its kind (bool, int or float), declared or set; false for an unknown name.
  bool parameter(std::string_view name, Value& out) const;

  // Sets every goal and hint weight to 0; the IK pass does this before asking the components.
  void reset_ik_weights();
  // Some weight was set since the last reset.
  bool ik_weighted() const { return weighted_; }

  ~Animator() override;
  void on_enable() override;
  void on_disable() override;

 private:
  enum class Kind { None, Bool, Int, Float };
  struct Param {
    std::string name;
    Kind kind = Kind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    float velocity = 0;  // of damped writes
  };
  const Param* find(std::string_view name) const;
  Kind kind_of(std::string_view name) const;
  Param* writable(std::string_view name, Kind kind);

  // The parameters set so far, in order of first write: an animator has a handful, and every frame sets
  // the same ones again, so a scan by name beats hashing it.
  std::vector<Param> values_;
  std::array<Goal, 4> goals_{};
  std::array<Hint, 4> hints_{};
  bool weighted_ = false;
};

// Adds the IK pass to the world's animation phase: for each active, enabled Animator with ikPass, in
// hierarchy order, resets its weights and calls on_animator_ik(0) on the enabled components of its
// object. Installing twice in one world adds it once.
void install_animation(World& world);

// "Animator": fields boolParameters, intParameters, floatParameters, ikPass.
void register_animation_types(TypeRegistry& registry);

}  // namespace bl
