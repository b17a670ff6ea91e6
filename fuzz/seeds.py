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


def boot_packet(kind, value, crc=None, middle=bytes(6)):
    body = bytes([kind]) + middle + value
    if crc is None:
        reg = 0
        for byte in body:
            for bit in range(7, -1, -1):
                top = reg & 0x8000
                reg = ((reg << 1) | ((byte >> bit) & 1)) & 0xFFFF
                if top:
                    reg ^= 0x1021
        crc = reg
    return bytes([0x55]) + body + struct.pack("<H", crc)


# bootpacket: control (low four bits: piece size; bit 4: fix up), bytes that arrive
request_7 = boot_packet(2, b"\x07\x00")
write("bootpacket", "request_block_7", b"\x00" + request_7)
write("bootpacket", "request_block_7_size_bits", b"\x03" + boot_packet(2, b"\x07\xf0"))
write("bootpacket", "requests_0_1_1_2", b"\x05" + b"".join(
    boot_packet(2, struct.pack("<H", i)) for i in (0, 1, 1, 2)))
write("bootpacket", "accepted_other_index_then_abort", b"\x00" + boot_packet(1, b"\x04\x00")
      + boot_packet(4, b"\x00\x00"))
write("bootpacket", "bad_crc_then_request", b"\x00" + boot_packet(2, b"\x01\x00", 0) + request_7)
write("bootpacket", "noise_then_request", b"\x01" + b"\x00\xff\x03" + request_7)
write("bootpacket", "stray_start_then_request", b"\x02" + b"\x55" + request_7)
write("bootpacket", "fixed_up", b"\x10" + boot_packet(1, b"\x05\x80", 0) + boot_packet(2, b"\x06\x00", 0))


# xmlrestore / csvrestore: the file. The demo chassis' own backups (the tests' golden files),
# and the files' edge cases.
def golden(name):
    with open(os.path.join("..", "tests", "model", "data", name), "rb") as f:
        return f.read()


xml_head = b'<?xml version="1.0" encoding="UTF-8"?>\n'
vomarx_3 = (b'<module id="3" type="VomarX">\n <diagnostic>true</diagnostic>\n'
            b' <frequency>183.25</frequency>\n <soundStandart>NICAM</soundStandart>\n'
            b' <thresholdLevel>5</thresholdLevel>\n <videoStandart>DK</videoStandart>\n</module>\n')
write("xmlrestore", "demo_backup", golden("backup-tarselx.xml"))
write("xmlrestore", "one_vomarx", xml_head + b"<config>\n" + vomarx_3 + b"</config>\n")
write("xmlrestore", "config_deeper", xml_head + b"<backup><config>" + vomarx_3 + b"</config></backup>")
write("xmlrestore", "id_16", xml_head + b'<config>\n<module id="16" type="Vomar">\n'
      b'<frequency>49.75</frequency></module>\n<module id="2" type="Vomar"><frequency>59.25'
      b'</frequency><diagnostic>0</diagnostic><thresholdLevel>7</thresholdLevel></module></config>')
write("xmlrestore", "cut_off", golden("backup-tarselx.xml")[:300])
write("xmlrestore", "no_config", xml_head + b"<settings>" + vomarx_3 + b"</settings>")
write("xmlrestore", "upper_case_names", xml_head + b'<CONFIG><Module id="6" type="VomarR">'
      b"<FREQUENCY>88.30</FREQUENCY><Frequency>104.50</Frequency><volume>15</volume>"
      b"<thresholdlevel>9</thresholdlevel><Diagnostic>false</Diagnostic></Module></CONFIG>")


def csv_lines(changes=None, lines=17):
    rows = [b"0.00;1;"] * 16 + [b"3;;"]
    rows[0] = b"59.25;0;"
    rows[4] = b"88.30;0;"
    for n, text in (changes or {}).items():
        rows[n - 1] = text
    return b"\n".join(rows[:lines]) + b"\n"


write("csvrestore", "demo_backup", golden("backup-tarsel.csv"))
write("csvrestore", "two_slots", csv_lines())
write("csvrestore", "crlf", csv_lines().replace(b"\n", b"\r\n"))
write("csvrestore", "no_line_17", csv_lines(lines=16))
write("csvrestore", "diagnostic_yes", csv_lines({5: b"183.25;yes;"}))
write("csvrestore", "frequency_100_10", csv_lines({1: b"100.10;1;extra;"}))
write("csvrestore", "control_16", csv_lines({17: b"16;;"}))


IAC, SB, SE, WILL, DO = 255, 250, 240, 251, 253


def sub(option, payload):
    return bytes([IAC, SB, option]) + payload.replace(b"\xff", b"\xff\xff") + bytes([IAC, SE])


# The telnet session: control byte (piece size), then what the server sends.
write("telnet", "ser2net_greeting", b"\x03" + bytes([IAC, DO, 44, IAC, WILL, 0, IAC, DO, 0])
      + sub(44, b"\x65" + struct.pack(">I", 19200)) + b"\xa5\x02\x04\x06")
write("telnet", "compression_unasked", b"\x0f" + bytes([IAC, SB, 86, IAC, SE]) + b"x\x9c\x03\x00")
write("telnet", "long_subnegotiation", b"\x07" + sub(44, b"\x01" + b"y" * 1100))
write("telnet", "doubled_iac_data", b"\x00" + b"\xa5\xff\xff\x02" + bytes([IAC, 241]))


# shareprotocol: control, bytes that arrive (the monitor endpoint's frames)
def share(kind, payload=b""):
    return bytes([kind, len(payload) >> 8, len(payload) & 0xFF]) + payload


identify_request = bytes.fromhex("a5020406")
write("shareprotocol", "attach_and_exchange", bytes([0]) + share(2, b"/dev/ttyUSB0")
      + share(3, identify_request))
write("shareprotocol", "lease_in_pieces", bytes([2]) + share(4) + share(5, b"\x01")
      + share(6, b"\x55" * 12) + share(7, b"\x13\x88") + share(9))
write("shareprotocol", "monitor_answers", bytes([0x10]) + share(0x82, b"\x01\x01")
      + share(0x83, tarselx_identity) + share(0x84) + share(0x85, b"\x01") + share(0x86, b"xyz"))
write("shareprotocol", "oversized", bytes([0]) + bytes([6, 0xFF, 0xFF]) + b"x" * 64)
write("shareprotocol", "garbage_after_ports", bytes([1]) + share(1) + b"GET / HTTP/1.0\r\n")
