"""The lab scripts in python/examples run as a user runs them, on the tests' simulated machine."""
import os
import subprocess
import sys

import pytest

EXAMPLES = os.path.join(os.path.dirname(__file__), os.pardir, "examples")


def run_example(name, *arguments):
    done = subprocess.run([sys.executable, os.path.join(EXAMPLES, name), *arguments],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


def test_the_sweep_reads_each_clock_near_its_request():
    lines = run_example("sweep_cutoff.py")
    assert lines[0].split()[:2] == ["fc", "(Hz)"] and len(lines) == 7
    for line in lines[1:]:
        fc, asked, measured, error = line.split()
        assert float(asked) == pytest.approx(50 * float(fc))   # 3F Elliptic: ratio 50
        assert abs(float(error.rstrip("%"))) < 5


def test_calibrating_every_clock_shows_each_range_before_and_after():
    lines = run_example("calibrate_clocks.py")
    rows = [line.split() for line in lines[1:-1]]
    assert [(r[0], r[1]) for r in rows] == [(str(k), r) for k in range(1, 5) for r in ("R1", "R2")]
    assert all(abs(float(r[4].rstrip("%"))) < 0.5 for r in rows)
    assert lines[-1].startswith("not stored")


def test_one_setting_goes_to_every_board(tool, tmp_path):
    tool("cards", "add")
    try:
        path = tmp_path / "lab.BMR"
        tool("new", str(path))
        tool("set", str(path), "channels.*.gain=10")
        assert run_example("apply_to_every_board.py", str(path)) == [
            "board 1: BOARD PROGRAMMED SUCCESSFULLY", "board 2: BOARD PROGRAMMED SUCCESSFULLY"]
        for board in (1, 2):
            assert '"gain": 10' in tool("show", "--json", "--board", str(board))
    finally:
        tool("cards", "reset")
