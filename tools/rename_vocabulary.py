#!/usr/bin/env python3
"""Converts scene, prefab, level and config files written with the engine's former names to its current ones.

    tools/rename_vocabulary.py FILE...      convert these JSON files in place
    tools/rename_vocabulary.py --check FILE...
                                            list what would change, change nothing (exit 1 if anything would)

The table of names is assets/config/renamed_names.json, which `mallcart validate` reads too. A component
type, field, enumerated value or call target is renamed only where it means the engine's concept: fields
are looked up under their component's type, values under their field, operations under the component the
call names. Files that are not valid JSON (fuzz seeds that are broken on purpose) are left as they are.
"""
import argparse
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TABLE = json.loads((ROOT / "assets/config/renamed_names.json").read_text())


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

    for target in changed:
        print(("would change " if args.check else "changed ") + str(target))
    return 1 if args.check and changed else 0


if __name__ == "__main__":
    sys.exit(main())
