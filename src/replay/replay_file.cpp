/*
 * Turns a Replay into bytes and back, in memory and on disk. Going out, six tagged sections make
 * up a body, which is compressed and put behind a magic, the format version, both sizes and a CRC;
 * coming in, decode checks those before decode_body parses the sections. Writer and Reader mirror
 * each other, so a change to one side needs the same change at the same place in the other, and a
 * version test if older files are still to be read. Reader reports bad data by throwing BadFile,
 * which decode and decode_body turn into a bl::Error.
 */
#include "replay/replay_file.h"

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace replay {

namespace {

// Far above any real run (a level's clock is at most half an hour: some 110,000 frames), far below what
// would take the machine's memory.
constexpr std::size_t kMaxBodyBytes = 64u << 20;
constexpr std::size_t kMaxText = 4096;
constexpr std::uint32_t kMaxFrame = 100'000'000;
constexpr std::size_t kMaxPathSteps = 64;

enum Section : std::uint8_t {
  kHeader = 'H',
  kSaved = 'S',
  kButtons = 'B',
  kEvents = 'E',
  kGhost = 'G',
  kResult = 'R',
};

// --- writing ---

class Writer {
 public:
  std::vector<std::uint8_t> bytes;

  void u8(std::uint8_t v) { bytes.push_back(v); }
  // Seven bits a byte, lowest first, with the high bit set on all but the last byte. 300 becomes
  // 0xAC 0x02: the low seven bits, 0x2C, with the mark, then 300 >> 7 = 2. The cast drops the bits
  // above the first eight.
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      bytes.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  // Folds the sign into the lowest bit, so that small numbers of either sign stay short: 0, -1, 1,
  // -2 become 0, 1, 2, 3. As a plain varint, -1 would take ten bytes.
  void zigzag(std::int64_t v) {
    varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f32(float f) { u32(std::bit_cast<std::uint32_t>(f)); }
  void text(std::string_view s) {
    varint(s.size());
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  void section(Section tag, const Writer& body) {
    u8(tag);
    varint(body.bytes.size());
    bytes.insert(bytes.end(), body.bytes.begin(), body.bytes.end());
  }
};

// Codes of the file's own, so the numbering of bl::Store::Kind may change without touching old
// files. Absent gives 0, which read_saved refuses: the saved list must hold present values only.
std::uint8_t kind_code(bl::Store::Kind k) {
  switch (k) {
    case bl::Store::Kind::Int:
      return 1;
    case bl::Store::Kind::Float:
      return 2;
    case bl::Store::Kind::String:
      return 3;
    case bl::Store::Kind::Absent:
      break;
  }
  return 0;
}

// Ghost poses in centimetres and hundredths of a degree, each from the one before.
std::int64_t centi(float v) {
  return std::llround(static_cast<double>(v) * 100.0);
}

// Nothing in the file names a field, so order is all that tells them apart: sections go out as
// decode_body expects them, and fields as each read_ function takes them.
std::vector<std::uint8_t> encode_body(const Replay& r, std::uint32_t version) {
  Writer out;
  {
    Writer h;
    h.text(r.game_version);
    h.varint(r.build_order.size());
    for (const std::string& s : r.build_order) h.text(s);
    h.text(r.scene);
    h.text(r.recorded_at);
    h.u8(static_cast<std::uint8_t>(r.driver));
    h.zigzag(r.level);
    h.zigzag(r.bus);
    h.zigzag(r.control_mode);
    h.zigzag(r.clock.game_time);
    h.zigzag(r.clock.unscaled_time);
    h.zigzag(r.clock.fixed_pending);
    h.zigzag(r.clock.frame_count);
    h.f32(r.clock.time_scale);
    // A format 1 header ends at the time scale; one more byte there would make read_header fail at
    // expect_done.
    if (version >= 2) h.u8(r.kerb_drag ? 1 : 0);
    out.section(kHeader, h);
  }
  {
    Writer s;
    s.varint(r.saved.size());
    for (const SavedValue& v : r.saved) {
      s.text(v.key);
      s.u8(kind_code(v.kind));
      if (v.kind == bl::Store::Kind::Int)
        s.zigzag(v.i);
      else if (v.kind == bl::Store::Kind::Float)
        s.f32(v.f);
      else
        s.text(v.s);
    }
    out.section(kSaved, s);
  }
  {
    Writer b;
    b.varint(r.buttons.size());
    for (const ButtonPath& path : r.buttons) {
      b.varint(path.size());
      for (const PathStep& step : path) {
        b.text(step.name);
        b.varint(step.nth);
      }
    }
    out.section(kButtons, b);
  }
  {
    Writer e;
    e.varint(r.events.size());
    std::uint32_t frame = 0;
    // The axes as last written. read_events starts from the same default Drive, so an axis left
    // out has the same value on both sides.
    bl::Input::Drive drive;
    for (const Event& ev : r.events) {
      // Frames are stored as the step from the event before: 100, 100, 103 go out as 100, 0, 3.
      // The events must be in frame order, since a step back of 1 would wrap to 4294967295, past
      // kMaxFrame.
      e.varint(ev.frame - frame);
      frame = ev.frame;
      std::uint8_t code = static_cast<std::uint8_t>(ev.kind);
      switch (ev.kind) {
        case EventKind::Drive: {
          // Only the axes that changed.
          const bool t =
              std::bit_cast<std::uint32_t>(ev.drive.throttle) != std::bit_cast<std::uint32_t>(drive.throttle);
          // Bits are compared rather than values, so a change from 0.0 to -0.0 is written too and
          // the replayed input is the same to the last bit.
          const bool s =
              std::bit_cast<std::uint32_t>(ev.drive.steer) != std::bit_cast<std::uint32_t>(drive.steer);
          const bool b =
              std::bit_cast<std::uint32_t>(ev.drive.brake) != std::bit_cast<std::uint32_t>(drive.brake);
          // The low four bits hold the kind, the next three which axes follow: throttle and brake
          // without steering add 0x50. The order of the floats is fixed, as nothing else labels
          // them.
          e.u8(static_cast<std::uint8_t>(code | (t ? 0x10 : 0) | (s ? 0x20 : 0) | (b ? 0x40 : 0)));
          if (t) e.f32(ev.drive.throttle);
          if (s) e.f32(ev.drive.steer);
          if (b) e.f32(ev.drive.brake);
          drive = ev.drive;
          break;
        }
        case EventKind::Back:
          e.u8(code);
          break;
        case EventKind::Button:
          e.u8(static_cast<std::uint8_t>(code | (static_cast<std::uint8_t>(ev.edge) << 4) |
                                         (ev.between_frames ? 0x80 : 0)));
          e.varint(ev.button);
          break;
        case EventKind::Hold:
          e.u8(static_cast<std::uint8_t>(code | (ev.on ? 0x10 : 0)));
          break;
        case EventKind::Check:
          e.u8(code);
          e.u32(ev.check);
          break;
      }
    }
    out.section(kEvents, e);
  }
  {
    Writer g;
    g.varint(r.ghost_interval);
    g.varint(r.ghost.size());
    std::int64_t x = 0, z = 0, yaw = 0;
    for (const Pose& p : r.ghost) {
      // Each pose is rounded first and the difference taken after, so rounding errors do not add
      // up. Moving 0.4 cm a pose gives 0, 1, 1 and steps 0, 1, 0; rounding the steps themselves
      // would give 0 for good.
      const std::int64_t px = centi(p.x), pz = centi(p.z), pyaw = centi(p.yaw);
      g.zigzag(px - x);
      g.zigzag(pz - z);
      g.zigzag(pyaw - yaw);
      x = px, z = pz, yaw = pyaw;
    }
    out.section(kGhost, g);
  }
  {
    Writer res;
    res.u8(static_cast<std::uint8_t>(r.result.outcome));
    res.text(r.result.text);
    res.zigzag(r.result.time_left);
    res.f32(r.result.time_remaining);
    res.zigzag(r.result.cash_before);
    res.zigzag(r.result.cash_after);
    res.varint(r.result.frames);
    out.section(kResult, res);
  }
  return std::move(out.bytes);
}

// --- reading ---

struct BadFile {
  std::string what;
};

// A cursor over bytes it does not own: the buffer and the text behind where_ must outlive it. Each
// read checks what is left before it moves on, and fails by throwing, so callers need no checks of
// their own for the end.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size, std::string_view where)
      : p_(data), end_(data + size), where_(where) {}

  bool done() const { return p_ == end_; }
  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

  [[noreturn]] void fail(const std::string& what) const {
    throw BadFile{what + " (" + std::string(where_) + ")"};
  }

  std::uint8_t u8() {
    if (p_ == end_) fail("it ends too soon");
    return *p_++;
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = u8();
      // Nine bytes carry 63 bits, so the tenth has room for one: anything above 1 would be shifted
      // out or announce an eleventh byte.
      if (shift == 63 && b > 1) fail("a number is too long");
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    fail("a number is too long");
  }
  std::int64_t zigzag() {
    // Undoes Writer::zigzag: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
    const std::uint64_t v = varint();
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
  }
  std::int32_t int32(const char* what) {
    const std::int64_t v = zigzag();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
      fail(std::string(what) + " is out of range");
    return static_cast<std::int32_t>(v);
  }
  std::uint32_t count(const char* what, std::size_t max) {
    const std::uint64_t v = varint();
    // Every entry takes a byte at least: a count beyond what is left is a damaged file.
    if (v > max || v > left()) fail(std::string("the number of ") + what + " is out of range");
    return static_cast<std::uint32_t>(v);
  }
  std::uint32_t u32() {
    if (left() < 4) fail("it ends too soon");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p_[i]) << (8 * i);
    p_ += 4;
    return v;
  }
  float f32() { return std::bit_cast<float>(u32()); }
  float finite(const char* what) {
    const float f = f32();
    // NaN is neither below nor above a limit, so a range check after this one could not catch it.
    if (!std::isfinite(f)) fail(std::string(what) + " is not a number");
    return f;
  }
  std::string text(const char* what) {
    const std::uint64_t n = varint();
    if (n > kMaxText) fail(std::string(what) + " is too long");
    if (n > left()) fail("it ends too soon");
    std::string s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(n));
    p_ += n;
    return s;
  }
  Reader section(const char* where) {
    const std::uint64_t n = varint();
    if (n > left()) fail("it ends too soon");
    Reader inner(p_, static_cast<std::size_t>(n), where);
    // Moves past the whole part at once; what the inner Reader leaves unread is caught by its own
    // expect_done.
    p_ += n;
    return inner;
  }
  void expect_done() const {
    if (!done()) fail("it holds more than it should");
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::string_view where_;
};

void read_header(Reader in, Replay& r, std::uint64_t version) {
  r.game_version = in.text("the game's version");
  const std::uint32_t scenes = in.count("scenes", 1000);
  for (std::uint32_t i = 0; i < scenes; ++i) r.build_order.push_back(in.text("a scene's name"));
  r.scene = in.text("the scene's name");
  r.recorded_at = in.text("the date");
  const std::uint8_t driver = in.u8();
  // The bound is the last driver known here: one added after Script must take its place in this
  // test, or its replays are refused.
  if (driver > static_cast<std::uint8_t>(Driver::Script)) in.fail("who played is unknown");
  r.driver = static_cast<Driver>(driver);
  r.level = in.int32("the level");
  r.bus = in.int32("the bus");
  r.control_mode = in.int32("the control mode");
  r.clock.game_time = in.zigzag();
  r.clock.unscaled_time = in.zigzag();
  r.clock.fixed_pending = in.zigzag();
  r.clock.frame_count = in.zigzag();
  if (r.clock.game_time < 0 || r.clock.unscaled_time < 0 || r.clock.fixed_pending < 0 ||
      r.clock.fixed_pending >= bl::kFixedStepFlicks || r.clock.frame_count < 0)
    in.fail("the clock is out of range");
  r.clock.time_scale = in.finite("the time scale");
  if (r.clock.time_scale < 0) in.fail("the time scale is out of range");
  // Stands for format 1, whose header has no such byte; from format 2 on the byte read below
  // replaces it.
  r.kerb_drag = false;
  if (version >= 2) {
    const std::uint8_t kerbs = in.u8();
    if (kerbs > 1) in.fail("whether the kerbs dragged is unknown");
    r.kerb_drag = kerbs == 1;
  }
  in.expect_done();
}

void read_saved(Reader in, Replay& r) {
  const std::uint32_t n = in.count("saved values", 100'000);
  for (std::uint32_t i = 0; i < n; ++i) {
    SavedValue v;
    v.key = in.text("a saved key");
    switch (in.u8()) {
      case 1:
        v.kind = bl::Store::Kind::Int, v.i = in.int32("a saved value");
        break;
      case 2:
        v.kind = bl::Store::Kind::Float, v.f = in.f32();
        break;
      case 3:
        v.kind = bl::Store::Kind::String, v.s = in.text("a saved value");
        break;
      default:
        in.fail("a saved value's type is unknown");
    }
    r.saved.push_back(std::move(v));
  }
  in.expect_done();
}

void read_buttons(Reader in, Replay& r) {
  const std::uint32_t n = in.count("buttons", 100'000);
  for (std::uint32_t i = 0; i < n; ++i) {
    ButtonPath path(in.count("a button's steps", kMaxPathSteps));
    if (path.empty()) in.fail("a button has no path");
    for (PathStep& step : path) {
      step.name = in.text("a name");
      const std::uint64_t nth = in.varint();
      if (nth > 1'000'000) in.fail("a button's place is out of range");
      step.nth = static_cast<std::uint32_t>(nth);
    }
    r.buttons.push_back(std::move(path));
  }
  in.expect_done();
}

void read_events(Reader in, Replay& r) {
  const std::uint32_t n = in.count("events", kMaxBodyBytes);
  // Bounded by the input: count has refused an n above the bytes left, so a few damaged bytes
  // cannot ask for a huge reserve.
  r.events.reserve(n);
  std::uint64_t frame = 0;
  // Carries the axes from one drive event to the next. With flags 0x5 throttle and brake are read
  // and steer keeps its last value.
  bl::Input::Drive drive;
  for (std::uint32_t i = 0; i < n; ++i) {
    frame += in.varint();
    if (frame > kMaxFrame) in.fail("a frame is out of range");
    Event ev;
    ev.frame = static_cast<std::uint32_t>(frame);
    if (ev.frame == 0) in.fail("an event comes before the first frame");
    const std::uint8_t code = in.u8();
    const std::uint8_t kind = code & 0x0f;
    const std::uint8_t flags = code >> 4;
    switch (kind) {
      case static_cast<std::uint8_t>(EventKind::Drive):
        // Here and in the kinds below, a bit with no meaning has to be zero, so a damaged code
        // byte is refused rather than half understood.
        if (flags & ~0x7) in.fail("a drive event is garbled");
        if (flags & 1) drive.throttle = in.finite("a throttle");
        if (flags & 2) drive.steer = in.finite("a steering input");
        if (flags & 4) drive.brake = in.finite("a brake input");
        ev.kind = EventKind::Drive;
        ev.drive = drive;
        break;
      case static_cast<std::uint8_t>(EventKind::Back):
        if (flags) in.fail("a back key event is garbled");
        ev.kind = EventKind::Back;
        break;
      case static_cast<std::uint8_t>(EventKind::Button): {
        const std::uint8_t edge = flags & 0x7;
        if (edge > static_cast<std::uint8_t>(bl::ButtonEdge::Click)) in.fail("a button event is garbled");
        ev.kind = EventKind::Button;
        ev.edge = static_cast<bl::ButtonEdge>(edge);
        ev.between_frames = (flags & 0x8) != 0;
        const std::uint64_t button = in.varint();
        // Relies on read_buttons having run: the button list is complete before the first event is
        // read.
        if (button >= r.buttons.size()) in.fail("an event names a button that is not in the file");
        ev.button = static_cast<std::uint32_t>(button);
        break;
      }
      case static_cast<std::uint8_t>(EventKind::Hold):
        if (flags & ~0x1) in.fail("a hold event is garbled");
        ev.kind = EventKind::Hold;
        ev.on = flags != 0;
        break;
      case static_cast<std::uint8_t>(EventKind::Check):
        if (flags) in.fail("a check is garbled");
        ev.kind = EventKind::Check;
        ev.check = in.u32();
        break;
      default:
        in.fail("an event of an unknown kind");
    }
    r.events.push_back(ev);
  }
  in.expect_done();
}

void read_ghost(Reader in, Replay& r) {
  const std::uint64_t interval = in.varint();
  if (interval == 0 || interval > 600) in.fail("the ghost's interval is out of range");
  r.ghost_interval = static_cast<std::uint32_t>(interval);
  const std::uint32_t n = in.count("ghost poses", kMaxFrame);
  r.ghost.reserve(n);
  std::int64_t x = 0, z = 0, yaw = 0;
  constexpr std::int64_t kFar = 100'000'000;  // a kilometre a hundred times over, in centimetres
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::int64_t dx = in.zigzag(), dz = in.zigzag(), dyaw = in.zigzag();
    if (std::abs(dx) > kFar || std::abs(dz) > kFar || std::abs(dyaw) > kFar)
      in.fail("a ghost pose is out of range");
    // The sums stay whole numbers and each pose is divided from its sum, so float rounding does
    // not build up along the run. Steps of 150 and -20 give 1.5, then 1.3.
    x += dx, z += dz, yaw += dyaw;
    if (std::abs(x) > kFar || std::abs(z) > kFar || std::abs(yaw) > kFar)
      in.fail("a ghost pose is out of range");
    r.ghost.push_back(
        {static_cast<float>(x) / 100.0f, static_cast<float>(z) / 100.0f, static_cast<float>(yaw) / 100.0f});
  }
  in.expect_done();
}

void read_result(Reader in, Replay& r) {
  const std::uint8_t outcome = in.u8();
  if (outcome > static_cast<std::uint8_t>(Outcome::Left)) in.fail("how the run ended is unknown");
  r.result.outcome = static_cast<Outcome>(outcome);
  r.result.text = in.text("the result");
  r.result.time_left = in.int32("the time left");
  r.result.time_remaining = in.finite("the time left");
  r.result.cash_before = in.int32("the cash");
  r.result.cash_after = in.int32("the cash");
  const std::uint64_t frames = in.varint();
  if (frames > kMaxFrame) in.fail("the number of frames is out of range");
  r.result.frames = static_cast<std::uint32_t>(frames);
  in.expect_done();
}

}  // namespace

// Takes the six parts in their fixed order, each exactly once. r is local and handed over only at
// the end, so a fault halfway leaves the caller with the error and no half-filled Replay.
bl::Result<Replay> decode_body(const std::uint8_t* data, std::size_t size, std::uint64_t version) {
  try {
    Replay r;
    Reader in(data, size, "in the replay");
    const char* names[] = {"in its header", "in its saved values", "in its buttons",
                           "in its events", "in its ghost",        "in its result"};
    // Runs parallel to names, so a part added or moved here has to be added or moved there too,
    // and in encode_body.
    const Section order[] = {kHeader, kSaved, kButtons, kEvents, kGhost, kResult};
    for (std::size_t i = 0; i < std::size(order); ++i) {
      if (in.u8() != order[i])
        in.fail(std::string("a part is missing or out of place: expected the one ") + names[i]);
      Reader part = in.section(names[i]);
      switch (order[i]) {
        case kHeader:
          read_header(part, r, version);
          break;
        case kSaved:
          read_saved(part, r);
          break;
        case kButtons:
          read_buttons(part, r);
          break;
        case kEvents:
          read_events(part, r);
          break;
        case kGhost:
          read_ghost(part, r);
          break;
        case kResult:
          read_result(part, r);
          break;
      }
    }
    in.expect_done();
    // Can be tested only now: the events are read before the result that holds the number of
    // frames.
    for (const Event& e : r.events)
      if (e.frame > r.result.frames) in.fail("an event comes after the last frame");
    return r;
  } catch (const BadFile& e) {
    return bl::Error{"the replay is damaged: " + e.what, {}};
  }
}

// The magic and the version stay outside the compressed part, so decode can tell a foreign file or
// an unknown format before it unpacks anything.
std::vector<std::uint8_t> encode(const Replay& replay, std::uint32_t version) {
  const std::vector<std::uint8_t> body = encode_body(replay, version);
  Writer out;
  out.bytes.assign(kMagic.begin(), kMagic.end());
  out.varint(version);
  // Goes in as the room there is and comes out of compress2 as the length used. compressBound
  // gives the worst case, so the room suffices even where the data does not shrink.
  uLongf packed_size = compressBound(static_cast<uLong>(body.size()));
  std::vector<std::uint8_t> packed(packed_size);
  compress2(packed.data(), &packed_size, body.data(), static_cast<uLong>(body.size()), Z_BEST_COMPRESSION);
  out.varint(body.size());
  out.varint(packed_size);
  // Taken over the unpacked body, so it covers the unpacking as well as the stored bytes.
  out.u32(static_cast<std::uint32_t>(crc32(0L, body.data(), static_cast<uInt>(body.size()))));
  out.bytes.insert(out.bytes.end(), packed.begin(),
                   packed.begin() + static_cast<std::ptrdiff_t>(packed_size));
  return std::move(out.bytes);
}

bl::Result<Replay> decode(const std::uint8_t* data, std::size_t size) {
  if (size < kMagic.size() || std::memcmp(data, kMagic.data(), kMagic.size()) != 0)
    return bl::Error{"this is not a Busline replay", {}};
  Reader in(data + kMagic.size(), size - kMagic.size(), "before its contents");
  try {
    const std::uint64_t version = in.varint();
    if (version < kOldestFormatVersion || version > kFormatVersion)
      return bl::Error{"the replay is in format " + std::to_string(version) +
                           ", and this Busline reads formats " + std::to_string(kOldestFormatVersion) +
                           " to " + std::to_string(kFormatVersion) + " only",
                       {}};
    const std::uint64_t body_size = in.varint();
    const std::uint64_t packed_size = in.varint();
    // Both sizes are the file's own claims, so they are limited before body_size decides how much
    // memory is taken.
    if (body_size > kMaxBodyBytes || packed_size > kMaxBodyBytes) in.fail("its contents are too large");
    const std::uint32_t crc = in.u32();
    if (in.left() < packed_size)
      return bl::Error{"the replay is cut short: " + std::to_string(in.left()) + " of its " +
                           std::to_string(packed_size) + " bytes of contents are there",
                       {}};
    if (in.left() > packed_size) in.fail("it holds more than it should");
    std::vector<std::uint8_t> body(static_cast<std::size_t>(body_size));
    // The two tests above leave exactly packed_size bytes, so the packed data is the tail of the
    // input: of 1000 bytes with 970 packed it starts at offset 30.
    const std::uint8_t* packed = data + (size - packed_size);
    uLongf got = static_cast<uLongf>(body.size());
    uLong used = static_cast<uLong>(packed_size);
    // got and used go in as the room and the bytes offered, and come out as the bytes written and
    // consumed.
    const int rc = uncompress2(body.data(), &got, packed, &used);
    // A full buffer with more to come: the file gave too small a body_size. This has to be tested
    // before the general failure below, which would hide it.
    if (rc == Z_BUF_ERROR && got == body.size()) in.fail("its contents are larger than it says");
    if (rc != Z_OK) in.fail("its contents cannot be unpacked");
    if (got != body.size()) in.fail("its contents are smaller than it says");
    if (used != packed_size) in.fail("it holds more than it should");
    if (static_cast<std::uint32_t>(crc32(0L, body.data(), static_cast<uInt>(body.size()))) != crc)
      in.fail("its checksum does not match");
    return decode_body(body.data(), body.size(), version);
  } catch (const BadFile& e) {
    // Goes by the opening words of the messages in Reader, so rewording them there changes which
    // of the two prefixes is chosen. decode_body catches its own faults and does not come through
    // here.
    return bl::Error{
        (e.what.starts_with("it ends too soon") ? "the replay is cut short: " : "the replay is damaged: ") +
            e.what,
        {}};
  }
}

bl::Result<void> write_file(const std::filesystem::path& file, const Replay& replay) {
  const std::vector<std::uint8_t> bytes = encode(replay);
  std::error_code ec;
  // ec is not looked at here: if the directory could not be made, opening the file below fails and
  // is reported.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path part = file;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close, because bytes still buffered may only fail to reach the disk when they
    // are flushed there.
    if (!out) {
      std::filesystem::remove(part, ec);
      return bl::Error{"cannot write " + file.string(), {}};
    }
  }
  std::filesystem::rename(part, file, ec);
  if (ec) {
    // Fetched before remove, which overwrites ec with its own outcome.
    const std::string why = ec.message();
    std::filesystem::remove(part, ec);
    return bl::Error{"cannot write " + file.string() + ": " + why, {}};
  }
  return {};
}

bl::Result<Replay> read_file(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return bl::Error{"cannot be read (" + ec.message() + ")", file.string()};
  if (size > kMaxBodyBytes) return bl::Error{"too large for a replay", file.string()};
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators read the stream's buffer directly and leave its state alone, so it is a failed
  // open that shows here.
  if (!in && !in.eof()) return bl::Error{"cannot be read", file.string()};
  bl::Result<Replay> read = decode(bytes);
  if (!read.ok()) return std::move(read).error().in(file.string());
  return read;
}

}  // namespace replay
