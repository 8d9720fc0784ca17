#pragma once
// What the ad objects handed to the game hold of their network: the hub, which may be gone, and their
// entry's key. Once the networks are gone every call does nothing and every question answers false.

#include <memory>
#include <utility>

#include "platform/ads/ad_hub.h"

namespace bl::ads::detail {

template <typename Network, std::unique_ptr<Network> Hub::*Slot>
class AdLink {
 public:
  AdLink(std::weak_ptr<Hub> hub, int key) : hub_(std::move(hub)), key_(key) {}

  template <typename Fn>
  void run(Fn&& fn) const {
    if (auto h = hub_.lock()) fn(*((*h).*Slot), key_);
  }
  template <typename Fn>
  bool ask(Fn&& fn) const {
    auto h = hub_.lock();
    return h && fn(*((*h).*Slot), key_);
  }

 private:
  std::weak_ptr<Hub> hub_;
  int key_;
};

}  // namespace bl::ads::detail
