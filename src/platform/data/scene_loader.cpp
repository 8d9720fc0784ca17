/*
 * Builds a tree of objects and components from JSON scene text, or returns one error that names
 * the file and the place in it. SceneLoader first walks the JSON, building objects, components and
 * included files and noting the fields that hold references. Once the whole tree stands it
 * resolves those fields, then lays the presets over the result. Some inactive includes are left on
 * their object as a DeferredInclude, which a fresh SceneLoader builds later. The passes share
 * member vectors of raw pointers into the parsed documents and the tree, so one loader serves one
 * load.
 */
#include "platform/data/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/data/json_value.h"
#include "platform/data/type_registry.h"

namespace bl {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Extends a JSON pointer by one step, so errors can say where they are: "/objects/0" and "name"
// give "/objects/0/name". Keys go through pointer_key, since a "/" inside a key would otherwise
// read as two steps.
std::string at(const std::string& pointer, std::string_view key) {
  return pointer + "/" + pointer_key(key);
}
std::string at(const std::string& pointer, std::size_t index) {
  return pointer + "/" + std::to_string(index);
}

std::string found_missing(const std::string& expected) {
  return "expected " + expected + ", found nothing";
}
std::string expected(const std::string& what, const json& found) {
  return "expected " + what + ", found " + describe_json(found);
}

// Reads a whole file in binary, so line ends reach the parser as they are. `out` is written only
// on success.
bool read_text(const fs::path& file, std::string& out) {
  std::error_code ec;
  // Regular files only: a device or a folder named by an include must not hang or confuse the load.
  if (!fs::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  out = std::move(buffer).str();
  return true;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The keys each kind of JSON object may have. check_keys refuses any other, so a misspelt key is
// an error and not a setting silently ignored; a new key must be added here as well as read below.
const std::vector<std::string_view> kFileKeys = {"objects", "components"};
const std::vector<std::string_view> kObjectKeys = {"name",  "tag",        "active",   "position", "rotation",
                                                   "scale", "components", "children", "include",  "without"};
const std::vector<std::string_view> kComponentKeys = {"type", "enabled", "fields"};
const std::vector<std::string_view> kCallKeys = {"target", "type", "operation", "arg"};

// What every part a load leaves unbuilt shares: the load's presets, and its roots for "/A/B".
struct DeferredSource {
  std::vector<Preset> presets;
  // Filled by run() once the tree is finished, after the parts that share this were made. They are
  // handles because a root may be destroyed before a part is built.
  std::vector<Handle<Object>> roots;
};

// An include left unbuilt: the file as written and everything its build needs from the load around it.
struct DeferredInclude final : DeferredPart {
  std::shared_ptr<DeferredSource> source;
  std::string given;                                       // the include as written
  std::string label;                                       // the file it is written in
  std::string pointer;                                     // where in that file
  // Kept so that a late build still finds an include loop through the outer files and can name the
  // whole chain in its errors.
  std::vector<std::pair<std::string, std::string>> stack;  // the files open around it
  std::vector<const TypeInfo*> without;
  // The depth of the holding object, so that the part's objects count on from it towards
  // kMaxSceneDepth.
  int depth = 0;

  Result<void> build(Object& holder) override;
};

// State for one load. The helpers that return bool or a pointer set error_ before they return
// false or null, and the callers pass the failure straight up to run() or build_deferred(), which
// hand error_ back.
class SceneLoader {
 public:
  SceneLoader(std::vector<Preset> presets, const SceneBuildContext* context)
      : presets_(std::move(presets)), context_(context) {}

  // Turns exceptions from anywhere in the load into errors. The roots are still owned by run() at
  // that point, so a partly built tree is destroyed on the way out.
  Result<SceneRoots> load(std::string_view text, const fs::path& label) {
    try {
      return run(text, label);
    } catch (const std::exception& e) {
      return Error{std::string("cannot load: ") + e.what(), label.generic_string()};
    } catch (...) {
      return Error{"cannot load", label.generic_string()};
    }
  }

 private:
  // One file as it appears in the tree: an included file appears once per include.
  struct FileScope {
    std::string label;
    // Raw pointers into the tree, read by find_object after building ends.
    std::vector<Object*> tops;  // the objects this file contributed: where "A/B" starts
  };
  // A call read from an event list, complete but for its handles: the target and any object
  // argument may lie in a part of the tree not built yet.
  struct PendingCall {
    std::string target;
    std::string pointer;
    const TypeInfo* type = nullptr;
    EventBinding binding;
    std::string object_arg;  // the reference passed to an operation that takes one, resolved with the target
    std::string arg_pointer;
  };
  // A field holding references, set once the whole tree is built.
  struct Pending {
    Component* component = nullptr;
    const FieldInfo* field = nullptr;
    // Points into a document held by docs_; the value is converted a second time from here when
    // references resolve.
    const json* value = nullptr;
    std::string pointer;
    // An index into scopes_, not a pointer, because scopes_ grows while includes are built.
    std::size_t scope = 0;
    Object* holder = nullptr;
    std::vector<PendingCall> calls;
  };

  Result<SceneRoots> run(std::string_view text, const fs::path& label) {
    std::string name = label.generic_string();
    const json* doc = parse(text, name);
    if (!doc) return std::move(error_);
    // The root file stays on the stack for the whole load, so an include that leads back to it is
    // caught as a loop. The normalized path is for comparing and the name as given is for
    // messages.
    stack_.push_back({fs::path(name).lexically_normal().generic_string(), name});
    scopes_.push_back({name, {}});

    SceneRoots roots;
    const json* objects = nullptr;
    if (!file_objects(*doc, name, objects)) return std::move(error_);
    for (std::size_t i = 0; i < objects->size(); ++i) {
      std::unique_ptr<Object> root;
      if (!build_object((*objects)[i], at("/objects", i), 0, 1, root)) return std::move(error_);
      roots_.push_back(root.get());
      scopes_[0].tops.push_back(root.get());
      roots.push_back(std::move(root));
      // Building takes the first nine tenths of the progress: with four roots the reports are
      // 0.225, 0.45, 0.675 and 0.9. An empty array skips the loop, so there is no division by
      // zero.
      report(0.9f * static_cast<float>(i + 1) / static_cast<float>(objects->size()));
    }
    // Presets come last so that they win over values from the file, references included.
    if (!resolve_references() || !apply_presets(name)) return std::move(error_);
    if (deferred_source_) {
      // The roots must be in the shared source before check_waiting(), whose trial builds look up
      // "/A/B" paths through it.
      for (Object* root : roots_) deferred_source_->roots.push_back(root->handle());
      if (!check_waiting()) return std::move(error_);
    }
    report(1.0f);
    return roots;
  }

  void report(float fraction) const {
    if (context_ && context_->report_progress) context_->report_progress(fraction);
  }

  // `where` is "FILE: POINTER", or the file alone when the pointer is empty (the whole document).
  bool fail(const std::string& label, const std::string& pointer, std::string message) {
    // Returns false so that a caller can fail and return in one statement.
    error_ = Error{std::move(message), pointer}.in(label);
    return false;
  }
  // An error from below `pointer`, which says where under it.
  bool fail(const std::string& label, const std::string& pointer, const Error& error) {
    error_ = Error(error).under(pointer).in(label);
    return false;
  }

  const json* parse(std::string_view text, const std::string& label) {
    Result<json> doc = parse_json(text, label);
    if (!doc.ok()) {
      error_ = std::move(doc).error();
      return nullptr;
    }
    // Each document has its own allocation, so pointers into it stay good when docs_ grows.
    // included_ and the pending fields rely on this.
    docs_.push_back(std::make_unique<json>(std::move(doc).value()));
    return docs_.back().get();
  }

  // Checks a file's outer shape and points `out` at its "objects" array inside `doc`. An empty
  // array is accepted, a missing one is not.
  bool file_objects(const json& doc, const std::string& label, const json*& out) {
    if (!doc.is_object()) return fail(label, "", expected("an object", doc));
    if (!check_keys(doc, "", label, kFileKeys)) return false;
    auto it = doc.find("objects");
    if (it == doc.end()) return fail(label, "/objects", found_missing("an array of objects"));
    if (!it->is_array()) return fail(label, "/objects", expected("an array of objects", *it));
    out = &*it;
    return true;
  }

  bool check_keys(const json& j, const std::string& pointer, const std::string& label,
                  const std::vector<std::string_view>& known) {
    for (const auto& [key, value] : j.items())
      if (std::find(known.begin(), known.end(), key) == known.end())
        return fail(label, at(pointer, key), "unknown key " + quote_json(key));
    return true;
  }

  // Borrows json_to_value's vector rules by asking for a Vec3 field, so a transform and a
  // component field accept the same forms and word errors alike.
  bool read_vec3(const json& j, const std::string& pointer, const std::string& label, Vec3& out) {
    FieldType type;
    type.kind = FieldKind::Vec3;
    Result<Value> v = json_to_value(j, type);
    if (!v.ok()) return fail(label, pointer, v.error());
    out = v.value().as<Vec3>();
    return true;
  }

  // Builds one object with everything below it and gives it to `out` only when all of it
  // succeeded. `scope` is the file the JSON is written in, and `depth` starts at 1 for a root and
  // runs on through includes.
  bool build_object(const json& j, const std::string& pointer, std::size_t scope, int depth,
                    std::unique_ptr<Object>& out) {
    // A copy, not a reference: an include below pushes to scopes_, which can move its elements.
    const std::string label = scopes_[scope].label;
    if (depth > kMaxSceneDepth)
      return fail(label, pointer,
                  "objects nested more than " + std::to_string(kMaxSceneDepth) + " levels deep");
    if (!j.is_object()) return fail(label, pointer, expected("an object", j));
    if (!check_keys(j, pointer, label, kObjectKeys)) return false;
    // Counts every copy an include makes, so a small file included many times still meets the
    // limit. Exactly kMaxSceneObjects objects are allowed.
    if (++objects_ > kMaxSceneObjects) return fail(label, pointer, too_many("objects", kMaxSceneObjects));

    auto name = j.find("name");
    if (name == j.end()) return fail(label, at(pointer, "name"), found_missing("a string"));
    if (!name->is_string()) return fail(label, at(pointer, "name"), expected("a string", *name));
    auto object = std::make_unique<Object>(name->get<std::string>());

    if (auto tag = j.find("tag"); tag != j.end()) {
      if (!tag->is_string()) return fail(label, at(pointer, "tag"), expected("a string", *tag));
      object->set_tag(tag->get<std::string>());
    }
    if (auto active = j.find("active"); active != j.end()) {
      if (!active->is_boolean()) return fail(label, at(pointer, "active"), expected("a boolean", *active));
      object->set_active(active->get<bool>());
    }
    Vec3 v;
    if (auto p = j.find("position"); p != j.end()) {
      if (!read_vec3(*p, at(pointer, "position"), label, v)) return false;
      object->transform().set_local_position(v);
    }
    if (auto r = j.find("rotation"); r != j.end()) {
      if (!read_vec3(*r, at(pointer, "rotation"), label, v)) return false;
      object->transform().set_local_euler_angles(v);
    }
    if (auto s = j.find("scale"); s != j.end()) {
      if (!read_vec3(*s, at(pointer, "scale"), label, v)) return false;
      object->transform().set_local_scale(v);
    }
    // The order is the object's own components, then those of the include, then the included
    // objects, then "children". It shows in lookups by name, which take the first match: an
    // included "Door" is found before a "Door" listed in "children".
    if (auto c = j.find("components"); c != j.end()) {
      std::string cp = at(pointer, "components");
      if (!c->is_array()) return fail(label, cp, expected("an array of components", *c));
      for (std::size_t i = 0; i < c->size(); ++i)
        if (!build_component((*c)[i], at(cp, i), scope, *object)) return false;
    }
    std::vector<const TypeInfo*> without;
    if (auto w = j.find("without"); w != j.end())
      if (!read_without(j, *w, at(pointer, "without"), label, without)) return false;
    // path_ must hold this object's name while its include and children are built, since
    // leaves_unbuilt compares the path with build_now. The guard removes the name on every return,
    // failures included.
    path_.push_back(object->name());
    struct Leave {
      std::vector<std::string>& path;
      ~Leave() { path.pop_back(); }
    } leave{path_};
    if (auto inc = j.find("include"); inc != j.end()) {
      if (leaves_unbuilt(j, *inc, label, *object)) {
        defer(*inc, at(pointer, "include"), label, depth, std::move(without), *object);
      } else if (!include(*inc, at(pointer, "include"), scope, depth, without, *object)) {
        return false;
      }
    }
    if (auto ch = j.find("children"); ch != j.end()) {
      std::string cp = at(pointer, "children");
      if (!ch->is_array()) return fail(label, cp, expected("an array of objects", *ch));
      for (std::size_t i = 0; i < ch->size(); ++i) {
        std::unique_ptr<Object> child;
        // Children written in place keep the file's scope but do not join its tops, so "A/B" from
        // this file starts at its outermost objects only.
        if (!build_object((*ch)[i], at(cp, i), scope, depth + 1, child)) return false;
        object->adopt_child(std::move(child));
      }
    }
    out = std::move(object);
    return true;
  }

  // An inactive object that is nothing but an include of a readable file waits, unless the load is told
  // to build it or to build everything. Its file is then neither read nor parsed until it is needed.
  bool leaves_unbuilt(const json& j, const json& include, const std::string& label,
                      const Object& object) const {
    // False only means "build it now". Without a context, as in a late build, or with build_now
    // unset, nothing is left waiting.
    if (!context_ || !context_->build_now || object.active_self()) return false;
    if (j.contains("components") || j.contains("children") || !include.is_string()) return false;
    const std::string& given = include.get_ref<const std::string&>();
    // Names that include() refuses go to it at once, so that it words the error.
    if (given.empty() || fs::path(given).is_absolute()) return false;
    std::string path;
    // Joins the names without a leading slash: "Levels" and "City" give "Levels/City", the form
    // build_now's entries must have to match.
    for (const std::string& step : path_) path += (path.empty() ? "" : "/") + step;
    const std::vector<std::string>& now = *context_->build_now;
    if (std::find(now.begin(), now.end(), path) != now.end()) return false;
    // A file that cannot be read still refuses the load at once.
    std::error_code ec;
    // The name is taken from the folder of the file it is written in, as include() does:
    // "parts/bus.json" in "scenes/main.json" is "scenes/parts/bus.json".
    return fs::is_regular_file(fs::path(label).parent_path() / given, ec);
  }

  void defer(const json& include, std::string pointer, const std::string& label, int depth,
             std::vector<const TypeInfo*> without, Object& object) {
    // The first waiting part makes the source and the later ones share it. The presets are copied,
    // so a late build uses those this load began with.
    if (!deferred_source_) {
      deferred_source_ = std::make_shared<DeferredSource>();
      deferred_source_->presets = presets_;
    }
    auto part = std::make_unique<DeferredInclude>();
    part->source = deferred_source_;
    part->given = include.get<std::string>();
    part->label = label;
    part->pointer = std::move(pointer);
    part->stack = stack_;
    part->without = std::move(without);
    part->depth = depth;
    // The key is taken after `without` is filled in, since it is part of the key, and before the
    // part is moved to the object. The object's address holds because its unique_ptr moves into
    // the tree, not the object itself.
    waiting_.push_back({&object, check_key(*part)});
    object.set_deferred(std::move(part));
  }

  // A waiting part's file as it stands now, with what is left out of it; empty when presets could change
  // what it builds.
  std::string check_key(const DeferredInclude& part) const {
    // An empty key means the part is tried on every load, with nothing remembered.
    if (!presets_.empty()) return {};
    const fs::path file = (fs::path(part.label).parent_path() / part.given).lexically_normal();
    std::error_code size_ec, time_ec;
    const auto size = fs::file_size(file, size_ec);
    const auto time = fs::last_write_time(file, time_ec);
    if (size_ec || time_ec) return {};
    // The clock's count is a 128-bit integer in some standard libraries; its low 64 bits tell changes apart.
    std::string key = file.generic_string() + "|" + std::to_string(static_cast<unsigned long long>(size)) +
                      "|" + std::to_string(static_cast<long long>(time.time_since_epoch().count()));
    // What is left out belongs in the key: the same file can build with one set of components and
    // fail with another.
    for (const TypeInfo* t : part.without) key += "|" + t->name;
    return key;
  }

  // Each waiting part is built once to see that it can be, as a load of everything would have built it,
  // then left waiting again: bad data in a level not played still refuses the load. A file found good so
  // is not built again to check it while it stays as it was.
  bool check_waiting() {
    // Shared by every loader in the process, hence the mutex. A part that failed is not
    // remembered, so it is tried again at the next load.
    static std::mutex mutex;
    static std::set<std::string> good;
    for (const auto& [holder, key] : waiting_) {
      if (!key.empty()) {
        std::lock_guard lock(mutex);
        if (good.contains(key)) continue;
      }
      // Runs with the mutex released, so a long build does not hold up other loads. Two of them
      // may then check the same file at once, which only repeats work, as the set keeps one copy
      // of the key.
      Result<void> checked = holder->check_deferred();
      if (!checked.ok()) {
        error_ = std::move(checked).error();
        return false;
      }
      if (!key.empty()) {
        std::lock_guard lock(mutex);
        good.insert(key);
      }
    }
    return true;
  }

 public:
  // Builds a part an earlier load left waiting, as that load would have built it.
  Result<void> build_deferred(const DeferredInclude& part, Object& holder) {
    try {
      // Needs a fresh loader: it restores the include stack and makes the writing file scope 0, as
      // if the load had just reached this include.
      stack_ = part.stack;
      scopes_.push_back({part.label, {}});
      // Roots destroyed since the load are skipped, so a "/A/B" path through one of them finds
      // nothing.
      for (const Handle<Object>& root : part.source->roots)
        if (Object* o = root.get()) roots_.push_back(o);
      const json given = part.given;
      // The same steps in the same order as run(), but they touch only the fields and components
      // this loader built, not the tree around the holder.
      if (!include(given, part.pointer, 0, part.depth, part.without, holder) || !resolve_references() ||
          !apply_presets(part.label))
        return std::move(error_);
      return {};
    } catch (const std::exception& e) {
      return Error{std::string("cannot load: ") + e.what(), part.label};
    }
  }

 private:
  // Names the includes that led here, which is where a scene multiplies.
  std::string too_many(const char* what, std::size_t limit) const {
    std::string message = "the scene builds more than " + std::to_string(limit) + " " + what;
    // With one entry only the root file is open and there is no chain to tell. Otherwise the
    // message ends like "included through main.json -> bus.json".
    if (stack_.size() > 1) {
      message += ", included through ";
      for (std::size_t i = 0; i < stack_.size(); ++i) message += (i ? " -> " : "") + stack_[i].second;
    }
    return message;
  }

  // The types of the included file's own components to leave out: a showroom takes a bus's file without
  // the parts that drive it.
  bool read_without(const json& object, const json& j, const std::string& pointer, const std::string& label,
                    std::vector<const TypeInfo*>& out) {
    if (!object.contains("include")) return fail(label, pointer, "leaves out nothing without an \"include\"");
    if (!j.is_array()) return fail(label, pointer, expected("an array of component types", j));
    for (std::size_t i = 0; i < j.size(); ++i) {
      const json& name = j[i];
      // A value that is not a string and a name not in the registry both end as null and share one
      // error.
      const TypeInfo* type =
          name.is_string() ? type_registry().find(name.get_ref<const std::string&>()) : nullptr;
      if (!type) return fail(label, at(pointer, i), expected("a registered component type", name));
      out.push_back(type);
    }
    return true;
  }

  // Builds an included file into `parent`: its components are added to that object and its objects
  // become children. The parse is shared between includes of the same file, but the objects are
  // built anew each time.
  bool include(const json& j, const std::string& pointer, std::size_t scope, int depth,
               const std::vector<const TypeInfo*>& without, Object& parent) {
    const std::string label = scopes_[scope].label;
    if (!j.is_string()) return fail(label, pointer, expected("a file name", j));
    const std::string& given = j.get_ref<const std::string&>();
    fs::path relative(given);
    if (given.empty() || relative.is_absolute())
      return fail(label, pointer, expected("a relative file name", j));
    // Normalizing works on the text of the path alone: "scenes/../parts/a.json" becomes
    // "parts/a.json", so two spellings of one path share a key.
    std::string name = (fs::path(label).parent_path() / relative).lexically_normal().generic_string();
    std::string key = fs::path(name).lexically_normal().generic_string();

    // Only files still open count, so the same file may be included twice side by side. The test
    // comes before the cache, which would otherwise hand the open file back and let the nesting go
    // on. A loop reads "a.json -> b.json -> a.json".
    auto open = std::find_if(stack_.begin(), stack_.end(), [&](const auto& f) { return f.first == key; });
    if (open != stack_.end()) {
      std::string chain;
      for (auto it = open; it != stack_.end(); ++it) chain += it->second + " -> ";
      return fail(label, pointer, "include loop: " + chain + name);
    }

    const json* doc = nullptr;
    if (auto cached = included_.find(key); cached != included_.end()) {
      doc = cached->second;
    } else {
      std::string text;
      if (!read_text(name, text)) return fail(label, pointer, "cannot read " + quote_json(given));
      doc = parse(text, name);
      if (!doc) return false;
      included_[key] = doc;
    }
    const json* objects = nullptr;
    if (!file_objects(*doc, name, objects)) return false;

    // Each include gets its own scope, so "A/B" written in a file included twice finds the objects
    // of its own copy. Scopes are not removed afterwards, because pending fields refer to them by
    // index until the end.
    std::size_t inner = scopes_.size();
    scopes_.push_back({name, {}});
    stack_.push_back({key, name});
    // An included file may bring components for the object that includes it (a bus file brings the
    // bus's own components with its parts).
    if (auto c = doc->find("components"); c != doc->end()) {
      if (!c->is_array()) return fail(name, "/components", expected("an array of components", *c));
      for (std::size_t i = 0; i < c->size(); ++i) {
        const json& component = (*c)[i];
        // Never built, so its fields go unread here; the scene that takes it checks them.
        if (component.is_object()) {
          // Compares only this file's own component list; components on its objects, or from files
          // it includes in turn, are still built. A skipped one does not count towards the limit.
          // A malformed one falls through to build_component, which reports it.
          auto type = component.find("type");
          if (type != component.end() && type->is_string() &&
              std::any_of(without.begin(), without.end(),
                          [&](const TypeInfo* t) { return t->name == type->get_ref<const std::string&>(); }))
            continue;
        }
        // Built on `parent` but in the inner scope: "." in a field means the including object,
        // while "A/B" starts at the included file's objects.
        if (!build_component(component, at("/components", i), inner, parent)) return false;
      }
    }
    for (std::size_t i = 0; i < objects->size(); ++i) {
      std::unique_ptr<Object> child;
      if (!build_object((*objects)[i], at("/objects", i), inner, depth + 1, child)) return false;
      scopes_[inner].tops.push_back(&parent.adopt_child(std::move(child)));
    }
    // Closes the file so that a sibling may include it. Failures return without this, which does
    // no harm as they end the load.
    stack_.pop_back();
    return true;
  }

  // Creates a component, adds it to the object and sets its plain fields at once. Event lists and
  // fields with references are checked here and put in pending_. Fields the file does not name are
  // left as the type's create made them.
  bool build_component(const json& j, const std::string& pointer, std::size_t scope, Object& object) {
    const std::string label = scopes_[scope].label;
    if (!j.is_object()) return fail(label, pointer, expected("an object", j));
    if (!check_keys(j, pointer, label, kComponentKeys)) return false;
    if (++components_ > kMaxSceneComponents)
      return fail(label, pointer, too_many("components", kMaxSceneComponents));
    auto type_name = j.find("type");
    const TypeInfo* type = nullptr;
    // Must pass before the lines below use *type_name, since it fails when "type" is absent.
    if (!find_type(j, at(pointer, "type"), label, type)) return false;
    if (!type->create)
      return fail(label, at(pointer, "type"), expected("a type that data can create", *type_name));
    std::unique_ptr<Component> made = type->create();
    if (!made) return fail(label, at(pointer, "type"), expected("a type that data can create", *type_name));
    Component& component = object.add_component(std::move(made));
    // Remembered with its type so that apply_presets can find it by type name.
    made_.push_back({&component, type});

    if (auto enabled = j.find("enabled"); enabled != j.end()) {
      if (!enabled->is_boolean()) return fail(label, at(pointer, "enabled"), expected("a boolean", *enabled));
      component.set_enabled(enabled->get<bool>());
    }
    auto fields = j.find("fields");
    if (fields == j.end()) return true;
    std::string fp = at(pointer, "fields");
    if (!fields->is_object()) return fail(label, fp, expected("an object", *fields));
    for (const auto& [key, value] : fields->items()) {
      std::string vp = at(fp, key);
      const FieldInfo* field = type->field(key);
      if (!field) return fail(label, vp, type->name + " has no field " + quote_json(key));
      if (field->type.kind == FieldKind::Events) {
        // &value points into the parsed document, not at a loop copy, so it stays good after the
        // loop.
        Pending p{&component, field, &value, vp, scope, &object, {}};
        if (!read_calls(value, vp, label, p.calls)) return false;
        pending_.push_back(std::move(p));
        continue;
      }
      // References are only checked for their form here; they resolve once the whole tree stands.
      detail::ReferenceHook check = [](const std::string&, const FieldType& t) -> Result<Value> {
        return t.kind == FieldKind::Object ? Value(Handle<Object>()) : Value(Handle<Component>());
      };
      Result<Value> v = detail::json_to_value(value, field->type, &check);
      if (!v.ok()) return fail(label, vp, v.error());
      // Here `v` holds only the hook's empty handles and is dropped. The conversion served to
      // report a badly formed value before the rest of the tree is built.
      if (holds_references(field->type))
        pending_.push_back({&component, field, &value, vp, scope, &object, {}});
      else
        field->set(component, v.value());
    }
    return true;
  }

  bool find_type(const json& parent, const std::string& pointer, const std::string& label,
                 const TypeInfo*& out) {
    auto it = parent.find("type");
    if (it == parent.end()) return fail(label, pointer, found_missing("a component type"));
    if (!it->is_string()) return fail(label, pointer, expected("a component type", *it));
    out = type_registry().find(it->get_ref<const std::string&>());
    if (!out) return fail(label, pointer, expected("a registered component type", *it));
    return true;
  }

  // Checks all of an event list that does not depend on the tree: keys, component type, operation
  // and argument. Whether the target exists and has that component is left to resolve_references.
  bool read_calls(const json& j, const std::string& pointer, const std::string& label,
                  std::vector<PendingCall>& out) {
    if (!j.is_array()) return fail(label, pointer, expected("a list of calls", j));
    for (std::size_t i = 0; i < j.size(); ++i) {
      const json& e = j[i];
      std::string ep = at(pointer, i);
      if (!e.is_object())
        return fail(label, ep, expected("a call { \"target\", \"type\", \"operation\" }", e));
      if (!check_keys(e, ep, label, kCallKeys)) return false;
      PendingCall call;
      call.pointer = at(ep, "target");
      auto target = e.find("target");
      if (target == e.end()) return fail(label, call.pointer, found_missing("a reference to an object"));
      if (!target->is_string())
        return fail(label, call.pointer, expected("a reference to an object", *target));
      call.target = target->get<std::string>();
      if (!find_type(e, at(ep, "type"), label, call.type)) return false;
      auto op_name = e.find("operation");
      std::string op_pointer = at(ep, "operation");
      if (op_name == e.end()) return fail(label, op_pointer, found_missing("an operation name"));
      if (!op_name->is_string()) return fail(label, op_pointer, expected("an operation name", *op_name));
      const OperationInfo* op = call.type->operation(op_name->get_ref<const std::string&>());
      if (!op)
        return fail(
            label, op_pointer,
            call.type->name + " has no operation " + quote_json(op_name->get_ref<const std::string&>()));

      // Stays empty when "arg" is absent or null; fit_argument then decides whether the operation
      // can go without one.
      Value given;
      auto arg = e.find("arg");
      std::string arg_pointer = at(ep, "arg");
      std::string arg_expected = describe(op->args);
      // A call passes one argument at most; handlers of more are reached from code and scripts only.
      if (op->args.size() > 1)
        return fail(label, op_pointer,
                    call.type->name + "." + op->name + " takes " + arg_expected +
                        ", more than a call in data can pass");
      // An object argument is written as a path string and cannot become a handle yet, so it skips
      // the conversion below and is kept as text.
      if (op->arg() == ArgKind::Object) {
        if (arg == e.end() || !arg->is_string()) {
          if (arg == e.end() || arg->is_null()) return fail(label, arg_pointer, found_missing(arg_expected));
          return fail(label, arg_pointer, expected(arg_expected, *arg));
        }
        call.object_arg = arg->get<std::string>();
        call.arg_pointer = arg_pointer;
        call.binding.type = call.type->name;
        call.binding.operation = op->name;
        out.push_back(std::move(call));
        continue;
      }
      if (arg != e.end()) {
        if (arg->is_boolean()) {
          given = arg->get<bool>();
        } else if (arg->is_number_integer()) {
          // Integers are tested before is_number(), which is true for them too: 5 comes here,
          // while 5.0 is parsed as floating point and takes the next branch.
          FieldType int_type;
          Result<Value> v = json_to_value(*arg, int_type);
          if (!v.ok()) return fail(label, arg_pointer, v.error().what);
          given = std::move(v).value();
        } else if (arg->is_number()) {
          FieldType float_type;
          float_type.kind = FieldKind::Float;
          Result<Value> v = json_to_value(*arg, float_type);
          if (!v.ok()) return fail(label, arg_pointer, v.error().what);
          given = std::move(v).value();
        } else if (arg->is_string()) {
          given = arg->get<std::string>();
        } else if (!arg->is_null()) {
          return fail(label, arg_pointer, expected(arg_expected, *arg));
        }
      }
      // Absent and null arguments are both reported as "found nothing"; any other misfit names the
      // value that was given.
      if (!fit_argument(op->arg(), given, call.binding.argument)) {
        if (arg == e.end() || arg->is_null()) return fail(label, arg_pointer, found_missing(arg_expected));
        return fail(label, arg_pointer, expected(arg_expected, *arg));
      }
      call.binding.type = call.type->name;
      call.binding.operation = op->name;
      out.push_back(std::move(call));
    }
    return true;
  }

  // "/A/B" from the scene's roots, "." and "./A", "../A" from the holder, "A/B" from the file's own objects.
  Object* find_object(std::string_view path, std::size_t scope, Object* holder) const {
    // Walks the path a step at a time. `here` is the object reached so far, and while it is null
    // the next name is looked up in `set`. "/Bus/Door" finds "Bus" among the roots, then "Door"
    // among its children.
    if (path.empty()) return nullptr;
    std::span<Object* const> set;
    Object* here = nullptr;
    if (path.front() == '/') {
      set = roots_;
      path.remove_prefix(1);
    } else if (path == "." || path == ".." || starts_with(path, "./") || starts_with(path, "../")) {
      here = holder;
    } else {
      set = scopes_[scope].tops;
    }
    while (true) {
      std::size_t slash = path.find('/');
      std::string_view step = path.substr(0, slash);
      // Refuses empty steps, so "/", "A//B" and "A/" find nothing.
      if (step.empty()) return nullptr;
      if (step == "..") {
        // Going up needs a place to go up from: "/../A" and ".." on a root both fail. From an
        // included file's outermost object, ".." leads to the object that includes it.
        if (!here || !here->parent()) return nullptr;
        here = here->parent();
      } else if (step != ".") {
        Object* next = nullptr;
        if (here) {
          // The first child of that name wins, so later siblings with the same name cannot be
          // reached by path.
          for (const auto& c : here->children())
            if (c->name() == step) {
              next = c.get();
              break;
            }
        } else {
          for (Object* o : set)
            if (o->name() == step) {
              next = o;
              break;
            }
        }
        if (!next) return nullptr;
        here = next;
      }
      if (slash == std::string_view::npos) break;
      path.remove_prefix(slash + 1);
    }
    return here;
  }

  bool resolve_references() {
    for (Pending& p : pending_) {
      // A reference is enough here, unlike in the building methods, because scopes_ no longer
      // grows.
      const std::string& label = scopes_[p.scope].label;
      if (p.field->type.kind == FieldKind::Events) {
        EventList* list = p.field->events ? p.field->events(*p.component) : nullptr;
        if (!list) return fail(label, p.pointer, "the field has no list of calls");
        std::vector<EventBinding> bindings;
        for (PendingCall& call : p.calls) {
          Object* target = find_object(call.target, p.scope, p.holder);
          if (!target) return fail(label, call.pointer, "no object at " + quote_json(call.target));
          if (!call.type->find_on(*target))
            return fail(label, call.pointer, quote_json(call.target) + " has no " + call.type->name);
          call.binding.target = target->handle();
          // Set only for operations that take an object; other arguments were stored by
          // read_calls.
          if (!call.object_arg.empty()) {
            Object* passed = find_object(call.object_arg, p.scope, p.holder);
            if (!passed) return fail(label, call.arg_pointer, "no object at " + quote_json(call.object_arg));
            call.binding.argument = passed->handle();
          }
          bindings.push_back(std::move(call.binding));
        }
        // Replaces the whole list, so bindings the component had before are not kept beside those
        // from the file.
        list->bindings = std::move(bindings);
        continue;
      }
      // Called for each reference inside the value, so a list of them resolves item by item. For a
      // component field the path names an object, and the component is then looked for on it.
      detail::ReferenceHook resolve = [&](const std::string& path, const FieldType& type) -> Result<Value> {
        Object* o = find_object(path, p.scope, p.holder);
        if (!o) return Error{"no object at " + quote_json(path), {}};
        if (type.kind == FieldKind::Object) return Value(o->handle());
        Component* c = type.find_component ? type.find_component(*o) : nullptr;
        if (!c) return Error{quote_json(path) + " has no " + component_class_name(type), {}};
        return Value(c->handle());
      };
      // The same JSON that build_component checked is converted again, this time with real
      // handles.
      Result<Value> v = detail::json_to_value(*p.value, p.field->type, &resolve);
      if (!v.ok()) return fail(label, p.pointer, v.error());
      p.field->set(*p.component, v.value());
    }
    return true;
  }

  // Sets each preset on every component this loader made of exactly that type. Presets run in
  // order, so the later of two for the same field wins, and one whose type was not built has no
  // effect.
  bool apply_presets(const std::string& label) {
    for (const Preset& preset : presets_)
      for (const auto& [component, type] : made_) {
        if (type->name != preset.type) continue;
        // No place in the file: the preset names the field instead of a pointer.
        std::string where = "preset " + preset.type + "." + preset.field;
        const FieldInfo* field = type->field(preset.field);
        if (!field) return fail(label, where, type->name + " has no field " + quote_json(preset.field));
        Value v;
        // Presets come from code, not JSON, so their types are checked here; an int 3 for a float
        // field becomes 3.0.
        if (!fit_value(field->type, preset.value, v))
          return fail(label, where,
                      "expected " + describe(field->type) + ", found " + format_value(preset.value));
        field->set(*component, v);
      }
    return true;
  }

  std::vector<Preset> presets_;
  // Not owned, and null for text loads and late builds. It is used only during the load; waiting
  // parts keep no pointer to it.
  const SceneBuildContext* context_;
  std::vector<std::unique_ptr<json>> docs_;      // every parsed file, alive until the load ends
  std::map<std::string, const json*> included_;  // by normalized path: a file included twice parses once
  std::vector<std::pair<std::string, std::string>> stack_;  // (normalized path, label) of the files open
  std::vector<FileScope> scopes_;
  // In a late build these are the surviving roots of the load that left the part.
  std::vector<Object*> roots_;
  std::vector<Pending> pending_;
  std::vector<std::pair<Component*, const TypeInfo*>> made_;
  // Totals over all files of this load, checked against kMaxSceneObjects and kMaxSceneComponents.
  std::size_t objects_ = 0, components_ = 0;
  std::vector<std::string> path_;  // names from the scene's root to the object being built
  std::shared_ptr<DeferredSource> deferred_source_;
  std::vector<std::pair<Object*, std::string>> waiting_;  // the parts left waiting, with their check_key
  Error error_;
};

// Uses a new loader each time and leaves the part unchanged, so it can be built once as a check
// and again for real. The null context makes includes nested in it build in full.
Result<void> DeferredInclude::build(Object& holder) {
  SceneLoader loader(source->presets, nullptr);
  return loader.build_deferred(*this, holder);
}

// The outer try covers copying the presets, which happens before SceneLoader::load can catch
// anything. That copy also keeps later edits of scene_presets() out of a load under way.
Result<SceneRoots> load(std::string_view text, const fs::path& label, const SceneBuildContext* context) {
  try {
    SceneLoader loader(scene_presets(), context);
    return loader.load(text, label);
  } catch (...) {
    return Error{"cannot load", label.generic_string()};
  }
}

}  // namespace

// One list for the whole program, made on first use and returned by reference for callers to edit.
// A change takes effect at the next load.
std::vector<Preset>& scene_presets() {
  static std::vector<Preset> presets;
  return presets;
}

// `file_label` is more than a name for messages: relative includes are looked up from its folder.
// With no context nothing is left waiting and no progress is reported.
Result<SceneRoots> load_scene_text(std::string_view json, const fs::path& file_label) {
  return load(json, file_label, nullptr);
}

Result<SceneRoots> load_scene_file(const fs::path& file) {
  SceneBuildContext none;
  return load_scene_file(file, none);
}

// Reading has its own try because it happens before load() and its handlers. A file that cannot be
// read gives an error with the path as its place.
Result<SceneRoots> load_scene_file(const fs::path& file, const SceneBuildContext& context) {
  std::string text;
  try {
    if (!read_text(file, text)) return Error{"cannot read the file", file.generic_string()};
  } catch (const std::exception& e) {
    return Error{std::string("cannot read the file: ") + e.what(), file.generic_string()};
  }
  return load(text, file, &context);
}

}  // namespace bl
