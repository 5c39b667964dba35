#pragma once

#include <QString>
#include <QtGlobal>

class TfrmBaseDlgEx;

// Texts that the order dialogs share.
namespace OrderTexts {

// The question of the waiting page: the order goes on at the server whatever the user answers;
// Yes closes the window.
QString CancelWhileWaiting(const TfrmBaseDlgEx &Dialog);
// The text of a refused order: the text table's text whose key is the decimal error code.
QString ErrorText(const TfrmBaseDlgEx &Dialog, quint16 ErrorCode);
// What a refused order shows when the text table knows its code not: the text of code 30000.
QString UnknownTradeError(const TfrmBaseDlgEx &Dialog);
// The built-in text of code 10002: no connection or no reply. The session's texts are compared
// with the table's text of that code, which a language file may replace.
QString NoConnection();
// What a dialog shows when it has no session to send through: the table's text of code 10002.
QString NoConnection(const TfrmBaseDlgEx &Dialog);
// The built-in text of an order whose outcome nobody knows (sent, then the connection dropped
// or no result came).
QString ResultUnknown();
// A field whose text or value cannot go into an order, named by its caption.
QString InvalidField(const TfrmBaseDlgEx &Dialog, const QString &Caption);
// A price field whose price comes out at or below 0, named by its caption.
QString NonPositivePrice(const TfrmBaseDlgEx &Dialog, const QString &Caption);
// The title of the failed page when the outcome of the order is not known.
QString UnknownTitle();

} // namespace OrderTexts
