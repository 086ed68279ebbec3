"""Shared by the integration scripts: collect failed checks, report them, set the exit code."""
import sys


class Checks:
    def __init__(self):
        self.failures = []

    def __call__(self, name, got, want):
        if got != want:
            self.failures.append("%s: got %r, want %r" % (name, got, want))

    def finish(self):
        for f in self.failures:
            print("FAIL", f)
        print("ok" if not self.failures else "%d failures" % len(self.failures))
        sys.exit(1 if self.failures else 0)
