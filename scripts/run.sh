#!/usr/bin/env bash
# Installs what is needed, builds, and runs the terminal. Where no broker is configured the
# local demo broker is started on 127.0.0.1 and the terminal is pointed at it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
echo "build finished: programs are in build/bin"

# --- local demo broker -------------------------------------------------------------------
# Ports of the demo broker (loopback only); override with VLM_TRADE_PORT and friends.
BIN=build/bin
TRADE_PORT=${VLM_TRADE_PORT:-4791}
PRICE_PORT=${VLM_PRICE_PORT:-4792}
HISTORY_PORT=${VLM_HISTORY_PORT:-4793}
BROKER_PID=""
stop_broker() { [ -n "$BROKER_PID" ] && kill "$BROKER_PID" 2>/dev/null || true; }
trap stop_broker EXIT

if "$BIN/vlm-demo-broker" --login-check --trade-port "$TRADE_PORT" --price-port "$PRICE_PORT" \
     --history-port "$HISTORY_PORT" >/dev/null 2>&1; then
  echo "a demo broker already answers on 127.0.0.1:$TRADE_PORT"
else
  "$BIN/vlm-demo-broker" --trade-port "$TRADE_PORT" --price-port "$PRICE_PORT" \
    --history-port "$HISTORY_PORT" ${VLM_BROKER_ARGS:-} >"$BIN/vlm-demo-broker.out" 2>&1 &
  BROKER_PID=$!
  for _ in $(seq 50); do
    grep -q "listening on" "$BIN/vlm-demo-broker.out" 2>/dev/null && break
    kill -0 "$BROKER_PID" 2>/dev/null || { cat "$BIN/vlm-demo-broker.out"; exit 1; }
    sleep 0.1
  done
  echo "demo broker started (pid $BROKER_PID): trade $TRADE_PORT, price $PRICE_PORT, history $HISTORY_PORT;" \
       "requests are logged in $BIN/vlm-demo-broker.out"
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
echo "practice account: demo, password demo"
# --- end of the demo broker part ---------------------------------------------------------

if [ -x "$BIN/vlmterm" ]; then
  "$BIN/vlmterm" DEBUG
else
  # No terminal windows yet: check the account headlessly, as the terminal core logs in.
  "$BIN/vlm-demo-broker" --login-check --trade-port "$TRADE_PORT" --price-port "$PRICE_PORT" \
    --history-port "$HISTORY_PORT"
  if [ -n "$BROKER_PID" ] && [ "${VLM_CHECK_ONLY:-0}" != "1" ]; then
    echo "the demo broker keeps running for a terminal started with DEBUG from $BIN; Ctrl+C stops it"
    wait "$BROKER_PID"
  fi
fi
