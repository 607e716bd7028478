#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/render/bounds.h"
#include "engine/render/camera_view.h"
#include "engine/scene/component.h"

namespace engine {

class World;

// A solid box that blocks sight: what lies wholly behind it, seen from the drawing camera, is neither drawn
// nor posed (see ViewOcclusion). The box is given in its object's frame; the object may turn only about the
// vertical axis (a tilted box hides nothing). The scene promises that nothing is seen through the box for as
// long as this component is active: it is drawn opaque and closed, or, where it reaches below a floor,
// nothing is drawn down there.
class ViewOccluder : public Component {
  MALLCART_COMPONENT(ViewOccluder)

 public:
  glm::vec3 size{1.0f};    // metres, full extents along the object's axes
  glm::vec3 center{0.0f};  // metres, in the object's frame
};

// What the occluders hide from one eye this frame. Each box's footprint on the ground plan (x, z) spans a
// wedge from the eye between its two silhouette corners, and shows the eye one or two front edges. Something
// is hidden by the box when the eye and the whole of it lie within the box's height range and, in plan, it
// lies wholly inside the wedge and wholly beyond the lines of the front edges. Every sight line from the eye
// to such a point is a segment whose plan enters the footprint through a front edge before it gets there
// (every ray inside the wedge meets the convex footprint, first on its front edges), at a height between the
// eye's and the point's, so inside the box: the box's near face is drawn in front of the point. Conservative
// by a margin (kMargin) at every bound.
class ViewOcclusion {
 public:
  static constexpr float kMargin = 0.05f;  // metres kept clear at each bound: grazing lines and rounding

  // The eye of `view`, with nothing hidden yet. An orthographic view has no single eye and hides nothing.
  void reset(const CameraView& view);
  // The same at a bare eye; `near_reach` [m] bounds how far from it the near plane clips (a box closer
  // than that may be cut open, so it hides nothing).
  void reset(glm::vec3 eye, float near_reach);
  // Adds the box that `box` maps the unit cube [-0.5, 0.5]^3 to. Returns whether it can hide anything from
  // this eye: not when it is tilted or sheared, when the eye lies outside its height range, or when the
  // eye stands inside its footprint or within near reach of it.
  bool add(const glm::mat4& box);
  // reset(view), then add() every active, enabled ViewOccluder of the World.
  void gather(const World& world, const CameraView& view);

  // Whether a world-space box, or a sphere, is wholly hidden by one of the occluders.
  bool hides(const Aabb& box) const;
  bool hides_sphere(glm::vec3 centre, float radius) const;

  std::size_t occluders() const { return wedges_.size(); }

 private:
  // One box seen from the eye: lines in plan, relative to the eye, with unit normals pointing to the hidden
  // side; hidden beyond all of them (dot(normal, point) >= offset). The two silhouette lines come first,
  // then the one or two front edges. `reach` is the footprint's distance from the eye; heights less the
  // margin.
  struct Wedge {
    glm::vec2 normal[4];
    float offset[4];
    int lines;
    float reach;
    float bottom, top;
  };
  // An item in plan relative to the eye: centre `d`, `half` its half extents along x and z for a box (or
  // radius in both for a circle, `round`), heights lo..hi.
  bool hides_item(glm::vec2 d, glm::vec2 half, bool round, float lo, float hi) const;

  glm::vec3 eye_{0.0f};
  float near_reach_ = 0.0f;
  bool has_eye_ = false;
  std::vector<Wedge> wedges_;
  // Quick rejects over all wedges: the highest top, the nearest footprint.
  float top_ = 0.0f;
  float reach_ = 0.0f;
};

}  // namespace engine
