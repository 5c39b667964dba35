/*
 * Holds the fallback texts, the error-code reader and the list hand-over used by the pushes and
 * requests of the trading session. The texts are converted to GBK once, on the first call, and
 * then looked up by enumerator.
 */
#include "terminal/core/session/clienttradingshared.h"

#include "public/collectionex.h"
#include "public/gbktext.h"
#include "terminal/core/session/clienttrading.h"

#include <QList>
#include <QMutexLocker>
#include <QtEndian>

namespace vlm_session {

QByteArray DefaultText(TDefaultText Which)
{
    static const QList<QByteArray> texts = [] {
        QList<QByteArray> t;
        for (const char *utf8 : {
                 "未知的错误.",
                 "网络连接无效或操作超时网络连接无效或操作超时",
                 "对象序列化错误",
                 "交易发生未知错误.",
                 "帐号或密码错误，登录失败.",
                 "新建账户未知错误.",
                 "修改密码失败",
                 "网络连接已断开,结果未知,请核对账户.",
                 "前一笔订单的结果尚未收到,请稍候再下单.",
             })
            t.append(ToGbk(QString::fromUtf8(utf8)));
        return t;
    }();
    // The enumerator is the index, so the strings must stay in the order of TDefaultText: Login
    // has the value 4 and picks the fifth string.
    return texts[int(Which)];
}

QByteArray DefaultTextOfCode(int Code)
{
    switch (Code) {
    case TClientTrading::ErrUndecodable: return DefaultText(TDefaultText::Undecodable);
    case TClientTrading::ErrNoReply: return DefaultText(TDefaultText::NoReply);
    case TClientTrading::ErrEncode: return DefaultText(TDefaultText::Encode);
    case TClientTrading::ErrResultUnknown: return DefaultText(TDefaultText::ResultUnknown);
    case TClientTrading::ErrOrderAwaited: return DefaultText(TDefaultText::Awaited);
    default: return DefaultText(TDefaultText::Order);
    }
}

// The server's error code at the start of an error reply. A reply too short to hold one is not
// readable: it is reported as such instead of reading past its end.
int ServerErrorCode(const QByteArray &Reply)
{
    if (Reply.size() < int(sizeof(qint32)))
        return TClientTrading::ErrUndecodable;
    // The code is little-endian whatever the host: the bytes 2A 01 00 00 give 298.
    return qFromLittleEndian<qint32>(Reply.constData());
}

// Only Target is locked, so Source must be a list nobody else is using, such as a caller's local
// one. Taking from the front keeps the order and leaves Source empty.
void TakeRecords(TCollectionEx &Target, TCollectionEx &Source)
{
    QMutexLocker locker(&Target.Mutex());
    Target.Clear();
    while (Source.Count() > 0)
        Target.Append(Source.Extract(0));
}

} // namespace vlm_session
