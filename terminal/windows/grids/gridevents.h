#pragma once

#include <QByteArray>
#include <QtGlobal>

class QObject;

// What the data grids, the quote tiles and the chart manager report to the main window.
//
// The events are Qt signals that keep the names the main window connects to (OnSymbolTrade,
// OnSymbolSelected, OnBillStopLimit, ...), with the sender first. The aliases below give the
// shape of each event once, so that every window that raises one uses the same arguments:
//
//     connect(board, &TZKRateGrid::OnSymbolTrade, this, &TfrmExplorer::HandleSymbolTrade);
//     void TfrmExplorer::HandleSymbolTrade(QObject *Sender, const QByteArray &Symbol, TTradeType TradeType);
//
// Symbols and bill ids are 8-bit record strings (GBK bytes as the server sent them).

// The side a trade request asks for: the bid was double-clicked (sell), the ask (buy), or
// another cell of the row (the dialog lets the user choose).
enum TTradeType : quint8 { ttSell = 0, ttBuy = 1, ttAll = 2 };

// Which price of a position a request is about: its stop or its limit.
enum TTradePendType : quint8 { tpStop = 0, tpLimit = 1 };

using TOnSymbolTradeEvent = void(QObject *Sender, const QByteArray &Symbol, TTradeType TradeType);
using TOnSymbolEvent = void(QObject *Sender, const QByteArray &Symbol);
using TOnBillEvent = void(QObject *Sender, const QByteArray &BillId);
using TOnBillStopLimit = void(QObject *Sender, const QByteArray &BillId, TTradePendType Atptype);
using TOnBillSelectedEvent = void(QObject *Sender, const QByteArray &BillId, const QByteArray &sType);
