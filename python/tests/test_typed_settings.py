import copy as pycopy
import json
import struct
import warnings

import pytest

import bellmor
from bellmor import ClockSource, FilterType, Gain, PacerSource


@pytest.mark.parametrize("kind, list_name", [
    (Gain, "Gain"), (FilterType, "FilterType"), (ClockSource, "ClockSource"),
    (PacerSource, "PacerSource"),
])
def test_each_enum_is_its_list_in_order_with_the_shared_texts(kind, list_name):
    setting = bellmor.Setting()
    field = {"Gain": "channels.0.gain", "FilterType": "channels.0.filterType",
             "ClockSource": "channels.0.clockSource", "PacerSource": "pacer.source"}[list_name]
    for entry in kind:
        setting[field] = f"#{entry.index}"
        assert setting.text(field) == entry.text == str(entry)
    assert [e.index for e in kind] == list(range(len(kind)))


def test_enum_names_read_like_their_texts():
    assert FilterType.BESSEL_2F_33K.text == "2F Bessel 33kHz"
    assert FilterType.HIGH_PASS_BP_39_5K.text == "BP High Pass 39.5kHz"
    assert FilterType.BESSEL_2F_33K.clock_ratio == 150
    assert Gain.X0_5.factor == 0.5 and Gain.X1000.index == 10
    assert ClockSource.EXTERNAL_CLOCK_4.text == "External Clock 4"


@pytest.mark.parametrize("assign, read, expected", [
    (lambda s: setattr(s.channels[0], "gain", 10), lambda s: s.channels[0].gain, Gain.X10),
    (lambda s: setattr(s.channels[0], "gain", 0.5), lambda s: s.channels[0].gain, Gain.X0_5),
    (lambda s: setattr(s.channels[0], "gain", "#5"), lambda s: s.channels[0].gain, Gain.X20),
    (lambda s: setattr(s.channels[0], "gain", Gain.X100), lambda s: s["channels.0.gain"], 7),
    (lambda s: setattr(s.channels[0], "fc", 2e3), lambda s: s.channels[0].fc, 2000.0),
    (lambda s: setattr(s.channels[0], "fc", "2.5 kHz"), lambda s: s.channels[0].fc, 2500.0),
    (lambda s: setattr(s.channels[5], "bypass", True), lambda s: s.channels[5].bypass, True),
    (lambda s: setattr(s.channels[6], "ac_couple", True), lambda s: s["channels.6.acCouple"], 1),
    (lambda s: setattr(s.channels[0], "clock_source", ClockSource.EXTERNAL_CLOCK_2),
     lambda s: s.channels[1].clock_source, ClockSource.EXTERNAL_CLOCK_2),
    (lambda s: setattr(s.channels[2], "filter_type", "2f cauer 50khz"),
     lambda s: s.channels[3].filter_type, FilterType.CAUER_2F_50K),
    (lambda s: setattr(s.pacer, "divider", 4), lambda s: s.pacer.divider, 4),
    (lambda s: setattr(s.pacer, "source", PacerSource.INTERNAL_CLOCK_3),
     lambda s: s.pacer.source, PacerSource.INTERNAL_CLOCK_3),
    (lambda s: setattr(s, "board_number", 2), lambda s: s.board_number, 2),
    (lambda s: setattr(s, "band_pass_mode", True), lambda s: s.band_pass_mode, True),
])
def test_typed_fields_take_values_by_the_tools_rules(assign, read, expected):
    setting = bellmor.Setting()
    assign(setting)
    assert read(setting) == expected


def test_the_forms_rules_run_on_each_assignment_and_are_reported():
    setting = bellmor.Setting()
    setting.channels[2].filter_type = FilterType.BESSEL_2F_33K
    changes = {c.field: c for c in setting.report.changes}
    assert changes["channels.2.filterType"].assigned
    assert not changes["channels.3.filterType"].assigned   # the odd channel follows
    assert changes["channels.3.filterType"].now == "2F Bessel 33kHz"
    assert changes["channels.2.fc"].now == "333.33"   # on clock 1 (50 kHz) of channel 0
    assert "channels.3.filterType: 3F Elliptic 100kHz -> 2F Bessel 33kHz (follows)" in str(
        setting.report)
    with pytest.warns(UserWarning, match="channels.2.fc follows the cut-off of the nearest"):
        setting.channels[2].fc = 500
    assert setting.channels[2].fc == pytest.approx(333.33)
    with pytest.warns(UserWarning, match="channels.3.filterType follows the even channel"):
        setting.channels[3].filter_type = FilterType.CAUER_2F_50K
    assert setting.channels[3].filter_type == FilterType.BESSEL_2F_33K


def test_out_of_range_channels_come_with_their_ranges():
    setting = bellmor.Setting()
    with pytest.warns(UserWarning, match="apply refuses this setting"):
        setting.channels[0].fc = 150e3
    [first, *rest] = setting.out_of_range()
    assert (first.channel, first.fc, first.filter_type) == (0, 150000.0, FilterType.ELLIPTIC_3F_100K)
    assert first.range == (0.0, 100000.0)
    assert setting.report.out_of_range_text.startswith("cut-off out of range on channels 0")
    with pytest.raises(bellmor.SettingError) as refused:
        bellmor.apply(setting)
    assert refused.value.out_of_range[0]["range"] == (0.0, 100000.0)
    assert setting.out_of_range_channels() == list(range(8))


def test_the_tools_json_round_trips_byte_for_byte_through_a_file(tmp_path, tool):
    image = bytearray(bellmor.Setting().to_bytes())
    image[88] = 99                            # channel 1's gain: an index that names no entry
    struct.pack_into("<f", image, 196, float("nan"))   # channel 4's cut-off
    setting = bellmor.Setting.from_bytes(bytes(image))
    assert setting.channels[1].gain == 99
    setting["channels.5.fc"] = 1234.567
    original = tmp_path / "original.BMR"
    setting.save(original)
    printed = json.loads(tool("print", "--json", str(original)))
    assert setting.to_dict() == printed
    copy = tmp_path / "copy.BMR"
    bellmor.Setting.from_dict(printed).save(copy)
    assert copy.read_bytes() == original.read_bytes()
    assert bellmor.Setting.load(copy) == setting


@pytest.mark.parametrize("data, message", [
    ({}, "boardNumber: missing"),
    ({"boardNumber": 1.5}, "boardNumber: not a whole 32-bit number"),
])
def test_from_dict_names_the_field_that_is_missing_or_bad(data, message):
    with pytest.raises(bellmor.SettingError, match=message):
        bellmor.Setting.from_dict(data)


def test_a_refused_typed_value_changes_nothing():
    setting = bellmor.Setting()
    before = setting.to_bytes()
    with pytest.raises(bellmor.SettingError, match="one of '0.5', '1'"):
        setting.channels[0].gain = 7
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert setting.to_bytes() == before


def test_a_copy_is_independent_of_its_original():
    setting = bellmor.Setting()
    for copy in (setting.copy(), pycopy.copy(setting), pycopy.deepcopy(setting)):
        copy.channels[0].gain = 100
        assert copy != setting and setting.channels[0].gain == Gain.X1
