#!/usr/bin/env python3
"""End-to-end checks of the command path through nolt-harness: its standard
input protocol and its HTTP bridge. Usage: harness_test.py PATH_TO_HARNESS"""
import json
import os
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request
from urllib.parse import quote

HARNESS = None
QUEUE_BUSY = "Poczekaj na zakończenie kolejki pobierania."


def run_harness(requests, *extra):
    with tempfile.TemporaryDirectory() as data:
        lines = "".join(json.dumps(r) + "\n" for r in requests)
        done = subprocess.run([HARNESS, "--data-dir", data, *extra], input=lines.encode(),
                              capture_output=True, timeout=60)
        if done.returncode != 0:
            raise AssertionError(f"harness exited {done.returncode}: {done.stderr.decode()}")
        return [json.loads(line) for line in done.stdout.decode().splitlines()]


class StandardInput(unittest.TestCase):
    def by_id(self, requests):
        answers = run_harness(requests)
        ids = [a.get("id") for a in answers]
        self.assertEqual(sorted(ids, key=str), sorted([r["id"] for r in requests], key=str), "one answer per request")
        return {a["id"]: a for a in answers}

    def test_answers_and_refusals(self):
        cases = [
            ({"cmd": "nolt_game_status", "args": {"extra": 1}},
             {"ok": {"state": "idle", "instance": None, "exitCode": None, "preparationMs": None,
                     "startedAt": None, "playedMs": None}}),
            ({"cmd": "nolt_forge_catalog"}, {"err": "Command nolt_forge_catalog not allowed by ACL"}),
            ({"cmd": "NOLT_GAME_STATUS"}, {"err": "Command NOLT_GAME_STATUS not allowed by ACL"}),
            ({"cmd": "core:window|set_fullscreen"}, {"err": "Command core:window|set_fullscreen not allowed by ACL"}),
            ({"cmd": "core:window|is_fullscreen"}, {"err": "Command core:window|is_fullscreen not found"}),
            ({"cmd": "nolt_pack_progress"},
             {"ok": {"state": "", "done": 0, "total": 0, "verifiedBytes": 0, "message": ""}}),
            ({"cmd": "nolt_game_launch", "args": {"id": "a"}},
             {"err": "invalid args `allowMods` for command `nolt_game_launch`: "
                     "command nolt_game_launch missing required key allowMods"}),
            ({"cmd": "nolt_world_backup_verify", "args": {"id": "a", "backup": 5}},
             {"err": "invalid args `backup` for command `nolt_world_backup_verify`: "
                     "invalid type: integer `5`, expected a string"}),
        ]
        requests = [dict(request, id=i) for i, (request, _) in enumerate(cases)]
        answers = self.by_id(requests)
        for i, (_, expected) in enumerate(cases):
            with self.subTest(request=requests[i]):
                answer = dict(answers[i])
                del answer["id"]
                self.assertEqual(answer, expected)

    def test_record_keys_keep_their_order(self):
        answer = run_harness([{"cmd": "nolt_account_status"}])[0]
        self.assertEqual(list(answer["ok"]), ["signedIn", "name", "busy", "canRenew", "remembered", "vaultState"])

    def test_many_calls_in_flight_are_each_answered_once(self):
        # Status reads answer on the calling thread; the asynchronous ones with
        # missing arguments answer from their tasks on the pool.
        names = ["nolt_queue_status", "nolt_pack_search", "nolt_world_backup_list", "nolt_game_status", "nolt_discord_status"]
        requests = [{"cmd": names[i % len(names)], "args": {}, "id": i} for i in range(300)]
        self.by_id(requests)

    def test_queue_hold_requests(self):
        steps = ["harness:hold-download-queue", "harness:hold-download-queue", "harness:release-download-queue",
                 "harness:hold-download-queue"]
        answers = run_harness([{"cmd": s} for s in steps])
        self.assertEqual(answers, [{"ok": None}, {"err": QUEUE_BUSY}, {"ok": None}, {"ok": None}])

    def test_malformed_line_is_answered(self):
        with tempfile.TemporaryDirectory() as data:
            done = subprocess.run([HARNESS, "--data-dir", data], input=b'not json\n{"cmd": 5}\n',
                                  capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(len(done.stdout.decode().splitlines()), 2)


class Bridge(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data = tempfile.TemporaryDirectory()
        cls.pages = tempfile.TemporaryDirectory()
        with open(os.path.join(cls.pages.name, "index.html"), "w") as f:
            f.write("<!doctype html><title>page</title>")
        os.mkdir(os.path.join(cls.pages.name, "assets"))
        with open(os.path.join(cls.pages.name, "assets", "app.js"), "w") as f:
            f.write("console.log(1)")
        cls.process = subprocess.Popen([HARNESS, "--data-dir", cls.data.name, "--http", "0", "--page-dir", cls.pages.name],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        first = json.loads(cls.process.stdout.readline())
        cls.url, cls.key = first["bridge"], first["key"]

    @classmethod
    def tearDownClass(cls):
        cls.process.stdin.close()
        cls.process.wait(timeout=30)
        cls.process.stdout.close()
        cls.data.cleanup()
        cls.pages.cleanup()

    def request(self, path, body=None, headers=None):
        req = urllib.request.Request(self.url + path, data=body, headers=headers or {})
        try:
            with urllib.request.urlopen(req, timeout=30) as response:
                return response.status, response.headers, response.read().decode()
        except urllib.error.HTTPError as e:
            return e.code, e.headers, e.read().decode()

    def invoke(self, command, args=None, key=None, headers=None):
        body = json.dumps({"cmd": command, "args": args or {}}).encode()
        all_headers = {"X-Nolt-Key": quote(self.key if key is None else key, safe=""), "Content-Type": "application/json"}
        all_headers.update(headers or {})
        return self.request("/invoke", body, all_headers)

    def test_key_is_twenty_z85_characters(self):
        alphabet = set("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#")
        self.assertEqual(len(self.key), 20)
        self.assertTrue(set(self.key) <= alphabet)

    def test_invoke(self):
        status, _, text = self.invoke("nolt_queue_status")
        self.assertEqual((status, json.loads(text)), (200, {"ok": []}))
        _, _, text = self.invoke("nolt_queue_cancel", {"id": 4294967296})
        self.assertIn("invalid args `id` for command `nolt_queue_cancel`", json.loads(text)["err"])

    def test_wrong_or_missing_key(self):
        for key in ["", "x" * 20, self.key[:-1]]:
            with self.subTest(key=key):
                status, _, text = self.invoke("nolt_queue_status", key=key)
                self.assertEqual((status, json.loads(text)), (200, {"err": "Invalid invoke key"}))
        status, _, text = self.invoke("harness:hold-download-queue", key="wrong")
        self.assertEqual(json.loads(text), {"err": "Invalid invoke key"})

    def test_origins(self):
        status, _, _ = self.invoke("nolt_queue_status", headers={"Origin": self.url})
        self.assertEqual(status, 200)
        for origin in ["http://localhost:1", "null", "nolt://localhost", self.url + "0"]:
            with self.subTest(origin=origin):
                status, _, _ = self.invoke("nolt_queue_status", headers={"Origin": origin})
                self.assertEqual(status, 403)

    def test_bridge_script_needs_the_key(self):
        status, _, _ = self.request("/nolt-bridge.js")
        self.assertEqual(status, 403)
        status, headers, text = self.request("/nolt-bridge.js", headers={"X-Nolt-Key": quote(self.key, safe="")})
        self.assertEqual(status, 200)
        self.assertIn("__NOLT_SHELL__", text)
        self.assertIn(json.dumps(self.key), text)

    def test_page_files(self):
        status, headers, text = self.request("/assets/app.js")
        self.assertEqual((status, text), (200, "console.log(1)"))
        self.assertTrue(headers["Content-Type"].startswith("text/javascript"))
        for path in ["/", "/index", "/instances/some/page"]:
            with self.subTest(path=path):
                status, headers, text = self.request(path)
                self.assertEqual(status, 200)
                self.assertIn("<title>page</title>", text)

    def test_without_a_page_folder_the_embedded_table_answers_if_linked(self):
        with tempfile.TemporaryDirectory() as data:
            process = subprocess.Popen([HARNESS, "--data-dir", data, "--http", "0"], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE)
            try:
                url = json.loads(process.stdout.readline())["bridge"]
                try:
                    with urllib.request.urlopen(url + "/some/page", timeout=30) as response:
                        self.assertTrue(response.headers["Content-Type"].startswith("text/html"))
                        self.assertIn("Content-Security-Policy", response.headers)
                except urllib.error.HTTPError as e:
                    self.assertEqual(e.code, 404, "a build without the table has no pages")
            finally:
                process.stdin.close()
                process.wait(timeout=30)
                process.stdout.close()

    def test_malformed_body(self):
        status, _, _ = self.request("/invoke", b"[]", {"X-Nolt-Key": quote(self.key, safe="")})
        self.assertEqual(status, 400)


if __name__ == "__main__":
    HARNESS = sys.argv.pop(1)
    unittest.main(verbosity=2)
