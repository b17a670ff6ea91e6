#!/usr/bin/env python3
"""Writes the seed corpora (corpus/<target>/) from the protocol's and the files' literal examples.
Run from this folder: python3 seeds.py"""
import os
import struct


def frame(command, data=b"", checksum=None):
    length = len(data) + 2
    if checksum is None:
        checksum = (length + command + sum(data)) & 0xFF
    return bytes([0xA5, length, command]) + data + bytes([checksum])


def write(target, name, content):
    os.makedirs(os.path.join("corpus", target), exist_ok=True)
    with open(os.path.join("corpus", target, name), "wb") as f:
        f.write(content)


tarsel_identity = frame(4, b"\x2a\x00")
tarselx_identity = frame(4, struct.pack("<IHHBB", 12345, 0x1203, 5, 1, 0))
config = frame(1, bytes(81))
levels = frame(3, bytes(range(16)))
status = frame(6, b"\x00")

# frame: expected command, expected data count, control, bytes that arrive
write("frame", "request_without_data", bytes([4, 0, 0]) + bytes.fromhex("a5020406"))
write("frame", "tarsel_identity", bytes([4, 2, 0]) + tarsel_identity)
write("frame", "tarselx_identity_in_pieces", bytes([4, 10, 3]) + tarselx_identity)
write("frame", "config_81_bytes", bytes([1, 81, 0]) + config)
write("frame", "levels_after_garbage", bytes([3, 16, 0]) + b"\x00\x13\xff" + levels)
write("frame", "wrong_command_then_right", bytes([6, 1, 0]) + frame(7, b"\x00") + status)
write("frame", "wrong_count_then_right", bytes([6, 1, 1]) + frame(6, b"\x00\x00") + status)
write("frame", "bad_checksum_then_right", bytes([6, 1, 0x10]) + frame(6, b"\x00", 0) + status)
write("frame", "length_below_two", bytes([4, 2, 0]) + b"\xa5\x01\x04" + tarsel_identity)

# identification / savereply: control, bytes that arrive
write("identification", "tarsel", bytes([0]) + tarsel_identity)
write("identification", "tarselx", bytes([0]) + tarselx_identity)
write("identification", "tarselx_in_pieces", bytes([5]) + tarselx_identity)
write("identification", "echo_then_reply", bytes([0]) + bytes.fromhex("a5020406") + tarsel_identity)
write("identification", "other_hardware", bytes([0]) + frame(4, struct.pack("<IHHBB", 1, 0x1000, 6, 1, 0)))
write("identification", "noise_then_reply", bytes([2]) + b"\x55\xa5\x00" + tarselx_identity)
write("savereply", "done", bytes([0]) + bytes.fromhex("a5020002"))
write("savereply", "corruption", bytes([0]) + frame(5))
write("savereply", "echo_then_done", bytes([1]) + frame(2, bytes(65)) + frame(0))
write("savereply", "other_status", bytes([0]) + frame(1))


def firmware(blocks, block_size, revisions, versions, model=5):
    header = b"BOOT_FILE\x00" + b"\x00\x00" + struct.pack("<HH", blocks, block_size) + b"\x00\x00"
    header += struct.pack("<HBB", model, 0, 0) + struct.pack("<HH", len(revisions), len(versions))
    body = b"".join(bytes([r, 0]) for r in revisions) + b"".join(struct.pack("<H", v) for v in versions)
    return header + body + b"\x00\x00" + bytes((i * 7) & 0xFF for i in range(blocks * block_size))


# firmware: control (bit 0: fix up), file
write("firmware", "two_revisions_two_versions", b"\x00" + firmware(2, 264, [1, 2], [0x1203, 0x1110]))
write("firmware", "no_versions_small_blocks", b"\x00" + firmware(3, 11, [1], []))
write("firmware", "twenty_revisions", b"\x00" + firmware(1, 9, list(range(20)), [0x0900]))
write("firmware", "one_byte_short", b"\x00" + firmware(2, 16, [1], [0x1000])[:-1])
write("firmware", "fixed_up", b"\x01" + firmware(4, 136, [3], [0x2001])[:-5])

# names: the file
write("names", "two_models", (
    '<?xml version="1.0" encoding="UTF-8"?>\n<devices>\n'
    '    <device type="Tarsel-X" serial="PSN000012345">Стойка 1</device>\n'
    '    <device type="Tarsel" serial="PSN000012345">Стойка 2</device>\n'
    '</devices>\n').encode())
write("names", "incomplete_elements", (
    '<devices><device type="Tarsel" serial="00042"></device><device serial="1">a</device>'
    '<device type="Tarsel">b</device><other><device type="T" serial="2">nested</device></other>'
    '</devices>').encode())
write("names", "syntax_error_after_one", b'<devices><device type="Tarsel" serial="00042">A</device><device')
write("names", "references", b'<devices><device type="T&amp;X" serial="&#x31;&#9;">&lt;n&#13;&#10;</device></devices>')


def geometry(frame, normal, screen=0, maximized=0, full=0):
    value = struct.pack(">IHH", 0x1D9D0CB, 3, 0)
    value += struct.pack(">iiii", *frame) + struct.pack(">iiii", *normal)
    value += struct.pack(">iBB", screen, maximized, full) + struct.pack(">i", 1920)
    return value + struct.pack(">iiii", frame[0], frame[1] + 30, frame[2], frame[3])


write("geometry", "saved_window", geometry((320, 210, 1599, 839), (320, 240, 1599, 839)))
write("geometry", "maximized", geometry((0, 0, 1919, 1079), (100, 100, 1379, 699), 0, 1))
write("geometry", "cut_after_magic", struct.pack(">I", 0x1D9D0CB))
write("geometry", "version_one", geometry((0, 0, 99, 99), (0, 0, 99, 99))[:4] + b"\x00\x01\x00\x00"
      + geometry((0, 0, 99, 99), (0, 0, 99, 99))[8:46])
