import subprocess
import sys

import pytest

import vemar_lyx


def test_version_text():
    assert vemar_lyx.version() == "2.2.3"
    assert vemar_lyx.version() is not vemar_lyx.version()


def test_version_takes_no_arguments():
    with pytest.raises(TypeError):
        vemar_lyx.version(1)


def test_import_is_cached_and_reinitialisation_refused(tmp_path):
    code = (
        "import sys, importlib, vemar_lyx\n"
        "m = sys.modules['vemar_lyx._vemar_lyx']\n"
        "import vemar_lyx._vemar_lyx as again\n"
        "assert again is m\n"
        "del sys.modules['vemar_lyx._vemar_lyx']\n"
        "try:\n"
        "    importlib.import_module('vemar_lyx._vemar_lyx')\n"
        "except ImportError:\n"
        "    print('refused')\n"
    )
    out = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
    assert out.stdout == "refused\n"


def test_import_has_no_side_effects(tmp_path):
    code = (
        "import os; before = len(os.listdir('/proc/self/task'))\n"
        "import vemar_lyx\n"
        "print(len(os.listdir('/proc/self/task')) - before)\n"
    )
    out = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
    assert out.stdout == "0\n"
    assert list(tmp_path.iterdir()) == []
