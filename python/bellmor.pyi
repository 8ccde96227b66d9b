# Type stubs of the module bellmor (installed beside it). The module's docstrings say what each
# name does; python/tests/test_stubs.py holds these names and enum members to the module's.
import enum
import os
from typing import Any, Dict, List, Optional, Tuple, Union

__version__: str

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Value = Union[str, int, float, bool]

class BoardError(RuntimeError):
    code: int
    name: str
    message: str
    detail: str
    def __init__(self, code: int, name: str, message: str, detail: str = ...) -> None: ...

class BoardBusyError(BoardError): ...
class BoardNotFoundError(BoardError): ...

class SettingError(ValueError):
    out_of_range: List[Dict[str, Any]]
    def __init__(self, message: str, out_of_range: Any = ...) -> None: ...

class _ListEntry(enum.Enum):
    @property
    def index(self) -> int: ...
    @property
    def text(self) -> str: ...

class Gain(_ListEntry):
    X0_5 = 0
    X1 = 1
    X2 = 2
    X5 = 3
    X10 = 4
    X20 = 5
    X50 = 6
    X100 = 7
    X200 = 8
    X500 = 9
    X1000 = 10
    @property
    def factor(self) -> float: ...

class FilterType(_ListEntry):
    ELLIPTIC_3F_100K = 0
    LINEAR_PHASE_3F_50K = 1
    HIGH_PASS_BP_39_5K = 2
    CAUER_2F_50K = 3
    BUTTERWORTH_2F_50K = 4
    BUTTERWORTH_2F_100K = 5
    BESSEL_2F_33K = 6
    BESSEL_2F_66K = 7
    CAUER_HS_2F_50K = 8
    CAUER_HS_2F_100K = 9
    LINEAR_PHASE_2F_50K = 10
    LINEAR_PHASE_2F_100K = 11
    LINEAR_PHASE_HS_2F_100K = 12
    LINEAR_PHASE_HS_2F_200K = 13
    @property
    def clock_ratio(self) -> float: ...

class ClockSource(_ListEntry):
    INTERNAL_CLOCK_1 = 0
    INTERNAL_CLOCK_2 = 1
    INTERNAL_CLOCK_3 = 2
    INTERNAL_CLOCK_4 = 3
    EXTERNAL_CLOCK_1 = 4
    EXTERNAL_CLOCK_2 = 5
    EXTERNAL_CLOCK_3 = 6
    EXTERNAL_CLOCK_4 = 7

class PacerSource(_ListEntry):
    INTERNAL_CLOCK_1 = 0
    INTERNAL_CLOCK_2 = 1
    INTERNAL_CLOCK_3 = 2
    INTERNAL_CLOCK_4 = 3

class FieldChange:
    field: str
    was: str
    now: str
    assigned: bool

class OverruledField:
    field: str
    why: str
    stays: str

class OutOfRange:
    channel: int
    fc: float
    filter_type: Union[FilterType, int]
    range: Optional[Tuple[float, float]]

class FormReport:
    changes: List[FieldChange]
    overruled: List[OverruledField]
    out_of_range: List[OutOfRange]
    out_of_range_text: Optional[str]

class Channel:
    number: int
    @property
    def bypass(self) -> bool: ...
    @bypass.setter
    def bypass(self, value: Union[bool, int]) -> None: ...
    @property
    def ac_couple(self) -> bool: ...
    @ac_couple.setter
    def ac_couple(self, value: Union[bool, int]) -> None: ...
    @property
    def gain(self) -> Union[Gain, int]: ...
    @gain.setter
    def gain(self, value: Union[Gain, str, int, float]) -> None: ...
    @property
    def filter_type(self) -> Union[FilterType, int]: ...
    @filter_type.setter
    def filter_type(self, value: Union[FilterType, str]) -> None: ...
    @property
    def clock_source(self) -> Union[ClockSource, int]: ...
    @clock_source.setter
    def clock_source(self, value: Union[ClockSource, str]) -> None: ...
    @property
    def fc(self) -> float: ...
    @fc.setter
    def fc(self, value: Union[int, float, str]) -> None: ...

class Pacer:
    @property
    def source(self) -> Union[PacerSource, int]: ...
    @source.setter
    def source(self, value: Union[PacerSource, str]) -> None: ...
    @property
    def divider(self) -> int: ...
    @divider.setter
    def divider(self, value: Union[int, str]) -> None: ...

class Setting:
    report: FormReport
    channels: Tuple[Channel, ...]
    pacer: Pacer
    def __init__(self) -> None: ...
    @classmethod
    def from_profile(cls) -> Setting: ...
    @classmethod
    def load(cls, path: _Path) -> Setting: ...
    def save(self, path: _Path) -> None: ...
    @classmethod
    def from_bytes(cls, data: Union[bytes, bytearray]) -> Setting: ...
    def to_bytes(self) -> bytes: ...
    @classmethod
    def from_dict(cls, data: Dict[str, Any]) -> Setting: ...
    def to_dict(self) -> Dict[str, Any]: ...
    @staticmethod
    def fields() -> List[str]: ...
    def __getitem__(self, name: str) -> Union[int, float]: ...
    def __setitem__(self, name: str, value: _Value) -> None: ...
    def text(self, name: str) -> str: ...
    def edit(self, values: Dict[str, _Value]) -> FormReport: ...
    def apply_form_rules(self) -> FormReport: ...
    def out_of_range(self) -> List[OutOfRange]: ...
    def out_of_range_channels(self) -> List[int]: ...
    def copy(self) -> Setting: ...
    def __copy__(self) -> Setting: ...
    def __deepcopy__(self, memo: Any) -> Setting: ...
    @property
    def board_number(self) -> int: ...
    @board_number.setter
    def board_number(self, value: Union[int, str]) -> None: ...
    @property
    def band_pass_mode(self) -> bool: ...
    @band_pass_mode.setter
    def band_pass_mode(self, value: Union[bool, int]) -> None: ...
    @property
    def clock_frequencies(self) -> Tuple[float, ...]: ...

class Card:
    index: Optional[int]
    kind: str
    pci_address: str
    backend: str
    simulated: bool
    vendor_id: int
    device_id: int

class LastApply:
    program: str
    time: str
    board_holds_it: bool

class ChannelState:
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

class ClockState:
    clock: int
    test_point: str
    frequency: float
    r1: int
    r2: int
    r3: int
    divider: int
    x200: bool

class PacerState:
    source: PacerSource
    divider: int
    output: float

class BoardState:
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

class ClockLanding:
    clock: int
    requested: float
    landed: float
    error_percent: float

class ApplyResult:
    code: int
    name: str
    message: str
    profile_stored: bool
    clock_frequencies: List[float]
    clocks_off_their_request: List[ClockLanding]

class Trim:
    coarse: int
    fine: int
    frequency: float
    error_percent: float

class RangeCalibration:
    clock: int
    range: str
    test_point: str
    before: Trim
    after: Trim

class Calibration:
    ranges: List[RangeCalibration]
    bytes: bytes
    stored: bool

class MeterReading:
    clock: int
    test_point: str
    frequency: Optional[float]

class Board:
    number: int
    def __init__(self, number: int = ...) -> None: ...
    def __enter__(self) -> Board: ...
    def __exit__(self, *exception: Any) -> None: ...
    def apply(self, setting: Setting) -> ApplyResult: ...
    def state(self) -> BoardState: ...
    @property
    def calibration_bytes(self) -> bytes: ...
    @calibration_bytes.setter
    def calibration_bytes(self, data: Union[bytes, bytearray]) -> None: ...
    def calibrate(self, clock: Optional[int] = ..., store: bool = ...) -> Calibration: ...
    def meter(self) -> List[MeterReading]: ...

def cards() -> List[Card]: ...
def apply(setting: Setting, board: Optional[int] = ...) -> Dict[str, Any]: ...
def show(board: int = ...) -> Dict[str, Any]: ...
def eeprom_read(board: int = ...) -> bytes: ...
def eeprom_write(data: Union[bytes, bytearray], board: int = ...) -> None: ...
def result(code: int) -> Dict[str, Any]: ...
