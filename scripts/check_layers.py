#!/usr/bin/env python3
"""Fails when a source file includes a header that its layer may not see.

    scripts/check_layers.py [ROOT]

Layers, each seeing only those before it: engine, packages, game, app. Inside the engine, the core
(base/, time/, behaviour/, scene/) sees only itself, every other engine module sees the core and itself, and
setup/ (which puts the systems into a World) sees every engine module. A
package sees the engine, itself and the packages named in PACKAGE_USES. Every target exports the
repository root as its include path, so the compiler cannot catch a wrong include: this does.

Folders (engine/nav, game/menus, app/autopilot, ...) must also include each other one way only: a cycle of
folders, such as a gameplay file including a menus header while a menus file includes a gameplay one, is
named with one include of each step of the cycle. The core's folders too: they include each other in the
order base, time, behaviour, scene.
"""
import re
import sys
from pathlib import Path

ENGINE_CORE = {"base", "time", "behaviour", "scene"}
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


def folder_of(parts):
    """The folder a repository path sits in: "engine/nav", "app" for app/cli.cpp, "app/autopilot"."""
    return "/".join(parts[:-1]) if len(parts) > 1 else parts[0]


def folder_cycles(edges):
    """Each group of folders that include each other round a cycle (a strongly connected component of more
    than one folder), as a sorted list, with one include (file:line) per folder-to-folder step inside it."""
    graph = {}
    for (a, b) in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def connect(v):  # Tarjan's algorithm; the graph is a few dozen folders
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                connect(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.add(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(group)

    for v in sorted(graph):
        if v not in index:
            connect(v)
    return [(sorted(g), sorted(f"{a} -> {b}: {where}" for (a, b), where in edges.items() if a in g and b in g))
            for g in groups]


def main(root):
    problems = []
    edges = {}  # (folder, folder) -> the first include that makes the step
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
                step = (folder_of(path.relative_to(root).parts), folder_of(parts))
                if step[0] != step[1]:
                    edges.setdefault(step, f"{path.relative_to(root)}:{number}")
    for folders, steps in folder_cycles(edges):
        problems.append(f"folders include each other round a cycle: {', '.join(folders)}")
        problems.extend(f"  {s}" for s in steps)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)))
