/*
 * Counts and records what the engine does to a component, so that a script can read the results
 * back as fields. The engine's steps and the named operations write plain counters and last-seen
 * values, and nothing here resets them. The two object handles work the other way: they are
 * inputs, looked up again at each use. Registration publishes fields and operations by name, and
 * has to run before a script can name the type.
 */
#include "platform/script/engine_probe.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"

namespace bl {

void EngineProbe::start() {
  ++starts;
  // The handle may yield no object; the start is still counted and nothing is switched on.
  if (Object* o = switchOnAtStart.get()) o->set_active(true);
}

void EngineProbe::update() {
  ++frames;
  time = static_cast<float>(world().clock().time());
  if (world().input().back_pressed()) ++backPresses;
}

void EngineProbe::Tick() {
  ++ticks;
  lastTickTime = static_cast<float>(world().clock().time());
}

void EngineProbe::SetTimeScale(float scale) {
  world().clock().set_time_scale(scale);
}

void EngineProbe::Log(std::string line) {
  log::info(line);
}
void EngineProbe::Warn(std::string line) {
  log::warning(line);
}

void EngineProbe::SetTarget(Object* target) {
  // A null target empties the handle, after which ShowTarget and HideTarget do nothing.
  toggleTarget = target ? target->handle() : Handle<Object>();
}

void EngineProbe::ShowTarget() {
  if (Object* o = toggleTarget.get()) o->set_active(true);
}

void EngineProbe::HideTarget() {
  if (Object* o = toggleTarget.get()) o->set_active(false);
}

// The wait comes before the increment, so starting the routine counts nothing by itself. The
// counter is shared with CountFrames: with both running, one second of 60 frames adds 61.
Routine EngineProbe::CountSeconds() {
  for (;;) {
    co_await wait_seconds(1.0);
    ++routineSteps;
  }
}

Routine EngineProbe::CountFrames() {
  for (;;) {
    co_await next_frame();
    ++routineSteps;
  }
}

void register_engine_probe() {
  // Scripts find members by these strings, as in `EngineProbe.ticks`, so changing a string breaks
  // scripts while renaming only the C++ member does not.
  type_registry()
      .add<EngineProbe>("EngineProbe")
      .field("switchOnAtStart", &EngineProbe::switchOnAtStart)
      .field("toggleTarget", &EngineProbe::toggleTarget)
      .field("creations", &EngineProbe::creations)
      .field("intAtCreation", &EngineProbe::intAtCreation)
      .field("starts", &EngineProbe::starts)
      .field("frames", &EngineProbe::frames)
      .field("fixedSteps", &EngineProbe::fixedSteps)
      .field("ticks", &EngineProbe::ticks)
      .field("delayedCalls", &EngineProbe::delayedCalls)
      .field("routineSteps", &EngineProbe::routineSteps)
      .field("backPresses", &EngineProbe::backPresses)
      .field("lastTickTime", &EngineProbe::lastTickTime)
      .field("time", &EngineProbe::time)
      .field("lastInt", &EngineProbe::lastInt)
      .field("lastFloat", &EngineProbe::lastFloat)
      .field("lastFlag", &EngineProbe::lastFlag)
      .field("lastText", &EngineProbe::lastText)
      .operation("Tick", &EngineProbe::Tick)
      .operation("Delayed", &EngineProbe::Delayed)
      .operation("CallLater", &EngineProbe::CallLater)
      .operation("StartTicking", &EngineProbe::StartTicking)
      .operation("StopTicking", &EngineProbe::StopTicking)
      .operation("CountSeconds", &EngineProbe::CountSeconds)
      .operation("CountFrames", &EngineProbe::CountFrames)
      .operation("Record", &EngineProbe::Record)
      .operation("RecordFloat", &EngineProbe::RecordFloat)
      .operation("RecordFlag", &EngineProbe::RecordFlag)
      .operation("RecordText", &EngineProbe::RecordText)
      .operation("RecordPair", &EngineProbe::RecordPair)
      .operation("SetTarget", &EngineProbe::SetTarget)
      .operation("Frames", &EngineProbe::Frames)
      .operation("SetTimeScale", &EngineProbe::SetTimeScale)
      .operation("Log", &EngineProbe::Log)
      .operation("Warn", &EngineProbe::Warn)
      .operation("ShowTarget", &EngineProbe::ShowTarget)
      .operation("HideTarget", &EngineProbe::HideTarget);
}

}  // namespace bl
