"""The run command as a newcomer meets it, with the programs it calls stood in
for: on a machine without a display it says that the editor runs on a hidden
virtual X server and how to stop it; with every package present it neither
calls apt nor talks about packages; JOBS limits the build's jobs (all cores by
default). The editor starts on the user's copy of the sample map, made once in
the user's data folder, never on the build's own."""

import os
import subprocess
import tempfile
import unittest

ROOT = os.environ.get("KV_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Each stand-in writes its name and arguments to the log and succeeds.
STUB = """#!/bin/sh
echo "$(basename "$0") $*" >> "{log}"
{extra}
"""


# The build as the stand-in cmake makes it: a sample map of two files.
MAKE_SAMPLE = """case "$*" in --build*)
  mkdir -p "$KV_BUILD_DIR/app/sample"
  echo built-workspace > "$KV_BUILD_DIR/app/sample/Sample.kwz"
  echo built-layer > "$KV_BUILD_DIR/app/sample/Areas.klz";;
esac"""


class RunEditorCheck(unittest.TestCase):
    def run_command(self, folder=None, **env_extra):
        """Runs the command with its stand-ins in `folder` (a scratch one when
        None); returns its result and the stand-ins' calls."""
        if folder is None:
            with tempfile.TemporaryDirectory(prefix="kv-run-editor-") as scratch:
                return self.run_command(scratch, **env_extra)
        log = os.path.join(folder, "calls.log")
        open(log, "w").close()
        stubs = {
            "cmake": MAKE_SAMPLE,
            "xvfb-run": "",
            "apt-get": "",
            "sudo": "",
            # Every package is there.
            "dpkg-query": 'printf "install ok installed"',
        }
        for name, extra in stubs.items():
            path = os.path.join(folder, name)
            with open(path, "w") as f:
                f.write(STUB.format(log=log, extra=extra))
            os.chmod(path, 0o755)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "JOBS")}
        env["PATH"] = folder + os.pathsep + env["PATH"]
        env["KV_BUILD_DIR"] = os.path.join(folder, "build")
        env["XDG_DATA_HOME"] = os.path.join(folder, "data")
        env.update(env_extra)
        done = subprocess.run(["bash", os.path.join(ROOT, "tools", "run-editor.sh")], env=env,
                              capture_output=True, text=True, timeout=60)
        return done, open(log).read().splitlines()

    def test_hidden_display_quiet_check_and_jobs(self):
        done, calls = self.run_command(JOBS="2")
        self.assertEqual(done.returncode, 0, done.stderr)
        said = done.stdout + done.stderr
        self.assertIn("hidden virtual X", said, "no word that the editor runs where it cannot be seen")
        self.assertIn("Ctrl+C", said, "no word on how to stop it")
        self.assertNotIn("install-deps", said, "the package check talks although nothing is missing")
        self.assertFalse([c for c in calls if c.startswith(("apt-get", "sudo"))], "apt was called: %s" % calls)
        builds = [c for c in calls if c.startswith("cmake --build")]
        self.assertEqual(len(builds), 1, calls)
        self.assertIn("-j 2 ", builds[0] + " ", "JOBS did not limit the build")
        self.assertTrue([c for c in calls if c.startswith("xvfb-run")], "the editor was not started")

    def test_the_sample_is_the_users_copy_made_once(self):
        with tempfile.TemporaryDirectory(prefix="kv-run-editor-") as folder:
            copy = os.path.join(folder, "data", "terravue-desktop", "sample")
            built = os.path.join(folder, "build", "app", "sample")
            done, calls = self.run_command(folder)
            self.assertEqual(done.returncode, 0, done.stderr)
            started = [c for c in calls if c.startswith("xvfb-run")]
            self.assertEqual(len(started), 1, calls)
            self.assertTrue(started[0].endswith(" " + os.path.join(copy, "Sample.kwz")), started[0])
            self.assertEqual(sorted(os.listdir(copy)), ["Areas.klz", "Sample.kwz"])
            self.assertEqual(open(os.path.join(copy, "Areas.klz")).read(), "built-layer\n")

            # The user's edits stay: the next start opens the copy as it was left.
            with open(os.path.join(copy, "Sample.kwz"), "w") as f:
                f.write("edited\n")
            done, calls = self.run_command(folder)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(open(os.path.join(copy, "Sample.kwz")).read(), "edited\n")
            self.assertEqual(open(os.path.join(built, "Sample.kwz")).read(), "built-workspace\n")
            self.assertTrue([c for c in calls if c.startswith("xvfb-run") and c.endswith(copy + "/Sample.kwz")])

    def test_all_cores_by_default(self):
        done, calls = self.run_command()
        self.assertEqual(done.returncode, 0, done.stderr)
        builds = [c for c in calls if c.startswith("cmake --build")]
        cores = subprocess.run(["nproc"], capture_output=True, text=True, check=True).stdout.strip()
        self.assertIn("-j %s " % cores, builds[0] + " ")


if __name__ == "__main__":
    unittest.main()
