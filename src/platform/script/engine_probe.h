#pragma once
// A component that reports what the engine did to it: frames, start steps, delayed and repeating calls,
// routine steps, the back key, and the arguments its operations were called with. Scenes written to
// check the engine from a script carry it; the game itself never does.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace bl {

class Object;

class EngineProbe : public Component {
 public:
  // Switched on by this probe's start step (an object switched on during a start step).
  Handle<Object> switchOnAtStart;
  // Shown and hidden by ShowTarget and HideTarget.
  Handle<Object> toggleTarget;
  int creations = 0;
  int intAtCreation = 0;  // lastInt as the creation step saw it (a preset's value)
  int starts = 0;
  int frames = 0;  // per-frame steps
  int fixedSteps = 0;
  int ticks = 0;         // calls of Tick
  int delayedCalls = 0;  // calls of Delayed
  int routineSteps = 0;
  int backPresses = 0;
  float lastTickTime = 0;  // game time of the last Tick
  float time = 0;          // game time at the last per-frame step
  int lastInt = 0;
  float lastFloat = 0;
  bool lastFlag = false;
  std::string lastText;

  void on_create() override {
    ++creations;
    intAtCreation = lastInt;
  }
  void start() override;
  void update() override;
  void fixed_update() override { ++fixedSteps; }

  void Tick();
  void Delayed() { ++delayedCalls; }
  void CallLater(float seconds) { invoke("Delayed", seconds); }
  void StartTicking(float interval) { invoke_repeating("Tick", interval, interval); }
  void StopTicking() { cancel_invoke("Tick"); }
  Routine CountSeconds();  // one routine step a second of game time, forever
  Routine CountFrames();   // one routine step a frame, forever
  void Record(int n) { lastInt = n; }
  void RecordFloat(float f) { lastFloat = f; }
  void RecordFlag(bool b) { lastFlag = b; }
  void RecordText(std::string s) { lastText = std::move(s); }
  // Two arguments at once, as the ad networks' handlers take them.
  void RecordPair(const std::string& s, int n) {
    lastText = s;
    lastInt = n;
  }
  // The object to show and hide, passed by reference.
  void SetTarget(Object* target);
  int Frames() { return frames; }
  void SetTimeScale(float scale);
  void Log(std::string line);   // an info line in the engine's log
  void Warn(std::string line);  // a warning
  void ShowTarget();
  void HideTarget();
};

void register_engine_probe();

}  // namespace bl
