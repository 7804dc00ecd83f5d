"""The manuals from the Help commands, as a user asks for them: on the sample map
F1 opens the German manual and Help > Help Topics the English one. The program
hands each to the desktop's opener, here a stand-in that notes what it was
given (Session.record_opener); each is a PDF in Help/ beside the program.
Without a map Help > Help Topics is there too; on a machine where no program
shows PDF files (the opener fails) each command says so in a message."""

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
            main = s.start_editor(s.copy_sample())
            s.wait_window("Sample", what="the sample map")
            s.info_tool_aside()
            s.locator_aside()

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

    def test_help_without_a_map_where_no_program_shows_the_manuals(self):
        with ex.Session("help-none") as s:
            opened = s.record_opener(status=3)
            main = s.start_editor()

            def answered(count, what):
                """The opener was given `count` documents, and the message that followed
                is closed with Return."""
                ex.wait_until(lambda: len(opened()) == count, what + " to hand a document to the desktop")
                box = s.wait_window("", what="the message that no program shows it",
                                    accept=lambda w: w not in known and s.title(w) not in ex.TOOL_WINDOWS)
                ex.wait_until(lambda: s.focused() == box, "the message to take the keyboard")
                self.assertEqual(s.messages(main), [s.title(box)], "more than the one message")
                s.key("Return")
                s.wait_gone(box, "the message to close")

            known = set(s.windows(""))
            s.key("alt+h")
            s.wait_window("", what="the Help menu", accept=lambda w: w not in known)
            known = set(s.windows(""))
            s.key("h")
            answered(1, "Help Topics")
            self.assertEqual(opened(), [os.path.join(HELP, "Terravue User Manual.pdf")])

            known = set(s.windows(""))
            s.key("F1")
            answered(2, "F1")
            self.assertEqual(opened()[1], os.path.join(HELP, "Terravue Benutzerhandbuch.pdf"))
            self.assertTrue(s.alive())
            self.assertEqual(s.messages(main), [])


if __name__ == "__main__":
    unittest.main()
