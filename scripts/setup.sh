#!/usr/bin/env bash
# Installs the Debian packages that earndecomp needs to build, test and run, when any is missing.
# As root it installs them with apt-get; otherwise it prints the one command to run.
set -euo pipefail

packages=(g++ cmake make openmpi-bin libopenmpi-dev liblapack-dev libgtest-dev libbenchmark-dev
          libcli11-dev libxml2-utils librsvg2-bin poppler-utils clang clang-format
          libssl-dev nlohmann-json3-dev libcsv-dev libreadstat-dev libtomlplusplus-dev jq git time)

# The report's end-to-end test compiles its LaTeX tables (booktabs is in -recommended) and figures;
# poppler-utils (pdfinfo, pdftoppm) reads the charts' PDFs.
packages+=(texlive-latex-base texlive-latex-recommended)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
