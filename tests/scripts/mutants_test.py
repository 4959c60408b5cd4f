"""The change list of scripts/mutants.py finds its code however the tree is laid out, and
refuses to guess when it cannot."""
import importlib.util
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
module_file = importlib.util.spec_from_file_location("mutants", os.path.join(HERE, "..", "..", "scripts", "mutants.py"))
mutants = importlib.util.module_from_spec(module_file)
module_file.loader.exec_module(mutants)

TREE = '''void CMsrTestDlg::OnReleaseDevice()
{
    const std::int32_t rc =
        m_msr.ReleaseDevice();
    RefreshAllPages();
    WriteReport("Release", "Failed!  twice");
}
'''


class ApplyTest(unittest.TestCase):
    # (what, old text, new text, expected result or None when the change must not apply);
    # the new text replaces what was found, laid out as the list writes it.
    ROWS = [
        ("line breaks and indents differ from the list",
         "    const std::int32_t rc = m_msr.ReleaseDevice();\n    RefreshAllPages();\n",
         "    const std::int32_t rc = m_msr.ReleaseDevice();\n",
         TREE.replace("rc =\n        m_msr.ReleaseDevice();\n    RefreshAllPages();", "rc = m_msr.ReleaseDevice();")),
        ("blanks around punctuation differ",
         "const std::int32_t rc=m_msr.ReleaseDevice ( ) ;",
         "const std::int32_t rc = 0;",
         TREE.replace("const std::int32_t rc =\n        m_msr.ReleaseDevice();", "const std::int32_t rc = 0;")),
        ("text inside a string must be the same", 'WriteReport("Release", "Failed! twice");', "", None),
        ("two words need a blank", "conststd::int32_t rc", "", None),
        ("found twice", "();", "", None),
        ("not found", "m_msr.ClearInput();", "", None),
    ]

    def test_rows(self):
        for what, old, new, expected in self.ROWS:
            with self.subTest(what):
                m = mutants.Mutant("t", what, "window.cpp", [mutants.Edit(old=old, new=new)])
                changed, why = mutants.apply(m, TREE)
                self.assertEqual(changed, expected, why)
                if expected is None:
                    self.assertIn("found", why)

    def test_every_change_of_the_list_has_its_own_id(self):
        ids = [m.id for m in mutants.MUTANTS]
        self.assertEqual(len(ids), len(set(ids)))


if __name__ == "__main__":
    unittest.main()
