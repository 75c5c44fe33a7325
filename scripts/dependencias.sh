#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, run and test. Quick when all are there.
# Usage: scripts/dependencias.sh [--pruebas] [--fuzz] [--bench] [--datos]
set -euo pipefail

paquetes=(
  cmake g++ pkgconf ninja-build
  qt6-base-dev qt6-multimedia-dev qt6-translations-l10n
  libhunspell-dev hunspell-es mythes-es
  libhpdf-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libcairo2-dev libharfbuzz-dev libfreetype-dev libfontconfig-dev
  libsqlite3-dev zlib1g-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-liberation2 fonts-crosextra-carlito fonts-dejavu-core fonts-comic-neue
  fonts-freefont-ttf fonts-symbola
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
)
for arg in "$@"; do
  case "$arg" in
    --pruebas) paquetes+=(xvfb xauth poppler-utils locales unzip) ;;
    --fuzz) paquetes+=(clang libclang-rt-14-dev) ;;
    --bench) paquetes+=(libreoffice-calc libreoffice-writer time ffmpeg) ;;  # comparar.py and the Brimo PDF comparison; the video benchmark makes its MP3 with ffmpeg
    --datos) paquetes+=(libreoffice-impress ffmpeg) ;;  # remaking the .pptx test files from their .fodp and pictures
  esac
done

faltan=()
for p in "${paquetes[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    faltan+=("$p")
  fi
done

sudo_si_hace_falta() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ "${#faltan[@]}" -gt 0 ]; then
  echo "Instalando: ${faltan[*]}"
  sudo_si_hace_falta env DEBIAN_FRONTEND=noninteractive apt-get update -q
  sudo_si_hace_falta env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${faltan[@]}"
fi

# Tests run under the school's locale too: numbers must not follow the process locale.
if printf '%s\n' "$@" | grep -qx -- --pruebas; then
  if ! locale -a 2>/dev/null | grep -qi '^es_AR\.utf-\?8$'; then
    sudo_si_hace_falta localedef -i es_AR -f UTF-8 es_AR.UTF-8
  fi
fi
