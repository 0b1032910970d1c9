#!/usr/bin/env python3
"""Reads the test reports scripts/test collects.

  test_report.py skipped-junit FILE...   names of the tests a ctest JUnit report
                                         did not run (skipped or not run)
  test_report.py skipped-vitest FILE     names of the skipped or to-do tests of
                                         a Vitest JSON report
  test_report.py failed-log FILE         names in a ctest LastTestsFailed.log

Each prints one name per line; a missing report is an error (exit 2).
"""
import json
import sys
import xml.etree.ElementTree as ET


def skipped_junit(paths):
    names = []
    for path in paths:
        for case in ET.parse(path).getroot().iter("testcase"):
            if case.get("status") in ("notrun", "disabled") or case.find("skipped") is not None:
                names.append(case.get("name", "?"))
    return names


def skipped_vitest(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    names = []
    for suite in report.get("testResults", []):
        for test in suite.get("assertionResults", []):
            if test.get("status") in ("skipped", "pending", "todo", "disabled"):
                names.append(test.get("fullName") or test.get("title", "?"))
    return names


def failed_log(path):
    # Lines of "<number>:<test name>".
    with open(path, encoding="utf-8") as f:
        return [line.split(":", 1)[1].strip() for line in f if ":" in line]


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    command, paths = argv[1], argv[2:]
    try:
        if command == "skipped-junit":
            names = skipped_junit(paths)
        elif command == "skipped-vitest":
            names = skipped_vitest(paths[0])
        elif command == "failed-log":
            names = failed_log(paths[0])
        else:
            print(f"unknown command {command}", file=sys.stderr)
            return 2
    except (OSError, ET.ParseError, json.JSONDecodeError) as error:
        print(f"test_report.py: cannot read {paths}: {error}", file=sys.stderr)
        return 2
    for name in names:
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
