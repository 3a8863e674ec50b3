# shellcheck shell=bash
# Local FTP server for the upload tests.  Source this file.
#
#   kel_ftp_start ROOT PORT   serve ROOT on 127.0.0.1:PORT; users kel and
#                             norename (password kelsenha) live in ROOT/kel
#                             and ROOT/norename
#   kel_ftp_stop ROOT         stop the server started on ROOT
#
# The server's pid and log are kept in ROOT, outside the users' homes.

_KEL_FTP_SERVER="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/support" && pwd)/ftp_server.py"

kel_ftp_start() {
  if (( $# != 2 )); then
    echo "usage: kel_ftp_start ROOT PORT" >&2
    return 2
  fi
  local root=$1 port=$2 pid i
  mkdir -p "$root"
  root=$(cd "$root" && pwd)
  if [[ ! -x /usr/bin/python3 ]] || ! /usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null; then
    echo "kel_ftp: /usr/bin/python3 with pyftpdlib is needed (apt-get install python3-pyftpdlib)" >&2
    return 1
  fi
  setsid /usr/bin/python3 "$_KEL_FTP_SERVER" --root "$root" --port "$port" \
    </dev/null >"$root/.ftp.log" 2>&1 &
  pid=$!
  printf '%s\n' "$pid" >"$root/.ftp.pid"
  for ((i = 0; i < 100; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    # The banner tells our server from anything else already on the port.
    if /usr/bin/python3 - "$port" <<'PY' 2>/dev/null; then
import ftplib, sys
ftp = ftplib.FTP()
welcome = ftp.connect("127.0.0.1", int(sys.argv[1]), timeout=2)
ftp.quit()
sys.exit(0 if "kel test FTP server" in welcome else 1)
PY
      kill -0 "$pid" 2>/dev/null && return 0
      break
    fi
    sleep 0.1
  done
  echo "kel_ftp: the FTP server did not come up on 127.0.0.1:$port" >&2
  tail -n 30 "$root/.ftp.log" >&2 || true
  kill "$pid" 2>/dev/null || true
  return 1
}

kel_ftp_stop() {
  if (( $# != 1 )); then
    echo "usage: kel_ftp_stop ROOT" >&2
    return 2
  fi
  local root=$1 pid i
  [[ -f $root/.ftp.pid ]] || return 0
  pid=$(<"$root/.ftp.pid")
  rm -f "$root/.ftp.pid"
  [[ $pid =~ ^[0-9]+$ ]] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}
