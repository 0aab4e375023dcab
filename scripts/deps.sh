#!/usr/bin/env bash
# Installs the build and test dependencies on Debian 12 when any is missing.
set -euo pipefail
pkgs=(g++ cmake ninja-build qt6-base-dev libsqlite3-dev libgtest-dev libgmock-dev
      googletest libbenchmark-dev python3 python3-dbf poppler-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root or install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
