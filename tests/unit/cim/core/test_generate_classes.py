"""The class generator: record blocks, redeclared properties, text fields and
table errors."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get('VANTREL_SOURCE', os.path.join(os.path.dirname(__file__), '..', '..', '..', '..'))
GENERATOR = os.path.join(SOURCE, 'cim', 'core', 'generate_classes.py')
CORE_TABLE = os.path.join(SOURCE, 'cim', 'core', 'classes.cimtable')


def run(table_text, imports=()):
    folder = tempfile.mkdtemp()
    table = os.path.join(folder, 'extra.cimtable')
    with open(table, 'w', encoding='utf-8') as f:
        f.write(table_text)
    args = [sys.executable, GENERATOR, table, '--out', folder] + [a for i in imports for a in ('--import', i)]
    done = subprocess.run(args, capture_output=True, text=True, check=False)
    return done, os.path.join(folder, 'cim', 'classes')


def record_fields(header_text):
    start = header_text.index('Snapshot {')
    body = header_text[start:header_text.index('};', start)]
    return [line.split()[-1].rstrip(';') for line in body.splitlines()[1:] if line.strip()]


class GeneratorTest(unittest.TestCase):
    def test_later_table_derives_from_core_classes(self):
        done, folder = run('class CIM_Widget : CIM_EnabledLogicalElement\n'
                           '    InstanceID string\n'
                           '    Speed uint16 map=healthStateText\n'
                           '    cursor getWidget\n', imports=[CORE_TABLE])
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(folder, 'CIM_Widget.h'), encoding='utf-8') as f:
            header = f.read()
        fields = record_fields(header)
        self.assertEqual(fields[:4], ['InstanceID', 'Speed', 'SpeedText', 'EnabledState'])
        self.assertEqual(fields.count('InstanceID'), 1)
        self.assertEqual(fields[-4:], ['Caption', 'Description', 'ElementName', 'Generation'])
        self.assertIn('public CIM_EnabledLogicalElement, public CIMEnumerableMixin<CIM_Widget>', header)
        with open(os.path.join(folder, 'extra.cpp'), encoding='utf-8') as f:
            source = f.read()
        self.assertIn('CIM_Widget CIMEnumerationCursor::getWidget() const', source)
        # The text of EnabledState is set once OtherEnabledState has been read.
        self.assertLess(source.index('record.OtherEnabledState ='), source.index('record.EnabledStateText ='))

    def test_account_record_has_its_58_fields(self):
        out = tempfile.mkdtemp()
        subprocess.run([sys.executable, GENERATOR, CORE_TABLE, '--out', out], check=True)
        with open(os.path.join(out, 'cim', 'classes', 'CIM_Account.h'), encoding='utf-8') as f:
            fields = record_fields(f.read())
        self.assertEqual(len(fields), 58)
        self.assertEqual(fields[:5], ['SystemCreationClassName', 'SystemName', 'CreationClassName', 'Name', 'UserID'])

    def test_table_errors_name_the_line(self):
        cases = [
            ('class CIM_X : CIM_Nowhere\n', 'superclass CIM_Nowhere is not declared'),
            ('class CIM_X : COALObject\n    Size float\n', 'extra.cimtable:2'),
            ('class CIM_X : COALObject\n    Name string map=f\n', 'map= needs'),
            ('class CIM_X : COALObject\nclass CIM_X : COALObject\n', 'declared twice'),
            ('class CIM_ManagedElement : COALObject\n', 'core'),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                done, _ = run(text, imports=[CORE_TABLE])
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(message, done.stderr)


if __name__ == '__main__':
    unittest.main()
