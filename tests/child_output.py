"""The output of a child interpreter that the tests run: read up to its marker lines, then to its
end, through the same file objects, so that nothing read ahead into their buffers is lost."""

from __future__ import annotations

import threading

# The child says where it is with one write of its own, on a line of its own: the log writer's lines
# go to the same output from another thread and may come just before or after it.
SAY = """
import os

def say(text):
    os.write(1, ("\\n@@" + text + "\\n").encode())
"""


def read_until(child, marker):
    """Lines of the child's output up to its marker line "@@<marker>"."""
    seen = []
    for raw in child.stdout:
        line = raw.decode(errors="replace").rstrip("\n")
        seen.append(line)
        if line == "@@" + marker:
            return seen
    raise AssertionError(f"the child ended before {marker!r}: {seen[-20:]}\n{child.stderr.read().decode()}")


def finish(child, timeout=60):
    """Waits for the child's end: its exit status and the rest of its output. A child that does not
    end in time is killed and fails the test."""
    if child.stdin:
        child.stdin.close()
    rest = {}
    readers = [threading.Thread(target=lambda name=name: rest.update({name: getattr(child, name).read()}))
               for name in ("stdout", "stderr")]
    for reader in readers:
        reader.start()
    for reader in readers:
        reader.join(timeout)
    if any(reader.is_alive() for reader in readers):
        child.kill()
        raise AssertionError("the child process did not end")
    return child.wait(timeout), rest["stdout"].decode(errors="replace"), rest["stderr"].decode(errors="replace")
