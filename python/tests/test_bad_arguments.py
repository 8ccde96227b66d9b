"""Bad arguments raise TypeError, ValueError (SettingError is one) or KeyError, and never take the
interpreter down or change the setting."""
import pytest

import bellmor
from bellmor import ClockSource, FilterType, Gain


def channel(attribute, value):
    return lambda s: setattr(s.channels[0], attribute, value)


@pytest.mark.parametrize("call, error", [
    (channel("gain", None), TypeError),
    (channel("gain", [10]), TypeError),
    (channel("gain", True), TypeError),
    (channel("gain", FilterType.BESSEL_2F_33K), TypeError),
    (channel("gain", 7), bellmor.SettingError),
    (channel("gain", 10**400), bellmor.SettingError),
    (channel("gain", float("inf")), bellmor.SettingError),
    (channel("filter_type", 6), TypeError),
    (channel("filter_type", Gain.X10), TypeError),
    (channel("filter_type", "no such type"), bellmor.SettingError),
    (channel("clock_source", None), TypeError),
    (channel("clock_source", "#8"), bellmor.SettingError),
    (channel("fc", None), TypeError),
    (channel("fc", "0x10"), bellmor.SettingError),
    (channel("fc", float("nan")), bellmor.SettingError),
    (channel("fc", -1.0), bellmor.SettingError),
    (channel("fc", 1e300), bellmor.SettingError),
    (channel("fc", 10**400), bellmor.SettingError),
    (channel("fc", True), TypeError),
    (channel("bypass", "yes please"), TypeError),
    (channel("bypass", 2), bellmor.SettingError),
    (lambda s: setattr(s.pacer, "divider", 256), bellmor.SettingError),
    (lambda s: setattr(s.pacer, "divider", 2.5), TypeError),
    (lambda s: setattr(s.pacer, "source", ClockSource.EXTERNAL_CLOCK_1), TypeError),
    (lambda s: setattr(s, "board_number", 2**31), bellmor.SettingError),
    (lambda s: setattr(s, "board_number", None), TypeError),
    (lambda s: setattr(s.channels[0], "gian", 10), AttributeError),
    (lambda s: s.channels[8], IndexError),
    (lambda s: s.channels["0"], TypeError),
    (lambda s: s.__setitem__("channels.0.gain", None), TypeError),
    (lambda s: s.__setitem__("channels.0.gain", b"10"), TypeError),
    (lambda s: s.__setitem__(None, 1), TypeError),
    (lambda s: s.__setitem__("channels.9.gain", 1), KeyError),
    (lambda s: s.__getitem__(5), TypeError),
    (lambda s: s.edit({"channels.0.gain": 10, 5: 1}), TypeError),
    (lambda s: s.edit([("channels.0.gain", 10)]), TypeError),
    (lambda s: s.save(None), TypeError),
    (lambda s: s.save("bad\0name.BMR"), ValueError),
    (lambda s: bellmor.Setting.load(42), TypeError),
    (lambda s: bellmor.Setting.from_bytes("text"), TypeError),
    (lambda s: bellmor.Setting.from_bytes(bytes(225)), bellmor.SettingError),
    (lambda s: bellmor.Setting.from_dict(None), TypeError),
    (lambda s: bellmor.Setting.from_dict({"boardNumber": float("nan")}), bellmor.SettingError),
    (lambda s: bellmor.Setting.from_dict({"boardNumber": object()}), TypeError),
    (lambda s: bellmor.apply(None), TypeError),
    (lambda s: bellmor.apply(s, board="1"), TypeError),
    (lambda s: bellmor.apply(s, board=-2**63), ValueError),
    (lambda s: bellmor.show(None), TypeError),
    (lambda s: bellmor.show(2**64), ValueError),
    (lambda s: bellmor.eeprom_read(0), ValueError),
    (lambda s: bellmor.eeprom_write("sixteen chars!!!"), TypeError),
    (lambda s: bellmor.eeprom_write(bytes(16), board=1.0), TypeError),
    (lambda s: bellmor.result("0"), TypeError),
    (lambda s: bellmor.Board("1"), TypeError),
    (lambda s: bellmor.Board(0), ValueError),
    (lambda s: bellmor.Board(2**70), ValueError),
])
def test_a_bad_argument_raises_and_changes_nothing(call, error):
    setting = bellmor.Setting()
    before = setting.to_bytes()
    with pytest.raises(error):
        call(setting)
    assert setting.to_bytes() == before


@pytest.mark.parametrize("call, error", [
    (lambda b: b.calibrate(clock=5), ValueError),
    (lambda b: b.calibrate(clock="1"), TypeError),
    (lambda b: b.calibrate(store="yes"), TypeError),
    (lambda b: setattr(b, "calibration_bytes", bytes(15)), bellmor.SettingError),
    (lambda b: setattr(b, "calibration_bytes", None), TypeError),
    (lambda b: b.apply("lab.BMR"), TypeError),
])
def test_a_bad_argument_to_a_board_raises_and_leaves_its_calibration(call, error):
    with bellmor.Board(1) as board:
        before = board.calibration_bytes
        with pytest.raises(error):
            call(board)
        assert board.calibration_bytes == before
