"""The manuals from the Help commands, as a user asks for them: on the sample map
F1 opens the German manual and Help > Help Topics the English one. The program
hands each to the desktop's opener, here a stand-in that notes what it was
given (Session.record_opener); each is a PDF in Help/ beside the program."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

HELP = os.path.join(os.path.dirname(os.path.abspath(ex.EDITOR)), "Help")


class HelpJourney(unittest.TestCase):
    def test_f1_and_help_topics_open_the_manuals(self):
        with ex.Session("help") as s:
            opened = s.record_opener()
            main = s.start_editor(os.path.join(ex.BUILD, "app", "sample", "Sample.kwz"))
            s.wait_window("Sample", what="the sample map")

            s.key("F1")
            ex.wait_until(lambda: len(opened()) == 1, "F1 to hand a document to the desktop")
            self.assertEqual(opened(), [os.path.join(HELP, "Terravue Benutzerhandbuch.pdf")])

            known = set(s.windows(""))
            s.key("alt+h")
            s.wait_window("", what="the Help menu", accept=lambda w: w not in known)
            s.key("h")
            ex.wait_until(lambda: len(opened()) == 2, "Help Topics to hand a document to the desktop")
            self.assertEqual(opened()[1], os.path.join(HELP, "Terravue User Manual.pdf"))

            for path in opened():
                with open(path, "rb") as f:
                    self.assertEqual(f.read(5), b"%PDF-", path + " is not a PDF")
            # The desktop took both: the program said nothing.
            others = s.messages(main)
            self.assertEqual(others, [], "the program showed a message")


if __name__ == "__main__":
    unittest.main()
