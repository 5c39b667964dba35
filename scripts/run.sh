#!/usr/bin/env bash
# Installs what is needed, builds, and runs the terminal. Where no broker is configured the
# local demo broker is started on 127.0.0.1 and the terminal is pointed at it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
echo "build finished: programs are in build/bin"

BIN=build/bin
TRADE_PORT=${VLM_TRADE_PORT:-4791}
PRICE_PORT=${VLM_PRICE_PORT:-4792}
HISTORY_PORT=${VLM_HISTORY_PORT:-4793}
NEWS_PORT=${VLM_NEWS_PORT:-4794}

# --- local demo broker -------------------------------------------------------------------
# Ports of the demo broker (loopback only); override with VLM_TRADE_PORT and friends.
BROKER_PID=""
stop_broker() { [ -n "$BROKER_PID" ] && kill "$BROKER_PID" 2>/dev/null || true; }
trap stop_broker EXIT

if [ -x "$BIN/vlm-demo-broker" ]; then
  if "$BIN/vlm-demo-broker" --login-check --trade-port "$TRADE_PORT" --price-port "$PRICE_PORT" \
       --history-port "$HISTORY_PORT" >/dev/null 2>&1; then
    echo "a demo broker already answers on 127.0.0.1:$TRADE_PORT"
  else
    "$BIN/vlm-demo-broker" --trade-port "$TRADE_PORT" --price-port "$PRICE_PORT" \
      --history-port "$HISTORY_PORT" --news-port "$NEWS_PORT" --quiet ${VLM_BROKER_ARGS:-} >"$BIN/vlm-demo-broker.out" 2>&1 &
    BROKER_PID=$!
    for _ in $(seq 50); do
      grep -q "listening on" "$BIN/vlm-demo-broker.out" 2>/dev/null && break
      kill -0 "$BROKER_PID" 2>/dev/null || { cat "$BIN/vlm-demo-broker.out"; exit 1; }
      sleep 0.1
    done
    echo "demo broker started (pid $BROKER_PID): trade $TRADE_PORT, price $PRICE_PORT, history $HISTORY_PORT," \
         "news http://127.0.0.1:$NEWS_PORT;" \
         "requests are logged in $BIN/vlm-demo-broker.log (kept under 8 MiB, the older part in .log.1)"
  fi
  echo "practice account: demo, password demo"
else
  echo "no demo broker in $BIN: the terminal starts against 127.0.0.1:$TRADE_PORT"
fi

# The terminal's debug settings: with the DEBUG switch it takes its servers from here.
cat >"$BIN/CntConfig.ini" <<INI
[SvrConfig]
VLM_Host=127.0.0.1
Trade_Port=$TRADE_PORT
Tick_Port=$PRICE_PORT
TickCenter_Host=127.0.0.1
TickCenter_Port=$HISTORY_PORT
INI
# The installation's news host: the terminal fetches its news feed from the demo broker.
cat >"$BIN/vlmterm.ini" <<INI
[News]
Host=http://127.0.0.1:$NEWS_PORT
INI
# --- end of the demo broker part ---------------------------------------------------------

# The installation's indicator definitions: the build puts "Chart.ind" beside the program; a
# program folder that lost it gets the shipped one back (a file the user edited is kept).
[ -f "$BIN/Chart.ind" ] || cp data/Chart.ind "$BIN/Chart.ind"

# The terminal needs the installation's "Distribution.dst" beside it. A build folder has none:
# write a demo one (brand and server names only; with DEBUG the servers come from the settings
# above). The record is the 51 fields in their encoded order, each a 32-bit little-endian
# integer or a length-prefixed string, followed by two empty pictures.
if [ ! -f "$BIN/Distribution.dst" ]; then
  /usr/bin/python3 - "$BIN/Distribution.dst" "$TRADE_PORT" "$PRICE_PORT" "$HISTORY_PORT" <<'PY'
import struct, sys
path, trade, price, history = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
fields = [  # (name, kind) in encoded order
    ("AdminUpdateFile", "s"), ("ClientUpdateFile", "s"), ("CompanyName", "s"), ("CompHomepage", "s"),
    ("CompShortName", "s"), ("CustPayType", "i"), ("CustPayUrl", "s"), ("DataHost", "s"),
    ("DataHost2", "s"), ("DataPort", "i"), ("DataPort2", "i"), ("ImgCompTitleClassName", "s"),
    ("ImgSoftTitleClassName", "s"), ("ManageUpdateFile", "s"), ("SoftHelpUrl", "s"), ("SoftName", "s"),
    ("SoftStatement", "s"), ("TickHPort", "i"), ("TickHPort2", "i"), ("TickHPort3", "i"),
    ("TickHPort4", "i"), ("TickHPort5", "i"), ("TickPort", "i"), ("TickPort2", "i"), ("TickPort3", "i"),
    ("TickPort4", "i"), ("TickPort5", "i"), ("TradeHost", "s"), ("TradeHost2", "s"), ("TradeHost2B", "s"),
    ("TradeHost3", "s"), ("TradeHost3B", "s"), ("TradeHost4", "s"), ("TradeHost4B", "s"),
    ("TradeHost5", "s"), ("TradeHost5B", "s"), ("TradeHostB", "s"), ("TradeHostName", "s"),
    ("TradeHostName2", "s"), ("TradeHostName3", "s"), ("TradeHostName4", "s"), ("TradeHostName5", "s"),
    ("TradePort", "i"), ("TradePort2", "i"), ("TradePort3", "i"), ("TradePort4", "i"), ("TradePort5", "i"),
    ("UpdateHost", "s"), ("UpdatePort", "i"), ("UserRegType", "i"), ("UserRegUrl", "s"),
]
values = {
    "SoftName": "Velmora Demo", "CompanyName": "Velmora Demo Broker", "CompHomepage": "http://127.0.0.1/",
    "TradeHost": "127.0.0.1", "TradeHostB": "127.0.0.1", "TradePort": trade, "TickPort": price,
    "DataHost": "127.0.0.1", "DataHost2": "127.0.0.1", "DataPort": history,
    "TradeHostName": "Demo (127.0.0.1)", "UserRegType": 0,
}
out = bytearray()
for name, kind in fields:
    v = values.get(name, 0 if kind == "i" else "")
    if kind == "i":
        out += struct.pack("<i", v)
    else:
        b = v.encode("gbk")
        out += struct.pack("<i", len(b)) + b
out += struct.pack("<ii", 0, 0)
with open(path, "wb") as f:
    f.write(out)
PY
  echo "wrote a demo Distribution.dst"
fi

if [ "${VLM_CHECK_ONLY:-0}" = "1" ] || [ ! -x "$BIN/vlmterm" ]; then
  # Headless: check the account as the terminal core logs in.
  "$BIN/vlm-demo-broker" --login-check --trade-port "$TRADE_PORT" --price-port "$PRICE_PORT" \
    --history-port "$HISTORY_PORT"
  if [ -n "$BROKER_PID" ] && [ "${VLM_CHECK_ONLY:-0}" != "1" ]; then
    echo "the demo broker keeps running for a terminal started with -DEBUG from $BIN; Ctrl+C stops it"
    wait "$BROKER_PID"
  fi
else
  # The switch is a whole parameter with its prefix: "-DEBUG" (the bare word does not start it).
  "$BIN/vlmterm" -DEBUG
fi
