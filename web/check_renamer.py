#!/usr/bin/env python3
"""The wasm renamer (cmake/rename_wasm_copy.py) on a small library of its own, built with
emscripten: two objects, one calling the other, with a global, a static local, an inline
function (a COMDAT group) that touches the global, and a WinMain. The original and two renamed
copies are linked into one program under node, which checks that each copy counts in globals
of its own, that each copy's inline function is its own, and that the renamer refuses what it
cannot copy (a library without the entry, a file that is no archive).

    web/check_renamer.py      (needs emcc, emar, emranlib and node)

Ends with one line that says how many checks passed.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
RENAMER = os.path.join(HERE, "..", "cmake", "rename_wasm_copy.py")

COUNTER_H = """
extern int counted;
inline int Bump() { static int calls = 0; ++calls; return ++counted * 100 + calls; }
int Count();
"""
COUNTER_CPP = """
#include "counter.h"
int counted = 0;
int Count() { return Bump(); }
"""
ENTRY_CPP = """
#include "counter.h"
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
int WinMain(HINSTANCE, HINSTANCE, wchar_t*, int times) {
    int last = 0;
    for (int i = 0; i < times; ++i) last = Count();
    return last + Bump() * 0;
}
"""
MAIN_CPP = """
#include <cstdio>
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
int WinMain(HINSTANCE, HINSTANCE, wchar_t*, int);
extern "C" int c1_WinMain(HINSTANCE, HINSTANCE, wchar_t*, int);
extern "C" int c2_WinMain(HINSTANCE, HINSTANCE, wchar_t*, int);
int main() {
    // Each image counts on from where it was; each copy from nothing.
    int a = WinMain(nullptr, nullptr, nullptr, 1);
    int b = c1_WinMain(nullptr, nullptr, nullptr, 2);
    int c = WinMain(nullptr, nullptr, nullptr, 2);
    int d = c2_WinMain(nullptr, nullptr, nullptr, 1);
    std::printf("%d %d %d %d\\n", a, b, c, d);
    return 0;
}
"""


def main():
    for tool in ("em++", "emar", "emranlib", "node"):
        if not shutil.which(tool):
            print(f"check-renamer: {tool} is missing (scripts/install-deps --web)", file=sys.stderr)
            return 2
    env = dict(os.environ)
    env.setdefault("NODE_PATH", "/usr/share/nodejs")
    checks, failures = 0, []

    def check(ok, what):
        nonlocal checks
        checks += 1
        if not ok:
            failures.append(what)
            print(f"check-renamer: FAILED {what}")

    with tempfile.TemporaryDirectory() as work:
        def write(name, text):
            with open(os.path.join(work, name), "w") as f:
                f.write(text)

        def run(*command, ok=True):
            done = subprocess.run(command, cwd=work, env=env, capture_output=True, text=True)
            if ok and done.returncode != 0:
                raise AssertionError(f"{' '.join(command)} failed:\n{done.stderr}")
            return done

        write("counter.h", COUNTER_H)
        write("counter.cpp", COUNTER_CPP)
        write("entry.cpp", ENTRY_CPP)
        write("main.cpp", MAIN_CPP)
        for name in ("counter", "entry", "main"):
            run("em++", "-O1", "-c", f"{name}.cpp", "-o", f"{name}.o")
        run("emar", "rcs", "libprogram.a", "counter.o", "entry.o")
        for copy in (1, 2):
            run(sys.executable, RENAMER, "--prefix", f"c{copy}_", "--ranlib",
                shutil.which("emranlib"), "libprogram.a", f"libprogram_copy{copy}.a")
        run("em++", "-O1", "main.o", "libprogram.a", "libprogram_copy1.a", "libprogram_copy2.a",
            "-o", "program.js")
        out = run("node", "--no-experimental-fetch", "program.js").stdout.split()
        # counted * 100 + calls of that image's own Bump; each WinMain bumps once more at its
        # end (the inline function used from both objects), so the original's second run
        # starts from 2: its two counts are 303 and 404.
        expected = ["101", "202", "404", "101"]
        check(out == expected, f"the images share globals: {out}, expected {expected}")

        # A library whose entry is not there, or is there twice, is refused.
        run("emar", "rcs", "libnoentry.a", "counter.o")
        refused = run(sys.executable, RENAMER, "--prefix", "c1_", "--ranlib",
                      shutil.which("emranlib"), "libnoentry.a", "out.a", ok=False)
        check(refused.returncode != 0 and "0 entries" in refused.stderr,
              f"a library without an entry was not refused: {refused.stderr.strip()}")
        check(not os.path.exists(os.path.join(work, "out.a")), "a refused copy was written")
        # A file that is not an archive is refused with its reason.
        write("bogus.a", "not an archive")
        refused = run(sys.executable, RENAMER, "--prefix", "c1_", "--ranlib",
                      shutil.which("emranlib"), "bogus.a", "out.a", ok=False)
        check(refused.returncode != 0 and "not an archive" in refused.stderr,
              f"a bogus archive: {refused.stderr.strip()}")
    passed = checks - len(failures)
    print(f"check-renamer: {passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
