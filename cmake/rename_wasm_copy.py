#!/usr/bin/env python3
"""Makes a renamed copy of a static library of wasm objects, as rename_program_copy.cmake does
with objcopy for ELF (which cannot rename symbols in wasm objects): every symbol the library
defines (global or weak) gets PREFIX, and every reference to one of them inside the library
follows; the entry WinMain becomes the plain name PREFIX + "WinMain" (ENTRY names an entry of C
linkage instead). Symbols the library only references keep their names, so the copy links
against the same device and runtime and has globals of its own. COMDAT groups are renamed too:
the linker keeps one group of each name for the whole program.

    rename_wasm_copy.py --prefix p_ [--entry name] --ranlib RANLIB in.a out.a

Only the linking section's symbol table and COMDAT names change: relocations name symbols by
their index, which stays, and the code and data are copied as they are.
"""

import argparse
import os
import subprocess
import sys

WASM_MAGIC = b"\0asm\1\0\0\0"
SYM_FUNCTION, SYM_DATA, SYM_GLOBAL, SYM_SECTION, SYM_TAG, SYM_TABLE = 0, 1, 2, 3, 4, 5
FLAG_LOCAL, FLAG_UNDEFINED, FLAG_EXPLICIT_NAME = 0x2, 0x10, 0x40
SUB_COMDAT_INFO, SUB_SYMBOL_TABLE = 7, 8
IMPORT_FUNCTION, IMPORT_TABLE, IMPORT_MEMORY, IMPORT_GLOBAL, IMPORT_TAG = 0, 1, 2, 3, 4


class Fail(Exception):
    pass


class Reader:
    def __init__(self, data, at=0, end=None):
        self.data, self.at = data, at
        self.end = len(data) if end is None else end

    def done(self):
        return self.at >= self.end

    def byte(self):
        if self.at >= self.end:
            raise Fail("truncated object")
        self.at += 1
        return self.data[self.at - 1]

    def uleb(self):
        value, shift = 0, 0
        while True:
            b = self.byte()
            value |= (b & 0x7F) << shift
            shift += 7
            if b < 0x80:
                return value

    def bytes(self, n):
        if self.at + n > self.end:
            raise Fail("truncated object")
        self.at += n
        return self.data[self.at - n : self.at]

    def name(self):
        return self.bytes(self.uleb()).decode("utf-8")


def uleb(value):
    out = bytearray()
    while True:
        b = value & 0x7F
        value >>= 7
        if value:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def name_bytes(text):
    raw = text.encode("utf-8")
    return uleb(len(raw)) + raw


def sections(data):
    """The object's sections as (id, name or None, payload start, end, header start)."""
    if data[:8] != WASM_MAGIC:
        raise Fail("not a wasm object")
    r = Reader(data, 8)
    out = []
    while not r.done():
        start = r.at
        sid = r.byte()
        size = r.uleb()
        payload = r.at
        name = None
        if sid == 0:
            name = Reader(data, payload, payload + size).name()
        out.append((sid, name, payload, payload + size, start))
        r.at = payload + size
    return out


def imports(data, secs):
    """The field names of the function, global, table and tag imports, by kind, in order."""
    fields = {IMPORT_FUNCTION: [], IMPORT_GLOBAL: [], IMPORT_TABLE: [], IMPORT_TAG: []}
    for sid, _, start, end, _ in secs:
        if sid != 2:
            continue
        r = Reader(data, start, end)
        for _ in range(r.uleb()):
            r.name()
            field = r.name()
            kind = r.byte()
            if kind == IMPORT_FUNCTION:
                r.uleb()
            elif kind == IMPORT_TABLE:
                r.byte()
                flags = r.uleb()
                r.uleb()
                if flags & 1:
                    r.uleb()
            elif kind == IMPORT_MEMORY:
                flags = r.uleb()
                r.uleb()
                if flags & 1:
                    r.uleb()
            elif kind == IMPORT_GLOBAL:
                r.byte()
                r.byte()
            elif kind == IMPORT_TAG:
                r.byte()
                r.uleb()
            else:
                raise Fail(f"unknown import kind {kind}")
            if kind in fields:
                fields[kind].append(field)
    return fields


SYM_TO_IMPORT = {SYM_FUNCTION: IMPORT_FUNCTION, SYM_GLOBAL: IMPORT_GLOBAL,
                 SYM_TABLE: IMPORT_TABLE, SYM_TAG: IMPORT_TAG}


def read_symbols(data, start, end, fields):
    """The symbol table of a linking section's payload: dicts of kind, flags, name, rest."""
    symbols = []
    r = Reader(data, start, end)
    for _ in range(r.uleb()):
        kind = r.byte()
        flags = r.uleb()
        sym = {"kind": kind, "flags": flags, "name": None, "index": None, "data": None}
        if kind in SYM_TO_IMPORT:
            sym["index"] = r.uleb()
            if not flags & FLAG_UNDEFINED or flags & FLAG_EXPLICIT_NAME:
                sym["name"] = r.name()
            else:
                sym["name"] = fields[SYM_TO_IMPORT[kind]][sym["index"]]
        elif kind == SYM_DATA:
            sym["name"] = r.name()
            if not flags & FLAG_UNDEFINED:
                sym["data"] = (r.uleb(), r.uleb(), r.uleb())
        elif kind == SYM_SECTION:
            sym["index"] = r.uleb()
        else:
            raise Fail(f"unknown symbol kind {kind}")
        symbols.append(sym)
    if r.at != end:
        raise Fail("symbol table of an unexpected size")
    return symbols


def write_symbols(symbols):
    out = bytearray(uleb(len(symbols)))
    for sym in symbols:
        kind, flags = sym["kind"], sym["flags"]
        out.append(kind)
        out += uleb(flags)
        if kind in SYM_TO_IMPORT:
            out += uleb(sym["index"])
            if not flags & FLAG_UNDEFINED or flags & FLAG_EXPLICIT_NAME:
                out += name_bytes(sym["name"])
        elif kind == SYM_DATA:
            out += name_bytes(sym["name"])
            if not flags & FLAG_UNDEFINED:
                for v in sym["data"]:
                    out += uleb(v)
        else:
            out += uleb(sym["index"])
    return bytes(out)


def linking_parts(data, secs):
    """The linking section: (its section tuple, version, [(subsection type, start, end)])."""
    for sec in secs:
        if sec[0] == 0 and sec[1] == "linking":
            r = Reader(data, sec[2], sec[3])
            r.name()
            version = r.uleb()
            if version != 2:
                raise Fail(f"linking section version {version}")
            subs = []
            while not r.done():
                kind = r.byte()
                size = r.uleb()
                subs.append((kind, r.at, r.at + size))
                r.at += size
            return sec, version, subs
    return None, None, []


def defined_names(data):
    """The global and weak names an object defines, and its COMDAT names."""
    secs = sections(data)
    sec, _, subs = linking_parts(data, secs)
    if sec is None:
        return set(), set()
    fields = imports(data, secs)
    names, comdats = set(), set()
    for kind, start, end in subs:
        if kind == SUB_SYMBOL_TABLE:
            for sym in read_symbols(data, start, end, fields):
                if sym["kind"] == SYM_SECTION:
                    continue
                if not sym["flags"] & (FLAG_UNDEFINED | FLAG_LOCAL):
                    names.add(sym["name"])
        elif kind == SUB_COMDAT_INFO:
            r = Reader(data, start, end)
            for _ in range(r.uleb()):
                comdats.add(r.name())
                r.uleb()
                for _ in range(r.uleb()):
                    r.byte()
                    r.uleb()
    return names, comdats


def rename_object(data, mapping, prefix):
    secs = sections(data)
    sec, version, subs = linking_parts(data, secs)
    if sec is None:
        return data
    fields = imports(data, secs)
    payload = bytearray(name_bytes("linking") + uleb(version))
    for kind, start, end in subs:
        body = data[start:end]
        if kind == SUB_SYMBOL_TABLE:
            symbols = read_symbols(data, start, end, fields)
            for sym in symbols:
                if sym["kind"] == SYM_SECTION or sym["flags"] & FLAG_LOCAL:
                    continue
                new = mapping.get(sym["name"])
                if new is None:
                    continue
                if sym["flags"] & FLAG_UNDEFINED and sym["kind"] in SYM_TO_IMPORT:
                    # The import keeps its field; the symbol's own name is what links.
                    sym["flags"] |= FLAG_EXPLICIT_NAME
                sym["name"] = new
            body = write_symbols(symbols)
        elif kind == SUB_COMDAT_INFO:
            r = Reader(data, start, end)
            out = bytearray()
            count = r.uleb()
            out += uleb(count)
            for _ in range(count):
                out += name_bytes(prefix + r.name())
                out += uleb(r.uleb())
                entries = r.uleb()
                out += uleb(entries)
                for _ in range(entries):
                    out.append(r.byte())
                    out += uleb(r.uleb())
            body = bytes(out)
        payload.append(kind)
        payload += uleb(len(body))
        payload += body
    section = bytes([0]) + uleb(len(payload)) + bytes(payload)
    header_start, end = sec[4], sec[3]
    return data[:header_start] + section + data[end:]


def read_archive(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"!<arch>\n":
        raise Fail(f"{path} is not an archive")
    at, members, long_names = 8, [], b""
    while at < len(data):
        header = data[at : at + 60]
        name = header[:16].decode().rstrip()
        size = int(header[48:58].decode().strip())
        body = data[at + 60 : at + 60 + size]
        at += 60 + size + (size & 1)
        if name in ("/", "/SYM64/"):
            continue
        if name == "//":
            long_names = body
            continue
        if name.startswith("/") and name[1:].isdigit():
            offset = int(name[1:])
            name = long_names[offset : long_names.index(b"/\n", offset)].decode()
        elif name.endswith("/"):
            name = name[:-1]
        members.append((name, body))
    return members


def write_archive(path, members):
    long_names = bytearray()
    headers = []
    for name, _ in members:
        if len(name) < 16:
            headers.append(name + "/")
        else:
            headers.append(f"/{len(long_names)}")
            long_names += name.encode() + b"/\n"
    out = bytearray(b"!<arch>\n")

    def member(name, body):
        out.extend(f"{name:<16}{0:<12}{0:<6}{0:<6}{644:<8}{len(body):<10}`\n".encode())
        out.extend(body)
        if len(body) & 1:
            out.extend(b"\n")

    if long_names:
        member("//", bytes(long_names))
    for header, (_, body) in zip(headers, members):
        member(header, body)
    with open(path, "wb") as f:
        f.write(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--entry")
    parser.add_argument("--ranlib", required=True)
    parser.add_argument("library")
    parser.add_argument("output")
    args = parser.parse_args()
    prefix = args.prefix

    members = read_archive(args.library)
    names, comdats = set(), set()
    for _, body in members:
        defined, groups = defined_names(body)
        names |= defined
        comdats |= groups
    if not names:
        raise Fail(f"{args.library} defines no symbols")
    mapping, entries = {}, 0
    for name in names:
        if args.entry and name == args.entry:
            mapping[name] = prefix + name
            entries += 1
        elif not args.entry and name.startswith("_Z7WinMain"):
            mapping[name] = prefix + "WinMain"
            entries += 1
        else:
            mapping[name] = prefix + name
    if entries != 1:
        raise Fail(f"{args.library} defines {entries} entries, not one")

    renamed = [(name, rename_object(body, mapping, prefix)) for name, body in members]
    # Nothing of the copy may keep a name of the original, or two copies would share it.
    for _, body in renamed:
        defined, groups = defined_names(body)
        for name in defined | groups:
            if not name.startswith(prefix):
                raise Fail(f"{name} kept its name in {args.output}")
    partial = args.output + ".part"
    write_archive(partial, renamed)
    # The index of the archive's symbols, which the linker searches.
    subprocess.run([args.ranlib, partial], check=True)
    os.replace(partial, args.output)


if __name__ == "__main__":
    try:
        main()
    except (Fail, subprocess.CalledProcessError, OSError) as failure:
        print(f"rename_wasm_copy: {failure}", file=sys.stderr)
        sys.exit(1)
