"""Calibrates every filter clock of board 1 against the simulated meter and shows each range's
error at 400 kHz before and after; with --store the new calibration is kept (and recorded in the
calibration history)."""
import sys

import bellmor


def main(arguments: list[str]) -> None:
    store = "--store" in arguments
    with bellmor.Board(1) as board:
        result = board.calibrate(store=store)
    print(f"{'clock':>5} {'range':>5} {'test point':>10} {'before':>10} {'after':>10}")
    for r in result.ranges:
        print(f"{r.clock:5} {r.range:>5} {r.test_point:>10} "
              f"{r.before.error_percent:+9.3f}% {r.after.error_percent:+9.3f}%")
    print("stored" if result.stored else "not stored (--store keeps the new bytes)")


if __name__ == "__main__":
    main(sys.argv[1:])
