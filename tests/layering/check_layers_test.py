#!/usr/bin/env python3
"""The layering check passes a tree whose includes point down the layers and names each include that does not."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"

TREE = {
    "engine/scene/world.h": '#include "engine/time/clock.h"\n',
    "engine/physics/body.cpp": '#include "engine/scene/world.h"\n#include "engine/physics/body.h"\n',
    "engine/render/model.cpp": '#include "engine/physics/body.h"\n',  # a module beside it: refused
    "engine/setup/builder.cpp": '#include "engine/physics/body.h"\n#include "engine/render/model.h"\n',
    "engine/physics/shape.cpp": '#include "engine/setup/builder.h"\n',  # the builder is above the modules
    "engine/time/clock.h": '#include "game/core/keys.h"\n',  # up a layer: refused
    "packages/adnet/ads.cpp": '#include "packages/analytics/log.h"\n#include "engine/scene/world.h"\n',
    "packages/vehicle/car.cpp": '#include "packages/adnet/ads.h"\n',  # not among its uses: refused
    "game/menus/menu.cpp": '#include "game/gameplay/timer.h"\n#include "packages/vehicle/car.h"\n',
    "game/world/door.cpp": '#include "app/autopilot.h"\n',  # the executable: refused
    "app/main.cpp": '#include "game/menus/menu.h"\n#include <vector>\n',
}
REFUSED = {"engine/render/model.cpp:1", "engine/physics/shape.cpp:1", "engine/time/clock.h:1", "packages/vehicle/car.cpp:1", "game/world/door.cpp:1"}

with tempfile.TemporaryDirectory() as root:
    for name, text in TREE.items():
        path = Path(root) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    run = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
    named = {line.split(": ")[0] for line in run.stdout.splitlines()}
    if run.returncode != 1 or named != REFUSED:
        print(f"exit {run.returncode}, named {sorted(named)}, expected {sorted(REFUSED)}")
        sys.exit(1)
