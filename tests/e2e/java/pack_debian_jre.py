#!/usr/bin/env python3
"""Packs Debian's OpenJDK 17 as a Temurin-shaped Linux JRE package for the Java
end-to-end tests: one root folder jdk-<version>+<build>-jre holding the java
launcher, lib/, conf/, legal/ and a release file as Temurin writes it. Links are
followed while packing (Debian's tree links into /etc and /usr/share), so the
package holds regular files and folders only.

Usage: pack_debian_jre.py JAVA_HOME OUT.tar.gz OUT.json
The JSON names the release as the fake Adoptium publishes it.
"""
import gzip
import io
import json
import os
import re
import sys
import tarfile

# What a JRE needs of the JDK tree; the compiler's data and the sources stay out.
KEPT_TOP = ("conf", "legal", "lib")
LEFT_OUT = {"lib/src.zip", "lib/ct.sym"}


def read_release(java_home):
    values = {}
    with open(os.path.join(java_home, "release"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r'^([A-Z_]+)="(.*)"$', line.rstrip("\n"))
            if m:
                values[m.group(1)] = m.group(2)
    return values


def temurin_release_text(debian):
    runtime = debian["JAVA_RUNTIME_VERSION"]  # e.g. 17.0.15+6-Debian-1deb12u1
    full = re.match(r"^[0-9.]+\+[0-9]+", runtime).group(0)  # 17.0.15+6
    lines = [
        ("IMPLEMENTOR", "Eclipse Adoptium"),
        ("IMPLEMENTOR_VERSION", "Temurin-" + full),
        ("JAVA_RUNTIME_VERSION", full),
        ("JAVA_VERSION", debian["JAVA_VERSION"]),
        ("JAVA_VERSION_DATE", debian.get("JAVA_VERSION_DATE", "")),
        ("LIBC", debian.get("LIBC", "gnu")),
        ("MODULES", debian.get("MODULES", "")),
        ("OS_ARCH", debian.get("OS_ARCH", "x86_64")),
        ("OS_NAME", "Linux"),
        ("SOURCE", ""),
        ("FULL_VERSION", full),
        ("SEMANTIC_VERSION", full),
        ("JVM_VARIANT", "Hotspot"),
        ("JDK_ARCHITECTURE", debian.get("OS_ARCH", "x86_64")),
        ("IMAGE_TYPE", "JRE"),
    ]
    return "".join(f'{k}="{v}"\n' for k, v in lines), full


def add_bytes(tar, name, data, mode):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    info.mode = mode
    info.mtime = 1713460000
    tar.addfile(info, io.BytesIO(data))


def add_folder(tar, name):
    info = tarfile.TarInfo(name)
    info.type = tarfile.DIRTYPE
    info.mode = 0o755
    info.mtime = 1713460000
    tar.addfile(info)


def add_file(tar, name, path):
    with open(path, "rb") as f:  # follows links
        data = f.read()
    mode = 0o755 if os.access(path, os.X_OK) else 0o644
    add_bytes(tar, name, data, mode)


def main():
    java_home, out_package, out_json = sys.argv[1:4]
    debian = read_release(java_home)
    release_text, full = temurin_release_text(debian)
    release_name = "jdk-" + full
    root = release_name + "-jre"

    buffer = io.BytesIO()
    with gzip.GzipFile(fileobj=buffer, mode="wb", compresslevel=1, mtime=0) as gz:
        with tarfile.open(fileobj=gz, mode="w", format=tarfile.PAX_FORMAT) as tar:
            add_folder(tar, root + "/")
            add_folder(tar, root + "/bin/")
            add_file(tar, root + "/bin/java", os.path.join(java_home, "bin", "java"))
            for top in KEPT_TOP:
                base = os.path.join(java_home, top)
                for folder, dirs, files in os.walk(base, followlinks=True):
                    dirs.sort()
                    relative_folder = os.path.relpath(folder, java_home)
                    add_folder(tar, f"{root}/{relative_folder}/")
                    for name in sorted(files):
                        relative = f"{relative_folder}/{name}"
                        path = os.path.join(folder, name)
                        if relative in LEFT_OUT or not os.path.isfile(path):
                            continue  # a dangling link
                        add_file(tar, f"{root}/{relative}", path)
            add_bytes(tar, root + "/release", release_text.encode("utf-8"), 0o644)

    with open(out_package, "wb") as f:
        f.write(buffer.getvalue())
    with open(out_json, "w", encoding="utf-8") as f:
        json.dump({"release_name": release_name,
                   "openjdk_version": debian["JAVA_RUNTIME_VERSION"],
                   "java_version": debian["JAVA_VERSION"]}, f)


if __name__ == "__main__":
    main()
