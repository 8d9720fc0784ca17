#pragma once
// The level scene's two sound effects, and the saved sound switch.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_singleton.h"

namespace bl {
class AudioSource;
}

class GamePlaySoundManager : public bl::Component, public bl::SceneSingleton<GamePlaySoundManager> {
 public:
  bl::Handle<bl::AudioSource> hornSound;
  bl::Handle<bl::AudioSource> doorSound;

  void on_create() override { claim_instance(*this); }
  void start() override;
  void onClickhornBtn();
};
