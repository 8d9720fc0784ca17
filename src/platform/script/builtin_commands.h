#pragma once
// The commands and observations every script has; the runner registers them once.

namespace bl::script {

void register_builtin_commands();
void register_builtin_observations();
void register_ui_commands();
void register_physics_observations();  // kinematic
void register_media_observations();    // played, volume, anim
void register_ads_commands();          // ads, platform, ad-shown, ads-calls, expect ads-call

}  // namespace bl::script
