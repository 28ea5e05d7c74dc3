#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A private CUPS scheduler for tests: its own configuration, spool, log,
# state and cache under one directory, listening on a loopback port and on a
# socket of its own, so that tests never touch the machine's printers.
#
# Usage:
#   tests/e2e/cupsd.sh start DIR [QUEUE[=PPD-DEFAULTS]] ...
#       Starts cupsd under DIR (created if missing) and adds one queue per
#       QUEUE argument; the first queue becomes CUPS's default. Run as root,
#       cupsd runs its filters as user lp, so every folder above DIR must
#       be open to others: a "mktemp -d" of its own in /tmp is right, a
#       folder inside another mktemp folder is not. Each queue
#       writes what it prints to DIR/out/QUEUE.pdf (a file: device behind a
#       small PPD whose filter passes PDF through). PPD-DEFAULTS may give
#       "media,resolution", e.g. "fila=Letter,300dpi" (A4,600dpi when absent).
#       Prints the environment lines to use (also written to DIR/env):
#         CUPS_SERVER=DIR/cups.sock CUPS_SERVERROOT=DIR/client HOME=DIR/home
#   tests/e2e/cupsd.sh stop DIR
#       Stops the scheduler started under DIR (by the pid it wrote there).
#   tests/e2e/cupsd.sh wait-jobs DIR [SECONDS]
#       Waits until no job is pending or processing (default 10 s).
#
# Typical use in a test:
#   dir=$(mktemp -d); tests/e2e/cupsd.sh start "$dir" laser tinta >/dev/null
#   trap 'tests/e2e/cupsd.sh stop "$dir"' EXIT
#   set -a; . "$dir/env"; set +a
set -euo pipefail

usage() {
  sed -n '2,/^set -euo/p' "$0" >&2
  exit 2
}

write_ppd() {  # file media resolution
  local file=$1 media=$2 res=$3
  cat >"$file.tmp" <<EOF
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TESTPDF.PPD"
*Manufacturer: "Test"
*Product: "(Test PDF)"
*ModelName: "Test PDF file"
*ShortNickName: "Test PDF file"
*NickName: "Test PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: $media
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: $media
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: $media
*ImageableArea A4/A4: "12 12 583 830"
*ImageableArea Letter/Letter: "12 12 600 780"
*DefaultPaperDimension: $media
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 10 AnySetup *Resolution
*DefaultResolution: $res
*Resolution 300dpi/300 dpi: "<</HWResolution[300 300]>>setpagedevice"
*Resolution 600dpi/600 dpi: "<</HWResolution[600 600]>>setpagedevice"
*CloseUI: *Resolution
*DefaultFont: Courier
*Font Courier: Standard "(001.005)" Standard ROM
EOF
  mv "$file.tmp" "$file"
}

start() {
  local dir=$1
  shift
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  mkdir -p "$dir"/{etc/ppd,etc/ssl,spool/tmp,log,state/certs,cache,out,home,client}
  chmod 0777 "$dir/out" "$dir/spool/tmp"
  # Our own scheduler may run as root in a container; cupsd then still runs
  # filters as an unprivileged user, which must reach the spool and output.
  chmod 0755 "$dir"
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  local user group
  if [ "$(id -u)" = 0 ]; then user=lp; group=lp; else user=$(id -un); group=$(id -gn); fi

  cat >"$dir/etc/cupsd.conf" <<EOF
LogLevel warn
MaxLogSize 0
Listen 127.0.0.1:$port
Listen $dir/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
DefaultShared No
JobRetryLimit 0
DirtyCleanInterval 0
MaxJobs 0
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF
  cat >"$dir/etc/cups-files.conf" <<EOF
FileDevice Yes
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
StateDir $dir/state
CacheDir $dir/cache
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
User $user
Group $group
SystemGroup root
Sandboxing Relaxed
EOF
  # The client side reads client.conf and lpoptions from here and from HOME.
  echo "ServerName $dir/cups.sock" >"$dir/client/client.conf"

  /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
    >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"

  local i
  for i in $(seq 1 200); do
    [ -S "$dir/cups.sock" ] && break
    if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
      cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
      echo "cupsd.sh: cupsd did not start" >&2
      exit 1
    fi
    sleep 0.01
  done

  cat >"$dir/env" <<EOF
CUPS_SERVER=$dir/cups.sock
CUPS_SERVERROOT=$dir/client
HOME=$dir/home
EOF
  local q name defaults media res first=""
  for q in "$@"; do
    name=${q%%=*}
    defaults=""
    [ "$name" != "$q" ] && defaults=${q#*=}
    media=${defaults%%,*}
    res=${defaults#*,}
    [ -n "$media" ] || media=A4
    [ -n "$res" ] && [ "$res" != "$defaults" ] || res=600dpi
    write_ppd "$dir/etc/$name.ppd" "$media" "$res"
    : >"$dir/out/$name.pdf"
    chmod 0666 "$dir/out/$name.pdf"
    CUPS_SERVER=$dir/cups.sock CUPS_SERVERROOT=$dir/client HOME=$dir/home \
      /usr/sbin/lpadmin -p "$name" -E -v "file://$dir/out/$name.pdf" -P "$dir/etc/$name.ppd" \
      2> >(grep -v 'drivers are deprecated' >&2)
    [ -n "$first" ] || first=$name
  done
  if [ -n "$first" ]; then
    CUPS_SERVER=$dir/cups.sock CUPS_SERVERROOT=$dir/client HOME=$dir/home \
      /usr/sbin/lpadmin -d "$first"
  fi
  cat "$dir/env"
}

stop() {
  local dir=$1 pid
  [ -f "$dir/cupsd.pid" ] || return 0
  pid=$(cat "$dir/cupsd.pid")
  kill "$pid" 2>/dev/null || true
  local i
  for i in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/cupsd.pid"
}

wait_jobs() {
  local dir=$1 limit=${2:-10} i
  for i in $(seq 1 $((limit * 20))); do
    if [ -z "$(CUPS_SERVER=$dir/cups.sock CUPS_SERVERROOT=$dir/client HOME=$dir/home \
      lpstat -o 2>/dev/null)" ]; then
      return 0
    fi
    sleep 0.05
  done
  echo "cupsd.sh: jobs still pending after ${limit} s" >&2
  return 1
}

[ $# -ge 2 ] || usage
cmd=$1
shift
case $cmd in
  start) start "$@" ;;
  stop) stop "$1" ;;
  wait-jobs) wait_jobs "$@" ;;
  *) usage ;;
esac
