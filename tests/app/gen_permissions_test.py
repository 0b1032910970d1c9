#!/usr/bin/env python3
"""The permission table generator stops the build on inputs it cannot trust.
Usage: gen_permissions_test.py PATH_TO_gen_permissions.py"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = None

CAPABILITY = {"identifier": "c", "description": "d", "local": True, "windows": ["main"],
              "permissions": ["core:default", "allow-nolt-a"]}
APP = {"key": "__app-acl__", "commands": ["nolt_a", "nolt_b"]}
CORE = {"key": "core", "default": ["core:window:default"]}
WINDOW = {"key": "core:window", "commands": ["is_fullscreen", "set_fullscreen"], "default": ["allow-is-fullscreen"]}


def generate(capability=CAPABILITY, manifests=(APP, CORE, WINDOW), raw=None):
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for i, manifest in enumerate(manifests):
            path = os.path.join(folder, f"m{i}.json")
            with open(path, "w") as f:
                f.write(raw if raw is not None and i == 0 else json.dumps(manifest))
            paths.append(path)
        cap = os.path.join(folder, "cap.json")
        with open(cap, "w") as f:
            json.dump(capability, f)
        out = os.path.join(folder, "out.cpp")
        done = subprocess.run([sys.executable, GENERATOR, "--capability", cap, "--manifests", *paths, "--out", out],
                              capture_output=True, text=True)
        text = ""
        if os.path.exists(out):
            with open(out) as f:
                text = f.read()
        return done.returncode, done.stderr, text


class Generator(unittest.TestCase):
    def test_good_inputs(self):
        code, err, text = generate()
        self.assertEqual(code, 0, err)
        self.assertIn('"core:window|is_fullscreen"', text)
        self.assertIn('"nolt_a"', text)
        self.assertNotIn('"core:window|set_fullscreen", k', text)
        self.assertEqual(generate()[2], text, "the output is deterministic")

    def test_refusals(self):
        cases = {
            "unknown permission": dict(capability=dict(CAPABILITY, permissions=["allow-nolt-c"])),
            "unknown manifest": dict(capability=dict(CAPABILITY, permissions=["core:tray:default"])),
            "bad default member": dict(manifests=(APP, CORE, dict(WINDOW, default=["allow-nothing"]))),
            "set cycle": dict(manifests=(APP, {"key": "core", "default": ["core:default"]}, WINDOW)),
            "no program manifest": dict(manifests=(CORE, WINDOW)),
            "manifest twice": dict(manifests=(APP, CORE, WINDOW, WINDOW)),
            "granted twice": dict(capability=dict(CAPABILITY, permissions=["allow-nolt-a", "allow-nolt-a"])),
            "two commands in one permission": dict(manifests=(
                dict(APP, permissions=[{"identifier": "allow-both", "allow": ["x", "y"]}]), CORE, WINDOW)),
            "permission declared twice": dict(manifests=(
                dict(APP, permissions=[{"identifier": "allow-nolt-a", "allow": ["nolt_a"]}]), CORE, WINDOW)),
            "duplicate JSON key": dict(raw='{"key": "__app-acl__", "commands": [], "commands": ["nolt_a"]}'),
            "bad scope entry": dict(manifests=(
                dict(APP, permissions=[{"identifier": "allow-urls", "scope": {"allow": ["https://*"]}}]), CORE, WINDOW)),
        }
        for name, arguments in cases.items():
            with self.subTest(name):
                code, err, _ = generate(**arguments)
                self.assertEqual(code, 1)
                self.assertTrue(err.startswith("gen_permissions: "), err)


if __name__ == "__main__":
    GENERATOR = sys.argv.pop(1)
    unittest.main(verbosity=2)
