#!/usr/bin/env python3
"""The layering check passes a tree whose includes point down the layers and names each include that does not,
and each cycle of folders, the engine core's among them."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"

TREE = {
    "engine/scene/world.h": '#include "engine/time/clock.h"\n',
    "engine/time/sequence.cpp": '#include "engine/base/ref.h"\n',
    "engine/behaviour/registry.h": '#include "engine/scene/component.h"\n',  # back up to the scene: a cycle
    "engine/scene/component.h": '#include "engine/behaviour/registry.h"\n#include "engine/time/clock.h"\n',
    "engine/physics/body.cpp": '#include "engine/scene/world.h"\n#include "engine/physics/body.h"\n',
    "engine/render/model.cpp": '#include "engine/physics/body.h"\n',  # a module beside it: refused
    "engine/setup/builder.cpp": '#include "engine/physics/body.h"\n#include "engine/render/model.h"\n',
    "engine/audio/mixer.cpp": '#include "engine/setup/builder.h"\n',  # the builder is above the modules
    "engine/time/clock.h": '#include "game/core/keys.h"\n',  # up a layer: refused
    "packages/adnet/ads.cpp": '#include "packages/analytics/log.h"\n#include "engine/scene/world.h"\n',
    "packages/vehicle/car.cpp": '#include "packages/adnet/ads.h"\n',  # not among its uses: refused
    "game/menus/menu.cpp": '#include "game/gameplay/timer.h"\n#include "packages/vehicle/car.h"\n',
    "game/gameplay/ui.cpp": '#include "game/menus/loader.h"\n',  # back up to the menus: a cycle
    "game/world/door.cpp": '#include "app/autopilot.h"\n',  # the executable: refused
    "app/main.cpp": '#include "game/menus/menu.h"\n#include <vector>\n',
}
REFUSED = {"engine/render/model.cpp:1", "engine/audio/mixer.cpp:1", "engine/time/clock.h:1",
           "packages/vehicle/car.cpp:1", "game/world/door.cpp:1"}
CYCLES = {"game/gameplay, game/menus", "engine/behaviour, engine/scene"}
CYCLE = "folders include each other round a cycle: "

with tempfile.TemporaryDirectory() as root:
    for name, text in TREE.items():
        path = Path(root) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    run = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
    lines = run.stdout.splitlines()
    cycles = {line[len(CYCLE):] for line in lines if line.startswith(CYCLE)}
    steps = {line.strip() for line in lines if line.startswith("  ")}
    named = {line.split(": ")[0] for line in lines if not line.startswith(CYCLE) and not line.startswith("  ")}
    expected_steps = {"game/gameplay -> game/menus: game/gameplay/ui.cpp:1",
                      "game/menus -> game/gameplay: game/menus/menu.cpp:1",
                      "engine/behaviour -> engine/scene: engine/behaviour/registry.h:1",
                      "engine/scene -> engine/behaviour: engine/scene/component.h:1"}
    if run.returncode != 1 or named != REFUSED or cycles != CYCLES or steps != expected_steps:
        print(f"exit {run.returncode}\nnamed {sorted(named)}, expected {sorted(REFUSED)}\n"
              f"cycles {sorted(cycles)}, expected {sorted(CYCLES)}\nsteps {sorted(steps)}")
        sys.exit(1)
