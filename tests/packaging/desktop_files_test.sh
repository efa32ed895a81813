#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks one thing a desktop or a
# distribution finds there, with the tool that reads it:
#   desktop_files_test.sh BUILD_DIR installed|desktop-entry|metainfo|mime-type|man-pages|
#                                   systemd-units|archive-backup
# A missing tool skips the check (status 77).
set -euo pipefail
build=$1 check=$2
id=org.zarvo.TelemetryDecoder
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

needs() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "no $tool here"; exit 77; }
  done
}

# Runs a command that must succeed without a word.
silent() {
  local said
  if ! said=$("$@" 2>&1) || [ -n "$said" ]; then
    echo "$*:" >&2
    echo "$said" >&2
    exit 1
  fi
}

# The options a text names: -x or --word after a blank or an opening mark.
options() {
  grep -oE '(^|[[:space:],|[(])--?[a-zA-Z][a-zA-Z-]*([^a-zA-Z0-9]|$)' |
    grep -oE -- '--?[a-zA-Z][a-zA-Z-]*' | sort -u
}

case $check in
  installed)
    needs file
    for file in bin/zarvo-decoder bin/zarvo-decode libexec/zarvo-decoder/zarvo-decode-live \
                share/doc/zarvo-decoder/copyright share/doc/zarvo-decoder/changelog.gz \
                share/applications/$id.desktop share/mime/packages/$id.xml \
                share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
                share/man/man1/zarvo-decoder.1.gz share/man/man1/zarvo-decode.1.gz \
                lib/systemd/user/zarvo-station.service lib/systemd/user/zarvo-archive-backup.service \
                lib/systemd/user/zarvo-archive-backup.timer libexec/zarvo-decoder/zarvo-archive-backup; do
      [ -s "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
    done
    for size in 16 24 32 48 64 128 256; do
      png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
      file "$png" | grep -qF "PNG image data, $size x $size" ||
        { echo "not a ${size}x${size} PNG: $(file "$png")" >&2; exit 1; }
    done
    ;;
  desktop-entry)
    needs desktop-file-validate
    silent desktop-file-validate "$prefix/share/applications/$id.desktop"
    grep -qx 'Exec=zarvo-decoder %F' "$prefix/share/applications/$id.desktop"
    ;;
  metainfo)
    needs appstreamcli
    # The tree check also finds the desktop entry and the icon the metainfo names.
    appstreamcli validate-tree --no-net "$prefix"
    ;;
  mime-type)
    needs update-mime-database
    XDG_DATA_DIRS=$prefix/share silent update-mime-database "$prefix/share/mime"
    grep -qx '50:application/x-zarvo-kiss-log:\*\.kss' "$prefix/share/mime/globs2"
    ;;
  man-pages)
    needs man
    for program in zarvo-decoder zarvo-decode; do
      page=$prefix/share/man/man1/$program.1.gz
      for width in 60 80 120; do
        warnings=$(MANWIDTH=$width LC_ALL=C man --warnings -E ascii -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || { echo "$program(1) at $width columns: $warnings" >&2; exit 1; }
      done
      # The page names the options the program's --help names, no more, no less.
      from_help=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/$program" --help | options)
      if [ "$program" = zarvo-decode ]; then  # and those of its subcommands
        from_help=$( (echo "$from_help"; "$prefix/bin/$program" archive --help | options
                      "$prefix/bin/$program" share --help | options
                      "$prefix/bin/$program" station --help | options
                      "$prefix/bin/$program" orbit --help | options) | sort -u)
      fi
      from_page=$(MANWIDTH=200 LC_ALL=C man -E ascii --no-hyphenation -l "$page" | options)
      if [ "$from_help" != "$from_page" ]; then
        echo "$program: options in --help and in the manual page differ:" >&2
        diff <(echo "$from_help") <(echo "$from_page") >&2 || true
        exit 1
      fi
    done
    ;;
  systemd-units)
    needs systemd-analyze
    units=$prefix/lib/systemd/user
    grep -qx "ExecStart=$prefix/bin/zarvo-decode station" "$units/zarvo-station.service"
    grep -qx 'Restart=on-failure' "$units/zarvo-station.service"
    grep -qx 'After=network-online.target' "$units/zarvo-station.service"
    # --user checks the units as the user's manager would load them, without
    # a running systemd; a unit it cannot load or a program it cannot find fails.
    XDG_RUNTIME_DIR=$prefix silent systemd-analyze verify --user --man=no \
      "$units/zarvo-station.service" "$units/zarvo-archive-backup.service" \
      "$units/zarvo-archive-backup.timer"
    ;;
  archive-backup)
    # The timer's program, eight days running (by a date that moves on): the
    # newest 7 copies stay, each a whole archive.
    home=$prefix/home
    mkdir -p "$home" "$prefix/fakebin"
    HOME=$home XDG_DATA_HOME= "$prefix/bin/zarvo-decode" archive import \
      "$(dirname "$0")/../../examples/sample-pass.kss" >/dev/null
    for day in 01 02 03 04 05 06 07 08; do
      printf '#!/bin/sh\necho 202612%s\n' "$day" > "$prefix/fakebin/date"
      chmod +x "$prefix/fakebin/date"
      PATH=$prefix/fakebin:$PATH HOME=$home XDG_DATA_HOME= \
        "$prefix/libexec/zarvo-decoder/zarvo-archive-backup" >/dev/null
    done
    kept=$(ls "$home/.local/share/zarvo/backups" | tr '\n' ' ')
    [ "$kept" = "archive-20261202.sqlite archive-20261203.sqlite archive-20261204.sqlite \
archive-20261205.sqlite archive-20261206.sqlite archive-20261207.sqlite archive-20261208.sqlite " ] ||
      { echo "kept: $kept" >&2; exit 1; }
    HOME=$home "$prefix/bin/zarvo-decode" archive check \
      --archive "$home/.local/share/zarvo/backups/archive-20261208.sqlite" >/dev/null
    ;;
  *)
    echo "unknown check: $check" >&2
    exit 2
    ;;
esac
echo "$check: fine"
