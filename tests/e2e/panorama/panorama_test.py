#!/usr/bin/env python3
"""Real-window tests of the home panorama.

The program (a test build with the page embedded) runs on an X server of its own and
is driven through WebKitWebDriver, with the window tests' own display, program and
driver helpers. The home page is opened with a chosen panorama preference:

    panorama_test.py --program build/dev/nolt-client --media frontend/src/home/media SCENARIO

Exit status: 0 passed, 1 failed, 77 skipped (a needed tool is missing, or the program
embeds the stand-in page instead of the page build).
"""
import argparse
import json
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "window"))
import window_test as window  # noqa: E402

check = window.check
wait_for = window.wait_for


class Skipped(Exception):
    pass


def store_with(panorama, motion):
    preferences = {"accent": "#ff8a24", "ram": 4, "compact": False, "motion": motion, "panorama": panorama}
    return json.dumps({"instances": [], "preferences": preferences})


def rendered(driver):
    return driver.run("return document.querySelector('.app, .hero') !== null")


def open_home(context, panorama, motion):
    """Starts the program and reloads its page with the given preferences stored."""
    program, driver = context.start()
    try:
        wait_for("the page to render", lambda: rendered(driver), timeout=10)
    except window.Failure:
        raise Skipped("the program embeds the stand-in page, not the page build") from None
    # The page saves its store after its first render (the program starts on empty
    # storage); write after that save, or it is overwritten.
    wait_for("the page to save its store", lambda: driver.run(
        "return localStorage.getItem('nolt.ui.v1') !== null"), timeout=10)
    driver.run("localStorage.setItem('nolt.ui.v1', arguments[0]); location.reload(); return 1",
               store_with(panorama, motion))
    expected = {"minimal": "hero hero-world hero-minimal", "animated": "hero hero-world hero-film",
                "still": "hero hero-world hero-film"}.get(panorama, "hero hero-world")
    wait_for(f"the home hero in the {panorama} mode", lambda: driver.page_ready() and driver.run(
        "const hero = document.querySelector('.hero'); return hero !== null && hero.className") == expected)
    return program, driver


PANORAMA_STATE = """
    const hero = document.querySelector('.hero');
    const layer = hero && hero.querySelector('.hero-panorama');
    const video = layer && layer.querySelector('video');
    return {
        heroClass: hero ? hero.className : null,
        background: layer ? getComputedStyle(layer).backgroundImage : null,
        video: video ? {src: video.currentSrc || video.src, className: video.className, time: video.currentTime,
                        paused: video.paused, readyState: video.readyState,
                        error: video.error ? video.error.code : null,
                        width: video.videoWidth, height: video.videoHeight} : null,
        reducedMotion: matchMedia('(prefers-reduced-motion: reduce)').matches,
    };"""


def state(driver):
    return driver.run(PANORAMA_STATE)


def scenario_video_plays(context):
    """The classic panorama's video plays from the embedded table, whole body, no ranges."""
    program, driver = open_home(context, "classic", True)
    first = wait_for("the video to start playing", lambda: (lambda s: s if s["video"] and
                     s["video"]["className"] == "pano-ready" and s["video"]["time"] > 0.3 else None)(state(driver)),
                     timeout=30)
    video = first["video"]
    check(video["error"] is None and not video["paused"], f"the video plays: {video}")
    check((video["width"], video["height"]) == (1440, 640), f"the video's picture size: {video}")
    # The web view's media player reads no custom-scheme address: the page fetches the file
    # from the embedded table and plays it from an object address.
    check(video["src"].startswith("blob:nolt://localhost/"), f"the video plays from an object address: {video['src']}")
    # The page script names the video by its built path; resource timing lists no
    # custom-scheme reads.
    named = driver.run_async("""
        const done = arguments[arguments.length - 1];
        fetch(document.querySelector('script[type=module]').src).then((r) => r.text())
          .then((text) => done(text.match(/\\/assets\\/nolt-panorama-[A-Za-z0-9_-]{8}\\.mp4/g)), (e) => done(String(e)));""")
    check(isinstance(named, list) and len(set(named)) == 1, f"the page script names one panorama video: {named}")
    source = "nolt://localhost" + named[0]
    check("nolt-panorama-static-" in first["background"], f"the still panorama stays behind it: {first['background']}")
    later = wait_for("the video to move on", lambda: (lambda s: s if s["video"] and
                     s["video"]["time"] > video["time"] + 0.5 else None)(state(driver)), timeout=10)
    check(later["video"]["error"] is None, f"the video kept playing: {later['video']}")

    expected = (context.media / "nolt-panorama.mp4").read_bytes()
    bodies = driver.run_async("""
        const done = arguments[arguments.length - 1];
        const src = arguments[0];
        Promise.all([fetch(src), fetch(src, {headers: {Range: 'bytes=100-199'}})].map((p) => p.then(
            async (r) => [r.status, r.headers.get('content-type'), (await r.arrayBuffer()).byteLength,
                          r.headers.get('content-range')])))
          .then(done, (e) => done(String(e)));""", source)
    check(isinstance(bodies, list), f"the video can be fetched: {bodies}")
    for status, content_type, length, content_range in bodies:
        check(status == 200 and length == len(expected) and content_range is None,
              f"the whole video body is served, also for a range request: {bodies} (file {len(expected)} bytes)")
        check(content_type and content_type.startswith("video/mp4"), f"the video's content type: {content_type}")
    context.screenshot(driver)
    driver.close_window()
    check(program.wait() == 0, "closing the window ends the program with 0")


def still_only(driver, seconds=2.0):
    """The panorama's state after `seconds`, failing as soon as a video element shows up."""
    deadline = time.monotonic() + seconds
    current = state(driver)
    while time.monotonic() < deadline:
        current = state(driver)
        check(current["video"] is None, f"a video element exists: {current['video']}")
        time.sleep(0.2)
    return current


def scenario_still_without_motion(context):
    """With the motion preference off the classic mode shows the still panorama and no video."""
    program, driver = open_home(context, "classic", False)
    current = still_only(driver)
    check("nolt-panorama-static-" in current["background"], f"the still panorama is shown: {current['background']}")
    check(current["heroClass"] == "hero hero-world", f"the hero's classes: {current['heroClass']}")
    context.screenshot(driver)
    driver.close_window()
    check(program.wait() == 0, "closing the window ends the program with 0")


def scenario_still_with_reduced_motion(context):
    """A desktop that asks for reduced motion gets the still panorama and no camera move."""
    settings = context.home / ".config" / "gtk-3.0" / "settings.ini"
    settings.parent.mkdir(parents=True, exist_ok=True)
    settings.write_text("[Settings]\ngtk-enable-animations=false\n")
    program, driver = open_home(context, "classic", True)
    current = state(driver)
    check(current["reducedMotion"], "the web view does not report the desktop's reduced-motion setting")
    current = still_only(driver)
    check("nolt-panorama-static-" in current["background"], f"the still panorama is shown: {current['background']}")
    driver.run("localStorage.setItem('nolt.ui.v1', arguments[0]); location.reload(); return 1",
               store_with("animated", True))
    wait_for("the film panorama", lambda: driver.run("return document.querySelector('.hero-cinematic-art') !== null"))
    art = driver.run("return document.querySelector('.hero-cinematic-art').className")
    check("cinematic-motion" not in art, f"the camera moves under reduced motion: {art}")
    driver.close_window()
    check(program.wait() == 0, "closing the window ends the program with 0")


SCENARIOS = {name[len("scenario_"):]: function for name, function in globals().items()
             if name.startswith("scenario_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--media", required=True, type=Path)
    parser.add_argument("--artifacts", type=Path)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    options = parser.parse_args()
    artifacts = options.artifacts / f"panorama_{options.scenario}" if options.artifacts else None

    def prepare(context):
        context.media = options.media.resolve()

    return window.run_scenario(options.scenario, SCENARIOS[options.scenario], options.program, artifacts,
                               "nolt-panorama", prepare=prepare, skip=(Skipped,))


if __name__ == "__main__":
    sys.exit(main())
