#include "terminal/windows/account/frmbroadcastdlg.h"

#include "public/gbktext.h"
#include "public/gfx/tcolor.h"
#include "terminal/core/records/mails.h"
#include "terminal/windows/base/appstyle.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The window's colours ($BBGGRR).
constexpr TColor WindowColor = 0xDCA44B;
constexpr TColor PanelColor = 0xF9EFE5;
constexpr TColor ButtonColor = 0xF0F4F4;
constexpr TColor ButtonFrameColor = 0x743C00;

QString css(TColor c)
{
    return ToQColor(c).name();
}

} // namespace

TfrmBroadcastDlg::TfrmBroadcastDlg(QWidget *parent) : TfrmBaseDlgEx(parent)
{
    setObjectName(QStringLiteral("frmBroadcastDlg"));
    setWindowTitle(QStringLiteral("系统广播"));
    // Sizeable, with the minimise and close buttons only; above the main window (transient for
    // it) but never above a modal dialog such as an order being entered.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setSizeGripEnabled(true);
    setFont(DesignFont(QStringLiteral("宋体"), 13));
    resize(420, 300);
    setMinimumSize(300, 200);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(WindowColor));
    setPalette(pal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6); // the border
    outer->setSpacing(4);

    // Top panel: subject and sender, a light gradient.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAttribute(Qt::WA_StyledBackground, true);
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                         "stop:0 #ffffff, stop:1 %1); }")
                              .arg(css(PanelColor)));
    auto *top = new QGridLayout(Panel1);
    top->setContentsMargins(8, 6, 8, 6);
    Label1 = new QLabel(QStringLiteral("主题"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("发送人"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit2 = new QLineEdit(Panel1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    top->addWidget(Label1, 0, 0);
    top->addWidget(Edit1, 0, 1);
    top->addWidget(Label2, 1, 0);
    top->addWidget(Edit2, 1, 1);
    outer->addWidget(Panel1);

    Memo2 = new TOutsideTextMemo(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    outer->addWidget(Memo2, 1);

    auto *bottom = new QHBoxLayout;
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; padding: 3px 14px; }"
                                        "QPushButton:hover { background: #ffffff; }"
                                        "QPushButton:disabled { color: #a0a0a0; }")
                             .arg(css(ButtonColor), css(ButtonFrameColor)));
        return b;
    };
    Button1 = button("Button1", QStringLiteral("<<"));
    Button2 = button("Button2", QStringLiteral(">>"));
    Button3 = button("Button3", QStringLiteral("退出"));
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addStretch(1);
    bottom->addWidget(Button3);
    outer->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TfrmBroadcastDlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmBroadcastDlg::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmBroadcastDlg::Button3Click);
    Button1->setEnabled(false);
    Button2->setEnabled(false);
}

int TfrmBroadcastDlg::MailCount() const
{
    return Mails ? Mails->Count() : 0;
}

void TfrmBroadcastDlg::ShowMails()
{
    Refresh();
    show();
    // A mail that arrives while a modal dialog runs must not cover it.
    if (!QApplication::activeModalWidget())
        raise();
}

void TfrmBroadcastDlg::Refresh()
{
    if (!Mails) {
        Button1->setEnabled(false);
        Button2->setEnabled(false);
        return;
    }
    MailIndex = MailCount() - 1;
    ShowMail(MailIndex);
}

void TfrmBroadcastDlg::ShowMail(int Index)
{
    const int count = MailCount();
    if (Index >= 0 && Index < count) {
        QMutexLocker lock(&Mails->Mutex());
        const TMailItem *mail = Mails->Items(Index);
        Edit1->setText(FromGbk(mail->subject));
        Edit1->setCursorPosition(0);
        Edit2->setText(FromGbk(mail->mailfrom));
        Edit2->setCursorPosition(0);
        // One memo line per line of the message, whatever its line ends. The text is the
        // broker's: capped like an article, and shown by a memo that breaks long runs.
        static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
        const QByteArray &raw = mail->content;
        // A GBK character takes at most two bytes: no more than this is decoded.
        QString content = FromGbk(raw.left(2 * MaxMailChars + 2));
        const bool cut = content.size() > MaxMailChars;
        if (cut) {
            content.truncate(MaxMailChars);
            if (content.back().isHighSurrogate())
                content.chop(1);
        }
        content.replace(lineEnd, QStringLiteral("\n"));
        // Looked up for every mail, so that the text table knows the note before a mail needs it.
        const QString cutNote = GetResText("MailCut", QStringLiteral("……（邮件过长，其余部分未显示）"));
        if (cut)
            content += u'\n' + cutNote;
        Memo2->ShowText(content);
        Memo2->setVisible(true);
    }
    Button1->setEnabled(Index > 0);
    Button2->setEnabled(Index < count - 1);
}

void TfrmBroadcastDlg::Button1Click()
{
    --MailIndex;
    ShowMail(MailIndex);
}

void TfrmBroadcastDlg::Button2Click()
{
    ++MailIndex;
    ShowMail(MailIndex);
}

void TfrmBroadcastDlg::Button3Click()
{
    close();
}
