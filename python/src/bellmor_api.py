"""The Bellmor amplifier/filter board from Python: settings, boards, calibration.

A setting is one complete board setting, as a settings file (.BMR) holds it:

    import bellmor
    from bellmor import FilterType, ClockSource

    setting = bellmor.Setting.from_profile()      # the setting last applied (or the defaults)
    setting.channels[0].gain = 10                 # the gain 10, by its value
    setting.channels[0].fc = 2e3                  # cut-off in Hz (also "2 kHz")
    setting.channels[2].filter_type = FilterType.BESSEL_2F_33K
    print(setting.report)                         # what the form's rules changed besides
    setting.save("lab.BMR")

Each assignment runs the configuration form's rules as 'bellmor set' does: the odd channel of a
pair follows the even one in filter type and clock source, a channel on an earlier channel's
clock follows its cut-off, and the clock frequencies follow from the cut-offs. `setting.report`
lists what changed; a field that the rules overrule gives a UserWarning, and so does a cut-off
out of its filter type's range (`setting.out_of_range()` lists those channels with the range each
allows). The string form s["channels.0.gain"] = "10" takes the names of 'bellmor print --json'
and the tool's value rules (a list entry by its text, or by position as "#4"), without the rules.
`to_dict()`/`from_dict()` speak the JSON of 'bellmor print --json'.

A board is used in a with block:

    for card in bellmor.cards():                  # index, kind, PCI address, back end
        print(card)
    with bellmor.Board(1) as board:               # BoardNotFoundError, BoardBusyError
        board.apply(setting)                      # range check (SettingError), then program it
        state = board.state()                     # what the board does (simulated board)
        print(state.channels[0].gain, state.clocks[0].frequency)
        result = board.calibrate(store=False)     # the clocks against the simulated meter
        print(board.meter())                      # the meter at each clock's test point

The block does not keep a session on the board open: the board library holds one session per
process, and a board held open would shut out the configuration program and the host, which may
apply between a script's actions. Entering the block checks that the board is there and free
(an open for its I2C bus alone, which leaves its setting alone) and binds the object to it;
each action inside is one open, calls, close, as the tool's commands are, and raises
BoardBusyError when another program holds the board at that moment. After the block the object
refuses further actions.

What `state()` reports of a channel's filter type and cut-off comes from the record of the last
apply by this software only while the board still holds what that apply produced; otherwise the
field is None and `unknown` says why ("no record", "changed since by another program"), as
'bellmor show' does. Every write of the calibration bytes is kept in the calibration history
('bellmor calibration history').

Errors: SettingError (a ValueError) for a refused value or setting, BoardError (code, name,
message) for a board library failure, with BoardBusyError and BoardNotFoundError; wrong argument
types raise TypeError.
"""

import dataclasses
import enum
import json
import os
import warnings
from typing import Any, Dict, Iterator, List, Optional, Tuple, Union

__all__ = [
    "ApplyResult", "Board", "BoardBusyError", "BoardError", "BoardNotFoundError", "BoardState",
    "Calibration", "Card", "Channel", "ChannelState", "ClockLanding", "ClockSource", "ClockState",
    "FieldChange", "FilterType", "FormReport", "Gain", "LastApply", "MeterReading", "OutOfRange",
    "OverruledField", "Pacer", "PacerSource", "PacerState", "RangeCalibration", "Setting",
    "SettingError", "Trim", "apply", "cards", "eeprom_read", "eeprom_write", "result", "show",
]

_LISTS = _lists()


class _ListEntry(enum.Enum):
    """An entry of one of the board's lists: its position (`index`, as the board library takes
    it) and its text (`text`, str() gives it)."""

    @property
    def index(self) -> int:
        """The entry's position in its list."""
        return self.value

    @property
    def text(self) -> str:
        """The entry's text, as the configuration program shows it."""
        return _LISTS[type(self).__name__][self.value]

    def __str__(self) -> str:
        return self.text


def _member_name(list_name: str, text: str) -> str:
    """The Python name of a list entry: X10 for the gain 10, BESSEL_2F_33K for "2F Bessel 33kHz",
    INTERNAL_CLOCK_1 for "Internal Clock 1"."""
    words = text.replace(".", "_").split()
    if list_name == "Gain":
        return "X" + words[0]
    if list_name == "FilterType":
        words = words[1:-1] + [words[0], words[-1].replace("Hz", "")]
    return "_".join(words).upper()


def _list_enum(name: str, doc: str) -> Any:
    members = [(_member_name(name, text), i) for i, text in enumerate(_LISTS[name])]
    made = _ListEntry(name, members, module=__name__, qualname=name)
    made.__doc__ = doc
    return made


Gain = _list_enum("Gain", "The gains 0.5 to 1000 (X0_5 ... X1000); `factor` is the gain as a number.")
Gain.factor = property(lambda self: float(self.text), doc="The gain as a number.")
FilterType = _list_enum(
    "FilterType", "The filter types, named from their texts (\"2F Bessel 33kHz\" is BESSEL_2F_33K); "
    "`clock_ratio` is the filter clock's frequency divided by the cut-off.")
FilterType.clock_ratio = property(lambda self: _clock_ratio(self.value),
                                  doc="The filter clock's frequency divided by the cut-off.")
ClockSource = _list_enum("ClockSource", "A channel pair's clock: INTERNAL_CLOCK_1..4, EXTERNAL_CLOCK_1..4.")
PacerSource = _list_enum("PacerSource", "The pacer clock's source: INTERNAL_CLOCK_1..4.")


def _entry(kind: Any, index: int) -> Any:
    """The list entry at `index`, or the index itself when it names no entry (a file may hold one)."""
    try:
        return kind(index)
    except ValueError:
        return index


def _field_text(value: Any) -> Any:
    """A value for the native field rules: str, int, float or bool, never None."""
    if value is None or not isinstance(value, (str, int, float)):
        raise TypeError(f"a field takes a str, int, float or bool, not {type(value).__name__}")
    return value


def _list_value(kind: Any, value: Any, numbers: bool = False) -> Any:
    """What a list field is set to: an entry of its own enum ("#N"), its text, or for the gain a
    number that is an entry's value (10 is the gain 10, never position 10)."""
    if isinstance(value, _ListEntry):
        if not isinstance(value, kind):
            raise TypeError(f"{kind.__name__} wanted, not {type(value).__name__}.{value.name}")
        return f"#{value.index}"
    if isinstance(value, str):
        return value
    if numbers and isinstance(value, int) and not isinstance(value, bool):
        return str(value)
    if numbers and isinstance(value, float):
        return format(value, "g")
    wanted = f"a {kind.__name__} or its text" + (" or the gain as a number" if numbers else "")
    raise TypeError(f"{wanted}, not {type(value).__name__}")


def _number_value(value: Any, whole: bool = False) -> Any:
    """A frequency or a whole number: int or float (or its text), never a bool or None."""
    if isinstance(value, bool) or not isinstance(value, (int, float, str)):
        raise TypeError(f"a number wanted, not {type(value).__name__}")
    if whole and isinstance(value, float):
        raise TypeError("a whole number wanted, not a float")
    return value


def _flag_value(value: Any) -> Any:
    if not isinstance(value, (bool, int)):
        raise TypeError(f"a bool wanted, not {type(value).__name__}")
    return value


def _path(path: Any) -> str:
    """A file name as str; a name with a NUL character names no file."""
    name = os.fspath(path)
    if not isinstance(name, str):
        name = os.fsdecode(name)
    if "\0" in name:
        raise ValueError("a file name cannot hold a NUL character")
    return name


def _board_number(board: Any) -> int:
    if isinstance(board, bool) or not isinstance(board, int):
        raise TypeError(f"a board number is an int, not {type(board).__name__}")
    if not 1 <= board <= 2**31 - 1:
        raise ValueError(f"boards are numbered from 1, not {board}")
    return board


@dataclasses.dataclass(frozen=True)
class FieldChange:
    """A field that an edit changed, as texts; `assigned` is False for one that followed."""
    field: str
    was: str
    now: str
    assigned: bool


@dataclasses.dataclass(frozen=True)
class OverruledField:
    """A field that was set and that the form's rules gave another value."""
    field: str
    why: str
    stays: str


@dataclasses.dataclass(frozen=True)
class OutOfRange:
    """A channel whose cut-off its filter type does not take, with the range it does take (None
    for a filter type that names no list entry)."""
    channel: int
    fc: float
    filter_type: Union[FilterType, int]
    range: Optional[Tuple[float, float]]


@dataclasses.dataclass(frozen=True)
class FormReport:
    """What an edit and the form's rules did: the changed fields, the overruled ones, and the
    channels out of range with the sentence that names them (None when all are in range)."""
    changes: List[FieldChange]
    overruled: List[OverruledField]
    out_of_range: List[OutOfRange]
    out_of_range_text: Optional[str]

    def __str__(self) -> str:
        lines = [f"{c.field}: {c.was} -> {c.now}" + ("" if c.assigned else " (follows)")
                 for c in self.changes]
        lines += [f"{o.field} {o.why}: it stays {o.stays}" for o in self.overruled]
        if self.out_of_range_text:
            lines.append(self.out_of_range_text)
        return "\n".join(lines) or "no change"


def _out_of_range(items: List[Dict[str, Any]]) -> List[OutOfRange]:
    return [OutOfRange(i["channel"], i["fc"], _entry(FilterType, i["filter_type"]), i["range"])
            for i in items]


def _form_report(native: Dict[str, Any]) -> FormReport:
    return FormReport([FieldChange(**c) for c in native["changes"]],
                      [OverruledField(**o) for o in native["overruled"]],
                      _out_of_range(native["out_of_range"]), native["out_of_range_text"])


class _Field:
    """A typed attribute over one field of the setting, by its name in 'bellmor print --json'."""

    def __init__(self, name: str, read: Any, write: Any, doc: str) -> None:
        self.name, self.read, self.write, self.__doc__ = name, read, write, doc

    def __set_name__(self, owner: Any, attribute: str) -> None:
        self.attribute = attribute

    def __get__(self, view: Any, owner: Any = None) -> Any:
        if view is None:
            return self
        return self.read(view._setting._native.get(view._field(self.name)))

    def __set__(self, view: Any, value: Any) -> None:
        view._setting.edit({view._field(self.name): self.write(value)})


class Channel:
    """One channel of a setting: bypass, ac_couple, gain, filter_type, clock_source, fc.
    Assigning runs the form's rules (Setting.edit)."""

    __slots__ = ("_setting", "number")

    def __init__(self, setting: "Setting", number: int) -> None:
        self._setting, self.number = setting, number

    def _field(self, name: str) -> str:
        return f"channels.{self.number}.{name}"

    bypass = _Field("bypass", bool, _flag_value, "True: the filter is bypassed.")
    ac_couple = _Field("acCouple", bool, _flag_value, "True: AC coupled; False: DC.")
    gain = _Field("gain", lambda i: _entry(Gain, i), lambda v: _list_value(Gain, v, True),
                  "The gain: a Gain, its text (\"10\") or its value (10, 0.5).")
    filter_type = _Field("filterType", lambda i: _entry(FilterType, i),
                         lambda v: _list_value(FilterType, v),
                         "The pair's filter type: a FilterType or its text.")
    clock_source = _Field("clockSource", lambda i: _entry(ClockSource, i),
                          lambda v: _list_value(ClockSource, v),
                          "The pair's clock: a ClockSource or its text.")
    fc = _Field("fc", float, _number_value,
                "The cut-off in Hz: a number, or a text such as \"2 kHz\".")

    def __repr__(self) -> str:
        return (f"<bellmor channel {self.number}: gain {self.gain}, {self.filter_type}, "
                f"{self.clock_source}, fc {self.fc:g} Hz>")


class Pacer:
    """The pacer clock of a setting: source (a PacerSource) and divider (0..255)."""

    __slots__ = ("_setting",)

    def __init__(self, setting: "Setting") -> None:
        self._setting = setting

    def _field(self, name: str) -> str:
        return f"pacer.{name}"

    source = _Field("source", lambda i: _entry(PacerSource, i),
                    lambda v: _list_value(PacerSource, v), "The clock it divides: a PacerSource.")
    divider = _Field("divider", int, lambda v: _number_value(v, whole=True),
                     "The divider, 0..255.")

    def __repr__(self) -> str:
        return f"<bellmor pacer: {self.source}, divider {self.divider}>"


class Setting:
    """One complete board setting, as a settings file holds it.

    Typed access: setting.channels[0].gain = 10, setting.channels[2].filter_type =
    FilterType.BESSEL_2F_33K, setting.channels[0].fc = 2e3, setting.pacer.divider = 4,
    setting.board_number = 2. Each assignment runs the form's rules and leaves what they did in
    `report`. The string form s["channels.0.gain"] reads the stored number (a list position) and
    takes a value by the tool's rules, without the form's rules.
    """

    __slots__ = ("_native", "report", "channels", "pacer")

    def __init__(self) -> None:
        """A setting from the profile (the setting last applied), as a new document gets it."""
        self._adopt(_Setting())

    def _adopt(self, native: Any) -> "Setting":
        self._native = native
        self.report = FormReport([], [], [], None)
        self.channels: Tuple[Channel, ...] = tuple(Channel(self, n) for n in range(8))
        self.pacer = Pacer(self)
        return self

    # The setting's own fields (board_number, band_pass_mode) are reached like a channel's.
    @property
    def _setting(self) -> "Setting":
        return self

    def _field(self, name: str) -> str:
        return name

    @classmethod
    def _of(cls, native: Any) -> "Setting":
        return cls.__new__(cls)._adopt(native)

    @classmethod
    def from_profile(cls) -> "Setting":
        """The setting last applied, from the profile (the defaults when there is none)."""
        return cls()

    @classmethod
    def load(cls, path: Any) -> "Setting":
        """Reads a 224-byte settings file (OSError when it cannot be read)."""
        return cls._of(_Setting.load(_path(path)))

    def save(self, path: Any) -> None:
        """Writes the 224-byte settings file, replacing it whole."""
        self._native.save(_path(path))

    @classmethod
    def from_bytes(cls, data: bytes) -> "Setting":
        """A setting from the 224 bytes of a settings file."""
        if not isinstance(data, (bytes, bytearray)):
            raise TypeError(f"bytes wanted, not {type(data).__name__}")
        return cls._of(_Setting.from_bytes(bytes(data)))

    def to_bytes(self) -> bytes:
        """The 224 bytes of the settings file."""
        return self._native.to_bytes()

    @classmethod
    def from_dict(cls, data: Dict[str, Any]) -> "Setting":
        """A setting from the dict of 'bellmor print --json' (SettingError names a missing or bad
        field); values are taken as they stand, so a file goes through to_dict and back byte for
        byte. The worked-out fields (appliedClockFrequencies, pacer.output, texts) are not read."""
        if not isinstance(data, dict):
            raise TypeError(f"a dict wanted, not {type(data).__name__}")
        return cls._of(_Setting.from_json(json.dumps(data)))

    def to_dict(self) -> Dict[str, Any]:
        """The setting as 'bellmor print --json' gives it: list fields as {"index", "text"},
        the clock frequencies that apply sends, the pacer output."""
        return json.loads(self._native.to_json())

    @staticmethod
    def fields() -> List[str]:
        """Every field's name, in settings-file order."""
        return _Setting.fields()

    def __getitem__(self, name: str) -> Union[int, float]:
        """A field by name: a list field's stored position, a frequency in Hz, a flag as 0/1."""
        return self._native.get(name)

    def __setitem__(self, name: str, value: Union[str, int, float]) -> None:
        """Sets a field (or with "*" every channel's) by the tool's value rules: a list entry by
        its text or as "#N", a number as its text, a frequency as a number or "2 kHz"."""
        self._native.set(name, _field_text(value))

    def text(self, name: str) -> str:
        """A field's value as text: list entries by their text."""
        return self._native.text(name)

    def edit(self, values: Dict[str, Any]) -> FormReport:
        """Sets fields by name ({"channels.0.gain": "10", "channels.*.fc": 2000}) by the tool's
        value rules, then runs the form's rules as 'bellmor set' does; returns what changed and
        keeps it in `report`. A refused value raises SettingError and changes nothing. Each
        overruled field and a cut-off out of range give a UserWarning."""
        if not isinstance(values, dict):
            raise TypeError(f"a dict of field names wanted, not {type(values).__name__}")
        items = [(name, _field_text(value)) for name, value in values.items()]
        for name, _ in items:
            if not isinstance(name, str):
                raise TypeError(f"a field name is a str, not {type(name).__name__}")
        report = _form_report(self._native.edit(items))
        self.report = report
        for overruled in report.overruled:
            warnings.warn(f"{overruled.field} {overruled.why}: it stays {overruled.stays}",
                          UserWarning, stacklevel=3)
        if report.out_of_range_text:
            warnings.warn(f"{report.out_of_range_text}; apply refuses this setting", UserWarning,
                          stacklevel=3)
        return report

    def apply_form_rules(self) -> FormReport:
        """Makes the setting what the configuration form would make it (the odd channel of each
        pair follows the even one, shared cut-offs and the clock frequencies follow); returns
        what changed."""
        self.report = _form_report(self._native.apply_form_rules())
        return self.report

    def out_of_range(self) -> List[OutOfRange]:
        """The channels whose cut-off lies outside their filter type's range, with that range."""
        return _out_of_range(self._native.out_of_range())

    def out_of_range_channels(self) -> List[int]:
        """The numbers of the channels that out_of_range() lists."""
        return [c.channel for c in self.out_of_range()]

    board_number = _Field("boardNumber", int, lambda v: _number_value(v, whole=True),
                          "The board the setting is for, from 1.")
    band_pass_mode = _Field("bandPassMode", bool, _flag_value, "The band-pass mode.")

    @property
    def clock_frequencies(self) -> Tuple[float, ...]:
        """The four internal clock frequencies the setting holds (they follow from the cut-offs)."""
        return tuple(self._native.get(f"clockFrequencies.{k}") for k in range(4))

    def copy(self) -> "Setting":
        """An independent copy of the setting (copy.copy and copy.deepcopy give the same)."""
        return Setting._of(_Setting(self._native))

    __copy__ = copy

    def __deepcopy__(self, memo: Any) -> "Setting":
        return self.copy()

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Setting) and self._native == other._native

    __hash__ = None  # type: ignore[assignment]

    def __repr__(self) -> str:
        return f"<bellmor.Setting board {self.board_number}>"


def _native_setting(setting: Any) -> Any:
    if not isinstance(setting, Setting):
        raise TypeError(f"a bellmor.Setting wanted, not {type(setting).__name__}")
    return setting._native


def apply(setting: Setting, board: Optional[int] = None) -> Dict[str, Any]:
    """Programs the board with a setting as the configuration program's Apply does: a channel on
    an earlier channel's clock takes the cut-off that clock gives it, the clock frequencies follow
    from the cut-offs, the cut-offs are checked (SettingError, with out_of_range), the setting is
    remembered in the profile and sent to its board, or to `board` (from 1). Returns the result's
    code, name and message; a board failure raises BoardError. A clock that this board's
    calibration lands more than 1 % from its request gives a UserWarning and is listed in
    clocks_off_their_request."""
    native = _native_setting(setting)
    return _apply(native, None if board is None else _board_number(board))


def show(board: int = 1) -> Dict[str, Any]:
    """What simulated board `board` (from 1) does, as a dict (Board.state() gives it typed):
    whether it holds a setting, its control words decoded, each clock as a meter at its test
    point reads it, pacer, calibration bytes. A channel's filter_type and fc come from the record
    of the last apply by this software only while the board still holds what that apply
    produced; otherwise they are None and 'unknown' says why."""
    return _show(_board_number(board))


def eeprom_read(board: int = 1) -> bytes:
    """The sixteen calibration bytes of board `board` (from 1)."""
    return _eeprom_read(_board_number(board))


def _calibration_data(data: Any) -> bytes:
    if not isinstance(data, (bytes, bytearray)):
        raise TypeError(f"the calibration is bytes, not {type(data).__name__}")
    return bytes(data)


def eeprom_write(data: bytes, board: int = 1) -> None:
    """Writes the sixteen calibration bytes after adding the write to the calibration history
    ('bellmor calibration history'); the board uses them from its next open. OSError when the
    history cannot be kept (nothing is written then)."""
    _eeprom_write(_calibration_data(data), _board_number(board))


def result(code: int) -> Dict[str, Any]:
    """A result code's name and message (both None for a code that names no result)."""
    if isinstance(code, bool) or not isinstance(code, int):
        raise TypeError(f"a result code is an int, not {type(code).__name__}")
    if not -2**31 <= code < 2**31:
        return {"code": code, "name": None, "message": None}
    return _result(code)


@dataclasses.dataclass(frozen=True)
class Card:
    """A card of the machine: `index` is its number as a board (Board(index)), None for a card
    that is no Bellmor board; `pci_address` is "bus:slot.function"."""
    index: Optional[int]
    kind: str
    pci_address: str
    backend: str
    simulated: bool
    vendor_id: int
    device_id: int


def cards() -> List[Card]:
    """The machine's cards as the driver back end finds them (the simulated machine's, or the
    real machine's through the Linux PCI back end)."""
    return [Card(c["board"], c["kind"], "{}:{}.{}".format(*c["location"]), c["backend"],
                 c["simulated"], c["vendor_id"], c["device_id"]) for c in _cards()]


@dataclasses.dataclass(frozen=True)
class LastApply:
    """The record of the last apply by this software, and whether the board still holds it."""
    program: str
    time: str
    board_holds_it: bool


@dataclasses.dataclass(frozen=True)
class ChannelState:
    """What a channel does. filter_type and fc are None when unknown; `unknown` then says why
    per field ("no record", "changed since by another program"); fc is also None on an external
    clock."""
    channel: int
    filtered: bool
    ac_coupled: bool
    gain: float
    gain_code: int
    filter_type_bit: bool
    filter_type: Optional[FilterType]
    clock_source: ClockSource
    fc: Optional[float]
    unknown: Dict[str, str]


@dataclasses.dataclass(frozen=True)
class ClockState:
    """An internal clock as a meter at its test point reads it, with its pots."""
    clock: int
    test_point: str
    frequency: float
    r1: int
    r2: int
    r3: int
    divider: int
    x200: bool


@dataclasses.dataclass(frozen=True)
class PacerState:
    """The pacer clock: its source, divider and output in Hz."""
    source: PacerSource
    divider: int
    output: float


@dataclasses.dataclass(frozen=True)
class BoardState:
    """What a simulated board does, as 'bellmor show' reports it. A board that holds no setting
    (not programmed since its last reset) has no channels, pacer or band-pass mode to report."""
    board: int
    pci_address: str
    programmed: bool
    last_apply: Optional[LastApply]
    control_words: Dict[str, int]
    channels: List[ChannelState]
    clocks: List[ClockState]
    pacer: Optional[PacerState]
    band_pass_mode: Optional[bool]
    calibration: bytes


def _board_state(d: Dict[str, Any]) -> BoardState:
    programmed = d["programmed"]
    channels = [ChannelState(n, c["filtered"], c["ac_coupled"], c["gain"], c["gain_code"],
                             bool(c["filter_type_bit"]),
                             None if c["filter_type"] is None else FilterType(c["filter_type"]),
                             ClockSource(c["clock_source"]), c["fc"], dict(c["unknown"]))
                for n, c in enumerate(d["channels"])] if programmed else []
    clocks = [ClockState(k + 1, c["test_point"], c["frequency"], c["r1"], c["r2"], c["r3"],
                         c["divider"], c["x200"]) for k, c in enumerate(d["clocks"])]
    pacer = d["pacer"]
    last = d["last_apply"]
    return BoardState(
        d["board"], "{}:{}.{}".format(*d["location"]), programmed,
        LastApply(**last) if last else None, dict(d["control_words"]), channels, clocks,
        PacerState(PacerSource(pacer["source"]), pacer["divider"], pacer["output"])
        if programmed else None,
        d["band_pass_mode"] if programmed else None, d["calibration"])


@dataclasses.dataclass(frozen=True)
class ClockLanding:
    """A clock that this board's calibration lands more than 1 % from its request."""
    clock: int
    requested: float
    landed: float
    error_percent: float


@dataclasses.dataclass(frozen=True)
class ApplyResult:
    """The outcome of an apply: the result code, name and message, whether the profile was
    stored, the clock frequencies sent and the clocks that land far from their request."""
    code: int
    name: str
    message: str
    profile_stored: bool
    clock_frequencies: List[float]
    clocks_off_their_request: List[ClockLanding]


@dataclasses.dataclass(frozen=True)
class Trim:
    """A clock range's coarse and fine codes and what the meter reads there."""
    coarse: int
    fine: int
    frequency: float
    error_percent: float


@dataclasses.dataclass(frozen=True)
class RangeCalibration:
    """One clock range (R1 or R2) before and after calibrating."""
    clock: int
    range: str
    test_point: str
    before: Trim
    after: Trim


@dataclasses.dataclass(frozen=True)
class Calibration:
    """The outcome of Board.calibrate: each range before and after, the new calibration bytes
    and whether they were stored."""
    ranges: List[RangeCalibration]
    bytes: bytes
    stored: bool


@dataclasses.dataclass(frozen=True)
class MeterReading:
    """What the frequency meter reads at an internal clock's test point."""
    clock: int
    test_point: str
    frequency: Optional[float]


class Board:
    """A board of the machine, used in a with block: `with bellmor.Board(1) as board:`.

    Entering checks that the board is there (BoardNotFoundError) and free (BoardBusyError) by an
    open of its I2C bus alone, which leaves its setting alone, and binds the object to it for the
    block. No session is kept open in between: the board library holds one session per process,
    and a held board would shut out the configuration program and the host. Each action is one
    open, calls, close, so another program may apply between two actions (state() then says
    that the board changed since), and an action raises BoardBusyError when the board is held
    at that moment. After the block the object refuses actions (ValueError).
    """

    def __init__(self, number: int = 1) -> None:
        """Board `number`, from 1 in the driver's scan order (bellmor.cards() lists them)."""
        self.number = _board_number(number)
        self._held = False

    def __enter__(self) -> "Board":
        _check_board_is_free(self.number)
        self._held = True
        return self

    def __exit__(self, *exception: Any) -> None:
        self._held = False

    def _check_held(self) -> None:
        if not self._held:
            raise ValueError(f"board {self.number} is used in a with block: "
                             f"'with bellmor.Board({self.number}) as board:'")

    def apply(self, setting: Setting) -> ApplyResult:
        """Applies the setting to this board as bellmor.apply does (SettingError when a cut-off is
        out of range, with out_of_range; BoardError when the board fails)."""
        self._check_held()
        d = apply(setting, self.number)
        return ApplyResult(d["code"], d["name"], d["message"], d["profile_stored"],
                           list(d["clock_frequencies"]),
                           [ClockLanding(**c) for c in d["clocks_off_their_request"]])

    def state(self) -> BoardState:
        """What the (simulated) board does, by the rule of 'bellmor show' for what is known."""
        self._check_held()
        return _board_state(_show(self.number))

    @property
    def calibration_bytes(self) -> bytes:
        """The sixteen calibration bytes in the board's EEPROM. Assigning sixteen bytes writes
        them, kept in the calibration history under this module's name."""
        self._check_held()
        return _eeprom_read(self.number)

    @calibration_bytes.setter
    def calibration_bytes(self, data: bytes) -> None:
        self._check_held()
        _eeprom_write(_calibration_data(data), self.number)

    def calibrate(self, clock: Optional[int] = None, store: bool = False) -> Calibration:
        """Calibrates internal clock `clock` (1..4; all four when None) against the simulated
        board's frequency meter, as 'bellmor calibrate' does, each range's error at 400 kHz
        before and after. `store` writes the new bytes (kept in the calibration history).
        Calibrating resets the board: apply a setting to program it again."""
        self._check_held()
        if clock is not None and (isinstance(clock, bool) or not isinstance(clock, int)):
            raise TypeError(f"clock is an int 1..4 or None, not {type(clock).__name__}")
        if not isinstance(store, bool):
            raise TypeError(f"store is a bool, not {type(store).__name__}")
        if clock is not None and not 1 <= clock <= 4:
            raise ValueError(f"clock is an internal clock 1..4, not {clock}")
        d = _calibrate(self.number, clock, store)
        return Calibration([RangeCalibration(r["clock"], r["range"], r["test_point"],
                                             Trim(**r["before"]), Trim(**r["after"]))
                            for r in d["ranges"]], d["bytes"], d["stored"])

    def meter(self) -> List[MeterReading]:
        """What a frequency meter reads at each internal clock's test point (simulated board)."""
        self._check_held()
        return [MeterReading(**m) for m in _meter(self.number)]

    def __repr__(self) -> str:
        return f"<bellmor.Board {self.number}{'' if self._held else ' (not held)'}>"

