#!/usr/bin/env python3
"""Fails when a source file includes a header that its layer may not see.

    scripts/check_layers.py [ROOT]

Layers, each seeing only those before it: engine, packages, game, app. Inside the engine, the core
(scene/, behaviour/, time/) sees only itself, every other engine module sees the core and itself, and
setup/ (which puts the systems into a World) sees every engine module. A
package sees the engine, itself and the packages named in PACKAGE_USES. Every target exports the
repository root as its include path, so the compiler cannot catch a wrong include: this does.
"""
import re
import sys
from pathlib import Path

ENGINE_CORE = {"scene", "behaviour", "time"}
ENGINE_SETUP = "setup"
PACKAGE_USES = {"adnet": {"analytics"}}
LAYERS = ["engine", "packages", "game", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit(path_parts):
    """(layer, module) of a repository path: ("engine", "nav"), ("app", "")."""
    layer = path_parts[0]
    module = path_parts[1] if layer != "app" and len(path_parts) > 2 else ""
    return layer, module


def allowed(source, target):
    (s_layer, s_module), (t_layer, t_module) = source, target
    if LAYERS.index(t_layer) < LAYERS.index(s_layer):
        return True
    if t_layer != s_layer:
        return False
    if s_layer == "engine":
        if s_module == ENGINE_SETUP:
            return True
        return t_module in ENGINE_CORE or (s_module not in ENGINE_CORE and t_module == s_module)
    if s_layer == "packages":
        return t_module == s_module or t_module in PACKAGE_USES.get(s_module, set())
    return True


def main(root):
    problems = []
    for layer in LAYERS:
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            source = unit(path.relative_to(root).parts)
            for number, line in enumerate(path.read_text().splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                parts = Path(m.group(1)).parts
                if not parts or parts[0] not in LAYERS:
                    continue
                if not allowed(source, unit(parts)):
                    problems.append(f"{path.relative_to(root)}:{number}: {source[0]}/{source[1] or ''} may not "
                                    f"include {m.group(1)}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)))
