#!/usr/bin/env python3
"""Prints a PE file's version resource as Windows Installer's File table wants it: the FILEVERSION
in four parts and the first language of its translation list, e.g. "1.0.0.0 1033"; prints nothing
for a file without a version resource.

Usage: packaging/pe-version.py FILE
"""
import struct
import sys

FIXED_SIGNATURE = struct.pack("<I", 0xFEEF04BD)
TRANSLATION = "Translation\0".encode("utf-16-le")


def version_of(data: bytes) -> str | None:
    """The VS_FIXEDFILEINFO's file version, or None when the file has none."""
    at = data.find(FIXED_SIGNATURE)
    if at < 0:
        return None
    # dwSignature, dwStrucVersion, dwFileVersionMS, dwFileVersionLS
    _, _, high, low = struct.unpack_from("<4I", data, at)
    return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"


def language_of(data: bytes, fixed_at: int) -> int | None:
    """The language of the first Translation entry of VarFileInfo, after the fixed part."""
    at = data.find(TRANSLATION, fixed_at)
    if at < 0:
        return None
    value = at + len(TRANSLATION)
    value += -value % 4  # the value starts on a 32-bit boundary (resources sit aligned in the file)
    (language,) = struct.unpack_from("<H", data, value)
    return language


def read_bytes(data: bytes) -> tuple[str, int] | None:
    """(version, language) of a PE file's bytes, or None for a file without a version resource."""
    if data[:2] != b"MZ":
        return None
    version = version_of(data)
    if version is None:
        return None
    language = language_of(data, data.find(FIXED_SIGNATURE))
    return version, language if language is not None else 0


def read(path) -> tuple[str, int] | None:
    """read_bytes of the file at PATH."""
    with open(path, "rb") as file:
        return read_bytes(file.read())


def main() -> int:
    resource = read(sys.argv[1])
    if resource is not None:
        print(*resource)
    return 0


if __name__ == "__main__":
    sys.exit(main())
