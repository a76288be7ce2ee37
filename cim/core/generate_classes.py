#!/usr/bin/env python3
"""Writes the C++ of the generated CIM classes from a compact class table.

A table belongs to the folder that holds it (cim/<folder>/classes.cimtable),
and everything it generates goes below <out>/cim/<folder>/classes/, so two
tables never write the same file and a class is included by its folder:
"cim/<folder>/classes/<Class>.h" (the class, its snapshot record, the
filler's and the cursor accessor's declarations). For the whole table it
writes <out>/cim/<folder>/classes/<stem>.cpp (constructors, handle copy,
fillers, cursor accessors); a filler is a table of rows that
cim/core/SnapshotRows.h walks, which compiles far faster than one statement
per property. Tables given with --import are the folders below
this one: read only to know the superclasses declared there, and the only
other folders whose headers this table may name. `--list` prints the files
it would write.

Table syntax (one item a line, '#' starts a comment):
  class CIM_X : CIM_Super          a class; the root names COALObject
    PropertyName type [map=F] [other=P]
                                   type: string string[] uint8 sint32
                                   real32 uint16 uint16[] uint32 uint32[]
                                   uint64 boolean datetime ref sint16
                                   sint16[] uint8[] uint64[] sint32[];
                                   map=F gives the text field(s) of F,
                                   a function std::string F(T) of the
                                   property's element type T;
                                   other=P takes P's text when the value is 1
    cursor getX                    the accessor getX(cursor) for the class
    include path/File.h            an include the class's header needs
    maps path/File.h               the header of the class's value maps
                                   (read by the filler only)
    member <C++ declaration>       a hand-written member, defined in a .cpp;
                                   CIM classes it names are forward-declared
"""
import argparse
import os
import re
import sys

TYPES = {
    'string': ('std::string', 'readStringProperty'),
    'string[]': ('std::vector<std::string>', 'readStringArrayProperty'),
    'uint16': ('std::uint16_t', 'readUint16Property'),
    'uint16[]': ('std::vector<std::uint16_t>', 'readUint16ArrayProperty'),
    'uint8': ('std::uint8_t', 'readUint8Property'),
    'sint32': ('std::int32_t', 'readSint32Property'),
    'sint16': ('std::int16_t', 'readSint16Property'),
    'sint16[]': ('std::vector<std::int16_t>', 'readSint16ArrayProperty'),
    'real32': ('float', 'readReal32Property'),
    'uint32': ('std::uint32_t', 'readUint32Property'),
    'uint32[]': ('std::vector<std::uint32_t>', 'readUint32ArrayProperty'),
    'uint64': ('std::uint64_t', 'readUint64Property'),
    'boolean': ('bool', 'readBoolProperty'),
    'datetime': ('CCIMDateTime', 'readDateTimeProperty'),
    'ref': ('CCIMObjectPath', 'readReferenceProperty'),
    'uint8[]': ('std::vector<std::uint8_t>', 'readUint8ArrayProperty'),
    'uint64[]': ('std::vector<std::uint64_t>', 'readUint64ArrayProperty'),
    'sint32[]': ('std::vector<std::int32_t>', 'readSint32ArrayProperty'),
}
MAPPABLE = {'uint16', 'uint16[]', 'uint32', 'uint8'}


class TableError(Exception):
    pass


class Prop:
    def __init__(self, name, type_, map_=None, other=None):
        self.name, self.type, self.map, self.other = name, type_, map_, other

    @property
    def text_field(self):
        return self.name + ('Texts' if self.type.endswith('[]') else 'Text')


class CimClass:
    def __init__(self, name, base, table):
        self.name, self.base, self.table = name, base, table
        self.props, self.members, self.includes, self.maps, self.cursor = [], [], [], [], None

    @property
    def folder(self):
        return table_folder(self.table)

    @property
    def header_path(self):
        return f'cim/{self.folder}/classes/{self.name}.h'


def table_folder(table):
    """The folder a table belongs to: the one that holds it."""
    return os.path.basename(os.path.dirname(os.path.abspath(table)))


CLASS_NAME = re.compile(r'\bCIM_\w+')


def parse(path, classes):
    current = None
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].rstrip()
            if not line.strip():
                continue
            where = f'{path}:{number}'
            words = line.split()
            if not raw[0].isspace():
                if words[0] != 'class' or len(words) != 4 or words[2] != ':':
                    raise TableError(f'{where}: expected "class NAME : BASE"')
                if words[1] in classes:
                    raise TableError(f'{where}: {words[1]} is declared twice')
                current = classes[words[1]] = CimClass(words[1], words[3], path)
                continue
            if current is None:
                raise TableError(f'{where}: item outside a class')
            if words[0] == 'member':
                current.members.append(line.strip()[len('member'):].strip())
            elif words[0] in ('include', 'maps'):
                if len(words) != 2:
                    raise TableError(f'{where}: expected "{words[0]} path/File.h"')
                (current.includes if words[0] == 'include' else current.maps).append((words[1], where))
            elif words[0] == 'cursor':
                current.cursor = words[1]
            else:
                current.props.append(parse_prop(words, where))


def parse_prop(words, where):
    if len(words) < 2 or words[1] not in TYPES:
        raise TableError(f'{where}: expected "NAME TYPE [map=F] [other=P]"')
    options = dict(w.split('=', 1) for w in words[2:] if '=' in w)
    unknown = set(options) - {'map', 'other'}
    if unknown or len(options) != len(words) - 2:
        raise TableError(f'{where}: unknown option in {" ".join(words[2:])}')
    if 'map' in options and words[1] not in MAPPABLE:
        raise TableError(f'{where}: map= needs a uint16, uint16[] or uint32 property')
    if 'other' in options and ('map' not in options or words[1].endswith('[]')):
        raise TableError(f'{where}: other= needs a single value with map=')
    return Prop(words[0], words[1], options.get('map'), options.get('other'))


def chain(cls, classes):
    """The class and its superclasses, most derived first."""
    result = [cls]
    while result[-1].base != 'COALObject':
        base = result[-1].base
        if base not in classes:
            raise TableError(f'{result[-1].name}: superclass {base} is not declared')
        result.append(classes[base])
    return result


def record_fields(cls, classes):
    """Blocks from the class outward; a property is read in the most derived block."""
    seen, fields = set(), []
    for level in chain(cls, classes):
        for prop in level.props:
            if prop.name not in seen:
                seen.add(prop.name)
                fields.append(prop)
    names = {p.name for p in fields}
    for prop in fields:
        if prop.other and prop.other not in names:
            raise TableError(f'{cls.name}: {prop.name} other={prop.other} is not a property')
    return fields


def check_folders(cls, allowed):
    """A header of the object layer named by a row must come from the table's
    own folder or from one below it."""
    for path, where in cls.includes + cls.maps:
        parts = path.split('/')
        if len(parts) > 2 and parts[0] == 'cim' and parts[1] not in allowed:
            raise TableError(f'{where}: {path} is not in cim/{cls.folder} or a folder below it')


def forward_declarations(cls, classes):
    """The CIM classes that the hand-written members name, other than the
    class and its superclasses: declared, never included, so a header does
    not pull in the classes its members merely mention."""
    known = {level.name for level in chain(cls, classes)}
    named = sorted({n for m in cls.members for n in CLASS_NAME.findall(m)} - known)
    return [f'class {name};' for name in named]


def header(cls, classes, table_name):
    base = cls.base
    base_include = 'cim/core/COALObject.h' if base == 'COALObject' else classes[base].header_path
    includes = ['cim/core/CIMClassPattern.h', 'cim/core/CIMHandle.h', base_include]
    includes += [path for path, _ in cls.includes if path not in includes]
    out = [f'// Generated from {table_name} by cim/core/generate_classes.py; do not edit.',
           '#pragma once', '']
    out += [f'#include "{inc}"' for inc in includes]
    out += ['', '#include <cstdint>', '#include <optional>', '#include <string>', '#include <vector>', '',
            'namespace pelk {', '']
    forwards = forward_declarations(cls, classes)
    if forwards:
        out += forwards + ['']
    out.append(f'struct {cls.name}Snapshot {{')
    for prop in record_fields(cls, classes):
        out.append(f'    std::optional<{TYPES[prop.type][0]}> {prop.name};')
        if prop.map:
            text_type = 'std::vector<std::string>' if prop.type.endswith('[]') else 'std::string'
            out.append(f'    std::optional<{text_type}> {prop.text_field};')
    out += ['};', '']
    mixins = (f'CIMEnumerableMixin<{cls.name}>', f'CIMSnapshotMixin<{cls.name}, {cls.name}Snapshot>')
    out += [f'class {cls.name} : public {base}, public {mixins[0]}, public {mixins[1]} {{', 'public:',
            f'    static constexpr const char* cimClassName = "{cls.name}";', '',
            f'    explicit {cls.name}(CCIMInstance instance);',
            '    // The copy of any object\'s COALObject part; the CIM class is not checked.',
            f'    explicit {cls.name}(const COALObject& source);',
            f'    {cls.name}(const {cls.name}& other) = default;',
            f'    {cls.name}& operator=(const {cls.name}& other) = default;',
            f'    ~{cls.name}() override;', '',
            f'    static CIMHandle<{cls.name}> fromObject(const COALObject& object);',
            f'    using {mixins[0]}::enumerate;',
            f'    using {mixins[0]}::enumerateInstances;',
            f'    using {mixins[1]}::snapshot;',
            f'    using {mixins[1]}::snapshotAll;']
    if cls.members:
        out.append('')
        out += [f'    {m}' for m in cls.members]
    out += ['};', '', f'// Reads every property the held instance carries; sends nothing, raises nothing.',
            f'void fillSnapshot(const {cls.name}& object, {cls.name}Snapshot& record);', '']
    if cls.cursor:
        out += [f'// The cursor\'s current element as a {cls.name}: cursor.get<{cls.name}>().',
                f'{cls.name} {cls.cursor}(const CIMEnumerationCursor& cursor);', '']
    out += ['}  // namespace pelk', '']
    return '\n'.join(out)


def filler(cls, classes):
    """The filler as two tables walked by fillSnapshotRows: the reads, then
    the texts of the value-mapped properties (a text needs only the values)."""
    fields = record_fields(cls, classes)
    if not fields:  # a class with no property reads nothing
        return [f'void fillSnapshot([[maybe_unused]] const {cls.name}& object, '
                f'[[maybe_unused]] {cls.name}Snapshot& record)', '{', '}']
    out = [f'void fillSnapshot(const {cls.name}& object, {cls.name}Snapshot& record)', '{',
           f'    using R = {cls.name}Snapshot;',
           '    static constexpr SnapshotRead<R> reads[] = {']
    out += [f'        {{"{prop.name}", &R::{prop.name}}},' for prop in fields]
    out.append('    };')
    texts = [prop for prop in fields if prop.map]
    if texts:
        out.append('    static constexpr SnapshotText<R> texts[] = {')
        for prop in texts:
            other = f', &R::{prop.other}' if prop.other else ''
            out.append(f'        {{&R::{prop.name}, &R::{prop.text_field}, {prop.map}{other}}},')
        out.append('    };')
        out.append('    fillSnapshotRows<R>(object, record, reads, texts);')
    else:
        out.append('    fillSnapshotRows<R>(object, record, reads, {});')
    out.append('}')
    return out


def source(table_classes, classes, table_name):
    out = [f'// Generated from {table_name} by cim/core/generate_classes.py; do not edit.']
    out += [f'#include "{c.header_path}"' for c in table_classes]
    maps = ['cim/core/SnapshotRows.h', 'cim/core/ValueMaps.h']
    # A filler reads its superclasses' mapped properties too, so their maps count.
    maps += sorted({path for c in table_classes for level in chain(c, classes) for path, _ in level.maps}
                   - set(maps))
    out += [''] + [f'#include "{path}"' for path in maps]
    out += ['', '#include <memory>', '', 'namespace pelk {', '']
    for cls in table_classes:
        base = cls.base
        out += [f'{cls.name}::{cls.name}(CCIMInstance instance) : {base}(std::move(instance)) {{}}', '',
                f'{cls.name}::{cls.name}(const COALObject& source) : {base}(source) {{}}', '',
                f'{cls.name}::~{cls.name}() = default;', '',
                f'CIMHandle<{cls.name}> {cls.name}::fromObject(const COALObject& object)', '{',
                f'    return CIMHandle<{cls.name}>(std::make_unique<{cls.name}>(object));', '}', '']
        if cls.cursor:
            out += [f'{cls.name} {cls.cursor}(const CIMEnumerationCursor& cursor) '
                    f'{{ return cursor.get<{cls.name}>(); }}', '']
        out += filler(cls, classes) + ['']
    out += ['}  // namespace pelk', '']
    return '\n'.join(out)


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('table')
    parser.add_argument('--out', required=True)
    parser.add_argument('--import', dest='imports', action='append', default=[])
    parser.add_argument('--list', action='store_true')
    args = parser.parse_args()
    try:
        folder_name = table_folder(args.table)
        folders = {}
        for imported in args.imports:
            other = table_folder(imported)
            if other in folders or other == folder_name:
                raise TableError(f'{imported} and {folders.get(other, args.table)} are both tables of cim/{other}')
            folders[other] = imported
        classes = {}
        for imported in args.imports:
            parse(imported, classes)
        mine = {}
        parse(args.table, mine)
        for name in mine:
            if name in classes:
                raise TableError(f'{name} is declared in {classes[name].table} too')
        classes.update(mine)
        stem = os.path.splitext(os.path.basename(args.table))[0]
        folder = os.path.join(args.out, 'cim', folder_name, 'classes')
        files = {os.path.join(folder, f'{c.name}.h'): c for c in mine.values()}
        cpp = os.path.join(folder, f'{stem}.cpp')
        for cls in mine.values():
            record_fields(cls, classes)  # raises for a missing superclass or companion
            check_folders(cls, set(folders) | {folder_name})
        if args.list:
            print(';'.join(list(files) + [cpp]))
            return 0
        table_name = os.path.relpath(args.table, os.path.join(os.path.dirname(__file__), '..', '..'))
        for path, cls in files.items():
            write_if_changed(path, header(cls, classes, table_name))
        write_if_changed(cpp, source(list(mine.values()), classes, table_name))
    except (TableError, OSError) as error:
        print(f'generate_classes: {error}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
