/*
 * Shows the customer's figures in two columns of read-only fields and keeps them current.
 * FormCreate fills them once and then turns ticks on; HandleTick fills them again when the
 * customer record is flagged as changed. Both go through FillFigures, which takes its texts from
 * FigureTexts. Captions, texts and edits are matched by index alone, so a figure added or moved
 * must change in FigureCaptions and FigureTexts together.
 */
#include "terminal/windows/account/frmaccountdlgx.h"

#include "public/gbktext.h"
#include "public/numeric.h"
#include "public/tickrec.h"
#include "terminal/core/records/customer.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/designwidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace DesignWidgets;

namespace {

const char16_t *const FigureCaptions[TfrmAccountDlgX::FigureCount] = {
    u"账户：", u"客户名称：", u"加工费：",     u"隔夜费：",      u"浮动盈/亏：",  u"净值盈/亏：",   u"订单数：",
    u"余额：", u"净值：",     u"已用保证金：", u"已用保证金%：", u"可用保证金：", u"可用保证金%：", u"冻结：",
};

} // namespace

TfrmAccountDlgX::TfrmAccountDlgX(QWidget *parent) : TfrmBaseDlgEx(parent)
{
    setObjectName(QStringLiteral("frmAccountDlgX"));
    setWindowTitle(QStringLiteral("账户信息"));
    setFont(DesignFont(QStringLiteral("宋体"), 13));

    // Two columns of seven figures.
    const int rows = 7, h = 22, step = 30, labelW = 100, editW = 130;
    for (int i = 0; i < FigureCount; ++i) {
        // Fills the left column downwards first. Index 9 gives column 1, row 2, so x is 16 + 254 =
        // 270 and y is 16 + 60 = 76.
        const int col = i / rows, row = i % rows;
        const int x = 16 + col * (labelW + editW + 24), y = 16 + row * step;
        const QByteArray n = QByteArray::number(i + 1);
        Labels.append(
            Label(this, ("Label" + n).constData(), QString::fromUtf16(FigureCaptions[i]), QRect(x, y, labelW, h)));
        Labels.last()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit *edit = Edit(this, ("Edit" + n).constData(), QRect(x + labelW + 4, y, editW, h));
        edit->setReadOnly(true);
        // The first two fields, account and name, are text; the others are numbers and line up on
        // the right.
        edit->setAlignment(i < 2 ? Qt::AlignLeft : Qt::AlignRight);
        Edits.append(edit);
    }
    // The last 20 is the gap between the columns: 32 + 2 * 234 + 20 = 520, which leaves 16 pixels
    // to the right of the second column.
    const int width = 16 * 2 + 2 * (labelW + 4 + editW) + 20;
    btnOK = Button(this, "btnOK", QStringLiteral("退出"), QRect(width - 16 - 80, 16 + rows * step + 8, 80, 28));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(width, 16 + rows * step + 8 + 28 + 16);
}

QStringList TfrmAccountDlgX::FigureTexts(const TCustomerItem &c)
{
    auto blank = [](double v) { return FormatAmount(2, true, v); };
    auto shown = [](double v) { return FormatAmount(2, false, v); };
    return {
        FromGbk(c.CustId),
        FromGbk(c.FirstName),
        blank(c.Comm),
        blank(c.Prms),
        blank(c.MTMpl),
        blank(c.Netpl),
        FormatAmount(0, false, c.OpenTrades),
        shown(c.Balance),
        shown(c.Equity),
        shown(c.usedMrg),
        shown(c.usedMrgScale),
        shown(c.usblMrg),
        shown(c.usblMrgScale),
        shown(c.MC),
    };
}

void TfrmAccountDlgX::FillFigures()
{
    const TCustomerItem *customer = Customer();
    // Without a customer the list is empty, and the size check in the loop then blanks every
    // field.
    const QStringList texts = customer ? FigureTexts(*customer) : QStringList();
    for (int i = 0; i < FigureCount; ++i) {
        const QString text = i < texts.size() ? texts[i] : QString();
        QLineEdit *edit = Edits[i];
        // An unchanged field is left alone, so a tick doesn't disturb a selection the user has
        // made in it.
        if (edit->text() == text)
            continue;
        // A value longer than its field shows its start, and the whole of it on hovering.
        edit->setText(text);
        edit->setCursorPosition(0);
        edit->setToolTip(text);
    }
}

void TfrmAccountDlgX::FormCreate()
{
    TfrmBaseDlgEx::FormCreate();
    FillFigures();
    EnableTicks();
}

void TfrmAccountDlgX::HandleTick(TTickUpdateObserver *Sender, const TTickRec &Tick)
{
    // A local copy, so what the base handler receives doesn't depend on the caller's record
    // staying unchanged.
    const TTickRec tick = Tick;
    TfrmBaseDlgEx::HandleTick(Sender, tick);
    // The customer's figures were recomputed on this tick.
    if (const TCustomerItem *customer = Customer(); customer && customer->Changed)
        FillFigures();
}
