"""How fast a browser opens a film's report: headless Chromium loads DIR/index.html RUNS times, each in a
fresh browser, and the median seconds to the first paint with content, to the page's load event, and the
page's size are printed. Make a long report with build/bench/bench/quorva_film_report_sample DIR 1000.
    python3 bench/film_report_load.py DIR [RUNS]"""
import os
import statistics
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "browser"))
from devtools_pipe import Browser  # noqa: E402


def main():
    folder = Path(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    page = folder / "index.html"
    loads, paints = [], []
    for _ in range(runs):
        with Browser(width=1920, height=1080) as browser:
            loads.append(browser.load(page))
            paints.append(browser.evaluate(
                "performance.getEntriesByName('first-contentful-paint').map(e => e.startTime)[0] || 0") / 1000)
            errors = browser.console_errors()
            marks = browser.evaluate("document.querySelectorAll('#timeline rect.mark').length")
    print(f"{page}: {os.path.getsize(page) / 1e6:.2f} MB, {marks} timeline marks, console errors: {len(errors)}")
    print(f"first contentful paint: median {statistics.median(paints):.3f} s (runs: "
          + ", ".join(f"{p:.3f}" for p in paints) + ")")
    print(f"load event:             median {statistics.median(loads):.3f} s (runs: "
          + ", ".join(f"{t:.3f}" for t in loads) + ")")


if __name__ == "__main__":
    main()
