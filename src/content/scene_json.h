#pragma once
// Writing scene files: objects with their components, in the key order the hand-made files use, numbers
// rounded to the millimetre so the files read well and come out the same on every run.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/city.h"
#include "content/geometry.h"

namespace content {

using Json = nlohmann::ordered_json;

Json num(double v);
Json vec3(double x, double y, double z);
Json rgb(const Rgb& c);

struct Node {
  std::string name;
  std::string tag;  // empty: untagged
  bool active = true;
  bool placed = false;
  double x = 0, y = 0, z = 0;
  double yaw = 0;
  Json components = Json::array();
  std::vector<Node> children;

  Node() = default;
  explicit Node(std::string n) : name(std::move(n)) {}
  Node& at(Vec2d p, double height = 0) {
    placed = true;
    x = p.x, y = height, z = p.z;
    return *this;
  }
  Node& turned(double yaw_degrees) {
    yaw = yaw_degrees;
    return *this;
  }
  Node& add(const std::string& type, Json fields = Json::object());
  Node& add(Node child) {
    children.push_back(std::move(child));
    return *this;
  }
  Json to_json() const;
};

enum class ShapeKind { Box, Cylinder, Sphere, Plane };

// A Shape component's fields: size in metres, `lift` the height of the solid's middle above the object.
Json shape_fields(ShapeKind kind, double sx, double sy, double sz, double lift, const Rgb& color);

// A flat slab of the ground (road, pavement, lawn) covering `box`, its top `top` metres up.
Node slab(const std::string& name, const Box2& box, double top, double thickness, const Rgb& color,
          const JsonOptions& options);

std::string dump(const Json& file);

}  // namespace content
