import subprocess
import sys

import pytest

import bellmor
from bellmor import FilterType
from conftest import built_program


@pytest.fixture
def second_board(tool):
    """A machine of two Bellmor boards, put back to one board afterwards."""
    tool("cards", "add")
    yield
    tool("cards", "reset")


def test_cards_lists_the_machines_cards_through_the_back_end(second_board):
    # A fresh process: this one's simulated drivers keep the machine they first served.
    listed = subprocess.run(
        [sys.executable, "-c", "import bellmor; print([(c.index, c.kind, c.pci_address, "
         "c.backend, c.simulated) for c in bellmor.cards()])"],
        check=True, capture_output=True, text=True).stdout
    assert listed.strip() == str([(1, "bellmor", "0:10.0", "sim", True),
                                  (2, "bellmor", "0:11.0", "sim", True)])


def test_a_board_in_a_with_block_applies_and_reports_its_state():
    setting = bellmor.Setting()
    setting.channels[0].gain = 100
    setting.channels[2].filter_type = FilterType.BESSEL_2F_33K
    with bellmor.Board(1) as board:
        result = board.apply(setting)
        state = board.state()
    assert (result.code, result.name, result.profile_stored) == (0, "SUCCESSFUL", True)
    assert state.programmed and state.last_apply.board_holds_it
    assert state.channels[0].gain == 100.0
    assert [c.filter_type for c in state.channels[2:4]] == [FilterType.BESSEL_2F_33K] * 2
    assert state.channels[2].fc == pytest.approx(333.33, rel=0.01)   # clock 1: 50 kHz / 150
    assert state.clocks[0].test_point == "TP16"
    with pytest.raises(ValueError, match="with block"):
        board.state()


def test_state_says_unknown_after_another_program_changed_the_board():
    with bellmor.Board(1) as board:
        board.apply(bellmor.Setting())
        subprocess.run([built_program("BELLMOR_TEST_SET_FILTER_TYPE"), "2", "6"], check=True)
        channel = board.state().channels[2]
    assert channel.filter_type is None and channel.fc is None
    assert channel.unknown == {"filter_type": "changed since by another program",
                               "fc": "changed since by another program"}


def test_a_board_held_elsewhere_is_busy_and_a_missing_one_not_found():
    holder = subprocess.Popen([built_program("BELLMOR_TEST_HOLD_CARD")], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        assert holder.stdout.readline() == "held\n"
        with pytest.raises(bellmor.BoardBusyError) as busy:
            with bellmor.Board(1):
                pass
    finally:
        holder.communicate("")
    assert (busy.value.code, busy.value.name) == (
        -27, "ERROR_OPEN_DEVICE_DRIVER_DEVICE_ALREADY_IN_USE")
    with pytest.raises(bellmor.BoardNotFoundError) as missing:
        bellmor.Board(2).__enter__()
    assert isinstance(missing.value, bellmor.BoardError) and missing.value.code == -8


def test_calibration_bytes_are_written_through_the_history(tool):
    with bellmor.Board(1) as board:
        original = board.calibration_bytes
        board.calibration_bytes = bytes(range(100, 116))
        assert board.calibration_bytes == bytes(range(100, 116))
        board.calibration_bytes = original
    history = tool("calibration", "history")
    assert history.count("bellmor Python module") >= 2


def test_calibrate_brings_each_range_to_400_khz_and_stores_only_when_asked():
    with bellmor.Board(1) as board:
        original = board.calibration_bytes
        board.calibration_bytes = bytes([128, 0] * 8)     # nominal, far from this board's
        try:
            trial = board.calibrate(clock=2)
            assert [(r.clock, r.range) for r in trial.ranges] == [(2, "R1"), (2, "R2")]
            assert not trial.stored and board.calibration_bytes == bytes([128, 0] * 8)
            kept = board.calibrate(store=True)
            assert len(kept.ranges) == 8 and board.calibration_bytes == kept.bytes
            assert all(abs(r.after.error_percent) < abs(r.before.error_percent) + 1e-9
                       and abs(r.after.error_percent) < 0.5 for r in kept.ranges)
        finally:
            board.calibration_bytes = original


def test_the_meter_reads_each_clock_at_its_test_point():
    setting = bellmor.Setting()
    setting.channels[0].fc = 1000        # clock 1 at 50 kHz
    with bellmor.Board(1) as board:
        board.apply(setting)
        readings = board.meter()
    assert [m.test_point for m in readings] == ["TP16", "TP12", "TP13", "TP14"]
    assert readings[0].frequency == pytest.approx(50000, rel=0.01)
