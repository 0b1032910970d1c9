#!/usr/bin/env python3
"""Builds the command permission tables of the program from its capability and
permission manifests, and writes them as constant C++ data.

    gen_permissions.py --capability capabilities/nolt-main.json \
        --manifests permissions/app.json permissions/opener.json permissions/core/*.json \
        --out generated/app/permission_tables.cpp

A manifest is a JSON object with "key" (the program's own is "__app-acl__"),
optionally "commands" (each gets "allow-<name>" and "deny-<name>", underscores
written as dashes, allowing or denying exactly that command), optionally
"permissions" (explicit ones: "identifier", "allow", "deny", "scope"), and
optionally "default" (the manifest's default set: identifiers of its own
permissions, or "<manifest key>:<permission or set>" of another manifest).

A capability reference "X" names a permission of the program's manifest;
"<key>:X" names permission or set X of manifest <key> ("core:default" is the
default set of "core"). Every reference must resolve, or the build stops.
"""
import argparse
import json
import sys

APP_KEY = "__app-acl__"


class Failure(Exception):
    pass


def dashed(command):
    return command.replace("_", "-")


def load_json(path):
    with open(path, encoding="utf-8") as f:
        try:
            return json.load(f, object_pairs_hook=refuse_duplicates)
        except json.JSONDecodeError as e:
            raise Failure(f"{path}: {e}")


def refuse_duplicates(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise Failure(f"duplicate key {key!r}")
        seen[key] = value
    return seen


def string_list(value, what):
    if not isinstance(value, list) or not all(isinstance(v, str) for v in value):
        raise Failure(f"{what} must be a list of strings")
    return value


def read_manifest(path):
    doc = load_json(path)
    key = doc.get("key")
    if not isinstance(key, str) or not key:
        raise Failure(f"{path}: manifest without a key")
    permissions = {}

    def add(identifier, allow, deny, scope_urls):
        if identifier in permissions:
            raise Failure(f"{path}: permission {identifier!r} declared twice")
        permissions[identifier] = {"allow": allow, "deny": deny, "scope": scope_urls}

    for command in string_list(doc.get("commands", []), f"{path}: commands"):
        add("allow-" + dashed(command), [command], [], [])
        add("deny-" + dashed(command), [], [command], [])
    for entry in doc.get("permissions", []):
        scope = entry.get("scope", {}).get("allow", [])
        urls = [s["url"] for s in scope if isinstance(s, dict) and isinstance(s.get("url"), str)]
        if len(urls) != len(scope):
            raise Failure(f"{path}: a scope entry of {entry.get('identifier')!r} is not {{\"url\": text}}")
        add(entry["identifier"], string_list(entry.get("allow", []), f"{path}: allow"),
            string_list(entry.get("deny", []), f"{path}: deny"), urls)
    default = string_list(doc.get("default", []), f"{path}: default")
    return key, {"permissions": permissions, "default": default}


def split_reference(reference, home):
    """(manifest key, local name) of a reference made inside manifest `home`."""
    if ":" not in reference:
        return home, reference
    key, _, name = reference.rpartition(":")
    return key, name


def expand(manifests, key, name, path=()):
    """(allowed, denied) commands, as (manifest key, command), of permission or set `name` of `key`."""
    if (key, name) in path:
        raise Failure(f"permission set cycle through {key}:{name}")
    manifest = manifests.get(key)
    if manifest is None:
        raise Failure(f"unknown manifest {key!r}")
    if name in manifest["permissions"]:
        permission = manifest["permissions"][name]
        return [(key, c) for c in permission["allow"]], [(key, c) for c in permission["deny"]]
    if name == "default":
        allowed, denied = [], []
        for member in manifest["default"]:
            member_key, member_name = split_reference(member, key)
            more_allowed, more_denied = expand(manifests, member_key, member_name, path + ((key, name),))
            allowed += more_allowed
            denied += more_denied
        return allowed, denied
    raise Failure(f"unknown permission {key}:{name}")


def resolved_name(key, command):
    return command if key == APP_KEY else f"{key}|{command}"


def build(capability, manifests):
    for field in ("identifier", "description"):
        if not isinstance(capability.get(field), str):
            raise Failure(f"capability without {field}")
    if APP_KEY not in manifests:
        raise Failure("no manifest for the program's own commands")
    for key, manifest in manifests.items():
        for identifier, permission in manifest["permissions"].items():
            if identifier.startswith(("allow-", "deny-")) and not manifest_allows_scope_only(permission):
                if len(permission["allow"]) + len(permission["deny"]) != 1:
                    raise Failure(f"{key}:{identifier} must name exactly one command")
        for member in manifest["default"]:
            member_key, member_name = split_reference(member, key)
            expand(manifests, member_key, member_name)
    allowed, denied = [], []
    for reference in string_list(capability.get("permissions"), "capability permissions"):
        key, name = split_reference(reference, APP_KEY)
        more_allowed, more_denied = expand(manifests, key, name)
        allowed += more_allowed
        denied += more_denied
    allowed_names = [resolved_name(k, c) for k, c in allowed]
    if len(set(allowed_names)) != len(allowed_names):
        raise Failure("a command is granted twice")
    return sorted(allowed_names), sorted({resolved_name(k, c) for k, c in denied})


def manifest_allows_scope_only(permission):
    return not permission["allow"] and not permission["deny"] and permission["scope"]


def cpp_string(text):
    return json.dumps(text, ensure_ascii=False)


class Writer:
    def __init__(self):
        self.lines = []
        self.count = 0

    def array(self, values, kind="std::string_view"):
        if not values:
            return "{}"
        self.count += 1
        name = f"k{self.count}"
        self.lines.append(f"constexpr {kind} {name}[] = {{{', '.join(values)}}};")
        return name

    def strings(self, values):
        return self.array([cpp_string(v) for v in values])


def render(capability, manifests, allowed, denied):
    w = Writer()
    manifest_items = []
    for key in sorted(manifests):
        manifest = manifests[key]
        permissions = []
        for identifier in sorted(manifest["permissions"]):
            p = manifest["permissions"][identifier]
            permissions.append(f"{{{cpp_string(identifier)}, {w.strings(p['allow'])}, "
                               f"{w.strings(p['deny'])}, {w.strings(p['scope'])}}}")
        manifest_items.append(f"{{{cpp_string(key)}, {w.strings(manifest['default'])}, "
                              f"{w.array(permissions, 'Permission')}}}")
    manifests_name = w.array(manifest_items, "PermissionManifest")
    windows = w.strings(capability.get("windows", []))
    webviews = w.strings(capability.get("webviews", []))
    remote = w.strings(capability.get("remote", {}).get("urls", []))
    entry = w.array([f"{{{windows}, {webviews}, {'true' if capability.get('local') else 'false'}}}"], "ResolvedEntry")
    allowed_name = w.array([f"{{{cpp_string(n)}, {entry}}}" for n in allowed], "ResolvedCommand")
    denied_name = w.array([f"{{{cpp_string(n)}, {entry}}}" for n in denied], "ResolvedCommand")
    permissions = w.strings(capability["permissions"])
    out = [
        "// Generated by tools/gen_permissions.py from capabilities/ and permissions/. Do not edit.",
        '#include "app/permissions.hpp"',
        "",
        "namespace nolt::app {",
        "namespace {",
        "",
        *w.lines,
        "",
        "constexpr PermissionTables kTables{",
        f"    Capability{{{cpp_string(capability['identifier'])}, {cpp_string(capability['description'])},",
        f"               {'true' if capability.get('local') else 'false'}, {remote}, {windows}, {webviews}, {permissions}}},",
        f"    {manifests_name}, {allowed_name}, {denied_name}, true}};",
        "",
        "}  // namespace",
        "",
        "const PermissionTables& permission_tables() { return kTables; }",
        "",
        "}  // namespace nolt::app",
        "",
    ]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--capability", required=True)
    parser.add_argument("--manifests", nargs="+", required=True)
    parser.add_argument("--out", required=True)
    options = parser.parse_args()
    try:
        capability = load_json(options.capability)
        manifests = {}
        for path in options.manifests:
            key, manifest = read_manifest(path)
            if key in manifests:
                raise Failure(f"{path}: manifest {key!r} given twice")
            manifests[key] = manifest
        allowed, denied = build(capability, manifests)
        text = render(capability, manifests, allowed, denied)
    except (Failure, KeyError, OSError) as e:
        print(f"gen_permissions: {e}", file=sys.stderr)
        return 1
    try:
        with open(options.out, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(options.out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
