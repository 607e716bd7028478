#pragma once
// MeshCombiner: on its first frame merges the meshes of its object and all active descendants into its own
// mesh filter, so a shelf of many parts is one draw. The merged mesh is in the combiner's own space, so it
// sits where the parts were wherever the object stands; each part keeps its colour as vertex colours. The
// parts' objects stay deactivated.
#include "engine/scene/component.h"

namespace game {

class MeshCombiner : public engine::Component {
  MALLCART_COMPONENT(MeshCombiner)
 public:
  void on_first_frame() override;
};

}  // namespace game
