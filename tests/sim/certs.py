"""Certificates made at test time: the simulator's TLS chain and the clients' PKCS#12 files."""

from __future__ import annotations

import datetime as dt
import functools
import ipaddress
import os
import shutil
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, rsa
from cryptography.hazmat.primitives.serialization import pkcs12
from cryptography.x509.oid import NameOID

DEFAULT_SERIAL = 0x1234ABCD
# More than the 8 bytes the client can hold as a serial number.
LONG_SERIAL = 0x0102030405060708090A
# "aes": PBES2 with AES-256-CBC (modern); "3des": PBES1 SHA-1 3-key triple DES for key and
# certificate; "rc2": certificate bag in 40-bit RC2, key in 3DES, as legacy broker files are.
ENCRYPTIONS = ("aes", "3des", "rc2")


class CertToolMissing(RuntimeError):
    """The openssl command line tool needed for RC2 files is missing or cannot write them."""


@dataclass(frozen=True)
class ServerCerts:
    ca_file: str    # the test CA, to be trusted through SSL_CERT_FILE
    cert_file: str  # server certificate followed by the CA
    key_file: str


@dataclass(frozen=True)
class ClientCert:
    path: str
    password: str
    personal_id: str
    cn: str
    serial: int
    not_before: dt.datetime
    not_after: dt.datetime
    encryption: str


def _now() -> dt.datetime:
    return dt.datetime.now(dt.timezone.utc).replace(microsecond=0)


def _name(cn: str) -> x509.Name:
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, cn)])


@functools.lru_cache(maxsize=1)
def _ca() -> tuple[ec.EllipticCurvePrivateKey, x509.Certificate]:
    key = ec.generate_private_key(ec.SECP256R1())
    now = _now()
    cert = (x509.CertificateBuilder()
            .subject_name(_name("vemar_lyx test CA")).issuer_name(_name("vemar_lyx test CA"))
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - dt.timedelta(days=1)).not_valid_after(now + dt.timedelta(days=30))
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .add_extension(x509.KeyUsage(digital_signature=True, content_commitment=False, key_encipherment=False,
                                         data_encipherment=False, key_agreement=False, key_cert_sign=True,
                                         crl_sign=True, encipher_only=False, decipher_only=False), critical=True)
            .add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()), critical=False)
            .sign(key, hashes.SHA256()))
    return key, cert


@functools.lru_cache(maxsize=1)
def _client_key() -> rsa.RSAPrivateKey:
    # One RSA key for every client file of a run: making a 2048-bit key takes a noticeable while.
    return rsa.generate_private_key(public_exponent=65537, key_size=2048)


def _pem(cert: x509.Certificate) -> bytes:
    return cert.public_bytes(serialization.Encoding.PEM)


def make_server_certs(directory: str | os.PathLike[str]) -> ServerCerts:
    """A CA and a server certificate for 127.0.0.1 and localhost, written as PEM files."""
    directory = Path(directory)
    ca_key, ca_cert = _ca()
    key = ec.generate_private_key(ec.SECP256R1())
    now = _now()
    cert = (x509.CertificateBuilder()
            .subject_name(_name("localhost")).issuer_name(ca_cert.subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - dt.timedelta(days=1)).not_valid_after(now + dt.timedelta(days=30))
            .add_extension(x509.SubjectAlternativeName([x509.DNSName("localhost"),
                                                        x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]),
                           critical=False)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .add_extension(x509.ExtendedKeyUsage([x509.oid.ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
            .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(ca_key.public_key()), critical=False)
            .sign(ca_key, hashes.SHA256()))
    ca_file, cert_file, key_file = directory / "ca.pem", directory / "server.pem", directory / "server.key"
    ca_file.write_bytes(_pem(ca_cert))
    cert_file.write_bytes(_pem(cert) + _pem(ca_cert))
    key_file.write_bytes(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                           serialization.NoEncryption()))
    return ServerCerts(str(ca_file), str(cert_file), str(key_file))


def make_client_p12(path: str | os.PathLike[str], personal_id: str = "A123456789", *,
                    password: str = "cert-pass", serial: int = DEFAULT_SERIAL, encryption: str = "aes",
                    expired: bool = False, cn: str | None = None) -> ClientCert:
    """A password-protected PKCS#12 file with an RSA-2048 key and a certificate for `personal_id`.

    The subject is CN=`cn` (default: the personal id). An expired certificate ended a day ago.
    """
    if encryption not in ENCRYPTIONS:
        raise ValueError(f"unknown encryption {encryption!r}; one of {', '.join(ENCRYPTIONS)}")
    cn = personal_id if cn is None else cn
    ca_key, ca_cert = _ca()
    key = _client_key()
    now = _now()
    not_before, not_after = ((now - dt.timedelta(days=60), now - dt.timedelta(days=1)) if expired
                             else (now - dt.timedelta(days=1), now + dt.timedelta(days=365)))
    cert = (x509.CertificateBuilder()
            .subject_name(_name(cn)).issuer_name(ca_cert.subject)
            .public_key(key.public_key()).serial_number(serial)
            .not_valid_before(not_before).not_valid_after(not_after)
            .sign(ca_key, hashes.SHA256()))
    path = Path(path)
    if encryption == "rc2":
        _write_rc2(path, key, cert, password)
    else:
        algorithm, mac = ((pkcs12.PBES.PBESv2SHA256AndAES256CBC, hashes.SHA256()) if encryption == "aes"
                          else (pkcs12.PBES.PBESv1SHA1And3KeyTripleDESCBC, hashes.SHA1()))
        protection = (serialization.PrivateFormat.PKCS12.encryption_builder()
                      .kdf_rounds(2048).key_cert_algorithm(algorithm).hmac_hash(mac).build(password.encode()))
        path.write_bytes(pkcs12.serialize_key_and_certificates(b"vemar test", key, cert, None, protection))
    return ClientCert(str(path), password, personal_id, cn, serial, not_before, not_after, encryption)


def _write_rc2(path: Path, key: rsa.RSAPrivateKey, cert: x509.Certificate, password: str) -> None:
    # cryptography writes no RC2, so the openssl tool's legacy export does it.
    tool = shutil.which("openssl")
    if tool is None:
        raise CertToolMissing("the openssl tool is not installed")
    with tempfile.TemporaryDirectory() as tmp:
        key_pem, cert_pem = Path(tmp, "key.pem"), Path(tmp, "cert.pem")
        key_pem.write_bytes(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                              serialization.NoEncryption()))
        cert_pem.write_bytes(_pem(cert))
        done = subprocess.run([tool, "pkcs12", "-export", "-legacy", "-name", "vemar test",
                               "-in", str(cert_pem), "-inkey", str(key_pem), "-out", str(path),
                               "-passout", "env:SIM_P12_PASS"],
                              env={**os.environ, "SIM_P12_PASS": password}, capture_output=True, timeout=30)
    if done.returncode != 0:
        raise CertToolMissing(f"openssl cannot write a legacy PKCS#12 file: {done.stderr.decode(errors='replace')}")
