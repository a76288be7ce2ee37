"""The class generator: record blocks, redeclared properties, text fields,
per-folder output, what a header includes, and table errors."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get('VANTREL_SOURCE', os.path.join(os.path.dirname(__file__), '..', '..', '..', '..'))
GENERATOR = os.path.join(SOURCE, 'cim', 'core', 'generate_classes.py')
CORE_TABLE = os.path.join(SOURCE, 'cim', 'core', 'classes.cimtable')


def write_table(root, folder, text):
    path = os.path.join(root, 'cim', folder, 'classes.cimtable')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
    return path


def generate(table, out, imports=()):
    args = [sys.executable, GENERATOR, table, '--out', out] + [a for i in imports for a in ('--import', i)]
    return subprocess.run(args, capture_output=True, text=True, check=False)


def run(table_text, imports=(), folder='extra'):
    """Generates a table of cim/<folder>; the result and its classes folder."""
    root = tempfile.mkdtemp()
    table = write_table(root, folder, table_text)
    out = os.path.join(root, 'build')
    return generate(table, out, imports), os.path.join(out, 'cim', folder, 'classes')


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def record_fields(header_text):
    start = header_text.index('Snapshot {')
    body = header_text[start:header_text.index('};', start)]
    return [line.split()[-1].rstrip(';') for line in body.splitlines()[1:] if line.strip()]


def includes(text):
    return [line.split('"')[1] for line in text.splitlines() if line.startswith('#include "')]


class GeneratorTest(unittest.TestCase):
    def test_later_table_derives_from_core_classes(self):
        done, folder = run('class CIM_Widget : CIM_EnabledLogicalElement\n'
                           '    InstanceID string\n'
                           '    Speed uint16 map=healthStateText\n'
                           '    cursor getWidget\n', imports=[CORE_TABLE])
        self.assertEqual(done.returncode, 0, done.stderr)
        header = read(os.path.join(folder, 'CIM_Widget.h'))
        fields = record_fields(header)
        self.assertEqual(fields[:4], ['InstanceID', 'Speed', 'SpeedText', 'EnabledState'])
        self.assertEqual(fields.count('InstanceID'), 1)
        self.assertEqual(fields[-4:], ['Caption', 'Description', 'ElementName', 'Generation'])
        self.assertIn('public CIM_EnabledLogicalElement, public CIMEnumerableMixin<CIM_Widget>', header)
        self.assertIn('cim/core/classes/CIM_EnabledLogicalElement.h', includes(header))
        # The accessor comes with the class: declared in its header, defined in the table's source.
        self.assertIn('CIM_Widget getWidget(const CIMEnumerationCursor& cursor);', header)
        source = read(os.path.join(folder, 'classes.cpp'))
        self.assertIn('CIM_Widget getWidget(const CIMEnumerationCursor& cursor) { return cursor.get<CIM_Widget>(); }',
                      source)
        self.assertIn('cim/extra/classes/CIM_Widget.h', includes(source))
        # The text of EnabledState is set from OtherEnabledState, which is read:
        # the filler derives every text after all reads.
        self.assertIn('{"OtherEnabledState", &R::OtherEnabledState},', source)
        self.assertIn('{&R::EnabledState, &R::EnabledStateText, enabledStateText, &R::OtherEnabledState},', source)

    def test_account_record_has_its_58_fields(self):
        out = tempfile.mkdtemp()
        subprocess.run([sys.executable, GENERATOR, CORE_TABLE, '--out', out], check=True)
        fields = record_fields(read(os.path.join(out, 'cim', 'core', 'classes', 'CIM_Account.h')))
        self.assertEqual(len(fields), 58)
        self.assertEqual(fields[:5], ['SystemCreationClassName', 'SystemName', 'CreationClassName', 'Name', 'UserID'])

    def test_tables_of_two_folders_write_apart(self):
        root = tempfile.mkdtemp()
        out = os.path.join(root, 'build')
        lower = write_table(root, 'lower', 'class CIM_Base : COALObject\n    Name string\n')
        upper = write_table(root, 'upper', 'class CIM_Derived : CIM_Base\n    Size uint64\n')
        listed = {}
        for table, imports in ((lower, []), (upper, [lower])):
            done = generate(table, out, imports)
            self.assertEqual(done.returncode, 0, done.stderr)
            listing = subprocess.run([sys.executable, GENERATOR, table, '--out', out, '--list'] +
                                     [a for i in imports for a in ('--import', i)],
                                     capture_output=True, text=True, check=True)
            listed[table] = listing.stdout.strip().split(';')
        self.assertFalse(set(listed[lower]) & set(listed[upper]))
        for table, folder in ((lower, 'lower'), (upper, 'upper')):
            for path in listed[table]:
                self.assertTrue(path.startswith(os.path.join(out, 'cim', folder, 'classes') + os.sep), path)
                self.assertTrue(os.path.exists(path), path)
        derived = read(os.path.join(out, 'cim', 'upper', 'classes', 'CIM_Derived.h'))
        self.assertIn('cim/lower/classes/CIM_Base.h', includes(derived))
        self.assertEqual(record_fields(derived), ['Size', 'Name'])

    def test_header_includes_what_the_class_declares_only(self):
        done, folder = run('class CIM_Gadget : CIM_ManagedElement\n'
                           '    include cim/extra/GadgetTypes.h\n'
                           '    maps cim/extra/GadgetMaps.h\n'
                           '    Mode uint16 map=gadgetModeText\n'
                           '    member static void attach(const CIMHandle<CIM_ComputerSystem>& to, CIM_Role role);\n',
                           imports=[CORE_TABLE])
        self.assertEqual(done.returncode, 0, done.stderr)
        header = read(os.path.join(folder, 'CIM_Gadget.h'))
        source = read(os.path.join(folder, 'classes.cpp'))
        self.assertIn('cim/extra/GadgetTypes.h', includes(header))
        # Value maps serve the filler only; classes a member names are declared, not included.
        self.assertNotIn('cim/extra/GadgetMaps.h', includes(header))
        self.assertIn('cim/extra/GadgetMaps.h', includes(source))
        self.assertIn('class CIM_ComputerSystem;', header)
        self.assertIn('class CIM_Role;', header)
        self.assertNotIn('class CIM_ManagedElement;', header)
        self.assertFalse([i for i in includes(header) if 'CIM_ComputerSystem' in i or 'CIM_Role' in i])
        self.assertNotIn('getGadget', header)

    def test_table_errors_name_the_line(self):
        cases = [
            ('class CIM_X : CIM_Nowhere\n', 'superclass CIM_Nowhere is not declared'),
            ('class CIM_X : COALObject\n    Size float\n', 'classes.cimtable:2'),
            ('class CIM_X : COALObject\n    Name string map=f\n', 'map= needs'),
            ('class CIM_X : COALObject\nclass CIM_X : COALObject\n', 'declared twice'),
            ('class CIM_ManagedElement : COALObject\n', 'core'),
            ('class CIM_X : COALObject\n    maps cim/services/PowerValueMaps.h\n', 'not in cim/extra or a folder below'),
            ('class CIM_X : COALObject\n    include\n', 'expected "include path/File.h"'),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                done, _ = run(text, imports=[CORE_TABLE])
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(message, done.stderr)

    def test_a_folder_has_one_table(self):
        done, _ = run('class CIM_X : COALObject\n', imports=[CORE_TABLE], folder='core')
        self.assertNotEqual(done.returncode, 0)
        self.assertIn('both tables of cim/core', done.stderr)


if __name__ == '__main__':
    unittest.main()
