#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libjpeg62-turbo-dev libpng-dev libgif-dev
          zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libzint-dev clang
          libclang-rt-14-dev jq pybind11-dev python3-dev python3-numpy python3-pil python3-pytest
          python3-distributed dpkg-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
