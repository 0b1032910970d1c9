#!/usr/bin/env python3
"""Real-window tests of NOLT Client.

Each scenario runs the program (a test build) on an X server of its own with a
window manager, in a home and data folder of its own, and drives the window
through WebKitWebDriver attached to the program's automation endpoint.

    window_test.py --program build/dev/nolt-client --artifacts build/dev/artifacts SCENARIO

Exit status: 0 passed, 1 failed, 77 skipped (a needed tool is missing).
"""
import argparse
import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
import zlib
from pathlib import Path

SKIPPED = 77
PAGE_URL = "nolt://localhost/index.html"
SCREEN = (1600, 1000)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=30.0, interval=0.1):
    """The first truthy answer of probe(), or a failure naming `what`."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        try:
            last = probe()
            if last:
                return last
        except (OSError, urllib.error.URLError, DriverError) as error:
            last = error
        time.sleep(interval)
    raise Failure(f"timed out waiting for {what} (last: {last!r})")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def png_rgb(width, height, rows):
    """A PNG file of 8-bit RGB rows."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def capture_screen(display_name):
    """The whole X screen as a PNG, read with the X protocol's GetImage over
    the display's local socket (the test server takes unauthenticated local
    clients), so the picture shows the window frame and icon too."""
    number = display_name.lstrip(":").split(".")[0]
    with socket.socket(socket.AF_UNIX) as x:
        x.connect(f"/tmp/.X11-unix/X{number}")

        def read(count):
            data = b""
            while len(data) < count:
                chunk = x.recv(count - len(data))
                if not chunk:
                    raise Failure("the X server closed the connection")
                data += chunk
            return data

        x.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        status, _, _, _, extra = struct.unpack("<BBHHH", read(8))
        setup = read(extra * 4)
        if status != 1:
            raise Failure("the X server refused the connection")
        vendor_length, = struct.unpack_from("<H", setup, 16)
        screens_at = 32 + (vendor_length + 3) // 4 * 4 + 8 * setup[21]
        root, = struct.unpack_from("<I", setup, screens_at)
        width, height = struct.unpack_from("<HH", setup, screens_at + 20)
        depth = setup[screens_at + 38]
        if depth != 24:
            raise Failure(f"unexpected screen depth {depth}")
        # GetImage, ZPixmap, the whole root window, all planes.
        x.sendall(struct.pack("<BBHIhhHHI", 73, 2, 5, root, 0, 0, width, height, 0xFFFFFFFF))
        kind, _, _, length = struct.unpack("<BBHI", read(8))
        if kind != 1:
            raise Failure("the X server did not send the screen")
        read(24)
        pixels = read(length * 4)
    stride = width * 4
    rows = []
    for y in range(height):
        line = pixels[y * stride:(y + 1) * stride]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(bytes(rgb))
    return png_rgb(width, height, rows)


class Display:
    """An Xvfb server and openbox on it, ended with the scenario."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.manager = subprocess.Popen(["openbox", "--sm-disable"], env={**os.environ, "DISPLAY": self.name},
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A window manager that has taken over marks the root window with its check window.
        wait_for("openbox to manage the screen", self.managed, timeout=30)
        return self

    def managed(self):
        if self.manager.poll() is not None:
            raise Failure(f"openbox ended with {self.manager.returncode}")
        answer = subprocess.run(["xprop", "-display", self.name, "-root", "_NET_SUPPORTING_WM_CHECK"],
                                capture_output=True, text=True)
        return answer.returncode == 0 and "window id #" in answer.stdout

    def __exit__(self, *exc):
        for process in (self.manager, self.server):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()


class Program:
    """One run of the program, with automation allowed."""

    def __init__(self, binary, display, home, extra_args=()):
        self.home = Path(home)
        self.inspector_port = free_port()
        self.log_dir = Path(tempfile.mkdtemp(dir=home, prefix="run-"))
        env = {key: value for key, value in os.environ.items() if not key.startswith(("XDG_", "WEBKIT_"))}
        env.update({
            "DISPLAY": display.name,
            "GDK_BACKEND": "x11",
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "NO_AT_BRIDGE": "1",
            "WEBKIT_INSPECTOR_SERVER": f"127.0.0.1:{self.inspector_port}",
        })
        self.stdout = open(self.log_dir / "stdout", "wb")
        self.stderr = open(self.log_dir / "stderr", "wb")
        self.process = subprocess.Popen([str(binary), "--automation", "--data-dir", str(self.home / "data"),
                                         *extra_args], env=env, stdout=self.stdout, stderr=self.stderr)

    def wait(self, timeout=15.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {timeout} s")

    def stderr_text(self):
        # Once the run is stopped its files are closed; what it wrote is on disk.
        if not self.stderr.closed:
            self.stderr.flush()
        return (self.log_dir / "stderr").read_text(errors="replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stdout.close()
        self.stderr.close()


class DriverError(Exception):
    pass


class Driver:
    """WebKitWebDriver attached to a running program, and one session on it."""

    def __init__(self, program):
        self.port = free_port()
        self.process = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}", f"--target=127.0.0.1:{program.inspector_port}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("WebKitWebDriver", lambda: self.call("GET", "/status", session=False).get("ready"))
        # The program's automation endpoint opens with its web context.
        value = wait_for("a session on the program", lambda: self.call(
            "POST", "/session", {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {}}}}, session=False))
        self.session = value["sessionId"]

    def call(self, method, path, body=None, session=True):
        url = f"http://127.0.0.1:{self.port}" + (f"/session/{self.session}" if session else "") + path
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(url, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            raise DriverError(f"{method} {path}: {error.code} {error.read()[:400]!r}") from None

    def run(self, script, *args):
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        return self.call("POST", "/execute/async", {"script": script, "args": list(args)})

    def invoke(self, command, args=None):
        """[kind, value] of the page's invoke call: kind is "ok", or "err" with the rejection's type."""
        return self.run_async("""
            const done = arguments[arguments.length - 1];
            window.__NOLT_SHELL__.invoke(arguments[0], arguments[1]).then(
                (value) => done(['ok', value]),
                (error) => done(['err', typeof error, String(error)]));""", command, args or {})

    def page_ready(self):
        return self.run("return document.readyState === 'complete' && location.href") == PAGE_URL

    def close_window(self):
        try:
            self.call("DELETE", "/window")
        except (DriverError, urllib.error.URLError, ConnectionError):
            pass  # the program may end before it answers

    def quit(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()


# ---------------------------------------------------------------- scenarios


def scenario_page_policy(context):
    """The page comes from the embedded table under its policy; an inline script is blocked."""
    program, driver = context.start()
    check(driver.call("GET", "/title") == "NOLT Client", "the page title")
    check(driver.run("return window.isSecureContext && typeof crypto.randomUUID === 'function'"),
          "the page is a secure context")
    headers = driver.run_async("""
        const done = arguments[arguments.length - 1];
        Promise.all(['/', '/no/such/page', document.querySelector('script[type=module]').src].map(
            (u) => fetch(u).then((r) => [r.headers.get('content-type'), r.headers.get('content-security-policy')])))
          .then(done, (e) => done(String(e)));""")
    check(isinstance(headers, list), f"the page's own files can be fetched: {headers}")
    for content_type, policy in headers[:2]:
        check(content_type.startswith("text/html"), f"the start page's content type: {content_type}")
        check(policy and "script-src 'self' 'sha256-" in policy and "frame-ancestors 'none'" in policy,
              f"the start page's policy: {policy}")
    check(headers[2][0].startswith("text/javascript") and headers[2][1] is None,
          f"the script comes without a policy: {headers[2]}")
    blocked = driver.run_async("""
        const done = arguments[arguments.length - 1];
        // An inline script runs as it is inserted; a refused one reports a violation.
        document.addEventListener('securitypolicyviolation',
            (e) => done([window.__inlineRan === undefined, e.violatedDirective]), {once: true});
        const s = document.createElement('script');
        s.textContent = 'window.__inlineRan = true;';
        document.head.appendChild(s);
        if (window.__inlineRan !== undefined) done([false, null]);""")
    check(blocked[0], "an inline script ran despite the policy")
    check(blocked[1] and blocked[1].startswith("script-src"), f"the policy reported the inline script: {blocked}")
    outside = driver.run_async("""
        const done = arguments[arguments.length - 1];
        fetch('https://example.com/').then(() => done('fetched'), (e) => done('blocked'));""")
    check(outside == "blocked", "a request to an outside host passed the policy")

    rect = driver.call("GET", "/window/rect")
    check((rect["width"], rect["height"]) == (1280, 800), f"the window opens at 1280 x 800: {rect}")
    context.screenshot(driver)
    # The driver answers once the window has taken its new size.
    small = driver.call("POST", "/window/rect", {"width": 400, "height": 300})
    check(small["width"] >= 850 and small["height"] >= 600, f"the window stays at least 850 x 600: {small}")
    now = driver.call("GET", "/window/rect")
    check((now["width"], now["height"]) == (small["width"], small["height"]), f"the window's size: {now}")

    driver.close_window()
    check(program.wait() == 0, "closing the window ends the program with 0")
    check("NOLT window icon:" not in program.stderr_text(), "the window icon could not be set")


def scenario_invoke(context):
    """Commands round-trip through the real channel; a wrong or missing key is refused."""
    program, driver = context.start()
    kind, *rest = driver.invoke("nolt_install_status")
    check(kind == "ok" and isinstance(rest[0], dict) and "state" in rest[0],
          f"a status command answers its record: {[kind, *rest]}")
    kind, *rest = driver.invoke("nolt_no_such_command")
    check([kind, *rest] == ["err", "string", "Command nolt_no_such_command not allowed by ACL"],
          f"an unknown command is refused with a plain string: {[kind, *rest]}")
    kind, *rest = driver.invoke("nolt_queue_cancel", {"id": "seven"})
    check(kind == "err" and rest[0] == "string" and rest[1].startswith("invalid args `id` for command `nolt_queue_cancel`"),
          f"a bad argument is refused with the decoder's text: {[kind, *rest]}")

    # The channel keeps the handler and the JSON reader it found at document
    # start: a page that replaces them later cannot answer in the core's place.
    kept = driver.run_async("""
        const done = arguments[arguments.length - 1];
        const handler = window.webkit.messageHandlers.nolt;
        const parse = JSON.parse;
        const post = handler.postMessage;
        const restore = () => { JSON.parse = parse; handler.postMessage = post; };
        handler.postMessage = () => Promise.resolve('{"ok":"forged"}');
        JSON.parse = () => ({ ok: 'forged' });
        window.__NOLT_SHELL__.invoke('nolt_install_status').then(
            (v) => { restore(); done(v !== null && typeof v === 'object' ? typeof v.state : String(v)); },
            (e) => { restore(); done('rejected ' + e); });""")
    check(kept == "string", f"invoke answers through the handler it kept: {kept!r}")
    # The channel's script, with the key, is no part of the document, and leaves
    # nothing on the window but the channel itself.
    exposed = driver.run("""
        return [Object.getOwnPropertyNames(window).filter((n) => /nolt|^_*(invoke_?)?key_*$/i.test(n)),
                document.documentElement.outerHTML.includes('__NOLT_SHELL__')];""")
    check(exposed == [["__NOLT_SHELL__"], False], f"the channel's script shows on the page: {exposed}")

    for message in ({"key": "0000000000000000000a", "cmd": "nolt_install_status", "args": {}},
                    {"cmd": "nolt_install_status", "args": {}}):
        answer = driver.run_async("""
            const done = arguments[arguments.length - 1];
            window.webkit.messageHandlers.nolt.postMessage(arguments[0]).then(done, (e) => done('rejected ' + e));""",
                                  message)
        check(json.loads(answer) == {"err": "Invalid invoke key"}, f"a message without the run's key: {answer}")

    # Messages the page's own script never sends: nested far past the cap
    # (WebKit itself drops messages nested much deeper), arguments that are no
    # object, no name. Each is answered and the channel goes on.
    odd = driver.run_async("""
        const done = arguments[arguments.length - 1];
        let deep = [];
        for (let i = 0; i < 10000; i++) deep = [deep];
        const post = (m) => window.webkit.messageHandlers.nolt.postMessage(m).then(
            (t) => JSON.parse(t), (e) => 'rejected ' + e);
        Promise.all([
            window.__NOLT_SHELL__.invoke('nolt_install_status', { deep }).then((v) => 'ok', (e) => e),
            window.__NOLT_SHELL__.invoke('nolt_install_status', []).then((v) => 'ok', (e) => e),
            post({ args: {} }),
            window.__NOLT_SHELL__.invoke('nolt_install_status').then((v) => typeof v.state, (e) => e),
        ]).then(done, (e) => done(String(e)));""")
    check(isinstance(odd, list) and len(odd) == 4, f"odd messages are answered: {odd}")
    check(isinstance(odd[0], str) and odd[0].startswith("invalid command envelope: recursion limit exceeded"),
          f"a message nested 10,000 deep is refused by the depth cap: {odd[0]!r}")
    check(odd[1] == "invalid args for command `nolt_install_status`: the arguments must be a JSON object",
          f"arguments that are no object: {odd[1]!r}")
    check(odd[2] == {"err": "invalid command envelope: \"cmd\" must be the command's name as a string"},
          f"a message without a name: {odd[2]!r}")
    check(odd[3] == "string", f"the channel answers after them: {odd[3]!r}")

    shape = driver.run("""
        const shell = window.__NOLT_SHELL__;
        try { window.__NOLT_SHELL__ = null; } catch (e) {}
        try { shell.invoke = null; } catch (e) {}
        return [Object.getOwnPropertyNames(shell), window.__NOLT_SHELL__ === shell, typeof shell.invoke];""")
    check(shape == [["invoke"], True, "function"], f"the invoke function cannot be replaced or read into: {shape}")
    driver.close_window()
    check(program.wait() == 0, "closing the window ends the program with 0")


def scenario_navigation(context):
    """Outside navigations and new windows are refused; the page's own files are saved as downloads."""
    program, driver = context.start()
    handles = driver.call("GET", "/window/handles")
    for target, what in (("https://example.com/", "an outside navigation left the page"),
                         ("nolt://localhost.evil/", "a look-alike host was opened")):
        driver.run("location.href = arguments[0]; return 1", target)
        # A test build names every navigation it refuses on its standard error.
        wait_for(f"the refusal of {target}", lambda: f"NOLT refused navigation: {target}\n" in program.stderr_text())
        check(driver.call("GET", "/url") == PAGE_URL, what)
    opened = driver.run("return window.open('nolt://localhost/index.html') === null")
    check(opened, "a new window was opened")
    check(driver.call("GET", "/window/handles") == handles, "the window count changed")

    driver.run("location.href = 'http://nolt.localhost/index.html?from=local'; return 1")
    wait_for("the local host page under the scheme",
             lambda: driver.call("GET", "/url") == PAGE_URL + "?from=local")
    wait_for("the page to load again", lambda: driver.run("return document.readyState") == "complete")

    save = """
        const blob = new Blob([arguments[0]], {type: 'application/json'});
        const a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = 'nolt-profiles.json';
        document.body.appendChild(a);
        a.click();
        a.remove();
        return location.href;"""
    downloads = context.home / "Downloads"
    check(driver.run(save, '{"instances":[]}') == PAGE_URL + "?from=local", "saving a file navigated away")
    first = wait_for("the saved file", lambda: (downloads / "nolt-profiles.json").is_file() and
                     (downloads / "nolt-profiles.json").read_text() == '{"instances":[]}')
    driver.run(save, '{"second":true}')
    wait_for("the second saved file beside the first", lambda: (downloads / "nolt-profiles (1).json").is_file()
             and (downloads / "nolt-profiles (1).json").read_text() == '{"second":true}')
    check(first and (downloads / "nolt-profiles.json").read_text() == '{"instances":[]}',
          "the second download replaced the first")
    check(driver.call("GET", "/url") == PAGE_URL + "?from=local", "a download navigated away")
    driver.close_window()
    check(program.wait() == 0, "closing the window ends the program with 0")


def scenario_fullscreen(context):
    """The full-screen command switches the real window in and out of full screen."""
    program, driver = context.start()
    size = "return [window.innerWidth, window.innerHeight]"
    kind, *rest = driver.invoke("nolt_toggle_fullscreen")
    check([kind, *rest] == ["ok", True], f"the first toggle answers true: {[kind, *rest]}")
    wait_for("full screen", lambda: driver.run(size) == list(SCREEN))
    kind, *rest = driver.invoke("nolt_toggle_fullscreen")
    check([kind, *rest] == ["ok", False], f"the second toggle answers false: {[kind, *rest]}")
    wait_for("normal display", lambda: driver.run(size) == [1280, 800])
    driver.close_window()
    check(program.wait() == 0, "closing the window ends the program with 0")


def scenario_storage_restart(context):
    """A value in local storage survives closing the window and starting again."""
    program, driver = context.start()
    driver.run("localStorage.setItem('nolt.test.kept', 'ąę kept'); return 1")
    driver.close_window()
    check(program.wait() == 0, "closing the window ends the program with 0")
    driver.quit()
    program, driver = context.start()
    kept = driver.run("return localStorage.getItem('nolt.test.kept')")
    check(kept == "ąę kept", f"the stored value after a restart: {kept!r}")
    driver.close_window()
    check(program.wait() == 0, "closing the window ends the program with 0")


class StallingServer:
    """Accepts connections on loopback and never answers them."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(16)
        self.port = self.socket.getsockname()[1]
        self.connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            self.connections.append(connection)


def scenario_close_while_busy(context):
    """Closing the window ends the program with 0 while an install is stuck on the network."""
    server = StallingServer()
    settings = context.home / "settings.json"
    settings.write_text(json.dumps({"connectTo": [f"piston-meta.mojang.com:443:127.0.0.1:{server.port}"]}))
    program, driver = context.start("--settings", str(settings))
    kind, *rest = driver.invoke("nolt_queue_submit", {"kind": "vanilla", "version": "1.21.1"})
    check(kind == "ok", f"the install was accepted: {[kind, *rest]}")
    wait_for("the install to reach the network", lambda: server.connections)
    started = time.monotonic()
    driver.close_window()
    check(program.wait() == 0, "closing the window while work runs ends the program with 0")
    check(time.monotonic() - started < 10, "the program waited for the running work")


def scenario_context_failure(context):
    """A failed context creation gives one line on standard error, exit code 101 and no window."""
    program = Program(context.binary, context.display, context.home, ["--test-fail-context"])
    context.programs.append(program)
    code = program.wait()
    lines = program.stderr_text().splitlines()
    check(code == 101, f"exit code {code}")
    check(len(lines) == 1 and lines[0].startswith("the generated application context failed during its creation: "),
          f"standard error: {lines}")


def scenario_no_display(context):
    """A shell that cannot reach the window system ends with its start-up error."""
    env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["HOME"] = str(context.home)
    result = subprocess.run([str(context.binary), "--data-dir", str(context.home / "data")], env=env,
                            capture_output=True, timeout=30)
    lines = result.stderr.decode(errors="replace").splitlines()
    check(result.returncode != 0, "the program started without a display")
    check(lines and lines[-1].startswith("error while running NOLT Client: "), f"standard error: {lines}")


SCENARIOS = {name[len("scenario_"):]: function for name, function in globals().items()
             if name.startswith("scenario_")}


class Context:
    def __init__(self, binary, artifacts, display, home):
        self.binary = binary
        self.artifacts = artifacts
        self.display = display
        self.home = home
        self.programs = []
        self.drivers = []

    def start(self, *extra_args):
        program = Program(self.binary, self.display, self.home, extra_args)
        self.programs.append(program)
        driver = Driver(program)
        self.drivers.append(driver)
        wait_for("the start page", driver.page_ready)
        return program, driver

    def screenshot(self, driver):
        if not self.artifacts:
            return
        self.artifacts.mkdir(parents=True, exist_ok=True)
        png = base64.b64decode(driver.call("GET", "/screenshot"))
        (self.artifacts / "page.png").write_bytes(png)
        (self.artifacts / "window.png").write_bytes(capture_screen(self.display.name))

    def end(self):
        for driver in self.drivers:
            driver.quit()
        for program in self.programs:
            program.stop()


def run_scenario(name, scenario, binary, artifacts, home_prefix, prepare=None, skip=()):
    """Runs one scenario on an X server of its own with a fresh home folder and gives the
    exit status. `prepare` may fill in the context first; the exceptions in `skip` end the
    scenario as skipped."""
    missing = [tool for tool in ("Xvfb", "openbox", "WebKitWebDriver") if not shutil.which(tool)]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return SKIPPED
    home = Path(tempfile.mkdtemp(prefix=f"{home_prefix}-{name}-"))
    context = None
    try:
        with Display() as display:
            context = Context(binary.resolve(), artifacts, display, home)
            if prepare:
                prepare(context)
            try:
                scenario(context)
            finally:
                context.end()
    except skip as reason:
        print(f"skipped {name}: {reason}")
        return SKIPPED
    except (Failure, DriverError) as failure:
        print(f"FAILED {name}: {failure}")
        for program in context.programs if context else []:
            print(f"--- standard error of a run:\n{program.stderr_text()[-3000:]}")
        return 1
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print(f"passed {name}")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--artifacts", type=Path)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    options = parser.parse_args()
    return run_scenario(options.scenario, SCENARIOS[options.scenario], options.program, options.artifacts,
                        "nolt-window")


if __name__ == "__main__":
    sys.exit(main())
