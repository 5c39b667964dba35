#pragma once

#include <QByteArray>

class TCollectionEx;

// What the files of the trading session share: the built-in texts of its messages, the reading
// of a server's error code and the taking over of a list that arrived whole.
namespace vlm_session {

// The built-in texts of the session's messages, used when the text table has none.
enum class TDefaultText { Undecodable, NoReply, Encode, Order, Login, Register, Password, ResultUnknown, Awaited };

QByteArray DefaultText(TDefaultText Which);
// The built-in text of one of the session's own codes; any other code is an order's.
QByteArray DefaultTextOfCode(int Code);
// The server's error code at the start of an error reply.
int ServerErrorCode(const QByteArray &Reply);
// Moves the records of Source into Target (emptied first) under Target's lock.
void TakeRecords(TCollectionEx &Target, TCollectionEx &Source);

} // namespace vlm_session
