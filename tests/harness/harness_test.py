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

    def test_malformed_lines_are_answered_in_order_and_the_harness_goes_on(self):
        deep = '{"cmd": "nolt_game_status", "id": 9, "args": {"a": ' + "[" * 100000 + "]" * 100000 + "}}"
        lines = ["not json", '{"cmd": 5, "id": "five"}', "", "   ", deep, '[{"cmd": "nolt_game_status"}]',
                 '{"cmd": "nolt_game_status", "cmd": "nolt_game_status"}', "x" * (16 * 1024 * 1024 + 1),
                 '{"cmd": "nolt_queue_status", "id": {"n": [1, 2]}}']
        with tempfile.TemporaryDirectory() as data:
            done = subprocess.run([HARNESS, "--data-dir", data], input="\n".join(lines).encode() + b"\n",
                                  capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        answers = [json.loads(line) for line in done.stdout.decode().splitlines()]
        self.assertEqual(len(answers), len(lines))
        prefix = "invalid command envelope: "
        errors = [a["err"] for a in answers[:-1]]
        self.assertTrue(all(e.startswith(prefix) for e in errors), errors)
        self.assertTrue(errors[0].startswith(prefix + "syntax error"), errors[0])
        self.assertEqual(answers[1], {"id": "five", "err": prefix + '"cmd" must be the command\'s name as a string'})
        self.assertEqual(errors[2:4], [prefix + "empty"] * 2)
        self.assertTrue(errors[4].startswith(prefix + "recursion limit exceeded at line 1 column"), errors[4])
        self.assertEqual(errors[5], prefix + "not a JSON object")
        self.assertTrue(errors[6].startswith(prefix + 'duplicate key "cmd"'), errors[6])
        self.assertEqual(errors[7], prefix + "larger than 16777216 bytes")
        self.assertEqual(answers[-1], {"id": {"n": [1, 2]}, "ok": []})

    def test_arguments_that_are_no_object_are_refused_alike(self):
        cases = [("nolt_game_status", []), ("nolt_java_status", None), ("nolt_world_backup_list", "x"),
                 ("nolt_queue_cancel", 7)]
        answers = run_harness([{"cmd": name, "args": args, "id": i} for i, (name, args) in enumerate(cases)])
        by_id = {a["id"]: a for a in answers}
        for i, (name, _) in enumerate(cases):
            self.assertEqual(by_id[i]["err"], f"invalid args for command `{name}`: the arguments must be a JSON object")

    def test_long_command_names_are_cut_in_the_answer(self):
        for name in ["nolt_" + "x" * 10000, "nolt_" + "ż" * 5000]:
            with self.subTest(name=name[:8]):
                answer = run_harness([{"cmd": name}])[0]["err"]
                self.assertTrue(answer.startswith("Command " + name[:20]), answer[:80])
                self.assertNotIn("\ufffd", answer)
                self.assertTrue(answer.endswith("… not allowed by ACL"), answer[-40:])
                self.assertLessEqual(len(answer.encode()), 120)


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
        key = {"X-Nolt-Key": quote(self.key, safe=""), "Content-Type": "application/json"}
        deep = b'{"cmd": "nolt_queue_status", "args": {"a": ' + b"[" * 100000 + b"]" * 100000 + b"}}"
        for body, error in [(b"[]", "not a JSON object"), (b"", "empty"), (b'{"args": {}}', None),
                            (deep, "recursion limit exceeded at line 1 column")]:
            with self.subTest(body=body[:20]):
                status, _, text = self.request("/invoke", body, key)
                self.assertEqual(status, 400)
                self.assertTrue(json.loads(text)["err"].startswith("invalid command envelope: " + (error or "")), text)
        status, _, _ = self.request("/invoke", b" " * (16 * 1024 * 1024 + 1), key)
        self.assertEqual(status, 413)
        status, _, text = self.invoke("nolt_queue_status")
        self.assertEqual((status, json.loads(text)), (200, {"ok": []}), "the bridge still answers")


if __name__ == "__main__":
    HARNESS = sys.argv.pop(1)
    unittest.main(verbosity=2)
