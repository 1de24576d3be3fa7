#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to build and test the package.
# Idempotent: packages already present are not fetched again, so a second run is quick and quiet.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  g++ cmake ninja-build ccache pkg-config openssl
  libboost1.81-dev libssl-dev nlohmann-json3-dev libfmt-dev
  libgtest-dev libgmock-dev
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

PY=${PYTHON:-python3}
# pip leaves satisfied requirements alone, so a second run only checks them.
"$PY" -m pip install -q --disable-pip-version-check --root-user-action=ignore -r requirements-dev.txt
