#!/usr/bin/env python3
"""Writes core/config/engine_build_info.gen.cpp: the components the engine
links or carries, with the copyright statements and licences their Debian
copyright files give, and the full text of every licence they name.

Run from the repository root on a machine with the packages of
scripts/packages.txt installed: python3 tools/config/make_engine_build_info.py
(an optional argument names another output file).
"""

import os
import re
import sys

# Display name, Debian package whose copyright file describes it.
DEBIAN_COMPONENTS = [
    ("Mbed TLS", "libmbedcrypto7"),
    ("Clipper", "libpolyclipping22"),
    ("zlib", "zlib1g"),
    ("Zstandard", "libzstd1"),
    ("Brotli", "libbrotli1"),
    ("libpng", "libpng16-16"),
]

# Data the engine carries from a Debian package rather than links: display
# name, package, the file pattern of that package's copyright file whose
# paragraph covers the data, the licence of the data (one of that paragraph's
# licences) and the file of ours that holds it.
DEBIAN_DATA = [
    ("SDL game controller database", "libsdl2-2.0-0", "*", "zlib/libpng", "core/input/default_controller_mappings.gen.cpp"),
]

COMMON_LICENSES = "/usr/share/common-licenses"
COMMON_NAMES = {
    "apache-2.0": "Apache-2.0",
    "gpl-2": "GPL-2",
    "gpl-2+": "GPL-2",
    "gpl-3": "GPL-3",
    "gpl-3+": "GPL-3",
    "gpl": "GPL",
}

ENGINE_LICENSE = """Copyright (c) 2026-present, the Quarn contributors.

Permission is hereby granted, free of charge, to any person obtaining
a copy of this software and associated documentation files (the
"Software"), to deal in the Software without restriction, including
without limitation the rights to use, copy, modify, merge, publish,
distribute, sublicense, and/or sell copies of the Software, and to
permit persons to whom the Software is furnished to do so, subject to
the following conditions:

The above copyright notice and this permission notice shall be
included in all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY
CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
"""


def stanzas(text):
    """DEP-5 paragraphs as lists of (field, first line, continuation lines)."""
    result = []
    for block in re.split(r"\n\s*\n", text):
        fields = []
        for line in block.split("\n"):
            if not line.strip():
                continue
            if line[0] in " \t" and fields:
                fields[-1][2].append(line[1:] if line.startswith(" ") else line.strip())
            else:
                name, _, value = line.partition(":")
                fields.append((name.strip(), value.strip(), []))
        if fields:
            result.append(fields)
    return result


def body_text(lines):
    return "\n".join("" if l.strip() == "." else l for l in lines).rstrip() + "\n"


def license_atoms(expression):
    return [a.strip() for a in re.split(r"\s+(?:or|OR|and|AND)\s+", expression) if a.strip()]


def read_copyright(package):
    """The package's paragraphs as (files, copyright statements, licence) and
    its stand-alone licence texts by name; paragraphs about the packaging
    itself are left out."""
    with open("/usr/share/doc/%s/copyright" % package, encoding="utf-8") as f:
        paragraphs = stanzas(f.read())
    parts = []
    standalone = {}
    for p in paragraphs:
        fields = {name: (value, cont) for name, value, cont in p}
        if "Files" in fields:
            files = (fields["Files"][0] + " " + " ".join(fields["Files"][1])).split()
            if any(f.startswith("debian/") for f in files):
                continue
            copyright = [c for c in [fields.get("Copyright", ("", []))[0]] + [c.strip() for c in fields.get("Copyright", ("", []))[1]] if c]
            license_id, license_body = fields.get("License", ("", []))
            parts.append((files, copyright, license_id))
            if license_body and len(license_atoms(license_id)) == 1:
                standalone.setdefault(license_id, body_text(license_body))
        elif "License" in fields and "Files" not in fields and "Format" not in fields:
            value, cont = fields["License"]
            if cont:
                standalone[value] = body_text(cont)
    return parts, standalone


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    components = []
    licenses = {}  # canonical id -> text
    canonical = {}  # lower-case id -> canonical id

    def add_license(name, text):
        key = name.lower()
        if key not in canonical:
            canonical[key] = name
        if text and not licenses.get(canonical[key]):
            licenses[canonical[key]] = text

    components.append(("Quarn Engine", [(["*"], ["2026-present, the Quarn contributors."], "Expat")]))
    add_license("Expat", ENGINE_LICENSE.split("\n\n", 1)[1])

    def add_atoms(license_id, standalone):
        for atom in license_atoms(license_id):
            text = standalone.get(atom, "")
            common = COMMON_NAMES.get(atom.lower())
            if common and (not text or "common-licenses" in text):
                with open(os.path.join(COMMON_LICENSES, common), encoding="utf-8") as f:
                    text = f.read()
            add_license(atom, text)

    for display, package in DEBIAN_COMPONENTS:
        parts, standalone = read_copyright(package)
        for _, _, license_id in parts:
            add_atoms(license_id, standalone)
        components.append((display, parts))

    for display, package, pattern, license_id, ours in DEBIAN_DATA:
        parts, standalone = read_copyright(package)
        covering = [p for p in parts if pattern in p[0]]
        if not covering:
            sys.exit("%s: no copyright paragraph for %s" % (package, pattern))
        _, copyright, licenses_there = covering[0]
        if license_id not in license_atoms(licenses_there):
            sys.exit("%s: %s is not among the licences of %s (%s)" % (package, license_id, pattern, licenses_there))
        add_atoms(license_id, standalone)
        components.append((display, [([ours], copyright, license_id)]))

    # The runtime library of the compiler, linked into every program.
    with open("/usr/share/doc/libstdc++6/copyright", encoding="utf-8") as f:
        gcc = f.read()
    start = gcc.index("GCC RUNTIME LIBRARY EXCEPTION")
    end = gcc.index("\n\n\n", start) if "\n\n\n" in gcc[start:] else len(gcc)
    exception = gcc[start:end].strip() + "\n"
    components.append(("GNU C++ Library", [(["*"], ["Free Software Foundation, Inc."], "GPL-3+ with GCC-exception-3.1")]))
    with open(os.path.join(COMMON_LICENSES, "GPL-3"), encoding="utf-8") as f:
        add_license("GPL-3+", f.read())
    add_license("GCC-exception-3.1", exception)

    # The SMAZ codebook, carried as data.
    with open(os.path.join(root, "tools/io/SMAZ_LICENSE.txt"), encoding="utf-8") as f:
        smaz = f.read()
    components.append(("SMAZ codebook", [(["core/io/smaz_tables.gen.cpp"], ["2006-2009, Salvatore Sanfilippo"], "BSD-3-clause")]))
    add_license("BSD-3-clause", smaz)

    used = []
    for _, parts in components:
        for _, _, license_id in parts:
            for atom in re.split(r"\s+(?:or|OR|and|AND|with)\s+", license_id):
                name = canonical.get(atom.strip().lower())
                if name and name not in used:
                    used.append(name)
    missing = [name for name in used if not licenses.get(name)]
    if missing:
        sys.exit("no licence text for: " + ", ".join(missing))

    def c(s):
        return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n\"\n\t\t\"") + '"'

    out = []
    out.append("// Generated by tools/config/make_engine_build_info.py from the Debian")
    out.append("// copyright files of the components; do not edit.\n")
    out.append('#include "core/config/engine_build_info.h"\n')
    out.append("const char *const ENGINE_LICENSE_TEXT = %s;\n" % c(ENGINE_LICENSE))
    for n, (_, parts) in enumerate(components):
        for m, (files, copyright, _) in enumerate(parts):
            out.append("static const char *const component_%d_part_%d_files[] = { %s };" % (n, m, ", ".join(c(x) for x in files)))
            out.append("static const char *const component_%d_part_%d_copyright[] = { %s };" % (n, m, ", ".join(c(x) for x in copyright) or "nullptr"))
        out.append("static const ComponentCopyrightPart component_%d_parts[] = {" % n)
        for m, (files, copyright, license_id) in enumerate(parts):
            out.append("\t{ %s, component_%d_part_%d_files, component_%d_part_%d_copyright, %d, %d }," % (c(license_id), n, m, n, m, len(files), len(copyright)))
        out.append("};\n")
    out.append("const ComponentCopyright COPYRIGHT_INFO[] = {")
    for n, (name, parts) in enumerate(components):
        out.append("\t{ %s, component_%d_parts, %d }," % (c(name), n, len(parts)))
    out.append("};")
    out.append("const int COPYRIGHT_INFO_COUNT = %d;\n" % len(components))
    out.append("const int LICENSE_COUNT = %d;" % len(used))
    out.append("const char *const LICENSE_NAMES[] = {")
    for name in used:
        out.append("\t%s," % c(name))
    out.append("};")
    out.append("const char *const LICENSE_BODIES[] = {")
    for name in used:
        out.append("\t%s," % c(licenses[name]))
    out.append("};")
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "core/config/engine_build_info.gen.cpp")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


main()
