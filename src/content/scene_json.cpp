/*
 * Builds the JSON of scene objects. A Node gathers its placement, components and children through
 * chained calls, and to_json turns the tree into ordered JSON by recursion, leaving out parts that
 * still hold their defaults. The numbers written here pass through num, and dump indents the
 * result by one space.
 */
#include "content/scene_json.h"

#include <cmath>
#include <cstdint>

namespace content {

Json num(double v) {
  double r = std::round(v * 1000) / 1000;
  if (r == 0) return 0;  // no "-0"
  // Whole values become integers: 2.0004 is written as 2, while 1.23456 stays a double, 1.235. The
  // limit keeps the cast within the range of int64.
  if (std::abs(r) < 1e12 && r == std::round(r)) return static_cast<std::int64_t>(r);
  return r;
}

Json vec3(double x, double y, double z) {
  return Json::array({num(x), num(y), num(z)});
}

Json rgb(const Rgb& c) {
  return vec3(c[0], c[1], c[2]);
}

Node& Node::add(const std::string& type, Json fields) {
  Json c = Json::object();
  c["type"] = type;
  if (!fields.empty()) c["fields"] = std::move(fields);
  components.push_back(std::move(c));
  return *this;
}

Json Node::to_json() const {
  Json o = Json::object();
  o["name"] = name;
  if (!tag.empty()) o["tag"] = tag;
  if (!active) o["active"] = false;
  if (placed) o["position"] = vec3(x, y, z);
  if (num(yaw) != 0) o["rotation"] = vec3(0, yaw, 0);
  if (!components.empty()) o["components"] = components;
  if (!children.empty()) {
    Json list = Json::array();
    for (const Node& c : children) list.push_back(c.to_json());
    o["children"] = std::move(list);
  }
  return o;
}

Json shape_fields(ShapeKind kind, double sx, double sy, double sz, double lift, const Rgb& color) {
  // Indexed by the enum's value, so the order must follow ShapeKind.
  static const char* const kinds[] = {"Box", "Cylinder", "Sphere", "Plane"};
  Json f = Json::object();
  f["kind"] = kinds[static_cast<int>(kind)];
  f["size"] = vec3(sx, sy, sz);
  if (num(lift) != 0) f["center"] = vec3(0, lift, 0);
  f["color"] = rgb(color);
  return f;
}

Node slab(const std::string& name, const Box2& box, double top, double thickness, const Rgb& color,
          const JsonOptions& options) {
  Node n(name);
  n.at(box.centre).turned(box.yaw);
  // With top 0.1 and thickness 0.2 the middle lies at 0, and shape_fields writes no center.
  if (options.shapes)
    n.add("Shape", shape_fields(ShapeKind::Box, 2 * box.half_x, thickness, 2 * box.half_z,
                                top - thickness / 2, color));
  return n;
}

std::string dump(const Json& file) {
  return file.dump(1);
}

}  // namespace content
