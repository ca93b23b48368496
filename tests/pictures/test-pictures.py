#!/usr/bin/env python3
"""Tests the user guide's pictures against the program: they are drawn anew and compared.

Usage: test-pictures.py [BUILD_DIR]   (default build/win32; the tree must be built)

scripts/screenshot.sh draws every picture into BUILD_DIR/pictures. Each must be the same, pixel
for pixel, as the one committed in docs/pictures, the guide must show each of them, and every
picture the guide shows must be one of them. Wine draws the same pixels run after run; a
picture taken while Wine was slow to paint could still differ, so a difference is drawn once
more before it counts. A change the program is meant to make is taken into the guide with
`scripts/screenshot.sh -o docs/pictures`.
"""

import re
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
GUIDE = ROOT / "docs" / "user-guide.md"
COMMITTED = ROOT / "docs" / "pictures"


def draw(build: Path, fresh: Path) -> None:
    shutil.rmtree(fresh, ignore_errors=True)
    subprocess.run([str(ROOT / "scripts" / "screenshot.sh"), "-b", str(build), "-o", str(fresh)],
                   check=True, stdout=subprocess.DEVNULL)


def same(a: Path, b: Path) -> bool:
    """Pixel for pixel: ImageMagick's count of differing pixels is 0 (exit 0); another size or
    any differing pixel is not the same."""
    return subprocess.run(["compare", "-metric", "AE", str(a), str(b), "null:"],
                          capture_output=True).returncode == 0


def differing(fresh: Path) -> list[str]:
    made = sorted(p.name for p in fresh.glob("*.png"))
    problems = [f"docs/pictures/{name} is missing: the program draws it"
                for name in made if not (COMMITTED / name).exists()]
    problems += [f"docs/pictures/{name} differs from what the program draws ({fresh / name})"
                 for name in made if (COMMITTED / name).exists()
                 and not same(COMMITTED / name, fresh / name)]
    return problems


def references(fresh: Path) -> list[str]:
    shown = set(re.findall(r"\]\(pictures/([^)\s]+\.png)\)", GUIDE.read_text(encoding="utf-8")))
    made = {p.name for p in fresh.glob("*.png")}
    committed = {p.name for p in COMMITTED.glob("*.png")}
    return ([f"the guide shows pictures/{n}, which the program does not draw"
             for n in sorted(shown - made)] +
            [f"the guide does not show pictures/{n}" for n in sorted(made - shown)] +
            [f"docs/pictures/{n} is drawn by nothing" for n in sorted(committed - made)])


def main() -> int:
    build = Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "win32").resolve()
    fresh = build / "pictures"
    draw(build, fresh)
    problems = differing(fresh)
    if problems:
        print("pictures: drawing them once more, as they differ:\n  " + "\n  ".join(problems))
        draw(build, fresh)
        problems = differing(fresh)
    problems += references(fresh)
    for problem in problems:
        print(f"pictures: {problem}", file=sys.stderr)
    if problems:
        print("pictures: if the program's change is meant, renew them with "
              "scripts/screenshot.sh -o docs/pictures", file=sys.stderr)
        return 1
    print(f"pictures: the guide's {len(list(fresh.glob('*.png')))} pictures are as drawn")
    return 0


if __name__ == "__main__":
    sys.exit(main())
