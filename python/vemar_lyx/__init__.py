"""Client library for the broker's electronic trading service."""

from ._vemar_lyx import *  # noqa: F401,F403
from ._vemar_lyx import __all__  # noqa: F401
