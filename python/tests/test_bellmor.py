
import json
import os

import pytest

import bellmor


def test_a_new_setting_holds_the_profile_defaults_and_saves_as_224_bytes(tmp_path):
    setting = bellmor.Setting()
    assert setting["boardNumber"] == 1
    assert setting["clockFrequencies.0"] == 100000.0
    assert setting.text("channels.7.filterType") == "3F Elliptic 100kHz"
    path = tmp_path / "new.BMR"
    setting.save(str(path))
    data = path.read_bytes()
    assert len(data) == 224 and data[:8] == bytes.fromhex("0100000000 50C347")
    assert bellmor.Setting.load(str(path)) == setting
    assert bellmor.Setting.from_bytes(data).to_bytes() == data


def test_fields_take_texts_explicit_positions_and_the_forms_rules():
    setting = bellmor.Setting()
    setting["channels.*.gain"] = "5"          # the gain text 5 ...
    setting["channels.1.gain"] = "#5"         # ... and position 5, the gain 20
    setting["channels.4.gain"] = 10           # a number is its text: the gain 10
    setting["channels.0.fc"] = "2 kHz"
    setting["channels.2.filterType"] = "2F Bessel 33kHz"
    setting["channels.6.acCouple"] = "AC"
    setting["bandPassMode"] = True
    setting.apply_form_rules()
    assert setting["channels.0.gain"] == 3
    assert setting.text("channels.1.gain") == "20"
    assert setting.text("channels.4.gain") == "10"
    assert setting["channels.3.filterType"] == 6   # the odd channel follows its partner
    assert setting["channels.2.fc"] == pytest.approx(666.67)
    assert setting["clockFrequencies.0"] == 100000.0
    assert setting["channels.6.acCouple"] == 1 and setting["bandPassMode"] == 1
    assert len(bellmor.Setting.fields()) == 1 + 4 + 8 * 6 + 3


@pytest.mark.parametrize("name, value", [
    ("channels.0.gain", "3000"), ("channels.0.gain", "7"), ("channels.0.filterType", 6),
    ("channels.0.filterType", "#14"), ("channels.0.fc", -1.0), ("channels.0.fc", "0x10"),
    ("channels.0.fc", float("nan")), ("pacer.divider", 256), ("channels.0.bypass", 2),
])
def test_a_refused_value_raises_and_changes_nothing(name, value):
    setting = bellmor.Setting()
    before = setting.to_bytes()
    with pytest.raises(bellmor.SettingError):
        setting[name] = value
    assert setting.to_bytes() == before


def test_unknown_names_and_bad_files_raise():
    setting = bellmor.Setting()
    with pytest.raises(KeyError):
        setting["channels.8.gain"] = 1
    with pytest.raises(KeyError):
        setting["channels.*.gain"]    # more than one field to read
    with pytest.raises(OSError, match="No such file"):
        bellmor.Setting.load("/nonexistent/a.BMR")
    with pytest.raises(bellmor.SettingError):
        bellmor.Setting.from_bytes(bytes(100))


def test_apply_programs_the_simulated_board_and_show_measures_it():
    setting = bellmor.Setting()
    setting["channels.2.gain"] = "100"
    result = bellmor.apply(setting)
    assert (result["code"], result["name"], result["message"]) == (
        0, "SUCCESSFUL", "BOARD PROGRAMMED SUCCESSFULLY")
    assert result["clock_frequencies"][0] == 50000.0   # 1000 Hz x ratio 50
    board = bellmor.show()
    assert board["programmed"]
    assert board["control_words"]["gain"] == 0x700
    assert board["clocks"][0]["test_point"] == "TP16"
    assert board["clocks"][0]["frequency"] == pytest.approx(50000.0, rel=0.01)
    assert bellmor.Setting()["channels.2.gain"] == 7   # the profile remembers it
    with pytest.raises(IndexError):
        bellmor.show(2)


def test_show_gives_the_applied_filter_types_only_while_the_board_holds_them():
    setting = bellmor.Setting()
    setting["channels.*.filterType"] = "2F Bessel 33kHz"
    bellmor.apply(setting)
    board = bellmor.show()
    assert board["last_apply"]["board_holds_it"]
    assert board["last_apply"]["program"] == "bellmor Python module"
    assert [c["filter_type"] for c in board["channels"]] == [6] * 8
    assert board["channels"][0]["fc"] == pytest.approx(1000.0, rel=0.01)
    assert board["channels"][0]["unknown"] == {}
    bellmor.eeprom_write(bellmor.eeprom_read())   # the board is left alone by an EEPROM write
    assert bellmor.show()["last_apply"]["board_holds_it"]


def test_apply_warns_of_a_clock_that_the_calibration_lands_far_from_its_request():
    setting = bellmor.Setting()
    setting["channels.*.clockSource"] = "Internal Clock 4"
    setting["channels.0.fc"] = "100 mHz"           # clock 4 at 5 Hz (3F Elliptic: ratio 50)
    calibration = bellmor.eeprom_read()
    try:
        bellmor.eeprom_write(bytes([128, 0, 128, 0] * 3 + [200, 0, 200, 0]))   # low pots
        with pytest.warns(UserWarning, match=r"Internal Clock 4 lands at .* from the 5 Hz asked for"):
            result = bellmor.apply(setting)
        assert result["code"] == 0
        assert [c["clock"] for c in result["clocks_off_their_request"]] == [4]
    finally:
        bellmor.eeprom_write(calibration)


def test_board_failures_raise_with_their_result_code():
    setting = bellmor.Setting()
    with pytest.raises(bellmor.BoardError) as error:
        bellmor.apply(setting, board=3)
    assert error.value.code == -8
    assert error.value.name == "ERROR_BOARD_NUMBER_OUT_OF_RANGE"
    assert error.value.message == "ERROR BOARD NUMBER OUT OF RANGE"
    setting["channels.0.fc"] = 100000.5
    with pytest.raises(bellmor.SettingError, match=r"channels 0, 1, 2, 3, 4, 5, 6 and 7 \(100000.5 Hz; "
                       r"'3F Elliptic 100kHz' takes 0 to 100000 Hz\)"):
        bellmor.apply(setting)


@pytest.mark.parametrize("code, name", [
    (0, "SUCCESSFUL"),
    (-28, "ERROR_OPEN_DEVICE_DRIVER_CARD_DOES_NOT_MATCH_LATTIX_FEATURES"),
    (-29, None),
    (1, None),
    (-2**31, None),          # its negation does not fit in a C int
    (2**31 - 1, None),
])
def test_result_names_only_the_codes_there_are(code, name):
    result = bellmor.result(code)
    assert (result["code"], result["name"]) == (code, name)
    assert (result["message"] is None) == (name is None)


def test_apply_checks_the_cut_off_that_a_shared_clock_gives():
    setting = bellmor.Setting()
    setting["boardNumber"] = 1
    setting["channels.*.fc"] = 100000.5    # only channel 0's counts: the others share its clock
    setting["channels.0.fc"] = 1000
    assert bellmor.apply(setting)["code"] == 0
    setting["channels.0.filterType"] = setting["channels.1.filterType"] = "2F Bessel 66kHz"
    setting["channels.0.fc"] = 90000         # clock 1 at 6.75 MHz: channel 2 runs at 135 kHz
    with pytest.raises(bellmor.SettingError, match=r"channels 2, 3, 4, 5, 6 and 7 \(135000 Hz"):
        bellmor.apply(setting)


def test_eeprom_bytes_round_trip_and_each_write_is_kept_in_the_history():
    history = os.path.join(os.environ["BELLMOR_SIM_STATE_DIR"], "calibration-history")
    kept = open(history).read().count("\n") if os.path.exists(history) else 0
    original = bellmor.eeprom_read()
    assert len(original) == 16
    changed = bytes(range(100, 116))
    bellmor.eeprom_write(changed)
    assert bellmor.eeprom_read() == changed
    assert bellmor.show()["calibration"] == changed
    bellmor.eeprom_write(original)
    lines = [json.loads(line) for line in open(history).read().splitlines()[kept:]]
    entries = [line for line in lines if "id" in line]
    assert [(e["program"], bytes(e["before"]), bytes(e["after"])) for e in entries] == [
        ("bellmor Python module", original, changed), ("bellmor Python module", changed, original)]
    with pytest.raises(bellmor.SettingError):
        bellmor.eeprom_write(bytes(15))
    with pytest.raises(bellmor.BoardError) as error:
        bellmor.eeprom_read(board=2)
    assert error.value.code == -8
