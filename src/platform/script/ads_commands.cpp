// The script commands for the simulated ad networks: their settings, their events, the ad on screen, the
// record of calls, and the platform the game believes it runs on.

#include <cmath>

#include "platform/ads/ad_networks.h"
#include "platform/script/builtin_commands.h"
#include "platform/script/command_table.h"
#include "platform/script/script_runner.h"

namespace bl::script {

namespace {

// Lets a script steer the simulated ad networks and check what the game asked of them. The ad
// commands reach the shared networks through hub(), which throws a ScriptError when there are
// none, and parse their words with network_of, format_of and seconds_of. The record of calls is
// read from a cursor kept in the ScriptContext: a met expectation moves it past the matched call,
// so a row of expectations has to be met in order. The platform command uses the same table for
// its lookup and for its error message.
ads::AdNetworks& hub() {
  if (ads::AdNetworks* n = ads::networks()) return *n;
  throw ScriptError("there are no ad networks: the application did not start them");
}

// A quoted word is refused even if its text names a network: the bare word admob passes, the same
// word in quotes does not.
ads::Network network_of(Args& args) {
  const Token& t = args.take("the network");
  auto n = t.quoted ? std::nullopt : ads::network_from_word(t.text);
  if (!n)
    throw ScriptError("expected a network (admob, audience, chartboost, applovin or kestrel), got " + t.text);
  return *n;
}

ads::Format format_of(Args& args) {
  const Token& t = args.take("the format");
  auto f = t.quoted ? std::nullopt : ads::format_from_word(t.text);
  if (!f) throw ScriptError("expected a format (banner, interstitial or rewarded), got " + t.text);
  return *f;
}

double seconds_of(Args& args, std::string_view what = "the latency") {
  const Token& t = args.take("the seconds");
  Literal l;
  std::string error;
  // The range test is negated, so a NaN, which fails both comparisons, is refused along with
  // values out of range.
  if (t.quoted || !parse_whole_literal(t.text, l, error) || l.kind != Literal::Kind::Number ||
      !(l.number >= 0 && l.number <= ads::kMaxAdSeconds))
    throw ScriptError(std::string(what) + " must be a number of seconds from 0 to " +
                      std::to_string(static_cast<int>(ads::kMaxAdSeconds)) + ", got " + t.text);
  return l.number;
}

std::string line_of(const ads::CallLine& c) {
  return std::string(ads::to_word(c.network)) + " " + c.text;
}

// The calls after the cursor, which a cleared record may have left behind.
std::size_t cursor(ScriptContext& ctx) {
  const std::size_t size = hub().calls().size();
  // With the cursor at 7 and only 3 calls in the record, the cursor becomes 3. The result is thus
  // never past the end, and context_of may index the call just before it.
  if (ctx.ads_call_cursor > size) ctx.ads_call_cursor = size;
  return ctx.ads_call_cursor;
}

// Where the cursor stands and what follows it, for a failed expectation.
std::string context_of(ScriptContext& ctx) {
  const auto& calls = hub().calls();
  const std::size_t from = cursor(ctx);
  // At 0 there is no call before the cursor to quote, and calls[from - 1] would be out of range.
  std::string where = from == 0 ? " since the start" : " after " + quote_string(line_of(calls[from - 1]));
  constexpr std::size_t kShown = 10;
  std::string since;
  for (std::size_t i = from; i < calls.size() && i < from + kShown; ++i)
    since += (i == from ? "" : ", ") + quote_string(line_of(calls[i]));
  // With 14 calls after the cursor, ten are quoted and this adds "and 4 more".
  if (calls.size() > from + kShown)
    since += ", and " + std::to_string(calls.size() - from - kShown) + " more";
  return where + "; calls since: " + (since.empty() ? "none" : since);
}

// Looks from the cursor on for the first call of this network whose text contains the given text.
// If the call is wanted, a hit moves the cursor and a miss throws; if not, a hit throws and a miss
// leaves the cursor where it is.
void expect_call(ScriptContext& ctx, Args& args, bool wanted) {
  const ads::Network network = network_of(args);
  const std::string text = args.take("the text of the call").text;
  const auto& calls = hub().calls();
  for (std::size_t i = cursor(ctx); i < calls.size(); ++i) {
    if (calls[i].network != network || calls[i].text.find(text) == std::string::npos) continue;
    if (!wanted)
      throw ScriptError("expected no call of " + std::string(ads::to_word(network)) + " containing " +
                        quote_string(text) + ", got " + quote_string(line_of(calls[i])));
    // With the cursor at 2 and the match at 5, the cursor becomes 6, so the calls at 2 to 4 can no
    // longer meet a later expectation either.
    ctx.ads_call_cursor = i + 1;
    return;
  }
  if (wanted)
    throw ScriptError("expected a call of " + std::string(ads::to_word(network)) + " containing " +
                      quote_string(text) + context_of(ctx));
}

struct PlatformWord {
  const char* word;
  RuntimePlatform platform;
};

constexpr PlatformWord kPlatforms[] = {
    {"linux-player", RuntimePlatform::LinuxPlayer},
    {"editor-macos", RuntimePlatform::OSXEditor},
    {"editor-windows", RuntimePlatform::WindowsEditor},
    {"editor-linux", RuntimePlatform::LinuxEditor},
    {"android", RuntimePlatform::Android},
    {"ios", RuntimePlatform::IPhonePlayer},
};

}  // namespace

// The handlers ask for the networks when they run, not here, so the commands can be registered
// before any networks exist.
void register_ads_commands() {
  add_command("ads", [](ScriptContext& ctx, Args& args) {
    const Token& what = args.take("fill, fail, latency, close-after, event, close or clear");
    const std::string& sub = what.text;
    if (sub == "fill" || sub == "fail" || sub == "latency") {
      ads::AdNetworks& n = hub();
      const ads::Network network = network_of(args);
      const ads::Format format = format_of(args);
      // A reference into the shared configuration: each branch below changes one setting and
      // leaves the other two as they were.
      ads::FormatBehaviour& b = n.config().at(network, format);
      if (sub == "fill") {
        const Token& t = args.take("on or off");
        if (t.quoted || (t.text != "on" && t.text != "off"))
          throw ScriptError("expected on or off, got " + t.text);
        b.fill = t.text == "on";
      } else if (sub == "fail") {
        // Free text, so quotes are accepted here, unlike in the words for network and format.
        b.failure = args.take("the error (\"\" for none)").text;
      } else {
        b.latency_seconds = seconds_of(args);
      }
    } else if (sub == "close-after") {
      // How long a full-screen ad stays up headless before it closes by itself. A script that watches a
      // level under an ad sets it, so a load that takes long in real time cannot close the ad early.
      hub().config().headless_close_seconds = seconds_of(args, "the time before an ad closes by itself");
    } else if (sub == "event") {
      ads::AdNetworks& n = hub();
      const ads::Network network = network_of(args);
      // Only the text of each word is passed on, so send_event cannot tell a quoted word from a
      // bare one.
      std::vector<std::string> words;
      while (!args.empty()) words.push_back(args.take("").text);
      if (words.empty()) throw ScriptError("the event is missing");
      if (std::string error = n.send_event(network, words); !error.empty()) throw ScriptError(error);
    } else if (sub == "close") {
      std::string why;
      if (!hub().close_shown_ad(why)) throw ScriptError("the ad cannot be closed: " + why);
    } else if (sub == "clear") {
      // The record itself is kept. Moving the cursor to its end puts the calls so far out of reach
      // of later expectations and of ads-calls.
      ctx.ads_call_cursor = hub().calls().size();
    } else {
      throw ScriptError("ads takes fill, fail, latency, close-after, event, close or clear, got " + sub);
    }
  });

  add_command("platform", [](ScriptContext& ctx, Args& args) {
    const Token& t = args.take("the platform");
    for (const PlatformWord& p : kPlatforms)
      if (!t.quoted && t.text == p.word) return ctx.world.app().set_platform(p.platform);
    std::string names;
    for (const PlatformWord& p : kPlatforms) names += std::string(names.empty() ? "" : ", ") + p.word;
    throw ScriptError("unknown platform " + t.text + " (there are: " + names + ")");
  });

  add_observation("ad-shown", [](ScriptContext&, Args& args) {
    ads::AdNetworks& n = hub();
    const ads::Network network = network_of(args);
    const ads::Format format = format_of(args);
    // The empty type word makes this a plain value, so `until` looks for no type before the
    // expected value.
    return Observed{Value(n.ad_shown(network, format)), ""};
  });

  add_print_form("ads-calls", [](ScriptContext& ctx, Args&) {
    // Printing does not move the cursor past the calls shown, so an expectation after it can still
    // match them.
    const auto& calls = hub().calls();
    for (std::size_t i = cursor(ctx); i < calls.size(); ++i) ctx.out << line_of(calls[i]) << "\n";
  });
  add_expect_form("ads-call", [](ScriptContext& ctx, Args& args) { expect_call(ctx, args, true); });
  // Judges only the calls recorded up to now and after the cursor, so its answer depends on the
  // expectations met before it.
  add_expect_form("no-ads-call", [](ScriptContext& ctx, Args& args) { expect_call(ctx, args, false); });
}

}  // namespace bl::script
