/*
 * Supplies the wording of the order dialogs. The functions that take a dialog look a key up in its
 * text table and pass a built-in Chinese text as the fallback; those without one return the
 * built-in text itself, leaving any lookup to the caller.
 */
#include "terminal/windows/orders/ordertexts.h"

#include "terminal/windows/base/frmbasedlgex.h"

namespace OrderTexts {

QString CancelWhileWaiting(const TfrmBaseDlgEx &Dialog)
{
    return Dialog.GetResText(
        "CancelWhileWaitingAsk",
        QStringLiteral("无法取消您的操作,系统已经接受你的请求,\n关闭这个窗口并不会影响订单的执行.\n是否关闭这个窗口?"));
}

// The fallback is itself a lookup, under key 30000, and as an argument it is evaluated even when
// the code has a text of its own.
QString ErrorText(const TfrmBaseDlgEx &Dialog, quint16 ErrorCode)
{
    // The code is read unsigned: 40000 is the key "40000", never a negative number.
    return Dialog.GetResText(QByteArray::number(ErrorCode), UnknownTradeError(Dialog));
}

QString UnknownTradeError(const TfrmBaseDlgEx &Dialog)
{
    return Dialog.GetResText("30000", QStringLiteral("交易发生未知错误."));
}

QString NoConnection()
{
    return QStringLiteral("网络连接无效或操作超时网络连接无效或操作超时");
}

QString NoConnection(const TfrmBaseDlgEx &Dialog)
{
    return Dialog.GetResText("10002", NoConnection());
}

QString ResultUnknown()
{
    return QStringLiteral("订单结果未知,请查看持仓");
}

namespace {

QString FieldName(const QString &Caption)
{
    // Turns a label caption into a bare name: "&Stop :" loses the mnemonic mark, then the colon
    // (ASCII or full-width, U+FF1A), and last the space that stood before it.
    QString name = Caption;
    name.remove(QLatin1Char('&'));
    while (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A)))
        name.chop(1);
    return name.trimmed();
}

} // namespace

QString InvalidField(const TfrmBaseDlgEx &Dialog, const QString &Caption)
{
    return Dialog.FormatResText("InvalidOrderField", QStringLiteral("\"%s\" 的数值无效,订单未发送"),
                                {FieldName(Caption)});
}

QString NonPositivePrice(const TfrmBaseDlgEx &Dialog, const QString &Caption)
{
    return Dialog.FormatResText("NonPositiveOrderPrice", QStringLiteral("\"%s\" 的价格不大于0,订单未发送"),
                                {FieldName(Caption)});
}

QString UnknownTitle()
{
    return QStringLiteral("结果未知");
}

} // namespace OrderTexts
