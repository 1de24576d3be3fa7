"""A callable to hand to the SDK's callback setters, which keeps what it was called with."""

from __future__ import annotations

import threading


class Collector:
    """A callable that keeps its calls' arguments and the threads they ran on."""

    def __init__(self):
        self.calls = []
        self.threads = set()
        self.changed = threading.Condition()

    def __call__(self, *args):
        with self.changed:
            self.calls.append(args)
            self.threads.add(threading.get_ident())
            self.changed.notify_all()

    def wait(self, count, timeout=30.0):
        return self.wait_until(lambda calls: len(calls) >= count, timeout)

    def wait_until(self, done, timeout=30.0):
        with self.changed:
            assert self.changed.wait_for(lambda: done(self.calls), timeout), self.calls
            return list(self.calls)
