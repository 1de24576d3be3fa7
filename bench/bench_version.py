"""Round trip of the cheapest call into the extension: the floor under every other figure."""

import timeit

import vemar_lyx

N = 1_000_000
seconds = timeit.timeit(vemar_lyx.version, number=N)
print(f"version(): {seconds / N * 1e9:.0f} ns per call ({N} calls)")
