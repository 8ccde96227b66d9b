"""Sweeps channel 0's cut-off over a few decades on board 1 and reads what the simulated board's
meter then reads at the test point of the channel's clock, beside the clock asked for."""
import bellmor
from bellmor import FilterType


def sweep(cut_offs: list[float], board_number: int = 1) -> list[tuple[float, float, float]]:
    """(cut-off, clock asked for, clock measured) for each cut-off."""
    setting = bellmor.Setting.from_profile()
    setting.channels[0].filter_type = FilterType.ELLIPTIC_3F_100K
    rows = []
    with bellmor.Board(board_number) as board:
        for fc in cut_offs:
            setting.channels[0].fc = fc
            applied = board.apply(setting)
            measured = board.state().clocks[0].frequency
            rows.append((fc, applied.clock_frequencies[0], measured))
    return rows


def main() -> None:
    print(f"{'fc (Hz)':>10} {'clock (Hz)':>12} {'measured (Hz)':>14} {'error':>8}")
    for fc, asked, measured in sweep([100.0, 300.0, 1e3, 3e3, 10e3, 30e3]):
        print(f"{fc:10.0f} {asked:12.0f} {measured:14.1f} {(measured - asked) / asked:+8.2%}")


if __name__ == "__main__":
    main()
