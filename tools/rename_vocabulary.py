#!/usr/bin/env python3
"""Converts scene, prefab, level and config files written with the engine's former names to its current ones.

    tools/rename_vocabulary.py FILE...      convert these JSON files in place
    tools/rename_vocabulary.py --check FILE...
                                            list what would change, change nothing (exit 1 if anything would)
    tools/rename_vocabulary.py --code DIR...
                                            also rewrite C++ and Python sources under DIR (the one-off rename
                                            of the engine's own code; kept so that a branch written on the
                                            former names converts the same way)

The table of names is assets/config/renamed_names.json, which `mallcart validate` reads too. A component
type, field, enumerated value or call target is renamed only where it means the engine's concept: fields
are looked up under their component's type, values under their field, operations under the component the
call names. Files that are not valid JSON (fuzz seeds that are broken on purpose) are left as they are.
"""
import argparse
import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TABLE = json.loads((ROOT / "assets/config/renamed_names.json").read_text())

# C++ and Python identifiers, in order: a later entry may use a name that an earlier one freed.
# Qualified enumerators come before their enum's own rename.
CODE_RENAMES = [
    # Interface layout and drawing.
    ("UiRect", "UiBox"), ("ui_rect", "ui_box"),
    ("RectTransform", "UiRect"), ("rect_transform", "ui_rect"),
    ("RectMask", "ClipRect"), ("rect_mask", "clip_rect"),
    ("RenderMode::ScreenSpaceOverlay", "UiSpace::screen"), ("RenderMode::ScreenSpaceCamera", "UiSpace::camera"),
    ("RenderMode::WorldSpace", "UiSpace::world"), ("ScreenSpaceOverlay", "screen"),
    ("ScreenSpaceCamera", "camera"), ("WorldSpace", "world"), ("RenderMode", "UiSpace"),
    ("renderMode", "space"), ("referenceResolution", "design_size"), ("sortingOrder", "layer"),
    ("anchorMin", "anchor_min"), ("anchorMax", "anchor_max"), ("anchoredPosition", "offset"),
    ("sizeDelta", "size"), ("fontSize", "font_size"), ("raycastTarget", "receives_pointer"),
    ("TextAnchor::UpperLeft", "TextAlign::top_left"), ("TextAnchor::UpperCenter", "TextAlign::top"),
    ("TextAnchor::UpperRight", "TextAlign::top_right"), ("TextAnchor::MiddleLeft", "TextAlign::left"),
    ("TextAnchor::MiddleCenter", "TextAlign::center"), ("TextAnchor::MiddleRight", "TextAlign::right"),
    ("TextAnchor::LowerLeft", "TextAlign::bottom_left"), ("TextAnchor::LowerCenter", "TextAlign::bottom"),
    ("TextAnchor::LowerRight", "TextAlign::bottom_right"), ("TextAnchor", "TextAlign"),
    ("FillMethod::Horizontal", "FillShape::horizontal"), ("FillMethod::Vertical", "FillShape::vertical"),
    ("FillMethod::Radial360", "FillShape::radial"), ("FillMethod", "FillShape"), ("fillMethod", "fill_shape"),
    ("ImageType::Simple", "ImageDraw::whole"), ("ImageType::Filled", "ImageDraw::filled"),
    ("ImageType", "ImageDraw"), ("imageType", "draw"),
    ("fill_amount_", "fill_"), ("set_fill_amount", "set_fill"), ("fill_amount", "fill"), ("fillAmount", "fill"),
    ("wholeNumbers", "whole_steps"), ("interactable", "interactive"), ("fillRect", "fill_bar"),
    ("handleRect", "handle"), ("onValueChanged", "on_change"), ("onClick", "on_click"),
    ("onPointerDown", "on_press"), ("onPointerUp", "on_release"), ("on_pointer_down", "on_press"),
    ("on_pointer_up", "on_release"), ("set_is_on", "set_on"), ("SetIsOn", "set_on"),
    # Scene objects.
    ("GameObject", "SceneObject"), ("game_object", "scene_object"),
    ("get_component_in_children", "find_component_below"), ("get_component_in_parent", "find_component_above"),
    ("get_components", "find_components"), ("get_component", "find_component"), ("compare_tag", "has_tag"),
    ("active_self_", "active_flag_"), ("active_self", "active_flag"), ("active_in_hierarchy", "active_in_tree"),
    # Drawing.
    ("engine/render/mesh_filter", "engine/render/model"), ("engine/render/mesh_renderer", "engine/render/model"),
    ("MeshFilter", "Model"), ("MeshRenderer", "Model"), ("shared_mesh", "built_mesh"),
    ("set_shared_mesh", "replace_mesh"), ("set_built_mesh", "replace_mesh"),
    ("DirectionalLight", "Sunlight"), ("directional_light", "sunlight"),
    ("fieldOfView", "fov_degrees"), ("nearClipPlane", "near"), ("farClipPlane", "far"),
    ("backgroundColour", "background"), ("fogColour", "fog_colour"), ("fogStart", "fog_start"),
    ("fogEnd", "fog_end"), ("ambientSky", "ambient_sky"), ("ambientGround", "ambient_ground"),
    ("shadowDistance", "shadow_distance"),
    # Navigation.
    ("NavMeshAgent", "NavAgent"), ("nav_mesh_agent", "nav_agent"), ("NavMeshSurface", "NavArea"),
    ("nav_mesh_surface", "nav_area"), ("angularSpeed", "turn_speed"), ("stoppingDistance", "stop_distance"),
    ("stopping_distance", "stop_distance"), ("isStopped", "stopped"), ("reset_path", "clear_route"),
    ("ResetPath", "clear_route"), ("path_pending", "route_pending"), ("warp", "place_at"),
    ("on_nav_mesh", "on_mesh"), ("voxelSize", "voxel_size"), ("voxelHeight", "voxel_height"),
    ("tileSize", "tile_size"), ("agentRadius", "agent_radius"), ("agentHeight", "agent_height"),
    ("agentClimb", "agent_climb"), ("agentSlope", "agent_slope"),
    # Sound.
    ("AudioSource", "SoundEmitter"), ("audio_source", "sound_emitter"), ("AudioListener", "SoundListener"),
    ("audio_listener", "sound_listener"), ("find_audio_sources", "find_sound_emitters"),
    ("playOnAwake", "autoplay"), ("play_on_awake", "autoplay"), ("spatialBlend", "spatial"),
    ("spatial_blend", "spatial"), ("minDistance", "full_distance"), ("maxDistance", "silent_distance"),
    ("play_one_shot", "play_once"),
    # Physics.
    ("ColliderShapeDef", "CollisionShapeDef"), ("BoxCollider", "BoxShape"), ("SphereCollider", "SphereShape"),
    ("CapsuleCollider", "CapsuleShape"), ("MeshCollider", "MeshShape"), ("Collider", "CollisionShape"),
    ("engine/physics/collider", "engine/physics/collision_shape"),
    ("RigidBodyConstraints", "FrozenAxes"), ("freeze_position", "position"), ("freeze_rotation", "rotation"),
    ("angularDrag", "angular_damping"), ("useGravity", "gravity"), ("use_gravity", "gravity"),
    ("isKinematic", "kinematic"), ("isTrigger", "sensor"), ("is_trigger", "is_sensor"),
    ("attached_rigidbody", "body"),
    ("on_trigger_enter", "on_sensor_enter"), ("on_trigger_stay", "on_sensor_stay"),
    ("on_trigger_exit", "on_sensor_exit"),
    # Animation.
    ("AnimatorControllerLoad", "AnimGraphLoad"), ("AnimatorController", "AnimGraph"),
    ("animator_controller", "anim_graph"), ("set_trigger", "fire"), ("reset_trigger", "clear"),
    ("SetTrigger", "fire"), ("ResetTrigger", "clear"),
    ("set_ik_position_weight", "set_hand_target_weight"), ("set_ik_rotation_weight", "set_hand_rotation_weight"),
    ("set_ik_position", "set_hand_target"), ("set_ik_rotation", "set_hand_rotation"),
    ("ik_position_weight", "hand_target_weight"), ("ik_rotation_weight", "hand_rotation_weight"),
    ("set_look_at_position", "set_gaze_target"), ("set_look_at_weight", "set_gaze_weight"),
    ("look_at_weight", "gaze_weight"), ("add_ik_pass", "add_pose_pass"), ("remove_ik_pass", "remove_pose_pass"),
    ("OnAnimatorIK", "on_pose_pass"),
    # Clock, scene loading and the settings store.
    ("kFixedDelta", "kPhysicsStep"), ("fixed_delta", "physics_step_seconds"), ("fixed_time", "physics_time"),
    ("unscaled_delta", "real_delta"), ("AsyncSceneLoad", "BackgroundLoad"),
    ("load_scene_async", "load_scene_in_background"), ("find_with_tag", "find_tagged"), ("get_int", "read_int"),
    ("set_int", "write_int"),
    ("RaycastHit", "ObjectHit"), ("include_triggers", "include_sensors"),
    # Input axes.
    ('"Horizontal"', '"steer"'), ('"Vertical"', '"throttle"'), ('set_axis("Brake"', 'set_axis("brake"'),
    # Device and saved keys.
    ("NotReachable", "offline"), ("ViaCarrier", "mobile_data"), ("ViaLocalArea", "local_network"),
    ("game/core/prefs", "game/core/saved"), ("prefs::", "saved::"), ("game::prefs", "game::saved"),
]


def add_field_renames():
    """Package and engine fields in scene files turn snake_case in C++ too."""
    seen = {old for old, _ in CODE_RENAMES}
    for fields in TABLE["fields"].values():
        for old, new in fields.items():
            if old not in seen and re.fullmatch(r"[a-z]+[A-Z]\w*", old):
                CODE_RENAMES.append((old, new))
                seen.add(old)


def rename_code(text):
    for old, new in CODE_RENAMES:
        # Whole identifiers only, so "GameObjectFalse" keeps its name.
        before = r"(?<![A-Za-z0-9_])" if re.match(r"\w", old) else ""
        after = r"(?![A-Za-z0-9_])" if re.search(r"\w$", old) else ""
        text = re.sub(before + re.escape(old) + after, new, text)
    return text


# ---- scene files -------------------------------------------------------------------------------------------

def convert_component(c):
    old_type = c.get("type")
    if not isinstance(old_type, str):
        return c
    new_type = TABLE["types"].get(old_type, old_type)
    fields = TABLE["fields"].get(new_type, {})
    values = TABLE["values"].get(new_type, {})
    out = {}
    for key, value in c.items():
        if key == "type":
            out[key] = new_type
            continue
        key = fields.get(key, key)
        mapping = values.get(key)
        if mapping is not None:
            if isinstance(value, str):
                value = mapping.get(value, value)
            elif isinstance(value, list):
                value = [mapping.get(v, v) if isinstance(v, str) else v for v in value]
        out[key] = value
    return out


def merge_components(components):
    """A component named in "merged" joins the one it names on the same object: their fields become one."""
    result = list(components)
    for source, target in TABLE["merged"].items():
        into = next((c for c in result if isinstance(c, dict) and c.get("type") == target), None)
        if into is None:
            continue
        for c in [c for c in result if isinstance(c, dict) and c.get("type") == source]:
            into.update({k: v for k, v in c.items() if k != "type"})
            result.remove(c)
    return result


def convert_calls(node):
    if isinstance(node.get("component"), str) and isinstance(node.get("operation"), str):
        component = TABLE["types"].get(node["component"], node["component"])
        node["component"] = component
        node["operation"] = TABLE["operations"].get(component, {}).get(node["operation"], node["operation"])


def convert(node):
    if isinstance(node, list):
        return [convert(v) for v in node]
    if not isinstance(node, dict):
        return node
    out = {}
    for key, value in node.items():
        if key == "components" and isinstance(value, list):
            value = [convert_component(convert(c)) if isinstance(c, dict) else c for c in merge_components(value)]
        else:
            value = convert(value)
        out[key] = value
    convert_calls(out)
    return out


def layout_of(text):
    """For each object and array of a JSON text, whether it was written on one line, and the same for its
    members in order: what dump_like needs to write a converted document the way its author laid it out."""
    pos = 0

    def skip_space():
        nonlocal pos
        while pos < len(text) and text[pos] in " \t\r\n":
            pos += 1

    def scan():
        nonlocal pos
        skip_space()
        if text[pos] == '"':
            pos += 1
            while text[pos] != '"':
                pos += 2 if text[pos] == "\\" else 1
            pos += 1
            return None
        if text[pos] not in "{[":
            while pos < len(text) and text[pos] not in ",]} \t\r\n":
                pos += 1
            return None
        close = "}" if text[pos] == "{" else "]"
        start = pos
        pos += 1
        members = []
        skip_space()
        while text[pos] != close:
            if close == "}":
                scan()  # the key
                skip_space()
                pos += 1  # the colon
            members.append(scan())
            skip_space()
            if text[pos] == ",":
                pos += 1
            skip_space()
        pos += 1
        return ("\n" not in text[start:pos], members)

    return scan()


def dump_like(text, doc):
    """Writes `doc` in the layout `text` was written in (indent, and which parts sit on one line), so that a
    conversion shows as changed names only."""
    indent = None
    for line in text.splitlines()[1:]:
        stripped = line.lstrip(" ")
        if stripped and len(stripped) < len(line):
            indent = len(line) - len(stripped)
            break
    if indent is None:
        return json.dumps(doc, ensure_ascii=False) + ("\n" if text.endswith("\n") else "")

    def dump(value, layout, level):
        one_line, members = layout if layout else (not isinstance(value, (dict, list)) or not value, [])
        if not isinstance(value, (dict, list)) or one_line or not value:
            return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
        pad, inner = " " * (indent * level), " " * (indent * (level + 1))
        hints = members + [None] * len(value)
        if isinstance(value, dict):
            items = [f"{inner}{json.dumps(k, ensure_ascii=False)}: {dump(v, hints[i], level + 1)}"
                     for i, (k, v) in enumerate(value.items())]
            return "{\n" + ",\n".join(items) + "\n" + pad + "}"
        items = [inner + dump(v, hints[i], level + 1) for i, v in enumerate(value)]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"

    return dump(doc, layout_of(text), 0) + ("\n" if text.endswith("\n") else "")


def convert_file(path, check):
    text = path.read_text()
    try:
        doc = json.loads(text)
    except (json.JSONDecodeError, RecursionError):
        return False
    new = convert(doc)
    if new == doc:
        return False
    if not check:
        path.write_text(dump_like(text, new))
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="report files that would change, change nothing")
    parser.add_argument("--code", nargs="*", default=[], metavar="PATH", help="also rewrite sources under PATH")
    parser.add_argument("files", nargs="*", type=Path)
    args = parser.parse_args()

    changed = []
    for path in args.files:
        if path.is_dir():
            targets = sorted(path.rglob("*.json"))
        else:
            targets = [path]
        for target in targets:
            if target.name == "renamed_names.json":
                continue
            if convert_file(target, args.check):
                changed.append(target)

    add_field_renames()
    for directory in args.code:
        root = Path(directory)
        for target in sorted(root.rglob("*")) if root.is_dir() else [root]:
            if target.suffix not in (".h", ".cpp", ".py", ".md", ".txt", ".cmake", ".dict") or not target.is_file():
                continue
            if target.resolve() == Path(__file__).resolve():
                continue
            text = target.read_text()
            new = rename_code(text)
            if new != text:
                changed.append(target)
                if not args.check:
                    target.write_text(new)

    for target in changed:
        print(("would change " if args.check else "changed ") + str(target))
    return 1 if args.check and changed else 0


if __name__ == "__main__":
    sys.exit(main())
