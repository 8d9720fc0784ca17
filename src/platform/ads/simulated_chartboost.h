#pragma once
// Chartboost of the simulation: interstitials cached per location, shown once the listeners agree, and
// its events sent to every listener subscribed when they are delivered.

#include <set>
#include <string>
#include <vector>

#include "platform/ads/ad_hub.h"
#include "platform/ads/chartboost.h"

namespace bl::ads::detail {

class SimulatedChartboost final : public Chartboost {
 public:
  explicit SimulatedChartboost(Hub& hub) : hub_(hub) {}

  void create(const std::string& app_id, const std::string& app_signature) override;
  void cache_interstitial(const std::string& location) override;
  void set_auto_cache_ads(bool on) override;
  bool has_interstitial(const std::string& location) override;
  void show_interstitial(const std::string& location) override;
  void set_pi_data_use_consent(bool behavioural) override;
  int subscribe(ChartboostListener listener) override;
  void unsubscribe(int id) override;

  std::string send_event(const std::vector<std::string>& words);

 private:
  struct Subscriber {
    int id = 0;
    ChartboostListener listener;
  };

  void record(CallText call) { hub_.record(Network::Chartboost, call); }
  void cache(const std::string& location);
  void display(const std::string& location);
  void closed(const std::string& location);
  // Every listener subscribed now whose owner is alive; a copy, as handlers may subscribe or unsubscribe.
  std::vector<ChartboostListener> listeners() const;
  // Asks the listeners whether an ad may show: yes unless one says no.
  bool may_display(const std::string& location, bool rewarded) const;
  template <typename Fn, typename... Args>
  void tell_all(Fn ChartboostListener::*slot, const Args&... args) const;

  Hub& hub_;
  std::vector<Subscriber> subscribers_;
  std::set<std::string> cached_;
  bool auto_cache_ = true;
  int next_id_ = 1;
};

}  // namespace bl::ads::detail
