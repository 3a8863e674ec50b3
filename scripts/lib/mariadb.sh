# shellcheck shell=bash
# Throwaway MariaDB servers for tests and the demo.  Source this file.
#
#   kel_db_start DATADIR PORT PASSWORD   initialise DATADIR when empty, start
#                                        the server on 127.0.0.1:PORT and give
#                                        root that password (TCP and socket)
#   kel_db_stop DATADIR                  stop the server started on DATADIR
#
# The server runs with --no-defaults so that nothing in /etc/mysql changes it,
# keeps its socket, pid file and error log inside DATADIR and its temporary
# files in DATADIR-tmp beside it (several servers share the machine's /tmp,
# and a large GROUP BY or ORDER BY spills there; a folder inside DATADIR would
# show as a database), and is tuned for speed rather than durability: the data
# is always disposable.
#
# KEL_DB_SQL_MODE overrides the server's sql_mode.  The default is the
# permissive mode the ERP's old MySQL servers ran with, in which a value too
# long for its column is cut with a warning instead of failing the statement.

: "${KEL_DB_SQL_MODE:=NO_ENGINE_SUBSTITUTION}"

_kel_db_socket() {
  local datadir=$1 sock="$1/mysqld.sock"
  # A unix socket path has to fit in 107 bytes; a deep checkout would not.
  if (( ${#sock} > 100 )); then
    sock="/tmp/kel-mariadb-$(printf '%s' "$datadir" | md5sum | cut -c1-12).sock"
  fi
  printf '%s\n' "$sock"
}

_kel_db_fail() {
  local datadir=$1; shift
  echo "kel_db: $*" >&2
  if [[ -f $datadir/error.log ]]; then
    echo "---- last lines of $datadir/error.log ----" >&2
    tail -n 40 "$datadir/error.log" >&2
    echo "------------------------------------------" >&2
  fi
  return 1
}

_kel_sql_quote() {
  local s=${1//\\/\\\\}
  printf "'%s'" "${s//\'/\'\'}"
}

# The pid of the server running on DATADIR; fails when there is none.  A stale
# pid file whose number now belongs to another process does not count.
_kel_db_pid() {
  local datadir=$1 pid cmdline
  [[ -f $datadir/mysqld.pid ]] || return 1
  pid=$(<"$datadir/mysqld.pid")
  [[ $pid =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null || return 1
  cmdline=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || return 1
  [[ $cmdline == *mariadbd* && $cmdline == *"--datadir=$(cd "$datadir" && pwd)"* ]] || return 1
  printf '%s\n' "$pid"
}

kel_db_start() {
  if (( $# != 3 )); then
    echo "usage: kel_db_start DATADIR PORT PASSWORD" >&2
    return 2
  fi
  local datadir=$1 port=$2 password=$3
  mkdir -p "$datadir"
  datadir=$(cd "$datadir" && pwd)
  local sock pid
  sock=$(_kel_db_socket "$datadir")

  if pid=$(_kel_db_pid "$datadir"); then
    _kel_db_fail "$datadir" "a server is already running on $datadir (pid $pid)"
    return 1
  fi

  mkdir -p "$datadir-tmp"
  if [[ ! -d $datadir/mysql ]]; then
    if ! mariadb-install-db --no-defaults --datadir="$datadir" --tmpdir="$datadir-tmp" --user=root \
        --auth-root-authentication-method=normal --skip-test-db \
        --skip-name-resolve >"$datadir/install.log" 2>&1; then
      echo "kel_db: mariadb-install-db failed on $datadir:" >&2
      tail -n 40 "$datadir/install.log" >&2
      return 1
    fi
  fi

  # A temporary folder of its own: a server starting up deletes the "#sql"
  # files it finds in its temporary folder, which in a shared /tmp are the
  # temporary tables of the other servers running on the machine.
  mkdir -p "$datadir-tmp"

  # setsid: a Ctrl-C meant for the calling script must not reach the server
  # before the script's own clean-up has shut it down.
  setsid mariadbd --no-defaults \
    --datadir="$datadir" --user=root --tmpdir="$datadir-tmp" \
    --bind-address=127.0.0.1 --port="$port" \
    --socket="$sock" --pid-file="$datadir/mysqld.pid" \
    --log-error="$datadir/error.log" --tmpdir="$datadir-tmp" \
    --skip-log-bin --skip-name-resolve \
    --local-infile=1 \
    --character-set-server=latin1 --collation-server=latin1_swedish_ci \
    --sql-mode="$KEL_DB_SQL_MODE" \
    --max-allowed-packet=64M \
    --innodb-buffer-pool-size=256M --innodb-log-file-size=64M \
    --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 \
    --innodb-flush-method=nosync \
    --performance-schema=OFF \
    </dev/null >/dev/null 2>&1 &
  local server_pid=$!

  # mariadb-admin ping succeeds as soon as the server answers, even when it
  # refuses the login.
  local i
  for ((i = 0; i < 300; i++)); do
    if mariadb-admin --no-defaults --socket="$sock" -uroot --skip-password \
        --connect-timeout=2 ping >/dev/null 2>&1; then
      break
    fi
    if ! kill -0 "$server_pid" 2>/dev/null; then
      _kel_db_fail "$datadir" "mariadbd exited during start-up"
      return 1
    fi
    sleep 0.1
  done
  if (( i == 300 )); then
    _kel_db_fail "$datadir" "mariadbd did not answer within 30 s"
    return 1
  fi

  # First start: root@localhost has an empty password.  Restart of an
  # initialised folder: root already has the password.
  local auth
  if mariadb --no-defaults --socket="$sock" -uroot --skip-password \
      -e 'SELECT 1' >/dev/null 2>&1; then
    auth=empty
  else
    auth=password
  fi

  local pw sql
  pw=$(_kel_sql_quote "$password")
  sql="ALTER USER 'root'@'localhost' IDENTIFIED BY $pw;
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY $pw;
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY $pw;
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
CREATE USER IF NOT EXISTS 'root'@'::1' IDENTIFIED BY $pw;
ALTER USER 'root'@'::1' IDENTIFIED BY $pw;
GRANT ALL PRIVILEGES ON *.* TO 'root'@'::1' WITH GRANT OPTION;
SET GLOBAL local_infile = 1;
FLUSH PRIVILEGES;"
  local out
  if [[ $auth == empty ]]; then
    out=$(mariadb --no-defaults --socket="$sock" -uroot --skip-password -e "$sql" 2>&1)
  else
    out=$(MYSQL_PWD=$password mariadb --no-defaults --socket="$sock" -uroot -e "$sql" 2>&1)
  fi || { _kel_db_fail "$datadir" "could not set up root: $out"; return 1; }

  if ! MYSQL_PWD=$password mariadb --no-defaults -h127.0.0.1 -P"$port" -uroot \
      -e 'SELECT 1' >/dev/null 2>&1; then
    _kel_db_fail "$datadir" "root cannot log in over TCP on 127.0.0.1:$port"
    return 1
  fi
  # Kept for kel_db_stop; the folder holds nothing but throwaway data.
  (umask 077; printf '%s\n' "$password" >"$datadir/.root-password")
}

kel_db_stop() {
  if (( $# != 1 )); then
    echo "usage: kel_db_stop DATADIR" >&2
    return 2
  fi
  local datadir=$1 pid sock i
  [[ -d $datadir ]] || return 0
  pid=$(_kel_db_pid "$datadir") || return 0
  sock=$(_kel_db_socket "$(cd "$datadir" && pwd)")
  if [[ -f $datadir/.root-password ]]; then
    MYSQL_PWD=$(<"$datadir/.root-password") mariadb-admin --no-defaults \
      --socket="$sock" -uroot --connect-timeout=5 shutdown >/dev/null 2>&1 || true
  fi
  for ((i = 0; i < 300; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    (( i == 50 )) && kill -TERM "$pid" 2>/dev/null
    sleep 0.1
  done
  echo "kel_db: mariadbd (pid $pid) ignored shutdown; killing it" >&2
  kill -KILL "$pid" 2>/dev/null || true
  sleep 0.2
  return 0
}
