#pragma once

#include <QString>
#include <QtGlobal>

class TfrmBaseDlgEx;

// Texts that the order dialogs share.
namespace OrderTexts {

// The question of the waiting page: the order goes on at the server whatever the user answers.
QString CancelWhileWaiting();
// The text of a refused order: the text table's text whose key is the decimal error code.
QString ErrorText(const TfrmBaseDlgEx &Dialog, quint16 ErrorCode);
// What a refused order shows when the text table knows its code not.
QString UnknownTradeError();
// What a dialog shows when it has no session to send through.
QString NoConnection();
// The built-in text of an order whose outcome nobody knows (sent, then the connection dropped
// or no result came).
QString ResultUnknown();
// A field whose text or value cannot go into an order, named by its caption.
QString InvalidField(const TfrmBaseDlgEx &Dialog, const QString &Caption);

} // namespace OrderTexts
