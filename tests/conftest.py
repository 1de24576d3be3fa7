"""Fixtures shared by every test: the trading-server simulator, client certificates, a fresh working
directory per test and the DMA setting file. See the docstring of the `sim` package for the handle."""

from __future__ import annotations

import itertools
import json
import socket
from pathlib import Path
from typing import Any, Callable, Iterator

import pytest

from sim import CertToolMissing, ClientCert, ServerCerts, Sim, SimError, make_client_p12, make_server_certs


@pytest.fixture(autouse=True)
def _fresh_working_directory(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    # The client writes "./log" and reads "./dma_setting.json"; no test may see another's.
    monkeypatch.chdir(tmp_path)


@pytest.fixture(scope="session")
def server_certs(tmp_path_factory: pytest.TempPathFactory) -> ServerCerts:
    return make_server_certs(tmp_path_factory.mktemp("server-certs"))


class _SimKeeper:
    """One simulator process for the whole run, restarted if it died or stopped answering."""

    def __init__(self, certs: ServerCerts, log_dir: Path) -> None:
        self.certs, self.log_dir = certs, log_dir
        self.current: Sim | None = None

    def fresh(self) -> Sim:
        if self.current is not None and self.current.alive:
            try:
                self.current.reset()
                return self.current
            except SimError:
                self.current.stop()
        self.current = Sim.start(self.certs, self.log_dir)
        return self.current

    def stop(self) -> None:
        if self.current is not None:
            self.current.stop()


@pytest.fixture(scope="session")
def _sim_keeper(server_certs: ServerCerts, tmp_path_factory: pytest.TempPathFactory) -> Iterator[_SimKeeper]:
    keeper = _SimKeeper(server_certs, tmp_path_factory.mktemp("sim"))
    yield keeper
    keeper.stop()


@pytest.fixture
def sim(_sim_keeper: _SimKeeper, monkeypatch: pytest.MonkeyPatch) -> Sim:
    """The simulator, reset for this test; the client in this process trusts its CA."""
    handle = _sim_keeper.fresh()
    monkeypatch.setenv("SSL_CERT_FILE", handle.ca_file)
    return handle


@pytest.fixture
def new_sim(server_certs: ServerCerts, tmp_path_factory: pytest.TempPathFactory,
            monkeypatch: pytest.MonkeyPatch) -> Iterator[Callable[[], Sim]]:
    """Starts extra simulator processes (same CA as `sim`) that end with the test."""
    started: list[Sim] = []

    def start() -> Sim:
        handle = Sim.start(server_certs, tmp_path_factory.mktemp("sim-extra"))
        started.append(handle)
        monkeypatch.setenv("SSL_CERT_FILE", handle.ca_file)
        return handle

    yield start
    for handle in started:
        handle.stop()


@pytest.fixture
def make_cert(tmp_path_factory: pytest.TempPathFactory) -> Callable[..., ClientCert]:
    """make_cert(personal_id="A123456789", *, password, serial, encryption, expired, cn) -> ClientCert.

    encryption: "aes" (default), "3des" or "rc2"; serial defaults to 0x1234ABCD (sim.LONG_SERIAL
    has more than 8 bytes). A test needing RC2 is skipped when the openssl tool cannot write it.
    """
    directory = tmp_path_factory.mktemp("client-certs")
    numbers = itertools.count(1)

    def make(personal_id: str = "A123456789", **options: Any) -> ClientCert:
        path = directory / f"{personal_id}-{next(numbers)}.p12"
        try:
            return make_client_p12(path, personal_id, **options)
        except CertToolMissing as exc:
            pytest.skip(str(exc))

    return make


@pytest.fixture
def dma_setting() -> Callable[..., Path]:
    """dma_setting(content={}) writes ./dma_setting.json as JSON; a str or bytes is written as is."""

    def write(content: Any = None) -> Path:
        path = Path("dma_setting.json").resolve()
        if isinstance(content, bytes):
            path.write_bytes(content)
        elif isinstance(content, str):
            path.write_text(content, encoding="utf-8")
        else:
            path.write_text(json.dumps({} if content is None else content, ensure_ascii=False), encoding="utf-8")
        return path

    return write


@pytest.fixture
def stalled_url() -> Iterator[str]:
    """A wss:// URL whose server completes the TCP handshake and then never says anything."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    try:
        yield f"wss://127.0.0.1:{listener.getsockname()[1]}/TASP/XCPXWS"
    finally:
        listener.close()



@pytest.fixture(scope="module")
def _module_trader(_sim_keeper: _SimKeeper, tmp_path_factory: pytest.TempPathFactory) -> Iterator[Any]:
    import trading

    cert = make_client_p12(tmp_path_factory.mktemp("trader-cert") / "trader.p12", trading.PID)
    holder = trading.TraderHolder(_sim_keeper.fresh, cert, tmp_path_factory.mktemp("trader-cwd"))
    yield holder
    holder.close()


@pytest.fixture
def trader(_module_trader: Any, monkeypatch: pytest.MonkeyPatch) -> Any:
    """A CoreSDK logged in with a certificate (so its order actions are signed) against the
    simulator, shared by the tests of one module: each test starts with the simulator's scripts and
    frames cleared and no callbacks set. A test that ended the connection or reset the simulator
    leaves the next test a new login. `trader.stock` and `trader.futopt` are the login's two
    accounts; `trader.sim` the simulator."""
    current = _module_trader.get()
    monkeypatch.setenv("SSL_CERT_FILE", current.sim.ca_file)
    return current
