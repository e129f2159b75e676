#!/usr/bin/env python3
"""Writes the two old setting files the conversion tests read, and what each field holds.

The layouts are typed here from the documented tables of the version-1 (16704 bytes) and
version-2 (23336 bytes) files, independently of the program's own tables. Every byte of a file is
written exactly once: a field gets a value of its own per element, padding and reserved words get
marker bytes that no field takes. Next to each file, NAME.values lists what each field element
holds, one line per element: the field's name in the current record, the legacy element index,
and the bytes written, in hex.

Run once from anywhere (python3 tests/data/make-legacy-files.py); the output is committed.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
PAD = 0xEE  # padding and reserved bytes: never taken


class File:
    def __init__(self, size, identifier, offsets):
        self.offsets = offsets  # where the table puts each field that starts a row
        self.data = bytearray(size)
        self.owner = [None] * size
        self.values = []
        self.put(0, identifier.encode("utf-16-le") + b"\0\0", "identifier")

    def put(self, at, raw, owner):
        for k, b in enumerate(raw):
            assert self.owner[at + k] is None, f"0x{at + k:04X}: {owner} over {self.owner[at + k]}"
            self.owner[at + k] = owner
            self.data[at + k] = b

    def pad(self, at, count):
        self.put(at, bytes([PAD]) * count, "padding")

    def field(self, name, at, raw_elements):
        assert self.offsets.get(name, at) == at, f"{name} at 0x{at:04X}"
        for i, raw in enumerate(raw_elements):
            self.values.append(f"{name} {i} {raw.hex()}")
            self.put(at, raw, name)
            at += len(raw)
        return at

    def save(self, name):
        missing = [f"0x{k:04X}" for k, o in enumerate(self.owner) if o is None]
        assert not missing, f"{name}: bytes not written: {missing[:8]}"
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(self.data)
        with open(os.path.join(HERE, name + ".values"), "w", encoding="ascii") as f:
            f.write("\n".join(self.values) + "\n")


# Element encodings. `n` numbers the field, `i` the element, so that every element differs.
def i32(v):
    return struct.pack("<i", v)


def u8(v):
    return struct.pack("<B", v & 0xFF)


def f64(v):
    return struct.pack("<d", v)


def colour(n, i):
    return struct.pack("<I", ((n * 37 + i) & 0xFF) << 16 | (i * 11 & 0xFF) << 8 | (n & 0xFF))


def number_text(n, i):
    return f"{n}.{i:02d}".encode("ascii").ljust(8, b"\0")


def device_text(units, n, i):
    # A Japanese letter among ASCII shows a field taken as bytes, not as characters.
    text = f"{i}\u30a2{n}"[: units - 1]
    return text.encode("utf-16-le").ljust(2 * units, b"\0")


def ints(n, count, base=0):
    return [i32(base + 1000 * n + i) for i in range(count)]


def bytes_(n, count):
    return [u8(n * 16 + i + 1) for i in range(count)]


def doubles(n, count):
    return [f64(n + i / 64.0) for i in range(count)]


def colours(n, count):
    return [colour(n, i) for i in range(count)]


def texts(n, count):
    return [number_text(n, i) for i in range(count)]


def device_texts(units, n, count):
    return [device_text(units, n, i) for i in range(count)]


class Counter:
    """Hands out field numbers."""

    def __init__(self):
        self.n = 0

    def __call__(self):
        self.n += 1
        return self.n


def alarm_records(f, at, n):
    """24 alarm records of 464 bytes, each field named penAlarm.NAME, element = legacy pen."""
    for q in range(24):
        base = at + 464 * q
        k = 100 + q  # distinct per record
        fields = [
            ("setpointText", 0x000, b"".join(number_text(k, s) for s in range(4))),
            ("setpoint", 0x020, b"".join(f64(k + s / 8.0) for s in range(4))),
            ("deadbandText", 0x040, b"".join(number_text(k + 50, s) for s in range(4))),
            ("deadband", 0x060, b"".join(f64(k / 4.0 + s) for s in range(4))),
            ("normalZone", 0x080, i32(q % 5)),
            ("zoneColor", 0x084, b"".join(colour(k, z) for z in range(5))),
            ("alarmOutput", 0x098, i32(1 + q)),
            ("zoneRelayMask", 0x09C, u8(q & 0x1F)),
            ("transitionOutput", 0x09D, bytes((q + t) & 1 for t in range(8))),
            ("transitionMessage", 0x0A6, b"".join(device_text(13, k, t) for t in range(8))),
            ("discNormalState", 0x178, i32(q % 3)),
            ("discAlarmOutput", 0x17C, i32(q & 1) + i32(1 - (q & 1))),
            ("discDelaySec", 0x184, i32(q + 1) + i32(q + 2)),
            ("discColor", 0x18C, colour(k, 6) + colour(k, 7)),
            ("discMessageOutput", 0x194, i32(1) + i32(q & 1)),
            ("discMessage", 0x19C, device_text(13, k, 8) + device_text(13, k, 9)),
        ]
        for name, offset, raw in fields:
            f.values.append(f"penAlarm.{name} {q} {raw.hex()}")
            f.put(base + offset, raw, f"penAlarm.{name}")
        f.pad(base + 0x0A5, 1)
        f.pad(base + 0x176, 2)
    return at + 464 * 24


def comment_groups(f, at):
    """Seven comment groups of 792 bytes, each field named commentGroup.NAME, element = group."""
    for g in range(7):
        base = at + 792 * g
        k = 200 + g
        fields = [
            ("name", 0x000, device_text(12, k, 0)),
            ("color", 0x018, colour(k, 0)),
            ("comment", 0x01C, b"".join(device_text(31, k, j) for j in range(8))),
            ("autoWrite", 0x20C, bytes((g + j) & 1 for j in range(8))),
            ("signalKind", 0x214, b"".join(i32((g + j) & 1) for j in range(8))),
            ("analogCondition", 0x234, b"".join(i32((g + j) % 4) for j in range(8))),
            ("discreteCondition", 0x254, b"".join(i32((g + j + 1) & 1) for j in range(8))),
            # Pen indices 6..13 and 11..18: both sides of the first function pen (12).
            ("penIndex", 0x274, b"".join(i32(g + 6 + j) for j in range(8))),
            ("thresholdText", 0x294, b"".join(number_text(k, j) for j in range(8))),
            ("pad2D4", 0x2D4, bytes(4)),  # zero, as written by the program
            ("threshold", 0x2D8, b"".join(f64(k + j / 2.0) for j in range(8))),
        ]
        for name, offset, raw in fields:
            f.values.append(f"commentGroup.{name} {g} {raw.hex()}")
            f.put(base + offset, raw, f"commentGroup.{name}")
    return at + 792 * 7


def pen_display(f, n):
    """Bytes 0x0000..0x30F7, laid out alike in both versions."""
    names = ["dispGraphDirection", "dispDigitalType", "dispDigitalMode", "dispScreenSaverMin",
             "dispDataFileUsage", "dispTouchBeep", "dispPenCount", "dispPenCountOv",
             "dispAutoPenSwitch", "dispChartColor"]
    at = 0x0020
    for k, name in enumerate(names):
        at = f.field(name, at, [i32(k % 3 + 1 if k != 3 else 15)])
    assert at == 0x0048
    # Legacy pen numbers 0..24, then 0..6: 12 is the last input pen, 13 the first function pen.
    f.field("dispGroupPen", 0x0048, [i32(s % 25) for s in range(32)])
    f.field("penDecimalPlace", 0x00C8, [u8(q % 4) for q in range(24)])
    f.field("penColor", 0x00E0, colours(n(), 24))
    f.field("penLineThickness", 0x0140, [u8(q & 1) for q in range(24)])
    f.field("penPlotLow", 0x0158, doubles(n(), 24))
    f.field("penPlotHigh", 0x0218, doubles(n(), 24))
    f.field("penPlotLowText", 0x02D8, texts(n(), 24))
    f.field("penPlotHighText", 0x0398, texts(n(), 24))
    f.field("penScaleShift", 0x0458, ints(n(), 24, base=-500))
    f.field("penLogPlotExp", 0x04B8, ints(n(), 24, base=-500))
    f.field("penOverviewColor", 0x0518, colours(n(), 24))
    assert alarm_records(f, 0x0578, n) == 0x30F8


def pens_and_inputs(f, n, at):
    """Pen enable .. burnout, the same sequence in both versions; returns the end."""
    at = f.field("penEnable", at, [i32(1 if q % 3 else 0) for q in range(24)])
    at = f.field("penTag", at, device_texts(9, n(), 24))
    at = f.field("penUnit", at, device_texts(5, n(), 24))
    at = f.field("inAnalogType", at, [i32(q + 2) for q in range(12)])
    for name in ["inInputLow", "inInputHigh"]:
        at = f.field(name, at, doubles(n(), 12))
    for name in ["inInputLowText", "inInputHighText"]:
        at = f.field(name, at, texts(n(), 12))
    for name in ["inEngLow", "inEngHigh"]:
        at = f.field(name, at, doubles(n(), 12))
    for name in ["inEngLowText", "inEngHighText"]:
        at = f.field(name, at, texts(n(), 12))
    at = f.field("penScaleMode", at, [i32(q % 3) for q in range(24)])
    at = f.field("penExpScale", at, [i32(q % 5) for q in range(24)])
    at = f.field("inSquareRoot", at, [u8(q & 1) for q in range(12)])
    at = f.field("inCjcSw", at, [i32((q + 1) & 1) for q in range(12)])
    at = f.field("inBurnout", at, [i32(q % 3) for q in range(12)])
    at = f.field("penOffText", at, device_texts(6, n(), 24))
    at = f.field("penOnText", at, device_texts(6, n(), 24))
    return at


def operands(f, n, at):
    """X1, X2 pens and flags, K1 .. A3; returns the end."""
    # Legacy pen indices 0, 2 .. 22 and 23, 21 .. 1: both sides of 12.
    at = f.field("fnInput1Pen", at, [i32(2 * g) for g in range(12)])
    at = f.field("fnInput2Pen", at, [i32(23 - 2 * g) for g in range(12)])
    at = f.field("fnInput1Prev", at, [u8(g & 1) for g in range(12)])
    at = f.field("fnInput2Prev", at, [u8((g + 1) & 1) for g in range(12)])
    for name in ["fnK1", "fnK2", "fnA1", "fnA2", "fnA3"]:
        k = n()
        at = f.field(name + "Text", at, texts(k, 12))
        at = f.field(name, at, doubles(k, 12))
    return at


# The rows of the tables whose place follows from the rows before them.
SHARED_ROWS = {"penDecimalPlace": 0x00C8, "penColor": 0x00E0, "penLineThickness": 0x0140,
               "penPlotLow": 0x0158, "penPlotHigh": 0x0218, "penPlotLowText": 0x02D8,
               "penPlotHighText": 0x0398, "penScaleShift": 0x0458, "penLogPlotExp": 0x04B8,
               "penOverviewColor": 0x0518}
V1_ROWS = dict(SHARED_ROWS, **{
    "timedRepeat": 0x3148, "penEnable": 0x3188, "penTag": 0x31E8, "penUnit": 0x3398,
    "inAnalogType": 0x3488, "inInputLow": 0x34B8, "inInputHigh": 0x3518,
    "inInputLowText": 0x3578, "inInputHighText": 0x35D8, "inEngLow": 0x3638, "inEngHigh": 0x3698,
    "inEngLowText": 0x36F8, "inEngHighText": 0x3758, "penScaleMode": 0x37B8,
    "penExpScale": 0x3818, "inSquareRoot": 0x3878, "inCjcSw": 0x3884, "inBurnout": 0x38B4,
    "penOffText": 0x38E4, "penOnText": 0x3A04, "fnResetTime": 0x3C48, "fnResetDi": 0x3C78,
    "fnResetHour": 0x3CA8, "fnSumScale": 0x3CD8, "fnInput1Pen": 0x3D08, "fnInput2Pen": 0x3D38,
    "fnInput1Prev": 0x3D68, "fnInput2Prev": 0x3D74, "fnK1Text": 0x3D80, "fnK1": 0x3DE0,
    "fnK2Text": 0x3E40, "fnK2": 0x3EA0, "fnA1Text": 0x3F00, "fnA1": 0x3F60, "fnA2Text": 0x3FC0,
    "fnA2": 0x4020, "fnA3Text": 0x4080, "fnA3": 0x40E0, "dispChartSpeed": 0x3120,
    "trigAnalogCondition": 0x312C})
V2_ROWS = dict(SHARED_ROWS, **{
    "timedRepeat": 0x4710, "penEnable": 0x4750, "penTag": 0x47B0, "penUnit": 0x4960,
    "inAnalogType": 0x4A50, "inInputLow": 0x4A80, "penScaleMode": 0x4D80, "penExpScale": 0x4DE0,
    "inSquareRoot": 0x4E40, "inCjcSw": 0x4E4C, "inBurnout": 0x4E7C, "penOffText": 0x4EAC,
    "penOnText": 0x4FCC, "fnResetTime": 0x5210, "fnInitialText": 0x52D0,
    "fnResetTrigger": 0x5390, "fnLimitText": 0x53F0, "fnDeadbandText": 0x54B0,
    "fnRefTempText": 0x5570, "fnZValueText": 0x5630, "fnInput1Pen": 0x56F0,
    "fnInput2Pen": 0x5720, "fnInput1Prev": 0x5750, "fnInput2Prev": 0x575C, "fnK1Text": 0x5768,
    "fnK2Text": 0x5828, "fnA1Text": 0x58E8, "fnA2Text": 0x59A8, "fnA3Text": 0x5A68,
    "dispChartSpeed": 0x46EC, "trigAnalogCondition": 0x46F8, "hwLineFilter": 0x474C})


def version1():
    n = Counter()
    f = File(16704, "58QK2100PV1    ", V1_ROWS)
    pen_display(f, n)
    f.field("sysInputChannels", 0x30F8, [i32(12)])
    f.field("sysOperationMode", 0x30FC, [u8(1)])
    f.field("errOutputEnable", 0x30FD, [u8(1)])
    f.pad(0x30FE, 2)
    f.field("netIpAddress", 0x3100, [i32(127), i32(0), i32(0), i32(9)])
    f.field("storeSamplingMs", 0x3110, [i32(2000)])
    f.field("storeDataForm", 0x3114, [u8(1)])
    f.field("storeOverwrite", 0x3115, [u8(1)])
    f.field("errContactLogic", 0x3116, [u8(1)])
    f.pad(0x3117, 1)
    f.pad(0x3118, 4)  # the reserved word that is not taken
    at = 0x311C
    for name, v in [("reserved7728", 0x5A5A), ("dispChartSpeed", 4), ("storeMode", 3),
                    ("trigSignalKind", 1), ("trigAnalogCondition", 2)]:
        at = f.field(name, at, [i32(v)])
    f.field("trigPenIndex", 0x3130, [i32(12)])  # Function pen 1
    f.field("trigThresholdText", 0x3134, [number_text(77, 5)])
    f.pad(0x313C, 4)
    f.field("trigThreshold", 0x3140, [f64(77.05)])
    timed(f, 0x3148)
    assert pens_and_inputs(f, n, 0x3188) == 0x3B24
    # Version-1 codes 4..15: 10..13 are AND, OR, NOT, XOR there.
    f.field("fnCalcType", 0x3B24, [i32(g + 4) for g in range(12)])
    f.field("fnSamples", 0x3B54, ints(n(), 12))
    f.field("fnTimeConstText", 0x3B84, texts(n(), 12))
    f.pad(0x3BE4, 4)
    f.field("fnTimeConst", 0x3BE8, doubles(n(), 12))
    at = 0x3C48
    for name in ["fnResetTime", "fnResetDi", "fnResetHour", "fnSumScale"]:
        at = f.field(name, at, [i32((g + len(name)) % 5) for g in range(12)])
    assert operands(f, n, 0x3D08) == 16704
    f.save("legacy-v1.QDP70")


def timed(f, at):
    names = ["timedRepeat", "timedYear", "timedMonth", "timedDay", "timedHour", "timedMinute",
             "timedSecond", "timedDurationHours", "timedDurationMinutes", "trigDiscreteCondition",
             "trigPretrigger", "trigPosttrigger", "sysStartMode", "sysTempUnit", "hwAdcSpeed",
             "hwLineFilter"]
    values = [1, 2009, 11, 28, 13, 45, 30, 7, 15, 1, 600, 900, 1, 1, 2, 2]
    for name, v in zip(names, values):
        at = f.field(name, at, [i32(v)])
    return at


def version2():
    n = Counter()
    f = File(23336, "58QK2100PV2    ", V2_ROWS)
    pen_display(f, n)
    assert comment_groups(f, 0x30F8) == 0x46A0
    # The system section: the current 0x76E0..0x778F, each offset 0x3040 lower.
    f.field("sysInputChannels", 0x46A0, [i32(6)])
    f.field("sysOperationMode", 0x46A4, [u8(1)])
    f.field("errOutputEnable", 0x46A5, [u8(1)])
    f.pad(0x46A6, 2)
    f.field("netIpAddress", 0x46A8, [i32(127), i32(0), i32(0), i32(8)])
    f.field("netSubnetMask", 0x46B8, [i32(255), i32(255), i32(240), i32(0)])
    f.field("netGateway", 0x46C8, [i32(127), i32(0), i32(0), i32(254)])
    f.field("netGatewayEnable", 0x46D8, [u8(1)])
    f.pad(0x46D9, 3)
    f.field("storeSamplingMs", 0x46DC, [i32(60000)])
    f.field("storeDataForm", 0x46E0, [u8(1)])
    f.field("storeOverwrite", 0x46E1, [u8(1)])
    f.field("errContactLogic", 0x46E2, [u8(1)])
    f.pad(0x46E3, 1)
    f.pad(0x46E4, 4)  # the reserved word that is not taken
    at = 0x46E8
    for name, v in [("reserved7728", 0x6B6B), ("dispChartSpeed", 5), ("storeMode", 2),
                    ("trigSignalKind", 0), ("trigAnalogCondition", 3)]:
        at = f.field(name, at, [i32(v)])
    f.field("trigPenIndex", 0x46FC, [i32(11)])  # Input pen 12
    f.field("trigThresholdText", 0x4700, [number_text(88, 25)])
    f.field("trigThreshold", 0x4708, [f64(88.25)])
    assert timed(f, 0x4710) == 0x4750
    assert pens_and_inputs(f, n, 0x4750) == 0x50EC
    # Current codes 4..15: 10 is the F value calculation.
    f.field("fnCalcType", 0x50EC, [i32(g + 4) for g in range(12)])
    f.field("fnSamples", 0x511C, ints(n(), 12))
    f.field("fnTimeConstText", 0x514C, texts(n(), 12))
    f.pad(0x51AC, 4)
    f.field("fnTimeConst", 0x51B0, doubles(n(), 12))
    at = 0x5210
    for name in ["fnResetTime", "fnResetDi", "fnResetHour", "fnSumScale"]:
        at = f.field(name, at, [i32((g + len(name)) % 5) for g in range(12)])
    k = n()
    at = f.field("fnInitialText", at, texts(k, 12))
    at = f.field("fnInitial", at, doubles(k, 12))
    assert at == 0x5390
    at = f.field("fnResetTrigger", at, [i32(g % 5) for g in range(12)])
    at = f.field("fnResetAnalog", at, [i32(g % 3) for g in range(12)])
    for name in ["fnLimit", "fnDeadband", "fnRefTemp", "fnZValue"]:
        k = n()
        at = f.field(name + "Text", at, texts(k, 12))
        at = f.field(name, at, doubles(k, 12))
    assert at == 0x56F0
    assert operands(f, n, 0x56F0) == 23336
    f.save("legacy-v2.QDP70")


version1()
version2()
